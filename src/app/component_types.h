#pragma once
// Makes every component type that templates and copies may name known to the registry.
// Called once per session, before anything reads a template.
namespace app {
void RegisterComponentTypes();
}
