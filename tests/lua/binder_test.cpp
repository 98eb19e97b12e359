// The binding layer against a real Lua state: held references, overloads, engine objects,
// errors and conversions.
#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "lua/binder.h"
#include "lua/function_call.h"
#include "lua/ref.h"
#include "lua/state.h"
#include "shell/shell.h"
#include "support/lua_text.h"

namespace {

// A shell component that keeps a script callback, as panels and widgets do.
struct Holder {
  // The reference owns the hold on the script function: assigning over it, resetting it or
  // destroying the Holder each gives up that hold.
  lua::Function callback;
  void Set(lua::Function f) { callback = std::move(f); }
  void Clear() { callback.Reset(); }
  // Returns whether the call succeeded, not what the script function returned.
  bool Fire(int v) { return callback.Call(v); }
};

// An engine object that C++ owns and scripts only point at, so it can be destroyed while Lua still
// holds it. It is bound without a constructor.
struct Probe : engine::Object {
  COVE_TYPE_NAME(Probe)
  explicit Probe(std::string n) : engine::Object(std::move(n)) {}
  int hits = 0;
  int Hit(int by) { return hits += by; }
};

// Kind exists only at this level, so a script that can call it on an object pushed as
// engine::Object* has been given the object's real class.
struct SubProbe : Probe {
  COVE_TYPE_NAME(SubProbe)
  using Probe::Probe;
  std::string Kind() const { return "sub"; }
};

// Each method returns the name of its own parameter types. All are bound under the single name
// "Pick", so the returned text tells which overload the binder chose.
struct Picker {
  std::string PickInt(int) { return "int"; }
  std::string PickNumber(double) { return "number"; }
  std::string PickString(const std::string&) { return "string"; }
  std::string PickTwo(int, int) { return "int,int"; }
  std::string PickVec(const glm::vec3&) { return "vec3"; }
  std::string PickBool(bool) { return "bool"; }
};

int Add(int a, int b) { return a + b; }
int64_t Twice64(int64_t v) { return v * 2; }
std::string Echo(const std::string& s) { return s; }
std::vector<int> Reverse(std::vector<int> v) { return {v.rbegin(), v.rend()}; }
// Both a missing argument and an explicit nil arrive as an empty optional and give "none".
std::string OrDefault(std::optional<std::string> s) { return s.value_or("none"); }
int Throws(int) { throw std::runtime_error("disk on fire"); }
// A pointer parameter can take a destroyed object as nullptr. NameOf below takes a reference,
// which has no null form, so the binder has to raise an error there instead.
bool IsNullProbe(Probe* p) { return p == nullptr; }
std::string NameOf(Probe& p) { return p.GetName(); }
// Plain globals bound as fields of T. A script's assignment changes them for the whole process,
// and the fixture does not reset them.
int g_level = 3;
std::string g_user;
// A bound function that raises a Lua error itself while a C++ object is alive.
int g_guardsGone = 0;
// Has the raw Lua function signature, so it works on the state directly. luaL_error does not
// return; the guard's destructor counts whether the C++ frame was unwound on the way out.
int RaisesInside(lua_State* L) {
  struct Guard {
    ~Guard() { ++g_guardsGone; }
  } guard;
  return luaL_error(L, "raised inside");
}

class BinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // BindAll runs first because the classes below build on what it binds: "Object" is named as
    // Probe's base and is not bound in this method.
    shell::BindAll(state);
    lua::Class<Holder>(state, "Holder")
        .Constructor<>()
        .Method<&Holder::Set>("Set")
        .Method<&Holder::Clear>("Clear")
        .Method<&Holder::Fire>("Fire");
    lua::Class<Probe>(state, "Probe")
        .Base<engine::Object>("Object")
        .Method<&Probe::Hit>("Hit")
        .Field<&Probe::hits>("hits");
    // Comes after Probe, which it names as its base, so scripts reach Hit and hits through the
    // class chain.
    lua::Class<SubProbe>(state, "SubProbe").Base<Probe>("Probe").Method<&SubProbe::Kind>("Kind");
    lua::Class<Picker>(state, "Picker")
        .Constructor<>()
        .Method<&Picker::PickInt>("Pick")
        .Method<&Picker::PickNumber>("Pick")
        .Method<&Picker::PickString>("Pick")
        .Method<&Picker::PickTwo>("Pick")
        .Method<&Picker::PickVec>("Pick")
        .Method<&Picker::PickBool>("Pick");
    lua::StaticClass(state, "T")
        .Static<&Add>("Add")
        .Static<&Twice64>("Twice64")
        .Static<&Echo>("Echo")
        .Static<&Reverse>("Reverse")
        .Static<&OrDefault>("OrDefault")
        .Static<&Throws>("Throws")
        .Static<&IsNullProbe>("IsNullProbe")
        .Static<&NameOf>("NameOf")
        .Static<&RaisesInside>("RaisesInside")
        .StaticField<&g_level>("level")
        .StaticField<&g_user>("user");
  }

  // Runs code that must succeed; returns the global "r" as text.
  std::string Eval(const std::string& code) {
    // EXPECT and not ASSERT, since an ASSERT macro returns without a value and cannot be used in a
    // function that returns a string. "r" is not cleared between calls, so each script has to set
    // it.
    EXPECT_TRUE(state.DoString(code)) << code;
    lua_getglobal(state.L(), "r");
    std::string out = lua::ErrorText(state.L(), -1);
    lua_pop(state.L(), 1);
    return out;
  }

  // Runs code that must fail; returns the error text.
  std::string Error(const std::string& code) {
    // DoString only tells success from failure, so the chunk is loaded and called by hand to get
    // the text through PCall's last argument. Loaded this way, a chunk is named after its own
    // source, which is why positions read [string "..."].
    luaL_loadstring(state.L(), code.c_str());
    std::string err;
    EXPECT_FALSE(state.PCall(0, 0, &err)) << code;
    return err;
  }

  // The parameter is the base type, so each object passed here goes to Lua as engine::Object*. One
  // that is already destroyed sets the global to nil.
  void SetGlobalObject(const char* name, engine::Object* o) {
    lua::Push(state.L(), o);
    lua_setglobal(state.L(), name);
  }

  // Each test gets a new state, so script globals and the reference counters start afresh, unlike
  // the C++ globals above.
  lua::State state;
};

// A closure whose captured value counts its own collection: proves the function itself
// was let go by the registry, not just that a counter moved.
const char* kCountedCallback = R"(
  collected = collected or 0
  function MakeCallback()
    local sentinel = GcSentinel(function() collected = collected + 1 end)
    return function(v) last = v; local _ = sentinel end
  end
)";

int Collected(lua::State& s) {
  // One collection is not enough when a Holder dies: the first finalizes the Holder, which frees
  // its registry slot, and only the second can find the callback and its sentinel unreachable.
  s.FullGC();
  s.FullGC();
  lua_getglobal(s.L(), "collected");
  int n = static_cast<int>(lua_tointeger(s.L(), -1));
  lua_pop(s.L(), 1);
  return n;
}

TEST_F(BinderTest, HeldFunctionIsReleasedExactlyOnceWhenReplacedRemovedOrHolderDestroyed) {
  // The sentinel helper has to be loaded first, as MakeCallback calls GcSentinel.
  ASSERT_TRUE(state.DoString(testing_support::kGcSentinelLua));
  ASSERT_TRUE(state.DoString(kCountedCallback));
  struct Case {
    const char* name;
    const char* release;
  };
  const Case cases[] = {
      {"replaced", "h:Set(function() end)"},
      {"removed", "h:Clear()"},
      {"holder destroyed", "h = nil; collectgarbage(); collectgarbage()"},
  };
  int expectedCollected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The callback is made inside the call to Set and stored nowhere else, so the Holder's slot
    // alone keeps it alive. A global naming it would stop the sentinel from ever being collected.
    ASSERT_TRUE(state.DoString("h = Holder.New(); h:Set(MakeCallback()); h:Fire(7)"));
    EXPECT_EQ(Eval("r = last"), "7");
    // Read after Set, so the differences below cover the release step alone.
    int64_t releasedBefore = state.releasedRefs();
    int64_t liveBefore = state.liveRefs();
    ASSERT_TRUE(state.DoString(c.release));
    // The script's counter is never reset, so the three cases expect 1, 2 and 3. A callback that
    // leaked or was counted twice would break the sequence.
    EXPECT_EQ(Collected(state), ++expectedCollected);
    // Replacing takes one new slot and frees one; the others just free one.
    EXPECT_EQ(state.releasedRefs() - releasedBefore, 1);
    EXPECT_EQ(state.liveRefs(), liveBefore - (std::string(c.name) == "replaced" ? 0 : 1));
    // Clears away the Holder before the next case. After "replaced" it still holds the replacement
    // function, and if it were collected during the next case, the released count there would be 2
    // instead of 1.
    ASSERT_TRUE(state.DoString("h = nil"));
    Collected(state);
  }
}

TEST_F(BinderTest, CopiesShareOneSlotAndAReferenceMayOutliveItsState) {
  ASSERT_TRUE(state.DoString("function f() return 1 end"));
  lua_getglobal(state.L(), "f");
  lua::Function a = lua::Function::FromStack(state.L(), -1);
  // FromStack leaves the function on the stack, so the caller pops it; the reference keeps its own
  // hold.
  lua_pop(state.L(), 1);
  int64_t released = state.releasedRefs();
  {
    // Copies share a's slot and compare equal to it. When both go out of scope nothing is
    // released, because a still holds the slot; a.Reset() then frees it, and the count rises by
    // exactly one.
    lua::Function b = a;
    lua::Function c = b;
    EXPECT_TRUE(c == a);
  }
  EXPECT_EQ(state.releasedRefs(), released);
  a.Reset();
  EXPECT_EQ(state.releasedRefs(), released + 1);

  // Declared outside the block so that it outlives the state it refers to. Closing that state
  // turns the reference invalid, and calling it reports failure.
  lua::Function survivor;
  {
    lua::State other;
    ASSERT_TRUE(other.DoString("function g() end"));
    lua_getglobal(other.L(), "g");
    survivor = lua::Function::FromStack(other.L(), -1);
  }
  EXPECT_FALSE(survivor.valid());
  EXPECT_FALSE(survivor.Call());
  survivor.Reset();  // must not touch the closed state
}

TEST_F(BinderTest, OverloadIsChosenByArgumentCountAndType) {
  // Where several overloads could take a value, the closest wins: 3 would fit the number overload
  // too but goes to int, while 3.5 has no exact integer and falls to number.
  const std::pair<const char*, const char*> cases[] = {
      {"r = Picker.New():Pick(3)", "int"},
      {"r = Picker.New():Pick(3.0)", "int"},  // an exact integer value fits the integer overload
      {"r = Picker.New():Pick(3.5)", "number"},
      {"r = Picker.New():Pick('x')", "string"},
      {"r = Picker.New():Pick(1, 2)", "int,int"},
      {"r = Picker.New():Pick(Vector3.New(1, 2, 3))", "vec3"},
      {"r = Picker.New():Pick(true)", "bool"},
  };
  for (auto& [code, want] : cases) EXPECT_EQ(Eval(code), want) << code;
  // An empty table converts to none of the parameter types, not even vec3. The message lists what
  // was passed, with self first.
  EXPECT_NE(Error("Picker.New():Pick({})").find("no overload of 'Picker:Pick' takes (Picker, table)"),
            std::string::npos);
}

TEST_F(BinderTest, DestroyedObjectsTestAsNullFromLua) {
  // The unique_ptr owns the memory to the end of the test. DestroyAsset ends the object's life for
  // the engine but does not free it, which is why probe.get() may still be pushed afterwards.
  auto probe = std::make_unique<SubProbe>("hero");
  SetGlobalObject("p", probe.get());
  // Reaches all three levels of the class chain: name from Object, hits and Hit from Probe, Kind
  // from SubProbe. Hit(2) takes hits from 0 to 2.
  EXPECT_EQ(Eval("p:Hit(2); r = p.hits .. ' ' .. p.name .. ' ' .. p:Kind() .. ' ' .. tostring(p:IsNull())"),
            "2 hero sub false");
  // Pushed through its base type, the object still shows its own class.
  lua::Push(state.L(), static_cast<engine::Object*>(probe.get()));
  lua_setglobal(state.L(), "asBase");
  // Both pushes stand for the same C++ object, so they compare equal in Lua although they were
  // pushed through different types.
  EXPECT_EQ(Eval("r = asBase:Kind() .. tostring(asBase == p)"), "subtrue");

  engine::DestroyAsset(probe.get());
  // IsNull still answers on a destroyed object, and a pointer parameter gets nullptr. Calling a
  // method on it, reading a field or passing it as a reference raises an error, as the next checks
  // show.
  EXPECT_EQ(Eval("r = tostring(p:IsNull()) .. tostring(T.IsNullProbe(p))"), "truetrue");
  EXPECT_NE(Error("p:Hit(1)").find("calling 'Probe:Hit' on a destroyed object"), std::string::npos);
  // A getter's error names the script's line (on LuaJIT too, where __index is a Lua function).
  EXPECT_NE(Error("local _ = p.hits").find("[string \"local _ = p.hits\"]:1: 'hits': object is destroyed"),
            std::string::npos);
  EXPECT_NE(Error("T.NameOf(p)").find("bad argument #1 to 'T.NameOf' (Probe expected, got a destroyed object)"),
            std::string::npos);
  // A destroyed object pushed again arrives as nil.
  SetGlobalObject("again", probe.get());
  EXPECT_EQ(Eval("r = tostring(again)"), "nil");
}

TEST_F(BinderTest, WrongTypesRaiseLuaErrorsNamingFunctionAndArgument) {
  // Self is not counted: in h:Fire('x') the bad value is argument #1. Numbers are range-checked
  // and not cut down: 2^32 + 7 is 4294967303, whose low 32 bits would pass as 7. 2^31 is one above
  // the largest int and -2^31 - 1 one below the smallest. An exception thrown by C++ becomes a Lua
  // error with the function's name in front of its text.
  const std::pair<const char*, const char*> cases[] = {
      {"T.Add('x', 1)", "bad argument #1 to 'T.Add' (integer expected, got string)"},
      {"T.Add(1, 2.5)", "bad argument #2 to 'T.Add' (integer expected, got number)"},
      {"T.Add(1)", "bad argument #2 to 'T.Add' (integer expected, got no value)"},
      {"local h = Holder.New(); h:Fire('x')", "bad argument #1 to 'Holder:Fire' (integer expected, got string)"},
      {"local h = Holder.New(); h.Fire(5)", "calling 'Holder:Fire' on bad self (number; use ':' for methods)"},
      {"local h = Holder.New(); h:Set(5)", "bad argument #1 to 'Holder:Set' (function expected, got number)"},
      {"T.Reverse({1, 'a'})", "bad argument #1 to 'T.Reverse' (table of integer expected, got table)"},
      {"T.NameOf(Vector3.New())", "bad argument #1 to 'T.NameOf' (Probe expected, got Vector3)"},
      {"T.Add(2^32 + 7, 1)", "bad argument #1 to 'T.Add' (4294967303 out of range [-2147483648, 2147483647])"},
      {"T.Add(1, -2^40)", "bad argument #2 to 'T.Add' (-1099511627776 out of range"},
      {"local h = Holder.New(); h:Fire(-2^31 - 1)", "bad argument #1 to 'Holder:Fire' (-2147483649 out of range"},
      {"T.level = 2^31", "'level': 2147483648 out of range [-2147483648, 2147483647]"},
      {"T.Throws(1)", "T.Throws: disk on fire"},
      {"T.level = 'high'", "'level': integer expected, got string"},
      {"Vector3.zero = 1", "'zero' is read-only"},
      {"local v = Vector3.New(); v.q = 1", "cannot set 'q' on Vector3"},
  };
  for (auto& [code, want] : cases) {
    std::string err = Error(code);
    EXPECT_NE(err.find(want), std::string::npos) << code << "\n  got: " << err;
    EXPECT_NE(err.find("[string"), std::string::npos) << "the error names the script position: " << err;
  }
  // A whole number LuaJIT's doubles no longer hold exactly is refused there, not rounded.
  if (lua::kLuaJit) {
    // 2^53 + 2 is 9007199254740994; the message shows it rounded to 14 significant digits, as
    // 9.007199254741e+15.
    EXPECT_NE(Error("T.Twice64(2^53 + 2)").find("bad argument #1 to 'T.Twice64' (9.007199254741e+15 is past +-2^53"),
              std::string::npos);
  }
  // The state is still usable afterwards.
  EXPECT_EQ(Eval("r = T.Add(2, 3)"), "5");
}

// LuaJIT raises Lua errors as foreign exceptions through C++ frames: the binder's catch of
// C++ exceptions lets them go on to the script's pcall with their message, and the C++
// objects on the way are destroyed. (Lua 5.4 jumps over C++ frames: a bound function there
// must not raise while such objects live, which is why the binder raises only once its own
// are gone.)
TEST_F(BinderTest, ALuaErrorRaisedInsideABoundFunctionReachesThePcall) {
  if (!lua::kLuaJit) GTEST_SKIP() << "Lua 5.4 jumps over C++ frames";
  g_guardsGone = 0;
  // luaL_error puts the position of the calling function in front of its text. Here the caller is
  // pcall, a C function without a line, so the message arrives bare.
  EXPECT_EQ(Eval("local ok, e = pcall(T.RaisesInside); r = tostring(ok) .. ' ' .. e"), "false raised inside");
  // Exactly one destructor call shows that the frame was unwound, neither skipped nor run twice.
  EXPECT_EQ(g_guardsGone, 1);
  EXPECT_EQ(Eval("r = T.Add(2, 3)"), "5");
}

TEST_F(BinderTest, ScriptErrorsAreLoggedWithTraceback) {
  engine::LogCapture log;
  EXPECT_FALSE(
      state.DoString("local function inner() error('boom') end\nfunction outer() inner() end\nouter()", "@probe.lua"));
  auto errors = log.Texts(engine::LogLevel::Error);
  // One failure has to give one log entry. The ASSERT also stops the test before errors[0] is read
  // from an empty list.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("probe.lua:1: boom"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("stack traceback:"), std::string::npos);
  EXPECT_NE(errors[0].find("in function 'outer'"), std::string::npos) << errors[0];

  log.Clear();
  // This fails while being compiled, so nothing runs; the error still has to be logged once and
  // carry its position.
  EXPECT_FALSE(state.DoString("x = = 1", "@bad.lua"));
  ASSERT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
  EXPECT_NE(log.Texts(engine::LogLevel::Error)[0].find("bad.lua:1:"), std::string::npos);

  // A held callback that fails logs and reports failure; the caller goes on.
  log.Clear();
  ASSERT_TRUE(state.DoString("h = Holder.New(); h:Set(function(v) error('cb ' .. v) end)"));
  // Eval expects its script to succeed, so this also shows that the callback's error stays inside
  // Fire, which returns false, and does not reach the script that called it.
  EXPECT_EQ(Eval("r = tostring(h:Fire(4))"), "false");
  EXPECT_TRUE(log.Contains("cb 4"));
  EXPECT_TRUE(log.Contains("stack traceback:"));
}

// The first case doubles 2^62 - 1 to 2^63 - 2, the largest even value of 64 signed bits. It is
// passed as text because a double could not hold it exactly.
TEST_F(BinderTest, ConversionsRoundTrip) {
  // 64-bit integers: exact numbers as numbers, the rest as decimal digits, both ways and on
  // both runtimes (LuaJIT's numbers are exact up to 2^53 only).
  EXPECT_EQ(Eval("r = T.Twice64('4611686018427387903')"), "9223372036854775806");
  EXPECT_EQ(Eval("r = T.Twice64(2^52)"), "9007199254740992");
  // The switch to text on LuaJIT lies at 2^53: doubling 2^51 gives 2^52, still a number, while
  // doubling 2^52 gives 2^53, which comes back as a string.
  EXPECT_EQ(Eval("r = type(T.Twice64(2^51)) .. ' ' .. type(T.Twice64(2^52))"),
            lua::kLuaJit ? "number string" : "number number");
  EXPECT_EQ(Eval("r = T.Twice64('-123')"), "-246");
  // The text is four bytes: a, zero, b and 255. A length of 4 shows that it is not cut at the zero
  // byte in either direction.
  EXPECT_EQ(Eval("r = #T.Echo('a\\0b\\255')"), "4");
  EXPECT_EQ(Eval("r = table.concat(T.Reverse({1, 2, 3}), ',')"), "3,2,1");
  EXPECT_EQ(Eval("r = T.OrDefault() .. T.OrDefault(nil) .. T.OrDefault('x')"), "nonenonex");
  EXPECT_EQ(Eval("T.level = 9; T.user = 'u42'; r = T.level .. T.user"), "9u42");
  EXPECT_EQ(g_level, 9);
  EXPECT_EQ(g_user, "u42");

  lua::Function f;
  ASSERT_TRUE(state.DoString("function sum(a, b) return a + b, 'two' end"));
  lua_getglobal(state.L(), "sum");
  f = lua::Function::FromStack(state.L(), -1);
  lua_pop(state.L(), 1);
  // CallR converts the first result and drops the 'two'; CallValues below keeps both.
  EXPECT_EQ(f.CallR<int>(2, 3), 5);
  auto results = f.CallValues({lua::Value(1.5), lua::Value(2)});
  ASSERT_TRUE(results);
  ASSERT_EQ(results->size(), 2u);
  EXPECT_DOUBLE_EQ((*results)[0].AsNumber(), 3.5);
  EXPECT_EQ((*results)[1].AsString(), "two");
}

TEST_F(BinderTest, ValueTypesHaveFieldsAndArithmetic) {
  // Step by step: a + b is (2, 3, 4), times 2 is (4, 6, 8), minus b / 1 is (3, 5, 7).
  EXPECT_EQ(Eval("local a = Vector3.New(1, 2, 3); local b = Vector3.New(1, 1, 1)\n"
                 "local c = (a + b) * 2 - b / 1\n"
                 "r = string.format('%g %g %g', c.x, c.y, c.z)"),
            "3 5 7");
  // The length of (6, 8) is 10, while the original (3, 4) would give 5, so both writes must have
  // landed. Lua 5.4 prints a whole float as 10.0 and LuaJIT as 10, hence AsPrinted.
  EXPECT_EQ(Eval("local v = Vector2.New(3, 4); v.x = 6; v.y = 8; r = v.magnitude"), testing_support::AsPrinted("10.0"));
  EXPECT_EQ(Eval("r = tostring(Vector3.New(1, 2, 3) == Vector3.New(1, 2, 3)) .. tostring(-Vector3.one == "
                 "Vector3.New(-1, -1, -1))"),
            "truetrue");
  // A quarter turn about the y axis carries forward, (0, 0, 1), onto (1, 0, 0).
  EXPECT_EQ(Eval("local q = Quaternion.Euler(0, 90, 0); local v = q * Vector3.forward\n"
                 "r = string.format('%.3f %.3f', v.x, v.z)"),
            "1.000 0.000");
  // The alpha left out of the constructor becomes 1.
  EXPECT_EQ(Eval("local c = Color.New(1, 0.5, 0); r = string.format('%g %g %g %g', c.r, c.g, c.b, c.a)"), "1 0.5 0 1");
  EXPECT_EQ(Eval("local q = Rect.New(0, 0, 4, 2); r = tostring(q:Contains(Vector2.New(3, 1))) .. q.xMax .. "
                 "tostring(q == Rect.New(0, 0, 4, 2))"),
            testing_support::AsPrinted("true4.0true"));
  // Values are copies: changing one leaves the other as it was.
  EXPECT_EQ(Eval("local a = Vector3.New(1, 1, 1); local b = a:Clone(); b.x = 5; r = a.x"),
            testing_support::AsPrinted("1.0"));
}

// These three play the part of separate bind files. The first and third open the same class by
// name, and the later one has to add to it, not replace it.
void AddPartOne(lua::State& s) { lua::StaticClass(s, "KvUtil").Static<&Add>("Add"); }
void AddPartTwo(lua::State& s) { lua::StaticClass(s, "Tessel.KvUtil2").Static<&Echo>("Echo"); }
void AddPartThree(lua::State& s) { lua::StaticClass(s, "KvUtil").Static<&Echo>("Echo").Constant("name", "kv"); }

TEST_F(BinderTest, SeveralBindFilesAddToOneClassAndNamespacesReachIt) {
  AddPartOne(state);
  AddPartTwo(state);
  AddPartThree(state);
  EXPECT_EQ(Eval("r = KvUtil.Add(1, 2) .. KvUtil.Echo('x') .. KvUtil.name"), "3xkv");
  // A dotted name makes the class reachable through its namespace table and by its last part
  // alone; both lead to the same table.
  EXPECT_EQ(Eval("r = tostring(Tessel.KvUtil2 == KvUtil2) .. Tessel.KvUtil2.Echo('y')"), "truey");
  // The name already belongs to a static class, so binding a C++ type under it throws.
  EXPECT_THROW(lua::Class<Picker>(state, "KvUtil2"), std::logic_error);
}

TEST_F(BinderTest, NativeModulesAreOpened) {
  EXPECT_EQ(Eval("local cjson = require 'cjson'; r = cjson.encode({a = 1})"), "{\"a\":1}");
  // The safe variant returns nil and a message for broken JSON where plain cjson would raise an
  // error.
  EXPECT_EQ(Eval("local safe = require 'cjson.safe'; local v, e = safe.decode('{'); r = tostring(v)"), "nil");
  EXPECT_EQ(Eval("local bit = require 'bit'; r = bit.bxor(5, 3)"), "6");
  // lpeg.match returns the position after the match: three digits match, so the answer is 4.
  EXPECT_EQ(Eval("local lpeg = require 'lpeg'; r = lpeg.match(lpeg.R('09')^1, '123x')"), "4");
}

}  // namespace
