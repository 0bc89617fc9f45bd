/*
 * Ties the VRML 2 format to the scene: a test of a file's first bytes, a loader, and the function
 * that puts both, with the writer, on the file-type hook. A load runs in a fixed order: open,
 * parse to the end, convert, place directional lights, activate an object, frame the view. A stage
 * that fails sets the result code and skips the parsing or converting still to come, but the steps
 * after conversion run on a failed load too.
 */
#include "vrml/vrml2/vrml2_load.h"

#include <cstring>
#include <new>

#include "filters/scene_formats.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/files/file_context.h"
#include "scene/files/file_type_hook.h"
#include "vrml/vrml2/vrml2_parser.h"
#include "vrml/vrml2/vrml2_writer.h"
#include "vrml/vrml_directional_lights.h"
#include "vrml/vrml_own_files.h"

namespace vorlan {

namespace {

constexpr int32_t kFitWithoutCamerasAndLights = 1;

// The length is compared first, so a head that is too short gives false and memcmp stays within
// it.
bool HeadIs(const uint8_t* head, int32_t left, const char* text) {
  int32_t length = int32_t(std::strlen(text));
  return left >= length && std::memcmp(head, text, size_t(length)) == 0;
}

}  // namespace

int32_t RecognizeVrml2(const char*, const uint8_t* head, int32_t headLength, int32_t) {
  if (!head) return 0;
  int32_t i = 0;
  while (i < headLength && (head[i] == ' ' || head[i] == '\r' || head[i] == '\n')) ++i;
  // The ten bytes asked for after "#VRML" are the length of " V2.0 utf8", which also keeps the
  // read of head[i] below inside the head.
  if (!HeadIs(head + i, headLength - i, "#VRML") || headLength - i - 5 < 10) return 0;
  i += 5;
  if (head[i] == ' ') ++i;
  if (HeadIs(head + i, headLength - i, "Draft #")) {
    i += 7;
    while (i < headLength && head[i] >= '0' && head[i] <= '9') ++i;
    if (i < headLength && head[i] == ' ') ++i;
  }
  return HeadIs(head + i, headLength - i, "V2.0 utf8");
}

FileResult LoadVrml2(FileContext* context) {
  int32_t result = FILE_RESULT_OK;
  auto* parser = new (std::nothrow) Vrml2Parser;
  if (!parser) {
    result = -1;
  } else {
    Document* document = context->document;
    // The preferences' settings when the context brings none, as the writer
    // takes them, so a file saved and read back keeps its size.
    result = parser->Open(context->path, document, context->progress, ContextFilterSettings(context),
                          context->mode);
    parser->ownFile = IsOwnVrmlFile(context->path);
    // Declared outside the try, so that Place can still run after a bad_alloc.
    VrmlDirectionalLights directional(document);
    try {
      if (result == 0) {
        parser->ParseTopLevel();
        if (parser->Status() == VRML2_STATUS_MEMORY) {
          result = FILE_RESULT_MEMORY;
        } else if (parser->Status() != VRML2_STATUS_END) {
          result = FILE_RESULT_READ;
        } else {
          parser->ConvertAll();
          // Past a bound on what USE, PROTO and Inline make: what was made stays.
          if (parser->Bounds().Reached()) result = FILE_RESULT_MEMORY;
        }
      }
    } catch (const std::bad_alloc&) {
      result = FILE_RESULT_MEMORY;
    }
    if (!parser->ownFile) directional.Place();
    if (document) {
      if (document->GetFirstObject()) document->SetActiveObject(document->GetFirstObject());
      // Reads the parser's count, so it has to come before the delete.
      if (parser->viewpointCount == 0) document->GetViewState()->FitView(kFitWithoutCamerasAndLights, 0);
    }
    delete parser;
  }
  // Set on every path, even when no parser could be made.
  context->materialsAdded = 1;
  return FileResult(result);
}

void InstallVrml2Hook() {
  FileTypeHook* hook = GetSceneFilterHook(HOOK_VRML2);
  hook->Recognize = &RecognizeVrml2;
  hook->Load = &LoadVrml2;
  hook->Save = &SaveVrml2;
}

}  // namespace vorlan
