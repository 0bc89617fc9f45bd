#pragma once
// The Coordinates Manager: a small modeless window with three columns of
// fields (position, size or scale, direction) for whatever the document's tool
// mode edits, in object or world coordinates; "Apply" changes the document to
// the typed values. The computing lives in coordinates_values.h and
// coordinates_apply.h.
#include <cstdint>

#include "managers/coordinates/coordinates_apply.h"
#include "managers/coordinates/coordinates_values.h"
#include "platform/gui/picture_dialog.h"
#include "scene/documents/application.h"
#include "scene/settings/window_layouts.h"

namespace vorlan {

class DataStream;

// What the Coordinates Manager needs of the main window, which the editor installs.
class CoordinatesManagerHost {
 public:
  virtual ~CoordinatesManagerHost() = default;
  virtual void StopDrawing() = 0;
  virtual int32_t ForwardCommand(int32_t id) = 0;
};

inline constexpr int32_t kCoordinatesManagerTemplate = 385;
// The typed values must lie within this (both ends included).
inline constexpr double kCoordinatesLimit = 10000000.0;

class CoordinatesManager : public PictureDialog, public LayoutWindow {
 public:
  enum : int32_t {
    ITEM_APPLY = 1,
    ITEM_CAPTION_1 = 1231,
    ITEM_CAPTION_2 = 1232,
    ITEM_CAPTION_3 = 1233,
    ITEM_POSITION_X = 1160,
    ITEM_POSITION_Y = 1161,
    ITEM_POSITION_Z = 1162,
    ITEM_SIZE_X = 1030,
    ITEM_SIZE_Y = 107,
    ITEM_SIZE_Z = 1135,
    ITEM_HEADING = 1032,
    ITEM_PITCH = 108,
    ITEM_BANK = 1136,
    ITEM_SIZE_MODE = 1346,
    ITEM_COORDINATE_MODE = 1347,
  };
  static constexpr int32_t kCaptionCount = 11;
  static constexpr int32_t kCaptionSize = 32;
  static constexpr int32_t kFirstCaption = 6271;

  // The layout lives in record (the application's layouts) when given.
  explicit CoordinatesManager(CoordinatesManagerHost* host, CoordinatesLayout* record = nullptr);
  ~CoordinatesManager() override;

  QWidget* Open() override;
  int32_t InitValues() override;
  int32_t CanClose() override;
  int32_t BeginEvent() override;
  int32_t EventHook(int32_t level, int32_t p1, int32_t p2) override;
  int32_t Command(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

  // Refills the fields from the active document (while open).
  void Refresh();
  // Captions and fields by the column modes.
  void SetFields(const Vector& position, const Vector& column2, const Vector& direction,
                 int32_t mode1, int32_t mode2, int32_t mode3);
  // Reads the fields of the kinds, each checked against the limits; the first
  // that fails shows the range message, takes the focus and answers 0.
  int32_t GetFields(const FieldKinds& kinds, CoordinatesInput* out);
  // Radians, shown in degrees.
  void SetAngleFields(const Vector& angles);
  // Reads the fields and changes the document by the tool mode.
  void Apply();

  void ApplyLayout() override;
  void StoreLayout() override;
  void WriteLayout(DataStream* stream) const;
  void ReadLayout(DataStream* stream);

  int32_t GetCoordinateMode() const { return layout_->coordinateMode; }
  int32_t GetSizeMode() const { return layout_->sizeMode; }
  const char* GetCaption(int32_t index) const { return captions_[index]; }

 private:
  void SetColumn(int32_t caption, const int32_t* items, int32_t mode, const char* title);
  void SetUnitsFrom(Document* document);

  CoordinatesManagerHost* host_;
  CoordinatesLayout own_;
  CoordinatesLayout* layout_;
  char captions_[kCaptionCount][kCaptionSize] = {};
  // Texture Axis captions column 2 "Scale" whatever the size mode.
  bool scaleCaption_ = false;
};

}  // namespace vorlan
