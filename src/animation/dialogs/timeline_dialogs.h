#pragma once
// The small dialogs of the Time Line's commands: a time factor (template 360),
// a point to divide a sequence at (234) and the sides to connect (233). Each
// edits the caller's values through a backup that Cancel restores.
#include <cstdint>

#include "platform/gui/value_dialog.h"
#include "scene/time.h"

namespace vorlan {

class Document;

inline constexpr int32_t kConnectTemplate = 233;
inline constexpr int32_t kDivideTemplate = 234;
inline constexpr int32_t kScalingTemplate = 360;

// 1063: the factor, 0 < factor <= 100.
class ScalingDialog : public ValueDialog {
 public:
  ScalingDialog() : ValueDialog(kScalingTemplate) {}
  ~ScalingDialog() override { Close(); }
  int32_t Bind(float* factor, const Document* document);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  float* factor_ = nullptr;
};

struct DivideDialogRecord {
  Time point;
  Time start;
  Time end;
};

// 1135: the point, strictly between start and end.
class DivideDialog : public ValueDialog {
 public:
  DivideDialog() : ValueDialog(kDivideTemplate) {}
  ~DivideDialog() override { Close(); }
  int32_t Bind(DivideDialogRecord* record, const Document* document);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  DivideDialogRecord* record_ = nullptr;
};

struct ConnectDialogRecord {
  int32_t left = 0;
  int32_t right = 0;
};

// Check boxes 1078 (left) and 1077 (right).
class ConnectDialog : public ValueDialog {
 public:
  ConnectDialog() : ValueDialog(kConnectTemplate) {}
  ~ConnectDialog() override { Close(); }
  int32_t Bind(ConnectDialogRecord* record, const Document* document);
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  ConnectDialogRecord* record_ = nullptr;
};

// Modal over parent; 1 on OK with the values changed, else 0 and unchanged.
int32_t RunScalingDialog(Document* document, DialogWindow* parent, float* factor);
int32_t RunDivideDialog(Document* document, DialogWindow* parent, Time* point, const Time& start,
                        const Time& end);
int32_t RunConnectDialog(Document* document, DialogWindow* parent, int32_t* left, int32_t* right);

}  // namespace vorlan
