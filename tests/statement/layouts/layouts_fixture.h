#pragma once
// The statement layouts over fixture.sql: one scratch database per test binary, a run state
// for January 2024 (warehouse 1, R$), the query set and the layouts; helpers that read the
// generated pages as a person reads them (a caption's row, the value under a column).
#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>
#include <memory>
#include <optional>

#include "db/database.h"
#include "db/query.h"
#include "report/document.h"
#include "report/layout.h"
#include "statement/layouts/statement_layouts.h"
#include "statement/options/statement_run_state.h"
#include "statement/queries/statement_parameters.h"
#include "statement/queries/statement_query_set.h"
#include "test_database.h"

namespace layouttest {

constexpr double kMargin = 6.35;

// Left edges of the sales columns (mm within the margins).
namespace col {
constexpr double qtde = 54.5, peso = 60.9, pesoMedio = 75.1, vendaBruta = 110.6, comissao = 140.8, icms = 152.4,
                 pisCofins = 164.3, stIpi = 177.5, desconto = 189.7, acrescimo = 203.7, vendaLiquida = 218.3,
                 custo = 233.9, custoTotal = 245.3, margem = 263.0, perc = 277.0;
}

struct Found {
    const report::Command* command = nullptr;
    int page = -1;
};

// Every occurrence of a text, in page order.
inline std::vector<Found> findAll(const report::Document& doc, const QString& text)
{
    std::vector<Found> out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const report::Command& c : doc.pages[size_t(p)].commands)
            if (c.kind == report::Command::Kind::Text && c.text == text)
                out.push_back({&c, p});
    return out;
}

inline Found findFirst(const report::Document& doc, const QString& text)
{
    const auto all = findAll(doc, text);
    return all.empty() ? Found{} : all.front();
}

// The text printed on the row of `caption` (same page, overlapping vertically) whose box
// starts at `left` mm (within the margins); empty when none does.
inline QString valueAt(const report::Document& doc, const Found& caption, double left, double tolerance = 0.3)
{
    if (!caption.command)
        return QStringLiteral("<no caption>");
    const report::Command& c = *caption.command;
    const double middle = c.y + c.h / 2;
    for (const report::Command& t : doc.pages[size_t(caption.page)].commands)
        if (t.kind == report::Command::Kind::Text && std::abs(t.x - (kMargin + left)) < tolerance
            && t.y - 0.2 <= middle && middle <= t.y + t.h + 1.2 && &t != &c)
            return t.text;
    return QString();
}

inline QStringList allTexts(const report::Document& doc)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        out << doc.texts(p);
    return out;
}

class LayoutsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString conninfo = testsupport::scratchDatabase();
        testsupport::runSqlFile(conninfo, testsupport::sourceRoot() + QStringLiteral("/tests/statement/queries/cases/masters.sql"));
        testsupport::runSqlFile(conninfo, testsupport::sourceRoot() + QStringLiteral("/tests/statement/layouts/fixture.sql"));
        database = new db::Database;
        database->setParams({QStringLiteral("SERVER NAME=") + conninfo});
        database->open();
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }

    void SetUp() override
    {
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        setPeriod(QDate(2024, 1, 1), QDate(2024, 1, 31));
        quira::StatementParameters& p = state.parameters;
        p.codigo_almoxarifado = 1;
        p.codigo_moeda = 1;
        p.filtra_moeda = 1;
        quira::StatementOptions& o = state.options;
        o.almoxarifado = 1;
        o.filtrarMoeda = 1;
        o.txtFiltrarMoeda = QStringLiteral("REAL");
        o.txtMatriz = QStringLiteral("<Todos>");
        o.categoria = quira::SalesCategory::SomenteVendas;
        // The run's captions when nothing is filtered.
        state.EmpresasCabecalho = QStringLiteral("<Todas>");
        state.LinhaProdutoCabecalho = QStringLiteral("<Todos>");
        state.TabelaPrecoCabecalho = QStringLiteral("<Todas>");
        queries = std::make_unique<quira::StatementQuerySet>();
        layouts = std::make_unique<quira::StatementLayouts>(*queries);
        quira::StatementLayoutHooks hooks;
        hooks.logo = [] { return std::optional<QImage>(); };
        hooks.currencySign = [](double code) { return code == 1 ? QStringLiteral("R$") : QString(); };
        hooks.queryOpened = [this](const QString& name) { opened << name; };
        layouts->setHooks(hooks);
    }
    void TearDown() override
    {
        layouts.reset();
        queries.reset();
        QLocale::setDefault(saved);
    }

    void setPeriod(QDate from, QDate to)
    {
        state.parameters.p_data_inicial = QDateTime(from, QTime(0, 0));
        state.parameters.p_data_final = QDateTime(to, QTime(0, 0));
        state.options.dataInicialTexto = from.toString(QStringLiteral("dd/MM/yyyy"));
        state.options.dataFinalTexto = to.toString(QStringLiteral("dd/MM/yyyy"));
    }

    // The reason break, as the window's option and as the queries' parameter.
    void setReasons(bool on)
    {
        state.options.quebraMotivoDevolucao = on;
        state.parameters.utiliza_quebra_motivo = on ? 1 : 0;
    }

    void open(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            quira::openStatementQuery(queries->byName(QLatin1String(n)), state.parameters);
    }

    // Opens what the run opens for the layout and hands the layouts the run's state.
    void openFor(quira::StatementLayoutId id)
    {
        using Id = quira::StatementLayoutId;
        switch (id) {
        case Id::ResultadoVenda: open({"Q_Relatorio", "Q_Devolucoes"}); break;
        case Id::ResultadoVendaSintetico: open({"Q_RelatorioSintetico"}); break;
        case Id::ResultadoVendaSinteticoCliente: open({"Q_RelatorioSinteticoCliente"}); break;
        case Id::ResultadoVendaResumo: open({"Q_RelatorioSomenteResumo"}); break;
        case Id::DevAnalitico: open({"Q_Devolucoes"}); break;
        case Id::DevSintetico: open({"Q_DevolucaoSintetico"}); break;
        case Id::DevSinteticoCliente: open({"Q_DevolucaoSinteticoCliente"}); break;
        case Id::ComparacaoSintetico: openComparison("Q_ComparacaoSintetico"); break;
        case Id::ComparacaoSinteticoCliente: openComparison("Q_ComparacaoSinteticoCliente"); break;
        case Id::ComparacaoResumo: openComparison("Q_ComparacaoResumo"); break;
        }
        layouts->setRunState(state);
    }

    // A comparison query over the period and state.comparison, as the run opens it.
    void openComparison(const char* name)
    {
        db::Query& q = queries->byName(QLatin1String(name));
        q.close();
        quira::bindStatementParameters(q, state.parameters);
        quira::bindComparisonParameters(q, state.comparison.value());
        q.open();
    }

    // openFor, then every page.
    report::Document generate(quira::StatementLayoutId id)
    {
        openFor(id);
        return layouts->layout(id).generate();
    }

    // The run's switch of the currency column to price tables (or back).
    void showPriceTables(bool on)
    {
        for (int n = 864; n <= 872; ++n)
            layouts->element(QStringLiteral("ppLabel%1").arg(n)).visible = on;
        for (int n : {798, 799, 800, 801, 802, 804, 805, 806, 807})
            layouts->element<report::Label>(QStringLiteral("ppLabel%1").arg(n)).caption =
                on ? QStringLiteral("Preço") : QStringLiteral("Moeda");
        for (int n : {422, 423, 424, 427, 428, 432, 434, 435, 436})
            layouts->element<report::DBText>(QStringLiteral("ppDBText%1").arg(n)).field =
                on ? QStringLiteral("NUMERO_TABELA") : QStringLiteral("CIFRA_CONVERSAO");
        state.options.exibirTabelaPreco = on;
        state.parameters.lista_tabela_preco = on ? 1 : 0;
    }

    static inline db::Database* database = nullptr;
    QLocale saved;
    quira::StatementRunState state;
    std::unique_ptr<quira::StatementQuerySet> queries;
    std::unique_ptr<quira::StatementLayouts> layouts;
    QStringList opened;
};

}  // namespace layouttest
