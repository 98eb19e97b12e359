#pragma once
// Registers the audio component types ("AudioSource", "AudioListener") for object templates.
namespace engine {
void RegisterAudioComponents();
}
