// The backend-independent half of the standard dialogs and boxes: their placement, filters, and
// what a dialog remembers.
#include "Dialogs.h"

namespace {

// "*.txt" and ".txt" name the extension "txt", which is what the platform's dialogs expect.
std::string BareExtension(const std::string& ext) {
  // Strips the whole leading run of stars and dots; a string of nothing else gives an empty
  // extension, since substr would throw on npos.
  std::size_t start = ext.find_first_not_of("*.");
  return start == std::string::npos ? std::string{} : ext.substr(start);
}

}  // namespace

// On a 1920 by 1080 monitor at 0,0, a 600 by 400 window goes to 660,226: 680 free rows, divided by
// 3 and cut to an integer.
TPoint DialogPosition(const TRect& monitor, int width, int height) {
  return {monitor.Left + (monitor.Width - width) / 2, monitor.Top + (monitor.Height - height) / 3};
}

TPoint NoticePosition(const TRect& monitor, int width, int height) {
  return {monitor.Left + (monitor.Width - width) / 2, monitor.Top + (monitor.Height - height) / 2};
}

int NoticeTextWidth(const TRect& screen) {
  return screen.Width / 2;
}

std::vector<TFilterEntry> ParseFilter(const std::string& filter) {
  std::vector<TFilterEntry> entries;
  std::size_t pos = 0;
  while (pos < filter.size()) {
    std::size_t bar = filter.find('|', pos);
    // A last description with no bar after it has no pattern and is dropped.
    if (bar == std::string::npos)
      break;
    std::size_t end = filter.find('|', bar + 1);
    // The last pattern needs no closing bar: in "A|*.a|B|*.b" the second entry ends at the size,
    // 11, and pos becomes 12, which ends the loop.
    if (end == std::string::npos)
      end = filter.size();
    entries.push_back({filter.substr(pos, bar - pos), filter.substr(bar + 1, end - bar - 1)});
    pos = end + 1;
  }
  return entries;
}

// Open and save dialogs share this path; only kind_ tells them apart.
bool TOpenDialog::Execute() {
  const Request request{kind_ == Kind::Save,
                        ParseFilter(Filter),
                        FilterIndex,
                        BareExtension(DefaultExt),
                        Title,
                        InitialDir,
                        FileName,
                        Options};
  std::optional<Answer> answer = DoExecute(request);
  // The fields are written only past this point, so a cancelled run keeps them.
  if (!answer)
    return false;
  FileName = std::move(answer->fileName);
  FilterIndex = answer->filterIndex;
  return true;
}

TPrintDialog::TPrintDialog(TComponent* owner) : TComponent(owner), peer_(NewPeer(*this)) {}

TPrintDialog::~TPrintDialog() = default;

bool TColorDialog::Execute() {
  std::optional<Answer> answer = DoExecute();
  if (!answer)
    return false;
  Color = answer->color;
  CustomColors = answer->customColors;
  return true;
}
