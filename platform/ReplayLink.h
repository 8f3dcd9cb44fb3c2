// A replay carried in a link: the page opened as index.html#replay= followed
// by the replay file in unpadded base64url (RFC 4648's URL alphabet, no '='),
// so that anyone can check a run from a link alone.
#pragma once

#include <string>

#include <cstddef>

#include "platform/ReplayFile.h"

namespace ReplayLink {

// The longest text decode takes: the link of the largest replay file the
// reader accepts (four characters for every three bytes, the last group
// unpadded). The page refuses a longer link before handing it to the game.
constexpr size_t kLongestText = static_cast<size_t>((ReplayFile::kLargestFile * 4 + 2) / 3);

// The text after "#replay=" for these bytes.
std::string encode(const std::string& bytes);
// The bytes the text stands for; false with one line saying why for anything
// that is not unpadded base64url (a character outside the alphabet, padding,
// a length no encoding has) or is longer than any replay.
bool decode(const std::string& text, std::string& bytes, std::string& error);

} // namespace ReplayLink
