// Asset types and their loaders: pictures, fonts, sounds, materials, mixers, the bundle
// manifest, object templates through the component registry, built-in resources.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/content/bundle_manifest.h"
#include "engine/core/component_registry.h"
#include "engine/content/font.h"
#include "engine/content/material.h"
#include "engine/content/object_template.h"
#include "engine/content/resources.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/image.h"
#include "support/diamond_graph.h"
#include "support/media.h"
#include "support/test_dirs.h"

using namespace engine;

namespace {

// The font test asserts that this path exists, so a machine without the font fails that test
// instead of skipping it.
constexpr const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Encodes a w by h picture in memory. Every byte starts at 255 and each pixel's red is then set to
// r, so a pixel outside the top row is (r, 255, 255, 255). The top row gets red 0 instead, which
// sets it apart from the rows below.
std::string Png(int w, int h, uint8_t r) {
  RgbaImage img;
  img.width = w;
  img.height = h;
  img.rgba.assign(static_cast<size_t>(w * h * 4), 255);
  // Four bytes make a pixel, so i * 4 is the red byte of pixel i: pixel 3 starts at byte 12.
  for (int i = 0; i < w * h; ++i) img.rgba[static_cast<size_t>(i * 4)] = r;
  // Top row blue so the row order can be checked.
  for (int x = 0; x < w; ++x) {
    // Row 0 comes first in the buffer, so x alone, without a y * w term, addresses the top row.
    img.rgba[static_cast<size_t>(x * 4)] = 0;
    img.rgba[static_cast<size_t>(x * 4 + 2)] = 255;
  }
  return EncodePng(img);
}

using testing_support::Wav;

// A component with one field of each kind the templates carry.
struct Probe : Component {
  COVE_TYPE_NAME(Probe)
  int count = 0;
  std::string label;
  glm::vec3 offset{0.0f};
  std::shared_ptr<Sprite> sprite;
  std::vector<std::string> tags;
  // What the fields held when the component was created.
  int countAtCreate = -1;
  // Keeps the count seen by the hook. After a template or a copy is built, countAtCreate tells
  // three states apart: -1 when the hook has not run, 0 when it ran before the fields were set,
  // and the given value when it ran after them.
  void OnCreate() override { countAtCreate = count; }
};

// Answers asset references from a map that the test fills by hand, so a template can name a sprite
// without a bundle being loaded.
class MapResolver : public AssetResolver {
 public:
  std::map<std::string, std::shared_ptr<Object>> assets;
  std::shared_ptr<Object> Resolve(std::string_view, const nlohmann::json& ref) const override {
    // A reference may be a plain string such as "star" or an object with an "asset" key. An object
    // without that key gives an empty name; a number or an array makes value() throw, since it
    // works on objects only.
    std::string key = ref.is_string() ? ref.get<std::string>() : ref.value("asset", "");
    auto it = assets.find(key);
    // An unknown name comes back as null rather than as an exception.
    return it == assets.end() ? nullptr : it->second;
  }
};

// Puts Probe into the component registry before each test and takes it out afterwards. The
// registry and Resources are reached through static calls, so what a test leaves there would
// outlast its fixture.
class ContentTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The strings are the keys that templates use inside a component's JSON. countAtCreate is left
    // out on purpose of this table, so neither a template nor a copy fills it and its value comes
    // from OnCreate alone.
    ComponentRegistry::Get()
        .Register<Probe>("Probe")
        .Field<&Probe::count>("count")
        .Field<&Probe::label>("label")
        .Field<&Probe::offset>("offset")
        .Field<&Probe::sprite>("sprite")
        .Field<&Probe::tags>("tags");
  }
  void TearDown() override {
    ComponentRegistry::Get().Remove("Probe");
    Resources::Clear();
  }
  // Built before SetUp and destroyed after TearDown, so an engine exists whenever the registry and
  // the resource cache are touched. Objects still in the scene are torn down after Probe has left
  // the registry.
  Engine engine;
};

TEST_F(ContentTypes, TexturesDecodeBottomRowFirstAndSpritesStayInside) {
  std::string error;
  auto tex = Texture2D::FromImageBytes(Png(4, 2, 200), "pic", &error);
  ASSERT_TRUE(tex) << error;
  EXPECT_EQ(tex->width(), 4);
  EXPECT_EQ(tex->height(), 2);
  EXPECT_FLOAT_EQ(tex->GetPixel(0, 1).b, 1.0f) << "the file's top row is the texture's highest row";
  // Red is 0 in the file's top row and 200 in the row below, so 200 / 255 at y = 0 shows that y
  // counts up from the bottom of the picture.
  EXPECT_NEAR(tex->GetPixel(0, 0).r, 200 / 255.0f, 1e-6);

  EXPECT_FALSE(Texture2D::FromImageBytes("not a picture", "x", &error));
  EXPECT_FALSE(error.empty());
  // The starting size differs from the picture's 3 by 5 in both directions, so the checks below
  // can't pass by chance.
  Texture2D sized(1080, 2341);
  EXPECT_TRUE(sized.LoadImage(Png(3, 5, 1)));
  EXPECT_EQ(sized.width(), 3) << "loading a picture resizes the texture to it";
  EXPECT_FALSE(sized.LoadImage("garbage"));
  EXPECT_EQ(sized.height(), 5) << "a failed load leaves the texture unchanged";
  // Made and resized zeroed (large ones without writing a byte), whatever was there before.
  Texture2D big(400, 400);
  EXPECT_EQ(big.GetPixel(399, 399), glm::vec4(0.0f));
  // Writes one white pixel, then shrinks and grows the texture. Pixel (10, 10) lies inside both
  // sizes, so storage carried over from before would risk showing the white again.
  big.SetPixel(10, 10, {1, 1, 1, 1});
  big.Resize(300, 300);
  big.Resize(400, 400);
  EXPECT_EQ(big.GetPixel(10, 10), glm::vec4(0.0f)) << "a resize starts from transparent black";

  // PNG is lossless, so the pixels must match byte for byte. The two rows differ, which means a
  // row flip done in only one of encoding and decoding would show here. The null error pointer is
  // accepted as well.
  auto round = Texture2D::FromImageBytes(tex->EncodeToPNG(), "again", nullptr);
  ASSERT_TRUE(round);
  EXPECT_EQ(round->pixels(), tex->pixels());

  auto sprite = Sprite::Create(tex, Rect(0, 0, 4, 2), {0.5f, 0.5f});
  ASSERT_TRUE(sprite);
  // The pivot is passed as a fraction of the rect and read back in pixels: 0.5 * 4 = 2 and 0.5 * 2
  // = 1.
  EXPECT_EQ(sprite->pivot(), glm::vec2(2, 1));
  // The rect starts at x = 1 and is 4 wide, so it would end at 5 in a texture 4 wide.
  EXPECT_FALSE(Sprite::Create(tex, Rect(1, 0, 4, 2), {0, 0})) << "rect outside the texture";
  // The local shared pointer still holds the texture here, so the sprite's empty answer comes from
  // the destroy call and not from the last owner letting go.
  DestroyAsset(tex.get());
  EXPECT_FALSE(sprite->texture()) << "a destroyed texture reads as none";
}

// A coverage-only texture (a font's atlas) keeps a byte a pixel and reads as white at that
// alpha: in its pixels, through GetPixel and in a PNG written from it.
TEST_F(ContentTypes, AlphaOnlyTexturesReadAsWhiteAtTheirAlpha) {
  Texture2D glyphs(3, 2, "atlas", TextureFormat::Alpha8);
  // 3 * 2 pixels at one byte each; RGBA32 would need 24.
  EXPECT_EQ(glyphs.pixels().size(), 6u);
  // The alpha is given as 128 / 255 so that it maps back to exactly byte 128. Pixel (1, 0) is
  // index 1 of the buffer because row 0 is stored first.
  glyphs.SetPixel(1, 0, {0.2f, 0.4f, 0.6f, 128 / 255.0f});
  EXPECT_EQ(glyphs.pixels()[1], 128) << "the alpha kept, the colour dropped";
  EXPECT_EQ(glyphs.GetPixel(1, 0), glm::vec4(1, 1, 1, 128 / 255.0f));
  EXPECT_EQ(glyphs.GetPixel(0, 1), glm::vec4(1, 1, 1, 0));
  auto png = Texture2D::FromImageBytes(glyphs.EncodeToPNG(), "png", nullptr);
  ASSERT_TRUE(png);
  // The decoded PNG becomes a full colour texture, so the comparison with glyphs goes through
  // GetPixel; the raw buffers have different sizes.
  EXPECT_EQ(png->format(), TextureFormat::RGBA32);
  EXPECT_EQ(png->GetPixel(1, 0), glyphs.GetPixel(1, 0));
  EXPECT_EQ(png->GetPixel(2, 1), glm::vec4(1, 1, 1, 0));
  // Resize keeps the format, so 4 * 4 pixels take 16 bytes. LoadImage below replaces the format
  // along with the size.
  glyphs.Resize(4, 4);
  EXPECT_EQ(glyphs.format(), TextureFormat::Alpha8);
  EXPECT_EQ(glyphs.pixels().size(), 16u);
  ASSERT_TRUE(glyphs.LoadImage(Png(3, 5, 1)));
  EXPECT_EQ(glyphs.format(), TextureFormat::RGBA32) << "a picture loaded over it brings its colours";
  EXPECT_EQ(glyphs.pixels().size(), 3u * 5u * 4u);
}

TEST_F(ContentTypes, FontsMeasureAndCopiesAreDistinct) {
  ASSERT_TRUE(std::filesystem::exists(kFont));
  // The font takes the file's bytes through a shared pointer to const, which lets several fonts
  // use one buffer without copying it.
  auto data = std::make_shared<const std::string>(testing_support::ReadFile(kFont));
  std::string error;
  auto font = Font::FromBytes(data, "msyh", 20, &error);
  ASSERT_TRUE(font) << error;
  // GetCharacterInfo answers from what was requested earlier, so this call has to come before the
  // lookups. 'B' is left out to show a lookup that fails.
  font->RequestCharactersInTexture("A中", 20);
  CharacterInfo a, zh, missing;
  ASSERT_TRUE(font->GetCharacterInfo(U'A', a, 20));
  ASSERT_TRUE(font->GetCharacterInfo(U'中', zh, 20));
  EXPECT_GT(a.advance, 0);
  EXPECT_GE(zh.advance, a.advance);
  EXPECT_FALSE(font->GetCharacterInfo(U'B', missing, 20)) << "only requested characters are known";

  // A copy is a separate object with its own instance id and character cache, while the file bytes
  // stay shared. The 'A' requested from the original is therefore unknown to the copy.
  auto copy = font->Copy();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), font.get());
  EXPECT_NE(copy->GetInstanceId(), font->GetInstanceId());
  EXPECT_EQ(copy->bytes(), font->bytes()) << "copies share the file bytes";
  EXPECT_FALSE(copy->GetCharacterInfo(U'A', missing, 20)) << "each copy has its own cache";

  EXPECT_FALSE(Font::FromBytes(std::make_shared<const std::string>("junk"), "bad", 20, &error));

  // Opened where the file lies: the same glyphs, and copies open the same file.
  auto mapped = Font::FromFile(kFont, "msyh", 20, &error);
  ASSERT_TRUE(mapped) << error;
  mapped->RequestCharactersInTexture("A中", 20);
  CharacterInfo mappedZh;
  // The copy has had no characters requested, yet MeasureCharacter succeeds: unlike
  // GetCharacterInfo it doesn't depend on an earlier request.
  ASSERT_TRUE(mapped->Copy()->MeasureCharacter(U'中', 20, FontStyle::Normal, mappedZh));
  // zh was measured with the font made from bytes, so these checks tie the two ways of opening a
  // font to the same metrics.
  EXPECT_EQ(mappedZh.advance, zh.advance);
  EXPECT_EQ(mappedZh.maxY, zh.maxY);
  EXPECT_EQ(mapped->familyName(), font->familyName());
  EXPECT_FALSE(Font::FromFile("/nonexistent/font.ttf", "none", 20, &error));
  EXPECT_EQ(error, "cannot read the file");
  // The temporary folder object lives until the end of the full expression, so the folder is still
  // there while FromFile tries to open it.
  EXPECT_FALSE(Font::FromFile(testing_support::TempDir().str(), "folder", 20, &error)) << "a folder is no font";
}

// A bitmap font (here BDF) draws one bit a pixel: its glyphs come out as full coverage or
// none, row by row, as the font's bitmap says (read as bytes, they ran past the glyph); a
// glyph whose bitmap is missing (the font gives it a size but no rows) draws nothing.
TEST_F(ContentTypes, BitmapFontsDrawTheirGlyphsBitByBit) {
  // Returns the text of a font with the single glyph 'A' (code 65), 8 pixels wide and 3 high. The
  // argument supplies the BITMAP section; an empty one leaves a glyph that has a size but no rows.
  auto bdf = [](const std::string& bitmap) {
    return "STARTFONT 2.1\nFONT -cove-test-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
           "FONTBOUNDINGBOX 8 3 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 3\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
           "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 3 0 0\n" +
           bitmap + "ENDCHAR\nENDFONT\n";
  };
  std::string error;
  GlyphBitmap glyph;
  auto broken = Font::FromBytes(std::make_shared<const std::string>(bdf("")), "no rows", 8, &error);
  // The missing rows don't stop the font from opening. The failure appears when the glyph is
  // rendered, as a false result.
  ASSERT_TRUE(broken) << error;
  EXPECT_FALSE(broken->RenderGlyph(U'A', 8, glyph));
  // Each hex byte is one row of eight pixels, highest bit on the left: 18 is 00011000, 81 is
  // 10000001 and FF sets all eight.
  auto font = Font::FromBytes(std::make_shared<const std::string>(bdf("BITMAP\n18\n81\nFF\n")), "bitmap", 8, &error);
  ASSERT_TRUE(font) << error;
  ASSERT_TRUE(font->RenderGlyph(U'A', 8, glyph));
  // The size checks are ASSERTs because the loops below index coverage as 8 by 3; another size
  // could send them past the end.
  ASSERT_EQ(glyph.width, 8);
  ASSERT_EQ(glyph.height, 3);
  std::string rows;
  for (int y = 0; y < 3; ++y) {
    // Only a full 255 prints as '#', so partial coverage would show up as a missing pixel in the
    // expected string.
    for (int x = 0; x < 8; ++x) rows += glyph.coverage[static_cast<size_t>(y * 8 + x)] == 255 ? '#' : '.';
    rows += '|';
  }
  EXPECT_EQ(rows, "...##...|#......#|########|");
}

TEST_F(ContentTypes, SoundClipsDecodeFromMemory) {
  std::string error;
  auto clip = AudioClip::FromFileBytes(Wav(800, 2, 8000), "click", &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 8000);
  // samples() counts frames, not single channel values: 800 frames at 8000 a second last 0.1
  // seconds, whatever the number of channels.
  EXPECT_EQ(clip->samples(), 800);
  EXPECT_FLOAT_EQ(clip->length(), 0.1f);
  EXPECT_NEAR(clip->data()[1], 0.5f, 1e-3);
  // A canonical WAV header takes 44 bytes, so the first 30 stop inside it and hold no sound data.
  std::string truncated = Wav(800, 2, 8000).substr(0, 30);
  EXPECT_FALSE(AudioClip::FromFileBytes(truncated, "cut", &error));
  EXPECT_FALSE(AudioClip::FromFileBytes("", "empty", &error));
}

TEST_F(ContentTypes, MaterialsAndMixersReadTheirJson) {
  auto tex = std::make_shared<Texture2D>(2, 2, "mask");
  // Material::Parse turns texture names into textures through this callback. Null means that the
  // name is unknown, which makes the parse fail below.
  auto lookup = [&](std::string_view n) { return n == "mask" ? tex : nullptr; };
  std::string error;
  auto m =
      Material::Parse(R"({"shader":"UI/Gray","color":[1,0,0],"floats":{"_Amount":0.5},"textures":{"_Mask":"mask"}})",
                      "gray", lookup, &error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->shader(), "UI/Gray");
  // The JSON gives three colour numbers; the missing alpha becomes 1.
  EXPECT_EQ(m->color(), glm::vec4(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(m->GetFloat("_Amount"), 0.5f);
  EXPECT_EQ(m->GetTexture("_Mask"), tex);
  auto copy = m->Copy();
  // Changing the copy must leave the original's 0.5 alone, so materials made by Copy don't share
  // their float values.
  copy->SetFloat("_Amount", 1);
  EXPECT_FLOAT_EQ(m->GetFloat("_Amount"), 0.5f);
  EXPECT_FALSE(Material::Parse(R"({"mainTexture":"nope"})", "x", lookup, &error));
  // The message has to contain the texture name that couldn't be found, so the author of the
  // material can see which one is missing.
  EXPECT_NE(error.find("nope"), std::string::npos);
  EXPECT_FALSE(Material::Parse("[1,2]", "x", lookup, &error));

  auto mixer =
      AudioMixer::Parse(R"({"groups":["Master","Master/Music"],"parameters":{"MusicVolume":-3}})", "mix", &error);
  ASSERT_TRUE(mixer) << error;
  // The search text matches part of a group's path. "Music" selects "Master/Music" but not its
  // parent "Master".
  ASSERT_EQ(mixer->FindMatchingGroups("Music").size(), 1u);
  EXPECT_EQ(mixer->FindMatchingGroups("Music")[0]->path(), "Master/Music");
  float v = 0;
  EXPECT_TRUE(mixer->SetFloat("MusicVolume", -10));
  EXPECT_TRUE(mixer->GetFloat("MusicVolume", v));
  EXPECT_FLOAT_EQ(v, -10);
  // A parameter can be set only if the JSON lists it; an unlisted name returns false instead of
  // being added.
  EXPECT_FALSE(mixer->SetFloat("Unexposed", 1));
  EXPECT_FALSE(AudioMixer::Parse(R"({"groups":[1]})", "bad", &error));
}

TEST_F(ContentTypes, ManifestBuildsAllDependenciesInOrderAndRoundTrips) {
  std::string error;
  // Bundle a needs b and d, and both need c, so c is reachable by two routes but must be listed
  // once.
  std::map<std::string, std::vector<std::string>> direct{{"a.assetbundle", {"b.assetbundle", "d.assetbundle"}},
                                                         {"b.assetbundle", {"c.assetbundle"}},
                                                         {"c.assetbundle", {}},
                                                         {"d.assetbundle", {"c.assetbundle"}}};
  auto m = AssetBundleManifest::Build({"a.assetbundle", "b.assetbundle", "c.assetbundle", "d.assetbundle"}, direct,
                                      {"logo.hd", "logo.sd"}, &error);
  ASSERT_TRUE(m) << error;
  using V = std::vector<std::string>;
  // Direct dependencies come first in their given order, then those one step further away. Going
  // depth first would have put c before d.
  EXPECT_EQ(m->GetAllDependencies("a.assetbundle"), (V{"b.assetbundle", "d.assetbundle", "c.assetbundle"}));
  EXPECT_EQ(m->GetDirectDependencies("a.assetbundle"), (V{"b.assetbundle", "d.assetbundle"}));
  // An unknown bundle yields an empty list, the same answer as a bundle without dependencies.
  EXPECT_TRUE(m->GetAllDependencies("unknown").empty());

  auto back = AssetBundleManifest::Parse(m->ToJson(), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->GetAllDependencies("a.assetbundle"), m->GetAllDependencies("a.assetbundle"));
  EXPECT_EQ(back->GetAllAssetBundlesWithVariant(), (V{"logo.hd", "logo.sd"}));
  EXPECT_EQ(back->GetAllAssetBundles(), m->GetAllAssetBundles());

  // Closes the ring a, b, c and back to a. Build refuses it with null and an error that mentions
  // the cycle.
  direct["c.assetbundle"] = {"a.assetbundle"};
  EXPECT_FALSE(AssetBundleManifest::Build({"a.assetbundle"}, direct, {}, &error));
  EXPECT_NE(error.find("cycle"), std::string::npos);
  // Now c depends on a name that has no entry in the map, and the build must again return null.
  direct["c.assetbundle"] = {"zz.assetbundle"};
  EXPECT_FALSE(AssetBundleManifest::Build({"a.assetbundle"}, direct, {}, &error));
  EXPECT_FALSE(AssetBundleManifest::Parse(R"({"bundles":[{"name":1}]})", &error));
}

TEST_F(ContentTypes, ManifestBuildWalksDeepDiamondsOncePerBundle) {
  // 2^60 dependency paths from the top: only a walk that visits each bundle once ends.
  std::vector<std::string> order;
  auto direct = testing_support::DiamondGraph(60, order);
  std::string error;
  auto m = AssetBundleManifest::Build(order, direct, {}, &error);
  ASSERT_TRUE(m) << error;
  const std::vector<std::string> all = m->GetAllDependencies("top_0");
  // The order list includes the starting bundle itself, which is not its own dependency, hence one
  // less.
  ASSERT_EQ(all.size(), order.size() - 1);
  // Both middle bundles of the first diamond come before its lower tip, and the tip appears once
  // although both lead to it.
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 4),
            (std::vector<std::string>{"l_0", "r_0", "top_1", "l_1"}));
  EXPECT_EQ(all.back(), "top_60");
  EXPECT_EQ(m->GetAllDependencies("l_59"), (std::vector<std::string>{"top_60"}));
}

// Parse accepts a manifest with cycles and records them, whereas Build refuses one. Callers can
// then ask IsOnCycle about a single bundle.
TEST_F(ContentTypes, ManifestReadMarksEveryBundleOfADependencyCycle) {
  struct Case {
    const char* bundles;  // the "bundles" array of a manifest from the server
    // One string per cycle, with the names of its members joined by a comma and a space.
    std::vector<std::string> cycles;
    std::vector<std::string> onCycle;
    // Names that must be reported as off any cycle. They may include a name that the manifest
    // never lists, such as "unlisted".
    std::vector<std::string> clear;
  };
  // In the first case c points into the ring of a and b but nothing leads back to it, so it stays
  // clear. The second is a bundle that depends on itself. The third gives its ring through
  // allDependencies alone. In the last, p reaches r both directly and through q, which is no
  // cycle.
  const Case cases[] = {
      {R"([{"name":"a","dependencies":["b"]},{"name":"b","dependencies":["a"]},{"name":"c","dependencies":["a"]}])",
       {"a, b"},
       {"a", "b"},
       {"c"}},
      {R"([{"name":"s","allDependencies":["s"]},{"name":"t"}])", {"s"}, {"s"}, {"t"}},
      {R"([{"name":"x","allDependencies":["y","z"]},{"name":"y","allDependencies":["z"]},{"name":"z","allDependencies":["x"]},{"name":"w","allDependencies":["unlisted"]}])",
       {"x, y, z"},
       {"x", "y", "z"},
       {"w", "unlisted"}},
      {R"([{"name":"p","dependencies":["q"],"allDependencies":["q","r"]},{"name":"q","dependencies":["r"]},{"name":"r"}])",
       {},
       {},
       {"p", "q", "r"}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto m = AssetBundleManifest::Parse(std::string(R"({"bundles":)") + c.bundles + "}", &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->Cycles(), c.cycles) << c.bundles;
    for (const std::string& name : c.clear) EXPECT_FALSE(m->IsOnCycle(name)) << name;
    for (const std::string& name : c.onCycle) EXPECT_TRUE(m->IsOnCycle(name)) << name;
  }

  // A chain far deeper than any stack: found without recursion.
  std::string chain = R"({"bundles":[)";
  for (int i = 0; i < 100000; ++i)
    chain += R"({"name":"n)" + std::to_string(i) + R"(","dependencies":["n)" + std::to_string(i + 1) + R"("]},)";
  // The last bundle points back to n0, which closes one ring of 100001 bundles. It is added
  // outside the loop because the entries there end in a comma, which JSON doesn't allow after the
  // last item.
  chain += R"({"name":"n100000","dependencies":["n0"]}]})";
  std::string error;
  auto m = AssetBundleManifest::Parse(chain, &error);
  ASSERT_TRUE(m) << error;
  ASSERT_EQ(m->Cycles().size(), 1u);
  EXPECT_TRUE(m->IsOnCycle("n54321"));
}

TEST_F(ContentTypes, TemplatesBuildThroughTheRegistryWithFieldsBeforeHooks) {
  auto tex = std::make_shared<Texture2D>(4, 4, "star");
  auto resolver = std::make_shared<MapResolver>();
  // The sprite is stored under the name that the template's "sprite" field uses.
  resolver->assets["star"] = Sprite::Create(tex, Rect(0, 0, 4, 4), {0.5f, 0.5f});
  std::string error;
  auto t = ObjectTemplate::Parse(R"({
      "tag": "Panel", "layer": "UI",
      "transform": {"position": [1, 2, 3], "scale": [2, 2, 2]},
      "components": [{"type": "Probe", "count": 7, "label": "hi", "offset": [0, 1, 0], "sprite": "star",
                      "tags": ["a", "b"]}],
      "children": [{"name": "Child", "active": false, "components": [{"type": "Probe", "count": 1}]}]
    })",
                                 "Panel", &error);
  ASSERT_TRUE(t) << error;
  // Parsing has already succeeded without a resolver, so "star" is looked up when the object is
  // built. The resolver must be set before Instantiate for the sprite to be found.
  t->SetResolver(resolver);
  SceneObject* obj = t->Instantiate();
  ASSERT_TRUE(obj);
  // The JSON gives the root no name, so the object takes the one passed to Parse.
  EXPECT_EQ(obj->GetName(), "Panel");
  EXPECT_EQ(obj->tag(), "Panel");
  EXPECT_EQ(obj->layer(), Layers::UI);
  EXPECT_EQ(obj->transform()->localPosition(), glm::vec3(1, 2, 3));
  auto* p = obj->GetComponent<Probe>();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->countAtCreate, 7) << "fields are in before OnCreate";
  EXPECT_EQ(p->label, "hi");
  // The map holds plain Object pointers, so the cast is needed to compare the entry with the
  // component's Sprite pointer.
  EXPECT_EQ(p->sprite, std::dynamic_pointer_cast<Sprite>(resolver->assets["star"]));
  EXPECT_EQ(p->tags, (std::vector<std::string>{"a", "b"}));
  SceneObject* child = obj->transform()->Find("Child")->sceneObject();
  EXPECT_FALSE(child->activeSelf());
  // The lookup succeeds, so the component exists on the inactive child. The -1 shows that its
  // OnCreate is still waiting for activation.
  EXPECT_EQ(child->GetComponent<Probe>()->countAtCreate, -1) << "inactive child: not created yet";

  // A copy of the live object goes through the same field table.
  p->count = 9;
  // The count was changed from 7 to 9 after the build, so a 9 in the copy's hook proves that
  // values come from the live object and not from the template.
  SceneObject* copy = Instantiate(*obj);
  EXPECT_EQ(copy->GetName(), "Panel(Clone)");
  auto* cp = copy->GetComponent<Probe>();
  ASSERT_TRUE(cp);
  EXPECT_NE(cp, p);
  EXPECT_EQ(cp->countAtCreate, 9);
  // The asset is shared: the copy points to the same sprite and gets no duplicate of it.
  EXPECT_EQ(cp->sprite, p->sprite);
  EXPECT_EQ(copy->transform()->localScale(), glm::vec3(2, 2, 2));
  EXPECT_FALSE(copy->transform()->Find("Child")->sceneObject()->activeSelf());
}

// A template whose root holds `n` empty children.
std::string Children(int n) {
  // A comma goes before each item but the first, so n = 2 gives {"children":[{},{}]} and n = 0 an
  // empty array.
  std::string s = R"({"children":[)";
  for (int i = 0; i < n; ++i) s += i ? ",{}" : "{}";
  return s + "]}";
}

TEST_F(ContentTypes, BadTemplatesAreRefusedWithTheReason) {
  struct Case {
    std::string json;
    // A part of the expected message, so the text around it may change without breaking the test.
    const char* reason;
  } cases[] = {
      {R"({"components":[{"type":"NoSuchThing"}]})", "unknown component type 'NoSuchThing'"},
      {R"({"children":[{"name":"x","components":[{"type":"Nope"}]}]})", "unknown component type 'Nope'"},
      {R"({"components":[{"type":"Probe","bogus":1}]})", "has no field 'bogus'"},
      {R"({"transform":{"type":"Probe"}})", "not a transform type"},
      {R"({"layer":"NoLayer"})", "unknown layer"},
      {R"({"components":{}})", "'components' must be an array"},
      {R"({"children":[3]})", "an object is expected"},
      {"{\"name\": ", "not valid JSON"},
      {Children(100000), "T/[9999]: the template holds more than 10000 objects"},
  };
  // In the last case the root is object 1 and children [0] to [9998] bring the total to 10000.
  // Child [9999] is therefore the first one too many, and the error names it.
  for (const Case& c : cases) {
    std::string error;
    // The JSON is cut to 80 characters because the largest case is about 300 kB long.
    EXPECT_FALSE(ObjectTemplate::Parse(c.json, "T", &error)) << c.json.substr(0, 80);
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json.substr(0, 80) << " -> " << error;
  }
  std::string error;
  EXPECT_TRUE(ObjectTemplate::Parse(Children(9999), "T", &error)) << "10 000 objects with the root: " << error;
  // A field value of the wrong kind is reported when building and the field is skipped.
  auto t = ObjectTemplate::Parse(R"({"components":[{"type":"Probe","count":"seven","label":"ok"}]})", "T", &error);
  // Parse lets "seven" through for an int field, although it refuses an unknown field name. The
  // kind of a value is checked when the object is built.
  ASSERT_TRUE(t) << error;
  // The capture must exist before Instantiate, which is the call that logs the bad field.
  LogCapture log;
  SceneObject* obj = t->Instantiate();
  // The skipped field keeps its initial 0, and the label that follows it is still set.
  EXPECT_EQ(obj->GetComponent<Probe>()->count, 0);
  EXPECT_EQ(obj->GetComponent<Probe>()->label, "ok");
  EXPECT_TRUE(log.Contains("field 'count' of Probe"));
}

TEST_F(ContentTypes, BuiltInResourcesLoadFromThePackageFolderOnce) {
  testing_support::TempDir dir;
  // Resources::Load reads Resources/<name>.json below this folder, so the path must be set before
  // the first load.
  engine.platform().packageContentPath = dir.str();
  testing_support::WriteFile(dir.path() / "Resources/UILoading.json", R"({"components":[{"type":"Probe","count":3}]})");
  // Valid JSON whose component type isn't registered, so the failure comes from parsing the
  // template and not from reading the file.
  testing_support::WriteFile(dir.path() / "Resources/Broken.json", R"({"components":[{"type":"Missing"}]})");
  auto t = Resources::Load("UILoading");
  ASSERT_TRUE(t);
  // Compares pointers: the second call hands out the same template object.
  EXPECT_EQ(Resources::Load("UILoading"), t) << "loaded once, then shared";
  EXPECT_EQ(t->Instantiate()->GetComponent<Probe>()->count, 3);

  LogCapture log;
  EXPECT_FALSE(Resources::Load("Missing"));
  EXPECT_TRUE(log.Contains("Resources/Missing.json"));
  EXPECT_FALSE(Resources::Load("Broken"));
  // "Missing" here is the component type inside Broken.json, not the resource name that failed
  // above.
  EXPECT_TRUE(log.Contains("unknown component type 'Missing'"));
  // A name that climbs out with ".." and an absolute path both give null, and the refusal is
  // logged.
  EXPECT_FALSE(Resources::Load("../etc/passwd"));
  EXPECT_FALSE(Resources::Load("/etc/passwd"));
  EXPECT_TRUE(log.Contains("refused"));
}

}  // namespace
