#pragma once
// Loading, merging and saving files through their file-type hooks, with status
// texts and the messages of the file results.
#include <cstdint>

#include "scene/files/file_result.h"
#include "scene/object_type_ids.h"

namespace vorlan {

class DialogWindow;
class Document;
class Material;
class SceneObject;
struct FileTypeHook;


// Loads the file into the target: a Bitmap for pictures and movies, a Document
// for scenes and preferences, nothing for catalogs (they go to the browser).
// 1 on success; 0 for a missing file or hook (silently) or a failed load (its
// message shown when show is set).
int32_t LoadThroughHook(const char* path, FileTypeHook* hook, DialogWindow* window, void* target,
                        int32_t show);
// Adds the objects and/or materials of a scene file to the target document: the
// objects in front of the target's, the first of them active; the materials in
// front of its own. 0 without a message for a file that is no scene file.
int32_t MergeFile(Document* target, DialogWindow* window, const char* path, int32_t mergeObjects,
                  int32_t mergeMaterials);
// Writes the whole document through the hook's Save; 1 on success, 0 for a hook
// that cannot write (silently) or a failed save (its message shown when show is set).
int32_t SaveThroughHook(const char* path, FileTypeHook* hook, DialogWindow* window, Document* document,
                        int32_t show);
// The Save command: the document's own file through the document hook. A name
// the document was not read or saved under asks before replacing a file of it.
// With the preferences' backup flag the version it replaces stays beside it
// (BackupPath), replacing an older backup.
int32_t SaveDocument(Document* document, DialogWindow* window);
// The backup of a file: its name with ".bak" added. 0 (and out empty) when
// that does not fit kMaxPath bytes.
int32_t BackupPath(const char* path, char* out);

// Loads a scene file into a document of its own and takes its first material out
// of it: null when the file cannot be read or holds none.
Material* TakeFirstMaterialOfFile(const char* path, FileTypeHook* hook, DialogWindow* window);

// 1 when the tree from this object on holds a particle emitter.
int32_t ContainsEmitter(SceneObject* first);
// Shows the message of a file result when show is set: 1 for a known error
// (-5, aborted, shows nothing), 0 for success and unknown codes.
int32_t LoadErrorMessage(DialogWindow* window, FileResult code, int32_t show);

// Renders the preview picture of one material; the materials subsystem installs it.
using MaterialPreviewRenderer = void (*)(int32_t quick, Document* document, Material* material);
MaterialPreviewRenderer SetMaterialPreviewRenderer(MaterialPreviewRenderer renderer);
// Every material's preview, one after the other in the calling thread.
void RenderMaterialPreviews(Document* document, int32_t quick);

}  // namespace vorlan
