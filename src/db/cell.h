#pragma once
// Internal: reading one cell's text as each field type. Shared by Field (current row) and
// the filter (every row).
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include "db/query.h"

namespace db::cell {

using Cell = detail::Cell;

FieldType typeOfOid(Oid oid);

// Date-time text: ISO (yyyy-MM-dd[ |T]HH:mm[:ss[.f]], a zone is ignored), d/m/y or m/d/y
// (monthFirst) with slashes, d.m.y with dots. Invalid QDateTime when it is none of those.
QDateTime parseDateTime(QStringView text, bool monthFirst = false);

// Number text with a decimal point, or the process locale's separator.
std::optional<double> parseNumber(QStringView text);

// A bytea cell's bytes; std::nullopt when libpq cannot read its text.
std::optional<QByteArray> unescapeBytea(const Cell& c);

double toFloat(const Cell& c, FieldType type, const QString& fieldName);
QString toString(const Cell& c, FieldType type, Oid oid, bool monthFirst);
QDateTime toDateTime(const Cell& c, FieldType type, bool monthFirst, const QString& fieldName);

}  // namespace db::cell
