#pragma once
// Internal: the rows of an open query, held compactly.
//
// libpq's own result keeps 16 bytes of bookkeeping per cell beside the text, three times the
// text of a typical numeric cell. The query reads rows one at a time from the server and
// copies each into a block of its own here: a flag byte; the offset of every 16th cell's text
// (two bytes when the row's text fits 64 KB, else four); one code byte per cell, its length up
// to 253, null, or "long" (the length then precedes the text in four bytes); then the cells'
// texts back to back. A cell is found from the offset before it and at most 15 codes. Blocks
// are packed into large chunks; a row never spans two chunks.
#include <QtGlobal>
#include <memory>
#include <vector>

#include <libpq-fe.h>


namespace db::detail {

// One cell's text as read by fields.
struct Cell {
    const char* data = nullptr;  // server text (or the edited value); not NUL-terminated
    int length = 0;
    bool isNull = true;
    bool edited = false;  // an in-memory edit: blobs hold raw bytes instead of bytea text
};

class RowStore {
public:
    void reset(int columns);
    // Copies row `row` of `result` (which has the store's number of columns).
    void append(const PGresult* result, int row);
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    Cell cell(int row, int column) const;
    // Bytes of server text held, and bytes allocated for the rows.
    qint64 textBytes() const { return m_textBytes; }
    qint64 allocatedBytes() const;

private:
    char* allocate(size_t bytes);

    int m_columns = 0;
    std::vector<const char*> m_rows;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    size_t m_chunkSize = 0;
    size_t m_chunkUsed = 0;
    qint64 m_allocated = 0;
    qint64 m_textBytes = 0;
};

}  // namespace db::detail
