#pragma once
// The reads the statement layouts make while pages generate, on the connection's thread.
//
// The connection belongs to the thread that built the layouts (the window's). A generation
// on another thread (the preview's worker) never touches it: run() and needSummary() ask the
// connection's thread through its event queue and wait, so that thread must run its event
// loop meanwhile; a read asked for while a statement is under way starts once it ended.
//
// Every read runs under the installed ReadWaiter (setWaiter), which keeps the windows
// painted and hears the person while the server works. Once the waiter says stop, it has
// cancelled the statement on the server; the read's failure is no failure: every wait for
// data ends as report::GenerationCancelled, and no read starts until resume().
//
// The summary data is read once per print. startPrint() hands over how to read it;
// fetchSummary() reads it on the connection's thread unless read (a nested call, from
// events served while the server works, leaves it to the call under way); needSummary()
// reads it or waits for it and rethrows its failure. A print that starts while the data of
// the one before is read is read for in turn.
//
// The counters and flags are shared between the threads under one mutex.
#include <QObject>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

#include "db/cancel.h"

namespace quira {

// Waits for the server while a layout reads; says when the person asked to stop.
class ReadWaiter : public db::StatementWaiter {
public:
    // True once the person asked to stop (the statement under way was cancelled).
    virtual bool stopRequested() const = 0;
};

class LayoutReader {
public:
    LayoutReader();  // on the connection's thread
    LayoutReader(const LayoutReader&) = delete;
    LayoutReader& operator=(const LayoutReader&) = delete;

    // The waiter every later read runs under; nullptr: reads wait on the socket alone.
    void setWaiter(ReadWaiter* waiter);

    // Runs `read` on the connection's thread: at once when called there, else there while the
    // calling thread waits (report::GenerationCancelled when the wait is abandoned).
    void run(const std::function<void()>& read);

    // A print starts: its summary data is read afresh by `readSummary`.
    void startPrint(std::function<void()> readSummary);
    void fetchSummary();
    void needSummary();
    // The summary data of the print under way is read.
    bool summaryRead() const;

    // Every wait for data ends (report::GenerationCancelled); resume() lets reads start again.
    void abandonWaits();
    void resume();

private:
    bool onOwnThread() const;
    bool stopped() const { return m_waiter && m_waiter->stopRequested(); }
    // Runs `read` here, under the waiter. A stop abandons the waits and throws
    // report::GenerationCancelled whatever `read` did.
    void readHere(const std::function<void()>& read);

    QObject m_context;  // the connection's thread: queued reads run there
    ReadWaiter* m_waiter = nullptr;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_abandoned = false;
    // Prints started, the print whose summary data is read (or whose reading failed), and
    // the one the connection's thread was asked to read for.
    struct Summary {
        int print = 0;
        int readFor = 0;
        int failedFor = 0;
        int requestedFor = 0;
        std::exception_ptr failure;
        std::function<void()> read;
    } m_summary;
    bool m_fetching = false;  // on the connection's thread only
};

}  // namespace quira
