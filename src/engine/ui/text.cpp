/*
 * Holds a string and its layout settings and turns them into mesh quads through a text generator.
 * Setters only store and mark the vertices dirty; the layout itself is made when OnPopulateMesh
 * runs. Layout, texture and staleness check all fall back to the default font in the same way, so
 * the quads and the atlas they are drawn from belong together.
 */
#include "engine/ui/text.h"

#include <algorithm>

#include "engine/content/font.h"
#include "engine/content/texture2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/text_generator.h"

namespace engine {

Text::Text() : generator_(std::make_unique<TextGenerator>()) {}
// Defined here because the header only declares TextGenerator, and unique_ptr needs the complete
// type to delete it.
Text::~Text() = default;

void Text::SetText(std::string text) {
  // An equal string returns early, so setting the same text repeatedly costs no new layout.
  if (text == text_) return;
  text_ = std::move(text);
  SetVerticesDirty();
}

// A destroyed font counts as none, which sends the callers here to the default font.
std::shared_ptr<Font> Text::font() const { return font_ && !font_->IsDestroyed() ? font_ : nullptr; }

void Text::SetFont(std::shared_ptr<Font> font) {
  font_ = std::move(font);
  SetVerticesDirty();
}

void Text::SetFontSize(int size) {
  fontSize_ = std::max(size, 0);
  SetVerticesDirty();
}

void Text::SetFontStyle(TextFontStyle style) {
  fontStyle_ = style;
  SetVerticesDirty();
}

void Text::SetAlignment(TextAnchor a) {
  alignment_ = a;
  SetVerticesDirty();
}

void Text::SetSupportRichText(bool on) {
  supportRichText_ = on;
  SetVerticesDirty();
}

void Text::SetLineSpacing(float s) {
  lineSpacing_ = s;
  SetVerticesDirty();
}

void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
  horizontalOverflow_ = m;
  SetVerticesDirty();
}

void Text::SetVerticalOverflow(VerticalWrapMode m) {
  verticalOverflow_ = m;
  SetVerticesDirty();
}

void Text::SetResizeTextForBestFit(bool on) {
  bestFit_ = on;
  SetVerticesDirty();
}

void Text::SetResizeTextMinSize(int size) {
  bestFitMin_ = std::max(size, 0);
  SetVerticesDirty();
}

void Text::SetResizeTextMaxSize(int size) {
  bestFitMax_ = std::max(size, 0);
  SetVerticesDirty();
}

TextGenerationSettings Text::GenerationSettings() const {
  TextGenerationSettings s;
  s.font = font() ? font() : Font::Default();
  s.fontSize = fontSize_;
  s.fontStyle = static_cast<FontStyle>(fontStyle_);
  s.lineSpacing = lineSpacing_;
  s.richText = supportRichText_;
  s.textAnchor = alignment_;
  s.horizontalOverflow = horizontalOverflow_;
  s.verticalOverflow = verticalOverflow_;
  s.resizeTextForBestFit = bestFit_;
  s.resizeTextMinSize = bestFitMin_;
  s.resizeTextMaxSize = bestFitMax_;
  s.color = color();
  // Without a rectangle the extents and pivot keep the defaults of the settings type.
  if (const RectTransform* rt = rectTransform()) {
    s.generationExtents = rt->rect().size();
    s.pivot = rt->pivot();
  }
  return s;
}

void Text::OnPopulateMesh(VertexHelper& vh) { PopulateText(vh, text_); }

void Text::PopulateText(VertexHelper& vh, std::string_view text) {
  // When the generator fails, no quads are added.
  if (!generator_->Populate(text, GenerationSettings())) return;
  const auto& v = generator_->verts();
  // Written as q + 3 < size because size - 3 would wrap round for an empty list; an incomplete
  // last quad is skipped.
  for (size_t q = 0; q + 3 < v.size(); q += 4) vh.AddUIVertexQuad(&v[q]);
}

// The mesh was laid out against one generation of the glyph atlas; once the atlas has moved on to
// another, it no longer matches. Without any font there is nothing to compare, so the mesh counts
// as current.
bool Text::MeshStale() const {
  auto f = font() ? font() : Font::Default();
  return f && generator_->atlasGeneration() != GlyphAtlas::For(f).generation();
}

std::shared_ptr<Texture2D> Text::mainTexture() const {
  auto f = font() ? font() : Font::Default();
  return f ? GlyphAtlas::For(f).texture() : nullptr;
}

const TextGenerator& Text::cachedTextGenerator() {
  // Called for its effect, so that the layout handed out is that of an up-to-date mesh.
  mesh();
  return *generator_;
}

// Measures with a temporary generator, so the layout that currentLayout() hands out stays
// untouched. Nothing is cached: each call lays the text out again.
float Text::preferredWidth() { return TextGenerator().GetPreferredWidth(text_, GenerationSettings()); }
float Text::preferredHeight() { return TextGenerator().GetPreferredHeight(text_, GenerationSettings()); }

}  // namespace engine
