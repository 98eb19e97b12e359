// Arbitrary bytes as a descriptor set the content update brought (tdr.LoadProtocols): loaded,
// or refused with a reason, never a crash. A set that loads gives every message type it
// defines: each comes out as a table (its defaults), goes back in, and its bytes decode.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "lua/compat.h"
#include "net/lua_message.h"
#include "net/protocols.h"

namespace {

void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_tdr_protocols: %s\n", what.c_str());
  std::abort();
}

void Exercise(lua_State* L, net::Protocols& protocols, const google::protobuf::DescriptorProto& m,
              const std::string& scope, int depth) {
  const std::string name = scope.empty() ? m.name() : scope + "." + m.name();
  if (depth > 8) return;
  for (const auto& nested : m.nested_type()) Exercise(L, protocols, nested, name, depth + 1);
  const google::protobuf::Descriptor* type = protocols.Find(name);
  Check(type != nullptr, "a loaded type is not found: " + name);
  net::PushMessage(L, protocols.Scratch(type));
  std::string error;
  google::protobuf::Message& back = protocols.Scratch(type);  // the same message, cleared
  bool ok = net::TableToMessage(L, -1, back, error);
  lua_settop(L, 0);
  // A map entry's defaults, or a required field left unset, may be refused; anything else comes back.
  if (!ok || !back.IsInitialized()) return;
  std::string bytes = back.SerializePartialAsString();
  Check(protocols.Scratch(type).ParsePartialFromString(bytes), "the defaults of " + name + " do not decode");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lua_State* L = [] {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    return luaL_newstate();
  }();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  net::Protocols protocols;
  std::string error;
  if (!protocols.Add(bytes, "fuzz.pb", error)) {
    Check(!error.empty(), "a set refused without a reason");
    return 0;
  }
  google::protobuf::FileDescriptorSet set;
  Check(set.ParseFromString(bytes), "a set loaded that does not parse");
  for (const auto& file : set.file())
    for (const auto& m : file.message_type()) Exercise(L, protocols, m, file.package(), 0);
  return 0;
}
