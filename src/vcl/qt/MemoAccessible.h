// The edit area as accessibility tools see it: an editable multi-line text whose characters are the
// document's characters as a screen reader reads them, each line break (CR LF) one "\n".
#pragma once

#include <cstddef>

class TextBuffer;

// Makes every MemoView an accessible editable text, in the application object made last: call it
// after making one.
void InstallMemoAccessibility();

// The accessible character offset of a buffer position (snapped off the middle of a CR LF), and
// the position of an offset (clamped to the text). The view's accessibility events count in these
// offsets too.
int AccessibleOffsetOf(const TextBuffer& buffer, std::size_t position);
std::size_t PositionOfAccessibleOffset(const TextBuffer& buffer, int offset);
