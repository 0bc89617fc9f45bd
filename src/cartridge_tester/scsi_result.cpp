/*
 * Packs key, ASC and ASCQ into one number, reading sense bytes beyond the given length as zero.
 */
#include "cartridge_tester/scsi_result.h"

namespace krt {

ScsiResult ComposeSenseResult(const uint8_t* sense, int length) {
  const uint32_t key = length > 2 ? (sense[2] & 0x0F) : 0;
  const uint32_t asc = length > 12 ? sense[12] : 0;
  const uint32_t ascq = length > 13 ? sense[13] : 0;
  const ScsiResult r = (asc << 16) | (ascq << 8) | key;
  return r == 0 ? kScsiNoSense : r;
}

}  // namespace krt
