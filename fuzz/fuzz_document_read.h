#pragma once
// What the document-file fuzz targets share: the types a document's chunks
// name, and the input read as those chunks.
#include <cstdint>
#include <string>

#include "animation/animation_types.h"
#include "fuzz_file_support.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_object.h"
#include "materials/standard_material.h"
#include "objects/tracks/camera_light_tracks.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/files/file_context.h"
#include "scene/tags/data_tag_types.h"
#include "scene/tags/document_tag_types.h"

namespace vorlan {

// Every type but the objects'; each target binds the object types it reads.
inline int RegisterDocumentFuzzTypes() {
  RegisterDataTagTypes();
  RegisterAnimationTypes();
  RegisterCameraLightTracks();
  RegisterDocumentTagTypes();
  RegisterSplineTypes();
  RegisterPolygonTypes();
  RegisterStandardMaterialType();
  RegisterDocumentFileType();
  return 1;
}

// Reads the bytes as the chunks of a document file into the document, which
// gets its default camera first, with the context's load flags and messages
// off; false when the file could not be written.
inline bool ReadFuzzDocument(const uint8_t* chunks, size_t size, Document* document, FileContext* context) {
  const std::string& path = FuzzInputPath("input.vlx");
  if (!WriteOwnFileInput(path, "DOK5", chunks, size)) return false;
  document->CreateDefaultCamera();
  context->mode = 0;
  context->document = document;
  StrCopyBounded(context->path, path.c_str(), kFileContextPathLength);
  DocumentReader(context);
  return true;
}

}  // namespace vorlan
