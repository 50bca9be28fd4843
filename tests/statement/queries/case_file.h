#pragma once
// The .test files of the statement query cases.
//
//   # comment (a line starting with '#'; keep the arithmetic of the expected figures here)
//   fixture                     SQL run once on the file's scratch database, after masters.sql
//   ...
//   end
//   defaults NAME=VALUE ...     parameters given to every case whose query declares them
//   case <name>
//   sql <statement>             run before the query, in the same session (optional, repeated);
//                               undone after the case, like its keyed lists
//   query <QueryName>
//   param NAME=VALUE            one per line; a value in single quotes keeps its blanks
//   list KEY=v1,v2              a keyed list filled before the query runs
//   columns A,B,C               the columns compared, in this order
//   expect                      CSV of those columns: header, then the rows in query order
//   ...
//   end
//   error <text>                instead of columns/expect: opening must fail with this text
//
// Every case starts from masters.sql and the file's fixture: it runs in a transaction that is
// rolled back when it ends.
//
// Expected numbers compare by value (82.1 equals 82.10); a value ending in '~' compares the
// actual value rounded to the decimals written. An empty field is null.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace querytest {

using Assignments = QList<QPair<QString, QString>>;

struct Case {
    QString name;
    int line = 0;
    QStringList sql;
    QString query;
    Assignments params;
    Assignments lists;
    QStringList columns;
    QStringList expect;  // CSV lines, header first
    QString error;
};

struct CaseFile {
    QString path;
    QString fixture;
    Assignments defaults;
    QList<Case> cases;
};

// Throws std::runtime_error naming the file and line of a malformed entry.
CaseFile readCaseFile(const QString& path);

// Splits one CSV line (RFC 4180 quoting).
QStringList splitCsv(const QString& line);

// True when the actual field text matches the expected one under the rules above.
bool fieldMatches(const QString& expected, const QString& actual);

}  // namespace querytest
