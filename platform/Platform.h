// The operations the game asks of the machine: window and frame, pictures and
// drawing, sound, keyboard, clock and chance, files. Game code calls only these;
// nothing outside platform/ includes SDL.
//
// Paths are written with a backslash ("data\\map1a.txt"); the platform maps
// them to the host's separator. A missing or unreadable picture or sound
// yields a handle that draws or plays nothing.
#pragma once

// ---- Window and frame ----
void setLogOutput(int enabled);
void setWindowMode(int windowed);
void setWindowTitle(const char* title);
// Opens the window (or the headless back buffer) and starts graphics, sound and
// keyboard input. Returns 0 on success, -1 on failure.
int platformInit();
// -2: every draw goes to the 640 x 480 back buffer, shown at presentFrame.
void setDrawTarget(int target);
// 0 while the game may go on; -1 from the moment the window is closed. While the
// window is not focused, waits inside until focus returns or the window closes.
int processMessages();
// Shows the back buffer (which keeps its content) and waits for the next tick
// of the fixed 60 frames-per-second schedule.
void presentFrame();
void platformEnd();
// The title tells the platform while it shows, so that the menu opened there
// leaves out "Back to the title".
void setTitleShown(int shown);
// After platformEnd: 1 when the game ended because the player chose "Back to
// the title" in the menu (the program then starts a fresh game), 0 otherwise.
int backToTitleAsked();

// ---- Pictures and drawing ----
void setTransparentColor(int r, int g, int b);
int loadImage(const char* path, int reserved);
int loadImageFrames(const char* path, int count, int columns, int rows, int frameWidth,
                    int frameHeight, int* handles, int reserved);
void drawImage(int x, int y, int handle, int transparent);
void drawImageMirrored(int x, int y, int handle, int transparent);
void drawImageRotated(int cx, int cy, double scale, double angle, int handle, int transparent,
                      int mirror);
void drawBox(int x1, int y1, int x2, int y2, unsigned color, int filled);
// Mode 0: plain drawing. Mode 1: alpha blending at opacity value/255.
void setBlendMode(int mode, int value);
void setDrawBrightness(int r, int g, int b);
unsigned makeColor(int r, int g, int b);
void drawText(int x, int y, const char* text, unsigned color, unsigned edgeColor);
void drawFormattedText(int x, int y, unsigned color, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// ---- Sound ----
// Play types for playSound.
constexpr int PLAY_ONCE = 1;
constexpr int PLAY_LOOP = 3;
int loadSound(const char* path, int maxPlays, int shared);
void playSound(int handle, int playType, int fromStart);
void stopSound(int handle);
int isSoundPlaying(int handle);
void setSoundVolume(int volume, int handle);
void setSoundLoopStart(int milliseconds, int handle);

// ---- Keyboard ----
// Fills all 256 bytes, indexed by DirectInput key code: 1 held, 0 up.
void readKeyboard(unsigned char* buffer);
// The DirectInput codes of the keys the game reads, and of the few others the
// platform's own screens and the tools name.
constexpr int KEY_ESCAPE = 0x01;
constexpr int KEY_RETURN = 0x1C;
constexpr int KEY_Z = 0x2C;
constexpr int KEY_X = 0x2D;
constexpr int KEY_SPACE = 0x39;
constexpr int KEY_UP = 0xC8;
constexpr int KEY_LEFT = 0xCB;
constexpr int KEY_RIGHT = 0xCD;
constexpr int KEY_DOWN = 0xD0;

// ---- Clock and chance ----
int nowMilliseconds();
// Uniform int from 0 to max, both included.
int randomInt(int max);

// ---- What the game is made of ----
// The game describes itself once, as the program starts, so that the
// platform's own screens and files name its parts as the game does (the
// menu's "Continue from 2b", a replay's file name and its timer's splits) and
// a replay is checked against the map files the rules read: the title's and
// the ending's scene codes, each scene code that starts a segment with that
// segment's short name, in the order of play, and the map files.
struct SegmentScene {
    int scene;
    const char* segment; // "1a"
};
void describeGame(int titleScene, int endingScene, const SegmentScene* scenes, int sceneCount,
                  const char* const* mapFiles, int mapFileCount);

// ---- Replays and continue ----
// What a desktop program adds outside the rules: every game recorded, replays
// played back, a game left midway continued. The scene loop tells the platform
// of every scene it is about to run, with the lives and life at that moment,
// and of its end (scene 0).
void noteScene(int scene, int lives, int life);
// The program was given a replay file to watch: it plays in place of the
// title, the title following it. Returns 0 when it cannot be played (the
// reason is said in one line on standard error).
int watchReplayFile(const char* path);
// The program was given a replay file to race: a new game starts at once in
// place of the title, its wanderer raced by the replay's as a ghost. Returns
// 0 when it cannot be raced (the reason is said in one line on standard
// error); the title then comes as usual.
int raceReplayFile(const char* path);
// Once the scene loop has ended: 0 when the program is to end; otherwise where
// the scene loop is to run again (a replay to watch, a game to continue, the
// title after a replay), and 2 when the keyboard must be refreshed once before
// it (a replay's first keys).
int nextStart(int* scene, int* lives, int* life);

// ---- The wanderer, for a ghost ----
// What a desktop program adds outside the rules: a ghost raced against. The
// wanderer's code says, just before it draws the wanderer each frame, its
// place in the segment, its place on the screen (so the view is known), the
// way it faces (1 right) and its picture (-1 while it blinks and is not
// drawn). The platform only listens: a ghost's wanderer may be drawn here,
// under the live one.
void noteWanderer(int x, int y, int screenX, int screenY, int facingRight, int picture);

// ---- Files ----
int openFileForRead(const char* path, int mode);
void seekFile(int handle, long offset, int origin);
// The byte at the read position (0-255), or -1 at the end of the file.
int readFileChar(int handle);
