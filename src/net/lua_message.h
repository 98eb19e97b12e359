#pragma once
// Protobuf messages as Lua tables: fields by name, repeated fields as arrays, maps as tables,
// nested messages as tables, enums by name, 64-bit integers exact (a uint64 above the largest
// Lua integer as a decimal string; strings of digits are taken for any 64-bit field too).
#include "lua/compat.h"

#include <string>

namespace google::protobuf {
class Message;
}

namespace net {

// Fills `msg` from the table at `idx`; false with the reason (naming the type and field).
bool TableToMessage(lua_State* L, int idx, google::protobuf::Message& msg, std::string& error);
// Pushes the message as a table. Every field is there: scalars with their value (the default
// when unset), repeated fields and maps as (possibly empty) tables; nested messages and the
// members of a oneof only when set.
void PushMessage(lua_State* L, const google::protobuf::Message& msg);

}  // namespace net
