#pragma once

#include <QEventLoop>
#include <QString>

#include <atomic>

// What every network client of the program shares: a connect time-out and an operation
// time-out (both in milliseconds, always set: a network call never waits for ever), the way a
// call waits, and cancelation.
//
// Every call is synchronous for its caller and returns only when the exchange ended, failed,
// timed out or was canceled. On the application's (GUI) thread the call keeps processing the
// event loop while it waits, so windows repaint, timers run and a Cancel() from an event
// handler reaches it; user input (keys and clicks) is held back until the call ends unless
// SetProcessUserInput(true) — a screen that offers a cancel button sets it and disables its own
// actions meanwhile. Off the GUI thread the call simply blocks its thread.
class TNetClient
{
public:
    TNetClient(int connectTimeoutMs, int timeoutMs);
    virtual ~TNetClient();

    TNetClient(const TNetClient &) = delete;
    TNetClient &operator=(const TNetClient &) = delete;

    // Time allowed to open the connection. Raises ENetError for values below 1.
    int ConnectTimeout() const { return connectTimeoutMs_; }
    void SetConnectTimeout(int ms);
    // Time allowed to the whole operation (HTTP, SMTP, FTP) or to each read (line client).
    int Timeout() const { return timeoutMs_; }
    void SetTimeout(int ms);

    bool ProcessUserInput() const { return processUserInput_; }
    void SetProcessUserInput(bool value) { processUserInput_ = value; }

    // Ends the waiting call with ENetError (kind Canceled, "Operação cancelada."). Safe from any
    // thread and from event handlers that run while the call waits. The mark is cleared when the
    // next operation starts.
    void Cancel() { canceled_ = true; }
    bool CancelRequested() const { return canceled_; }

    // Flags for processing events while a call waits.
    QEventLoop::ProcessEventsFlags WaitFlags() const;
    // True on the application's thread, where waiting must keep the event loop running.
    static bool OnApplicationThread();

protected:
    void ClearCancel() { canceled_ = false; }
    [[noreturn]] static void RaiseCanceled();

private:
    int connectTimeoutMs_;
    int timeoutMs_;
    bool processUserInput_ = false;
    std::atomic_bool canceled_{false};
};

// Seconds of a time-out as the messages show them ("5", "0,5").
QString NetSeconds(int ms);
