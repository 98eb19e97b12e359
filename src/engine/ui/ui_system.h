#pragma once
// The UI's place in the frame: while any canvas or event system is enabled, the current
// engine runs the event system's pointer dispatch at the input stage and lays out the root
// canvases at the layout stage. Internal to the UI classes.
#include <vector>

namespace engine {

class Canvas;
class EventSystem;
class Graphic;

namespace UiSystem {
void Add(Canvas* canvas);
void Remove(Canvas* canvas);
void Add(EventSystem* system);
void Remove(EventSystem* system);
const std::vector<Canvas*>& Canvases();
const std::vector<EventSystem*>& EventSystems();
// Enabled graphics, in no particular order (the raycaster sorts what it hits).
void Add(Graphic* graphic);
void Remove(Graphic* graphic);
const std::vector<Graphic*>& Graphics();
// Changes whenever a graphic is enabled or disabled.
unsigned long long graphicsVersion();
// Changes whenever a canvas is enabled or disabled.
unsigned long long canvasVersion();
}  // namespace UiSystem

}  // namespace engine
