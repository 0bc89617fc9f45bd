/*
 * Shows a two-page property sheet that edits a generator's global record. RunGeneratorSheet picks
 * the page type, record and title for the kind, and RunSheet binds both pages to the record before
 * it adds them and runs the sheet.
 */
#include "geometry/generators/generator_sheet.h"

#include "geometry/generators/generator_pages.h"
#include "platform/gui/property_sheet.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan {

namespace {

constexpr int32_t kCapsTitle = 4120;

template <class Page, class Record>
int32_t RunSheet(Record* record, int32_t titleId, Document* document, DialogWindow* parent) {
  Page page(record);
  CapsPage caps(&record->caps);
  Application* application = GetApplication();
  const int32_t fps = document ? document->GetFps() : 0;
  // Without a document the pages get a null pointer instead of a rate of 0. The pointer refers to
  // a local, which outlives the sheet's run.
  const int32_t* fpsPointer = document ? &fps : nullptr;
  const UnitSettings* units = application ? &application->preferences.units : nullptr;
  if (!page.SetData(record, int32_t(sizeof(Record)), fpsPointer, units, true) ||
      !caps.SetData(&record->caps, int32_t(sizeof(CapsSettings)), fpsPointer, units, true))
    return 0;
  PropertySheet sheet;
  if (!sheet.AddPage(titleId, &page) || !sheet.AddPage(kCapsTitle, &caps)) return 0;
  return sheet.Run(titleId, parent);
}

}  // namespace

int32_t RunGeneratorSheet(GeneratorKind kind, Document* document, DialogWindow* parent) {
  // Answering 1 lets the caller go on with the values the record already holds.
  if (!OptionDialogsOn()) return 1;
  switch (kind) {
    case GENERATOR_EXTRUDE: return RunSheet<ExtrudePage>(&extrudeSettings, 4035, document, parent);
    case GENERATOR_LATHE: return RunSheet<LathePage>(&latheSettings, 4034, document, parent);
    case GENERATOR_LOFT: return RunSheet<LoftPage>(&loftSettings, 4031, document, parent);
    case GENERATOR_SKIN: return RunSheet<SkinPage>(&skinSettings, 4033, document, parent);
    case GENERATOR_PATH: return RunSheet<PathPage>(&pathSettings, 4032, document, parent);
    case GENERATOR_PIPE: return RunSheet<PipePage>(&pipeSettings, 6223, document, parent);
  }
  // Reached only for a value outside the enumeration.
  return 0;
}

}  // namespace vorlan
