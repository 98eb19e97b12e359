/*
 * Receives the platform SDK's callbacks and passes them on to the Lua scripts. ReceiveSdkMessage
 * finds the callback name in a fixed table and runs the matching handler with the message text.
 * Handlers that need data parse the text as JSON; most of these drop a message that is not an
 * object, while a missing member throws to the caller. Results go out through CallLua, except that
 * initialisation sets a KvUtil flag, a platform exit may quit the engine, and a capture request
 * writes a picture at the end of the frame.
 */
#include "sdk/qel_sdk_listener.h"

#include <fmt/format.h>

#include <array>
#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/io/json_text.h"
#include "framework/kv_util_channel.h"
#include "framework/my_debugger.h"
#include "sdk/screen_shot_file.h"
#include "sdk/sdk_lua_call.h"

using Tessel::MyDebugger;
using Json = nlohmann::ordered_json;

namespace qelsdk {

namespace {

// The JSON reader of SDK messages: discarded (not an object) for anything unparsable.
Json Parse(const std::string& msg) {
  // A non-empty result describes the problem, so the message is logged and refused before the
  // parser sees it.
  if (std::string nul = engine::NulByteProblem(msg); !nul.empty()) {
    engine::Log::Errorf("QelSdkListener: refused a message with {}", nul);
    return Json(Json::value_t::discarded);
  }
  // The last argument turns parser exceptions off; bad text yields a discarded value, which fails
  // the is_object tests in the handlers.
  return Json::parse(msg, nullptr, false);
}

// The parser stores non-negative integers as unsigned, so a plain 5 takes the second test.
// 9223372036854775807 passes; one more does not fit and gives false.
bool IsInt64(const Json& v) {
  if (v.is_number_integer() && !v.is_number_unsigned()) return true;
  return v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX);
}

// A value's text form: strings unchanged, integers in decimal, booleans as True or False;
// fractions and nested values in their JSON form.
std::string TextForm(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
  // Must come before the signed test, because is_number_integer is also true for unsigned values.
  // Otherwise 18446744073709551615 would be read as int64_t and come out as -1.
  if (v.is_number_unsigned()) return std::to_string(v.get<uint64_t>());
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  if (v.is_null()) return "";
  return v.dump();
}

// The result refers into obj, so the parsed message must outlive it. The callback name is there to
// make the error text traceable to its handler.
const Json& Member(const Json& obj, const char* key, const char* callback) {
  auto it = obj.find(key);
  if (it == obj.end()) throw std::runtime_error(fmt::format("{}: the message has no \"{}\"", callback, key));
  return *it;
}

// A member as Lua receives it: the value as read, not its text form.
lua::Value LuaValue(const Json& v) {
  if (v.is_string()) return lua::Value(v.get<std::string>());
  if (v.is_boolean()) return lua::Value(v.get<bool>());
  if (IsInt64(v)) return lua::Value(v.get<int64_t>());
  // Takes fractions and also integers above the int64_t range, which lose precision as doubles.
  if (v.is_number()) return lua::Value(v.get<double>());
  if (v.is_null()) return lua::Value();
  return lua::Value(v.dump());
}

using Handler = void (QelSdkListener::*)(const std::string&);
struct Entry {
  std::string_view name;
  Handler handler;
};

// Names are compared exactly, including case: "onPaySuccess" starts with a small letter,
// "LoginSuccess" does not. A new callback needs a row here and a larger size both here and in
// CallbackNames.
const std::array<Entry, 18>& Table() {
  static const std::array<Entry, 18> table{{
      {"SdkInitSuccess", &QelSdkListener::SdkInitSuccess},
      {"LoginSuccess", &QelSdkListener::LoginSuccess},
      {"LoginCancel", &QelSdkListener::LoginCancel},
      {"PlatformToGameLogout", &QelSdkListener::PlatformToGameLogout},
      {"OnPlatformExit", &QelSdkListener::OnPlatformExit},
      {"DoScreenCapture", &QelSdkListener::DoScreenCapture},
      {"DoCapture", &QelSdkListener::DoCapture},
      {"onPaySuccess", &QelSdkListener::onPaySuccess},
      {"onPayCancel", &QelSdkListener::onPayCancel},
      {"OnGetBangDingVal", &QelSdkListener::OnGetBangDingVal},
      {"PlayVideoAdSuccess", &QelSdkListener::PlayVideoAdSuccess},
      {"PlayVideoError", &QelSdkListener::PlayVideoError},
      {"PlayVideoAdClose", &QelSdkListener::PlayVideoAdClose},
      {"PlayVideoAdShow", &QelSdkListener::PlayVideoAdShow},
      {"PlayVideoAdShowFail", &QelSdkListener::PlayVideoAdShowFail},
      {"PlatformAntiExecute", &QelSdkListener::PlatformAntiExecute},
      {"PlatformAntiFail", &QelSdkListener::PlatformAntiFail},
      {"PlatformAntiState", &QelSdkListener::PlatformAntiState},
  }};
  return table;
}

}  // namespace

// Copies the names out of the table once, into static storage, so the returned pointer stays valid
// for the rest of the run. The loop is bounded by this array but indexes Table(), so the two sizes
// must agree.
const std::string_view* QelSdkListener::CallbackNames(size_t& count) {
  static const auto names = [] {
    std::array<std::string_view, 18> n{};
    for (size_t i = 0; i < n.size(); ++i) n[i] = Table()[i].name;
    return n;
  }();
  count = names.size();
  return names.data();
}

void QelSdkListener::OnCreate() {
  // The SDK addresses this object by name for the whole run.
  sceneObject()->scene().DontDestroyOnLoad(sceneObject());
}

// True means the name was known and its handler returned, even if the handler dropped the message.
// False means no such callback. An exception from a handler passes through to the caller.
bool QelSdkListener::ReceiveSdkMessage(std::string_view method, const std::string& message) {
  for (const Entry& e : Table())
    if (e.name == method) {
      (this->*e.handler)(message);
      return true;
    }
  return false;
}

void QelSdkListener::SdkInitSuccess(const std::string&) {
  MyDebugger::Log("QelSdkListener SdkInitSuccess");
  KvUtil::isInitSucc = true;
}

// Joins the members in message order, which the ordered JSON type preserves: {"uid":7,"ok":true}
// becomes "uid=7&ok=True". Returns false, with out untouched, when the message is not an object;
// an empty object gives true and an empty string.
bool QelSdkListener::LoginString(const std::string& msg, std::string& out) {
  Json j = Parse(msg);
  if (!j.is_object()) return false;
  out.clear();
  bool first = true;
  for (auto& [key, value] : j.items()) {
    // A null member aborts the whole login message, so LoginSuccess makes no Lua call with partial
    // data.
    if (value.is_null()) throw std::runtime_error("LoginSuccess: member \"" + key + "\" is null");
    if (!first) out += '&';
    first = false;
    out += key;
    out += '=';
    out += TextForm(value);
  }
  return true;
}

void QelSdkListener::LoginSuccess(const std::string& msg) {
  MyDebugger::Log("on login success ", msg);
  std::string joined;
  if (!LoginString(msg, joined)) return;
  CallLua("Account", "LoginSucc", {lua::Value(joined)});
}

void QelSdkListener::LoginCancel(const std::string& msg) {
  // The content is not used; parsing serves only to ignore a cancel whose message is not a JSON
  // object.
  if (!Parse(msg).is_object()) return;
  CallLua("Account", "LoginFail");
}

void QelSdkListener::PlatformToGameLogout(const std::string&) { CallLua("Account", "LogoutSucc"); }

void QelSdkListener::OnPlatformExit(const std::string& msg) {
  MyDebugger::Log("OnPlatformExit");
  Json j = Parse(msg);
  if (!j.is_object()) return;
  const Json& v = Member(j, "showGameExit", "OnPlatformExit");
  // No conversion is made: the number 1 is accepted, but the text "1" throws.
  if (!IsInt64(v)) throw std::runtime_error("OnPlatformExit: \"showGameExit\" is not an integer");
  const int64_t show = v.get<int64_t>();
  MyDebugger::Log("OnPlatformExit  {0}", show);
  // 1 leaves the decision to the scripts' exit panel; any other integer, 0 included, asks the
  // engine to quit at once.
  if (show == 1) {
    CallLua("PlatformSdk", "ExitPanel");
  } else {
    engine::Engine::Get().RequestQuit();
  }
}

void QelSdkListener::DoScreenCapture(const std::string& msg) {
  MyDebugger::Log("DoScreenCapture");
  DoCapture(msg);
}

void QelSdkListener::DoCapture(const std::string& msg) {
  MyDebugger::Log("DoCapture---------");
  Json j = Parse(msg);
  // Stricter than the login handlers: a message that is not an object throws here instead of being
  // ignored.
  if (!j.is_object()) throw std::runtime_error("DoCapture: the message is not a JSON object");
  const Json& v = Member(j, "filePath", "DoCapture");
  if (!v.is_string()) throw std::runtime_error("DoCapture: \"filePath\" is not a string");
  std::string filePath = v.get<std::string>();
  // The path comes from outside: refuse it here, before any frame is spent on it.
  std::string reason;
  if (PathUnderDataDirectory(filePath, reason).empty()) {
    engine::Log::Errorf("DoCapture: refused \"{}\": {}", filePath, reason);
    return;
  }
  // The path is moved into a by-value parameter so that the routine owns it; the message it came
  // from may be gone by the time the routine resumes.
  StartRoutine(StartCaptureTex(std::move(filePath)));
}

engine::Routine QelSdkListener::StartCaptureTex(std::string filePath) {
  MyDebugger::Log("StartCaptureTex");
  // Waits for the frame to finish before the screen is written out.
  co_await engine::EndOfFrame{};
  std::string reason;
  // Resolves the path again after the wait, since the first check kept only its verdict and this
  // result is the full path to write to.
  const std::string full = PathUnderDataDirectory(filePath, reason);
  if (full.empty()) {
    engine::Log::Errorf("DoCapture: refused \"{}\": {}", filePath, reason);
    co_return;
  }
  // A failed write ends as a log line, so the exception does not leave the routine.
  try {
    WriteScreenJpeg(full);
  } catch (const std::exception& e) {
    engine::Log::Errorf("DoCapture: {}", e.what());
  }
}

void QelSdkListener::onPaySuccess(const std::string&) {
  MyDebugger::Log("onPaySuccess");
  CallLua("VipMgr", "PayFinish");
}

// Scripts get PayFinish first, as after a success, and then PayFail; that second call is what
// marks the cancel.
void QelSdkListener::onPayCancel(const std::string&) {
  MyDebugger::Log("onPayCancel");
  CallLua("VipMgr", "PayFinish");
  CallLua("VipMgr", "PayFail");
}

void QelSdkListener::OnGetBangDingVal(const std::string& msg) {
  MyDebugger::Log("OnGetBangDingVal");
  Json j = Parse(msg);
  if (!j.is_object()) return;
  // Both members are read before either call, so a missing token calls nothing.
  lua::Value show = LuaValue(Member(j, "msg", "OnGetBangDingVal"));
  // LuaValue keeps the JSON type, so a numeric token arrives in Lua as a number, not as text.
  lua::Value token = LuaValue(Member(j, "token", "OnGetBangDingVal"));
  CallLua("MainPanel", "IsShowBangDing", {show});
  CallLua("MainPanel", "SetToken", {token});
}

// Like the four video callbacks below, this ignores the message and forwards the bare event to
// Account under the same name.
void QelSdkListener::PlayVideoAdSuccess(const std::string&) {
  MyDebugger::Log("PlayVideoAdSuccess");
  CallLua("Account", "PlayVideoAdSuccess");
}

void QelSdkListener::PlayVideoError(const std::string&) {
  MyDebugger::Log("PlayVideoError");
  CallLua("Account", "PlayVideoError");
}

void QelSdkListener::PlayVideoAdClose(const std::string&) {
  MyDebugger::Log("PlayVideoAdClose");
  CallLua("Account", "PlayVideoAdClose");
}

void QelSdkListener::PlayVideoAdShow(const std::string&) {
  MyDebugger::Log("PlayVideoAdShow");
  CallLua("Account", "PlayVideoAdShow");
}

void QelSdkListener::PlayVideoAdShowFail(const std::string&) {
  MyDebugger::Log("PlayVideoAdShowFail");
  CallLua("Account", "PlayVideoAdShowFail");
}

// Reads all three members before calling, so a missing one throws with no Lua call made. Title
// "T", content "C" and modal 1 are sent as "T&C&1".
void QelSdkListener::PlatformAntiExecute(const std::string& msg) {
  Json j = Parse(msg);
  if (!j.is_object()) return;
  const std::string title = TextForm(Member(j, "title", "PlatformAntiExecute"));
  const std::string content = TextForm(Member(j, "content", "PlatformAntiExecute"));
  const std::string modal = TextForm(Member(j, "modal", "PlatformAntiExecute"));
  CallLua("Account", "AntiExecute", {lua::Value(title + "&" + content + "&" + modal)});
}

void QelSdkListener::PlatformAntiFail(const std::string&) { CallLua("Account", "AntiFail"); }

void QelSdkListener::PlatformAntiState(const std::string& msg) {
  // Parsing is only a gate here: Lua receives the original text, not a re-serialised form.
  if (!Parse(msg).is_object()) return;
  CallLua("Account", "AntiState", {lua::Value(msg)});
}

}  // namespace qelsdk
