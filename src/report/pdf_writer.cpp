// The PDF file, object by object (PDF 1.4):
//
//   1 catalog, 2 page tree, 3 document information; then, as pages come, each page's
//   content stream and page object, images on first use; at the end each font (Type0 over
//   a CIDFontType2 with Identity encoding: a character code is the glyph id), its
//   descriptor, the subset font program and the Unicode map, then the page tree, the
//   cross-reference table and the trailer. Object numbers for fonts are given at first use
//   so that pages can name them before they are written.
//
// Page space: the content starts with a transform to millimetres, y down, as the report's
// commands are; texts undo the flip in their text matrix. A subset keeps every glyph id
// (the glyphs not used are empty), so codes need no renumbering and the font's hinting
// programs stay valid.
#include "report/pdf_writer.h"

#include "report/text_metrics.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPageSize>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace report {

namespace {

constexpr double mmToPt = 72.0 / 25.4;
constexpr double pointInMm = 25.4 / 72.0;

// Appends a number with at most three decimals, no exponent.
void appendNumber(QByteArray& out, double value)
{
    long long scaled = std::llround(value * 1000.0);
    if (scaled < 0) {
        out.append('-');
        scaled = -scaled;
    }
    char buf[32];
    int n = 0;
    long long whole = scaled / 1000;
    int fraction = int(scaled % 1000);
    char digits[24];
    int d = 0;
    do {
        digits[d++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (d)
        buf[n++] = digits[--d];
    if (fraction) {
        buf[n++] = '.';
        buf[n++] = char('0' + fraction / 100);
        fraction %= 100;
        if (fraction) {
            buf[n++] = char('0' + fraction / 10);
            fraction %= 10;
            if (fraction)
                buf[n++] = char('0' + fraction);
        }
    }
    out.append(buf, n);
}

void appendColor(QByteArray& out, QRgb color, const char* op)
{
    appendNumber(out, qRed(color) / 255.0);
    out.append(' ');
    appendNumber(out, qGreen(color) / 255.0);
    out.append(' ');
    appendNumber(out, qBlue(color) / 255.0);
    out.append(' ');
    out.append(op);
    out.append('\n');
}

void appendHex4(QByteArray& out, quint32 v)
{
    static const char hex[] = "0123456789ABCDEF";
    const char b[4] = {hex[(v >> 12) & 15], hex[(v >> 8) & 15], hex[(v >> 4) & 15], hex[v & 15]};
    out.append(b, 4);
}

QByteArray utf16Hex(const QString& text)
{
    QByteArray out("<FEFF");
    for (QChar c : text)
        appendHex4(out, c.unicode());
    out.append('>');
    return out;
}

// zlib data for a FlateDecode stream: qCompress's output without its length prefix. Level 3
// compresses page contents about 2.5 times faster than the default at a fifth more bytes.
QByteArray deflate(const QByteArray& data)
{
    return qCompress(data, 3).mid(4);
}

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

// The PostScript name from the font's name table (id 6), or the family without blanks.
QString postScriptName(const QRawFont& raw)
{
    const QByteArray name = raw.fontTable("name");
    if (name.size() >= 6) {
        const int count = be16(name.constData() + 2);
        const int strings = be16(name.constData() + 4);
        for (int i = 0; i < count && 6 + i * 12 + 12 <= name.size(); ++i) {
            const char* rec = name.constData() + 6 + i * 12;
            const int platform = be16(rec), nameId = be16(rec + 6), length = be16(rec + 8), offset = be16(rec + 10);
            if (nameId != 6 || strings + offset + length > name.size())
                continue;
            const char* s = name.constData() + strings + offset;
            QString text;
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
    QString family = raw.familyName();
    family.remove(u' ');
    return family.isEmpty() ? QStringLiteral("Font") : family;
}

// One font face (family, weight, slant) in the file.
struct FontFace {
    QRawFont raw;  // at unitsPerEm pixels: advances in font units
    double unitsPerEm = 1000;
    double ascent = 0;   // font units
    double descent = 0;  // font units, positive
    double underlinePosition = 0;
    double underlineThickness = 0;
    int object = 0;  // the Type0 font's object number
    QByteArray resourceName;
    QHash<uint, quint32> glyphOf;     // code point -> glyph
    QHash<quint32, double> advanceOf; // glyph -> advance, font units
    QHash<quint64, double> kerning;   // glyph pair -> adjustment, font units
    std::map<quint32, QString> used;  // glyph -> text it stands for
    std::vector<bool> isUsed;         // by glyph: in `used` already
    // A text's glyph string with its kerning ("[<0024> -12 <0025>]") and width in font units.
    struct Run {
        QByteArray glyphs;
        double width = 0;
    };
    // Latin-1 characters, which are nearly every character printed: glyph (0 unknown yet)
    // and the kerning of each pair, looked up without hashing.
    std::array<quint32, 256> latinGlyph{};
    std::vector<double> latinKern = std::vector<double>(256 * 256, std::numeric_limits<double>::quiet_NaN());

    quint32 glyph(uint codePoint)
    {
        auto it = glyphOf.constFind(codePoint);
        if (it != glyphOf.constEnd())
            return it.value();
        QChar chars[2];
        int n = 0;
        if (QChar::requiresSurrogates(codePoint)) {
            chars[0] = QChar(QChar::highSurrogate(codePoint));
            chars[1] = QChar(QChar::lowSurrogate(codePoint));
            n = 2;
        } else {
            chars[0] = QChar(char16_t(codePoint));
            n = 1;
        }
        quint32 glyphs[2] = {0, 0};
        int count = 2;
        if (!raw.glyphIndexesForChars(chars, n, glyphs, &count) || count < 1)
            glyphs[0] = 0;
        if (glyphs[0] == 0 && codePoint > 0x20)
            throw PdfFallback("font " + raw.familyName().toStdString() + " has no glyph for U+"
                              + QString::number(codePoint, 16).toStdString());
        QPointF advance;
        raw.advancesForGlyphIndexes(&glyphs[0], &advance, 1, QRawFont::UseDesignMetrics);
        advanceOf.insert(glyphs[0], advance.x());
        glyphOf.insert(codePoint, glyphs[0]);
        return glyphs[0];
    }

    Run run(const QString& text)
    {
        Run r;
        r.glyphs.reserve(2 + text.size() * 5);
        r.glyphs.append("[<");
        quint32 previous = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            uint cp = text[i].unicode();
            const qsizetype start = i;
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            }
            quint32 g = 0;
            if (cp < 256) {
                quint32& known = latinGlyph[cp];
                if (!known)
                    known = glyph(cp) + 1;  // + 1: glyph 0 is a real answer for a blank
                g = known - 1;
            } else {
                g = glyph(cp);
            }
            double k = 0;
            if (start > 0) {
                const uint pc = text[start - 1].unicode();
                if (cp < 256 && pc < 256) {
                    double& known = latinKern[pc * 256 + cp];
                    if (std::isnan(known))
                        known = kern(previous, g);
                    k = known;
                } else {
                    k = kern(previous, g);
                }
            }
            if (start > 0 && std::abs(k) > 1e-6) {
                r.glyphs.append("> ");
                appendNumber(r.glyphs, -k * 1000.0 / unitsPerEm);
                r.glyphs.append(" <");
            }
            appendHex4(r.glyphs, g);
            r.width += advanceOf.value(g) + k;
            previous = g;
            if (g >= isUsed.size())
                isUsed.resize(g + 1024);
            if (!isUsed[g]) {
                isUsed[g] = true;
                used.emplace(g, text.mid(start, i - start + 1));
            }
        }
        r.glyphs.append(">]");
        return r;
    }

    double kern(quint32 left, quint32 right)
    {
        const quint64 key = (quint64(left) << 32) | right;
        auto it = kerning.constFind(key);
        if (it != kerning.constEnd())
            return it.value();
        const quint32 pair[2] = {left, right};
        QPointF plain[2], kerned[2];
        raw.advancesForGlyphIndexes(pair, plain, 2, QRawFont::UseDesignMetrics);
        raw.advancesForGlyphIndexes(pair, kerned, 2, QRawFont::UseDesignMetrics | QRawFont::KernedAdvances);
        const double adjustment = kerned[0].x() - plain[0].x();
        kerning.insert(key, adjustment);
        return adjustment;
    }
};

// A glyph's outline data inside 'glyf', from 'loca'.
struct GlyphSpan {
    quint32 offset = 0;
    quint32 length = 0;
};

std::vector<GlyphSpan> glyphSpans(const QByteArray& loca, bool longOffsets, int numGlyphs)
{
    std::vector<GlyphSpan> spans(size_t(std::max(0, numGlyphs)));
    for (int g = 0; g < numGlyphs; ++g) {
        quint32 a = 0, b = 0;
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
        spans[size_t(g)] = {a, b > a ? b - a : 0};
    }
    return spans;
}

// The TrueType program with only `keep`'s outlines (and the components they are made of).
QByteArray subsetFont(const QRawFont& raw, std::set<quint32> keep)
{
    const QByteArray head = raw.fontTable("head");
    const QByteArray maxp = raw.fontTable("maxp");
    const QByteArray loca = raw.fontTable("loca");
    const QByteArray glyf = raw.fontTable("glyf");
    if (head.size() < 54 || maxp.size() < 6 || loca.isEmpty() || glyf.isEmpty())
        throw PdfFallback("font " + raw.familyName().toStdString() + " has no TrueType outlines");
    const int numGlyphs = be16(maxp.constData() + 4);
    const bool longOffsets = be16(head.constData() + 50) != 0;
    const std::vector<GlyphSpan> spans = glyphSpans(loca, longOffsets, numGlyphs);
    keep.insert(0);
    // Composite glyphs pull in their components.
    std::vector<quint32> pending(keep.begin(), keep.end());
    while (!pending.empty()) {
        const quint32 g = pending.back();
        pending.pop_back();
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
            if (keep.insert(component).second)
                pending.push_back(component);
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
    QByteArray newGlyf;
    QByteArray newLoca;
    for (int g = 0; g < numGlyphs; ++g) {
        putBe32(newLoca, quint32(newGlyf.size()));
        const GlyphSpan& span = spans[size_t(g)];
        if (keep.count(quint32(g)) && span.length && span.offset + span.length <= quint32(glyf.size())) {
            newGlyf.append(glyf.constData() + span.offset, span.length);
            while (newGlyf.size() % 4)
                newGlyf.append('\0');
        }
    }
    putBe32(newLoca, quint32(newGlyf.size()));
    QByteArray newHead = head;
    newHead[50] = 0;
    newHead[51] = 1;  // long offsets
    std::memset(newHead.data() + 8, 0, 4);  // checkSumAdjustment, set below

    std::vector<std::pair<QByteArray, QByteArray>> tables;
    tables.emplace_back("glyf", newGlyf);
    tables.emplace_back("head", newHead);
    tables.emplace_back("loca", newLoca);
    for (const char* tag : {"cmap", "cvt ", "fpgm", "hhea", "hmtx", "maxp", "name", "OS/2", "post", "prep"}) {
        const QByteArray data = raw.fontTable(tag);
        if (!data.isEmpty())
            tables.emplace_back(tag, data);
    }
    std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int n = int(tables.size());
    int power = 1, log2 = 0;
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
    quint32 offset = quint32(12 + n * 16);
    qsizetype headOffset = -1;
    for (const auto& [tag, data] : tables) {
        out.append(tag.constData(), 4);
        putBe32(out, tableChecksum(data));
        putBe32(out, offset);
        putBe32(out, quint32(data.size()));
        if (tag == "head")
            headOffset = offset;
        offset += quint32((data.size() + 3) & ~qsizetype(3));
    }
    for (const auto& [tag, data] : tables) {
        out.append(data);
        while (out.size() % 4)
            out.append('\0');
    }
    if (headOffset >= 0) {
        const quint32 adjustment = 0xB1B0AFBAu - tableChecksum(out);
        QByteArray be;
        putBe32(be, adjustment);
        std::memcpy(out.data() + headOffset + 8, be.constData(), 4);
    }
    return out;
}

}  // namespace

struct PdfWriter::Impl {
    QFile file;
    QByteArray buffer;
    qint64 written = 0;
    std::vector<qint64> offsets{0, 0, 0, 0};  // by object number; 1-3 fixed
    std::vector<int> pageObjects;
    QSizeF paper;
    QSizeF mediaBox;  // points
    QString title;
    PdfInfo info;
    bool finished = false;

    // Fonts by face; the report's font table maps into them.
    std::vector<std::unique_ptr<FontFace>> faces;
    QHash<QString, FontFace*> faceByKey;
    // Images by cache key: object number and name.
    QHash<qint64, std::pair<int, QByteArray>> images;
    QHash<int, std::pair<int, QByteArray>> alphaStates;  // alpha -> object, name

    qint64 position() const { return written + buffer.size(); }
    void flushBuffer(bool force = false)
    {
        if (buffer.size() < (1 << 18) && !force)
            return;
        if (file.write(buffer) != buffer.size())
            throw std::runtime_error("cannot write the PDF file " + file.fileName().toStdString());
        written += buffer.size();
        buffer.clear();
    }
    int newObject()
    {
        offsets.push_back(0);
        return int(offsets.size()) - 1;
    }
    void beginObject(int object)
    {
        offsets[size_t(object)] = position();
        buffer.append(QByteArray::number(object)).append(" 0 obj\n");
    }
    void endObject()
    {
        buffer.append("endobj\n");
        flushBuffer();
    }
    void writeStream(int object, const QByteArray& dictionaryEntries, const QByteArray& data, bool compress)
    {
        const QByteArray body = compress ? deflate(data) : data;
        beginObject(object);
        buffer.append("<<").append(dictionaryEntries);
        if (compress)
            buffer.append(" /Filter /FlateDecode");
        buffer.append(" /Length ").append(QByteArray::number(body.size())).append(" >>\nstream\n");
        buffer.append(body);
        buffer.append("\nendstream\n");
        endObject();
    }

    FontFace& face(const Font& font)
    {
        const QString key = font.family + u'|' + QChar(font.bold ? u'b' : u'-') + QChar(font.italic ? u'i' : u'-');
        if (FontFace* f = faceByKey.value(key))
            return *f;
        auto made = std::make_unique<FontFace>();
        QFont q = toQFont(font, 12);
        made->raw = QRawFont::fromFont(q);
        if (!made->raw.isValid() || made->raw.fontTable("glyf").isEmpty())
            throw PdfFallback("font " + font.family.toStdString() + " has no TrueType outlines");
        made->unitsPerEm = made->raw.unitsPerEm();
        made->raw.setPixelSize(made->unitsPerEm);
        made->ascent = made->raw.ascent();
        made->descent = made->raw.descent();
        made->underlinePosition = made->raw.underlinePosition();
        made->underlineThickness = made->raw.lineThickness();
        made->object = newObject();
        made->resourceName = "F" + QByteArray::number(int(faces.size()));
        FontFace* f = made.get();
        faces.push_back(std::move(made));
        faceByKey.insert(key, f);
        return *f;
    }

    void writeFont(FontFace& f)
    {
        const double scale = 1000.0 / f.unitsPerEm;
        std::set<quint32> glyphs;
        for (const auto& entry : f.used)
            glyphs.insert(entry.first);
        const QByteArray program = subsetFont(f.raw, glyphs);
        // A subset's name carries a tag of six capitals, the same for the same glyphs.
        quint32 h = 2166136261u;
        for (quint32 g : glyphs)
            h = (h ^ g) * 16777619u;
        QByteArray tag;
        for (int i = 0; i < 6; ++i) {
            tag.append(char('A' + h % 26));
            h /= 26;
        }
        const QByteArray baseName = tag + '+' + postScriptName(f.raw).toLatin1();

        const int cid = newObject(), descriptor = newObject(), fontFile = newObject(), toUnicode = newObject();
        beginObject(f.object);
        buffer.append("<< /Type /Font /Subtype /Type0 /BaseFont /").append(baseName);
        buffer.append(" /Encoding /Identity-H /DescendantFonts [").append(QByteArray::number(cid));
        buffer.append(" 0 R] /ToUnicode ").append(QByteArray::number(toUnicode)).append(" 0 R >>\n");
        endObject();

        beginObject(cid);
        buffer.append("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /").append(baseName);
        buffer.append(" /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>");
        buffer.append(" /FontDescriptor ").append(QByteArray::number(descriptor)).append(" 0 R");
        buffer.append(" /CIDToGIDMap /Identity /DW 1000 /W [");
        for (quint32 g : glyphs) {
            buffer.append(QByteArray::number(g)).append(" [");
            appendNumber(buffer, f.advanceOf.value(g) * scale);
            buffer.append("] ");
        }
        buffer.append("] >>\n");
        endObject();

        const QByteArray headTable = f.raw.fontTable("head");
        double bbox[4] = {0, -f.descent, f.unitsPerEm, f.ascent};
        if (headTable.size() >= 44)
            for (int i = 0; i < 4; ++i)
                bbox[i] = qint16(be16(headTable.constData() + 36 + i * 2));
        beginObject(descriptor);
        buffer.append("<< /Type /FontDescriptor /FontName /").append(baseName);
        buffer.append(" /Flags ").append(f.raw.style() == QFont::StyleNormal ? "32" : "96");
        buffer.append(" /FontBBox [");
        for (double v : bbox) {
            appendNumber(buffer, v * scale);
            buffer.append(' ');
        }
        buffer.append("] /ItalicAngle ").append(f.raw.style() == QFont::StyleNormal ? "0" : "-12");
        buffer.append(" /Ascent ");
        appendNumber(buffer, f.ascent * scale);
        buffer.append(" /Descent ");
        appendNumber(buffer, -f.descent * scale);
        buffer.append(" /CapHeight ");
        appendNumber(buffer, f.raw.capHeight() * scale);
        buffer.append(" /StemV 80 /FontFile2 ").append(QByteArray::number(fontFile)).append(" 0 R >>\n");
        endObject();

        writeStream(fontFile, " /Length1 " + QByteArray::number(program.size()), program, true);

        QByteArray cmap =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        std::vector<std::pair<quint32, QString>> entries(f.used.begin(), f.used.end());
        for (size_t start = 0; start < entries.size(); start += 100) {
            const size_t end = std::min(entries.size(), start + 100);
            cmap.append(QByteArray::number(qulonglong(end - start))).append(" beginbfchar\n");
            for (size_t i = start; i < end; ++i) {
                cmap.append('<');
                appendHex4(cmap, entries[i].first);
                cmap.append("> <");
                for (QChar c : entries[i].second)
                    appendHex4(cmap, c.unicode());
                cmap.append(">\n");
            }
            cmap.append("endbfchar\n");
        }
        cmap.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
        writeStream(toUnicode, QByteArray(), cmap, true);
    }

    std::pair<int, QByteArray> image(const QImage& picture)
    {
        const qint64 key = picture.cacheKey();
        auto it = images.constFind(key);
        if (it != images.constEnd())
            return it.value();
        const QImage rgb = picture.convertToFormat(QImage::Format_ARGB32);
        QByteArray pixels, alpha;
        pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
        bool translucent = false;
        for (int y = 0; y < rgb.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                pixels.append(char(qRed(line[x]))).append(char(qGreen(line[x]))).append(char(qBlue(line[x])));
                alpha.append(char(qAlpha(line[x])));
                translucent = translucent || qAlpha(line[x]) != 255;
            }
        }
        const QByteArray size =
            " /Width " + QByteArray::number(rgb.width()) + " /Height " + QByteArray::number(rgb.height());
        int mask = 0;
        if (translucent) {
            mask = newObject();
            writeStream(mask, " /Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                        alpha, true);
        }
        const int object = newObject();
        QByteArray entries = " /Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
        if (mask)
            entries += " /SMask " + QByteArray::number(mask) + " 0 R";
        writeStream(object, entries, pixels, true);
        const std::pair<int, QByteArray> result{object, "Im" + QByteArray::number(int(images.size()))};
        images.insert(key, result);
        return result;
    }

    std::pair<int, QByteArray> alphaState(int alpha)
    {
        auto it = alphaStates.constFind(alpha);
        if (it != alphaStates.constEnd())
            return it.value();
        const int object = newObject();
        beginObject(object);
        buffer.append("<< /Type /ExtGState /ca ");
        appendNumber(buffer, alpha / 255.0);
        buffer.append(" /CA ");
        appendNumber(buffer, alpha / 255.0);
        buffer.append(" >>\n");
        endObject();
        const std::pair<int, QByteArray> result{object, "GA" + QByteArray::number(alpha)};
        alphaStates.insert(alpha, result);
        return result;
    }
};

PdfWriter::PdfWriter(const QString& fileName, QSizeF paperSizeMm, const QString& title, const PdfInfo& info)
    : m(std::make_unique<Impl>())
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z][A-Za-z0-9]*$"));
    for (const auto& [name, text] : info)
        if (!plainName.match(QString::fromLatin1(name)).hasMatch())
            throw std::invalid_argument("not a plain PDF name: " + name.toStdString());
    m->info = info;
    m->paper = paperSizeMm.isValid() ? paperSizeMm : QSizeF(210, 297);
    // Whole points, as Qt's page sizes give them, so pages measure as the printer's do.
    QSizeF portrait = m->paper;
    if (portrait.width() > portrait.height())
        portrait.transpose();
    QSizeF points = QPageSize(portrait, QPageSize::Millimeter).sizePoints();
    if (m->paper.width() > m->paper.height())
        points.transpose();
    m->mediaBox = points;
    m->title = title;
    m->file.setFileName(fileName);
    if (!m->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the PDF file " + fileName.toStdString());
    m->buffer.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

PdfWriter::~PdfWriter()
{
    if (!m->finished) {
        m->file.close();
        m->file.remove();
    }
}

void PdfWriter::addPage(const Page& page, const Document& resources, int pageCount)
{
    Impl& d = *m;
    QByteArray out;
    out.reserve(32 * 1024);
    // Millimetres, y down.
    out.append("q ");
    appendNumber(out, mmToPt);
    out.append(" 0 0 ");
    appendNumber(out, -mmToPt);
    out.append(" 0 ");
    appendNumber(out, d.mediaBox.height());
    out.append(" cm\n");

    QSet<FontFace*> pageFonts;
    QHash<QByteArray, int> pageObjects;  // XObjects and graphics states by name
    QHash<QByteArray, int> pageStates;
    std::vector<FontFace*> faceOf(resources.fonts.size(), nullptr);
    QRgb fillColor = qRgb(0, 0, 0);
    bool fillSet = false;
    auto setFill = [&](QRgb color) {
        if (!fillSet || fillColor != color) {
            appendColor(out, color, "rg");
            fillColor = color;
            fillSet = true;
        }
    };
    auto withAlpha = [&](QRgb color) {
        if (qAlpha(color) == 255)
            return false;
        const auto state = d.alphaState(qAlpha(color));
        pageStates.insert(state.second, state.first);
        out.append("q /").append(state.second).append(" gs\n");
        return true;
    };
    for (const Command& c : page.commands) {
        switch (c.kind) {
        case Command::Kind::Text: {
            if (c.style < 0 || size_t(c.style) >= resources.fonts.size())
                break;
            const Font& font = resources.fonts[size_t(c.style)];
            FontFace*& face = faceOf[size_t(c.style)];
            if (!face)
                face = &d.face(font);
            QString text = c.pending == Command::Pending::None ? c.text : printedText(c, pageCount);
            text.replace(u'\n', u' ');
            text.replace(u'\r', u' ');
            if (text.isEmpty())
                break;
            const FontFace::Run run = face->run(text);
            const double width = run.width;
            pageFonts.insert(face);
            const double size = font.size * pointInMm;  // em in mm
            const double unit = size / face->unitsPerEm;
            const double textWidth = width * unit;
            const Qt::Alignment align(c.align);
            double x = c.x;
            if (align & Qt::AlignRight)
                x = c.x + c.w - textWidth;
            else if (align & Qt::AlignHCenter)
                x = c.x + (c.w - textWidth) / 2;
            const double ascent = face->ascent * unit, descent = face->descent * unit;
            double baseline = c.y + ascent;
            if (align & Qt::AlignBottom)
                baseline = c.y + c.h - descent;
            else if (align & Qt::AlignVCenter)
                baseline = c.y + (c.h - (ascent + descent)) / 2 + ascent;
            setFill(c.color);
            const bool alpha = withAlpha(c.color);
            out.append("BT /").append(face->resourceName).append(' ');
            appendNumber(out, size);
            out.append(" Tf 1 0 0 -1 ");
            appendNumber(out, x);
            out.append(' ');
            appendNumber(out, baseline);
            out.append(" Tm ").append(run.glyphs).append(" TJ ET\n");
            if (font.underline) {
                const double thickness = std::max(face->underlineThickness * unit, 0.05);
                const double y = baseline + face->underlinePosition * unit;
                out.append("q ");
                appendColor(out, c.color, "RG");
                appendNumber(out, thickness);
                out.append(" w 0 J ");
                appendNumber(out, x);
                out.append(' ');
                appendNumber(out, y);
                out.append(" m ");
                appendNumber(out, x + textWidth);
                out.append(' ');
                appendNumber(out, y);
                out.append(" l S Q\n");
            }
            if (alpha) {
                out.append("Q\n");
                fillSet = false;
            }
            break;
        }
        case Command::Kind::Line: {
            out.append("q ");
            appendColor(out, c.color, "RG");
            const bool alpha = withAlpha(c.color);
            appendNumber(out, std::max(0.02, c.weight * pointInMm));
            out.append(" w 0 J ");
            appendNumber(out, c.x);
            out.append(' ');
            appendNumber(out, c.y);
            out.append(" m ");
            appendNumber(out, c.x + c.w);
            out.append(' ');
            appendNumber(out, c.y + c.h);
            out.append(" l S Q\n");
            if (alpha)
                out.append("Q\n");
            break;
        }
        case Command::Kind::Rect: {
            const bool fill = qAlpha(c.fill) > 0;
            const bool stroke = c.weight > 0;
            if (!fill && !stroke)
                break;
            out.append("q ");
            if (fill) {
                appendColor(out, c.fill, "rg");
                if (qAlpha(c.fill) != 255) {
                    const auto state = d.alphaState(qAlpha(c.fill));
                    pageStates.insert(state.second, state.first);
                    out.append('/').append(state.second).append(" gs ");
                }
            }
            if (stroke) {
                appendColor(out, c.color, "RG");
                appendNumber(out, c.weight * pointInMm);
                out.append(" w ");
            }
            appendNumber(out, c.x);
            out.append(' ');
            appendNumber(out, c.y);
            out.append(' ');
            appendNumber(out, c.w);
            out.append(' ');
            appendNumber(out, c.h);
            out.append(fill && stroke ? " re B Q\n" : fill ? " re f Q\n" : " re S Q\n");
            fillSet = false;
            break;
        }
        case Command::Kind::Image: {
            if (c.style < 0 || size_t(c.style) >= resources.images.size())
                break;
            const auto xobject = d.image(resources.images[size_t(c.style)]);
            pageObjects.insert(xobject.second, xobject.first);
            out.append("q ");
            appendNumber(out, c.w);
            out.append(" 0 0 ");
            appendNumber(out, -c.h);
            out.append(' ');
            appendNumber(out, c.x);
            out.append(' ');
            appendNumber(out, c.y + c.h);
            out.append(" cm /").append(xobject.second).append(" Do Q\n");
            break;
        }
        case Command::Kind::CheckBox: {
            // As the screen draws it: a square inset by a tenth, a tick when checked.
            const double side = c.w;
            const double px = 25.4 / 1200;  // one pixel of the screen device's 1200 dpi twin
            const double bx = c.x + side * 0.1, by = c.y + side * 0.1, bs = side * 0.8;
            out.append("q ");
            appendColor(out, c.color, "RG");
            appendNumber(out, std::max(side * 0.08, 0.5 * px));
            out.append(" w 0 j ");
            appendNumber(out, bx);
            out.append(' ');
            appendNumber(out, by);
            out.append(' ');
            appendNumber(out, bs);
            out.append(' ');
            appendNumber(out, bs);
            out.append(" re S");
            if (c.checked) {
                out.append(' ');
                appendNumber(out, std::max(side * 0.12, 0.7 * px));
                out.append(" w 1 J 1 j ");
                const double points[3][2] = {{0.2, 0.55}, {0.42, 0.78}, {0.82, 0.22}};
                for (int i = 0; i < 3; ++i) {
                    appendNumber(out, bx + bs * points[i][0]);
                    out.append(' ');
                    appendNumber(out, by + bs * points[i][1]);
                    out.append(i == 0 ? " m " : " l ");
                }
                out.append("S");
            }
            out.append(" Q\n");
            break;
        }
        }
    }
    out.append("Q\n");

    const int content = d.newObject();
    d.writeStream(content, QByteArray(), out, true);
    const int pageObject = d.newObject();
    d.beginObject(pageObject);
    d.buffer.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ");
    appendNumber(d.buffer, d.mediaBox.width());
    d.buffer.append(' ');
    appendNumber(d.buffer, d.mediaBox.height());
    d.buffer.append("] /Contents ").append(QByteArray::number(content)).append(" 0 R /Resources << /ProcSet [/PDF /Text /ImageC]");
    if (!pageFonts.isEmpty()) {
        d.buffer.append(" /Font <<");
        for (FontFace* f : pageFonts)
            d.buffer.append(" /").append(f->resourceName).append(' ').append(QByteArray::number(f->object)).append(" 0 R");
        d.buffer.append(" >>");
    }
    if (!pageObjects.isEmpty()) {
        d.buffer.append(" /XObject <<");
        for (auto it = pageObjects.constBegin(); it != pageObjects.constEnd(); ++it)
            d.buffer.append(" /").append(it.key()).append(' ').append(QByteArray::number(it.value())).append(" 0 R");
        d.buffer.append(" >>");
    }
    if (!pageStates.isEmpty()) {
        d.buffer.append(" /ExtGState <<");
        for (auto it = pageStates.constBegin(); it != pageStates.constEnd(); ++it)
            d.buffer.append(" /").append(it.key()).append(' ').append(QByteArray::number(it.value())).append(" 0 R");
        d.buffer.append(" >>");
    }
    d.buffer.append(" >> >>\n");
    d.endObject();
    d.pageObjects.push_back(pageObject);
}

void PdfWriter::finish()
{
    Impl& d = *m;
    for (auto& face : d.faces)
        d.writeFont(*face);

    d.beginObject(1);
    d.buffer.append("<< /Type /Catalog /Pages 2 0 R >>\n");
    d.endObject();
    d.beginObject(2);
    d.buffer.append("<< /Type /Pages /Count ").append(QByteArray::number(qulonglong(d.pageObjects.size()))).append(" /Kids [");
    for (size_t i = 0; i < d.pageObjects.size(); ++i) {
        d.buffer.append(QByteArray::number(d.pageObjects[i])).append(" 0 R ");
        if (i % 16 == 15)
            d.buffer.append('\n');
    }
    d.buffer.append("] >>\n");
    d.endObject();
    d.beginObject(3);
    const QString date = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    d.buffer.append("<< /Title ").append(utf16Hex(d.title)).append(" /Creator (quira report) /Producer (quira report)");
    for (const auto& [name, text] : d.info)
        d.buffer.append(" /").append(name).append(' ').append(utf16Hex(text));
    d.buffer.append(" /CreationDate (D:").append(date.toLatin1()).append(") >>\n");
    d.endObject();

    const qint64 xref = d.position();
    d.buffer.append("xref\n0 ").append(QByteArray::number(qulonglong(d.offsets.size()))).append("\n0000000000 65535 f \n");
    for (size_t i = 1; i < d.offsets.size(); ++i) {
        char line[24];
        std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(d.offsets[i]));
        d.buffer.append(line, 20);
    }
    d.buffer.append("trailer\n<< /Size ").append(QByteArray::number(qulonglong(d.offsets.size())));
    d.buffer.append(" /Root 1 0 R /Info 3 0 R >>\nstartxref\n").append(QByteArray::number(xref)).append("\n%%EOF\n");
    d.flushBuffer(true);
    if (!d.file.flush())
        throw std::runtime_error("cannot finish the PDF file " + d.file.fileName().toStdString());
    d.file.close();
    d.finished = true;
}

}  // namespace report
