#include "pack/pack_content.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>

#include "engine/audio/audio_clip.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/bundle_manifest.h"
#include "engine/content/font.h"
#include "engine/content/object_template.h"
#include "engine/content/resources.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/ascii.h"
#include "engine/core/scene_object.h"
#include "engine/io/archive.h"
#include "engine/io/byte_source.h"
#include "engine/io/ed25519.h"
#include "engine/io/files.h"
#include "engine/io/image.h"
#include "engine/io/md5.h"
#include "pack/pack_protocols.h"
#include "pack/pack_scripts.h"
#include "update/update_manifest.h"
#include "update/update_signatures.h"
#include "update/version_file.h"

namespace pack {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

constexpr const char* kExt = ".assetbundle";
constexpr const char* kGroup = "inGame";

// The file's bytes, or false with the system's reason in `why` ("Permission denied").
bool ReadBytes(const fs::path& p, std::string& out, std::string& why) {
  std::error_code ec;
  const fs::file_type type = fs::status(p, ec).type();
  // A pipe or a device named as content would block the packer or never end.
  if (!ec && type != fs::file_type::regular && type != fs::file_type::directory && type != fs::file_type::not_found) {
    why = "not a regular file";
    return false;
  }
  std::string error;
  if (engine::ReadFile(p.string(), out, &error)) return true;
  const std::string prefix = "cannot read " + p.string() + ": ";
  why = error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
  return false;
}

// Names of bundles and folders: letters, digits, '_', '-', '.'; no path of their own.
bool PlainName(const std::string& s) {
  if (s.empty() || s == "." || s == "..") return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

std::string BundleName(std::string name) {
  name = engine::AsciiLower(name);
  if (name.size() < 12 || name.compare(name.size() - 12, 12, kExt) != 0) name += kExt;
  return name;
}

struct FileOut {
  std::string path;  // below the package (and the server's version folder)
  std::string bytes;
  std::string group;  // "inGame" or empty
};

// Sorted entries of a folder (regular files, recursively), as paths relative to it.
bool ListFiles(const fs::path& dir, std::vector<std::string>& out, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return true;
  fs::path failed = dir;  // the folder the iterator could not open: the one it was entering
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end;) {
    if (it->is_regular_file(ec)) out.push_back(it->path().lexically_relative(dir).generic_string());
    failed = it->is_directory(ec) ? it->path() : dir;
    it.increment(ec);
  }
  if (ec) {
    error = "cannot read " + failed.string() + ": " + ec.message();
    return false;
  }
  std::sort(out.begin(), out.end());
  return true;
}

// Checks that an asset's bytes are what its type says, as the shell will load them.
bool CheckAsset(const std::string& type, const std::string& name, const std::string& bytes, const ordered_json& data,
                bool checkTemplates, std::string& why) {
  if (type == "text") return true;
  if (type == "texture" || type == "sprite") {
    auto tex = engine::Texture2D::FromImageBytes(bytes, name, &why);
    if (!tex) return false;
    if (type == "sprite" && data.contains("rect")) {
      const auto& r = data["rect"];
      if (!r.is_array() || r.size() != 4) {
        why = "'rect' must be [x, y, width, height]";
        return false;
      }
      for (const auto& v : r)
        if (!v.is_number()) {
          why = "'rect' must be [x, y, width, height]";
          return false;
        }
      if (!engine::Sprite::Create(
              tex, engine::Rect(r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()),
              {0.5f, 0.5f})) {
        why = "'rect' lies outside the picture";
        return false;
      }
    }
    return true;
  }
  if (type == "font")
    return engine::Font::FromBytes(std::make_shared<const std::string>(bytes), name, 16, &why) != nullptr;
  // What the shell checks when it loads the clip (a long one streams: its header alone).
  if (type == "audio") return engine::AudioClip::Load(engine::ViewBytes(bytes), name, &why) != nullptr;
  if (type == "template") {
    if (checkTemplates) return engine::ObjectTemplate::Parse(bytes, name, &why) != nullptr;
    if (nlohmann::json::parse(bytes, nullptr, false).is_discarded()) {
      why = "not valid JSON";
      return false;
    }
    return true;
  }
  if (type == "material" || type == "mixer") {
    if (nlohmann::json::parse(bytes, nullptr, false).is_discarded()) {
      why = "not valid JSON";
      return false;
    }
    return true;
  }
  why = "unknown asset type '" + type + "' (text, texture, sprite, font, audio, template, material, mixer)";
  return false;
}

// A bundle another zip tool wrote: the shell must be able to read all of it, every entry
// (its method, sizes and CRC) and every asset its index lists, as the checks above say.
bool CheckArchive(const fs::path& file, const PackContentOptions& options, std::string& why) {
  auto reader = engine::ArchiveReader::OpenFile(file.string(), &why);
  if (!reader) return false;
  std::string bytes;
  for (const std::string& e : reader->EntryNames())
    if (!reader->Read(e, bytes, &why)) return false;
  auto bundle = engine::AssetBundle::LoadFromFile(file.string(), &why);
  if (!bundle) return false;
  bool ok = true;
  for (const engine::AssetEntry& a : bundle->entries()) {
    ok = bundle->ReadEntry(a.path, bytes, &why) &&
         CheckAsset(a.type, a.name, bytes, ordered_json::parse(a.data->dump()), options.checkTemplates, why);
    if (!ok) {
      why = "asset '" + a.name + "' (" + a.path + "): " + why;
      break;
    }
  }
  bundle->Unload(true);
  return ok;
}

struct BundleOut {
  std::string name;
  std::vector<std::string> direct;
  std::string group;
  std::string variantOf;  // non-empty for a variant bundle
  std::string bytes;
};

bool PackBundle(const fs::path& dir, const PackContentOptions& options, BundleOut& out, std::string& error) {
  fs::path descFile = dir / "bundle.json";
  std::string text, cause;
  if (!ReadBytes(descFile, text, cause)) {
    error = descFile.string() + ": cannot read the pack description: " + cause;
    return false;
  }
  ordered_json desc = ordered_json::parse(text, nullptr, false);
  if (desc.is_discarded() || !desc.is_object()) {
    error = descFile.string() + ": not a JSON object";
    return false;
  }
  auto fail = [&](const std::string& why) {
    error = descFile.string() + ": " + why;
    return false;
  };
  std::string base = desc.value("name", dir.filename().string());
  if (!PlainName(base)) return fail("bundle name '" + base + "' must be a plain name");
  if (base.size() > 12 && base.compare(base.size() - 12, 12, kExt) == 0) base.resize(base.size() - 12);
  std::string variant = desc.value("variant", "");
  if (!variant.empty() && (!PlainName(variant) || variant.find('.') != std::string::npos))
    return fail("variant '" + variant + "' must be a plain name");
  out.name = BundleName(variant.empty() ? base : base + "." + variant);
  if (!variant.empty()) out.variantOf = engine::AsciiLower(base);
  out.group = desc.value("group", "");
  if (!out.group.empty() && out.group != kGroup) return fail("group must be \"inGame\" or absent");
  if (desc.contains("dependencies")) {
    if (!desc["dependencies"].is_array()) return fail("'dependencies' must be an array of bundle names");
    for (const auto& d : desc["dependencies"]) {
      if (!d.is_string() || !PlainName(d.get<std::string>()))
        return fail("'dependencies' must be an array of bundle names");
      out.direct.push_back(BundleName(d.get<std::string>()));
    }
  }
  if (desc.contains("archive")) {
    // Built elsewhere, taken as it is: its own index.json lists its assets.
    if (!desc["archive"].is_string() || desc.contains("assets"))
      return fail("'archive' must name a bundle file written elsewhere, in place of 'assets'");
    const std::string file = desc["archive"].get<std::string>();
    const fs::path source = fs::weakly_canonical(dir / file);
    if (fs::path(file).is_absolute() ||
        !engine::CheckRelativePath(source.lexically_relative(fs::weakly_canonical(dir)).generic_string()).empty())
      return fail("archive '" + file + "' leaves the bundle folder");
    std::string why;
    if (!ReadBytes(source, out.bytes, why)) return fail("cannot read archive " + source.string() + ": " + why);
    if (!CheckArchive(source, options, why)) return fail("archive " + source.string() + ": " + why);
    return true;
  }
  if (!desc.contains("assets") || !desc["assets"].is_array()) return fail("'assets' (an array) is missing");

  engine::ArchiveWriter writer;
  ordered_json index = {{"assets", ordered_json::array()}};
  std::set<std::string> seen;
  const fs::path root = fs::weakly_canonical(dir);
  for (const auto& a : desc["assets"]) {
    if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || !a.contains("type") ||
        !a["type"].is_string() || !a.contains("file") || !a["file"].is_string())
      return fail("every asset needs string \"name\", \"type\" and \"file\"");
    std::string name = a["name"].get<std::string>();
    std::string type = a["type"].get<std::string>();
    std::string file = a["file"].get<std::string>();
    if (!seen.insert(type + "/" + engine::AsciiLower(name)).second)
      return fail("asset '" + name + "' of type " + type + " is listed twice");
    fs::path source = fs::path(file);
    if (source.is_relative()) {
      source = fs::weakly_canonical(dir / source);
      auto rel = source.lexically_relative(root).generic_string();
      if (!engine::CheckRelativePath(rel).empty()) return fail("asset file '" + file + "' leaves the bundle folder");
    }
    std::string bytes;
    std::error_code ec;
    if (fs::is_directory(source, ec)) return fail("asset file '" + file + "' is a folder: " + source.string());
    if (std::string why; !ReadBytes(source, bytes, why))
      return fail("cannot read asset file " + source.string() + ": " + why);
    ordered_json data = ordered_json::object();
    for (auto it = a.begin(); it != a.end(); ++it)
      if (it.key() != "name" && it.key() != "type" && it.key() != "file") data[it.key()] = *it;
    std::string why;
    if (!CheckAsset(type, name, bytes, data, options.checkTemplates, why))
      return fail("asset '" + name + "' (" + source.string() + "): " + why);
    std::string entry = type + "/" + name + source.extension().string();
    index["assets"].push_back({{"name", name}, {"type", type}, {"path", entry}, {"data", data}});
    // Pictures and sounds are stored as they are (compressed already, or not worth an
    // inflate on every load); texts, templates and fonts are deflated.
    if (type == "texture" || type == "sprite" || type == "audio")
      writer.AddStored(entry, std::move(bytes));
    else
      writer.Add(entry, std::move(bytes));
  }
  writer.Add("index.json", index.dump(1));
  std::string why;
  if (!writer.Finish(out.bytes, &why)) return fail("cannot build the bundle: " + why);
  return true;
}

bool WriteTo(const fs::path& file, std::string_view bytes, std::string& error) {
  std::string why;
  if (!engine::WriteFileAtomic(file.string(), bytes, &why)) {
    error = "cannot write " + file.string() + ": " + why;
    return false;
  }
  return true;
}

// What pack.json says beyond the version numbers the report carries.
struct PackSettings {
  std::string buildVersion;
  std::vector<std::string> review;                  // "subchannel:build" texts for the server's version.txt
  std::vector<std::pair<std::string, int>> layers;  // the game's own named layers
};

bool ReadPackJson(const fs::path& src, PackContentReport& report, PackSettings& settings, std::string& error) {
  fs::path packFile = src / "pack.json";
  std::string text, why;
  if (!ReadBytes(packFile, text, why)) {
    error = packFile.string() + ": cannot read: " + why + " (a content tree needs its pack.json)";
    return false;
  }
  ordered_json pack = ordered_json::parse(text, nullptr, false);
  if (pack.is_discarded() || !pack.is_object() || !pack.contains("version") || !pack["version"].is_number_integer()) {
    error = packFile.string() + ": needs an object with an integer \"version\"";
    return false;
  }
  report.version = pack["version"].get<long long>();
  report.gameVersion = pack.value("gameVersion", "0");
  if (!PlainName(report.gameVersion)) {
    error = packFile.string() + ": \"gameVersion\" must be a plain folder name";
    return false;
  }
  settings.buildVersion = pack.value("buildVersion", "");
  if (pack.contains("review")) {
    if (!pack["review"].is_array()) {
      error = packFile.string() + ": \"review\" must be an array of \"subchannel:build\" texts";
      return false;
    }
    for (const auto& r : pack["review"])
      if (r.is_string()) settings.review.push_back(r.get<std::string>());
  }
  // The game's own layers go to the package (the shell declares them at start) and count
  // for the templates checked here.
  if (pack.contains("layers")) {
    if (std::string why = engine::Resources::ParseDeclaredLayers(pack["layers"].dump(), settings.layers);
        !why.empty()) {
      error = packFile.string() + ": \"layers\": " + why;
      return false;
    }
  }
  engine::Layers::SetDeclared(settings.layers);
  return true;
}

bool OutputOutsideSource(const fs::path& src, const fs::path& out, std::string& error) {
  // Absolute first: a relative folder that does not exist yet stays relative otherwise, and
  // a relative path is never inside an absolute one.
  const fs::path srcAbs = fs::weakly_canonical(fs::absolute(src));
  const fs::path outAbs = fs::weakly_canonical(fs::absolute(out));
  if (outAbs == srcAbs || outAbs.lexically_relative(srcAbs).generic_string().rfind("..", 0) != 0) {
    error = "the output folder " + out.string() + " must lie outside the content tree";
    return false;
  }
  return true;
}

// OUT/package and OUT/server are replaced whole: only when they are earlier output (both
// trees always hold a version.txt) or empty, never a folder of someone's work that happens
// to carry the name (OUT given as a home or project folder).
bool OutputReplaceable(const fs::path& out, std::string& error) {
  for (const char* part : {"package", "server"}) {
    const fs::path target = out / part;
    std::error_code ec;
    if (!fs::exists(target, ec) || fs::exists(target / "version.txt", ec)) continue;
    if (fs::is_directory(target, ec) && fs::is_empty(target, ec)) continue;
    error = "refusing to replace " + target.string() +
            ": it is not a tree cove pack wrote (no version.txt); move it away or give another OUT";
    return false;
  }
  return true;
}

// The scripts, packed into the package's lua/ folder, then read back as manifest files.
bool AddScripts(const fs::path& src, const fs::path& pkg, const PackContentOptions& options, PackContentReport& report,
                std::vector<FileOut>& files, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(src / "lua", ec)) return true;
  PackScriptsReport sr;
  if (!PackScripts(src / "lua", pkg, options.key, sr, error)) return false;
  report.scripts = sr.scripts;
  std::vector<std::string> luaFiles;
  if (!ListFiles(pkg / "lua", luaFiles, error)) return false;
  for (const std::string& f : luaFiles) {
    FileOut fo{"lua/" + f, {}, {}};
    if (std::string why; !ReadBytes(pkg / "lua" / f, fo.bytes, why)) {
      error = "cannot read back " + (pkg / "lua" / f).string() + ": " + why;
      return false;
    }
    files.push_back(std::move(fo));
  }
  return true;
}

// The asset bundles, one per folder in name order, after the manifest bundle
// "StreamingAssets" that lists them with their dependencies.
bool AddBundles(const fs::path& src, const PackContentOptions& options, PackContentReport& report,
                std::vector<FileOut>& files, std::string& error) {
  std::error_code ec;
  std::vector<BundleOut> bundles;
  if (fs::is_directory(src / "bundles", ec)) {
    std::vector<fs::path> dirs;
    for (const auto& e : fs::directory_iterator(src / "bundles", ec))
      if (e.is_directory()) dirs.push_back(e.path());
    std::sort(dirs.begin(), dirs.end());
    std::unordered_set<std::string> names;
    for (const fs::path& d : dirs) {
      BundleOut b;
      if (!PackBundle(d, options, b, error)) return false;
      if (!names.insert(b.name).second) {
        error = (d / "bundle.json").string() + ": bundle " + b.name + " is packed twice";
        return false;
      }
      bundles.push_back(std::move(b));
    }
  }
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::string>> direct;
  std::vector<std::string> variants;
  for (const BundleOut& b : bundles) {
    order.push_back(b.name);
    direct[b.name] = b.direct;
    if (!b.variantOf.empty()) variants.push_back(b.name);
  }
  std::string why;
  auto manifest = engine::AssetBundleManifest::Build(order, direct, variants, &why);
  if (!manifest) {
    error = "bundles of " + (src / "bundles").string() + ": " + why;
    return false;
  }
  engine::ArchiveWriter w;
  ordered_json index = {{"assets", ordered_json::array({{{"name", std::string(engine::AssetBundleManifest::kAssetName)},
                                                         {"type", "manifest"},
                                                         {"path", "AssetBundleManifest.json"},
                                                         {"data", ordered_json::object()}}})}};
  w.Add("index.json", index.dump(1));
  w.Add("AssetBundleManifest.json", manifest->ToJson());
  FileOut fo{"StreamingAssets", {}, {}};
  if (!w.Finish(fo.bytes, &why)) {
    error = "cannot build the manifest bundle: " + why;
    return false;
  }
  files.push_back(std::move(fo));
  for (BundleOut& b : bundles) {
    files.push_back(FileOut{b.name, std::move(b.bytes), b.group});
    report.bundles.push_back(b.name);
  }
  return true;
}

// A loose file named as a picture must be one the shell can take: its header is read (no
// pixel decoded), so a picture bomb is refused here rather than on a player's phone.
bool IsPictureName(const fs::path& p) {
  const std::string ext = engine::AsciiLower(p.extension().string());
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".tga";
}

// Loose pictures, listed in the manifest too (phones read them from the data directory).
bool AddPictures(const fs::path& src, std::vector<FileOut>& files, std::string& error) {
  std::vector<std::string> pictures;
  if (!ListFiles(src / "vrn_res", pictures, error)) return false;
  for (const std::string& p : pictures) {
    FileOut fo{"vrn_res/" + p, {}, {}};
    const fs::path file = src / "vrn_res" / p;
    if (std::string why; !ReadBytes(file, fo.bytes, why)) {
      error = "cannot read " + file.string() + ": " + why;
      return false;
    }
    int w = 0, h = 0;
    if (std::string why; IsPictureName(file) && !(why = engine::CheckImageHeader(fo.bytes, w, h)).empty()) {
      error = file.string() + ": " + why;
      return false;
    }
    files.push_back(std::move(fo));
  }
  return true;
}

// The three text files both trees carry.
struct VersionTexts {
  std::string filesTxt;       // the manifest: one line per file, in the order of `files`
  std::string storedVersion;  // the package's version.txt
  std::string serverVersion;  // the server's: the stored version and the review entries
};

VersionTexts MakeVersionTexts(const std::vector<FileOut>& files, const PackSettings& settings,
                              PackContentReport& report) {
  Tessel::UpdateManifest lines;
  for (const FileOut& f : files) {
    lines.Add(Tessel::ManifestEntry::Make(f.path, engine::Md5Hex(f.bytes), static_cast<int64_t>(f.bytes.size()), f.path,
                                          f.group));
  }
  report.manifestLines = lines.Size();
  VersionTexts t{lines.Serialize(), Tessel::FormatStoredVersion(report.version, report.gameVersion), {}};
  t.serverVersion = t.storedVersion;
  for (const std::string& r : settings.review) t.serverVersion += "|" + r;
  return t;
}

// Package tree: every file but the background group's, the built-in templates (checked),
// and the three text files.
bool WritePackage(const fs::path& src, const fs::path& pkg, const std::vector<FileOut>& files,
                  const VersionTexts& texts, const PackSettings& settings, const PackContentOptions& options,
                  PackContentReport& report, std::string& error) {
  for (const FileOut& f : files) {
    if (!f.group.empty() || f.path.rfind("lua/", 0) == 0) continue;  // scripts are there already
    if (!WriteTo(pkg / f.path, f.bytes, error)) return false;
  }
  std::vector<std::string> resources;
  if (!ListFiles(src / "Resources", resources, error)) return false;
  const std::string layersFile = std::string(engine::Resources::kLayersFile) + ".json";
  if (std::find(resources.begin(), resources.end(), layersFile) != resources.end()) {
    error = (src / "Resources" / layersFile).string() + ": the packer writes this file from pack.json's \"layers\"";
    return false;
  }
  if (!settings.layers.empty()) {
    ordered_json layers = ordered_json::object();
    for (const auto& [name, number] : settings.layers) layers[name] = number;
    if (!WriteTo(pkg / "Resources" / layersFile, layers.dump(1), error)) return false;
  }
  for (const std::string& r : resources) {
    std::string bytes, why;
    if (!ReadBytes(src / "Resources" / r, bytes, why)) {
      error = "cannot read " + (src / "Resources" / r).string() + ": " + why;
      return false;
    }
    // Built-in templates are the shell's own; a bad one is reported but still copied, so
    // the package keeps what its owner wrote (the shell reports it again when loading it).
    if (options.checkTemplates && fs::path(r).extension() == ".json" &&
        !engine::ObjectTemplate::Parse(bytes, fs::path(r).stem().string(), &why))
      report.warnings.push_back((src / "Resources" / r).string() + ": " + why);
    if (!WriteTo(pkg / "Resources" / r, bytes, error)) return false;
  }
  return WriteTo(pkg / "files.txt", texts.filesTxt, error) &&
         WriteTo(pkg / "version.txt", texts.storedVersion, error) &&
         WriteTo(pkg / "buildversion.txt", settings.buildVersion, error);
}

// Server tree: version.txt, <gameVersion>/files.txt and every file, the background group
// also below skinRes/.
bool WriteServer(const fs::path& srv, const std::string& gameVersion, const std::vector<FileOut>& files,
                 const VersionTexts& texts, std::string& error) {
  const fs::path folder = srv / gameVersion;
  if (!WriteTo(srv / "version.txt", texts.serverVersion, error) ||
      !WriteTo(folder / "files.txt", texts.filesTxt, error))
    return false;
  for (const FileOut& f : files) {
    if (!WriteTo(folder / f.path, f.bytes, error)) return false;
    if (f.group == kGroup && !WriteTo(srv / "skinRes" / f.path, f.bytes, error)) return false;
  }
  return true;
}

// The signing key and the public keys a shell of this package will trust, read before
// anything is packed: a key file that cannot be used fails at once.
struct Signing {
  std::unique_ptr<engine::Ed25519PrivateKey> key;  // null: not signed
  std::string publicPem;                           // the package's update.pub
  size_t keys = 0;
};

bool LoadSigning(const PackContentOptions& options, Signing& signing, std::string& error) {
  if (options.signingKey.empty()) {
    if (!options.trustedKeys.empty()) error = "trusted keys are given but no signing key (--sign)";
    return options.trustedKeys.empty();
  }
  std::string why;
  signing.key = engine::Ed25519PrivateKey::FromPemFile(options.signingKey, why);
  if (!signing.key) {
    error = "cannot sign with " + options.signingKey.string() + ": " + why;
    return false;
  }
  signing.publicPem = signing.key->PublicPem();
  for (const fs::path& trusted : options.trustedKeys) {
    std::string pem;
    if (!ReadBytes(trusted, pem, why) || !engine::Ed25519PublicKeys::FromPem(pem, why)) {
      error = "cannot trust " + trusted.string() + ": " + why;
      return false;
    }
    signing.publicPem += pem;
    if (signing.publicPem.back() != '\n') signing.publicPem += '\n';
  }
  auto keys = engine::Ed25519PublicKeys::FromPem(signing.publicPem, why);
  if (!keys) {
    error = "the package's keys: " + why;
    return false;
  }
  signing.keys = keys->Count();
  return true;
}

// Signed content: the detached signatures beside the server's version.txt and files.txt,
// and the keys in the package.
bool SignTrees(const fs::path& pkg, const fs::path& srv, const std::string& gameVersion, const VersionTexts& texts,
               const Signing& signing, PackContentReport& report, std::string& error) {
  if (!signing.key) return true;
  std::string why;
  const std::string versionSig = signing.key->Sign(texts.serverVersion, why);
  const std::string filesSig = versionSig.empty() ? std::string() : signing.key->Sign(texts.filesTxt, why);
  if (filesSig.empty()) {
    error = why;
    return false;
  }
  const std::string suffix(Tessel::kSignatureSuffix);
  report.trustedKeys = signing.keys;
  return WriteTo(srv / ("version.txt" + suffix), versionSig, error) &&
         WriteTo(srv / gameVersion / ("files.txt" + suffix), filesSig, error) &&
         WriteTo(pkg / std::string(Tessel::kUpdatePublicKey), signing.publicPem, error);
}

// Into place: the old trees go only once the new ones are complete.
bool MoveIntoPlace(const fs::path& tmp, const fs::path& out, std::string& error) {
  std::error_code ec;
  for (const char* part : {"package", "server"}) {
    fs::path target = out / part;
    fs::remove_all(target, ec);
    fs::rename(tmp / part, target, ec);
    if (ec) {
      error = "cannot move the new " + std::string(part) + " tree to " + target.string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace

bool PackContent(const fs::path& src, const fs::path& out, const PackContentOptions& options, PackContentReport& report,
                 std::string& error) {
  report = {};
  PackSettings settings;
  Signing signing;
  if (!ReadPackJson(src, report, settings, error) || !OutputOutsideSource(src, out, error) ||
      !OutputReplaceable(out, error) || !LoadSigning(options, signing, error))
    return false;

  // Everything is built in a temporary folder and moved into place at the end.
  std::error_code ec;
  fs::path tmp = out / ".pack-tmp";
  fs::remove_all(tmp, ec);
  // Whatever happens, the half-built trees do not stay behind.
  struct RemoveOnExit {
    fs::path path;
    ~RemoveOnExit() {
      std::error_code e;
      fs::remove_all(path, e);
    }
  } cleanup{tmp};
  fs::path pkg = tmp / "package";
  fs::path srv = tmp / "server";
  fs::create_directories(pkg, ec);
  fs::create_directories(srv, ec);
  if (ec) {
    error = "cannot create " + tmp.string() + ": " + ec.message();
    return false;
  }

  // The manifest's files, in this order: scripts, bundles, pictures, protocols.
  std::vector<FileOut> files;
  if (!AddScripts(src, pkg, options, report, files, error) || !AddBundles(src, options, report, files, error) ||
      !AddPictures(src, files, error))
    return false;
  FileOut protocols{kProtocolsFile, {}, {}};
  if (!CompileProtocols(src, protocols.bytes, error)) return false;
  if (!protocols.bytes.empty()) files.push_back(std::move(protocols));
  const VersionTexts texts = MakeVersionTexts(files, settings, report);
  return WritePackage(src, pkg, files, texts, settings, options, report, error) &&
         WriteServer(srv, report.gameVersion, files, texts, error) &&
         SignTrees(pkg, srv, report.gameVersion, texts, signing, report, error) && MoveIntoPlace(tmp, out, error);
}

}  // namespace pack
