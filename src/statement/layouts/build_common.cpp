// The pieces the statement layouts' builders share: the report itself, the header band, the
// returns title, bars, the net line and the returns aggregates.
#include "statement/layouts/layouts_impl.h"

namespace quira {

// Creates a report with the page setup, pipelines, main query and page footer the layouts share,
// and stores it under its id. The reference returned is to the stored report, which another call
// for the same id would replace.
Report& StatementLayouts::Impl::make(StatementLayoutId id, int passes, const char* mainQuery, double userLeft)
{
    auto r = std::make_unique<Report>(statementLayoutName(id));
    r->page.paper = report::Paper::A4;
    r->page.orientation = report::Orientation::Landscape;
    r->page.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->passes = 1;  // `passes`: as drawn; one gives the same pages (see statement_layouts.cpp)
    r->allowPrintToFile = passes == 2;
    r->documentTitle = QStringLiteral("Demonstrativo de Resultado de Venda");
    // kPipelines and sources are read with the same index, so their orders must match or a name
    // would get another query's rows. The loop has to run before the lookup of mainQuery below.
    for (size_t i = 0; i < std::size(kPipelines); ++i)
        r->addPipeline(QLatin1String(kPipelines[i]), sources[i].get());
    Pipeline& main = r->pipelineByName(QLatin1String(mainQuery));
    r->setPipeline(&main);
    handlesOf(id).productLabel = &addPageFooter(*r, prefixOf(id), &main, userLeft, productLabel);
    // The move passes on ownership and leaves the Report at its address, so main and the label
    // pointer taken above stay valid.
    reports[size_t(id)] = std::move(r);
    return *reports[size_t(id)];
}

Band& StatementLayouts::Impl::pageHeader(Report& r, StatementLayoutId id, double height)
{
    Band& band = r.pageHeader(height);
    // kNames is indexed by the enum value, so its entries must keep the order of
    // StatementLayoutId.
    handlesOf(id).header = addHeaderBlock(band, prefixOf(id), kNames[int(id)].run);
    return band;
}

void StatementLayouts::Impl::addReturnsTitle(report::Container& c, const QString& prefix, double top)
{
    report::Shape& s = c.addShape(prefix + QStringLiteral("_FaixaTitulo"), {0, top, kPageWidth, 4.0}, kSilver);
    s.penWidth = 0;
    c.addLabel(prefix + QStringLiteral("_Titulo"), {2.0, top + 0.4, 100, 3.4},
               QStringLiteral("Devoluções / Bonificações"), arial(8, true));
}

void StatementLayouts::Impl::addFieldBar(report::Container& c, const QString& prefix, double top, double height,
                        const QString& caption, double captionWidth, const QString& field, const Font& font,
                        const Font& fieldFont)
{
    addBar(c, prefix, top, height, kLightGrey);
    // Centres the 3.4 high text: in a bar of 5.0 it starts 0.8 below the bar's top.
    const double textTop = top + (height - 3.4) / 2;
    // An empty caption draws no label, but captionWidth still moves the field, so it goes with a
    // width of 0.
    if (!caption.isEmpty())
        c.addLabel(prefix + QStringLiteral("_Cap"), {2.0, textTop, captionWidth, 3.4}, caption, font);
    c.addText(prefix + QStringLiteral("_Txt"), {2.0 + captionWidth, textTop, 200, 3.4}, nullptr, field, {},
              fieldFont);
}

Headings StatementLayouts::Impl::headings(report::Container& c, const std::vector<Column>& columns, double top,
                                          const QString& prefix, const CurrencyNames& currency,
                                          const HeadingStyle& style)
{
    const Headings made = addHeadings(c, columns, top, prefix, currency, style);
    currencyHeadings.push_back(made.currency);
    // The currency heading is recorded for every prefix, the ICMS heading only for those in
    // kTranslatedIcms and only if one was made.
    for (const char* translated : kTranslatedIcms)
        if (made.icms && prefix == QLatin1String(translated))
            icmsHeadings.push_back(made.icms);
    return made;
}

void StatementLayouts::Impl::detailFields(Band& band, const std::vector<Column>& columns, const QString& prefix,
                                          const CurrencyNames& currency, const Font& font,
                                          std::span<const Total> formats)
{
    // Records the row's currency texts; calling addDetailFields directly would leave them out of
    // currencyTexts.
    currencyTexts.push_back(addDetailFields(band, columns, prefix, currency, font, formats));
}

report::Region& StatementLayouts::Impl::addNetRegion(Band& band, report::Element& below, const std::vector<Column>& columns,
                             const QString& prefix, const NetLineElements& e, NetLineHandles& handles)
{
    report::Region& region = band.addRegion(prefix + QStringLiteral("_Liquido"),
                                            {0, below.box.bottom() + 0.5, kPageWidth, 5.2});
    // The box above holds only for the designed height; this link moves the region down as the
    // element above it grows.
    region.shiftRelativeTo = &below;
    addRule(region, prefix + QStringLiteral("_RegLiquido"), 0.3);
    region.addLabel(prefix + QStringLiteral("_LblLiquido"), {10.6, 1.2, 42, 3.2}, QStringLiteral("Total Líquido:"),
                    arial(7, true));
    const Font font = arial(5, true);
    // The quantity is whole; the other figures are exact decimal text.
    auto add = [&](const char* name, const char* key, const QString& format, bool visible) {
        const Column& col = columnOf(columns, key);
        // A comparison of pointers, not of text: it holds because add gets the very pointer kept
        // in e.variables.
        const bool whole = name == e.variables.quantidade;
        Variable& var = region.addVariable(QLatin1String(name), {col.left, 1.8, col.width, 2.6},
                                           whole ? VariableType::Integer : VariableType::String,
                                           format.isEmpty() ? QLatin1String(col.format) : format, font);
        // Hidden variables are still created, so their handles are never null and can be set
        // without a test.
        var.visible = visible;
        var.shrinkToFit = true;
        return &var;
    };
    const NetMeasures<const char*>& v = e.variables;
    // Each member of NetMeasures gets its handle below; one added there without a line here would
    // keep a null handle.
    NetMeasures<Variable*>& h = handles.variables;
    h.quantidade = add(v.quantidade, "qtde", kInteger, true);
    h.peso = add(v.peso, "peso", kThree, true);
    h.pesoMedio = add(v.pesoMedio, "pesoMedio", kTwo, true);
    h.vendaBruta = add(v.vendaBruta, "vendaBruta", kTwo, true);
    h.comissao = add(v.comissao, "comissao", kThree, true);
    h.icms = add(v.icms, "icms", kTwo, true);
    h.pisCofins = add(v.pisCofins, "pisCofins", kTwo, true);
    h.stIpi = add(v.stIpi, "stIpi", kTwo, true);
    h.desconto = add(v.desconto, "desconto", kTwo, e.printsExtras);
    h.acrescimo = add(v.acrescimo, "acrescimo", kTwo, true);
    h.vendaLiquida = add(v.vendaLiquida, "vendaLiquida", kTwo, true);
    h.custoTotal = add(v.custoTotal, "custoTotal", kTwo, true);
    h.margem = add(v.margem, "margem", kTwo, e.printsExtras);
    // Always hidden and placed in the margin column; the percentage that can be seen is the copy
    // in the perc column, shown if printsExtras is set.
    h.percMargem = add(v.percMargem, "margem", kPercent, false);
    handles.percMargemCopia = add(e.percMargemCopia, "perc", kTwo, e.printsExtras);
    return region;
}

}  // namespace quira
