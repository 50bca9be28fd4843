/*
 * Packs result rows into blocks inside large chunks and reads single cells back out of them.
 * reset() sets the column count that both append() and cell() use to find their way in a block, so
 * it comes before the first row. append() measures a row, allocates its block and writes it,
 * remembering per column where the latest text lies so that the next row can point to it. Chunks
 * are freed only by reset() or with the store, which keeps row pointers, shared places and
 * returned cells valid while rows are added.
 */
#include "db/row_store.h"

#include <algorithm>
#include <cstring>

namespace db::detail {
namespace {

constexpr int kChunkBits = 22;
constexpr size_t kChunkBytes = size_t(1) << kChunkBits;  // 4 MB
// A place has 32 bits: 22 for the offset in a chunk leave 10 for its index, so 1024 chunks can be
// addressed.
constexpr size_t kPlaceableChunks = size_t(1) << (32 - kChunkBits);
constexpr char kNarrow = 0;
constexpr char kWide = 1;
constexpr int kStride = 16;         // columns between two stored offsets
constexpr quint8 kLongest = 252;    // codes 0..252: the cell's length
constexpr quint8 kAbove = 253;      // the text of the row above: its place in 4 bytes, length in 1
constexpr quint8 kNull = 254;
constexpr quint8 kLong = 255;       // the length precedes the text in 4 bytes
constexpr size_t kAboveBytes = 5;

int checkpoints(int columns) { return (columns + kStride - 1) / kStride; }

quint32 read32(const char* p)
{
    // Numbers lie at arbitrary byte positions in a block, so they are copied out rather than read
    // through a cast pointer.
    quint32 v;
    std::memcpy(&v, p, 4);
    return v;
}

// Bytes a cell takes in the row's data.
size_t stored(quint8 code, const char* at)
{
    // Must match what append() adds to its end offset for each code, or cell() lands on the wrong
    // text.
    if (code <= kLongest)
        return code;
    if (code == kAbove)
        return kAboveBytes;
    return code == kNull ? 0 : 4 + size_t(read32(at));
}

}  // namespace

void RowStore::reset(int columns)
{
    m_columns = columns;
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_chunks.clear();
    m_chunkSize = m_chunkUsed = 0;
    m_allocated = m_textBytes = 0;
    // With no column usable, the first row stores all its texts in full.
    m_above.assign(size_t(columns), Shared{});
    m_sharesAbove.assign(size_t(columns), 0);
}

char* RowStore::allocate(size_t bytes)
{
    // A row that does not fit leaves the rest of the current chunk unused; one above 4 MB gets a
    // chunk of exactly its size.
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

// Only texts in a chunk of the usual size have a place: an outsized row's chunk is never shared.
bool RowStore::placeOf(const char* text, quint32* place) const
{
    if (m_chunkSize != kChunkBytes || m_chunks.size() > kPlaceableChunks)
        return false;
    *place = quint32(((m_chunks.size() - 1) << kChunkBits) | size_t(text - m_chunks.back().get()));
    return true;
}

const char* RowStore::textAt(quint32 place) const
{
    return m_chunks[place >> kChunkBits].get() + (place & (kChunkBytes - 1));
}

void RowStore::append(const PGresult* result, int row, int firstColumn)
{
    size_t text = 0;
    for (int c = 0; c < m_columns; ++c) {
        const Shared& above = m_above[size_t(c)];
        const int length = PQgetlength(result, row, firstColumn + c);
        // A reference costs five bytes, so only texts of six or more are worth sharing.
        const bool same = above.usable && length > int(kAboveBytes) && above.length == length &&
                          !PQgetisnull(result, row, firstColumn + c) &&
                          std::memcmp(textAt(above.place), PQgetvalue(result, row, firstColumn + c), size_t(length)) == 0;
        m_sharesAbove[size_t(c)] = same;
        if (same)
            text += kAboveBytes;
        else
            text += size_t(length) > kLongest ? 4 + size_t(length) : size_t(length);
    }
    const bool wide = text > 0xFFFF;
    const size_t offsets = size_t(checkpoints(m_columns)) * (wide ? 4 : 2);
    // With 20 columns and narrow offsets, 1 + 2 * 2 + 20 = 25 bytes precede the text.
    char* block = allocate(1 + offsets + size_t(m_columns) + text);
    block[0] = wide ? kWide : kNarrow;
    char* checkpoint = block + 1;
    auto* codes = reinterpret_cast<quint8*>(block + 1 + offsets);
    char* data = block + 1 + offsets + m_columns;
    size_t end = 0;
    for (int c = 0; c < m_columns; ++c) {
        if (c % kStride == 0) {
            if (wide) {
                const quint32 at = quint32(end);
                std::memcpy(checkpoint + 4 * (c / kStride), &at, 4);
            } else {
                const quint16 at = quint16(end);
                std::memcpy(checkpoint + 2 * (c / kStride), &at, 2);
            }
        }
        Shared& above = m_above[size_t(c)];
        if (PQgetisnull(result, row, firstColumn + c)) {
            codes[c] = kNull;
            // A null ends the run: the next row stores its text in full even if it equals the one
            // before the null.
            above.usable = false;
            continue;
        }
        const int length = PQgetlength(result, row, firstColumn + c);
        // Shared texts count at full length here, though they take only five bytes.
        m_textBytes += length;
        if (m_sharesAbove[size_t(c)]) {
            codes[c] = kAbove;
            // The place is passed on unchanged, so a run of equal cells points straight at the
            // first copy and reading never follows a chain.
            std::memcpy(data + end, &above.place, 4);
            data[end + 4] = char(above.length);
            end += kAboveBytes;
            continue;
        }
        if (length > kLongest) {
            codes[c] = kLong;
            const quint32 n = quint32(length);
            std::memcpy(data + end, &n, 4);
            end += 4;
        } else {
            codes[c] = quint8(length);
        }
        std::memcpy(data + end, PQgetvalue(result, row, firstColumn + c), size_t(length));
        // Sharing stops at 252 bytes because the length is kept in one byte.
        above.usable = length > int(kAboveBytes) && length <= kLongest && placeOf(data + end, &above.place);
        above.length = quint8(length);
        end += size_t(length);
    }
    m_rows.push_back(block);
}

Cell RowStore::cell(int row, int column) const
{
    const char* block = m_rows[size_t(row)];
    const bool wide = block[0] == kWide;
    const size_t offsets = size_t(checkpoints(m_columns)) * (wide ? 4 : 2);
    const auto* codes = reinterpret_cast<const quint8*>(block + 1 + offsets);
    const char* data = block + 1 + offsets + m_columns;
    const int from = column - column % kStride;
    size_t at;
    if (wide) {
        at = read32(block + 1 + 4 * (from / kStride));
    } else {
        quint16 v;
        std::memcpy(&v, block + 1 + 2 * (from / kStride), 2);
        at = v;
    }
    // For column 20 the walk starts at the offset stored for column 16 and steps over 16 to 19.
    for (int c = from; c < column; ++c)
        at += stored(codes[c], data + at);
    const quint8 code = codes[column];
    if (code == kNull)
        return {};
    if (code == kAbove) {
        const quint32 place = read32(data + at);
        // Without the cast to quint8, a length above 127 would turn negative where char is signed.
        return {textAt(place), int(quint8(data[at + 4])), false, false};
    }
    if (code == kLong)
        return {data + at + 4, int(read32(data + at)), false, false};
    return {data + at, int(code), false, false};
}

qint64 RowStore::allocatedBytes() const
{
    return m_allocated + qint64(m_rows.capacity() * sizeof(const char*)) +
           qint64(m_above.capacity() * sizeof(Shared) + m_sharesAbove.capacity());
}

}  // namespace db::detail
