// Page layout: lines at the line breaks, tabs expanded, long lines wrapped, pages filled.
#include "PageLayout.h"

#include <algorithm>

namespace {

// The text's lines, without their line breaks; none after a final line break.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n')
      continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  if (start < text.size() || lines.empty())
    lines.push_back(text.substr(start));
  return lines;
}

std::string ExpandTabs(std::string_view line) {
  std::string expanded;
  expanded.reserve(line.size());
  for (char c : line) {
    if (c == '\t')
      expanded.append(kTabWidth - expanded.size() % kTabWidth, ' ');
    else
      expanded.push_back(c);
  }
  return expanded;
}

// The length of the longest start of `text` that fits `printableWidth`, at least 1 (0 for an
// empty text). Widths grow with length, so the search doubles the length until it overflows and
// then halves the gap: it measures no more than twice the fitting part, however long the text.
std::size_t FittingLength(std::string_view text, const TextWidthMeasure& width,
                          int printableWidth) {
  auto fits = [&](std::size_t length) { return width(text.substr(0, length)) <= printableWidth; };
  if (text.size() <= 1)
    return text.size();
  std::size_t good = 1, bad = 2;
  while (bad < text.size() && fits(bad)) {
    good = bad;
    bad = std::min(2 * bad, text.size());
  }
  if (bad >= text.size() && fits(text.size()))
    return text.size();
  while (bad - good > 1) {
    const std::size_t middle = good + (bad - good) / 2;
    (fits(middle) ? good : bad) = middle;
  }
  return good;
}

// Appends the printed lines of one expanded line to `rows`.
void WrapLine(std::string_view line, const TextWidthMeasure& width, int printableWidth,
              std::vector<std::string>& rows) {
  do {
    const std::size_t fitting = FittingLength(line, width, printableWidth);
    if (fitting >= line.size()) {
      rows.emplace_back(line);
      return;
    }
    // A blank right after the fitting part breaks there as well.
    std::size_t cut = fitting;
    const std::size_t blank = line.find_last_of(' ', fitting);
    const std::size_t end = blank == std::string_view::npos ? std::string_view::npos
                                                            : line.find_last_not_of(' ', blank);
    if (end != std::string_view::npos)
      cut = end + 1;
    rows.emplace_back(line.substr(0, cut));
    line.remove_prefix(cut);
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  } while (!line.empty());
}

}  // namespace

std::vector<PrintedPage> LayOutPages(std::string_view text, const TextWidthMeasure& width,
                                     int printableWidth, int linesPerPage) {
  std::vector<std::string> rows;
  for (std::string_view line : SplitLines(text))
    WrapLine(ExpandTabs(line), width, printableWidth, rows);

  const std::size_t perPage = static_cast<std::size_t>(std::max(linesPerPage, 1));
  std::vector<PrintedPage> pages;
  for (std::size_t first = 0; first < rows.size(); first += perPage) {
    const std::size_t last = std::min(first + perPage, rows.size());
    pages.emplace_back(std::make_move_iterator(rows.begin() + first),
                       std::make_move_iterator(rows.begin() + last));
  }
  return pages;
}
