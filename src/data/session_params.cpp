/*
 * Moves parameters out of a session table as NAME=VALUE text and reads two numeric settings from a
 * database's parameter list. The lines have the shape Database::setParamsText splits again.
 */
#include "data/session_params.h"

#include <QLocale>
#include <QStringList>

#include "db/database.h"
#include "db/query.h"

QString LeParametrosSessao()
{
    db::Query query;
    // The asterisks are literal characters of the stored names; only % is a wildcard.
    query.sql() << "select * from quira.quira_session where name like '*BDE*%' order by n_value";
    query.open();
    QString text;
    for (query.first(); !query.eof(); query.next())
        text += quira::handOffLine(query.fieldByName("NAME").asString(), query.fieldByName("C_VALUE").asString()) +
                QStringLiteral("\r\n");
    // The text is complete before the delete starts, so a failed read throws with the rows still
    // in place.
    query.close();
    query.clear();
    query.sql() << "delete from quira.quira_session where name like '*BDE*%'";
    query.execSql();
    return text;
}

namespace quira {

QString handOffLine(const QString& name, const QString& value)
{
    QString cleaned = name;
    // For example, "*BDE*LANGUAGE" with value "2" becomes "LANGUAGE=2".
    cleaned.remove(QLatin1String(HandOffPrefix), Qt::CaseSensitive);
    return cleaned + QLatin1Char('=') + value;
}

int languageParameter(const db::Database& database)
{
    bool ok = false;
    const int language = database.paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    return ok ? language : 1;
}

double defaultCompanyParameter(const db::Database& database)
{
    const QString text = database.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed();
    bool ok = false;
    // The C locale is asked only after a failure: where the point groups thousands, "1.500" reads
    // as 1500, not 1.5.
    double value = QLocale::system().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok ? value : 1.0;
}

}  // namespace quira
