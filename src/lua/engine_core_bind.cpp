// The engine's core folder for the scripts: objects, scene objects, components by type name,
// transforms, and the value types every binding passes around (vectors, colours, rectangles).
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/asset.h"
#include "engine/core/component_registry.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/rect.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/content/object_template.h"
#include "lua/binder.h"

namespace lua::bind {

namespace {

// obj:IsNull() answers for destroyed objects too (and nil-like boxes), so it cannot go
// through the generated method path, which refuses a destroyed self.
int ObjectIsNull(lua_State* L) {
  // ToBox gives no box for a value that is not a boxed object, and that counts as null just as a
  // box whose object is gone does. The script gets a boolean either way, never an error.
  Box* b = ToBox(L, 1);
  lua_pushboolean(L, !b || !BoxAlive(b));
  return 1;
}

// The operations shared by the two, three and four component vectors, as plain static functions so
// that the binder can take each by address. BindVectorCommon registers them; the Color table
// borrows Lerp for its vec4 values.
template <class V>
struct VecOps {
  static V Add(const V& a, const V& b) { return a + b; }
  static V Sub(const V& a, const V& b) { return a - b; }
  // Together with SMul this lets scripts write both v * 2 and 2 * v. Both go under "__mul" beside
  // MulV, so their parameter types must stay distinct.
  static V MulS(const V& a, float k) { return a * k; }
  static V SMul(float k, const V& a) { return a * k; }
  // Component by component, not a dot product: (1, 2) * (3, 4) is (3, 8).
  static V MulV(const V& a, const V& b) { return a * b; }
  static V DivS(const V& a, float k) { return a / k; }
  static V DivV(const V& a, const V& b) { return a / b; }
  static V Unm(const V& a, const V&) { return -a; }  // Lua passes the operand twice
  // Exact comparison with no tolerance, so two vectors reached by different arithmetic may differ
  // in the last bit and compare unequal.
  static bool Eq(const V& a, const V& b) { return a == b; }
  static float Magnitude(const V& a) { return glm::length(a); }
  // No square root, so it is the cheaper one for comparing lengths: (3, 4) gives 25 where
  // Magnitude gives 5.
  static float SqrMagnitude(const V& a) { return glm::dot(a, a); }
  // (3, 4) becomes (0.6, 0.8). A vector of length 1e-5 or less becomes zero instead of being
  // divided by almost nothing, so callers cannot count on a result of length 1.
  static V Normalized(const V& a) {
    float n = glm::length(a);
    return n > 1e-5f ? a / n : V(0.0f);
  }
  static float Dot(const V& a, const V& b) { return glm::dot(a, b); }
  static float Distance(const V& a, const V& b) { return glm::distance(a, b); }
  // t is held to 0..1, so the result never passes either end: from 0 to 10, t = 0.25 gives 2.5 and
  // t = 1.5 gives 10.
  static V Lerp(const V& a, const V& b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
  // The same formula without the clamp, so it extrapolates: from 0 to 10, t = 1.5 gives 15.
  static V LerpUnclamped(const V& a, const V& b, float t) { return a + (b - a) * t; }
  static V Scale(const V& a, const V& b) { return a * b; }
  static V Min(const V& a, const V& b) { return glm::min(a, b); }
  static V Max(const V& a, const V& b) { return glm::max(a, b); }
  static V Zero() { return V(0.0f); }
  static V One() { return V(1.0f); }
  // Returning by value is what makes Clone's result separate from the vector it was called on.
  static V Copy(const V& a) { return a; }
};

// A constructor has no address to hand the binder, so this wraps it. The component types are
// spelled out at the binding, as in MakeVec<V2, float, float>, which fixes the number of arguments
// scripts must give.
template <class V, class... A>
V MakeVec(A... a) {
  return V(a...);
}

// Registers what the vector types have in common and returns the class, so the caller can go on
// chaining the fields, New overloads and text form of its own size.
template <class V>
Class<V> BindVectorCommon(State& s, const char* name) {
  using O = VecOps<V>;
  Class<V> c(s, name);
  // The "template" keyword is required because c's type depends on V; without it the "<" would be
  // read as less-than. Magnitude and Normalized are registered twice, as properties of a value and
  // as static functions taking one.
  c.template Meta<&O::Add>("__add")
      .template Meta<&O::Sub>("__sub")
      .template Meta<&O::MulS>("__mul")
      .template Meta<&O::SMul>("__mul")
      .template Meta<&O::MulV>("__mul")
      .template Meta<&O::DivS>("__div")
      .template Meta<&O::DivV>("__div")
      .template Meta<&O::Unm>("__unm")
      .template Meta<&O::Eq>("__eq")
      .template Property<&O::Magnitude>("magnitude")
      .template Property<&O::SqrMagnitude>("sqrMagnitude")
      .template Property<&O::Normalized>("normalized")
      .template Method<&O::Copy>("Clone")
      .template Static<&O::Dot>("Dot")
      .template Static<&O::Distance>("Distance")
      .template Static<&O::Lerp>("Lerp")
      .template Static<&O::LerpUnclamped>("LerpUnclamped")
      .template Static<&O::Scale>("Scale")
      .template Static<&O::Min>("Min")
      .template Static<&O::Max>("Max")
      .template Static<&O::Magnitude>("Magnitude")
      .template Static<&O::Normalized>("Normalize")
      .template StaticProperty<&O::Zero>("zero")
      .template StaticProperty<&O::One>("one");
  return c;
}

// Two fixed decimals, for reading and not for storing: (1, 2.5) prints as "(1.00, 2.50)", and
// smaller differences disappear.
std::string Vec2Text(const glm::vec2& v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }
std::string Vec3Text(const glm::vec3& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }
std::string Vec4Text(const glm::vec4& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z, v.w); }
// The two-argument Vector3.New leaves z at 0, so flat positions can be written without it.
glm::vec3 MakeV3xy(float x, float y) { return {x, y, 0.0f}; }
glm::vec3 Cross(const glm::vec3& a, const glm::vec3& b) { return glm::cross(a, b); }
// The six directions fix the axes scripts work in: x to the right, y up, z forward. With them
// Cross(up, forward) is right.
glm::vec3 Up() { return {0, 1, 0}; }
glm::vec3 Down() { return {0, -1, 0}; }
glm::vec3 Left() { return {-1, 0, 0}; }
glm::vec3 Right() { return {1, 0, 0}; }
glm::vec3 Forward() { return {0, 0, 1}; }
glm::vec3 Back() { return {0, 0, -1}; }

// Quaternions are written (x, y, z, w) by scripts; glm's constructor takes w first.
glm::quat MakeQuat(float x, float y, float z, float w) { return glm::quat(w, x, y, z); }
// glm takes w first, so this is w = 1 and scripts read it as (0, 0, 0, 1). It serves both
// Quaternion.New() without arguments and Quaternion.identity.
glm::quat QuatIdentity() { return glm::quat(1, 0, 0, 0); }
// Angles come in degrees and glm wants radians. glm builds the rotation so that x is applied
// first, then y, then z, about fixed axes.
glm::quat QuatEuler(float x, float y, float z) { return glm::quat(glm::radians(glm::vec3(x, y, z))); }
glm::quat QuatEulerV(const glm::vec3& e) { return glm::quat(glm::radians(e)); }
// The right operand acts first: a * b rotates by b and then by a, so the order matters.
glm::quat QuatMul(const glm::quat& a, const glm::quat& b) { return a * b; }
glm::vec3 QuatMulV(const glm::quat& a, const glm::vec3& v) { return a * v; }
bool QuatEq(const glm::quat& a, const glm::quat& b) { return a == b; }
// Back to degrees, but not always to the numbers given to Euler. glm returns y between -90 and 90,
// so Euler(0, 120, 0) reads back as another triple for the same rotation.
glm::vec3 QuatEulerAngles(const glm::quat& q) { return glm::degrees(glm::eulerAngles(q)); }
glm::quat QuatInverse(const glm::quat& q) { return glm::inverse(q); }
// t is clamped as in Lerp, and glm::slerp takes the shorter way round between the two rotations.
glm::quat QuatSlerp(const glm::quat& a, const glm::quat& b, float t) {
  return glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f));
}
// The axis is normalised here, so its length does not matter, but it must not be zero: a zero
// vector has no direction to turn about.
glm::quat QuatAngleAxis(float degrees, const glm::vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}
// Five decimals rather than the vectors' two, since the components of a rotation lie between -1
// and 1. The order is x, y, z, w, as MakeQuat takes them.
std::string QuatText(const glm::quat& q) { return fmt::format("({:.5f}, {:.5f}, {:.5f}, {:.5f})", q.x, q.y, q.z, q.w); }

// Scene objects, components and transforms: what scripts commonly need of the scene.
using engine::Component;
using engine::SceneObject;
using engine::Transform;

// Fetched anew on each call, so the bindings below hold no pointer to an engine or a scene.
engine::Engine& CurrentEngine() { return engine::Engine::Get(); }
SceneObject* SceneFind(const std::string& path) { return CurrentEngine().scene().Find(path); }
SceneObject* SceneFindWithTag(const std::string& tag) { return CurrentEngine().scene().FindWithTag(tag); }
SceneObject* SceneCreate(const std::string& name) { return CurrentEngine().scene().Create(name); }
// Takes the base Object, so scripts can pass a component as well as a scene object. A null pointer
// is ignored.
void DestroyObject(engine::Object* o) {
  if (o) CurrentEngine().Destroy(o);
}
// A copy of a live object (and its subtree), under `parent` or at the root; the copy's
// name ends in "(Clone)".
SceneObject* InstantiateCopy(SceneObject& original, std::optional<Transform*> parent) {
  return engine::Instantiate(original, parent.value_or(nullptr));
}
void DestroyObjectNow(engine::Object* o) {
  if (o) CurrentEngine().DestroyImmediate(o);
}
void DontDestroyOnLoad(SceneObject* o) {
  if (o) CurrentEngine().scene().DontDestroyOnLoad(o);
}
// GetComponent("Text") finds a ChatLinkText too: a component of a class the scripts know as
// derived from the one named, as scripts expect of the engine. The engine's own look-up by the
// exact type name comes first (the common case, and the first such component wins).
Component* FindComponent(const SceneObject* o, const std::string& type, lua_State* L) {
  // ComponentGetComponent passes on whatever sceneObject() returns, so a null owner is answered
  // with "not found".
  if (!o) return nullptr;
  if (Component* c = o->GetComponent(type)) return c;
  State* s = State::From(L);
  // The name may be the engine's type name or the name the class was bound under; the engine's is
  // tried first. Without a class, or without a type key to compare by, nothing can be derived from
  // it and the answer is null.
  const ClassInfo* wanted = s->FindClassByEngineType(type);
  if (!wanted) wanted = s->FindClassByName(type);
  if (!wanted || !wanted->typeKey) return nullptr;
  // Goes in the order of the object's component list, so among several derived components the
  // first one wins.
  for (const auto& c : o->components()) {
    // A destroyed component can still be in the list and must not be handed to a script.
    if (c->IsDestroyed()) continue;
    // A component whose own type has no bound class is passed over: its ancestry is unknown here.
    const ClassInfo* cls = s->FindClassByEngineType(c->TypeName());
    if (cls && cls->IsA(wanted->typeKey)) return c.get();
  }
  return nullptr;
}
Component* GetComponentByName(SceneObject& o, const std::string& type, lua_State* L) {
  return FindComponent(&o, type, L);
}
Component* ComponentGetComponent(Component& c, const std::string& type, lua_State* L) {
  return FindComponent(c.sceneObject(), type, L);
}
// Any component type the registry knows (the ones templates can hold).
Component* AddComponentByName(SceneObject& o, const std::string& type) {
  // Three cases are refused with one message: a name the registry lacks, a transform type, and a
  // type with no create function.
  const engine::ComponentType* t = engine::ComponentRegistry::Get().Find(type);
  if (!t || t->isTransform || !t->create)
    throw std::invalid_argument("AddComponent: no component type \"" + type + "\"");
  return o.AddComponent(t->create());
}
// The C++ default argument (keep the world place), which scripts may leave out.
void SetParent(Transform& t, Transform* parent) { t.SetParent(parent); }

// Colours are glm::vec4 in the engine (r, g, b, a from 0 to 1): scripts make them with
// Color.New and read them as r, g, b, a (or x, y, z, w) of the same value type.
glm::vec4 MakeColor3(float r, float g, float b) { return {r, g, b, 1.0f}; }
// The channels are stored as given, without a clamp to 0..1; the three-argument form differs only
// in setting alpha to 1.
glm::vec4 MakeColor4(float r, float g, float b, float a) { return {r, g, b, a}; }
glm::vec4 White() { return {1, 1, 1, 1}; }
glm::vec4 Black() { return {0, 0, 0, 1}; }
glm::vec4 Red() { return {1, 0, 0, 1}; }
glm::vec4 Green() { return {0, 1, 0, 1}; }
glm::vec4 Blue() { return {0, 0, 1, 1}; }
// Not pure (1, 1, 0), so comparing it with Color.New(1, 1, 0) gives false.
glm::vec4 Yellow() { return {1, 0.92f, 0.016f, 1}; }
glm::vec4 Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
// Black with no alpha, so a blend from it changes the colour channels too: halfway to white is
// (0.5, 0.5, 0.5, 0.5).
glm::vec4 Clear() { return {0, 0, 0, 0}; }

using engine::Rect;
Rect MakeRect(float x, float y, float w, float h) { return Rect(x, y, w, h); }
bool RectEq(const Rect& a, const Rect& b) { return a == b; }
std::string RectText(const Rect& r) {
  return fmt::format("(x:{:.2f}, y:{:.2f}, width:{:.2f}, height:{:.2f})", r.x, r.y, r.width, r.height);
}

// Relies on Vector4 being bound already; EngineCore calls it after that.
void BindColorAndRect(State& s) {
  // Adds colour names to the vector type. In glm r, g, b, a share storage with x, y, z, w, so
  // writing v.r changes v.x.
  Class<glm::vec4>(s, "Vector4")
      .Field<&glm::vec4::r>("r")
      .Field<&glm::vec4::g>("g")
      .Field<&glm::vec4::b>("b")
      .Field<&glm::vec4::a>("a");
  // Color is only a table of functions, with no type of its own. What New returns is a Vector4
  // with its arithmetic, so Color.white * 0.5 halves alpha as well.
  StaticClass(s, "Color")
      .Static<&MakeColor3>("New")
      .Static<&MakeColor4>("New")
      .StaticProperty<&White>("white")
      .StaticProperty<&Black>("black")
      .StaticProperty<&Red>("red")
      .StaticProperty<&Green>("green")
      .StaticProperty<&Blue>("blue")
      .StaticProperty<&Yellow>("yellow")
      .StaticProperty<&Gray>("gray")
      .StaticProperty<&Clear>("clear")
      .Static<&VecOps<glm::vec4>::Lerp>("Lerp");
  // Only the four stored numbers are fields; xMax, yMax, center, position and size are registered
  // with a getter alone, so scripts change a rectangle through x, y, width and height.
  Class<Rect>(s, "Rect")
      .Constructor<>()
      .Static<&MakeRect>("New")
      .Field<&Rect::x>("x")
      .Field<&Rect::y>("y")
      .Field<&Rect::width>("width")
      .Field<&Rect::height>("height")
      .Property<&Rect::xMax>("xMax")
      .Property<&Rect::yMax>("yMax")
      .Property<&Rect::center>("center")
      .Property<&Rect::position>("position")
      .Property<&Rect::size>("size")
      .Method<&Rect::Contains>("Contains")
      .Meta<&RectEq>("__eq")
      .Meta<&RectText>("__tostring");
}

// Both classes name Object as their base, which EngineCore has bound by the time this runs.
void BindScene(State& s) {
  Class<Component>(s, "Component")
      .Base<engine::Object>("Object")
      .Property<&Component::sceneObject>("sceneObject")
      .Property<&Component::transform>("transform")
      .Property<&Component::enabled, &Component::SetEnabled>("enabled")
      .Property<&Component::isActiveAndEnabled>("isActiveAndEnabled")
      .Method<&ComponentGetComponent>("GetComponent");
  // Creating, finding, copying and destroying are static functions on this class. activeSelf and
  // activeInHierarchy have no setter: a script changes the state through SetActive.
  Class<SceneObject>(s, "SceneObject")
      .Base<engine::Object>("Object")
      .Static<&SceneCreate>("New")
      .Static<&SceneFind>("Find")
      .Static<&SceneFindWithTag>("FindWithTag")
      .Static<&DestroyObject>("Destroy")
      .Static<&DestroyObjectNow>("DestroyImmediate")
      .Static<&InstantiateCopy>("Instantiate")
      .Static<&DontDestroyOnLoad>("DontDestroyOnLoad")
      .Property<&SceneObject::transform>("transform")
      .Property<&SceneObject::tag, &SceneObject::SetTag>("tag")
      .Property<&SceneObject::layer, &SceneObject::SetLayer>("layer")
      .Property<&SceneObject::activeSelf>("activeSelf")
      .Property<&SceneObject::activeInHierarchy>("activeInHierarchy")
      .Method<&SceneObject::SetActive>("SetActive")
      .Method<&SceneObject::CompareTag>("CompareTag")
      .Method<&GetComponentByName>("GetComponent")
      .Method<&AddComponentByName>("AddComponent");
  // SetParent has two forms, the wrapper with the parent alone and the member with all its
  // arguments. Assigning to parent goes through the wrapper, so it behaves as the short form.
  Bind<Transform>(s, "Transform")
      .Property<&Transform::parent, &SetParent>("parent")
      .Method<&SetParent>("SetParent")
      .Method<&Transform::SetParent>("SetParent");
}

}  // namespace

// The order inside matters: Object comes before the classes that name it as base, Asset before
// TextAsset, and the vectors before the colour names added to Vector4.
void EngineCore(State& s) {
  using engine::Object;
  Class<Object>(s, "Object")
      .RawMethod("IsNull", ObjectIsNull)
      .Property<&Object::GetName, &Object::SetName>("name")
      .Method<&Object::GetInstanceId>("GetInstanceID")
      .Method<&Object::TypeName>("GetTypeName");
  // Has no members of its own here, but has to exist as the base that TextAsset and the content
  // classes name.
  Class<engine::Asset>(s, "Asset").Base<Object>("Object");
  Class<engine::TextAsset>(s, "TextAsset")
      .Base<engine::Asset>("Asset")
      .Property<&engine::TextAsset::text>("text")
      .Property<&engine::TextAsset::bytes>("bytes");

  using V2 = glm::vec2;
  using V3 = glm::vec3;
  using V4 = glm::vec4;
  BindVectorCommon<V2>(s, "Vector2")
      .Constructor<>()
      .Static<&MakeVec<V2, float, float>>("New")
      .Field<&V2::x>("x")
      .Field<&V2::y>("y")
      .Meta<&Vec2Text>("__tostring");
  // New is registered twice, with two numbers and with three; the two-number form sets z to 0.
  BindVectorCommon<V3>(s, "Vector3")
      .Constructor<>()
      .Static<&MakeV3xy>("New")
      .Static<&MakeVec<V3, float, float, float>>("New")
      .Field<&V3::x>("x")
      .Field<&V3::y>("y")
      .Field<&V3::z>("z")
      .Static<&Cross>("Cross")
      .StaticProperty<&Up>("up")
      .StaticProperty<&Down>("down")
      .StaticProperty<&Left>("left")
      .StaticProperty<&Right>("right")
      .StaticProperty<&Forward>("forward")
      .StaticProperty<&Back>("back")
      .Meta<&Vec3Text>("__tostring");
  BindVectorCommon<V4>(s, "Vector4")
      .Constructor<>()
      .Static<&MakeVec<V4, float, float, float, float>>("New")
      .Field<&V4::x>("x")
      .Field<&V4::y>("y")
      .Field<&V4::z>("z")
      .Field<&V4::w>("w")
      .Meta<&Vec4Text>("__tostring");

  // Does not go through BindVectorCommon: adding or scaling components would not give a rotation.
  // Its "__mul" has two forms, quaternion by quaternion to combine and quaternion by vector to
  // rotate.
  Class<glm::quat>(s, "Quaternion")
      .Static<&QuatIdentity>("New")
      .Static<&MakeQuat>("New")
      .Static<&QuatEuler>("Euler")
      .Static<&QuatEulerV>("Euler")
      .Static<&QuatSlerp>("Slerp")
      .Static<&QuatAngleAxis>("AngleAxis")
      .Static<&QuatInverse>("Inverse")
      .StaticProperty<&QuatIdentity>("identity")
      .Field<&glm::quat::x>("x")
      .Field<&glm::quat::y>("y")
      .Field<&glm::quat::z>("z")
      .Field<&glm::quat::w>("w")
      .Property<&QuatEulerAngles>("eulerAngles")
      .Meta<&QuatMul>("__mul")
      .Meta<&QuatMulV>("__mul")
      .Meta<&QuatEq>("__eq")
      .Meta<&QuatText>("__tostring");

  BindColorAndRect(s);
  BindScene(s);
  // Layer names and numbers (the engine's own layers and those the game declares in
  // pack.json), so a script names "drop" instead of a number.
  StaticClass(s, "LayerMask")
      .Static<&engine::Layers::NameToLayer>("NameToLayer")  // -1: no such layer
      .Static<&engine::Layers::LayerToName>("LayerToName");
}

}  // namespace lua::bind
