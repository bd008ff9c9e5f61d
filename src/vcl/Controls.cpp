// The common half of controls: a parent's list of children, the tab order and scaled bounds.
#include "Controls.h"

#include <algorithm>

#include "Graphics.h"

void TControl::SetParent(TWinControl* parent) {
  if (parent_ == parent)
    return;
  if (parent_)
    std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_)
    parent_->children_.push_back(this);
}

std::vector<TControl*> TWinControl::TabSequence(
    const std::function<bool(TControl&)>& focusable) const {
  std::vector<TControl*> order;
  for (TControl* control : children_)
    if (control->TabStop && focusable(*control))
      order.push_back(control);
  std::stable_sort(order.begin(), order.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder < b->TabOrder; });
  return order;
}

void TControl::ScaleBounds(int num, int den) {
  // Edges are scaled, not sizes, so touching controls still touch: at 16/13, Left 10 and Width 10
  // give edges 12 and 25, hence Width 13.
  const int right = ScaleRounded(Left + Width, num, den);
  const int bottom = ScaleRounded(Top + Height, num, den);
  Left = ScaleRounded(Left, num, den);
  Top = ScaleRounded(Top, num, den);
  Width = right - Left;
  Height = bottom - Top;
}
