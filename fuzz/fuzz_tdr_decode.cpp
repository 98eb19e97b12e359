// Arbitrary bytes as a message from the game server, decoded by the scripts' tdr.Decode
// against the demo's protocols and the tests' every-kind-of-field protocols: a Lua error
// or a table, never a crash; and a table that came out goes back in (tdr.Encode) and out
// again unchanged, so what the scripts get is always something they can send.
// Byte 0 picks the message type; the rest are the message's bytes.
#include <google/protobuf/descriptor.pb.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "lua/state.h"
#include "net/protocols.h"
#include "net/tdr_module.h"
#include "shell/shell.h"

namespace {

constexpr const char* kCheck = R"(
local function same(a, b)
  if type(a) ~= type(b) then return false end
  if type(a) ~= "table" then return a == b or (a ~= a and b ~= b) end
  for k, v in pairs(a) do if not same(v, b[k]) then return false end end
  for k in pairs(b) do if a[k] == nil then return false end end
  return true
end
function FuzzCheck(typeName, bytes)
  local ok, t = pcall(tdr.Decode, typeName, bytes)
  if not ok then return true end
  return same(t, tdr.Decode(typeName, tdr.Encode(typeName, t)))
end
)";

void AddNames(const google::protobuf::DescriptorProto& m, const std::string& scope, std::vector<std::string>& out) {
  const std::string name = scope.empty() ? m.name() : scope + "." + m.name();
  out.push_back(name);
  for (const auto& nested : m.nested_type())
    if (!nested.options().map_entry()) AddNames(nested, name, out);
}

struct Setup {
  lua::State lua;
  std::vector<std::string> types;
  // Held here as well as by the state: on LuaJIT the state's memory is not malloc's, so the
  // leak checker, which looks for leaks between inputs too, would not see the module from it.
  net::TdrModule* tdr = nullptr;

  Setup() {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    shell::BindAll(lua);
    tdr = &net::TdrModule::Of(lua.L());
    net::Protocols& protocols = tdr->protocols();
    for (const char* path : {COVE_FUZZ_DEMO_PROTOS, COVE_FUZZ_KINDS_PROTOS}) {
      std::string bytes, error;
      google::protobuf::FileDescriptorSet set;
      if (!engine::ReadFile(path, bytes, &error) || !set.ParseFromString(bytes) || !protocols.Add(bytes, path, error)) {
        std::fprintf(stderr, "fuzz_tdr_decode: cannot load %s: %s\n", path, error.c_str());
        std::abort();
      }
      for (const auto& file : set.file())
        for (const auto& m : file.message_type()) AddNames(m, file.package(), types);
    }
    if (!lua.DoString(kCheck, "=fuzz_tdr_decode")) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // For the whole process, and closed at its exit (the leak checker's last look).
  static Setup setup_once;
  Setup* setup = &setup_once;
  if (size == 0) return 0;
  lua_State* L = setup->lua.L();
  const std::string& type = setup->types[data[0] % setup->types.size()];
  lua_getglobal(L, "FuzzCheck");
  lua_pushlstring(L, type.data(), type.size());
  lua_pushlstring(L, reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  if (!setup->lua.PCall(2, 1, &error) || !lua_toboolean(L, -1)) {
    std::fprintf(stderr, "fuzz_tdr_decode: %s does not come back as it went: %s\n", type.c_str(), error.c_str());
    std::abort();
  }
  lua_settop(L, 0);
  return 0;
}
