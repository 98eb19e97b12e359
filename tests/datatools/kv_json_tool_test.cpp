/*
 * Exercises KvJsonTool in both directions: described C++ objects become JSON text, and text
 * becomes nodes, then untyped KvValues, then typed objects. The descriptors registered at
 * namespace scope supply the class names, field order and enumeration names on which the expected
 * texts rely. Writing and reading are first checked apart, then joined in round trips, and at the
 * end run through real files. Sample::count is shared by the whole process and appears in written
 * text, so a test that changes it must put it back to 5.
 */
#include "datatools/kv_json_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <glm/vec3.hpp>

#include <cmath>
#include <functional>
#include <limits>

#include "datatools/kv_color.h"
#include "engine/core/log.h"
#include "support/test_dirs.h"

namespace {

// The values count from 0, and tests use the raw numbers: KvEnumValue{kSide, 1} must write Right
// and 2 must write Middle.
enum class Side { Left, Right, Middle };

// Registered with the "XDefine." prefix, so a text may name it "Child" or "XDefine.Child".
struct Child {
  int32_t id = 0;
  std::string tag;
};

// A default Pos has an empty tag, a null child and no ids, so only its id reaches the text.
struct Pos {
  int32_t id = 0;
  std::string tag;
  std::shared_ptr<Child> child;
  std::vector<int32_t> ids;
};

// Mixes the field kinds that the tool has to handle. The pointer to its own type allows nested
// samples and also a cycle.
struct Sample {
  // Static, hence described with ClassField: it is written with an object but not filled when one
  // is read.
  static inline int32_t count = 5;
  float f = 0;
  double d = 0;
  uint8_t b = 0;
  bool flag = false;
  int64_t big = 0;
  Side side = Side::Left;
  std::vector<float> floats;
  std::vector<std::string> names;
  std::vector<Side> sides;
  KvDict<std::string, int32_t> m;
  KvDict<int32_t, std::shared_ptr<Child>> children;
  std::vector<std::shared_ptr<Child>> kids;
  glm::vec3 v{0, 0, 0};
  KvColor c;
  std::shared_ptr<Sample> next;
};

// This struct and the next two have the same layout and differ only in their registered names, so
// a lookup result can be told apart by its descriptor pointer.
struct Marker {
  int32_t which = 0;
};
struct Marker2 {
  int32_t which = 0;
};
struct Marker3 {
  int32_t which = 0;
};

// Registration happens as a side effect of initializing these constants, before the tests run.
// Some of the pointers are not read afterwards, hence maybe_unused; deleting such a constant would
// still remove its type from the registry.
[[maybe_unused]] const KvType* const kSide =
    KvDescribeEnum<Side>("XDefine.Side", {{"Left", Side::Left}, {"Right", Side::Right}, {"Middle", Side::Middle}});
[[maybe_unused]] const KvType* const kChild =
    KvDescribe<Child>("XDefine.Child").Field("id", &Child::id).Field("tag", &Child::tag).Register();
// The order of the Field calls is the order of the members in the written text, so moving one
// changes the exact strings expected below.
[[maybe_unused]] const KvType* const kPos = KvDescribe<Pos>("Pos")
                                                .Field("id", &Pos::id)
                                                .Field("tag", &Pos::tag)
                                                .Field("child", &Pos::child)
                                                .Field("ids", &Pos::ids)
                                                .Register();
// The class-wide field and the constants come before the instance fields in the text. "kEpsilon"
// is described here to show that the writer drops it, while "version" is kept.
[[maybe_unused]] const KvType* const kSample = KvDescribe<Sample>("XDefine.Sample")
                                                   .ClassField("count", &Sample::count)
                                                   .Constant("kEpsilon", 0.5f)
                                                   .Constant("version", 2)
                                                   .Field("f", &Sample::f)
                                                   .Field("d", &Sample::d)
                                                   .Field("b", &Sample::b)
                                                   .Field("flag", &Sample::flag)
                                                   .Field("big", &Sample::big)
                                                   .Field("side", &Sample::side)
                                                   .Field("floats", &Sample::floats)
                                                   .Field("names", &Sample::names)
                                                   .Field("sides", &Sample::sides)
                                                   .Field("m", &Sample::m)
                                                   .Field("children", &Sample::children)
                                                   .Field("kids", &Sample::kids)
                                                   .Field("v", &Sample::v)
                                                   .Field("c", &Sample::c)
                                                   .Field("next", &Sample::next)
                                                   .Register();
// Lookup order: "XDefine." + name, then name, then basic types, then "XState." + name.
[[maybe_unused]] const KvType* const kM1 =
    KvDescribe<Marker>("XDefine.Marker").Field("which", &Marker::which).Register();
// Competes with kM1 for the short name "Marker" and must lose, because the prefixed name is tried
// first.
[[maybe_unused]] const KvType* const kM2 = KvDescribe<Marker2>("Marker").Field("which", &Marker2::which).Register();
// No other type is called "Only", so the short name can be found only through the "XState." step.
[[maybe_unused]] const KvType* const kM3 =
    KvDescribe<Marker3>("XState.Only").Field("which", &Marker3::which).Register();

using Node = KvJsonTool::Node;

// The argument is JSON text, although the called method speaks of a path; files are read with
// ToObjectByPathIO.
std::shared_ptr<Sample> ReadSample(const std::string& text) {
  return KvJsonTool::ToObjectByPath<std::shared_ptr<Sample>>(text.c_str());
}

// The child stays null here, so "ids" follows "tag" directly, with neither a null member nor a
// doubled comma between them.
TEST(KvJsonToolWrite, PosExampleByteForByte) {
  auto p = std::make_shared<Pos>();
  p->id = 7;
  p->tag = "a";
  p->ids = {1, 2};
  EXPECT_EQ(KvJsonTool::ToJson(p), R"({"ClassName":"Pos","id":7,"tag":"a","ids":[1,2]})");

  // Only null / empty fields: "ClassName" alone.
  auto empty = std::make_shared<Pos>();
  // Zero is a value and not an empty field: "id":0 is written while the empty tag disappears.
  empty->id = 0;
  EXPECT_EQ(KvJsonTool::ToJson(empty), R"({"ClassName":"Pos","id":0})");
  auto child = std::make_shared<Child>();
  child->id = 1;
  empty->child = child;
  // The omission rule also holds one level down, where the child's empty tag is left out.
  EXPECT_EQ(KvJsonTool::ToJson(empty), R"({"ClassName":"Pos","id":0,"child":{"ClassName":"XDefine.Child","id":1}})");
}

// A non-empty name puts "name": before the value. Null and the empty string produce no text at
// all, not even the name, which is how empty fields vanish from objects.
TEST(KvJsonToolWrite, BasicValuesAndNames) {
  struct Case {
    KvValue value;
    std::string name;
    std::string text;
  };
  // The number rows fix the float format. 0.0001 stays plain and 0.00001 becomes 1E-05. A whole
  // value beyond 32 bits takes an exponent, since 3000000000 without one would read back as a
  // 64-bit integer, which an untyped read turns into null. Negative zero keeps its fraction
  // because "-0" parses as an integer and loses the sign.
  const Case cases[] = {
      {KvValue("abc"), "", R"("abc")"},
      {KvValue(true), "", "true"},
      {KvValue(false), "on", R"("on":false)"},
      {KvValue(3), "n", R"("n":3)"},
      {KvValue(0.5f), "", "0.5"},
      {KvValue(1e-15f), "", "1E-15"},
      {KvValue(-2.25), "", "-2.25"},
      {KvValue(1.5e20f), "", "1.5E+20"},
      {KvValue(0.0001f), "", "0.0001"},
      {KvValue(0.00001f), "", "1E-05"},
      {KvValue(123456789012345.0), "", "1.23456789012345E+14"},  // whole, beyond 32 bits: with exponent
      {KvValue(3e9f), "", "3E+09"},
      {KvValue(-3e9), "", "-3E+09"},
      {KvValue(2147483647.0), "", "2147483647"},  // still a 32-bit integer's text
      {KvValue(-0.0f), "", "-0.0"},
      {KvValue(0.0f), "", "0"},
      {KvValue(0.1f), "", "0.1"},
      {KvValue(uint8_t{200}), "", "200"},
      {KvValue(int64_t{5000000000}), "", "5000000000"},
      {KvValue(std::string()), "x", ""},
      {KvValue(), "x", ""},
      {KvValue(KvEnumValue{kSide, 1}), "s", R"("s":"enum:XDefine.Side:Right")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KvJsonTool::AllObjectToJsonString(c.value, c.name), c.text) << c.text;
  }
  // For an enumeration the second argument of ObjectToJson replaces the type name inside the text;
  // it is not a member name as in AllObjectToJsonString.
  EXPECT_EQ(KvJsonTool::ObjectToJson(KvValue(KvEnumValue{kSide, 2}), "Other"), R"("enum:Other:Middle")");
}

// Engine values are written like described classes, constants included. Whole components carry no
// fraction, so 1.0f appears as 1 and 2.5f as 2.5.
TEST(KvJsonToolWrite, EngineValueTypes) {
  EXPECT_EQ(KvJsonTool::ToJson(glm::vec3(1, 2.5f, -3)),
            R"({"ClassName":"engine.Vector3","kEpsilonNormalSqrt":1E-15,"x":1,"y":2.5,"z":-3})");
  EXPECT_EQ(KvJsonTool::ToJson(KvColor{1, 0.5f, 0, 1}), R"({"ClassName":"engine.Color","r":1,"g":0.5,"b":0,"a":1})");
}

// The first text covers a default Sample: numbers, false and the first enumeration value are
// written, while empty lists, empty dictionaries and the null next are not.
TEST(KvJsonToolWrite, FieldsListsAndDictionaries) {
  auto s = std::make_shared<Sample>();
  // Class-wide fields and constants are written; "kEpsilon" never is.
  EXPECT_EQ(KvJsonTool::ToJson(s),
            R"({"ClassName":"XDefine.Sample","count":5,"version":2,"f":0,"d":0,"b":0,"flag":false,"big":0,)"
            R"("side":"enum:XDefine.Side:Left",)"
            R"("v":{"ClassName":"engine.Vector3","kEpsilonNormalSqrt":1E-15,"x":0,"y":0,"z":0},)"
            R"("c":{"ClassName":"engine.Color","r":0,"g":0,"b":0,"a":0}})");

  // A dictionary field k -> 3 as "m"; a list whose elements all write nothing is left out.
  s->m.Add("k", 3);
  s->names = {"", ""};
  std::string text = KvJsonTool::ToJson(s);
  EXPECT_NE(text.find(R"("m":[{"KEY":"k","VALUE":3}])"), std::string::npos) << text;
  EXPECT_EQ(text.find("names"), std::string::npos) << text;

  // Elements that write nothing are skipped with their separators.
  s->names = {"", "a", "", "b"};
  // The two empty strings vanish and exactly one comma remains between "a" and "b"; a separator
  // written by index would leave stray commas.
  EXPECT_EQ(KvJsonTool::ListObjectToJson(KvRef(s->names), "names"), R"("names":["a","b"])");
  EXPECT_EQ(KvJsonTool::ListObjectToJson(KvRef(std::vector<std::string>{}), "names"), "");

  // Dictionary entries always stay valid JSON, whatever their values write.
  KvDict<int32_t, std::string> d;
  d.Add(1, "");
  d.Add(2, "x");
  EXPECT_EQ(KvJsonTool::DictionaryToJson(KvRef(d), ""), R"([{"KEY":1,"VALUE":""},{"KEY":2,"VALUE":"x"}])");
  KvDict<std::string, std::shared_ptr<Child>> nulls;
  // A null pointer is left out when it is an object's field, but inside a dictionary entry it
  // becomes an explicit null so that the key survives.
  nulls.Add("a", nullptr);
  EXPECT_EQ(KvJsonTool::DictionaryToJson(KvRef(nulls), "n"), R"("n":[{"KEY":"a","VALUE":null}])");
  // An empty dictionary writes nothing even when a name is given, the same as an empty list.
  EXPECT_EQ(KvJsonTool::DictionaryToJson(KvRef(KvDict<int32_t, std::string>{}), "n"), "");

  // Both containers are written as JSON arrays, yet the two checks must keep them apart by their
  // described type.
  EXPECT_TRUE(KvJsonTool::isList(KvRef(s->names)));
  EXPECT_FALSE(KvJsonTool::isList(KvRef(d)));
  EXPECT_TRUE(KvJsonTool::isDictionary(KvRef(d)));
  EXPECT_FALSE(KvJsonTool::isDictionary(KvValue(3)));
}

// The sample is its own next, so a writer that simply followed pointers would recurse until the
// stack ran out. It has to throw KvJsonError instead.
TEST(KvJsonToolWrite, CyclicGraphIsRefusedNotOverflowed) {
  auto s = std::make_shared<Sample>();
  s->next = s;
  EXPECT_THROW(KvJsonTool::ToJson(s), KvJsonError);
  // Breaks the cycle by hand: a shared_ptr that its own object holds never drops to a zero count,
  // and the sample would leak.
  s->next.reset();
}

TEST(KvJsonToolRoundTrip, EscapedTextsSurvive) {
  auto p = std::make_shared<Pos>();
  // Covers quotes, backslashes, named escapes, a control character without a short escape, and one
  // three-byte UTF-8 character. The space after \x07 matters, since a following hex digit would be
  // taken into the escape.
  p->tag = "quote \" backslash \\ newline \n tab \t bell \x07 and \xe4\xb8\xad";
  std::string text = KvJsonTool::ToJson(p);
  auto back = KvJsonTool::ToObjectByPath<std::shared_ptr<Pos>>(text.c_str());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->tag, p->tag);
}

// Joins the number format to the reader. 3e9f is written as 3E+09 and therefore parses as a
// fraction, so it can go into a float field or a list of floats.
TEST(KvJsonToolRoundTrip, LargeWholeFloatsAndNegativeZeroReadBackAsFloats) {
  auto s = std::make_shared<Sample>();
  s->f = 3e9f;
  s->d = -0.0;
  s->floats = {0.5f, 3e9f, -0.0f, -1e12f, 2.0f};
  s->m.Add("k", 3);
  std::string text = KvJsonTool::ToJson(s);
  auto back = ReadSample(text);
  ASSERT_TRUE(back) << text;
  EXPECT_EQ(back->f, 3e9f) << text;
  // Negative zero compares equal to zero, so only the sign bit shows whether the sign survived.
  EXPECT_TRUE(std::signbit(back->d)) << text;
  ASSERT_EQ(back->floats.size(), s->floats.size()) << text;
  EXPECT_EQ(back->floats, s->floats);
  EXPECT_TRUE(std::signbit(back->floats[2]));

  // A list read without a field to guide it keeps its large whole elements too.
  KvValue list = KvJsonTool::JsonStrToObject("[0.5," + KvJsonTool::AllObjectToJsonString(KvValue(3e9f), "") + "]");
  // The text read here is [0.5,3E+09]. With no field type to convert to, the second element stays
  // a float only because of its exponent.
  ASSERT_TRUE(list.AsObject());
  EXPECT_EQ(KvJsonTool::ToJson(list), "[0.5,3E+09]");
}

// JSON has no spelling for these values, so the whole write fails. The message names the field, or
// says that a list element was at fault, since elements have no name.
TEST(KvJsonToolWrite, NaNAndInfinitiesFailTheWriteNamingTheValue) {
  const float inf = std::numeric_limits<float>::infinity();
  // The setter spoils one value in a fresh sample, and the text beside it must occur somewhere in
  // the exception's message.
  struct Case {
    std::function<void(Sample&)> set;
    const char* why;
  };
  const Case cases[] = {
      {[](Sample& s) { s.f = std::nanf(""); }, "cannot write NaN in \"f\""},
      {[&](Sample& s) { s.d = -inf; }, "cannot write -infinity in \"d\""},
      {[&](Sample& s) {
         // The bad value sits between two good ones, so checking only the first element would not
         // be enough.
         s.floats = {1.0f, inf, 2.0f};
       },
       "cannot write infinity (a list element)"},
  };
  for (const Case& c : cases) {
    auto s = std::make_shared<Sample>();
    c.set(*s);
    try {
      KvJsonTool::ToJson(s);
      // Reached only when ToJson returned without throwing.
      ADD_FAILURE() << c.why;
    } catch (const KvJsonError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

// Gives the fields values that differ from their defaults, so a field that reading skipped would
// show up as a mismatch.
TEST(KvJsonToolRoundTrip, EveryFieldKindReadsBack) {
  auto s = std::make_shared<Sample>();
  Sample::count = 5;
  s->f = 1.0f;
  s->d = 0.1;
  s->b = 255;
  s->flag = true;
  // Too large for 32 bits. An untyped read turns such an integer into null, but here the field's
  // own type says that 64 bits are wanted.
  s->big = 9000000000LL;
  s->side = Side::Middle;
  s->floats = {1.0f, 0.5f, -2.0f};
  s->names = {"a", "b"};
  s->sides = {Side::Right, Side::Left};
  s->m.Add("k", 3);
  s->m.Add("j", -1);
  auto kid = std::make_shared<Child>();
  kid->id = 4;
  kid->tag = "kid";
  s->children.Add(10, kid);
  // The kid is also held by the children dictionary, and each place writes it out in full. The
  // default child next to it still writes its class name and id, so it is not skipped as an empty
  // element.
  s->kids = {kid, std::make_shared<Child>()};
  s->v = {1, 2, 3};
  s->c = {0.25f, 0.5f, 0.75f, 1};
  s->next = std::make_shared<Sample>();
  s->next->f = 2.5f;

  std::string text = KvJsonTool::ToJson(s);
  Sample::count = 99;  // class-wide fields are not filled by reading
  auto back = ReadSample(text);
  ASSERT_TRUE(back) << text;
  EXPECT_EQ(Sample::count, 99);
  // Restored before the final comparison: count is part of the text, so leaving 99 would make the
  // second write differ from the first, and it would also upset other tests.
  Sample::count = 5;
  EXPECT_EQ(back->f, 1.0f);
  EXPECT_EQ(back->d, 0.1);  // full width for double fields
  EXPECT_EQ(back->b, 255);
  EXPECT_TRUE(back->flag);
  EXPECT_EQ(back->big, 9000000000LL);
  EXPECT_EQ(back->side, Side::Middle);
  EXPECT_EQ(back->floats, s->floats);
  EXPECT_EQ(back->names, s->names);
  EXPECT_EQ(back->sides, s->sides);
  EXPECT_EQ(back->m, s->m);
  ASSERT_EQ(back->children.size(), 1u);
  EXPECT_EQ(back->children.at(0).first, 10);
  EXPECT_EQ(back->children.at(0).second->tag, "kid");
  ASSERT_EQ(back->kids.size(), 2u);
  EXPECT_EQ(back->kids[0]->id, 4);
  EXPECT_EQ(back->v, glm::vec3(1, 2, 3));
  EXPECT_EQ(back->c, s->c);
  ASSERT_TRUE(back->next);
  EXPECT_EQ(back->next->f, 2.5f);
  // Writing the result again catches differences that the single checks above do not look at, such
  // as the remaining fields of the nested sample.
  EXPECT_EQ(KvJsonTool::ToJson(back), text);
}

// Here the text alone decides the type: a small whole number gives int32, a fraction gives float,
// and text of the form enum:Type:Name gives an enumeration value.
TEST(KvJsonToolRead, NodesToValues) {
  auto read = [](const char* text) { return KvJsonTool::JsonStrToObject(text); };
  EXPECT_EQ(*read("7").As<int32_t>(), 7);
  EXPECT_TRUE(read("5000000000").IsNull());  // 64-bit integers read as null
  EXPECT_EQ(*read("0.5").As<float>(), 0.5f);
  EXPECT_EQ(*read("true").As<bool>(), true);
  EXPECT_EQ(*read(R"("hi")").AsString(), "hi");
  EXPECT_TRUE(read("null").IsNull());
  EXPECT_TRUE(read("[]").IsNull());
  EXPECT_TRUE(read(R"({"a":1})").IsNull());  // no "ClassName"
  EXPECT_TRUE(read(R"({"ClassName":"Nowhere","a":1})").IsNull());
  // A list that starts with null becomes null as a whole, rather than a list of the remaining
  // elements.
  EXPECT_TRUE(read("[null,1]").IsNull());
  // The cast gives the null pointer a definite type, so the text overload is the one called.
  EXPECT_TRUE(KvJsonTool::ToObject(static_cast<const char*>(nullptr)).IsNull());

  auto e = read(R"("enum:XDefine.Side:Right")");
  ASSERT_TRUE(e.AsEnum());
  EXPECT_EQ(e.AsEnum()->type, kSide);
  EXPECT_EQ(e.AsEnum()->value, 1);
  // Short type name through the "XDefine." rule; missing value names and types give null.
  EXPECT_EQ(KvJsonTool::GetEnumValue("enum:Side:Left").AsEnum()->value, 0);
  EXPECT_TRUE(KvJsonTool::GetEnumValue("enum:XDefine.Side:Gone").IsNull());
  EXPECT_TRUE(KvJsonTool::GetEnumValue("enum:NoSuchType:Left").IsNull());
  // Only one part follows "enum:", so there is no separate type name and value name.
  EXPECT_TRUE(KvJsonTool::GetEnumValue("enum:Left").IsNull());
  EXPECT_TRUE(KvJsonTool::GetEnumValue("enum:XDefine.Child:id").IsNull());  // not an enumeration

  auto ints = read("[1,2,3]");
  auto list = KvJsonTool::CheckListType<int32_t>(ints);
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (std::vector<int32_t>{1, 2, 3}));
  // CheckListType matches the element type exactly: a list read as int32 is not converted to
  // floats.
  EXPECT_FALSE(KvJsonTool::CheckListType<float>(ints));
  // One fraction makes the whole list a float list, even after a whole number, so [1,0.5] yields
  // 1.0f and 0.5f.
  EXPECT_EQ(*KvJsonTool::CheckListType<float>(read("[1,0.5]")), (std::vector<float>{1, 0.5f}));
  // Inside this list of strings the enumeration text stays plain text, although the same text on
  // its own would be read as an enumeration value.
  EXPECT_EQ(*KvJsonTool::CheckListType<std::string>(read(R"(["a","enum:Side:Left"])")),
            (std::vector<std::string>{"a", "enum:Side:Left"}));
  EXPECT_EQ(*KvJsonTool::CheckListType<bool>(read("[true,false]")), (std::vector<bool>{true, false}));
  EXPECT_TRUE(KvJsonTool::getListByObject<int32_t>(ints)->empty());
}

// An array of KEY/VALUE objects reads back as a dictionary whose key and value types are worked
// out from its entries, since the text does not state them.
TEST(KvJsonToolRead, DictionaryReadBackTypes) {
  auto d = KvJsonTool::JsonStrToObject(R"([{"KEY":"k","VALUE":3}])");
  ASSERT_TRUE(KvJsonTool::isDictionary(d));
  auto typed = KvTake<KvDict<std::string, int32_t>>(d);
  ASSERT_TRUE(typed);
  EXPECT_EQ(*typed->Find("k"), 3);

  struct Case {
    const char* text;
    KvKind key;
    KvKind value;
  };
  // In the third row, 1 followed by 0.5 widens the values to float. In the last row, a lone null
  // offers no type and int32 is used.
  const Case cases[] = {
      {R"([{"KEY":1,"VALUE":"a"}])", KvKind::Int32, KvKind::String},
      {R"([{"KEY":"a","VALUE":0.5}])", KvKind::String, KvKind::Float},
      {R"([{"KEY":"a","VALUE":1},{"KEY":"b","VALUE":0.5}])", KvKind::String, KvKind::Float},
      {R"([{"KEY":"a","VALUE":true}])", KvKind::String, KvKind::Bool},
      {R"([{"KEY":"a","VALUE":null}])", KvKind::String, KvKind::Int32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KvValue v;
    v = KvJsonTool::JsonStrToObject(c.text);
    ASSERT_TRUE(KvJsonTool::isDictionary(v));
    // In a dictionary's descriptor, key describes the keys and element describes the values.
    EXPECT_EQ(v.AsObject()->type->key->kind, c.key);
    EXPECT_EQ(v.AsObject()->type->element->kind, c.value);
  }
  EXPECT_THROW(KvJsonTool::JsonStrToObject(R"([{"KEY":true,"VALUE":1}])"), KvJsonError);

  auto objects = KvJsonTool::JsonStrToObject(
      R"([{"KEY":2,"VALUE":{"ClassName":"Child","id":9}},{"KEY":3,"VALUE":{"ClassName":"Gone"}},{"KEY":4,"VALUE":[1]}])");
  // Only key 2 remains. Key 3 names an unregistered class and key 4 holds a list; neither stops
  // the read, whereas a number after an object in a plain list is an error.
  auto kids = KvTake<KvDict<int32_t, std::shared_ptr<Child>>>(objects);
  ASSERT_TRUE(kids);
  ASSERT_EQ(kids->size(), 1u);  // unknown classes and other values are skipped
  EXPECT_EQ((*kids->Find(2))->id, 9);
}

TEST(KvJsonToolRead, EnumFieldRoundTripAndVanishedName) {
  auto s = std::make_shared<Sample>();
  s->side = Side::Right;
  std::string text = KvJsonTool::ToJson(s);
  EXPECT_EQ(ReadSample(text)->side, Side::Right);

  // A value name that no longer exists reads as null: the field keeps its constructed value.
  std::string renamed = text;
  // The count 10 is the length of "Side:Right", so only the value name changes and the type part
  // in front stays valid.
  renamed.replace(renamed.find("Side:Right"), 10, "Side:Gone");
  auto back = ReadSample(renamed);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->side, Side::Left);
}

// Compares descriptor pointers, because the three marker types could not be told apart by their
// fields.
TEST(KvJsonToolRead, LookupOrder) {
  EXPECT_EQ(KvJsonTool::getTypeByString("Marker"), kM1);  // "XDefine." first
  EXPECT_EQ(KvJsonTool::getTypeByString("XDefine.Marker"), kM1);
  EXPECT_EQ(KvJsonTool::getTypeByString("Only"), kM3);  // "XState." after the others
  EXPECT_EQ(KvJsonTool::getTypeByString("int")->kind, KvKind::Int32);
  EXPECT_EQ(KvJsonTool::getTypeByString("engine.Vector3"), KvTraits<glm::vec3>::Type());
  EXPECT_EQ(KvJsonTool::getTypeByString("Vector3"), nullptr);
  EXPECT_EQ(KvJsonTool::getTypeByString(""), nullptr);

  // A short engine name still reads by the "Vector3" / "Color" rule.
  auto v = KvJsonTool::JsonStrToObject(R"({"ClassName":"Vector3","x":1,"y":2,"z":3.5})");
  // The name lookup just refused "Vector3", so this value comes from a separate rule for engine
  // types and not from the registry.
  EXPECT_EQ(KvTake<glm::vec3>(v), glm::vec3(1, 2, 3.5f));
  auto colors =
      KvJsonTool::JsonStrToObject(R"([{"ClassName":"MyColor","r":1,"g":0,"b":0,"a":1},{"r":0,"g":1,"b":0,"a":1}])");
  auto list = KvJsonTool::CheckListType<KvColor>(colors);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  // The second object carries no class name at all and still reads as a colour in a list that
  // began with one.
  EXPECT_EQ((*list)[1], (KvColor{0, 1, 0, 1}));
  // An engine value needs all its components, so a missing y and z is an error. A described class
  // differs: its absent fields simply keep their defaults.
  EXPECT_THROW(KvJsonTool::JsonStrToObject(R"({"ClassName":"Vector3","x":1})"), KvJsonError);
}

TEST(KvJsonToolRead, BadInputGivesErrors) {
  // The rows run from broken text through mixed lists and faulty dictionary entries to values that
  // do not fit their field. A fraction is not cut down to fit an int32, and 256 does not wrap in a
  // uint8_t.
  const char* bad[] = {
      "{not json",
      "",
      R"([1,"a"])",  // mixed kinds
      R"(["a",1])",
      R"([true,0])",
      R"([1,5000000000])",
      R"([{"KEY":"a","VALUE":1},{"KEY":"a","VALUE":2}])",    // repeated key
      R"([{"KEY":"a","VALUE":1},{"KEY":2,"VALUE":2}])",      // key of another type
      R"([{"KEY":"a","VALUE":1},{"VALUE":2}])",              // entry without KEY
      R"([{"KEY":"a","VALUE":"x"},{"KEY":"b","VALUE":2}])",  // value of another type
      R"({"ClassName":"Pos","id":"seven"})",                 // cannot be stored
      R"({"ClassName":"Pos","id":0.5})",
      R"({"ClassName":"XDefine.Sample","b":256})",
      R"({"ClassName":"Pos","child":{"ClassName":"Pos"}})",
      R"([{"ClassName":"Child"},3])",
  };
  for (const char* text : bad) {
    EXPECT_THROW(KvJsonTool::JsonStrToObject(text), KvJsonError) << text;
  }
}

// Texts are read through simdjson's elements, or through the object model where simdjson
// refuses them: both ways give the same values and refuse the same texts.
TEST(KvJsonToolRead, FastReaderReadsAsTheObjectModel) {
  // The reference way: nlohmann parses the text and the tool converts the tree. It catches
  // std::exception because a parse failure here throws the library's own exception type.
  auto byModel = [](const std::string& text) -> std::string {
    try {
      return KvJsonTool::ToJson(KvJsonTool::AllJsonToObject(Node::parse(text)));
    } catch (const std::exception&) {
      return "refused";
    }
  };
  // Catches only KvJsonError, so an exception of another type leaving the reader fails the test
  // instead of counting as a refusal.
  auto fast = [](const std::string& text) -> std::string {
    try {
      return KvJsonTool::ToJson(KvJsonTool::JsonStrToObject(text));
    } catch (const KvJsonError&) {
      return "refused";
    }
  };
  // The number rows sit at the edges of 64 bits. In the large object, 9007199254740993 is 2^53 +
  // 1, which a double cannot hold, so a detour through double would show. The last rows must be
  // refused: a trailing comma, a leading zero, an overflowing exponent, a lone surrogate and a raw
  // tab inside a string.
  const char* texts[] = {
      "7",
      "-0",
      "-0.0",
      "1e2",
      "5000000000",
      "18446744073709551615",
      "18446744073709551616",  // beyond 64 bits: simdjson refuses, the model reads a fraction
      "1e-400",
      "[1,2.5]",
      "[2147483648]",
      "[\"a\",\"\\u00e9\\n\"]",
      R"([{"KEY":"a","VALUE":1},{"KEY":"b","VALUE":0.5}])",
      R"([{"KEY":1,"VALUE":{"ClassName":"Child","id":3}}])",
      R"({"ClassName":"XDefine.Sample","f":1,"d":0.1,"big":9007199254740993,"b":255,"side":"enum:Side:Right",
          "floats":[1,2.5],"names":["x"],"sides":["enum:Side:Middle"],"m":[{"KEY":"k","VALUE":2}],
          "kids":[{"ClassName":"Child","id":4}],"v":{"ClassName":"Vector3","x":1,"y":2,"z":3},
          "c":{"ClassName":"Color","r":1,"g":0.5,"b":0,"a":1},"next":{"ClassName":"XDefine.Sample","f":2.5}})",
      R"({"ClassName":"XDefine.Sample","big":18446744073709551616})",
      R"({"ClassName":"XDefine.Sample","b":256})",
      R"([{"ClassName":"Child"},3])",
      "{not json",
      "[1,]",
      "01",
      "1e999",
      "\"\\ud800\"",
      "\"tab\there\"",
  };
  for (const char* text : texts) EXPECT_EQ(fast(text), byModel(text)) << text;
  // The node reader gives the model's tree, node kinds included.
  for (const char* text : {R"({"a":7,"b":-7,"c":7.0,"d":[18446744073709551615],"a":8})", "18446744073709551616"}) {
    // The object repeats the member "a", and both readers must keep the later value, 8.
    const Node read = KvJsonTool::ReadJson(text), model = Node::parse(text);
    EXPECT_EQ(read.dump(), model.dump()) << text;
    // The dumped text looks the same for signed and unsigned integers, so the kind is compared as
    // well. The is_object test comes first because indexing a plain number by name is not allowed.
    EXPECT_EQ(read.is_number_unsigned() || (read.is_object() && read["a"].is_number_unsigned()),
              model.is_number_unsigned() || (model.is_object() && model["a"].is_number_unsigned()))
        << text;
  }
}

// Nested values are handled to a limited depth, so hostile or accidental nesting ends in an error
// and not in an exhausted stack; 200 levels still pass.
TEST(KvJsonToolRead, DeepNestingIsRefused) {
  std::string deep(100000, '[');
  EXPECT_THROW(KvJsonTool::ReadJson(deep), KvJsonError);
  std::string fine = std::string(200, '[') + std::string(200, ']');
  EXPECT_NO_THROW(KvJsonTool::ReadJson(fine));
  // Brackets inside strings do not count.
  std::string quoted = "\"" + std::string(1000, '[') + "\"";
  EXPECT_EQ(*KvJsonTool::JsonStrToObject(quoted).AsString(), std::string(1000, '['));

  // A node built in code, deeper than the limit.
  Node n = {{"ClassName", "Pos"}};
  // Each pass wraps the previous tree as the child of a new Pos, ending 301 objects deep. Moving
  // it avoids copying a growing tree on every pass.
  for (int i = 0; i < 300; ++i) n = Node{{"ClassName", "Pos"}, {"child", std::move(n)}};
  // A node built in code has never been through ReadJson, so the conversion must apply a depth
  // limit of its own.
  EXPECT_THROW(KvJsonTool::AllJsonToObject(n), KvJsonError);
}

// The table form is an object with a single member that holds the rows. Rows carry no class name;
// the member takes the element's short type name unless the caller gives another.
TEST(KvJsonToolRead, TableFormReadsBackThroughJsonToList) {
  std::vector<std::shared_ptr<Child>> kids;
  for (int i = 0; i < 3; ++i) {
    auto c = std::make_shared<Child>();
    c->id = i;
    // The middle row gets an empty tag, so the table shows it as {"id":1} and reading has to cope
    // with rows of different shape.
    c->tag = i == 1 ? "" : "t" + std::to_string(i);
    kids.push_back(c);
  }
  kids.push_back(std::make_shared<Child>());
  kids.back()->id = 0;
  std::string table = KvJsonTool::listToJson(KvRef(kids), "");
  EXPECT_EQ(table, R"({"Child":[{"id":0,"tag":"t0"},{"id":1},{"id":2,"tag":"t2"},{"id":0}]})");
  // Nine characters is exactly the length of {"rows":[ and so covers the chosen name without
  // repeating the rows.
  EXPECT_EQ(KvJsonTool::listToJson(KvRef(kids), "rows").substr(0, 9), R"({"rows":[)");
  EXPECT_EQ(KvJsonTool::listToJson(KvRef(std::vector<std::shared_ptr<Child>>{}), "x"), "");

  std::vector<std::shared_ptr<Child>> back;
  // The value refers to the local vector, so the calls below add straight to back, which must
  // outlive it.
  KvValue target = KvRef(back);
  EXPECT_FALSE(KvJsonTool::JsonToList(target, KvJsonTool::ReadJson(table)).IsNull());
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[2]->tag, "t2");
  EXPECT_TRUE(KvJsonTool::JsonToList(target, Node()).IsNull());
  // Objects with more than one member are not a table: the list is left as it was.
  KvJsonTool::JsonToList(target, KvJsonTool::ReadJson(R"({"a":[{"id":1}],"b":[]})"));
  EXPECT_EQ(back.size(), 4u);
  // ObjectToList takes an object member as one element.
  KvJsonTool::ObjectToList(target, KvJsonTool::ReadJson(R"({"one":{"id":8},"n":3,"more":[{"id":9}]})"));
  // Four rows were there already. The object "one" adds one and the array "more" adds another,
  // while the number "n" adds nothing, which makes six.
  ASSERT_EQ(back.size(), 6u);
  EXPECT_EQ(back[4]->id, 8);
  EXPECT_EQ(back[5]->id, 9);
}

TEST(KvJsonToolRead, GenericsAndHelpers) {
  auto& reg = KvClassRegistry::Instance();
  // Builds an empty container from descriptors known only at run time. Described classes are held
  // as shared_ptr, as the typed check on the next line confirms.
  KvValue list = KvJsonTool::CreateGeneric(KvJsonTool::Generic::List, {kChild});
  EXPECT_TRUE(KvJsonTool::CheckListType<std::shared_ptr<Child>>(list));
  KvValue dict = KvJsonTool::CreateGeneric(KvJsonTool::Generic::Dictionary, {reg.Basic(KvKind::String), kChild});
  KvJsonTool::AddDictionaryItem(dict, Node("a"), KvRef(std::make_shared<Child>()));
  // The key "a" is already present, and a second one is refused rather than replacing the first.
  // The number key after it fails because this dictionary has string keys.
  EXPECT_THROW(KvJsonTool::AddDictionaryItem(dict, Node("a"), KvRef(std::make_shared<Child>())), KvJsonError);
  EXPECT_THROW(KvJsonTool::AddDictionaryItem(dict, Node(1), KvRef(std::make_shared<Child>())), KvJsonError);
  // Not every described kind can be a list element: 64-bit integers are refused here, in line with
  // untyped reading.
  EXPECT_THROW(KvJsonTool::CreateGeneric(KvJsonTool::Generic::List, {reg.Basic(KvKind::Int64)}), KvJsonError);

  EXPECT_EQ(KvJsonTool::getJsonNum(Node(3)), 3.0f);
  EXPECT_EQ(KvJsonTool::getJsonNum(Node(5000000000LL)), 5e9f);
  EXPECT_EQ(KvJsonTool::getJsonNum(Node(0.25)), 0.25f);
  // A string that looks like a number is not parsed; anything but a number node is expected to
  // give 0 here.
  EXPECT_EQ(KvJsonTool::getJsonNum(Node("3")), 0.0f);

  auto p = std::make_shared<Pos>();
  KvValue pv = KvRef(p);
  // Stores one node in the field with the given name, through the reference and so into p itself;
  // the returned text is empty on success.
  EXPECT_EQ(KvJsonTool::getClassString(pv, "id", Node(12)), "");
  EXPECT_EQ(p->id, 12);
  KvJsonTool::getClassString(pv, "tag", Node("t"));
  EXPECT_EQ(p->tag, "t");
  KvJsonTool::getClassString(pv, "ids", Node::array({1}));  // not a number, string or boolean
  EXPECT_TRUE(p->ids.empty());
  EXPECT_THROW(KvJsonTool::getClassString(pv, "id", Node("x")), KvJsonError);

  // JsonToObject fills only the members present.
  p->tag = "keep";
  // The member "unknown" matches no field and is passed over without an error.
  KvJsonTool::JsonToObject(pv, KvJsonTool::ReadJson(R"({"id":3,"unknown":1})"));
  EXPECT_EQ(p->id, 3);
  EXPECT_EQ(p->tag, "keep");
}

// SaveJson must replace an existing file and leave no temporary behind, and a failed write or read
// must surface as KvJsonError.
TEST(KvJsonToolFiles, SaveAndReadByPath) {
  testing_support::TempDir dir;
  std::string path = dir / "pos.json";
  auto p = std::make_shared<Pos>();
  p->id = 7;
  KvJsonTool::SaveJson(KvJsonTool::ToJson(p), path);
  KvJsonTool::SaveJson(KvJsonTool::ToJson(p), path);  // replaces
  EXPECT_EQ(testing_support::ReadFile(path), R"({"ClassName":"Pos","id":7})");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  auto back = KvJsonTool::ToObjectByPathIO<std::shared_ptr<Pos>>(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, 7);
  // Another class than requested is an error.
  EXPECT_THROW(KvJsonTool::ToObjectByPathIO<std::shared_ptr<Child>>(path), KvJsonError);
  EXPECT_THROW(KvJsonTool::ToObjectByPathIO<std::shared_ptr<Pos>>(dir / "missing.json"), KvJsonError);
  EXPECT_THROW(KvJsonTool::SaveJson("x", path + "/f.json"), KvJsonError);  // below a file

  // The temporary is the write's own: a file or folder that happens to carry the name
  // "<path>.tmp" neither stops the write nor is overwritten.
  testing_support::WriteFile(path + ".tmp", "someone else's");
  // A folder under the name a simple scheme would pick: opening it for writing would fail, so the
  // second save below proves that another name is used.
  std::filesystem::create_directories(dir / "other.json.tmp");
  KvJsonTool::SaveJson("[1]", path);
  KvJsonTool::SaveJson("[2]", dir / "other.json");
  EXPECT_EQ(testing_support::ReadFile(path), "[1]");
  EXPECT_EQ(testing_support::ReadFile(dir / "other.json"), "[2]");
  EXPECT_EQ(testing_support::ReadFile(path + ".tmp"), "someone else's");

  // Captures messages for the remaining checks. A file holding null or nothing logs an error and
  // gives a null pointer, unlike a missing file or a wrong class, which throw.
  engine::LogCapture log;
  testing_support::WriteFile(dir / "null.json", "null");
  EXPECT_FALSE(KvJsonTool::ToObjectByPathIO<std::shared_ptr<Pos>>(dir / "null.json"));
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, (dir / "null.json") + " Miss "));
  testing_support::WriteFile(dir / "empty.json", "");
  EXPECT_FALSE(KvJsonTool::ToObjectByPathIO<std::shared_ptr<Pos>>(dir / "empty.json"));
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, (dir / "empty.json") + " Miss "));
  EXPECT_FALSE(KvJsonTool::ToObjectByPath<std::shared_ptr<Pos>>(nullptr));
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, " Miss "));
}

}  // namespace
