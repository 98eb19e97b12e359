/*
 * Converts between Lua tables and protobuf messages through reflection, so the message type is
 * known only at run time. On the way in, TableToMessage starts a Writer: Message walks the table's
 * keys, Field chooses the single, repeated or map path, and Set checks one Lua value and stores
 * it, going back into Message for nested tables. A failed check records its text through Fail and
 * returns false up the whole chain. On the way out, PushMessage visits the type's fields and hands
 * their values to PushSingle or PushRepeated, which call it again for nested messages.
 */
#include "net/lua_message.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cstdint>

#include "engine/core/utf8.h"
#include "lua/integers.h"
#include "net/protocols.h"

namespace net {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

namespace {

// Walks one table into one message; the first failure stops it with its text.
class Writer {
 public:
  Writer(lua_State* L, std::string& error) : L_(L), error_(error) {}

  // Has to leave the Lua stack as it found it on each return, because callers go on using their
  // own slots. `msg` is not cleared first: fields missing from the table keep their values,
  // repeated ones grow, and a failure leaves whatever was written before it.
  bool Message(int idx, gp::Message& msg, int depth) {
    const gp::Descriptor* type = msg.GetDescriptor();
    // The outermost table is level 1, so with kMaxDepth at 64 the 65th level fails. This also ends
    // the recursion when a table contains itself.
    if (depth > Protocols::kMaxDepth)
      return Fail(type->full_name() + ": nested deeper than " + std::to_string(Protocols::kMaxDepth) + " levels");
    if (lua_type(L_, idx) != LUA_TTABLE) return Fail(type->full_name() + ": table expected, got " + TypeAt(idx));
    if (!lua_checkstack(L_, 8)) return Fail(type->full_name() + ": out of Lua stack");
    // A relative index such as -1 would point at another slot once the loop pushes its key, so it
    // is made absolute first.
    idx = lua_absindex(L_, idx);
    lua_pushnil(L_);
    while (lua_next(L_, idx)) {
      // The type is tested before lua_tostring, which would turn a number key into a string in
      // place and confuse the next lua_next.
      if (lua_type(L_, -2) != LUA_TSTRING) {
        std::string keyType = luaL_typename(L_, -2);
        lua_pop(L_, 2);
        return Fail(type->full_name() + ": field names are strings, got a " + keyType + " key");
      }
      const char* name = lua_tostring(L_, -2);
      const FD* field = type->FindFieldByName(name);
      if (!field) {
        // Copied before the pop: once the key is off the stack, nothing here keeps the Lua string
        // behind `name` alive.
        std::string key = name;
        lua_pop(L_, 2);
        return Fail(type->full_name() + " has no field '" + key + "'");
      }
      bool ok = Field(msg, field, depth);
      // Drops the value but keeps the key, which lua_next needs to find the next pair; on failure
      // the key goes as well.
      lua_pop(L_, 1);
      if (!ok) {
        lua_pop(L_, 1);
        return false;
      }
    }
    return true;
  }

 private:
  // The value on top of the stack into `field` of `msg`.
  bool Field(gp::Message& msg, const FD* field, int depth) {
    const int v = lua_gettop(L_);
    if (!field->is_repeated()) return Set(msg, field, v, -1, depth);
    if (lua_type(L_, v) != LUA_TTABLE) return Fail(Name(field) + ": table expected, got " + TypeAt(v));
    if (field->is_map()) return Map(msg, field, v, depth);
    // Raw length and raw reads ignore metamethods. Only indexes 1 to n are visited, and a nil
    // among them fails in Set with its index in the text, such as "items[2]".
    const lua_Unsigned n = lua_rawlen(L_, v);
    for (lua_Unsigned i = 1; i <= n; ++i) {
      lua_rawgeti(L_, v, static_cast<lua_Integer>(i));
      bool ok = Set(msg, field, lua_gettop(L_), static_cast<int64_t>(i), depth);
      lua_pop(L_, 1);
      if (!ok) return false;
    }
    return true;
  }

  // Each pair becomes one entry message, which counts as a level of its own: for a map in the
  // outermost message (depth 1) the entry is at depth 2 and a message value at depth 3.
  bool Map(gp::Message& msg, const FD* field, int t, int depth) {
    const FD* keyField = field->message_type()->map_key();
    const FD* valueField = field->message_type()->map_value();
    const gp::Reflection* r = msg.GetReflection();
    lua_pushnil(L_);
    while (lua_next(L_, t)) {
      gp::Message* entry = r->AddMessage(&msg, field);
      // Set gets a copy of the key, so the original stays untouched for lua_next. Popping the copy
      // brings the pair's value back to the top for the second Set.
      lua_pushvalue(L_, -2);
      bool ok = Set(*entry, keyField, lua_gettop(L_), -1, depth + 1);
      lua_pop(L_, 1);
      ok = ok && Set(*entry, valueField, lua_gettop(L_), -1, depth + 1);
      lua_pop(L_, 1);
      if (!ok) {
        lua_pop(L_, 1);
        return false;
      }
    }
    return true;
  }

  // One value (stack index v) into the field, added when repeated (`at` >= 1: its index).
  bool Set(gp::Message& msg, const FD* f, int v, int64_t at, int depth) {
    const gp::Reflection* r = msg.GetReflection();
    // `at` does two jobs: from 1 up it means "append" and is also the Lua index shown in errors,
    // while -1 means a single field to overwrite.
    const bool add = at >= 1;
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32: {
        int64_t x;
        if (!Integer(f, v, at, x, INT32_MIN, INT32_MAX)) return false;
        add ? r->AddInt32(&msg, f, static_cast<int32_t>(x)) : r->SetInt32(&msg, f, static_cast<int32_t>(x));
        return true;
      }
      case FD::CPPTYPE_UINT32: {
        int64_t x;
        if (!Integer(f, v, at, x, 0, UINT32_MAX)) return false;
        add ? r->AddUInt32(&msg, f, static_cast<uint32_t>(x)) : r->SetUInt32(&msg, f, static_cast<uint32_t>(x));
        return true;
      }
      case FD::CPPTYPE_INT64: {
        int64_t x;
        if (!Integer(f, v, at, x, INT64_MIN, INT64_MAX)) return false;
        add ? r->AddInt64(&msg, f, x) : r->SetInt64(&msg, f, x);
        return true;
      }
      case FD::CPPTYPE_UINT64: {
        uint64_t x;
        if (!Unsigned64(f, v, at, x)) return false;
        add ? r->AddUInt64(&msg, f, x) : r->SetUInt64(&msg, f, x);
        return true;
      }
      case FD::CPPTYPE_DOUBLE:
      case FD::CPPTYPE_FLOAT: {
        // lua_tonumber would also accept a string like "12"; the type test keeps strings out of
        // number fields.
        if (lua_type(L_, v) != LUA_TNUMBER) return Mismatch(f, at, "number", v);
        double x = lua_tonumber(L_, v);
        if (f->cpp_type() == FD::CPPTYPE_DOUBLE)
          add ? r->AddDouble(&msg, f, x) : r->SetDouble(&msg, f, x);
        else
          add ? r->AddFloat(&msg, f, static_cast<float>(x)) : r->SetFloat(&msg, f, static_cast<float>(x));
        return true;
      }
      case FD::CPPTYPE_BOOL: {
        // lua_toboolean never fails and treats even 0 as true, so anything but a real boolean is
        // refused first.
        if (lua_type(L_, v) != LUA_TBOOLEAN) return Mismatch(f, at, "boolean", v);
        bool x = lua_toboolean(L_, v);
        add ? r->AddBool(&msg, f, x) : r->SetBool(&msg, f, x);
        return true;
      }
      case FD::CPPTYPE_STRING: {
        if (lua_type(L_, v) != LUA_TSTRING) return Mismatch(f, at, f->type() == FD::TYPE_BYTES ? "bytes" : "string", v);
        size_t n = 0;
        const char* s = lua_tolstring(L_, v, &n);
        // Only proto3 `string` fields are checked for UTF-8. Bytes fields and proto2 strings go in
        // as they are, zero bytes included, since the length comes from Lua.
        if (f->type() == FD::TYPE_STRING && f->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO3 &&
            !engine::IsUtf8({s, n}))
          return Fail(Name(f, at) + ": not UTF-8 text (a bytes field takes any bytes)");
        add ? r->AddString(&msg, f, std::string(s, n)) : r->SetString(&msg, f, std::string(s, n));
        return true;
      }
      case FD::CPPTYPE_ENUM:
        return Enum(msg, f, v, at);
      case FD::CPPTYPE_MESSAGE: {
        gp::Message* sub = add ? r->AddMessage(&msg, f) : r->MutableMessage(&msg, f);
        return Message(v, *sub, depth + 1);
      }
    }
    return Fail(Name(f, at) + ": unsupported field type");
  }

  // Takes a value name or a number. A string is always looked up as a name, so "3" is not read as
  // the number 3.
  bool Enum(gp::Message& msg, const FD* f, int v, int64_t at) {
    const gp::Reflection* r = msg.GetReflection();
    const gp::EnumDescriptor* e = f->enum_type();
    int number = 0;
    if (lua_type(L_, v) == LUA_TSTRING) {
      const gp::EnumValueDescriptor* value = e->FindValueByName(lua_tostring(L_, v));
      if (!value) return Fail(Name(f, at) + ": " + e->full_name() + " has no value '" + lua_tostring(L_, v) + "'");
      number = value->number();
    } else {
      int64_t x;
      // The 32-bit range is enforced here, which is what makes the casts to int below lossless.
      if (!Integer(f, v, at, x, INT32_MIN, INT32_MAX, "enum name or number")) return false;
      // proto2 enums are closed: only their values; proto3 ones take any number.
      if (!e->FindValueByNumber(static_cast<int>(x)) && e->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO2)
        return Fail(Name(f, at) + ": " + e->full_name() + " has no value " + std::to_string(x));
      number = static_cast<int>(x);
    }
    at >= 1 ? r->AddEnumValue(&msg, f, number) : r->SetEnumValue(&msg, f, number);
    return true;
  }

  // Reads a whole number within [lo, hi] and writes `out` only on success. A float with a whole
  // value passes, so 3.0 gives 3, while 3.5 is refused; 4294967296 for a uint32 field fails with
  // "out of range [0, 4294967295]".
  bool Integer(const FD* f, int v, int64_t at, int64_t& out, int64_t lo, int64_t hi, const char* expected = "integer") {
    if (lua_type(L_, v) == LUA_TNUMBER) {
      int isInt = 0;
      lua_Integer x = lua_tointegerx(L_, v, &isInt);
      if (!isInt) return Fail(Name(f, at) + ": " + expected + " expected, got a number with a fraction");
      if (!lua::IntegerFits(x)) return Fail(Name(f, at) + ": " + lua::InexactIntegerText(L_, v));
      if (x < lo || x > hi)
        return Fail(Name(f, at) + ": " + std::to_string(x) + " out of range [" + std::to_string(lo) + ", " +
                    std::to_string(hi) + "]");
      out = x;
      return true;
    }
    // Digit strings are accepted for int64 fields only; "12" for an int32 field ends in the
    // mismatch error.
    if (f->cpp_type() == FD::CPPTYPE_INT64 && lua::DigitsToInteger(L_, v, out)) return true;
    return Mismatch(f, at, expected, v);
  }

  // Strings cover the full range up to 18446744073709551615. Numbers go through Integer, whose
  // signed 64-bit type stops at 9223372036854775807, so larger values have to come as strings.
  bool Unsigned64(const FD* f, int v, int64_t at, uint64_t& out) {
    if (lua_type(L_, v) == LUA_TSTRING) {
      if (lua::DigitsToInteger(L_, v, out)) return true;
      size_t n = 0;
      const char* s = lua_tolstring(L_, v, &n);
      return Fail(Name(f, at) + ": '" + std::string(s, n) + "' is not a number from 0 to 18446744073709551615");
    }
    int64_t x;
    if (!Integer(f, v, at, x, 0, INT64_MAX)) return false;
    out = static_cast<uint64_t>(x);
    return true;
  }

  std::string TypeAt(int v) const { return luaL_typename(L_, v); }
  static std::string Name(const FD* f, int64_t at = -1) {
    return f->full_name() + (at >= 1 ? "[" + std::to_string(at) + "]" : "");
  }
  bool Mismatch(const FD* f, int64_t at, const std::string& expected, int v) {
    return Fail(Name(f, at) + ": " + expected + " expected, got " + TypeAt(v));
  }
  // Returns false so that callers can fail in a single statement. Each caller passes that false on
  // without another Fail, which keeps the innermost text.
  bool Fail(const std::string& text) {
    error_ = text;
    return false;
  }

  lua_State* L_;
  std::string& error_;
};

void PushEnum(lua_State* L, const gp::EnumDescriptor* e, int number) {
  if (const gp::EnumValueDescriptor* v = e->FindValueByNumber(number))
    lua_pushlstring(L, v->name().data(), v->name().size());
  else
    lua_pushinteger(L, number);  // a value this side does not know yet (an open enum)
}

// Pushes exactly one value whatever the type, as PushMessage then stores it with calls that pop a
// fixed number of slots. An unset scalar yields its default.
void PushSingle(lua_State* L, const gp::Message& m, const FD* f) {
  const gp::Reflection* r = m.GetReflection();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32:
      lua_pushinteger(L, r->GetInt32(m, f));
      return;
    case FD::CPPTYPE_UINT32:
      lua_pushinteger(L, r->GetUInt32(m, f));
      return;
    case FD::CPPTYPE_INT64:
      lua::PushInteger64(L, r->GetInt64(m, f));
      return;
    case FD::CPPTYPE_UINT64:
      lua::PushInteger64(L, r->GetUInt64(m, f));
      return;
    case FD::CPPTYPE_DOUBLE:
      lua_pushnumber(L, r->GetDouble(m, f));
      return;
    case FD::CPPTYPE_FLOAT:
      lua_pushnumber(L, r->GetFloat(m, f));
      return;
    case FD::CPPTYPE_BOOL:
      lua_pushboolean(L, r->GetBool(m, f));
      return;
    case FD::CPPTYPE_STRING: {
      // Reflection may build the string in `scratch` and return a reference to it, so it has to
      // live until lua_pushlstring has copied the bytes.
      std::string scratch;
      const std::string& s = r->GetStringReference(m, f, &scratch);
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    case FD::CPPTYPE_ENUM:
      PushEnum(L, f->enum_type(), r->GetEnumValue(m, f));
      return;
    case FD::CPPTYPE_MESSAGE:
      PushMessage(L, r->GetMessage(m, f));
      return;
  }
  // Keeps the promise of one pushed value if no case matched.
  lua_pushnil(L);
}

void PushRepeated(lua_State* L, const gp::Message& m, const FD* f, int i) {
  const gp::Reflection* r = m.GetReflection();
  switch (f->cpp_type()) {
    case FD::CPPTYPE_INT32:
      lua_pushinteger(L, r->GetRepeatedInt32(m, f, i));
      return;
    case FD::CPPTYPE_UINT32:
      lua_pushinteger(L, r->GetRepeatedUInt32(m, f, i));
      return;
    case FD::CPPTYPE_INT64:
      lua::PushInteger64(L, r->GetRepeatedInt64(m, f, i));
      return;
    case FD::CPPTYPE_UINT64:
      lua::PushInteger64(L, r->GetRepeatedUInt64(m, f, i));
      return;
    case FD::CPPTYPE_DOUBLE:
      lua_pushnumber(L, r->GetRepeatedDouble(m, f, i));
      return;
    case FD::CPPTYPE_FLOAT:
      lua_pushnumber(L, r->GetRepeatedFloat(m, f, i));
      return;
    case FD::CPPTYPE_BOOL:
      lua_pushboolean(L, r->GetRepeatedBool(m, f, i));
      return;
    case FD::CPPTYPE_STRING: {
      std::string scratch;
      const std::string& s = r->GetRepeatedStringReference(m, f, i, &scratch);
      lua_pushlstring(L, s.data(), s.size());
      return;
    }
    case FD::CPPTYPE_ENUM:
      PushEnum(L, f->enum_type(), r->GetRepeatedEnumValue(m, f, i));
      return;
    case FD::CPPTYPE_MESSAGE:
      PushMessage(L, r->GetRepeatedMessage(m, f, i));
      return;
  }
  lua_pushnil(L);
}

}  // namespace

bool TableToMessage(lua_State* L, int idx, gp::Message& msg, std::string& error) {
  // A failure text depends on lua_next's order, which is unspecified: with two bad fields, either
  // may be the one reported.
  return Writer(L, error).Message(idx, msg, 1);
}

void PushMessage(lua_State* L, const gp::Message& m) {
  const gp::Descriptor* type = m.GetDescriptor();
  const gp::Reflection* r = m.GetReflection();
  // Raises a Lua error instead of returning when the stack cannot grow, so callers must be ready
  // for a jump out of here.
  luaL_checkstack(L, 6, "nested messages");  // depth is bounded by the parser's recursion limit
  lua_createtable(L, 0, type->field_count());
  for (int k = 0; k < type->field_count(); ++k) {
    const FD* f = type->field(k);
    if (f->is_map()) {
      const FD* keyField = f->message_type()->map_key();
      const FD* valueField = f->message_type()->map_value();
      int n = r->FieldSize(m, f);
      lua_createtable(L, 0, n);
      for (int i = 0; i < n; ++i) {
        const gp::Message& entry = r->GetRepeatedMessage(m, f, i);
        PushSingle(L, entry, keyField);
        PushSingle(L, entry, valueField);
        // Takes the key and value just pushed, with the map's table below them at -3.
        lua_rawset(L, -3);
      }
    } else if (f->is_repeated()) {
      int n = r->FieldSize(m, f);
      lua_createtable(L, n, 0);
      for (int i = 0; i < n; ++i) {
        PushRepeated(L, m, f, i);
        // Protobuf counts elements from 0 and Lua from 1, so element 0 lands at index 1.
        lua_rawseti(L, -2, i + 1);
      }
    } else if ((f->cpp_type() == FD::CPPTYPE_MESSAGE || f->containing_oneof()) && !r->HasField(m, f)) {
      // Leaves the key out, so Lua reads nil. It also ends the recursion for a type that contains
      // itself: reading an unset message field gives a default instance, which would be descended
      // into without end.
      continue;
    } else {
      PushSingle(L, m, f);
    }
    // Each branch that gets here has left one value above the message's table; this pops it.
    lua_setfield(L, -2, f->name().c_str());
  }
}

}  // namespace net
