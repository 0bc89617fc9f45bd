#pragma once
// The VRML 1.0 writer: the document's object tree as nested Separators with
// MatrixTransforms relative to the matrix in force, materials defined once and
// used afterwards, meshes, spheres, lights and cameras. z is negated and lengths
// are divided by the factor, the mirror of the reader.
#include <cstdint>

#include "filters/kit/export_text_output.h"
#include "platform/math/matrix.h"
#include "scene/files/file_result.h"
#include "filters/kit/def_names.h"

namespace vorlan {

class DialogWindow;
class Document;
class SceneObject;
class Material;
struct ExportMaterialEntry;
struct FileContext;
struct FilterSettings;

class Vrml1Writer : public ExportTextOutput {
 public:
  Vrml1Writer(FileHandle file, Document* document, DialogWindow* progress,
              const FilterSettings* settings);

  // 0, -1 when the output or the export names cannot be had, or -8.
  FileResult Write();

  void WriteText(const char* text) { Put(text); }
  void NewLine();
  void WriteReal(float value);
  void WritePoint(float x, float y, float z);
  void WriteVector(float x, float y, float z);
  // With a DEF name, the file's one identifier for prefix + name: an object's
  // Separator and shape share it, nothing else meets it.
  void BeginNode(const char* type, const char* defName, const char* prefix = nullptr);
  void EndNode();

  void WriteObjects(SceneObject* first);
  // The object's matrix relative to the one in force (nothing when they are
  // the same as read back).
  void WriteTransform(SceneObject* object);
  void WriteMaterial(SceneObject* object);
  // The texture the material is written as (Color, else Luminance, else
  // Environment), with textures on; null when it is written as a Material.
  const char* TextureName(Material* material) const;
  void WriteMesh(SceneObject* polygon, SceneObject* object);
  void WriteGenerated(SceneObject* object);
  void WriteSphere(SceneObject* object);
  void WriteLight(SceneObject* object);
  void WriteCamera(SceneObject* object);

 private:
  void WriteObject(SceneObject* object);
  // A shape, light or camera carrying the object's name.
  static bool WritesNamedNode(SceneObject* object);
  // The object's local matrix mirrored in z, lengths divided by the factor.
  Matrix MirroredMatrix(SceneObject* object) const;
  // own with every axis zeroed whose numbers, written against the matrix in
  // force (five decimals for an object reaching further than 200 units,
  // else three), all come back 0: the file holds the object flattened.
  Matrix WithoutLostAxes(const Matrix& own, float reach) const;
  // How far the children's file matrices move (offsets and axes, in file
  // units) when they are read in frame rather than in the object's own.
  float ShiftOfChildren(SceneObject* object, const Matrix& own, const Matrix& frame) const;
  // reach: how far the object's points lie from its origin; placedByPoints:
  // in a baked region the reader keeps nothing of the matrix but the points
  // (a mesh or group, not a light, camera or sphere).
  void WriteTransform(const Matrix& m, float reach, bool placedByPoints = false);
  // What a reader makes of a Separator begun now: a group placed by the turn
  // of the matrix in force, its lengths going to the contents, or a region
  // baked into the points.
  void EnterGroup();
  bool WriteTexture(ExportMaterialEntry* entry, const char* texture);
  void WriteMaterialNode(ExportMaterialEntry* entry);
  void WriteIndexList(const char* field, SceneObject* polygon);
  float Factor() const;

  Document* document_;
  DialogWindow* progress_;
  const FilterSettings* settings_;
  float progressTotal_ = 0.0f;
  int32_t progressCounter_ = 0;
  int32_t level_ = 0;
  // The reader's state after the numbers written so far: each matrix is
  // written relative to the one in force as read back, so that its rounding
  // does not add up along siblings and down the tree.
  struct ReadState {
    Matrix current;  // the reader's current matrix, in its group's frame
    // The reader's group frame in the frame the scope's objects are placed in.
    Matrix groupInScope;
    bool baking = false;  // the reader bakes the region into the points
    // How far the origin of the reader's group frame may stand from where
    // another trip puts it: its offset is rounded against the matrix in
    // force before it, which a trip may change.
    float groupOriginNoise = 0.0f;
  };
  ReadState read_;
  // The longest axis of the matrix in force before the last one written.
  float longestBefore_ = 0.0f;
  // File points of the object being written to the ones written.
  Matrix pointFrame_;
  // A Material or Texture2 holds in the current Separator: later siblings
  // would inherit it.
  bool materialSet_ = false;
  DefNames names_;
};

// Writes the context's document; 0, -2 when the file cannot be made, -8 on a
// write error, -1 without memory (a failed save leaves an existing file as it was).
FileResult SaveVrml1(FileContext* context);

}  // namespace vorlan
