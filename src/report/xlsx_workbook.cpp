#include "report/xlsx_workbook.h"

#include <locale.h>
#include <stdexcept>
#include <vector>

#include <xlsxwriter.h>

namespace quira {
namespace {

// libxlsxwriter prints numbers (cell values, column widths) with the C library's printf,
// which follows the locale: under a decimal-comma locale such as the host's pt_BR it would
// write "1,5" into the file, which no spreadsheet reads as a number. Every call into the
// library runs with this thread's locale set to "C"; the process's own locale, which the host
// owns, is never touched.
class CLocaleScope {
public:
    CLocaleScope()
        : m_previous(uselocale(cLocale()))
    {
    }
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t cLocale()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
        return c;
    }
    locale_t m_previous;
};

}  // namespace

struct XlsxWorkbook::Private {
    QByteArray path;
    lxw_workbook* book = nullptr;
    std::vector<lxw_worksheet*> sheets;
    lxw_format* dateFormat = nullptr;
    lxw_format* dateTimeFormat = nullptr;
};

XlsxWorkbook::XlsxWorkbook(const QString& path)
    : d(std::make_unique<Private>())
{
    d->path = path.toLocal8Bit();
    // Rows go to disk as they are written, so a large export does not grow in memory;
    // texts are then stored in their cells instead of a shared table.
    const CLocaleScope cLocale;
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    d->book = workbook_new_opt(d->path.constData(), &options);
    if (!d->book)
        throw std::runtime_error("Cannot create the workbook " + path.toStdString());
    d->dateFormat = workbook_add_format(d->book);
    format_set_num_format(d->dateFormat, "dd/mm/yyyy");
    d->dateTimeFormat = workbook_add_format(d->book);
    format_set_num_format(d->dateTimeFormat, "dd/mm/yyyy hh:mm:ss");
}

XlsxWorkbook::~XlsxWorkbook()
{
    // libxlsxwriter has no "discard": an unsaved workbook is freed without writing.
    if (d->book)
        lxw_workbook_free(d->book);
}

int XlsxWorkbook::addSheet(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    const CLocaleScope cLocale;
    lxw_worksheet* sheet = workbook_add_worksheet(d->book, name.isEmpty() ? nullptr : utf8.constData());
    if (!sheet)
        throw std::runtime_error("Invalid sheet name: " + name.toStdString());
    d->sheets.push_back(sheet);
    return int(d->sheets.size()) - 1;
}

static void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(lxw_strerror(error));
}

void XlsxWorkbook::writeNumber(int sheet, int row, int column, double value)
{
    const CLocaleScope cLocale;
    check(worksheet_write_number(d->sheets.at(sheet), row, lxw_col_t(column), value, nullptr));
}

void XlsxWorkbook::writeText(int sheet, int row, int column, const QString& text)
{
    if (text.isEmpty())
        return;
    // Writing a cell of a new row prints the row before it.
    const CLocaleScope cLocale;
    check(worksheet_write_string(d->sheets.at(sheet), row, lxw_col_t(column), text.toUtf8().constData(), nullptr));
}

void XlsxWorkbook::writeDateTime(int sheet, int row, int column, const QDateTime& value)
{
    const bool hasTime = value.time().isValid() && value.time() != QTime(0, 0);
    const CLocaleScope cLocale;
    check(worksheet_write_number(d->sheets.at(sheet), row, lxw_col_t(column), serialOf(value),
                                 hasTime ? d->dateTimeFormat : d->dateFormat));
}

void XlsxWorkbook::setColumnWidth(int sheet, int column, double width)
{
    const CLocaleScope cLocale;
    check(worksheet_set_column(d->sheets.at(sheet), lxw_col_t(column), lxw_col_t(column), width, nullptr));
}

void XlsxWorkbook::save()
{
    if (!d->book)
        throw std::runtime_error("The workbook was saved already");
    lxw_workbook* book = d->book;
    d->book = nullptr;  // workbook_close frees it whatever happens
    lxw_error error;
    {
        const CLocaleScope cLocale;
        error = workbook_close(book);
    }
    if (error != LXW_NO_ERROR)
        throw std::runtime_error(std::string("Cannot save the workbook ") + d->path.constData() + ": "
                                 + lxw_strerror(error));
}

double XlsxWorkbook::serialOf(const QDateTime& value)
{
    static const QDate epoch(1899, 12, 30);
    const double days = double(epoch.daysTo(value.date()));
    const QTime time = value.time().isValid() ? value.time() : QTime(0, 0);
    return days + time.msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace quira
