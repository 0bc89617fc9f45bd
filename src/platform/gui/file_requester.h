#pragma once
// Every file the user picks goes through SelectFile: one remembered folder per
// kind of file for the whole run, the kind's filter list, a default suffix when
// saving, and a question before an existing file is overwritten (the system
// requester asks nothing).
#include <cstdint>

namespace vorlan {

class DialogWindow;

// Paths of the requesters: 256 bytes in and out.
inline constexpr int32_t kSelectPathSize = 256;

struct FileSelectDirs {
  char prefs[kSelectPathSize];
  char all[kSelectPathSize];
  char scenes[kSelectPathSize];
  char pictures[kSelectPathSize];
  char generic[kSelectPathSize];  // files or directories
  char catalogs[kSelectPathSize];
  char curves[kSelectPathSize];

  // All seven become the directory part of path.
  void SetAll(const char* path);
};

// The run's folders, empty until a choice or a document's path sets them.
// The program folder holds no work of the user's: SetAll from a path there
// changes nothing unless the user chose that folder in a requester this run.
FileSelectDirs& GetFileSelectDirs();
void InitFileSelectDirs();

// Writes the folder of the document being worked on into out (kSelectPathSize
// bytes), or "" when it has none (untitled). Returns the old hook.
using DocumentFolderHook = void (*)(char* out);
DocumentFolderHook SetDocumentFolderHook(DocumentFolderHook hook);

// Opens the open (load) or save requester of filter list filterId on the
// path's folder, else on the document's folder, else on the remembered one,
// else on the folder of the last choice in any requester, else at home; the
// program folder is passed over unless the user chose it. A save requester on
// a folder it cannot write starts in the home folder.
// A save's suffix goes on by ApplySuffix, and the question comes when a file
// of exactly the resulting name exists.
// 1 with path and the remembered folder set to the choice; 0 when cancelled,
// when the choice is too long to keep whole, or when the user would not
// overwrite the existing file chosen for saving.
int32_t SelectFile(DialogWindow* window, char* path, int32_t filterId, int32_t load,
                   const char* suffix, char* directory);

// 1 when path fits the requesters' kSelectPathSize bytes; otherwise says so
// over window and answers 0. No chosen path is ever cut to fit.
int32_t ChosenPathFits(DialogWindow* window, const char* path);

int32_t SelectPrefsFile(DialogWindow* window, char* path, int32_t load, const char* suffix);
int32_t SelectAnyFile(DialogWindow* window, char* path, int32_t load, const char* suffix);
int32_t SelectSceneFile(DialogWindow* window, char* path, int32_t load, const char* suffix);
int32_t SelectPictureFile(DialogWindow* window, char* path, int32_t load, const char* suffix);
int32_t SelectCatalogFile(DialogWindow* window, char* path, int32_t load, const char* suffix);
int32_t SelectCurveFile(DialogWindow* window, char* path, int32_t load, const char* suffix);
// Mode 2004 and above picks a directory (load = mode - 2004), below a file of
// any kind (load = mode).
int32_t SelectFileOrDirectory(DialogWindow* window, char* path, int32_t mode, const char* suffix);

// The script library's requester: path of kMaxPath bytes, filter ids above
// 3000 ask for saving; the all-kinds folder is remembered.
int32_t SelectScriptFile(char* path, int32_t filterId);

}  // namespace vorlan
