#include "numbers/single_precision.hpp"

#include <cmath>
#include <limits>

namespace qelini {

float to_single_precision(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // Halfway between the largest float and the next power of two: from here
    // on, round-to-nearest gives infinity (the largest float is odd, so the
    // tie itself goes up too). Converting such a double directly would be
    // undefined behaviour.
    const double overflow_threshold = largest + std::ldexp(1.0, 103);
    const double magnitude = std::fabs(value);
    if (magnitude >= overflow_threshold) {
        return value < 0 ? -infinity : infinity;
    }
    if (magnitude > largest) {
        return value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    }
    return static_cast<float>(value);  // in range, or NaN
}

}  // namespace qelini
