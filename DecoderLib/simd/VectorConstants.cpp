// The shared 8-lane constants, filled while the module loads: every constant
// has an initialiser of its own that copies its 32 bytes from read-only data
// (VecZero is cleared). None depends on another, so they may run in any order. The globals have hidden visibility and
// are not exported from the module.
#include "simd/VectorConstants.h"

#include <cstdint>

#include "simd/VectorMemory.h"

namespace vantorix::simd {

namespace {

template <class T>
struct alignas(32) Broadcast8 {
    T lanes[8];
};

constexpr Broadcast8<float> lanesOf(float x) { return {{x, x, x, x, x, x, x, x}}; }
constexpr Broadcast8<int32_t> lanesOf(int32_t x) { return {{x, x, x, x, x, x, x, x}}; }

constexpr auto kOneInt = lanesOf(int32_t{1});
constexpr auto kGatherAll = lanesOf(int32_t(0xff000000u));
constexpr auto kMinusHalf = lanesOf(-0.5f);
constexpr auto kHalf = lanesOf(0.5f);
constexpr auto kOne = lanesOf(1.0f);
constexpr auto kFour = lanesOf(4.0f);
constexpr auto kLutLastInterpIndex = lanesOf(32766.0f);
constexpr auto kLutLastIndex = lanesOf(32767.0f);
constexpr auto kMax16 = lanesOf(65535.0f);
constexpr auto kSaturationEpsilon = lanesOf(0.0001f);
// IEEE division rounds the exact quotient once, to nearest.
constexpr auto kRangeExpandScale = lanesOf(256.0f / 219.0f);
constexpr auto kRangeExpandOffset = lanesOf(-16.0f / 219.0f);
constexpr auto kLut3DInputMax = lanesOf(0.9999f);
constexpr auto kMax8 = lanesOf(255.0f);
constexpr auto kTwoTo31 = lanesOf(2147483648.0f);

}  // namespace

Float8 VecZero = Float8{_mm256_setzero_ps()};
Int256 VecOneInt = load<Int256>(kOneInt.lanes);
Int256 VecGatherAll = load<Int256>(kGatherAll.lanes);
Float8 VecMinusHalf = load<Float8>(kMinusHalf.lanes);
Float8 VecHalf = load<Float8>(kHalf.lanes);
Float8 VecOne = load<Float8>(kOne.lanes);
Float8 VecFour = load<Float8>(kFour.lanes);
Float8 VecLutLastInterpIndex = load<Float8>(kLutLastInterpIndex.lanes);
Float8 VecLutLastIndex = load<Float8>(kLutLastIndex.lanes);
Float8 VecMax16 = load<Float8>(kMax16.lanes);
Float8 VecSaturationEpsilon = load<Float8>(kSaturationEpsilon.lanes);
Float8 VecRangeExpandScale = load<Float8>(kRangeExpandScale.lanes);
Float8 VecRangeExpandOffset = load<Float8>(kRangeExpandOffset.lanes);
Float8 VecLut3DInputMax = load<Float8>(kLut3DInputMax.lanes);
Float8 VecMax8 = load<Float8>(kMax8.lanes);
Float8 VecTwoTo31 = load<Float8>(kTwoTo31.lanes);

}  // namespace vantorix::simd
