// The passes of a load over the text's bytes: the two of line-break normalisation (counting the
// bytes it adds, then filling an output buffer of exactly the final length, or the text's own
// buffer from the back when it has room) and the search for the NUL byte that ends the text. Each
// comes in a fast form, 16 bytes at a time on processors with SSE2, and a plain byte-at-a-time form
// that the fast one must match byte for byte.
#pragma once

#include <cstddef>
#include <string_view>

namespace line_breaks {

// The number of bytes that normalising `text` adds: one for each CR that no LF follows and each
// LF that no CR precedes.
std::size_t CountAdded(std::string_view text);

// Writes `text` with every line break made CR LF to `out`, which has room for exactly
// text.size() + CountAdded(text) bytes.
void Fill(std::string_view text, char* out);

// Makes every line break CR LF in place: `text` holds `size` bytes followed by room for `added`
// more, `added` being CountAdded of those bytes. Works from the back, so that each byte moves
// right over bytes already moved and the buffer needs no second copy of the text.
void FillInPlaceFromBack(char* text, std::size_t size, std::size_t added);

// The number of bytes before the first NUL byte of `text`; all of them when it holds none. (The
// C library's memchr runs a byte at a time under some runtimes.)
std::size_t LengthBeforeNul(std::string_view text);

namespace reference {
std::size_t CountAdded(std::string_view text);
void Fill(std::string_view text, char* out);
void FillInPlaceFromBack(char* text, std::size_t size, std::size_t added);
std::size_t LengthBeforeNul(std::string_view text);
}  // namespace reference

}  // namespace line_breaks
