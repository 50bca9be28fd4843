#pragma once
// What the three exports do (plugin/exports.cpp holds the extern "C" entry points).
//
// The plug-in's start-up block runs when the library loads (plugin_core.cpp): it creates the
// library's application object, hooks the six globals in and creates them (the non-visual
// data module at once, the windows among them as soon as a QApplication exists), and sets
// the short date format. When the library unloads, the application object goes with
// everything it owns (statement windows, globals left, its own QApplication).
#include <libpq-fe.h>

namespace quira::plugin {

// DBSync: the hidden application object, the globals that wait for it, the exception
// handler, then Database1 takes the host's connection and the hand-off parameters, and the
// language is chosen. Failures leave as exceptions.
void dbSync(PGconn* hostConnection);

// Ex_F_RDemonstrativoResultadoVendaFaturamento: one new statement window, modal only when
// the server's and the local clocks agree within three hours.
void openStatementWindow(bool modal);

// LibExit: destroys the six globals in creation order.
void libExit();

}  // namespace quira::plugin
