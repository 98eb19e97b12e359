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
// while the text is empty.
#include <string>

#include "engine/ui/button.h"

namespace engine {

class Text;

class InputField : public Selectable, public IPointerClickHandler, public IUpdateSelectedHandler {
 public:
  COVE_TYPE_NAME(InputField)

  enum class ContentType {
    Standard = 0, Autocorrected = 1, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4, Name = 5,
    EmailAddress = 6, Password = 7, Pin = 8, Custom = 9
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
  void SetCaretPosition(int position);
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  void OnPointerClick(PointerEventData& data) override;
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

  std::string text_;
  std::u32string chars_;
  std::string original_;  // the text when the edit began, for escape
  int characterLimit_ = 0;
  ContentType contentType_ = ContentType::Standard;
  LineType lineType_ = LineType::SingleLine;
  int caret_ = 0;
  bool focused_ = false;
};

}  // namespace engine
