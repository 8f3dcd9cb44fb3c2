// A replay carried in a link: the page opened as index.html#replay= followed
// by the replay file in unpadded base64url (RFC 4648's URL alphabet, no '='),
// so that anyone can check a run from a link alone.
#pragma once

#include <string>

#include <cstddef>

namespace ReplayLink {

// The longest text decode takes: no replay this game keeps comes near it (a
// whole day of play is a few hundred KiB). The page refuses a longer link
// before handing it to the game.
constexpr size_t kLongestText = 8u << 20;

// The text after "#replay=" for these bytes.
std::string encode(const std::string& bytes);
// The bytes the text stands for; false with one line saying why for anything
// that is not unpadded base64url (a character outside the alphabet, padding,
// a length no encoding has) or is longer than any replay.
bool decode(const std::string& text, std::string& bytes, std::string& error);

} // namespace ReplayLink
