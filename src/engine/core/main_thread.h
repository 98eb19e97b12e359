#pragma once
// The one hand-over from worker, transfer and watchdog threads to the main thread.
// Posted work is drained once per frame by Engine::Step, in arrival order.
#include <functional>

namespace engine {

namespace MainThread {
void Post(std::function<void()> fn);
// Runs everything posted so far (work posted while draining waits for the next drain).
void Drain();
// Drops pending work without running it (a fresh engine starts with an empty queue).
void Clear();
bool IsMainThread();
// The thread that drains; set by the engine when it is created.
void SetMainThread();
}  // namespace MainThread

}  // namespace engine
