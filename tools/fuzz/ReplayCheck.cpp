#include "ReplayCheck.h"

#include "platform/ReplayFile.h"

std::string checkReplayInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReplayFile replay;
    std::string error;
    if (!replay.decode(bytes, error)) {
        if (error.empty()) return "refused without a reason";
        if (error.find('\n') != std::string::npos) return "a reason of more than one line";
        return "";
    }
    if (replay.refreshes() > 60ull * 60 * 60 * 24) return "more than a day of refreshes";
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
