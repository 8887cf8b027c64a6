#pragma once

namespace qelini {

// `value` as single precision, rounded to nearest. Values beyond the float
// range become the largest float or the infinity of their sign, as rounding
// gives them, rather than undefined behaviour.
float to_single_precision(double value);

}  // namespace qelini
