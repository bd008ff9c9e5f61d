// Controls: components with a place on a form. Settings are plain fields, read when the control's
// window is created; what changes while the program runs goes through methods.
#pragma once

#include <functional>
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
  // Scales the control's own font, if it has one, by num / den on a screen of `dpi`.
  virtual void ScaleFont(int /*num*/, int /*den*/, int /*dpi*/) {}
  // Whether the form's scroll range counts the control.
  virtual bool InScrollRange() const { return true; }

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

  // The child controls that Tab visits, in its order: those with TabStop that `focusable` accepts
  // (the backend knows which have a window that can take the focus), by TabOrder, ties in the
  // order of ChildControls.
  std::vector<TControl*> TabSequence(const std::function<bool(TControl&)>& focusable) const;

 private:
  friend class TControl;
  std::vector<TControl*> children_;
};
