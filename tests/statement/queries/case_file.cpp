/*
 * Reads the line-based .test files of the query cases and compares result fields with the expected
 * text. readCaseFile walks the lines with one index and a pointer to the open case: file-level
 * entries go to the CaseFile, the others to that case, and a block moves the same index on to its
 * end line. Malformed entries throw with the path and line of the entry. splitCsv and fieldMatches
 * keep no state and work on single lines and fields; quoted fields spanning several lines are not
 * joined.
 */
#include "case_file.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace querytest {
namespace {

// Splits at the first '=', so A=b=c gives the name A and the value b=c. A missing '=' or an empty
// name throws. Only the name is trimmed; blanks in the value stay.
QPair<QString, QString> assignment(const QString& text, const QString& where)
{
    const int eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        throw std::runtime_error((where + ": expected NAME=VALUE").toStdString());
    QString value = text.mid(eq + 1);
    // The size test keeps a value that is one lone quote from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return {text.left(eq).trimmed(), value};
}

// A number's text without a sign of zero, trailing zeros or a trailing point.
QString normalized(QString number)
{
    if (number.startsWith(QLatin1Char('+')))
        number.remove(0, 1);
    // Zeros are cut only after a decimal point, so 100 stays 100 while 82.10 becomes 82.1 and 5.00
    // becomes 5.
    if (number.contains(QLatin1Char('.'))) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
    }
    // Comes after the cutting, so that -0.00, by then -0, also ends as 0.
    if (number == QLatin1String("-0"))
        number = QStringLiteral("0");
    return number;
}

bool isNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]+)?$"));
    return re.match(text).hasMatch();
}

}  // namespace

CaseFile readCaseFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    CaseFile result;
    result.path = path;
    Case* current = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        const QString where = QStringLiteral("%1:%2").arg(path).arg(i + 1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QString word = trimmed.section(QLatin1Char(' '), 0, 0);
        // Taken from the untrimmed line, one character past the word, so blanks at the end of a
        // value survive.
        const QString rest = line.mid(line.indexOf(word) + word.size() + 1);
        // Collects the lines up to end and leaves i on that line, which the outer loop then steps
        // over. Blank lines are dropped, but a line starting with '#' is kept as content here. The
        // error names the opening line, because where was built before i moved.
        auto block = [&]() {
            QStringList body;
            for (++i; i < lines.size() && lines[i].trimmed() != QLatin1String("end"); ++i)
                if (!lines[i].trimmed().isEmpty())
                    body << lines[i];
            if (i >= lines.size())
                throw std::runtime_error((where + ": block without end").toStdString());
            return body;
        };
        if (word == QLatin1String("fixture")) {
            result.fixture = block().join(QLatin1Char('\n'));
        } else if (word == QLatin1String("defaults")) {
            // The blanks split first and quotes are looked at later, so a value containing a blank
            // needs a param line.
            for (const QString& a : rest.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                result.defaults << assignment(a, where);
        } else if (word == QLatin1String("case")) {
            result.cases.append(Case{});
            // Points into the list, which may move its elements when it grows; it stays valid
            // because each append sets it again.
            current = &result.cases.last();
            current->name = rest.trimmed();
            current->line = i + 1;
        } else if (!current) {
            // The branches below use current without a test, so this one must stay ahead of them.
            throw std::runtime_error((where + ": \"" + word + "\" outside a case").toStdString());
        } else if (word == QLatin1String("sql")) {
            current->sql << rest;
        } else if (word == QLatin1String("query")) {
            current->query = rest.trimmed();
        } else if (word == QLatin1String("param")) {
            current->params << assignment(rest, where);
        } else if (word == QLatin1String("list")) {
            current->lists << assignment(rest, where);
        } else if (word == QLatin1String("columns")) {
            current->columns = rest.trimmed().split(QLatin1Char(','));
        } else if (word == QLatin1String("expect")) {
            current->expect = block();
        } else if (word == QLatin1String("error")) {
            current->error = rest.trimmed();
        } else if (word == QLatin1String("end")) {
            current = nullptr;
        } else {
            throw std::runtime_error((where + ": unknown entry \"" + word + "\"").toStdString());
        }
    }
    return result;
}

QStringList splitCsv(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // A doubled quote inside quotes is one literal quote: a,"b,""c""" gives the fields a
            // and b,"c".
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it; an empty line therefore gives one empty field, not
    // none.
    fields << field;
    return fields;
}

bool fieldMatches(const QString& expected, const QString& actual)
{
    if (expected == actual)
        return true;
    if (expected.endsWith(QLatin1Char('~'))) {
        const QString e = expected.chopped(1);
        if (!isNumber(e) || !isNumber(actual))
            return false;
        const int dot = e.indexOf(QLatin1Char('.'));
        // The decimals written set the precision: 82.1~ has one, so the scale is 10, and an actual
        // 82.14 becomes 821.4, rounds to 821 and matches. Halves round away from zero, so 2.5
        // matches 3~.
        const int decimals = dot < 0 ? 0 : int(e.size() - dot - 1);
        const long double scale = std::pow(10.0L, decimals);
        const long double rounded = std::round(actual.toStdString().empty() ? 0.0L
                                                   : std::stold(actual.toStdString()) * scale);
        // Rounded as well, since the scaled decimal may not be an exact whole number in binary.
        const long double wanted = std::round(std::stold(e.toStdString()) * scale);
        return rounded == wanted;
    }
    return isNumber(expected) && isNumber(actual) && normalized(expected) == normalized(actual);
}

}  // namespace querytest
