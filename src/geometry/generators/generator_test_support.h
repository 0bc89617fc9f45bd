#pragma once
// The create-command document with the spline types registered and the
// generators' settings at their defaults before and after each test.
#include "geometry/generators/generator_settings.h"
#include "geometry/primitives/primitive_test_support.h"
#include "geometry/spline/spline_test_support.h"

namespace vorlan::testing {

class GeneratorCommandTest : public CreateCommandTest {
 protected:
  void SetUp() override {
    CreateCommandTest::SetUp();
    RegisterSplineTestTypes();
    FillGeneratorDefaults();
  }
  void TearDown() override {
    CreateCommandTest::TearDown();
    FillGeneratorDefaults();
  }
};

}  // namespace vorlan::testing
