// The statement window's report buttons on a scratch database: the preview and its release,
// printing twice, each message with its field, Cancel during a slow statement, and a backend
// ended mid-run, each followed by a run that works.
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPrintDialog>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/guard.h"
#include "core/language.h"
#include "db/errors.h"
#include "dialog_recorder.h"
#include "forms/base/dialogs.h"
#include "forms/base/numedit.h"
#include "forms/error/error_window.h"
#include "forms/report/f_preview.h"
#include "forms/report/page_viewer.h"
#include "run_fixture.h"
#include "statement/window/date_field.h"
#include "statement/window/statement_window.h"
#include "waits.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using Window = TF_RDemonstrativoResultadoVendaFaturamento;

// Answers boxes with OK, lets the preview generate and closes it, accepts print dialogs into
// PDF files, records failures that reach the error handler.
struct Hook : testsupport::DialogRecorder {
    explicit Hook(QString printFolder = {}) : DialogRecorder([this](QWidget& window) { showPreview(window); })
    {
        if (!printFolder.isEmpty())
            printFile = [this, printFolder] {
                printed << printFolder + QStringLiteral("/print%1.pdf").arg(printed.size() + 1);
                return printed.last();
            };
    }

    QStringList previewCaptions;
    int previewPages = 0;
    QStringList firstPageTexts;  // of the last preview
    QPointer<QWidget> lastPreview;
    QStringList printed;
    bool failPreview = false;
    // Replaces the default handling of the next preview (pages awaited, then rejected).
    std::function<void(TF_Preview*)> onPreview;
    QStringList errorWindowTexts;  // the memo of each error window shown

private:
    void showPreview(QWidget& window)
    {
        if (auto* erro = qobject_cast<TF_Erro*>(&window)) {
            errorWindowTexts << erro->messageMemo->toPlainText();
            return;
        }
        auto* preview = qobject_cast<TF_Preview*>(&window);
        if (preview && onPreview) {
            std::exchange(onPreview, {})(preview);
            lastPreview = &window;
            return;
        }
        lastPreview = &window;
        previewCaptions << window.windowTitle();
        if (failPreview)
            throw std::runtime_error("the viewer failed");
        if (preview) {
            EXPECT_TRUE(testsupport::waitFor([&] { return preview->viewer->pageCount() > 0; }));
            firstPageTexts = preview->pageTexts(1);
        }
        previewPages = preview ? preview->viewer->pageCount() : 0;
        static_cast<QDialog&>(window).reject();
    }
};

// Ends a hang from a thread of its own (the window's thread may be stuck on the socket, where
// no timer of it runs): past the limit, Data_Base's statement is cancelled from another
// connection. end() stops the guard and says whether it had to.
class HangGuard {
public:
    HangGuard()
        : m_pid(PQbackendPID(runtest::database().database().handle())),
          m_thread([this] {
              std::unique_lock lock(m_mutex);
              if (m_ended.wait_for(lock, std::chrono::milliseconds(testsupport::kHangGuardMs), [this] { return m_done; }))
                  return;
              m_fired = true;
              testsupport::PgConnection(runtest::database().conninfo())
                  .exec("SELECT pg_cancel_backend(" + std::to_string(m_pid) + ")");
          })
    {
    }
    ~HangGuard() { end(); }
    bool end()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    int m_pid;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    bool m_fired = false;
    std::thread m_thread;
};

class WindowRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtest::database();
        quira::languageDispatcher().setActiveLanguage(1);
        w = quira::createForm<Window>();
        w->show();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        // January 2024, warehouse 1, company 1 (set without the fields' exit rules).
        w->dbeEmpresa->setPlainText(QStringLiteral("1"));
        w->dbeAlmoxarifado->setValue(1);
        w->cxDataInicial->setDate(QDate(2024, 1, 1));
        w->cxDataFinal->setDate(QDate(2024, 1, 31));
        w->edtFiltrarMoeda->setValue(1);
        w->setFocus();
    }
    void TearDown() override { delete w; }

    void preview() { w->B_Visualiza->click(); }

    Window* w = nullptr;
};

// January's two sales (invoices 1001 on 10/01 and 1002 on 11/01): the analytic statement
// prints them by billing day, the synthetic one by product with a grand total.
TEST_F(WindowRun, PreviewShowsTheChosenLayoutAndIsReleased)
{
    struct Case {
        const char* name;
        int variant;  // rdgTipoRel
        QStringList printed;
        QStringList absent;
    } cases[] = {
        {"analytic", 0, {"Data Faturamento:|10/01/2024", "Data Faturamento:|11/01/2024", "1001|PRODUTO UN", "Total Data:"},
         {"Total Geral:"}},
        {"synthetic", 1, {"1001|PRODUTO UN", "1002|PRODUTO KG", "Total Geral:"}, {"Data Faturamento:", "Total Data:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window::setItemIndex(w->rdgTipoRel, c.variant);
        Hook hook;
        preview();
        EXPECT_TRUE(hook.errors.isEmpty()) << hook.errors.join('\n').toStdString();
        EXPECT_TRUE(hook.boxes.empty()) << hook.texts().join('\n').toStdString();
        EXPECT_EQ(hook.previewCaptions, QStringList{QStringLiteral("Visualização")});
        EXPECT_GE(hook.previewPages, 1);
        const QString page = hook.firstPageTexts.join(QLatin1Char('|'));
        for (const QString& text : c.printed)
            EXPECT_TRUE(page.contains(text)) << text.toStdString() << " in " << page.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(page.contains(text)) << text.toStdString();
        EXPECT_TRUE(hook.lastPreview.isNull());
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->BotaoClicado);
    }
}

TEST_F(WindowRun, PreviewIsReleasedWhenShowingFails)
{
    Hook hook;
    hook.failPreview = true;
    preview();
    EXPECT_EQ(hook.errors, QStringList{QStringLiteral("the viewer failed")});
    EXPECT_TRUE(hook.lastPreview.isNull());
    EXPECT_FALSE(w->BotaoClicado);
    hook.failPreview = false;
    preview();
    EXPECT_EQ(hook.previewCaptions.size(), 2);
    EXPECT_GE(hook.previewPages, 1);
}

TEST_F(WindowRun, PrintingTwicePrintsTwice)
{
    QTemporaryDir folder;
    Hook hook(folder.path());
    w->B_Imprime->click();
    w->B_Imprime->click();
    EXPECT_TRUE(hook.errors.isEmpty()) << hook.errors.join('\n').toStdString();
    EXPECT_TRUE(hook.previewCaptions.isEmpty());
    ASSERT_EQ(hook.printed.size(), 2);
    for (const QString& file : hook.printed) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_EQ(f.read(5), QByteArray("%PDF-"));
    }
}

TEST_F(WindowRun, EachMessageWithItsBoxAndField)
{
    struct Case {
        const char* name;
        std::function<void(Window&)> change;
        const char* text;
        quira::MessageIcon icon;
        const char* caption;  // empty: the window's; "icon": the icon's
        const char* focus;    // empty: not checked
    } cases[] = {
        {"unknown warehouse", [](Window& w) { w.dbeAlmoxarifado->setValue(99); }, "Almoxarifado de Custo Inválido!",
         quira::MessageIcon::Warning, "Atenção", ""},
        {"final before initial", [](Window& w) { w.cxDataFinal->setDate(QDate(2023, 12, 31)); },
         "Data Inicial não pode ser maior que Data Final!", quira::MessageIcon::Information, "", ""},
        {"company not registered", [](Window& w) { w.dbeEmpresa->setPlainText("1\n9"); }, "Empresa (9) não cadastrada!",
         quira::MessageIcon::Error, "icon", "dbeEmpresa"},
        {"cancelled price table", [](Window& w) { w.dbeTabelaPreco->setPlainText("30"); },
         "Tabela de Preço ( 30 ) não cadastrada!", quira::MessageIcon::Error, "icon", "dbeTabelaPreco"},
        {"nothing to print", [](Window& w) {
             w.cxDataInicial->setDate(QDate(2024, 5, 1));
             w.cxDataFinal->setDate(QDate(2024, 5, 31));
         },
         "Não há dados para a Impressão do Relatório!", quira::MessageIcon::Information, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Hook hook;
        c.change(*w);
        preview();
        ASSERT_EQ(hook.boxes.size(), 1u) << hook.texts().join('\n').toStdString();
        EXPECT_EQ(hook.boxes[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(hook.boxes[0].icon, c.icon);
        const QString caption = QString::fromUtf8(c.caption);
        EXPECT_EQ(hook.boxes[0].caption, caption.isEmpty()        ? w->windowTitle()
                                         : caption == "icon"      ? quira::messageDlgCaption(c.icon)
                                                                  : caption);
        if (*c.focus) {
            QCoreApplication::processEvents();
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
        }
        EXPECT_TRUE(hook.previewCaptions.isEmpty());
        EXPECT_TRUE(hook.errors.isEmpty());
    }
}

TEST_F(WindowRun, UnknownProductLineIsReportedAndTheRunGoesOn)
{
    Hook hook;
    w->dbeMemoLinhaProdutos->setPlainText(QStringLiteral("XX\nL1"));
    preview();
    EXPECT_EQ(hook.texts(), QStringList{QStringLiteral("Campo Inválido: XX")});
    EXPECT_EQ(hook.boxes[0].icon, quira::MessageIcon::Warning);
    EXPECT_EQ(hook.previewCaptions.size(), 1);
}

// The buttons' run reads without writing: with lists in every memo it previews and prints on
// a session that refuses writes, as on a hot standby.
TEST_F(WindowRun, PreviewAndPrintOnAReadOnlySession)
{
    struct ReadOnlySession {
        ReadOnlySession() { set("on"); }
        ~ReadOnlySession() { set("off"); }
        static void set(const char* value)
        {
            runtest::column(QStringLiteral("SELECT set_config('default_transaction_read_only', '%1', false)")
                                .arg(QLatin1String(value)));
        }
    } readOnly;
    QTemporaryDir folder;
    Hook hook(folder.path());
    w->dbeEmpresa->setPlainText(QStringLiteral("1\n3"));
    w->dbeMemoLinhaProdutos->setPlainText(QStringLiteral("L1\nL2"));
    w->dbeTabelaPreco->setPlainText(QStringLiteral("10\n20"));
    preview();
    w->B_Imprime->click();
    EXPECT_TRUE(hook.errors.isEmpty()) << hook.errors.join('\n').toStdString();
    EXPECT_TRUE(hook.boxes.empty()) << hook.texts().join('\n').toStdString();
    EXPECT_GE(hook.previewPages, 1);
    EXPECT_EQ(hook.printed.size(), 1);
    EXPECT_EQ(runtest::column(QStringLiteral("SHOW default_transaction_read_only")), QStringList{"on"});
}

TEST_F(WindowRun, CancelDuringASlowStatementLeavesTheWindowReady)
{
    Hook hook;
    runtest::HeldStatements held;
    const auto progressShown = [&] {
        auto* dialog = w->findChild<QProgressDialog*>(QStringLiteral("StatementProgress"));
        return dialog && dialog->isVisible();
    };
    bool cancelled = false;
    // Cancel once the dialog shows and the server is inside the statement.
    const auto click = runtest::once([&] { return progressShown() && held.waiting(); }, [&] {
        w->findChild<QProgressDialog*>(QStringLiteral("StatementProgress"))->findChild<QPushButton*>()->click();
        cancelled = true;
    });
    preview();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(held.idle()) << "the statement went on while the lock was held";
    EXPECT_TRUE(hook.previewCaptions.isEmpty());
    EXPECT_TRUE(hook.boxes.empty()) << hook.texts().join('\n').toStdString();
    EXPECT_TRUE(hook.errors.isEmpty()) << hook.errors.join('\n').toStdString();
    EXPECT_FALSE(w->BotaoClicado);
    EXPECT_EQ(w->findChild<QProgressDialog*>(QStringLiteral("StatementProgress")), nullptr);

    held.release();
    preview();
    EXPECT_EQ(hook.previewCaptions.size(), 1);
    EXPECT_TRUE(hook.errors.isEmpty());
}

TEST_F(WindowRun, BackendEndedMidRunReachesTheErrorHandlerAndTheNextRunWorks)
{
    Hook hook;
    runtest::HeldStatements held;
    const auto end = runtest::once([&] { return held.waiting(); }, [] { runtest::database().terminateBackend(); });
    preview();
    EXPECT_EQ(hook.errors, QStringList{QStringLiteral("terminating connection due to administrator command")});
    EXPECT_TRUE(hook.previewCaptions.isEmpty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->BotaoClicado);

    // The host hands a working connection over again.
    held.release();
    runtest::database().reconnect();
    preview();
    EXPECT_EQ(hook.previewCaptions.size(), 1);
    EXPECT_EQ(hook.errors.size(), 1);
}

// A summary read the server holds (the run is over when the lock is taken, so only what the
// preview reads waits; the returns of March reach the held unit cost). Esc, closing the
// preview or closing the statement window cancels it on the server; the preview closes (the
// window too when it was closed), nothing is reported, the connection is idle, and the next
// preview works.
TEST_F(WindowRun, StoppingAHeldReadOfThePreviewStopsTheServer)
{
    struct Case {
        const char* name;
        std::function<void(Window*, TF_Preview*)> stop;
        bool windowCloses;
    } cases[] = {
        {"Esc", [](Window*, TF_Preview* p) { QTest::keyClick(p, Qt::Key_Escape); }, false},
        {"closing the preview", [](Window*, TF_Preview* p) { p->close(); }, false},
        {"closing the window", [](Window* w, TF_Preview*) { w->close(); }, true},  // last: the window is gone
    };
    w->cxDataFinal->setDate(QDate(2024, 3, 31));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hook hook;
        bool closed = false;
        bool stoppedWhileHeld = false;
        bool hung = false;
        hook.onPreview = [&](TF_Preview* preview) {
            runtest::HeldStatements held;
            const auto stop = runtest::once([&] { return held.waiting(); }, [&] { c.stop(w, preview); });
            HangGuard guard;
            closed = testsupport::waitFor([&] { return !preview->isVisible(); });
            stoppedWhileHeld = held.idle();
            hung = guard.end();
        };
        preview();
        EXPECT_TRUE(closed);
        EXPECT_FALSE(hung) << "the read was not stopped";
        EXPECT_TRUE(stoppedWhileHeld) << "the statement went on while the lock was held";
        EXPECT_TRUE(hook.errors.isEmpty()) << hook.errors.join('\n').toStdString();
        EXPECT_EQ(PQtransactionStatus(runtest::database().database().handle()), PQTRANS_IDLE);
        EXPECT_TRUE(testsupport::waitFor([&] { return w->isVisible() != c.windowCloses; }));
        if (c.windowCloses)
            continue;  // the person closed it: no next preview (the last case)

        preview();
        EXPECT_GE(hook.previewPages, 1);
        EXPECT_TRUE(hook.errors.isEmpty()) << hook.errors.join('\n').toStdString();
    }
}

// A failure handed to the error window while the preview's read is under way (as a generation
// that failed meanwhile is): the window waits for the read, then shows the server's
// translation, which it reads on the same connection.
TEST_F(WindowRun, AFailureDuringAHeldReadShowsItsTranslationAfterTheRead)
{
    w->cxDataFinal->setDate(QDate(2024, 3, 31));
    Hook hook;
    TF_Erro erro;
    quira::setExceptionHandler([&](std::exception_ptr failure) { erro.Translate(nullptr, failure); });
    bool shownDuringTheRead = true;
    bool shown = false;
    hook.onPreview = [&](TF_Preview* preview) {
        runtest::HeldStatements held;
        const auto fail = runtest::once([&] { return held.waiting(); }, [&] {
            quira::guarded([] { throw db::DatabaseError("division by zero", "22012"); });
            shownDuringTheRead = !hook.errorWindowTexts.isEmpty();
            held.release();
        });
        shown = testsupport::waitFor([&] { return !hook.errorWindowTexts.isEmpty(); });
        EXPECT_TRUE(testsupport::waitFor([&] { return !preview->generating(); }));
        preview->reject();
    };
    preview();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(shownDuringTheRead);
    EXPECT_EQ(hook.errorWindowTexts,
              QStringList{QStringLiteral("Divisão por zero em um cálculo. Verifique os valores informados.")});
    EXPECT_EQ(PQtransactionStatus(runtest::database().database().handle()), PQTRANS_IDLE);
}

}  // namespace
