#pragma once
// A text: UTF-8 string, font, size, style, alignment within the rectangle, line spacing and
// overflow, and whether markup tags (<color>, <b>, <size>, <quad>...) are read as markup.
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/graphic.h"

namespace engine {

class Font;
class TextGenerator;
struct TextGenerationSettings;

enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };
enum class TextFontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

class Text : public Graphic {
 public:
  COVE_TYPE_NAME(Text)
  Text();
  ~Text() override;

  const std::string& text() const { return text_; }
  void SetText(std::string text);
  std::shared_ptr<Font> font() const;
  void SetFont(std::shared_ptr<Font> font);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  TextFontStyle fontStyle() const { return fontStyle_; }
  void SetFontStyle(TextFontStyle style);
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a);
  bool supportRichText() const { return supportRichText_; }
  void SetSupportRichText(bool on);
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float s);
  HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
  void SetHorizontalOverflow(HorizontalWrapMode m);
  VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
  void SetVerticalOverflow(VerticalWrapMode m);
  // Best fit: the largest size between the two that lets the whole text fit.
  bool resizeTextForBestFit() const { return bestFit_; }
  void SetResizeTextForBestFit(bool on);
  int resizeTextMinSize() const { return bestFitMin_; }
  void SetResizeTextMinSize(int size);
  int resizeTextMaxSize() const { return bestFitMax_; }
  void SetResizeTextMaxSize(int size);

  // The layout of the last mesh rebuild (lines, characters, their quads).
  const TextGenerator& cachedTextGenerator();
  // The same layout without a rebuild: what mesh modifiers read while the mesh is built.
  const TextGenerator& currentLayout() const { return *generator_; }
  // The size the text wants: its widest line unwrapped, its height wrapped to the rectangle.
  float preferredWidth();
  float preferredHeight();

  std::shared_ptr<Texture2D> mainTexture() const override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
  bool MeshStale() const override;
  // Lays out `text` (not necessarily the stored one: rich-text components lay out their
  // rewritten string) into the mesh, one quad per generator quad in order, so quad q of
  // generator() owns vertices 4q to 4q + 3 of the mesh.
  void PopulateText(VertexHelper& vh, std::string_view text);
  TextGenerator& generator() { return *generator_; }

 private:
  TextGenerationSettings GenerationSettings() const;

  std::string text_;
  std::shared_ptr<Font> font_;
  int fontSize_ = 14;
  TextFontStyle fontStyle_ = TextFontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool supportRichText_ = true;
  float lineSpacing_ = 1.0f;
  HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
  bool bestFit_ = false;
  int bestFitMin_ = 10;
  int bestFitMax_ = 40;
  std::unique_ptr<TextGenerator> generator_;
};

// Every text (and every component derived from one) has these, in templates and scripts.
template <class D>
void Describe(D& d, Of<Text>) {
  d.template Base<Graphic>("Graphic")
      .template Property<&Text::text, &Text::SetText>("text")
      // Fonts are not shared from themselves, so scripts cannot hand one back.
      .TemplateOnly()
      .template Property<&Text::font, &Text::SetFont>("font")
      .template Property<&Text::fontSize, &Text::SetFontSize>("fontSize")
      .template Property<&Text::fontStyle, &Text::SetFontStyle>("fontStyle")
      .template Property<&Text::alignment, &Text::SetAlignment>("alignment")
      .template Property<&Text::supportRichText, &Text::SetSupportRichText>("supportRichText")
      .template Property<&Text::lineSpacing, &Text::SetLineSpacing>("lineSpacing")
      .template Property<&Text::horizontalOverflow, &Text::SetHorizontalOverflow>("horizontalOverflow")
      .template Property<&Text::verticalOverflow, &Text::SetVerticalOverflow>("verticalOverflow")
      .template Property<&Text::resizeTextForBestFit, &Text::SetResizeTextForBestFit>("resizeTextForBestFit")
      .template Property<&Text::resizeTextMinSize, &Text::SetResizeTextMinSize>("resizeTextMinSize")
      .template Property<&Text::resizeTextMaxSize, &Text::SetResizeTextMaxSize>("resizeTextMaxSize");
}

}  // namespace engine
