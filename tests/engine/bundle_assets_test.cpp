// Typed assets out of bundles, asynchronous opens, and bundles that are not what they claim.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/content/asset_bundle.h"
#include "engine/core/component_registry.h"
#include "engine/content/font.h"
#include "engine/content/material.h"
#include "engine/content/object_template.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/io/archive.h"
#include "engine/io/files.h"
#include "engine/io/image.h"
#include "support/media.h"
#include "support/test_dirs.h"

using namespace engine;
using nlohmann::json;
using testing_support::TempDir;

namespace {

// Pictures made here share one fill value, 128. A test that must tell two pictures apart calls
// testing_support::Png itself with its own fill, as the reopening test does with 10 and 200.
std::string Png(int w, int h) { return testing_support::Png(w, h, 128); }
using testing_support::Wav;

// Both fields are asset pointers, so a template's JSON can fill them by asset name. The tests
// compare these pointers with what LoadAsset returns, to see which object an instance was given.
struct Holder : Component {
  COVE_TYPE_NAME(Holder)
  std::shared_ptr<Sprite> icon;
  std::shared_ptr<Font> font;
};

// Wraps the entry array as the value of an "assets" key and dumps it as the index text. The `path`
// of an entry has to match the first half of a pair in `files`, which holds that entry's bytes.
std::string Bundle(const json& assets, const std::vector<std::pair<std::string, std::string>>& files) {
  return testing_support::Bundle(json{{"assets", assets}}.dump(), files);
}

class BundleAssets : public ::testing::Test {
 protected:
  // The registry is reached through a static Get() and is not owned by the fixture, so what is
  // registered here has to be taken out again in TearDown. The names "icon" and "font" are the
  // keys the templates' JSON uses.
  void SetUp() override {
    ComponentRegistry::Get().Register<Holder>("Holder").Field<&Holder::icon>("icon").Field<&Holder::font>("font");
  }
  void TearDown() override { ComponentRegistry::Get().Remove("Holder"); }
  // A failed write is recorded by EXPECT_TRUE but does not stop the test; the path is returned
  // either way. Writing a name a second time replaces that file, which the loop over broken
  // pictures relies on.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir / name;
    EXPECT_TRUE(WriteFileAtomic(path, bytes));
    return path;
  }
  // Steps frames until `done` holds, for up to ten seconds of the clock (a loaded machine or
  // a sanitizer may take its time over the loading thread).
  template <class Pred>
  void StepUntil(Pred done) {
    // The steady clock is used so that a change of the system time can neither cut the wait short
    // nor stretch it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Running out of time is not reported here: the loop just ends, so callers must check their
    // condition again afterwards.
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      engine.Step(0.016f);
      // The condition is asked again after the step so that no sleep follows the frame that met
      // it. The sleep leaves the processor to the loading thread instead of spinning.
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Declared before the engine, so it is destroyed after it: the files' directory outlives
  // whatever the engine still holds.
  TempDir dir;
  Engine engine;
};

TEST_F(BundleAssets, EveryTypeLoadsAndTemplatesFindAssetsOfOpenBundles) {
  // Read from the system's font directory, so this font has to be installed on the machine that
  // runs the test.
  std::string font = testing_support::ReadFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
  // The sprite's rect takes 8 x 4 of an 8 x 8 picture, so the later check of rect() can only pass
  // if the entry's `data` was read and not the whole picture taken.
  auto tex =
      Write("tex_common.assetbundle",
            Bundle(json::array({{{"name", "star"},
                                 {"type", "sprite"},
                                 {"path", "star.png"},
                                 {"data", {{"rect", {0, 0, 8, 4}}, {"pivot", {0, 0}}}}},
                                {{"name", "msyh"}, {"type", "font"}, {"path", "msyh.ttc"}, {"data", {{"size", 22}}}}}),
                   {{"star.png", Png(8, 8)}, {"msyh.ttc", font}}));
  // Neither "star" nor "msyh" is in this bundle. The material and the template refer to them once
  // by bare name and once by bundle and asset, which covers both ways of reaching into another
  // open bundle.
  auto ui = Write(
      "ui_main.assetbundle",
      Bundle(
          json::array({{{"name", "MainPanel"}, {"type", "template"}, {"path", "MainPanel.json"}},
                       {{"name", "click"}, {"type", "audio"}, {"path", "click.wav"}},
                       {{"name", "gray"}, {"type", "material"}, {"path", "gray.json"}}}),
          {{"MainPanel.json",
            R"({"components":[{"type":"Holder","icon":"star","font":{"bundle":"tex_common.assetbundle","asset":"msyh"}}]})"},
           {"click.wav", Wav()},
           {"gray.json", R"({"shader":"UI/Gray","mainTexture":"star"})"}}));
  std::string error;
  auto common = AssetBundle::LoadFromFile(tex, &error);
  ASSERT_TRUE(common) << error;
  auto main = AssetBundle::LoadFromFile(ui, &error);
  ASSERT_TRUE(main) << error;
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 2u);

  auto star = common->LoadAsset<Sprite>("star");
  ASSERT_TRUE(star);
  EXPECT_EQ(star->rect(), Rect(0, 0, 8, 4));
  EXPECT_EQ(common->LoadAsset<Texture2D>("star"), star->texture()) << "a sprite's picture answers as its texture";
  auto f = common->LoadAsset<Font>("msyh");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->fontSize(), 22);
  auto clip = main->LoadAsset<AudioClip>("click");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frequency(), 8000) << "a clip keeps its file's rate: the mixer converts as it plays";
  // The expected length is 4 samples at 8000 a second, 0.0005 s, with a tolerance of one sample,
  // 0.000125 s.
  EXPECT_NEAR(clip->length(), 4 / 8000.0, 1 / 8000.0);
  auto mat = main->LoadAsset<Material>("gray");
  ASSERT_TRUE(mat) << "textures of other open bundles resolve";
  EXPECT_EQ(mat->mainTexture(), star->texture());
  EXPECT_FALSE(main->LoadAsset<Sprite>("click")) << "wrong type";
  EXPECT_EQ(common->LoadAllAssets("font").size(), 1u);

  auto panel = main->LoadAsset<ObjectTemplate>("MainPanel");
  ASSERT_TRUE(panel);
  SceneObject* obj = panel->Instantiate();
  auto* h = obj->GetComponent<Holder>();
  ASSERT_TRUE(h);
  // These compare pointers: the instance must hold the very objects LoadAsset returned earlier,
  // not second copies decoded for it.
  EXPECT_EQ(h->icon, star);
  EXPECT_EQ(h->font, f);

  // The weak reference is taken while `common` still owns the bundle, and `common` is not reset.
  // It turns false because of Unload, not because the object was freed.
  Ref<AssetBundle> weak(common.get());
  // Unload(true) destroys the assets as well, even those still held. `star` keeps the object's
  // memory alive, which is why IsDestroyed can still be asked; Unload(false) further down leaves
  // the clip usable.
  common->Unload(true);
  EXPECT_FALSE(weak) << "an unloaded bundle tests false";
  EXPECT_TRUE(star->IsDestroyed());
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
  main->Unload(false);
  EXPECT_FALSE(clip->IsDestroyed());
}

// A bundle rebuilt while the game runs: its holders take the new file's assets, and the users
// of the old ones are handed the new ones of the same name and type.
TEST_F(BundleAssets, ReopenedBundlesHandTheirUsersTheNewAssets) {
  // Builds two versions of one bundle with the same entry names and types, so that old assets can
  // be matched to new ones. Only the fill of the picture and the name given to the panel differ.
  auto bundle = [](uint8_t fill, const char* label) {
    return Bundle(
        json::array({{{"name", "star"}, {"type", "sprite"}, {"path", "star.png"}},
                     {{"name", "Panel"}, {"type", "template"}, {"path", "Panel.json"}}}),
        {{"star.png", testing_support::Png(4, 4, fill)},
         {"Panel.json", std::string(R"({"name":")") + label + R"(","components":[{"type":"Holder","icon":"star"}]})"}});
  };
  const std::string path = Write("tex.assetbundle", bundle(10, "old"));
  std::string error;
  auto b = AssetBundle::LoadFromFile(path, &error);
  ASSERT_TRUE(b) << error;
  auto oldStar = b->LoadAsset<Sprite>("star");
  SceneObject* obj = b->LoadAsset<ObjectTemplate>("Panel")->Instantiate();
  SceneObject* inactive = b->LoadAsset<ObjectTemplate>("Panel")->Instantiate();
  // Switched off after it was made, so it already holds the old sprite when the scene is searched
  // for users.
  inactive->SetActive(false);

  // A file that is no bundle leaves the bundle as it was.
  AssetBundle::TakenAssets taken;
  // A refused file must change nothing: no assets are handed out through `taken`, and the sprite
  // loaded before is still the one returned.
  const std::string broken = Write("broken.assetbundle", "not a zip");
  EXPECT_FALSE(b->Reopen(broken, taken, &error));
  EXPECT_NE(error.find("broken.assetbundle"), std::string::npos) << error;
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(b->LoadAsset<Sprite>("star"), oldStar);

  const std::string next = Write("tex2.assetbundle", bundle(200, "new"));
  ASSERT_TRUE(b->Reopen(next, taken, &error)) << error;
  ASSERT_EQ(taken.size(), 2u) << "the sprite and the template";
  EXPECT_FALSE(oldStar->IsDestroyed()) << "its users keep it until they are given the new one";
  auto newStar = b->LoadAsset<Sprite>("star");
  ASSERT_TRUE(newStar);
  EXPECT_NE(newStar, oldStar);
  // The old picture was filled with 10 and the new one with 200, so a red of 200/255 shows that
  // the new file was decoded.
  EXPECT_EQ(newStar->texture()->GetPixel(0, 0).r, 200 / 255.0f);
  // This leaves a third panel in the scene, made from the new file. It has the new sprite from the
  // start, so it does not add to the count of replacements below.
  EXPECT_EQ(b->LoadAsset<ObjectTemplate>("Panel")->Instantiate()->GetName(), "new");

  // The callback recognises an old asset by its address in `taken`, then loads the entry of the
  // same name and type from the reopened bundle. For an object that is not in `taken` it returns
  // null, meaning there is no replacement.
  const int changed = ReplaceAssetsInScene(engine.scene(), [&](const Object& old) -> std::shared_ptr<Object> {
    for (const auto& [entry, asset] : taken)
      if (asset.get() == &old) return b->LoadAsset(entry.name, entry.type);
    return nullptr;
  });
  EXPECT_EQ(changed, 2) << "both copies of the panel, the inactive one too (the new copy has it already)";
  EXPECT_EQ(obj->GetComponent<Holder>()->icon, newStar);
  EXPECT_EQ(inactive->GetComponent<Holder>()->icon, newStar);

  // A failure remembered belongs to the file that had it: the mended file's asset loads.
  const std::string bad =
      Write("tex3.assetbundle", Bundle(json::array({{{"name", "star"}, {"type", "sprite"}, {"path", "star.png"}}}),
                                       {{"star.png", "no picture"}}));
  ASSERT_TRUE(b->Reopen(bad, taken, &error)) << error;
  EXPECT_FALSE(b->LoadAsset<Sprite>("star"));
  ASSERT_TRUE(b->Reopen(next, taken, &error)) << error;
  EXPECT_TRUE(b->LoadAsset<Sprite>("star", &error)) << error;
  b->Unload(true);
}

TEST_F(BundleAssets, AsyncOpenCompletesOnALaterFrame) {
  auto path = Write("a.assetbundle",
                    Bundle(json::array({{{"name", "t"}, {"type", "text"}, {"path", "t.txt"}}}), {{"t.txt", "hello"}}));
  auto req = AssetBundle::LoadFromFileAsync(path);
  // A missing file is reported through the request, not by the call: it becomes done with a null
  // bundle and an error text.
  auto bad = AssetBundle::LoadFromFileAsync(dir / "missing.assetbundle");
  EXPECT_FALSE(req->IsDone()) << "never within the call";
  // Waits for both requests, since nothing here fixes which one finishes first.
  StepUntil([&] { return req->IsDone() && bad->IsDone(); });
  ASSERT_TRUE(req->IsDone());
  ASSERT_TRUE(req->assetBundle()) << req->error();
  EXPECT_EQ(req->assetBundle()->LoadAsset<TextAsset>("t")->text(), "hello");
  ASSERT_TRUE(bad->IsDone());
  EXPECT_FALSE(bad->assetBundle());
  EXPECT_NE(bad->error().find("missing.assetbundle"), std::string::npos);

  // Awaited in a routine.
  struct Runner : Component {};
  auto* runner = engine.scene().Create("r")->AddComponent<Runner>();
  std::shared_ptr<AssetBundle> got;
  int64_t startFrame = engine.time().frameCount;
  int64_t doneFrame = -1;
  // The coroutine reaches its captures through this lambda object, so the lambda must be a named
  // local that outlives the routine. Calling a temporary lambda would leave the captures dangling
  // after the first suspension.
  auto routine = [&]() -> Routine {
    auto r = AssetBundle::LoadFromFileAsync(path);
    auto opened = AssetBundle::Wait(r);
    co_await opened;
    got = r->assetBundle();
    doneFrame = engine.time().frameCount;
  };
  runner->StartRoutine(routine());
  // Starting the routine runs it no further than the await, so the bundle cannot be there before a
  // frame has been stepped.
  EXPECT_FALSE(got);
  StepUntil([&] { return got != nullptr; });
  ASSERT_TRUE(got);
  EXPECT_GT(doneFrame, startFrame);
}

TEST_F(BundleAssets, BrokenBundlesFailWithTheFileName) {
  std::string good = Bundle(json::array({{{"name", "t"}, {"type", "text"}, {"path", "t.txt"}}}), {{"t.txt", "x"}});
  struct Case {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"truncated.assetbundle", good.substr(0, good.size() / 2)},
      {"notzip.assetbundle", "this is plain text, not an archive"},
      {"badindex.assetbundle",
       [] {
         // The archive itself is well formed and only the JSON inside it is cut off, so this case
         // gets past the archive reader and fails on the index.
         ArchiveWriter w;
         w.Add("index.json", "{\"assets\": [");
         std::string out;
         w.Finish(out);
         return out;
       }()},
      {"empty.assetbundle", ""},
  };
  // The error text is declared inside the loop, so a message left by one case cannot satisfy the
  // check of the next.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AssetBundle::LoadFromFile(Write(c.file, c.bytes), &error)) << c.file;
    EXPECT_NE(error.find(c.file), std::string::npos) << c.file << " -> " << error;
  }
  // A template naming an unknown component type: the bundle opens, the template does not.
  auto path =
      Write("ui_bad.assetbundle", Bundle(json::array({{{"name", "P"}, {"type", "template"}, {"path", "P.json"}}}),
                                         {{"P.json", R"({"components":[{"type":"Nowhere"}]})"}}));
  std::string error;
  auto b = AssetBundle::LoadFromFile(path, &error);
  ASSERT_TRUE(b) << error;
  EXPECT_FALSE(b->LoadAsset<ObjectTemplate>("P", &error));
  EXPECT_NE(error.find("ui_bad.assetbundle"), std::string::npos) << error;
  EXPECT_NE(error.find("unknown component type 'Nowhere'"), std::string::npos) << error;
}

// Hostile pictures and fonts: each is refused with one error line naming the asset, its
// entry, its bundle and the decoder's reason, and the failure is remembered (a later load
// gets the same reason without decoding the file again, so without a second line).
TEST_F(BundleAssets, BrokenPicturesAndFontsFailOnceWithTheirCause) {
  using testing_support::PictureClaiming;
  const std::string font = testing_support::ReadFile("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
  const std::string png = Png(64, 64);
  // `why` is a piece of the expected error text, not all of it. The sizes sit at the limits: 8193
  // x 1 is one pixel too wide though tiny in area, while 8192 x 8192 passes the side limit and
  // fails on memory, 8192 * 8192 * 4 bytes being 256 MB.
  struct Case {
    const char* type;
    const char* file;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"sprite", "bomb.png", PictureClaiming("png", 23000, 23000), "23000 x 23000 pixels, more than 8192 a side"},
      {"texture", "bomb.jpg", PictureClaiming("jpeg", 23000, 23000), "23000 x 23000 pixels, more than 8192 a side"},
      {"texture", "wide.png", PictureClaiming("png", 8193, 1), "more than 8192 a side"},
      {"sprite", "square.png", PictureClaiming("png", 8192, 8192), "256 MB decoded, more than the limit of 128 MB"},
      {"sprite", "garbage.png", "this is no picture", "cannot decode the picture: unknown image type"},
      {"texture", "truncated.png", png.substr(0, png.size() / 2), "cannot decode the picture"},
      {"font", "garbage.ttf", "this is no font", "not a font FreeType can read"},
      {"font", "truncated.ttc", font.substr(0, 2000), "not a font FreeType can read: unknown file format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The entry's path differs from the asset's name, "star", so finding both in the message
    // proves that both were put there.
    const std::string entry = std::string("art/") + c.file;
    auto path = Write("tex_bad.assetbundle",
                      Bundle(json::array({{{"name", "star"}, {"type", c.type}, {"path", entry}}}), {{entry, c.bytes}}));
    std::string error;
    auto b = AssetBundle::LoadFromFile(path, &error);
    ASSERT_TRUE(b) << error;
    // Started after the bundle is open and made anew for each case, so the counts cover only the
    // three loads below.
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(b->LoadAsset("star", c.type, &error));
      for (const std::string& part : {std::string("'star'"), entry, path, std::string(c.why)})
        EXPECT_NE(error.find(part), std::string::npos) << part << " not in: " << error;
    }
    EXPECT_EQ(log.Count(entry), 1u) << "said once, remembered after";
    // Together with the count above, this shows that the line naming the entry is the only error
    // logged.
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    b->Unload(true);
  }

  // Reached through a template, the cause is there too, once for every copy made.
  auto path =
      Write("ui_bad.assetbundle", Bundle(json::array({{{"name", "star"}, {"type", "sprite"}, {"path", "star.png"}},
                                                      {{"name", "P"}, {"type", "template"}, {"path", "P.json"}}}),
                                         {{"star.png", PictureClaiming("png", 23000, 23000)},
                                          {"P.json", R"({"components":[{"type":"Holder","icon":"star"}]})"}}));
  std::string error;
  auto b = AssetBundle::LoadFromFile(path, &error);
  ASSERT_TRUE(b) << error;
  auto panel = b->LoadAsset<ObjectTemplate>("P", &error);
  ASSERT_TRUE(panel) << error;
  LogCapture log;
  // The copies are still made, each with a null icon. The picture is first decoded here and not
  // when the template was loaded, since its one error line falls within this capture.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(panel->Instantiate()->GetComponent<Holder>()->icon);
  EXPECT_EQ(log.Count("more than 8192 a side"), 1u);
  EXPECT_EQ(log.Count("ui_bad.assetbundle"), 1u);
  // The refused field is reported for each of the three copies, unlike the decoder's reason, which
  // is logged once. These lines do not name the bundle, or the count above would be higher.
  EXPECT_EQ(log.Count("field 'icon' of Holder does not take the value \"star\""), 3u);
  b->Unload(true);
}

}  // namespace
