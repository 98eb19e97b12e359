#pragma once
// Input fields: an editable line (or lines) of text. Pressing or selecting a usable field
// focuses it; while focused it takes the frame's typed text and keys (from the window's text
// input or injected ones): characters are inserted at the caret if the content type accepts
// them and the character limit (in characters, 0 for none) leaves room; backspace and delete
// remove one, the arrows, home and end move the caret. Return ends the edit of a single-line
// field (and of a multi-line one that submits), escape ends it and restores the text it had
// when the edit began. Every change of the text tells the text-changed listeners, the end of
// an edit (also by losing the selection) the end-edit listeners.
// The text component shows the text (masked for passwords and PINs); the placeholder shows
// while the text is empty. While focused the field draws a blinking caret, or the selection:
// pressing a focused field puts the caret under the pointer, dragging selects, and shift with
// the arrows, home and end extends the selection; typing replaces it, backspace and delete
// remove it.
#include <algorithm>
#include <string>

#include <glm/vec2.hpp>

#include "engine/ui/button.h"

namespace engine {

class Camera;
class InputCaret;
class Text;

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public IUpdateSelectedHandler,
                   public IBeginDragHandler,
                   public IDragHandler {
 public:
  COVE_TYPE_NAME(InputField)

  enum class ContentType {
    Standard = 0,
    Autocorrected = 1,
    IntegerNumber = 2,
    DecimalNumber = 3,
    Alphanumeric = 4,
    Name = 5,
    EmailAddress = 6,
    Password = 7,
    Pin = 8,
    Custom = 9
  };
  enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

  const std::string& text() const { return text_; }
  // Keeps what the content type and the limit allow; tells the listeners when it changes.
  void SetText(const std::string& text) { Assign(text, true); }
  void SetTextWithoutNotify(const std::string& text) { Assign(text, false); }
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit);
  ContentType contentType() const { return contentType_; }
  void SetContentType(ContentType type);
  LineType lineType() const { return lineType_; }
  void SetLineType(LineType type) { lineType_ = type; }
  bool multiLine() const { return lineType_ != LineType::SingleLine; }
  char32_t asteriskChar = U'*';

  // In characters from the start of the text.
  int caretPosition() const { return caret_; }
  // Moves the caret and drops the selection.
  void SetCaretPosition(int position);
  // The selection runs from the anchor to the caret (either way round).
  int selectionAnchorPosition() const { return anchor_; }
  bool hasSelection() const { return anchor_ != caret_; }
  int selectionStart() const { return std::min(anchor_, caret_); }
  int selectionEnd() const { return std::max(anchor_, caret_); }
  void SetSelection(int anchor, int caret);
  void SelectAll() { SetSelection(0, static_cast<int>(chars_.size())); }
  // The character place (0..length) nearest the screen point, on the shown text.
  int IndexAt(glm::vec2 screenPoint, const Camera* eventCamera);
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerClick(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnSelect(BaseEventData& data) override;
  void OnDeselect(BaseEventData& data) override;
  void OnUpdateSelected(BaseEventData& data) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Assign(const std::string& text, bool notify);
  // Whether the character may go in at `pos` of `current` (the content type's rule).
  bool Accepts(char32_t ch, const std::u32string& current, size_t pos) const;
  bool TakeKey(KeyCode key);  // false: the edit ended
  void Insert(const std::string& utf8);
  void Changed(std::u32string next, int caret);
  void ShowText();
  // Deletes the selection from `next` (a copy of the text); returns where the caret goes.
  size_t EraseSelection(std::u32string& next) const;
  void MoveCaret(int position, bool extend);
  // Shows the caret (making its graphic on first focus) and restarts its blink.
  void RefreshCaret();

  std::string text_;
  std::u32string chars_;
  std::string original_;  // the text when the edit began, for escape
  int characterLimit_ = 0;
  ContentType contentType_ = ContentType::Standard;
  LineType lineType_ = LineType::SingleLine;
  int caret_ = 0;
  int anchor_ = 0;
  bool focused_ = false;
  Ref<InputCaret> caretGraphic_;
};

template <class D>
void Describe(D& d, Of<InputField>) {
  d.template Base<Selectable>("Selectable")
      .template Property<&InputField::characterLimit, &InputField::SetCharacterLimit>("characterLimit")
      .template Property<&InputField::contentType, &InputField::SetContentType>("contentType")
      .template Property<&InputField::lineType, &InputField::SetLineType>("lineType")
      .TemplateOnly()
      .template Property<&InputField::text, &InputField::SetTextWithoutNotify>("text")
      .ScriptOnly()
      .template Property<&InputField::text, &InputField::SetText>("text")
      .template Reference<&InputField::textComponent>("textComponent")
      .template Reference<&InputField::placeholder>("placeholder")
      .template Property<&InputField::isFocused>("isFocused")
      .template Method<&InputField::ActivateInputField>("ActivateInputField")
      .template Method<&InputField::DeactivateInputField>("DeactivateInputField");
}

}  // namespace engine
