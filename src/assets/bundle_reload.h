#pragma once
// Bundles rebuilt while the game runs (`cove dev`): once an update has stored their new files
// in the data directory, every open bundle made from one of them is reopened from its new
// file (its holders, the loader's records among them, take the new assets from then on);
// what the old assets were given to gets the new ones of the same name and type where the
// engine can hand them over (sprites, textures, fonts, clips and materials of components,
// the skill clips of the asset cache); pools of its templates are dropped, and panels the
// panel factory made from it are made again in their places.
#include <string>
#include <vector>

namespace Tessel {

struct BundleReload {
  std::vector<std::string> reopened;  // bundle files, as the manifest names them
  int replaced = 0;                   // assets handed to their users
  std::vector<std::string> pools;     // pools dropped
  std::vector<std::string> panels;    // panels made again
  std::string error;                  // a bundle that could not be reopened (the others were)
};

// `files`: the manifest paths an update fetched ("login.assetbundle"); what is not a bundle
// file is passed over.
BundleReload ReloadBundleFiles(const std::vector<std::string>& files);

}  // namespace Tessel
