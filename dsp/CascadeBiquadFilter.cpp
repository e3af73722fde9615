#include "dsp/CascadeBiquadFilter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace snv {

namespace {

void checkShape(const TCascadeBiquadDef& def)
{
    const auto n = static_cast<std::size_t>(def.numBiquads);
    if (def.numBiquads < 0 || def.B.size() != 3 || def.A.size() != 3)
        throw std::invalid_argument("Malformed filter cascade definition.");
    for (int k = 0; k < 3; ++k)
        if (def.B[k].size() < n || def.A[k].size() < n)
            throw std::invalid_argument("Malformed filter cascade definition.");
}

void checkSpans(std::span<const double> x, std::span<double> result)
{
    if (x.size() != result.size())
        throw std::invalid_argument("Filter input and output differ in length.");
    if (x.empty() || x.data() == result.data())
        return;
    const double* xb = x.data();
    const double* xe = xb + x.size();
    const double* rb = result.data();
    const double* re = rb + result.size();
    if (xb < re && rb < xe)
        throw std::invalid_argument("Filter output overlaps its input.");
}

} // namespace

TCascadeBiquadFilter::TCascadeBiquadFilter(std::optional<TCascadeBiquadDef> aDef)
    : def_(aDef ? std::move(*aDef) : TCascadeBiquadDef())
{
    if (def_.numBiquads == 0 && def_.B.empty() && def_.A.empty())
        return;
    checkShape(def_);
    const auto n = static_cast<std::size_t>(def_.numBiquads);
    coeffs_.resize(n);
    for (std::size_t s = 0; s < n; ++s) {
        const double a0 = def_.A[0][s];
        if (a0 == 0.0 || !std::isfinite(a0))
            throw std::invalid_argument("Filter stage " + std::to_string(s) +
                                        " has no usable leading denominator coefficient.");
        auto norm = [a0](double v) { return a0 == 1.0 ? v : v / a0; };
        coeffs_[s] = {norm(def_.B[0][s]), norm(def_.B[1][s]), norm(def_.B[2][s]),
                      norm(def_.A[1][s]), norm(def_.A[2][s])};
    }
    state_.assign(n, {});
    stateSingle_.assign(n, {});
}

std::size_t TCascadeBiquadFilter::stageIndex(int ind) const
{
    if (ind < 0 || ind >= def_.numBiquads)
        throw std::out_of_range("Filter stage " + std::to_string(ind) + " does not exist.");
    return static_cast<std::size_t>(ind);
}

void TCascadeBiquadFilter::applyCascadeFilter(std::span<const double> x, std::span<double> result)
{
    checkSpans(x, result);
    if (coeffs_.empty()) {
        if (x.data() != result.data())
            std::copy(x.begin(), x.end(), result.begin());
        return;
    }
    detail::runBiquadCascade(coeffs_.data(), state_.data(), coeffs_.size(), x.data(), result.data(),
                             x.size());
}

std::vector<double> TCascadeBiquadFilter::applyCascadeFilter(std::span<const double> x)
{
    std::vector<double> result(x.size());
    applyCascadeFilter(x, result);
    return result;
}

void TCascadeBiquadFilter::applyFilterInPlace(std::span<const double> x, int ind,
                                              std::span<double> result)
{
    const std::size_t s = stageIndex(ind);
    checkSpans(x, result);
    detail::runStage(coeffs_[s], state_[s], x.data(), result.data(), x.size());
}

std::vector<double> TCascadeBiquadFilter::applyFilter(std::span<const double> x, int ind)
{
    std::vector<double> result(x.size());
    applyFilterInPlace(x, ind, result);
    return result;
}

std::vector<float> TCascadeBiquadFilter::applyFilter(std::span<const float> x, int ind)
{
    const std::size_t s = stageIndex(ind);
    const detail::TBiquadCoeffs c = coeffs_[s];
    detail::TBiquadState st = stateSingle_[s];
    std::vector<float> result(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const float y = static_cast<float>(detail::biquadStep(c, st, x[i]));
        st.y1 = y;  // the recursion runs on the stored, rounded output
        result[i] = y;
    }
    stateSingle_[s] = st;
    return result;
}

} // namespace snv
