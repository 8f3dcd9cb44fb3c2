// levelcheck: runs the level rules on the twelve segment maps (or the named
// ones), prints every broken rule with its cell, and can write what it found as
// JSON for the map pictures.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "LevelCheck.h"
#include "bosses/Boss2White.h"
#include "enemies/Flying_wheel.h"
#include "enemies/Wheel.h"

namespace {

// Goes to stdout for --help, with exit status 0, and to stderr after an unknown argument, with
// status 2. The defaults are written out by hand here, so a change to those in levelcheck::Options
// has to be repeated in this text.
const char* const kUsage =
    "usage: levelcheck [--json FILE] [--step PIXELS] [--speed STEPS] [--verbose] [SEGMENT...]\n"
    "Checks the segment maps in data/ (run from the repository root): starts,\n"
    "walkers, lanes, wheels, doors and rooms, and searches the player's inputs\n"
    "for a way from every start to every door. Exits 1 when a rule is broken.\n"
    "  --json FILE    write the placements, goals, routes and failures as JSON\n"
    "  --step PIXELS  grid of the search's visited set (default 4)\n"
    "  --speed STEPS  speed grid of the visited set, steps per pixel a frame (default 2)\n"
    "  --verbose      print every world of broken blocks the search opens\n"
    "  SEGMENT        1a, 1b, ... 4b (default: all twelve)\n";

// Makes a JSON string by putting a backslash before each quote and backslash: a"b comes out as
// "a\"b". Other characters are copied as they are, so the text must hold no line breaks or other
// control characters.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// %.10g keeps up to ten significant digits and drops trailing zeros, so 96.0 is written as 96 and
// 0.5 stays 0.5. The value must be finite, since JSON has no word for infinity or NaN.
std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// Builds one segment's object by appending to a single string. Each literal such as
// "],\"objects\":[" closes the array before it and opens the next, so moving or removing a block
// means mending the brackets on both sides of it.
std::string json(const levelcheck::Segment& s, const levelcheck::Report& r) {
    using namespace levelcheck;
    // Both name tables are indexed by the number of the enemy's kind. Their order must follow the
    // enumerators, and a new kind needs its name added here, or the lookup reads past the end.
    static const char* const walkers[] = {"Tackle", "Oni", "Beam_tank"};
    static const char* const lanes[] = {"SwordMan", "Flying_beam", "Beam_wide"};
    std::string out = "{\"name\":" + quoted(s.name) + ",\"file\":" + quoted(s.file) +
                      ",\"columns\":" + std::to_string(s.columns) +
                      ",\"rows\":" + std::to_string(s.rows);
    out += ",\"fallY\":" + (s.fallLine ? num(s.fallY) : std::string("null"));
    out += ",\"starts\":[";
    // The comma goes before every entry but the first, so an empty list gives [] and a filled one
    // has no comma at its end. The other indexed loops below do the same.
    for (size_t i = 0; i < s.starts.size(); ++i)
        out +=
            std::string(i ? "," : "") + "[" + num(s.starts[i].x) + "," + num(s.starts[i].y) + "]";
    out += "],\"objects\":[";
    // Five sources feed the one "objects" array, so no loop index can tell whether an entry came
    // before. This flag is shared by all of them through the lambda.
    bool first = true;
    auto object = [&](const std::string& kind, double x, double y, double w, double h) {
        out += std::string(first ? "" : ",") + "{\"kind\":" + quoted(kind) + ",\"x\":" + num(x) +
               ",\"y\":" + num(y) + ",\"w\":" + num(w) + ",\"h\":" + num(h) + "}";
        first = false;
    };
    for (const Walker& w : s.walkers) {
        const Size size = sizeOf(w.kind);
        object(walkers[static_cast<int>(w.kind)], w.x, w.y, size.width, size.height);
    }
    for (const LaneEnemy& e : s.lanes) {
        const Size size = sizeOf(e.kind);
        object(lanes[static_cast<int>(e.kind)], e.x, e.y, size.width, size.height);
    }
    for (const Hoverer& h : s.flyingWheels)
        object("Flying_wheel", h.x, h.y, Flying_wheel::kSize, Flying_wheel::kSize);
    // Both Wheel types need their qualifier: with the using directive above, the plain name would
    // be ambiguous between the checker's record and the game's class. The radius becomes part of
    // the kind, so a radius of 48 gives "Wheel r48".
    for (const levelcheck::Wheel& w : s.wheels)
        object("Wheel r" + num(w.radius), w.centerX, w.centerY, ::Wheel::kSize, ::Wheel::kSize);
    if (s.room == RoomKind::WhiteCrow)
        object("Boss2White", s.bossX, s.bossY, Boss2White::kSize, Boss2White::kSize);
    // The wheels are listed a second time as [x, y, radius], which gives the radius as a number
    // instead of as part of a kind's name.
    out += "],\"wheels\":[";
    for (size_t i = 0; i < s.wheels.size(); ++i)
        out += std::string(i ? "," : "") + "[" + num(s.wheels[i].centerX) + "," +
               num(s.wheels[i].centerY) + "," + num(s.wheels[i].radius) + "]";
    out += "],\"failures\":[";
    for (size_t i = 0; i < r.failures.size(); ++i) {
        const Failure& f = r.failures[i];
        out += std::string(i ? "," : "") + "{\"rule\":" + quoted(f.rule) + ",\"cell\":[" +
               std::to_string(f.cell.column) + "," + std::to_string(f.cell.row) +
               "],\"detail\":" + quoted(f.detail) + "}";
    }
    out += "],\"goals\":[";
    for (size_t i = 0; i < r.goals.size(); ++i) {
        const Goal& g = r.goals[i];
        out += std::string(i ? "," : "") + "{\"name\":" + quoted(g.name) +
               ",\"start\":" + std::to_string(g.start) + ",\"met\":" + (g.met ? "true" : "false") +
               ",\"frames\":" + std::to_string(g.route.frames.size()) + ",\"path\":[";
        for (size_t k = 0; k < g.path.size(); ++k)
            out +=
                std::string(k ? "," : "") + "[" + num(g.path[k].x) + "," + num(g.path[k].y) + "]";
        out += "]}";
    }
    // Cells are written as [column, row], the same order as in "failures".
    out += "],\"stoodOn\":[";
    for (size_t i = 0; i < r.stoodOn.size(); ++i)
        out += std::string(i ? "," : "") + "[" + std::to_string(r.stoodOn[i].column) + "," +
               std::to_string(r.stoodOn[i].row) + "]";
    // The key is "broken" although the field is called breakable; whatever reads the JSON depends
    // on the key.
    out += "],\"broken\":[";
    for (size_t i = 0; i < r.breakable.size(); ++i)
        out += std::string(i ? "," : "") + "[" + std::to_string(r.breakable[i].column) + "," +
               std::to_string(r.breakable[i].row) + "]";
    out += "],\"states\":" + std::to_string(r.states) + "}";
    return out;
}

} // namespace

// Exit status: 0 when no rule is broken, 1 when at least one is, 2 for an unknown argument or a
// JSON file that could not be written.
int main(int argc, char** argv) {
    std::string jsonPath;
    levelcheck::Options options;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--json" && i + 1 < argc) {
            // An option that ends the command line without its value fails the i + 1 < argc test,
            // drops through to the segment lookup and is reported as an unknown argument.
            jsonPath = argv[++i];
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--speed" && i + 1 < argc) {
            options.speedSteps = std::atof(argv[++i]);
        } else if (arg == "--step" && i + 1 < argc) {
            options.positionStep = std::atof(argv[++i]);
        } else if (levelcheck::findSegment(arg) != nullptr) {
            // Names are kept in the order given, and one given twice is checked and written twice.
            names.push_back(arg);
        } else {
            std::fprintf(stderr, "levelcheck: unknown argument %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (names.empty()) {
        for (const levelcheck::Segment& s : levelcheck::segments())
            names.push_back(s.name);
    }

    levelcheck::startServices();
    int failures = 0;
    std::string all = "[";
    for (const std::string& name : names) {
        // Needs no null test: each name either passed findSegment while the arguments were read or
        // came from segments() itself.
        const levelcheck::Segment& segment = *levelcheck::findSegment(name);
        const levelcheck::Grid grid =
            levelcheck::readGrid(segment.file, segment.columns, segment.rows);
        const levelcheck::Report report = levelcheck::check(segment, grid, options);
        std::fputs(levelcheck::describe(report).c_str(), stdout);
        // Shows each report as soon as it is ready, even through a pipe, instead of holding it
        // back while the next segment is checked.
        std::fflush(stdout);
        failures += static_cast<int>(report.failures.size());
        // The text starts as "[", so a size above 1 means that a segment is already in it and a
        // comma is due.
        all += std::string(all.size() > 1 ? ",\n" : "") + json(segment, report);
    }
    all += "]\n";
    if (!jsonPath.empty()) {
        std::ofstream out(jsonPath, std::ios::binary);
        out << all;
        // Also catches a file that could not be opened, since writing to a failed stream leaves it
        // failed. This status takes the place of the 1 for broken rules.
        if (!out) {
            std::fprintf(stderr, "levelcheck: cannot write %s\n", jsonPath.c_str());
            return 2;
        }
    }
    return failures == 0 ? 0 : 1;
}
