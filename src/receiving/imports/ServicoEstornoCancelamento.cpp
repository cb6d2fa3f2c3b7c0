/*
 * Puts a cancelled exit invoice back in force together with what hangs on it: stock, batches,
 * sales order and payable or receivable title. ValidaEstorno only reads, so it can run before the
 * user is asked; EstornaCancelamento runs it again once it holds the row locks, and then writes.
 * The private steps LancaEstoqueEstorno and EstornaContaNota open no transaction of their own and
 * count on the one their caller holds. Every refusal is an exception, so a reversal either reaches
 * Confirmar whole or stops before it.
 */
#include "receiving/imports/ServicoEstornoCancelamento.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/DMCPR.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "sales/ReservaEstoque.h"
#include "sales/TravaEstoque.h"

#include <memory>

TServicoEstornoCancelamento::TServicoEstornoCancelamento(const QString &origem, QObject *parent)
    : QObject(parent), origem_(origem)
{
}

QString TServicoEstornoCancelamento::SQLPesquisa()
{
    // The company comes from the database session's setting. When that setting is empty, nullif
    // turns it into null, the comparison matches no row and the search comes back empty instead of
    // failing on the cast. The number is compared as text, so the pattern "12%" finds 12, 120 and
    // 1234. The coalesce keeps invoices whose nfespecie is null.
    return QStringLiteral(
        "select nfcod, nfnum, nfserie, nfparcod, pardes as \"Descrição\", nfdtemi, nfopnfcod, "
        "opnfdes as \"Descríção\" from nf join par on parcod = nfparcod join opnf on opnfcod = "
        "nfopnfcod and opnfnat = 'S' where nfsta = 'EX' and coalesce(nfespecie, '') <> 'ECF' and "
        "nfempparcod = cast(nullif(current_setting('orvalek.empresa', true), '') as integer) and "
        "cast(nfnum as varchar(254)) like :0 order by nfcod desc,nfnum,nfserie,nfparcod,nfdtemi "
        "limit 200");
}

void TServicoEstornoCancelamento::ValidaEstorno(int nfcod)
{
    // One row with three columns arrives as an array; no row gives a value that is not an array,
    // which the next test relies on. The third column joins both protocol numbers into one text,
    // empty when the invoice has no nfe row or neither protocol was filled.
    const Variant nota = RetornaValorSQL(
        QStringLiteral("select coalesce(nfpvcod, 0), nfempparcod, coalesce((select "
                       "coalesce(nfe_infcanc_nprot, '') || coalesce(nfe_infinut_nprot, '') from "
                       "nfe where nfenfcod = nfcod), '') from nf where nfcod = :0"),
        nfcod);
    if (!nota.IsArray())
        throw Exception(QStringLiteral("Nota Fiscal não encontrada."));
    // An NF-e cancelled (or its number voided) with the tax authority stays cancelled.
    if (!nota[2].AsString().trimmed().isEmpty())
        throw Exception(QStringLiteral("Essa nota foi cancelada na receita e não pode ter o "
                                       "cancelamento estornado."));
    // An invoice without a sales order reads 0 here and skips the check for another billing.
    const int pedido = nota[0].AsInteger();
    const int empresa = nota[1].AsInteger();
    if (pedido > 0) {
        // Looks for another invoice of the same order and company that is not cancelled. The
        // invoice being reversed is left out by its code, and finding none reads as 0.
        const Variant outra = RetornaValorSQL(
            QStringLiteral("select nfcod from nf where nfpvcod = :0 and nfempparcod = :1 and "
                           "nfcod <> :2 and nfsta <> 'EX' order by nfcod limit 1"),
            VarArrayOf({pedido, empresa, nfcod}));
        if (outra.AsInteger() > 0)
            throw Exception(QStringLiteral("O pedido: ") + QString::number(pedido) +
                            QStringLiteral(" já está faturado na nota: ") +
                            QString::number(outra.AsInteger()));
    }
    // Both quantities are in units: 3 packages of 12 need 36. A null quantity counts as 0 and a
    // null multiplier as 1. A product with no stock row for the company has 0 available, so a
    // positive quantity of it is refused.
    const std::unique_ptr<TQuery> itens = AbreConsultaSQL(
        QStringLiteral("select nfiprocod, prodes, coalesce(nfiqtde, 0) * coalesce(nfiuvemult, "
                       "1), coalesce((select ") +
            ExprQtdeDisponivel() +
            QStringLiteral(" from  est where estprocod = nfiprocod and estempparcod = :0), 0) "
                           "from nfi join pro on procod = nfiprocod where nfinfcod = :1 order by "
                           "nfiseq"),
        VarArrayOf({empresa, nfcod}));
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const double necessaria = itens->Fields(2).AsFloat();
        const double disponivel = itens->Fields(3).AsFloat();
        // Exactly enough stock passes: 36 needed against 36 available goes on, 36 against 35 stops
        // with both figures in the message.
        if (necessaria > disponivel)
            throw Exception(QStringLiteral("O produto: ") + itens->Fields(1).AsString() +
                            QStringLiteral(" não possui quantidade em estoque para estornar esse "
                                           "cancelamento.\r\nQtde Disp: ") +
                            FormataValor(disponivel) + QStringLiteral("\r\nQtde Item: ") +
                            FormataValor(necessaria) + QStringLiteral("\r\n"));
    }
}

// Confirmar comes after the last write, so an exception from a check, a lock or a database
// function leaves the scope unconfirmed. Keep new writes between the second ValidaEstorno and
// Confirmar, where the rows are locked and the checks hold.
void TServicoEstornoCancelamento::EstornaCancelamento(int nfcod, const void *dono)
{
    try {
        TEscopoTransacao transacao(dono);
        // Read without a lock, only to learn the order and company: the order must be locked
        // before the invoice, and its code is known only from the invoice. The status is not
        // judged here but below, under the invoice's lock.
        const Variant nota = RetornaValorSQL(
            QStringLiteral("select coalesce(nfpvcod, 0), nfempparcod from nf where nfcod = :0"),
            nfcod);
        if (!nota.IsArray())
            throw Exception(QStringLiteral("Nota Fiscal não encontrada."));
        const int pedido = nota[0].AsInteger();
        const int empresa = nota[1].AsInteger();
        // The lock order: the order, the title's instalments and their documents, the invoice,
        // the stock rows.
        if (pedido > 0)
            ExecutaSQL(QStringLiteral("select pvcod from pv where pvcod = :0 and pvempparcod = :1 "
                                      "for update"),
                       VarArrayOf({pedido, empresa}));
        // The sort by key makes concurrent transactions take the instalments in the same sequence,
        // which keeps them from waiting on each other in a circle. "of g" limits the lock to the
        // instalment rows.
        ExecutaSQL(QStringLiteral("select 1 from cprpg g join f_nf_parcelas(:0) t on "
                                  "g.cprpgcprempparcod = t.empresa and g.cprpgcprcod = t.conta and "
                                  "g.cprpgcod = t.parcela order by g.cprpgcprempparcod, "
                                  "g.cprpgcprcod, g.cprpgcod for update of g"),
                   nfcod);
        // Documents are reached through the links in cde. The "in" keeps a document tied to two
        // instalments as a single row, and the order by doccod fixes the lock sequence.
        ExecutaSQL(QStringLiteral("select 1 from doc where doccod in (select e.cdedoccod from cde "
                                  "e join f_nf_parcelas(:0) t on e.cdecprpgcprempparcod = "
                                  "t.empresa and e.cdecprpgcprcod = t.conta and e.cdecprpgcod = "
                                  "t.parcela) order by doccod for update"),
                   nfcod);
        // The status is read by the same statement that locks the row. If two users reverse the
        // same invoice, the second waits here, then finds "SA" instead of "EX" and is refused, so
        // the stock does not go out twice.
        if (RetornaValorSQL(QStringLiteral("select nfsta from nf where nfcod = :0 for update"),
                            nfcod)
                .AsString() != QLatin1String("EX"))
            throw Exception(QStringLiteral("Esta nota fiscal não está cancelada."));
        std::vector<int> produtos;
        // Products come from the items and from the batch rows, since both move stock below. The
        // union drops repeats and the sort gives the ascending order in which the stock rows are
        // to be locked.
        const std::unique_ptr<TQuery> lista = AbreConsultaSQL(
            QStringLiteral("select nfiprocod from nfi where nfinfcod = :0 union select "
                           "nfiloteprocod from nfilote where nfilotenfcod = :0 order by 1"),
            nfcod);
        for (lista->First(); !lista->Eof(); lista->Next())
            produtos.push_back(lista->Fields(0).AsInteger());
        TravaEstoqueProdutos(empresa, produtos);
        // What was checked before the question, again under the locks.
        ValidaEstorno(nfcod);
        ExecutaSQL(QStringLiteral("Update nf set nfsta ='SA' where nfcod = :0 "), nfcod);
        if (pedido > 0)
            ExecutaSQL(QStringLiteral("update pv set pvsta = 'FT' where pvcod=:0 and "
                                      "pvempparcod=:1"),
                       VarArrayOf({pedido, empresa}));
        LancaEstoqueEstorno(nfcod);
        EstornaContaNota(nfcod, empresa);
        transacao.Confirmar();
    } catch (const EDatabaseError &e) {
        // A database refusal that has a text for the user is raised again as a plain Exception
        // with that text. With no text, the bare throw passes on the original error with its type
        // and details.
        const QString texto = TextoRecusaBanco(e);
        if (texto.isEmpty())
            throw;
        throw Exception(texto);
    }
}

// Runs after the stock rows are locked and the quantities checked again. Items move first, one
// call each, then the batches in two set-based statements.
void TServicoEstornoCancelamento::LancaEstoqueEstorno(int nfcod)
{
    const Variant opnf = RetornaValorSQL(
        QStringLiteral("Select opnfsta,opnftopnfcod,opnfcod from opnf where opnfcod = (select "
                       "nfopnfcod from nf where nfcod = :0)"),
        nfcod);
    // The operation's status goes with each movement, items and batches alike. Without an
    // operation row it is empty and the operation code is 0.
    const QString status = opnf.IsArray() ? opnf[0].AsString() : QString();
    const int operacao = opnf.IsArray() ? opnf[2].AsInteger() : 0;
    // The items go out as billing took them; the document is the invoice's number, as every
    // other caller passes it.
    const std::unique_ptr<TQuery> itens = AbreConsultaSQL(
        QStringLiteral("select nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, nfiqtde, "
                       "nfnum, nfparcod, nfempparcod from nfi join nf on nfcod = nfinfcod where "
                       "nfinfcod = :0 order by nfiseq"),
        nfcod);
    for (itens->First(); !itens->Eof(); itens->Next()) {
        TQuery &i = *itens;
        // The arguments follow the function's order, not the query's: the multiplier is column 4
        // and goes to :5, while the quantity is column 5 and goes to :8. Changing the select above
        // means renumbering the Fields here.
        ExecutaSQL(
            QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),"
                           "cast(:5 as numeric),cast(:6 as text),cast(:7 as text),cast(:8 as "
                           "numeric),cast(:9 as text),cast(:10 as text),:11,:12,:13,:14,cast(:15 "
                           "as text));"),
            VarArrayOf({i.Fields(8).Value(), i.Fields(0).Value(), i.Fields(1).Value(),
                        i.Fields(2).AsString(), i.Fields(3).AsString(), i.Fields(4).AsFloat(),
                        QStringLiteral("S"), status, i.Fields(5).AsFloat(), origem_,
                        QStringLiteral("ESTORNO DE CANCELAMENTO DE NOTA FISCAL"),
                        i.Fields(6).Value(), Sessao.CodigoUsuario, i.Fields(7).Value(), operacao,
                        QStringLiteral("ESTORNO CANCELAMENTO")}));
    }
    // The batches the cancellation gave back go out again.
    for (const char *funcao : {"f_insert_estlotemv", "f_insert_estlotependmv"}) {
        // The two functions take the same arguments and differ in the stock they move and in the
        // column that holds the quantity.
        const bool pendente = QLatin1String(funcao) == QLatin1String("f_insert_estlotependmv");
        // A column name cannot be bound as a parameter, so it is spliced into the text; both
        // choices are literals of this code.
        const QString quantidade =
            pendente ? QStringLiteral("nfiloteqtdedevolpend") : QStringLiteral("nfiloteqtde");
        // The function is called once per batch row of the invoice. A row with nfiloteqtde 5 and
        // nfiloteqtdedevolpend 2 sends out 5 in the first pass and 2 in the second; a null or zero
        // quantity is filtered out and makes no movement.
        ExecutaSQL(
            QStringLiteral("select ") + QString::fromLatin1(funcao) +
                QStringLiteral("(nfempparcod, nfiloteprocod, nfiloteuvecod, "
                               "cast(nfiloteuvedes as text), cast(nfiloteuveun as text), "
                               "cast(coalesce(nfiloteuvemult, 1) as numeric), "
                               "nfilotelotecod, cast('S' as text), cast(:0 as text), cast(") +
                quantidade +
                QStringLiteral(" as numeric), cast(:1 as text), cast('ESTORNO DE "
                               "CANCELAMENTO DE NOTA FISCAL' as text), nfnum, :2) from "
                               "nfilote join nf on nfcod = nfilotenfcod where "
                               "nfilotenfcod = :3 and coalesce(") +
                quantidade + QStringLiteral(", 0) > 0 order by nfilotenfiseq, nfilotelotecod"),
            VarArrayOf({status, origem_, Sessao.CodigoUsuario, nfcod}));
    }
}

// The last write of the reversal. It finds the title by the invoice and leaves the undoing to the
// receivables module.
void TServicoEstornoCancelamento::EstornaContaNota(int nfcod, int empresa)
{
    const int conta =
        RetornaValorSQL(QStringLiteral("select cprcod from cpr where cprnfcod = :0 and "
                                       "cprempparcod = :1 "),
                        VarArrayOf({nfcod, empresa}))
            .AsInteger();
    // An invoice that generated no title reads 0 here, which is a normal case and not an error.
    if (conta <= 0)
        return;
    TDMCPR titulo(this);
    titulo.Abrir(VarArrayOf({conta, Sessao.CodigoEmpresa}));
    titulo.EstornarCancelamentoConta();
}
