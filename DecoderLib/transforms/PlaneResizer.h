// The Resizer that createResizer hands out: one image scaled plane by plane
// with stb_image_resize2, each plane's output rows cut into split jobs.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

#include "transforms/StbImageResize.h"
#include "vantorix/Vantorix.h"

namespace vantorix::transforms {

// What a non-empty ResizeJob holds: one plane's resize record inside its
// PlaneResizer and the split to run. Calling it resizes that split's share
// of the plane's output rows, or does nothing when the plane built no
// samplers or the library made fewer shares than split + 1.
struct PlaneSplitJob {
    STBIR_RESIZE* plane;
    int32_t split;

    void operator()() const { resizePlaneSplit(plane, split); }
};

// A job must live inside the std::function object itself, so that making,
// copying and calling one allocates nothing: libstdc++ stores a callable
// locally when it is trivially copyable and fits its small buffer in size and
// alignment.
static_assert(std::is_trivially_copyable_v<PlaneSplitJob>, "a job is trivially copyable");
static_assert(sizeof(PlaneSplitJob) <= 2 * sizeof(void*), "a job is two words at most");
#if defined(__GLIBCXX__)
static_assert(std::__is_location_invariant<PlaneSplitJob>::value &&
                  sizeof(PlaneSplitJob) <= std::_Function_base::_M_max_size &&
                  alignof(PlaneSplitJob) <= std::_Function_base::_M_max_align &&
                  std::_Function_base::_M_max_align % alignof(PlaneSplitJob) == 0,
              "libstdc++ keeps a job in the function object's local storage");
#endif

class PlaneResizer final : public Resizer {
public:
    // See Vantorix::createResizer for the contract. Throws std::bad_alloc
    // when a plane with pixels on both sides gets no samplers (no memory, or
    // a side wider or higher than kMaxSide); what was built is freed first.
    PlaneResizer(const void* src, Size srcSize, void* dst, Size dstSize, ResourceFormat format, int splits);
    ~PlaneResizer() override;

    PlaneResizer(const PlaneResizer&) = delete;
    PlaneResizer& operator=(const PlaneResizer&) = delete;

    // Splits 0 .. splitCount() - 1 of plane 0, then of plane 1 and 2, then
    // empty jobs forever.
    ResizeJob getNext() override;

    int32_t splitCount() const { return splitCount_; }
    int32_t planeCount() const { return planeCount_; }
    // Plane k's record (k < planeCount()); its `splits` is the library's
    // share count, 0 where nothing was built.
    const STBIR_RESIZE& plane(int k) const { return planes_[k]; }

    // Largest width or height the library is given: its scale factors and
    // positions are single-precision floats, exact to 2^24.
    static constexpr uint32_t kMaxSide = 1u << 24;

private:
    int32_t nextPlane_ = 0;
    int32_t nextSplit_ = 0;
    int32_t splitCount_;
    int32_t planeCount_;
    STBIR_RESIZE planes_[3]{};
};

}  // namespace vantorix::transforms
