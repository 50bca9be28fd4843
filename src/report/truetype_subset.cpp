// A TrueType file is a table directory (tag, checksum, offset, length per table) followed by
// the tables, each padded to four bytes. 'loca' gives each glyph's span inside 'glyf'; a
// composite glyph (negative contour count) lists its components, each with flags saying how
// long its arguments and transform are and whether another component follows.
#include "report/truetype_subset.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace report {

namespace {

// Bytes go through quint8 first because char may be signed: a plain 0xFF would widen to -1 and
// flood the high bits. Bytes 01 02 give 258. No bounds check here, so each caller makes sure two
// bytes are there.
quint16 be16(const char* p)
{
    return quint16((quint8(p[0]) << 8) | quint8(p[1]));
}

quint32 be32(const char* p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8)
           | quint32(quint8(p[3]));
}

void putBe16(QByteArray& out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

void putBe32(QByteArray& out, quint32 v)
{
    putBe16(out, quint16(v >> 16));
    putBe16(out, quint16(v & 0xFFFF));
}

// Sum of the big-endian 32-bit words, wrapping modulo 2^32. Zeros are added to a copy only, so 5
// bytes are summed as 8 while the directory still records length 5.
quint32 tableChecksum(const QByteArray& data)
{
    quint32 sum = 0;
    QByteArray padded = data;
    while (padded.size() % 4)
        padded.append('\0');
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += be32(padded.constData() + i);
    return sum;
}

// A glyph's outline data inside 'glyf', from 'loca'.
struct GlyphSpan {
    quint32 offset = 0;
    quint32 length = 0;
};

// One span per glyph, indexed by glyph id. Glyphs that 'loca' is too short to describe keep the
// empty span they start with.
std::vector<GlyphSpan> glyphSpans(const QByteArray& loca, bool longOffsets, int numGlyphs)
{
    std::vector<GlyphSpan> spans(size_t(std::max(0, numGlyphs)));
    for (int g = 0; g < numGlyphs; ++g) {
        quint32 a = 0, b = 0;
        // A glyph's end is the next entry's start, so glyph g needs entries g and g + 1, hence the
        // (g + 2) in the checks. Short entries hold half the offset: 5 and 9 mean offset 10,
        // length 8.
        if (longOffsets) {
            if ((g + 2) * 4 > loca.size())
                break;
            a = be32(loca.constData() + g * 4);
            b = be32(loca.constData() + g * 4 + 4);
        } else {
            if ((g + 2) * 2 > loca.size())
                break;
            a = quint32(be16(loca.constData() + g * 2)) * 2;
            b = quint32(be16(loca.constData() + g * 2 + 2)) * 2;
        }
        // Offsets that run backwards count as an empty glyph; the unsigned subtraction would
        // otherwise wrap to a huge length.
        spans[size_t(g)] = {a, b > a ? b - a : 0};
    }
    return spans;
}

// Adds to `keep` the components of the composite glyphs in it, recursively.
void addComponents(std::set<quint32>& keep, const std::vector<GlyphSpan>& spans, const QByteArray& glyf)
{
    // A work list instead of recursion: it starts as a copy of `keep`, since `keep` grows during
    // the walk.
    std::vector<quint32> pending(keep.begin(), keep.end());
    while (!pending.empty()) {
        const quint32 g = pending.back();
        pending.pop_back();
        // Component ids come from the font data and may exceed the glyph count. Ten bytes is the
        // glyph header: the contour count and the four box values.
        if (g >= spans.size() || spans[g].length < 10 || spans[g].offset + spans[g].length > quint32(glyf.size()))
            continue;
        const char* p = glyf.constData() + spans[g].offset;
        const char* end = p + spans[g].length;
        if (qint16(be16(p)) >= 0)
            continue;
        p += 10;
        for (;;) {
            if (p + 4 > end)
                break;
            const quint16 flags = be16(p);
            const quint32 component = be16(p + 2);
            // Only an id new to `keep` is queued, so shared components are read once and glyphs
            // that refer to each other cannot loop forever.
            if (keep.insert(component).second)
                pending.push_back(component);
            // Flags and glyph id take 4 bytes, then the arguments take 4 (bit 0x1) or 2, then a
            // transform of 2, 4, 8 or no bytes. Flags 0x0023 advance 8 bytes and, having 0x20,
            // lead to another component.
            p += 4 + ((flags & 0x1) ? 4 : 2);
            if (flags & 0x8)
                p += 2;
            else if (flags & 0x40)
                p += 4;
            else if (flags & 0x80)
                p += 8;
            if (!(flags & 0x20))
                break;
        }
    }
}

// The table directory and the tables, sorted by tag; head's checksum adjustment set last.
QByteArray fontFile(std::vector<std::pair<QByteArray, QByteArray>> tables)
{
    std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int n = int(tables.size());
    int power = 1, log2 = 0;
    // The largest power of two not above the table count, for the directory's search fields. With
    // 12 tables: power 8, log2 3, and the fields are 128, 3 and 64.
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    putBe32(out, 0x00010000);
    putBe16(out, quint16(n));
    putBe16(out, quint16(power * 16));
    putBe16(out, quint16(log2));
    putBe16(out, quint16(n * 16 - power * 16));
    // Tables start right after the 12-byte header and 16 bytes per entry: at 204 for 12 tables.
    quint32 offset = quint32(12 + n * 16);
    qsizetype headOffset = -1;
    for (const auto& [tag, data] : tables) {
        out.append(tag.constData(), 4);
        putBe32(out, tableChecksum(data));
        putBe32(out, offset);
        putBe32(out, quint32(data.size()));
        if (tag == "head")
            headOffset = offset;
        // Rounds up to four bytes (5 becomes 8), matching the padding the next loop writes. The
        // two must agree or every later offset is wrong.
        offset += quint32((data.size() + 3) & ~qsizetype(3));
    }
    for (const auto& [tag, data] : tables) {
        out.append(data);
        while (out.size() % 4)
            out.append('\0');
    }
    if (headOffset >= 0) {
        // Summed while the field at head + 8 is still zero, which the caller ensures; once
        // patched, the whole file sums to 0xB1B0AFBA. It must come after all tables are in place.
        const quint32 adjustment = 0xB1B0AFBAu - tableChecksum(out);
        QByteArray be;
        putBe32(be, adjustment);
        std::memcpy(out.data() + headOffset + 8, be.constData(), 4);
    }
    return out;
}

}  // namespace

QByteArray subsetTrueType(const QRawFont& font, std::set<quint32> keep)
{
    const QByteArray head = font.fontTable("head");
    const QByteArray maxp = font.fontTable("maxp");
    const QByteArray loca = font.fontTable("loca");
    const QByteArray glyf = font.fontTable("glyf");
    // Covers the fixed reads below: the glyph count at maxp + 4 and the offset format at head +
    // 50.
    if (head.size() < 54 || maxp.size() < 6 || loca.isEmpty() || glyf.isEmpty())
        return {};
    const int numGlyphs = be16(maxp.constData() + 4);
    const bool longOffsets = be16(head.constData() + 50) != 0;
    const std::vector<GlyphSpan> spans = glyphSpans(loca, longOffsets, numGlyphs);
    // Glyph 0 is the one shown for missing characters. It goes in before the components are
    // collected, so its own are kept too.
    keep.insert(0);
    addComponents(keep, spans, glyf);
    QByteArray newGlyf;
    QByteArray newLoca;
    for (int g = 0; g < numGlyphs; ++g) {
        // Every glyph gets an entry, written before its outline. A dropped glyph's start therefore
        // equals the next one's, which means empty: a kept 10-byte glyph 0, a dropped 1 and a kept
        // 2 give 0, 12, 12.
        putBe32(newLoca, quint32(newGlyf.size()));
        const GlyphSpan& span = spans[size_t(g)];
        if (keep.count(quint32(g)) && span.length && span.offset + span.length <= quint32(glyf.size())) {
            newGlyf.append(glyf.constData() + span.offset, span.length);
            while (newGlyf.size() % 4)
                newGlyf.append('\0');
        }
    }
    // The closing entry, which gives the last glyph its end.
    putBe32(newLoca, quint32(newGlyf.size()));
    QByteArray newHead = head;
    newHead[50] = 0;
    newHead[51] = 1;  // long offsets
    std::memset(newHead.data() + 8, 0, 4);  // checkSumAdjustment, set by fontFile()

    std::vector<std::pair<QByteArray, QByteArray>> tables;
    tables.emplace_back("glyf", newGlyf);
    tables.emplace_back("head", newHead);
    tables.emplace_back("loca", newLoca);
    for (const char* tag : {"cmap", "cvt ", "fpgm", "hhea", "hmtx", "maxp", "name", "OS/2", "post", "prep"}) {
        const QByteArray data = font.fontTable(tag);
        // Tables the font lacks are left out of the directory. Those copied can stay unchanged
        // because glyph ids and their number do not change.
        if (!data.isEmpty())
            tables.emplace_back(tag, data);
    }
    return fontFile(std::move(tables));
}

QString postScriptName(const QRawFont& font)
{
    const QByteArray name = font.fontTable("name");
    if (name.size() >= 6) {
        const int count = be16(name.constData() + 2);
        const int strings = be16(name.constData() + 4);
        // Records are 12 bytes each after a 6-byte header; the loop stops at the first one the
        // table cannot hold whole.
        for (int i = 0; i < count && 6 + i * 12 + 12 <= name.size(); ++i) {
            const char* rec = name.constData() + 6 + i * 12;
            const int platform = be16(rec), nameId = be16(rec + 6), length = be16(rec + 8), offset = be16(rec + 10);
            if (nameId != 6 || strings + offset + length > name.size())
                continue;
            const char* s = name.constData() + strings + offset;
            QString text;
            // Platforms 0 and 3 store big-endian UTF-16, platform 1 one byte per character. Other
            // platforms leave the text empty, so the search goes on.
            if (platform == 3 || platform == 0) {
                for (int k = 0; k + 1 < length; k += 2)
                    text.append(QChar(be16(s + k)));
            } else if (platform == 1) {
                text = QString::fromLatin1(s, length);
            }
            text.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")));
            if (!text.isEmpty())
                return text;
        }
    }
    QString family = font.familyName();
    family.remove(u' ');
    return family.isEmpty() ? QStringLiteral("Font") : family;
}

std::optional<std::array<double, 4>> fontBoundingBox(const QRawFont& font)
{
    const QByteArray head = font.fontTable("head");
    if (head.size() < 44)
        return std::nullopt;
    std::array<double, 4> box{};
    // Four signed 16-bit values from head + 36, hence the 44-byte minimum: 0xFF38 reads as -200,
    // not 65336.
    for (int i = 0; i < 4; ++i)
        box[size_t(i)] = qint16(be16(head.constData() + 36 + i * 2));
    return box;
}

}  // namespace report
