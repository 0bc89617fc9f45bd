#pragma once
// The VRML 2 writer: one Transform per object holding its Shape, light or
// Viewpoint and its children's Transforms; with animation a TimeSensor drives
// one interpolator per animated channel.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "filters/kit/export_text_output.h"
#include "platform/math/matrix.h"
#include "scene/files/file_result.h"
#include "filters/kit/def_names.h"

namespace vorlan {

class DialogWindow;
class Document;
class SceneObject;
class Track;
class Time;
struct FileContext;
struct FilterSettings;

// How an object's Transform places it: rotation (turn), scaleOrientation
// (stretchTurn, written when stretched) and scale.
struct Vrml2Placement {
  Matrix turn, stretchTurn;
  // What the written rotation differs from the object's own turn: rotation
  // keys carry it (no turn unless stretched).
  Matrix keyTurn;
  Vector scale;
  bool stretched = false;
  static Vrml2Placement Of(const SceneObject* object);
};

// Axis and angle of a turn's axes as AxesToAxisAngle gives them, the angle
// from its sine and cosine both: from the cosine alone a turn of 0.05 loses a
// unit in its sixth decimal.
void Vrml2AxisAngle(Matrix m, Vector* axis, float* angle);

// A rotation field's four numbers for a turn's axes, in the file's order: the
// axis swapped, the angle negated; near a half turn the sense the writer
// picks. False (no field) for a turn that six decimals show as none.
bool Vrml2TurnValues(const Matrix& axes, float out[4]);
// An OrientationInterpolator's value for heading, pitch and bank of an object
// so placed (always written).
void Vrml2KeyValues(const Vector& hpb, const Vrml2Placement& placement, float out[4]);
// Whether numbers print as the same text in the writer's six decimals.
bool Vrml2PrintsAlike(const float* a, const float* b, int32_t count);

// 0, -1 when the export names cannot be made, -2 when the file cannot be
// created, -8 on a write failure. A failed save leaves an existing file alone.
FileResult SaveVrml2(FileContext* context);

class Vrml2Writer : public ExportTextOutput {
 public:
  Vrml2Writer(FileHandle file, Document* document, DialogWindow* progress, FilterSettings* settings);

  // The header, the objects and, when asked for, the animation; the status.
  FileResult Write();

  // Output primitives; each answers 1 while nothing failed.
  int32_t WriteText(const char* text);
  int32_t WriteChar(char c);
  int32_t NewLine();
  int32_t WriteReal(float value);
  int32_t WriteLong(int32_t value);
  int32_t WriteSwapped(const Vector& v);
  // A rotation field's value (Vrml2TurnValues). Near a half turn rounding
  // picks either sense of the axis: its largest component is written
  // positive, the angle's sign turned with it (a half turn as six decimals
  // show it, the same about both, written negative).
  int32_t WriteTurn(const float values[4]);
  int32_t WriteTriple(float a, float b, float c);
  // The file's one identifier for prefix + name (see DefNames).
  int32_t WriteName(const char* name, const char* prefix);
  const char* DefName(const char* name, const char* prefix, int32_t suffix = -1, int32_t kind = 0) {
    return names_.Get(prefix, name, suffix, kind);
  }
  // A text in double quotes, as UTF-8 with '"' and '\' escaped.
  int32_t WriteQuoted(const char* text);
  int32_t BeginNode(const char* type, const char* defName, const char* prefix);
  int32_t BeginNodeInline(const char* type, const char* defName, const char* prefix);
  int32_t BeginValueNode(const char* type, const char* defName, const char* prefix) {
    return BeginNodeInline(type, defName, prefix);
  }
  // "DEF identifier type {" (without DEF for a null identifier), a level deeper.
  int32_t BeginDefNode(const char* type, const char* identifier, bool newLine);
  int32_t EndNode();
  int32_t BeginField(const char* name, int32_t list);
  int32_t EndField(int32_t list);

  // Node writers.
  void WriteTransforms(SceneObject* first);
  void WriteTransform(SceneObject* object);
  void WriteMesh(SceneObject* polygon, SceneObject* object);
  void WriteGenerated(SceneObject* object);
  void WriteSphere(SceneObject* object);
  void WriteAppearance(SceneObject* object);
  void WriteLight(SceneObject* object);
  void WriteViewpoint(SceneObject* object);

  // Animation.
  void WriteTimeSensor();
  // "Timer", unless an object took that name first.
  const char* TimerName() { return DefName("Timer", nullptr, -1, 1); }
  void WriteInterpolators(SceneObject* first);
  Vector& WorldPositionAt(Vector& out, SceneObject* object, const Time& time);

  int32_t Status() const { return error_ == FILE_RESULT_OK ? 0 : int32_t(error_); }
  float CycleInterval() const { return cycleInterval_; }

 private:
  void WriteMaterialFields(void* material);
  void WriteTexture(void* material);
  void WriteTrack(SceneObject* object, Track* track, int32_t trackIndex, uint32_t* usedPrefixes);
  float Factor() const;
  // FindIdenticalMesh's answer from the meshes written so far, found by a hash
  // of their counts and faces: every marked mesh was written earlier.
  SceneObject* FindWrittenMesh(SceneObject* polygon);
  void AddWrittenMesh(SceneObject* polygon);

  DialogWindow* progress_;
  Document* document_;
  FilterSettings* settings_;
  float progressTotal_ = 0.0f;
  int32_t nesting_ = 0;
  int32_t objectCount_ = 0;
  int32_t progressCounter_ = 0;
  float cycleInterval_ = 5.0f;
  // The document's active camera, taken when the writing starts.
  SceneObject* activeCamera_ = nullptr;
  struct WrittenMesh {
    SceneObject* object;
    float first[3];  // the first point: most candidates differ there already
  };
  std::unordered_map<uint64_t, std::vector<WrittenMesh>> writtenMeshes_;
  DefNames names_;
};

}  // namespace vorlan
