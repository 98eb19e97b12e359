// Object pools driven from Lua on the virtual clock: pool growth and reuse, the bundle pools
// of LuaGetPool, the timed return of delayDestroy, the hit-number release and its gradual
// destroy, what bad names do; and the plain-object pools.
#include <gtest/gtest.h>

#include "assets/delay_destroy.h"
#include "engine/audio/audio_clip.h"
#include "framework/object_pool.h"
#include "framework/res_name.h"
#include "managers_fixture.h"

using namespace assets_test;

namespace {

// "fx_hit" holds "Hit", an effect that returns itself after 0.5 s once a script names its pool.
const char* kHit = R"({"components":[{"type":"delayDestroy","duration":0.5}],
                       "children":[{"name":"Spark"}]})";

// Adds the bundle "fx_hit" to the managers and gives each test two script globals: `mgr`, the pool
// manager, and `hit`, the template that pools can be made from without going through LuaGetPool.
class ObjectPoolTest : public ManagersFixture {
 protected:
  void SetUp() override {
    ManagersFixture::SetUp();
    Put("fx_hit.assetbundle", {{"Hit", "template", "Hit.json", kHit}});
    // An empty list, so "fx_hit" depends on no other bundle. It has to be set before
    // WriteManifest, or the manifest would be written without it.
    deps["fx_hit.assetbundle"] = {};
    WriteManifest(package.path());
    loader_->m_bundles.clear();
    // The manifest is read once: start a fresh loader's reading again.
    engine::DestroyImmediate(loader_);
    // The pointer still names the destroyed loader, so it is cleared before Loader() is called
    // again.
    loader_ = nullptr;
    Loader();
    Run("mgr = LuaHelper.GetPoolManager()\n"
        "KvAssetCacheMgr.Instance:LoadSceneObject('fx_hit', 'Hit', function(t) hit = t end)");
    // No frame is stepped between the load and this check, so the template has to arrive within
    // the call.
    ASSERT_EQ(Eval("hit ~= nil"), "true");
  }
  Tessel::SceneObjectPool* Pool(const std::string& name) { return pools->GetPool(name); }
  // Steps the clock by 0.05 s at a time: 0.4 takes 8 steps and 0.95 takes 19. The small tolerance
  // keeps a float sum that lands just under `s` from costing one step too many.
  void Seconds(float s) {
    for (float t = 0; t < s - 1e-4f; t += 0.05f) engine_.Step(0.05f);
  }
};

TEST_F(ObjectPoolTest, APoolGrowsPastItsSizeAndHandsOutTheLastReturnedFirst) {
  // A moved, scaled manager object: the pool root still sits at its origin at scale one.
  Run("mgr.transform.localScale = Vector3.New(2, 2, 2); mgr.transform.localPosition = Vector3.New(5, 0, 0)");
  // The name decides. The second call gets the existing pool back, and its sizes of 9 and its nil
  // template are ignored, so poolSize is still 2.
  Run("p = mgr:CreatePool('hits', 2, 4, hit)\n"
      "same = mgr:CreatePool('hits', 9, 9, nil)");
  // A Lua `and` chain gives its last value when all before it hold, so "2" proves every part at
  // once; a failing part would print "false" instead.
  EXPECT_EQ(Eval("p == same and mgr:Cnt() == 1 and mgr:isExist('hits') and p.poolSize"), "2");
  EXPECT_EQ(Eval("#p.availableObjStack"), "2");
  // The copies wait, inactive, under "ObjectPool" on the manager's object; the scripts see
  // that node as PoolRootObject, the same one on every use.
  Run("root = mgr.PoolRootObject");
  EXPECT_EQ(Eval("root.sceneObject.name .. ':' .. root.childCount"), "ObjectPool:2");
  EXPECT_EQ(Eval("root.parent == mgr.transform and mgr.PoolRootObject == root"), "true");
  EXPECT_EQ(Eval("root.localScale == Vector3.one and root.localPosition == Vector3.zero"), "true");
  EXPECT_EQ(Eval("p.availableObjStack[1].activeSelf"), "false");
  EXPECT_EQ(Eval("p.availableObjStack[1]:GetComponent('ResName')"), "nil") << "CreatePool marks nothing";

  // Two copies wait in the pool, so the first two takes empty it and the third finds nothing free.
  Run("a = mgr:Get('hits'); b = mgr:Get('hits'); c = p:NextAvailableObject()");
  EXPECT_EQ(Eval("a.activeSelf and b.activeSelf and c.activeSelf and #p.availableObjStack"), "0");
  EXPECT_EQ(Eval("a ~= b and b ~= c"), "true") << "the third is a fresh copy";
  // The order of the returns matters to the checks below: a, then c, then b leaves b on top of the
  // stack.
  Run("mgr:Release('hits', a); p:ReturnObjectToPool('hits', c); mgr:Release('hits', b)");
  EXPECT_EQ(Eval("#p.availableObjStack .. ':' .. tostring(a.activeSelf)"), "3:false") << "grown beyond poolSize";
  // Last in, first out: b and c come back, and a is left as the only free copy.
  EXPECT_EQ(Eval("mgr:Get('hits') == b and mgr:Get('hits') == c"), "true");
  // NextAvailableObject2 hands the copy out without activating it, so the chain ends in a's
  // activeSelf, which is false.
  EXPECT_EQ(Eval("p:NextAvailableObject2() == a and a.activeSelf"), "false");

  // Marked copies with CreatePool2; the pool table by name.
  Run("q = mgr:CreatePool2('marked', 1, 1, hit, true)");
  // The mark is a ResName component holding the pool's name, which the copies of plain CreatePool
  // lack.
  EXPECT_EQ(Eval("q.availableObjStack[1]:GetComponent('ResName').resName"), "marked");
  EXPECT_EQ(Eval("mgr.m_SceneObjectPools.marked == q and mgr.m_SceneObjectPools.hits == p"), "true");

  // A released pool destroys its free copies and keeps serving nothing.
  Run("p:ReturnObjectToPool('hits', a); spare = p.availableObjStack[1]; p:Release()");
  // The free copy is tested for null only once a frame has passed since Release.
  engine_.Step(0.02f);
  EXPECT_EQ(Eval("spare:IsNull() and #p.availableObjStack"), "0");
  // Before its release the pool met an empty stack with a fresh copy; now it gives nil.
  EXPECT_EQ(Eval("p:NextAvailableObject()"), "nil");

  // Removing a pool destroys its free copies; script handles to the pool test null.
  Run("mgr:RemovePool('marked')");
  // No step is needed here: the name is free and the handle q tests null as soon as RemovePool
  // returns.
  EXPECT_EQ(Eval("mgr:GetPool('marked') == nil and q:IsNull()"), "true");
}

TEST_F(ObjectPoolTest, BadNamesAndStrayReturnsAreReportedAndChangeNothing) {
  // Taking x leaves pool "b" with no free copy, and "empty" has no template to make copies from,
  // whatever its size says.
  Run("p = mgr:CreatePool('b', 1, 1, hit); x = mgr:Get('b'); empty = mgr:CreatePool('empty', 3, 3, nil)");
  // Each row is a script call, the level it must log at and the text it must log.
  struct Case {
    const char* code;
    engine::LogLevel level;
    const char* text;
  } cases[] = {
      {"note(mgr:Get('nowhere'))", engine::LogLevel::Error, "Invalid pool name specified: nowhere"},
      {"mgr:Release('nowhere', x)", engine::LogLevel::Warning, "No pool available with name: nowhere"},
      {"p:ReturnObjectToPool('a', x)", engine::LogLevel::Error, "Trying to add object to incorrect pool b "},
      {"note(mgr:Get('empty'))", engine::LogLevel::Warning,
       "No object available in pool. Consider setting fixedSize to false.: empty"},
  };
  for (const Case& c : cases) {
    // Without this, a message left by an earlier row could satisfy the check of a later one.
    log.Clear();
    Run(c.code);
    EXPECT_TRUE(log.Has(c.level, c.text)) << c.code;
  }
  // Only the two rows that call Get make a note, and both got nil; the two refused returns note
  // nothing.
  EXPECT_EQ(Notes(), "nil,nil");
  EXPECT_EQ(Eval("x.activeSelf and #p.availableObjStack"), "0") << "x stays out, active";
  Run("mgr:RemovePool('nowhere'); note(mgr:GetPool('nowhere'))");
  // Removing or asking for an unknown name fails quietly, so "b" and "empty" are still the two
  // pools.
  EXPECT_EQ(Eval("mgr:Cnt()"), "2");

  // A copy returned twice would serve two users: the second return is refused.
  Run("mgr:Release('b', x); mgr:Release('b', x)");
  // One entry and not two: the refused return is not pushed. KvObjectPool, tested further down,
  // logs its error and pushes all the same.
  EXPECT_EQ(Eval("#p.availableObjStack"), "1");
  EXPECT_TRUE(log.Contains("is already in the pool"));
}

TEST_F(ObjectPoolTest, LuaGetPoolOpensTheBundleOnceAndMarksWhatItHandsOut) {
  // SetUp has already loaded from this bundle, so the count is compared with its value before the
  // call and not with zero.
  const int held = Count("fx_hit.assetbundle");
  // `weak` does not keep its values alive. Once the global lua1 is nil, only a reference kept by
  // the pool manager could still hold the function, and that is what the collection below finds
  // out.
  Run("function got(tag) return function(o) note(tag .. ':' .. o:GetComponent('ResName').resName .. ':' .. "
      "tostring(o.activeSelf)) end end\n"
      "lua1 = got('lua'); weak.lua1 = lua1\n"
      "mgr:LuaGetPool('fx_hit', 'Hit', 2, 5, lua1, got('cb')); lua1 = nil");
  // The function passed last is called first: "cb" stands before "lua", though lua1 is the earlier
  // argument.
  EXPECT_EQ(Notes(), "cb:fx_hit:true,lua:fx_hit:true") << "the native-form callback first";
  EXPECT_EQ(Count("fx_hit.assetbundle"), held) << "its count was released at once";
  Run("collectgarbage(); collectgarbage()");
  EXPECT_EQ(Eval("weak.lua1"), "nil") << "the script function was let go";

  // The second request needs no bundle: the file is gone and the pool still serves.
  std::filesystem::remove(package.path() / "fx_hit.assetbundle");
  Run("mgr:LuaGetPool('fx_hit', 'Hit', 2, 5, got('again'))");
  EXPECT_EQ(Notes(), "cb:fx_hit:true,lua:fx_hit:true,again:fx_hit:true");
  // The pool is the one made by the first request, at its size of 2.
  EXPECT_EQ(Eval("mgr:GetPool('fx_hit').poolSize"), "2");
}

TEST_F(ObjectPoolTest, LuaGetPool2HandsOutInactiveCopiesAndLeavesTheBundlesTemplateAlone) {
  Run("mgr:LuaGetPool2('fx_hit', 'Hit', 1, 1, function(o) obj = o end)");
  EXPECT_EQ(Eval("obj.activeSelf"), "false");
  // `hit` comes from the same bundle, so a pool that got its inactive copies by switching off the
  // shared template would be caught here.
  EXPECT_EQ(Eval("hit:Instantiate().activeSelf"), "true") << "other users of the template get active copies";
}

TEST_F(ObjectPoolTest, APoolWhoseBundleOrTemplateIsMissingIsNotMadeAndNothingIsCalled) {
  const int held = Count("fx_hit.assetbundle");
  // Two ways to fail: the bundle opens but holds no such template, and the bundle itself does not
  // exist. The first passes both kinds of callback, so neither may run.
  Run("mgr:LuaGetPool('fx_hit', 'Nothing', 1, 1, function() note('lua') end, function() note('cb') end)\n"
      "mgr:LuaGetPool('fx_none', 'Hit', 1, 1, function() note('lua') end)");
  // Joining an empty table gives an empty string, so no callback made a note.
  EXPECT_EQ(Notes(), "");
  EXPECT_EQ(Eval("mgr:Cnt()"), "0");
  EXPECT_TRUE(log.Contains("ObjectPoolManager.LuaGetPool: no object template Nothing in the bundle fx_hit"));
  // The template is looked for in an opened bundle, so the count has to be given back on the
  // failing path as well.
  EXPECT_EQ(Count("fx_hit.assetbundle"), held) << "the bundle's count was released";
}

TEST_F(ObjectPoolTest, DelayDestroyReturnsDestroysOrWaitsAsItsFieldsSay) {
  // The rows share one pool name and run in order. The copy returned by the first row is the one
  // the second row takes, now with its cachName cleared, so it stays out. The third and fourth
  // rows find the pool empty and get fresh copies. Removing the pool comes last.
  struct Case {
    const char* setup;  // run on `o`, just taken from the pool "fx_hit"
    const char* after;  // what o looks like 0.6 s later
  } cases[] = {
      {"o:GetComponent('delayDestroy').cachName = 'fx_hit'", "inactive,in pool,cachName=''"},
      {"", "active,out,cachName=''"},
      {"o:GetComponent('delayDestroy').needDes = true", "destroyed"},
      {"o:GetComponent('delayDestroy').cachName = 'fx_hit'; mgr:RemovePool('fx_hit')",
       "inactive,out,cachName='fx_hit'"},
  };
  // IsNull is asked first because a destroyed object has no fields left to read. With the pool
  // removed, p is nil and the copy counts as out.
  Run("function look(o)\n"
      "  if o:IsNull() then return 'destroyed' end\n"
      "  local p, inPool = mgr:GetPool('fx_hit'), 'out'\n"
      "  if p then for _, x in ipairs(p.availableObjStack) do if x == o then inPool = 'in pool' end end end\n"
      "  return (o.activeSelf and 'active' or 'inactive') .. ',' .. inPool .. \",cachName='\" .. "
      "o:GetComponent('delayDestroy').cachName .. \"'\"\n"
      "end");
  for (const Case& c : cases) {
    Run("mgr:LuaGetPool('fx_hit', 'Hit', 1, 4, function(x) o = x end)\n" + std::string(c.setup));
    // The effect lasts 0.5 s: 8 steps of 0.05 reach 0.4 s, when nothing may have happened, and the
    // 4 steps that follow reach 0.6 s, past its time.
    Seconds(0.4f);
    EXPECT_EQ(Eval("o.activeSelf"), "true") << c.setup << ": not before its time";
    Seconds(0.2f);
    EXPECT_EQ(Eval("look(o)"), c.after) << c.setup;
  }
}

TEST_F(ObjectPoolTest, ReleaseFontsFreesTheHitNumberPoolsAndUnLoadGoDestroysThemOnePerFrameOnce) {
  // Each pool starts with 2 free copies. One of "_Damage" is taken, so 1 and 2 free copies are
  // left in the hit-number pools, the 3 that releaseList must hold below.
  Run("for _, n in ipairs({'_Damage', '_Crit', 'other'}) do mgr:CreatePool(n, 2, 2, hit) end\n"
      "inUse = mgr:Get('_Damage')");
  // The entry needs no real clip: it only has to be there for ReleaseFonts to clear.
  KvAssetCacheMgr::Instance().Clips["hit"] = nullptr;
  Run("mgr:ReleaseFonts()");
  // Only "other" is left, as its name is not one of the hit-number pools.
  EXPECT_EQ(Eval("mgr:Cnt() .. ':' .. tostring(mgr:isExist('other'))"), "1:true");
  EXPECT_EQ(Eval("#Tessel.ObjectPoolManager.releaseList"), "3");
  EXPECT_TRUE(KvAssetCacheMgr::Instance().Clips.empty());
  EXPECT_EQ(Eval("inUse.activeSelf"), "true") << "objects in use stay alive";

  // Destroyed objects stay in releaseList as null entries until the list is emptied, so its length
  // does not tell how many are alive.
  auto alive = [] {
    int n = 0;
    for (auto& o : Tessel::ObjectPoolManager::releaseList) n += o ? 1 : 0;
    return n;
  };
  // Called twice on purpose: a second routine running beside the first would destroy two objects
  // in a frame.
  Run("mgr:UnLoadGo(); mgr:UnLoadGo()");
  // 19 steps come to 0.95 s, just short of the wait of one second; the next step ends it and
  // destroys the first object.
  Seconds(0.95f);
  EXPECT_EQ(alive(), 3) << "a second first";
  engine_.Step(0.05f);
  EXPECT_EQ(alive(), 2) << "one per frame, by one routine";
  engine_.Step(0.05f);
  engine_.Step(0.05f);
  EXPECT_EQ(alive(), 0);
  // All three are gone by now, and one more step is allowed before the list itself must be empty.
  engine_.Step(0.05f);
  EXPECT_EQ(Eval("#Tessel.ObjectPoolManager.releaseList"), "0");
  EXPECT_EQ(Eval("inUse.activeSelf"), "true");
}

// Counts how often the pool's callback ran for this element, so the test can see that it runs on
// each Get.
struct Counter {
  int gets = 0;
};

TEST(PlainPools, KvObjectPoolMakesAndCountsObjectPoolOnlyReusesAndBothWarnOfADoubleRelease) {
  engine::LogCapture log;
  // The first function runs on an element as Get hands it out; the second is left empty.
  KvObjectPool<Counter> kv([](Counter& c) { ++c.gets; }, {});
  auto a = kv.Get();
  auto b = kv.Get();
  EXPECT_EQ(kv.countAll(), 2);
  kv.Release(a);
  EXPECT_EQ(kv.countActive(), 1);
  kv.Release(a);
  EXPECT_TRUE(
      log.Has(engine::LogLevel::Error, "Internal error. Trying to destroy object that is already released to pool."));
  // Both elements exist and b is still out, yet 2 are counted as inactive, because a now lies on
  // the stack twice.
  EXPECT_EQ(kv.countInactive(), 2) << "pushed again after the error";
  EXPECT_EQ(kv.Get(), a);
  // Once when it was made and once when it was reused, so the callback runs for both kinds of Get.
  EXPECT_EQ(a->gets, 2);

  Tessel::ObjectPool<Counter> plain;
  EXPECT_EQ(plain.Get(), nullptr) << "it never makes elements";
  plain.Release(b);
  EXPECT_EQ(plain.Get(), b);

  // The manager keeps one per element type; a second CreatePool replaces the first.
  engine::Engine e;
  // An engine and a manager of its own, without the fixture: these pools need no bundle and no
  // scripts.
  auto* mgr = e.scene().Create("GameManager")->AddComponent<Tessel::ObjectPoolManager>();
  EXPECT_EQ(mgr->Get<Counter>(), nullptr);
  mgr->Release(b);  // no pool: nothing
  auto* first = mgr->CreatePool<Counter>();
  mgr->Release(b);
  // The same Release did nothing a moment ago; it takes effect once a pool for the type exists.
  EXPECT_EQ(first->countInactive(), 1);
  auto* second = mgr->CreatePool<Counter>();
  EXPECT_EQ(mgr->GetPool<Counter>(), second);
  // The new pool starts empty: b was given to the first one and is not carried over.
  EXPECT_EQ(mgr->Get<Counter>(), nullptr);
}

TEST(PlainPools, AReleasedListComesBackEmptyAndIsTheSameList) {
  // The test keeps this handle after the release, so that it can compare it with the list handed
  // out next.
  auto list = KvListPool<int>::Get();
  list->assign({1, 2, 3});
  KvListPool<int>::Release(list);
  auto again = KvListPool<int>::Get();
  EXPECT_EQ(again, list);
  // The three numbers were cleared between Release and the next Get, so a user need not empty a
  // list before filling it.
  EXPECT_TRUE(again->empty());
}

}  // namespace
