#pragma once
// The own document file (form DOK5): recogniser, loader and writer of the
// document file-type hook (1001).
#include <cstdint>

#include "scene/files/file_result.h"

namespace vorlan {

struct FileContext;

inline constexpr int32_t kDocumentFileHook = 1001;
// Files of versions before this hold no environment object; one is added.
inline constexpr int32_t kEnvironmentFileVersion = 5130;

// 1 when the head starts with RX50 and names the form DOK5.
int32_t RecognizeDocument(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
// Reads the file at the context's path into its document: what the load flags
// allow, appended to what the document holds.
FileResult DocumentReader(FileContext* context);
// Writes what the flags name of the context's document to its path. An existing
// file is replaced only when the whole document was written.
FileResult DocumentWriter(FileContext* context);
// Binds the document hook to its id; 1, or 0 when the id is taken by another.
int32_t RegisterDocumentFileType();
// The hook record of the document format.
void* GetDocumentFileHook();

}  // namespace vorlan
