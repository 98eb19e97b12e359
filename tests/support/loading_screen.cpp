/*
 * Builds the demo's loading screen from its JSON template, clearing shared state first, and hands
 * back the instance that UILoading itself holds.
 */
#include "support/loading_screen.h"

#include <gtest/gtest.h>

#include "shell/shell.h"
#include "engine/content/object_template.h"
#include "framework/app_facade.h"
#include "sdk/qel_sdk_imp.h"
#include "support/test_dirs.h"

namespace testing_support {

Tessel::UILoading* MakeDemoLoadingScreen() {
  shell::RegisterComponentTypes();
  Tessel::AppFacade::Shutdown();
  Tessel::UILoading::ResetShared();
  qelsdk::QelSdkImp::Instance().Init();  // the update driver does this before it makes the screen
  std::string error;
  auto t = engine::ObjectTemplate::Parse(
      ReadFile(std::string(COVE_SOURCE_DIR) + "/content/demo/Resources/UILoading.json"), "UILoading", &error);
  EXPECT_TRUE(t) << error;
  // EXPECT_TRUE records the failure but carries on, so this return keeps `t` from being
  // dereferenced.
  if (!t) return nullptr;
  t->Instantiate();
  return Tessel::UILoading::Instance();
}

}  // namespace testing_support
