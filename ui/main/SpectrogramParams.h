#pragma once

// The spectrogram's state lives with the engine; the frame holds one.
#include "recordings/SpectrogramParams.h"
