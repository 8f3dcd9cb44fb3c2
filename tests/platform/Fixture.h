// A throw-away folder with a data/ directory of tiny pictures and files, made
// for each test program and entered as the working directory, and the headless
// platform started over it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/headless/Headless.h"

namespace fixture {

struct Rgb {
    int r, g, b;
};

// Writes a 24-bit BMP; pixels are given row by row from the top.
void writeBmp(const std::string& path, int width, int height, const std::vector<Rgb>& pixels);
void writeText(const std::string& path, const std::string& bytes);

// The folder every test of this program runs in (it holds data/).
const std::string& folder();

// 0xRRGGBB of a colour.
constexpr uint32_t rgb(int r, int g, int b) {
    return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

// Each test starts with a black back buffer, plain drawing and normal brightness.
class Platform : public ::testing::Test {
  protected:
    void SetUp() override {
        setBlendMode(0, 0);
        setDrawBrightness(255, 255, 255);
        setTransparentColor(255, 0, 255);
        drawBox(0, 0, 640, 480, makeColor(0, 0, 0), 1);
    }
    void TearDown() override {
        setBlendMode(0, 0);
        setDrawBrightness(255, 255, 255);
    }
};

} // namespace fixture
