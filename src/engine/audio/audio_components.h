#pragma once
// The audio component types ("AudioSource", "AudioListener") of object templates. The
// registry holds them from the start, like Transform: any scene may carry sound.
namespace engine {
class ComponentRegistry;
void RegisterAudioComponents(ComponentRegistry& registry);
}  // namespace engine
