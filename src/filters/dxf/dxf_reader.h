#pragma once
// The DXF reader (file-type hook 1005): ASCII drawings read as pairs of a group
// code line and a value line, one entity collected at a time and handed to the
// builders, every built object placed under its layer.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/math/vector.h"
#include "scene/files/file_result.h"

namespace vorlan {

class Document;
class DialogWindow;
class Material;
class SceneObject;
struct DxfFaceGroup;
struct FileContext;
struct FilterSettings;

inline constexpr int32_t kDxfBufferSize = 16384;
inline constexpr int32_t kDxfLineLength = 128;
inline constexpr int32_t kDxfNameLength = 32;

struct DxfVertex {
  Vector point;
  int16_t flags = 0;
  int32_t m = 0;
  int32_t n = 0;
  int32_t mSmooth = 0;
  int32_t nSmooth = 0;
  float bulge = 0.0f;
  float startWidth = 0.0f;
  float endWidth = 0.0f;
};

struct DxfLayer {
  char name[kDxfLineLength] = {};
  int32_t colour = 0;
  int32_t count = 0;
  int32_t frozen = 0;
  SceneObject* group = nullptr;
  DxfLayer* next = nullptr;
};

struct DxfEntity {
  Vector xAxis;
  Vector yAxis;
  Vector extrusion{0.0f, 0.0f, 1.0f};
  float thickness = 0.0f;
  float bulge = 0.0f;
  float endAngle = 360.0f;
  int32_t solid = 0;
  float startAngle = 0.0f;
  DxfVertex polyline;
};

struct DxfReader {
  int32_t loadMaterials = 0;
  Document* document = nullptr;
  FileResult result = 0;
  SceneObject* root = nullptr;
  DxfFaceGroup* faceGroups = nullptr;
  DxfLayer* layers = nullptr;
  char lastEnd = 0;
  DxfVertex* vertices = nullptr;
  int32_t vertexCount = 0;
  int32_t vertexCapacity = 0;
  int32_t colour = 0;
  Material* materials[256] = {};
  const int16_t (*aciTable)[3] = nullptr;
  char line[kDxfLineLength] = {};
  char* buffer = nullptr;
  float circleStep = 0.0f;
  DialogWindow* progress = nullptr;
  int32_t position = 0;
  int32_t size = 0;
  // Bytes in the buffer when reading from memory only (no file).
  int32_t available = 0;
  FilterSettings* settings = nullptr;
  // Lookups by name (FindDxfLayer, AddDxfFaceToGroup), so that a drawing of
  // thousands of layers is not read in time growing with their square. Each
  // holds the list from its top record down; a list changed otherwise than by
  // pushing is indexed anew.
  std::unordered_map<std::string, DxfLayer*> layerIndex;
  DxfLayer* layerIndexTop = nullptr;
  std::unordered_map<std::string, DxfFaceGroup*> faceGroupIndex;
  DxfFaceGroup* faceGroupIndexTop = nullptr;
  // Layer records and face groups these lookups visited, for the tests.
  int64_t visits = 0;
};

// The record ReadDxfLine reads through: the open file, or null to read only
// the buffer already filled.
struct DxfFile {
  intptr_t handle = 0;
};

// 1 when the head bytes hold a section start ("0" / "SECTION").
int32_t RecognizeDxf(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
FileResult LoadDxf(FileContext* context);
// One normalised line (blanks and tabs dropped, upper case, at most 127
// characters) into reader->line; 1, or 0 when a block read fails or the
// buffer of a file-less reader is used up.
int32_t ReadDxfLine(DxfFile* file, DxfReader* reader);

// The group-code loop from the reader's position to "EOF", the end or the first
// error: entities completed go to the builders, LAYER entries to reader->layers.
void ReadDxfEntities(DxfReader* reader, DxfFile* file, float factor);

// The newest layer record of the name, or null.
DxfLayer* FindDxfLayer(DxfReader* reader, const char* name);
// The colour index 1..255 of the current entity on the layer.
int32_t GetDxfEntityColor(DxfReader* reader, const char* layer);
// 1 when the entity is dropped for its frozen layer.
int32_t IsDxfLayerFrozen(DxfReader* reader, const char* layer);
// Links the object to the material "ACI n", made once per load; index -1 takes
// the colour of the object's layer (its name).
void AssignAciMaterial(DxfReader* reader, SceneObject* object, int32_t index);

// The options the reader honours, with stored values outside the dialog's
// ranges replaced by their defaults.
struct DxfOptions {
  float factor;
  int32_t circleSegments;
};
DxfOptions GetDxfOptions(const FilterSettings* settings);

// The entity builders. Each asks IsDxfLayerFrozen, builds its object and places
// it with AddDxfObjectToLayer; they set reader->result to -1 when memory runs out.
void AddDxfFace(DxfReader* reader, const char* layer, const Vector& p0, const Vector& p1, const Vector& p2,
                const Vector& p3, int32_t solid, DxfEntity* entity);
void AddDxfLine(DxfReader* reader, const char* layer, const Vector& p0, const Vector& p1, DxfEntity* entity);
void AddDxfCircle(DxfReader* reader, const char* layer, const Vector& centre, float radius, float startAngle,
                  float endAngle, DxfEntity* entity);
void BuildDxfPolyline(DxfReader* reader, const DxfVertex* header, DxfEntity* entity, const char* layer);

// The entity's own axes: the extrusion normalised in place, the x axis by the
// arbitrary-axis rule, the y axis extrusion x xAxis.
void DxfArbitraryAxes(Vector* xAxis, Vector* yAxis, Vector* extrusion);
// DXF is z-up, the scene y-up.
void SwapYZ(Vector* v);
// Corners in scene coordinates; a face whose fourth corner equals its third is
// a triangle.
void AddDxfFaceToGroup(DxfReader* reader, const char* layer, const Vector& c0, const Vector& c1, const Vector& c2,
                       const Vector& c3, int32_t key);
// The filled face of a closed outline, with a copy moved by the offset when it
// is not zero; 0 when the polygon object cannot be made, else 1.
int32_t FillDxfOutline(DxfReader* reader, SceneObject* outline, const Vector& offset, const Vector& rotation);
// The walls between the outline and its copy moved by the offset; ring: the
// outline is the two joined rings of a closed wide polyline.
void ExtrudeDxfOutline(DxfReader* reader, SceneObject* outline, const Vector* offset, int32_t ring,
                       const Vector& rotation);
// Replaces the centre line by the closed outline of its widths; the centre
// line's closed flag.
int32_t BuildWidePolylineOutline(DxfReader* reader, SceneObject** spline);
// The point of the line a1-a2 where it meets the line b1-b2 in x and y; the
// middle of a2 and b1 for parallel lines.
void IntersectOffsetLines(const Vector* a1, const Vector* a2, const Vector* b1, const Vector* b2, Vector* out);
void BuildDxfFaceGroup(DxfReader* reader, DxfFaceGroup* group);
// Builds every open face group into its object and frees the groups.
void BuildDxfFaceGroups(DxfReader* reader);

// The material "ACI n" of the load, made and inserted first into the document
// on its first use; null without memory.
Material* MakeAciMaterial(DxfReader* reader, int32_t index);

// Layers and merging.
void AddDxfObjectToLayer(DxfReader* reader, SceneObject** object);
SceneObject* FindDxfMergeTarget(DxfReader* reader, SceneObject* firstChild, SceneObject* object);
int32_t MergeDxfObject(DxfReader* reader, SceneObject* target, SceneObject** object);
int32_t FlushDxfMergeTag(SceneObject* object, int32_t deleteTag);
int32_t FlushDxfMergeTags(SceneObject* object);

}  // namespace vorlan
