#pragma once
// A stable sort over a buffer the caller keeps: std::stable_sort takes a temporary buffer from
// the heap on every call, and the lists a frame sorts (cameras, canvases, renderers) are
// sorted again every frame, which must not allocate once warm.
#include <algorithm>
#include <vector>

namespace engine {

// Sorts `items` by `less`, equal items keeping their order; `buffer` is scratch space that
// keeps its capacity from call to call (its contents are left unspecified).
template <class T, class Less>
void StableSort(std::vector<T>& items, std::vector<T>& buffer, Less less) {
  const size_t n = items.size();
  if (n < 2) return;
  buffer.resize(n);
  // Bottom-up merge sort: runs of 1, 2, 4 … merged pairwise (std::merge takes the left run's
  // item first on a tie, which keeps the sort stable), the two vectors trading places.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::merge(items.begin() + lo, items.begin() + mid, items.begin() + mid, items.begin() + hi, buffer.begin() + lo,
                 less);
    }
    items.swap(buffer);
  }
}

}  // namespace engine
