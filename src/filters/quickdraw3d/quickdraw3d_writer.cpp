// Writing a document as a QuickDraw 3D metafile in the text form: every polygon
// object (and every object that makes one) as Meshes in world coordinates, each
// in a group with an attribute set of the diffuse colour its material shows. An object
// with more points than the "Maximum" setting goes out as several Meshes, its
// faces kept whole; "Save Textures" adds a UV pair for every point.
#include <vector>

#include "filters/kit/bounded_strings.h"
#include "filters/kit/export_identifiers.h"
#include "filters/kit/export_meshes.h"
#include "filters/kit/export_names.h"
#include "filters/kit/export_text_output.h"
#include "filters/kit/material_routines.h"
#include "filters/kit/progress_percent.h"
#include "filters/kit/written_points.h"
#include "filters/scene_formats.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/gui/dialog_window.h"
#include "materials/standard_material.h"
#include "platform/math/matrix.h"
#include "platform/os/file_table.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/uv_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kOutputFlush = 1000;

QuickDraw3DSettings SettingsOf(const FileContext* context) {
  const FilterSettings* settings = ContextFilterSettings(context);
  return settings ? settings->quickDraw3D : QuickDraw3DSettings{};
}

// The faces of one Mesh: its own point numbering and the source points.
struct MeshPart {
  std::vector<int32_t> points;  // source index of each point of the part
  std::vector<int32_t> faces;   // a corner count, then its part indices
  int32_t faceCount = 0;
};

class Qd3dWriter : public ExportTextOutput {
 public:
  Qd3dWriter(FileContext* context, FileHandle file)
      : ExportTextOutput(file, kOutputFlush), context_(context), settings_(SettingsOf(context)) {}

  bool Allocate() { return AllocateOutput(); }
  FileResult Write();

 private:
  void PutReal(float value);
  void PutReals(const float* values, int32_t count);
  void WriteMesh(SceneObject* mesh, SceneObject* source);
  void WritePart(const MeshPart& part, SceneObject* source, const Vector* world, const UVCoord* uvs);

  FileContext* context_;
  QuickDraw3DSettings settings_;
  float progressTotal_ = 0.0f;
  int32_t progressCounter_ = 0;
};

// Every float with the digits that read back to it, so that a file read and
// written again is the same file.
void Qd3dWriter::PutReal(float value) {
  char text[kShortestRealText];
  ShortestRealText(value, text);
  Put(text);
}

void Qd3dWriter::PutReals(const float* values, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) Put(" ");
    PutReal(values[i]);
  }
}

FileResult Qd3dWriter::Write() {
  Document* document = context_->document;
  int32_t objectCount = 0;
  Put("3DMetafile ( 1 6 Normal tableofcontents0> )\n# written by Vorlan\n\n");
  if (!MakeUniqueNames(document, kExportNameLimitText, &objectCount)) {
    RemoveExportNames(document);
    return FILE_RESULT_MEMORY;
  }
  progressTotal_ = float(objectCount);
  ForEachExportMesh(
      document->GetFirstObject(), context_->progress, progressTotal_, &progressCounter_,
      [this](SceneObject* mesh, SceneObject* object) { WriteMesh(mesh, object); },
      [this] { return error_ != FILE_RESULT_OK; });
  Flush();
  RemoveExportNames(document);
  return error_;
}

void Qd3dWriter::WriteMesh(SceneObject* mesh, SceneObject* source) {
  const int32_t count = mesh->GetPointCount();
  const Vector* point = mesh->GetPoints();
  if (!point || count < 1) return;
  Matrix global;
  source->GetGlobalMatrix(global);
  // World coordinates over the factor, z mirrored: what the reader undoes.
  std::vector<Vector> world(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    Vector w;
    MatrixMulVector(w, global, point[i]);
    Vector::Divided(w, w, settings_.factor);
    world[i] = Vector(w.x, w.y, -w.z);
  }
  Tag* uvTag = nullptr;
  UVCoord* uvs = nullptr;
  int32_t temporary = 0;
  if (settings_.saveTextures) GetExportUVs(mesh, &uvTag, &uvs, &temporary, source);

  // Faces in order into parts of at most "Maximum" points; a face is never split.
  const int32_t maximum = settings_.maximum > 0 ? settings_.maximum : 1;
  std::vector<int32_t> local(static_cast<size_t>(count), -1);
  MeshPart part;
  auto flush = [&]() {
    if (part.faceCount > 0) WritePart(part, source, world.data(), uvs);
    for (int32_t index : part.points) local[index] = -1;
    part = MeshPart{};
  };
  auto addFace = [&](const int32_t* corners, int32_t k) {
    int32_t added = 0;
    for (int32_t i = 0; i < k; ++i) added += local[corners[i]] < 0 ? 1 : 0;
    if (!part.points.empty() && int32_t(part.points.size()) + added > maximum) flush();
    part.faces.push_back(k);
    for (int32_t i = 0; i < k; ++i) {
      if (local[corners[i]] < 0) {
        local[corners[i]] = int32_t(part.points.size());
        part.points.push_back(corners[i]);
      }
      part.faces.push_back(local[corners[i]]);
    }
    ++part.faceCount;
  };
  const Triangle* t = mesh->GetTriangles();
  for (int32_t i = 0; t && i < mesh->GetTriangleCount(); ++i) {
    if (!ElementInRange(t[i], count)) continue;
    const int32_t corners[3] = {t[i].a, t[i].b, t[i].c};
    addFace(corners, 3);
  }
  const Quadrangle* q = mesh->GetQuadrangles();
  for (int32_t i = 0; q && i < mesh->GetQuadrangleCount(); ++i) {
    if (!ElementInRange(q[i], count)) continue;
    const int32_t corners[4] = {q[i].a, q[i].b, q[i].c, q[i].d};
    addFace(corners, 4);
  }
  flush();
  if (temporary && uvTag) uvTag->Delete(1);
}

void Qd3dWriter::WritePart(const MeshPart& part, SceneObject* source, const Vector* world, const UVCoord* uvs) {
  if (const char* name = GetExportName(source)) {
    char identifier[kExportNameBytes + 8];
    CopyStringBounded(identifier, name, int32_t(sizeof identifier));
    MakeIdentifier(identifier, int32_t(sizeof identifier));
    Put("# ");
    Put(identifier);
    Put("\n");
  }
  Put("BeginGroup ( DisplayGroup ( ) )\n");
  Material* material = GetInheritedMaterial(source);
  if (material) {
    // The colour the material shows: its brightness and texture taken in,
    // black when its Color channel is off.
    Vector color;
    if (material->HasChannel(CHANNEL_COLOR)) material->GetChannelColor(&color, CHANNEL_COLOR);
    Put("Container (\nAttributeSet ( )\nDiffuseColor ( ");
    PutReals(&color.x, 3);
    Put(" )\n)\n");
  }
  Put("Container (\nMesh (\n");
  PutLong(int32_t(part.points.size()));
  Put("\n");
  for (int32_t index : part.points) {
    PutReals(&world[index].x, 3);
    Put("\n");
  }
  PutLong(part.faceCount);
  Put(" 0\n");
  for (size_t at = 0; at < part.faces.size();) {
    const int32_t k = part.faces[at++];
    PutLong(k);
    for (int32_t i = 0; i < k; ++i) {
      Put(" ");
      PutLong(part.faces[at++]);
    }
    Put("\n");
  }
  Put(")\n");
  if (uvs) {
    Put("VertexAttributeSetList ( ");
    PutLong(int32_t(part.points.size()));
    Put(" Exclude 0\n");
    for (int32_t index : part.points) {
      // The format's v runs up from the picture's bottom row, ours down from its top.
      const float uv[2] = {uvs[index].u, 1.0f - uvs[index].v};
      Put("SurfaceUV ( ");
      PutReals(uv, 2);
      Put(" )\n");
    }
    Put(")\n");
  }
  Put(")\nEndGroup ( )\n\n");
}

}  // namespace

FileResult SaveQuickDraw3D(FileContext* context) {
  return SaveTextExport<Qd3dWriter>(context, context ? context->mode : 0);
}

}  // namespace vorlan
