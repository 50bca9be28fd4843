#pragma once
// Internal: the rows of an open query, held compactly.
//
// libpq's own result keeps 16 bytes of bookkeeping per cell beside the text, three times the
// text of a typical numeric cell. The query reads rows one at a time from the server and
// copies each into a block of its own here: a flag byte; the offset of every 16th cell's text
// (two bytes when the row's text fits 64 KB, else four); one code byte per cell, its length up
// to 252, "same as the row above", null, or "long" (the length then precedes the text in four
// bytes); then the cells' texts back to back. A cell is found from the offset before it and
// at most 15 codes. Blocks are packed into large chunks; a row never spans two chunks.
//
// Statement results repeat most of their text from one row to the next (names, dates, group
// totals on every row of the group), so a cell equal to the same column of the row above
// keeps only where that text already is: four bytes of place and one of length.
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
    // Copies row `row` of `result`: its columns from `firstColumn` on, as many as the store has.
    void append(const PGresult* result, int row, int firstColumn = 0);
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    Cell cell(int row, int column) const;
    // Bytes of server text held, and bytes allocated for the rows.
    qint64 textBytes() const { return m_textBytes; }
    qint64 allocatedBytes() const;

private:
    // Where the row above keeps a column's text, when another row may share it.
    struct Shared {
        quint32 place = 0;  // chunk index and offset, see placeOf
        quint8 length = 0;
        bool usable = false;
    };

    char* allocate(size_t bytes);
    bool placeOf(const char* text, quint32* place) const;
    const char* textAt(quint32 place) const;

    int m_columns = 0;
    std::vector<const char*> m_rows;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    size_t m_chunkSize = 0;
    size_t m_chunkUsed = 0;
    qint64 m_allocated = 0;
    qint64 m_textBytes = 0;
    std::vector<Shared> m_above;      // per column
    std::vector<quint8> m_sharesAbove;  // per column of the row being appended
};

}  // namespace db::detail
