// The protocols for the scripts: descriptor sets from below the data directory, tables to
// bytes and back, and what a wrong table or hostile bytes get.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "net/protocols.h"
#include "net/tdr_fixture.h"

namespace net_test {
namespace {

namespace fs = std::filesystem;

// Gives each test a Lua state with net/test.pb already loaded. The base class is built first, so
// the data directory and the bound `tdr` functions exist when this constructor copies the file and
// loads it. The 3 is the number of protocol files in the set, the same 3 that the unknown-type
// error reports.
class Protocols : public TdrFixture {
 protected:
  Protocols() {
    fs::create_directories(data.path() / "net");
    fs::copy_file(COVE_TEST_PROTOS_PB, data.path() / "net/test.pb");
    Run("assert(tdr.LoadProtocols('net/test.pb') == 3)");
  }
};

TEST_F(Protocols, EveryKindOfFieldGoesThereAndBack) {
  // The raw string leaves the backslashes to Lua, which turns "\0\255\1" into three bytes. Some
  // 64-bit values go in as digit strings: 9007199254740993 is 2^53 + 1, the first whole number
  // that a double cannot hold. `sent`, `bytes` and `got` are globals because each later Eval is a
  // chunk of its own.
  Run(R"(
    sent = {
      i32 = -7, s32 = -2147483648, u32 = 4294967295, f32 = 9, i64 = "-9223372036854775808", s64 = -5,
      u64 = "18446744073709551615", f64 = "9007199254740993", sf64 = "9223372036854775807",
      d = 0.25, f = 1.5, b = true, s = "名字", raw = "\0\255\1", colour = "GREEN",
      at = {x = 3, y = -4}, numbers = {1, 2, 3}, words = {"a", "b"},
      path = {{x = 1}, {y = 2}}, colours = {"RED", 2}, scores = {ann = 10, bob = 20},
      places = {[7] = {x = 70}}, number = 42, child = {s = "inner", child = {i32 = 1}},
    }
    bytes = tdr.Encode("kinds.Everything", sent)
    got = tdr.Decode("kinds.Everything", bytes)
  )");
  struct Case {
    const char* expr;
    const char* value;
  };
  // Eval puts each value through tostring, so the rows compare text, and those with type() also
  // tell a number from a digit string. path[1] was sent without y and comes back with 0; colour 2
  // comes back by its name, GREEN.
  for (const Case& c : std::vector<Case>{
           {"got.i32", "-7"},
           {"got.s32", "-2147483648"},
           {"got.u32", "4294967295"},
           // 64-bit integers exact: past what the runtime's numbers hold (a Lua integer; on
           // LuaJIT, a double's 2^53) as their digits.
           {"tostring(got.i64)", "-9223372036854775808"},
           {"got.u64", "18446744073709551615"},
           {"type(got.f64) .. ' ' .. got.f64", lua::kLuaJit ? "string 9007199254740993" : "number 9007199254740993"},
           {"tostring(got.sf64)", "9223372036854775807"},
           {"type(got.s64) .. ' ' .. got.s64", "number -5"},
           {"got.d + got.f", "1.75"},
           {"got.b", "true"},
           {"got.s", "名字"},
           {"got.raw == '\\0\\255\\1'", "true"},
           {"got.colour", "GREEN"},
           {"got.at.x .. ',' .. got.at.y", "3,-4"},
           {"table.concat(got.numbers, ',')", "1,2,3"},
           {"table.concat(got.words, ',')", "a,b"},
           {"got.path[1].x .. ',' .. got.path[1].y .. ',' .. got.path[2].y", "1,0,2"},
           {"table.concat(got.colours, ',')", "RED,GREEN"},
           {"got.scores.ann + got.scores.bob", "30"},
           {"got.places[7].x", "70"},
           {"tostring(got.number) .. tostring(got.name)", "42nil"},  // only the oneof's member that is set
           {"got.child.s .. got.child.child.i32", "inner1"},
       }) {
    EXPECT_EQ(Eval(c.expr), c.value) << c.expr;
  }

  // The bytes are what libprotobuf itself reads.
  lua_getglobal(lua.L(), "bytes");
  size_t n = 0;
  const char* bytes = lua_tolstring(lua.L(), -1, &n);
  // Copied by length, because the zero byte in `raw` would end a C string early, and before the
  // pop, because the pointer belongs to Lua's string.
  std::string wire(bytes, n);
  lua_pop(lua.L(), 1);
  net::Protocols& p = net::TdrModule::Of(lua.L()).protocols();
  const google::protobuf::Descriptor* type = p.Find("kinds.Everything");
  // Declared before the message so that it is destroyed after it: a dynamic message uses type data
  // that its factory owns.
  google::protobuf::DynamicMessageFactory factory;
  std::unique_ptr<google::protobuf::Message> m(factory.GetPrototype(type)->New());
  ASSERT_TRUE(m->ParseFromString(wire));
  const auto* r = m->GetReflection();
  EXPECT_EQ(r->GetUInt64(*m, type->FindFieldByName("u64")), 18446744073709551615ull);
  EXPECT_EQ(r->GetString(*m, type->FindFieldByName("s")), "名字");
  EXPECT_EQ(r->FieldSize(*m, type->FindFieldByName("path")), 2);
}

TEST_F(Protocols, AMessageWithNothingSetDecodesToItsDefaults) {
  // No bytes at all is a valid encoding, that of a message in which no field is set.
  Run("got = tdr.Decode('kinds.Everything', '')");
  EXPECT_EQ(Eval("got.i32 .. got.s .. tostring(got.b) .. got.colour"), "0falseCOLOUR_NONE");
  EXPECT_EQ(Eval("#got.numbers + #got.path"), "0");
  // next raises an error on nil, which Eval would turn into <error>, so this also shows that an
  // empty map is still a table.
  EXPECT_EQ(Eval("next(got.scores)"), "nil");
  // Unset message fields and oneof members are nil, unlike the plain fields above, which get a
  // default.
  EXPECT_EQ(Eval("got.at == nil and got.child == nil and got.name == nil and got.number == nil"), "true");
}

// Each mistake is a Lua error that names the type and the field.
TEST_F(Protocols, WrongTablesAndHostileBytesAreErrorsThatNameThem) {
  // The first bytes of each level are the field's tag: 25 * 8 + 2 = 202, which as a varint is 202,
  // 1. Each round wraps what is there in one more child, so the string grows from the innermost
  // outwards. The first 43 rounds add 3 bytes each, 129 in all; from the 44th on the length no
  // longer fits in 7 bits, which is why varint has to split it.
  Run(R"(
    nested = {}  -- a message nested deeper than the limit
    local t = nested
    for i = 1, 80 do t.child = {} t = t.child end
    loop = {} loop.child = loop  -- a table that holds itself
    local function varint(n)
      local s = ""
      repeat
        local b = n % 128
        n = math.floor(n / 128)
        s = s .. string.char(n > 0 and b + 128 or b)
      until n == 0
      return s
    end
    deep = ""  -- bytes nesting child 100 deep (field 25, length-delimited)
    for i = 1, 100 do deep = "\202\1" .. varint(#deep) .. deep end
  )");
  struct Case {
    std::string code, error;
  };
  // Each `error` is only a part of the message, which ExpectError searches for. The numbers sit
  // just past a limit: 2147483648 is 2^31, one more than an int32 holds. In '\\255' the doubled
  // backslash leaves the escape to Lua. Three bytes of 255 are malformed because each one says
  // that the tag goes on. List positions in the errors count from 1, as in Lua, so 'two' is
  // numbers[2].
  std::vector<Case> cases = {
      {"tdr.Encode('kinds.Nothing', {})",
       "tdr.Encode: unknown message type 'kinds.Nothing' (3 protocol file(s) loaded)"},
      {"tdr.Decode('kinds.Nothing', '')", "tdr.Decode: unknown message type 'kinds.Nothing'"},
      {"tdr.Encode('kinds.Everything', {i23 = 1})", "tdr.Encode: kinds.Everything has no field 'i23'"},
      {"tdr.Encode('kinds.Everything', {[1] = 1})", "kinds.Everything: field names are strings, got a number key"},
      {"tdr.Encode('kinds.Everything', 5)", "kinds.Everything: table expected, got number"},
      {"tdr.Encode('kinds.Everything', {i32 = 'x'})", "kinds.Everything.i32: integer expected, got string"},
      {"tdr.Encode('kinds.Everything', {i32 = 1.5})",
       "kinds.Everything.i32: integer expected, got a number with a fraction"},
      {"tdr.Encode('kinds.Everything', {i32 = 2147483648})", "kinds.Everything.i32: 2147483648 out of range"},
      {"tdr.Encode('kinds.Everything', {u32 = -1})", "kinds.Everything.u32: -1 out of range [0, 4294967295]"},
      {"tdr.Encode('kinds.Everything', {u64 = '-1'})", "kinds.Everything.u64: '-1' is not a number from 0 to"},
      {"tdr.Encode('kinds.Everything', {b = 1})", "kinds.Everything.b: boolean expected, got number"},
      {"tdr.Encode('kinds.Everything', {s = '\\255'})", "kinds.Everything.s: not UTF-8 text"},
      {"tdr.Encode('kinds.Everything', {s = '\\192\\175'})", "kinds.Everything.s: not UTF-8 text"},       // over-long
      {"tdr.Encode('kinds.Everything', {s = '\\237\\160\\128'})", "kinds.Everything.s: not UTF-8 text"},  // surrogate
      {"tdr.Encode('kinds.Everything', {s = 'ab\\228\\184'})", "kinds.Everything.s: not UTF-8 text"},     // cut short
      {"tdr.Encode('kinds.Everything', {colour = 'BLUE'})",
       "kinds.Everything.colour: kinds.Colour has no value 'BLUE'"},
      {"tdr.Encode('kinds.Everything', {numbers = {1, 'two'}})",
       "kinds.Everything.numbers[2]: integer expected, got string"},
      {"tdr.Encode('kinds.Everything', {numbers = 1})", "kinds.Everything.numbers: table expected, got number"},
      {"tdr.Encode('kinds.Everything', {at = {z = 1}})", "geo.Point has no field 'z'"},
      {"tdr.Encode('kinds.Everything', {scores = {ann = 'x'}})", "integer expected, got string"},
      {"tdr.Encode('kinds.Everything', nested)", "kinds.Everything: nested deeper than 64 levels"},
      {"tdr.Encode('kinds.Everything', loop)", "kinds.Everything: nested deeper than 64 levels"},
      {"tdr.Encode('strict.Login', {name = 'a', mode = 3})", "strict.Login.mode: strict.Mode has no value 3"},
      {"tdr.Decode('kinds.Everything', '\\255\\255\\255')",
       "tdr.Decode: kinds.Everything: malformed message (3 bytes)"},
      {"tdr.Decode('kinds.Everything', deep)", "tdr.Decode: kinds.Everything: malformed message"},
      {"tdr.Decode('strict.Login', '')", "tdr.Decode: strict.Login: required fields missing: name"},
      {"tdr.Decode('kinds.Everything', 5)", "bad argument #2 (bytes expected, got number)"},
      {"tdr.Encode(5, {})", "bad argument #1 (message type name expected, got number)"},
  };
  // The cases share one Lua state, so a failed call must also leave it fit for the next.
  for (const Case& c : cases) ExpectError(c.code, c.error);
  // An open (proto3) enum keeps a number it does not know, both ways.
  EXPECT_EQ(Eval("tdr.Decode('kinds.Everything', tdr.Encode('kinds.Everything', {colour = 9})).colour"), "9");
}

TEST_F(Protocols, DescriptorSetsComeFromBelowTheDataDirectoryOnly) {
  testing_support::WriteFile(data.path() / "net/junk.pb", "not a descriptor set at all \xff\xff");
  fs::resize_file(data.path() / "net/test.pb", fs::file_size(data.path() / "net/test.pb"));
  struct Case {
    std::string path, error;
  };
  // The first two paths lead out of the data directory and are refused as written. The other two
  // lie below it and fail later: the missing file is reported with the directory in front, the
  // junk file by its relative path.
  std::vector<Case> cases = {
      {"../outside.pb", "refused '../outside.pb'"},
      {"/etc/passwd", "refused '/etc/passwd'"},
      {"net/missing.pb", "cannot read " + data.str()},
      {"net/junk.pb", "net/junk.pb: not a descriptor set"},
  };
  // The path is pasted between single quotes in Lua code, so a new case must not hold a quote or a
  // backslash.
  for (const Case& c : cases) ExpectError("tdr.LoadProtocols('" + c.path + "')", c.error);
  // The same set again changes nothing; the protocols still work after the failures.
  EXPECT_EQ(Eval("tdr.LoadProtocols('net/test.pb')"), "3");
  EXPECT_EQ(Eval("tdr.Decode('geo.Point', tdr.Encode('geo.Point', {x = 5})).x"), "5");
}

}  // namespace
}  // namespace net_test
