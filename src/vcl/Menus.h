// The main menu and its items.
#pragma once

#include <string>
#include <vector>

#include "Classes.h"

class TMenuItem : public TComponent {
 public:
  using TComponent::TComponent;

  // Adds `item` as the last child of this item.
  void Add(TMenuItem* item) { items_.push_back(item); }
  const std::vector<TMenuItem*>& Items() const { return items_; }
  // The child items that a menu shows: the visible ones.
  std::vector<TMenuItem*> VisibleItems() const {
    std::vector<TMenuItem*> shown;
    for (TMenuItem* item : items_)
      if (item->Visible)
        shown.push_back(item);
    return shown;
  }
  bool IsSeparator() const { return Caption == "-"; }

  // Raises OnClick, as choosing the item does.
  void Click() {
    if (OnClick)
      OnClick(this);
  }

  std::string Caption;
  bool Visible = true;
  TNotifyEvent OnClick;

 private:
  std::vector<TMenuItem*> items_;
};

class TMainMenu : public TComponent {
 public:
  using TComponent::TComponent;

  // The top-level items. A form with a menu has a menu bar that shows the visible items only,
  // attached even when none is visible, as the system's windows have it; whether such an empty
  // bar takes room is the platform's: Windows draws its strip, Qt has no empty bar and shows none.
  TMenuItem& Items() { return root_; }

 private:
  TMenuItem root_{nullptr};
};
