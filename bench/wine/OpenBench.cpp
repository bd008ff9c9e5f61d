// Opens large files in the real Lumtex.exe and in Wine's own notepad.exe, from the click of OK in
// the open dialog to the whole text in the edit area, and prints both times and their ratio.
//
// It also splits Lumtex's load into the edit control's part and Lumtex's own work (read, line
// breaks, the Windows-1250 table): Lumtex's main window, made in this process from Lumtex's code,
// loads the same file through the same LoadTextFile, while a subclass of its edit area adds up the
// time spent inside the control. Lumtex.exe itself is timed from outside only.
//
// Usage: lumtex_open_bench [runs]; every time is the best of `runs` (default 3), each open in a
// fresh process. Sections: files; opening in a program; Lumtex's load inside this process; the
// table.
#include <windows.h>

// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "BenchText.h"
#include "Driver.h"
#include "Forms.h"
#include "LineBreaks.h"
#include "TextFile.h"
#include "Unit1.h"
#include "support/Files.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- Files -------------------------------------------------------------------------------------

struct BenchFile {
  std::filesystem::path path;
  std::size_t size;
  std::size_t shown_length;  // in Lumtex, where every line break is CR LF
};

BenchFile MakeFile(const support::TempFolder& folder, std::size_t size, bench::Breaks breaks,
                   const std::wstring& name) {
  std::string bytes = bench::MakeText(size, breaks, true);
  const auto path = folder / name;
  support::WriteBytes(path, bytes);
  return {path, size, size + line_breaks::CountAdded(bytes)};
}

// ---- Opening in a program ----------------------------------------------------------------------

// Waits until the edit control holds `length` characters. While the program loads, it answers no
// message, so the answer that shows the length comes as soon as the load has ended.
void WaitForLength(HWND edit, std::size_t length) {
  auto holds = [&] {
    DWORD_PTR current = 0;
    return SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 120000, &current) &&
           current == length;
  };
  if (!e2e::WaitUntil(holds, 120s))
    throw std::runtime_error("the edit area never held the whole text");
}

// Seconds from OK in the open dialog to the whole text in the edit area, `open` being what the
// user does to get the dialog.
double TimeOpen(e2e::Lumtex& program, const std::function<void()>& open,
                const std::filesystem::path& file, std::size_t shown_length) {
  open();
  const HWND dialog = program.WaitForFileDialog();
  const HWND edit = program.Memo();
  const auto start = Clock::now();
  e2e::EnterFileName(dialog, file);
  WaitForLength(edit, shown_length);
  return SecondsSince(start);
}

double TimeLumtexOpen(const support::TempFolder& folder, const BenchFile& file) {
  e2e::Lumtex lumtex(folder.Path());
  return TimeOpen(
      lumtex, [&] { lumtex.User().Click(lumtex.Button(L"Open")); }, file.path, file.shown_length);
}

double TimeNotepadOpen(const support::TempFolder& folder, const BenchFile& file) {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  e2e::Lumtex notepad(folder.Path(), std::filesystem::path(system) / L"notepad.exe", L"Notepad");
  // Wine's notepad keeps a file's line breaks as they are.
  return TimeOpen(
      notepad, [&] { notepad.User().Press('O', {VK_CONTROL}); }, file.path, file.size);
}

// ---- Lumtex's load inside this process ---------------------------------------------------------

// Lumtex's main window, made in this process from Lumtex's own code, with a subclass on its edit
// area that adds up the time the edit control spends on the messages it is sent.
class TimedLumtexWindow {
 public:
  TimedLumtexWindow() {
    application_.Initialize();
    application_.CreateForm(Form1);
    Form1->Show();
    ProcessMessages();
    EnumThreadWindows(GetCurrentThreadId(), FindEditArea, reinterpret_cast<LPARAM>(&edit_));
    if (!edit_ ||
        !SetWindowSubclass(edit_, TimeControl, kSubclassId, reinterpret_cast<DWORD_PTR>(this)))
      throw std::runtime_error("Lumtex's window has no edit area here");
  }
  ~TimedLumtexWindow() {
    RemoveWindowSubclass(edit_, TimeControl, kSubclassId);
    Form1 = nullptr;  // the application destroys the window as it goes
  }
  TimedLumtexWindow(const TimedLumtexWindow&) = delete;
  TimedLumtexWindow& operator=(const TimedLumtexWindow&) = delete;

  // Seconds of a LoadTextFile of `file` into the emptied edit area, and of them the seconds spent
  // inside the edit control.
  std::pair<double, double> TimeLoad(const std::filesystem::path& file) {
    Form1->Memo1->Lines().Clear();
    ProcessMessages();
    inControl_ = 0;
    const auto start = Clock::now();
    LoadTextFile(Form1->Memo1->Lines(), file);
    const std::pair times{SecondsSince(start), inControl_};
    ProcessMessages();  // the repaint, as Lumtex's loop does it next
    return times;
  }

 private:
  static constexpr UINT_PTR kSubclassId = 0x1250;

  static BOOL CALLBACK FindEditArea(HWND window, LPARAM found) {
    *reinterpret_cast<HWND*>(found) = e2e::FindChild(window, L"Edit");
    return *reinterpret_cast<HWND*>(found) == nullptr;
  }

  // Times the messages that reach the control from outside it; those it sends itself while busy
  // are inside that time already.
  static LRESULT CALLBACK TimeControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR data) {
    auto& timed = *reinterpret_cast<TimedLumtexWindow*>(data);
    const auto start = Clock::now();
    ++timed.depth_;
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (--timed.depth_ == 0)
      timed.inControl_ += SecondsSince(start);
    return result;
  }

  static void ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  TApplication application_;
  HWND edit_ = nullptr;
  int depth_ = 0;
  double inControl_ = 0;
};

// ---- The table ---------------------------------------------------------------------------------

int Run(int runs) {
  const support::TempFolder folder;
  std::printf(
      "Best of %d runs. Own work = Lumtex's load in this process minus its time in the edit "
      "control; its share is of the open in Lumtex.exe.\n\n",
      runs);
  std::printf(
      "| file | Lumtex ms | notepad ms | Lumtex / notepad | load in process ms | in the edit "
      "control ms | own work ms | own share of the open |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const std::size_t mib : {4, 16}) {
    for (const auto& [breaks, name] :
         {std::pair{bench::Breaks::Lf, "LF"}, std::pair{bench::Breaks::CrLf, "CR LF"}}) {
      const std::string label = std::to_string(mib) + " MiB " + name;
      const BenchFile file = MakeFile(folder, mib * bench::kMiB, breaks, L"text.txt");
      double lumtex = 1e9, notepad = 1e9, load = 1e9, control = 1e9, own = 1e9;
      for (int i = 0; i < runs; ++i) {  // in turn, so that a busy moment touches all three
        lumtex = std::min(lumtex, TimeLumtexOpen(folder, file));
        notepad = std::min(notepad, TimeNotepadOpen(folder, file));
        TimedLumtexWindow window;
        const auto [total, in_control] = window.TimeLoad(file.path);
        load = std::min(load, total);
        control = std::min(control, in_control);
        own = std::min(own, total - in_control);
      }
      std::printf("| %s | %.0f | %.0f | %.2f | %.0f | %.0f | %.1f | %.1f%% |\n", label.c_str(),
                  lumtex * 1000, notepad * 1000, lumtex / notepad, load * 1000, control * 1000,
                  own * 1000, 100 * own / lumtex);
      std::fflush(stdout);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  try {
    return Run(runs);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "lumtex_open_bench: %s\n", failure.what());
    return 1;
  }
}
