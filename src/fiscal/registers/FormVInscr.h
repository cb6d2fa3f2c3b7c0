#pragma once

#include "fiscal/listings/FormListagemFiscal.h"

// "Listar Inscrição Estadual Inválida" (classic items "contvinscr" and "UtiVIncr"): "&Listar"
// asks for the printer (or the desktop file) and the copies.
class TFormVInscr : public TFormListagemFiscal
{
    Q_OBJECT
public:
    explicit TFormVInscr(QWidget *parent = nullptr);
    TToolButton *tbAjuda;

protected:
    std::unique_ptr<TListagemTextoFiscal> CriaListagem() override;
};

extern QPointer<TFormVInscr> FormVInscr;
