// Benchmarks of the text file format, the Windows-1250 table and the edit area's text buffer, on
// 16 MiB and 256 MiB of text,
// each set beside the limits of the machine measured in the same run:
//   x_memcpy      time / memcpy of the output's size between two buffers already in memory;
//   x_memcpy_new  time / memcpy of the output's size into a newly allocated buffer, which pays
//                 for the first touch of its pages as every operation that fills a new buffer does;
//   x_read        time / a plain read of the same file into a newly allocated buffer.
// Every figure is the best of a few runs, the baselines run in turn with the operation. Peers
// (unix2dos, Python's universal newlines) convert the same file to another file. scripts/bench runs
// this and prints the counters as a table. Sections: texts; timing; benchmarks; registration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchText.h"
#include "BenchTiming.h"
#include "CodePage1250.h"
#include "FileAccess.h"
#include "HeadlessScript.h"
#include "LineBreaks.h"
#include "TextBuffer.h"
#include "TextFile.h"
#include "support/Files.h"

namespace {

// ---- Texts -------------------------------------------------------------------------------------

using bench::Breaks;
using bench::kMiB;
using bench::MakeText;
using bench::Measure;
using bench::ReadIntoNewBuffer;

// ---- Benchmarks --------------------------------------------------------------------------------

void Memcpy(benchmark::State& state, std::size_t size) {
  std::vector<char> from(size, 'a');
  std::vector<char> to(size, 'b');
  Measure(
      state, size, size, [] {}, [&] { std::memcpy(to.data(), from.data(), size); });
}

void Read(benchmark::State& state, std::size_t size) {
  const support::TempFolder folder;
  const std::filesystem::path file = folder / "read.txt";
  support::WriteBytes(file, MakeText(size, Breaks::Lf));
  Measure(
      state, size, size, [] {}, [&] { ReadIntoNewBuffer(file); }, file);
}

// `room`: the text comes in a buffer with room for the bytes added, as a load reads it, and is
// normalised in that buffer; otherwise into a new one.
void Normalize(benchmark::State& state, std::size_t size, Breaks breaks, bool room) {
  const std::string input = MakeText(size, breaks);
  const std::size_t output = input.size() + line_breaks::CountAdded(input);
  std::string text;
  std::string normalized;
  Measure(
      state, size, output,
      [&] {
        normalized = {};
        text = {};
        if (room)
          text.reserve(output);
        text.assign(input);
      },
      [&] { normalized = NormalizeLineBreaks(std::move(text)); });
}

void CountPass(benchmark::State& state, std::size_t size) {
  const std::string input = MakeText(size, Breaks::Lf);
  Measure(
      state, size, size + line_breaks::CountAdded(input), [] {},
      [&] { benchmark::DoNotOptimize(line_breaks::CountAdded(input)); });
}

void FillPass(benchmark::State& state, std::size_t size) {
  const std::string input = MakeText(size, Breaks::Lf);
  std::string out(input.size() + line_breaks::CountAdded(input), '\0');
  Measure(
      state, size, out.size(), [] {}, [&] { line_breaks::Fill(input, out.data()); });
}

void Widen(benchmark::State& state, std::size_t size, bool accented) {
  const std::string bytes = MakeText(size, Breaks::CrLf, accented);
  std::wstring chars(bytes.size(), L'\0');
  Measure(
      state, size, size * sizeof(wchar_t), [] {}, [&] { WidenCp1250(bytes, chars.data()); });
}

void Narrow(benchmark::State& state, std::size_t size, bool accented) {
  const std::wstring chars = WidenCp1250(MakeText(size, Breaks::CrLf, accented));
  std::string bytes(chars.size(), '\0');
  Measure(
      state, size, size, [] {}, [&] { NarrowCp1250(chars, bytes.data()); });
}

// What the edit area keeps of a paste of `size` characters: prose with 5% Polish letters, and with
// `outside` also one character in a hundred outside the table (CJK, Greek, an emoji), each of which
// becomes '?' in a new text; with none, the text is taken as it is and nothing is copied.
void Keep(benchmark::State& state, std::size_t size, bool outside) {
  const std::wstring table = WidenCp1250(MakeText(size, Breaks::CrLf, true));
  std::wstring chars;
  for (std::size_t i = 0; i < table.size(); ++i) {
    static const wchar_t* const kOutside[] = {L"\u4E2D", L"\u03A9", L"\U0001F600"};
    chars += outside && i % 100 == 50 ? kOutside[i / 100 % 3] : std::wstring(1, table[i]);
  }
  Measure(
      state, size, size * sizeof(wchar_t), [] {},
      [&] { benchmark::DoNotOptimize(KeepInCp1250(chars)); });
}

void Load(benchmark::State& state, std::size_t size, Breaks breaks) {
  const std::string text = MakeText(size, breaks);
  const support::TempFolder folder;
  const std::filesystem::path file = folder / "load.txt";
  support::WriteBytes(file, text);
  TMemo memo(nullptr);
  Measure(
      state, size, size + line_breaks::CountAdded(text), [&] { memo.Lines().Clear(); },
      [&] { LoadTextFile(memo.Lines(), file); }, file);
}

void Save(benchmark::State& state, std::size_t size) {
  const support::TempFolder folder;
  const std::filesystem::path path = folder / "save.txt";
  TMemo memo(nullptr);
  memo.Lines().SetText(MakeText(size, Breaks::CrLf));
  Measure(
      state, size, size, [] {}, [&] { SaveTextFile(memo.Lines(), path); });
}

// A text as a load hands it over: in a buffer with room for a sixteenth more, as the read leaves.
std::string LoadedText(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16);
  text.assign(bytes);
  return text;
}

// The edit area takes a loaded text: the bytes come with the spare room that a load's buffer has,
// and the line index is built. With `emptyLines` the text is all line breaks, the index's worst
// case (4 bytes of index per 2 bytes of text).
void Assign(benchmark::State& state, std::size_t size, bool emptyLines) {
  std::string input = MakeText(size, Breaks::CrLf);
  if (emptyLines) {
    for (std::size_t i = 0; i < size; ++i)
      input[i] = i % 2 == 0 ? '\r' : '\n';
  }
  TextBuffer buffer;
  std::string text;
  Measure(
      state, size, size,
      [&] {
        buffer.Assign({});  // the text before goes here, not in the timed Assign
        text = LoadedText(input);
      },
      [&] { benchmark::DoNotOptimize(buffer.Assign(std::move(text))); });
}

// One byte typed `at` (a share of the length) while the room for edits stands at the end, as
// after a load or after an edit at the end: the room moves there, one memmove of the bytes
// between, and the pending shift of the line starts moves over the lines between.
void TypeFar(benchmark::State& state, std::size_t size, double at, bool editedAtEnd) {
  const std::string input = MakeText(size, Breaks::CrLf);
  TextBuffer buffer;
  const auto position = static_cast<std::size_t>(static_cast<double>(size) * at);
  Measure(
      state, size, size - position,
      [&] {
        buffer.Assign(LoadedText(input));
        if (editedAtEnd)
          buffer.Replace({size, size}, "end", TextBuffer::EditKind::Typing);
      },
      [&] {
        buffer.Replace({position, position}, "x", TextBuffer::EditKind::Typing);
      });
}

// 1000 bytes typed one after the other in the middle, the room for edits already there.
void TypeRun(benchmark::State& state, std::size_t size) {
  const std::string input = MakeText(size, Breaks::CrLf);
  TextBuffer buffer;
  const std::size_t middle = size / 2;
  Measure(
      state, size, size,
      [&] {
        buffer.Assign(LoadedText(input));
        buffer.Replace({middle, middle}, "x", TextBuffer::EditKind::Typing);
      },
      [&] {
        for (std::size_t i = 1; i <= 1000; ++i)
          buffer.Replace({middle + i, middle + i}, i % 50 == 0 ? "\r\n" : "y",
                         TextBuffer::EditKind::Typing);
      });
}

// Another program converting the LF file to a CR LF file; a failed run stops the benchmark.
void Peer(benchmark::State& state, std::size_t size, const std::string& command) {
  const support::TempFolder folder;
  const std::filesystem::path file = folder / "peer.txt", out = folder / "peer-out.txt";
  support::WriteBytes(file, MakeText(size, Breaks::Lf));
  const std::string line = command + " '" + file.string() + "' '" + out.string() + "'";
  bool failed = false;
  Measure(
      state, size, size, [] {}, [&] { failed = failed || std::system(line.c_str()) != 0; }, file);
  if (failed)
    state.SkipWithError(("failed: " + command).c_str());
}

// ---- Registration ------------------------------------------------------------------------------

void RegisterAll() {
  const char* const kPython =
      "python3 -c 'import sys; t = open(sys.argv[1], encoding=\"latin-1\", newline=None).read(); "
      "open(sys.argv[2], \"w\", encoding=\"latin-1\", newline=\"\\r\\n\").write(t)'";
  for (const std::size_t mib : {16, 256}) {
    const std::size_t size = mib * kMiB;
    const auto add = [&](const std::string& name, auto&&... arguments) {
      benchmark::RegisterBenchmark((name + "/" + std::to_string(mib) + "MiB").c_str(), arguments...,
                                   size)
          ->UseManualTime()
          ->Iterations(mib > 16 ? 3 : 10)
          ->Unit(benchmark::kMillisecond);
    };
    add("memcpy", Memcpy);
    add("read into a new buffer", Read);
    add("NormalizeLineBreaks LF",
        [](benchmark::State& s, std::size_t n) { Normalize(s, n, Breaks::Lf, false); });
    add("NormalizeLineBreaks CRLF",
        [](benchmark::State& s, std::size_t n) { Normalize(s, n, Breaks::CrLf, false); });
    add("NormalizeLineBreaks mixed",
        [](benchmark::State& s, std::size_t n) { Normalize(s, n, Breaks::Mixed, false); });
    add("NormalizeLineBreaks LF (room in its buffer)",
        [](benchmark::State& s, std::size_t n) { Normalize(s, n, Breaks::Lf, true); });
    add("NormalizeLineBreaks mixed (room in its buffer)",
        [](benchmark::State& s, std::size_t n) { Normalize(s, n, Breaks::Mixed, true); });
    add("count pass LF", CountPass);
    add("fill pass LF (warm buffer)", FillPass);
    add("WidenCp1250 ASCII", [](benchmark::State& s, std::size_t n) { Widen(s, n, false); });
    add("WidenCp1250 5% high", [](benchmark::State& s, std::size_t n) { Widen(s, n, true); });
    add("NarrowCp1250 ASCII", [](benchmark::State& s, std::size_t n) { Narrow(s, n, false); });
    add("NarrowCp1250 5% high", [](benchmark::State& s, std::size_t n) { Narrow(s, n, true); });
    add("LoadTextFile LF", [](benchmark::State& s, std::size_t n) { Load(s, n, Breaks::Lf); });
    add("LoadTextFile CRLF", [](benchmark::State& s, std::size_t n) { Load(s, n, Breaks::CrLf); });
    add("LoadTextFile mixed",
        [](benchmark::State& s, std::size_t n) { Load(s, n, Breaks::Mixed); });
    add("SaveTextFile", Save);
    add("TextBuffer::Assign", [](benchmark::State& s, std::size_t n) { Assign(s, n, false); });
    add("TextBuffer::Assign empty lines",
        [](benchmark::State& s, std::size_t n) { Assign(s, n, true); });
    add("TextBuffer one byte at the middle, room at the end",
        [](benchmark::State& s, std::size_t n) { TypeFar(s, n, 0.5, false); });
    add("TextBuffer one byte at the start after one at the end",
        [](benchmark::State& s, std::size_t n) { TypeFar(s, n, 0, true); });
    add("TextBuffer 1000 bytes typed in the middle", TypeRun);
    add("peer: unix2dos LF",
        [](benchmark::State& s, std::size_t n) { Peer(s, n, "unix2dos -q -n"); });
    add("peer: Python universal newlines LF",
        [kPython](benchmark::State& s, std::size_t n) { Peer(s, n, kPython); });
  }

  // A paste into the edit area: 1 MiB of characters, with and without characters to replace.
  const auto addPaste = [](const std::string& name, auto function) {
    benchmark::RegisterBenchmark((name + "/1MiB").c_str(), function, kMiB)
        ->UseManualTime()
        ->Iterations(30)
        ->Unit(benchmark::kMillisecond);
  };
  addPaste("memcpy", Memcpy);
  addPaste("KeepInCp1250 all in the table",
           [](benchmark::State& s, std::size_t n) { Keep(s, n, false); });
  addPaste("KeepInCp1250 1% outside the table",
           [](benchmark::State& s, std::size_t n) { Keep(s, n, true); });
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
