#pragma once

#include "ui/kit/Forms.h"
#include "ui/main/AppServices.h"

namespace snv {

// The program's start-up, in order: the splash window, the list of windows,
// the wait for the splash's two seconds, then the creation of every listed
// window and the main window shown maximised.  Needs the application object;
// the services it hands the windows must outlive it.
class TProgram {
public:
    explicit TProgram(TAppServices& services);
    ~TProgram();
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    void showSplash();
    void listForms();
    // Processes window messages until the splash window's timer has fired.
    void waitForSplash();
    void createForms();
    // All of the above, then the message loop until the main window closes.
    int run();

    const TFormRegistry& registry() const { return registry_; }

private:
    TAppServices& services_;
    TFormRegistry registry_;
};

// The program's entry: the event log, the application object, its services
// and the start-up.
int runSonivel(int argc, char* argv[]);

} // namespace snv
