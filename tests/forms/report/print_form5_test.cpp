// The report window base: the guarded report buttons, the Enter rule, translations.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

#include "core/guard.h"
#include "core/language.h"
#include "forms/base/dialogs.h"
#include "forms/base/numedit.h"
#include "forms/report/f_print_form5.h"
#include "report/layout.h"
#include "sample_report.h"

namespace {

// A report window whose code field refuses 0 on exit, and whose one handler serves both
// buttons.
class TestReportWindow : public TF_Print_Form5 {
public:
    TestReportWindow()
    {
        // Both fields are children of the client area, which deletes them with the window.
        edtCodigo = new TNumEdit(clientArea());
        edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
        edtCodigo->setDecimals(0);
        edtCodigo->setGeometry(10, 10, 100, 22);
        // Abort() leaves the exit check by an exception that ends the action quietly: the message
        // box is the only sign of it, and nothing is added to the fixture's failures.
        edtCodigo->OnExit = [](TNumEdit& field) {
            if (field.Value() == 0) {
                quira::showInformation(QStringLiteral("Código inválido"));
                quira::Abort();
            }
        };
        edtOutro = new QLineEdit(clientArea());
        edtOutro->setObjectName(QStringLiteral("edtOutro"));
        edtOutro->setGeometry(10, 40, 100, 22);
    }

    TNumEdit* edtCodigo;
    QLineEdit* edtOutro;
    std::vector<QObject*> senders;
    // Holds BotaoClicado as it was during each call, at the same index as the sender of that call.
    std::vector<bool> flagSeen;
    std::function<void(QObject*)> during;

protected:
    void B_VisualizaClick(QObject* sender) override
    {
        // Recorded before `during` runs, so a call that throws still counts as one that reached
        // the handler.
        senders.push_back(sender);
        flagSeen.push_back(BotaoClicado);
        if (during)
            during(sender);
    }
    // Both buttons end in one handler, so the sender is what tells them apart.
    void B_ImprimeClick(QObject* sender) override { B_VisualizaClick(sender); }
};

class PrintForm5 : public ::testing::Test {
protected:
    void SetUp() override
    {
        quira::setExceptionHandler([this](std::exception_ptr e) { failures.push_back(quira::exceptionText(e)); });
        window = quira::createForm<TestReportWindow>();
        window->show();
        QApplication::setActiveWindow(window);
        // The window must be active before a field can have the focus. If it does not become
        // active, the test body is skipped but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override
    {
        // The window goes while the handler is still set, so an error raised as it closes is still
        // caught by this fixture.
        delete window;
        quira::setExceptionHandler({});
    }

    TestReportWindow* window = nullptr;
    std::vector<std::string> failures;
};

}  // namespace

TEST_F(PrintForm5, FailingExitCheckStopsTheClickAndALaterClickWorks)
{
    std::vector<quira::DialogRequest> boxes;
    quira::DialogHookScope hook([&](const quira::DialogRequest& r) {
        boxes.push_back(r);
        return quira::DialogAnswer{};
    });
    window->edtCodigo->setFocus();
    ASSERT_TRUE(window->edtCodigo->hasFocus());

    // click() does not move the focus by itself in Qt, so the exit check runs only because the
    // window takes the focus from the field before it calls the handler.
    window->B_Visualiza->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Código inválido"));
    EXPECT_TRUE(window->senders.empty());
    EXPECT_FALSE(window->BotaoClicado);
    // The focus is back in the refused field, ready for a correction, and the flag is clear, so
    // the next click is not taken for a second one.
    EXPECT_TRUE(window->edtCodigo->hasFocus());

    window->edtCodigo->setValue(12);
    window->B_Visualiza->click();
    ASSERT_EQ(window->senders.size(), 1u);
    EXPECT_EQ(window->senders[0], window->B_Visualiza);
    // The flag is true only while the handler runs; the next check finds it false again.
    EXPECT_TRUE(window->flagSeen[0]);
    EXPECT_FALSE(window->BotaoClicado);
    // The window keeps no focused control after the click.
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(failures.empty());
}

TEST_F(PrintForm5, SecondClickWhileAReportRunsIsIgnoredSilently)
{
    std::vector<quira::DialogRequest> boxes;
    quira::DialogHookScope hook([&](const quira::DialogRequest& r) {
        boxes.push_back(r);
        return quira::DialogAnswer{};
    });
    // A value other than 0 lets the exit check pass, so a click can only be stopped by the flag.
    window->edtCodigo->setValue(1);
    window->during = [this](QObject*) {
        window->during = nullptr;
        // These clicks come from inside the running handler. One flag covers both buttons, so
        // neither gets through, and no message or error appears.
        window->B_Visualiza->click();
        window->B_Imprime->click();
    };
    window->B_Imprime->click();
    ASSERT_EQ(window->senders.size(), 1u);
    EXPECT_EQ(window->senders[0], window->B_Imprime);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(window->BotaoClicado);

    // The flag was cleared when the first report ended, so this click reaches the handler as the
    // second sender.
    window->B_Visualiza->click();
    EXPECT_EQ(window->senders.size(), 2u);
}

TEST_F(PrintForm5, FlagResetsAfterAFailure)
{
    window->edtCodigo->setValue(1);
    window->during = [this](QObject*) {
        window->during = nullptr;
        throw std::runtime_error("division by zero");
    };
    window->B_Visualiza->click();
    // The exception does not come out of click(); it goes to the common handler, which is why the
    // test can go on after it.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "division by zero");
    EXPECT_FALSE(window->BotaoClicado);

    // If the failure had left the flag set, this click would be ignored and the sender count would
    // stay at 1.
    window->B_Visualiza->click();
    EXPECT_EQ(window->senders.size(), 2u);
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(PrintForm5, EnterMovesToTheNextField)
{
    // Enter leaves the field and so runs its exit check; with 0 the focus would not move on.
    window->edtCodigo->setValue(3);
    window->edtCodigo->setFocus();
    QTest::keyClick(window->edtCodigo, Qt::Key_Return);
    EXPECT_TRUE(window->edtOutro->hasFocus());
    EXPECT_EQ(window->edtCodigo->Value(), 3);
}

TEST_F(PrintForm5, ToolbarAndItsTranslations)
{
    EXPECT_FALSE(window->B_Exportar->isVisible());
    EXPECT_FALSE(window->B_Envia->isVisible());
    EXPECT_TRUE(window->B_Visualiza->isVisible());
    struct Case {
        int language;
        const char* title;
        const char* visualiza;
        const char* sair;
        const char* imprimeHint;
    };
    // Portuguese, language 1, comes last, so that is the language left active for the tests that
    // run afterwards.
    const Case cases[] = {
        {3, "Report", "&View", "E&xit", "Print the report"},
        {2, "Reporte", "&Ver", "&Salir", "Imprimir el informe"},
        {1, "Relatorio", "&Visualiza", "&Sair", "Imprimir o relatório"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The open window changes its texts within this call: they are checked straight away, with
        // no events processed in between. The "&" in a caption marks its shortcut letter.
        quira::languageDispatcher().setActiveLanguage(c.language);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(window->B_Visualiza->text(), QString::fromUtf8(c.visualiza));
        EXPECT_EQ(window->B_Sair->text(), QString::fromUtf8(c.sair));
        EXPECT_EQ(window->B_Imprime->toolTip(), QString::fromUtf8(c.imprimeHint));
    }
}

TEST_F(PrintForm5, SairClosesAndConfiguraShowsThePrintDialog)
{
    std::vector<quira::DialogKind> kinds;
    quira::DialogHookScope hook([&](const quira::DialogRequest& r) {
        kinds.push_back(r.kind);
        return quira::DialogAnswer{};
    });
    window->B_ConfiguraClick();
    EXPECT_EQ(kinds, std::vector<quira::DialogKind>{quira::DialogKind::PrintDialog});
    window->B_Sair->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PrintForm5, PrintReportGoesThroughThePrintDialogToThePrinter)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("impresso.pdf"));
    auto sample = testreport::sampleReport(2);
    std::vector<quira::DialogKind> kinds;
    bool printToFileOffered = false;
    quira::DialogHookScope hook([&](const quira::DialogRequest& r) {
        kinds.push_back(r.kind);
        quira::DialogAnswer answer;
        if (auto* dialog = qobject_cast<QPrintDialog*>(r.window)) {
            // Read while the dialog exists and checked after printReport, when it may be gone.
            printToFileOffered = dialog->testOption(QAbstractPrintDialog::PrintToFile);
            dialog->printer()->setOutputFileName(pdf);
            answer.result = QDialog::Accepted;
        }
        return answer;
    });
    window->printReport(*sample.report);
    // Exactly one dialog in the list also shows that no preview opened on the way to the printer.
    EXPECT_EQ(kinds, std::vector<quira::DialogKind>{quira::DialogKind::PrintDialog});
    EXPECT_TRUE(printToFileOffered);
    EXPECT_EQ(sample.report->device, report::Device::Printer);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
}
