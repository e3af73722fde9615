#pragma once

#include "core/WrappedBool.h"
#include "recordings/PeriodLevels.h"

#include <algorithm>
#include <cstddef>

namespace snv {

// Periods read together band by band: small enough for the rows read to
// stay in the cache, large enough for the loops to run long.
inline constexpr std::size_t periodBlock = 4096;

// The stored band levels of the periods from ... to - 1 that have levels, in
// blocks of consecutive periods: for every block and every band b < bands
// that the block's file holds, visit(first, b, values, calibration), where
// values (a span of floats or doubles) are the stored levels of the periods
// first, first + 1, ... and calibration is added to each.  Bands of a block
// come in rising order, blocks in rising periods.  Stops between blocks once
// cancel is set.
template <class Visit>
void forEachBandBlock(const TPeriodLevels& levels, std::size_t from, std::size_t to, std::size_t bands,
                      const TWrappedBool* cancel, Visit visit)
{
    levels.forEachPiece(from, to, [&](const TPeriodLevels::TPiece& piece) {
        if (!piece.hasLevels())
            return;
        for (std::size_t m0 = 0; m0 < piece.length; m0 += periodBlock) {
            if (isCancelled(cancel))
                return;
            const std::size_t n = std::min(periodBlock, piece.length - m0);
            for (std::size_t b = 0; b < bands; ++b) {
                const TBandRow row = piece.band(b).subrow(m0, n);
                if (!row.empty())
                    row.visit([&](auto values) { visit(piece.first + m0, b, values, piece.calibration); });
            }
        }
    });
}

} // namespace snv
