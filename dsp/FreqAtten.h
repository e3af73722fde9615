#pragma once

#include "core/SNVObject.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace snv {

// One point of a table weighting: the gain atten (dB, negative attenuates)
// added at frequency freq (Hz).
class TFreqAtten : public TSNVObject {
public:
    TFreqAtten() = default;
    TFreqAtten(double freq, double atten) : freq(freq), atten(atten) {}
    TFreqAtten(const TFreqAtten&) = default;
    TFreqAtten& operator=(const TFreqAtten&) = default;

    double freq = std::numeric_limits<double>::quiet_NaN();
    double atten = std::numeric_limits<double>::quiet_NaN();

    bool operator==(const TFreqAtten& other) const;

protected:
    const TJSONFieldTable& jsonFields() const override;
};

// The points of a table weighting in insertion order (expected in rising
// frequency).
class TFreqAttenList {
public:
    std::size_t size() const { return points_.size(); }
    bool empty() const { return points_.empty(); }
    const TFreqAtten& operator[](std::size_t i) const { return points_[i]; }
    TFreqAtten& operator[](std::size_t i) { return points_[i]; }
    auto begin() const { return points_.begin(); }
    auto end() const { return points_.end(); }
    void add(const TFreqAtten& point) { points_.push_back(point); }
    void clear() { points_.clear(); }
    bool operator==(const TFreqAttenList&) const = default;

    // [{"freq": ..., "atten": ...}, ...] in list order.
    TJSONValue toJSON() const;
    // Clears the list, then appends one point per element of the array v that
    // is an object (a missing or unreadable member leaves NaN); other elements
    // are skipped.  nullptr or a value that is not an array leaves it empty.
    void updateFromJSON(const TJSONValue* v);

private:
    std::vector<TFreqAtten> points_;
};

} // namespace snv
