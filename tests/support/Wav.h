// WAV files for the tests' sounds: 16-bit mono PCM at any rate, as the game's
// sound loader reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wav {

// The bytes of a WAV file holding these samples.
inline std::string monoPcm16(uint32_t rate, const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string bytes;
    auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    bytes += "RIFF";
    put(36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(rate, 4);
    put(rate * 2, 4); // bytes a second
    put(2, 2);        // bytes a frame
    put(16, 2);       // bits a sample
    bytes += "data";
    put(dataBytes, 4);
    for (int16_t sample : samples)
        put(static_cast<uint16_t>(sample), 2);
    return bytes;
}

} // namespace wav
