#include "StdCtrls.h"

void TMemo::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (OnKeyDown)
    OnKeyDown(this, key, shift);
}

void TButton::Click() {
  if (OnClick)
    OnClick(this);
}
