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
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush())
    throw std::runtime_error("cannot write " + file.string());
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
  // A read-only file or folder must be made writable again before it can be removed everywhere.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace support
