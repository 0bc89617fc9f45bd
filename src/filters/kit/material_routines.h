#pragma once
// What the scene readers and writers share for materials, texture tags, UV
// coordinates and tracks: writers ask which material, projection and UVs an
// object effectively has (its own or the nearest ancestor's); readers add the
// materials and tracks they build in one uniform way.
#include <cstdint>

#include "platform/os/path.h"

namespace vorlan {

class Bitmap;
class Document;
class Material;
class SceneObject;
class Tag;
class TextureTagData;
class Track;
struct UVCoord;

// The texture found for the name (beside the document file, in the program
// folder, on the search paths; regular files only) as a new picture, or null.
// Release it with FreeTextureBitmap.
Bitmap* LoadTextureBitmap(const char* name, const char* documentPath);
void FreeTextureBitmap(Bitmap** bitmap);

// The material of the first texture tag of the object or its nearest ancestor
// whose first texture tag has one; null when none up to the first level.
Material* GetInheritedMaterial(SceneObject* object);
// The first texture tag's data of the object or its nearest ancestor with one.
TextureTagData* GetInheritedTextureTag(SceneObject* object);

// UV coordinates for the points of object under the texture that start carries
// or inherits. With a UV-Mapping projection the holder's UV tag when it has one
// pair per point of object; otherwise a new tag made from the projection, with
// *temporary 1 (the caller deletes the tag). *data stays null for the Frontal
// projection, a length of 0, without a texture and without memory.
void GetExportUVs(SceneObject* object, Tag** tag, UVCoord** data, int32_t* temporary, SceneObject* start);

// Places the projection (data, or the object's inherited one when null) on the
// object's box; no size component below 0.001.
void FitTextureToObject(SceneObject* object, TextureTagData* data);

// Appends the track behind the object's tracks; position, scale and direction
// tracks get automatic tangents first. 1, or 0 for a null object or track.
int32_t AddImportedTrack(SceneObject* object, Track* track);

// Only the file name remains: the text after the last '/', '\' or, without
// either, ':'.
void StripTexturePath(char* path);

// StripTexturePath, except that a relative name (no drive, no backslash, not
// from the root) naming an existing file from the folder of holder, the file
// naming it (an Inline's file; null: source), keeps its folder, written from
// the folder of source, the file being read, where the texture search looks:
// a VRML url such as maps/wood.jpg, or tex2/stone.jpg in sub/part.wrl kept as
// sub/tex2/stone.jpg. A name that would not fit size is stripped. Null source:
// strip.
void ImportedTexturePath(char* path, const char* source, const char* holder = nullptr,
                         int32_t size = kMaxPath);

// Strips the texture paths of a standard material (ImportedTexturePath with
// source and holder; an Environment channel without texture is switched off).
// With reuse, an equal material already in the document replaces it: the new
// one is deleted, *material points at the old one, 0. Otherwise it is inserted
// under a unique name after the given material (first without one), 1. 0 for
// a null document.
int32_t AddImportedMaterial(Document* document, Material** material, int32_t reuse, Material* after = nullptr,
                            const char* source = nullptr, const char* holder = nullptr);

}  // namespace vorlan
