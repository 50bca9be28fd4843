#pragma once
// The language dispatcher: the one switch of the interface language.
//
// Languages are numbered 1 Portuguese, 2 Spanish, 3 English. Every translated window listens
// to the dispatcher (see translation.h) and so do the message boxes' captions and buttons
// (dialogs.h). The data module owns the library's dispatcher `siLangDispatcher_Main` and
// installs it with setLanguageDispatcher(); until then a built-in one (language 1) serves.
//
// A language outside 1..3 is stored and announced as it is; translated texts then stay
// as they are.
#include <QObject>
#include <QStringList>

namespace quira {

class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    explicit LanguageDispatcher(QObject* parent = nullptr);

    // "Portuguese", "Spanish", "English": the languages 1, 2, 3.
    static QStringList languageNames();
    static bool isTranslated(int language) { return language >= 1 && language <= 3; }

    int activeLanguage() const { return m_active; }
    // Stores the language and announces it when it differs from the active one.
    void setActiveLanguage(int language);

    // The last active language within 1..3 (1 until one is set): the language in which
    // texts stand while a language outside the tables is active.
    int textLanguage() const { return m_text; }

signals:
    void activeLanguageChanged(int language);

private:
    int m_active = Portuguese;
    int m_text = Portuguese;
};

// The process-wide dispatcher: the one installed, else a built-in one.
LanguageDispatcher& languageDispatcher();

// Makes `dispatcher` the process-wide one (the data module's siLangDispatcher_Main);
// nullptr goes back to the built-in one. The caller keeps ownership and uninstalls it
// before deleting it. Windows that follow the dispatcher follow the new one from the
// next language change; the new one's language is announced at once when it differs.
void setLanguageDispatcher(LanguageDispatcher* dispatcher);

// Follows whichever dispatcher is the process-wide one: windows and message boxes connect
// here, so installing another dispatcher needs no reconnection.
class ActiveLanguage : public QObject {
    Q_OBJECT
public:
    static ActiveLanguage& instance();
    int language() const { return languageDispatcher().activeLanguage(); }
    int textLanguage() const { return languageDispatcher().textLanguage(); }

signals:
    // The process-wide active language changed (also by installing another dispatcher).
    void changed(int language);

private:
    ActiveLanguage() = default;
};

}  // namespace quira
