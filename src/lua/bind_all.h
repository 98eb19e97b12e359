#pragma once
// The one list that binds every class the scripts can use.
//
// Each subsystem binds its classes in src/<subsystem>/lua_bind.cpp, defining
//     namespace lua::bind { void <Subsystem>(lua::State& state) { ... } }
// and adds its name to COVE_LUA_SUBSYSTEMS in src/lua/bind_all.cpp (one line). A central
// list rather than static self-registration: object files in a static library that nothing
// references are dropped by the linker, and a registrar in them would silently never run.
namespace lua {

class State;
using Binder = void (*)(State&);

// Binds the binding layer's own classes, then every subsystem's, in the list's order.
// Order does not matter for correctness: classes are filed by name and type, and a class
// bound in two places (KvUtil) gets the members of both.
void BindAll(State& state);

// Extra binders for programs that add classes of their own (the `cove exec` Engine table);
// BindAll runs them last, in order of addition. Main thread only.
void AddBinder(Binder binder);
void RemoveBinder(Binder binder);

}  // namespace lua
