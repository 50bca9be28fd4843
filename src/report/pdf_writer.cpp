// The PDF file, object by object (PDF 1.4):
//
//   1 catalog, 2 page tree, 3 document information; then, as pages come, each page's
//   content stream (report/pdf_content.h) and page object, images and transparency states
//   on first use; at the end each font (Type0 over a CIDFontType2 with Identity encoding: a
//   character code is the glyph id), its descriptor, the subset font program
//   (report/truetype_subset.h) and the Unicode map, then the page tree, the cross-reference
//   table and the trailer. Object numbers for fonts are given at first use so that pages can
//   name them before they are written.
#include "report/pdf_writer.h"

#include "report/pdf_content.h"
#include "report/pdf_font.h"
#include "report/pdf_syntax.h"
#include "report/truetype_subset.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPageSize>
#include <QRegularExpression>
#include <algorithm>
#include <libdeflate.h>
#include <new>
#include <cstdio>
#include <set>
#include <vector>

namespace report {

namespace {

// zlib data for FlateDecode streams. libdeflate at level 1 compresses the writer's streams
// three times as fast as zlib at level 3 for 2.5 % more bytes (bench/deflate).
class Deflater {
public:
    Deflater() : m_compressor(libdeflate_alloc_compressor(1))
    {
        // The allocation reports failure by returning null, and the other members use the pointer
        // without a check.
        if (!m_compressor)
            throw std::bad_alloc();
    }
    ~Deflater() { libdeflate_free_compressor(m_compressor); }
    // A copy would free the same compressor twice.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    QByteArray operator()(const QByteArray& data)
    {
        // The bound is the worst case for this input size, so the output always fits; the buffer
        // is cut to the real size afterwards.
        QByteArray out(qsizetype(libdeflate_zlib_compress_bound(m_compressor, size_t(data.size()))), Qt::Uninitialized);
        const size_t size =
            libdeflate_zlib_compress(m_compressor, data.constData(), size_t(data.size()), out.data(), size_t(out.size()));
        out.truncate(qsizetype(size));
        return out;
    }

private:
    libdeflate_compressor* m_compressor;
};

// A subset's name carries a tag of six capitals, the same for the same glyphs.
QByteArray subsetTag(const std::set<quint32>& glyphs)
{
    // A set iterates in ascending order, so the hash depends on which glyphs were used and not on
    // when. Unsigned overflow simply wraps.
    quint32 h = 2166136261u;
    for (quint32 g : glyphs)
        h = (h ^ g) * 16777619u;
    QByteArray tag;
    for (int i = 0; i < 6; ++i) {
        // Takes base 26 digits, lowest first: a hash of 27 would give BBAAAA.
        tag.append(char('A' + h % 26));
        h /= 26;
    }
    return tag;
}

// "/Name 12 0 R" entries of a page's resource dictionary.
void appendReferences(QByteArray& out, const char* kind, const PdfPageContent::Names& named)
{
    // A page that names nothing of this kind gets no entry at all.
    if (named.empty())
        return;
    out.append(" /").append(kind).append(" <<");
    for (const auto& [name, object] : named)
        out.append(" /").append(name).append(' ').append(QByteArray::number(object)).append(" 0 R");
    out.append(" >>");
}

}  // namespace

// Holds the file being built and serves as the resources that page contents draw on. Objects are
// appended to `buffer`, which goes to the file in large pieces, while `offsets` records where each
// one starts. An object must be ended before the next begins. Pictures and alpha states can be
// written in the middle of building a page because the page's stream grows in a string of its own
// and enters the file later.
struct PdfWriter::Impl : PdfResources {
    QFile file;
    QByteArray buffer;
    qint64 written = 0;
    // The index is the object number, so slot 0 stands for the free entry that heads the
    // cross-reference table.
    std::vector<qint64> offsets{0, 0, 0, 0};  // by object number; 1-3 fixed
    // In page order, which becomes the order of the page tree.
    std::vector<int> pageObjects;
    QSizeF paper;
    QSizeF mediaBox;  // points
    QString title;
    PdfInfo info;
    // Set only when the file is complete; until then the destructor removes it.
    bool finished = false;
    Deflater deflate;

    // Fonts by face; the report's font table maps into them.
    std::vector<std::unique_ptr<PdfFontFace>> faces;
    // Points into `faces`, whose unique_ptrs keep each face at its address while the vector grows.
    QHash<QString, PdfFontFace*> faceByKey;
    // Images by cache key: object number and name.
    QHash<qint64, PdfNamedObject> images;
    QHash<int, PdfNamedObject> alphaStates;  // by alpha

    // Offset in the file of the next byte to be appended, counting what is still in the buffer.
    qint64 position() const { return written + buffer.size(); }
    void flushBuffer(bool force = false)
    {
        // Below 262144 bytes the buffer just keeps growing, unless the caller forces the write.
        if (buffer.size() < (1 << 18) && !force)
            return;
        if (file.write(buffer) != buffer.size())
            throw std::runtime_error("cannot write the PDF file " + file.fileName().toStdString());
        // Both change together, so position() gives the same answer before and after a flush.
        written += buffer.size();
        buffer.clear();
    }
    int newObject()
    {
        // Only reserves a number, the first being 4. beginObject() must follow at some point, or
        // the cross-reference table lists offset 0 for it.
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
    // `dictionaryEntries` starts with a space when it is not empty, as it follows the opening
    // brackets directly. The length written is that of the body as stored, after compression, and
    // leaves out the line break before endstream.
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

    PdfFontFace& face(const Font& font) override
    {
        // Size and underline are not in the key, so a family at 8 and 12 points shares one face
        // and one subset. Bold upright Sans gives "Sans|b-".
        const QString key = font.family + u'|' + QChar(font.bold ? u'b' : u'-') + QChar(font.italic ? u'i' : u'-');
        if (PdfFontFace* f = faceByKey.value(key))
            return *f;
        // open() may throw PdfFallback; nothing has been numbered or registered by then.
        std::unique_ptr<PdfFontFace> made = PdfFontFace::open(font);
        // The number is needed now, for the pages to refer to, but the font object is written by
        // writeFont() once all its glyphs are known.
        made->object = newObject();
        made->resourceName = "F" + QByteArray::number(int(faces.size()));
        PdfFontFace* f = made.get();
        faces.push_back(std::move(made));
        faceByKey.insert(key, f);
        return *f;
    }

    PdfNamedObject image(const QImage& picture) override
    {
        // Copies of a QImage that share their pixels have the same key, so a logo repeated on many
        // pages is stored once.
        const qint64 key = picture.cacheKey();
        auto it = images.constFind(key);
        if (it != images.constEnd())
            return it.value();
        // ARGB32 is not premultiplied, so the colours can go into the picture and the alpha into
        // the mask unchanged.
        const QImage rgb = picture.convertToFormat(QImage::Format_ARGB32);
        QByteArray pixels, alpha;
        // The cast makes the product 64 bits wide on 64-bit platforms, before a large picture
        // could overflow an int.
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
        // An opaque picture gets no mask. Otherwise the mask is written first as a complete
        // object, and the picture then refers to its number.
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
        // The count is taken before the insertion, so the first picture is Im0.
        const PdfNamedObject result{object, "Im" + QByteArray::number(int(images.size()))};
        images.insert(key, result);
        return result;
    }

    // Each alpha value is written once per file: 128 becomes the state GA128 with both opacities
    // at 0.502.
    PdfNamedObject alphaState(int alpha) override
    {
        auto it = alphaStates.constFind(alpha);
        if (it != alphaStates.constEnd())
            return it.value();
        const int object = newObject();
        beginObject(object);
        buffer.append("<< /Type /ExtGState /ca ");
        appendPdfNumber(buffer, alpha / 255.0);
        buffer.append(" /CA ");
        appendPdfNumber(buffer, alpha / 255.0);
        buffer.append(" >>\n");
        endObject();
        const PdfNamedObject result{object, "GA" + QByteArray::number(alpha)};
        alphaStates.insert(alpha, result);
        return result;
    }

    // By now the pictures and states that `content` names have been written, while its fonts have
    // only their numbers. The parent, object 2, is written at the end, when the number of pages is
    // known.
    void writePage(const PdfPageContent& content, const QByteArray& stream)
    {
        const int contentObject = newObject();
        writeStream(contentObject, QByteArray(), stream, true);
        const int pageObject = newObject();
        beginObject(pageObject);
        buffer.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ");
        appendPdfNumber(buffer, mediaBox.width());
        buffer.append(' ');
        appendPdfNumber(buffer, mediaBox.height());
        buffer.append("] /Contents ").append(QByteArray::number(contentObject));
        buffer.append(" 0 R /Resources << /ProcSet [/PDF /Text /ImageC]");
        appendReferences(buffer, "Font", content.fonts());
        appendReferences(buffer, "XObject", content.xobjects());
        appendReferences(buffer, "ExtGState", content.states());
        buffer.append(" >> >>\n");
        endObject();
        pageObjects.push_back(pageObject);
    }

    void writeFont(PdfFontFace& f);
    void writeUnicodeMap(int object, const PdfFontFace& f);
    void writeDocumentObjects();
    void writeCrossReferences();
};

// Runs after the last page, since a glyph used later would be missing from the subset, the widths
// and the Unicode map. It writes five objects besides the face's own Type0 object's reserved
// number being filled: the descendant font, descriptor, font program and map follow it.
void PdfWriter::Impl::writeFont(PdfFontFace& f)
{
    // PDF counts font metrics in thousandths of an em: at 2048 units per em an advance of 1024
    // becomes 500.
    const double scale = 1000.0 / f.unitsPerEm();
    std::set<quint32> glyphs;
    for (const auto& entry : f.used())
        glyphs.insert(entry.first);
    const QByteArray program = subsetTrueType(f.raw(), glyphs);
    // The exception leaves through finish(), so the file is still unfinished and the destructor
    // removes it.
    if (program.isEmpty())
        throw PdfFallback("font " + f.raw().familyName().toStdString() + " has no TrueType outlines");
    const QByteArray baseName = subsetTag(glyphs) + '+' + postScriptName(f.raw()).toLatin1();

    // All four numbers are taken up front because the objects refer to one another before they are
    // written.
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
    // One entry for each glyph, its id followed by its width in brackets, as in "36 [500]". A
    // glyph id is also the character code in the page's strings, so the ids must stay those of the
    // original font.
    for (quint32 g : glyphs) {
        buffer.append(QByteArray::number(g)).append(" [");
        appendPdfNumber(buffer, f.advance(g) * scale);
        buffer.append("] ");
    }
    buffer.append("] >>\n");
    endObject();

    // When the font gives no box, one em wide from the descent to the ascent stands in. The
    // descent is kept positive, so it is negated here and again for the Descent entry.
    const std::array<double, 4> bbox =
        fontBoundingBox(f.raw()).value_or(std::array<double, 4>{0, -f.descent(), f.unitsPerEm(), f.ascent()});
    const bool upright = f.raw().style() == QFont::StyleNormal;
    beginObject(descriptor);
    buffer.append("<< /Type /FontDescriptor /FontName /").append(baseName);
    // 96 is 32 with the italic bit, 64, added. The italic angle below is a fixed -12, not one read
    // from the font.
    buffer.append(" /Flags ").append(upright ? "32" : "96");
    buffer.append(" /FontBBox [");
    for (double v : bbox) {
        appendPdfNumber(buffer, v * scale);
        buffer.append(' ');
    }
    buffer.append("] /ItalicAngle ").append(upright ? "0" : "-12");
    buffer.append(" /Ascent ");
    appendPdfNumber(buffer, f.ascent() * scale);
    buffer.append(" /Descent ");
    appendPdfNumber(buffer, -f.descent() * scale);
    buffer.append(" /CapHeight ");
    appendPdfNumber(buffer, f.raw().capHeight() * scale);
    buffer.append(" /StemV 80 /FontFile2 ").append(QByteArray::number(fontFile)).append(" 0 R >>\n");
    endObject();

    // Length1 is the size of the font program before compression, unlike the stream's own length.
    writeStream(fontFile, " /Length1 " + QByteArray::number(program.size()), program, true);
    writeUnicodeMap(toUnicode, f);
}

// Glyph id -> the text it stands for, so text reads back.
void PdfWriter::Impl::writeUnicodeMap(int object, const PdfFontFace& f)
{
    QByteArray cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Copied to a vector so that the blocks below can be cut by index; the map's order keeps the
    // glyph ids ascending.
    const std::vector<std::pair<quint32, QString>> entries(f.used().begin(), f.used().end());
    // A bfchar block may hold at most 100 entries, so 250 glyphs make blocks of 100, 100 and 50.
    for (size_t start = 0; start < entries.size(); start += 100) {
        const size_t end = std::min(entries.size(), start + 100);
        cmap.append(QByteArray::number(qulonglong(end - start))).append(" beginbfchar\n");
        for (size_t i = start; i < end; ++i) {
            cmap.append('<');
            appendHex4(cmap, entries[i].first);
            cmap.append("> <");
            // A glyph may stand for several UTF-16 units, written in one string: U+1F600 gives
            // D83DDE00.
            for (QChar c : entries[i].second)
                appendHex4(cmap, c.unicode());
            cmap.append(">\n");
        }
        cmap.append("endbfchar\n");
    }
    cmap.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
    writeStream(object, QByteArray(), cmap, true);
}

// Catalog, page tree and document information: objects 1 to 3.
void PdfWriter::Impl::writeDocumentObjects()
{
    // These numbers were set aside from the start, so the objects can come last in the file, when
    // the list of pages is complete.
    beginObject(1);
    buffer.append("<< /Type /Catalog /Pages 2 0 R >>\n");
    endObject();
    beginObject(2);
    buffer.append("<< /Type /Pages /Count ").append(QByteArray::number(qulonglong(pageObjects.size()))).append(" /Kids [");
    for (size_t i = 0; i < pageObjects.size(); ++i) {
        buffer.append(QByteArray::number(pageObjects[i])).append(" 0 R ");
        // Breaks the list after every 16 pages to keep its lines short.
        if (i % 16 == 15)
            buffer.append('\n');
    }
    buffer.append("] >>\n");
    endObject();
    beginObject(3);
    const QString date = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    buffer.append("<< /Title ").append(pdfTextString(title)).append(" /Creator (quira report) /Producer (quira report)");
    // The names go in unescaped, which the check in the constructor allows; the values are
    // hexadecimal and need no escaping.
    for (const auto& [name, text] : info)
        buffer.append(" /").append(name).append(' ').append(pdfTextString(text));
    buffer.append(" /CreationDate (D:").append(date.toLatin1()).append(") >>\n");
    endObject();
}

// Must follow the last object, as it lists the offsets of all of them. Its own position is taken
// before anything is appended, because startxref has to point at the word xref.
void PdfWriter::Impl::writeCrossReferences()
{
    const qint64 xref = position();
    buffer.append("xref\n0 ").append(QByteArray::number(qulonglong(offsets.size()))).append("\n0000000000 65535 f \n");
    for (size_t i = 1; i < offsets.size(); ++i) {
        char line[24];
        // An entry is exactly 20 bytes, as readers find entries by multiplying: offset 15 gives
        // "0000000015 00000 n", a space and a line feed. The buffer has room for the closing null,
        // which is not appended.
        std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(offsets[i]));
        buffer.append(line, 20);
    }
    buffer.append("trailer\n<< /Size ").append(QByteArray::number(qulonglong(offsets.size())));
    buffer.append(" /Root 1 0 R /Info 3 0 R >>\nstartxref\n").append(QByteArray::number(xref)).append("\n%%EOF\n");
}

PdfWriter::PdfWriter(const QString& fileName, QSizeF paperSizeMm, const QString& title, const PdfInfo& info)
    : m(std::make_unique<Impl>())
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z][A-Za-z0-9]*$"));
    // Checked before the file is opened, so a bad name leaves an existing file untouched.
    for (const auto& [name, text] : info)
        if (!plainName.match(QString::fromLatin1(name)).hasMatch())
            throw std::invalid_argument("not a plain PDF name: " + name.toStdString());
    m->info = info;
    // An unset size falls back to A4.
    m->paper = paperSizeMm.isValid() ? paperSizeMm : QSizeF(210, 297);
    // Whole points, as Qt's page sizes give them, so pages measure as the printer's do.
    QSizeF portrait = m->paper;
    // The size is looked up in portrait and turned back afterwards: 297 x 210 mm becomes 210 x
    // 297, then 595 x 842 points, and finally 842 x 595.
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
    // The bytes above 127 in the second line mark the file as binary. The header is 15 bytes long,
    // so the first object starts at offset 15.
    m->buffer.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

// Covers each way out before the end of finish(), an exception included, so no partial file is
// left under the target name.
PdfWriter::~PdfWriter()
{
    if (!m->finished) {
        m->file.close();
        m->file.remove();
    }
}

// Adding the commands may already write pictures and alpha states to the file; the page's own
// stream and object follow. `pageCount` matters only to texts still waiting for it, so a page
// without such texts can be passed 0.
void PdfWriter::addPage(const Page& page, const Document& resources, int pageCount)
{
    PdfPageContent content(*m, resources, pageCount, m->mediaBox.height());
    for (const Command& c : page.commands)
        content.add(c);
    const QByteArray stream = content.finish();
    m->writePage(content, stream);
}

// Called once, after the last page. The order matters: writing the fonts adds objects, so the
// cross-reference table can only come after them. The forced flush then sends out what is left in
// the buffer.
void PdfWriter::finish()
{
    Impl& d = *m;
    for (auto& face : d.faces)
        d.writeFont(*face);
    d.writeDocumentObjects();
    d.writeCrossReferences();
    d.flushBuffer(true);
    if (!d.file.flush())
        throw std::runtime_error("cannot finish the PDF file " + d.file.fileName().toStdString());
    d.file.close();
    // Set last, so that a failure in any step above still makes the destructor remove the file.
    d.finished = true;
}

}  // namespace report
