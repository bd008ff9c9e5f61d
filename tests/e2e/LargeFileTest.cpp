// A large file through the real editor: an 8 MiB text opened with the Open dialog and saved under
// another name, byte for byte. The program's peak working set, read from outside, is printed
// beside the budget it is held to (the editor's own baseline plus twice the text's size in
// UTF-16); memory is a figure to measure, not a pass or fail: the working set under Wine moves
// by a few MiB between runs.
#include <gtest/gtest.h>

#include <cstdio>

#include "BenchText.h"
#include "Driver.h"
#include "Fixture.h"

namespace {

std::string WithCrLf(const std::string& text) {
  std::string crlf;
  crlf.reserve(text.size() * 2);
  for (char c : text) {
    if (c == '\n')
      crlf += '\r';
    crlf += c;
  }
  return crlf;
}

double MiB(SIZE_T bytes) {
  return static_cast<double>(bytes) / (1 << 20);
}

// Under Wine the edit area takes up to a second per MiB of text.
constexpr std::chrono::milliseconds kLargeFileTimeout = std::chrono::seconds(60);

}  // namespace

using LargeFileTest = LumtexTest;

TEST_F(LargeFileTest, OpensAndSavesEightMiBByteForByte) {
  const PROCESS_MEMORY_COUNTERS started = app.Memory();
  // Prose in lines of 20 to 120 bytes with Polish letters, LF breaks: the benchmarks' text.
  const std::string file = bench::MakeText(8 * bench::kMiB, bench::Breaks::Lf, true);
  const std::string text = WithCrLf(file);
  const auto source = folder / L"large.txt", copy = folder / L"copy.txt";
  support::WriteBytes(source, file);

  // The editor's own baseline: started, with its two file dialogs used on a tiny file. The
  // dialogs bring system code of their own that costs the same whatever the file's size; some of
  // it comes only with their second use.
  const auto tiny = folder / L"tiny.txt";
  support::WriteBytes(tiny, "tiny");
  for (const wchar_t* copy_name : {L"tiny copy 1.txt", L"tiny copy 2.txt"}) {
    app.ChooseFile(L"Open", tiny);
    app.WaitUntilIdle();
    app.ChooseFile(L"Save As...", folder / copy_name);
    app.WaitUntilIdle();
  }
  const PROCESS_MEMORY_COUNTERS baseline = app.Memory();

  app.ChooseFile(L"Open", source);
  app.WaitUntilIdle(kLargeFileTimeout);
  const PROCESS_MEMORY_COUNTERS loaded = app.Memory();
  DWORD_PTR length = 0;  // WM_GETTEXT would make the program copy the whole text
  ASSERT_TRUE(SendMessageTimeoutW(app.Memo(), WM_GETTEXTLENGTH, 0, 0, 0, 10000, &length));
  EXPECT_EQ(length, text.size());

  app.ChooseFile(L"Save As...", copy);
  app.WaitUntilIdle(kLargeFileTimeout);
  const PROCESS_MEMORY_COUNTERS saved = app.Memory();
  EXPECT_TRUE(support::ReadBytes(copy) == text) << "the copy is not the file with CR LF breaks";

  const SIZE_T utf16 = text.size() * sizeof(wchar_t);
  const SIZE_T budget = baseline.PeakWorkingSetSize + 2 * utf16;
  std::printf(
      "Text %.1f MiB, %.1f MiB in UTF-16. Working set (private bytes) in MiB: started %.1f "
      "(%.1f), baseline %.1f (%.1f); loaded %.1f (%.1f), peak %.1f; saved %.1f (%.1f), peak %.1f; "
      "budget %.1f\n",
      MiB(text.size()), MiB(utf16), MiB(started.WorkingSetSize), MiB(started.PagefileUsage),
      MiB(baseline.WorkingSetSize), MiB(baseline.PagefileUsage), MiB(loaded.WorkingSetSize),
      MiB(loaded.PagefileUsage), MiB(loaded.PeakWorkingSetSize), MiB(saved.WorkingSetSize),
      MiB(saved.PagefileUsage), MiB(saved.PeakWorkingSetSize), MiB(budget));
}
