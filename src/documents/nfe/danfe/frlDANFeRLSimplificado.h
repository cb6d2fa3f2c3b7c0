#pragma once

// TfrlDANFeRLSimplificado: the simplified DANFE on a roll 90 mm wide whose page grows with the
// note: key, emitter, general data, recipient, one pair of rows per item, totals, invoice,
// instalments, approximate taxes and the additional information. With the component's
// Etiqueta it prints its label variant: no items, invoice, instalments or taxes, and the
// note's total in one line.

#include "documents/nfe/danfe/frlDANFeRLEstreito.h"

class TfrlDANFeRLSimplificado : public TfrlDANFeRLEstreito
{
public:
    TfrlDANFeRLSimplificado();

    // The item being printed (from 0).
    int IndiceItem = 0;

    TRLBand *RLb03_DadosGerais = nullptr;
    TRLBand *rlb05a_Cab_Itens = nullptr;
    TRLSubDetail *subItens = nullptr;
    TRLBand *rlb05b_Desc_Itens = nullptr;
    TRLBand *rlb05b_Desc_Itens_Cont = nullptr;
    TRLBand *rlb06a_Totais = nullptr;
    TRLBand *rlbFaturaReal = nullptr;
    TRLBand *rlbFatura = nullptr;
    TRLBand *rlb06b_Tributos = nullptr;
    TRLBand *rlb06a_Totais_Etiqueta = nullptr;

    void RLNFeBeforePrint() override;
    void RLb02_EmitenteBeforePrint();
    void RLb03_DadosGeraisBeforePrint();
    void RLb04_DestinatarioBeforePrint();
    bool subItensDataRecord(int registro);
    void rlb05b_Desc_ItensBeforePrint();
    void RLb06a_TotaisBeforePrint();
    void rlb06a_Totais_EtiquetaBeforePrint();
    void RLb06b_TributosBeforePrint();
    void RLBand1BeforePrint();

private:
    void PrepararFatura();
    void PrepararDuplicatas();
};
