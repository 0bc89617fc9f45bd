#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace krt {

// The unpacked resources: the title animation's question-mark mask (a BMP)
// and the help text with its "[name]" section markers.
struct TesterResources {
  std::vector<uint8_t> titleMask;
  std::vector<uint8_t> helpText;
};

// Unpacks both blocks; false with a message naming the block when one does
// not decode to exactly its declared size.
bool UnpackResources(const uint8_t* maskBlock, size_t maskSize, const uint8_t* helpBlock,
                     size_t helpSize, TesterResources& out, std::string& error);

}  // namespace krt
