#pragma once

#include "platform/rtl/Variant.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class Exception;
class TDataSet;
class TDataSource;
class TPoliticaCusto;
class TTaxasCustoFornecedor;
struct RegistroOpnf;

// The code editors of the goods-receipt screen whose lookups TServicoEntradaNF builds.
enum class TEditorPesquisaNF {
    Operacao,          // DBEditOPNFCod
    Pedido,            // DBEditPed
    Parceiro,          // DBEdit1 (supplier, client or any party by the partner label)
    OperacaoDespesa,   // Edit3
    FornecedorDespesa, // Edit4
    TipoCobranca,      // EditTCCod, EditTCODCod
    CST,               // EditCST
    CSTPisCofins,      // EditCSTPisCofins
    CSTIPI,            // EditCSTIPI
    CSOSN,             // EditCSOSN
    CFOP,              // EditCFOP
    NotaDevolvida,     // DBEdit23
    MotivoDevolucao,   // DBEdit25
    RCA,               // DBEditRca
    Conta,             // EditContaCod
    CentroCusto,       // EditCentroCustoCod
    Produto,           // Edit10 (one statement for both kinds)
    Transportadora     // DBEditTranspCod (suppliers of type "TR")
};

// What the lookups of an entry depend on besides the typed text.
struct TContextoPesquisaNF
{
    int Empresa = 0;
    int Parceiro = 0;         // nfparcod
    QString StatusOperacao;   // opnfsta of the entry's operation
    QString TipoOperacao;     // opnftopnfcod of the entry's operation
    QString RotuloParceiro;   // "Fornecedor", "Cliente" or "Parceiro"
    QString OrigemCFOP;       // "E", "I" or "F"
    int NivelCentroCusto = 0; // conf_nivel_maximo_cc
    // The operation types the operation lookup offers; empty: TiposOperacaoEntrada().
    QStringList TiposOperacao;
};

// A lookup statement: :0 is the typed code (kind 1) or the LIKE pattern (kind 2); the context
// values it needs are bound as :1, :2 … in the order of Parametros, never written into the text.
struct TSQLPesquisa
{
    QString Sql;
    QList<Variant> Parametros;
    // Every parameter, :0 first.
    Variant Valores(const Variant &codigo) const;
    // The statement with the context written in for a lookup layer that binds only the typed
    // code: numbers as numbers, texts quoted (codes read from the entry, never typed text).
    QString SqlComContexto() const;
};

// An account or cost centre with its description.
struct TCodigoDescricao
{
    int Codigo = 0;
    QString Descricao;
};

// The payables' account and cost centre of an entry or the defaults of an operation.
struct TContaCentroCusto
{
    TCodigoDescricao Conta;
    TCodigoDescricao CentroCusto;
};

// The outgoing invoice a customer return refers to.
struct TNotaDevolvida
{
    int NFCod = 0;
    int RCA = 0;
    QString RCADes;
};

// What the delete sequence may do with an entry after its status was read.
enum class TExclusaoNF { NaoAtualizada, Atualizada };

// The totals of the entry screen, kept as numbers; the labels show them as "#,##0.00".
struct TTotaisEntradaNF
{
    double BCICMS = 0, VLICMS = 0, BCICMSST = 0, VLICMSST = 0, Frete = 0, Seguro = 0, Desconto = 0,
           Isento = 0, IPI = 0, VlProdutos = 0, DespNaoRateadas = 0;
    double Parcelas = 0;
    double DifTotalNF = 0; // nfvl − instalments; 0 without instalments
    double OutrosDocumentos = 0;
};

// The rules of the goods-receipt entry that read or guard the database: lookups, duplicate and
// returned-invoice checks, the search, the delete checks, defaults, totals and the mapping of
// the save's refusals. The screen TFormNF calls them; each works on the shared connection.
class TServicoEntradaNF
{
public:
    // The lookup of an editor: kind 1 by code, kind 2 the listing. Empty Sql for kinds other
    // than 1 and 2.
    static TSQLPesquisa RetornaSQLPesquisa(TEditorPesquisaNF editor, int tipo,
                                           const TContextoPesquisaNF &contexto);
    // The entry operation's type filter of the operation lookup.
    static QStringList TiposOperacaoEntrada();

    // CFOP origin of an entry from `parceiro` into `empresa`: "E" same state, "I" another
    // state, "F" abroad ("EX") or a partner without state.
    static QString OrigemCFOP(int parceiro, int empresa);

    // True when a live inbound entry (not "EX") of this company, partner, number and series
    // exists. The unique indexes are the guarantee; this read is for the message.
    static bool NotaDuplicada(int empresa, int parceiro, int numero, const QString &serie);

    // The text a refusal of the entry's save shows: "Nota Fiscal já cadastrada." for the
    // invoice's number or access key, "Despesa já lançada no Sistema." for an expense
    // document; empty for any other error.
    static QString MensagemRecusaGravacao(const Exception &e);

    // The outgoing invoice of a return (operation status opnfsta, number, series, client,
    // company). Raises the five-line "Não foi possível encontrar a nota de saída informada."
    // when absent.
    static TNotaDevolvida LocalizaNotaDevolvida(const QString &statusOperacao, int numero,
                                                const QString &serie, int parceiro, int empresa);
    // True when the operation checks the returned invoice (opnfnaovalidanfentrada 'N').
    static bool ValidaNotaDevolvidaOperacao(int opnfcod);

    // The last entry of a product and packaging from a partner under the same kind of operation
    // (operation status, type, product, packaging, partner, company), with each tax value as a
    // percentage of the line value.
    static QString SQLUltimaEntrada();
    // The search statement of "&Buscar": entries of the session's company, nature "E", never
    // "EX", filtered by number with :0.
    static QString SQLPesquisaEntradas();
    // The account and cost centre of an entry's payables (zero codes when it has none).
    static TContaCentroCusto ContaCentroCustoEntrada(int nfcod);
    // The default account and cost centre of an operation.
    static TContaCentroCusto ContaCentroCustoOperacao(int opnfcod);
    // True when the operation moves no stock (opnf_nao_mov_est 'S' or empty).
    static bool OperacaoNaoMovimentaEstoque(int opnfcod);

    // Status of a new instalment: "P" (awaiting authorisation) when the company's
    // confusaautorizacaocpag is "S", else "E".
    static QString StatusParcelaNova(int empresa);

    // The delete's status check: "EX" raises "Esta Nota Fiscal já foi excluída!"; "NA" is
    // NaoAtualizada; any other status needs the user's function 1 or 16, else "Esta Nota Fiscal
    // já foi atualizada!".
    static TExclusaoNF VerificaStatusExclusao(int nfcod, int usuario);
    // Raises the Portuguese text for the first item whose quantity exceeds what the company's
    // stock has available (operations "G" and "GC" only).
    static void VerificaEstoqueParaExclusao(int nfcod, int empresa, const RegistroOpnf &opnf);
    // Raises "Essa nota já está presente em um Conhecimento de frete. …" when the entry
    // belongs to a freight bill.
    static void VerificaConhecimentoFrete(int conhecimento, int empresa);

    // The totals of an entry from its items, instalments and other documents (open datasets;
    // each one's controls disabled while it is walked and its position kept).
    static TTotaisEntradaNF SomaTotais(TDataSet *itens, TDataSet *parcelas, TDataSet *despesas,
                                       double valorNota);
};

// Descriptions of the calculated columns of the item and other-document grids, read once per
// code and kept while the screen lives.
class TCacheDescricoesNF
{
public:
    // prodes, uvedes, proref of a product and packaging.
    QStringList Item(int produto, int embalagem);
    // The same already read by the caller (prodes, uvedes, proref), kept for the next Item.
    void DefineItem(int produto, int embalagem, const QStringList &descricoes);
    // opnfdes, pardes, tcdes of an expense's operation, supplier and collection type.
    QStringList Despesa(int operacao, int fornecedor, int tipoCobranca);
    void Limpa();

private:
    QHash<QPair<int, int>, QStringList> itens_;
    QHash<int, QString> operacoes_, fornecedores_, cobrancas_;
};

// "Custo Previsto" of an entry line: the cost policy kept while the product and partner stay
// the same, fed with the current line of the item dataset.
class TCustoPrevistoNF
{
public:
    TCustoPrevistoNF();
    ~TCustoPrevistoNF();
    // The purchase cost of one unit of the current line of dsNFI for `parceiro`; null when
    // the line's quantity is not above 0.
    Variant Custo(TDataSource *dsNFI, int parceiro, bool usaCreditoPisCofins);
    // How many policies were built (for the tests: one per product and partner).
    int PoliticasCriadas() const { return criadas_; }
    // The supplier's rates already read for a set of products: a policy for one of them (and
    // that supplier) is built from them, without reading again. Null: each policy reads its own.
    void DefineTaxas(std::shared_ptr<const TTaxasCustoFornecedor> taxas) { taxas_ = taxas; }

private:
    std::unique_ptr<TPoliticaCusto> politica_;
    int produto_ = 0;
    int parceiro_ = 0;
    int criadas_ = 0;
    std::shared_ptr<const TTaxasCustoFornecedor> taxas_;
};
