// The Windows-1250 table. Bytes 0x00-0x7F are ASCII; the upper half is listed below. The inverse
// is a table over every UTF-16 code unit, built once, so narrowing is one lookup per character.
// Sections: the tables; the plain conversions; the SSE2 ones, which turn 16 ASCII bytes or
// characters at once and look up only the others; the edit area's input; the edges of a document,
// where line breaks change form too. Every conversion comes for characters of 16 bits (char16_t,
// and wchar_t on Windows) and of 32 (wchar_t elsewhere).
#include "CodePage1250.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "Sse2.h"

namespace {

// Bytes 0x80-0xFF. The bytes that Windows-1250 leaves undefined stand for themselves.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

constexpr std::array<char16_t, 256> kToUnicode = [] {
  std::array<char16_t, 256> table{};
  for (unsigned byte = 0; byte < 128; ++byte)
    table[byte] = static_cast<char16_t>(byte);
  for (unsigned byte = 128; byte < 256; ++byte)
    table[byte] = kUpperHalf[byte - 128];
  return table;
}();

using FromUnicodeTable = std::array<unsigned char, 0x10000>;

const FromUnicodeTable& FromUnicode() {
  static const FromUnicodeTable table = [] {
    FromUnicodeTable inverse;
    inverse.fill('?');
    for (unsigned byte = 0; byte < 256; ++byte)
      inverse[kToUnicode[byte]] = static_cast<unsigned char>(byte);
    return inverse;
  }();
  return table;
}

template <class Char>
Char WidenByte(char byte) {
  return static_cast<Char>(kToUnicode[static_cast<unsigned char>(byte)]);
}

template <class Char>
char NarrowChar(const FromUnicodeTable& table, Char c) {
  const auto code = static_cast<std::uint32_t>(c);
  return static_cast<char>(code < table.size() ? table[code] : '?');
}

template <class Char>
bool InTable(const FromUnicodeTable& table, Char c) {
  const auto code = static_cast<std::uint32_t>(c);
  return code < table.size() && (table[code] != '?' || code == '?');
}

// The code units of the character that starts at chars[at]: 2 for a surrogate pair, else 1.
template <class Char>
std::size_t UnitsAt(std::basic_string_view<Char> chars, std::size_t at) {
  const auto high = static_cast<std::uint32_t>(chars[at]) - 0xD800;
  return high < 0x400 && at + 1 < chars.size() &&
                 static_cast<std::uint32_t>(chars[at + 1]) - 0xDC00 < 0x400
             ? 2
             : 1;
}

}  // namespace

// ---- Plain conversions -------------------------------------------------------------------------

namespace {

template <class Char>
void WidenPlain(std::string_view bytes, Char* out) {
  for (char byte : bytes)
    *out++ = WidenByte<Char>(byte);
}

template <class Char>
std::size_t NarrowPlain(std::basic_string_view<Char> chars, char* out) {
  const FromUnicodeTable& table = FromUnicode();
  std::size_t written = 0;
  for (std::size_t i = 0; i < chars.size(); i += UnitsAt(chars, i))
    out[written++] = NarrowChar(table, chars[i]);
  return written;
}

}  // namespace

void WidenCp1250Reference(std::string_view bytes, wchar_t* out) {
  WidenPlain(bytes, out);
}
void WidenCp1250Reference(std::string_view bytes, char16_t* out) {
  WidenPlain(bytes, out);
}
std::size_t NarrowCp1250Reference(std::wstring_view chars, char* out) {
  return NarrowPlain(chars, out);
}
std::size_t NarrowCp1250Reference(std::u16string_view chars, char* out) {
  return NarrowPlain(chars, out);
}

// ---- SSE2 --------------------------------------------------------------------------------------
// Characters of 16 bits (char16_t, and wchar_t on Windows) and of 32 (wchar_t elsewhere) are
// handled, 16 characters per block. The characters of a whole large text are written with streaming
// stores, which do not first read each line of the destination into the cache as ordinary stores
// do: it would not stay there anyway, and widening writes two or four bytes for each byte it reads.

#ifdef __SSE2__

namespace {

constexpr std::size_t kStreamingFrom = std::size_t{4} << 20;  // bytes of output

using sse2::Load;

template <bool kStreaming>
void Store(void* to, __m128i value) {
  if constexpr (kStreaming)
    _mm_stream_si128(static_cast<__m128i*>(to), value);  // `to` is 16-byte aligned
  else
    _mm_storeu_si128(static_cast<__m128i*>(to), value);
}

template <class Char>
bool IsSurrogate(Char c) {
  return static_cast<std::uint32_t>(c) - 0xD800 < 0x800;
}

// Bit n set: character n of the 16 from `from` is not ASCII.
template <class Char>
unsigned NonAscii(const Char* from) {
  const __m128i zero = _mm_setzero_si128();
  __m128i isAscii;
  if constexpr (sizeof(Char) == 2) {
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    isAscii = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(Load(from), notAscii), zero),
                              _mm_cmpeq_epi16(_mm_and_si128(Load(from + 8), notAscii), zero));
  } else {
    const __m128i notAscii = _mm_set1_epi32(~0x7F);
    const auto ascii = [&](const Char* at) {
      return _mm_cmpeq_epi32(_mm_and_si128(Load(at), notAscii), zero);
    };
    isAscii = _mm_packs_epi16(_mm_packs_epi32(ascii(from), ascii(from + 4)),
                              _mm_packs_epi32(ascii(from + 8), ascii(from + 12)));
  }
  return ~static_cast<unsigned>(_mm_movemask_epi8(isAscii)) & 0xFFFFu;
}

// The 16 characters from `from` packed to bytes; those from 0x80 up saturate.
template <class Char>
__m128i Pack(const Char* from) {
  if constexpr (sizeof(Char) == 2)
    return _mm_packus_epi16(Load(from), Load(from + 8));
  else
    return _mm_packus_epi16(_mm_packs_epi32(Load(from), Load(from + 4)),
                            _mm_packs_epi32(Load(from + 8), Load(from + 12)));
}

// The number of characters to write one by one before `out` is aligned for streaming stores.
template <class Char>
std::size_t ToAlignment(const Char* out, std::size_t size) {
  const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(out) % 16;
  return std::min(size, misaligned == 0 ? 0 : (16 - misaligned) / sizeof(Char));
}

// Zero-extends blocks of 16 bytes to characters, then looks up those from 0x80 up in a copy of
// the block before it is stored. Returns the number of bytes converted.
template <bool kStreaming, class Char>
std::size_t WidenBlocks(std::string_view bytes, Char* out) {
  constexpr std::size_t kParts = 16 * sizeof(Char) / 16;
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= bytes.size(); i += 16, out += 16) {
    const __m128i block = Load(bytes.data() + i);
    const __m128i low = _mm_unpacklo_epi8(block, zero);
    const __m128i high = _mm_unpackhi_epi8(block, zero);
    __m128i parts[kParts];
    if constexpr (kParts == 2) {
      parts[0] = low;
      parts[1] = high;
    } else {
      parts[0] = _mm_unpacklo_epi16(low, zero);
      parts[1] = _mm_unpackhi_epi16(low, zero);
      parts[2] = _mm_unpacklo_epi16(high, zero);
      parts[3] = _mm_unpackhi_epi16(high, zero);
    }
    if (auto upper = static_cast<unsigned>(_mm_movemask_epi8(block))) {
      alignas(16) Char chars[16];
      std::memcpy(chars, parts, sizeof chars);
      for (; upper != 0; upper &= upper - 1) {
        const int at = std::countr_zero(upper);
        chars[at] = WidenByte<Char>(bytes[i + at]);
      }
      std::memcpy(parts, chars, sizeof chars);
    }
    for (std::size_t part = 0; part < kParts; ++part)
      Store<kStreaming>(out + part * 16 / sizeof(Char), parts[part]);
  }
  return i;
}

template <class Char>
void Widen(std::string_view bytes, Char* out) {
  std::size_t done = 0;
  if (bytes.size() * sizeof(Char) >= kStreamingFrom) {
    done = ToAlignment(out, bytes.size());
    WidenPlain(bytes.substr(0, done), out);
    done += WidenBlocks<true>(bytes.substr(done), out + done);
    _mm_sfence();  // the streamed characters are in memory before anyone reads them
  } else {
    done = WidenBlocks<false>(bytes, out);
  }
  WidenPlain(bytes.substr(done), out + done);
}

// Packs 16 characters to bytes, then looks up those from 0x80 up: the pack saturates them. A
// surrogate, which neither a loaded file nor the edit area's kept input holds, hands the rest to
// the plain form, which writes one byte for a pair and so shifts the output after it.
template <class Char>
std::size_t Narrow(std::basic_string_view<Char> chars, char* out) {
  const FromUnicodeTable& table = FromUnicode();
  std::size_t i = 0;
  for (; i + 16 <= chars.size(); i += 16, out += 16) {
    const Char* const from = chars.data() + i;
    Store<false>(out, Pack(from));
    for (unsigned other = NonAscii(from); other != 0; other &= other - 1) {
      const int at = std::countr_zero(other);
      if (IsSurrogate(from[at]))
        return i + NarrowPlain(chars.substr(i), out);
      out[at] = NarrowChar(table, from[at]);
    }
  }
  return i + NarrowPlain(chars.substr(i), out);
}

}  // namespace

#else

namespace {

template <class Char>
void Widen(std::string_view bytes, Char* out) {
  WidenPlain(bytes, out);
}

template <class Char>
std::size_t Narrow(std::basic_string_view<Char> chars, char* out) {
  return NarrowPlain(chars, out);
}

}  // namespace

#endif

void WidenCp1250(std::string_view bytes, wchar_t* out) {
  Widen(bytes, out);
}
void WidenCp1250(std::string_view bytes, char16_t* out) {
  Widen(bytes, out);
}
std::size_t NarrowCp1250(std::wstring_view chars, char* out) {
  return Narrow(chars, out);
}
std::size_t NarrowCp1250(std::u16string_view chars, char* out) {
  return Narrow(chars, out);
}

std::wstring WidenCp1250(std::string_view bytes) {
  std::wstring chars(bytes.size(), L'\0');
  WidenCp1250(bytes, chars.data());
  return chars;
}

std::string NarrowCp1250(std::wstring_view chars) {
  std::string bytes(chars.size(), '\0');
  bytes.resize(NarrowCp1250(chars, bytes.data()));
  return bytes;
}

// ---- The edit area's input ---------------------------------------------------------------------

namespace {

// The position of the first character outside the table, or chars.size(). Blocks of ASCII
// characters are passed over 16 at once where SSE2 is there.
template <class Char>
std::size_t FindOutsideCp1250(std::basic_string_view<Char> chars) {
  const FromUnicodeTable& table = FromUnicode();
  std::size_t i = 0;
#ifdef __SSE2__
  for (; i + 16 <= chars.size(); i += 16) {
    for (unsigned other = NonAscii(chars.data() + i); other != 0; other &= other - 1) {
      const std::size_t at = i + std::countr_zero(other);
      if (!InTable(table, chars[at]))
        return at;
    }
  }
#endif
  while (i < chars.size() && InTable(table, chars[i]))
    ++i;
  return i;
}

template <class Char>
std::optional<std::basic_string<Char>> Keep(std::basic_string_view<Char> chars) {
  std::size_t outside = FindOutsideCp1250(chars);
  if (outside == chars.size())
    return std::nullopt;
  std::basic_string<Char> kept;
  kept.reserve(chars.size());
  while (outside != chars.size()) {
    kept.append(chars.substr(0, outside));
    kept += static_cast<Char>('?');
    chars.remove_prefix(outside + UnitsAt(chars, outside));
    outside = FindOutsideCp1250(chars);
  }
  kept.append(chars);
  return kept;
}

}  // namespace

std::optional<std::wstring> KeepInCp1250(std::wstring_view chars) {
  return Keep(chars);
}

// ---- The edges of a document -------------------------------------------------------------------

std::string DocumentBytesFrom(std::u16string_view chars) {
  const FromUnicodeTable& table = FromUnicode();
  std::string bytes;
  bytes.reserve(chars.size());
  for (std::size_t i = 0; i < chars.size(); i += UnitsAt(chars, i)) {
    const char16_t c = chars[i];
    if (c == u'\0')
      break;
    if (c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029') {
      bytes += "\r\n";
      i += c == u'\r' && i + 1 < chars.size() && chars[i + 1] == u'\n';  // one break, not two
    } else {
      bytes += NarrowChar(table, c);
    }
  }
  return bytes;
}

// Widens everything at once, then closes up the CR of each CR LF.
std::u16string OutsideCharsOf(std::string_view bytes) {
  std::u16string chars(bytes.size(), u'\0');
  WidenCp1250(bytes, chars.data());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] != u'\r' || i + 1 == chars.size() || chars[i + 1] != u'\n')
      chars[kept++] = chars[i];
  }
  chars.resize(kept);
  return chars;
}
