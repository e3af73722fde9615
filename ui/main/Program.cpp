#include "ui/main/Program.h"

#include "core/EventLog.h"
#include "core/MessageBox.h"
#include "recordings/MyAudio.h"
#include "ui/analysis/BandsTimeForm.h"
#include "ui/analysis/EnergyTimeForm.h"
#include "ui/analysis/FFTForm.h"
#include "ui/analysis/Spectrogram2Form.h"
#include "ui/analysis/SpectrogramForm.h"
#include "ui/dialogs/AnalysisOptionsForm.h"
#include "ui/dialogs/ChangePhoneName.h"
#include "ui/dialogs/ColorPickerForm.h"
#include "ui/dialogs/SelectPhoneForm.h"
#include "ui/dialogs/TagForm.h"
#include "ui/dialogs/ToolsForm.h"
#include "ui/dialogs/UserOptionsForm.h"
#include "ui/dialogs/UserWeightingsForm.h"
#include "ui/dialogs/WAVImportParams.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/main/MainForm.h"
#include "ui/main/MessagesForm.h"
#include "ui/main/QtServices.h"
#include "ui/main/SplashForm.h"

#include <QEventLoop>
#include <QScreen>
#include <QTimer>

namespace snv {

TProgram::TProgram(TAppServices& services) : services_(services) {}

TProgram::~TProgram()
{
    registry_.destroyAll();
    delete services_.forms.SplashForm;
    services_.forms.SplashForm = nullptr;
}

void TProgram::showSplash()
{
    if (services_.forms.SplashForm)
        return;
    // Qt does not count the splash as a window: a start-up message box
    // would be the last window, and answering it would end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    services_.forms.SplashForm = new TSplashForm();
    services_.forms.SplashForm->show();
}

void TProgram::listForms()
{
    // Every window of the program, in creation order; the windows not built
    // yet hold their places by name.
    TForms& f = services_.forms;
    registry_.add("MainForm", f.MainForm, services_);
    registry_.addPlaceholder("CalibrationForm");
    registry_.add("ColorPickerForm", f.ColorPickerForm);
    registry_.addPlaceholder("ShowWAVForm");
    registry_.addPlaceholder("DebugPlotsForm");
    registry_.add("TagForm", f.TagForm, services_.messages);
    registry_.add("WAVImportParams", f.WAVImportParams, services_.messages);
    registry_.add("BandsTimeForm", f.BandsTimeForm, services_.messages, services_.dialogs);
    registry_.add("AnalysisOptionsForm", f.AnalysisOptionsForm);
    registry_.add("EnergyTimeForm", f.EnergyTimeForm, services_.messages, services_.dialogs);
    registry_.add("MessagesForm", f.MessagesForm, services_.clipboard);
    registry_.add("FFTForm", f.FFTForm, services_.messages, services_.dialogs);
    registry_.add("SpectrogramForm", f.SpectrogramForm, services_.messages, services_.dialogs);
    registry_.add("Spectrogram2Form", f.Spectrogram2Form, services_.messages, services_.dialogs);
    registry_.add("UserWeightingsForm", f.UserWeightingsForm, services_.messages, services_.dialogs);
    registry_.add("UserOptionsForm", f.UserOptionsForm, services_.dialogs);
    registry_.add("ChangePhoneName", f.ChangePhoneName);
    registry_.add("ToolsForm", f.ToolsForm, services_.messages, services_.dialogs);
    registry_.add("SelectPhoneForm", f.SelectPhoneForm);
}

void TProgram::waitForSplash()
{
    while (services_.forms.SplashForm && !services_.forms.SplashForm->completed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TProgram::createForms()
{
    registry_.createAll();
    // The spectrograms the analysis windows open are the program's listed ones.
    const TForms& f = services_.forms;
    if (f.FFTForm)
        f.FFTForm->setSpectrogramForm(f.SpectrogramForm);
    if (f.BandsTimeForm)
        f.BandsTimeForm->setSpectrogramForm(f.Spectrogram2Form);
    if (TMainForm* main = services_.forms.MainForm) {
        // A window manager maximises the window; a bare X server ignores the
        // request, so the window first takes the screen's free area itself.
        if (const QScreen* screen = main->screen())
            main->setGeometry(screen->availableGeometry());
        main->showMaximized();
        QApplication::setQuitOnLastWindowClosed(true);
    }
}

int TProgram::run()
{
    showSplash();
    listForms();
    waitForSplash();
    QTimer::singleShot(0, [this] {
        guarded([this] { createForms(); });
        if (!services_.forms.MainForm)
            QCoreApplication::exit(1); // reported already; nothing to show
    });
    return QApplication::exec();
}

int runSonivel(int argc, char* argv[])
{
    // The event log first: it takes what escapes everything else.
    TEventLog log;
    TForms forms;
    TQtServices qtServices(forms); // used once the application object exists
    TUnhandledErrorLog unhandledErrors(log, qtServices.messages());
    TSonivelApplication app(argc, argv);
    // Stamps in the user's locale from here on, as the main window's settings take it.
    log.setFormat(formatSettingsFromLocale(QLocale::system()));
    TMyAudio audio(log);
    TAppServices services{log, qtServices.clipboard(), audio, qtServices.messages(), qtServices.dialogs(), forms};
    TProgram program(services);
    return program.run();
}

} // namespace snv
