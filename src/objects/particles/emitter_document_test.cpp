// The emitter as the menu command makes it and as a document file brings it.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "objects/object_defaults.h"
#include "objects/object_test_support.h"
#include "objects/particles/emitter_object.h"
#include "platform/os/text.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"

namespace vorlan {
namespace {
namespace emitter_document_test {

// Runs the menu command from end to end without a window and checks the object, its name, its
// activation and the size of its store.
TEST(EmitterCommandTest, MakesAnActiveEmitterWithItsParticlesFromTheDefaults) {
  testing::RegisterObjectTestTypes();
  Application* application = CreateApplication();
  ASSERT_NE(application, nullptr);
  // With the option dialogs off RunEmitterSheet answers 1 at once, so nothing waits for a user.
  application->optionDialogs = 0;
  FillAllCommandDefaults();
  emitterDefaults.info.editor_count = 30;
  Document document;
  EXPECT_EQ(CmdEmitter(nullptr, nullptr), 0);
  ASSERT_EQ(CmdEmitter(&document, nullptr), 1);
  SceneObject* made = document.GetFirstObject();
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->GetType(), OBJECT_EMITTER);
  EXPECT_STREQ(made->GetName(), "Emitter Object");
  EXPECT_EQ(document.GetActiveObject(), made);
  auto* emitter = static_cast<EmitterObject*>(made);
  EXPECT_EQ(emitter->info.editor_count, 30);
  ASSERT_NE(emitter->GetParticleTag(), nullptr);
  // 30 births a second times the default lifetime of 20 s.
  EXPECT_EQ(emitter->GetParticleTag()->GetCount(), 600);
  // A second one gets a name of its own.
  ASSERT_EQ(CmdEmitter(&document, nullptr), 1);
  EXPECT_STRNE(document.GetFirstObject()->GetName(), "Emitter Object");
  // emitterDefaults is global, so the count of 30 set above would otherwise carry over into later
  // tests.
  FillAllCommandDefaults();
  FreeApplication();
}

class EmitterFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterObjectTestTypes();
    ASSERT_EQ(RegisterDocumentFileType(), 1);
  }
  // Runs the writer or the reader on a fresh context. Both use the same path in the fixture's
  // folder, so a reader finds what the writer before it left there.
  FileResult Run(FileResult (*step)(FileContext*), Document* document) {
    FileContext context;
    context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
    StrCopyBounded(context.path, folder.Path("scene.vlx").c_str(), kFileContextPathLength);
    context.document = document;
    return step(&context);
  }
  testing::TempFolder folder;
};

TEST_F(EmitterFileTest, AHostileEmitterLoadsAndRunsWithoutParticlesOrWithFewEnough) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float lifetime;
    int32_t count;
  };
  // Not a number, negative and huge lifetimes, then a count far too large and one below zero.
  // INT_MAX births over 20 s would ask for about 4.3e10 particles.
  for (const Case& c : {Case{nan, 100}, Case{-1.0f, 100}, Case{1e30f, 100}, Case{20.0f, INT_MAX}, Case{20.0f, -5}}) {
    Document document;
    auto* written = static_cast<EmitterObject*>(AllocObject(OBJECT_EMITTER));
    ASSERT_NE(written, nullptr);
    // Overwrites the first four bytes of the Time directly, which gets round the range checks of
    // its setters. The record is then written unclamped, as WriteData does not correct values.
    std::memcpy(static_cast<void*>(&written->info.lifetime), &c.lifetime, sizeof(float));
    written->info.editor_count = c.count;
    document.InsertObject(written, nullptr, nullptr, 0);
    ASSERT_EQ(Run(&DocumentWriter, &document), FILE_RESULT_OK);

    Document loaded;
    ASSERT_EQ(Run(&DocumentReader, &loaded), FILE_RESULT_OK);
    auto* emitter = static_cast<EmitterObject*>(loaded.GetFirstObject());
    ASSERT_NE(emitter, nullptr);
    ASSERT_EQ(emitter->GetType(), OBJECT_EMITTER);
    // These hold before any step has run, because ReadData clamps the record as soon as it has
    // read it.
    EXPECT_GE(emitter->info.editor_count, 0);
    EXPECT_TRUE(std::isfinite(emitter->info.lifetime.Get()) && emitter->info.lifetime.Get() >= 0.0f);
    // The loader's pre-roll: frame by frame to the document's time.
    Time t;
    for (int32_t frame = 0; frame <= 3; ++frame) loaded.SetTime(t.Set(frame, 30), 1, 0, 1, 0);
    ParticleTag* tag = emitter->GetParticleTag();
    // A missing tag is a valid outcome, since a refused reset leaves none. The number is
    // kMaxParticleCapacity.
    EXPECT_TRUE(!tag || tag->GetCount() <= 5000000) << c.lifetime << " " << c.count;
  }
}

}  // namespace emitter_document_test
}  // namespace
}  // namespace vorlan
