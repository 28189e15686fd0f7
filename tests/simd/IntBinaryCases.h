// Table-driven check of the two-operand integer operations: each case names a
// layer operation at one or both widths and its scalar definition over 32
// bytes of lanes. IntOpsTest.cpp defines the checks; each family's source
// instantiates them over its own table.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/simd/VectorTestSupport.h"

namespace vantorix::test {

// A value put in every lane of both operands and the value expected in every
// result lane.
struct IntEdge {
    int64_t a;
    int64_t b;
    int64_t expected;
};

struct IntBinaryCase {
    const char* name;
    int operandLaneBytes;
    int resultLaneBytes;
    Lanes (*drawA)(LaneRandom&);
    Lanes (*drawB)(LaneRandom&);
    Int128 (*op128)(Int128, Int128);  // null where the layer has no 128-bit form
    Int256 (*op256)(Int256, Int256);  // null where the layer has no 256-bit form
    // The definition over all 32 bytes; the 128-bit form must give its low 16.
    Lanes (*reference)(const Lanes&, const Lanes&);
    std::vector<IntEdge> edges;
};

class IntBinaryOp : public ::testing::TestWithParam<IntBinaryCase> {};

inline std::string caseName(const ::testing::TestParamInfo<IntBinaryCase>& info) { return info.param.name; }

template <class T>
Lanes drawLanes(LaneRandom& random) {
    return random.lanes<T>();
}

// r[i] = T(F(a[i], b[i])) over the lanes of width T: the result truncated to
// T, which wraps. (Named functions, not lambdas: GCC 12 gives lambdas nested
// in namespace-scope table initialisers colliding names.)
template <class T, int64_t (*F)(int64_t, int64_t)>
Lanes lanewise(const Lanes& a, const Lanes& b) {
    Lanes r;
    for (int i = 0; i < 32 / int(sizeof(T)); ++i) r.set<T>(i, T(F(int64_t(a.get<T>(i)), int64_t(b.get<T>(i)))));
    return r;
}

// Both operand slots of a case from one layer name: converts to the 128-bit
// or the 256-bit function type as the table field asks.
#define LAYER_OP2(op) [](auto x, auto y) { return simd::op(x, y); }
#define LAYER_OP1(op) [](auto x, auto) { return simd::op(x); }

}  // namespace vantorix::test
