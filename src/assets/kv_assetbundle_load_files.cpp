// The bundle loader's loose files: pictures and texts read outside bundles, from the data
// directory, the package or a web address.
#include "assets/kv_assetbundle_load.h"

#include <filesystem>

#include "assets/bundle_files.h"
#include "engine/content/resources.h"
#include "engine/content/sprite.h"
#include "engine/content/texture2d.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/path_text.h"
#include "engine/io/web_request.h"
#include "framework/util.h"
#include "lua/function_call.h"
#include "lua/stack.h"

using Tessel::Util;

namespace {

using bundle_files::FileExists;
using bundle_files::IsAndroid;
using bundle_files::SafeRelative;

// A null texture gives a null sprite, so callers can pass on a failed picture without a test of
// their own.
std::shared_ptr<engine::Sprite> WholeSprite(const std::shared_ptr<engine::Texture2D>& tex, glm::vec2 pivot) {
  if (!tex) return nullptr;
  auto sprite = engine::Sprite::Create(
      tex, engine::Rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())), pivot);
  // Made at run time, no bundle holds it: keep it until the next unused-asset sweep.
  engine::Resources::Keep(sprite);
  return sprite;
}

// A loose picture into a texture; false, with the address and the decoder's reason in the
// log, when the bytes are no picture or one larger than the shell takes.
bool LoadPicture(engine::Texture2D& tex, const std::string& bytes, const std::string& address) {
  std::string why;
  if (tex.LoadImage(bytes, &why)) return true;
  engine::Log::Warningf("KvAssetbundleLoad: the picture {} was not loaded: {}", address, why);
  return false;
}

// Picture addresses from scripts: web addresses as they are; local files only below the
// data directory or the package.
bool AllowedAddress(const std::string& address) {
  // A std::string can carry a zero byte, but system calls stop reading at it, so the path tested
  // here and the path opened could differ. This test comes before the web prefixes and covers them
  // too.
  if (engine::HasZeroByte(address)) return false;
  std::string path = address;
  if (address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0 || address.rfind("jar:file://", 0) == 0)
    return true;
  // The prefix is cut for the test only; the caller goes on with the address as it was given.
  if (address.rfind("file://", 0) == 0) path = address.substr(7);
  // Folds "." and ".." without touching the disk: "/data/../etc/x" becomes "/etc/x" and is then
  // compared as such.
  std::filesystem::path p = std::filesystem::path(path).lexically_normal();
  auto under = [&](std::string root) {
    // An empty root would match every absolute path, so a folder that is not set allows nothing.
    if (root.empty()) return false;
    std::filesystem::path r = std::filesystem::path(root).lexically_normal();
    auto rs = r.string();
    // Normalising keeps a final "/". It is dropped so that the character right after the root can
    // be tested below.
    if (!rs.empty() && rs.back() == '/') rs.pop_back();
    auto ps = p.string();
    // The "/" after the root keeps out neighbours with a longer name: under "/data/game",
    // "/data/game/a.png" passes and "/data/game2/a.png" does not. The root itself fails too, as
    // the path has to be longer.
    return ps.size() > rs.size() && ps.compare(0, rs.size(), rs) == 0 && ps[rs.size()] == '/';
  };
  return under(Util::DataPath()) || under(engine::Engine::Get().platform().packageContentPath);
}

}  // namespace

// Like the other entry points below, this only starts a routine. The arguments are moved into it
// because it goes on after this call has returned.
void KvAssetbundleLoad::getFileFromStreamingAssets(std::string path, SpriteCallback callback) {
  StartRoutine(ReadData(std::move(path), std::move(callback)));
}

// The width and height the scripts pass are those of a placeholder the picture replaces
// with its own size; no texture is made at them, so a script's size never allocates.
void KvAssetbundleLoad::GetOtherWxAvatar(std::string path, int, int, lua::Function luaFunction) {
  StartRoutine(ReadWXSprite(std::move(path), std::move(luaFunction)));
}

void KvAssetbundleLoad::LoadByIO(std::string name, SpriteCallback callback) {
  StartRoutine(OnReadPackFile(std::move(name), std::move(callback)));
}

void KvAssetbundleLoad::GetFileContent(std::string path, std::function<void(std::string)> callback) {
  StartRoutine(IGetFileContent(std::move(path), std::move(callback)));
}

// As GetOtherWxAvatar: the picture's own size wins over the one passed.
void KvAssetbundleLoad::LoadTexture2D(std::string infile, int, int, SpriteCallback callback) {
  StartRoutine(LoadSprite(std::move(infile), std::move(callback)));
}

// A refused address ends here without a callback. After a request the callback does run, with null
// when the bytes are no picture; the request's error state is not looked at, so decoding alone
// decides.
engine::Routine KvAssetbundleLoad::ReadData(std::string path, SpriteCallback callback) {
  if (!AllowedAddress(path)) {
    engine::Log::Errorf("KvAssetbundleLoad: refused the picture address '{}' (outside the content folders)", path);
    co_return;
  }
  auto request = engine::WebRequest::Get(path);
  co_await request->Send();
  while (!request->IsDone()) co_await engine::EndOfFrame{};
  // Adds a fixed half second after the request is done, so even a local picture arrives no sooner
  // than that.
  co_await engine::WaitForSeconds{0.5};
  auto tex = std::make_shared<engine::Texture2D>(0, 0);
  // Dropping the texture makes WholeSprite return null further down.
  if (!LoadPicture(*tex, request->Bytes(), path)) tex.reset();
  co_await engine::EndOfFrame{};
  if (callback) callback(WholeSprite(tex, {0.5f, 0.5f}));
}

// The script function is called only with a finished sprite. A refused address, a failed request
// or bytes that do not decode leave nothing but log lines or silence, so a script cannot wait for
// an answer.
engine::Routine KvAssetbundleLoad::ReadWXSprite(std::string path, lua::Function luaFunction) {
  if (!AllowedAddress(path)) {
    engine::Log::Errorf("KvAssetbundleLoad: refused the picture address '{}' (outside the content folders)", path);
    co_return;
  }
  auto request = engine::WebRequest::Get(path);
  co_await request->Send();
  if (request->IsDone() && !request->IsError()) {
    auto tex = std::make_shared<engine::Texture2D>(0, 0);
    if (LoadPicture(*tex, request->Bytes(), path)) {
      auto sprite = WholeSprite(tex, {0.5f, 0.5f});
      if (luaFunction) {
        luaFunction.Call(sprite);
        // Lets go of the script function right after its single call, before the routine waits for
        // another frame.
        luaFunction.Reset();
      }
    }
  }
  co_await engine::NextFrame{};
}

std::string KvAssetbundleLoad::PackFileAddress(const std::string& name) {
  std::string path = StreamingAssetsPath() + "/" + "vrn_res/" + name;
  if (!IsAndroid() && path.rfind("file://", 0) != 0) path = "file://" + path;
  return path;
}

// The callback runs on every path, with null when the name is refused, the request fails or the
// picture does not decode.
engine::Routine KvAssetbundleLoad::OnReadPackFile(std::string name, SpriteCallback callback) {
  std::shared_ptr<engine::Sprite> sprite;
  // The name is appended to a fixed folder, so it is tested as a relative path and not as a full
  // address.
  if (!SafeRelative(name)) {
    engine::Log::Errorf("KvAssetbundleLoad.LoadByIO: refused the picture name '{}'", name);
  } else {
    auto request = engine::WebRequest::Get(PackFileAddress(name));
    co_await request->Send();
    if (request->IsDone() && !request->IsError()) {
      auto tex = std::make_shared<engine::Texture2D>(0, 0);
      // The pivot here is (0, 0), while the other loose pictures use (0.5, 0.5); changing it would
      // shift the sprites placed by callers.
      if (LoadPicture(*tex, request->Bytes(), PackFileAddress(name))) sprite = WholeSprite(tex, {0.0f, 0.0f});
    }
  }
  if (callback) callback(sprite);
  co_await engine::NextFrame{};
}

// The callback gets an empty string on refusal or failure, so a caller cannot tell these from an
// empty file.
engine::Routine KvAssetbundleLoad::IGetFileContent(std::string path, std::function<void(std::string)> callback) {
  std::string content;
  if (!AllowedAddress(path)) {
    engine::Log::Errorf("KvAssetbundleLoad.GetFileContent: refused the path '{}' (outside the content folders)", path);
    if (callback) callback(content);
    co_return;
  }
  if (IsAndroid()) {
    auto request = engine::WebRequest::Get(path);
    co_await request->Send();
    if (request->IsDone() && !request->IsError()) content = request->Text();
    // The text has been copied out by now, so the response need not be held while waiting for the
    // next frame.
    request.reset();
    co_await engine::NextFrame{};
    if (callback) callback(content);
    co_return;
  }
  if (FileExists(path)) engine::ReadFile(path, content);
  if (callback) callback(content);
}

// The routine behind LoadTexture2D, not the typed load from a bundle that shares its name.
// Whatever fails, the callback still runs, with a null sprite.
engine::Routine KvAssetbundleLoad::LoadSprite(std::string infile, SpriteCallback callback) {
  std::shared_ptr<engine::Sprite> sprite;
  if (!AllowedAddress(infile)) {
    engine::Log::Errorf("KvAssetbundleLoad.LoadTexture2D: refused the address '{}' (outside the content folders)",
                        infile);
  } else {
    auto request = engine::WebRequest::Get(infile);
    co_await request->Send();
    if (request->IsDone() && !request->IsError()) {
      auto tex = std::make_shared<engine::Texture2D>(0, 0);
      if (LoadPicture(*tex, request->Bytes(), infile)) sprite = WholeSprite(tex, {0.5f, 0.5f});
    }
  }
  if (callback) callback(sprite);
  co_await engine::NextFrame{};
}
