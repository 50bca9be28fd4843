/*
 * Keeps one process-wide choice of dispatcher and one signal-to-signal connection from it to
 * ActiveLanguage::changed. languageDispatcher() resolves the choice and wires the built-in
 * dispatcher on first use; setLanguageDispatcher() swaps the choice and moves the connection, so
 * listeners of ActiveLanguage stay connected throughout.
 */
#include "core/language.h"

#include <QPointer>

namespace quira {
namespace {

// The QPointer turns null when the dispatcher is deleted, and Qt drops the connection with its
// sender, so the next languageDispatcher() call falls back to the built-in one and wires it.
struct Installed {
    QPointer<LanguageDispatcher> dispatcher;
    QMetaObject::Connection connection;
};

Installed& installed()
{
    static Installed state;
    return state;
}

LanguageDispatcher& builtIn()
{
    static LanguageDispatcher dispatcher;
    return dispatcher;
}

void forward(LanguageDispatcher& dispatcher)
{
    QObject::disconnect(installed().connection);
    installed().connection = QObject::connect(&dispatcher, &LanguageDispatcher::activeLanguageChanged,
                                              &ActiveLanguage::instance(), &ActiveLanguage::changed);
}

}  // namespace

LanguageDispatcher::LanguageDispatcher(QObject* parent) : QObject(parent) {}

QStringList LanguageDispatcher::languageNames()
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    // Recorded before the signal goes out, so listeners already read the new textLanguage().
    // Setting 2 and then 7 leaves 7 active and 2 as text language.
    if (isTranslated(language))
        m_text = language;
    if (language == m_active)
        return;
    m_active = language;
    emit activeLanguageChanged(language);
}

LanguageDispatcher& languageDispatcher()
{
    if (LanguageDispatcher* dispatcher = installed().dispatcher.data())
        return *dispatcher;
    LanguageDispatcher& dispatcher = builtIn();
    if (!installed().connection)
        forward(dispatcher);
    return dispatcher;
}

void setLanguageDispatcher(LanguageDispatcher* dispatcher)
{
    const int before = languageDispatcher().activeLanguage();
    installed().dispatcher = dispatcher;
    forward(languageDispatcher());
    // The new dispatcher has changed nothing itself and so emits nothing; the difference is
    // announced here on its behalf.
    if (languageDispatcher().activeLanguage() != before)
        emit ActiveLanguage::instance().changed(languageDispatcher().activeLanguage());
}

ActiveLanguage& ActiveLanguage::instance()
{
    static ActiveLanguage object;
    return object;
}

}  // namespace quira
