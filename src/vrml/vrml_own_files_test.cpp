/*
 * Checks that the material prefix comes off only at the front of a name and only when something
 * remains, and that a null name stays null.
 */
#include "vrml/vrml_own_files.h"

#include <gtest/gtest.h>

namespace vorlan::testing {
namespace {
namespace vrml_own_files_test {

TEST(VrmlOwnFiles, MaterialPrefixComesOffOnlyWhereItStands) {
  EXPECT_STREQ(StripOwnMaterialPrefix("MAT_Green"), "Green");
  EXPECT_STREQ(StripOwnMaterialPrefix("MAT_"), "MAT_");
  EXPECT_STREQ(StripOwnMaterialPrefix("Green"), "Green");
  EXPECT_STREQ(StripOwnMaterialPrefix("XMAT_Green"), "XMAT_Green");
  EXPECT_EQ(StripOwnMaterialPrefix(nullptr), nullptr);
}

}  // namespace vrml_own_files_test
}  // namespace
}  // namespace vorlan::testing
