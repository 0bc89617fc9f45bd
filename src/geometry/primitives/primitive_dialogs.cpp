/*
 * Shows the parameters of a create command in a modal dialog and writes the confirmed values into
 * the command's defaults record. A static table of fields, whose pointers lead into one global
 * record, is wrapped by Layout and passed to RunPrimitiveDialog, which hands the record to the
 * dialog and opens it. InitValues walks the table to fill the controls; OnCommand walks it again
 * on OK, reading and checking as it goes. The order of a table is therefore the order of the
 * checks, and a field can take its lower limit from a length read before it.
 */
#include "geometry/primitives/primitive_dialogs.h"

#include "geometry/polygon/command_defaults.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

using enum RangeCheck;
// The limit itself is allowed: 10000000 passes, 10000001 is refused.
constexpr double kMaxLength = 10000000.0;

// OnCommand checks a name by its length alone, so the comparison and both limits stay empty here.
PrimitiveField Name(CommandDefaults& record) {
  return {1006, FIELD_NAME, record.name, {}, 0.0, 0.0};
}
// The lower limit is exclusive, so a length of 0 is refused.
PrimitiveField Length(int32_t item, float& value) {
  return {item, FIELD_LENGTH, &value, kAboveAtMost, 0.0, kMaxLength};
}
// The limits are doubles to share one field type with the lengths; an int32_t converts to double
// exactly, so no count is blurred.
PrimitiveField Count(int32_t item, int32_t& value, RangeCheck compare, double low, double high) {
  return {item, FIELD_COUNT, &value, compare, low, high};
}
PrimitiveField Check(int32_t item, int32_t& value) {
  return {item, FIELD_CHECK, &value, {}, 0.0, 0.0};
}

// N is deduced from the array, so the count cannot drift from the table. Record has to be the
// concrete type rather than its CommandDefaults base, because sizeof(Record) is the size handed to
// SetData.
template <class Record, size_t N>
PrimitiveDialogLayout Layout(int32_t templateId, Record& record, const PrimitiveField (&fields)[N]) {
  return {templateId, &record, int32_t(sizeof(Record)), fields, int32_t(N)};
}

// Name, width 1029 and height 1030 of the triangle, pyramid and rectangle.
template <int32_t TemplateId>
int32_t RunWidthHeightDialog(WidthHeightDefaults& record, Document* document, DialogWindow* parent) {
  // Each TemplateId has its own static table, filled from the record of the first call. A template
  // id must therefore stay paired with one record; a second record under the same id would still
  // edit the first.
  static const PrimitiveField fields[] = {Name(record), Length(1029, record.width), Length(1030, record.height)};
  return RunPrimitiveDialog(Layout(TemplateId, record, fields), document, parent);
}

}  // namespace

// Only a reference to the layout is kept, so the layout must outlive the dialog. The temporary
// made by Layout does, as it lives until the RunPrimitiveDialog call it is passed to has returned.
PrimitiveDialog::PrimitiveDialog(const PrimitiveDialogLayout& layout) : ValueDialog(layout.templateId), layout_(layout) {}

// Closing here, before the base destructor starts, means that a virtual call made while closing
// still reaches this class.
PrimitiveDialog::~PrimitiveDialog() {
  Close();
}

int32_t PrimitiveDialog::InitValues() {
  for (int32_t i = 0; i < layout_.count; ++i) {
    const PrimitiveField& f = layout_.fields[i];
    switch (f.kind) {
      case FIELD_NAME: SetString(f.item, static_cast<const char*>(f.value)); break;
      case FIELD_LENGTH:
      case FIELD_METER: SetMeter(f.item, *static_cast<const float*>(f.value)); break;
      case FIELD_COUNT: SetLongText(f.item, *static_cast<const int32_t*>(f.value)); break;
      case FIELD_CHECK: SetCheck(f.item, *static_cast<const int32_t*>(f.value)); break;
      case FIELD_PERCENT: SetPercent(f.item, *static_cast<const float*>(f.value)); break;
    }
  }
  return 1;
}

int32_t PrimitiveDialog::OnCommand(int32_t id) {
  // Other commands, Cancel included, read nothing from the controls.
  if (id != kIdOk) return 1;
  // A failed check leaves the result 9999, which makes every later check do
  // nothing, so the first failure is the one reported.
  float previous = 0.0f;
  for (int32_t i = 0; i < layout_.count; ++i) {
    const PrimitiveField& f = layout_.fields[i];
    // For the torus, a pipe radius of 80 read just before makes 80 the lower limit of the ring
    // radius, so 79 is refused and 80 passes.
    const double low = f.lowIsPrevious ? double(previous) : f.low;
    // The cast is made for each kind of field, but the pointer is only followed for the kinds that
    // store a float.
    auto* real = static_cast<float*>(f.value);
    switch (f.kind) {
      case FIELD_NAME: CheckString(f.item, static_cast<char*>(f.value), kCommandNameLength); break;
      case FIELD_LENGTH: CheckReal(f.item, real, f.compare, low, f.high); break;
      case FIELD_METER: CheckMeter(f.item, real, f.compare, low, f.high); break;
      case FIELD_COUNT: CheckLong(f.item, static_cast<int32_t*>(f.value), f.compare, low, f.high); break;
      case FIELD_PERCENT: CheckPercent(f.item, real, f.compare, low, f.high); break;
      case FIELD_CHECK: {
        int32_t state = 0;
        GetCheck(f.item, &state);
        *static_cast<int32_t*>(f.value) = state ? 1 : 0;
        break;
      }
    }
    // Counts, percentages, names and check boxes leave the remembered length alone, so they may
    // stand between the two fields that depend on each other.
    if (f.kind == FIELD_LENGTH || f.kind == FIELD_METER) previous = *real;
  }
  // The answer is 1 after a refused entry too; the outcome travels in the dialog's result, not in
  // this value.
  return 1;
}

int32_t RunPrimitiveDialog(const PrimitiveDialogLayout& layout, Document* document, DialogWindow* parent) {
  // With the dialogs off the command goes on with the record as it stands, without any range
  // check.
  if (!OptionDialogsOn()) return 1;
  PrimitiveDialog dialog(layout);
  Application* application = GetApplication();
  // A local that SetData gets by address; it stays alive until the modal run is over. Without a
  // document a null pointer is passed instead.
  const int32_t fps = document ? document->GetFps() : 0;
  // When the data cannot be set the window is never opened, and 0 stops the command.
  if (!dialog.SetData(layout.record, layout.size, document ? &fps : nullptr,
                      application ? &application->preferences.units : nullptr, true)) {
    return 0;
  }
  dialog.OpenModal(parent);
  return dialog.IsOk();
}

int32_t RunFractalDialog(Document* document, DialogWindow* parent) {
  FractalDefaults& r = fractalDefaults;
  // The subdivisions exclude both ends, so 1 to 10 are accepted. The limits of the percentage
  // apply to the number as typed, while the record gets the fraction: 100 is accepted and stored
  // as 1.0.
  static const PrimitiveField fields[] = {
      Name(r),
      {1060, FIELD_METER, &r.length, kAboveAtMost, 0.0, kMaxLength},
      {1030, FIELD_METER, &r.height, kAboveAtMost, 0.0, kMaxLength},
      Count(1038, r.subdivisions, kBetween, 0, 11),
      {1062, FIELD_PERCENT, &r.startValue, kWithin, 0.0, 100.0},
  };
  return RunPrimitiveDialog(Layout(149, r, fields), document, parent);
}

int32_t RunFigureDialog(Document* document, DialogWindow* parent) {
  FigureDefaults& r = figureDefaults;
  // Unlike the other lengths the size includes its lower limit: 1 passes and 0.5 is refused.
  static const PrimitiveField fields[] = {Name(r), {1059, FIELD_LENGTH, &r.size, kWithin, 1.0, kMaxLength}};
  return RunPrimitiveDialog(Layout(148, r, fields), document, parent);
}

int32_t RunTrianglePrimitiveDialog(Document* document, DialogWindow* parent) {
  return RunWidthHeightDialog<125>(triangleDefaults, document, parent);
}

int32_t RunPlaneDialog(Document* document, DialogWindow* parent) {
  PlaneDefaults& r = planeDefaults;
  // The lower limit 0 is exclusive, so a plane has at least one segment each way.
  static const PrimitiveField fields[] = {
      Name(r), Length(1029, r.width), Length(1033, r.depth),
      Count(1031, r.widthSegments, kAboveAtMost, 0, 21840), Count(1032, r.depthSegments, kAboveAtMost, 0, 21840)};
  return RunPrimitiveDialog(Layout(126, r, fields), document, parent);
}

int32_t RunConeDialog(Document* document, DialogWindow* parent) {
  ConeDefaults& r = coneDefaults;
  // The exclusive limit 2 makes 3 the smallest segment count.
  static const PrimitiveField fields[] = {Name(r), Length(1003, r.radius), Length(1030, r.height),
                                          Count(1034, r.segments, kAboveAtMost, 2, 32760), Check(1035, r.base)};
  return RunPrimitiveDialog(Layout(127, r, fields), document, parent);
}

int32_t RunPyramidDialog(Document* document, DialogWindow* parent) {
  return RunWidthHeightDialog<130>(pyramidDefaults, document, parent);
}

int32_t RunTorusDialog(Document* document, DialogWindow* parent) {
  TorusDefaults& r = torusDefaults;
  // The pipe radius has to come directly before the ring radius, whose last member, 1, takes the
  // length just read as its lower limit. Both segment counts start at 3.
  static const PrimitiveField fields[] = {
      Name(r),
      Length(1039, r.pipeRadius),
      {1037, FIELD_LENGTH, &r.ringRadius, kWithin, 0.0, kMaxLength, 1},
      Count(1038, r.ringSegments, kAboveAtMost, 2, 10920),
      Count(1040, r.pipeSegments, kAboveAtMost, 2, 10920),
  };
  return RunPrimitiveDialog(Layout(131, r, fields), document, parent);
}

int32_t RunDiscDialog(Document* document, DialogWindow* parent) {
  RadiusSegmentsDefaults& r = discDefaults;
  static const PrimitiveField fields[] = {Name(r), Length(1003, r.radius),
                                          Count(1034, r.segments, kAboveAtMost, 2, 32760)};
  return RunPrimitiveDialog(Layout(132, r, fields), document, parent);
}

int32_t RunRectangleDialog(Document* document, DialogWindow* parent) {
  return RunWidthHeightDialog<134>(rectangleDefaults, document, parent);
}

int32_t RunCubeDialog(Document* document, DialogWindow* parent) {
  CubeDefaults& r = cubeDefaults;
  static const PrimitiveField fields[] = {Name(r), Length(1047, r.edgeLength), Check(1042, r.separateSurfaces)};
  return RunPrimitiveDialog(Layout(135, r, fields), document, parent);
}

int32_t RunCuboidDialog(Document* document, DialogWindow* parent) {
  CuboidDefaults& r = cuboidDefaults;
  static const PrimitiveField fields[] = {Name(r), Length(1050, r.x), Length(1051, r.y), Length(1052, r.z)};
  return RunPrimitiveDialog(Layout(326, r, fields), document, parent);
}

int32_t RunCylinderDialog(Document* document, DialogWindow* parent) {
  CylinderDefaults& r = cylinderDefaults;
  // The segments come first here, so a bad count is reported before a bad radius or height.
  static const PrimitiveField fields[] = {Name(r), Count(1034, r.segments, kAboveAtMost, 2, 21840),
                                          Length(1003, r.radius), Length(1030, r.height), Check(1043, r.caps)};
  return RunPrimitiveDialog(Layout(136, r, fields), document, parent);
}

int32_t RunSurfaceSphereDialog(Document* document, DialogWindow* parent) {
  RadiusSegmentsDefaults& r = sphereDefaults;
  // This range includes both ends, so 4 is the smallest count, where the disc with the same record
  // type starts at 3.
  static const PrimitiveField fields[] = {Name(r), Length(1003, r.radius),
                                          Count(1034, r.segments, kWithin, 4, 1000000)};
  return RunPrimitiveDialog(Layout(351, r, fields), document, parent);
}

}  // namespace vorlan
