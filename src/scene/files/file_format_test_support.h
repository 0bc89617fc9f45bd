#pragma once
// Shared by the file-format tests: a private temporary folder and byte helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace vorlan::testing {

using Bytes = std::vector<uint8_t>;
using test::TempFolder;

inline void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Appends big-endian longs and words.
inline void PutLong(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}
inline void PutWord(Bytes& out, uint16_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}
// Big-endian bytes of a real, as the stream stores it.
inline void PutReal(Bytes& out, float value) {
  uint32_t bits = 0;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  PutLong(out, bits);
}
inline void PutBytes(Bytes& out, std::initializer_list<uint8_t> bytes) {
  out.insert(out.end(), bytes);
}
inline void PutChunk(Bytes& out, uint32_t head, const Bytes& content) {
  PutLong(out, head);
  PutLong(out, static_cast<uint32_t>(content.size()));
  out.insert(out.end(), content.begin(), content.end());
}
inline void PutEndChunk(Bytes& out) {
  PutLong(out, 0);
  PutLong(out, 0);
}
// "RX50", the length of what follows, the form, the reserved long.
inline Bytes FileWithBody(const char* form, const Bytes& body, int64_t length = -1) {
  Bytes out = {'R', 'X', '5', '0'};
  PutLong(out, static_cast<uint32_t>(length < 0 ? int64_t(body.size()) : length));
  out.insert(out.end(), form, form + 4);
  PutLong(out, 0);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace vorlan::testing
