#pragma once
// The modal parameter dialogs of the single-record tags. Each edits a copy of
// the tag's record with a backup; Cancel leaves the record as it was.
#include <cstdint>

#include "platform/gui/value_dialog.h"
#include "scene/display_info.h"
#include "scene/tags/kinematic_tag_data.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {

class Document;
class Material;

// 89.5 degrees: what the field offers while the box is off.
inline constexpr float kDefaultSmoothingAngle = 1.5620697f;

class SmoothingTagDialog : public ValueDialog {
 public:
  explicit SmoothingTagDialog(float* angle);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  int32_t EditChanged(int32_t id) override;

 private:
  float* angle_;
};

class DisplayTagDialog : public ValueDialog {
 public:
  explicit DisplayTagDialog(DisplayInfo* info);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  DisplayInfo* info_;
};

class KinematicTagDialog : public ValueDialog {
 public:
  explicit KinematicTagDialog(KinematicTagData* data);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  // A range's fields follow their axis box.
  void EnableRanges();
  KinematicTagData* data_;
};

// The UV tag's two flags, edited as one 8-byte record.
struct UVFlags {
  int32_t xCyclic = 0;
  int32_t yCyclic = 0;
};

class UVPropertiesDialog : public ValueDialog {
 public:
  explicit UVPropertiesDialog(UVFlags* flags);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  UVFlags* flags_;
};

class MotionblurTagDialog : public ValueDialog {
 public:
  explicit MotionblurTagDialog(MotionblurTagData* data);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  MotionblurTagData* data_;
};

class ShadowTagDialog : public ValueDialog {
 public:
  explicit ShadowTagDialog(ShadowTagData* data);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  ShadowTagData* data_;
};

class URLTagDialog : public ValueDialog {
 public:
  explicit URLTagDialog(URLTagData* data);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  URLTagData* data_;
};

// Edits a texture tag's record: frame, picture offset and length with the
// coupled tile counts, flags, projection and the material found by name.
class TextureTagDialog : public ValueDialog {
 public:
  TextureTagDialog(TextureTagData* data, Document* document);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  int32_t EditChanged(int32_t id) override;
  void DrawItem(int32_t id) override;

  Material* GetMaterial() const { return material_; }

 private:
  // Tiles follow a typed length and lengths a typed tile count.
  void CoupleLength(int32_t lengthItem, int32_t tilesItem);
  void CoupleTiles(int32_t tilesItem, int32_t lengthItem);
  void FindMaterial();

  TextureTagData* data_;
  Document* document_;
  Material* material_;
};

// Runs the dialog modally on the record with the document's frame rate and the
// preferences' units; 1 for OK. 0 without a document.
int32_t RunTagDialog(ValueDialog* dialog, void* record, int32_t size, Document* document,
                     DialogWindow* parent);

}  // namespace vorlan
