#pragma once

// Inner loops of the biquad cascades.  Every sample of every stage is
//   y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2
// evaluated left to right, whatever the position in a chunk, so filtering in
// chunks gives the same bits as filtering in one piece.

#include <cstddef>

namespace snv::detail {

struct TBiquadCoeffs {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// x1, x2: the last two inputs; y1, y2: the last two outputs.
struct TBiquadState {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Runs G consecutive stages sample by sample with all state in locals.  The G
// recursions are independent chains, so the processor overlaps them; for G
// up to 3 the state and coefficients stay in registers.  out may equal in.
template <int G>
inline void runBiquadGroup(const TBiquadCoeffs* c, TBiquadState* st, const double* in, double* out,
                           std::size_t n)
{
    double b0[G], b1[G], b2[G], a1[G], a2[G], x1[G], x2[G], y1[G], y2[G];
#pragma GCC unroll 4
    for (int k = 0; k < G; ++k) {
        b0[k] = c[k].b0;
        b1[k] = c[k].b1;
        b2[k] = c[k].b2;
        a1[k] = c[k].a1;
        a2[k] = c[k].a2;
        x1[k] = st[k].x1;
        x2[k] = st[k].x2;
        y1[k] = st[k].y1;
        y2[k] = st[k].y2;
    }
    for (std::size_t i = 0; i < n; ++i) {
        double v = in[i];
#pragma GCC unroll 4
        for (int k = 0; k < G; ++k) {
            const double y = b0[k] * v + b1[k] * x1[k] + b2[k] * x2[k] - a1[k] * y1[k] - a2[k] * y2[k];
            x2[k] = x1[k];
            x1[k] = v;
            y2[k] = y1[k];
            y1[k] = y;
            v = y;
        }
        out[i] = v;
    }
#pragma GCC unroll 4
    for (int k = 0; k < G; ++k)
        st[k] = TBiquadState{x1[k], x2[k], y1[k], y2[k]};
}

// Stages [0, numStages) over n samples, in groups of up to three stages.
inline void runBiquadCascade(const TBiquadCoeffs* c, TBiquadState* st, std::size_t numStages,
                             const double* in, double* out, std::size_t n)
{
    std::size_t s = 0;
    while (s < numStages) {
        const std::size_t left = numStages - s;
        if (left >= 3) {
            runBiquadGroup<3>(c + s, st + s, in, out, n);
            s += 3;
        } else if (left == 2) {
            runBiquadGroup<2>(c + s, st + s, in, out, n);
            s += 2;
        } else {
            runBiquadGroup<1>(c + s, st + s, in, out, n);
            s += 1;
        }
        in = out;
    }
}

} // namespace snv::detail
