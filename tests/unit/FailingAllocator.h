// The unit tests' global operator new counts allocations while an AllocationWatch lives, and can
// fail one of them, so that a test can show what an operation allocates and that running out of
// memory at any of its allocations leaves everything as it was.
#pragma once

#include <cstddef>
#include <limits>

class AllocationWatch {
 public:
  // Counts the allocations from now on, and apart those of at least `largeFrom` bytes; with
  // `failAt` above 0, that allocation of the count throws std::bad_alloc instead, once.
  explicit AllocationWatch(std::size_t failAt = 0,
                           std::size_t largeFrom = std::numeric_limits<std::size_t>::max());
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;
  ~AllocationWatch();

  std::size_t Count() const;
  std::size_t LargeCount() const;
  // Whether the allocation to fail was reached.
  bool Failed() const;
};

// Runs `attempt` after `prepare` with the first allocation of the attempt failing, then with its
// second, and so on, until an attempt makes fewer allocations than that; `check` runs after each
// attempt that failed. Gives the number of attempts that failed.
template <class Prepare, class Attempt, class Check>
std::size_t FailEachAllocation(Prepare prepare, Attempt attempt, Check check) {
  for (std::size_t failAt = 1;; ++failAt) {
    prepare();
    bool failed = false;
    {
      AllocationWatch watch(failAt);
      attempt();
      failed = watch.Failed();
    }
    if (!failed)
      return failAt - 1;
    check();
  }
}
