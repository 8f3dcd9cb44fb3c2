/*
 * Supplies the bot with door-to-door paths, taken from a cache file or, when that does not fit,
 * from a new search. The cache is accepted only if its header matches the present maps and grid
 * step and a replay of its keys still ends at each path's door. Otherwise each segment outside the
 * boss rooms is searched in its own child process, and the children append to one shared part
 * file. The parent gets the results only by reading that file back, since a child's memory is lost
 * when it ends.
 */
#include "tools/bot/Guide.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "LevelCheck.h"
#include "stages/Stage.h"

namespace bot {

// All three parts of the key must match exactly. The pointer is into the map, so a later load,
// which clears the map, leaves it dangling.
const GuidePath* Guides::path(const std::string& segment, int entry, int door) const {
    auto found = paths_.find({segment, entry, door});
    return found == paths_.end() ? nullptr : &found->second;
}

namespace {

// A fingerprint of the twelve map files and the search's grid.
std::string fingerprint(double step) {
    std::ostringstream text;
    text << route::mapsFingerprint() << " step " << step;
    return text.str();
}

// Runs the checker on one segment and appends its door paths to `out`.
void searchSegment(const std::string& name, double step, std::FILE* out) {
    levelcheck::startServices();
    const levelcheck::Segment& segment = *levelcheck::findSegment(name);
    const levelcheck::Grid grid = levelcheck::readGrid(segment.file, segment.columns, segment.rows);
    levelcheck::Options options;
    options.positionStep = step;
    const levelcheck::Report report = levelcheck::check(segment, grid, options);
    for (const levelcheck::Goal& goal : report.goals) {
        int door = 0;
        if (!goal.met || std::sscanf(goal.name.c_str(), "door %d", &door) != 1) continue;
        // The reader relies on this: one key set between each two points, so 5 points need 4
        // frames. It also means a written path has at least one point.
        if (goal.route.frames.size() + 1 != goal.path.size()) continue;
        std::fprintf(out, "path %s %d %d %zu\n", name.c_str(), goal.start, door, goal.path.size());
        for (size_t i = 0; i < goal.path.size(); ++i) {
            int keys = 0;
            // The last point has no frame, so its line carries 0 as a filler that the reader
            // drops.
            if (i < goal.route.frames.size()) {
                const levelcheck::Keys& k = goal.route.frames[i];
                keys = (k.left ? route::LEFT : 0) | (k.right ? route::RIGHT : 0) |
                       (k.z ? route::JUMP : 0) | (k.x ? route::SHOOT : 0) |
                       (k.down ? route::DOWN : 0);
            }
            // 17 significant digits bring a double back from text unchanged.
            std::fprintf(out, "%.17g %.17g %d\n", goal.path[i].x, goal.path[i].y, keys);
        }
    }
}

// Whether every path still takes the player out through its door when its keys
// are played with the game's code as it is now. A change to the player or to
// the checker's search leaves the map files alone, so the cache's header cannot
// tell. Runs in a child process, since playing starts the services.
bool pathsStillHold(const std::map<std::tuple<std::string, int, int>, GuidePath>& paths) {
    const pid_t child = fork();
    if (child == 0) {
        for (const auto& [where, path] : paths) {
            const auto& [name, entry, door] = where;
            const levelcheck::Segment* segment = levelcheck::findSegment(name);
            if (segment == nullptr) _exit(1);
            const levelcheck::Grid grid =
                levelcheck::readGrid(segment->file, segment->columns, segment->rows);
            levelcheck::Route played;
            played.start = entry;
            for (const route::Keys keys : path.keys) {
                levelcheck::Keys k;
                k.left = (keys & route::LEFT) != 0;
                k.right = (keys & route::RIGHT) != 0;
                k.z = (keys & route::JUMP) != 0;
                k.x = (keys & route::SHOOT) != 0;
                k.down = (keys & route::DOWN) != 0;
                played.frames.push_back(k);
            }
            // Both settings must lead out through the expected door; the first miss fails the
            // whole cache.
            for (const bool backwards : {false, true}) {
                if (levelcheck::replay(*segment, grid, played, backwards) != door) _exit(1);
            }
        }
        _exit(0);
    }
    int status = 0;
    // A failed fork, a crash in the child or a nonzero exit all count as paths that no longer
    // hold, which leads to a new search.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace

bool Guides::load(const std::string& cacheFile, double step, std::string& error) {
    const std::string want = "maps " + fingerprint(step) + " keys";
    auto readCache = [&]() {
        std::ifstream in(cacheFile);
        std::string header;
        if (!std::getline(in, header) || header != want) return false;
        paths_.clear();
        std::string word, segment;
        int entry, door;
        size_t count;
        while (in >> word >> segment >> entry >> door >> count) {
            if (word != "path") return false;
            // A repeated key reuses its entry, hence the resize and the clearing of the old keys.
            GuidePath& path = paths_[{segment, entry, door}];
            path.points.resize(count);
            path.keys.clear();
            for (Point& p : path.points) {
                int keys = 0;
                if (!(in >> p.x >> p.y >> keys)) return false;
                path.keys.push_back(static_cast<route::Keys>(keys));
            }
            path.keys.pop_back(); // the last point has no frame after it
        }
        return true;
    };
    if (readCache()) {
        if (pathsStillHold(paths_)) return true;
        std::fprintf(stderr, "duskmarrow-bot: the cached guide paths no longer reach their "
                             "doors with this build\n");
    }

    std::fprintf(stderr,
                 "duskmarrow-bot: searching the maps for guide paths (about half a minute)\n");
    // The cache name is taken over only by the rename at the end, so a failed search leaves any
    // older cache file as it was.
    const std::string part = cacheFile + ".part";
    std::FILE* out = std::fopen(part.c_str(), "w");
    if (out == nullptr) {
        error = "cannot write " + part;
        return false;
    }
    std::fprintf(out, "%s\n", want.c_str());
    // Flushed before the forks, or each child would inherit the buffered header and write it
    // again.
    std::fflush(out);
    // The segments the guides are for: every one but the boss rooms.
    for (int id = 0; id < kStageCount; ++id) {
        if (stageRules(static_cast<StageId>(id)).bossRoom) continue;
        const char* name = stageName(static_cast<StageId>(id));
        std::fprintf(stderr, "duskmarrow-bot:   segment %s\n", name);
        // One child per segment: the search's tables go with it.
        const pid_t child = fork();
        if (child == 0) {
            searchSegment(name, step, out);
            // Needed because _exit does not flush stdio buffers.
            std::fflush(out);
            _exit(0);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            std::fclose(out);
            error = std::string("the guide search of segment ") + name + " failed";
            return false;
        }
        // Brings the parent's stream to the end of what the child appended, where the next child
        // goes on.
        std::fseek(out, 0, SEEK_END);
    }
    std::fclose(out);
    if (std::rename(part.c_str(), cacheFile.c_str()) != 0 || !readCache()) {
        error = "cannot read back " + cacheFile;
        return false;
    }
    return true;
}

} // namespace bot
