// The run's steps on a real server: each check and its message, the bound lists and header
// captions the memos give (the session's keyed lists left alone), the variant's queries and
// the returns fallback, the parameters.
#include "statement/run/statement_run.h"

#include <gtest/gtest.h>
#include <optional>

#include "db/query.h"
#include "run_fixture.h"
#include "statement/queries/statement_query_set.h"

using quira::StatementLayoutId;
using quira::StatementMessageIcon;
using quira::StatementOptions;
using quira::StatementRunStatus;
using quira::StatementVariant;

// googletest looks for PrintTo in the namespace of the argument's type, so this has to sit where
// QString is declared. Without it a failed comparison would print the string as a container of
// characters instead of readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Keeps what the run reports, in the order reported. Nothing here empties the two lists, so a test
// that loops over cases has to clear the one it compares.
struct Recorder : quira::StatementRunNotices {
    QStringList notices;
    QStringList queried;
    void notice(const quira::StatementMessage& m) override { notices << m.text; }
    void querying(const QString& name) override { queried << name; }
};

// googletest builds a new fixture for each test, so queries and recorder start empty there. Inside
// one test they are shared by every run, and open queries, filters and recorded names carry over
// from case to case.
class StatementRun : public ::testing::Test {
protected:
    void SetUp() override { runtest::database(); }

    quira::StatementRunResult run(const StatementOptions& o)
    {
        return quira::prepareStatementRun(o, queries, recorder);
    }
    // A run after every query closed, recording only its own queries.
    quira::StatementRunResult freshRun(const StatementOptions& o)
    {
        // Closing first means that a query found active afterwards was opened by this run. Notices
        // are not cleared here, just the query names.
        queries.closeAll();
        recorder.queried.clear();
        return run(o);
    }
    // The session's keyed list of `key`: the run never writes one.
    static QStringList sessionList(int key)
    {
        // An entry is read from numero when it has one, otherwise from caracter, and both come
        // back as text. The sort is therefore by text too, with 10 ahead of 9.
        return runtest::column(
            QStringLiteral("SELECT coalesce(numero::text, caracter) FROM quira.clausula_in WHERE chave = %1 ORDER BY 1")
                .arg(key));
    }
    // A bound list as texts, in the memo's order.
    static QStringList bound(const QList<double>& values)
    {
        QStringList texts;
        // QString::number writes a double with up to six significant digits, so 1.0 becomes "1"
        // and matches the short codes in the tables. A code of seven digits would come out
        // rounded, in exponent form.
        for (double v : values)
            texts << QString::number(v);
        return texts;
    }

    quira::StatementQuerySet queries;
    Recorder recorder;
};

TEST_F(StatementRun, EachCheckStopsWithItsMessageAndOpensNothing)
{
    // Each case starts from the January options, which run to Ready in the other tests, and spoils
    // them in one respect, so the message can be tied to a single check. A date field holding just
    // its separators counts as empty, while one with some digits, such as "01/01/    ", counts as
    // wrongly filled in and gets a different message.
    struct Case {
        const char* name;
        std::function<void(StatementOptions&)> change;
        const char* text;
        StatementMessageIcon icon;
        const char* caption;
        // Name of the field the message points to, or empty when it points to none. In this table
        // the company and price table checks are the ones that give one.
        const char* focus;
    } cases[] = {
        {"unknown warehouse", [](StatementOptions& o) { o.almoxarifado = 99; },
         "Almoxarifado de Custo Inválido!", StatementMessageIcon::Warning, "Atenção", ""},
        {"warehouse 0", [](StatementOptions& o) { o.almoxarifado = 0; },
         "Almoxarifado de Custo Inválido!", StatementMessageIcon::Warning, "Atenção", ""},
        {"initial date empty", [](StatementOptions& o) { o.dataInicialTexto = "  /  /    "; },
         "É necessário informar um período válido!", StatementMessageIcon::Information, "", ""},
        {"final date empty", [](StatementOptions& o) { o.dataFinalTexto = "  /  /    "; },
         "É necessário informar um período válido!", StatementMessageIcon::Information, "", ""},
        {"final before initial", [](StatementOptions& o) { o.dataFinalTexto = "31/12/2023"; },
         "Data Inicial não pode ser maior que Data Final!", StatementMessageIcon::Information, "", ""},
        {"date that does not exist", [](StatementOptions& o) { o.dataFinalTexto = "31/02/2024"; },
         "Período não informado corretamente!", StatementMessageIcon::Information, "", ""},
        {"date half typed", [](StatementOptions& o) { o.dataInicialTexto = "01/01/    "; },
         "Período não informado corretamente!", StatementMessageIcon::Information, "", ""},
        {"filter currency 0", [](StatementOptions& o) { o.filtrarMoeda = 0; },
         "ATENÇÃO! Moeda não informado corretamente!", StatementMessageIcon::Information, "", ""},
        {"conversion target 0",
         [](StatementOptions& o) {
             // The mode has to change along with the target: the currency code is taken from
             // converterPara in conversion mode, as ParametersFollowTheOptions shows.
             o.moedaModo = quira::CurrencyMode::Converter;
             o.converterPara = 0;
         },
         "ATENÇÃO! Moeda não informado corretamente!", StatementMessageIcon::Information, "", ""},
        {"company not permitted", [](StatementOptions& o) { o.empresas = {"1", "2"}; },
         "Empresa (2) não cadastrada!", StatementMessageIcon::Error, "", "dbeEmpresa"},
        {"company that does not exist", [](StatementOptions& o) { o.empresas = {"9"}; },
         "Empresa (9) não cadastrada!", StatementMessageIcon::Error, "", "dbeEmpresa"},
        {"cancelled price table", [](StatementOptions& o) { o.tabelasPreco = {"30"}; },
         "Tabela de Preço ( 30 ) não cadastrada!", StatementMessageIcon::Error, "", "dbeTabelaPreco"},
        {"price table 0 with another", [](StatementOptions& o) { o.tabelasPreco = {"0", "10"}; },
         "Tabela de Preço ( 0 ) não cadastrada!", StatementMessageIcon::Error, "", "dbeTabelaPreco"},
        {"comparison for the analytic variant",
         [](StatementOptions& o) {
             // The compare dates are complete and lie wholly before January, so the variant is the
             // one thing left to refuse.
             o.variante = StatementVariant::Analitico;
             o.comparacaoInicialTexto = "01/12/2023";
             o.comparacaoFinalTexto = "31/12/2023";
         },
         "ATENÇÃO! O demonstrativo analítico não compara períodos!", StatementMessageIcon::Warning, "", ""},
        {"compare period with a day of the period",
         [](StatementOptions& o) {
             o.comparacaoInicialTexto = "01/12/2023";
             // The compare period ends on the first day of the current one. Both ends are
             // inclusive, so this single shared day is enough for the refusal.
             o.comparacaoFinalTexto = "01/01/2024";
         },
         "ATENÇÃO! O período de comparação não pode ter dias do período atual!", StatementMessageIcon::Warning, "",
         ""},
        {"compare period half typed", [](StatementOptions& o) { o.comparacaoInicialTexto = "01/12/2023"; },
         "ATENÇÃO! Período de comparação inválido!", StatementMessageIcon::Warning, "", ""},
        {"nothing in either period", [](StatementOptions& o) {
             // May and April are both without data. With a comparison the no-data message is
             // expected when neither period has rows.
             o.dataInicialTexto = "01/05/2024";
             o.dataFinalTexto = "31/05/2024";
             o.comparacaoInicialTexto = "01/04/2024";
             o.comparacaoFinalTexto = "30/04/2024";
         },
         "Não há dados para a Impressão do Relatório!", StatementMessageIcon::Information, "", ""},
        {"nothing in the period", [](StatementOptions& o) {
             o.dataInicialTexto = "01/05/2024";
             o.dataFinalTexto = "31/05/2024";
         },
         "Não há dados para a Impressão do Relatório!", StatementMessageIcon::Information, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatementOptions o = runtest::januaryOptions();
        c.change(o);
        // Queries left open by the case before would make the checks for inactive queries below
        // fail for the wrong reason.
        queries.closeAll();
        const auto r = run(o);
        // A failed ASSERT returns from the whole test, so the remaining cases are not run. The
        // EXPECT lines after it let the loop go on.
        ASSERT_EQ(r.status, StatementRunStatus::Message);
        EXPECT_EQ(r.message.text, QString::fromUtf8(c.text));
        EXPECT_EQ(r.message.icon, c.icon);
        EXPECT_EQ(r.message.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(r.message.focus, QString::fromUtf8(c.focus));
        // The no-data message is the exception to opening nothing: the run learns that a period is
        // empty by querying it. The other messages come from checks made before these queries are
        // opened.
        if (QString::fromUtf8(c.text) != quira::noDataMessage()) {
            EXPECT_FALSE(queries.Q_RelatorioSintetico.active());
            EXPECT_FALSE(queries.Q_ResumoFaturamento.active());
        }
    }
}

// The three memos the run turns into a header caption and a bound list: where each is read
// and written, and the session's keyed list it never writes.
struct Memo {
    const char* name;
    // Pointers to members let one loop set and read whichever memo a case names. A fourth memo of
    // the same shape would need a new constant and its rows, not new test code.
    QStringList StatementOptions::*typed;
    QString quira::StatementRunState::*caption;
    // Tells an empty list that means everything from a list that restricts. It is 0 when the memo
    // is blank or holds just "0" for product lines and price tables, and 1 once a list applies.
    double quira::StatementParameters::*flag;
    // Holds the values bound to the query, which need not be what was typed: price tables "10" and
    // "20" give 1 and 2, and line "L1" gives 1. Company codes go in as typed.
    QList<double> quira::StatementParameters::*list;
    // The chave under which quira.clausula_in would hold this memo's list. The test reads it after
    // each run to show that it stayed empty.
    int sessionKey;
};
const Memo kCompanies{"companies", &StatementOptions::empresas, &quira::StatementRunState::EmpresasCabecalho,
                      &quira::StatementParameters::empresa, &quira::StatementParameters::empresas, 2};
const Memo kProductLines{"product lines", &StatementOptions::linhasProduto,
                         &quira::StatementRunState::LinhaProdutoCabecalho, &quira::StatementParameters::sequencial_linha,
                         &quira::StatementParameters::linhas_produto, 5};
const Memo kPriceTables{"price tables", &StatementOptions::tabelasPreco, &quira::StatementRunState::TabelaPrecoCabecalho,
                        &quira::StatementParameters::tabelapreco, &quira::StatementParameters::tabelas_preco, 4};

TEST_F(StatementRun, MemoCaptionsListsAndNotices)
{
    struct Case {
        const char* name;
        // A reference, so the constant has to outlive the table. The constants above have static
        // storage and do.
        const Memo& memo;
        // Blank lines are dropped for companies and price tables, and a company code is trimmed,
        // so " 1 " is company 1. A product line is not trimmed: " L2" is looked up with its space
        // and is not found.
        QStringList typed;
        // A single company shows its code and name, while several show just their codes, joined
        // with " - " in typed order. Product lines are joined with ", ", and lines that were not
        // found are left out.
        const char* caption;
        QStringList list;
        double flag;
        QStringList notices = {};
        // Ready unless the row says otherwise. When every typed product line fails, the run must
        // end with the no-data message and not fall back to all lines, as it does for an empty
        // memo.
        StatementRunStatus status = StatementRunStatus::Ready;
    } cases[] = {
        {"empty memo: all companies", kCompanies, {}, "<Todas>", {}, 0},
        {"blank lines only", kCompanies, {" ", ""}, "<Todas>", {}, 0},
        // Q_Empresa formats the code with the mask '09', whose sign position is a blank.
        {"one company: its name", kCompanies, {"1"}, "( 01) ALFA ALIMENTOS", {"1"}, 1},
        {"two companies: their codes", kCompanies, {"1", "3"}, "1 - 3", {"1", "3"}, 1},
        {"blank line between", kCompanies, {"3", "", " 1 "}, "3 - 1", {"3", "1"}, 1},

        {"only 0: every line", kProductLines, {"0"}, "<Todos>", {}, 0},
        {"empty memo: every line", kProductLines, {}, "<Todos>", {}, 0},
        {"one line", kProductLines, {"L1"}, "L1", {"1"}, 1},
        {"two lines", kProductLines, {"L1", "L2"}, "L1, L2", {"1", "2"}, 1},
        {"a line is looked up as typed", kProductLines, {"L1", " L2"}, "L1", {"1"}, 1, {"Campo Inválido:  L2"}},
        {"0 with another: 0 is looked up and skipped", kProductLines, {"0", "L1"}, "L1", {"1"}, 1,
         {"Campo Inválido: 0"}},
        {"every line fails: no data", kProductLines, {"XX"}, "", {}, 1, {"Campo Inválido: XX"},
         StatementRunStatus::Message},

        {"only 0: every table", kPriceTables, {"0"}, "<Todas>", {}, 0},
        {"empty memo", kPriceTables, {}, "<Todas>", {}, 0},
        {"two tables", kPriceTables, {"10", "20"}, "10 - 20", {"1", "2"}, 1},
        {"blank line skipped", kPriceTables, {"20", "  "}, "20", {"2"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.memo.name) + ": " + c.name);
        StatementOptions o = runtest::januaryOptions();
        // The dot binds tighter than .*, so this reads as o.*(c.memo.typed): the member pointer is
        // fetched from the case first and then applied to the options. The expectations below work
        // the same way.
        o.*c.memo.typed = c.typed;
        // The recorder is shared by the loop, so a notice from one row, such as the one for " L2",
        // would otherwise be counted in the next.
        recorder.notices.clear();
        const auto r = run(o);
        ASSERT_EQ(r.status, c.status) << r.message.text.toStdString();
        EXPECT_EQ(recorder.notices, c.notices);
        EXPECT_TRUE(sessionList(c.memo.sessionKey).isEmpty());
        // A run that ends in a message is judged by its text alone, so the caption, flag and list
        // of such a row are not compared.
        if (r.status == StatementRunStatus::Ready) {
            EXPECT_EQ(r.state.*c.memo.caption, QString::fromUtf8(c.caption));
            EXPECT_EQ(r.state.parameters.*c.memo.flag, c.flag);
            EXPECT_EQ(bound(r.state.parameters.*c.memo.list), c.list);
        } else {
            EXPECT_EQ(r.message.text, quira::noDataMessage());
        }
    }
}

TEST_F(StatementRun, VariantChoosesTheLayoutAndOpensItsQueries)
{
    struct Case {
        const char* name;
        StatementVariant variant;
        // With no sales in March, the variant's main query comes back empty and the run goes on to
        // its returns query. A synthetic run thus opens Q_RelatorioSintetico, then
        // Q_DevolucaoSintetico, and changes the layout to DevSintetico.
        bool march;  // only returns in March
        StatementLayoutId layout;
        // The exact names reported, in order. A returns query opened when there are sales would
        // fail the comparison as an extra entry.
        QStringList queried;
    } cases[] = {
        {"analytic with sales leaves the returns to the layout", StatementVariant::Analitico, false,
         StatementLayoutId::ResultadoVenda, {"Q_Relatorio"}},
        {"analytic with only returns", StatementVariant::Analitico, true, StatementLayoutId::DevAnalitico,
         {"Q_Relatorio", "Q_Devolucoes"}},
        {"synthetic with sales leaves the returns and the grid to the layout", StatementVariant::Sintetico, false,
         StatementLayoutId::ResultadoVendaSintetico, {"Q_RelatorioSintetico"}},
        {"synthetic with only returns", StatementVariant::Sintetico, true, StatementLayoutId::DevSintetico,
         {"Q_RelatorioSintetico", "Q_DevolucaoSintetico"}},
        {"by customer with sales", StatementVariant::SinteticoCliente, false,
         StatementLayoutId::ResultadoVendaSinteticoCliente, {"Q_RelatorioSinteticoCliente"}},
        {"by customer with only returns", StatementVariant::SinteticoCliente, true,
         StatementLayoutId::DevSinteticoCliente, {"Q_RelatorioSinteticoCliente", "Q_DevolucaoSinteticoCliente"}},
        {"summary", StatementVariant::SomenteResumo, false, StatementLayoutId::ResultadoVendaResumo,
         {"Q_RelatorioSomenteResumo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatementOptions o = runtest::januaryOptions();
        o.variante = c.variant;
        if (c.march) {
            o.dataInicialTexto = "01/03/2024";
            o.dataFinalTexto = "31/03/2024";
        }
        // freshRun is needed here because the recorded names would otherwise pile up over the
        // cases, and a query opened earlier would still look active.
        const auto r = freshRun(o);
        ASSERT_EQ(r.status, StatementRunStatus::Ready) << r.message.text.toStdString();
        EXPECT_EQ(r.layout, c.layout);
        EXPECT_EQ(recorder.queried, c.queried);
        for (const QString& name : c.queried)
            EXPECT_TRUE(queries.byName(name).active()) << name.toStdString();
        // Checks both directions: the returns query is open when the case lists it and closed when
        // it does not.
        EXPECT_EQ(queries.Q_DevolucaoSintetico.active(), c.queried.contains("Q_DevolucaoSintetico"));
        EXPECT_EQ(queries.Q_Devolucoes.active(), c.queried.contains("Q_Devolucoes"));
        // The main query is found from the layout, not from the variant. For a returns layout it
        // therefore has to lead to a query with rows, even though the variant's sales query is
        // empty in March.
        EXPECT_FALSE(quira::mainQueryOf(queries, r.layout).isEmpty());
    }
}

// A comparison opens the variant's comparison query alone, bound with the compare period.
TEST_F(StatementRun, ComparisonOpensTheComparisonQueryInstead)
{
    // The analytic variant has no row because it refuses a comparison, as the first test shows.
    struct Case {
        StatementVariant variant;
        StatementLayoutId layout;
        const char* query;
        const char* own;  // the variant's own main query, left closed
    } cases[] = {
        {StatementVariant::Sintetico, StatementLayoutId::ComparacaoSintetico, "Q_ComparacaoSintetico",
         "Q_RelatorioSintetico"},
        {StatementVariant::SinteticoCliente, StatementLayoutId::ComparacaoSinteticoCliente,
         "Q_ComparacaoSinteticoCliente", "Q_RelatorioSinteticoCliente"},
        {StatementVariant::SomenteResumo, StatementLayoutId::ComparacaoResumo, "Q_ComparacaoResumo",
         "Q_RelatorioSomenteResumo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        StatementOptions o = runtest::januaryOptions();
        o.variante = c.variant;
        // March lies after the January period. A compare period may come before or after the
        // current one as long as they share no day.
        o.comparacaoInicialTexto = "01/03/2024";
        o.comparacaoFinalTexto = "31/03/2024";
        const auto r = freshRun(o);
        ASSERT_EQ(r.status, StatementRunStatus::Ready) << r.message.text.toStdString();
        EXPECT_EQ(r.layout, c.layout);
        // The result's query name, the layout's query name and the recorded list must agree, since
        // callers can reach the query by any of them.
        EXPECT_EQ(r.comparisonQuery, QString::fromLatin1(c.query));
        EXPECT_EQ(quira::mainQueryName(r.layout), QString::fromLatin1(c.query));
        EXPECT_EQ(recorder.queried, QStringList{QString::fromLatin1(c.query)});
        // Stops the test before the next lines dereference an empty optional.
        ASSERT_TRUE(r.state.comparison.has_value());
        EXPECT_EQ(r.state.comparison->p_data_inicial_comparacao.date(), QDate(2024, 3, 1));
        EXPECT_EQ(r.state.comparison->p_data_final_comparacao.date(), QDate(2024, 3, 31));
        db::Query& q = queries.byName(r.comparisonQuery);
        // A row is needed before a field can be read from it. The query returns its compare date
        // as a column, so the next check covers the value that was really bound and not just the
        // one kept in the state.
        ASSERT_FALSE(q.isEmpty());
        EXPECT_EQ(q.fieldByName(QStringLiteral("P_DATA_INICIAL_COMPARACAO")).asDateTime().date(), QDate(2024, 3, 1));
        EXPECT_FALSE(queries.byName(QLatin1String(c.own)).active());
    }
}

TEST_F(StatementRun, AnalyticRunClearsTheReturnsFilter)
{
    // The date lies outside the period run below. The run has to drop both the filter's text and
    // its enabled state, or rows of the new period could be hidden.
    queries.Q_Devolucoes.setFilter(QStringLiteral("DATA_FATURAMENTO = '01/01/1990'"));
    StatementOptions o = runtest::januaryOptions();
    o.variante = StatementVariant::Analitico;
    // March has returns and no sales, so this run opens Q_Devolucoes itself instead of leaving it
    // to the layout.
    o.dataInicialTexto = "01/03/2024";
    o.dataFinalTexto = "31/03/2024";
    const auto r = run(o);
    ASSERT_EQ(r.status, StatementRunStatus::Ready);
    EXPECT_FALSE(queries.Q_Devolucoes.filtered());
    EXPECT_TRUE(queries.Q_Devolucoes.filter().isEmpty());
    EXPECT_EQ(r.layout, StatementLayoutId::DevAnalitico);
}

TEST_F(StatementRun, ParametersFollowTheOptions)
{
    StatementOptions o = runtest::januaryOptions();
    o.agente = 10;
    o.cliente = 100;
    o.cnpjMatriz = "111";
    o.vSequencialTipoCliente = 7;
    o.quebraMotivoDevolucao = false;
    o.exibirTabelaPreco = true;
    o.dataCotacaoTexto = "15/01/2024";  // left over from conversion mode: not bound in filter mode
    o.valorCotacao = 5;
    // Called directly, so the test covers just the step from options to parameters. The same
    // options are then changed bit by bit, and what was set earlier stays in force for the later
    // calls.
    auto p = quira::statementParametersFor(o, 1, 0, 1);
    EXPECT_EQ(p.p_codigo_representante, 10);
    EXPECT_EQ(p.codigo_cliente, 100);
    EXPECT_EQ(p.cliente_matriz, "111");
    EXPECT_EQ(p.sequencial_tipo_cliente, 7);
    // The yes/no options are passed as numbers: false gives 0 here and true gives 1 on the next
    // line.
    EXPECT_EQ(p.utiliza_quebra_motivo, 0);
    EXPECT_EQ(p.lista_tabela_preco, 1);
    EXPECT_EQ(p.p_data_inicial, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    // Both ends are bound at midnight, so this value is the start of 31 January and not its end.
    EXPECT_EQ(p.p_data_final, QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    EXPECT_EQ(p.filtra_moeda, 1);
    EXPECT_EQ(p.codigo_moeda, 1);
    EXPECT_FALSE(p.data_cotacao.has_value());
    EXPECT_FALSE(p.valor_cotacao.has_value());

    // The quotation date and the value 5 are both still set. In conversion mode exactly one of
    // them may be bound, and here the quotation source selects the date, so the value stays empty.
    o.moedaModo = quira::CurrencyMode::Converter;
    o.converterPara = 2;
    p = quira::statementParametersFor(o, 0, 0, 0);
    EXPECT_EQ(p.filtra_moeda, 0);
    EXPECT_EQ(p.codigo_moeda, 2);
    EXPECT_EQ(p.data_cotacao, QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    EXPECT_FALSE(p.valor_cotacao.has_value());

    // Changing the source alone swaps the two: the value is bound and the date is dropped,
    // although its text is still in the options.
    o.cotacaoFonte = quira::QuotationSource::ValorInformado;
    p = quira::statementParametersFor(o, 0, 0, 0);
    EXPECT_FALSE(p.data_cotacao.has_value());
    // An empty optional does not equal a plain value, so this also checks that the value is
    // present.
    EXPECT_EQ(p.valor_cotacao, 5);

    // Each category fills two markers. The side left out is a single space and not an empty
    // string, so sales alone gives "V" and " ".
    struct Category {
        quira::SalesCategory category;
        const char* vendas;
        const char* transferencia;
    } categories[] = {
        {quira::SalesCategory::SomenteVendas, "V", " "},
        {quira::SalesCategory::Transferencias, " ", "R"},
        {quira::SalesCategory::VendasETransferencias, "V", "R"},
    };
    for (const Category& c : categories) {
        o.categoria = c.category;
        p = quira::statementParametersFor(o, 0, 0, 0);
        EXPECT_EQ(p.VENDAS, c.vendas);
        EXPECT_EQ(p.TRANSFERENCIA, c.transferencia);
    }
}

TEST_F(StatementRun, HostileMemoLinesAreOnlyValues)
{
    const QString hostile = QStringLiteral("01'); DROP TABLE x; --");
    StatementOptions o = runtest::januaryOptions();
    // The valid L1 keeps the list from being empty, so the run reaches Ready. The other line is
    // looked up as plain text, is not found and is reported as a notice, quote and all.
    o.linhasProduto = {hostile, "L1"};
    const auto r = run(o);
    ASSERT_EQ(r.status, StatementRunStatus::Ready);
    EXPECT_EQ(recorder.notices, QStringList{QStringLiteral("Campo Inválido: ") + hostile});
    // Table x exists before the run, so a count of 1 means that the typed text was not executed as
    // SQL.
    EXPECT_EQ(runtest::column("SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND tablename = 'x'"),
              QStringList{"1"});

    // Back to every product line, so the company is the one unusual value in the second run.
    o.linhasProduto = {"0"};
    o.empresas = {hostile};
    // A number that is not a known company gives a message, as 9 does in the first test. Text that
    // is no number fails on the server instead, and the exception passes through the run to its
    // caller.
    EXPECT_THROW(run(o), db::DatabaseError);  // not a number: the server refuses the value
    EXPECT_EQ(runtest::column("SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND tablename = 'x'"),
              QStringList{"1"});
}

TEST_F(StatementRun, ListsComeFromEachRunAlone)
{
    StatementOptions o = runtest::januaryOptions();
    o.empresas = {"1", "3"};
    o.tabelasPreco = {"10"};
    o.linhasProduto = {"L1"};
    // This run fills all three lists. The second uses the same query set without closing it, so
    // anything kept from the first would show in its parameters.
    ASSERT_EQ(run(o).status, StatementRunStatus::Ready);
    o.empresas = {};
    o.tabelasPreco = {"0"};
    o.linhasProduto = {"0"};
    const auto r = run(o);
    ASSERT_EQ(r.status, StatementRunStatus::Ready);
    EXPECT_TRUE(r.state.parameters.empresas.isEmpty());
    EXPECT_TRUE(r.state.parameters.tabelas_preco.isEmpty());
    EXPECT_TRUE(r.state.parameters.linhas_produto.isEmpty());
    EXPECT_EQ(r.state.parameters.empresa, 0);
}

// The search dialogs' keyed lists belong to the window: a run neither reads nor clears them,
// and every variant runs, its lists bound, in a session that may not write.
TEST_F(StatementRun, EveryVariantRunsReadOnlyAndLeavesTheKeyedListsAlone)
{
    // The window's lists, and a session that refuses writes, until the test ends however it ends.
    struct WindowListsReadOnly {
        WindowListsReadOnly()
        {
            // The rows go in before writes are switched off, since the insert would be refused
            // afterwards. Keys 6 and 3 are not the ones listed for the three memos. RETURNING
            // makes the insert give back a column for the helper to read.
            runtest::column(QStringLiteral("INSERT INTO quira.clausula_in (chave, caracter) "
                                           "VALUES (6, 'L9'), (3, '77') RETURNING chave"));
            // The last argument, false, makes the setting last for the session and not just the
            // current transaction. It governs transactions started later, so the helper and the
            // run have to share one connection for it to apply.
            runtest::column(QStringLiteral("SELECT set_config('default_transaction_read_only', 'on', false)"));
        }
        ~WindowListsReadOnly()
        {
            // Writes have to be allowed again before the delete, which would be refused otherwise.
            // The delete empties the table for every key.
            runtest::column(QStringLiteral("SELECT set_config('default_transaction_read_only', 'off', false)"));
            runtest::column(QStringLiteral("DELETE FROM quira.clausula_in RETURNING chave"));
        }
    };
    // Built in place because a temporary's destructor would lift the setting and delete the rows
    // at once. The optional also lets the test end the guard early, while a failed ASSERT still
    // cleans up on return.
    std::optional<WindowListsReadOnly> readOnly(std::in_place);
    struct Case {
        const char* name;
        StatementVariant variant;
        StatementLayoutId layout;
    } cases[] = {
        {"analytic", StatementVariant::Analitico, StatementLayoutId::ResultadoVenda},
        {"synthetic", StatementVariant::Sintetico, StatementLayoutId::ResultadoVendaSintetico},
        {"by customer", StatementVariant::SinteticoCliente, StatementLayoutId::ResultadoVendaSinteticoCliente},
        {"summary", StatementVariant::SomenteResumo, StatementLayoutId::ResultadoVendaResumo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatementOptions o = runtest::januaryOptions();
        o.variante = c.variant;
        // Every memo gets two values, so each variant runs with all three lists bound and none
        // left at its meaning of everything.
        o.empresas = {"1", "3"};
        o.tabelasPreco = {"10", "20"};
        o.linhasProduto = {"L1", "L2"};
        queries.closeAll();
        const auto r = run(o);
        // A write attempted by the run would be refused by the server, so reaching Ready shows
        // that it made none.
        ASSERT_EQ(r.status, StatementRunStatus::Ready) << r.message.text.toStdString();
        EXPECT_EQ(r.layout, c.layout);
        EXPECT_FALSE(quira::mainQueryOf(queries, r.layout).isEmpty());
    }
    // Confirms that the setting was still on after the last run, so the loop did test a session
    // that refuses writes.
    EXPECT_EQ(runtest::column(QStringLiteral("SHOW default_transaction_read_only")), QStringList{"on"});
    EXPECT_EQ(sessionList(6), QStringList{"L9"});
    EXPECT_EQ(sessionList(3), QStringList{"77"});
    // Runs the cleanup now so that its result can be checked. The optional is then empty, and
    // nothing is cleaned up a second time when the test ends.
    readOnly.reset();
    EXPECT_TRUE(sessionList(6).isEmpty());
}

}  // namespace
