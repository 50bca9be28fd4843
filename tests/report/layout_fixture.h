#pragma once
// Helpers for report tests: rows in memory, a pinned Brazilian locale, command lookups.
#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

#include "report/document.h"
#include "report/layout.h"
#include "report/pipeline.h"

namespace reporttest {

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

struct Found {
    const report::Command* command = nullptr;
    int page = -1;  // 0-based
};

// The first text command reading exactly `text`.
inline Found findText(const report::Document& doc, const QString& text)
{
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const report::Command& c : doc.pages[size_t(p)].commands)
            if (c.kind == report::Command::Kind::Text && c.text == text)
                return {&c, p};
    return {};
}

// Every text of the document, page after page, in drawing order.
inline QStringList allTexts(const report::Document& doc)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        out << doc.texts(p);
    return out;
}

// Texts that start with `prefix`, in order (filters out headers and footers).
inline QStringList textsStarting(const report::Document& doc, const QString& prefix)
{
    QStringList out;
    for (const QString& t : allTexts(doc))
        if (t.startsWith(prefix))
            out << t;
    return out;
}

}  // namespace reporttest
