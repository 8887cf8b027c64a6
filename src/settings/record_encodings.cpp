#include "settings/record_encodings.hpp"

#include "numbers/decimal_prefix.hpp"
#include "numbers/wrapping.hpp"
#include "settings/records.hpp"

namespace qelini {
namespace {

// A destination that keeps the value of the one record written to it.
class WrittenValue final : public SettingsSink {
public:
    void write_setting(std::string_view, std::string_view value) override { value_.assign(value); }
    bool close(std::string&) override { return true; }
    const std::string& value() const { return value_; }

private:
    std::string value_;
};

}  // namespace

std::optional<Encoding> encoding_of(std::string_view key) {
    if (key == "gamemode") {
        return Encoding::preset_digit;
    }
    if (key == "laghelp_str" || key == "laghelp_rst") {
        return Encoding::bonus;
    }
    if (key == "lagtimeout") {
        return Encoding::tenfold_integer;
    }
    if (key == "qelsickremove" || key == "lagverbose") {
        return Encoding::integer;
    }
    for (const std::string_view typed : {"pingmax", "pingmin", "lagpeak", "lagbare", "lagpent", "lagsick",
                                         "qelmanageobservers", "laginvisible", "lagslag", "lagsuicide", "noqelhelp"}) {
        if (key == typed) {
            return Encoding::as_typed;
        }
    }
    return std::nullopt;
}

std::string encoded_value(Encoding encoding, std::string_view word) {
    WrittenValue written;
    switch (encoding) {
        case Encoding::preset_digit: write_preset_digit(written, "", word.empty() ? '\0' : word.front()); break;
        case Encoding::as_typed: write_as_typed(written, "", word); break;
        case Encoding::integer: write_integer(written, "", integer_prefix(word)); break;
        case Encoding::tenfold_integer: write_integer(written, "", wrapping_times_ten(integer_prefix(word))); break;
        case Encoding::bonus: write_real(written, "", floating_prefix(word) - 1.0); break;
    }
    return written.value();
}

}  // namespace qelini
