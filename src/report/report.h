#pragma once
// The report engine, one include for windows that build and print reports.
//
//   format.h          display formats of numbers and dates (the engine's format strings)
//   pipeline.h        RowSource (cursor over rows), MemoryRows, Pipeline
//   query_pipeline.h  QueryPipeline: a db::Query as a row source
//   layout.h          Report, bands, groups, elements, child reports, regions, charts
//   document.h        Document: generated pages of drawing commands
//   devices.h         screen images, PDF files, printers
#include "report/devices.h"
#include "report/document.h"
#include "report/format.h"
#include "report/layout.h"
#include "report/pipeline.h"
#include "report/query_pipeline.h"
