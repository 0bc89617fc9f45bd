#pragma once
// The dialogs of Subdivide, Crumple, Deform and Wrap. Each edits its command's
// run-wide record in place (with a backup that Cancel restores); the openers
// answer 1 when the command may run. Without option dialogs no dialog opens
// and the stored record runs as it is, except that Subdivide and Crumple
// still check that their subdivisions stay within the element bound.
#include <cstdint>

#include "platform/bitmaps/bitmap.h"
#include "platform/gui/value_dialog.h"

namespace vorlan {

class Document;
class SceneObject;
struct CrumpleSettings;
struct DeformSettings;
struct SubdivideSettings;
struct WrapSettings;

// Template 112: subdivisions (1038).
class SubdivideDialog : public ValueDialog {
 public:
  // active: the tree whose polygon objects the size check covers.
  SubdivideDialog(SubdivideSettings* record, SceneObject* active);
  ~SubdivideDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  SubdivideSettings* record_;
  SceneObject* active_;
};

// Template 109: move (27, 28, 1020), Inside and Outside (1023), mode (1022),
// subdivisions (1038). The radial mode uses only the X move.
class CrumpleDialog : public ValueDialog {
 public:
  CrumpleDialog(CrumpleSettings* record, SceneObject* active);
  ~CrumpleDialog() override;
  int32_t InitValues() override;
  int32_t OnCommand(int32_t id) override;

 private:
  void ShowMode();

  CrumpleSettings* record_;
  SceneObject* active_;
};

// Template 113: mode (1025); first function (1027), frequency (1039), phase
// (1040); second function (1029), 1041, 1042; amplitude (1012); the plots of
// the first (1160) and the second function (1159).
class DeformDialog : public ValueDialog {
 public:
  explicit DeformDialog(DeformSettings* record);
  ~DeformDialog() override;
  int32_t InitValues() override;
  void DrawItem(int32_t item) override;
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;
  Bitmap& Plot(int32_t which) { return which ? firstPlot_ : secondPlot_; }

 private:
  // The record with what the fields hold now, for the plots.
  DeformSettings Typed();
  void RedrawPlot(int32_t which);

  DeformSettings* record_;
  Bitmap firstPlot_;
  Bitmap secondPlot_;
};

// Template 114: mode (1043); longitude start and end (1044, 1045), latitude
// start and end (1046, 1047), radius (1003), movement (27, 28, 1020).
class WrapDialog : public ValueDialog {
 public:
  explicit WrapDialog(WrapSettings* record);
  ~WrapDialog() override;
  int32_t InitValues() override;
  int32_t EditChanged(int32_t id) override;
  int32_t OnCommand(int32_t id) override;

 private:
  void ShowMode();

  WrapSettings* record_;
};

// The opening of every modelling dialog: without option dialogs (and without
// always) no dialog opens and the command runs with the stored record; else the
// dialog edits the record with a backup that Cancel restores. 1 to run.
int32_t OpenModellingDialog(ValueDialog* dialog, void* record, int32_t size, Document* document,
                            DialogWindow* parent, int32_t always = 0);

int32_t RunSubdivideDialog(Document* document, DialogWindow* parent);
int32_t RunCrumpleDialog(Document* document, DialogWindow* parent);
int32_t RunDeformDialog(Document* document, DialogWindow* parent);
int32_t RunWrapDialog(Document* document, DialogWindow* parent);

}  // namespace vorlan
