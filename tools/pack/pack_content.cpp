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
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/io/archive.h"
#include "engine/io/byte_source.h"
#include "engine/io/ed25519.h"
#include "engine/io/files.h"
#include "engine/io/image.h"
#include "engine/io/md5.h"
#include "pack/pack_cache.h"
#include "pack/pack_output.h"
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
  OutputFile file;
  std::string group;  // "inGame" or empty
};

// One pack: its options, OUT and the cache of earlier packs there.
struct Packing {
  const PackContentOptions& options;
  fs::path out;
  PackCache& cache;
  PackContentReport& report;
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
  OutputFile file;
};

// An asset that passed its checks once, with these bytes, data and settings, passes again.
bool CheckCached(Packing& p, const std::string& type, const std::string& name, const InputFile& input,
                 const ordered_json& data, std::string& why) {
  const std::string key =
      KeyBuilder().Add(p.cache.settings()).Add("asset").Add(type).Add(name).Add(data.dump()).Add(input.sha).Finish();
  if (p.cache.Checked(key)) return true;
  if (!CheckAsset(type, name, input.bytes, data, p.options.checkTemplates, why)) return false;
  p.cache.MarkChecked(key);
  return true;
}

struct AssetSource {
  std::string name, type;
  fs::path source;
  ordered_json data;
  InputFile input;
};

// What a bundle is made from: its description, its folder's name (the default bundle name)
// and the bytes of each asset, under the packer's settings.
std::string BundleKey(Packing& p, const fs::path& dir, const std::string& desc,
                      const std::vector<AssetSource>& assets) {
  KeyBuilder key;
  key.Add(p.cache.settings()).Add("bundle").Add(dir.filename().string()).Add(desc);
  for (const AssetSource& a : assets) key.Add(a.input.sha);
  return key.Finish();
}

bool PackBundle(const fs::path& dir, Packing& p, BundleOut& out, std::string& error) {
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
    std::string why, bytes;
    if (!ReadBytes(source, bytes, why)) return fail("cannot read archive " + source.string() + ": " + why);
    if (!CheckArchive(source, p.options, why)) return fail("archive " + source.string() + ": " + why);
    out.file = ContentFile(std::move(bytes));
    return true;
  }
  if (!desc.contains("assets") || !desc["assets"].is_array()) return fail("'assets' (an array) is missing");

  // The assets' files and digests first: an unchanged bundle is the last pack's file.
  std::vector<AssetSource> assets;
  std::set<std::string> seen;
  const fs::path root = fs::weakly_canonical(dir);
  for (const auto& a : desc["assets"]) {
    if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || !a.contains("type") ||
        !a["type"].is_string() || !a.contains("file") || !a["file"].is_string())
      return fail("every asset needs string \"name\", \"type\" and \"file\"");
    AssetSource s{a["name"].get<std::string>(), a["type"].get<std::string>(), {}, ordered_json::object(), {}};
    const std::string file = a["file"].get<std::string>();
    if (!seen.insert(s.type + "/" + engine::AsciiLower(s.name)).second)
      return fail("asset '" + s.name + "' of type " + s.type + " is listed twice");
    s.source = fs::path(file);
    if (s.source.is_relative()) {
      s.source = fs::weakly_canonical(dir / s.source);
      auto rel = s.source.lexically_relative(root).generic_string();
      if (!engine::CheckRelativePath(rel).empty()) return fail("asset file '" + file + "' leaves the bundle folder");
    }
    std::error_code ec;
    if (fs::is_directory(s.source, ec)) return fail("asset file '" + file + "' is a folder: " + s.source.string());
    if (std::string why; !p.cache.Read(s.source, false, false, s.input, why))
      return fail("cannot read asset file " + s.source.string() + ": " + why);
    for (auto it = a.begin(); it != a.end(); ++it)
      if (it.key() != "name" && it.key() != "type" && it.key() != "file") s.data[it.key()] = *it;
    assets.push_back(std::move(s));
  }
  if (const OutputRecord* r = p.cache.FindOutput(p.out, BundleKey(p, dir, text, assets))) {
    out.file = OutputFile{r->key, r->md5, r->size, {}, r->path};
    p.report.unchangedBundles++;
    return true;
  }

  engine::ArchiveWriter writer;
  ordered_json index = {{"assets", ordered_json::array()}};
  for (AssetSource& s : assets) {
    std::string why;
    if (!s.input.haveBytes && !p.cache.Read(s.source, true, false, s.input, why))
      return fail("cannot read asset file " + s.source.string() + ": " + why);
    if (!CheckCached(p, s.type, s.name, s.input, s.data, why))
      return fail("asset '" + s.name + "' (" + s.source.string() + "): " + why);
    std::string entry = s.type + "/" + s.name + s.source.extension().string();
    index["assets"].push_back({{"name", s.name}, {"type", s.type}, {"path", entry}, {"data", s.data}});
    // Pictures, sounds and fonts are stored as they are (compressed already, or not worth an
    // inflate on every load: a CJK font of 6 MB took 13 ms at each start); texts and
    // templates are deflated.
    if (s.type == "texture" || s.type == "sprite" || s.type == "audio" || s.type == "font")
      writer.AddStored(entry, std::move(s.input.bytes));
    else
      writer.Add(entry, std::move(s.input.bytes));
  }
  writer.Add("index.json", index.dump(1));
  std::string why, bytes;
  if (!writer.Finish(bytes, &why)) return fail("cannot build the bundle: " + why);
  // Keyed by the bytes just read, which may be newer than the digests looked at above.
  out.file = OutputFile{
      BundleKey(p, dir, text, assets), engine::Md5Hex(bytes), static_cast<int64_t>(bytes.size()), std::move(bytes), {}};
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

// The scripts, one scrambled bundle per folder; a bundle whose scripts are unchanged is the
// last pack's file.
bool AddScripts(const fs::path& src, Packing& p, std::vector<FileOut>& files, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(src / "lua", ec)) return true;
  ScriptTree tree;
  if (!ListScripts(src / "lua", tree, error)) return false;
  // In the order of the file names, as the manifest lists them.
  std::vector<std::string> names;
  for (const auto& [bundle, scripts] : tree) names.push_back(bundle + kExt);
  std::sort(names.begin(), names.end());
  for (const std::string& fileName : names) {
    const std::string bundle = fileName.substr(0, fileName.size() - 12);
    auto& scripts = tree[bundle];
    std::vector<InputFile> inputs;
    auto keyOf = [&] {
      KeyBuilder key;
      key.Add(p.cache.settings()).Add("scripts").Add(bundle);
      size_t i = 0;
      for (const auto& [lower, s] : scripts) key.Add(s.relPath).Add(s.asset).Add(inputs[i++].sha);
      return key.Finish();
    };
    for (const auto& [lower, s] : scripts) {
      inputs.emplace_back();
      if (std::string why; !p.cache.Read(s.file, false, false, inputs.back(), why)) {
        error = "cannot read " + s.file.string() + ": " + why;
        return false;
      }
    }
    p.report.scripts += static_cast<int>(scripts.size());
    FileOut fo{"lua/" + fileName, {}, {}};
    if (const OutputRecord* r = p.cache.FindOutput(p.out, keyOf())) {
      fo.file = OutputFile{r->key, r->md5, r->size, {}, r->path};
      files.push_back(std::move(fo));
      continue;
    }
    size_t i = 0;
    for (auto& [lower, s] : scripts) {
      InputFile& in = inputs[i++];
      if (std::string why; !in.haveBytes && !p.cache.Read(s.file, true, false, in, why)) {
        error = "cannot read " + s.file.string() + ": " + why;
        return false;
      }
      s.bytes = std::move(in.bytes);
    }
    std::string bytes;
    if (!BuildScriptBundle(scripts, p.options.key, bytes, error)) return false;
    fo.file = OutputFile{keyOf(), engine::Md5Hex(bytes), static_cast<int64_t>(bytes.size()), std::move(bytes), {}};
    files.push_back(std::move(fo));
  }
  return true;
}

// The asset bundles, one per folder in name order, after the manifest bundle
// "StreamingAssets" that lists them with their dependencies.
bool AddBundles(const fs::path& src, Packing& p, std::vector<FileOut>& files, std::string& error) {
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
      if (!PackBundle(d, p, b, error)) return false;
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
  std::string manifestBytes;
  if (!w.Finish(manifestBytes, &why)) {
    error = "cannot build the manifest bundle: " + why;
    return false;
  }
  files.push_back(FileOut{"StreamingAssets", ReusedOrContent(p.out, p.cache, std::move(manifestBytes)), {}});
  for (BundleOut& b : bundles) {
    files.push_back(FileOut{b.name, std::move(b.file), b.group});
    p.report.bundles.push_back(b.name);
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
bool AddPictures(const fs::path& src, Packing& p, std::vector<FileOut>& files, std::string& error) {
  std::vector<std::string> pictures;
  if (!ListFiles(src / "vrn_res", pictures, error)) return false;
  for (const std::string& name : pictures) {
    const fs::path file = src / "vrn_res" / name;
    InputFile in;
    std::string why;
    if (!p.cache.Read(file, false, true, in, why)) {
      error = "cannot read " + file.string() + ": " + why;
      return false;
    }
    if (IsPictureName(file)) {
      int w = 0, h = 0;
      if (!in.haveBytes && !p.cache.Read(file, true, true, in, why)) {
        error = "cannot read " + file.string() + ": " + why;
        return false;
      }
      if (why = engine::CheckImageHeader(in.bytes, w, h); !why.empty()) {
        error = file.string() + ": " + why;
        return false;
      }
    }
    FileOut fo{"vrn_res/" + name, {}, {}};
    fo.file.key = ContentKeyOfDigest(in.sha);
    if (const OutputRecord* r = p.cache.FindOutput(p.out, fo.file.key)) {
      fo.file = OutputFile{r->key, r->md5, r->size, {}, r->path};
    } else {
      if (!in.haveBytes && !p.cache.Read(file, true, true, in, why)) {
        error = "cannot read " + file.string() + ": " + why;
        return false;
      }
      fo.file = ContentFile(std::move(in.bytes));
    }
    files.push_back(std::move(fo));
  }
  return true;
}

// The protocols' descriptor set; compiled again only when a .proto file or protoc changed.
bool AddProtocols(const fs::path& src, Packing& p, std::vector<FileOut>& files, std::string& error) {
  const std::vector<fs::path> protos = ProtocolFiles(src);
  if (protos.empty()) return true;
  KeyBuilder key;
  key.Add(p.cache.settings()).Add("protocols").Add(ProtocIdentity());
  for (const fs::path& proto : protos) {
    InputFile in;
    if (std::string why; !p.cache.Read(proto, false, false, in, why)) {
      error = "cannot read " + proto.string() + ": " + why;
      return false;
    }
    key.Add(proto.filename().string()).Add(in.sha);
  }
  FileOut fo{kProtocolsFile, {}, {}};
  fo.file.key = key.Finish();
  if (const OutputRecord* r = p.cache.FindOutput(p.out, fo.file.key)) {
    fo.file = OutputFile{r->key, r->md5, r->size, {}, r->path};
  } else {
    std::string bytes;
    if (!CompileProtocols(src, bytes, error)) return false;
    fo.file.md5 = engine::Md5Hex(bytes);
    fo.file.size = static_cast<int64_t>(bytes.size());
    fo.file.bytes = std::move(bytes);
  }
  files.push_back(std::move(fo));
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
    lines.Add(Tessel::ManifestEntry::Make(f.path, f.file.md5, f.file.size, f.path, f.group));
  }
  report.manifestLines = lines.Size();
  VersionTexts t{lines.Serialize(), Tessel::FormatStoredVersion(report.version, report.gameVersion), {}};
  t.serverVersion = t.storedVersion;
  for (const std::string& r : settings.review) t.serverVersion += "|" + r;
  return t;
}

// Both trees: every file on the server below its version folder (the background group also
// below skinRes/), in the package all but the background group's; the built-in templates
// (checked) and the game's layers in the package; the text files in both.
bool WriteTrees(const fs::path& src, OutputTrees& trees, const std::vector<FileOut>& files, const VersionTexts& texts,
                const PackSettings& settings, Packing& p, std::string& error) {
  const std::string folder = "server/" + p.report.gameVersion + "/";
  for (const FileOut& f : files) {
    std::vector<std::string> paths{folder + f.path};
    if (f.group.empty()) paths.push_back("package/" + f.path);
    if (f.group == kGroup) paths.push_back("server/skinRes/" + f.path);
    if (!trees.Place(paths, f.file, error)) return false;
  }
  std::vector<std::string> resources;
  if (!ListFiles(src / "Resources", resources, error)) return false;
  const std::string layersFile = std::string(engine::Resources::kLayersFile) + ".json";
  if (std::find(resources.begin(), resources.end(), layersFile) != resources.end()) {
    error = (src / "Resources" / layersFile).string() + ": the packer writes this file from pack.json's \"layers\"";
    return false;
  }
  auto place = [&](const std::vector<std::string>& paths, std::string bytes) {
    return trees.Place(paths, ReusedOrContent(p.out, p.cache, std::move(bytes)), error);
  };
  if (!settings.layers.empty()) {
    ordered_json layers = ordered_json::object();
    for (const auto& [name, number] : settings.layers) layers[name] = number;
    if (!place({"package/Resources/" + layersFile}, layers.dump(1))) return false;
  }
  for (const std::string& r : resources) {
    InputFile in;
    std::string why;
    if (!p.cache.Read(src / "Resources" / r, true, false, in, why)) {
      error = "cannot read " + (src / "Resources" / r).string() + ": " + why;
      return false;
    }
    // Built-in templates are the shell's own; a bad one is reported but still copied, so
    // the package keeps what its owner wrote (the shell reports it again when loading it).
    if (p.options.checkTemplates && fs::path(r).extension() == ".json" &&
        !CheckCached(p, "template", fs::path(r).stem().string(), in, ordered_json::object(), why))
      p.report.warnings.push_back((src / "Resources" / r).string() + ": " + why);
    if (!place({"package/Resources/" + r}, std::move(in.bytes))) return false;
  }
  return place({"package/files.txt", folder + "files.txt"}, texts.filesTxt) &&
         place({"package/version.txt"}, texts.storedVersion) &&
         place({"package/buildversion.txt"}, settings.buildVersion) &&
         place({"server/version.txt"}, texts.serverVersion);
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
bool SignTrees(OutputTrees& trees, Packing& p, const VersionTexts& texts, const Signing& signing, std::string& error) {
  if (!signing.key) return true;
  std::string why;
  std::string versionSig = signing.key->Sign(texts.serverVersion, why);
  std::string filesSig = versionSig.empty() ? std::string() : signing.key->Sign(texts.filesTxt, why);
  if (filesSig.empty()) {
    error = why;
    return false;
  }
  const std::string suffix(Tessel::kSignatureSuffix);
  p.report.trustedKeys = signing.keys;
  auto place = [&](const std::string& path, std::string bytes) {
    return trees.Place({path}, ReusedOrContent(p.out, p.cache, std::move(bytes)), error);
  };
  return place("server/version.txt" + suffix, std::move(versionSig)) &&
         place("server/" + p.report.gameVersion + "/files.txt" + suffix, std::move(filesSig)) &&
         place("package/" + std::string(Tessel::kUpdatePublicKey), signing.publicPem);
}

// Everything a cached result depends on besides the inputs' bytes: the cache's own format,
// the script-bundle key (as a digest), the checks and what they check against (the game's
// layers, the component types and fields templates may name).
std::string SettingsDigest(const PackContentOptions& options, const PackSettings& settings) {
  KeyBuilder key;
  key.Add("cove-pack-cache-2").Add(ContentDigest(options.key)).Add(options.checkTemplates ? 1 : 0);
  for (const auto& [name, number] : settings.layers) key.Add(name).Add(number);
  const auto& registry = engine::ComponentRegistry::Get();
  for (const std::string& type : registry.Names()) {
    key.Add(type);
    if (const engine::ComponentType* t = registry.Find(type))
      for (const auto& field : t->fields) key.Add(field.name);
  }
  return key.Finish();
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
  if (options.version) report.version = *options.version;

  const fs::path cacheDir = out / ".pack-cache";
  std::error_code ec;
  if (!options.cache) fs::remove_all(cacheDir, ec);  // a clean pack leaves nothing to trust later
  PackCache cache = options.cache ? PackCache(cacheDir, SettingsDigest(options, settings)) : PackCache();
  Packing p{options, out, cache, report};
  bool done = false;
  // What was learnt is kept even when the pack fails: the next try reads only what changed.
  struct SaveOnExit {
    PackCache& cache;
    const bool& done;
    PackContentReport& report;
    ~SaveOnExit() {
      std::string why;
      if (!cache.Save(done, why)) report.warnings.push_back("the pack cache was not saved: " + why);
    }
  } save{cache, done, report};

  // Everything is built in a staging folder and swapped into place at the end.
  OutputTrees trees(out, cache);
  if (!trees.Begin(error)) return false;
  // The manifest's files, in this order: scripts, bundles, pictures, protocols.
  std::vector<FileOut> files;
  if (!AddScripts(src, p, files, error) || !AddBundles(src, p, files, error) || !AddPictures(src, p, files, error) ||
      !AddProtocols(src, p, files, error))
    return false;
  const VersionTexts texts = MakeVersionTexts(files, settings, report);
  done = WriteTrees(src, trees, files, texts, settings, p, error) && SignTrees(trees, p, texts, signing, error) &&
         trees.Commit(error);
  return done;
}

}  // namespace pack
