#include "engine/ui/immediate_label.h"

#include <algorithm>
#include <vector>

#include "engine/content/font.h"
#include "engine/render/immediate_gui.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/text_generator.h"

namespace engine {

namespace {

uint8_t Channel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

bool DrawImmediateLabel(const Rect& rect, std::string_view text, const ImmediateLabelStyle& style) {
  std::shared_ptr<Font> font = Font::Default();
  if (!font) return false;
  // Kept from call to call: a label redrawn every frame allocates nothing once warm.
  static TextGenerator generator;
  static std::vector<DrawVertex> vertices;
  static std::vector<int> indices;
  TextGenerationSettings s;
  s.font = font;
  s.fontSize = style.fontSize;
  s.color = style.color;
  s.textAnchor = style.alignment;
  s.horizontalOverflow = style.wrap ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.generationExtents = rect.size();
  s.pivot = {0.0f, 1.0f};  // the local origin at the top-left corner
  if (!generator.Populate(text, s)) return false;
  vertices.clear();
  indices.clear();
  for (const UIVertex& v : generator.verts())  // local space is y up from the top-left corner
    vertices.push_back({rect.x + v.position.x, rect.y - v.position.y, Channel(v.color.r), Channel(v.color.g),
                        Channel(v.color.b), Channel(v.color.a), v.uv0.x, 1.0f - v.uv0.y});
  for (int q = 0; q + 3 < static_cast<int>(vertices.size()); q += 4)
    for (int k : {0, 1, 2, 2, 3, 0}) indices.push_back(q + k);
  ImmediateGui::DrawTriangles(GlyphAtlas::For(font).texture(), vertices, indices);
  return true;
}

}  // namespace engine
