#include "dialogue/asked_for.hpp"

#include <gtest/gtest.h>

namespace qelini {
namespace {

struct AskedCase {
    const char* key;
    const char* word;
    bool fits;
};

// Each key's question against the words an admin may type.
TEST(AskedFor, TellsWhetherAWordIsWhatItsQuestionAsksFor) {
    const AskedCase cases[] = {
        {"qelmanageobservers", "1", true}, {"qelmanageobservers", "0", true}, {"qelmanageobservers", "y", false},
        {"laginvisible", "01", false},     {"lagslag", "yes", false},         {"lagsuicide", "-0", false},
        {"noqelhelp", "", false},          {"pingmax", "1000", true},         {"pingmin", "-5", true},
        {"lagpeak", "1OOO", false},        {"lagbare", "6o", false},          {"lagpent", "4s", false},
        {"lagsick", "1,5", false},         {"lagsick", "0.5", true},          {"lagpeak", "+7", true},
        {"lagpeak", ".5", true},           {"lagpeak", "5.", true},           {"lagpeak", "1.2.3", false},
        {"lagpeak", "-", false},           {"lagpeak", ".", false},           {"lagpeak", "1e3", false},
        {"lagpeak", "--5", false},         {"lagtimeout", "x", true},         {"lagverbose", "on", true},
        {"gamemode", "z", true},           {"unknown", "anything", true},
    };
    for (const AskedCase& c : cases) {
        EXPECT_EQ(is_what_is_asked(asked_for(c.key), c.word), c.fits) << c.key << " " << c.word;
    }
}

TEST(AskedFor, NamesWhatIsAskedFor) {
    EXPECT_EQ(asked_for_text(asked_for("noqelhelp")), "1 or 0");
    EXPECT_EQ(asked_for_text(asked_for("lagsick")), "a number");
    EXPECT_EQ(asked_for_text(asked_for("lagverbose")), "");
}

}  // namespace
}  // namespace qelini
