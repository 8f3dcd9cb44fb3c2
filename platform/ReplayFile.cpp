/*
 * Turns a replay into a single string of bytes and back, and judges whether its clock and its game
 * data can be accepted. encode writes the fields in a set order through Writer and closes with a
 * checksum; decode checks size, magic, format and checksum before it reads the same order through
 * Reader, so a change to one needs its mirror in the other. Keys are stored as changes between
 * runs and clock steps mostly as single bits. readFile only fetches bytes, and decode calls
 * neither clockKeepsPace nor fitsData, so a caller has to ask for those checks itself.
 */
#include "platform/ReplayFile.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "platform/GlibcRandom.h"

namespace {

// Eight characters with no closing zero, so sizeof is exactly the stored length and comparisons
// need memcmp, not strcmp.
const char kMagic[8] = {'D', 'M', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr uint64_t kMostFrames = ReplayFile::kMostFrames;

// The length is separate from the string so that decode can hash everything before the stored
// checksum without copying it.
uint32_t fnv1a(const std::string& bytes, size_t length) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i) {
        // Without the cast a char of 0x80 or more could be sign-extended and change the upper bits
        // of the hash on some platforms.
        hash ^= static_cast<uint8_t>(bytes[i]);
        hash *= 16777619u;
    }
    return hash;
}

// Appends only and checks nothing: limits are enforced when the bytes are read back.
class Writer {
  public:
    void raw(const void* data, size_t size) { out.append(static_cast<const char*>(data), size); }
    void byte(uint8_t value) { out.push_back(static_cast<char>(value)); }
    // Low byte first whatever the machine's own order, so files move between systems: 0x0102 in
    // four bytes is 02 01 00 00.
    void fixed(uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            byte(static_cast<uint8_t>(value >> (8 * i)));
    }
    // Seven bits a byte, low first; the top bit says more follows.
    void number(uint64_t value) {
        // 300 becomes AC 02: its low seven bits, 2C, with the top bit set, then 300 >> 7 = 2.
        while (value >= 0x80) {
            byte(static_cast<uint8_t>(value | 0x80));
            value >>= 7;
        }
        byte(static_cast<uint8_t>(value));
    }
    void text(const std::string& value) {
        number(value.size());
        raw(value.data(), value.size());
    }
    void keys(const ReplayFile::Keys& keys) {
        for (int i = 0; i < 256; i += 8) {
            uint8_t bits = 0;
            for (int b = 0; b < 8; ++b)
                bits |= keys[i + b] ? 1 << b : 0;
            byte(bits);
        }
    }
    std::string out;
};

// Keeps a reference to the bytes, so the string must outlive the reader. The position never passes
// the end; a read that runs out returns false and may leave its result half filled.
class Reader {
  public:
    Reader(const std::string& bytes, size_t end) : bytes(bytes), end(end) {}
    bool byte(uint8_t& value) {
        if (at >= end) return false;
        value = static_cast<uint8_t>(bytes[at++]);
        return true;
    }
    bool fixed(uint64_t& value, int count) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            value |= static_cast<uint64_t>(b) << (8 * i);
        }
        return true;
    }
    // Takes at most ten bytes, the shifts 0 to 63; if the tenth still says more follows, the
    // number is refused. The limit is tested here so that callers can narrow the value afterwards.
    bool number(uint64_t& value, uint64_t most) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            value |= static_cast<uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return value <= most;
        }
        return false;
    }
    bool smallInt(int& value, int most) {
        uint64_t n = 0;
        if (!number(n, static_cast<uint64_t>(most))) return false;
        value = static_cast<int>(n);
        return true;
    }
    bool text(std::string& value, size_t most) {
        uint64_t length = 0;
        // Subtracting from the end cannot wrap, while adding a huge length to the position could.
        // Testing before the assign also means a false length never causes a large allocation.
        if (!number(length, most) || end - at < length) return false;
        value.assign(bytes, at, length);
        at += length;
        return true;
    }
    bool keys(ReplayFile::Keys& keys) {
        keys.reset();
        for (int i = 0; i < 256; i += 8) {
            uint8_t bits = 0;
            if (!byte(bits)) return false;
            for (int b = 0; b < 8; ++b)
                keys[i + b] = (bits >> b & 1) != 0;
        }
        return true;
    }
    bool atEnd() const { return at == end; }

  private:
    const std::string& bytes;
    size_t end;
    size_t at = 0;
};

// Just these two steps fit the one-bit form; at 60 frames a second a frame lasts 16.67 ms, so
// steady play alternates between them.
bool ordinaryStep(uint32_t step) {
    return step == 16 || step == 17;
}

} // namespace

void ReplayFile::addRefresh(const Keys& keys) {
    // A run starts at 0 and is counted up at once, so no run is ever empty, which decode insists
    // on. Keys A, A, B, A give three runs of 2, 1 and 1.
    if (keyRuns.empty() || keyRuns.back().keys != keys) keyRuns.push_back({keys, 0});
    ++keyRuns.back().refreshes;
}

void ReplayFile::addFrame(uint32_t millisecondsSincePrevious) {
    clockSteps.push_back(millisecondsSincePrevious);
}

uint64_t ReplayFile::refreshes() const {
    uint64_t total = 0;
    for (const KeyRun& run : keyRuns)
        total += run.refreshes;
    return total;
}

// Pauses are included, since a long step is added like any other.
uint64_t ReplayFile::milliseconds() const {
    uint64_t total = 0;
    for (uint32_t step : clockSteps)
        total += step;
    return total;
}

// The signed fields must not be negative: the casts would turn -1 into a huge number that decode
// then refuses.
std::string ReplayFile::encode() const {
    Writer w;
    w.raw(kMagic, sizeof kMagic);
    w.fixed(kFormat, 4);
    w.text(gameVersion);
    w.fixed(dataChecksum, 8);
    w.fixed(static_cast<uint64_t>(date), 8);
    w.number(static_cast<uint64_t>(startScene));
    w.number(static_cast<uint64_t>(startLives));
    w.number(static_cast<uint64_t>(startLife));
    w.number(static_cast<uint64_t>(reachedScene));
    w.fixed(randomSeed, 4);
    w.number(randomDraws);
    // A count followed by raw bytes is the same layout as text(), which is how decode reads it
    // back.
    w.number(libraryRandom.size());
    w.raw(libraryRandom.data(), libraryRandom.size());
    w.fixed(startClock, 4);
    w.keys(startKeys);
    // Since format 2: the slowest pace the game was played at, and whether it
    // was taken over from a replay.
    w.number(static_cast<uint64_t>(speed));
    w.number(practice ? 1 : 0);

    // Keys: each run as the keys that changed from the run before, then its length.
    w.number(keyRuns.size());
    // The first run is compared with the starting keys, so decode has to begin from them too.
    // Going from {5} to {5, 9} stores one change, code 9.
    Keys before = startKeys;
    for (const KeyRun& run : keyRuns) {
        const Keys changed = run.keys ^ before;
        w.number(changed.count());
        for (int code = 0; code < 256; ++code) {
            if (changed[code]) w.byte(static_cast<uint8_t>(code));
        }
        w.number(run.refreshes);
        before = run.keys;
    }

    // Clock: a step in full, then how many ordinary steps follow it, one bit each
    // (0 for 16 ms, 1 for 17 ms).
    w.number(clockSteps.size());
    // The body advances i by a whole group. Steps 16, 17, 16, 500, 17 become 16 in full, 2
    // following, the byte 01, then 500 in full, 1 following, the byte 01.
    for (size_t i = 0; i < clockSteps.size();) {
        w.number(clockSteps[i]);
        size_t following = 0;
        while (i + 1 + following < clockSteps.size() && ordinaryStep(clockSteps[i + 1 + following]))
            ++following;
        w.number(following);
        for (size_t k = 0; k < following; k += 8) {
            uint8_t bits = 0;
            for (size_t b = 0; b < 8 && k + b < following; ++b)
                bits |= clockSteps[i + 1 + k + b] == 17 ? 1 << b : 0;
            w.byte(bits);
        }
        i += 1 + following;
    }

    // The hash is computed before fixed() appends anything, so it covers every byte from the magic
    // to the last clock step.
    w.fixed(fnv1a(w.out, w.out.size()), 4);
    return w.out;
}

// On false the fields hold whatever was read up to the failure, so the replay must not be used
// then.
bool ReplayFile::decode(const std::string& bytes, std::string& error) {
    *this = ReplayFile();
    if (bytes.empty()) {
        error = "the file is empty";
        return false;
    }
    if (bytes.size() > kLargestFile) {
        error =
            "the file is larger than any replay (" + std::to_string(bytes.size() >> 20) + " MiB)";
        return false;
    }
    // The size is tested first to keep memcmp in bounds. It also guarantees the magic and format
    // reads below, whose results are ignored.
    if (bytes.size() < sizeof kMagic + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a Duskmarrow replay";
        return false;
    }
    Reader header(bytes, bytes.size());
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof kMagic; ++i) {
        uint8_t skipped = 0;
        header.byte(skipped);
    }
    // The format is judged before the checksum, so a newer layout is reported as newer and not as
    // damaged.
    header.fixed(value, 4);
    const uint64_t format = value;
    // A format far past any this game could be followed by is a damaged
    // header, not a newer game.
    if (value > kFormat + 1000) {
        error = "the file is damaged (its format number is " + std::to_string(value) + ")";
        return false;
    }
    if (value > kFormat) {
        error = "made by a newer Duskmarrow (replay format " + std::to_string(value) +
                "; this game reads format " + std::to_string(kFormat) + " and older)";
        return false;
    }
    if (value == 0) {
        error = "not a Duskmarrow replay (format 0)";
        return false;
    }
    // Magic, format and checksum need 16 bytes; with fewer, the checksum would overlap the format.
    if (bytes.size() < sizeof kMagic + 8) {
        error = "the file is cut short";
        return false;
    }
    const size_t body = bytes.size() - 4;
    uint64_t stored = 0;
    // Needs a name of its own because Reader only refers to it; a temporary would be gone before
    // the read.
    const std::string last = bytes.substr(body);
    Reader tail(last, 4);
    tail.fixed(stored, 4);
    if (stored != fnv1a(bytes, body)) {
        error = "the file is damaged or cut short (its checksum does not match)";
        return false;
    }

    // Stops before the checksum, so its four bytes are never taken for data and atEnd() means the
    // last clock byte was used.
    Reader r(bytes, body);
    const auto damaged = [&error](const char* what) {
        error = std::string("the file is damaged: ") + what;
        return false;
    };
    for (size_t i = 0; i < sizeof kMagic + 4; ++i) {
        uint8_t skipped = 0;
        r.byte(skipped);
    }
    if (!r.text(gameVersion, 64)) return damaged("bad game version");
    if (!r.fixed(dataChecksum, 8) || !r.fixed(value, 8)) return damaged("header cut short");
    date = static_cast<int64_t>(value);
    if (!r.smallInt(startScene, 255) || !r.smallInt(startLives, 1000000) ||
        !r.smallInt(startLife, 1000000) || !r.smallInt(reachedScene, 255))
        return damaged("bad scene or lives");
    if (!r.fixed(value, 4)) return damaged("header cut short");
    randomSeed = static_cast<uint32_t>(value);
    // No limit is given here so that an excessive count gets its own message below.
    if (!r.number(randomDraws, UINT64_MAX)) return damaged("bad generator state");
    if (randomDraws > kMostDraws) {
        error = "the file claims more random numbers drawn (" + std::to_string(randomDraws) +
                ") than a day of play draws";
        return false;
    }
    std::string library;
    if (!r.text(library, 4096)) return damaged("bad generator state");
    libraryRandom.assign(library.begin(), library.end());
    // Format 1 kept the GNU C library's own state array; every build now reads
    // the generator's state in one form.
    if (format < 2 && libraryRandom.size() != GlibcRandom::kStateBytes)
        libraryRandom = GlibcRandom::fromLibraryArray(libraryRandom);
    if (!r.fixed(value, 4) || !r.keys(startKeys)) return damaged("header cut short");
    startClock = static_cast<uint32_t>(value);
    // Format 1 has neither field, so these values stand and nothing is read; reading anyway would
    // swallow the count of key runs.
    speed = 100;
    practice = false;
    if (format >= 2) {
        uint64_t taken = 0;
        if (!r.smallInt(speed, 100) || speed < kSlowestSpeed || !r.number(taken, 1))
            return damaged("bad pace");
        practice = taken != 0;
    }

    uint64_t runs = 0;
    uint64_t total = 0;
    if (!r.number(runs, kMostFrames)) return damaged("bad count of key runs");
    // Carried from run to run: flipping the listed codes undoes the exclusive-or made in encode.
    Keys keys = startKeys;
    for (uint64_t i = 0; i < runs; ++i) {
        uint64_t changes = 0;
        if (!r.number(changes, 256)) return damaged("bad key change");
        for (uint64_t c = 0; c < changes; ++c) {
            uint8_t code = 0;
            if (!r.byte(code)) return damaged("keys cut short");
            keys.flip(code);
        }
        uint64_t length = 0;
        if (!r.number(length, kMostFrames) || length == 0) return damaged("bad key run");
        total += length;
        if (total > kMostFrames) return damaged("more than a day of frames");
        keyRuns.push_back({keys, static_cast<uint32_t>(length)});
    }

    uint64_t steps = 0;
    if (!r.number(steps, kMostFrames)) return damaged("bad count of frames");
    // Inside the loop at least one step is missing, so the limit for the following steps cannot
    // wrap below zero. The list grows as bytes arrive and is not sized from the claimed count.
    while (clockSteps.size() < steps) {
        uint64_t step = 0;
        uint64_t following = 0;
        if (!r.number(step, UINT32_MAX) || !r.number(following, steps - clockSteps.size() - 1))
            return damaged("bad clock step");
        clockSteps.push_back(static_cast<uint32_t>(step));
        for (uint64_t k = 0; k < following; k += 8) {
            uint8_t bits = 0;
            if (!r.byte(bits)) return damaged("clock cut short");
            for (uint64_t b = 0; b < 8 && k + b < following; ++b)
                clockSteps.push_back((bits >> b & 1) != 0 ? 17 : 16);
        }
    }
    if (!r.atEnd()) return damaged("bytes after the last frame");
    return true;
}

bool ReplayFile::clockKeepsPace(std::string& reason) const {
    // Over frames a to b the clock must move at least (b - a) * 1000 / 60 ms,
    // less the slack: with ahead(k) the clock at frame k less k frames' time
    // (in sixtieths of a millisecond, to stay whole), ahead(b) may fall at
    // most the slack below the highest ahead(a) before it.
    int64_t ahead = 0;
    // Starts at 0, the moment before the first frame, so a shortfall from the very start counts
    // too.
    int64_t highest = 0;
    uint64_t highestAt = 0;
    for (uint64_t k = 0; k < clockSteps.size(); ++k) {
        // A 16 ms step gives -40 and a 17 ms step +20, so 16, 17, 17 comes to 0: three frames in
        // 50 ms.
        ahead += static_cast<int64_t>(clockSteps[k]) * 60 - 1000;
        if (ahead < highest - static_cast<int64_t>(kClockSlack) * 60) {
            reason = "its clock runs slower than its frames from frame " +
                     std::to_string(highestAt) + " to frame " + std::to_string(k + 1) + " (" +
                     std::to_string((highest - ahead) / 60) +
                     " ms short), which the game's frame pacer never gives";
            return false;
        }
        // A pause lifts the mark and so cannot pay for fast frames later: a 1000 ms step adds
        // 59000, and what follows is measured from there.
        if (ahead > highest) {
            highest = ahead;
            highestAt = k + 1;
        }
    }
    return true;
}

bool ReplayFile::readFile(const std::string& path, std::string& bytes, std::string& error) {
    bytes.clear();
    struct stat info;
    // The short circuit keeps info from being read when stat failed. Directories and pipes are
    // refused before anything is opened.
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot read the replay " + path;
        return false;
    }
    if (static_cast<uint64_t>(info.st_size) > kLargestFile) {
        error = "the file is larger than any replay (" +
                std::to_string(static_cast<uint64_t>(info.st_size) >> 20) + " MiB)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the replay " + path;
        return false;
    }
    // Its size, and one byte more to see whether it grew since; never past the cap.
    bytes.resize(static_cast<size_t>(info.st_size) + 1);
    // Asking for one byte too many normally ends in end-of-file, which also sets the stream's fail
    // state. So gcount() tells the length, and only bad() below counts as an error. A file that
    // shrank comes back short, for decode to judge.
    in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.size() > static_cast<size_t>(info.st_size)) {
        error = path + " changed while it was read";
        return false;
    }
    if (in.bad()) {
        error = "cannot read the replay " + path;
        return false;
    }
    return true;
}

bool ReplayFile::fitsData(uint64_t checksum, std::string& error) const {
    if (checksum == dataChecksum) return true;
    error = "recorded on other game data (its maps differ from these)";
    return false;
}
