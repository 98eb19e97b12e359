#pragma once
// Makes the UI component types known to object templates and copies (RectTransform, Canvas,
// CanvasScaler, CanvasGroup, EventSystem, Image, RawImage, Text, Button, Camera).
// Idempotent; call before reading templates that use them.
namespace engine {
void RegisterUiComponents();
}
