#include "report/pdf_beside_generation.h"

#include "report/devices.h"
#include "report/layout.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace report {

namespace {

// Enough pages to keep the writer busy through a slow band, few enough to stay small.
constexpr size_t kQueuedPages = 32;

// A page for the writer, with the fonts and images the generator added since the last one.
struct QueuedPage {
    int number = 0;
    Page page;
    std::vector<Font> newFonts;
    std::vector<QImage> newImages;
};

bool hasPendingText(const Page& page)
{
    for (const Command& c : page.commands)
        if (c.pending != Command::Pending::None)
            return true;
    return false;
}

// Tees the last pass's pages into the store and the writer's queue; runs the writer thread.
class PdfBesideSink : public PageSink {
public:
    PdfBesideSink(PageStore& store, int lastPass, QString fileName, QString title, PdfInfo info)
        : m_store(store), m_lastPass(lastPass), m_fileName(std::move(fileName)), m_title(std::move(title)),
          m_info(std::move(info))
    {
    }
    ~PdfBesideSink() override { stopWriter(); }

    void passStarted(int pass, const Document& resources) override
    {
        m_store.passStarted(pass, resources);
        if (pass != m_lastPass)
            return;
        m_live = &resources;
        m_paper = resources.paperSize;
        m_thread = std::thread([this] { writePagesThenLetGo(); });
    }

    void pageFinished(int pass, int number, Page&& page) override
    {
        if (pass == m_lastPass && m_thread.joinable())
            handOver(number, page);
        m_store.pageFinished(pass, number, std::move(page));
    }

    void passFinished(int pass, int pageCount) override
    {
        m_store.passFinished(pass, pageCount);
        if (pass == m_lastPass)
            m_live = nullptr;
    }

    // After generation: waits for the writer to write the rest and finish the file, or
    // writes the whole file through QPdfWriter when a font asked for it.
    void finish(int pageCount)
    {
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
            m_pageCount = pageCount;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (m_fallback || !m_finished)
            writePdf(m_store, m_fileName, m_title, m_info);
    }

    // Ends the writer without finishing the file (which the writer then removes).
    void stopWriter() noexcept
    {
        {
            std::lock_guard lock(m_mutex);
            m_abandoned = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void handOver(int number, const Page& page)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_failure)
                std::rethrow_exception(m_failure);
            if (!m_writing)
                return;
        }
        QueuedPage queued{number, page, {}, {}};
        for (size_t i = m_fontsSent; i < m_live->fonts.size(); ++i)
            queued.newFonts.push_back(m_live->fonts[i]);
        for (size_t i = m_imagesSent; i < m_live->images.size(); ++i)
            queued.newImages.push_back(m_live->images[i]);
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_queue.size() < kQueuedPages || !m_writing; });
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (!m_writing)
            return;
        m_fontsSent = m_live->fonts.size();
        m_imagesSent = m_live->images.size();
        m_queue.push_back(std::move(queued));
        lock.unlock();
        m_changed.notify_all();
    }

    // The writer thread: pages in their order as they come, until the end, a page it cannot
    // write yet or a failure; then the pages left, from the store, once generation ended.
    // The writer lives and dies on this thread: its fonts are this thread's.
    void writePages()
    {
        try {
            PdfWriter writer(m_fileName, m_paper, m_title, m_info);
            Document tables;
            tables.paperSize = m_paper;
            int written = 0;
            for (;;) {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return !m_queue.empty() || m_ended || m_abandoned; });
                if (m_abandoned)
                    return;
                if (m_queue.empty())
                    break;
                QueuedPage next = std::move(m_queue.front());
                m_queue.pop_front();
                if (hasPendingText(next.page)) {
                    // Its count is known once generation ends: this page and the rest come
                    // from the store then.
                    m_writing = false;
                    m_queue.clear();
                    lock.unlock();
                    m_changed.notify_all();
                    break;
                }
                lock.unlock();
                m_changed.notify_all();
                tables.fonts.insert(tables.fonts.end(), next.newFonts.begin(), next.newFonts.end());
                tables.images.insert(tables.images.end(), next.newImages.begin(), next.newImages.end());
                writer.addPage(next.page, tables, 0);
                written = next.number;
            }
            int pageCount = 0;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_ended || m_abandoned; });
                if (m_abandoned)
                    return;
                pageCount = m_pageCount;
            }
            for (int number = written + 1; number <= pageCount; ++number)
                m_store.withPage(number, [&](const Page& page, const Document& resources, int count) {
                    writer.addPage(page, resources, count);
                });
            writer.finish();
            m_finished = true;
        } catch (const PdfFallback&) {
            m_fallback = true;
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
        }
    }

    // Marks the writer gone, whatever way writePages() ends, so the generator never waits on it.
    void writePagesThenLetGo()
    {
        writePages();
        {
            std::lock_guard lock(m_mutex);
            m_writing = false;
            m_queue.clear();
        }
        m_changed.notify_all();
    }

    PageStore& m_store;
    const int m_lastPass;
    const QString m_fileName;
    const QString m_title;
    const PdfInfo m_info;
    const Document* m_live = nullptr;  // the generator's tables (generating thread only)
    QSizeF m_paper;
    size_t m_fontsSent = 0;
    size_t m_imagesSent = 0;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QueuedPage> m_queue;
    bool m_writing = true;     // the writer takes pages
    bool m_ended = false;      // generation ended: no more pages
    bool m_abandoned = false;  // generation failed: stop at once
    int m_pageCount = 0;       // once ended
    std::exception_ptr m_failure;
    // The writer thread's until it is joined.
    bool m_finished = false;
    bool m_fallback = false;
};

}  // namespace

void generateWithPdf(Report& report, PageStore& pages, const QString& fileName, const QString& title,
                     const PdfInfo& info)
{
    PdfBesideSink sink(pages, std::clamp(report.passes, 1, 2), fileName, title, info);
    try {
        report.generate(sink);
    } catch (...) {
        sink.stopWriter();
        throw;
    }
    sink.finish(pages.pageCount());
}

}  // namespace report
