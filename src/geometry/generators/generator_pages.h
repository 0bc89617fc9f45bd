#pragma once
// The pages of the generator sheets. Each edits its record in place: check
// boxes and combos on every command, text fields only on OK and page leave,
// stopping at the first field that fails.
#include <cstdint>

#include "geometry/generators/generator_settings.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

class ExtrudePage : public ValueDialog {
 public:
  explicit ExtrudePage(ExtrudeSettings* record);
  ~ExtrudePage() override;
  int32_t GetTemplate() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  ExtrudeSettings* record_;
};

class LathePage : public ValueDialog {
 public:
  explicit LathePage(LatheSettings* record);
  ~LathePage() override;
  int32_t GetTemplate() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  LatheSettings* record_;
};

class LoftPage : public ValueDialog {
 public:
  explicit LoftPage(LoftSettings* record);
  ~LoftPage() override;
  int32_t GetTemplate() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  LoftSettings* record_;
};

class SkinPage : public ValueDialog {
 public:
  explicit SkinPage(SkinSettings* record);
  ~SkinPage() override;
  int32_t GetTemplate() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  SkinSettings* record_;
};

class PathPage : public ValueDialog {
 public:
  explicit PathPage(PathSettings* record);
  ~PathPage() override;
  int32_t GetTemplate() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  int32_t EditChanged(int32_t id) override;

 private:
  // The labels show the exact name of the object each path field names.
  void UpdateLabel(int32_t field, int32_t label);
  // Scaling, rotation and parallel movement only without a scaling path.
  void UpdateEnabling();
  PathSettings* record_;
};

class PipePage : public ValueDialog {
 public:
  explicit PipePage(PipeSettings* record);
  ~PipePage() override;
  int32_t GetTemplate() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  PipeSettings* record_;
};

class CapsPage : public ValueDialog {
 public:
  explicit CapsPage(CapsSettings* record);
  ~CapsPage() override;
  int32_t GetTemplate() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;
  // Typing into an end's steps or radius ticks that end's Round.
  int32_t EditChanged(int32_t id) override;
  void UpdateEnabling();

 private:
  CapsSettings* record_;
};

}  // namespace vorlan
