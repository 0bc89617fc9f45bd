/*
 * Checks the reader from single tokens up to nested PROTO instances, on short texts passed to the
 * fixture's Open and Parse. The token tests step through the parser by hand, while the others
 * parse a whole text and then look at the status, the node lists and the resolved values.
 * VRML2_STATUS_END is the success result throughout, as a complete text is read until its
 * characters run out. The numbers compared with GetKind are node type codes.
 */
#include "vrml/vrml2/vrml2_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/math/vector.h"
#include "vrml/vrml2/vrml2_test_support.h"

namespace vorlan::testing {
namespace {
namespace vrml2_parser_test {

using Tokens = std::vector<std::pair<int32_t, std::string>>;

// Starts with the token Open has already made current. The limit of 50 ends the loop should the
// parser stop advancing.
Tokens ReadAll(Vrml2Parser* parser) {
  Tokens tokens;
  for (int32_t i = 0; parser->Token() != VRML2_TOKEN_NONE && i < 50; ++i) {
    tokens.push_back({parser->Token(), parser->TokenText()});
    parser->Next();
  }
  return tokens;
}

// The expected codes are the plain values of Vrml2Token. Texts end in a line break because a word
// or number touching the end of the input is dropped, which the last case shows. Two cases deserve
// a look: ";" is a word character, and the broken sequence C3 "(" keeps its bytes while C3 A4
// becomes E4.
TEST_F(Vrml2Test, SplitsTextIntoTokens) {
  const std::string longWord(300, 'w');
  struct Case {
    std::string text;
    Tokens expected;
  } cases[] = {
      {"1,2\n", {{17, "1"}, {20, ","}, {17, "2"}}},
      {"\"a\\\"b\"\n", {{2, "a\"b"}}},
      {"\"x # y\" # a comment\nTRUE\n", {{2, "x # y"}, {3, "TRUE"}}},
      {"DEF USE ROUTE TO IS NULL FALSE\n", {{5, "DEF"}, {12, "USE"}, {10, "ROUTE"}, {11, "TO"}, {7, "IS"}, {8, "NULL"}, {4, "FALSE"}}},
      {"PROTO EXTERNPROTO eventIn eventOut exposedField field\n",
       {{9, "PROTO"}, {6, "EXTERNPROTO"}, {13, "eventIn"}, {14, "eventOut"}, {15, "exposedField"}, {16, "field"}}},
      {"[ ] { } \x01 ;\n", {{18, "["}, {19, "]"}, {22, "{"}, {23, "}"}, {24, "\x01"}, {1, ";"}}},
      {"-1.5e3 +3 0x1F a-b true\n", {{17, "-1.5e3"}, {17, "+3"}, {17, "0x1F"}, {1, "a-b"}, {1, "true"}}},
      {"\"\xC3\xA4\xE2\x82\xAC\" \"\xC3(\"\n", {{2, "\xE4\x80"}, {2, "\xC3("}}},
      {longWord + " x\n", {{1, longWord.substr(0, 255)}, {1, "x"}}},
      {"12 34", {{17, "12"}}},  // the number cut by the end is lost
  };
  for (const Case& c : cases) {
    auto parser = Open(c.text);
    EXPECT_EQ(ReadAll(parser.get()), c.expected) << c.text;
  }
}

TEST_F(Vrml2Test, StringTokensGrowTheirBuffer) {
  auto parser = Open("\"" + std::string(200, 's') + "\"\n");
  EXPECT_EQ(parser->Token(), VRML2_TOKEN_STRING);
  EXPECT_EQ(std::string(parser->TokenText()), std::string(200, 's'));
  // The 50 bytes become 102, then 206, which holds the 200 characters and their terminator.
  EXPECT_EQ(parser->StringCapacity(), (50 * 2 + 2) * 2 + 2) << "grown twice";
}

// A single value needs no brackets, and values in brackets may be parted by blanks or commas.
TEST_F(Vrml2Test, MultipleValuesTakeOneElementListsAndNull) {
  auto parser = Parse(
      "ScalarInterpolator { key 0.5 }\n"
      "ScalarInterpolator { key [ 0 0.5, 1 ] key NULL }\n"
      "Coordinate { point [ 1 2 3, 4 5 6 ] }\n");
  ASSERT_EQ(parser->Status(), VRML2_STATUS_END);
  EXPECT_EQ(static_cast<Vrml2ScalarInterpolator*>(TopNode(parser.get(), 0))->key.Count(), 1);
  auto* second = static_cast<Vrml2ScalarInterpolator*>(TopNode(parser.get(), 1));
  // The NULL given to the same field afterwards adds nothing and does not clear the three values.
  ASSERT_EQ(second->key.Count(), 3);
  EXPECT_FLOAT_EQ(ResolveMFFloatItem(second->key, parser.get(), 1), 0.5f);
  auto* point = static_cast<const float*>(
      ResolveMFItem(static_cast<Vrml2Coordinate*>(TopNode(parser.get(), 2))->point, parser.get(), 1));
  // Items count from 0, so item 1 is the point 4 5 6 and its last coordinate is 6.
  ASSERT_NE(point, nullptr);
  EXPECT_FLOAT_EQ(point[2], 6.0f);
}

// The scene swaps the outer axes: from "1 2 3" the file's z value 3 arrives in x and its x value 1
// in z. Fields missing from the text, here scale and scaleOrientation, must compare as their
// defaults.
TEST_F(Vrml2Test, SingleValuesFollowTheSceneConventions) {
  auto parser = Parse("Transform { translation 1 2 3 rotation 0 0 1 1.5708 }\n");
  ASSERT_EQ(parser->Status(), VRML2_STATUS_END);
  auto* transform = static_cast<Vrml2Transform*>(TopNode(parser.get(), 0));
  Vector v;
  ResolveSceneVector(transform->translation, &v, parser.get());
  EXPECT_EQ(v.x, 3.0f);
  EXPECT_EQ(v.z, 1.0f);
  EXPECT_TRUE(DiffersFrom(transform->translation, parser.get(), 0.0f));
  EXPECT_FALSE(DiffersFrom(transform->scale, parser.get(), 1.0f));
  EXPECT_TRUE(IsRotationSet(transform->rotation, parser.get()));
  EXPECT_FALSE(IsRotationSet(transform->scaleOrientation, parser.get()));
}

// Fail keeps the first status, so each text has to go wrong before its last character is consumed;
// otherwise the result would be VRML2_STATUS_END.
TEST_F(Vrml2Test, GrammarErrorsStopWithASyntaxError) {
  const char* cases[] = {
      "Viewpoint { jump 1 }",                     // SFBool written as a number
      "Transform { wobble 1 }",                   // unknown field
      "EXTERNPROTO Foo [ ] \"foo.wrl\"",          // not supported
      "PROTO P [ field SFWhat a 1 ] { Group { } }",  // unknown field type
      "PROTO P [ field MFNode a [ ] ] { Group { } }",  // MFNode values are not read
      "ROUTE A.b C.d",                            // no TO
      "Sphere { radius IS r }",                   // IS outside a PROTO
      "PixelTexture { image 100000 100000 1 0 }",  // a picture too big
      "{ }",
  };
  for (const char* text : cases) {
    auto parser = Parse(text);
    EXPECT_EQ(parser->Status(), VRML2_STATUS_SYNTAX) << text;
  }
}

// Braces in strings and in nested brackets must not end the skipping early. Were one miscounted,
// leftovers would show up as extra nodes or a syntax error, and the Group would not be the third
// node.
TEST_F(Vrml2Test, UnknownNodesAreSkippedWhole) {
  auto parser = Parse(
      "Script { field SFNode n NULL url \"a}b\" { } eventIn SFBool x }\n"
      "Thing { a [ { b } ] c \"}\" d { e { } } }\n"
      "DEF LAST Group { }\n");
  ASSERT_EQ(parser->Status(), VRML2_STATUS_END);
  ASSERT_EQ(parser->TopLevel()->nodes.count, 3);
  EXPECT_EQ(TopNode(parser.get(), 0)->GetKind(), 1);
  EXPECT_EQ(TopNode(parser.get(), 2)->GetKind(), 8);
}

TEST_F(Vrml2Test, TopLevelBracketsReadLikeAPlainList) {
  for (const char* text : {"[ Group { }, Transform { } ]\n", "Group { } Transform { }\n"}) {
    auto parser = Parse(text);
    EXPECT_EQ(parser->Status(), VRML2_STATUS_END) << text;
    EXPECT_EQ(parser->TopLevel()->nodes.count, 2) << text;
  }
}

// A USE is bound while it is read, so the first one stays without a target even though the name
// appears later, and this is no error. Both DEFs share one entry, hence the count of 1.
TEST_F(Vrml2Test, UseFindsTheLatestEarlierDef) {
  auto parser = Parse(
      "USE A\n"
      "DEF A Group { }\n"
      "DEF A Transform { }\n"
      "USE A\n");
  ASSERT_EQ(parser->Status(), VRML2_STATUS_END);
  EXPECT_EQ(static_cast<Vrml2Use*>(TopNode(parser.get(), 0))->target, nullptr) << "a later name";
  EXPECT_EQ(static_cast<Vrml2Use*>(TopNode(parser.get(), 3))->target, TopNode(parser.get(), 2));
  EXPECT_EQ(parser->DefCount(), 1);
}

// The material sits inside the second, dropped appearance. Dropping a node takes away only its own
// name, not those of its children, so M is still found by the ROUTE and the USE. The ROUTE goes to
// a list of its own, which is why the USE nodes are at positions 2 and 3.
TEST_F(Vrml2Test, ANodeDroppedFromAFilledSlotNoLongerHasItsName) {
  // The second geometry is dropped; its name goes back to the first, and the
  // route into its child refers to a node that still lives.
  auto parser = Parse(
      "DEF S Shape { geometry DEF G Box { }\n"
      "  geometry DEF G Sphere { } appearance Appearance { }\n"
      "  appearance Appearance { material DEF M Material { } } }\n"
      "DEF T TimeSensor { }\n"
      "ROUTE T.fraction_changed TO M.set_shininess\n"
      "USE G USE M\n");
  ASSERT_EQ(parser->Status(), VRML2_STATUS_END);
  auto* shape = static_cast<Vrml2Shape*>(TopNode(parser.get(), 0));
  EXPECT_EQ(shape->geometry.node->GetKind(), 40);
  EXPECT_EQ(static_cast<Vrml2Use*>(TopNode(parser.get(), 2))->target, shape->geometry.node);
  ASSERT_NE(static_cast<Vrml2Use*>(TopNode(parser.get(), 3))->target, nullptr);
  auto* route = static_cast<Vrml2Route*>(parser->Routes()->nodes.first);
  ASSERT_NE(route->toNode, nullptr);
  EXPECT_EQ(route->toNode->GetKind(), 57);
  EXPECT_STREQ(route->toField, "set_shininess");
}

// A PROTO goes to a separate list, so the instance is the first top-level node. Its body holds one
// node; the Box and Group after the Sphere are read and dropped.
TEST_F(Vrml2Test, ProtoKeepsItsFirstBodyNodeAndTypedInterface) {
  auto parser = Parse(
      "PROTO P [ field SFBool on FALSE exposedField SFFloat size 1 eventIn SFTime go ]\n"
      "  { Sphere { } Box { } Group { } }\n"
      "P { on TRUE size 3 }\n");
  ASSERT_EQ(parser->Status(), VRML2_STATUS_END);
  auto* proto = static_cast<Vrml2Proto*>(parser->Protos().first);
  ASSERT_NE(proto->body, nullptr);
  EXPECT_EQ(proto->body->GetKind(), 48);
  EXPECT_EQ(proto->interface.count, 3);
  auto* instance = static_cast<Vrml2ProtoInstance*>(TopNode(parser.get(), 0));
  EXPECT_EQ(static_cast<Vrml2SFBool*>(instance->FieldAt(1)->value)->value, 1);
  EXPECT_EQ(ResolveFloat(*instance->FieldAt(2)->value, parser.get()), 3.0f);
  // The instance has set its own copy to TRUE, and the default in the PROTO must still be FALSE.
  EXPECT_EQ(static_cast<Vrml2SFBool*>(static_cast<Vrml2InterfaceField*>(proto->interface.first)->value)->value, 0);
}

TEST_F(Vrml2Test, IsBindingsResolveThroughNestedInstances) {
  // Both interface fields are first in their lists, so a lookup against the
  // wrong instance would loop or give the inner default.
  for (const char* outerField : {"b", "pad"}) {
    // With the extra field, b is at position 2 of B while a is at position 1 of A, so a position
    // used on the wrong instance gives a wrong value.
    const std::string outer = std::string(outerField) == "b" ? "field SFFloat b 2" : "field SFFloat pad 0 field SFFloat b 2";
    auto parser = Parse(
        "PROTO A [ field SFFloat a 1 ] { Sphere { radius IS a } }\n"
        "PROTO B [ " + outer + " ] { A { a IS b } }\n"
        "B { b 5 }\n");
    ASSERT_EQ(parser->Status(), VRML2_STATUS_END) << outerField;
    auto* b = static_cast<Vrml2ProtoInstance*>(TopNode(parser.get(), 0));
    auto* a = static_cast<Vrml2ProtoInstance*>(b->proto->body);
    auto* sphere = static_cast<Vrml2Sphere*>(a->proto->body);
    // With no instance pushed, the radius falls back to the default 1 declared by A.
    EXPECT_EQ(ResolveFloat(sphere->radius, parser.get()), 1.0f) << "outside any instance";
    // Outermost first: the radius leads to field a of the inner instance, which leads to b of the
    // outer one, set to 5. The pops must match before Convert runs.
    parser->PushInstance(b);
    parser->PushInstance(a);
    EXPECT_EQ(ResolveFloat(sphere->radius, parser.get()), 5.0f) << outerField;
    parser->PopInstance();
    parser->PopInstance();
    b->Convert(parser.get(), nullptr);  // forwards down to the sphere and returns
  }
}

// The limit is 1100 levels. 5000 open Groups pass it long before the text ends, so the status is a
// syntax error rather than VRML2_STATUS_END, while 900 closed levels still read to the end.
TEST_F(Vrml2Test, DeepNestingFailsInsteadOfOverflowing) {
  std::string deep;
  for (int32_t i = 0; i < 5000; ++i) deep += "Group { children ";
  auto parser = Parse(deep + "\n");
  EXPECT_EQ(parser->Status(), VRML2_STATUS_SYNTAX);
  std::string fine;
  for (int32_t i = 0; i < 900; ++i) fine += "Group { children ";
  fine += "[ ]";
  for (int32_t i = 0; i < 900; ++i) fine += "}";
  parser = Parse(fine + "\n");
  EXPECT_EQ(parser->Status(), VRML2_STATUS_END);
}

}  // namespace vrml2_parser_test
}  // namespace
}  // namespace vorlan::testing
