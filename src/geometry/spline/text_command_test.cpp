/*
 * Runs the Text command through its real dialog and checks the object tree, the positions, the
 * undo step and the refusals that come out of it. The fixture creates the shared text-tool state
 * with a known font. RunText then queues an answer for the dialog before CmdText opens it, since
 * the command returns after the dialog has closed. Results are mostly compared as the one-line
 * string that Tree builds from names and nesting. A separate test calls the duplicate-point
 * removal directly, and the last one compares the nesting with an independent Python calculation.
 */
#include "geometry/spline/text_command.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/fonts/font_test_support.h"
#include "geometry/fonts/text_tool_state.h"
#include "geometry/generators/extrude_object.h"
#include "geometry/generators/generator_settings.h"
#include "geometry/mesh/mesh_test_support.h"
#include "geometry/primitives/primitive_test_support.h"
#include "geometry/spline/spline_test_support.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/window_test_support.h"
#include "python_script.h"
#include "resources/dialog_ids.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"

namespace vorlan {
namespace {
namespace text_command_test {

using namespace dialog_ids::TextCommandDialog;

// Read by the Python script of the last test. It has to be the same font as the face name chosen
// in SetUp, or the two sides would compare different glyphs.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Gives each test an empty document, the registered spline types and a text-tool state set to
// DejaVu Sans, together with helpers to run the command and read its result.
class TextCommandTest : public testing::CreateCommandTest {
 protected:
  // The state has to exist before GetTextToolState is asked for it, and the spline types have to
  // be registered before a test creates splines.
  void SetUp() override {
    CreateCommandTest::SetUp();
    testing::RegisterSplineTestTypes();
    ASSERT_EQ(CreateTextToolState(), 1);
    state = GetTextToolState();
    // DejaVu Sans at its em size, as the font chooser leaves it.
    LogFont description;
    std::strcpy(description.faceName, "DejaVu Sans");
    description.height = -10;
    FontHandle* created = CreateFontAtEmSize(description);
    ASSERT_NE(created, nullptr);
    // The old font goes once the new one is known to exist, so a failed creation leaves the state
    // with a valid handle.
    DeleteFontHandle(state->systemFont.font);
    state->systemFont.font = created;
    // The size comes from the description of the font actually created, not from the height
    // requested above. The minus turns the negative em height into a positive number.
    state->systemFont.size = 4 * -GetFontDescription(created)->height;
    std::strcpy(state->systemFont.name, "DejaVu Sans");
  }
  // Undoes SetUp in reverse order: the state goes before the base fixture.
  void TearDown() override {
    DestroyTextToolState();
    CreateCommandTest::TearDown();
  }

  // Types the text into the dialog and confirms it: the command's answer.
  int32_t RunText(const std::string& text) {
    // Must be queued before CmdText, which does not return while the dialog is open. The text is
    // captured by value, so the callback does not depend on the caller's string.
    WhenValueDialogShown([text](ValueDialog* d) {
      auto* edit = qobject_cast<QPlainTextEdit*>(d->GetControl(kTextField));
      ASSERT_NE(edit, nullptr);
      edit->setPlainText(QString::fromLatin1(text.c_str()));
      d->SendCommand(1);
    });
    const int32_t result = CmdText(&document, nullptr);
    Settle();
    return result;
  }

  // Each object as "name[children]".
  static std::string Tree(SceneObject* first) {
    std::string out;
    for (SceneObject* o = first; o; o = o->GetNext()) {
      out += std::string(out.empty() ? "" : ", ") + o->GetName();
      if (o->GetDown()) out += "[" + Tree(o->GetDown()) + "]";
    }
    return out;
  }

  // Every spline under the object, depth first.
  static void Splines(SceneObject* first, std::vector<SceneObject*>* out) {
    // A parent is listed before its children, so two lines of "A" come out as outline, hole,
    // outline, hole. Tests that index the result depend on this order.
    for (SceneObject* o = first; o; o = o->GetNext()) {
      if (o->GetType() == OBJECT_SPLINE) out->push_back(o);
      Splines(o->GetDown(), out);
    }
  }

  // The world position of a spline's first point.
  static Vector WorldStart(SceneObject* spline) {
    // Points are stored relative to their spline. Applying the global matrix brings in the offsets
    // of the objects above, without which letters on different lines could not be compared.
    Matrix m;
    spline->GetGlobalMatrix(m);
    Vector p;
    MatrixMulVector(p, m, spline->GetPoints()[0]);
    return p;
  }

  // Returns the first match in depth-first order, or null. A hole carries the same name as its
  // outline, so "1 (A)" finds the outline because it is visited first.
  SceneObject* Find(const char* name) {
    std::vector<SceneObject*> all;
    Splines(document.GetFirstObject(), &all);
    for (SceneObject* s : all) {
      if (std::strcmp(s->GetName(), name) == 0) return s;
    }
    return nullptr;
  }

  // Borrowed from the text tool; valid from SetUp until TearDown destroys the state.
  TextToolState* state = nullptr;
};

// The number in a name is the character's position in its line, and holes repeat the name of their
// letter: one for A, two for B.
TEST_F(TextCommandTest, TwoLettersGiveOneLineWithTheirHolesNestedAndOneUndoRemovesIt) {
  ASSERT_EQ(RunText("AB"), 1);
  EXPECT_EQ(Tree(document.GetFirstObject()), "Text[Line 1[1 (A)[1 (A)], 2 (B)[2 (B), 2 (B)]]]");
  EXPECT_EQ(document.GetActiveObject(), document.GetFirstObject());
  EXPECT_STREQ(state->text, "AB");

  std::vector<SceneObject*> splines;
  Splines(document.GetFirstObject(), &splines);
  for (SceneObject* s : splines) {
    const SplineData* data = GetSplineData(s);
    EXPECT_EQ(data->type, SPL_HERMITE);
    EXPECT_EQ(data->closed, 1);
    const int32_t n = s->GetPointCount();
    ASSERT_GE(n, 3);
    // Closure is expressed by the closed flag alone. A last point repeating the first would add a
    // segment of no length, and this is what RemoveDuplicateSplinePoints takes out.
    EXPECT_GT(SplinePointDistance(s->GetPoints()[0], s->GetPoints()[n - 1]), 0.0001f) << "no closing copy";
    EXPECT_EQ(s->GetTag(TAG_TANGENT)->GetCount(), n);
  }
  // One step has to take away the whole hierarchy, not one spline at a time.
  ASSERT_EQ(document.GetUndoBuffer()->Undo(), 1);
  EXPECT_EQ(document.GetFirstObject(), nullptr);
}

// The manual's way to solid lettering: Extrude Object on the text with both
// caps closed gives one body per letter, its holes cut through.
TEST_F(TextCommandTest, ExtrudeObjectWithClosedCapsMakesABodyPerLetter) {
  ASSERT_EQ(RunText("AB"), 1);
  // The defaults come first, so that the cap switches set on the next line are not overwritten by
  // them.
  FillGeneratorDefaults();
  extrudeSettings.caps.closeStart = extrudeSettings.caps.closeEnd = 1;
  // The command receives just the document, so it depends on RunText having left the text as the
  // active object.
  ASSERT_EQ(CmdExtrudeObject(&document, nullptr), 1);
  SceneObject* result = document.GetActiveObject();
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result->GetName(), "Extrude Object");
  // The line level is gone and the holes are not bodies of their own: the outlines stand directly
  // under the result, each with two caps.
  EXPECT_EQ(Tree(result->GetDown()), "1 (A)[Cap 2, Cap 1], 2 (B)[Cap 2, Cap 1]");
  for (SceneObject* body = result->GetDown(); body; body = body->GetNext()) {
    EXPECT_TRUE(testing::IsConsistent(body)) << body->GetName();
    for (SceneObject* cap = body->GetDown(); cap; cap = cap->GetNext())
      EXPECT_GT(cap->GetTriangleCount() + cap->GetQuadrangleCount(), 0) << body->GetName();
  }
}

TEST_F(TextCommandTest, LineBreaksMakeLinesOneHundredUnitsApart) {
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {"A\nB", "Text[Line 1[1 (A)[1 (A)]], Line 2[1 (B)[1 (B), 1 (B)]]]"},
      {"A\n\n\nB", "Text[Line 1[1 (A)[1 (A)]], Line 2[1 (B)[1 (B), 1 (B)]]]"},
      {"A\n", "Text[Line 1[1 (A)[1 (A)]]]"},
      {"\nA", "Text[Line 1[1 (A)[1 (A)]]]"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(RunText(c.text), 1) << c.text;
    EXPECT_EQ(Tree(document.GetFirstObject()), c.tree) << c.text;
    document.FreeContents();
  }
  // The dialog hands the lines on separated by CR LF.
  EXPECT_STREQ(state->text, "\r\nA");

  // The same letter on both lines has the same first point within its glyph, so the difference of
  // the two world positions is purely the line offset. Entries 0 and 2 are the outlines, 1 and 3
  // their holes.
  ASSERT_EQ(RunText("A\nA"), 1);
  std::vector<SceneObject*> splines;
  Splines(document.GetFirstObject(), &splines);
  ASSERT_EQ(splines.size(), 4u);
  const Vector upper = WorldStart(splines[0]), lower = WorldStart(splines[2]);
  EXPECT_NEAR(upper.x, lower.x, 1e-3f);
  EXPECT_NEAR(upper.y - lower.y, 100.0f, 1e-3f);
  EXPECT_EQ(upper.z, 0.0f);
}

// The blank still counts as a character: in "A A" it is number 2, and the second letter is
// therefore "3 (A)".
TEST_F(TextCommandTest, ABlankMakesNoSplineButMovesTheNextLetterByOneAdvance) {
  ASSERT_EQ(RunText("AA"), 1);
  // Measured between the same point of the same glyph, so the shape of the letter cancels out and
  // the pure advance remains.
  const float close = WorldStart(Find("2 (A)")).x - WorldStart(Find("1 (A)")).x;
  document.FreeContents();
  ASSERT_EQ(RunText("A A"), 1);
  EXPECT_EQ(Find("2 ( )"), nullptr);
  ASSERT_NE(Find("3 (A)"), nullptr);
  const float apart = WorldStart(Find("3 (A)")).x - WorldStart(Find("1 (A)")).x;
  // The metrics are queried between Begin and End.
  ASSERT_EQ(state->systemFont.Begin(), 1);
  // Font units are scaled so that a line height becomes 100 units. An advance of 8 at a line
  // height of 25, for example, would give 32.
  const float blank = float(state->systemFont.GetAdvance(' ')) * 100.0f / float(state->systemFont.GetLineHeight());
  state->systemFont.End();
  // Without this the comparison below would also hold for a blank that has no width and moves
  // nothing.
  EXPECT_GT(blank, 1.0f);
  EXPECT_NEAR(apart - close, blank, 1e-2f);
}

TEST_F(TextCommandTest, TheCentreOfTheBlockIsTheTextObjectsOrigin) {
  // The two lines hold different letters, so the box tested is that of the whole block and not of
  // a single line.
  ASSERT_EQ(RunText("Hello\nWorld"), 1);
  SceneObject* text = document.GetFirstObject();
  Matrix box;
  ASSERT_EQ(text->GetBoxMatrix(1, box), 1);
  testing::ExpectNear(box.offset, Vector(), 1e-3f, "centred");
}

// Text that has characters but no contours is still a success and leaves a bare "Text" object. A
// wholly empty field is different: the dialog refuses it, as the next test shows.
TEST_F(TextCommandTest, TextsWithoutOutlinesGiveAnEmptyTextObject) {
  for (const char* text : {"\t\n\n", "   "}) {
    ASSERT_EQ(RunText(text), 1) << text;
    EXPECT_EQ(Tree(document.GetFirstObject()), "Text");
    document.FreeContents();
  }
  // 3,000 characters keep 2,047 and the terminator.
  ASSERT_EQ(RunText(std::string(3000, ' ')), 1);
  EXPECT_EQ(std::strlen(state->text), 2047u);
}

TEST_F(TextCommandTest, RefusalsCreateNothing) {
  PromptRecorder prompts;
  // An empty text keeps the dialog open with the message.
  WhenValueDialogShown([&](ValueDialog* d) {
    d->SendCommand(1);
    EXPECT_TRUE(d->IsOpen());
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find("Please enter text into the box."), std::string::npos);
    // The refused confirmation leaves the dialog running, so it has to be cancelled for CmdText to
    // return.
    d->SendCommand(2);
  });
  EXPECT_EQ(CmdText(&document, nullptr), 0);
  Settle();

  // The Type 1 kind without a chosen file: Begin fails.
  state->fontKind = 1;
  EXPECT_EQ(RunText("A"), 0);
  EXPECT_EQ(document.GetFirstObject(), nullptr);

  // Cancel restores the font kind.
  WhenValueDialogShown([](ValueDialog* d) {
    d->SendCommand(2);
  });
  // Set before CmdText opens the dialog, so 1 is the kind that the dialog finds and that Cancel
  // has to leave in place.
  state->fontKind = 1;
  EXPECT_EQ(CmdText(&document, nullptr), 0);
  EXPECT_EQ(state->fontKind, 1);
  EXPECT_EQ(document.GetFirstObject(), nullptr);
  Settle();
}

// Tries 58 starting points, 1, 8, 15 and so on up to 400, so that the failure hits different
// stages of the command. Either outcome is accepted, but it must be whole: one "Text" object, or
// an empty document.
TEST_F(TextCommandTest, FailingMemoryLeavesTheDocumentUnchanged) {
  for (int32_t k = 1; k <= 400; k += 7) {
    WhenValueDialogShown([k](ValueDialog* d) {
      d->SetText(kTextField, "gO");
      // Armed after the text is entered and just before confirming, so building the dialog is not
      // affected and the failures fall into the work that follows.
      SetAllocFailureCountdown(k);
      d->SendCommand(1);
    });
    const int32_t result = CmdText(&document, nullptr);
    // Switched off before the checks and the clean-up, which may allocate memory themselves.
    SetAllocFailureCountdown(0);
    Settle();
    // A glyph that could not be loaded only lacks its splines.
    if (result) {
      ASSERT_NE(document.GetFirstObject(), nullptr) << k;
      EXPECT_STREQ(document.GetFirstObject()->GetName(), "Text") << k;
      EXPECT_EQ(document.GetFirstObject()->GetNext(), nullptr) << k;
      document.FreeContents();
    } else {
      EXPECT_EQ(document.GetFirstObject(), nullptr) << k;
    }
  }
}

// With a font file named in the state, kind 1 works; the refusal test uses the same kind without
// one.
TEST_F(TextCommandTest, Type1FontOutlinesNestLikeTheSystemFonts) {
  std::strcpy(state->psOutline.name, test::Fixture("NimbusSans-Regular.pfb").c_str());
  state->fontKind = 1;
  ASSERT_EQ(RunText("O"), 1);
  EXPECT_EQ(Tree(document.GetFirstObject()), "Text[Line 1[1 (O)[1 (O)]]]");
}

// The font buttons set the kind whether or not a font was chosen; Cancel
// restores the kind but not the chosen font.
TEST_F(TextCommandTest, FontButtonsSetTheKindAndTheChoiceOutlivesCancel) {
  struct Requester {
    std::string pick;  // empty: cancelled
  } requester;
  // The answerer is a plain function with a user pointer, so the lambda captures nothing and
  // reaches the requester through that pointer. The former answerer is kept in order to be put
  // back at the end.
  FileDialogAnswerer old = SetFileDialogAnswerer(
      [](QFileDialog* dialog, void* user) {
        const std::string& pick = static_cast<Requester*>(user)->pick;
        if (pick.empty()) return 0;
        dialog->selectFile(QString::fromStdString(pick));
        return 1;
      },
      &requester);
  requester.pick = test::Fixture("NimbusSans-Regular.pfb");
  int32_t kindWhileOpen = -1;
  WhenValueDialogShown([&](ValueDialog* d) {
    d->SendCommand(kType1Button);
    // Read while the dialog is still open, because the Cancel that follows resets the kind to 0.
    kindWhileOpen = state->fontKind;
    d->SendCommand(2);
  });
  EXPECT_EQ(CmdText(&document, nullptr), 0);
  Settle();
  EXPECT_EQ(kindWhileOpen, 1);
  EXPECT_EQ(state->fontKind, 0);
  EXPECT_EQ(std::string(state->psOutline.GetName()), requester.pick);

  // A cancelled requester still selects the Type 1 kind, with the font chosen before.
  requester.pick.clear();
  WhenValueDialogShown([](ValueDialog* d) {
    d->SetText(kTextField, "O");
    d->SendCommand(kType1Button);
    d->SendCommand(1);
  });
  EXPECT_EQ(CmdText(&document, nullptr), 1);
  Settle();
  EXPECT_EQ(state->fontKind, 1);
  EXPECT_EQ(Tree(document.GetFirstObject()), "Text[Line 1[1 (O)[1 (O)]]]");
  // Done before the requester goes out of scope, since the installed answerer points to it.
  SetFileDialogAnswerer(old, nullptr);
}

TEST(RemoveDuplicateSplinePointsTest, DropsEachPointEqualToItsCyclicSuccessor) {
  // The earlier point of a close pair is the one dropped. In the first case the last point matches
  // point 0, its successor around the end, and goes. In the second, point 0 lies 0.00005 from
  // point 1 and goes, while point 1 stays.
  const struct {
    std::vector<Vector> points;
    std::vector<Vector> kept;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
      {{{0, 0, 0}, {0.00005f, 0, 0}, {5, 5, 5}}, {{0.00005f, 0, 0}, {5, 5, 5}}},
      {{{2, 2, 2}, {2, 2, 2}}, {{2, 2, 2}}},
      {{{3, 3, 3}}, {{3, 3, 3}}},
  };
  for (const auto& c : cases) {
    testing::SplinePtr s = testing::MakeSpline(c.points, SPL_HERMITE, 1);
    Tangent* t = static_cast<Tangent*>(s->GetTag(TAG_TANGENT)->GetData());
    for (size_t i = 0; i < c.points.size(); ++i) t[i].right = Vector(float(i), 0, 0);
    ASSERT_EQ(RemoveDuplicateSplinePoints(s.get()), 1);
    ASSERT_EQ(s->GetPointCount(), int32_t(c.kept.size()));
    ASSERT_EQ(s->GetTag(TAG_TANGENT)->GetCount(), int32_t(c.kept.size()));
    // A tolerance of 0 requires the kept points to stay exactly where they were, not to be
    // averaged with the dropped ones.
    for (size_t i = 0; i < c.kept.size(); ++i) testing::ExpectNear(s->GetPoints()[i], c.kept[i], 0, "kept");
  }
}

// fontTools reads the glyphs apart from FreeType: each character gives as many
// splines as its glyph has contours, and shapely, given fontTools' contours,
// finds the same holes inside the same outlines.
TEST_F(TextCommandTest, ContoursAndNestingAgreeWithFontToolsAndShapely) {
  // No character may occur twice: the results are collected per character, and a repeated one
  // would add up its counts.
  const std::string characters = "AaBbOo8g%";
  ASSERT_EQ(RunText(characters), 1);
  // Per character: the number of holes of each outline, sorted.
  std::map<char, std::vector<int>> ours;
  std::map<char, int> counts;
  SceneObject* line = document.GetFirstObject()->GetDown();
  ASSERT_NE(line, nullptr);
  for (SceneObject* outline = line->GetDown(); outline; outline = outline->GetNext()) {
    int number = 0;
    char c = 0;
    // Takes the character back out of a name such as "1 (A)"; both parts must be read.
    ASSERT_EQ(std::sscanf(outline->GetName(), "%d (%c)", &number, &c), 2);
    int holes = 0;
    for (SceneObject* hole = outline->GetDown(); hole; hole = hole->GetNext()) ++holes;
    ours[c].push_back(holes);
    // An outline and its holes together are the contours of the glyph, the number fontTools
    // reports.
    counts[c] += 1 + holes;
  }
  std::ostringstream mine;
  for (char c : characters) {
    // The two sides may meet the outlines of a glyph in different orders, so both sort the hole
    // counts. An A with one outline and one hole gives the line "A 2 1", a B gives "B 3 2".
    std::sort(ours[c].begin(), ours[c].end());
    mine << c << " " << counts[c];
    for (int h : ours[c]) mine << " " << h;
    mine << "\n";
  }
  // A contour inside an even number of others is an outline, and its holes are the contours inside
  // it that lie exactly one level deeper. For B the depths are 0, 1, 1, which makes one outline
  // with two holes. The script ends with code 3 when fontTools or shapely is not installed.
  const char* script = R"(
import sys
try:
    from fontTools.ttLib import TTFont
    from shapely.geometry import Point, Polygon
except ImportError:
    sys.exit(3)
path, text = sys.stdin.read().split('\n')[:2]
font = TTFont(path)
glyf = font['glyf']
cmap = font.getBestCmap()
for c in text:
    g = glyf[cmap[ord(c)]]
    coords, ends, _ = g.getCoordinates(glyf)
    polys, starts, start = [], [], 0
    for end in ends:
        polys.append(Polygon(list(coords[start:end + 1])).buffer(0))
        starts.append(Point(coords[start]))
        start = end + 1
    # A contour lies inside another when a point of its own outline does.
    inside = [[j for j in range(len(polys)) if j != i and polys[j].contains(starts[i])]
              for i in range(len(polys))]
    depth = [len(x) for x in inside]
    holes = []
    for i in range(len(polys)):
        if depth[i] % 2 == 0:
            holes.append(sum(1 for k in range(len(polys)) if depth[k] == depth[i] + 1 and i in inside[k]))
    print(c, g.numberOfContours, *sorted(holes))
)";
  // The script expects the font path on the first input line and the characters on the second.
  const test::PythonResult python = test::RunPythonScript(script, std::string(kDejaVuSans) + "\n" + characters + "\n");
  ASSERT_TRUE(python.ran) << python.problem;
  EXPECT_EQ(mine.str(), python.output);
}

}  // namespace text_command_test
}  // namespace
}  // namespace vorlan
