// The document's bytes through the real widget: every byte 1 to 255 comes back exactly, line
// breaks become CR LF, a NUL ends the text. (What a paste brings: PasteTest in tests/stories.)
#include <gtest/gtest.h>

#include "Driver.h"
#include "Fixture.h"

using BytesTest = LumtexTest;

TEST_F(BytesTest, EveryByteAndMixedLineBreaksSurviveALoadAndASave) {
  const auto opened = folder / "every-byte.txt";
  const auto saved = folder / "saved.txt";
  const std::string bytes = drive::EveryByte();
  support::WriteBytes(opened,
                      bytes + "\r\n" + bytes + "\r" + bytes + "\n" + bytes + '\0' + "after");
  const std::string normalised = bytes + "\r\n" + bytes + "\r\n" + bytes + "\r\n" + bytes;
  Run([&] {
    drive::ChooseFile(QStringLiteral("Open"), opened);
    drive::WaitUntilIdle();
    const QStringList lines = drive::MemoShows().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    // One character a byte, by the Windows-1250 table; the undefined bytes stand for themselves.
    EXPECT_EQ(lines[0].size(), static_cast<qsizetype>(bytes.size()));
    const auto shownFor = [&](unsigned char byte) {
      return lines[0][static_cast<qsizetype>(bytes.find(static_cast<char>(byte)))];
    };
    EXPECT_EQ(shownFor(0x80), QChar(0x20AC));
    EXPECT_EQ(shownFor(0x81), QChar(0x0081));
    EXPECT_EQ(shownFor(0xA0), QChar(0x00A0));
    EXPECT_EQ(shownFor(0xAD), QChar(0x00AD));
    EXPECT_EQ(shownFor(0xB3), QChar(0x0142));
    drive::ChooseFile(QStringLiteral("Save As..."), saved);
    drive::WaitUntilIdle();
    EXPECT_EQ(support::ReadBytes(saved), normalised);
  });
}
