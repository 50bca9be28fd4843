/*
 * Looks up a query's SQL in a table built into the program and returns it as lines; an unknown
 * name throws an error that lists the known ones.
 */
#include "statement/queries/statement_sql.h"

#include "db/errors.h"
#include "statement/queries/statement_sql_files.h"

namespace quira {

QStringList statementSql(const QString& name)
{
    for (int i = 0; i < detail::kSqlFileCount; ++i) {
        const detail::SqlFile& file = detail::kSqlFiles[i];
        if (name.compare(QLatin1String(file.name), Qt::CaseInsensitive) == 0) {
            QString text = QString::fromUtf8(file.text);
            // Drops one closing line break, which the split would otherwise turn into an extra
            // empty line: "a\nb\n" gives a and b.
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            return text.split(QLatin1Char('\n'));
        }
    }
    throw db::UsageError(QStringLiteral("Unknown statement query \"%1\" (known: %2)")
                             .arg(name, statementQueryNames().join(QStringLiteral(", "))));
}

QStringList statementQueryNames()
{
    QStringList names;
    for (int i = 0; i < detail::kSqlFileCount; ++i)
        names << QString::fromLatin1(detail::kSqlFiles[i].name);
    return names;
}

}  // namespace quira
