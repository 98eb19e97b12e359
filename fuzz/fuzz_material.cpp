// Materials of bundles over arbitrary JSON: refused with a reason, or read into a material
// whose properties, copy and texture lookups all answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/content/material.h"
#include "engine/content/texture2d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto star = std::make_shared<engine::Texture2D>(2, 2, "star");
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto material = engine::Material::Parse(
      text, "fuzz", [](std::string_view name) { return name == "star" ? star : nullptr; }, &error);
  if (!material) {
    if (error.empty()) std::abort();
    return 0;
  }
  auto copy = material->Copy();
  if (copy->shader() != material->shader() || copy->mainTexture() != material->mainTexture()) std::abort();
  (void)material->color();
  (void)material->mainTextureOffset();
  (void)material->mainTextureScale();
  (void)material->GetFloat("_Cutoff");
  (void)material->GetTexture("_MaskTex");
  (void)material->HasProperty("_Color");
  return 0;
}
