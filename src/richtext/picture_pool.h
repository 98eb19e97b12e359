#pragma once
// The pictures of a rich text: image objects under the text, created on demand, reused in
// pool order by later texts, disabled (never destroyed) when a text has fewer pictures.
#include <cstddef>
#include <vector>

#include "engine/core/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace richtext {

class PicturePool {
 public:
  // Pictures a text may place: beyond this the markup stays an empty placeholder (a line of
  // ten thousand pictures must not make ten thousand objects).
  static constexpr size_t kMaxPictures = 256;

  // The picture for slot k (from 0): destroyed entries are dropped first; an empty pool is
  // filled from the active images below the text; a missing slot gets a new image object
  // under the text, in its layer, at its origin.
  engine::Image* Take(engine::Text& owner, size_t k);
  // Disables the pictures from slot `count` on.
  void DisableFrom(size_t count);

  std::vector<engine::Ref<engine::Image>>& entries() { return entries_; }
  const std::vector<engine::Ref<engine::Image>>& entries() const { return entries_; }

 private:
  std::vector<engine::Ref<engine::Image>> entries_;
};

}  // namespace richtext
