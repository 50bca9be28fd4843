// The export operations of the report window base and the export dialog.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <vector>

#include "core/guard.h"
#include "desktop_database.h"
#include "forms/base/dialogs.h"
#include "forms/report/desktop_open.h"
#include "forms/report/f_print_form5.h"
#include "forms/report/f_relatorio_exportar.h"
#include "report/layout.h"
#include "sample_report.h"
#include "data_base.h"
#include "xlsx_reader.h"

namespace {

// Drives the report window's export operations and the export dialog without a person at the
// screen. Boxes hooks every dialog request, records it and answers from a queue, while the
// fixtures supply a window, a temporary folder and, for workbooks, a small query. The tests then
// check three things: which boxes appeared, what was written to disk and whether an exception
// reached the handler. Answers have to be queued before the export call, because the boxes are
// answered while it runs.
const char* const kOverwrite = "O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?";
const char* const kExported = "Relatório exportado com sucesso";

// A file that cannot be opened gives an empty array, so a missing export fails the startsWith and
// equality checks instead of stopping the test.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE can return only from a void function, and it leaves just this helper: the calling
// test goes on with the failure recorded.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Records every box and answers from a queue (then the escape button).
struct Boxes {
    std::vector<quira::DialogRequest> shown;
    // Used from the front, one per request. A request handled by onWindow takes none; without
    // onWindow, windows draw from this queue too.
    std::vector<quira::MessageButton> answers;
    std::function<quira::DialogAnswer(const quira::DialogRequest&)> onWindow;
    // Declared last, so the lists it fills exist before the hook is installed and are destroyed
    // after it is gone. The lambda holds `this`, so a Boxes has to stay where it was built.
    quira::DialogHookScope scope{[this](const quira::DialogRequest& r) {
        shown.push_back(r);
        if (r.kind != quira::DialogKind::MessageBox && onWindow)
            return onWindow(r);
        quira::DialogAnswer answer;
        if (!answers.empty()) {
            answer.button = answers.front();
            answers.erase(answers.begin());
        }
        return answer;
    }};
    // Leaves out window and file requests, so an index here matches one in `shown` only when
    // nothing but message boxes was requested.
    QStringList texts() const
    {
        QStringList list;
        for (const auto& r : shown)
            if (r.kind == quira::DialogKind::MessageBox)
                list << r.text;
        return list;
    }
};

class Export : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Collects the text of exceptions that reach the application's handler, so a test can
        // require that none did.
        quira::setExceptionHandler([this](std::exception_ptr e) { failures.push_back(quira::exceptionText(e)); });
        window = quira::createForm<TF_Print_Form5>();
    }
    // Both handlers are cleared because they hold references to this fixture or to locals of a
    // test, which do not outlive it.
    void TearDown() override
    {
        delete window;
        quira::setOpenWithDesktopHandler({});
        quira::setExceptionHandler({});
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    TF_Print_Form5* window = nullptr;
    std::vector<std::string> failures;
};

}  // namespace

// A PDF over an existing file asks first: No leaves the file and the report's settings as
// they were; Yes writes the file and says so, the report keeping the PDF settings.
TEST_F(Export, PdfOverAnExistingFileAsksFirst)
{
    struct Case {
        const char* name;
        quira::MessageButton answer;
        QStringList boxes;
        bool written;
    } cases[] = {
        {"answered No", quira::MessageButton::No, {QString::fromUtf8(kOverwrite)}, false},
        {"answered Yes", quira::MessageButton::Yes, {QString::fromUtf8(kOverwrite), QString::fromUtf8(kExported)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new report for each case: answering Yes changes its device, file name and print dialog
        // setting, which would otherwise carry over.
        auto sample = testreport::sampleReport(2);
        const QString file = path("existente.pdf");
        write(file, "conteúdo antigo");
        Boxes boxes;
        boxes.answers = {c.answer};
        window->exportar_pdf(*sample.report, file);
        // Fatal on purpose: the lines below index `shown`, and shown[1] exists only when the
        // success box followed the question.
        ASSERT_EQ(boxes.texts(), c.boxes);
        EXPECT_EQ(boxes.shown[0].icon, quira::MessageIcon::Warning);
        EXPECT_EQ(boxes.shown[0].buttons, quira::MessageButton::Yes | quira::MessageButton::No);
        if (c.written) {
            EXPECT_EQ(boxes.shown[1].icon, quira::MessageIcon::Information);
            EXPECT_TRUE(contents(file).startsWith("%PDF-"));
            EXPECT_EQ(sample.report->device, report::Device::PdfFile);
            EXPECT_EQ(sample.report->fileName, file);
            EXPECT_FALSE(sample.report->showPrintDialog);
        } else {
            EXPECT_EQ(contents(file), QByteArray("conteúdo antigo"));
            EXPECT_EQ(sample.report->device, report::Device::Screen);
        }
    }
}

class ExportRows : public Export {
protected:
    testsupport::DataBase db;
    // The descending order fixes the rows: 12.5 comes before -1, so below the header row 1 the
    // sheet has Produto A in row 2 and Produto B in row 3. The columns valor, custo and nome land
    // in A, B and C.
    std::unique_ptr<db::Query> rows()
    {
        return db.query(QStringLiteral("SELECT 12.5::numeric AS valor, 3.25::numeric AS custo, 'Produto A'::varchar AS nome "
                                       "UNION ALL SELECT -1, 0, 'Produto B' ORDER BY 1 DESC"));
    }
};

TEST_F(ExportRows, TypedWorkbookThenTheQuestionAndOpening)
{
    struct Case {
        const char* name;
        quira::MessageButton answer;
        bool registered;    // the desktop database has a program for workbooks
        bool desktopOpens;  // what the launcher answers
        // How many times the launcher is called: 0 when the user declines or no program is
        // registered, 1 otherwise, even if the launcher then fails.
        int opened;
        // The message boxes expected after the question about viewing the workbook.
        QStringList laterTexts;
    };
    const QString warning = QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                           "Verifique se algum destes softwares estão instalado!");
    const Case cases[] = {
        {"No", quira::MessageButton::No, true, true, 0, {}},
        {"Yes, opens", quira::MessageButton::Yes, true, true, 1, {}},
        // The desktop's launcher answers yes as soon as it starts, program or not.
        {"Yes, no program registered", quira::MessageButton::Yes, false, true, 0, {warning}},
        {"Yes, the launcher fails", quira::MessageButton::Yes, true, false, 1, {warning}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built before the export so that the lookup sees this case's registrations, and anew each
        // time so that calc.desktop from one case does not reach the next.
        testdesktop::DesktopDatabase desktop;
        if (c.registered)
            desktop.addApplication("calc.desktop", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;");
        const QString file = path("dados.xlsx");
        // The temporary folder lasts for the whole test, so the previous case's workbook is still
        // there; removing it makes the checks at the end read what this case wrote.
        QFile::remove(file);
        QStringList openedPaths;
        // Stands in for the real launcher. It refers to locals of this pass, and the next pass
        // replaces it before exporting again.
        quira::setOpenWithDesktopHandler([&](const QString& p) {
            openedPaths << p;
            return c.desktopOpens;
        });
        Boxes boxes;
        boxes.answers = {c.answer};
        auto q = rows();
        window->exportar_excel2(*q, file);

        ASSERT_GE(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"));
        EXPECT_EQ(boxes.shown[0].caption, QStringLiteral(".:: Processo Concluído ::."));
        EXPECT_EQ(boxes.shown[0].icon, quira::MessageIcon::Question);
        // Drops the question, already checked above. With no program registered the warning must
        // appear although the launcher would have answered true, and `opened` stays 0.
        EXPECT_EQ(boxes.texts().mid(1), c.laterTexts);
        if (!c.laterTexts.isEmpty()) {
            EXPECT_EQ(boxes.shown[1].caption, QStringLiteral(".:: Advertência ::."));
        }
        EXPECT_EQ(openedPaths.size(), c.opened);
        if (c.opened) {
            EXPECT_EQ(openedPaths[0], file);
        }

        // The file stays saved whatever the answer.
        EXPECT_EQ(testxlsx::sheetNames(file), (QStringList{QStringLiteral("Relatório"), QStringLiteral("Sheet2")}));
        const testxlsx::Sheet sheet = testxlsx::readSheet(file, 1);
        EXPECT_EQ(sheet.cells.value("A1").text, QStringLiteral("valor"));
        EXPECT_EQ(sheet.cells.value("C1").text, QStringLiteral("nome"));
        EXPECT_EQ(int(sheet.cells.value("A2").kind), int(testxlsx::Cell::Kind::Number));
        EXPECT_DOUBLE_EQ(sheet.cells.value("B2").number, 3.25);
        EXPECT_EQ(sheet.cells.value("C3").text, QStringLiteral("Produto B"));
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(ExportRows, TypedWorkbookFailureIsReportedWithItsOwnMessage)
{
    Boxes boxes;
    auto q = rows();
    // The folder does not exist, so the file cannot be saved. The operation deals with this
    // itself: one box, no question about viewing, and nothing passed to the exception handler.
    window->exportar_excel2(*q, QStringLiteral("/pasta-que-nao-existe/dados.xlsx"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado "
                                                        "o programa: Office ou OpenOffice.")});
    EXPECT_EQ(boxes.shown[0].icon, quira::MessageIcon::Information);
    EXPECT_TRUE(failures.empty());
}

TEST_F(ExportRows, CellByCellAsksBeforeOverwritingAndReportsSuccess)
{
    const QString file = path("celulas.xlsx");
    write(file, "antigo");
    auto q = rows();
    {
        // Each half has its own Boxes, so the texts compared are those of one call only.
        Boxes boxes;
        boxes.answers = {quira::MessageButton::No};
        window->exportar_excel(*q, file, 0);
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(kOverwrite)});
        EXPECT_EQ(contents(file), QByteArray("antigo"));
    }
    {
        Boxes boxes;
        boxes.answers = {quira::MessageButton::Yes};
        // The same query is exported after the refused attempt, and A2 must still be 12.5, its
        // first row. With 0 as the last argument all three fields are written, as C2 shows.
        window->exportar_excel(*q, file, 0);
        EXPECT_EQ(boxes.texts(), (QStringList{QString::fromUtf8(kOverwrite), QString::fromUtf8(kExported)}));
        // A null override cursor means that none set during the export was left behind.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        const testxlsx::Sheet sheet = testxlsx::readSheet(file, 1);
        EXPECT_DOUBLE_EQ(sheet.cells.value("A2").number, 12.5);
        EXPECT_EQ(sheet.cells.value("C2").text, QStringLiteral("Produto A"));
    }
}

TEST_F(ExportRows, CellByCellFailureRestoresTheCursorAndPropagates)
{
    Boxes boxes;
    auto q = rows();
    // The query has three fields, so asking for nine makes the export throw. Unlike
    // exportar_excel2, the exception goes to the caller and no box is shown; x.xlsx does not exist
    // yet, so there is no overwrite question either.
    EXPECT_ANY_THROW(window->exportar_excel(*q, path("x.xlsx"), 9));  // more columns than fields
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// The export dialog, driven inside the modal window hook.
class ExportDialog : public ExportRows {
protected:
    // exportar_relatorio opens the dialog modally, so `actions` runs inside the hook, while that
    // call is still in progress. Boxes raised by the actions go to the same `boxes`, where
    // shown[0] is the dialog's own window request.
    void runDialog(const std::function<void(TF_RelatorioExportar&, Boxes&)>& actions)
    {
        auto sample = testreport::sampleReport(1);
        auto q = rows();
        Boxes boxes;
        bool ran = false;
        boxes.onWindow = [&](const quira::DialogRequest& r) {
            auto* dialog = qobject_cast<TF_RelatorioExportar*>(r.window);
            if (r.kind == quira::DialogKind::ModalWindow && dialog && !ran) {
                // Set before the actions run, so a modal window opened by them does not start them
                // again. The check after the call catches a dialog that never appeared.
                ran = true;
                EXPECT_EQ(dialog->Q_Registro, q.get());
                EXPECT_EQ(dialog->ppRelatorio, sample.report.get());
                EXPECT_EQ(dialog->NumeroTotalColunas, 7);
                actions(*dialog, boxes);
            }
            return quira::DialogAnswer{};
        };
        window->exportar_relatorio(q.get(), sample.report.get(), 7);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
    }
    static void save(TF_RelatorioExportar& dialog) { dialog.B_Localiza->click(); }
    // Index 0 is Excel, the initial choice, and 1 is PDF.
    static void choose(TF_RelatorioExportar& dialog, int format)
    {
        dialog.cxComboFormaExportar->setCurrentIndex(format);
    }
};

TEST_F(ExportDialog, EmptyPathIsRefusedWithTheFocusInThePathField)
{
    runDialog([&](TF_RelatorioExportar& dialog, Boxes& boxes) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Exportar"));
        EXPECT_EQ(dialog.cxComboFormaExportar->currentText(), QStringLiteral("Excel"));
        EXPECT_EQ(dialog.B_Localiza->text(), QStringLiteral("&Salvar"));
        save(dialog);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral(
                                     "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!")});
        // back() and not shown[0], which is the request for the dialog itself.
        EXPECT_EQ(boxes.shown.back().icon, quira::MessageIcon::Information);
        EXPECT_EQ(dialog.focusWidget(), dialog.caminho);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    });
}

TEST_F(ExportDialog, PdfPathAlwaysGetsPdfAppended)
{
    struct Case {
        const char* typed;
        const char* written;
    };
    // The suffix is added without looking at what was typed, so even relatorio.pdf becomes
    // relatorio.pdf.pdf.
    const Case cases[] = {
        {"relatorio", "relatorio.pdf"},
        {"relatorio.pdf", "relatorio.pdf.pdf"},
        {"planilha.xlsx", "planilha.xlsx.pdf"},
    };
    runDialog([&](TF_RelatorioExportar& dialog, Boxes& boxes) {
        choose(dialog, 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // Empties the folder so that the listing below must hold exactly the one file of this
            // case.
            for (const QString& old : QDir(dir.path()).entryList(QDir::Files))
                QFile::remove(path(old.toUtf8().constData()));
            dialog.caminho->setText(path(c.typed));
            save(dialog);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QString::fromUtf8(c.written)});
            EXPECT_TRUE(contents(path(c.written)).startsWith("%PDF-"));
            // The boxes pile up over the cases in one dialog, so only the last text belongs to
            // this save.
            EXPECT_EQ(boxes.texts().last(), QString::fromUtf8(kExported));
        }
        // The dialog stays open for another save.
        EXPECT_TRUE(dialog.isVisible());
    });
}

TEST_F(ExportDialog, SaveDialogDefaultsToXlsxAndExcelWritesAtThePathAsTyped)
{
    runDialog([&](TF_RelatorioExportar& dialog, Boxes& boxes) {
        boxes.onWindow = [&](const quira::DialogRequest& r) {
            quira::DialogAnswer answer;
            if (r.kind == quira::DialogKind::SaveFile) {
                // The format is still Excel here, which is why xlsx is the suffix expected.
                EXPECT_EQ(r.defaultSuffix, QStringLiteral("xlsx"));
                answer.path = path("escolhido.xlsx");
            }
            return answer;
        };
        dialog.b_arquivo->click();
        EXPECT_EQ(dialog.caminho->text(), path("escolhido.xlsx"));
        choose(dialog, 1);
        // Answers the success box. The .pdf file does not exist yet, so no overwrite question
        // comes before it to take this answer.
        boxes.answers = {quira::MessageButton::OK};
        save(dialog);
        EXPECT_TRUE(contents(path("escolhido.xlsx.pdf")).startsWith("%PDF-"));

        choose(dialog, 0);
        // An extension that is not a workbook's shows that the Excel format, unlike PDF, appends
        // nothing: the sheet is read back from dados.bin itself.
        dialog.caminho->setText(path("dados.bin"));
        // No declines to view the workbook, so the launcher, for which this test sets no handler,
        // is not needed.
        boxes.answers = {quira::MessageButton::No};
        save(dialog);
        // value(0) gives an empty string for an empty list, so a missing sheet fails the
        // comparison without an out-of-range access.
        EXPECT_EQ(testxlsx::sheetNames(path("dados.bin")).value(0), QStringLiteral("Relatório"));
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"));
    });
}
