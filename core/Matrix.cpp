#include "core/Matrix.h"

#include <algorithm>

namespace snv {

void setMatrixSize(TMatrix& matrix, int rows, int columns)
{
    matrix.resize(static_cast<std::size_t>(std::max(rows, 0)));
    for (auto& row : matrix)
        row.resize(static_cast<std::size_t>(std::max(columns, 0)), 0.0);
}

} // namespace snv
