#pragma once

#include "core/Parallel.h"
