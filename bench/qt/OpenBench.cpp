// Opens large files in the native lumtex's window and in a bare QPlainTextEdit, each in a fresh
// process, and prints for each file the time from the open until the event loop is idle again (the
// text laid out and painted), the peak memory of the process and of its empty window, the time of a
// key typed until the screen shows it, and the CPU that the idle program uses.
//
// Lumtex opens a file as a user does: Ctrl+O in the edit area runs its Open command, the file's
// name is typed into its file dialog, and the clock starts at the Enter that accepts it. The bare
// widget, of the edit area's size and font, gets the same text as a QString made before the clock
// starts, through setPlainText alone. The edit area is reached only as the memo's widget, so the
// benchmark measures whatever widget the program shows there.
//
// Usage: lumtex_qt_open_bench [--limit=SECONDS] [FILE=RUNS ...]   (needs DISPLAY)
//   FILE is 4, 16, 64 or 256 (MiB of prose with LF breaks) or "line" (one 16 MiB line); each time
//   is the best of RUNS. Without FILE=RUNS: 4=3 16=3 64=2 256=1 line=1 memory=1. A step of a run
//   (the open, the keys, the idle span) that goes on for longer than the limit (default 120 s) is
//   killed. "memory" (its RUNS not used) measures what stays resident after New and of files cut
//   at a NUL (MeasureLumtexMemory), printed as {"memory": label, "mib", "kept_mib", "lumtex": SIDE}
//   with SIDE's figures "window_mib", "empty_mib", "open_mib", "new_mib", "cut_mib" resident.
// Prints one JSON object per file: {"file", "mib", "runs", "limit_s", "keys" (where keys were
// typed: "none", "end" or "end mid"), "lumtex": SIDE, "bare": SIDE}
// with each SIDE {"open_ms", "peak_mib", "empty_mib", "dialog_mib" (the peak with the open dialog
// up, before its Enter), "end_key_ms", "mid_key_ms", "mid_scroll_percent",
// "idle_cpu_percent", "timed_out", "failure"}, the figures that were measured; progress goes to the
// error output.
//
// Sections: measuring; input; the keys and the idle program; lumtex's process; the bare widget's
// process; running a process with a time limit; the files and the table.
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BenchText.h"
#include "CodePage1250.h"
#include "Forms.h"
#include "QtCommon.h"
#include "RunUntilIdle.h"
#include "Unit1.h"
#include "support/Files.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Keys typed at each place; the figure is the best of them.
constexpr int kKeys = 10;
// How long the idle program is watched.
constexpr auto kIdleSpan = 3s;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ---- Measuring ----------------------------------------------------------------------------------
// A measuring process prints one line per figure ("name value"), and "step name" before each timed
// step, so that the driving process knows which step a time limit stopped.

void Report(const char* name, double value) {
  std::printf("%s %.3f\n", name, value);
  std::fflush(stdout);
}

void Begin(const char* step) {
  std::printf("step %s\n", step);
  std::fflush(stdout);
}

// Ends the measuring process at once: what is left (freeing hundreds of MiB of text) is not
// measured. A failure names what went wrong.
[[noreturn]] void Finish(const std::string& failure = {}) {
  if (!failure.empty())
    std::printf("failed %s\n", failure.c_str());
  std::fflush(stdout);
  std::_Exit(failure.empty() ? 0 : 1);
}

// A size in KiB from /proc/self/status: "VmHWM:" the highest resident size of this process so
// far, "VmRSS:" its resident size now.
long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::strtol(line.c_str() + field.size(), nullptr, 10);
  return 0;
}

long PeakKiB() {
  return StatusKiB("VmHWM:");
}

long ResidentKiB() {
  return StatusKiB("VmRSS:");
}

// The CPU time of this process so far, all its threads, user and system.
double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// ---- Input --------------------------------------------------------------------------------------
// Keys and clicks go to a window through Qt's window system interface, the path of the X server's
// own input, and from the window to its focused widget.

QWindow* WindowOf(QWidget* widget) {
  return widget->window()->windowHandle();
}

void Click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  QWidget* window = widget->window();
  QTest::mouseClick(window->windowHandle(), button, Qt::NoModifier, widget->mapTo(window, at));
}

void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(WindowOf(widget), key, modifiers);
}

void Type(QWidget* widget, const std::string& text) {
  for (const char c : text)
    QTest::keyClick(WindowOf(widget), c);
}

void WaitUntilActive(QWidget* window) {
  while (!window->isActiveWindow())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// ---- The keys and the idle program --------------------------------------------------------------

// Where keys are typed after the open: at the text's end only, or in its middle too.
enum class Keys { None, End, EndAndMiddle };

// Types one key into `edit`, which has the focus, and gives the time from the key's press until
// the event loop is idle again, the repaint that shows it done.
double TimedKey(QWidget* edit) {
  const Clock::time_point start = Clock::now();
  QTest::keyClick(WindowOf(edit), 'x');
  RunUntilIdle();
  return MsSince(start);
}

QScrollBar* VerticalBar(QWidget* edit) {
  for (QScrollBar* bar : edit->findChildren<QScrollBar*>())
    if (bar->orientation() == Qt::Vertical && bar->isVisible())
      return bar;
  Finish("the edit area shows no vertical scroll bar");
}

// Types keys at the end of the text (after Ctrl+End) and, if asked, in its middle: a middle click
// on the vertical scroll bar takes the view there, as a drag of its handle would, and a click in
// the middle of the edit area puts the caret there. Then watches the idle program with the focus
// in the edit area.
void MeasureKeys(QWidget* edit, Keys keys) {
  if (keys == Keys::None)
    return;
  if (QApplication::focusWidget() != edit)
    Finish("the edit area does not have the focus");
  Begin("end_key");
  Press(edit, Qt::Key_End, Qt::ControlModifier);
  RunUntilIdle();
  for (int key = 0; key < kKeys; ++key)
    Report("end_key_ms", TimedKey(edit));
  if (keys == Keys::EndAndMiddle) {
    Begin("mid_key");
    QScrollBar* bar = VerticalBar(edit);
    Click(bar, bar->rect().center(), Qt::MiddleButton);
    RunUntilIdle();
    Report("mid_scroll_percent", 100.0 * bar->value() / std::max(1, bar->maximum()));
    Click(edit, edit->rect().center());
    RunUntilIdle();
    for (int key = 0; key < kKeys; ++key)
      Report("mid_key_ms", TimedKey(edit));
  }
  Begin("idle_cpu");
  const double cpuBefore = CpuSeconds();
  const Clock::time_point start = Clock::now();
  QEventLoop loop;
  QTimer::singleShot(kIdleSpan, &loop, &QEventLoop::quit);
  loop.exec();
  Report("idle_cpu_percent", 100 * (CpuSeconds() - cpuBefore) / (MsSince(start) / 1000));
}

// ---- Lumtex's process ---------------------------------------------------------------------------

// Answers the open dialog as a user does once it is up: types the file's name into its name field
// and presses Enter, which is when the open's clock starts. Any other dialog or box that comes up
// (a notice that the open failed) ends the measurement with its text.
class DialogAnswer {
 public:
  explicit DialogAnswer(std::string name) : name_(std::move(name)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start(10ms);
  }

  Clock::time_point Entered() const { return entered_; }

 private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
      return;
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      Finish("a box came up: " + (box ? box->text() : modal->windowTitle()).toStdString());
    }
    if (answered_)
      return;
    answered_ = true;
    WaitUntilActive(dialog);
    RunUntilIdle();
    Type(dialog, name_);
    RunUntilIdle();
    Report("dialog_kib", static_cast<double>(PeakKiB()));
    entered_ = Clock::now();
    Press(dialog, Qt::Key_Return);
  }

  std::string name_;
  QTimer timer_;
  bool answered_ = false;
  Clock::time_point entered_;
};

// Makes lumtex's main window in `application`, shows it and clicks into its edit area, which it
// gives once the program is idle.
QWidget* ShowLumtex(TApplication& application) {
  application.CreateForm(Form1);
  Form1->Show();
  QWidget* memo = PeerOf(*Form1->Memo1)->widget;
  WaitUntilActive(memo->window());
  Click(memo, memo->rect().center());
  RunUntilIdle();
  return memo;
}

// Runs lumtex's start (the application, its main window shown) and opens `file`, which is in the
// current folder, where the open dialog starts. The edit area must then hold `length` bytes.
void MeasureLumtex(const std::string& file, std::size_t length, Keys keys) {
  TApplication application;
  QWidget* memo = ShowLumtex(application);
  std::printf("size %d %d\nfont %s\n", memo->width(), memo->height(),
              memo->font().toString().toStdString().c_str());
  Report("empty_kib", static_cast<double>(PeakKiB()));
  Begin("open");
  Clock::time_point entered;
  {
    DialogAnswer answer(file);
    Press(memo, Qt::Key_O, Qt::ControlModifier);  // returns once the Open command has ended
    entered = answer.Entered();
  }
  RunUntilIdle();
  Report("open_ms", MsSince(entered));
  Report("peak_kib", static_cast<double>(PeakKiB()));
  if (const std::size_t held = Form1->Memo1->Lines().TextLength(); held != length)
    Finish("the edit area holds " + std::to_string(held) + " bytes, not " + std::to_string(length));
  MeasureKeys(memo, keys);
  Finish();
}

// Opens `file` through the open dialog, as MeasureLumtex does, and waits until the program is idle.
void Open(QWidget* memo, const std::string& file) {
  DialogAnswer answer(file);
  Press(memo, Qt::Key_O, Qt::ControlModifier);
  RunUntilIdle();
}

// Ctrl+N, its question answered Yes.
void New(QWidget* memo) {
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&timer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
      return;
    timer.stop();
    box->button(QMessageBox::Yes)->click();
  });
  timer.start(10ms);
  Press(memo, Qt::Key_N, Qt::ControlModifier);  // returns once the New command has ended
  RunUntilIdle();
}

// What stays resident of a text: the empty window after an open dialog and New (the dialog's
// libraries stay loaded), then after opening `file` and New, then with `cutFile` open (cut at a
// NUL: the edit area must hold `cutLength` bytes).
void MeasureLumtexMemory(const std::string& file, const std::string& cutFile,
                         std::size_t cutLength) {
  TApplication application;
  QWidget* memo = ShowLumtex(application);
  Report("window_kib", static_cast<double>(ResidentKiB()));
  Open(memo, "small.txt");
  New(memo);
  Report("empty_kib", static_cast<double>(ResidentKiB()));
  Open(memo, file);
  Report("open_kib", static_cast<double>(ResidentKiB()));
  New(memo);
  Report("new_kib", static_cast<double>(ResidentKiB()));
  Open(memo, cutFile);
  Report("cut_kib", static_cast<double>(ResidentKiB()));
  if (const std::size_t held = Form1->Memo1->Lines().TextLength(); held != cutLength)
    Finish("the edit area holds " + std::to_string(held) + " bytes, not " +
           std::to_string(cutLength));
  Finish();
}

// ---- The bare widget's process ------------------------------------------------------------------

// A QPlainTextEdit of the edit area's size and font (as QFont::toString gives it), with no wrap
// and both scroll bars always shown, as the edit area has them, opens `file`.
void MeasureBare(const std::string& file, int width, int height, const QString& font, Keys keys) {
  int argc = 1;
  char name[] = "bare";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  QPlainTextEdit edit;
  edit.setLineWrapMode(QPlainTextEdit::NoWrap);
  edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont face;
  face.fromString(font);
  edit.setFont(face);
  edit.resize(width, height);
  edit.show();
  edit.activateWindow();
  WaitUntilActive(&edit);
  Click(&edit, edit.rect().center());
  RunUntilIdle();
  Report("empty_kib", static_cast<double>(PeakKiB()));
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  WidenCp1250(bytes, reinterpret_cast<char16_t*>(text.data()));
  RunUntilIdle();
  Begin("open");
  const Clock::time_point start = Clock::now();
  edit.setPlainText(text);
  RunUntilIdle();
  Report("open_ms", MsSince(start));
  Report("peak_kib", static_cast<double>(PeakKiB()));
  MeasureKeys(&edit, keys);
  Finish();
}

// ---- Running a process with a time limit --------------------------------------------------------

// What one measuring process printed: its figures by name (a figure printed again, as each key's
// time is, adds to its list), its texts, the step that overran the limit, and its failure.
struct Run {
  std::map<std::string, std::vector<double>> figures;
  std::map<std::string, std::string> texts;
  std::string timedOut;
  std::string failure;

  std::optional<double> Best(const std::string& name) const {
    const auto found = figures.find(name);
    if (found == figures.end())
      return std::nullopt;
    return *std::min_element(found->second.begin(), found->second.end());
  }
};

void Take(Run& run, const std::string& line, std::string& step) {
  const std::size_t space = line.find(' ');
  const std::string name = line.substr(0, space);
  const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
  if (name == "step")
    step = value;
  else if (name == "failed")
    run.failure = value;
  else if (name == "size" || name == "font")
    run.texts[name] = value;
  else
    run.figures[name].push_back(std::strtod(value.c_str(), nullptr));
}

// Runs this program with `arguments` in `folder`, its error output dropped, and reads its figures.
// When a step goes on for `limit` without printing anything, the process is killed.
Run RunMeasuring(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                 std::chrono::seconds limit) {
  Run run;
  int ends[2];
  if (::pipe(ends) != 0) {
    run.failure = "no pipe";
    return run;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    if (!std::freopen("/dev/null", "w", stderr) || ::chdir(folder.c_str()) != 0)
      std::_Exit(127);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    std::_Exit(127);
  }
  ::close(ends[1]);
  std::string pending, step = "start";
  Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) {
      ::kill(pid, SIGKILL);
      run.timedOut = step;
      break;
    }
    pollfd output{ends[0], POLLIN, 0};
    if (::poll(&output, 1, static_cast<int>(left.count())) <= 0)
      continue;
    char chunk[4096];
    const ssize_t got = ::read(ends[0], chunk, sizeof chunk);
    if (got <= 0)
      break;
    pending.append(chunk, static_cast<std::size_t>(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      Take(run, pending.substr(0, end), step);
      pending.erase(0, end + 1);
      deadline = Clock::now() + limit;
    }
  }
  ::close(ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (run.timedOut.empty() && run.failure.empty() &&
      !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
    run.failure = "ended with status " + std::to_string(status);
  return run;
}

// ---- The files and the table --------------------------------------------------------------------

struct BenchFile {
  std::string label;  // as the table shows it
  std::string key;    // as the command line names it
  std::size_t mib;
  bench::Breaks breaks;
  Keys keys;
};

const BenchFile kFiles[] = {
    {"4 MiB LF", "4", 4, bench::Breaks::Lf, Keys::None},
    {"16 MiB LF", "16", 16, bench::Breaks::Lf, Keys::None},
    {"64 MiB LF", "64", 64, bench::Breaks::Lf, Keys::None},
    {"256 MiB LF", "256", 256, bench::Breaks::Lf, Keys::EndAndMiddle},
    {"16 MiB, one line", "line", 16, bench::Breaks::None, Keys::End},
};

// `text` as a JSON string.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\')
      quoted += '\\';
    quoted += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  }
  return quoted + "\"";
}

// The best figures of one side over its runs (the highest for peaks and for the idle CPU use), as
// a JSON object.
std::string Summary(const std::vector<Run>& runs) {
  std::map<std::string, double> best;
  std::string timedOut, failure;
  for (const Run& run : runs) {
    for (const auto& [name, values] : run.figures) {
      const bool highest = name.ends_with("_kib") || name == "idle_cpu_percent";
      const double value = highest ? *std::max_element(values.begin(), values.end())
                                   : *std::min_element(values.begin(), values.end());
      const auto [at, fresh] = best.emplace(name, value);
      if (!fresh)
        at->second = highest ? std::max(at->second, value) : std::min(at->second, value);
    }
    if (!run.timedOut.empty() && timedOut.empty())
      timedOut = run.timedOut;
    if (!run.failure.empty() && failure.empty())
      failure = run.failure;
  }
  std::string json = "{";
  const auto add = [&json](const std::string& name, const std::string& value) {
    json += (json.size() > 1 ? ", \"" : "\"") + name + "\": " + value;
  };
  for (const auto& [name, value] : best) {
    const bool kib = name.ends_with("_kib");
    char number[32];
    std::snprintf(number, sizeof number, "%.3f", kib ? value / 1024 : value);
    add(kib ? name.substr(0, name.size() - 4) + "_mib" : name, number);
  }
  if (!timedOut.empty())
    add("timed_out", Quoted(timedOut));
  if (!failure.empty())
    add("failure", Quoted(failure));
  return json + "}";
}

void Progress(const BenchFile& file, const char* side, int run, const Run& measured) {
  std::fprintf(stderr, "%s, %s, run %d: ", file.label.c_str(), side, run);
  if (const auto open = measured.Best("open_ms"))
    std::fprintf(stderr, "open %.0f ms", *open);
  if (!measured.timedOut.empty())
    std::fprintf(stderr, " %s over the limit", measured.timedOut.c_str());
  if (!measured.failure.empty())
    std::fprintf(stderr, " failed: %s", measured.failure.c_str());
  std::fprintf(stderr, "\n");
}

// The memory a text keeps after New, and a text cut at a NUL holds: files of `mib` MiB of prose,
// one whole, one cut after "hello" and one cut at a quarter, each in a fresh process.
void DriveMemory(const std::filesystem::path& folder, std::size_t mib, std::chrono::seconds limit) {
  const std::string text = bench::MakeText(mib * bench::kMiB, bench::Breaks::Lf, true);
  const auto crLfLength = [](std::string_view lf) {
    return lf.size() + static_cast<std::size_t>(std::count(lf.begin(), lf.end(), '\n'));
  };
  support::WriteBytes(folder / "small.txt", "a line\n");
  support::WriteBytes(folder / "whole.txt", text);
  const std::string quarter = text.substr(0, text.size() / 4);
  const struct {
    const char* label;
    std::string name;
    std::string head;
  } cuts[] = {{"hello, a NUL", "cut-hello.txt", std::string("hello", 6)},
              {"a quarter, a NUL", "cut-quarter.txt", quarter + '\0'}};
  for (const auto& cut : cuts) {
    support::WriteBytes(folder / cut.name, cut.head + text);
    const std::size_t kept = crLfLength(std::string_view(cut.head).substr(0, cut.head.size() - 1));
    const Run run = RunMeasuring(
        {"lumtex_qt_open_bench", "--lumtex-memory", "whole.txt", cut.name, std::to_string(kept)},
        folder, limit);
    std::filesystem::remove(folder / cut.name);
    std::fprintf(stderr, "memory, %zu MiB, %s%s%s\n", mib, cut.label,
                 run.failure.empty() ? "" : ": failed: ", run.failure.c_str());
    std::printf("{\"memory\": \"%s\", \"mib\": %zu, \"kept_mib\": %.3f, \"lumtex\": %s}\n",
                cut.label, mib, static_cast<double>(kept) / bench::kMiB, Summary({run}).c_str());
    std::fflush(stdout);
  }
  std::filesystem::remove(folder / "whole.txt");
}

int Drive(const std::map<std::string, int>& runsOf, std::chrono::seconds limit) {
  const support::TempFolder folder;
  if (runsOf.contains("memory")) {
    for (const std::size_t mib : {16, 256})
      DriveMemory(folder.Path(), mib, limit);
  }
  for (const BenchFile& file : kFiles) {
    const auto chosen = runsOf.find(file.key);
    if (chosen == runsOf.end())
      continue;
    const std::string name = "open-" + file.key + ".txt";
    std::size_t length;  // in lumtex's edit area, each LF being CR LF there
    {
      const std::string text = bench::MakeText(file.mib * bench::kMiB, file.breaks, true);
      length = text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
      support::WriteBytes(folder / name, text);
    }
    const std::string keys = std::to_string(static_cast<int>(file.keys));
    std::vector<Run> lumtex, bare;
    for (int run = 1; run <= chosen->second; ++run) {
      lumtex.push_back(
          RunMeasuring({"lumtex_qt_open_bench", "--lumtex", name, std::to_string(length), keys},
                       folder.Path(), limit));
      Progress(file, "lumtex", run, lumtex.back());
      const std::string size = lumtex.back().texts["size"];
      const std::size_t space = size.find(' ');
      if (space == std::string::npos) {
        std::fprintf(stderr, "lumtex did not show its edit area\n");
        return 1;
      }
      bare.push_back(RunMeasuring({"lumtex_qt_open_bench", "--bare", name, size.substr(0, space),
                                   size.substr(space + 1), lumtex.back().texts["font"], keys},
                                  folder.Path(), limit));
      Progress(file, "bare", run, bare.back());
    }
    std::filesystem::remove(folder / name);
    static const char* const kKeysNamed[] = {"none", "end", "end mid"};
    std::printf(
        "{\"file\": \"%s\", \"mib\": %zu, \"runs\": %d, \"limit_s\": %lld, \"keys\": "
        "\"%s\", \"lumtex\": %s, \"bare\": %s}\n",
        file.label.c_str(), file.mib, chosen->second, static_cast<long long>(limit.count()),
        kKeysNamed[static_cast<int>(file.keys)], Summary(lumtex).c_str(), Summary(bare).c_str());
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 4 && arguments[0] == "--lumtex")
    MeasureLumtex(arguments[1], std::stoull(arguments[2]),
                  static_cast<Keys>(std::stoi(arguments[3])));
  if (arguments.size() == 4 && arguments[0] == "--lumtex-memory")
    MeasureLumtexMemory(arguments[1], arguments[2], std::stoull(arguments[3]));
  if (arguments.size() == 6 && arguments[0] == "--bare")
    MeasureBare(arguments[1], std::stoi(arguments[2]), std::stoi(arguments[3]),
                QString::fromStdString(arguments[4]), static_cast<Keys>(std::stoi(arguments[5])));
  std::map<std::string, int> runsOf;
  std::chrono::seconds limit = 120s;
  for (const std::string& argument : arguments) {
    const std::size_t equals = argument.find('=');
    if (argument.starts_with("--limit="))
      limit = std::chrono::seconds(std::stoi(argument.substr(8)));
    else if (equals != std::string::npos)
      runsOf[argument.substr(0, equals)] = std::max(1, std::stoi(argument.substr(equals + 1)));
    else {
      std::fprintf(stderr, "usage: lumtex_qt_open_bench [--limit=SECONDS] [FILE=RUNS ...]\n");
      return 2;
    }
  }
  if (runsOf.empty())
    runsOf = {{"4", 3}, {"16", 3}, {"64", 2}, {"256", 1}, {"line", 1}, {"memory", 1}};
  return Drive(runsOf, limit);
}
