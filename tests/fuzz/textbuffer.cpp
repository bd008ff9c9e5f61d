// The edit area's text against a plain string. The input is a sequence of operations: replace a
// range (at positions from the input, or at the caret as typing, Backspace and Delete do) by bytes
// from the input, made CR LF-clean or left with lone CRs and LFs; undo; redo; end the undo group;
// assign a new text. The model keeps whole texts for its undo steps and groups edits by the rules
// the buffer documents. After each operation the lines and bytes around the place it touched and
// the length are checked against the model; the whole text, every line and the line count after
// every 64th operation and at the end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "TextBuffer.h"

namespace {

using Range = TextBuffer::Range;
using Kind = TextBuffer::EditKind;

using Input = FuzzInput;

// No NUL; with `clean`, every CR and LF in a CR LF pair.
FUZZ_ORACLE std::string Edited(const std::string& bytes, bool clean) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char byte = bytes[i] == '\0' ? ' ' : bytes[i];
    if (!clean || (byte != '\r' && byte != '\n')) {
      out += byte;
      continue;
    }
    out += "\r\n";
    i += byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
  }
  return out;
}

class Model {
 public:
  std::string text;

  // A CR LF at `at`.
  FUZZ_ORACLE bool IsBreak(std::size_t at) const {
    return at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n';
  }
  FUZZ_ORACLE std::size_t Snap(std::size_t at) const {
    return at > 0 && at < text.size() && text[at - 1] == '\r' && text[at] == '\n' ? at - 1 : at;
  }
  FUZZ_ORACLE std::size_t Next(std::size_t at) const {
    if (at >= text.size())
      return text.size();
    return IsBreak(at) ? at + 2 : at + 1;
  }
  FUZZ_ORACLE std::size_t Previous(std::size_t at) const {
    if (at == 0)
      return 0;
    return at >= 2 && IsBreak(at - 2) ? at - 2 : at - 1;
  }

  FUZZ_ORACLE Range Replace(Range range, const std::string& bytes, Kind kind) {
    const std::size_t from = Snap(range.from < text.size() ? range.from : text.size());
    const std::size_t snappedTo = Snap(range.to < text.size() ? range.to : text.size());
    const std::size_t to = snappedTo > from ? snappedTo : from;
    if (from == to && bytes.empty())
      return {from, from};
    Step* last = open_ && !undo_.empty() && undo_.back().kind == kind ? &undo_.back() : nullptr;
    if (last != nullptr && kind == Kind::Typing && from == to &&
        from == last->at + last->inserted) {
      last->inserted += bytes.size();
    } else if (last != nullptr && kind == Kind::DeleteBack && bytes.empty() &&
               last->inserted == 0 && to == last->at) {
      last->at = from;
      last->removed += to - from;
    } else if (last != nullptr && kind == Kind::DeleteForward && bytes.empty() &&
               last->inserted == 0 && from == last->at) {
      last->removed += to - from;
    } else {
      undo_.push_back({text, from, to - from, bytes.size(), kind});
    }
    text.replace(from, to - from, bytes);
    redo_.clear();
    open_ = kind != Kind::Other;
    return {from, from + bytes.size()};
  }

  FUZZ_ORACLE Range Undo() {
    if (undo_.empty())
      return {};
    Step step = std::move(undo_.back());
    undo_.pop_back();
    std::swap(step.text, text);  // the step now keeps the text to redo
    redo_.push_back(std::move(step));
    open_ = false;
    return {redo_.back().at, redo_.back().at + redo_.back().removed};
  }

  FUZZ_ORACLE Range Redo() {
    if (redo_.empty())
      return {};
    Step step = std::move(redo_.back());
    redo_.pop_back();
    std::swap(step.text, text);
    undo_.push_back(std::move(step));
    open_ = false;
    return {undo_.back().at, undo_.back().at + undo_.back().inserted};
  }

  FUZZ_ORACLE void CloseUndoGroup() { open_ = false; }
  FUZZ_ORACLE bool CanUndo() const { return !undo_.empty(); }
  FUZZ_ORACLE bool CanRedo() const { return !redo_.empty(); }

  FUZZ_ORACLE void Assign(std::string assigned) {
    text = std::move(assigned);
    undo_.clear();
    redo_.clear();
    open_ = false;
  }

 private:
  // The text on the other side of the step, and the step's place and lengths now.
  struct Step {
    std::string text;
    std::size_t at;
    std::size_t removed;
    std::size_t inserted;
    Kind kind;
  };
  std::vector<Step> undo_;
  std::vector<Step> redo_;
  bool open_ = false;
};

// The checks search and compare with the C library's functions: the standard library's templates
// would be compiled into this file with coverage, which would steer libFuzzer by the checks.

// The first line feed at or after `from`, or npos.
FUZZ_ORACLE std::size_t FindLineFeed(const std::string& text, std::size_t from) {
  const void* const found = std::memchr(text.data() + from, '\n', text.size() - from);
  return found == nullptr ? std::string::npos
                          : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// The start of the line that holds `at`.
FUZZ_ORACLE std::size_t LineStartOf(const std::string& text, std::size_t at) {
  const void* const lineFeed = memrchr(text.data(), '\n', at);
  return lineFeed == nullptr
             ? 0
             : static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text.data()) + 1;
}

FUZZ_ORACLE std::size_t CountLineFeeds(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = FindLineFeed(text, 0); at != std::string::npos;
       at = FindLineFeed(text, at + 1))
    ++count;
  return count;
}

// The line `line`, which starts at `start` in the model, in every reading function (LineOf at its
// ends; with `within`, in its middle too); gives the position after its line feed, or npos for the
// last line.
FUZZ_ORACLE std::size_t CheckLine(const TextBuffer& buffer, const std::string& text,
                                  std::size_t line, std::size_t start, bool within) {
  const std::size_t lineFeed = FindLineFeed(text, start);
  std::size_t end = lineFeed == std::string::npos ? text.size() : lineFeed;
  if (end > start && lineFeed != std::string::npos && text[end - 1] == '\r')
    --end;
  FUZZ_CHECK(buffer.LineStart(line) == start);
  FUZZ_CHECK(buffer.LineEnd(line) == end);
  FUZZ_CHECK(buffer.LineOf(start) == line);
  if (within)
    FUZZ_CHECK(buffer.LineOf(end) == line);
  if (start > 0)
    FUZZ_CHECK(buffer.LineOf(start - 1) == line - 1);
  if (lineFeed == std::string::npos)
    return std::string::npos;
  FUZZ_CHECK(buffer.Snap(lineFeed) == (end < lineFeed ? end : lineFeed));
  FUZZ_CHECK(buffer.Snap(lineFeed + 1) == lineFeed + 1);
  return lineFeed + 1;
}

FUZZ_ORACLE void CheckCounts(const TextBuffer& buffer, const Model& model) {
  const std::string& text = model.text;
  FUZZ_CHECK(buffer.Length() == text.size());
  FUZZ_CHECK(buffer.CanUndo() == model.CanUndo());
  FUZZ_CHECK(buffer.CanRedo() == model.CanRedo());
}

// The bytes [from, to) against the model's.
FUZZ_ORACLE void CheckBytes(const TextBuffer& buffer, const std::string& text, std::size_t from,
                            std::size_t to) {
  const auto [first, second] = buffer.Pieces(from, to);
  FUZZ_CHECK(first.size() + second.size() == to - from);
  FUZZ_CHECK(first.empty() || std::memcmp(text.data() + from, first.data(), first.size()) == 0);
  FUZZ_CHECK(second.empty() ||
             std::memcmp(text.data() + from + first.size(), second.data(), second.size()) == 0);
}

// The whole text and every line, with the lines numbered by the model.
FUZZ_ORACLE void CheckAll(const TextBuffer& buffer, const Model& model) {
  CheckCounts(buffer, model);
  const std::string& text = model.text;
  FUZZ_CHECK(buffer.LineCount() == CountLineFeeds(text) + 1);
  CheckBytes(buffer, text, 0, text.size());
  std::size_t line = 0;
  for (std::size_t start = 0; start != std::string::npos; ++line)
    start = CheckLine(buffer, text, line, start, true);
  FUZZ_CHECK(buffer.LineOf(text.size() + 1) == line - 1);
}

// What an operation on [from, to) of the text it leaves can have changed: the lines from the one
// that holds `from` to the one after `to`'s, numbered by the buffer (CheckAll checks the whole
// index and the line count).
FUZZ_ORACLE void CheckAround(const TextBuffer& buffer, const Model& model, std::size_t from,
                             std::size_t to) {
  CheckCounts(buffer, model);
  const std::string& text = model.text;
  std::size_t start = LineStartOf(text, from);
  std::size_t line = buffer.LineOf(start);
  bool after = false;  // the line after the one that holds `to` is being checked
  for (; start != std::string::npos && !after; ++line) {
    after = start > to;
    const std::size_t next = CheckLine(buffer, text, line, start, false);
    CheckBytes(buffer, text, start, next == std::string::npos ? text.size() : next);
    start = next;
  }
}

}  // namespace

extern "C" FUZZ_ORACLE int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The whole text is checked after every kWholeCheck-th operation and at the end, the part an
  // operation touched after every one: a run costs about its operations' own bytes.
  constexpr unsigned kWholeCheck = 64;
  Input input(data, size);
  TextBuffer buffer;
  Model model;
  std::size_t caret = 0;
  for (unsigned operation = 1; !input.Empty(); ++operation) {
    const unsigned op = input.Byte();
    Range touched;  // in the text after the operation
    if (op % 8 < 4) {
      const auto kind = static_cast<Kind>(op % 4);
      const std::size_t length = model.text.size();
      Range range;
      if (op & 0x10) {  // at the caret, as a key does
        range = {caret, caret};
        if (kind == Kind::DeleteBack)
          range.from = model.Previous(caret);
        if (kind == Kind::DeleteForward)
          range.to = model.Next(caret);
        FUZZ_CHECK(buffer.Previous(caret) == model.Previous(caret));
        FUZZ_CHECK(buffer.Next(caret) == model.Next(caret));
      } else {
        range.from = input.Word() % (length + 2);
        range.to = op & 0x20 ? range.from : input.Word() % (length + 2);
      }
      const bool deletes = kind == Kind::DeleteBack || kind == Kind::DeleteForward;
      const std::string bytes =
          deletes && (op & 0x80) ? "" : Edited(input.Bytes(input.Byte() % 48), op & 0x40);
      touched = buffer.Replace(range, bytes, kind);
      FUZZ_CHECK(touched == model.Replace(range, bytes, kind));
      caret = touched.to;
    } else if (op % 8 == 4) {
      touched = buffer.Undo();
      FUZZ_CHECK(touched == model.Undo());
      caret = touched.to;
    } else if (op % 8 == 5) {
      touched = buffer.Redo();
      FUZZ_CHECK(touched == model.Redo());
      caret = touched.to;
    } else if (op % 8 == 6) {
      buffer.CloseUndoGroup();
      model.CloseUndoGroup();
      caret = input.Word() % (model.text.size() + 1);
      touched = {caret, caret};
    } else {
      std::string text = Edited(input.Bytes(input.Word() % 512), op & 0x40);
      model.Assign(text);
      text.reserve(text.size() + input.Byte());  // the room for edits
      FUZZ_CHECK(buffer.Assign(std::move(text)));
      caret = 0;
      touched = {0, model.text.size()};
    }
    if (operation % kWholeCheck == 0)
      CheckAll(buffer, model);
    else
      CheckAround(buffer, model, touched.from, touched.to);
  }
  CheckAll(buffer, model);
  FUZZ_CHECK(buffer.Text() == model.text);
  return 0;
}
