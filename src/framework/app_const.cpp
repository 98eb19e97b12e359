/*
 * Holds the settings logic: it reads and checks the script-bundle key and builds the framework's
 * root path.
 */
#include "framework/app_const.h"

#include <cstdlib>
#include <stdexcept>

#include "engine/core/engine.h"
#include "framework/build_settings.h"

namespace Tessel {

bool IsValidBundleKey(const std::string& key) {
  if (key.size() != 8) return false;
  for (char c : key)
    if (c < 'a' || c > 'z') return false;
  return true;
}

std::string AppConst::DefaultPassword() {
  const char* env = std::getenv("COVE_PASSWORD");
  // A variable that is set but empty counts as unset.
  return env && *env ? env : BuildSettings::DefaultPassword();
}

void AppConst::LoadSettings() {
  std::string key = DefaultPassword();
  // Checked before the assignment, so a rejected key leaves the previous password in place.
  if (!IsValidBundleKey(key))
    throw std::runtime_error("COVE_PASSWORD must be 8 lowercase ASCII letters (the key the content was packed with)");
  password = key;
}

std::string AppConst::FrameworkRoot() {
  // Without a current engine the result is just "/".
  auto* e = engine::Engine::Current();
  return (e ? e->platform().applicationDataPath : std::string()) + "/";
}

}  // namespace Tessel
