#pragma once

#include "core/rules/OperacaoFiscal.h"

#include <QObject>
#include <QString>

#include <functional>

class TDataSet;
class TDataSource;
class TField;
class TQuery;
class TUpdateSQL;

// The data of the outgoing invoice maintenance (TFormManNFSai): the header QueryNF, its items
// QueryNFI (with the product's description and reference), its electronic form QueryNFe and
// its other expenses QueryNFOD, all cached on the shared connection. The header's checks run
// before it is posted; the save writes header, items, NF-e row and observation in one
// transaction, with the invoice's row locked and its NF-e state checked again under the lock.
class TDMManNFSai : public QObject
{
    Q_OBJECT
public:
    explicit TDMManNFSai(QObject *parent = nullptr);
    ~TDMManNFSai() override;

    static inline const QString Banner =
        QStringLiteral("MANUTENÇÃO DE NOTAS DE SAÍDA [v26.06.22.01]");

    TQuery *QueryNF = nullptr;
    TUpdateSQL *UsNF = nullptr;
    TDataSource *DsNF = nullptr;
    TQuery *QueryNFI = nullptr;
    TUpdateSQL *UsNFI = nullptr;
    TDataSource *DsNFI = nullptr;
    TQuery *QueryNFe = nullptr;
    TUpdateSQL *UsNFe = nullptr;
    TDataSource *DsNFe = nullptr;
    TQuery *QueryNFOD = nullptr;
    TDataSource *DsNFOD = nullptr;

    // The sums the totals boxes show, each item value rounded to 2 decimals before summing.
    struct TTotais
    {
        double BcIcms = 0, VlIcms = 0, BcIcmsSt = 0, VlIcmsSt = 0, Frete = 0, Seguro = 0,
               OutrasDesp = 0, Ipi = 0, Desc = 0, Isento = 0, Outros = 0;
    };
    TTotais Totais;
    // The invoice's fiscal operation (loaded while not editing).
    RegistroOpnf Opnf;
    // The observation as loaded, and the model chosen on the screen ("55 - NFe" …).
    QString ObservacaoCarregada;
    QString Modelo;
    // Run after an invoice was loaded (the screen refreshes its controls).
    std::function<void()> AoCarregar;

    // Opens the invoice `nfcod` (0: none) and runs the loading steps.
    void Carrega(int nfcod);
    int CodigoNota() const;
    bool PossuiNota() const;
    bool Editando() const;
    // Whether number, series and key may be typed: an invoice issued by the other party ("T").
    bool EmissaoTerceiros() const;

    // The invoice goes into edit when ValidaAlteracaoNFe allows it (it shows its refusal).
    bool Alterar();
    // Leaving the freight box: with a freight above 0 the total is recomputed and the freight
    // is shared among the items by their value, the last one taking the remainder so that the
    // shares add up to the freight (all 0 when the products total is 0).
    void RateiaFrete();
    // The save: posts the header (its checks), then writes everything in one transaction owned
    // by `dono`; `observacao` is the memo's text. Failures reach the caller; a database
    // refusal as its Portuguese text.
    void Gravar(const void *dono, const QString &observacao);
    // The save's steps as it passes them (a progress bar follows them): 1 the header posted,
    // 2 the invoice locked and its NF-e checked, 3 the header, 4 the items and 5 the NF-e row
    // written, 6 the observation written and the transaction confirmed.
    static constexpr int EtapasGravacao = 6;
    std::function<void(int etapa)> AoAvancarGravacao;
    // Gives up the edit (header, items and NF-e row).
    void Cancela();

    void QueryNFAfterScroll(TDataSet &dataSet);
    void QueryNFBeforePost(TDataSet &dataSet);
    void QueryNFIBeforePost(TDataSet &dataSet);
    void QueryNFIAfterOpen(TDataSet &dataSet);
    void QueryNFICalcFields(TDataSet &dataSet);
    void QueryNFeBeforePost(TDataSet &dataSet);

private:
    void CarregaTotais(int nfcod);
    void ConfereDatas(TDataSet &nf);
    void ConfereTotais(TDataSet &nf);
    void ConfereDespesas();
    bool carregando_ = false;
};
