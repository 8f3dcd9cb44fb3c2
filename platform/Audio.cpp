// Sound: the game's sound handles, their voices and the mixer that plays them
// on the SDL audio device (44100 Hz stereo float).
//
// Each sound has up to three voices (its play limit); a play takes an idle
// voice or restarts the one started longest ago. Voices are moved on by
// whatever drives time:
// - the audio device's callback, which mixes them (a window with sound);
// - audioAdvance, with the fixed clock (headless runs and tests);
// - the real clock, read at every sound call (a window without a sound device),
//   so that the game behaves the same, only silently.
// The game thread and the device callback share the voices under one lock; the
// callback holds it only while it mixes one short buffer.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/AudioClip.h"
#include "platform/AudioDevice.h"
#include "platform/AudioMixer.h"
#include "platform/DataPath.h"
#include "platform/Platform.h"
#include "platform/SoundState.h"

namespace {

using audio::Clip;
using audio::kMixRate;

static_assert(audio::kMixRate == audiomix::kRate, "one mixing rate");

// Sound handles are numbered from here, so that a picture handle passed by
// mistake finds no sound.
constexpr int kHandleBase = 0x20000;
constexpr int kMaxPlays = 16;
// A stopped or restarted voice fades out over this many frames (about 6 ms)
// instead of being cut off with a click.
constexpr int kFadeFrames = 256;
constexpr size_t kMaxFades = 16;
// Frames the device asks for at a time (about 23 ms).
constexpr int kDeviceBufferFrames = 1024;

struct Voice {
    bool playing = false;
    bool loop = false;
    int64_t position = 0; // next frame to play
    uint64_t startOrder = 0;
};

struct Sound {
    std::unique_ptr<Clip> clip;
    std::vector<Voice> voices;
    float gain = 1.0f;
    int64_t loopStart = 0; // frame a looping voice continues from at the end
    int64_t resumeAt = 0;  // where a play not from the start begins
};

// The last moments of a stopped voice, fading out.
struct Fade {
    const Sound* sound;
    Voice voice;
    int framesLeft;
};

enum class Drive { Device, FixedClock, RealClock };

struct Mixer {
    std::mutex lock;
    std::vector<std::unique_ptr<Sound>> sounds;
    std::vector<Fade> fades;
    uint64_t nextOrder = 1;
    Drive drive = Drive::FixedClock;
    SDL_AudioDeviceID device = 0;
    // audioAdvance: milliseconds past the last whole second, so that every
    // second moves the voices by exactly kMixRate frames.
    int64_t carryMilliseconds = 0;
    // Real clock without a device.
    std::chrono::steady_clock::time_point realStart;
    int64_t realFramesDone = 0;
    // Last member: its destructor stops the thread before the clips go.
    audio::Decoder decoder;
};

// Lives from the first sound call (or audioInit) to audioShutdown. Never freed
// at exit, so that a decoding thread still running then finds its clips.
Mixer* mixer = nullptr;

Mixer& theMixer() {
    if (mixer == nullptr) {
        mixer = new Mixer();
        mixer->realStart = std::chrono::steady_clock::now();
    }
    return *mixer;
}

Sound* findSound(Mixer& m, int handle) {
    const int64_t index = static_cast<int64_t>(handle) - kHandleBase;
    if (index < 0 || index >= static_cast<int64_t>(m.sounds.size())) return nullptr;
    return m.sounds[index].get();
}

// The loop start to use now: a loop start at or past the end loops from the
// start.
int64_t effectiveLoopStart(const Sound& sound) {
    return sound.loopStart < sound.clip->frames ? sound.loopStart : 0;
}

// Adds frames of one voice to `out`, from its position on, following the loop.
// `fadeLeft` > 0 fades the voice out over that many frames (and plays no more
// than that). Stops early when the voice ends (sets `ended`) or reaches frames
// that are not decoded yet. Returns the frames played.
int mixVoice(const Sound& sound, Voice& voice, float* out, int count, int fadeLeft, bool& ended) {
    const Clip& clip = *sound.clip;
    const int16_t* samples = clip.samples.get();
    ended = false;
    if (fadeLeft > 0) count = std::min(count, fadeLeft);
    int done = 0;
    while (done < count) {
        const int64_t ready = std::min(clip.frames, clip.decoded.load(std::memory_order_acquire));
        if (voice.position >= ready) break; // waiting for the decoder
        const int n = static_cast<int>(std::min<int64_t>(count - done, ready - voice.position));
        const int16_t* from = samples + voice.position * 2;
        float* to = out + done * 2;
        const float scale = sound.gain / 32768.0f;
        if (fadeLeft > 0) {
            for (int i = 0; i < n; ++i) {
                const float ramp =
                    static_cast<float>(fadeLeft - done - i) / static_cast<float>(kFadeFrames);
                to[2 * i] += from[2 * i] * scale * ramp;
                to[2 * i + 1] += from[2 * i + 1] * scale * ramp;
            }
        } else {
            for (int i = 0; i < 2 * n; ++i)
                to[i] += from[i] * scale;
        }
        voice.position += n;
        done += n;
        if (voice.position >= clip.frames) {
            if (!voice.loop) {
                ended = true;
                break;
            }
            // The seam: the next frame is the loop start's, in the same buffer.
            voice.position = effectiveLoopStart(sound);
        }
    }
    return done;
}

// Moves every voice on by `frames` without mixing (no device).
void advanceVoices(Mixer& m, int64_t frames) {
    if (frames <= 0) return;
    for (auto& sound : m.sounds) {
        const int64_t length = sound->clip->frames;
        for (Voice& voice : sound->voices) {
            if (!voice.playing) continue;
            voice.position += frames;
            if (voice.position < length) continue;
            if (voice.loop) {
                const int64_t loopStart = effectiveLoopStart(*sound);
                voice.position = loopStart + (voice.position - length) % (length - loopStart);
            } else {
                voice.playing = false;
            }
        }
    }
    m.fades.clear();
}

// Without a device, the real clock moves the voices: brought up to date before
// every sound call.
void catchUp(Mixer& m) {
    if (m.drive != Drive::RealClock) return;
    const auto elapsed = std::chrono::steady_clock::now() - m.realStart;
    const int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    const int64_t frames = micros * kMixRate / 1000000;
    advanceVoices(m, frames - m.realFramesDone);
    m.realFramesDone = frames;
}

void startFade(Mixer& m, const Sound& sound, const Voice& voice) {
    if (m.fades.size() >= kMaxFades) m.fades.erase(m.fades.begin());
    m.fades.push_back(Fade{&sound, voice, kFadeFrames});
}

// Sounds that add up beyond full scale are bent smoothly toward it instead of
// being cut flat: unchanged up to the knee, then a tanh curve that leaves the
// knee with the same slope and never reaches 1.
float limit(float sample) {
    constexpr float kKnee = 0.8f;
    const float size = std::fabs(sample);
    if (size <= kKnee) return sample;
    const float bent = kKnee + (1.0f - kKnee) * std::tanh((size - kKnee) / (1.0f - kKnee));
    return std::copysign(bent, sample);
}

void renderLocked(Mixer& m, float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    bool ended = false;
    for (auto& sound : m.sounds) {
        for (Voice& voice : sound->voices) {
            if (!voice.playing) continue;
            // Without a device tunes are decoded only once something mixes them.
            if (!sound->clip->queued.load(std::memory_order_relaxed)) {
                m.decoder.request(sound->clip.get(), true);
            }
            mixVoice(*sound, voice, out, frames, 0, ended);
            if (ended) voice.playing = false;
        }
    }
    for (auto fade = m.fades.begin(); fade != m.fades.end();) {
        const int wanted = std::min(frames, fade->framesLeft);
        const int played =
            mixVoice(*fade->sound, fade->voice, out, frames, fade->framesLeft, ended);
        fade->framesLeft -= played;
        // A fade that ran out, ended or is waiting for the decoder is over.
        if (fade->framesLeft <= 0 || played < wanted) {
            fade = m.fades.erase(fade);
        } else {
            ++fade;
        }
    }
    for (int i = 0; i < frames * 2; ++i)
        out[i] = limit(out[i]);
}

void SDLCALL fillDeviceBuffer(void* userdata, Uint8* stream, int bytes) {
    Mixer& m = *static_cast<Mixer*>(userdata);
    std::lock_guard<std::mutex> guard(m.lock);
    renderLocked(m, reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

void closeDevice(Mixer& m) {
    if (m.device == 0) return;
    // Closing waits for a callback in progress, so no callback runs after it.
    SDL_CloseAudioDevice(m.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.device = 0;
}

bool openDevice(Mixer& m) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "duskmarrow: no sound (%s); the game runs silently\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kMixRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = kDeviceBufferFrames;
    wanted.callback = fillDeviceBuffer;
    wanted.userdata = &m;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    m.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m.device == 0) {
        std::fprintf(stderr, "duskmarrow: no sound device (%s); the game runs silently\n",
                     SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

Sound* lockedSound(Mixer& m, int handle) {
    catchUp(m);
    Sound* sound = findSound(m, handle);
    return sound != nullptr && sound->clip->readable ? sound : nullptr;
}

} // namespace

// ---- Start, stop and the fixed clock ----

bool audioInit(bool headless) {
    Mixer& m = theMixer();
    closeDevice(m);
    {
        std::lock_guard<std::mutex> guard(m.lock);
        for (auto& sound : m.sounds) {
            for (Voice& voice : sound->voices)
                voice.playing = false;
        }
        m.fades.clear();
        m.drive = Drive::FixedClock;
        m.carryMilliseconds = 0;
    }
    if (headless) return true;
    if (!openDevice(m)) {
        std::lock_guard<std::mutex> guard(m.lock);
        m.drive = Drive::RealClock;
        m.realStart = std::chrono::steady_clock::now();
        m.realFramesDone = 0;
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(m.lock);
        m.drive = Drive::Device;
        // Sounds loaded before the device opened: decode their tunes now.
        for (auto& sound : m.sounds)
            m.decoder.request(sound->clip.get(), false);
    }
    SDL_PauseAudioDevice(m.device, 0);
    return true;
}

void audioShutdown() {
    if (mixer == nullptr) return;
    closeDevice(*mixer);
    mixer->decoder.stop();
    delete mixer;
    mixer = nullptr;
}

void audioAdvance(int milliseconds) {
    if (milliseconds <= 0) return;
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (m.drive != Drive::FixedClock) return;
    const int64_t before = m.carryMilliseconds * kMixRate / 1000;
    const int64_t total = m.carryMilliseconds + milliseconds;
    const int64_t after = total * kMixRate / 1000;
    m.carryMilliseconds = total % 1000;
    advanceVoices(m, after - before);
}

// ---- The sound operations ----

int loadSound(const char* path, int maxPlays, int) {
    Mixer& m = theMixer();
    const std::string hostPath = datapath::hostPath(path);
    // Effects decode here, outside the lock, so the device never waits on a load.
    std::unique_ptr<Clip> clip = audio::openClip(hostPath);
    if (!clip->readable) datapath::reportMissing(hostPath);
    auto sound = std::make_unique<Sound>();
    sound->voices.resize(std::clamp(maxPlays, 1, kMaxPlays));
    sound->clip = std::move(clip);
    std::lock_guard<std::mutex> guard(m.lock);
    if (m.drive == Drive::Device) m.decoder.request(sound->clip.get(), false);
    m.sounds.push_back(std::move(sound));
    return kHandleBase + static_cast<int>(m.sounds.size()) - 1;
}

void playSound(int handle, int playType, int fromStart) {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Sound* sound = lockedSound(m, handle);
    if (sound == nullptr) return;
    // An idle voice, or else the one that started longest ago.
    Voice* voice = &sound->voices.front();
    for (Voice& candidate : sound->voices) {
        if (!candidate.playing) {
            voice = &candidate;
            break;
        }
        if (candidate.startOrder < voice->startOrder) voice = &candidate;
    }
    if (voice->playing) startFade(m, *sound, *voice);
    voice->playing = true;
    voice->loop = playType == PLAY_LOOP;
    voice->position = fromStart != 0 ? 0 : sound->resumeAt;
    voice->startOrder = m.nextOrder++;
    // A tune about to play jumps the decoding queue.
    if (m.drive == Drive::Device) m.decoder.request(sound->clip.get(), true);
}

void stopSound(int handle) {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Sound* sound = lockedSound(m, handle);
    if (sound == nullptr) return;
    uint64_t newest = 0;
    for (Voice& voice : sound->voices) {
        if (!voice.playing) continue;
        if (voice.startOrder > newest) {
            newest = voice.startOrder;
            sound->resumeAt = voice.position;
        }
        startFade(m, *sound, voice);
        voice.playing = false;
    }
}

int isSoundPlaying(int handle) {
    return soundstate::voices(handle) > 0 ? 1 : 0;
}

void setSoundVolume(int volume, int handle) {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Sound* sound = lockedSound(m, handle);
    if (sound != nullptr) sound->gain = audiomix::volumeGain(volume);
}

void setSoundLoopStart(int milliseconds, int handle) {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Sound* sound = lockedSound(m, handle);
    if (sound == nullptr) return;
    // The file's own frame floor(ms * rate / 1000), then the first mixed frame
    // at or after it (the same frame when the file is at the mixing rate).
    const int64_t rate = sound->clip->sourceRate;
    const int64_t sourceFrame = std::max(milliseconds, 0) * rate / 1000;
    sound->loopStart = (sourceFrame * kMixRate + rate - 1) / rate;
}

// ---- Read-only view ----

namespace soundstate {

int positionMilliseconds(int handle) {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Sound* sound = lockedSound(m, handle);
    if (sound == nullptr) return -1;
    const Voice* newest = nullptr;
    for (const Voice& voice : sound->voices) {
        if (voice.playing && (newest == nullptr || voice.startOrder > newest->startOrder)) {
            newest = &voice;
        }
    }
    if (newest == nullptr) return -1;
    // Rounded to the nearest millisecond: a whole number of milliseconds of
    // advance comes back as that number.
    return static_cast<int>((newest->position * 1000 + kMixRate / 2) / kMixRate);
}

int lengthMilliseconds(int handle) {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Sound* sound = lockedSound(m, handle);
    if (sound == nullptr) return 0;
    return static_cast<int>((sound->clip->frames * 1000 + kMixRate / 2) / kMixRate);
}

int voices(int handle) {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Sound* sound = lockedSound(m, handle);
    if (sound == nullptr) return 0;
    return static_cast<int>(std::count_if(sound->voices.begin(), sound->voices.end(),
                                          [](const Voice& voice) { return voice.playing; }));
}

} // namespace soundstate

// ---- Tests and tools ----

namespace audiomix {

float volumeGain(int volume) {
    const int clamped = std::clamp(volume, 0, 255);
    if (clamped == 0) return 0.0f;
    return static_cast<float>(clamped / 255.0);
}

void render(float* out, int frames) {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    renderLocked(m, out, frames);
}

void waitUntilDecoded(int handle) {
    Mixer& m = theMixer();
    Clip* clip = nullptr;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        Sound* sound = findSound(m, handle);
        if (sound != nullptr) clip = sound->clip.get();
    }
    // Outside the lock: the device keeps playing meanwhile.
    if (clip != nullptr) m.decoder.waitFor(clip);
}

} // namespace audiomix
