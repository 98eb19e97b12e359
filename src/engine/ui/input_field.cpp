/*
 * Edits text held as code points in chars_, with text_ as its UTF-8 form and caret_ and anchor_ as
 * indexes into chars_. Selecting or clicking the field starts an edit; OnUpdateSelected then feeds
 * typed entries to Insert or TakeKey until a key, a deselection or disabling ends it. Typed edits
 * are made on a copy of chars_ and handed to Changed, which updates the field and tells the
 * listeners. Text set from code goes through Assign, which filters it by the same rules as typing.
 */
#include "engine/ui/input_field.h"

#include <algorithm>

#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/utf8.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_caret.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/text.h"
#include "engine/ui/text_generator.h"

namespace engine {

namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool IsLetter(char32_t c) { return IsAsciiLetter(c) || c >= 0x80; }  // beyond ASCII: letters of other scripts

// The @ is left out because Accepts allows it only once.
constexpr std::u32string_view kEmailSymbols = U"!#$%&'*+-/=?^_`{|}~.";

}  // namespace

// The string must already be without the selection: a minus, point or @ still in it would block
// typing the same character over it.
bool InputField::Accepts(char32_t ch, const std::u32string& s, size_t pos) const {
  // Comes before the control character test, which would refuse a newline. The content type has no
  // say here.
  if (ch == U'\n' || ch == U'\r') return lineType_ == LineType::MultiLineNewline;
  if (ch < 0x20 || ch == 0x7F) return false;  // other control characters never go in
  switch (contentType_) {
    case ContentType::IntegerNumber:
      return IsDigit(ch) || (ch == U'-' && pos == 0 && s.find(U'-') == std::u32string::npos);
    case ContentType::DecimalNumber:
      if (IsDigit(ch)) return true;
      if (ch == U'-') return pos == 0 && s.find(U'-') == std::u32string::npos;
      return ch == U'.' && s.find(U'.') == std::u32string::npos;
    case ContentType::Pin:
      return IsDigit(ch);
    case ContentType::Alphanumeric:
      return IsDigit(ch) || IsAsciiLetter(ch);
    case ContentType::Name:
      // After "Ann " a second space is refused, since s[3] is no letter.
      if (IsLetter(ch)) return true;
      // One space or apostrophe between letters.
      return (ch == U' ' || ch == U'\'') && pos > 0 && IsLetter(s[pos - 1]) && (pos >= s.size() || IsLetter(s[pos]));
    case ContentType::EmailAddress:
      if (IsDigit(ch) || IsAsciiLetter(ch) || kEmailSymbols.find(ch) != std::u32string_view::npos) return true;
      return ch == U'@' && s.find(U'@') == std::u32string::npos;
    default:
      return true;
  }
}

void InputField::SetCharacterLimit(int limit) {
  // A negative limit becomes 0, which means none. Assign then cuts a text that is now too long.
  characterLimit_ = std::max(0, limit);
  Assign(text_, true);
}

void InputField::SetContentType(ContentType type) {
  contentType_ = type;
  // The line type must change before Assign runs, because Accepts reads it to drop line breaks
  // from the old text. A later change to another content type does not bring the old line type
  // back.
  if (type == ContentType::Pin || type == ContentType::IntegerNumber || type == ContentType::DecimalNumber ||
      type == ContentType::Alphanumeric || type == ContentType::Name || type == ContentType::EmailAddress ||
      type == ContentType::Password)
    lineType_ = LineType::SingleLine;
  Assign(text_, true);
}

// Rebuilds the text as if typed character by character at the end, skipping what Accepts refuses.
// For a decimal number "1.2.3" becomes "1.23"; with a limit of 3 it stops at "1.2". The argument
// may be text_ itself, so it is read to the end before text_ changes.
void InputField::Assign(const std::string& text, bool notify) {
  std::u32string kept;
  for (char32_t ch : DecodeUtf8(text, 0)) {
    if (characterLimit_ > 0 && kept.size() >= static_cast<size_t>(characterLimit_)) break;
    if (Accepts(ch, kept, kept.size())) kept.push_back(ch);
  }
  // The same characters notify nobody and leave the caret alone, but the display is still
  // refreshed: a new content type may have switched masking on or off.
  if (kept == chars_) {
    ShowText();
    return;
  }
  int caret = std::min(caret_, static_cast<int>(kept.size()));
  if (notify)
    Changed(std::move(kept), caret);
  else {
    chars_ = std::move(kept);
    text_ = EncodeUtf8(chars_);
    caret_ = anchor_ = caret;
    ShowText();
    RefreshCaret();
  }
}

void InputField::Changed(std::u32string next, int caret) {
  chars_ = std::move(next);
  text_ = EncodeUtf8(chars_);
  caret_ = anchor_ = std::clamp(caret, 0, static_cast<int>(chars_.size()));
  ShowText();
  RefreshCaret();
  // Invoked last, so a listener reading the field finds text, caret and display in step.
  onValueChanged.Invoke(text_);
}

void InputField::SetCaretPosition(int position) { SetSelection(position, position); }

void InputField::SetSelection(int anchor, int caret) {
  const int n = static_cast<int>(chars_.size());
  // Clamping lets callers step past either end: a left arrow at 0 asks for -1 and stays at 0.
  anchor_ = std::clamp(anchor, 0, n);
  caret_ = std::clamp(caret, 0, n);
  RefreshCaret();
}

// Extending keeps the anchor: from 5, shift and left give anchor 5 and caret 4, so character 4 is
// selected.
void InputField::MoveCaret(int position, bool extend) { SetSelection(extend ? anchor_ : position, position); }

// Without a selection this erases nothing and returns the caret's place, so Insert needs no
// separate case.
size_t InputField::EraseSelection(std::u32string& next) const {
  size_t from = static_cast<size_t>(selectionStart());
  next.erase(from, static_cast<size_t>(selectionEnd()) - from);
  return from;
}

void InputField::RefreshCaret() {
  if (focused_ && !caretGraphic_ && textComponent && sceneObject()) {
    // A child of the text covering its rectangle (same pivot, so the same local space).
    RectTransform* textRect = textComponent->rectTransform();
    SceneObject* o =
        sceneObject()->scene().Create(sceneObject()->GetName() + " Caret", std::make_unique<RectTransform>(), textRect);
    o->SetLayer(sceneObject()->layer());
    auto* rt = static_cast<RectTransform*>(o->transform());
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot(textRect->pivot());
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    auto* caret = o->AddComponent<InputCaret>();
    // Keeps the overlay from taking pointer events meant for the field.
    caret->raycastTarget = false;
    caret->field = this;
    caret->caretColor = textComponent->color();
    caretGraphic_ = caret;
  }
  // Also needed when focus is lost: the restart rebuilds the mesh, which then comes out empty.
  if (InputCaret* c = caretGraphic_.Get()) c->Restart();
}

int InputField::IndexAt(glm::vec2 screenPoint, const Camera* eventCamera) {
  Text* text = textComponent.Get();
  RectTransform* rt = text ? text->rectTransform() : nullptr;
  glm::vec2 local;
  if (!rt || !RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screenPoint, eventCamera, local))
    return caret_;
  const TextGenerator& gen = text->cachedTextGenerator();
  const auto& chars = gen.characters();
  const auto& lines = gen.lines();
  // The generated characters may differ in number from chars_, so the index is held within both.
  const int count = std::min(static_cast<int>(chars.size()), static_cast<int>(chars_.size()));
  if (count == 0 || lines.empty()) return 0;
  // The line under the point (the first above, the last below), then the nearest gap on it.
  size_t k = 0;
  while (k + 1 < lines.size() && local.y < lines[k].topY - static_cast<float>(lines[k].height)) ++k;
  int begin = std::min(lines[k].startCharIdx, count);
  int end = k + 1 < lines.size() ? std::min(lines[k + 1].startCharIdx, count) : count;
  for (int i = begin; i < end; ++i) {
    const UICharInfo& c = chars[static_cast<size_t>(i)];
    // The middle of a character decides: for one at x 10 and 8 wide, 13 falls before it and 15
    // moves on to the next.
    if (local.x < c.cursorPos.x + c.charWidth * 0.5f) return i;
  }
  // Past the end of a wrapped line: before its first character on the next line.
  return k + 1 < lines.size() && end > begin ? end - 1 : end;
}

void InputField::ShowText() {
  if (Text* t = textComponent.Get()) {
    bool masked = contentType_ == ContentType::Password || contentType_ == ContentType::Pin;
    // One mask character per code point keeps caret indexes valid on the shown text.
    t->SetText(masked ? EncodeUtf8(std::u32string(chars_.size(), asteriskChar)) : text_);
  }
  if (Graphic* p = placeholder.Get()) p->SetEnabled(chars_.empty());
}

void InputField::ActivateInputField() {
  if (focused_ || !isActiveAndEnabled() || !IsInteractable()) return;
  // Set before the event system is told, so that if selecting the field leads back here through
  // OnSelect, the check above ends the second call.
  focused_ = true;
  original_ = text_;
  caret_ = anchor_ = static_cast<int>(chars_.size());
  RefreshCaret();
  if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() != sceneObject())
    es->SetSelectedGameObject(sceneObject());
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the listeners run, so a nested call returns at once and the end of an edit is
  // reported once.
  focused_ = false;
  anchor_ = caret_;
  RefreshCaret();
  onEndEdit.Invoke(text_);
}

void InputField::Insert(const std::string& utf8) {
  std::u32string next = chars_;
  // The selection goes first, so its room counts towards the limit. With a limit of 5 and "ell"
  // selected in "hello", inserting "abcd" starts from "ho" at 1 and stops at "habco" with the
  // caret at 4.
  size_t at = EraseSelection(next);
  for (char32_t ch : DecodeUtf8(utf8, 0)) {
    if (characterLimit_ > 0 && next.size() >= static_cast<size_t>(characterLimit_)) break;
    if (!Accepts(ch, next, at)) continue;
    next.insert(next.begin() + static_cast<std::ptrdiff_t>(at), ch);
    ++at;
  }
  // Typing over a selection with the same text changes nothing, so only the selection is dropped
  // and no listener is called.
  if (next != chars_)
    Changed(std::move(next), static_cast<int>(at));
  else
    SetCaretPosition(static_cast<int>(at));
}

bool InputField::TakeKey(KeyCode key) {
  size_t at = static_cast<size_t>(caret_);
  const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  // Handled ahead of the switch, whose cases remove a single character beside the caret.
  if (hasSelection() && (key == KeyCode::Backspace || key == KeyCode::Delete)) {
    std::u32string next = chars_;
    size_t from = EraseSelection(next);
    Changed(std::move(next), static_cast<int>(from));
    return true;
  }
  switch (key) {
    case KeyCode::Backspace:
      if (at > 0) {
        std::u32string next = chars_;
        next.erase(at - 1, 1);
        Changed(std::move(next), caret_ - 1);
      }
      return true;
    case KeyCode::Delete:
      if (at < chars_.size()) {
        std::u32string next = chars_;
        next.erase(at, 1);
        Changed(std::move(next), caret_);
      }
      return true;
    // Without shift an arrow first collapses a selection to its side.
    case KeyCode::LeftArrow:
      // With 2..6 selected, left goes to 2 and right to 6, whichever end the caret was on.
      MoveCaret(!shift && hasSelection() ? selectionStart() : caret_ - 1, shift);
      return true;
    case KeyCode::RightArrow:
      MoveCaret(!shift && hasSelection() ? selectionEnd() : caret_ + 1, shift);
      return true;
    case KeyCode::Home:
      MoveCaret(0, shift);
      return true;
    case KeyCode::End:
      MoveCaret(static_cast<int>(chars_.size()), shift);
      return true;
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
      if (lineType_ == LineType::MultiLineNewline) {
        Insert("\n");
        return true;
      }
      DeactivateInputField();
      return false;
    case KeyCode::Escape:
      // Restoring comes before ending, so the end-edit listeners receive the restored text.
      SetText(original_);
      DeactivateInputField();
      return false;
    default:
      return true;
  }
}

void InputField::OnUpdateSelected(BaseEventData& data) {
  if (!focused_) return;
  // A listener called by Insert or TakeKey may destroy the field or end the edit, so both are
  // checked before each entry.
  Ref<InputField> self(this);
  for (const TypedInput& in : Input::typed()) {
    if (!self || !focused_) return;
    if (in.key == KeyCode::Count)
      Insert(in.text);
    else if (!TakeKey(in.key))
      break;
  }
  data.Use();
}

void InputField::OnPointerDown(PointerEventData& data) {
  // Only a field already being edited takes the caret from the pointer; the press that
  // focuses it leaves the caret at the end.
  const bool wasFocused = focused_;
  Selectable::OnPointerDown(data);
  if (wasFocused && focused_ && data.button == InputButton::Left)
    SetCaretPosition(IndexAt(data.position, data.pressEventCamera));
}

void InputField::OnBeginDrag(PointerEventData& data) { OnDrag(data); }

void InputField::OnDrag(PointerEventData& data) {
  if (!focused_ || data.button != InputButton::Left) return;
  // The anchor stays where the press put it, so the selection grows or shrinks with the pointer.
  MoveCaret(IndexAt(data.position, data.pressEventCamera), true);
}

void InputField::OnPointerClick(PointerEventData& data) {
  if (data.button == InputButton::Left) ActivateInputField();
}

void InputField::OnSelect(BaseEventData& data) {
  Selectable::OnSelect(data);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& data) {
  DeactivateInputField();
  Selectable::OnDeselect(data);
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  ShowText();
}

void InputField::OnDisable() {
  // Ends a running edit first, so its listeners are told before the base class disables the field.
  DeactivateInputField();
  Selectable::OnDisable();
}

}  // namespace engine
