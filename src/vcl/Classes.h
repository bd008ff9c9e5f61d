// The foundation of the component layer: objects, owned components, small sets, events, and
// the abstract line list through which text moves in and out of an edit area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// The backend's side of a component, its peer. Only the backend completes the peer's type, so the
// backend makes the peer (MakePeer) and hands over with it the function that destroys it; the
// common half holds it, and constructs and destroys the component itself.
template <class Peer>
using PeerPtr = std::unique_ptr<Peer, void (*)(Peer*)>;

template <class Peer, class... Args>
PeerPtr<Peer> MakePeer(Args&&... args) {
  return PeerPtr<Peer>(new Peer(std::forward<Args>(args)...), [](Peer* peer) { delete peer; });
}

// A set of enumerators with values below 32, in the manner of the classic component sets.
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E item : items)
      Include(item);
  }
  constexpr bool Contains(E item) const { return (bits_ & Bit(item)) != 0; }
  constexpr void Include(E item) { bits_ |= Bit(item); }
  constexpr bool operator==(const TSet&) const = default;

 private:
  static constexpr std::uint32_t Bit(E item) { return std::uint32_t{1} << static_cast<int>(item); }
  std::uint32_t bits_ = 0;
};

enum class TShiftStateItem { ssShift, ssAlt, ssCtrl };
using TShiftState = TSet<TShiftStateItem>;
using enum TShiftStateItem;

// What a form does when it is asked to close; the values are those the close handler sees.
enum class TCloseAction { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };
using enum TCloseAction;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// A component owns the components created with it as their owner and destroys them with itself,
// the last created first.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner) : owner_(owner) {}
  ~TComponent() override {
    while (!components_.empty())
      components_.pop_back();
  }

  TComponent* Owner() const { return owner_; }

  // Destroys an owned component at once.
  void DestroyComponent(TComponent& component);

  // Creates a component of class T owned by this one and returns a borrowed pointer to it.
  template <class T, class... Args>
  T* CreateComponent(Args&&... args) {
    auto component = std::make_unique<T>(this, std::forward<Args>(args)...);
    T* borrowed = component.get();
    components_.push_back(std::move(component));
    return borrowed;
  }

 private:
  TComponent* owner_;
  std::vector<std::unique_ptr<TComponent>> components_;
};

// A text held by someone else, seen whole: the edit area's line list is one. The document's
// bytes move through these operations only, so a load or save can run against any holder.
class TStrings : public TObject {
 public:
  // Length of the whole text in bytes.
  virtual std::size_t TextLength() const = 0;
  // The whole text.
  virtual std::string Text() const = 0;
  // Lends the whole text to `use`, valid while it runs: without a copy where the holder keeps the
  // bytes themselves, so that a save or a comparison of a large text needs no second one.
  virtual void UseText(const std::function<void(std::string_view)>& use) { use(Text()); }
  // Replaces the whole text by `text` up to its first NUL byte; false when the holder has no
  // room for it, in which case what it then holds is its own affair.
  bool SetText(std::string text);
  // The text it holds was loaded again: the holder takes it as a fresh text, as after SetText
  // (its caret at the start, nothing to undo), without replacing it.
  virtual void TakeAsLoaded() = 0;
  void Clear();

  // Repainting stays off between BeginUpdate and the matching EndUpdate, which repaints once.
  void BeginUpdate();
  void EndUpdate();

 protected:
  // Replaces the whole text by `text`, which holds no NUL byte; false when there is no room.
  virtual bool DoSetText(std::string text) = 0;
  virtual void SetUpdateState(bool updating) = 0;

 private:
  int updateCount_ = 0;
};
