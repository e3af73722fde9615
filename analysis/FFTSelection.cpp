/*
 * For each recorder with data in the selection, its id is recorded first and a TFFTRecordingSource
 * is then opened for it. A source with no samples is dropped, leaving the id without a trace.
 */
#include "analysis/FFTSelection.h"

#include "analysis/FFTRecordingSource.h"
#include "recordings/Hydrophones.h"

namespace snv {

TFFTSelection fftSelection(THydrophones& project, const TTimeRange& selection, TLevFileList* missing)
{
    TFFTSelection result;
    // A selection that does not exist gives empty lists.
    if (!selection.exists())
        return result;
    for (std::size_t i = 0; i < project.count(); ++i) {
        THydrophone& phone = project[i];
        if (!phone.hasDataForTimeRange(selection))
            continue;
        result.recorderIds.push_back(phone.id());
        auto source = std::make_unique<TFFTRecordingSource>(phone, selection, missing);
        // Length is 0 when no recording could be opened; the recorder keeps its id but gets no
        // trace.
        if (source->length() < 1)
            continue;
        TFFTTraceInput trace;
        trace.hydrophoneId = phone.id();
        trace.fs = source->fs();
        trace.calibrationFactor = phone.calibration.calibrationFactor();
        trace.timeRange = source->actualTimeRange();
        trace.samples = std::move(source);
        result.traces.push_back(std::move(trace));
    }
    return result;
}

} // namespace snv
