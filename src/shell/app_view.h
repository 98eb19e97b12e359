#pragma once
// Turns the update notifications into calls on the loading screen.
#include <string>

#include "framework/view.h"

namespace Tessel {

class AppView : public View {
 public:
  COVE_TYPE_NAME(AppView)
  std::string message;

  void OnCreate() override;
  // Every notification it listens to carries a body; one without is an error to the sender.
  void OnMessage(IMessage& m) override;
  void UpdateMessage(const std::string& data) { message = data; }
  void UpdateExtract(const std::string& data) { message = data; }
  void UpdateDownload(const std::string& data) { message = data; }
  void UpdateProgress(const std::string& data) { message = data; }

  static const std::vector<std::string>& MessageList();
};

}  // namespace Tessel
