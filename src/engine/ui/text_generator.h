#pragma once
// Text layout: a UTF-8 string, a font and the settings of a text become quads (four
// vertices each, in the text's local space around its pivot) over the font's glyph atlas.
// One quad for each visible glyph and one for each <quad> tag; markup, line feeds and
// white space make none. Beside the quads: the lines, each character's cursor position,
// and for each character of the string (a code point, markup included) the quad that
// draws it, or -1.
//
// Rich text (when on): <b> <i> <size=N> <color=#RRGGBB> <color=#RRGGBBAA> <color=name>,
// their closing tags, and <quad size=N width=W height=H .../> (an empty quad of N pixels'
// height and N*W/H width). A tag that is not one of these stays text.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/content/font.h"
#include "engine/ui/text.h"
#include "engine/ui/vertex_helper.h"

namespace engine {

class Texture2D;
struct Glyph;

struct TextGenerationSettings {
  std::shared_ptr<Font> font;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1.0f;
  bool richText = true;
  TextAnchor textAnchor = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  glm::vec4 color{1.0f};
  glm::vec2 generationExtents{0.0f};  // the rectangle's size
  glm::vec2 pivot{0.5f, 0.5f};
};

struct UILineInfo {
  int startCharIdx = 0;  // the first character of the line
  int height = 0;        // pixels, before line spacing
  float topY = 0;        // the line's top edge in local space
};

struct UICharInfo {
  glm::vec2 cursorPos{0.0f};  // the pen's position at the character: x, and the line's top
  float charWidth = 0;        // its advance (0 for markup)
};

class TextGenerator {
 public:
  // Lays the text out; without a usable font nothing is laid out and it returns false.
  bool Populate(std::string_view text, const TextGenerationSettings& settings);
  // Width of the widest line without wrapping; height of all lines wrapped to the width.
  float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
  float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);
  // Length of the markup tag the rich-text reader takes at cps[i] (through its '>'), or 0
  // when none starts there: what a rich text shows as style rather than characters.
  static size_t MarkupLength(std::u32string_view cps, size_t i);

  const std::vector<UIVertex>& verts() const { return verts_; }  // four per quad
  int quadCount() const { return static_cast<int>(verts_.size() / 4); }
  const std::vector<UILineInfo>& lines() const { return lines_; }
  int lineCount() const { return static_cast<int>(lines_.size()); }
  // One per code point of the text.
  const std::vector<UICharInfo>& characters() const { return chars_; }
  int characterCount() const { return static_cast<int>(chars_.size()); }
  const std::vector<int>& characterQuads() const { return charQuads_; }
  int fontSizeUsedForBestFit() const { return fontSizeUsed_; }
  // The laid-out block's size (widest line, all visible lines).
  glm::vec2 size() const { return size_; }

  std::shared_ptr<Texture2D> texture() const;
  uint32_t atlasGeneration() const { return generation_; }

 private:
  enum class Kind : uint8_t { Glyph, Space, Newline, Quad, Markup };
  struct Item {
    char32_t ch = 0;
    Kind kind = Kind::Glyph;
    int size = 0;  // a <size> tag's, else 0: the base size
    FontStyle style = FontStyle::Normal;
    glm::vec4 color{1.0f};
    bool tagColor = false;   // inside a <color> tag: its colour replaces the text's
    float quadRatio = 1.0f;  // width over height of a <quad>
    float advance = 0;
    Glyph* glyph = nullptr;
  };
  struct Line {
    int begin = 0, end = 0;  // items [begin, end)
    float width = 0;
    int height = 0, ascent = 0;
  };
  void Parse(std::string_view text, const TextGenerationSettings& s);
  // Advances of the items at the base size; with `place`, their glyphs drawn into the atlas too.
  void Measure(int baseSize, const TextGenerationSettings& s, bool place);
  void BreakLines(float width, bool wrap);
  float TotalHeight(float lineSpacing) const;
  bool Emit(const TextGenerationSettings& s);

  std::shared_ptr<Font> font_;
  std::vector<Item> items_;
  std::vector<std::pair<char32_t, int>> freshGlyphs_;  // Measure's scratch: glyphs new to the atlas
  std::vector<Line> lineSpans_;
  std::vector<UIVertex> verts_;
  std::vector<UILineInfo> lines_;
  std::vector<UICharInfo> chars_;
  std::vector<int> charQuads_;
  glm::vec2 size_{0.0f};
  int fontSizeUsed_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace engine
