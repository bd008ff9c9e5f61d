// Line-break normalisation kernels. Sections: the plain reference; the SSE2 forms, which handle
// whole 16-byte blocks and leave the last few bytes to the reference.
#include "LineBreaks.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Sse2.h"

namespace line_breaks {

// ---- Reference ---------------------------------------------------------------------------------

std::size_t reference::CountAdded(std::string_view text) {
  std::size_t added = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r')
      added += i + 1 == text.size() || text[i + 1] != '\n';
    else if (text[i] == '\n')
      added += i == 0 || text[i - 1] != '\r';
  }
  return added;
}

void reference::Fill(std::string_view text, char* out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char byte = text[i];
    if (byte != '\r' && byte != '\n') {
      *out++ = byte;
      continue;
    }
    *out++ = '\r';
    *out++ = '\n';
    if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      ++i;  // the LF of a CR LF pair is written already
  }
}

// `end` is where the bytes still to move end, `out` where their output ends; the bytes before
// `end` are in place once no added byte is left to make room for (out == end).
void reference::FillInPlaceFromBack(char* text, std::size_t size, std::size_t added) {
  std::size_t out = size + added;
  for (std::size_t end = size; out != end;) {
    const char byte = text[--end];
    if (byte != '\r' && byte != '\n') {
      text[--out] = byte;
      continue;
    }
    // A CR met here is lone: the LF after it would have been met first, and taken the CR along.
    if (byte == '\n' && end > 0 && text[end - 1] == '\r')
      --end;
    text[--out] = '\n';
    text[--out] = '\r';
  }
}

std::size_t reference::LengthBeforeNul(std::string_view text) {
  return std::min(text.size(), text.find('\0'));
}

// ---- SSE2 --------------------------------------------------------------------------------------

#ifdef __SSE2__

namespace {

using sse2::kPrefetchAhead;
using sse2::Load;
using sse2::SumBytes;

}  // namespace

// The bytes added are one for each CR that no LF follows and each LF that no CR precedes: exactly
// the places where "this byte is a CR" differs from "the next byte is an LF", plus an LF that opens
// the text. Each block compares its bytes and the bytes one further on and counts the differences
// in byte counters; four blocks make a round, and the counters take 63 rounds (up to 252 each)
// before they are summed.
std::size_t CountAdded(std::string_view text) {
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  std::size_t added = size > 0 && bytes[0] == '\n';
  std::size_t i = 0;
  const auto lone = [&](std::size_t at) {
    return _mm_xor_si128(_mm_cmpeq_epi8(Load(bytes + at), cr),
                         _mm_cmpeq_epi8(Load(bytes + at + 1), lf));
  };
  while (i + 65 <= size) {  // four blocks read bytes i to i + 64
    const std::size_t rounds = std::min<std::size_t>((size - 1 - i) / 64, 63);
    __m128i counts = _mm_setzero_si128();
    for (std::size_t round = 0; round < rounds; ++round, i += 64) {
      _mm_prefetch(bytes + i + kPrefetchAhead, _MM_HINT_T0);  // never faults, even past the end
      const __m128i a = _mm_add_epi8(lone(i), lone(i + 16));
      const __m128i b = _mm_add_epi8(lone(i + 32), lone(i + 48));
      counts = _mm_sub_epi8(counts, _mm_add_epi8(a, b));  // a difference is -1
    }
    added += SumBytes(counts);
  }
  for (; i < size; ++i)
    added += (bytes[i] == '\r') != (i + 1 < size && bytes[i + 1] == '\n');
  return added;
}

// Copies a block of 16 bytes as it is; when it holds a line break, only the bytes before the first
// one count, the break is written as CR LF and the next block starts after it. A block never
// writes past the end of `out`: its 16 bytes take at least 16 bytes of the output.
void Fill(std::string_view text, char* out) {
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  std::size_t i = 0;
  while (i + 16 <= size) {
    _mm_prefetch(bytes + i + kPrefetchAhead, _MM_HINT_T0);
    const __m128i block = Load(bytes + i);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
    const auto breaks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
    if (breaks == 0) {
      i += 16;
      out += 16;
      continue;
    }
    const auto before = static_cast<std::size_t>(std::countr_zero(breaks));
    i += before;
    out += before;
    *out++ = '\r';
    *out++ = '\n';
    i += bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n' ? 2 : 1;
  }
  reference::Fill(text.substr(i), out);
}

// Moves a block of 16 bytes that holds no line break with one store; otherwise moves the bytes
// after its last break, writes the break as CR LF and goes on before it. Every store lands at or
// above the bytes it reads, which the block has in its register already. While the output runs
// 16 bytes or more above the input, the bytes after a break move with a store of the whole block
// too: its bytes before the break land where later output overwrites them. Closer, such a store
// would overwrite bytes still to be read, so only the bytes after the break move.
void FillInPlaceFromBack(char* text, std::size_t size, std::size_t added) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  std::size_t end = size;
  std::size_t out = size + added;
  while (end >= 16 && out != end) {
    _mm_prefetch(text + (end > kPrefetchAhead ? end - kPrefetchAhead : 0), _MM_HINT_T0);
    const __m128i block = Load(text + end - 16);
    const auto breaks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
    if (breaks == 0) {
      end -= 16;
      out -= 16;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(text + out), block);
      continue;
    }
    const std::size_t lastBreak = end - 16 + static_cast<std::size_t>(std::bit_width(breaks)) - 1;
    const std::size_t after = end - lastBreak - 1;
    if (out - end >= 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(text + out - 16), block);
    else
      std::memmove(text + out - after, text + lastBreak + 1, after);
    out -= after;
    end = lastBreak;
    if (text[end] == '\n' && end > 0 && text[end - 1] == '\r')
      --end;
    text[--out] = '\n';
    text[--out] = '\r';
  }
  reference::FillInPlaceFromBack(text, end, out - end);
}

std::size_t LengthBeforeNul(std::string_view text) {
  const __m128i nul = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= text.size(); i += 16) {
    _mm_prefetch(text.data() + i + kPrefetchAhead, _MM_HINT_T0);
    const auto nuls =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load(text.data() + i), nul)));
    if (nuls != 0)
      return i + static_cast<std::size_t>(std::countr_zero(nuls));
  }
  return i + reference::LengthBeforeNul(text.substr(i));
}

#else

std::size_t CountAdded(std::string_view text) {
  return reference::CountAdded(text);
}

void Fill(std::string_view text, char* out) {
  reference::Fill(text, out);
}

void FillInPlaceFromBack(char* text, std::size_t size, std::size_t added) {
  reference::FillInPlaceFromBack(text, size, added);
}

std::size_t LengthBeforeNul(std::string_view text) {
  return reference::LengthBeforeNul(text);
}

#endif

}  // namespace line_breaks
