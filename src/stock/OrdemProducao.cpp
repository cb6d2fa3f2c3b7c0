/*
 * Keeps a production order in memory while it is edited and writes it in one transaction. The
 * header (QueryOP), its items (QueryOPI) and their raw materials (QOpiMp) are loaded by Abre and
 * changed in cached updates; QueryProMP is a work list for the composition of the item being
 * typed, which IncluiItem checks and copies into the other two. Consumo holds what the typed items
 * take of each raw material and feeds the calculated available quantity. Gravar posts the header
 * and GravaPostada writes everything, recounts the stock reservation and reloads. The filter on
 * QOpiMp follows the current item, so code that needs every row must switch it off first.
 */
#include "stock/OrdemProducao.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/rules/Mensagem.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "sales/ParecerDesconto.h"
#include "sales/ReservaEstoque.h"
#include "sales/TravaEstoque.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <memory>

const QString TOrdemProducao::TextoInsercao =
    QStringLiteral("TELA DE ORDEM DE PRODUÇÃO - INSERÇÃO DE ORDEM");
const QString TOrdemProducao::TextoAlteracao =
    QStringLiteral("TELA DE ORDEM DE PRODUÇÃO - ALTERAÇÃO DE ORDEM");
const QString TOrdemProducao::TextoExclusao =
    QStringLiteral("TELA DE ORDEM DE PRODUÇÃO - EXCLUIR ORDEM");

namespace {

// Raised twice: by Alterar before the edit begins, and by GravaPostada when the status has changed
// by the time the order's row is locked.
const QString TextoNaoAlteravel =
    QStringLiteral("Esta Ordem de Produção já não está mais diponivel para alteração.");

// The source is created with dono as its parent, which owns it; callers keep the pointer without
// deleting it.
TDataSource *FonteOrdem(QObject *dono, const char *nome, TDataSet *dados)
{
    auto *f = new TDataSource(dono);
    f->setObjectName(QString::fromLatin1(nome));
    f->SetDataSet(dados);
    return f;
}

// Joins the names with the prefix on each: opcod and opsta with a colon become ":opcod, :opsta",
// and with an empty prefix the plain column list.
QString ListaCampos(const QStringList &campos, const QString &prefixo)
{
    QStringList l;
    for (const QString &c : campos)
        l << prefixo + c;
    return l.join(QStringLiteral(", "));
}

// Generates the insert, update and delete statements of one table from its column list. Columns
// that the select brings from joined tables, such as pardes or prodes, must stay out of campos,
// because they do not belong to the table being written.
void LigaAtualizacao(TQuery *q, TUpdateSQL *us, const QString &tabela, const QStringList &campos,
                     const QStringList &chave)
{
    us->InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                            ListaCampos(campos, QString()) + QStringLiteral(") values (") +
                            ListaCampos(campos, QStringLiteral(":")) + QStringLiteral(")"));
    QStringList atribuicoes, condicao;
    for (const QString &c : campos)
        atribuicoes << c + QStringLiteral(" = :") + c;
    // The key is compared with the OLD_ values, those the row had when it was read, so the update
    // still finds its row if a key field was changed in the cache.
    for (const QString &c : chave)
        condicao << c + QStringLiteral(" = :OLD_") + c;
    const QString onde = QStringLiteral(" where ") + condicao.join(QStringLiteral(" and "));
    us->ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                            atribuicoes.join(QStringLiteral(", ")) + onde);
    us->DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + onde);
    q->SetUpdateObject(us);
    // From here a Post changes just the cache. GravaPostada applies the cache of the header, while
    // it writes items and raw materials with statements of its own.
    q->SetCachedUpdates(true);
}

// What the company's open orders need of each raw material of one order: the remaining batches
// times the quantity per batch, as the reservation counts them.
QHash<int, double> NecessidadeOrdem(int opcod)
{
    // Works on the single order given. With 10 batches, 4 produced, 1 lost and 2.5 per batch the
    // need is 5 × 2.5 = 12.5; greatest() keeps an item produced beyond its quantity from lowering
    // the sum. An order that is not in status AA or SP gives an empty result, so the moment of the
    // call relative to a status change matters.
    QHash<int, double> n;
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select m.opimpprocod, sum(greatest(coalesce(i.opiqtde, 0) - "
                       "coalesce(i.opiqtdeate, 0) - coalesce(i.opiqtdeperda, 0), 0) * "
                       "coalesce(m.opimpqtde, 0)) from opimp m "
                       "join opi i on i.opiopcod = m.opimpopiopcod and i.opiprocod = "
                       "m.opimpopiprocod join op o on o.opcod = i.opiopcod where o.opcod = :0 "
                       "and o.opsta in ('AA', 'SP') group by m.opimpprocod"),
        opcod);
    for (; !q->Eof(); q->Next())
        n.insert(q->Fields(0).AsInteger(), q->Fields(1).AsFloat());
    return n;
}

} // namespace

// Sets up the queries, their fields, update statements and event handlers without opening
// anything; Abre and AbreComposicao supply the parameters. A new stored column has to be added to
// the select, to the declared fields and to the list passed to LigaAtualizacao, and for items and
// raw materials also to the inserts that GravaPostada writes out by hand.
TOrdemProducao::TOrdemProducao(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("OrdemProducao"));

    QueryOP = new TQuery(&dbvux(), this);
    QueryOP->setObjectName(QStringLiteral("QueryOP"));
    QueryOP->SQL().SetText(QStringLiteral(
        "select o.opcod, o.opempparcod, o.opsta, o.opcadusuparcod, o.opcadhorario, "
        "o.opaltusuparcod, o.opalthorario, o.opacao, o.opcbpropcod, p.pardes from op o left join "
        "par p on p.parcod = o.opcadusuparcod where o.opcod = :0 and o.opempparcod = :1"));
    QueryOP->AddField(QStringLiteral("opcod"), ftInteger).SetDisplayLabel(QStringLiteral("Número"));
    QueryOP->AddField(QStringLiteral("opempparcod"), ftInteger).SetRequired(true);
    QueryOP->AddField(QStringLiteral("opsta"), ftString, 2).SetRequired(true);
    QueryOP->AddField(QStringLiteral("opcadusuparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Funcinário"));
    QueryOP->AddField(QStringLiteral("opcadhorario"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Data de Lanc."));
    QueryOP->AddField(QStringLiteral("opaltusuparcod"), ftInteger);
    QueryOP->AddField(QStringLiteral("opalthorario"), ftDateTime);
    QueryOP->AddField(QStringLiteral("opacao"), ftString, 100);
    QueryOP->AddField(QStringLiteral("opcbpropcod"), ftInteger);
    QueryOP->AddField(QStringLiteral("pardes"), ftString, 254).SetReadOnly(true);
    auto *usOP = new TUpdateSQL(this);
    usOP->setObjectName(QStringLiteral("UsOP"));
    // opcbpropcod is read but left out of this list, as is the joined pardes, so saving the header
    // does not touch that column.
    LigaAtualizacao(QueryOP, usOP, QStringLiteral("op"),
                    {QStringLiteral("opcod"), QStringLiteral("opempparcod"),
                     QStringLiteral("opsta"), QStringLiteral("opcadusuparcod"),
                     QStringLiteral("opcadhorario"), QStringLiteral("opaltusuparcod"),
                     QStringLiteral("opalthorario"), QStringLiteral("opacao")},
                    {QStringLiteral("opcod"), QStringLiteral("opempparcod")});
    DsOP = FonteOrdem(this, "DsOP", QueryOP);
    // Bound controls cannot start an edit of the header by themselves; it begins through Novo or
    // through Alterar, which checks the status first.
    DsOP->SetAutoEdit(false);
    QueryOP->OnNewRecord = {this, &TOrdemProducao::QueryOPNewRecord};
    QueryOP->BeforePost = {this, &TOrdemProducao::QueryOPBeforePost};

    QueryOPI = new TQuery(&dbvux(), this);
    QueryOPI->setObjectName(QStringLiteral("QueryOPI"));
    QueryOPI->SQL().SetText(QStringLiteral(
        "select i.opiopcod, i.opiprocod, i.opiqtde, i.opiqtdeate, i.opiproacabqtde, "
        "i.opicustocompra, i.opicustoreal, i.opicustomediocompra, i.opicustomedioreal, p.prodes, "
        "p.proref, u.uvedes from opi i join pro p on p.procod = i.opiprocod left join uve u on "
        "u.uveprocod = i.opiprocod and u.uvetipo = 'P' where opiopcod=:0 order by i.opiprocod"));
    QueryOPI->AddField(QStringLiteral("opiopcod"), ftInteger);
    QueryOPI->AddField(QStringLiteral("opiprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryOPI->AddField(QStringLiteral("opiqtde"), ftFloat).SetDisplayLabel(QStringLiteral("Qtde"));
    QueryOPI->AddField(QStringLiteral("opiqtdeate"), ftFloat);
    QueryOPI->AddField(QStringLiteral("opiproacabqtde"), ftFloat);
    for (const char *c :
         {"opicustocompra", "opicustoreal", "opicustomediocompra", "opicustomedioreal"})
        QueryOPI->AddField(QString::fromLatin1(c), ftFloat);
    QueryOPI->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Produto"));
    QueryOPI->AddField(QStringLiteral("proref"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Referência"));
    QueryOPI->AddField(QStringLiteral("uvedes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Embalagem"));
    UsOPI = new TUpdateSQL(this);
    UsOPI->setObjectName(QStringLiteral("UsOPI"));
    LigaAtualizacao(QueryOPI, UsOPI, QStringLiteral("opi"),
                    {QStringLiteral("opiopcod"), QStringLiteral("opiprocod"),
                     QStringLiteral("opiqtde"), QStringLiteral("opiqtdeate"),
                     QStringLiteral("opiproacabqtde"), QStringLiteral("opicustocompra"),
                     QStringLiteral("opicustoreal"), QStringLiteral("opicustomediocompra"),
                     QStringLiteral("opicustomedioreal")},
                    {QStringLiteral("opiopcod"), QStringLiteral("opiprocod")});
    DsOPI = FonteOrdem(this, "DsOPI", QueryOPI);
    // Each move in the items list refilters the raw materials to the new item. Loops over QueryOPI
    // therefore change what QOpiMp shows, which several methods below have to allow for.
    QueryOPI->AfterScroll = {this, &TOrdemProducao::QueryOPIAfterScroll};

    QOpiMp = new TQuery(&dbvux(), this);
    QOpiMp->setObjectName(QStringLiteral("QOpiMp"));
    // Parameter :0 is the company, for the stock row, and :1 the order, the reverse of the header
    // query. The left joins keep raw materials without a stock row or packaging in the list. The
    // text from ExprQtdeDisponivel is used in queries that name est as e, an alias to keep.
    QOpiMp->SQL().SetText(
        QStringLiteral("select m.opimpopiopcod, m.opimpopiprocod, m.opimpprocod, m.opimpqtde, "
                       "m.opimpvl, m.opimppercdesc, m.opimpvlven, m.opimpreprocesso, "
                       "m.opimpcustocompra, m.opimpcustoreal, m.opimpcustomediocompra, "
                       "m.opimpcustomedioreal, ") +
        ExprQtdeDisponivel() +
        QStringLiteral(" as estdisp, p.prodes, u.uvedes, p.proref from opimp m join pro p on "
                       "p.procod = m.opimpprocod left join uve u on u.uveprocod = m.opimpprocod "
                       "and u.uvetipo = 'P' left join est e on e.estprocod = m.opimpprocod and "
                       "e.estempparcod = :0 where m.opimpopiopcod = :1 order by "
                       "m.opimpopiprocod, m.opimpprocod"));
    for (const char *c : {"opimpopiopcod", "opimpopiprocod", "opimpprocod"})
        QOpiMp->AddField(QString::fromLatin1(c), ftInteger);
    QOpiMp->FieldByName(QStringLiteral("opimpprocod")).SetDisplayLabel(QStringLiteral("Código"));
    QOpiMp->AddField(QStringLiteral("opimpqtde"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde.Mat.Prima"));
    for (const char *c : {"opimpvl", "opimppercdesc", "opimpvlven"})
        QOpiMp->AddField(QString::fromLatin1(c), ftFloat);
    QOpiMp->AddField(QStringLiteral("opimpreprocesso"), ftString, 1);
    for (const char *c : {"opimpcustocompra", "opimpcustoreal", "opimpcustomediocompra",
                          "opimpcustomedioreal", "estdisp"})
        QOpiMp->AddField(QString::fromLatin1(c), ftFloat);
    QOpiMp->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Produto"));
    QOpiMp->AddField(QStringLiteral("uvedes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Embalagem"));
    QOpiMp->AddField(QStringLiteral("proref"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Referência"));
    // Calculated fields, filled by QOpiMpCalcFields for display and never written to opimp; they
    // are missing from the column list below for that reason.
    QOpiMp->AddCalcField(QStringLiteral("qtdedisp"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde.Disp"));
    QOpiMp->AddCalcField(QStringLiteral("qtdeFin"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde.Final"))
        .SetDisplayFormat(QStringLiteral("#,##0.000"));
    UsOpiMp = new TUpdateSQL(this);
    UsOpiMp->setObjectName(QStringLiteral("UsOpiMp"));
    LigaAtualizacao(QOpiMp, UsOpiMp, QStringLiteral("opimp"),
                    {QStringLiteral("opimpopiopcod"), QStringLiteral("opimpopiprocod"),
                     QStringLiteral("opimpprocod"), QStringLiteral("opimpqtde"),
                     QStringLiteral("opimpvl"), QStringLiteral("opimppercdesc"),
                     QStringLiteral("opimpvlven"), QStringLiteral("opimpreprocesso"),
                     QStringLiteral("opimpcustocompra"), QStringLiteral("opimpcustoreal"),
                     QStringLiteral("opimpcustomediocompra"),
                     QStringLiteral("opimpcustomedioreal")},
                    {QStringLiteral("opimpopiopcod"), QStringLiteral("opimpopiprocod"),
                     QStringLiteral("opimpprocod")});
    DsOpiMp = FonteOrdem(this, "DsOpiMp", QOpiMp);
    QOpiMp->OnCalcFields = {this, &TOrdemProducao::QOpiMpCalcFields};

    QueryProMP = new TQuery(&dbvux(), this);
    QueryProMP->setObjectName(QStringLiteral("QueryProMP"));
    // Reads the product's current composition. Its rows carry 'S' in fazParteDaComposicao, while
    // rows appended later for reprocessing carry 'N'. qtdeFin is selected as a constant 0 to make
    // it an ordinary field that CalculaComposicao can fill, unlike the calculated field of the
    // same name in QOpiMp. The join with marcas is an inner one, so a raw material whose
    // promarcascod matches no row there does not appear.
    QueryProMP->SQL().SetText(
        QStringLiteral("select m.prompmpcod, m.prompmpqtde, p.prodes, p.proref, u.uvedes, ") +
        ExprQtdeDisponivel() +
        QStringLiteral(" as estdisp, e.estcustocompra, e.estcustoreal, cast('S' as varchar(1)) "
                       "as \"fazParteDaComposicao\", cast(0 as double precision) as "
                       "\"qtdeFin\" from promp m join pro p on p.procod = "
                       "m.prompmpcod join marcas on marcascod = p.promarcascod left join uve u on "
                       "u.uveprocod = p.procod and u.uvetipo = 'P' join est e on e.estprocod = "
                       "p.procod and e.estempparcod = :0 where m.prompprocod = :1 order by "
                       "m.prompmpcod"));
    QueryProMP->AddField(QStringLiteral("prompmpcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryProMP->AddField(QStringLiteral("prompmpqtde"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde.Mat.Prima"));
    QueryProMP->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Produto"));
    QueryProMP->AddField(QStringLiteral("proref"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Referência"));
    QueryProMP->AddField(QStringLiteral("uvedes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Embalagem"));
    for (const char *c : {"estdisp", "estcustocompra", "estcustoreal"})
        QueryProMP->AddField(QString::fromLatin1(c), ftFloat);
    QueryProMP->AddField(QStringLiteral("fazParteDaComposicao"), ftString, 1);
    QueryProMP->AddField(QStringLiteral("qtdeFin"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde.Final"))
        .SetDisplayFormat(QStringLiteral("#,##0.000"));
    QueryProMP->AddCalcField(QStringLiteral("qtdedisp"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde.Disp"));
    // The cache makes this list editable as scratch space. It has no update object, and its rows
    // reach the database by being copied into QOpiMp.
    QueryProMP->SetCachedUpdates(true);
    DsProMP = FonteOrdem(this, "DsProMP", QueryProMP);
    QueryProMP->OnCalcFields = {this, &TOrdemProducao::QueryProMPCalcFields};
}

TOrdemProducao::~TOrdemProducao() = default;

// Returns 0 when nothing is open, and also for a new order until QueryOPBeforePost draws its
// number.
int TOrdemProducao::Codigo() const
{
    return QueryOP->Active() && !QueryOP->IsEmpty()
               ? QueryOP->FieldByName(QStringLiteral("opcod")).AsInteger()
               : 0;
}

bool TOrdemProducao::EmEdicao() const
{
    return QueryOP->State() == dsInsert || QueryOP->State() == dsEdit;
}

// Loads header, items and raw materials in that order, replacing what the three sets held. The
// header is also restricted to the session's company, so the code of another company's order
// leaves it empty.
void TOrdemProducao::Abre(int opcod)
{
    QueryOP->Close();
    QueryOP->Params()[0].SetAsInteger(opcod);
    QueryOP->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
    QueryOP->Open();
    QueryOPI->Close();
    QueryOPI->Params()[0].SetAsInteger(opcod);
    QueryOPI->Open();
    // The filter left by the previous order names one of its items and would hide rows of the
    // order being opened.
    QOpiMp->SetFiltered(false);
    QOpiMp->Close();
    QOpiMp->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
    QOpiMp->Params()[1].SetAsInteger(opcod);
    QOpiMp->Open();
    // Opening the items may have fired their scroll event before these raw materials were loaded,
    // so the filter is set once more by hand for the current item.
    QueryOPIAfterScroll(*QueryOPI);
}

// Opening code 0 leaves the three sets open without an order, which Append needs; Append then
// fills the defaults through QueryOPNewRecord. The consumption and the snapshot of an order edited
// earlier must go, or they would count against the new one.
void TOrdemProducao::Novo()
{
    Abre(0);
    Consumo.Limpar();
    anterior_.clear();
    QueryOP->Append();
}

// Asks the database rather than QueryOP, whose copy dates from the last Abre and misses a change
// made since by another user.
QString TOrdemProducao::StatusGravado() const
{
    return RetornaValorSQL(QStringLiteral("select opsta from op where opcod=:0 and opempparcod = "
                                          ":1"),
                           VarArrayOf({Codigo(), Sessao.CodigoEmpresa}))
        .AsString();
}

// Puts a stored order into edit. The status is read here without a lock, as an early refusal;
// GravaPostada repeats the check with the row locked before it writes.
void TOrdemProducao::Alterar()
{
    const QString status = StatusGravado();
    if (status != QLatin1String("AA") && status != QLatin1String("SP"))
        throw Exception(TextoNaoAlteravel);
    // The snapshot of the order as stored: which items (and raw materials) it had.
    anterior_.clear();
    // Without this the walk would see just the raw materials of the current item.
    QOpiMp->SetFiltered(false);
    for (QOpiMp->First(); !QOpiMp->Eof(); QOpiMp->Next())
        anterior_.push_back({QOpiMp->FieldByName(QStringLiteral("opimpopiprocod")).AsInteger(),
                             QOpiMp->FieldByName(QStringLiteral("opimpprocod")).AsInteger()});
    // Items are added with raw material 0, so one without raw materials is in the snapshot as
    // well. Repeated products do no harm, since GravaPostada gathers them into a set.
    for (QueryOPI->First(); !QueryOPI->Eof(); QueryOPI->Next())
        anterior_.push_back({QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger(), 0});
    Consumo.Limpar();
    QueryOP->Edit();
    // The walk above moved the items cursor and the filter had been switched off, so the filter is
    // matched again to the item now current.
    QueryOPIAfterScroll(*QueryOPI);
}

// Throws away what was typed and shows the order as stored, or an empty screen when it was still
// being inserted.
void TOrdemProducao::Cancela()
{
    // Read first, because Cancel and CancelUpdates below discard the row that Codigo looks at.
    const int opcod = QueryOP->State() == dsInsert ? 0 : Codigo();
    for (TQuery *q : {QueryOP, QueryOPI, QOpiMp}) {
        // Cancel drops the edit in progress on a row, and CancelUpdates the changes already posted
        // to the cache; either alone would leave part of the typing behind.
        q->Cancel();
        q->CancelUpdates();
    }
    QueryProMP->Close();
    Consumo.Limpar();
    anterior_.clear();
    Abre(opcod);
}

// The code starts as 0 and the real one is drawn in QueryOPBeforePost, so an order abandoned
// before saving uses up no number. The entry time comes from the server, not from the workstation.
void TOrdemProducao::QueryOPNewRecord(TDataSet &d)
{
    d.FieldByName(QStringLiteral("opcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("opempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    d.FieldByName(QStringLiteral("opsta")).SetAsString(QStringLiteral("AA"));
    d.FieldByName(QStringLiteral("opcadhorario")).SetAsDateTime(DataHoraServidor());
    d.FieldByName(QStringLiteral("opcadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    d.FieldByName(QStringLiteral("opacao")).SetAsString(QString());
}

// Runs inside the Post that Gravar makes. An exception here stops the Post, so the header stays in
// edit and the save goes no further.
void TOrdemProducao::QueryOPBeforePost(TDataSet &d)
{
    if (QueryOPI->RecordCount() == 0)
        throw Exception(QStringLiteral("Uma Ordem de Produção deve ter ao menos um Item lançado."));
    // The second test catches a new order being saved again after a failure: its row was posted
    // once and reopened, so its state is dsEdit, but it is still an insertion for the cache.
    if (d.State() == dsInsert || d.UpdateStatus() == usInserted) {
        // A number drawn in a failed attempt is kept: if 120 was drawn and the save failed, the
        // next attempt uses 120 again instead of advancing the sequence.
        if (d.FieldByName(QStringLiteral("opcod")).AsInteger() <= 0)
            d.FieldByName(QStringLiteral("opcod"))
                .SetAsInteger(
                    RetornaValorSQL(QStringLiteral("Select nextval('op_opcod_seq')")).AsInteger());
        d.FieldByName(QStringLiteral("opacao")).SetAsString(TextoInsercao);
    } else {
        d.FieldByName(QStringLiteral("opacao")).SetAsString(TextoAlteracao);
        d.FieldByName(QStringLiteral("opaltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        d.FieldByName(QStringLiteral("opalthorario")).SetAsDateTime(DataHoraServidor());
    }
    // Last, so that the required fields are looked at after the values above have been filled in.
    VerificaCamposObrigatorios(*DsOP);
}

// Narrows QOpiMp to one item, for example "opimpopiprocod = 45". The filter stays until someone
// changes it, and IncluiItem and ExcluiItem rely on it to limit which rows they delete.
void TOrdemProducao::FiltraMateriasPrimas(int produto)
{
    QOpiMp->SetFilter(QStringLiteral("opimpopiprocod = ") + QString::number(produto));
    QOpiMp->SetFiltered(true);
}

// Does nothing while the raw materials are closed, as during the first Abre. With no current item
// it leaves the filter as it was.
void TOrdemProducao::QueryOPIAfterScroll(TDataSet &d)
{
    if (!QOpiMp->Active())
        return;
    const int produto =
        d.Active() && !d.IsEmpty() ? d.FieldByName(QStringLiteral("opiprocod")).AsInteger() : 0;
    if (produto > 0)
        FiltraMateriasPrimas(produto);
}

// Recalculates the display quantities of one raw-material row. The stock figure comes from the row
// itself, and Consumo is told the item and the raw material it is wanted for.
void TOrdemProducao::QOpiMpCalcFields(TDataSet &d)
{
    const int produto = d.FieldByName(QStringLiteral("opimpopiprocod")).AsInteger();
    const int mp = d.FieldByName(QStringLiteral("opimpprocod")).AsInteger();
    d.FieldByName(QStringLiteral("qtdedisp"))
        .SetAsFloat(
            Consumo.Disponivel(d.FieldByName(QStringLiteral("estdisp")).AsFloat(), produto, mp));
    // The item's batches and yield, from the items' list without moving it.
    double qtde = 0, rendimento = 1;
    // The items cursor is used where it stands, because moving it would fire QueryOPIAfterScroll
    // and refilter QOpiMp in the middle of its own calculation. When the current item is a
    // different one, qtde stays 0 and rendimento 1.
    if (QueryOPI->Active() && !QueryOPI->IsEmpty() &&
        QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger() == produto) {
        qtde = QueryOPI->FieldByName(QStringLiteral("opiqtde")).AsFloat();
        rendimento = QueryOPI->FieldByName(QStringLiteral("opiproacabqtde")).AsFloat();
    }
    d.FieldByName(QStringLiteral("qtdeFin"))
        .SetAsFloat(TPoliticaProducao(rendimento, qtde,
                                      d.FieldByName(QStringLiteral("opimpqtde")).AsFloat())
                        .QuantidadeMateriaPrima());
}

// These rows do not say which item they are for, so the product comes from produtoComposicao_,
// which has to be right before the list is opened.
void TOrdemProducao::QueryProMPCalcFields(TDataSet &d)
{
    d.FieldByName(QStringLiteral("qtdedisp"))
        .SetAsFloat(Consumo.Disponivel(d.FieldByName(QStringLiteral("estdisp")).AsFloat(),
                                       produtoComposicao_,
                                       d.FieldByName(QStringLiteral("prompmpcod")).AsInteger()));
}

// Loads the composition of a product into the work list and adds the raw materials stored for that
// item which the composition lacks. Rows edited in a list opened earlier are lost.
void TOrdemProducao::AbreComposicao(int produto)
{
    // Set before Open, because calculating the rows already uses it to ask Consumo for the
    // available quantity.
    produtoComposicao_ = produto;
    QueryProMP->Close();
    QueryProMP->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
    QueryProMP->Params()[1].SetAsInteger(produto);
    QueryProMP->Open();
    // Reprocessing raw materials stored for the item come back with their rows.
    const bool filtrado = QOpiMp->Filtered();
    // Filter text and switch are both kept, since the walk below needs the rows of this product,
    // which may not be the item the screen is on.
    const QString filtro = QOpiMp->Filter();
    FiltraMateriasPrimas(produto);
    for (QOpiMp->First(); !QOpiMp->Eof(); QOpiMp->Next()) {
        const int mp = QOpiMp->FieldByName(QStringLiteral("opimpprocod")).AsInteger();
        // A raw material in today's composition keeps the quantity and costs just read from there,
        // not those stored with the order. What remains is appended as 'N', including one that has
        // left the composition since the order was saved.
        if (QueryProMP->Locate(QStringLiteral("prompmpcod"), mp))
            continue;
        QueryProMP->Append();
        QueryProMP->FieldByName(QStringLiteral("prompmpcod")).SetAsInteger(mp);
        for (const char *c : {"prodes", "proref", "uvedes", "estdisp"})
            QueryProMP->FieldByName(QString::fromLatin1(c))
                .SetValue(QOpiMp->FieldByName(QString::fromLatin1(c)).Value());
        QueryProMP->FieldByName(QStringLiteral("prompmpqtde"))
            .SetAsFloat(QOpiMp->FieldByName(QStringLiteral("opimpqtde")).AsFloat());
        QueryProMP->FieldByName(QStringLiteral("estcustocompra"))
            .SetAsFloat(QOpiMp->FieldByName(QStringLiteral("opimpcustocompra")).AsFloat());
        QueryProMP->FieldByName(QStringLiteral("estcustoreal")).SetAsFloat(0);
        QueryProMP->FieldByName(QStringLiteral("fazParteDaComposicao"))
            .SetAsString(QStringLiteral("N"));
        QueryProMP->Post();
    }
    // Puts the screen's view of the raw materials back as it was found.
    QOpiMp->SetFilter(filtro);
    QOpiMp->SetFiltered(filtrado);
    QueryProMP->First();
}

// Fills qtdeFin in each row from the yield, the number of batches and the row's quantity per
// batch. It must run again whenever one of these changes, as the stored figure does not follow
// them. Without an open composition it does nothing.
void TOrdemProducao::CalculaComposicao(double rendimento, double qtde)
{
    if (!QueryProMP->Active())
        return;
    for (QueryProMP->First(); !QueryProMP->Eof(); QueryProMP->Next()) {
        QueryProMP->Edit();
        QueryProMP->FieldByName(QStringLiteral("qtdeFin"))
            .SetAsFloat(
                TPoliticaProducao(rendimento, qtde,
                                  QueryProMP->FieldByName(QStringLiteral("prompmpqtde")).AsFloat())
                    .QuantidadeMateriaPrima());
        QueryProMP->Post();
    }
    QueryProMP->First();
}

// Although const, this moves the cursor of QueryProMP, stopping at the match or at the end.
// Callers have to position the list again before they edit or delete a row. Rows marked 'N' do not
// count as part of the composition.
bool TOrdemProducao::FazParteDaComposicao(int materiaPrima) const
{
    if (!QueryProMP->Active())
        return false;
    for (QueryProMP->First(); !QueryProMP->Eof(); QueryProMP->Next())
        if (QueryProMP->FieldByName(QStringLiteral("prompmpcod")).AsInteger() == materiaPrima &&
            QueryProMP->FieldByName(QStringLiteral("fazParteDaComposicao")).AsString() !=
                QLatin1String("N"))
            return true;
    return false;
}

// Adds a reprocessing raw material to the open composition or, if it was added before, replaces
// its data. qtdeFin is not filled here; IncluiItem runs CalculaComposicao before comparing it with
// the available quantity.
void TOrdemProducao::IncluiReprocesso(int materiaPrima, const QString &prodes,
                                      const QString &uvedes, const QString &proref,
                                      double disponivel, double qtde, double custoCompra)
{
    if (!QueryProMP->Active())
        return;
    if (FazParteDaComposicao(materiaPrima))
        throw Exception(QStringLiteral("Esse produto já faz parte da composição do produção e "
                                       "não pode ser alterado"));
    // Needed even after the search above, which left the cursor elsewhere. A row found here is a
    // reprocessing one, because those of the composition have already been refused.
    if (QueryProMP->Locate(QStringLiteral("prompmpcod"), materiaPrima))
        QueryProMP->Edit();
    else
        QueryProMP->Append();
    QueryProMP->FieldByName(QStringLiteral("prompmpcod")).SetAsInteger(materiaPrima);
    QueryProMP->FieldByName(QStringLiteral("prodes")).SetAsString(prodes);
    QueryProMP->FieldByName(QStringLiteral("uvedes")).SetAsString(uvedes);
    QueryProMP->FieldByName(QStringLiteral("proref")).SetAsString(proref);
    QueryProMP->FieldByName(QStringLiteral("estdisp")).SetAsFloat(disponivel);
    QueryProMP->FieldByName(QStringLiteral("prompmpqtde")).SetAsFloat(qtde);
    QueryProMP->FieldByName(QStringLiteral("estcustocompra")).SetAsFloat(custoCompra);
    // Reprocessing raw materials carry a purchase cost but no real cost; IncluiItem follows the
    // same rule when it works out the row costs.
    QueryProMP->FieldByName(QStringLiteral("estcustoreal")).SetAsFloat(0);
    QueryProMP->FieldByName(QStringLiteral("fazParteDaComposicao"))
        .SetAsString(QStringLiteral("N"));
    QueryProMP->Post();
}

void TOrdemProducao::RemoveReprocesso(int materiaPrima)
{
    // The order of the tests matters: FazParteDaComposicao moves the cursor, so Locate comes last
    // and leaves it on the row that Delete removes. A raw material of the composition or an
    // unknown one is ignored silently.
    if (!QueryProMP->Active() || FazParteDaComposicao(materiaPrima) ||
        !QueryProMP->Locate(QStringLiteral("prompmpcod"), materiaPrima))
        return;
    QueryProMP->Delete();
}

// Checks an item against the available raw materials and, when the order is in edit, puts it and
// its raw materials into the caches, replacing an earlier entry of the same product. Every refusal
// comes before the first change to those caches, so a refused item leaves the order as it was.
void TOrdemProducao::IncluiItem(int produto, const QString &prodes, const QString &uvedes,
                                const QString &proref, double rendimento, double qtde,
                                double qtdeAte)
{
    // An item with 4 batches already produced can be lowered to 4 but not to 3. qtdeAte serves
    // this check alone and is not written to the item.
    if (qtde < qtdeAte)
        throw Exception(QStringLiteral("A quantidade informada deve ser maior/igual à quantidade "
                                       "já atendida na entrada de produção!"));
    if (qtde <= 0)
        throw Exception(QStringLiteral("A quantidade deve ser maior que zero!"));
    // A composition already open for this product is reused, because it may hold rows from
    // IncluiReprocesso that opening it again would lose.
    if (!QueryProMP->Active() || produtoComposicao_ != produto)
        AbreComposicao(produto);
    CalculaComposicao(rendimento, qtde);
    for (QueryProMP->First(); !QueryProMP->Eof(); QueryProMP->Next()) {
        const double fin = QueryProMP->FieldByName(QStringLiteral("qtdeFin")).AsFloat();
        const double disp = QueryProMP->FieldByName(QStringLiteral("qtdedisp")).AsFloat();
        // qtdedisp passes through Consumo, so it is not simply the stock figure of the row. The
        // 1e-9 keeps a rounding difference from refusing a quantity that fits exactly.
        if (fin > disp + 1e-9)
            throw Exception(QStringLiteral("Não existe Matéria-Prima sufuciente para produzir essa "
                                           "quantidade de produto\r\nMatéria-Prima: ") +
                            QueryProMP->FieldByName(QStringLiteral("prodes")).AsString() +
                            QStringLiteral("\r\n") + QStringLiteral(" Qtde Disp: ") +
                            FloatToStr(disp) + QStringLiteral("\r\n") +
                            QStringLiteral(" Qtde Final:") + FloatToStr(fin));
    }
    // Outside an edit the call is just a check: it raises or returns, and leaves the composition
    // open.
    if (!EmEdicao())
        return;
    // Still 0 in a new order; GravaPostada replaces it with the number once it has been drawn.
    const int opcod = Codigo();
    // Editing the existing row keeps the fields not set below, among them opiqtdeate, the quantity
    // already produced.
    if (QueryOPI->Locate(QStringLiteral("opiprocod"), produto))
        QueryOPI->Edit();
    else {
        QueryOPI->Append();
        QueryOPI->FieldByName(QStringLiteral("opiopcod")).SetAsInteger(opcod);
    }
    QueryOPI->FieldByName(QStringLiteral("opiprocod")).SetAsInteger(produto);
    QueryOPI->FieldByName(QStringLiteral("prodes")).SetAsString(prodes);
    QueryOPI->FieldByName(QStringLiteral("uvedes")).SetAsString(uvedes);
    QueryOPI->FieldByName(QStringLiteral("proref")).SetAsString(proref);
    QueryOPI->FieldByName(QStringLiteral("opiproacabqtde"))
        .SetAsFloat(TPoliticaProducao(rendimento, qtde, 0).QtdeProdutoAcabado());
    QueryOPI->FieldByName(QStringLiteral("opiqtde")).SetAsFloat(qtde);
    QueryOPI->Post();
    // Recorded after the item was accepted, by item and raw material, so that later availability
    // calculations can take it into account.
    for (QueryProMP->First(); !QueryProMP->Eof(); QueryProMP->Next())
        Consumo.Registrar(produto,
                          QueryProMP->FieldByName(QStringLiteral("prompmpcod")).AsInteger(), qtde,
                          QueryProMP->FieldByName(QStringLiteral("prompmpqtde")).AsFloat());

    // The filter confines the deletion to this item; without it the loop would empty the raw
    // materials of the whole order. It always deletes the first row until none is left, so it does
    // not depend on where the cursor lands after a deletion.
    FiltraMateriasPrimas(produto);
    while (!QOpiMp->IsEmpty()) {
        QOpiMp->First();
        QOpiMp->Delete();
    }
    for (QueryProMP->First(); !QueryProMP->Eof(); QueryProMP->Next()) {
        // Costs are for one batch: 2.5 units at 4.00 give 10.00, whatever the number of batches. A
        // reprocessing row keeps its purchase cost and gets 0 as real cost.
        const double q = QueryProMP->FieldByName(QStringLiteral("prompmpqtde")).AsFloat();
        const bool reprocesso =
            QueryProMP->FieldByName(QStringLiteral("fazParteDaComposicao")).AsString() ==
            QLatin1String("N");
        const double compra =
            q * QueryProMP->FieldByName(QStringLiteral("estcustocompra")).AsFloat();
        const double real =
            reprocesso ? 0 : q * QueryProMP->FieldByName(QStringLiteral("estcustoreal")).AsFloat();
        QOpiMp->Append();
        QOpiMp->FieldByName(QStringLiteral("opimpopiopcod")).SetAsInteger(opcod);
        QOpiMp->FieldByName(QStringLiteral("opimpopiprocod")).SetAsInteger(produto);
        QOpiMp->FieldByName(QStringLiteral("opimpprocod"))
            .SetAsInteger(QueryProMP->FieldByName(QStringLiteral("prompmpcod")).AsInteger());
        QOpiMp->FieldByName(QStringLiteral("opimpqtde")).SetAsFloat(q);
        for (const char *c : {"estdisp", "prodes", "proref", "uvedes"})
            QOpiMp->FieldByName(QString::fromLatin1(c))
                .SetValue(QueryProMP->FieldByName(QString::fromLatin1(c)).Value());
        QOpiMp->FieldByName(QStringLiteral("opimpcustocompra")).SetAsFloat(compra);
        QOpiMp->FieldByName(QStringLiteral("opimpcustoreal")).SetAsFloat(real);
        // The composition query brings no average costs, so the average columns receive the same
        // two values as the plain ones.
        QOpiMp->FieldByName(QStringLiteral("opimpcustomediocompra")).SetAsFloat(compra);
        QOpiMp->FieldByName(QStringLiteral("opimpcustomedioreal")).SetAsFloat(real);
        // Carries the same code as fazParteDaComposicao: 'N' marks a reprocessing raw material and
        // 'S' one from the composition, the opposite of what the column's name suggests.
        QOpiMp->FieldByName(QStringLiteral("opimpreprocesso"))
            .SetAsString(reprocesso ? QStringLiteral("N") : QStringLiteral("S"));
        QOpiMp->Post();
    }
    // Closing the list and clearing the product makes the next IncluiItem read the composition
    // afresh, even for the same product.
    QueryProMP->Close();
    produtoComposicao_ = 0;
}

// Removes an item and its raw materials from the caches; the database rows go when the order is
// saved. A product that is not in the order is ignored.
void TOrdemProducao::ExcluiItem(int produto)
{
    if (!QueryOPI->Locate(QStringLiteral("opiprocod"), produto))
        return;
    const double atendida = QueryOPI->FieldByName(QStringLiteral("opiqtdeate")).AsFloat();
    if (atendida > 0)
        throw Exception(QStringLiteral("Não é possível excluir esse item pois já teve quantidade "
                                       "produzida.\r\nQtde. Atendida: ") +
                        FormatFloat(QStringLiteral("#,##0.00"), atendida));
    // The consumption is released after the check, so a refused removal leaves the available
    // quantities as they were.
    Consumo.ZerarItem(produto);
    FiltraMateriasPrimas(produto);
    while (!QOpiMp->IsEmpty()) {
        QOpiMp->First();
        QOpiMp->Delete();
    }
    // Filtering and deleting the raw materials did not move the items cursor, so this removes the
    // item located at the top.
    QueryOPI->Delete();
}

// Saves the order and returns its number. Outside an edit it writes nothing and returns the
// current code.
int TOrdemProducao::Gravar(const QString &observacao)
{
    if (!EmEdicao())
        return Codigo();
    // A new order is still one when an earlier attempt drew its number and failed.
    const bool novo = QueryOP->State() == dsInsert || QueryOP->UpdateStatus() == usInserted;
    // Fires QueryOPBeforePost, which may refuse the order or draw its number. It stands outside
    // the try because a refusal there leaves the header still in edit, with nothing to reopen.
    QueryOP->Post();
    try {
        return GravaPostada(novo, observacao);
    } catch (...) {
        // Back to edit with what was typed; nothing reached the database.
        if (QueryOP->State() == dsBrowse)
            QueryOP->Edit();
        throw;
    }
}

// Completes keys and cost totals in the caches, then in one transaction locks the order, writes
// header, items and raw materials, and recounts the reservation. Gravar must have posted the
// header first, since the order's number is taken from it.
int TOrdemProducao::GravaPostada(bool novo, const QString &observacao)
{
    const int empresa = Sessao.CodigoEmpresa;
    const int opcod = Codigo();
    // Closes an item edit still in progress, so that its values take part in the totals and in the
    // save.
    QueryOPI->CheckBrowseMode();
    QOpiMp->SetFiltered(false);

    // Keys, then each item's cost totals: its raw-material rows' costs plus the cost items of
    // its product's composition.
    QHash<int, std::array<double, 4>> custos;
    for (QOpiMp->First(); !QOpiMp->Eof(); QOpiMp->Next()) {
        // Rows typed before a new order had its number still carry 0.
        if (QOpiMp->FieldByName(QStringLiteral("opimpopiopcod")).AsInteger() < 1) {
            QOpiMp->Edit();
            QOpiMp->FieldByName(QStringLiteral("opimpopiopcod")).SetAsInteger(opcod);
            QOpiMp->Post();
        }
        // A product's four totals start at zero on first use and keep this order: purchase, real,
        // average purchase, average real. They have to be complete before the items are walked,
        // because that walk filters QOpiMp again.
        auto &c = custos[QOpiMp->FieldByName(QStringLiteral("opimpopiprocod")).AsInteger()];
        c[0] += QOpiMp->FieldByName(QStringLiteral("opimpcustocompra")).AsFloat();
        c[1] += QOpiMp->FieldByName(QStringLiteral("opimpcustoreal")).AsFloat();
        c[2] += QOpiMp->FieldByName(QStringLiteral("opimpcustomediocompra")).AsFloat();
        c[3] += QOpiMp->FieldByName(QStringLiteral("opimpcustomedioreal")).AsFloat();
    }
    std::vector<int> itens;
    // This list later decides which stored items survive, so it must hold every item in the cache.
    for (QueryOPI->First(); !QueryOPI->Eof(); QueryOPI->Next())
        itens.push_back(QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger());
    // The cost items of every item's composition in one statement, whatever the number of items.
    QHash<int, double> custosItens;
    {
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select proicpprocod, coalesce(sum(proicpv), 0) from proicp where "
                           "proicpprocod = any (cast(:0 as integer[])) group by proicpprocod"),
            ListaInteirosSQL(itens));
        for (; !q->Eof(); q->Next())
            custosItens.insert(q->Fields(0).AsInteger(), q->Fields(1).AsFloat());
    }
    for (QueryOPI->First(); !QueryOPI->Eof(); QueryOPI->Next()) {
        const int produto = QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger();
        // A product without cost items is missing from the result and counts as 0. The same amount
        // goes into all four totals: raw materials costing 10 and 4 with cost items of 3 give a
        // purchase cost of 17.
        const double icp = custosItens.value(produto);
        const auto c = custos.value(produto);
        QueryOPI->Edit();
        if (QueryOPI->FieldByName(QStringLiteral("opiopcod")).AsInteger() < 1)
            QueryOPI->FieldByName(QStringLiteral("opiopcod")).SetAsInteger(opcod);
        QueryOPI->FieldByName(QStringLiteral("opicustocompra")).SetAsFloat(c[0] + icp);
        QueryOPI->FieldByName(QStringLiteral("opicustoreal")).SetAsFloat(c[1] + icp);
        QueryOPI->FieldByName(QStringLiteral("opicustomediocompra")).SetAsFloat(c[2] + icp);
        QueryOPI->FieldByName(QStringLiteral("opicustomedioreal")).SetAsFloat(c[3] + icp);
        QueryOPI->Post();
    }
    QSet<int> anteriores;
    for (const TItemAnterior &a : anterior_)
        anteriores.insert(a.Produto);

    // The cache work above holds no row locks; they begin here and last until Confirmar. An
    // exception before that point undoes the whole save.
    TEscopoTransacao transacao(this);
    if (!novo) {
        // The order's row first (the program's lock order), its status checked under the lock.
        const QString status =
            RetornaValorSQL(QStringLiteral("select opsta from op where opcod = :0 and "
                                           "opempparcod = :1 for update"),
                            VarArrayOf({opcod, empresa}))
                .AsString();
        // The order may have been produced or excluded by someone else while it was open in this
        // screen, after Alterar had accepted it.
        if (status != QLatin1String("AA") && status != QLatin1String("SP"))
            throw Exception(TextoNaoAlteravel);
    }
    // Must be read before the rows are rewritten, as it is the need the save is compared with. A
    // new order has no rows yet and gives an empty result.
    const QHash<int, double> antes = NecessidadeOrdem(opcod);
    // The header goes first, so that the order exists when the batch writes rows carrying its
    // number.
    QueryOP->ApplyUpdates();
    // The items and their raw materials as the caches hold them now: the raw-material rows
    // rewritten, removed items deleted (their cost items with them), the others written in
    // place (what the production entry wrote of them kept), new ones inserted.
    TCommandBatch lote(dbvux());
    // The batch runs in the order it is filled: raw materials are deleted before the items they
    // belong to, and items are inserted before their raw materials.
    lote.Add(QStringLiteral("delete from opimp where opimpopiopcod = :0"), opcod);
    lote.Add(QStringLiteral("delete from opi where opiopcod = :0 and not (opiprocod = any (cast(:1 "
                            "as integer[])))"),
             VarArrayOf({opcod, ListaInteirosSQL(itens)}));
    for (QueryOPI->First(); !QueryOPI->Eof(); QueryOPI->Next()) {
        QStringList colunas = {QStringLiteral("opiopcod")};
        for (const char *c :
             {"opiprocod", "opiqtde", "opiqtdeate", "opiproacabqtde", "opicustocompra",
              "opicustoreal", "opicustomediocompra", "opicustomedioreal"})
            colunas << QString::fromLatin1(c);
        QStringList marcadores, atualiza;
        QList<Variant> v;
        for (int i = 0; i < colunas.size(); ++i) {
            marcadores << QStringLiteral(":") + QString::number(i);
            v << (i == 0 ? Variant(opcod) : QueryOPI->FieldByName(colunas[i]).Value());
            // On an existing row the two key columns and opiqtdeate are not updated. If the screen
            // loaded 2 produced batches and a production entry has since raised them to 5, the row
            // keeps 5, and the need counted below starts from there.
            if (i > 1 && colunas[i] != QLatin1String("opiqtdeate"))
                atualiza << colunas[i] + QStringLiteral(" = excluded.") + colunas[i];
        }
        lote.Add(QStringLiteral("insert into opi (") + colunas.join(u',') +
                     QStringLiteral(") values (") + marcadores.join(u',') +
                     QStringLiteral(") on conflict (opiopcod, opiprocod) do update set ") +
                     atualiza.join(QStringLiteral(", ")),
                 VarArrayOf(v));
    }
    QOpiMp->SetFiltered(false); // every item's rows (walking the items filtered them)
    for (QOpiMp->First(); !QOpiMp->Eof(); QOpiMp->Next()) {
        // The twelve values must follow the column list of the insert below; the order's number is
        // placed first and the names in the loop supply :1 to :11.
        QList<Variant> v = {opcod};
        for (const char *c : {"opimpopiprocod", "opimpprocod", "opimpqtde", "opimpvl",
                              "opimppercdesc", "opimpvlven", "opimpreprocesso", "opimpcustocompra",
                              "opimpcustoreal", "opimpcustomediocompra", "opimpcustomedioreal"})
            v << QOpiMp->FieldByName(QString::fromLatin1(c)).Value();
        lote.Add(QStringLiteral("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, "
                                "opimpqtde, opimpvl, opimppercdesc, opimpvlven, opimpreprocesso, "
                                "opimpcustocompra, opimpcustoreal, opimpcustomediocompra, "
                                "opimpcustomedioreal) values (:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,"
                                ":11)"),
                 VarArrayOf(v));
    }
    // Cost items: those of the composition for the items the order did not have.
    for (int produto : itens)
        if (novo || !anteriores.contains(produto))
            lote.Add(QStringLiteral("insert into opiicp (opiicpopiopcod,opiicpopiprocod,"
                                    "opiicpicpcod,opiicpicpv) select :0, :1, proicpicpcod, "
                                    "proicpv from proicp where proicpprocod = :1 on conflict do "
                                    "nothing"),
                     VarArrayOf({opcod, produto}));
    // Executed before the need is counted again, because NecessidadeOrdem reads the rows this
    // batch has just written.
    lote.Execute();
    // opobs is not among the columns of QueryOP, so ApplyUpdates did not write it.
    ExecutaSQL(QStringLiteral("update op set opobs = :0,opacao = :1  where opcod = :2 and "
                              "opempparcod = :3"),
               VarArrayOf({observacao, QueryOP->FieldByName(QStringLiteral("opacao")).AsString(),
                           opcod, empresa}));
    // The raw materials' stock rows in product order, then the reservation counted again under
    // those locks; a raw material whose need this save raised must not end below zero.
    const QHash<int, double> depois = NecessidadeOrdem(opcod);
    // Both sides are needed: a raw material found just in the old need must have its reservation
    // released, and one found just in the new need must be reserved. Old 3 and 8 with new 5 and 8
    // give 3, 5, 8.
    std::vector<int> materias;
    for (auto it = antes.begin(); it != antes.end(); ++it)
        materias.push_back(it.key());
    for (auto it = depois.begin(); it != depois.end(); ++it)
        materias.push_back(it.key());
    std::sort(materias.begin(), materias.end());
    materias.erase(std::unique(materias.begin(), materias.end()), materias.end());
    if (!materias.empty()) {
        TravaEstoqueProdutos(empresa, materias);
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0, cast(:1 as integer[]))"),
                   VarArrayOf({empresa, ListaInteirosSQL(materias)}));
        // Read after the recount, so the available quantity already has this order's need taken
        // out of it.
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select e.estprocod, p.prodes, ") + ExprQtdeDisponivel() +
                QStringLiteral(" from est e join pro p on p.procod = e.estprocod where "
                               "e.estempparcod = :0 and e.estprocod = any (cast(:1 as "
                               "integer[])) order by e.estprocod"),
            VarArrayOf({empresa, ListaInteirosSQL(materias)}));
        for (; !q->Eof(); q->Next()) {
            const int mp = q->Fields(0).AsInteger();
            const double precisa = depois.value(mp), antes_ = antes.value(mp);
            const double disp = q->Fields(2).AsFloat();
            // Both conditions are required, so an order that keeps or lowers its need can be saved
            // even when the stock is already short. With a need going from 10 to 15 and -2 left,
            // the save is refused, and the message adds the need back: 13 available against 15
            // wanted.
            if (precisa > antes_ + 1e-9 && disp < -1e-9)
                throw Exception(QStringLiteral("Não existe Matéria-Prima sufuciente para produzir "
                                               "essa quantidade de produto\r\nMatéria-Prima: ") +
                                q->Fields(1).AsString() + QStringLiteral("\r\n") +
                                QStringLiteral(" Qtde Disp: ") + FloatToStr(disp + precisa) +
                                QStringLiteral("\r\n") + QStringLiteral(" Qtde Final:") +
                                FloatToStr(precisa));
        }
    }
    // Sent before Confirmar, so an exception while notifying also undoes the new order.
    if (novo)
        EnviaAviso(opcod, observacao);
    transacao.Confirmar();
    // Left until after the commit: while the header is still marked as inserted in the cache,
    // Gravar and QueryOPBeforePost can recognise a failed new order and keep its number.
    QueryOP->CommitUpdates();
    // The batch has already written these rows, so their pending cache entries are dropped rather
    // than applied, and Abre reads the stored state again.
    QueryOPI->CancelUpdates();
    QOpiMp->CancelUpdates();
    Consumo.Limpar();
    anterior_.clear();
    Abre(opcod);
    return opcod;
}

void TOrdemProducao::EnviaAviso(int opcod, const QString &observacao)
{
    TMensagem mensagem(QStringLiteral("Ordem de Produção"), Sessao.CodigoUsuario);
    mensagem.SetTexto(1, QStringLiteral("Existe uma nova Ordem de Produção."));
    mensagem.SetTexto(2,
                      QStringLiteral("Aguardando a impressão do mapa de separação:Ordem Numero ") +
                          QString::number(opcod));
    mensagem.SetTexto(3, QLatin1Char('"') + observacao + QLatin1Char('"'));
    // Recipients are the users with a privilege row for that form, apart from the current user,
    // whose login is compared without regard to case. distinct keeps a person with several
    // matching rows from being added twice.
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select distinct u.usufunparcod from usu u join priv p on p.privusulogin = "
                       "u.usulogin where lower(p.privmenuform) = 'formnfep' and upper(u.usulogin) "
                       "<> upper(:0) order by 1"),
        Sessao.Login);
    for (; !q->Eof(); q->Next())
        mensagem.AdicionarDestinatario(q->Fields(0).AsInteger());
    // With nobody to receive it, the message is not sent at all.
    if (!mensagem.Destinatarios().isEmpty())
        mensagem.Enviar();
}

// Marks the order as EX and releases its reservation; the header, items and raw materials stay in
// the database.
void TOrdemProducao::Exclui()
{
    const int opcod = Codigo();
    const int empresa = Sessao.CodigoEmpresa;
    TEscopoTransacao transacao(this);
    // Locking the row here makes a second exclusion of the same order wait and then find EX,
    // instead of both passing the checks.
    const QString status =
        RetornaValorSQL(QStringLiteral("select opsta from op where opcod = :0 and opempparcod = "
                                       ":1 for update"),
                        VarArrayOf({opcod, empresa}))
            .AsString();
    if (status == QLatin1String("PD"))
        throw Exception(QStringLiteral("Esta Ordem de Produção não pode mais ser excluída pois já "
                                       "foi produzida."));
    if (status == QLatin1String("EX"))
        throw Exception(QStringLiteral("Esta Ordem de Produção não pode mais ser excluída pois já "
                                       "está excluída."));
    // Has to come before the update: NecessidadeOrdem counts orders in AA or SP, so once the
    // status is EX it would return nothing and the reservations would not be recounted.
    const QHash<int, double> antes = NecessidadeOrdem(opcod);
    ExecutaSQL(QStringLiteral("update op set opsta='EX',opacao = :0 where opcod=:1 and "
                              "opempparcod=:2"),
               VarArrayOf({TextoExclusao, opcod, empresa}));
    std::vector<int> materias;
    for (auto it = antes.begin(); it != antes.end(); ++it)
        materias.push_back(it.key());
    // The keys of a hash are already distinct but come in no fixed order; sorting gives the same
    // lock order that GravaPostada uses, so the two do not block each other crosswise.
    std::sort(materias.begin(), materias.end());
    if (!materias.empty()) {
        TravaEstoqueProdutos(empresa, materias);
        // Runs after the status change in the same transaction, so the recount sees the order as
        // excluded.
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0, cast(:1 as integer[]))"),
                   VarArrayOf({empresa, ListaInteirosSQL(materias)}));
    }
    transacao.Confirmar();
    // Reloads the order with its new status, since the header query does not filter by status.
    Abre(opcod);
}
