#include "numbers/shortest_text.hpp"

#include <array>
#include <charconv>

namespace qelini {

std::string shortest_text(double value) {
    // The longest shortest form of a double, "-2.2250738585072014e-308", has
    // 24 characters.
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), written.ptr);
}

}  // namespace qelini
