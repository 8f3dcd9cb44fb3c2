#include "ReplayCheck.h"

#include "platform/ReplayFile.h"
#include "platform/ReplayLink.h"

namespace {

bool oneLine(const std::string& reason) {
    return !reason.empty() && reason.find('\n') == std::string::npos;
}

// The input as the text of a link (#replay=...): refused with one line, or
// decoded to bytes that encode back to the same text and go through the
// replay reader; and the input's bytes carried in a link come back whole.
std::string checkLink(const std::string& text) {
    std::string bytes;
    std::string error;
    if (!ReplayLink::decode(text, bytes, error)) {
        if (!oneLine(error)) return "a link refused without a one-line reason";
    } else {
        if (ReplayLink::encode(bytes) != text)
            return "a link decoded does not encode back to itself";
        ReplayFile replay;
        if (!replay.decode(bytes, error) && !oneLine(error))
            return "a link's replay refused without a one-line reason";
    }
    std::string back;
    if (!text.empty() &&
        (!ReplayLink::decode(ReplayLink::encode(text), back, error) || back != text))
        return "bytes carried in a link do not come back whole";
    return "";
}

} // namespace

std::string checkReplayInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string linkFault = checkLink(bytes);
    if (!linkFault.empty()) return linkFault;
    ReplayFile replay;
    std::string error;
    if (!replay.decode(bytes, error)) {
        if (error.empty()) return "refused without a reason";
        if (error.find('\n') != std::string::npos) return "a reason of more than one line";
        return "";
    }
    if (replay.refreshes() > ReplayFile::kMostFrames) return "more than a day of refreshes";
    // Past the caps nothing is read: restoring the generator, and proving,
    // take time in proportion to them.
    if (replay.randomDraws > ReplayFile::kMostDraws) return "more numbers drawn than the cap";
    if (replay.frames() > ReplayFile::kMostFrames) return "more than a day of frames";
    if (size > ReplayFile::kLargestFile) return "a file larger than the cap read";
    std::string reason;
    if (!replay.clockKeepsPace(reason) && !oneLine(reason))
        return "a clock refused without a one-line reason";
    const std::string written = replay.encode();
    ReplayFile again;
    if (!again.decode(written, error)) return "written out, it does not read back: " + error;
    if (again.encode() != written) return "written out twice, the bytes differ";
    if (again.frames() != replay.frames() || again.refreshes() != replay.refreshes() ||
        again.clockSteps != replay.clockSteps || again.startKeys != replay.startKeys ||
        again.libraryRandom != replay.libraryRandom || again.startScene != replay.startScene)
        return "written out, it reads back as another replay";
    return "";
}
