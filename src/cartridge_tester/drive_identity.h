#pragma once

namespace krt {

// What the supported drives and the maker's parallel-port adapter report.
// The simulated drive answers with the same texts.
inline constexpr char kDriveVendor[] = "IOMEGA";    // INQUIRY bytes 8..15, six compared
inline constexpr char kZipProductPrefix[] = "ZIP";  // INQUIRY bytes 16..31, three compared
inline constexpr char kJazProductPrefix[] = "JAZ";
// Linux drivers of the parallel-port Zip adapters (old and newer protocol).
inline constexpr const char* kParallelPortDrivers[] = {"ppa", "imm"};

}  // namespace krt
