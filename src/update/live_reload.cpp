/*
 * Brings fetched content into the running game, either by starting its scripts again or by
 * reopening bundles and running modules again in place. Run asks the update driver for new files,
 * and its callback hands them to Apply, which merges them with what earlier rounds left behind and
 * picks one of the two ways. pending_ and restartPending_ carry unfinished work between rounds, so
 * a round that fails early loses nothing. Results and failures alike go back through `done`.
 */
#include "update/live_reload.h"

#include "assets/bundle_names.h"
#include "assets/bundle_reload.h"
#include "engine/core/log.h"
#include "framework/app_facade.h"
#include "framework/lua_manager.h"
#include "framework/manager_name.h"
#include "update/game_manager.h"

namespace Tessel {

namespace {

using bundle_names::EndsWith;
using bundle_names::kExt;

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

// Modules A and B, bundle x and panel P give "ran again A, B; reopened x (made again: P)".
std::string ReloadOutcome::Summary() const {
  if (!ok) return "not reloaded: " + error;
  if (restarted) return "the game's scripts started again";
  std::string out;
  if (!modules.empty()) out += "ran again " + Joined(modules);
  if (!bundles.empty()) out += std::string(out.empty() ? "" : "; ") + "reopened " + Joined(bundles);
  if (!panels.empty()) out += " (made again: " + Joined(panels) + ")";
  return out.empty() ? "nothing to reload" : out;
}

void LiveReload::Run(bool restart, std::function<void(const ReloadOutcome&)> done) {
  auto* gm = AppFacade::Instance().GetManager<GameManager>(ManagerName::Game);
  if (!gm) {
    done(ReloadOutcome{false, false, {}, {}, {}, "the update driver is not running"});
    return;
  }
  // The callback holds a bare `this`, so this object has to outlive the check.
  gm->CheckForUpdate([this, restart, done](const GameManager::LiveUpdate& update) {
    if (!update.ok) {
      // The caller's restart request would be lost with this failed check, so it is kept for the
      // next Apply.
      restartPending_ = restartPending_ || restart;
      done(ReloadOutcome{false, false, {}, {}, {}, update.failure});
      return;
    }
    Apply(update.files, restart, done);
  });
}

void LiveReload::Apply(const std::vector<std::string>& fetched, bool restart,
                       std::function<void(const ReloadOutcome&)> done) {
  pending_.insert(fetched.begin(), fetched.end());
  restart = restart || restartPending_;
  std::vector<std::string> scripts, bundles;
  for (const std::string& f : pending_) {
    // "lua/" + "Logic/Effects" + kExt becomes the module "Logic/Effects": four characters go from
    // the front, the extension from the end.
    if (f.rfind("lua/", 0) == 0 && EndsWith(f, kExt))
      scripts.push_back(f.substr(4, f.size() - 4 - kExt.size()));
    else if (EndsWith(f, kExt))
      bundles.push_back(f);
    else
      restart = true;  // the manifest, loose pictures, protocols: what the start reads
  }
  auto* gm = AppFacade::Instance().GetManager<GameManager>(ManagerName::Game);
  auto* lua = LuaManager::Instance();
  // A start that never got through has nothing to reload into.
  if (!gm || !gm->report().scriptsStarted || !lua || !lua->state())
    restart = true;
  else {
    // Nothing is taken in unless every changed script compiles.
    ScriptReload check = lua->ReloadScripts(scripts, false);
    if (!check.error.empty()) {
      // pending_ stays filled, and `restart` already includes any earlier request, so the next
      // round begins with the same work.
      restartPending_ = restart;
      done(ReloadOutcome{false, false, check.modules, {}, {}, check.error});
      return;
    }
    restart = restart || check.mainChanged;
  }
  if (restart) {
    if (!gm) return done(ReloadOutcome{false, false, {}, {}, {}, "the update driver is not running"});
    pending_.clear();
    restartPending_ = false;
    gm->RestartScripts([this, done](const std::string& why) {
      restartPending_ = !why.empty();  // scripts that did not start again start again next time
      done(ReloadOutcome{why.empty(), true, {}, {}, {}, why});
    });
    return;
  }
  pending_.clear();
  restartPending_ = false;
  ReloadOutcome outcome;
  // Getting here means the compile check ran and passed, so `lua` is not null. Bundles are
  // reopened first, so the modules run with them already in place.
  BundleReload reopened = ReloadBundleFiles(bundles);
  ScriptReload ran = lua->ReloadScripts(scripts, true);
  outcome.modules = ran.modules;
  outcome.bundles = reopened.reopened;
  outcome.panels = reopened.panels;
  outcome.error = !ran.error.empty() ? ran.error : reopened.error;
  outcome.ok = outcome.error.empty();
  done(outcome);
}

}  // namespace Tessel
