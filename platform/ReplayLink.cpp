/*
 * Turns bytes into unpadded base64url text and back by passing them through a small bit buffer:
 * encode takes six bits at a time out of it, decode eight. The order of the one alphabet gives
 * each character its value, and valueOf mirrors that order by hand, so the two change together.
 * Decode refuses text whose spare bits are not zero, so no two texts stand for the same bytes.
 */
#include "platform/ReplayLink.h"

#include <cstdint>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

} // namespace

namespace ReplayLink {

std::string encode(const std::string& bytes) {
    std::string text;
    // Four characters for every three bytes, rounded up: 1 byte gives (4 + 2) / 3 = 2 characters.
    text.reserve((bytes.size() * 4 + 2) / 3);
    uint32_t bits = 0;
    int held = 0;
    for (unsigned char byte : bytes) {
        bits = (bits << 8) | byte;
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += kAlphabet[(bits >> held) & 63];
        }
    }
    // The last 2 or 4 bits are filled up with zeros on the right: the byte 0xFF gives 63 and then
    // 48, "_w".
    if (held > 0) text += kAlphabet[(bits << (6 - held)) & 63];
    return text;
}

bool decode(const std::string& text, std::string& bytes, std::string& error) {
    bytes.clear();
    if (text.empty()) {
        error = "the link holds no replay";
        return false;
    }
    if (text.size() > kLongestText) {
        error = "the link is far longer than any replay";
        return false;
    }
    // A lone character left over would hold less than a byte.
    if (text.size() % 4 == 1) {
        error = "the link is cut short or damaged";
        return false;
    }
    bytes.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        const int value = valueOf(c);
        if (value < 0) {
            error = "the link holds a character a replay link never has";
            return false;
        }
        bits = (bits << 6) | static_cast<uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    // The bits past the last byte are zero in every encoding.
    if ((bits & ((1u << held) - 1)) != 0) {
        error = "the link is cut short or damaged";
        return false;
    }
    return true;
}

} // namespace ReplayLink
