// Silent stand-in for the mixer so that the game links until the real one lands.
#include "platform/AudioDevice.h"
#include "platform/Platform.h"
#include "platform/SoundState.h"

bool audioInit(bool) {
    return false;
}
void audioShutdown() {}
void audioAdvance(int) {}

int loadSound(const char*, int, int) {
    return -1;
}
void playSound(int, int, int) {}
void stopSound(int) {}
int isSoundPlaying(int) {
    return 0;
}
void setSoundVolume(int, int) {}
void setSoundLoopStart(int, int) {}

namespace soundstate {
int positionMilliseconds(int) {
    return -1;
}
int lengthMilliseconds(int) {
    return 0;
}
int voices(int) {
    return 0;
}
} // namespace soundstate
