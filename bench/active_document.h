#pragma once
// The application with one document at the given rate, active, and an empty
// event list, as the windows of the benchmarks that open them expect.
#include <cstdint>

#include "platform/os/event_list.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"

namespace vorlan::bench {

inline Document* OpenActiveDocument(int32_t fps) {
  CreateApplication();
  InstallDocumentOperations();
  auto* document = new (4713) Document();
  document->SetFps(fps);
  AddDocument(document);
  InitEventList();
  return document;
}

}  // namespace vorlan::bench
