// Measuring long lines across edits: the checkpoints that an edit keeps, moved with their bytes,
// give the x that a fresh measure of the edited text gives, before and after tabs.
#include "LineMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct EditCase {
  const char* name;
  std::size_t at;       // where the edit starts
  std::size_t removed;  // how many bytes it takes away
  std::string inserted;
};

class LineMeasureEditTest : public testing::TestWithParam<EditCase> {};

TEST_P(LineMeasureEditTest, KeepsTheXOfALongLineAcrossAnEdit) {
  const EditCase& edit = GetParam();
  Advances advances;
  advances.of.fill(7 * kUnit);
  advances.of['i'] = 3 * kUnit;
  // 40 KiB: letters, with a tab every 10000 bytes, so that checkpoints lie before and after tabs.
  std::string line;
  for (std::size_t i = 0; i < 40000; ++i)
    line += i % 10000 == 9999 ? '\t' : "abcdi"[i % 5];
  TextBuffer text;
  ASSERT_TRUE(text.Assign(line + "\r\nnext"));
  LineMeasure measure(text, advances);
  const std::size_t end = text.LineEnd(0);
  measure.XOf(0, end);  // checkpoints over the whole line

  const TextBuffer::Range going{edit.at, edit.at + edit.removed};
  measure.Editing(going);
  const TextBuffer::Range placed = text.Replace(going, edit.inserted, TextBuffer::EditKind::Other);
  measure.Edited(placed);

  LineMeasure fresh(text, advances);
  const std::size_t lineEnd = text.LineEnd(0);
  for (std::size_t position : {std::size_t{0}, edit.at, placed.to, std::size_t{9000},
                               std::size_t{10005}, std::size_t{25000}, lineEnd}) {
    position = std::min(position, lineEnd);
    SCOPED_TRACE(position);
    EXPECT_EQ(measure.XOf(0, position), fresh.XOf(0, position));
  }
  const Fixed x = fresh.XOf(0, lineEnd) / 2;
  EXPECT_EQ(measure.At(0, lineEnd, x, true).position, fresh.At(0, lineEnd, x, true).position);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineMeasureEditTest,
    testing::Values(EditCase{"OneByteTypedAtTheStart", 0, 0, "x"},
                    EditCase{"ANarrowerByteForAWideOne", 100, 1, "i"},
                    EditCase{"AByteTypedBeforeACheckpoint", 4095, 0, "x"},
                    EditCase{"ATabTypedBeforeTheFirstTab", 50, 0, "\t"},
                    EditCase{"TheFirstTabDeleted", 9999, 1, ""},
                    EditCase{"ManyCheckpointsDeleted", 1000, 20000, ""},
                    EditCase{"ALongPasteInTheMiddle", 20000, 0, std::string(9000, 'b')},
                    EditCase{"ALineBreakTyped", 5000, 0, "\r\n"},
                    EditCase{"TheLineBreakDeleted", 40000, 2, ""}),
    [](const testing::TestParamInfo<EditCase>& param) { return param.param.name; });

}  // namespace
