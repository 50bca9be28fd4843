/*
 * Builds a sample invoicing report together with the rows it prints. The rows are generated first,
 * then the report gets a pipeline over them and is laid out band by band. Text and sum elements
 * find their data by column name, so those names must match the list given to MemoryRows. The
 * pipeline receives a plain pointer to the rows, so the rows must live as long as the report is in
 * use.
 */
#include "demo_report.h"

#include <QDate>

namespace {

// The row loop picks with % 6 from this list and the next, so a change in length must be made
// there too.
const char* const kCustomers[] = {"Mercado Bom Preço Ltda", "Supermercados Irmãos Rocha", "Distribuidora Vale Verde",
                                  "Atacadão do Sul S.A.", "Padaria e Confeitaria Aurora", "Comercial Santa Luzia"};
const char* const kProducts[] = {"Lombo suíno resfriado kg", "Linguiça toscana 5 kg", "Presunto cozido fatiado",
                                 "Salsicha hot dog 3 kg", "Bacon em cubos 1 kg", "Costela suína congelada"};

}  // namespace

DemoReport makeDemoReport(int pages)
{
    DemoReport demo;
    demo.rows = std::make_unique<report::MemoryRows>(
        QStringList{"DATA", "NOTA", "CLIENTE", "PRODUTO", "QUANTIDADE", "VALOR"});
    // The argument scales the rows, not the exact page count: 3 gives 138 rows, and 0 or less
    // gives 46.
    const int count = std::max(1, pages) * 46;
    const QDate start(2024, 1, 2);
    for (int i = 0; i < count; ++i) {
        // A linear congruential sequence: the same rows every run.
        const unsigned seed = 1103515245u * unsigned(i + 7) + 12345u;
        // Quantities run from 10.00 to 499.99 and prices from 8.50 to 28.49. For i = 0 the seed
        // wraps to 3429651764, which gives quantity 487.35, price 21.67 and the first customer and
        // product.
        const double quantity = 10 + (seed >> 8) % 490 + ((seed >> 4) % 100) / 100.0;
        const double price = 8.5 + ((seed >> 12) % 2000) / 100.0;
        // Values follow the column order declared above. Integer division puts 25 rows on each
        // day: rows 0 to 24 fall on 2 January 2024, row 25 on the 3rd.
        demo.rows->append({QDateTime(start.addDays(i / 25), QTime(0, 0)), 100000 + i,
                           QString::fromUtf8(kCustomers[(seed >> 16) % 6]), QString::fromUtf8(kProducts[(seed >> 20) % 6]),
                           quantity, quantity * price});
    }

    demo.report = std::make_unique<report::Report>(QStringLiteral("ppDemonstracao"));
    report::Report& r = *demo.report;
    r.documentTitle = QStringLiteral("Relação de Faturamento");
    report::Pipeline& p = r.addPipeline(QStringLiteral("Q_Faturamento"), demo.rows.get());
    r.setPipeline(&p);
    // The page footer shows the page count, which is not known until the whole report has been
    // laid out once.
    r.passes = 2;

    const report::Font title{QStringLiteral("Arial"), 14, true};
    const report::Font heading{QStringLiteral("Arial"), 8, true};
    const report::Font body{QStringLiteral("Arial"), 8};
    const report::Font small{QStringLiteral("Arial"), 7};

    // The column headings start at 0, 20, 82, 138 and 165, and the detail fields repeat these
    // positions and widths; move both together. The last column ends at 165 + 32 = 197, the width
    // of the full lines.
    report::Band& header = r.pageHeader(24);
    header.addLabel("lblEmpresa", {0, 0, 120, 5}, "QUIRA ALIMENTOS S.A.", {QStringLiteral("Arial"), 9, true});
    header.addSystemVariable("svEmissao", {137, 0, 60, 4}, report::SystemKind::PrintDateTime, "dd/mm/yyyy hh:nn", small,
                             Qt::AlignRight);
    header.addLabel("lblTitulo", {0, 6, 197, 8}, "Relação de Faturamento", title, Qt::AlignHCenter);
    header.addLine("linTopo", {0, 16, 197, 0}, 1);
    header.addLabel("lblNota", {0, 18, 18, 4}, "Nota", heading);
    header.addLabel("lblCliente", {20, 18, 60, 4}, "Cliente", heading);
    header.addLabel("lblProduto", {82, 18, 55, 4}, "Produto", heading);
    header.addLabel("lblQtde", {138, 18, 25, 4}, "Quantidade", heading, Qt::AlignRight);
    header.addLabel("lblValor", {165, 18, 32, 4}, "Valor (R$)", heading, Qt::AlignRight);
    header.addLine("linCabecalho", {0, 23, 197, 0}, 0.5);

    // Grouping by DATA relies on the rows of one day being adjacent, which the ascending dates
    // ensure.
    report::Group& day = r.addGroup("grpData", "DATA");
    report::Band& dayHeader = day.header(7);
    dayHeader.addShape("shpDia", {0, 1, 197, 5}, qRgb(228, 234, 244));
    dayHeader.addLabel("lblDia", {1, 1.5, 30, 4}, "Faturamento de", heading);
    dayHeader.addText("txtDia", {28, 1.5, 30, 4}, &p, "DATA", "dd/mm/yyyy", heading);

    report::Band& detail = r.detail(4.8);
    detail.addText("txtNota", {0, 0.4, 18, 4}, &p, "NOTA", "000000", body);
    detail.addText("txtCliente", {20, 0.4, 60, 4}, &p, "CLIENTE", {}, body);
    detail.addText("txtProduto", {82, 0.4, 55, 4}, &p, "PRODUTO", {}, body);
    detail.addText("txtQtde", {138, 0.4, 25, 4}, &p, "QUANTIDADE", "#,0.00", body, Qt::AlignRight);
    detail.addText("txtValor", {165, 0.4, 32, 4}, &p, "VALOR", "#,0.00;-#,0.00", body, Qt::AlignRight);

    report::Band& dayFooter = day.footer(7);
    dayFooter.addLine("linDia", {138, 0.5, 59, 0}, 0.5);
    dayFooter.addLabel("lblTotalDia", {100, 1.5, 36, 4}, "Total do dia", heading, Qt::AlignRight);
    // Passing the day group makes this a total per day; the grand total in the summary passes
    // nullptr instead.
    dayFooter.addCalc("calcQtdeDia", {138, 1.5, 25, 4}, report::CalcKind::Sum, &p, "QUANTIDADE", &day, "#,0.00", heading);
    dayFooter.addCalc("calcValorDia", {165, 1.5, 32, 4}, report::CalcKind::Sum, &p, "VALOR", &day, "#,0.00;-#,0.00",
                      heading);

    report::Band& summary = r.summary(10);
    summary.addLine("linGeral", {100, 1, 97, 0}, 1);
    summary.addLabel("lblTotalGeral", {100, 3, 36, 5}, "Total geral", {QStringLiteral("Arial"), 9, true},
                     Qt::AlignRight);
    summary.addCalc("calcValorGeral", {150, 3, 47, 5}, report::CalcKind::Sum, &p, "VALOR", nullptr, "#,0.00;-#,0.00",
                    {QStringLiteral("Arial"), 9, true});

    report::Band& footer = r.pageFooter(8);
    footer.addLine("linRodape", {0, 1, 197, 0}, 0.5);
    footer.addSystemVariable("svPagina", {137, 2.5, 60, 4}, report::SystemKind::PageNOfM, {}, small, Qt::AlignRight);
    return demo;
}
