// Timing an operation beside the limits of the machine, measured in the same run: every figure is
// the best of the runs, and the baselines (a memcpy of the output's size, into a buffer already in
// memory and into a new one, and a read of the same file) run right after each run of the
// operation.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "FileAccess.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double SecondsOf(const std::function<void()>& work) {
  const Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

inline void ReadIntoNewBuffer(const std::filesystem::path& path) {
  const file_access::FileHandle file = file_access::OpenForReading(path);
  const std::size_t size = file_access::FileSize(file);
  std::unique_ptr<char[]> bytes(new char[size]);
  benchmark::DoNotOptimize(file_access::ReadBytes(file, bytes.get(), size));
}

// The best times of an operation and of its baselines, each baseline run right after each run of
// the operation, so that a machine whose load changes affects both alike.
class Timings {
 public:
  Timings(std::size_t outputBytes, const std::filesystem::path& file)
      : outputBytes_(outputBytes), file_(file), from_(outputBytes, 'a'), to_(outputBytes, 'b') {}

  void Add(double seconds) {
    work_ = std::min(work_, seconds);
    memcpy_ = std::min(memcpy_, SecondsOf([&] {
                         std::memcpy(to_.data(), from_.data(), outputBytes_);
                         benchmark::DoNotOptimize(to_.data());
                       }));
    memcpyNew_ = std::min(memcpyNew_, SecondsOf([&] {
                            std::unique_ptr<char[]> to(new char[outputBytes_]);
                            std::memcpy(to.get(), from_.data(), outputBytes_);
                            benchmark::DoNotOptimize(to.get());
                          }));
    if (!file_.empty())
      read_ = std::min(read_, SecondsOf([&] { ReadIntoNewBuffer(file_); }));
  }

  void SetCounters(benchmark::State& state, std::size_t inputBytes) const {
    state.counters["best_ms"] = work_ * 1e3;
    state.counters["MB_per_s"] = static_cast<double>(inputBytes) / 1e6 / work_;
    state.counters["x_memcpy"] = work_ / memcpy_;
    state.counters["x_memcpy_new"] = work_ / memcpyNew_;
    if (!file_.empty())
      state.counters["x_read"] = work_ / read_;
  }

 private:
  std::size_t outputBytes_;
  std::filesystem::path file_;
  std::vector<char> from_;
  std::vector<char> to_;
  double work_ = 1e9;
  double memcpy_ = 1e9;
  double memcpyNew_ = 1e9;
  double read_ = 1e9;
};

// Times `work` in every iteration, after an untimed `prepare`, and sets the counters of its best
// run against the baselines: `outputBytes` for the memcpy ones, `file` (if any) for the read.
inline void Measure(benchmark::State& state, std::size_t inputBytes, std::size_t outputBytes,
                    const std::function<void()>& prepare, const std::function<void()>& work,
                    const std::filesystem::path& file = {}) {
  Timings timings(outputBytes, file);
  for (auto _ : state) {
    prepare();
    const double seconds = SecondsOf(work);
    state.SetIterationTime(seconds);
    timings.Add(seconds);
  }
  timings.SetCounters(state, inputBytes);
}

}  // namespace bench
