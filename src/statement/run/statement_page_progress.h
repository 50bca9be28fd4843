#pragma once
// Progress and Cancel of page generation, without a window: generatePages
// (statement_output.h) reports each band to a StatementPageProgress, which stops the
// generation by throwing StatementCancelled. The window's progress dialog
// (statement/preview/statement_progress.h) and statement-print's progress lines implement it;
// StatementRunNotices (statement_run.h) is the same for the run's checks and queries.
#include <stdexcept>

namespace quira {

// The person cancelled page generation.
class StatementCancelled : public std::runtime_error {
public:
    StatementCancelled() : std::runtime_error("statement cancelled") {}
};

// What generation reports; the batch command and the window implement it.
class StatementPageProgress {
public:
    virtual ~StatementPageProgress() = default;
    // Called before each band while pages generate; `page` is the page being filled (1-based).
    // May throw StatementCancelled.
    virtual void page(int page) = 0;
};

}  // namespace quira
