#include "FinishingState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantorix::demo {

namespace {

// The display curve: sample values 0..4095 to 0..1 with a little more
// contrast in the mid-tones (the synthetic picture is already display-like).
double display(double value) {
    const double v = std::clamp(value / 4095.0, 0.0, 1.0);
    return std::clamp(0.5 + 1.15 * (v - 0.5), 0.0, 1.0);
}

// The lookup table's index i stands for the value i / kLutScale (float
// lookups, scaled by lutScale) or for the value i itself (code lookups of
// the 8-bit and 16-bit formats, which truncate the value with lutShift 0).
constexpr float kLutScale = 8.0f;

void fillCorners(CornerTable& table, float saturation, float twist) {
    const float a = saturation, t = twist;
    const CornerEntry corners[6] = {
        {1 + 2 * a, -a + t, -a - t, 0},        // red
        {-a - t, 1 + 2 * a, -a + t, 0},        // green
        {-a + t, -a - t, 1 + 2 * a, 0},        // blue
        {-2 * a, 1 + a + t, 1 + a - t, 0},     // cyan
        {1 + a - t, -2 * a, 1 + a + t, 0},     // magenta
        {1 + a + t, 1 + a - t, -2 * a, 0},     // yellow
    };
    std::copy(std::begin(corners), std::end(corners), table.corners);
}

}  // namespace

void setCellReconstruction(ProcessingState& s, PlaneGeometry luma, PlaneGeometry chroma) {
    s.cellPhase = CellPhase::Rggb;
    s.lumaFloor = 1.0f;
    s.blackLevel = 0.0f;
    s.chromaStepX = 2;
    s.chromaStepY = 2;
    s.chromaLayout = ChromaLayout::PerCell;
    s.lumaGeometry = luma;
    s.chromaGeometry = chroma;
    // pixelWeights[pixel][cell]: pixels upper-left, upper-right, lower-left,
    // lower-right of a junction; cells lower-left, lower-right, upper-right,
    // upper-left. Each pixel weighs the cell it lies in by 9/16.
    const float w[4][4] = {{3, 1, 3, 9}, {1, 3, 9, 3}, {9, 3, 1, 3}, {3, 9, 3, 1}};
    for (ChromaWeights* weights : {&s.c1Weights, &s.c2Weights}) {
        for (int q = 0; q < 4; ++q)
            for (int c = 0; c < 4; ++c) weights->pixelWeights[q][c] = w[q][c] / 16.0f;
        for (float& site : weights->siteWeights) site = 0.25f;
    }
}

std::unique_ptr<ProcessingState> makeFinishingState(ResourceFormat format, Route route, const PipelinePlanes& planes) {
    auto s = std::make_unique<ProcessingState>();
    std::memset(s.get(), 0, sizeof(ProcessingState));

    // Colour differences C1 = B − G and C2 = R − G with Y = (R + G + B) / 3.
    s->rgbOwnWeight = 2.0f / 3.0f;
    s->rgbCrossWeight = -1.0f / 3.0f;
    s->rgbCeiling = 4095.0f;

    // Identity below 3000, then a parabola that leaves with slope 1 and
    // flattens out at 5000.
    const float threshold = 3000.0f, flat = 5000.0f, d = flat - threshold;
    s->knee = {1.0f, 0.0f, -1.0f / (2 * d), 1.0f + threshold / d, -threshold * threshold / (2 * d), threshold, 0.0f};
    s->kneeCeiling = 4095.0f;

    s->channelGains[0] = 1.08f;
    s->channelGains[1] = 1.0f;
    s->channelGains[2] = 1.12f;
    s->gainCeiling = 4095.0f;

    fillCorners(s->primaryCorners, 0.08f, 0.0f);
    fillCorners(s->secondaryCorners, 0.25f, 0.04f);
    s->blend = {1.0f / 6000.0f, 0.0f, 0.5f, 0.1f, 0.7f, 0.25f};
    s->blendBlackOffset = 0.0f;

    setCellReconstruction(*s, planes.lumaGeometry(), planes.chromaGeometry());

    s->lutShift = 0;
    s->lutScale = kLutScale;
    const FormatDescriptor descriptor = describeFormat(format);
    const bool floatValues = route == Route::Lut3DBlend || descriptor.floatingPoint();
    for (int i = 0; i < OutputLut::kEntries; ++i) {
        if (floatValues) {
            s->outputLut.values[i] = float(display(i / double(kLutScale)));
        } else {
            const double maximum = descriptor.bytesPerComponent() == 1 ? 255.0 : 65535.0;
            s->outputLut.codes[i] = uint32_t(std::lround(maximum * display(i)));
        }
    }
    if (route == Route::Lut3DBlend) s->flags = ApplyLut3D | CornerTransformBlend | InterpolateOutputLut;
    return s;
}

std::vector<float> makeLut3D() {
    constexpr int n = kLut3DSize;
    std::vector<float> lut(size_t(n) * n * n * 3);
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                const float in[3] = {r / float(n - 1), g / float(n - 1), b / float(n - 1)};
                float out[3];
                for (int c = 0; c < 3; ++c) {
                    const float x = in[c];
                    out[c] = 0.8f * x + 0.2f * x * x * (3 - 2 * x);  // a gentle S-curve
                }
                out[0] = std::min(1.0f, out[0] * 1.04f);  // warm
                out[2] = out[2] * 0.94f;
                float* node = &lut[((size_t(r) * n + g) * n + b) * 3];
                std::copy(out, out + 3, node);
            }
    return lut;
}

}  // namespace vantorix::demo
