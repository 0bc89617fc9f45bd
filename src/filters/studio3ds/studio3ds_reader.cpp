#include "filters/studio3ds/studio3ds_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "filters/kit/progress_percent.h"
#include "filters/studio3ds/studio3ds_chunks.h"
#include "filters/studio3ds/studio3ds_place_chunks.h"
#include "filters/studio3ds/studio3ds_settings.h"
#include "filters/studio3ds/studio3ds_writer.h"
#include "filters/scene_formats.h"
#include "platform/bitmaps/little_endian.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/file_table.h"
#include "platform/os/memory.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/files/file_context.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kReaderTag = 97530;
constexpr int32_t kBufferTag = 97531;
constexpr int32_t kMaterialCapacity = 50;
constexpr int32_t kNodeCapacity = 100;
constexpr int32_t kMeshCapacity = 1000;
constexpr int32_t kGroupCapacity = 5;
constexpr int32_t kFitAllObjects = 1;
// A camera chunk's bank, after its position and target.
constexpr int32_t kCameraBankAt = 24;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Unit axes alike but for rounding: the first two within sideways, the
// third within ahead.
bool AxesAlike(const Matrix& a, const Matrix& b, double sideways, double ahead) {
  const Vector* x[3] = {&a.v1, &a.v2, &a.v3};
  const Vector* y[3] = {&b.v1, &b.v2, &b.v3};
  for (int32_t k = 0; k < 3; ++k) {
    Vector apart;
    VectorSub(apart, *x[k], *y[k]);
    if (!(Vector::Length(apart) <= (k < 2 ? sideways : ahead))) return false;
  }
  return true;
}

// A camera's view as a reader turns it from a camera chunk. Its aim turns by
// the rounding of its position and target against their distance; its bank
// (degrees) by the rounding of the bank. Its heading comes from the level part
// of the aim: looking nearly straight up or down that part is mostly rounding,
// the heading turns by the aim's rounding against it, and the bank makes up
// for it, so two chunks that say one view may hold banks far apart.
bool SameCameraTurn(const std::string& ours, const std::string& file, const SpanScale& scale) {
  const auto* p = reinterpret_cast<const uint8_t*>(ours.data());
  const auto* q = reinterpret_cast<const uint8_t*>(file.data());
  auto at = [](const uint8_t* b, int32_t k) {
    return Vector(GetLEFloat(b + k), GetLEFloat(b + k + 8), GetLEFloat(b + k + 4));
  };
  auto view = [&at](const uint8_t* b) {
    return Studio3dsAimedMatrix(at(b, 0), at(b, 12), GetLEFloat(b + kCameraBankAt) * float(kRadiansPerDegree));
  };
  const double rounding = ReadingRounding(scale.frames);
  double largest = std::fabs(double(scale.length)), distance = HUGE_VAL, level = HUGE_VAL;
  for (const uint8_t* b : {p, q}) {
    const Vector from = at(b, 0), to = at(b, 12);
    largest = std::max({largest, double(Vector::Length(from)), double(Vector::Length(to))});
    const double dx = double(to.x) - from.x, dy = double(to.y) - from.y, dz = double(to.z) - from.z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    distance = std::min(distance, length);
    level = std::min(level, length > 0 ? std::sqrt(dx * dx + dz * dz) / length : 0.0);
  }
  if (!(distance > 0)) return false;
  // Position and target each round.
  const double aim = 2.0 * rounding * largest / distance;
  const double bank = rounding * 180.0 * kRadiansPerDegree;
  const double heading = level > aim ? aim / level : 2.0;
  return AxesAlike(view(p), view(q), aim + bank + heading, aim);
}

// A turn key as a reader takes it: half a turn about an axis is half a turn
// about the axis turned round, and the angle's rounding picks the sign. Its
// angle (up to a half turn) and its axis round as the file's numbers do.
bool SameTurnKey(const std::string& ours, const std::string& file, const SpanScale& scale) {
  if (ours.size() != size_t(kStudio3dsFirstKeyValue + 16) || file.size() != ours.size() ||
      ours.compare(0, kStudio3dsFirstKeyValue, file, 0, kStudio3dsFirstKeyValue) != 0)
    return false;
  auto turn = [](const std::string& bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + kStudio3dsFirstKeyValue;
    Matrix m;
    return Studio3dsRotationMatrix(m, Vector(GetLEFloat(p + 4), GetLEFloat(p + 12), GetLEFloat(p + 8)), GetLEFloat(p));
  };
  const double allowed = ReadingRounding(scale.frames) * (3.141592653589793 + 1.0);
  return AxesAlike(turn(ours), turn(file), allowed, allowed);
}

// Place data as our writer writes it (studio3ds_place_chunks.h).
bool SameStudio3dsNumbers(const PlaceSpan& ours, const std::string& file, const SpanScale& scale) {
  const Studio3dsPlaceChunk* chunk = FindStudio3dsPlaceChunk(ours.id);
  if (!chunk || !SameFloats(chunk->fixedBytes, chunk->runs, scale, ours.bytes, file)) return false;
  if (ours.id == CHUNK_3DS_CAMERA) return SameCameraTurn(ours.bytes, file, scale);
  if (ours.id == CHUNK_3DS_ROTATION_TRACK) return SameTurnKey(ours.bytes, file, scale);
  return true;
}

bool IsFileChunk(uint32_t id) {
  switch (id) {
    case CHUNK_3DS_MAIN:
    case CHUNK_3DS_EDITOR:
    case CHUNK_3DS_MAIN_ALTERNATIVE:
    case CHUNK_3DS_EDITOR_ALTERNATIVE:
    case CHUNK_3DS_IGNORED_FILE:
    case CHUNK_3DS_EDITOR_ALTERNATIVE_2:
      return true;
    default:
      return false;
  }
}

// Lookups keep the first entry of a name; an allocation failure only means
// that the name is not found through the map.
void RememberName(std::unordered_map<std::string, int32_t>* names, const char* name, int32_t index) {
  try {
    names->emplace(name, index);
  } catch (const std::bad_alloc&) {
  }
}

int32_t LookUpName(const std::unordered_map<std::string, int32_t>& names, const char* name) {
  try {
    const auto found = names.find(name);
    return found == names.end() ? -1 : found->second;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace

Studio3dsReader::Studio3dsReader() = default;

Studio3dsReader::~Studio3dsReader() {
  if (fileSize_ > 0) ShowProgressPercent(progress_, float(consumed_), float(fileSize_));
  MemFreeBlock(&buffer_);
  materials_.Free();
  nodeIndex_.Free();
  nodes_.Free();
  faces_.Free();
  points_.Free();
  groups_.Free();
}

void Studio3dsReader::FreeGroup(void* element) {
  auto* group = static_cast<MeshGroup*>(element);
  if (!group->faces) return;
  group->faces->Free();
  MemFree(group->faces);
  group->faces = nullptr;
}

int32_t Studio3dsReader::Open(int32_t file, Document* document, int32_t size, ProgressTarget* progress,
                              const Studio3dsSettings& settings, int32_t loadObjects, int32_t loadMaterials,
                              int32_t loadEnvironment) {
  file_ = file;
  document_ = document;
  held_ = document ? document->GetFirstObject() : nullptr;
  fileSize_ = size;
  progress_ = progress;
  settings_ = settings;
  factor_ = IsValidStudio3dsFactor(settings.factor) ? settings.factor : 1.0f;
  loadObjects_ = loadObjects;
  loadMaterials_ = loadMaterials;
  loadEnvironment_ = loadEnvironment;
  merging_ = loadEnvironment ? 0 : 1;
  materials_.Init(sizeof(Studio3dsMaterialRecord), kMaterialCapacity, nullptr);
  nodeIndex_.Init(sizeof(SceneObject*), kNodeCapacity, nullptr);
  nodes_.Init(sizeof(Studio3dsNodeRecord), kNodeCapacity, nullptr);
  faces_.Init(sizeof(Face), kMeshCapacity, nullptr);
  points_.Init(sizeof(Point), kMeshCapacity, nullptr);
  groups_.Init(sizeof(MeshGroup), kGroupCapacity, &FreeGroup);
  return materials_.GetCapacity() && nodeIndex_.GetCapacity() && nodes_.GetCapacity() && faces_.GetCapacity() &&
         points_.GetCapacity() && groups_.GetCapacity();
}

void Studio3dsReader::ReportProgress() {
  if (fileSize_ > 0) ShowProgressPercent(progress_, float(consumed_), float(fileSize_));
}

uint8_t* Studio3dsReader::ReadBytes(int32_t n) {
  if (status_) return nullptr;
  if (n <= 0) return buffer_;
  // Whatever a chunk declares, nothing beyond the file is asked for or allocated.
  if (n > fileSize_ - consumed_) {
    SetReadError();
    return nullptr;
  }
  if (n > capacity_) {
    MemFreeBlock(&buffer_);
    capacity_ = 0;
    buffer_ = static_cast<uint8_t*>(MemAllocBlock(n + 2, kBufferTag));
    if (!buffer_) {
      SetReadError();
      return nullptr;
    }
    capacity_ = n;
  }
  ReportProgress();
  consumed_ += n;
  if (FileRead(file_, buffer_, n) != n) {
    SetReadError();
    return nullptr;
  }
  return buffer_;
}

int32_t Studio3dsReader::ReadString(char** out, int32_t maximum) {
  *out = nullptr;
  if (status_) return 0;
  // The text cannot be longer than what the file still holds.
  const int32_t left = fileSize_ - consumed_;
  const int32_t room = maximum < left ? maximum : left;
  if (room < 0) return 0;
  if (room > capacity_ || !buffer_) {
    MemFreeBlock(&buffer_);
    capacity_ = 0;
    buffer_ = static_cast<uint8_t*>(MemAllocBlock(room + 2, kBufferTag));
    if (!buffer_) {
      SetReadError();
      return 0;
    }
    capacity_ = room;
  }
  int32_t count = 0;
  while (count < maximum) {
    if (count >= room || FileReadByte(file_, buffer_ + count) != 1) {
      SetReadError();
      break;
    }
    ++consumed_;
    if (buffer_[count++] == 0) break;
  }
  buffer_[count] = 0;
  *out = reinterpret_cast<char*>(buffer_);
  return count;
}

void Studio3dsReader::Skip(int32_t n) {
  if (status_ || n <= 0) return;
  // A seek past the end succeeds on the system; here it is a short file.
  if (n > fileSize_ - consumed_) {
    SetReadError();
    return;
  }
  ReportProgress();
  consumed_ += n;
  if (FileSeek(file_, n, 2) != consumed_) SetReadError();
}

void Studio3dsReader::ReadChunkHeader(uint8_t** out, int64_t* remaining, int32_t* id, int32_t* contentLength) {
  *out = nullptr;
  *id = 0;
  *contentLength = 0;
  uint8_t* header = ReadBytes(kStudio3dsHeaderBytes);
  if (!header) return;
  const uint32_t length = GetLE32(header + 2);
  // A length below the header would read the same header again and again.
  if (length < uint32_t(kStudio3dsHeaderBytes) || int64_t(length) > *remaining) {
    SetReadError();
    return;
  }
  *remaining -= length;
  *id = int32_t(GetLE16(header));
  *contentLength = int32_t(length) - kStudio3dsHeaderBytes;
  *out = header;
}

uint8_t* Studio3dsReader::ReadFixed(int32_t contentLength, int32_t need) {
  if (contentLength < need) {
    Skip(contentLength);
    return nullptr;
  }
  return ReadBytes(contentLength);
}

void Studio3dsReader::ReadNameChunk(int32_t contentLength, char* out, int32_t size) {
  out[0] = 0;
  char* text = nullptr;
  const int32_t count = ReadString(&text, contentLength);
  if (!text) return;
  std::strncpy(out, text, size_t(size) - 1);
  out[size - 1] = 0;
  Skip(contentLength - count);
}

void Studio3dsReader::ReadColor(int32_t, int32_t contentLength, Vector* out) {
  int64_t remaining = contentLength;
  while (remaining > 0) {
    uint8_t* header = nullptr;
    int32_t id = 0, length = 0;
    ReadChunkHeader(&header, &remaining, &id, &length);
    if (!header) break;
    if (length == 0) continue;
    switch (id) {
      case CHUNK_3DS_COLOR_FLOAT:
      case CHUNK_3DS_LINEAR_COLOR_FLOAT:
        if (const uint8_t* p = ReadFixed(length, 12)) *out = Vector(GetLEFloat(p), GetLEFloat(p + 4), GetLEFloat(p + 8));
        break;
      case CHUNK_3DS_COLOR_24:
      case CHUNK_3DS_LINEAR_COLOR_24:
        if (const uint8_t* p = ReadFixed(length, 3)) *out = Vector(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
        break;
      case CHUNK_3DS_PERCENT_INT:
        if (const uint8_t* p = ReadFixed(length, 2)) {
          const float value = float(GetLE16(p));
          *out = Vector(value, value, value);
        }
        break;
      case CHUNK_3DS_PERCENT_FLOAT:
        if (const uint8_t* p = ReadFixed(length, 4)) {
          const float value = GetLEFloat(p);
          *out = Vector(value, value, value);
        }
        break;
      default:
        Skip(length);
    }
  }
}

Studio3dsNodeRecord* Studio3dsReader::AddNodeRecord(SceneObject* object, const Studio3dsNodeRecord* templateRecord) {
  Studio3dsNodeRecord record;
  if (templateRecord) record = *templateRecord;
  record.object = object;
  record.used = 0;
  record.target = 0;
  record.partner = -1;
  return static_cast<Studio3dsNodeRecord*>(nodes_.Append(&record));
}

Studio3dsNodeRecord* Studio3dsReader::FindNodeByName(const char* name, bool target) {
  if (!name) return nullptr;
  // A mesh may carry the name of a camera's target: each node kind takes its
  // own kind of record first, so neither takes the other's place.
  Studio3dsNodeRecord* first = nullptr;
  const auto take = [&](int32_t index) {
    Studio3dsNodeRecord* record = GetNode(index);
    if (!record->object || std::strcmp(record->object->GetName(), name) != 0) return false;
    if (!first) first = record;
    return (record->target != 0) == target;
  };
  try {
    for (; nodesNamed_ < nodes_.GetCount(); ++nodesNamed_) {
      if (const SceneObject* object = GetNode(nodesNamed_)->object) nodeNames_[object->GetName()].push_back(nodesNamed_);
    }
    const auto found = nodeNames_.find(name);
    if (found != nodeNames_.end()) {
      for (int32_t index : found->second) {
        if (take(index)) return GetNode(index);
      }
    }
    return first;
  } catch (const std::bad_alloc&) {
    // Without memory for the lookup every record is looked at.
    for (int32_t i = 0; i < nodes_.GetCount(); ++i) {
      if (take(i)) return GetNode(i);
    }
    return first;
  }
}

void Studio3dsReader::RenameNode(int32_t index, const char* name) {
  SceneObject* object = GetNode(index)->object;
  if (!object) return;
  if (index < nodesNamed_) {
    try {
      auto old = nodeNames_.find(object->GetName());
      if (old != nodeNames_.end()) std::erase(old->second, index);
      object->SetName(name);
      std::vector<int32_t>& list = nodeNames_[object->GetName()];
      list.insert(std::lower_bound(list.begin(), list.end(), index), index);
      return;
    } catch (const std::bad_alloc&) {
      // The lookup then misses this record; the name still changes.
    }
  }
  object->SetName(name);
}

Studio3dsNodeRecord* Studio3dsReader::FindNodeByObject(const SceneObject* object) {
  if (!object) return nullptr;
  for (int32_t i = 0; i < nodes_.GetCount(); ++i) {
    if (GetNode(i)->object == object) return GetNode(i);
  }
  return nullptr;
}

void Studio3dsReader::RememberMaterialName(const char* name, int32_t index) {
  RememberName(&materialNames_, name, index);
}

Studio3dsMaterialRecord* Studio3dsReader::FindMaterial(const char* name) {
  if (!name) return nullptr;
  const int32_t index = LookUpName(materialNames_, name);
  return index >= 0 ? GetMaterialRecord(index) : nullptr;
}

FileResult Studio3dsReader::ParseFile() {
  bool cut = false;
  if (uint8_t* head = ReadBytes(kStudio3dsHeaderBytes)) {
    const uint32_t id = GetLE16(head);
    const uint32_t length = GetLE32(head + 2);
    if (length < uint32_t(kStudio3dsHeaderBytes)) {
      SetReadError();
    } else if (IsFileChunk(id)) {
      // The file chunk may claim more than the file holds: a cut file loads
      // and places what it has, and answers the short read so the user learns
      // that the rest (an animation, say) is missing.
      const int64_t content = int64_t(length) - kStudio3dsHeaderBytes;
      const int64_t left = int64_t(fileSize_) - kStudio3dsHeaderBytes;
      cut = content > left;
      ParseContainer(int32_t(id), int32_t(content < left ? content : left));
    }
  }
  if (status_ == 0 && document_) {
    SceneObject* first = document_->GetFirstObject();
    PostProcess(first);
    KeepFileNumbers();
    document_->SetActiveObject(first);
    if (!merging_) document_->GetViewState()->FitView(kFitAllObjects, 0);
  }
  if (status_ == 0 && cut) SetReadError();
  return status_;
}

void Studio3dsReader::ParseContainer(int32_t containerId, int32_t contentLength) {
  if (contentLength < 1) return;
  int64_t remaining = contentLength;
  while (remaining > 0) {
    uint8_t* header = nullptr;
    int32_t id = 0, length = 0;
    ReadChunkHeader(&header, &remaining, &id, &length);
    if (!header) break;
    switch (containerId) {
      case CHUNK_3DS_MAIN:
      case CHUNK_3DS_MAIN_ALTERNATIVE:
        if (id == CHUNK_3DS_VERSION) ReadBytes(length);
        else if (id == CHUNK_3DS_EDITOR) ParseContainer(id, length);
        else if (id == CHUNK_3DS_KEYFRAMER && loadObjects_) ParseContainer(id, length);
        else Skip(length);
        break;
      case CHUNK_3DS_KEYFRAMER:
        if (id == CHUNK_3DS_KEYFRAMER_HEADER) {
          if (const uint8_t* p = ReadFixed(length, 2)) revision_ = int32_t(GetLE16(p));
        } else if (id >= CHUNK_3DS_OBJECT_NODE && id <= CHUNK_3DS_SPOT_LIGHT_NODE) {
          ReadNode(id, length);
        } else {
          Skip(length);
        }
        break;
      case CHUNK_3DS_EDITOR:
      case CHUNK_3DS_EDITOR_ALTERNATIVE:
      case CHUNK_3DS_EDITOR_ALTERNATIVE_2:
        if (id == CHUNK_3DS_MASTER_SCALE || id == CHUNK_3DS_AMBIENT_LIGHT || id == CHUNK_3DS_MESH_VERSION)
          ReadBytes(length);
        else if (id == CHUNK_3DS_NAMED_OBJECT) ReadNamedObject(id, length);
        else if (id == CHUNK_3DS_MATERIAL && loadMaterials_) ReadMaterial(id, length);
        else Skip(length);
        break;
      default:
        Skip(length);
    }
  }
}

void Studio3dsReader::NoteSpan(SceneObject* owner, uint32_t id, const uint8_t* content, int32_t contentLength) {
  const Studio3dsPlaceChunk* chunk = FindStudio3dsPlaceChunk(id);
  const int32_t n = chunk ? Studio3dsPlaceBytes(*chunk, contentLength) : 0;
  if (!owner || n <= 0) return;
  try {
    fileSpans_[owner].push_back({id, std::string(reinterpret_cast<const char*>(content), size_t(n))});
  } catch (const std::bad_alloc&) {
    // Short of memory the object goes out as our writer writes it.
    fileSpans_.erase(owner);
  }
}

const SpanScale& Studio3dsReader::ScaleOf(SceneObject* owner, std::unordered_map<SceneObject*, Scaled>* scales) const {
  const auto found = scales->find(owner);
  if (found != scales->end()) return found->second.scale;
  // A place is worked from the places above it: it rounds at their size,
  // through a frame a level.
  auto* parent = static_cast<SceneObject*>(owner->GetUp());
  Scaled own;
  Matrix local;
  if (parent) {
    ScaleOf(parent, scales);
    const Scaled& above = scales->at(parent);
    MatrixMul(own.global, above.global, owner->GetLocalMatrix(local));
    own.scale = above.scale;
    ++own.scale.frames;
  } else {
    owner->GetLocalMatrix(own.global);
    own.scale.length = 0.0f;
  }
  const Vector& at = own.global.offset;
  own.scale.length = std::max({own.scale.length, std::fabs(at.x / factor_), std::fabs(at.y / factor_),
                               std::fabs(at.z / factor_)});
  return scales->emplace(owner, own).first->second.scale;
}

void Studio3dsReader::KeepFileNumbers() {
  if (fileSpans_.empty()) return;
  try {
    std::unordered_set<const SceneObject*> read;
    for (const auto& [object, spans] : fileSpans_) read.insert(object);
    KeptNumbers kept(HOOK_3D_STUDIO);
    kept.CollectFor(&read);
    FilterSettings settings;
    settings.studio3ds = settings_;
    // The measuring pass reaches no file, nor the objects the document held.
    Studio3dsWriter writer(0, document_, nullptr, &settings);
    writer.SetKeptNumbers(&kept, true);
    writer.SetMeasuredEnd(ReadEnd());
    if (writer.Write() == FILE_RESULT_OK && kept.CollectedAll()) {
      std::unordered_map<SceneObject*, Scaled> scales;
      // A camera or light and its target are worked from each other, paired
      // as the writing just paired them.
      const auto aims = [&writer](SceneObject* object, std::vector<SceneObject*>* out) {
        if (SceneObject* partner = writer.AimPartner(object)) out->push_back(partner);
      };
      vorlan::KeepFileNumbers(
          HOOK_3D_STUDIO, fileSpans_, kept.Collected(),
          [this, &scales](SceneObject* owner, const PlaceSpan& ours, const std::string& file) {
            return SameStudio3dsNumbers(ours, file, ScaleOf(owner, &scales));
          },
          aims);
    }
  } catch (const std::bad_alloc&) {
    // The objects then go out as our writer writes them.
  }
  fileSpans_.clear();
}

int32_t RecognizeStudio3ds(const char*, const uint8_t* head, int32_t headLength, int32_t) {
  if (!head || headLength < 2) return 0;
  return IsFileChunk(GetLE16(head)) ? 1 : 0;
}

FileResult LoadStudio3ds(FileContext* context) {
  if (!context || !context->document) return FILE_RESULT_OPEN;
  void* memory = MemAlloc(sizeof(Studio3dsReader), kReaderTag);
  if (!memory) return FILE_RESULT_MEMORY;
  auto* reader = new (memory) Studio3dsReader();
  context->materialsAdded = 1;
  FileResult result = FILE_RESULT_OPEN;
  const FileHandle file = FileOpen(context->path, FILE_READ, 1);
  if (file) {
    const Studio3dsSettings settings = GetStudio3dsSettings(context);
    if (reader->Open(file, context->document, FileSize(file), context->progress, settings, context->loadObjects,
                     context->loadMaterials, context->loadEnvironment)) {
      result = reader->ParseFile();
    } else {
      result = FILE_RESULT_MEMORY;
    }
    FileClose(file);
  }
  reader->~Studio3dsReader();
  MemFree(memory);
  return result;
}

}  // namespace vorlan
