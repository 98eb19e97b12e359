// The native module "tdr" for the scripts: sessions to the game server and the protocols of
// its messages. `require "tdr"` gives the module; NetworkManager adds
// the data directory to it when the game starts.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message.h>
#include "lua/compat.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/io/files.h"
#include "framework/byte_buffer.h"
#include "framework/util.h"
#include "lua/binder.h"
#include "net/hub.h"
#include "net/lua_message.h"
#include "net/protocols.h"
#include "net/tdr_module.h"
#include "net/tdr_session.h"

namespace lua::bind {

namespace {

using net::ConnectOptions;

// One option (key at -2, value at -1) into `o`; empty, or what is wrong with it.
std::string ReadOption(lua_State* L, ConnectOptions& o) {
  static const char* kKnown = "timeout, maxMessage, tls, caFile, noDelay, idleTimeout";
  // The type is checked before lua_tostring, which would turn a number key into a string in place
  // and break the lua_next walk in ReadOptions.
  if (lua_type(L, -2) != LUA_TSTRING) return std::string("option names are strings (") + kKnown + ")";
  const std::string key = lua_tostring(L, -2);
  const int t = lua_type(L, -1);
  if (key == "timeout" || key == "idleTimeout") {
    double v = lua_tonumber(L, -1);
    bool idle = key == "idleTimeout";
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // type test keeps out numeric strings such as "5", which lua_tonumber would convert. Zero
    // passes for idleTimeout only.
    if (t != LUA_TNUMBER || !(v >= 0 && v <= 86400) || (!idle && v == 0))
      return "option " + key + ": a number of seconds expected" + (idle ? " (0: never)" : " (above 0)");
    (idle ? o.idleTimeout : o.timeout) = v;
  } else if (key == "maxMessage") {
    int isInt = 0;
    lua_Integer v = lua_tointegerx(L, -1, &isInt);
    // The sign is tested before the cast to unsigned, so the comparison with the ceiling only sees
    // positive values.
    if (t != LUA_TNUMBER || !isInt || v < 1 || static_cast<uint64_t>(v) > net::kMaxMessageCeiling)
      return "option maxMessage: a whole number of bytes from 1 to " + std::to_string(net::kMaxMessageCeiling) +
             " expected";
    o.maxMessage = static_cast<size_t>(v);
  } else if (key == "tls" || key == "noDelay") {
    if (t != LUA_TBOOLEAN) return "option " + key + ": a boolean expected";
    (key == "tls" ? o.tls : o.noDelay) = lua_toboolean(L, -1);
  } else if (key == "caFile") {
    if (t != LUA_TSTRING) return "option caFile: a path below the data directory expected";
    // A path from the scripts: it stays below the data directory.
    std::string rel = lua_tostring(L, -1);
    // The path is checked as the script gave it, before the data directory is put in front and
    // before it is stored in the options.
    if (std::string why = engine::CheckRelativePath(rel); !why.empty())
      return "option caFile '" + rel + "' refused: " + why;
    o.caFile = Tessel::Util::DataPath() + rel;
  } else {
    return "unknown option '" + key + "' (" + kKnown + ")";
  }
  return {};
}

// Reads the options table at `idx` into `o`; false with the message pushed.
bool ReadOptions(lua_State* L, int idx, ConnectOptions& o) {
  // The nil key starts the walk. Each lua_next takes the key and pushes the next key and value; at
  // the end it pushes nothing, so the stack is back where it began. `idx` must be an absolute
  // index, because a relative one would shift with these pushes.
  lua_pushnil(L);
  while (lua_next(L, idx)) {
    std::string why = ReadOption(L, o);
    lua_pop(L, 1);  // the value; the key stays for lua_next
    if (!why.empty()) {
      // Drops the key as well, since the walk stops here; the message then lies directly above the
      // arguments.
      lua_pop(L, 1);
      lua_pushstring(L, ("tdr.Connect: " + why).c_str());
      return false;
    }
  }
  return true;
}

// tdr.Connect(host, port [, options]) -> session. Its own C function: the options are a
// table to check field by field, and the new object is entered in the module's tables.
int ConnectImpl(lua_State* L) {
  size_t hostLen = 0;
  // Only a real string counts: lua_tolstring alone would accept a number as a host name. The
  // pointer belongs to Lua and stays valid while the argument is on the stack.
  const char* host = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &hostLen) : nullptr;
  if (!host || hostLen == 0) {
    lua_pushfstring(L, "tdr.Connect: bad argument #1 (host name or address expected, got %s)", luaL_typename(L, 1));
    return -1;
  }
  int isInt = 0;
  lua_Integer port = lua_tointegerx(L, 2, &isInt);
  // The range check makes the later cast to uint16_t lossless; 65536 would otherwise become port
  // 0.
  if (lua_type(L, 2) != LUA_TNUMBER || !isInt || port < 1 || port > 65535) {
    // Shows the value and not its type, so port 70000 reads "got 70000". luaL_tolstring also
    // leaves its string on the stack, below the message, which does no harm because lua_error
    // takes the top.
    lua_pushfstring(L, "tdr.Connect: bad argument #2 (port 1-65535 expected, got %s)", luaL_tolstring(L, 2, nullptr));
    return -1;
  }
  ConnectOptions options;
  if (!lua_isnoneornil(L, 3)) {
    if (lua_type(L, 3) != LUA_TTABLE) {
      lua_pushfstring(L, "tdr.Connect: bad argument #3 (options table expected, got %s)", luaL_typename(L, 3));
      return -1;
    }
    if (!ReadOptions(L, 3, options)) return -1;
  }
  // A C++ exception is turned into a pushed message here, so it takes the same -1 path as a bad
  // argument.
  try {
    net::TdrModule& module = net::TdrModule::Of(L);
    std::string h(host, hostLen);
    // This only starts the session. Its events wait for a Pump, so the script can set its
    // callbacks on the returned object first.
    uint64_t id = module.hub()->Connect(h, static_cast<uint16_t>(port), options);
    lua::Push(L, net::TdrSession(module.hub(), id, h, static_cast<int>(port)));
    module.Adopt(L, id);
    module.HookFrames();
  } catch (const std::exception& e) {
    lua_pushfstring(L, "tdr.Connect: %s", e.what());
    return -1;
  }
  return 1;
}

// tdr.Poll([budgetMs]): delivers what arrived now (scripts running without frames).
int Poll(lua_State* L, std::optional<double> budgetMs) {
  // Milliseconds become the seconds Pump expects; without an argument the budget is 1000 ms,
  // passed as 1.0.
  return static_cast<int>(net::TdrModule::Of(L).Pump(budgetMs.value_or(1000) / 1000.0));
}

// The hub forgets its sessions and drops their undelivered events, so no Closed event follows for
// them.
void CloseAll(lua_State* L) { net::TdrModule::Of(L).hub()->CloseAll("tdr.CloseAll"); }

void SetFrameBudget(lua_State* L, double ms) {
  // The negated test refuses NaN as well. The budget is kept in seconds: 4 ms is stored as 0.004.
  if (!(ms >= 0 && ms <= 1000)) throw std::invalid_argument("a budget of 0 to 1000 ms expected");
  net::TdrModule::Of(L).frameBudget = ms / 1000.0;
}

// tdr.LoadProtocols(path): a descriptor set below the data directory; returns how many files
// the protocols hold.
int LoadProtocols(lua_State* L, const std::string& path) {
  // A refused path throws before the protocols are touched.
  if (std::string why = engine::CheckRelativePath(path); !why.empty())
    throw std::invalid_argument("refused '" + path + "': " + why + " (a path below the data directory expected)");
  net::Protocols& p = net::TdrModule::Of(L).protocols();
  std::string error;
  if (!p.Load(Tessel::Util::DataPath() + path, error)) throw std::runtime_error(error);
  return static_cast<int>(p.fileCount());
}

// Looks up the message type named by argument 1. On null the error message is on top of the stack,
// so the caller has only to return -1; `fn` is the name shown in it.
const google::protobuf::Descriptor* TypeArg(lua_State* L, net::Protocols& p, const char* fn) {
  if (lua_type(L, 1) != LUA_TSTRING) {
    lua_pushfstring(L, "tdr.%s: bad argument #1 (message type name expected, got %s)", fn, luaL_typename(L, 1));
    return nullptr;
  }
  const google::protobuf::Descriptor* type = p.Find(lua_tostring(L, 1));
  if (!type)
    lua_pushfstring(L, "tdr.%s: unknown message type '%s' (%d protocol file(s) loaded)", fn, lua_tostring(L, 1),
                    static_cast<int>(p.fileCount()));
  return type;
}

// tdr.Encode(typeName, table) -> bytes.
int EncodeImpl(lua_State* L) {
  net::Protocols& p = net::TdrModule::Of(L).protocols();
  const google::protobuf::Descriptor* type = TypeArg(L, p, "Encode");
  if (!type) return -1;
  google::protobuf::Message& msg = p.Scratch(type);
  std::string error;
  if (!net::TableToMessage(L, 2, msg, error)) {
    lua_pushfstring(L, "tdr.Encode: %s", error.c_str());
    return -1;
  }
  // ByteSizeLong also caches the sizes of nested messages, which the serialization below relies
  // on: `msg` must not change between the two calls.
  size_t size = msg.ByteSizeLong();
  if (size > net::Protocols::kMaxMessage) {
    lua_pushfstring(L, "tdr.Encode: %s: %d bytes, over the limit of %d", type->full_name().c_str(),
                    static_cast<int>(size), static_cast<int>(net::Protocols::kMaxMessage));
    return -1;
  }
  // Serializes straight into memory of exactly `size` bytes owned by Lua, without a std::string
  // between. The buffer may occupy a stack slot, so nothing may be left on the stack before
  // luaL_pushresultsize.
  luaL_Buffer b;
  char* out = luaL_buffinitsize(L, &b, size);
  msg.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t*>(out));
  luaL_pushresultsize(&b, size);
  return 1;
}

// tdr.Decode(typeName, bytes) -> table.
int DecodeImpl(lua_State* L) {
  net::Protocols& p = net::TdrModule::Of(L).protocols();
  const google::protobuf::Descriptor* type = TypeArg(L, p, "Decode");
  if (!type) return -1;
  if (lua_type(L, 2) != LUA_TSTRING) {
    lua_pushfstring(L, "tdr.Decode: bad argument #2 (bytes expected, got %s)", luaL_typename(L, 2));
    return -1;
  }
  size_t n = 0;
  const char* bytes = lua_tolstring(L, 2, &n);
  // The limit is applied before any parsing and before the length is narrowed to the int that
  // CodedInputStream takes.
  if (n > net::Protocols::kMaxMessage) {
    lua_pushfstring(L, "tdr.Decode: %s: %d bytes, over the limit of %d", type->full_name().c_str(), static_cast<int>(n),
                    static_cast<int>(net::Protocols::kMaxMessage));
    return -1;
  }
  google::protobuf::Message& msg = p.Scratch(type);
  {
    google::protobuf::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(bytes), static_cast<int>(n));
    // Nesting deeper than this fails the parse instead of using up the C++ stack.
    in.SetRecursionLimit(net::Protocols::kMaxDepth);
    // Merging adds to what `msg` already holds, so Scratch has to hand it over empty. The second
    // test catches a parse that stopped early, for instance at a stray end-group tag, with bytes
    // still left.
    if (!msg.MergePartialFromCodedStream(&in) || !in.ConsumedEntireMessage()) {
      lua_pushfstring(L, "tdr.Decode: %s: malformed message (%d bytes)", type->full_name().c_str(),
                      static_cast<int>(n));
      return -1;
    }
  }
  // The partial parse above does not check required fields, so their absence gets its own message,
  // naming them.
  if (!msg.IsInitialized()) {
    lua_pushfstring(L, "tdr.Decode: %s: required fields missing: %s", type->full_name().c_str(),
                    msg.InitializationErrorString().c_str());
    return -1;
  }
  net::PushMessage(L, msg);
  return 1;
}

// Wraps functions that return -1 with a message on top of the stack. The error is raised only
// after Impl has returned, because lua_error may leave by longjmp and skip the destructors of
// strings and options still alive in it.
template <int (*Impl)(lua_State*)>
int Raising(lua_State* L) {
  int n = Impl(L);
  return n < 0 ? lua_error(L) : n;
}

}  // namespace

// Registers the module table and the session class. Functions that push their own error message go
// in through Raw and Raising; those that throw go in through Static.
void Net(State& s) {
  net::TdrModule::Prepare(s.L());
  StaticClass tdr(s, "tdr");
  tdr.Raw("Connect", &Raising<&ConnectImpl>)
      .Static<&LoadProtocols>("LoadProtocols")
      .Raw("Encode", &Raising<&EncodeImpl>)
      .Raw("Decode", &Raising<&DecodeImpl>)
      .Static<&Poll>("Poll")
      .Static<&CloseAll>("CloseAll")
      .Static<&SetFrameBudget>("SetFrameBudget");
  // `require "tdr"` finds it (NetworkManager adds the data directory when the game starts).
  lua_State* L = s.L();
  // Stores the global table in the loaded-modules table, so require returns that same table
  // without searching for a file. It has to follow the registration above, which provides the
  // global.
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_getglobal(L, "tdr");
  lua_setfield(L, -2, "tdr");
  lua_pop(L, 1);

  // Two native methods share the script name "Send". The three callback properties share one
  // getter and one setter, which must tell them apart themselves.
  Class<net::TdrSession>(s, "TdrSession")
      .Method<&net::TdrSession::Send>("Send")
      .Method<&net::TdrSession::SendBuffer>("Send")
      .Method<&net::TdrSession::Close>("Close")
      .Property<&net::TdrSession::state>("state")
      .Property<&net::TdrSession::host>("host")
      .Property<&net::TdrSession::port>("port")
      .RawProperty("OnConnected", &net::GetSessionCallback, &net::SetSessionCallback)
      .RawProperty("OnMessage", &net::GetSessionCallback, &net::SetSessionCallback)
      .RawProperty("OnClosed", &net::GetSessionCallback, &net::SetSessionCallback);
}

}  // namespace lua::bind
