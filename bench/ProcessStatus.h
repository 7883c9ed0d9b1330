#pragma once
// What the kernel says of this process, for the memory figures of the benchmarks.
#include <fstream>
#include <string>

// A field of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:"); -1 when it is not there.
inline long StatusKb(const char *field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}
