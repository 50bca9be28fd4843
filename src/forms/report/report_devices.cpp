#include "forms/report/print_dialog.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

#include "forms/base/dialogs.h"
#include "report/devices.h"

namespace quira {

void installReportPrintDialog()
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
        return execModal(&dialog, DialogKind::PrintDialog) == QDialog::Accepted;
    });
}

}  // namespace quira
