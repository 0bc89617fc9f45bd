// The DXF loader: the line reader, the group-code state machine that collects
// one entity at a time, and the final arrangement under one root object.
#include "filters/dxf/dxf_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "filters/dxf/aci_color_table.h"
#include "filters/kit/import_cleanup.h"
#include "filters/kit/written_points.h"
#include "geometry/object_centering.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/file_table.h"
#include "platform/os/memory.h"
#include "platform/os/number_text.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/files/file_context.h"
#include "scene/object_matrices.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kBufferTag = 7504;
constexpr int32_t kRecognizeBufferTag = 7503;
constexpr int32_t kVertexTag = 7505;
constexpr int32_t kVertexStep = 500;
// Pairs with a higher code are skipped, and 230, the z of the extrusion direction, is the last one
// used.
constexpr int32_t kMaxGroupCode = 230;
constexpr float kTwoPi = 6.28318530718f;
// Whole scene without cameras and lights.
constexpr int32_t kFitScene = 1;

// kNone stands for every name that is not in the table. Its pairs are still read, but completing
// it creates nothing.
enum class Kind { kNone, kVertex, kFace, kSeqEnd, kPolyline, kLine, kPoint, kCircle, kLayer };

// The exact comparison works because ReadDxfLine has already turned the line into upper case. An
// ARC is a CIRCLE with its own angles, and SOLID and TRACE are told from 3DFACE later, in Run.
Kind KindOf(const char* value) {
  struct Name {
    const char* text;
    Kind kind;
  };
  static const Name kNames[] = {{"VERTEX", Kind::kVertex}, {"3DFACE", Kind::kFace},   {"SOLID", Kind::kFace},
                                {"TRACE", Kind::kFace},    {"SEQEND", Kind::kSeqEnd}, {"POLYLINE", Kind::kPolyline},
                                {"LINE", Kind::kLine},     {"POINT", Kind::kPoint},   {"CIRCLE", Kind::kCircle},
                                {"ARC", Kind::kCircle},    {"LAYER", Kind::kLayer}};
  for (const Name& name : kNames) {
    if (std::strcmp(value, name.text) == 0) return name.kind;
  }
  return Kind::kNone;
}

// VERTEX is left out on purpose: the layer and colour of a polyline come from its header and must
// last until SEQEND builds it.
bool TakesEntityGroups(Kind kind) {
  return kind == Kind::kFace || kind == Kind::kLine || kind == Kind::kPoint || kind == Kind::kCircle ||
         kind == Kind::kPolyline;
}

bool Differs(const Vector& a, const Vector& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }

// Layer records and entity layers are both cut here at the same length, so an overlong name still
// finds its record.
void CopyName(char* out, const char* value) { StrCopyBounded(out, value, kDxfNameLength); }

// One load: the reader and what the group codes collect for the current entity.
class DxfLoad {
 public:
  DxfLoad(DxfReader* reader, DxfFile* file, float factor) : r_(reader), file_(file), factor_(factor) {
    std::strcpy(layer_, "DXF");
  }
  // Only the vertex array belongs to the load. The layers and the object tree stay with the reader
  // for the caller to finish and free.
  ~DxfLoad() { FreeMemory(r_->vertices); }

  void Run();

 private:
  // The pair just read: its code and value line.
  void Group(int32_t code, const char* value);
  // Turns the collected fields into geometry. Runs when the next code 0 arrives, as only then are
  // all pairs of the entity known.
  void Complete();
  void CompleteFace();
  void Start(Kind kind);
  void AppendVertex();
  // Text that is not a number leaves the field at its earlier value, which is the default set by
  // Start.
  void SetReal(float* field, const char* value, float scale) {
    float v = 0.0f;
    if (TextToReal(value, &v)) *field = v * scale;
  }
  void SetLong(int32_t* field, const char* value) {
    int32_t v = 0;
    if (TextToLong(value, &v)) *field = v;
  }
  void SetCoordinate(int32_t code, const char* value);
  static void FreeMemory(DxfVertex*& vertices) {
    MemFree(vertices);
    vertices = nullptr;
  }

  DxfReader* r_;
  DxfFile* file_;
  float factor_;
  Kind kind_ = Kind::kNone;
  char layer_[kDxfNameLength] = {};
  // The points of codes 10 to 13 with their y and z codes, already multiplied by the factor.
  Vector p_[4];
  bool ownFourth_[3] = {};
  // Code 40 is a circle's radius or a start width, and code 41 an end width, depending on the
  // entity.
  float r40_ = 0.0f, r41_ = 0.0f;
  int32_t flags_ = 0;
  int32_t longs_[4] = {};
  DxfEntity entity_;
  // Points into the reader's layer list, which owns the record; null unless a LAYER entry is being
  // read.
  DxfLayer* layerEntry_ = nullptr;
  // Set from POLYLINE until SEQEND; a VERTEX outside that span is ignored.
  bool inPolyline_ = false;
  // Kept apart from the collecting fields because Start clears those for each vertex, while the
  // header is needed until SEQEND.
  DxfVertex header_;
};

void DxfLoad::SetCoordinate(int32_t code, const char* value) {
  // The last digit picks the point and the tens pick the axis: 21 gives point 1 and axis 1, its y.
  const int32_t point = code % 10, axis = code / 10 - 1;
  float v = 0.0f;
  if (!TextToReal(value, &v)) return;
  v *= factor_;
  auto set = [&](Vector& p) { (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v; };
  set(p_[point]);
  // A fourth corner left out repeats the third; one given keeps its place
  // whichever of the two comes first.
  if (point == 3) ownFourth_[axis] = true;
  if (point == 2 && !ownFourth_[axis]) set(p_[3]);
}

void DxfLoad::Group(int32_t code, const char* value) {
  switch (code) {
    case 2:
      if (kind_ == Kind::kLayer && layerEntry_) CopyName(layerEntry_->name, value);
      break;
    case 8:
      if (TakesEntityGroups(kind_)) CopyName(layer_, value);
      break;
    case 10: case 20: case 30: case 11: case 21: case 31:
    case 12: case 22: case 32: case 13: case 23: case 33:
      SetCoordinate(code, value);
      break;
    case 39:
      // A thickness given at a vertex counts only while the polyline has none.
      if (TakesEntityGroups(kind_) || (kind_ == Kind::kVertex && entity_.thickness == 0.0f))
        SetReal(&entity_.thickness, value, factor_);
      break;
    case 40: SetReal(&r40_, value, factor_); break;
    case 41: SetReal(&r41_, value, factor_); break;
    // Bulge, angles and extrusion direction do not depend on the drawing's unit, so they are not
    // multiplied by the factor.
    case 42: SetReal(&entity_.bulge, value, 1.0f); break;
    case 50: SetReal(&entity_.startAngle, value, 1.0f); break;
    case 51: SetReal(&entity_.endAngle, value, 1.0f); break;
    case 62:
      if (kind_ == Kind::kLayer && layerEntry_) {
        SetLong(&layerEntry_->colour, value);
      } else if (TakesEntityGroups(kind_)) {
        // A colour left at 0 makes GetDxfEntityColor fall back to the layer's.
        SetLong(&r_->colour, value);
      }
      break;
    case 70:
      SetLong(&flags_, value);
      if (kind_ == Kind::kLayer && layerEntry_) layerEntry_->frozen = (flags_ & 1) ? 1 : 0;
      break;
    case 71: case 72: case 73: case 74:
      SetLong(&longs_[code - 71], value);
      break;
    case 210: SetReal(&entity_.extrusion.x, value, 1.0f); break;
    case 220: SetReal(&entity_.extrusion.y, value, 1.0f); break;
    case 230: SetReal(&entity_.extrusion.z, value, 1.0f); break;
    default:
      break;
  }
}

void DxfLoad::AppendVertex() {
  const int32_t hflags = header_.flags;
  // For these smoothed polylines only vertices flagged exactly 1 or 8 lie on the curve; the rest
  // would pull the outline away from it.
  if ((hflags == 4 || hflags == 5) && flags_ != 1 && flags_ != 8) return;
  if (r_->vertexCount >= r_->vertexCapacity) {
    // Doubling gives the same array with linear copying.
    const int64_t grown = std::max<int64_t>(int64_t(r_->vertexCapacity) * 2, kVertexStep);
    auto* more = grown > (int64_t(1) << 26)
                     ? nullptr
                     : static_cast<DxfVertex*>(MemAllocArray(int32_t(grown), int32_t(sizeof(DxfVertex)), kVertexTag));
    if (!more) {
      r_->result = FILE_RESULT_MEMORY;
      return;
    }
    // The new array is filled before the old one is freed, so a failed allocation leaves the
    // collected vertices intact.
    if (r_->vertices) std::memcpy(more, r_->vertices, size_t(r_->vertexCount) * sizeof(DxfVertex));
    FreeMemory(r_->vertices);
    r_->vertices = more;
    r_->vertexCapacity = int32_t(grown);
  }
  DxfVertex& v = r_->vertices[r_->vertexCount++];
  v = DxfVertex();
  v.point = p_[0];
  v.flags = int16_t(flags_);
  v.m = longs_[0];
  v.n = longs_[1];
  v.mSmooth = longs_[2];
  v.nSmooth = longs_[3];
  v.bulge = entity_.bulge;
  v.startWidth = r40_;
  v.endWidth = r41_;
}

void DxfLoad::CompleteFace() {
  if (Differs(p_[0], p_[1])) {
    AddDxfFace(r_, layer_, p_[0], p_[1], p_[2], p_[3], entity_.solid, &entity_);
    return;
  }
  // Coinciding first corners leave a triangle of the other three when they
  // differ. A SOLID's outline runs 0, 1, 3, 2, so its corners are passed so
  // that the outline keeps its turn.
  if (!Differs(p_[0], p_[2]) || !Differs(p_[0], p_[3]) || !Differs(p_[2], p_[3])) return;
  if (entity_.solid) {
    AddDxfFace(r_, layer_, p_[0], p_[3], p_[2], p_[2], 1, &entity_);
  } else {
    AddDxfFace(r_, layer_, p_[0], p_[2], p_[3], p_[3], 0, &entity_);
  }
}

void DxfLoad::Complete() {
  if (kind_ == Kind::kFace) {
    CompleteFace();
  } else if (kind_ == Kind::kLine && Differs(p_[0], p_[1])) {
    AddDxfLine(r_, layer_, p_[0], p_[1], &entity_);
  } else if (kind_ == Kind::kCircle) {
    AddDxfCircle(r_, layer_, p_[0], r40_, entity_.startAngle, entity_.endAngle, &entity_);
  } else if (kind_ == Kind::kPoint && entity_.thickness != 0.0f) {
    const float t = entity_.thickness;
    // A point with thickness becomes a line along the extrusion direction: (1,2,0) with thickness
    // 5 and direction (0,0,1) ends at (1,2,5). The thickness is cleared first, so that the line is
    // not given it a second time.
    entity_.thickness = 0.0f;
    const Vector end(p_[0].x + entity_.extrusion.x * t, p_[0].y + entity_.extrusion.y * t,
                     p_[0].z + entity_.extrusion.z * t);
    AddDxfLine(r_, layer_, p_[0], end, &entity_);
  }
  if (inPolyline_ && kind_ == Kind::kVertex) AppendVertex();
  if (kind_ == Kind::kPolyline) {
    // The header is saved now because Start is about to clear the fields it is taken from.
    header_ = DxfVertex();
    header_.flags = int16_t(flags_);
    header_.m = longs_[0];
    header_.n = longs_[1];
    header_.mSmooth = longs_[2];
    header_.nSmooth = longs_[3];
    header_.startWidth = r40_;
    header_.endWidth = r41_;
    entity_.polyline = header_;
  }
}

// Resets what the previous entity left, so it must run after Complete. Thickness, extrusion and
// colour are kept for VERTEX and SEQEND, because they belong to the polyline still being
// collected.
void DxfLoad::Start(Kind kind) {
  const bool polylineStarts = kind == Kind::kPolyline;
  kind_ = kind;
  for (Vector& p : p_) p = Vector();
  for (bool& own : ownFourth_) own = false;
  flags_ = 0;
  for (int32_t& v : longs_) v = 0;
  entity_.bulge = 0.0f;
  entity_.startAngle = 0.0f;
  // A CIRCLE carries no angles, so the defaults describe the full turn, and an ARC overwrites
  // them.
  entity_.endAngle = 360.0f;
  entity_.solid = 0;
  // A vertex without its own widths takes those of the polyline header.
  r40_ = inPolyline_ ? header_.startWidth : 0.0f;
  r41_ = inPolyline_ ? header_.endWidth : 0.0f;
  layerEntry_ = nullptr;
  if (kind == Kind::kLayer) {
    auto* layer = new (std::nothrow) DxfLayer();
    if (!layer) {
      r_->result = FILE_RESULT_MEMORY;
      return;
    }
    // The record enters the list before its name is known; the pairs that follow fill it through
    // layerEntry_.
    layer->next = r_->layers;
    r_->layers = layer;
    layerEntry_ = layer;
  }
  if (kind == Kind::kFace || kind == Kind::kLine || kind == Kind::kPoint || kind == Kind::kCircle) {
    entity_.extrusion = Vector(0.0f, 0.0f, 1.0f);
    entity_.thickness = 0.0f;
    r_->colour = 0;
  }
  if (kind == Kind::kFace) entity_.solid = 0;
  // SEQEND builds the polyline while layer_, thickness and extrusion still hold the header's
  // values.
  if (inPolyline_ && kind == Kind::kSeqEnd) {
    inPolyline_ = false;
    BuildDxfPolyline(r_, &header_, &entity_, layer_);
  }
  if (polylineStarts) {
    // A new polyline drops the vertices of one left open.
    r_->vertexCount = 0;
    r_->colour = 0;
    inPolyline_ = true;
    entity_.thickness = 0.0f;
    entity_.extrusion = Vector(0.0f, 0.0f, 1.0f);
    // If the previous polyline was left open, the widths set further up are those of its header,
    // so they are cleared again.
    r40_ = r41_ = 0.0f;
  }
}

// Reads pairs of a code line and a value line. Code 0 finishes the current entity and starts the
// next; other codes up to the limit go to Group. A missing line or a code that is not a number
// ends the read with a structure error, and the objects made so far are kept by LoadDxf.
void DxfLoad::Run() {
  while (r_->result == FILE_RESULT_OK && r_->position < r_->size) {
    if (file_ && FileGetError(FileHandle(file_->handle))) r_->result = FILE_RESULT_READ;
    int32_t code = 0;
    if (!ReadDxfLine(file_, r_) || !TextToLong(r_->line, &code)) {
      r_->result = FILE_RESULT_STRUCTURE;
      break;
    }
    if (!ReadDxfLine(file_, r_)) {
      r_->result = FILE_RESULT_STRUCTURE;
      break;
    }
    if (code == 0 && std::strcmp(r_->line, "EOF") == 0) {
      r_->position = r_->size;
      break;
    }
    if (code < 0 || code > kMaxGroupCode) continue;
    if (code != 0) {
      Group(code, r_->line);
      continue;
    }
    const Kind next = KindOf(r_->line);
    Complete();
    if (r_->result != FILE_RESULT_OK) break;
    Start(next);
    // Has to follow Start, which sets solid back to 0 for every entity.
    if (next == Kind::kFace && (std::strcmp(r_->line, "SOLID") == 0 || std::strcmp(r_->line, "TRACE") == 0))
      entity_.solid = 1;
  }
}

void FreeLayers(DxfReader* reader) {
  while (DxfLayer* layer = reader->layers) {
    reader->layers = layer->next;
    delete layer;
  }
  // The index points to the records just deleted, so it is emptied with them.
  reader->layerIndex.clear();
  reader->layerIndexTop = nullptr;
}

// A layer group of one object gives way to that object under the layer's
// name; a root of one child gives way to that child.
SceneObject* CollapseTree(Document* document, SceneObject* root) {
  SceneObject* group = root->GetDown();
  while (group) {
    // Taken before the group may be deleted below.
    SceneObject* next = group->GetNext();
    SceneObject* only = group->GetDown();
    if (only && !only->GetNext()) {
      // The sibling after which the child is put, so the order of the layers is kept; null when
      // the group comes first under the root.
      SceneObject* before = group->GetPrev() && group->GetPrev() != root ? group->GetPrev() : nullptr;
      only->Unlink();
      only->SetName(group->GetName());
      // Through the document, so that unique naming follows the unlink
      // instead of learning the root's children anew for every layer.
      if (document) {
        document->UnlinkObject(group);
      } else {
        group->Unlink();
      }
      group->Delete(1);
      if (document) {
        document->InsertObject(only, root, before, 1);
      } else if (before) {
        only->InsertAfter(before);
      } else {
        only->InsertUnder(root);
      }
    }
    group = next;
  }
  SceneObject* child = root->GetDown();
  if (child && !child->GetNext()) {
    // The root is deleted here, so the caller must go on with the returned object and not with its
    // old pointer.
    child->Unlink();
    root->Delete(1);
    return child;
  }
  return root;
}

}  // namespace

// The defaults are a factor of 10 and 72 segments per circle, a step of 5 degrees. Each stored
// value is checked by itself, so one bad value does not discard the other. A NaN factor fails both
// comparisons and leaves the default.
DxfOptions GetDxfOptions(const FilterSettings* settings) {
  DxfOptions options{10.0f, 72};
  if (!settings) return options;
  const DxfSettings& dxf = settings->dxf;
  // Stored values outside the dialog's ranges (a damaged or old preferences
  // file) would collapse every point or make the circle step endless.
  if (dxf.factor >= 0.001f && dxf.factor <= 1000.0f) options.factor = dxf.factor;
  if (dxf.circles >= 12 && dxf.circles <= 500) options.circleSegments = dxf.circles;
  return options;
}

void ReadDxfEntities(DxfReader* reader, DxfFile* file, float factor) {
  DxfLoad load(reader, file, factor);
  load.Run();
}

// Reads the next line into reader->line, without blanks and in upper case. Position counts from
// the start of the file, and the buffer holds the block it lies in. Blanks are dropped inside a
// line too, so a layer name loses its spaces wherever it occurs. A last line without a line end
// still counts.
int32_t ReadDxfLine(DxfFile* file, DxfReader* reader) {
  int32_t stored = 0;
  bool first = true;
  const intptr_t handle = file ? file->handle : 0;
  // Nothing left: a pair cut short.
  if (reader->position >= reader->size) return 0;
  while (reader->position < reader->size) {
    // A new block is due at each multiple of the buffer size. This relies on position starting at
    // 0 and moving on one character at a time.
    if (reader->position % kDxfBufferSize == 0) {
      if (handle) {
        const int32_t want = std::min(kDxfBufferSize, reader->size - reader->position);
        if (FileRead(FileHandle(handle), reader->buffer, want) != want) return 0;
        if (reader->progress && reader->size > 0)
          reader->progress->SetProgress(int32_t(double(reader->position) / reader->size * 100.0), 1);
      } else if (reader->position > 0) {
        // Without a file there is only the block the caller put into the buffer, so reading ends
        // after it.
        return 0;
      }
    }
    const char c = reader->buffer[reader->position % kDxfBufferSize];
    ++reader->position;
    if (c == ' ' || c == '\t') {
      first = false;
      continue;
    }
    if (c == '\r' || c == '\n') {
      // The second half of a CR LF or LF CR pair.
      if (first && c != reader->lastEnd) {
        first = false;
        continue;
      }
      reader->lastEnd = c;
      break;
    }
    first = false;
    if (stored < kDxfLineLength - 1) {
      reader->line[stored++] = c;
    } else {
      // Once the line is full, further characters overwrite the last place, so the line stays
      // within its array.
      reader->line[kDxfLineLength - 2] = c;
    }
  }
  reader->line[stored] = 0;
  StrToUpper(reader->line);
  return 1;
}

// Answers 1 when the head holds a pair of code 0 and SECTION. Earlier pairs are passed over as
// long as their code lines are numbers, and the first one that is not ends the search. The head is
// copied because ReadDxfLine reads from the reader's own buffer.
int32_t RecognizeDxf(const char*, const uint8_t* head, int32_t headLength, int32_t) {
  if (!head || headLength <= 0) return 0;
  DxfReader reader;
  reader.buffer = static_cast<char*>(MemAlloc(kDxfBufferSize, kRecognizeBufferTag));
  if (!reader.buffer) return 0;
  reader.size = std::min(headLength, kDxfBufferSize);
  std::memcpy(reader.buffer, head, size_t(reader.size));
  int32_t answer = 0;
  while (reader.position < reader.size) {
    int32_t code = 0;
    if (!ReadDxfLine(nullptr, &reader) || !TextToLong(reader.line, &code)) break;
    if (ReadDxfLine(nullptr, &reader) && code == 0 && std::strcmp(reader.line, "SECTION") == 0) {
      answer = 1;
      break;
    }
  }
  MemFree(reader.buffer);
  return answer;
}

// The newest record is left out of the index: a LAYER entry being read takes
// its name after it was pushed.
DxfLayer* FindDxfLayer(DxfReader* reader, const char* name) {
  DxfLayer* newest = reader->layers;
  if (!newest) return nullptr;
  // The newest record is compared directly, since its name may still change.
  if (std::strcmp(newest->name, name) == 0) return newest;
  // Only records pushed since the last lookup are added to the index, so a lookup does not walk
  // the whole list again.
  if (newest->next != reader->layerIndexTop) {
    try {
      std::vector<DxfLayer*> added;
      DxfLayer* layer = newest->next;
      for (; layer && layer != reader->layerIndexTop; layer = layer->next) {
        ++reader->visits;
        added.push_back(layer);
      }
      if (!layer) reader->layerIndex.clear();  // not pushed onto what was indexed
      // Oldest first, so that the newest of a name stays.
      for (auto it = added.rbegin(); it != added.rend(); ++it) reader->layerIndex[(*it)->name] = *it;
      reader->layerIndexTop = newest->next;
    } catch (const std::bad_alloc&) {
      reader->layerIndex.clear();
      reader->layerIndexTop = nullptr;
      // If the index cannot grow, the list itself is searched from newest to oldest, which gives
      // the same answer more slowly.
      for (DxfLayer* layer = newest->next; layer; layer = layer->next) {
        ++reader->visits;
        if (std::strcmp(layer->name, name) == 0) return layer;
      }
      return nullptr;
    }
  }
  ++reader->visits;
  auto found = reader->layerIndex.find(name);
  return found == reader->layerIndex.end() ? nullptr : found->second;
}

// An entity colour of 0 takes the layer's colour, or 7 when the layer has no record. The result
// always lies between 1 and 255: entity colour 0 on a layer of colour 3 gives 3.
int32_t GetDxfEntityColor(DxfReader* reader, const char* layer) {
  int32_t colour = reader->colour;
  if (colour == 0) {
    const DxfLayer* record = FindDxfLayer(reader, layer);
    colour = record ? record->colour : 7;
  }
  return std::clamp(colour, 1, 255);
}

int32_t IsDxfLayerFrozen(DxfReader* reader, const char* layer) {
  // With this setting on, frozen layers are loaded like the others, so none is reported as frozen.
  if (reader->settings && reader->settings->dxf.frozenLayers) return 0;
  const DxfLayer* record = FindDxfLayer(reader, layer);
  return record && record->frozen ? 1 : 0;
}

// Each index gets its material on first use, and later objects share it. An index of -1 looks the
// colour up by the object's name, so the object must still carry its layer's name at that time.
void AssignAciMaterial(DxfReader* reader, SceneObject* object, int32_t index) {
  if (!reader->loadMaterials || !object) return;
  if (index == -1) index = GetDxfEntityColor(reader, object->GetName());
  index = std::clamp(index, 0, 255);
  Material* material = reader->materials[index];
  if (!material) {
    material = MakeAciMaterial(reader, index);
    if (!material) {
      reader->result = FILE_RESULT_MEMORY;
      return;
    }
  }
  object->SetTextureMaterial(material);
}

FileResult LoadDxf(FileContext* context) {
  if (!context || !context->loadObjects) return FILE_RESULT_OK;
  context->materialsAdded = 1;
  DxfReader reader;
  reader.document = context->document;
  reader.loadMaterials = context->loadMaterials;
  reader.progress = context->progress;
  reader.settings = ContextFilterSettings(context);
  reader.aciTable = AciColorTable;
  reader.buffer = static_cast<char*>(MemAlloc(kDxfBufferSize, kBufferTag));
  if (!reader.buffer) return FILE_RESULT_MEMORY;
  auto freeBuffer = [&] {
    MemFree(reader.buffer);
    reader.buffer = nullptr;
  };
  const FileHandle handle = FileOpen(context->path, FILE_READ, context->mode);
  if (!handle) {
    freeBuffer();
    return FILE_RESULT_OPEN;
  }
  DxfFile file{intptr_t(handle)};
  // A negative size becomes 0, so no section is found and the file is refused as a wrong format.
  reader.size = std::max(FileSize(handle), 0);
  auto finish = [&](FileResult result) {
    FileClose(handle);
    freeBuffer();
    return result;
  };

  // The first section start.
  bool found = false;
  // The search leaves the position just behind the first SECTION pair, and ReadDxfEntities goes on
  // from there with the same reader.
  while (!found && reader.position < reader.size) {
    int32_t code = 0;
    if (!ReadDxfLine(&file, &reader) || !TextToLong(reader.line, &code)) break;
    if (!ReadDxfLine(&file, &reader)) break;
    found = code == 0 && std::strcmp(reader.line, "SECTION") == 0;
  }
  if (!found) return finish(FILE_RESULT_FORMAT);

  char directory[kMaxPath];
  char name[kMaxPath];
  SplitPath(context->path, directory, name);
  StripSuffix(name);
  name[kDxfNameLength - 1] = 0;
  // An empty polygon object named after the file serves as the root for everything that is read.
  reader.root = CreatePolygonObject(name, 0, 0, 0, 0);
  if (!reader.root) return finish(FILE_RESULT_MEMORY);
  const DxfOptions options = GetDxfOptions(reader.settings);
  reader.circleStep = kTwoPi / float(options.circleSegments);
  ReadDxfEntities(&reader, &file, options.factor);

  // Runs before the layer records are freed, because looking up a layer's colour or frozen state
  // needs them.
  BuildDxfFaceGroups(&reader);
  FreeLayers(&reader);
  // A merge that cannot be completed fails the load like any allocation.
  if (!FlushDxfMergeTags(reader.root) && reader.result == FILE_RESULT_OK) reader.result = FILE_RESULT_MEMORY;
  // A structure error does not discard the tree: what was read before the break is still inserted,
  // and the error is returned with it.
  if (reader.result != FILE_RESULT_OK && reader.result != FILE_RESULT_STRUCTURE) {
    reader.root->Delete(1);
    return finish(reader.result);
  }
  SceneObject* root = CollapseTree(reader.document, reader.root);
  // Each object gets a frame at its centre; the points then still give the
  // drawing's numbers back through our writer.
  WrittenPoints written(options.factor);
  // The points are remembered before centring moves them, and settled only after the last
  // transformation of the tree.
  written.Remember(root);
  CenterObjectTree(root);
  written.AlignCentres(root);
  RemoveRedundantTags(root, nullptr);
  TransformObjectTree(root, Matrix(), 0);
  written.Settle(root);
  ResetTextureTags(root);
  if (reader.document) {
    reader.document->InsertObject(root, nullptr, nullptr, 1);
    reader.document->GetViewState()->FitView(kFitScene, 1);
  } else {
    // Without a document nothing takes over the tree, so it is deleted here.
    root->Delete(1);
  }
  const FileResult result = finish(reader.result);
  MemCompactBlocks();
  return result;
}

}  // namespace vorlan
