// Files for every kind of test: temporary folders, whole-file reads and writes, a folder's
// contents.
#include "Files.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace support {

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + file.string());
  // Through the stream to its end, not by the file's size: files of the system report size 0.
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush())
    throw std::runtime_error("cannot write " + file.string());
}

Contents FolderContents(const std::filesystem::path& folder) {
  Contents contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    contents[entry.path().filename()] =
        entry.is_regular_file() ? ReadBytes(entry.path()) : "(folder)";
  return contents;
}

TempFolder::TempFolder(const std::filesystem::path& parent) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = parent / ("lumtex-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_))
      return;
  }
  throw std::runtime_error("cannot make a fresh folder in " + parent.string());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A read-only file or folder must be made writable again before it can be removed everywhere;
  // on Windows this clears its read-only attribute. Each folder is made writable and readable
  // before the walk enters it.
  for (std::filesystem::recursive_directory_iterator entry(path_, ignored), end; entry != end;
       entry.increment(ignored))
    std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::set<std::string> TempFolder::Entries() const {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace support
