// Decoded sound data for the mixer: every sound becomes stereo 16-bit frames at
// the mixer's rate. Short effects are decoded whole when they are loaded; tunes
// are decoded by a background thread while the game goes on, and the mixer
// plays only the frames that are already there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace audio {

// The mixer's rate; files at another rate are resampled to it.
constexpr int kMixRate = 44100;

// Files longer than this are tunes and are decoded in the background.
constexpr int kLongSoundMilliseconds = 4000;

// No sound of the game is longer than this; a header that claims more is not
// believed.
constexpr int kLongestSoundSeconds = 600;

struct Clip {
    std::string path; // host path, for the background decoder
    bool readable = false;
    int sourceRate = 0;
    int64_t sourceFrames = 0;

    // Length at the mixer's rate, fixed at load. A clip whose decoding ends
    // early is padded with silence, so this never changes.
    int64_t frames = 0;
    // frames * 2 samples, left and right interleaved. Written only by the
    // decoder, and only beyond `decoded`; read only below `decoded`.
    std::unique_ptr<int16_t[]> samples;
    // Frames ready for the mixer (release store after the samples are written).
    std::atomic<int64_t> decoded{0};
    std::atomic<bool> queued{false};
};

// Opens the file and reads its format. Returns a clip that plays nothing when
// the file is missing, unreadable or empty. Short clips are decoded here;
// long ones are left for the background decoder (their samples are allocated).
std::unique_ptr<Clip> openClip(const std::string& hostPath);

// Length at the mixer's rate of a file with this many frames at `rate`.
int64_t mixFramesFor(int64_t sourceFrames, int rate);

// One thread that decodes queued tunes one after the other, the most urgent
// first.
class Decoder {
  public:
    ~Decoder();
    // Queues the clip unless it is queued or decoded already. An urgent clip
    // (one that is about to play) goes to the front of the queue.
    void request(Clip* clip, bool urgent);
    // Blocks until the clip is decoded (queues it first if needed).
    void waitFor(Clip* clip);
    // Ends the thread after the clip it is decoding; clips still queued stay
    // undecoded.
    void stop();

  private:
    void run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Clip*> queue_;
    bool stopping_ = false;
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

// Decodes the whole clip on the calling thread, publishing its frames as they
// come; gives up early when `cancel` becomes true.
void decodeClip(Clip& clip, const std::atomic<bool>& cancel);

} // namespace audio
