// The vector layer: the four vector types and the inline operations on them
// that every kernel of the module is written with. Include this header;
// `using namespace vantorix::simd;` inside a kernel's source is fine.
//
// Types (VectorTypes.h):
//   Float4  4 × f32             Int128  16×8, 8×16, 4×32 or 2×64-bit lanes
//   Float8  8 × f32             Int256  two Int128 halves
// Lanes count from the least significant end (the lowest address in memory),
// through the low half and on into the high half of the 256-bit types.
//
// Conventions:
// - Operations are force-inlined functions on vectors passed and returned by
//   value; a memory operand is a plain pointer of any alignment. Each
//   declaration states its per-lane result, edges included (wrapping or
//   saturation, rounding, lane order, NaN and signed zeros, control values).
// - One name serves both widths where the operation exists at both, chosen by
//   the argument types. Where the arguments cannot tell the widths apart the
//   result type is the template argument: load<Float8>(p), broadcast<Float4>(x),
//   broadcast16<Int256>(x), widen16To32<Int256>(v), bitCast<Float8>(i).
// - The target processor has AVX: 256-bit float instructions, but integer
//   instructions on 128 bits only (up to SSE4.1). Float8 operations are single
//   AVX instructions. Int256 operations are composed: most act on the two
//   128-bit halves independently (VectorHalves.h), so packs, unpacks and byte
//   shuffles never move data across the halves; the widenings fill the low
//   half from input lanes 0–3 and the high half from lanes 4–7; permutes
//   across the halves use float-domain moves (Permutes.h); gathers go lane by
//   lane (Gathers.h). mulLow16 and mulHigh16 are defined lane by lane or in
//   groups of four lanes; one 128-bit multiply per half gives exactly those
//   lanes, so that is what they use. Nothing compiles to an instruction above
//   AVX, and no operation leaves a call in optimised code.
// - Costs: an Int256 operation on halves is two 128-bit instructions plus the
//   moves between the halves (vextractf128/vinsertf128), so a chain of integer
//   work is cheapest on Int128 values. Permutes with constant selectors fold
//   to a few instructions; run-time selectors of permuteHalves and permute64
//   cost a few dozen. A gather costs about three instructions per lane (the
//   index moved to a general register, a scalar load, a lane insert); the
//   masked form adds a test and branch per lane.
//
// Families and where they live:
//   VectorMemory.h       load<V>, store, loadUnaligned, loadLow32, loadLow64,
//                        storeLow32, storeLow64, storeHigh64, storeFirst,
//                        firstLane32, extractLane32, firstLane64,
//                        broadcastLoad, broadcastHalfLoad
//   VectorHalves.h       lowHalf, highHalf, extractHalf, combineHalves,
//                        storeHalves
//   VectorSet.h          zero<V>, setLow32, broadcast8, broadcast16<V>,
//                        broadcast32<V>, broadcast<V>, setLanes8, setLanes16,
//                        setLanes32, set64
//   FloatOps.h           add, sub, mul, div, min, max, roundDown,
//                        reciprocalApprox, cmpLt, cmpGt, cmpEq (Float8),
//                        bitAnd/bitOr/bitXor, bitAndNot,
//                        unpackLo, unpackHi, moveHighToLow, moveLowToHigh,
//                        shuffleInHalves, permuteInHalves, blendLanes
//   VectorConversions.h  toFloat, toIntRound, toIntTrunc, truncateToInt32
//                        (scalar), widen8To16, widen16To32<V>, widenU16To32
//   IntOps.h             add16, add32, sub8, sub16, sub32, addSat16, subSat16,
//                        min16, max16, min32, max32, minU8, minU16,
//                        averageU16, abs16, sign8, sign32, mulLow16, mulLow32,
//                        mulHigh16, mulHighRound16, shiftLeft16/32<N>,
//                        shiftRight16/32<N>, shiftRightArith16/32<N>,
//                        shiftRightArith32 (run-time count), bitAnd, bitOr,
//                        bitXor, allZero, cmpGt8, cmpLt8, cmpGt16
//   IntLaneMoves.h       packSat32To16, packUSat32To16, packUSat16To8,
//                        unpackLo8, unpackHi8, unpackLo16, unpackHi16,
//                        unpackLo32, unpackHi32, unpackLo64, unpackHi64,
//                        insertLane32, blend16<Mask>, shuffleBytes, blendBytes
//   Permutes.h           permuteHalves (run-time and <Selector>), permute64,
//                        permute32
//   Gathers.h            gather32, gatherAdjacent32, gatherMasked32
//   LaneView.h           LaneView128, LaneView256, toLanes
//   VectorTypes.h        bitCast<V>
//   Operators.h          + − × / on Float4 and Float8 (a float operand
//                        broadcast), & | ^ on every type
//
// The shared 8-lane constants filled at load (VecZero, VecHalf, …) are in
// VectorConstants.h, included here as well.
#pragma once

#include "simd/FloatOps.h"
#include "simd/Gathers.h"
#include "simd/IntLaneMoves.h"
#include "simd/IntOps.h"
#include "simd/LaneView.h"
#include "simd/Operators.h"
#include "simd/Permutes.h"
#include "simd/VectorConstants.h"
#include "simd/VectorConversions.h"
#include "simd/VectorHalves.h"
#include "simd/VectorMemory.h"
#include "simd/VectorSet.h"
#include "simd/VectorTypes.h"
