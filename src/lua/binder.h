#pragma once
// Declares classes for the scripts. A class is a global table named by its class name
// (and, for a dotted name "Tessel.Util", also the field Util of the table Tessel):
//
//   lua::Class<ByteBuffer>(state, "Tessel.ByteBuffer")
//       .Constructor<>()                                   // ByteBuffer.New()
//       .Constructor<std::string>()                        // ByteBuffer.New(bytes), overload
//       .Method<&ByteBuffer::WriteInt>("WriteInt")         // buf:WriteInt(1)
//       .Property<&ByteBuffer::Length>("length");          // buf.length
//   lua::StaticClass(state, "KvUtil")
//       .Static<&KvUtil::GetChannelName>("GetChannelName") // KvUtil.GetChannelName()
//       .StaticField<&KvUtil::isTiShen>("isTiShen");       // KvUtil.isTiShen = true
//
// A component is bound from its description (engine/core/describe.h), which the templates read
// too; the binding adds only what it checks or converts:
//
//   lua::Bind<engine::Camera>(state, "Camera")                      // every described member
//       .Property<&ClearFlags, &SetClearFlags>("clearFlags");     // a checked setter
//
// Binding the same name again adds to the same class, so several subsystems can each add
// their own members to one class (KvUtil). Registering a name twice adds an overload,
// chosen by argument count and types in registration order. Every C function is generated
// from the template arguments: no std::function, no allocation per call.
#include "lua/compat.h"

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/describe.h"
#include "lua/call.h"
#include "lua/class_info.h"
#include "lua/function_call.h"
#include "lua/stack.h"
#include "lua/state.h"

namespace lua {

class StaticClass {
 public:
  StaticClass(State& state, std::string_view fullName) : StaticClass(state, fullName, nullptr, false) {}

  // Class-wide function: Name.Fn(...). Overloads by registering the name again.
  template <auto F>
  StaticClass& Static(const char* name) {
    AddStatic(name, &detail::Entry<F, false>, &detail::Match<F, false>);
    return *this;
  }
  // A hand-written C function (variable arguments). It must not raise a Lua error while
  // C++ objects with destructors are alive.
  StaticClass& Raw(const char* name, lua_CFunction fn);
  // Class-wide property: a getter R f() and an optional setter void f(V).
  template <auto G, auto S = nullptr>
  StaticClass& StaticProperty(const char* name) {
    AddStaticGetter(name, &detail::StaticGetter<G>);
    if constexpr (!std::is_same_v<decltype(S), std::nullptr_t>) AddStaticSetter(name, &detail::StaticSetter<S>);
    return *this;
  }
  // Class-wide variable, readable and writable (pass a pointer: &AppConst::UserId).
  template <auto V>
  StaticClass& StaticField(const char* name) {
    AddStaticGetter(name, &detail::StaticGetter<V>);
    if constexpr (!std::is_const_v<std::remove_pointer_t<decltype(V)>>) AddStaticSetter(name, &detail::StaticSetter<V>);
    return *this;
  }
  // Read-only class-wide variable.
  template <auto V>
  StaticClass& StaticReadOnly(const char* name) {
    AddStaticGetter(name, &detail::StaticGetter<V>);
    return *this;
  }
  // A constant stored in the class table itself (fastest to read).
  template <class V>
  StaticClass& Constant(const char* name, const V& value) {
    PushClassTable();
    PushArg(state_.L(), value);
    lua_setfield(state_.L(), -2, name);
    lua_pop(state_.L(), 1);
    return *this;
  }

  ClassInfo* info() const { return info_; }
  State& state() const { return state_; }

 protected:
  StaticClass(State& state, std::string_view fullName, const void* typeKey, bool isObject);

  void AddStatic(const char* name, lua_CFunction call, bool (*match)(lua_State*));
  void AddMethod(const char* name, lua_CFunction call, bool (*match)(lua_State*));
  void AddMeta(const char* name, lua_CFunction call, bool (*match)(lua_State*));
  void AddGetter(const char* name, lua_CFunction fn);
  void AddSetter(const char* name, lua_CFunction fn);
  void AddStaticGetter(const char* name, lua_CFunction fn);
  void AddStaticSetter(const char* name, lua_CFunction fn);
  void SetBase(ClassInfo* base, void* (*upcast)(void*), bool sameEngineType);
  void PushClassTable();
  void PushMethods();

  State& state_;
  ClassInfo* info_;
};

template <class T>
class Class : public StaticClass {
 public:
  Class(State& state, std::string_view fullName)
      : StaticClass(state, fullName, TypeKey<T>(), std::is_base_of_v<engine::Object, T>) {
    if constexpr (requires { T::kTypeName; }) {
      if (!state.FindClassByEngineType(T::kTypeName)) state.SetEngineTypeName(info_, T::kTypeName);
    }
  }

  // Methods and properties of B are reachable from T's instances; a T passes where a B is
  // expected. B must be bound (here or elsewhere, before or after).
  template <class B>
  Class& Base(std::string_view baseName) {
    static_assert(std::is_base_of_v<B, T>);
    Class<B> base(state_, baseName);
    bool same = false;
    if constexpr (requires {
                    T::kTypeName;
                    B::kTypeName;
                  })
      same = T::kTypeName.data() == B::kTypeName.data();
    SetBase(
        base.info(), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); }, same);
    // A class without a type name of its own reports its base's: such objects are the base's.
    if constexpr (requires { T::kTypeName; }) {
      if (same && state_.FindClassByEngineType(T::kTypeName) == info_)
        state_.SetEngineTypeName(base.info(), T::kTypeName);
    }
    return *this;
  }

  // Name.New(args...) makes an owned copy (overloads by count and type).
  template <class... A>
  Class& Constructor() {
    Static<&detail::MakeValue<T, A...>>("New");
    return *this;
  }
  template <auto F>
  Class& Static(const char* name) {
    StaticClass::Static<F>(name);
    return *this;
  }
  // obj:Name(...): a member function, or a free function taking T& / T* first.
  template <auto F>
  Class& Method(const char* name) {
    AddMethod(name, &detail::Entry<F, true, T>, &detail::Match<F, true, T>);
    return *this;
  }
  // A hand-written method (self at 1).
  Class& RawMethod(const char* name, lua_CFunction fn) {
    AddMethod(name, fn, nullptr);
    return *this;
  }
  // obj.name: a getter (member R f() const, or free R f(T&)) and optional setter.
  template <auto G, auto S = nullptr>
  Class& Property(const char* name) {
    AddGetter(name, &detail::Getter<G, T>);
    if constexpr (!std::is_same_v<decltype(S), std::nullptr_t>) AddSetter(name, &detail::Setter<S, T>);
    return *this;
  }
  // A hand-written property: `getter` gets (self, key) and pushes the value; `setter`, when
  // given, gets (self, key, value). For values kept on the Lua side of the object.
  Class& RawProperty(const char* name, lua_CFunction getter, lua_CFunction setter = nullptr) {
    AddGetter(name, getter);
    if (setter) AddSetter(name, setter);
    return *this;
  }
  // obj.name for a data member (&T::x), readable and writable.
  template <auto M>
  Class& Field(const char* name) {
    AddGetter(name, &detail::Getter<M, T>);
    AddSetter(name, &detail::Setter<M, T>);
    return *this;
  }
  template <auto M>
  Class& ReadOnlyField(const char* name) {
    AddGetter(name, &detail::Getter<M, T>);
    return *this;
  }
  // A Ref<X> member of a description: to the scripts, an object field like any other.
  template <auto M>
  Class& Reference(const char* name) {
    return Field<M>(name);
  }
  // The side markers of a description: what templates alone read is dropped here.
  Class& ScriptOnly() { return *this; }
  engine::Skip<Class> TemplateOnly() { return engine::Skip<Class>(*this); }
  // A metamethod on instances ("__add", "__eq", "__tostring"...), overloads allowed:
  // F takes the operands in Lua's order (for __mul with a number first, register both).
  template <auto F>
  Class& Meta(const char* name) {
    AddMeta(name, &detail::Entry<F, false>, &detail::Match<F, false>);
    return *this;
  }
  template <auto G, auto S = nullptr>
  Class& StaticProperty(const char* name) {
    StaticClass::StaticProperty<G, S>(name);
    return *this;
  }
  template <auto V>
  Class& StaticField(const char* name) {
    StaticClass::StaticField<V>(name);
    return *this;
  }
  template <class V>
  Class& Constant(const char* name, const V& value) {
    StaticClass::Constant(name, value);
    return *this;
  }
  Class& Raw(const char* name, lua_CFunction fn) {
    StaticClass::Raw(name, fn);
    return *this;
  }
};

// T with every member its description names (Describe(d, engine::Of<T>), beside the class).
template <class T>
Class<T> Bind(State& state, std::string_view fullName) {
  Class<T> c(state, fullName);
  Describe(c, engine::Of<T>{});
  return c;
}

// Pushes any value the binder can convert (a shorthand for C++ code driving the stack).
template <class V>
int Push(lua_State* L, V&& v) {
  return PushArg(L, std::forward<V>(v));
}

// Reads a value from the stack; false when it does not convert.
template <class T>
bool Get(lua_State* L, int idx, T& out) {
  return Stack<T>::Get(L, idx, out);
}

}  // namespace lua
