// The tests' reading of one record from a settings file's text: a last line
// without a line end, and a key that is the start of another, are where a
// reading by hand goes wrong.
#include <gtest/gtest.h>

#include <string>

#include "record_value.hpp"

namespace qelini {
namespace {

TEST(RecordValue, FirstRecordOfTheKeyWhereverTheTextEnds) {
    const struct {
        const char* records;
        const char* key;
        const char* value;
    } rows[] = {
        {"gamemode 1\nlagpeak 1000\n", "lagpeak", "1000"},
        {"gamemode 1\nlagpeak 1000", "lagpeak", "1000"},
        {"gamemode 1", "lagpeak", "(no record)"},
        {"", "lagpeak", "(no record)"},
        {"lagpeaks 5\nlagpeak 7\nlagpeak 8\n", "lagpeak", "7"},
        {"lagpeak\nlagpeak \n", "lagpeak", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(testing::value_of(row.records, row.key), row.value) << row.records;
    }
}

}  // namespace
}  // namespace qelini
