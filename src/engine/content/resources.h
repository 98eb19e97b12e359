#pragma once
// The package's built-in resources: object templates stored as JSON files below the
// package's "Resources/" folder ("UILoading", "BlackPanel", "Canvas", "GuiCamera"...).
// Load("UI/Panel") reads "Resources/UI/Panel.json". On the simulated phone package (a zip)
// the file is the entry "assets/Resources/UI/Panel.json".
//
// Also the keeper of assets made at run time (sprites over downloaded pictures...): they
// have no bundle to hold them, so Keep() holds them until UnloadUnusedAssets() finds that
// nothing else does.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Asset;
class ObjectTemplate;
class Sprite;

class Resources {
 public:
  // The template at `path` (no extension), loaded once and then shared. Null, with an error
  // line naming the file, when it is missing, not a template, or the path leaves the folder.
  static std::shared_ptr<ObjectTemplate> Load(std::string_view path);
  // The picture "Resources/<path>.png" as a sprite over the whole image (pivot in the middle),
  // kept until UnloadUnusedAssets finds nothing else holds it. Null, with an error line,
  // when the file is missing, not a picture, or the path leaves the folder.
  static std::shared_ptr<Sprite> LoadSprite(std::string_view path);
  // The game's own named layers (beside the engine's, see engine::Layers), from
  // "Resources/Layers.json": {"Ground": 9, ...}, written by the packer from pack.json. A
  // package without the file declares none; a broken one is logged and declares none.
  static void LoadDeclaredLayers();
  static constexpr std::string_view kLayersFile = "Layers";
  // Reads such a text; empty when it is good, else why not.
  static std::string ParseDeclaredLayers(std::string_view text, std::vector<std::pair<std::string, int>>& out);
  // The folder (or zip entry prefix) Load reads from, for messages and tests.
  static std::string Root();

  static void Keep(std::shared_ptr<Asset> asset);
  // Forgets loaded templates and kept assets that nothing else holds; returns how many.
  static size_t UnloadUnusedAssets();
  // Forgets everything (tests, a new engine).
  static void Clear();
};

}  // namespace engine
