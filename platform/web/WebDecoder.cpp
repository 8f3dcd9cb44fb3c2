// The tune decoder of the browser build, in place of platform/AudioDecoder.cpp:
// the same audio::Decoder without its thread (the browser build has none).
// Streams are filled when a tune starts (wake) and once a frame
// (webpage::serviceSound); a ring holds about a second of sound, far more
// than a frame takes.
#include <time.h>

#include <algorithm>

#include "platform/AudioDecoder.h"
#include "platform/web/WebPage.h"

namespace audio {

namespace {

// The decoders in use (the mixer has one), for the service once a frame.
std::vector<Decoder*>& decoders() {
    static std::vector<Decoder*> all;
    return all;
}

int64_t clockNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

Decoder::~Decoder() {
    stop();
}

void Decoder::add(Stream* stream) {
    streams_.push_back(stream);
    if (std::find(decoders().begin(), decoders().end(), this) == decoders().end())
        decoders().push_back(this);
}

void Decoder::wake() {
    if (stopping_) return;
    woken_ = true;
    run();
    woken_ = false;
}

void Decoder::stop() {
    stopping_ = true;
    auto& all = decoders();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Fills every stream that has room, one block each round, until none has.
void Decoder::run() {
    if (stopping_) return;
    const int64_t before = clockNanoseconds();
    bool worked = true;
    while (worked) {
        worked = false;
        for (Stream* stream : streams_)
            worked = stream->service() || worked;
    }
    cpu_.fetch_add(clockNanoseconds() - before, std::memory_order_relaxed);
}

} // namespace audio

namespace webpage {

void serviceSound() {
    for (audio::Decoder* decoder : audio::decoders())
        decoder->wake();
}

} // namespace webpage
