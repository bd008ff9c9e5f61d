// Opens large files in the real Lumtex.exe and in Wine's own notepad.exe, from the click of OK in
// the open dialog to the whole text in the edit area, and prints both times and their ratio.
//
// It also times the edit control's part of Lumtex's open alone: an EDIT of this program, made as
// Lumtex makes its edit area (class, styles, size, font, limit), takes the same text the same way
// (EM_SETHANDLE with the repainting off). What remains of Lumtex's time is its own work (read,
// line breaks, the Windows-1250 table) plus the closing of the dialog; an open of a tiny file
// shows the latter. Lumtex is timed from outside only: nothing in it measures itself.
//
// Usage: lumtex_open_bench [runs]; every time is the best of `runs` (default 3), each run in a
// fresh process. Sections: files; opening in a program; the hand-over alone; the table.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchText.h"
#include "CodePage1250.h"
#include "Driver.h"
#include "TextFile.h"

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
  std::string text;  // what Lumtex shows: the file's bytes with every line break CR LF
};

BenchFile MakeFile(const e2e::TempFolder& folder, std::size_t size, bench::Breaks breaks,
                   const std::wstring& name) {
  std::string bytes = bench::MakeText(size, breaks, true);
  const auto path = folder / name;
  e2e::WriteBytes(path, bytes);
  return {path, size, NormalizeLineBreaks(std::move(bytes))};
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

double TimeLumtexOpen(const e2e::TempFolder& folder, const BenchFile& file) {
  e2e::Lumtex lumtex(folder.Path());
  return TimeOpen(
      lumtex, [&] { lumtex.User().Click(lumtex.Button(L"Open")); }, file.path, file.text.size());
}

double TimeNotepadOpen(const e2e::TempFolder& folder, const BenchFile& file) {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  e2e::Lumtex notepad(folder.Path(), std::filesystem::path(system) / L"notepad.exe", L"Notepad");
  // Wine's notepad keeps a file's line breaks as they are.
  return TimeOpen(
      notepad, [&] { notepad.User().Press('O', {VK_CONTROL}); }, file.path, file.size);
}

// ---- The hand-over alone -----------------------------------------------------------------------

// The shape of Lumtex's edit area, read from a running Lumtex.
struct EditShape {
  LONG_PTR style, ex_style;
  int width, height;
  int line_height;  // to check that the font here is the same
};

int LineHeight(HWND edit) {
  const auto second_line = SendMessageW(edit, EM_LINEINDEX, 1, 0);
  return HIWORD(SendMessageW(edit, EM_POSFROMCHAR, second_line, 0)) -
         HIWORD(SendMessageW(edit, EM_POSFROMCHAR, 0, 0));
}

EditShape LumtexEditShape(const e2e::TempFolder& folder, const BenchFile& two_lines) {
  e2e::Lumtex lumtex(folder.Path());
  lumtex.ChooseFile(L"Open", two_lines.path);
  lumtex.WaitUntilIdle();
  const HWND memo = lumtex.Memo();
  const e2e::Rect rect = e2e::RectInParent(memo);
  return {GetWindowLongPtrW(memo, GWL_STYLE), GetWindowLongPtrW(memo, GWL_EXSTYLE), rect.width,
          rect.height, LineHeight(memo)};
}

// A visible window of this program holding an EDIT of Lumtex's shape, in Lumtex's font.
class EditLikeLumtex {
  static constexpr wchar_t kHostClass[] = L"LumtexBenchHost";

 public:
  explicit EditLikeLumtex(const EditShape& shape) {
    static const ATOM registered = [] {
      WNDCLASSW window_class{};
      window_class.lpfnWndProc = DefWindowProcW;
      window_class.hInstance = GetModuleHandleW(nullptr);
      window_class.lpszClassName = kHostClass;
      return RegisterClassW(&window_class);
    }();
    host_ = CreateWindowExW(0, registered ? kHostClass : nullptr, L"hand-over", WS_OVERLAPPEDWINDOW,
                            0, 0, shape.width + 40, shape.height + 80, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    edit_ = CreateWindowExW(static_cast<DWORD>(shape.ex_style), L"EDIT", L"",
                            static_cast<DWORD>(shape.style), 0, 0, shape.width, shape.height, host_,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    font_ = CreateFontW(-19, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, EASTEUROPE_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    if (!host_ || !edit_ || !font_)
      throw std::runtime_error("cannot make an edit control");
    SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    ShowWindow(host_, SW_SHOWNORMAL);
    UpdateWindow(host_);
  }
  ~EditLikeLumtex() {
    DestroyWindow(host_);
    DeleteObject(font_);
  }
  EditLikeLumtex(const EditLikeLumtex&) = delete;
  EditLikeLumtex& operator=(const EditLikeLumtex&) = delete;

  HWND Edit() const { return edit_; }

  // Seconds the control takes to adopt a buffer holding `chars`, as Lumtex hands it over.
  double HandOver(const std::wstring& chars) {
    HLOCAL buffer = LocalAlloc(LMEM_MOVEABLE, (chars.size() + 1) * sizeof(wchar_t));
    if (!buffer)
      throw std::runtime_error("out of memory");
    std::memcpy(LocalLock(buffer), chars.c_str(), (chars.size() + 1) * sizeof(wchar_t));
    LocalUnlock(buffer);
    SendMessageW(edit_, WM_SETREDRAW, FALSE, 0);
    const auto start = Clock::now();
    auto old = reinterpret_cast<HLOCAL>(SendMessageW(edit_, EM_GETHANDLE, 0, 0));
    SendMessageW(edit_, EM_SETHANDLE, reinterpret_cast<WPARAM>(buffer), 0);
    const double seconds = SecondsSince(start);
    LocalFree(old);
    SendMessageW(edit_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(edit_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
    return seconds;
  }

 private:
  HWND host_ = nullptr, edit_ = nullptr;
  HFONT font_ = nullptr;
};

double TimeHandOver(const EditShape& shape, const std::wstring& chars) {
  EditLikeLumtex edit(shape);
  return edit.HandOver(chars);
}

// ---- The table ---------------------------------------------------------------------------------

double Best(int runs, const std::function<double()>& run) {
  double best = run();
  for (int i = 1; i < runs; ++i)
    best = std::min(best, run());
  return best;
}

int Run(int runs) {
  const e2e::TempFolder folder;
  const BenchFile tiny = MakeFile(folder, 200, bench::Breaks::CrLf, L"tiny.txt");

  const EditShape shape = LumtexEditShape(folder, tiny);
  {
    EditLikeLumtex edit(shape);
    edit.HandOver(WidenCp1250(tiny.text));
    if (LineHeight(edit.Edit()) != shape.line_height)
      std::printf("warning: the line height here (%d) is not Lumtex's (%d)\n",
                  LineHeight(edit.Edit()), shape.line_height);
  }

  const double tiny_open = Best(runs, [&] { return TimeLumtexOpen(folder, tiny); });
  std::printf(
      "Best of %d runs. An open of a 200-byte file in Lumtex (the dialog's closing and "
      "the fixed work): %.0f ms\n\n",
      runs, tiny_open * 1000);
  std::printf(
      "| file | Lumtex ms | notepad ms | Lumtex / notepad | EM_SETHANDLE alone ms | "
      "Lumtex outside the control ms | share of the open |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
  for (const std::size_t mib : {4, 16}) {
    for (const auto& [breaks, name] :
         {std::pair{bench::Breaks::Lf, "LF"}, std::pair{bench::Breaks::CrLf, "CR LF"}}) {
      const std::string label = std::to_string(mib) + " MiB " + name;
      const BenchFile file = MakeFile(folder, mib * bench::kMiB, breaks, L"text.txt");
      const std::wstring chars = WidenCp1250(file.text);
      double lumtex = 1e9, notepad = 1e9, hand_over = 1e9;
      for (int i = 0; i < runs; ++i) {  // in turn, so that a busy moment touches all three
        lumtex = std::min(lumtex, TimeLumtexOpen(folder, file));
        notepad = std::min(notepad, TimeNotepadOpen(folder, file));
        hand_over = std::min(hand_over, TimeHandOver(shape, chars));
      }
      const double own = lumtex - hand_over;
      std::printf("| %s | %.0f | %.0f | %.2f | %.0f | %.0f | %.1f%% |\n", label.c_str(),
                  lumtex * 1000, notepad * 1000, lumtex / notepad, hand_over * 1000, own * 1000,
                  100 * own / lumtex);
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
