#pragma once

#include <cstdint>

namespace qelini {

// Ten times `value` in 32-bit arithmetic that wraps around modulo 2^32, as the
// timeout record has always been computed. Done unsigned: signed overflow
// would be undefined.
constexpr std::int32_t wrapping_times_ten(std::int32_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) * 10U);
}

}  // namespace qelini
