/*
 * Splits one clock reading into six local-time fields.
 */
#include "platform/os/local_time.h"

#include <ctime>

namespace vorlan {

void GetLocalDateTime(int32_t* out) {
  if (!out) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900, months from 0: 124, 0 becomes 2024, 1.
  out[0] = local.tm_year + 1900;
  out[1] = local.tm_mon + 1;
  out[2] = local.tm_mday;
  out[3] = local.tm_hour;
  out[4] = local.tm_min;
  out[5] = local.tm_sec;
}

}  // namespace vorlan
