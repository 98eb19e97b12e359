// Framework classes the scripts use: Util, AppConst, ByteBuffer, LuaHelper and the
// managers of the Lua host and the network.
#include "framework/app_const.h"
#include "framework/base.h"
#include "framework/byte_buffer.h"
#include "framework/lua_helper.h"
#include "framework/lua_manager.h"
#include "framework/manager.h"
#include "framework/network_manager.h"
#include "framework/res_name.h"
#include "framework/util.h"
#include "lua/binder.h"

namespace lua::bind {

namespace {

using namespace Tessel;

// Util.CallMethod(module, func, ...): the results as an array, or nil when there is no
// host or function.
std::optional<std::vector<Value>> CallMethod(const std::string& module, const std::string& func, Rest args) {
  return Util::CallMethod(module, func, args.values);
}

}  // namespace

void Framework(State& s) {
  StaticClass(s, "Tessel.Util")
      .StaticProperty<&Util::platform>("platform")
      .StaticProperty<&Util::DataPath>("DataPath")
      .StaticField<&Util::isAutoGC>("isAutoGC")
      .Static<&Util::AppContentPath>("AppContentPath")
      .Static<&Util::GetKey>("GetKey")
      .Static<&Util::GetString>("GetString")
      .Static<&Util::SetString>("SetString")
      .Static<&Util::RemoveData>("RemoveData")
      .Static<&Util::md5file>("md5file")
      .Static<&Util::lenOfFile>("lenOfFile")
      .Static<&Util::Now>("Now")
      .Static<&Util::getAppVersion>("getAppVersion")
      .Static<&Util::getVersion>("getVersion")
      .Static<&Util::getBuildVersion>("getBuildVersion")
      .Static<&Util::CheckEnvironment>("CheckEnvironment")
      .Static<&Util::SetGCModle>("SetGCModle")
      .Static<&Util::ClearMemory>("ClearMemory")
      .Static<&CallMethod>("CallMethod");

  StaticClass(s, "Tessel.AppConst")
      .Constant("OuterMode", AppConst::OuterMode)
      .Constant("TemplateLoad", AppConst::TemplateLoad)
      .Constant("DebugMode", AppConst::DebugMode)
      .Constant("PrintLog", AppConst::PrintLog)
      .Constant("LogName", AppConst::LogName)
      .Constant("OutWebMode", AppConst::OutWebMode)
      .Constant("ExampleMode", AppConst::ExampleMode)
      .Constant("UpdateMode", AppConst::UpdateMode)
      .Constant("LuaByteMode", AppConst::LuaByteMode)
      .Constant("LuaBundleMode", AppConst::LuaBundleMode)
      .Constant("IsEncrypt", AppConst::IsEncrypt)
      .Constant("IsEncryptNet", AppConst::IsEncryptNet)
      .Constant("TimerInterval", AppConst::TimerInterval)
      .Constant("GameFrameRate", AppConst::GameFrameRate)
      .Constant("FrameName", AppConst::FrameName)
      .Constant("AppName", AppConst::AppName)
      .Constant("LuaTempDir", AppConst::LuaTempDir)
      .Constant("ExtName", AppConst::ExtName)
      .Constant("AppPrefix", AppConst::AppPrefix)
      .Constant("AssetDirname", AppConst::AssetDirname)
      .StaticField<&AppConst::password>("password")
      .StaticField<&AppConst::IsUpdate>("IsUpdate")
      .StaticField<&AppConst::UserId>("UserId")
      .StaticField<&AppConst::SocketPort>("SocketPort")
      .StaticField<&AppConst::SocketAddress>("SocketAddress")
      .StaticProperty<&AppConst::FrameworkRoot>("FrameworkRoot");

  Class<ByteBuffer>(s, "Tessel.ByteBuffer")
      .Constructor<>()
      .Constructor<std::optional<std::string>>()
      .Method<&ByteBuffer::WriteByte>("WriteByte")
      .Method<&ByteBuffer::WriteShort>("WriteShort")
      .Method<&ByteBuffer::WriteInt>("WriteInt")
      .Method<&ByteBuffer::WriteLong>("WriteLong")
      .Method<&ByteBuffer::WriteFloat>("WriteFloat")
      .Method<&ByteBuffer::WriteDouble>("WriteDouble")
      .Method<&ByteBuffer::WriteString>("WriteString")
      .Method<&ByteBuffer::WriteBytes>("WriteBytes")
      .Method<&ByteBuffer::WriteBuffer>("WriteBuffer")
      .Method<&ByteBuffer::ReadByte>("ReadByte")
      .Method<&ByteBuffer::ReadShort>("ReadShort")
      .Method<&ByteBuffer::ReadInt>("ReadInt")
      .Method<&ByteBuffer::ReadLong>("ReadLong")
      .Method<&ByteBuffer::ReadFloat>("ReadFloat")
      .Method<&ByteBuffer::ReadDouble>("ReadDouble")
      .Method<&ByteBuffer::ReadString>("ReadString")
      .Method<&ByteBuffer::ReadBytes>("ReadBytes")
      .Method<&ByteBuffer::ReadBuffer>("ReadBuffer")
      .Method<&ByteBuffer::ToBytes>("ToBytes")
      .Method<&ByteBuffer::Flush>("Flush")
      .Method<&ByteBuffer::Close>("Close");

  Bind<Base>(s, "Tessel.Base");
  Bind<Manager>(s, "Tessel.Manager");
  Class<LuaManager>(s, "Tessel.LuaManager")
      .Base<Manager>("Tessel.Manager")
      .Method<&LuaManager::DoFile>("DoFile")
      .Method<&LuaManager::LuaGC>("LuaGC");
  Class<NetworkManager>(s, "Tessel.NetworkManager")
      .Base<Manager>("Tessel.Manager")
      .Method<&NetworkManager::OnInit>("OnInit")
      .Method<&NetworkManager::Unload>("Unload");

  Bind<ResName>(s, "Tessel.ResName");
  StaticClass(s, "Tessel.LuaHelper")
      .Static<&LuaHelper::GetPanelManager>("GetPanelManager")
      .Static<&LuaHelper::GetResManager>("GetResManager")
      .Static<&LuaHelper::GetSDKManager>("GetSDKManager")
      .Static<&LuaHelper::GetNetManager>("GetNetManager")
      .Static<&LuaHelper::GetSoundManager>("GetSoundManager")
      .Static<&LuaHelper::GetUIManager>("GetUIManager")
      .Static<&LuaHelper::GetPoolManager>("GetPoolManager");
}

}  // namespace lua::bind
