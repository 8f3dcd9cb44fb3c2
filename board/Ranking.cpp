/*
 * Builds the board's JSON in two passes. The first goes through the runs, drops those that may not
 * count, and gathers entries for full runs and for each segment; the second cuts each list to one
 * entry a name with bestPerName, numbers the places and adds up the segment winners. The entries
 * point into the caller's vector, so they hold only while build runs.
 */
#include "board/Ranking.h"

#include <algorithm>
#include <map>

#include "board/Proof.h"

using nlohmann::ordered_json;

namespace {

struct Entry {
    const Store::Run* run;
    int64_t frames;
};

// Fastest first; a tie goes to the run sent first.
bool faster(const Entry& a, const Entry& b) {
    // Ids break ties, so entries of different runs have one fixed order and places do not change
    // between calls.
    if (a.frames != b.frames) return a.frames < b.frames;
    return a.run->id < b.run->id;
}

// Each name's best entry, fastest first.
std::vector<Entry> bestPerName(const std::vector<Entry>& entries) {
    std::map<std::string, Entry> best;
    for (const Entry& entry : entries) {
        auto found = best.find(entry.run->name);
        if (found == best.end() || faster(entry, found->second)) best[entry.run->name] = entry;
    }
    std::vector<Entry> out;
    for (const auto& kept : best)
        out.push_back(kept.second);
    // The map left the entries in order of name, so they are sorted again by time.
    std::sort(out.begin(), out.end(), faster);
    return out;
}

} // namespace

namespace Ranking {

ordered_json build(const std::vector<Store::Run>& proven) {
    std::vector<Entry> full;
    std::vector<std::string> order; // segments in the order games meet them
    std::map<std::string, std::vector<Entry>> segments;
    std::vector<std::vector<Proof::Split>> splitsOf(proven.size());
    for (size_t i = 0; i < proven.size(); ++i) {
        const Store::Run& run = proven[i];
        // The finished flag is not tested here: an unfinished game still gives segment times.
        if (!run.valid || run.speed != 100 || run.practice) continue;
        if (run.finished) full.push_back({&run, run.frames});
        Proof::parseSplits(nlohmann::json::parse(run.splits, nullptr, false), splitsOf[i]);
        const std::vector<Proof::Split>& splits = splitsOf[i];
        // Splits at frames 0, 600 and 1500 give two segment times, 600 and 900; the last split has
        // no next one and gives none. Writing s + 1 < size also keeps an empty list from wrapping
        // below zero.
        for (size_t s = 0; s + 1 < splits.size(); ++s) {
            const std::string& name = splits[s].segment;
            // This must come before the next line, whose operator[] creates the segment and would
            // make it look already known.
            if (segments.find(name) == segments.end()) order.push_back(name);
            segments[name].push_back({&run, splits[s + 1].frames - splits[s].frames});
        }
    }

    ordered_json board;
    board["runs"] = ordered_json::array();
    int place = 0;
    for (const Entry& entry : bestPerName(full)) {
        const Store::Run& run = *entry.run;
        board["runs"].push_back({{"place", ++place},
                                 {"id", run.id},
                                 {"name", run.name},
                                 {"frames", run.frames},
                                 {"time", Proof::formatTime(run.frames)},
                                 {"splits", ordered_json::parse(run.splits, nullptr, false)},
                                 {"submitted", run.submitted},
                                 {"verified", run.verified}});
    }
    board["segments"] = ordered_json::object();
    int64_t sum = 0;
    for (const std::string& name : order) {
        ordered_json list = ordered_json::array();
        int segmentPlace = 0;
        const std::vector<Entry> best = bestPerName(segments[name]);
        // The hundred fastest of each segment: the answer stays small when
        // many players have played the early segments.
        for (const Entry& entry : best) {
            if (segmentPlace == 100) break;
            list.push_back({{"place", ++segmentPlace},
                            {"id", entry.run->id},
                            {"name", entry.run->name},
                            {"frames", entry.frames},
                            {"time", Proof::formatTime(entry.frames)},
                            {"submitted", entry.run->submitted},
                            {"verified", entry.run->verified}});
        }
        // A name enters the order together with its first entry, so the list has a front. The sum
        // may mix the times of different players.
        sum += best.front().frames;
        board["segments"][name] = list;
    }
    // With no segment at all the sum is null, not a time of zero.
    if (order.empty()) {
        board["sum_of_best"] = nullptr;
    } else {
        board["sum_of_best"] = {{"frames", sum}, {"time", Proof::formatTime(sum)}};
    }
    return board;
}

} // namespace Ranking
