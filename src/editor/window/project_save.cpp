#include "editor/window/project_save.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "editor/window/editor_window.h"
#include "materials/texture_file_search.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/file_system.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/material.h"
#include "scene/missing_texture_list.h"

namespace vorlan {

namespace {

constexpr int32_t kWriteFailedString = 9;
constexpr int32_t kTexturesMissingString = 6503;

// Every file the materials name, as found from the document's place now.
std::vector<std::string> FindTextures(Document* document, int32_t* missing) {
  MissingTextureList names;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) m->CollectTextureNames(&names);
  char documentPath[kMaxPath] = "";
  if (document->GetDirectory()[0]) JoinPath(documentPath, document->GetDirectory(), document->GetName());
  TextureSearchPass pass;
  std::vector<std::string> found;
  for (MissingTextureEntry* e = names.GetFirst(); e; e = e->next) {
    char path[kMaxPath];
    if (!FindTextureFile(documentPath[0] ? documentPath : nullptr, e->textureName, path, kMaxPath, &pass)) {
      ++*missing;
      continue;
    }
    bool known = false;
    for (const std::string& f : found) known = known || f == path;
    if (!known) found.emplace_back(path);
  }
  return found;
}

}  // namespace

int32_t SaveProject(Document* document, DialogWindow* window, const char* folder, ProjectResult* result) {
  *result = ProjectResult{};
  if (!document || !folder || !folder[0]) return 0;
  // Looked for before the document moves: its old folder may hold them.
  const std::vector<std::string> textures = FindTextures(document, &result->missing);
  if (!DirectoryExists(folder) && !MakeDirectory(folder)) {
    ShowMessage(window, kWriteFailedString);
    return 0;
  }
  char name[kDocumentPathLength];
  StrCopyBounded(name, document->GetName(), kDocumentPathLength - 4);
  SetSuffix(name, "vlx");
  if (!SaveDocumentUnder(document, window, folder, name)) return 0;
  if (textures.empty()) return 1;
  char tex[kMaxPath];
  JoinPath(tex, folder, "tex");
  const bool haveTex = DirectoryExists(tex) || MakeDirectory(tex);
  for (const std::string& source : textures) {
    char sourceFolder[kMaxPath], fileName[kMaxPath], target[kMaxPath];
    SplitPath(source.c_str(), sourceFolder, fileName);
    JoinPath(target, tex, fileName);
    // A texture already in the project's tex folder stays as it is.
    std::error_code error;
    const bool same = std::filesystem::equivalent(source, target, error);
    if (haveTex && (same || FileCopy(source.c_str(), target, 1))) {
      ++result->copied;
    } else {
      ++result->missing;
    }
  }
  return 1;
}

int32_t CmdSaveProject(Document* document, DialogWindow* window) {
  char path[kSelectPathSize] = "";
  if (!SelectFileOrDirectory(window, path, kDirectoryFilter, nullptr)) return 0;
  char folder[kMaxPath], name[kMaxPath];
  SplitPath(path, folder, name);
  ProjectResult result;
  if (!SaveProject(document, window, folder, &result)) return 0;
  if (result.missing) ShowMessage(window, kTexturesMissingString, result.missing);
  return 1;
}

}  // namespace vorlan
