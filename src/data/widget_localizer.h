#pragma once
// cxLocalizer: optional translations of the texts our grid and dialog widgets show
// (captions of their built-in buttons, menus and empty-grid notes).
//
// The file is plain UTF-8 INI. Each section is one language, named freely; the sections'
// order in the file numbers the languages from 0. Inside a section, each line is
// KEY=TEXT, where KEY names one built-in text (docs/host-interface.md lists them) and TEXT
// replaces it; everything after the first '=' is the text. Lines starting with ';' or '#'
// and blank lines are ignored. Anything else (a key before the first section, a line that
// is neither a section, a key nor a comment) makes the file unreadable.
//
//   ; traducaodevexpress.ini
//   [English]
//   Grid.NoData=<No data to display>
//   [Português]
//   Grid.NoData=<Sem dados para exibir>
//
// Until activate(), text() returns the built-in text it is given.
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace quira {

class WidgetLocalizer {
public:
    // Reads the whole file; throws std::runtime_error naming the file (and the line) when it
    // cannot be opened or read. Leaves the localizer inactive.
    void loadFromFile(const QString& path);
    // The language names in file order.
    QStringList languages() const;
    // Selects the language at `index` (0-based); throws std::runtime_error when the file
    // defines no such language.
    void selectLanguage(int index);
    int selectedLanguage() const { return m_selected; }
    void activate() { m_active = m_selected >= 0; }
    bool active() const { return m_active; }

    // The translation of `key` in the selected language while active, else `builtIn`.
    QString text(const QString& key, const QString& builtIn) const;

private:
    struct Language {
        QString name;
        QHash<QString, QString> texts;
    };
    std::vector<Language> m_languages;
    int m_selected = -1;
    bool m_active = false;
};

// The process-wide localizer the widgets ask (the data module's cxLocalizer); a built-in,
// inactive one before the data module exists.
WidgetLocalizer& widgetLocalizer();
void setWidgetLocalizer(WidgetLocalizer* localizer);

}  // namespace quira
