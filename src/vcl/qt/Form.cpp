// Forms on Qt. Sections: the window; creation (scaling, menu, controls, keyboard focus); TForm.
//
// The window holds a scroll area whose content keeps the controls at their pixel positions, with
// no layout to move them. The content is at least as large as the scroll range, which counts the
// buttons only: when the window is smaller than that, the scroll area shows its bars; the edit
// area, which reaches further, is cut off where the window ends.
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenuBar>
#include <QMoveEvent>
#include <QScrollArea>

#include "QtCommon.h"

// ---- The window ---------------------------------------------------------------------------------

void FormWindow::closeEvent(QCloseEvent* event) {
  event->ignore();  // the program's end takes the window along
  Guarded([&] { form_.Close(); });
}

// A window manager that frames the window moves it into its frame, and from then on Qt knows the
// frame's margins (_NET_FRAME_EXTENTS, or the frame window's own geometry).
void FormWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  FitIntoFrame();
}

// The outer size becomes the stored one and the client area what is left inside the frame, as
// the window has on Windows. Without a window manager there is no frame: the client area keeps
// the stored size. Only the first frame counts: later sizes are the user's.
void FormWindow::FitIntoFrame() {
  if (fittedIntoFrame_ || !isVisible())
    return;
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frame.isNull())
    return;
  fittedIntoFrame_ = true;
  resize(QSize(form_.Width, form_.Height) - frame);
}

// ---- Creation -----------------------------------------------------------------------------------

namespace {

void AddMenuItems(QWidget& menu, const TMenuItem& parent) {
  for (TMenuItem* item : parent.VisibleItems()) {
    const QString caption = FromUtf8(item->Caption);
    if (item->IsSeparator()) {
      auto* separator = new QAction(&menu);
      separator->setSeparator(true);
      menu.addAction(separator);
    } else if (!item->Items().empty()) {
      auto* submenu = new QMenu(caption, &menu);
      AddMenuItems(*submenu, *item);
      menu.addAction(submenu->menuAction());
    } else {
      auto* action = new QAction(caption, &menu);
      QObject::connect(action, &QAction::triggered, [item] { Guarded([item] { item->Click(); }); });
      menu.addAction(action);
    }
  }
}

}  // namespace

void TForm::Peer::Create() {
  auto created = std::make_unique<FormWindow>(form);
  created->setWindowTitle(FromUtf8(form.Caption));
  if (!form.Icon.empty())
    created->setWindowIcon(QIcon(FromUtf8(":/" + form.Icon + ".png")));

  const int dpi = ScreenDpi();
  form.ScaleFontToScreen(dpi);
  const QFont font = FontFor(form.Font());
  const TSize range = form.ScaleControls(
      QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("0")).height(), dpi);

  auto* scroller = new QScrollArea(created.get());
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->setWidgetResizable(true);
  if (!form.AutoScroll) {
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  auto* content = new QWidget;
  content->setMinimumSize(range.Width, range.Height);
  content->setFont(font);
  QPalette background = content->palette();
  background.setColor(QPalette::Window, ToQColor(form.Color));
  content->setPalette(background);
  content->setAutoFillBackground(true);
  scroller->setWidget(content);
  created->setCentralWidget(scroller);

  window = std::move(created);
  BuildMenu();
  CreateControls(*content);
  // The stored bounds are those of the outer frame. Until a window manager puts its frame around
  // the window, the client area has the stored size (FormWindow::FitIntoFrame).
  window->move(form.Left, form.Top);
  window->resize(form.Width, form.Height);
  // A focused control shows its focus mark after a click as after Tab. Qt's styles draw the mark
  // only in a window marked as one whose focus moved by the keyboard, a mark that a click takes
  // away: every move of the focus in the window marks it again.
  FormWindow* shown = window.get();
  QObject::connect(qApp, &QApplication::focusChanged, shown, [shown](QWidget*, QWidget* now) {
    if (now && now->window() == shown)
      shown->setAttribute(Qt::WA_KeyboardFocusChange);
  });
}

// An empty bar is no bar on Qt (TMainMenu::Items): the window gets its menu bar widget only for
// an item to show.
void TForm::Peer::BuildMenu() {
  if (form.Menu && !form.Menu->Items().VisibleItems().empty())
    AddMenuItems(*window->menuBar(), form.Menu->Items());
}

void TForm::Peer::CreateControls(QWidget& content) {
  for (TControl* control : form.ChildControls())
    if (ControlPeer* peer = PeerOf(*control))
      peer->CreateWidgetIn(content);
  const std::vector<TControl*> order = TabOrder();
  for (std::size_t i = 1; i < order.size(); ++i)
    QWidget::setTabOrder(PeerOf(*order[i - 1])->widget, PeerOf(*order[i])->widget);
  // The first control in tab order has the focus when the window is first activated.
  if (!order.empty())
    PeerOf(*order.front())->widget->setFocus();
}

// Tab visits the controls whose widgets are there.
std::vector<TControl*> TForm::Peer::TabOrder() const {
  return form.TabSequence([](TControl& control) {
    ControlPeer* peer = PeerOf(control);
    return peer && peer->widget;
  });
}

// ---- TForm --------------------------------------------------------------------------------------

PeerPtr<TForm::Peer> TForm::NewPeer(TForm& form) {
  return MakePeer<Peer>(form);
}

void TForm::DoCreateHandle() {
  peer_->Create();
}

void TForm::DoShow() {
  peer_->window->show();
  peer_->window->activateWindow();
}

void TForm::DoHide() {
  peer_->window->hide();
}
