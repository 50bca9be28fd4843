#pragma once
// Named parameters of a statement: `:name` turned into libpq's positional $n.
//
// A parameter is a colon followed by letters, digits or underscores (`:1` is the name "1").
// Names are matched without regard to case and a name used twice is one parameter (one $n).
// A colon is plain text inside string literals ('...' with '' doubled, E'...' with
// backslash escapes), quoted identifiers ("..."), comments (-- to the end of the line,
// /* */ nested), dollar-quoted strings ($$...$$, $tag$...$tag$), in a `::` cast, or when
// no name follows it. An array slice written a[1:2] reads as parameter "2": write a[1 : 2].
#include <QString>
#include <QStringList>

namespace db {

struct ParsedStatement {
    QString text;       // the statement with each parameter replaced by $1, $2, ...
    QStringList names;  // upper-cased, in order of first use: names[i] is $(i+1)
};

ParsedStatement parseParameters(const QString& sql);

}  // namespace db
