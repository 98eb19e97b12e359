#pragma once
// What the binding layer knows of one class bound for the scripts, and the userdata
// layout ("box") every bound instance travels in.
#include "lua/compat.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace lua {

// One address per C++ type, program-wide: the key under which a state files a class.
template <class T>
inline constexpr char kTypeKeyOf = 0;
template <class T>
constexpr const void* TypeKey() {
  return &kTypeKeyOf<std::remove_cv_t<T>>;
}

// A candidate of an overloaded function: `match` tells whether the Lua arguments fit.
struct Overload {
  lua_CFunction call;
  bool (*match)(lua_State*);
};

struct ClassInfo {
  std::string name;               // global name the scripts see ("Util")
  std::string fullName;           // with namespace ("Tessel.Util")
  const void* typeKey = nullptr;  // null for a class of class-wide functions only
  ClassInfo* base = nullptr;
  void* (*upcast)(void*) = nullptr;  // this class's pointer -> base's pointer
  bool isObject = false;             // an engine::Object: instances hold weak handles
  bool indexFn = false;              // instance lookups need the __index function (properties)
  std::vector<ClassInfo*> derived;

  // Registry references of the Lua tables behind the class.
  int classTable = LUA_NOREF;     // the global table (static functions, New)
  int methods = LUA_NOREF;        // instance methods (chained to the base's table); on Lua 5.4
                                  // also the getters, as light userdata (binder.cpp)
  int getters = LUA_NOREF;        // LuaJIT: property name -> C function (self 1, key 2), chained
  int setters = LUA_NOREF;        // property name -> light C function (self 1, value 3)
  int staticGetters = LUA_NOREF;  // class-wide property name -> light C function
  int staticSetters = LUA_NOREF;
  int instanceMeta = LUA_NOREF;  // metatable of every instance box

  std::map<std::string, std::vector<Overload>> methodOverloads;
  std::map<std::string, std::vector<Overload>> staticOverloads;

  bool IsA(const void* key) const {
    for (const ClassInfo* c = this; c; c = c->base)
      if (c->typeKey == key) return true;
    return false;
  }
};

enum class BoxKind : uint8_t { Owned, Pointer, Object };
inline constexpr uint32_t kBoxMagic = 0x436f7665;  // tells our userdata from other modules'

// Every bound instance is a full userdata starting with this header. Owned values live
// right after it (at `ptr`); engine objects are reached through their weak handle only.
struct Box {
  uint32_t magic = kBoxMagic;
  BoxKind kind = BoxKind::Pointer;
  const ClassInfo* cls = nullptr;
  void* ptr = nullptr;
  std::shared_ptr<engine::ObjectHandle> handle;
  void (*destroy)(void*) = nullptr;
};

// Our box at that index, or null for anything else (other userdata included). Only userdata
// have an address, and only a full one has a length (a light one's is 0): two calls, on the
// path of every method call.
inline Box* ToBox(lua_State* L, int idx) {
  auto* b = static_cast<Box*>(lua_touserdata(L, idx));
  if (!b || lua_rawlen(L, idx) < sizeof(Box)) return nullptr;
  return b->magic == kBoxMagic ? b : nullptr;
}

enum class CastResult { Ok, WrongType, Destroyed };

// The instance as a T*, checking the class chain; engine objects go through their handle.
template <class T>
[[gnu::always_inline]] inline CastResult CastBox(const Box* b, T*& out) {
  out = nullptr;
  constexpr const void* key = TypeKey<T>();
  if (!b->cls->IsA(key)) return CastResult::WrongType;
  if constexpr (std::is_base_of_v<engine::Object, T>) {
    if (b->kind == BoxKind::Object) {
      engine::Object* o = b->handle ? b->handle->object : nullptr;
      if (!o) return CastResult::Destroyed;
      out = static_cast<T*>(o);
      return CastResult::Ok;
    }
  }
  void* p = b->ptr;
  for (const ClassInfo* c = b->cls; c->typeKey != key; c = c->base) p = c->upcast(p);
  out = static_cast<T*>(p);
  return p ? CastResult::Ok : CastResult::Destroyed;
}

// Whether a box is a live instance (engine objects: not destroyed).
inline bool BoxAlive(const Box* b) {
  if (b->kind == BoxKind::Object) return b->handle && b->handle->object;
  return b->ptr != nullptr;
}

}  // namespace lua
