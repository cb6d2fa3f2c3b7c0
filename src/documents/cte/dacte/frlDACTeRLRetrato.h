#pragma once

// TfrlDACTeRLRetrato: the A4 portrait DACTE of one CT-e on the band engine. The constructor
// builds the bands and their controls; Preencher fills them from the document and the
// component's settings before the first page is laid out. The issuer and title block repeats
// on every page; the stub (at the top or the bottom, by PosCanhoto), the parties, cargo, values
// and tax boxes print on page 1; the documents carried follow two to a row, going on to further
// pages; observations and the modal box close the document.

#include "documents/nfe/danfe/FisNFeDANFeRL.h"

#include <QStringList>

namespace fiscte {

class TCTe;
class TFisCTeDACTeRL;

class TfrlDACTeRLRetrato : public TFormularioDFeRL
{
public:
    TfrlDACTeRLRetrato();

    TRLReport &RLCTe = Relatorio;
    TFisCTeDACTeRL *DACTeComponente = nullptr;
    const TCTe *CTeImpresso = nullptr;

    // The documents carried as printed, two to a row: NF-e keys in blocks of four, paper
    // invoices and other documents by number.
    static QStringList DocumentosOriginarios(const TCTe &cte);
    // The status mark of the document: cancelled (by the component's Cancelada or the
    // protocol's situation), not authorised; empty for an authorised one. The homologation
    // mark is printed apart from it.
    QString MarcaSituacao() const;

    // Fills every band from CTeImpresso (run by the report before its first page).
    void Preencher();
    // Title and key words of the PDF.
    void PreencherInfoDocumentoPDF();

    TRLBand *rlbCanhotoTopo = nullptr;
    TRLBand *rlbCabecalho = nullptr;
    TRLBand *rlbSituacao = nullptr;
    TRLBand *rlbDados = nullptr;
    TRLBand *rlbDocumentosTitulo = nullptr;
    TRLBand *rlbDocumento = nullptr;
    TRLBand *rlbObservacoes = nullptr;
    TRLBand *rlbRodape = nullptr;
    TRLBand *rlbCanhotoRodape = nullptr;

private:
    struct TParte
    {
        TRLLabel *linhas[5] = {};
    };
    void CriarCanhoto(TRLBand &banda, int topo);
    void CriarCabecalho();
    void CriarDados();
    void CriarDocumentos();
    void CriarObservacoes();
    void CriarRodape();
    TParte CriarParte(TRLBand &banda, int esquerda, int topo, int largura, const QString &titulo);
    void PreencherCanhoto();
    void PreencherCabecalho();
    void PreencherDados();
    void PreencherObservacoes();

    // Controls filled from the document.
    TRLImage *logo_ = nullptr;
    TRLLabel *emitente_[5] = {};
    TRLLabel *modelo_ = nullptr, *serie_ = nullptr, *numero_ = nullptr, *emissao_ = nullptr,
             *modal_ = nullptr;
    TRLBarcode *barras_ = nullptr;
    TRLLabel *chave_ = nullptr, *protocolo_ = nullptr;
    TRLLabel *tipoCTe_ = nullptr, *tipoServico_ = nullptr, *tomadorTipo_ = nullptr;
    TRLLabel *cfop_ = nullptr, *inicio_ = nullptr, *termino_ = nullptr;
    TRLLabel *situacao_ = nullptr, *homologacao_ = nullptr;
    TParte remetente_, destinatario_, expedidor_, recebedor_, tomador_;
    TRLLabel *produto_ = nullptr, *outrasCaracteristicas_ = nullptr, *valorCarga_ = nullptr,
             *quantidades_ = nullptr;
    TRLMemo *componentesNomes_ = nullptr, *componentesValores_ = nullptr;
    TRLLabel *valorTotal_ = nullptr, *valorReceber_ = nullptr;
    TRLLabel *cst_ = nullptr, *baseCalculo_ = nullptr, *aliquota_ = nullptr, *valorICMS_ = nullptr,
             *reducao_ = nullptr;
    TRLLabel *documentoEsquerda_ = nullptr, *documentoDireita_ = nullptr;
    TRLMemo *observacoes_ = nullptr;
    TRLLabel *modalTitulo_ = nullptr, *rntrc_ = nullptr, *ciot_ = nullptr, *previsao_ = nullptr,
             *lotacao_ = nullptr;
    std::vector<TRLControl *> modalRodoviario_;
    TRLLabel *canhotoNumero_[2] = {}, *canhotoSerie_[2] = {};
    TRLLabel *sistema_ = nullptr;

    QStringList documentos_;
    int registro_ = 0;
};

} // namespace fiscte
