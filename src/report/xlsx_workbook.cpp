#include "report/xlsx_workbook.h"

#include <cmath>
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
    std::vector<QByteArray> sheetNames;
    std::vector<lxw_format*> numberFormats;
    lxw_format* dateFormat = nullptr;
    lxw_format* dateTimeFormat = nullptr;
    lxw_format* percentFormat = nullptr;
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
    d->percentFormat = workbook_add_format(d->book);
    format_set_num_format(d->percentFormat, "0.0%");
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
    d->sheetNames.push_back(QByteArray(sheet->name));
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

void XlsxWorkbook::writePercent(int sheet, int row, int column, double fraction)
{
    const CLocaleScope cLocale;
    check(worksheet_write_number(d->sheets.at(sheet), row, lxw_col_t(column), fraction, d->percentFormat));
}

void XlsxWorkbook::writeNumber(int sheet, int row, int column, double value, int format)
{
    const CLocaleScope cLocale;
    check(worksheet_write_number(d->sheets.at(sheet), row, lxw_col_t(column), value, d->numberFormats.at(size_t(format))));
}

void XlsxWorkbook::writeFormula(int sheet, int row, int column, const QString& formula, double value, int format)
{
    const QByteArray utf8 = formula.toUtf8();
    lxw_format* f = format < 0 ? nullptr : d->numberFormats.at(size_t(format));
    const CLocaleScope cLocale;
    // An empty result makes readers that keep stored results work the formula out anew.
    check(std::isnan(value) ? worksheet_write_formula_str(d->sheets.at(sheet), row, lxw_col_t(column), utf8.constData(), f, "")
                            : worksheet_write_formula_num(d->sheets.at(sheet), row, lxw_col_t(column), utf8.constData(), f, value));
}

int XlsxWorkbook::numberFormat(const QString& code)
{
    const QByteArray utf8 = code.toUtf8();
    const CLocaleScope cLocale;
    lxw_format* f = workbook_add_format(d->book);
    format_set_num_format(f, utf8.constData());
    d->numberFormats.push_back(f);
    return int(d->numberFormats.size()) - 1;
}

namespace {

constexpr lxw_color_t kDarkGrey = 0x404040;
constexpr lxw_color_t kGrey = 0x808080;

void styleSeries(lxw_chart_series* series, XlsxChart::Type type, XlsxChart::Look look)
{
    // Greys that still read apart in greyscale print, as on the printed page.
    if (type == XlsxChart::Type::Column) {
        lxw_chart_fill fill = {kGrey, 0, 0};
        chart_series_set_fill(series, &fill);
        lxw_chart_line border = {kDarkGrey, 0, 0.75f, 0, 0};
        chart_series_set_line(series, &border);
        chart_series_set_invert_if_negative(series);  // losses white, framed
        return;
    }
    switch (look) {
    case XlsxChart::Look::Plain: {
        lxw_chart_line line = {kDarkGrey, 0, 1.5f, 0, 0};
        chart_series_set_line(series, &line);
        chart_series_set_marker_type(series, LXW_CHART_MARKER_NONE);
        break;
    }
    case XlsxChart::Look::MarkersOnly: {
        lxw_chart_line none = {0, 1, 0, 0, 0};
        chart_series_set_line(series, &none);
        chart_series_set_marker_type(series, LXW_CHART_MARKER_DIAMOND);
        chart_series_set_marker_size(series, 7);
        lxw_chart_fill fill = {kDarkGrey, 0, 0};
        chart_series_set_marker_fill(series, &fill);
        lxw_chart_line border = {kDarkGrey, 0, 0.75f, 0, 0};
        chart_series_set_marker_line(series, &border);
        break;
    }
    case XlsxChart::Look::Dashed: {
        lxw_chart_line line = {kDarkGrey, 0, 1.25f, LXW_CHART_LINE_DASH_DASH, 0};
        chart_series_set_line(series, &line);
        chart_series_set_marker_type(series, LXW_CHART_MARKER_NONE);
        break;
    }
    }
}

}  // namespace

void XlsxWorkbook::insertChart(int sheet, int row, int column, const XlsxChart& chart)
{
    const QByteArray title = chart.title.toUtf8();
    const QByteArray valueFormat = chart.valueFormat.toUtf8();
    const XlsxRange& c = chart.categories;
    const CLocaleScope cLocale;
    lxw_chart* ch = workbook_add_chart(d->book, chart.type == XlsxChart::Type::Column ? LXW_CHART_COLUMN : LXW_CHART_LINE);
    if (!ch)
        throw std::runtime_error("Cannot add a chart to the workbook");
    if (!title.isEmpty())
        chart_title_set_name(ch, title.constData());
    for (const XlsxChart::Series& s : chart.series) {
        lxw_chart_series* series = chart_add_series(ch, nullptr, nullptr);
        if (!series)
            throw std::runtime_error("Cannot add a chart series to the workbook");
        const QByteArray name = s.name.toUtf8();
        chart_series_set_categories(series, d->sheetNames.at(size_t(c.sheet)).constData(), lxw_row_t(c.firstRow),
                                    lxw_col_t(c.column), lxw_row_t(c.lastRow), lxw_col_t(c.column));
        const XlsxRange& v = s.values;
        chart_series_set_values(series, d->sheetNames.at(size_t(v.sheet)).constData(), lxw_row_t(v.firstRow),
                                lxw_col_t(v.column), lxw_row_t(v.lastRow), lxw_col_t(v.column));
        if (!name.isEmpty())
            chart_series_set_name(series, name.constData());
        styleSeries(series, chart.type, s.look);
    }
    if (!valueFormat.isEmpty())
        chart_axis_set_num_format(ch->y_axis, valueFormat.constData());
    if (chart.fixedPercentAxis) {
        chart_axis_set_min(ch->y_axis, 0);
        chart_axis_set_max(ch->y_axis, 1);
    }
    chart_legend_set_position(ch, chart.series.size() > 1 ? LXW_CHART_LEGEND_BOTTOM : LXW_CHART_LEGEND_NONE);
    chart_show_blanks_as(ch, LXW_CHART_BLANKS_AS_GAP);
    lxw_chart_options options = {};
    options.x_scale = chart.widthPixels / 480.0;
    options.y_scale = chart.heightPixels / 288.0;
    check(worksheet_insert_chart_opt(d->sheets.at(sheet), lxw_row_t(row), lxw_col_t(column), ch, &options));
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
