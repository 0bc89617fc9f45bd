#pragma once
// The emitter's two-page sheet over one record: particle parameters (dialog 337)
// and the emitting shape (dialog 325), each page with its own backup.
#include <cstdint>

#include "objects/particles/emitter_object.h"
#include "platform/gui/property_sheet.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

class ParticlePage : public ValueDialog {
 public:
  explicit ParticlePage(EmitterDefaults* record);
  ~ParticlePage() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  EmitterDefaults* record_;
};

class EmitterPage : public ValueDialog {
 public:
  explicit EmitterPage(EmitterDefaults* record);
  ~EmitterPage() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  // The vertical angle only means something for the pyramid.
  void FollowType();
  EmitterDefaults* record_;
};

class EmitterSheet {
 public:
  EmitterSheet(EmitterDefaults* record, const Document* document);
  // 1 for OK.
  int32_t Run(DialogWindow* parent);
  // The sheet that runs now, else null (tests answer it through this).
  static EmitterSheet* Running();

  ParticlePage particle;
  EmitterPage emitter;
  PropertySheet sheet;

 private:
  int32_t ready_ = 0;
};

}  // namespace vorlan
