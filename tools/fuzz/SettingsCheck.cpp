/*
 * Parses arbitrary text as settings and tests the result against fixed ranges and rules, then
 * makes a round trip through format() and parse(). Bad text is no fault in itself.
 */
#include "SettingsCheck.h"

#include <vector>

#include "platform/Settings.h"

std::string checkSettingsInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Settings::Problem> problems;
    const Settings s = Settings::parse(text, &problems);
    if (s.music < 0 || s.music > Settings::kSteps || s.effects < 0 ||
        s.effects > Settings::kSteps)
        return "a volume out of range";
    // Width and height are 0 together or not at all, so the range test below need only ask about
    // the width.
    if ((s.windowWidth == 0) != (s.windowHeight == 0)) return "half a window size";
    if (s.windowWidth != 0 && (s.windowWidth < 160 || s.windowHeight < 160 ||
                               s.windowWidth > 16384 || s.windowHeight > 16384))
        return "a window size out of range";
    for (int a = 0; a < Settings::kActions; ++a) {
        if (Settings::keyReserved(s.keys[a])) return "a kept key bound";
        if (Settings::buttonReserved(s.buttons[a])) return "a kept button bound";
        // Starting at a + 1 compares each pair once and no action with itself.
        for (int b = a + 1; b < Settings::kActions; ++b) {
            if (s.keys[a] == s.keys[b]) return "two actions share a key";
            if (s.buttons[a] == s.buttons[b]) return "two actions share a button";
        }
    }
    for (const Settings::Problem& p : problems) {
        if (p.line < 0 || p.what.empty()) return "a problem without a line or words";
    }
    const std::string written = s.format();
    std::vector<Settings::Problem> again;
    // The second parse must also list no problems.
    if (Settings::parse(written, &again).format() != written || !again.empty())
        return "what would be written does not read back the same";
    return "";
}
