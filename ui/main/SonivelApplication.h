#pragma once

#include <QApplication>

#include <exception>
#include <utility>

namespace snv {

// The application object.  An exception that no handler caught while an event
// was delivered goes to the event log's handler of unhandled exceptions (it
// is logged and shown) and the program goes on.
class TSonivelApplication : public QApplication {
    Q_OBJECT
public:
    TSonivelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Reports an exception that escaped a command the way the application does.
void reportUnhandledException(std::exception_ptr error) noexcept;

// Runs a command, reporting an exception that escapes it; for slots, so that
// no exception travels through Qt's own frames.
template <typename F>
void guarded(F&& command) noexcept
{
    try {
        std::forward<F>(command)();
    } catch (...) {
        reportUnhandledException(std::current_exception());
    }
}

} // namespace snv
