#pragma once
#include <cstdint>
#include <string>

namespace krt {

enum class DataDirection : uint8_t { None = 0, In = 0x08, Out = 0x10 };

inline constexpr int kSenseLength = 130;

struct AdapterInfo {
  int count = 0;             // number of adapters of the layer
  std::string identifier;    // adapter identifier text (at most 16 characters)
  uint32_t maxTransfer = 0;  // bytes, 0 when unknown
};

struct ExecuteRequest {
  int adapter = 0;
  int target = 0;
  const uint8_t* cdb = nullptr;
  int cdbLength = 0;
  DataDirection direction = DataDirection::None;
  uint8_t* buffer = nullptr;
  uint32_t length = 0;
};

struct ExecuteReply {
  uint8_t sense[kSenseLength] = {};
  uint32_t moved = 0;  // data bytes really transferred
};

// The pass-through the tester's SCSI layer sits on. Every request is
// synchronous: when it returns, the buffer is no longer touched.
class ScsiTransport {
 public:
  virtual ~ScsiTransport() = default;
  // False when the pass-through driver is not there at all.
  virtual bool LayerPresent() = 0;
  // (status << 8) | adapter count, like a support query.
  virtual uint32_t SupportInfo() = 0;
  // Status 1 when the adapter exists; fills info.
  virtual int AdapterInquiry(int adapter, AdapterInfo& info) = 0;
  // Status 1 when a device answers at (adapter, target, lun 0).
  virtual int DeviceType(int adapter, int target) = 0;
  // Status 1 good, 4 check condition (sense filled, fixed format), 0 timed
  // out, 0xE6 length refused, or another transport code.
  virtual int Execute(const ExecuteRequest& request, ExecuteReply& reply) = 0;
};

}  // namespace krt
