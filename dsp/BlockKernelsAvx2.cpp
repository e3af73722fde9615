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
    const double y = ((c.b0 * x + (c.b1 * s.x1 + c.b2 * s.x2)) - c.a2 * s.y2) - c.a1 * s.y1;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

} // namespace

void runFourStagesAvx2(const TBiquadCoeffs* c, TBiquadState* st, const double* in, double* out, std::size_t n)
{
    constexpr std::size_t lag = 4;          // samples between one stage and the next
    constexpr std::size_t skew = 3 * lag;   // samples between stage 0 and stage 3
    if (n < skew + 1) {
        for (int k = 0; k < 4; ++k) {
            const double* src = k == 0 ? in : out;
            for (std::size_t i = 0; i < n; ++i)
                out[i] = stepFma(c[k], st[k], src[i]);
        }
        return;
    }
    // Fill: stage k takes samples 0 .. skew - 1 - lag k; fill[k][j] is its output at j.
    double fill[3][skew] = {};
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t j = 0; j + lag * k < skew; ++j)
            fill[k][j] = stepFma(c[k], st[k], k == 0 ? in[j] : fill[k - 1][j]);

    const TLanes b0{c[0].b0, c[1].b0, c[2].b0, c[3].b0}, b1{c[0].b1, c[1].b1, c[2].b1, c[3].b1};
    const TLanes b2{c[0].b2, c[1].b2, c[2].b2, c[3].b2}, a1{c[0].a1, c[1].a1, c[2].a1, c[3].a1};
    const TLanes a2{c[0].a2, c[1].a2, c[2].a2, c[3].a2};
    TLanes x1{st[0].x1, st[1].x1, st[2].x1, st[3].x1}, x2{st[0].x2, st[1].x2, st[2].x2, st[3].x2};
    TLanes y1{st[0].y1, st[1].y1, st[2].y1, st[3].y1}, y2{st[0].y2, st[1].y2, st[2].y2, st[3].y2};
    // y3, y4: each lane's outputs of three and four steps before (lane 3's
    // are not used).
    TLanes y3{fill[0][skew - 3], fill[1][skew - 3 - lag], fill[2][skew - 3 - 2 * lag], 0.0};
    TLanes y4{fill[0][skew - 4], fill[1][skew - 4 - lag], fill[2][skew - 4 - 2 * lag], 0.0};
    // Lane k works on sample t - lag k at step t; its input is lane k - 1's
    // output of four steps before.  A step waits for the one before only
    // through a1 y1 (one multiply-add), for the one before that through a2 y2
    // and a1 y1 (two), and the input's shuffle and three multiply-adds have
    // four steps to run: one multiply-add a step bounds the loop.  Lanes move
    // by register shuffles: writing one lane through memory would stall
    // every step.
    const auto step = [&](double input) {
        const TLanes x = __builtin_shufflevector(y4, TLanes{input, input, input, input}, 4, 0, 1, 2);
        const TLanes y = ((b0 * x + (b1 * x1 + b2 * x2)) - a2 * y2) - a1 * y1;
        x2 = x1;
        x1 = x;
        y4 = y3;
        y3 = y2;
        y2 = y1;
        y1 = y;
        return y;
    };
    std::size_t t = skew;
    // Four steps a turn; lane 3's four outputs leave in one store.
    for (; t + 4 <= n; t += 4) {
        const TLanes ya = step(in[t]);
        const TLanes yb = step(in[t + 1]);
        const TLanes yc = step(in[t + 2]);
        const TLanes yd = step(in[t + 3]);
        const TLanes ab = __builtin_shufflevector(ya, yb, 3, 7, 3, 7);
        const TLanes cd = __builtin_shufflevector(yc, yd, 3, 7, 3, 7);
        const TLanes lane3 = __builtin_shufflevector(ab, cd, 0, 1, 4, 5);
        __builtin_memcpy(out + t - skew, &lane3, sizeof lane3);
    }
    for (; t < n; ++t)
        out[t - skew] = step(in[t])[3];
    for (int k = 0; k < 4; ++k)
        st[k] = {x1[k], x2[k], y1[k], y2[k]};

    // Drain: stage k still owes its last lag k samples; their inputs are
    // stage k - 1's last four outputs of the loop, then what stage k - 1 drained.
    double drained[skew] = {};
    std::size_t count = 0;
    for (std::size_t k = 1; k < 4; ++k) {
        double next[skew];
        next[0] = stepFma(c[k], st[k], y4[k - 1]);
        next[1] = stepFma(c[k], st[k], y3[k - 1]);
        next[2] = stepFma(c[k], st[k], y2[k - 1]);
        next[3] = stepFma(c[k], st[k], y1[k - 1]);
        for (std::size_t j = 0; j < count; ++j)
            next[j + lag] = stepFma(c[k], st[k], drained[j]);
        count += lag;
        for (std::size_t j = 0; j < count; ++j)
            drained[j] = next[j];
    }
    for (std::size_t j = 0; j < count; ++j)
        out[n - count + j] = drained[j];
}

} // namespace snv::detail
