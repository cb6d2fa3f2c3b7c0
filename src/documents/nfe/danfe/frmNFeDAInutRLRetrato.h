#pragma once

// TfrmNFeDAInutRLRetrato: the A4 print of a number voiding, from the reply part of the NF-e
// component's voiding request: title, the emitter of the note given (its band hidden, as
// designed), the voiding box (authority, environment, year, model, series, the range, status,
// protocol and the justification over as many lines as it takes) and the footer.

#include "documents/nfe/danfe/FisNFeDANFeRL.h"

#include <QHash>

class TfrmNFeDAInutRLRetrato : public TfrmNFeDAInutRL
{
public:
    TfrmNFeDAInutRLRetrato();

    TRLBand *rlb_01_Titulo = nullptr;
    TRLBand *rlb_02_Emitente = nullptr;
    TRLBand *rlb_03_Inutilizacao = nullptr;
    TRLBand *rlb_07_Rodape = nullptr;

    // A control by its design name ("rllOrgao", "rlmJustificativa", "rllblSistema" ...).
    TRLControl *Controle(const QString &nome) const { return controles_.value(nome); }
    QString Texto(const QString &nome) const;

    void RLInutBeforePrint();
    void AjustarRetangulosPDF() override;

    // The footer's credit when neither Sistema nor Usuario is set.
    static const QString CreditoRodape;

private:
    TRLLabel *Rotulo(TRLBand &banda, const QString &nome, int esquerda, int topo, int largura,
                     const QString &texto, int pixels, bool negrito = false,
                     TRLAlignment alinhamento = TRLAlignment::Left);
    // A bordered cell: caption at its top, value under it.
    void Celula(TRLBand &banda, const QString &nome, int esquerda, int topo, int largura,
                int altura, const QString &titulo, bool negrito = false);
    void Definir(const QString &nome, const QString &texto);

    QHash<QString, TRLControl *> controles_;
    std::vector<TRLBand *> bandas_;
};
