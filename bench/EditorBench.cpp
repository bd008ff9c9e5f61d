// The edit area's editor on the headless backend: a key typed at the start, middle and end of
// 256 MiB of prose and of one 16 MiB line, a key after a jump across the whole text, and word moves
// over a 16 MiB run without blanks. Each key is timed with what a view measures to show it: the
// width of the edited line (for the horizontal scroll range) and the x of the caret. The memcpy
// baselines are of the size of the text.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "BenchText.h"
#include "BenchTiming.h"
#include "HeadlessScript.h"
#include "MemoEditor.h"
#include "StdCtrls.h"

namespace {

using bench::Breaks;
using bench::kMiB;
using bench::Measure;

// Where a key is typed, as a share of the text.
enum class Place { Start, Middle, End };

std::size_t PositionOf(Place place, std::size_t length) {
  return place == Place::Start ? 0 : place == Place::Middle ? length / 2 : length;
}

// What a view does after a key to show it: measures the edited line's width and the caret's x.
void Show(MemoEditor& editor) {
  const MemoEditor::Range line = editor.LineRange(editor.Text().LineOf(editor.Caret()));
  benchmark::DoNotOptimize(editor.Measure().XOf(line.from, line.to));
  benchmark::DoNotOptimize(editor.XOf(editor.Caret()));
}

void Type(MemoEditor& editor) {
  editor.Type(u"x");
  Show(editor);
}

// A key at `place` of a text of `size` (lines of prose, or one line), the caret and the room for
// edits already there, as for the second key of a run.
void KeyAt(benchmark::State& state, std::size_t size, Breaks breaks, Place place) {
  TMemo memo(nullptr);
  MemoEditor& editor = EditorOf(memo);
  editor.SetText(bench::MakeText(size, breaks));
  const std::size_t at = PositionOf(place, editor.Text().Length());
  editor.Select(at, at);
  Type(editor);
  Measure(
      state, size, size, [] {}, [&] { Type(editor); });
}

// A key at the start right after one at the end: the room for edits moves across the whole text.
void KeyAfterJump(benchmark::State& state, std::size_t size) {
  TMemo memo(nullptr);
  MemoEditor& editor = EditorOf(memo);
  editor.SetText(bench::MakeText(size, Breaks::CrLf));
  Measure(
      state, size, size,
      [&] {
        editor.Run(MemoEditor::Command::TextEnd);
        Type(editor);
        editor.Run(MemoEditor::Command::TextStart);
      },
      [&] { Type(editor); });
}

// A word move or a double click on a run of `size` letters with no blank: Ctrl+Right from its
// start, Ctrl+Left from its end, a double click in its middle.
void WordMove(benchmark::State& state, std::size_t size, MemoEditor::Command command) {
  TMemo memo(nullptr);
  MemoEditor& editor = EditorOf(memo);
  editor.SetText(std::string(size, 'a'));
  const bool fromEnd = command == MemoEditor::Command::WordLeft;
  Measure(
      state, size, size, [&] { editor.Select(fromEnd ? size : 0, fromEnd ? size : 0); },
      [&] {
        editor.Run(command);
        Show(editor);
      });
}

void DoubleClick(benchmark::State& state, std::size_t size) {
  TMemo memo(nullptr);
  MemoEditor& editor = EditorOf(memo);
  editor.SetText(std::string(size, 'a'));
  Measure(
      state, size, size, [&] { editor.Select(0, 0); },
      [&] {
        editor.Press(size / 2, 2, false);
        editor.Release();
        Show(editor);
      });
}

void Register(const std::string& name, std::size_t mib, auto function) {
  benchmark::RegisterBenchmark((name + "/" + std::to_string(mib) + "MiB").c_str(), function,
                               mib * kMiB)
      ->UseManualTime()
      ->Iterations(10)
      ->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const bool kRegistered = [] {
  using Command = MemoEditor::Command;
  const std::pair<const char*, Place> places[] = {
      {"start", Place::Start}, {"middle", Place::Middle}, {"end", Place::End}};
  for (const auto& [where, place] : places)
    Register(std::string("editor key at the ") + where + " of the text", 256,
             [place](benchmark::State& s, std::size_t n) { KeyAt(s, n, Breaks::CrLf, place); });
  Register("editor key at the start after one at the end", 256, KeyAfterJump);
  for (const auto& [where, place] : places)
    Register(std::string("editor key at the ") + where + " of one line", 16,
             [place](benchmark::State& s, std::size_t n) { KeyAt(s, n, Breaks::None, place); });
  Register("editor Ctrl+Right over a run without blanks", 16,
           [](benchmark::State& s, std::size_t n) { WordMove(s, n, Command::WordRight); });
  Register("editor Ctrl+Left over a run without blanks", 16,
           [](benchmark::State& s, std::size_t n) { WordMove(s, n, Command::WordLeft); });
  Register("editor double click in a run without blanks", 16, DoubleClick);
  return true;
}();

}  // namespace
