/*
 * Drives the modal dialogs without a user. Each test registers a callback with
 * WhenValueDialogShown before calling a Run function; the callback types into fields by ID and
 * sends command 1 for OK or 2 for cancel. The fixture's recorder collects the messages, so the
 * tests can tell a refused OK from an accepted one by their count.
 */
#include "geometry/polygon/element_dialogs.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/gui/window_test_support.h"
#include "platform/math/vector.h"

namespace vorlan {
namespace {
namespace element_dialogs_test {

class ElementDialogsTest : public ::testing::Test {
 protected:
  void TearDown() override { Settle(); }
  PromptRecorder prompts;
};

TEST_F(ElementDialogsTest, QuadrangleNeedsFourDifferentIndicesInRange) {
  Quadrangle q{0, 1, 2, 3};
  WhenValueDialogShown([this](ValueDialog* d) {
    char text[kFieldTextSize];
    d->GetText(1168, text, sizeof text);
    EXPECT_STREQ(text, "3");
    // Now c and d are both 2: each is in range, so only the duplicate check can refuse this OK.
    d->SetString(1168, "2");
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    EXPECT_EQ(d->GetResult(), kCheckFailed);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Please select different numbers");
    d->SetString(1168, "5");  // the point count
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].text,
              "Wrong value\rSelect a value greater than or equal to 0\rand less than 5");
    // Moving d to 4 frees 3 for a, so 3, 1, 2, 4 are four different numbers below 5.
    d->SetString(1168, "4");
    d->SetString(1165, "3");
    d->SendCommand(1);
  });
  EXPECT_EQ(RunQuadrangleDialog(nullptr, nullptr, &q, 5), 1);
  EXPECT_EQ(q.a, 3);
  EXPECT_EQ(q.d, 4);
  EXPECT_EQ(prompts.shown.size(), 2u);
}

TEST_F(ElementDialogsTest, CancelKeepsTheElementAndEdgesNeedTwoPoints) {
  Triangle t{0, 1, 2};
  WhenValueDialogShown([](ValueDialog* d) {
    // This would be a duplicate of b, but cancel skips the checks and t.c stays 2.
    d->SetString(1167, "1");
    d->SendCommand(2);
  });
  EXPECT_EQ(RunTriangleDialog(nullptr, nullptr, &t, 3), 0);
  EXPECT_EQ(t.c, 2);

  Edge e{0, 1};
  WhenValueDialogShown([this](ValueDialog* d) {
    d->SetString(1166, "0");
    d->SendCommand(1);
    EXPECT_EQ(prompts.shown.size(), 1u);
    d->SetString(1166, "x");
    d->SendCommand(1);
    EXPECT_EQ(prompts.shown.size(), 2u) << "not a number";
    // The largest index allowed with three points.
    d->SetString(1166, "2");
    d->SendCommand(1);
  });
  EXPECT_EQ(RunEdgeDialog(nullptr, nullptr, &e, 3), 1);
  EXPECT_EQ(e.b, 2);
}

TEST_F(ElementDialogsTest, GridStepsArePositiveAndBounded) {
  Vector steps(10, 20, 30);
  WhenValueDialogShown([this](ValueDialog* d) {
    d->SetString(106, "0");
    d->SendCommand(1);
    EXPECT_EQ(prompts.shown.size(), 1u);
    // One above the upper bound, which itself would be accepted.
    d->SetString(106, "10000001");
    d->SendCommand(1);
    EXPECT_EQ(prompts.shown.size(), 2u);
    d->SetString(106, "5");
    d->SendCommand(1);
  });
  EXPECT_EQ(RunGridDialog(nullptr, nullptr, &steps), 1);
  EXPECT_EQ(steps.y, 5.0f);
  // The untouched z field is also read back from its text, and must return the same value.
  EXPECT_EQ(steps.z, 30.0f);
}

}  // namespace element_dialogs_test
}  // namespace
}  // namespace vorlan
