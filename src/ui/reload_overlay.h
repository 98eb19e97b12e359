#pragma once
// What went wrong with the last reload of `cove dev`, drawn over every frame until the next
// good one clears it: a script that does not compile or raised while reloading, a template
// the packer could not read. The game underneath runs the last good content. Drawn in
// immediate mode at the top of the screen, so it shows in the window and in headless frames.
#include <string>

#include "engine/core/component.h"

namespace Tessel {

class ReloadOverlay : public engine::Component {
 public:
  COVE_TYPE_NAME(ReloadOverlay)

  // Replaces what is shown: a one-line title and the message (a Lua error with its place,
  // the packer's reason), cut to what fits.
  void Show(std::string title, std::string text);
  void Clear();
  bool shown() const { return !title_.empty(); }
  const std::string& title() const { return title_; }
  const std::string& text() const { return text_; }

  void OnLateUpdate() override;  // draws

 private:
  std::string title_, text_;
};

}  // namespace Tessel
