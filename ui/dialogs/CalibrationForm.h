#pragma once

#include "core/FormatSettings.h"
#include "core/TimeRange.h"
#include "core/WrappedBool.h"
#include "recordings/LevFile.h"
#include "recordings/WAVReader.h"

#include <QDialog>

#include <memory>
#include <string>

class QCustomPlot;
class QCPGraph;
class QCPItemRect;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace snv {

class IMessageBox;
class IUserDialogs;
struct TCalibrationLevels;

// Writes calibration files four ways: from a recording of a reference signal
// of known level (a window dragged on its 10 ms levels), from two explicit
// levels (tab hidden), from a SoundTrap's end-to-end value, and from the
// specifications of a measuring chain.  It calibrates no recorder itself;
// the files it writes are found later beside recordings or chosen by the user.
//
// Two states: no reference (Load, inputs and chart disabled) and reference
// loaded (Clear, inputs and chart enabled).  Each showing starts without a
// reference plotted; the last level series and selection are kept.
class TCalibrationForm : public QDialog {
    Q_OBJECT
public:
    // Messages and Yes/No questions go to messages, file and folder choices
    // to dialogs; both outlive the window.
    TCalibrationForm(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs);
    ~TCalibrationForm() override;

    void FormShow();
    void btLoadFileClick();
    // The chart's mouse, x in the chart's pixels.
    void chSamplesMouseDown(double x);
    void chSamplesMouseMove(double x);
    void chSamplesMouseUp(double x);
    void btCreateCALFileClick();
    void btExplicitValuesClick();
    void btSoundTrapFullScaleClick();
    void btCreateCALSysSpecClick();
    void nbEndToEndMouseEnter();
    void nbEndToEndMouseLeave();
    void btOkClick();

    // The level series of the reference, none before a load or after a failed one.
    const TLevFile* reference() const { return levFile.get(); }
    // The calibration window, seconds from the start of the reference.
    const TTimeRange& selection() const { return timeSelection; }

    // The user's locale, for the start time in the calibration file; set by
    // whoever opens the dialog.
    void setFormat(const TFormatSettings& format) { format_ = format; }
    bool referenceLoaded() const { return !toggleLoadClear; }
    bool computing() const { return computing_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void done(int result) override;

private:
    // The controls; each one's objectName is its field's name.
    QTabWidget* tcTabs;
    QWidget* tiSignal;
    QPushButton* btLoadFile;
    QLabel* lbCalibration;
    QCustomPlot* chSamples;
    QCPGraph* srSamples;
    QCPItemRect* selectionShade;
    QFrame* lyCalculating;
    QLabel* lbCalculating;
    QProgressBar* pbCalculating;
    QWidget* lyInputs;
    QLabel* lbLevel;
    QDoubleSpinBox* nbLevel;
    QPushButton* btCreateCALFile;
    QLabel* lbCalibrationFreq;
    QDoubleSpinBox* nbCalibrationFreq;
    QLabel* lbInfo;
    QWidget* tiVals;
    QDoubleSpinBox* nbWavLevel;
    QLabel* lbActualLevel;
    QDoubleSpinBox* nbActualLevel;
    QPushButton* btExplicitValues;
    QLabel* lbExplicitInfo;
    QWidget* tiSoundTrap;
    QLabel* lbEndToEnd;
    QDoubleSpinBox* nbEndToEnd;
    QPushButton* btSoundTrapFullScale;
    QLabel* lbTrapInfo;
    QWidget* tiSystem;
    QDoubleSpinBox* nbPhoneSensDB;
    QDoubleSpinBox* nbAmpGaindB;
    QDoubleSpinBox* nbADCZeroToPeakVolt;
    QPushButton* btCreateCALSysSpec;
    QLabel* lbSystemSpec;
    QPushButton* btOk;
    QPushButton* btCancel;
    QFrame* copHints;
    QLabel* lbCallOutText;

    QWidget* makeSignalTab();
    QWidget* makeExplicitTab();
    QWidget* makeSoundTrapTab();
    QWidget* makeSystemTab();
    void FormCreate();
    void refreshLoadClearState();
    bool loadReference();
    void setComputing(bool computing);
    void plotSamples();
    void clearPlot();
    void showSelection();
    // Asks for a file name and writes the short form there; the label tells the outcome.
    void writeShortForm(const TCalibrationLevels& levels, QLabel* info);

    TFormatSettings format_;
    TWAVReader wr;
    std::unique_ptr<TLevFile> levFile;
    TTimeRange timeSelection;
    bool mbDown = false;
    TWrappedBool cancel;
    bool toggleLoadClear = true;
    bool computing_ = false;
    IMessageBox& messages_;
    IUserDialogs& dialogs_;
};

// "Calibration file written: " and the file's name.
std::string calibrationWrittenText(const std::string& fileName);

// Size of the hint callout for a text w pixels wide: at most 150 pixels of
// text per line plus the callout's pointer and left padding, 25 pixels a line.
struct TCalloutSize {
    int width = 0;
    int height = 0;
};
TCalloutSize hintCalloutSize(double textWidth);

// A number box of the form: no increment buttons, of the given width.
QDoubleSpinBox* calibrationNumberBox(QWidget* parent, double minimum, double maximum, double value, int decimals,
                                     int width);
// A "Create CAL File" button; a click leaves the focus where it was.
QPushButton* createCalFileButton(QWidget* parent);

} // namespace snv
