// Line-break normalisation on arbitrary bytes, NUL included: the output has no lone CR or LF, is
// longer than the input by one byte per lone CR and lone LF, holds the input's lines (so the bytes
// other than CR and LF, in their order, and the breaks between the same bytes), and is left as it
// is by a second normalisation. The checks allocate nothing: on inputs of tens of KiB, allocating
// (under AddressSanitizer) cost more than all the rest.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// The line of `text` that starts at `at`, up to its line break (CR LF, a lone CR or a lone LF, or
// the end of the text); moves `at` past that break, so past the end of the text after the last
// line.
FUZZ_ORACLE std::string_view NextLine(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  std::size_t end = start;
  while (end < text.size() && text[end] != '\r' && text[end] != '\n')
    ++end;
  at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
  return std::string_view(text.data() + start, end - start);
}

// Whether the texts have the same lines: the same bytes between the same number of breaks.
FUZZ_ORACLE bool SameLines(std::string_view a, std::string_view b) {
  std::size_t inA = 0, inB = 0;
  while (inA <= a.size() && inB <= b.size())
    if (NextLine(a, inA) != NextLine(b, inB))
      return false;
  return inA > a.size() && inB > b.size();
}

}  // namespace

extern "C" FUZZ_ORACLE int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string output = NormalizeLineBreaks(input);

  // An intact terminator: nothing was written past the end of the text (ASan sees only further).
  FUZZ_CHECK(output.c_str()[output.size()] == '\0');
  FUZZ_CHECK(CountLoneBreaks(output) == 0);
  FUZZ_CHECK(output.size() == input.size() + CountLoneBreaks(input));
  FUZZ_CHECK(SameLines(output, input));
  FUZZ_CHECK(NormalizeLineBreaks(output) == output);
  return 0;
}
