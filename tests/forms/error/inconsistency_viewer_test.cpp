// The accounting inconsistency viewer: grid, footer count, header captions from the server,
// and the printed list read back from its PDF.
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "forms/error/inconsistency_viewer.h"
#include "error_fixture.h"
#include "program_output.h"

namespace {

using Viewer = TF_ProcessarContabilizacaoInconsistencia;

// Adds helpers for reading the viewer as a user would: grid cells as displayed text, and the
// report as text extracted from a PDF that was printed with the viewer's own button.
class ViewerTest : public ErrorFixture {
protected:
    static QString cell(const Viewer& viewer, int row, int column)
    {
        const QAbstractItemModel* model = viewer.grid->model();
        // Uses the default display role, so dates arrive formatted and descriptions already cut.
        return model->data(model->index(row, column)).toString();
    }

    static QString pdfText(const QString& path)
    {
        // The dash sends the extracted text to standard output instead of a file beside the PDF.
        return testsupport::programOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    }

    // Prints through B_Imprime; the print dialog (answered here) points the printer at `pdf`
    // and is confirmed or cancelled. Returns the number of print dialogs seen.
    static int print(Viewer& viewer, const QString& pdf, bool confirm = true)
    {
        // The recorder lives as long as this function, so the click below has to finish printing
        // before it returns.
        DialogRecorder recorder([&](const quira::DialogRequest& r) {
            quira::DialogAnswer answer;
            if (r.kind != quira::DialogKind::PrintDialog)
                return answer;
            auto* dialog = qobject_cast<QPrintDialog*>(r.window);
            EXPECT_NE(dialog, nullptr);
            if (dialog) {
                // The printer is redirected even when the dialog will be cancelled, so a file that
                // is absent afterwards is due to the answer and not to a missing target.
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(pdf);
            }
            answer.result = confirm ? QDialog::Accepted : QDialog::Rejected;
            return answer;
        });
        QTest::mouseClick(viewer.B_Imprime, Qt::LeftButton);
        return recorder.count(quira::DialogKind::PrintDialog);
    }

    // A description of `length` characters made of numbered words, so every part of it can
    // be found again in extracted text.
    static QString longDescription(int length)
    {
        QString text;
        // Each word with its blank takes 11 characters. For a length of 600 the loop stops after
        // 55 words, 605 characters, and the cut leaves 54 whole words and "palavr".
        for (int i = 1; text.size() < length; ++i)
            text += QStringLiteral("palavra%1 ").arg(i, 3, 10, QLatin1Char('0'));
        return text.left(length).trimmed();
    }
};

TEST_F(ViewerTest, GridShowsTheColumnsInDateAndKindOrderWithTheDescriptionCut)
{
    const QString longText = longDescription(400);
    // Recorded in the reverse of the expected order, so rows shown as inserted would fail. The two
    // rows of 1 March are told apart by kind, CTE before TITULO.
    record(2, "2026-03-05", 31, "NF", "1001", longText);
    record(1, "2026-03-01", 12, "TITULO", "A-77", "Conta contábil não informada");
    record(1, "2026-03-01", 10, "CTE", "55", "Histórico padrão inexistente");
    auto viewer = quira::makeForm<Viewer>();

    EXPECT_EQ(viewer->windowTitle(), "Inconsistências Contábeis");
    EXPECT_EQ(viewer->B_Imprime->text(), "&Imprime");
    EXPECT_EQ(viewer->B_Imprime->toolTip(), "Imprimir o relatório");
    const QStringList captions = {"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"};
    // Five widths for six columns: the width of the description column is not checked.
    const int widths[] = {76, 74, 69, 126, 146};
    const QAbstractItemModel* model = viewer->grid->model();
    ASSERT_EQ(model->columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), captions[c]);
        EXPECT_EQ(model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        if (c < 5) {
            EXPECT_EQ(viewer->grid->horizontalHeader()->sectionSize(c), widths[c]);
        }
    }
    ASSERT_EQ(model->rowCount(), 3);
    const QStringList expected[] = {
        {"1", "01/03/2026", "10", "CTE", "55", "Histórico padrão inexistente"},
        {"1", "01/03/2026", "12", "TITULO", "A-77", "Conta contábil não informada"},
        {"2", "05/03/2026", "31", "NF", "1001", longText.left(250)},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(r).arg(c).toStdString());
            EXPECT_EQ(cell(*viewer, r, c), expected[r][c]);
        }
    // Record numbers start at 1 and grid rows at 0, so this is the row with index 2, the one
    // holding the long text.
    viewer->Q_Inconsistencia.setRecNo(3);
    EXPECT_EQ(viewer->Q_Inconsistencia.fieldByName("DESCRICAO_ERRO").asString(), longText)
        << "the query keeps the whole description for the report";
}

TEST_F(ViewerTest, FooterCountsEveryRowWithThousandsSeparators)
{
    // The dot in 1.234 comes from the Brazilian locale that the fixture sets as default.
    struct Case {
        const char* name;
        int rows;
        const char* footer;
    } cases[] = {
        {"empty", 0, "Total:0"},
        {"one", 1, "Total:1"},
        {"thousands", 1234, "Total:1.234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one table; without this the last would count 1235 rows.
        host.exec("delete from quira_fis.inconsistencia_contabilizacao");
        // mod(g, 28) adds 0 to 27 days, so the dates stay within January 2026 while keys and
        // documents remain distinct.
        if (c.rows > 0)
            host.exec(QStringLiteral("select pkg_inconsistencia_contabil.grava_inconsistencia(1, date '2026-01-01' + mod(g, 28), "
                                     "g, 'NF', 'D' || g, 'erro ' || g) from generate_series(1, %1) g")
                          .arg(c.rows));
        auto viewer = quira::makeForm<Viewer>();
        // Compared with the server's own count, so a model that loads rows in batches must have
        // loaded them all.
        EXPECT_EQ(viewer->grid->model()->rowCount(), inconsistencias());
        EXPECT_EQ(viewer->gridFooter->text(), c.footer);
    }
}

TEST_F(ViewerTest, ReopeningFollowsTheTable)
{
    auto viewer = quira::makeForm<Viewer>();
    EXPECT_EQ(viewer->gridFooter->text(), "Total:0");
    record(1, "2026-03-01", 10, "NF", "123", "x");
    // The viewer was opened on an empty table, so this call has to refresh both the grid and the
    // footer.
    viewer->reopenInconsistencias();
    EXPECT_EQ(viewer->grid->model()->rowCount(), 1);
    EXPECT_EQ(viewer->gridFooter->text(), "Total:1");
}

TEST_F(ViewerTest, CompanyAndPeriodComeFromTheServer)
{
    host.exec("insert into quira_fis.empresa (codigo_empresa, razao_social, uf) "
              "values (5, 'Frigorífico Boa Vista Ltda', 'SP')");
    struct Case {
        const char* name;
        const char* setEmpresa;  // nullptr: never set (null)
        const char* empresa;
    } cases[] = {
        {"company of the session", "5", "FRIGORÍFICO BOA VISTA LTDA"},
        {"no company set", nullptr, "<Todas>"},
        {"code zero", "0", "<Todas>"},
        {"negative code", "-3", "<Todas>"},
        {"unknown company", "77", ""},
    };
    const QString today = host.value("select to_char(localtimestamp, 'DD/MM/YYYY')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value goes into the SQL unquoted, so a nullptr becomes a real NULL and "-3" a
        // number.
        host.exec(QStringLiteral("select pkg_quira.set_empresa(%1)").arg(c.setEmpresa ? c.setEmpresa : "null"));
        // A new viewer for each case, since the company and period are checked as they stand right
        // after construction.
        auto viewer = quira::makeForm<Viewer>();
        // Null, zero and negative codes mean all companies, but an unknown positive code such as
        // 77 gives an empty name. A known name comes out in capitals, í included.
        EXPECT_EQ(viewer->sEmpresaContabil, c.empresa);
        // The day is taken from the server, so a client in another time zone does not upset the
        // comparison.
        EXPECT_EQ(viewer->sPeriodoContabil, today + " a " + today);
    }
}

TEST_F(ViewerTest, PrintedListHoldsTheWholeDescriptionAndTheHeader)
{
    setenv("QUIRA_PRODUCT_LABEL", "Quira Alimentos - Gestão 2026", 1);
    host.exec("insert into quira_fis.empresa (codigo_empresa, razao_social, uf) values (5, 'Boa Vista', 'SP'); "
              "select pkg_quira.set_empresa(5)");
    const QString longText = longDescription(600);
    // Guards the premise: at 250 characters or fewer, a description cut as in the grid would look
    // the same as a whole one.
    ASSERT_GT(longText.size(), 250);
    record(5, "2026-03-05", 31, "NF", "1001", longText);
    record(5, "2026-03-06", 32, "CTE", "2002", "Conta contábil não informada");
    auto viewer = quira::makeForm<Viewer>();
    // Removed before printing, yet the label is expected on the page, so the viewer must pick it
    // up while it is being built.
    unsetenv("QUIRA_PRODUCT_LABEL");

    QTemporaryDir dir;
    const QString pdf = dir.filePath("inconsistencias.pdf");
    const QDateTime beforePrinting = QDateTime::currentDateTime();
    EXPECT_EQ(print(*viewer, pdf), 1);
    const QDateTime afterPrinting = QDateTime::currentDateTime();
    // The report read the clock once, as it generated; its date is the one printed.
    const QDateTime printed = viewer->Relatorio.printDateTime();
    EXPECT_LE(beforePrinting, printed);
    EXPECT_LE(printed, afterPrinting);
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    QString flat = text;
    // White space is dropped on both sides because the report wraps the description and the
    // extracted text has breaks at those places.
    flat.remove(QRegularExpression("\\s"));
    QString wanted = longText;
    wanted.remove(QRegularExpression("\\s"));
    EXPECT_TRUE(flat.contains(wanted)) << "the whole description, over several lines";
    // The 600 characters hold 54 whole occurrences, so the limit leaves a little room.
    EXPECT_GT(text.count("palavra"), 50);
    // Derived from the report's own clock reading, so a run that crosses midnight still looks for
    // the right day.
    const QString printedDate = printed.date().toString("dd/MM/yyyy");
    for (const QString& expected :
         {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("Empresa:"),
          QStringLiteral("BOA VISTA"), QStringLiteral("Período:"), QStringLiteral("Espécie"),
          QStringLiteral("Documento"), QStringLiteral("Descrição"), QStringLiteral("05/03/2026"),
          QStringLiteral("Conta contábil não informada"), QStringLiteral("Quira Alimentos - Gestão 2026"),
          QStringLiteral("Emissão:"), QStringLiteral("Pag.:"), printedDate}) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_TRUE(text.contains(expected));
    }
}

TEST_F(ViewerTest, CancellingThePrintDialogPrintsNothing)
{
    record(1, "2026-03-01", 10, "NF", "123", "x");
    auto viewer = quira::makeForm<Viewer>();
    QTemporaryDir dir;
    // One dialog was seen, so the missing file below follows from the cancellation and not from a
    // click that did nothing.
    EXPECT_EQ(print(*viewer, dir.filePath("cancelado.pdf"), false), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("cancelado.pdf")));
}

TEST_F(ViewerTest, ProductLabelHasADefault)
{
    unsetenv("QUIRA_PRODUCT_LABEL");
    EXPECT_FALSE(Viewer::productLabel().isEmpty());
    // Changed after a first call to show that the variable is read again and not remembered.
    setenv("QUIRA_PRODUCT_LABEL", "Outro Produto", 1);
    EXPECT_EQ(Viewer::productLabel(), "Outro Produto");
    // The environment belongs to the whole process, so the label must not leak into other tests.
    unsetenv("QUIRA_PRODUCT_LABEL");
}

}  // namespace
