/*
 * Runs the rich text's patterns through PCRE2. A Pattern compiles its text in the constructor;
 * Find then makes one search and copies the offsets out, and a Match reads its groups from that
 * copy. The copy matters because the match data is shared by all patterns on a thread, so the next
 * search overwrites it.
 */
#include "richtext/markup_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "engine/core/log.h"

namespace richtext {

namespace {

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  return n > 0 ? std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n))
               : "error " + std::to_string(code);
}

// Per thread: the match data (room for every group of our patterns) and the limits. The JIT
// stack is grown beyond the library's 32 KB default so that long lines do not fail merely
// for stack; the match limit still bounds the work.
struct MatchState {
  pcre2_match_data* data = pcre2_match_data_create(Pattern::kMaxGroups, nullptr);
  pcre2_match_context* context = pcre2_match_context_create(nullptr);
  pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
  MatchState() {
    pcre2_set_match_limit(context, Pattern::kMatchLimit);
    // Bounds nested backtracking in the interpreter; JIT code ignores this limit.
    pcre2_set_depth_limit(context, 10'000);
    if (stack) pcre2_jit_stack_assign(context, nullptr, stack);
  }
  ~MatchState() {
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    if (stack) pcre2_jit_stack_free(stack);
  }
};

MatchState& State() {
  thread_local MatchState state;
  return state;
}

}  // namespace

// A group can be unset below the highest one that matched: QuadImage on a tag without an id leaves
// groups 4 and 5 unset while group 6 is set.
bool Match::Has(int group) const { return group >= 0 && group < groups_ && offsets_[2 * group] != PCRE2_UNSET; }

std::string_view Match::Group(int group) const {
  if (!Has(group)) return {};
  return subject_.substr(offsets_[2 * group], offsets_[2 * group + 1] - offsets_[2 * group]);
}

Pattern::Pattern(std::string_view text, uint32_t options) : text_(text) {
  uint32_t flags = PCRE2_UTF;
  if (options & SingleLine) flags |= PCRE2_DOTALL;
  int err = 0;
  PCRE2_SIZE errOffset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text_.data()), text_.size(), flags, &err, &errOffset, nullptr);
  if (!code) throw std::logic_error("rich text pattern " + text_ + " does not compile: " + ErrorText(err));
  // A failed JIT compile is no error: pcre2_match then interprets the pattern.
  jit_ = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
  code_ = code;
}

Pattern::~Pattern() { pcre2_code_free(static_cast<pcre2_code*>(code_)); }

int Pattern::Find(std::string_view subject, size_t at, size_t* offsets, int& groups, std::string* error) const {
  if (at > subject.size()) return 0;
  MatchState& st = State();
  // ForEach's first search, from offset 0, checks the whole subject's UTF-8, so later ones skip
  // the check.
  int rc = pcre2_match(static_cast<pcre2_code*>(code_), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                       at, at > 0 ? PCRE2_NO_UTF_CHECK : 0, st.data, st.context);
  if (rc == PCRE2_ERROR_NOMATCH) return 0;
  if (rc < 0) {
    if (error) *error = ErrorText(rc);
    return -1;
  }
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(st.data);
  groups = std::min(rc, kMaxGroups);  // groups past the last that matched are unset
  std::copy(ov, ov + 2 * groups, offsets);
  return 1;
}

// Steps over an empty match without landing inside a character: in "é1", 0 becomes 2. At the end
// of the text the result is size + 1, which ends ForEach.
size_t Pattern::NextCodePoint(std::string_view s, size_t at) {
  ++at;
  while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  return at;
}

size_t CodePointCount(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace richtext
