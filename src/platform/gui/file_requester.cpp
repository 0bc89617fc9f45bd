#include "platform/gui/file_requester.h"

#include <unistd.h>

#include <QDir>

#include "platform/gui/dialog_window.h"
#include "platform/gui/system_file_requester.h"
#include "platform/gui/value_dialog.h"
#include "platform/os/file_system.h"
#include "platform/os/hook.h"
#include "platform/os/main_loop.h"
#include "platform/os/path.h"
#include "platform/os/startup.h"
#include "platform/os/qt_text.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {

enum : int32_t {
  FILTER_PICTURES = 2001,
  FILTER_SCENES = 2002,
  FILTER_DIRECTORIES = 2004,
  FILTER_ANY = 2005,
  FILTER_PREFS = 2008,
  FILTER_CATALOGS = 2009,
  FILTER_CURVES = 2010,
};

// "The specified name already exists. Do you want to overwrite the existing file?"
constexpr int32_t kOverwriteQuestion = 6270;
// "The path ... is too long: ..."
constexpr int32_t kPathTooLongString = 6285;

bool started = false;
FileSelectDirs dirs;
// The folder of the user's last choice in any requester this run.
char lastChosen[kSelectPathSize] = "";
Hook<DocumentFolderHook> documentFolder;

void DirectoryOf(const char* path, char* out) {
  char directory[kMaxPath], name[kMaxPath];
  SplitPath(path, directory, name);
  StrCopyBounded(out, directory, kSelectPathSize);
}

bool SameFolder(const char* a, const char* b) {
  return a[0] && b[0] && QDir::cleanPath(QStringFromText(a)) == QDir::cleanPath(QStringFromText(b));
}

// The program's own files (the template, New.vlx) lie there, not the user's
// work: a requester starts there only when the user went there himself.
bool ForeignProgramFolder(const char* directory) {
  return SameFolder(directory, GetProgramDir()) && !SameFolder(directory, lastChosen);
}

void HomeFolder(char* out) { TextFromQString(QDir::homePath() + QLatin1Char('/'), out, kSelectPathSize); }

// A program folder that cannot be written (an installed program) is no place to save.
void WritablePlace(char* directory) {
  if (directory[0] && access(directory, W_OK) == 0) return;
  HomeFolder(directory);
}

// Without a folder in the path: the document's, else the kind's, else the
// last one chosen, else home.
void StartFolder(const char* remembered, char* folder) {
  char own[kSelectPathSize] = "";
  documentFolder.Call(own);
  for (const char* candidate : {static_cast<const char*>(own), remembered, static_cast<const char*>(lastChosen)}) {
    if (candidate[0] && !ForeignProgramFolder(candidate)) {
      StrCopyBounded(folder, candidate, kMaxPath);
      return;
    }
  }
  HomeFolder(folder);
}

}  // namespace

void FileSelectDirs::SetAll(const char* path) {
  char directory[kSelectPathSize];
  DirectoryOf(path ? path : "", directory);
  if (ForeignProgramFolder(directory)) return;
  for (char* d : {prefs, all, scenes, pictures, generic, catalogs, curves}) {
    StrCopyBounded(d, directory, kSelectPathSize);
  }
}

void InitFileSelectDirs() {
  started = true;
  lastChosen[0] = 0;
  for (char* d : {dirs.prefs, dirs.all, dirs.scenes, dirs.pictures, dirs.generic, dirs.catalogs, dirs.curves}) {
    d[0] = 0;
  }
}

DocumentFolderHook SetDocumentFolderHook(DocumentFolderHook hook) { return documentFolder.Set(hook); }

FileSelectDirs& GetFileSelectDirs() {
  if (!started) InitFileSelectDirs();
  return dirs;
}

int32_t SelectFile(DialogWindow* window, char* path, int32_t filterId, int32_t load,
                   const char* suffix, char* directory) {
  if (!path || !directory) return 0;
  if (!started) InitFileSelectDirs();
  char folder[kMaxPath], name[kMaxPath];
  SplitPath(path, folder, name);
  if (!folder[0]) StartFolder(directory, folder);
  if (!load) WritablePlace(folder);
  const bool withSuffix = !load && suffix && suffix[0];
  if (withSuffix && name[0]) ApplySuffix(name, suffix);

  // The start path may be longer than a choice may be: it is only a proposal.
  char chosen[kMaxPath];
  JoinPath(chosen, folder, name);
  // The save requester of open list 20xx is 30xx.
  const int32_t requested = load ? filterId : filterId - kOpenFilterBase + kSaveFilterBase;
  int32_t filterIndex = 0;
  const bool picked = window ? window->FileRequester(chosen, requested, &filterIndex)
                             : SystemFileRequester(chosen, requested, &filterIndex, nullptr) != 0;
  if (!picked) return 0;

  if (withSuffix) ApplySuffix(chosen, suffix);
  if (!ChosenPathFits(window, chosen)) return 0;
  // The requester does not ask: the one question comes here, where tests
  // answer it, also for a name only the suffix made. A file whose name differs
  // only in case is not the one written, and stays.
  if (!load && FileExistsExactly(chosen) && !AskYesNo(window, kOverwriteQuestion)) return 0;
  StrCopyBounded(path, chosen, kSelectPathSize);
  DirectoryOf(chosen, directory);
  DirectoryOf(chosen, lastChosen);
  // The area under the closed requester is repainted at once.
  PumpPaintMessages();
  return 1;
}

int32_t ChosenPathFits(DialogWindow* window, const char* path) {
  if (StrLen(path) < kSelectPathSize) return 1;
  ShowMessage(window, kPathTooLongString, path);
  return 0;
}

int32_t SelectPrefsFile(DialogWindow* window, char* path, int32_t load, const char* suffix) {
  return SelectFile(window, path, FILTER_PREFS, load, suffix, GetFileSelectDirs().prefs);
}

int32_t SelectAnyFile(DialogWindow* window, char* path, int32_t load, const char* suffix) {
  return SelectFile(window, path, FILTER_ANY, load, suffix, GetFileSelectDirs().all);
}

int32_t SelectSceneFile(DialogWindow* window, char* path, int32_t load, const char* suffix) {
  return SelectFile(window, path, FILTER_SCENES, load, suffix, GetFileSelectDirs().scenes);
}

int32_t SelectPictureFile(DialogWindow* window, char* path, int32_t load, const char* suffix) {
  return SelectFile(window, path, FILTER_PICTURES, load, suffix, GetFileSelectDirs().pictures);
}

int32_t SelectCatalogFile(DialogWindow* window, char* path, int32_t load, const char* suffix) {
  return SelectFile(window, path, FILTER_CATALOGS, load, suffix, GetFileSelectDirs().catalogs);
}

int32_t SelectCurveFile(DialogWindow* window, char* path, int32_t load, const char* suffix) {
  return SelectFile(window, path, FILTER_CURVES, load, suffix, GetFileSelectDirs().curves);
}

int32_t SelectFileOrDirectory(DialogWindow* window, char* path, int32_t mode,
                              const char* suffix) {
  char* generic = GetFileSelectDirs().generic;
  if (mode >= FILTER_DIRECTORIES) {
    return SelectFile(window, path, FILTER_DIRECTORIES, mode - FILTER_DIRECTORIES, suffix, generic);
  }
  return SelectFile(window, path, FILTER_ANY, mode, suffix, generic);
}

int32_t SelectScriptFile(char* path, int32_t filterId) {
  if (!path) return 0;
  const int32_t load = filterId < kSaveFilterBase;
  char chosen[kSelectPathSize];
  StrCopyBounded(chosen, path, sizeof chosen);
  if (!SelectFile(nullptr, chosen, load ? filterId : filterId - kSaveFilterBase, load, nullptr,
                  GetFileSelectDirs().all)) {
    return 0;
  }
  StrCopyBounded(path, chosen, kMaxPath);
  return 1;
}

}  // namespace vorlan
