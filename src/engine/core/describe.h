#pragma once
// One description of a component's members, read by both sides that need them: the component
// registry (object templates and copies, component_registry.h) and the script binding
// (lua::Bind in src/lua). It stands beside the class, in its header:
//
//   template <class D>
//   void Describe(D& d, engine::Of<CurveFollow>) {
//     d.template Base<engine::Component>("Component")
//         .template Reference<&CurveFollow::targetA>("targetA")  // templates, copies and scripts
//         .template Field<&CurveFollow::curve>("curve")
//         .template Method<&CurveFollow::Init>("Init");          // scripts: templates hold no calls
//   }
//
// The words, and what each side does with them:
//   Base<B>(name)             scripts: the class chains to B's (bound under `name`); templates:
//                             B's fields come first in T's type (Component's: Register gives the
//                             enabled flag to every type)
//   Field<&T::m>(name)        a data member, read and written
//   Property<G, S>(name)      a getter (member function or data member) and a setter function
//   Property<G>(name)         read only, so scripts only: a template has nothing to load
//   Reference<&T::m>(name)    a Ref<X> member; a template names the object by its path in the
//                             tree, a copy points it at the copy of what it pointed at
//   Method<F>(name), Static<F>(name), StaticProperty<G, S>(name), StaticField<&v>(name):
//                             scripts only
//   TemplateOnly(), ScriptOnly()   the next word is for that side alone: a value the other side
//                             reads or sets another way, or one whose type does not travel there
//
// A description names members and nothing else, so the engine still knows nothing of Lua: the
// binding layer instantiates it with its class builder, the registry with its type builder.
// What a binding must check or convert stays in the binding, beside the call to lua::Bind.
namespace engine {

// The tag a description is found by (argument-dependent lookup in T's namespace): an exact type,
// so a class without a description of its own never silently takes its base's.
template <class T>
struct Of {};

// One function of an overload set, picked by its type:
//   Method<engine::Pick<bool(const std::string&)>(&Animation::Play)>("Play")
template <class Sig, class C>
constexpr Sig C::*Pick(Sig C::*member) {
  return member;
}

// The next word of a description, read and dropped by the side it is not for.
template <class D>
class Skip {
 public:
  explicit Skip(D& d) : d_(d) {}
  template <auto M>
  D& Field(const char*) {
    return d_;
  }
  template <auto G, auto S = nullptr>
  D& Property(const char*) {
    return d_;
  }
  template <auto M>
  D& Reference(const char*) {
    return d_;
  }

 private:
  D& d_;
};

}  // namespace engine
