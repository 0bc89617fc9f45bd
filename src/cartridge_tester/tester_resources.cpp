/*
 * Unpacks the title mask and then the help text through UnpackBlock, stopping at the first failure
 * with a message that carries the decoder's result code.
 */
#include "cartridge_tester/tester_resources.h"

#include "cartridge_tester/dcl_decoder.h"

namespace krt {

bool UnpackResources(const uint8_t* maskBlock, size_t maskSize, const uint8_t* helpBlock,
                     size_t helpSize, TesterResources& out, std::string& error) {
  const struct {
    const uint8_t* block;
    size_t size;
    std::vector<uint8_t>* target;
    const char* name;
  } blocks[] = {{maskBlock, maskSize, &out.titleMask, "title mask"},
                {helpBlock, helpSize, &out.helpText, "help text"}};
  for (const auto& b : blocks) {
    const int result = UnpackBlock(b.block, b.size, *b.target);
    if (result != kDclOk) {
      // Nothing is rolled back: when the help text fails, out.titleMask has already been filled.
      error =
          std::string("the ") + b.name + " block does not unpack (" + std::to_string(result) + ")";
      return false;
    }
  }
  return true;
}

}  // namespace krt
