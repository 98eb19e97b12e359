#pragma once
// The markup patterns of the rich-text components: compiled once per process (JIT where the
// library has it), matched with bounded effort. A subject that would make a pattern
// backtrack without end hits the match limit instead; the caller then shows the text as
// plain text, and the failure is logged with the library's own message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace richtext {

// One match: byte offsets into the subject, per group. A group that took no part in the
// match is "unset" (Has is false, Group is empty).
class Match {
 public:
  Match(std::string_view subject, const size_t* offsets, int groups)
      : subject_(subject), offsets_(offsets), groups_(groups) {}
  bool Has(int group) const;
  std::string_view Group(int group = 0) const;
  size_t Start(int group = 0) const { return Has(group) ? offsets_[2 * group] : 0; }
  size_t End(int group = 0) const { return Has(group) ? offsets_[2 * group + 1] : 0; }

 private:
  std::string_view subject_;
  const size_t* offsets_;
  int groups_;
};

class Pattern {
 public:
  enum Options : uint32_t { None = 0, SingleLine = 1 };
  // How many steps one match attempt may take before it is given up.
  static constexpr uint32_t kMatchLimit = 2'000'000;
  static constexpr int kMaxGroups = 10;  // the whole match and up to nine groups

  Pattern(std::string_view text, uint32_t options);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  const std::string& text() const { return text_; }
  bool jit() const { return jit_; }

  // Calls fn(const Match&) for each match, left to right. False when matching failed (match
  // limit, a subject that is not UTF-8): `error` then says why, and fn may have seen some
  // of the matches.
  template <class F>
  bool ForEach(std::string_view subject, F&& fn, std::string* error = nullptr) const {
    size_t at = 0;
    for (;;) {
      // A copy of the offsets: fn may match other patterns meanwhile.
      size_t ov[2 * kMaxGroups];
      int groups = 0;
      int rc = Find(subject, at, ov, groups, error);
      if (rc < 0) return false;
      if (rc == 0) return true;
      Match m(subject, ov, groups);
      size_t end = m.End();
      fn(static_cast<const Match&>(m));
      at = end > m.Start() ? end : NextCodePoint(subject, end);
      if (at > subject.size()) return true;
    }
  }
  // The subject with every match replaced by fn(match) (a std::string).
  template <class F>
  bool Replace(std::string_view subject, F&& fn, std::string& out, std::string* error = nullptr) const {
    out.clear();
    size_t copied = 0;
    bool ok = ForEach(
        subject,
        [&](const Match& m) {
          out.append(subject.substr(copied, m.Start() - copied));
          out += fn(m);
          copied = m.End();
        },
        error);
    if (ok) out.append(subject.substr(copied));
    return ok;
  }
  // Every match replaced by a fixed text.
  bool ReplaceAll(std::string_view subject, std::string_view with, std::string& out,
                  std::string* error = nullptr) const {
    return Replace(
        subject, [with](const Match&) { return std::string(with); }, out, error);
  }

 private:
  // 1 and the match's offsets when found at or after `at`, 0 when there is none, -1 on failure.
  int Find(std::string_view subject, size_t at, size_t* offsets, int& groups, std::string* error) const;
  static size_t NextCodePoint(std::string_view s, size_t at);

  std::string text_;
  void* code_ = nullptr;  // pcre2_code_8
  bool jit_ = false;
};

// The number of code points in the UTF-8 text (what the text generator counts as characters).
size_t CodePointCount(std::string_view utf8);

// The character index of byte offsets met in increasing order along one text (a walk, not a
// count from the start for each).
class CharacterCounter {
 public:
  explicit CharacterCounter(std::string_view text) : text_(text) {}
  int32_t At(size_t byte) {
    chars_ += static_cast<int32_t>(CodePointCount(text_.substr(byte_, byte - byte_)));
    byte_ = byte;
    return chars_;
  }

 private:
  std::string_view text_;
  size_t byte_ = 0;
  int32_t chars_ = 0;
};

}  // namespace richtext
