// A check in a fuzz target. A failed check prints what failed and aborts, which libFuzzer reports
// as a crash, saving the input that caused it. FUZZ_ORACLE marks a function of a target's own
// checking: libFuzzer is told nothing of its branches and comparisons, which would slow every run
// (each byte compared is reported) and grow the corpus with inputs that only the checks tell apart.
#pragma once

#include <cstdio>
#include <cstdlib>

// A target marks every function of its own file with it, the entry point too: functions with it
// and functions without are not inlined into each other. The code under test is in the libraries
// and keeps its coverage.
#define FUZZ_ORACLE __attribute__((no_sanitize("coverage")))

#define FUZZ_CHECK(condition) \
  ((condition) ? void() : FuzzCheckFailed(#condition, __FILE__, __LINE__))

[[noreturn]] inline void FuzzCheckFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}
