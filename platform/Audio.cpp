// Sound: the game's sound handles, their voices and the mixer that plays them
// on the SDL audio device (44100 Hz stereo float).
//
// Each sound has up to three voices (its play limit); a play takes an idle
// voice or restarts the one started longest ago. Voices are moved on by
// whatever drives time:
// - the audio device's callback, which mixes them (a window with sound);
// - audioAdvance, called by a back end with no sound output as its own clock
//   moves (and by tests);
// - the real clock, read at every sound call (a window without a sound device),
//   so that the game behaves the same, only silently.
// The game thread and the device callback share the voices under one lock; the
// callback holds it only while it mixes one short buffer.
//
// Effects are decoded whole when they are loaded. A tune is streamed: each
// playing of it owns a stream that a background thread decodes a little ahead
// of it (AudioStream.h), so no tune is ever held whole and start-up never
// waits for one.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/AudioClip.h"
#include "platform/AudioDecoder.h"
#include "platform/AudioDevice.h"
#include "platform/AudioMixer.h"
#include "platform/AudioStream.h"
#include "platform/DataPath.h"
#include "platform/Platform.h"
#include "platform/SoundState.h"
#include "platform/State.h"

namespace {

using audio::Clip;
using audio::kMixRate;
using audio::Stream;

static_assert(audio::kMixRate == audiomix::kRate, "one mixing rate");

// Sound handles are numbered from here, so that a picture handle passed by
// mistake finds no sound.
constexpr int kHandleBase = 0x20000;
constexpr int kMaxPlays = 16;
// A stopped or restarted voice fades out over this many frames (about 6 ms)
// instead of being cut off with a click.
constexpr int kFadeFrames = 256;
constexpr size_t kMaxFades = 16;
// Frames the device asks for at a time (about 11.6 ms): a sound played during
// a frame is mixed into the next buffer, so this bounds how late it starts.
constexpr int kDeviceBufferFrames = 512;

struct Voice {
    bool playing = false;
    bool loop = false;
    int64_t position = 0; // next frame to play
    uint64_t startOrder = 0;
    // A tune's voice: the stream it plays from (-1: none yet) and the number
    // the stream knows this playing by.
    int stream = -1;
    uint32_t generation = 0;
    // When it was played, until its first frame goes to the device.
    bool waitingForDevice = false;
    std::chrono::steady_clock::time_point playedAt;
};

struct Sound {
    std::unique_ptr<Clip> clip;
    std::string path; // as the game named it
    std::vector<Voice> voices;
    // A tune: one stream for every voice, and one more for every voice that
    // fades out while its successor starts.
    std::vector<std::unique_ptr<Stream>> streams;
    float gain = 1.0f;
    int64_t resumeAt = 0; // where a play not from the start begins
};

// The last moments of a stopped voice, fading out.
struct Fade {
    Sound* sound;
    Voice voice;
    int framesLeft;
};

// What moves the voices: the device, audioAdvance, or the real clock.
enum class Drive { Device, Stepped, RealClock };

// What the device callback has done, for the bench.
struct DeviceRecord {
    int64_t callbacks = 0;
    int64_t frames = 0;
    int64_t cpuNanoseconds = 0;
    std::vector<double> latencies; // milliseconds, from play to device
    int64_t decodingBefore = 0;    // the decoder's time when this record began
};

// A sound the menu plays while the game's sounds are held, at the level of a
// bus the player is setting. It leaves the game's voices alone.
struct Preview {
    Sound* sound;
    int64_t position;
    float bus;
};

} // namespace

// The mixer is kept with the rest of the platform's state (State.h).
struct platform::Mixer {
    std::mutex lock;
    std::vector<std::unique_ptr<Sound>> sounds;
    std::vector<Fade> fades;
    // The player's music and effects volumes, on top of each sound's own:
    // tunes (the streamed sounds) play on the music bus, the rest on the
    // effects bus.
    float musicBus = 1.0f;
    float effectsBus = 1.0f;
    // While the game is paused its voices and fades stand still (none is
    // mixed), and only the menu's previews are heard.
    bool held = false;
    // Frames run unseen: none of the game's voices is mixed, and only
    // setSoundFrame moves them (not the device, the real clock or
    // audioAdvance).
    bool unseen = false;
    std::chrono::steady_clock::time_point unseenSince;
    std::vector<Preview> previews;
    uint64_t nextOrder = 1;
    Drive drive = Drive::Stepped;
    SDL_AudioDeviceID device = 0;
    int deviceFrames = 0; // frames per device buffer, as obtained
    DeviceRecord record;
    // audioAdvance: milliseconds past the last whole second, so that every
    // second moves the voices by exactly kMixRate frames.
    int64_t carryMilliseconds = 0;
    // Real clock without a device.
    std::chrono::steady_clock::time_point realStart;
    int64_t realFramesDone = 0;
    // When the pause began, to leave the paused time out of the real clock.
    std::chrono::steady_clock::time_point pausedAt;
    // Last member: its destructor stops the thread before the streams go.
    audio::Decoder decoder;
};

namespace {

using platform::Mixer;

// Lives from the first sound call (or the mixer's start) to audioShutdown.
Mixer& theMixer() {
    Mixer*& mixer = platform::state().mixer;
    if (mixer == nullptr) {
        mixer = new Mixer();
        mixer->realStart = std::chrono::steady_clock::now();
        mixer->record.latencies.reserve(1024);
    }
    return *mixer;
}

Sound* findSound(Mixer& m, int handle) {
    const int64_t index = static_cast<int64_t>(handle) - kHandleBase;
    if (index < 0 || index >= static_cast<int64_t>(m.sounds.size())) return nullptr;
    return m.sounds[index].get();
}

// ---- Streams of tunes ----

bool streamInUse(const Mixer& m, const Sound& sound, int index) {
    for (const Voice& voice : sound.voices) {
        if (voice.stream == index) return true;
    }
    for (const Fade& fade : m.fades) {
        if (fade.sound == &sound && fade.voice.stream == index) return true;
    }
    return false;
}

void dropStream(Sound& sound, Voice& voice) {
    if (voice.stream < 0) return;
    sound.streams[voice.stream]->release();
    voice.stream = -1;
}

void dropFade(Mixer& m, std::vector<Fade>::iterator fade) {
    dropStream(*fade->sound, fade->voice);
    m.fades.erase(fade);
}

// Gives a tune's voice a stream that starts at its position.
void startStream(Mixer& m, Sound& sound, Voice& voice) {
    dropStream(sound, voice);
    int index = -1;
    for (int i = 0; i < static_cast<int>(sound.streams.size()) && index < 0; ++i) {
        if (!streamInUse(m, sound, i)) index = i;
    }
    if (index < 0) {
        // Every stream is taken by fading voices: the oldest fade ends now.
        for (auto fade = m.fades.begin(); fade != m.fades.end(); ++fade) {
            if (fade->sound == &sound && fade->voice.stream >= 0) {
                index = fade->voice.stream;
                fade->voice.stream = -1;
                m.fades.erase(fade);
                break;
            }
        }
    }
    if (index < 0) return;
    voice.stream = index;
    voice.generation = sound.streams[index]->start(voice.position, voice.loop);
    m.decoder.wake();
}

// ---- Mixing ----

// Adds frames of one voice to `out`, from its position on, following the loop.
// `fadeLeft` > 0 fades the voice out over that many frames (and plays no more
// than that). Stops early when the voice ends (sets `ended`) or, for a tune,
// reaches frames that are not decoded yet. Returns the frames played.
int mixVoice(Sound& sound, Voice& voice, float* out, int count, int fadeLeft, bool& ended,
             float bus) {
    const Clip& clip = *sound.clip;
    ended = false;
    if (fadeLeft > 0) count = std::min(count, fadeLeft);
    const float scale = sound.gain * bus / 32768.0f;
    int done = 0;
    while (done < count) {
        const int16_t* from = nullptr;
        int n = 0;
        Stream* stream = nullptr;
        if (clip.streamed) {
            if (voice.stream < 0) break; // no stream: waiting for one
            stream = sound.streams[voice.stream].get();
            int64_t at = 0;
            n = stream->peek(voice.generation, count - done, &from, &at, &ended);
            if (n == 0) break; // ended, or waiting for the decoder
            voice.position = at + n;
        } else {
            const int64_t length = clip.length();
            n = static_cast<int>(std::min<int64_t>(count - done, length - voice.position));
            from = clip.samples.get() + voice.position * 2;
            voice.position += n;
            if (voice.position >= length) {
                if (voice.loop) {
                    // The seam: the next frame is the loop start's, in the same buffer.
                    voice.position = clip.effectiveLoopStart();
                } else {
                    ended = true;
                }
            }
        }
        float* to = out + done * 2;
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
        // Only now may the decoder have the block back.
        if (stream != nullptr) stream->consume(n);
        done += n;
        if (ended) break;
    }
    return done;
}

// Moves every voice on by `frames` without mixing (no device). A tune's voice
// leaves its stream, which no longer matches its position; mixing it again
// starts a fresh one.
void advanceVoices(Mixer& m, int64_t frames) {
    if (frames <= 0) return;
    for (auto& sound : m.sounds) {
        const int64_t length = sound->clip->length();
        for (Voice& voice : sound->voices) {
            if (!voice.playing) continue;
            dropStream(*sound, voice);
            voice.position += frames;
            if (voice.position < length) continue;
            if (voice.loop) {
                const int64_t loopStart = sound->clip->effectiveLoopStart();
                voice.position = loopStart + (voice.position - length) % (length - loopStart);
            } else {
                voice.playing = false;
            }
        }
    }
    while (!m.fades.empty())
        dropFade(m, m.fades.begin());
}

// Without a device, the real clock moves the voices: brought up to date before
// every sound call.
void catchUp(Mixer& m) {
    if (m.drive != Drive::RealClock || m.unseen) return;
    const auto elapsed = std::chrono::steady_clock::now() - m.realStart;
    const int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    const int64_t frames = micros * kMixRate / 1000000;
    advanceVoices(m, frames - m.realFramesDone);
    m.realFramesDone = frames;
}

void startFade(Mixer& m, Sound& sound, const Voice& voice) {
    if (m.fades.size() >= kMaxFades) dropFade(m, m.fades.begin());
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

float busOf(const Mixer& m, const Sound& sound) {
    return sound.clip->streamed ? m.musicBus : m.effectsBus;
}

// The menu's previews, added to `out`; those that have ended are dropped.
void mixPreviews(Mixer& m, float* out, int frames) {
    for (auto preview = m.previews.begin(); preview != m.previews.end();) {
        const Clip& clip = *preview->sound->clip;
        const int64_t left = clip.length() - preview->position;
        const int n = static_cast<int>(std::min<int64_t>(frames, std::max<int64_t>(left, 0)));
        const int16_t* from = clip.samples.get() + preview->position * 2;
        const float scale = preview->sound->gain * preview->bus / 32768.0f;
        for (int i = 0; i < 2 * n; ++i)
            out[i] += from[i] * scale;
        preview->position += n;
        if (preview->position >= clip.length()) {
            preview = m.previews.erase(preview);
        } else {
            ++preview;
        }
    }
}

// `heard` collects the voices whose first frames went into this buffer.
void renderLocked(Mixer& m, float* out, int frames, std::vector<Voice*>* heard = nullptr) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    mixPreviews(m, out, frames);
    if (m.held || m.unseen) {
        for (int i = 0; i < frames * 2; ++i)
            out[i] = limit(out[i]);
        return;
    }
    bool ended = false;
    for (auto& sound : m.sounds) {
        for (Voice& voice : sound->voices) {
            if (!voice.playing) continue;
            // A tune's voice without a stream (played without a device, or
            // moved on by the clock) gets one at its position.
            if (sound->clip->streamed && voice.stream < 0) startStream(m, *sound, voice);
            const int played = mixVoice(*sound, voice, out, frames, 0, ended, busOf(m, *sound));
            if (played > 0 && voice.waitingForDevice && heard != nullptr) heard->push_back(&voice);
            if (ended) {
                voice.playing = false;
                dropStream(*sound, voice);
            }
        }
    }
    for (auto fade = m.fades.begin(); fade != m.fades.end();) {
        const int wanted = std::min(frames, fade->framesLeft);
        const int played = mixVoice(*fade->sound, fade->voice, out, frames, fade->framesLeft, ended,
                                    busOf(m, *fade->sound));
        fade->framesLeft -= played;
        // A fade that ran out, ended or is waiting for the decoder is over.
        if (fade->framesLeft <= 0 || played < wanted) {
            dropStream(*fade->sound, fade->voice);
            fade = m.fades.erase(fade);
        } else {
            ++fade;
        }
    }
    for (int i = 0; i < frames * 2; ++i)
        out[i] = limit(out[i]);
}

int64_t threadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void SDLCALL fillDeviceBuffer(void* userdata, Uint8* stream, int bytes) {
    const int64_t cpuBefore = threadCpuNanoseconds();
    Mixer& m = *static_cast<Mixer*>(userdata);
    std::lock_guard<std::mutex> guard(m.lock);
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    thread_local std::vector<Voice*> heard;
    heard.clear();
    renderLocked(m, reinterpret_cast<float*>(stream), frames, &heard);
    // The buffer goes to the device as this returns: that is when a sound
    // played since the last buffer is handed over.
    const auto now = std::chrono::steady_clock::now();
    for (Voice* voice : heard) {
        voice->waitingForDevice = false;
        if (m.record.latencies.size() < m.record.latencies.capacity()) {
            m.record.latencies.push_back(
                std::chrono::duration<double, std::milli>(now - voice->playedAt).count());
        }
    }
    m.record.callbacks += 1;
    m.record.frames += frames;
    m.record.cpuNanoseconds += threadCpuNanoseconds() - cpuBefore;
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
    m.deviceFrames = obtained.samples;
    return true;
}

Sound* lockedSound(Mixer& m, int handle) {
    catchUp(m);
    Sound* sound = findSound(m, handle);
    return sound != nullptr && sound->clip->readable ? sound : nullptr;
}

} // namespace

// ---- Start, stop and the steps of audioAdvance ----

namespace {

// Silences every voice and fade, and leaves the voices to audioAdvance.
void resetMixer(Mixer& m) {
    closeDevice(m);
    std::lock_guard<std::mutex> guard(m.lock);
    for (auto& sound : m.sounds) {
        for (Voice& voice : sound->voices) {
            voice.playing = false;
            dropStream(*sound, voice);
        }
    }
    while (!m.fades.empty())
        dropFade(m, m.fades.begin());
    m.previews.clear();
    m.held = false;
    m.unseen = false;
    m.drive = Drive::Stepped;
    m.carryMilliseconds = 0;
}

} // namespace

bool audioStartDevice() {
    Mixer& m = theMixer();
    resetMixer(m);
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
    }
    SDL_PauseAudioDevice(m.device, 0);
    return true;
}

void audioStartSilent() {
    resetMixer(theMixer());
}

void audioShutdown() {
    Mixer*& mixer = platform::state().mixer;
    if (mixer == nullptr) return;
    closeDevice(*mixer);
    mixer->decoder.stop();
    delete mixer;
    mixer = nullptr;
}

namespace {

// Moves the voices on by a time in milliseconds, every second by exactly
// kMixRate frames.
void advanceMilliseconds(Mixer& m, int milliseconds) {
    const int64_t before = m.carryMilliseconds * kMixRate / 1000;
    const int64_t total = m.carryMilliseconds + milliseconds;
    const int64_t after = total * kMixRate / 1000;
    m.carryMilliseconds = total % 1000;
    advanceVoices(m, after - before);
}

} // namespace

void audioAdvance(int milliseconds) {
    if (milliseconds <= 0) return;
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (m.drive != Drive::Stepped || m.unseen) return;
    advanceMilliseconds(m, milliseconds);
}

void setSoundUnseen(bool unseen) {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (unseen == m.unseen) return;
    // Without a device the real clock is brought up to date first, and the
    // time spent unseen is left out of it afterwards.
    catchUp(m);
    m.unseen = unseen;
    if (unseen) {
        m.unseenSince = std::chrono::steady_clock::now();
    } else {
        m.realStart += std::chrono::steady_clock::now() - m.unseenSince;
    }
}

void setSoundFrame(int milliseconds) {
    if (milliseconds <= 0) return;
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    if (m.unseen) advanceMilliseconds(m, milliseconds);
}

void silenceSounds() {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    for (auto& sound : m.sounds) {
        for (Voice& voice : sound->voices) {
            voice.playing = false;
            dropStream(*sound, voice);
        }
        sound->resumeAt = 0;
    }
    while (!m.fades.empty())
        dropFade(m, m.fades.begin());
    m.carryMilliseconds = 0;
}

// ---- The sound operations ----

int loadSound(const char* path, int maxPlays, int) {
    Mixer& m = theMixer();
    const std::string hostPath = datapath::hostPath(path);
    // Effects decode here, outside the lock, so the device never waits on a load.
    std::unique_ptr<Clip> clip = audio::openClip(hostPath);
    if (!clip->readable) datapath::reportMissing(hostPath);
    auto sound = std::make_unique<Sound>();
    sound->path = path != nullptr ? path : "";
    sound->voices.resize(std::clamp(maxPlays, 1, kMaxPlays));
    sound->clip = std::move(clip);
    if (sound->clip->streamed) {
        for (size_t i = 0; i < 2 * sound->voices.size(); ++i) {
            sound->streams.push_back(std::make_unique<Stream>(*sound->clip));
            m.decoder.add(sound->streams.back().get());
        }
    }
    std::lock_guard<std::mutex> guard(m.lock);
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
    if (voice->playing) {
        startFade(m, *sound, *voice);
        voice->stream = -1; // the fade plays out what it had
    }
    voice->playing = true;
    voice->loop = playType == PLAY_LOOP;
    voice->position = fromStart != 0 ? 0 : sound->resumeAt;
    voice->startOrder = m.nextOrder++;
    voice->waitingForDevice = m.drive == Drive::Device;
    voice->playedAt = std::chrono::steady_clock::now();
    // With a device a tune starts decoding at once; otherwise only when mixed.
    if (sound->clip->streamed && m.drive == Drive::Device) startStream(m, *sound, *voice);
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
        voice.stream = -1; // now the fade's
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
    sound->clip->loopStart.store((sourceFrame * kMixRate + rate - 1) / rate);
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
    return static_cast<int>((sound->clip->length() * 1000 + kMixRate / 2) / kMixRate);
}

int voices(int handle) {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    Sound* sound = lockedSound(m, handle);
    if (sound == nullptr) return 0;
    return static_cast<int>(std::count_if(sound->voices.begin(), sound->voices.end(),
                                          [](const Voice& voice) { return voice.playing; }));
}

std::string describe() {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    catchUp(m);
    std::string text;
    for (const auto& sound : m.sounds) {
        std::vector<const Voice*> playing;
        for (const Voice& voice : sound->voices) {
            if (voice.playing) playing.push_back(&voice);
        }
        if (playing.empty()) continue;
        std::sort(playing.begin(), playing.end(),
                  [](const Voice* a, const Voice* b) { return a->startOrder < b->startOrder; });
        text += sound->path;
        for (const Voice* voice : playing)
            text += " " + std::to_string(voice->position);
        text += "\n";
    }
    for (const Fade& fade : m.fades)
        text += fade.sound->path + " fading\n";
    return text;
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

void waitUntilBuffered(int handle) {
    Mixer& m = theMixer();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < giveUp) {
        m.decoder.wake(); // refill now, not at its next regular look
        {
            std::lock_guard<std::mutex> guard(m.lock);
            Sound* sound = findSound(m, handle);
            if (sound == nullptr || !sound->clip->streamed) return;
            bool all = true;
            for (const Voice& voice : sound->voices) {
                if (voice.playing && voice.stream >= 0 &&
                    !sound->streams[voice.stream]->buffered(voice.generation)) {
                    all = false;
                }
            }
            if (all) return;
        }
        // Outside the lock: the device keeps playing meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

DeviceFigures deviceFigures() {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    DeviceFigures figures;
    figures.bufferFrames = m.deviceFrames;
    figures.callbacks = m.record.callbacks;
    figures.framesMixed = m.record.frames;
    figures.mixingNanoseconds = m.record.cpuNanoseconds;
    const int64_t decoding = m.decoder.cpuNanoseconds();
    figures.decodingNanoseconds = decoding - m.record.decodingBefore;
    figures.latencies = m.record.latencies;
    m.record = DeviceRecord{};
    m.record.latencies.reserve(1024);
    m.record.decodingBefore = decoding;
    return figures;
}

} // namespace audiomix

// Holds every sound where it is while the game is paused, and lets it go on
// from there: the device goes on mixing only the menu's previews, and a game
// without a device leaves the paused time out of its sound clock.
void setSoundPaused(bool paused) {
    if (platform::state().mixer == nullptr) return;
    Mixer& m = *platform::state().mixer;
    std::lock_guard<std::mutex> guard(m.lock);
    m.held = paused;
    if (!paused) m.previews.clear();
    if (paused) {
        m.pausedAt = std::chrono::steady_clock::now();
    } else {
        m.realStart += std::chrono::steady_clock::now() - m.pausedAt;
    }
}

void setSoundBuses(float music, float effects) {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    m.musicBus = std::clamp(music, 0.0f, 1.0f);
    m.effectsBus = std::clamp(effects, 0.0f, 1.0f);
}

void previewSound(const char* name, bool onMusicBus) {
    Mixer& m = theMixer();
    std::lock_guard<std::mutex> guard(m.lock);
    const std::string wanted = name != nullptr ? name : "";
    for (auto& sound : m.sounds) {
        const std::string& path = sound->path;
        const bool named = path.size() >= wanted.size() &&
                           path.compare(path.size() - wanted.size(), wanted.size(), wanted) == 0;
        if (!named || !sound->clip->readable || sound->clip->streamed) continue;
        // One preview at a time: a quick run of changes is heard as the last.
        m.previews.clear();
        m.previews.push_back(Preview{sound.get(), 0, onMusicBus ? m.musicBus : m.effectsBus});
        return;
    }
}
