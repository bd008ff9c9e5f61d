// The standard dialogs, the notice box and the message box constants.
//
// What a backend provides: ShowMessage, its text wrapped at NoticeTextWidth and the box placed at
// NoticePosition, and every dialog, placed at
// DialogPosition on the main form's monitor; TOpenDialog::DoExecute and TColorDialog::DoExecute,
// which run the platform's dialog on what the common half hands them and answer what the user
// confirmed; TPrintDialog's NewPeer and Execute, whose peer keeps the printer chosen. Every dialog
// and box is modal to the whole program.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes.h"
#include "Graphics.h"

// Shows the notice box: the text in a modal box centred on the screen, captioned with the
// application title, with one "OK" button.
void ShowMessage(const std::string& text);

// Where the notice box goes: the top-left corner of a window of `width` by `height` centred on the
// area of the monitor.
TPoint NoticePosition(const TRect& monitor, int width, int height);
// The width at which the notice box's text wraps: half the screen's.
int NoticeTextWidth(const TRect& screen);

// Where the standard dialogs go: the top-left corner of a window of `width` by `height` centred
// across the area of the monitor, with a third of the free height above it and two thirds below.
// The backend measures both and places the window there.
TPoint DialogPosition(const TRect& monitor, int width, int height);

// What the system message box shows, its buttons and its icon, and its answers (with the values
// Windows gives them). Flags combine: MsgBox::IconQuestion | MsgBox::YesNo.
namespace MsgBox {
enum class Buttons { Ok, YesNo };
enum class Icon { None, Error, Question, Warning };
struct Flags {
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  bool operator==(const Flags&) const = default;
};
// Each part comes from the side that names it.
constexpr Flags operator|(Flags a, Flags b) {
  return {a.buttons != Buttons::Ok ? a.buttons : b.buttons, a.icon != Icon::None ? a.icon : b.icon};
}
constexpr Flags Ok{};
constexpr Flags YesNo{Buttons::YesNo};
constexpr Flags IconError{Buttons::Ok, Icon::Error};
constexpr Flags IconQuestion{Buttons::Ok, Icon::Question};
constexpr Flags IconWarning{Buttons::Ok, Icon::Warning};
constexpr int IdOk = 1;
constexpr int IdYes = 6;
constexpr int IdNo = 7;
}  // namespace MsgBox

enum class TOpenOption {
  ofOverwritePrompt,
  ofHideReadOnly,
  ofFileMustExist,
  ofPathMustExist,
  ofEnableSizing
};
using TOpenOptions = TSet<TOpenOption>;
using enum TOpenOption;

// One entry of a file dialog's filter: "Text Files (*.txt)" and "*.txt".
struct TFilterEntry {
  std::string description;
  std::string pattern;
  bool operator==(const TFilterEntry&) const = default;
};

// Splits a filter of the form "description|pattern|description|pattern".
std::vector<TFilterEntry> ParseFilter(const std::string& filter);

// The file open dialog. It remembers the file name and filter entry last confirmed in it, and
// starts its next use with them; a cancelled use changes neither.
class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* owner) : TOpenDialog(owner, Kind::Open) {}

  // Runs the dialog modally; true when the user confirmed a file name, now in FileName.
  bool Execute();

  std::string Filter;
  int FilterIndex = 1;  // 1-based
  std::string DefaultExt;
  std::string Title;
  std::filesystem::path InitialDir;
  std::filesystem::path FileName;
  TOpenOptions Options{ofHideReadOnly, ofEnableSizing};

  // What the platform's dialog is given and what it answers.
  struct Request {
    bool save;
    std::vector<TFilterEntry> filter;
    int filterIndex;
    std::string defaultExt;  // without a leading "*." or ".": "txt"
    std::string title;
    std::filesystem::path initialDir;
    std::filesystem::path fileName;
    TOpenOptions options;
  };
  struct Answer {
    std::filesystem::path fileName;
    int filterIndex;
  };

 protected:
  enum class Kind { Open, Save };
  TOpenDialog(TComponent* owner, Kind kind) : TComponent(owner), kind_(kind) {}

 private:
  // The backend runs the platform's dialog; nullopt when the user cancelled.
  std::optional<Answer> DoExecute(const Request& request);
  Kind kind_;
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner, Kind::Save) {}
};

// The print dialog: picks a printer and its settings, on which print jobs (Printers.h) then print.
class TPrintDialog : public TComponent {
 public:
  explicit TPrintDialog(TComponent* owner);
  ~TPrintDialog() override;

  // Runs the dialog modally; true when the user confirmed a printer.
  bool Execute();

  struct Peer;  // the printer chosen last
  Peer& GetPeer() { return *peer_; }

 private:
  static PeerPtr<Peer> NewPeer(TPrintDialog& dialog);  // the backend's part
  PeerPtr<Peer> peer_;
};

enum class TColorDialogOption {
  cdFullOpen,
  cdPreventFullOpen,
  cdShowHelp,
  cdSolidColor,
  cdAnyColor
};
using TColorDialogOptions = TSet<TColorDialogOption>;

// The colour dialog. It starts on Color and its custom colours, and keeps what the user
// confirmed; Cancel leaves both as they were.
class TColorDialog : public TComponent {
 public:
  static constexpr TColor kNoCustomColor = 0xFFFFFFFF;
  using CustomColorSlots = std::array<TColor, 16>;

  using TComponent::TComponent;
  bool Execute();

  TColor Color = clBlack;
  CustomColorSlots CustomColors = EmptySlots();
  TColorDialogOptions Options;

  struct Answer {
    TColor color;
    CustomColorSlots customColors;
  };

 private:
  static constexpr CustomColorSlots EmptySlots() {
    CustomColorSlots slots{};
    slots.fill(kNoCustomColor);
    return slots;
  }
  // The backend runs the platform's dialog; nullopt on Cancel or when it cannot be shown.
  std::optional<Answer> DoExecute();
};
