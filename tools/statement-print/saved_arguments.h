#pragma once
// statement-print's saved statements: --saved NAME [--saved-file PATH] and --list-saved.
//
// A saved statement becomes the command line a person would type for it (its period resolved
// on the server's date), and the options given on the real command line replace the ones it
// brings. The result goes through the same parsing and checks as a typed command line
// (readArguments), so a saved statement is never trusted more than typed options.
//
//   --saved "Fechamento — mês anterior" --variant resumo --pdf out.pdf
//   == --from 2026-11-01 --to 2026-11-30 --warehouse 1 ... --variant resumo --pdf out.pdf
//
// A saved comparison becomes --compare with the rule's key (previous-period, previous-year),
// resolved on the saved period as the window resolves it, or the typed dates
// (YYYY-MM-DD..YYYY-MM-DD); "--compare none" on the command line drops it.
#include <QDate>
#include <QStringList>

#include "statement/saved/saved_statement.h"

class QCommandLineParser;

namespace statementprint {

// Declares --saved, --saved-file, --list-saved and the two flags that undo a saved flag.
void declareSavedOptions(QCommandLineParser& parser);

// True when the command line names a saved statement or asks for the list.
bool usesSavedStatements(const QCommandLineParser& parser);

// The saved statements file: --saved-file, else the user's. Throws BadArguments for
// --saved-file alone.
QString savedFile(const QCommandLineParser& parser);

// Reads the file (read-only); throws BadArguments naming the file and its problem.
QList<quira::SavedStatement> readSavedFile(const QString& path);

// One line per saved statement: name, first and last day (YYYY-MM-DD, or the fixed texts
// as typed when they are no dates) and the rule's key, separated by tabs.
QStringList savedStatementLines(const QList<quira::SavedStatement>& list, const QDate& today);

// The options a person would type for `saved` on `today`.
QStringList savedStatementArguments(const quira::SavedStatement& saved, const QDate& today);

// The saved statement's options, less those the command line replaces, then the command
// line's own options (without the saved-statement ones), after the program name.
QStringList mergedArguments(const QString& program, const QStringList& savedArguments,
                            const QCommandLineParser& typed);

}  // namespace statementprint
