/*
 * Holds the constant tables behind the statement's columns, header rows and product-line grid, and
 * derives each layout's column set from them. One sales table is the base: a set starts as a copy
 * of it, loses the columns it doesn't print, then has small change tables laid over it. Returns
 * sets are picked by key out of a finished sales set and changed again, so an edit to the base
 * table reaches each set that doesn't override that value. Later changes win over earlier ones,
 * which makes the order of the calls part of the result. The string keys tie the tables together,
 * while the accessors at the end give read-only views of static data.
 */
#include "statement/layouts/layout_tables.h"

#include <cstring>

namespace quira::layouts {

namespace {

// The analytic detail line: headings, field, format, left, width.
const Column kSales[] = {
    {"codigo", {u"Produto"}, "CODIGO_PRODUTO", "", 0.3, 9.8},
    {"descricao", {}, "DESCRICAO_PRODUTO", "", 10.6, 30.7, Align::Left},
    {"documento", {u"Documento"}, "NUMERO_NOTA_FISCAL", "#,0;-#,0", 41.3, 12.4},
    {"qtde", {u"Qtde"}, "QUANTIDADE", "#,0;-#,0", 54.5, 6.6},
    {"peso", {u"Peso"}, "PESO", "#,0.000;-#,0.000", 60.9, 13.8},
    {"pesoMedio", {u"Peso", u"Médio"}, "PESO_MEDIO", "#,0.00;-#,0.00", 75.1, 9.3},
    {"moeda", {u"Tabela", u"Moeda"}, "CIFRA_CONVERSAO", "", 85.3, 6.3, Align::Center},
    {"preco", {u"Preço", u"Venda"}, "PRECO", "#,0.000;-#,0.000", 92.1, 10.8},
    {"prazo", {u"Prazo", u"Médio"}, "PRAZO_MEDIO", "", 103.4, 6.3},
    {"vendaBruta", {u"Venda", u"Bruta"}, "VENDA_BRUTA", "#,0.00;-#,0.00", 110.6, 16.9},
    {"frete", {u"Frete"}, "FRETE", "#,0.000;-#,0.000", 128.1, 12.2},
    {"comissao", {u"Comissão"}, "COMISSAO", "#,0.000;-#,0.000", 140.8, 11.1},
    {"icms", {u"ICMS"}, "ICMS", "#,0.00;-#,0.00", 152.4, 11.4},
    {"pisCofins", {u"PIS/COFINS"}, "PIS_COFINS", "#,0.00;-#,0.00", 164.3, 12.2},
    {"stIpi", {u"ST/IPI"}, "STIPI", "#,0.00;-#,0.00", 177.5, 11.1},
    {"desconto", {u"Descontos"}, "DESCONTO", "#,0.00;-#,0.00", 189.7, 12.7},
    {"acrescimo", {u"Acréscimo"}, "DESPESAS_ACESSORIAS", "#,0.00;-#,0.00", 203.7, 13.5},
    {"vendaLiquida", {u"Valor Total", u"Venda", u"Líquida"}, "TOTAL_VENDA_LIQUIDA", "#,0.00;-#,0.00", 218.3, 14.6},
    {"custo", {u"Custo", u"Unitário"}, "CUSTO", "#,0.000;-#,0.000", 233.9, 10.6},
    {"custoTotal", {u"Custo", u"Total"}, "CUSTO_TOTAL", "#,0.00;-#,0.00", 245.3, 15.9},
    {"margem", {u"Margem de", u"Contribuição"}, "APURACAO", "#,0.00;-#,0.00", 263.0, 12.2},
    {"perc", {u"%"}, "PERC_LIQUIDO_ITEM", "#,0.00;-#,0.00", 277.0, 6.6},
};

// A change of one column of a set: its box, alignment or headings.
struct Change {
    const char* key;
    double left = -1;   // -1 keeps the base value
    double width = -1;
    // Held as an int because Align has no spare value for "unchanged"; tables write
    // int(Align::Left), since a scoped enum doesn't convert by itself.
    int align = -1;     // an Align, -1 keeps it
    const char16_t* heading[3] = {};  // empty keeps the base headings
};

// Edits the columns in place, in the order of the changes. A change whose key isn't in the set
// does nothing and raises no error, unlike columnOf, so a mistyped key shows up only as a column
// that stays where it was.
void applyChanges(std::vector<Column>& columns, std::span<const Change> changes)
{
    for (const Change& c : changes)
        for (Column& column : columns)
            if (std::strcmp(column.key, c.key) == 0) {
                // Zero is a real position, the band's left edge, so only negative values mean
                // "keep": {"codigo", 0, 9.8} moves the code from 0.3 to 0.
                if (c.left >= 0)
                    column.left = c.left;
                if (c.width >= 0)
                    column.width = c.width;
                if (c.align >= 0)
                    column.align = Align(c.align);
                // The first line decides for all three. A one-line change such as {u"Bruta"} over
                // "Venda" / "Bruta" also writes nullptr to the other two lines, so nothing of the
                // old heading remains.
                if (c.heading[0])
                    for (int i = 0; i < 3; ++i)
                        column.heading[i] = c.heading[i];
            }
}

// With the document column gone, the description can run from 10.3 to 46.3, past the 41.3 where
// the document number began in the analytic set.
const Change kSintetico[] = {
    {"codigo", 0, 9.8},
    {"descricao", 10.3, 36.0},
    {"desconto", -1, -1, -1, {u"Desconto"}},
};

// Differs from the other synthetic set in its wider code box, 0 to 11.4 and left-aligned, which
// pushes the description's left edge to 11.9.
const Change kSinteticoCliente[] = {
    {"codigo", 0, 11.4, int(Align::Left)},
    {"descricao", 11.9, 34.7},
    {"desconto", -1, -1, -1, {u"Desconto"}},
};

// The returns detail line, in the order of the set, with the headings of the synthetic
// child report; the other sets change boxes and headings below.
const char* const kReturnsKeys[] = {
    "codigo", "descricao", "qtde", "peso", "pesoMedio", "moeda", "preco", "vendaBruta", "frete",
    "comissao", "icms", "pisCofins", "stIpi", "acrescimo", "vendaLiquida", "custo", "custoTotal",
};

// Laid over every returns set first; the tables of the DevAnalitico and DevSintetico boxes put
// "Acréscimo" back afterwards.
const Change kReturnsHeadings[] = {
    {"acrescimo", -1, -1, -1, {u"Despesas", u"Acessórias"}},
};

// Child reports: under the sales columns of their layout, the description over the free
// document column.
const Change kChildDescription[] = {
    {"descricao", -1, 53.8 - 10.6},
};
// The subtracted number must equal the description's left edge in the matching sales set: here
// 10.3 gives a width of 43.5 and a right edge at 53.8, just short of the quantity at 54.5. If that
// left edge moves, this width has to follow.
const Change kChildSinteticoDescription[] = {
    {"descricao", -1, 53.8 - 10.3},
};
const Change kChildSinteticoClienteDescription[] = {
    {"descricao", -1, 53.8 - 11.9},
};

// The same words as the sales headings with their order of lines changed; the two synthetic child
// sets keep the sales order.
const Change kChildAnaliticoHeadings[] = {
    {"vendaLiquida", -1, -1, -1, {u"Valor Total", u"Líquida", u"Venda"}},
    {"custo", -1, -1, -1, {u"Unitário", u"Custo"}},
    {"custoTotal", -1, -1, -1, {u"Total", u"Custo"}},
};

// Gives a box to all 17 returns columns, so no position of the sales table survives here; only
// fields, formats, alignment and the headings not named below come from it. A key added to
// kReturnsKeys needs a box here and in kDevSintetico too, or it prints at its sales position.
const Change kDevAnalitico[] = {
    {"codigo", 0, 9.8},
    {"descricao", 10.3, 36.0},
    {"qtde", 48.7, 10.8},
    {"peso", 60.6, 16.7},
    {"pesoMedio", 78.1, 12.2},
    {"moeda", 91.3, 12.2},
    {"preco", 104.2, 12.2},
    {"vendaBruta", 117.2, 16.9},
    {"frete", 134.4, 12.2},
    {"comissao", 146.8, 14.3},
    {"icms", 161.4, 14.3},
    {"pisCofins", 177.0, 11.9},
    {"stIpi", 190.0, 10.1},
    {"acrescimo", 214.3, 14.6, -1, {u"Acréscimo"}},
    {"vendaLiquida", 230.2, 15.3},
    {"custo", 250.8, 6.9, -1, {u"Unitário", u"Custo"}},
    {"custoTotal", 259.3, 12.2, -1, {u"Total", u"Custo"}},
};

// Boxes for both synthetic returns layouts; the by-client one then shifts only its currency
// column.
const Change kDevSintetico[] = {
    {"codigo", 0, 9.8},
    {"descricao", 10.8, 41.5},
    {"qtde", 54.2, 10.8},
    {"peso", 66.1, 16.7},
    {"pesoMedio", 83.6, 12.2},
    {"moeda", 97.4, 6.6},
    {"preco", 106.1, 12.2},
    {"vendaBruta", 119.1, 16.9},
    {"frete", 136.5, 12.2},
    {"comissao", 149.0, 14.3},
    {"icms", 163.5, 14.3},
    {"pisCofins", 179.4, 11.9},
    {"stIpi", 192.6, 10.1},
    {"acrescimo", 216.7, 10.1, -1, {u"Acréscimo"}},
    {"vendaLiquida", 227.8, 15.3},
    {"custo", 245.0, 10.3},
    {"custoTotal", 256.9, 12.7},
};

// The synthetic returns layout heads its gross sales with one line.
const Change kDevSinteticoGross[] = {
    {"vendaBruta", -1, -1, -1, {u"Bruta"}},
};

// The width stays 6.6, so the column covers 99.0 to 105.6 and still ends before the price at
// 106.1.
const Change kDevSinteticoClienteCurrency[] = {
    {"moeda", 99.0},
};

// Copies the 17 returns columns out of a sales set in the order of kReturnsKeys. The copies hold
// pointers to string literals, so they stay valid after the sales vector, often a temporary, is
// gone.
std::vector<Column> returnsFrom(const std::vector<Column>& sales)
{
    std::vector<Column> out;
    // Each key must exist in the set passed in, or columnOf throws. The synthetic sets qualify
    // because the one column they drop, the document, isn't a returns key.
    for (const char* key : kReturnsKeys)
        out.push_back(columnOf(sales, key));
    applyChanges(out, kReturnsHeadings);
    return out;
}

// Product code, description, currency, unit price and unit cost have no entry, as adding them up
// would mean nothing. The keys must be among kReturnsKeys for a value to find its column.
const Aggregate kAggregates[] = {
    {"qtde", "QUANTIDADE", report::CalcKind::Sum},
    {"peso", "PESO", report::CalcKind::Sum},
    {"pesoMedio", "PESO_MEDIO", report::CalcKind::Average},
    {"vendaBruta", "VENDA_BRUTA", report::CalcKind::Sum},
    {"frete", "FRETE", report::CalcKind::Sum},
    {"comissao", "COMISSAO", report::CalcKind::Sum},
    {"icms", "ICMS", report::CalcKind::Sum},
    {"pisCofins", "PIS_COFINS", report::CalcKind::Sum},
    {"stIpi", "STIPI", report::CalcKind::Sum},
    {"acrescimo", "DESPESAS_ACESSORIAS", report::CalcKind::Sum},
    {"vendaLiquida", "VENDA_LIQUIDA", report::CalcKind::Sum},
    {"custoTotal", "CUSTO_TOTAL", report::CalcKind::Sum},
};

// Values of these rows are set by name: "@empresa", "@linha", "@tabela" by the run, "@matriz"
// and "@moeda" at print start, "@periodo" holds the two period dates.
const HeaderRow kLeft[] = {
    {"CapEmpresa", u"Empresa:", "@empresa", nullptr, u"<Todas>"},
    {"CapAgente", u"Agente:", "TxtAgente", "P_CODIGO_REPRESENTANTE", nullptr},
    {"CapMatriz", u"Matriz:", "@matriz", nullptr, u"<Todas>"},
    {"CapCliente", u"Cliente:", "TxtCliente", "P_CODIGO_CLIENTE", nullptr},
    {"CapPedido", u"Pedido:", "TxtPedido", "P_SEQUENCIAL_PEDIDO", nullptr},
    {"CapLinha", u"Linha:", "@linha", nullptr, u"<Todos>"},
    {"CapProduto", u"Produto:", "TxtProduto", "P_CODIGO_PRODUTO", nullptr},
};

// Rows with the same index in both header tables share a height, 25.9 + index * 3.3: "Tabela
// Preço", index 6, stands at 45.7 beside "Produto". Inserting a row moves those after it out of
// step with the other side.
const HeaderRow kRight[] = {
    {"CapAlmoxarifado", u"Almoxarifado Custo:", "TxtAlmoxarifado", "P_CODIGO_ALMOXARIFADO", nullptr},
    {"CapPeriodo", u"Período:", "@periodo", nullptr, nullptr},
    {"CapMoeda", u"Moeda convertida:", "@moeda", nullptr, u"P_MOEDA"},
    {"CapRegiao", u"Região Venda:", "TxtRegiao", "P_REGIAO_VENDA", nullptr},
    {"CapCategoria", u"Categoria Pedido:", "TxtCategoria", "P_CATEGORIA_PEDIDO", nullptr},
    {"CapTipoCliente", u"Tipo Cliente:", "TxtTipoCliente", "P_TIPO_CLIENTE", nullptr},
    {"CapTabelaPreco", u"Tabela Preço:", "@tabela", nullptr, u"<Todas>"},
};

// Each cell reaches a little past the left edge of the next, so neighbouring borders overlap
// without a gap: the first ends at 54.5 and the second starts at 54.2. Keep that when changing a
// width. The average column isn't summed, since a sum of averages has no meaning.
const GridColumn kGrid[] = {
    {"linha", u"Linha Produto", "DESCRICAO_LINHA", "", 0, 54.5, false},
    {"moeda", u"Moeda", "CIFRA_CONVERSAO", "", 54.2, 9.0, false},
    {"qtdeFat", u"Qtde", "QUANTIDADE_FAT", "#,0;-#,0", 62.9, 11.6, true},
    {"pesoFat", u"Peso", "PESO_FAT", "#,0.000;-#,0.000", 74.3, 18.0, true},
    {"brutaFat", u"Venda Bruta", "TOTAL_VENDA_BRUTA_FAT", "#,0.00;-#,0.00", 92.0, 23.3, true},
    {"liquidaFat", u"Venda Líquida", "TOTAL_VENDA_FAT", "#,0.00;-#,0.00", 115.0, 23.5, true},
    {"qtdeDev", u"Qtde", "QUANTIDADE_DEV", "#,0;-#,0", 138.3, 12.4, true},
    {"pesoDev", u"Peso", "PESO_DEV", "#,0.000;-#,0.000", 150.6, 14.8, true},
    {"brutaDev", u"Valor Bruto", "TOTAL_VENDA_BRUTA_DEV", "#,0.00;-#,0.00", 165.2, 15.9, true},
    {"liquidaDev", u"Valor Líquido", "TOTAL_VENDA_DEV", "#,0.00;-#,0.00", 180.7, 18.4, true},
    {"qtdeLiq", u"Qtde", "QUANTIDADE_LIQUIDA", "#,0;-#,0", 199.0, 10.8, true},
    {"pesoLiq", u"Peso", "PESO_LIQUIDO", "#,0.000;-#,0.000", 209.5, 16.7, true},
    {"brutaLiq", u"Total Bruto", "TOTAL_VENDA_BRUTA", "#,0.00;-#,0.00", 225.9, 19.3, true},
    {"liquidaLiq", u"Total Líquido", "TOTAL_VENDA_LIQUIDA", "#,0.00;-#,0.00", 245.0, 19.6, true},
    {"medio", u"Médio Bruto", "TOTAL_MEDIO_BRUTO", "#,0.00;-#,0.00", 264.4, 20.4, false},
};

// The edges repeat positions of kGrid: 62.9, 138.3 and 199.0 are the left edges of the three
// quantity columns, and 284.8 is the right edge of the last column (264.4 + 20.4). Moving those
// columns means moving these as well.
const GridBlock kBlocks[] = {
    {u"(+) Faturamento", 62.9, 138.3},
    {u"(-) Devolução/Bonificação", 138.3, 199.0},
    {u"(=) Total", 199.0, 284.8},
};

}  // namespace

// Gives the horizontal flag only; a caller that wants vertical alignment has to add it.
Qt::Alignment qtAlignment(Align align)
{
    switch (align) {
    case Align::Left:
        return Qt::AlignLeft;
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enum.
        break;
    }
    return Qt::AlignRight;
}

std::span<const Column> salesColumns() { return kSales; }

// Returns a fresh copy on each call, so callers may change it without touching the base table.
std::vector<Column> salesColumnsOf(SalesSet set)
{
    std::vector<Column> out(std::begin(kSales), std::end(kSales));
    if (set == SalesSet::Analitico)
        return out;
    // Compares text, not pointers, because equal literals aren't guaranteed to share an address.
    std::erase_if(out, [](const Column& c) { return std::strcmp(c.key, "documento") == 0; });
    applyChanges(out, set == SalesSet::Sintetico ? std::span<const Change>(kSintetico) : std::span<const Change>(kSinteticoCliente));
    return out;
}

// Child sets start from the sales set they print under, so their columns line up with it. The
// three Dev sets start from the analytic one and replace every box.
std::vector<Column> returnsColumnsOf(ReturnsSet set)
{
    std::vector<Column> out;
    switch (set) {
    case ReturnsSet::ChildAnalitico:
        out = returnsFrom(salesColumnsOf(SalesSet::Analitico));
        applyChanges(out, kChildDescription);
        // Touches headings only, while the table before it touches a width only, so these two
        // could swap places; both must follow returnsFrom, which builds the set.
        applyChanges(out, kChildAnaliticoHeadings);
        break;
    case ReturnsSet::ChildSintetico:
        out = returnsFrom(salesColumnsOf(SalesSet::Sintetico));
        applyChanges(out, kChildSinteticoDescription);
        break;
    case ReturnsSet::ChildSinteticoCliente:
        out = returnsFrom(salesColumnsOf(SalesSet::SinteticoCliente));
        applyChanges(out, kChildSinteticoClienteDescription);
        break;
    case ReturnsSet::DevAnalitico:
        out = returnsFrom(salesColumnsOf(SalesSet::Analitico));
        applyChanges(out, kDevAnalitico);
        break;
    case ReturnsSet::DevSintetico:
        out = returnsFrom(salesColumnsOf(SalesSet::Analitico));
        applyChanges(out, kDevSintetico);
        // Has to come after returnsFrom, whose copy brings the two-line "Venda" / "Bruta"; the
        // by-client set skips this step and keeps both lines.
        applyChanges(out, kDevSinteticoGross);
        break;
    case ReturnsSet::DevSinteticoCliente:
        out = returnsFrom(salesColumnsOf(SalesSet::Analitico));
        applyChanges(out, kDevSintetico);
        applyChanges(out, kDevSinteticoClienteCurrency);
        break;
    }
    return out;
}

// Returns a reference into the caller's vector, valid only while that vector lives and isn't
// resized; copy the column when the set is a temporary.
const Column& columnOf(const std::vector<Column>& columns, const char* key)
{
    for (const Column& c : columns)
        if (std::strcmp(c.key, key) == 0)
            return c;
    throw report::LayoutError(QStringLiteral("no column %1").arg(QLatin1String(key)));
}

std::span<const Aggregate> returnsAggregates() { return kAggregates; }
std::span<const HeaderRow> headerLeftRows() { return kLeft; }
std::span<const HeaderRow> headerRightRows() { return kRight; }
std::span<const GridColumn> gridColumns() { return kGrid; }
std::span<const GridBlock> gridBlocks() { return kBlocks; }

}  // namespace quira::layouts
