// The standard dialogs and the notice box on Qt. Sections: the file dialogs; the colour dialog;
// the print dialog; the notice box.
//
// The dialogs are Qt's own, never the desktop's: those would keep the names of the files opened
// in the user's home, and the program keeps nothing. Each is modal to the whole program, owned by
// the window that is active, and placed by the rule of PlaceOnMainMonitor.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "QtCommon.h"

// ---- The file dialogs ---------------------------------------------------------------------------

namespace {

// A filter entry as Qt shows and applies it: the patterns in brackets after the description.
// "*.*" is how Windows says "every file"; here that is "*", since a name without a period
// matches no "*.*".
QString FilterText(const TFilterEntry& entry) {
  QString patterns = FromUtf8(entry.pattern).replace(';', ' ');
  if (patterns == QLatin1String("*.*"))
    patterns = QStringLiteral("*");
  QString description = FromUtf8(entry.description);
  const qsizetype bracket = description.indexOf(QLatin1String(" ("));
  if (bracket >= 0)
    description.truncate(bracket);
  return description + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

// The folder a file dialog shows first: `folder`, or where Qt cannot read its path, the nearest
// folder above it that Qt can. Qt reads file names as UTF-8 and passes over those that are not: a
// folder with such a name would make the dialog start at the list of drives instead.
std::filesystem::path ReadableFolder(std::filesystem::path folder) {
  while (folder.has_relative_path() && ToPath(FromPath(folder)) != folder)
    folder = folder.parent_path();
  return folder;
}

}  // namespace

std::optional<TOpenDialog::Answer> TOpenDialog::DoExecute(const Request& request) {
  QFileDialog dialog(OwnerWindow());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.options.Contains(ofFileMustExist) ? QFileDialog::ExistingFile
                                                               : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.options.Contains(ofOverwritePrompt));
  if (!request.title.empty())
    dialog.setWindowTitle(FromUtf8(request.title));
  if (!request.defaultExt.empty())
    dialog.setDefaultSuffix(FromUtf8(request.defaultExt));
  QStringList filters;
  for (const TFilterEntry& entry : request.filter)
    filters << FilterText(entry);
  dialog.setNameFilters(filters);
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.filterIndex - 1]);
  std::filesystem::path folder =
      request.fileName.has_parent_path() ? request.fileName.parent_path() : request.initialDir;
  std::error_code noCurrentFolder;
  if (folder.empty())
    folder = std::filesystem::current_path(noCurrentFolder);
  if (!folder.empty())
    dialog.setDirectory(FromPath(ReadableFolder(folder)));
  if (!request.fileName.empty())
    dialog.selectFile(FromPath(request.fileName.filename()));
  PlaceOnMainMonitor(dialog);
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  const qsizetype filterIndex = filters.indexOf(dialog.selectedNameFilter());
  return Answer{ToPath(dialog.selectedFiles().first()),
                filterIndex >= 0 ? static_cast<int>(filterIndex) + 1 : request.filterIndex};
}

// ---- The colour dialog --------------------------------------------------------------------------
// Qt keeps one set of custom colours for the whole program: each dialog puts its own in before it
// opens and takes them back on OK. An empty slot shows white, and stays empty unless the user
// puts another colour there.

std::optional<TColorDialog::Answer> TColorDialog::DoExecute() {
  const QColor empty(Qt::white);
  for (int slot = 0; slot < QColorDialog::customCount(); ++slot) {
    const TColor custom = CustomColors[static_cast<std::size_t>(slot)];
    QColorDialog::setCustomColor(slot, custom == kNoCustomColor ? empty : ToQColor(custom));
  }
  QColorDialog dialog(ToQColor(Color), OwnerWindow());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  PlaceOnMainMonitor(dialog);
  if (RunModal(dialog) != QDialog::Accepted)
    return std::nullopt;
  Answer answer{FromQColor(dialog.selectedColor()), CustomColors};
  for (int slot = 0; slot < QColorDialog::customCount(); ++slot) {
    TColor& custom = answer.customColors[static_cast<std::size_t>(slot)];
    const QColor shown = QColorDialog::customColor(slot);
    if (custom != kNoCustomColor || shown != empty)
      custom = FromQColor(shown);
  }
  return answer;
}

// ---- The print dialog ---------------------------------------------------------------------------

namespace {

// "Print to File" proposes print.pdf in the home folder (or in the current folder where that lies
// inside it). Qt adds the file's name only under X11, and leaves the folder alone elsewhere (on
// Wayland), which a print cannot write.
void ProposeAFileToPrintTo(QPrintDialog& dialog) {
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
  if (name && name->text().endsWith(QLatin1Char('/')))
    name->setText(name->text() + QStringLiteral("print.pdf"));
}

}  // namespace

PeerPtr<TPrintDialog::Peer> TPrintDialog::NewPeer(TPrintDialog&) {
  return MakePeer<Peer>();
}

bool TPrintDialog::Execute() {
  if (!peer_->printer)
    peer_->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(peer_->printer.get(), OwnerWindow());
  // The whole text is printed: the dialog offers no selection, and a range of pages only where
  // CUPS picks the pages out of the job itself.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  ProposeAFileToPrintTo(dialog);
  PlaceOnMainMonitor(dialog);
  peer_->chosen = RunModal(dialog) == QDialog::Accepted;
  return peer_->chosen;
}

// ---- The notice box -----------------------------------------------------------------------------

namespace {

// The text, wrapped at NoticeTextWidth, above one "OK" button that Enter and Esc press
// too; captioned with the application title and centred on the screen. Screen readers meet it as
// they meet the question box: an alert, named by its caption, whose label they read, announced
// when it shows. It has no description: that would be read as well, the text a second time.
class NoticeBox : public QDialog {
 public:
  explicit NoticeBox(const std::string& text) : QDialog(OwnerWindow()) {
    // Asked before the application's own factory, which each application object installs anew.
    QAccessible::removeFactory(AccessibleOf);
    QAccessible::installFactory(AccessibleOf);
    setWindowTitle(FromUtf8(ApplicationTitle()));
    auto* label = new QLabel(FromUtf8(text), this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    MakeRoomForTitle(*this);

    const QScreen* screen =
        MainWindow() ? MainWindow()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const TRect shownArea{area.left(), area.top(), area.width(), area.height()};
    const QRect wrapped =
        label->fontMetrics().boundingRect(QRect(0, 0, NoticeTextWidth(shownArea), 0),
                                          Qt::TextWordWrap | Qt::TextExpandTabs, label->text());
    label->setFixedWidth(wrapped.width());
    adjustSize();
    const TPoint place = NoticePosition(shownArea, width(), height());
    move(place.X, place.Y);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    QAccessibleEvent shown(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
  }

 private:
  // Qt asks the factories by the class names of the object's ancestry; this class has no name of
  // its own, so it is asked as a QDialog.
  static QAccessibleInterface* AccessibleOf(const QString&, QObject* object) {
    auto* box = dynamic_cast<NoticeBox*>(object);
    return box ? new QAccessibleWidget(box, QAccessible::AlertMessage) : nullptr;
  }
};

}  // namespace

// Esc rejects the box, which is as good as OK: both dismiss it.
void ShowMessage(const std::string& text) {
  NoticeBox box(text);
  RunModal(box);
}
