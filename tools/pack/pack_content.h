#pragma once
// `cove pack SRC OUT`: a content source tree -> the package tree and the content-server tree.
//
// Source tree (SRC):
//   pack.json        { "version": 1001, "gameVersion": "1000", "buildVersion": "demo-1",
//                      "review": ["sub:build"...],             (review entries optional)
//                      "layers": {"Ground": 9, ...} }          (the game's own named layers,
//                      beside the engine's "Default", "UI", "drop"...; written to the package
//                      as Resources/Layers.json, so a new layer needs a new package build)
//   lua/             scripts, packed into scrambled script bundles (lua/*.assetbundle)
//   bundles/<dir>/bundle.json   one asset bundle per folder:
//       { "name": "ui_main",                  (optional; default the folder name)
//         "variant": "hd",                    (optional: the bundle "<name>.hd.assetbundle")
//         "dependencies": ["ui_common"],      (direct dependencies, by bundle name)
//         "group": "inGame",                  (optional: fetched later, in the background)
//         "assets": [ { "name": "MainPanel", "type": "template", "file": "MainPanel.json" },
//                     { "name": "star", "type": "sprite", "file": "star.png", "pivot": [0.5, 0.5] },
//                     { "name": "msyh", "type": "font", "file": "/usr/share/fonts/.../x.ttc", "size": 20 } ] }
//       Every other key of an asset is its type data. A relative "file" stays inside the
//       bundle folder; an absolute one names a file of the machine (fonts of the system).
//       In place of "assets", "archive": "fx.zip" takes a bundle another zip tool wrote (with
//       its own index.json) as it is, once every entry and asset of it reads as the shell
//       reads them (a zip method the shell's libzip lacks, LZMA for one, is refused).
//   vrn_res/         loose pictures, copied as they are
//   Resources/       built-in templates (JSON), copied as they are
//   net/*.proto      the game server's protocols, compiled by protoc into net/protocols.pb
//
// Output (OUT):
//   package/  files.txt version.txt buildversion.txt lua/*.assetbundle <bundles> StreamingAssets
//             vrn_res/ Resources/ (Layers.json)   (bundles of a group stay on the server)
//   server/   version.txt <gameVersion>/files.txt <gameVersion>/<path of every line>
//             skinRes/<name> for the lines of the "inGame" group
//   .pack-cache/  what the next pack into OUT reuses (pack/pack_cache.h)
//
// Signed (a signing key given): the server tree also holds "version.txt.sig" and
// "<gameVersion>/files.txt.sig", and the package "update.pub": the key's public half and
// the extra trusted keys, so shells of this package build accept only content signed so.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pack {

struct PackContentOptions {
  std::string key;             // script-bundle key
  bool checkTemplates = true;  // templates must name registered component types
  // An Ed25519 private key (PEM): sign the server's version.txt and files.txt with it.
  std::filesystem::path signingKey;
  // PEM public keys the package trusts beside the signing key's (a key being rotated in).
  std::vector<std::filesystem::path> trustedKeys;
  // Keep and use OUT/.pack-cache: what is unchanged since the last pack into OUT is taken
  // from that pack's output, with the same bytes. False packs everything anew (and drops the
  // cache).
  bool cache = true;
  // The content version to write instead of pack.json's (a development loop's next version).
  std::optional<long long> version;
};

struct PackContentReport {
  int scripts = 0;
  std::vector<std::string> bundles;  // bundle names, in manifest order
  size_t manifestLines = 0;
  std::string gameVersion;
  long long version = 0;
  std::vector<std::string> warnings;  // problems that did not stop the packing
  size_t trustedKeys = 0;             // keys in the package's update.pub (0: not signed)
  int unchangedBundles = 0;           // asset bundles taken unchanged from the last pack
};

// False with the reason (naming the file) on any failure; nothing is left half-written:
// the trees are built in a temporary folder beside OUT's and swapped into place at the end.
// The output is the same bytes whether or not earlier packs left a cache.
bool PackContent(const std::filesystem::path& src, const std::filesystem::path& out, const PackContentOptions& options,
                 PackContentReport& report, std::string& error);

}  // namespace pack
