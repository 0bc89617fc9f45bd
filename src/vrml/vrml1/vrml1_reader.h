#pragma once
// The VRML 1.0 reader: a tokenizer over 2,000-byte blocks, the field-value
// readers, the grammar of groups, DEF and USE, and the node readers that turn
// nodes into objects, materials and transformations as they are read. VRML 1 is
// right-handed: z is negated in every position, direction and matrix.
#include <cstdint>

#include "filters/kit/grow_array.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/file_table.h"
#include "scene/files/file_result.h"

namespace vorlan {

class DialogWindow;
class Document;
class Material;
class SceneObject;
struct FileContext;
struct FilterSettings;
struct URLTagData;

inline constexpr int32_t kVrml1DefNameBytes = 40;
inline constexpr int32_t kVrml1TokenBytes = 256;
inline constexpr int32_t kVrml1BlockBytes = 2000;
// Deeper group nesting is refused rather than recursed into.
inline constexpr int32_t kVrml1MaxDepth = 1000;
// Larger inline pictures are dropped; a side of 8,192 pixels is far beyond
// what a texture of this format ever held.
inline constexpr int32_t kVrml1MaxPictureSide = 8192;
// A USE copies its object with all children; files that multiply objects by
// nested USEs stop once this many objects were copied.
inline constexpr int64_t kVrml1MaxUseObjects = 100000;

enum : int32_t {
  VRML1_STATUS_OK = 0,
  VRML1_STATUS_END = -4096,
  VRML1_STATUS_SYNTAX = -7,
  VRML1_STATUS_MEMORY = -1,
};

enum : int32_t {
  VRML1_TOKEN_NONE = 0,
  VRML1_TOKEN_NUMBER = 2,
  VRML1_TOKEN_WORD = 3,
  VRML1_TOKEN_CHAR = 4,
};

enum : int32_t {
  VRML1_DEF_EMPTY = 0,
  VRML1_DEF_OBJECT = 1,
  VRML1_DEF_MATERIAL = 2,
  VRML1_DEF_MATRIX = 3,
};

// One named entry of the DEF table; owned data is freed with the entry.
struct Vrml1DefEntry {
  int32_t kind;
  void* data;
  int32_t owned;
  // The object a DEF of a shape put into the scene (data may be its unbaked
  // copy); only compared, never followed.
  const void* placed;
  char name[kVrml1DefNameBytes];

  void Init(const char* text);
  void Set(int32_t newKind, void* newData, int32_t newOwned);
  static void Free(void* element);
  static int32_t MatchName(const void* element, const void* key);
};

// Group kinds: which fields the body accepts.
enum : int32_t {
  VRML1_GROUP_PLAIN = 0,
  VRML1_GROUP_ANCHOR = 1,
  VRML1_GROUP_LOD = 2,
  VRML1_GROUP_SWITCH = 3,
};

class Vrml1Reader {
 public:
  Vrml1Reader();
  ~Vrml1Reader();
  Vrml1Reader(const Vrml1Reader&) = delete;
  Vrml1Reader& operator=(const Vrml1Reader&) = delete;

  int32_t Open(FileHandle file, Document* document, int32_t size, DialogWindow* progress,
               FilterSettings* settings, int32_t mode, const char* path);
  FileResult ScanAndConvert();

  // Tokens; each answers 1 while the status is 0.
  int32_t ReadChar();
  int32_t SkipBlanks();
  int32_t NextToken();

  // Field values.
  int32_t ReadSFString(char* buffer, int32_t size);
  int32_t ReadSFFloat(float* value);
  int32_t ReadSFLong(int32_t* value);
  int32_t ReadSFBool(int32_t* value);
  int32_t ReadSFColor(Vector* value);
  int32_t ReadSFVec2f(float* value);
  int32_t ReadSFVec3f(Vector* value);
  int32_t ReadSFRotation(float* value);
  int32_t ReadSFMatrix(float* value);
  int32_t ReadSFEnum(int32_t* out, const char* const* names);
  int32_t ReadSFBitMask(int32_t* out, const char* const* names);
  int32_t ReadSFImage(char* name, int32_t size);
  int32_t ReadMFColor(GrowArray* list);
  int32_t ReadMFVec3f(GrowArray* list);
  int32_t ReadMFVec2f(GrowArray* list);
  int32_t ReadMFLong(GrowArray* list);
  int32_t ReadMFFloat(GrowArray* list);
  // Decimal, 0x hexadecimal or 0 octal.
  uint32_t ParseInteger(const char* text);

  // Grammar.
  void ReadGroupBody(int32_t kind, URLTagData* url);
  void ReadGroup(int32_t kind, int32_t restoreMaterial);
  void SkipNode();

  // Node readers of the shapes, properties and transformations.
  void* ReadCubeNode();
  void* ReadConeNode();
  void* ReadCylinderNode();
  void* ReadSphereNode();
  void* ReadCoordinate3Node();
  void* ReadTextureCoordinate2Node();
  void* ReadIndexedFaceSetNode();
  void* ReadShapeHintsNode();
  void* ReadTranslationNode();
  void* ReadRotationNode();
  void* ReadScaleNode();
  void* ReadTransformNode();
  void* ReadMatrixTransformNode();
  void* ReadMaterialNode();
  void* ReadTexture2Node();
  void* ReadPointLightNode();
  void* ReadSpotLightNode();
  void* ReadDirectionalLightNode();
  void* ReadCameraNode();
  void* ReadInfoNode();

  // Transformations and placing.
  void ApplyTranslation(float x, float y, float z);
  void ApplyRotation(float x, float y, float z, float angle);
  void ApplyScale(float x, float y, float z);
  static Matrix& AxisAngleMatrix(Matrix& out, float x, float y, float z, float angle);
  static Vector& AxisLengths(Vector& out, const Matrix& m);
  // In our own files a frame is placed by its turn, the rest of it kept,
  // unless it mirrors or spans almost no volume.
  static bool KeepsOwnTurn(const Matrix& m);
  // m seen from frame (the inverse of frame times m), in doubles, the offset
  // from the difference of the two: frames far from the origin then cancel
  // without leaving the last place of their offset behind. A frame without an
  // inverse leaves m as it is.
  static Matrix SeenFrom(const Matrix& frame, const Matrix& m);
  void InsertShape(SceneObject* object, int32_t withScale);
  // The first object, which a sphere's polygon copy may have replaced.
  SceneObject* BakeTransform(SceneObject* first, const Matrix& b);
  // The points of polygon objects under first (all levels) through m.
  static void TransformPoints(SceneObject* first, const Matrix& m);
  Vector& ScaleVector(Vector& v) const;
  float ScaleReal(float value) const;

  int32_t Status() const { return status_; }
  const char* Token() const { return token_; }
  int32_t TokenKind() const { return kind_; }
  int32_t Line() const { return line_; }
  const Matrix& Current() const { return current_; }

 private:
  void Fail(int32_t status);
  bool IsChar(char c) const { return kind_ == VRML1_TOKEN_CHAR && token_[0] == c; }
  bool IsWord(const char* word) const;
  // Reads count numbers into out; a wrong token fails with -7.
  int32_t ReadNumbers(float* out, int32_t count);
  // One value, or "[" values "]" with optional commas; element reads one value.
  template <typename Element>
  int32_t ReadMF(Element element);
  // Reads the "{" of a node; 0 (token consumed) when it is not there.
  bool OpenNode();
  // Field names until "}"; field answers false for a name the node does not list.
  template <typename Field>
  void ReadFields(Field field) {
    while (NextToken()) {
      if (IsChar('}')) return;
      if (kind_ != VRML1_TOKEN_WORD || !field()) {
        Fail(VRML1_STATUS_SYNTAX);
        return;
      }
    }
  }
  void CompleteDef(int32_t nodeKind, void* made, const Matrix& before);
  void UseEntry(Vrml1DefEntry* entry);
  // kind: point, spot or directional light (vrml1_nodes.cpp).
  void* ReadLight(int32_t kind);
  void ApplyDirection(const Vector& direction);
  void AddMaterial(Material* material);
  const char* PendingName() const;
  Vrml1DefEntry* Pending() const { return static_cast<Vrml1DefEntry*>(defs_.Get(pendingDef_)); }
  int32_t PictureAnswer();
  bool NextPictureName(char* name, int32_t size, char* path);

  DialogWindow* progress_ = nullptr;
  Document* document_ = nullptr;
  FileHandle file_ = 0;
  int32_t mode_ = 0;
  float total_ = 0.0f;
  int32_t size_ = 0;
  int32_t unread_ = 0;
  char buffer_[kVrml1BlockBytes + 2] = {};
  int32_t position_ = 0;
  int32_t left_ = 0;
  int32_t status_ = VRML1_STATUS_OK;
  int32_t char_ = 0;
  int32_t pushChar_ = 0;
  int32_t pushToken_ = 0;
  uint8_t wordChars_[256] = {};
  int32_t kind_ = VRML1_TOKEN_NONE;
  Matrix current_;
  SceneObject* parent_ = nullptr;
  // The object placed last under parent_: the next follows it, so siblings
  // keep the file's order.
  SceneObject* previous_ = nullptr;
  Material* material_ = nullptr;
  // The pending DEF entry's index (the table may move), -1 for none.
  int32_t pendingDef_ = -1;
  GrowArray defs_;
  // The DEF table's index of names, for lookups in large files.
  void* defIndex_ = nullptr;
  GrowArray points_, coordIndex_, materialIndex_, normalIndex_, texturePoints_, textureIndex_;
  GrowArray ambient_, diffuse_, highlightColors_, emissive_, shininess_, transparency_;
  int32_t vertexOrdering_ = 0;
  int32_t shapeType_ = 0;
  int32_t faceType_ = 1;
  float creaseAngle_ = 0.5f;
  int32_t cameras_ = 0;
  int32_t pictureAnswer_ = 0;
  int32_t pictureCounter_ = 0;
  int32_t bakingDepth_ = 0;
  int32_t groupDepth_ = 0;
  int64_t usedObjects_ = 0;
  FilterSettings* settings_ = nullptr;
  int32_t line_ = 0;
  char token_[kVrml1TokenBytes] = {};
  char path_[kVrml1TokenBytes * 2] = {};
  // In files of our own writer, a group of an object's name whose first shape
  // has that name becomes the shape, holding the group's other children.
  // Answers the object that stands in the group's place. frame: the
  // transformation the group was placed by, when it was placed by its turn
  // (else null).
  SceneObject* FoldOwnGroup(SceneObject* group, Vrml1DefEntry* def, const Matrix* frame);
  // from's children go under to (from may be to), keeping their places
  // under from's frame place.
  void MoveChildren(SceneObject* from, SceneObject* to, const Matrix& place);
  // The object's local matrix becomes m to the last bit, its turn kept.
  static void KeepFileMatrix(SceneObject* object, const Matrix& m);
  // The object's local matrix becomes m to the last bit, turned by the angles
  // FrameToHpb takes from m (a flat m as SetMl takes it).
  static void PlaceAtFrame(SceneObject* object, const Matrix& m);
  // Written by our own writer: material names lose the prefix it gave them,
  // and objects with children come back as one object.
  bool ownFile_ = false;
};

// 1 when the head starts, after blanks and line breaks, with the VRML 1.0 header.
int32_t RecognizeVrml1(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
// 0, -1 without memory, -2 when the file cannot be opened, -7 for a read or
// syntax error (what was read so far stays in the document).
FileResult LoadVrml1(FileContext* context);
// Gives hook 1010 its recogniser, loader and writer; called at start-up.
void InstallVrml1Hook();

}  // namespace vorlan
