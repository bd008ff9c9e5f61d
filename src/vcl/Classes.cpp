// The common half of components and line lists: owned components' removal, and a line list's
// text cut at its first NUL, its clearing and its update count.
#include "Classes.h"

#include <algorithm>
#include <utility>

void TComponent::DestroyComponent(TComponent& component) {
  auto owned = std::find_if(components_.begin(), components_.end(),
                            [&](const auto& c) { return c.get() == &component; });
  if (owned != components_.end())
    components_.erase(owned);
}

bool TStrings::SetText(std::string text) {
  text.resize(std::min(text.size(), text.find('\0')));
  return DoSetText(std::move(text));
}

void TStrings::Clear() {
  SetText({});
}

void TStrings::BeginUpdate() {
  if (updateCount_++ == 0)
    SetUpdateState(true);
}

void TStrings::EndUpdate() {
  if (--updateCount_ == 0)
    SetUpdateState(false);
}
