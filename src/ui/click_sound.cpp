/*
 * Hands each click to the installed player function; with none set, nothing happens.
 */
#include "ui/click_sound.h"

namespace Tessel {

namespace {
ClickSoundPlayer g_player = nullptr;
}  // namespace

void SetClickSoundPlayer(ClickSoundPlayer player) { g_player = player; }

void PlayClickSound(ClickSound how) {
  if (g_player) g_player(how);
}

}  // namespace Tessel
