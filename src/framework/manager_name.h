#pragma once
// Registry names of the managers on the "GameManager" scene object.
namespace Tessel::ManagerName {
inline constexpr const char* Lua = "LuaScriptMgr";
inline constexpr const char* Game = "GameManager";
inline constexpr const char* Timer = "TimeManager";  // nothing registers under this name
inline constexpr const char* Sound = "SoundManager";
inline constexpr const char* Panel = "PanelManager";  // the shell adds it after the UI manager
inline constexpr const char* Network = "NetworkManager";
inline constexpr const char* Resource = "ResourceManager";
inline constexpr const char* Thread = "ThreadManager";
inline constexpr const char* ObjectPool = "ObjectPoolManager";
inline constexpr const char* Assets = "KvAssetbundleLoad";
inline constexpr const char* UI = "UIManager";
inline constexpr const char* SDK = "SDKManager";
inline constexpr const char* Player = "Player";
}  // namespace Tessel::ManagerName
