#pragma once
// The loaders of the built-in asset types (everything but "text"), handed to the bundle's
// loader table when it is first used.
#include <functional>
#include <string>

#include "engine/content/asset_bundle.h"

namespace engine {

void AddBuiltInLoaders(const std::function<void(std::string type, AssetBundle::Loader loader)>& add);

}  // namespace engine
