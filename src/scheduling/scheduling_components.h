#pragma once
// Puts the scheduling components that scene data can carry into the component registry, so
// templates can hold them with their fields. Call once before templates are used; repeated
// calls change nothing.
void RegisterSchedulingComponents();
