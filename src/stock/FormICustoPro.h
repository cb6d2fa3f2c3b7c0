#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDBEdit;
class TLabel;
class TUpdateSQL;

// "Manutenção de Ítens de Custo" (classic item "ProdICP", key "formicustoprod"): the production
// cost items (icp), a description each, codes from "seq_icp". No delete while a composition or a
// production order charges the item. One instance (FormICustoPro).
class TFormICustoPro : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormICustoPro(QWidget *parent = nullptr);
    ~TFormICustoPro() override;

    TQuery *QueryICP;
    TUpdateSQL *UsICP;
    TDataSource *DsICP;
    TLabel *LabelDescricao;
    TDBEdit *DBEdit1; // icpdes
};

extern QPointer<TFormICustoPro> FormICustoPro;
