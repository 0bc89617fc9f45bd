/*
 * Loads and saves three small chunk files: preferences, browser catalog and function curve. Each
 * reader opens the file for its form, which checks the header, passes the chunks to ChunkReader
 * objects bound to the stream, closes the handle and returns the error kept by the stream. Each
 * writer opens a stream, writes its chunks and the end chunk, and leaves the outcome to
 * FinishSave. Catalog entries are handed over one by one as the reading goes on, while a curve is
 * collected in a scratch sequence and moved only when the whole file was read without an error.
 */
#include "scene/files/own_files.h"

#include "platform/gui/dialog_window.h"
#include "scene/documents/application.h"
#include "scene/files/catalog_browser.h"
#include "scene/files/chunk_list.h"
#include "scene/files/chunk_reader.h"
#include "scene/documents/document_chunks.h"
#include "scene/files/file_context.h"
#include "scene/files/file_header.h"
#include "scene/files/file_reader.h"
#include "scene/files/file_type_hook.h"
#include "scene/tracks/key.h"
#include "scene/tracks/key_list_head.h"
#include "scene/tracks/sequence.h"

namespace vorlan {

namespace {

// Joins the chunk framing to the window layout functions. The application must be set before the
// chunk is read or written, as neither method checks it.
class PreferencesChunk : public ChunkReader {
 public:
  Application* application = nullptr;
  void WriteContent() override { WriteWindowLayouts(application, stream); }
  int32_t ReadContent(int32_t level) override {
    return ReadWindowLayouts(application, stream, level);
  }
  int32_t GetLevel() override { return 0; }
  int32_t GetChunkId() override { return kPreferencesChunkId; }
};

// One object serves a whole catalog: entry is pointed at the next item before each chunk, and must
// not be null when the content is read or written.
class CatalogEntryChunk : public ChunkReader {
 public:
  CatalogItem* entry = nullptr;
  void WriteContent() override { entry->Write(stream); }
  int32_t ReadContent(int32_t level) override { return entry->Read(stream, level); }
  int32_t GetLevel() override { return 0; }
  int32_t GetChunkId() override { return kCatalogEntryChunkId; }
};

// Each entry goes to the browser once its chunk was read whole; the one whose
// chunk failed is dropped.
class CatalogLoader : public ChunkDispatcher {
 public:
  CatalogLoader(DataStream* stream, CatalogBrowser* browser) : stream_(stream), browser_(browser) {
    chunk_.Bind(stream, nullptr);
  }
  // A new chunk means that the one before is over, so the pending entry is settled first. Without
  // a browser, or for another id, null is returned and no entry is made.
  ChunkReader* Dispatch(int32_t id, int32_t, int32_t) override {
    Finish();
    if (id != kCatalogEntryChunkId || !browser_) return nullptr;
    chunk_.entry = browser_->NewEntry();
    return chunk_.entry ? &chunk_ : nullptr;
  }
  void Finish() {
    if (!chunk_.entry) return;
    if (stream_->GetError())
      browser_->DeleteEntry(chunk_.entry);
    else
      browser_->AddEntry(chunk_.entry);
    // Cleared so that the entry is settled only once, even when Finish runs again for a foreign
    // chunk or at the end of the list.
    chunk_.entry = nullptr;
  }

 private:
  DataStream* stream_;
  CatalogBrowser* browser_;
  CatalogEntryChunk chunk_;
};

// Every time curve chunk is read into the same sequence, so a later one takes the place of an
// earlier one. The found flag tells a file without a curve from one whose curve has no keys.
class CurveLoader : public ChunkDispatcher {
 public:
  CurveLoader(DataStream* stream, Sequence* sequence) {
    chunk_.Bind(stream, nullptr);
    chunk_.sequence = sequence;
  }
  ChunkReader* Dispatch(int32_t id, int32_t, int32_t) override {
    if (id != CHUNK_ID_TIME_CURVE) return nullptr;
    found = 1;
    return &chunk_;
  }
  int32_t found = 0;

 private:
  TimeCurveChunk chunk_;
};

// Holds the curve read until the whole file was read.
class ScratchSequence : public Sequence {};
constexpr int32_t kScratchMemoryTag = 8000;

// Relinks the keys instead of copying them, each behind the last one moved, which keeps their
// order; the list head serves as the first predecessor. The old keys of the target are cleared
// first, so both arguments must be different sequences. The source ends up empty and can be
// deleted without taking the keys along.
void MoveTimeCurve(Sequence* from, Sequence* to) {
  KeyListHead* keys = to->GetTimeKeyList();
  keys->Clear();
  ListNode* last = keys;
  while (Key* key = from->GetFirstTimeKey()) {
    ListNode::Remove(key);
    key->InsertAfter(last);
    last = key;
  }
}

// Only recognising and loading are entered here; PreferencesWriter is not put into the record.
FileTypeHook preferencesHook = [] {
  FileTypeHook hook;
  hook.kind = FILE_KIND_PREFERENCES;
  hook.Recognize = &RecognizePreferences;
  hook.Load = &PreferencesReader;
  return hook;
}();

FileTypeHook catalogHook = [] {
  FileTypeHook hook;
  hook.kind = FILE_KIND_CATALOG;
  hook.Recognize = &RecognizeCatalog;
  hook.Load = &CatalogReader;
  hook.Save = &CatalogWriter;
  return hook;
}();

}  // namespace

int32_t RecognizePreferences(const char*, const uint8_t* head, int32_t headLength, int32_t) {
  return HeadNamesForm(head, headLength, kFormPreferences);
}

int32_t RecognizeCatalog(const char*, const uint8_t* head, int32_t headLength, int32_t) {
  return HeadNamesForm(head, headLength, kFormCatalog);
}

int32_t RecognizeCurveFile(const char*, const uint8_t* head, int32_t headLength, int32_t) {
  return HeadNamesForm(head, headLength, kFormCurve);
}

FileResult PreferencesReader(FileContext* context) {
  if (!context) return FILE_RESULT_OPEN;
  FileReader stream;
  FileHandle file = 0;
  FileResult result = OpenChunkFileForReading(context->path, kFormPreferences, &stream, &file);
  if (result != FILE_RESULT_OK) return result;
  int32_t id = 0;
  int32_t size = 0;
  int32_t level = 0;
  stream.ReadChunkHeader(&id, &size, &level);
  // Only the first chunk is looked at. With another id, or without an application, nothing is read
  // and the result is still OK; the size is checked before any content is touched.
  if (!stream.GetError() && id == kPreferencesChunkId && CheckChunkSize(&stream, size)) {
    PreferencesChunk chunk;
    chunk.Bind(&stream, nullptr);
    chunk.application = GetApplication();
    if (chunk.application) chunk.ReadChunk(size, level);
  }
  FileClose(file);
  // The error belongs to the stream object, so it can still be asked for after the handle is
  // closed.
  return stream.GetError();
}

FileResult PreferencesWriter(FileContext* context) {
  // Refused before the file is opened, so a missing application cannot replace existing
  // preferences with an empty file.
  if (!context || !GetApplication()) return FILE_RESULT_WRITE;
  FileReader stream;
  FileHandle file = 0;
  FileResult result = OpenChunkFileForWriting(context->path, kFormPreferences, &stream, &file);
  if (result != FILE_RESULT_OK) return result;
  PreferencesChunk chunk;
  chunk.Bind(&stream, nullptr);
  chunk.application = GetApplication();
  chunk.WriteChunk();
  WriteEndChunk(&stream);
  return stream.FinishSave(1);
}

FileResult CatalogReader(FileContext* context) {
  if (!context) return FILE_RESULT_OPEN;
  FileReader stream;
  FileHandle file = 0;
  FileResult result = OpenChunkFileForReading(context->path, kFormCatalog, &stream, &file);
  if (result != FILE_RESULT_OK) return result;
  // The open has already consumed the header, so the total for the progress is what remains to be
  // read.
  stream.SetProgress(context->progress, stream.GetBytesLeft());
  CatalogLoader loader(&stream, GetCatalogBrowser());
  ReadChunkList(&stream, &loader);
  // The last entry has no following chunk to settle it. This call adds it, or deletes it when the
  // stream has failed.
  loader.Finish();
  FileClose(file);
  return stream.GetError();
}

FileResult CatalogWriter(FileContext* context) {
  if (!context) return FILE_RESULT_WRITE;
  FileReader stream;
  FileHandle file = 0;
  FileResult result = OpenChunkFileForWriting(context->path, kFormCatalog, &stream, &file);
  if (result != FILE_RESULT_OK) return result;
  stream.SetProgress(context->progress, 0);
  CatalogEntryChunk chunk;
  chunk.Bind(&stream, nullptr);
  // Without a browser the file is still complete: a header and the end chunk, with no entries.
  if (CatalogBrowser* browser = GetCatalogBrowser()) {
    for (chunk.entry = browser->GetEntryAfter(nullptr); chunk.entry; chunk.entry = browser->GetEntryAfter(chunk.entry))
      chunk.WriteChunk();
  }
  WriteEndChunk(&stream);
  return stream.FinishSave(1);
}

FileResult CurveFileReader(const char* path, DialogWindow* progress, Sequence* sequence) {
  if (!sequence) return FILE_RESULT_OPEN;
  FileReader stream;
  FileHandle file = 0;
  FileResult result = OpenChunkFileForReading(path, kFormCurve, &stream, &file);
  if (result != FILE_RESULT_OK) return result;
  stream.SetProgress(progress, stream.GetBytesLeft());
  // This form of new can return null, and the open file must then be closed here because the
  // normal end is not reached.
  ScratchSequence* scratch = new (kScratchMemoryTag) ScratchSequence();
  if (!scratch) {
    FileClose(file);
    return FILE_RESULT_MEMORY;
  }
  CurveLoader loader(&stream, scratch);
  ReadChunkList(&stream, &loader);
  // After an error, or in a file without a curve chunk, the sequence keeps the keys it had. The
  // latter is not an error and returns OK.
  if (!stream.GetError() && loader.found) MoveTimeCurve(scratch, sequence);
  // Deleted only after the move, by which time the accepted keys belong to the other sequence;
  // keys of a refused file go with it.
  scratch->Delete(1);
  FileClose(file);
  return stream.GetError();
}

FileResult CurveFileWriter(const char* path, DialogWindow* progress, Sequence* sequence) {
  if (!sequence) return FILE_RESULT_WRITE;
  FileReader stream;
  FileHandle file = 0;
  FileResult result = OpenChunkFileForWriting(path, kFormCurve, &stream, &file);
  if (result != FILE_RESULT_OK) return result;
  stream.SetProgress(progress, 0);
  TimeCurveChunk chunk;
  chunk.Bind(&stream, nullptr);
  chunk.sequence = sequence;
  chunk.WriteChunk();
  WriteEndChunk(&stream);
  return stream.FinishSave(1);
}

void* GetPreferencesFileHook() {
  return &preferencesHook;
}

void* GetCatalogFileHook() {
  return &catalogHook;
}

}  // namespace vorlan
