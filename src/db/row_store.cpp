#include "db/row_store.h"

#include <algorithm>
#include <cstring>

namespace db::detail {
namespace {

constexpr size_t kChunkBytes = size_t(1) << 22;  // 4 MB
constexpr char kNarrow = 0;
constexpr char kWide = 1;
constexpr quint16 kNull16 = 0x8000;
constexpr quint32 kNull32 = 0x80000000u;

}  // namespace

void RowStore::reset(int columns)
{
    m_columns = columns;
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_chunks.clear();
    m_chunkSize = m_chunkUsed = 0;
    m_allocated = m_textBytes = 0;
}

char* RowStore::allocate(size_t bytes)
{
    if (m_chunks.empty() || m_chunkUsed + bytes > m_chunkSize) {
        m_chunkSize = std::max(kChunkBytes, bytes);
        m_chunks.emplace_back(new char[m_chunkSize]);
        m_chunkUsed = 0;
        m_allocated += qint64(m_chunkSize);
    }
    char* p = m_chunks.back().get() + m_chunkUsed;
    m_chunkUsed += bytes;
    return p;
}

void RowStore::append(const PGresult* result, int row)
{
    size_t text = 0;
    for (int c = 0; c < m_columns; ++c)
        text += size_t(PQgetlength(result, row, c)) + 1;
    const bool wide = text >= kNull16;
    const size_t header = 1 + size_t(m_columns) * (wide ? 4 : 2);
    char* block = allocate(header + text);
    block[0] = wide ? kWide : kNarrow;
    char* ends = block + 1;
    char* data = block + header;
    size_t end = 0;
    for (int c = 0; c < m_columns; ++c) {
        const bool isNull = PQgetisnull(result, row, c);
        const int length = isNull ? 0 : PQgetlength(result, row, c);
        if (length)
            std::memcpy(data + end, PQgetvalue(result, row, c), size_t(length));
        data[end + size_t(length)] = '\0';
        end += size_t(length) + 1;
        m_textBytes += length;
        if (wide) {
            const quint32 e = quint32(end) | (isNull ? kNull32 : 0);
            std::memcpy(ends + 4 * c, &e, 4);
        } else {
            const quint16 e = quint16(end) | (isNull ? kNull16 : 0);
            std::memcpy(ends + 2 * c, &e, 2);
        }
    }
    m_rows.push_back(block);
}

Cell RowStore::cell(int row, int column) const
{
    const char* block = m_rows[size_t(row)];
    size_t begin = 0;
    size_t end = 0;
    bool isNull = false;
    if (block[0] == kWide) {
        const char* ends = block + 1;
        quint32 e;
        std::memcpy(&e, ends + 4 * column, 4);
        isNull = e & kNull32;
        end = e & ~kNull32;
        if (column > 0) {
            std::memcpy(&e, ends + 4 * (column - 1), 4);
            begin = e & ~kNull32;
        }
        block += 1 + size_t(m_columns) * 4;
    } else {
        const char* ends = block + 1;
        quint16 e;
        std::memcpy(&e, ends + 2 * column, 2);
        isNull = e & kNull16;
        end = e & ~kNull16;
        if (column > 0) {
            std::memcpy(&e, ends + 2 * (column - 1), 2);
            begin = e & ~kNull16;
        }
        block += 1 + size_t(m_columns) * 2;
    }
    if (isNull)
        return {};
    return {block + begin, int(end - begin - 1), false, false};
}

qint64 RowStore::allocatedBytes() const
{
    return m_allocated + qint64(m_rows.capacity() * sizeof(const char*));
}

}  // namespace db::detail
