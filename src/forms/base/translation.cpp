/*
 * Keeps the texts of one window in step with the active language. The translator stores the rows
 * it is given, writes them once, and writes them all again on each change signal. Each write looks
 * its target up afresh by name, so elements created after the translator are found at the next
 * change.
 */
#include "forms/base/translation.h"

#include "core/language.h"

#include <QVariant>

namespace quira {

QString TranslationRow::text(int language) const
{
    switch (language) {
    case 1: return QString::fromUtf16(portuguese);
    case 2: return QString::fromUtf16(spanish);
    case 3: return QString::fromUtf16(english);
    default: return {};
    }
}

WindowTranslator::WindowTranslator(QObject* window, std::span<const TranslationRow> rows)
    : QObject(window), m_window(window), m_rows(rows.begin(), rows.end())
{
    connect(&ActiveLanguage::instance(), &ActiveLanguage::changed, this, &WindowTranslator::apply);
    apply(ActiveLanguage::instance().language());
}

namespace {

// setProperty on an unknown name would add a dynamic property: such a row is skipped.
void applyRow(QObject* window, const TranslationRow& row, int language)
{
    QObject* target = *row.element ? window->findChild<QObject*>(QString::fromLatin1(row.element)) : window;
    if (target && target->metaObject()->indexOfProperty(row.property) >= 0)
        target->setProperty(row.property, row.text(language));
}

}  // namespace

void WindowTranslator::addRows(std::span<const TranslationRow> rows)
{
    // The rows are copied, so the span need only last for the call. The copies still point to the
    // caller's strings, which must outlive the translator.
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
    const int language = ActiveLanguage::instance().language();
    if (!LanguageDispatcher::isTranslated(language))
        return;
    // Only the new rows are written here; the earlier ones already had their turn.
    for (const TranslationRow& row : rows)
        applyRow(m_window, row, language);
}

void WindowTranslator::apply(int language)
{
    if (!LanguageDispatcher::isTranslated(language))
        return;
    for (const TranslationRow& row : m_rows)
        applyRow(m_window, row, language);
    m_applied = language;
}

}  // namespace quira
