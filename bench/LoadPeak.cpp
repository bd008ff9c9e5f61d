// Loads one large file into an edit area and reports the peak memory of the process against the
// file's size plus the text's size, the most a load may hold: the file's bytes and the normalised
// text, never a third copy (and only one buffer when the text is normalised in the file's).
// Usage: lumtex_load_peak [MiB] (default 256). The file has LF line breaks, so every line grows.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "HeadlessScript.h"
#include "TextFile.h"
#include "support/Files.h"

namespace {

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Writes the file a line at a time, so that writing it costs no memory worth counting.
void WriteLfFile(const std::filesystem::path& path, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string line = std::string(63, 'x') + "\n";
  for (std::size_t written = 0; written < size; written += line.size())
    out << line;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
  const support::TempFolder folder;
  const std::filesystem::path path = folder / "peak.txt";
  WriteLfFile(path, mib << 20);
  const double fileMiB = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);

  const long before = PeakKiB();
  TMemo memo(nullptr);
  LoadTextFile(memo.Lines(), path);
  const long peak = PeakKiB();

  const double textMiB = static_cast<double>(memo.Lines().TextLength()) / (1 << 20);
  const double loadMiB = static_cast<double>(peak - before) / 1024;
  std::printf(
      "LoadTextFile, %.0f MiB LF file: peak %.1f MiB over the %.1f MiB before it = %.3f x "
      "(file %.1f + text %.1f MiB)\n",
      fileMiB, loadMiB, before / 1024.0, loadMiB / (fileMiB + textMiB), fileMiB, textMiB);
  return 0;
}
