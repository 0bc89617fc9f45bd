/*
 * Checks the compiled templates through lookup and layout, and the Python template compiler by
 * running it. The first tests read the tables built into the program: template 9901 for controls,
 * rows and columns, 9902 for a given size. The TemplateCompiler tests write short template texts
 * to numbered files in a temporary folder, let a Python process work on them and compare the text
 * that it leaves in a result file. They therefore need python3 and the source folder when they
 * run.
 */
#include "platform/gui/dialog_template.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/dialog_ids.h"
#include "temp_folder.h"

namespace vorlan {
namespace {
namespace dialog_template_test {

// Returns the first match in template order. An id can occur more than once, as -1 does for
// controls without their own id, so a search for -1 tells little.
const DialogControlData* ControlOf(const DialogTemplateData& d, int32_t id) {
  for (int32_t i = 0; i < d.controlCount; ++i) {
    if (d.controls[i].id == id) return &d.controls[i];
  }
  return nullptr;
}

// A place carries no id, only the index of its control, so the id is looked up through the
// template. Null means that the control was not placed, as for hidden texts.
const ControlPlace* PlaceOf(const DialogTemplateData& d, const DialogLayout& layout, int32_t id) {
  for (const ControlPlace& p : layout.places) {
    if (d.controls[p.index].id == id) return &p;
  }
  return nullptr;
}

TEST(DialogTemplate, TemplatesAreFoundByIdWithTheirControls) {
  const DialogTemplateData* d = FindDialogTemplate(9901);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->title, "Every control");
  // By kComboListOffset, 5002 is the list of combo box 1002.
  const DialogControlData* list = ControlOf(*d, 5002);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->kind, CONTROL_HIDDEN);
  EXPECT_STREQ(list->text, "A|B|C");
  ASSERT_NE(ControlOf(*d, 1), nullptr);
  EXPECT_EQ(ControlOf(*d, 1)->flags & CONTROL_DEFAULT, CONTROL_DEFAULT);

  ASSERT_NE(FindDialogTemplate(182), nullptr);  // the main window
  EXPECT_EQ(FindDialogTemplate(182)->controlCount, 0);
  // 4711 lies between the existing ids 182 and 9901, so the search stops at a template with a
  // larger id and only the comparison of ids makes the result null.
  for (int32_t missing : {0, -1, 4711, 65535, 99999}) EXPECT_EQ(FindDialogTemplate(missing), nullptr);
}

// The generated names and the compiled tables come from one template file.
TEST(DialogTemplate, GeneratedNamesAreControlsOfTheirDialogs) {
  struct Case {
    int32_t dialog, id, kind;
  } cases[] = {
      {415, dialog_ids::LightSheet::kSpotBox, CONTROL_CHECK},
      {415, dialog_ids::LightSheet::kShadowCombo, CONTROL_COMBO},
      {377, dialog_ids::RenderSettingsSheet::kFrom, CONTROL_EDIT},
      {448, dialog_ids::RenderSettingsSheet::kFilterStrength, CONTROL_EDIT},
      {293, dialog_ids::TagDialogs::kAngleLimitBox, CONTROL_CHECK},
      {291, dialog_ids::TagDialogs::kDampingField, CONTROL_EDIT},
  };
  for (const Case& c : cases) {
    const DialogTemplateData* d = FindDialogTemplate(c.dialog);
    // Asserted rather than expected, because the next step dereferences the template.
    ASSERT_NE(d, nullptr) << c.dialog;
    const DialogControlData* control = ControlOf(*d, c.id);
    ASSERT_NE(control, nullptr) << c.dialog << " " << c.id;
    EXPECT_EQ(control->kind, c.kind) << c.dialog << " " << c.id;
  }
  // Two names of one scope may share an id in different dialogs.
  EXPECT_EQ(dialog_ids::TagDialogs::kAngleLimitBox, dialog_ids::TagDialogs::kDampingField);
}

TEST(DialogTemplate, RowsAndColumnsLineUp) {
  const DialogTemplateData& d = *FindDialogTemplate(9901);
  const DialogLayout layout = LayoutDialogUnits(d);
  // Every control but the hidden text has a place.
  EXPECT_EQ(int32_t(layout.places.size()), d.controlCount - 1);
  EXPECT_EQ(PlaceOf(d, layout, 5002), nullptr);

  // Column 1 starts at the same x in every row: after the widest first control.
  const ControlPlace* edit = PlaceOf(d, layout, 1001);
  const ControlPlace* combo = PlaceOf(d, layout, 1003);
  const ControlPlace* cancel = PlaceOf(d, layout, 2);
  ASSERT_TRUE(edit && combo && cancel);
  EXPECT_EQ(edit->x, combo->x);
  EXPECT_EQ(edit->x, cancel->x);
  int32_t widestFirst = 0;
  // Looks for the widest control of the first column. The test for x == 7, the outer margin, is
  // needed because several controls may share the id -1 and not all of them have to stand in that
  // column.
  for (int32_t id : {-1, 1002, 1004, 1007, 1009, 1}) {
    for (const ControlPlace& p : layout.places) {
      if (d.controls[p.index].id == id && p.x == 7) widestFirst = std::max(widestFirst, p.width);
    }
  }
  // Margin, widest first control, column gap: a widest control of 50 would put the second column
  // at 61.
  EXPECT_EQ(edit->x, 7 + widestFirst + 4);
  // A control alone in its row widens the dialog, not the first column.
  const ControlPlace* lone = PlaceOf(d, layout, 1011);
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(lone->x, 7);
  // The lone control is wider than the first column's widest, so the second column would start
  // further right if it had been counted.
  EXPECT_GT(lone->width, widestFirst);
  EXPECT_GE(layout.width, lone->x + lone->width + 7);

  // Explicit sizes hold; rows follow each other without overlap.
  EXPECT_EQ(edit->width, 80);
  const ControlPlace* list = PlaceOf(d, layout, 1008);
  EXPECT_EQ(list->width, 60);
  EXPECT_EQ(list->height, 30);
  const ControlPlace* owner = PlaceOf(d, layout, 1009);
  // At least, not exactly: the gap between rows and the centring of a lower control in its row
  // both add to y.
  EXPECT_GE(owner->y, list->y + list->height);
  EXPECT_GE(layout.width, cancel->x + cancel->width);
  EXPECT_GE(layout.height, PlaceOf(d, layout, 103)->y + PlaceOf(d, layout, 103)->height);

  // A drawn window keeps its given size.
  const DialogLayout drawn = LayoutDialogUnits(*FindDialogTemplate(9902));
  EXPECT_TRUE(drawn.places.empty());
  EXPECT_EQ(drawn.width, 160);
  EXPECT_EQ(drawn.height, 100);
}

TEST(DialogTemplate, DialogUnitsScaleWithTheFont) {
  DialogLayout units;
  units.places.push_back({0, 4, 8, 40, 16});
  units.width = 100;
  units.height = 50;
  // Sizes scale like positions: 40 * 7 / 4 = 70 and 16 * 15 / 8 = 30. The height of 50 gives 750 /
  // 8 = 93.75, so cutting off the fraction would show as 93.
  const DialogLayout pixels = LayoutToPixels(units, {7, 15});
  const ControlPlace& p = pixels.places[0];
  EXPECT_EQ(p.x, 7);   // 4 quarters of a 7-pixel character
  EXPECT_EQ(p.y, 15);  // 8 eighths of a 15-pixel line
  EXPECT_EQ(p.width, 70);
  EXPECT_EQ(p.height, 30);
  EXPECT_EQ(pixels.width, 175);
  EXPECT_EQ(pixels.height, 94);  // 93.75 rounded
}

// The build's template compiler must refuse faults. All cases go through one
// run of it, which prints 1 for each file it accepts and 0 for each it refuses.
class TemplateCompiler : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so nothing is written without the
  // folder.
  void SetUp() override { ASSERT_TRUE(dir.Made()); }
  std::string Result() const { return dir.Path("result"); }

  // One character per text: '1' accepted, '0' refused.
  std::string Compile(const std::vector<std::string>& texts) {
    const std::string list = WriteFiles(texts);
    // Each file is compiled by a call of its own, so a refused file does not affect the others and
    // the cases may reuse ids. Only g.Fail counts as a refusal; another exception ends Python with
    // an error, and the answer is then "python failed".
    return RunCompiler(
        "out = ''\n"
        "for p in [" + list + "]:\n"
        "    try:\n"
        "        g.compile_files([p]); out += '1'\n"
        "    except g.Fail:\n"
        "        out += '0'\n");
  }

  // The id header of each text, "same" when they are all alike, else "differs".
  std::string IdHeader(const std::vector<std::string>& texts) {
    const std::string list = WriteFiles(texts);
    // The first header comes back in full with the verdict attached to its end, so one run gives a
    // test both the text to search and the comparison of all headers.
    return RunCompiler(
        "texts = [g.compile_ids([p]) for p in [" + list + "]]\n"
        "out = texts[0] + ('same' if len(set(texts)) == 1 else 'differs')\n");
  }

  // Python lines that leave their result in out; the whole of it.
  std::string RunCompiler(const std::string& body) {
    // The script stands between double quotes in a shell command. The body must therefore use
    // single quotes for its Python strings and avoid characters that the shell treats specially
    // within double quotes.
    const std::string script =
        "import sys; sys.path.insert(0, '" VORLAN_SOURCE_DIR "/resources'); "
        "import gen_gui_resources as g\n" + body +
        "open('" + Result() + "', 'w').write(out)\n";
    const std::string command = "python3 -c \"" + script + "\"";
    // The status is checked before the file is opened, because the result is written by the
    // script's last line and a run that failed earlier leaves none of its own.
    if (std::system(command.c_str()) != 0) return "python failed";
    std::ifstream in(Result());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Returns the quoted paths, each followed by a comma, ready to stand between the brackets of a
  // Python list: 'case0.txt','case1.txt', with their folder in front.
  std::string WriteFiles(const std::vector<std::string>& texts) {
    std::string list;
    for (const std::string& text : texts) {
      // Numbered by the files written so far in this test, so a second call does not overwrite the
      // first one's files.
      files.push_back(dir.Path("case" + std::to_string(files.size()) + ".txt"));
      // The temporary stream closes at the end of the statement, so the text is on disk before
      // Python starts.
      std::ofstream(files.back()) << text;
      list += "'" + files.back() + "',";
    }
    return list;
  }

  test::TempFolder dir{"tmpl"};
  std::vector<std::string> files;
};

TEST_F(TemplateCompiler, AcceptsGoodFilesAndRefusesFaults) {
  struct Case {
    const char* what;
    const char* text;
  };
  // The first case is the only good one and must stay first, since the check below goes by
  // position. It also holds things that resemble faults: a text with an equals sign, a text that
  // reads "default", and the name Go used in two menus for the same id 1. The others are refused,
  // each for the reason given in its label.
  const Case cases[] = {
      {"good", "dialog 5 \"T\" menu=7\nrow\n button 1 \"OK\"\n combo 10\n hidden 4010 \"a|b\"\n"
               " static - \"x = y\"\n static - \"default\"\nend\n"
               "menu 7\npopup \"F\"\n item 1 \"x\" name=Go\n item 2 \"y\"\nend\n"
               "menu 8\npopup \"G\"\n item 1 \"x\" name=Go\n item 2 \"z\" name=Zoom\nend\n"
               "accelerators 240\nCtrl+S 40005\n"},
      {"unknown control kind", "dialog 5 \"T\"\nrow\n knob 10\nend\n"},
      {"control id twice", "dialog 5 \"T\"\nrow\n edit 10\n button 10 \"B\"\nend\n"},
      {"dialog id twice", "dialog 5 \"T\"\nend\ndialog 5 \"U\"\nend\n"},
      {"no end", "dialog 5 \"T\"\nrow\n edit 10\n"},
      {"id outside 16 bits", "dialog 70000 \"T\"\nend\n"},
      {"button without id", "dialog 5 \"T\"\nrow\n button - \"B\"\nend\n"},
      {"button without text", "dialog 5 \"T\"\nrow\n button 1\nend\n"},
      {"unknown option", "dialog 5 \"T\"\nrow\n edit 10 colour=red\nend\n"},
      {"menu item twice", "menu 7\npopup \"F\"\n item 1 \"x\"\n item 1 \"y\"\nend\n"},
      {"popup not closed", "menu 7\npopup \"F\"\n item 1 \"x\"\n"},
      {"item outside popup", "menu 7\nitem 1 \"x\"\n"},
      {"unknown key", "accelerators 240\nCtrl+Banana 1\n"},
      {"key twice", "accelerators 240\nCtrl+S 1\nCtrl+S 2\n"},
      {"text outside 1252", "dialog 5 \"\u0416\"\nend\n"},
      {"menu not defined", "dialog 5 \"T\" menu=9\nend\nmenu 8\npopup \"F\"\n item 1 \"x\"\nend\n"},
      {"control name in a dialog without name", "dialog 5 \"T\"\nrow\n edit 10 name=Field\nend\n"},
      {"one name for two ids of a scope",
       "dialog 5 \"T\" name=S\nrow\n edit 10 name=F\nend\n"
       "dialog 6 \"U\" name=S\nrow\n edit 11 name=F\nend\n"},
      {"name that is no identifier", "dialog 5 \"T\" name=S\nrow\n edit 10 name=2nd\nend\n"},
      {"dialog name that is no identifier", "dialog 5 \"T\" name=a-b\nend\n"},
      {"named static without id", "dialog 5 \"T\" name=S\nrow\n static - \"x\" name=X\nend\n"},
      {"one command name for two ids",
       "menu 7\npopup \"F\"\n item 1 \"x\" name=Go\nend\n"
       "menu 8\npopup \"G\"\n item 2 \"y\" name=Go\nend\n"},
      {"command name that is no identifier", "menu 7\npopup \"F\"\n item 1 \"x\" name=1st\nend\n"},
      {"unknown item option", "menu 7\npopup \"F\"\n item 1 \"x\" key=Go\nend\n"},
      {"key name for another id", "menu 7\npopup \"F\"\n item 1 \"x\" name=Go\nend\n"
                                  "accelerators 240\nF1 2 name=Go\n"},
  };
  std::vector<std::string> texts;
  for (const Case& c : cases) texts.push_back(c.text);
  const std::string result = Compile(texts);
  // Checked before the characters are indexed. It also catches a failed run, since "python failed"
  // has 13 characters and there are 25 cases.
  ASSERT_EQ(result.size(), std::size(cases)) << result;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(result[i], i == 0 ? '1' : '0') << cases[i].what;
  }
}

TEST_F(TemplateCompiler, NamesMakeOneHeaderThatLayoutAndTitlesLeaveAlone) {
  // Both texts keep the same names, ids and scopes and differ only in what the header must ignore.
  // NameField occurs in two dialogs of the scope Light with one id, which is allowed, and again in
  // Other, a scope of its own.
  const std::string header = IdHeader({
      "dialog 7 \"A\" name=Light\nrow\n edit 1006 w=120 name=NameField\n"
      " check 1026 \"Spot\" name=SpotBox\n edit 1013\nend\n"
      "dialog 8 \"B\" name=Light\nrow\n edit 1006 name=NameField\nend\n"
      "dialog 9 \"C\" name=Other\nrow\n check 1006 \"x\" name=NameField\nend\n",
      // Another title, other widths, rows and order: the same header.
      "dialog 7 \"Z\" font=10 name=Light\nrow\n check 1026 \"On\" name=SpotBox\nrow\n"
      " edit 1013 w=9\n edit 1006 name=NameField\nend\n"
      "dialog 9 \"C\" name=Other\nrow\n check 1006 \"y\" name=NameField\nend\n"
      "dialog 8 \"B\" name=Light\nrow\n edit 1006 w=3 name=NameField\nend\n",
  });
  // The verdict is read from the last four characters, so a shorter result has to stop the test
  // first. "differs" would end in "fers" and fail the comparison.
  ASSERT_GE(header.size(), 4u) << header;
  EXPECT_EQ(header.substr(header.size() - 4), "same") << header;
  for (const char* line : {"namespace vorlan::dialog_ids {", "namespace Light {",
                           "inline constexpr int32_t kNameField = 1006;",
                           "inline constexpr int32_t kSpotBox = 1026;", "namespace Other {"}) {
    EXPECT_NE(header.find(line), std::string::npos) << line << "\n" << header;
  }
  // Control 1013 has no name in either text, so its number must not turn up in the header.
  EXPECT_EQ(header.find("1013"), std::string::npos) << "an unnamed control";
}

// A command shared by several menus keeps one name; a window's own menu may
// give an id another command under another name; a key's command outside the
// menus is named in its table.
TEST_F(TemplateCompiler, MenuItemNamesMakeTheCommandHeader) {
  // The doubled backslash puts a backslash and a t into the template file, not a tab. Delete has
  // the same name and id in both menus and gives one constant, while 40001 is New in one and
  // NewMaterial in the other.
  const std::string header = RunCompiler(
      "out = g.compile_command_ids([" +
      WriteFiles({"menu 7\npopup \"F\"\n item 40023 \"Delete\" name=Delete\n"
                  " item 40001 \"New\" name=New\n item 40002 \"Open\"\nend\n"
                  "menu 8\npopup \"G\"\n item 40023 \"Delete\\tDel\" name=Delete\n"
                  " item 40001 \"New Material\" name=NewMaterial\nend\n"
                  "accelerators 240\nF1 40335 name=Manual\nCtrl+N 40001\n"}) +
      "])\n");
  for (const char* line : {"namespace vorlan::command_ids {",
                           "inline constexpr int32_t kDelete = 40023;",
                           "inline constexpr int32_t kNew = 40001;",
                           "inline constexpr int32_t kNewMaterial = 40001;",
                           "inline constexpr int32_t kManual = 40335;"}) {
    EXPECT_NE(header.find(line), std::string::npos) << line << "\n" << header;
  }
  // Item 40002 is in a menu but has no name, so it yields no constant.
  EXPECT_EQ(header.find("40002"), std::string::npos) << "an unnamed item";
}

}  // namespace dialog_template_test
}  // namespace
}  // namespace vorlan
