#pragma once
// The dialogs of Convert To Polygons and Optimise.
#include <cstdint>

#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
struct ConvertSettings;
struct OptimiseSettings;

// Template 338: subdivisions (1038), 0 to 1,000,000.
class ConvertToPolygonsDialog : public ValueDialog {
 public:
  explicit ConvertToPolygonsDialog(ConvertSettings* record);
  ~ConvertToPolygonsDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  ConvertSettings* record_;
};

// Template 118: Surfaces (1006), Edges (1007), Points (1008), Unused Points (1009).
class OptimiseDialog : public ValueDialog {
 public:
  explicit OptimiseDialog(OptimiseSettings* record);
  ~OptimiseDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  OptimiseSettings* record_;
};

int32_t RunConvertToPolygonsDialog(Document* document, DialogWindow* parent);
int32_t RunOptimiseDialog(Document* document, DialogWindow* parent);

}  // namespace vorlan
