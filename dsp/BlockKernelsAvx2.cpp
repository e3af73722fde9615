// Built with AVX2 and FMA (see CMakeLists.txt); called only where the
// processor has both.
#include "dsp/BlockKernels.h"

namespace snv::detail {

#define SNV_KERNEL_NAME columnProductAvx2
#include "dsp/BlockKernels.inc"
#undef SNV_KERNEL_NAME

} // namespace snv::detail

#include "dsp/BiquadKernel.h"

namespace snv::detail {

namespace {

typedef double TLanes __attribute__((vector_size(32)));

double stepFma(const TBiquadCoeffs& c, TBiquadState& s, double x)
{
    const double y = (((c.b1 * s.x1 + c.b2 * s.x2) - c.a2 * s.y2) - c.a1 * s.y1) + c.b0 * x;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

} // namespace

void runFourStagesAvx2(const TBiquadCoeffs* c, TBiquadState* st, const double* in, double* out, std::size_t n)
{
    constexpr std::size_t skew = 3;
    if (n < 4) {
        for (int k = 0; k < 4; ++k) {
            const double* src = k == 0 ? in : out;
            for (std::size_t i = 0; i < n; ++i)
                out[i] = stepFma(c[k], st[k], src[i]);
        }
        return;
    }
    // Fill: stage k takes samples 0 .. skew - 1 - k; fill[k][j] is its output at j.
    double fill[4][4] = {};
    for (std::size_t k = 0; k < skew; ++k)
        for (std::size_t j = 0; j + k < skew; ++j)
            fill[k][j] = stepFma(c[k], st[k], k == 0 ? in[j] : fill[k - 1][j]);

    const TLanes b0{c[0].b0, c[1].b0, c[2].b0, c[3].b0}, b1{c[0].b1, c[1].b1, c[2].b1, c[3].b1};
    const TLanes b2{c[0].b2, c[1].b2, c[2].b2, c[3].b2}, a1{c[0].a1, c[1].a1, c[2].a1, c[3].a1};
    const TLanes a2{c[0].a2, c[1].a2, c[2].a2, c[3].a2};
    TLanes x1{st[0].x1, st[1].x1, st[2].x1, st[3].x1}, x2{st[0].x2, st[1].x2, st[2].x2, st[3].x2};
    TLanes y1{st[0].y1, st[1].y1, st[2].y1, st[3].y1}, y2{st[0].y2, st[1].y2, st[2].y2, st[3].y2};
    // carry[k]: the input of stage k + 1 at the next step, stage k's last
    // output; at stage k + 1's first skewed sample that is the fill's.
    // Lanes are moved with register shuffles: writing one lane through
    // memory would stall every step.
    TLanes carry{fill[0][2], fill[1][1], fill[2][0], 0.0};
    for (std::size_t t = skew; t < n; ++t) {
        const TLanes input{in[t], in[t], in[t], in[t]};
        const TLanes x = __builtin_shufflevector(carry, input, 4, 0, 1, 2);
        const TLanes y = (((b1 * x1 + b2 * x2) - a2 * y2) - a1 * y1) + b0 * x;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[t - skew] = y[3];
        carry = y;
    }
    for (int k = 0; k < 4; ++k)
        st[k] = {x1[k], x2[k], y1[k], y2[k]};

    // Drain: stage k still owes samples n - k .. n - 1; the first from the
    // pending input, the rest from stage k - 1's drained outputs.
    double drained[4] = {};
    std::size_t count = 0;
    for (std::size_t k = 1; k < 4; ++k) {
        double next[4];
        next[0] = stepFma(c[k], st[k], carry[k - 1]);
        for (std::size_t j = 0; j < count; ++j)
            next[j + 1] = stepFma(c[k], st[k], drained[j]);
        count += 1;
        for (std::size_t j = 0; j < count; ++j)
            drained[j] = next[j];
    }
    for (std::size_t j = 0; j < count; ++j)
        out[n - count + j] = drained[j];
}

} // namespace snv::detail
