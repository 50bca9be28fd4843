/*
 * Shows the billing rows behind one statement line as a grid and as a landscape report, both laid
 * out from the single column table kColumns. The constructor opens Q_Composicao first, because
 * fill() walks its rows into the grid and buildReport() then wraps the same query in a pipeline
 * for the report. Viewing, printing and exporting all use that one report. attachComposition()
 * connects a preview to this window: it turns hit recording on and installs the two callbacks that
 * test a clicked line and open it.
 */
#include "statement/preview/statement_composition_window.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/guard.h"
#include "forms/report/f_preview.h"
#include "report/layout.h"
#include "report/query_pipeline.h"
#include "statement/run/statement_drill.h"

namespace {

// One column of both the grid and the report. `second` is joined on in the grid only; the report
// prints `field` alone.
struct Column {
    const char* heading;
    const char* field;   // the query's column; a second one follows it after " - "
    const char* second;
    bool number;
    double width;        // mm in the report
};

// The order here is the order in the grid and on the page. The widths add up to 280 mm, the width
// buildReport gives lblLinha, so widening one column means narrowing another to keep the table
// within it.
const Column kColumns[] = {
    {"Data", "DATA_FATURAMENTO", nullptr, false, 14},
    {"Empresa", "EMPRESA", nullptr, false, 22},
    {"Documento", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", false, 12},
    {"Cliente", "DESCRICAO_CLIENTE", nullptr, false, 26},
    {"Agente", "NOME_REPRESENTANTE", nullptr, false, 20},
    {"Produto", "CODIGO_PRODUTO", "DESCRICAO_PRODUTO", false, 26},
    {"Moeda", "CIFRA_CONVERSAO", nullptr, false, 7},
    {"Tabela", "NUMERO_TABELA", nullptr, false, 7},
    {"Quantidade", "QUANTIDADE", nullptr, true, 10},
    {"Peso", "PESO", nullptr, true, 10},
    {"Venda Bruta", "VENDA_BRUTA", nullptr, true, 12},
    {"Frete", "FRETE", nullptr, true, 9},
    {"Comissão", "COMISSAO", nullptr, true, 9},
    {"ICMS", "ICMS", nullptr, true, 9},
    {"PIS/COFINS", "PIS_COFINS", nullptr, true, 10},
    {"ST/IPI", "STIPI", nullptr, true, 9},
    {"Descontos", "DESCONTO", nullptr, true, 9},
    {"Desp. Acessórias", "DESPESAS_ACESSORIAS", nullptr, true, 10},
    {"Venda Líquida", "VENDA_LIQUIDA", nullptr, true, 12},
    {"Custo", "CUSTO_TOTAL", nullptr, true, 12},
    {"Margem", "MARGEM", nullptr, true, 11},
    {"Operação", "DESCRICAO_TIPO", nullptr, false, 14},
};

}  // namespace

const QStringList& TF_Composicao::headings()
{
    static const QStringList h = [] {
        QStringList l;
        // Headings carry accents and are read as UTF-8; the field names are plain ASCII, so
        // QLatin1String is enough for them.
        for (const Column& c : kColumns)
            l << QString::fromUtf8(c.heading);
        return l;
    }();
    return h;
}

TF_Composicao::TF_Composicao(QWidget* parent, const quira::StatementParameters& parameters,
                             const quira::CompositionKeys& keys, const QString& line)
    : TF_Print_Form5(parent)
{
    setObjectName(QStringLiteral("F_Composicao"));
    setWindowTitle(QStringLiteral("Composição"));
    B_Exportar->show();
    // The lambda reads m_report when the button is clicked, so connecting before buildReport has
    // created it does no harm.
    connect(B_Exportar, &QToolButton::clicked, this, [this] {
        quira::guarded([this] { exportar_relatorio(&Q_Composicao, m_report.get(), 0); });
    });
    grid = new QTableWidget(clientArea());
    grid->setObjectName(QStringLiteral("G_Composicao"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(grid);
    setMinimumSize(900, 400);
    // Lifts any maximum size set earlier, which would otherwise clamp the resize below.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(1200, 520);

    quira::openComposition(Q_Composicao, parameters, keys);
    fill();
    buildReport(line);
}

// Defined here, where Report and QueryPipeline are complete types; the header only declares them,
// and unique_ptr needs the full type to delete. Members go in reverse order: the report, then the
// pipeline it points to, then the query.
TF_Composicao::~TF_Composicao() = default;

void TF_Composicao::fill()
{
    const int columns = int(std::size(kColumns));
    grid->setColumnCount(columns);
    grid->setHorizontalHeaderLabels(headings());
    // With no rows the grid keeps its headings and the loop below does not run.
    grid->setRowCount(Q_Composicao.recordCount());
    int row = 0;
    for (Q_Composicao.first(); !Q_Composicao.eof(); Q_Composicao.next(), ++row) {
        // ORDEM 1 marks the row that holds the sums; it gets a caption and bold type instead of a
        // date.
        const bool sum = Q_Composicao.fieldByName(QStringLiteral("ORDEM")).asInteger() == 1;
        for (int c = 0; c < columns; ++c) {
            const Column& col = kColumns[c];
            const db::Field& field = Q_Composicao.fieldByName(QLatin1String(col.field));
            // Billing days carry no time of day.
            QString text = QLatin1String(col.field) == QLatin1String("DATA_FATURAMENTO") && !field.isNull()
                               ? field.asDateTime().date().toString(QStringLiteral("dd/MM/yyyy"))
                               : field.displayText();
            // A null second field adds nothing, so no dangling " - " is left after the first.
            if (col.second && !Q_Composicao.fieldByName(QLatin1String(col.second)).isNull())
                text += QStringLiteral(" - ") + Q_Composicao.fieldByName(QLatin1String(col.second)).displayText();
            // `row` counts the rows already written, so a sum row that follows 5 billing rows
            // reads "Total (5)".
            if (sum && c == 0)
                text = QStringLiteral("Total (%1)").arg(row);
            auto* item = new QTableWidgetItem(text);
            if (col.number)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (sum) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            grid->setItem(row, c, item);
        }
    }
    grid->resizeColumnsToContents();
}

void TF_Composicao::buildReport(const QString& line)
{
    // The pipeline reads Q_Composicao itself and the report keeps a plain pointer to the pipeline,
    // so both must live as long as m_report.
    m_rows = std::make_unique<report::QueryPipeline>(Q_Composicao);
    m_report = std::make_unique<report::Report>(QStringLiteral("ppComposicao"));
    report::Report& r = *m_report;
    r.page.orientation = report::Orientation::Landscape;
    r.documentTitle = QStringLiteral("Composição");
    report::Pipeline& rows = r.addPipeline(QStringLiteral("Q_Composicao"), m_rows.get());
    r.setPipeline(&rows);
    report::Font small;
    small.size = 5;
    report::Font bold = small;
    bold.bold = true;
    report::Band& header = r.pageHeader(14);
    report::Font title;
    title.size = 10;
    title.bold = true;
    header.addLabel(QStringLiteral("lblTitulo"), {0, 0, 200, 5}, QStringLiteral("Composição"), title);
    header.addLabel(QStringLiteral("lblLinha"), {0, 5.5, 280, 3.5}, line, small);
    report::Band& detail = r.detail(3.4);
    // Left edge of the next column in mm: 0 for the first, 14 for the second, 36 for the third.
    // After the loop it is the full table width, which the header line uses.
    double x = 0;
    for (const Column& c : kColumns) {
        const Qt::Alignment a = c.number ? Qt::AlignRight : Qt::AlignLeft;
        // Heading and value share the same left edge, width and alignment, and the 0.5 mm taken
        // off each width keeps neighbouring columns apart.
        header.addLabel(QStringLiteral("lbl_%1").arg(QLatin1String(c.field)), {x, 10, c.width - 0.5, 3.5},
                        QString::fromUtf8(c.heading), bold, a);
        detail.addText(QStringLiteral("txt_%1").arg(QLatin1String(c.field)), {x, 0, c.width - 0.5, 3.2}, &rows,
                       QLatin1String(c.field), c.number ? QStringLiteral("#,0.00##;-#,0.00##") : QString(), small, a);
        x += c.width;
    }
    header.addLine(QStringLiteral("linCabecalho"), {0, 13.6, x, 0}, 0.5);
}

void TF_Composicao::B_VisualizaClick(QObject* sender)
{
    Preview(sender, *m_report);
}

void TF_Composicao::B_ImprimeClick(QObject*)
{
    printReport(*m_report);
}

namespace quira {

void attachComposition(TF_Preview& preview, report::Report& report, StatementLayoutId layout,
                       const StatementParameters& parameters)
{
    // Without recorded hits a click could not be traced to a line. previewStatement switches this
    // off again when its preview ends.
    report.recordHits = true;
    // Uses the same lookup as openLine, so a line is offered as openable only when its keys are
    // found.
    preview.lineOpenable = [&report, layout](const report::Hit& hit) {
        return lineCompositionKeys(report, layout, hit).has_value();
    };
    TF_Preview* owner = &preview;
    // `report` and `parameters` are captured by reference and read at each click, not copied here.
    preview.openLine = [&report, layout, &parameters, owner](const report::Hit& hit) {
        const std::optional<CompositionKeys> keys = lineCompositionKeys(report, layout, hit);
        if (!keys)
            return;
        // Lists the keys that have a value as "name: value", joined with "; ", for the line under
        // the report's title. Keys without a valid value are left out.
        QStringList said;
        for (const QString& name : keys->names())
            if (keys->value(name).isValid())
                said << name + QStringLiteral(": ") + keys->value(name).toString();
        // Lives on the stack and runs modally, so the query, grid and report are released as soon
        // as the person closes it.
        TF_Composicao window(owner, parameters, *keys, said.join(QStringLiteral("; ")));
        window.exec();
    };
}

}  // namespace quira
