#pragma once
// The shell's common widgets as component types templates may name (GlobalTip, BlackPanel,
// Loading, EnhancedController, ChatCell, DelayAutoLayout, video, ShowFPS). Idempotent.
namespace Tessel {
void RegisterUiWidgets();
}
