#pragma once

// TTimeRange as a Qt Test data column, declared once: test files compiled in
// one batch may both use it.
#include "core/TimeRange.h"

#include <QMetaType>

Q_DECLARE_METATYPE(snv::TTimeRange)
