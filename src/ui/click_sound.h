#pragma once
// The sound bound controls play when clicked (LuaBehaviour): "click", spoken (PlaySpeak) or
// from the effect bundle "audio_se" on the single channel. The sound manager is a subsystem
// beside ui, not below it, so the shell plugs in what plays it (shell::Install); unplugged,
// clicks are silent.
namespace Tessel {

inline constexpr const char* kClickSound = "click";
inline constexpr const char* kClickSoundBundle = "audio_se";

enum class ClickSound { Speak, OneChannel };
using ClickSoundPlayer = void (*)(ClickSound how);

// Main thread, before the first click (a null player silences the clicks).
void SetClickSoundPlayer(ClickSoundPlayer player);
void PlayClickSound(ClickSound how);

}  // namespace Tessel
