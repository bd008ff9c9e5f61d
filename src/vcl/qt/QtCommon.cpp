// What the parts of the Qt backend share: texts, offered text, fonts, the pointer's capture, the
// placement of dialogs, and colours.
#include "QtCommon.h"

#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStringDecoder>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "Display.h"
#include "Graphics.h"

// ---- Texts --------------------------------------------------------------------------------------

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString FromPath(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::filesystem::path ToPath(const QString& name) {
  return QFile::encodeName(name).toStdString();
}

// ---- Offered text -------------------------------------------------------------------------------

namespace {

enum class TextEncoding { Utf8, Latin1 };

struct TextType {
  const char* name;  // lower case, without spaces
  TextEncoding encoding;
};

// The most exact first. GTK and the compositors' own programs offer UTF-8 under its MIME name; X
// programs, and GTK on Wayland too, under X's names; Qt gives X's other text targets as
// "text/plain", in UTF-8. A list of files alone is no text.
constexpr TextType kTextTypes[] = {
    {"text/plain;charset=utf-8", TextEncoding::Utf8},
    {"utf8_string", TextEncoding::Utf8},
    {"text/plain", TextEncoding::Utf8},
    {"string", TextEncoding::Latin1},  // ISO 8859-1, as X defines it
};

// A type's name as the table has it: "text/plain; charset=UTF-8" is "text/plain;charset=utf-8".
QString TableName(const QString& type) {
  QString name = type.toLower();
  name.remove(QLatin1Char(' '));
  name.remove(QLatin1Char('"'));
  return name;
}

// The first type of the table that `data` offers, with the name it offers it under; its data is
// not read.
std::optional<std::pair<TextType, QString>> FirstTextType(const QMimeData& data) {
  const QStringList offered = data.formats();
  for (const TextType& type : kTextTypes)
    for (const QString& format : offered)
      if (TableName(format) == QLatin1String(type.name))
        return std::pair(type, format);
  return std::nullopt;
}

}  // namespace

bool OffersText(const QMimeData& data) {
  return FirstTextType(data).has_value();
}

// Decoded from the bytes: QMimeData::text() would drop a byte order mark at the start, which enters
// as any character outside the table does. (Text offered only as UTF8_STRING reaches Qt's X plugin
// as characters, its mark already gone.)
std::optional<QString> OfferedText(const QMimeData& data) {
  const auto found = FirstTextType(data);
  if (!found)
    return std::nullopt;
  const auto& [type, format] = *found;
  if (type.encoding == TextEncoding::Latin1)
    return QString::fromLatin1(data.data(format));
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return QString(decoder(data.data(format)));
}

// ---- Fonts --------------------------------------------------------------------------------------

namespace {
// Debian's metric twin of the common sans-serif faces, with every Central European letter.
constexpr char kStandInFace[] = "Liberation Sans";
}  // namespace

int ScreenDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

QFont FontFor(const TFont& font) {
  QFont shown;
  shown.setFamilies({FromUtf8(font.Name()), QString::fromLatin1(kStandInFace)});
  shown.setStyleHint(QFont::SansSerif);
  shown.setPixelSize(std::max(1, std::abs(font.Height())));
  return shown;
}

// ---- The pointer's capture ----------------------------------------------------------------------

void ReleasePointerCapture() {
  if (QWidget* grabber = QWidget::mouseGrabber())
    grabber->releaseMouse();
}

// ---- Dialogs ------------------------------------------------------------------------------------

QWidget* MainWindow() {
  TForm* form = ApplicationMainForm();
  return form ? form->GetPeer().window.get() : nullptr;
}

QWidget* OwnerWindow() {
  QWidget* active = QApplication::activeWindow();
  return active ? active : MainWindow();
}

namespace {

// What a closed modal dialog may leave behind. A popup open now is the dialog's own, since none
// of another window opens over it: the file dialog's list of completions stays open after Enter.
// While a popup is open Qt makes no window active, so the window that got the keyboard back as the
// dialog closed would stay inactive: screen readers, told of no activation and no focus, would be
// silent for its keys. Closes the popups, then makes the window with the keyboard active.
void EndModalLeftovers() {
  for (QWidget* popup = QApplication::activePopupWidget(); popup && popup->isVisible();
       popup = QApplication::activePopupWidget())
    popup->hide();
  const QWindow* focused = QGuiApplication::focusWindow();
  if (!focused)
    return;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->windowHandle() == focused) {
      if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
      return;
    }
}

}  // namespace

int RunModal(QDialog& dialog) {
  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();
  dialog.setWindowModality(Qt::ApplicationModal);
  const int result = dialog.exec();
  EndModalLeftovers();
  if (active) {
    active->activateWindow();
    if (focus)
      focus->setFocus();
  }
  return result;
}

// Qt 6.4's own title bar on Wayland centres the title, in the application's face at 14 pixels,
// across the window, and shows it between the window's icon on the left and its three buttons on
// the right: 77 pixels from either edge keep it clear of both.
constexpr int kTitlePixels = 14;
constexpr int kTitleBarEnds = 2 * 77;

void MakeRoomForTitle(QDialog& box) {
  QLayout* layout = box.layout();
  if (!OnNativeWayland() || !layout)
    return;
  QFont font = QGuiApplication::font();
  font.setPixelSize(kTitlePixels);
  const QMargins margins = layout->contentsMargins();
  const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarEnds -
                    margins.left() - margins.right();
  auto* room = new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  if (auto* grid = qobject_cast<QGridLayout*>(layout))
    grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());
  else
    layout->addItem(room);
}

void PlaceOnMainMonitor(QWidget& dialog) {
  QWidget* main = MainWindow();
  QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  if (!dialog.testAttribute(Qt::WA_Resized))
    dialog.adjustSize();
  const QRect area = screen->geometry();
  const TPoint place = DialogPosition({area.left(), area.top(), area.width(), area.height()},
                                      dialog.width(), dialog.height());
  dialog.move(place.X, place.Y);
}

// ---- Colours ------------------------------------------------------------------------------------

// The system colours are those of the desktop's palette.
TColor ColorToRGB(TColor color) {
  if ((color & clSystemColor) != clSystemColor)
    return color;
  QPalette::ColorRole role = QPalette::WindowText;
  switch (color) {
    case clWindow:
      role = QPalette::Base;
      break;
    case clBtnFace:
      role = QPalette::Window;
      break;
    default:
      break;
  }
  return FromQColor(QGuiApplication::palette().color(role));
}

TColor FromQColor(const QColor& color) {
  return ColorFromRGB(static_cast<std::uint8_t>(color.red()),
                      static_cast<std::uint8_t>(color.green()),
                      static_cast<std::uint8_t>(color.blue()));
}

QColor ToQColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                static_cast<int>(rgb >> 16 & 0xFF));
}
