/*
 * Keeps a process-wide map of the connections with a statement under way and a queue of functions
 * waiting for that map to empty. Constructing a StatementInFlight adds an entry or throws;
 * destroying it removes the entry, and the destructor that empties the map takes the whole queue
 * and runs or posts it outside the lock.
 */
#include "db/statement_in_flight.h"

#include <QCoreApplication>
#include <QString>
#include <map>
#include <mutex>
#include <vector>

#include "db/errors.h"

namespace db {
namespace {

// Guarded by its mutex: a statement on another thread's connection registers as well.
struct Registry {
    std::mutex mutex;
    std::map<PGconn*, QByteArray> underWay;  // the statement's text, by connection
    std::vector<std::function<void()>> waiting;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// A statement as a person recognises it in a message: its text on one line, shortened.
QString shortText(const QByteArray& text)
{
    constexpr int kShown = 80;
    const QString line = QString::fromUtf8(text).simplified();
    return line.size() <= kShown ? line : line.left(kShown) + QStringLiteral("...");
}

void runWaiting(std::vector<std::function<void()>> due)
{
    QCoreApplication* app = QCoreApplication::instance();
    for (auto& fn : due) {
        if (app) {
            // Posting to the application object runs fn on the application's thread, even when the
            // last statement ended on another one.
            QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
        } else {
            // This runs inside a destructor, where an escaping exception would end the program.
            try {
                fn();
            } catch (...) {
                // Nothing above the ending statement can take it.
            }
        }
    }
}

}  // namespace

StatementInFlight::StatementInFlight(PGconn* conn, const QByteArray& text) : m_conn(conn)
{
    std::lock_guard lock(registry().mutex);
    auto& underWay = registry().underWay;
    // Throwing here leaves the first statement's entry alone: the object was never constructed, so
    // its destructor does not run.
    const auto it = underWay.find(conn);
    if (it != underWay.end())
        throw UsageError(QStringLiteral("The statement \"%1\" cannot be sent while \"%2\" is under way on the "
                                        "same connection.")
                             .arg(shortText(text), shortText(it->second)));
    underWay.emplace(conn, text);
}

StatementInFlight::~StatementInFlight()
{
    // Declared outside the locked block: a queued function may register a statement itself, and
    // the mutex is not recursive.
    std::vector<std::function<void()>> due;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        r.underWay.erase(m_conn);
        if (r.underWay.empty())
            due.swap(r.waiting);
    }
    if (!due.empty())
        runWaiting(std::move(due));
}

bool statementInFlight(PGconn* conn)
{
    std::lock_guard lock(registry().mutex);
    const auto& underWay = registry().underWay;
    return conn ? underWay.count(conn) != 0 : !underWay.empty();
}

void afterStatements(std::function<void()> fn)
{
    {
        // Testing and queueing under one lock keeps the last statement from ending in between and
        // leaving fn stranded.
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        if (!r.underWay.empty()) {
            r.waiting.push_back(std::move(fn));
            return;
        }
    }
    fn();
}

}  // namespace db
