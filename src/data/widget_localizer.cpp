/*
 * Parses a translation file into one key-to-text table per language and answers lookups from the
 * selected one. The calls go in the order loadFromFile, selectLanguage, activate; before that,
 * callers get their own text back. Callers reach the current instance through one process-wide
 * pointer.
 */
#include "data/widget_localizer.h"

#include <QFile>
#include <stdexcept>

namespace quira {
namespace {

WidgetLocalizer* g_installed = nullptr;

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

}  // namespace

void WidgetLocalizer::loadFromFile(const QString& path)
{
    // The old state goes first and parsing fills a local list, so a failed load leaves no
    // languages rather than half of them.
    m_languages.clear();
    m_selected = -1;
    m_active = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\": %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("Não foi possível ler o arquivo de tradução \"%1\": %2").arg(path, file.errorString()));

    std::vector<Language> languages;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            languages.push_back({trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A missing '=' gives -1 and a leading one 0, so one test rejects both; i + 1 reports
        // lines counted from 1.
        if (eq <= 0 || languages.empty() || line.left(eq).trimmed().isEmpty())
            fail(QStringLiteral("Arquivo de tradução \"%1\" inválido na linha %2.").arg(path).arg(i + 1));
        // Only the key is trimmed: "A = b" stores " b" under "A". A repeated key in one section
        // keeps its last text.
        languages.back().texts.insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    m_languages = std::move(languages);
}

QStringList WidgetLocalizer::languages() const
{
    QStringList names;
    for (const Language& language : m_languages)
        names << language.name;
    return names;
}

void WidgetLocalizer::selectLanguage(int index)
{
    if (index < 0 || index >= int(m_languages.size()))
        fail(QStringLiteral("O arquivo de tradução não define o idioma de índice %1.").arg(index));
    m_selected = index;
}

QString WidgetLocalizer::text(const QString& key, const QString& builtIn) const
{
    if (!m_active)
        return builtIn;
    // The index is in range here: activate() needs a selection, selectLanguage() checks it, and a
    // reload clears both.
    return m_languages[size_t(m_selected)].texts.value(key, builtIn);
}

WidgetLocalizer& widgetLocalizer()
{
    static WidgetLocalizer builtIn;
    return g_installed ? *g_installed : builtIn;
}

// Only the pointer is kept, so the localizer must outlive its installation; nullptr brings the
// built-in one back.
void setWidgetLocalizer(WidgetLocalizer* localizer) { g_installed = localizer; }

}  // namespace quira
