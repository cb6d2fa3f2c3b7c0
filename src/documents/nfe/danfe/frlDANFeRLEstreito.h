#pragma once

// TfrlDANFeRLEstreito: what the two narrow DANFE layouts (the simplified roll and the label)
// share: one note per report on a paper of endless height, the number, emission and address
// texts, the status message, the key band with its barcodes and protocol, the emitter's and
// the recipient's memos and the report title.

#include "documents/nfe/danfe/FisNFeDANFeRL.h"

#include <QHash>

class TfrlDANFeRLEstreito : public TfrlDANFeRL
{
public:
    // A control by its design name ("RLlMsgTipoEmissao", "rlbCodigoBarras1" ...); null for an
    // unknown name.
    TRLControl *Controle(const QString &nome) const { return controles_.value(nome); }
    template <class T> T *ControleDe(const QString &nome) const
    {
        return dynamic_cast<T *>(Controle(nome));
    }
    QString Texto(const QString &nome) const;

    TRLBand *rlb01_Chave = nullptr;
    TRLBand *RLb02_Emitente = nullptr;
    TRLBand *RLb04_Destinatario = nullptr;
    TRLBand *RLBand1 = nullptr;
    TRLBand *rlb05c_Lin_Itens = nullptr;

    bool RLNFeDataRecord(int registro) const { return registro <= 1; }
    // The report's before-print handler: fills and arranges the bands from the note.
    virtual void RLNFeBeforePrint() = 0;
    void rlb01_ChaveBeforePrint();

    // "Número: 000.000.123 - Série: 001" (the number plain without FormatarNumeroDocumento).
    QString TextoNumero() const;
    // "Emissão: DD/MM/YYYY hh:nn:ss".
    QString TextoEmissao() const;
    // Street, number (not "0"), complement, district, then city "/ " state.
    static QString LinhaEndereco(const QString &xLgr, const QString &nro, const QString &xCpl,
                                 const QString &xBairro, const QString &xMun, const QString &UF);

protected:
    // `largura`: the bands' width in pixels.
    explicit TfrlDANFeRLEstreito(int largura);

    TRLLabel *Rotulo(TRLContainer &dono, const QString &nome, int esquerda, int topo, int largura,
                     const QString &texto, int pixels, bool negrito = false,
                     TRLAlignment alinhamento = TRLAlignment::Left,
                     const QString &familia = QString());
    // White bold text on a black strip (across the band unless a width is given).
    TRLLabel *Faixa(TRLContainer &dono, const QString &nome, int topo, const QString &texto,
                    int esquerda = 0, int largura = -1);
    TRLMemo *Memo(TRLContainer &dono, const QString &nome, int esquerda, int topo, int largura,
                  int pixels);
    TRLDraw *Linha(TRLContainer &dono, int topo, int esquerda = 0, int largura = -1);
    TRLBand *Banda(TRLBandType tipo, bool linhaNoTopo);
    // The band's before-print handler.
    static void AoImprimir(TRLBand *banda, std::function<void()> acao);
    void Definir(const QString &nome, const QString &texto) const;
    // The key block from `topo`: the key in blocks, both barcodes, protocol caption and value.
    void CriarChave(TRLBand &banda, int topo);
    // The status message (hidden until a step applies; it wraps at the band's width) at `topo`
    // and the recipient's memo under it, which follows it as it grows.
    void CriarDestinatario(TRLBand &banda, int topo, int topoMemo);
    // The emitter's name, address and documents.
    void PreencherMemoEmitente();
    // The recipient's memo and the status message.
    void PreencherDestinatario();
    // Report title ("NF-e: " + number) and the component's margins.
    void PrepararTituloMargens();
    // Loads the logo; without one the emitter band becomes 80 pixels high and the memo moves
    // to the logo's top.
    void CarregarLogo();

    const int largura_;
    QHash<QString, TRLControl *> controles_;
};
