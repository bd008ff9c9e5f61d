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

  // The top-level items; a window shows only the visible ones.
  TMenuItem& Items() { return root_; }

 private:
  TMenuItem root_{nullptr};
};
