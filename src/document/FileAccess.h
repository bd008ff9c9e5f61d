// The file functions under the text file format, one implementation per platform
// (FileWin32.cpp, FilePosix.cpp). Their failures are the format's own exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace file_access {

// Owns an open file: a file descriptor or a Windows handle, -1 for none in both.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(std::intptr_t native) : native_(native) {}
  FileHandle(FileHandle&& other) noexcept : native_(std::exchange(other.native_, kNone)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      Close();
      native_ = std::exchange(other.native_, kNone);
    }
    return *this;
  }
  ~FileHandle() { Close(); }

  std::intptr_t Native() const { return native_; }

 private:
  static constexpr std::intptr_t kNone = -1;
  void Close() noexcept;
  std::intptr_t native_ = kNone;
};

// Opens an existing file for reading; other programs may go on reading it but not write it. Only a
// regular file is opened: a folder, a pipe or a device is refused before it is opened. Raises
// EFOpenError.
FileHandle OpenForReading(const std::filesystem::path& name);

// The size of an open file in bytes. Raises EReadError.
std::uint64_t FileSize(const FileHandle& file);

// Reads up to `size` bytes (below 2 GiB) into `buffer` and returns how many arrived: fewer only
// at the end of the file. Raises EReadError on a device error.
std::size_t ReadBytes(const FileHandle& file, char* buffer, std::size_t size);

// Makes `bytes` the content of the file `target` without ever destroying the old content: the
// bytes go to a new file beside the target, which takes the target's place only once every byte
// is written and flushed (and the folder is flushed after it, where the system allows), with the
// target's owner, group, mode and attributes as far as this user may give them. Two kinds of target
// are written in place instead, after checking that the volume has room for the bytes they grow by:
// a file with more than one name (hard links), which a new file would split, and a file in a folder
// that refuses a new file or refuses it the target's place (a sticky folder, where only a file's
// owner may replace it). Through symbolic links the file they lead to is written, and created if
// it is missing. Raises EFCreateError when the target cannot be created or replaced (no such
// folder, no right to write there, a read-only file, a file another program holds open, anything
// but a regular file, which is refused before it is opened), EWriteError when the bytes cannot all
// be written; either way the target is as it was and the new file is gone, except that a write in
// place cut off in the middle (by a crash or a device error) can leave a mix of old and new bytes,
// and that when only the flush of the folder fails, the target holds the new bytes.
void ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes);

// The name of the new file that a save writes beside its target: hidden, marked as ours by its
// prefix, short whatever the target's name, and drawn at random, so that it is rarely in use. The
// save creates it only where no file of that name is, and otherwise draws again.
inline std::string NewFileName() {
  static constexpr char kSymbols[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kSymbols - 2);
  std::string name = ".lumtex-";
  for (int symbol = 0; symbol < 6; ++symbol)
    name += kSymbols[pick(random)];
  return name;
}

// A path as UTF-8 text, for failure messages.
inline std::string DisplayName(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return {name.begin(), name.end()};
}

}  // namespace file_access
