#pragma once
// Base of every object of a scene (polygon and spline objects, lights, cameras,
// generators, deformers, bones, particles). A tree node with a name, a placement
// (position, scale, heading-pitch-bank rotation with its matrix and an axis
// residual), a bounding box, its tags, its tracks and an optional cache: a
// generated or deformed copy that is drawn and rendered in its place. Derived
// types keep their parameter record behind these fields (GetData) and are created
// by type id; their registry entry's pointer is an ObjectAllocator. Objects belong
// to the GUI thread; the renderer writes only renderMatrix and visibility of the
// objects of its own copy of a document.
#include <cstdint>
#include <memory>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "scene/object_info.h"
#include "scene/object_type_ids.h"
#include "scene/polygon_elements.h"
#include "scene/tags/tag_list_head.h"
#include "scene/tracks/track_list_head.h"
#include "scene/tree_node.h"

namespace vorlan {

class DataStream;
class DeformerList;
class DialogWindow;
class DisplayInfo;
class Document;
class IndexList;
class Material;
class PointerArray;
class RemapTable;
class SceneObject;
class TextureTagData;
class Time;
class ViewDraw;
struct ElementSelections;
struct FileNumbers;
struct Particle;

using ObjectAllocator = SceneObject* (*)();

// Bits of the flags of CopyTo and Clone.
enum : int32_t {
  COPY_NO_FLAGS = 0x1,         // the flags word is not copied
  COPY_SHOWN_TAGS_ONLY = 0x2,  // only tags shown in the managers
  COPY_NO_TRACKS = 0x4,
  COPY_KEEP_STAMP = 0x10,      // passed on to the tag and track clones
};

inline constexpr int32_t kObjectNameLength = 32;

class SceneObject : public TreeNode {
 public:
  SceneObject();
  // Frees the cache, destroys the children, the tags and the tracks, then unlinks.
  ~SceneObject() override;

  // Virtual operations, in the order the object types override them.
  int32_t IsHead() override;
  virtual Vector& GetBoxCenter(Vector& out);
  // Half size.
  virtual Vector& GetBoxSize(Vector& out);
  // The document of the object tree, found through the roots; null when the object
  // is in no document.
  virtual Document* GetDocument();
  virtual void GetInfo(ObjectInfo* info);
  virtual int32_t GetType();
  virtual void GetTypeName(char* buffer);
  // Copies the parameter record; only called between objects of the same type.
  virtual void CopyData(SceneObject* destination, RemapTable* table);
  virtual void* GetData();
  virtual void WriteData(DataStream* stream, RemapTable* table);
  virtual int32_t ReadData(DataStream* stream, int32_t level, RemapTable* table);
  virtual void DrawIcon(DialogWindow* window, int32_t x, int32_t y);
  // Draws the bounding box in the object's wireframe colour; 0 aborts the redraw.
  virtual int32_t DrawBox(ViewDraw* view, SceneObject* object, const Matrix& m, Material* material);
  virtual int32_t Draw(ViewDraw* view, SceneObject* object, const DisplayInfo* display, const Matrix& m,
                       Material* material, DeformerList* deformers);
  // Deforms a copy of another object's points (free-form deformation).
  virtual void DeformPoints(Vector* points, int32_t count, SceneObject* object, SceneObject* breakObject);
  virtual void ModifyParticles(Particle* particles, Vector* accumulator, int32_t count, float timeStep);
  virtual void EmitParticles(const Time& time, PointerArray* forces);
  virtual void GetMaxTime(Time* out);
  // The type's parameter dialog; 1 when it changed something.
  virtual int32_t Edit(DialogWindow* window);
  virtual void SetVisibility(float visibility);
  virtual void RemapLinks(RemapTable* table);
  virtual void MarkUsedMaterials();
  virtual int32_t HitTest(int32_t x, int32_t y, const Matrix& m, ViewDraw* view);
  // Recomputes derived data such as the box; 1.
  virtual int32_t Update();
  virtual SceneObject* MakePolygonObject(SceneObject* source, int32_t flags, DeformerList* deformers);
  virtual void OnActivate();
  virtual void OnDeactivate();
  // Element modes: 5 points, 6 edges, 7 triangles, 8 quadrangles.
  virtual void DeleteSelected(int32_t mode);
  virtual void SelectAll(int32_t mode);
  virtual void DeselectAll(int32_t mode);
  // 1 when the click was taken; a click on a handle of the type's own sets *mode to 1000.
  virtual int32_t MouseDown(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* mode);
  virtual int32_t SelectRect(ViewDraw* pane, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             int32_t qualifier, int32_t mode);
  virtual int32_t DoubleClick(DialogWindow* window, ViewDraw* pane, int32_t x, int32_t y, int32_t mode);
  virtual int32_t DeleteElement(int32_t index, int32_t mode);
  virtual void AddElementAt(ViewDraw* pane, int32_t x, int32_t y, int32_t* mode, int32_t qualifier);
  virtual int32_t NewElement(DialogWindow* window, int32_t mode);
  virtual int32_t EditElement(DialogWindow* window, int32_t index, int32_t mode);
  // Every point (with selectedOnly: every selected point) becomes m applied to the
  // source's point of the same index; then Update. 0 without points.
  virtual int32_t ApplyTransform(SceneObject* source, const Matrix& m, int32_t qualifier, int32_t selectedOnly,
                                 int32_t mode);
  // Box of the selected points in the object's frame; null (both zero) when none.
  virtual Vector* GetSelectionBox(Vector* centre, Vector* halfSize);
  // After loading: drops elements that name points the object does not have, so
  // nothing later reads out of bounds; 1 when something was dropped.
  virtual int32_t CheckLoadedElements();

  int32_t CallMouseDown(ViewDraw* pane, int32_t x, int32_t y, int32_t qualifier, int32_t* mode) {
    return MouseDown(pane, x, y, qualifier, mode);
  }
  int32_t CallApplyTransform(SceneObject* source, const Matrix& m, int32_t qualifier, int32_t selectedOnly,
                             int32_t mode) {
    return ApplyTransform(source, m, qualifier, selectedOnly, mode);
  }

  // Tree links as objects.
  SceneObject* GetNext() const { return static_cast<SceneObject*>(TreeNode::GetNext()); }
  SceneObject* GetPrev() const { return static_cast<SceneObject*>(TreeNode::GetPrev()); }
  SceneObject* GetDown() const { return static_cast<SceneObject*>(TreeNode::GetDown()); }
  SceneObject* GetUp() const { return static_cast<SceneObject*>(TreeNode::GetUp()); }

  // Flags. Exactly the active bit (4) calls OnActivate / OnDeactivate first, even
  // when the bit already has that state. Both answer the new flags.
  int32_t SetFlag(int32_t bits);
  int32_t ClearFlag(int32_t bits);

  // Tags. Lookups walk the list in order and compare the tag type.
  Tag* GetFirstTag() const { return tagList_.GetFirst(); }
  TagListHead* GetTagList() { return &tagList_; }
  // The index-th tag of the type, or null.
  Tag* GetTag(int32_t type, int32_t index = 0) const;
  void* GetTagData(int32_t type, int32_t index) const;
  void* GetTextureTagData(int32_t index) const;
  // The record of the first display tag, or null.
  DisplayInfo* GetDisplayInfo() const;
  // The material of the index-th texture tag, or null.
  Material* GetTextureMaterial(int32_t index) const;
  // Links the material through the first texture tag, made when there is none; 0
  // when it cannot be made.
  int32_t SetTextureMaterial(Material* material);
  // A new first texture tag fitted to the object's type; its data, or null.
  TextureTagData* AddTextureTag();
  Vector* GetPoints() const;
  // The selections of the point selection tag, null without one.
  ElementSelections* GetElementSelections() const;
  // Element arrays of the first edge, triangle and quadrangle tags.
  Edge* GetEdges() const;
  Triangle* GetTriangles() const;
  Quadrangle* GetQuadrangles() const;
  int32_t GetPointCount() const;
  int32_t GetEdgeCount() const;
  int32_t GetTriangleCount() const;
  int32_t GetQuadrangleCount() const;
  // After 'after' when given, else first. A type allowed once per object replaces
  // the existing tag of the type. Null for a null tag.
  Tag* InsertTag(Tag* tag, Tag* after);
  // A new tag of the type with count elements, inserted as InsertTag does; null
  // when it cannot be made.
  Tag* MakeTag(int32_t type, int32_t count, Tag* after);
  // Deletes the index-th tag of the type.
  void KillTag(int32_t type, int32_t index);
  // Replaces the smoothing tag: none without the flag, else a new first one with
  // the angle limit. 0 when the new tag cannot be made.
  int32_t SetSmoothing(int32_t flag, float angle);
  // Every tag follows the deletion (insert 0) or insertion (insert 1) of the
  // listed elements; 0 when the table cannot be made or a tag fails.
  int32_t ApplyIndexList(int32_t oldCount, const IndexList* list, int32_t insert);
  // Every tag follows a new element count (FollowResize), in list order; 0 at the
  // first that fails.
  int32_t TranslateTags(int32_t newCount, int32_t oldCount, const int32_t* table);

  // Tracks.
  Track* GetFirstTrack() const { return trackList_.GetFirst(); }
  TrackListHead* GetTrackList() { return &trackList_; }
  // As the first track with the flag, else after the last.
  void InsertTrack(Track* track, int32_t first);
  void KillAllTracks();
  // The object's first track of the type, or null.
  Track* FindTrack(int32_t type) const;
  // The first visibility track's value at the time; 1 without one or when it
  // gives no value.
  float GetVisibility(const Time& time);

  // Placement; position, scale, rotation and matrix setters change nothing while
  // the object carries a protection tag.
  const char* GetName() const { return name_; }
  void SetName(const char* name);
  const Vector& GetPosition() const { return position_; }
  const Vector& GetScale() const { return scale_; }
  const Vector& GetRotation() const { return rotation_; }
  const Matrix& GetRotationMatrix() const { return rotationMatrix_; }
  const Matrix& GetAxisResidual() const { return axisResidual_; }
  void SetPosition(float x, float y, float z);
  void SetScale(float x, float y, float z);
  // Heading, pitch, bank in radians; rebuilds the rotation matrix.
  void SetRotation(float h, float p, float b);
  void SetBoxCenter(float x, float y, float z);
  void SetBoxSize(float x, float y, float z);
  // The box around the point tag's points; without points an empty box at the
  // origin and the answer 0.
  int32_t FitBoxToPoints();
  int32_t IsProtected() const;

  // Matrices: the local one is rotation matrix x axis residual with the axes scaled
  // and the position as offset; the global one adds every ancestor's local matrix.
  Matrix& GetLocalMatrix(Matrix& out) const;
  Matrix& GetLocalMatrixUnscaled(Matrix& out) const;
  Matrix& GetGlobalMatrix(Matrix& out) const;
  // Position, scale, rotation and axis residual from a local matrix; mirroring and
  // shear go to the residual, so GetLocalMatrix gives the matrix back.
  void SetMl(const Matrix& m);
  // As SetMl, but a matrix that the rotation cannot express (shear, mirror) keeps
  // the rotation and puts the rest into the residual, so that a track turning the
  // object later turns the same shear. A plain turn goes through SetMl.
  void SetMlKeepingRotation(const Matrix& m);
  // As SetMl for a global matrix.
  void SetMg(const Matrix& m);

  // Cache.
  SceneObject* GetCache() const { return cache_; }
  SceneObject* GetCacheOrSelf() { return cache_ ? cache_ : this; }
  // Frees the current cache and keeps the given one.
  void SetCache(SceneObject* cache);
  void FreeCache();
  // What the views draw: the cache, except for the active object while a tool
  // edits it itself or the document shows no animation effects.
  SceneObject* GetDrawObject();

  // Copies (flags: COPY_*). 1 / the new object on success, 0 / null on failure.
  int32_t CopyTo(SceneObject* destination, RemapTable* table, int32_t flags);
  SceneObject* Clone(int32_t withChildren, RemapTable* table, int32_t flags);
  // The current state (the cache when there is one): tags, base data and record,
  // no tracks, children or cache.
  int32_t CopyCurrentStateTo(SceneObject* destination);
  SceneObject* CloneCurrentState();
  // Name, placement, box, render matrix and visibility; the flags word unless
  // COPY_NO_FLAGS, the stamp with COPY_KEEP_STAMP.
  void CopyBaseTo(SceneObject* destination, int32_t flags) const;

  // Box. Corners of the box mapped by m, the far face (-z) first.
  void GetBoxCorners(Vector* out, const Matrix& m, int32_t enlarge);
  // A matrix that maps the cube from -1 to 1 onto the box of the points (with
  // children: of the subtree) in the object's frame, placed by its global matrix.
  // 0 without points (m is then the global matrix).
  int32_t GetBoxMatrix(int32_t withChildren, Matrix& m);

  // The numbers a foreign file gave the object's places, where our writer
  // rounds them otherwise (scene/file_numbers.h); null for most objects.
  const FileNumbers* GetFileNumbers() const { return fileNumbers_.get(); }
  void SetFileNumbers(std::shared_ptr<const FileNumbers> numbers) { fileNumbers_ = std::move(numbers); }

  // Set by the renderer for the current frame and copied with the object.
  Matrix renderMatrix;
  float visibility = 1.0f;

 protected:
  // A new object of this object's type through its registry entry, else by its
  // type id; null when none can be made.
  SceneObject* AllocateSameType();
  // Clones of the tags (restricted to shown tags with COPY_SHOWN_TAGS_ONLY) go in
  // order right behind the destination's tag list head.
  int32_t CloneTagsTo(SceneObject* destination, RemapTable* table, int32_t flags) const;

 private:
  TrackListHead trackList_;
  TagListHead tagList_;
  char name_[kObjectNameLength] = {};
  Vector position_;
  Vector scale_{1.0f, 1.0f, 1.0f};
  Vector rotation_;
  Vector boxCenter_;
  Vector boxSize_;
  Matrix rotationMatrix_;
  Matrix axisResidual_;
  SceneObject* cache_ = nullptr;
  std::shared_ptr<const FileNumbers> fileNumbers_;

  // Inverse(rotation matrix) x the matrix's normalised axes; an axis of length 0
  // takes the rotation's.
  Matrix ResidualAgainstRotation(const Matrix& m) const;
};

}  // namespace vorlan
