// Reading the files Inlines name, each once, and choosing for each Inline the
// file it takes under the chain of files above it.
#include "vrml/vrml2/vrml2_inline.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "platform/os/file_system.h"
#include "vrml/vrml2/vrml2_nodes.h"
#include "vrml/vrml2/vrml2_parser.h"

namespace vorlan {

namespace {

std::string Canonical(const std::string& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

// The local file the url names: relative to the folder of the file holding the
// Inline, "file:" dropped; empty for other schemes.
std::string LocalPath(const char* url, const char* holder) {
  std::string text = url;
  if (text.compare(0, 5, "file:") == 0) {
    text.erase(0, 5);
    if (text.compare(0, 2, "//") == 0) text.erase(0, 2);
  }
  const size_t colon = text.find(':');
  if (colon != std::string::npos && colon > 1 && text.find('/') > colon) return {};
  if (text.empty() || text[0] == '/') return text;
  const std::filesystem::path folder = std::filesystem::path(holder).parent_path();
  return (folder / text).string();
}

bool Holds(const std::vector<int32_t>& files, int32_t file) {
  return std::find(files.begin(), files.end(), file) != files.end();
}

// The files whose nodes are being read or converted through Inlines, the
// loaded file first.
std::vector<int32_t>& Chain(Vrml2Parser* parser) {
  if (parser->inlining.empty())
    parser->inlining.push_back(parser->Bounds().inlineFiles.Number(Canonical(parser->Path()), parser->Path()));
  return parser->inlining;
}

// Reads the file's top level into its nodes, under the chain of files above
// it (which the file's own Inlines leave out while it is read).
void ReadInlineFile(Vrml2Parser* parser, int32_t number, const std::vector<int32_t>& chain) {
  Vrml2LoadBounds& bounds = parser->Bounds();
  Vrml2InlineFile& file = bounds.inlineFiles.At(number);
  std::unique_ptr<Vrml2Parser> inner(new (std::nothrow) Vrml2Parser);
  if (!inner) return;
  inner->inlining = chain;
  inner->inlining.push_back(number);
  inner->ShareBounds(parser);
  if (inner->Open(file.path.c_str(), parser->GetDocument(), parser->GetProgress(), parser->GetSettings(),
                  parser->Mode()) != 0) {
    file.state = Vrml2InlineFile::FAILED;
    return;
  }
  // Each file is read once, but a load may still name more than it can hold.
  if (++bounds.inlineReads > kVrml2MaxInlineReads ||
      (bounds.inlineBytes += inner->BytesAhead()) > kVrml2MaxInlineBytes) {
    bounds.inlinesStopped = true;
    return;
  }
  file.state = Vrml2InlineFile::READING;
  if (inner->Token() == VRML2_TOKEN_OPEN_BRACKET) inner->Next();
  while (inner->Status() == VRML2_STATUS_OK) {
    if (inner->Token() == VRML2_TOKEN_CLOSE_BRACKET) break;
    Vrml2Node* slot = nullptr;
    Vrml2NodeFactory(inner.get(), &file.nodes, &slot);
    if (inner->Token() == VRML2_TOKEN_COMMA) inner->Next();
  }
  // A shortage of memory there ends the whole load, also where the file is
  // read while converting (the parse has ended: the bound says so).
  if (inner->Status() == VRML2_STATUS_MEMORY) {
    parser->Fail(VRML2_STATUS_MEMORY);
    bounds.inlinesStopped = true;
  }
  // PROTO instances read from the file keep pointing at its PROTOs.
  parser->AdoptNodes(inner.get());
  file.state = Vrml2InlineFile::READ;
}

}  // namespace

const char* ConvertingFile(Vrml2Parser* parser) {
  // The chain starts with the loaded file once an Inline was met.
  if (parser->inlining.size() < 2) return parser->Path();
  return parser->Bounds().inlineFiles.At(parser->inlining.back()).path.c_str();
}

int32_t Vrml2InlineFiles::Number(const std::string& identity, const char* path) {
  const auto [entry, added] = numbers_.emplace(identity, int32_t(files_.size()));
  if (added) {
    files_.push_back(std::make_unique<Vrml2InlineFile>());
    files_.back()->path = path;
  }
  return entry->second;
}

int32_t Vrml2Inline::Take(Vrml2Parser* parser, const std::vector<int32_t>& chain) {
  if (chain.size() > kVrml2MaxInlineDepth) return -1;
  Vrml2LoadBounds& bounds = parser->Bounds();
  for (const int32_t number : files) {
    if (Holds(chain, number)) continue;
    Vrml2InlineFile& file = bounds.inlineFiles.At(number);
    if (file.state == Vrml2InlineFile::UNREAD) {
      if (bounds.inlinesStopped) return -1;
      ReadInlineFile(parser, number, chain);
    }
    if (file.state == Vrml2InlineFile::READ) return number;
  }
  return -1;
}

int32_t Vrml2Inline::ReadField(Vrml2Parser* parser, const char* name) {
  const int32_t handled = Vrml2TableNode::ReadField(parser, name);
  if (!handled || std::strcmp(name, "url") != 0 || parser->Status() != VRML2_STATUS_OK) return handled;
  Vrml2InlineFiles& known = parser->Bounds().inlineFiles;
  const std::vector<int32_t>& chain = Chain(parser);
  files.clear();
  const auto* urls = static_cast<const Vrml2MFString*>(ResolveField(&url, parser));
  for (const Vrml2Object* entry = urls->strings.first; entry; entry = entry->next) {
    const std::string path = LocalPath(static_cast<const Vrml2SFString*>(entry)->Text(), parser->Path());
    if (path.empty()) continue;
    char found[kVrml2PathLength] = {};
    if (FindExistingFile(path.c_str(), found, kVrml2PathLength)) files.push_back(known.Number(Canonical(found), found));
  }
  // What the chain being read takes is read now; another chain converting
  // this Inline may take a url this one passed over, read then.
  Take(parser, chain);
  return handled;
}

void Vrml2Inline::Convert(Vrml2Parser* parser, SceneObject* parent) {
  parser->EnterShared();
  std::vector<int32_t>& chain = Chain(parser);
  const int32_t taken = Take(parser, chain);
  // A group of its own holding the file's nodes, converted under the chain
  // with the file on it.
  if (taken >= 0) chain.push_back(taken);
  ConvertGroup(parser, parent, taken >= 0 ? &parser->Bounds().inlineFiles.At(taken).nodes : nullptr);
  if (taken >= 0) chain.pop_back();
  parser->LeaveShared();
}

}  // namespace vorlan
