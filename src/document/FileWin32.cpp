// The file functions on Windows. A file being read may be read by others but not written; the
// replaced target is held with no sharing while it is checked, so a file that another program has
// open, or one marked read-only, is refused before anything is written. The new file takes the
// target's place by one rename, so a crash at any instant leaves one of the two under its name.
//
// Sections: paths and handles; under Wine; the new file; writing in place; the file functions.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "FileAccess.h"
#include "SysUtils.h"

namespace file_access {

void FileHandle::Close() noexcept {
  if (native_ != kNone)
    ::CloseHandle(reinterpret_cast<HANDLE>(native_));
  native_ = kNone;
}

namespace {

// ---- Paths and handles --------------------------------------------------------------------------

HANDLE Handle(const FileHandle& file) {
  return reinterpret_cast<HANDLE>(file.Native());
}

// The path in a form that the file functions take at any length: one of MAX_PATH characters or
// more in its extended form ("\\?\C:\..." or "\\?\UNC\server\share\..."), which has no such
// limit. That form is taken literally, so it is made of the full path that the system itself
// makes of a shorter one (absolute, without "." and "..", with backslashes).
std::filesystem::path AnyLength(const std::filesystem::path& path) {
  const std::wstring& text = path.native();
  if (text.size() < MAX_PATH || text.starts_with(LR"(\\?\)"))
    return path;
  std::wstring full(::GetFullPathNameW(text.c_str(), 0, nullptr, nullptr), L'\0');
  full.resize(
      ::GetFullPathNameW(text.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
  if (full.empty())
    return path;  // the functions will refuse it with their own failure
  return full.starts_with(LR"(\\)") ? LR"(\\?\UNC\)" + full.substr(2) : LR"(\\?\)" + full;
}

FileHandle Open(const std::filesystem::path& name, DWORD access, DWORD share, DWORD creation) {
  return FileHandle(reinterpret_cast<std::intptr_t>(::CreateFileW(
      name.c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

bool IsOpen(const FileHandle& file) {
  return Handle(file) != INVALID_HANDLE_VALUE;
}

// Writes all of `bytes` at `offset` with one write request.
bool WriteAt(HANDLE file, std::string_view bytes, std::uint64_t offset) {
  if (bytes.empty())
    return true;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD written = 0;
  return bytes.size() <= MAXDWORD &&
         ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &at) &&
         written == bytes.size();
}

bool SetSize(HANDLE file, std::uint64_t size) {
  return ::SetFilePointerEx(file, LARGE_INTEGER{.QuadPart = static_cast<LONGLONG>(size)}, nullptr,
                            FILE_BEGIN) &&
         ::SetEndOfFile(file);
}

// ---- Under Wine ---------------------------------------------------------------------------------

// Wine keeps no access list of a file: it answers one made from the file's Linux mode, and turns
// a list it is given into a mode of its own (the list read from a file of mode 640 makes a file
// it is set on 775). So under Wine the new file is given the target's Linux owner, group and mode
// instead, through the Linux system calls, which a program running under Wine on Linux can make
// itself (this program is built for x86-64 only).
namespace linux_calls {

constexpr long long kStat = 4, kChmod = 90, kChown = 92;
// The permissions, with the set-user-ID, set-group-ID and sticky bits.
constexpr std::uint32_t kModeBits = 07777;

long long Call(long long number, long long first, long long second, long long third = 0) {
  long long result;
  asm volatile("syscall"
               : "=a"(result)
               : "a"(number), "D"(first), "S"(second), "d"(third)
               : "rcx", "r11", "memory");
  return result;
}

long long Argument(const void* pointer) {
  return static_cast<long long>(reinterpret_cast<std::intptr_t>(pointer));
}

// The kernel's struct stat on x86-64: what is read of it, and room for the rest.
struct Stat {
  std::uint64_t device, inode, links;
  std::uint32_t mode, owner, group, padding;
  std::uint64_t rest[13];
};
static_assert(sizeof(Stat) == 144);

}  // namespace linux_calls

// Under Wine, what the program can know of the Linux side.
struct WineHost {
  using UnixFileName = char*(CDECL*)(const wchar_t*);
  bool wine = false;
  // Wine's own function that names a file's Linux path: under Wine on Linux only.
  UnixFileName unixFileName = nullptr;
};

template <class Function>
Function WineFunction(const wchar_t* module, const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(module), name)));
}

const WineHost& Host() {
  static const WineHost host = [] {
    using HostVersion = void(CDECL*)(const char** system, const char** release);
    const auto hostVersion = WineFunction<HostVersion>(L"ntdll.dll", "wine_get_host_version");
    WineHost found;
    found.wine = hostVersion != nullptr;
    const char* system = nullptr;
    const char* release = nullptr;
    if (hostVersion)
      hostVersion(&system, &release);
    if (system && std::string_view(system) == "Linux")
      found.unixFileName =
          WineFunction<WineHost::UnixFileName>(L"kernel32.dll", "wine_get_unix_file_name");
    return found;
  }();
  return host;
}

std::optional<std::string> UnixPath(const std::filesystem::path& path) {
  struct HeapFreer {
    void operator()(char* name) const { ::HeapFree(::GetProcessHeap(), 0, name); }
  };
  const std::unique_ptr<char, HeapFreer> name(Host().unixFileName(path.c_str()));
  if (!name)
    return std::nullopt;
  return std::string(name.get());
}

// Gives the file `replacement` the Linux owner, group and mode of `original`, under Wine on Linux.
// Whether it has them all: another user's file, or one of a group that this user is not in, cannot
// be given to a new file of this user.
bool KeepLinuxOwnerAndMode(const std::filesystem::path& original,
                           const std::filesystem::path& replacement) {
  using namespace linux_calls;
  const auto from = UnixPath(original), to = UnixPath(replacement);
  Stat status{};
  if (!from || !to || Call(kStat, Argument(from->c_str()), Argument(&status)) != 0)
    return false;
  // The owner first: a change of owner clears the set-user-ID and set-group-ID bits.
  return Call(kChown, Argument(to->c_str()), status.owner, status.group) == 0 &&
         Call(kChmod, Argument(to->c_str()), status.mode & kModeBits) == 0;
}

// ---- The new file -------------------------------------------------------------------------------

// A new file in the folder of `target` under a name of its own (NewFileName), removed again unless
// it took the target's place. Whether it could be made, and if not why, is for the caller to judge.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = AnyLength(target.parent_path() / NewFileName());
      // CREATE_NEW: never take over a file that is there already.
      file_ = Open(path_, GENERIC_WRITE | WRITE_DAC, 0, CREATE_NEW);
      if (IsOpen(file_))
        return;
      if (::GetLastError() != ERROR_FILE_EXISTS)
        break;
    }
    error_ = ::GetLastError();
    path_.clear();
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    file_ = FileHandle();
    if (!path_.empty())
      ::DeleteFileW(path_.c_str());
  }

  bool Created() const { return !path_.empty(); }
  const std::filesystem::path& Path() const { return path_; }
  // Why the file could not be made: a system error code.
  DWORD Error() const { return error_; }
  HANDLE Handle() const { return file_access::Handle(file_); }

  // Closes the new file and puts it in the place of `target`, which `exists` or not, by one
  // rename. (ReplaceFileW would move the target out of the way first: a crash between its steps
  // leaves no file under the target's name.) Whether it is there; if not, GetLastError says why,
  // and the new file is still beside the target.
  bool MoveOnto(const std::filesystem::path& target, bool exists) {
    file_ = FileHandle();
    const DWORD replace = exists ? MOVEFILE_REPLACE_EXISTING : 0;
    if (!::MoveFileExW(path_.c_str(), target.c_str(), replace | MOVEFILE_WRITE_THROUGH))
      return false;
    path_.clear();
    return true;
  }
  void Remove() {
    file_ = FileHandle();
    ::DeleteFileW(path_.c_str());
    path_.clear();
  }

 private:
  std::filesystem::path path_;
  FileHandle file_;
  DWORD error_ = 0;
};

// Gives the new file `replacement` what the target `original` is beyond its bytes, as far as this
// user may: its attributes (hidden, system, not indexed), its creation time, and its access control
// list, or under Wine its Linux owner, group and mode. Whether the new file may take the target's
// place: not under Wine where it cannot have the target's owner, group and mode, for then the
// target is written in place instead.
bool KeepIdentity(HANDLE original, const std::filesystem::path& originalName,
                  const TemporaryFile& replacement) {
  FILE_BASIC_INFO basic{};
  if (::GetFileInformationByHandleEx(original, FileBasicInfo, &basic, sizeof basic)) {
    FILE_BASIC_INFO kept{};  // times of zero are left as they are
    kept.CreationTime = basic.CreationTime;
    kept.FileAttributes = (basic.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                   FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)) |
                          FILE_ATTRIBUTE_ARCHIVE;  // changed since its last backup
    ::SetFileInformationByHandle(replacement.Handle(), FileBasicInfo, &kept, sizeof kept);
  }
  if (Host().unixFileName)
    return KeepLinuxOwnerAndMode(originalName, replacement.Path());
  if (Host().wine)
    return false;  // under Wine elsewhere the program knows no way to the mode
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(original, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                        nullptr, &descriptor) != ERROR_SUCCESS)
    return true;  // the new file keeps the list it was given by its folder
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  // A list that inherits from the folder goes on inheriting; a protected one stays protected.
  const SECURITY_INFORMATION inheritance = (control & SE_DACL_PROTECTED)
                                               ? PROTECTED_DACL_SECURITY_INFORMATION
                                               : UNPROTECTED_DACL_SECURITY_INFORMATION;
  ::SetSecurityInfo(replacement.Handle(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | inheritance,
                    nullptr, nullptr, acl, nullptr);
  ::LocalFree(descriptor);
  return true;
}

// ---- Writing in place ---------------------------------------------------------------------------

// Writes `bytes` into the open file itself, so that every name of the file sees them and everything
// else about it stays. Nothing is written unless the volume has room for what the file grows by;
// that growth is written first, and a failure there cuts the file back to its old size, so a write
// that fails for want of room leaves the old bytes. A failure or a crash while the bytes the file
// already had are overwritten leaves a mix of old and new bytes.
void WriteInPlace(HANDLE file, const FILE_STANDARD_INFO& info, std::string_view bytes,
                  const std::filesystem::path& name, const std::filesystem::path& target) {
  const auto oldSize = static_cast<std::uint64_t>(info.EndOfFile.QuadPart);
  const auto held = static_cast<std::uint64_t>(info.AllocationSize.QuadPart);
  ULARGE_INTEGER room{};
  if (bytes.size() > held &&
      (!::GetDiskFreeSpaceExW((name.parent_path() / L"").c_str(), &room, nullptr, nullptr) ||
       bytes.size() - held > room.QuadPart))
    throw EWriteError("No room to write file " + DisplayName(target));
  if (bytes.size() > oldSize && !WriteAt(file, bytes.substr(oldSize), oldSize)) {
    SetSize(file, oldSize);
    throw EWriteError("Cannot write file " + DisplayName(target));
  }
  if (!WriteAt(file, bytes.substr(0, oldSize), 0) || !SetSize(file, bytes.size()) ||
      !::FlushFileBuffers(file))
    throw EWriteError("Cannot write file " + DisplayName(target));
}

}  // namespace

// ---- The file functions -------------------------------------------------------------------------

FileHandle OpenForReading(const std::filesystem::path& name) {
  FileHandle file = Open(AnyLength(name), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // A name that the system maps to a device opens the device: only a file on a disk is read.
  if (!IsOpen(file) || ::GetFileType(Handle(file)) != FILE_TYPE_DISK)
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
  std::size_t total = 0;
  while (total < size) {
    DWORD got = 0;
    if (!::ReadFile(Handle(file), buffer + total, static_cast<DWORD>(size - total), &got, nullptr))
      throw EReadError("Cannot read the file");
    if (got == 0)
      break;
    total += got;
  }
  return total;
}

void ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes) {
  const std::filesystem::path name = AnyLength(target);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  // Held with no sharing through the save, until the new file takes its place: this fails while
  // any other program has the file open, and no other program opens it meanwhile.
  FileHandle original;
  FILE_STANDARD_INFO info{};
  if (exists) {
    // A name that the system maps to a device (NUL, COM1, and under Wine also with an extension,
    // as "nul.txt") opens the device: only a file on a disk is written.
    original = Open(name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
    if (!IsOpen(original) || ::GetFileType(Handle(original)) != FILE_TYPE_DISK ||
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ||
        !::GetFileInformationByHandleEx(Handle(original), FileStandardInfo, &info, sizeof info))
      throw EFCreateError("Cannot create file " + DisplayName(target));
  } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
    throw EFCreateError("Cannot create file " + DisplayName(target));
  }
  // A new file would take the place of one of its names only.
  if (exists && info.NumberOfLinks > 1)
    return WriteInPlace(Handle(original), info, bytes, name, target);

  TemporaryFile replacement(name);
  if (!replacement.Created()) {
    // A folder that refuses new files may still let its file be written.
    if (exists && replacement.Error() == ERROR_ACCESS_DENIED)
      return WriteInPlace(Handle(original), info, bytes, name, target);
    throw EFCreateError("Cannot create file " + DisplayName(target));
  }
  if (!WriteAt(replacement.Handle(), bytes, 0) || !::FlushFileBuffers(replacement.Handle()))
    throw EWriteError("Cannot write file " + DisplayName(target));
  if (exists && !KeepIdentity(Handle(original), name, replacement)) {
    // The new file would change who may read or write the file. It goes first, so that its room
    // counts for the write in place.
    replacement.Remove();
    return WriteInPlace(Handle(original), info, bytes, name, target);
  }
  original = FileHandle();
  if (replacement.MoveOnto(name, exists))
    return;
  // A folder may take new files and still refuse them the place of another (a file whose access
  // list denies this user its deletion; under Wine, a sticky folder). The file itself may still be
  // ours to write. The new file goes first, so that its room counts for the write in place.
  if (!exists || ::GetLastError() != ERROR_ACCESS_DENIED)
    throw EFCreateError("Cannot replace file " + DisplayName(target));
  replacement.Remove();
  original = Open(name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  if (!IsOpen(original) ||
      !::GetFileInformationByHandleEx(Handle(original), FileStandardInfo, &info, sizeof info))
    throw EFCreateError("Cannot create file " + DisplayName(target));
  WriteInPlace(Handle(original), info, bytes, name, target);
}

}  // namespace file_access
