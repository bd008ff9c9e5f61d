// An edit area's text written with its caret and selection as markers, for the tables of editing
// cases: "|" is the caret and "^" the other end of the selection (none: no selection).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace support {

struct MarkedText {
  std::string text;
  std::size_t anchor = 0;
  std::size_t caret = 0;
};

// The text with its markers taken out, and where they stood.
MarkedText Unmark(std::string_view marked);
// The text with its markers put in.
std::string Mark(std::string text, std::size_t anchor, std::size_t caret);

}  // namespace support
