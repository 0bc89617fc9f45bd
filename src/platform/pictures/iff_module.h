#pragma once
// The IFF module: interleaved bitmap pictures ("FORM" ... "ILBM", big-endian)
// read into and written from DIBs, through the picture services only.
#include <cstdint>

#include "platform/pictures/picture_format.h"

namespace vorlan {

// Keeps the services; kind 1, "iff", Identify, LoadDib and SaveDib. 1.
int32_t InitIffModule(PictureFormat* descriptor, const PictureServices* services);
// The services handed to the init, or null before it ran.
const PictureServices* IffServices();

// 1 when the head starts with "FORM" and bytes 8-11 are "ILBM".
int32_t IdentifyIff(const uint8_t* head);
// 1 with the new DIB, or -1.
int32_t LoadIffDib(PictureFileRecord* record, uint8_t** dib);
// 1, or -1; compress 1 packs the rows with ByteRun1.
int32_t SaveIffDib(const char* path, const uint8_t* dib, int32_t compress);

// 1-8 planes with a colour map, 24 planes, HAM6, HAM8 and extra-half-brite,
// raw or ByteRun1, with or without a mask plane: a new DIB, or null.
uint8_t* ReadIlbm(const char* path);
// An 8-bit DIB with its colour map or a 24-bit DIB: 1, or 0. The target is
// replaced only when the whole file was written.
int32_t WriteIlbm(const char* path, const uint8_t* dib, int32_t compress);

}  // namespace vorlan
