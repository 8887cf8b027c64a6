#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "numbers/decimal_prefix.hpp"
#include "settings/asked_for.hpp"
#include "settings/record_encodings.hpp"
#include "settings/record_meanings.hpp"

namespace qelini {

// The keys of the settings file, each said once: what a question writes and
// how its answer is noted, the order the reader follows, and what --show says
// a record means all come from here.

// The part of a run that writes a key. A run writes either the game mode or
// one block of the custom-pass keys per pass, then the later keys.
enum class RunPart { game_mode, custom_pass, later_question };

// What a record with `value` means, in the admin's words.
using KeyMeaning = std::string (*)(std::string_view value, FrozenClients frozen);

// A column every row must fill: it has no default, so a row that leaves it
// out does not compile.
template <typename T>
class Required {
public:
    template <typename From>
    requires std::convertible_to<From, T>
    constexpr Required(From&& value) : value_(std::forward<From>(value)) {}  // NOLINT: rows name the value itself
    constexpr operator T() const { return value_; }                          // NOLINT

private:
    T value_;
};

struct KeyRow {
    std::string_view name;
    Required<RunPart> part;
    Required<Encoding> encoding;
    // Checked only for an answer written as typed; a converted answer is
    // told about by its conversion.
    Required<AskedFor> asked;
    Required<KeyMeaning> meaning;
    // Its value says how frozen clients are handled, by which lagpent means
    // one thing or the other.
    bool frozen_clients = false;
};

// In the order a run writes them.
inline constexpr std::array keys_table = {
    KeyRow{.name = "gamemode",
           .part = RunPart::game_mode,
           .encoding = Encoding::preset_digit,
           .asked = AskedFor::any_word,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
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
           }},
    KeyRow{.name = "pingmax",
           .part = RunPart::custom_pass,
           .encoding = Encoding::as_typed,
           .asked = AskedFor::number,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               const std::string v = shown_value(value);
               return "delta pings up to " + v + " are adjusted for; larger ones count as " + v;
           }},
    KeyRow{.name = "pingmin",
           .part = RunPart::custom_pass,
           .encoding = Encoding::as_typed,
           .asked = AskedFor::number,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               return "two players' pings must be " + shown_value(value) +
                      " apart before one of them gets lag adjustment";
           }},
    KeyRow{.name = "laghelp_str",
           .part = RunPart::custom_pass,
           .encoding = Encoding::bonus,
           .asked = AskedFor::any_word,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               return adjustment(value, "a high-ping player does at most", " times his normal damage");
           }},
    KeyRow{.name = "laghelp_rst",
           .part = RunPart::custom_pass,
           .encoding = Encoding::bonus,
           .asked = AskedFor::any_word,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               return adjustment(value, "a high-ping player receives at best his regular damage divided by", "");
           }},
    KeyRow{.name = "lagpeak",
           .part = RunPart::later_question,
           .encoding = Encoding::as_typed,
           .asked = AskedFor::number,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               return "a high-ping player gets lag sickness at a ping of " + shown_value(value);
           }},
    KeyRow{.name = "lagtimeout",
           .part = RunPart::later_question,
           .encoding = Encoding::tenfold_integer,
           .asked = AskedFor::any_word,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               const std::string time = is_whole_integer(value) && integer_prefix_text(value) == value
                                            ? seconds(seconds_in_tenths(integer_prefix(value)))
                                            : shown_value(value) + " tenths of a second";
               return time + " of packet loss before a high-ping player gets lag sickness";
           }},
    KeyRow{.name = "lagbare",
           .part = RunPart::later_question,
           .encoding = Encoding::as_typed,
           .asked = AskedFor::number,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               return seconds(shown_value(value)) + " before a player can get lag sickness again";
           }},
    KeyRow{.name = "qelsickremove",
           .part = RunPart::later_question,
           .encoding = Encoding::integer,
           .asked = AskedFor::any_word,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               return integer_prefix(value) != 0 ? "frozen players are taken out of the game for a while"
                                                 : "frozen players stay in the game, invulnerable";
           },
           .frozen_clients = true},
    KeyRow{.name = "lagpent",
           .part = RunPart::later_question,
           .encoding = Encoding::as_typed,
           .asked = AskedFor::number,
           .meaning = [](std::string_view value, FrozenClients frozen) -> std::string {
               const std::string v = shown_value(value);
               switch (frozen) {
                   case FrozenClients::removed:
                       return "frozen players stay out of the action for " + seconds(v) + " once they unfreeze";
                   case FrozenClients::invulnerable: return "lag-sick players are invulnerable for " + seconds(v);
                   case FrozenClients::unknown: break;
               }
               return seconds(v) + " out of the action or of invulnerability, as qelsickremove says (there is none)";
           }},
    KeyRow{.name = "lagsick",
           .part = RunPart::later_question,
           .encoding = Encoding::as_typed,
           .asked = AskedFor::number,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               return "lag sickness lasts " + seconds(shown_value(value)) + " after invulnerability wears off";
           }},
    KeyRow{.name = "qelmanageobservers",
           .part = RunPart::later_question,
           .encoding = Encoding::as_typed,
           .asked = AskedFor::one_or_zero,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               return flag(value, "Qel manages all observers", "Qel leaves observers alone");
           }},
    KeyRow{.name = "laginvisible",
           .part = RunPart::later_question,
           .encoding = Encoding::as_typed,
           .asked = AskedFor::one_or_zero,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               return flag(value, "invisible mode: the server tries to look like one without Qel",
                           "visible mode: flashing effects and lag sickness alerts");
           }},
    KeyRow{.name = "lagverbose",
           .part = RunPart::later_question,
           .encoding = Encoding::integer,
           .asked = AskedFor::any_word,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               if (value == "1") {
                   return "verbose messages about lag compensation (for testing)";
               }
               return value == "0" ? "no verbose messages"
                                   : "1 turns verbose messages on; this is " + shown_value(value);
           }},
    KeyRow{.name = "lagslag",
           .part = RunPart::later_question,
           .encoding = Encoding::as_typed,
           .asked = AskedFor::one_or_zero,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               return flag(value, "frozen players hurt by external forces get lag sickness",
                           "frozen players hurt by external forces do not get lag sickness");
           }},
    KeyRow{.name = "lagsuicide",
           .part = RunPart::later_question,
           .encoding = Encoding::as_typed,
           .asked = AskedFor::one_or_zero,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               return flag(value, "frozen players who hurt themselves get lag sickness",
                           "frozen players who hurt themselves do not get lag sickness");
           }},
    KeyRow{.name = "noqelhelp",
           .part = RunPart::later_question,
           .encoding = Encoding::as_typed,
           .asked = AskedFor::one_or_zero,
           .meaning = [](std::string_view value, FrozenClients) -> std::string {
               return flag(value, "players may not open Qel's help menu", "players may open Qel's help menu");
           }},
};

// Where `name` stands in the table; its size for a key a run never writes.
// By index, not by pointer: GCC's undefined-behaviour checks keep a pointer
// into the table, or a loop over its iterators, from being a constant
// expression.
constexpr std::size_t index_of_key(std::string_view name) {
    std::size_t i = 0;
    while (i < keys_table.size() && keys_table[i].name != name) {
        ++i;
    }
    return i;
}

// The row of `name`; none for a key a run never writes.
inline const KeyRow* find_key(std::string_view name) {
    const std::size_t i = index_of_key(name);
    return i < keys_table.size() ? &keys_table[i] : nullptr;
}

// The row of a key the program names itself: a name that is not in the
// table does not compile.
consteval const KeyRow& key_named(std::string_view name) {
    const std::size_t i = index_of_key(name);
    if (i == keys_table.size()) {
        throw "no such key in the keys table";
    }
    return keys_table[i];
}

namespace keys_detail {

constexpr std::size_t count_of(RunPart part) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < keys_table.size(); ++i) {
        count += keys_table[i].part == part ? 1 : 0;
    }
    return count;
}

template <RunPart part>
constexpr std::array<std::string_view, count_of(part)> names_of() {
    std::array<std::string_view, count_of(part)> names{};
    std::size_t next = 0;
    for (std::size_t i = 0; i < keys_table.size(); ++i) {
        if (keys_table[i].part == part) {
            names[next++] = keys_table[i].name;
        }
    }
    return names;
}

// Names not empty and not repeated; the parts in a run's order; one key for
// the game mode and one that says how frozen clients are handled.
constexpr bool well_formed() {
    std::size_t frozen_clients = 0;
    for (std::size_t i = 0; i < keys_table.size(); ++i) {
        const KeyRow& row = keys_table[i];
        if (row.name.empty() || (i > 0 && RunPart(row.part) < RunPart(keys_table[i - 1].part))) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (keys_table[j].name == row.name) {
                return false;
            }
        }
        frozen_clients += row.frozen_clients ? 1 : 0;
    }
    return frozen_clients == 1 && count_of(RunPart::game_mode) == 1;
}

}  // namespace keys_detail

static_assert(keys_detail::well_formed(), "every key named once, in a run's order, one game-mode key");

inline constexpr std::string_view preset_key = keys_detail::names_of<RunPart::game_mode>().front();
inline constexpr auto custom_pass_keys = keys_detail::names_of<RunPart::custom_pass>();
inline constexpr auto later_keys = keys_detail::names_of<RunPart::later_question>();

}  // namespace qelini
