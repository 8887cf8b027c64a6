/*
 * Puts one record of a settings file into a sentence. The sentence is picked by key, with the
 * value made printable, converted to seconds or turned back into the answer it came from where the
 * key needs that. How frozen clients are handled comes in from the caller, because lagpent cannot
 * be explained from its own value alone. Last, a record kept as typed is held against what its
 * question asks for, and a warning is joined on when it does not fit. Nothing is refused here: an
 * odd value still gets a sentence.
 */
#include "dialogue/record_meanings.hpp"

#include <cstdint>
#include <cstdlib>

#include "dialogue/asked_for.hpp"
#include "numbers/decimal_prefix.hpp"
#include "settings/quoted.hpp"
#include "settings/record_answers.hpp"
#include "settings/record_encodings.hpp"

namespace qelini {
namespace {

// A value as it can stand in a sentence: unchanged when it is short and
// printable, else quoted with its unprintable bytes escaped and cut.
std::string shown(std::string_view value) {
    constexpr std::size_t longest_shown = 40;
    bool plain = !value.empty() && value.size() <= longest_shown;
    for (const char c : value) {
        // A space fails this too, and so does a byte from 0x80 up, whether char is signed or not,
        // so a plain value is one unbroken ASCII word.
        plain = plain && c > ' ' && c < 0x7f && c != '"' && c != '\\';
    }
    if (plain) {
        return std::string(value);
    }
    if (value.size() > longest_shown) {
        return quoted(value.substr(0, longest_shown), '"') + "... (" + std::to_string(value.size()) + " bytes)";
    }
    return quoted(value, '"');
}

// The seconds in a number of tenths: 30 is "3", 25 "2.5", -5 "-0.5".
std::string seconds_in_tenths(std::int32_t tenths) {
    const std::int64_t whole = tenths / 10;
    const std::int64_t tenth = std::llabs(tenths % 10);
    // Division goes towards zero, so -5 has a whole part of 0 that has lost its sign, while -25
    // keeps it in -2 and needs no extra one.
    std::string text = tenths < 0 && whole == 0 ? "-" : "";
    text += std::to_string(whole);
    if (tenth != 0) {
        text += '.';
        text += static_cast<char>('0' + tenth);
    }
    return text;
}

// "1 second", "4 seconds", "x seconds".
std::string seconds(const std::string& shown_value) {
    return shown_value + (shown_value == "1" ? " second" : " seconds");
}

// A flag's meaning for 1, for 0, and for anything else.
std::string flag(std::string_view value, std::string_view when_one, std::string_view when_zero) {
    if (value == "1") {
        return std::string(when_one);
    }
    if (value == "0") {
        return std::string(when_zero);
    }
    return std::string(when_one) + " when this is 1; " + std::string(when_zero) + " when it is 0";
}

// The record holds the answer less 1, so the answer is worked out again and shown in its place.
// For an answer of 1.5, laghelp_str reads: does at most 1.5 times his normal damage (the answer
// 1.5, less 1). Without an answer the sentence says 1 plus this.
std::string adjustment(std::string_view value, std::string_view sentence_start, std::string_view sentence_end) {
    const std::optional<std::string> answer = answer_for(Encoding::bonus, value);
    if (!answer) {
        return std::string(sentence_start) + " 1 plus this" + std::string(sentence_end);
    }
    return std::string(sentence_start) + " " + *answer + std::string(sentence_end) + " (the answer " + *answer +
           ", less 1)";
}

std::string plain_meaning(std::string_view key, std::string_view value, FrozenClients frozen) {
    // Sentences carry this printable form, while tests and conversions use the raw value, which
    // quoting would change.
    const std::string v = shown(value);
    if (key == "gamemode") {
        if (value == "0") {
            return "the preset Normal Mode; what it sets is the add-on's";
        }
        if (value == "1") {
            return "the preset Expert Mode; what it sets is the add-on's";
        }
        if (value == "2") {
            return "the preset Tournament Mode; what it sets is the add-on's";
        }
        return "names no preset (0 Normal, 1 Expert, 2 Tournament)";
    }
    if (key == "pingmax") {
        return "delta pings up to " + v + " are adjusted for; larger ones count as " + v;
    }
    if (key == "pingmin") {
        return "two players' pings must be " + v + " apart before one of them gets lag adjustment";
    }
    if (key == "laghelp_str") {
        return adjustment(value, "a high-ping player does at most", " times his normal damage");
    }
    if (key == "laghelp_rst") {
        return adjustment(value, "a high-ping player receives at best his regular damage divided by", "");
    }
    if (key == "lagpeak") {
        return "a high-ping player gets lag sickness at a ping of " + v;
    }
    if (key == "lagtimeout") {
        // Only a value that is an integer to its last character is turned into seconds, 25 into
        // 2.5 seconds; any other keeps its own text and the unit of tenths.
        const std::string time = is_whole_integer(value) && integer_prefix_text(value) == value
                                     ? seconds(seconds_in_tenths(integer_prefix(value)))
                                     : v + " tenths of a second";
        return time + " of packet loss before a high-ping player gets lag sickness";
    }
    if (key == "lagbare") {
        return seconds(v) + " before a player can get lag sickness again";
    }
    if (key == "qelsickremove") {
        // Goes by the leading number and not by the text 1 as the flags below do, so 2 also counts
        // as removal.
        return integer_prefix(value) != 0 ? "frozen players are taken out of the game for a while"
                                          : "frozen players stay in the game, invulnerable";
    }
    if (key == "lagpent") {
        switch (frozen) {
            case FrozenClients::removed:
                return "frozen players stay out of the action for " + seconds(v) + " once they unfreeze";
            case FrozenClients::invulnerable: return "lag-sick players are invulnerable for " + seconds(v);
            case FrozenClients::unknown: break;
        }
        // Reached when it is unknown how frozen clients are handled, so both readings are given.
        return seconds(v) + " out of the action or of invulnerability, as qelsickremove says (there is none)";
    }
    if (key == "lagsick") {
        return "lag sickness lasts " + seconds(v) + " after invulnerability wears off";
    }
    if (key == "qelmanageobservers") {
        return flag(value, "Qel manages all observers", "Qel leaves observers alone");
    }
    if (key == "laginvisible") {
        return flag(value, "invisible mode: the server tries to look like one without Qel",
                    "visible mode: flashing effects and lag sickness alerts");
    }
    if (key == "lagverbose") {
        if (value == "1") {
            return "verbose messages about lag compensation (for testing)";
        }
        return value == "0" ? "no verbose messages" : "1 turns verbose messages on; this is " + v;
    }
    if (key == "lagslag") {
        return flag(value, "frozen players hurt by external forces get lag sickness",
                    "frozen players hurt by external forces do not get lag sickness");
    }
    if (key == "lagsuicide") {
        return flag(value, "frozen players who hurt themselves get lag sickness",
                    "frozen players who hurt themselves do not get lag sickness");
    }
    if (key == "noqelhelp") {
        return flag(value, "players may not open Qel's help menu", "players may open Qel's help menu");
    }
    return "a key a run never writes";
}

}  // namespace

std::string record_meaning(std::string_view key, std::string_view value, FrozenClients frozen) {
    std::string meaning = plain_meaning(key, value, frozen);
    const AskedFor asked = asked_for(key);
    // A record in another encoding, such as a bonus, no longer holds the typed answer, so it
    // cannot be held against the question.
    if (encoding_of(key) == Encoding::as_typed && !is_what_is_asked(asked, value)) {
        meaning += "; but the question asks for " + std::string(asked_for_text(asked)) + ", and the add-on may read " +
                   shown(value) + " otherwise than meant";
    }
    return meaning;
}

}  // namespace qelini
