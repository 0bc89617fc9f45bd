#pragma once
// The two small dialogs of a channel page: Time Controls (template 426), the
// frames, rate, loops, timing and area of a movie or picture-sequence
// texture, and Scale (template 251), the blur offset and scale of the MIP and
// SAT interpolations.
#include <cstdint>

#include "materials/material_channel.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;

// The busy cursor while it lives (copying or scanning files).
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

class MovieTimeControlsDialog : public ValueDialog {
 public:
  // documentPath: the document's file path, where "Calculate" looks for the texture.
  MovieTimeControlsDialog(TextureAnimation* animation, const char* documentPath, const char* textureName);
  ~MovieTimeControlsDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  // Start, End and Loops are live only when Timing is Area.
  void EnableArea();
  void Calculate();

  TextureAnimation* animation_;
  const char* documentPath_;
  const char* textureName_;
};

// The record the Scale dialog edits: the channel's blur offset and scale.
struct ChannelScaleRecord {
  float offset;
  float scale;
};

class ChannelScaleDialog : public ValueDialog {
 public:
  explicit ChannelScaleDialog(ChannelScaleRecord* record);
  ~ChannelScaleDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  ChannelScaleRecord* record_;
};

// Modal over parent on the animation; 1 for OK (the record changed only then).
int32_t RunMovieTimeControlsDialog(Document* document, DialogWindow* parent, TextureAnimation* animation,
                                   const char* documentPath, const char* textureName);
// Modal over parent on the channel's blur values; 1 for OK.
int32_t RunChannelScaleDialog(DialogWindow* parent, MaterialChannel* channel, int32_t fps);

}  // namespace vorlan
