/*
 * Turns a UTF-8 string into positioned, textured quads for one rectangle, with line and character
 * records beside them. Populate drives it: Parse makes one item per decoded character with its
 * style resolved, Measure gives the items advances from the font's glyph atlas, BreakLines cuts
 * them into line ranges, and Emit writes the vertices. The steps share items_ and lineSpans_ and
 * must run in that order, since each reads what the one before left there. Markup characters stay
 * in the item list with no width, so an index into the items, chars_ or charQuads_ means the same
 * character of the decoded string.
 */
#include "engine/ui/text_generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include <glm/common.hpp>

#include "engine/content/texture2d.h"
#include "engine/core/ascii.h"
#include "engine/ui/glyph_atlas.h"

namespace engine {

namespace {

// Counted from the '<': the '>' may stand at most this many characters after it, so a tag's body
// has up to 127 characters.
constexpr size_t kMaxTagLength = 128;
constexpr float kItalicSlant = 0.2f;  // synthetic italic: x shift per pixel above the baseline

// A line may break after any of these. '\n' also passes the last test, which is why Parse checks
// for a newline before it asks here.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0 || c == '\r' || c < 0x20; }

// Scripts written without spaces between words: a line may break before and after each.
bool IsWide(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Closing punctuation never starts a line.
bool NoBreakBefore(char32_t c) {
  // The literal's closing null is part of the array; the loop skips it so that a null character in
  // the text is not taken for a closer.
  static constexpr char32_t kClosers[] = U"，。、；：！？）」』》〉】”’,.;:!?)]}%";
  for (char32_t k : kClosers)
    if (k && k == c) return true;
  return false;
}

FontStyle Combine(bool bold, bool italic) {
  if (bold && italic) return FontStyle::BoldAndItalic;
  if (bold) return FontStyle::Bold;
  return italic ? FontStyle::Italic : FontStyle::Normal;
}

// The ASCII name lower-cased; empty when it holds anything else (no tag has such a name).
std::string Lower(std::u32string_view s) {
  // One non-ASCII character anywhere, even in an attribute's value, empties the whole result, and
  // ReadTag then treats the tag as plain text. Values are lower-cased too, so "Red" and "#FF0000"
  // match as their small-letter forms.
  std::string out;
  for (char32_t c : s) {
    if (c > 0x7F) return {};
    out.push_back(AsciiLower(static_cast<char>(c)));
  }
  return out;
}

// Strips one pair of matching quotes. A lone or mismatched quote stays and makes the number or
// colour parse fail later.
std::string Unquote(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// The whole string must be a finite number: "12px", "inf" and "" are refused. `out` may have been
// written even when this returns false ("12px" leaves 12 there), so callers must look at the
// result first.
bool ParseNumber(const std::string& s, float& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool ParseColor(const std::string& v, glm::vec4& out) {
  static const struct {
    const char* name;
    uint32_t rgba;
  } kNamed[] = {{"aqua", 0x00ffffff},   {"black", 0x000000ff},     {"blue", 0x0000ffff},    {"brown", 0xa52a2aff},
                {"cyan", 0x00ffffff},   {"darkblue", 0x0000a0ff},  {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},
                {"grey", 0x808080ff},   {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},    {"magenta", 0xff00ffff},
                {"maroon", 0x800000ff}, {"navy", 0x000080ff},      {"olive", 0x808000ff},   {"orange", 0xffa500ff},
                {"purple", 0x800080ff}, {"red", 0xff0000ff},       {"silver", 0xc0c0c0ff},  {"teal", 0x008080ff},
                {"white", 0xffffffff},  {"yellow", 0xffff00ff}};
  // Packed as red, green, blue, alpha from the highest byte down, the same layout as the table
  // above.
  uint32_t rgba = 0;
  if (!v.empty() && v[0] == '#') {
    // '#' with six digits, or eight when alpha is given; the short three-digit form is refused.
    if (v.size() != 7 && v.size() != 9) return false;
    auto [p, ec] = std::from_chars(v.data() + 1, v.data() + v.size(), rgba, 16);
    if (ec != std::errc() || p != v.data() + v.size()) return false;
    // Six digits mean opaque: "#ff8000" reads as 0xff8000 and becomes 0xff8000ff.
    if (v.size() == 7) rgba = (rgba << 8) | 0xff;
  } else {
    auto it = std::find_if(std::begin(kNamed), std::end(kNamed), [&](const auto& n) { return v == n.name; });
    if (it == std::end(kNamed)) return false;
    rgba = it->rgba;
  }
  out = {((rgba >> 24) & 0xff) / 255.0f, ((rgba >> 16) & 0xff) / 255.0f, ((rgba >> 8) & 0xff) / 255.0f,
         (rgba & 0xff) / 255.0f};
  return true;
}

// The style in force at a point of a rich text.
struct Markup {
  // Counts rather than flags, so nested tags work: in <b><b>x</b>y</b> the y is still bold. Sizes
  // and colours are stacks whose last entry is in force. Each kind is tracked apart from the
  // others, so tags of different kinds may overlap without nesting.
  int bold = 0, italic = 0;
  std::vector<int> sizes;
  std::vector<glm::vec4> colors;
};

// For a quad, size 0 means that the tag gave none and the size in force around it applies.
struct Tag {
  enum Type { None, Bold, EndBold, Italic, EndItalic, Size, EndSize, Color, EndColor, Quad } type = None;
  int size = 0;
  glm::vec4 color{1.0f};
  float quadRatio = 1.0f;
};

// Reads the tag between '<' and '>' (exclusive); None when it is not one we know.
Tag ReadTag(std::u32string_view body) {
  Tag t;
  std::string s = Lower(body);
  if (s.empty()) return t;
  if (s == "b")
    t.type = Tag::Bold;
  else if (s == "/b")
    t.type = Tag::EndBold;
  else if (s == "i")
    t.type = Tag::Italic;
  else if (s == "/i")
    t.type = Tag::EndItalic;
  else if (s == "/size")
    t.type = Tag::EndSize;
  else if (s == "/color")
    t.type = Tag::EndColor;
  else if (s.rfind("size=", 0) == 0) {
    // A size that is not a positive number leaves the type None, so the tag is shown as ordinary
    // text.
    float v = 0;
    if (ParseNumber(Unquote(s.substr(5)), v) && v > 0) {
      t.type = Tag::Size;
      // Clamped before rounding, so a huge number cannot overflow the integer and 0.3 becomes 1
      // rather than 0.
      t.size = static_cast<int>(std::lround(std::clamp(v, 1.0f, static_cast<float>(GlyphAtlas::kMaxPixelSize))));
    }
  } else if (s.rfind("color=", 0) == 0) {
    if (ParseColor(Unquote(s.substr(6)), t.color)) t.type = Tag::Color;
  } else if (s.rfind("quad", 0) == 0 && (s.size() == 4 || s[4] == ' ' || s[4] == '/')) {
    // Drops the slash of a self-closing tag, which would otherwise stick to the last attribute and
    // spoil its number.
    if (s.back() == '/') s.pop_back();
    float size = 0, w = 1, h = 1;
    size_t pos = 4;
    while (pos < s.size()) {
      while (pos < s.size() && s[pos] == ' ') ++pos;
      // Attributes are split at spaces, even inside quotes. Setting pos to the end found is what
      // moves the loop on, also for the empty piece that trailing spaces leave.
      size_t end = s.find(' ', pos);
      if (end == std::string::npos) end = s.size();
      std::string attr = s.substr(pos, end - pos);
      pos = end;
      size_t eq = attr.find('=');
      if (eq == std::string::npos) continue;
      std::string key = attr.substr(0, eq);
      float v = 0;
      // An attribute that cannot be read keeps its default and the tag still counts as a quad,
      // unlike size and color, where a bad value rejects the tag.
      if (!ParseNumber(Unquote(attr.substr(eq + 1)), v)) continue;
      if (key == "size")
        size = v;
      else if (key == "width")
        w = v;
      else if (key == "height")
        h = v;
    }
    t.type = Tag::Quad;
    t.size = size > 0
                 ? static_cast<int>(std::lround(std::clamp(size, 1.0f, static_cast<float>(GlyphAtlas::kMaxPixelSize))))
                 : 0;
    // Width over height: <quad size=20 width=2/> gives ratio 2, which Measure turns into an
    // advance of 40 and Emit into a height of 20. A side of zero or less falls back to a square.
    t.quadRatio = w > 0 && h > 0 ? std::clamp(w / h, 0.01f, 100.0f) : 1.0f;
  }
  return t;
}

// The '>' that closes a tag opened by the '<' at cps[i], or npos. It is looked for only a
// tag's length ahead: a line of many '<' must not scan to its end for each.
size_t TagEnd(std::u32string_view cps, size_t i) {
  return cps.substr(0, std::min(cps.size(), i + kMaxTagLength + 1)).find(U'>', i + 1);
}

}  // namespace

std::shared_ptr<Texture2D> TextGenerator::texture() const { return font_ ? GlyphAtlas::For(font_).texture() : nullptr; }

// How many characters, brackets included, the markup at cps[i] takes: 3 for "<b>", 0 when it would
// be drawn as text. It uses the same TagEnd and ReadTag as Parse, so the two agree on what a tag
// is; whether rich text is switched on is left to the caller.
size_t TextGenerator::MarkupLength(std::u32string_view cps, size_t i) {
  if (i >= cps.size() || cps[i] != U'<') return 0;
  const size_t close = TagEnd(cps, i);
  if (close == std::u32string_view::npos) return 0;
  return ReadTag(cps.substr(i + 1, close - i - 1)).type == Tag::None ? 0 : close - i + 1;
}

void TextGenerator::Parse(std::string_view text, const TextGenerationSettings& s) {
  const std::u32string cps = Font::DecodeUtf8(text);
  // One item per code point, not per byte, tags included.
  items_.assign(cps.size(), Item{});
  const bool baseBold = s.fontStyle == FontStyle::Bold || s.fontStyle == FontStyle::BoldAndItalic;
  const bool baseItalic = s.fontStyle == FontStyle::Italic || s.fontStyle == FontStyle::BoldAndItalic;
  Markup m;
  for (size_t i = 0; i < cps.size(); ++i) {
    char32_t c = cps[i];
    Item& it = items_[i];
    it.ch = c;
    if (s.richText && c == '<') {
      const size_t close = TagEnd(cps, i);
      if (close != std::u32string::npos) {
        Tag t = ReadTag(std::u32string_view(cps).substr(i + 1, close - i - 1));
        if (t.type != Tag::None) {
          switch (t.type) {
            case Tag::Bold:
              ++m.bold;
              break;
            case Tag::EndBold:
              // A closing tag with nothing open is still hidden as markup but changes nothing; the
              // count must not go below zero, or the next opening tag would have no effect.
              m.bold = std::max(0, m.bold - 1);
              break;
            case Tag::Italic:
              ++m.italic;
              break;
            case Tag::EndItalic:
              m.italic = std::max(0, m.italic - 1);
              break;
            case Tag::Size:
              m.sizes.push_back(t.size);
              break;
            case Tag::EndSize:
              if (!m.sizes.empty()) m.sizes.pop_back();
              break;
            case Tag::Color:
              m.colors.push_back(t.color);
              break;
            case Tag::EndColor:
              if (!m.colors.empty()) m.colors.pop_back();
              break;
            default:
              break;
          }
          for (size_t k = i; k <= close; ++k) items_[k].kind = Kind::Markup, items_[k].ch = cps[k];
          if (t.type == Tag::Quad) {  // the tag's last character carries the quad
            Item& q = items_[close];
            q.kind = Kind::Quad;
            // The quad's own size, else the innermost size tag, else 0 for the base size.
            q.size = t.size ? t.size : (m.sizes.empty() ? 0 : m.sizes.back());
            q.quadRatio = t.quadRatio;
          }
          // The loop's own increment then steps past the '>'.
          i = close;
          continue;
        }
      }
    }
    // A '<' that opens no known tag also arrives here and becomes a glyph, and the characters
    // after it are read one by one.
    it.kind = c == '\n' ? Kind::Newline : IsSpace(c) ? Kind::Space : Kind::Glyph;
    // 0 stands for the base size, which is not known yet: a best fit tries several over the same
    // items, so the text is parsed just once.
    it.size = m.sizes.empty() ? 0 : m.sizes.back();
    // Tags can add to the component's own style but not take it away: </b> in a text that is bold
    // throughout leaves it bold.
    it.style = Combine(baseBold || m.bold > 0, baseItalic || m.italic > 0);
    it.tagColor = !m.colors.empty();
    it.color = it.tagColor ? m.colors.back() : glm::vec4(1.0f);
  }
}

// Sets each item's advance for one base size. With `place` the glyphs are also readied for
// drawing; without it only their metrics are asked for, which keeps the trial sizes of a best fit
// out of the atlas.
void TextGenerator::Measure(int baseSize, const TextGenerationSettings& s, bool place) {
  GlyphAtlas& atlas = GlyphAtlas::For(font_);
  if (place) {
    // Room for the glyphs new to the atlas at once, rather than growing it step by step.
    std::vector<std::pair<char32_t, int>>& fresh = freshGlyphs_;
    fresh.clear();
    for (const Item& it : items_) {
      const int size = it.size ? it.size : baseSize;
      if (it.kind == Kind::Glyph && !atlas.IsPlaced(it.ch, size, it.style))
        fresh.emplace_back(it.ch, size * 4 + static_cast<int>(it.style));
    }
    std::sort(fresh.begin(), fresh.end());
    fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());
    int64_t pixels = 0;
    for (const auto& [ch, sizeAndStyle] : fresh)
      pixels += static_cast<int64_t>(sizeAndStyle / 4 + 1) * (sizeAndStyle / 4 + 1);
    atlas.ReserveFor(pixels);
  }
  for (Item& it : items_) {
    int size = it.size ? it.size : baseSize;
    // Cleared first because the items are measured again for each trial size; a null glyph is what
    // later steps take as nothing to draw.
    it.glyph = nullptr;
    switch (it.kind) {
      case Kind::Markup:
      case Kind::Newline:
        it.advance = 0;
        break;
      case Kind::Quad:
        it.advance = std::round(static_cast<float>(size) * it.quadRatio);
        break;
      case Kind::Space:
        // A tab is as wide as four spaces, with no tab stops; other control characters take no
        // room.
        it.advance = it.ch == '\t'  ? 4.0f * static_cast<float>(atlas.Metrics(' ', size, it.style).advance)
                     : it.ch < 0x20 ? 0.0f
                                    : static_cast<float>(atlas.Metrics(it.ch, size, it.style).advance);
        break;
      case Kind::Glyph:
        it.glyph = place ? &atlas.Prepared(it.ch, size, it.style) : &atlas.Metrics(it.ch, size, it.style);
        it.advance = static_cast<float>(it.glyph->advance);
        break;
    }
  }
  (void)s;
}

// Greedy breaking into half-open ranges that cover the items without gaps. With advances of 10 and
// a width of 42, "ab cd" reaches 40 at the c; the d would make 50, so the line ends after the
// space as [0, 3), x restarts at 10 for the c carried over, and the rest becomes [3, 5).
void TextGenerator::BreakLines(float width, bool wrap) {
  lineSpans_.clear();
  const int n = static_cast<int>(items_.size());
  int begin = 0, lastBreak = -1;
  float x = 0;
  auto endLine = [&](int end) {
    Line l;
    l.begin = begin;
    l.end = end;
    lineSpans_.push_back(l);
    begin = end;
    lastBreak = -1;
  };
  for (int i = 0; i < n; ++i) {
    const Item& it = items_[i];
    if (it.kind == Kind::Newline) {
      // The newline belongs to the line it ends.
      endLine(i + 1);
      x = 0;
      continue;
    }
    if (it.kind == Kind::Markup) continue;
    const bool wide = it.kind == Kind::Glyph && IsWide(it.ch);
    if (wide && i > begin && !NoBreakBefore(it.ch)) lastBreak = i;
    // Spaces never force a break; they hang past the edge. The x > 0 test lets a character wider
    // than the rectangle stand on a line of its own instead of producing empty lines before it.
    if (wrap && it.kind != Kind::Space && x > 0 && x + it.advance > width + 0.01f) {
      // With no break opportunity on this line, a long word is cut right before the character that
      // does not fit.
      int at = lastBreak > begin ? lastBreak : i;
      endLine(at);
      x = 0;
      for (int k = at; k < i; ++k) x += items_[k].advance;
    }
    x += it.advance;
    if (it.kind == Kind::Space || (wide && i + 1 < n && !NoBreakBefore(items_[i + 1].ch))) lastBreak = i + 1;
  }
  // Empty text still gets one line, and a final newline opens an empty one: "a\n" gives [0, 2) and
  // [2, 2).
  if (begin < n || lineSpans_.empty() || items_.back().kind == Kind::Newline) endLine(n);
}

float TextGenerator::TotalHeight(float lineSpacing) const {
  float h = 0;
  for (const Line& l : lineSpans_) h += static_cast<float>(l.height) * lineSpacing;
  return h;
}

// Rebuilds everything from scratch. Without a usable font it returns false with the results
// already emptied, so nothing of an earlier text remains.
bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& s) {
  verts_.clear();
  lines_.clear();
  chars_.clear();
  charQuads_.clear();
  size_ = {0, 0};
  font_ = s.font && !s.font->IsDestroyed() ? s.font : nullptr;
  if (!font_) return false;
  GlyphAtlas& atlas = GlyphAtlas::For(font_);
  Parse(text, s);
  const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  const glm::vec2 extents = glm::max(s.generationExtents, glm::vec2(0.0f));

  // A layout at the size drawn places its glyphs as it measures them (one load each); the
  // trial sizes of a best fit only measure.
  auto layout = [&](int baseSize, bool place) {
    Measure(baseSize, s, place);
    BreakLines(extents.x, wrap);
    for (Line& l : lineSpans_) {
      l.width = 0;
      l.height = 0;
      l.ascent = 0;
      float trailing = 0;
      for (int k = l.begin; k < l.end; ++k) {
        const Item& it = items_[k];
        if (it.kind == Kind::Markup || it.kind == Kind::Newline) continue;
        int size = it.size ? it.size : baseSize;
        l.height = std::max(l.height, atlas.LineHeight(size));
        l.ascent = std::max(l.ascent, atlas.Ascent(size));
        l.width += it.advance;
        // Sums the spaces since the last visible character; markup in between does not reset it.
        trailing = it.kind == Kind::Space ? trailing + it.advance : 0;
      }
      l.width -= trailing;  // spaces at the end of a line do not count for its alignment
      // A line with nothing measurable on it, such as a blank one, takes the base size's height so
      // that it still holds its place.
      if (l.height == 0) {
        l.height = atlas.LineHeight(baseSize);
        l.ascent = atlas.Ascent(baseSize);
      }
    }
  };

  int baseSize = GlyphAtlas::ClampSize(s.fontSize > 0 ? s.fontSize : font_->fontSize());
  if (s.resizeTextForBestFit) {
    int lo = GlyphAtlas::ClampSize(std::min(s.resizeTextMinSize, s.resizeTextMaxSize));
    int hi = GlyphAtlas::ClampSize(std::max(s.resizeTextMinSize, s.resizeTextMaxSize));
    // The smallest size stands if none fits. The binary search relies on smaller sizes fitting
    // whenever a larger one does: from 10 to 40 it tries 25, then 32 or 33 if that fits, or 17 if
    // not. Characters inside size tags keep their own size throughout.
    int best = lo;
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      layout(mid, false);
      float widest = 0;
      for (const Line& l : lineSpans_) widest = std::max(widest, l.width);
      // When wrapping, the lines are already broken to the width, so height alone decides.
      if (TotalHeight(s.lineSpacing) <= extents.y + 0.01f && (wrap || widest <= extents.x + 0.01f)) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    baseSize = best;
  }
  // Needed after a best fit too: the items and lines still hold the last size tried, which may not
  // be the best one.
  layout(baseSize, true);
  fontSizeUsed_ = baseSize;

  // The glyph bitmaps first: the atlas may grow or be cleared while they are drawn, and the
  // texture coordinates are taken from its final size.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // If any glyph could not be placed, the whole set is gone through once more. One that is still
    // not placed after that is left out by Emit, though its advance still counts.
    bool ok = true;
    for (Item& it : items_)
      if (it.glyph && !atlas.Place(*it.glyph, it.ch, it.size ? it.size : baseSize, it.style)) ok = false;
    if (ok) break;
  }
  // Taken after the last placement, so that it belongs to the atlas state Emit reads its texture
  // coordinates from.
  generation_ = atlas.generation();
  return Emit(s);
}

bool TextGenerator::Emit(const TextGenerationSettings& s) {
  GlyphAtlas& atlas = GlyphAtlas::For(font_);
  const glm::vec2 extents = glm::max(s.generationExtents, glm::vec2(0.0f));
  // Positions are relative to the pivot with y upwards: a 200 by 100 rectangle with its pivot in
  // the middle has left -100 and top 50.
  const float left = -s.pivot.x * extents.x;
  const float top = (1.0f - s.pivot.y) * extents.y;
  const int anchor = static_cast<int>(s.textAnchor);
  // The anchors count row by row, three to a row: 5 (MiddleRight) gives 5 % 3 = 2, so alignX 1,
  // and 5 / 3 = 1, so alignY 0.5.
  const float alignX = static_cast<float>(anchor % 3) * 0.5f;
  const float alignY = static_cast<float>(anchor / 3) * 0.5f;

  // Lines that fit (all of them when the text may overflow vertically).
  size_t visible = lineSpans_.size();
  if (s.verticalOverflow == VerticalWrapMode::Truncate) {
    float h = 0;
    visible = 0;
    for (const Line& l : lineSpans_) {
      if (h + static_cast<float>(l.height) > extents.y + 0.5f) break;
      h += static_cast<float>(l.height) * s.lineSpacing;
      ++visible;
    }
  }
  float total = 0, widest = 0;
  for (size_t k = 0; k < visible; ++k) {
    total += static_cast<float>(lineSpans_[k].height) * s.lineSpacing;
    widest = std::max(widest, lineSpans_[k].width);
  }
  // Covers the visible lines only, so a caller that wants the whole text's size must let it
  // overflow vertically.
  size_ = {widest, total};

  chars_.assign(items_.size(), UICharInfo{});
  // -1 marks a character without a quad: spaces, markup, glyphs with no bitmap, and lines cut off.
  charQuads_.assign(items_.size(), -1);
  const float invW = atlas.width() > 0 ? 1.0f / static_cast<float>(atlas.width()) : 0.0f;
  const float invH = atlas.height() > 0 ? 1.0f / static_cast<float>(atlas.height()) : 0.0f;
  // Rounded, like the pen's start and the step between lines, to keep lines on whole units. Text
  // taller than the rectangle makes the difference negative, so middle or lower alignment starts
  // it above the top.
  float y = std::round(top - (extents.y - total) * alignY);
  glm::vec2 pen{left, y};
  for (size_t k = 0; k < visible; ++k) {
    const Line& l = lineSpans_[k];
    lines_.push_back({l.begin, l.height, y});
    const float baseline = y - static_cast<float>(l.ascent);
    pen = {std::round(left + (extents.x - l.width) * alignX), y};
    for (int i = l.begin; i < l.end; ++i) {
      const Item& it = items_[i];
      chars_[i] = {pen, it.advance};
      // A colour tag gives its characters its own colour (a blue link stays blue on dark
      // text); the text's alpha still applies, so fading a text fades its tagged parts too.
      const glm::vec4 color = it.tagColor ? glm::vec4(glm::vec3(it.color), it.color.a * s.color.a) : it.color * s.color;
      if (it.kind == Kind::Quad) {
        // Undoes the ratio to get the height back from the rounded advance. The quad stands on the
        // baseline with zero colour and the full 0..1 texture range: it reserves room without
        // showing a glyph.
        float h = it.advance / it.quadRatio;
        charQuads_[i] = quadCount();
        const UIVertex q[4] = {{{pen.x, baseline, 0}, glm::vec4(0.0f), {0, 0}},
                               {{pen.x, baseline + h, 0}, glm::vec4(0.0f), {0, 1}},
                               {{pen.x + it.advance, baseline + h, 0}, glm::vec4(0.0f), {1, 1}},
                               {{pen.x + it.advance, baseline, 0}, glm::vec4(0.0f), {1, 0}}};
        verts_.insert(verts_.end(), q, q + 4);
      } else if (it.glyph && it.glyph->placed && it.glyph->width > 0 && it.glyph->height > 0) {
        const Glyph& g = *it.glyph;
        const float x0 = pen.x + static_cast<float>(g.left), x1 = x0 + static_cast<float>(g.width);
        const float y1 = baseline + static_cast<float>(g.top), y0 = y1 - static_cast<float>(g.height);
        const float u0 = static_cast<float>(g.atlasX) * invW, u1 = static_cast<float>(g.atlasX + g.width) * invW;
        // Atlas rows count downwards while v counts upwards: a glyph at row 64 of a 256 high atlas
        // has its top edge at 0.75.
        const float v1 = 1.0f - static_cast<float>(g.atlasY) * invH;
        const float v0 = 1.0f - static_cast<float>(g.atlasY + g.height) * invH;
        const bool italic = it.style == FontStyle::Italic || it.style == FontStyle::BoldAndItalic;
        // Shears the quad about the baseline: a top edge 10 above it moves 2 to the right, a
        // bottom edge 5 below it moves 1 to the left. The advance is unchanged.
        const float slantTop = italic ? (y1 - baseline) * kItalicSlant : 0.0f;
        const float slantBottom = italic ? (y0 - baseline) * kItalicSlant : 0.0f;
        charQuads_[i] = quadCount();
        // Bottom left, top left, top right, bottom right, the same corner order as the quad tag's
        // above.
        const UIVertex q[4] = {{{x0 + slantBottom, y0, 0}, color, {u0, v0}},
                               {{x0 + slantTop, y1, 0}, color, {u0, v1}},
                               {{x1 + slantTop, y1, 0}, color, {u1, v1}},
                               {{x1 + slantBottom, y0, 0}, color, {u1, v0}}};
        verts_.insert(verts_.end(), q, q + 4);
      }
      pen.x += it.advance;
    }
    y -= std::round(static_cast<float>(l.height) * s.lineSpacing);
  }
  // Characters on lines cut off below keep the pen's last place.
  for (size_t k = visible; k < lineSpans_.size(); ++k)
    for (int i = lineSpans_[k].begin; i < lineSpans_[k].end; ++i) chars_[i] = {pen, 0};
  return true;
}

// Unwrapped, so only the text's own newlines break lines and the result is the widest of them. A
// generator of its own keeps this object's current layout untouched.
float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.resizeTextForBestFit = false;
  TextGenerator g;
  g.Populate(text, s);
  return g.size().x;
}

// Keeps the caller's horizontal overflow and extents, because the width decides how many lines
// there are. Without a usable font the answer is 0.
float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
  TextGenerationSettings s = settings;
  s.verticalOverflow = VerticalWrapMode::Overflow;
  s.resizeTextForBestFit = false;
  TextGenerator g;
  g.Populate(text, s);
  return g.size().y;
}

}  // namespace engine
