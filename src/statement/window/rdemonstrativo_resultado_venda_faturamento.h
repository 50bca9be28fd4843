#pragma once
// The sales result statement window: a report window whose filter panel, run and layouts
// fill its client area and its two report buttons.
#include "forms/report/f_print_form5.h"

class TF_RDemonstrativoResultadoVendaFaturamento : public TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RDemonstrativoResultadoVendaFaturamento(QWidget* parent = nullptr);
};
