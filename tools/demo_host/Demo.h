// What every stage of the demo host shares: the picture size, the failure
// count, stage timing with progress for long stages, and small helpers.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "vantorix/Vantorix.h"

namespace vantorix::demo {

constexpr int kWidth = 4096, kHeight = 2160;

// Records a failed check (the demo exits non-zero at the end).
void check(bool ok, const char* what);
int failureCount();

// The four characters of a format code.
std::string codeText(ResourceFormat format);

double secondsSince(std::chrono::steady_clock::time_point start);

// Runs a stage's passes and reports the best pass; a stage whose passes
// together take more than a second prints a progress dot per pass.
class StageTimer {
public:
    explicit StageTimer(const char* label) : label_(label) {}
    template <typename Pass>
    double best(int passes, Pass pass) {
        const auto stageStart = std::chrono::steady_clock::now();
        double best = 1e30;
        bool dots = false;
        for (int i = 0; i < passes; ++i) {
            const auto start = std::chrono::steady_clock::now();
            pass();
            const double t = secondsSince(start);
            if (t < best) best = t;
            if (secondsSince(stageStart) > 1.0) {
                if (!dots) std::fprintf(stderr, "  %s: working", label_);
                dots = true;
                std::fprintf(stderr, ".");
            }
        }
        if (dots) std::fprintf(stderr, " done\n");
        return best;
    }

private:
    const char* label_;
};

}  // namespace vantorix::demo
