#include "dsp/FreqAtten.h"

#include <cmath>

namespace snv {

namespace {

// NaN equals NaN here: two tables read from the same file compare equal.
bool sameOrBothNaN(double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); }

} // namespace

bool TFreqAtten::operator==(const TFreqAtten& other) const
{
    return sameOrBothNaN(freq, other.freq) && sameOrBothNaN(atten, other.atten);
}

const TJSONFieldTable& TFreqAtten::jsonFields() const
{
    static const TJSONFieldTable table{nullptr, {
        SNV_JSON_FIELD(TFreqAtten, freq),
        SNV_JSON_FIELD(TFreqAtten, atten),
    }};
    return table;
}

TJSONValue TFreqAttenList::toJSON() const
{
    TJSONValue array = TJSONValue::array();
    for (const TFreqAtten& point : points_)
        array.push_back(point.toJSON());
    return array;
}

void TFreqAttenList::updateFromJSON(const TJSONValue* v)
{
    points_.clear();
    if (v == nullptr || !v->is_array())
        return;
    for (const TJSONValue& element : *v) {
        if (!element.is_object())
            continue;
        TFreqAtten point;
        point.updateFromJSON(element);
        points_.push_back(point);
    }
}

} // namespace snv
