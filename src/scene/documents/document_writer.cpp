/*
 * Saves a document as a chunk file and supplies the hook that ties recognising, loading and saving
 * together. DocumentWriter writes materials, then objects, then settings, and closes the list with
 * an end chunk; flags in the context select the sections. One remap table runs through all of
 * them: it is filled with material numbers first, so that later chunks can turn material pointers
 * into numbers.
 */
#include <cstdint>

#include "platform/gui/dialog_window.h"
#include "scene/builtin_types.h"
#include "scene/documents/document.h"
#include "scene/documents/document_chunks.h"
#include "scene/documents/document_file.h"
#include "scene/documents/tree_levels.h"
#include "scene/files/file_context.h"
#include "scene/files/file_header.h"
#include "scene/files/file_reader.h"
#include "scene/files/file_type_hook.h"
#include "scene/remap_table.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// WriteMaterials tests for the same two types. If the two lists differed, the numbers would no
// longer match the order of the chunks in the file.
bool IsStoredMaterial(Material* material) {
  const int32_t type = material->GetType();
  return type == MATERIAL_STANDARD || type == MATERIAL_SHADER;
}

// Materials are numbered from 1 in the order they are written.
void NumberMaterials(Document* document, RemapTable* table, DataStream* stream) {
  // The number itself is stored in place of a pointer. A list of standard, some other type, shader
  // gives 1, no entry, 2; starting at 1 keeps a stored number distinct from null.
  intptr_t number = 1;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) {
    if (!IsStoredMaterial(m)) continue;
    if (!table->Add(m, reinterpret_cast<void*>(number++))) {
      stream->SetError(FILE_RESULT_MEMORY);
      return;
    }
  }
}

void WriteMaterials(Document* document, DataStream* stream, RemapTable* table) {
  StandardMaterialChunk standard;
  ShaderMaterialChunk shader;
  standard.Bind(stream, table);
  shader.Bind(stream, table);
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) {
    if (m->GetType() == MATERIAL_STANDARD) {
      standard.material = m;
      standard.WriteChunk();
    } else if (m->GetType() == MATERIAL_SHADER) {
      shader.material = m;
      shader.WriteChunk();
    }
  }
}

// Depth first, each object before its children, without recursion.
void WriteObjects(Document* document, DataStream* stream, RemapTable* table) {
  ObjectChunk chunk;
  chunk.Bind(stream, table);
  SceneObject* object = document->GetFirstObject();
  int32_t depth = 0;
  // A stream error ends the walk early, as nothing useful can follow it.
  while (object && !stream->GetError()) {
    chunk.object = object;
    chunk.depth = depth;
    chunk.WriteChunk();
    if (object->GetDown()) {
      object = object->GetDown();
      ++depth;
      continue;
    }
    // Climb until an ancestor has a next sibling, undoing one depth step per level. With A holding
    // B, B holding C, and D after A, the depths are 0, 1, 2; from C the walk climbs twice and
    // writes D at 0. After the last root the object becomes null, which ends the outer loop.
    while (object && !object->GetNext()) {
      object = object->GetUp();
      --depth;
    }
    if (object) object = object->GetNext();
  }
}

// Registration and GetDocumentFileHook hand out the address of this object, so it has to outlive
// their callers' use of it.
FileTypeHook documentHook = [] {
  FileTypeHook hook;
  hook.kind = FILE_KIND_SCENE;
  hook.Recognize = &RecognizeDocument;
  hook.Load = &DocumentReader;
  hook.Save = &DocumentWriter;
  return hook;
}();

}  // namespace

FileResult DocumentWriter(FileContext* context) {
  if (!context || !context->document) return FILE_RESULT_WRITE;
  Document* document = context->document;
  // The reader refuses deeper trees: such a file would save and never load again.
  if (context->loadObjects && IsNestedTooDeepToWrite(document)) return FILE_RESULT_STRUCTURE;
  FileReader stream;
  FileHandle file = 0;
  // The checks above come before the file is opened, so a refused document never reaches this
  // call.
  FileResult result = OpenChunkFileForWriting(context->path, kFormDocument, &stream, &file);
  if (result != FILE_RESULT_OK) return result;
  stream.SetProgress(context->progress, 0);
  RemapTable table;
  // Without the materials, links are written as none.
  if (context->loadMaterials) {
    NumberMaterials(document, &table, &stream);
    WriteMaterials(document, &stream, &table);
  }
  if (context->loadObjects) WriteObjects(document, &stream, &table);
  if (context->loadEnvironment) {
    RenderSettingsChunk render;
    render.Bind(&stream, &table);
    render.settings = document->GetRenderSettings();
    render.WriteChunk();
    DocumentSettingsChunk settings;
    settings.Bind(&stream, &table);
    settings.document = document;
    settings.WriteChunk();
  }
  // The end chunk closes the top-level list and therefore has to follow the last section.
  WriteEndChunk(&stream);
  return stream.FinishSave(1);
}

int32_t RegisterDocumentFileType() {
  const BuiltinBinding hook = {TYPE_FILEHOOK, kDocumentFileHook, &documentHook};
  return RegisterBoundTypes(&hook, 1);
}

void* GetDocumentFileHook() {
  return &documentHook;
}

}  // namespace vorlan
