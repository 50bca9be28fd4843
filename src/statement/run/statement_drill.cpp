/*
 * Translates what a statement printed into the keys that select the billing rows behind it. A
 * layout has base keys for its whole statement; a clicked line starts from them, or from fresh
 * ones where its query counts differently, and adds values read from the row it printed. Bars of
 * the charts page have no such row and get their keys from the chart's name and the bar's
 * category. comparedPeriodParameters moves the period instead of the keys, so the same keys can
 * serve both periods.
 */
#include "statement/run/statement_drill.h"

#include "report/layout.h"

namespace quira {

// Comparison layouts borrow the keys of the layout they compare, by a call one level deep. A value
// outside the cases would come back with empty keys.
CompositionKeys statementCompositionKeys(StatementLayoutId layout)
{
    CompositionKeys keys;
    switch (layout) {
    case StatementLayoutId::ResultadoVenda:
        keys.set(QStringLiteral("grupo"), QStringLiteral("analitico"));  // its totals add its lines' nets
        break;
    case StatementLayoutId::ResultadoVendaSintetico:
        keys.set(QStringLiteral("com_cliente"));
        break;
    case StatementLayoutId::ResultadoVendaSinteticoCliente:
        keys.set(QStringLiteral("com_cliente")).set(QStringLiteral("grupo"), QStringLiteral("cliente"));
        break;
    case StatementLayoutId::ResultadoVendaResumo:
        keys.set(QStringLiteral("com_cliente")).set(QStringLiteral("com_linha"));
        break;
    // The three returns layouts differ in grouping, not in the rows they count, so they share one
    // key.
    case StatementLayoutId::DevAnalitico:
    case StatementLayoutId::DevSintetico:
    case StatementLayoutId::DevSinteticoCliente:
        keys.set(QStringLiteral("lado"), QStringLiteral("D"));
        break;
    case StatementLayoutId::ComparacaoSintetico:
    case StatementLayoutId::ComparacaoSinteticoCliente:
        // A comparison's customer total adds its rows' figures, as the per-product totals do.
        return statementCompositionKeys(StatementLayoutId::ResultadoVendaSintetico);
    case StatementLayoutId::ComparacaoResumo:
        return statementCompositionKeys(StatementLayoutId::ResultadoVendaResumo);
    }
    return keys;
}

namespace {

// Tells an invalid variant from a null one: a null that has a type passes isValid and is returned
// as it is.
QVariant valueOf(const report::RowSource& rows, const char* column)
{
    const QVariant v = rows.value(QLatin1String(column));
    return v.isValid() ? v : QVariant();
}

// The product code alone does not pick out a line: the same code under another description, unit,
// index or price table is keyed apart.
void setProduct(CompositionKeys& k, const report::RowSource& rows)
{
    k.set(QStringLiteral("produto"), valueOf(rows, "CODIGO_PRODUTO"))
        .set(QStringLiteral("descricao_produto"), valueOf(rows, "DESCRICAO_PRODUTO"))
        .set(QStringLiteral("unidade"), valueOf(rows, "UNIDADE"))
        .set(QStringLiteral("indice"), valueOf(rows, "CODIGO_INDICE"))
        .set(QStringLiteral("tabela"), valueOf(rows, "NUMERO_TABELA"));
}

// A bar of the charts page (charts_page.h): the rows Q_Graficos adds for it, the sales of the
// synthetic statements (customer required) under the bar's key, their nets rounded as the
// lines the bar adds print them.
std::optional<CompositionKeys> barCompositionKeys(const report::Hit& hit)
{
    // Built from nothing instead of from the layout's keys, so a bar gives the same keys whichever
    // layout the charts page closes.
    CompositionKeys k;
    k.set(QStringLiteral("com_cliente")).set(QStringLiteral("lado"), QStringLiteral("V"));
    // Compares the end of the chart's name, so whatever stands before the suffix makes no
    // difference.
    if (hit.chart.endsWith(QLatin1String("_Linhas"))) {
        bool number = false;
        // The category arrives as text and the key is a number: "12" becomes 12, while a bar
        // labelled with words fails the conversion and opens nothing.
        const double line = hit.category.toDouble(&number);
        if (!number)
            return std::nullopt;
        return k.set(QStringLiteral("linha"), line).set(QStringLiteral("grupo"), QStringLiteral("sintetico"));
    }
    if (hit.chart.endsWith(QLatin1String("_Clientes")))
        return k.set(QStringLiteral("cliente"), hit.category).set(QStringLiteral("grupo"), QStringLiteral("cliente"));
    return std::nullopt;
}

}  // namespace

// Chooses by query first, then by band kind and group field. A combination that isn't handled
// gives none instead of keys that would count too much.
std::optional<CompositionKeys> lineCompositionKeys(report::Report& report, StatementLayoutId layout,
                                                   const report::Hit& hit)
{
    using report::BandKind;
    // Has to come before the band checks, which read a pipeline and a record that a bar's keys
    // don't use.
    if (!hit.chart.isEmpty())
        return barCompositionKeys(hit);
    const auto kind = BandKind(hit.kind);
    if (kind != BandKind::Detail && kind != BandKind::GroupFooter && kind != BandKind::Summary)
        return std::nullopt;
    report::RowSource& rows = report.pipelineByName(hit.pipeline).source();
    // Records count from 1: with 40 rows, 1 to 40 pass and 0 or 41 gives none.
    if (hit.record <= 0 || hit.record > rows.recordCount())
        return std::nullopt;
    // Moves the report's own row source and doesn't put it back. The reads through valueOf below
    // depend on this position.
    rows.setRecNo(hit.record);
    const QString& q = hit.pipeline;
    const QString& field = hit.field;
    // Only a start: the returns and product line branches replace it, as their sections count
    // other rows than the layout's main query.
    CompositionKeys k = statementCompositionKeys(layout);
    const auto set = [&](const char* key, const char* column) { k.set(QLatin1String(key), valueOf(rows, column)); };
    const auto side = [&](const char* lado) { k.set(QStringLiteral("lado"), QLatin1String(lado)); };

    if (q == QLatin1String("Q_Relatorio")) {
        if (kind == BandKind::Detail) {
            // The invoice number and series join the product keys because the analytic detail is a
            // line of one invoice.
            setProduct(k, rows);
            set("data", "DATA_FATURAMENTO");
            set("representante", "CODIGO_REPRESENTANTE");
            set("empresa", "EMPRESA");
            set("cliente", "DESCRICAO_CLIENTE");
            set("nota", "NUMERO_NOTA_FISCAL");
            set("serie", "SERIE_NOTA_FISCAL");
            side("V");
        } else if (kind == BandKind::GroupFooter && field == QLatin1String("CODIGO_REPRESENTANTE")) {
            set("data", "DATA_FATURAMENTO");
            set("representante", "CODIGO_REPRESENTANTE");
            // The day's footer below sets no side, unlike this one for a representative within the
            // day.
            side("V");
        } else if (kind == BandKind::GroupFooter && field == QLatin1String("DATA_FATURAMENTO")) {
            set("data", "DATA_FATURAMENTO");  // the day's sales and its returns, both listed
        } else if (kind == BandKind::Summary) {
            k.set(QStringLiteral("periodo"));  // its returns and net lines count returns as Q_Total does
        } else {
            return std::nullopt;
        }
        return k;
    }
    const bool returnsQuery = q == QLatin1String("Q_Devolucoes") || q == QLatin1String("Q_DevolucaoSintetico")
                              || q == QLatin1String("Q_DevolucaoSinteticoCliente");
    if (returnsQuery) {
        // Drops the layout's keys. Left in, the analytic layout's "grupo" would remain on a line
        // that counts returns.
        k = CompositionKeys();
        side("D");
        if (q == QLatin1String("Q_Devolucoes"))
            set("data", "DATA_FATURAMENTO");  // its lines print under their day
        if (kind == BandKind::Detail) {
            setProduct(k, rows);
            set("tipo", "DESCRICAO_TIPO");
            set("motivo", "MOTIVO_DEVOLUCAO_BO");
            if (q == QLatin1String("Q_DevolucaoSinteticoCliente"))
                set("cliente", "DESCRICAO_CLIENTE");
            return k;
        }
        // A footer on DESCRICAO_TIPO sets "tipo" alone, one on MOTIVO_DEVOLUCAO_BO adds "motivo",
        // and one on DESCRICAO_CLIENTE sets all three. A summary skips this and keeps the side,
        // plus the day for Q_Devolucoes.
        if (kind == BandKind::GroupFooter) {
            // Groups nest type, reason, customer: a footer counts its own key and those outside it.
            set("tipo", "DESCRICAO_TIPO");
            if (field != QLatin1String("DESCRICAO_TIPO"))
                set("motivo", "MOTIVO_DEVOLUCAO_BO");
            if (field == QLatin1String("DESCRICAO_CLIENTE"))
                set("cliente", "DESCRICAO_CLIENTE");
        }
        return k;
    }
    // A comparison's row stands for the variant's line of the same key in either period.
    // The comparison layouts' figures open nothing yet: their rows do not yet add up to every
    // printed figure (a customer's margin, the product lines' compared net).
    const bool byClient = q == QLatin1String("Q_RelatorioSinteticoCliente");
    if (byClient || q == QLatin1String("Q_RelatorioSintetico")) {
        // Added to the layout's keys, which stay. A summary gets nothing further, so it counts the
        // sales of the whole statement.
        side("V");
        if (kind == BandKind::Detail) {
            setProduct(k, rows);
            if (byClient)
                set("cliente", "DESCRICAO_CLIENTE");
        } else if (kind == BandKind::GroupFooter && field == QLatin1String("DESCRICAO_CLIENTE")) {
            set("cliente", "DESCRICAO_CLIENTE");
        } else if (kind != BandKind::Summary) {
            return std::nullopt;
        }
        return k;
    }
    if (q == QLatin1String("Q_ResumoFaturamento") || q == QLatin1String("Q_RelatorioSomenteResumo")) {
        // Fixed keys, so the product line summary counts alike in whichever layout it is printed.
        // No side is set, which leaves both sales and returns in.
        k = CompositionKeys();
        k.set(QStringLiteral("com_cliente")).set(QStringLiteral("com_linha"));
        if (kind == BandKind::Detail) {
            set("linha", "SEQUENCIAL_LINHA");
            set("tabela", "NUMERO_TABELA");
        } else if (kind != BandKind::Summary) {
            return std::nullopt;
        }
        return k;
    }
    return std::nullopt;
}

// Works on a copy; the caller's parameters keep their own period.
StatementParameters comparedPeriodParameters(const StatementParameters& parameters,
                                             const ComparisonParameters& comparison)
{
    StatementParameters p = parameters;
    p.p_data_inicial = comparison.p_data_inicial_comparacao;
    p.p_data_final = comparison.p_data_final_comparacao;
    // Needs both days. A run without a quotation day doesn't gain one from the comparison, and a
    // comparison without one leaves the run's day in place.
    if (p.data_cotacao && comparison.data_cotacao_comparacao)
        p.data_cotacao = comparison.data_cotacao_comparacao;
    return p;
}

}  // namespace quira
