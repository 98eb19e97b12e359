#pragma once
// Scripts hold shared engine assets weakly (a bundle or cache owns them); a binding that hands
// one back to the engine to keep shares it again from the object itself.
#include <memory>

namespace lua {

// The asset's own shared pointer: null for null, and for an asset no shared pointer owns.
template <class T>
requires requires(T* a) { std::shared_ptr<T>(a->weak_from_this().lock()); }
std::shared_ptr<T> SharedAsset(T* asset) { return asset ? asset->weak_from_this().lock() : nullptr; }

}  // namespace lua
