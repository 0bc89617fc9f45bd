/*
 * Checks the path helpers with tables of inputs and expected texts, in buffers of kMaxPath bytes
 * as the helpers require. Besides plain results, the cases cover outputs that share a buffer with
 * an input, texts longer than a buffer, and suffix rules that must look at the name part alone.
 */
#include "platform/os/path.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlan {
namespace {
namespace path_test {

// The third case mixes both separators: the '/' at index 10 comes after the '\' at 6, so the split
// falls there. The colon counts only in "A:ball", which has no separator.
TEST(PathSplit, SplitsAtLastSeparatorElseColon) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
  } cases[] = {
      {"C:\\Scenes\\ball.vlx", "C:\\Scenes\\", "ball.vlx"},
      {"/home/u/ball.vlx", "/home/u/", "ball.vlx"},
      {"scenes\\sub/ball.vlx", "scenes\\sub/", "ball.vlx"},
      {"A:ball", "A:", "ball"},
      {"ball", "", "ball"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    char directory[kMaxPath], name[kMaxPath];
    SplitPath(c.path, directory, name);
    EXPECT_STREQ(directory, c.directory) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
  }
}

TEST(PathSplit, OutputsMayOverlapInputAndLongPathsAreCut) {
  char path[kMaxPath] = "/a/b/c.txt";
  char name[kMaxPath];
  SplitPath(path, path, name);
  EXPECT_STREQ(path, "/a/b/");
  EXPECT_STREQ(name, "c.txt");

  // The cut drops "/file" along with its separator, so the split falls just after the leading '/'
  // and the name is a long run of 'd'.
  std::string huge = "/" + std::string(5000, 'd') + "/file";
  char directory[kMaxPath];
  SplitPath(huge.c_str(), directory, name);  // must not overrun either output
  EXPECT_LT(std::string(directory).size(), static_cast<size_t>(kMaxPath));
  EXPECT_LT(std::string(name).size(), static_cast<size_t>(kMaxPath));
}

TEST(PathJoin, AddsOneSeparatorAndMayWriteOverAnInput) {
  struct Case {
    const char* directory;
    const char* name;
    const char* out;
  } cases[] = {
      {"/scenes", "a.vlx", "/scenes/a.vlx"},
      {"/scenes/", "a.vlx", "/scenes/a.vlx"},
      {"C:\\Scenes\\", "a.vlx", "C:\\Scenes\\a.vlx"},
      {"", "a.vlx", "a.vlx"},
  };
  for (const Case& c : cases) {
    char out[kMaxPath];
    JoinPath(out, c.directory, c.name);
    EXPECT_STREQ(out, c.out);
  }
  char dir[kMaxPath] = "/x";
  JoinPath(dir, dir, "y");
  EXPECT_STREQ(dir, "/x/y");
  char name[kMaxPath] = "y";
  JoinPath(name, "/x", name);
  EXPECT_STREQ(name, "/x/y");

  // 1021 characters and the added separator make 1022, which leaves room for one letter of the
  // name: the result ends in "/n" and is 1023 long.
  std::string longDir(kMaxPath - 3, 'd');
  char out[kMaxPath];
  JoinPath(out, longDir.c_str(), "name.vlx");
  EXPECT_EQ(std::string(out).size(), static_cast<size_t>(kMaxPath - 1));
}

// The first two cases have a dot only in the folder, "pic.jpeg" has four characters behind its
// dot, and "dir/.x" loses its whole name because nothing precedes the dot.
TEST(PathSuffix, StripAndSetLookAtTheNameOnly) {
  struct Case {
    const char* path;
    const char* stripped;
  } cases[] = {
      {"C:\\a.b\\name", "C:\\a.b\\name"},
      {"/a.b/name", "/a.b/name"},
      {"pic.jpeg", "pic.jpeg"},
      {"pic.tif", "pic"},
      {"pic.", "pic"},
      {"dir/.x", "dir/"},
  };
  for (const Case& c : cases) {
    char path[kMaxPath];
    snprintf(path, sizeof path, "%s", c.path);
    StripSuffix(path);
    EXPECT_STREQ(path, c.stripped) << c.path;
  }
  // One dot must result whether or not the new suffix brings its own, and an empty suffix only
  // strips.
  char a[kMaxPath] = "pic.tif";
  SetSuffix(a, "jpg");
  EXPECT_STREQ(a, "pic.jpg");
  char b[kMaxPath] = "pic";
  SetSuffix(b, ".jpg");
  EXPECT_STREQ(b, "pic.jpg");
  char c[kMaxPath] = "pic.tif";
  SetSuffix(c, "");
  EXPECT_STREQ(c, "pic");
}

// In "model.3ds.bak" the last dot belongs to "bak", and in "a.3ds/model" the dot sits in the
// folder, so neither matches.
TEST(PathSuffix, HasSuffixLooksAtTheLastDotOfTheName) {
  EXPECT_EQ(HasSuffix("model.v2.3ds", "3ds"), 1);
  EXPECT_EQ(HasSuffix("dir/Model.3DS", ".3ds"), 1);
  EXPECT_EQ(HasSuffix("model.3ds.bak", "3ds"), 0);
  EXPECT_EQ(HasSuffix("a.3ds/model", "3ds"), 0);
  EXPECT_EQ(HasSuffix("model3ds", "3ds"), 0);
}

// A chosen name keeps a suffix it has in any case; any other loses one
// suffix, once, for the one given.
TEST(PathSuffix, ApplySuffixKeepsTheChosenNameOrReplacesOneSuffixOnce) {
  // "pic.jpeg" gains a second suffix because StripSuffix leaves four-letter ones, while "design.v"
  // loses its short one.
  const struct {
    const char* chosen;
    const char* suffix;
    const char* written;
  } cases[] = {
      {"dir/Scene.VLX", "vlx", "dir/Scene.VLX"},   {"take.fcv", ".FCV", "take.fcv"},
      {"render.v2.tif", "tif", "render.v2.tif"},   {"movie.v2.avi", "jpg", "movie.v2.jpg"},
      {"a.b.c.dxf", ".dxf", "a.b.c.dxf"},          {"scene", "vlx", "scene.vlx"},
      {"design.v", "vlx", "design.vlx"},           {"plan.", "vlx", "plan.vlx"},
      {"old.d/model", "3ds", "old.d/model.3ds"},   {"pic.jpeg", "jpg", "pic.jpeg.jpg"},
  };
  for (const auto& c : cases) {
    char path[kMaxPath];
    snprintf(path, sizeof path, "%s", c.chosen);
    ApplySuffix(path, c.suffix);
    EXPECT_STREQ(path, c.written) << c.chosen << " with " << c.suffix;
    // The first result now goes in as the chosen name, which shows that HasSuffix recognises what
    // SetSuffix wrote.
    ApplySuffix(path, c.suffix);
    EXPECT_STREQ(path, c.written) << "applied twice: " << c.chosen;
  }
}

TEST(PathStored, ConvertsSeparatorsAndDropsDriveLetters) {
  char out[kMaxPath];
  PathToStored("scenes/a/b.vlx", out);
  EXPECT_STREQ(out, "scenes\\a\\b.vlx");
  // Only "C:" is dropped; the separator behind it stays, so the result is an absolute path.
  PathFromStored("C:\\Scenes\\b.vlx", out);
  EXPECT_STREQ(out, "/Scenes/b.vlx");
  PathFromStored("tex\\wood.tif", out);
  EXPECT_STREQ(out, "tex/wood.tif");
  char same[kMaxPath] = "a/b";
  PathToStored(same, same);
  EXPECT_STREQ(same, "a\\b");
  PathFromStored(same, same);
  EXPECT_STREQ(same, "a/b");
}

}  // namespace path_test
}  // namespace
}  // namespace vorlan
