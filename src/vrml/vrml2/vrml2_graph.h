#pragma once
// The in-memory graph of a VRML 2 file: nodes, field values, the owning list,
// DEF entries and PROTO interface fields. The whole file is parsed into it
// before anything is converted into the document.
#include <cstdint>
#include <vector>

#include "filters/kit/grow_array.h"

namespace vorlan {

class Vrml2Parser;
class SceneObject;
class Document;
class Track;
class Sequence;
struct Matrix;
struct Vector;
class TextureTagData;

// The 20 value types of an interface declaration, in the order of their names.
enum Vrml2Type : int32_t {
  VRML2_SFBOOL,
  VRML2_SFCOLOR,
  VRML2_MFCOLOR,
  VRML2_SFFLOAT,
  VRML2_MFFLOAT,
  VRML2_SFIMAGE,
  VRML2_SFINT32,
  VRML2_MFINT32,
  VRML2_SFNODE,
  VRML2_MFNODE,
  VRML2_SFROTATION,
  VRML2_MFROTATION,
  VRML2_SFSTRING,
  VRML2_MFSTRING,
  VRML2_SFTIME,
  VRML2_MFTIME,
  VRML2_SFVEC2F,
  VRML2_MFVEC2F,
  VRML2_SFVEC3F,
  VRML2_MFVEC3F,
  VRML2_TYPE_COUNT
};

// The type of a type name, or -1.
int32_t Vrml2TypeOfName(const char* name);

class Vrml2Node;

class Vrml2Object {
 public:
  Vrml2Object() = default;
  Vrml2Object(const Vrml2Object&) = delete;
  Vrml2Object& operator=(const Vrml2Object&) = delete;
  virtual ~Vrml2Object() { next = nullptr; }
  virtual int32_t GetKind() const { return 0; }
  virtual void Convert(Vrml2Parser*, SceneObject*) {}
  // 0 when the name matches; out then receives this object.
  virtual int32_t MatchName(const char*, Vrml2Object**) { return 1; }
  virtual const void* GetKeyValue(Vrml2Parser*, int32_t) { return nullptr; }
  virtual void ApplyRouteValue(Vrml2Parser*, const char*, float, const void*, Track**, Sequence**) {}

  Vrml2Object* next = nullptr;
};

// Owns its elements; appending keeps file order.
class Vrml2List : public Vrml2Object {
 public:
  Vrml2List() = default;
  ~Vrml2List() override { Clear(); }
  void Append(Vrml2Object* element);
  void Clear();
  Vrml2Object* first = nullptr;
  Vrml2Object* last = nullptr;
  int32_t count = 0;
};

class Vrml2Field : public Vrml2Object {
 public:
  virtual Vrml2Type Type() const = 0;
  // 1 when a value was read; the token after the value is then current.
  virtual int32_t Read(Vrml2Parser*) { return 1; }
  virtual Vrml2Field* Clone() const = 0;

  // 0, or the 1-based position of the PROTO interface field it is bound to.
  uint16_t interfaceIndex = 0;
};

// A new value of the type with the VRML defaults of an empty declaration.
Vrml2Field* NewVrml2Field(int32_t type);

// Single values whose content is a few floats.
template <Vrml2Type TYPE, int32_t COUNT, int32_t KIND>
class Vrml2Floats : public Vrml2Field {
 public:
  Vrml2Floats() = default;
  Vrml2Floats(float a, float b = 0, float c = 0, float d = 0) : v{a, b, c, d} {}
  Vrml2Type Type() const override { return TYPE; }
  int32_t GetKind() const override { return KIND; }
  int32_t Read(Vrml2Parser* parser) override;
  Vrml2Field* Clone() const override;
  float v[4] = {};
};

using Vrml2SFColor = Vrml2Floats<VRML2_SFCOLOR, 3, 2>;
using Vrml2SFRotation = Vrml2Floats<VRML2_SFROTATION, 4, 0>;
using Vrml2SFTime = Vrml2Floats<VRML2_SFTIME, 1, 0>;
using Vrml2SFVec2f = Vrml2Floats<VRML2_SFVEC2F, 2, 0>;
using Vrml2SFVec3f = Vrml2Floats<VRML2_SFVEC3F, 3, 0>;

// Also takes IS inside a PROTO body.
class Vrml2SFFloat : public Vrml2Floats<VRML2_SFFLOAT, 1, 4> {
 public:
  using Vrml2Floats::Vrml2Floats;
  int32_t Read(Vrml2Parser* parser) override;
  Vrml2Field* Clone() const override;
};

class Vrml2SFBool : public Vrml2Field {
 public:
  explicit Vrml2SFBool(int32_t value = 0) : value(value) {}
  Vrml2Type Type() const override { return VRML2_SFBOOL; }
  int32_t GetKind() const override { return 1; }
  int32_t Read(Vrml2Parser* parser) override;
  Vrml2Field* Clone() const override;
  int32_t value;
};

class Vrml2SFInt32 : public Vrml2Field {
 public:
  explicit Vrml2SFInt32(int32_t value = 0) : value(value) {}
  Vrml2Type Type() const override { return VRML2_SFINT32; }
  int32_t Read(Vrml2Parser* parser) override;
  Vrml2Field* Clone() const override;
  int32_t value;
};

class Vrml2SFString : public Vrml2Field {
 public:
  Vrml2SFString() = default;
  ~Vrml2SFString() override;
  Vrml2Type Type() const override { return VRML2_SFSTRING; }
  int32_t Read(Vrml2Parser* parser) override;
  Vrml2Field* Clone() const override;
  // 1, or 0 when the copy cannot be made (the text stays).
  int32_t SetText(const char* text);
  const char* Text() const { return text ? text : ""; }
  char* text = nullptr;
  int32_t capacity = 0;
};

class Vrml2SFImage : public Vrml2Field {
 public:
  Vrml2Type Type() const override { return VRML2_SFIMAGE; }
  int32_t GetKind() const override { return 6; }
  int32_t Read(Vrml2Parser* parser) override;
  Vrml2Field* Clone() const override;
  char name[256] = {};  // the saved picture, or empty
};

// The node a declaration of type SFNode holds; only NULL is read for it.
class Vrml2SFNode : public Vrml2Field {
 public:
  ~Vrml2SFNode() override;
  Vrml2Type Type() const override { return VRML2_SFNODE; }
  int32_t GetKind() const override { return 1; }
  int32_t Read(Vrml2Parser* parser) override;
  Vrml2Field* Clone() const override;
  Vrml2Node* node = nullptr;
};

// A node list value: reads nothing, converts its nodes in order.
class Vrml2MFNode : public Vrml2Field {
 public:
  Vrml2Type Type() const override { return VRML2_MFNODE; }
  Vrml2Field* Clone() const override;
  void Convert(Vrml2Parser* parser, SceneObject* parent) override;
  Vrml2List nodes;
};

class Vrml2MFString : public Vrml2Field {
 public:
  Vrml2Type Type() const override { return VRML2_MFSTRING; }
  int32_t Read(Vrml2Parser* parser) override;
  Vrml2Field* Clone() const override;
  Vrml2List strings;  // of Vrml2SFString
};

// MFFloat elements carry the interface index of an IS element.
struct Vrml2FloatElement {
  float value;
  int32_t interfaceIndex;
};

// Multiple values as a plain array of COUNT numbers per element.
template <Vrml2Type TYPE, int32_t COUNT, int32_t KIND>
class Vrml2Many : public Vrml2Field {
 public:
  Vrml2Many();
  ~Vrml2Many() override { elements.Free(); }
  Vrml2Type Type() const override { return TYPE; }
  int32_t GetKind() const override { return KIND; }
  int32_t Read(Vrml2Parser* parser) override;
  Vrml2Field* Clone() const override;
  // 1, or 0 when the array cannot grow.
  int32_t Add(const void* element) { return elements.Append(element) != nullptr; }
  int32_t Count() const { return elements.GetCount(); }
  GrowArray elements;
};

using Vrml2MFColor = Vrml2Many<VRML2_MFCOLOR, 3, 3>;
using Vrml2MFFloat = Vrml2Many<VRML2_MFFLOAT, 1, 0>;
using Vrml2MFInt32 = Vrml2Many<VRML2_MFINT32, 1, 0>;
using Vrml2MFRotation = Vrml2Many<VRML2_MFROTATION, 4, 0>;
using Vrml2MFTime = Vrml2Many<VRML2_MFTIME, 1, 0>;
using Vrml2MFVec2f = Vrml2Many<VRML2_MFVEC2F, 2, 0>;
using Vrml2MFVec3f = Vrml2Many<VRML2_MFVEC3F, 3, 0>;

class Vrml2Node : public Vrml2Object {
 public:
  ~Vrml2Node() override;
  int32_t GetKind() const override { return 1; }
  virtual int32_t ReadBody(Vrml2Parser* parser);
  virtual Vrml2Node* Clone() const;
  virtual SceneObject* BuildGeometry(Vrml2Parser*) { return nullptr; }
  virtual Vrml2MFVec3f* GetCoordinates(Vrml2Parser*) { return nullptr; }
  virtual Vrml2MFVec2f* GetTexCoordinates(Vrml2Parser*) { return nullptr; }
  virtual TextureTagData* ApplyAppearance(Vrml2Parser*, SceneObject*) { return nullptr; }
  virtual void ApplyToTextureTag(Vrml2Parser*, TextureTagData*) {}
  // 1 when the name was handled; the default skips the rest of the body.
  virtual int32_t ReadField(Vrml2Parser* parser, const char* name);

  // 1 on success; 0 when the copy cannot be made.
  int32_t SetDefName(const char* name);

  uint16_t interfaceIndex = 0;
  char* defName = nullptr;
  SceneObject* converted = nullptr;
};


// One entry of the DEF table; it does not own the node.
class Vrml2DefEntry : public Vrml2Object {
 public:
  int32_t MatchName(const char* name, Vrml2Object** out) override;
  Vrml2Node* node = nullptr;
  // Nodes the name named before, restored when a later node is dropped.
  std::vector<Vrml2Node*> previous;
};

class Vrml2InterfaceField : public Vrml2Object {
 public:
  ~Vrml2InterfaceField() override;
  int32_t MatchName(const char* name, Vrml2Object** out) override;
  Vrml2InterfaceField* Clone() const;
  int32_t Read(Vrml2Parser* parser) { return value ? value->Read(parser) : 0; }
  char* name = nullptr;
  Vrml2Field* value = nullptr;
};

// Inserts the object as the first child of the parent, or first in the
// document, with a unique name; objects made through sharing are counted
// against the load's bounds.
void InsertConvertedObject(SceneObject* object, SceneObject* parent, Vrml2Parser* parser);

// The value that applies while the parser converts: a value bound with IS is
// looked up in the PROTO instances being converted.
const Vrml2Field* ResolveField(const Vrml2Field* value, Vrml2Parser* parser);
void ResolveSceneVector(const Vrml2SFVec3f& value, Vector* out, Vrml2Parser* parser);
void ResolveRotationMatrix(const Vrml2SFRotation& value, Matrix* out, Vrml2Parser* parser);
// A rotation's numbers (axis x y z, angle, as in the file) as AxisAngleToAxes
// turns them into scene axes, worked in doubles (a[i][j]: component i of axis
// j): in floats the cosine of a small turn keeps its digits only to 6e-8.
void TurnInDoubles(const float v[4], double a[3][3]);
// Axes in doubles (as TurnInDoubles gives them) as a float matrix.
Matrix FloatFrame(const double a[3][3]);
// Heading, pitch and bank of axes in doubles, of the form and whole turns
// nearest the reference, rounded once; false where the axes give none.
bool NearestAnglesInDoubles(const double a[3][3], const Vector& reference, Vector* out);
const char* ResolveString(const Vrml2SFString& value, Vrml2Parser* parser);
float ResolveFloat(const Vrml2Field& value, Vrml2Parser* parser);
// The index-th element record, null past the end.
const void* ResolveMFItem(const Vrml2Field& value, Vrml2Parser* parser, int32_t index);
float ResolveMFFloatItem(const Vrml2MFFloat& value, Vrml2Parser* parser, int32_t index);
int32_t IsRotationSet(const Vrml2SFRotation& value, Vrml2Parser* parser);
int32_t DiffersFrom(const Vrml2SFVec3f& value, Vrml2Parser* parser, float c);

}  // namespace vorlan
