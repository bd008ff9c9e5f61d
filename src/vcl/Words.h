// Words in the document's bytes, for moving and selecting by word: a run of letters and digits
// of Windows-1250 is a word, and so is a run of other marks; blanks (space, tab, no-break space)
// separate them, and a line break is a word boundary of its own.
#pragma once

#include <cstddef>

#include "TextBuffer.h"

namespace words {

// Where Ctrl+Right goes from `position`: past the word or marks there and the blanks after them;
// from a line's end, past its line break.
std::size_t NextWordStart(const TextBuffer& text, std::size_t position);
// Where Ctrl+Left goes: back over blanks, then to the start of the word or marks before them;
// from a line's start, before the line break that ends the previous line.
std::size_t PreviousWordStart(const TextBuffer& text, std::size_t position);
// What a double click selects: the word, marks or blanks at `position` (the character before it
// at a line's end); empty on an empty line.
TextBuffer::Range WordAt(const TextBuffer& text, std::size_t position);
// The word a screen reader reads at `position` (below the text's length): from the start of a
// word or marks to the start of the next ones, the blanks and line breaks after it included; from
// the text's start for blanks before any word.
TextBuffer::Range ReadingWordAt(const TextBuffer& text, std::size_t position);

}  // namespace words
