#pragma once
// Writing a document as a 3D Studio file: materials, meshes (in pieces of
// 21000 faces when too big for one chunk), lights and cameras in the editor
// section, then the keyframer section. Every chunk is measured in a first pass
// that runs the same code as the writing pass, so that each header carries its
// final length.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "filters/kit/grow_array.h"
#include "filters/kit/link_stack.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/file_table.h"
#include "scene/files/file_result.h"

namespace vorlan {

class Document;
class KeptNumbers;
class Material;
class ProgressTarget;
class SceneObject;
struct FileContext;
struct FilterSettings;

// Faces of one piece of a mesh too big for one chunk.
inline constexpr int32_t kStudio3dsPieceFaces = 21000;
// Most points and faces one mesh chunk holds.
inline constexpr int32_t kStudio3dsMaxMeshCount = 65534;

// 0; -1 when memory runs out; -2 when the file cannot be created; -8 after a
// write error. The path's suffix becomes "3ds" (the context's path too). On -1
// and -8 an existing file keeps its content.
FileResult SaveStudio3ds(FileContext* context);

struct Studio3dsChunkFrame {
  int32_t length;
  int32_t start;  // position of the chunk's first header byte
  int32_t index;
};

struct Studio3dsMaterialName {
  char name[32];
  Material* material;
};

// An object's node as the keyframer section writes it. Tracks hold a turn,
// axis lengths and a position: a mirror is written as an axis turned round
// (fix), a flattening as a unit axis at right angles (assimp reads a zero scale
// as 1), the flat points being world points. Readers bring a mesh's points into
// its object's frame through the inverse of its mesh matrix, so that must be
// the frame the nodes give: the node's own frame under the nodes above as a
// reader composes them (Studio3dsMeshMatrix), and where an axis is all but
// lost the global matrix with the fix axis turned round, at or below a
// flattened node the written nodes composed. A mesh far out
// whose matrix would magnify a reader's rounding of its points gets the node
// frame that makes the composed one a plain turn.
struct Studio3dsNodeFrame {
  int32_t fix = -1;      // the axis turned round, -1 none
  Matrix local;          // what the tracks hold
  bool chained = false;  // at or below a flattened or re-framed node: the mesh matrix is chain
  Matrix chain;          // the written nodes composed, from the top
  bool aimed = false;    // a camera or spot light: its tracks turn it as readers aim it
  Matrix held;           // then its turn and axis lengths in the tracks
  // The node's frame as a reader composes the numbers in the file, aimed
  // holders turned to their targets: where it aims a camera or light from.
  Matrix file;
  // The mesh matrix: the node's own frame under the frame a reader composes
  // from the file's numbers above it.
  Matrix mesh;
  // A mesh under an aimed camera or light: its keys come from its mesh
  // matrix, which is then its global matrix.
  bool keyedFromMesh = false;
  float bank = 0.0f;  // a camera's roll in degrees, against the heading a reader finds
  bool planned = false;  // file and aim hold what the node composes to
  Vector aim;            // where a reader finds an aimed camera's or light's target
  float ahead = 100.0f;  // how far ahead a target node without target object stands
};

class Studio3dsWriter {
 public:
  Studio3dsWriter(FileHandle file, Document* document, ProgressTarget* progress, const FilterSettings* settings);
  // A last progress report; frees the buffer, the arrays and any frame left open.
  ~Studio3dsWriter();
  Studio3dsWriter(const Studio3dsWriter&) = delete;
  Studio3dsWriter& operator=(const Studio3dsWriter&) = delete;

  // Both passes; the status (0, -1, -8, or -13 when the measuring pass counted
  // more nodes than the file's ids can name).
  FileResult Write();
  // The keyframer nodes of the last pass: cameras and lights with made-up
  // targets and meshes in pieces count more than one.
  int64_t NodeCount() const { return int64_t(nodeId_) + 1; }
  // Spans of place data go through kept (scene/file_numbers.h); measureOnly:
  // the measuring pass alone, which reaches no file (a load collecting what
  // we write of what it read).
  void SetKeptNumbers(KeptNumbers* kept, bool measureOnly) {
    kept_ = kept;
    measureOnly_ = measureOnly;
  }
  // The measuring pass alone walks the first level only up to end (a load
  // measures the objects it read, which stand ahead of what a document held).
  // Names then stay unmade: they are no place data.
  void SetMeasuredEnd(SceneObject* end) { measuredEnd_ = end; }

  // n bytes of output at the current position: the place to store them. In the
  // measuring pass the place is scratch that never reaches the file.
  uint8_t* Reserve(int32_t n);
  void Flush();
  // Place data of the owner (points, a mesh matrix, a light's or camera's
  // data, a node's pivot and keys) between the two, which the kept numbers
  // may take the file's bytes for. A null owner writes as it goes.
  void BeginPlace(SceneObject* owner, uint32_t id);
  void EndPlace();
  void BeginChunk(uint16_t id, int32_t length = 0);
  void EndChunk();
  void WriteWord(uint32_t value);
  void WriteLong(int32_t value);
  void WriteFloat(float value);
  // The characters and the terminating zero; an empty text writes nothing.
  void WriteString(const char* text);
  void WriteTriple(float a, float b, float c);
  // x, z, y: the file's axes.
  void WriteVector(const Vector& v);
  // Divided by the factor, then as WriteVector.
  void WritePosition(const Vector& v);
  void WriteColorChunk(const Vector& rgb);
  void WritePercentChunk(float value, float scale);
  // The colour's value (of hue, saturation, value) as a percent chunk.
  void WriteBrightnessChunk(const Vector& color, float scale);

  void MakeMaterialName(Material* material);
  bool HasMaterialName(const char* name) const;
  const char* GetMaterialName(Material* material) const;
  // Names looked up while material names were made, for the tests.
  int64_t GetMaterialNameWork() const { return materialNameWork_; }

  void WriteEditorSection();
  void WriteMaterials();
  void WriteMap(Material* material, int32_t channel);
  void WriteObjects(SceneObject* first);
  void WriteMesh(SceneObject* polygon, SceneObject* source);
  // Faces first .. end - 1 (triangles first, then two per quadrangle).
  void WriteFaces(SceneObject* polygon, SceneObject* source, int32_t first, int32_t end, const int32_t* renumber);
  void WriteGenerator(SceneObject* object);
  void WriteCamera(SceneObject* camera);
  void WriteLight(SceneObject* light);
  // The header record, then one node per written object with one key at
  // frame 0 for its placement (and a light's colour).
  void WriteKeyframerSection();
  void WriteNodes(SceneObject* first, int32_t parentId);
  void WriteNodeId();
  void WriteNodeHeader(const char* name, int32_t parentId);
  void WriteInstanceName(const char* name);
  void WritePivot();
  void WritePositionTrack(const Matrix& local);
  void WriteRotationTrack(const Matrix& local);
  // With the object's scale, lengths within rounding of it are written as it.
  void WriteScaleTrack(const Matrix& local, const Vector* scale = nullptr);
  // An aimed camera's or light's turn as its children's frame, for readers that
  // compose the nodes as they stand.
  void WriteHeldTracks(const Studio3dsNodeFrame& frame);
  void WriteColorTrack(const Vector& color);

  int32_t GetStatus() const { return status_; }
  // After Write: the target the object aims at, or the camera or light that
  // aims at it, as this writing paired them; else null.
  SceneObject* AimPartner(SceneObject* object) const;

 private:
  void Fail(int32_t status);
  // The object's export name; empty where none was made.
  static const char* NameOf(SceneObject* object);
  // The bytes through Reserve, in pieces the buffer holds.
  void WriteBytes(const char* bytes, size_t n);
  // Every object by name, the first of the document's walk for each (as
  // Document::FindObject finds it): targets and their owners are found once
  // per writing, not by walking the tree.
  void IndexNames(SceneObject* first);
  // The first object without points named as the given one with ".t"
  // appended, where the given one is its owner; else null.
  SceneObject* FindTarget(SceneObject* object) const;
  // The camera or light whose name with ".t" appended is the object's name, or null.
  SceneObject* TargetOwner(SceneObject* object) const;
  // An object its owner aims at: written as the owner's target node.
  bool IsTarget(SceneObject* object) const;
  SceneObject* FindNamed(const char* name) const;
  // Flags, 8 bytes 0, one key at frame 0 with flags 0; the value follows.
  void WriteTrackHeader();
  // A target node (B004) for a camera or light without a target object.
  void WriteAheadTarget(const char* name, int32_t parentId, const Studio3dsNodeFrame& frame);
  void WritePieceNodes(int32_t pieces, int32_t parentId);
  // "TooBig" and the piece counter, passing over numbers an object's export
  // name already has; the counter then points after it.
  void NextPieceName(char* name);
  void CollectPieceLikeNames(SceneObject* first);
  // What each object's node holds, worked out once for both sections (see
  // Studio3dsNodeFrame). parentFix: the axis the parent's file frame turned
  // round, or -1; carried: the placement of ancestors that wrote no node, since
  // the parent's node, or what a re-framed parent's node does not hold; chain:
  // the parent's frame as readers compose the nodes; flattened: an ancestor was
  // written regular in place of flat; parentGlobal: the parent's global
  // matrix in the scene.
  // fileChain: the parent's frame as a reader composes the file's numbers;
  // holder: that frame where the parent is an aimed camera or light.
  void PlanNodes(SceneObject* first, int32_t parentFix, const Matrix& carried, const Matrix& chain, bool flattened,
                 const Matrix& parentGlobal, const Matrix& fileChain, const Matrix* holder = nullptr);
  // The frame readers give the children of an aimed camera or light (global
  // matrix given) whose node frame is `frame` under its parent's frame
  // fileChain (both as a reader composes the file's numbers); sets the bank
  // a camera chunk holds.
  Matrix HolderFrameOf(SceneObject* object, Studio3dsNodeFrame* frame, const Matrix& fileChain,
                       const Matrix& global) const;
  // A position as a reader takes it back from the file.
  Vector ReadBack(const Vector& v) const;
  const Studio3dsNodeFrame& FrameOf(const SceneObject* object) const;
  // The global matrix and the (inherited) material of an object of the walk.
  void GlobalOf(SceneObject* object, Matrix* out) const;
  Material* MaterialOf(SceneObject* object) const;
  // One mesh chunk of the points with a number in renumber (all without one).
  void WriteMeshChunk(SceneObject* polygon, SceneObject* source, const char* name, int32_t first, int32_t end,
                      const int32_t* renumber, int32_t count, const void* uvs);

  ProgressTarget* progress_;
  Document* document_;
  FileHandle file_;
  float total_ = 0.0f;
  uint8_t* buffer_ = nullptr;
  int32_t fill_ = 0;
  int32_t position_ = 0;
  int32_t status_ = 0;
  LinkStack chunks_;
  Studio3dsChunkFrame* frame_ = nullptr;
  // Frames of closed chunks, for the next: deeper than any nesting written.
  static constexpr int32_t kSpareFrames = 16;
  Studio3dsChunkFrame* spareFrames_[kSpareFrames] = {};
  int32_t spareCount_ = 0;
  int32_t pass_ = 0;
  int32_t chunkCounter_ = 0;
  GrowArray lengths_;
  int32_t largest_ = 0;
  int32_t nodeId_ = -1;
  int32_t pieceCounter_ = 0;
  // Export names of the document that look like piece names.
  std::unordered_set<std::string> pieceLikeNames_;
  GrowArray materialNames_;
  // The entries of each name, in table order, and the first entry of each
  // material: a name is checked and a material found without a walk.
  std::unordered_map<std::string, std::vector<int32_t>> entriesNamed_;
  std::unordered_map<const Material*, int32_t> entryOfMaterial_;
  // Where the last walk of each starting name stopped: the name and count it
  // had and the entries there were.
  struct NameWalk {
    std::string name;
    int32_t equal;
    int32_t entries;
  };
  std::unordered_map<std::string, NameWalk> nameWalks_;
  // The last number each stem was counted on to past taken names.
  std::unordered_map<std::string, int32_t> stemCounts_;
  int64_t materialNameWork_ = 0;
  const FilterSettings* settings_;
  float factor_ = 1.0f;
  // Of the parent of the sibling list being written.
  Matrix parentGlobal_;
  Material* parentMaterial_ = nullptr;
  std::unordered_map<const SceneObject*, Studio3dsNodeFrame> frames_;
  std::unordered_map<std::string, SceneObject*> names_;
  // The first object without points of each name: the targets.
  std::unordered_map<std::string, SceneObject*> targets_;
  KeptNumbers* kept_ = nullptr;
  bool measureOnly_ = false;
  SceneObject* measuredEnd_ = nullptr;
  // The span of place data being gathered for the kept numbers.
  bool capturing_ = false;
  SceneObject* placeOwner_ = nullptr;
  uint32_t placeId_ = 0;
  std::string capture_;
  // The object whose node is being written; null for nodes of no object's own.
  SceneObject* nodeOwner_ = nullptr;
};

}  // namespace vorlan
