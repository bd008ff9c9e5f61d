// Keys in the native lumtex's window, each timed from its press until the event loop is idle with
// the repaint that shows it done: typing at the start, middle and end of 256 MiB of prose and of
// one 16 MiB line, Ctrl+Home across the whole text and the first key after it, and word moves and a
// double click over a 16 MiB run without blanks. The text is loaded as Open loads it; the caret is
// put in place through the editor, untimed; every timed key goes through the window as the X
// server's input does. Prints one markdown table row per step: the best, the median and the worst
// of its runs, and the best over a memcpy of the text's size in the same process. Usage:
// lumtex_qt_key_bench (needs DISPLAY).
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchText.h"
#include "Forms.h"
#include "MemoEditor.h"
#include "QtCommon.h"
#include "RunUntilIdle.h"
#include "TextFile.h"
#include "Unit1.h"
#include "support/Files.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 10;

// The time of `input` until the loop is idle again, in ms.
template <class Input>
double Timed(Input&& input) {
  const Clock::time_point start = Clock::now();
  input();
  RunUntilIdle();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The best of a few memcpys of `size` bytes between two buffers already in memory, in ms.
double MemcpyMs(std::size_t size) {
  std::vector<char> from(size, 'a'), to(size, 'b');
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const Clock::time_point start = Clock::now();
    std::memcpy(to.data(), from.data(), size);
    asm volatile("" : : "r"(to.data()) : "memory");  // the copy is kept
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

double memcpyMs = 1;  // of the text loaded last

void Row(const std::string& document, const std::string& step, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("| %s | %s | %.2f | %.2f | %.2f | %.3f |\n", document.c_str(), step.c_str(),
              times.front(), times[times.size() / 2], times.back(), times.front() / memcpyMs);
  std::fflush(stdout);
}

class Window {
 public:
  Window() {
    application_.CreateForm(Form1);
    Form1->Show();
    memo_ = PeerOf(*Form1->Memo1)->widget;
    while (!memo_->window()->isActiveWindow())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QTest::mouseClick(memo_->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      memo_->mapTo(memo_->window(), memo_->rect().center()));
    RunUntilIdle();
  }

  void Load(const std::string& text) {
    const support::TempFolder folder;
    support::WriteBytes(folder / "keys.txt", text);
    LoadTextFile(Form1->Memo1->Lines(), folder / "keys.txt");
    RunUntilIdle();
    memcpyMs = MemcpyMs(Editor().Text().Length());
  }

  MemoEditor& Editor() { return EditorOf(*Form1->Memo1); }

  void PutCaret(std::size_t at) {
    Editor().Select(at, at);
    RunUntilIdle();
  }

  double Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return Timed([&] { QTest::keyClick(memo_->window()->windowHandle(), key, modifiers); });
  }

  double DoubleClick() {
    const QPoint at = memo_->mapTo(memo_->window(), memo_->rect().center());
    return Timed([&] {
      QTest::mouseDClick(memo_->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    });
  }

  // Keys typed at `at`, the first untimed (it moves the room for edits there).
  void Typing(const std::string& document, const std::string& where, std::size_t at) {
    PutCaret(at);
    Key(Qt::Key_X);
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run)
      times.push_back(Key(Qt::Key_X));
    Row(document, "a key at the " + where, times);
  }

 private:
  TApplication application_;
  QWidget* memo_ = nullptr;
};

}  // namespace

int main() {
  Window window;
  std::printf(
      "| document | step | best ms | median ms | worst ms | best x memcpy |\n"
      "|---|---|---:|---:|---:|---:|\n");

  const std::string prose = "256 MiB LF";
  window.Load(bench::MakeText(256 * bench::kMiB, bench::Breaks::Lf, true));
  const std::size_t length = window.Editor().Text().Length();
  window.Typing(prose, "start", 0);
  window.Typing(prose, "middle", length / 2);
  window.Typing(prose, "end", length);
  std::vector<double> jumps, keys;
  for (int run = 0; run < kRuns / 2; ++run) {
    window.Key(Qt::Key_End, Qt::ControlModifier);
    window.Key(Qt::Key_X);
    jumps.push_back(window.Key(Qt::Key_Home, Qt::ControlModifier));
    keys.push_back(window.Key(Qt::Key_X));
  }
  Row(prose, "Ctrl+Home from the end, after a key there", jumps);
  Row(prose, "the first key at the start after it", keys);
  std::vector<double> right, left;
  window.PutCaret(length / 2);
  for (int run = 0; run < kRuns; ++run) {
    right.push_back(window.Key(Qt::Key_Right, Qt::ControlModifier));
    left.push_back(window.Key(Qt::Key_Left, Qt::ControlModifier));
  }
  Row(prose, "Ctrl+Right, Ctrl+Left in the middle: Ctrl+Right", right);
  Row(prose, "Ctrl+Right, Ctrl+Left in the middle: Ctrl+Left", left);

  const std::string line = "16 MiB, one line";
  window.Load(bench::MakeText(16 * bench::kMiB, bench::Breaks::None, true));
  const std::size_t lineLength = window.Editor().Text().Length();
  window.Typing(line, "start", 0);
  window.Typing(line, "middle", lineLength / 2);
  window.Typing(line, "end", lineLength);

  const std::string run = "16 MiB without blanks";
  window.Load(std::string(16 * bench::kMiB, 'a'));
  right.clear();
  left.clear();
  std::vector<double> doubleClicks;
  for (int step = 0; step < kRuns; ++step) {
    window.PutCaret(0);
    right.push_back(window.Key(Qt::Key_Right, Qt::ControlModifier));
    left.push_back(window.Key(Qt::Key_Left, Qt::ControlModifier));
    window.PutCaret(0);
    doubleClicks.push_back(window.DoubleClick());
    QTest::qWait(QApplication::doubleClickInterval() + 10);  // the next click starts afresh
  }
  Row(run, "Ctrl+Right from its start (to its end)", right);
  Row(run, "Ctrl+Left from its end (to its start)", left);
  Row(run, "a double click in the view (selects it all)", doubleClicks);
  std::fflush(stdout);
  std::_Exit(0);  // freeing the texts is not measured
}
