#pragma once

// Inner loops of the biquad cascades.  Every sample of every stage is
//   y = ((b1 x1 + b2 x2) - a2 y2 - a1 y1) + b0 x
// evaluated in that order wherever the sample lies in a chunk, so filtering in
// chunks gives the same bits as filtering in one piece.  The order keeps the
// newest values (y1 and the input) last, which shortens the chain of
// dependent operations from one sample to the next.

#include <cstddef>

namespace snv::detail {

struct TBiquadCoeffs {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// x1, x2: the last two inputs; y1, y2: the last two outputs.
struct TBiquadState {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

inline double biquadStep(const TBiquadCoeffs& c, TBiquadState& s, double x)
{
    const double y = ((c.b1 * s.x1 + c.b2 * s.x2) - c.a2 * s.y2 - c.a1 * s.y1) + c.b0 * x;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

// One stage over n samples with its state in locals.  out may equal in.
inline void runStage(const TBiquadCoeffs& c, TBiquadState& st, const double* in, double* out, std::size_t n)
{
    const TBiquadCoeffs k = c;
    TBiquadState s = st;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = biquadStep(k, s, in[i]);
    st = s;
}

// Two doubles processed by one SSE2 instruction; each lane rounds exactly as
// the scalar code does.
using TPair = double __attribute__((vector_size(16)));

// NS (2 to 4) consecutive stages in one pass, stage k running k samples behind
// stage 0, so that the stages of one step are independent and two of them
// share each vector instruction.  The first NS - 1 samples of the chunk fill
// the skew and the last NS - 1 drain it, both in scalar code.  out may equal
// in (every sample is read before its position is written).
template <int NS>
void runSkewedBlock(const TBiquadCoeffs* c, TBiquadState* st, const double* in, double* out, std::size_t n)
{
    static_assert(NS >= 2 && NS <= 4);
    constexpr std::size_t skew = NS - 1;
    if (n < NS) {
        for (int k = 0; k < NS; ++k)
            runStage(c[k], st[k], k == 0 ? in : out, out, n);
        return;
    }

    // Fill: stage k takes samples 0 .. skew - 1 - k; fill[k][j] is its output at j.
    double fill[NS][NS] = {};
    for (std::size_t k = 0; k < skew; ++k)
        for (std::size_t j = 0; j + k < skew; ++j)
            fill[k][j] = biquadStep(c[k], st[k], k == 0 ? in[j] : fill[k - 1][j]);

    // Stages NS .. 3 of the vectors are idle lanes with zero coefficients.
    const TBiquadCoeffs zero{};
    const TBiquadCoeffs& c2 = NS > 2 ? c[2] : zero;
    const TBiquadCoeffs& c3 = NS > 3 ? c[3] : zero;
    TBiquadState idle{};
    TBiquadState& s2 = NS > 2 ? st[2] : idle;
    TBiquadState& s3 = NS > 3 ? st[3] : idle;

    const TPair b0A{c[0].b0, c[1].b0}, b1A{c[0].b1, c[1].b1}, b2A{c[0].b2, c[1].b2};
    const TPair a1A{c[0].a1, c[1].a1}, a2A{c[0].a2, c[1].a2};
    const TPair b0B{c2.b0, c3.b0}, b1B{c2.b1, c3.b1}, b2B{c2.b2, c3.b2};
    const TPair a1B{c2.a1, c3.a1}, a2B{c2.a2, c3.a2};
    TPair x1A{st[0].x1, st[1].x1}, x2A{st[0].x2, st[1].x2};
    TPair y1A{st[0].y1, st[1].y1}, y2A{st[0].y2, st[1].y2};
    TPair x1B{s2.x1, s3.x1}, x2B{s2.x2, s3.x2};
    TPair y1B{s2.y1, s3.y1}, y2B{s2.y2, s3.y2};

    // Input of stage k at its first skewed sample skew - k: stage k - 1's output there.
    TPair inA{0.0, fill[0][skew - 1]};
    TPair inB{NS > 2 ? fill[1][NS > 2 ? skew - 2 : 0] : 0.0, NS > 3 ? fill[2][0] : 0.0};

    for (std::size_t t = skew; t < n; ++t) {
        inA[0] = in[t];
        const TPair yA = ((b1A * x1A + b2A * x2A) - a2A * y2A - a1A * y1A) + b0A * inA;
        x2A = x1A;
        x1A = inA;
        y2A = y1A;
        y1A = yA;
        if constexpr (NS == 2) {
            out[t - skew] = yA[1];
            inA = TPair{0.0, yA[0]};
        } else {
            const TPair yB = ((b1B * x1B + b2B * x2B) - a2B * y2B - a1B * y1B) + b0B * inB;
            x2B = x1B;
            x1B = inB;
            y2B = y1B;
            y1B = yB;
            out[t - skew] = yB[NS - 3];
            inA = TPair{0.0, yA[0]};
            inB = TPair{yA[1], yB[0]};
        }
    }

    st[0] = {x1A[0], x2A[0], y1A[0], y2A[0]};
    st[1] = {x1A[1], x2A[1], y1A[1], y2A[1]};
    s2 = {x1B[0], x2B[0], y1B[0], y2B[0]};
    s3 = {x1B[1], x2B[1], y1B[1], y2B[1]};

    // Drain: stage k still owes samples n - k .. n - 1; the first from the
    // pending input, the rest from stage k - 1's drained outputs.
    const double pending[4] = {0.0, inA[1], inB[0], inB[1]};
    double drained[NS] = {};
    std::size_t count = 0;
    for (std::size_t k = 1; k < NS; ++k) {
        double next[NS];
        next[0] = biquadStep(c[k], st[k], pending[k]);
        for (std::size_t j = 0; j < count; ++j)
            next[j + 1] = biquadStep(c[k], st[k], drained[j]);
        count += 1;
        for (std::size_t j = 0; j < count; ++j)
            drained[j] = next[j];
    }
    for (std::size_t j = 0; j < count; ++j)
        out[n - count + j] = drained[j];
}

// Stages [0, numStages) over n samples, four at a time.  out may equal in.
inline void runBiquadCascade(const TBiquadCoeffs* c, TBiquadState* st, std::size_t numStages,
                             const double* in, double* out, std::size_t n)
{
    std::size_t s = 0;
    while (s < numStages) {
        const std::size_t left = numStages - s;
        const std::size_t stages = left >= 4 ? 4 : left;
        switch (stages) {
        case 4:
            runSkewedBlock<4>(c + s, st + s, in, out, n);
            break;
        case 3:
            runSkewedBlock<3>(c + s, st + s, in, out, n);
            break;
        case 2:
            runSkewedBlock<2>(c + s, st + s, in, out, n);
            break;
        default:
            runStage(c[s], st[s], in, out, n);
            break;
        }
        s += stages;
        in = out;
    }
}

} // namespace snv::detail
