// The edit area and the push button on Qt. Sections: control peers; keys; the edit area's widget;
// the edit area; its text; the push button.
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "CodePage1250.h"
#include "QtCommon.h"

// ---- Control peers ------------------------------------------------------------------------------

ControlPeer::~ControlPeer() {
  delete widget.data();
}

// ---- Keys ---------------------------------------------------------------------------------------

namespace {

// The key codes that key events carry are Windows' virtual-key codes: a letter or digit key is the
// character code of its capital, whatever the layout and the modifiers make of it. Keys that no
// handler could tell apart otherwise are mapped too; the rest are 0.
std::uint16_t VirtualKeyOf(int key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return static_cast<std::uint16_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<std::uint16_t>(0x70 + (key - Qt::Key_F1));
  static constexpr std::pair<int, std::uint16_t> kKeys[] = {
      {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},    {Qt::Key_Backtab, 0x09},
      {Qt::Key_Return, 0x0D},    {Qt::Key_Enter, 0x0D},  {Qt::Key_Shift, 0x10},
      {Qt::Key_Control, 0x11},   {Qt::Key_Alt, 0x12},    {Qt::Key_Escape, 0x1B},
      {Qt::Key_Space, 0x20},     {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22},
      {Qt::Key_End, 0x23},       {Qt::Key_Home, 0x24},   {Qt::Key_Left, 0x25},
      {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},  {Qt::Key_Down, 0x28},
      {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},
  };
  for (const auto& [qtKey, virtualKey] : kKeys)
    if (qtKey == key)
      return virtualKey;
  return 0;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers) {
  TShiftState shift;
  if (modifiers & Qt::ShiftModifier)
    shift.Include(ssShift);
  if (modifiers & Qt::AltModifier)
    shift.Include(ssAlt);
  if (modifiers & Qt::ControlModifier)
    shift.Include(ssCtrl);
  return shift;
}

// ---- The edit area's widget ---------------------------------------------------------------------

// Text that enters the edit area keeps to the characters that a document can hold, each other
// one becoming the "?" that Save writes for it, so that the screen always shows what Save writes.
// Nullopt when the text needs no change.
std::optional<QString> KeptInTable(const QString& text) {
  const std::optional<std::u16string> kept = KeepInCp1250(
      {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())});
  if (!kept)
    return std::nullopt;
  return QString::fromUtf16(kept->data(), static_cast<qsizetype>(kept->size()));
}

// The edit area: its key-downs raise OnKeyDown before the widget's own processing of the same
// key; typed, composed, pasted and dropped text is kept to the table.
class MemoWidget : public QPlainTextEdit {
 public:
  MemoWidget(TMemo& memo, QWidget* parent) : QPlainTextEdit(parent), memo_(memo) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    bool swallowed = false;
    Guarded([&] {
      std::uint16_t key = VirtualKeyOf(event->key());
      const bool hadKey = key != 0;
      memo_.KeyDown(key, ShiftStateOf(event->modifiers()));
      swallowed = hadKey && key == 0;
    });
    if (swallowed)
      return;
    if (std::optional<QString> kept = KeptInTable(event->text())) {
      QKeyEvent replaced(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                         event->nativeVirtualKey(), event->nativeModifiers(), *kept,
                         event->isAutoRepeat(), static_cast<quint16>(event->count()));
      QPlainTextEdit::keyPressEvent(&replaced);
      event->setAccepted(replaced.isAccepted());
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }

  void inputMethodEvent(QInputMethodEvent* event) override {
    if (std::optional<QString> kept = KeptInTable(event->commitString())) {
      QInputMethodEvent replaced(event->preeditString(), event->attributes());
      replaced.setCommitString(*kept, event->replacementStart(), event->replacementLength());
      QPlainTextEdit::inputMethodEvent(&replaced);
      return;
    }
    QPlainTextEdit::inputMethodEvent(event);
  }

  // Paste and drop.
  void insertFromMimeData(const QMimeData* source) override {
    if (source->hasText()) {
      if (std::optional<QString> kept = KeptInTable(source->text())) {
        QMimeData replaced;
        replaced.setText(*kept);
        QPlainTextEdit::insertFromMimeData(&replaced);
        return;
      }
    }
    QPlainTextEdit::insertFromMimeData(source);
  }

 private:
  TMemo& memo_;
};

Qt::ScrollBarPolicy BarPolicy(TScrollStyle style, TScrollStyle alone) {
  return style == alone || style == TScrollStyle::ssBoth ? Qt::ScrollBarAlwaysOn
                                                         : Qt::ScrollBarAlwaysOff;
}

}  // namespace

// ---- The edit area ------------------------------------------------------------------------------

struct TMemo::Peer : ControlPeer {
  explicit Peer(TMemo& owner) : memo(owner) {}

  void CreateWidgetIn(QWidget& parent) override {
    auto* edit = new MemoWidget(memo, &parent);
    edit->setGeometry(memo.Left, memo.Top, memo.Width, memo.Height);
    edit->setLineWrapMode(memo.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    edit->setHorizontalScrollBarPolicy(BarPolicy(memo.ScrollBars, TScrollStyle::ssHorizontal));
    edit->setVerticalScrollBarPolicy(BarPolicy(memo.ScrollBars, TScrollStyle::ssVertical));
    edit->setTabChangesFocus(true);
    widget = edit;
    ApplyLook();
  }

  void ScaleFont(int num, int den, int dpi) override {
    memo.font_.SetHeight(ScaledFontHeight(memo.font_.Height(), num, den, dpi));
  }

  bool InScrollRange() const override { return false; }

  QPlainTextEdit* Edit() const { return static_cast<QPlainTextEdit*>(widget.data()); }

  // The font, and the colours of the background and the text. A hidden selection shows in the
  // area's own colours while the area lacks the focus.
  void ApplyLook() {
    QPlainTextEdit* edit = Edit();
    if (!edit)
      return;
    edit->setFont(FontFor(memo.font_));
    const QColor background = ToQColor(memo.color_);
    const QColor text = ToQColor(memo.font_.Color());
    QPalette palette = edit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::Base, background);
      palette.setColor(group, QPalette::Text, text);
    }
    if (memo.HideSelection) {
      palette.setColor(QPalette::Inactive, QPalette::Highlight, background);
      palette.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    }
    edit->setPalette(palette);
  }

  TMemo& memo;
};

TMemo::TMemo(TComponent* owner) : TWinControl(owner), peer_(std::make_unique<Peer>(*this)) {
  font_.OnChange = [this] { FontChanged(); };
}

TMemo::~TMemo() = default;

void TMemo::SetColor(TColor color) {
  if (color == color_)
    return;
  color_ = color;
  peer_->ApplyLook();
}

void TMemo::FontChanged() {
  peer_->ApplyLook();
}

// ---- The edit area's text -----------------------------------------------------------------------
// The widget holds a line break as the end of a block, which the document writes as CR LF. The
// text is read back whole through the raw text, where U+2029 ends each block and every other
// character is as it was put in (unlike the plain text, which changes U+00A0 and U+2028).

std::size_t TMemoStrings::TextLength() const {
  const QPlainTextEdit* edit = memo_.GetPeer().Edit();
  if (!edit)
    return 0;
  const QTextDocument* document = edit->document();
  // Each character is one byte, each break between blocks two.
  return static_cast<std::size_t>(document->characterCount() - 1 + document->blockCount() - 1);
}

std::string TMemoStrings::Text() const {
  const QPlainTextEdit* edit = memo_.GetPeer().Edit();
  if (!edit)
    return {};
  const QString raw = edit->document()->toRawText();
  const std::u16string_view chars(reinterpret_cast<const char16_t*>(raw.utf16()),
                                  static_cast<std::size_t>(raw.size()));
  constexpr char16_t kBlockEnd = 0x2029;
  std::string text(
      chars.size() + static_cast<std::size_t>(std::count(chars.begin(), chars.end(), kBlockEnd)),
      '\0');
  char* out = text.data();
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(chars.find(kBlockEnd, start), chars.size());
    out += NarrowCp1250(chars.substr(start, end - start), out);
    if (end == chars.size())
      break;
    *out++ = '\r';
    *out++ = '\n';
    start = end + 1;
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  return text;
}

bool TMemoStrings::SetText(std::string text) {
  QPlainTextEdit* edit = memo_.GetPeer().Edit();
  if (!edit)
    return false;
  text.resize(std::min(text.size(), text.find('\0')));
  QString chars(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  WidenCp1250(text, reinterpret_cast<char16_t*>(chars.data()));
  std::string().swap(text);  // the bytes are no longer needed while the widget takes the text
  edit->setPlainText(chars);
  return true;
}

void TMemoStrings::SetUpdateState(bool updating) {
  QPlainTextEdit* edit = memo_.GetPeer().Edit();
  if (!edit)
    return;
  edit->setUpdatesEnabled(!updating);
  if (!updating)
    edit->viewport()->update();
}

// ---- The push button ----------------------------------------------------------------------------

namespace {

// A focused button is pressed by Enter too, when no modifier key is held.
class ButtonWidget : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace

struct TButton::Peer : ControlPeer {
  explicit Peer(TButton& owner) : button(owner) {}

  void CreateWidgetIn(QWidget& parent) override {
    auto* pushButton = new ButtonWidget(FromUtf8(button.Caption), &parent);
    pushButton->setGeometry(button.Left, button.Top, button.Width, button.Height);
    pushButton->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(pushButton, &QPushButton::clicked,
                     [this] { Guarded([this] { button.Click(); }); });
    widget = pushButton;
  }

  TButton& button;
};

TButton::TButton(TComponent* owner) : TWinControl(owner), peer_(std::make_unique<Peer>(*this)) {}

TButton::~TButton() = default;

ControlPeer* PeerOf(TControl& control) {
  if (auto* memo = dynamic_cast<TMemo*>(&control))
    return &memo->GetPeer();
  if (auto* button = dynamic_cast<TButton*>(&control))
    return &button->GetPeer();
  return nullptr;
}
