#pragma once
// The report engine's print dialog, shown through the dialogs module (so the test hook sees
// it as a PrintDialog request).
namespace quira {

// Makes the engine ask through QPrintDialog + quira::execModal. Idempotent.
void installReportPrintDialog();

}  // namespace quira
