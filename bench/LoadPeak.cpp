// Loads one large file into an edit area and reports the peak memory of the process against the
// file's size plus the text's size, the most a load may hold: the file's bytes and the normalised
// text, never a third copy (and only one buffer when the text is normalised in the file's).
// Then what stays resident: after New (the text emptied), and after loading files that a NUL cuts
// near their start and at a quarter, each against the empty edit area before the first load.
// Usage: lumtex_load_peak [MiB] (default 256). The files have LF line breaks, so every line grows.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "HeadlessScript.h"
#include "TextFile.h"
#include "support/Files.h"

namespace {

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The process's resident memory now.
double ResidentMiB() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Writes `head`, then `size` bytes of lines a line at a time, so that writing the file costs no
// memory worth counting.
void WriteLfFile(const std::filesystem::path& path, std::string_view head, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << head;
  const std::string line = std::string(63, 'x') + "\n";
  for (std::size_t written = 0; written < size; written += line.size())
    out << line;
}

double FileMiB(const std::filesystem::path& path) {
  return static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
  const support::TempFolder folder;
  const std::filesystem::path path = folder / "peak.txt";
  WriteLfFile(path, "", mib << 20);
  const double fileMiB = FileMiB(path);

  const long before = PeakKiB();
  TMemo memo(nullptr);
  const double empty = ResidentMiB();
  LoadTextFile(memo.Lines(), path);
  const long peak = PeakKiB();

  const double textMiB = static_cast<double>(memo.Lines().TextLength()) / (1 << 20);
  const double loadMiB = static_cast<double>(peak - before) / 1024;
  std::printf(
      "LoadTextFile, %.0f MiB LF file: peak %.1f MiB over the %.1f MiB before it = %.3f x "
      "(file %.1f + text %.1f MiB)\n",
      fileMiB, loadMiB, before / 1024.0, loadMiB / (fileMiB + textMiB), fileMiB, textMiB);

  memo.Lines().Clear();
  std::printf("New after it: resident %.2f MiB over the empty edit area's %.1f MiB\n",
              ResidentMiB() - empty, empty);

  // "hello" and a NUL before the file's lines, then the same file cut at a quarter of its size.
  WriteLfFile(path, std::string("hello", 6), mib << 20);
  LoadTextFile(memo.Lines(), path);
  std::printf(
      "A %.0f MiB file cut at a NUL after 5 bytes: resident %.2f MiB over the empty edit area\n",
      FileMiB(path), ResidentMiB() - empty);
  memo.Lines().Clear();

  WriteLfFile(path, "", mib << 18);
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << '\0';
  }
  const std::size_t kept = std::filesystem::file_size(path);
  std::filesystem::resize_file(path, mib << 20);  // zeros after the NUL: never part of the text
  LoadTextFile(memo.Lines(), path);
  const double keptMiB = static_cast<double>(memo.Lines().TextLength()) / (1 << 20);
  const double held = ResidentMiB() - empty;
  std::printf(
      "A %.0f MiB file cut at a NUL after %.1f MiB (text %.1f MiB): resident %.1f MiB over the "
      "empty edit area = %.2f x the text\n",
      FileMiB(path), static_cast<double>(kept - 1) / (1 << 20), keptMiB, held, held / keptMiB);
  return 0;
}
