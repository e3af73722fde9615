// The hints of the project frame's buttons.

#include "ui/main/MainFrame.h"

#include "ui/main/ButtonHints.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/ExportsPanel.h"
#include "ui/main/PlaybackPanel.h"
#include "ui/main/SideToggleButton.h"
#include "ui/main/TagsPanel.h"
#include "ui/main/WeightingsPanel.h"

#include <QProgressBar>
#include <QPushButton>

namespace snv {

// Builds the frame's hints object and gives each button a fixed number. It dereferences
// chartButtons, tagsPanel, weightings, playback and exports, so it must run after all of them
// exist.
void TMainFrame::installButtonHints()
{
    hints = new TButtonHints(this);
    const TChartButtons& buttons = *chartButtons;
    // Each pair ties a control to the number that the hints object knows it by. The numbers 1 to
    // 26 are each used once. The array's order is only the order in which controls are attached.
    const std::pair<QWidget*, int> tagged[] = {
        {btOpenMultipleWAV, 1},
        {btCalibrate, 2},
        {btOpenMultipleLEV, 3},
        {btClear, 4},
        {buttons.btFFT, 5},
        {buttons.btBandsTimeView, 6},
        {buttons.btEnergyVsTime, 7},
        {buttons.btClearTimeSelection, 8},
        {tagsPanel->btTags, 9},
        {tagsPanel->btAddTag, 10},
        {tagsPanel->btEditTag, 11},
        {weightings->btWeightings, 12},
        {btBurger, 13},
        {btAnalysisOptions, 14},
        {weightings->btWeightingAdd, 15},
        {weightings->btWeightingsEdit, 16},
        {buttons.btZoomIn, 17},
        {buttons.btZoomOut, 18},
        {buttons.btResetZoom, 19},
        {buttons.btSelectionZoom, 20},
        {buttons.btShowLevels, 21},
        {buttons.btShowSpectrogram, 22},
        {buttons.pbLevel, 23},
        {playback->btPlay, 24},
        {playback->btLoop, 25},
        {exports->btExport, 26},
    };
    // Every control is attached to the one hints object created above.
    for (const auto& [control, tag] : tagged)
        hints->attach(control, tag);
}

} // namespace snv
