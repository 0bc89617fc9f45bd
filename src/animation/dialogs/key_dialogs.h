#pragma once
// The key dialogs of the angle, effect, visibility and formula keys. Each edits
// the caller's record in place; Cancel restores it. Fields show lengths, reals,
// percents and degrees; OK checks them in a fixed order, and the first failing
// check keeps the dialog open on its item.
#include <cstdint>

#include "animation/effect_key_records.h"
#include "animation/formula_track.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;

// A record dialog: the record the runner binds.
template <class Record>
class KeyRecordDialog : public ValueDialog {
 public:
  explicit KeyRecordDialog(int32_t templateId) : ValueDialog(templateId) {}
  ~KeyRecordDialog() override { Close(); }
  void Bind(Record* data) { data_ = data; }

 protected:
  Record* data_ = nullptr;
};

// One angle in degrees (1069): the align-to-path bank, the twist, the bend.
class AngleKeyDialog : public KeyRecordDialog<float> {
 public:
  using KeyRecordDialog::KeyRecordDialog;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
};

class AlignToPathKeyDialog : public AngleKeyDialog {
 public:
  AlignToPathKeyDialog() : AngleKeyDialog(238) {}
};

class TwistKeyDialog : public AngleKeyDialog {
 public:
  TwistKeyDialog() : AngleKeyDialog(295) {}
};

class BendKeyDialog : public AngleKeyDialog {
 public:
  BendKeyDialog() : AngleKeyDialog(296) {}
};

class ExplosionKeyDialog : public KeyRecordDialog<ExplosionInfo> {
 public:
  ExplosionKeyDialog() : KeyRecordDialog(240) {}
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
};

// The item labelled Radius edits the record's thickness and the one labelled
// Thickness its radius.
class MeltKeyDialog : public KeyRecordDialog<MeltInfo> {
 public:
  MeltKeyDialog() : KeyRecordDialog(241) {}
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
};

class WindKeyDialog : public KeyRecordDialog<WindInfo> {
 public:
  WindKeyDialog() : KeyRecordDialog(242) {}
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
};

class PulsateKeyDialog : public KeyRecordDialog<PulsateInfo> {
 public:
  PulsateKeyDialog() : KeyRecordDialog(243) {}
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
};

class VibrateKeyDialog : public KeyRecordDialog<VibrateInfo> {
 public:
  VibrateKeyDialog() : KeyRecordDialog(244) {}
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
};

class VisibilityKeyDialog : public KeyRecordDialog<float> {
 public:
  VisibilityKeyDialog() : KeyRecordDialog(245) {}
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
};

class TaperKeyDialog : public KeyRecordDialog<TaperInfo> {
 public:
  TaperKeyDialog() : KeyRecordDialog(294) {}
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
};

class ShatterKeyDialog : public KeyRecordDialog<ShatterInfo> {
 public:
  ShatterKeyDialog() : KeyRecordDialog(297) {}
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
};

// Choosing Point in either list chooses it in the other too: point mode takes the
// points as its variables and sets them.
class FormulaKeyDialog : public KeyRecordDialog<FormulaInfo> {
 public:
  FormulaKeyDialog() : KeyRecordDialog(341) {}
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
};

// Modal over parent; 1 on OK with the record changed.
int32_t RunAlignToPathKeyDialog(Document* document, DialogWindow* parent, float* angle);
int32_t RunExplosionKeyDialog(Document* document, DialogWindow* parent, ExplosionInfo* data);
int32_t RunMeltKeyDialog(Document* document, DialogWindow* parent, MeltInfo* data);
int32_t RunWindKeyDialog(Document* document, DialogWindow* parent, WindInfo* data);
int32_t RunPulsateKeyDialog(Document* document, DialogWindow* parent, PulsateInfo* data);
int32_t RunVibrateKeyDialog(Document* document, DialogWindow* parent, VibrateInfo* data);
int32_t RunShatterKeyDialog(Document* document, DialogWindow* parent, ShatterInfo* data);
int32_t RunVisibilityKeyDialog(Document* document, DialogWindow* parent, float* visibility);
int32_t RunFormulaKeyDialog(Document* document, DialogWindow* parent, FormulaInfo* data);
// These three answer 1 at once, changing nothing, while option dialogs are off.
int32_t RunTaperKeyDialog(Document* document, DialogWindow* parent, TaperInfo* data);
int32_t RunTwistKeyDialog(Document* document, DialogWindow* parent, TwistInfo* data);
int32_t RunBendKeyDialog(Document* document, DialogWindow* parent, BendInfo* data);

}  // namespace vorlan
