#pragma once

#include "core/Medium.h"
#include "core/SNVObject.h"
#include "dsp/FreqAtten.h"
#include "dsp/WeightingDefault.h"

#include <string>

namespace snv {

// A frequency weighting: the gain in dB added to band levels at a
// frequency, and the exposure function shown by the weighting editor.  The
// gain comes from a closed formula (A, C, marine mammal), from a table of
// points, or is 0 everywhere (linear).
class TWeighting : public TSNVObject {
public:
    // Every text empty, every number 0, both switches off, in water, no table.
    TWeighting() = default;
    TWeighting(const TWeighting&) = default;
    TWeighting& operator=(const TWeighting&) = default;

    std::string weightingLabel;
    bool isFormula = false;
    // "MarineMammal" in water; "A" or "C" for the built-in air weightings.
    std::string formulaName;
    // Marine-mammal exponents, corners (kHz), weighting offset C and exposure
    // offset K (dB).
    double a = 0;
    double b = 0;
    double f1 = 0;
    double f2 = 0;
    double C = 0;
    double K = 0;
    TFreqAttenList freqAttenList;
    // Exposure offset of a table weighting, dB.
    double weightedThreshold = 0;
    std::string fullName;
    std::string unitLabel;
    std::string category;
    TMedium medium = TMedium::Water;
    bool linear = false;

    // A new user-defined marine-mammal weighting (a = b = 1, f1 = 1 kHz,
    // f2 = 10 kHz) whose table holds a 0 dB point at the exact centre of every
    // band of the medium.
    void init(const std::string& weightingName, TMedium newMedium);
    // Copies every field; the table only when the source is a table weighting.
    void deepCopy(const TWeighting& source);
    TWeighting& addAttenuation(const TFreqAtten& fa);

    // Gain, dB, at fHz.
    double weighting(double fHz) const;
    // Exposure-function value, dB, at fHz.
    double exposure(double fHz) const;

    std::string ToString() const { return weightingLabel; }
    std::string toMWString() const { return ToString(); }
    std::string todBString() const { return unitLabel; }

    void setSeaMammalParams(double aIn, double bIn, double f1In, double f2In, double CIn, double KIn);
    // f1 and f2 are left as they are.
    void setAirborneParams(double aIn, double bIn, double CIn, double KIn);
    void setLabels(const std::string& weightingLabelIn, const std::string& fullNameIn,
                   const std::string& unitLabelIn);
    // The built-in row's texts, switches and parameters; the threshold and the
    // table are left as they are.
    void loadDefaultWeighting(const TWeightingDefault& defaultWeighting);

    // The serialised fields in order, then "medium" by name and
    // "weightingTable" (also for a formula).
    TJSONValue toJSON() const override;
    // nullptr does nothing; v must be an object (EJSONError otherwise).  The
    // members present set their fields; "medium" is read when it names a
    // medium; a table weighting takes its table from "weightingTable" (none
    // empties it).
    void updateFromJSON(const TJSONValue* v) override;
    using TSNVObject::updateFromJSON;

    // Reads a weighting file into the weighting.  False, and the weighting
    // unchanged, when the file cannot be read or holds no JSON object.
    // Throws ETooManyWeightingPoints (the weighting unchanged) for a table
    // too large to read, so the caller can say why.
    bool loadFromFile(const std::string& weightingFileName);
    // Writes the weighting file: its JSON on one line and CR LF, replacing
    // the file through a temporary one.  Throws EFileError.
    void saveToFile(const std::string& weightingFileName) const;

    bool operator==(const TWeighting& other) const;

protected:
    const TJSONFieldTable& jsonFields() const override;

private:
    // The table's value at fHz; false for an empty or unsorted table.
    bool tableValue(double fHz, double& value) const;
};

} // namespace snv
