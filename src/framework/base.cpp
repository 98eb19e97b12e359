/*
 * Forwards a view's message names to the shared controller; an empty list returns before the
 * controller is touched.
 */
#include "framework/base.h"

namespace Tessel {

void Base::RegisterMessage(IView* view, const std::vector<std::string>& names) {
  if (names.empty()) return;
  Controller::Instance().RegisterViewCommand(view, names);
}

void Base::RemoveMessage(IView* view, const std::vector<std::string>& names) {
  if (names.empty()) return;
  Controller::Instance().RemoveViewCommand(view, names);
}

}  // namespace Tessel
