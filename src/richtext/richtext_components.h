#pragma once
// Puts the rich-text components into the component registry, with their fields, so panels
// in bundles can carry them. Idempotent.
namespace richtext {
void RegisterRichTextComponents();
}
