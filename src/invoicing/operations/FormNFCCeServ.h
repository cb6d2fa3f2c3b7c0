#pragma once

#include "invoicing/operations/FormNFCCe.h"

// "Carta de Correção Eletrônica  de Nota de Serviço - NFCCe" (form key "formnfcceserv"): the
// correction letter of a billed service note, on the invoice letter's screen. What differs:
// the note's tables, the search over billed notes, the items' CFOP alone (no CST), no date
// checks, and the report "ov_carta_correcao_nfcce_serv".
class TFormNFCCeServ : public TFormNFCCe
{
    Q_OBJECT
public:
    explicit TFormNFCCeServ(QWidget *parent = nullptr);

    static TTextos TextosServico();
};

extern QPointer<TFormNFCCeServ> FormNFCCeServ;
