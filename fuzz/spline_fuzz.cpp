// Arbitrary bytes as a stored spline: its record, points and cache tags of any
// counts, as a file can hand them over before or without the rebuild that
// follows loading. Byte 0 is the point count, byte 1 the coefficient count,
// byte 2 the tangent count, byte 3 the flags (1: Update after reading, 2: build
// the length table, 4: edit in a document); the rest is the stream, which also
// feeds the length and active-element tags. Everything the other subsystems
// call is then evaluated at parameters read from the stream, and with flag 4
// the spline is drawn and edited with the mouse as the active object.
#include <cstdint>
#include <string>

#include "fuzz_file_support.h"
#include "geometry/spline/intermediate_points.h"
#include "geometry/spline/path_frames.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_length.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_tags.h"
#include "platform/os/file_table.h"
#include "scene/files/data_stream.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/files/file_reader.h"
#include "scene/index_selection.h"
#include "scene/list_node.h"
#include "scene/tags/tag.h"
#include "scene/view_draw.h"

namespace {

using namespace vorlan;

// Enough for every mode, small enough that one input stays fast.
constexpr int32_t kMostListPoints = 20000;

void Evaluate(SceneObject* spline, float t) {
  Vector sink = GetSplinePos(spline, t);
  sink.Add(GetSplineTangent(spline, t));
  (void)SplineNaturalToUniform(spline, t);
  (void)GetSplineSegmentLength(spline, -1, spline->GetPointCount() + 1);
  (void)sink;
  const Matrix identity;
  (void)GetRailFrame(spline, spline, t, 0.0f, t, identity, identity);
}

// A pane of one pixel per unit that draws nothing.
class NullPane : public ViewDraw {
 public:
  void DrawBoundingBox(SceneObject*, Matrix, int32_t, int32_t) override {}
  void SetColor(float, float, float) override {}
  Vector& GetObjectColor(Vector& out, SceneObject*, Material*) override {
    out = Vector();
    return out;
  }
};

// A window coordinate from a stream real; 0 for what no window has.
int32_t Pixel(float v) {
  return v > -1000.0f && v < 1000.0f ? int32_t(v) : 0;
}

// Draws and edits the spline in point mode at window positions from ts, with
// the grabbed handle read from the stream.
void EditInDocument(SplineObject* spline, const float* ts, const SplineActiveElementData& grabbed) {
  Document document;
  document.InsertObject(spline, nullptr, nullptr, 0);
  document.SetToolMode(5);
  spline->SetFlag(NODE_ACTIVE_OBJECT);
  if (auto* active = static_cast<SplineActiveElementData*>(spline->GetTagData(TAG_SPLINE_ACTIVE_ELEMENT, 0))) {
    *active = grabbed;
  }
  SceneObject* source = spline->Clone(0, nullptr, 0);
  NullPane pane;
  const Matrix identity;
  const int32_t x = Pixel(ts[0]), y = Pixel(ts[1]);
  int32_t mode = 5;
  spline->Draw(&pane, nullptr, nullptr, identity, nullptr, nullptr);
  (void)spline->HitTest(x, y, identity, &pane);
  spline->SelectRect(&pane, -x, -y, x, y, 0, mode);
  spline->MouseDown(&pane, x, y, 1, &mode);
  spline->DoubleClick(nullptr, &pane, x, y, mode);
  if (source) spline->ApplyTransform(source, identity, 0, 1, mode);
  spline->AddElementAt(&pane, y, x, &mode, 0);
  spline->Draw(&pane, nullptr, nullptr, identity, nullptr, nullptr);
  if (source) spline->ApplyTransform(source, identity, 1, 0, mode);
  spline->DeleteElement(Pixel(ts[2]), mode);
  spline->SelectAll(mode);
  spline->DeleteSelected(mode);
  if (source) source->Delete(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int32_t registered = RegisterDataTagTypes() + RegisterSplineTypes();
  (void)registered;
  if (size < 4) return 0;
  const int32_t points = data[0];
  const int32_t coefficients = data[1];
  const int32_t tangents = data[2];
  const int32_t flags = data[3];

  const std::string& input = FuzzInputPath("input.bin");
  if (!WriteFuzzInput(input, data + 4, size - 4)) return 0;
  SplineObject* spline = CreateSplineObject("fuzz", points);
  if (!spline) return 0;
  float ts[4] = {0.0f, 0.5f, 1.0f, -1.0f};
  SplineActiveElementData grabbed;
  FileHandle file = FileOpen(input.c_str(), FILE_READ, 0);
  if (file) {
    FileReader stream;
    if (stream.Open(file, int32_t(size - 4), FileReader::kMinBuffer, 0)) {
      spline->ReadData(&stream, 0, nullptr);
      spline->GetTag(TAG_POINT)->Read(&stream, 0, nullptr);
      if (Tag* tag = spline->MakeTag(TAG_SPLINE_COEFFICIENT, coefficients, nullptr)) tag->Read(&stream, 0, nullptr);
      if (Tag* tag = spline->MakeTag(TAG_TANGENT, tangents, nullptr)) tag->Read(&stream, 0, nullptr);
      if (Tag* tag = spline->MakeTag(TAG_SPLINE_LENGTH, coefficients, nullptr)) tag->Read(&stream, 0, nullptr);
      if (Tag* tag = spline->MakeTag(TAG_SPLINE_ACTIVE_ELEMENT, 0, nullptr)) tag->Read(&stream, 0, nullptr);
      stream.ReadLong(&grabbed.active);
      stream.ReadLong(&grabbed.which);
      stream.ReadLong(&grabbed.index);
      for (float& t : ts) stream.ReadReal(&t);
    }
    FileClose(file);
  }
  if (flags & 1) spline->Update();
  if (flags & 2) InitSplineLength(spline);

  for (float t : ts) Evaluate(spline, t);
  if (CountIntermediatePoints(spline) <= kMostListPoints) {
    IntermediatePointList list;
    GetIntermediatePoints(spline, &list, -1, 1, 1);
    FreeIntermediatePoints(&list);
  }
  PathFrames* frames = BuildPathFrames(spline);
  for (float t : ts) (void)GetPathFrame(frames, t);
  FreePathFrames(&frames);
  if (flags & 4) {
    EditInDocument(spline, ts, grabbed);  // the document frees it
  } else {
    spline->Delete(1);
  }
  return 0;
}
