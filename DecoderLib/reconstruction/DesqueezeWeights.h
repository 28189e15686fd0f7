// The stored Lanczos-2 weights of the de-squeeze resampler, one filter per
// DesqueezeMode. These constants, not a recomputation, define the output.
//
// Their origin: in a group from input row `row`, output row i has its centre
// at c_i = row + (i + 0.5)·den/num − 0.5, and the input row row + k weighs
// L(d·num/den), d being its distance to c_i, with
// L(t) = sinc(t)·sinc(t/2) for |t| < 2, else 0; each row's weights are divided
// by their sum, taps with a kernel value of exactly 0 are left out, and the
// results are rounded to 5 decimals (6 for 8:5). The 9:5 filter sits one
// input row later than that rule (centres row + 1.4, 3.2, 5.0, 6.8, 8.6),
// hence its read range −2 … +12. Rounding leaves some rows not summing to
// exactly 1 (5:3 rows 0 and 2: 0.99999, row 1: 1.00001; 9:5 row 2: 0.99999),
// so a flat 65535 comes back as 65534 in those rows of 0.99999.
//
// Layout: kWeights[i][k − kFirstOffset] is the weight of input offset k in
// output row i; 0 marks an offset that the row does not use (no stored weight
// is 0). The input rows read by a call are kFirstOffset … kLastOffset.
#pragma once

namespace vantorix::reconstruction::desqueeze {

struct Filter4to3 {
    static constexpr int kDen = 4, kNum = 3, kFirstOffset = -2, kLastOffset = 5;
    static constexpr int kOffsets = kLastOffset - kFirstOffset + 1;
    static constexpr float kWeights[kNum][kOffsets] = {
        //  −2         −1         0          +1         +2         +3        +4         +5
        {-0.0293f, 0.07389f, 0.72023f, 0.29642f, -0.06124f, 0, 0, 0},
        {0, -0.00319f, -0.0445f, 0.54769f, 0.54769f, -0.0445f, -0.00319f, 0},
        {0, 0, 0, -0.06124f, 0.29642f, 0.72023f, 0.07389f, -0.0293f},
    };
};

struct Filter3to2 {
    static constexpr int kDen = 3, kNum = 2, kFirstOffset = -2, kLastOffset = 4;
    static constexpr int kOffsets = kLastOffset - kFirstOffset + 1;
    static constexpr float kWeights[kNum][kOffsets] = {
        //  −2         −1         0          +1         +2         +3         +4
        {-0.04204f, 0.09304f, 0.62324f, 0.37838f, -0.04747f, -0.00515f, 0},
        {0, -0.00515f, -0.04747f, 0.37838f, 0.62324f, 0.09304f, -0.04204f},
    };
};

struct Filter8to5 {
    static constexpr int kDen = 8, kNum = 5, kFirstOffset = -2, kLastOffset = 9;
    static constexpr int kOffsets = kLastOffset - kFirstOffset + 1;
    static constexpr float kWeights[kNum][kOffsets] = {
        // −2 … +9
        {-0.046053f, 0.101086f, 0.575803f, 0.408028f, -0.021587f, -0.017277f, 0, 0, 0, 0, 0, 0},
        {0, -0.006147f, -0.047209f, 0.300045f, 0.612984f, 0.194268f, -0.053303f, -0.000638f, 0, 0, 0, 0},
        {0, 0, 0, -0.03202f, 0.027754f, 0.504266f, 0.504266f, 0.027754f, -0.03202f, 0, 0, 0},
        {0, 0, 0, 0, -0.000638f, -0.053303f, 0.194268f, 0.612984f, 0.300045f, -0.047209f, -0.006147f, 0},
        {0, 0, 0, 0, 0, 0, -0.017277f, -0.021587f, 0.408028f, 0.575803f, 0.101086f, -0.046053f},
    };
};

struct Filter5to3 {
    static constexpr int kDen = 5, kNum = 3, kFirstOffset = -2, kLastOffset = 6;
    static constexpr int kOffsets = kLastOffset - kFirstOffset + 1;
    static constexpr float kWeights[kNum][kOffsets] = {
        //  −2         −1         0          +1         +2         +3         +4         +5         +6
        {-0.04731f, 0.10527f, 0.54727f, 0.42108f, 0, -0.02632f, 0, 0, 0},  // +2: zero tap
        {0, -0.00674f, -0.04665f, 0.25686f, 0.59307f, 0.25686f, -0.04665f, -0.00674f, 0},
        {0, 0, 0, -0.02632f, 0, 0.42108f, 0.54727f, 0.10527f, -0.04731f},  // +2: zero tap
    };
};

struct Filter9to5 {
    static constexpr int kDen = 9, kNum = 5, kFirstOffset = -2, kLastOffset = 12;
    static constexpr int kOffsets = kLastOffset - kFirstOffset + 1;
    static constexpr float kWeights[kNum][kOffsets] = {
        // −2 … +12
        {-0.00185f, -0.04701f, 0.11127f, 0.4961f, 0.43428f, 0.0475f, -0.04029f, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, -0.00776f, -0.04509f, 0.18818f, 0.53647f, 0.35737f, 0, -0.02917f, 0, 0, 0, 0, 0, 0},  // +5: zero tap
        {0, 0, 0, 0, -0.01739f, -0.03043f, 0.27262f, 0.55039f, 0.27262f, -0.03043f, -0.01739f, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, -0.02917f, 0, 0.35737f, 0.53647f, 0.18818f, -0.04509f, -0.00776f, 0, 0},  // +5: zero tap
        {0, 0, 0, 0, 0, 0, 0, 0, -0.04029f, 0.0475f, 0.43428f, 0.4961f, 0.11127f, -0.04701f, -0.00185f},
    };
};

struct Filter2to1 {
    static constexpr int kDen = 2, kNum = 1, kFirstOffset = -3, kLastOffset = 4;
    static constexpr int kOffsets = kLastOffset - kFirstOffset + 1;
    static constexpr float kWeights[kNum][kOffsets] = {
        //  −3         −2         −1        0        +1       +2       +3         +4
        {-0.00886f, -0.04194f, 0.1165f, 0.4343f, 0.4343f, 0.1165f, -0.04194f, -0.00886f},
    };
};

}  // namespace vantorix::reconstruction::desqueeze
