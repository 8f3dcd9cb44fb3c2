// keys.conf lines, good and bad: what each binds, and which lines are named as
// problems (with their numbers) and ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/KeyBindings.h"

namespace {

// Feeds the text of a keys file to KeyBindings::parse and checks both results: the key each action
// ends up with and the line numbers reported as problems. A table row holds one text with its
// expected keys and lines, and rows that change a single key build their list from the defaults
// through with(). A second test starts from the other end and asks gameCode what the game receives
// for a pressed key. Nothing is read from disk, and the tests share only constant data.
struct Case {
    const char* what;
    std::string text;
    // Expected keys for left, right, jump, shoot, door.
    std::vector<SDL_Scancode> keys;
    // Lines count from 1, in file order. A 0 stands for the file as a whole, as in the row whose
    // text is over the size limit.
    std::vector<int> badLines;
};

const std::vector<SDL_Scancode> kDefault = {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_Z,
                                            SDL_SCANCODE_X, SDL_SCANCODE_DOWN};

// The action is used as an index, so the enum must keep the order of kDefault: with(Jump, SPACE)
// gives Left, Right, Space, X, Down.
std::vector<SDL_Scancode> with(int action, SDL_Scancode key) {
    std::vector<SDL_Scancode> keys = kDefault;
    keys[static_cast<size_t>(action)] = key;
    return keys;
}

TEST(KeyBindings, LinesGoodAndBad) {
    const Case cases[] = {
        {"empty file", "", kDefault, {}},
        {"one binding", "jump = Space\n", with(KeyBindings::Jump, SDL_SCANCODE_SPACE), {}},
        {"every action, comments, blanks, spaces and CRLF",
         "# my keys\r\n\r\n  left=A\r\nright = D\r\n\tJUMP =  w \r\nshoot = Left Shift\r\n"
         "door = s\r\n",
         {SDL_SCANCODE_A, SDL_SCANCODE_D, SDL_SCANCODE_W, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_S},
         {}},
        {"no final newline", "door = Up", with(KeyBindings::Door, SDL_SCANCODE_UP), {}},
        {"unknown action", "fly = Space\njump = J\n", with(KeyBindings::Jump, SDL_SCANCODE_J), {1}},
        {"unknown key", "jump = Hyperspace\n", kDefault, {1}},
        {"no equals sign", "jump Space\n", kDefault, {1}},
        {"empty key", "jump =\n", kDefault, {1}},
        {"a key bound twice",
         "jump = Space\nshoot = Space\n",
         with(KeyBindings::Jump, SDL_SCANCODE_SPACE),
         {2}},
        {"another action's default key", "jump = X\n", kDefault, {1}},
        {"keys kept for pause and the full screen",
         "jump = Escape\nshoot = F11\n",
         kDefault,
         {1, 2}},
        {"an action bound again takes the later key",
         "jump = J\njump = K\n",
         with(KeyBindings::Jump, SDL_SCANCODE_K),
         {}},
        {"binary bytes",
         std::string("jump = Sp\0ace\nshoot = C\n", 24),
         with(KeyBindings::Shoot, SDL_SCANCODE_C),
         {1}},
        {"huge file",
         "jump = Space\n" + std::string(KeyBindings::kMaxFileBytes, '#'),
         kDefault,
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<KeyBindings::Problem> problems;
        const KeyBindings bindings = KeyBindings::parse(c.text, &problems);
        // Indexing is unchecked, so a row needs one key for each of the kActions actions.
        for (int a = 0; a < KeyBindings::kActions; ++a)
            EXPECT_EQ(bindings.key(static_cast<KeyBindings::Action>(a)), c.keys[a])
                << "action " << a;
        std::vector<int> lines;
        for (const auto& p : problems)
            lines.push_back(p.line);
        // Comparing whole lists also catches a line reported twice or out of order.
        EXPECT_EQ(lines, c.badLines);
    }
}

// What the game reads: a bound key stands in for the action's own key, the
// key it replaced does nothing, and every other key is itself.
TEST(KeyBindings, TheGameStillSeesItsOwnKeys) {
    // Passing nullptr is allowed when the caller does not want the problems.
    const KeyBindings bindings = KeyBindings::parse("jump = Space\nleft = A\n", nullptr);
    EXPECT_EQ(bindings.gameCode(SDL_SCANCODE_SPACE), KEY_Z);
    EXPECT_EQ(bindings.gameCode(SDL_SCANCODE_A), KEY_LEFT);
    // Z and Left lost their actions to Space and A, so they must give 0, or two keys would work
    // one action.
    EXPECT_EQ(bindings.gameCode(SDL_SCANCODE_Z), 0);
    EXPECT_EQ(bindings.gameCode(SDL_SCANCODE_LEFT), 0);
    EXPECT_EQ(bindings.gameCode(SDL_SCANCODE_X), KEY_X);
    EXPECT_EQ(bindings.gameCode(SDL_SCANCODE_Q), 0x10); // Q, by its place on the keyboard
}

} // namespace
