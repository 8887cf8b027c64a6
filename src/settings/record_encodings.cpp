/*
 * Finds what a run would write for an answer word by passing it through the record writers into a
 * sink that stays in memory. The key is passed as "" because that sink ignores it.
 */
#include "settings/record_encodings.hpp"

#include "numbers/decimal_prefix.hpp"
#include "numbers/wrapping.hpp"
#include "settings/records.hpp"

namespace qelini {
namespace {

// A destination that keeps the value of the one record written to it.
class WrittenValue final : public SettingsSink {
public:
    // Copies the bytes, since the view may point into a writer's local buffer that is gone once
    // the writer returns.
    void write_setting(std::string_view, std::string_view value) override { value_.assign(value); }
    bool close(std::string&) override { return true; }
    const std::string& value() const { return value_; }

private:
    std::string value_;
};

}  // namespace

// The product can leave the 32-bit range: 214748365 becomes 2147483650, which wraps to
// -2147483646.
std::int32_t tenfold_integer_of(std::string_view word) { return wrapping_times_ten(integer_prefix(word)); }

double bonus_of(std::string_view word) { return floating_prefix(word) - 1.0; }

std::string encoded_value(Encoding encoding, std::string_view word) {
    WrittenValue written;
    switch (encoding) {
        // front() needs a non-empty word, so an empty one yields a single NUL byte.
        case Encoding::preset_digit: write_preset_digit(written, "", word.empty() ? '\0' : word.front()); break;
        case Encoding::as_typed: write_as_typed(written, "", word); break;
        case Encoding::integer: write_integer(written, "", integer_prefix(word)); break;
        case Encoding::tenfold_integer: write_integer(written, "", tenfold_integer_of(word)); break;
        case Encoding::bonus: write_real(written, "", bonus_of(word)); break;
    }
    return written.value();
}

}  // namespace qelini
