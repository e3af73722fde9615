#include "dsp/DSP.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace snv {

std::vector<float> TDSP::directConvolve(std::span<const float> a, std::span<const float> b)
{
    if (a.empty() || b.empty())
        return {};
    std::vector<float> r(a.size() + b.size() - 1, 0.0f);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            r[i + j] = static_cast<float>(r[i + j] + static_cast<double>(a[i]) * b[j]);
    return r;
}

TEVect TDSP::directConvolve(std::span<const double> a, std::span<const double> b)
{
    if (a.empty() || b.empty())
        return {};
    TEVect r(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            r[i + j] += a[i] * b[j];
    return r;
}

std::vector<float> TDSP::downsampleBy2(std::span<const float> v, const TFilterDef& antialiasFilter)
{
    const std::vector<float> filtered = applyFilter(antialiasFilter, v);
    std::vector<float> result(v.size() / 2);
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = filtered[2 * i];
    return result;
}

std::vector<float> TDSP::sincFilter(int /*m*/, int N, int len)
{
    if (len <= 0)
        return {};
    std::vector<float> h(static_cast<std::size_t>(len));
    for (int i = 0; i < len; ++i) {
        const double t = (-len / 2.0 + i + 1) * std::numbers::pi / N;
        const double s = t == 0.0 ? 1.0 : std::sin(t) / t;
        h[static_cast<std::size_t>(i)] = static_cast<float>(s / N);
    }
    return h;
}

std::vector<float> TDSP::upsampleBy2(std::span<const float> v)
{
    std::vector<float> d(2 * v.size(), 0.0f);
    for (std::size_t i = 0; i < v.size(); ++i)
        d[2 * i] = v[i];
    const std::vector<float> c = directConvolve(sincFilter(static_cast<int>(v.size()), 2, 31), d);
    std::vector<float> result(d.size());
    for (std::size_t j = 0; j < result.size(); ++j)
        result[j] = 2.0f * c[j + 15];
    return result;
}

void TDSP::extendBy1Sample(std::vector<double>& y)
{
    const std::size_t n = y.size();
    if (n < 2)
        throw std::invalid_argument("Extrapolation needs at least two samples.");
    y.push_back(2.0 * y[n - 1] - y[n - 2]);
}

namespace {

template <typename T>
double meanSquareOf(std::span<const T> x)
{
    if (x.empty())
        return 0.0;
    double sum = 0.0;
    for (T v : x)
        sum += static_cast<double>(v) * v;
    return sum / static_cast<double>(x.size());
}

} // namespace

double TDSP::meanSquare(std::span<const float> x)
{
    return meanSquareOf(x);
}

double TDSP::meanSquare(std::span<const double> x)
{
    return meanSquareOf(x);
}

double TDSP::rms(std::span<const float> x)
{
    return std::sqrt(meanSquare(x));
}

double TDSP::rms(std::span<const double> x)
{
    return std::sqrt(meanSquare(x));
}

} // namespace snv
