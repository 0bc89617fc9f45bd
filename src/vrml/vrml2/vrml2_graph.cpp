/*
 * Turns the tokens of a VRML 2 scene into typed field values and nodes, and turns those values
 * into vectors, matrices and numbers when the scene is converted. A Read function starts on the
 * first token of its value and moves the parser past what it accepts; many errors show in the
 * parser's status and not in the return value. Inside a PROTO, a value may hold an interface index
 * in place of its own data. The Resolve functions follow that index through the parser's stack of
 * instances, which therefore has to be in place before they are called. Allocation does not throw,
 * so creating and cloning report failure as null.
 */
#include "vrml/vrml2/vrml2_graph.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "filters/kit/axis_angle.h"
#include "filters/kit/bounded_strings.h"
#include "platform/math/dvector.h"
#include "platform/math/matrix.h"
#include "platform/math/rotation.h"
#include "platform/math/vector.h"
#include "scene/documents/document.h"
#include "vrml/vrml2/vrml2_parser.h"
#include "vrml/vrml2/vrml2_statements.h"

namespace vorlan {

namespace {

// The position of a name in this table is the type number that Vrml2TypeOfName returns, so the
// order must match the Vrml2Type enumerators.
constexpr const char* kTypeNames[VRML2_TYPE_COUNT] = {
    "SFBool",   "SFColor", "MFColor",   "SFFloat",  "MFFloat",  "SFImage",    "SFInt32",
    "MFInt32",  "SFNode",  "MFNode",    "SFRotation", "MFRotation", "SFString", "MFString",
    "SFTime",   "MFTime",  "SFVec2f",   "MFVec2f",  "SFVec3f",  "MFVec3f"};

// MF arrays start with room for this many elements and double.
constexpr int32_t kElementCapacity = 100;

// The caller owns the result and frees it with delete[]. Null means there was no memory; text
// itself must not be null.
char* CopyText(const char* text) {
  size_t length = std::strlen(text);
  char* copy = new (std::nothrow) char[length + 1];
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

// Serves value types whose data is just the array v and an interface index. T is the static type
// at the call, so a class derived from such a type needs its own Clone, or the copy would be of
// the base type. The list link next is not copied.
template <class T>
Vrml2Field* CopyOf(const T& value) {
  T* copy = new (std::nothrow) T;
  if (!copy) return nullptr;
  std::memcpy(copy->v, value.v, sizeof value.v);
  copy->interfaceIndex = value.interfaceIndex;
  return copy;
}

// Walks the PROTO instances being converted, innermost first: a binding found in
// one instance continues in the instance that encloses it.
const Vrml2Field* ResolveIndex(Vrml2Type type, int32_t k, Vrml2Parser* parser) {
  // Without a parser there are no instances to search, and callers fall back to the value they
  // hold.
  if (!parser) return nullptr;
  const auto& instances = parser->Instances();
  const Vrml2Field* found = nullptr;
  // Index 0 means "not bound" and ends the walk. With three instances and k = 2, field 2 of
  // instance 2 is looked up first; if its value carries index 5, field 5 of instance 1 is next; if
  // that one carries 0, it is the result.
  for (int32_t level = int32_t(instances.size()) - 1; k != 0 && level >= 0; --level) {
    Vrml2InterfaceField* field = instances[level]->FieldAt(k);
    // A missing field or another type ends the walk but keeps what an inner instance supplied. The
    // type test is what makes the static casts in the Resolve functions valid.
    if (!field || !field->value || field->value->Type() != type) break;
    found = field->value;
    k = found->interfaceIndex;
  }
  return found;
}

}  // namespace

// The comparison is case-sensitive. An unknown name gives -1, for which NewVrml2Field returns
// null.
int32_t Vrml2TypeOfName(const char* name) {
  for (int32_t i = 0; i < VRML2_TYPE_COUNT; ++i) {
    if (std::strcmp(name, kTypeNames[i]) == 0) return i;
  }
  return -1;
}

// The list takes ownership, since Clear deletes its elements. The link is stored in the element
// itself, so an element can be in one list at a time.
void Vrml2List::Append(Vrml2Object* element) {
  element->next = nullptr;
  if (last) {
    last->next = element;
  } else {
    first = element;
  }
  last = element;
  ++count;
}

void Vrml2List::Clear() {
  // Iterative, so a long list cannot exhaust the stack.
  Vrml2Object* element = first;
  while (element) {
    // The link has to be read before the delete, because it is part of the element.
    Vrml2Object* following = element->next;
    delete element;
    element = following;
  }
  first = last = nullptr;
  count = 0;
}

// Single values.

template <Vrml2Type TYPE, int32_t COUNT, int32_t KIND>
int32_t Vrml2Floats<TYPE, COUNT, KIND>::Read(Vrml2Parser* parser) {
  // A failure midway leaves the components already read in v.
  for (int32_t i = 0; i < COUNT; ++i) {
    if (!parser->ReadFloat(&v[i])) return 0;
  }
  return 1;
}

template <Vrml2Type TYPE, int32_t COUNT, int32_t KIND>
Vrml2Field* Vrml2Floats<TYPE, COUNT, KIND>::Clone() const {
  return CopyOf(*this);
}

// The member templates are defined in this source file, so each combination used elsewhere has to
// be instantiated here or it will not link.
template class Vrml2Floats<VRML2_SFCOLOR, 3, 2>;
template class Vrml2Floats<VRML2_SFROTATION, 4, 0>;
template class Vrml2Floats<VRML2_SFTIME, 1, 0>;
template class Vrml2Floats<VRML2_SFVEC2F, 2, 0>;
template class Vrml2Floats<VRML2_SFVEC3F, 3, 0>;
template class Vrml2Floats<VRML2_SFFLOAT, 1, 4>;

// Accepts a number or, inside a PROTO, "IS name". The second form stores no number: it records
// which interface field to use, and ResolveField looks up the value during conversion.
int32_t Vrml2SFFloat::Read(Vrml2Parser* parser) {
  if (parser->Token() == VRML2_TOKEN_NUMBER) return parser->ReadFloat(&v[0]);
  if (parser->Token() == VRML2_TOKEN_IS) {
    parser->Next();
    if (parser->ReadingProto() && parser->Token() == VRML2_TOKEN_IDENTIFIER) {
      // The lookup must come before Next, which replaces the token text. v is left alone and
      // serves as the fallback when no instance supplies a value.
      Vrml2Field* declared = parser->InterfaceFieldOf(parser->TokenText(), &interfaceIndex);
      parser->Next();
      if (declared && declared->GetKind() == GetKind()) return 1;
    }
  }
  parser->Fail(VRML2_STATUS_SYNTAX);
  return 0;
}

// Needed although the base has a Clone: that one would create a plain Vrml2Floats without this
// class's Read.
Vrml2Field* Vrml2SFFloat::Clone() const {
  return CopyOf(*this);
}

int32_t Vrml2SFBool::Read(Vrml2Parser* parser) {
  if (parser->Token() == VRML2_TOKEN_TRUE || parser->Token() == VRML2_TOKEN_FALSE) {
    value = parser->Token() == VRML2_TOKEN_TRUE;
    parser->Next();
    return 1;
  }
  value = 0;
  parser->Fail(VRML2_STATUS_SYNTAX);
  return 0;
}

Vrml2Field* Vrml2SFBool::Clone() const {
  auto* copy = new (std::nothrow) Vrml2SFBool(value);
  if (copy) copy->interfaceIndex = interfaceIndex;
  return copy;
}

int32_t Vrml2SFInt32::Read(Vrml2Parser* parser) {
  return parser->ReadLong(&value);
}

Vrml2Field* Vrml2SFInt32::Clone() const {
  auto* copy = new (std::nothrow) Vrml2SFInt32(value);
  if (copy) copy->interfaceIndex = interfaceIndex;
  return copy;
}

Vrml2SFString::~Vrml2SFString() {
  delete[] text;
}

// Keeps capacity greater than the text length, so the terminator fits. Five characters allocate 7
// bytes; a later text of six fits in them, while one of seven allocates 9. If allocation fails,
// the old text stays. The source must not point into this object's own buffer, which may be freed
// before the copy.
int32_t Vrml2SFString::SetText(const char* source) {
  int32_t length = int32_t(std::strlen(source));
  if (length >= capacity) {
    char* grown = new (std::nothrow) char[length + 2];
    if (!grown) return 0;
    delete[] text;
    text = grown;
    capacity = length + 2;
  }
  std::memcpy(text, source, size_t(length) + 1);
  return 1;
}

int32_t Vrml2SFString::Read(Vrml2Parser* parser) {
  // A wrong token is not reported to the parser here; the caller decides whether it is an error,
  // as Vrml2MFString::Read does.
  if (parser->Token() != VRML2_TOKEN_STRING) return 0;
  // Running out of memory still consumes the token and returns 1, so it is visible through the
  // parser's status alone.
  if (!SetText(parser->TokenText())) parser->Fail(VRML2_STATUS_MEMORY);
  parser->Next();
  return 1;
}

Vrml2Field* Vrml2SFString::Clone() const {
  auto* copy = new (std::nothrow) Vrml2SFString;
  if (!copy) return nullptr;
  copy->interfaceIndex = interfaceIndex;
  if (text && !copy->SetText(text)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

Vrml2Field* Vrml2SFImage::Clone() const {
  auto* copy = new (std::nothrow) Vrml2SFImage;
  if (!copy) return nullptr;
  copy->interfaceIndex = interfaceIndex;
  std::memcpy(copy->name, name, sizeof name);
  return copy;
}

Vrml2SFNode::~Vrml2SFNode() {
  delete node;
}

// The temporary node just lends its token handling; the member node is not set. The result
// reflects the parser's status, so a token that ReadBody does not recognise stays current and
// still gives 1 while the status is OK.
int32_t Vrml2SFNode::Read(Vrml2Parser* parser) {
  // Only NULL is a default here; any other token is left for the caller.
  Vrml2Node plain;
  return plain.ReadBody(parser);
}

Vrml2Field* Vrml2SFNode::Clone() const {
  auto* copy = new (std::nothrow) Vrml2SFNode;
  if (!copy) return nullptr;
  copy->interfaceIndex = interfaceIndex;
  // The copy needs a node of its own, because each destructor deletes the node it holds.
  if (node && !(copy->node = node->Clone())) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// MFNode values in interfaces hold no nodes, so their clones are empty too.
Vrml2Field* Vrml2MFNode::Clone() const {
  auto* copy = new (std::nothrow) Vrml2MFNode;
  if (copy) copy->interfaceIndex = interfaceIndex;
  return copy;
}

// Accepts NULL, one bare string or a bracketed list, with optional commas: ["a" "b",] gives two
// strings. It returns 1 even after an error, so callers have to check the parser's status. Strings
// read before the error stay in the list.
int32_t Vrml2MFString::Read(Vrml2Parser* parser) {
  if (parser->Token() == VRML2_TOKEN_NULL) {
    parser->Next();
    return 1;
  }
  bool bracketed = parser->Token() == VRML2_TOKEN_OPEN_BRACKET;
  if (bracketed) parser->Next();
  while (parser->Status() == VRML2_STATUS_OK) {
    if (bracketed && parser->Token() == VRML2_TOKEN_CLOSE_BRACKET) {
      parser->Next();
      return 1;
    }
    auto* element = new (std::nothrow) Vrml2SFString;
    if (!element || !element->Read(parser)) {
      parser->Fail(element ? VRML2_STATUS_SYNTAX : VRML2_STATUS_MEMORY);
      delete element;
      return 1;
    }
    strings.Append(element);
    if (parser->Token() == VRML2_TOKEN_COMMA) parser->Next();
    // Without brackets the value is a single element, and the next token already belongs to
    // whatever follows.
    if (!bracketed) break;
  }
  return 1;
}

Vrml2Field* Vrml2MFString::Clone() const {
  auto* copy = new (std::nothrow) Vrml2MFString;
  if (!copy) return nullptr;
  copy->interfaceIndex = interfaceIndex;
  // The elements are cloned one by one because an element's link can serve one list; appending in
  // walking order keeps the sequence.
  for (Vrml2Object* s = strings.first; s; s = s->next) {
    Vrml2Field* element = static_cast<Vrml2SFString*>(s)->Clone();
    if (!element) {
      delete copy;
      return nullptr;
    }
    copy->strings.Append(element);
  }
  return copy;
}

// Multiple values.

template <Vrml2Type TYPE, int32_t COUNT, int32_t KIND>
Vrml2Many<TYPE, COUNT, KIND>::Vrml2Many() {
  // The size must match what Read and Clone hand to Add: 12 bytes for a 3-component vector, 16 for
  // a rotation. MFFloat elements are larger because each one can carry an interface index beside
  // its number.
  int32_t size = TYPE == VRML2_MFFLOAT ? int32_t(sizeof(Vrml2FloatElement)) : COUNT * 4;
  elements.Init(size, kElementCapacity, nullptr);
}

template <Vrml2Type TYPE, int32_t COUNT, int32_t KIND>
int32_t Vrml2Many<TYPE, COUNT, KIND>::Read(Vrml2Parser* parser) {
  // Follows the same grammar and error convention as Vrml2MFString::Read: the return value is 1
  // throughout, and the parser's status tells whether the array is complete.
  if (parser->Token() == VRML2_TOKEN_NULL) {
    parser->Next();
    return 1;
  }
  bool bracketed = parser->Token() == VRML2_TOKEN_OPEN_BRACKET;
  if (bracketed) parser->Next();
  while (parser->Status() == VRML2_STATUS_OK) {
    if (bracketed && parser->Token() == VRML2_TOKEN_CLOSE_BRACKET) {
      parser->Next();
      return 1;
    }
    union {
      float f[COUNT];
      int32_t l[COUNT];
      Vrml2FloatElement bound;
    } element{};
    bool complete = true;
    // Single elements of an MFFloat can be bound: in [0 IS mid 1] the middle one stores the index
    // of "mid". ResolveMFFloatItem follows that index later.
    if (TYPE == VRML2_MFFLOAT && parser->Token() == VRML2_TOKEN_IS) {
      parser->Next();
      uint16_t index = 0;
      Vrml2Field* declared = nullptr;
      if (parser->ReadingProto() && parser->Token() == VRML2_TOKEN_IDENTIFIER) {
        declared = parser->InterfaceFieldOf(parser->TokenText(), &index);
        parser->Next();
      }
      complete = declared && declared->GetKind() == 4;
      // The 0.0 is what ResolveMFFloatItem returns if no instance supplies the bound field.
      element.bound = {0.0f, index};
    } else {
      // Stops at the first component that fails, so a tuple cut short is never added to the array.
      for (int32_t i = 0; i < COUNT && complete; ++i) {
        complete = TYPE == VRML2_MFINT32 ? parser->ReadLong(&element.l[i]) : parser->ReadFloat(&element.f[i]);
      }
    }
    // If the element was complete, the failure came from Add, hence memory; otherwise the input
    // was malformed.
    if (!complete || !Add(&element)) {
      parser->Fail(complete ? VRML2_STATUS_MEMORY : VRML2_STATUS_SYNTAX);
      return 1;
    }
    if (parser->Token() == VRML2_TOKEN_COMMA) parser->Next();
    if (!bracketed) break;
  }
  return 1;
}

template <Vrml2Type TYPE, int32_t COUNT, int32_t KIND>
Vrml2Field* Vrml2Many<TYPE, COUNT, KIND>::Clone() const {
  auto* copy = new (std::nothrow) Vrml2Many;
  if (!copy) return nullptr;
  copy->interfaceIndex = interfaceIndex;
  for (int32_t i = 0; i < Count(); ++i) {
    // Elements are copied in stored form, so bindings of single MFFloat elements survive cloning
    // and are not resolved here.
    if (!copy->Add(elements.Get(i))) {
      delete copy;
      return nullptr;
    }
  }
  return copy;
}

template class Vrml2Many<VRML2_MFCOLOR, 3, 3>;
template class Vrml2Many<VRML2_MFFLOAT, 1, 0>;
template class Vrml2Many<VRML2_MFINT32, 1, 0>;
template class Vrml2Many<VRML2_MFROTATION, 4, 0>;
template class Vrml2Many<VRML2_MFTIME, 1, 0>;
template class Vrml2Many<VRML2_MFVEC2F, 2, 0>;
template class Vrml2Many<VRML2_MFVEC3F, 3, 0>;

// The caller owns the result. Null stands for an unknown type as well as for lack of memory, so a
// caller that must tell them apart has to check the type first.
Vrml2Field* NewVrml2Field(int32_t type) {
  switch (type) {
    case VRML2_SFBOOL: return new (std::nothrow) Vrml2SFBool;
    case VRML2_SFCOLOR: return new (std::nothrow) Vrml2SFColor;
    case VRML2_MFCOLOR: return new (std::nothrow) Vrml2MFColor;
    case VRML2_SFFLOAT: return new (std::nothrow) Vrml2SFFloat;
    case VRML2_MFFLOAT: return new (std::nothrow) Vrml2MFFloat;
    case VRML2_SFIMAGE: return new (std::nothrow) Vrml2SFImage;
    case VRML2_SFINT32: return new (std::nothrow) Vrml2SFInt32;
    case VRML2_MFINT32: return new (std::nothrow) Vrml2MFInt32;
    case VRML2_SFNODE: return new (std::nothrow) Vrml2SFNode;
    case VRML2_MFNODE: return new (std::nothrow) Vrml2MFNode;
    // Angle 0 about the z axis: no turn, yet the axis has a length and can be normalised.
    case VRML2_SFROTATION: return new (std::nothrow) Vrml2SFRotation(0, 0, 1, 0);
    case VRML2_MFROTATION: return new (std::nothrow) Vrml2MFRotation;
    case VRML2_SFSTRING: return new (std::nothrow) Vrml2SFString;
    case VRML2_MFSTRING: return new (std::nothrow) Vrml2MFString;
    case VRML2_SFTIME: return new (std::nothrow) Vrml2SFTime;
    case VRML2_MFTIME: return new (std::nothrow) Vrml2MFTime;
    case VRML2_SFVEC2F: return new (std::nothrow) Vrml2SFVec2f;
    case VRML2_MFVEC2F: return new (std::nothrow) Vrml2MFVec2f;
    case VRML2_SFVEC3F: return new (std::nothrow) Vrml2SFVec3f;
    case VRML2_MFVEC3F: return new (std::nothrow) Vrml2MFVec3f;
    default: return nullptr;
  }
}

// Entries and interface fields.

int32_t Vrml2DefEntry::MatchName(const char* name, Vrml2Object** out) {
  // Returns 0 for a match and 1 otherwise, as strcmp does for equality. An entry whose node has no
  // DEF name matches nothing, and out may be null.
  if (!node || !node->defName || std::strcmp(node->defName, name) != 0) return 1;
  if (out) *out = this;
  return 0;
}

Vrml2InterfaceField::~Vrml2InterfaceField() {
  delete[] name;
  delete value;
}

// Uses the same result convention as Vrml2DefEntry::MatchName; a field without a name matches
// nothing.
int32_t Vrml2InterfaceField::MatchName(const char* text, Vrml2Object** out) {
  if (!name || std::strcmp(name, text) != 0) return 1;
  if (out) *out = this;
  return 0;
}

Vrml2InterfaceField* Vrml2InterfaceField::Clone() const {
  auto* copy = new (std::nothrow) Vrml2InterfaceField;
  if (!copy) return nullptr;
  // Either part may be missing and then stays missing in the copy. If one part cannot be copied,
  // deleting the copy also frees the part that was.
  if ((name && !(copy->name = CopyText(name))) || (value && !(copy->value = value->Clone()))) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// Nodes.

Vrml2Node::~Vrml2Node() {
  delete[] defName;
}

int32_t Vrml2Node::SetDefName(const char* name) {
  // Copying before freeing keeps the old name when memory runs out, and allows the node's own
  // defName to be passed in.
  char* copy = CopyText(name);
  if (!copy) return 0;
  delete[] defName;
  defName = copy;
  return 1;
}

// Copies the DEF name and nothing else, as a plain node holds no field values.
Vrml2Node* Vrml2Node::Clone() const {
  auto* copy = new (std::nothrow) Vrml2Node;
  if (copy && defName && !copy->SetDefName(defName)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// Reads a braced body or steps over NULL. Any other token is left current and counts as success
// while the parser's status is OK.
int32_t Vrml2Node::ReadBody(Vrml2Parser* parser) {
  if (parser->Token() == VRML2_TOKEN_OPEN_BRACE) {
    parser->Next();
    char name[kVrml2TokenLength + 1];
    while (parser->Status() == VRML2_STATUS_OK) {
      int32_t token = parser->Token();
      if (token == VRML2_TOKEN_CLOSE_BRACE) {
        parser->Next();
        break;
      }
      if (token == VRML2_TOKEN_PROTO) {
        // ReadProto is entered with the token after PROTO current, whereas ReadRoute below is
        // entered on the ROUTE token itself.
        parser->Next();
        parser->ReadProto();
        continue;
      }
      if (token == VRML2_TOKEN_ROUTE) {
        parser->ReadRoute();
        continue;
      }
      // The range test relies on the interface keywords having consecutive token numbers. The two
      // steps skip keyword and type, so "field SFFloat size 1" continues as "size 1".
      if (token >= VRML2_TOKEN_EVENTIN && token <= VRML2_TOKEN_FIELD) {
        // An interface declaration inside a body is read as a field of that name.
        parser->Next();
        parser->Next();
      }
      // The name is copied because Next replaces the token text, and ReadField needs the name
      // after that step.
      CopyStringBounded(name, parser->TokenText(), sizeof name);
      parser->Next();
      if (!ReadField(parser, name)) parser->Fail(VRML2_STATUS_SYNTAX);
    }
  }
  if (parser->Token() == VRML2_TOKEN_NULL) parser->Next();
  return parser->Status() == VRML2_STATUS_OK;
}

int32_t Vrml2Node::ReadField(Vrml2Parser* parser, const char*) {
  // Skip to the "}" that closes this body; it stays current.
  int32_t depth = 1;
  while (parser->Status() == VRML2_STATUS_OK) {
    if (parser->Token() == VRML2_TOKEN_OPEN_BRACE) {
      ++depth;
    } else if (parser->Token() == VRML2_TOKEN_CLOSE_BRACE && --depth == 0) {
      break;
    }
    parser->Next();
  }
  return parser->Status() == VRML2_STATUS_OK;
}

// Conversion helpers.

void InsertConvertedObject(SceneObject* object, SceneObject* parent, Vrml2Parser* parser) {
  // Without a document the object is still named and counted, but not inserted.
  Document* document = parser->GetDocument();
  // The pending name goes to the first object that arrives and is then cleared, so later objects
  // do not receive it too. A null object leaves it pending.
  if (object && parser->foldName) {
    object->SetName(parser->foldName);
    parser->foldName = nullptr;
  }
  // Siblings keep the file's order: a file read back writes as it was read.
  // The load's first top-level object goes first in the document, later ones
  // after it.
  if (object && document) {
    SceneObject* after = parent ? static_cast<SceneObject*>(parent->GetLastChild()) : parser->lastTopLevel;
    // The position is given either by the preceding sibling or by the parent. The parent is passed
    // just for its first child, when there is no sibling to follow.
    document->InsertObject(object, after ? nullptr : parent, after, 1);
    if (!parent) parser->lastTopLevel = object;
  }
  parser->CountObject(object);
}

// For a value that is not null the result is not null and has the same type, so callers cast and
// dereference it without a check. The result is borrowed: it is either the value itself or one
// held by an instance.
const Vrml2Field* ResolveField(const Vrml2Field* value, Vrml2Parser* parser) {
  if (!value || value->interfaceIndex == 0) return value;
  const Vrml2Field* found = ResolveIndex(value->Type(), value->interfaceIndex, parser);
  return found ? found : value;
}

void ResolveSceneVector(const Vrml2SFVec3f& value, Vector* out, Vrml2Parser* parser) {
  // The first and third components change places: (1, 2, 3) in the scene file becomes Vector(3, 2,
  // 1).
  auto* v = static_cast<const Vrml2SFVec3f*>(ResolveField(&value, parser))->v;
  *out = Vector(v[2], v[1], v[0]);
}

void ResolveRotationMatrix(const Vrml2SFRotation& value, Matrix* out, Vrml2Parser* parser) {
  // The rotation axis gets the same swap as positions in ResolveSceneVector; the two must stay in
  // step, or turned objects would no longer fit their offsets.
  auto* v = static_cast<const Vrml2SFRotation*>(ResolveField(&value, parser))->v;
  *out = AxisAngleToAxes(Vector(v[2], v[1], v[0]), v[3]);
}

// Writes component i of axis j to a[i][j], with x and z swapped as in ResolveSceneVector. It takes
// raw numbers, so bindings have to be resolved by the caller.
void TurnInDoubles(const float v[4], double a[3][3]) {
  double x = v[2], y = v[1], z = v[0];
  const double length = std::sqrt(x * x + y * y + z * z);
  // An axis of zero length has no direction; angle 0 then makes c = 1 and s = t = 0, which yields
  // the identity.
  const double angle = length > 0.0 ? double(v[3]) : 0.0;
  // The formula below needs a unit axis, so (0, 0, 2) turns the same way as (0, 0, 1).
  if (length > 0.0) x /= length, y /= length, z /= length;
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  const double axes[3][3] = {{c + t * x * x, t * x * y - s * z, t * x * z + s * y},
                             {t * x * y + s * z, c + t * y * y, t * y * z - s * x},
                             {t * x * z - s * y, t * y * z + s * x, c + t * z * z}};
  // Swapping x and z mirrors space, which reverses the sense of a turn; transposing reverses it
  // back. For {0, 0, 1, pi/2}, axis 1 becomes (0, 0, -1): in the file y turns to -x, and the
  // file's x is z here.
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t j = 0; j < 3; ++j) a[i][j] = axes[j][i];
  }
}

// Heading, pitch and bank of axes in doubles (a[i][j]: component i of axis j),
// of the form and whole turns nearest the reference, rounded once: in floats
// the half turn a flipped form adds would put a small angle on its coarse grid.
bool NearestAnglesInDoubles(const double a[3][3], const Vector& reference, Vector* out) {
  DVector axes[3];
  for (int32_t j = 0; j < 3; ++j) {
    const double length = std::sqrt(a[0][j] * a[0][j] + a[1][j] * a[1][j] + a[2][j] * a[2][j]);
    // Written as a negation so that NaN is rejected along with zero. Dividing by the length
    // removes any scale before the angles are taken.
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    axes[j] = DVector{a[0][j] / length, a[1][j] / length, a[2][j] / length};
  }
  DVector angles;
  if (!AxesToHpbPrecise(angles, &axes[0], &axes[1], axes[2], std::numeric_limits<double>::denorm_min())) return false;
  constexpr double kPi = 3.14159265358979323846;
  // Gives the difference from "from" to "angle", reduced by whole turns to about -pi up to pi.
  // From 3.0 to -3.0 the raw difference is -6.0; one turn is added, giving about 0.283.
  auto wrap = [&](double from, double angle) {
    const double d = angle - from;
    return d - std::floor((d + kPi) / (2.0 * kPi)) * (2.0 * kPi);
  };
  const DVector direct{wrap(reference.x, angles.x), wrap(reference.y, angles.y), wrap(reference.z, angles.z)};
  // Heading + pi, pi - pitch, bank + pi describes the same orientation. With reference (180, 100,
  // 180) degrees and angles (0, 80, 0), the direct form changes by 380 degrees in total and this
  // one by 0, so it is chosen.
  const DVector flipped{wrap(reference.x, angles.x + kPi), wrap(reference.y, kPi - angles.y),
                        wrap(reference.z, angles.z + kPi)};
  auto change = [](const DVector& d) { return std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z); };
  const DVector& d = change(flipped) < change(direct) ? flipped : direct;
  *out = Vector(float(reference.x + d.x), float(reference.y + d.y), float(reference.z + d.z));
  // By this point out has been written, even if the result is false; the earlier failures leave it
  // untouched.
  return std::isfinite(out->x) && std::isfinite(out->y) && std::isfinite(out->z);
}

// Each axis vector gathers one column of a, the layout TurnInDoubles writes. Passing rows would
// give the inverse turn.
Matrix FloatFrame(const double a[3][3]) {
  return Matrix(Vector(), Vector(float(a[0][0]), float(a[1][0]), float(a[2][0])),
                Vector(float(a[0][1]), float(a[1][1]), float(a[2][1])),
                Vector(float(a[0][2]), float(a[1][2]), float(a[2][2])));
}

const char* ResolveString(const Vrml2SFString& value, Vrml2Parser* parser) {
  return static_cast<const Vrml2SFString*>(ResolveField(&value, parser))->Text();
}

// Handles SFFloat and SFTime, both stored as floats; other types give 0.
float ResolveFloat(const Vrml2Field& value, Vrml2Parser* parser) {
  const Vrml2Field* resolved = ResolveField(&value, parser);
  if (resolved->Type() == VRML2_SFFLOAT) return static_cast<const Vrml2SFFloat*>(resolved)->v[0];
  if (resolved->Type() == VRML2_SFTIME) return static_cast<const Vrml2SFTime*>(resolved)->v[0];
  return 0.0f;
}

// Resolves a binding of the whole array and returns a pointer into its storage, which the caller
// casts by type: floats, int32_t for MFInt32, Vrml2FloatElement for MFFloat. MFString and MFNode
// have no such array and give null.
const void* ResolveMFItem(const Vrml2Field& value, Vrml2Parser* parser, int32_t index) {
  const Vrml2Field* resolved = ResolveField(&value, parser);
  switch (resolved->Type()) {
    case VRML2_MFCOLOR: return static_cast<const Vrml2MFColor*>(resolved)->elements.Get(index);
    case VRML2_MFFLOAT: return static_cast<const Vrml2MFFloat*>(resolved)->elements.Get(index);
    case VRML2_MFINT32: return static_cast<const Vrml2MFInt32*>(resolved)->elements.Get(index);
    case VRML2_MFROTATION: return static_cast<const Vrml2MFRotation*>(resolved)->elements.Get(index);
    case VRML2_MFTIME: return static_cast<const Vrml2MFTime*>(resolved)->elements.Get(index);
    case VRML2_MFVEC2F: return static_cast<const Vrml2MFVec2f*>(resolved)->elements.Get(index);
    case VRML2_MFVEC3F: return static_cast<const Vrml2MFVec3f*>(resolved)->elements.Get(index);
    default: return nullptr;
  }
}

// Two bindings can apply: first that of the array, followed in ResolveMFItem, then that of the
// single element. A missing element counts as 0.
float ResolveMFFloatItem(const Vrml2MFFloat& value, Vrml2Parser* parser, int32_t index) {
  auto* element = static_cast<const Vrml2FloatElement*>(ResolveMFItem(value, parser, index));
  if (!element) return 0.0f;
  if (element->interfaceIndex == 0) return element->value;
  const Vrml2Field* bound = ResolveIndex(VRML2_SFFLOAT, element->interfaceIndex, parser);
  return bound ? static_cast<const Vrml2SFFloat*>(bound)->v[0] : element->value;
}

int32_t IsRotationSet(const Vrml2SFRotation& value, Vrml2Parser* parser) {
  // Any angle: a small turn still moves far children.
  return static_cast<const Vrml2SFRotation*>(ResolveField(&value, parser))->v[3] != 0.0f;
}

int32_t DiffersFrom(const Vrml2SFVec3f& value, Vrml2Parser* parser, float c) {
  // Any difference: lengths are multiplied by the factor (100 by default), and
  // a scale near 1 moves far children, so no amount is too small to keep.
  auto* v = static_cast<const Vrml2SFVec3f*>(ResolveField(&value, parser))->v;
  // All three components are compared with the same c, so the x and z swap does not matter here.
  // (1, 1, 1.001) against 1 differs at the third component; NaN counts as different too.
  for (int32_t i = 0; i < 3; ++i) {
    if (v[i] != c) return 1;
  }
  return 0;
}

}  // namespace vorlan
