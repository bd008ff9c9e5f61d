// What the byte kernels share where the processor has SSE2 (every x86-64 one): an unaligned load
// of 16 bytes, the sum of 16 byte counters, and how far ahead of a pass its bytes are asked from
// memory (without it, a pass over a text larger than the caches runs well below the memory's read
// speed). Each kernel keeps a plain form for processors without it.
#pragma once

#ifdef __SSE2__

#include <emmintrin.h>

#include <cstddef>

namespace sse2 {

constexpr std::size_t kPrefetchAhead = 4096;

inline __m128i Load(const void* from) {
  return _mm_loadu_si128(static_cast<const __m128i*>(from));
}

// The sum of the 16 byte counters in `counts`.
inline std::size_t SumBytes(__m128i counts) {
  const __m128i halves = _mm_sad_epu8(counts, _mm_setzero_si128());
  return static_cast<std::size_t>(_mm_cvtsi128_si32(halves)) +
         static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
}

}  // namespace sse2

#endif
