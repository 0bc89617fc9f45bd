#pragma once
// The system's open and save file dialog (QFileDialog). Filter lists of the
// string table ("description,pattern,...") become name filters that match
// regardless of case, since files made elsewhere may be named in capitals.
#include <cstdint>
#include <string>
#include <vector>

class QFileDialog;

namespace vorlan {

class DialogWindow;

// Filter ids above 3000 ask for a save requester with the list of id - 1000.
inline constexpr int32_t kSaveFilterBase = 3000;
inline constexpr int32_t kOpenFilterBase = 2000;
// The filter id of the directory chooser.
inline constexpr int32_t kDirectoryFilter = 2004;

// "Preferences (*.prf),*.prf" -> {"Preferences (*.prf)"}: each description
// with its patterns as written; pairs of the pattern "*.*" match every name,
// read "(*)" and go last.
std::vector<std::string> FileNameFilters(const char* list);

// path: 256 bytes in and out. filterIndex (from 1) in and out, or null. 1 when
// the user chose, 0 (path unchanged) on cancel, and on a choice of 256
// characters or more, which is refused with a message: a shorter name would be
// another file.
int32_t SystemFileRequester(char* path, int32_t filterId, int32_t* filterIndex,
                            DialogWindow* owner);

// Stands in for running the dialog (tests): gets it set up and answers 1 for
// OK (with the choice selected in it) or 0. Returns the old one.
using FileDialogAnswerer = int32_t (*)(QFileDialog* dialog, void* user);
FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer answerer, void* user);

}  // namespace vorlan
