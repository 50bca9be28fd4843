/*
 * Encodes each finished page into one flat run of bytes, appends it to a temporary file and keeps
 * only an index of offsets in memory. The generating thread calls passStarted, then pageFinished
 * page by page, then passFinished, while readers fetch pages through withPage. A single mutex
 * guards the index, the file with its position, and the per-pass tables; encoding, decoding and
 * the callbacks run outside it. Cancelling is a separate atomic flag, looked at when a pass starts
 * and when a page is finished.
 */
#include "report/page_store.h"

#include <QTemporaryFile>
#include <unistd.h>
#include <QDir>
#include <cstring>
#include <mutex>
#include <vector>

namespace report {

namespace {

// One command as stored; the text's UTF-16 units follow it.
struct Packed {
    quint8 kind;
    quint8 pending;
    quint8 checked;
    quint8 reserved;
    quint16 align;
    quint16 reserved2;
    quint32 textLength;
    qint32 style;
    float x, y, w, h, weight;
    quint32 color;
    quint32 fill;
};
// The fields add up without padding: four single bytes, 2 + 2, 4 + 4, five floats at 20, then 4 +
// 4, making 44. With the reserved fields zeroed, commands with identical fields give identical
// bytes, which pageFinished relies on when it compares pages.
static_assert(sizeof(Packed) == 44);

// A page's hits follow its commands, only when it has any: a page without them is stored
// byte for byte as before.
struct PackedHit {
    float x, y, w, h;
    qint32 record;
    qint32 kind;
    quint32 bandLength;
    quint32 fieldLength;
    quint32 pipelineLength;
    quint32 chartLength;
    quint32 categoryLength;
};

void putText(char*& out, const QString& text)
{
    const size_t bytes = size_t(text.size()) * sizeof(char16_t);
    if (bytes)
        std::memcpy(out, text.utf16(), bytes);
    out += bytes;
}

// The length is checked against the bytes left before the string is allocated, so a cut-off page
// throws instead of reading past the end.
QString takeText(const char*& in, const char* end, quint32 length)
{
    const qsizetype bytes = qsizetype(length) * qsizetype(sizeof(char16_t));
    if (end - in < bytes)
        throw std::runtime_error("stored page is truncated");
    QString text(qsizetype(length), Qt::Uninitialized);
    if (bytes)
        std::memcpy(text.data(), in, size_t(bytes));
    in += bytes;
    return text;
}

}  // namespace

// Layout: a command count, each command's record followed by its text, then, only with hits, a hit
// count and each hit's record with its five texts. One command with the text "Ab" takes 4 + 44 + 4
// = 52 bytes.
QByteArray encodePage(const Page& page)
{
    // This sum has to mirror the writes below exactly: the buffer is uninitialized and the copies
    // do not check its end.
    qsizetype size = sizeof(quint32);
    for (const Command& c : page.commands)
        size += qsizetype(sizeof(Packed)) + c.text.size() * qsizetype(sizeof(char16_t));
    if (!page.hits.empty()) {
        size += sizeof(quint32);
        for (const Hit& h : page.hits)
            size += qsizetype(sizeof(PackedHit)) + (h.band.size() + h.field.size() + h.pipeline.size() + h.chart.size() + h.category.size())
                                                            * qsizetype(sizeof(char16_t));
    }
    QByteArray bytes(size, Qt::Uninitialized);
    char* out = bytes.data();
    const quint32 count = quint32(page.commands.size());
    std::memcpy(out, &count, sizeof count);
    out += sizeof count;
    for (const Command& c : page.commands) {
        const Packed p{quint8(c.kind), quint8(c.pending), quint8(c.checked), 0, c.align, 0, quint32(c.text.size()),
                       c.style, c.x, c.y, c.w, c.h, c.weight, c.color, c.fill};
        std::memcpy(out, &p, sizeof p);
        out += sizeof p;
        const size_t textBytes = size_t(c.text.size()) * sizeof(char16_t);
        if (textBytes)
            std::memcpy(out, c.text.utf16(), textBytes);
        out += textBytes;
    }
    if (!page.hits.empty()) {
        const quint32 hits = quint32(page.hits.size());
        std::memcpy(out, &hits, sizeof hits);
        out += sizeof hits;
        for (const Hit& h : page.hits) {
            const PackedHit p{h.x, h.y, h.w, h.h, h.record, h.kind, quint32(h.band.size()), quint32(h.field.size()),
                              quint32(h.pipeline.size()), quint32(h.chart.size()), quint32(h.category.size())};
            std::memcpy(out, &p, sizeof p);
            out += sizeof p;
            putText(out, h.band);
            putText(out, h.field);
            putText(out, h.pipeline);
            putText(out, h.chart);
            putText(out, h.category);
        }
    }
    return bytes;
}

Page decodePage(const QByteArray& bytes)
{
    Page page;
    const char* in = bytes.constData();
    const char* end = in + bytes.size();
    quint32 count = 0;
    if (end - in < qsizetype(sizeof count))
        throw std::runtime_error("stored page is truncated");
    std::memcpy(&count, in, sizeof count);
    in += sizeof count;
    page.commands.resize(count);
    for (Command& c : page.commands) {
        Packed p;
        if (end - in < qsizetype(sizeof p))
            throw std::runtime_error("stored page is truncated");
        // Copied out rather than read in place, because a text of odd length leaves the next
        // record off a four-byte boundary: 4 + 44 + 2 = 50.
        std::memcpy(&p, in, sizeof p);
        in += sizeof p;
        const qsizetype textBytes = qsizetype(p.textLength) * qsizetype(sizeof(char16_t));
        if (end - in < textBytes)
            throw std::runtime_error("stored page is truncated");
        c.kind = Command::Kind(p.kind);
        c.pending = Command::Pending(p.pending);
        c.checked = p.checked != 0;
        c.align = p.align;
        c.style = p.style;
        c.x = p.x;
        c.y = p.y;
        c.w = p.w;
        c.h = p.h;
        c.weight = p.weight;
        c.color = p.color;
        c.fill = p.fill;
        if (p.textLength) {
            c.text.resize(qsizetype(p.textLength));
            std::memcpy(c.text.data(), in, size_t(textBytes));
        }
        in += textBytes;
    }
    // A page without hits ends right after its last command, so remaining bytes are what signals a
    // hit list.
    if (end - in >= qsizetype(sizeof(quint32))) {
        quint32 hits = 0;
        std::memcpy(&hits, in, sizeof hits);
        in += sizeof hits;
        page.hits.reserve(hits);
        for (quint32 i = 0; i < hits; ++i) {
            PackedHit p;
            if (end - in < qsizetype(sizeof p))
                throw std::runtime_error("stored page is truncated");
            std::memcpy(&p, in, sizeof p);
            in += sizeof p;
            Hit& h = page.hits.emplace_back();
            h.x = p.x;
            h.y = p.y;
            h.w = p.w;
            h.h = p.h;
            h.record = p.record;
            h.kind = p.kind;
            h.band = takeText(in, end, p.bandLength);
            h.field = takeText(in, end, p.fieldLength);
            h.pipeline = takeText(in, end, p.pipelineLength);
            h.chart = takeText(in, end, p.chartLength);
            h.category = takeText(in, end, p.categoryLength);
        }
    }
    return page;
}

struct PageStore::State {
    struct Entry {
        qint64 offset = 0;
        qint32 size = 0;
        int pass = 0;
    };

    mutable std::mutex mutex;
    mutable QTemporaryFile file{QDir::tempPath() + QStringLiteral("/report-pages-XXXXXX")};
    // Where the next page goes. Replaced pages are not overwritten, so the file grows with each
    // pass.
    qint64 end = 0;
    std::vector<Entry> index;  // by page number - 1
    int available = 0;
    int known = 0;
    int pass = 0;
    bool replacedChanged = false;
    Document resources[3];            // per pass: paper size, fonts, images
    const Document* live = nullptr;   // the generator's tables (generating thread only)
    std::function<void()> listener;

    // The caller must hold the mutex, since the seek and the read share one file position.
    QByteArray read(const Entry& e) const
    {
        if (!file.seek(e.offset))
            throw std::runtime_error("cannot read the stored pages");
        QByteArray bytes = file.read(e.size);
        if (bytes.size() != e.size)
            throw std::runtime_error("cannot read the stored pages");
        return bytes;
    }
};

PageStore::PageStore() : m(std::make_unique<State>())
{
    if (!m->file.open())
        throw std::runtime_error("cannot create a temporary file for the report's pages in "
                                 + QDir::tempPath().toStdString());
    // Nameless from now on: a process that is killed leaves no file behind.
    ::unlink(QFile::encodeName(m->file.fileName()).constData());
}

PageStore::~PageStore() = default;

void PageStore::setListener(std::function<void()> listener)
{
    std::lock_guard lock(m->mutex);
    m->listener = std::move(listener);
}

// Keeps a pointer to the generator's tables, so `resources` must stay alive until passFinished
// clears it. Fonts and images are left out here because pageFinished picks them up as they appear.
void PageStore::passStarted(int pass, const Document& resources)
{
    if (m_cancelled)
        throw GenerationCancelled();
    std::lock_guard lock(m->mutex);
    const int slot = std::clamp(pass, 0, 2);
    m->resources[slot] = Document{};
    m->resources[slot].paperSize = resources.paperSize;
    m->live = &resources;
}

void PageStore::pageFinished(int pass, int number, Page&& page)
{
    if (m_cancelled)
        throw GenerationCancelled();
    const QByteArray bytes = encodePage(page);
    std::function<void()> listener;
    {
        std::lock_guard lock(m->mutex);
        const int slot = std::clamp(pass, 0, 2);
        Document& tables = m->resources[slot];
        if (m->live) {
            // Only the new tail is copied: with 3 fonts held and 5 live, entries 3 and 4 are
            // added, which expects the live tables to grow only at the end. Readers get these
            // copies, not the tables still being extended.
            for (size_t i = tables.fonts.size(); i < m->live->fonts.size(); ++i)
                tables.fonts.push_back(m->live->fonts[i]);
            for (size_t i = tables.images.size(); i < m->live->images.size(); ++i)
                tables.images.push_back(m->live->images[i]);
        }
        if (size_t(number) > m->index.size())
            m->index.resize(size_t(number));
        State::Entry& entry = m->index[size_t(number) - 1];
        if (entry.pass > 0 && entry.pass < pass && !m->replacedChanged) {
            // Unchanged when the commands and the tables they refer to are the same.
            const Document& before = m->resources[std::clamp(entry.pass, 0, 2)];
            // This pass may have met fewer fonts and images so far than the whole earlier one, so
            // a shorter table is fine if its entries match from the start; a longer one counts as
            // a change.
            bool same = m->read(entry) == bytes && tables.fonts.size() <= before.fonts.size()
                        && tables.images.size() <= before.images.size();
            for (size_t i = 0; same && i < tables.fonts.size(); ++i)
                same = tables.fonts[i] == before.fonts[i];
            for (size_t i = 0; same && i < tables.images.size(); ++i)
                same = tables.images[i].cacheKey() == before.images[i].cacheKey();
            if (!same)
                m->replacedChanged = true;
        }
        // The seek is needed because readers, and the comparison above, leave the position
        // elsewhere. The entry changes only after the write succeeded, so a failure leaves it on
        // the older page.
        if (!m->file.seek(m->end) || m->file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the report's pages to " + m->file.fileName().toStdString());
        entry = {m->end, qint32(bytes.size()), pass};
        m->end += bytes.size();
        m->pass = pass;
        // Page 1 of a second pass must not hide pages 2 to 10 of the first, hence the maximum.
        m->available = std::max(m->available, number);
        // Copied under the lock and called after it, since a listener that asks for pageCount()
        // would otherwise block on the same mutex.
        listener = m->listener;
    }
    if (listener)
        listener();
}

void PageStore::passFinished(int, int pageCount)
{
    std::function<void()> listener;
    {
        std::lock_guard lock(m->mutex);
        // A changed count alters the texts that print it even where the stored pages are
        // identical. The first pass has nothing to differ from.
        if (m->known != 0 && m->known != pageCount)
            m->replacedChanged = true;
        m->known = pageCount;
        m->available = pageCount;
        // Drops leftovers of a longer earlier pass: after 12 pages and then 10, numbers 11 and 12
        // are gone.
        m->index.resize(size_t(pageCount));
        m->live = nullptr;
        listener = m->listener;
    }
    if (listener)
        listener();
}

QSizeF PageStore::paperSize() const
{
    std::lock_guard lock(m->mutex);
    for (int pass = 2; pass >= 0; --pass)
        if (m->resources[pass].paperSize.isValid())
            return m->resources[pass].paperSize;
    return QSizeF(210, 297);
}

int PageStore::pageCount() const
{
    std::lock_guard lock(m->mutex);
    return m->available;
}

int PageStore::knownPageCount() const
{
    std::lock_guard lock(m->mutex);
    return m->known;
}

int PageStore::currentPass() const
{
    std::lock_guard lock(m->mutex);
    return m->pass;
}

// Reading and clearing happen under one lock, so no change is lost between them; clearing also
// lets pageFinished compare again.
bool PageStore::takeReplacedChanges()
{
    std::lock_guard lock(m->mutex);
    const bool changed = m->replacedChanged;
    m->replacedChanged = false;
    return changed;
}

void PageStore::withPage(int number,
                         const std::function<void(const Page&, const Document&, int)>& use) const
{
    QByteArray bytes;
    Document resources;
    int count = 0;
    {
        std::lock_guard lock(m->mutex);
        // `available` does not exceed the index size, so the range test makes the lookup valid;
        // pass 0 marks a number no page was stored under.
        if (number < 1 || number > m->available || m->index[size_t(number) - 1].pass == 0)
            throw std::out_of_range("the report has no page " + std::to_string(number) + " yet");
        const State::Entry& entry = m->index[size_t(number) - 1];
        bytes = m->read(entry);
        // Tables of the pass that stored this page: midway through pass 2, page 1 refers to the
        // new tables while page 9 still refers to those of pass 1.
        const Document& tables = m->resources[std::clamp(entry.pass, 0, 2)];
        resources.paperSize = tables.paperSize;
        resources.fonts = tables.fonts;
        resources.images = tables.images;
        count = m->known;
    }
    // From here the work is on local copies without the lock, so slow drawing does not hold up the
    // generator. `use` must not keep references to them.
    const Page page = decodePage(bytes);
    use(page, resources, count);
}

}  // namespace report
