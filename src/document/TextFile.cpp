// The text file format: line-break normalisation, and loading and saving a holder's text.
#include "TextFile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <string_view>

#include "FileAccess.h"
#include "SysUtils.h"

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

// The number of bytes that normalisation adds: one for each lone CR and each lone LF, that is
// every CR and LF but the two of each CR LF pair. Branch-free, with narrow counters per block, so
// that the compiler vectorises it.
std::size_t CountLoneBreaks(std::string_view text) {
  if (text.empty())
    return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t last = text.size() - 1;
  std::size_t lone = (bytes[last] == '\r') + (bytes[last] == '\n');
  constexpr std::size_t kBlock = 16384;  // at most 2 per byte: fits a 16-bit counter
  for (std::size_t start = 0; start < last; start += kBlock) {
    const std::size_t end = std::min(last, start + kBlock);
    std::uint16_t breaks = 0;
    std::uint16_t pairs = 0;
    for (std::size_t i = start; i < end; ++i) {
      breaks += (bytes[i] == '\r') + (bytes[i] == '\n');
      pairs += (bytes[i] == '\r') & (bytes[i + 1] == '\n');
    }
    lone += breaks - 2 * std::size_t{pairs};
  }
  return lone;
}

// The whole file in one buffer of its size, filled by one read.
std::string ReadWholeFile(const file_access::FileHandle& file,
                          const std::filesystem::path& fileName) {
  // Sizes are signed 32-bit counts in this format: larger files are refused as unopenable.
  const std::uint64_t size = file_access::FileSize(file);
  if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    throw EFOpenError("File too large: " + file_access::DisplayName(fileName));
  std::string bytes(size, '\0');
  if (file_access::ReadBytes(file, bytes.data(), bytes.size()) != bytes.size())
    throw EReadError("Cannot read file " + file_access::DisplayName(fileName));
  return bytes;
}

}  // namespace

std::string NormalizeLineBreaks(std::string text) {
  const std::size_t added = CountLoneBreaks(text);
  if (added == 0)
    return text;

  std::string normalized;
  try {
    normalized.reserve(text.size() + added);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
  // Copy the runs between line breaks whole, and write every break as CR LF.
  const char* const bytes = text.data();
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n')
      continue;
    normalized.append(bytes + runStart, i - runStart).append("\r\n", 2);
    if (bytes[i] == '\r' && i + 1 < text.size() && bytes[i + 1] == '\n')
      ++i;
    runStart = i + 1;
  }
  normalized.append(bytes + runStart, text.size() - runStart);
  return normalized;
}

void LoadTextFile(TStrings& lines, const std::filesystem::path& fileName) {
  file_access::FileHandle file = file_access::OpenForReading(fileName);
  RepaintPause repaintPause(lines);
  try {
    std::string text = NormalizeLineBreaks(ReadWholeFile(file, fileName));
    // The document ends before a NUL byte; cut first, so that loading the same file again is
    // seen as equal and leaves the holder untouched.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
      text.resize(nul);
    if (text.size() == lines.TextLength() && text == lines.Text())
      return;
    if (!lines.SetText(std::move(text)))
      throw EInvalidOperation("The edit area has no room for the text of " +
                              file_access::DisplayName(fileName));
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

void SaveTextFile(TStrings& lines, const std::filesystem::path& fileName) {
  try {
    file_access::ReplaceFileContents(fileName, lines.Text());
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}
