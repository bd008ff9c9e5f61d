// The file functions on Windows. A file being read may be read by others but not written; the
// replaced target is held with no sharing while it is checked, so a file that another program has
// open, or one marked read-only, is refused before anything is written.
#include <windows.h>

#include <atomic>
#include <string>

#include "FileAccess.h"
#include "SysUtils.h"

namespace file_access {

void FileHandle::Close() noexcept {
  if (native_ != kNone)
    ::CloseHandle(reinterpret_cast<HANDLE>(native_));
  native_ = kNone;
}

namespace {

HANDLE Handle(const FileHandle& file) {
  return reinterpret_cast<HANDLE>(file.Native());
}

FileHandle Open(const std::filesystem::path& name, DWORD access, DWORD share, DWORD creation) {
  return FileHandle(reinterpret_cast<std::intptr_t>(::CreateFileW(
      name.c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

bool IsOpen(const FileHandle& file) {
  return Handle(file) != INVALID_HANDLE_VALUE;
}

// A new file beside the target, removed again unless it took the target's place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100 && !IsOpen(file_); ++attempt) {
      path_ = target;
      path_.replace_filename(L"~" + target.filename().wstring() + L"." +
                             std::to_wstring(::GetCurrentProcessId()) + L"." +
                             std::to_wstring(counter++) + L".tmp");
      // CREATE_NEW: never take over a file that is there already.
      file_ = Open(path_, GENERIC_WRITE, 0, CREATE_NEW);
      if (!IsOpen(file_) && ::GetLastError() != ERROR_FILE_EXISTS)
        break;
    }
    if (!IsOpen(file_)) {
      path_.clear();
      throw EFCreateError("Cannot create file " + DisplayName(target));
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    file_ = FileHandle();
    if (!path_.empty())
      ::DeleteFileW(path_.c_str());
  }

  HANDLE Handle() const { return file_access::Handle(file_); }

  // Closes the new file and puts it in the place of `target`, which `exists` or not.
  void MoveOnto(const std::filesystem::path& target, bool exists) {
    file_ = FileHandle();
    const BOOL moved = exists
                           ? ::ReplaceFileW(target.c_str(), path_.c_str(), nullptr,
                                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                           : ::MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!moved)
      throw EFCreateError("Cannot replace file " + DisplayName(target));
    path_.clear();
  }

 private:
  std::filesystem::path path_;
  FileHandle file_;
};

}  // namespace

FileHandle OpenForReading(const std::filesystem::path& name) {
  FileHandle file = Open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!IsOpen(file))
    throw EFOpenError("Cannot open file " + DisplayName(name));
  return file;
}

std::uint64_t FileSize(const FileHandle& file) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(Handle(file), &size))
    throw EReadError("Cannot read the file's size");
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t ReadBytes(const FileHandle& file, char* buffer, std::size_t size) {
  DWORD got = 0;
  if (!::ReadFile(Handle(file), buffer, static_cast<DWORD>(size), &got, nullptr))
    return 0;
  return got;
}

void ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes) {
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    // Held with no sharing for a moment: this fails while any other program has the file open.
    const FileHandle probe = Open(target, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    if (!IsOpen(probe) || (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
      throw EFCreateError("Cannot create file " + DisplayName(target));
  } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
    throw EFCreateError("Cannot create file " + DisplayName(target));
  }

  TemporaryFile replacement(target);
  DWORD written = 0;
  const bool complete =
      bytes.size() <= MAXDWORD &&
      (bytes.empty() || (::WriteFile(replacement.Handle(), bytes.data(),
                                     static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                         written == bytes.size()));
  if (!complete || !::FlushFileBuffers(replacement.Handle()))
    throw EWriteError("Cannot write file " + DisplayName(target));
  replacement.MoveOnto(target, exists);
}

}  // namespace file_access
