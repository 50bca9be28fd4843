// One thread on the connection: the statement preview generates its pages on a worker thread,
// and every statement sent while it does must come from the window's thread. The connection
// is wrapped (libpq's send call is replaced in this program) so that a statement sent from
// any other thread fails and is counted.
#include <QApplication>
#include <QTest>
#include <atomic>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <thread>

#include "core/guard.h"
#include "forms/base/dialogs.h"
#include "forms/report/f_preview.h"
#include "forms/report/page_viewer.h"
#include "layouts_fixture.h"
#include "statement/preview/statement_runner.h"

namespace {

const std::thread::id kWindowThread = std::this_thread::get_id();
std::atomic<int> offThreadStatements{0};

}  // namespace

// Every statement of the program goes through here.
extern "C" int PQsendQueryParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                                 const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                                 int resultFormat)
{
    using Send = int (*)(PGconn*, const char*, int, const Oid*, const char* const*, const int*, const int*, int);
    static const Send send = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "PQsendQueryParams"));
    if (std::this_thread::get_id() != kWindowThread) {
        ++offThreadStatements;
        return 0;  // "could not send": the caller's statement fails
    }
    return send(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}

namespace layouttest {
namespace {

using Id = quira::StatementLayoutId;

class PreviewThread : public LayoutsTest {
protected:
    void SetUp() override
    {
        LayoutsTest::SetUp();
        quira::setExceptionHandler([this](std::exception_ptr e) { failures.push_back(quira::exceptionText(e)); });
        // The logo and the currency sign come from the database, as in the window.
        quira::StatementLayoutHooks hooks;
        hooks.queryOpened = [this](const QString& name) {
            opened << name;
            if (std::this_thread::get_id() != kWindowThread)
                ++openedElsewhere;
        };
        layouts->setHooks(hooks);
        offThreadStatements = 0;
    }
    void TearDown() override
    {
        quira::setExceptionHandler({});
        LayoutsTest::TearDown();
    }

    std::vector<std::string> failures;
    int openedElsewhere = 0;
};

TEST_F(PreviewThread, EveryLayoutPreviewsWithoutAStatementFromTheWorker)
{
    // The wrapper is in place: a statement from another thread fails.
    std::thread([] {
        db::Query q;
        q.sql() << QStringLiteral("SELECT 1");
        EXPECT_ANY_THROW(q.open());
    }).join();
    ASSERT_EQ(offThreadStatements.load(), 1);
    offThreadStatements = 0;

    for (Id id : {Id::ResultadoVenda, Id::ResultadoVendaSintetico, Id::ResultadoVendaSinteticoCliente,
                  Id::ResultadoVendaResumo, Id::DevAnalitico, Id::DevSintetico, Id::DevSinteticoCliente}) {
        const QString name = quira::statementLayoutName(id);
        SCOPED_TRACE(name.toStdString());
        opened.clear();
        const int expectedPages = generate(id).pageCount();
        const QStringList openedByOnePrint = opened;
        opened.clear();
        openFor(id);

        int showings = 0;
        quira::DialogHookScope hook([&](const quira::DialogRequest& r) -> quira::DialogAnswer {
            auto* preview = qobject_cast<TF_Preview*>(r.window);
            if (r.kind != quira::DialogKind::ModalWindow || !preview)
                return {};
            QApplication::setActiveWindow(preview);
            // Both passes, then the page field generates again in a second showing.
            for (showings = 1; showings <= 2; ++showings) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return preview->Executed; }, 60000));
                EXPECT_EQ(preview->viewer->pageCount(), expectedPages);
                if (showings == 1) {
                    preview->hide();
                    preview->show();
                }
            }
            preview->close();
            return {};
        });
        quira::previewStatement(*layouts, id, nullptr);

        EXPECT_EQ(showings, 3);
        EXPECT_EQ(offThreadStatements.load(), 0);
        EXPECT_EQ(openedElsewhere, 0);
        // Each showing is a print that reads its own summary data, on the window's thread.
        EXPECT_EQ(opened, openedByOnePrint + openedByOnePrint);
        EXPECT_TRUE(failures.empty()) << (failures.empty() ? std::string() : failures.front());
        failures.clear();
    }
}

}  // namespace
}  // namespace layouttest
