#pragma once

#include <vector>

namespace snv {

// Rows of doubles: level-file spectra are [band index][period], spectrogram
// images [frame][frequency bin].  Rows may differ in length.
using TMatrix = std::vector<std::vector<double>>;

// Makes the matrix rows x columns, all rows the same length; new elements are
// 0, existing ones are kept where they still fit.
void setMatrixSize(TMatrix& matrix, int rows, int columns);

} // namespace snv
