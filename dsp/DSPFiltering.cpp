#include "dsp/DSP.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace snv {

namespace {

constexpr std::size_t progressStep = 5'000'000;

void checkDef(const TFilterDef& def)
{
    if (def.b.empty() || def.a.empty() || def.a[0] == 0.0)
        throw std::invalid_argument("The filter definition has no usable coefficients.");
}

std::int16_t roundToSmallInt(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<std::int16_t>(std::clamp(std::nearbyint(v), -32768.0, 32767.0));
}

void startProgress(IProgress* pb, std::size_t length)
{
    if (pb == nullptr)
        return;
    pb->setMaximum(static_cast<double>(length));
    pb->setPosition(0);
    pb->processMessages();
}

void stepProgress(IProgress* pb, std::size_t i)
{
    if (pb != nullptr && i % progressStep == 0) {
        pb->setPosition(static_cast<double>(i));
        pb->processMessages();
    }
}

// Direct form with the filter at rest.  Acc is the precision every partial
// sum is stored in.
template <typename Acc, typename In>
void directForm(const TFilterDef& def, std::span<const In> x, std::span<Acc> y, IProgress* pb)
{
    const TEVect& b = def.b;
    const TEVect& a = def.a;
    const std::size_t lb = b.size();
    const std::size_t la = a.size();
    const std::size_t taps = std::max(la, lb);
    const std::size_t n = x.size();
    const double a0 = a[0];
    startProgress(pb, n);
    const std::size_t head = std::min(n, taps);
    for (std::size_t i = 0; i < head; ++i) {
        Acc acc = static_cast<Acc>(b[0] * x[i]);
        for (std::size_t j = 1; j <= i; ++j) {
            if (j < lb)
                acc = static_cast<Acc>(acc + b[j] * x[i - j]);
            if (j < la)
                acc = static_cast<Acc>(acc - a[j] * y[i - j]);
        }
        y[i] = static_cast<Acc>(acc / a0);
    }
    for (std::size_t i = taps; i < n; ++i) {
        Acc acc = static_cast<Acc>(b[0] * x[i]);
        for (std::size_t k = 1; k < lb; ++k)
            acc = static_cast<Acc>(acc + b[k] * x[i - k]);
        for (std::size_t k = 1; k < la; ++k)
            acc = static_cast<Acc>(acc - a[k] * y[i - k]);
        y[i] = static_cast<Acc>(acc / a0);
        stepProgress(pb, i);
    }
}

// In place: x[i - k] already holds outputs, so the last inputs are kept in a
// register (h[0] the current input, h[k] the input k samples back).  Every
// coefficient of b and of a is used, whichever vector is longer.
template <typename T, typename Store>
void directFormInPlace(const TFilterDef& def, std::span<T> x, IProgress* pb, Store store)
{
    const std::size_t lb = def.b.size();
    const std::size_t la = def.a.size();
    const std::size_t terms = std::max(la, lb);
    TEVect bn(lb), an(la);
    for (std::size_t k = 0; k < lb; ++k)
        bn[k] = def.b[k] / def.a[0];
    for (std::size_t k = 0; k < la; ++k)
        an[k] = def.a[k] / def.a[0];
    std::vector<T> h(lb, T{});
    startProgress(pb, x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        for (std::size_t k = lb - 1; k > 0; --k)
            h[k] = h[k - 1];
        h[0] = x[i];
        double y = bn[0] * x[i];
        const std::size_t last = std::min(i, terms - 1);
        for (std::size_t k = 1; k <= last; ++k) {
            if (k < lb && k < la)
                y += bn[k] * h[k] - an[k] * x[i - k];
            else if (k < lb)
                y += bn[k] * h[k];
            else
                y -= an[k] * x[i - k];
        }
        x[i] = store(y);
        if (i >= lb)
            stepProgress(pb, i);
    }
}

} // namespace

std::vector<double> TDSP::applyFilter(const TFilterDef& def, std::span<const double> x)
{
    checkDef(def);
    std::vector<double> y(x.size());
    directForm<double, double>(def, x, std::span<double>(y), nullptr);
    return y;
}

std::vector<float> TDSP::applyFilter(const TFilterDef& def, std::span<const float> x, IProgress* pb)
{
    checkDef(def);
    std::vector<float> y(x.size());
    directForm<float, float>(def, x, std::span<float>(y), pb);
    return y;
}

std::vector<std::int16_t> TDSP::applyFilter(const TFilterDef& def, std::span<const std::int16_t> x)
{
    checkDef(def);
    const std::vector<float> singles(x.begin(), x.end());
    const std::vector<float> filtered = applyFilter(def, singles);
    std::vector<std::int16_t> y(x.size());
    std::transform(filtered.begin(), filtered.end(), y.begin(), [](float v) { return roundToSmallInt(v); });
    return y;
}

std::vector<float> TDSP::applyFilter3Times(const TFilterDef& def, std::span<const float> x)
{
    return applyFilter(def, applyFilter(def, applyFilter(def, x)));
}

void TDSP::applyFilterInPlaceDouble(const TFilterDef& def, std::span<double> x)
{
    checkDef(def);
    directFormInPlace(def, x, nullptr, [](double v) { return v; });
}

void TDSP::applyFilterInPlace(const TFilterDef& def, std::span<float> x, IProgress* pb)
{
    checkDef(def);
    directFormInPlace(def, x, pb, [](double v) { return static_cast<float>(v); });
}

void TDSP::applyFilterInPlace(const TFilterDef& def, std::span<std::int16_t> x, IProgress* pb)
{
    checkDef(def);
    directFormInPlace(def, x, pb, [](double v) { return roundToSmallInt(v); });
}

} // namespace snv
