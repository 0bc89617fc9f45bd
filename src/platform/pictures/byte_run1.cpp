/*
 * Expands run-length packets into a row, moving the caller's position and byte budget along so
 * that rows can follow each other in one stream, and packs a row by choosing a replicate or a
 * literal packet at each position.
 */
#include "platform/pictures/byte_run1.h"

#include <cstring>

namespace vorlan {

int32_t ByteRun1Unpack(uint8_t* out, const uint8_t** source, int32_t length, int64_t* bytesLeft) {
  const uint8_t* in = *source;
  int32_t done = 0;
  int32_t result = 1;
  while (done < length) {
    if (*bytesLeft < 1) {
      result = 0;
      break;
    }
    const int32_t control = int8_t(*in++);
    --*bytesLeft;
    // Must come before the sign test, as 1 - control would turn it into a run of 129.
    if (control == -128) continue;
    if (control >= 0) {
      const int32_t count = control + 1;
      if (*bytesLeft < count) {
        result = 0;
        break;
      }
      const int32_t fits = count < length - done ? count : length - done;
      std::memcpy(out + done, in, size_t(fits));
      in += count;
      *bytesLeft -= count;
      done += fits;
    } else {
      if (*bytesLeft < 1) {
        result = 0;
        break;
      }
      // 0xFE reads as -2 and gives three copies.
      const int32_t count = 1 - control;
      const int32_t fits = count < length - done ? count : length - done;
      std::memset(out + done, *in++, size_t(fits));
      --*bytesLeft;
      done += fits;
    }
  }
  *source = in;
  return result;
}

int32_t ByteRun1Pack(const uint8_t* row, uint8_t* destination, int32_t length) {
  uint8_t* out = destination;
  int32_t i = 0;
  while (i < length) {
    // A run of equal bytes starting here.
    int32_t run = 1;
    while (i + run < length && run < 128 && row[i + run] == row[i]) ++run;
    // run stops at 128, so the control byte goes down to -127 and is never the no-op.
    if (run >= 2) {
      *out++ = uint8_t(1 - run);
      *out++ = row[i];
      i += run;
      continue;
    }
    // Literal bytes up to the next pair of equal ones.
    int32_t count = 1;
    // For 1, 2, 2 the literal ends after the 1, leaving the pair to a replicate packet.
    while (i + count < length && count < 128 &&
           !(i + count + 1 < length && row[i + count] == row[i + count + 1])) {
      ++count;
    }
    *out++ = uint8_t(count - 1);
    std::memcpy(out, row + i, size_t(count));
    out += count;
    i += count;
  }
  return int32_t(out - destination);
}

}  // namespace vorlan
