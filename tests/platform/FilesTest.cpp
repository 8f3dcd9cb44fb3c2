// Byte-wise file reading with the game's backslash paths.
#include <cstdio>

#include "Fixture.h"

TEST(Files, ReadsSeeksAndEndsWithMinusOne) {
    // Eight bytes, both line-end characters included: offset 4 is '3' and offset 7 is the last
    // '\n'. Reading keeps '\r' as a byte of its own.
    fixture::writeText("data/grid.txt", "12\r\n34\r\n");
    const int handle = openFileForRead("data\\grid.txt", 0);
    std::remove("data/grid.txt"); // an open handle keeps its bytes
    EXPECT_EQ(readFileChar(handle), '1');
    EXPECT_EQ(readFileChar(handle), '2');
    seekFile(handle, 4, 0);
    EXPECT_EQ(readFileChar(handle), '3');
    // Offsets count from the start of the file. Counted from the current position 5, this would
    // land on the second '\r' instead of '2'.
    seekFile(handle, 1, 0);
    EXPECT_EQ(readFileChar(handle), '2');
    seekFile(handle, 7, 0);
    EXPECT_EQ(readFileChar(handle), '\n');
    EXPECT_EQ(readFileChar(handle), -1);
    EXPECT_EQ(readFileChar(handle), -1);
    seekFile(handle, 100, 0);
    EXPECT_EQ(readFileChar(handle), -1);
    seekFile(handle, 0, 0);
    EXPECT_EQ(readFileChar(handle), '1');
}

TEST(Files, BytesAboveTheAsciiRangeReadAsUnsigned) {
    // The explicit length keeps the zero byte, which would otherwise end the string. Read as a
    // signed char, 0xFF would be mistaken for the -1 of the end.
    fixture::writeText("data/high.bin", std::string("\xFF\x80\x00", 3));
    const int handle = openFileForRead("data\\high.bin", 0);
    EXPECT_EQ(readFileChar(handle), 255);
    EXPECT_EQ(readFileChar(handle), 128);
    EXPECT_EQ(readFileChar(handle), 0);
    EXPECT_EQ(readFileChar(handle), -1);
}

TEST(Files, MissingFileReadsAsEmptyAndOthersStayValid) {
    fixture::writeText("data/a.txt", "A");
    const int before = openFileForRead("data\\a.txt", 0);
    const int missing = openFileForRead("data\\no_such_map.txt", 0);
    fixture::writeText("data/b.txt", "B");
    const int after = openFileForRead("data\\b.txt", 0);
    // A missing file still gets an ordinary handle, so callers find out only by reading -1 at
    // once.
    EXPECT_GE(missing, 0);
    seekFile(missing, 3, 0);
    EXPECT_EQ(readFileChar(missing), -1);
    EXPECT_EQ(readFileChar(before), 'A');
    EXPECT_EQ(readFileChar(after), 'B');
    EXPECT_EQ(readFileChar(-1), -1);
    EXPECT_EQ(readFileChar(1 << 20), -1);
}
