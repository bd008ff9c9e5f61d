// The text file format: line-break normalisation, and loading and saving a holder's text.
#include "TextFile.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "FileAccess.h"
#include "LineBreaks.h"
#include "SysUtils.h"
#include "TextBuffer.h"

namespace {

// Keeps the holder from repainting while it lives; repaints once at the end.
class RepaintPause {
 public:
  explicit RepaintPause(TStrings& lines) : lines_(lines) { lines_.BeginUpdate(); }
  RepaintPause(const RepaintPause&) = delete;
  RepaintPause& operator=(const RepaintPause&) = delete;
  ~RepaintPause() { lines_.EndUpdate(); }

 private:
  TStrings& lines_;
};

[[noreturn]] void RaiseOutOfMemory() {
  throw EOutOfMemory("Out of memory");
}

// A larger file is refused as unopenable: the edit area could not hold its text.
constexpr std::size_t kLargestFile = TextBuffer::kMaxLength;

[[noreturn]] void RaiseTooLarge(const std::filesystem::path& fileName) {
  throw EFOpenError("File too large: " + file_access::DisplayName(fileName));
}

// A file that reports a size of 0 may hold bytes all the same: the system's own files that are
// made as they are read (/proc/cpuinfo). It is read in growing pieces to its end, up to the same
// limit as any file.
std::string ReadToEnd(const file_access::FileHandle& file, const std::filesystem::path& fileName) {
  std::string bytes;
  for (;;) {
    // Each piece doubles what is held, and the last one reaches one byte past the limit.
    const std::size_t held = bytes.size();
    const std::size_t piece =
        std::min(std::max<std::size_t>(held, 64 * 1024), kLargestFile + 1 - held);
    bytes.resize(held + piece);
    const std::size_t got = file_access::ReadBytes(file, bytes.data() + held, piece);
    bytes.resize(held + got);
    if (bytes.size() > kLargestFile)
      RaiseTooLarge(fileName);
    if (got < piece)
      return bytes;
  }
}

// The whole file in one buffer of its size, filled by one read. The buffer has room beyond the
// file's bytes for the CRs that text with lines of more than 16 bytes on average gains, so that
// NormalizeLineBreaks can work in it; room never written takes no memory on systems that hand out
// pages on first touch.
std::string ReadWholeFile(const file_access::FileHandle& file,
                          const std::filesystem::path& fileName) {
  const std::uint64_t size = file_access::FileSize(file);
  if (size == 0)
    return ReadToEnd(file, fileName);
  if (size > kLargestFile)
    RaiseTooLarge(fileName);
  std::string bytes;
  bytes.reserve(size + size / 16 + 64);
  bytes.resize(size);
  if (file_access::ReadBytes(file, bytes.data(), bytes.size()) != bytes.size())
    throw EReadError("Cannot read file " + file_access::DisplayName(fileName));
  return bytes;
}

}  // namespace

std::string NormalizeLineBreaks(std::string text) {
  const std::size_t added = line_breaks::CountAdded(text);
  if (added == 0)
    return text;

  const std::size_t size = text.size();
  if (size + added <= text.capacity()) {
    text.resize(size + added);  // within the capacity: the buffer stays where it is
    line_breaks::FillInPlaceFromBack(text.data(), size, added);
    return text;
  }
  std::string normalized;
  try {
    normalized.resize(text.size() + added);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
  line_breaks::Fill(text, normalized.data());
  return normalized;
}

void LoadTextFile(TStrings& lines, const std::filesystem::path& fileName) {
  try {
    // Opening may allocate too (a long name made absolute on Windows).
    file_access::FileHandle file = file_access::OpenForReading(fileName);
    RepaintPause repaintPause(lines);
    std::string text = NormalizeLineBreaks(ReadWholeFile(file, fileName));
    // The document ends before a NUL byte; cut first, so that loading the same file again is
    // seen as equal and leaves the holder untouched.
    text.resize(line_breaks::LengthBeforeNul(text));
    bool unchanged = false;
    if (text.size() == lines.TextLength())
      lines.UseText([&](std::string_view current) { unchanged = current == text; });
    if (unchanged)
      return lines.TakeAsLoaded();
    if (!lines.SetText(std::move(text)))
      throw EInvalidOperation("The edit area has no room for the text of " +
                              file_access::DisplayName(fileName));
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

void SaveTextFile(TStrings& lines, const std::filesystem::path& fileName) {
  try {
    lines.UseText([&](std::string_view text) { file_access::ReplaceFileContents(fileName, text); });
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}
