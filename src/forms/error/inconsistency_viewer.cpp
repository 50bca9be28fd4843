/*
 * Shows the rows of one database query twice, in a grid on screen and in a printed report. The
 * constructor builds the grid and the report layout, then opens the query and passes its row count
 * to the model and the footer. The model holds no row data: for a cell it moves the query's cursor
 * and reads the field, so refreshGrid has to run after the query is closed or opened. Company and
 * period texts are gathered in FormCreate and reach the report only when printing begins.
 */
#include "forms/error/inconsistency_viewer.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/guard.h"
#include "data/lookups.h"
#include "forms/report/glyphs.h"
#include "forms/report/report_devices.h"
#include "report/devices.h"
#include "report/format.h"

namespace {

constexpr QStringView kDateFormat = u"dd/MM/yyyy";

constexpr char kProductLabelVariable[] = "QUIRA_PRODUCT_LABEL";
constexpr QStringView kDefaultProductLabel = u"Quira - Sistema Integrado de Gestão Empresarial";

// Columns that hold numbers, aligned right in the grid.
bool isNumberColumn(const char* field)
{
    return qstrcmp(field, "CODIGO_EMPRESA") == 0 || qstrcmp(field, "CHAVE") == 0;
}

// The report's header and detail as a table: one row per text element (mm; tops within
// the band).
enum class Piece { Label, Text, Memo };
// One row becomes one addLabel, addText or addMemo call in addTexts. piece decides how
// captionOrField is read: as the printed caption for a Label, as the name of a pipeline field for
// Text and Memo.
struct ReportText {
    Piece piece;
    const char* name;
    double left, top, width, height;
    const char16_t* captionOrField;
    double points;
    bool bold;
    bool italic;
    Qt::Alignment align;
};

// Column positions are kept by hand here and in kDetail, so moving a column means changing both;
// Documento, for example, starts at 86.5 in each. The headings occupy 33.3 to 36.9 (33.3 + 3.6),
// between the rules at 32.8 and 37.3. pplbEmpresa and pplbPeriodo start empty and are filled by
// name in RelatorioBeforePrint, so a new name here must be changed there too.
const ReportText kHeader[] = {
    {Piece::Label, "ppLabel1", 99.7, 11.4, 97.2, 6.2, u"Relação Inconsistências Contabilização", 14, true, false, Qt::AlignRight},
    {Piece::Label, "ppLabel2", 0.8, 20.6, 14.5, 4.0, u"Empresa:", 9, false, true, Qt::AlignLeft},
    {Piece::Label, "pplbEmpresa", 15.6, 20.6, 113.2, 4.0, u"", 9, false, true, Qt::AlignLeft},
    {Piece::Label, "ppLabel3", 2.1, 25.4, 13.2, 4.0, u"Período:", 9, false, true, Qt::AlignLeft},
    {Piece::Label, "pplbPeriodo", 15.6, 25.4, 67.7, 4.0, u"", 9, false, true, Qt::AlignLeft},
    {Piece::Label, "ppLabel4", 0.8, 33.3, 12.0, 3.6, u"Empresa", 8, false, false, Qt::AlignLeft},
    {Piece::Label, "ppLabel5", 13.2, 33.3, 17.0, 3.6, u"Data", 8, false, false, Qt::AlignLeft},
    {Piece::Label, "ppLabel6", 40.2, 33.3, 9.0, 3.6, u"Chave", 8, false, false, Qt::AlignLeft},
    {Piece::Label, "ppLabel7", 49.5, 33.3, 36.0, 3.6, u"Espécie", 8, false, false, Qt::AlignLeft},
    {Piece::Label, "ppLabel8", 86.5, 33.3, 21.0, 3.6, u"Documento", 8, false, false, Qt::AlignLeft},
    {Piece::Label, "ppLabel9", 108.0, 33.3, 85.5, 3.6, u"Descrição", 8, false, false, Qt::AlignLeft},
};

// Neighbouring boxes must not overlap: DATA ends at 13.2 + 16.9 = 30.1 and CHAVE starts at 31.0.
const ReportText kDetail[] = {
    {Piece::Text, "ppDBText1", 0.5, 0, 11.1, 3.7, u"CODIGO_EMPRESA", 8, false, false, Qt::AlignRight},
    {Piece::Text, "ppDBText2", 13.2, 0, 16.9, 3.7, u"DATA", 8, false, false, Qt::AlignLeft},
    {Piece::Text, "ppDBText3", 31.0, 0, 17.5, 3.7, u"CHAVE", 8, false, false, Qt::AlignRight},
    {Piece::Text, "ppDBText4", 49.2, 0, 36.0, 3.7, u"ESPECIE", 8, false, false, Qt::AlignLeft},
    {Piece::Text, "ppDBText5", 86.5, 0, 20.6, 3.7, u"DOCUMENTO", 8, false, false, Qt::AlignLeft},
    {Piece::Memo, "ppDBMemo1", 108.0, 0, 85.5, 3.7, u"DESCRICAO_ERRO", 8, false, false, Qt::AlignLeft},
};

constexpr double kPageWidth = 202.1;  // between the margins
// Header rules: under the title, above and below the column headings.
constexpr double kHeaderRules[] = {18.3, 32.8, 37.3};

// Walks the range up to but not including end, so both tables share one loop. Labels carry fixed
// text; the other pieces get the pipeline and a field name and so change with the row. addMemo is
// given no alignment, so align has no effect in a Memo row.
void addTexts(report::Band& band, report::Pipeline* rows, const ReportText* begin, const ReportText* end)
{
    for (const ReportText* t = begin; t != end; ++t) {
        const QRectF box(t->left, t->top, t->width, t->height);
        const QString name = QString::fromLatin1(t->name);
        const QString text = QString::fromUtf16(t->captionOrField);
        report::Font font;
        font.size = t->points;
        font.bold = t->bold;
        font.italic = t->italic;
        switch (t->piece) {
        case Piece::Label:
            band.addLabel(name, box, text, font, t->align);
            break;
        case Piece::Text:
            band.addText(name, box, rows, text, {}, font, t->align);
            break;
        case Piece::Memo:
            band.addMemo(name, box, rows, text, font);
            break;
        }
    }
}

}  // namespace

// --- the grid's model: the query's rows in the grid's columns ---

class TF_ProcessarContabilizacaoInconsistencia::GridModel : public QAbstractTableModel {
public:
    GridModel(db::Query& query, QObject* parent) : QAbstractTableModel(parent), m_query(query) {}

    void reload()
    {
        // The count may change only between the two reset calls; otherwise the view would go on
        // using indexes of rows that are gone.
        beginResetModel();
        m_rows = m_query.active() ? m_query.recordCount() : 0;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(gridColumns().size());
    }

    // Alignment and unused roles are answered before the query is touched, because reading a value
    // moves the cursor of the window's shared query. Other code that reads Q_Inconsistencia can't
    // rely on the cursor staying where it left it.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows)
            return {};
        const GridColumn& column = gridColumns().at(index.column());
        if (role == Qt::TextAlignmentRole)
            return int((isNumberColumn(column.field) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        // Model rows count from 0 and records from 1: row 0 is record 1, row 9 is record 10.
        m_query.setRecNo(index.row() + 1);
        const db::Field& field = m_query.fieldByName(QString::fromLatin1(column.field));
        // The column holds at most 250 characters, so its tooltip gives the whole text from
        // DESCRICAO_ERRO. The other columns return an empty value for this role and show no
        // tooltip.
        if (role == Qt::ToolTipRole && qstrcmp(column.field, "DESCRICAO") == 0)
            return m_query.fieldByName(QStringLiteral("DESCRICAO_ERRO")).asString();
        return role == Qt::DisplayRole ? field.displayText() : QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
            return {};
        if (role == Qt::DisplayRole)
            return QString::fromUtf16(gridColumns().at(section).caption);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }

private:
    db::Query& m_query;
    int m_rows = 0;
};

// --- the window ---

const std::vector<TF_ProcessarContabilizacaoInconsistencia::GridColumn>&
TF_ProcessarContabilizacaoInconsistencia::gridColumns()
{
    // The position in this list is the model's column number, which data(), headerData() and
    // buildGrid() all use. field must name a column of the query's result. Width 0 is skipped when
    // sections are sized, which leaves the last column to the header's stretching.
    static const std::vector<GridColumn> columns = {
        {"cxGrid1DBTableView1CODIGO_EMPRESA", u"Empresa", "CODIGO_EMPRESA", 76},
        {"cxGrid1DBTableView1DATA", u"Data", "DATA", 74},
        {"cxGrid1DBTableView1CHAVE", u"Chave", "CHAVE", 69},
        {"cxGrid1DBTableView1ESPECIE", u"Espécie", "ESPECIE", 126},
        {"cxGrid1DBTableView1DOCUMENTO", u"Documento", "DOCUMENTO", 146},
        {"cxGrid1DBTableView1DESCRICAO", u"Descrição", "DESCRICAO", 0},
    };
    return columns;
}

QString TF_ProcessarContabilizacaoInconsistencia::productLabel()
{
    // An unset variable and an empty one both give an empty string, so both lead to the default.
    // buildRelatorio asks while the window is constructed, so a later change shows only in the
    // next window.
    const QString configured = qEnvironmentVariable(kProductLabelVariable);
    return configured.isEmpty() ? kDefaultProductLabel.toString() : configured;
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent), Relatorio(QStringLiteral("Relatorio"))
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(885, 560);

    toolBarSeparator = addToolDivider(QStringLiteral("ToolButton1"));
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    connect(B_Imprime, &QToolButton::clicked, this, [this] { quira::guarded([this] { B_ImprimeClick(); }); });
    quira::glyphs::setStripGlyph(B_Sair, quira::glyphs::exit());
    quira::glyphs::setStripGlyph(B_Imprime, quira::glyphs::print());

    Q_Inconsistencia.setDatabaseName(QStringLiteral("Data_Base"));
    Q_Inconsistencia.sql() << QStringLiteral("SELECT i.*, substr(i.descricao_erro, 1, 250) descricao")
                           << QStringLiteral("FROM quira_fis.inconsistencia_contabilizacao i")
                           << QStringLiteral("ORDER BY i.data, i.especie");
    // Both builders run before open(), because refreshGrid needs the model and the footer label
    // made by buildGrid. If open() throws, the constructor fails and no window comes into being.
    buildGrid();
    buildRelatorio();
    Q_Inconsistencia.open();
    refreshGrid();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::buildGrid()
{
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    grid = new QTableView(clientArea());
    grid->setObjectName(QStringLiteral("cxGrid1"));
    // The grid is the model's parent and deletes it; setModel alone takes no ownership.
    m_model = new GridModel(Q_Inconsistencia, grid);
    grid->setModel(m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    QHeaderView* header = grid->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setStretchLastSection(true);
    const auto& columns = gridColumns();
    for (int i = 0; i < int(columns.size()); ++i)
        if (columns[i].width > 0)
            header->resizeSection(i, columns[i].width);
    layout->addWidget(grid, 1);

    // Footer row with the row count under the first column.
    auto* footer = new QFrame(clientArea());
    footer->setObjectName(QStringLiteral("cxGrid1FooterPanel"));
    footer->setFrameShape(QFrame::StyledPanel);
    footer->setFixedHeight(grid->fontMetrics().height() + 8);
    // The label sits in no layout, so placeFooter sets its geometry by hand. The header signals
    // connected below call it again when a section is resized or the header's geometry changes.
    gridFooter = new QLabel(footer);
    gridFooter->setObjectName(QStringLiteral("cxGrid1Footer"));
    gridFooter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(footer);
    connect(header, &QHeaderView::sectionResized, this, [this] { placeFooter(); });
    connect(header, &QHeaderView::geometriesChanged, this, [this] { placeFooter(); });
}

void TF_ProcessarContabilizacaoInconsistencia::placeFooter()
{
    QHeaderView* header = grid->horizontalHeader();
    const int left = grid->frameWidth() + header->sectionViewportPosition(0);
    // Follows the first column but leaves room for the text: with a section of 76 and a text hint
    // of 90, width is 96 and the label gets 92.
    const int width = std::max(header->sectionSize(0), gridFooter->sizeHint().width() + 6);
    gridFooter->setGeometry(left, 1, width - 4, gridFooter->parentWidget()->height() - 2);
}

void TF_ProcessarContabilizacaoInconsistencia::refreshGrid()
{
    m_model->reload();
    const int rows = Q_Inconsistencia.active() ? Q_Inconsistencia.recordCount() : 0;
    gridFooter->setText(report::formatNumber(rows, QStringLiteral("Total:,0")));
    placeFooter();
}

void TF_ProcessarContabilizacaoInconsistencia::reopenInconsistencias()
{
    Q_Inconsistencia.close();
    // A failed open still refreshes, so the grid doesn't keep the row count from before the close,
    // and the error then goes on to the caller.
    try {
        Q_Inconsistencia.open();
    } catch (...) {
        refreshGrid();
        throw;
    }
    refreshGrid();
}

void TF_ProcessarContabilizacaoInconsistencia::buildRelatorio()
{
    Relatorio.page.paper = report::Paper::A4;
    Relatorio.page.orientation = report::Orientation::Portrait;
    Relatorio.page.margins = QMarginsF(6.35, 6.35, 6.35, 19.05);
    Relatorio.documentTitle = QStringLiteral("Relação Inconsistências Contabilização");
    Relatorio.showPrintDialog = true;
    // m_rows is built on the same Q_Inconsistencia that feeds the grid. data() sets the record
    // number before each read, so the grid doesn't depend on where a report run leaves the cursor.
    report::Pipeline& rows = Relatorio.addPipeline(QStringLiteral("Q_Relatorio"), &m_rows);
    Relatorio.setPipeline(&rows);
    // The callback reads the company and period texts when printing starts; here, during
    // construction, both are still empty.
    Relatorio.beforePrint = [this] { RelatorioBeforePrint(); };

    report::Band& header = Relatorio.pageHeader(38.1);
    addTexts(header, &rows, std::begin(kHeader), std::end(kHeader));
    // Numbers the header rules ppLine1 to ppLine3. The footer's rule is named ppLine4 by hand, so
    // a fourth entry in kHeaderRules would use that name twice.
    int rule = 1;
    for (double top : kHeaderRules)
        header.addLine(QStringLiteral("ppLine%1").arg(rule++), QRectF(0, top, kPageWidth, 0));

    // 3.7 is the height of the boxes in kDetail; stretch lets a row grow when its memo needs more
    // lines.
    report::Band& detail = Relatorio.detail(3.7);
    detail.stretch = true;
    addTexts(detail, &rows, std::begin(kDetail), std::end(kDetail));

    report::Band& footer = Relatorio.pageFooter(5.0);
    report::Font small;
    small.size = 9;
    footer.addLine(QStringLiteral("ppLine4"), QRectF(0, 0, kPageWidth, 0));
    footer.addLabel(QStringLiteral("ppLabelProduto"), QRectF(0, 0.8, 130, 4), productLabel(), small);
    footer.addLabel(QStringLiteral("ppLabel10"), QRectF(138.4, 0.8, 14, 4), QStringLiteral("Emissão:"), small);
    footer.addSystemVariable(QStringLiteral("ppSystemVariable1"), QRectF(152.6, 0.8, 22, 4),
                             report::SystemKind::PrintDate, QStringLiteral("dd/mm/yyyy"), small);
    footer.addLabel(QStringLiteral("ppLabel11"), QRectF(178.9, 0.8, 9, 4), QStringLiteral("Pag.:"), small);
    // The box ends at 188.1 + 14.0 = 202.1, the right end of the rules, and the number is aligned
    // against it.
    footer.addSystemVariable(QStringLiteral("ppSystemVariable2"), QRectF(188.1, 0.8, 14.0, 4),
                             report::SystemKind::PageNumber, {}, small, Qt::AlignRight);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    TF_Single_Form5::FormCreate();
    sEmpresaContabil = RazaoSocialMaiuscula(EmpresaAtual().toInt());
    sPeriodoContabil = DataHoraServidor().toString(kDateFormat) + QStringLiteral(" a ")
                       + DataHoraServidor().toString(kDateFormat);
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() { TF_Single_Form5::FormShow(); }

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    Relatorio.find<report::Label>(QStringLiteral("pplbEmpresa")).caption = sEmpresaContabil;
    Relatorio.find<report::Label>(QStringLiteral("pplbPeriodo")).caption = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    quira::installReportDevices();
    // Set at each click, so a device chosen elsewhere on the public Relatorio doesn't decide where
    // this button prints.
    Relatorio.device = report::Device::Printer;
    report::output(Relatorio);
}
