// The edit area and the push button on Qt. Sections: control peers; the edit area; its text; the
// push button.
#include <QKeyEvent>
#include <QPushButton>

#include <utility>

#include "MemoView.h"
#include "QtCommon.h"

// ---- Control peers ------------------------------------------------------------------------------

ControlPeer::~ControlPeer() {
  delete widget.data();
}

namespace {

Qt::ScrollBarPolicy BarPolicy(TScrollStyle style, TScrollStyle alone) {
  return style == alone || style == TScrollStyle::ssBoth ? Qt::ScrollBarAlwaysOn
                                                         : Qt::ScrollBarAlwaysOff;
}

}  // namespace

// ---- The edit area ------------------------------------------------------------------------------

struct TMemo::Peer : ControlPeer {
  explicit Peer(TMemo& owner) : memo(owner) {}
  // The view goes before the text it shows.
  ~Peer() override { delete widget.data(); }

  void CreateWidgetIn(QWidget& parent) override {
    auto* view = new MemoView(memo, editor, &parent);
    view->setGeometry(memo.Left, memo.Top, memo.Width, memo.Height);
    view->setHorizontalScrollBarPolicy(BarPolicy(memo.ScrollBars, TScrollStyle::ssHorizontal));
    view->setVerticalScrollBarPolicy(BarPolicy(memo.ScrollBars, TScrollStyle::ssVertical));
    widget = view;
  }

  MemoView* View() const { return static_cast<MemoView*>(widget.data()); }

  void ApplyLook() {
    if (MemoView* view = View())
      view->LookChanged();
  }

  TMemo& memo;
  MemoEditor editor;  // the document's bytes, the caret, the selection and the editing rules
};

PeerPtr<TMemo::Peer> TMemo::NewPeer(TMemo& memo) {
  return MakePeer<Peer>(memo);
}

MemoEditor& EditorOf(TMemo& memo) {
  return memo.GetPeer().editor;
}

void TMemo::DoColorChanged() {
  peer_->ApplyLook();
}

void TMemo::DoFontChanged() {
  peer_->ApplyLook();
}

// ---- The edit area's text -----------------------------------------------------------------------
// The editor holds the text (MemoEditor.cpp); painting is the view's.

void TMemoStrings::SetUpdateState(bool updating) {
  MemoView* view = memo_.GetPeer().View();
  if (!view)
    return;
  view->setUpdatesEnabled(!updating);
  if (!updating)
    view->viewport()->update();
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

PeerPtr<TButton::Peer> TButton::NewPeer(TButton& button) {
  return MakePeer<Peer>(button);
}

template ControlPeer* PeerOf<ControlPeer>(TControl& control);
