// The main window. Sections: the window definition (one table of data, applied by the
// constructor); the file-button handlers; the keyboard shortcuts; the colour commands; the close
// handler; the document commands.
#include "Unit1.h"

#include <span>
#include <utility>

#include "DocumentCommands.h"

TForm1* Form1 = nullptr;

// ---- Window definition -----------------------------------------------------------------------

namespace {

using NotifyHandler = void (TForm1::*)(TObject*);
using KeyHandler = void (TForm1::*)(TObject*, std::uint16_t&, TShiftState);
using CloseHandler = void (TForm1::*)(TObject*, TCloseAction&);

struct FontSettings {
  const char* name;
  int height;
  TFontCharset charset;
  TColor color;
};

struct FormSettings {
  int left, top, width, height;
  const char* caption;
  TColor color;
  FontSettings font;
  const char* icon;
  CloseHandler onClose;
};

struct MemoSettings {
  TMemo* TForm1::*field;
  int left, top, width, height;
  FontSettings font;
  TScrollStyle scrollBars;
  bool wordWrap;
  int tabOrder;
  KeyHandler onKeyDown;
};

struct ButtonRow {
  TButton* TForm1::*field;
  const char* caption;
  int left, top, width, height;
  int tabOrder;
  NotifyHandler onClick;
};

// Items under a null parent are top-level items of MainMenu1.
struct MenuItemRow {
  TMenuItem* TForm1::*field;
  TMenuItem* TForm1::*parent;
  const char* caption;
  bool visible;
  NotifyHandler onClick;
};

struct FileDialogSettings {
  const char* defaultExt;
  const char* filter;
  TOpenOptions options;
};

constexpr const char* kTextFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";

constexpr FormSettings kForm{190,
                             142,
                             1088,
                             563,
                             "Lumtex v0.1",
                             clBtnFace,
                             {"MS Sans Serif", -11, TFontCharset::Default, clWindowText},
                             "MAINICON",
                             &TForm1::FormClose};

constexpr MemoSettings kMemo{&TForm1::Memo1,
                             0,
                             32,
                             1072,
                             500,
                             {"MS Sans Serif", -19, TFontCharset::EastEurope, clBlack},
                             TScrollStyle::ssBoth,
                             false,
                             0,
                             &TForm1::Memo1KeyDown};

constexpr ButtonRow kButtons[] = {
    {&TForm1::Button1, "New", 0, 0, 75, 25, 1, &TForm1::Button1Click},
    {&TForm1::Button2, "Open", 80, 0, 75, 25, 2, &TForm1::Button2Click},
    {&TForm1::Button3, "Save", 160, 0, 75, 25, 3, &TForm1::Button3Click},
    {&TForm1::Button4, "Save As...", 240, 0, 75, 25, 4, &TForm1::Button4Click},
    {&TForm1::Button5, "BG Color", 368, 0, 75, 25, 5, &TForm1::Button5Click},
    {&TForm1::Button6, "Font Color", 440, 0, 75, 25, 6, &TForm1::Button6Click},
};

// The key texts in the captions are text only: no item has a shortcut key.
constexpr MenuItemRow kMenuItems[] = {
    {&TForm1::File1, nullptr, "File", false, nullptr},
    {&TForm1::New1, &TForm1::File1, "New         Ctrl+N", true, &TForm1::New1Click},
    {&TForm1::Open1, &TForm1::File1, "Open       Ctrl+O", true, &TForm1::Open1Click},
    {&TForm1::Save1, &TForm1::File1, "Save         Ctrl+S", true, &TForm1::Save1Click},
    {&TForm1::SaveAs1, &TForm1::File1, "Save As", true, &TForm1::SaveAs1Click},
    {&TForm1::Print1, &TForm1::File1, "Print         Ctrl+P", true, &TForm1::Print1Click},
    {&TForm1::N1, &TForm1::File1, "-", true, nullptr},
    {&TForm1::Exit1, &TForm1::File1, "Exit           Alt+F4", true, nullptr},
};

const FileDialogSettings kSaveDialog{
    "*.txt", kTextFilter, {ofOverwritePrompt, ofHideReadOnly, ofEnableSizing}};
const FileDialogSettings kOpenDialog{"", kTextFilter, {ofEnableSizing}};

// Binds a handler of `form` to an event of the matching form.
template <class... Args>
auto Bind(TForm1* form, void (TForm1::*handler)(Args...)) {
  return [form, handler](Args... args) { (form->*handler)(std::forward<Args>(args)...); };
}

void ApplyFont(TFont& font, const FontSettings& settings) {
  font.SetName(settings.name);
  font.SetHeight(settings.height);
  font.SetCharset(settings.charset);
  font.SetColor(settings.color);
}

void ApplyFileDialog(TOpenDialog& dialog, const FileDialogSettings& settings) {
  dialog.DefaultExt = settings.defaultExt;
  dialog.Filter = settings.filter;
  dialog.Options = settings.options;
}

}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {
  Left = kForm.left;
  Top = kForm.top;
  Width = kForm.width;
  Height = kForm.height;
  Caption = kForm.caption;
  Color = kForm.color;
  ApplyFont(Font(), kForm.font);
  Icon = kForm.icon;
  OnClose = Bind(this, kForm.onClose);

  TMemo* memo = this->*kMemo.field = CreateComponent<TMemo>();
  memo->SetParent(this);
  memo->Left = kMemo.left;
  memo->Top = kMemo.top;
  memo->Width = kMemo.width;
  memo->Height = kMemo.height;
  ApplyFont(memo->Font(), kMemo.font);
  memo->ScrollBars = kMemo.scrollBars;
  memo->WordWrap = kMemo.wordWrap;
  memo->TabOrder = kMemo.tabOrder;
  memo->OnKeyDown = Bind(this, kMemo.onKeyDown);

  for (const ButtonRow& row : kButtons) {
    TButton* button = this->*row.field = CreateComponent<TButton>();
    button->SetParent(this);
    button->Caption = row.caption;
    button->Left = row.left;
    button->Top = row.top;
    button->Width = row.width;
    button->Height = row.height;
    button->TabOrder = row.tabOrder;
    button->OnClick = Bind(this, row.onClick);
  }

  MainMenu1 = CreateComponent<TMainMenu>();
  for (const MenuItemRow& row : kMenuItems) {
    TMenuItem* item = this->*row.field = CreateComponent<TMenuItem>();
    item->Caption = row.caption;
    item->Visible = row.visible;
    if (row.onClick)
      item->OnClick = Bind(this, row.onClick);
    (row.parent ? *(this->*row.parent) : MainMenu1->Items()).Add(item);
  }
  Menu = MainMenu1;

  ApplyFileDialog(*(SaveDialog1 = CreateComponent<TSaveDialog>()), kSaveDialog);
  ApplyFileDialog(*(OpenDialog1 = CreateComponent<TOpenDialog>()), kOpenDialog);
  PrintDialog1 = CreateComponent<TPrintDialog>();
  ColorDialog1 = CreateComponent<TColorDialog>();
  ColorDialog2 = CreateComponent<TColorDialog>();
}

// ---- File buttons: each runs the command of its menu item ------------------------------------

void TForm1::Button1Click(TObject*) {
  Form1->New1Click(MainMenu1);
}
void TForm1::Button2Click(TObject*) {
  Form1->Open1Click(MainMenu1);
}
void TForm1::Button3Click(TObject*) {
  Form1->Save1Click(MainMenu1);
}
void TForm1::Button4Click(TObject*) {
  Form1->SaveAs1Click(MainMenu1);
}

// ---- Keyboard shortcuts of the edit area ----------------------------------------------------

// Only Ctrl decides; Shift and Alt are not looked at. The key is left as it is, so the edit area
// goes on with its own processing of the same key press.
void TForm1::Memo1KeyDown(TObject*, std::uint16_t& Key, TShiftState Shift) {
  if (!Shift.Contains(ssCtrl))
    return;
  if (Key == 'S')
    Form1->Save1Click(MainMenu1);
  if (Key == 'O')
    Form1->Open1Click(MainMenu1);
  if (Key == 'N')
    Form1->New1Click(MainMenu1);
  if (Key == 'P')
    Form1->Print1Click(MainMenu1);
}

// ---- Colour commands --------------------------------------------------------------------------

void TForm1::Button5Click(TObject*) {
  if (ColorDialog1->Execute())
    Memo1->SetColor(ColorDialog1->Color);
}

void TForm1::Button6Click(TObject*) {
  if (ColorDialog2->Execute())
    Memo1->Font().SetColor(ColorDialog2->Color);
}

// ---- Closing --------------------------------------------------------------------------------

// Only Yes ends the program: No, and whatever else dismisses the box (Esc or its close button,
// which some systems answer as Cancel), keeps it running with its text.
void TForm1::FormClose(TObject*, TCloseAction& Action) {
  int answer =
      Application->MessageBoxText("Exit?", "Notepad", MsgBox::IconQuestion | MsgBox::YesNo);
  if (answer != MsgBox::IdYes)  // No, or the box dismissed without an answer
    Action = caNone;
}

// ---- Document commands ----------------------------------------------------------------------

namespace {
DocumentParts PartsOf(TForm1& form) {
  return {form.Memo1->Lines(), *form.OpenDialog1, *form.SaveDialog1};
}
}  // namespace

void TForm1::New1Click(TObject*) {
  NewDocument(PartsOf(*this));
}
void TForm1::Open1Click(TObject*) {
  OpenDocument(PartsOf(*this));
}
void TForm1::Save1Click(TObject*) {
  SaveDocument(PartsOf(*this));
}
void TForm1::SaveAs1Click(TObject*) {
  SaveDocumentAs(PartsOf(*this));
}

void TForm1::Print1Click(TObject*) {
  PrintDocument(Memo1->Lines(), Memo1->Font(), *PrintDialog1);
}
