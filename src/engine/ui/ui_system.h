#pragma once
// The UI's place in the frame: while any canvas or event system is enabled, the current
// engine runs the event system's pointer dispatch at the input stage and lays out the root
// canvases at the layout stage. Internal to the UI classes.
#include <vector>

namespace engine {

class Canvas;
class EventSystem;

namespace UiSystem {
void Add(Canvas* canvas);
void Remove(Canvas* canvas);
void Add(EventSystem* system);
void Remove(EventSystem* system);
const std::vector<Canvas*>& Canvases();
const std::vector<EventSystem*>& EventSystems();
}  // namespace UiSystem

}  // namespace engine
