#include "filters/wavefront/wavefront_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "filters/kit/bounded_strings.h"
#include "filters/kit/grow_array.h"
#include "filters/kit/import_cleanup.h"
#include "filters/kit/material_routines.h"
#include "filters/kit/progress_percent.h"
#include "filters/wavefront/wavefront_settings.h"
#include "geometry/mesh/mesh_utilities.h"
#include "geometry/mesh/mesh_view.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/triangulation/triangulator.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/file_system.h"
#include "platform/os/file_table.h"
#include "platform/os/memory.h"
#include "platform/os/number_text.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/material.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kReaderTag = 620000;
constexpr int32_t kReadBufferTag = 620001;
constexpr int32_t kTokenTag = 620002;
constexpr int32_t kOutlineTag = 4321;
constexpr int32_t kUsedTag = 620003;

// Blocks are refilled with at most this many bytes.
constexpr int32_t kReadBlock = 4098;
constexpr int32_t kReadBufferBytes = 4100;
// A longer word is cut here and its rest skipped.
constexpr int32_t kTokenBytes = 10002;
constexpr int32_t kTableStart = 2000;
constexpr int32_t kMaterialTableStart = 50;
constexpr int32_t kNameBytes = 100;
// 80 degrees.
constexpr float kSmoothingAngle = 1.3962634f;
constexpr int32_t kFitWholeScene = 2;

enum ReadState : int32_t {
  READING = 0,
  SYNTAX_ERROR = 1,  // also memory: both end the load with -7
  SHORT_READ = 2,
  END_OF_FILE = 3,
};

struct ObjVertex {
  int32_t mark;  // -(object counter) while collected, then the point index
  int32_t textureIndex;
  float x, y, z;
};

struct ObjTextureVertex {
  float u, v, w;
};

struct ObjMaterial {
  char name[kNameBytes];
  Material* material;
};

bool IsLineEnd(int32_t c) {
  return c == '\n' || c == '\r' || c == 0;
}

bool SameWord(const char* a, const char* b) {
  return StrCompareNoCase(a, b) == 0;
}

bool IsBlank(int32_t c) {
  return c == ' ' || c == '\t';
}

class ObjReader {
 public:
  explicit ObjReader(FileContext* context);
  ~ObjReader();
  ObjReader(const ObjReader&) = delete;
  ObjReader& operator=(const ObjReader&) = delete;

  // False when a buffer or table cannot be had.
  bool Allocate();
  FileResult Open();
  void Parse();
  int32_t GetState() const { return state_; }

 private:
  bool ReadChar();
  void PushBack() { pushback_ = true; }
  // The next token of the line, or null at its end.
  const char* NextToken();
  void SkipLine();
  void ParseLine(const char* keyword);

  void ReadVertex();
  void ReadTextureVertex();
  void ReadGroup();
  void ReadObjectName();
  void ReadMaterial();
  // The current entry's material, made when first used; null when there is
  // none or it cannot be made.
  Material* CurrentMaterial();
  void ReadFace();
  // A corner token: its vertex index appended to the face list.
  bool AddCorner(const char* token);
  bool ReadTextureIndex(const char* token, int32_t vertex);
  void TriangulateFace(int32_t header, int32_t corners);
  int32_t* AppendLong(int32_t value);
  void SetError() { state_ = SYNTAX_ERROR; }

  void Flush();
  void Rename(const char* name);
  // False when memory runs out; nothing is inserted then.
  bool MakeObject();
  // The faces, on the points the vertices' marks name.
  void FillObject(SceneObject* object);
  bool FinishObject(SceneObject* object, bool mapped);
  ObjVertex* Vertex(int32_t index) { return static_cast<ObjVertex*>(vertices_.Get(index)); }
  int32_t FaceAt(int32_t index) { return *static_cast<int32_t*>(faces_.Get(index)); }

  FileContext* context_;
  FileHandle file_ = 0;
  int32_t state_ = READING;
  bool pushback_ = false;
  float progressTotal_ = 0.0f;
  int32_t fileSize_ = 0;
  int32_t remaining_ = 0;
  uint8_t* buffer_ = nullptr;
  int32_t position_ = 0;
  int32_t left_ = 0;
  int32_t current_ = 0;
  char* token_ = nullptr;
  GrowArray vertices_;
  GrowArray textureVertices_;
  GrowArray faces_;
  GrowArray materials_;
  // The table's places by name: a walk over it for every usemtl would grow
  // with the square of the materials.
  std::unordered_map<std::string, int32_t> materialPlaces_;
  // The entry of the last usemtl, or -1.
  int32_t materialEntry_ = -1;
  int32_t objectCounter_ = 1;
  int32_t triangles_ = 0;
  int32_t quadrangles_ = 0;
  int32_t textureReferences_ = 0;
  SceneObject* lastInserted_ = nullptr;
  char objectName_[kNameBytes] = {};
  WavefrontSettings settings_;
  int32_t line_ = 1;
};

ObjReader::ObjReader(FileContext* context) : context_(context), settings_(GetWavefrontSettings(context)) {
  if (context->progress) progressTotal_ = 1.0f;
  CopyStringBounded(objectName_, "Teil", kNameBytes);
}

ObjReader::~ObjReader() {
  if (file_) FileClose(file_);
  MemFreeBlock(&buffer_);
  MemFreeBlock(&token_);
  vertices_.Free();
  textureVertices_.Free();
  faces_.Free();
  materials_.Free();
}

bool ObjReader::Allocate() {
  buffer_ = static_cast<uint8_t*>(MemAllocBlock(kReadBufferBytes, kReadBufferTag));
  token_ = static_cast<char*>(MemAllocBlock(kTokenBytes, kTokenTag));
  vertices_.Init(sizeof(ObjVertex), kTableStart, nullptr);
  textureVertices_.Init(sizeof(ObjTextureVertex), kTableStart, nullptr);
  faces_.Init(sizeof(int32_t), kTableStart, nullptr);
  materials_.Init(sizeof(ObjMaterial), kMaterialTableStart, nullptr);
  return buffer_ && token_ && vertices_.GetCapacity() && textureVertices_.GetCapacity() &&
         faces_.GetCapacity() && materials_.GetCapacity();
}

FileResult ObjReader::Open() {
  if (!FileExists(context_->path)) return FILE_RESULT_OPEN;
  file_ = FileOpen(context_->path, FILE_READ, context_->mode);
  if (!file_) return FILE_RESULT_OPEN;
  fileSize_ = remaining_ = FileSize(file_);
  return fileSize_ > 0 ? FILE_RESULT_OK : FILE_RESULT_OPEN;
}

bool ObjReader::ReadChar() {
  if (state_ != READING) {
    current_ = 0;
    return false;
  }
  if (pushback_) {
    pushback_ = false;
    return true;
  }
  if (left_ == 0) {
    ShowProgressPercent(context_->progress, float(fileSize_ - remaining_) / float(fileSize_), progressTotal_);
    if (remaining_ <= 0) {
      state_ = END_OF_FILE;
      current_ = 0;
      return false;
    }
    const int32_t block = remaining_ < kReadBlock ? remaining_ : kReadBlock;
    if (FileRead(file_, buffer_, block) != block) {
      state_ = SHORT_READ;
      current_ = 0;
      return false;
    }
    remaining_ -= block;
    position_ = 0;
    left_ = block;
  }
  current_ = buffer_[position_++];
  --left_;
  if (current_ == '\n') ++line_;
  return true;
}

const char* ObjReader::NextToken() {
  do {
    if (!ReadChar()) return nullptr;
  } while (IsBlank(current_));
  if (IsLineEnd(current_)) {
    PushBack();
    return nullptr;
  }
  if (current_ == '#') {
    while (ReadChar() && !IsLineEnd(current_)) {
    }
    if (state_ == READING) PushBack();
    return nullptr;
  }
  if (current_ == '/') {
    token_[0] = '/';
    token_[1] = 0;
    return token_;
  }
  int32_t length = 0;
  do {
    if (length < kTokenBytes - 1) token_[length++] = char(current_);
    if (!ReadChar()) break;
    if (IsBlank(current_) || current_ == '\n' || current_ == '\r' || current_ == '/') {
      PushBack();
      break;
    }
  } while (true);
  token_[length] = 0;
  return token_;
}

// The line end is consumed too, so a 0 byte cannot end every following line.
void ObjReader::SkipLine() {
  while (ReadChar() && !IsLineEnd(current_)) {
  }
}

void ObjReader::Parse() {
  while (state_ == READING) {
    const char* keyword = NextToken();
    if (keyword) ParseLine(keyword);
    SkipLine();
  }
  // After an error the face list may end inside a face: that object is dropped.
  if (context_->loadObjects && state_ == END_OF_FILE) Flush();
  if (context_->document) context_->document->GetViewState()->FitView(kFitWholeScene, 0);
}

void ObjReader::ParseLine(const char* keyword) {
  if (SameWord(keyword, "usemtl")) {
    ReadMaterial();
    return;
  }
  if (!context_->loadObjects) return;
  if (SameWord(keyword, "v")) {
    ReadVertex();
  } else if (SameWord(keyword, "vt")) {
    ReadTextureVertex();
  } else if (SameWord(keyword, "f") || SameWord(keyword, "fo")) {
    // Line elements (l) have no place in a polygon object and are skipped.
    ReadFace();
  } else if (SameWord(keyword, "g")) {
    ReadGroup();
  } else if (SameWord(keyword, "o")) {
    ReadObjectName();
  }
}

void ObjReader::ReadVertex() {
  float xyz[3] = {};
  for (float& value : xyz) {
    const char* token = NextToken();
    if (!token) {
      SetError();
      return;
    }
    TextToReal(token, &value);
    value *= settings_.factor;
  }
  const ObjVertex vertex{0, 0, xyz[0], xyz[1], -xyz[2]};
  if (!vertices_.Append(&vertex)) SetError();
}

void ObjReader::ReadTextureVertex() {
  ObjTextureVertex vertex{0, 0, 0};
  float* values[3] = {&vertex.u, &vertex.v, &vertex.w};
  for (int32_t i = 0; i < 3; ++i) {
    const char* token = NextToken();
    if (!token) {
      if (i < 2) SetError();
      break;
    }
    TextToReal(token, values[i]);
  }
  if (state_ == SYNTAX_ERROR) return;
  // The file's v grows up the picture, ours down it.
  vertex.v = 1.0f - vertex.v;
  if (!textureVertices_.Append(&vertex)) SetError();
}

void ObjReader::ReadGroup() {
  char name[kNameBytes] = {};
  while (const char* token = NextToken()) {
    AppendStringBounded(name, token, kNameBytes);
    AppendStringBounded(name, "_", kNameBytes);
  }
  Rename(name);
}

void ObjReader::ReadObjectName() {
  if (const char* token = NextToken()) Rename(token);
  else if (settings_.useGroups) Flush();
}

// Without "Use Groups" faces read under one name still become one object, but
// faces read before a new name keep the name they were read under: they are
// finished first (else every object of our own files would take the name of
// the next group, and objects without material would merge into it).
void ObjReader::Rename(const char* name) {
  if (settings_.useGroups || (triangles_ + quadrangles_ > 0 && std::strcmp(name, objectName_) != 0)) Flush();
  CopyStringBounded(objectName_, name, kNameBytes);
}

void ObjReader::ReadMaterial() {
  const char* name = NextToken();
  if (!name) return;
  Flush();
  if (state_ != READING) return;
  materialEntry_ = -1;
  if (std::strcmp(name, kNoMaterialName) == 0) return;
  try {
    auto place = materialPlaces_.find(name);
    if (place != materialPlaces_.end()) {
      materialEntry_ = place->second;
      return;
    }
  } catch (const std::bad_alloc&) {
    SetError();
    return;
  }
  ObjMaterial record{};
  CopyStringBounded(record.name, name, kNameBytes);
  if (!materials_.Append(&record)) {
    SetError();
    return;
  }
  // Under the name kept, so that a longer one finds it no more than before.
  try {
    materialPlaces_.emplace(record.name, materials_.GetCount() - 1);
  } catch (const std::bad_alloc&) {
    SetError();
    return;
  }
  materialEntry_ = materials_.GetCount() - 1;
  // Reading materials alone, no face will ask for it.
  if (!context_->loadObjects && !CurrentMaterial()) SetError();
}

// Made when the first object shows it: a usemtl whose faces all fall
// together adds no material, which a file written again would not name.
Material* ObjReader::CurrentMaterial() {
  if (materialEntry_ < 0) return nullptr;
  auto* entry = static_cast<ObjMaterial*>(materials_.Get(materialEntry_));
  if (!entry->material) {
    Material* material = AllocMaterial(MATERIAL_STANDARD);
    if (!material) return nullptr;
    material->SetName(entry->name);
    AddImportedMaterial(context_->document, &material, 0);
    entry->material = material;
  }
  return entry->material;
}

int32_t* ObjReader::AppendLong(int32_t value) {
  auto* slot = static_cast<int32_t*>(faces_.Append(&value));
  if (!slot) SetError();
  return slot;
}

// Counted from 1, or from the end when negative; -1 when out of the table.
int64_t TableIndex(int32_t value, int32_t count) {
  const int64_t index = value < 0 ? int64_t(count) + value : int64_t(value) - 1;
  return index >= 0 && index < count ? index : -1;
}

bool ObjReader::AddCorner(const char* token) {
  int32_t value = 0;
  if (!TextToLong(token, &value)) {
    SetError();
    return false;
  }
  const int64_t index = TableIndex(value, vertices_.GetCount());
  if (index < 0 || !AppendLong(int32_t(index))) {
    SetError();
    return false;
  }
  return true;
}

bool ObjReader::ReadTextureIndex(const char* token, int32_t vertex) {
  int32_t value = 0;
  if (!TextToLong(token, &value)) {
    SetError();
    return false;
  }
  // An index beyond the table is kept: the point's pair then stays (0, 0).
  const int64_t index = value < 0 ? int64_t(textureVertices_.GetCount()) + value : int64_t(value) - 1;
  if (index < 0) {
    SetError();
    return false;
  }
  ++textureReferences_;
  Vertex(vertex)->textureIndex = int32_t(index);
  return true;
}

void ObjReader::ReadFace() {
  const int32_t header = faces_.GetCount();
  if (!AppendLong(0)) return;
  const char* token = NextToken();
  if (!token) {
    SetError();
    return;
  }
  int32_t corners = 0;
  while (token && state_ != SYNTAX_ERROR) {
    if (!AddCorner(token)) return;
    const int32_t vertex = FaceAt(faces_.GetCount() - 1);
    ++corners;
    token = NextToken();
    if (!token || std::strcmp(token, "/") != 0) continue;
    token = NextToken();
    if (token && std::strcmp(token, "/") != 0) {
      if (!ReadTextureIndex(token, vertex)) return;
      token = NextToken();
      if (!token || std::strcmp(token, "/") != 0) continue;
    }
    if (token) {
      NextToken();  // the normal index
      token = NextToken();
    }
  }
  if (state_ == SYNTAX_ERROR) return;
  *static_cast<int32_t*>(faces_.Get(header)) = corners;
  if (corners == 3) ++triangles_;
  else if (corners == 4) ++quadrangles_;
  else if (corners >= 5) TriangulateFace(header, corners);
}

// The outline's triangles follow its entry, which the flush skips.
void ObjReader::TriangulateFace(int32_t header, int32_t corners) {
  auto* outline = static_cast<Vector*>(MemAllocArray(corners, sizeof(Vector), kOutlineTag));
  if (!outline) {
    SetError();
    return;
  }
  for (int32_t i = 0; i < corners; ++i) {
    const ObjVertex* vertex = Vertex(FaceAt(header + 1 + i));
    outline[i] = Vector(vertex->x, vertex->y, vertex->z);
  }
  int32_t count = 0;
  int32_t* triangles = nullptr;
  // The counts are right, so only memory can fail it.
  if (!TriangulateOutline(corners, outline, &count, &triangles)) {
    SetError();
  } else {
    for (int32_t t = 0; t < count && state_ != SYNTAX_ERROR; ++t) {
      if (!AppendLong(3)) break;
      for (int32_t k = 0; k < 3; ++k) {
        if (!AppendLong(FaceAt(header + 1 + triangles[3 * t + k]))) break;
      }
      ++triangles_;
    }
    MemFree(triangles);
  }
  MemFree(outline);
}

void ObjReader::Flush() {
  if (context_->loadObjects && triangles_ + quadrangles_ > 0 && !MakeObject()) SetError();
  faces_.Clear();
  ++objectCounter_;
  triangles_ = quadrangles_ = textureReferences_ = 0;
}

bool ObjReader::MakeObject() {
  // Only the vertices of kept faces become points; a vertex of a line or of
  // a face that could not be triangulated alone would stray at the origin.
  // The face list holds more corners than there are vertices used.
  MeshScratch<int32_t> used(faces_.GetCount(), kUsedTag);
  if (!used.get()) return false;
  int32_t count = 0;
  const int32_t mark = -objectCounter_;
  for (int32_t i = 0, n = faces_.GetCount(); i < n; i += FaceAt(i) + 1) {
    const int32_t corners = FaceAt(i);
    if (corners != 3 && corners != 4) continue;
    if (i + corners >= n) break;
    for (int32_t k = 1; k <= corners; ++k) {
      ObjVertex* vertex = Vertex(FaceAt(i + k));
      if (vertex->mark != mark) {
        vertex->mark = mark;
        used[count++] = FaceAt(i + k);
      }
    }
  }
  SceneObject* object = CreatePolygonObject(objectName_, count, 0, triangles_, quadrangles_);
  if (!object) return false;
  UVCoord* uvs = nullptr;
  if (textureReferences_ > 0) {
    Tag* tag = object->MakeTag(TAG_UV, count, nullptr);
    uvs = tag ? static_cast<UVCoord*>(tag->GetData()) : nullptr;
    if (!uvs) {
      object->Delete(1);
      return false;
    }
  }
  // Points in the file's order, not the faces': a file we wrote from an
  // object reads back with its points in their order, whatever its faces'
  // corners, so writing it again gives the same file.
  std::sort(used.get(), used.get() + count);
  Vector* points = object->GetPoints();
  for (int32_t i = 0; i < count; ++i) {
    ObjVertex* vertex = Vertex(used[i]);
    vertex->mark = i;
    points[i] = Vector(vertex->x, vertex->y, vertex->z);
    const auto* texture = static_cast<const ObjTextureVertex*>(textureVertices_.Get(vertex->textureIndex));
    if (uvs && texture) uvs[i] = UVCoord{texture->u, texture->v};
  }
  FillObject(object);
  if (!FinishObject(object, uvs != nullptr)) {
    object->Delete(1);
    return false;
  }
  return true;
}

void ObjReader::FillObject(SceneObject* object) {
  Triangle* triangle = object->GetTriangles();
  Quadrangle* quadrangle = object->GetQuadrangles();
  int32_t triangleRoom = object->GetTriangleCount();
  int32_t quadrangleRoom = object->GetQuadrangleCount();
  for (int32_t i = 0, n = faces_.GetCount(); i < n; i += FaceAt(i) + 1) {
    const int32_t corners = FaceAt(i);
    if (corners != 3 && corners != 4) continue;
    if (i + corners >= n) break;
    int32_t point[4] = {};
    for (int32_t k = 0; k < corners; ++k) point[k] = Vertex(FaceAt(i + 1 + k))->mark;
    if (corners == 3 && triangleRoom-- > 0) *triangle++ = Triangle{point[0], point[1], point[2]};
    else if (corners == 4 && quadrangleRoom-- > 0) *quadrangle++ = Quadrangle{point[0], point[1], point[2], point[3]};
  }
}

// False when a step runs out of memory: the object would miss its material,
// edges or smoothing, or keep double points.
bool ObjReader::FinishObject(SceneObject* object, bool mapped) {
  object->Update();
  // Faces are turned alike once equal points are merged: patches a file
  // wrote apart (a sphere's seam) then meet, and would otherwise be turned on
  // the next trip. Points whose faces the cleaning took away go: they would
  // be written and not read back.
  if (!OptimisePoints(object) || !CleanPolygons(object) || !AlignPolygonNormals(object, 0) ||
      !BuildEdges(object) || !DeleteUnusedPoints(object) || !object->SetSmoothing(1, kSmoothingAngle)) {
    return false;
  }
  object->Update();
  // Faces that all fell together leave no polygon: like a group without
  // faces, it gives no object (one without faces would not be written again).
  if (object->GetTriangleCount() + object->GetQuadrangleCount() == 0) {
    object->Delete(1);
    return true;
  }
  // The texture fits the object as it stays.
  if (materialEntry_ >= 0) {
    Material* material = CurrentMaterial();
    TextureTagData* data = material ? object->AddTextureTag() : nullptr;
    if (!data) return false;
    data->material = material;
    data->projection = mapped ? PROJECTION_UV : PROJECTION_SPHERICAL;
    FitTextureToObject(object, data);
  }
  context_->document->InsertObject(object, nullptr, lastInserted_, 1);
  lastInserted_ = object;
  return true;
}

}  // namespace

int32_t RecognizeWavefront(const char* path, const uint8_t* head, int32_t headLength, int32_t) {
  if (!path) return 0;
  const char* dot = std::strrchr(path, '.');
  if (!dot || !SameWord(dot + 1, "obj")) return 0;
  for (int32_t i = 0; head && i < headLength; ++i) {
    const uint8_t c = head[i];
    if ((c >= 1 && c <= 8) || c == 11 || (c >= 14 && c <= 31)) return 0;
  }
  return 1;
}

FileResult LoadWavefront(FileContext* context) {
  if (!context || !context->document) return FILE_RESULT_OPEN;
  // Running out of memory ends the load like the reader's other errors.
  auto* memory = MemAlloc(sizeof(ObjReader), kReaderTag);
  if (!memory) return FILE_RESULT_READ;
  auto* reader = new (memory) ObjReader(context);
  FileResult result = FILE_RESULT_OK;
  if (!reader->Allocate()) {
    result = FILE_RESULT_READ;
  } else if ((result = reader->Open()) == FILE_RESULT_OK) {
    reader->Parse();
    if (reader->GetState() != END_OF_FILE) result = FILE_RESULT_READ;
    Document* document = context->document;
    if (document->GetFirstObject()) document->SetActiveObject(document->GetFirstObject());
  }
  reader->~ObjReader();
  MemFree(memory);
  context->materialsAdded = 1;
  return result;
}

}  // namespace vorlan
