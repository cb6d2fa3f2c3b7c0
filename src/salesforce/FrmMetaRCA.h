#pragma once

#include "salesforce/GradeMetaParceiro.h"

#include <QPointer>

// "Manutenção de Meta Vendedor" (classic-menu item "commetasrca"; one instance, FrmMetaRCA):
// every active representative with his value and mix targets and bonuses, loaded when shown.
// A representative no longer active is not listed; his row stays.
class TFrmMetaRCA : public TGradeMetaParceiro
{
    Q_OBJECT
public:
    explicit TFrmMetaRCA(QWidget *parent = nullptr);

    void FormShow(QObject *sender) override;
    static const TDesenhoGradeMeta &DesenhoRCA();

protected:
    QString SQLLinhas(QList<Variant> &parametros) const override;
};

extern QPointer<TFrmMetaRCA> FrmMetaRCA;
