// The page layout of a printed document: its text broken into the lines and pages that a printer
// of a given printable width and page length shows. Pure: the printer's font comes in as a
// measure of text width.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The width of a piece of text in the printer's font, in the units of the printable width.
using TextWidthMeasure = std::function<int(std::string_view text)>;

using PrintedPage = std::vector<std::string>;

// Tab stops every this many characters, as in the edit area.
inline constexpr int kTabWidth = 8;

// Breaks `text` into pages of at most `linesPerPage` lines no wider than `printableWidth`.
// The text's lines end at its line breaks (CR LF, or a lone CR or LF); a line ending in a break
// adds no empty line after it. Tabs become blanks up to the next tab stop. A line too wide for
// the page wraps after its last blank that fits, or in the middle of a word that has none, and
// its next piece starts at its next non-blank. Every page holds at least one line, and every
// printed line at least one character of a wrapped line, however narrow the page: an empty
// document is one page with one empty line.
std::vector<PrintedPage> LayOutPages(std::string_view text, const TextWidthMeasure& width,
                                     int printableWidth, int linesPerPage);
