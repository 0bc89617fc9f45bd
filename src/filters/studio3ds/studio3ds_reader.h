#pragma once
// Reading 3D Studio files (.3ds) through their file-type hook. One reader lives
// for one load: it walks the chunk tree, turns the editor section's meshes,
// lights, cameras and materials into document content, and keeps a node record
// per object made, which the keyframer section later completes.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "filters/kit/grow_array.h"
#include "filters/kit/kept_numbers.h"
#include "platform/math/dvector.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "scene/files/file_result.h"
#include "scene/settings/preferences_record.h"

namespace vorlan {

// Equal float for float, as numbers written to a file and read back compare.
inline bool SameVector(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

class Document;
class Key;
class Material;
class Sequence;
class ProgressTarget;
class SceneObject;
struct FileContext;

inline constexpr int32_t kStudio3dsNameLength = 32;

struct Studio3dsMaterialRecord {
  Material* material = nullptr;  // the material now in the document
  float uOffset = 0.0f;
  float vOffset = 0.0f;
  float uScale = 1.0f;
  float vScale = 1.0f;
  char name[36] = {};  // as in the file, at most 31 characters
};

struct Studio3dsNodeRecord {
  SceneObject* object = nullptr;
  int32_t used = 0;     // a keyframer node took the object
  int32_t target = 0;   // the target object of a camera or spot light
  int32_t partner = -1;  // record of the target, or of its camera or light
  Matrix meshMatrix;
  Vector pivot;
  Vector position;
  Vector rotationAxis;
  Vector scale{1.0f, 1.0f, 1.0f};
  float rotationAngle = 0.0f;
  float bank = 0.0f;  // a camera's roll about its line of sight, radians
  float bankDegrees = 0.0f;  // the same as the file holds it
};

// The rotation of the angle about the axis as the files give it (each axis of
// the matrix normalised; a zero axis with angle 0 gives the identity).
Matrix& Studio3dsRotationMatrix(Matrix& out, const Vector& axis, float angle);
// A camera or spot light as the reader turns it: at its place, looking at its
// target (HpbToMatrix of the direction) and rolled by its bank (radians).
Matrix Studio3dsAimedMatrix(const Vector& position, const Vector& target, float bank);
// A node's placement as its keys give it: position, then the turn (axis and
// angle), then the axis lengths (none for a camera, light or target).
Matrix Studio3dsNodeMatrix(const Vector& position, const Vector& axis, float angle, const Vector* scale);
// The scale key the writer gives a node of these axes for an object of this
// scale: each axis's length, or the object's own scale where the length is
// that within the rounding of the axes' floats (so a scale read back is
// written again as the file held it).
Vector Studio3dsScaleKey(const Matrix& axes, const Vector& scale);
// The frame the keys of an aimed camera's or spot light's children hold: its
// aimed matrix with the file's axes for a view (the file's -z ahead, y up),
// taken into our order of axes.
Matrix Studio3dsHolderFrame(const Matrix& aimed);
// Heading, pitch and bank of unit axes worked in double, rounded once,
// nearest own.
Vector Studio3dsAnglesNear(const DVector u[3], const Vector& own);

// 1 when the head's first 16-bit little-endian value is one of the six file
// chunk ids (4D4D, 3D3D, C23D, 3DAA, 3DC2, 3DFF).
int32_t RecognizeStudio3ds(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
// 0; -2 when the file cannot be opened; -7 after a short read or a chunk
// length below 6 or beyond its container, keeping what was inserted before;
// -6 when a rotation track would need more than 100,000 intermediate keys; -1
// when memory is short. Sets materialsAdded.
FileResult LoadStudio3ds(FileContext* context);

class Studio3dsReader {
 public:
  Studio3dsReader();
  // A last progress report; frees every array.
  ~Studio3dsReader();
  Studio3dsReader(const Studio3dsReader&) = delete;
  Studio3dsReader& operator=(const Studio3dsReader&) = delete;

  // Stores what the load works with; 1, or 0 when the arrays cannot be had.
  int32_t Open(int32_t file, Document* document, int32_t size, ProgressTarget* progress,
               const Studio3dsSettings& settings, int32_t loadObjects, int32_t loadMaterials,
               int32_t loadEnvironment);
  // 0 or the status.
  FileResult ParseFile();
  void ParseContainer(int32_t containerId, int32_t contentLength);

  // n bytes in the read buffer, or null (status -7) when the file has fewer left.
  uint8_t* ReadBytes(int32_t n);
  // Bytes up to and with a zero byte, at most maximum; *out is the terminated
  // text. The count read.
  int32_t ReadString(char** out, int32_t maximum);
  void Skip(int32_t n);
  // *out null when no header could be read, or when its length is below 6 or
  // beyond *remaining (status -7 then).
  void ReadChunkHeader(uint8_t** out, int64_t* remaining, int32_t* id, int32_t* contentLength);
  // The last colour or percentage chunk inside; *out unchanged without one.
  void ReadColor(int32_t id, int32_t contentLength, Vector* out);

  // The appended record, a copy of the template or the defaults; null when
  // memory is short.
  Studio3dsNodeRecord* AddNodeRecord(SceneObject* object, const Studio3dsNodeRecord* templateRecord);
  // The first record whose object has the name, of a target object where
  // target is set and of any other where not; else the first of the name.
  // Records without object never match.
  Studio3dsNodeRecord* FindNodeByName(const char* name, bool target = false);
  Studio3dsNodeRecord* FindNodeByObject(const SceneObject* object);
  // Renames the record's object and keeps the name lookup up to date.
  void RenameNode(int32_t index, const char* name);
  // The first material read under the name (case-sensitive), or null.
  Studio3dsMaterialRecord* FindMaterial(const char* name);

  void ReadNamedObject(int32_t id, int32_t contentLength);
  void ReadMesh(int32_t id, int32_t contentLength, const char* name);
  void ReadFaces(int32_t id, int32_t contentLength, int32_t pointCount);
  void ReadLight(int32_t id, int32_t contentLength, const char* name);
  void ReadCamera(int32_t id, int32_t contentLength, const char* name);
  void ReadMaterial(int32_t id, int32_t contentLength);
  void ReadMap(int32_t id, int32_t contentLength, Material* material, int32_t channel,
               Studio3dsMaterialRecord* record);
  // One keyframer node chunk (B002..B007): hierarchy, pivot and tracks.
  void ReadNode(int32_t id, int32_t contentLength);
  // Makes m the object's global matrix without moving its points in space.
  void ApplyMeshMatrix(SceneObject* object, const Matrix& m);
  // The final placement of the objects from their node records.
  void PostProcess(SceneObject* first);
  // Last: our writer runs over what was read, and each object keeps the
  // file's place data where ours differs (scene/file_numbers.h).
  void KeepFileNumbers();

  int32_t GetStatus() const { return status_; }
  int32_t GetNodeCount() const { return nodes_.GetCount(); }
  Studio3dsNodeRecord* GetNode(int32_t index) const {
    return static_cast<Studio3dsNodeRecord*>(nodes_.Get(index));
  }
  // Steps taken to put track keys in time order (comparisons and placings), over
  // the whole load: it grows with n log n of a track's keys in any file order.
  int64_t GetKeyOrderSteps() const { return keyOrderSteps_; }
  int32_t GetMaterialCount() const { return materials_.GetCount(); }
  Studio3dsMaterialRecord* GetMaterialRecord(int32_t index) const {
    return static_cast<Studio3dsMaterialRecord*>(materials_.Get(index));
  }

  static void FreeGroup(void* element);

 private:
  struct Face {
    int32_t c, b, a, grouped;
  };
  struct Point {
    float x, y, z, u, v;
  };
  // A material group of the current mesh: its face indices and the index of
  // its material record (-1 when the file has none of that name).
  struct MeshGroup {
    GrowArray* faces;
    int32_t material;
  };

  void SetReadError() { status_ = FILE_RESULT_READ; }
  // The file's bytes of the owner's place data in a chunk of that id, from its
  // content, as our writer writes such a span (studio3ds_place_chunks.h).
  void NoteSpan(SceneObject* owner, uint32_t id, const uint8_t* content, int32_t contentLength);
  // What an object's place numbers were worked from (kit/kept_numbers.h),
  // each object's global matrix kept on the way.
  struct Scaled {
    Matrix global;
    SpanScale scale;
  };
  const SpanScale& ScaleOf(SceneObject* owner, std::unordered_map<SceneObject*, Scaled>* scales) const;
  // The first object of the top level that the load did not read (what a
  // merge's document held), or null: the final placement and the measuring
  // pass end there.
  SceneObject* ReadEnd() const { return held_; }
  void ReportProgress();
  // A string chunk's text cut to size - 1 characters; the rest of the chunk is
  // passed over.
  void ReadNameChunk(int32_t contentLength, char* out, int32_t size);
  // The chunk's data when it holds at least need bytes (all of it is read);
  // null when it is shorter (then passed over) or on a read error.
  uint8_t* ReadFixed(int32_t contentLength, int32_t need);
  void ClearMesh();
  void ReadPoints(int32_t contentLength);
  void ReadMapping(int32_t contentLength);
  void ReadGroup(int32_t contentLength);
  void BuildSingleMesh(SceneObject* mesh, int32_t groupCount);
  void BuildGroupChildren(SceneObject* mesh, int32_t groupCount);
  // A child of the taken faces (table numbers their points); null when none.
  SceneObject* MakeGroupChild(const char* name, int32_t* table, int32_t pass, int32_t groupCount);
  // Texture tag, edges, clean-up and smoothing; a group child's texture tag
  // takes the map's offsets and scales.
  void FinishMesh(SceneObject* mesh, int32_t materialIndex, bool withUVs, bool withPlacement);
  void RememberMaterialName(const char* name, int32_t index);
  // Into the document's first level, after the object read before it.
  void InsertRead(SceneObject* object);
  // Under the parent (null: the first level), after the sibling the node
  // before it put there, else first: siblings keep the order of their nodes.
  void PlaceNodeObject(SceneObject* object, SceneObject* parent);
  // Makes "<name>.t" at the target point, partnered with record index i.
  void MakeTarget(const char* name, int32_t owner, const Vector& target);
  int32_t NodeIndex(const Studio3dsNodeRecord* record) const { return nodes_.IndexOf(record); }
  // The file vector at p in scene axes, times the factor.
  Vector ReadPoint(const uint8_t* p) const;
  // The header of a node: finds or makes its object and places it under its parent.
  void ReadNodeHeader(int32_t id, int32_t contentLength, int32_t nodeId, SceneObject** current,
                      int32_t* recordIndex);
  void ReadTrack(int32_t id, int32_t contentLength, SceneObject* object, int32_t recordIndex);
  // A camera's roll track: its first key is the camera's bank.
  void ReadRollTrack(int32_t contentLength, SceneObject* object, int32_t recordIndex);
  // Gives the key its time and holds it for PlaceTrackKeys. extend: the key
  // widens the sequence and the latest key time.
  void InsertTrackKey(Sequence* sequence, Key* key, int32_t frame, bool extend);
  // The held keys into the sequence in time order; of keys at one time the one
  // of the file read last is kept, a step of a divided turn only where the
  // file has no key.
  void PlaceTrackKeys(Sequence* sequence);
  // PostProcess over a sibling list whose parent has the given global matrix
  // (asking a deep object for its parent walks its siblings).
  void PlaceObjects(SceneObject* first, const Matrix& parentGlobal);
  void PlaceMesh(SceneObject* object, const Matrix& m, const Matrix& parentGlobal);
  // After PlaceObjects: the children of an aimed camera or light (held) take
  // their keys in its holder frame.
  void TurnHeld(SceneObject* first, bool held);
  // The object's position and direction keys turned as its placement was.
  void TurnKeys(SceneObject* object, const Matrix& turn);
  // Then each aimed camera or light turns to its target.
  void AimHolders(SceneObject* first);
  void CollectAimed(SceneObject* first, std::vector<int32_t>* aimed);
  // An object's frame as the file's numbers give it, its keys composed from
  // the top and aimed holders turned to their targets; the aimed matrix of an
  // aimed camera or light (record index) from those frames.
  Matrix FileFrame(SceneObject* object, int32_t depth);
  // The frame the object's keys stand in: its parent's file frame, or an
  // aimed holder's turned frame.
  Matrix FileFrameAbove(SceneObject* object, int32_t depth);
  Matrix FileAim(int32_t index, int32_t depth);
  // The record index of an object made by this load, -1 for any other.
  int32_t RecordOf(const SceneObject* object);
  // The partner record of an aimed camera or light (not a target), else -1.
  int32_t AimedTarget(SceneObject* object);
  // The camera or light follows its animated target.
  void AddAlignTrack(SceneObject* owner, SceneObject* aim);

  ProgressTarget* progress_ = nullptr;
  Document* document_ = nullptr;
  int32_t file_ = 0;
  int32_t loadObjects_ = 0;
  int32_t loadMaterials_ = 0;
  int32_t loadEnvironment_ = 0;
  int32_t status_ = 0;
  uint8_t* buffer_ = nullptr;
  int32_t capacity_ = 0;
  int32_t fileSize_ = 0;
  int32_t consumed_ = 0;
  float factor_ = 1.0f;
  GrowArray materials_;
  GrowArray nodeIndex_;
  GrowArray nodes_;
  GrowArray faces_;
  GrowArray points_;
  GrowArray groups_;
  int32_t merging_ = 0;
  // The document's first object before the load: read objects go ahead of it.
  SceneObject* held_ = nullptr;
  int32_t smoothing_ = 0;
  int32_t mapped_ = 0;
  int32_t mappingProjection_ = 0;
  Studio3dsSettings settings_;
  // First index per name; node names are taken up lazily, since an object may
  // get its name after its record.
  std::unordered_map<std::string, int32_t> materialNames_;
  // Every taken-up record per name, in record order; renames keep it true.
  std::unordered_map<std::string, std::vector<int32_t>> nodeNames_;
  int32_t nodesNamed_ = 0;
  int32_t nodeCounter_ = 0;  // unsigned 16 bits, as the file's node ids: numbers the node chunks
  int32_t revision_ = 0;     // of the keyframer header
  float latestKeyTime_ = 0.0f;
  // The keys of the track being read, in file order.
  struct HeldKey {
    int32_t frame;
    Key* key;
    bool fromFile;  // else a step of a divided turn
  };
  std::vector<HeldKey> heldKeys_;
  int64_t keyOrderSteps_ = 0;
  std::unordered_map<const SceneObject*, int32_t> objectRecords_;
  // Per record while AimHolders runs: 0 not worked out, 1 under way, 2 done.
  struct FrameMemo {
    Matrix frame;
    Vector to;  // an aim's target
    uint8_t state = 0;
  };
  std::vector<FrameMemo> fileFrames_, fileAims_;
  // Sets an aimed camera's or light's global matrix.
  void StandAimed(SceneObject* object, const Matrix& aim);
  // Its angles nearest the aim's axes, where arc sines left them off.
  void AxesNearAim(SceneObject* object, const Matrix& aim);
  // The last object and material the editor section inserted, and the last
  // object each parent (null: the first level) took from a node.
  SceneObject* lastRead_ = nullptr;
  Material* lastMaterial_ = nullptr;
  std::unordered_map<const SceneObject*, SceneObject*> lastPlaced_;
  // The file's place data by object, and the mesh being read.
  ObjectSpans fileSpans_;
  SceneObject* spanOwner_ = nullptr;
};

}  // namespace vorlan
