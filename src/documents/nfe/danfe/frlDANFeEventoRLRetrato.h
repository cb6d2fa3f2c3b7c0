#pragma once

// TfrlDANFeEventoRLRetrato: the A4 print of one NF-e event (correction letter, cancellation,
// manifestations, EPEC, delivery receipts and the others): header, the note's data decoded from
// the key, the event block with its reply, the justification or the conditions and correction
// by the event's type, the emitter and recipient of the note when one is given, the footer.

#include "documents/nfe/danfe/FisNFeDANFeRL.h"

#include <QHash>

class TfrlDANFeEventoRLRetrato : public TfrlDANFeEventoRL
{
public:
    TfrlDANFeEventoRLRetrato();

    TRLBand *rlbCabecalho = nullptr;
    TRLBand *rlbNFe = nullptr;
    TRLBand *rlbEvento = nullptr;
    TRLBand *rlbJustificativa = nullptr;
    TRLBand *rlbEmitente = nullptr;
    TRLBand *rlbDestinatario = nullptr;
    TRLBand *rlbCondUso = nullptr;
    TRLBand *rlbCorrecao = nullptr;
    TRLBand *rlbUsuario = nullptr;

    // A control by its design name ("rllTitulo", "rlmCondUso", "rllStatus" ...).
    TRLControl *Controle(const QString &nome) const { return controles_.value(nome); }
    QString Texto(const QString &nome) const;

    void RLEventoBeforePrint();

private:
    TRLLabel *Rotulo(TRLBand &banda, const QString &nome, int esquerda, int topo, int largura,
                     const QString &texto, int pixels, bool negrito = false,
                     TRLAlignment alinhamento = TRLAlignment::Left, int tag = 0);
    void Celula(TRLBand &banda, const QString &nome, int esquerda, int topo, int largura,
                const QString &titulo);
    TRLMemo *Memo(TRLBand &banda, const QString &nome, int topo);
    void Partes(TRLBand &banda, const QString &prefixo);
    void Definir(const QString &nome, const QString &texto);
    void PreencherParte(const QString &prefixo, const QString &nome, const QString &documento,
                        const QString &endereco, const QString &bairro, int cep,
                        const QString &municipio, const QString &fone, const QString &uf,
                        const QString &ie);

    QHash<QString, TRLControl *> controles_;
    std::vector<TRLBand *> bandas_;
};
