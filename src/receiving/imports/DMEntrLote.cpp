/*
 * Distributes the items of a purchase entry among batches and books the matching batch stock
 * movements. Carrega opens the header, the batch-controlled items and the batch rows; scrolling
 * the items refilters the batch rows to the current one. Edita puts the header in edit mode, and
 * that state is the flag that lets LancaLote, ExcluiLote and Gravar act. Typed rows stay in the
 * dataset's cache until Gravar checks the sums and, in one transaction, reverses the stored
 * distribution, replaces its rows and books the new ones. Whatever the outcome of that
 * transaction, the entry is then loaded again.
 */
#include "receiving/imports/DMEntrLote.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "receiving/imports/DMManNFEnt.h"
#include "sales/TravaEstoque.h"

#include <memory>

namespace {

// Cached updates keep each Post and Delete in memory, so typing a distribution writes nothing to
// the database. Auto-edit is off so that a bound control cannot start an edit by itself; editing
// begins through Edita.
TQuery *Consulta(QObject *dono, const char *nome, const QString &sql, TDataSource *&fonte,
                 const char *nomeFonte)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SQL().SetText(sql);
    q->SetCachedUpdates(true);
    fonte = new TDataSource(dono);
    fonte->setObjectName(QString::fromLatin1(nomeFonte));
    fonte->SetDataSet(q);
    fonte->SetAutoEdit(false);
    return q;
}

// The batch movements of the entry's stored rows, one call per row (and per pending quantity
// above 0): ":0" the kind, ":1" the operation's status, ":2" the origin, ":3" the history, ":4"
// the user, ":5" the entry.
QString SQLMovimentos(const char *funcao, const char *quantidade, bool soPositivas)
{
    // The function and the quantity column are spliced in because neither can be a bound
    // parameter; Gravar passes both as literals. The rows come from nfilote as it stands at the
    // call, so the same text reverses the old distribution before the delete and books the new one
    // after the inserts. The fixed order makes the movements follow the items.
    return QStringLiteral("select ") + QString::fromLatin1(funcao) +
           QStringLiteral("(nfempparcod, nfiloteprocod, nfiloteuvecod, cast(nfiloteuvedes as "
                          "text), cast(nfiloteuveun as text), cast(coalesce(nfiloteuvemult, 1) "
                          "as numeric), nfilotelotecod, cast(:0 as text), cast(:1 as text), "
                          "cast(") +
           QString::fromLatin1(quantidade) +
           QStringLiteral(" as numeric), cast(:2 as text), cast(:3 as text), nfnum, :4) from "
                          "nfilote join nf on nfcod = nfilotenfcod where nfilotenfcod = :5") +
           (soPositivas ? QStringLiteral(" and coalesce(") + QString::fromLatin1(quantidade) +
                              QStringLiteral(", 0) > 0")
                        : QString()) +
           QStringLiteral(" order by nfilotenfiseq, nfilotelotecod");
}

} // namespace

TDMEntrLote::TDMEntrLote(QObject *parent) : QObject(parent)
{
    QueryNF = Consulta(this, "QueryNF", QStringLiteral("select * from nf where nfcod = :0"), DsNF,
                       "DsNF");
    // The inner join on est keeps only products under batch control in the entry's company, so
    // ConfereSomas never asks batches of the other items. The left join keeps an item whose
    // packaging is not registered.
    QueryNFI = Consulta(this, "QueryNFI",
                        QStringLiteral("select nfi.*, prodes, proref, uvedes from nfi join pro on "
                                       "procod = nfiprocod join est on estprocod = nfiprocod and "
                                       "estempparcod = nfinfempparcod and estusacontrolelote = "
                                       "'S' left join uve on uvecod = nfiuvecod where nfinfcod = "
                                       ":0 order by nfiseq"),
                        DsNFI, "DsNFI");
    QueryNFILote = Consulta(this, "QueryNFILote",
                            QStringLiteral("select * from nfilote where nfilotenfcod = :0 order "
                                           "by nfilotenfiseq, nfilotelotecod"),
                            DSNFILote, "DSNFILote");
    // nfilote stores only the batch code; the description and the lot number shown beside it are
    // looked up for each row.
    QueryNFILote->AddCalcField(QStringLiteral("lotedes"), ftString, 200)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QueryNFILote->AddCalcField(QStringLiteral("lotepartida"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Partida"));
    QueryNFILote->OnCalcFields = {this, &TDMEntrLote::QueryNFILoteCalcFields};
    // The batch rows have no master link to the items, so this handler is what keeps them on the
    // current item.
    QueryNFI->AfterScroll = [this](TDataSet &) { FiltraItem(); };
}

TDMEntrLote::~TDMEntrLote() = default;

// The join with the items gives one row per batch-controlled item, which "distinct" reduces to one
// per entry. The company comes from a setting of the database session; when it is not set the
// comparison is with null and the list is empty. The bound value is a pattern over the entry's
// code, and the 200 highest codes are returned.
QString TDMEntrLote::SQLPesquisa()
{
    // Imports are the company's own issue but wait for the entry update like the others.
    return QStringLiteral(
        "select distinct nfcod, nfnum as \"Número\", nfserie as \"Série\", nfparcod as "
        "\"Parceiro\", pardes as \"Razao\", nfcadhorario as \"Dt_Lanc\", nfvl as \"valor\" from "
        "nf join par on parcod = nfparcod join opnf on opnfcod = nfopnfcod and opnfnat = 'E' "
        "and opnftopnfcod <> 'AJ' join nfi on nfinfcod = nfcod join est on estprocod = nfiprocod "
        "and estempparcod = nfempparcod and estusacontrolelote = 'S' where nfempparcod = "
        "cast(nullif(current_setting('orvalek.empresa', true), '') as integer) and nfsta = 'NA' "
        "and (nftipoemissao = 'T' or opnftopnfcod = 'IM') and cast(nfcod as varchar(20)) like "
        ":0 order by nfcod desc limit 200");
}

// Type 1 finds one batch by its exact code, type 2 lists batches by a description pattern; ":0" is
// left for the caller to bind. Both are held to the product, so a batch of another product is not
// found. Another type returns a null string.
QString TDMEntrLote::SQLLote(int tipo, int produto)
{
    // The product is a code read from the entry, written as a number.
    const QString p = QString::number(produto);
    if (tipo == 1)
        return QStringLiteral("select lotedes as Descrição from lote where lotecod = :0       "
                              "and loteprocod = ") +
               p;
    if (tipo == 2)
        return QStringLiteral("select lotecod as Código, lotedes as Descrição, lotepartida as "
                              "Partida, lotedtfab as Fabricacao, lotedtvenc as Vencimento from "
                              "lote where lotedes like :0 and loteprocod = ") +
               p + QStringLiteral(" order by lotedes");
    return QString();
}

int TDMEntrLote::ProdutoAtual() const
{
    return QueryNFI->Active() && !QueryNFI->IsEmpty()
               ? QueryNFI->FieldByName(QStringLiteral("nfiprocod")).AsInteger()
               : 0;
}

// Only the header's state counts: the batch rows may be between edits while the distribution is
// still open for changes.
bool TDMEntrLote::Editando() const
{
    return QueryNF->EmEdicao();
}

QString TDMEntrLote::ChaveFiltro(int seq)
{
    return QStringLiteral("nfilotenfiseq = ") + QString::number(seq);
}

int TDMEntrLote::CodigoNota() const
{
    return QueryNF->Active() && !QueryNF->IsEmpty()
               ? QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger()
               : 0;
}

// Also serves to discard typed changes and to clear the module with a code of 0. Afterwards the
// header is out of edit mode.
void TDMEntrLote::Carrega(int nfcod)
{
    QueryNF->Cancel();
    for (TQuery *q : {QueryNF, QueryNFI, QueryNFILote}) {
        // Pending changes are dropped and the query closed before the new code goes in, so nothing
        // typed for one entry survives into the next.
        q->CancelUpdates();
        q->Close();
        q->Params()[0].SetAsInteger(nfcod);
    }
    QueryNF->Open();
    // A code of 0 loads no header row to read the operation from, so the type is left empty.
    tipoOperacao_ =
        nfcod > 0 ? RetornaValorSQL(QStringLiteral("select opnftopnfcod from opnf where opnfcod = "
                                                   ":0"),
                                    QueryNF->FieldByName(QStringLiteral("nfopnfcod")).AsInteger())
                        .AsString()
                        .trimmed()
                  : QString();
    // A copy of the distribution as stored, read by a separate query so that neither the item
    // filter nor later typing affects it. The initializer below follows the field order of the
    // struct.
    DistribuicaoAnterior.clear();
    const std::unique_ptr<TQuery> anterior = AbreConsultaSQL(
        QStringLiteral("select * from nfilote where nfilotenfcod = :0 order by nfilotenfiseq, "
                       "nfilotelotecod"),
        nfcod);
    for (anterior->First(); !anterior->Eof(); anterior->Next()) {
        const auto c = [&](const char *n) -> TField & {
            return anterior->FieldByName(QString::fromLatin1(n));
        };
        DistribuicaoAnterior.push_back(
            {c("nfiloteprocod").AsInteger(), c("nfilotelotecod").AsInteger(),
             c("nfiloteqtde").AsFloat(), c("nfiloteqtdedevolpend").AsFloat(),
             c("nfiloteuvecod").AsInteger(), c("nfiloteuvedes").AsString(),
             c("nfiloteuveun").AsString(), c("nfiloteuvemult").AsFloat()});
    }
    // The batch rows open before the items, so that a scroll fired by opening the items already
    // finds them active. The closing call sets the filter in either case.
    QueryNFILote->Open();
    QueryNFI->Open();
    FiltraItem();
}

void TDMEntrLote::Edita()
{
    if (CodigoNota() > 0)
        QueryNF->Edit();
}

void TDMEntrLote::Cancela()
{
    Carrega(CodigoNota());
}

// Without a current item the filter uses sequence 0. The early return covers item scrolls that
// happen while Carrega has the batch rows closed.
void TDMEntrLote::FiltraItem()
{
    if (!QueryNFILote->Active())
        return;
    const int seq = QueryNFI->Active() && !QueryNFI->IsEmpty()
                        ? QueryNFI->FieldByName(QStringLiteral("nfiseq")).AsInteger()
                        : 0;
    QueryNFILote->SetFilter(ChaveFiltro(seq));
    QueryNFILote->SetFiltered(true);
}

void TDMEntrLote::QueryNFILoteCalcFields(TDataSet &d)
{
    // Two columns come back as an array, so anything else means the batch was not found and both
    // fields stay blank.
    const Variant v =
        RetornaValorSQL(QStringLiteral("select lotedes,lotepartida from lote where lotecod = :0"),
                        d.FieldByName(QStringLiteral("nfilotelotecod")).AsInteger());
    d.FieldByName(QStringLiteral("lotedes")).SetAsString(v.IsArray() ? v[0].AsString() : QString());
    d.FieldByName(QStringLiteral("lotepartida"))
        .SetAsString(v.IsArray() ? v[1].AsString() : QString());
}

// The search sees only the current item's rows: the same batch under another item is not a match.
// On success the cursor stays on the row found, which is what the callers then edit or delete.
bool TDMEntrLote::LocalizaLote(int lote)
{
    FiltraItem();
    for (QueryNFILote->First(); !QueryNFILote->Eof(); QueryNFILote->Next())
        if (QueryNFILote->FieldByName(QStringLiteral("nfilotelotecod")).AsInteger() == lote)
            return true;
    return false;
}

// The values are checked before the edit state, so a wrong quantity raises even when nothing could
// be posted. A pending quantity equal to the full one is accepted.
void TDMEntrLote::LancaLote(int lote, double quantidade, double pendente)
{
    if (lote <= 0)
        throw Exception(QStringLiteral("Informe o Lote."));
    if (quantidade <= 0)
        throw Exception(QStringLiteral("Informe a Quantidade."));
    if (pendente > quantidade)
        throw Exception(
            QStringLiteral("A quantidade pendente não pode ser maior do que a quantidade."));
    if (!Editando() || QueryNFI->IsEmpty())
        return;
    // A batch already on the item is overwritten, not added to: a row of 10 launched again with 4
    // ends with 4. This keeps one row per item and batch.
    if (LocalizaLote(lote))
        QueryNFILote->Edit();
    else
        QueryNFILote->Append();
    TQuery &l = *QueryNFILote;
    TQuery &nf = *QueryNF;
    TQuery &i = *QueryNFI;
    const auto copia = [](TDataSet &para, const char *destino, TDataSet &de, const char *origem) {
        para.FieldByName(QString::fromLatin1(destino))
            .SetValue(de.FieldByName(QString::fromLatin1(origem)).Value());
    };
    l.FieldByName(QStringLiteral("nfilotecadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    l.FieldByName(QStringLiteral("nfilotecadhorario")).SetAsDateTime(DataHoraServidor());
    l.FieldByName(QStringLiteral("nfilotenfempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    copia(l, "nfilotenfparcod", nf, "nfparcod");
    copia(l, "nfilotenfnum", nf, "nfnum");
    copia(l, "nfilotenfserie", nf, "nfserie");
    copia(l, "nfilotenfcod", nf, "nfcod");
    // The item's sequence ties the row to its item; both the filter and ConfereSomas match on it.
    // Product and packaging are copied as well because the stock movement reads them from the
    // batch row, not from the item.
    copia(l, "nfilotenfiseq", i, "nfiseq");
    copia(l, "nfiloteprocod", i, "nfiprocod");
    copia(l, "nfiloteuvecod", i, "nfiuvecod");
    copia(l, "nfiloteuvedes", i, "nfiuvedes");
    copia(l, "nfiloteuveun", i, "nfiuveun");
    copia(l, "nfiloteuvemult", i, "nfiuvemult");
    l.FieldByName(QStringLiteral("nfilotelotecod")).SetAsInteger(lote);
    l.FieldByName(QStringLiteral("nfiloteqtde")).SetAsFloat(quantidade);
    l.FieldByName(QStringLiteral("nfiloteqtdedevolpend")).SetAsFloat(pendente);
    // Goes to the cache only; the table changes in Gravar.
    l.Post();
}

bool TDMEntrLote::ExcluiLote(int lote)
{
    if (!Editando() || !LocalizaLote(lote))
        return false;
    QueryNFILote->Delete();
    return true;
}

// An item of 10 passes with batches of 6 and 4 and is refused with 6 and 3. An item without
// batches sums to 0, so it is refused unless its own quantity is 0. The pending quantities are
// compared in the same way, after the full ones.
void TDMEntrLote::ConfereSomas()
{
    QueryNFILote->SetFiltered(false);
    // The destructor restores the item filter on a refusal too, when the function leaves by
    // exception.
    struct TFim
    {
        TDMEntrLote *dm;
        ~TFim() { dm->FiltraItem(); }
    } fim{this};
    TQuery &i = *QueryNFI;
    TQuery &l = *QueryNFILote;
    const int atual = i.RecNo();
    for (i.First(); !i.Eof(); i.Next()) {
        const int seq = i.FieldByName(QStringLiteral("nfiseq")).AsInteger();
        double qtde = 0, pendente = 0;
        // Moving to an item fires AfterScroll, which filters the batch rows again, so the test on
        // the sequence is what makes the sum right with or without the filter.
        for (l.First(); !l.Eof(); l.Next())
            if (l.FieldByName(QStringLiteral("nfilotenfiseq")).AsInteger() == seq) {
                qtde += l.FieldByName(QStringLiteral("nfiloteqtde")).AsFloat();
                pendente += l.FieldByName(QStringLiteral("nfiloteqtdedevolpend")).AsFloat();
            }
        const double item = i.FieldByName(QStringLiteral("nfiqtde")).AsFloat();
        const double itemPendente = i.FieldByName(QStringLiteral("nfiqtdedevolpend")).AsFloat();
        if (qtde != item)
            throw Exception(QStringLiteral("A quantidade em lotes lançada difere com a quantidade "
                                           "do item.\r\nQtde Item: ") +
                            FormataValor(item) + QStringLiteral("\r\nQtde Lotes: ") +
                            FormataValor(qtde));
        if (pendente != itemPendente)
            throw Exception(QStringLiteral("A quantidade pendente em lotes lançada difere com a "
                                           "quantidade pendente do item.\r\nQtde Pend. Item: ") +
                            FormataValor(itemPendente) + QStringLiteral("\r\nQtde Pend. Lotes: ") +
                            FormataValor(pendente));
    }
    // Reached only when every item agrees. After a refusal the cursor stays on the item that
    // failed, with its batches in view.
    if (atual > 0)
        i.SetRecNo(atual);
}

void TDMEntrLote::Gravar(const void *dono)
{
    if (!Editando())
        return;
    // Settles a batch row still being edited, so that the sums below count it. The check runs
    // before the header's post, which leaves the user in edit mode to correct a refused
    // distribution.
    QueryNFILote->CheckBrowseMode();
    ConfereSomas();
    // Nothing of the header changes: the post ends its editing.
    QueryNF->Post();
    const int nfcod = CodigoNota();
    // Declared outside the try block, so it reloads after the transaction's scope has closed, on
    // success and on failure alike. After a failure the screen therefore shows the stored
    // distribution again, not the typed one.
    struct TRecarga
    {
        TDMEntrLote *dm;
        int nfcod;
        ~TRecarga() { dm->Carrega(nfcod); }
    } recarga{this, nfcod};
    try {
        TEscopoTransacao transacao(dono);
        // The entry's row first: a second station's save or the entry update waits here, and
        // an entry updated meanwhile takes no batch movement.
        const Variant nota = RetornaValorSQL(
            QStringLiteral("select nfsta, nfempparcod, (select opnfsta from opnf where opnfcod = "
                           "nfopnfcod) from nf where nfcod = :0 for update"),
            nfcod);
        // No array means the entry no longer exists; a status other than "NA" means it left the
        // waiting state after it was loaded. Both end in the same message.
        if (!nota.IsArray() || nota[0].AsString() != QLatin1String("NA"))
            throw Exception(QStringLiteral("Esta Nota Fiscal já foi atualizada!"));
        const int empresa = nota[1].AsInteger();
        const QString status = nota[2].AsString();
        // All products of the entry are passed, including those without batch control that
        // QueryNFI leaves out, in ascending code order so that each save presents them alike.
        std::vector<int> produtos;
        const std::unique_ptr<TQuery> itens = AbreConsultaSQL(
            QStringLiteral("select distinct nfiprocod from nfi where nfinfcod = :0 order by 1"),
            nfcod);
        for (itens->First(); !itens->Eof(); itens->Next())
            produtos.push_back(itens->Fields(0).AsInteger());
        TravaEstoqueProdutos(empresa, produtos);
        // Out: the distribution as stored now (read under the locks), then the typed one in.
        const auto movimenta = [&](const char *tipo, const QString &historico) {
            // The full quantity moves for each stored row, while the pending movement below is
            // limited to rows with a pending quantity above 0.
            ExecutaSQL(SQLMovimentos("f_insert_estlotemv", "nfiloteqtde", false),
                       VarArrayOf({QString::fromLatin1(tipo), status, Banner, historico,
                                   Sessao.CodigoUsuario, nfcod}));
            ExecutaSQL(SQLMovimentos("f_insert_estlotependmv", "nfiloteqtdedevolpend", true),
                       VarArrayOf({QString::fromLatin1(tipo), status, Banner, historico,
                                   Sessao.CodigoUsuario, nfcod}));
        };
        // Must come before the delete, since the movements are read from nfilote. If batch 7 held
        // 10 and the user typed 6 in batch 7 and 4 in batch 8, this takes 10 out of batch 7, and
        // the later call puts 6 and 4 in.
        movimenta("S", QStringLiteral("BAIXANDO LOTE - LANCAMENTO DE ENTRADA DE LOTE"));
        ExecutaSQL(QStringLiteral("delete from nfilote where nfilotenfcod = :0"), nfcod);
        // With the filter on, only the current item's rows would be inserted again after the
        // delete, and the other items would lose theirs. The reload at the end restores it.
        QueryNFILote->SetFiltered(false);
        TQuery &l = *QueryNFILote;
        for (l.First(); !l.Eof(); l.Next()) {
            const auto v = [&l](const char *c) {
                return l.FieldByName(QString::fromLatin1(c)).Value();
            };
            // The cached changes are not applied as such: the table was emptied, so each row still
            // in the dataset is inserted, and a row removed by ExcluiLote is simply absent. The
            // values follow the order of the column list.
            ExecutaSQL(
                QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                               "nfilotenfempparcod, nfilotenfparcod, nfilotenfnum, "
                               "nfilotenfserie, nfiloteprocod, nfiloteuvecod, nfiloteuvedes, "
                               "nfiloteuveun, nfiloteuvemult, nfiloteqtde, nfiloteqtdedevolpend, "
                               "nfilotecadusuparcod, nfilotecadhorario) values (:0, :1, :2, :3, "
                               ":4, :5, :6, :7, :8, :9, :10, :11, :12, :13, :14, :15)"),
                VarArrayOf({nfcod, v("nfilotenfiseq"), v("nfilotelotecod"), v("nfilotenfempparcod"),
                            v("nfilotenfparcod"), v("nfilotenfnum"), v("nfilotenfserie"),
                            v("nfiloteprocod"), v("nfiloteuvecod"), v("nfiloteuvedes"),
                            v("nfiloteuveun"), v("nfiloteuvemult"), v("nfiloteqtde"),
                            v("nfiloteqtdedevolpend"), v("nfilotecadusuparcod"),
                            v("nfilotecadhorario")}));
        }
        // Runs after the last insert for the same reason: it books what nfilote now holds.
        movimenta("E", QStringLiteral("ALIMENTANDO LOTE - LANCAMENTO DE ENTRADA DE LOTE"));
        transacao.Confirmar();
    } catch (const EDatabaseError &e) {
        // A database refusal with a known text is shown as that text; without one the original
        // error goes on unchanged. The refusals raised above with plain Exception do not pass
        // through here.
        const QString texto = TextoRecusaBanco(e);
        if (texto.isEmpty())
            throw;
        throw Exception(texto);
    }
}

QString TDMEntrLote::ConfereSaida() const
{
    return ConfereDataSaida(*QueryNF, QStringLiteral("A data de saída não pode ser posterior à "
                                                     "data atual."));
}
