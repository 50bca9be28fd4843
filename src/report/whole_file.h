#pragma once
// Output files that appear whole or not at all, also when the process is killed mid-write.
//
//   report::writeWholeFile(path, [&](const QString& temporary) { writePdf(pages, temporary, title); });
//
// `write` fills a new temporary file beside `path` (same folder, same file system); on
// success the file is flushed to disk and renamed over `path` in one step, taking the
// permissions of the file it replaces (or of a new file). On failure the temporary goes and
// `path` is left as it was. Temporaries are named ".NAME.xxxxxx.part" and locked while
// written: a writer that died (killed, power cut) leaves one behind, and the next write to
// the same NAME removes those no live writer holds. Throws std::runtime_error naming `path`
// and, where it can tell, the reason (a full disk, the file size limit).
#include <QString>
#include <functional>

namespace report {

void writeWholeFile(const QString& path, const std::function<void(const QString& temporary)>& write);

// Leftover temporaries of earlier writes to `path` that no live writer holds, removed.
// writeWholeFile does this first; returns how many went.
int removeStaleTemporaries(const QString& path);

}  // namespace report
