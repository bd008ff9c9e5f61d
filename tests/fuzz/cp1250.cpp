// The Windows-1250 table both ways on arbitrary input. Bytes: widening and narrowing again gives
// the bytes back. Characters (the input read as UTF-16 code units, and where wchar_t is wider also
// as whole wchar_t values): narrowing writes one byte per character, the table's byte for a
// character in the table's image and '?' for any other, a surrogate pair being one character; and
// the text that the edit area keeps of them widens from exactly the bytes that narrowing writes.
// Buffers have exactly the length asked for, so that AddressSanitizer catches a read or write past
// either end.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CodePage1250.h"
#include "FuzzCheck.h"

namespace {

// The byte of each character in the table's image, taken from widening every byte.
FUZZ_ORACLE const std::unordered_map<wchar_t, char>& ImageBytes() {
  static const std::unordered_map<wchar_t, char> image = [] {
    std::array<char, 256> bytes{};
    for (std::size_t byte = 0; byte < bytes.size(); ++byte)
      bytes[byte] = static_cast<char>(byte);
    std::vector<wchar_t> chars(bytes.size());
    WidenCp1250(std::string_view(bytes.data(), bytes.size()), chars.data());
    std::unordered_map<wchar_t, char> inverse;
    for (std::size_t byte = 0; byte < bytes.size(); ++byte)
      inverse.emplace(chars[byte], bytes[byte]);
    return inverse;
  }();
  return image;
}

FUZZ_ORACLE void CheckBytesRoundTrip(std::string_view bytes) {
  std::vector<wchar_t> chars(bytes.size());
  WidenCp1250(bytes, chars.data());
  std::vector<char> narrowed(chars.size());
  const std::size_t written =
      NarrowCp1250(std::wstring_view(chars.data(), chars.size()), narrowed.data());
  FUZZ_CHECK(std::string_view(narrowed.data(), written) == bytes);
  FUZZ_CHECK(WidenCp1250(bytes) == std::wstring_view(chars.data(), chars.size()));
}

FUZZ_ORACLE bool IsSurrogatePair(const std::vector<wchar_t>& chars, std::size_t at) {
  return at + 1 < chars.size() && chars[at] >= 0xD800 && chars[at] <= 0xDBFF &&
         chars[at + 1] >= 0xDC00 && chars[at + 1] <= 0xDFFF;
}

FUZZ_ORACLE void CheckNarrow(const std::vector<wchar_t>& chars) {
  const std::wstring_view text(chars.data(), chars.size());
  std::vector<char> bytes(chars.size());
  const std::size_t written = NarrowCp1250(text, bytes.data());
  std::size_t byte = 0;
  for (std::size_t i = 0; i < chars.size(); i += IsSurrogatePair(chars, i) ? 2 : 1, ++byte) {
    FUZZ_CHECK(byte < written);
    const auto found = ImageBytes().find(chars[i]);
    FUZZ_CHECK(bytes[byte] == (found == ImageBytes().end() ? '?' : found->second));
  }
  FUZZ_CHECK(byte == written);
  const std::string_view saved(bytes.data(), written);
  FUZZ_CHECK(NarrowCp1250(text) == saved);

  const std::optional<std::wstring> kept = KeepInCp1250(text);
  FUZZ_CHECK(WidenCp1250(saved) == (kept ? std::wstring_view(*kept) : text));
  FUZZ_CHECK(!kept || *kept != text);
}

}  // namespace

extern "C" FUZZ_ORACLE int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckBytesRoundTrip(std::string_view(reinterpret_cast<const char*>(data), size));

  std::vector<wchar_t> units(size / 2);
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<wchar_t>(data[2 * i] | data[2 * i + 1] << 8);
  CheckNarrow(units);

  if constexpr (sizeof(wchar_t) > 2) {
    std::vector<wchar_t> values(size / sizeof(wchar_t));
    for (std::size_t i = 0; i < values.size(); ++i)
      std::memcpy(&values[i], data + i * sizeof(wchar_t), sizeof(wchar_t));
    CheckNarrow(values);
  }
  return 0;
}
