#pragma once
// QuickDraw 3D metafiles in their three forms: binary big-endian ("3DMF"),
// binary little-endian ("FMD3") and text ("3DMetafile"). Every geometry object
// of the file becomes an object under one root named after the file; groups and
// containers are flattened, only their transforms and attribute sets reach the
// geometry. Triangles and polygons are gathered into one object per material.
#include <cstdint>
#include <map>
#include <string>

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
struct QuickDraw3DSettings;

// An attribute set; every real is -1 while its attribute is not set.
struct QuickDraw3DAttributes {
  Vector diffuseColor{-1.0f, -1.0f, -1.0f};
  Vector specularColor{-1.0f, -1.0f, -1.0f};
  Vector transparencyColor{-1.0f, -1.0f, -1.0f};
  float specularControl = -1.0f;
  float ambientCoefficient = -1.0f;
  int32_t highlightState = -1;  // 0 switches the highlight off

  // Any of the eleven reals set; the highlight state does not count.
  bool IsSet() const;
};
static_assert(sizeof(QuickDraw3DAttributes) == 48, "compared as bytes: no padding");

struct QuickDraw3DGroup {
  QuickDraw3DAttributes attributes;
  Matrix matrix;
  int32_t madeObject = 0;
  int32_t proxy = 0;  // only the first geometry object is built
};

struct QuickDraw3DContainer {
  int32_t type = 0;  // 0 while the container's kind is open
  int64_t end = 0x7fffffff;
  SceneObject* object = nullptr;
};

// The triangles of one material; a triangle repeats its third point as fourth.
struct TriangleGroup {
  Material* material = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  Vector (*records)[4] = nullptr;
  TriangleGroup* next = nullptr;
};

inline constexpr int32_t kQuickDraw3DStackSize = 100;
inline constexpr int32_t kQuickDraw3DTokenSize = 128;

// The state of one load.
class QuickDraw3DReader {
 public:
  explicit QuickDraw3DReader(FileContext* context);
  ~QuickDraw3DReader();
  QuickDraw3DReader(const QuickDraw3DReader&) = delete;
  QuickDraw3DReader& operator=(const QuickDraw3DReader&) = delete;

  FileResult Read();

  // Values in the file's form; every failure goes to result.
  int32_t ReadToken();
  int32_t ReadLong();
  void ReadReals(float* out, int64_t count);
  void SkipObject(int64_t size);
  // Binary: to the end of the current object's data. Text: nothing, the object
  // loop closes the levels left open.
  void SkipRest();
  // 1 when count values can still follow in the current object; else -6.
  int32_t ValuesFit(int64_t count);

  // The document's material equal to the set's, or a new one inserted first.
  Material* MakeMaterial(const QuickDraw3DAttributes& attributes);

  // Geometry builders; each answers the object or null.
  SceneObject* ReadMesh(const Matrix& g);
  SceneObject* ReadTriGrid(const Matrix& g);
  SceneObject* ReadPolygon(int32_t general, const Matrix& g);
  SceneObject* ReadPolyLine(const Matrix& g);
  SceneObject* ReadLine(const Matrix& g);
  void ReadTriangle(const Matrix& g);
  SceneObject* ReadBox(const Matrix& g);
  SceneObject* ReadCylinder(const Matrix& g);
  SceneObject* ReadCone(const Matrix& g);
  SceneObject* ReadDisk(const Matrix& g);
  SceneObject* ReadEllipsoid(const Matrix& g);
  SceneObject* ReadNurbPatch(const Matrix& g);
  void MakeCaps(int32_t flags);
  void AddTriangle(Material* material, const Vector& p1, const Vector& p2, const Vector& p3);
  void FinishTriangles();
  void TransformObject(SceneObject* object, const Matrix& g);

  FileResult result = FILE_RESULT_OK;
  int32_t littleEndian = 0;
  int32_t textForm = 0;
  SceneObject* root = nullptr;

 private:
  void SetError(FileResult code);
  Material* BuildMaterial(const QuickDraw3DAttributes& attributes);
  int32_t FillBuffer();
  int32_t ReadBytes(void* out, int64_t count);
  int32_t ReadChar(char* out);
  void ReadTextReals(float* out, int64_t count);
  void ReadBinaryObjects();
  void ReadTextObjects();
  void Dispatch(int32_t type);
  void ReadAttribute(int32_t type);
  void ReadTransform(int32_t type);
  void ReadCapFlags();
  void OpenContainer();
  void CloseContainer();
  void HandleGeometry(int32_t type);
  SceneObject* BuildGeometry(int32_t type, const Matrix& g);
  void LinkObject(SceneObject* object);
  void NextPartName(char* out);
  int32_t ReadFrameValues(float* values, int32_t count);
  SceneObject* ReadRound(int32_t cone, const Matrix& g);
  void SetRotationFromAxes(SceneObject* object, const Matrix& g, const Vector& a, const Vector& b, const Vector& c);
  SceneObject* ReadMeshFaces(SceneObject* object, int32_t n);
  int32_t ReadFaceLongs(int64_t records, int32_t** longs, int64_t* count);
  void ArrangeRoot();
  void FreeTriangleGroups();
  void ReportProgress();

  FileContext* context_;
  Document* document_ = nullptr;
  DialogWindow* progress_ = nullptr;
  const QuickDraw3DSettings* settings_ = nullptr;
  FileHandle file_ = 0;
  char* buffer_ = nullptr;
  int32_t bufferFill_ = 0;
  int32_t bufferAt_ = 0;  // offset in the buffer of the next byte
  int32_t inComment_ = 0;
  int32_t pushedBack_ = 0;
  int32_t parenDepth_ = 0;
  int64_t position_ = 0;
  int64_t size_ = 0;
  int64_t objectEnd_ = 0;  // binary: the end of the current object's data
  int32_t partNumber_ = 1;
  char token_[kQuickDraw3DTokenSize] = {};
  QuickDraw3DGroup groups_[kQuickDraw3DStackSize];
  QuickDraw3DContainer containers_[kQuickDraw3DStackSize];
  int32_t groupDepth_ = 0;
  int32_t containerDepth_ = -1;
  QuickDraw3DAttributes attributes_;
  // The frame of the last cylinder or cone, for its caps.
  Vector orientation_, majorRadius_, minorRadius_, centre_;
  SceneObject* capTarget_ = nullptr;
  int32_t topCapAllowed_ = 0;
  SceneObject* lastInserted_ = nullptr;
  TriangleGroup* triangleGroups_ = nullptr;
  Material* pendingMaterial_ = nullptr;
  Vector pendingTriangle_[3];
  // Equal attribute sets give the same material: each set's material is
  // remembered (keyed by the set's bytes), so that a file of many small objects
  // does not build and compare a material for each.
  std::map<std::string, Material*> materialMemo_;
};

int32_t RecognizeQuickDraw3D(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
FileResult LoadQuickDraw3D(FileContext* context);

// Every component of a and b differs by less than epsilon.
int32_t VectorsNearlyEqual(const Vector& a, const Vector& b, float epsilon);
// The rotation of the axes v1, v2 and -v3 of g.
void SetRotationFromMatrix(SceneObject* object, const Matrix& g);

}  // namespace vorlan
