// The statement window's "Comparar com" panel (compare_group.h): placed under the option
// panel, told the period and the variant as they change, read into the options.
#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "forms/base/translation.h"
#include "statement/window/compare_group.h"
#include "statement/window/date_field.h"
#include "statement/window/statement_window.h"

using Window = TF_RDemonstrativoResultadoVendaFaturamento;

void Window::buildCompareGroup(QVBoxLayout* client, quira::WindowTranslator* translator)
{
    // Built after the translator, so that on a language change the panel reads its new texts.
    grpComparar = new quira::CompareGroup(clientArea());
    client->insertWidget(client->indexOf(Panel_4) + 1, grpComparar);
    grpComparar->setFixedHeight(kComparePanelHeight);
    translator->addRows(quira::CompareGroup::translationRows());
    const auto period = [this] {
        grpComparar->setCurrentPeriod(cxDataInicial->displayText(), cxDataFinal->displayText());
    };
    const auto variant = [this] {
        grpComparar->setAnalytic(itemIndex(rdgTipoRel) == int(quira::StatementVariant::Analitico));
    };
    for (quira::DateField* date : {cxDataInicial, cxDataFinal})
        connect(date, &QLineEdit::textChanged, grpComparar, period);
    connect(rdgTipoRel, &QButtonGroup::idToggled, grpComparar, variant);
    period();
    variant();
    setTabOrder(rdgTipoRel->buttons().last(), grpComparar->rgComparar->button(0));
}
