/*
 * Checks typed words against what a key's row in the keys table says its question asks for, and
 * the text that names it; the row supplies the value for both calls, so a change in the table can
 * alter these results too.
 */
#include "settings/asked_for.hpp"

#include <gtest/gtest.h>

#include "settings/settings_keys.hpp"

namespace qelini {
namespace {

struct AskedCase {
    const char* key;
    const char* word;
    bool fits;
};

// Each key's question, as the keys table says what it asks for, against the
// words an admin may type.
TEST(AskedFor, TellsWhetherAWordIsWhatItsQuestionAsksFor) {
    // A 1-or-0 question takes just those two words, so 01 and -0 fail. A number may have one sign
    // and one dot and needs a digit: .5 and 5. fit, a lone dot or sign does not, nor does 1e3.
    // 1OOO and 6o hold the letter O, not zeros. The last three keys accept words that are neither.
    const AskedCase cases[] = {
        {"qelmanageobservers", "1", true}, {"qelmanageobservers", "0", true}, {"qelmanageobservers", "y", false},
        {"laginvisible", "01", false},     {"lagslag", "yes", false},         {"lagsuicide", "-0", false},
        {"noqelhelp", "", false},          {"pingmax", "1000", true},         {"pingmin", "-5", true},
        {"lagpeak", "1OOO", false},        {"lagbare", "6o", false},          {"lagpent", "4s", false},
        {"lagsick", "1,5", false},         {"lagsick", "0.5", true},          {"lagpeak", "+7", true},
        {"lagpeak", ".5", true},           {"lagpeak", "5.", true},           {"lagpeak", "1.2.3", false},
        {"lagpeak", "-", false},           {"lagpeak", ".", false},           {"lagpeak", "1e3", false},
        {"lagpeak", "--5", false},         {"lagtimeout", "x", true},         {"lagverbose", "on", true},
        {"gamemode", "z", true},
    };
    for (const AskedCase& c : cases) {
        const KeyRow* row = find_key(c.key);
        ASSERT_NE(row, nullptr) << c.key;
        EXPECT_EQ(is_what_is_asked(row->asked, c.word), c.fits) << c.key << " " << c.word;
    }
}

TEST(AskedFor, NamesWhatIsAskedFor) {
    EXPECT_EQ(asked_for_text(key_named("noqelhelp").asked), "1 or 0");
    EXPECT_EQ(asked_for_text(key_named("lagsick").asked), "a number");
    // An empty text goes with a question whose word is not checked, as the row with "on" above
    // shows.
    EXPECT_EQ(asked_for_text(key_named("lagverbose").asked), "");
}

}  // namespace
}  // namespace qelini
