#include "editor/window/project_save.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor/window/editor_window.h"
#include "materials/resource_cache.h"
#include "materials/shader_material.h"
#include "materials/standard_material.h"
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

namespace vorlan {

namespace {

constexpr int32_t kWriteFailedString = 9;
constexpr int32_t kTexturesMissingString = 6503;

// A texture name kept in a material, and the room it has.
struct NameField {
  char* text;
  int32_t size;
  bool used;
};

// Every texture name of the document's materials, in document order; only the
// used ones name pictures to copy, but a renamed picture renames them all.
std::vector<NameField> TextureNameFields(Document* document) {
  std::vector<NameField> fields;
  for (Material* m = document->GetFirstMaterial(); m; m = m->GetNext()) {
    if (m->GetType() == MATERIAL_STANDARD) {
      auto* standard = static_cast<StandardMaterial*>(m);
      for (int32_t i = 0; i < StandardMaterial::kChannelCount; ++i) {
        fields.push_back({standard->channels[i]->tex, kTextureNameLength, standard->used[i] != 0});
      }
    } else if (m->GetType() == MATERIAL_SHADER) {
      auto* shader = static_cast<ShaderMaterial*>(m);
      fields.push_back({shader->shaderFile, ShaderMaterial::kFileNameLength, true});
    }
  }
  return fields;
}

// Which file a path is, so that one file reached by two names is copied once.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId& other) const { return device == other.device && inode == other.inode; }
};

bool IdOf(const char* path, FileId* id) {
  struct stat info;
  if (stat(path, &info) != 0) return false;
  *id = FileId{info.st_dev, info.st_ino};
  return true;
}

// One picture the materials use, and the file name it gets in the project.
struct Picture {
  std::string source;
  FileId id;
  std::vector<std::string> names;  // the texture names that found it
  std::string fileName;            // in the project's tex folder
  bool inPlace = false;            // the source is that file already
};

// Every picture the used names find from the document's place now, each file
// once, in the order the materials name them.
std::vector<Picture> FindPictures(Document* document, const std::vector<NameField>& fields, int32_t* missing) {
  char documentPath[kMaxPath] = "";
  if (document->GetDirectory()[0]) JoinPath(documentPath, document->GetDirectory(), document->GetName());
  TextureSearchPass pass;
  std::vector<std::string> seen;
  std::vector<Picture> pictures;
  for (const NameField& field : fields) {
    if (!field.used || !field.text[0]) continue;
    bool known = false;
    for (const std::string& name : seen) known = known || name == field.text;
    if (known) continue;
    seen.emplace_back(field.text);
    char path[kMaxPath];
    Picture found;
    if (!FindTextureFile(documentPath[0] ? documentPath : nullptr, field.text, path, kMaxPath, &pass) ||
        !IdOf(path, &found.id)) {
      ++*missing;
      continue;
    }
    Picture* same = nullptr;
    for (Picture& p : pictures) {
      if (p.id == found.id) {
        same = &p;
        break;
      }
    }
    if (!same) {
      found.source = path;
      char folder[kMaxPath], fileName[kMaxPath];
      SplitPath(path, folder, fileName);
      found.fileName = fileName;
      pictures.push_back(found);
      same = &pictures.back();
    }
    same->names.emplace_back(field.text);
  }
  return pictures;
}

bool IsFile(const std::string& path, const FileId& id) {
  char existing[kMaxPath];
  FileId other;
  return FindExistingFile(path.c_str(), existing, kMaxPath) && IdOf(existing, &other) && other == id;
}

// Lookups ignore case, and so does the resource cache's key: two pictures
// whose names differ only in case would still be one.
bool NameTaken(const std::vector<Picture>& pictures, const Picture& self, const std::string& name) {
  for (const Picture& p : pictures) {
    if (&p != &self && !p.fileName.empty() && StrCompareNoCase(p.fileName.c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

// "wood.ppm" -> "wood_2.ppm".
std::string NumberedName(const std::string& name, int32_t number) {
  const size_t dot = name.rfind('.');
  const size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, stem) + "_" + std::to_string(number) + name.substr(stem);
}

// Gives every picture a file name of its own in tex. A picture already there
// keeps its name; one whose name another picture holds, that a file in tex
// already has (another project's, or the user's), or that a file in the
// project folder itself would hide (lookups look there before tex), gets a
// numbered name that no file in either place has yet: no file there is ever
// replaced. Lookups ignore case, so a name taken in any case is taken. Empty
// when none fits.
void NamePictures(std::vector<Picture>& pictures, const std::string& project, const std::string& tex) {
  for (Picture& p : pictures) {
    p.inPlace = IsFile(tex + "/" + p.fileName, p.id);
    if (!p.inPlace) p.fileName.clear();
  }
  for (Picture& p : pictures) {
    if (p.inPlace) continue;
    char folder[kMaxPath], fileName[kMaxPath];
    SplitPath(p.source.c_str(), folder, fileName);
    const std::string own = fileName;
    std::string name = own;
    for (int32_t number = 2;; ++number) {
      const std::string inRoot = project + "/" + name;
      // The picture itself lying in the project folder hides nothing.
      const bool hidden = FileExists(inRoot.c_str()) && !IsFile(inRoot, p.id);
      const bool free = !NameTaken(pictures, p, name) && !hidden && !FileExists((tex + "/" + name).c_str());
      if (free) break;
      name = NumberedName(own, number);
    }
    // It must fit every texture name field and the cache's key.
    if (StrLen(name.c_str()) < kResourceNameBytes && StrLen(name.c_str()) < kTextureNameLength) p.fileName = name;
  }
}

// A texture name changed, and what it was.
struct Renamed {
  char* text;
  std::string old;
};

// Every field that named a copied picture names the copy by its plain file
// name, which the document's tex folder answers: a path that found the source
// would go on finding the source (or whatever lies there later) while it exists.
void Rename(const std::vector<NameField>& fields, const Picture& picture, std::vector<Renamed>* done) {
  for (const NameField& field : fields) {
    for (const std::string& name : picture.names) {
      if (name != field.text || name == picture.fileName) continue;
      done->push_back({field.text, name});
      StrCopyBounded(field.text, picture.fileName.c_str(), field.size);
      break;
    }
  }
}

}  // namespace

int32_t SaveProject(Document* document, DialogWindow* window, const char* folder, ProjectResult* result) {
  *result = ProjectResult{};
  if (!document || !folder || !folder[0]) return 0;
  // Looked for before the document moves: its old folder may hold them.
  const std::vector<NameField> fields = TextureNameFields(document);
  std::vector<Picture> pictures = FindPictures(document, fields, &result->missing);
  char name[kDocumentPathLength];
  StrCopyBounded(name, document->GetName(), kDocumentPathLength - 4);
  ApplySuffix(name, "vlx");
  // Refused before anything is copied: the document could not be written there.
  char target[kMaxPath];
  JoinPath(target, folder, name);
  if (!ChosenPathFits(window, target)) return 0;
  if (!DirectoryExists(folder) && !MakeDirectory(folder)) {
    ShowMessage(window, kWriteFailedString);
    return 0;
  }
  // The pictures go first, so that the document is written with the names
  // that find them.
  std::vector<Renamed> renamed;
  if (!pictures.empty()) {
    char tex[kMaxPath];
    JoinPath(tex, folder, "tex");
    const bool haveTex = DirectoryExists(tex) || MakeDirectory(tex);
    char project[kMaxPath];
    StrCopyBounded(project, folder, kMaxPath);
    const size_t length = std::string(project).size();
    if (length > 1 && project[length - 1] == '/') project[length - 1] = 0;
    NamePictures(pictures, project, tex);
    for (const Picture& p : pictures) {
      const std::string target = std::string(tex) + "/" + p.fileName;
      if (haveTex && !p.fileName.empty() && (p.inPlace || FileCopy(p.source.c_str(), target.c_str(), 1))) {
        ++result->copied;
        Rename(fields, p, &renamed);
      } else {
        ++result->missing;
      }
    }
  }
  if (SaveDocumentUnder(document, window, folder, name)) return 1;
  // The document stays where it was, and so do the names that find its pictures there.
  for (const Renamed& r : renamed) StrCopy(r.text, r.old.c_str());
  return 0;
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
