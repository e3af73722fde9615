#pragma once

#include "dsp/Weighting.h"
#include "ui/project/LevelSeries.h"

#include <vector>

namespace snv {

class ILongSteps;
class THydrophones;

// The level traces of every calibrated recorder under the weighting (a copy:
// the workers read it while window messages run), read on workers (the
// recorders side by side, each on its share of the cores) behind a step
// per recorder ("Reading <id> levels.") while the window stays live; spare
// traces of an earlier reading are filled again.  A cancel stops the
// reading: the traces keep what they have.
std::vector<TRecorderLevels> readRecorderLevels(const THydrophones& phones, TWeighting weighting,
                                                std::vector<TRecorderLevels> spare, ILongSteps& steps);

} // namespace snv
