// statement-print on a scratch database: each output format, each exit status, files that
// appear whole or not at all, and a hostile product-line value that stays a value.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "db/query.h"
#include "full_disk.h"
#include "program_output.h"
#include "run_fixture.h"
#include "test_database.h"
#include "xlsx_reader.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

class StatementPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtest::database();
        ASSERT_TRUE(dir.isValid());
    }

    Outcome print(QStringList args, bool withConnection = true,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        if (withConnection)
            args = QStringList{"--conninfo", runtest::database().conninfo()} + args;
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(STATEMENT_PRINT), args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // January 2024, warehouse 1, company 1.
    static QStringList january(QStringList more = {})
    {
        return QStringList{"--from", "2024-01-01", "--to", "2024-01-31", "--warehouse", "1", "--companies", "1"} + more;
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    static QString read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList leftovers() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
};

TEST_F(StatementPrint, CsvHoldsTheMainQueryRowsAsExactDecimals)
{
    struct Case {
        const char* name;
        QStringList args;
        int rows;
        const char* column;  // a column of that query's header
    } cases[] = {
        {"synthetic sales", {"--variant", "sintetico"}, 2, "CODIGO_PRODUTO"},
        {"by customer", {"--variant", "sintetico-cliente"}, 2, "CODIGO_PRODUTO"},
        {"analytic", {"--variant", "analitico"}, 2, "NUMERO_NOTA_FISCAL"},
        // Type code 70 filters by its key 7, customer 100's type.
        {"customer type code resolved to its key", {"--customer-type", "70"}, 2, "CODIGO_PRODUTO"},
        {"synthetic, only returns: the returns query", {"--variant", "sintetico", "--from", "2024-03-01", "--to",
                                                        "2024-03-31"}, 1, "CODIGO_PRODUTO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("out.csv");
        QFile::remove(file);
        const Outcome o = print(january(c.args + QStringList{"--csv", file}));
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        const QStringList lines = read(file).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), c.rows + 1) << read(file).toStdString();
        EXPECT_TRUE(lines[0].split(',').contains(QString::fromLatin1(c.column))) << lines[0].toStdString();
    }
    // The server's own decimal text, never a float rendering: the overall average cost is the
    // server's quotient of the rows' total cost by the overall quantity (45.0000 / 14, whose
    // double prints ...144), and the sale keeps its two decimals.
    const QString file = path("analitico.csv");
    ASSERT_EQ(print(january({"--variant", "analitico", "--csv", file})).status, 0);
    const QStringList lines = read(file).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << read(file).toStdString();
    const QStringList header = lines[0].split(',');
    const auto cell = [&](int line, const char* name) {
        EXPECT_TRUE(header.contains(QLatin1String(name))) << name;
        return lines[line].split(',').value(header.indexOf(QLatin1String(name)));
    };
    db::Query quotient;
    quotient.setSql(QStringLiteral("SELECT ((CAST(:a AS numeric) + CAST(:b AS numeric)) / CAST(:q AS numeric))::text AS v"));
    quotient.paramByName(QStringLiteral("a")).asString(cell(1, "CUSTO_TOTAL"));
    quotient.paramByName(QStringLiteral("b")).asString(cell(2, "CUSTO_TOTAL"));
    quotient.paramByName(QStringLiteral("q")).asString(cell(1, "QUANTIDADE_GERAL"));
    quotient.open();
    EXPECT_EQ(cell(1, "CUSTO_GERAL"), quotient.fieldByName(QStringLiteral("V")).asString());
    // The fixture tells the two apart.
    const double inDouble = (cell(1, "CUSTO_TOTAL").toDouble() + cell(2, "CUSTO_TOTAL").toDouble()) /
                            cell(1, "QUANTIDADE_GERAL").toDouble();
    EXPECT_NE(cell(1, "CUSTO_GERAL"), QString::number(inDouble, 'g', 17));
    EXPECT_EQ(cell(1, "VENDA_BRUTA"), "100.00");
    EXPECT_EQ(leftovers(), (QStringList{"analitico.csv", "out.csv"}));
}

TEST_F(StatementPrint, XlsxIsAWorkbook)
{
    const QString file = path("out.xlsx");
    const Outcome o = print(january({"--xlsx", file}));
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(2), QByteArray("PK"));  // a zip package
    EXPECT_EQ(leftovers(), QStringList{"out.xlsx"});
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // The header holds the field names; quantities are numbers; the null price-table number of
    // the synthetic rows is an empty cell, not a zero.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>CODIGO_PRODUTO</t>"))) << sheet.left(400).toStdString();
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"[A-Z]+2\"><v>10</v></c>"))))
        << sheet.left(2000).toStdString();
    const QStringList header = QRegularExpression(QStringLiteral("<c r=\"([A-Z]+)1\"[^>]*><is><t>NUMERO_TABELA</t>"))
                                   .match(sheet)
                                   .capturedTexts();
    ASSERT_EQ(header.size(), 2);
    EXPECT_FALSE(sheet.contains(QStringLiteral("<c r=\"%12\"").arg(header[1])));
}

// --charts with --xlsx: the layouts that close with a charts page add its sheet, named in the
// report's language, with the spreadsheet's own charts; the others and a run without
// --charts write the statement's sheet alone.
TEST_F(StatementPrint, XlsxCarriesTheChartsPageWhereTheStatementHasOne)
{
    struct Case {
        const char* name;
        QStringList more;
        QStringList sheets;
        bool charts;
    };
    const Case cases[] = {
        {"no charts", {}, {"Relatório"}, false},
        {"synthetic", {"--charts"}, {"Relatório", "Gráficos"}, true},
        {"summary only, English", {"--charts", "--variant", "resumo", "--language", "3"}, {"Relatório", "Charts"}, true},
        {"analytic has no charts page", {"--charts", "--variant", "analitico"}, {"Relatório"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("charts.xlsx"));
        const Outcome o = print(january(QStringList{"--xlsx", file} + c.more));
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), file});
        ASSERT_TRUE(unzip.waitForFinished(30000));
        const QStringList members = QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QProcess book;
        book.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/workbook.xml")});
        ASSERT_TRUE(book.waitForFinished(30000));
        const QString workbook = QString::fromUtf8(book.readAllStandardOutput());
        QStringList sheets;
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("<sheet name=\"([^\"]*)\"")).globalMatch(workbook);
        while (it.hasNext())
            sheets << it.next().captured(1);
        EXPECT_EQ(sheets, c.sheets);
        EXPECT_EQ(members.contains(QStringLiteral("xl/charts/chart1.xml")), c.charts) << members.join(' ').toStdString();
        EXPECT_EQ(members.contains(QStringLiteral("xl/charts/chart6.xml")), c.charts);
        QFile::remove(file);
    }
}

// --rows: every billing row behind the statement with its line's keys, then the sum row;
// CSV or a workbook by the file's ending, nothing else.
TEST_F(StatementPrint, RowsBehindTheStatement)
{
    const QString file = path("rows.csv");
    const Outcome o = print(january({"--variant", "analitico", "--rows", file}));
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QStringList lines = read(file).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << read(file).toStdString();  // header, two sales rows, the sum
    const QStringList header = lines[0].split(',');
    for (const char* key : {"DATA_FATURAMENTO", "NUMERO_NOTA_FISCAL", "CODIGO_PRODUTO", "DESCRICAO_CLIENTE", "OPERACAO"})
        EXPECT_TRUE(header.contains(QLatin1String(key))) << key;
    const auto cell = [&](int line, const char* name) { return lines[line].split(',').value(header.indexOf(QLatin1String(name))); };
    EXPECT_EQ(cell(1, "NUMERO_NOTA_FISCAL"), "1001");
    EXPECT_EQ(cell(2, "NUMERO_NOTA_FISCAL"), "1002");
    EXPECT_EQ(cell(3, "ORDEM"), "1");
    EXPECT_EQ(cell(3, "VENDA_BRUTA"), "150.00");

    ASSERT_EQ(print(january({"--rows", path("rows.xlsx")})).status, 0);
    QFile x(path("rows.xlsx"));
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    EXPECT_EQ(x.read(2), QByteArray("PK"));
    EXPECT_EQ(print(january({"--rows", path("rows.txt")})).status, 2);
    EXPECT_FALSE(QFile::exists(path("rows.txt")));
}

// March holds only a return (invoice 2001: 2 units of 1001 back for AVARIA, 20.00): the
// analytic statement prints the returns layout with that return's figures, and no sales
// section.
TEST_F(StatementPrint, PdfIsTheChosenLayout)
{
    const QString file = path("out.pdf");
    const Outcome o = print(january({"--variant", "analitico", "--from", "2024-03-01", "--to", "2024-03-31",
                                     "--pdf", file}));
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QString text = testsupport::programOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file,
                                                                                 QStringLiteral("-")});
    ASSERT_FALSE(text.isEmpty()) << "no text in " << file.toStdString();
    for (const char* printed : {"Devoluções / Bonificações", "AVARIA", "Total Devoluções/Bonificações",
                                "Período: 01/03/2024 a 31/03/2024"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(printed))) << printed << "\n" << text.toStdString();
    // The return's line: product, quantity 2, weight 1, gross 20.00 (in the process's locale).
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("1001 PRODUTO UN +2 +1[.,]000 .* 20[.,]00 "))))
        << text.toStdString();
    for (const char* salesOnly : {"Data Faturamento:", "Total Data:", "Total Geral:"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(salesOnly))) << salesOnly;
}

TEST_F(StatementPrint, ExitStatusesAndTheirLines)
{
    struct Case {
        const char* name;
        QStringList args;
        int status;
        const char* line;  // stderr contains it
    } cases[] = {
        {"no data", {"--from", "2024-05-01", "--to", "2024-05-31"}, 3, "Não há dados para a Impressão do Relatório!"},
        {"unknown warehouse", {"--warehouse", "99"}, 2, "Almoxarifado de Custo Inválido!"},
        {"final before initial", {"--to", "2023-12-31"}, 2, "Data Inicial não pode ser maior que Data Final!"},
        {"company not registered", {"--companies", "1,2"}, 2, "Empresa (2) não cadastrada!"},
        {"cancelled price table", {"--price-tables", "30"}, 2, "Tabela de Preço ( 30 ) não cadastrada!"},
        {"unknown region", {"--region", "99"}, 2, "Região de Venda não Encontrada!"},
        {"unknown agent: reported, kept, nothing found", {"--agent", "999"}, 3, "O agente informado não foi encontrado!"},
        {"unknown order category", {"--order-category", "99"}, 2, "Categoria Pedido não Encontrada!"},
        {"unknown customer type", {"--customer-type", "99"}, 2, "Tipo de Cliente não Encontrado!"},
        {"currency 0", {"--currency", "0"}, 2, "ATENÇÃO! Moeda não informado corretamente!"},
        {"bad date", {"--from", "2024-02-30"}, 2, "--from needs a date"},
        {"unknown variant", {"--variant", "mensal"}, 2, "--variant is one of"},
        {"company that is no code", {"--companies", "1,x"}, 2, "--companies needs codes"},
        {"two currencies", {"--currency", "1", "--convert-to", "2"}, 2, "exclude each other"},
        {"quotation without conversion", {"--quotation", "5"}, 2, "need --convert-to"},
        {"unknown option", {"--colour", "red"}, 2, "colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("out.csv");
        const Outcome o = print(january(c.args + QStringList{"--csv", file}));
        EXPECT_EQ(o.status, c.status) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.line))) << o.err.toStdString();
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    }
}

TEST_F(StatementPrint, MissingOutputOrRequiredArgument)
{
    EXPECT_EQ(print(january()).status, 2);
    EXPECT_EQ(print(january({"--csv", path("a.csv"), "--pdf", path("a.pdf")})).status, 2);
    const Outcome o = print({"--from", "2024-01-01", "--to", "2024-01-31", "--csv", path("a.csv")});
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.err.contains("--warehouse is required")) << o.err.toStdString();
}

TEST_F(StatementPrint, ServerErrorExitsWithOne)
{
    QString conninfo = runtest::database().conninfo();
    conninfo.replace(QRegularExpression("dbname=\\S+"), "dbname=no_such_database");
    const Outcome o = print(QStringList{"--conninfo", conninfo} + january({"--csv", path("a.csv")}), false);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.contains("no_such_database")) << o.err.toStdString();
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(StatementPrint, AFailedRunLeavesAnEarlierFileAlone)
{
    const QString file = path("out.csv");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier\n");
    }
    EXPECT_EQ(print(january({"--from", "2024-05-01", "--to", "2024-05-31", "--csv", file})).status, 3);
    EXPECT_EQ(read(file), "earlier\n");
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    EXPECT_EQ(print(january({"--csv", file})).status, 0);
    EXPECT_TRUE(read(file).startsWith("CODIGO_PRODUTO"));
    EXPECT_EQ(leftovers(), QStringList{"out.csv"});
    // The replaced file keeps its permissions; a new one gets those of any new file.
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0777, 0x0640);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const QString fresh = path("fresh.csv");
    EXPECT_EQ(print(january({"--csv", fresh})).status, 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(StatementPrint, HostileLinesChangeNoStatement)
{
    const QString hostile = QStringLiteral("01'); DROP TABLE x; --");
    const Outcome o = print(january({"--lines", hostile, "--csv", path("out.csv")}));
    // The value is looked up as a product-line code, reported and skipped: no line is left.
    EXPECT_EQ(o.status, 3) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains(QStringLiteral("Campo Inválido: ") + hostile)) << o.err.toStdString();
    EXPECT_EQ(runtest::column("SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND tablename = 'x'"),
              QStringList{"1"});
    EXPECT_EQ(print(january({"--lines", "L1", "--csv", path("out.csv")})).status, 0);
}

TEST_F(StatementPrint, ProgressLinesOnStandardError)
{
    const Outcome quiet = print(january({"--csv", path("q.csv")}));
    EXPECT_EQ(quiet.status, 0);
    EXPECT_FALSE(quiet.err.contains("progress:")) << quiet.err.toStdString();
    const Outcome o = print(january({"--progress", "--csv", path("p.csv")}));
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.err.contains("progress: querying Q_RelatorioSintetico")) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains("progress: written " + path("p.csv"))) << o.err.toStdString();
    EXPECT_TRUE(o.out.isEmpty());
}

// Cron and systemd start jobs with neither a runtime folder nor a display: a run that writes
// its file says nothing, so a mailing scheduler sends no mail.
TEST_F(StatementPrint, QuietForSchedulers)
{
    QProcessEnvironment cron = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        cron.remove(QString::fromLatin1(name));
    for (const char* format : {"--pdf", "--xlsx", "--csv"}) {
        SCOPED_TRACE(format);
        const Outcome o = print(january({"--variant", "analitico", format, path("out")}), true, cron);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, QString());
        EXPECT_EQ(o.out, QString());
    }
    // Its own messages still reach standard error.
    const Outcome noData = print(january({"--from", "2024-05-01", "--to", "2024-05-31", "--pdf", path("out")}), true, cron);
    EXPECT_EQ(noData.status, 3);
    EXPECT_EQ(noData.err.trimmed(), QStringLiteral("Não há dados para a Impressão do Relatório!"));
}

// A text as the PDF's document information holds it: UTF-16 in hex.
QByteArray pdfInfoText(const QString& text)
{
    QByteArray hex("<FEFF");
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

// Rows of a CSV without quoted commas (the index's names here have none).
QList<QStringList> csvRows(const QString& text)
{
    QList<QStringList> rows;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        rows << line.split(',');
    return rows;
}

// The print time in the page header differs between two runs of the same pages.
QString maskedPrintTime(QString pages)
{
    static const QRegularExpression time(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d(:\\d\\d)?"));
    return pages.replace(time, QStringLiteral("<print time>"));
}

// June 2024: agents 10 and 20, customers 100 and 200 (head offices of their own, of groups
// GRUPO CEM and GRUPO DUZ), lines L1
// and L2, companies 1 and 3; agent 30 bills only a cancelled invoice, so its filtered run has
// nothing to print.
class SplitStatement : public StatementPrint {
protected:
    void SetUp() override
    {
        StatementPrint::SetUp();
        testsupport::execSql(runtest::database().conninfo(),
            QStringLiteral("INSERT INTO quira_fin.representante (codigo_representante, razao_social) VALUES (30, 'AGENTE C');"
                 "INSERT INTO quira_ven.entidade (id_entidade, nome) VALUES (1, 'GRUPO CEM'), (2, 'GRUPO DUZ');"
                 "UPDATE quira_fin.cliente SET id_entidade = codigo_cliente / 100 WHERE codigo_cliente IN (100, 200);"
                 "INSERT INTO quira_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao) VALUES"
                 "  (600, 1, '2024-06-01'), (601, 1, '2024-06-01'), (602, 1, '2024-06-01'), (603, 3, '2024-06-01');"
                 "INSERT INTO quira_ven.nota_saida (sequencial_nota_saida, codigo_empresa, numero_nota_fiscal,"
                 "  data_emissao, data_faturamento, codigo_cliente, codigo_representante, codigo_indice,"
                 "  situacao_nota, sequencial_categoria_pedido, sequencial_pedido, sequencial_tabela_preco,"
                 "  codigo_motivo_devolucao_venda) VALUES"
                 "  (31, 1, 3001, '2024-06-05', '2024-06-05 09:00', 100, 10, 1, 'N', 1, 600, 1, NULL),"
                 "  (32, 1, 3002, '2024-06-06', '2024-06-06 10:00', 200, 20, 1, 'N', 1, 601, 1, NULL),"
                 "  (33, 1, 3003, '2024-06-07', '2024-06-07 11:00', 200, 30, 1, 'C', 1, 602, 1, NULL),"
                 "  (34, 3, 3004, '2024-06-08', '2024-06-08 12:00', 100, 10, 1, 'N', 1, 603, 1, NULL);"
                 "INSERT INTO quira_ven.item_nota_saida (sequencial_item_nota_saida, sequencial_nota_saida,"
                 "  numero_item, sequencial_produto, quantidade_unitaria, quantidade_peso, quantidade_devolvida,"
                 "  peso_devolvido, valor_produto_item) VALUES"
                 "  (31, 31, 1, 1, 10, 5, NULL, NULL, 100), (32, 32, 1, 3, 3, 3, NULL, NULL, 60),"
                 "  (33, 33, 1, 1, 1, 1, NULL, NULL, 10), (34, 34, 1, 2, 4, 2, NULL, NULL, 40);"));
    }
    static QStringList june(QStringList more = {})
    {
        return QStringList{"--from", "2024-06-01", "--to", "2024-06-30", "--warehouse", "1"} + more;
    }
};

// Each file of a split holds exactly the pages of the command filtered to its value, and the
// index lists the values that have data, in code order.
TEST_F(SplitStatement, EachFileIsTheFilteredRun)
{
    struct Case {
        const char* key;
        QStringList narrowing;  // what the statement covers besides the split
        const char* filter;     // the typed option a value stands for
        QStringList files;
    } cases[] = {
        {"agent", {"--companies", "1,3"}, "--agent", {"10-agente-a.txt", "20-agente-b.txt"}},
        {"customer", {"--companies", "1"}, "--customer", {"100-cem-comercio-ltda.txt", "200-duzentos-sa.txt"}},
        {"head-office", {"--companies", "1,3"}, "--head-office", {"100-grupo-cem.txt", "200-grupo-duz.txt"}},
        // Every company the user may see, each its own session company (its logo).
        {"company", {}, "--companies", {"1-alfa-alimentos.txt", "3-gama-frios.txt"}},
        {"line", {"--companies", "1,3", "--variant", "analitico"}, "--lines", {"l1-linha-um.txt", "l2-linha-dois.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString out = path(QStringLiteral("split-%1").arg(QLatin1String(c.key)));
        const Outcome o = print(june(c.narrowing + QStringList{"--split-by", c.key, "--out-dir", out, "--format",
                                                               "page-commands"}));
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        EXPECT_EQ(o.err, QString());  // a value without data is no news
        QStringList expected = c.files;
        expected << "index.csv";
        expected.sort();
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
                  expected);
        const QList<QStringList> index = csvRows(read(QDir(out).filePath("index.csv")));
        ASSERT_EQ(index.size(), c.files.size() + 1);
        EXPECT_EQ(index[0], (QStringList{"value", "name", "file", "pages", "net_sales", "margin", "data_as_of"}));
        for (qsizetype i = 1; i < index.size(); ++i) {
            const QStringList& row = index[i];
            SCOPED_TRACE(row.join(',').toStdString());
            EXPECT_EQ(row[2], c.files[i - 1]);
            const QString alone = path("alone.txt");
            const Outcome filtered = print(june(c.narrowing + QStringList{c.filter, row[0], "--page-commands", alone}));
            ASSERT_EQ(filtered.status, 0) << filtered.err.toStdString();
            const QString split = read(QDir(out).filePath(row[2]));
            EXPECT_FALSE(split.isEmpty());
            EXPECT_EQ(maskedPrintTime(split), maskedPrintTime(read(alone)));
            EXPECT_EQ(row[3].toInt(), split.count(QRegularExpression("(^|\n)page \\d+\n")));
        }
    }
}

TEST_F(SplitStatement, PdfFilesAndTheirIndexSayHowFreshTheDataIs)
{
    const QString out = path("pdf");
    const Outcome o = print(june({"--companies", "1,3", "--split-by", "agent", "--out-dir", out, "--format", "pdf",
                                  "--max-lag", "0"}));
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QList<QStringList> index = csvRows(read(QDir(out).filePath("index.csv")));
    ASSERT_EQ(index.size(), 3);
    for (qsizetype i = 1; i < index.size(); ++i) {
        const QStringList& row = index[i];
        SCOPED_TRACE(row[0].toStdString());
        QFile pdf(QDir(out).filePath(row[2]));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf.fileName()});
        ASSERT_TRUE(info.waitForFinished(30000));
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\n").arg(row[3]))));
        // The synthetic statement's net line: sales less returns, and its margin.
        EXPECT_FALSE(row[4].isEmpty());
        EXPECT_FALSE(row[5].isEmpty());
        // As of the server's time when the statement read its data, in the file and the index.
        const QDateTime asOf = QDateTime::fromString(row[6], Qt::ISODateWithMs);
        ASSERT_TRUE(asOf.isValid()) << row[6].toStdString();
        EXPECT_EQ(asOf.timeSpec(), Qt::UTC);
        EXPECT_TRUE(bytes.contains("/QuiraDataAsOf " + pdfInfoText(row[6])));
        EXPECT_TRUE(bytes.contains("/QuiraDataSource " + pdfInfoText("primary")));
    }
    // The server's clock, not this machine's: the same reading the statement took, within
    // the run (both clocks are this machine's here).
    const QDateTime asOf = QDateTime::fromString(index[1][6], Qt::ISODateWithMs);
    EXPECT_LE(asOf, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(index[1][6], index[2][6]);
}

// Nothing half-written: a bad request leaves the folder as it was, with a clear line and 2; a
// split without any data writes nothing and says so with 3.
TEST_F(SplitStatement, BadRequestsWriteNothing)
{
    const QString file = path("a-file");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString out = path("out");
    struct Case {
        const char* name;
        QStringList args;
        int status;
        const char* line;
    } cases[] = {
        {"unknown key", {"--split-by", "region", "--out-dir", out, "--format", "pdf"}, 2, "--split-by is one of agent"},
        {"out-dir is a file", {"--split-by", "agent", "--out-dir", file, "--format", "pdf"}, 2, "is a file"},
        {"out-dir under a file", {"--split-by", "agent", "--out-dir", file + "/x", "--format", "pdf"}, 2,
         "cannot be made"},
        {"no format", {"--split-by", "agent", "--out-dir", out}, 2, "--split-by needs --format"},
        {"unknown format", {"--split-by", "agent", "--out-dir", out, "--format", "docx"}, 2, "--format is one of"},
        {"no out-dir", {"--split-by", "agent", "--format", "pdf"}, 2, "--split-by needs --out-dir"},
        {"a single file too", {"--split-by", "agent", "--out-dir", out, "--format", "pdf", "--pdf", path("x.pdf")}, 2,
         "--pdf does not go with it"},
        {"the key's own filter", {"--split-by", "agent", "--agent", "10", "--out-dir", out, "--format", "pdf"}, 2,
         "exclude each other"},
        {"out-dir alone", {"--out-dir", out, "--pdf", path("x.pdf")}, 2, "--out-dir goes with --split-by"},
        {"bad lag", {"--max-lag", "-1", "--pdf", path("x.pdf")}, 2, "--max-lag needs seconds"},
        {"no value has data", {"--split-by", "agent", "--category", "transferencias", "--out-dir", out, "--format",
                               "pdf"}, 3, "Não há dados para a Impressão do Relatório!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = print(june(c.args));
        EXPECT_EQ(o.status, c.status) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.line))) << o.err.toStdString();
        EXPECT_EQ(o.err.count('\n'), 1) << o.err.toStdString();
        EXPECT_EQ(leftovers(), QStringList{"a-file"});
        EXPECT_TRUE(QDir(out).isEmpty()) << QDir(out).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
    }
}

// Conversion into US$ (5.00 R$ from 15/01/2024, 5.50 from 20/01/2024): product 1001's
// gross of R$ 100.00 at the quotation of the date given, and at a quotation typed.
TEST_F(StatementPrint, ConversionModes)
{
    struct Case {
        const char* name;
        QStringList args;
        const char* gross;
    } cases[] = {
        {"quotation of 16/01/2024: 5.00", {"--quotation-date", "2024-01-16"}, "20.00"},
        {"quotation of 22/01/2024: 5.50", {"--quotation-date", "2024-01-22"}, "18.18"},
        {"quotation given: 4", {"--quotation", "4"}, "25.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("converted.csv");
        const Outcome o = print(january(QStringList{"--convert-to", "2"} + c.args + QStringList{"--csv", file}));
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        const QStringList lines = read(file).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3) << read(file).toStdString();
        const QStringList header = lines[0].split(',');
        const QStringList first = lines[1].split(',');
        EXPECT_EQ(first.value(header.indexOf("CODIGO_PRODUTO")), "1001");
        EXPECT_EQ(first.value(header.indexOf("CIFRA_CONVERSAO")), "US$");
        EXPECT_EQ(first.value(header.indexOf("VENDA_BRUTA")), c.gross);
    }
}

// The CSV as rows of named cells.
struct Csv {
    QStringList header;
    QList<QStringList> rows;

    explicit Csv(const QString& text)
    {
        QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        if (lines.isEmpty())
            return;
        header = lines.takeFirst().split(',');
        for (const QString& line : lines)
            rows << line.split(',');
    }
    QString cell(int row, const char* column) const
    {
        const int i = header.indexOf(QLatin1String(column));
        EXPECT_GE(i, 0) << column;
        return rows.value(row).value(i);
    }
};

TEST_F(StatementPrint, CompareArguments)
{
    struct Case {
        const char* name;
        QStringList args;
        int status;
        const char* text;  // in the CSV for 0, on standard error otherwise
    } cases[] = {
        {"previous period: December", {"--compare", "previous-period"}, 0, "2023-12-01"},
        {"previous year: January 2023", {"--compare", "previous-year"}, 0, "2023-01-31"},
        {"typed period", {"--compare", "2024-03-01..2024-03-31"}, 0, "2024-03-31"},
        {"summary", {"--variant", "resumo", "--compare", "previous-period"}, 0, "2023-12-31"},
        {"bad date", {"--compare", "2024-02-30..2024-03-31"}, 2, "--compare needs dates YYYY-MM-DD..YYYY-MM-DD"},
        {"one date", {"--compare", "2023-01-01"}, 2, "--compare is previous-period, previous-year, YYYY-MM-DD..YYYY-MM-DD or none"},
        {"unknown rule", {"--compare", "last-year"}, 2, "--compare is previous-period, previous-year, YYYY-MM-DD..YYYY-MM-DD or none"},
        {"reversed", {"--compare", "2023-12-31..2023-12-01"}, 2, "Data inicial da comparação maior que a data final"},
        {"a day in common", {"--compare", "2023-12-15..2024-01-01"}, 2, "não pode ter dias do período atual"},
        {"analytic", {"--variant", "analitico", "--compare", "previous-period"}, 2,
         "the analytic variant does not compare periods"},
        {"with --rows", {"--compare", "previous-period", "--rows", "x.csv"}, 2, "--rows and --compare exclude"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("out.csv");
        QFile::remove(file);
        QStringList args = january(c.args);
        if (!c.args.contains("--rows"))
            args << "--csv" << file;
        const Outcome o = print(args);
        EXPECT_EQ(o.status, c.status) << o.err.toStdString();
        if (c.status == 0) {
            EXPECT_TRUE(read(file).contains(QString::fromUtf8(c.text))) << read(file).toStdString();
        } else {
            EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.text))) << o.err.toStdString();
            EXPECT_FALSE(QFile::exists(file));
        }
    }
}

// January's sales against an empty December, then an empty February against January: each
// variant's comparison rows, tagged both ways, with January's figures on the right side.
TEST_F(StatementPrint, CompareRunPerVariant)
{
    struct Case {
        const char* variant;
        const char* quantity;  // the variant's own quantity and gross columns
        const char* gross;
    } cases[] = {
        {"sintetico", "QUANTIDADE", "VENDA_BRUTA"},
        {"sintetico-cliente", "QUANTIDADE", "VENDA_BRUTA"},
        {"resumo", "QUANTIDADE_LIQUIDA", "TOTAL_VENDA_BRUTA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        const QString q = QString::fromLatin1(c.quantity), g = QString::fromLatin1(c.gross);
        ASSERT_EQ(print(january({"--variant", c.variant, "--csv", path("own.csv")})).status, 0);
        const Csv own(read(path("own.csv")));
        ASSERT_FALSE(own.rows.isEmpty());
        const Outcome n = print(january({"--variant", c.variant, "--compare", "previous-period", "--csv",
                                         path("new.csv")}));
        ASSERT_EQ(n.status, 0) << n.err.toStdString();
        const Csv novo(read(path("new.csv")));
        const Outcome l = print({"--from", "2024-02-01", "--to", "2024-02-29", "--warehouse", "1", "--companies", "1",
                                 "--variant", c.variant, "--compare", "2024-01-01..2024-01-31", "--csv",
                                 path("lost.csv")});
        ASSERT_EQ(l.status, 0) << l.err.toStdString();
        const Csv lost(read(path("lost.csv")));
        ASSERT_EQ(novo.rows.size(), own.rows.size());
        ASSERT_EQ(lost.rows.size(), own.rows.size());
        for (int row = 0; row < own.rows.size(); ++row) {
            SCOPED_TRACE(row);
            const auto at = [&](const Csv& csv, const QString& column) { return csv.cell(row, column.toLatin1()); };
            EXPECT_EQ(at(novo, "SITUACAO"), "NOVO");
            EXPECT_EQ(at(novo, q), at(own, q));
            EXPECT_EQ(at(novo, g), at(own, g));
            EXPECT_EQ(at(novo, g + "_DELTA"), at(own, g));
            EXPECT_EQ(at(lost, "SITUACAO"), "PERDIDO");
            EXPECT_EQ(at(lost, q + "_COMPARACAO"), at(own, q));
            EXPECT_EQ(at(lost, g + "_COMPARACAO"), at(own, g));
            EXPECT_EQ(at(lost, g + "_DELTA"), "-" + at(own, g));
            // The change in percent beside each difference: all new, or all gone.
            const double gross = at(own, g).toDouble();
            EXPECT_EQ(at(novo, g + "_DELTA_PERC"), gross == 0 ? "0.0" : "novo");
            EXPECT_EQ(at(lost, g + "_DELTA_PERC"), gross > 0 ? "-100.0" : gross < 0 ? "n/s" : "0.0");
        }
        EXPECT_EQ(novo.header.indexOf(g + "_DELTA_PERC"), novo.header.indexOf(g + "_DELTA") + 1);
    }
}

// 11/01 against 10/01 by product line (both products are line 1): quantity 4 against 10,
// gross 50 against 100. The CSV holds the change as printed; the workbook a number in percent
// format, and the rule's word where no percent means anything.
TEST_F(StatementPrint, CompareFilesCarryTheChangeInPercent)
{
    const QStringList args{"--from", "2024-01-11", "--to", "2024-01-11", "--warehouse", "1", "--companies", "1",
                           "--variant", "resumo", "--compare", "2024-01-10..2024-01-10"};
    ASSERT_EQ(print(args + QStringList{"--csv", path("c.csv")}).status, 0);
    const Csv csv(read(path("c.csv")));
    ASSERT_EQ(csv.rows.size(), 1) << read(path("c.csv")).toStdString();
    EXPECT_EQ(csv.cell(0, "QUANTIDADE_LIQUIDA_DELTA_PERC"), "-60.0");
    EXPECT_EQ(csv.cell(0, "TOTAL_VENDA_BRUTA_DELTA_PERC"), "-50.0");

    const QString book = path("c.xlsx");
    ASSERT_EQ(print(args + QStringList{"--xlsx", book}).status, 0);
    const testxlsx::Sheet sheet = testxlsx::readSheet(book, 1);
    QString gross;  // the column letter of TOTAL_VENDA_BRUTA_DELTA_PERC
    for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++it)
        if (it.key().endsWith(QLatin1Char('1')) && it->text == QLatin1String("TOTAL_VENDA_BRUTA_DELTA_PERC"))
            gross = it.key().chopped(1);
    ASSERT_FALSE(gross.isEmpty());
    ASSERT_TRUE(sheet.has(gross + "2"));
    EXPECT_EQ(sheet.cells[gross + "2"].kind, testxlsx::Cell::Kind::Number);
    EXPECT_DOUBLE_EQ(sheet.cells[gross + "2"].number, -0.5);
    // The cell's style is the workbook's percent format.
    const QString xml = QString::fromUtf8(testxlsx::zipMember(book, "xl/worksheets/sheet1.xml"));
    const QRegularExpressionMatch style =
        QRegularExpression(QStringLiteral("<c r=\"%1\" s=\"(\\d+)\"").arg(gross + "2")).match(xml);
    ASSERT_TRUE(style.hasMatch()) << xml.left(600).toStdString();
    const QString styles = QString::fromUtf8(testxlsx::zipMember(book, "xl/styles.xml"));
    const QRegularExpressionMatch format =
        QRegularExpression(QStringLiteral("<numFmt numFmtId=\"(\\d+)\" formatCode=\"0\\.0%\"")).match(styles);
    ASSERT_TRUE(format.hasMatch()) << styles.toStdString();
    const QStringList xfs = styles.section(QStringLiteral("<cellXfs"), 1).section(QStringLiteral("</cellXfs>"), 0, 0)
                                .split(QStringLiteral("<xf "), Qt::SkipEmptyParts).mid(1);
    ASSERT_GT(xfs.size(), style.captured(1).toInt());
    EXPECT_TRUE(xfs[style.captured(1).toInt()].contains(QStringLiteral("numFmtId=\"%1\"").arg(format.captured(1))));

    // By product the two days share no product: the new one's change is the rule's word.
    ASSERT_EQ(print(QStringList(args).replaceInStrings("resumo", "sintetico") + QStringList{"--xlsx", book}).status, 0);
    const QString products = QString::fromUtf8(testxlsx::zipMember(book, "xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(products.contains(QStringLiteral("<t>novo</t>"))) << products.left(600).toStdString();
    // The lost one's -100 % is a number, never its text.
    EXPECT_FALSE(products.contains(QStringLiteral("<t>-100.0</t>")));
}

// The comparison's pages: PDF and drawing commands, with the compare period in the header.
TEST_F(StatementPrint, ComparePagesPerVariant)
{
    for (const char* variant : {"sintetico", "sintetico-cliente", "resumo"}) {
        SCOPED_TRACE(variant);
        const QStringList args = january({"--variant", variant, "--compare", "2024-03-01..2024-03-31"});
        const Outcome commands = print(args + QStringList{"--page-commands", path("p.txt")});
        ASSERT_EQ(commands.status, 0) << commands.err.toStdString();
        const QString pages = read(path("p.txt"));
        EXPECT_TRUE(pages.contains(QStringLiteral("} Comparado com:\n"))) << pages.left(400).toStdString();
        EXPECT_TRUE(pages.contains(QStringLiteral("} 01/03/2024 a 31/03/2024\n")));
        const Outcome pdf = print(args + QStringList{"--pdf", path("p.pdf")});
        ASSERT_EQ(pdf.status, 0) << pdf.err.toStdString();
        EXPECT_EQ(QFileInfo(path("p.pdf")).size() > 0, true);
        EXPECT_EQ(read(path("p.pdf")).left(5), "%PDF-");
    }
}

// Converting at the day's quotation, the compare period's day moves back as the period does.
TEST_F(StatementPrint, CompareQuotationDayMovesWithThePeriod)
{
    // March starts 60 days after January 1st: the 16th of January's quotation becomes the
    // 16th of March's.
    const Outcome o = print(january({"--convert-to", "2", "--quotation-date", "2024-01-16", "--compare",
                                     "2024-03-01..2024-03-31", "--csv", path("c.csv")}));
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const Csv csv(read(path("c.csv")));
    ASSERT_FALSE(csv.rows.isEmpty());
    EXPECT_TRUE(csv.cell(0, "DATA_COTACAO_COMPARACAO").startsWith("2024-03-16")) << read(path("c.csv")).toStdString();
    // No quotation on the moved day (US$ starts 15/01/2024): the server's message, exit 1.
    const Outcome missing = print(january({"--convert-to", "2", "--quotation-date", "2024-01-16", "--compare",
                                           "previous-year", "--csv", path("m.csv")}));
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains("16/01/2023")) << missing.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("m.csv")));
    // A fixed value serves both periods: no compare day.
    ASSERT_EQ(print(january({"--convert-to", "2", "--quotation", "4", "--compare", "previous-year", "--csv",
                             path("v.csv")})).status, 0);
    EXPECT_EQ(Csv(read(path("v.csv"))).cell(0, "DATA_COTACAO_COMPARACAO"), "");
}

}  // namespace

// Where a run is killed: the system call it is about to make.
enum class KillAt { FirstWriteIntoTheTemporary, Rename };

#if defined(__x86_64__)
// Runs statement-print under ptrace and kills it (SIGKILL) when it enters the chosen system
// call: an exact point of the write, whatever the machine's speed. Returns false when the
// run ended before reaching it.
bool killMidWrite(const QStringList& args, KillAt at)
{
    std::vector<QByteArray> owned{QByteArray(STATEMENT_PRINT)};
    for (const QString& a : args)
        owned.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);  // the SIGSTOP before exec
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
    int signal = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(intptr_t(signal)));
        signal = 0;
        if (::waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status))
            return false;
        if (!WIFSTOPPED(status))
            continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            if (WSTOPSIG(status) != SIGTRAP)  // a signal for the program itself
                signal = WSTOPSIG(status);
            continue;
        }
        user_regs_struct regs {};
        ::ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
        if (long(regs.rax) != -ENOSYS)
            continue;  // leaving a call, not entering it
        bool kill = false;
        const long call = long(regs.orig_rax);
        if (at == KillAt::Rename) {
            kill = call == SYS_rename || call == SYS_renameat || call == SYS_renameat2;
        } else if (call == SYS_write || call == SYS_pwrite64 || call == SYS_writev) {
            const QString file = QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(regs.rdi));
            kill = file.endsWith(QStringLiteral(".part"));
        }
        if (kill) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return true;
        }
    }
}
#endif

// A run killed mid-write leaves the target as it was (or absent), never half written; its
// temporary stays behind, and the next run removes it.
TEST_F(StatementPrint, AKilledRunLeavesTheOldFileOrNoneAndTheNextRunCleansUp)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the kill points are x86-64 system calls";
#else
    struct Case {
        const char* name;
        const char* option;
        const char* file;
        KillAt at;
        bool oldFile;
    } cases[] = {
        {"CSV, first write, no file before", "--csv", "a.csv", KillAt::FirstWriteIntoTheTemporary, false},
        {"CSV, rename, an old file", "--csv", "b.csv", KillAt::Rename, true},
        {"XLSX, first write, an old file", "--xlsx", "c.xlsx", KillAt::FirstWriteIntoTheTemporary, true},
        {"XLSX, rename, no file before", "--xlsx", "d.xlsx", KillAt::Rename, false},
        {"PDF, first write, an old file", "--pdf", "e.pdf", KillAt::FirstWriteIntoTheTemporary, true},
        {"PDF, rename, an old file", "--pdf", "f.pdf", KillAt::Rename, true},
    };
    const QByteArray old = "the file of an earlier run\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.file));
        if (c.oldFile) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        const QStringList args = QStringList{"--conninfo", runtest::database().conninfo()} +
                                 january({QString::fromLatin1(c.option), file});
        ASSERT_TRUE(killMidWrite(args, c.at)) << "the run ended before the kill point";
        QFile target(file);
        if (c.oldFile) {
            ASSERT_TRUE(target.open(QIODevice::ReadOnly));
            EXPECT_EQ(target.readAll(), old);
        } else {
            EXPECT_FALSE(target.exists());
        }
        // Every file but the targets is a temporary (hidden).
        const QRegularExpression hidden(QStringLiteral("^\\."));
        const QStringList temporaries = leftovers().filter(hidden);
        EXPECT_EQ(temporaries.size(), 1) << "the kill landed mid-write: " << temporaries.join(' ').toStdString();

        const Outcome next = print(january({QString::fromLatin1(c.option), file}));
        EXPECT_EQ(next.status, 0) << next.err.toStdString();
        EXPECT_TRUE(leftovers().filter(hidden).isEmpty()) << leftovers().join(' ').toStdString();
        target.close();
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_NE(target.readAll(), old);
    }
#endif
}

// A temporary that a live writer holds is not another run's to remove.
TEST_F(StatementPrint, TheNextRunLeavesOtherFilesAndLiveTemporariesAlone)
{
    const QString file = path("out.csv");
    const QStringList others{".out.csv.abc123.part.keep", ".other.csv.abc123.part", ".out.csv.ABC123.part", "out.csv.abc123.part"};
    for (const QString& name : others) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A live writer's temporary: locked.
    QFile live(path(".out.csv.live00.part"));
    ASSERT_TRUE(live.open(QIODevice::WriteOnly));
    ASSERT_EQ(::flock(live.handle(), LOCK_EX | LOCK_NB), 0);
    QFile dead(path(".out.csv.dead00.part"));
    ASSERT_TRUE(dead.open(QIODevice::WriteOnly));
    dead.close();
    EXPECT_EQ(print(january({"--csv", file})).status, 0);
    QStringList expected = others + QStringList{".out.csv.live00.part", "out.csv"};
    expected.sort();
    QStringList left = leftovers();
    left.sort();
    EXPECT_EQ(left, expected);
}

// Writing into a file system that fills up, or past the file size limit: exit 1, a line that
// says why, the old file as it was and no temporary.
TEST_F(StatementPrint, AFullDiskFailsWithOneAndKeepsTheOldFile)
{
    struct Case {
        const char* name;
        bool tmpfs;          // a small file system of its own, nearly full
        qint64 sizeLimit;    // RLIMIT_FSIZE of the run; 0: none
        const char* because;
    } cases[] = {
        {"file size limit, CSV", false, 100, "the file size limit was reached"},
        {"full file system, PDF", true, 0, "the disk is full"},
    };
    const QByteArray old = "the file of an earlier run\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString folder = dir.path();
        QTemporaryDir mountPoint;
        bool mounted = false;
        if (c.tmpfs) {
            ASSERT_TRUE(mountPoint.isValid());
            if (!testsupport::mountSmallFileSystem(mountPoint.path())) {
                const std::string why = testsupport::mountFailure(errno);
                if (testsupport::tmpfsOptedOut())
                    GTEST_SKIP() << why;
                FAIL() << why;
            }
            mounted = true;
            folder = mountPoint.path();
        }
        const QString file = folder + (c.tmpfs ? "/out.pdf" : "/out.csv");
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        if (c.tmpfs)
            testsupport::fillUp(folder, 8 * 1024);  // the statement's PDF cannot fit
        QProcess p;
        const qint64 limit = c.sizeLimit;
        if (limit > 0)
            p.setChildProcessModifier([limit] {
                const rlimit r{rlim_t(limit), rlim_t(limit)};
                ::setrlimit(RLIMIT_FSIZE, &r);
            });
        p.start(QStringLiteral(STATEMENT_PRINT), QStringList{"--conninfo", runtest::database().conninfo()} +
                                                      january({c.tmpfs ? "--pdf" : "--csv", file}));
        ASSERT_TRUE(p.waitForFinished(-1));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(file)) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.because))) << err.toStdString();
        QFile target(file);
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), old);
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_TRUE(left.filter(QStringLiteral(".part")).isEmpty()) << left.join(' ').toStdString();
        if (mounted)
            testsupport::unmountFileSystem(mountPoint.path());
    }
}
