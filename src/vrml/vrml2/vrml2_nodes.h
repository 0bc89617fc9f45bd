#pragma once
// The node classes of the VRML 2 reader. Each lists its fields once in a table
// of {accepted names, member}; the shared ReadField walks it. A class whose
// table is empty skips its body.
#include <cstdint>

#include "vrml/vrml2/vrml2_graph.h"

namespace vorlan {

class Material;

// An owned single-node member.
struct Vrml2NodeSlot {
  Vrml2NodeSlot() = default;
  Vrml2NodeSlot(const Vrml2NodeSlot&) = delete;
  Vrml2NodeSlot& operator=(const Vrml2NodeSlot&) = delete;
  ~Vrml2NodeSlot() { delete node; }
  Vrml2Node* node = nullptr;
};

struct Vrml2FieldRef {
  enum : int32_t { VALUE, NODE, NODE_LIST } what;
  void* member;
};
inline Vrml2FieldRef Vrml2Ref(Vrml2Field& value) { return {Vrml2FieldRef::VALUE, &value}; }
inline Vrml2FieldRef Vrml2Ref(Vrml2NodeSlot& slot) { return {Vrml2FieldRef::NODE, &slot.node}; }
inline Vrml2FieldRef Vrml2Ref(Vrml2List& list) { return {Vrml2FieldRef::NODE_LIST, &list}; }

struct Vrml2FieldEntry {
  const char* names;  // '|' between alternative names
  Vrml2FieldRef (*get)(Vrml2Node* node);
};

#define VRML2_FIELD(Class, names, member) \
  { names, [](Vrml2Node* n) { return Vrml2Ref(static_cast<Class*>(n)->member); } }

// A node whose fields come from its table.
class Vrml2TableNode : public Vrml2Node {
 public:
  int32_t ReadField(Vrml2Parser* parser, const char* name) override;
  // The table and its length; an empty table skips the body.
  virtual const Vrml2FieldEntry* Fields(int32_t* count) const = 0;
};

// Reads a node-list field: NULL, "[" nodes "]" with optional commas, or one node.
void ReadVrml2NodeList(Vrml2Parser* parser, Vrml2List* list);
// Converts a list's nodes in order under the parent, stepping the busy indicator.
void ConvertVrml2List(Vrml2List* list, Vrml2Parser* parser, SceneObject* parent);
// The same from one node of a list on.
void ConvertVrml2Nodes(Vrml2Object* first, Vrml2Parser* parser, SceneObject* parent);

#define VRML2_NODE(Class, Kind)                                      \
 public:                                                             \
  int32_t GetKind() const override { return Kind; }                  \
  const Vrml2FieldEntry* Fields(int32_t* count) const override;

// Grouping nodes.
class Vrml2Group : public Vrml2TableNode {
  VRML2_NODE(Vrml2Group, 8)
  void Convert(Vrml2Parser* parser, SceneObject* parent) override;
  // The group object under the parent with the children (or the nodes of
  // list) under it; null when it cannot be made (the children then go to the
  // top level).
  SceneObject* ConvertGroup(Vrml2Parser* parser, SceneObject* parent, Vrml2List* list = nullptr);
  Vrml2List children;
  Vrml2SFVec3f bboxCenter{0, 0, 0};
  Vrml2SFVec3f bboxSize{-1, -1, -1};
};
class Vrml2Transform : public Vrml2Group {
  VRML2_NODE(Vrml2Transform, 9)
  // A group with the Transform's matrix; in a file of our own writer, a
  // Transform whose first child is a Shape, light or Viewpoint is the object
  // that child makes, with the Transform's name and matrix.
  void Convert(Vrml2Parser* parser, SceneObject* parent) override;
  // One interpolator key as a key of the group object's position, direction or
  // scale track, by the event name; other names do nothing.
  void ApplyRouteValue(Vrml2Parser* parser, const char* event, float time, const void* value, Track** track,
                       Sequence** sequence) override;
  Vrml2SFVec3f center{0, 0, 0};
  Vrml2SFRotation rotation{0, 0, 1, 0};
  Vrml2SFVec3f scale{1, 1, 1};
  Vrml2SFRotation scaleOrientation{0, 0, 1, 0};
  Vrml2SFVec3f translation{0, 0, 0};
};
class Vrml2Anchor : public Vrml2Group {
  VRML2_NODE(Vrml2Anchor, 5)
  Vrml2SFString description;
  Vrml2MFString parameter;
  Vrml2MFString url;
};
class Vrml2Billboard : public Vrml2Group {
  VRML2_NODE(Vrml2Billboard, 6)
  Vrml2SFVec3f axisOfRotation{0, 1, 0};
};
class Vrml2Collision : public Vrml2Group {
  VRML2_NODE(Vrml2Collision, 7)
  Vrml2SFBool collide{1};
  Vrml2List proxy;
};
class Vrml2Inline : public Vrml2Group {
  VRML2_NODE(Vrml2Inline, 10)
  // Reading "url" finds the files it names and reads the one the files being
  // read take (vrml2_inline.h).
  int32_t ReadField(Vrml2Parser* parser, const char* name) override;
  // A group holding the nodes of the file it takes under the files being
  // converted; what it makes counts against the load's bounds.
  void Convert(Vrml2Parser* parser, SceneObject* parent) override;
  // The first of the files that is not in the chain and opens (read now if
  // it has not been), or -1.
  int32_t Take(Vrml2Parser* parser, const std::vector<int32_t>& chain);
  Vrml2MFString url;
  // The numbers of the existing files the urls name, in order.
  std::vector<int32_t> files;
};
class Vrml2LOD : public Vrml2TableNode {
  VRML2_NODE(Vrml2LOD, 11)
  void Convert(Vrml2Parser* parser, SceneObject* parent) override;
  SceneObject* BuildGeometry(Vrml2Parser* parser) override;
  Vrml2List level;
  Vrml2SFVec3f center;
  Vrml2MFFloat range;
};
class Vrml2Switch : public Vrml2TableNode {
  VRML2_NODE(Vrml2Switch, 12)
  void Convert(Vrml2Parser* parser, SceneObject* parent) override;
  Vrml2List choice;
  Vrml2SFInt32 whichChoice{-1};
};
class Vrml2Shape : public Vrml2TableNode {
  VRML2_NODE(Vrml2Shape, 14)
  void Convert(Vrml2Parser* parser, SceneObject* parent) override;
  Vrml2NodeSlot appearance;
  Vrml2NodeSlot geometry;
  TextureTagData* textureTag = nullptr;
};

// Sensors, interpolators, Sound and WorldInfo.
class Vrml2Sound : public Vrml2TableNode {
  VRML2_NODE(Vrml2Sound, 15)
  Vrml2SFVec3f direction{0, 0, 1};
  Vrml2SFFloat intensity{1};
  Vrml2SFVec3f location{0, 0, 0};
  Vrml2SFFloat maxBack{10};
  Vrml2SFFloat maxFront{10};
  Vrml2SFFloat minBack{1};
  Vrml2SFFloat minFront{1};
  Vrml2SFFloat priority{0};
  Vrml2List source;
  Vrml2SFBool spatialize{1};
};
class Vrml2WorldInfo : public Vrml2TableNode {
  VRML2_NODE(Vrml2WorldInfo, 16)
  Vrml2MFString info;
  Vrml2SFString title;
};
class Vrml2Sensor : public Vrml2TableNode {
  VRML2_NODE(Vrml2Sensor, 20)
};
#define VRML2_SENSOR(Class, Kind) \
  class Class : public Vrml2Sensor { \
   public:                           \
    int32_t GetKind() const override { return Kind; } \
  };
VRML2_SENSOR(Vrml2CylinderSensor, 21)
VRML2_SENSOR(Vrml2PlaneSensor, 22)
VRML2_SENSOR(Vrml2ProximitySensor, 23)
VRML2_SENSOR(Vrml2SphereSensor, 24)
VRML2_SENSOR(Vrml2TouchSensor, 26)
VRML2_SENSOR(Vrml2VisibilitySensor, 27)
#undef VRML2_SENSOR
class Vrml2TimeSensor : public Vrml2TableNode {
  VRML2_NODE(Vrml2TimeSensor, 25)
  Vrml2SFTime cycleInterval{1};
  Vrml2SFBool enabled{1};
  Vrml2SFBool loop{0};
  Vrml2SFTime startTime{0};
  Vrml2SFTime stopTime{0};
};
class Vrml2Interpolator : public Vrml2TableNode {
  VRML2_NODE(Vrml2Interpolator, 28)
  const void* GetKeyValue(Vrml2Parser* parser, int32_t index) override;
  virtual const Vrml2Field* KeyValues() const { return nullptr; }
  Vrml2Node* timeSource = nullptr;  // set by the routes, not owned
  Vrml2Node* target = nullptr;
  Vrml2MFFloat key;
};
template <class Values, int32_t KIND>
class Vrml2KeyedInterpolator : public Vrml2Interpolator {
 public:
  int32_t GetKind() const override { return KIND; }
  const Vrml2FieldEntry* Fields(int32_t* count) const override;
  const Vrml2Field* KeyValues() const override { return &keyValue; }
  Values keyValue;
};
using Vrml2ColorInterpolator = Vrml2KeyedInterpolator<Vrml2MFFloat, 29>;
using Vrml2CoordinateInterpolator = Vrml2KeyedInterpolator<Vrml2MFVec3f, 30>;
using Vrml2NormalInterpolator = Vrml2KeyedInterpolator<Vrml2MFVec3f, 31>;
using Vrml2OrientationInterpolator = Vrml2KeyedInterpolator<Vrml2MFRotation, 32>;
using Vrml2PositionInterpolator = Vrml2KeyedInterpolator<Vrml2MFVec3f, 33>;
using Vrml2ScalarInterpolator = Vrml2KeyedInterpolator<Vrml2MFFloat, 34>;

// Lights.
class Vrml2DirectionalLight : public Vrml2TableNode {
  VRML2_NODE(Vrml2DirectionalLight, 17)
  void Convert(Vrml2Parser* parser, SceneObject* parent) override;
  Vrml2SFFloat ambientIntensity{0};
  Vrml2SFColor color{1, 1, 1};
  Vrml2SFVec3f direction{0, 0, -1};
  Vrml2SFFloat intensity{1};
  Vrml2SFBool on{1};
  // The amendment's (and X3D's) reach of a light, which tovrmlx3d writes; read
  // and not used.
  Vrml2SFBool global{0};
};
class Vrml2PointLight : public Vrml2TableNode {
  VRML2_NODE(Vrml2PointLight, 18)
  void Convert(Vrml2Parser* parser, SceneObject* parent) override;
  Vrml2SFFloat ambientIntensity{0};
  Vrml2SFVec3f attenuation{1, 0, 0};
  Vrml2SFColor color{1, 1, 1};
  Vrml2SFVec3f location{0, 0, 0};
  Vrml2SFFloat intensity{1};
  Vrml2SFBool on{1};
  Vrml2SFFloat radius{100};
  Vrml2SFBool global{1};  // as DirectionalLight's
};
class Vrml2SpotLight : public Vrml2PointLight {
  VRML2_NODE(Vrml2SpotLight, 19)
  void Convert(Vrml2Parser* parser, SceneObject* parent) override;
  Vrml2SFFloat beamWidth{1.570796f};
  Vrml2SFFloat cutOffAngle{0.785398f};
  Vrml2SFVec3f direction{0, 0, -1};
};

// Viewpoint and geometry.
class Vrml2Viewpoint : public Vrml2TableNode {
  VRML2_NODE(Vrml2Viewpoint, 39)
  void Convert(Vrml2Parser* parser, SceneObject* parent) override;
  Vrml2SFFloat fieldOfView{0.785398f};
  Vrml2SFBool jump{1};
  Vrml2SFRotation orientation{0, 0, 1, 0};
  Vrml2SFVec3f position{0, 0, 10};
  Vrml2SFString description;
};
class Vrml2Box : public Vrml2TableNode {
  VRML2_NODE(Vrml2Box, 40)
  SceneObject* BuildGeometry(Vrml2Parser* parser) override;
  Vrml2SFVec3f size{2, 2, 2};
};
class Vrml2Cone : public Vrml2TableNode {
  VRML2_NODE(Vrml2Cone, 41)
  SceneObject* BuildGeometry(Vrml2Parser* parser) override;
  Vrml2SFFloat bottomRadius{1};
  Vrml2SFFloat height{2};
  Vrml2SFBool side{1};
  Vrml2SFBool bottom{1};
};
class Vrml2Cylinder : public Vrml2TableNode {
  VRML2_NODE(Vrml2Cylinder, 42)
  SceneObject* BuildGeometry(Vrml2Parser* parser) override;
  Vrml2SFBool bottom{1};
  Vrml2SFFloat height{2};
  Vrml2SFFloat radius{1};
  Vrml2SFBool side{1};
  Vrml2SFBool top{1};
};
class Vrml2Sphere : public Vrml2TableNode {
  VRML2_NODE(Vrml2Sphere, 48)
  SceneObject* BuildGeometry(Vrml2Parser* parser) override;
  Vrml2SFFloat radius{1};
};
class Vrml2IndexedFaceSet : public Vrml2TableNode {
  VRML2_NODE(Vrml2IndexedFaceSet, 45)
  SceneObject* BuildGeometry(Vrml2Parser* parser) override;
  Vrml2NodeSlot color, coord, normal, texCoord;
  Vrml2SFBool ccw{1};
  Vrml2MFInt32 colorIndex;
  Vrml2SFBool colorPerVertex{1};
  Vrml2SFBool convex{1};
  Vrml2MFInt32 coordIndex;
  Vrml2SFFloat creaseAngle{0};
  Vrml2MFInt32 normalIndex;
  Vrml2SFBool normalPerVertex{1};
  Vrml2SFBool solid{1};
  Vrml2MFInt32 texCoordIndex;
};
class Vrml2ElevationGrid : public Vrml2TableNode {
  VRML2_NODE(Vrml2ElevationGrid, 43)
  SceneObject* BuildGeometry(Vrml2Parser* parser) override;
  Vrml2List color, normal, texCoord;
  Vrml2MFFloat height;
  Vrml2SFBool ccw{1};
  Vrml2SFBool colorPerVertex{1};
  Vrml2SFFloat creaseAngle{0};
  Vrml2SFBool normalPerVertex{1};
  Vrml2SFBool solid{1};
  Vrml2SFInt32 xDimension{0};
  Vrml2SFFloat xSpacing{0};
  Vrml2SFInt32 zDimension{0};
  Vrml2SFFloat zSpacing{0};
};
class Vrml2Extrusion : public Vrml2TableNode {
  VRML2_NODE(Vrml2Extrusion, 44)
  SceneObject* BuildGeometry(Vrml2Parser* parser) override;
  Vrml2Extrusion();
  Vrml2SFBool beginCap{1};
  Vrml2SFBool ccw{1};
  Vrml2SFBool convex{1};
  Vrml2SFFloat creaseAngle{0};
  Vrml2MFVec2f crossSection;
  Vrml2SFBool endCap{1};
  Vrml2MFRotation orientation;
  Vrml2MFVec2f scale;
  Vrml2SFBool solid{1};
  Vrml2MFVec3f spine;
};
class Vrml2IndexedLineSet : public Vrml2TableNode {
  VRML2_NODE(Vrml2IndexedLineSet, 46)
  SceneObject* BuildGeometry(Vrml2Parser* parser) override;
  Vrml2List color, coord;
  Vrml2MFInt32 colorIndex;
  Vrml2SFBool colorPerVertex{1};
  Vrml2MFInt32 coordIndex;
};
class Vrml2PointSet : public Vrml2TableNode {
  VRML2_NODE(Vrml2PointSet, 47)
  SceneObject* BuildGeometry(Vrml2Parser* parser) override;
  Vrml2List color, coord;
};
class Vrml2Text : public Vrml2TableNode {
  VRML2_NODE(Vrml2Text, 49)
  SceneObject* BuildGeometry(Vrml2Parser* parser) override;
  Vrml2MFString string;
  Vrml2List fontStyle;
  Vrml2MFFloat length;
  Vrml2SFFloat maxExtent{0};
};
class Vrml2Color : public Vrml2TableNode {
  VRML2_NODE(Vrml2Color, 50)
  Vrml2MFColor color;
};
class Vrml2Coordinate : public Vrml2TableNode {
  VRML2_NODE(Vrml2Coordinate, 51)
  Vrml2MFVec3f* GetCoordinates(Vrml2Parser*) override { return &point; }
  Vrml2MFVec3f point;
};
class Vrml2Normal : public Vrml2TableNode {
  VRML2_NODE(Vrml2Normal, 52)
  Vrml2MFVec3f vector;
};
class Vrml2TextureCoordinate : public Vrml2TableNode {
  VRML2_NODE(Vrml2TextureCoordinate, 53)
  Vrml2MFVec2f* GetTexCoordinates(Vrml2Parser*) override { return &point; }
  Vrml2MFVec2f point;
};

// Appearance, material, textures and the rest.
class Vrml2Appearance : public Vrml2TableNode {
  VRML2_NODE(Vrml2Appearance, 54)
  TextureTagData* ApplyAppearance(Vrml2Parser* parser, SceneObject* object) override;
  Vrml2NodeSlot material, texture, textureTransform;
  // In our own files, the material this Appearance made: its USEs share it.
  Material* made = nullptr;
};
class Vrml2Material : public Vrml2TableNode {
  VRML2_NODE(Vrml2Material, 57)
  void ApplyToTextureTag(Vrml2Parser* parser, TextureTagData* tag) override;
  Vrml2SFFloat ambientIntensity{0.2f};
  Vrml2SFColor diffuseColor{0.8f, 0.8f, 0.8f};
  Vrml2SFColor emissiveColor{0, 0, 0};
  Vrml2SFFloat shininess{0.2f};
  Vrml2SFColor specularColor{0, 0, 0};
  Vrml2SFFloat transparency{0};
};
class Vrml2Texture : public Vrml2TableNode {
 public:
  int32_t ReadField(Vrml2Parser* parser, const char* name) override;
  void ApplyToTextureTag(Vrml2Parser* parser, TextureTagData* tag) override;
  Vrml2SFString name;  // the picture file the node hands to the material
  Vrml2SFBool repeatS{1};
  Vrml2SFBool repeatT{1};
};
class Vrml2ImageTexture : public Vrml2Texture {
  VRML2_NODE(Vrml2ImageTexture, 56)
  Vrml2MFString url;
};
class Vrml2MovieTexture : public Vrml2Texture {
  VRML2_NODE(Vrml2MovieTexture, 58)
  Vrml2SFBool loop{0};
  Vrml2SFFloat speed{1};
  Vrml2SFTime startTime{0};
  Vrml2SFTime stopTime{0};
  Vrml2MFString url;
};
class Vrml2PixelTexture : public Vrml2Texture {
  VRML2_NODE(Vrml2PixelTexture, 59)
  Vrml2SFImage image;
};
class Vrml2TextureTransform : public Vrml2TableNode {
  VRML2_NODE(Vrml2TextureTransform, 60)
  Vrml2SFVec2f center{0, 0};
  Vrml2SFFloat rotation{0};
  Vrml2SFVec2f scale{1, 1};
  Vrml2SFVec2f translation{0, 0};
};
class Vrml2FontStyle : public Vrml2TableNode {
  VRML2_NODE(Vrml2FontStyle, 55)
  Vrml2FontStyle();
  Vrml2SFString family;
  Vrml2SFBool horizontal{1};
  Vrml2MFString justify;
  Vrml2SFString language;
  Vrml2SFBool leftToRight{1};
  Vrml2SFFloat size{1};
  Vrml2SFFloat spacing{1};
  Vrml2SFString style;
  Vrml2SFBool topToBottom{1};
};
class Vrml2AudioClip : public Vrml2TableNode {
  VRML2_NODE(Vrml2AudioClip, 61)
  Vrml2SFString description;
  Vrml2SFBool loop{0};
  Vrml2SFFloat pitch{1};
  Vrml2SFTime startTime{0};
  Vrml2SFTime stopTime{0};
  Vrml2MFString url;
};

#undef VRML2_NODE

// A matrix with zero offset whose third axis points along the direction.
Matrix& DirectionToMatrix(Matrix& out, const Vector& direction);

// A converted object's name: the node's DEF name, else the string's text.
struct Vrml2NodeName {
  Vrml2NodeName(const Vrml2Node* node, int32_t fallback);
  const char* text = buffer;
  char buffer[256];
};

// A new node of a built-in type name, or null.
Vrml2Node* NewVrml2Node(const char* typeName);

}  // namespace vorlan
