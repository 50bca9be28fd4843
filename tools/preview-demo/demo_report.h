#pragma once
// A sales listing of deterministic rows, grouped by day, for trying the preview window.
#include <memory>

#include "report/layout.h"
#include "report/pipeline.h"

struct DemoReport {
    std::unique_ptr<report::MemoryRows> rows;
    std::unique_ptr<report::Report> report;
};

// About 46 rows a page; `pages` sets how many rows are made.
DemoReport makeDemoReport(int pages);
