/*
 * Declares the starting P and S values that Blowfish::SetKey copies.
 */
#pragma once

#include <cstdint>

namespace vorlan {

extern const uint32_t kBlowfishInitP[18];
extern const uint32_t kBlowfishInitS[4][256];

}  // namespace vorlan
