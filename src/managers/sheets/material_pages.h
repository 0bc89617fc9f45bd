#pragma once
// The twelve pages of the material editor, one per channel of a standard
// material, all channel pages over the sheet's working copy. A page's number
// is its channel's index.
#include <cstdint>

#include "managers/sheets/channel_page.h"

namespace vorlan {

class StandardMaterial;

// Which blocks of a channel page a material page binds.
enum MaterialPageKind : int32_t {
  PAGE_FULL = 0,          // colour with brightness, texture with strength and interpolation
  PAGE_COLOUR_ONLY = 1,   // colour with brightness, no texture, no channel link
  PAGE_TEXTURE_ONLY = 2,  // texture and interpolation
  PAGE_GENLOCK = 3,       // colour without brightness, texture and interpolation
  PAGE_NOTHING = 4,
};

class MaterialPage : public ChannelPage {
 public:
  MaterialPage(int32_t number, int32_t templateId, int32_t kind, StandardMaterial* material,
               ChannelSheetState* state);
  ~MaterialPage() override;
  int32_t InitValues() override;
  int32_t GetNumber() const { return number_; }

 protected:
  // The page's own fields, filled on every showing.
  virtual void FillOwnFields() {}
  void Bind();
  MaterialChannel* Channel() const;

  int32_t number_;
  int32_t kind_;
};

class TransparencyPage : public MaterialPage {
 public:
  TransparencyPage(StandardMaterial* material, ChannelSheetState* state);
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

 protected:
  void FillOwnFields() override;
};

class EnvironmentPage : public MaterialPage {
 public:
  EnvironmentPage(StandardMaterial* material, ChannelSheetState* state);
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

 protected:
  void FillOwnFields() override;
};

class FogMaterialPage : public MaterialPage {
 public:
  FogMaterialPage(StandardMaterial* material, ChannelSheetState* state);
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

 protected:
  void FillOwnFields() override;
};

// Bump (strength in percent numbers) and Displacement (strength as a fraction,
// maximum height) share the strength slider 1111 and field 1025.
class BumpPage : public MaterialPage {
 public:
  BumpPage(StandardMaterial* material, ChannelSheetState* state);
  int32_t EditChanged(int32_t id) override;
  int32_t SliderTrack(int32_t id, int32_t position) override;
  int32_t OnCommand(int32_t id) override;

 protected:
  void FillOwnFields() override;
};

class DisplacementPage : public MaterialPage {
 public:
  DisplacementPage(StandardMaterial* material, ChannelSheetState* state);
  int32_t EditChanged(int32_t id) override;
  int32_t SliderTrack(int32_t id, int32_t position) override;
  int32_t OnCommand(int32_t id) override;

 protected:
  void FillOwnFields() override;
};

class GenlockPage : public MaterialPage {
 public:
  GenlockPage(StandardMaterial* material, ChannelSheetState* state);
  int32_t EditChanged(int32_t id) override;
  int32_t SliderTrack(int32_t id, int32_t position) override;
  int32_t OnCommand(int32_t id) override;

 protected:
  void FillOwnFields() override;

 private:
  void ReadFields();
};

// Width, height and mode of the highlight with the curve they give.
class HighlightPage : public MaterialPage {
 public:
  HighlightPage(StandardMaterial* material, ChannelSheetState* state);
  int32_t InitValues() override;
  void DrawItem(int32_t id) override;
  int32_t EditChanged(int32_t id) override;
  int32_t SliderTrack(int32_t id, int32_t position) override;
  int32_t OnCommand(int32_t id) override;
  Bitmap* GetCurvePicture() { return &curve_; }

 private:
  void RedrawCurve();
  // A drag of the width or height slider; 1 when it was one.
  int32_t MoveSlider(int32_t id, int32_t position);

  Bitmap curve_;
};

class GlowPage : public MaterialPage {
 public:
  GlowPage(StandardMaterial* material, ChannelSheetState* state);
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

 protected:
  void FillOwnFields() override;

 private:
  void ReadFields();
};

}  // namespace vorlan
