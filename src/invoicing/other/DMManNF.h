#pragma once

#include "core/rules/OperacaoFiscal.h"

#include <QObject>
#include <QString>

#include <functional>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// The shared base of the stored-invoice maintenance modules (outgoing TDMManNFSai, incoming
// TDMManNFEnt): the header QueryNF, its items QueryNFI and its electronic form QueryNFe, all
// cached on the shared connection; loading an invoice (observation, model, items, NF-e row,
// operation record outside editing); the edit (items can be neither added nor removed); the save
// in one transaction owned by the caller, with the invoice's row locked, header, items and NF-e
// row applied by their changed columns, and the observation written inside it. Each twin adds its
// checks (the header's before-post) and what it loads besides.
class TDMManNF : public QObject
{
    Q_OBJECT
public:
    // `sqlItens`: the items of invoice :0.
    TDMManNF(const QString &sqlItens, QObject *parent);
    ~TDMManNF() override;

    TQuery *QueryNF = nullptr;
    TUpdateSQL *UsNF = nullptr;
    TDataSource *DsNF = nullptr;
    TQuery *QueryNFI = nullptr;
    TUpdateSQL *UsNFI = nullptr;
    TDataSource *DsNFI = nullptr;
    TQuery *QueryNFe = nullptr;
    TUpdateSQL *UsNFe = nullptr;
    TDataSource *DsNFe = nullptr;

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

    // The invoice goes into edit (header and NF-e row) when PodeAlterar allows it.
    bool Alterar();
    // The save: posts the header (its checks), then writes everything in one transaction owned
    // by `dono`; `observacao` is the memo's text. Failures reach the caller; a database
    // refusal as its Portuguese text (a second station's save of the same invoice: the platform's
    // changed-row text).
    void Gravar(const void *dono, const QString &observacao);
    // The save's steps as it passes them (a progress bar follows them): 1 the header posted,
    // 2 the invoice locked and checked, 3 the header, 4 the items and 5 the NF-e row written,
    // 6 the observation written and the transaction confirmed.
    static constexpr int EtapasGravacao = 6;
    std::function<void(int etapa)> AoAvancarGravacao;
    // Gives up the edit (header, items and NF-e row).
    void Cancela();

    void QueryNFAfterScroll(TDataSet &dataSet);

    // The item grid's code columns with a lookup.
    enum class TColunaLookup { CST, PisCofins, IPI, CFOP, Beneficio };
    // Their statements (tipo 1 by code, 2 the listing) for an invoice of nature `natureza`
    // ("S" exit, "E" entry) between `parceiro` and `empresa`: PIS/COFINS codes of that nature or
    // "A", IPI codes from 50 for exits and below 50 for entries, CFOPs of that nature and of the
    // partner's origin (OrigemCFOP).
    static QString SQLLookupItem(TColunaLookup coluna, const QString &natureza, int tipo,
                                 int parceiro, int empresa);
    // CFOP origin of an invoice between `parceiro` and `empresa`: "E" the same state, "F" a
    // partner without state or abroad ("EX"), "I" another state.
    static QString OrigemCFOP(int parceiro, int empresa);

protected:
    // What a twin loads besides (totals, other tables) for invoice `nfcod` (0: none).
    virtual void CarregaNota(int nfcod) { (void)nfcod; }
    // Whether the shown invoice may go into edit (a twin shows its refusal).
    virtual bool PodeAlterar() { return true; }
    // Whether an invoice without NF-e row gets one when it goes into edit (a key may be typed).
    virtual bool CriaNFeAoAlterar() const { return true; }
    // Run in the save's transaction after the invoice's row was locked: a refusal raises.
    virtual void ConfereSobTrava(int nfcod) { (void)nfcod; }
    // The NF-e row into edit with the header (created when missing and CriaNFeAoAlterar).
    void EditaNFe();
    // Posts the NF-e row with the header (a new row left without key is dropped).
    void PostaNFe();

    // Shows the refusal and stops the post silently.
    [[noreturn]] static void Recusa(const QString &texto, int tipo);
    [[noreturn]] static void Recusa(const QString &texto);
    static bool Confirma(const QString &texto);
    static double Campo(TDataSet &d, const char *nome);

private:
    bool carregando_ = false;
};
