/*
 * Builds the shared pieces of a statement layout by walking tables of rows, columns, totals and
 * grid cells and turning their entries into labels, fields and shapes on the band or container
 * passed in. Positions come from the caller's top and the column's left and width, so headings,
 * detail line, totals and aggregates line up only when they are given the same column table. Keys
 * and @-markers in the tables select the special cases. The functions keep no state between calls;
 * the few elements that are written later go back to the caller as pointers or references.
 */
#include "statement/layouts/layout_parts.h"

#include <cstring>

namespace quira::layouts {

namespace {

QString name(const QString& prefix, const QString& role) { return prefix + QLatin1Char('_') + role; }

// A missing table string gives a null QString, so the element that shows it is still added, only
// without text.
QString text(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

constexpr QRgb kTransparent = qRgba(0, 0, 0, 0);
constexpr double kCellBorder = 0.5;  // points

// Scans a list that ends in nullptr and compares characters, not pointers. A null list counts as
// empty, which the default smallKeys of HeadingStyle relies on.
bool listed(const char* const* keys, const char* key)
{
    for (; keys && *keys; ++keys)
        if (std::strcmp(*keys, key) == 0)
            return true;
    return false;
}

// A label that keeps to its box: longer captions are cut at the box's width, not printed
// over their neighbours.
report::Label& boxedLabel(report::Container& c, const QString& n, QRectF box, const QString& caption,
                          const report::Font& font)
{
    report::Label& l = c.addLabel(n, box, caption, font);
    l.wordWrap = true;
    return l;
}

}  // namespace

report::Line& addRule(report::Container& c, const QString& n, double top, double left, double width, double weight)
{
    // The box is 0.3 high whatever the weight. addHeadings adds the same 0.3 to report its bottom,
    // so the two change together.
    return c.addLine(n, {left, top, width, 0.3}, weight);
}

// Walks two row tables. An entry with a field becomes a data text; one without is told apart by
// the @-marker in valueName, which picks the element's name and the handle to fill. A marker that
// matches no branch gets its caption alone, and its handle stays null.
HeaderHandles addHeaderBlock(report::Band& band, const QString& prefix, const RunLabels& labels)
{
    HeaderHandles h;
    h.logo = &band.addImage(name(prefix, QStringLiteral("Logo")), {3.2, 0.8, 37.6, 23.5});
    const double titleWidth = 170;
    // Placed from its right edge: 283.6 - 170 puts the left side at 113.6, so another titleWidth
    // moves the left side only.
    band.addLabel(name(prefix, QStringLiteral("Titulo")), {283.6 - titleWidth, 15.9, titleWidth, 7.0},
                  QStringLiteral("Demonstrativo de Resultado de Venda"), arial(16, true), Qt::AlignRight);
    addRule(band, name(prefix, QStringLiteral("RegTitulo")), 24.9);

    const report::Font captionFont = arial(7, false, true);
    const report::Font valueFont = arial(7, true);
    auto rowTop = [](int i) { return kHeaderRowTop + i * kHeaderRowStep; };

    int i = 0;
    for (const HeaderRow& row : headerLeftRows()) {
        // The counter advances for each entry whatever it yields, so an entry's position in the
        // table decides its row.
        const double top = rowTop(i++);
        const double captionWidth = 22.0;
        band.addLabel(name(prefix, QLatin1String(row.captionName)),
                      {kLeftCaptionRight - captionWidth, top, captionWidth, kHeaderRowHeight}, text(row.caption),
                      captionFont, Qt::AlignRight);
        const QRectF box(kLeftValueLeft, top, kLeftValueWidth, kHeaderRowHeight);
        const QString value = QLatin1String(row.valueName);
        if (row.field)
            band.addText(name(prefix, value), box, nullptr, QLatin1String(row.field), {}, valueFont);
        else if (value == QLatin1String("@empresa"))
            h.companies = &boxedLabel(band, QLatin1String(labels.empresa), box, text(row.designText), valueFont);
        else if (value == QLatin1String("@matriz"))
            h.headOffice = &boxedLabel(band, name(prefix, QStringLiteral("Matriz")), box, text(row.designText), valueFont);
        else if (value == QLatin1String("@linha"))
            // The product-line list is long: a smaller font over most of the row.
            h.productLines = &boxedLabel(band, QLatin1String(labels.linha), {kLeftValueLeft, top + 0.3, 120.0, kHeaderRowHeight},
                       text(row.designText), arial(6, true));
    }

    // The right-hand table starts again at row 0, so entries with the same index in both tables
    // share a top.
    i = 0;
    for (const HeaderRow& row : headerRightRows()) {
        const double top = rowTop(i++);
        const double captionWidth = 30.0;
        const QRectF captionBox(kRightCaptionRight - captionWidth, top, captionWidth, kHeaderRowHeight);
        const QRectF box(kRightValueLeft, top, kRightValueWidth, kHeaderRowHeight);
        const QString value = QLatin1String(row.valueName);
        // For @moeda the row's captionName is ignored: the caption is handed out through the
        // handles and has a fixed role of its own.
        const QString captionName =
            value == QLatin1String("@moeda") ? name(prefix, QStringLiteral("CapMoeda")) : name(prefix, QLatin1String(row.captionName));
        report::Label& caption = band.addLabel(captionName, captionBox, text(row.caption), captionFont, Qt::AlignRight);
        if (row.field) {
            band.addText(name(prefix, value), box, nullptr, QLatin1String(row.field), {}, valueFont);
        } else if (value == QLatin1String("@periodo")) {
            // dd/mm/yyyy in Arial 7 bold is 12.4 mm wide.
            band.addText(name(prefix, QStringLiteral("TxtDataInicial")), {kRightValueLeft, top, 13.0, kHeaderRowHeight},
                         nullptr, QStringLiteral("P_DATA_INICIAL"), kDate, valueFont);
            // Three elements share the value row by fixed offsets, not by kRightValueWidth: the
            // first date takes 13.0, the "a" the next 3.0, and the second date runs from 16.3 to
            // 30.8. Widening one means shifting those after it.
            band.addLabel(name(prefix, QStringLiteral("LblPeriodoA")), {kRightValueLeft + 13.0, top, 3.0, kHeaderRowHeight},
                          QStringLiteral("a"), valueFont, Qt::AlignHCenter);
            band.addText(name(prefix, QStringLiteral("TxtDataFinal")), {kRightValueLeft + 16.3, top, 14.5, kHeaderRowHeight},
                         nullptr, QStringLiteral("P_DATA_FINAL"), kDate, valueFont);
        } else if (value == QLatin1String("@moeda")) {
            h.currencyCaption = &caption;
            h.currency = &boxedLabel(band, name(prefix, QStringLiteral("Moeda")), box, text(row.designText), valueFont);
        } else if (value == QLatin1String("@tabela")) {
            h.priceTables = &boxedLabel(band, QLatin1String(labels.tabela), box, text(row.designText), valueFont);
        }
    }

    // Category check boxes on the "Produto:" row.
    const double top = rowTop(6);
    const report::Font boxFont = arial(7);
    // Row 6 is fixed above, not looked up, so a reordered left table would leave the check boxes
    // on the wrong row. Each caption starts 0.5 after its box: 109.7 + 2.8 = 112.5, and the text
    // begins at 113.0.
    h.salesCheck = &band.addCheckBox(name(prefix, QStringLiteral("ChkVendas")), {109.7, top + 0.1, 2.8, 2.8});
    band.addLabel(name(prefix, QStringLiteral("LblVendas")), {113.0, top, 11.0, kHeaderRowHeight}, QStringLiteral("Vendas"), boxFont);
    h.transferCheck = &band.addCheckBox(name(prefix, QStringLiteral("ChkTransferencia")), {125.0, top + 0.1, 2.8, 2.8});
    band.addLabel(name(prefix, QStringLiteral("LblTransferencia")), {128.3, top, 18.0, kHeaderRowHeight},
                  QStringLiteral("Transferência"), boxFont);

    // Report code.
    const QRectF code(kPageWidth - 15.9, 44.0, 15.9, 5.3);
    // The grey box and the code's text use the same rectangle, which ends at the page's right
    // edge, so a change to it moves both.
    report::Shape& box = band.addShape(name(prefix, QStringLiteral("CaixaCodigo")), code, qRgb(0xEE, 0xEE, 0xEE));
    box.penWidth = 0;
    band.addLabel(name(prefix, QStringLiteral("Codigo")), code, QStringLiteral("VEN50"), arial(11, true),
                  Qt::AlignHCenter | Qt::AlignVCenter);
    return h;
}

// Everything stands at a fixed left except the user name, which the caller places with userLeft.
// That field sizes itself to its text, so userLeft has to leave room before the print-date caption
// at 187.1.
report::Label& addPageFooter(report::Report& r, const QString& prefix, report::Pipeline* main, double userLeft,
                   const QString& productLabel)
{
    report::Band& f = r.pageFooter(5.8);
    addRule(f, name(prefix, QStringLiteral("RegRodape")), 0);
    const report::Font font = arial(8);
    report::Font verdana = font;
    verdana.family = QStringLiteral("Verdana");
    report::Label& product = f.addLabel(name(prefix, QStringLiteral("Produto")), {0, 1.2, 80, 3.6}, productLabel, verdana);
    report::DBText& user = f.addText(name(prefix, QStringLiteral("Usuario")), {userLeft, 1.2, 40, 3.6}, main,
                                     QStringLiteral("USUARIO"), {}, font);
    user.autoSize = true;
    f.addLabel(name(prefix, QStringLiteral("LblEmissao")), {187.1, 1.2, 12.5, 3.6}, QStringLiteral("Emissão:"), font);
    f.addSystemVariable(name(prefix, QStringLiteral("Emissao")), {199.8, 1.2, 26, 3.6}, report::SystemKind::PrintDateTime,
                        QStringLiteral("dd/mm/yyyy hh:nn"), font);
    f.addLabel(name(prefix, QStringLiteral("LblPagina")), {262.2, 1.2, 11, 3.6}, QStringLiteral("Página:"), font);
    // The width is what remains up to the page's edge, so the right-aligned number ends at
    // kPageWidth.
    f.addSystemVariable(name(prefix, QStringLiteral("Pagina")), {273.3, 1.2, kPageWidth - 273.3, 3.6},
                        report::SystemKind::PageNumber, {}, font, Qt::AlignRight);
    return product;
}

// The rows and the rule all derive from top and rowHeight. With the default 2.6 the rule lies at
// top + 3 * 2.6 + 0.2 = top + 8.0, and the returned bottom is top + 8.3.
Headings addHeadings(report::Container& c, const std::vector<Column>& columns, double top, const QString& prefix,
                   const CurrencyNames& currency, const HeadingStyle& style)
{
    Headings made;
    const double h = style.rowHeight;
    const double ruleTop = top + 3 * h + 0.2;
    // The description's right edge is found in a pass of its own, because the main loop needs it
    // as soon as it meets the codigo column, wherever descricao stands in the table. A table with
    // codigo therefore needs descricao too: the width of "Produto" is measured to that edge.
    double descriptionRight = 0;
    for (const Column& col : columns)
        if (std::strcmp(col.key, "descricao") == 0)
            descriptionRight = col.left + col.width;

    for (const Column& col : columns) {
        const QString key = QLatin1String(col.key);
        if (key == QLatin1String("descricao"))
            continue;
        if (key == QLatin1String("codigo")) {
            const double width = descriptionRight - col.left;
            // The label is 0.4 taller than a heading line and grows upwards: it starts at top + 2
            // * h - 0.4 and still ends at top + 3 * h, level with the other headings. Only the
            // first heading string of the column is used.
            c.addLabel(name(prefix, QStringLiteral("CabProduto")), {col.left, top + 2 * h - 0.4, width, h + 0.4},
                       text(col.heading[0]), style.produto);
            addRule(c, name(prefix, QStringLiteral("RegProduto")), ruleTop, col.left, width);
            continue;
        }
        // Counts strings up to the first null, three at most, so a heading's strings must be
        // filled from index 0 without gaps.
        int lines = 0;
        while (lines < 3 && col.heading[lines])
            ++lines;
        const report::Font& font = listed(style.smallKeys, col.key) ? style.small : style.font;
        const bool isCurrency = key == QLatin1String("moeda");
        for (int i = 0; i < lines; ++i) {
            QString n = name(prefix, QStringLiteral("Cab%1%2").arg(key).arg(i));
            if (isCurrency)
                n = QLatin1String(i == 0 ? currency.upper : currency.lower);
            report::Label& l = c.addLabel(n, {col.left, top + (3 - lines + i) * h, col.width, h},
                                          text(col.heading[i]), font, Qt::AlignHCenter | Qt::AlignBottom);
            // The upper line of the currency column shows only with the price tables.
            if (isCurrency && i == 0)
                l.visible = false;
            // Any line after the first counts as the lower one, in its name as in its handle,
            // which suits a heading of two lines. A single line would be taken for the upper one
            // and stay hidden.
            if (isCurrency)
                (i == 0 ? made.currency.upper : made.currency.lower) = &l;
            if (key == QLatin1String("icms") && i == 0)
                made.icms = &l;
        }
        addRule(c, name(prefix, QStringLiteral("Reg%1").arg(key)), ruleTop, col.left, col.width);
    }
    made.bottom = ruleTop + 0.3;
    return made;
}

report::DBText* addDetailFields(report::Band& band, const std::vector<Column>& columns, const QString& prefix,
                     const CurrencyNames& currency, const report::Font& font, std::span<const Total> formats)
{
    band.stretch = true;
    report::DBText* currencyText = nullptr;
    for (const Column& col : columns) {
        QString format = QLatin1String(col.format);
        // An override needs a matching key and a format of its own; an entry with a null format
        // leaves the column's in place. The loop does not stop at a match, so of two entries for
        // one key the later wins.
        for (const Total& f : formats)
            if (std::strcmp(f.key, col.key) == 0 && f.format)
                format = QLatin1String(f.format);
        const QString key = QLatin1String(col.key);
        const QString n = key == QLatin1String("moeda") ? QString(QLatin1String(currency.text))
                                                        : name(prefix, QStringLiteral("Txt%1").arg(key));
        report::DBText& t = band.addText(n, {col.left, 0.4, col.width, 2.9}, nullptr, QLatin1String(col.field),
                                         format, font, qtAlignment(col.align));
        if (key == QLatin1String("descricao")) {
            t.wordWrap = true;
            t.stretch = true;
        } else {
            // These columns do not grow downwards as the description does: a value too wide for
            // its column is set smaller to fit.
            t.shrinkToFit = true;
        }
        if (key == QLatin1String("moeda"))
            currencyText = &t;
    }
    return currencyText;
}

// Each value is named after its field, so rows that total the same fields need different prefixes
// to keep their names apart. Values are right-aligned whatever the column's own alignment.
void addTotalsRow(report::Container& c, const std::vector<Column>& columns, double top, const QString& prefix,
                  const QString& captionName, const QString& caption, std::span<const Total> totals,
                  report::Pipeline* pipeline, const report::Font& font, double captionLeft,
                  const report::Font& captionFont)
{
    // Only a null caption leaves the label out; an empty string that is not null still adds one.
    if (!caption.isNull())
        c.addLabel(captionName, {captionLeft, top, 42.0, 3.2}, caption, captionFont);
    for (const Total& t : totals) {
        // The key finds the column whose left and width the value takes over, so the totals follow
        // a column that is moved in the table.
        const Column& col = columnOf(columns, t.key);
        const QString format = QLatin1String(t.format ? t.format : col.format);
        // Totals sit on the caption's baseline row, a little lower than its top.
        c.addText(name(prefix, QLatin1String(t.field)), {col.left, top + 0.6, col.width, 2.6}, pipeline,
                  QLatin1String(t.field), format, font, Qt::AlignRight)
            .shrinkToFit = true;
    }
}

void addAggregates(report::Container& c, const std::vector<Column>& columns, double top, const QString& prefix,
                   report::Pipeline* pipeline, report::Group* reset, const report::Font& font,
                   const std::function<QString(const Column&)>& format)
{
    for (const Aggregate& a : returnsAggregates()) {
        const Column& col = columnOf(columns, a.key);
        // Two cases fall back to the column's format: no function was passed, as an empty
        // std::function tests false, or the function returned an empty string for this column.
        QString f = format ? format(col) : QString();
        if (f.isEmpty())
            f = QLatin1String(col.format);
        // Named after the key, not the field as in addTotalsRow, so two aggregates of one field
        // under different columns keep separate names.
        c.addCalc(name(prefix, QStringLiteral("Soma%1").arg(QLatin1String(a.key))), {col.left, top, col.width, 2.8},
                  a.calc, pipeline, QLatin1String(a.field), reset, f, font, Qt::AlignRight)
            .shrinkToFit = true;
    }
}

void addBar(report::Container& c, const QString& prefix, double top, double height, QRgb fill)
{
    report::Shape& s = c.addShape(name(prefix, QStringLiteral("Faixa")), {0, top, kPageWidth, height}, fill);
    s.penWidth = 0;
}

namespace {

// Used as the width of the title and block rows, which start at 0. The columns bring their own
// positions from gridColumns(), so the last column has to end here for the right borders to meet.
constexpr double kGridRight = 284.8;
constexpr double kGridRow = 4.0;
constexpr double kGridDetail = 3.7;

// Draws only the bordered rectangle; the text is a separate element placed over the same box. The
// default fill is transparent, and the title row is the one that passes a colour.
report::Shape& cell(report::Container& c, const QString& n, QRectF box, QRgb fill = kTransparent)
{
    report::Shape& s = c.addShape(n, box, fill);
    s.penWidth = kCellBorder;
    return s;
}

// Text inside a cell, clear of its borders.
QRectF inside(QRectF box) { return box.adjusted(0.8, 0, -0.8, 0); }

}  // namespace

// Stacks the rows by height: 4.5 for the title, then 4.0 each for blocks and headings, so the
// returned bottom is top + 12.5.
double addGridHeading(report::Container& c, const QString& prefix, double top)
{
    const QRectF title(0, top, kGridRight, 4.5);
    cell(c, name(prefix, QStringLiteral("GradeTituloCaixa")), title, qRgb(0xE6, 0xE6, 0xE6));
    c.addLabel(name(prefix, QStringLiteral("GradeTitulo")), title, QStringLiteral("Resumo por Linha de Produção"),
               arial(7, true), Qt::AlignHCenter | Qt::AlignVCenter);

    const double blocks = top + 4.5;
    // A frame across the whole row comes before the blocks' own cells, so a stretch that no block
    // covers still has its border.
    cell(c, name(prefix, QStringLiteral("GradeBlocos")), {0, blocks, kGridRight, kGridRow});
    int i = 0;
    for (const GridBlock& b : gridBlocks()) {
        const QRectF box(b.left, blocks, b.right - b.left, kGridRow);
        cell(c, name(prefix, QStringLiteral("GradeBloco%1Caixa").arg(i)), box);
        c.addLabel(name(prefix, QStringLiteral("GradeBloco%1").arg(i)), box, text(b.caption), arial(7, true),
                   Qt::AlignHCenter | Qt::AlignVCenter);
        ++i;
    }

    const double headings = blocks + kGridRow;
    for (const GridColumn& g : gridColumns()) {
        const QRectF box(g.left, headings, g.width, kGridRow);
        cell(c, name(prefix, QStringLiteral("GradeCab%1Caixa").arg(QLatin1String(g.key))), box);
        c.addLabel(name(prefix, QStringLiteral("GradeCab%1").arg(QLatin1String(g.key))), box, text(g.heading),
                   arial(7, true), Qt::AlignHCenter | Qt::AlignVCenter);
    }
    return headings + kGridRow;
}

// Cells take the same left and width from gridColumns() as the heading and summary rows, which
// makes the borders run on as continuous columns. They start at the band's top and are kGridDetail
// high, so a band of that height leaves no gap between rows.
void addGridDetail(report::Band& band, const QString& prefix)
{
    for (const GridColumn& g : gridColumns()) {
        const QRectF box(g.left, 0, g.width, kGridDetail);
        const QString key = QLatin1String(g.key);
        cell(band, name(prefix, QStringLiteral("GradeTxt%1Caixa").arg(key)), box);
        const bool isLine = key == QLatin1String("linha");
        const bool isCurrency = key == QLatin1String("moeda");
        const Qt::Alignment align = isLine ? Qt::AlignLeft : isCurrency ? Qt::AlignHCenter : Qt::AlignRight;
        // The inset takes 0.8 off each side, so a cell 20 wide leaves 18.4 for its text. The
        // line's name keeps its type size, while the currency and the figures shrink to fit.
        band.addText(name(prefix, QStringLiteral("GradeTxt%1").arg(key)), inside(box), nullptr, QLatin1String(g.field),
                     QLatin1String(g.format), arial(isCurrency ? 5 : 7), align | Qt::AlignVCenter)
            .shrinkToFit = !isLine;
    }
}

void addGridSummary(report::Band& band, const QString& prefix)
{
    for (const GridColumn& g : gridColumns()) {
        const QRectF box(g.left, 0, g.width, kGridDetail);
        const QString key = QLatin1String(g.key);
        // The cell is drawn for each column, with or without a value, so the summary row has no
        // holes in its border.
        cell(band, name(prefix, QStringLiteral("GradeSoma%1Caixa").arg(key)), box);
        const QString n = name(prefix, QStringLiteral("GradeSoma%1").arg(key));
        const Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter;
        if (g.sum)
            band.addCalc(n, inside(box), report::CalcKind::Sum, nullptr, QLatin1String(g.field), nullptr,
                         QLatin1String(g.format), arial(7, true), align)
                .shrinkToFit = true;
        else if (key == QLatin1String("medio"))
            band.addText(n, inside(box), nullptr, QStringLiteral("TOTAL_MEDIO_BRUTO_GERAL"), QLatin1String(g.format),
                         arial(7, true), align)
                .shrinkToFit = true;
    }
}

}  // namespace quira::layouts
