/*
 * Runs the tag dialogs the way a user would and checks what ends up in the records. A callback
 * handed to WhenValueDialogShown must be set before RunTagDialog or a tag's Edit is called; it
 * gets the open dialog, fills in fields and usually closes it with command 1 for OK or 2 for
 * Cancel. The record is checked after the call returns. The fixture gives each test its own
 * document and a recorder of messages, which the refusal helper counts.
 */
#include "resources/dialog_ids.h"
#include "scene/object_type_ids.h"
#include "scene/tags/tag_dialogs.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstring>
#include <functional>
#include <string>

#include "platform/gui/window_test_support.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"
#include "scene/documents/document.h"
#include "scene/documents/document_test_support.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/bitmaps/display_palette.h"
#include "platform/bitmaps/pixel_span.h"
#include "scene/element_factories.h"
#include "scene/tags/object_property_tags.h"
#include "scene/scene_object.h"
#include "scene/tags/texture_tag.h"
#include "scene/tags/uv_tag.h"
#include "scene/tags/smoothing_tag.h"

namespace vorlan {
namespace {
namespace tag_dialogs_test {

using namespace dialog_ids::TagDialogs;

std::string Text(ValueDialog* dialog, int32_t item) {
  char text[kFieldTextSize] = {};
  dialog->GetText(item, text, sizeof text);
  return text;
}

// Each refused entry keeps the dialog open with one message; the last is accepted.
void EnterUntilAccepted(ValueDialog* d, PromptRecorder& prompts, int32_t item,
                        const std::vector<std::string>& refused, const std::string& accepted) {
  for (const std::string& text : refused) {
    // Counted afresh for each entry, so a message left from an earlier refusal cannot pass for
    // this one.
    const size_t before = prompts.shown.size();
    d->SetString(item, text.c_str());
    d->SendCommand(1);
    // The entry is cut to 20 characters here because one caller passes a 10000-digit number.
    EXPECT_TRUE(d->IsOpen()) << text.substr(0, 20);
    EXPECT_EQ(prompts.shown.size(), before + 1) << text.substr(0, 20);
  }
  d->SetString(item, accepted.c_str());
  d->SendCommand(1);
  EXPECT_FALSE(d->IsOpen()) << accepted;
}

class TagDialogsTest : public ::testing::Test {
 protected:
  Document document;
  PromptRecorder prompts;
};

// In the record 0 means no limit, and other angles are in radians. The dialog shows degrees and a
// box for whether there is a limit.
TEST_F(TagDialogsTest, SmoothingOpensUnlimitedAndTakesOnlyAnglesBetween0And180) {
  SmoothingTag tag;
  EXPECT_EQ(tag.angle, 0.0f);
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_EQ(d->GetCheck(kAngleLimitBox), 0);
    // A prefix match, so further digits or a unit after 89.5 do not matter. The value comes from
    // kDefaultSmoothingAngle, as the record itself holds 0.
    EXPECT_EQ(Text(d, kAngleField).rfind("89.5", 0), 0u) << Text(d, kAngleField);
    EXPECT_FALSE(d->IsItemEnabled(kAngleField));
    d->SetCheck(kAngleLimitBox, 1);
    // Both ends are excluded: 180 and 0 are refused, 179.9 passes. 1e999 is beyond the range of a
    // double, and the 10000 sevens are both too large and very long.
    EnterUntilAccepted(d, prompts, kAngleField,
                       {"180", "0", "nan", "1e999", std::string(10000, '7')}, "179.9");
  });
  SmoothingTagDialog dialog(&tag.angle);
  EXPECT_EQ(RunTagDialog(&dialog, &tag.angle, sizeof tag.angle, &document, nullptr), 1);
  // 179.9 degrees divided by 57.29578 degrees per radian gives about 3.13985.
  EXPECT_NEAR(tag.angle, 179.9 / 57.29577951308232, 1e-5);

  // With the box off the limit goes.
  WhenValueDialogShown([](ValueDialog* d) {
    // The angle stored by the first run is not 0, so this time the box starts checked and the
    // field enabled.
    EXPECT_TRUE(d->IsItemEnabled(kAngleField));
    d->SetCheck(kAngleLimitBox, 0);
    d->SendCommand(1);
  });
  SmoothingTagDialog again(&tag.angle);
  EXPECT_EQ(RunTagDialog(&again, &tag.angle, sizeof tag.angle, &document, nullptr), 1);
  EXPECT_EQ(tag.angle, 0.0f);
}

// Each block uses a fresh record and its own dialog, so no block depends on the edits of another.
TEST_F(TagDialogsTest, MotionBlurTakesUpTo1000PercentUrlsKeep255CharactersAndChecksAreRead) {
  MotionblurTagData blur;
  WhenValueDialogShown([this](ValueDialog* d) {
    // The upper limit is included: 1000 passes and 1000.1 does not. The record keeps a factor, so
    // 1000 percent is stored as 10.
    EnterUntilAccepted(d, prompts, kStrengthField, {"1000.1", "-1", "nan"}, "1000");
  });
  MotionblurTagDialog blurDialog(&blur);
  EXPECT_EQ(RunTagDialog(&blurDialog, &blur, sizeof blur, &document, nullptr), 1);
  EXPECT_FLOAT_EQ(blur.strength, 10.0f);

  URLTagData url;
  WhenValueDialogShown([](ValueDialog* d) {
    EXPECT_EQ(Text(d, kURLField), "http://");
    // Text that is too long is cut, not refused: OK succeeds with 300 characters and 255 of them
    // are stored.
    d->SetString(kURLField, std::string(300, 'u').c_str());
    d->SendCommand(1);
  });
  URLTagDialog urlDialog(&url);
  EXPECT_EQ(RunTagDialog(&urlDialog, &url, sizeof url, &document, nullptr), 1);
  EXPECT_EQ(std::strlen(url.url), 255u);

  KinematicTagData joint;
  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_FALSE(d->IsItemEnabled(1237)) << "a range follows its axis box";
    d->SetCheck(1013, 1);
    // The command goes out by hand after the check is set; OnCommand is where the dialog can react
    // and enable the range fields.
    d->SendCommand(1013);
    EXPECT_TRUE(d->IsItemEnabled(1238));
    d->SetString(1237, "10");
    // With 10 in field 1237, field 1238 may equal it but not fall below it: 9.9 is refused, 10 is
    // taken, and minimum and maximum end up the same.
    EnterUntilAccepted(d, prompts, 1238, {"9.9", "1e999"}, "10");
  });
  KinematicTagDialog jointDialog(&joint);
  EXPECT_EQ(RunTagDialog(&jointDialog, &joint, sizeof joint, &document, nullptr), 1);
  EXPECT_EQ(joint.limit_h, 1);
  EXPECT_FLOAT_EQ(joint.maximum.x, joint.minimum.x);

  DisplayInfo info;
  WhenValueDialogShown([](ValueDialog* d) {
    EXPECT_EQ(d->GetSelection(kDisplayModeCombo), int32_t(DISPLAY_WIREFRAME));
    d->SetSelection(kDisplayModeCombo, DISPLAY_SKELETON);
    d->SetCheck(kHideEditorBox, 1);
    d->SendCommand(1);
  });
  DisplayTagDialog displayDialog(&info);
  EXPECT_EQ(RunTagDialog(&displayDialog, &info, sizeof info, &document, nullptr), 1);
  EXPECT_EQ(info.display, int32_t(DISPLAY_SKELETON));
  EXPECT_EQ(info.hide_editor, 1);
  // This box was not touched, so its flag must come back unchanged beside the one that was set.
  EXPECT_EQ(info.hide_render, 0);

  // The two flags start with different values, so boxes wired to the wrong flag would show at
  // once.
  UVFlags flags{0, 1};
  WhenValueDialogShown([](ValueDialog* d) {
    EXPECT_EQ(d->GetCheck(kXCyclicBox), 0);
    EXPECT_EQ(d->GetCheck(kYCyclicBox), 1);
    d->SetCheck(kXCyclicBox, 1);
    d->SendCommand(1);
  });
  UVPropertiesDialog uvDialog(&flags);
  EXPECT_EQ(RunTagDialog(&uvDialog, &flags, sizeof flags, &document, nullptr), 1);
  EXPECT_EQ(flags.xCyclic, 1);

  ShadowTagData shadow;
  WhenValueDialogShown([](ValueDialog* d) {
    EXPECT_EQ(d->GetCheck(kCastBox), 1);
    d->SetCheck(kReceiveBox, 0);
    d->SendCommand(1);
  });
  ShadowTagDialog shadowDialog(&shadow);
  EXPECT_EQ(RunTagDialog(&shadowDialog, &shadow, sizeof shadow, &document, nullptr), 1);
  EXPECT_EQ(shadow.cast, 1);
  EXPECT_EQ(shadow.receive, 0);
}

// Each case edits one field and ends in Cancel. Comparing raw bytes also catches a change in a
// field that the edit was not aimed at.
TEST_F(TagDialogsTest, CancelLeavesEveryRecordByteForByte) {
  float angle = 0.5f;
  MotionblurTagData blur;
  ShadowTagData shadow;
  URLTagData url;
  url.Set("http://a/", "info");
  DisplayInfo info;
  struct Case {
    ValueDialog* dialog;
    void* record;
    int32_t size;
    // Changes the dialog's fields; it may also try OK with a value that must be refused.
    std::function<void(ValueDialog*)> edit;
  };
  SmoothingTagDialog smoothingDialog(&angle);
  MotionblurTagDialog blurDialog(&blur);
  ShadowTagDialog shadowDialog(&shadow);
  URLTagDialog urlDialog(&url);
  DisplayTagDialog displayDialog(&info);
  UVFlags flags{1, 0};
  UVPropertiesDialog uvDialog(&flags);
  KinematicTagData joint;
  KinematicTagDialog jointDialog(&joint);
  // Some sizes are written as plain numbers and must match the records: 8 is two 32-bit flags, 4 a
  // single float. The same number limits the comparison below, so a record that grows needs its
  // entry changed too.
  const Case cases[] = {
      {&uvDialog, &flags, 8, [](ValueDialog* d) { d->SetCheck(kYCyclicBox, 1); }},
      {&jointDialog, &joint, 40,
       [](ValueDialog* d) {
         // OK has to be refused for 500, otherwise the run would return 1. This checks that a
         // failed OK followed by Cancel also leaves the record alone.
         d->SetString(kDampingField, "500");
         d->SendCommand(1);
       }},
      {&displayDialog, &info, int32_t(sizeof info),
       [](ValueDialog* d) { d->SetCheck(kHideRenderBox, 1); }},
      {&smoothingDialog, &angle, 4, [](ValueDialog* d) { d->SetString(kAngleField, "12"); }},
      {&blurDialog, &blur, 4,
       [](ValueDialog* d) {
         // Twice the 1000 percent limit, so OK is refused and the dialog stays open for the Cancel
         // in the loop.
         d->SetString(kStrengthField, "2000");
         d->SendCommand(1);
       }},
      {&shadowDialog, &shadow, 8, [](ValueDialog* d) { d->SetCheck(kCastBox, 0); }},
      {&urlDialog, &url, 512, [](ValueDialog* d) { d->SetString(kInfoField, "other"); }},
  };
  for (const Case& c : cases) {
    // Built with an explicit length, since a record may contain zero bytes that would end a plain
    // C string early.
    const std::string before(static_cast<const char*>(c.record), size_t(c.size));
    // The case can be captured by reference because the callback runs inside the RunTagDialog call
    // of the same pass.
    WhenValueDialogShown([&c](ValueDialog* d) {
      c.edit(d);
      if (d->IsOpen()) d->SendCommand(2);
    });
    EXPECT_EQ(RunTagDialog(c.dialog, c.record, c.size, &document, nullptr), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(c.record), size_t(c.size)), before);
  }
  // Without a document there is no dialog.
  SmoothingTag tag;
  EXPECT_EQ(tag.Edit(nullptr), 0);
}

// Goes through the tag's own Edit instead of RunTagDialog. The object is put into the document
// first, since a tag that can reach no document gets no dialog.
TEST_F(TagDialogsTest, EditingATagOfADocumentsObjectStoresOnOk) {
  testing::RegisterDocumentStandIns();
  ASSERT_EQ(RegisterDataTagTypes(), 1);
  SceneObject* object = AllocObject(OBJECT_POLYGON);
  ASSERT_NE(object, nullptr);
  document.InsertObject(object, nullptr, nullptr, 0);
  auto* uv = static_cast<UVTag*>(object->MakeTag(TAG_UV, 2, nullptr));
  ASSERT_NE(uv, nullptr);
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetCheck(kYCyclicBox, 1);
    d->SendCommand(1);
  });
  EXPECT_EQ(uv->Edit(nullptr), 1);
  EXPECT_EQ(uv->yCyclic, 1);
  // This callback sends no command. A dialog that ends without OK counts as cancelled, so Edit
  // returns 0.
  WhenValueDialogShown([](ValueDialog* d) { d->SetCheck(kXCyclicBox, 1); });
  EXPECT_EQ(uv->Edit(nullptr), 0);
  EXPECT_EQ(uv->xCyclic, 0) << "cancelled";
}

// One shadow tag per object: a second replaces the first, with its own record.
// Texture tags stack.
TEST_F(TagDialogsTest, ASecondShadowTagReplacesTheFirstWhileTextureTagsStack) {
  testing::RegisterDocumentStandIns();
  ASSERT_EQ(RegisterDataTagTypes(), 1);
  ASSERT_EQ(RegisterDocumentTagTypes(), 1);
  SceneObject* object = AllocObject(OBJECT_POLYGON);
  ASSERT_NE(object, nullptr);
  document.InsertObject(object, nullptr, nullptr, 0);
  auto* first = static_cast<ShadowTag*>(object->MakeTag(TAG_SHADOW, 0, nullptr));
  ASSERT_NE(first, nullptr);
  // Sets the first record apart from a fresh one, so the check on the second tag can tell new data
  // from copied data.
  first->data.cast = 0;
  // The first tag is passed as the neighbour and is replaced by this same call, so the test does
  // not use that pointer again.
  auto* second = static_cast<ShadowTag*>(object->MakeTag(TAG_SHADOW, 0, first));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(object->GetTag(TAG_SHADOW, 0), second);
  EXPECT_EQ(object->GetTag(TAG_SHADOW, 1), nullptr);
  EXPECT_NE(second->data.cast, 0) << "a fresh record";

  Tag* texture = object->MakeTag(TAG_TEXTURE, 0, nullptr);
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(object->MakeTag(TAG_TEXTURE, 0, texture), nullptr);
  EXPECT_NE(object->GetTag(TAG_TEXTURE, 1), nullptr);
}

// Typing, as the user does: the dialog hears of the change.
void Type(ValueDialog* d, int32_t item, const char* text) {
  // QLineEdit::setText emits textChanged, which is how the coupled fields get updated. The cast is
  // unchecked, so the item has to be an edit field.
  static_cast<QLineEdit*>(d->GetControl(item))->setText(QString::fromLatin1(text));
}

// A material with a red 10 x 6 preview.
class PreviewMaterial : public testing::TestMaterial {
 public:
  PreviewMaterial() {
    preview.Init(10, 6, 24);
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 10; ++x) preview.writer->PixelRgb(x, y, 255, 0, 0);
  }
  // The interface is const but hands out a mutable Bitmap, hence the cast. The bitmap belongs to
  // the material and must not be used after it.
  Bitmap* GetPreview() const override { return const_cast<Bitmap*>(&preview); }
  Bitmap preview;
};

// The first run covers coupling, search, preview and OK in one go; the second starts from the
// stored record and cancels.
TEST_F(TagDialogsTest, TextureDialogCouplesLengthsAndTilesFindsMaterialsAndStoresOnOk) {
  // The drawing checks below read real pixels, so the display is set up before any dialog opens.
  InitDisplay();
  testing::RegisterDocumentStandIns();
  ASSERT_EQ(RegisterDocumentTagTypes(), 1);
  SceneObject* object = AllocObject(OBJECT_POLYGON);
  ASSERT_NE(object, nullptr);
  document.InsertObject(object, nullptr, nullptr, 0);
  auto* brick = new (testing::kDocumentTestMemoryTag) PreviewMaterial();
  brick->SetName("Brick");
  auto* marble = new (testing::kDocumentTestMemoryTag) testing::TestMaterial();
  marble->SetName("Marble");
  document.InsertMaterial(brick, nullptr, 0);
  document.InsertMaterial(marble, brick, 0);
  auto* tag = static_cast<TextureTag*>(object->MakeTag(TAG_TEXTURE, 0, nullptr));
  ASSERT_NE(tag, nullptr);
  // Set before Edit so that the dialog has a material name to show as soon as it opens.
  tag->data.material = marble;

  WhenValueDialogShown([this](ValueDialog* d) {
    EXPECT_EQ(Text(d, kMaterialFound), "Marble");
    // Lengths are in percent and tiles are 100 divided by the length: 50 gives 2 tiles. The other
    // way round, 4 tiles give a length of 25.
    Type(d, kLengthX, "50");
    EXPECT_EQ(Text(d, kTilesX).rfind("2", 0), 0u) << Text(d, kTilesX);
    Type(d, kTilesY, "4");
    EXPECT_EQ(Text(d, kLengthY).rfind("25", 0), 0u) << Text(d, kLengthY);
    // The best match of the typed text; the preview shows it centred.
    Type(d, kMaterialSearch, "bri");
    // Lower-case "bri" finds "Brick", so the search ignores case and needs only part of the name.
    EXPECT_EQ(Text(d, kMaterialFound), "Brick");
    d->DrawItem(kMaterialPreview);
    int32_t x, y, w, h;
    ASSERT_TRUE(d->GetItemRect(kMaterialPreview, &x, &y, &w, &h));
    const QImage* image = d->GetBackingImage();
    EXPECT_EQ(image->pixel(x + w / 2, y + h / 2), qRgb(255, 0, 0));
    EXPECT_EQ(image->pixel(x + 1, y + 1), qRgb(192, 192, 192)) << "outside the preview, the no-preview grey stays";
    // An empty search selects no material: the found name goes away and the next draw shows plain
    // grey where red was.
    Type(d, kMaterialSearch, "");
    EXPECT_EQ(Text(d, kMaterialFound), "");
    d->DrawItem(kMaterialPreview);
    EXPECT_EQ(image->pixel(x + w / 2, y + h / 2), qRgb(192, 192, 192));
    // Brick has to be chosen again, because OK stores the material found last and the empty search
    // had cleared it.
    Type(d, kMaterialSearch, "Bri");
    d->SetSelection(kProjectionCombo, PROJECTION_CUBIC);
    d->SetCheck(kSeamlessBox, 1);
    // Item 1029 ends up in position.x. 1e8 is an ordinary finite number, so its refusal comes from
    // a range limit and not from parsing.
    EnterUntilAccepted(d, prompts, 1029, {"1e8", "nan"}, "12");
  });
  EXPECT_EQ(tag->Edit(nullptr), 1);
  EXPECT_EQ(tag->data.material, brick);
  // Stored as fractions: 50 percent becomes 0.5, and the 25 percent that came from 4 tiles becomes
  // 0.25.
  EXPECT_FLOAT_EQ(tag->data.len_x, 0.5f);
  EXPECT_FLOAT_EQ(tag->data.len_y, 0.25f);
  EXPECT_EQ(tag->data.projection, PROJECTION_CUBIC);
  EXPECT_EQ(tag->data.seamless, 1);
  EXPECT_FLOAT_EQ(tag->data.position.x, 12.0f);

  // Cancel leaves the record as it was.
  WhenValueDialogShown([](ValueDialog* d) {
    Type(d, kMaterialSearch, "Marble");
    Type(d, kLengthX, "10");
    d->SendCommand(2);
  });
  EXPECT_EQ(tag->Edit(nullptr), 0);
  // Typing "Marble" had already changed the dialog's choice, so the material pointer must be kept
  // by Cancel just like the numbers.
  EXPECT_EQ(tag->data.material, brick);
  EXPECT_FLOAT_EQ(tag->data.len_x, 0.5f);
}

}  // namespace tag_dialogs_test
}  // namespace
}  // namespace vorlan
