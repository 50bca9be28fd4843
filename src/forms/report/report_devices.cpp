/*
 * Registers two callbacks with the report engine, one that asks for print settings and one that
 * shows a finished document in the preview window.
 */
#include "forms/report/report_devices.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

#include "forms/base/dialogs.h"
#include "forms/report/f_preview.h"
#include "report/devices.h"

namespace quira {

void installReportDevices()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    report::setPrintDialog([](QPrinter& printer, bool allowPrintToFile) {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        dialog.setObjectName(QStringLiteral("PrintDialog1"));
        dialog.setOption(QAbstractPrintDialog::PrintToFile, allowPrintToFile);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        // Any result but Accepted returns false, so the engine sees a cancelled dialog as a
        // refusal.
        return execModal(&dialog, DialogKind::PrintDialog) == QDialog::Accepted;
    });
    report::setScreenDevice([](report::Report& report, report::Document& document) {
        auto preview = std::make_unique<TF_Preview>();
        // The document is handed over as an rvalue, so the caller must not rely on its content
        // afterwards.
        preview->Execute(report, std::move(document));
    });
}

}  // namespace quira
