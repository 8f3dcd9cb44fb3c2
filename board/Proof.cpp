/*
 * Turns one line of JSON into a Proof and makes the texts shown from it. parse reads both the
 * nested and the flat shape through the same two helpers, readFacts and readStated, and ends with
 * either a whole Proof or one at its defaults. notRankedBecause and splitsJson then work on the
 * fields it set, while parseSplits and formatTime need no Proof and serve other code too.
 */
#include "board/Proof.h"

#include <cstdio>

using nlohmann::json;

namespace {

bool readFacts(const json& proved, Proof& proof) {
    if (!proved.is_object()) return false;
    const auto finished = proved.find("finished");
    const auto frames = proved.find("frames");
    const auto splits = proved.find("splits");
    if (finished == proved.end() || !finished->is_boolean() || frames == proved.end() ||
        !frames->is_number_integer() || splits == proved.end())
        return false;
    proof.finished = finished->get<bool>();
    proof.frames = frames->get<int64_t>();
    return proof.frames >= 0 && Proof::parseSplits(*splits, proof.splits);
}

bool readStated(const json& stated, Proof& proof) {
    if (!stated.is_object()) return false;
    const auto speed = stated.find("speed");
    const auto practice = stated.find("practice");
    if (speed == stated.end() || !speed->is_number_integer() || practice == stated.end() ||
        !practice->is_boolean())
        return false;
    proof.speed = speed->get<int>();
    proof.practice = practice->get<bool>();
    return true;
}

} // namespace

// Empties the list first and stops at the first bad entry, so after false it may still hold the
// entries before that one. Extra fields in an entry are ignored.
bool Proof::parseSplits(const json& splits, std::vector<Split>& out) {
    out.clear();
    if (!splits.is_array()) return false;
    for (const json& entry : splits) {
        if (!entry.is_object() || !entry.contains("segment") || !entry["segment"].is_string() ||
            !entry.contains("frames") || !entry["frames"].is_number_integer())
            return false;
        out.push_back({entry["segment"].get<std::string>(), entry["frames"].get<int64_t>()});
    }
    return true;
}

bool Proof::parse(const std::string& line, std::string& error) {
    *this = Proof();
    // With exceptions off, text that is not JSON gives a discarded value, which is no object and
    // so ends in the error below.
    const json doc = json::parse(line, nullptr, false);
    bool read = false;
    if (doc.is_object() && doc.contains("proved")) {
        // {"valid", "reason"?, "proved": {...}, "stated": {...}}
        read = doc.contains("valid") && doc["valid"].is_boolean() && doc.contains("stated") &&
               readFacts(doc["proved"], *this) && readStated(doc["stated"], *this);
        if (read) {
            valid = doc["valid"].get<bool>();
            if (doc.contains("reason") && doc["reason"].is_string())
                reason = doc["reason"].get<std::string>();
            if (!valid && reason.empty()) reason = "the replay is not one a player's game makes";
        }
    } else if (doc.is_object()) {
        // The older flat line, from a runner that did not yet judge the header.
        read = readFacts(doc, *this) && readStated(doc, *this);
        valid = read;
    }
    // The helpers may have set some fields before failing, so they are all put back.
    if (!read) {
        *this = Proof();
        error = "the runner's answer is not a run";
        return false;
    }
    if (!valid) finished = false;
    return true;
}

std::string Proof::notRankedBecause() const {
    // Tested in the order of the terms in ranked(), so the first one that fails gives the reason.
    if (!valid) return reason;
    if (!finished) return "the game did not reach the ending from a new game";
    if (speed != 100) return "played at " + std::to_string(speed) + "% pace";
    if (practice) return "a practice game taken over from a replay";
    return "";
}

json Proof::splitsJson() const {
    json out = json::array();
    for (const Split& split : splits)
        out.push_back({{"segment", split.segment},
                       {"frames", split.frames},
                       {"time", formatTime(split.frames)}});
    return out;
}

std::string Proof::formatTime(int64_t frames) {
    // Sixty frames make a second. 3725 frames give 372500 / 60 = 6208 hundredths, shown as
    // 1:02.08; a negative count shows as 0:00.00.
    const unsigned long long hundredths =
        static_cast<unsigned long long>(frames < 0 ? 0 : frames) * 100 / 60;
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02llu.%02llu", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return text;
}
