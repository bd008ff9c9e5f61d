// Print jobs on Win32: GDI on the printer's device context that the print dialog made.
#include "Printers.h"

#include <algorithm>
#include <cstdlib>

#include "CodePage1250.h"
#include "Win32Common.h"

namespace {

constexpr int kTenthsOfMmPerInch = 254;
constexpr int kPointsPerInch = 72;

// The font at its size in points on the screen, which the edit area's font height follows,
// made for the printer's resolution, in the face that the screen shows it in.
UniqueFont CreatePrinterFont(HDC printer, const TFont& font) {
  int screenDpi;
  {
    ScreenDC screen;
    screenDpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
  }
  const int points = FontPoints(font.Height(), screenDpi);
  const int height = -MulDiv(points, GetDeviceCaps(printer, LOGPIXELSY), kPointsPerInch);
  return CreateFontWithFace(font, height, ScreenFace(font));
}

// One side's margin and extent inside the printable area of the device, in device units.
struct Span {
  int start, length;
};
Span InsideMargins(HDC printer, int dpiIndex, int physicalSizeIndex, int physicalOffsetIndex,
                   int printableSizeIndex) {
  const int margin =
      MulDiv(GetDeviceCaps(printer, dpiIndex), kPrintMarginTenthsOfMm, kTenthsOfMmPerInch);
  const int offset = GetDeviceCaps(printer, physicalOffsetIndex);
  const int printable = GetDeviceCaps(printer, printableSizeIndex);
  const int paper = GetDeviceCaps(printer, physicalSizeIndex);
  // A page that reports no paper size is taken as its printable area.
  const int start = paper > 0 ? std::max(margin - offset, 0) : 0;
  const int end = paper > 0 ? std::min(paper - margin - offset, printable) : printable;
  return {start, std::max(end - start, 1)};
}

}  // namespace

struct TPrintJob::Peer {
  explicit Peer(HDC dc) : printer(dc) {}
  ~Peer() {
    if (started && !finished)
      AbortDoc(printer);
    if (previousFont)
      SelectObject(printer, previousFont);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  HDC printer;  // borrowed from the print dialog
  UniqueFont font;
  HGDIOBJ previousFont = nullptr;
  Span across{}, down{};
  int lineHeight = 1;
  bool started = false;
  bool finished = false;
};

TPrintJob::TPrintJob(TPrintDialog& printer, const std::string& title, const TFont& font) {
  HDC dc = printer.GetPeer().printer.get();
  if (!dc)
    throw EPrinter("No printer");
  peer_ = std::make_unique<Peer>(dc);
  peer_->font = CreatePrinterFont(dc, font);
  if (!peer_->font)
    throw EPrinter("No printer font");
  peer_->previousFont = SelectObject(dc, peer_->font.get());
  peer_->across = InsideMargins(dc, LOGPIXELSX, PHYSICALWIDTH, PHYSICALOFFSETX, HORZRES);
  peer_->down = InsideMargins(dc, LOGPIXELSY, PHYSICALHEIGHT, PHYSICALOFFSETY, VERTRES);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  peer_->lineHeight = std::max<int>(metrics.tmHeight + metrics.tmExternalLeading, 1);

  const std::wstring name = Widen(title);
  DOCINFOW document{};
  document.cbSize = sizeof document;
  document.lpszDocName = name.c_str();
  if (StartDocW(dc, &document) <= 0)
    throw EPrinter("The printer refused the job");
  peer_->started = true;
}

TPrintJob::~TPrintJob() = default;

int TPrintJob::TextWidth(std::string_view text) const {
  const std::wstring characters = WidenCp1250(text);
  SIZE size{};
  GetTextExtentPoint32W(peer_->printer, characters.c_str(), static_cast<int>(characters.size()),
                        &size);
  return size.cx;
}

int TPrintJob::PrintableWidth() const {
  return peer_->across.length;
}

int TPrintJob::LinesPerPage() const {
  return std::max(peer_->down.length / peer_->lineHeight, 1);
}

void TPrintJob::PrintPage(const std::vector<std::string>& lines) {
  HDC dc = peer_->printer;
  if (StartPage(dc) <= 0)
    throw EPrinter("The printer refused a page");
  // Some drivers reset the device context at each page.
  SelectObject(dc, peer_->font.get());
  SetMapMode(dc, MM_TEXT);
  SetTextColor(dc, clBlack);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  int y = peer_->down.start;
  for (const std::string& line : lines) {
    const std::wstring characters = WidenCp1250(line);
    TextOutW(dc, peer_->across.start, y, characters.c_str(), static_cast<int>(characters.size()));
    y += peer_->lineHeight;
  }
  if (EndPage(dc) <= 0)
    throw EPrinter("The printer refused a page");
}

void TPrintJob::Finish() {
  if (EndDoc(peer_->printer) <= 0)
    throw EPrinter("The printer refused the job");
  peer_->finished = true;
}
