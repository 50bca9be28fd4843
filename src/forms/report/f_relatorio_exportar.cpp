/*
 * Builds a small dialog that collects a format and a path, then passes the actual writing to a
 * report window it owns and does not show. FormCreate makes that window and FormDestroy releases
 * it; B_LocalizaClick makes one on demand if it is absent. A save runs from the button through the
 * path check to exportar_excel2 or exportar_pdf, using the query and report pointers set from
 * outside before the click.
 */
#include "forms/report/f_relatorio_exportar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <stdexcept>

#include "core/guard.h"
#include "forms/base/dialogs.h"
#include "forms/report/f_print_form5.h"
#include "forms/report/glyphs.h"

namespace {
// The form's positions count from the top of the window; the toolbar strip takes this much.
constexpr int kStripHeight = 37;
}  // namespace

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent)
    : TF_Consult_Form5(parent)
{
    setWindowTitle(QStringLiteral("Exportar"));
    setFixedSize(489, 168);
    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    b_detalhe->hide();
    b_imprime->hide();

    QWidget* area = clientArea();
    // Converts window positions to client-area positions: a top of 74 becomes 74 - 37 = 37, and
    // 104 becomes 67.
    auto place = [](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(left, top - kStripHeight, width, height);
    };

    cxComboFormaExportar = new QComboBox(area);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // The order matters: B_LocalizaClick treats index 0 as Excel and other indexes as PDF.
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    place(cxComboFormaExportar, 75, 74, 219, 21);

    caminho = new QLineEdit(area);
    caminho->setObjectName(QStringLiteral("caminho"));
    place(caminho, 75, 104, 331, 21);

    b_arquivo = new QToolButton(area);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setIcon(quira::glyphs::folder());
    // Clicking the folder button leaves the keyboard focus where it was.
    b_arquivo->setFocusPolicy(Qt::NoFocus);
    place(b_arquivo, 412, 103, 20, 22);
    // guarded() handles exceptions here, because Qt does not support them passing through its
    // signal delivery.
    connect(b_arquivo, &QToolButton::clicked, this, [this] { quira::guarded([this] { b_arquivoClick(); }); });

    formatLabel = new QLabel(QStringLiteral("Formato"), area);
    formatLabel->setObjectName(QStringLiteral("Label1"));
    formatLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(formatLabel, 5, 74, 65, 21);
    pathLabel = new QLabel(QStringLiteral("Caminho"), area);
    pathLabel->setObjectName(QStringLiteral("Label11"));
    pathLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(pathLabel, 5, 104, 65, 21);

    setTabOrder(cxComboFormaExportar, caminho);
}

// Defined here because the header only forward-declares TF_Print_Form5, and unique_ptr needs the
// complete type to delete it.
TF_RelatorioExportar::~TF_RelatorioExportar() = default;

void TF_RelatorioExportar::FormCreate()
{
    TF_Consult_Form5::FormCreate();
    // Created without a parent, so the unique_ptr is its sole owner.
    m_exporter = std::make_unique<TF_Print_Form5>();
    m_exporter->setObjectName(QStringLiteral("F_Print_Form5_Exportar"));
    m_exporter->runFormCreate();
}

void TF_RelatorioExportar::FormShow()
{
    TF_Consult_Form5::FormShow();
    // Puts the format back to Excel; the path text stays as it was.
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy()
{
    TF_Consult_Form5::FormDestroy();
    m_exporter.reset();
}

void TF_RelatorioExportar::b_arquivoClick()
{
    // The current text is the starting point for the file dialog; an empty result leaves it
    // unchanged.
    const QString chosen = quira::getSaveFileName(this, QStringLiteral("Salvar"), caminho->text(), {},
                                                  QStringLiteral("xlsx"));
    if (!chosen.isEmpty())
        caminho->setText(chosen);
}

void TF_RelatorioExportar::B_LocalizaClick()
{
    TF_Consult_Form5::B_LocalizaClick();
    if (caminho->text().isEmpty()) {
        quira::showInformation(
            QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"), {}, this);
        caminho->setFocus();
        return;
    }
    if (!m_exporter)  // FormCreate did not run (a plain `new`)
        m_exporter = std::make_unique<TF_Print_Form5>();
    // Each pointer is checked only in the branch that uses it, so a caller with just a query can
    // still export to Excel.
    if (cxComboFormaExportar->currentIndex() != 0) {
        if (!ppRelatorio)
            throw std::runtime_error("Nenhum relatório foi informado para exportar.");
        // The suffix is added before the overwrite question, which therefore concerns the real
        // target: "vendas" is checked and written as "vendas.pdf".
        m_exporter->exportar_pdf(*ppRelatorio, pdfPath(caminho->text()));
    } else {
        if (!Q_Registro)
            throw std::runtime_error("Nenhuma consulta foi informada para exportar.");
        m_exporter->exportar_excel2(*Q_Registro, caminho->text());
    }
}
