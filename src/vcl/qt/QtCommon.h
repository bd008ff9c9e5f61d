// The Qt backend. Implemented here: the form as a main window holding a scroll area; the edit
// area as a view of our own (MemoView) that draws the common editor's (MemoEditor's) lines and
// maps Qt's keys, mouse, input methods, drops and the X selection onto it, with its accessible
// interface (MemoAccessible); the push button as Qt's; the file, colour and print dialogs as Qt's
// own (never the desktop's); the message box as Qt's; the notice box as a dialog of our own;
// printing through a painter on Qt's printer; the run loop as Qt's event loop, ended also by the
// desktop session's end or SIGTERM. Everything else is the common half's.
//
// What the parts of the Qt backend share. Sections: texts; offered text; fonts; colours; guarded
// handlers; dialogs; the peers of the application, forms and controls.
#pragma once

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QMainWindow>
#include <QMimeData>
#include <QPointer>
#include <QPrinter>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"

// ---- Texts --------------------------------------------------------------------------------------

// The program's own texts are UTF-8.
QString FromUtf8(const std::string& text);
// File names are the file system's bytes, which Qt shows through the locale's encoding.
QString FromPath(const std::filesystem::path& path);
std::filesystem::path ToPath(const QString& name);
// Characters as they cross between the edit area and Qt: UTF-16 on both sides.
inline QString ToQString(const std::u16string& chars) {
  return QString::fromUtf16(chars.data(), static_cast<qsizetype>(chars.size()));
}
inline std::u16string_view CharsOf(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// ---- Offered text -------------------------------------------------------------------------------

// The text that data from another program (a drop) offers: the first of the text types that X and
// Wayland programs offer, in the order of the table in QtCommon.cpp, each read in its own encoding;
// none where it offers no text.
std::optional<QString> OfferedText(const QMimeData& data);
// Whether `data` offers text, told by the types it lists alone: a drag that moves asks this, and
// the other program's data crosses only at the drop.
bool OffersText(const QMimeData& data);

// ---- Fonts --------------------------------------------------------------------------------------

// The screen's resolution in dots per inch, which layouts and font sizes are measured against.
// Qt scales a screen of more than 96 by its device pixel ratio and then answers about 96.
int ScreenDpi();

// The font that `font` describes, at its pixel height. A face that this system lacks is replaced
// by one sans-serif face that covers the Central European letters.
QFont FontFor(const TFont& font);

// ---- Colours ------------------------------------------------------------------------------------

// The colour that `color` shows, system colours resolved.
QColor ToQColor(TColor color);
// The RGB colour of `color`.
TColor FromQColor(const QColor& color);

// ---- Guarded handlers ---------------------------------------------------------------------------

// Runs an event handler of the program. A failure stops here, since none may cross Qt's event
// delivery: it is shown (ReportFailure), and the program goes on.
template <class Handler>
void Guarded(Handler&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ReportFailure();
  }
}

// ---- Dialogs ------------------------------------------------------------------------------------

// The main form's window, or null while there is none.
QWidget* MainWindow();
// The window that a box or dialog opened now belongs to: the active one, else the main window.
QWidget* OwnerWindow();

// Runs `dialog` modal to the whole program and gives its result. Afterwards the window that was
// active gets the activation back, with its keyboard focus where it was, whether or not a window
// manager would do it.
int RunModal(QDialog& dialog);

// Makes `box` at least as wide as its title bar needs to show its whole title. On native Wayland Qt
// draws the title bar itself, and cuts the title of a narrow box short; elsewhere the window
// manager draws it, and nothing changes. Called once the box's layout is complete.
void MakeRoomForTitle(QDialog& box);

// Sizes `dialog` as it would size itself and places it at DialogPosition on the monitor of the main
// window.
void PlaceOnMainMonitor(QWidget& dialog);

// ---- Peers --------------------------------------------------------------------------------------

// The backend's side of a control: a child widget of its form. The form's window owns the widget
// and may delete it first; a control that goes first deletes its widget itself.
struct ControlPeer {
  virtual ~ControlPeer();
  // Creates the control's widget in `parent`, whose font is the form's.
  virtual void CreateWidgetIn(QWidget& parent) = 0;

  QPointer<QWidget> widget;
};

// The peer of a control of the kinds this backend knows; null for any other. The template's
// instance is made where the peers are defined.
extern template ControlPeer* PeerOf<ControlPeer>(TControl& control);
inline ControlPeer* PeerOf(TControl& control) {
  return PeerOf<ControlPeer>(control);
}

// The window of a form: a close request from the window manager (the title bar's close button,
// Alt+F4) runs the form's close operation, and the window stays open until the program has ended.
// The form's stored size is that of the outer frame: once the window manager has put its frame
// around the window, the window gives up the frame's room, once.
class FormWindow : public QMainWindow {
 public:
  explicit FormWindow(TForm& form) : form_(form) {}

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void FitIntoFrame();

  TForm& form_;
  bool fittedIntoFrame_ = false;
};

struct TForm::Peer {
  explicit Peer(TForm& owner) : form(owner) {}

  void Create();

  TForm& form;
  std::unique_ptr<FormWindow> window;

 private:
  void BuildMenu();
  void CreateControls(QWidget& content);
  std::vector<TControl*> TabOrder() const;
};

// The printer with the settings chosen in the print dialog, kept for the rest of the run so that
// the next use starts with them; `chosen` tells whether the last use was confirmed.
struct TPrintDialog::Peer {
  std::unique_ptr<QPrinter> printer;
  bool chosen = false;
};

struct ProgramArguments;

struct TApplication::Peer {
  Peer();
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  std::unique_ptr<ProgramArguments> arguments;  // Qt's, kept while the application lives
  std::unique_ptr<QApplication> qt;
  std::unique_ptr<QObject> sessionEnd;  // ends the program when the desktop session ends
};
