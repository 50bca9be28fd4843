#pragma once
// The statement window's "Comparar com" panel: the period the statement compares with.
//
//   Comparar com  (o) Nenhum  ( ) Período anterior  ( ) Mesmo período do ano anterior  ( ) Outro período
//                 [__/__/____] até [__/__/____]   01/02/2026 a 28/02/2026
//
// The date fields take the typed period of "Outro período" (enabled only for it). The label
// beside them shows the compare period the rules (filters::comparePeriod) give for the
// window's current period, kept up to date as that period changes. The analytic statement
// does not compare: the choices are disabled with the reason shown in place of the period,
// and choice() reads "Nenhum" while it lasts (the choice made comes back with another
// variant).
//
//   auto* group = new quira::CompareGroup(window);
//   translator->addRows(quira::CompareGroup::translationRows());
//   group->setCurrentPeriod(QStringLiteral("01/03/2026"), QStringLiteral("31/03/2026"));
//   quira::filters::fillComparison(options, group->choice());
#include <QFrame>
#include <span>

#include "statement/filters/compare_period.h"

class QButtonGroup;
class QLabel;

namespace quira {

class DateField;
struct TranslationRow;

class CompareGroup : public QFrame {
    Q_OBJECT
public:
    explicit CompareGroup(QWidget* parent = nullptr);

    // The captions, reason and hints in pt/es/en, for the window's translator.
    static std::span<const TranslationRow> translationRows();

    // The choice as it takes effect: "Nenhum" while the statement is analytic.
    filters::CompareChoice choice() const;
    // Checks the rule and writes Other's dates as typed (a saved statement loading).
    void setChoice(const filters::CompareChoice& choice);

    // The window's period, as its date fields' texts.
    void setCurrentPeriod(const QString& fromText, const QString& toText);
    // The analytic statement: choices disabled, the reason shown.
    void setAnalytic(bool analytic);
    bool isAnalytic() const { return m_analytic; }

    QLabel* capComparar;
    QButtonGroup* rgComparar;  // the rules in CompareKind order: Nenhum, anterior, ano anterior, outro
    DateField* edtComparacaoInicial;
    QLabel* lblComparacaoAte;
    DateField* edtComparacaoFinal;
    QLabel* lblComparacao;           // the resolved compare period
    QLabel* lblComparacaoAnalitico;  // why the analytic statement does not compare

private:
    filters::CompareKind checkedKind() const;
    void refresh();
    void updateAccessibleNames();

    QString m_from;
    QString m_to;
    bool m_analytic = false;
};

// "01/02/2026 a 28/02/2026" in `language` (1..3), as the window shows a period.
QString comparePeriodText(const filters::DateRange& range, int language);

}  // namespace quira
