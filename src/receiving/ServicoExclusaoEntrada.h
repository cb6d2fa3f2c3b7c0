#pragma once

#include "core/rules/OperacaoFiscal.h"
#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>

#include <vector>

// The deletion of a goods-receipt entry: what its save did is undone in one transaction and the
// entry is marked excluded ("EX"); it stays in nf with its items.
class TServicoExclusaoEntrada
{
public:
    // How the screen that saved an entry made it, which its deletion must mirror. The defaults
    // are the goods receipt's: a third-party invoice only; the stock reversed when the operation
    // moves it (opnf_nao_mov_est 'N'); the product's last entry among its "CO" purchases.
    struct TRegrasExclusao
    {
        // An own-issue invoice is accepted too, unless its NF-e stands authorised without a
        // cancellation, voiding or denial protocol (MensagemNFeNaoCancelada).
        bool EmissaoPropria = false;
        // The save moved the stock of every operation but "EF", whatever its opnf_nao_mov_est.
        bool EstoqueSalvoForaEF = false;
        // The last entry is searched among the entries of every type but "AJ".
        bool UltimaEntradaQualquerTipo = false;

        // The import invoice's: issued by the company, saved by TServicoNFImportacao.
        static TRegrasExclusao Importacao() { return {true, true, true}; }
    };

    // The entry being deleted, read under its lock.
    struct TNotaExcluida
    {
        int Codigo = 0;  // nfcod
        int Empresa = 0; // nfempparcod
        int Numero = 0;  // nfnum
        int Parceiro = 0;
        int Operacao = 0;
        QString Status;       // nfsta as it was
        QString TipoEmissao;  // nftipoemissao
        int Conhecimento = 0; // nfconhecfretecod
        double Valor = 0;     // nfvl
        int Devolvida = 0;    // nfdevolnfcod
        RegistroOpnf Opnf;
        TRegrasExclusao Regras;
        bool MovimentaEstoque() const;
    };

    // The stock row's update of one line: "update est set estappcod = estappcod" with bound
    // assignments appended.
    struct TAtualizacaoEstoque
    {
        QString Sql = QStringLiteral("update est set estappcod = estappcod");
        QList<Variant> Valores;
        void Atribui(const char *coluna, const Variant &valor);
        void Soma(const char *coluna, double valor);
    };

    // The whole deletion of the entry `nfcod` by `usuario`, `origem` the screen's title (the
    // movements' origin). Inside one transaction, in the program's lock order: the purchase
    // order the entry was made against, the instalments of the entry's titles and their
    // documents, the entry (status read again), its products' stock rows (and the order's);
    // then the checks, the stock, lots, last-entry data, return credit, titles, other
    // documents, blind check, the order the entry closed open again, and the status "EX". Any
    // refusal or failure leaves everything as it was. `regras`: the screen that saved it.
    static void ExcluiNota(int nfcod, int usuario, const QString &origem,
                           const TRegrasExclusao &regras);
    // The goods receipt's own deletion (the default rules).
    static void ExcluiNota(int nfcod, int usuario, const QString &origem);

    // The steps, inside ExcluiNota's transaction.
    //
    // The purchase order the entry was made against (`nfpccod`), its row locked; Codigo 0 when
    // none. Fechado: the order is closed ("FT"), as an entry of an operation that requires the
    // order leaves it; the deletion then gives it back (entrada::EstornaPedidoRecebido).
    struct TPedidoDaEntrada
    {
        int Codigo = 0;
        int Empresa = 0;
        bool Fechado = false;
    };
    static TPedidoDaEntrada TravaPedidoDaEntrada(int nfcod);
    //
    // The instalments of the entry's titles and of its other documents' (f_nf_parcelas), then
    // their documents, locked in that order; true when a document is no longer "LA" (its status
    // read under the lock).
    static bool TravaFinanceiroNota(int nfcod);
    //
    // Appends to `est` the last-entry data of `produto` in the entry's company as it stands
    // without the entry (only when the operation updates costs): the most recent other purchase
    // when the entry was the last one, the reset list when no other purchase remains, nothing
    // when the entry was not the last one. Values per unit of stock, as the save writes them.
    static void RestauraUltimaEntrada(const TNotaExcluida &nota, int produto,
                                      TAtualizacaoEstoque &est);
    // Moves the entry's lots out again (with their pending part).
    static void EstornaLotesNota(const TNotaExcluida &nota, int usuario, const QString &origem);
    // Takes back the credit a customer return's save added to nfvlcreddevol.
    static void EstornaCreditoDevolucao(const TNotaExcluida &nota);
    // The titles of the entry and of its other documents, with their documents, then the other
    // documents themselves.
    static void ExcluiContasPagarNota(const TNotaExcluida &nota);
    static void ExcluiDocumentosNota(int nfcod, int empresa);
    static void ExcluiOutroDocumento(int nfcod, int empresa);
    // The blind check; its lines go with it.
    static void ExcluiEntradaCega(int nfcod);

    // The refusals that the delete button may show before its questions and the deletion
    // repeats under its locks.
    static QString MensagemNotaPropria();
    static QString MensagemFinanceiroAlterado();
};
