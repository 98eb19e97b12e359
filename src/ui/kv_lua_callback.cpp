/*
 * Gives the scripts the pointer position and the screen size, the latter cut to whole pixels.
 */
#include "ui/kv_lua_callback.h"

#include "engine/core/input.h"
#include "engine/render/camera.h"

glm::vec3 KvLuaCallback::GetPointerPosition() { return engine::Input::mousePosition(); }
int KvLuaCallback::GetScreenWidth() { return static_cast<int>(engine::Camera::ScreenSize().x); }
int KvLuaCallback::GetScreenHeight() { return static_cast<int>(engine::Camera::ScreenSize().y); }
