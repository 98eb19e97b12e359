// The asset cache with real Lua: callback order, one-shot script functions, the skill
// sounds, bundle-handle loads, the template queue and the script-facing class.
#include "lua/compat.h"

#include "assets/kv_load_resources.h"
#include "bundle_fixture.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/font.h"
#include "engine/content/object_template.h"
#include "engine/content/sprite.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "lua/binder.h"
#include "lua/stack.h"
#include "lua/state.h"
#include "shell/shell.h"
#include "support/lua_text.h"

using namespace assets_test;

namespace {

// Note is a plain lua_CFunction with no object of its own to write to, so it reaches the running
// test's notes through this pointer. SetUp must point it at the fixture's vector before a script
// calls Note, and that vector must still be alive when it does.
std::vector<std::string>* g_notes;

// A nil or absent argument is recorded as the text "nil", and a number is converted to its text.
// Other types, such as a boolean or a table, raise a Lua error, which is why scripts wrap such
// values in tostring first.
int Note(lua_State* L) {
  g_notes->push_back(luaL_optstring(L, 1, "nil"));
  return 0;
}

// Runs the cache against a real Lua state and real bundles. Script and native callbacks append to
// one shared list, notes, so a single comparison checks which callbacks ran, with what, and in
// which order. Tests clear notes between steps that compare the whole list.
class AssetCache : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    g_notes = &notes;
    shell::BindAll(state);
    lua_register(state.L(), "Note", Note);
    // Values in a table with mode 'v' don't keep their objects alive. An entry disappears once a
    // collection finds no other reference to the function, and StillHeld relies on this.
    ASSERT_TRUE(state.DoString("weak = setmetatable({}, {__mode = 'v'})"));
    Loader();
    // The cache is reached through Instance() and not owned by the fixture, so its clips, queue
    // and busy flag are reset here. Otherwise a test could start with what an earlier one in the
    // same process left behind.
    cache = &KvAssetCacheMgr::Instance();
    cache->Clips.clear();
    cache->loadlist.clear();
    cache->_mload = false;
  }
  // A script function that notes `tag` and the name of what it got; a weak table entry
  // shows whether the function is still referenced.
  lua::Function Script(const std::string& tag) {
    // The tag is pasted into single-quoted Lua text, so it must not contain a quote or a
    // backslash. Script("s1") called with the template MainPanel notes "s1:MainPanel", and called
    // with nil it notes "s1:nil".
    EXPECT_TRUE(state.DoString("pending = function(x) Note('" + tag +
                                   ":' .. (x and x.name or 'nil')) end\n"
                                   "weak['" +
                                   tag + "'] = pending",
                               "=script"));
    // The global `pending` carries the function out of the chunk. It is pushed, wrapped from the
    // top of the stack and popped again, which leaves the stack as it was.
    lua_getglobal(state.L(), "pending");
    lua::Function f = lua::Function::FromStack(state.L(), -1);
    lua_pop(state.L(), 1);
    // The global is a strong reference. Left in place, it would keep the function alive and
    // StillHeld would report true whatever the cache did.
    EXPECT_TRUE(state.DoString("pending = nil"));
    return f;
  }
  // Collects first, because a weak entry stays readable until a collection clears it. The second
  // full pass also catches objects that only finalizers run by the first one let go of. The final
  // pop removes both the table and the field.
  bool StillHeld(const std::string& tag) {
    state.DoString("collectgarbage('collect'); collectgarbage('collect')");
    lua_getglobal(state.L(), "weak");
    lua_getfield(state.L(), -1, tag.c_str());
    bool held = !lua_isnil(state.L(), -1);
    lua_pop(state.L(), 2);
    return held;
  }
  // T appears in no parameter, so callers have to name it. The returned function captures the
  // fixture and must not be called after the test ends. A null pointer is noted as "nil", matching
  // what Script writes.
  template <class T>
  std::function<void(std::shared_ptr<T>)> Native(const std::string& tag) {
    return [this, tag](std::shared_ptr<T> x) { notes.push_back(tag + ":" + (x ? x->GetName() : std::string("nil"))); };
  }

  // Declared before state and therefore destroyed after it, so the list still exists while the Lua
  // state closes.
  std::vector<std::string> notes;
  lua::State state;
  KvAssetCacheMgr* cache = nullptr;
};

using V = std::vector<std::string>;

TEST_F(AssetCache, CallbackOrderPerOperationAndScriptFunctionsAreReleasedAfterOneCall) {
  // The lua::Function is a temporary that is gone when this statement ends. If StillHeld then
  // finds the function alive, something other than the test is holding it.
  cache->LoadSceneObject("ui_main", "MainPanel", Script("s1"), Native<engine::ObjectTemplate>("n1"));
  EXPECT_EQ(notes, (V{"n1:MainPanel", "s1:MainPanel"})) << "templates: native first";
  EXPECT_FALSE(StillHeld("s1"));

  notes.clear();
  cache->LoadSprite("ui_main", "star", Script("s2"), Native<engine::Sprite>("n2"));
  EXPECT_EQ(notes, (V{"s2:star", "n2:star"})) << "sprites: script first, within the call (bundle open)";
  EXPECT_FALSE(StillHeld("s2"));

  notes.clear();
  cache->LoadSprite("ui_main", "absent", Script("s3"), Native<engine::Sprite>("n3"));
  EXPECT_EQ(notes, (V{"s3:nil", "n3:nil"})) << "a missing asset reaches both as none";

  // The queued asynchronous template load: script, native, then the queue step.
  notes.clear();
  // The flag is set by hand with an empty queue. If it started false, the later check that it is
  // false would prove nothing about the queue step.
  cache->_mload = true;
  cache->_LoadSceneObject("ui_main", "MainPanel", Script("s4"), Native<engine::ObjectTemplate>("n4"));
  // The wait ends at the first note. The checks below therefore also require the native callback
  // and the queue step to come in the same step as the script callback.
  StepUntil([&] { return !notes.empty(); });
  EXPECT_EQ(notes, (V{"s4:MainPanel", "n4:MainPanel"}));
  EXPECT_FALSE(cache->_mload) << "an empty queue only clears the busy flag";
  EXPECT_FALSE(StillHeld("s4"));

  // A nil script function is skipped; the native one still comes.
  notes.clear();
  cache->LoadMaterial("ui_main", "gray", lua::Function(), [&](auto m) { notes.push_back(m ? "mat" : "nil"); });
  EXPECT_EQ(notes, (V{"mat"}));
}

TEST_F(AssetCache, SkillSoundsTakeTheirOwnPathWithAndWithoutTheExtension) {
  engine::LogCapture log;
  cache->LoadAudio("audio_skill", "hit", Script("a"), Native<engine::AudioClip>("na"));
  EXPECT_EQ(notes, (V{"a:hit", "na:hit"}));
  cache->LoadAudio("audio_skill.assetbundle", "slash", Script("b"), Native<engine::AudioClip>("nb"));
  // One load used the bare name and one the full file name, and both count on the same bundle: 1 +
  // 1 = 2.
  EXPECT_EQ(Count("audio_skill.assetbundle"), 2) << "GetAb counted it twice";

  notes.clear();
  cache->LoadAudio("audio_skill", "nothing", Script("c"), Native<engine::AudioClip>("nc"));
  EXPECT_TRUE(notes.empty()) << "a missing skill clip calls nothing";
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "AudioClip  load nil :nothing"));

  // Any other bundle goes through the loader, which does call back with none.
  cache->LoadAudio("ui_main", "nothing", Script("d"), Native<engine::AudioClip>("nd"));
  EXPECT_EQ(notes, (V{"d:nil", "nd:nil"}));
  cache->LoadAudio("ui_main", "click", Script("e"), {});
  EXPECT_EQ(notes.back(), "e:click");
}

TEST_F(AssetCache, PreLoadAudioReplacesTheWholeClipTable) {
  cache->PreLoadAudio();
  // The bundle starts with two clips. After it is swapped for one holding only "boom", the table
  // must have 1 entry; adding to the old table would give 3.
  ASSERT_EQ(cache->Clips.size(), 2u);
  EXPECT_TRUE(cache->GetClip("hit"));
  EXPECT_FALSE(cache->GetClip("boom"));
  // The skill bundle changes (an update put a new copy in the data directory).
  KvAssetCacheMgr::UnloadAssets("audio_skill");
  EXPECT_FALSE(IsOpen("audio_skill.assetbundle"));
  Put("audio_skill.assetbundle", {{"boom", "audio", "boom.wav", Wav()}}, &data);
  cache->PreLoadAudio();
  ASSERT_EQ(cache->Clips.size(), 1u);
  EXPECT_TRUE(cache->GetClip("boom"));
  EXPECT_FALSE(cache->GetClip("hit"));
}

TEST_F(AssetCache, BundleHandleLoadsCountThroughGetAb) {
  cache->SyncLoadSprite(0, "ui_main", "star", Script("x"));
  cache->SyncLoadSprite(3, "ui_main", "star", Script("y"));
  EXPECT_EQ(notes, (V{"x:star", "y:star"}));
  EXPECT_EQ(Count("ui_main.assetbundle"), 2);
  cache->SyncLoadTexture2D("ui_main", "star", Script("t"));
  EXPECT_EQ(notes.back(), "t:star") << "the sprite's picture as a texture";
  std::shared_ptr<engine::Sprite> got;
  // No frame is stepped before `got` is checked, so the callback has to run inside the call.
  cache->SyncLoadSpriteC("dyn_star_01", "star_01", [&](auto s) { got = s; });
  EXPECT_TRUE(got);
  notes.clear();
  cache->SyncLoadDynSprite("STAR_01", Script("d"), {});
  EXPECT_EQ(notes, (V{"d:star_01"})) << "the asset name is lower-cased";
  KvAssetCacheMgr::UnloadAssets2("ui_main", true);
  // The two sprite loads and the texture load make 3 counts on ui_main, and the unload takes one
  // back, leaving 2. The dyn_star_01 loads count on another bundle.
  EXPECT_EQ(Count("ui_main.assetbundle"), 2);
}

TEST_F(AssetCache, ScriptsDriveTheCacheAndTheStandAloneBundleOpen) {
  ASSERT_TRUE(state.DoString(R"(
    local cache = KvAssetCacheMgr.Instance
    cache:SyncLoadSceneObject("UI_MAIN", "MainPanel", function(t) Note("tmpl:" .. t.name) end)
    cache:LoadSprite("ui_main", "star", function(s) Note("lua:" .. s.name .. ":" .. s.texture.width) end)
    cache:SyncLoadStream("config", function(bytes) Note("bytes:" .. bytes) end)
    Note("skill:" .. KvAssetCacheMgr.skillname)
    Note("empty:" .. cache:GetTextSize(nil, 20, ""))
    KvAssetCacheMgr.LoadAssetBundle("dyn_star_01", function(b) Note("own:" .. b.name) end)
  )",
                             "=drive"));
  // These five notes arrive while the script runs. The sixth, from LoadAssetBundle, needs frames
  // to be stepped. AsPrinted is there because Lua versions print a whole float differently, as
  // "0.0" or "0".
  EXPECT_EQ(notes, (V{"tmpl:MainPanel", "lua:star:4", R"(bytes:{"k":1})", "skill:audio_skill.assetbundle",
                      testing_support::AsPrinted("empty:0.0")}));
  StepUntil([&] { return notes.size() == 6; });
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_EQ(notes.back(), "own:dyn_star_01.assetbundle");
  EXPECT_FALSE(IsOpen("dyn_star_01.assetbundle")) << "opened outside the loader's tables";

  engine::LogCapture log;
  // The log is checked with no frame stepped, so the missing path must be reported while the
  // routine is being started.
  gm->GetComponent<KvAssetbundleLoad>()->StartRoutine(KvAssetCacheMgr::LoadAssetBundle("gone", {}));
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "资源路径不存在:" + package.str() + "/gone.assetbundle"));
}

// Every load a script can ask for, with the native callback given as a second script
// function where the operation has one: each result arrives, in the operation's order.
TEST_F(AssetCache, ScriptsReachEveryLoadAndBothCallbacks) {
  testing_support::WriteFile(data.path() / "note.txt", "hello");
  testing_support::WriteFile(data.path() / "avatar.png", Png(3, 3));
  testing_support::WriteFile(package.path() / "Resources/UI/Thing.json", R"({"tag":"Panel"})");
  // cache, S and dir are globals so that every later chunk in this test can use them. dir ends in
  // a slash, so the cases append file names directly.
  ASSERT_TRUE(
      state.DoString("cache = KvAssetCacheMgr.Instance\n"
                     "function S(tag) return function(x) Note(tag .. ':' .. (x and x.name or 'nil')) end end\n"
                     "dir = '" +
                         data.str() + "/'",
                     "=setup"));
  struct Case {
    const char* code;
    V want;
  } cases[] = {
      {"cache:LoadSceneObject('ui_main', 'MainPanel', S('s'), S('n'))", {"n:MainPanel", "s:MainPanel"}},
      {"cache:New_LoadSceneObject('UI_MAIN', 'MainPanel', S('s'), S('n'))", {"n:MainPanel", "s:MainPanel"}},
      {"cache:SyncLoadSceneObject('ui_main', 'MainPanel', S('s'), S('n'))", {"n:MainPanel", "s:MainPanel"}},
      {"cache:_LoadSceneObject('ui_main', 'MainPanel', S('s'), S('n'))", {"s:MainPanel", "n:MainPanel"}},
      {"cache:LoadAudio('ui_main', 'click', S('s'), S('n'))", {"s:click", "n:click"}},
      {"cache:LoadAudio('audio_skill', 'hit', S('s'), S('n'))", {"s:hit", "n:hit"}},
      {"cache:LoadMaterial('ui_main', 'gray', S('s'), S('n'))", {"s:gray", "n:gray"}},
      {"cache:LoadSprite('ui_main', 'star', S('s'), S('n'))", {"s:star", "n:star"}},
      {"cache:LoadDynSprite('star_01', S('s'), S('n'))", {"s:star_01", "n:star_01"}},
      {"cache:SyncLoadDynSprite('STAR_01', S('s'), S('n'))", {"s:star_01", "n:star_01"}},
      {"cache:SyncLoadSprite(0, 'ui_main', 'star', S('s'))", {"s:star"}},
      {"cache:SyncLoadTexture2D('ui_main', 'star', S('t'))", {"t:star"}},
      {"cache:SyncLoadSpriteC('dyn_star_01', 'star_01', S('c'))", {"c:star_01"}},
      {"cache:SyncLoadInstance('ui_main', S('b'))", {"b:ui_main.assetbundle"}},
      {"cache:LoadByIO('missing.png', S('io'))", {"io:nil"}},
      {"cache:GetFileContent(dir .. 'note.txt', function(t) Note('text:' .. t) end)", {"text:hello"}},
      {"cache:GetFileContent(dir .. 'none.txt', function(t) Note('text:' .. t) end)", {"text:"}},
      // The picture's own size wins over the one passed, however large that is.
      {"cache:LoadTexture2D('file://' .. dir .. 'avatar.png', 2147483647, 2147483647, function(s) Note('tex:' .. "
       "s.texture.width) end)",
       {"tex:3"}},
      {"cache:LoadTexture2D('file://' .. dir .. 'none.png', 3, 3, S('tex'))", {"tex:nil"}},
      {"cache:GetOtherWxAvatar('file://' .. dir .. 'avatar.png', 70000, 70000, function(s) Note('wx:' .. "
       "s.texture.width) end)",
       {"wx:3"}},
      {"cache:getFileFromStreamingAssets('nothing.png', function() Note('streamed') end)", {"streamed"}},
      {"cache:PreLoadAudio() Note(cache:GetClip('hit').name) Note(tostring(cache:GetClip('boom')))\n"
       "local n = 0 for name, clip in pairs(cache.Clips) do n = n + 1 end Note('clips:' .. n) cache:Collect()",
       {"hit", "nil", "clips:2"}},
      {"Note(cache:LoadResource('UI/Thing'):Instantiate().tag) Note(tostring(cache:LoadResource('UI/None')))",
       {"Panel", "nil"}},
  };
  for (const Case& c : cases) {
    notes.clear();
    ASSERT_TRUE(state.DoString(c.code, "=case")) << c.code;
    // Callbacks that came within the call satisfy this at once, and asynchronous ones get the
    // frames they need. Using >= lets a surplus note end the wait and then fail the exact
    // comparison below.
    StepUntil([&] { return notes.size() >= c.want.size(); });
    EXPECT_EQ(notes, c.want) << c.code;
  }

  // An avatar that does not arrive calls nothing.
  notes.clear();
  ASSERT_TRUE(state.DoString("cache:GetOtherWxAvatar('file://' .. dir .. 'none.png', 3, 3, S('wx'))"));
  // There is no event to wait for when nothing should happen, so a fixed number of frames gives a
  // late callback time to show itself.
  Frames(10);
  EXPECT_TRUE(notes.empty());

  // Unloads release one count each.
  const int open = Count("ui_main.assetbundle");
  // At least 3 counts are needed so that two releases still leave the bundle open: 3 - 2 = 1.
  ASSERT_GE(open, 3);
  ASSERT_TRUE(
      state.DoString("KvAssetCacheMgr.UnloadAssets('ui_main') KvAssetCacheMgr.UnloadAssets2('ui_main', false)"));
  EXPECT_EQ(Count("ui_main.assetbundle"), open - 2);

  // The queue as a script sees it: each completed load takes the next entry until none is left.
  notes.clear();
  // The queue is filled from C++ because scripts can only read it. The first entry has no
  // callbacks and leaves no note, so three loads produce two notes, and "queued" appears only if
  // the chain went past the silent entry.
  cache->loadlist = {LoadParam{"ui_main", "MainPanel", {}, {}},
                     LoadParam{"ui_main", "MainPanel", Script("queued"), {}}};
  ASSERT_TRUE(state.DoString(R"(
    local q = cache.loadlist
    assert(#q == 2 and q[1].abName == "ui_main" and q[2].resName == "MainPanel" and q[2].func ~= nil)
    assert(not pcall(function() cache.loadlist = {} end), "read-only")
    cache._mload = true
    cache:_LoadSceneObject("ui_main", "MainPanel", S("head"))
  )",
                             "=queue"));
  // Waiting for the flag as well covers the last queue step, which finds the list empty and clears
  // it.
  StepUntil([&] { return notes.size() >= 2 && !cache->_mload; });
  EXPECT_EQ(notes, (V{"head:MainPanel", "queued:MainPanel"}));
  ASSERT_TRUE(state.DoString("assert(#cache.loadlist == 0 and cache._mload == false)"));

  // A script adds the loader that has no bundles and makes it the current one: no load
  // calls back.
  shell::RegisterComponentTypes();
  notes.clear();
  // The loader is swapped and put back within one chunk, so only the two loads in between go to
  // the one without bundles. The checks below confirm that the bundle loader is current again.
  ASSERT_TRUE(state.DoString(R"(
    local bundles = KvAssetCacheMgr.AssetMgr
    assert(bundles == KvAssetbundleLoad.Instance)
    local plain = SceneObject.Find("GameManager"):AddComponent("KvLoadResources")
    assert(plain == KvLoadResources.Instance)
    KvAssetCacheMgr.AssetMgr = plain
    cache:LoadSprite("ui_main", "star", S("s"), S("n"))
    cache:SyncLoadSceneObject("ui_main", "MainPanel", S("s"), S("n"))
    KvAssetCacheMgr.AssetMgr = bundles
  )",
                             "=swap"));
  Frames(5);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(KvAssetCacheMgr::AssetMgr(), loader_);
  EXPECT_NE(gm->GetComponent<KvLoadResources>(), nullptr);
}

TEST_F(AssetCache, TextWidthAddsTheAdvancesOfTheTextFont) {
  auto font = engine::Font::FromBytes(
      std::make_shared<const std::string>(testing_support::ReadFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")),
      "msyh", 20, nullptr);
  ASSERT_TRUE(font);
  auto* text = engine_.scene().Create("label")->AddComponent<engine::Text>();
  text->SetFont(font);
  engine::SceneObject* label = text->sceneObject();
  EXPECT_EQ(cache->GetTextSize(label, 20, ""), 0.0f);
  float one = cache->GetTextSize(label, 20, "A");
  EXPECT_GT(one, 0.0f);
  // Two equal letters measure exactly twice one, so the width is a plain sum of advances with
  // nothing added between letters.
  EXPECT_FLOAT_EQ(cache->GetTextSize(label, 20, "AA"), 2 * one);
  // The label's font was made at size 20, yet asking for 40 gives a wider result, so the size
  // passed in decides the width.
  EXPECT_GT(cache->GetTextSize(label, 40, "A"), one);
  EXPECT_EQ(cache->GetTextSize(engine_.scene().Create("no text"), 20, "A"), 0.0f) << "no Text, no font";
}

}  // namespace
