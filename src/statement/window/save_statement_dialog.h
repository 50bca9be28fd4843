#pragma once
// The dialog of the statement window's "Salvar..." button: a name and the period rule.
//
// The name is free text (up to 200 characters); the list beside it offers the names saved
// already. The period is the dates as typed in the window, or one of the rules relative to
// the server's date, with the number of days for "the last N days"; the dates the rule gives
// today are shown under it. OK checks the name (empty, too long) and, for a name that exists
// regardless of case, asks before replacing it; a refusal keeps the dialog open.
//
//   quira::SaveStatementDialog dialog(window, existingNames, typedFrom, typedTo, serverToday);
//   if (quira::execModal(&dialog) == QDialog::Accepted)
//       store.save(quira::makeSavedStatement(dialog.name(), dialog.rule(), options));
#include <QDate>
#include <QDialog>
#include <QStringList>

#include "statement/saved/period_rule.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace quira {

class SaveStatementDialog : public QDialog {
    Q_OBJECT
public:
    SaveStatementDialog(QWidget* parent, QStringList existingNames, QString typedFrom, QString typedTo,
                        QDate serverToday);

    // Starts with this name and rule (a saved statement being saved again).
    void setInitial(const QString& name, const PeriodRule& rule);

    QString name() const;
    PeriodRule rule() const;

    QComboBox* edtNome;      // editable: the name, or one of the existing names
    QComboBox* cbPeriodo;    // the rules, in table order (fixed first)
    QSpinBox* edtDias;       // the N of "the last N days"
    QLabel* lblDatas;        // the dates the chosen rule gives today
    QPushButton* B_OK;
    QPushButton* B_Cancelar;

    void accept() override;

private:
    void updateTexts();

    QStringList m_existing;
    QString m_typedFrom;
    QString m_typedTo;
    QDate m_today;
};

}  // namespace quira
