// The saving half of scripts/save-crash-loop, and its check. Two texts of a few MiB, of different
// lengths, are saved over one file in turn; the script kills the process at random instants and
// then asks this program whether the file holds exactly one of the two texts, and whether all
// that lies beside it is new files of a save, which it names and removes.
//
//   lumtex_save_loop save FILE [COUNT]   says "saving", then saves the texts in turn, COUNT times
//                                        (for ever without it), starting with the one FILE lacks
//   lumtex_save_loop check FILE          prints "first", "second" or "missing", then "leftover
//   NAME"
//                                        for each new file of a save beside FILE; exits 1 when
//                                        FILE holds anything else or another file lies beside it
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "FileAccess.h"

namespace {

// Text `number` (0 or 1): lines of one letter each, 3 MiB for the first and 4 MiB for the second,
// so that a mix of the two, or a file cut short, differs from both.
std::string Text(int number) {
  const std::size_t size = (3u + static_cast<std::size_t>(number)) << 20;
  std::string text = std::string(62, static_cast<char>('a' + number)) + "\r\n";
  while (text.size() < size)
    text += text;
  text.resize(size);
  return text;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::error_code missing;
  const std::uintmax_t size = std::filesystem::file_size(file, missing);
  std::string bytes(missing ? 0 : size, '\0');
  std::ifstream(file, std::ios::binary)
      .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Saves the two texts in turn, starting with the one the file does not hold, so that every save
// changes the file; says "saving" once it starts the first.
int Save(const std::filesystem::path& file, long count) {
  const std::string texts[] = {Text(0), Text(1)};
  const long first = ReadFile(file) == texts[0] ? 1 : 0;
  std::puts("saving");
  std::fflush(stdout);
  for (long saved = 0; count < 0 || saved < count; ++saved)
    file_access::ReplaceFileContents(file, texts[(first + saved) % 2]);
  return 0;
}

int Check(const std::filesystem::path& file) {
  int status = 0;
  if (!std::filesystem::exists(file)) {
    std::puts("missing");
    status = 1;
  } else {
    const std::string bytes = ReadFile(file);
    const char* held = bytes == Text(0) ? "first" : bytes == Text(1) ? "second" : nullptr;
    std::printf("%s\n", held ? held : "neither text");
    status = held ? 0 : 1;
  }
  // The only name a save gives a file of its own (file_access::NewFileName).
  const std::regex ours(R"(\.lumtex-[A-Za-z0-9]{6})");
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (entry.path() == file)
      continue;
    if (std::regex_match(name, ours)) {
      std::printf("leftover %s\n", name.c_str());
      std::filesystem::remove(entry.path());
    } else {
      std::printf("foreign %s\n", name.c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 2 ? argv[1] : "";
  if (command == "save" && argc <= 4)
    return Save(std::filesystem::absolute(argv[2]), argc == 4 ? std::atol(argv[3]) : -1);
  if (command == "check" && argc == 3)
    return Check(std::filesystem::absolute(argv[2]));
  std::fputs("usage: lumtex_save_loop save FILE [COUNT] | check FILE\n", stderr);
  return 2;
}
