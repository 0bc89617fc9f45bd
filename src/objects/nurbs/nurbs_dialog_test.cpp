// The NURBS generators' dialogs, create commands and editing.
#include "objects/nurbs/nurbs_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <string>

#include "objects/nurbs/bezier_object.h"
#include "objects/nurbs/loft_object.h"
#include "objects/nurbs/nurbs_test_support.h"
#include "objects/nurbs/sweep_object.h"
#include "platform/gui/window_test_support.h"
#include "resources/dialog_ids.h"
#include "scene/undo/undo_buffer.h"

namespace vorlan {
namespace {
namespace nurbs_dialog_test {

using namespace dialog_ids::NurbsDialog;

// Runs the create commands and Edit against live dialogs. Each script given to
// WhenValueDialogShown types into the fields and sends command 1 for OK or 2 for Cancel; the
// checks after the call then look at the object and the defaults records.
class NurbsDialogTest : public testing::NurbsTest {
 protected:
  std::string Text(ValueDialog* dialog, int32_t item) {
    // Zeroed first, so a read that writes nothing comes back as an empty string.
    char text[kFieldTextSize] = {};
    dialog->GetText(item, text, sizeof text);
    return text;
  }
  // Sets the field, presses OK and tells whether the dialog refused it (one more
  // message, focus on the field).
  bool Refused(ValueDialog* d, int32_t item, const char* text) {
    // Counted beforehand, as messages from earlier refusals stay in the list.
    const size_t before = prompts.shown.size();
    d->SetString(item, text);
    d->SendCommand(1);
    const bool refused = d->IsOpen() && prompts.shown.size() == before + 1 &&
                         d->GetHwnd()->focusWidget() == d->GetControl(item);
    // 10 lies within the range of each field tried this way, so the refused text can't block the
    // next OK. It also stays in the field: one that a test doesn't set again is confirmed as 10.
    d->SetString(item, "10");
    return refused;
  }
  PromptRecorder prompts;
};

TEST_F(NurbsDialogTest, ExtrudeTakesCountsUpToOneBillionAndAMoveOfTenMillion) {
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_EQ(Text(d, kNameField), "Extrude NURBS");
    EXPECT_EQ(Text(d, kIsoparmsField), "5");
    EXPECT_EQ(Text(d, kShadingField), "20");
    EXPECT_EQ(Text(d, kRaytracingField), "30");
    EXPECT_EQ(d->GetCheck(kShowIsoparmsBox), 1);
    // Just the leading digits are compared, which leaves open how the field writes the rest of the
    // number.
    EXPECT_EQ(Text(d, 1134).substr(0, 3), "100");
    for (int32_t field : {kIsoparmsField, kShadingField, kRaytracingField}) {
      // 1 lies one below the lowest count, and 1000000001 one above the extrude's highest.
      EXPECT_TRUE(Refused(d, field, "1")) << field;
      EXPECT_TRUE(Refused(d, field, "1000000001")) << field;
    }
    for (int32_t field : {1029, 106, 1134}) EXPECT_TRUE(Refused(d, field, "10000001")) << field;
    // A count this large gets through because CheckCount reads plain whole numbers itself; the
    // long fields stop at a million.
    d->SetString(kRaytracingField, "1000000000");
    // The blanks are deliberate: white space on either side of a whole number is skipped.
    d->SetString(kShadingField, " 999999999 ");
    d->SetString(106, "-10000000");
    d->SetCheck(kShowIsoparmsBox, 0);
    d->SetString(kNameField, "Band");
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  ASSERT_EQ(CmdExtrudeNurbs(&document, nullptr), 1);
  auto* made = static_cast<ExtrudeObject*>(document.GetActiveObject());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, document.GetFirstObject());
  EXPECT_EQ(made->GetType(), OBJECT_EXTRUDE_NURBS);
  EXPECT_STREQ(made->GetName(), "Band");
  EXPECT_EQ(made->GetDown(), nullptr);
  EXPECT_EQ(made->data.nurbs.sub_ray, 1000000000);
  EXPECT_EQ(made->data.nurbs.sub_shad, 999999999);
  // Not set by the script after the refusals, so this is the 10 that Refused left behind.
  EXPECT_EQ(made->data.nurbs.sub_iso, 10);
  EXPECT_EQ(made->data.nurbs.show_iso, 0);
  // Field 106 holds the y part of the move, and the limit itself is accepted, negative too.
  EXPECT_EQ(made->data.extrusion.y, -10000000.0f);
  // What was confirmed is the next default.
  EXPECT_STREQ(extrudeNurbsDefaults.name, "Band");
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 1);
}

TEST_F(NurbsDialogTest, LatheRefusesMoreThanAMillionAndChecksInTheFieldOrder) {
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_EQ(Text(d, kNameField), "Lathe NURBS");
    EXPECT_EQ(Text(d, kAngleField).substr(0, 3), "360");
    // One above the lathe's limit, though the extrude takes this same count.
    EXPECT_TRUE(Refused(d, kShadingField, "1000001"));
    EXPECT_TRUE(Refused(d, kAngleField, "10000001"));
    // Several bad fields: the name is reported first, then sub_iso before the
    // angle; the check box is read all the same.
    d->SetString(kNameField, "");
    d->SetString(kIsoparmsField, "0");
    d->SetString(kAngleField, "nan");
    d->SetCheck(kShowIsoparmsBox, 0);
    const size_t before = prompts.shown.size();
    d->SendCommand(1);
    ASSERT_EQ(prompts.shown.size(), before + 1);
    EXPECT_NE(prompts.shown.back().text.find("Please enter text"), std::string::npos);
    EXPECT_EQ(d->GetHwnd()->focusWidget(), d->GetControl(kNameField));
    d->SetString(kNameField, "Vase");
    d->SendCommand(1);
    // With the name repaired, the next OK gets as far as the 0 in sub_iso; the bad angle hasn't
    // been reached yet.
    EXPECT_EQ(d->GetHwnd()->focusWidget(), d->GetControl(kIsoparmsField));
    // The limit itself must pass, which the focus moving on to the angle shows.
    d->SetString(kIsoparmsField, "1000000");
    d->SendCommand(1);
    EXPECT_EQ(d->GetHwnd()->focusWidget(), d->GetControl(kAngleField));
    d->SetString(kAngleField, "-90");
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  ASSERT_EQ(CmdLatheNurbs(&document, nullptr), 1);
  auto* made = static_cast<LatheObject*>(document.GetActiveObject());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), OBJECT_LATHE_NURBS);
  EXPECT_STREQ(made->GetName(), "Vase");
  EXPECT_EQ(made->data.nurbs.sub_iso, 1000000);
  EXPECT_EQ(made->data.nurbs.show_iso, 0);
  // The field is in degrees and the record in radians: -90 becomes -pi / 2.
  EXPECT_NEAR(made->data.angle, -M_PI / 2, 1e-6);
}

// CreateNurbsObject asks the open-dialog switch before it runs the dialog, while EditNurbsObject
// runs it without asking. The test goes through both with the switch off.
TEST_F(NurbsDialogTest, TheSwitchDecidesForCommandsButNotForEditing) {
  // Cancel creates and records nothing and keeps the defaults.
  for (auto command : {&CmdExtrudeNurbs, &CmdLatheNurbs, &CmdLoftNurbs, &CmdSweepNurbs, &CmdBezierNurbs}) {
    WhenValueDialogShown([](ValueDialog* d) {
      d->SetString(kNameField, "Changed");
      d->SetString(kIsoparmsField, "9");
      d->SendCommand(1);
      d->SendCommand(2);
    });
    EXPECT_EQ(command(&document, nullptr), 0);
  }
  EXPECT_EQ(document.GetFirstObject(), nullptr);
  EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);
  EXPECT_STREQ(extrudeNurbsDefaults.name, "Extrude NURBS");
  EXPECT_EQ(latheNurbsDefaults.data.nurbs.sub_iso, 5);
  EXPECT_EQ(sweepNurbsDefaults.data.nurbs.sub_iso, 12);
  EXPECT_EQ(bezierNurbsDefaults.data.n, 3);

  // Switch off: all come at once with the defaults, each one undo step.
  application->optionDialogs = 0;
  for (auto command : {&CmdLoftNurbs, &CmdSweepNurbs, &CmdBezierNurbs}) ASSERT_EQ(command(&document, nullptr), 1);
  for (const char* name : {"Loft NURBS", "Sweep NURBS", "Bezier NURBS"}) {
    EXPECT_NE(document.FindObject(name), nullptr) << name;
  }
  // The default grid of 3 x 3 points is there at once, without a dialog to confirm it.
  EXPECT_EQ(document.FindObject("Bezier NURBS")->GetPointCount(), 9) << "with its grid";
  ASSERT_EQ(CmdExtrudeNurbs(&document, nullptr), 1);
  ASSERT_EQ(CmdLatheNurbs(&document, nullptr), 1);
  QApplication::processEvents();
  // The lathe was created last, so it is the active object; the extrude has to be looked up by
  // name.
  auto* lathe = static_cast<LatheObject*>(document.GetActiveObject());
  EXPECT_STREQ(lathe->GetName(), "Lathe NURBS");
  EXPECT_EQ(lathe->data.angle, kLatheFullTurn);
  auto* extrude = static_cast<ExtrudeObject*>(document.FindObject("Extrude NURBS"));
  ASSERT_NE(extrude, nullptr);
  EXPECT_EQ(extrude->data.extrusion.z, 100.0f);

  // Edit shows the dialog even so, on a copy; OK hands it back without undo.
  const UndoEntry* lastStep = document.GetUndoBuffer()->GetLastEntry();
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_EQ(Text(d, kNameField), "Lathe NURBS");
    d->SetString(kNameField, "Bowl");
    d->SetString(kAngleField, "180");
    d->SendCommand(1);
  });
  EXPECT_EQ(lathe->Edit(nullptr), 1);
  EXPECT_STREQ(lathe->GetName(), "Bowl");
  EXPECT_NEAR(lathe->data.angle, M_PI, 1e-6);
  // Still the entry of the last create command, so the edit recorded no step of its own.
  EXPECT_EQ(document.GetUndoBuffer()->GetLastEntry(), lastStep);
  // The lathe is edited on a copy, so the new name stays with the object and doesn't reach the
  // next create command.
  EXPECT_STREQ(latheNurbsDefaults.name, "Lathe NURBS");
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(1029, "77");
    d->SendCommand(2);
  });
  EXPECT_EQ(extrude->Edit(nullptr), 0);
  EXPECT_EQ(extrude->data.extrusion.x, 0.0f);
  // Never inserted into a document, so Edit answers 0 before any dialog opens.
  testing::ObjectPtr loose(AllocObject(OBJECT_EXTRUDE_NURBS));
  EXPECT_EQ(loose->Edit(nullptr), 0);
}


TEST_F(NurbsDialogTest, BezierGridsNeedThreeToAMillionPointsAndAreCheckedBeforeTheCounts) {
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_EQ(Text(d, kNameField), "Bezier NURBS");
    EXPECT_EQ(Text(d, kColumnsField), "3");
    EXPECT_EQ(Text(d, kRowsField), "3");
    EXPECT_EQ(d->GetCheck(kClosedColumnsBox), 0);
    for (int32_t field : {kColumnsField, kRowsField}) {
      // One below and, in the next line, one above the accepted range of 3 to 1000000.
      EXPECT_TRUE(Refused(d, field, "2")) << field;
      EXPECT_TRUE(Refused(d, field, "1000001")) << field;
    }
    // The check boxes are read whatever fails; then name, n, m, the counts.
    d->SetCheck(kClosedColumnsBox, 1);
    d->SetCheck(kClosedRowsBox, 1);
    d->SetString(kNameField, "");
    d->SetString(kColumnsField, "2");
    d->SetString(kRowsField, "0");
    d->SetString(kIsoparmsField, "1");
    // Each pass presses OK, expects the focus on the first field still bad, and repairs that field
    // so the next pass reaches the following one. The repairs leave 4 in the columns, the rows and
    // sub_iso, which is where the values checked at the end come from.
    for (int32_t field : {kNameField, kColumnsField, kRowsField, kIsoparmsField}) {
      d->SendCommand(1);
      ASSERT_TRUE(d->IsOpen());
      EXPECT_EQ(d->GetHwnd()->focusWidget(), d->GetControl(field)) << field;
      d->SetString(field, field == kNameField ? "Hull" : "4");
    }
    d->SendCommand(1);
    EXPECT_FALSE(d->IsOpen());
  });
  ASSERT_EQ(CmdBezierNurbs(&document, nullptr), 1);
  auto* made = static_cast<BezierObject*>(document.GetActiveObject());
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetName(), "Hull");
  EXPECT_EQ(made->data.n, 4);
  EXPECT_EQ(made->data.m, 4);
  EXPECT_EQ(made->data.closed_n, 1);
  EXPECT_EQ(made->data.closed_m, 1);
  EXPECT_EQ(made->data.nurbs.sub_iso, 4);
  // 4 columns by 4 rows, so the grid was built from the confirmed shape and not from the default 3
  // x 3.
  ASSERT_EQ(made->GetPointCount(), 16);
  testing::ExpectNear(made->GetPoints()[4], Vector(0, 0, 400), 1e-3f, "the torus");
}

// Point 4 is given a z of 77 as a mark. It survives an edit that changes a closed flag alone and
// is gone after one that changes the number of columns.
TEST_F(NurbsDialogTest, ANewBezierShapeRebuildsTheGridButNewClosedFlagsKeepThePoints) {
  application->optionDialogs = 0;
  ASSERT_EQ(CmdBezierNurbs(&document, nullptr), 1);
  auto* bezier = static_cast<BezierObject*>(document.GetActiveObject());
  bezier->GetPoints()[4].z = 77.0f;
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetCheck(kClosedColumnsBox, 1);
    d->SendCommand(1);
  });
  ASSERT_EQ(bezier->Edit(nullptr), 1);
  EXPECT_EQ(bezier->data.closed_n, 1);
  EXPECT_EQ(bezier->GetPoints()[4].z, 77.0f) << "kept";
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(kColumnsField, "4");
    d->SendCommand(1);
  });
  ASSERT_EQ(bezier->Edit(nullptr), 1);
  // 4 columns by the 3 rows left as they were.
  ASSERT_EQ(bezier->GetPointCount(), 12);
  // All points are searched, since a grid that was merely resized could carry the mark at another
  // index.
  for (int32_t i = 0; i < 12; ++i) EXPECT_NE(bezier->GetPoints()[i].z, 77.0f) << "rebuilt";
}

// Unlike the lathe, the loft puts its name and record into loftNurbsDefaults and runs the dialog
// on that. Cancel leaves the object alone, but the defaults keep the object's values from before
// the dialog, so the next create command starts from them.
TEST_F(NurbsDialogTest, LoftEditingWorksOnTheCommandsRecordEvenWhenCancelled) {
  application->optionDialogs = 0;
  ASSERT_EQ(CmdLoftNurbs(&document, nullptr), 1);
  auto* loft = static_cast<LoftObject*>(document.GetActiveObject());
  loft->SetName("Hull");
  // In order sub_iso, sub_shad, sub_ray and the display switch, each different so that a mix-up
  // would show.
  loft->data.nurbs = NURBSInfo{7, 8, 9, 0};
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_EQ(Text(d, kNameField), "Hull");
    EXPECT_EQ(Text(d, kIsoparmsField), "7");
    d->SetString(kIsoparmsField, "11");
    d->SendCommand(2);
  });
  EXPECT_EQ(loft->Edit(nullptr), 0);
  // The 11 was typed but never confirmed.
  EXPECT_EQ(loft->data.nurbs.sub_iso, 7);
  EXPECT_STREQ(loftNurbsDefaults.name, "Hull");
  EXPECT_EQ(loftNurbsDefaults.data.nurbs.sub_ray, 9);
  ASSERT_EQ(CmdLoftNurbs(&document, nullptr), 1);
  auto* next = static_cast<LoftObject*>(document.GetActiveObject());
  ASSERT_NE(next, loft);
  EXPECT_EQ(next->data.nurbs.sub_shad, 8) << "the next command starts from the edited object";

  WhenValueDialogShown([](ValueDialog* d) {
    d->SetString(kNameField, "Skin");
    d->SetString(kRaytracingField, "44");
    d->SendCommand(1);
  });
  EXPECT_EQ(next->Edit(nullptr), 1);
  EXPECT_STREQ(next->GetName(), "Skin");
  EXPECT_EQ(next->data.nurbs.sub_ray, 44);
  // After OK the object and the command's record hold the same count, where the lathe's defaults
  // would have stayed as they were.
  EXPECT_EQ(loftNurbsDefaults.data.nurbs.sub_ray, 44);
}

}  // namespace nurbs_dialog_test
}  // namespace
}  // namespace vorlan
