#include "lua/binder.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace lua {

namespace {

// luaL_ref pops the new table, so the stack ends as it began.
void NewRefTable(lua_State* L, int& ref) {
  lua_newtable(L);
  ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

void PushRef(lua_State* L, int ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }

// Instance lookups. A class without properties has its table of methods (chained to the
// bases') as __index: one table lookup per method call. A class with properties has a
// function, the fastest form of it on each runtime.
#if COVE_LUAJIT
// On LuaJIT it is Lua: its compiler takes a Lua metamethod into the trace, nearly as fast as
// a table (a C one costs a call each time). It looks in the methods, then in the getters
// (chained the same way); the getter is a tail call, so its errors name the script's line.
constexpr bool kGettersApart = true;
constexpr std::string_view kIndexFactory = R"(local methods, getters = ...
return function(self, key)
  local m = methods[key]
  if m ~= nil then return m end
  local get = getters[key]
  if get ~= nil then return get(self, key) end
end)";

void PushIndexFn(lua_State* L, const ClassInfo* info) {
  static const char key = 0;
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &key) != LUA_TFUNCTION) {
    lua_pop(L, 1);
    if (luaL_loadbuffer(L, kIndexFactory.data(), kIndexFactory.size(), "=binder") != LUA_OK)
      throw std::logic_error(std::string("binder: ") + lua_tostring(L, -1));
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &key);
  }
  PushRef(L, info->methods);
  PushRef(L, info->getters);
  if (lua_pcall(L, 2, 1, 0) != LUA_OK) throw std::logic_error(std::string("binder: ") + lua_tostring(L, -1));
}
#else
// On Lua 5.4 it is C, which that runtime calls faster than Lua. Getters share the methods'
// table there, each as a light userdata holding its C function, called directly with
// (self, key) below it: one lookup for a method and for a property alike.
constexpr bool kGettersApart = false;

int IndexFn(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_gettable(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
    auto getter = reinterpret_cast<lua_CFunction>(lua_touserdata(L, -1));
    return getter(L);
  }
  return 1;
}

void PushIndexFn(lua_State* L, const ClassInfo* info) {
  PushRef(L, info->methods);
  lua_pushcclosure(L, IndexFn, 1);
}
#endif

int NewIndexFn(lua_State* L) {
  lua_pushvalue(L, 2);
  // Setters follow the base chain too. A missing entry yields nil and falls through to the error
  // below.
  if (lua_gettable(L, lua_upvalueindex(1)) == LUA_TFUNCTION) {
    lua_CFunction setter = lua_tocfunction(L, -1);
    if (setter) {
      setter(L);  // (self, key, value) below it
      return 0;
    }
  }
  Box* b = ToBox(L, 1);
  return luaL_error(L, "cannot set '%s' on %s (no such writable member)", luaL_tolstring(L, 2, nullptr),
                    b ? b->cls->name.c_str() : luaL_typename(L, 1));
}

// Class tables: class-wide properties, then instance methods (Class.Method(obj, ...)).
int StaticIndexFn(lua_State* L) {
  lua_pushvalue(L, 2);
  // The raw read means class-wide properties are not inherited, while the methods lookup below
  // does follow the base chain.
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TFUNCTION) {
    lua_CFunction getter = lua_tocfunction(L, -1);
    if (getter) return getter(L);
  }
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  // Without this the script would receive the getter's raw pointer as a value.
  if (lua_gettable(L, lua_upvalueindex(2)) == LUA_TLIGHTUSERDATA) lua_pushnil(L);  // an instance property
  return 1;
}

// Lua calls this only for keys the class table does not hold yet. A setter wins; a name with just
// a getter is read-only; anything else is stored as a new field.
int StaticNewIndexFn(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TFUNCTION) {
    lua_CFunction setter = lua_tocfunction(L, -1);
    if (setter) {
      setter(L);
      return 0;
    }
  }
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL)
    return luaL_error(L, "'%s' is read-only", luaL_tolstring(L, 2, nullptr));
  lua_pop(L, 1);
  // Scripts may extend a class table with their own fields.
  lua_settop(L, 3);
  // A raw store, since an ordinary one would call this function again.
  lua_rawset(L, 1);
  return 0;
}

// Only an Owned box destroys its value; the other kinds leave their target alone. The null checks
// cover a box collected before FinishOwnedBox has run, which needs a fresh Box to start with ptr
// or destroy null. Lua frees the memory without running C++ destructors, hence the explicit
// ~Box().
int BoxGc(lua_State* L) {
  Box* b = ToBox(L, 1);
  if (!b) return 0;
  if (b->kind == BoxKind::Owned && b->destroy && b->ptr) b->destroy(b->ptr);
  b->~Box();
  b->magic = 0;
  return 0;
}

// Each push makes a new userdata, so two boxes of one engine object are equal only through this
// handle comparison. Table keys do not use __eq, so such boxes are still different keys. Other
// kinds compare addresses: two owned copies with the same contents are unequal unless the class
// registers its own __eq.
int BoxEq(lua_State* L) {
  Box* a = ToBox(L, 1);
  Box* b = ToBox(L, 2);
  bool eq = false;
  if (a && b) {
    if (a->kind == BoxKind::Object || b->kind == BoxKind::Object)
      eq = a->kind == b->kind && a->handle == b->handle;
    else
      eq = a->ptr == b->ptr;
  }
  lua_pushboolean(L, eq);
  return 1;
}

// One __eq for every class's instances: LuaJIT (as Lua 5.1) compares two objects only when
// both carry the same __eq, and each lua_pushcfunction there makes a new function, so an
// object seen through a base class's box would never equal itself seen through its own.
void PushSharedEq(lua_State* L) {
  static const char key = 0;
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &key) == LUA_TFUNCTION) return;
  lua_pop(L, 1);
  lua_pushcfunction(L, BoxEq);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &key);
}

int BoxToString(lua_State* L) {
  Box* b = ToBox(L, 1);
  if (!b) {
    lua_pushstring(L, "?");
    return 1;
  }
  if (b->kind == BoxKind::Object) {
    engine::Object* o = b->handle ? b->handle->object : nullptr;
    if (o)
      lua_pushfstring(L, "%s (%s)", o->GetName().c_str(), b->cls->name.c_str());
    else
      lua_pushfstring(L, "null (%s)", b->cls->name.c_str());
  } else {
    lua_pushfstring(L, "%s: %p", b->cls->name.c_str(), b->ptr);
  }
  return 1;
}

struct OverloadSet {
  int count;
  Overload entries[1];
};

// The first entry that matches wins, and one without a match function accepts anything. The chosen
// function runs in this same call, so upvalue 1 is still the shown name that its error messages
// read.
int OverloadEntry(lua_State* L) {
  auto* set = static_cast<OverloadSet*>(lua_touserdata(L, lua_upvalueindex(2)));
  for (int i = 0; i < set->count; ++i)
    if (!set->entries[i].match || set->entries[i].match(L)) return set->entries[i].call(L);
  // Name the argument types so the script author sees why nothing fitted.
  int n = lua_gettop(L);  // before the buffer takes a stack slot
  luaL_Buffer buf;
  luaL_buffinit(L, &buf);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addstring(&buf, ", ");
    Box* b = ToBox(L, i);
    luaL_addstring(&buf, b ? b->cls->name.c_str() : luaL_typename(L, i));
  }
  luaL_pushresult(&buf);
  return luaL_error(L, "no overload of '%s' takes (%s)", lua_tostring(L, lua_upvalueindex(1)), lua_tostring(L, -1));
}

// Pushes the callable for a name: the single function, or a dispatcher over overloads.
void PushCallable(lua_State* L, const std::string& shownName, const std::vector<Overload>& list) {
  lua_pushlstring(L, shownName.data(), shownName.size());
  if (list.size() == 1) {
    lua_pushcclosure(L, list[0].call, 1);
    return;
  }
  auto* set =
      static_cast<OverloadSet*>(lua_newuserdatauv(L, sizeof(OverloadSet) + sizeof(Overload) * (list.size() - 1), 0));
  set->count = static_cast<int>(list.size());
  // Hand-written functions match anything: try them after the typed ones.
  int k = 0;
  for (const auto& o : list)
    if (o.match) set->entries[k++] = o;
  for (const auto& o : list)
    if (!o.match) set->entries[k++] = o;
  lua_pushcclosure(L, OverloadEntry, 2);
}

void MarkIndexFn(lua_State* L, ClassInfo* info) {
  if (!info->indexFn) {
    info->indexFn = true;
    PushRef(L, info->instanceMeta);
    PushIndexFn(L, info);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
  }
  for (ClassInfo* d : info->derived) MarkIndexFn(L, d);
}

// Gives the table a metatable whose __index is the base's table. Members added to the base later
// are therefore found too.
void ChainTable(lua_State* L, int ref, int baseRef) {
  PushRef(L, ref);
  lua_createtable(L, 0, 1);
  PushRef(L, baseRef);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}

}  // namespace

ClassInfo* FindClassFor(lua_State* L, const void* key) { return State::From(L)->FindClass(key); }

std::string TypeNameAt(lua_State* L, int idx) {
  if (Box* b = ToBox(L, idx)) return (BoxAlive(b) ? "" : "destroyed ") + b->cls->name;
  return luaL_typename(L, idx);
}

// Leaves the box on the stack and returns room for the value behind it. The caller builds the
// value there, then calls FinishOwnedBox. Rounding up skips at most align - 1 bytes, which the
// extra align in the allocation covers: with align 16, address 1048 becomes (1048 + 15) / 16 * 16
// = 1056.
void* NewOwnedBox(lua_State* L, const ClassInfo* cls, size_t size, size_t align) {
  void* ud = lua_newuserdatauv(L, sizeof(Box) + align + size, 0);
  Box* b = new (ud) Box;
  b->kind = BoxKind::Owned;
  b->cls = cls;
  PushRef(L, cls->instanceMeta);
  lua_setmetatable(L, -2);
  auto addr = reinterpret_cast<uintptr_t>(ud) + sizeof(Box);
  addr = (addr + align - 1) / align * align;
  return reinterpret_cast<void*>(addr);
}

// The box must be on top of the stack. Setting ptr and destroy only now keeps BoxGc from
// destroying a value that was never built.
void FinishOwnedBox(lua_State* L, void* storage, void (*destroy)(void*)) {
  Box* b = static_cast<Box*>(lua_touserdata(L, -1));
  b->ptr = storage;
  b->destroy = destroy;
}

// The box does not own p, so the target has to outlive the script's use of it.
void PushPointerBox(lua_State* L, const ClassInfo* cls, void* p) {
  Box* b = new (lua_newuserdatauv(L, sizeof(Box), 0)) Box;
  b->kind = BoxKind::Pointer;
  b->cls = cls;
  b->ptr = p;
  PushRef(L, cls->instanceMeta);
  lua_setmetatable(L, -2);
}

void PushObjectBox(lua_State* L, engine::Object* o, const ClassInfo* staticClass) {
  if (!o || o->IsDestroyed()) {
    lua_pushnil(L);
    return;
  }
  State* s = State::From(L);
  // The object's run-time type is tried first, so a function declared to return Component can give
  // the script an Animator with its own methods. If that type is unbound, or not bound as a kind
  // of staticClass, the declared class is used, and engine::Object comes last.
  const ClassInfo* cls = s->FindClassByEngineType(o->TypeName());
  if (!cls || (staticClass && !cls->IsA(staticClass->typeKey))) cls = staticClass;
  if (!cls) cls = s->FindClass(TypeKey<engine::Object>());
  if (!cls) throw BindError("engine objects are not bound in this state");
  Box* b = new (lua_newuserdatauv(L, sizeof(Box), 0)) Box;
  b->kind = BoxKind::Object;
  b->cls = cls;
  b->handle = o->Handle();
  PushRef(L, cls->instanceMeta);
  lua_setmetatable(L, -2);
}

StaticClass::StaticClass(State& state, std::string_view fullName, const void* typeKey, bool isObject) : state_(state) {
  std::string full(fullName);
  info_ = state.FindClassByName(full);
  if (info_) {
    if (typeKey) {
      if (!info_->typeKey)
        state.SetTypeKey(info_, typeKey);
      else if (info_->typeKey != typeKey)
        throw std::logic_error("class '" + full + "' is already bound to another C++ type");
      info_->isObject = info_->isObject || isObject;
    }
    return;
  }
  if (typeKey && state.FindClass(typeKey))
    throw std::logic_error("C++ type of '" + full + "' is already bound as '" + state.FindClass(typeKey)->fullName +
                           "'");
  info_ = state.CreateClass(full, typeKey);
  info_->isObject = isObject;
  lua_State* L = state.L();
  NewRefTable(L, info_->methods);
  NewRefTable(L, info_->getters);
  NewRefTable(L, info_->setters);
  NewRefTable(L, info_->staticGetters);
  NewRefTable(L, info_->staticSetters);

  lua_newtable(L);  // instance metatable
  PushRef(L, info_->methods);
  lua_setfield(L, -2, "__index");
  PushRef(L, info_->setters);
  lua_pushcclosure(L, NewIndexFn, 1);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, BoxGc);
  lua_setfield(L, -2, "__gc");
  PushSharedEq(L);
  lua_setfield(L, -2, "__eq");
  lua_pushcfunction(L, BoxToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushlstring(L, full.data(), full.size());
  lua_setfield(L, -2, "__name");
  info_->instanceMeta = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_newtable(L);  // the class table
  lua_createtable(L, 0, 2);
  PushRef(L, info_->staticGetters);
  PushRef(L, info_->methods);
  lua_pushcclosure(L, StaticIndexFn, 2);
  lua_setfield(L, -2, "__index");
  PushRef(L, info_->staticSetters);
  PushRef(L, info_->staticGetters);
  lua_pushcclosure(L, StaticNewIndexFn, 2);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  info_->classTable = luaL_ref(L, LUA_REGISTRYINDEX);

  // Global by class name; a dotted name also files it in its namespace tables.
  lua_pushvalue(L, -1);
  lua_setglobal(L, info_->name.c_str());
  if (full.find('.') != std::string::npos) {
    lua_pushglobaltable(L);
    size_t start = 0;
    for (size_t dot; (dot = full.find('.', start)) != std::string::npos; start = dot + 1) {
      std::string part = full.substr(start, dot - start);
      if (lua_getfield(L, -1, part.c_str()) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, part.c_str());
      }
      lua_remove(L, -2);
    }
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, info_->name.c_str());
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

void StaticClass::PushClassTable() { PushRef(state_.L(), info_->classTable); }
void StaticClass::PushMethods() { PushRef(state_.L(), info_->methods); }

StaticClass& StaticClass::Raw(const char* name, lua_CFunction fn) {
  AddStatic(name, fn, nullptr);
  return *this;
}

// Rebuilds the callable from the whole list and overwrites the old one; a script that saved the
// earlier function keeps the shorter set. The store respects __newindex, so a name already used by
// a class-wide property would end in its setter or in the read-only error.
void StaticClass::AddStatic(const char* name, lua_CFunction call, bool (*match)(lua_State*)) {
  auto& list = info_->staticOverloads[name];
  list.push_back({call, match});
  lua_State* L = state_.L();
  PushClassTable();
  PushCallable(L, info_->name + "." + name, list);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

// Overloads are gathered per class. A derived class that registers a name hides all the base's
// overloads of it, since lookup stops at the first table holding the name.
void StaticClass::AddMethod(const char* name, lua_CFunction call, bool (*match)(lua_State*)) {
  auto& list = info_->methodOverloads[name];
  list.push_back({call, match});
  lua_State* L = state_.L();
  PushMethods();
  PushCallable(L, info_->name + ":" + name, list);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

// The prefix keeps metamethods apart from methods in the shared map. A registered "__eq" or
// "__tostring" replaces the default one. Instance metatables are not chained, so derived classes
// do not inherit these.
void StaticClass::AddMeta(const char* name, lua_CFunction call, bool (*match)(lua_State*)) {
  auto& list = info_->methodOverloads[std::string("meta ") + name];
  list.push_back({call, match});
  lua_State* L = state_.L();
  PushRef(L, info_->instanceMeta);
  PushCallable(L, info_->name + " " + name, list);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

void StaticClass::AddGetter(const char* name, lua_CFunction fn) {
  lua_State* L = state_.L();
  if (kGettersApart) {
    PushRef(L, info_->getters);
    lua_pushcfunction(L, fn);
  } else {
    PushMethods();
    lua_pushlightuserdata(L, reinterpret_cast<void*>(fn));
  }
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
  MarkIndexFn(L, info_);
}

void StaticClass::AddSetter(const char* name, lua_CFunction fn) {
  lua_State* L = state_.L();
  PushRef(L, info_->setters);
  lua_pushcfunction(L, fn);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

void StaticClass::AddStaticGetter(const char* name, lua_CFunction fn) {
  lua_State* L = state_.L();
  PushRef(L, info_->staticGetters);
  lua_pushcfunction(L, fn);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

void StaticClass::AddStaticSetter(const char* name, lua_CFunction fn) {
  lua_State* L = state_.L();
  PushRef(L, info_->staticSetters);
  lua_pushcfunction(L, fn);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

void StaticClass::SetBase(ClassInfo* base, void* (*upcast)(void*), bool sameEngineType) {
  if (info_->base == base) return;
  if (info_->base) throw std::logic_error("class '" + info_->fullName + "' already has another base");
  info_->base = base;
  info_->upcast = upcast;
  base->derived.push_back(info_);
  lua_State* L = state_.L();
  ChainTable(L, info_->methods, base->methods);
  ChainTable(L, info_->getters, base->getters);
  ChainTable(L, info_->setters, base->setters);
  if (base->indexFn) MarkIndexFn(L, info_);
  (void)sameEngineType;
}

}  // namespace lua
