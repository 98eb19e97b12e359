#pragma once
// The loading screen from the demo's built-in template, as the update driver makes it.
#include "update/ui_loading.h"

namespace testing_support {

// Shared state reset, SDK bridge started, template instantiated in the current engine;
// the screen, or null (with a test failure) when the template does not load.
Tessel::UILoading* MakeDemoLoadingScreen();

}  // namespace testing_support
