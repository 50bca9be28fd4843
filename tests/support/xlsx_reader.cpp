/*
 * Reads an .xlsx file by having the unzip program write one XML member at a time to a pipe and
 * walking it with a pull parser. Reading a sheet loads the shared strings and the date styles
 * first, because cells refer to both by index. Nothing is cached, so each call unpacks its members
 * again. A missing member arrives as empty bytes and leads to empty results, not to an exception.
 */
#include "xlsx_reader.h"

#include <QProcess>
#include <QSet>
#include <QXmlStreamReader>
#include <vector>

namespace testxlsx {

QByteArray zipMember(const QString& path, const QString& member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, member});
    unzip.waitForFinished(30000);
    return unzip.exitCode() == 0 ? unzip.readAllStandardOutput() : QByteArray();
}

QStringList sheetNames(const QString& path)
{
    QStringList names;
    QXmlStreamReader xml(zipMember(path, QStringLiteral("xl/workbook.xml")));
    // atEnd is also true after a parse error, so malformed XML ends the loop with the names found
    // so far.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"sheet")
            names << xml.attributes().value(QLatin1String("name")).toString();
    }
    return names;
}

namespace {

QStringList sharedStrings(const QString& path)
{
    QStringList strings;
    QXmlStreamReader xml(zipMember(path, QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si") {
            inItem = true;
            current.clear();
        } else if (xml.isStartElement() && xml.name() == u"t" && inItem) {
            // Formatted text is split into runs with a t element each; "Ab" and "c" join to "Abc".
            current += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == u"si") {
            // Empty items are appended too: the position in this list is the index that cells
            // store.
            strings << current;
            inItem = false;
        }
    }
    return strings;
}

// Style indexes (cellXfs) whose number format is a date.
QSet<int> dateStyles(const QString& path)
{
    QSet<int> dates;
    // Built-in ids have no numFmt element, so they are seeded here; custom ones join below, since
    // numFmts precedes cellXfs in the stylesheet.
    QSet<int> dateFormats = {14, 15, 16, 17, 22};
    QXmlStreamReader xml(zipMember(path, QStringLiteral("xl/styles.xml")));
    bool inXfs = false;
    int index = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"numFmt") {
            const QString code = xml.attributes().value(QLatin1String("formatCode")).toString();
            // Both letters are required: "dd/mm/yyyy" counts as a date, "hh:mm" does not.
            if (code.contains(u'd') && code.contains(u'y'))
                dateFormats.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt());
        } else if (xml.isStartElement() && xml.name() == u"cellXfs") {
            // cellStyleXfs holds xf elements as well; counting those would shift every index.
            inXfs = true;
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inXfs = false;
        } else if (inXfs && xml.isStartElement() && xml.name() == u"xf") {
            if (dateFormats.contains(xml.attributes().value(QLatin1String("numFmtId")).toInt()))
                dates.insert(index);
            ++index;
        }
    }
    return dates;
}

}  // namespace

Sheet readSheet(const QString& path, int index)
{
    const QStringList strings = sharedStrings(path);
    const QSet<int> dates = dateStyles(path);
    Sheet sheet;
    // The index selects the member's file name, not a position in the list from sheetNames.
    QXmlStreamReader xml(zipMember(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(index)));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"col") {
            const int first = xml.attributes().value(QLatin1String("min")).toInt();
            const int last = xml.attributes().value(QLatin1String("max")).toInt();
            // One col element covers a 1-based range: min 2 and max 4 fill keys 1, 2 and 3.
            for (int c = first; c <= last; ++c)
                sheet.columnWidths[c - 1] = xml.attributes().value(QLatin1String("width")).toDouble();
        } else if (xml.name() == u"c") {
            const QString ref = xml.attributes().value(QLatin1String("r")).toString();
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            const int style = xml.attributes().value(QLatin1String("s")).toInt();
            QString value;
            // Consumes the cell up to its end tag; formula text is skipped because only v and t
            // are collected.
            while (!(xml.isEndElement() && xml.name() == u"c") && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t"))
                    value += xml.readElementText();
            }
            Cell cell;
            if (type == u"s") {
                cell.text = strings.value(value.toInt());
            } else if (type == u"inlineStr" || type == u"str") {
                cell.text = value;
            } else {
                // A date stays a serial number: 45293 under a date style gives kind Date and
                // number 45293. A styled cell without a value ends up here with number 0 and empty
                // text.
                cell.kind = dates.contains(style) ? Cell::Kind::Date : Cell::Kind::Number;
                cell.number = value.toDouble();
                cell.text = value;
            }
            sheet.cells.insert(ref, cell);
        }
    }
    return sheet;
}

}  // namespace testxlsx
