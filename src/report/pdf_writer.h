#pragma once
// PdfWriter: report pages straight into a PDF file, page by page.
//
// The report's pages are already laid out: every text is one line at a known place in a
// known font. Going through QPainter into QPdfWriter lays each text out again (shaping,
// line breaking) and writes every glyph with an operator of its own; this writer maps the
// characters to glyphs once per font, writes each text as one string with its kerning, and
// compresses each page's content as it is finished, so memory stays that of one page.
//
// Fonts are embedded as TrueType subsets (the glyphs the document uses, the font's own
// hinting and metrics kept) with a Unicode map, so text reads back (pdftotext) and the look
// matches the screen's: the same fontconfig match as Qt's painter, the same metrics as the
// layout's TextMetrics. A font without TrueType outlines, or a character its font has no
// glyph for, makes the writer throw PdfFallback; writePdf() then writes the whole file
// through QPdfWriter instead (which falls back on other fonts as the screen does).
#include "report/document.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <stdexcept>

namespace report {

class PdfFallback : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Entries of the document information beyond the title, each a name of letters and digits
// and a text ("QuiraDataAsOf", "2026-12-01T06:00:00Z").
using PdfInfo = QList<QPair<QByteArray, QString>>;

class PdfWriter {
public:
    // Throws std::runtime_error when the file cannot be created, std::invalid_argument for an
    // entry name that is no plain PDF name.
    PdfWriter(const QString& fileName, QSizeF paperSizeMm, const QString& title, const PdfInfo& info = {});
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // Appends `page`, whose fonts and images are `resources`' tables; pending page-count
    // texts print `pageCount`.
    void addPage(const Page& page, const Document& resources, int pageCount);
    // Writes fonts, page tree and cross-reference table; throws when the file cannot be
    // finished. Without it the file is removed.
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace report
