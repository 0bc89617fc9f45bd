/*
 * Fills three columns of fields from the active document and, on Apply, reads them back and
 * changes the document. Refresh asks ComputeCoordinates for the values and column modes, and
 * SetFields turns those into captions, texts and enabled states. Apply goes the other way:
 * GetFields parses and checks the text, then ApplyCoordinates does the work. The coordinate and
 * size modes live in the layout record, which both directions read, so a changed selection has to
 * be stored there before the fields are refilled. Document events come in through EventHook and
 * refill everything.
 */
#include "managers/coordinates/coordinates_manager.h"

#include <cstdio>

#include "platform/gui/key_state.h"
#include "platform/gui/virtual_keys.h"
#include "platform/os/event_list.h"
#include "platform/os/res_string.h"
#include "resources/command_ids.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

using enum RangeCheck;

// Both ends of the limits count.
constexpr const char* kUnused = "--";

constexpr int32_t kColumn1[] = {CoordinatesManager::ITEM_POSITION_X,
                                CoordinatesManager::ITEM_POSITION_Y,
                                CoordinatesManager::ITEM_POSITION_Z};
// The ids of a column do not follow one another (1030, 107 and 1135 here), so SetColumn walks a
// table and does not count up from the first.
constexpr int32_t kColumn2[] = {CoordinatesManager::ITEM_SIZE_X, CoordinatesManager::ITEM_SIZE_Y,
                                CoordinatesManager::ITEM_SIZE_Z};
constexpr int32_t kColumn3[] = {CoordinatesManager::ITEM_HEADING, CoordinatesManager::ITEM_PITCH,
                                CoordinatesManager::ITEM_BANK};

// Indexes of the captions (strings 6271 on).
enum : int32_t {
  // Each value indexes captions_ and is also the distance from kFirstCaption: 3 stands for string
  // 6271 + 3 = 6274. All must stay below kCaptionCount.
  CAPTION_POSITION = 3,
  CAPTION_SIZE = 4,
  CAPTION_DIRECTION = 5,
  CAPTION_SCALE = 6,
  CAPTION_OFFSET = 8,
  CAPTION_ZOOM = 9,
  CAPTION_FOCUS = 10,
};

// Null when there is no application yet; the pointer leads into the live preferences and is not a
// copy.
const UnitSettings* ApplicationUnits() {
  Application* application = GetApplication();
  return application ? &application->preferences.units : nullptr;
}

}  // namespace

// A record passed in is used in place, not copied or owned, so it must outlive the window. Without
// one the window falls back on its own.
CoordinatesManager::CoordinatesManager(CoordinatesManagerHost* host, CoordinatesLayout* record)
    : PictureDialog(kCoordinatesManagerTemplate), host_(host), layout_(record ? record : &own_) {}

// Closing here, while the object is still a CoordinatesManager, keeps this class's overrides in
// reach; from a base class destructor virtual calls would no longer get to them.
CoordinatesManager::~CoordinatesManager() {
  Close();
}

void CoordinatesManager::SetUnitsFrom(Document* document) {
  const int32_t fps = document->GetFps();
  SetUnits(&fps, ApplicationUnits());
}

// An open window is only brought to the front, keeping what is typed in it. Null means the data or
// the widget could not be set up, and then the stored placement stays untouched.
QWidget* CoordinatesManager::Open() {
  if (IsOpen()) {
    ToFront();
    return GetHwnd();
  }
  Document* document = ActiveDocument();
  // Without a document there is no frame rate to take, so 25 stands in.
  const int32_t fps = document ? document->GetFps() : 25;
  if (!SetData(nullptr, 0, &fps, ApplicationUnits(), false)) return nullptr;
  QWidget* widget = PictureDialog::Open();
  if (!widget) return nullptr;
  layout_->placement.valid = 1;
  // The window keeps its own size.
  WindowPlacement::Apply(this, layout_->placement, false);
  Show(true);
  return widget;
}

// Also runs on document events, so it must be repeatable: it reloads the captions and takes both
// selections from the layout. The size mode selection is set only here, while Refresh sets the
// coordinate mode again.
int32_t CoordinatesManager::InitValues() {
  for (int32_t i = 0; i < kCaptionCount; ++i) {
    char text[kResStringSize];
    LoadResString(kFirstCaption + i, text);
    std::snprintf(captions_[i], kCaptionSize, "%.31s", text);
  }
  SetSelection(ITEM_COORDINATE_MODE, layout_->coordinateMode);
  SetSelection(ITEM_SIZE_MODE, layout_->sizeMode);
  Refresh();
  return 1;
}

// Never refuses to close. The placement is stored first and marked invalid afterwards, so that
// storing cannot overwrite the mark.
int32_t CoordinatesManager::CanClose() {
  StoreLayout();
  // A window the user closed stays closed at the next start.
  layout_->placement.valid = 0;
  return 1;
}

int32_t CoordinatesManager::BeginEvent() {
  if (host_) host_->StopDrawing();
  if (Application* application = GetApplication()) application->optionDialogs = 1;
  return 1;
}

// Reacts to levels from REDRAW_ALL to ALL_CHANGED, both included, and answers 0 to the rest.
// Refilling replaces typed values that were not applied yet.
int32_t CoordinatesManager::EventHook(int32_t level, int32_t, int32_t) {
  if (!IsOpen() || level < REDRAW_ALL || level > ALL_CHANGED) return 0;
  // The init operation refreshes the fields as well.
  InitValues();
  return 1;
}

int32_t CoordinatesManager::Command(int32_t id) {
  // Closing is Cancel without a record to restore.
  return ValueDialog::Command(id == command_ids::kClose ? 2 : id);
}

int32_t CoordinatesManager::OnCommand(int32_t id) {
  switch (id) {
    case ITEM_APPLY:
      Apply();
      // A modeless window stays open.
      FailCheck();
      break;
    case ITEM_SIZE_MODE:
      // Stored before Refresh, which reads the mode from the layout and not from the box.
      layout_->sizeMode = GetSelection(ITEM_SIZE_MODE);
      Refresh();
      break;
    case ITEM_COORDINATE_MODE:
      layout_->coordinateMode = GetSelection(ITEM_COORDINATE_MODE);
      Refresh();
      break;
    // The id that Command puts in place of the close command; it must not fall through to the
    // host.
    case 2:
      break;
    default:
      if (host_) host_->ForwardCommand(id);
      break;
  }
  return 1;
}

// The coordinate mode goes in by address because the computation may replace it: a tool that knows
// only object coordinates turns World into Object. The result is stored and shown, so that a later
// Apply uses the mode the fields were computed in.
void CoordinatesManager::Refresh() {
  Document* document = IsOpen() ? ActiveDocument() : nullptr;
  if (!document) return;
  SetUnitsFrom(document);
  int32_t coordinateMode = layout_->coordinateMode;
  const CoordinatesShown shown = ComputeCoordinates(document, &coordinateMode, layout_->sizeMode);
  layout_->coordinateMode = coordinateMode;
  SetSelection(ITEM_COORDINATE_MODE, coordinateMode);
  EnableItem(ITEM_COORDINATE_MODE, shown.coordinateBoxEnabled != 0);
  EnableItem(ITEM_SIZE_MODE, shown.sizeBoxEnabled != 0);
  // Must be set before SetFields, which picks the caption of column 2 by it.
  scaleCaption_ = document->GetToolMode() == CoordinatesTool::kTextureAxis;
  SetFields(shown.position, shown.column2, shown.direction, shown.mode1, shown.mode2, shown.mode3);
}

// Mode 0 switches the column off and writes dashes into it, whatever the title. Any other mode
// only enables the items, and the caller fills in the texts.
void CoordinatesManager::SetColumn(int32_t caption, const int32_t* items, int32_t mode,
                                   const char* title) {
  SetString(caption, mode ? title : kUnused);
  EnableItem(caption, mode != 0);
  for (int32_t i = 0; i < 3; ++i) {
    EnableItem(items[i], mode != 0);
    if (!mode) SetString(items[i], kUnused);
  }
}

// In columns 1 and 2, mode 1 is a full vector and mode 2 a pair of percentages. Column 2 also has
// 3 for focus and 4 for zoom, each a single number. Column 3 is shown for mode 3 only; other
// values switch a column off.
void CoordinatesManager::SetFields(const Vector& position, const Vector& column2,
                                   const Vector& direction, int32_t mode1, int32_t mode2,
                                   int32_t mode3) {
  switch (mode1) {
    case 1:
      SetColumn(ITEM_CAPTION_1, kColumn1, mode1, captions_[CAPTION_POSITION]);
      SetMeterVector(ITEM_POSITION_X, ITEM_POSITION_Y, ITEM_POSITION_Z, position);
      break;
    case 2:
      SetColumn(ITEM_CAPTION_1, kColumn1, mode1, captions_[CAPTION_OFFSET]);
      SetPercent(ITEM_POSITION_X, position.x);
      SetPercent(ITEM_POSITION_Y, position.y);
      SetString(ITEM_POSITION_Z, kUnused);
      break;
    default:
      SetColumn(ITEM_CAPTION_1, kColumn1, 0, kUnused);
      break;
  }
  switch (mode2) {
    case 1: {
      const bool size = layout_->sizeMode != SIZE_MODE_SCALE && !scaleCaption_;
      SetColumn(ITEM_CAPTION_2, kColumn2, mode2, captions_[size ? CAPTION_SIZE : CAPTION_SCALE]);
      SetMeterVector(ITEM_SIZE_X, ITEM_SIZE_Y, ITEM_SIZE_Z, column2);
      break;
    }
    case 2:
      SetColumn(ITEM_CAPTION_2, kColumn2, mode2, captions_[CAPTION_SCALE]);
      SetPercent(ITEM_SIZE_X, column2.x);
      SetPercent(ITEM_SIZE_Y, column2.y);
      SetString(ITEM_SIZE_Z, kUnused);
      break;
    case 3:
    case 4:
      SetColumn(ITEM_CAPTION_2, kColumn2, mode2,
                captions_[mode2 == 3 ? CAPTION_FOCUS : CAPTION_ZOOM]);
      SetReal(ITEM_SIZE_X, column2.x);
      SetString(ITEM_SIZE_Y, kUnused);
      SetString(ITEM_SIZE_Z, kUnused);
      break;
    default:
      SetColumn(ITEM_CAPTION_2, kColumn2, 0, kUnused);
      break;
  }
  if (mode3 == 3) {
    SetColumn(ITEM_CAPTION_3, kColumn3, mode3, captions_[CAPTION_DIRECTION]);
    SetDegreeVector(ITEM_HEADING, ITEM_PITCH, ITEM_BANK, direction);
  } else {
    SetColumn(ITEM_CAPTION_3, kColumn3, 0, kUnused);
  }
}

// Checks the columns from left to right and stops at the first bad field, so one press shows at
// most one message. On 0 the output may be half filled and must be dropped; on 1 only the parts
// that the kinds ask for were written.
int32_t CoordinatesManager::GetFields(const FieldKinds& kinds, CoordinatesInput* out) {
  // A failed check of an earlier press must not stop this one.
  result_ = 0;
  const double a = -kCoordinatesLimit, b = kCoordinatesLimit;
  Vector& p = out->position;
  Vector& s = out->column2;
  if (kinds.column1 == 1 &&
      !CheckMeterVector(ITEM_POSITION_X, ITEM_POSITION_Y, ITEM_POSITION_Z, &p, kWithin, a, b))
    return 0;
  if (kinds.column1 == 2 && !(CheckPercent(ITEM_POSITION_X, &p.x, kWithin, a, b) &&
                              CheckPercent(ITEM_POSITION_Y, &p.y, kWithin, a, b)))
    return 0;
  if (kinds.column2 == 1 &&
      !CheckMeterVector(ITEM_SIZE_X, ITEM_SIZE_Y, ITEM_SIZE_Z, &s, kWithin, a, b))
    return 0;
  if (kinds.column2 == 2 && !(CheckPercent(ITEM_SIZE_X, &s.x, kWithin, a, b) &&
                              CheckPercent(ITEM_SIZE_Y, &s.y, kWithin, a, b)))
    return 0;
  if (kinds.column2 == 3 && !CheckReal(ITEM_SIZE_X, &s.x, kWithin, a, b)) return 0;
  if (kinds.angles &&
      !CheckDegreeVector(ITEM_HEADING, ITEM_PITCH, ITEM_BANK, &out->direction, kWithin, a, b))
    return 0;
  return 1;
}

void CoordinatesManager::SetAngleFields(const Vector& angles) {
  if (IsOpen()) SetDegreeVector(ITEM_HEADING, ITEM_PITCH, ITEM_BANK, angles);
}

// A failed field returns before the document is touched. With no target the fields are not even
// read, but the title is still updated.
void CoordinatesManager::Apply() {
  Document* document = ActiveDocument();
  if (!document) return;
  if (HasApplyTarget(document)) {
    // Sets the units again before parsing, so the text is read by the document's current frame
    // rate and the current unit preferences.
    SetUnitsFrom(document);
    CoordinatesInput input;
    if (!GetFields(ApplyFieldKinds(document), &input)) return;
    ApplyCoordinates(document, input, layout_->coordinateMode, layout_->sizeMode,
                     KeyStateDown(VK_SHIFT) ? 1 : 0);
  }
  UpdateWindowTitle();
}

void CoordinatesManager::ApplyLayout() {
  WindowPlacement::Restore(this, layout_->placement, false);
}

void CoordinatesManager::StoreLayout() {
  WindowPlacement::Store(this, &layout_->placement, false);
}

void CoordinatesManager::WriteLayout(DataStream* stream) const {
  layout_->Write(stream);
}

// Replaces only the record; an open window neither moves nor refills its fields until ApplyLayout
// or a refresh runs.
void CoordinatesManager::ReadLayout(DataStream* stream) {
  layout_->Read(stream);
}

}  // namespace vorlan
