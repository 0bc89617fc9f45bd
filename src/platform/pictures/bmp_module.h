#pragma once
// Windows BMP files with the 40-byte info header, at the DIB level. A DIB in
// memory is the file after its 14-byte file header, so it is read and written
// as one block.
#include <cstdint>

#include "platform/pictures/picture_format.h"

namespace vorlan {

int32_t InitBmpModule(PictureFormat* descriptor, const PictureServices* services);
// "BM" and an info header of 40 bytes.
int32_t IdentifyBmp(const uint8_t* head);
// 1 with the new DIB, -1 on any failure.
int32_t LoadBmpDib(PictureFileRecord* record, uint8_t** dib);
// 1 when the whole DIB was written, -1 (the previous file stays) otherwise.
int32_t SaveBmpDib(const char* path, const uint8_t* dib, int32_t option);

uint8_t* LoadBmpFile(const char* path);
// The picture of an open file as an uncompressed bottom-up DIB, or null.
uint8_t* ReadBmp(FileHandle file);
int32_t WriteBmp(const char* path, const uint8_t* dib);
// See RleDecodeWith; through the module's services.
uint8_t* RleDecode(const uint8_t* dib, int32_t size);

}  // namespace vorlan
