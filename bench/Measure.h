// The bench's measurements that run inside one process of the game: frame
// costs of a segment against the floor loop, memory in a segment, and the
// sound mixer. Each prints its figures as "key value" lines on standard
// output for the bench's driver (Bench.cpp), which runs each in a process of
// its own.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

// CPU time of the calling thread and of the whole process, in nanoseconds.
int64_t threadCpuNanoseconds();
int64_t processCpuNanoseconds();

// Runs the segment `scene` for `frames` frames of the scripted run, on the
// program's back end (BackEnd.h), then the floor loop over the same frames.
int measureFrames(int scene, int frames);
// Runs the segment in a window with sound and reports its peak memory
// (duskmarrow-bench).
int measureMemory(int scene, int frames);
// Opens the sound device and reports latency and mixing cost.
int measureSound(int seconds);

struct Summary {
    double median = 0, p99 = 0, worst = 0;
    int count = 0;
};
Summary summarise(std::vector<double> values);

} // namespace bench
