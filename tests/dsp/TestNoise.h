#pragma once

// Reproducible Gaussian noise for the filter and kernel tests.

#include <cstddef>
#include <random>
#include <vector>

namespace snv::test {

inline std::vector<double> gaussianNoise(std::size_t n, unsigned seed, double sigma = 0.3)
{
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist(0.0, sigma);
    std::vector<double> x(n);
    for (double& v : x)
        v = dist(gen);
    return x;
}

} // namespace snv::test
