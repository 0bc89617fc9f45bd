/*
 * Turns a document into DirectX text, buffered by the ExportTextOutput base. SaveDirectX runs
 * XFileWriter, whose Write sends out the magic line, optional templates and header, gathers the
 * materials, gives the objects unique names and then takes one of two paths. Frame mode defines
 * the materials first, then walks the object tree recursively, nesting matrix, mesh and children
 * in an object's frame. Single-mesh mode first counts and marks the meshes, then passes over them
 * again for each section, because the format keeps vertices, faces, normals, texture coordinates
 * and material indices in separate lists.
 */
#include "filters/directx/directx_writer.h"

#include <cstring>
#include <vector>

#include "filters/kit/bounded_strings.h"
#include "filters/kit/def_names.h"
#include "filters/kit/export_identifiers.h"
#include "filters/kit/export_meshes.h"
#include "filters/kit/export_names.h"
#include "filters/kit/export_text_output.h"
#include "filters/kit/grow_array.h"
#include "filters/kit/material_routines.h"
#include "filters/kit/progress_percent.h"
#include "materials/standard_material.h"
#include "platform/gui/dialog_window.h"
#include "platform/math/matrix.h"
#include "platform/os/file_table.h"
#include "platform/os/memory.h"
#include "platform/os/number_text.h"
#include "platform/os/path.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/material.h"
#include "scene/object_type_ids.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kPointNormalTag = 640001;
constexpr int32_t kFaceNormalTag = 640002;
// The buffer goes to the file once it holds this much.
constexpr int32_t kOutputFlush = 5000;
// Longest texture name kept, without its terminator: the copy in WriteMaterial passes 254 as its
// size.
constexpr int32_t kTextureNameCut = 253;
constexpr const char* kMaterialPrefix = "VLXMAT_";

// Types written through a polygon copy of themselves.

struct Template {
  const char* name;
  const char* identifier;
  const char* members;  // separated by '|'
};
// Members name only basic types or templates that stand earlier in the table, so a reader meets
// Coords2d before MeshTextureCoords needs it; keep that order when adding one. Readers know a
// template by its identifier, so these strings must stay as they are. A member [...] leaves the
// template open to further data objects.
constexpr Template kTemplates[] = {
    {"Header", "3D82AB43-62DA-11cf-AB39-0020AF71E433", "WORD major;|WORD minor;|DWORD flags;"},
    {"Vector", "3D82AB5E-62DA-11cf-AB39-0020AF71E433", "FLOAT x;|FLOAT y;|FLOAT z;"},
    {"Coords2d", "F6F23F44-7686-11cf-8F52-0040333594A3", "FLOAT u;|FLOAT v;"},
    {"Matrix4x4", "F6F23F45-7686-11cf-8F52-0040333594A3", "array FLOAT matrix[16];"},
    {"ColorRGBA", "35FF44E0-6C7C-11cf-8F52-0040333594A3", "FLOAT red;|FLOAT green;|FLOAT blue;|FLOAT alpha;"},
    {"ColorRGB", "D3E16E81-7835-11cf-8F52-0040333594A3", "FLOAT red;|FLOAT green;|FLOAT blue;"},
    {"IndexedColor", "1630B820-7842-11cf-8F52-0040333594A3", "DWORD index;|ColorRGBA indexColor;"},
    {"Boolean", "4885AE61-78E8-11cf-8F52-0040333594A3", "WORD truefalse;"},
    {"Boolean2d", "4885AE63-78E8-11cf-8F52-0040333594A3", "Boolean u;|Boolean v;"},
    {"MaterialWrap", "4885AE60-78E8-11cf-8F52-0040333594A3", "Boolean u;|Boolean v;"},
    {"TextureFilename", "A42790E1-7810-11cf-8F52-0040333594A3", "STRING filename;"},
    {"Material", "3D82AB4D-62DA-11cf-AB39-0020AF71E433",
     "ColorRGBA faceColor;|FLOAT power;|ColorRGB specularColor;|ColorRGB emissiveColor;|[...]"},
    {"MeshFace", "3D82AB5F-62DA-11cf-AB39-0020AF71E433",
     "DWORD nFaceVertexIndices;|array DWORD faceVertexIndices[nFaceVertexIndices];"},
    {"MeshFaceWraps", "4885AE62-78E8-11cf-8F52-0040333594A3", "DWORD nFaceWrapValues;|Boolean2d faceWrapValues;"},
    {"MeshTextureCoords", "F6F23F40-7686-11cf-8F52-0040333594A3",
     "DWORD nTextureCoords;|array Coords2d textureCoords[nTextureCoords];"},
    {"MeshMaterialList", "F6F23F42-7686-11cf-8F52-0040333594A3",
     "DWORD nMaterials;|DWORD nFaceIndexes;|array DWORD faceIndexes[nFaceIndexes];|[Material]"},
    {"MeshNormals", "F6F23F43-7686-11cf-8F52-0040333594A3",
     "DWORD nNormals;|array Vector normals[nNormals];|DWORD nFaceNormals;|array MeshFace faceNormals[nFaceNormals];"},
    {"MeshVertexColors", "1630B821-7842-11cf-8F52-0040333594A3",
     "DWORD nVertexColors;|array IndexedColor vertexColors[nVertexColors];"},
    {"Mesh", "3D82AB44-62DA-11cf-AB39-0020AF71E433",
     "DWORD nVertices;|array Vector vertices[nVertices];|DWORD nFaces;|array MeshFace faces[nFaces];|[...]"},
    {"FrameTransformMatrix", "F6F23F41-7686-11cf-8F52-0040333594A3", "Matrix4x4 frameMatrix;"},
    {"Frame", "3D82AB46-62DA-11cf-AB39-0020AF71E433", "[...]"},
};

// Three points and one face are the least that counts as a mesh; two points, or points without
// faces, give false and no Mesh block.
bool HasMesh(SceneObject* polygon) {
  return polygon->GetPoints() && polygon->GetPointCount() > 2 &&
         polygon->GetTriangleCount() + polygon->GetQuadrangleCount() > 0;
}

// A mesh object of the document: its source and the polygon data to write
// (a copy for generators, deleted with the record).
struct MeshSource {
  SceneObject* source = nullptr;
  SceneObject* polygon = nullptr;
  bool copy = false;
  // A polygon object is used in place and stays the document's; a generator yields a new polygon
  // object that this record owns. copy is set only when that worked, so the destructor deletes
  // nothing else. For other types, or after a failed conversion, polygon stays null and callers
  // must test it.
  explicit MeshSource(SceneObject* object) : source(object) {
    if (object->GetType() == OBJECT_POLYGON) {
      polygon = object;
    } else if (IsMeshSourceType(object->GetType())) {
      polygon = object->MakePolygonObject(object, 0, nullptr);
      copy = polygon != nullptr;
    }
  }
  ~MeshSource() {
    if (copy) polygon->Delete(1);
  }
  // A copied record would delete the same polygon object twice.
  MeshSource(const MeshSource&) = delete;
  MeshSource& operator=(const MeshSource&) = delete;
};

// One instance serves one save. indent_, counter_, names_ and the written flags of the materials
// carry on from one block to the next, so the order of the write calls decides what becomes a
// definition and what a reference.
class XFileWriter : public ExportTextOutput {
 public:
  XFileWriter(FileContext* context, FileHandle file);

  bool Allocate() { return AllocateOutput(); }
  FileResult Write();

 private:
  void LineBreak();
  void PutReal(float value);
  void PutVector(const Vector& v);
  // Data object names: objects, materials and the writer's own (the scene
  // frame, the single mesh, the fallback material) keep apart in their kinds.
  enum NameKind { kObjectName, kMaterialName, kOwnName };
  void PutIdentifier(const char* prefix, const char* name, NameKind kind);
  void OpenBlock(const char* templateName, const char* name = nullptr, const char* prefix = "",
                 NameKind kind = kObjectName);
  void CloseBlock();
  void Progress();
  // Point or face separator: ',' between, ';' after the last.
  void Separator(bool last) { Put(last ? ";" : ","); }

  void WriteTemplates();
  void WriteMaterial(ExportMaterialEntry* entry);
  void WriteFrames(SceneObject* first);
  void WriteFrameMatrix(SceneObject* object);
  void WriteMesh(SceneObject* polygon, SceneObject* source);
  void WriteFaceList(SceneObject* polygon, int32_t base, bool lastObject);
  // Adds each face's normal to its corners' sums; face normals into faces when given.
  void AddNormals(SceneObject* polygon, Vector* sums, Vector* faces);
  Vector Scaled(const Vector& p) const;

  void WriteSingleMesh();
  void CollectMeshes(SceneObject* first, int32_t* nv, int32_t* nf);
  template <typename Visit>
  void ForEachMesh(Visit visit);

  FileContext* context_;
  Document* document_;
  float total_ = 0.0f;
  int32_t indent_ = 0;
  int32_t objectCount_ = 0;
  int32_t counter_ = 0;
  DirectXSettings settings_;
  // Source objects in tree order, filled by CollectMeshes for the passes of ForEachMesh.
  std::vector<SceneObject*> meshes_;
  // One identifier per name in the file, so a reference finds its definition
  // even where names differ only in characters identifiers cannot hold.
  DefNames names_;
};

XFileWriter::XFileWriter(FileContext* context, FileHandle file)
    : ExportTextOutput(file, kOutputFlush), context_(context), document_(context->document) {
  // The settings are copied; when the context has none, settings_ stays as default-constructed.
  if (const FilterSettings* settings = ContextFilterSettings(context)) settings_ = settings->directX;
}

// The break comes before a line, not after it, and carries the indent for the text that follows,
// so indent_ must be right when this is called. With format on and three blocks open, six blanks
// follow the newline.
void XFileWriter::LineBreak() {
  Put("\n");
  if (!settings_.format) return;
  for (int32_t i = 0; i < indent_; ++i) Put("  ");
}

void XFileWriter::PutReal(float value) {
  char text[kMaxRealText];
  FormatReal(value, text, 1, 6, true);
  // A whole number gets a fraction, "1" becoming "1.0", so text must have room for two more
  // characters.
  if (!std::strchr(text, '.')) std::strcat(text, ".0");
  Put(text);
}

// Each component ends in its own ';', so (1, 0, 0) becomes 1.0;0.0;0.0; and callers add the mark
// that continues or closes the list.
void XFileWriter::PutVector(const Vector& v) {
  PutReal(v.x);
  Put(";");
  PutReal(v.y);
  Put(";");
  PutReal(v.z);
  Put(";");
}

void XFileWriter::PutIdentifier(const char* prefix, const char* name, NameKind kind) {
  // A definition and its references must pass the same prefix, name and kind, since the lookup in
  // names_ is what makes them read alike.
  Put(names_.Get(prefix, name, -1, kind));
}

void XFileWriter::OpenBlock(const char* templateName, const char* name, const char* prefix, NameKind kind) {
  LineBreak();
  Put(templateName);
  if (name) {
    Put(" ");
    PutIdentifier(prefix, name, kind);
  }
  Put(" {");
  // Raised after the head line so that only the contents move in; each OpenBlock needs its
  // CloseBlock.
  ++indent_;
}

void XFileWriter::CloseBlock() {
  // Lowered before the break, so that the brace lines up with the block's head.
  --indent_;
  LineBreak();
  Put("}");
}

void XFileWriter::Progress() {
  ShowProgressPercent(context_->progress, float(++counter_), total_);
}

Vector XFileWriter::Scaled(const Vector& p) const {
  // Nothing can be divided by a factor of 0, so everything lands on the origin instead. With a
  // factor of 100, a point at x 300 is written as 3.0.
  if (settings_.factor == 0.0f) return Vector();
  return Vector(p.x / settings_.factor, p.y / settings_.factor, p.z / settings_.factor);
}

void XFileWriter::WriteTemplates() {
  for (const Template& t : kTemplates) {
    Put("template ");
    Put(t.name);
    Put(" {\n <");
    Put(t.identifier);
    Put(">\n");
    // Splits the members at '|' and gives each a line: "FLOAT u;|FLOAT v;" yields two. The last
    // member has no '|' after it, so the step is its length alone and member stops on the
    // terminator, which ends the loop.
    for (const char* member = t.members; *member;) {
      const char* end = std::strchr(member, '|');
      const size_t length = end ? size_t(end - member) : std::strlen(member);
      char line[160];
      // The size counts the terminator and is capped by the buffer.
      CopyStringBounded(line, member, int32_t(std::min(length + 1, sizeof line)));
      Put(" ");
      Put(line);
      Put("\n");
      member += length + (end ? 1 : 0);
    }
    Put("}\n\n");
  }
}

// Writes the full definition on the first call for an entry and only {name} on later ones, told
// apart by entry->written. In frame mode the definitions come before the frames, so meshes get
// references; in single-mesh mode they are first reached inside the material list and are defined
// there.
void XFileWriter::WriteMaterial(ExportMaterialEntry* entry) {
  if (entry->written) {
    LineBreak();
    Put("{");
    PutIdentifier(kMaterialPrefix, entry->name, kMaterialName);
    Put("}");
    return;
  }
  Material* material = entry->material;
  // The colour the material shows: black with its Color channel off.
  Vector color, emissive, specular(1.0f, 1.0f, 1.0f);
  float power = 0.0f;
  char texture[kMaxPath] = {};
  if (material->GetType() == MATERIAL_STANDARD) {
    auto* standard = static_cast<StandardMaterial*>(material);
    if (standard->used[CHANNEL_COLOR]) standard->GetChannelColor(&color, CHANNEL_COLOR);
    if (standard->used[CHANNEL_LUMINANCE]) standard->GetChannelColor(&emissive, CHANNEL_LUMINANCE);
    if (standard->used[CHANNEL_HIGHLIGHT_COLOR]) standard->GetChannelColor(&specular, CHANNEL_HIGHLIGHT_COLOR);
    if (standard->used[CHANNEL_HIGHLIGHT]) power = standard->highlight.width * standard->highlight.height;
    // The first of the three channels that is on and has a texture wins: without a colour texture,
    // a luminance one is taken.
    for (int32_t channel : {CHANNEL_COLOR, CHANNEL_LUMINANCE, CHANNEL_ENVIRONMENT}) {
      if (!standard->used[channel] || !standard->channels[channel]->tex[0]) continue;
      CopyStringBounded(texture, standard->channels[channel]->tex, kTextureNameCut + 1);
      break;
    }
    // Width times height of the highlight dims the specular colour: 0.5 by 0.4 leaves a fifth of
    // it, and a highlight that is off leaves power at 0 and the colour black.
    VectorMulReal(specular, specular, power);
  } else {
    if (material->HasChannel(CHANNEL_COLOR)) material->GetChannelColor(&color, CHANNEL_COLOR);
    if (material->HasChannel(CHANNEL_LUMINANCE)) material->GetChannelColor(&emissive, CHANNEL_LUMINANCE);
    if (material->HasChannel(CHANNEL_HIGHLIGHT_COLOR)) material->GetChannelColor(&specular, CHANNEL_HIGHLIGHT_COLOR);
    // No highlight size is read for other material types; a fixed fifth of the colour is used.
    VectorMulReal(specular, specular, 0.2f);
  }
  const bool textured = settings_.exportTextures && texture[0];
  OpenBlock("Material", entry->name, kMaterialPrefix, kMaterialName);
  LineBreak();
  // With a texture the face colour is white, so that it does not tint the picture.
  PutVector(textured ? Vector(1.0f, 1.0f, 1.0f) : color);
  // Alpha 1.0 with its own ';', then a second ';' that ends the colour record.
  Put("1.0;;");
  LineBreak();
  Put("1.0;");
  LineBreak();
  PutVector(specular);
  Put(";");
  LineBreak();
  PutVector(emissive);
  Put(";");
  if (textured) {
    // With the suffix ppm, wood.tif becomes wood.ppm. Only the name in the text changes; no
    // picture is converted here.
    if (settings_.adaptTextures) SetSuffix(texture, settings_.suffix);
    OpenBlock("TextureFilename");
    LineBreak();
    Put("\"");
    Put(texture);
    Put("\";");
    CloseBlock();
  }
  CloseBlock();
  entry->written = 1;
}

FileResult XFileWriter::Write() {
  Put("xof 0302txt 0064\n// File was created by Vorlan\n\n");
  if (settings_.saveTemplates) WriteTemplates();
  Put("Header {\n 1;\n 0;\n 1;\n}\n\n");
  LineBreak();
  // The entries must exist before a mesh is written, as meshes look their material up in them. No
  // export names have been made yet, so this exit has none to remove.
  if (!AddMaterialEntries(document_)) return FILE_RESULT_MEMORY;
  if (!settings_.generateMesh) {
    for (int32_t i = 0; i < materials_.GetCount(); ++i) {
      WriteMaterial(static_cast<ExportMaterialEntry*>(materials_.Get(i)));
      LineBreak();
    }
  }
  // Makes the names that GetExportName returns later and counts the objects for the progress
  // total. Both ways out from here call RemoveExportNames, so that the document does not keep
  // names made for this save.
  if (!MakeUniqueNames(document_, kExportNameLimitText, &objectCount_)) {
    RemoveExportNames(document_);
    return FILE_RESULT_MEMORY;
  }
  if (settings_.generateMesh) {
    WriteSingleMesh();
  } else {
    total_ = float(objectCount_);
    OpenBlock("Frame", "Vorlan_Scene", "", kOwnName);
    WriteFrames(document_->GetFirstObject());
    CloseBlock();
  }
  Put("\n");
  // The last partial buffer goes out before error_ is returned, so a late write failure is
  // reported too.
  Flush();
  RemoveExportNames(document_);
  return error_;
}

// Writes a chain of siblings and, by recursion, the levels below. Children are written before
// their parent's block closes, so that the nested local matrices add up to the world placement. A
// polygon copy lives until the object's children are done.
void XFileWriter::WriteFrames(SceneObject* first) {
  for (SceneObject* object = first; object && error_ == FILE_RESULT_OK; object = object->GetNext()) {
    Progress();
    MeshSource mesh(object);
    // Whatever holds a mesh or children gets a frame, so that its placement
    // reaches them: a generator's mesh lies in its own frame, and the children
    // of lights, cameras, splines and bones would stand in the wrong place.
    const SceneObject* p = mesh.polygon;
    const bool frame = object->GetType() == OBJECT_SPHERE || object->GetDown() ||
                       (p && p->GetPointCount() >= 2 && p->GetTriangleCount() + p->GetQuadrangleCount() > 0);
    if (frame) {
      OpenBlock("Frame", GetExportName(object));
      WriteFrameMatrix(object);
    }
    if (mesh.polygon) WriteMesh(mesh.polygon, object);
    WriteFrames(object->GetDown());
    if (frame) CloseBlock();
  }
}

// Three axis rows ending in 0.0, then the offset row ending in 1.0. Only the offset is divided by
// the factor: the points are already divided when written, and dividing the axes as well would
// shrink them twice. With factor 100, position (100, 0, 0) gives 1.0;0.0;0.0;1.0;;.
void XFileWriter::WriteFrameMatrix(SceneObject* object) {
  Matrix local;
  object->GetLocalMatrix(local);
  OpenBlock("FrameTransformMatrix");
  LineBreak();
  for (const Vector* axis : {&local.v1, &local.v2, &local.v3}) {
    PutVector(*axis);
    Put("0.0;");
  }
  PutVector(Scaled(local.offset));
  // The second ';' closes the matrix record; readers refuse the matrix without it.
  Put("1.0;;");
  CloseBlock();
}

// Writes the triangles, then the quadrangles, with base added to each index. With base 8 and 8
// points, corner 3 becomes 11 and an invalid corner 9 becomes 8. A face ends in ';' followed by
// its separator, as in 3;0,1,2;, before another face and 3;0,1,2;; at the end of the list, which
// only the last object of a merged list may write.
void XFileWriter::WriteFaceList(SceneObject* polygon, int32_t base, bool lastObject) {
  const int32_t triangles = polygon->GetTriangleCount();
  const int32_t quadrangles = polygon->GetQuadrangleCount();
  const Triangle* t = polygon->GetTriangles();
  const Quadrangle* q = polygon->GetQuadrangles();
  const int32_t n = polygon->GetPointCount();
  // A corner naming a point the object does not have becomes its first point.
  auto corner = [&](int32_t index, const char* after) {
    PutLong(base + (index >= 0 && index < n ? index : 0));
    Put(after);
  };
  for (int32_t i = 0; i < triangles + quadrangles; ++i) {
    LineBreak();
    if (i < triangles) {
      Put("3;");
      corner(t[i].a, ","), corner(t[i].b, ","), corner(t[i].c, ";");
    } else {
      const Quadrangle& quad = q[i - triangles];
      Put("4;");
      corner(quad.a, ","), corner(quad.b, ","), corner(quad.c, ","), corner(quad.d, ";");
    }
    Separator(lastObject && i == triangles + quadrangles - 1);
  }
}

// sums needs one zeroed vector per point, as this only adds to them. A face with a corner out of
// range is passed over whole, whereas WriteFaceList still writes it with the corner replaced.
void XFileWriter::AddNormals(SceneObject* polygon, Vector* sums, Vector* faces) {
  const Vector* p = polygon->GetPoints();
  const int32_t n = polygon->GetPointCount();
  const int32_t triangles = polygon->GetTriangleCount();
  const int32_t count = triangles + polygon->GetQuadrangleCount();
  for (int32_t i = 0; i < count; ++i) {
    int32_t corners[4];
    int32_t k = 3;
    if (i < triangles) {
      const Triangle& t = polygon->GetTriangles()[i];
      corners[0] = t.a, corners[1] = t.b, corners[2] = t.c;
    } else {
      const Quadrangle& q = polygon->GetQuadrangles()[i - triangles];
      corners[0] = q.a, corners[1] = q.b, corners[2] = q.c, corners[3] = q.d;
      k = 4;
    }
    bool inside = true;
    for (int32_t c = 0; c < k; ++c) inside = inside && corners[c] >= 0 && corners[c] < n;
    if (!inside) continue;
    Vector ab, ac, normal;
    VectorSub(ab, p[corners[1]], p[corners[0]]);
    VectorSub(ac, p[corners[2]], p[corners[0]]);
    // Only the first edge is brought to length 1, so the cross product is as long as the third
    // corner's distance from that edge, and faces reaching farther out weigh more. Corners (0, 0,
    // 0), (2, 0, 0) and (0, 3, 0) give a normal of length 3.
    Vector::Normalized(ab, ab);
    VectorCross(normal, ab, ac);
    if (faces) faces[i] = normal;
    // A quadrangle's fourth corner has no part in the normal but receives it like the other three.
    for (int32_t c = 0; c < k; ++c) VectorAdd(sums[corners[c]], sums[corners[c]], normal);
  }
}

// Points stay in object space, since the enclosing frame places them. polygon supplies the
// geometry, while the material is looked up from source, because polygon may be a generator's
// temporary copy.
void XFileWriter::WriteMesh(SceneObject* polygon, SceneObject* source) {
  if (!HasMesh(polygon)) return;
  const int32_t n = polygon->GetPointCount();
  const int32_t faces = polygon->GetTriangleCount() + polygon->GetQuadrangleCount();
  const Vector* points = polygon->GetPoints();
  OpenBlock("Mesh");
  LineBreak();
  PutLong(n);
  Put(";");
  for (int32_t i = 0; i < n; ++i) {
    LineBreak();
    PutVector(Scaled(points[i]));
    Separator(i == n - 1);
  }
  LineBreak();
  LineBreak();
  PutLong(faces);
  Put(";");
  WriteFaceList(polygon, 0, true);
  if (settings_.saveNormals) {
    auto* sums = static_cast<Vector*>(MemAllocBlock(n * int32_t(sizeof(Vector)), kPointNormalTag));
    // Without the memory the normals block is left out and the save goes on.
    if (sums) {
      for (int32_t i = 0; i < n; ++i) sums[i] = Vector();
      AddNormals(polygon, sums, nullptr);
      OpenBlock("MeshNormals");
      LineBreak();
      PutLong(n);
      Put(";");
      for (int32_t i = 0; i < n; ++i) {
        LineBreak();
        Vector normal;
        // A point to which no face contributed has a sum of length 0, which has no direction; the
        // zero vector is written for it.
        if (Vector::Length(sums[i]) > 0.0f) Vector::Normalized(normal, sums[i]);
        PutVector(normal);
        Separator(i == n - 1);
      }
      LineBreak();
      LineBreak();
      PutLong(faces);
      Put(";");
      // There is one normal per point, in point order, so the vertex indices serve as normal
      // indices too.
      WriteFaceList(polygon, 0, true);
      CloseBlock();
      MemFreeBlock(&sums);
    }
  }
  if (settings_.exportTextures) {
    Tag* uvTag = nullptr;
    UVCoord* uvs = nullptr;
    int32_t temporary = 0;
    GetExportUVs(polygon, &uvTag, &uvs, &temporary, source);
    if (uvs) {
      OpenBlock("MeshTextureCoords");
      LineBreak();
      PutLong(n);
      Put(";");
      for (int32_t i = 0; i < n; ++i) {
        LineBreak();
        PutReal(uvs[i].u);
        Put(";");
        PutReal(uvs[i].v);
        Put(";");
        Separator(i == n - 1);
      }
      CloseBlock();
    }
    // A tag made only for this export is deleted here, after the last use of uvs; one that belongs
    // to the object is left alone.
    if (temporary && uvTag) uvTag->Delete(1);
  }
  // The list is optional: one declaring a material it does not give is refused by readers.
  if (ExportMaterialEntry* entry = FindMaterialEntry(GetInheritedMaterial(source))) {
    OpenBlock("MeshMaterialList");
    LineBreak();
    // One material and one face index, 0, stand for the whole mesh instead of an index per face.
    Put("1;");
    LineBreak();
    Put("1;");
    LineBreak();
    Put("0;;");
    WriteMaterial(entry);
    CloseBlock();
  }
  CloseBlock();
}

// Walks the tree parent first and marks each mesh object with the numbers of its first vertex and
// first face in the merged mesh. Two cubes of 8 points and 6 faces get the marks 0, 0 and 8, 6,
// and leave totals of 16 and 12. The marks must be set before the object's own counts are added.
void XFileWriter::CollectMeshes(SceneObject* first, int32_t* nv, int32_t* nf) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    MeshSource mesh(object);
    if (mesh.polygon && HasMesh(mesh.polygon)) {
      SetExportMark(object, *nv);
      SetExportMark2(object, *nf);
      *nv += mesh.polygon->GetPointCount();
      *nf += mesh.polygon->GetTriangleCount() + mesh.polygon->GetQuadrangleCount();
      // The source is stored, since a polygon copy is deleted with mesh at the end of this turn.
      meshes_.push_back(object);
    }
    CollectMeshes(object->GetDown(), nv, nf);
  }
}

// Runs visit(source, polygon, last) for every counted mesh object in order.
template <typename Visit>
void XFileWriter::ForEachMesh(Visit visit) {
  for (size_t i = 0; i < meshes_.size() && error_ == FILE_RESULT_OK; ++i) {
    Progress();
    // Generators are converted anew in each pass, so only one copy exists at a time; its counts
    // must match those CollectMeshes took.
    MeshSource mesh(meshes_[i]);
    if (!mesh.polygon) continue;
    LineBreak();
    Put("// ");
    Put(GetExportName(meshes_[i]));
    // The final object alone gets true, so that its last item can end the list with ';'.
    visit(meshes_[i], mesh.polygon, i + 1 == meshes_.size());
  }
}

void XFileWriter::WriteSingleMesh() {
  total_ = float(objectCount_ * ((settings_.saveNormals ? 5 : 3) + (settings_.exportTextures ? 1 : 0)));
  int32_t nv = 0, nf = 0;
  CollectMeshes(document_->GetFirstObject(), &nv, &nf);
  // Collecting reported no progress of its own, so its whole pass is added at once.
  counter_ += objectCount_;
  if (nv <= 2 || nf <= 1) return;
  OpenBlock("Mesh", "Vorlan_Mesh", "", kOwnName);
  Vector* sums = nullptr;
  Vector* faceNormals = nullptr;
  if (settings_.saveNormals) {
    sums = static_cast<Vector*>(MemAllocBlock(nv * int32_t(sizeof(Vector)), kPointNormalTag));
    faceNormals = static_cast<Vector*>(MemAllocBlock(nf * int32_t(sizeof(Vector)), kFaceNormalTag));
    for (int32_t i = 0; sums && i < nv; ++i) sums[i] = Vector();
  }
  auto global = [](SceneObject* source) {
    Matrix m;
    return source->GetGlobalMatrix(m);
  };
  LineBreak();
  PutLong(nv);
  Put(";");
  ForEachMesh([&](SceneObject* source, SceneObject* polygon, bool last) {
    const Matrix g = global(source);
    const int32_t n = polygon->GetPointCount();
    for (int32_t i = 0; i < n; ++i) {
      LineBreak();
      Vector w;
      // World space comes first, then the factor: a point at x 1 in an unrotated object at x 300
      // is written as 3.01 with factor 100.
      PutVector(Scaled(MatrixMulVector(w, g, polygon->GetPoints()[i])));
      Separator(last && i == n - 1);
    }
  });
  LineBreak();
  LineBreak();
  PutLong(nf);
  Put(";");
  // Shared by the mesh faces and the normal faces, as the normals are numbered like the vertices.
  auto faces = [&](SceneObject* source, SceneObject* polygon, bool last) {
    WriteFaceList(polygon, GetExportMark(source), last);
  };
  ForEachMesh([&](SceneObject* source, SceneObject* polygon, bool last) {
    faces(source, polygon, last);
    // Each object adds into its own stretch of sums, starting at its first vertex, so the normals
    // of different objects do not mix.
    if (sums && faceNormals) AddNormals(polygon, sums + GetExportMark(source), faceNormals + GetExportMark2(source));
  });
  if (sums && faceNormals) {
    OpenBlock("MeshNormals");
    LineBreak();
    PutLong(nv);
    Put(";");
    ForEachMesh([&](SceneObject* source, SceneObject* polygon, bool last) {
      const Matrix g = global(source);
      const int32_t n = polygon->GetPointCount();
      for (int32_t i = 0; i < n; ++i) {
        LineBreak();
        Vector normal, turned;
        const Vector& sum = sums[GetExportMark(source) + i];
        if (Vector::Length(sum) > 0.0f) Vector::Normalized(normal, sum);
        // The sum is in object space. Turning it by the three axes, without the offset, makes a
        // world direction of it; a direction has no position to move.
        VectorMulReal(turned, g.v1, normal.x);
        Vector part;
        VectorAdd(turned, turned, VectorMulReal(part, g.v2, normal.y));
        VectorAdd(turned, turned, VectorMulReal(part, g.v3, normal.z));
        PutVector(turned);
        Separator(last && i == n - 1);
      }
    });
    LineBreak();
    LineBreak();
    PutLong(nf);
    Put(";");
    ForEachMesh(faces);
    LineBreak();
    CloseBlock();
  }
  MemFreeBlock(&sums);
  MemFreeBlock(&faceNormals);
  if (settings_.exportTextures) {
    OpenBlock("MeshTextureCoords");
    LineBreak();
    PutLong(nv);
    Put(";");
    ForEachMesh([&](SceneObject* source, SceneObject* polygon, bool last) {
      Tag* uvTag = nullptr;
      UVCoord* uvs = nullptr;
      int32_t temporary = 0;
      GetExportUVs(polygon, &uvTag, &uvs, &temporary, source);
      const int32_t n = polygon->GetPointCount();
      for (int32_t i = 0; i < n; ++i) {
        LineBreak();
        if (uvs) {
          PutReal(uvs[i].u);
          Put(";");
          PutReal(uvs[i].v);
          Put(";");
        } else {
          // An object without coordinates still fills its places, as the list must hold nv entries
          // in vertex order.
          Put("0.0;0.0;");
        }
        Separator(last && i == n - 1);
      }
      if (temporary && uvTag) uvTag->Delete(1);
    });
    CloseBlock();
  }
  OpenBlock("MeshMaterialList");
  LineBreak();
  // One more than the document's materials, for the fallback material at index 0.
  PutLong(materials_.GetCount() + 1);
  Put(";");
  LineBreak();
  PutLong(nf);
  Put(";");
  ForEachMesh([&](SceneObject* source, SceneObject* polygon, bool last) {
    int32_t index = -1;
    FindMaterialEntry(GetInheritedMaterial(source), &index);
    const int32_t count = polygon->GetTriangleCount() + polygon->GetQuadrangleCount();
    for (int32_t i = 0; i < count; ++i) {
      LineBreak();
      // The initial -1 gives 0, the fallback; entry 0 gives 1 and entry 1 gives 2. The definitions
      // below must therefore start with NONE and follow the order of materials_.
      PutLong(index + 1);
      Separator(last && i == count - 1);
    }
  });
  LineBreak();
  OpenBlock("Material", "NONE", kMaterialPrefix, kOwnName);
  for (const char* line : {"1.0;1.0;1.0;1.0;;", "1.0;", "0.0;0.0;0.0;;", "0.0;0.0;0.0;;"}) {
    LineBreak();
    Put(line);
  }
  CloseBlock();
  // Nothing was defined earlier in this mode, so these calls write full definitions, not
  // references.
  for (int32_t i = 0; i < materials_.GetCount(); ++i) {
    WriteMaterial(static_cast<ExportMaterialEntry*>(materials_.Get(i)));
    LineBreak();
  }
  CloseBlock();
  CloseBlock();
}

}  // namespace

// Supplies only the writer class; creating the file and handing over its handle are left to
// SaveTextExport.
FileResult SaveDirectX(FileContext* context) {
  return SaveTextExport<XFileWriter>(context, 1);
}

}  // namespace vorlan
