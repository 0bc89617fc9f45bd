/*
 * Runs the preparation on small scenes built with the fixture and checks the tree it leaves:
 * visibility, the objects that replace particles, their matrices and scales, and the cases that
 * must fail. Two tests go on to Convert to see that the prepared tree also yields render records.
 * Where particles are checked one by one, the tests rely on each new object becoming the emitter's
 * first child, so the child list runs from the last particle to the first.
 */
#include "render/convert/scene_preparation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "platform/math/random.h"
#include "render/convert/convert_test_support.h"

namespace vorlan {
namespace {
namespace scene_preparation_test {

using testing::ConvertFixture;
using testing::Frames;
using testing::TestEmitter;
using testing::VisibilityProbe;

// Fixture for the tests below; Children takes a snapshot that two runs can be compared by.
class PreparationTest : public ConvertFixture {
 protected:
  // The emitter's children as name and local matrix, in order.
  static std::vector<std::pair<std::string, Matrix>> Children(SceneObject* emitter) {
    // Names and matrices are copied, so a snapshot stays usable after the document's contents are
    // freed and built anew.
    std::vector<std::pair<std::string, Matrix>> out;
    for (SceneObject* c = emitter->GetDown(); c; c = c->GetNext()) {
      Matrix m;
      out.emplace_back(c->GetName(), c->GetLocalMatrix(m));
    }
    return out;
  }
};

TEST_F(PreparationTest, VisibilityIsInheritedReplacedByTracksAndRounded) {
  SceneObject* rounded = AddType(OBJECT_FLOOR);
  AddVisibilityTrack(rounded, 0.12345f);
  SceneObject* parent = AddType(OBJECT_FLOOR);
  AddVisibilityTrack(parent, 0.5f);
  // Has no track, so it passes the parent's 0.5 on to the light below it, while the probe with its
  // own track shows that 0.8 replaces 0.5 and is not multiplied with it.
  SceneObject* inherits = AddType(OBJECT_FLOOR, parent);
  auto* own = Add(new (testing::kDocumentTestMemoryTag) VisibilityProbe(), parent);
  AddVisibilityTrack(own, 0.8f);
  auto* light = Add(new (testing::kDocumentTestMemoryTag) VisibilityProbe(), inherits);

  ASSERT_EQ(Prepare(), 1);
  EXPECT_FLOAT_EQ(rounded->visibility, 0.123f);
  EXPECT_FLOAT_EQ(parent->visibility, 0.5f);
  EXPECT_FLOAT_EQ(inherits->visibility, 0.5f);
  EXPECT_FLOAT_EQ(own->visibility, 0.8f);
  EXPECT_FLOAT_EQ(light->visibility, 0.5f);
  // One entry means that the walk told the object its visibility exactly once.
  ASSERT_EQ(light->told.size(), 1u);
  EXPECT_FLOAT_EQ(light->told[0], 0.5f);
  ASSERT_EQ(own->told.size(), 1u);
  EXPECT_FLOAT_EQ(own->told[0], 0.8f);
}

TEST_F(PreparationTest, ParticlesWithoutTemplatesBecomeSpheresAtTheirWorldPositions) {
  SceneObject* holder = AddType(OBJECT_FLOOR);
  // Holder and emitter are both moved and turned, so the spheres land on the particle positions
  // only if the emitter's full global matrix is cancelled.
  holder->SetPosition(100, 0, 0);
  holder->SetRotation(0.7f, 0.2f, 0.0f);
  Particle dead = Alive(Vector(1, 1, 1));
  dead.flags = 0;
  TestEmitter* emitter = AddEmitter({Alive(Vector(10, 20, 30)), dead, Alive(Vector(-5, 0, 7))}, holder);
  emitter->SetPosition(0, 50, 0);
  emitter->SetRotation(1.1f, 0.0f, 0.3f);

  ASSERT_EQ(Prepare(), 1);
  std::vector<Vector> centres;
  for (SceneObject* c = emitter->GetDown(); c; c = c->GetNext()) {
    EXPECT_EQ(c->GetType(), OBJECT_SPHERE);
    Matrix g;
    // Global offsets are compared, as the particle positions are in world space.
    centres.push_back(c->GetGlobalMatrix(g).offset);
  }
  // Inserted first each: the last particle's sphere leads.
  ASSERT_EQ(centres.size(), 2u);
  EXPECT_NEAR(centres[0].x, -5, 1e-3);
  EXPECT_NEAR(centres[0].z, 7, 1e-3);
  EXPECT_NEAR(centres[1].x, 10, 1e-3);
  EXPECT_NEAR(centres[1].y, 20, 1e-3);
  EXPECT_NEAR(centres[1].z, 30, 1e-3);

  ASSERT_EQ(Convert(), 1);
  int32_t spheres = 0;
  for (RenderObject* r : Records()) {
    if (r->kind != RENDER_SPHERE) continue;
    ++spheres;
    // The default sphere radius of 4 reaches the record unscaled.
    EXPECT_NEAR(r->halfSize.x, 4.0f, 1e-4);
  }
  EXPECT_EQ(spheres, 2);
}

TEST_F(PreparationTest, TemplatesAreUsedInTurnCountingDeadParticlesAndThenDeleted) {
  std::vector<Particle> particles(5, Alive(Vector(0, 0, 0)));
  // Particle 1 yields no object but still counts for the choice of template, so particle 2 takes
  // T2 and not T1.
  particles[1].flags = 0;
  TestEmitter* emitter = AddEmitter(particles);
  for (const char* name : {"T0", "T1", "T2"}) {
    SceneObject* t = AddSphere(10, emitter, name);
    // Nonzero matrices on the templates make sure that the zeros found below come from the
    // clearing.
    t->renderMatrix.v1 = Vector(1, 0, 0);
    t->renderMatrix.offset = Vector(5, 5, 5);
  }

  ASSERT_EQ(Prepare(), 1);
  std::vector<std::string> names;
  for (SceneObject* c = emitter->GetDown(); c; c = c->GetNext()) {
    // Inserting at the front turns the child list back into particle order.
    names.insert(names.begin(), c->GetName());
    const Matrix& previous = c->renderMatrix;
    EXPECT_TRUE(previous.v1.x == 0 && previous.offset.x == 0 && previous.v2.y == 0 && previous.v3.z == 0)
        << "a particle takes no part in object motion blur";
  }
  // Particles 0, 2, 3, 4 use templates 0, 2, 0, 1; no template is left.
  EXPECT_EQ(names, (std::vector<std::string>{"T0", "T2", "T0", "T1"}));
}

TEST_F(PreparationTest, TheSameFrameGivesTheSameParticlesWhateverOtherThreadsDraw) {
  // Two equal emitters with templates, spin and spreads, at frame 12.
  auto build = [this] {
    document.FreeContents();
    std::vector<Particle> particles;
    // Ages run from 0 to 1.9, so the particles sit at different points of the size ramp.
    for (int32_t i = 0; i < 20; ++i) particles.push_back(Alive(Vector(float(i), 0, 0), 0.1f * float(i)));
    for (int32_t e = 0; e < 2; ++e) {
      TestEmitter* emitter = AddEmitter(particles);
      emitter->info.size_var = 0.4f;
      emitter->info.lifetime_var = 0.3f;
      emitter->info.rotation = 1.5f;
      emitter->info.rotation_var = 0.5f;
      emitter->info.size = 2.0f;
      AddSphere(3, emitter, "T");
    }
    // A time other than 0 is needed for the spin to show, since the turn is rotation times
    // document seconds.
    document.SetTime(Frames(12), 0, 0, 0, 0);
  };
  build();
  ASSERT_EQ(Prepare(), 1);
  const auto quiet = Children(document.GetFirstObject());

  build();
  std::atomic<bool> stop{false};
  // Keeps drawing from the program-wide generator while Prepare runs; a preparation that used it
  // would give other matrices.
  std::thread noise([&stop] {
    while (!stop.load()) GetRandom01();
  });
  // The result is kept and asserted only after the join: a failing ASSERT leaves the function, and
  // destroying a thread that is still joinable ends the program.
  const int32_t prepared = Prepare();
  stop = true;
  noise.join();
  ASSERT_EQ(prepared, 1);
  SceneObject* first = document.GetFirstObject();
  const auto busy = Children(first);
  // The second emitter must match as well, which holds only if the generators start afresh for
  // each emitter.
  const auto sibling = Children(first->GetNext());
  ASSERT_EQ(quiet.size(), 20u);
  ASSERT_EQ(busy.size(), quiet.size());
  ASSERT_EQ(sibling.size(), quiet.size());
  for (size_t i = 0; i < quiet.size(); ++i) {
    // Compared bit for bit, as the same draws in the same order leave no room for a tolerance.
    EXPECT_EQ(std::memcmp(&quiet[i].second, &busy[i].second, sizeof(Matrix)), 0) << "particle " << i;
    EXPECT_EQ(std::memcmp(&quiet[i].second, &sibling[i].second, sizeof(Matrix)), 0) << "particle " << i;
  }

  // The scale of the last particle follows the draws of a generator seeded per emitter.
  Random draw;
  draw.Init(kParticleSeed);
  float u1 = 0, u2 = 0;
  // Two draws per particle, so after 20 rounds u1 and u2 are those of particle 19.
  for (int32_t k = 0; k <= 19; ++k) u1 = draw.Get01(), u2 = draw.Get01();
  const float a19 = 1.01f + (2 * u1 - 1) * 0.3f;
  const float b19 = 1.0f + (2 * u2 - 1) * 0.4f;
  // The size ramp at age 1.9 with lifetime 20 and end size 2. With both draws at 0.5, a19 would be
  // 1.01, b19 would be 1 and f about 1.094.
  const float f = b19 - (b19 - 2.0f) * 1.9f / (20.0f * a19);
  // Inserted last, so it is the first child.
  EXPECT_NEAR(first->GetDown()->GetScale().x, f, 1e-4);
}

TEST_F(PreparationTest, AZeroLifetimeScalesBySizeInsteadOfDividingByZero) {
  TestEmitter* emitter = AddEmitter({Alive(Vector(0, 0, 0), 3.0f)});
  emitter->info.lifetime = Time();
  emitter->info.lifetime_var = 1.01f;  // lifetime x factor would be 0 either way
  emitter->info.size = 0.25f;
  ASSERT_EQ(Prepare(), 1);
  // With a span of 0 the factor is size itself, whatever the age of 3 and the draws say.
  EXPECT_FLOAT_EQ(emitter->GetDown()->GetScale().x, 0.25f);
}

// A tag of the particle type whose elements are not particles.
class ForeignParticleTag : public Tag {
 public:
  int32_t GetType() override { return TAG_PARTICLE; }
  // Differs from the size of a Particle, which is what GetParticles checks before it reads the
  // data as particles.
  int32_t GetElementSize() override { return 4; }
};

TEST_F(PreparationTest, EmittersWithoutUsableParticlesOrRecordFail) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas capture nothing; the returned 0 is not
    // used.
    int32_t (*damage)(TestEmitter*);
  };
  const Case cases[] = {
      {"no particle tag", [](TestEmitter* e) { e->KillTag(TAG_PARTICLE, 0); return 0; }},
      {"no record", [](TestEmitter* e) { e->hasRecord = false; return 0; }},
      {"foreign elements",
       [](TestEmitter* e) {
         // The emitter's own tag has to go first, so that the lookup by type finds the foreign
         // one.
         e->KillTag(TAG_PARTICLE, 0);
         auto* tag = new (testing::kDocumentTestMemoryTag) ForeignParticleTag();
         // With 50 elements the tag is not empty, so the element size is the reason for the
         // failure.
         tag->AllocateElements(50);
         e->InsertTag(tag, nullptr);
         return 0;
       }},
  };
  for (const Case& c : cases) {
    // Without this the damaged emitter of an earlier case would still be in the tree and make
    // Prepare fail for the next.
    document.FreeContents();
    TestEmitter* emitter = AddEmitter({Alive(Vector(1, 2, 3))});
    c.damage(emitter);
    EXPECT_EQ(Prepare(), 0) << c.name;
  }
}

TEST_F(PreparationTest, NonFiniteParticlesAreMadeWithoutHarm) {
  const float nan = std::nanf("");
  const float inf = INFINITY;
  Particle wild = Alive(Vector(nan, inf, -inf), nan);
  wild.velocity = Vector(nan, 0, 0);
  TestEmitter* emitter = AddEmitter({wild, Alive(Vector(1e30f, 0, 0), inf)});
  // Sends the NaN velocity through the normalizing and the cross product as well.
  emitter->info.tangential = 1;
  ASSERT_EQ(Prepare(), 1);
  EXPECT_EQ(Convert(), 1);
  // No values are checked, only that both calls succeed and the object count agrees with the
  // records.
  EXPECT_EQ(frame.objectCount, int32_t(Records().size()));
}

TEST_F(PreparationTest, PreviousMatricesAreClearedThroughTheSubtree) {
  SceneObject* parent = AddType(OBJECT_FLOOR);
  SceneObject* child = AddType(OBJECT_FLOOR, parent);
  SceneObject* sibling = AddType(OBJECT_FLOOR);
  for (SceneObject* o : {parent, child, sibling}) o->renderMatrix.offset = Vector(1, 2, 3);
  ClearPreviousMatrices(parent);
  const Matrix zero{Vector(), Vector(), Vector(), Vector()};
  EXPECT_EQ(std::memcmp(&parent->renderMatrix, &zero, sizeof(Matrix)), 0);
  EXPECT_EQ(std::memcmp(&child->renderMatrix, &zero, sizeof(Matrix)), 0);
  // A sibling of the object passed in is outside its subtree and keeps its matrix.
  EXPECT_FLOAT_EQ(sibling->renderMatrix.offset.y, 2.0f);
}

}  // namespace scene_preparation_test
}  // namespace
}  // namespace vorlan
