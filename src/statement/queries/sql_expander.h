#pragma once
// Expands the directives of a statement query's .sql file into the SQL that is compiled in.
//
//   -- @include NAME.sql [FLAG ...]   the file NAME.sql of the include folder, expanded in turn,
//                                     with FLAG ... switched on inside it
//   -- @if FLAG / -- @else / -- @endif
//                                     keeps the lines of the branch that the including line's
//                                     flags choose (blocks may nest)
//
// A directive is a line of its own (blanks around it are ignored, and so is a missing final
// newline). Everything else is copied unchanged and the directive lines are dropped. A file
// that cannot be found, an unknown or malformed directive, an unbalanced @if, a flag given
// to a file that never tests it, and an include cycle all throw SqlExpansionError naming
// the file and line: the build stops rather than ship a comment where SQL should be.
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace quira {

class SqlExpansionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Expands the file at `path`; includes are looked up in `includeDir`.
QString expandSqlFile(const QString& path, const QString& includeDir);

// Expands `text` (read from `origin`, for messages) with `flags` on.
QString expandSql(const QString& text, const QString& origin, const QString& includeDir,
                  const QStringList& flags = {});

}  // namespace quira
