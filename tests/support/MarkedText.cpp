#include "MarkedText.h"

#include <optional>

namespace support {

MarkedText Unmark(std::string_view marked) {
  MarkedText parsed;
  std::optional<std::size_t> anchor;
  for (const char c : marked) {
    if (c == '|')
      parsed.caret = parsed.text.size();
    else if (c == '^')
      anchor = parsed.text.size();
    else
      parsed.text += c;
  }
  parsed.anchor = anchor.value_or(parsed.caret);
  return parsed;
}

std::string Mark(std::string text, std::size_t anchor, std::size_t caret) {
  if (anchor != caret)
    text.insert(anchor, 1, '^');
  text.insert(caret + (anchor < caret ? 1 : 0), 1, '|');
  return text;
}

}  // namespace support
