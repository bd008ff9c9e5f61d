// Files for every kind of test: a fresh folder removed with all it holds, whole-file reads and
// writes, and what a folder holds. A file that cannot be read or written throws
// std::runtime_error, which a test reports as its failure.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace support {

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

// The files and folders directly in a folder, by name, each file with its bytes and each folder
// as "(folder)". Folders below are not read, so a test may keep a huge file in one.
using Contents = std::map<std::filesystem::path, std::string>;
Contents FolderContents(const std::filesystem::path& folder);

// A fresh empty folder in `parent` (by default the system's temporary folder), removed with
// everything in it, read-only files and folders included, when the object goes.
class TempFolder {
 public:
  explicit TempFolder(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  // The names of the files and folders directly in it.
  std::set<std::string> Entries() const;

 private:
  std::filesystem::path path_;
};

}  // namespace support
