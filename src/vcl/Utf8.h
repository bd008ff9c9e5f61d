// UTF-8, the encoding of every text of the program: one character read from a text, and one
// appended to it. Nothing here is left to a backend.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace utf8 {

// The character that starts at `text[at]` and the length of its UTF-8 form; a byte that starts no
// well-formed character is taken alone, as itself.
std::pair<char32_t, std::size_t> Decode(std::string_view text, std::size_t at);
// Appends the UTF-8 form of `c`.
void Append(std::string& text, char32_t c);

}  // namespace utf8
