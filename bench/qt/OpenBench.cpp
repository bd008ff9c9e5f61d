// Opens large files in the native lumtex's window and in a bare QPlainTextEdit, and prints for
// each the time from the start of the open until the event loop is idle again (the text laid out
// and painted) and the peak memory of its process.
//
// Lumtex's open is its own LoadTextFile into its own main window (the read, the line breaks, the
// table into the widget's characters, the widget); the bare widget gets the same text as a
// QString made before the clock starts, through setPlainText alone. Every open runs in a fresh
// process, this program started again, so that peaks do not mix.
//
// Usage: lumtex_qt_open_bench [runs]   (each time the best of `runs`, default 3; needs DISPLAY)
// Prints one JSON object per file: {"file": ..., "mib": ..., "lumtex_ms": ..., "bare_ms": ...,
// "lumtex_peak_mib": ..., "bare_peak_mib": ...}.
#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BenchText.h"
#include "CodePage1250.h"
#include "Forms.h"
#include "TextFile.h"
#include "Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

// The highest resident size of this process so far, in KiB.
long PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// Runs the event loop until it has nothing left to do: the layout and the first paint included.
void RunUntilIdle() {
  for (int round = 0; round < 2; ++round) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

struct Open {
  double ms;
  long peakKiB;
};

Open OpenInLumtex(const std::filesystem::path& file) {
  TApplication application;
  application.CreateForm(Form1);
  Form1->Show();
  RunUntilIdle();
  const Clock::time_point start = Clock::now();
  LoadTextFile(Form1->Memo1->Lines(), file);
  RunUntilIdle();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  Form1 = nullptr;
  return {ms, PeakKiB()};
}

Open OpenInBareWidget(const std::filesystem::path& file) {
  int argc = 1;
  char name[] = "bare";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  QPlainTextEdit edit;
  edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(19);
  edit.setFont(font);
  edit.resize(1072, 500);
  edit.show();
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  WidenCp1250(bytes, reinterpret_cast<char16_t*>(text.data()));
  RunUntilIdle();
  const Clock::time_point start = Clock::now();
  edit.setPlainText(text);
  RunUntilIdle();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return {ms, PeakKiB()};
}

// Runs one open in a fresh process of this program.
Open OpenInProcess(const char* self, const char* where, const std::filesystem::path& file) {
  const std::string command =
      std::string("'") + self + "' --open " + where + " '" + file.string() + "' 2>/dev/null";
  Open open{-1, 0};
  if (FILE* output = ::popen(command.c_str(), "r")) {
    if (std::fscanf(output, "%lf %ld", &open.ms, &open.peakKiB) != 2)
      open.ms = -1;
    ::pclose(output);
  }
  return open;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--open") {
    const Open open = std::string(argv[2]) == "lumtex" ? OpenInLumtex(argv[3])
                                                       : OpenInBareWidget(argv[3]);
    std::printf("%.1f %ld\n", open.ms, open.peakKiB);
    return 0;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  for (const std::size_t mib : {4, 16}) {
    const std::filesystem::path file = folder / ("lumtex-open-" + std::to_string(mib) + ".txt");
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << bench::MakeText(mib * bench::kMiB, bench::Breaks::Lf, true);
    }
    Open lumtex{1e30, 0}, bare{1e30, 0};
    for (int run = 0; run < runs; ++run) {
      const Open l = OpenInProcess(argv[0], "lumtex", file);
      const Open b = OpenInProcess(argv[0], "bare", file);
      if (l.ms < 0 || b.ms < 0) {
        std::fprintf(stderr, "an open failed\n");
        return 1;
      }
      lumtex = {std::min(lumtex.ms, l.ms), std::max(lumtex.peakKiB, l.peakKiB)};
      bare = {std::min(bare.ms, b.ms), std::max(bare.peakKiB, b.peakKiB)};
    }
    std::filesystem::remove(file);
    std::printf(
        "{\"file\": \"%zu MiB LF\", \"mib\": %zu, \"lumtex_ms\": %.1f, \"bare_ms\": %.1f, "
        "\"lumtex_peak_mib\": %.1f, \"bare_peak_mib\": %.1f}\n",
        mib, mib, lumtex.ms, bare.ms, lumtex.peakKiB / 1024.0, bare.peakKiB / 1024.0);
    std::fflush(stdout);
  }
  return 0;
}
