// The error window: both branches of Translate on a real server, the window's texts, the
// clipboard, closing, and what happens when the translation itself fails.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

#include "db/errors.h"
#include "db/query.h"
#include "forms/error/error_window.h"
#include "forms/error/inconsistency_viewer.h"
#include "error_fixture.h"
#include "core/guard.h"
#include "test_database.h"

namespace {

// Drives the error window through Translate and checks which of two branches a failure takes. Text
// containing CTB_ONLINE in capitals runs the accounting calls around the inconsistency viewer,
// while other text is translated by the server and shown in the window itself. SetUp makes erro
// the target of quira's exception handler, so a test can enter through guarded or handleException,
// or call Translate directly to see what it throws. DialogRecorder answers in place of a user, and
// its callback is where a test looks at a window while it is up.
const QString kDivisao = QStringLiteral("Divisão por zero em um cálculo. Verifique os valores informados.");

class ErroTest : public ErrorFixture {
protected:
    void SetUp() override
    {
        ErrorFixture::SetUp();
        quira::setExceptionHandler([this](std::exception_ptr failure) { erro.Translate(nullptr, failure); });
    }
    void TearDown() override
    {
        // The handler captures this and uses erro, so it must be gone before the fixture is
        // destroyed.
        quira::setExceptionHandler({});
        ErrorFixture::TearDown();
    }

    // Built before SetUp runs, so the window is constructed before the database has adopted its
    // connection. As a member of the derived class it is destroyed before base and host.
    TF_Erro erro;
};

TEST_F(ErroTest, WindowLooksAsDesigned)
{
    EXPECT_EQ(erro.windowTitle(), "Mensagem");
    EXPECT_TRUE(erro.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(erro.size(), QSize(479, 208));
    struct Case {
        const char* name;
        QRect geometry;
    } cases[] = {
        {"Image1", QRect(0, 0, 479, 208)},
        {"Image2", QRect(164, 14, 53, 57)},
        {"Memo1", QRect(159, 71, 305, 90)},
        {"SpeedButton1", QRect(270, 169, 100, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup goes by object name, so renaming a child widget breaks this test even when
        // the layout is unchanged.
        QWidget* w = erro.findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.geometry);
    }
    EXPECT_FALSE(erro.backgroundPicture->pixmap().isNull());
    EXPECT_FALSE(erro.iconPicture->pixmap().isNull());
    EXPECT_TRUE(erro.messageMemo->isReadOnly());
    EXPECT_EQ(erro.okButton->text(), "&OK");
    EXPECT_EQ(erro.okButton->cursor().shape(), Qt::PointingHandCursor);
    ASSERT_EQ(erro.memoMenu->actions().size(), 2);
    EXPECT_EQ(erro.memoMenu->actions()[0]->text(), "Copiar informações técnicas");
    EXPECT_EQ(erro.memoMenu->actions()[1]->text(), "Fechar");
    EXPECT_EQ(erro.closeAction->shortcut(), QKeySequence(Qt::Key_Return));
    // The icon is drawn on transparency, the background fills every pixel.
    EXPECT_EQ(erro.iconPicture->pixmap().toImage().pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(erro.backgroundPicture->pixmap().toImage().pixelColor(240, 100).alpha(), 255);
}

TEST_F(ErroTest, OrdinaryFailureShowsTheServersTranslationAndKeepsTheTechnicalText)
{
    // A real failure of the server, through the guard as any window's handler raises it.
    QString shown;
    DialogRecorder recorder([&](const quira::DialogRequest& r) {
        // Copied while the window is up, which proves that the memo was filled before the window
        // was shown.
        if (r.window == &erro)
            shown = erro.messageMemo->toPlainText();
        return quira::DialogAnswer{};
    });
    // The statement fails on the server inside open(). The guard catches the exception and passes
    // it to the handler from SetUp, which calls Translate.
    quira::guarded([] {
        db::Query q;
        q.sql() << "select 1 / 0 from dual";
        q.open();
    });
    ASSERT_EQ(recorder.windowNames, std::vector<QString>{"F_Erro"});
    EXPECT_EQ(recorder.requests[0].kind, quira::DialogKind::ModalWindow);
    EXPECT_EQ(recorder.requests[0].caption, "Mensagem");
    EXPECT_EQ(shown, kDivisao);
    // Just the server's primary message is kept, without a severity prefix.
    EXPECT_EQ(erro.sMensagemTecnica, "division by zero");
    EXPECT_FALSE(erro.isVisible()) << "hidden between errors";
    EXPECT_EQ(erro.messageMemo->toPlainText(), kDivisao) << "keeps its last text";
    EXPECT_EQ(calls(), "") << "no accounting call in the ordinary branch";
}

TEST_F(ErroTest, ClipboardHoldsBothTextsUnderTheirHeadingsWithCrLfAfterEveryItem)
{
    // The first rule has CR LF between its lines and a lone LF at the end, so it covers both kinds
    // of break. The second matches but translates to nothing, which must not be confused with
    // finding no rule.
    host.exec("insert into pkg_erro.traducao_mensagem (ordem, padrao, mensagem) values "
              "(1, '%duas linhas%', 'Primeira linha' || chr(13) || chr(10) || 'Segunda linha' || chr(10)), "
              "(2, '%sem texto%', '')");
    // Each item ends in CR LF: the first heading, the memo lines, two blank items, the second
    // heading and the technical text. With an empty memo the blank items follow the first heading
    // directly, hence three breaks in a row. The technical text is a single item, so the LF inside
    // "algo\ninesperado" stays as it is, while the same text in the memo is split into two lines.
    struct Case {
        const char* name;
        QString technical;
        QStringList memo;
        QString clipboard;
    } cases[] = {
        {"one line", "division by zero", {kDivisao},
         "****** Mensagem Exibida ******\r\n" + kDivisao
             + "\r\n\r\n\r\n****** Mensagem Técnica ******\r\ndivision by zero\r\n"},
        {"two lines, the last break opens no line", "erro em duas linhas", {"Primeira linha", "Segunda linha"},
         "****** Mensagem Exibida ******\r\nPrimeira linha\r\nSegunda linha\r\n\r\n\r\n"
         "****** Mensagem Técnica ******\r\nerro em duas linhas\r\n"},
        {"empty translation: empty memo, window shown all the same", "falha sem texto", {},
         "****** Mensagem Exibida ******\r\n\r\n\r\n****** Mensagem Técnica ******\r\nfalha sem texto\r\n"},
        {"untranslated text passes through", "algo\ninesperado", {"algo", "inesperado"},
         "****** Mensagem Exibida ******\r\nalgo\r\ninesperado\r\n\r\n\r\n"
         "****** Mensagem Técnica ******\r\nalgo\ninesperado\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Text left by the previous case must not be able to satisfy this one.
        QApplication::clipboard()->clear();
        // Counted because the checks in the callback would be skipped silently if the window never
        // came up.
        int shown = 0;
        DialogRecorder recorder([&](const quira::DialogRequest& r) {
            if (r.window == &erro) {
                ++shown;
                EXPECT_EQ(erro.memoLines(), c.memo);
                // Through the memo's pop-up menu, as a person copies.
                erro.copyTechnicalInfoAction->trigger();
            }
            return quira::DialogAnswer{};
        });
        erro.Translate(nullptr, c.technical);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard);
    }
}

TEST_F(ErroTest, MarkerInLowerCaseTakesTheOrdinaryBranch)
{
    // The row gives a wrongly taken accounting branch something to show and clear. This
    // six-argument call is not logged, so calls() stays empty until the client makes its own.
    record(1, "2026-03-01", 10, "NF", "123", "Conta contábil não informada");
    DialogRecorder recorder;
    erro.Translate(nullptr, QStringLiteral("ORA-20000: ctb_online falhou"));
    EXPECT_EQ(recorder.windowNames, std::vector<QString>{"F_Erro"});
    EXPECT_EQ(erro.sMensagemTecnica, "ORA-20000: ctb_online falhou");
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(inconsistencias(), 1) << "the ordinary branch clears nothing";
}

TEST_F(ErroTest, MarkerAfterOtherWordsWithNoInconsistenciesRunsBothBlocksAndShowsNothing)
{
    DialogRecorder recorder;
    // A preset value, so that an overwrite by the accounting branch would be noticed.
    erro.sMensagemTecnica = QStringLiteral("anterior");
    // The marker stands at the end of the message, so it has to be searched for in the whole text
    // and not just at its start.
    quira::handleException(std::make_exception_ptr(std::runtime_error("Falha na contabilização: CTB_ONLINE")));
    EXPECT_TRUE(recorder.requests.empty());
    // The clearing call follows the recording call even though there were no rows and no viewer.
    EXPECT_EQ(calls(), "grava,zera");
    EXPECT_EQ(erro.sMensagemTecnica, "anterior") << "the accounting branch keeps no technical text";
}

TEST_F(ErroTest, RecordedInconsistenciesShowTheViewerModallyAndAreClearedAfterwards)
{
    record(1, "2026-03-02", 11, "NF", "124", "Centro de custo inexistente");
    record(1, "2026-03-01", 10, "NF", "123", "Conta contábil não informada");
    // No row count can be -1, so a callback that never saw the viewer is told apart from an empty
    // grid.
    int rowsShown = -1;
    QString footer;
    DialogRecorder recorder([&](const quira::DialogRequest& r) {
        // The cast gives null for any other window, which the callback then ignores.
        auto* viewer = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(r.window);
        if (viewer) {
            EXPECT_TRUE(viewer->isVisible());
            rowsShown = viewer->grid->model()->rowCount();
            footer = viewer->gridFooter->text();
            EXPECT_EQ(inconsistencias(), 2) << "nothing is cleared while the viewer is up";
        }
        return quira::DialogAnswer{};
    });
    erro.Translate(nullptr, QStringLiteral("ORA-20999: CTB_ONLINE"));
    ASSERT_EQ(recorder.windowNames, std::vector<QString>{"F_ProcessarContabilizacaoInconsistencia"});
    EXPECT_EQ(recorder.requests[0].caption, "Inconsistências Contábeis");
    EXPECT_EQ(rowsShown, 2);
    EXPECT_EQ(footer, "Total:2");
    EXPECT_EQ(calls(), "grava,zera");
    EXPECT_EQ(inconsistencias(), 0);
    // Qt lists hidden top-level widgets too, so a viewer that was merely closed, or left for a
    // later deletion, would still be found here.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w), nullptr) << "the viewer is released";
}

TEST_F(ErroTest, ClearingRunsWhenTheViewerFailsAndTheFailureGoesOn)
{
    record(1, "2026-03-01", 10, "NF", "123", "Conta contábil não informada");
    // The return type is spelled out because it cannot be deduced from the braces in the last
    // return.
    DialogRecorder recorder([&](const quira::DialogRequest& r) -> quira::DialogAnswer {
        if (qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(r.window))
            throw std::runtime_error("visualizador falhou");
        return {};
    });
    // Caught by hand so that the message can be compared: the exception that leaves Translate must
    // be the viewer's own, even though the clearing step ran in between.
    try {
        erro.Translate(nullptr, QStringLiteral("CTB_ONLINE"));
        ADD_FAILURE() << "the viewer's failure is not swallowed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "visualizador falhou");
    }
    EXPECT_EQ(calls(), "grava,zera");
    EXPECT_EQ(inconsistencias(), 0);
}

TEST_F(ErroTest, FailingRecordingStepEndsTheBranchBeforeTheViewer)
{
    // The empty argument list drops just the overload the client calls. The one with six arguments
    // stays, so record() still works on the next line.
    host.exec("drop function pkg_inconsistencia_contabil.grava_inconsistencia()");
    record(1, "2026-03-01", 10, "NF", "123", "x");
    DialogRecorder recorder;
    // Called directly and not through the handler, so the database error reaches the test.
    EXPECT_THROW(erro.Translate(nullptr, QStringLiteral("CTB_ONLINE")), db::DatabaseError);
    EXPECT_TRUE(recorder.requests.empty());
    EXPECT_EQ(calls(), "");
    // The row survives because the branch ended before its clearing step.
    EXPECT_EQ(inconsistencias(), 1);
}

TEST_F(ErroTest, SilentAbortShowsNoErrorWindow)
{
    DialogRecorder recorder;
    quira::guarded([] {
        quira::showWarning(QStringLiteral("Informe o período."));
        quira::Abort();
    });
    // The single request is the warning itself. Stopping here on any other count protects the
    // index used below.
    ASSERT_EQ(recorder.requests.size(), 1u);
    EXPECT_EQ(recorder.requests[0].kind, quira::DialogKind::MessageBox);
    EXPECT_EQ(recorder.requests[0].text, "Informe o período.");
    EXPECT_TRUE(erro.sMensagemTecnica.isEmpty());
}

TEST_F(ErroTest, FailedTranslationStillShowsTheTechnicalText)
{
    // The breakages add up, so their order matters: the function is dropped while the connection
    // still works, then the connection is killed, and at last the database is closed.
    struct Case {
        const char* name;
        std::function<void()> breakIt;
    } cases[] = {
        {"translation function missing",
         [this] { host.exec("drop function pkg_erro.mensagem_erro(text)"); }},
        {"connection lost",
         [this] {
             // A second, administrative connection ends the backend. PQbackendPID reads the number
             // from the client's own connection object, so no statement has to run on the
             // connection about to be lost.
             testsupport::execSql(testsupport::adminConninfo(),
                                  QStringLiteral("select pg_terminate_backend(%1)").arg(PQbackendPID(host.conn)));
         }},
        {"no database connected", [this] { base.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt();
        QString shown;
        DialogRecorder recorder([&](const quira::DialogRequest& r) {
            if (r.window == &erro)
                shown = erro.messageMemo->toPlainText();
            return quira::DialogAnswer{};
        });
        quira::handleException(std::make_exception_ptr(std::runtime_error("relation \"x\" does not exist")));
        EXPECT_EQ(recorder.windowNames, std::vector<QString>{"F_Erro"});
        // The original message is shown as it is; the failure of the translation step must not
        // take its place.
        EXPECT_EQ(shown, "relation \"x\" does not exist");
        EXPECT_EQ(erro.sMensagemTecnica, "relation \"x\" does not exist");
    }
}

TEST_F(ErroTest, OkButtonAndEnterCloseWithTheOkResult)
{
    struct Case {
        const char* name;
        std::function<void(TF_Erro&)> close;
    } cases[] = {
        {"OK clicked", [](TF_Erro& e) { QTest::mouseClick(e.okButton, Qt::LeftButton); }},
        {"Enter", [](TF_Erro& e) { QTest::keyClick(&e, Qt::Key_Return); }},
        {"Enter in the memo", [](TF_Erro& e) { QTest::keyClick(e.messageMemo, Qt::Key_Return); }},
        {"Fechar from the menu", [](TF_Erro& e) { e.closeAction->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool hidden = false;
        // Neither Accepted (1) nor Rejected (0), so a result that was never read cannot pass.
        int result = -1;
        DialogRecorder recorder([&](const quira::DialogRequest& r) {
            if (r.window == &erro) {
                // The Return shortcut belongs to an action, and Qt delivers shortcuts to the
                // active window, so the window must be active before a key is sent.
                QApplication::setActiveWindow(&erro);
                EXPECT_TRUE(QTest::qWaitForWindowActive(&erro));
                c.close(erro);
                // State is read inside the callback because the window is hidden after Translate
                // in any case; a later check would not show that the click or key closed it.
                hidden = !erro.isVisible();
                result = erro.result();
            }
            return quira::DialogAnswer{};
        });
        erro.Translate(nullptr, QStringLiteral("division by zero"));
        EXPECT_TRUE(hidden);
        EXPECT_EQ(result, QDialog::Accepted);
    }
}

}  // namespace
