/*
 * Builds a report whose page count is known beforehand: it makes pages * rowsPerPage rows in
 * memory and picks a row height at which just that many fit on a page. The rows feed the report
 * through one pipeline, which prints each as a detail band with two texts between a header and a
 * footer. Two passes are set, which the tests that hold the first pass rely on.
 */
#pragma once
// A report of numbered rows, about 34 rows a page, for the preview and PDF tests.
#include <QStringList>
#include <memory>

#include "report/layout.h"
#include "report/pipeline.h"

namespace testreport {

struct SampleReport {
    // Declared first and so destroyed last, because the report's pipeline keeps a plain pointer to
    // these rows.
    std::unique_ptr<report::MemoryRows> rows;
    std::unique_ptr<report::Report> report;
};

inline SampleReport sampleReport(int pages, int rowsPerPage = 34)
{
    SampleReport s;
    s.rows = std::make_unique<report::MemoryRows>(QStringList{QStringLiteral("LINHA"), QStringLiteral("VALOR")});
    for (int i = 1; i <= pages * rowsPerPage; ++i)
        s.rows->append({i, i * 1.25});
    s.report = std::make_unique<report::Report>(QStringLiteral("ppAmostra"));
    report::Report& r = *s.report;
    report::Pipeline& p = r.addPipeline(QStringLiteral("Q_Amostra"), s.rows.get());
    r.setPipeline(&p);
    r.passes = 2;
    r.pageHeader(12).addLabel(QStringLiteral("lblTitulo"), {0, 2, 190, 8}, QStringLiteral("Relatório de Amostra"),
                              {QStringLiteral("Arial"), 14, true});
    r.pageFooter(8).addSystemVariable(QStringLiteral("svPagina"), {150, 1, 40, 5}, report::SystemKind::PageNOfM, {}, {},
                                      Qt::AlignRight);
    // The usable height (297 - 12.7 margins - 20 header and footer) holds this many rows.
    const double rowHeight = (297.0 - 12.7 - 20.0) / rowsPerPage - 0.01;
    report::Band& detail = r.detail(rowHeight);
    detail.addText(QStringLiteral("txtLinha"), {0, 0.5, 30, 5}, &p, QStringLiteral("LINHA"), QStringLiteral("000000"));
    detail.addText(QStringLiteral("txtValor"), {40, 0.5, 40, 5}, &p, QStringLiteral("VALOR"),
                   QStringLiteral("#,0.00;-#,0.00"), {}, Qt::AlignRight);
    return s;
}

}  // namespace testreport
