// After a box or a dialog closes, the program is in front again by itself, with the keyboard focus
// where the user left it. The driver answers each box by a posted message and never brings the
// program to the front after it has opened the box: the program has to come back on its own.
#include <gtest/gtest.h>

#include <functional>

#include "Driver.h"
#include "Fixture.h"

namespace {

struct FocusCase {
  const char* name;
  // Opens the box or dialog, answers it, and gives the control that should then have the focus.
  std::function<HWND(e2e::Lumtex& app, const support::TempFolder& folder)> run;
};

HWND AnswerBox(e2e::Lumtex& app, int button) {
  e2e::PressDialogButton(app.WaitForBox().window, button);
  return nullptr;
}

const FocusCase kCases[] = {
    {"QuestionBoxFromTheNewButton",
     [](e2e::Lumtex& app, const support::TempFolder&) {
       app.User().Click(app.Button(L"New"));
       AnswerBox(app, IDNO);
       return app.Button(L"New");
     }},
    {"QuestionBoxFromCtrlN",
     [](e2e::Lumtex& app, const support::TempFolder&) {
       app.User().Press('N', {VK_CONTROL});
       AnswerBox(app, IDNO);
       return app.Memo();
     }},
    {"ExitQuestionAnsweredNo",
     [](e2e::Lumtex& app, const support::TempFolder&) {
       PostMessageW(app.MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
       AnswerBox(app, IDNO);
       return app.Memo();
     }},
    {"NoticeBoxAfterAFailedOpen",
     [](e2e::Lumtex& app, const support::TempFolder& folder) {
       app.ChooseFile(L"Open", folder / L"missing.txt");
       AnswerBox(app, IDOK);
       return app.Button(L"Open");
     }},
    {"FileDialogCancelled",
     [](e2e::Lumtex& app, const support::TempFolder&) {
       app.User().Click(app.Button(L"Save As..."));
       e2e::PressDialogButton(app.WaitForFileDialog(), IDCANCEL);
       return app.Button(L"Save As...");
     }},
    {"FileDialogConfirmed",
     [](e2e::Lumtex& app, const support::TempFolder& folder) {
       app.ChooseFile(L"Save As...", folder / L"saved.txt");
       return app.Button(L"Save As...");
     }},
    {"ColourDialogConfirmed",
     [](e2e::Lumtex& app, const support::TempFolder&) {
       app.User().Click(app.Button(L"BG Color"));
       AnswerBox(app, IDOK);
       return app.Button(L"BG Color");
     }},
    {"ColourDialogCancelled",
     [](e2e::Lumtex& app, const support::TempFolder&) {
       app.User().Click(app.Button(L"Font Color"));
       AnswerBox(app, IDCANCEL);
       return app.Button(L"Font Color");
     }},
};

class FocusTest : public LumtexTest, public testing::WithParamInterface<FocusCase> {};

TEST_P(FocusTest, TheMainWindowComesBackToTheFrontWithTheFocusWhereItWas) {
  ASSERT_TRUE(e2e::WaitUntil([&] { return app.Focus() == app.Memo(); }));
  const HWND expected_focus = GetParam().run(app, folder);
  app.WaitUntilIdle();
  EXPECT_TRUE(e2e::WaitUntil([&] { return GetForegroundWindow() == app.MainWindow(); }))
      << "the window in front is [" << e2e::ClassName(GetForegroundWindow()) << "]";
  EXPECT_TRUE(e2e::WaitUntil([&] { return app.Focus() == expected_focus; }))
      << "the focus is on [" << e2e::ClassName(app.Focus()) << "]";
}

INSTANTIATE_TEST_SUITE_P(Boxes, FocusTest, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
