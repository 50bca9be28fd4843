// The layout check: every element the statement's design places (header block, column
// headings, detail fields, totals, page footer) is read back from the generated drawing
// commands and compared with one table of expected positions per layout, within 0.5 mm.
//
// Detail fields are found by what they print: the expected text is the first row's value of
// the field in the expected format, so a field in the wrong column or with the wrong format
// fails as surely as a misplaced one. Where several commands of a row print the same text,
// the one nearest the expected position is taken.
#include "layouts_fixture.h"

#include <QFontInfo>
#include <QPainter>

#include "report/format.h"
#include "report/text_metrics.h"

namespace layouttest {
namespace {

using Id = quira::StatementLayoutId;
// In millimetres. The tables give positions to one decimal, so this also absorbs their rounding.
// For totals it decides whether a value belongs to a column, so it must stay well below the
// distance between neighbouring columns.
constexpr double kTolerance = 0.5;

// A heading (its lowest line) or a grid heading: left edge and width of its box.
struct Heading {
    // UTF-8, converted with fromUtf8 before comparing. It is null only in the `produto` entry of a
    // layout without that heading.
    const char* text;
    // Measured from the left margin, not the paper's edge: the check adds kMargin, so 41.3 is
    // expected at 47.65 on the page.
    double left, width;
};

// A detail field: what it prints, in which format, where.
struct Field {
    // The dataset's field name, looked up in the layout's query. It also names the field in a
    // failure's trace.
    const char* field;
    // An empty string means the field's own display text. It must not be null, because
    // expectedText reads its first character.
    const char* format;
    double left, width;
};

// The entries in layoutTables() are filled by position, so a member added or moved here has to be
// added or moved in each of them as well.
struct LayoutTable {
    Id layout;
    // Must be a query that openFor() opens for this layout, since expectedText() reads its values
    // from there after the pages are generated.
    const char* query;            // the detail line's query, first row
    // Only its bottom edge matters: headings are searched among the texts that end at the same
    // height.
    const char* anchorHeading;    // a heading printed once on page 1, on the headings' lowest row
    // Kept apart from `headings` because its font is checked by a different rule.
    Heading produto;              // "Produto" over the code and description (text nullptr: none)
    std::vector<Heading> headings;
    // The description must come second, or first when it is DESCRICAO_LINHA: the test uses it to
    // find the detail row. The totals check uses these boxes too.
    std::vector<Field> fields;
    // Applies on both sides, so a text box is narrower than its cell by twice this amount. Zero
    // also marks the layouts whose detail text is checked for 5 points.
    double fieldInset;            // text inside bordered cells keeps this distance from the border
    double userLeft;              // user name in the page footer
    // Each must equal the whole printed text, and each must occur at least once in the document.
    std::vector<const char*> totals;  // captions of rows whose values sit under the fields
    // Only left and width are used here; the text is just a label for the reader.
    std::vector<Heading> extraCells;  // totals cells outside the detail columns
    // Compared as a whole with the font of each heading that is not exempted in the test.
    report::Font headingFont;
};

// "Médio" appears twice, at 75.1 and 103.4. Repeated texts are allowed because each entry takes
// the occurrence nearest its own left edge.
const std::vector<Heading> kSalesHeadings = {
    {"Documento", 41.3, 12.4}, {"Qtde", 54.5, 6.6},      {"Peso", 60.9, 13.8},      {"Médio", 75.1, 9.3},
    {"Moeda", 85.3, 6.3},      {"Venda", 92.1, 10.8},    {"Médio", 103.4, 6.3},     {"Bruta", 110.6, 16.9},
    {"Frete", 128.1, 12.2},    {"Comissão", 140.8, 11.1}, {"ICMS", 152.4, 11.4},    {"PIS/COFINS", 164.3, 12.2},
    {"ST/IPI", 177.5, 11.1},   {"Descontos", 189.7, 12.7}, {"Acréscimo", 203.7, 13.5}, {"Líquida", 218.3, 14.6},
    {"Unitário", 233.9, 10.6}, {"Total", 245.3, 15.9},   {"Contribuição", 263.0, 12.2}, {"%", 277.0, 6.6},
};

// The same columns as the sales headings without "Documento", and with "Desconto" in the singular.
// Texts are compared exactly, so the two lists cannot be merged.
const std::vector<Heading> kSyntheticHeadings = {
    {"Qtde", 54.5, 6.6},       {"Peso", 60.9, 13.8},      {"Médio", 75.1, 9.3},     {"Moeda", 85.3, 6.3},
    {"Venda", 92.1, 10.8},     {"Médio", 103.4, 6.3},     {"Bruta", 110.6, 16.9},   {"Frete", 128.1, 12.2},
    {"Comissão", 140.8, 11.1}, {"ICMS", 152.4, 11.4},     {"PIS/COFINS", 164.3, 12.2}, {"ST/IPI", 177.5, 11.1},
    {"Desconto", 189.7, 12.7}, {"Acréscimo", 203.7, 13.5}, {"Líquida", 218.3, 14.6}, {"Unitário", 233.9, 10.6},
    {"Total", 245.3, 15.9},    {"Contribuição", 263.0, 12.2}, {"%", 277.0, 6.6},
};

// The order counts: code, description and document come first, and syntheticFields() skips exactly
// these three. Code and description together span the "Produto" heading: 10.6 + 30.7 = 41.3, the
// same right edge as 0.3 + 41.0.
const std::vector<Field> kSalesFields = {
    {"CODIGO_PRODUTO", "", 0.3, 9.8},
    {"DESCRICAO_PRODUTO", "", 10.6, 30.7},
    {"NUMERO_NOTA_FISCAL", "#,0;-#,0", 41.3, 12.4},
    {"QUANTIDADE", "#,0;-#,0", 54.5, 6.6},
    {"PESO", "#,0.000;-#,0.000", 60.9, 13.8},
    {"PESO_MEDIO", "#,0.00;-#,0.00", 75.1, 9.3},
    {"CIFRA_CONVERSAO", "", 85.3, 6.3},
    {"PRECO", "#,0.000;-#,0.000", 92.1, 10.8},
    {"PRAZO_MEDIO", "", 103.4, 6.3},
    {"VENDA_BRUTA", "#,0.00;-#,0.00", 110.6, 16.9},
    {"FRETE", "#,0.000;-#,0.000", 128.1, 12.2},
    {"COMISSAO", "#,0.000;-#,0.000", 140.8, 11.1},
    {"ICMS", "#,0.00;-#,0.00", 152.4, 11.4},
    {"PIS_COFINS", "#,0.00;-#,0.00", 164.3, 12.2},
    {"STIPI", "#,0.00;-#,0.00", 177.5, 11.1},
    {"DESCONTO", "#,0.00;-#,0.00", 189.7, 12.7},
    {"DESPESAS_ACESSORIAS", "#,0.00;-#,0.00", 203.7, 13.5},
    {"TOTAL_VENDA_LIQUIDA", "#,0.00;-#,0.00", 218.3, 14.6},
    {"CUSTO", "#,0.000;-#,0.000", 233.9, 10.6},
    {"CUSTO_TOTAL", "#,0.00;-#,0.00", 245.3, 15.9},
    {"APURACAO", "#,0.00;-#,0.00", 263.0, 12.2},
    {"PERC_LIQUIDO_ITEM", "#,0.00;-#,0.00", 277.0, 6.6},
};

// The synthetic detail lines: without the document, their own code and description boxes.
std::vector<Field> syntheticFields(double codeWidth, double descriptionLeft, double descriptionWidth)
{
    // The two boxes should end where the layout's "Produto" heading ends: 10.3 + 36.0 = 46.3 for
    // the synthetic layout, 11.9 + 34.7 = 46.6 for the one by client.
    std::vector<Field> out = {{"CODIGO_PRODUTO", "", 0, codeWidth}, {"DESCRICAO_PRODUTO", "", descriptionLeft, descriptionWidth}};
    // Starts at QUANTIDADE, so a column changed in the sales table changes in both synthetic
    // layouts too. A field inserted among the first three would shift this start.
    for (size_t i = 3; i < kSalesFields.size(); ++i)
        out.push_back(kSalesFields[i]);
    return out;
}

// The two "Custo" headings lie 8.5 mm apart, far enough for the nearest match to tell them apart.
// Their fields are CUSTO and CUSTO_TOTAL.
const std::vector<Heading> kDevAnaliticoHeadings = {
    {"Qtde", 48.7, 10.8},     {"Peso", 60.6, 16.7},     {"Médio", 78.1, 12.2},     {"Moeda", 91.3, 12.2},
    {"Venda", 104.2, 12.2},   {"Bruta", 117.2, 16.9},   {"Frete", 134.4, 12.2},    {"Comissão", 146.8, 14.3},
    {"ICMS", 161.4, 14.3},    {"PIS/COFINS", 177.0, 11.9}, {"ST/IPI", 190.0, 10.1}, {"Acréscimo", 214.3, 14.6},
    {"Líquida", 230.2, 15.3}, {"Custo", 250.8, 6.9},    {"Custo", 259.3, 12.2},
};

// From QUANTIDADE on, each box repeats the left edge and width of the heading above it, so a moved
// column has to be changed in both lists.
const std::vector<Field> kDevAnaliticoFields = {
    {"CODIGO_PRODUTO", "", 0, 9.8},
    {"DESCRICAO_PRODUTO", "", 10.3, 36.0},
    {"QUANTIDADE", "#,0;-#,0", 48.7, 10.8},
    {"PESO", "#,0.000;-#,0.000", 60.6, 16.7},
    {"PESO_MEDIO", "#,0.00;-#,0.00", 78.1, 12.2},
    {"CIFRA_CONVERSAO", "", 91.3, 12.2},
    {"PRECO", "#,0.000;-#,0.000", 104.2, 12.2},
    {"VENDA_BRUTA", "#,0.00;-#,0.00", 117.2, 16.9},
    {"FRETE", "#,0.000;-#,0.000", 134.4, 12.2},
    {"COMISSAO", "#,0.000;-#,0.000", 146.8, 14.3},
    {"ICMS", "#,0.00;-#,0.00", 161.4, 14.3},
    {"PIS_COFINS", "#,0.00;-#,0.00", 177.0, 11.9},
    {"STIPI", "#,0.00;-#,0.00", 190.0, 10.1},
    {"DESPESAS_ACESSORIAS", "#,0.00;-#,0.00", 214.3, 14.6},
    {"TOTAL_VENDA_LIQUIDA", "#,0.00;-#,0.00", 230.2, 15.3},
    {"CUSTO", "#,0.000;-#,0.000", 250.8, 6.9},
    {"CUSTO_TOTAL", "#,0.00;-#,0.00", 259.3, 12.2},
};

// Only the currency column differs between the two callers: it ends at 104.0 or 105.6, in both
// cases before "Venda" at 106.1. `gross` is stored as a bare pointer, so pass a string literal or
// something that outlives the table.
std::vector<Heading> devSinteticoHeadings(double currencyLeft, const char* gross)
{
    return {{"Qtde", 54.2, 10.8},     {"Peso", 66.1, 16.7},        {"Médio", 83.6, 12.2},
            {"Moeda", currencyLeft, 6.6}, {"Venda", 106.1, 12.2},  {gross, 119.1, 16.9},
            {"Frete", 136.5, 12.2},   {"Comissão", 149.0, 14.3},   {"ICMS", 163.5, 14.3},
            {"PIS/COFINS", 179.4, 11.9}, {"ST/IPI", 192.6, 10.1},  {"Acréscimo", 216.7, 10.1},
            {"Líquida", 227.8, 15.3}, {"Unitário", 245.0, 10.3},   {"Total", 256.9, 12.7}};
}

// Pass the same `currencyLeft` as to devSinteticoHeadings(), or the currency field and its heading
// are expected in different places.
std::vector<Field> devSinteticoFields(double currencyLeft)
{
    return {
        {"CODIGO_PRODUTO", "", 0, 9.8},
        {"DESCRICAO_PRODUTO", "", 10.8, 41.5},
        {"QUANTIDADE", "#,0;-#,0", 54.2, 10.8},
        {"PESO", "#,0.000;-#,0.000", 66.1, 16.7},
        {"PESO_MEDIO", "#,0.00;-#,0.00", 83.6, 12.2},
        {"CIFRA_CONVERSAO", "", currencyLeft, 6.6},
        {"PRECO", "#,0.000;-#,0.000", 106.1, 12.2},
        {"VENDA_BRUTA", "#,0.00;-#,0.00", 119.1, 16.9},
        {"FRETE", "#,0.000;-#,0.000", 136.5, 12.2},
        {"COMISSAO", "#,0.000;-#,0.000", 149.0, 14.3},
        {"ICMS", "#,0.00;-#,0.00", 163.5, 14.3},
        {"PIS_COFINS", "#,0.00;-#,0.00", 179.4, 11.9},
        {"STIPI", "#,0.00;-#,0.00", 192.6, 10.1},
        {"DESPESAS_ACESSORIAS", "#,0.00;-#,0.00", 216.7, 10.1},
        {"TOTAL_VENDA_LIQUIDA", "#,0.00;-#,0.00", 227.8, 15.3},
        {"CUSTO", "#,0.000;-#,0.000", 245.0, 10.3},
        {"CUSTO_TOTAL", "#,0.00;-#,0.00", 256.9, 12.7},
    };
}

// These are whole cells, and neighbours overlap slightly: the first ends at 54.5 while the second
// starts at 54.2. "Qtde" and "Peso" occur three times each and are told apart by position alone.
const std::vector<Heading> kGridHeadings = {
    {"Linha Produto", 0, 54.5},  {"Moeda", 54.2, 9.0},          {"Qtde", 62.9, 11.6},          {"Peso", 74.3, 18.0},
    {"Venda Bruta", 92.0, 23.3}, {"Venda Líquida", 115.0, 23.5}, {"Qtde", 138.3, 12.4},         {"Peso", 150.6, 14.8},
    {"Valor Bruto", 165.2, 15.9}, {"Valor Líquido", 180.7, 18.4}, {"Qtde", 199.0, 10.8},        {"Peso", 209.5, 16.7},
    {"Total Bruto", 225.9, 19.3}, {"Total Líquido", 245.0, 19.6}, {"Médio Bruto", 264.4, 20.4},
};

// Positions are those of the cells; the test moves the text inwards by `fieldInset`.
// DESCRICAO_LINHA has to stay first, because the test looks for that name there to locate the row.
const std::vector<Field> kGridFields = {
    {"DESCRICAO_LINHA", "", 0, 54.5},
    {"CIFRA_CONVERSAO", "", 54.2, 9.0},
    {"QUANTIDADE_FAT", "#,0;-#,0", 62.9, 11.6},
    {"PESO_FAT", "#,0.000;-#,0.000", 74.3, 18.0},
    {"TOTAL_VENDA_BRUTA_FAT", "#,0.00;-#,0.00", 92.0, 23.3},
    {"TOTAL_VENDA_FAT", "#,0.00;-#,0.00", 115.0, 23.5},
    {"QUANTIDADE_DEV", "#,0;-#,0", 138.3, 12.4},
    {"PESO_DEV", "#,0.000;-#,0.000", 150.6, 14.8},
    {"TOTAL_VENDA_BRUTA_DEV", "#,0.00;-#,0.00", 165.2, 15.9},
    {"TOTAL_VENDA_DEV", "#,0.00;-#,0.00", 180.7, 18.4},
    {"QUANTIDADE_LIQUIDA", "#,0;-#,0", 199.0, 10.8},
    {"PESO_LIQUIDO", "#,0.000;-#,0.000", 209.5, 16.7},
    {"TOTAL_VENDA_BRUTA", "#,0.00;-#,0.00", 225.9, 19.3},
    {"TOTAL_VENDA_LIQUIDA", "#,0.00;-#,0.00", 245.0, 19.6},
    {"TOTAL_MEDIO_BRUTO", "#,0.00;-#,0.00", 264.4, 20.4},
};

// One entry per layout to check; the test walks the list in this order. A new entry needs a case
// in openFor() that opens its query.
std::vector<LayoutTable> layoutTables()
{
    // Built here rather than as globals since only the entries below use them; the number is the
    // size in points.
    const report::Font six = {QStringLiteral("Arial"), 6, true};
    const report::Font seven = {QStringLiteral("Arial"), 7, true};
    // An empty list of totals, as in the Resumo entry, skips the totals check for that layout.
    // ResultadoVenda opens two queries, but only the one that feeds its detail line is named.
    return {
        {Id::ResultadoVenda, "Q_Relatorio", "Documento", {"Produto", 0.3, 41.0}, kSalesHeadings, kSalesFields, 0, 90.0,
         {"Total Agente:", "Total Data:", "Total Líquido:", "Total Vendas Período:",
          "Total Dev./Bonificações Período:", "Total Líquido Período:"},
         {}, six},
        {Id::ResultadoVendaSintetico, "Q_RelatorioSintetico", "Contribuição", {"Produto", 0, 46.3}, kSyntheticHeadings,
         syntheticFields(9.8, 10.3, 36.0), 0, 90.0, {"Total Geral:", "Total Líquido:"}, {}, six},
        {Id::ResultadoVendaSinteticoCliente, "Q_RelatorioSinteticoCliente", "Contribuição", {"Produto", 0, 46.6},
         kSyntheticHeadings, syntheticFields(11.4, 11.9, 34.7), 0, 90.0,
         {"Total Cliente:", "Total Geral:", "Total Líquido:"}, {}, six},
        {Id::ResultadoVendaResumo, "Q_RelatorioSomenteResumo", "Linha Produto", {nullptr, 0, 0}, kGridHeadings,
         kGridFields, 0.8, 113.8, {}, {}, seven},
        {Id::DevAnalitico, "Q_Devolucoes", "Comissão", {"Produto", 0, 46.3}, kDevAnaliticoHeadings, kDevAnaliticoFields,
         0, 90.0, {"Total DEVOLUÇÃO:", "Total Motivo Devolução", "Total Devoluções/Bonificações"}, {}, seven},
        {Id::DevSintetico, "Q_DevolucaoSintetico", "Comissão", {"Produto", 0, 52.3}, devSinteticoHeadings(97.4, "Bruta"),
         devSinteticoFields(97.4), 0, 90.0,
         {"Total DEVOLUÇÃO:", "Total Motivo Devolução", "Total Devoluções/Bonificações"}, {{"BONIFICACAO", 205.6, 10.1}},
         six},
        {Id::DevSinteticoCliente, "Q_DevolucaoSinteticoCliente", "Comissão", {"Produto", 0, 52.3},
         devSinteticoHeadings(99.0, "Bruta"), devSinteticoFields(99.0), 0, 90.0,
         {"Total DEVOLUÇÃO:", "Total Motivo Devolução", "Total Cliente", "Total Devoluções/Bonificações"}, {}, six},
    };
}

// The text commands of page `page` whose box matches `row` vertically: same top, or (for
// headings) same bottom.
std::vector<const report::Command*> rowOf(const report::Document& doc, int page, const report::Command& anchor,
                                          bool byBottom)
{
    // The pointers lead into `doc`, which must outlive the result. `page` counts from zero and is
    // not range checked. Bottom alignment lets headings of different heights share a row: a box at
    // 47 with height 6 and one at 50 with height 3 both end at 53. The anchor itself is part of
    // the result.
    std::vector<const report::Command*> out;
    for (const report::Command& c : doc.pages[size_t(page)].commands)
        if (c.kind == report::Command::Kind::Text
            && std::abs(byBottom ? (c.y + c.h) - (anchor.y + anchor.h) : c.y - anchor.y) < 0.3)
            out.push_back(&c);
    return out;
}

const report::Command* nearest(const std::vector<const report::Command*>& row, const QString& text, double x)
{
    // Stays null when no text matches, which callers must test. On equal distance the earlier
    // command wins. For "Médio" expected at 103.4, the one at 75.1 loses by 28.3 mm.
    const report::Command* best = nullptr;
    for (const report::Command* c : row)
        if (c->text == text && (!best || std::abs(c->x - x) < std::abs(best->x - x)))
            best = c;
    return best;
}

// The first text command of page 1 reading `text`, nearest to (x, y) when several do.
const report::Command* onFirstPage(const report::Document& doc, const QString& text, double x, double y)
{
    // Coordinates are page positions with the margin included, measured to a text's top left
    // corner. Passing (0, 0) therefore picks the match closest to the page's corner. The document
    // must have at least one page.
    const report::Command* best = nullptr;
    auto distance = [&](const report::Command* c) { return std::hypot(c->x - x, c->y - y); };
    for (const report::Command& c : doc.pages[0].commands)
        if (c.kind == report::Command::Kind::Text && c.text == text && (!best || distance(&c) < distance(best)))
            best = &c;
    return best;
}

// Adds a logo to the shared fixture, because the header check expects an image on page 1, and
// turns a table's field into the text it should print.
class LayoutCheck : public LayoutsTest {
protected:
    void SetUp() override
    {
        // Has to run first: it creates `layouts` and installs hooks that supply no logo, which the
        // ones below are meant to supersede.
        LayoutsTest::SetUp();
        quira::StatementLayoutHooks hooks;
        hooks.logo = [] {
            // 40 by 25 pixels has the ratio 1.6 of the expected 37.6 by 23.5 mm box, so scaling
            // that keeps proportions still fills the box.
            QImage logo(40, 25, QImage::Format_RGB32);
            logo.fill(Qt::darkRed);
            return std::optional<QImage>(logo);
        };
        // The header expects "R$ - REAL"; the second part is the currency text set in the
        // fixture's options.
        hooks.currencySign = [](double) { return QStringLiteral("R$"); };
        layouts->setHooks(hooks);
    }

    // The first row's value of `field` as the layout should print it.
    QString expectedText(const char* query, const Field& f)
    {
        // Call this only while the query is open. It moves the cursor to the first row on each
        // call, so it does not depend on where generating the pages left it.
        db::Query& q = queries->byName(QLatin1String(query));
        q.first();
        const db::Field& field = q.fieldByName(QLatin1String(f.field));
        if (!*f.format)
            return field.displayText();
        // Formatting the live value keeps fixture data out of the tables: they fix the format, not
        // the printed number.
        return report::formatValue(field.value(), QLatin1String(f.format));
    }
};

// Text widths depend on the installed fonts. When this test fails, failures in the layout check
// may come from the machine's font substitution rather than from a layout. It needs neither the
// database nor the fixture.
TEST(LayoutFonts, ArialAndVerdanaResolveToMetricTwins)
{
    struct Case {
        const char* family;
        const char* resolved;
    };
    const Case cases[] = {{"Arial", "Liberation Sans"}, {"Verdana", "DejaVu Sans"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        report::Font f;
        f.family = QLatin1String(c.family);
        // QFontInfo reports the font actually matched, whereas QFont would just return the family
        // asked for.
        const QFontInfo info(report::toQFont(f, 8));
        EXPECT_EQ(info.family(), QLatin1String(c.resolved));
    }
}

// All layouts run in one test, so a failed ASSERT ends it and the layouts after that one are not
// checked. A failed EXPECT lets the rest continue.
TEST_F(LayoutCheck, EveryPlacedElementWithinHalfAMillimetre)
{
    const double m = kMargin;
    // 210 mm is the height of a landscape A4 page: 210 - 6.35 - 5.8 = 197.85. The top margin is
    // already contained, unlike in the header's positions.
    const double footerTop = 210 - m - 5.8;
    for (const LayoutTable& t : layoutTables()) {
        const QString name = quira::statementLayoutName(t.layout);
        SCOPED_TRACE(name.toStdString());
        // The command pointers taken below point into this document, so it has to live until the
        // end of the loop body.
        const report::Document doc = generate(t.layout);
        ASSERT_GE(doc.pageCount(), 1);

        // Header block: captions end, values start at their column; rows from 25.9 mm.
        struct Place {
            const char* text;
            // When true, `x` is where the box ends, as for right-aligned captions; otherwise where
            // it starts.
            bool rightEdge;
            // Relative to the top margin in the header list, but a position on the page in the
            // footer list.
            double x, top;
        };
        const Place header[] = {
            {"Empresa:", true, 22.8, 25.9},   {"Agente:", true, 22.8, 29.2},   {"Matriz:", true, 22.8, 32.5},
            {"Cliente:", true, 22.8, 35.8},   {"Pedido:", true, 22.8, 39.1},   {"Linha:", true, 22.8, 42.4},
            {"Produto:", true, 22.8, 45.7},   {"<Todas>", false, 23.8, 25.9},  {"<Todos>", false, 23.8, 29.2},
            {"<Todos>", false, 23.8, 32.5},   {"<Todos>", false, 23.8, 35.8},  {"<Todos>", false, 23.8, 39.1},
            {"<Todos>", false, 23.8, 42.4},   {"<Todos>", false, 23.8, 45.7},   {"Almoxarifado Custo:", true, 167.0, 25.9},
            {"Período:", true, 167.0, 29.2},  {"Moeda:", true, 167.0, 32.5},   {"Região Venda:", true, 167.0, 35.8},
            {"Categoria Pedido:", true, 167.0, 39.1}, {"Tipo Cliente:", true, 167.0, 42.4},
            {"Tabela Preço:", true, 167.0, 45.7}, {"1 - CENTRAL", false, 168.5, 25.9},
            {"01/01/2024", false, 168.5, 29.2}, {"R$ - REAL", false, 168.5, 32.5}, {"<Todas>", false, 168.5, 35.8},
            {"<Todas>", false, 168.5, 39.1},  {"<Todos>", false, 168.5, 42.4}, {"<Todas>", false, 168.5, 45.7},
            {"Demonstrativo de Resultado de Venda", true, 283.6, 15.9},
            {"Vendas", false, 113.0, 45.7},
        };
        for (const Place& p : header) {
            SCOPED_TRACE(p.text);
            const report::Command* c = onFirstPage(doc, QString::fromUtf8(p.text), m + p.x, m + p.top);
            ASSERT_TRUE(c);
            // The lookup measured to the left edge even for right-aligned texts; that merely
            // chooses among equal texts, and the proper edge is compared here.
            EXPECT_NEAR(p.rightEdge ? c->x + c->w : c->x, m + p.x, kTolerance);
            EXPECT_NEAR(c->y, m + p.top, kTolerance);
            const report::Font& font = doc.fonts[size_t(c->style)];
            EXPECT_EQ(font.family, QStringLiteral("Arial"));
        }
        // The captions in italics, the values in bold, the title in 16 points.
        EXPECT_TRUE(doc.fonts[size_t(onFirstPage(doc, QStringLiteral("Empresa:"), 0, 0)->style)].italic);
        EXPECT_TRUE(doc.fonts[size_t(onFirstPage(doc, QStringLiteral("1 - CENTRAL"), 0, 0)->style)].bold);
        EXPECT_EQ(doc.fonts[size_t(onFirstPage(doc, QStringLiteral("Demonstrativo de Resultado de Venda"), 0, 0)->style)].size, 16);

        // Logo, rule, check glyphs, report code box.
        bool logo = false, rule = false, code = false;
        std::vector<const report::Command*> boxes;
        for (const report::Command& c : doc.pages[0].commands) {
            // Assigned, not accumulated: with several images on the page, the last one drawn
            // decides.
            if (c.kind == report::Command::Kind::Image)
                logo = std::abs(c.x - (m + 3.2)) < kTolerance && std::abs(c.y - (m + 0.8)) < kTolerance
                       && std::abs(c.w - 37.6) < kTolerance && std::abs(c.h - 23.5) < kTolerance;
            // The printable width is 297 - 2 * 6.35 = 284.3 mm, so only a line across the whole of
            // it counts.
            if (c.kind == report::Command::Kind::Line && std::abs(c.y - (m + 24.9)) < kTolerance && c.w > 284)
                rule = true;
            // The grey fill singles out the code box; it must end at the right margin, whatever
            // its text.
            if (c.kind == report::Command::Kind::Rect && c.fill == qRgb(0xEE, 0xEE, 0xEE))
                code = std::abs(c.x + c.w - (m + 284.3)) < kTolerance && std::abs(c.w - 15.9) < kTolerance
                       && std::abs(c.y - (m + 44.0)) < kTolerance;
            if (c.kind == report::Command::Kind::CheckBox)
                boxes.push_back(&c);
        }
        EXPECT_TRUE(logo);
        EXPECT_TRUE(rule);
        EXPECT_TRUE(code);
        ASSERT_EQ(boxes.size(), 2u);
        // Boxes are in drawing order. The first belongs to "Vendas", which starts 3.3 mm to its
        // right on the same row.
        EXPECT_NEAR(boxes[0]->x, m + 109.7, kTolerance);
        EXPECT_NEAR(boxes[0]->y, m + 45.7, kTolerance);
        ASSERT_TRUE(onFirstPage(doc, QStringLiteral("VEN50"), 0, 0));

        // Page footer.
        const Place footer[] = {
            {"MARVESSA Software", false, 0, footerTop},
            {"postgres", false, t.userLeft, footerTop},
            {"Emissão:", false, 187.1, footerTop},
            {"Página:", false, 262.2, footerTop},
            {"1", true, 284.3, footerTop},
        };
        for (const Place& p : footer) {
            SCOPED_TRACE(p.text);
            // `p.top` goes in without the margin, which footerTop already contains. For the page
            // number "1" the position matters, as other texts may read the same.
            const report::Command* c = onFirstPage(doc, QString::fromUtf8(p.text), m + p.x, p.top);
            ASSERT_TRUE(c);
            EXPECT_NEAR(p.rightEdge ? c->x + c->w : c->x, m + p.x, kTolerance);
            // The footer text sits 1.2 mm below the top of its band, at 199.05 mm.
            EXPECT_NEAR(c->y, p.top + 1.2, kTolerance);
        }

        // Column headings: the lowest line of each, on the anchor's row.
        const report::Command* anchor = onFirstPage(doc, QString::fromUtf8(t.anchorHeading), 0, 0);
        ASSERT_TRUE(anchor);
        const auto headings = rowOf(doc, 0, *anchor, true);
        // A copy, because "Produto" is appended for layouts that have it.
        std::vector<Heading> all = t.headings;
        if (t.produto.text)
            all.push_back(t.produto);
        for (const Heading& h : all) {
            SCOPED_TRACE(h.text);
            const report::Command* c = nearest(headings, QString::fromUtf8(h.text), m + h.left);
            ASSERT_TRUE(c);
            EXPECT_NEAR(c->x, m + h.left, kTolerance);
            EXPECT_NEAR(c->w, h.width, kTolerance);
            const report::Font& font = doc.fonts[size_t(c->style)];
            if (QLatin1String(h.text) == QLatin1String("Produto")) {
                // 7 points even in layouts whose other headings have 6.
                EXPECT_EQ(font.size, 7);
            } else if (QString::fromUtf8(h.text) != QStringLiteral("PIS/COFINS") && QLatin1String(h.text) != QLatin1String("ST/IPI")
                       && QString::fromUtf8(h.text) != QStringLiteral("Acréscimo")) {
                // "PIS/COFINS", "ST/IPI" and "Acréscimo" are exempt from the font comparison;
                // their position and width are still checked above.
                EXPECT_EQ(font, t.headingFont);
            }
        }

        // Detail fields: the first row of the query, found by its description.
        const Field& description = t.fields[0].field == std::string("DESCRICAO_LINHA") ? t.fields[0] : t.fields[1];
        const QString first = expectedText(t.query, description);
        // Details may start after page 1, so the row's own page is used from here on.
        const Found row = findFirst(doc, first);
        ASSERT_TRUE(row.command) << first.toStdString();
        const auto details = rowOf(doc, row.page, *row.command, false);
        for (const Field& f : t.fields) {
            SCOPED_TRACE(f.field);
            const QString text = expectedText(t.query, f);
            // An empty expected text would prove nothing about format or column, so the fixture
            // must fill each listed field in the first row.
            ASSERT_FALSE(text.isEmpty()) << "the fixture leaves this field empty";
            const report::Command* c = nearest(details, text, m + f.left + t.fieldInset);
            ASSERT_TRUE(c) << text.toStdString();
            EXPECT_NEAR(c->x, m + f.left + t.fieldInset, kTolerance);
            // For the grid's currency cell, 54.2 wide 9.0 becomes text at 55.0 with a width of
            // 7.4.
            EXPECT_NEAR(c->w, f.width - 2 * t.fieldInset, kTolerance);
            const report::Font& font = doc.fonts[size_t(c->style)];
            EXPECT_EQ(font.family, QStringLiteral("Arial"));
            if (!t.fieldInset) {
                EXPECT_EQ(font.size, 5);
            }
        }

        // Totals rows: each value under a detail column (or a cell of its own).
        for (const char* caption : t.totals) {
            SCOPED_TRACE(caption);
            // Group totals can repeat, so each printed occurrence is checked, on whichever page it
            // stands.
            const auto captions = findAll(doc, QString::fromUtf8(caption));
            ASSERT_FALSE(captions.empty());
            for (const Found& f : captions) {
                int values = 0;
                for (const report::Command& c : doc.pages[size_t(f.page)].commands) {
                    // A text shares the row when the caption's middle falls between 0.2 mm above
                    // its top and 1.2 mm below its bottom, as in valueAt(). For a caption at 100
                    // with height 3 the middle is 101.5, so a text ending at 100.4 still counts.
                    const double middle = f.command->y + f.command->h / 2;
                    if (c.kind != report::Command::Kind::Text || &c == f.command || c.y - 0.2 > middle
                        || c.y + c.h + 1.2 < middle)
                        continue;
                    // Left edge and width must both fit the same column, so a value starting
                    // correctly in a box of the wrong width fails.
                    bool placed = false;
                    for (const Field& d : t.fields)
                        placed = placed || (std::abs(c.x - (m + d.left)) < kTolerance && std::abs(c.w - d.width) < kTolerance);
                    for (const Heading& e : t.extraCells)
                        placed = placed || (std::abs(c.x - (m + e.left)) < kTolerance && std::abs(c.w - e.width) < kTolerance);
                    // Any other text in the band must fit a column too. The margin is subtracted
                    // so the reported position can be compared directly with the tables.
                    EXPECT_TRUE(placed) << c.text.toStdString() << " at " << c.x - m;
                    ++values;
                }
                // Without a minimum, a caption printed with no values beside it would pass.
                EXPECT_GE(values, 10);
            }
        }
    }
}

}  // namespace
}  // namespace layouttest
