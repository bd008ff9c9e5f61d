// The edit area's text against a plain string. The input is a sequence of operations: replace a
// range (at positions from the input, or at the caret as typing, Backspace and Delete do) by bytes
// from the input, made CR LF-clean or left with lone CRs and LFs; undo; redo; end the undo group;
// assign a new text. The model keeps whole texts for its undo steps and groups edits by the rules
// the buffer documents. After each operation the text, its length, the line index and the
// positions are checked against the model.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "TextBuffer.h"

namespace {

using Range = TextBuffer::Range;
using Kind = TextBuffer::EditKind;

class Input {
 public:
  FUZZ_ORACLE Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  FUZZ_ORACLE bool Empty() const { return size_ == 0; }
  FUZZ_ORACLE unsigned Byte() {
    if (size_ == 0)
      return 0;
    --size_;
    return *data_++;
  }
  FUZZ_ORACLE std::size_t Word() { return Byte() | Byte() << 8; }
  FUZZ_ORACLE std::string Bytes(std::size_t count) {
    count = std::min(count, size_);
    std::string bytes(reinterpret_cast<const char*>(data_), count);
    data_ += count;
    size_ -= count;
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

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

  FUZZ_ORACLE std::size_t Snap(std::size_t at) const {
    return at > 0 && at < text.size() && text[at - 1] == '\r' && text[at] == '\n' ? at - 1 : at;
  }
  FUZZ_ORACLE std::size_t Next(std::size_t at) const {
    if (at >= text.size())
      return text.size();
    return text.compare(at, 2, "\r\n") == 0 ? at + 2 : at + 1;
  }
  FUZZ_ORACLE std::size_t Previous(std::size_t at) const {
    if (at == 0)
      return 0;
    return at >= 2 && text.compare(at - 2, 2, "\r\n") == 0 ? at - 2 : at - 1;
  }

  FUZZ_ORACLE Range Replace(Range range, const std::string& bytes, Kind kind) {
    const std::size_t from = Snap(std::min(range.from, text.size()));
    const std::size_t to = std::max(from, Snap(std::min(range.to, text.size())));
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

FUZZ_ORACLE void CheckSame(const TextBuffer& buffer, const Model& model) {
  const std::string& text = model.text;
  FUZZ_CHECK(buffer.Length() == text.size());
  const auto [first, second] = buffer.Pieces(0, text.size());
  FUZZ_CHECK(first.size() + second.size() == text.size());
  FUZZ_CHECK(text.compare(0, first.size(), first) == 0);
  FUZZ_CHECK(text.compare(first.size(), second.size(), second) == 0);
  FUZZ_CHECK(buffer.CanUndo() == model.CanUndo());
  FUZZ_CHECK(buffer.CanRedo() == model.CanRedo());

  // Each line's start and end, the line of both and of the position before the start; Snap in
  // each CR LF and beside it.
  std::size_t line = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lineFeed = text.find('\n', start);
    std::size_t end = lineFeed == std::string::npos ? text.size() : lineFeed;
    if (end > start && lineFeed != std::string::npos && text[end - 1] == '\r')
      --end;
    FUZZ_CHECK(buffer.LineStart(line) == start);
    FUZZ_CHECK(buffer.LineEnd(line) == end);
    FUZZ_CHECK(buffer.LineOf(start) == line);
    FUZZ_CHECK(buffer.LineOf(end) == line);
    if (start > 0)
      FUZZ_CHECK(buffer.LineOf(start - 1) == line - 1);
    if (lineFeed == std::string::npos)
      break;
    FUZZ_CHECK(buffer.Snap(lineFeed) == model.Snap(lineFeed));
    FUZZ_CHECK(buffer.Snap(lineFeed + 1) == lineFeed + 1);
    start = lineFeed + 1;
    ++line;
  }
  FUZZ_CHECK(buffer.LineCount() == line + 1);
  FUZZ_CHECK(buffer.LineOf(text.size() + 1) == line);
}

}  // namespace

extern "C" FUZZ_ORACLE int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  TextBuffer buffer;
  Model model;
  std::size_t caret = 0;
  while (!input.Empty()) {
    const unsigned op = input.Byte();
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
      const Range taken = buffer.Replace(range, bytes, kind);
      FUZZ_CHECK(taken == model.Replace(range, bytes, kind));
      caret = taken.to;
    } else if (op % 8 == 4) {
      const Range range = buffer.Undo();
      FUZZ_CHECK(range == model.Undo());
      caret = range.to;
    } else if (op % 8 == 5) {
      const Range range = buffer.Redo();
      FUZZ_CHECK(range == model.Redo());
      caret = range.to;
    } else if (op % 8 == 6) {
      buffer.CloseUndoGroup();
      model.CloseUndoGroup();
      caret = input.Word() % (model.text.size() + 1);
    } else {
      std::string text = Edited(input.Bytes(input.Word() % 512), op & 0x40);
      model.Assign(text);
      text.reserve(text.size() + input.Byte());  // the room for edits
      FUZZ_CHECK(buffer.Assign(std::move(text)));
      caret = 0;
    }
    CheckSame(buffer, model);
  }
  FUZZ_CHECK(buffer.Text() == model.text);
  return 0;
}
