// The replacement of every throwing and non-throwing form of the global operator new and delete
// that takes no alignment (the aligned forms stay the library's, and pair among themselves). It
// allocates with malloc, which the sanitizers watch as they watch their own operator new.
#include "FailingAllocator.h"

#include <cstdlib>
#include <new>

namespace {

struct WatchState {
  bool watching = false;
  std::size_t count = 0;
  std::size_t failAt = 0;
  std::size_t largeFrom = 0;
  std::size_t largeCount = 0;
};

WatchState state;

void* Allocate(std::size_t size) {
  if (state.watching) {
    ++state.count;
    state.largeCount += size >= state.largeFrom;
    if (state.count == state.failAt)
      throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size))
    return memory;
  throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

AllocationWatch::AllocationWatch(std::size_t failAt, std::size_t largeFrom) {
  state = {true, 0, failAt, largeFrom, 0};
}

AllocationWatch::~AllocationWatch() {
  state.watching = false;
}

std::size_t AllocationWatch::Count() const {
  return state.count;
}

std::size_t AllocationWatch::LargeCount() const {
  return state.largeCount;
}

bool AllocationWatch::Failed() const {
  return state.failAt > 0 && state.count >= state.failAt;
}

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
