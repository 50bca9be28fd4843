#pragma once
// A report's PDF written on a second thread while its pages generate.
//
// The generating thread runs the report as always, into a PageStore, and hands each page of
// the last pass to the writing thread through a queue of a few dozen pages: when the queue
// is full the generator waits, so memory stays bounded whatever the lengths of the two
// sides. The writing thread builds, compresses and writes the pages in their order. A page
// that prints the page count before the count is known stops the hand-over: that page and
// the rest are written from the store once generation ends, as is the whole file when a
// font asks for QPdfWriter (PdfFallback).
//
// Errors end both sides: a failed write stops generation at its next page and is thrown; an
// exception of the generation (a handler's, a cancel from the progress callback) stops the
// writer, removes the file and is thrown as it was.
#include "report/page_store.h"
#include "report/pdf_writer.h"

#include <QString>

namespace report {

class Report;

// Generates `report` into `pages` and writes every page to the PDF file `fileName`.
void generateWithPdf(Report& report, PageStore& pages, const QString& fileName, const QString& title,
                     const PdfInfo& info = {});

}  // namespace report
