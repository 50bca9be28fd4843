// report-example: a small sales report written to PDF with the report engine.
//
//   report-example [file.pdf]          default: report-example.pdf in the current folder
//
// It shows what a layout uses: a page header with a logo, title, filter captions and column
// headings; two group levels (region, customer) with shaded headers and footers holding
// sums and an average; a detail line; a summary; a page footer with the print date and
// "Página N de M" (two passes). Data are built in, so the tool needs no database.
#include "report/devices.h"
#include "report/layout.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

using namespace report;

namespace {

// Draws a sales report from generated rows and saves it as a PDF. The columns table drives the
// layout: headings, detail texts and totals are placed from its entries, so they line up, and a
// width or format changed there carries through to the bands that use it. sampleRows appends rows
// already grouped by region and customer, the two fields the groups are keyed on. main makes the
// rows first, gives the report a pipeline on them, lets buildLayout fill the bands, and then
// generates and writes the document.
struct Column {
    const char* heading;
    const char* field;
    // Empty for text fields. The number formats with a semicolon give the positive form first and
    // the negative one after it.
    const char* format;
    // In mm from the left of the band; the last column ends at 171 + 26 = 197, just inside width.
    double left, width;
    Qt::Alignment alignment;
};

// One row per column: heading, field, format and place in mm.
const Column columns[] = {
    {"Produto", "PRODUTO", "", 0, 16, Qt::AlignLeft},
    {"Descrição", "DESCRICAO", "", 17, 63, Qt::AlignLeft},
    {"Qtde", "QUANTIDADE", "#,0;-#,0", 81, 16, Qt::AlignRight},
    {"Peso (kg)", "PESO", "#,0.000;-#,0.000", 98, 22, Qt::AlignRight},
    {"Preço Médio", "PRECO", "#,0.00;-#,0.00", 121, 22, Qt::AlignRight},
    {"Venda Bruta", "VALOR", "#,0.00;-#,0.00", 144, 26, Qt::AlignRight},
    {"Margem %", "MARGEM", "0.00 %", 171, 26, Qt::AlignRight},
};

const QRgb navy = qRgb(0x1F, 0x3A, 0x5F);
const QRgb barGrey = qRgb(0xE6, 0xE6, 0xE6);
const QRgb lightBlue = qRgb(0xDC, 0xE6, 0xF2);
constexpr double width = 197.3;  // A4 portrait less 6.35 mm margins

// Paints the logo and encodes it as PNG in memory, so the tool needs no image file. Drawing text
// needs the QGuiApplication that main creates first.
QByteArray logoPng()
{
    QImage image(400, 250, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(10, 10, 380, 230), 40, 40);
    p.fillPath(path, QColor(navy));
    p.setPen(Qt::white);
    QFont f("DejaVu Sans");
    f.setPixelSize(130);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(10, 10, 380, 230), Qt::AlignCenter, "MV");
    // The painter must finish before the image is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

MemoryRows sampleRows()
{
    MemoryRows rows({"REGIAO", "CLIENTE", "PRODUTO", "DESCRICAO", "QUANTIDADE", "PESO", "PRECO", "VALOR", "MARGEM"});
    const char* regions[] = {"Nordeste", "Sudeste", "Sul"};
    const char* clients[] = {"Açougue São João Ltda.", "Casa de Carnes Boi Gordo", "Frigorífico Serra Azul",
                             "Mercado Bom Preço", "Padaria Pão Quente", "Supermercado Estrela"};
    const char* products[][2] = {{"1001", "Linguiça toscana 5 kg"},  {"1002", "Salsicha hot dog 3 kg"},
                                 {"1010", "Presunto cozido fatiado"}, {"1020", "Mortadela defumada 1 kg"},
                                 {"1033", "Bacon em cubos 1 kg"},      {"1041", "Salame italiano 500 g"},
                                 {"1052", "Costela suína congelada"}};
    unsigned seed = 7;
    auto rnd = [&seed](unsigned n) {
        // A linear congruential step that relies on unsigned wraparound; the upper bits are used
        // because the low ones repeat soonest. With 32 bits, seed 7 makes the first shifted value
        // 52332, and 52332 % 8 = 4 gives the first customer 6 + 4 = 10 items.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // The regions take customers 0-1, 2-4 and 4-5. Customer 4 closes Sudeste and opens Sul, so
    // only the region change separates its two runs of rows.
    for (int r = 0; r < 3; ++r)
        for (int c = r * 2; c < r * 2 + 2 + (r == 1); ++c) {
            const int items = 6 + int(rnd(8));
            for (int i = 0; i < items; ++i) {
                const auto* product = products[rnd(7)];
                const double qty = 10 + rnd(240);
                // Between 0.5 and 4.99 kg a piece. The order of these draws fixes the data, so
                // reordering the lines changes the report.
                const double weight = qty * (0.5 + rnd(450) / 100.0);
                const double price = 8 + rnd(3000) / 100.0;
                rows.append({regions[r], clients[c % 6], product[0], product[1], qty, weight, price, weight * price,
                             5 + rnd(2500) / 100.0});
            }
        }
    return rows;
}

void buildLayout(Report& r, Pipeline& p)
{
    r.passes = 2;
    r.documentTitle = "Relatório de Vendas por Região";
    const Font caption{"Arial", 7, false, true};
    const Font value{"Arial", 7, true};
    const Font heading{"Arial", 7, true, false, false, navy};
    const Font detail{"Arial", 7};
    const Font totals{"Arial", 7, true};

    Band& header = r.pageHeader(41);
    // The 24 x 15 mm box has the same 1.6 ratio as the 400 x 250 picture, so the logo can fill it
    // without distortion.
    Image& logo = header.addImage("imgLogo", {0, 0, 24, 15});
    logo.loadFromData(logoPng());
    logo.keepAspect = true;
    header.addLabel("lblEmpresa", {28, 1, 100, 5}, "MARVESSA Alimentos S.A.", Font{"Arial", 10, true, false, false, navy});
    header.addLabel("lblEndereco", {28, 6, 100, 4}, "Rua das Indústrias, 1200 · Chapecó · SC", Font{"Arial", 7});
    header.addLabel("lblTitulo", {100, 1, width - 100, 8}, "Relatório de Vendas por Região", Font{"Arial", 15, true},
                    Qt::AlignRight);
    header.addLabel("lblCodigo", {100, 9, width - 100, 4}, "VEN10", Font{"Arial", 8, true, false, false, navy},
                    Qt::AlignRight);
    header.addLine("linTopo", {0, 17, width, 1}, 1.0).color = navy;
    // Filter captions: caption right-aligned ending at 22.8 mm, value from 23.8 mm.
    const struct {
        const char* caption;
        const char* value;
        double x, y;
    } filters[] = {{"Período:", "01/03/2024 a 31/03/2024", 0, 19}, {"Empresa:", "01 - Matriz", 0, 22.5},
                   {"Moeda:", "R$ - Real", 100, 19}, {"Agente:", "<Todos>", 100, 22.5}};
    // For the right-hand pairs, x = 100 ends the caption at 122.8 and runs the value from 123.8 to
    // 193.8 mm, inside width.
    for (const auto& f : filters) {
        header.addLabel(QString("lbl%1").arg(f.caption), {f.x, f.y, 22.8, 3.5}, f.caption, caption, Qt::AlignRight);
        header.addLabel(QString("val%1").arg(f.caption), {f.x + 23.8, f.y, 70, 3.5}, f.value, value);
    }
    header.addCheckBox("chkVendas", {120, 26.2, 3, 3}, true);
    header.addLabel("lblVendas", {124, 26, 20, 3.5}, "Vendas", Font{"Arial", 7});
    header.addCheckBox("chkTransferencia", {145, 26.2, 3, 3}, false);
    header.addLabel("lblTransferencia", {149, 26, 25, 3.5}, "Transferência", Font{"Arial", 7});
    // The shading covers 32 to 39 mm, the headings 33.8 to 37.8, and the rule closes it at 39,
    // within the 41 mm band.
    header.addShape("shpTitulos", {0, 32, width, 7}, lightBlue);
    for (const Column& c : columns)
        header.addLabel(QString("hdr%1").arg(c.field), {c.left, 33.8, c.width, 4}, c.heading, heading, c.alignment);
    header.addLine("linTitulos", {0, 39, width, 1}, 0.75).color = navy;

    Group& region = r.addGroup("grpRegiao", "REGIAO");
    region.reprintHeader = true;
    Band& rh = region.header(7.5);
    rh.addShape("shpRegiao", {0, 1.5, width, 5.5}, barGrey);
    rh.addLabel("lblRegiao", {1.5, 2.4, 20, 4}, "Região:", Font{"Arial", 8, true});
    rh.addText("txtRegiao", {16, 2.4, 100, 4}, &p, "REGIAO", {}, Font{"Arial", 8, true});

    Group& client = r.addGroup("grpCliente", "CLIENTE");
    client.keepTogether = true;
    client.reprintHeader = true;
    Band& ch = client.header(6);
    ch.addLabel("lblCliente", {3, 1.6, 14, 4}, "Cliente:", Font{"Arial", 7, true, false, false, navy});
    ch.addText("txtCliente", {17, 1.6, 120, 4}, &p, "CLIENTE", {}, Font{"Arial", 7, true, false, false, navy});

    Band& d = r.detail(4.2);
    for (const Column& c : columns)
        d.addText(QString("txt%1").arg(c.field), {c.left, 0.4, c.width, 3.6}, &p, c.field, c.format, detail, c.alignment);

    // Adds the calculated cells of one band. reset is the group the totals belong to, null for the
    // whole report; prefix keeps element names distinct between bands, and the summary later picks
    // its cells by it.
    auto addTotals = [&](Band& band, Group* reset, const QString& label, const QString& prefix, bool rule) {
        if (rule)
            band.addLine(prefix + "Linha", {81, 0.5, width - 81, 1}, 0.5);
        band.addLabel(prefix + "Legenda", {17, 1.2, 60, 4}, label, totals);
        for (const Column& c : columns) {
            const QString field = c.field;
            if (field == "PRODUTO" || field == "DESCRICAO")
                continue;
            // Prices and margins are averaged, because adding them up means nothing; quantity,
            // weight and value are summed.
            const bool average = field == "PRECO" || field == "MARGEM";
            band.addCalc(prefix + field, {c.left, 1.2, c.width, 4}, average ? CalcKind::Average : CalcKind::Sum, &p,
                         field, reset, c.format, totals, c.alignment);
        }
    };
    addTotals(client.footer(7), &client, "Total do cliente", "cli", true);
    Band& rf = region.footer(9);
    rf.addShape("shpTotalRegiao", {0, 1, width, 6}, lightBlue);
    addTotals(rf, &region, "Total da região", "reg", false);
    // Moves the totals from 1.2 to 1.8 mm so they sit within the shading; the shape itself stays
    // at 1 mm.
    for (const auto& e : rf.elements())
        if (e->kind() != Element::Kind::Shape)
            e->box.translate(0, 0.6);

    Band& s = r.summary(14);
    s.addLine("linResumo", {0, 2, width, 1}, 1.0).color = navy;
    s.addLabel("lblResumo", {0, 4, 80, 5}, "Total geral do período", Font{"Arial", 9, true, false, false, navy});
    addTotals(s, nullptr, "", "ger", false);
    // Lowers the totals from 1.2 to 4.4 mm, beside the caption at 4. This must run before gerItens
    // is added, whose name also starts with ger: moved too, it would reach 9.5 + 3.2 + 4 = 16.7 mm
    // in a 14 mm band.
    for (const auto& e : s.elements())
        if (e->name.startsWith("ger"))
            e->box.translate(0, 3.2);
    s.addCalc("gerItens", {0, 9.5, 80, 4}, CalcKind::Count, &p, "CLIENTE", nullptr, "#,0 'itens faturados'",
              Font{"Arial", 7, false, true}, Qt::AlignLeft);

    Band& f = r.pageFooter(8);
    f.addLine("linRodape", {0, 1, width, 1}, 0.5).color = navy;
    f.addLabel("lblMarca", {0, 2.5, 60, 4}, "MARVESSA Software", Font{"Verdana", 7});
    f.addLabel("lblEmissao", {80, 2.5, 16, 4}, "Emissão:", Font{"Arial", 7}, Qt::AlignRight);
    f.addSystemVariable("sysEmissao", {97, 2.5, 40, 4}, SystemKind::PrintDateTime, "dd/mm/yyyy hh:nn", Font{"Arial", 7});
    f.addSystemVariable("sysPagina", {width - 50, 2.5, 50, 4}, SystemKind::PageNOfM, {}, Font{"Arial", 7},
                        Qt::AlignRight);
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication, which reads it when constructed. offscreen lets the tool run
    // without a display, and a platform chosen by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("report-example.pdf");

    // The pipeline is given a pointer to rows, so rows is declared before the report and outlives
    // it.
    MemoryRows rows = sampleRows();
    Report r("ppRelatorioVendas");
    Pipeline& p = r.addPipeline("Q_Vendas", &rows);
    r.setPipeline(&p);
    buildLayout(r, p);
    // A standard exception from generating or writing is printed to stderr and gives exit code 1.
    try {
        const Document doc = r.generate();
        writePdf(doc, file, r.documentTitle);
        std::printf("%s: %d pages\n", qPrintable(file), doc.pageCount());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "report-example: %s\n", e.what());
        return 1;
    }
    return 0;
}
