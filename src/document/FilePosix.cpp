// The file functions on POSIX systems. There are no share modes here: a file held open by another
// program can be read and replaced. A read-only file is recognised by its permission bits, so it
// is refused even where the permission check itself does not apply (the superuser).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "FileAccess.h"
#include "SysUtils.h"

namespace file_access {

void FileHandle::Close() noexcept {
  if (native_ != kNone)
    ::close(static_cast<int>(native_));
  native_ = kNone;
}

namespace {

int Fd(const FileHandle& file) {
  return static_cast<int>(file.Native());
}

// A new file beside the target, removed again unless it took the target's place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    for (int attempt = 0; attempt < 100 && file_.Native() < 0; ++attempt) {
      // A hidden name: ".doc.txt.<process>.<n>.tmp".
      std::string name = ".";
      for (const std::string& part :
           {target.filename().string(), std::to_string(::getpid()), std::to_string(counter++)})
        name.append(part).append(".");
      path_ = folder / name.append("tmp");
      // O_EXCL: never take over a file that is there already; 0666 leaves the rest to the umask.
      file_ = FileHandle(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (file_.Native() < 0 && errno != EEXIST)
        break;
    }
    if (file_.Native() < 0)
      throw EFCreateError("Cannot create file " + DisplayName(target));
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty())
      ::unlink(path_.c_str());
  }

  int Descriptor() const { return Fd(file_); }
  void MoveOnto(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0)
      throw EFCreateError("Cannot replace file " + DisplayName(target));
    path_.clear();
  }

 private:
  std::filesystem::path path_;
  FileHandle file_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

FileHandle OpenForReading(const std::filesystem::path& name) {
  // O_NONBLOCK keeps a named pipe from blocking the open; it does not change reads of a file.
  FileHandle file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (file.Native() < 0 || ::fstat(Fd(file), &status) != 0 || !S_ISREG(status.st_mode))
    throw EFOpenError("Cannot open file " + DisplayName(name));
  return file;
}

std::uint64_t FileSize(const FileHandle& file) {
  struct stat status {};
  if (::fstat(Fd(file), &status) != 0)
    throw EReadError("Cannot read the file's size");
  return static_cast<std::uint64_t>(status.st_size);
}

std::size_t ReadBytes(const FileHandle& file, char* buffer, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    const ssize_t got = ::read(Fd(file), buffer + total, size - total);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

void ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes) {
  // An existing target must be a file we may write; through a symbolic link, the file it names is
  // the one replaced.
  std::filesystem::path place = target;
  struct stat status {};
  const bool exists = ::stat(target.c_str(), &status) == 0;
  if (exists) {
    const FileHandle probe(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (probe.Native() < 0 || !S_ISREG(status.st_mode) || (status.st_mode & 0222) == 0)
      throw EFCreateError("Cannot create file " + DisplayName(target));
    std::error_code error;
    place = std::filesystem::canonical(target, error);
    if (error)
      throw EFCreateError("Cannot create file " + DisplayName(target));
  } else if (errno != ENOENT) {
    throw EFCreateError("Cannot create file " + DisplayName(target));
  }

  TemporaryFile replacement(place);
  if (exists)
    ::fchmod(replacement.Descriptor(), status.st_mode & 07777);
  if (!WriteAll(replacement.Descriptor(), bytes) || ::fsync(replacement.Descriptor()) != 0)
    throw EWriteError("Cannot write file " + DisplayName(target));
  replacement.MoveOnto(place);
}

}  // namespace file_access
