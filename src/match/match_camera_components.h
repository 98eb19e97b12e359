#pragma once
// Puts the match camera and movement components into the component registry, so scene and
// character templates can hold them with their fields (curves as JSON curves, targets as
// paths below the template's root). Repeated calls change nothing.
namespace Tessel {

void RegisterMatchCameraComponents();

}  // namespace Tessel
