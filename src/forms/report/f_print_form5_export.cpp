// The export operations of the report window base: a query to a workbook (typed, or cell by
// cell), a report to a PDF file, and the export dialog.
#include "forms/report/f_print_form5.h"

#include <QFile>
#include <QApplication>

#include "core/guard.h"
#include "db/query.h"
#include "forms/base/dialogs.h"
#include "forms/report/desktop_open.h"
#include "forms/report/f_relatorio_exportar.h"
#include "report/query_workbook.h"
#include "report/devices.h"
#include "report/layout.h"

namespace {

// Held as UTF-8 bytes and turned into a QString by fromUtf8 at each use, so the accent survives.
// The cell-by-cell and PDF exports share it.
const char* const kExported = "Relatório exportado com sucesso";

// True when the file does not exist or the user agrees to overwrite it.
bool mayWrite(const QString& path, QWidget* parent)
{
    // A new path is accepted without a question.
    if (!QFile::exists(path))
        return true;
    // Only an explicit Yes lets the write go on; a different answer counts as a refusal.
    return quira::messageDlg(QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?"),
                             quira::MessageIcon::Warning, quira::MessageButton::Yes | quira::MessageButton::No, parent)
        == quira::MessageButton::Yes;
}

// The wait cursor until the scope ends, also on failure.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each push here needs exactly one pop in the
    // destructor.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would pop the stack a second time, hence no copying.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

QWidget* TF_Print_Form5::boxParent()
{
    // The export dialog works through a hidden instance: its boxes belong to the window
    // the user sees.
    return isVisible() ? this : QApplication::activeWindow();
}

void TF_Print_Form5::exportar_excel(db::Query& Q_Registro, const QString& caminho, int NumeroTotalColunas)
{
    // A refusal ends the export silently, before the query is read or the file touched.
    if (!mayWrite(caminho, boxParent()))
        return;
    {
        // The inner block ends before the success box opens, so the user answers it with the
        // normal cursor.
        WaitCursor wait;
        quira::writeQueryCellByCell(Q_Registro, caminho, NumeroTotalColunas);
    }
    quira::showInformation(QString::fromUtf8(kExported), {}, boxParent());
}

void TF_Print_Form5::exportar_excel2(db::Query& Q_Registro, const QString& caminho)
{
    // The try also covers the question and AbrePlanilha, so an exception from those ends in the
    // same box as a failed write.
    try {
        quira::writeQueryWorkbook(Q_Registro, caminho);
        if (quira::messageBox(QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                              QStringLiteral(".:: Processo Concluído ::."), quira::MessageIcon::Question,
                              quira::MessageButton::Yes | quira::MessageButton::No, boxParent())
            == quira::MessageButton::Yes)
            AbrePlanilha(caminho);
    } catch (...) {
        quira::messageDlg(QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                                         "Office ou OpenOffice."),
                          quira::MessageIcon::Information, quira::MessageButton::OK, boxParent());
    }
}

void TF_Print_Form5::AbrePlanilha(const QString& caminho)
{
    // The workbook is already written by now; a false result costs the user only the automatic
    // opening.
    if (quira::openWithDesktop(caminho))
        return;
    quira::messageBox(QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                     "Verifique se algum destes softwares estão instalado!"),
                      QStringLiteral(".:: Advertência ::."), quira::MessageIcon::Warning, quira::MessageButton::OK,
                      boxParent());
}

void TF_Print_Form5::exportar_pdf(report::Report& ppRelatorio, const QString& caminho)
{
    if (!mayWrite(caminho, boxParent()))
        return;
    // output() receives nothing but the report, so the device, path and dialog switch must be set
    // on it first.
    ppRelatorio.device = report::Device::PdfFile;
    ppRelatorio.fileName = caminho;
    ppRelatorio.showPrintDialog = false;
    // An exception from here passes to the caller, and the success message is skipped.
    report::output(ppRelatorio);
    quira::showInformation(QString::fromUtf8(kExported), {}, boxParent());
}

void TF_Print_Form5::exportar_relatorio(db::Query* Q_Registro, report::Report* ppRelatorio, int NumeroTotalColunas)
{
    // The dialog keeps bare pointers, so the query and the report must live until execModal
    // returns. Either may be null: the dialog throws only when the user saves in the format that
    // needs it.
    quira::FormPtr<TF_RelatorioExportar> dialog = quira::makeForm<TF_RelatorioExportar>();
    dialog->Q_Registro = Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    quira::execModal(dialog.get());
}
