#include "match/lightline.h"

#include "engine/core/transform.h"

namespace Tessel {

void Lightline::OnUpdate() {
  if (!line) return;
  // A line authored with fewer points gets the two it needs rather than an error a frame.
  if (line->positionCount() < 2) line->SetPositionCount(2);
  if (a) line->SetPosition(0, a->transform()->localPosition());
  if (b) line->SetPosition(1, b->transform()->localPosition());
}

}  // namespace Tessel
