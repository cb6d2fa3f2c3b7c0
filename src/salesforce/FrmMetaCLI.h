#pragma once

#include "salesforce/GradeMetaParceiro.h"

#include <QPointer>

class TEdit;
class TGroupBox;
class TLabel;
class TSpeedButton;

// "Manutenção de Meta Cliente" (classic-menu item "commetascli"; one instance, FrmMetaCLI): the
// clients chosen by locality, principal representative and promoter (codes bound), loaded by
// "Selecionar", with their value and mix targets and bonuses.
class TFrmMetaCLI : public TGradeMetaParceiro
{
    Q_OBJECT
public:
    explicit TFrmMetaCLI(QWidget *parent = nullptr);

    TGroupBox *GroupBoxParametros;
    TEdit *EditLoc, *EditLocDes, *EditRCA, *EditRCADes, *EditProm, *EditPromDes;
    TSpeedButton *bbLoc, *bbRCA, *bbProm;

    void tbSelecionarClick(QObject *sender);
    static const TDesenhoGradeMeta &DesenhoCliente();

protected:
    QString SQLLinhas(QList<Variant> &parametros) const override;
};

extern QPointer<TFrmMetaCLI> FrmMetaCLI;
