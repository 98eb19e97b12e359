#include "datatools/kv_json_writer.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "datatools/kv_json_tool.h"

namespace kv_json {

namespace {

void AppendQuoted(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + start, i - start);
    start = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(s.data() + start, s.size() - start);
  out += '"';
}

template <class I>
void AppendInt(std::string& out, I v) {
  // The longest 64-bit integer takes 20 characters with its sign, so the conversion always fits
  // and its error code need not be examined.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Shortest text that reads back to the same float (or double), in fixed notation for
// exponents -4..14 and as "1E-15" / "1.5E+20" otherwise. A reader takes a number without
// fraction or exponent for an integer, and one beyond 32 bits for none at all, so a whole
// value outside the 32-bit range is written with its exponent ("3E+09"), and -0 as "-0.0"
// (an integer has no sign of zero).
template <class F>
void AppendReal(std::string& out, F v) {
  if (v == 0 && std::signbit(v)) {
    out += "-0.0";
    return;
  }
  const bool wholeBeyondInt32 = std::trunc(v) == v && (v < static_cast<F>(INT32_MIN) || v > static_cast<F>(INT32_MAX));
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  size_t e = sci.find('e');
  std::string digits;
  digits.reserve(20);
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::string_view exp = sci.substr(e + 1);
  if (exp.front() == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (digits == "0") exponent = 0;

  if (negative) out += '-';
  if (exponent >= -4 && exponent < 15 && !wholeBeyondInt32) {
    if (exponent >= 0) {
      size_t intDigits = static_cast<size_t>(exponent) + 1;
      if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
      } else {
        out.append(digits, 0, intDigits);
        out += '.';
        out.append(digits, intDigits, std::string::npos);
      }
    } else {
      out += "0.";
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out += digits;
    }
    return;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out.append(digits, 1, std::string::npos);
  }
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  int mag = exponent < 0 ? -exponent : exponent;
  if (mag < 10) out += '0';
  AppendInt(out, mag);
}

// The type name comes from the caller because Object may be given another class name to write. The
// value's own name is still looked up in e.type.
void AppendEnum(std::string& out, const KvEnumValue& e, std::string_view typeName) {
  std::string text = "enum:";
  text += typeName;
  text += ':';
  std::string_view name = e.type->EnumName(e.value);
  if (name.empty()) {
    AppendInt(text, e.value);  // a value without a name reads back as null
  } else {
    text += name;
  }
  AppendQuoted(out, text);
}

bool IsEmptyString(const KvValue& v) {
  auto* s = v.AsString();
  return s && s->empty();
}

struct Writer {
  std::string& out;
  int depth = 0;

  void Name(std::string_view name) {
    if (name.empty()) return;
    AppendQuoted(out, name);
    out += ':';
  }

  void Enter() {
    // Level 256 is still written and level 257 throws. A cycle needs no separate detection, since
    // following it soon reaches the limit.
    if (++depth > KvJsonTool::kMaxDepth) {
      throw KvJsonError("object graph nested deeper than " + std::to_string(KvJsonTool::kMaxDepth) +
                        " levels (or cyclic); not written");
    }
  }

  // JSON has no text for NaN and the infinities. Leaving the value out would shift the
  // elements of a list and drop a field without a word, so the whole write fails instead.
  template <class F>
  static void RequireFinite(F v, std::string_view name) {
    if (std::isfinite(v)) return;
    std::string what = std::isnan(v) ? "NaN" : v > 0 ? "infinity" : "-infinity";
    throw KvJsonError("cannot write " + what +
                      (name.empty() ? std::string(" (a list element)") : " in \"" + std::string(name) + "\"") +
                      ": JSON has no text for it; not written");
  }

  // Writes `v` named `name`; false (and nothing written) when the value writes nothing.
  bool Value(const KvValue& v, std::string_view name) {
    switch (v.kind()) {
      case KvValueKind::Null:
        return false;
      case KvValueKind::String: {
        const std::string& s = *v.AsString();
        // Tested before Name, so that a member name never stands in the text without a value.
        if (s.empty()) return false;
        Name(name);
        AppendQuoted(out, s);
        return true;
      }
      case KvValueKind::Bool:
        Name(name);
        out += *v.As<bool>() ? "true" : "false";
        return true;
      case KvValueKind::Byte:
        Name(name);
        AppendInt(out, static_cast<int>(*v.As<uint8_t>()));
        return true;
      case KvValueKind::Int32:
        Name(name);
        AppendInt(out, *v.As<int32_t>());
        return true;
      case KvValueKind::Int64:
        Name(name);
        AppendInt(out, *v.As<int64_t>());
        return true;
      case KvValueKind::Float: {
        float f = *v.As<float>();
        RequireFinite(f, name);
        Name(name);
        AppendReal(out, f);
        return true;
      }
      case KvValueKind::Double: {
        double d = *v.As<double>();
        RequireFinite(d, name);
        Name(name);
        AppendReal(out, d);
        return true;
      }
      case KvValueKind::Enum:
        Name(name);
        AppendEnum(out, *v.AsEnum(), v.AsEnum()->type->fullName);
        return true;
      case KvValueKind::Object: {
        const KvObjectRef& o = *v.AsObject();
        // List and Dict write the name themselves because they may turn out to write nothing. An
        // object has at least its "ClassName", so its name can go out first.
        if (o.type->kind == KvKind::List) return List(o, name);
        if (o.type->kind == KvKind::Dictionary) return Dict(o, name);
        Name(name);
        Object(v, o.type->fullName);
        return true;
      }
    }
    return false;
  }

  // The fields of an object, each preceded by "," unless it is the first and `leadingComma`
  // is false. Returns whether any was written.
  bool Fields(const KvObjectRef& o, bool leadingComma) {
    bool any = false;
    for (const KvField& f : o.type->fields) {
      if (f.name == "kEpsilon") continue;
      KvValue v = f.get(o.ptr);
      if (v.IsNull() || IsEmptyString(v)) continue;
      // Taken before the comma, because a value such as an empty list is found to write nothing
      // only after the comma is out. With a = 1, b an empty list and c = 2 the result is
      // "a":1,"c":2.
      size_t mark = out.size();
      if (leadingComma || any) out += ',';
      if (Value(v, f.name)) {
        any = true;
      } else {
        out.resize(mark);
      }
    }
    return any;
  }

  // An item that is neither an enumeration nor an object, null included, still gives
  // {"ClassName":"…"} with no fields.
  void Object(const KvValue& item, std::string_view className) {
    if (auto* e = item.AsEnum()) {
      AppendEnum(out, *e, className);
      return;
    }
    Enter();
    out += "{\"ClassName\":";
    AppendQuoted(out, className);
    if (auto* o = item.AsObject()) Fields(*o, true);
    out += '}';
    --depth;
  }

  // Elements that write nothing are left out, so positions can shift: "a", "", "b" becomes
  // ["a","b"]. If none is left, the name and the bracket are removed as well and the list counts
  // as unwritten.
  bool List(const KvObjectRef& o, std::string_view name) {
    size_t n = o.type->list->size(o.ptr.get());
    if (n == 0) return false;
    Enter();
    size_t mark = out.size();
    Name(name);
    out += '[';
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
      size_t m = out.size();
      if (any) out += ',';
      if (Value(o.type->list->at(o.ptr, i), {})) {
        any = true;
      } else {
        out.resize(m);
      }
    }
    // Lowered before the test below, so that both ways out leave the count balanced.
    --depth;
    if (!any) {
      out.resize(mark);
      return false;
    }
    out += ']';
    return true;
  }

  // A key or value of a dictionary entry: always present so that the entry stays valid JSON
  // (an empty string as "", anything else that writes nothing as null).
  void EntryPart(const KvValue& v, std::string_view name) {
    if (IsEmptyString(v)) {
      Name(name);
      out += "\"\"";
    } else if (!Value(v, name)) {
      Name(name);
      out += "null";
    }
  }

  // Unlike List, this keeps every entry, because EntryPart writes something for each key and
  // value. The comma can therefore depend on the index alone, and no cutting back is needed.
  bool Dict(const KvObjectRef& o, std::string_view name) {
    const KvDictOps* ops = o.type->dict;
    size_t n = ops->size(o.ptr.get());
    if (n == 0) return false;
    Enter();
    Name(name);
    out += '[';
    for (size_t i = 0; i < n; ++i) {
      if (i) out += ',';
      out += '{';
      EntryPart(ops->keyAt(o.ptr, i), "KEY");
      out += ',';
      EntryPart(ops->valueAt(o.ptr, i), "VALUE");
      out += '}';
    }
    out += ']';
    --depth;
    return true;
  }
};

}  // namespace

bool WriteValue(std::string& out, const KvValue& v, std::string_view name) {
  Writer w{out};
  return w.Value(v, name);
}

void WriteObject(std::string& out, const KvValue& item, std::string_view className) {
  Writer w{out};
  w.Object(item, className);
}

bool WriteList(std::string& out, const KvObjectRef& list, std::string_view name) {
  Writer w{out};
  return w.List(list, name);
}

bool WriteDict(std::string& out, const KvObjectRef& dict, std::string_view name) {
  Writer w{out};
  return w.Dict(dict, name);
}

void WriteTable(std::string& out, const KvObjectRef& list, std::string_view jsonName) {
  size_t n = list.type->list->size(list.ptr.get());
  if (n == 0) return;
  std::string name(jsonName);
  if (name.empty()) {
    KvValue first = list.type->list->at(list.ptr, 0);
    // A null first element has no type to name, so the list's declared element type supplies the
    // name.
    name = first.IsNull() ? list.type->element->shortName : first.type()->shortName;
  }
  Writer w{out};
  // The outer object, its array and the row objects together count as one level. No decrement
  // follows because the Writer ends with this function.
  w.Enter();
  out += '{';
  AppendQuoted(out, name);
  out += ":[";
  for (size_t i = 0; i < n; ++i) {
    // Every element gives at least {}, even a null one, so rows keep the positions of the list
    // elements.
    if (i) out += ',';
    out += '{';
    KvValue item = list.type->list->at(list.ptr, i);
    if (auto* obj = item.AsObject()) w.Fields(*obj, false);
    out += '}';
  }
  out += "]}";
}

}  // namespace kv_json
