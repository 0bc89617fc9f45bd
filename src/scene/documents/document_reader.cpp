/*
 * Reads a scene file into an existing document. DocumentReader opens the file and lets the chunk
 * list run through a DocumentLoader, which picks a handler for each top-level chunk by its
 * category and the context's load switches. Object and material handlers read one element and pass
 * it back to the loader, which owns it until it is linked into the document or deleted. The loader
 * remembers the last object, its depth and the last material, so chunks must arrive in file order.
 * Whatever was placed before an error stays in the document.
 */
#include <initializer_list>
#include <cstdint>
#include <vector>

#include "platform/gui/dialog_window.h"
#include "platform/gui/message_box.h"
#include "platform/os/res_string.h"
#include "scene/files/classify_chunk_id.h"
#include "scene/documents/document.h"
#include "scene/documents/document_chunks.h"
#include "scene/documents/document_file.h"
#include "scene/element_factories.h"
#include "scene/enviroment_info.h"
#include "scene/files/file_context.h"
#include "scene/files/file_header.h"
#include "scene/files/file_reader.h"
#include "scene/remap_table.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"

namespace vorlan {

namespace {

constexpr char kNotConvertedText[] =
    "This scene file is damaged or holds data of a newer version.|Not all data has been converted.";
constexpr int32_t kExclamation = 48;
constexpr int32_t kEnvironmentName = 6263;
// Older files lit every scene with this much diffuse light.
constexpr float kOldDiffuseStrength = 0.1f;

class DocumentLoader;

// Lists the types in tag order, repeats included, so that KeepTagOrder can match several tags of
// one type.
std::vector<int32_t> TagTypes(const SceneObject* object) {
  std::vector<int32_t> types;
  for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) types.push_back(tag->GetType());
  return types;
}

// Updating and activating a read object remake its caches and selection tags in
// front of the others. The tags go back into the order the file gave, so that a
// scene opened and saved again is the same file; tags the file did not hold stay
// in front, as they were made.
void KeepTagOrder(SceneObject* object, const std::vector<int32_t>& fileOrder) {
  std::vector<Tag*> tags;
  for (Tag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) tags.push_back(tag);
  std::vector<Tag*> placed;
  std::vector<bool> taken(tags.size(), false);
  // Each type from the file claims the first unclaimed tag of that type. With file order 5, 7 and
  // present tags 9, 7, 5, the claims give 5, 7 and the result is 9, 5, 7. A type whose tag is gone
  // claims nothing.
  for (const int32_t type : fileOrder) {
    for (size_t i = 0; i < tags.size(); ++i) {
      if (taken[i] || tags[i]->GetType() != type) continue;
      taken[i] = true;
      placed.push_back(tags[i]);
      break;
    }
  }
  std::vector<Tag*> order;
  for (size_t i = 0; i < tags.size(); ++i) {
    if (!taken[i]) order.push_back(tags[i]);
  }
  order.insert(order.end(), placed.begin(), placed.end());
  if (order == tags) return;
  // All tags are unlinked before the first goes back, so the links are rebuilt from an empty list.
  for (Tag* tag : tags) ListNode::Remove(tag);
  Tag* previous = nullptr;
  for (Tag* tag : order) {
    if (previous) tag->InsertAfter(previous);
    else object->GetTagList()->InsertFirst(tag);
    previous = tag;
  }
}

// The top-level handlers hand what they made to the loader.
class LoadedObjectChunk : public ObjectChunk {
 public:
  DocumentLoader* loader = nullptr;
  int32_t ReadContent(int32_t level) override;
};

template <class Base>
class LoadedMaterialChunk : public Base {
 public:
  DocumentLoader* loader = nullptr;
  int32_t type = 0;
  int32_t ReadContent(int32_t level) override;
};

class DocumentLoader : public ChunkDispatcher {
 public:
  DocumentLoader(FileContext* context, DataStream* stream, RemapTable* table)
      : context_(context), document_(context->document), stream_(stream), table_(table) {
    objects_.loader = this;
    standard_.loader = this;
    shader_.loader = this;
    // The handlers are members reused for every chunk of their kind, so one binding to stream and
    // table serves the whole load.
    for (ChunkReader* handler : std::initializer_list<ChunkReader*>{&objects_, &standard_, &shader_, &render_,
                                                                    &settings_}) {
      handler->Bind(stream, table);
    }
    render_.settings = document_->GetRenderSettings();
    settings_.document = document_;
  }

  // Null means that no handler takes the chunk, either because its category is unknown or because
  // the context switched that part off.
  ChunkReader* Dispatch(int32_t id, int32_t category, int32_t) override {
    switch (category) {
      case CHUNK_OBJECT:
        return id == CHUNK_ID_OBJECT && context_->loadObjects ? &objects_ : nullptr;
      case CHUNK_MATERIAL:
        if (!context_->loadMaterials) return nullptr;
        // The id is the material's type. It must be set before ReadContent, which allocates by it.
        standard_.type = id;
        return &standard_;
      case CHUNK_SHADER_MATERIAL:
        if (!context_->loadMaterials) return nullptr;
        shader_.type = id;
        return &shader_;
      case CHUNK_RENDER_SETTINGS:
        return context_->loadEnvironment ? &render_ : nullptr;
      case CHUNK_DOCUMENT_SETTINGS:
        return context_->loadEnvironment ? &settings_ : nullptr;
      default:
        return nullptr;
    }
  }
  // Stops the chunk list once a material could not be numbered.
  int32_t IsDone() override { return tableFull_; }
  int32_t IsTableFull() const { return tableFull_; }

  void PlaceObject(SceneObject* object, int32_t depth) {
    if (!object) return;
    // An object cut short by a read error is dropped, so the tree receives none that is half read.
    if (stream_->GetError()) {
      object->Delete(1);
      return;
    }
    if (object->CheckLoadedElements()) MarkNotConverted(stream_);
    // Taken before Update, which may already change the tags.
    const std::vector<int32_t> fileOrder = TagTypes(object);
    object->Update();
    // A refused object was not linked anywhere, so it is freed here, and the structure error ends
    // the load.
    if (!InsertByDepth(object, depth)) {
      object->Delete(1);
      stream_->SetError(FILE_RESULT_STRUCTURE);
      return;
    }
    if (object->GetFlags() & NODE_ACTIVE_OBJECT) {
      // The mark from the file is taken off first. SetActiveObject then makes the object active,
      // so the flag and the document's own record agree.
      object->ClearFlag(NODE_ACTIVE_OBJECT);
      document_->SetActiveObject(object);
    }
    KeepTagOrder(object, fileOrder);
    // Set after a successful insertion alone, since the next depth is measured from an object that
    // is in the tree.
    previousDepth_ = depth;
    previous_ = object;
  }

  void PlaceMaterial(Material* material) {
    if (stream_->GetError()) {
      material->Delete(1);
      return;
    }
    // A null previous material stands for the first one; later ones follow in file order.
    document_->InsertMaterial(material, previousMaterial_, 0);
    previousMaterial_ = material;
    // Links in the file name materials by their place, counted from 1.
    if (!table_->Add(reinterpret_cast<const void*>(intptr_t(nextNumber_)), material)) {
      // Without its number no later link can find the material: the load fails.
      tableFull_ = 1;
      stream_->SetError(FILE_RESULT_MEMORY);
    }
    ++nextNumber_;
  }

 private:
  // Depth d after the previous object P of depth p: one deeper makes the first
  // child of P, equal a next sibling, shallower a sibling of an ancestor.
  bool InsertByDepth(SceneObject* object, int32_t depth) {
    // The limit itself is allowed, so a chain can hold kMaxObjectDepth + 1 objects.
    if (depth < 0 || depth > kMaxObjectDepth) return false;
    if (!previous_) {
      if (depth != 0) return false;
      document_->InsertObject(object, nullptr, nullptr, 0);
      return true;
    }
    if (depth == previousDepth_ + 1) {
      object->InsertUnder(previous_);
      return true;
    }
    if (depth > previousDepth_) return false;
    SceneObject* reached = previous_;
    // From depth 2 to depth 1 this climbs one parent; at equal depth it does not climb. With
    // depths 0, 1, 2, 1 the fourth object thus lands beside the second.
    for (int32_t up = previousDepth_ - depth; up > 0 && reached; --up) reached = reached->GetUp();
    if (!reached) return false;
    while (reached->GetNext()) reached = reached->GetNext();
    object->InsertAfter(reached);
    return true;
  }

  FileContext* context_;
  Document* document_;
  DataStream* stream_;
  RemapTable* table_;
  LoadedObjectChunk objects_;
  LoadedMaterialChunk<StandardMaterialChunk> standard_;
  LoadedMaterialChunk<ShaderMaterialChunk> shader_;
  RenderSettingsChunk render_;
  DocumentSettingsChunk settings_;
  SceneObject* previous_ = nullptr;
  int32_t previousDepth_ = 0;
  Material* previousMaterial_ = nullptr;
  // Starts at 1, so no number turns into a null key in the table.
  int32_t nextNumber_ = 1;
  int32_t tableFull_ = 0;
};

int32_t LoadedObjectChunk::ReadContent(int32_t level) {
  ObjectChunk::ReadContent(level);
  loader->PlaceObject(object, depth);
  // The loader has taken or freed the object. The depth stays, so an object chunk that brings none
  // reuses the last one.
  object = nullptr;
  return 1;
}

template <class Base>
int32_t LoadedMaterialChunk<Base>::ReadContent(int32_t level) {
  this->material = AllocMaterial(type);
  if (!this->material) {
    // A type that cannot be made costs a warning, not the load.
    MarkNotConverted(this->stream);
    return 1;
  }
  Base::ReadContent(level);
  loader->PlaceMaterial(this->material);
  this->material = nullptr;
  return 1;
}

void ShowNotConverted(DialogWindow* window) {
  if (window) window->MessageBoxText(kNotConvertedText, kExclamation);
  else MessageBoxText(kNotConvertedText, kExclamation, nullptr);
}

// Older files kept the environment outside the object tree.
void AddEnvironment(Document* document) {
  // An environment that is already in the document is kept, and a failed allocation leaves the
  // scene without one.
  if (document->FindObjectByType(OBJECT_ENVIROMENT)) return;
  SceneObject* environment = AllocObject(OBJECT_ENVIROMENT);
  if (!environment) return;
  char name[kResStringSize];
  LoadResString(kEnvironmentName, name);
  environment->SetName(name);
  if (auto* info = static_cast<EnviromentInfo*>(environment->GetData())) info->diffuse_strength = kOldDiffuseStrength;
  document->InsertObject(environment, nullptr, nullptr, 1);
}

}  // namespace

int32_t RecognizeDocument(const char*, const uint8_t* head, int32_t headLength, int32_t) {
  return HeadNamesForm(head, headLength, kFormDocument);
}

FileResult DocumentReader(FileContext* context) {
  if (!context || !context->document) return FILE_RESULT_OPEN;
  context->materialsAdded = 0;
  FileReader stream;
  FileHandle file = 0;
  FileResult result = OpenChunkFileForReading(context->path, kFormDocument, &stream, &file);
  if (result != FILE_RESULT_OK) return result;
  // Starts as current; records read later can lower it. A file that names no older version
  // therefore gets no added environment.
  stream.fileVersion = ProgramVersion;
  stream.SetProgress(context->progress, stream.GetBytesLeft());
  RemapTable table;
  DocumentLoader loader(context, &stream, &table);
  ReadChunkList(&stream, &loader);
  if (!loader.IsTableFull()) {
    // A load that failed is reported by its caller, once.
    if (stream.notConverted && context->mode && !stream.GetError()) ShowNotConverted(context->progress);
    // Checked after reading, when the version is known. Inserting now also puts the environment in
    // front of the objects just read.
    if (stream.fileVersion < kEnvironmentFileVersion) AddEnvironment(context->document);
  }
  FileClose(file);
  return stream.GetError();
}

}  // namespace vorlan
