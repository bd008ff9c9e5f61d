// The rules that the common half of the component layer decides for every backend: where a dialog
// or the notice box goes, which buttons and icon a box shows, when the edit area repaints, where a
// text ends, the program's title, and how the application object takes its main form along and
// shows a failure. Run here on the headless backend, they hold for all of them.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "Dialogs.h"
#include "Forms.h"
#include "HeadlessScript.h"
#include "Menus.h"
#include "StdCtrls.h"

namespace {

// A standard dialog is centred across with a third of the free height above it; a notice box is
// centred both ways. Both follow their rule when larger than the monitor.
TEST(DialogPositionAndNoticePosition, CentreOnTheMonitorAcrossAndDownByTheirOwnShare) {
  const struct {
    const char* name;
    TRect monitor;
    int width, height;
    TPoint dialog, notice;
  } cases[] = {
      {"on the first monitor", {0, 0, 1024, 768}, 400, 300, {312, 156}, {312, 234}},
      {"free room odd: the half pixel dropped",
       {0, 0, 1025, 769},
       400,
       300,
       {312, 156},
       {312, 234}},
      {"on a monitor to the right", {1024, 0, 1280, 1024}, 480, 324, {1424, 233}, {1424, 350}},
      {"on a monitor to the left and above",
       {-1280, -200, 1280, 1024},
       480,
       324,
       {-880, 33},
       {-880, 150}},
      {"as large as the monitor", {0, 0, 800, 600}, 800, 600, {0, 0}, {0, 0}},
      {"larger than the monitor", {0, 0, 800, 600}, 900, 630, {-50, -10}, {-50, -15}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DialogPosition(c.monitor, c.width, c.height), c.dialog) << c.name;
    EXPECT_EQ(NoticePosition(c.monitor, c.width, c.height), c.notice) << c.name;
  }
}

// The title follows the platform's naming of programs: a Windows program's name keeps the case of
// its first letter; a Linux command, named in lower case, starts its title with a capital.
// The notice box's text wraps at half the screen's width, the half pixel dropped.
TEST(NoticeTextWidth, IsHalfTheScreensWidth) {
  EXPECT_EQ(NoticeTextWidth({0, 0, 1400, 900}), 700);
  EXPECT_EQ(NoticeTextWidth({-1280, 0, 1025, 768}), 512);
}

TEST(ProgramTitle, TheFirstLetterFollowsThePlatformsNaming) {
  using enum TProgramNaming;
  const struct {
    std::filesystem::path exe;
    TProgramNaming naming;
    std::u8string title;
  } cases[] = {
      {"Lumtex.exe", KeepsCase, u8"Lumtex"},
      {"lumtex.exe", KeepsCase, u8"lumtex"},
      {"lumtex", LowerCase, u8"Lumtex"},
      {"LUMTEX", LowerCase, u8"Lumtex"},
      {std::filesystem::path("/usr/bin") / "lumtex.v2", LowerCase, u8"Lumtex"},
      {"7zip", LowerCase, u8"7zip"},
      {u8"łódź", LowerCase, u8"łódź"},  // only an ASCII first letter is raised
      {"", LowerCase, u8""},
  };
  for (const auto& c : cases) {
    const std::string title = ApplicationTitleFromExeName(c.exe, c.naming);
    EXPECT_EQ(title, std::string(c.title.begin(), c.title.end())) << c.exe.string();
  }
}

TEST(MessageBoxFlags, EachPartComesFromTheSideThatNamesIt) {
  using MsgBox::Buttons, MsgBox::Icon;
  const struct {
    const char* name;
    MsgBox::Flags flags;
    Buttons buttons;
    Icon icon;
  } cases[] = {
      {"none", {}, Buttons::Ok, Icon::None},
      {"question", MsgBox::IconQuestion | MsgBox::YesNo, Buttons::YesNo, Icon::Question},
      {"question, the other way round", MsgBox::YesNo | MsgBox::IconQuestion, Buttons::YesNo,
       Icon::Question},
      {"error", MsgBox::IconError | MsgBox::Ok, Buttons::Ok, Icon::Error},
      {"warning", MsgBox::YesNo | MsgBox::IconWarning, Buttons::YesNo, Icon::Warning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.flags.buttons, c.buttons);
    EXPECT_EQ(c.flags.icon, c.icon);
  }
}

// Each real change of the edit area's look reaches its peer once; a value it already has, never.
TEST(MemoLook, ThePeerHearsOfEachRealChangeOnce) {
  TMemo memo(nullptr);
  const struct {
    const char* name;
    void (*change)(TMemo&);
    int repaints;
  } cases[] = {
      {"background as it is", [](TMemo& m) { m.SetColor(clWindow); }, 0},
      {"new background", [](TMemo& m) { m.SetColor(clBlack); }, 1},
      {"the same background again", [](TMemo& m) { m.SetColor(clBlack); }, 0},
      {"height as it is", [](TMemo& m) { m.Font().SetHeight(m.Font().Height()); }, 0},
      {"new height", [](TMemo& m) { m.Font().SetHeight(-19); }, 1},
      {"new face", [](TMemo& m) { m.Font().SetName("Courier New"); }, 1},
      {"the same face again", [](TMemo& m) { m.Font().SetName("Courier New"); }, 0},
      {"new character set", [](TMemo& m) { m.Font().SetCharset(TFontCharset::EastEurope); }, 1},
      {"new text colour", [](TMemo& m) { m.Font().SetColor(clWhite); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = memo.GetPeer().repaints;
    c.change(memo);
    EXPECT_EQ(memo.GetPeer().repaints - before, c.repaints);
  }
}

// A form of the editor's kind: a button along the top and the edit area below, made for 96 dpi
// and a text height of 13.
// A line list that keeps what it was given.
class KeptStrings : public TStrings {
 public:
  std::size_t TextLength() const override { return given.size(); }
  std::string Text() const override { return given; }
  void TakeAsLoaded() override {}
  std::string given = "old";

 protected:
  bool DoSetText(std::string text) override {
    given = std::move(text);
    return true;
  }
  void SetUpdateState(bool) override {}
};

// A text ends at its first NUL byte before any holder of it is given it.
TEST(LineText, EndsAtTheFirstNulBeforeTheHolderSeesIt) {
  using namespace std::string_literals;
  const struct {
    std::string text, given;
  } cases[] = {
      {"no NUL", "no NUL"}, {"ab\0cd"s, "ab"}, {"\0after"s, ""},
      {"end\0"s, "end"},    {"a\0b\0c"s, "a"}, {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    KeptStrings lines;
    EXPECT_TRUE(lines.SetText(c.text));
    EXPECT_EQ(lines.given, c.given);
  }
}

struct EditorLayout {
  EditorLayout() {
    button.SetParent(&form);
    memo.SetParent(&form);
    button.Left = 368, button.Width = 75, button.Height = 25;
    memo.Top = 30, memo.Width = 600, memo.Height = 400;
    memo.Font().SetHeight(-19);
  }
  TForm form{nullptr};
  TButton& button = *form.CreateComponent<TButton>();
  TMemo& memo = *form.CreateComponent<TMemo>();
};

TEST(FormLayout, TheFontFollowsTheScreensResolution) {
  const struct { int dpi, height; } cases[] = {{96, -11}, {120, -14}, {144, -17}, {72, -8}};
  for (const auto& c : cases) {
    EditorLayout layout;
    layout.form.ScaleFontToScreen(c.dpi);
    EXPECT_EQ(layout.form.Font().Height(), c.height) << c.dpi << " dpi";
  }
}

// The controls follow the measured text height, the edit area's font by its points; the scroll
// range counts the buttons alone, so the edit area, which reaches further, never makes the window
// scroll.
TEST(FormLayout, ControlsFollowTheTextHeightAndTheRangeLeavesTheEditAreaOut) {
  const struct {
    int measured;
    TSize range;
    int buttonLeft, memoHeight, memoFont;
  } cases[] = {
      {13, {443, 25}, 368, 400, -19},
      {16, {545, 31}, 453, 492, -23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.measured);
    EditorLayout layout;
    EXPECT_EQ(layout.form.ScaleControls(c.measured, 96), c.range);
    EXPECT_EQ(layout.button.Left, c.buttonLeft);
    EXPECT_EQ(layout.memo.Height, c.memoHeight);
    EXPECT_EQ(layout.memo.Font().Height(), c.memoFont);
  }
}

// Tab visits the controls that stop it and that the backend finds focusable, by TabOrder, ties in
// the order they were given the form.
TEST(FormLayout, TabVisitsTheFocusableStopsByTabOrder) {
  EditorLayout layout;
  TForm& form = layout.form;
  TButton& button = layout.button;
  TMemo& memo = layout.memo;
  TButton& second = *form.CreateComponent<TButton>();
  TButton& noStop = *form.CreateComponent<TButton>();
  TButton& unfocusable = *form.CreateComponent<TButton>();
  for (TButton* b : {&second, &noStop, &unfocusable})
    b->SetParent(&form);
  button.TabOrder = 1, memo.TabOrder = 0, second.TabOrder = 1;
  noStop.TabStop = false;
  const auto sequence =
      form.TabSequence([&](TControl& control) { return &control != &unfocusable; });
  EXPECT_EQ(sequence, (std::vector<TControl*>{&memo, &button, &second}));
}

TEST(MenuItems, AMenuShowsTheVisibleItemsInTheirOrder) {
  TMainMenu menu(nullptr);
  TMenuItem file(nullptr), hidden(nullptr), help(nullptr);
  hidden.Visible = false;
  for (TMenuItem* item : {&file, &hidden, &help})
    menu.Items().Add(item);
  EXPECT_EQ(menu.Items().VisibleItems(), (std::vector<TMenuItem*>{&file, &help}));
  help.Visible = false;
  file.Visible = false;
  EXPECT_TRUE(menu.Items().VisibleItems().empty());
}

class ApplicationLifetime : public testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
};

// A form that records whether it was still shown when it went.
struct ProbeForm : TForm {
  using TForm::TForm;
  ~ProbeForm() override { *shownAtEnd = GetPeer().visible; }
  bool* shownAtEnd = nullptr;
};

TEST_F(ApplicationLifetime, TheMainFormGoesHiddenBeforeTheApplication) {
  bool shownAtEnd = true;
  {
    TApplication application;
    EXPECT_EQ(Application, &application);
    ProbeForm* form = nullptr;
    application.CreateForm(form);
    form->shownAtEnd = &shownAtEnd;
    form->Show();
  }
  EXPECT_FALSE(shownAtEnd);
  EXPECT_EQ(Application, nullptr);
}

// A failure that reaches a handler of the backend is shown through the application object, and
// never goes further, with or without one.
TEST_F(ApplicationLifetime, AReportedFailureIsShownOnceAndGoesNoFurther) {
  const auto fail = [] {
    try {
      throw Exception("Disk not ready");
    } catch (...) {
      ReportFailure();
    }
  };
  fail();
  EXPECT_TRUE(headless::Boxes().empty()) << "shown without an application object";
  {
    TApplication application;
    fail();
  }
  ASSERT_EQ(headless::Boxes().size(), 1u);
  EXPECT_EQ(headless::Boxes()[0].text, "Disk not ready.");
  EXPECT_EQ(headless::Boxes()[0].flags, MsgBox::IconError | MsgBox::Ok);
}

// Without a main form there is nothing to run: Run returns at once and dispatches nothing.
TEST_F(ApplicationLifetime, WithoutAMainFormRunReturnsAtOnce) {
  TApplication application;
  bool ran = false;
  headless::PostEvent([&] { ran = true; });
  application.Run();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(application.Terminated());
}

TEST_F(ApplicationLifetime, AnApplicationWhosePeerFailsIsNeverTheApplication) {
  headless::FailWindowCreation(1);
  EXPECT_THROW(TApplication(), EWindowCreationError);
  EXPECT_EQ(Application, nullptr);
}

}  // namespace
