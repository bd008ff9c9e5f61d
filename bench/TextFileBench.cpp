// Benchmarks of the text file format and the Windows-1250 table. Each reports its own speed and,
// as the counter "x_memcpy", how many times longer it takes than a memcpy of the same number of
// bytes: that ratio is the figure to watch. Sections: timing; texts; benchmarks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CodePage1250.h"
#include "HeadlessScript.h"
#include "TextFile.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kFileSize = 256 * kMiB;
constexpr std::size_t kTableSize = 64 * kMiB;

// ---- Timing ------------------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

double SecondsOf(const std::function<void()>& work) {
  const Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of a few memcpy runs of `bytes` bytes between buffers already in memory.
double MemcpySeconds(std::size_t bytes) {
  std::vector<char> from(bytes, 'a');
  std::vector<char> to(bytes, 'b');
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    best = std::min(best, SecondsOf([&] { std::memcpy(to.data(), from.data(), bytes); }));
    benchmark::DoNotOptimize(to.data());
  }
  return best;
}

// Times `work` in every iteration, after an untimed `prepare`, and reports the memcpy ratio.
void Measure(benchmark::State& state, std::size_t bytes, const std::function<void()>& prepare,
             const std::function<void()>& work) {
  const double memcpySeconds = MemcpySeconds(bytes);
  double total = 0;
  for (auto _ : state) {
    prepare();
    const double seconds = SecondsOf(work);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["x_memcpy"] = total / static_cast<double>(state.iterations()) / memcpySeconds;
}

// ---- Texts -------------------------------------------------------------------------------------

enum class Breaks { Lf, CrLf, Mixed };

// Lines of 60 to 80 characters, Polish letters among them, ending in the given line breaks.
std::string MakeText(std::size_t size, Breaks breaks) {
  static const char* const kBreaks[] = {"\n", "\r\n", "\r"};
  const std::string words =
      "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB9 ja\x9F\xF1 lorem ipsum dolor sit amet ";
  std::string text;
  text.reserve(size + 2);
  for (std::size_t line = 0; text.size() < size; ++line) {
    text.append(words, 0, 60 + line % 20);
    const std::size_t kind = breaks == Breaks::Lf ? 0 : breaks == Breaks::CrLf ? 1 : line % 3;
    text += kBreaks[kind];
  }
  text.resize(size);
  return text;
}

std::filesystem::path BenchFile(const char* name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lumtex-bench";
  std::filesystem::create_directories(folder);
  return folder / name;
}

// ---- Benchmarks --------------------------------------------------------------------------------

void BM_Memcpy(benchmark::State& state) {
  std::vector<char> from(kFileSize, 'a');
  std::vector<char> to(kFileSize, 'b');
  Measure(
      state, kFileSize, [] {}, [&] { std::memcpy(to.data(), from.data(), kFileSize); });
}

void BM_NormalizeLineBreaks(benchmark::State& state, Breaks breaks) {
  const std::string input = MakeText(kFileSize, breaks);
  std::string text;
  std::string normalized;
  Measure(
      state, kFileSize,
      [&] {
        normalized = {};
        text = input;
      },
      [&] { normalized = NormalizeLineBreaks(std::move(text)); });
}

void BM_WidenCp1250(benchmark::State& state) {
  const std::string bytes = MakeText(kTableSize, Breaks::CrLf);
  std::wstring chars(bytes.size(), L'\0');
  Measure(
      state, kTableSize, [] {}, [&] { WidenCp1250(bytes, chars.data()); });
}

void BM_NarrowCp1250(benchmark::State& state) {
  const std::wstring chars = WidenCp1250(MakeText(kTableSize, Breaks::CrLf));
  std::string bytes(chars.size(), '\0');
  Measure(
      state, kTableSize, [] {}, [&] { NarrowCp1250(chars, bytes.data()); });
}

void BM_LoadTextFile(benchmark::State& state, Breaks breaks) {
  const std::filesystem::path file = BenchFile("load.txt");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << MakeText(kFileSize, breaks);
  TMemo memo(nullptr);
  Measure(
      state, kFileSize, [&] { memo.Lines().Clear(); }, [&] { LoadTextFile(memo.Lines(), file); });
  std::filesystem::remove(file);
}

void BM_SaveTextFile(benchmark::State& state) {
  const std::filesystem::path file = BenchFile("save.txt");
  TMemo memo(nullptr);
  memo.Lines().SetText(MakeText(kFileSize, Breaks::CrLf));
  Measure(
      state, kFileSize, [] {}, [&] { SaveTextFile(memo.Lines(), file); });
  std::filesystem::remove(file);
}

constexpr int kRuns = 3;

BENCHMARK(BM_Memcpy)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NormalizeLineBreaks, lf, Breaks::Lf)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NormalizeLineBreaks, crlf, Breaks::CrLf)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NormalizeLineBreaks, mixed, Breaks::Mixed)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidenCp1250)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowCp1250)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadTextFile, crlf, Breaks::CrLf)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadTextFile, lf, Breaks::Lf)
    ->UseManualTime()
    ->Iterations(kRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTextFile)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
