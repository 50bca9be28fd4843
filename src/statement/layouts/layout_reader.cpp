/*
 * Runs reads on the thread that m_context lives on and carries their outcome, or their exception,
 * to the thread that asked. Both run() and fetchSummary() go through readHere(), which applies the
 * waiter and turns a stop into one kind of exception. The summary's state is kept as print numbers
 * compared with the current one, so a new print makes older results stale without clearing them.
 */
#include "statement/layouts/layout_reader.h"

#include <QThread>
#include <memory>
#include <optional>

#include "db/statement_in_flight.h"
#include "report/page_store.h"

namespace quira {

LayoutReader::LayoutReader() = default;

// The pointer is not owned and is read without the mutex, so set it on the connection's thread and
// keep the waiter alive until it is replaced.
void LayoutReader::setWaiter(ReadWaiter* waiter) { m_waiter = waiter; }

bool LayoutReader::onOwnThread() const { return QThread::currentThread() == m_context.thread(); }

// Call this without holding m_mutex: a stop goes through abandonWaits(), which locks it, and the
// mutex is not recursive.
void LayoutReader::readHere(const std::function<void()>& read)
{
    const auto stop = [this] {
        abandonWaits();
        throw report::GenerationCancelled();
    };
    if (stopped())
        stop();
    {
        std::optional<db::StatementWaitScope> scope;
        if (m_waiter)
            scope.emplace(m_waiter);
        try {
            read();
        } catch (...) {
            // After a stop, whatever the read threw is dropped here, and the check below throws
            // GenerationCancelled in its place.
            if (!stopped())
                throw;
        }
    }
    if (stopped())
        stop();  // a read that swallowed its cancellation (the logo) stops all the same
}

void LayoutReader::run(const std::function<void()>& read)
{
    if (onOwnThread()) {
        readHere(read);
        return;
    }
    struct Call {
        bool done = false;
        std::exception_ptr failure;
    };
    // Shared, because an abandoned wait lets the caller leave before the queued answer has run and
    // written its result.
    auto call = std::make_shared<Call>();
    const auto answer = [this, call, read] {
        std::exception_ptr failure;
        try {
            readHere(read);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(m_mutex);
        call->failure = failure;
        call->done = true;
        m_changed.notify_all();
    };
    QMetaObject::invokeMethod(&m_context, [answer] { db::afterStatements(answer); }, Qt::QueuedConnection);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return call->done || m_abandoned; });
    if (!call->done)
        throw report::GenerationCancelled();
    if (call->failure)
        std::rethrow_exception(call->failure);
}

void LayoutReader::startPrint(std::function<void()> readSummary)
{
    std::lock_guard lock(m_mutex);
    ++m_summary.print;
    m_summary.read = std::move(readSummary);
}

void LayoutReader::fetchSummary()
{
    if (m_fetching)
        return;
    m_fetching = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_fetching};
    // Goes round again when startPrint() ran during the read: if print 2 starts while print 1 is
    // read for, the result for 1 is dropped and 2 is read.
    for (;;) {
        int print = 0;
        std::function<void()> read;
        {
            std::lock_guard lock(m_mutex);
            print = m_summary.print;
            if (print == 0 || m_summary.readFor == print || m_summary.failedFor == print)
                return;
            read = m_summary.read;
        }
        std::exception_ptr failure;
        try {
            // The mutex is free during the read, since events served meanwhile may call
            // startPrint() or summaryRead() on this same thread.
            readHere(read);
        } catch (const report::GenerationCancelled&) {
            return;  // the waits are abandoned
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(m_mutex);
        if (print != m_summary.print)
            continue;
        if (failure) {
            m_summary.failedFor = print;
            m_summary.failure = failure;
        } else {
            m_summary.readFor = print;
        }
        m_changed.notify_all();
        return;
    }
}

void LayoutReader::needSummary()
{
    if (onOwnThread()) {
        fetchSummary();
        std::lock_guard lock(m_mutex);
        if (m_summary.print > 0 && m_summary.failedFor == m_summary.print)
            std::rethrow_exception(m_summary.failure);
        // A nested call can arrive here while the read is still under way further up this stack.
        // Waiting would block that read, so the call ends as cancelled.
        if (m_summary.readFor != m_summary.print)
            throw report::GenerationCancelled();
        return;
    }
    std::unique_lock lock(m_mutex);
    const int print = m_summary.print;
    // requestedFor keeps several waiting calls from queuing more than one read for the same print.
    if (m_summary.readFor != print && m_summary.failedFor != print && m_summary.requestedFor != print) {
        m_summary.requestedFor = print;
        QMetaObject::invokeMethod(
            &m_context, [this] { db::afterStatements([this] { fetchSummary(); }); }, Qt::QueuedConnection);
    }
    m_changed.wait(lock, [&] { return m_summary.readFor == print || m_summary.failedFor == print || m_abandoned; });
    if (m_summary.failedFor == print)
        std::rethrow_exception(m_summary.failure);
    if (m_summary.readFor != print)
        throw report::GenerationCancelled();
}

bool LayoutReader::summaryRead() const
{
    std::lock_guard lock(m_mutex);
    // Both counters start at 0, so the first test keeps this false until a print has started.
    return m_summary.print > 0 && m_summary.readFor == m_summary.print;
}

void LayoutReader::abandonWaits()
{
    std::lock_guard lock(m_mutex);
    m_abandoned = true;
    m_changed.notify_all();
}

void LayoutReader::resume()
{
    std::lock_guard lock(m_mutex);
    m_abandoned = false;
}

}  // namespace quira
