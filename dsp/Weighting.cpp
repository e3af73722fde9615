#include "dsp/Weighting.h"

#include "core/Errors.h"
#include "core/Helper.h"
#include "core/ThirdOctaveBands.h"
#include "dsp/WeightingFile.h"
#include "dsp/WeightingFormulas.h"

#include <cmath>

namespace snv {

namespace {

bool sameValue(double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); }

} // namespace

const TJSONFieldTable& TWeighting::jsonFields() const
{
    static const TJSONFieldTable table{nullptr, {
        SNV_JSON_FIELD(TWeighting, weightingLabel),
        SNV_JSON_FIELD(TWeighting, isFormula),
        SNV_JSON_FIELD(TWeighting, formulaName),
        SNV_JSON_FIELD(TWeighting, a),
        SNV_JSON_FIELD(TWeighting, b),
        SNV_JSON_FIELD(TWeighting, f1),
        SNV_JSON_FIELD(TWeighting, f2),
        SNV_JSON_FIELD(TWeighting, C),
        SNV_JSON_FIELD(TWeighting, K),
        SNV_JSON_FIELD(TWeighting, weightedThreshold),
        SNV_JSON_FIELD(TWeighting, fullName),
        SNV_JSON_FIELD(TWeighting, unitLabel),
        SNV_JSON_FIELD(TWeighting, category),
        SNV_JSON_FIELD(TWeighting, linear),
    }};
    return table;
}

void TWeighting::init(const std::string& weightingName, TMedium newMedium)
{
    weightingLabel = weightingName;
    isFormula = true;
    formulaName = "MarineMammal";
    a = 1;
    b = 1;
    f1 = 1;
    f2 = 10;
    C = 0;
    K = 0;
    weightedThreshold = 0;
    freqAttenList.clear();
    TThirdOctaveBands bands;
    bands.init(newMedium);
    for (int ind = bands.minBandInd(); ind <= bands.maxBandInd(); ++ind)
        freqAttenList.add(TFreqAtten(bands.centreFreq(ind), 0));
    fullName.clear();
    unitLabel = "dB";
    medium = newMedium;
    linear = false;
    category = "User-defined";
}

void TWeighting::deepCopy(const TWeighting& source)
{
    if (&source == this)
        return;
    weightingLabel = source.weightingLabel;
    isFormula = source.isFormula;
    formulaName = source.formulaName;
    a = source.a;
    b = source.b;
    f1 = source.f1;
    f2 = source.f2;
    C = source.C;
    K = source.K;
    weightedThreshold = source.weightedThreshold;
    if (!source.isFormula)
        freqAttenList = source.freqAttenList;
    fullName = source.fullName;
    unitLabel = source.unitLabel;
    medium = source.medium;
    linear = source.linear;
    category = source.category;
}

TWeighting& TWeighting::addAttenuation(const TFreqAtten& fa)
{
    freqAttenList.add(fa);
    return *this;
}

bool TWeighting::tableValue(double fHz, double& value) const
{
    const TFreqAttenList& p = freqAttenList;
    if (p.empty())
        return false;
    const std::size_t n = p.size();
    if (fHz <= p[0].freq) {
        value = p[0].atten;
        return true;
    }
    if (fHz >= p[n - 1].freq) {
        value = p[n - 1].atten;
        return true;
    }
    // Each point holds from the geometric mean with its lower neighbour up to
    // the one with its upper neighbour: a step, not an interpolation.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (p[i].freq <= fHz && fHz < p[i + 1].freq) {
            const double split = std::sqrt(p[i].freq * p[i + 1].freq);
            value = fHz < split ? p[i].atten : p[i + 1].atten;
            return true;
        }
    }
    return false;
}

double TWeighting::weighting(double fHz) const
{
    if (linear)
        return 0;
    if (isFormula) {
        if (medium == TMedium::Air) {
            if (weightingLabel == "A")
                return aWeightingGain(fHz);
            if (weightingLabel == "C")
                return cWeightingGain(fHz);
            return 0;
        }
        if (formulaName == "MarineMammal")
            return C + 10.0 * std::log10(marineMammalRatio(fHz, a, b, f1, f2));
        return 0;
    }
    double value = 0;
    return tableValue(fHz, value) ? value : 0;
}

double TWeighting::exposure(double fHz) const
{
    if (linear)
        return 0;
    if (!isFormula) {
        double value = 0;
        return tableValue(fHz, value) ? weightedThreshold - value : 0;
    }
    if (medium == TMedium::Air)
        return 0;
    if (formulaName == "MarineMammal")
        return K - 10.0 * std::log10(marineMammalRatio(fHz, a, b, f1, f2));
    if (weightingLabel == "A")
        return K - aWeightingGain(fHz);
    if (weightingLabel == "C")
        return K - cWeightingGain(fHz);
    return 0;
}

void TWeighting::setSeaMammalParams(double aIn, double bIn, double f1In, double f2In, double CIn,
                                    double KIn)
{
    a = aIn;
    b = bIn;
    f1 = f1In;
    f2 = f2In;
    C = CIn;
    K = KIn;
    medium = TMedium::Water;
}

void TWeighting::setAirborneParams(double aIn, double bIn, double CIn, double KIn)
{
    a = aIn;
    b = bIn;
    C = CIn;
    K = KIn;
    medium = TMedium::Air;
}

void TWeighting::setLabels(const std::string& weightingLabelIn, const std::string& fullNameIn,
                           const std::string& unitLabelIn)
{
    weightingLabel = weightingLabelIn;
    fullName = fullNameIn;
    unitLabel = unitLabelIn;
}

void TWeighting::loadDefaultWeighting(const TWeightingDefault& d)
{
    isFormula = d.isFormula;
    formulaName = d.formulaName;
    weightingLabel = d.weightingLabel;
    fullName = d.fullName;
    unitLabel = d.unitLabel;
    medium = d.medium;
    linear = d.linear;
    category = d.category;
    if (d.medium == TMedium::Air)
        setAirborneParams(d.a, d.b, d.C, d.K);
    else
        setSeaMammalParams(d.a, d.b, d.f1, d.f2, d.C, d.K);
}

TJSONValue TWeighting::toJSON() const
{
    TJSONValue json = TSNVObject::toJSON();
    json["medium"] = mediumName(medium);
    json["weightingTable"] = freqAttenList.toJSON();
    return json;
}

void TWeighting::updateFromJSON(const TJSONValue* v)
{
    if (v == nullptr)
        return;
    TSNVObject::updateFromJSON(v);
    if (const auto m = v->find("medium"); m != v->end() && m->is_string()) {
        if (const auto named = mediumFromName(m->get<std::string>()))
            medium = *named;
    }
    if (!isFormula) {
        const auto table = v->find("weightingTable");
        freqAttenList.updateFromJSON(table != v->end() ? &*table : nullptr);
    }
}

bool TWeighting::loadFromFile(const std::string& weightingFileName)
{
    try {
        const auto json = readWeightingJSON(weightingFileName);
        if (!json || !json->is_object())
            return false;
        updateFromJSON(*json);
        return true;
    } catch (const EFileError&) {
        return false;
    }
}

void TWeighting::saveToFile(const std::string& weightingFileName) const
{
    THelper::writeStringToFile(weightingFileName, weightingFileText(toJSON()));
}

bool TWeighting::operator==(const TWeighting& o) const
{
    return weightingLabel == o.weightingLabel && isFormula == o.isFormula
           && formulaName == o.formulaName && sameValue(a, o.a) && sameValue(b, o.b)
           && sameValue(f1, o.f1) && sameValue(f2, o.f2) && sameValue(C, o.C) && sameValue(K, o.K)
           && freqAttenList == o.freqAttenList && sameValue(weightedThreshold, o.weightedThreshold)
           && fullName == o.fullName && unitLabel == o.unitLabel && category == o.category
           && medium == o.medium && linear == o.linear;
}

} // namespace snv
