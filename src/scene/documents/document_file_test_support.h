#pragma once
// Shared by the document file tests: hand-built object chunks, loading bytes
// into a document, and a prompt answerer that records what was asked.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/prompt.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file.h"
#include "scene/files/file_context.h"
#include "scene/files/file_format_test_support.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type_hook.h"

namespace vorlan::testing {

// Records every prompt and gives one answer.
class PromptLog {
 public:
  explicit PromptLog(int32_t answer = ANSWER_OK) : answer_(answer) {
    old_ = SetPromptAnswerer(
        [](const PromptRequest& request, void* user) {
          auto* log = static_cast<PromptLog*>(user);
          log->texts.push_back(request.text);
          return log->answer_;
        },
        this, &oldUser_);
  }
  ~PromptLog() { SetPromptAnswerer(old_, oldUser_); }
  std::vector<std::string> texts;

 private:
  int32_t answer_;
  PromptAnswerer old_ = nullptr;
  void* oldUser_ = nullptr;
};

inline void PutFloat(Bytes& out, float value) {
  uint32_t bits = 0;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  PutLong(out, bits);
}

inline void PutVector(Bytes& out, float x, float y, float z) {
  for (float v : {x, y, z}) PutFloat(out, v);
}

inline void PutString(Bytes& out, const std::string& text) {
  PutWord(out, uint16_t(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// The base data chunk 5021 of an object at the origin with identity axes.
inline Bytes BaseChunk(int32_t depth, const std::string& name, int32_t flags = 0) {
  Bytes content;
  PutLong(content, uint32_t(depth));
  PutLong(content, uint32_t(flags));
  PutVector(content, 0, 0, 0);
  PutVector(content, 1, 0, 0);
  PutVector(content, 0, 1, 0);
  PutVector(content, 0, 0, 1);
  PutVector(content, 0, 0, 0);
  PutVector(content, 1, 1, 1);
  PutVector(content, 0, 0, 0);
  PutString(content, name);
  Bytes chunk;
  PutChunk(chunk, 5021, content);
  return chunk;
}

// An object chunk 5020: an empty record of the type, base data, then the
// further chunks given, then the end chunk.
inline Bytes ObjectChunk(int32_t type, int32_t depth, const std::string& name, const Bytes& more = {}) {
  Bytes content;
  PutChunk(content, uint32_t(type), {});
  Bytes base = BaseChunk(depth, name);
  content.insert(content.end(), base.begin(), base.end());
  content.insert(content.end(), more.begin(), more.end());
  PutEndChunk(content);
  Bytes chunk;
  PutChunk(chunk, 5020, content);
  return chunk;
}

// A tag chunk: count, flags, then the record bytes.
inline Bytes TagChunk(int32_t type, int32_t count, const Bytes& record, int32_t level = 0) {
  Bytes content;
  PutLong(content, uint32_t(count));
  PutLong(content, 0);
  content.insert(content.end(), record.begin(), record.end());
  Bytes chunk;
  PutChunk(chunk, uint32_t(type) | (uint32_t(uint8_t(level)) << 24), content);
  return chunk;
}

// A DOK5 file of the chunks given and an end chunk.
inline Bytes DocumentFile(const std::vector<Bytes>& chunks) {
  Bytes body;
  for (const Bytes& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
  PutEndChunk(body);
  return FileWithBody("DOK5", body);
}

// Loads the bytes into the document with every load flag; the loader's result.
inline FileResult LoadBytes(const Bytes& file, Document* document, int32_t mode = 1) {
  TempFolder folder;
  const std::string path = folder.Path("scene.vlx");
  WriteFileBytes(path, file);
  FileContext context;
  context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
  context.mode = mode;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  context.document = document;
  return DocumentReader(&context);
}

// Saves the whole document; the writer's result.
inline FileResult SaveDocumentFile(Document* document, const std::string& path) {
  FileContext context;
  context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  context.document = document;
  return DocumentWriter(&context);
}

// Where two files differ: their sizes, or the first few differing 32-bit words
// with their offsets; "" when they are the same.
inline std::string FileDifference(const Bytes& first, const Bytes& again) {
  if (first.size() != again.size()) {
    return std::to_string(first.size()) + " bytes became " + std::to_string(again.size());
  }
  std::string text;
  int32_t shown = 0, words = 0;
  for (size_t at = 0; at < first.size(); at += 4) {
    const size_t n = std::min<size_t>(4, first.size() - at);
    if (std::memcmp(&first[at], &again[at], n) == 0) continue;
    ++words;
    if (shown++ >= 8) continue;
    char word[64];
    uint32_t a = 0, b = 0;
    for (size_t i = 0; i < n; ++i) a = (a << 8) | first[at + i], b = (b << 8) | again[at + i];
    std::snprintf(word, sizeof word, " %zu:%08x/%08x", at, a, b);
    text += word;
  }
  return words ? std::to_string(words) + " words differ:" + text : "";
}

// Saves the document, then opens the file into a new document as the user does
// (read, then evaluated at the current time) and saves that, cycle after cycle:
// "" when every file is the first one, else what differs, cycle by cycle.
inline std::string SaveOpenSaveDifference(Document* document, int32_t cycles = 2) {
  TempFolder folder;
  if (SaveDocumentFile(document, folder.Path("0.vlx")) != FILE_RESULT_OK) return "the first save failed";
  const Bytes first = ReadFileBytes(folder.Path("0.vlx"));
  auto* hook = static_cast<FileTypeHook*>(GetDocumentFileHook());
  std::string text;
  for (int32_t cycle = 1; cycle <= cycles; ++cycle) {
    const std::string before = folder.Path(std::to_string(cycle - 1) + ".vlx");
    const std::string after = folder.Path(std::to_string(cycle) + ".vlx");
    Document opened;
    opened.CreateDefaultCamera();
    if (!LoadThroughHook(before.c_str(), hook, nullptr, &opened, 0)) return text + " cycle " + std::to_string(cycle) + ": open failed";
    if (SaveDocumentFile(&opened, after) != FILE_RESULT_OK) return text + " cycle " + std::to_string(cycle) + ": save failed";
    const std::string difference = FileDifference(first, ReadFileBytes(after));
    if (!difference.empty()) text += " cycle " + std::to_string(cycle) + ": " + difference;
  }
  return text;
}

}  // namespace vorlan::testing
