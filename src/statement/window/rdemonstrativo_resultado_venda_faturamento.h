#pragma once
// The sales result statement window.
#include <QDialog>

class TF_RDemonstrativoResultadoVendaFaturamento : public QDialog {
    Q_OBJECT
public:
    explicit TF_RDemonstrativoResultadoVendaFaturamento(QWidget* parent = nullptr);
};
