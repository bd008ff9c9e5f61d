// Kills saves at random instants and checks what each kill left: the file must hold exactly its
// old or its new bytes, and nothing may lie beside it but the new file of a save under a name of
// its own (.lumtex-XXXXXX), which the check removes. The saves are those of the platform's file
// functions, run by this same program in a child process: a loop over two texts of 3 and 4 MiB
// that starts with the text the file lacks, killed at a random instant within two saves' time
// (measured first), so that kills land before, during and after the first save's replace.
//
//   lumtex_save_loop crash-loop KILLS   the loop, in a new folder of the temporary folder; prints
//                                       what the kills left and exits 1 at the first bad one
//   lumtex_save_loop save FILE          the child: says "saving", then saves for ever
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <thread>

#include "FileAccess.h"
#include "SaverProcess.h"
#include "support/Files.h"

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

// Saves the two texts in turn, starting with the one the file does not hold, so that every save
// changes the file; says "saving" once it starts the first.
int Save(const std::filesystem::path& file) {
  const std::string texts[] = {Text(0), Text(1)};
  const int first = support::ReadBytes(file) == texts[0] ? 1 : 0;
  std::puts("saving");
  std::fflush(stdout);
  for (int saved = first;; saved = 1 - saved)
    file_access::ReplaceFileContents(file, texts[saved]);
}

// Counts in `found` what a kill left of `file` and beside it: "first" or "second" for the text it
// holds, "leftover" for each new file of a save (removed here). Returns what else it left, if
// anything.
std::string Check(const std::filesystem::path& file, const std::string texts[2],
                  std::map<std::string, int>& found) {
  std::string fault;
  if (!std::filesystem::exists(file)) {
    fault = "the file is missing";
  } else {
    const std::string bytes = support::ReadBytes(file);
    if (bytes == texts[0])
      ++found["first"];
    else if (bytes == texts[1])
      ++found["second"];
    else
      fault = "the file holds neither text (" + std::to_string(bytes.size()) + " bytes)";
  }
  // The only name a save gives a file of its own (file_access::NewFileName).
  const std::regex ours(R"(\.lumtex-[A-Za-z0-9]{6})");
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (entry.path() == file)
      continue;
    if (std::regex_match(name, ours)) {
      ++found["leftover"];
      std::filesystem::remove(entry.path());
    } else {
      fault = "a file not ours lies beside it: " + name;
    }
  }
  return fault;
}

int CrashLoop(int kills) {
  const support::TempFolder folder;
  const std::filesystem::path file = folder / "doc.txt";
  const std::string texts[] = {Text(0), Text(1)};

  file_access::ReplaceFileContents(file, texts[1]);
  const auto started = std::chrono::steady_clock::now();
  file_access::ReplaceFileContents(file, texts[0]);
  file_access::ReplaceFileContents(file, texts[1]);  // the old bytes of the first kill
  const auto window = std::chrono::steady_clock::now() - started;

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<std::chrono::steady_clock::rep> delay(0, window.count());
  std::map<std::string, int> found;
  std::string fault;
  int kill = 1;
  for (; kill <= kills && fault.empty(); ++kill) {
    SaverProcess saver(file);
    std::this_thread::sleep_for(std::chrono::steady_clock::duration(delay(random)));
    saver.Kill();
    fault = Check(file, texts, found);
  }
  if (!fault.empty()) {
    std::printf("kill %d of a save: %s\n", kill - 1, fault.c_str());
    return 1;
  }
  std::printf(
      "%d kills within %lld ms of saving: the file held the first text %d times, the second %d "
      "times; a new file of a save lay beside it %d times\n",
      kills,
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(window).count()),
      found["first"], found["second"], found["leftover"]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc == 3 ? argv[1] : "";
  if (command == "save")
    return Save(std::filesystem::absolute(argv[2]));
  if (command == "crash-loop" && std::atoi(argv[2]) > 0)
    return CrashLoop(std::atoi(argv[2]));
  std::fputs("usage: lumtex_save_loop crash-loop KILLS | save FILE\n", stderr);
  return 2;
}
