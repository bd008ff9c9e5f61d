// The file functions on POSIX systems. There are no share modes here: a file held open by another
// program can be read and replaced. A read-only file is recognised by its permission bits, so it
// is refused even where the permission check itself does not apply (the superuser).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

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

// Whether an errno value says that the folder refuses this user a change of its names: a folder
// without the right to write, or a sticky one (like /tmp) where only a file's owner may replace it.
bool Refused(int error) {
  return error == EACCES || error == EPERM;
}

// A new file in `folder` under a name of its own (NewFileName), removed again unless it took the
// target's place. Whether it could be made, and if not why, is for the caller to judge.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = folder / NewFileName();
      // O_EXCL: never take over a file that is there already; 0666 leaves the rest to the umask.
      file_ = FileHandle(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (file_.Native() >= 0)
        return;
      if (errno != EEXIST)
        break;
    }
    error_ = errno;
    path_.clear();
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty())
      ::unlink(path_.c_str());
  }

  bool Created() const { return !path_.empty(); }
  // Why the file could not be made: an errno value.
  int Error() const { return error_; }
  int Descriptor() const { return Fd(file_); }
  // Puts the new file in the place of `target` by one rename. Whether it is there; if not, errno
  // says why, and the new file is still beside the target.
  bool MoveOnto(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0)
      return false;
    path_.clear();
    return true;
  }
  void Remove() {
    ::unlink(path_.c_str());
    path_.clear();
  }

 private:
  std::filesystem::path path_;
  FileHandle file_;
  int error_ = 0;
};

// Flushes the folder's names to the disk, so that after a power loss the target's name leads to
// the new file rather than the old one. A folder that this user may not read cannot be opened to
// be flushed; the new file is in its place all the same.
void FlushFolder(const std::filesystem::path& folder, const std::filesystem::path& target) {
  const FileHandle handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // EINVAL: a file system that has nothing to flush for a folder.
  if (handle.Native() >= 0 && ::fsync(Fd(handle)) != 0 && errno != EINVAL)
    throw EWriteError("Cannot flush the folder of " + DisplayName(target));
}

// The path that `path` leads to through the symbolic links it names, the last of which may lead
// to a missing file; `path` itself when it names no link.
std::filesystem::path FollowLinks(std::filesystem::path path) {
  for (int hop = 0; hop < 40; ++hop) {  // the kernel's own limit on links in a row
    std::error_code noLink;
    const std::filesystem::path link = std::filesystem::read_symlink(path, noLink);
    if (noLink)
      return path;
    path = path.parent_path() / link;  // a link to an absolute path replaces all of it
  }
  throw EFCreateError("Too many symbolic links in " + DisplayName(path));
}

bool WriteAll(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return true;
}

// Gives the new file `copy` what the original has beyond its bytes, as far as this user may: its
// owner and group (or the group alone, where the user belongs to it but may not give the owner),
// its mode, and its extended attributes, among them its access control list. What cannot be
// given is left out: the save goes on, as a plain overwrite would.
void CopyIdentity(int original, const struct stat& status, int copy) {
  if (::fchown(copy, status.st_uid, status.st_gid) != 0 &&
      ::fchown(copy, static_cast<uid_t>(-1), status.st_gid) != 0) {
    // Neither is ours to give: the new file stays this user's.
  }
  // After the owner: a change of owner clears the set-user-ID and set-group-ID bits.
  ::fchmod(copy, status.st_mode & 07777);

  const ssize_t listed = ::flistxattr(original, nullptr, 0);
  if (listed <= 0)
    return;
  std::string names(static_cast<std::size_t>(listed), '\0');
  const ssize_t length = ::flistxattr(original, names.data(), names.size());
  names.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
  // The names follow each other, each ended by a NUL.
  for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const char* name = names.c_str() + at;
    const ssize_t size = ::fgetxattr(original, name, nullptr, 0);
    if (size < 0)
      continue;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(original, name, value.data(), value.size());
    if (got >= 0)
      ::fsetxattr(copy, name, value.data(), static_cast<std::size_t>(got), 0);
  }
}

// Writes `bytes` into the open file `fd` itself, so that every name of the file sees them and
// everything else about it stays. Nothing is written unless the volume has room for what the file
// grows by; that growth is written first, and a failure there cuts the file back to its old size,
// so a write that fails for want of room leaves the old bytes. A failure or a crash while the
// bytes the file already had are overwritten leaves a mix of old and new bytes.
void WriteInPlace(int fd, const struct stat& status, std::string_view bytes,
                  const std::filesystem::path& target) {
  const auto oldSize = static_cast<std::size_t>(status.st_size);
  const auto held = static_cast<std::uint64_t>(status.st_blocks) * 512;
  struct statvfs volume {};
  if (bytes.size() > held &&
      (::fstatvfs(fd, &volume) != 0 ||
       bytes.size() - held > std::uint64_t{volume.f_bavail} * volume.f_frsize))
    throw EWriteError("No room to write file " + DisplayName(target));
  if (bytes.size() > oldSize && !WriteAll(fd, bytes.substr(oldSize), status.st_size)) {
    if (::ftruncate(fd, status.st_size) != 0) {
      // The bytes past the old end stay; the old bytes before it are untouched all the same.
    }
    throw EWriteError("Cannot write file " + DisplayName(target));
  }
  if (!WriteAll(fd, bytes.substr(0, oldSize), 0) ||
      ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0)
    throw EWriteError("Cannot write file " + DisplayName(target));
}

}  // namespace

FileHandle OpenForReading(const std::filesystem::path& name) {
  // Only a regular file is opened, as for a save: opening a device can start what it drives.
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    throw EFOpenError("Cannot open file " + DisplayName(name));
  // O_NONBLOCK keeps a named pipe put in the file's place meanwhile from blocking the open; it
  // does not change reads of a file.
  FileHandle file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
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
    if (got < 0)
      throw EReadError("Cannot read the file");
    if (got == 0)
      break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

void ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes) {
  // Through symbolic links, the file they lead to is the one written, also one that is missing:
  // the links stay links.
  const std::filesystem::path place = FollowLinks(target);
  // What is there is known before it is opened: opening a device can start what it drives (a
  // watchdog), so only a regular file, or none, is opened.
  struct stat status {};
  const bool exists = ::stat(place.c_str(), &status) == 0;
  if (exists ? !S_ISREG(status.st_mode) : errno != ENOENT)
    throw EFCreateError("Cannot create file " + DisplayName(target));
  // An existing target must be a file we may write. It stays open through the save: the new file
  // takes its identity from it, or the bytes go into it.
  FileHandle original;
  if (exists) {
    original = FileHandle(::open(place.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (original.Native() < 0 || ::fstat(Fd(original), &status) != 0 || !S_ISREG(status.st_mode) ||
        (status.st_mode & 0222) == 0)
      throw EFCreateError("Cannot create file " + DisplayName(target));
  }
  // A new file would take the place of one of its names only.
  if (exists && status.st_nlink > 1)
    return WriteInPlace(Fd(original), status, bytes, target);

  const std::filesystem::path folder = place.parent_path().empty() ? "." : place.parent_path();
  TemporaryFile replacement(folder);
  if (!replacement.Created()) {
    // A folder that refuses new files may still let its file be written.
    if (exists && Refused(replacement.Error()))
      return WriteInPlace(Fd(original), status, bytes, target);
    throw EFCreateError("Cannot create file " + DisplayName(target));
  }
  if (exists)
    CopyIdentity(Fd(original), status, replacement.Descriptor());
  if (!WriteAll(replacement.Descriptor(), bytes, 0) || ::fsync(replacement.Descriptor()) != 0)
    throw EWriteError("Cannot write file " + DisplayName(target));
  if (replacement.MoveOnto(place))
    return FlushFolder(folder, target);
  // A folder may take new files and still refuse them the place of another: in a sticky folder
  // only the owner of a file may replace it. The file itself may still be ours to write. The new
  // file goes first, so that its room counts for the write in place.
  if (!exists || !Refused(errno))
    throw EFCreateError("Cannot replace file " + DisplayName(target));
  replacement.Remove();
  WriteInPlace(Fd(original), status, bytes, target);
}

}  // namespace file_access
