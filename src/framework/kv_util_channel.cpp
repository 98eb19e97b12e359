#include "framework/kv_util_channel.h"

#include "lua/compat.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/build_settings.h"
#include "framework/channel_source.h"
#include "framework/util.h"
#include "lua/class_info.h"
#include "lua/state.h"

using Tessel::Util;

namespace KvUtil {

std::string desktopUpdateUrl = Tessel::BuildSettings::DesktopServer();

namespace {

// Answers when no SDK is plugged in: what a build without one reports.
class NoSdk final : public ChannelSource {
 public:
  std::string GetChannelName() override { return "none"; }
  std::string GetChannelId() override { return ""; }
  int32_t GetMetaInt(const std::string&) override { return 0; }
  std::string GetQelSdkCfg(const std::string&) override { return ""; }
  std::string GetUpdateUrl() override { return Tessel::BuildSettings::DesktopServer(); }
};

ChannelSource* g_source = nullptr;

bool OnDesktop() { return Util::platform() == "windows"; }
ChannelSource& Sdk() {
  static NoSdk none;
  return g_source ? *g_source : none;
}

}  // namespace

void SetChannelSource(ChannelSource* source) { g_source = source; }

std::string GetChannelName() {
  if (OnDesktop()) return "none";
  return Sdk().GetChannelName();
}

std::string GetSubChannel() {
  // "0" means unknown, so any other value is final until a reset, while a meta-data value of 0 is
  // asked for again on each call.
  if (SubChannel != "0") return SubChannel;
  if (GetChannelName() != "none" && !OnDesktop()) {
    SubChannel = std::to_string(Sdk().GetMetaInt("SubChannel"));
    // On this channel the value 50 defers to the channel id: an id of "1234" becomes the
    // sub-channel, and an empty id brings back "50".
    if (GetChannelName() == "qel_cfzl" && SubChannel == "50") {
      SubChannel = Sdk().GetChannelId();
      if (SubChannel.empty()) SubChannel = std::to_string(Sdk().GetMetaInt("SubChannel"));
    }
  }
  return SubChannel;
}

std::string GetQelSdkCfg(const std::string& keyName) {
  // On desktop or without a channel the key is ignored and the previous value is returned, "0" at
  // first.
  if (GetChannelName() != "none" && !OnDesktop()) CfgKey = Sdk().GetQelSdkCfg(keyName);
  return CfgKey;
}

std::string GetAppPath(const std::string& respath) {
  std::string base = engine::Engine::Get().platform().applicationDataPath;
  if (respath.empty()) return base;
  // A slash is added only when neither side has one: "/data" and "a.txt" give "/data/a.txt". With
  // an empty base, respath comes back as it is.
  if (!base.empty() && base.back() != '/' && respath.front() != '/') base += '/';
  return base + respath;
}

std::string GetUpdateUrl() {
  if (OnDesktop()) {
    std::string url = desktopUpdateUrl;
    // An empty address stays empty rather than becoming "/".
    if (!url.empty() && url.back() != '/') url += '/';
    return url;
  }
  return Sdk().GetUpdateUrl();
}

// Only reads the setting; it stays true until "1" is stored under "FirstStart".
bool isFirstStart() { return Util::GetString("FirstStart") != "1"; }

void SetFrameRate(bool isHight) { engine::Engine::Get().SetTargetFrameRate(isHight ? 60 : 30); }

std::string CurrentDeviceModel() { return engine::Engine::Get().platform().deviceModel; }

bool Flag_ExternScreen() {
  const std::string model = CurrentDeviceModel();
  engine::Log::Info(model);
  for (const char* m : {"iPhone10,3", "iPhone10,6", "iPhone11", "iPhone12", "iPhone13"})
    if (model == m) return true;
  return false;
}

bool Flag_PadScreen() {
  const engine::Platform& p = engine::Engine::Get().platform();
  if (p.screenDpi <= 0) return false;  // an unknown dpi says nothing about the size
  const double w = p.screenWidth, h = p.screenHeight;
  // The diagonal in inches: 2048 by 1536 pixels at 264 dpi is 2560 / 264, about 9.7, so a pad.
  return std::sqrt(w * w + h * h) / p.screenDpi >= 7.0;
}

void WriteLog() {
  const std::string dir = engine::Engine::Get().platform().persistentDataPath + "/GameLog";
  std::filesystem::create_directories(dir);
  // Set only once the folder exists, since create_directories throws on failure. The file itself
  // appears with the first WriteInfo, and earlier content is kept.
  m_infoFile = dir + "/gamelog.txt";
}

void WriteInfo(const std::string& info) {
  if (m_infoFile.empty()) throw std::logic_error("KvUtil.WriteInfo: no log file (call KvUtil.WriteLog first)");
  std::ofstream out(m_infoFile, std::ios::binary | std::ios::app);
  if (!out) throw std::runtime_error("KvUtil.WriteInfo: cannot open " + m_infoFile);
  out << info << '\n';
  // Closing flushes the buffer, so a failed write may show only now; the stream is tested after
  // it.
  out.close();
  if (!out) throw std::runtime_error("KvUtil.WriteInfo: cannot write " + m_infoFile);
}

std::string GetStackTrace(lua_State* L) {
  std::string out;
  if (!L) return out;
  lua_Debug ar;
  for (int level = 0; lua_getstack(L, level, &ar); ++level) {
    if (!lua_getinfo(L, "nSl", &ar)) continue;
    if (ar.currentline < 0 && ar.what && std::string_view(ar.what) == "C") continue;  // native frames
    if (ar.name) out += ar.name;
    out += ar.short_src;
    out += ':';
    out += std::to_string(ar.currentline);
    out += '\n';
  }
  return out;
}

bool IsClassExsit(lua::State& state, const std::string& className, const std::string& funcName) {
  if (className.empty()) return false;
  const lua::ClassInfo* info = state.FindClassByName(className);
  if (!info) return false;
  if (funcName.empty()) return true;
  // Climbs from the class to its root, so an inherited function counts too.
  for (const lua::ClassInfo* c = info; c; c = c->base)
    if (c->methodOverloads.count(funcName) || c->staticOverloads.count(funcName)) return true;
  return false;
}

// The plugged-in source and desktopUpdateUrl are left as they are.
void ResetChannelState() {
  SubChannel = "0";
  channelName.clear();
  isTiShen = false;
  isInitSucc = false;
  CfgKey = "0";
  m_infoFile.clear();
}

}  // namespace KvUtil
