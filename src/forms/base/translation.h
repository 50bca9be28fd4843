#pragma once
// Per-window translation tables.
//
// A window lists the texts it translates, one row per element and property, with the text
// in each language (1 Portuguese, 2 Spanish, 3 English):
//
//   static const quira::TranslationRow rows[] = {
//       {"", "windowTitle", u"Relatorio", u"Reporte", u"Report"},        // the window itself
//       {"B_Sair", "text", u"&Sair", u"&Salir", u"E&xit"},
//       {"B_Sair", "toolTip", u"Fechar a janela", u"Cierre la ventana", u"Close the window"},
//   };
//   auto* t = new quira::WindowTranslator(this, rows);   // owned by the window
//
// The translator applies the table at once and whenever the process-wide active language
// changes (language.h). Elements are found by object name among the window's descendants
// (widgets, actions, menus); an empty element is the window. The property is a Qt property
// name: "text", "windowTitle", "toolTip", "title", "placeholderText"... A language outside
// 1..3 leaves every text as it stands.
#include <QObject>
#include <QPointer>
#include <QString>
#include <span>
#include <vector>

namespace quira {

struct TranslationRow {
    const char* element;   // object name; "" for the window itself
    const char* property;  // Qt property written
    const char16_t* portuguese;
    const char16_t* spanish;
    const char16_t* english;

    // The text of the row in `language` (1..3); empty for other languages.
    QString text(int language) const;
};

class WindowTranslator : public QObject {
    Q_OBJECT
public:
    // Owned by `window`; applies `rows` in the active language (when it is 1..3).
    WindowTranslator(QObject* window, std::span<const TranslationRow> rows);

    // Adds a descendant's own rows (applied at once).
    void addRows(std::span<const TranslationRow> rows);

    // Writes every row's text in `language`; does nothing outside 1..3. A row whose
    // element or property does not exist is skipped.
    void apply(int language);

    // The language last applied (0 before any).
    int appliedLanguage() const { return m_applied; }

private:
    QObject* m_window;
    std::vector<TranslationRow> m_rows;
    int m_applied = 0;
};

}  // namespace quira
