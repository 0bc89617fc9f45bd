/*
 * Turns the chunks of an LWOB file into polygon objects and materials in a document. One reader
 * serves one load: the walk over the chunks runs in file order, and chunks build on what earlier
 * ones left in the members, so polygons need the points before them and a surface description
 * reaches only parts already built. Polygons are collected, sorted by surface and made into parts
 * under a group; at the end the group is inserted, replaced by its single part, or deleted. The
 * first error is kept and ends the walk.
 */
#include "filters/lightwave/lightwave_object_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "filters/kit/bounded_strings.h"
#include "filters/kit/grow_array.h"
#include "filters/kit/import_cleanup.h"
#include "filters/kit/progress_percent.h"
#include "filters/lightwave/lightwave_fields.h"
#include "filters/lightwave/lightwave_surface.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/triangulation/triangulator.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/file_system.h"
#include "platform/os/file_table.h"
#include "platform/os/memory.h"
#include "platform/os/res_string.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {

namespace {

constexpr int32_t kPointsTag = 620100;
constexpr int32_t kChunkTag = 620101;
constexpr int32_t kMapTag = 620102;
constexpr int32_t kOutlineTag = 620103;
constexpr int32_t kPolygonTableStart = 1000;
// Corners beyond this are not triangulated.
constexpr int32_t kMaxCorners = 256;

// Grows for the life of the process and is never reset, so a caller measures one load by the
// difference of two readings.
int64_t objectWork = 0;
constexpr int32_t kNameBytes = 32;
constexpr int32_t kFitWithoutCamerasAndLights = 1;
constexpr int32_t kPartString = 6183;  // "Part %li"

// Corners are indices into points_, which ReadLwobPolygons has already brought into range;
// MakePart turns them into indices of its part.
struct LwobPolygon {
  int32_t corner[4];  // corner[3] -1 for a triangle
  int32_t surface;
};

// The object belongs to the tree under group_; this record only points at it, so freeing parts_
// deletes no object.
struct LwobPart {
  SceneObject* object;
  int32_t surface;
};

class LwobReader {
 public:
  LwobReader(Document* document, DialogWindow* progress, const LightwaveSettings& settings, int32_t loadObjects,
             int32_t loadMaterials)
      : document_(document), progress_(progress), settings_(settings), loadObjects_(loadObjects),
        loadMaterials_(loadMaterials) {
    polygons_.Init(sizeof(LwobPolygon), kPolygonTableStart, nullptr);
    parts_.Init(sizeof(LwobPart), 16, nullptr);
    surfaceNames_.Init(kSurfaceNameBytes, 16, nullptr);
  }
  ~LwobReader();
  LwobReader(const LwobReader&) = delete;
  LwobReader& operator=(const LwobReader&) = delete;

  FileResult Read(const char* path, int32_t mode, SceneObject** result);

 private:
  void ReadChunks();
  void ReadPoints(const uint8_t* data, int32_t length);
  void ReadSurfaceNames(const uint8_t* data, int32_t length, int32_t start);
  void ReadLwobPolygons(const uint8_t* data, int32_t length);
  void AddLwobPolygon(const int32_t* corners, int32_t count, int32_t surface);
  void TriangulatePolygon(const int32_t* corners, int32_t count, int32_t surface);
  void GatherLwobPolygons();
  void MakePart(int32_t from, int32_t to);
  void ReadSurface(const uint8_t* data, int32_t length, int32_t start);
  void ApplySurface(const LwobSurface& surface, Material* material);
  void Finish(SceneObject** result);
  // Keeps the first error, so a later failure can't hide the cause.
  void SetError(FileResult code) {
    if (result_ == FILE_RESULT_OK) result_ = code;
  }

  Document* document_;
  DialogWindow* progress_;
  LightwaveSettings settings_;
  int32_t loadObjects_;
  int32_t loadMaterials_;
  FileHandle file_ = 0;
  int32_t fileSize_ = 0;
  FileResult result_ = FILE_RESULT_OK;
  Vector* points_ = nullptr;
  int32_t pointCount_ = 0;
  // Per file point: -1 outside MakePart, inside it first a mark and then the point's index in the
  // part.
  int32_t* newIndex_ = nullptr;
  GrowArray polygons_;
  GrowArray parts_;
  GrowArray surfaceNames_;
  // The number of each surface name's first entry, and the parts of each
  // surface number in their order.
  std::unordered_map<std::string, int32_t> surfaceNumbers_;
  std::unordered_map<int32_t, std::vector<int32_t>> partsOfSurface_;
  SceneObject* group_ = nullptr;
  char title_[kNameBytes] = {};
  // Number of the current SURF chunk, from 1. It stands in for the surface number when the name is
  // not in surfaceNumbers_.
  int32_t surfNumber_ = 1;
};

LwobReader::~LwobReader() {
  if (file_) FileClose(file_);
  MemFree(points_);
  MemFree(newIndex_);
  polygons_.Free();
  parts_.Free();
  surfaceNames_.Free();
}

FileResult LwobReader::Read(const char* path, int32_t mode, SceneObject** result) {
  // The constructor can't return a failed allocation, so it shows here as a table without
  // capacity.
  if (!polygons_.GetCapacity() || !parts_.GetCapacity() || !surfaceNames_.GetCapacity()) return FILE_RESULT_MEMORY;
  // Regular files only: a FIFO or device named here would block the program.
  if (!FileExists(path)) return FILE_RESULT_OPEN;
  file_ = FileOpen(path, FILE_READ, mode);
  if (!file_) return FILE_RESULT_OPEN;
  fileSize_ = FileSize(file_);
  LightwaveFileTitle(path, title_, kNameBytes);
  // Passes over the 12-byte form header without looking at it. A file of exactly 12 bytes has no
  // chunks and gives FILE_RESULT_OK without an object.
  if (fileSize_ < 12 || FileSeek(file_, 12, 0) < 0) {
    result_ = FILE_RESULT_READ;
  } else {
    ReadChunks();
  }
  FileClose(file_);
  file_ = 0;
  // Runs after an error too, since that is where a half-built group is deleted.
  Finish(result);
  return result_;
}

// position is the file offset reached and stays at most fileSize_, so fileSize_ - position is not
// negative. Chunks that aren't wanted are passed over without being allocated.
void LwobReader::ReadChunks() {
  int32_t position = 12;
  while (result_ == FILE_RESULT_OK && position < fileSize_) {
    uint8_t header[8];
    if (fileSize_ - position < 8 || FileRead(file_, header, 8) != 8) {
      // A file cut inside a header is not a whole object.
      SetError(FILE_RESULT_READ);
      break;
    }
    position += 8;
    const uint32_t id = GetBE32(header);
    const uint32_t length = GetBE32(header + 4);
    // Compared unsigned and before the cast: a length of 0xFFFFFFFF would be -1 as int32_t and
    // pass a signed test. After it, size fits the rest of the file and padded can't overflow.
    if (length > uint32_t(fileSize_ - position)) {
      SetError(FILE_RESULT_STRUCTURE);
      break;
    }
    const int32_t size = int32_t(length);
    const bool wanted = (id == LwChunkId("PNTS") && loadObjects_ && size >= 1) || id == LwChunkId("SRFS") ||
                        (id == LwChunkId("POLS") && loadObjects_ && size >= 1) || (id == LwChunkId("SURF") && loadMaterials_);
    // IFF chunks are padded to an even length that the length field doesn't count: size 5 takes 6
    // bytes.
    const int32_t padded = size + (size & 1);
    if (!wanted) {
      // A last odd chunk may lack its pad byte, so the end is held to the file size.
      position = std::min(position + padded, fileSize_);
      if (FileSeek(file_, position, 0) < 0) SetError(FILE_RESULT_READ);
      ShowProgressPercent(progress_, float(position), float(fileSize_));
      continue;
    }
    auto* data = static_cast<uint8_t*>(MemAllocRaw(size > 0 ? size : 1, kChunkTag));
    if (!data) {
      SetError(FILE_RESULT_MEMORY);
      break;
    }
    if (FileRead(file_, data, size) != size) {
      MemFree(data);
      SetError(FILE_RESULT_READ);
      break;
    }
    // position is still the file offset of data[0] here and is passed on as such; it moves past
    // the data only after the call.
    if (id == LwChunkId("PNTS")) ReadPoints(data, size);
    else if (id == LwChunkId("SRFS")) ReadSurfaceNames(data, size, position);
    else if (id == LwChunkId("POLS")) ReadLwobPolygons(data, size);
    else ReadSurface(data, size, position);
    MemFree(data);
    position += size;
    if (padded != size && position < fileSize_) {
      ++position;
      if (FileSeek(file_, position, 0) < 0) SetError(FILE_RESULT_READ);
    }
    ShowProgressPercent(progress_, float(position), float(fileSize_));
  }
}

// Each point is three big-endian floats, 12 bytes, multiplied by the import factor; left-over
// bytes are ignored, so 30 bytes give 2 points. A second PNTS chunk replaces the first; finished
// parts don't notice, because they hold copies of their points.
void LwobReader::ReadPoints(const uint8_t* data, int32_t length) {
  MemFree(points_);
  MemFree(newIndex_);
  pointCount_ = length / 12;
  points_ = static_cast<Vector*>(MemAllocArray(pointCount_ > 0 ? pointCount_ : 1, sizeof(Vector), kPointsTag));
  newIndex_ = static_cast<int32_t*>(MemAllocArray(pointCount_ > 0 ? pointCount_ : 1, sizeof(int32_t), kMapTag));
  if (newIndex_) std::fill(newIndex_, newIndex_ + pointCount_, -1);
  if (!points_ || !newIndex_) {
    pointCount_ = 0;
    SetError(FILE_RESULT_MEMORY);
    return;
  }
  for (int32_t i = 0; i < pointCount_; ++i) {
    const uint8_t* p = data + 12 * i;
    points_[i] = Vector(GetBEFloat(p) * settings_.factor, GetBEFloat(p + 4) * settings_.factor,
                        GetBEFloat(p + 8) * settings_.factor);
  }
}

// A name's number is the count after it is appended, so numbers start at 1. emplace leaves an
// existing entry alone: for a, b, a the name a stays 1 and the third entry still uses up number 3.
void LwobReader::ReadSurfaceNames(const uint8_t* data, int32_t length, int32_t start) {
  int32_t offset = 0;
  while (offset < length && result_ == FILE_RESULT_OK) {
    char name[kSurfaceNameBytes];
    offset = ReadLwobString(data, length, offset, start, name, kSurfaceNameBytes);
    if (!surfaceNames_.Append(name)) SetError(FILE_RESULT_MEMORY);
    else surfaceNumbers_.emplace(name, surfaceNames_.GetCount());
  }
}

// A record is a 16-bit corner count, the corner indices and a surface word, 4 + 2 * count bytes: a
// triangle takes 10, with its surface at byte 8. Polygons are only collected here; parts are made
// once the whole chunk has been read.
void LwobReader::ReadLwobPolygons(const uint8_t* data, int32_t length) {
  if (!group_) {
    group_ = CreatePolygonObject(title_, 0, 0, 0, 0);
    if (!group_) {
      SetError(FILE_RESULT_MEMORY);
      return;
    }
  }
  int32_t corners[kMaxCorners];
  int32_t offset = 0;
  int32_t sinceProgress = 0;
  auto word = [&](int32_t at) { return int32_t(GetBE16(data + at)); };
  while (offset < length && result_ == FILE_RESULT_OK) {
    // Every record stays inside the chunk: a count cut by its end is a bad file.
    if (length - offset < 2) {
      SetError(FILE_RESULT_STRUCTURE);
      return;
    }
    const int32_t count = word(offset);
    // Added up wide: a chunk near the largest long would overflow it.
    if (int64_t(offset) + 2 + 2 * int64_t(count) + 2 > length) {
      SetError(FILE_RESULT_STRUCTURE);
      return;
    }
    const int32_t recordEnd = offset + 2 + 2 * count + 2;
    // The word is signed: 0xFFFF reads as -1, which means surface 1 with a detail count after it,
    // so the next record starts two bytes further on.
    int32_t surface = int16_t(word(recordEnd - 2));
    int32_t next = recordEnd;
    if (surface < 0) {
      // Detail polygons follow as ordinary records; their count word is passed over.
      surface = -surface;
      if (int64_t(next) + 2 > length) {
        SetError(FILE_RESULT_STRUCTURE);
        return;
      }
      next += 2;
    }
    if (count >= 3) {
      const int32_t used = std::min(count, kMaxCorners);
      for (int32_t i = 0; i < used; ++i) {
        const int32_t index = word(offset + 2 + 2 * i);
        // An index past the points becomes 0. With 4 points {9, 1, 2} turns into {0, 1, 2}, while
        // {9, 0, 2} gets a doubled corner and is dropped by AddLwobPolygon.
        corners[i] = index < pointCount_ ? index : 0;
      }
      // Without points not even index 0 is valid, which is how POLS before PNTS fails.
      if (pointCount_ == 0) SetError(FILE_RESULT_STRUCTURE);
      else if (used <= 4) AddLwobPolygon(corners, used, surface);
      else TriangulatePolygon(corners, used, surface);
    }
    sinceProgress += next - offset;
    if (sinceProgress >= 1000) {
      sinceProgress = 0;
      ShowProgressPercent(progress_, float(next), float(length));
    }
    offset = next;
  }
  if (result_ == FILE_RESULT_OK || result_ == FILE_RESULT_MEMORY) GatherLwobPolygons();
}

// count must be 3 or 4. A polygon naming a point twice is dropped without an error, so fewer
// polygons may come out than the file has.
void LwobReader::AddLwobPolygon(const int32_t* corners, int32_t count, int32_t surface) {
  LwobPolygon polygon{{corners[0], corners[1], corners[2], count == 4 ? corners[3] : -1}, surface};
  for (int32_t i = 0; i < count; ++i) {
    if (corners[i] >= pointCount_) {
      SetError(FILE_RESULT_STRUCTURE);
      return;
    }
    for (int32_t k = i + 1; k < count; ++k) {
      if (corners[i] == corners[k]) return;
    }
  }
  if (!polygons_.Append(&polygon)) SetError(FILE_RESULT_MEMORY);
}

void LwobReader::TriangulatePolygon(const int32_t* corners, int32_t count, int32_t surface) {
  auto* outline = static_cast<Vector*>(MemAllocArray(count, sizeof(Vector), kOutlineTag));
  if (!outline) {
    SetError(FILE_RESULT_MEMORY);
    return;
  }
  for (int32_t i = 0; i < count; ++i) outline[i] = points_[corners[i]];
  int32_t triangleCount = 0;
  int32_t* triangles = nullptr;
  if (TriangulateOutline(count, outline, &triangleCount, &triangles)) {
    for (int32_t t = 0; t < triangleCount && result_ == FILE_RESULT_OK; ++t) {
      // triangles holds positions in the outline, not point indices: if corners[4] is 17, a 4 here
      // becomes point 17.
      const int32_t triangle[3] = {corners[triangles[3 * t]], corners[triangles[3 * t + 1]],
                                   corners[triangles[3 * t + 2]]};
      AddLwobPolygon(triangle, 3, surface);
    }
    MemFree(triangles);
  } else {
    // The failure is kept while the other polygons are still read.
    if (result_ == FILE_RESULT_OK) result_ = FILE_RESULT_MEMORY;
  }
  MemFree(outline);
}

// Sorts by surface, largest first; polygons of one surface keep their file
// order, so that parts come out the same on every run.
void LwobReader::GatherLwobPolygons() {
  if (result_ != FILE_RESULT_OK) return;
  const int32_t count = polygons_.GetCount();
  if (count == 0) return;
  auto* first = static_cast<LwobPolygon*>(polygons_.Get(0));
  std::stable_sort(first, first + count,
                   [](const LwobPolygon& a, const LwobPolygon& b) { return a.surface > b.surface; });
  int32_t from = 0;
  // i runs up to count so that the last run is closed too; the first half of the test keeps
  // first[count] from being read. Surfaces 3, 3, 1 give MakePart(0, 2) and MakePart(2, 3).
  for (int32_t i = 1; i <= count && result_ == FILE_RESULT_OK; ++i) {
    if (i == count || first[i].surface != first[from].surface) {
      MakePart(from, i);
      from = i;
    }
  }
  // Emptied so that a later POLS chunk doesn't build these polygons again. A surface found in both
  // chunks then has two parts.
  polygons_.Clear();
}

// Builds one part from polygons [from, to), which share a surface. The first pass marks points and
// counts shapes because the object is created with its final sizes; the second writes the polygons
// with the new indices.
void LwobReader::MakePart(int32_t from, int32_t to) {
  const auto* polygons = static_cast<const LwobPolygon*>(polygons_.Get(0));
  // newIndex_ is -1 between parts; a part marks and clears only its own
  // points, so that many small parts do not each go over all points.
  std::vector<int32_t> usedPoints;
  int32_t triangles = 0, quadrangles = 0;
  for (int32_t i = from; i < to; ++i) {
    const LwobPolygon& p = polygons[i];
    for (int32_t k = 0; k < 4 && p.corner[k] >= 0; ++k) {
      ++objectWork;
      if (newIndex_[p.corner[k]] < 0) newIndex_[p.corner[k]] = 0, usedPoints.push_back(p.corner[k]);
    }
    if (p.corner[3] < 0) ++triangles;
    else ++quadrangles;
  }
  // A destructor does the reset so that the early returns leave newIndex_ at -1 too.
  struct Clear {
    int32_t* map;
    const std::vector<int32_t>& points;
    ~Clear() {
      for (int32_t i : points) map[i] = -1;
    }
  } clear{newIndex_, usedPoints};
  // Gives the part's points file order whatever order the polygons name them in. A single triangle
  // {7, 2, 5} uses 2, 5, 7 and becomes {2, 0, 1}.
  std::sort(usedPoints.begin(), usedPoints.end());
  const int32_t used = int32_t(usedPoints.size());
  char name[kNameBytes];
  std::snprintf(name, sizeof name, GetResString(kPartString), long(parts_.GetCount() + 1));
  PolygonObject* part = CreatePolygonObject(name, used, 0, triangles, quadrangles);
  if (!part) {
    SetError(FILE_RESULT_MEMORY);
    return;
  }
  const LwobPart record{part, polygons[from].surface};
  // Until it is inserted, nothing but this function knows the part, so it has to be deleted here.
  if (!parts_.Append(&record)) {
    part->Delete(1);
    SetError(FILE_RESULT_MEMORY);
    return;
  }
  partsOfSurface_[record.surface].push_back(parts_.GetCount() - 1);
  // Parts follow each other under the group in surface order.
  if (parts_.GetCount() == 1) part->InsertUnder(group_);
  else part->InsertAfter(static_cast<LwobPart*>(parts_.Get(parts_.GetCount() - 2))->object);
  // Used points in file order, centred on their box.
  Vector* points = part->GetPoints();
  Vector low, high;
  int32_t next = 0;
  for (int32_t i : usedPoints) {
    newIndex_[i] = next;
    points[next] = points_[i];
    // The first point sets both ends of the box. There is always one, as a kept polygon has at
    // least three different corners.
    if (next == 0) {
      low = high = points_[i];
    } else {
      low = Vector(std::min(low.x, points_[i].x), std::min(low.y, points_[i].y), std::min(low.z, points_[i].z));
      high = Vector(std::max(high.x, points_[i].x), std::max(high.y, points_[i].y), std::max(high.z, points_[i].z));
    }
    ++next;
  }
  // What the points lose the position gains: x values 10, 20, 10 give centre 15, local -5, 5, -5
  // and position 15.
  const Vector centre((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
  for (int32_t i = 0; i < used; ++i) VectorSub(points[i], points[i], centre);
  part->SetPosition(centre.x, centre.y, centre.z);
  part->Update();
  Triangle* triangle = part->GetTriangles();
  Quadrangle* quadrangle = part->GetQuadrangles();
  for (int32_t i = from; i < to; ++i) {
    const int32_t* c = polygons[i].corner;
    if (c[3] < 0) *triangle++ = Triangle{newIndex_[c[0]], newIndex_[c[1]], newIndex_[c[2]]};
    else *quadrangle++ = Quadrangle{newIndex_[c[0]], newIndex_[c[1]], newIndex_[c[2]], newIndex_[c[3]]};
  }
  if (!CleanPolygonsAndBuildEdges(part)) SetError(FILE_RESULT_MEMORY);
  part->Update();
}

// The material is made even if no part uses the surface.
void LwobReader::ReadSurface(const uint8_t* data, int32_t length, int32_t start) {
  LwobSurface surface;
  ReadLwobSurface(data, length, start, settings_.factor, &surface);
  Material* material = MakeLwobMaterial(document_, surface, settings_.textures);
  if (!material) {
    SetError(FILE_RESULT_MEMORY);
  } else {
    ApplySurface(surface, material);
  }
  ++surfNumber_;
}

// Does nothing for a surface without parts, including one described before the first POLS chunk.
void LwobReader::ApplySurface(const LwobSurface& surface, Material* material) {
  if (!group_) return;
  const auto named = surfaceNumbers_.find(surface.name);
  // The name decides if SRFS listed it. Otherwise the order of the SURF chunks does: the second
  // one is taken as surface 2.
  const int32_t number = named != surfaceNumbers_.end() ? named->second : surfNumber_;
  const auto parts = partsOfSurface_.find(number);
  if (parts == partsOfSurface_.end()) return;
  for (int32_t i : parts->second) {
    ++objectWork;
    const auto* part = static_cast<const LwobPart*>(parts_.Get(i));
    ApplyLwobSurfaceToPart(part->object, surface, material, settings_.alignNormals);
  }
}

void LwobReader::Finish(SceneObject** result) {
  SceneObject* object = group_;
  group_ = nullptr;
  if (!object) return;
  // A group without parts goes even when result_ is FILE_RESULT_OK; the load then succeeds with no
  // object.
  if (result_ != FILE_RESULT_OK || !object->GetDown()) {
    object->Delete(1);
    return;
  }
  if (!object->GetDown()->GetNext()) {
    // A single part stands for the group under the group's name.
    SceneObject* part = object->GetDown();
    // Unlinked first so that deleting the group leaves the part alive, and renamed while the
    // group's name still exists.
    part->Unlink();
    part->SetName(object->GetName());
    object->Delete(1);
    object = part;
  } else {
    Vector low, high;
    bool first = true;
    // The box is that of the part positions, not of their points. Positions 0 and 10 put a group
    // from 0 to 5 and its children at -5 and 5.
    for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
      const Vector& p = child->GetPosition();
      if (first) {
        low = high = p;
        first = false;
      } else {
        low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
      }
    }
    PlaceObjectAxis(object, Vector((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f));
  }
  if (document_) {
    document_->InsertObject(object, nullptr, nullptr, 1);
    document_->GetViewState()->FitView(kFitWithoutCamerasAndLights, 1);
  }
  if (result) *result = object;
}

}  // namespace

// Bytes 4 to 7, the form length, aren't tested. Checking for 12 bytes first keeps both compares
// inside head.
int32_t RecognizeLightwaveObject(const char*, const uint8_t* head, int32_t headLength, int32_t) {
  return head && headLength >= 12 && std::memcmp(head, "FORM", 4) == 0 && std::memcmp(head + 8, "LWOB", 4) == 0;
}

FileResult LoadLightwaveObject(FileContext* context) {
  if (!context || !context->document) return FILE_RESULT_OPEN;
  context->materialsAdded = 1;
  return LightwaveObjectReader(context->document, nullptr, context->progress, context->path,
                               ContextFilterSettings(context), context->loadObjects, context->loadMaterials,
                               context->mode);
}

int64_t GetLightwaveObjectWork() { return objectWork; }

FileResult LightwaveObjectReader(Document* document, SceneObject** result, DialogWindow* progress, const char* path,
                                 const FilterSettings* settings, int32_t loadObjects, int32_t loadMaterials,
                                 int32_t mode) {
  // Cleared first, so the error returns below leave it null.
  if (result) *result = nullptr;
  if (!path) return FILE_RESULT_OPEN;
  LightwaveSettings options;
  if (settings) options = settings->lightwave;
  auto* memory = MemAlloc(sizeof(LwobReader), kChunkTag);
  if (!memory) return FILE_RESULT_MEMORY;
  // Built in memory from MemAlloc, so the destructor has to be called by hand before MemFree;
  // without it the tables and maps would leak.
  auto* reader = new (memory) LwobReader(document, progress, options, loadObjects, loadMaterials);
  const FileResult code = reader->Read(path, mode, result);
  reader->~LwobReader();
  MemFree(memory);
  return code;
}

void PlaceObjectAxis(SceneObject* object, const Vector& position) {
  Vector shift;
  // Old position minus new, so it has to be taken before SetPosition. Moving from 0 to 4 gives -4:
  // a point at 10 becomes 6 and still lands on 10.
  VectorSub(shift, object->GetPosition(), position);
  object->SetPosition(position.x, position.y, position.z);
  if (Vector* points = object->GetPoints()) {
    for (int32_t i = 0, n = object->GetPointCount(); i < n; ++i) points[i].Add(shift);
  }
  for (int32_t i = 0; auto* data = static_cast<TextureTagData*>(object->GetTextureTagData(i)); ++i) {
    data->position.Add(shift);
  }
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) {
    const Vector& p = child->GetPosition();
    child->SetPosition(p.x + shift.x, p.y + shift.y, p.z + shift.z);
  }
  object->Update();
}

}  // namespace vorlan
