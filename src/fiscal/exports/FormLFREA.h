#pragma once

#include "fiscal/listings/FormListagemFiscal.h"

// "REA - POR ITEM E CFOP" (classic item "contlfrea"): the period, the species, "Página
// Inicial", "Listar somente o total" and "Saída".
class TFormLFREA : public TFormListagemPeriodo
{
    Q_OBJECT
public:
    explicit TFormLFREA(QWidget *parent = nullptr);
    TCheckBox *CheckTotal;

protected:
    std::unique_ptr<TListagemTextoFiscal> CriaListagem() override;
};

// "Listagem do valor de ressarcimento de ICMS" (key "formlistavalorressarc"): "Saída" and
// "Incluindo os que não possuem ressarcimento".
class TFormListaValorRessarc : public TFormListagemFiscal
{
    Q_OBJECT
public:
    explicit TFormListaValorRessarc(QWidget *parent = nullptr);
    TCheckBox *CheckTodos;

protected:
    std::unique_ptr<TListagemTextoFiscal> CriaListagem() override;
};

extern QPointer<TFormLFREA> FormLFREA;
extern QPointer<TFormListaValorRessarc> FormListaValorRessarc;
