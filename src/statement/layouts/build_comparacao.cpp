// The comparison layouts: a period against a compare period, per product
// (PPR_ComparacaoSintetico), per customer and product (PPR_ComparacaoSinteticoCliente) and per
// product line (PPR_ComparacaoResumo), over the comparison queries' rows.
//
// Each figure prints as four columns: current | compare | Δ | Δ %; the margin % as current |
// compare | Δ in percentage points. The query gives the rows' figures and differences exactly;
// the Δ % of a row and every value of a totals row are worked out here from the exact decimal
// text, the change by the one zero-and-sign rule (comparison_change.h). Totals add the rows'
// figures (the query's window sums), so a total's Δ % and margin % come from summed values.
//
// Texts of the comparison (headings, tags, the compare period and quotation lines) follow the
// language of the print; the header block is the statement's own.
#include "report/format.h"
#include "statement/layouts/comparison_change.h"
#include "statement/layouts/layouts_impl.h"

namespace quira {
namespace {

// Builds, words and computes the comparison statements with one set of methods driven by a table
// row per layout. buildComparacao creates the bands, with most labels blank, and hooks the print
// events; startComparison words the headings, and comparisonRow and comparisonTotals write the
// worked-out figures. Building and filling meet through element names made of prefix, column key
// and side letter, so a name changed in one must change in the other. startComparison has to run
// before rows and totals print, because it stores the language they read. comparedPeriodAt reuses
// the same column geometry to tell which period lies at a horizontal position.
enum Lang { Pt, Es, En };

// One compared figure: heading per language, the query's field (X, X_COMPARACAO, X_DELTA;
// totals X<suffix>, X<suffix>_COMPARACAO) and its format. The margin % is worked out from the
// result and the gross.
struct ComparedFigure {
    // Becomes part of element names, both when the labels are built and when they are filled. It
    // must differ from the other figure keys and from the key columns' keys of the same layout,
    // since both kinds name their heading prefix + "_Cab" + key.
    const char* key;
    // In the order Portuguese, Spanish, English, the order langIndex counts in.
    const char16_t* heading[3];
    const char* field;
    const char* format;
};

// Array order is print order, left to right. With the widths of the synthetic layouts a figure
// takes 3 x 11.0 + 8.6 = 41.6 mm, so these five run from 51.7 to 259.7; another figure would push
// the margin % to the right by as much.
const ComparedFigure kSinteticoFigures[] = {
    {"qtde", {u"Quantidade", u"Cantidad", u"Quantity"}, "QUANTIDADE", "#,0;-#,0"},
    {"peso", {u"Peso", u"Peso", u"Weight"}, "PESO", "#,0.000;-#,0.000"},
    {"vendaLiquida", {u"Venda Líquida", u"Venta Neta", u"Net Sales"}, "VENDA_LIQUIDA", "#,0.00;-#,0.00"},
    {"custoTotal", {u"Custo Total", u"Costo Total", u"Total Cost"}, "CUSTO_TOTAL", "#,0.00;-#,0.00"},
    {"margem", {u"Margem", u"Margen", u"Margin"}, "APURACAO", "#,0.00;-#,0.00"},
};
// Four figures of 3 x 15.0 + 12.8 = 57.8 mm each, running from 51.7 to 282.9.
const ComparedFigure kResumoFigures[] = {
    {"qtde", {u"Quantidade Líquida", u"Cantidad Neta", u"Net Quantity"}, "QUANTIDADE_LIQUIDA", "#,0;-#,0"},
    {"peso", {u"Peso Líquido", u"Peso Neto", u"Net Weight"}, "PESO_LIQUIDO", "#,0.000;-#,0.000"},
    {"vendaBruta", {u"Venda Bruta", u"Venta Bruta", u"Gross Sales"}, "TOTAL_VENDA_BRUTA", "#,0.00;-#,0.00"},
    {"vendaLiquida", {u"Venda Líquida", u"Venta Neta", u"Net Sales"}, "TOTAL_VENDA_LIQUIDA", "#,0.00;-#,0.00"},
};
// The margin % of the synthetic comparisons: APURACAO over VENDA_BRUTA x 100.
const ComparedFigure kMarginPercent{"percMargem", {u"Margem %", u"Margen %", u"Margin %"}, "PERC_MARGEM",
                                    "#,0.00;-#,0.00"};

// A column left of the figures: heading per language, field (nullptr: the tag, a label).
struct KeyColumn {
    // Two keys are also known by name: startComparison rebinds the text of "moeda" and
    // comparisonRow writes the label of "situacao". Every key table has to keep both.
    const char* key;
    const char16_t* heading[3];
    const char* field;
    // In mm from the left margin of the page, like the figure columns, not from the paper's edge.
    double left;
    double width;
    Qt::Alignment align;
};

// The last column ends at 45.4 + 6.2 = 51.6, just before the figures start at 51.7. Widening a
// column here means moving the ones after it and checking that limit.
const KeyColumn kProductKeys[] = {
    {"codigo", {u"Produto", u"Producto", u"Product"}, "CODIGO_PRODUTO", 0.3, 10.2, Qt::AlignRight},
    {"descricao", {u"Descrição", u"Descripción", u"Description"}, "DESCRICAO_PRODUTO", 11.2, 28.8, Qt::AlignLeft},
    {"moeda", {u"Moeda", u"Moneda", u"Currency"}, "CIFRA_CONVERSAO", 40.3, 4.8, Qt::AlignHCenter},
    {"situacao", {u"Situação", u"Situación", u"Status"}, nullptr, 45.4, 6.2, Qt::AlignLeft},
};
// The description takes the room of the product layouts' code and description together; currency
// and status keep the same positions as there.
const KeyColumn kLineKeys[] = {
    {"descricao", {u"Linha", u"Línea", u"Line"}, "DESCRICAO_LINHA", 0.3, 39.5, Qt::AlignLeft},
    {"moeda", {u"Moeda", u"Moneda", u"Currency"}, "CIFRA_CONVERSAO", 40.3, 4.8, Qt::AlignHCenter},
    {"situacao", {u"Situação", u"Situación", u"Status"}, nullptr, 45.4, 6.2, Qt::AlignLeft},
};

// The three layouts, a row each. Widths in mm: each figure's three value columns and its Δ %.
struct ComparisonTable {
    // tableOf searches by this id, so the order of the rows in the table is free.
    StatementLayoutId id;
    // Used twice: as the report's data source, and at print time to fetch the same query by name
    // and read its current row.
    const char* query;
    // The spans only point at the arrays above and own nothing; those arrays live as long as the
    // program, so the views stay valid.
    std::span<const KeyColumn> keys;
    std::span<const ComparedFigure> figures;
    // Adds a last group of three columns after the figures. It needs a marginWidth, and a query
    // that delivers the PERC_MARGEM fields and the sums of APURACAO and VENDA_BRUTA.
    bool marginPercent;
    // Adds the customer group with its own totals footer, which reads the sums whose names end in
    // _CLIENTE.
    bool byClient;
    double valueWidth, percentWidth, marginWidth;
};

const ComparisonTable kComparisonTables[] = {
    {StatementLayoutId::ComparacaoSintetico, "Q_ComparacaoSintetico", kProductKeys, kSinteticoFigures, true, false,
     11.0, 8.6, 8.2},
    {StatementLayoutId::ComparacaoSinteticoCliente, "Q_ComparacaoSinteticoCliente", kProductKeys, kSinteticoFigures,
     true, true, 11.0, 8.6, 8.2},
    {StatementLayoutId::ComparacaoResumo, "Q_ComparacaoResumo", kLineKeys, kResumoFigures, false, false, 15.0, 12.8,
     0},
};

// Throws for an id without a row, so code that may hold some other layout must ask
// isComparisonLayout first, as comparedPeriodAt does.
const ComparisonTable& tableOf(StatementLayoutId id)
{
    for (const ComparisonTable& t : kComparisonTables)
        if (t.id == id)
            return t;
    throw report::LayoutError(QStringLiteral("%1 is no comparison layout").arg(statementLayoutName(id)));
}

// Every figure position is counted from here, both when printing and when comparedPeriodAt looks a
// position up.
constexpr double kFiguresLeft = 51.7;
constexpr double kPageMargin = 6.35;  // left margin of every statement page (build_common.cpp)

// The texts of a print, per language.
struct ComparisonWords {
    const char16_t* comparedWith;   // "Comparado com:"
    const char16_t* to;             // between the dates
    const char16_t* quotation;      // caption of the quotation rule
    const char16_t* eachDay;        // each period at its own day's quotation: %1 and %2
    const char16_t* fixedValue;     // both periods at the typed value %1
    const char16_t* current;
    const char16_t* compared;
    const char16_t* points;         // heading of the margin's Δ
    const char16_t* fresh;          // the tag NOVO
    const char16_t* lost;           // the tag PERDIDO
    const char16_t* table;          // heading of the price-table column
    const char16_t* customer;
    const char16_t* customerTotal;
    const char16_t* grandTotal;
};

// One row per language, in the order of the numbers 1, 2, 3. The fields are filled by position, so
// a new word has to go to the same place in all rows.
const ComparisonWords kWords[] = {
    {u"Comparado com:", u"a", u"Cotação:", u"cada período à cotação do seu dia: %1 e %2",
     u"os dois períodos ao valor informado %1", u"Atual", u"Comparado", u"Δ p.p.", u"Novo", u"Perdido", u"Tabela",
     u"Cliente:", u"Total Cliente:", u"Total Geral:"},
    {u"Comparado con:", u"a", u"Cotización:", u"cada período a la cotización de su día: %1 y %2",
     u"ambos períodos al valor informado %1", u"Actual", u"Comparado", u"Δ p.p.", u"Nuevo", u"Perdido", u"Tabla",
     u"Cliente:", u"Total Cliente:", u"Total General:"},
    {u"Compared with:", u"to", u"Quotation:", u"each period at its own day's quotation: %1 and %2",
     u"both periods at the given value %1", u"Current", u"Compared", u"Δ p.p.", u"New", u"Lost", u"Table",
     u"Customer:", u"Customer Total:", u"Grand Total:"},
};

// Languages count from 1: 2 gives the Spanish row, while 0 or 7 falls back to Portuguese.
const ComparisonWords& wordsOf(int language)
{
    return kWords[(language >= 1 && language <= 3) ? language - 1 : 0];
}

QString text(const char16_t* t) { return QString::fromUtf16(t); }

// Index for the heading arrays. It has to follow the same rule as wordsOf, or a print would mix
// the headings of one language with the words of another.
int langIndex(int language) { return (language >= 1 && language <= 3) ? language - 1 : 0; }

// Where a figure's columns sit: current, compare, Δ, Δ % (the margin %: three columns).
struct FigureColumns {
    // Only the first `count` entries hold a column; the margin group leaves its fourth at zero, so
    // loops must stop at `count`.
    double left[4];
    double width[4];
    int count;
};

// Lays the groups side by side from kFiguresLeft. In the synthetic layouts the first figure's
// columns start at 51.7, 62.7, 73.7 and 84.7, and the next group at 93.3. The margin % follows the
// fifth figure at 259.7 and ends at 284.3.
std::vector<FigureColumns> figureColumns(const ComparisonTable& t)
{
    std::vector<FigureColumns> out;
    double x = kFiguresLeft;
    for (size_t i = 0; i < t.figures.size(); ++i) {
        FigureColumns c{{x, x + t.valueWidth, x + 2 * t.valueWidth, x + 3 * t.valueWidth},
                        {t.valueWidth, t.valueWidth, t.valueWidth, t.percentWidth}, 4};
        x += 3 * t.valueWidth + t.percentWidth;
        out.push_back(c);
    }
    // The margin's difference is already in percentage points, so this group has no fourth column
    // for a relative change.
    if (t.marginPercent)
        out.push_back({{x, x + t.marginWidth, x + 2 * t.marginWidth, 0}, {t.marginWidth, t.marginWidth, t.marginWidth, 0}, 3});
    return out;
}

// The figure of column group `i` (the margin % after the table's figures).
const ComparedFigure& figureAt(const ComparisonTable& t, size_t i)
{
    // Relies on figureColumns putting the margin group last: index 5 of a synthetic layout is past
    // its five figures and gives the margin %.
    return i < t.figures.size() ? t.figures[i] : kMarginPercent;
}

// Numbers sit a hair inside their column so that neighbours never touch.
QRectF cell(double left, double width, double top, double height) { return {left, top, width - 0.5, height}; }

// Indexed by side: current, compare, Δ, Δ %. The order must match the columns of figureColumns and
// the subheadings in startComparison.
const char* const kSides[] = {"A", "C", "D", "P"};

// With the row prefix "X_Txt", key "qtde" and side 3 the name is "X_Txt_qtdeP". Building and
// filling both go through here, which keeps their names equal.
QString cellName(const QString& rowPrefix, const char* key, int side)
{
    return rowPrefix + QLatin1Char('_') + QLatin1String(key) + QLatin1String(kSides[side]);
}

// Reads the field as text instead of a floating-point number, so the digits reach the decimal
// arithmetic unchanged.
Decimal decimalOf(db::Query& q, const QString& field)
{
    return Decimal::parse(q.fieldByName(field).asString());
}

// The margin % of a result over a gross, as exact text; empty without gross.
QString marginPercentText(const Decimal& result, const Decimal& gross)
{
    // The test has to come before the division. Callers check for the empty text and print a blank
    // instead of a percentage.
    return gross.isZero() ? QString() : Decimal::quotientText(result, gross, 100);
}

// Must reach past the headings' closing rule at 61.0, the lowest element placed here.
constexpr double kHeaderHeight = 62.0;
constexpr double kCompareRowTop = 50.3;
constexpr double kCompareRuleTop = 54.0;
constexpr double kGroupHeadingTop = 54.6;
constexpr double kSubHeadingTop = 57.7;
constexpr double kHeadingsRuleTop = 61.0;
constexpr double kRowHeight = 3.4;
constexpr double kTotalsHeight = 4.6;

}  // namespace

// Keeps its own list of ids beside kComparisonTables. A new comparison layout goes into both: with
// a table row alone it would answer false here, and with an id alone tableOf would throw.
bool isComparisonLayout(StatementLayoutId id)
{
    return id == StatementLayoutId::ComparacaoSintetico || id == StatementLayoutId::ComparacaoSinteticoCliente
           || id == StatementLayoutId::ComparacaoResumo;
}

// Takes a position in mm from the paper's left edge. On a synthetic layout 60 becomes 53.65,
// inside 51.7 to 62.7, so Current; 70 becomes 63.65, so Compare; 85 becomes 78.65, a Δ column, so
// nothing.
std::optional<ComparedPeriod> comparedPeriodAt(StatementLayoutId id, double pageX)
{
    if (!isComparisonLayout(id))
        return std::nullopt;
    const double x = pageX - kPageMargin;
    // Looks only at the first two columns of each group, since a difference belongs to neither
    // period. The right edge is excluded, so a shared border counts for the column on its right.
    for (const FigureColumns& c : figureColumns(tableOf(id)))
        for (int s = 0; s < 2; ++s)
            if (x >= c.left[s] && x < c.left[s] + c.width[s])
                return s == 0 ? ComparedPeriod::Current : ComparedPeriod::Compare;
    return std::nullopt;
}

void StatementLayouts::Impl::buildComparacao(StatementLayoutId id)
{
    // Refers to a constant table entry. The print handlers below still capture only the id and
    // look the entry up again.
    const ComparisonTable& t = tableOf(id);
    const QString p = prefixOf(id);
    Report& r = make(id, 1, t.query);
    const std::vector<FigureColumns> columns = figureColumns(t);
    const Font headingFont = arial(6, true);
    const Font subHeadingFont = arial(5.5, true);
    const Font valueFont = arial(5);
    const Font totalFont = arial(5, true);

    Band& header = pageHeader(r, id, kHeaderHeight);
    header.beforePrint = [this, id] { ppHeaderBandBeforePrint(id); };
    addRule(header, p + QStringLiteral("_RegFiltros"), 49.7);
    // The compare period on the left, the quotation rule (conversion only) on the right, in
    // the header block's own columns.
    header.addLabel(p + QStringLiteral("_CapComparado"), {kLeftCaptionRight - 22.0, kCompareRowTop, 22.0, 3.1},
                    QString(), arial(7, false, true), Qt::AlignRight);
    header.addLabel(p + QStringLiteral("_Comparado"), {kLeftValueLeft, kCompareRowTop, kLeftValueWidth, 3.1},
                    QString(), arial(7, true));
    header.addLabel(p + QStringLiteral("_CapCotacao"), {kRightCaptionRight - 30.0, kCompareRowTop, 30.0, 3.1},
                    QString(), arial(7, false, true), Qt::AlignRight);
    // 14 mm wider than the header block's own value column, because the sentence naming two
    // quotations is much longer than the values there.
    header.addLabel(p + QStringLiteral("_Cotacao"), {kRightValueLeft, kCompareRowTop, kRightValueWidth + 14.0, 3.1},
                    QString(), arial(7, true));
    addRule(header, p + QStringLiteral("_RegComparado"), kCompareRuleTop);
    // Headings keep to their columns whatever the language's words.
    for (const KeyColumn& k : t.keys)
        header.addLabel(p + QStringLiteral("_Cab") + QLatin1String(k.key),
                        {k.left, kSubHeadingTop, k.width - 0.3, 2.8}, QString(), subHeadingFont, k.align)
            .shrinkToFit = true;
    for (size_t i = 0; i < columns.size(); ++i) {
        const FigureColumns& c = columns[i];
        const ComparedFigure& f = figureAt(t, i);
        // Right edge of the last column in use, hence `count` and not a fixed index. For the first
        // synthetic figure it is 84.7 + 8.6 = 93.3, which gives a heading 41.1 mm wide.
        const double right = c.left[c.count - 1] + c.width[c.count - 1];
        header.addLabel(p + QStringLiteral("_Cab") + QLatin1String(f.key),
                        {c.left[0], kGroupHeadingTop, right - c.left[0] - 0.5, 2.8}, QString(), headingFont,
                        Qt::AlignHCenter);
        // Drawn 1 mm short at both ends, so the rules of neighbouring groups stay visibly apart.
        addRule(header, p + QStringLiteral("_RegCab") + QLatin1String(f.key), kGroupHeadingTop + 2.9, c.left[0] + 1.0,
                right - c.left[0] - 2.0, 0.5);
        for (int s = 0; s < c.count; ++s)
            header.addLabel(cellName(p + QStringLiteral("_Cab"), f.key, s), cell(c.left[s], c.width[s], kSubHeadingTop, 2.8),
                            QString(), subHeadingFont, Qt::AlignRight)
                .shrinkToFit = true;
    }
    addRule(header, p + QStringLiteral("_RegCabecalho"), kHeadingsRuleTop);

    // A totals row: caption, then each figure's four values, all worked out at print time.
    const auto addTotals = [&](Band& band, const QString& rowPrefix) {
        // Used by the customer footer and the summary alike. The row prefix passed in must be the
        // one given to comparisonTotals, which finds these labels by name.
        addRule(band, rowPrefix + QStringLiteral("_Reg"), 0.4, 0, kPageWidth, 0.5);
        band.addLabel(rowPrefix + QStringLiteral("_Caption"), {2.0, 1.0, 45.0, 3.2}, QString(), arial(7, true));
        for (size_t i = 0; i < columns.size(); ++i) {
            const FigureColumns& c = columns[i];
            for (int s = 0; s < c.count; ++s) {
                Label& l = band.addLabel(cellName(rowPrefix, figureAt(t, i).key, s),
                                         cell(c.left[s], c.width[s], 1.4, 2.6), QString(), totalFont, Qt::AlignRight);
                l.shrinkToFit = true;
            }
        }
    };

    if (t.byClient) {
        // The group changes with the customer's description, so the rows must arrive with each
        // customer's lines together, or a customer would print in several blocks.
        Group& client = r.addGroup(p + QStringLiteral("_GrupoCliente"), QStringLiteral("DESCRICAO_CLIENTE"));
        client.reprintHeader = true;
        // "Cliente:" is only a starting caption; startComparison replaces it through the element
        // named prefix + "_Cliente_Cap".
        addFieldBar(client.header(6.9), p + QStringLiteral("_Cliente"), 0.8, 5.3, QStringLiteral("Cliente:"), 15.0,
                    QStringLiteral("DESCRICAO_CLIENTE"), arial(8, true), arial(8, true));
        Band& footer = client.footer(kTotalsHeight + 1.0);
        const QString rowPrefix = p + QStringLiteral("Cli");
        // The prefix is captured by value because the local is gone when the footer prints. The
        // suffix selects the sums, such as QUANTIDADE_CLIENTE and QUANTIDADE_CLIENTE_COMPARACAO.
        footer.beforePrint = [this, id, rowPrefix] { comparisonTotals(id, rowPrefix, "_CLIENTE"); };
        addTotals(footer, rowPrefix);
    }

    Band& detail = r.detail(kRowHeight);
    detail.beforePrint = [this, id] { comparisonRow(id); };
    for (const KeyColumn& k : t.keys) {
        // cell() takes 0.5 off the width, so adding 0.3 leaves a net 0.2 less than the column: the
        // product code's 10.2 becomes 10.0.
        const QRectF box = cell(k.left, k.width + 0.3, 0.4, 2.6);
        // A column without a field gets a plain label, which comparisonRow fills for each row.
        if (k.field) {
            report::DBText& d = detail.addText(p + QStringLiteral("_Txt") + QLatin1String(k.key), box, nullptr,
                                       QLatin1String(k.field), {}, valueFont, k.align);
            d.shrinkToFit = true;
        } else {
            detail.addLabel(p + QStringLiteral("_Txt") + QLatin1String(k.key), box, QString(), arial(5, true, true),
                            k.align);
        }
    }
    for (size_t i = 0; i < columns.size(); ++i) {
        const FigureColumns& c = columns[i];
        const ComparedFigure& f = figureAt(t, i);
        const QString field = QLatin1String(f.field);
        // The rows' differences come straight from the query. This holds for the margin too,
        // through PERC_MARGEM_DELTA, whereas a totals row works its margin out from sums.
        const QString fields[] = {field, field + QStringLiteral("_COMPARACAO"), field + QStringLiteral("_DELTA")};
        for (int s = 0; s < 3 && s < c.count; ++s) {
            report::DBText& d = detail.addText(cellName(p + QStringLiteral("_Txt"), f.key, s), cell(c.left[s], c.width[s], 0.4, 2.6),
                                       nullptr, fields[s], QLatin1String(f.format), valueFont, Qt::AlignRight);
            d.shrinkToFit = true;
        }
        // Left blank here because no field holds it; comparisonRow writes the change before the
        // row prints.
        if (c.count == 4)
            detail.addLabel(cellName(p + QStringLiteral("_Txt"), f.key, 3), cell(c.left[3], c.width[3], 0.4, 2.6),
                            QString(), valueFont, Qt::AlignRight)
                .shrinkToFit = true;
    }

    Band& summary = r.summary(kTotalsHeight + 1.0);
    const QString grand = p + QStringLiteral("Tot");
    // The same routine as for the customer footer, here over the sums of the whole result, such as
    // QUANTIDADE_GERAL.
    summary.beforePrint = [this, id, grand] { comparisonTotals(id, grand, "_GERAL"); };
    addTotals(summary, grand);

    r.beforePrint = [this, id] { startOfPrint(id); };
}

void StatementLayouts::Impl::startComparison(StatementLayoutId id)
{
    const ComparisonTable& t = tableOf(id);
    const QString p = prefixOf(id);
    const int language = languageDispatcher().textLanguage();
    // Kept for comparisonRow and comparisonTotals, so the tags and percentages of a print use the
    // language of its headings.
    comparisonLanguage = language;
    const ComparisonWords& w = wordsOf(language);
    const int li = langIndex(language);
    const QString dmy = QStringLiteral("dd/MM/yyyy");

    element<Label>(p + QStringLiteral("_CapComparado")).caption = text(w.comparedWith);
    // Stays empty, and so does the line's value, when the state holds no compare period.
    QString period;
    if (state.comparison)
        period = QStringLiteral("%1 %2 %3").arg(state.comparison->p_data_inicial_comparacao.toString(dmy), text(w.to),
                                                 state.comparison->p_data_final_comparacao.toString(dmy));
    element<Label>(p + QStringLiteral("_Comparado")).caption = period;

    // Which quotation converts each period, in conversion mode only.
    const StatementOptions& o = state.options;
    QString quotation;
    // The typed-value sentence needs both that source and a value; otherwise the sentence with two
    // quotations is used. If the compare period has no quotation text, the current one stands in,
    // so "5,10" and a blank print as 5,10 twice.
    if (o.moedaModo == CurrencyMode::Converter) {
        if (o.cotacaoFonte == QuotationSource::ValorInformado && o.valorCotacao)
            quotation = text(w.fixedValue).arg(report::formatNumber(*o.valorCotacao, QStringLiteral("#,0.0000")));
        else
            quotation = text(w.eachDay).arg(o.dataCotacaoTexto.trimmed(),
                                            o.dataCotacaoComparacaoTexto.trimmed().isEmpty()
                                                ? o.dataCotacaoTexto.trimmed()
                                                : o.dataCotacaoComparacaoTexto.trimmed());
    }
    // The caption goes away together with its value, so no lone "Cotação:" prints outside
    // conversion mode.
    element<Label>(p + QStringLiteral("_CapCotacao")).caption = quotation.isEmpty() ? QString() : text(w.quotation);
    element<Label>(p + QStringLiteral("_Cotacao")).caption = quotation;

    const bool tabela = o.exibirTabelaPreco;
    for (const KeyColumn& k : t.keys) {
        QString heading = text(k.heading[li]);
        // This column shows either the currency or the price table. Heading and bound field switch
        // together, and the field is set in both cases so that an earlier print's choice cannot
        // remain.
        if (QLatin1String(k.key) == QLatin1String("moeda")) {
            if (tabela)
                heading = text(w.table);
            element<report::DBText>(p + QStringLiteral("_Txtmoeda")).field =
                tabela ? QStringLiteral("NUMERO_TABELA") : QStringLiteral("CIFRA_CONVERSAO");
        }
        element<Label>(p + QStringLiteral("_Cab") + QLatin1String(k.key)).caption = heading;
    }
    const QString subHeadings[] = {text(w.current), text(w.compared), QStringLiteral("Δ"), QStringLiteral("Δ %")};
    // Must equal the number of groups figureColumns returns, since each index names labels created
    // from that list.
    const size_t groups = t.figures.size() + (t.marginPercent ? 1 : 0);
    for (size_t i = 0; i < groups; ++i) {
        const ComparedFigure& f = figureAt(t, i);
        element<Label>(p + QStringLiteral("_Cab") + QLatin1String(f.key)).caption = text(f.heading[li]);
        // The margin has three columns; asking for a fourth would look up a label that was not
        // built. Its third is headed in points instead of a plain Δ.
        const int count = i < t.figures.size() ? 4 : 3;
        for (int s = 0; s < count; ++s)
            element<Label>(cellName(p + QStringLiteral("_Cab"), f.key, s)).caption =
                (count == 3 && s == 2) ? text(w.points) : subHeadings[s];
    }
    // These elements exist only in the layout by customer, hence the guard.
    if (t.byClient) {
        element<Label>(p + QStringLiteral("_Cliente_Cap")).caption = text(w.customer);
        element<Label>(p + QStringLiteral("Cli_Caption")).caption = text(w.customerTotal);
    }
    element<Label>(p + QStringLiteral("Tot_Caption")).caption = text(w.grandTotal);
}

void StatementLayouts::Impl::comparisonRow(StatementLayoutId id)
{
    const ComparisonTable& t = tableOf(id);
    const QString p = prefixOf(id);
    db::Query& rows = q.byName(QLatin1String(t.query));
    // With no current row there is nothing to read, and the captions stay as they are.
    if (!rows.active() || rows.recNo() <= 0)
        return;
    const ComparisonWords& w = wordsOf(comparisonLanguage);
    const QString situacao = rows.fieldByName(QStringLiteral("SITUACAO")).asString();
    // One label serves all rows, so it is written every time: any status other than NOVO or
    // PERDIDO blanks it and clears the tag of the row before.
    element<Label>(p + QStringLiteral("_Txtsituacao")).caption =
        situacao == QLatin1String("NOVO")      ? text(w.fresh)
        : situacao == QLatin1String("PERDIDO") ? text(w.lost)
                                               : QString();
    for (const ComparedFigure& f : t.figures) {
        const QString field = QLatin1String(f.field);
        // The compare value goes first, as the base: 80 then 100 is the change from 80 to 100.
        // Swapping the two would turn growth into decline.
        const PercentChange change =
            percentChange(decimalOf(rows, field + QStringLiteral("_COMPARACAO")), decimalOf(rows, field));
        element<Label>(cellName(p + QStringLiteral("_Txt"), f.key, 3)).caption =
            percentChangeText(change, comparisonLanguage);
    }
}

void StatementLayouts::Impl::comparisonTotals(StatementLayoutId id, const QString& rowPrefix, const char* suffix)
{
    const ComparisonTable& t = tableOf(id);
    db::Query& rows = q.byName(QLatin1String(t.query));
    // The sums are read from the row the query stands on, so a customer footer is right only while
    // that row still belongs to its customer.
    if (!rows.active() || rows.recNo() <= 0)
        return;
    const QString sfx = QLatin1String(suffix);
    const auto set = [&](const char* key, int side, const QString& caption) {
        element<Label>(cellName(rowPrefix, key, side)).caption = caption;
    };
    // With sums of 120 and 100 the row shows 120, 100, a difference of 20, and the change from 100
    // to 120. The difference is taken here from the two sums, not read from a _DELTA field.
    for (const ComparedFigure& f : t.figures) {
        const QString field = QLatin1String(f.field) + sfx;
        const Decimal current = decimalOf(rows, field);
        const Decimal compared = decimalOf(rows, field + QStringLiteral("_COMPARACAO"));
        const QString format = QLatin1String(f.format);
        set(f.key, 0, report::formatDecimalText(current.text(), format));
        set(f.key, 1, report::formatDecimalText(compared.text(), format));
        set(f.key, 2, report::formatDecimalText((current - compared).text(), format));
        set(f.key, 3, percentChangeText(percentChange(compared, current), comparisonLanguage));
    }
    if (!t.marginPercent)
        return;
    // The suffix goes before _COMPARACAO, as in APURACAO_CLIENTE_COMPARACAO. VENDA_BRUTA is not a
    // printed figure of these layouts, yet its sums must be in the query. A result of 30 on 200
    // gives 15, and 20 on 100 gives 20, which is -5 points.
    const QString margin[] = {
        marginPercentText(decimalOf(rows, QStringLiteral("APURACAO") + sfx), decimalOf(rows, QStringLiteral("VENDA_BRUTA") + sfx)),
        marginPercentText(decimalOf(rows, QStringLiteral("APURACAO") + sfx + QStringLiteral("_COMPARACAO")),
                          decimalOf(rows, QStringLiteral("VENDA_BRUTA") + sfx + QStringLiteral("_COMPARACAO"))),
    };
    const QString format = QLatin1String(kMarginPercent.format);
    // An empty margin stays a blank cell and is not handed to the number format.
    for (int s = 0; s < 2; ++s)
        set(kMarginPercent.key, s, margin[s].isEmpty() ? QString() : report::formatDecimalText(margin[s], format));
    // Points between two margins; none when a side has no gross.
    set(kMarginPercent.key, 2,
        margin[0].isEmpty() || margin[1].isEmpty()
            ? QString()
            : report::formatDecimalText((Decimal::parse(margin[0]) - Decimal::parse(margin[1])).text(), format));
}

}  // namespace quira
