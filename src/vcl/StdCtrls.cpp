// The backend-independent half of the standard controls: when the edit area's look changes.
#include "StdCtrls.h"

TMemo::TMemo(TComponent* owner) : TWinControl(owner), peer_(NewPeer(*this)) {
  font_.OnChange = [this] { DoFontChanged(); };
}

TMemo::~TMemo() = default;

void TMemo::SetColor(TColor color) {
  if (color == color_)
    return;
  color_ = color;
  DoColorChanged();
}

void TMemo::ScaleFont(int num, int den, int dpi) {
  font_.SetHeight(ScaledFontHeight(font_.Height(), num, den, dpi));
}

void TMemo::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (OnKeyDown)
    OnKeyDown(this, key, shift);
}

TButton::TButton(TComponent* owner) : TWinControl(owner), peer_(NewPeer(*this)) {}

TButton::~TButton() = default;

void TButton::Click() {
  if (OnClick)
    OnClick(this);
}
