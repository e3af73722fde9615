// The project frame's weightings, recalculation and recorder summary.

#include "ui/main/MainFrame.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/ExportsPanel.h"

#include "core/FloatText.h"
#include "core/FormatSettings.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/LongStep.h"
#include "ui/main/PlaybackPanel.h"
#include "ui/main/QtDateTime.h"
#include "ui/main/TagsPanel.h"
#include "ui/main/SonivelApplication.h"
#include "ui/main/WeightingsPanel.h"


#include <QCoreApplication>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace snv {


// ---- Weightings and recalculation ------------------------------------------------------

void TMainFrame::updateWeightingList()
{
    weightings->updateWeightingList();
}

void TMainFrame::connectWeightings()
{
    connect(weightings, &TWeightingsPanel::weightingChosen, this, [this] { guarded([this] { recalculate(); }); });
    connect(weightings, &TWeightingsPanel::weightingsEdited, this, [this] { guarded([this] { recalculate(); }); });
    connect(weightings, &TWeightingsPanel::layoutChanged, this, [this] { guarded([this] { updateButtonsandLabels(); }); });
}

void TMainFrame::recalculate()
{
    TLongStep step(*this, "Processing levels.");
    const std::vector<TLevelsStatistics> stats =
        hydrophones->levelsWithTimeRange(state_->selection(), weighting(), eventSettings, &progress(), cancel.get());
    drawEvents();
    step.setStepName("Processing statistics.");
    updateLevelTables(stats);
    step.setStepName("Processing charts.");
    updateBandChart(stats);
    updateSetTimePeriod();
    // The shown span stays (only the zoom commands change it), and the
    // spectrogram's cache holds unweighted levels: a new weighting only
    // recolours it.
    rebuildLevelChart(nowMillis(), TChartRebuild::kSameProject);
    updateLevelSeriesVisibility();
    drawSpectrogram(nowMillis());
    // The legend's Peak column reads "N/A" under any weighting but a linear one.
    updateLegend(*hydrophones);
}

void TMainFrame::updateSelectionControls()
{
    const bool exists = state_->selection().exists();
    overview->setSelectionShown(exists);
    chartButtons->setSelectionExists(exists);
    exports->setSelectionExists(exists);
    tagsPanel->setSelectionExists(exists);
    playback->setSelection(state_->selection());
    playback->setVisible(exists);
}

void TMainFrame::updateButtonsandLabels()
{
    lbMedium->setText(currentMedium == TMedium::Air ? QStringLiteral("Air") : QStringLiteral("Water"));
    updateLegend(*hydrophones);
    updateSetTimePeriod();
}

std::string TMainFrame::bandParameterName() const
{
    return percentileName(TPercentile::Leq, currentMedium);
}

void TMainFrame::showPhoneSummary(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= hydrophones->count())
        return;
    const THydrophone& phone = (*hydrophones)[static_cast<std::size_t>(index)];
    const TFormatSettings& format = userFormatSettings();
    const auto time = [&format](TDateTime t) { return formatDateTime("yyyy/mm/dd hh:nn:ss", t, format); };
    const std::string crlf = "\r\n";

    std::string text = "Summary" + crlf + crlf + "Id: " + phone.id() + crlf + crlf;
    text += "Calibration: " +
            (phone.calibration.isOK() ? formatFloatGeneral(phone.calibration.calibrationFactor(), format.decimalSeparator)
                                      : std::string("not calibrated")) +
            crlf + crlf;
    if (phone.calibration.isOK() && !phone.empty())
        text += "Calibration File: " + phone.levFile(0).CALFileName + crlf + crlf;
    text += "Times: " + time(phone.startTime()) + " to " + time(phone.endTime()) + crlf;
    text += crlf + "Component files: " + crlf;
    for (std::size_t i = 0; i < phone.count(); ++i) {
        const TLevFile& file = phone.levFile(i);
        text += time(file.startTime) + " to " + time(file.endTime()) + " " +
                (file.hasSpectrum() ? "(has bands)" : "(no bands data)") + crlf;
    }
    showMessage(text);
}

} // namespace snv
