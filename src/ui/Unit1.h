// The main window: its components, in declared order, and the handlers of every user action.
#pragma once

#include <cstdint>

#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* owner);

  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* File1 = nullptr;
  TMenuItem* New1 = nullptr;
  TMenuItem* Open1 = nullptr;
  TMenuItem* Save1 = nullptr;
  TMenuItem* SaveAs1 = nullptr;
  TMenuItem* N1 = nullptr;
  TMenuItem* Exit1 = nullptr;
  TMenuItem* Print1 = nullptr;
  TMemo* Memo1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  TOpenDialog* OpenDialog1 = nullptr;
  TPrintDialog* PrintDialog1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  TColorDialog* ColorDialog1 = nullptr;
  TColorDialog* ColorDialog2 = nullptr;
  TButton* Button5 = nullptr;
  TButton* Button6 = nullptr;

  void SaveAs1Click(TObject* Sender);
  void Open1Click(TObject* Sender);
  void Save1Click(TObject* Sender);
  void New1Click(TObject* Sender);
  void Memo1KeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  void Print1Click(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Button5Click(TObject* Sender);
  void Button6Click(TObject* Sender);
};

// The one main window, set when start-up creates it.
extern TForm1* Form1;
