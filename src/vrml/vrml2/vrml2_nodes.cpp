/*
 * Turns a node type name from a VRML 2 file into a node object, fills its fields from the parser,
 * and hands finished nodes on for conversion into scene objects. NewVrml2Node looks the name up in
 * a fixed table of factories. Vrml2TableNode::ReadField then matches a field name against the
 * table of the node's own class and reads a plain value, a single node or a node list; the last
 * two go back through Vrml2NodeFactory, so nesting is recursive. ConvertVrml2Nodes later walks the
 * sibling chain and calls each node's Convert, with the parser deciding when to skip or stop.
 */
#include "vrml/vrml2/vrml2_nodes.h"

#include <cstring>
#include <new>

#include "platform/gui/dialog_window.h"
#include "vrml/vrml2/vrml2_parser.h"

namespace vorlan {

namespace {

// 1 when the name is one of the '|'-separated names.
bool NameIn(const char* names, const char* name) {
  // Lengths are compared before the text, so a name that is only a prefix does not match: against
  // "ab|c", the name "a" fails on "ab" (2 against 1) and then on "c".
  size_t length = std::strlen(name);
  for (const char* p = names;;) {
    const char* end = std::strchr(p, '|');
    size_t part = end ? size_t(end - p) : std::strlen(p);
    if (part == length && std::strncmp(p, name, length) == 0) return true;
    if (!end) return false;
    p = end + 1;
  }
}

template <class T>
Vrml2Node* Make() {
  // A failed allocation gives null instead of throwing, so callers of NewVrml2Node see it just as
  // they see an unknown type name.
  return new (std::nothrow) T;
}

struct NodeType {
  const char* name;
  Vrml2Node* (*make)();
};

// "AudioClip" comes last, as it always has.
constexpr NodeType kNodeTypes[] = {
    {"Anchor", &Make<Vrml2Anchor>},
    {"Billboard", &Make<Vrml2Billboard>},
    {"Collision", &Make<Vrml2Collision>},
    {"Group", &Make<Vrml2Group>},
    {"Transform", &Make<Vrml2Transform>},
    {"Inline", &Make<Vrml2Inline>},
    {"LOD", &Make<Vrml2LOD>},
    {"Switch", &Make<Vrml2Switch>},
    {"Shape", &Make<Vrml2Shape>},
    {"Sound", &Make<Vrml2Sound>},
    {"WorldInfo", &Make<Vrml2WorldInfo>},
    {"DirectionalLight", &Make<Vrml2DirectionalLight>},
    {"PointLight", &Make<Vrml2PointLight>},
    {"SpotLight", &Make<Vrml2SpotLight>},
    {"CylinderSensor", &Make<Vrml2CylinderSensor>},
    {"PlaneSensor", &Make<Vrml2PlaneSensor>},
    {"ProximitySensor", &Make<Vrml2ProximitySensor>},
    {"SphereSensor", &Make<Vrml2SphereSensor>},
    {"TimeSensor", &Make<Vrml2TimeSensor>},
    {"TouchSensor", &Make<Vrml2TouchSensor>},
    {"VisibilitySensor", &Make<Vrml2VisibilitySensor>},
    {"ColorInterpolator", &Make<Vrml2ColorInterpolator>},
    {"CoordinateInterpolator", &Make<Vrml2CoordinateInterpolator>},
    {"NormalInterpolator", &Make<Vrml2NormalInterpolator>},
    {"OrientationInterpolator", &Make<Vrml2OrientationInterpolator>},
    {"PositionInterpolator", &Make<Vrml2PositionInterpolator>},
    {"ScalarInterpolator", &Make<Vrml2ScalarInterpolator>},
    {"Viewpoint", &Make<Vrml2Viewpoint>},
    {"Box", &Make<Vrml2Box>},
    {"Cone", &Make<Vrml2Cone>},
    {"Cylinder", &Make<Vrml2Cylinder>},
    {"ElevationGrid", &Make<Vrml2ElevationGrid>},
    {"Extrusion", &Make<Vrml2Extrusion>},
    {"IndexedFaceSet", &Make<Vrml2IndexedFaceSet>},
    {"IndexedLineSet", &Make<Vrml2IndexedLineSet>},
    {"PointSet", &Make<Vrml2PointSet>},
    {"Sphere", &Make<Vrml2Sphere>},
    {"Text", &Make<Vrml2Text>},
    {"Color", &Make<Vrml2Color>},
    {"Coordinate", &Make<Vrml2Coordinate>},
    {"Normal", &Make<Vrml2Normal>},
    {"TextureCoordinate", &Make<Vrml2TextureCoordinate>},
    {"Appearance", &Make<Vrml2Appearance>},
    {"FontStyle", &Make<Vrml2FontStyle>},
    {"ImageTexture", &Make<Vrml2ImageTexture>},
    {"Material", &Make<Vrml2Material>},
    {"MovieTexture", &Make<Vrml2MovieTexture>},
    {"PixelTexture", &Make<Vrml2PixelTexture>},
    {"TextureTransform", &Make<Vrml2TextureTransform>},
    {"AudioClip", &Make<Vrml2AudioClip>},
};

// N must equal the floats per item of the field's type, because Add gets only a pointer into the
// numbers. Ten numbers with N = 2 make five items; a remainder shorter than N is dropped, and a
// field of another type is left unchanged.
template <int32_t N>
void AddPoints(Vrml2Field* field, std::initializer_list<float> numbers) {
  const float* p = numbers.begin();
  for (size_t i = 0; i + N <= numbers.size(); i += N) {
    if (field->Type() == VRML2_MFVEC2F) static_cast<Vrml2MFVec2f*>(field)->Add(p + i);
    if (field->Type() == VRML2_MFVEC3F) static_cast<Vrml2MFVec3f*>(field)->Add(p + i);
    if (field->Type() == VRML2_MFROTATION) static_cast<Vrml2MFRotation*>(field)->Add(p + i);
  }
}

}  // namespace

Vrml2Node* NewVrml2Node(const char* typeName) {
  for (const NodeType& type : kNodeTypes) {
    if (std::strcmp(type.name, typeName) == 0) return type.make();
  }
  return nullptr;
}

int32_t Vrml2TableNode::ReadField(Vrml2Parser* parser, const char* name) {
  int32_t count = 0;
  const Vrml2FieldEntry* table = Fields(&count);
  // With no table, the base class deals with the field.
  if (count == 0) return Vrml2Node::ReadField(parser, name);
  for (int32_t i = 0; i < count; ++i) {
    if (!NameIn(table[i].names, name)) continue;
    // The getter casts the node to the class its table was written for, so Fields must return
    // entries for this object's class or one of its bases.
    Vrml2FieldRef field = table[i].get(this);
    switch (field.what) {
      case Vrml2FieldRef::VALUE: static_cast<Vrml2Field*>(field.member)->Read(parser); break;
      case Vrml2FieldRef::NODE: Vrml2NodeFactory(parser, nullptr, static_cast<Vrml2Node**>(field.member)); break;
      case Vrml2FieldRef::NODE_LIST: ReadVrml2NodeList(parser, static_cast<Vrml2List*>(field.member)); break;
    }
    // The result says only that the name was known; a failed read shows in the parser's status
    // instead. The first matching entry wins.
    return 1;
  }
  return 0;
}

void ReadVrml2NodeList(Vrml2Parser* parser, Vrml2List* list) {
  // NULL is consumed and leaves the list as it was.
  if (parser->Token() == VRML2_TOKEN_NULL) {
    parser->Next();
    return;
  }
  if (parser->Token() != VRML2_TOKEN_OPEN_BRACKET) {
    // The factory needs a place for the node pointer, but here the slot is thrown away: the list
    // passed beside it is what receives the node.
    Vrml2Node* slot = nullptr;
    Vrml2NodeFactory(parser, list, &slot);
    return;
  }
  parser->Next();
  // A list that is never closed ends here once the status is no longer OK.
  while (parser->Status() == VRML2_STATUS_OK) {
    if (parser->Token() == VRML2_TOKEN_CLOSE_BRACKET) {
      parser->Next();
      return;
    }
    Vrml2Node* slot = nullptr;
    Vrml2NodeFactory(parser, list, &slot);
    if (parser->Token() == VRML2_TOKEN_COMMA) parser->Next();
  }
}

void ConvertVrml2List(Vrml2List* list, Vrml2Parser* parser, SceneObject* parent) {
  ConvertVrml2Nodes(list->first, parser, parent);
}

void ConvertVrml2Nodes(Vrml2Object* first, Vrml2Parser* parser, SceneObject* parent) {
  // The stop check comes before each node, so a stop raised inside one Convert keeps its later
  // siblings from starting.
  for (Vrml2Object* node = first; node && !parser->ConversionStopped(); node = node->next) {
    if (parser->GetProgress()) parser->GetProgress()->StepBusy();
    // A refused node is skipped without EndConvert; only a successful BeginConvert is paired with
    // one.
    if (!parser->BeginConvert(node)) continue;
    node->Convert(parser, parent);
    parser->EndConvert();
  }
}

void Vrml2MFNode::Convert(Vrml2Parser* parser, SceneObject* parent) {
  ConvertVrml2List(&nodes, parser, parent);
}

int32_t Vrml2Texture::ReadField(Vrml2Parser* parser, const char* field) {
  // The base read must come first, since the name below is copied from the value it has just
  // stored.
  int32_t handled = Vrml2TableNode::ReadField(parser, field);
  // The texture hands its first url, or its saved picture, to the material.
  if (handled && std::strcmp(field, "url") == 0) {
    // Kind 56 is Vrml2ImageTexture, and anything else is cast to Vrml2MovieTexture. Another
    // texture class with a "url" field would need its own case here.
    const Vrml2MFString* url = GetKind() == 56 ? &static_cast<Vrml2ImageTexture*>(this)->url
                                               : &static_cast<Vrml2MovieTexture*>(this)->url;
    name.SetText(url->strings.first ? static_cast<Vrml2SFString*>(url->strings.first)->Text() : "");
  } else if (handled && std::strcmp(field, "image") == 0) {
    name.SetText(static_cast<Vrml2PixelTexture*>(this)->image.name);
  }
  return handled;
}

const void* Vrml2Interpolator::GetKeyValue(Vrml2Parser* parser, int32_t index) {
  // The base interpolator has no values and yields null; the keyed ones return their keyValue.
  const Vrml2Field* values = KeyValues();
  return values ? ResolveMFItem(*values, parser, index) : nullptr;
}

Vrml2Extrusion::Vrml2Extrusion() {
  // Five points trace a square of side 2, with the last repeating the first to close it. The spine
  // below has two points, (0,0,0) and (0,1,0), so the default shape is one unit high.
  AddPoints<2>(&crossSection, {1, 1, 1, -1, -1, -1, -1, 1, 1, 1});
  AddPoints<4>(&orientation, {0, 0, 1, 0});
  AddPoints<2>(&scale, {1, 1});
  AddPoints<3>(&spine, {0, 0, 0, 0, 1, 0});
}

Vrml2FontStyle::Vrml2FontStyle() {
  family.SetText("SERIF");
  style.SetText("PLAIN");
}

}  // namespace vorlan
