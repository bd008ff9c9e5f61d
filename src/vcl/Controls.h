// Controls: components with a place on a form. Settings are plain fields, read when the control's
// window is created; what changes while the program runs goes through methods.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes.h"

class TWinControl;

class TControl : public TComponent {
 public:
  using TComponent::TComponent;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);

  // Scales the bounds by num / den, as a form does whose text is taller or shorter than the
  // layout was made for: the left, top, right and bottom edges are scaled and rounded.
  void ScaleBounds(int num, int den);

  // Bounds in the parent's client area, in pixels.
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int TabOrder = 0;
  bool TabStop = true;

 private:
  TWinControl* parent_ = nullptr;
};

class TWinControl : public TControl {
 public:
  using TControl::TControl;

  // The child controls in the order they were given this parent.
  const std::vector<TControl*>& ChildControls() const { return children_; }

 private:
  friend class TControl;
  std::vector<TControl*> children_;
};
