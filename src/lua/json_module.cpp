/*
 * Gives scripts a JSON encoder and decoder as a module table with settings of its own. MakeModule
 * builds the table, and its functions share one Config userdata as their first upvalue, so a
 * setting changed through one is what the table's next encode or decode reads. Encode recurses
 * from EncodeValue through nested tables into a byte buffer and returns it as a string. Decode
 * lets the reader call Builder, which assembles the result on the Lua stack. Failures are raised
 * as Lua errors; the safe module turns those of encode and decode into nil and a message.
 */
#include "lua/json_module.h"

// Decoding reads through RapidJSON's SAX reader straight into Lua tables; encoding walks the
// Lua value into a growable buffer. Both keep their state in a userdata on the Lua stack, so a
// Lua error (out of memory, a value that cannot be written) unwinds no C++ object that would
// need its destructor: the userdata's __gc frees what it holds.
#include <rapidjson/error/error.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace lua {

namespace {

// The runtime's integers: Lua 5.4 has them; LuaJIT's numbers are all doubles (lua/compat.h).
constexpr bool kIntegers = !kLuaJit;
// No user values are asked for: what these userdata hold is plain C++ memory that the collector
// need not look into.
inline void* NewUserdata(lua_State* L, size_t n) { return lua_newuserdatauv(L, n, 0); }

// The longest value takes 20 characters with its sign, so the 64 always suffice and the error code
// is not looked at. No terminating NUL is written: callers use the returned length.
int WriteWhole(char (&text)[64], long long v) {
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return static_cast<int>(end - text);
}

// A double that is a whole number no wider than 2^53 is written with all its digits: on a
// runtime without integers that is how ids and sizes travel.
constexpr double kExactDoubleLimit = 9007199254740992.0;

// ---- settings, one set per module table (cjson.new() makes another) ---------------------

enum class Invalid { Off, On, Null };

// Every new module table starts from these defaults.
struct Config {
  // Counts nested tables, the outermost being 1.
  int encodeMaxDepth = 1000;
  int decodeMaxDepth = 1000;
  // Significant digits for numbers that are not whole or lie beyond 2^53; other whole numbers
  // ignore it.
  int precision = 14;
  // What happens to a table that is too sparse: true writes it as an object, false raises an
  // error.
  bool sparseConvert = false;
  // A table is too sparse when its highest index exceeds this many times its number of entries; 0
  // switches the check off.
  int sparseRatio = 2;
  // Up to this highest index a table is never treated as too sparse.
  int sparseSafe = 10;
  Invalid encodeInvalid = Invalid::Off;
  bool decodeInvalid = false;
  bool keepBuffer = true;  // kept for scripts that set it; the buffer is per call here
};

// Works only inside the closures MakeModule creates, which carry the settings as their first
// upvalue.
Config* ConfigOf(lua_State* L) { return static_cast<Config*>(lua_touserdata(L, lua_upvalueindex(1))); }

// true/false or "on"/"off" (and "null" where `allowNull`); -1 for anything else.
int Setting(lua_State* L, int idx, bool allowNull) {
  if (lua_isboolean(L, idx)) return lua_toboolean(L, idx) ? 1 : 0;
  // Tests the exact type because lua_isstring would accept numbers as well.
  if (lua_type(L, idx) == LUA_TSTRING) {
    const char* s = lua_tostring(L, idx);
    if (std::strcmp(s, "on") == 0) return 1;
    if (std::strcmp(s, "off") == 0) return 0;
    if (allowNull && std::strcmp(s, "null") == 0) return 2;
  }
  return -1;
}

// The range test is written as a negated "inside", so NaN, which fails each comparison, is refused
// too. It has to come before the cast, since converting a double outside int's range is undefined.
// The message takes the function's name from the second upvalue.
int IntArgument(lua_State* L, int idx, int lo, int hi) {
  const lua_Number n = luaL_checknumber(L, idx);
  if (!(n >= lo && n <= hi) || n != std::floor(n))
    return luaL_error(L, "bad argument #%d to '%s' (expected integer between %d and %d)", idx,
                      lua_tostring(L, lua_upvalueindex(2)), lo, hi);
  return static_cast<int>(n);
}

// With nil or no argument it only reads. In both cases the value now in force is returned, as the
// other setting functions do.
int SetDepth(lua_State* L, int Config::*field) {
  Config* c = ConfigOf(L);
  if (!lua_isnoneornil(L, 1)) c->*field = IntArgument(L, 1, 1, 2147483647);
  lua_pushinteger(L, c->*field);
  return 1;
}
int EncodeMaxDepth(lua_State* L) { return SetDepth(L, &Config::encodeMaxDepth); }
int DecodeMaxDepth(lua_State* L) { return SetDepth(L, &Config::decodeMaxDepth); }

// The limit is 17 because that many digits identify any double. The default of 14 writes 0.1 as
// 0.1, where 17 would give 0.10000000000000001.
int EncodeNumberPrecision(lua_State* L) {
  Config* c = ConfigOf(L);
  if (!lua_isnoneornil(L, 1)) c->precision = IntArgument(L, 1, 1, 17);
  lua_pushinteger(L, c->precision);
  return 1;
}

// Each of the three arguments can be left nil to keep its value, and all three settings are
// returned.
int EncodeSparseArray(lua_State* L) {
  Config* c = ConfigOf(L);
  if (!lua_isnoneornil(L, 1)) {
    const int on = Setting(L, 1, false);
    if (on < 0) return luaL_argerror(L, 1, "expected true, false, \"on\" or \"off\"");
    c->sparseConvert = on == 1;
  }
  if (!lua_isnoneornil(L, 2)) c->sparseRatio = IntArgument(L, 2, 0, 2147483647);
  if (!lua_isnoneornil(L, 3)) c->sparseSafe = IntArgument(L, 3, 0, 2147483647);
  lua_pushboolean(L, c->sparseConvert);
  lua_pushinteger(L, c->sparseRatio);
  lua_pushinteger(L, c->sparseSafe);
  return 3;
}

int EncodeInvalidNumbers(lua_State* L) {
  Config* c = ConfigOf(L);
  if (!lua_isnoneornil(L, 1)) {
    const int v = Setting(L, 1, true);
    if (v < 0) return luaL_argerror(L, 1, "expected true, false, \"on\", \"off\" or \"null\"");
    c->encodeInvalid = v == 2 ? Invalid::Null : v == 1 ? Invalid::On : Invalid::Off;
  }
  // The third state reads back as the string "null", so the result can be passed in again to
  // restore the setting.
  if (c->encodeInvalid == Invalid::Null)
    lua_pushliteral(L, "null");
  else
    lua_pushboolean(L, c->encodeInvalid == Invalid::On);
  return 1;
}

int BoolOption(lua_State* L, bool Config::*field) {
  Config* c = ConfigOf(L);
  if (!lua_isnoneornil(L, 1)) {
    const int on = Setting(L, 1, false);
    if (on < 0) return luaL_argerror(L, 1, "expected true, false, \"on\" or \"off\"");
    c->*field = on == 1;
  }
  lua_pushboolean(L, c->*field);
  return 1;
}
int DecodeInvalidNumbers(lua_State* L) { return BoolOption(L, &Config::decodeInvalid); }
int EncodeKeepBuffer(lua_State* L) { return BoolOption(L, &Config::keepBuffer); }

// ---- encoding ---------------------------------------------------------------------------

struct Out {
  char* data = nullptr;
  size_t size = 0, cap = 0;
};

// Encode frees the buffer itself and clears the pointer, so this usually gets a null, which free
// ignores. It matters when an error left Encode early.
int FreeOut(lua_State* L) {
  auto* o = static_cast<Out*>(lua_touserdata(L, 1));
  std::free(o->data);
  o->data = nullptr;
  return 0;
}

// Makes room for `more` bytes by doubling from 256, so many small appends cost few reallocations:
// a need of 1000 bytes gives 1024.
void Reserve(lua_State* L, Out* o, size_t more) {
  if (o->size + more <= o->cap) return;
  size_t cap = o->cap ? o->cap : 256;
  while (cap < o->size + more) {
    // Checked before doubling, since a capacity that wrapped round would keep the loop from
    // ending.
    if (cap > (static_cast<size_t>(-1) >> 2)) luaL_error(L, "Cannot serialise: the text is too large");
    cap *= 2;
  }
  // Kept in a separate pointer: if realloc fails, the old block is still in o->data, and __gc
  // frees it after luaL_error has jumped away.
  char* grown = static_cast<char*>(std::realloc(o->data, cap));
  if (!grown) luaL_error(L, "Cannot serialise: out of memory");
  o->data = grown;
  o->cap = cap;
}

// s must not point into the buffer itself, because Reserve may move it.
void Append(lua_State* L, Out* o, const char* s, size_t n) {
  Reserve(L, o, n);
  std::memcpy(o->data + o->size, s, n);
  o->size += n;
}
void Append(lua_State* L, Out* o, char c) { Append(L, o, &c, 1); }

// Only plain pointers, so a Lua error can jump over it without skipping a destructor.
struct Encoder {
  lua_State* L;
  Config* cfg;
  Out* out;
};

// luaL_error is declared as returning int, so the abort is what satisfies [[noreturn]].
[[noreturn]] void Refuse(lua_State* L, int idx, const char* why) {
  luaL_error(L, "Cannot serialise %s: %s", luaL_typename(L, idx), why);
  std::abort();  // luaL_error does not return
}

void EncodeString(Encoder& e, int idx) {
  size_t n = 0;
  const char* s = lua_tolstring(e.L, idx, &n);
  // Room for the text and its quotes at once; only escapes can make the buffer grow again.
  Reserve(e.L, e.out, n + 2);
  Append(e.L, e.out, '"');
  // Indexed by control character, and reached only for codes below 0x20. Entries 16 to 31 are left
  // out and therefore null.
  static const char* const kShort[32] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         "\\b",   "\\t",   "\\n",   nullptr, "\\f",   "\\r",   nullptr, nullptr};
  size_t run = 0;  // characters copied as they are, appended in one go
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Bytes from 0x80 up pass through unchanged, so UTF-8 text is neither altered nor checked. The
    // slash is escaped although JSON does not demand it.
    if (c >= 0x20 && c != '"' && c != '\\' && c != '/') continue;
    // Writes the plain characters before the escape. For a"b that is "a", then the escaped quote;
    // run moves to 2 and the tail "b" is written after the loop.
    Append(e.L, e.out, s + run, i - run);
    run = i + 1;
    char esc[8];
    if (c == '"' || c == '\\' || c == '/') {
      esc[0] = '\\', esc[1] = static_cast<char>(c);
      Append(e.L, e.out, esc, 2);
    } else if (kShort[c]) {
      Append(e.L, e.out, kShort[c], 2);
    } else {
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      Append(e.L, e.out, esc, 6);
    }
  }
  Append(e.L, e.out, s + run, n - run);
  Append(e.L, e.out, '"');
}

void EncodeNumber(Encoder& e, int idx) {
  char text[64];
  int n;
  // An integer is written with all its digits, even past 2^53 where a double would lose some.
  if (kIntegers && lua_isinteger(e.L, idx)) {
    n = WriteWhole(text, static_cast<long long>(lua_tointeger(e.L, idx)));
  } else {
    const double d = static_cast<double>(lua_tonumber(e.L, idx));
    // Has to precede the whole-number test: infinity equals its own floor, and JSON has no
    // spelling for these values.
    if (std::isnan(d) || std::isinf(d)) {
      if (e.cfg->encodeInvalid == Invalid::Off) Refuse(e.L, idx, "must not be NaN or Infinity");
      const char* word = e.cfg->encodeInvalid == Invalid::Null ? "null"
                         : std::isnan(d)                       ? "NaN"
                         : d < 0                               ? "-Infinity"
                                                               : "Infinity";
      return Append(e.L, e.out, word, std::strlen(word));
    }
    // 3.0 is written as 3, and 1000000000000000 keeps its digits where %.14g would give 1e+15. The
    // limit also keeps the cast within long long.
    if (d == std::floor(d) && std::fabs(d) <= kExactDoubleLimit)
      n = WriteWhole(text, static_cast<long long>(d));
    else
      n = std::snprintf(text, sizeof text, "%.*g", e.cfg->precision, d);
  }
  Append(e.L, e.out, text, static_cast<size_t>(n));
}

// Declared early because EncodeTable and EncodeValue call each other.
void EncodeValue(Encoder& e, int idx, int depth);

// The length of the table at idx when it is an array (every key a whole number from 1 up,
// not too sparse); -1 when it is written as an object.
long long ArrayLength(Encoder& e, int idx) {
  lua_State* L = e.L;
  long long max = 0, count = 0;
  lua_pushnil(L);
  // idx must be an absolute index, as the stack grows during the walk. The value is popped at
  // once, leaving the key on top, which lua_next needs to continue.
  while (lua_next(L, idx) != 0) {
    lua_pop(L, 1);
    if (lua_type(L, -1) != LUA_TNUMBER) {
      lua_pop(L, 1);
      return -1;
    }
    const double k = static_cast<double>(lua_tonumber(L, -1));
    // An index below 1 or with a fraction has no place in a JSON array, so the whole table becomes
    // an object.
    if (k < 1 || k != std::floor(k) || k > kExactDoubleLimit) {
      lua_pop(L, 1);
      return -1;
    }
    if (k > static_cast<double>(max)) max = static_cast<long long>(k);
    ++count;
  }
  // With the defaults, keys 1 and 21 are too sparse: 21 is above 10 and above 2 * 2. Keys 1 and 10
  // pass, since 10 is not above 10, and the gap is filled with nulls.
  if (e.cfg->sparseRatio > 0 && max > e.cfg->sparseSafe && max > count * e.cfg->sparseRatio) {
    if (e.cfg->sparseConvert) return -1;
    luaL_error(L, "Cannot serialise table: excessively sparse array");
  }
  // 0 for an empty table, which EncodeTable then writes as {}.
  return max;
}

// Object keys must be strings in JSON, so a number goes between quotes: 1.5 becomes "1.5". It is
// formatted by EncodeNumber because lua_tolstring would turn the key on the stack into a string
// and confuse lua_next.
void EncodeKey(Encoder& e, int idx) {
  if (lua_type(e.L, idx) == LUA_TSTRING) return EncodeString(e, idx);
  if (lua_type(e.L, idx) != LUA_TNUMBER) Refuse(e.L, idx, "table key must be a number or string");
  Append(e.L, e.out, '"');
  EncodeNumber(e, idx);
  Append(e.L, e.out, '"');
}

void EncodeTable(Encoder& e, int idx, int depth) {
  lua_State* L = e.L;
  // Besides limiting deep data, this ends the recursion for a table that contains itself.
  if (depth > e.cfg->encodeMaxDepth) luaL_error(L, "Cannot serialise, excessive nesting (%d)", depth);
  // Each level keeps a key and a value on the Lua stack while it goes deeper, so the room is
  // secured per level.
  if (!lua_checkstack(L, 4)) luaL_error(L, "Cannot serialise, excessive nesting (%d)", depth);
  const long long n = ArrayLength(e, idx);
  if (n > 0) {
    Append(L, e.out, '[');
    for (long long i = 1; i <= n; ++i) {
      if (i > 1) Append(L, e.out, ',');
      // A missing index gives nil, which EncodeValue writes as null, so later elements keep their
      // positions. The read is raw: metamethods are not consulted.
      lua_rawgeti(L, idx, static_cast<lua_Integer>(i));
      EncodeValue(e, lua_gettop(L), depth);
      lua_pop(L, 1);
    }
    Append(L, e.out, ']');
    return;
  }
  Append(L, e.out, '{');
  bool first = true;
  lua_pushnil(L);
  while (lua_next(L, idx) != 0) {
    if (!first) Append(L, e.out, ',');
    first = false;
    // The key is just below the value. Popping only the value afterwards leaves the key for the
    // next lua_next.
    EncodeKey(e, lua_gettop(L) - 1);
    Append(L, e.out, ':');
    EncodeValue(e, lua_gettop(L), depth);
    lua_pop(L, 1);
  }
  Append(L, e.out, '}');
}

void EncodeValue(Encoder& e, int idx, int depth) {
  switch (lua_type(e.L, idx)) {
    case LUA_TNIL:
      return Append(e.L, e.out, "null", 4);
    case LUA_TBOOLEAN:
      return lua_toboolean(e.L, idx) ? Append(e.L, e.out, "true", 4) : Append(e.L, e.out, "false", 5);
    case LUA_TNUMBER:
      return EncodeNumber(e, idx);
    case LUA_TSTRING:
      return EncodeString(e, idx);
    case LUA_TTABLE:
      // The one place where depth grows: the root table arrives with 1.
      return EncodeTable(e, idx, depth + 1);
    case LUA_TLIGHTUSERDATA:
      // The null pointer is the module's `null` value and what Decode produces, so a null survives
      // a round trip. Other light userdata are refused.
      if (lua_touserdata(e.L, idx) == nullptr) return Append(e.L, e.out, "null", 4);
      [[fallthrough]];
    default:
      Refuse(e.L, idx, "type not supported");
  }
}

int Encode(lua_State* L) {
  // Counts arguments rather than testing for nil, so encode(nil) gives "null" while encode() is an
  // error.
  luaL_argcheck(L, lua_gettop(L) == 1, 1, "expected 1 argument");
  auto* out = static_cast<Out*>(NewUserdata(L, sizeof(Out)));
  // The buffer's owner is set up, with its metatable, before any byte is allocated; an error
  // further on then leaves nothing unowned.
  new (out) Out();
  lua_newtable(L);
  lua_pushcfunction(L, FreeOut);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  Encoder e{L, ConfigOf(L), out};
  // The value is at absolute index 1, and depth 0 means no table has been entered yet.
  EncodeValue(e, 1, 0);
  lua_pushlstring(L, out->data ? out->data : "", out->size);
  std::free(out->data);  // now rather than at the next collection
  // Cleared so that FreeOut does not free the same block again.
  out->data = nullptr;
  return 1;
}

// ---- decoding ---------------------------------------------------------------------------

struct Frame {
  bool array;
  lua_Integer next;  // the next array index
};

// The reader's handler: each value goes onto the Lua stack, into the table below it.
struct Builder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
  lua_State* L = nullptr;
  int maxDepth = 1000;
  bool allowInvalid = false;  // NaN and Infinity
  Frame* frames = nullptr;    // depth entries, allocated with the userdata's lifetime
  // The number of open arrays and objects; frames[depth - 1] is the innermost.
  int depth = 0;
  int frameCap = 0;
  // Points at a string literal, so nobody frees it. Decode prefers it to the reader's own error
  // code.
  const char* failure = nullptr;  // why the handler stopped the reader

  // Expects a finished value on top of the stack. In an array the table is right below it; in an
  // object the key lies between, left there by Key. Either way the value is taken off. A repeated
  // key overwrites the earlier value.
  bool Placed() {
    if (depth == 0) return true;  // the root: it stays on the stack
    Frame& f = frames[depth - 1];
    if (f.array)
      lua_rawseti(L, -2, f.next++);
    else
      lua_rawset(L, -3);
    return true;
  }
  bool Null() {
    // A nil would remove the key from its table or leave a hole in the array, so null gets a value
    // of its own.
    lua_pushlightuserdata(L, nullptr);
    return Placed();
  }
  bool Bool(bool b) {
    lua_pushboolean(L, b);
    return Placed();
  }
  // Where numbers are all doubles, values past 2^53 are rounded: 9007199254740993 arrives as
  // 9007199254740992.
  bool Whole(long long v) {
    if constexpr (kIntegers)
      lua_pushinteger(L, static_cast<lua_Integer>(v));
    else
      lua_pushnumber(L, static_cast<lua_Number>(v));
    return Placed();
  }
  bool Real(double d) {
    // Catches both the written words and a number that overflowed. With invalid numbers allowed,
    // 1e999 becomes infinity.
    if ((std::isinf(d) || std::isnan(d)) && !allowInvalid) {
      failure = "Number too big to be stored in double";
      return false;
    }
    lua_pushnumber(L, static_cast<lua_Number>(d));
    return Placed();
  }
  // Numbers come as their text (the reader checks their form) and are read here: the
  // reader's own conversion, as Debian ships it, turns some large exponents into NaN or a
  // tiny negative number, and reads on after "NaN" into an exponent.
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    const char* end = s + n;
    const bool minus = n > 0 && *s == '-';
    // Without the sign, for the tests below; the conversions read from s and so handle the minus
    // themselves.
    const std::string_view digits(s + (minus ? 1 : 0), n - (minus ? 1 : 0));
    if (digits == "NaN" || digits == "Inf" || digits == "Infinity") {
      const double inf = std::numeric_limits<double>::infinity();
      return Real(digits == "NaN" ? std::numeric_limits<double>::quiet_NaN() : minus ? -inf : inf);
    }
    // from_chars has its own spellings for infinity and NaN, so other letters are turned away
    // before it sees them.
    if (std::any_of(digits.begin(), digits.end(), [](char c) { return std::isalpha(c) && c != 'e' && c != 'E'; })) {
      failure = "Expected value but found invalid token";
      return false;
    }
    // A whole number too long for long long, such as 9223372036854775808, fails here and is read
    // as a double below.
    if (digits.find_first_of(".eE") == std::string_view::npos) {
      long long v = 0;
      if (auto [p, ec] = std::from_chars(s, end, v); ec == std::errc() && p == end) return Whole(v);
    }
    double d = 0;
    auto [p, ec] = std::from_chars(s, end, d);
    // from_chars reports too large and too small alike and leaves d untouched, so the text
    // decides: 1e400 becomes infinity, which Real judges, and -1e-400 becomes -0.0.
    if (ec == std::errc::result_out_of_range)
      return Real(Overflows(digits) ? (minus ? -HUGE_VAL : HUGE_VAL) : (minus ? -0.0 : 0.0));
    if (ec != std::errc() || p != end) {
      failure = "Expected value but found invalid token";
      return false;
    }
    return Real(d);
  }
  // Whether a number out of a double's range is too large (else it is too small): its
  // decimal exponent, digits before the point plus the written exponent, is above zero.
  static bool Overflows(std::string_view digits) {
    const size_t e = digits.find_first_of("eE");
    const std::string_view mantissa = digits.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
      std::string_view x = digits.substr(e + 1);
      const bool negative = !x.empty() && x[0] == '-';
      if (!x.empty() && (x[0] == '-' || x[0] == '+')) x.remove_prefix(1);
      // Held at 100000, far beyond a double's range, so a very long exponent cannot overflow the
      // sum.
      for (char c : x) exponent = std::min(exponent * 10 + (c - '0'), 100000LL);
      if (negative) exponent = -exponent;
    }
    const size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const size_t lead = whole.find_first_not_of('0');
    // Leading zeros do not count. 123e400 gives 3 + 400, too large; 100e-400 gives 3 - 400, too
    // small.
    if (lead != std::string_view::npos) return static_cast<long long>(whole.size() - lead) + exponent > 0;
    // 0.000ddd: the first digit after the point sets the scale.
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    // Zeros after the point lower the scale: 0.001e400 gives 400 - 2, which is above zero and so
    // too large.
    const size_t first = fraction.find_first_not_of('0');
    return first != std::string_view::npos && exponent - static_cast<long long>(first) > 0;
  }
  bool String(const char* s, rapidjson::SizeType n, bool) {
    lua_pushlstring(L, s, n);
    return Placed();
  }
  // Only pushes: the key waits on the stack until Placed stores it with the value that follows.
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    lua_pushlstring(L, s, n);
    return true;
  }
  bool Open(bool array) {
    // With a limit of 2, the third bracket stops here while depth is still 2; Decode reports that
    // level as depth + 1.
    if (depth >= maxDepth) {
      failure = "Found too many nested data structures";
      return false;
    }
    // Room for the new table, a key and a value.
    if (!lua_checkstack(L, 3)) {
      failure = "Found too many nested data structures";
      return false;
    }
    // Grows from 32 by doubling. If realloc fails, the old block stays in frames for
    // FreeDecodeState to free.
    if (depth == frameCap) {
      const int cap = frameCap ? frameCap * 2 : 32;
      auto* grown = static_cast<Frame*>(std::realloc(frames, sizeof(Frame) * static_cast<size_t>(cap)));
      if (!grown) {
        failure = "out of memory";
        return false;
      }
      frames = grown;
      frameCap = cap;
    }
    // Arrays and objects both become plain tables, so an empty array decodes to an empty table and
    // would be encoded again as {}.
    lua_newtable(L);
    frames[depth++] = Frame{array, 1};
    return true;
  }
  bool Close() {
    // Lowered first, so that Placed stores the finished table into its parent, or leaves it on the
    // stack if it was the root.
    --depth;
    return Placed();
  }
  bool StartObject() { return Open(false); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(true); }
  bool EndArray(rapidjson::SizeType) { return Close(); }
};

// The reader has a destructor, so it lives in the userdata and not in Decode's own frame, which a
// Lua error would jump out of.
struct DecodeState {
  rapidjson::Reader reader;
  Builder builder;
};

int FreeDecodeState(lua_State* L) {
  auto* d = static_cast<DecodeState*>(lua_touserdata(L, 1));
  // Builder does not free its frames itself, so this must happen before the destructor ends its
  // lifetime.
  std::free(d->builder.frames);
  d->~DecodeState();
  return 0;
}

// What the reader's error code means, in the words scripts see from a JSON module.
const char* ReasonOf(rapidjson::ParseErrorCode code) {
  using namespace rapidjson;
  switch (code) {
    case kParseErrorDocumentEmpty:
      return "Expected value but found the end of the text";
    case kParseErrorDocumentRootNotSingular:
      return "Expected the end but found more text";
    case kParseErrorValueInvalid:
      return "Expected value but found invalid token";
    case kParseErrorObjectMissName:
      return "Expected object key string";
    case kParseErrorObjectMissColon:
      return "Expected colon after an object key";
    case kParseErrorObjectMissCommaOrCurlyBracket:
      return "Expected comma or object end";
    case kParseErrorArrayMissCommaOrSquareBracket:
      return "Expected comma or array end";
    case kParseErrorStringUnicodeEscapeInvalidHex:
      return "Invalid hex digits after \\u in string";
    case kParseErrorStringUnicodeSurrogateInvalid:
      return "Invalid surrogate pair in string";
    case kParseErrorStringEscapeInvalid:
      return "Invalid escape or control character in string";
    case kParseErrorStringMissQuotationMark:
      return "Expected the end of the string";
    case kParseErrorStringInvalidEncoding:
      return "Invalid encoding in string";
    case kParseErrorNumberTooBig:
      return "Number too big to be stored in double";
    case kParseErrorNumberMissFraction:
      return "Miss fraction part in number";
    case kParseErrorNumberMissExponent:
      return "Miss exponent in number";
    default:
      return "Invalid JSON text";
  }
}

int Decode(lua_State* L) {
  luaL_argcheck(L, lua_gettop(L) == 1, 1, "expected 1 argument");
  size_t n = 0;
  // The pointer stays valid throughout because the string remains at stack index 1.
  const char* text = luaL_checklstring(L, 1, &n);
  Config* cfg = ConfigOf(L);
  auto* d = static_cast<DecodeState*>(NewUserdata(L, sizeof(DecodeState)));
  // Constructed before the metatable is attached, so __gc can never run on raw memory.
  new (d) DecodeState();
  lua_newtable(L);
  lua_pushcfunction(L, FreeDecodeState);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  d->builder.L = L;
  d->builder.maxDepth = cfg->decodeMaxDepth;
  d->builder.allowInvalid = cfg->decodeInvalid;
  // Everything above this level belongs to the result; on failure, cutting back to it drops the
  // half-built tables.
  const int base = lua_gettop(L);
  rapidjson::MemoryStream in(text, n);
  // Makes the reader hand numbers over as text, which is what brings them to RawNumber.
  constexpr unsigned kStrict = rapidjson::kParseNumbersAsStringsFlag;
  // The flags are template arguments, fixed at compile time, so the run-time setting chooses
  // between two instantiations.
  const rapidjson::ParseResult r = cfg->decodeInvalid
                                       ? d->reader.Parse<kStrict | rapidjson::kParseNanAndInfFlag>(in, d->builder)
                                       : d->reader.Parse<kStrict>(in, d->builder);
  if (r.IsError()) {
    // Termination means that a Builder method returned false, and then its own reason says more
    // than the code.
    const char* why =
        r.Code() == rapidjson::kParseErrorTermination && d->builder.failure ? d->builder.failure : ReasonOf(r.Code());
    lua_settop(L, base);
    // A stop by the handler: at the number it refused, or just past the bracket that opened
    // one level too many.
    if (d->builder.failure && r.Code() == rapidjson::kParseErrorTermination) {
      // With a limit of 2, "[[[" gives level 3 at character 3. The offset is already past the
      // bracket, so it needs no + 1, unlike the other messages.
      if (d->builder.depth >= d->builder.maxDepth)
        return luaL_error(L, "%s (%d) at character %d", why, d->builder.depth + 1, static_cast<int>(r.Offset()));
      return luaL_error(L, "%s at character %d", why, static_cast<int>(r.Offset()) + 1);
    }
    return luaL_error(L, "%s at character %d", why, static_cast<int>(r.Offset()) + 1);
  }
  // The reader takes a NUL byte for the end of the text: whatever follows one is refused.
  if (in.Tell() != n) {
    lua_settop(L, base);
    return luaL_error(L, "Expected the end but found more text at character %d", static_cast<int>(in.Tell()) + 1);
  }
  return 1;
}

// ---- the module tables ------------------------------------------------------------------

// cjson.safe's form of encode and decode: nil and the message instead of an error.
int Safe(lua_State* L) {
  // The wrapped function is the only upvalue. It is moved below the arguments, where lua_pcall
  // expects it.
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  if (lua_pcall(L, lua_gettop(L) - 1, 1, 0) == 0) return 1;
  // On failure the message is on top; nil goes beneath it, so scripts receive nil first and then
  // the message.
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// Declared early because New and MakeModule refer to each other.
int MakeModule(lua_State* L, bool safe);

int New(lua_State* L) { return MakeModule(L, false); }
int NewSafe(lua_State* L) { return MakeModule(L, true); }

int MakeModule(lua_State* L, bool safe) {
  struct Fn {
    const char* name;
    lua_CFunction fn;
    bool wrap;  // raises on bad input: the safe module catches it
  };
  static const Fn kFns[] = {{"encode", Encode, true},
                            {"decode", Decode, true},
                            {"encode_sparse_array", EncodeSparseArray, false},
                            {"encode_max_depth", EncodeMaxDepth, false},
                            {"decode_max_depth", DecodeMaxDepth, false},
                            {"encode_number_precision", EncodeNumberPrecision, false},
                            {"encode_invalid_numbers", EncodeInvalidNumbers, false},
                            {"decode_invalid_numbers", DecodeInvalidNumbers, false},
                            {"encode_keep_buffer", EncodeKeepBuffer, false}};
  lua_newtable(L);
  const int module = lua_gettop(L);
  auto* cfg = static_cast<Config*>(NewUserdata(L, sizeof(Config)));
  new (cfg) Config();  // trivially destructible: no __gc needed
  const int config = lua_gettop(L);
  for (const Fn& f : kFns) {
    // The order of the upvalues is fixed: ConfigOf reads the settings from the first and
    // IntArgument the function's name from the second.
    lua_pushvalue(L, config);
    lua_pushstring(L, f.name);
    lua_pushcclosure(L, f.fn, 2);
    // Only encode and decode are wrapped, so a bad argument to a setting function raises an error
    // in the safe module too.
    if (safe && f.wrap) lua_pushcclosure(L, Safe, 1);
    lua_setfield(L, module, f.name);
  }
  // Drops the settings from the stack; the closures' upvalues keep them alive as long as any of
  // these functions is.
  lua_settop(L, module);
  // new() gives a module of the same kind with default settings, not a copy of the current ones.
  lua_pushcfunction(L, safe ? NewSafe : New);
  lua_setfield(L, module, "new");
  lua_pushlightuserdata(L, nullptr);
  lua_setfield(L, module, "null");
  lua_pushliteral(L, "cjson");
  lua_setfield(L, module, "_NAME");
  lua_pushliteral(L, "2.1.0");
  lua_setfield(L, module, "_VERSION");
  return 1;
}

}  // namespace

// Each call builds a separate table, so changing settings in one does not affect another.
int OpenJson(lua_State* L) { return MakeModule(L, false); }
int OpenJsonSafe(lua_State* L) { return MakeModule(L, true); }

}  // namespace lua
