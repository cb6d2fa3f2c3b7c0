#pragma once

#include "core/rules/OperacaoFiscal.h"
#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <map>

class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;

// One item as the clerk typed it on the entry panel of "Saída de Outras NFs": product and
// packaging, the quantity as typed (so a comma can be told from a whole number), the unit value,
// the available quantity shown beside it, the IPI situation and the additional information.
// `Tributos` carries the item's tax edits by column name (CFOP, CST, ICMS, ST, FCP, IPI …),
// each written into its `nfi` column as it stands.
struct TItemOutrasNFEs
{
    int Produto = 0;
    int Embalagem = 0;
    QString DescricaoEmbalagem;
    QString Unidade;
    double Multiplicador = 0;
    QString Quantidade; // as typed ("3", "2,5")
    double Valor = 0;
    double QtdeDisponivel = 0;
    QString CSTIPI;
    int CFOP = 0;
    QString InfAdicional;
    int Pedido = 0; // nfpccod of the header, for operations that require an order
    std::map<QString, Variant> Tributos;
};

// The packaging of a product in the current company as the entry panel shows it.
struct TEmbalagemOutrasNFEs
{
    bool Encontrada = false;
    QString Descricao;
    QString Unidade;
    double Multiplicador = 0;
    double Custo = 0;          // estcustoreal
    double QtdeDisponivel = 0; // by the operation's type (see CarregaEmbalagem)
};

// The invoice under entry on "Saída de Outras NFs" without the screen: the header, items,
// NF-e row and item lots in cached queries, the item checks and launch, the running totals and
// the work copy.
//
// The work copy: a new invoice under entry is written after every confirmed item under the key
// ChaveRascunho(user) — the negative of the user's code, `nfnum` 0 — header and items in one
// transaction, only the rows changed since the last write. Each user has at most one; recovering
// it, discarding it and replacing it by a new invoice never touch another user's. An invoice
// loaded by a search keeps its own key, number and series through the same writes.
class TNotaOutrasNFEs : public QObject
{
    Q_OBJECT
public:
    explicit TNotaOutrasNFEs(QObject *parent = nullptr);
    ~TNotaOutrasNFEs() override;

    TQuery *QueryNF;
    TQuery *QueryNFI;
    TQuery *QueryNFE;
    TQuery *QueryNFILote;
    TDataSource *DsNF;
    TDataSource *DsNFI;
    TDataSource *DsNFE;
    TDataSource *DsNFILote;
    TUpdateSQL *UpdateNF;
    TUpdateSQL *UpdateNFI;
    TUpdateSQL *UpdateNFE;
    TUpdateSQL *UpdateNFILote;

    // The current fiscal operation (CarregaOperacao).
    RegistroOpnf Operacao;
    // conf_usa_qtde_frac = 'S' of the session's company (read at creation).
    bool UsaQtdeFracionada = false;
    // Raised by Duplicar for the duplicated invoice: partner and operation may change under
    // typed items. Falls when the invoice is saved, discarded or another one is loaded.
    bool Duplicada = false;
    // Item count and cost total of the invoice (the status panels).
    int QtdeItens = 0;
    double ValorTotal = 0;

    // The key of the user's work copy.
    static int ChaveRascunho(int usuario);
    static int ChaveRascunho();
    // Whether the session user has a work copy in the database.
    static bool ExisteRascunho();
    // Deletes the session user's work copy (items, lots and NF-e row with it).
    static void ExcluiRascunho();

    // Opens the header, NF-e row, items and lots of invoice `nfcod`, counting items and cost.
    void Abre(int nfcod);
    // Whether the header is open and being inserted or edited.
    bool EmEdicao() const;
    // Starts a new invoice under the user's work-copy key (the header's defaults).
    void Novo();
    // Puts the loaded invoice and its NF-e row into editing.
    void Edita();
    // Cancels the header's editing; the work copy stays as last written.
    void Cancela();
    // Cancels and deletes the user's work copy (the answer No when closing).
    void Descarta();

    // Duplicar: the user's work copy becomes a copy of invoice `origem` (header and every item
    // column but keys and stamps; number 0, no series, status "FT", today's dates, the session's
    // company and user), replacing an earlier leftover in one transaction; it opens in editing
    // with Duplicada raised.
    void Duplica(int origem);

    // Loads the operation into Operacao (and the session's OpnfAtual).
    void CarregaOperacao(int opnf);

    // Whether an item of the product (any packaging) exists.
    bool ExisteItemProduto(int produto) const;
    // Moves to the item of product and packaging; false when there is none.
    bool LocalizaItem(int produto, int embalagem);
    // The packaging of the product in the current company, with the available quantity by the
    // operation's type: "AV" the stock not reduced by pending quantities, in base units; "RM"
    // the pending quantity; any other the free quantity in packages (truncated).
    TEmbalagemOutrasNFEs CarregaEmbalagem(int produto, int embalagem) const;

    // The checks of an item, in order; the first failure raises its text.
    void ValidaItem(const TItemOutrasNFEs &item) const;
    // Writes the item into the items (a row of the same product is replaced) and the totals.
    void LancaItem(const TItemOutrasNFEs &item);
    // Posts the header (its checks) and writes header and pending items in one transaction.
    void GravaRascunho();
    // ValidaItem, LancaItem and GravaRascunho; on any failure the totals and items are as
    // before the call, nothing reached the database, and the error is raised again.
    void ConfirmaItem(const TItemOutrasNFEs &item);
    // Takes the item under the cursor out of the totals, deletes it and writes the change.
    void ExcluiItemAtual();

    // The header's date checks against `agora`; the questions are asked (any answer but Yes
    // aborts silently).
    static void ChecaDatas(const QDateTime &emissao, const QDateTime &saida,
                           const QDateTime &agora);

    // Header events (the screen may chain its own after them).
    void QueryNFNewRecord(TDataSet &);
    void QueryNFBeforePost(TDataSet &);
    void QueryNFINewRecord(TDataSet &);
    void QueryNFICalcFields(TDataSet &);

    // The model ("55", "01") and freight type ("C", "F") the header takes when posted.
    QString Modelo = QStringLiteral("55");
    QString TipoFrete = QStringLiteral("C");

private:
    // What an item needs of the database besides what was typed, read in one statement: the
    // tax-data check's verdict (empty when it passes), the product's description and
    // reference, its 'P' packaging (code, description, unit, multiplier, `prouvenf`; absent
    // when the product has none) and the server's time.
    struct TLeituraItem
    {
        QString Recusa;
        QString Descricao, Referencia;
        bool TemEmbalagemP = false;
        Variant EmbalagemP[5];
        QDateTime Agora;
    };
    TLeituraItem LeItem(int produto) const;
    // Checks 1 to 8 of ValidaItem (all but the tax data).
    void ValidaDigitado(const TItemOutrasNFEs &item) const;
    void LancaItem(const TItemOutrasNFEs &item, const TLeituraItem &leitura);
    // The server's time the header's date checks take: the item's read during a confirmation,
    // else read when they run.
    QDateTime agoraConfirmacao_;
    // Runs an item change and its write; on failure the items and totals are put back as they
    // were and the error goes on.
    void DesfazEmFalha(const std::function<void()> &acao);
    // "Informe os itens da nota fiscal." is not asked while an item deletion is written.
    bool ChecaItensAoGravar = true;
    void AbreDetalhes(int nfcod);
    void TiraDosTotais();
    void SomaAosTotais();
    void RecontaTotais();
    void AplicaRascunho();
    void AjustaCamposNF();
    void AjustaCamposNFI();
    QHash<int, QPair<QString, QString>> descricoes_; // product: description, reference
    // The observation as the database holds it for the invoice under entry: a text column is
    // not among the header's cached writes, so the work-copy write sends it when it changed.
    QString obsGravada_;
};
