// Print jobs on Qt: a painter on the printer that the print dialog chose, inside the margins.
#include "Printers.h"

#include <QPainter>

#include <algorithm>

#include "CodePage1250.h"
#include "QtCommon.h"

namespace {

constexpr double kMarginMm = kPrintMarginTenthsOfMm / 10.0;

QString FromDocument(std::string_view bytes) {
  QString chars(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  WidenCp1250(bytes, reinterpret_cast<char16_t*>(chars.data()));
  return chars;
}

// The font at its size in points on the screen, which the edit area's font height follows.
QFont PrinterFont(const TFont& font) {
  QFont printed = FontFor(font);
  printed.setPointSize(std::max(1, FontPoints(font.Height(), ScreenDpi())));
  return printed;
}

}  // namespace

struct TPrintJob::Peer {
  explicit Peer(QPrinter& chosen) : printer(chosen) {}
  ~Peer() {
    if (painter.isActive() && !finished) {
      printer.abort();
      painter.end();
    }
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  QPrinter& printer;  // the print dialog's
  QPainter painter;
  int pagesStarted = 0;
  bool finished = false;
};

TPrintJob::TPrintJob(TPrintDialog& printer, const std::string& title, const TFont& font) {
  TPrintDialog::Peer& chosen = printer.GetPeer();
  if (!chosen.printer || !chosen.chosen)
    throw EPrinter("No printer chosen");
  QPrinter& device = *chosen.printer;
  device.setDocName(FromUtf8(title));
  device.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                        QPageLayout::Millimeter);
  peer_ = std::make_unique<Peer>(device);
  if (!peer_->painter.begin(&device))
    throw EPrinter("The printer refused the job");
  peer_->painter.setFont(PrinterFont(font));
  peer_->painter.setPen(Qt::black);
}

TPrintJob::~TPrintJob() = default;

int TPrintJob::TextWidth(std::string_view text) const {
  return peer_->painter.fontMetrics().horizontalAdvance(FromDocument(text));
}

int TPrintJob::PrintableWidth() const {
  return std::max(1, static_cast<int>(peer_->printer.pageRect(QPrinter::DevicePixel).width()));
}

int TPrintJob::LinesPerPage() const {
  const double height = peer_->printer.pageRect(QPrinter::DevicePixel).height();
  return std::max(1, static_cast<int>(height / peer_->painter.fontMetrics().lineSpacing()));
}

void TPrintJob::PrintPage(const std::vector<std::string>& lines) {
  if (peer_->pagesStarted++ > 0 && !peer_->printer.newPage())
    throw EPrinter("The printer refused a page");
  const QFontMetrics metrics = peer_->painter.fontMetrics();
  int baseline = metrics.ascent();
  for (const std::string& line : lines) {
    peer_->painter.drawText(0, baseline, FromDocument(line));
    baseline += metrics.lineSpacing();
  }
}

void TPrintJob::Finish() {
  peer_->finished = true;
  if (!peer_->painter.end() || peer_->printer.printerState() == QPrinter::Error)
    throw EPrinter("The printer refused the job");
}
