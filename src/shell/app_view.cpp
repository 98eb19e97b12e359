/*
 * Forwards the text of each update notification to the loading screen. OnCreate subscribes this
 * view to the names in MessageList, and OnMessage later compares the incoming name and calls the
 * matching UILoading method, or just keeps the text in `message`.
 */
#include "shell/app_view.h"

#include <stdexcept>

#include "framework/noti_const.h"
#include "update/game_manager.h"
#include "update/ui_loading.h"

namespace Tessel {

const std::vector<std::string>& AppView::MessageList() {
  using namespace NotiConst;
  // Built once, on the first call. A name added here also needs a branch in OnMessage, or it
  // arrives and is dropped without a word.
  static const std::vector<std::string> names{UPDATE_MESSAGE, UPDATE_EXTRACT,  UPDATE_CHECK,     UPDATE_START,
                                              UPDATE_ASK,     UPDATE_PROGRESS, UPDATE_DOWNLOAD,  UPDATE_FINISH,
                                              UPDATE_FAILURE, EXTRACT_START,   EXTRACT_PROGRESS, EXTRACT_FINISH};
  return names;
}

void AppView::OnCreate() {
  RemoveMessage(this, MessageList());
  RegisterMessage(this, MessageList());
}

void AppView::OnMessage(IMessage& m) {
  using namespace NotiConst;
  if (!m.GetBody().has_value()) throw std::invalid_argument("AppView: \"" + m.Name() + "\" came without a body");
  const std::string text = BodyText(m.GetBody());
  const std::string& name = m.Name();
  // Handled before the loading screen is looked up, so `message` is updated even when the screen
  // is gone.
  if (name == UPDATE_MESSAGE || name == UPDATE_EXTRACT) {
    message = text;
    return;
  }
  // Once the game's scripts have hidden the loading screen, an update while the game runs
  // (`cove dev`) reports to the log alone.
  if (GameManager::initialize && !UILoading::HasInstance()) return;
  // Before the game is initialized this line is reached without asking HasInstance, so a null
  // result is possible and drops the notification.
  UILoading* ui = UILoading::Instance();
  if (!ui) return;
  if (name == UPDATE_START)
    ui->UpdateStart(text);
  else if (name == UPDATE_DOWNLOAD)
    ui->UpdateDownload(text);
  else if (name == EXTRACT_FINISH)
    ui->OnExtractFinish(text);
  else if (name == UPDATE_FINISH)
    ui->UpdateFinish(text);
  else if (name == UPDATE_CHECK)
    ui->UpdateCheck(text);
  else if (name == UPDATE_FAILURE)
    ui->UpdateFailure(text);
  else if (name == EXTRACT_START)
    ui->OnExtractStart(text);
  else if (name == UPDATE_ASK)
    ui->UpdateAsk(text);
  else if (name == EXTRACT_PROGRESS)
    ui->OnExtractProgress(text);
  else if (name == UPDATE_PROGRESS)
    ui->UpdateProgress(text);
}

}  // namespace Tessel
