#pragma once

#include <QApplication>

#include <exception>
#include <utility>

namespace snv {

class IMessageBox;
class TEventLog;

// Sends the errors that no handler caught to log while the object lives:
// those that escape an event or a guarded command (logged and shown; the
// program goes on), and those that end the program through std::terminate
// ("ERROR: " and "STACK TRACE: " to the log, its files and standard error,
// then abort).  Without one, such errors go to standard error only.  The
// latest made serves until it goes; log and messages, where the errors are
// shown, must outlive it.
class TUnhandledErrorLog {
public:
    TUnhandledErrorLog(TEventLog& log, IMessageBox& messages);
    ~TUnhandledErrorLog();
    TUnhandledErrorLog(const TUnhandledErrorLog&) = delete;
    TUnhandledErrorLog& operator=(const TUnhandledErrorLog&) = delete;

    TEventLog& log() const { return log_; }
    IMessageBox& messages() const { return messages_; }

private:
    TEventLog& log_;
    IMessageBox& messages_;
    const TUnhandledErrorLog* previous_;
};

// The application object.  An exception that no handler caught while an event
// was delivered goes to the handler of unhandled exceptions (it is logged and
// shown) and the program goes on.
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
