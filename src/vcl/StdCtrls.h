// The standard controls: the multi-line edit area and the push button.
//
// What a backend provides (its peers, TMemo::Peer and TButton::Peer):
// - TMemo: NewPeer; DoColorChanged and DoFontChanged, which show the new colour or font at once
//   (the common half decides when: only for a value that really changed).
// - TMemoStrings: TextLength, Text, DoSetText (the whole text, one byte per character, CR LF line
//   breaks, no NUL: the common half has cut it there; false when the area has no room),
//   TakeAsLoaded and SetUpdateState (painting off, then on with one repaint). A backend whose edit
//   area is the common editor (MemoEditor) provides EditorOf instead of all but SetUpdateState.
// - TButton: NewPeer. A press of the button, by mouse or key, calls Click.
// - A backend whose peers of both controls share a base type instantiates PeerOf for it.
// - The edit area's keys: every key that goes down while it has the focus goes to KeyDown first,
//   and on to the area's own processing unless the handler set the key to 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Classes.h"
#include "Controls.h"
#include "Graphics.h"

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo;

// The edit area's line list: it stores nothing itself; its text is the edit area's own text,
// one byte per character, line breaks as CR LF.
class TMemoStrings : public TStrings {
 public:
  explicit TMemoStrings(TMemo& memo) : memo_(memo) {}
  std::size_t TextLength() const override;
  std::string Text() const override;
  void UseText(const std::function<void(std::string_view)>& use) override;
  void TakeAsLoaded() override;

 protected:
  bool DoSetText(std::string text) override;
  void SetUpdateState(bool updating) override;

 private:
  TMemo& memo_;
};

class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* owner);
  ~TMemo() override;

  TStrings& Lines() { return lines_; }

  // Background colour; a change repaints the whole area at once.
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // The font; a change of its colour repaints all text at once.
  TFont& Font() { return font_; }

  // Raises OnKeyDown for a key that went down while the edit area had the focus.
  void KeyDown(std::uint16_t& key, TShiftState shift);

  // The font scales by its size in points (ScaledFontHeight).
  void ScaleFont(int num, int den, int dpi) override;
  // The edit area is laid out by custom alignment, which the form's scroll range leaves out.
  bool InScrollRange() const override { return false; }

  TScrollStyle ScrollBars = TScrollStyle::ssNone;
  bool WordWrap = true;
  bool WantReturns = true;
  bool HideSelection = true;
  std::size_t MaxLength = 0;  // 0: no limit of our own
  TKeyEvent OnKeyDown;

  struct Peer;  // the backend's side of the edit area
  Peer& GetPeer() { return *peer_; }

 private:
  friend class TMemoStrings;
  // The backend's part.
  static PeerPtr<Peer> NewPeer(TMemo& memo);
  void DoColorChanged();
  void DoFontChanged();

  TMemoStrings lines_{*this};
  TColor color_ = clWindow;
  TFont font_;
  PeerPtr<Peer> peer_;
};

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* owner);
  ~TButton() override;

  // Raises OnClick, as a press of the button does.
  void Click();

  std::string Caption;
  TNotifyEvent OnClick;

  struct Peer;
  Peer& GetPeer() { return *peer_; }

 private:
  static PeerPtr<Peer> NewPeer(TButton& button);  // the backend's part
  PeerPtr<Peer> peer_;
};

// The peer of a standard control as `PeerBase`, the base type of the backend's peers of both
// controls; null for a control of any other kind. Only the backend completes the peers' types, so
// it instantiates this where it defines them, and declares the instantiation for its other files.
template <class PeerBase>
PeerBase* PeerOf(TControl& control) {
  if (auto* memo = dynamic_cast<TMemo*>(&control))
    return &memo->GetPeer();
  if (auto* button = dynamic_cast<TButton*>(&control))
    return &button->GetPeer();
  return nullptr;
}
