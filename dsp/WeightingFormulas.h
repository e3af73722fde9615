#pragma once

namespace snv {

// The closed-form weightings, f in Hz.

// A-weighting gain, dB (+2.0 dB brings 1 kHz to 0).
double aWeightingGain(double f);
// C-weighting gain, dB (+0.06 dB brings 1 kHz to 0).
double cWeightingGain(double f);
// The marine-mammal auditory function without its offset:
//   R = (x/f1)^(2a) / (((x/f1)^2 + 1)^a ((x/f2)^2 + 1)^b),  x = f/1000 (kHz);
// the weighting is C + 10 log10 R and the exposure function K - 10 log10 R.
double marineMammalRatio(double f, double a, double b, double f1kHz, double f2kHz);

} // namespace snv
