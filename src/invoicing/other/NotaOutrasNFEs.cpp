/*
 * Holds one invoice under entry in four cached-update datasets (header, items, NF-e row, lots) and
 * writes it to the database as the user's work copy. Opening, starting or duplicating an invoice
 * fills the datasets. Confirming an item validates it, reads its product, writes the item row,
 * moves the header totals by the difference and sends the pending changes in one transaction.
 * Event handlers supply default values, calculated fields and the checks made before a post. The
 * loaded operation, the running totals and the last written observation are shared by these steps,
 * so a failed write has to put them back.
 */
#include "invoicing/other/NotaOutrasNFEs.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaPreparada.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "invoicing/other/GravacaoOutrasNFEs.h"
#include "invoicing/other/TributosOutrasNFEs.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "products/EstoqueDisponivel.h"
#include "registrations/MontagemTela.h"
#include "sales/ReservaEstoque.h"

#include <cmath>

namespace {

// Values kept to the scale of their numeric columns, so that the value the cache remembers is
// the one the database holds (a later write requires it unchanged).
double EscalaNotaOutras4(double v)
{
    // Four decimals, for example 12.34567 becomes 12.3457.
    return RoundTo(v, -4);
}

// Two decimals, used for the header's nfvl: 12.346 becomes 12.35.
double EscalaNotaOutras2(double v)
{
    return RoundTo(v, -2);
}

// Builds a dataset with cached updates and its update object, both created under `dono`; the
// update object comes back through the reference parameter. Only the delete statement is fixed
// here: the commands for header and item writes are built in their BeforePost handlers.
TQuery *NovaQueryNotaOutras(TNotaOutrasNFEs *dono, const char *nome, const char *sql,
                            TUpdateSQL *&update, const char *nomeUpdate, const char *deleteSQL)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(Txt(nome));
    q->SQL().SetText(Txt(sql));
    q->SetCachedUpdates(true);
    update = new TUpdateSQL(dono);
    update->setObjectName(Txt(nomeUpdate));
    // The :OLD_ parameters take the key values the row had before any edit, so the delete finds
    // the stored row even if a key field was changed in the cache.
    update->DeleteSQL().SetText(Txt(deleteSQL));
    q->SetUpdateObject(update);
    return q;
}

TDataSource *NovaFonteNotaOutras(TNotaOutrasNFEs *dono, const char *nome, TQuery *q)
{
    auto *f = new TDataSource(dono);
    f->setObjectName(Txt(nome));
    f->SetDataSet(q);
    return f;
}

// For these two statuses ValidaDigitado limits the quantity to what is available and, if the
// operation asks for it, requires an order on the header.
bool StatusGeralNotaOutras(const QString &status)
{
    return status == QLatin1String("G") || status == QLatin1String("GC");
}

} // namespace

// Wires the datasets, their events and their calculated fields; nothing is opened here except the
// one-value read of the company's fractional-quantity setting.
TNotaOutrasNFEs::TNotaOutrasNFEs(QObject *parent) : QObject(parent)
{
    QueryNF = NovaQueryNotaOutras(this, "QueryNF", "select * from nf where nfcod=:0", UpdateNF,
                                  "UpdateNF", "delete from nf where nfcod = :OLD_nfcod");
    QueryNFI = NovaQueryNotaOutras(
        this, "QueryNFI", "select nfi.* from nfi where  nfinfcod = :0", UpdateNFI, "UpdateNFI",
        "delete from nfi where nfinfcod = :OLD_nfinfcod and nfiseq = :OLD_nfiseq");
    QueryNFE =
        NovaQueryNotaOutras(this, "QueryNFE", "select * from nfe where nfenfcod=:0", UpdateNFE,
                            "UpdateNFE", "delete from nfe where nfenfcod = :OLD_nfenfcod");
    QueryNFILote = NovaQueryNotaOutras(
        this, "QueryNFILote", "select nfilote.* from nfilote where  nfilotenfcod = :0",
        UpdateNFILote, "UpdateNFILote",
        "delete from nfilote where nfilotenfcod = :OLD_nfilotenfcod and nfilotenfiseq = "
        ":OLD_nfilotenfiseq and nfilotelotecod = :OLD_nfilotelotecod");
    DsNF = NovaFonteNotaOutras(this, "DsNF", QueryNF);
    DsNFI = NovaFonteNotaOutras(this, "DsNFI", QueryNFI);
    DsNFE = NovaFonteNotaOutras(this, "DsNFE", QueryNFE);
    DsNFILote = NovaFonteNotaOutras(this, "DsNFILote", QueryNFILote);
    // typing never starts an edit by itself: the header is edited by Novo and Editar only
    DsNF->SetAutoEdit(false);

    // Calculated fields are filled by QueryNFICalcFields and are not columns of nfi. Two of them
    // feed the totals: valorTotal goes into ValorTotal and vlContabil into the header's nfvl.
    QueryNFI->AddCalcField(Txt("prodes"), ftString, 120);
    QueryNFI->AddCalcField(Txt("proref"), ftString, 40);
    QueryNFI->AddCalcField(Txt("valorTotal"), ftFloat).SetDisplayLabel(Txt("Custo Total"));
    QueryNFI->AddCalcField(Txt("vlContabil"), ftFloat);

    // Field settings are applied after each open, because the fields they look up by name belong
    // to the opened result.
    QueryNF->AfterOpen = [this](TDataSet &) { AjustaCamposNF(); };
    QueryNFI->AfterOpen = [this](TDataSet &) { AjustaCamposNFI(); };
    QueryNF->OnNewRecord = [this](TDataSet &d) { QueryNFNewRecord(d); };
    // A new header brings its NF-e row along, but only when QueryNFE is already open; Novo
    // therefore opens the details before it inserts the header.
    QueryNF->AfterInsert = [this](TDataSet &) {
        if (QueryNFE->Active())
            QueryNFE->Append();
    };
    QueryNF->BeforePost = [this](TDataSet &d) { QueryNFBeforePost(d); };
    QueryNFI->OnNewRecord = [this](TDataSet &d) { QueryNFINewRecord(d); };
    QueryNFI->OnCalcFields = [this](TDataSet &d) { QueryNFICalcFields(d); };
    // The item's commands are built at each post, with invoice key and sequence as the row's key.
    QueryNFI->BeforePost = [this](TDataSet &) {
        MontaComandosGravacao(DsNFI, Txt("nfi"),
                              VarArrayOf({Variant(Txt("nfinfcod")), Variant(Txt("nfiseq"))}));
    };

    // Only "S" allows fractions; with any other value ValidaDigitado refuses a quantity typed with
    // a comma.
    UsaQtdeFracionada =
        RetornaValorSQL(Txt("select conf_usa_qtde_frac from conf where confempparcod = :0"),
                        Sessao.CodigoEmpresa)
            .AsString() == QLatin1String("S");
}

TNotaOutrasNFEs::~TNotaOutrasNFEs() = default;

// Each user has one work copy, under the negated user code: user 42 works on invoice -42. Saved
// invoices have positive keys, so the two ranges cannot meet.
int TNotaOutrasNFEs::ChaveRascunho(int usuario)
{
    return -usuario;
}

int TNotaOutrasNFEs::ChaveRascunho()
{
    return ChaveRascunho(Sessao.CodigoUsuario);
}

bool TNotaOutrasNFEs::ExisteRascunho()
{
    return RetornaValorSQL(Txt("select count(nfcod) as nfcod from nf where nfcod = :0"),
                           ChaveRascunho())
               .AsInteger() > 0;
}

void TNotaOutrasNFEs::ExcluiRascunho()
{
    // items, lots and the NF-e row go with their header
    ExecutaSQL(Txt("delete from nf where nfcod = :0"), ChaveRascunho());
}

// A required field left empty makes the post fail, and the label set here is the name shown for
// the field.
void TNotaOutrasNFEs::AjustaCamposNF()
{
    const struct
    {
        const char *campo;
        const char *rotulo;
    } obrigatorios[] = {{"nfempparcod", "Empresa"},
                        {"nfparcod", "Parceiro"},
                        {"nfopnfcod", "Operação"},
                        {"nfsta", "Status"},
                        {"nfdtemi", "Data de Emissão"}};
    for (const auto &o : obrigatorios)
        QueryNF->FieldByName(Txt(o.campo)).SetRequired(true).SetDisplayLabel(Txt(o.rotulo));
}

// This changes the display only: nficustoreal is stored with up to four decimals, so 2.3456 stays
// 2.3456 in the row while the grid shows 2.35.
void TNotaOutrasNFEs::AjustaCamposNFI()
{
    QueryNFI->FieldByName(Txt("nfiqtde")).SetDisplayFormat(Txt("#,##0.0000"));
    for (const char *c : {"nficustoreal", "valorTotal", "nfibcicms", "nfivlicms", "nfivlipi"})
        QueryNFI->FieldByName(Txt(c)).SetDisplayFormat(Txt("#,##0.00"));
}

// Reopens NF-e row, items and lots for the same key, so that they match the header. Key 0 belongs
// to neither a work copy nor a saved invoice and gives open but empty datasets.
void TNotaOutrasNFEs::AbreDetalhes(int nfcod)
{
    for (TQuery *q : {QueryNFE, QueryNFI, QueryNFILote}) {
        q->Close();
        q->Params()[0].SetValue(nfcod);
        q->Open();
    }
}

// Loads an invoice by key, work copy or saved. A key with no row is not an error: the datasets are
// simply empty, which Novo relies on.
void TNotaOutrasNFEs::Abre(int nfcod)
{
    QueryNF->Close();
    QueryNF->Params()[0].SetValue(nfcod);
    QueryNF->Open();
    Duplicada = false;
    descricoes_.clear();
    // the items' descriptions in one read, before the items' calculated fields need them
    auto q = AbreConsultaSQL(Txt("select distinct procod, prodes, proref from pro join nfi on "
                                 "nfiprocod = procod where nfinfcod = :0"),
                             nfcod);
    for (; !q->Eof(); q->Next())
        descricoes_.insert(q->Fields(0).AsInteger(),
                           {q->Fields(1).AsString(), q->Fields(2).AsString()});
    AbreDetalhes(nfcod);
    // Needs the items open. It recounts only QtdeItens and ValorTotal; the header's own totals
    // stay as they were read.
    RecontaTotais();
    // Kept for comparison, so that AplicaRascunho writes the observation only when it has changed.
    obsGravada_ = QueryNF->FieldByName(Txt("nfobs")).AsString();
    // With no header row the operation loaded earlier stays in Operacao; Novo clears it itself for
    // that reason.
    if (!QueryNF->IsEmpty())
        CarregaOperacao(QueryNF->FieldByName(Txt("nfopnfcod")).AsInteger());
}

bool TNotaOutrasNFEs::EmEdicao() const
{
    return QueryNF->Active() && QueryNF->EmEdicao();
}

// Starts an empty invoice in memory. Nothing is deleted from the database here, so a leftover work
// copy survives if the user gives up before the first write.
void TNotaOutrasNFEs::Novo()
{
    if (EmEdicao())
        QueryNF->Cancel();
    // the header dataset opens empty under the user's key: an earlier work copy is only
    // replaced when the new one is first written
    if (!QueryNF->Active() || QueryNF->FieldByName(Txt("nfcod")).AsInteger() != ChaveRascunho())
        Abre(ChaveRascunho());
    if (!QueryNF->IsEmpty()) {
        // the leftover is shown no more: the new invoice starts empty
        QueryNF->Close();
        // Key 0 leaves the datasets open and empty, as Insert needs. The new row's real key does
        // not come from this parameter but from QueryNFNewRecord.
        QueryNF->Params()[0].SetValue(0);
        QueryNF->Open();
        AbreDetalhes(0);
    }
    Duplicada = false;
    descricoes_.clear();
    obsGravada_.clear();
    Operacao = RegistroOpnf();
    QtdeItens = 0;
    ValorTotal = 0;
    // Comes last because it fires the handlers: QueryNFNewRecord fills the defaults and
    // AfterInsert appends the NF-e row to the details opened above.
    QueryNF->Insert();
}

// Does nothing when the header is closed, empty or already being edited. The NF-e row enters
// editing with the header, because the header's BeforePost posts both.
void TNotaOutrasNFEs::Edita()
{
    if (!QueryNF->Active() || QueryNF->IsEmpty() || QueryNF->EmEdicao())
        return;
    QueryNF->Edit();
    if (QueryNFE->Active() && !QueryNFE->IsEmpty() && !QueryNFE->EmEdicao())
        QueryNFE->Edit();
}

// Drops only what has not been posted; changes already posted to the cache remain until
// CancelUpdates.
void TNotaOutrasNFEs::Cancela()
{
    if (QueryNFE->Active() && QueryNFE->EmEdicao())
        QueryNFE->Cancel();
    if (EmEdicao())
        QueryNF->Cancel();
}

// Abandons the entry in three steps: open edits, then cached changes, then the stored rows. The
// delete goes by the user's work-copy key, not by the key of the loaded invoice.
void TNotaOutrasNFEs::Descarta()
{
    Cancela();
    for (TQuery *q : {QueryNF, QueryNFI, QueryNFE, QueryNFILote})
        q->CancelUpdates();
    ExcluiRascunho();
    Duplicada = false;
}

// Copies a stored invoice's header and items into the user's work copy inside the database, then
// loads the result. NF-e row and lots are not copied.
void TNotaOutrasNFEs::Duplica(int origem)
{
    Cancela();
    const int chave = ChaveRascunho();
    const QDateTime agora = DataHoraServidor();
    // Columns that must not be inherited, with the SQL that replaces them; other copied columns
    // keep the source's value. The copy gets number 0, an empty series, the current user and time,
    // and no NF-e key or XML.
    const QHash<QString, QString> nf{
        {Txt("nfcod"), Txt("k.p0")},        {Txt("nfnum"), Txt("0")},
        {Txt("nfserie"), Txt("''")},        {Txt("nfsta"), Txt("'FT'")},
        {Txt("nfempparcod"), Txt("k.p1")},  {Txt("nfcadusuparcod"), Txt("k.p2")},
        {Txt("nfcadhorario"), Txt("k.p3")}, {Txt("nfdtemi"), Txt("k.p3")},
        {Txt("nfdtsai"), Txt("k.p3")},      {Txt("nfaltusuparcod"), Txt("null")},
        {Txt("nfalthorario"), Txt("null")}, {Txt("nfnfechave"), Txt("null")},
        {Txt("nfe_texto_xml"), Txt("null")}};
    QHash<QString, QString> nfi{
        {Txt("nfinfcod"), Txt("k.p0")},        {Txt("nfinfnum"), Txt("0")},
        {Txt("nfinfserie"), Txt("''")},        {Txt("nfinfempparcod"), Txt("k.p1")},
        {Txt("nficadusuparcod"), Txt("k.p2")}, {Txt("nficadhorario"), Txt("k.p3")},
        {Txt("nfialtusuparcod"), Txt("null")}, {Txt("nfialthorario"), Txt("null")}};
    // The header copy also clears the columns whose names start with nfs_ws_retorno, found by
    // prefix in the table's column list.
    QHash<QString, QString> semProtocolo = nf;
    for (const QString &c : ColunasCopiaOutrasNFEs(Txt("nf")))
        if (c.startsWith(QLatin1String("nfs_ws_retorno")))
            semProtocolo.insert(c, Txt("null"));
    // `k` is a one-row table carrying the new values, joined to the source rows. Duplicating
    // invoice 57 for user 42 selects the row with nfcod 57 and writes it with nfcod -42. The casts
    // give the bare parameters a type in the select list.
    const QString de = Txt("(select cast(:0 as integer) as p0, cast(:1 as integer) as p1, "
                           "cast(:2 as integer) as p2, cast(:3 as timestamp) as p3) k join %1 n "
                           "on n.%2 = :4");
    const Variant valores =
        VarArrayOf({chave, Sessao.CodigoEmpresa, Sessao.CodigoUsuario, agora, origem});
    {
        // Deleting the old work copy and both inserts share one transaction: the old rows must go
        // first to free the key, and a failed copy must not cost the user that earlier work.
        TEscopoTransacao transacao(this);
        ExcluiRascunho();
        ExecutaSQL(SQLCopiaOutrasNFEs(Txt("nf"), semProtocolo, de.arg(Txt("nf"), Txt("nfcod"))),
                   valores);
        ExecutaSQL(SQLCopiaOutrasNFEs(Txt("nfi"), nfi, de.arg(Txt("nfi"), Txt("nfinfcod"))) +
                       Txt(" order by n.nfiseq"),
                   valores);
        transacao.Confirmar();
    }
    // The rows were written straight to the database, so the datasets have to be read again.
    // Duplicada is set afterwards because Abre clears it.
    Abre(chave);
    Duplicada = true;
    Edita();
}

// Operacao must match the header's operation: it supplies nfespecie at the post, picks the
// available quantity in CarregaEmbalagem and decides which checks ValidaDigitado makes.
void TNotaOutrasNFEs::CarregaOperacao(int opnf)
{
    CarregaOpnf(opnf, Operacao);
    CarregaOpnfAtual(opnf);
}

// Defaults of a new header, dated by the server's clock. Number 0 and an empty series mean not yet
// numbered.
void TNotaOutrasNFEs::QueryNFNewRecord(TDataSet &)
{
    const QDateTime agora = DataHoraServidor();
    auto campo = [this](const char *c) -> TField & { return QueryNF->FieldByName(Txt(c)); };
    campo("nfempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    campo("nfsta").SetAsString(Txt("FT"));
    campo("nfcod").SetAsInteger(ChaveRascunho());
    campo("nfcadhorario").SetAsDateTime(agora);
    campo("nfcadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
    campo("nfdtemi").SetAsDateTime(agora);
    campo("nfdtsai").SetAsDateTime(agora);
    campo("nftipofrete").SetAsString(Txt("C"));
    campo("nftipoemissao").SetAsString(Txt("T"));
    campo("nfnum").SetAsInteger(0);
    campo("nfserie").SetAsString(QString());
    // The totals start at zero because each item is later added to or taken from the value already
    // in the field.
    for (const char *c : {"nfvlpro", "nfbcicms", "nfvlicms", "nfvl"})
        campo(c).SetAsFloat(0);
}

// Defaults of a new item, with the partner taken from the header. LancaItem then fills the key,
// sequence and typed values.
void TNotaOutrasNFEs::QueryNFINewRecord(TDataSet &)
{
    auto campo = [this](const char *c) -> TField & { return QueryNFI->FieldByName(Txt(c)); };
    campo("nfinfempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    campo("nfinfparcod").SetValue(QueryNF->FieldByName(Txt("nfparcod")).Value());
    for (const char *c :
         {"nfiqtde", "nfivl", "nfibcicms", "nfibcicmsst", "nfivlipi", "nfivloutrasdesp"})
        campo(c).SetAsFloat(0);
}

// Runs for the item being calculated, without touching the database: descriptions come from
// `descricoes_`, and a product not in it gets empty texts.
void TNotaOutrasNFEs::QueryNFICalcFields(TDataSet &)
{
    auto campo = [this](const char *c) -> TField & { return QueryNFI->FieldByName(Txt(c)); };
    const auto d = descricoes_.value(campo("nfiprocod").AsInteger());
    campo("prodes").SetAsString(d.first);
    campo("proref").SetAsString(d.second);
    // Cost times quantity times the multiplier rounded to a whole number: 2.50 x 3 x 12 gives 90.
    campo("valorTotal")
        .SetAsFloat(campo("nficustoreal").AsFloat() * campo("nfiqtde").AsFloat() *
                    std::round(campo("nfiuvemult").AsFloat()));
    // The item's share of the header's nfvl: goods 100, freight 10, IPI 5 and discount 8 give 107.
    campo("vlContabil")
        .SetAsFloat(campo("nfivl").AsFloat() + campo("nfivlfrete").AsFloat() +
                    campo("nfivlseguro").AsFloat() + campo("nfivlicmsst").AsFloat() +
                    campo("nfivlipi").AsFloat() + campo("nfivloutrasdesp").AsFloat() -
                    campo("nfivldesc").AsFloat());
}

// Compares calendar days and ignores the time of day. The first three cases refuse outright; a
// long gap between issue and exit only asks the user.
void TNotaOutrasNFEs::ChecaDatas(const QDateTime &emissao, const QDateTime &saida,
                                 const QDateTime &agora)
{
    const QDate emi = emissao.date();
    const QDate sai = saida.date();
    const QDate hoje = agora.date();
    if (sai < emi)
        throw Exception(Txt("Data de emissão não pode ser posterior à data de saída."));
    if (emi > hoje)
        throw Exception(Txt("Data de emissão não pode ser posterior à data atual."));
    if (sai > hoje)
        throw Exception(Txt("A data de saída não pode ser posterior à data atual."));
    const qint64 dias = emi.daysTo(sai);
    // With issue on the 1st, exit on the 4th passes silently, exit from the 5th to the 11th asks
    // the mild question, and from the 12th on the stronger one.
    if (dias > 3) {
        const QString pergunta =
            dias >= 11 ? Txt("A data de saída não pode exceder em mais de dez dias a data de "
                             "emissão! Deseja lançar mesmo assim?")
                       : Txt("A data de saída pode estar errada. Ela supera em três dias a data "
                             "de emissão. Deseja continuar?");
        // Any answer other than 6 ends in Abort, which stops the post without an error message.
        if (MostraMensagem(pergunta, MENS_CONFIRMACAO) != 6)
            Abort();
    }
}

// Last gate before the header enters the cache: it stamps the fields taken from the operation and
// the session, checks them, builds the commands and posts the NF-e row. An exception from a check
// cancels the post and leaves the header in editing.
void TNotaOutrasNFEs::QueryNFBeforePost(TDataSet &)
{
    auto campo = [this](const char *c) -> TField & { return QueryNF->FieldByName(Txt(c)); };
    campo("nfespecie").SetAsString(Operacao.Especie);
    campo("nfempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    campo("nfmodelo").SetAsString(Modelo);
    campo("nftipofrete").SetAsString(TipoFrete);
    if (campo("nfopnfcod").AsInteger() <= 0)
        throw Exception(Txt("Informe a operação da nota fiscal."));
    // ExcluiItemAtual switches this check off while it saves, so that removing the last item can
    // still be written.
    if (ChecaItensAoGravar && QueryNFI->IsEmpty())
        throw Exception(Txt("Informe os itens da nota fiscal."));
    // While ConfirmaItem runs, the time it read along with the product is reused, which saves
    // another trip to the server.
    ChecaDatas(campo("nfdtemi").AsDateTime(), campo("nfdtsai").AsDateTime(),
               agoraConfirmacao_.isValid() ? agoraConfirmacao_ : DataHoraServidor());
    campo("nftipoemissao").SetAsString(Txt("P"));
    // Built after the last header field is set, so the commands can take in the values assigned
    // above.
    MontaComandosGravacao(DsNF, Txt("nf"), Variant(Txt("nfcod")));
    if (QueryNFE->Active() && QueryNFE->EmEdicao())
        QueryNFE->Post();
}

// When the product is found, Locate also makes its row the current item; callers that depend on
// the cursor must allow for that.
bool TNotaOutrasNFEs::ExisteItemProduto(int produto) const
{
    return QueryNFI->Active() && QueryNFI->Locate(Txt("nfiprocod"), produto);
}

bool TNotaOutrasNFEs::LocalizaItem(int produto, int embalagem)
{
    return QueryNFI->Active() &&
           QueryNFI->Locate(Txt("nfiprocod;nfiuvecod"), VarArrayOf({produto, embalagem}));
}

// Reads a packaging with the company's stock row for the product. If either is missing, the result
// comes back with Encontrada unset.
TEmbalagemOutrasNFEs TNotaOutrasNFEs::CarregaEmbalagem(int produto, int embalagem) const
{
    TEmbalagemOutrasNFEs r;
    auto q = AbreConsultaSQL(
        Txt("Select uvecod,uvedes,trunc(") + ExprQtdeDisponivelEmbalagem() +
            Txt("),uveun,uvemult,estcustoreal,trunc(") + ExprQtdeDisponivelSemPendente() +
            Txt("), estqtdepend  from uve join est on estprocod = uveprocod where estprocod = :0 "
                "and uvecod =:1 and estempparcod =:2"),
        VarArrayOf({produto, embalagem, Sessao.CodigoEmpresa}));
    if (q->Eof())
        return r;
    r.Encontrada = true;
    r.Descricao = q->Fields(1).AsString();
    r.Unidade = q->Fields(3).AsString();
    r.Multiplicador = q->Fields(4).AsFloat();
    r.Custo = q->Fields(5).AsFloat();
    // The operation type picks the quantity offered: "AV" uses the expression without pending
    // stock, "RM" the pending stock itself, and other types the usual available quantity.
    if (Operacao.TipoOperacao == QLatin1String("AV"))
        r.QtdeDisponivel = q->Fields(6).AsFloat();
    else if (Operacao.TipoOperacao == QLatin1String("RM"))
        r.QtdeDisponivel = q->Fields(7).AsFloat();
    else
        r.QtdeDisponivel = q->Fields(2).AsFloat();
    return r;
}

// Full check of an item outside the confirmation. ConfirmaItem makes the same two checks, but
// takes the tax refusal from LeItem so that it reads the product only once.
void TNotaOutrasNFEs::ValidaItem(const TItemOutrasNFEs &item) const
{
    ValidaDigitado(item);
    const QString recusa = ConfereDadosTributacaoOutrasNFEs(
        QueryNF->FieldByName(Txt("nfopnfcod")).AsInteger(), item.Produto, Sessao.CodigoEmpresa,
        QueryNF->FieldByName(Txt("nfparcod")).AsInteger());
    if (!recusa.isEmpty())
        throw Exception(recusa);
}

// Checks that need only the typed item and the data already loaded, each raising the message for
// the user. The first failure wins.
void TNotaOutrasNFEs::ValidaDigitado(const TItemOutrasNFEs &item) const
{
    if (QueryNF->FieldByName(Txt("nfopnfcod")).AsInteger() <= 0)
        throw Exception(Txt("Informe a operação da transferência."));
    if (QueryNF->FieldByName(Txt("nfparcod")).AsInteger() <= 0)
        throw Exception(Txt("Informe a Empresa Destino."));
    const double qtde = ExtraiValor(item.Quantidade);
    if (item.Quantidade.trimmed().isEmpty() || qtde <= 0)
        throw Exception(Txt("A quantidade do item deve ser maior que zero!"));
    // Blank or non-numeric text converts to 0 and is refused like a zero.
    if (item.CSTIPI.trimmed().toInt() <= 0)
        throw Exception(Txt("Informe o CST de IPI"));
    // The test looks for a comma in the typed text, not at the value, so "2,0" is refused as well
    // as "2,5".
    if (!UsaQtdeFracionada && item.Quantidade.contains(QLatin1Char(',')))
        throw Exception(
            Txt("O sistema está configurado para utilizar somente quantidades inteiras.\n"
                "Não é permitido inserir valores fracionados!\n"
                "Se você deseja trabalhar com quantidades fracionadas vá em: \n"
                "Parâmetros -> Parâmetros, na aba Pedidos de venda e marque a opção \"usar "
                "quantidade fracionada.\" "));
    if (item.Multiplicador <= 0)
        throw Exception(Txt("O multiplicador do item deve ser maior que zero!"));
    const bool geral = StatusGeralNotaOutras(Operacao.Status);
    if (geral && Operacao.ConsistePedido && QueryNF->FieldByName(Txt("nfpccod")).AsInteger() <= 0)
        throw Exception(Txt("Informe o pedido deste item."));
    // Asking for exactly what is available passes: 10 of 10 is accepted, 11 is not.
    if (geral && qtde > item.QtdeDisponivel)
        throw Exception(Txt("A quantidade Disponível é menor que a quantidade informada!"));
}

TNotaOutrasNFEs::TLeituraItem TNotaOutrasNFEs::LeItem(int produto) const
{
    // The tax-data check's row beside the product's own columns: a product with no tax row
    // still gives its row (`achou` null), one that does not exist gives none.
    static const QString sql =
        Txt("select c.*, pro.prodes, pro.proref, p.uvecod, p.uvedes, p.uveun, p.uvemult, "
            "pro.prouvenf, now() as agora from pro left join lateral (") +
        SQLConfereDadosTributacaoOutrasNFEs() +
        Txt(") c on true left join lateral (select uvecod, uvedes, uveun, uvemult from uve "
            "where uvetipo = 'P' and uveprocod = pro.procod order by uvecod limit 1) p on true "
            "where pro.procod = :0");
    // The values are, in order, product, company, partner and operation. The outer query uses only
    // :0; the others are there for the embedded tax check, so this order has to follow its
    // numbering.
    auto q =
        AbreConsultaPreparada(sql, VarArrayOf({produto, Sessao.CodigoEmpresa,
                                               QueryNF->FieldByName(Txt("nfparcod")).Value(),
                                               QueryNF->FieldByName(Txt("nfopnfcod")).Value()}));
    TLeituraItem l;
    // Taken before the test for an empty result, so the refusal is also worked out for a product
    // that does not exist.
    l.Recusa = RecusaDadosTributacaoOutrasNFEs(*q);
    if (q->IsEmpty())
        return l;
    l.Descricao = q->FieldByName(Txt("prodes")).AsString();
    l.Referencia = q->FieldByName(Txt("proref")).AsString();
    l.TemEmbalagemP = !q->FieldByName(Txt("uvecod")).IsNull();
    // LancaItem copies these five values by position into its own column list; the two lists must
    // keep the same order.
    const char *const p[] = {"uvecod", "uvedes", "uveun", "uvemult", "prouvenf"};
    for (int i = 0; i < 5; ++i)
        l.EmbalagemP[i] = q->FieldByName(Txt(p[i])).Value();
    l.Agora = q->FieldByName(Txt("agora")).AsDateTime();
    return l;
}

// Takes the current item out of the header and running totals. It must run before the item is
// edited or deleted, while the row still holds the amounts that were added.
void TNotaOutrasNFEs::TiraDosTotais()
{
    auto nf = [this](const char *c) -> TField & { return QueryNF->FieldByName(Txt(c)); };
    auto nfi = [this](const char *c) { return QueryNFI->FieldByName(Txt(c)).AsFloat(); };
    nf("nfvlpro").SetAsFloat(EscalaNotaOutras4(nf("nfvlpro").AsFloat() - nfi("nfivl")));
    nf("nfbcicms").SetAsFloat(EscalaNotaOutras4(nf("nfbcicms").AsFloat() - nfi("nfibcicms")));
    nf("nfvlicms").SetAsFloat(EscalaNotaOutras4(nf("nfvlicms").AsFloat() - nfi("nfivlicms")));
    nf("nfvl").SetAsFloat(EscalaNotaOutras2(nf("nfvl").AsFloat() - nfi("vlContabil")));
    QtdeItens -= 1;
    ValorTotal -= nfi("valorTotal");
}

// Counterpart of TiraDosTotais, run after the item's post so that the calculated fields reflect
// the new values. Replacing an item of 60 by one of 75 takes nfvlpro from 150 to 90 and then to
// 165.
void TNotaOutrasNFEs::SomaAosTotais()
{
    auto nf = [this](const char *c) -> TField & { return QueryNF->FieldByName(Txt(c)); };
    auto nfi = [this](const char *c) { return QueryNFI->FieldByName(Txt(c)).AsFloat(); };
    nf("nfvlpro").SetAsFloat(EscalaNotaOutras4(nf("nfvlpro").AsFloat() + nfi("nfivl")));
    nf("nfbcicms").SetAsFloat(EscalaNotaOutras4(nf("nfbcicms").AsFloat() + nfi("nfibcicms")));
    nf("nfvlicms").SetAsFloat(EscalaNotaOutras4(nf("nfvlicms").AsFloat() + nfi("nfivlicms")));
    nf("nfvl").SetAsFloat(EscalaNotaOutras2(nf("nfvl").AsFloat() + nfi("vlContabil")));
    QtdeItens += 1;
    ValorTotal += nfi("valorTotal");
}

void TNotaOutrasNFEs::RecontaTotais()
{
    QtdeItens = 0;
    ValorTotal = 0;
    if (!QueryNFI->Active())
        return;
    // The walk moves the current item, so the position is remembered and restored if it is still
    // valid.
    const TBookmark marca = QueryNFI->Bookmark();
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        QtdeItens += 1;
        ValorTotal += QueryNFI->FieldByName(Txt("valorTotal")).AsFloat();
    }
    if (QueryNFI->BookmarkValid(marca))
        QueryNFI->GotoBookmark(marca);
}

// Reads the product itself and does not look at the refusal in that reading; checking the item
// first is up to the caller.
void TNotaOutrasNFEs::LancaItem(const TItemOutrasNFEs &item)
{
    LancaItem(item, LeItem(item.Produto));
}

// Writes the item to the cache and updates the totals; nothing reaches the database until
// AplicaRascunho.
void TNotaOutrasNFEs::LancaItem(const TItemOutrasNFEs &item, const TLeituraItem &leitura)
{
    if (!EmEdicao())
        QueryNF->Edit();
    // Must come before the item's fields are set, since the calculated description is looked up
    // here.
    descricoes_.insert(item.Produto, {leitura.Descricao, leitura.Referencia});
    const QDateTime &agora = leitura.Agora;
    // An invoice holds one item per product, whatever the packaging: launching 3 boxes of product
    // 7 and then 5 units of it leaves a single item of 5 units. The old amounts leave the totals
    // before the row changes.
    if (QueryNFI->Locate(Txt("nfiprocod"), item.Produto)) {
        TiraDosTotais();
        QueryNFI->Edit();
    } else {
        // The next sequence is the highest in use plus one, so items 1 and 3 are followed by 4 and
        // a gap left by a deletion is not filled.
        int seq = 0;
        for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next())
            seq = std::max(seq, QueryNFI->FieldByName(Txt("nfiseq")).AsInteger());
        QueryNFI->Append();
        QueryNFI->FieldByName(Txt("nfiseq")).SetAsInteger(seq + 1);
        QueryNFI->FieldByName(Txt("nficadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        QueryNFI->FieldByName(Txt("nficadhorario")).SetAsDateTime(agora);
    }
    auto campo = [this](const char *c) -> TField & { return QueryNFI->FieldByName(Txt(c)); };
    const double qtde = ExtraiValor(item.Quantidade);
    const double mult = item.Multiplicador;
    const double valor = EscalaNotaOutras4(item.Valor);
    campo("nfinfcod").SetValue(QueryNF->FieldByName(Txt("nfcod")).Value());
    campo("nfinfempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    campo("nfialtusuparcod").SetAsInteger(Sessao.CodigoUsuario);
    campo("nfialthorario").SetAsDateTime(agora);
    campo("nfiforparcod").SetValue(QueryNF->FieldByName(Txt("nfparcod")).Value());
    campo("nfiprocod").SetAsInteger(item.Produto);
    campo("nfiuvecod").SetAsInteger(item.Embalagem);
    campo("nfiuvedes").SetAsString(item.DescricaoEmbalagem);
    campo("nfiuveun").SetAsString(item.Unidade);
    campo("nfiqtde").SetAsFloat(qtde);
    campo("nfiuvemult").SetAsFloat(mult);
    campo("nficustoreal").SetAsFloat(valor);
    campo("nficustocompra").SetAsFloat(valor);
    if (item.CFOP > 0)
        campo("nficfopcod").SetAsInteger(item.CFOP);
    else
        campo("nficfopcod").SetValue(Variant::Null());
    campo("nficstipicod").SetAsString(item.CSTIPI.trimmed());
    // The tax columns arrive as name and value pairs. They must be set before the next two lines,
    // which copy the ICMS bases into the FCP ones.
    for (const auto &[coluna, v] : item.Tributos)
        QueryNFI->FieldByName(coluna).SetValue(v);
    campo("nfibcfcp").SetValue(campo("nfibcicms").Value());
    campo("nfibcfcpst").SetValue(campo("nfibcicmsst").Value());
    campo("nfiinfadprod").SetAsString(item.InfAdicional);

    if (leitura.TemEmbalagemP) {
        // Same order as the list in LeItem: code, description, unit, multiplier and prouvenf of
        // the product's "P" packaging.
        const char *const colunas[] = {"nfipuvecod", "nfipuvedes", "nfipuveun", "nfipuvemult",
                                       "nfiuvenf"};
        for (int i = 0; i < 5; ++i)
            campo(colunas[i]).SetValue(leitura.EmbalagemP[i]);
        campo("nfipqtde").SetAsFloat(qtde * mult);
    }

    // `valor` is the price of one base unit. With 2.50, multiplier 12 and quantity 3, nfivlunit is
    // 30, nfivl is 90 and nfipvlunit stays 2.50.
    campo("nfivl").SetAsFloat(EscalaNotaOutras4(mult * valor * qtde));
    campo("nfivlunit").SetAsFloat(EscalaNotaOutras4(mult * valor));
    campo("nfivltabunit").SetAsFloat(EscalaNotaOutras4(mult * valor));
    campo("nfipvlunit").SetAsFloat(valor);
    campo("nfipvltabunit").SetAsFloat(valor);
    campo("nfivldesc").SetAsFloat(0);
    campo("nfivldespnrat").SetAsFloat(0);
    QueryNFI->Post();
    SomaAosTotais();
}

// Posts the header, sends the pending header and item changes in one batch and returns to editing.
// The cache is marked as written only after the transaction is confirmed, so a failure leaves the
// changes pending.
void TNotaOutrasNFEs::AplicaRascunho()
{
    auto campo = [this](const char *c) -> TField & { return QueryNF->FieldByName(Txt(c)); };
    if (!EmEdicao())
        QueryNF->Edit();
    const QDateTime cadastro = campo("nfcadhorario").AsDateTime();
    // Issue date and exit time are derived from the registration time at each write: an invoice
    // registered on the 10th at 14:35 gets the 10th at midnight and 14:35.
    campo("nfdtemi").SetAsDateTime(QDateTime(cadastro.date(), QTime(0, 0)));
    campo("nfhrsai").SetValue(Variant(cadastro.time()));
    if (campo("nfnum").AsInteger() <= 0) {
        campo("nfnum").SetAsInteger(0);
        campo("nfserie").SetAsString(QString());
    }
    // Runs QueryNFBeforePost, so a refused check stops here, before anything is sent.
    QueryNF->Post();

    // Must be read before CommitUpdates, which ends the row's inserted state. It is true only for
    // the first write of a new work copy; later writes update the row.
    const bool novoRascunho =
        QueryNF->UpdateStatus() == usInserted && campo("nfcod").AsInteger() == ChaveRascunho();
    const QString obs = campo("nfobs").AsString();
    {
        // one round trip: the leftover's deletion, the header, its observation, the items
        TEscopoTransacao transacao(this);
        TCommandBatch lote(dbvux());
        // Goes first in the batch, or the insert would collide with the leftover's key. On later
        // writes this delete would remove the items already stored.
        if (novoRascunho) // the user's leftover is replaced by the new invoice
            lote.Add(Txt("delete from nf where nfcod = :0"), ChaveRascunho());
        QueryNF->AddUpdatesTo(lote);
        // Follows the header's own command, so the row already exists when the invoice is new. An
        // empty observation is stored as null.
        if (obs != obsGravada_)
            lote.Add(Txt("update nf set nfobs = :0 where nfcod = :1"),
                     VarArrayOf(
                         {obs.isEmpty() ? Variant::Null() : Variant(obs), campo("nfcod").Value()}));
        if (QueryNFI->UpdatesPending())
            QueryNFI->AddUpdatesTo(lote);
        lote.Execute();
        transacao.Confirmar();
    }
    obsGravada_ = obs;
    QueryNF->CommitUpdates();
    QueryNFI->CommitUpdates();
    // Entry goes on after each write, so header and NF-e row return to editing.
    QueryNF->Edit();
    if (QueryNFE->Active() && !QueryNFE->IsEmpty() && !QueryNFE->EmEdicao())
        QueryNFE->Edit();
}

void TNotaOutrasNFEs::GravaRascunho()
{
    AplicaRascunho();
}

// Runs an action that changes items and totals, and undoes its effect in memory if it throws. The
// header is not cancelled, which would lose what the user typed there; only its four totals are
// put back.
void TNotaOutrasNFEs::DesfazEmFalha(const std::function<void()> &acao)
{
    auto nf = [this](const char *c) -> TField & { return QueryNF->FieldByName(Txt(c)); };
    const char *const totais[] = {"nfvlpro", "nfbcicms", "nfvlicms", "nfvl"};
    double antes[4];
    for (int i = 0; i < 4; ++i)
        antes[i] = nf(totais[i]).AsFloat();
    const double valorTotal = ValorTotal;
    const int qtdeItens = QtdeItens;
    try {
        acao();
    } catch (...) {
        if (QueryNFI->EmEdicao())
            QueryNFI->Cancel();
        // Returns the items to the last written state. It drops all pending item changes, not just
        // those of the action, so earlier ones should already have been written.
        QueryNFI->CancelUpdates();
        // The action may have failed after the header's post, and the totals can only be set while
        // it is being edited.
        if (!EmEdicao())
            QueryNF->Edit();
        for (int i = 0; i < 4; ++i)
            nf(totais[i]).SetAsFloat(antes[i]);
        ValorTotal = valorTotal;
        QtdeItens = qtdeItens;
        throw;
    }
}

// Validates, launches and writes one item. The checks on typed data come first, so an incomplete
// item is refused without reading the product.
void TNotaOutrasNFEs::ConfirmaItem(const TItemOutrasNFEs &item)
{
    ValidaDigitado(item);
    // the tax check, the product's columns and the time in one read, its time the header's too
    const TLeituraItem leitura = LeItem(item.Produto);
    if (!leitura.Recusa.isEmpty())
        throw Exception(leitura.Recusa);
    agoraConfirmacao_ = leitura.Agora;
    try {
        DesfazEmFalha([&] {
            LancaItem(item, leitura);
            GravaRascunho();
        });
    } catch (...) {
        // Cleared on failure as well as on success; otherwise a later post would check its dates
        // against this old time.
        agoraConfirmacao_ = QDateTime();
        throw;
    }
    agoraConfirmacao_ = QDateTime();
}

// Removes the current item and writes the work copy at once; with no items it does nothing.
void TNotaOutrasNFEs::ExcluiItemAtual()
{
    if (!QueryNFI->Active() || QueryNFI->IsEmpty())
        return;
    if (!EmEdicao())
        QueryNF->Edit();
    DesfazEmFalha([this] {
        // Reads the amounts from the current row, so it has to precede the delete.
        TiraDosTotais();
        QueryNFI->Delete();
        ChecaItensAoGravar = false;
        try {
            GravaRascunho();
        } catch (...) {
            // Put back before the exception goes on, or later posts would accept an invoice
            // without items.
            ChecaItensAoGravar = true;
            throw;
        }
        ChecaItensAoGravar = true;
    });
}
