/*
 * Checks the texture file search against real files in a private folder: where it looks and in
 * what order, what it remembers between searches, when a script may run, and which file a texture
 * name binds. The fixture lays out a document folder and a program folder, and each test adds
 * files with Touch and asks through Find. The program folder, search paths, prompt answerer and
 * consent answers belong to the whole process, so TearDown resets them before the next test. Tests
 * about remembered answers depend on folder times, so they age the folders with SettleFolders
 * before the first search.
 */
#include "materials/texture_file_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "materials/script_shader_check.h"
#include "materials/texture_binding.h"
#include "materials/texture_sampling.h"
#include "materials/texture_file_test_support.h"
#include "platform/math/vector.h"
#include "platform/os/file_system.h"
#include "platform/os/path.h"
#include "platform/os/prompt.h"
#include "platform/os/startup.h"
#include "platform/os/text.h"
#include "scene/settings/texture_search_paths.h"

namespace vorlan {
namespace {
namespace texture_file_search_test {

namespace fs = std::filesystem;

// A document folder, a program folder and a library folder for the search paths;
// the program folder and the search paths are restored afterwards.
class TextureSearchTest : public TextureFileTest {
 protected:
  void SetUp() override {
    TextureFileTest::SetUp();
    // ProgramDir is global, so it has to be copied before InitProgramDirFrom overwrites it;
    // TearDown copies it back.
    StrCopy(savedProgramDir_, ProgramDir);
    // The argument is the path of a program file inside prog; the tests then expect files below
    // prog to be found.
    InitProgramDirFrom(P("prog/vorlan").c_str());
    fs::create_directories(P("doc"));
    fs::create_directories(P("prog"));
    document_ = P("doc/scene.vlx");
  }
  void TearDown() override {
    StrCopy(ProgramDir, savedProgramDir_);
    for (int32_t i = 0; i < kTextureSearchPathCount; ++i) SetTextureSearchPath(i, "");
    ForgetScriptShaderAnswers();
    SetPromptAnswerer(nullptr, nullptr);
    TextureFileTest::TearDown();
  }
  // One byte is enough because the search goes by names and file types; tests that decode a
  // picture use SavePicture instead.
  std::string Touch(const std::string& name) { return WriteBytes(name, "x"); }
  std::string Find(const char* name, TextureSearchPass* pass = nullptr) {
    // The buffer starts with a marker, so a miss shows as "unchanged" and also proves that a
    // failed search leaves the caller's buffer alone.
    char out[kMaxPath] = "unchanged";
    FindTextureFile(document_.c_str(), name, out, kMaxPath, pass);
    return out;
  }

  std::string document_;
  char savedProgramDir_[kStartTextBytes];
};

TEST_F(TextureSearchTest, SearchOrderAndSpelling) {
  Touch("doc/tex/sub/a.jpg");
  Touch("prog/a.jpg");
  Touch("doc/wood.tif");
  Touch("prog/tex/deeper/p.bmp");
  Touch("lib/deep/s.bmp");
  Touch("abs/x.bmp");
  Touch("doc/pics/inner/r.bmp");
  SetTextureSearchPath(3, (root_ + "/lib/").c_str());
  // The wanted paths carry the spelling on disk, not the one asked for: "WOOD.TIF" has to come
  // back as doc/wood.tif.
  struct Case {
    std::string name;
    std::string want;
  } cases[] = {
      {"a.jpg", P("doc/tex/sub/a.jpg")},  // the document's tex tree before the program
      {"WOOD.TIF", P("doc/wood.tif")},
      {"C:\\Elsewhere\\Wood.tif", P("doc/wood.tif")},  // a missing folder: by file name
      {P("abs/x.bmp"), P("abs/x.bmp")},
      {"pics/inner/r.bmp", P("doc/pics/inner/r.bmp")},  // a folder kept relative to the document
      {"pics\\inner\\R.BMP", P("doc/pics/inner/r.bmp")},
      {"p.bmp", P("prog/tex/deeper/p.bmp")},
      {"S.bmp", P("lib/deep/s.bmp")},  // no second separator after "lib/"
      {"missing.bmp", "unchanged"},
      {"", "unchanged"},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.name.c_str()), c.want) << c.name;
}

// The name kept for a file the search does not find finds it again.
TEST_F(TextureSearchTest, NamesForPathsFindTheirFiles) {
  const std::string below = Touch("doc/pics/r.bmp");
  const std::string beside = Touch("docs/r.bmp");  // shares the folder's first letters only
  const std::string away = Touch("abs/x.bmp");
  // The file below the document folder gets a relative name. The other two keep their whole path,
  // and "docs" shows that comparing against "doc" without its separator would not do.
  struct Case {
    std::string path, name;
  } cases[] = {{below, "pics/r.bmp"}, {beside, beside}, {away, away}};
  for (const Case& c : cases) {
    char name[256] = "unchanged";
    ASSERT_EQ(TextureNameForPath(document_.c_str(), c.path.c_str(), name, 256), 1) << c.path;
    EXPECT_EQ(std::string(name), c.name);
    EXPECT_EQ(Find(name), c.path);
  }
  // Without a document folder the whole path; a path too long for the name, none.
  char name[256] = "unchanged";
  EXPECT_EQ(TextureNameForPath(nullptr, below.c_str(), name, 256), 1);
  EXPECT_EQ(std::string(name), below);
  // Four bytes cannot hold the path, so the call returns 0 and the name from the call before must
  // still be in the buffer.
  EXPECT_EQ(TextureNameForPath(document_.c_str(), away.c_str(), name, 4), 0);
  EXPECT_EQ(std::string(name), below);
}

TEST_F(TextureSearchTest, OnlyRegularFilesAndRealFoldersCount) {
  // A FIFO appears in a folder like a file, but opening one to read blocks until a writer comes,
  // so a search that went by name alone could hang the program.
  ASSERT_EQ(mkfifo(P("doc/pipe.tif").c_str(), 0600), 0);
  fs::create_directories(P("doc/tex"));
  ASSERT_EQ(mkfifo(P("doc/tex/pipe.tif").c_str(), 0600), 0);
  EXPECT_EQ(FileExists(P("doc/pipe.tif").c_str()), 0);
  EXPECT_EQ(FileExists(P("doc/PIPE.tif").c_str()), 0);
  EXPECT_EQ(Find("pipe.tif"), "unchanged");
  Touch("prog/pipe.tif");
  EXPECT_EQ(Find("pipe.tif"), P("prog/pipe.tif")) << "the search goes past the FIFOs";
  // A linked folder is not entered.
  Touch("lib/linked.bmp");
  // The folder lib is no search path in this test, so the picture could be reached only through
  // the link in the tex tree.
  fs::create_directory_symlink(P("lib"), P("doc/tex/link"));
  EXPECT_EQ(Find("linked.bmp"), "unchanged");
}

TEST_F(TextureSearchTest, APassRemembersListingsAndMisses) {
  TextureSearchPass pass;
  EXPECT_EQ(Find("late.bmp", &pass), "unchanged");
  Touch("doc/late.bmp");
  EXPECT_EQ(Find("late.bmp", &pass), "unchanged") << "missing for the rest of the pass";
  EXPECT_EQ(Find("late.bmp"), P("doc/late.bmp"));
  Touch("doc/early.bmp");
  // The new pass has read nothing yet. The exact name early.bmp is found without listing doc, the
  // other spelling forces a listing, and from then on that listing decides, so later.bmp stays
  // missing although it exists.
  TextureSearchPass second;
  EXPECT_EQ(Find("early.bmp", &second), P("doc/early.bmp")) << "asked for by its name";
  EXPECT_EQ(Find("Early.BMP", &second), P("doc/early.bmp")) << "another spelling lists the folder";
  Touch("doc/later.bmp");
  EXPECT_EQ(Find("later.bmp", &second), "unchanged") << "the folder was listed before";
}

// An answer found once is given again without a listing while the folders it
// read stay as they were; each kind of change that could alter it is noticed.
TEST_F(TextureSearchTest, AnAnswerHoldsWithoutListingsUntilWhatItReadChanges) {
  // Each case is built by before, must give first twice, and must give then once change has run.
  // The flag kept tells whether the second search may do without any listing.
  struct Case {
    const char* what;
    std::string name;
    std::function<void()> before, change;
    std::string first, then;
    bool kept = true;
  } cases[] = {
      {"a picture added where the search looks first", "wood.bmp", [&] { Touch("doc/tex/wood.bmp"); },
       [&] { Touch("doc/wood.bmp"); }, P("doc/tex/wood.bmp"), P("doc/wood.bmp")},
      {"the picture found removed", "wood.bmp",
       [&] {
         Touch("doc/tex/wood.bmp");
         Touch("lib/wood.bmp");
       },
       [&] { fs::remove(P("doc/tex/wood.bmp")); }, P("doc/tex/wood.bmp"), P("lib/wood.bmp")},
      {"a missing picture added deep in a search path", "late.bmp", [&] { fs::create_directories(P("lib/deep")); },
       [&] { Touch("lib/deep/late.bmp"); }, "unchanged", P("lib/deep/late.bmp")},
      {"the name's own folder made", "maps/x.bmp", [&] { Touch("doc/tex/x.bmp"); },
       [&] { Touch("doc/maps/x.bmp"); }, P("doc/tex/x.bmp"), P("doc/maps/x.bmp")},
      {"what a linked picture names removed", "linked.bmp",
       [&] {
         // The link in doc comes before the tex tree. Removing its target changes neither doc nor
         // doc/tex, so folder times alone cannot reveal that the answer is out of date.
         Touch("doc/tex/linked.bmp");
         fs::create_symlink(Touch("elsewhere/target.bmp"), P("doc/linked.bmp"));
       },
       [&] { fs::remove(P("elsewhere/target.bmp")); }, P("doc/linked.bmp"), P("doc/tex/linked.bmp")},
      {"a search path given", "s.bmp", [&] { Touch("lib2/s.bmp"); },
       [&] { SetTextureSearchPath(5, (root_ + "/lib2").c_str()); }, "unchanged", P("lib2/s.bmp")},
      {"a link to nothing that comes to name a picture", "dangling.bmp",
       [&] {
         // The link leads nowhere at first, so the picture in tex is the answer. Its target later
         // appears in a folder outside the searched ones, which is why this answer must not be
         // kept and the second search has to list again.
         Touch("doc/tex/dangling.bmp");
         fs::create_directories(P("elsewhere"));
         fs::create_symlink(P("elsewhere/later.bmp"), P("doc/dangling.bmp"));
       },
       [&] { Touch("elsewhere/later.bmp"); }, P("doc/tex/dangling.bmp"), P("doc/dangling.bmp"), false},
  };
  for (const Case& c : cases) {
    // The cases share folder and file names, so leftovers from one would change the answer of the
    // next; slot 5 is emptied below for the same reason.
    for (const char* folder : {"doc", "lib", "lib2", "elsewhere"}) fs::remove_all(P(folder));
    fs::create_directories(P("doc"));
    fs::create_directories(P("lib"));
    SetTextureSearchPath(0, (root_ + "/lib").c_str());
    SetTextureSearchPath(5, "");
    c.before();
    // This must follow before(), because making files renews the folder times. With times a minute
    // old, a later change is sure to give a different time.
    SettleFolders(root_);
    ListingCounter listings;
    EXPECT_EQ(Find(c.name.c_str()), c.first) << c.what;
    // Throws away the listings of the first search, so the next Take holds only those of the
    // repeated one.
    listings.Take();
    EXPECT_EQ(Find(c.name.c_str()), c.first) << c.what;
    EXPECT_EQ(listings.Take().empty(), c.kept) << c.what << ": asked again, listed only when not kept";
    c.change();
    EXPECT_EQ(Find(c.name.c_str()), c.then) << c.what;
  }
}

// Folders changed within the file system's timestamp step vouch for nothing:
// a picture added at once is still found.
TEST_F(TextureSearchTest, FreshFoldersAreListedAgain) {
  ListingCounter listings;
  EXPECT_EQ(Find("now.bmp"), "unchanged");
  // The file differs from the name asked for in case, so on a case-sensitive file system only a
  // new listing can find it. SettleFolders is left out on purpose, to keep the folder times fresh.
  Touch("doc/now.BMP");
  EXPECT_EQ(Find("now.bmp"), P("doc/now.BMP"));
  EXPECT_FALSE(listings.Take().empty());
}

// Threads binding at once (renders, previews, the views) get the answers one
// thread would, in scopes of their own or none.
TEST_F(TextureSearchTest, ThreadsSearchingAtOnceGetTheSameAnswers) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"a.bmp", Touch("doc/tex/a.bmp")}, {"B.BMP", Touch("doc/b.bmp")}, {"c.bmp", "unchanged"},
      {"C:\\Old\\A.bmp", P("doc/tex/a.bmp")}};
  SettleFolders(root_);
  std::atomic<int32_t> wrong{0};
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Odd threads hold a scope for their whole run and even ones have none, so both ways of
      // searching overlap.
      std::unique_ptr<TextureSearchScope> scope(t % 2 ? new TextureSearchScope : nullptr);
      for (int32_t i = 0; i < 200; ++i) {
        // Adding t starts each thread at a different name, so different searches run at the same
        // moment; over 200 rounds each thread asks for each of the four names 50 times.
        const auto& [name, want] = names[size_t(i + t) % names.size()];
        if (Find(name.c_str()) != want) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

struct AskLog {
  std::vector<std::string> texts;
  int32_t answer = ANSWER_NO;
};

// Stands in for the user: it notes the question and gives the answer set in the log. The log must
// outlive every prompt, since only its address is registered.
int32_t Answer(const PromptRequest& request, void* user) {
  auto* log = static_cast<AskLog*>(user);
  log->texts.emplace_back(request.text);
  return log->answer;
}

TEST_F(TextureSearchTest, ScriptsRunOnlyFromTrustedFoldersOrWithConsent) {
  const std::string plugin = Touch("prog/PLUGIN/shader.kob");
  const std::string library = Touch("lib/sub/shader2.kob");
  const std::string beside = Touch("doc/evil.kob");
  // The link lies in a plugin folder but leads to a script beside the document, so trust has to
  // follow the resolved file and not the folder the path names. The paths with ".." check the same
  // rule.
  const std::string linked = P("prog/PLUGIN/linked.kob");
  fs::create_symlink(beside, linked);
  SetTextureSearchPath(0, (root_ + "/lib").c_str());
  struct Case {
    std::string path;
    int32_t trusted;
  } cases[] = {
      {plugin, 1},
      {library, 1},
      {beside, 0},
      {P("prog/../doc/evil.kob"), 0},
      {P("lib/../doc/evil.kob"), 0},
      {linked, 0},
      {P("prog/PLUGIN/missing.kob"), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsTrustedScriptLocation(c.path.c_str()), c.trusted) << c.path;

  AskLog log;
  SetPromptAnswerer(Answer, &log);
  EXPECT_EQ(MayRunScriptShader(plugin.c_str()), 1);
  EXPECT_TRUE(log.texts.empty());
  // The link and the path with ".." resolve to the same file, so the second call must reuse the
  // first refusal without a new question.
  EXPECT_EQ(MayRunScriptShader(linked.c_str()), 0);
  EXPECT_EQ(MayRunScriptShader(P("doc/../doc/evil.kob").c_str()), 0);
  ASSERT_EQ(log.texts.size(), 1u) << "asked once per file";
  // The question has to show the real location of the script, not the link through which it was
  // reached.
  EXPECT_NE(log.texts[0].find(fs::canonical(beside).string()), std::string::npos);
  log.answer = ANSWER_YES;
  const std::string other = Touch("doc/mine.kob");
  EXPECT_EQ(MayRunScriptShader(other.c_str()), 1);
  // Consent is remembered as well: the two calls for this file add one question, which brings the
  // log to two.
  EXPECT_EQ(MayRunScriptShader(other.c_str()), 1);
  EXPECT_EQ(log.texts.size(), 2u);
}

// Pictures of one file name in different folders are different pictures: each
// name binds the file it finds, whatever was bound before; a name without a
// folder, or with one that does not exist here, still takes the search order's.
TEST_F(TextureSearchTest, SameNamedPicturesBindTheFilesTheirNamesFind) {
  SavePicture("doc/a/wood.bmp", 4, 4, 255, 0, 0);
  SavePicture("doc/b/wood.bmp", 4, 4, 0, 255, 0);
  // The search does not look into doc/a or doc/b for a bare name, so "wood.bmp" is expected to
  // reach this picture in the library.
  const std::string blue = SavePicture("lib/c/wood.bmp", 4, 4, 0, 0, 255);
  SetTextureSearchPath(0, (root_ + "/lib").c_str());
  struct Case {
    std::string name;
    Vector colour;
  } cases[] = {
      {"a/wood.bmp", Vector(1, 0, 0)},
      {"b/wood.bmp", Vector(0, 1, 0)},
      {P("doc/a/wood.bmp"), Vector(1, 0, 0)},
      {"wood.bmp", Vector(0, 0, 1)},
      {"C:\\Textures\\WOOD.BMP", Vector(0, 0, 1)},
      {blue, Vector(0, 0, 1)},
  };
  std::vector<CachedResource*> held;
  // In the second round all three files are already cached, so a lookup that matched by file name
  // alone would return the wrong colour.
  for (int32_t round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      CachedResource* entry = nullptr;
      ASSERT_EQ(BindChannelTexture(document_.c_str(), c.name.c_str(), TEXTURE_MIP, -1, nullptr,
                                   &entry),
                TEXTURE_BOUND)
          << c.name;
      // Each picture has a single colour, so the sample is that colour whichever texels the filter
      // blends.
      Vector uvw(0.5f, 0.5f, 0), footprint(0.1f, 0.1f, 0), sample;
      entry->Sample(&sample, nullptr, TEXTURE_MIP, 0, 1, &uvw, &footprint, nullptr, 0, 0);
      EXPECT_NEAR(sample.x, c.colour.x, 1e-5f) << c.name;
      EXPECT_NEAR(sample.y, c.colour.y, 1e-5f) << c.name;
      EXPECT_NEAR(sample.z, c.colour.z, 1e-5f) << c.name;
      held.push_back(entry);
    }
  }
  EXPECT_EQ(CountCachedResources(), 3) << "one entry for each file";
  // Each bind is paired with one unlock: two rounds of six names make twelve, although only three
  // entries exist.
  for (CachedResource*& entry : held) UnlockResource(&entry);
}

}  // namespace texture_file_search_test
}  // namespace
}  // namespace vorlan
