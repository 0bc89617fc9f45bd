// The managers inside the program take Delete and Backspace as their Edit
// menus' Delete; '.' deletes nothing and still types into a field.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "editor/main_window_fixture.h"
#include "editor/window/editor_window.h"
#include "editor/window/manager_windows.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/primitives/primitive_meshes.h"
#include "managers/browser/browser_window.h"
#include "managers/browser/catalog_entry.h"
#include "managers/browser/catalog_list.h"
#include "resources/command_ids.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {
namespace manager_windows_test {

class ManagerKeysRun : public MainWindowRun {};

// Both events are delivered directly, so the widget has handled them before the next line runs,
// and the last call lets work they queued finish. The text matters as well as the key code, since
// a line edit inserts the event's text.
void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &release);
  QCoreApplication::processEvents();
}

int32_t CountObjects(Document* document) {
  int32_t n = 0;
  for (SceneObject* o = document->GetFirstObject(); o; o = o->GetNext()) ++n;
  return n;
}

int32_t CountMaterials(Document* document) {
  int32_t n = 0;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) ++n;
  return n;
}

int32_t CountEntries(CatalogList* list) {
  int32_t n = 0;
  for (CatalogEntry* e = list->GetFirst(); e; e = e->Next()) ++n;
  return n;
}

// One manager under test: how to open it, and how to make and count what its Delete removes. Both
// functions must count the same list, because the test compares their results.
struct Target {
  const char* name;
  int32_t command;  // the Window menu's
  int32_t slot;
  // Makes something to delete, active or selected; returns how many there are.
  std::function<int32_t(Document*, ManagerWindows*)> prepare;
  std::function<int32_t(Document*, ManagerWindows*)> count;
};

// Runs every key against every manager, four windows by five keys, and collects mismatches as text
// so that one failure doesn't hide the rest. The checks come after Run returns. A last step sends
// '.' to a text field inside the Browser.
TEST_F(ManagerKeysRun, DeleteAndBackspaceDeleteInEveryManagerAndADotDoesNot) {
  auto object = [](Document* document, ManagerWindows*) {
    SceneObject* box = MakeBoxMesh("Box", 100, 100, 100);
    document->InsertObject(box, nullptr, nullptr, 1);
    document->SetActiveObject(box);
    return CountObjects(document);
  };
  auto objects = [](Document* document, ManagerWindows*) { return CountObjects(document); };
  const Target targets[] = {
      {"Object Manager", command_ids::kObjectManager, LAYOUT_OBJECT_MANAGER, object, objects},
      // Its Delete is the main window's, in object mode the active object's.
      {"Structure Manager", command_ids::kStructureManager, LAYOUT_STRUCTURE_MANAGER, object, objects},
      {"Material Manager", command_ids::kMaterialManager, LAYOUT_MATERIAL_MANAGER,
       [](Document* document, ManagerWindows*) {
         // The new material is made active because the key press has to find something to delete;
         // merely inserting it would not mark it.
         Material* m = AllocMaterial(MATERIAL_STANDARD);
         m->InitNew();
         document->InsertMaterial(m, nullptr, 1);
         document->SetActiveMaterial(m);
         return CountMaterials(document);
       },
       [](Document* document, ManagerWindows*) { return CountMaterials(document); }},
      {"Browser", command_ids::kBrowser, LAYOUT_BROWSER,
       [](Document*, ManagerWindows* managers) {
         CatalogList* list = managers->GetBrowser()->GetCatalog();
         auto* e = new (kCatalogEntryMemoryTag) CatalogEntry();
         e->SetPath("/nowhere/a.tif", 0, nullptr);
         // The Browser's target is the selected entry, unlike the active object or material of the
         // other managers.
         e->Select(true);
         list->Add(e);
         return CountEntries(list);
       },
       [](Document*, ManagerWindows* managers) { return CountEntries(managers->GetBrowser()->GetCatalog()); }},
  };
  struct Key {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    bool deletes;
  };
  // The keypad variants differ from the plain keys only in the modifier. Delete and '.' share a
  // key on many keypads, so the test checks that the two are told apart by key code.
  const Key keys[] = {
      {"Delete", Qt::Key_Delete, Qt::NoModifier, "", true},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "", true},
      {"keypad Delete", Qt::Key_Delete, Qt::KeypadModifier, "", true},
      {"'.'", Qt::Key_Period, Qt::NoModifier, ".", false},
      {"keypad '.'", Qt::Key_Period, Qt::KeypadModifier, ".", false},
  };
  std::vector<std::string> failures;
  std::string typed;
  // Both counts start equal, so their comparison alone would pass if the steps never ran; the
  // check on the typed text is what would fail then.
  int32_t afterField = -1, beforeField = -1;
  ScriptedPrompts prompts({ANSWER_YES});
  Run("", [&] {
    ManagerWindows* managers = MainWindow()->GetManagerWindows();
    Document* document = ActiveDocument();
    for (const Target& t : targets) {
      managers->Show(t.command);
      DialogWindow* window = managers->Window(t.slot);
      // The widget is needed too, since the keys are sent straight to it. A manager that didn't
      // open is reported once and its keys are skipped.
      if (!window || !window->IsOpen() || !window->GetHwnd()) {
        failures.push_back(std::string(t.name) + " did not open");
        continue;
      }
      for (const Key& k : keys) {
        // A fresh item is made before each key, so the list is not empty when the key arrives.
        // Items left by the '.' keys are part of the next count: from an empty list, Delete should
        // give 1 -> 0, then '.' 1 -> 1 and keypad '.' 2 -> 2.
        const int32_t before = t.prepare(document, managers);
        window->Redraw();
        PressKey(window->GetHwnd(), k.key, k.modifiers, k.text);
        const int32_t after = t.count(document, managers);
        // A deleting key must remove exactly one item, so a press handled twice, or one that
        // clears the whole list, fails as well.
        if (after != (k.deletes ? before - 1 : before)) {
          failures.push_back(std::string(t.name) + " " + k.name + ": " + std::to_string(before) + " -> " +
                             std::to_string(after));
        }
      }
    }
    // A field in a manager window takes '.' as a dot.
    DialogWindow* browser = managers->Window(LAYOUT_BROWSER);
    // The field is a child of the Browser's widget, so a key it doesn't accept can travel up to
    // the manager window.
    auto* field = new QLineEdit(browser->GetHwnd());
    field->show();
    field->setFocus();
    // Index 3 is the Browser's row in targets, so reordering that table means changing this. The
    // selected entry is there to be lost if the dot were taken as Delete.
    beforeField = targets[3].prepare(document, managers);
    PressKey(field, Qt::Key_Period, Qt::NoModifier, ".");
    typed = field->text().toStdString();
    afterField = targets[3].count(document, managers);
    // Removed while the Browser's widget still exists; deleting a child also takes it off its
    // parent's list.
    delete field;
  });
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  EXPECT_EQ(typed, ".");
  EXPECT_EQ(afterField, beforeField);
}

}  // namespace manager_windows_test
}  // namespace
}  // namespace vorlan
