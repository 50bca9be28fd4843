// The returns layouts (ppReportDevAnalitico, ppReportDevSintetico, ppReportDevSinteticoCliente):
// printed when the period has returns and no sales.
#include "statement/layouts/layouts_impl.h"

namespace quira {
namespace {

// The two synthetic returns layouts, a row each: what differs between them. Heights in mm.
struct DevSinteticoTable {
    // Passed on as the layout's identity. The table itself is picked by position, so the row by
    // customer must stay second.
    StatementLayoutId id;
    // Names both the report's data source and the query that the type footer's caption is worked
    // out from.
    const char* mainQuery;
    ReturnsSet columns;
    // Dereferenced without a test, so every row must point at a set of names.
    const CurrencyNames* currency;
    // Has to hold the title and the column headings, which start at 54.6; 65.1 leaves 10.5 mm for
    // them.
    double pageHeader;
    double typeHeader, typeFooter;
    double reasonHeader, reasonFooter;
    // The header height alone decides whether the group exists, so the two heights are set or left
    // at 0 together.
    double clientHeader, clientFooter;  // 0: no client group
    double detail, summary;
    double groupFont;                   // points of the type and reason captions
    bool bonusCell;                     // the summary's BONIFICACAO under the discount
};

// Band heights (mm) of the analytic returns layout, and where its headings and type bar start.
struct DevAnaliticoBands {
    double pageHeader = 55.0;
    // The title is 3.8 high and so ends at 54.3, inside the 55.0 of the page header.
    double titleTop = 50.5;
    // Holds the headings and the type bar below them. With 0.4 above, a gap of 0.5 and a bar of
    // 5.0, at most 10.2 mm remain for the headings.
    double typeHeader = 16.1, typeFooter = 6.6;
    double headingsTop = 0.4, typeBarGap = 0.5;
    double reasonHeader = 5.0, reasonFooter = 6.9;
    double detail = 3.7, summary = 6.4;
};
constexpr DevAnaliticoBands kDevAnalitico;

const DevSinteticoTable kDevSinteticoTables[] = {
    {StatementLayoutId::DevSintetico, "Q_DevolucaoSintetico", ReturnsSet::DevSintetico, &kCurrencyDevS, 65.1, 6.4,
     6.4, 6.4, 5.8, 0, 0, 3.7, 4.2, 7, true},
    {StatementLayoutId::DevSinteticoCliente, "Q_DevolucaoSinteticoCliente", ReturnsSet::DevSinteticoCliente,
     &kCurrencyDevSC, 65.4, 6.4, 6.9, 5.0, 6.9, 5.0, 6.4, 3.7, 4.2, 8, false},
};

// Both synthetic returns layouts: the returns title and the headings in the page header, the
// type bar.
constexpr double kDevTitleTop = 50.3;
// Leaves 0.5 mm below the title, which runs from 50.3 to 54.1.
constexpr double kDevHeadingsTop = 54.6;
constexpr double kDevTypeBarTop = 0.7;
// Together with its top the bar ends at 5.7, within the type header's 6.4 in both layouts.
constexpr double kDevTypeBarHeight = 5.0;

}  // namespace


// The returns layouts: no net line, group aggregates and a summary.
void StatementLayouts::Impl::buildDevAnalitico()
{
    const auto id = StatementLayoutId::DevAnalitico;
    Report& r = make(id, 1, "Q_Devolucoes");
    Band& header = pageHeader(r, id, kDevAnalitico.pageHeader);
    header.addLabel(QStringLiteral("devA_Titulo2"), {0, kDevAnalitico.titleTop, 100, 3.8}, QStringLiteral("Devoluções / Bonificações"),
                    arial(8, true));
    // Headings, rows and all totals take this one list, which keeps the values under their
    // headings.
    const std::vector<Column> cols = returnsColumnsOf(ReturnsSet::DevAnalitico);

    // Rows come by billing date first; a group without bands on the date closes the type
    // and reason groups whenever the date changes, without printing the date.
    r.addGroup(QStringLiteral("devA_GrupoData"), QStringLiteral("DATA_FATURAMENTO"));
    // Groups nest in the order they are added: date, type, reason. The same type on two billing
    // dates therefore prints as two blocks, each with its own total.
    Group& type = r.addGroup(QStringLiteral("devA_GrupoTipo"), QStringLiteral("DESCRICAO_TIPO"));
    type.reprintHeader = true;  // the headings live in this header
    {
        Band& h = type.header(kDevAnalitico.typeHeader);
        // The list is passed without a length, so the closing nullptr has to stay last.
        static const char* const small[] = {"pisCofins", "stIpi", "acrescimo", nullptr};
        HeadingStyle style;
        style.font = arial(7, true);
        style.rowHeight = 3.0;
        style.smallKeys = small;
        // The headings report where they end and the type bar is placed from there, so taller
        // headings move the bar down. The header's fixed height must still contain both.
        const double bottom = headings(h, cols, kDevAnalitico.headingsTop, QStringLiteral("devA"), kCurrencyDevA, style).bottom;
        addFieldBar(h, QStringLiteral("devA_Tipo"), bottom + kDevAnalitico.typeBarGap, 5.0, {}, 0, QStringLiteral("DESCRICAO_TIPO"),
                    arial(7, true), arial(7, true));
        Band& f = type.footer(kDevAnalitico.typeFooter);
        Label& caption = addAggregateRow(f, cols, QStringLiteral("devATipo"), QStringLiteral("devA_TipoCaption"),
                                         QStringLiteral("Total Tipo Devolução"), &type, arial(7, true),
                                         arial(5, true), true);
        // The caption given above is a starting text; before each type footer prints, it is set
        // again from the query. The reference is to the label in the band, not to a local copy.
        f.beforePrint = [this, &caption] { typeCaption(caption, q.Q_Devolucoes); };
    }
    Group& reason = r.addGroup(QStringLiteral("devA_GrupoMotivo"), QStringLiteral("MOTIVO_DEVOLUCAO_BO"));
    // Remembered in the layout's handles, so the group can be reached later without searching for
    // it by name.
    handlesOf(id).reasonGroup = &reason;
    reason.keepTogether = true;
    reason.header(kDevAnalitico.reasonHeader).addText(QStringLiteral("devA_Motivo"), {2.0, 0.8, 150, 3.4}, nullptr,
                               QStringLiteral("MOTIVO_DEVOLUCAO_BO"), {}, arial(7, true));
    // The group passed in limits the sums to one return reason; the summary below passes nullptr
    // because its sums cover the whole report.
    addAggregateRow(reason.footer(kDevAnalitico.reasonFooter), cols, QStringLiteral("devAMotivo"), QStringLiteral("devA_LblMotivo"),
                    QStringLiteral("Total Motivo Devolução"), &reason, arial(7, true), arial(5, true), true);
    detailFields(r.detail(kDevAnalitico.detail), cols, QStringLiteral("devA"), kCurrencyDevA, arial(5));
    addAggregateRow(r.summary(kDevAnalitico.summary), cols, QStringLiteral("devATotal"), QStringLiteral("devA_LblTotal"),
                    QStringLiteral("Total Devoluções/Bonificações"), nullptr, arial(7, true), arial(5, true), true,
                    [](const Column& c) {
                        // The grand total picks its format per column: whole numbers for "qtde",
                        // three decimals for "peso", two for the rest. A new column that needs
                        // another precision must be named here.
                        const QString key = QLatin1String(c.key);
                        if (key == QLatin1String("qtde"))
                            return kInteger;
                        if (key == QLatin1String("peso"))
                            return kThreePlain;
                        return kTwoPlain;
                    });
    r.beforePrint = [this] { startOfPrint(StatementLayoutId::DevAnalitico); };
}

void StatementLayouts::Impl::buildDevSintetico(bool byClient)
{
    // Position 0 is the plain layout and 1 the one by customer; everything that differs between
    // them is read from this entry.
    const DevSinteticoTable& t = kDevSinteticoTables[byClient ? 1 : 0];
    const auto id = t.id;
    const QString p = prefixOf(id);
    Report& r = make(id, 1, t.mainQuery);
    // The type footer's handler keeps a reference to this query, which belongs to the shared set
    // of queries and not to this method.
    db::Query& query = q.byName(QLatin1String(t.mainQuery));
    const std::vector<Column> cols = returnsColumnsOf(t.columns);
    const CurrencyNames& currency = *t.currency;
    const Font groupFont = arial(t.groupFont, true);

    Band& header = pageHeader(r, id, t.pageHeader);
    header.addLabel(p + QStringLiteral("_Titulo2"), {0, kDevTitleTop, 100, 3.8},
                    QStringLiteral("Devoluções / Bonificações"), arial(8, true));
    // The headings sit in the page header here, unlike in the analytic layout, so the type header
    // needs room only for its bar.
    headings(header, cols, kDevHeadingsTop, p, currency);

    Group& type = r.addGroup(p + QStringLiteral("_GrupoTipo"), QStringLiteral("DESCRICAO_TIPO"));
    // Repeats the type bar on a new page, so rows carried over still show which type they belong
    // to.
    type.reprintHeader = true;
    addFieldBar(type.header(t.typeHeader), p + QStringLiteral("_Tipo"), kDevTypeBarTop, kDevTypeBarHeight, {}, 0,
                QStringLiteral("DESCRICAO_TIPO"), groupFont, groupFont);
    Band& typeFooter = type.footer(t.typeFooter);
    Label& caption = addAggregateRow(typeFooter, cols, p + QStringLiteral("Tipo"), p + QStringLiteral("_TipoCaption"),
                                     QStringLiteral("Total Tipo Devolução"), &type, arial(7, true), arial(5, true),
                                     true);
    // Both captures refer to objects that outlive this method, the label in its band and the query
    // in the set, so the handler can use them at print time.
    typeFooter.beforePrint = [&caption, &query] { typeCaption(caption, query); };

    Group& reason = r.addGroup(p + QStringLiteral("_GrupoMotivo"), QStringLiteral("MOTIVO_DEVOLUCAO_BO"));
    handlesOf(id).reasonGroup = &reason;
    reason.keepTogether = true;
    reason.header(t.reasonHeader)
        .addText(p + QStringLiteral("_Motivo"), {2.0, 1.0, 150, 3.6}, nullptr, QStringLiteral("MOTIVO_DEVOLUCAO_BO"), {},
                 groupFont);
    addAggregateRow(reason.footer(t.reasonFooter), cols, p + QStringLiteral("Motivo"),
                    p + QStringLiteral("_LblMotivo"), QStringLiteral("Total Motivo Devolução"), &reason,
                    arial(7, true), arial(5, true), false);

    // Added after type and reason, which makes the customer the innermost group: its total closes
    // before that of the reason. With a height of 0 the group is not created and rows follow the
    // reason directly.
    if (t.clientHeader > 0) {
        Group& client = r.addGroup(p + QStringLiteral("_GrupoCliente"), QStringLiteral("DESCRICAO_CLIENTE"));
        Band& h = client.header(t.clientHeader);
        h.addLabel(p + QStringLiteral("_LblCliente"), {2.0, 0.6, 13, 3.6}, QStringLiteral("Cliente:"), arial(8, true));
        h.addText(p + QStringLiteral("_Cliente"), {15.0, 0.8, 150, 3.4}, nullptr, QStringLiteral("DESCRICAO_CLIENTE"),
                  {}, arial(7, true));
        addRule(h, p + QStringLiteral("_RegCliente"), 4.5);
        // Sums over the customer group only, so a customer with returns for two reasons gets one
        // total under each.
        addAggregateRow(client.footer(t.clientFooter), cols, p + QStringLiteral("Cliente"),
                        p + QStringLiteral("_LblTotalCliente"), QStringLiteral("Total Cliente"), &client,
                        arial(7, true), arial(5, true), true);
    }
    detailFields(r.detail(t.detail), cols, p, currency, arial(5));

    Band& s = r.summary(t.summary);
    // The caption is a label of its own because the totals row below is given an empty one.
    s.addLabel(p + QStringLiteral("_LblTotal"), {10.6, 0.6, 42, 3.2}, QStringLiteral("Total Devoluções/Bonificações"),
               arial(7, true));
    addTotalsRow(s, cols, 0.6, p + QStringLiteral("Total"), {}, QString(), kReturnsPeriod, nullptr, arial(5));
    // An extra value outside the column list, placed by fixed coordinates. It ends at 1.2 + 2.6 =
    // 3.8, inside the summary's 4.2, and must be moved by hand if the columns change.
    if (t.bonusCell)
        s.addText(p + QStringLiteral("Total_BONIFICACAO"), {205.6, 1.2, 10.1, 2.6}, nullptr,
                  QStringLiteral("BONIFICACAO"), kTwo, arial(5), Qt::AlignRight)
            .shrinkToFit = true;
    r.beforePrint = [this, id] { startOfPrint(id); };
}

}  // namespace quira
