// Arbitrary bytes from a peer on the single-instance socket, in arbitrary pieces:
// the parser must keep at most one path of 255 characters and never read past
// what it was given.
#include <cstdint>
#include <cstring>

#include "platform/os/hand_over.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vorlan::HandOverParser;
  HandOverParser parser;
  // The first byte chooses the piece size, as the socket may split anywhere.
  const size_t piece = size ? size_t(data[0] % 32) + 1 : 1;
  for (size_t at = size ? 1 : 0; at < size; at += piece) {
    const size_t n = size - at < piece ? size - at : piece;
    parser.Feed(reinterpret_cast<const char*>(data + at), int64_t(n));
  }
  if (std::strlen(parser.Path()) > size_t(vorlan::kHandOverPathMax)) __builtin_trap();
  if (parser.GetState() == HandOverParser::GARBAGE && parser.Path()[0]) __builtin_trap();
  return 0;
}
