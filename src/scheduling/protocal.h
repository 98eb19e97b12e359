#pragma once
// Socket event codes of the framework.
#include <cstdint>

namespace Tessel {

struct Protocal {
  static constexpr int32_t Connect = 101;
  static constexpr int32_t Exception = 102;
  static constexpr int32_t Disconnect = 103;
};

}  // namespace Tessel
