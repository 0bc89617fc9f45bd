#pragma once
// The bookkeeping nodes of the VRML 2 graph: USE references, ROUTEs, PROTO
// definitions and their instances.
#include <cstdint>

#include "vrml/vrml2/vrml2_graph.h"

namespace vorlan {

// Forwards conversion to the node it names; it does not own that node.
class Vrml2Use : public Vrml2Node {
 public:
  int32_t GetKind() const override { return 3; }
  int32_t ReadBody(Vrml2Parser* parser) override;
  Vrml2Node* Clone() const override;
  void Convert(Vrml2Parser* parser, SceneObject* parent) override;
  SceneObject* BuildGeometry(Vrml2Parser* parser) override;
  Vrml2MFVec3f* GetCoordinates(Vrml2Parser* parser) override;
  Vrml2MFVec2f* GetTexCoordinates(Vrml2Parser* parser) override;
  TextureTagData* ApplyAppearance(Vrml2Parser* parser, SceneObject* object) override;
  void ApplyToTextureTag(Vrml2Parser* parser, TextureTagData* tag) override;
  Vrml2Node* target = nullptr;
};

class Vrml2Route : public Vrml2Node {
 public:
  int32_t GetKind() const override { return 2; }
  int32_t ReadBody(Vrml2Parser* parser) override;
  Vrml2Node* Clone() const override;
  // Binds an interpolator to its time source, or plays a bound interpolator's
  // keys into the target; needs the routes in file order.
  void Convert(Vrml2Parser* parser, SceneObject* parent) override;
  Vrml2Node* fromNode = nullptr;  // not owned
  Vrml2Node* toNode = nullptr;
  char fromField[256] = {};
  char toField[256] = {};
};

// A PROTO: its name is the DEF name, its interface and its first body node.
class Vrml2Proto : public Vrml2Node {
 public:
  ~Vrml2Proto() override;
  int32_t GetKind() const override { return 4; }
  int32_t MatchName(const char* name, Vrml2Object** out) override;
  int32_t ReadBody(Vrml2Parser* parser) override;
  Vrml2List interface;  // of Vrml2InterfaceField
  Vrml2Node* body = nullptr;
};

class Vrml2ProtoInstance : public Vrml2Node {
 public:
  int32_t GetKind() const override { return 4; }
  int32_t ReadField(Vrml2Parser* parser, const char* name) override;
  void Convert(Vrml2Parser* parser, SceneObject* parent) override;
  SceneObject* BuildGeometry(Vrml2Parser* parser) override;
  Vrml2MFVec3f* GetCoordinates(Vrml2Parser* parser) override;
  Vrml2MFVec2f* GetTexCoordinates(Vrml2Parser* parser) override;
  TextureTagData* ApplyAppearance(Vrml2Parser* parser, SceneObject* object) override;
  void ApplyToTextureTag(Vrml2Parser* parser, TextureTagData* tag) override;
  // The k-th interface field (from 1), or null.
  Vrml2InterfaceField* FieldAt(int32_t k) const;
  Vrml2Proto* proto = nullptr;  // owned by the parser
  Vrml2List fields;             // clones of the interface, in declaration order
};

}  // namespace vorlan
