// The window's print path and statement-print, given the same options on the same database,
// draw the same pages: every drawing command of every page of each of the seven layouts, the
// logo and the header's labels included, except the emission date and time in the footer.
#include <QApplication>
#include <QCheckBox>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "core/guard.h"
#include "core/language.h"
#include "db/query.h"
#include "forms/base/dialogs.h"
#include "forms/base/numedit.h"
#include "report/page_store.h"
#include "run_fixture.h"
#include "statement/run/statement_output.h"
#include "statement/preview/statement_runner.h"
#include "statement/window/date_field.h"
#include "statement/window/statement_window.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using Window = TF_RDemonstrativoResultadoVendaFaturamento;

// Company 1's logo: a small picture no other page element draws.
void storeLogo()
{
    QImage logo(48, 24, QImage::Format_ARGB32);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.fillRect(4, 4, 20, 16, QColor(200, 30, 30));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    db::Query q;
    q.sql() << QStringLiteral("UPDATE quira_fis.empresa SET logotipo = decode(:png, 'base64') WHERE codigo_empresa = 1");
    q.paramByName(QStringLiteral("png")).asString(QString::fromLatin1(png.toBase64()));
    q.execSql();
}

// The footer's emission date and time are the one thing two runs may not share.
QStringList withoutEmission(QStringList lines)
{
    static const QRegularExpression emission(QStringLiteral("\\} \\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}(:\\d{2})?$"));
    for (QString& line : lines)
        line.replace(emission, QStringLiteral("} <emission>"));
    return lines;
}

class PrintPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool logo = [] {
            runtest::database();
            storeLogo();
            return true;
        }();
        (void)logo;
        ASSERT_TRUE(dir.isValid());
        quira::languageDispatcher().setActiveLanguage(1);
        // The host's hand-off: company 1 is the session's current company.
        db::Query q;
        q.sql() << QStringLiteral("SELECT pkg_quira.set_empresa(1)");
        q.execSql();
    }

    // The pages of the window's print path: its options, its runner, the printer's pages.
    QStringList windowPages(int variant, QDate from, QDate to, const std::function<void(Window&)>& more)
    {
        quira::DialogHookScope answers([](const quira::DialogRequest& r) {
            quira::DialogAnswer a;
            a.result = QDialog::Rejected;  // the print dialog: the pages are already there
            if (r.kind == quira::DialogKind::MessageBox)
                ADD_FAILURE() << r.text.toStdString();
            return a;
        });
        std::unique_ptr<Window> w(quira::createForm<Window>());
        w->show();
        w->dbeAlmoxarifado->setValue(1);
        w->cxDataInicial->setDate(from);
        w->cxDataFinal->setDate(to);
        Window::setItemIndex(w->rdgTipoRel, variant);
        if (more)
            more(*w);
        QStringList lines;
        quira::StatementRunner runner(w.get());
        runner.setPagesGenerated([&](const report::PageStore& pages) { lines = quira::pageCommandLines(pages); });
        const std::optional<quira::StatementMessage> message =
            runner.run(w->statementOptions(), quira::StatementRunner::Output::Printer);
        EXPECT_FALSE(message.has_value()) << message->text.toStdString();
        return lines;
    }

    QStringList toolPages(const char* variant, QDate from, QDate to, const QStringList& more)
    {
        const QString file = dir.filePath(QStringLiteral("pages.txt"));
        QFile::remove(file);
        QProcess tool;
        tool.start(QStringLiteral(STATEMENT_PRINT),
                   QStringList{"--conninfo", runtest::database().conninfo(), "--from", from.toString(Qt::ISODate), "--to",
                    to.toString(Qt::ISODate), "--warehouse", "1", "--variant", QString::fromLatin1(variant),
                    "--company", "1", "--page-commands", file} + more);
        EXPECT_TRUE(tool.waitForFinished(120000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
};

TEST_F(PrintPaths, TheWindowAndStatementPrintDrawTheSamePages)
{
    const QDate january(2024, 1, 1), march(2024, 3, 1);
    struct Case {
        const char* name;
        int variant;  // rdgTipoRel
        const char* option;
        QDate from;
        std::function<void(Window&)> window;
        QStringList tool;
    } cases[] = {
        {"analytic sales", 0, "analitico", january},
        {"synthetic sales", 1, "sintetico", january},
        {"synthetic sales by customer", 2, "sintetico-cliente", january},
        {"summary only", 3, "resumo", january},
        // March holds returns only: the returns layouts stand in.
        {"analytic returns", 0, "analitico", march},
        {"synthetic returns", 1, "sintetico", march},
        {"synthetic returns by customer", 2, "sintetico-cliente", march},
        // Filters, check boxes and the price-table column.
        {"filtered synthetic sales", 1, "sintetico", january,
         [](Window& w) {
             w.dbeAgente->setValue(10);
             w.dbeCliente->setValue(100);
             w.CkBExibiTabelaPreco->setChecked(true);
             w.ckbQuebraMotivoDevolucao->setChecked(false);
             Window::setItemIndex(w.rdjVendas, 2);
         },
         {"--agent", "10", "--customer", "100", "--show-price-table", "--no-reason-break", "--category", "ambas"}},
        // The charts page.
        {"synthetic sales with charts", 1, "sintetico", january, [](Window& w) { w.ckbGraficos->setChecked(true); },
         {"--charts"}},
        {"summary only with charts", 3, "resumo", january, [](Window& w) { w.ckbGraficos->setChecked(true); },
         {"--charts"}},
    };
    QStringList drawn;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDate to = c.from.addMonths(1).addDays(-1);
        const QStringList window = withoutEmission(windowPages(c.variant, c.from, to, c.window));
        const QStringList tool = withoutEmission(toolPages(c.option, c.from, to, c.tool));
        ASSERT_FALSE(window.isEmpty());
        EXPECT_EQ(window.size(), tool.size());
        for (int i = 0; i < std::min(window.size(), tool.size()); ++i)
            if (window[i] != tool[i]) {
                ADD_FAILURE() << "line " << i + 1 << "\n window: " << window[i].toStdString()
                              << "\n   tool: " << tool[i].toStdString();
                break;
            }
        // The logo and the head office's "all" are there, and the emission was the only
        // difference taken out.
        EXPECT_EQ(window.filter(QRegularExpression(QStringLiteral("^image .*\\{48x24 "))).size(),
                  window.filter(QStringLiteral("page ")).size());
        EXPECT_EQ(window.filter(QStringLiteral("} <emission>")).size(), window.filter(QStringLiteral("page ")).size());
        const int matriz = window.indexOf(QRegularExpression(QStringLiteral(".*\\} Matriz:")));
        ASSERT_GE(matriz, 0);
        EXPECT_TRUE(window.value(matriz + 1).endsWith(QStringLiteral("} <Todos>"))) << window.value(matriz + 1).toStdString();
        drawn << window.join(QLatin1Char('\n'));
    }
    // As many different pictures as cases.
    drawn.removeDuplicates();
    EXPECT_EQ(drawn.size(), int(std::size(cases)));
}

}  // namespace
