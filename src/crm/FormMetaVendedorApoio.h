#pragma once

#include "salesforce/GradeMetaParceiro.h"

#include <QPointer>

// The support sellers' goals (`meta_vendedor_apoio`): every active representative with value
// and mix goals for active and passive contacts and a bonus for each. "Manutenção de Meta
// Vendedor Apoio" (classic-menu item "ApoioMetaVen"; one instance, FormMetaVendedorApoio) is
// the representatives' goal grid with this table: rows saved as posted (empty goals written 0),
// F9 on any goal column, F10 on "Mt.Valor.Ativo", the listing of active value and active mix.
class TFormMetaVendedorApoio : public TGradeMetaParceiro
{
    Q_OBJECT
public:
    explicit TFormMetaVendedorApoio(QWidget *parent = nullptr);

    void FormShow(QObject *sender) override;
    static const TDesenhoMetaParceiro &DesenhoTabela();
    static const TDesenhoGradeMeta &DesenhoGrade();

protected:
    QString SQLLinhas(QList<Variant> &parametros) const override;
};

extern QPointer<TFormMetaVendedorApoio> FormMetaVendedorApoio;
