// Line-break normalisation on arbitrary bytes, NUL included: the output has no lone CR or LF, is
// longer than the input by one byte per lone CR and lone LF, holds the input's lines (so the bytes
// other than CR and LF, in their order, and the breaks between the same bytes), and is left as it
// is by a second normalisation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "TextFile.h"

namespace {

FUZZ_ORACLE bool IsLoneCr(std::string_view text, std::size_t i) {
  return text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
}

FUZZ_ORACLE bool IsLoneLf(std::string_view text, std::size_t i) {
  return text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
}

FUZZ_ORACLE std::size_t CountLoneBreaks(std::string_view text) {
  std::size_t lone = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    lone += IsLoneCr(text, i) || IsLoneLf(text, i);
  return lone;
}

// The text cut at its line breaks, each of CR LF, a lone CR and a lone LF counting as one.
FUZZ_ORACLE std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n')
      continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && !IsLoneCr(text, i))
      ++i;  // the LF of a CR LF pair
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

FUZZ_ORACLE void CheckNormalized(const std::string& input, const std::string& output) {
  // An intact terminator: nothing was written past the end of the text (ASan sees only further).
  FUZZ_CHECK(output.c_str()[output.size()] == '\0');
  FUZZ_CHECK(CountLoneBreaks(output) == 0);
  FUZZ_CHECK(output.size() == input.size() + CountLoneBreaks(input));
  FUZZ_CHECK(Lines(output) == Lines(input));
  FUZZ_CHECK(NormalizeLineBreaks(output) == output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string output = NormalizeLineBreaks(input);

  CheckNormalized(input, output);
  return 0;
}
