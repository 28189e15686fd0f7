/*
 * Codes one block into the caller's writer, with the DC predictor as the only state carried
 * between calls.
 */
#include "encoder/SingleStreamWriter.h"

#include <stdexcept>

namespace vantorix::tools {

void putSingleStreamBlock(BitWriter& out, const BlockLayout& layout, const int32_t* values, int32_t& dcPredictor) {
    // Subtracting as unsigned wraps where a signed overflow would be undefined; the category check
    // then rejects differences too large to code.
    const int32_t difference = static_cast<int32_t>(static_cast<uint32_t>(values[0]) - static_cast<uint32_t>(dcPredictor));
    const int dcCategory = magnitudeCategory(difference);
    if (dcCategory > 13) throw std::out_of_range("DC difference");
    out.put(dcCode(dcCategory));
    out.put(magnitudeBits(difference, dcCategory), dcCategory);
    dcPredictor = values[0];
    int last = 0;
    for (int p = 1; p < layout.count; ++p) {
        if (values[p] == 0) continue;
        // Position 20 after position 2 gives a run of 17: one ZRL, then a code with run 1.
        int run = p - last - 1;
        for (; run >= 16; run -= 16) out.put(zrlCode());
        const int category = magnitudeCategory(values[p]);
        if (category > 12) throw std::out_of_range("AC value");
        out.put(acCode(run, category));
        out.put(magnitudeBits(values[p], category), category);
        last = p;
    }
    out.put(eobCode());
}

}  // namespace vantorix::tools
