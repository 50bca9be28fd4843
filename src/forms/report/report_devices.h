#pragma once
// The report engine's window-side devices, installed once:
//   - the print dialog: QPrintDialog through quira::execModal (the test hook sees it as a
//     PrintDialog request);
//   - the screen device: report::output() of a report whose device is Screen shows the
//     generated pages in TF_Preview, modally.
namespace quira {

// Idempotent; the report windows and the preview call it.
void installReportDevices();

}  // namespace quira
