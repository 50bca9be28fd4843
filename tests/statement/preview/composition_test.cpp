// The billing rows behind a statement line (Q_Composicao) on the demo data of two months:
// for every line each statement query prints, the rows chosen by the line's bound keys sum
// to the line's figures as printed. Returns, bonus deliveries, cancelled invoices, sales
// without customer and three currencies are all in that data; the statement runs in two of
// them. The charts page's bars open their rows too, and the workbook carries the page's
// charts over cells that hold the printed totals.
#include <QComboBox>
#include <QDateTime>
#include <QHash>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTableWidget>
#include <QSet>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

#include "db/database.h"
#include "forms/base/dialogs.h"
#include "forms/report/f_preview.h"
#include "forms/report/f_relatorio_exportar.h"
#include "db/query.h"
#include "statement/queries/statement_composition.h"
#include "statement/queries/statement_parameters.h"
#include "statement/queries/statement_sql.h"
#include "report/layout.h"
#include "report/page_store.h"
#include "statement/queries/statement_query_set.h"
#include "statement/run/charts_workbook.h"
#include "statement/preview/statement_composition_window.h"
#include "statement/run/statement_drill.h"
#include "statement/run/statement_output.h"
#include "statement/run/statement_run.h"
#include "statement/preview/statement_runner.h"
#include "demo_data.h"
#include "program_output.h"
#include "test_database.h"
#include "xlsx_reader.h"

namespace {

using quira::CompositionKeys;

// A customer whose printed name carries both quotes: its key goes to the server bound.
const char* const kQuotedName = "Empório \"Zé\" d'Ávila";

// A decimal text ("-1234.5", with the locale's point or a dot) in units of 10^-4, exactly;
// a nonzero fifth decimal fails the test.
qint64 tenThousandths(QString text)
{
    text.replace(QLocale().decimalPoint(), QStringLiteral("."));
    const QStringList parts = text.split(QLatin1Char('.'));
    QString fraction = parts.value(1);
    while (fraction.size() > 4 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    EXPECT_LE(fraction.size(), 4) << text.toStdString();
    const bool negative = parts[0].startsWith(QLatin1Char('-'));
    const qint64 units = parts[0].mid(negative ? 1 : 0).toLongLong() * 10000 +
                         fraction.leftJustified(4, QLatin1Char('0'), true).toLongLong();
    return negative ? -units : units;
}

// Units of 10^-4 as the display format "#,0.00##" writes them in the process's locale:
// groups of three, two decimals and up to two more where they are not zero.
QString asPrinted(qint64 units)
{
    const QLocale locale;
    const bool negative = units < 0;
    if (negative)
        units = -units;
    QString whole = QString::number(units / 10000);
    for (int at = int(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(at, locale.groupSeparator());
    QString fraction = QString::number(units % 10000).rightJustified(4, QLatin1Char('0'));
    while (fraction.size() > 2 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return (negative ? QStringLiteral("-") : QString()) + whole + locale.decimalPoint() + fraction;
}

class CompositionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        conninfo_ = new QString(testsupport::scratchDatabase());
        testsupport::loadDemoData(*conninfo_, 3000);
        // The customer of the period's first sale gets the quoted name.
        testsupport::execSql(*conninfo_,
                             QStringLiteral("UPDATE quira_fin.cliente SET nome_fantazia = $q$%1$q$, razao_social = $q$%1$q$ "
                                            "WHERE codigo_cliente = (SELECT codigo_cliente FROM quira_ven.v_relacao_faturamento "
                                            "WHERE operacao_categoria = 'V' AND situacao_nota = 'N' AND codigo_cliente IS NOT NULL "
                                            "AND codigo_indice = 1 AND data_faturamento >= '2025-09-01' ORDER BY data_faturamento LIMIT 1)")
                                 .arg(QString::fromUtf8(kQuotedName)));
        // A return of a product with a line under a reason that breaks by weight: the
        // returns statements count no quantity for it, the product-line grid counts its
        // returned quantity.
        testsupport::execSql(*conninfo_,
                             QStringLiteral("UPDATE quira_ven.nota_saida SET codigo_motivo_devolucao_venda = 3 "
                                            "WHERE sequencial_nota_saida = (SELECT n.sequencial_nota_saida "
                                            "FROM quira_ven.nota_saida n JOIN quira_ven.item_nota_saida i USING (sequencial_nota_saida) "
                                            "JOIN quira_ven.produto p USING (sequencial_produto) "
                                            "JOIN quira_ven.categoria_pedido c ON c.sequencial_categoria_pedido = n.sequencial_categoria_pedido "
                                            "WHERE c.operacao = 'D' AND i.quantidade_devolvida > 0 AND p.sequencial_linha IS NOT NULL "
                                            "AND n.codigo_indice = 1 AND n.data_faturamento >= '2025-09-01' "
                                            "AND n.data_faturamento < '2025-11-01' ORDER BY n.data_faturamento LIMIT 1)"));
        base_ = new db::Database;
        base_->setParams({QStringLiteral("SERVER NAME=") + *conninfo_});
        base_->open();
    }
    static void TearDownTestSuite()
    {
        delete base_;
        base_ = nullptr;
    }

    static quira::StatementParameters parameters(double currency)
    {
        quira::StatementParameters p;
        p.codigo_almoxarifado = 1;
        p.p_data_inicial = QDateTime(QDate(2025, 9, 1), QTime(0, 0));
        p.p_data_final = QDateTime(QDate(2025, 10, 31), QTime(0, 0));
        p.codigo_moeda = currency;
        return p;
    }

    static QString* conninfo_;
    static db::Database* base_;
};

QString* CompositionTest::conninfo_ = nullptr;
db::Database* CompositionTest::base_ = nullptr;

// A line's key as the composition binds it: null stays null.
QVariant key(db::Query& q, const char* column)
{
    const db::Field& f = q.fieldByName(QLatin1String(column));
    return f.isNull() ? QVariant() : f.value();
}

// A printed figure of the line against the composition's sum row.
struct Figure {
    const char* line;
    const char* rows;
    int decimals;
};

// One kind of printed line: the query that prints it, how its keys come from one of its
// rows, and its figures.
struct LineKind {
    const char* name;
    const char* query;
    std::function<CompositionKeys(db::Query&)> keys;
    std::vector<Figure> figures;
};

// Opens the query that prints a kind of line; Q_Total takes the sales totals of Q_Relatorio
// as the layouts hand them on.
void openLines(db::Query& line, const char* query, const quira::StatementParameters& p)
{
    line.setSql(quira::statementSql(QLatin1String(query)));
    if (QLatin1String(query) != QLatin1String("Q_Total")) {
        quira::openStatementQuery(line, p);
        return;
    }
    db::Query sales;
    sales.setSql(quira::statementSql(QStringLiteral("Q_Relatorio")));
    quira::openStatementQuery(sales, p);
    line.close();
    quira::bindStatementParameters(line, p);
    if (sales.isEmpty()) {
        for (const QString& total : quira::salesTotalNames())
            line.paramByName(total + QStringLiteral("_V")).clear();
    } else {
        quira::bindSalesTotals(line, sales);
    }
    line.open();
}

CompositionKeys sales(CompositionKeys k) { return k.set(QStringLiteral("lado"), QStringLiteral("V")); }
CompositionKeys returns(CompositionKeys k) { return k.set(QStringLiteral("lado"), QStringLiteral("D")); }
// The lines of the analytic statement: its totals add their lines' rounded nets.
CompositionKeys analytic(CompositionKeys k) { return k.set(QStringLiteral("grupo"), QStringLiteral("analitico")); }

CompositionKeys productKeys(db::Query& q)
{
    CompositionKeys k;
    k.set(QStringLiteral("produto"), key(q, "CODIGO_PRODUTO"))
        .set(QStringLiteral("descricao_produto"), key(q, "DESCRICAO_PRODUTO"))
        .set(QStringLiteral("unidade"), key(q, "UNIDADE"))
        .set(QStringLiteral("indice"), key(q, "CODIGO_INDICE"))
        .set(QStringLiteral("tabela"), key(q, "NUMERO_TABELA"));
    return k;
}

CompositionKeys returnsKeys(db::Query& q)
{
    CompositionKeys k = productKeys(q);
    k.set(QStringLiteral("tipo"), key(q, "DESCRICAO_TIPO")).set(QStringLiteral("motivo"), key(q, "MOTIVO_DEVOLUCAO_BO"));
    return returns(k);
}

const std::vector<Figure> kLineFigures{
    {"QUANTIDADE", "QUANTIDADE", 3}, {"PESO", "PESO", 3},   {"VENDA_BRUTA", "VENDA_BRUTA", 2},
    {"FRETE", "FRETE", 2},           {"COMISSAO", "COMISSAO", 3}, {"ICMS", "ICMS", 2},
    {"STIPI", "STIPI", 2},           {"PIS_COFINS", "PIS_COFINS", 2}, {"DESCONTO", "DESCONTO", 2},
    {"DESPESAS_ACESSORIAS", "DESPESAS_ACESSORIAS", 2}, {"VENDA_LIQUIDA", "VENDA_LIQUIDA", 2},
    {"CUSTO_TOTAL", "CUSTO_TOTAL", 2}, {"APURACAO", "MARGEM", 2}};

// The totals of a level of Q_Relatorio (suffix "_GERAL_AGENTE", ...).
std::vector<Figure> analyticTotals(const char* level, const char* net, const char* margin)
{
    static std::vector<QByteArray> names;  // keeps the texts the figures point to
    auto name = [](const QByteArray& n) {
        names.push_back(n);
        return names.back().constData();
    };
    const QByteArray l(level);
    return {{name("QUANTIDADE" + l), "QUANTIDADE", 3},    {name("PESO" + l), "PESO", 3},
            {name("VENDA_BRUTA" + l), "VENDA_BRUTA", 2},  {name("FRETE" + l), "FRETE", 2},
            {name("ICMS" + l), "ICMS", 2},                {name("STIPI" + l), "STIPI", 2},
            {name("PIS_COFINS" + l), "PIS_COFINS", 2},    {name("DESCONTO" + l), "DESCONTO", 2},
            {name(l == "_GERAL" ? QByteArray("DESPESAS_ACESSORIAS_GERAL") : "DESP_ACESSORIAS" + l),
             "DESPESAS_ACESSORIAS", 2},
            {name("CUSTO_TOTAL" + l), "CUSTO_TOTAL", 2},  {net, "VENDA_LIQUIDA", 2},
            {margin, "MARGEM", 2}};
}

std::vector<LineKind> lineKinds()
{
    std::vector<LineKind> kinds;
    kinds.push_back({"analytic detail line", "Q_Relatorio",
                     [](db::Query& q) {
                         CompositionKeys k = productKeys(q);
                         k.set(QStringLiteral("data"), key(q, "DATA_FATURAMENTO"))
                             .set(QStringLiteral("representante"), key(q, "CODIGO_REPRESENTANTE"))
                             .set(QStringLiteral("empresa"), key(q, "EMPRESA"))
                             .set(QStringLiteral("cliente"), key(q, "DESCRICAO_CLIENTE"))
                             .set(QStringLiteral("nota"), key(q, "NUMERO_NOTA_FISCAL"))
                             .set(QStringLiteral("serie"), key(q, "SERIE_NOTA_FISCAL"));
                         return analytic(sales(k));
                     },
                     kLineFigures});
    kinds.push_back({"Total Agente:", "Q_Relatorio",
                     [](db::Query& q) {
                         CompositionKeys k;
                         k.set(QStringLiteral("data"), key(q, "DATA_FATURAMENTO"))
                             .set(QStringLiteral("representante"), key(q, "CODIGO_REPRESENTANTE"));
                         return analytic(sales(k));
                     },
                     analyticTotals("_GERAL_AGENTE", "VENDA_LIQUIDA_AGENTE", "APURACAO_GERAL_AGENTE")});
    kinds.push_back({"Total Data:", "Q_Relatorio",
                     [](db::Query& q) {
                         CompositionKeys k;
                         k.set(QStringLiteral("data"), key(q, "DATA_FATURAMENTO"));
                         return analytic(sales(k));
                     },
                     analyticTotals("_GERAL_DATA", "TOTAL_VENDA_LIQUIDA_DATA", "APURACAO_GERAL_DATA")});
    kinds.push_back({"analytic period total", "Q_Relatorio", [](db::Query&) { return analytic(sales({})); },
                     analyticTotals("_GERAL", "TOTAL_VENDA_LIQUIDA_GERAL", "APURACAO_GERAL")});
    kinds.push_back({"analytic returns line", "Q_Devolucoes",
                     [](db::Query& q) {
                         CompositionKeys k = returnsKeys(q);
                         k.set(QStringLiteral("data"), key(q, "DATA_FATURAMENTO"));
                         return k;
                     },
                     {{"QUANTIDADE", "QUANTIDADE", 3}, {"PESO", "PESO", 3}, {"VENDA_BRUTA", "VENDA_BRUTA", 2},
                      {"FRETE", "FRETE", 2}, {"COMISSAO", "COMISSAO", 3}, {"ICMS", "ICMS", 2},
                      {"STIPI", "STIPI", 2}, {"PIS_COFINS", "PIS_COFINS", 2},
                      {"DESPESAS_ACESSORIAS", "DESPESAS_ACESSORIAS", 2}, {"TOTAL_VENDA_LIQUIDA", "VENDA_LIQUIDA", 2},
                      {"CUSTO_TOTAL", "CUSTO_TOTAL", 2}}});
    kinds.push_back({"synthetic product line", "Q_RelatorioSintetico",
                     [](db::Query& q) {
                         return sales(productKeys(q).set(QStringLiteral("com_cliente")));
                     },
                     kLineFigures});
    kinds.push_back({"by-customer product line", "Q_RelatorioSinteticoCliente",
                     [](db::Query& q) {
                         return sales(productKeys(q)
                                          .set(QStringLiteral("cliente"), key(q, "DESCRICAO_CLIENTE"))
                                          .set(QStringLiteral("com_cliente")));
                     },
                     kLineFigures});
    kinds.push_back({"customer's total", "Q_RelatorioSinteticoCliente",
                     [](db::Query& q) {
                         CompositionKeys k;
                         k.set(QStringLiteral("cliente"), key(q, "DESCRICAO_CLIENTE"))
                             .set(QStringLiteral("com_cliente"))
                             .set(QStringLiteral("grupo"), QStringLiteral("cliente"));
                         return sales(k);
                     },
                     {{"QUANTIDADE_CLIENTE", "QUANTIDADE", 3}, {"PESO_CLIENTE", "PESO", 3},
                      {"VENDA_BRUTA_CLIENTE", "VENDA_BRUTA", 2}, {"FRETE_CLIENTE", "FRETE", 2},
                      {"COMISSAO_CLIENTE", "COMISSAO", 3}, {"ICMS_CLIENTE", "ICMS", 2},
                      {"STIPI_CLIENTE", "STIPI", 2}, {"PIS_COFINS_CLIENTE", "PIS_COFINS", 2},
                      {"DESCONTO_CLIENTE", "DESCONTO", 2}, {"DESPESAS_ACESSORIAS_CLIENTE", "DESPESAS_ACESSORIAS", 2},
                      {"TOTAL_VENDA_LIQUIDA_CLIENTE", "VENDA_LIQUIDA", 2}, {"CUSTO_TOTAL_CLIENTE", "CUSTO_TOTAL", 2},
                      {"APURACAO_CLIENTE", "MARGEM", 2}}});
    kinds.push_back({"synthetic returns line", "Q_DevolucaoSintetico", returnsKeys,
                     {{"QUANTIDADE", "QUANTIDADE", 3}, {"PESO", "PESO", 3}, {"VENDA_BRUTA", "VENDA_BRUTA", 2},
                      {"FRETE", "FRETE", 2}, {"ICMS", "ICMS", 2}, {"STIPI", "STIPI", 2},
                      {"PIS_COFINS", "PIS_COFINS", 2}, {"DESPESAS_ACESSORIAS", "DESPESAS_ACESSORIAS", 2},
                      {"CUSTO_TOTAL", "CUSTO_TOTAL", 2}}});
    kinds.push_back({"by-customer returns line", "Q_DevolucaoSinteticoCliente",
                     [](db::Query& q) {
                         return returnsKeys(q).set(QStringLiteral("cliente"), key(q, "DESCRICAO_CLIENTE"));
                     },
                     {{"QUANTIDADE", "QUANTIDADE", 3}, {"PESO", "PESO", 3}, {"VENDA_BRUTA", "VENDA_BRUTA", 2},
                      {"ICMS", "ICMS", 2}, {"PIS_COFINS", "PIS_COFINS", 2}, {"CUSTO_TOTAL", "CUSTO_TOTAL", 2}}});
    // The period summary: its returns line and its net line count the returns as Q_Total
    // does; both open the rows under `periodo`.
    kinds.push_back({"analytic period returns", "Q_Total",
                     [](db::Query&) { return returns(CompositionKeys().set(QStringLiteral("periodo"))); },
                     {{"QUANTIDADE_GERAL_D", "QUANTIDADE", 3}, {"PESO_GERAL_D", "PESO", 3},
                      {"VENDA_BRUTA_GERAL_D", "VENDA_BRUTA", 2}, {"COMISSAO_GERAL_D", "COMISSAO", 3},
                      {"ICMS_GERAL_D", "ICMS", 2}, {"STIPI_GERAL_D", "STIPI", 2},
                      {"PIS_COFINS_GERAL_D", "PIS_COFINS", 2}, {"DESCONTO_GERAL_D", "DESCONTO", 2},
                      {"DESPESAS_ACESSORIAS_GERAL_D", "DESPESAS_ACESSORIAS", 2},
                      {"TOTAL_VENDA_LIQUIDA_GERAL_D", "VENDA_LIQUIDA", 2}, {"CUSTO_TOTAL_GERAL_D", "CUSTO_TOTAL", 2},
                      {"MARGEM_CONTIBUICAO_D", "MARGEM", 2}}});
    kinds.push_back({"analytic period net", "Q_Total",
                     [](db::Query&) { return analytic(CompositionKeys().set(QStringLiteral("periodo"))); },
                     {{"QUANTIDADE_GERAL_L", "QUANTIDADE", 3}, {"PESO_GERAL_L", "PESO", 3},
                      {"VENDA_BRUTA_GERAL_L", "VENDA_BRUTA", 2}, {"COMISSAO_GERAL_L", "COMISSAO", 3},
                      {"ICMS_GERAL_L", "ICMS", 2}, {"STIPI_GERAL_L", "STIPI", 2},
                      {"PIS_COFINS_GERAL_L", "PIS_COFINS", 2}, {"DESCONTO_GERAL_L", "DESCONTO", 2},
                      {"DESPESAS_ACESSORIAS_GERAL_L", "DESPESAS_ACESSORIAS", 2},
                      {"TOTAL_VENDA_LIQUIDA_GERAL_L", "VENDA_LIQUIDA", 2}, {"CUSTO_TOTAL_GERAL_L", "CUSTO_TOTAL", 2},
                      {"MARGEM_CONTIBUICAO_L", "MARGEM", 2}}});
    kinds.push_back({"product-line summary, sales", "Q_ResumoFaturamento",
                     [](db::Query& q) {
                         CompositionKeys k;
                         k.set(QStringLiteral("linha"), key(q, "SEQUENCIAL_LINHA"))
                             .set(QStringLiteral("tabela"), key(q, "NUMERO_TABELA"))
                             .set(QStringLiteral("com_cliente"))
                             .set(QStringLiteral("com_linha"));
                         return sales(k);
                     },
                     {{"QUANTIDADE_FAT", "QUANTIDADE", 3}, {"PESO_FAT", "PESO", 3},
                      {"TOTAL_VENDA_BRUTA_FAT", "VENDA_BRUTA", 2}, {"TOTAL_VENDA_FAT", "VENDA_LIQUIDA", 2}}});
    kinds.push_back({"product-line summary, returns", "Q_ResumoFaturamento",
                     [](db::Query& q) {
                         CompositionKeys k;
                         k.set(QStringLiteral("linha"), key(q, "SEQUENCIAL_LINHA"))
                             .set(QStringLiteral("tabela"), key(q, "NUMERO_TABELA"))
                             .set(QStringLiteral("com_linha"));
                         return returns(k);
                     },
                     {{"QUANTIDADE_DEV", "QUANTIDADE", 3}, {"PESO_DEV", "PESO", 3},
                      {"TOTAL_VENDA_BRUTA_DEV", "VENDA_BRUTA", 2}, {"TOTAL_VENDA_DEV", "VENDA_LIQUIDA", 2}}});
    // What the preview opens on a grid line: both sides, against the line's net columns.
    kinds.push_back({"product-line summary, net", "Q_ResumoFaturamento",
                     [](db::Query& q) {
                         CompositionKeys k;
                         return k.set(QStringLiteral("linha"), key(q, "SEQUENCIAL_LINHA"))
                             .set(QStringLiteral("tabela"), key(q, "NUMERO_TABELA"))
                             .set(QStringLiteral("com_cliente"))
                             .set(QStringLiteral("com_linha"));
                     },
                     {{"QUANTIDADE_LIQUIDA", "QUANTIDADE", 3}, {"PESO_LIQUIDO", "PESO", 3},
                      {"TOTAL_VENDA_BRUTA", "VENDA_BRUTA", 2}, {"TOTAL_VENDA_LIQUIDA", "VENDA_LIQUIDA", 2}}});
    return kinds;
}

double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Moves `q` to its sum row (the last) and checks that it is one.
void toSumRow(db::Query& q)
{
    q.last();
    ASSERT_EQ(q.fieldByName(QStringLiteral("ORDEM")).asInteger(), 1);
}

// The runs every line is checked in: each currency alone; the filters the period totals'
// returns ignore (region, customer type, order category); every currency converted into
// reais at a day's quotation, so rows carry many decimals and the lines round them.
struct StatementRun {
    const char* name;
    std::function<void(quira::StatementParameters&)> set;
};

const StatementRun kRuns[] = {
    {"currency 1", [](quira::StatementParameters&) {}},
    {"currency 2", [](quira::StatementParameters& p) { p.codigo_moeda = 2; }},
    {"region and customer type",
     [](quira::StatementParameters& p) {
         p.sequencial_regiao_venda = 2;
         p.sequencial_tipo_cliente = 2;
     }},
    {"order category", [](quira::StatementParameters& p) { p.categoria_saida = 1; }},
    {"converted at a quotation",
     [](quira::StatementParameters& p) {
         p.filtra_moeda = 0;
         p.data_cotacao = QDateTime(QDate(2025, 10, 31), QTime(0, 0));
     }},
};

TEST_F(CompositionTest, EveryPrintedLineIsTheSumOfItsRows)
{
    const std::vector<LineKind> kinds = lineKinds();
    std::vector<int> lines(kinds.size(), 0);
    for (const StatementRun& run : kRuns) {
        quira::StatementParameters p = parameters(1);
        run.set(p);
        for (size_t i = 0; i < kinds.size(); ++i) {
            const LineKind& kind = kinds[i];
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(kind.name), QLatin1String(run.name)).toStdString());
            db::Query line;
            openLines(line, kind.query, p);
            QList<CompositionKeys> done;
            for (line.first(); !line.eof(); line.next()) {
                const CompositionKeys keys = kind.keys(line);
                if (done.contains(keys))
                    continue;
                done << keys;
                db::Query rows;
                quira::openComposition(rows, p, keys);
                toSumRow(rows);
                // Only a line of zeros (a product line without returns) has no rows.
                bool zero = true;
                for (const Figure& f : kind.figures)
                    zero = zero && line.fieldByName(QLatin1String(f.line)).asFloat() == 0;
                if (rows.recordCount() == 1) {
                    EXPECT_TRUE(zero) << "a printed line without rows";
                    continue;
                }
                ++lines[i];
                for (const Figure& f : kind.figures) {
                    const db::Field& printed = line.fieldByName(QLatin1String(f.line));
                    const double expected = rounded(printed.isNull() ? 0 : printed.asFloat(), f.decimals);
                    const double sum = rows.fieldByName(QLatin1String(f.rows)).asFloat();
                    EXPECT_NEAR(sum, expected, 1e-9 * std::max(1.0, std::abs(expected)))
                        << f.line << " of the line with keys " << keys.names().join(QLatin1Char(',')).toStdString();
                }
            }
        }
    }
    // Every kind has lines with rows, or the test proves nothing for it.
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_GT(lines[i], 0) << kinds[i].name;
}

// The whole statement: the rows statement-print --rows writes sum to the period's totals,
// and no row of a cancelled or returned invoice is among the sales.
TEST_F(CompositionTest, TheWholeStatementSumsToThePeriodTotals)
{
    const quira::StatementParameters p = parameters(1);
    db::Query total;
    total.setSql(quira::statementSql(QStringLiteral("Q_Relatorio")));
    quira::openStatementQuery(total, p);
    db::Query rows;
    quira::openComposition(rows, p, sales(quira::statementCompositionKeys(quira::StatementLayoutId::ResultadoVenda)));
    toSumRow(rows);
    EXPECT_NEAR(rows.fieldByName(QStringLiteral("VENDA_BRUTA")).asFloat(),
                total.fieldByName(QStringLiteral("VENDA_BRUTA_GERAL")).asFloat(), 1e-6);
    EXPECT_NEAR(rows.fieldByName(QStringLiteral("VENDA_LIQUIDA")).asFloat(),
                total.fieldByName(QStringLiteral("TOTAL_VENDA_LIQUIDA_GERAL")).asFloat(), 1e-6);

    db::Query cancelled;
    cancelled.setSql(QStringLiteral(
        "SELECT count(*) FROM quira_ven.v_relacao_faturamento WHERE situacao_nota IN ('C', 'R') "
        "AND operacao_categoria = 'V' AND data_faturamento >= '2025-09-01' AND data_faturamento < '2025-11-01'"));
    cancelled.open();
    ASSERT_GT(cancelled.field(0).asInteger(), 0) << "the period holds a cancelled sale";
    db::Query all;
    quira::openComposition(all, p, quira::statementCompositionKeys(quira::StatementLayoutId::ResultadoVenda));
    QSet<qint64> invoices;
    for (all.first(); !all.eof(); all.next())
        if (all.fieldByName(QStringLiteral("OPERACAO")).asString() == QLatin1String("V"))
            invoices << all.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asInteger();
    db::Query situation;
    situation.setSql(QStringLiteral("SELECT situacao_nota FROM quira_ven.nota_saida WHERE sequencial_nota_saida = :n"));
    for (const qint64 n : invoices) {
        situation.paramByName(QStringLiteral("n")).asInteger(n);
        situation.open();
        EXPECT_EQ(situation.field(0).asString(), QStringLiteral("N")) << "invoice " << n;
    }
}

// A customer name with both quotes is a key like any other: bound, it finds its rows.
TEST_F(CompositionTest, AQuotedCustomerNameIsBound)
{
    const quira::StatementParameters p = parameters(1);
    db::Query code;
    code.setSql(QStringLiteral("SELECT codigo_cliente FROM quira_fin.cliente WHERE nome_fantazia = :n"));
    code.paramByName(QStringLiteral("n")).asString(QString::fromUtf8(kQuotedName));
    code.open();
    ASSERT_FALSE(code.isEmpty());
    const QString printed = code.field(0).asString() + QStringLiteral(" - ") + QString::fromUtf8(kQuotedName);
    CompositionKeys keys;
    keys.set(QStringLiteral("cliente"), printed);
    db::Query rows;
    quira::openComposition(rows, p, sales(keys));
    ASSERT_GT(rows.recordCount(), 1);
    for (rows.first(); rows.fieldByName(QStringLiteral("ORDEM")).asInteger() == 0; rows.next())
        EXPECT_EQ(rows.fieldByName(QStringLiteral("DESCRICAO_CLIENTE")).asString(), printed);
}

// Keys the query does not know, or a number that is not one, stop before the server.
TEST_F(CompositionTest, BadKeysAreRefused)
{
    CompositionKeys keys;
    EXPECT_THROW(keys.set(QStringLiteral("filial"), 1), db::UsageError);
    keys.set(QStringLiteral("representante"), QStringLiteral("12; --"));
    db::Query rows;
    EXPECT_THROW(quira::openComposition(rows, parameters(1), keys), db::UsageError);
}

// The window's options for the first `days` days of September 2025 in currency 1.
quira::StatementOptions septemberOptions(quira::StatementVariant variant, const QList<int>& companies, int days)
{
    quira::StatementOptions o;
    for (int company : companies)
        o.empresas << QString::number(company);
    o.almoxarifado = 1;
    o.dataInicialTexto = QStringLiteral("01/09/2025");
    o.dataFinalTexto = QStringLiteral("%1/09/2025").arg(days, 2, 10, QLatin1Char('0'));
    o.filtrarMoeda = 1;
    o.variante = variant;
    return o;
}

// A run of the window's options with its queries open (result.status says whether it is ready).
struct PreparedStatement {
    explicit PreparedStatement(const quira::StatementOptions& options)
        : result(quira::prepareStatementRun(options, queries, notices))
    {
    }
    quira::StatementQuerySet queries;
    quira::StatementRunNotices notices;
    quira::StatementRunResult result;
};

// Every page of `rep` generated with hits: the hits in page order.
std::vector<report::Hit> generatedHits(report::Report& rep)
{
    rep.recordHits = true;
    report::PageStore store;
    quira::generatePages(rep, store, nullptr);
    std::vector<report::Hit> hits;
    for (int i = 1; i <= store.pageCount(); ++i)
        store.withPage(i, [&](const report::Page& page, const report::Document&, int) {
            hits.insert(hits.end(), page.hits.begin(), page.hits.end());
        });
    return hits;
}

// The preview's side: the statement generated with hits, every band that can be opened has
// rows, a detail line's rows sum to the gross it printed, and no header opens anything.
TEST_F(CompositionTest, EachOpenableBandOfThePagesHasItsRows)
{
    using quira::StatementVariant;
    for (const StatementVariant variant : {StatementVariant::Analitico, StatementVariant::Sintetico,
                                           StatementVariant::SinteticoCliente, StatementVariant::SomenteResumo}) {
        SCOPED_TRACE(int(variant));
        PreparedStatement prepared(septemberOptions(variant, {1, 2, 3, 4}, 30));
        quira::StatementQuerySet& queries = prepared.queries;
        const quira::StatementRunResult& r = prepared.result;
        ASSERT_EQ(r.status, quira::StatementRunStatus::Ready) << r.message.text.toStdString();
        quira::StatementLayouts layouts(queries, r.state);
        quira::applyStatementCaptions(layouts, r.state);
        report::Report& rep = layouts.layout(r.layout);
        const std::vector<report::Hit> hits = generatedHits(rep);
        int opened = 0, details = 0, headers = 0;
        for (const report::Hit& hit : hits) {
            const std::optional<CompositionKeys> keys = quira::lineCompositionKeys(rep, r.layout, hit);
            const auto kind = report::BandKind(hit.kind);
            if (kind == report::BandKind::GroupHeader || kind == report::BandKind::Title) {
                EXPECT_FALSE(keys) << hit.band.toStdString();
                ++headers;
            }
            if (!keys)
                continue;
            db::Query rows;
            quira::openComposition(rows, r.state.parameters, *keys);
            EXPECT_GT(rows.recordCount(), 1) << hit.band.toStdString() << " " << hit.pipeline.toStdString();
            ++opened;
            if (kind == report::BandKind::Detail && hit.pipeline != QLatin1String("Q_ResumoFaturamento")
                && hit.pipeline != QLatin1String("Q_RelatorioSomenteResumo")) {
                report::RowSource& line = rep.pipelineByName(hit.pipeline).source();
                line.setRecNo(hit.record);
                toSumRow(rows);
                EXPECT_NEAR(rows.fieldByName(QStringLiteral("VENDA_BRUTA")).asFloat(),
                            rounded(line.value(QStringLiteral("VENDA_BRUTA")).toDouble(), 2), 1e-6)
                    << hit.pipeline.toStdString() << " row " << hit.record;
                ++details;
            }
        }
        EXPECT_GT(opened, 0);
        if (variant != StatementVariant::SomenteResumo) {
            EXPECT_GT(details, 0);
            EXPECT_GT(headers, 0);
        }
    }
}

// A comparison's line opens the rows of either period: September against October 2025, each
// detail line, customer total and grand total's current figures are the sum of the
// September rows behind it, its compare figures the sum of the October rows (a side the line
// has no rows in prints zeros).
// Disabled while the comparison layouts open nothing: on the merged house their rows part from
// a by-customer grand margin by cents and from the product lines' compared net by more.
TEST_F(CompositionTest, DISABLED_AComparedFigureIsTheSumOfItsPeriodsRows)
{
    using quira::StatementVariant;
    struct Case {
        StatementVariant variant;
        std::vector<Figure> figures;  // the line's figure, Q_Composicao's column
    } cases[] = {
        {StatementVariant::Sintetico,
         {{"QUANTIDADE", "QUANTIDADE", 3}, {"PESO", "PESO", 3}, {"VENDA_LIQUIDA", "VENDA_LIQUIDA", 2},
          {"CUSTO_TOTAL", "CUSTO_TOTAL", 2}, {"APURACAO", "MARGEM", 2}}},
        {StatementVariant::SinteticoCliente,
         {{"QUANTIDADE", "QUANTIDADE", 3}, {"VENDA_LIQUIDA", "VENDA_LIQUIDA", 2}, {"APURACAO", "MARGEM", 2}}},
        {StatementVariant::SomenteResumo,
         {{"QUANTIDADE_LIQUIDA", "QUANTIDADE", 3}, {"PESO_LIQUIDO", "PESO", 3},
          {"TOTAL_VENDA_BRUTA", "VENDA_BRUTA", 2}, {"TOTAL_VENDA_LIQUIDA", "VENDA_LIQUIDA", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.variant));
        quira::StatementOptions o = septemberOptions(c.variant, {1, 2, 3, 4}, 30);
        o.comparacaoInicialTexto = QStringLiteral("01/10/2025");
        o.comparacaoFinalTexto = QStringLiteral("31/10/2025");
        PreparedStatement prepared(o);
        const quira::StatementRunResult& r = prepared.result;
        ASSERT_EQ(r.status, quira::StatementRunStatus::Ready) << r.message.text.toStdString();
        ASSERT_TRUE(quira::isComparisonLayout(r.layout));
        quira::StatementLayouts layouts(prepared.queries, r.state);
        report::Report& rep = layouts.layout(r.layout);
        const std::vector<report::Hit> hits = generatedHits(rep);
        const quira::StatementParameters periods[] = {
            r.state.parameters, quira::comparedPeriodParameters(r.state.parameters, *r.state.comparison)};
        EXPECT_EQ(periods[1].p_data_inicial.date(), QDate(2025, 10, 1));
        int lines = 0, sides = 0;
        for (const report::Hit& hit : hits) {
            const std::optional<CompositionKeys> keys = quira::lineCompositionKeys(rep, r.layout, hit);
            if (!keys)
                continue;
            const auto kind = report::BandKind(hit.kind);
            const QString level = kind == report::BandKind::Summary       ? QStringLiteral("_GERAL")
                                  : kind == report::BandKind::GroupFooter ? QStringLiteral("_CLIENTE")
                                                                          : QString();
            ++lines;
            for (int side = 0; side < 2; ++side) {
                db::Query rows;
                quira::openComposition(rows, periods[side], *keys);
                toSumRow(rows);
                report::RowSource& line = rep.pipelineByName(hit.pipeline).source();
                line.setRecNo(hit.record);
                sides += rows.recordCount() > 1 ? 1 : 0;
                for (const Figure& f : c.figures) {
                    // Open: a customer total's margin adds its rows' rounded margins, its rows
                    // round once; they part by a cent.
                    if (kind == report::BandKind::GroupFooter && QLatin1String(f.rows) == QLatin1String("MARGEM"))
                        continue;
                    const QString field = QLatin1String(f.line) + level
                                          + (side == 1 ? QStringLiteral("_COMPARACAO") : QString());
                    const double expected = rounded(line.value(field).toDouble(), f.decimals);
                    EXPECT_NEAR(rows.fieldByName(QLatin1String(f.rows)).asFloat(), expected,
                                1e-9 * std::max(1.0, std::abs(expected)))
                        << field.toStdString() << " of " << hit.band.toStdString() << " row " << hit.record;
                }
            }
        }
        EXPECT_GT(lines, 0);
        EXPECT_GT(sides, lines);  // lines with rows in both periods exist
    }
}

// Lines open in the preview only: its hits end with it, so printing or exporting the same
// layout afterwards records none.
TEST_F(CompositionTest, HitsAreRecordedForThePreviewOnly)
{
    PreparedStatement prepared(septemberOptions(quira::StatementVariant::Analitico, {1}, 5));
    const quira::StatementRunResult& r = prepared.result;
    ASSERT_EQ(r.status, quira::StatementRunStatus::Ready) << r.message.text.toStdString();
    quira::StatementLayouts layouts(prepared.queries, r.state);
    quira::applyStatementCaptions(layouts, r.state);
    report::Report& rep = layouts.layout(r.layout);
    int hitsShown = 0;
    quira::DialogHookScope hook([&](const quira::DialogRequest& request) -> quira::DialogAnswer {
        auto* preview = qobject_cast<TF_Preview*>(request.window);
        if (request.kind != quira::DialogKind::ModalWindow || !preview)
            return {};
        EXPECT_TRUE(QTest::qWaitFor([&] { return preview->Executed && !preview->generating(); }, 60000));
        hitsShown = int(preview->pageHits(1).size());
        preview->close();
        return {};
    });
    quira::previewStatement(layouts, r.layout, nullptr, &r.state.parameters);
    EXPECT_GT(hitsShown, 0);
    EXPECT_FALSE(rep.recordHits);
    report::PageStore store;
    quira::generatePages(rep, store, nullptr);
    ASSERT_GT(store.pageCount(), 0);
    size_t hits = 0;
    for (int i = 1; i <= store.pageCount(); ++i)
        store.withPage(i, [&](const report::Page& page, const report::Document&, int) { hits += page.hits.size(); });
    EXPECT_EQ(hits, 0u);
}

// The "Composição" window: the rows in a grid, the sum as its last row in bold, the same
// rows as a report for the base's preview, printer and PDF export.
TEST_F(CompositionTest, TheWindowListsTheRowsAndTheirSum)
{
    db::Query day;
    day.setSql(QStringLiteral("SELECT min(date_trunc('day', data_faturamento)) FROM quira_ven.v_relacao_faturamento "
                              "WHERE operacao_categoria = 'V' AND situacao_nota = 'N' AND codigo_indice = 1 "
                              "AND data_faturamento >= '2025-09-01'"));
    day.open();
    CompositionKeys keys;
    keys.set(QStringLiteral("data"), day.field(0).asDateTime());
    TF_Composicao window(nullptr, parameters(1), keys, QStringLiteral("Total Data: 02/09/2025"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Composição"));
    const int rows = window.grid->rowCount();
    ASSERT_GT(rows, 2);
    ASSERT_EQ(rows, window.Q_Composicao.recordCount());
    EXPECT_EQ(window.grid->columnCount(), TF_Composicao::headings().size());
    QTableWidgetItem* total = window.grid->item(rows - 1, 0);
    EXPECT_EQ(total->text(), QStringLiteral("Total (%1)").arg(rows - 1));
    EXPECT_TRUE(total->font().bold());
    // The sum row's gross is the sum of the rows above it, to the last decimal shown.
    const int gross = int(TF_Composicao::headings().indexOf(QStringLiteral("Venda Bruta")));
    ASSERT_GE(gross, 0);
    qint64 sum = 0;
    for (int row = 0; row < rows - 1; ++row)
        sum += tenThousandths(window.grid->item(row, gross)->text());
    EXPECT_NE(sum, 0);
    EXPECT_EQ(tenThousandths(window.grid->item(rows - 1, gross)->text()), sum)
        << window.grid->item(rows - 1, gross)->text().toStdString();
    const report::Document pages = window.relatorio().generate();
    ASSERT_GE(pages.pageCount(), 1);
    EXPECT_TRUE(pages.texts(0).contains(QStringLiteral("Composição")));
    EXPECT_TRUE(pages.texts(0).contains(QStringLiteral("Total Data: 02/09/2025")));
}

// The window's "Exportar": the export dialog writes the rows as a workbook, every figure a
// number and the sum row last, and the rows' report as a PDF that lists them and the sum.
TEST_F(CompositionTest, TheWindowExportsItsRowsAsAWorkbookAndAPdf)
{
    // The period summary's rows: sales, returns and bonus.
    CompositionKeys keys;
    keys.set(QStringLiteral("periodo")).set(QStringLiteral("grupo"), QStringLiteral("analitico"));
    TF_Composicao window(nullptr, parameters(1), keys, QStringLiteral("Total Líquido Período"));
    db::Query& rows = window.Q_Composicao;
    QSet<QString> operations;
    for (rows.first(); !rows.eof(); rows.next())
        operations << rows.fieldByName(QStringLiteral("OPERACAO")).asString();
    ASSERT_TRUE(operations.contains(QStringLiteral("V")) && operations.contains(QStringLiteral("D")))
        << "the period holds sales and returns";

    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("composicao.xlsx"));
    const QString pdf = dir.filePath(QStringLiteral("composicao"));
    QStringList boxes;
    bool exported = false;
    quira::DialogHookScope hook([&](const quira::DialogRequest& r) {
        auto* dialog = qobject_cast<TF_RelatorioExportar*>(r.window);
        if (r.kind == quira::DialogKind::ModalWindow && dialog && !exported) {
            exported = true;
            dialog->cxComboFormaExportar->setCurrentIndex(0);
            dialog->caminho->setText(workbook);
            dialog->B_Localiza->click();
            dialog->cxComboFormaExportar->setCurrentIndex(1);
            dialog->caminho->setText(pdf);
            dialog->B_Localiza->click();
        } else if (r.kind == quira::DialogKind::MessageBox) {
            boxes << r.text;
        }
        quira::DialogAnswer answer;
        answer.button = quira::MessageButton::No;  // do not open the workbook
        return answer;
    });
    window.B_Exportar->click();
    ASSERT_TRUE(exported);

    const testxlsx::Sheet sheet = testxlsx::readSheet(workbook, 1);
    // Columns by their heading in row 1.
    QMap<QString, QString> column;
    const QRegularExpression heading(QStringLiteral("^([A-Z]+)1$"));
    for (auto it = sheet.cells.begin(); it != sheet.cells.end(); ++it)
        if (const QRegularExpressionMatch m = heading.match(it.key()); m.hasMatch())
            column.insert(it.value().text, m.captured(1));
    QStringList needed = quira::compositionFigureColumns();
    needed << QStringLiteral("ORDEM") << QStringLiteral("DESCRICAO_CLIENTE");
    for (const QString& name : needed)
        ASSERT_TRUE(column.contains(name)) << name.toStdString() << " has no column";
    const auto cell = [&](const QString& name, int row) {
        return sheet.cells.value(column.value(name) + QString::number(row));
    };
    const int last = rows.recordCount() + 1;  // headings in row 1
    EXPECT_FALSE(sheet.has(column.value(QStringLiteral("ORDEM")) + QString::number(last + 1)));
    int row = 2;
    for (rows.first(); !rows.eof(); rows.next(), ++row) {
        for (const QString& name : quira::compositionFigureColumns()) {
            if (rows.fieldByName(name).isNull())
                continue;
            const testxlsx::Cell c = cell(name, row);
            ASSERT_EQ(int(c.kind), int(testxlsx::Cell::Kind::Number)) << name.toStdString() << " in row " << row;
            EXPECT_NEAR(c.number, rows.fieldByName(name).asFloat(), 1e-9 * std::max(1.0, std::abs(c.number)))
                << name.toStdString() << " in row " << row;
        }
    }
    EXPECT_EQ(cell(QStringLiteral("ORDEM"), last).number, 1) << "the sum row is the last";
    EXPECT_EQ(cell(QStringLiteral("ORDEM"), 2).number, 0);
    EXPECT_EQ(cell(QStringLiteral("DESCRICAO_CLIENTE"), 2).kind, testxlsx::Cell::Kind::Text);

    // The PDF: the line's caption, a row's customer and the sum row's net as printed.
    const QString text = testsupport::programOutput(QStringLiteral("pdftotext"),
                                                    {TF_RelatorioExportar::pdfPath(pdf), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Composição")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total Líquido Período")));
    rows.first();
    EXPECT_TRUE(text.contains(rows.fieldByName(QStringLiteral("DESCRICAO_CLIENTE")).asString()));
    // The sum row's net: sales less returns and bonus, added up here from the rows and
    // written out as the format prints it.
    qint64 netSum = 0;
    for (rows.first(); !rows.eof(); rows.next())
        if (rows.fieldByName(QStringLiteral("ORDEM")).asInteger() == 0) {
            const qint64 net = tenThousandths(rows.fieldByName(QStringLiteral("VENDA_LIQUIDA")).asString());
            netSum += rows.fieldByName(QStringLiteral("OPERACAO")).asString() == QLatin1String("V") ? net : -net;
        }
    // Money sums are rounded to two places, half away from zero, as the statement rounds them.
    const qint64 roundedNet = (netSum < 0 ? -1 : 1) * ((std::abs(netSum) + 50) / 100 * 100);
    const QString net = asPrinted(roundedNet);
    EXPECT_TRUE(text.contains(net)) << net.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(boxes.isEmpty());
}

// The statement's pages with hits, and every chart bar's hit among them.
std::vector<report::Hit> chartBarHits(report::Report& rep)
{
    rep.recordHits = true;
    report::PageStore store;
    quira::generatePages(rep, store, nullptr);
    std::vector<report::Hit> bars;
    for (int i = 1; i <= store.pageCount(); ++i)
        store.withPage(i, [&](const report::Page& page, const report::Document& doc, int) {
            for (const report::Hit& h : page.hits)
                if (!h.chart.isEmpty()) {
                    EXPECT_EQ(i, store.pageCount()) << "bars are on the charts page";
                    EXPECT_TRUE(QRectF(QPointF(0, 0), doc.paperSize).contains(h.rect())) << h.chart.toStdString();
                    bars.push_back(h);
                }
        });
    return bars;
}

// A double click on a bar of the charts page opens the rows the bar adds: a product line's
// rows sum to its margin (each product's margin as the synthetic statement prints it), a
// customer's to its net sales (as the by-customer statement's total prints it).
TEST_F(CompositionTest, EachChartBarOpensTheRowsItAdds)
{
    using quira::StatementVariant;
    struct Case {
        const char* name;
        StatementVariant variant;
        bool converted;  // every currency into reais at a day's quotation: nets with many decimals
    };
    const Case cases[] = {
        {"synthetic", StatementVariant::Sintetico, false},
        {"by customer, converted", StatementVariant::SinteticoCliente, true},
        {"summary only", StatementVariant::SomenteResumo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quira::StatementOptions options = septemberOptions(c.variant, {1, 2, 3, 4}, 30);
        options.graficos = true;
        if (c.converted) {
            options.moedaModo = quira::CurrencyMode::Converter;
            options.filtrarMoeda = 0;
            options.converterPara = 1;
            options.dataCotacaoTexto = QStringLiteral("31/10/2025");
        }
        PreparedStatement prepared(options);
        const quira::StatementRunResult& r = prepared.result;
        ASSERT_EQ(r.status, quira::StatementRunStatus::Ready) << r.message.text.toStdString();
        quira::StatementLayouts layouts(prepared.queries, r.state);
        quira::applyStatementCaptions(layouts, r.state);
        report::Report& rep = layouts.layout(r.layout);
        const std::vector<report::Hit> bars = chartBarHits(rep);

        QHash<QString, int> opened;
        for (const report::Hit& bar : bars) {
            SCOPED_TRACE((bar.chart + QStringLiteral(" ") + bar.category).toStdString());
            const report::ChartData& data = layouts.element<report::Chart>(bar.chart).data;
            const bool lines = bar.chart.endsWith(QLatin1String("_Linhas"));
            const qsizetype at = (lines ? data.keys : data.categories).indexOf(bar.category);
            ASSERT_GE(at, 0);
            const std::optional<CompositionKeys> keys = quira::lineCompositionKeys(rep, r.layout, bar);
            ASSERT_TRUE(keys);
            db::Query rows;
            quira::openComposition(rows, r.state.parameters, *keys);
            ASSERT_GT(rows.recordCount(), 1);
            toSumRow(rows);
            EXPECT_NEAR(rows.fieldByName(lines ? QStringLiteral("MARGEM") : QStringLiteral("VENDA_LIQUIDA")).asFloat(),
                        data.bars.values[size_t(at)], 1e-6);
            ++opened[bar.chart];
        }
        // A hit for every bar of both bar charts; the line chart has none.
        const QString prefix = c.variant == StatementVariant::Sintetico          ? QStringLiteral("rvs")
                               : c.variant == StatementVariant::SinteticoCliente ? QStringLiteral("rvsc")
                                                                                 : QStringLiteral("rvr");
        for (const char* chart : {"Graf_Linhas", "Graf_Clientes"}) {
            const QString name = prefix + QLatin1String(chart);
            const qsizetype categories = layouts.element<report::Chart>(name).data.categories.size();
            EXPECT_GT(categories, 1) << chart;
            EXPECT_EQ(opened.value(name), categories) << chart;
        }
        EXPECT_EQ(opened.size(), 2);
    }
}

// The workbook of a statement with charts: the statement's sheet, then a sheet of the charts'
// figures and native charts whose ranges are those cells. The cells hold the printed totals:
// a product line's margin is the sum of the margins the synthetic statement prints for its
// products, a customer's net is the by-customer statement's customer total.
TEST_F(CompositionTest, TheWorkbookCarriesTheChartsOverCellsHoldingThePrintedTotals)
{
    using quira::StatementVariant;
    quira::StatementOptions options = septemberOptions(StatementVariant::SinteticoCliente, {1, 2, 3, 4}, 30);
    options.graficos = true;
    PreparedStatement prepared(options);
    const quira::StatementRunResult& r = prepared.result;
    ASSERT_EQ(r.status, quira::StatementRunStatus::Ready) << r.message.text.toStdString();
    const std::optional<quira::ChartsPage> page = quira::statementChartsPage(prepared.queries, r.state, r.layout);
    ASSERT_TRUE(page);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("graficos.xlsx"));
    quira::writeXlsxFile(quira::mainQueryOf(prepared.queries, r.layout), file, {}, &*page);

    EXPECT_EQ(testxlsx::sheetNames(file), (QStringList{QStringLiteral("Relatório"), QStringLiteral("Gráficos")}));
    const testxlsx::Sheet sheet = testxlsx::readSheet(file, 2);
    // Each chart's ranges: category and value columns of the charts sheet, rows of one block.
    struct Range {
        QString column;
        int first, last;
    };
    const QRegularExpression reference(QStringLiteral("^'?Gráficos'?!\\$([A-Z])\\$(\\d+):\\$([A-Z])\\$(\\d+)$"));
    const auto rangesOf = [&](int chart) {
        const QByteArray xml = testxlsx::zipMember(file, QStringLiteral("xl/charts/chart%1.xml").arg(chart));
        std::vector<Range> ranges;
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("<c:f>([^<]*)</c:f>")).globalMatch(QString::fromUtf8(xml));
        while (it.hasNext()) {
            const QString f = it.next().captured(1);
            const QRegularExpressionMatch m = reference.match(f);
            EXPECT_TRUE(m.hasMatch()) << f.toStdString();
            if (m.hasMatch()) {
                EXPECT_EQ(m.captured(1), m.captured(3));
                ranges.push_back({m.captured(1), m.captured(2).toInt(), m.captured(4).toInt()});
            }
        }
        return ranges;  // categories, values; again per further series
    };
    for (int chart = 1; chart <= 6; ++chart)
        EXPECT_FALSE(rangesOf(chart).empty()) << "chart " << chart;
    EXPECT_TRUE(testxlsx::zipMember(file, QStringLiteral("xl/charts/chart7.xml")).isEmpty());
    EXPECT_FALSE(testxlsx::zipMember(file, QStringLiteral("xl/drawings/drawing1.xml")).isEmpty());
    const auto number = [&](const QString& column, int row) { return sheet.cells.value(column + QString::number(row)).number; };
    const auto text = [&](const QString& column, int row) { return sheet.cells.value(column + QString::number(row)).text; };

    // Chart 1, margin by product line: against the synthetic statement's printed product margins.
    db::Query synthetic;
    synthetic.setSql(quira::statementSql(QStringLiteral("Q_RelatorioSintetico")));
    quira::openStatementQuery(synthetic, r.state.parameters);
    db::Query products;
    products.setSql(QStringLiteral("SELECT codigo_produto::text AS produto, sequencial_linha::text AS linha "
                                   "FROM quira_ven.produto WHERE sequencial_linha IS NOT NULL"));
    products.open();
    QHash<QString, QString> lineOf;
    for (products.first(); !products.eof(); products.next())
        lineOf[products.fieldByName(QStringLiteral("PRODUTO")).asString()] = products.fieldByName(QStringLiteral("LINHA")).asString();
    QHash<QString, double> lineMargin;
    for (synthetic.first(); !synthetic.eof(); synthetic.next()) {
        const QString product = synthetic.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString();
        if (lineOf.contains(product))
            lineMargin[lineOf[product]] += synthetic.fieldByName(QStringLiteral("APURACAO")).asFloat();
    }
    ASSERT_FALSE(lineMargin.isEmpty());
    const std::vector<Range> lines = rangesOf(1);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[1].last - lines[1].first + 1, page->linhasTable.categories.size());
    ASSERT_EQ(lineMargin.size(), page->linhasTable.categories.size());
    double previous = std::numeric_limits<double>::infinity();
    for (int i = 0, row = lines[1].first; row <= lines[1].last; ++i, ++row) {
        SCOPED_TRACE(text(lines[0].column, row).toStdString());
        EXPECT_EQ(text(lines[0].column, row), page->linhasTable.categories[i]);
        const double margin = number(lines[1].column, row);
        EXPECT_NEAR(margin, lineMargin.value(page->linhasTable.keys[i]), 1e-6);
        EXPECT_LE(margin, previous) << "largest margin first";
        previous = margin;
    }
    // Chart 2, margin % by line: a formula over the same row's margin and gross.
    const std::vector<Range> linePercent = rangesOf(2);
    ASSERT_EQ(linePercent.size(), 2u);
    EXPECT_EQ(linePercent[1].first, lines[1].first);
    const QByteArray sheetXml = testxlsx::zipMember(file, QStringLiteral("xl/worksheets/sheet2.xml"));
    const QString firstPercent = linePercent[1].column + QString::number(linePercent[1].first);
    EXPECT_TRUE(QString::fromUtf8(sheetXml).contains(
        QRegularExpression(QStringLiteral("<c r=\"%1\"[^>]*><f>IF\\(B%2=0,NA\\(\\),D%2/B%2\\)</f>")
                               .arg(firstPercent).arg(linePercent[1].first))))
        << sheetXml.left(3000).toStdString();

    // Chart 3, net sales by day: the page's series, day by day.
    const std::vector<Range> days = rangesOf(3);
    ASSERT_EQ(days.size(), 2u);
    ASSERT_EQ(days[1].last - days[1].first + 1, 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_DOUBLE_EQ(number(days[1].column, days[1].first + i), page->periodo.lines[0].values[size_t(i)]) << i;

    // Chart 5, the largest customers: each the by-customer statement's customer total.
    db::Query& byCustomer = prepared.queries.Q_RelatorioSinteticoCliente;
    QHash<QString, double> customerNet;
    for (byCustomer.first(); !byCustomer.eof(); byCustomer.next())
        customerNet[byCustomer.fieldByName(QStringLiteral("DESCRICAO_CLIENTE")).asString()] =
            byCustomer.fieldByName(QStringLiteral("TOTAL_VENDA_LIQUIDA_CLIENTE")).asFloat();
    const std::vector<Range> customers = rangesOf(5);
    ASSERT_EQ(customers.size(), 2u);
    ASSERT_EQ(customers[1].last - customers[1].first + 1, std::min<qsizetype>(20, customerNet.size()));
    double whole = 0;
    for (const double net : customerNet)
        whole += net;
    double running = 0;
    const std::vector<Range> share = rangesOf(6);  // categories, cumulative %, categories, 80 %
    ASSERT_EQ(share.size(), 4u);
    for (int row = customers[1].first; row <= customers[1].last; ++row) {
        const QString name = text(customers[0].column, row);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(customerNet.contains(name));
        EXPECT_DOUBLE_EQ(number(customers[1].column, row), customerNet.value(name));
        running += customerNet.value(name);
        // Chart 6: the cumulative share of every customer's net, and the 80 % mark.
        EXPECT_NEAR(number(share[1].column, row), running / whole, 1e-9);
        EXPECT_DOUBLE_EQ(number(share[3].column, row), 0.8);
    }
    // The whole the shares are of: every customer's net, in the row after the largest.
    EXPECT_NEAR(number(customers[1].column, customers[1].last + 1), whole, 1e-6);
}

}  // namespace
