// Running out of memory in the middle of a load, a paste or a typed key leaves the text, its line
// index and its undo history as they were; a load hands the file's bytes over without a copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "CodePage1250.h"
#include "FailingAllocator.h"
#include "HeadlessScript.h"
#include "MemoEditor.h"
#include "SysUtils.h"
#include "TextFile.h"
#include "support/Files.h"

namespace {

// What a reader of the buffer can see, the history's depth included.
struct Seen {
  std::string text;
  std::vector<std::size_t> lineStarts;
  bool canUndo;
  bool canRedo;
  bool operator==(const Seen&) const = default;
};

Seen SeenIn(const TextBuffer& buffer) {
  Seen seen{buffer.Text(), {}, buffer.CanUndo(), buffer.CanRedo()};
  for (std::size_t line = 0; line < buffer.LineCount(); ++line)
    seen.lineStarts.push_back(buffer.LineStart(line));
  return seen;
}

// `count` lines of 40 bytes, each ending in `lineBreak`.
std::string Lines(std::size_t count, const std::string& lineBreak) {
  std::string text;
  for (std::size_t line = 0; line < count; ++line)
    text += std::string(40, static_cast<char>('a' + line % 26)) + lineBreak;
  return text;
}

// A text with a step to undo and one to redo.
void StartWithHistory(MemoEditor& editor, std::string text) {
  ASSERT_TRUE(editor.SetText(std::move(text)));
  editor.Select(3, 3);
  editor.Insert(u"first\n");
  editor.Select(0, 0);
  editor.Insert(u"second\n");
  editor.Run(MemoEditor::Command::Undo);
}

class OutOfMemoryTest : public testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }

  support::TempFolder folder;
  TMemo memo{nullptr};
  MemoEditor& editor = memo.GetPeer().editor;
  const TextBuffer& buffer = editor.Text();
};

TEST_F(OutOfMemoryTest, LoadKeepsTheTextAtEveryAllocation) {
  const std::string file = Lines(4096, "\n");  // normalised in place
  const std::filesystem::path path = folder / "in.txt";
  support::WriteBytes(path, file);
  Seen before;
  const std::size_t failures = FailEachAllocation(
      [&] {
        StartWithHistory(editor, Lines(3, "\r\n"));
        before = SeenIn(buffer);
      },
      [&] {
        try {
          LoadTextFile(memo.Lines(), path);
        } catch (const EOutOfMemory&) {
        }
      },
      [&] { EXPECT_EQ(SeenIn(buffer), before); });
  EXPECT_GT(failures, 0u);
  EXPECT_EQ(buffer.Text(), Lines(4096, "\r\n"));
}

// The file's bytes are read into one buffer, normalised there, and that buffer becomes the text.
TEST_F(OutOfMemoryTest, LoadAllocatesTheTextOnce) {
  const std::string file = Lines(1 << 14, "\n");
  support::WriteBytes(folder / "in.txt", file);
  AllocationWatch watch(0, file.size());
  LoadTextFile(memo.Lines(), folder / "in.txt");
  EXPECT_EQ(watch.LargeCount(), 1u);
  EXPECT_EQ(buffer.Length(), file.size() + (1 << 14));
}

// A save writes the text's own bytes, and loading the same file again compares them in place:
// neither takes a copy of the text.
TEST_F(OutOfMemoryTest, SaveAndAnUnchangedReloadCopyNoText) {
  const std::string file = Lines(1 << 14, "\r\n");
  support::WriteBytes(folder / "in.txt", file);
  LoadTextFile(memo.Lines(), folder / "in.txt");
  AllocationWatch watch(0, file.size());
  SaveTextFile(memo.Lines(), folder / "out.txt");
  LoadTextFile(memo.Lines(), folder / "in.txt");
  EXPECT_EQ(watch.LargeCount(), 1u) << "only the reload's read";
  EXPECT_EQ(support::ReadBytes(folder / "out.txt"), file);
}

TEST_F(OutOfMemoryTest, PasteKeepsTheTextAtEveryAllocation) {
  const std::string pasted = Lines(5000, "\r\n");
  const std::u16string chars = OutsideCharsOf(pasted);
  Seen before;
  const std::size_t failures = FailEachAllocation(
      [&] {
        StartWithHistory(editor, Lines(20000, "\r\n"));
        editor.Select(1000, 5000);
        before = SeenIn(buffer);
      },
      [&] {
        try {
          editor.Insert(chars);
        } catch (const std::bad_alloc&) {
        }
      },
      [&] { EXPECT_EQ(SeenIn(buffer), before); });
  EXPECT_GT(failures, 0u);
  std::string expected = Lines(20000, "\r\n");
  expected.insert(3, "first\r\n");
  expected.replace(1000, 4000, pasted);
  EXPECT_EQ(buffer.Text(), expected);
}

// A key typed when the room for edits is used up: the typing step and the room both grow.
TEST_F(OutOfMemoryTest, TypedKeyKeepsTheTextAtEveryAllocation) {
  constexpr std::size_t kLength = 1 << 20;
  constexpr std::size_t kTyped = 30;  // fills the room, and the typing step's own
  const auto prepare = [&] {
    std::string text;
    text.reserve(kLength + kTyped);
    text.assign(kLength, 'x');
    ASSERT_TRUE(editor.SetText(std::move(text)));
    for (std::size_t i = 0; i < kTyped; ++i)
      editor.Type(u"y");
  };
  const auto type = [&] {
    try {
      editor.Type(u"z");
    } catch (const std::bad_alloc&) {
    }
  };
  Seen before;
  const std::size_t failures = FailEachAllocation(
      [&] {
        prepare();
        before = SeenIn(buffer);
      },
      type, [&] { EXPECT_EQ(SeenIn(buffer), before); });
  EXPECT_GE(failures, 2u);
  EXPECT_EQ(buffer.Text(), std::string(kTyped, 'y') + "z" + std::string(kLength, 'x'));
  editor.Run(MemoEditor::Command::Undo);
  EXPECT_EQ(buffer.Text(), std::string(kLength, 'x')) << "the key joined the typing";

  prepare();
  AllocationWatch watch(0, kLength);
  type();
  EXPECT_EQ(watch.LargeCount(), 1u) << "the room for edits was not used up";
}

}  // namespace
