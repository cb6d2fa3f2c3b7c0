#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDBEdit;
class TLabel;
class TUpdateSQL;

// "Manutenção de Unidades": the units of measure (unidade) of the packagings, a two-letter code
// typed by the user ("Sigla") and a description, both in capitals. A new unit whose description
// another unit has is refused; no delete while a packaging has the unit. Written by its code
// (uncod). Opened by the form key "formunidade"; one instance (FormUnidade).
class TFormUnidade : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormUnidade(QWidget *parent = nullptr);
    ~TFormUnidade() override;

    TQuery *QueryUnidade;
    TUpdateSQL *UsUnidade;
    TDataSource *DsUnidade;
    TLabel *LabelSigla;
    TDBEdit *DBEdit2; // uncod
    TLabel *LabelDescricao;
    TDBEdit *DBEdit1; // undes
};

extern QPointer<TFormUnidade> FormUnidade;
