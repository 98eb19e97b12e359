// One description of a component, read by the templates (and copies) and by the scripts, and
// the binder's conversions that let descriptions name members directly.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/object_template.h"
#include "engine/content/texture2d.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "lua/binder.h"
#include "lua/state.h"
#include "shell/shell.h"

namespace describe_test {

// A base with its own description: its fields come first in a template type, its class is the
// base of the scripts' class.
struct Dial : engine::Component {
  COVE_TYPE_NAME(Dial)
  float angle = 0;
};

// One function serves both readers: D is the object that collects the description, for the
// templates or for the scripts, and the Of<Dial> tag selects this overload by type. As D is a
// template parameter, the calls need the word template before their angle brackets.
template <class D>
void Describe(D& d, engine::Of<Dial>) {
  d.template Base<engine::Component>("Component").template Field<&Dial::angle>("angle");
}

struct Gauge : Dial {
  COVE_TYPE_NAME(Gauge)
  float level = 1;
  int quietLoads = 0;  // how often the templates' setter ran
  int loudSets = 0;    // how often the scripts' setter ran
  std::string note;
  int calibration = 0;
  engine::Ref<engine::Transform> needle;

  // Two setters write the same value_ but bump different counters, so a test can tell whether a
  // template or a script did the writing.
  int value() const { return value_; }
  void SetValue(int v) {
    value_ = v;
    ++loudSets;
  }
  void SetValueQuietly(int v) {
    value_ = v;
    ++quietLoads;
  }
  int Twice(int v) const { return 2 * v; }

 private:
  int value_ = 0;
};

// Members without a marker, such as level and needle, go to both sides; TemplateOnly and
// ScriptOnly limit what follows them to one. That lets value be described twice under one name,
// with a different setter for each side. loudSets has no setter, so scripts can only read it.
template <class D>
void Describe(D& d, engine::Of<Gauge>) {
  d.template Base<Dial>("Dial")
      .template Field<&Gauge::level>("level")
      .template Reference<&Gauge::needle>("needle")
      .TemplateOnly()
      .template Field<&Gauge::calibration>("calibration")
      .ScriptOnly()
      .template Field<&Gauge::note>("note")
      .TemplateOnly()
      .template Property<&Gauge::value, &Gauge::SetValueQuietly>("value")
      .ScriptOnly()
      .template Property<&Gauge::value, &Gauge::SetValue>("value")
      .template Property<&Gauge::loudSets>("loudSets")
      .template Method<&Gauge::Twice>("Twice");
}

class OneDescription : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is shared by the whole process, so TearDown has to remove Gauge again. Dial is
    // not registered: its field reaches the templates through Gauge's description.
    engine::ComponentRegistry::Get().Register<Gauge>();
    shell::BindAll(state);
    // Base before derived: Gauge's description names "Dial" as its base class.
    lua::Bind<Dial>(state, "Dial");
    lua::Bind<Gauge>(state, "Gauge");
  }
  void TearDown() override { engine::ComponentRegistry::Get().Remove("Gauge"); }

  bool Run(const std::string& code) { return state.DoString(code); }
  // Returns an empty string only if the code ran without error. A chunk that does not compile
  // leaves err empty, so "?" stands in for it and the failure is not taken for success.
  std::string Error(const std::string& code) {
    std::string err;
    lua_State* L = state.L();
    if (luaL_loadstring(L, code.c_str()) != LUA_OK || !state.PCall(0, 0, &err)) return err.empty() ? "?" : err;
    return "";
  }

  // Declared before the Lua state, so it is destroyed after it: whatever scripts still hold is let
  // go while the engine is alive.
  engine::Engine engine;
  lua::State state;
};

TEST_F(OneDescription, TemplatesAndCopiesTakeTheFieldsOfTheirSideInOrderWithTheBaseFirst) {
  const engine::ComponentType* type = engine::ComponentRegistry::Get().Find("Gauge");
  ASSERT_NE(type, nullptr);
  std::vector<std::string> names;
  for (const auto& f : type->fields) names.push_back(f.name);
  // The order runs from the outermost base inwards: enabled from Component, angle from Dial, then
  // Gauge's own. note and loudSets are missing because they are for scripts, and value appears
  // once although it is described twice.
  EXPECT_EQ(names, (std::vector<std::string>{"enabled", "angle", "level", "needle", "calibration", "value"}));

  std::string error;
  // The needle is given by name and has to resolve to the child called "Needle" of the object
  // being built.
  auto t = engine::ObjectTemplate::Parse(R"({"components": [{"type": "Gauge", "angle": 30, "level": 2,
      "needle": "Needle", "calibration": 7, "value": 5}], "children": [{"name": "Needle"}]})",
                                         "G", &error);
  ASSERT_TRUE(t) << error;
  EXPECT_FALSE(engine::ObjectTemplate::Parse(R"({"components": [{"type": "Gauge", "note": "x"}]})", "G", &error))
      << "a member of the scripts alone is no template field";
  engine::SceneObject* built = t->Instantiate();
  // Copied from the live object, not from the template, so the loop checks both ways of filling a
  // component.
  engine::SceneObject* copy = engine::Instantiate(*built);
  for (engine::SceneObject* o : {built, copy}) {
    SCOPED_TRACE(o->GetName());
    auto* g = o->GetComponent<Gauge>();
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->angle, 30);
    EXPECT_FLOAT_EQ(g->level, 2);
    EXPECT_EQ(g->calibration, 7);
    EXPECT_EQ(g->value(), 5);
    EXPECT_EQ(g->loudSets, 0) << "templates and copies load through their own setter";
    // quietLoads is not part of the description, so the copy cannot have taken its 1 from the
    // original: its own setter ran once.
    EXPECT_EQ(g->quietLoads, 1);
    ASSERT_TRUE(g->needle);
    EXPECT_EQ(g->needle->sceneObject()->transform()->parent(), o->transform()) << "the copy points at its own child";
  }
}

TEST_F(OneDescription, ScriptsSeeTheSameDescriptionThroughTheirClassChain) {
  engine::SceneObject* o = engine.scene().Create("G");
  auto* g = o->AddComponent<Gauge>();
  engine::SceneObject* needle = engine.scene().Create("Needle");
  lua::Push(state.L(), g);
  lua_setglobal(state.L(), "g");
  lua::Push(state.L(), needle->transform());
  lua_setglobal(state.L(), "n");
  // Assigning g.value goes through SetValue, which is what makes loudSets 1. Dial.angle is nil
  // because fields belong to instances and not to the class table, while g.enabled is found two
  // classes up, in Component.
  ASSERT_TRUE(Run(R"(
    assert(g.angle == 0 and g.level == 1)
    g.angle = 45; g.level = 3; g.note = "hi"; g.value = 9; g.needle = n
    assert(g:Twice(4) == 8 and g.loudSets == 1)
    assert(g.calibration == nil, "a template's value alone is not the scripts'")
    assert(Dial.angle == nil and g.enabled)
  )"));
  EXPECT_FLOAT_EQ(g->angle, 45);
  EXPECT_FLOAT_EQ(g->level, 3);
  EXPECT_EQ(g->note, "hi");
  EXPECT_EQ(g->value(), 9);
  EXPECT_EQ(g->needle.Get(), needle->transform());
  // A member kept from the scripts and one without a setter fail in the same way when written.
  EXPECT_NE(Error("g.calibration = 1").find("no such writable member"), std::string::npos);
  EXPECT_NE(Error("g.loudSets = 1").find("no such writable member"), std::string::npos);
}

// Members the binding layer converts without a hand-written wrapper.
struct Kit : engine::Object {
  COVE_TYPE_NAME(Kit)
  std::shared_ptr<engine::Texture2D> texture;
  std::function<void(int)> done;
  int calls = 0;
  void SetTexture(std::shared_ptr<engine::Texture2D> t) { texture = std::move(t); }
  // A script function passed here is wrapped in a std::function, which keeps it alive for as long
  // as done holds it; nil gives an empty one.
  void OnDone(std::function<void(int)> f) { done = std::move(f); }
  // Overloaded: picked by type.
  int Count() const { return calls; }
  // Adds and returns the new total, so calling Count() afterwards shows that both overloads work
  // on the same object.
  int Count(int add) { return calls += add; }
};

// Not bound to Lua. &Wrapped::inherited has the type int Plain::*, so the binder has to accept a
// member pointer that names a base of the bound class.
struct Plain {
  int inherited = 4;
};
// The variable tail of a call, nils and all.
std::string Tail(int first, lua::Rest rest) {
  std::string out = std::to_string(first);
  for (const lua::Value& v : rest.values) out += "," + (v.isNil() ? std::string("nil") : v.AsString());
  return out;
}
struct Wrapped : Plain {};

TEST_F(OneDescription, SharedAssetsCallbacksOverloadsAndInheritedMembersBindDirectly) {
  // &Kit::Count alone would be ambiguous, so engine::Pick names the signature wanted. Both go
  // under one Lua name, and the call's arguments decide between them.
  lua::Class<Kit>(state, "Kit")
      .Base<engine::Object>("Object")
      .Property<&Kit::texture, &Kit::SetTexture>("texture")
      .Method<&Kit::OnDone>("OnDone")
      .Method<engine::Pick<int() const>(&Kit::Count)>("Count")
      .Method<engine::Pick<int(int)>(&Kit::Count)>("Count");
  // A member named through a class whose base is not bound.
  lua::Class<Wrapped>(state, "Wrapped").Constructor<>().Field<&Wrapped::inherited>("inherited");
  lua::StaticClass(state, "Calls").Static<&Tail>("Tail");
  Kit kit;
  auto tex = std::make_shared<engine::Texture2D>(2, 2);
  lua::Push(state.L(), &kit);
  lua_setglobal(state.L(), "kit");
  lua::Push(state.L(), tex);
  lua_setglobal(state.L(), "tex");

  // The table is also stored in the global DONE because the callback is first called from C++,
  // after this chunk and its locals are gone.
  ASSERT_TRUE(Run(R"(
    kit.texture = tex
    local seen = {}
    kit:OnDone(function(v) seen[#seen + 1] = v end)
    DONE = seen
    assert(kit:Count(2) == 2 and kit:Count() == 2)
    local w = Wrapped.New(); assert(w.inherited == 4); w.inherited = 5; assert(w.inherited == 5)
    assert(Calls.Tail(1, "a", nil, 3) == "1,a,nil,3" and Calls.Tail(2) == "2")
  )"));
  EXPECT_EQ(kit.texture, tex) << "the asset is shared again from itself";
  ASSERT_TRUE(kit.done);
  kit.done(1);
  kit.done(2);
  ASSERT_TRUE(Run("assert(#DONE == 2 and DONE[2] == 2, 'a kept callback runs each time')"));
  // Nil clears both kinds of member: the shared pointer becomes null and the std::function empty.
  ASSERT_TRUE(Run("kit.texture = nil kit:OnDone(nil)"));
  EXPECT_EQ(kit.texture, nullptr);
  EXPECT_FALSE(kit.done);
  EXPECT_NE(Error("kit.texture = kit").find("Texture2D expected, got Kit"), std::string::npos);
  EXPECT_NE(Error("kit:OnDone(3)").find("function expected, got number"), std::string::npos);

  // One-shot callbacks let the function go after the first call.
  ASSERT_TRUE(Run("ONCE = 0 function bump() ONCE = ONCE + 1 end"));
  lua_getglobal(state.L(), "bump");
  // The wrapper takes its own reference, so the stack entry can be popped. The second call below
  // does nothing, which leaves ONCE at 1.
  auto once = lua::CallOnce<>(lua::Function::FromStack(state.L(), -1));
  lua_pop(state.L(), 1);
  once();
  once();
  ASSERT_TRUE(Run("assert(ONCE == 1)"));
}

TEST_F(OneDescription, AnOverloadedMethodOnADestroyedSelfSaysSo) {
  engine::SceneObject* p = engine.scene().Create("Particles");
  lua::Push(state.L(), p);
  lua_setglobal(state.L(), "obj");
  ASSERT_TRUE(Run("ps = obj:AddComponent('ParticleSystem')"));
  // Destroying the object takes its component with it, while the script still holds ps.
  engine.DestroyImmediate(p);
  // Self has to be checked before the overloads are matched; otherwise the script would be told
  // that no overload fits. Both calls, with and without an argument, have to give the same
  // message.
  EXPECT_NE(Error("ps:Play(true)").find("calling 'ParticleSystem:Play' on a destroyed object"), std::string::npos);
  EXPECT_NE(Error("ps:Play()").find("calling 'ParticleSystem:Play' on a destroyed object"), std::string::npos);
}

}  // namespace describe_test
