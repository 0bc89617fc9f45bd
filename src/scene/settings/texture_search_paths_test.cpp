/*
 * Tests cutting, index checks and clearing of the texture search paths. The table is shared by the
 * process, so the order of calls matters.
 */
#include "scene/settings/texture_search_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlan {
namespace {
namespace texture_search_paths_test {

TEST(TextureSearchPathsTest, TenPathsOfAtMost255Characters) {
  const std::string longPath(300, 'p');
  SetTextureSearchPath(9, longPath.c_str());
  SetTextureSearchPath(0, "C:\\Textures\\");
  SetTextureSearchPath(10, "ignored");
  char buffer[kTextureSearchPathBytes + 10];
  GetTextureSearchPath(9, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), longPath.substr(0, 255));
  // A size of 5 leaves room for four characters and the terminator.
  GetTextureSearchPath(0, buffer, 5);
  EXPECT_STREQ(buffer, "C:\\T");
  GetTextureSearchPath(-1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  GetTextureSearchPath(4, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "") << "empty at program start";
  // Clears the entries set above, so they do not outlast this test.
  SetTextureSearchPath(9, "");
  SetTextureSearchPath(0, nullptr);
  GetTextureSearchPath(0, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
}

}  // namespace texture_search_paths_test
}  // namespace
}  // namespace vorlan
