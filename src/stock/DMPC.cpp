/*
 * Holds a purchase order, its items and its instalments in three cached datasets and writes them
 * in one transaction together with the stock recalculation. Scrolling the order reopens both
 * details and remembers the products and the last change as loaded. Gravar compares that moment
 * with the locked row and sends the old and new products to the stock function; a flag keeps the
 * details from being reloaded meanwhile. Order totals are moved item by item, and the instalments
 * are spread from them. Exclui marks the order instead of deleting rows.
 */
#include "stock/DMPC.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/text/Valores.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "sales/ParecerDesconto.h"
#include "stock/ParcelamentoPlano.h"

#include <algorithm>

namespace {

// The columns the update objects write: every column of the table except the observation and
// action of the header and the second names of the column pairs.
const char *const CamposPC[] = {
    "pccod",         "pcempparcod",    "pcsta",        "pcforparcod",    "pcrepparcod",
    "pcopnfcod",     "pcplpgcod",      "pctccod",      "pccol",          "pcvltotal",
    "pcdtprog",      "pctipofrete",    "pcqtdedias",   "pcvlfrete",      "pcvlst",
    "pcvlipi",       "pcvloutrasdesp", "pcvldespforn", "pcvldesc",       "pcvlicms",
    "pcvlpiscofins", "pccadusuparcod", "pccadhorario", "pcaltusuparcod", "pcalthorario"};

// These names become both columns and parameters, so they must match fields of QueryPCI. The
// product description, weight and IPI total of its select are computed or joined, and so stay out
// of the list.
const char *const CamposPCI[] = {"pcipcempparcod",
                                 "pcipccod",
                                 "pciseq",
                                 "pciprocod",
                                 "pciuvecod",
                                 "pciuvedes",
                                 "pciuveun",
                                 "pciuvemult",
                                 "pcimultentr",
                                 "pciqtde",
                                 "pciqtdeent",
                                 "pcivl",
                                 "pcivlun",
                                 "pcipercdesc",
                                 "pcivldesc",
                                 "pcivlundesc",
                                 "pcipercipi",
                                 "pcivlipi",
                                 "pcivlunipi",
                                 "pciperccredicms",
                                 "pcivlcredicms",
                                 "pcivluncredicms",
                                 "pcipercst",
                                 "pcivlst",
                                 "pcivlunst",
                                 "pcipercfrete",
                                 "pcivlfrete",
                                 "pcivlunfrete",
                                 "pcipercoutrasdesp",
                                 "pcivloutrasdesp",
                                 "pcivlunoutrasdesp",
                                 "pcipercoutrasdespforn",
                                 "pcivloutrasdespforn",
                                 "pcivlunoutrasdespforn",
                                 "pciperccredpiscofins",
                                 "pcivlcredpiscofins",
                                 "pcivluncredpiscofins",
                                 "pcicustocompra",
                                 "pcicustoreal",
                                 "pcivlvensug",
                                 "pcicadusuparcod",
                                 "pcicadhorario",
                                 "pcialtusuparcod",
                                 "pcialthorario",
                                 "pciacao"};

// The description tcdes comes from the joined table and is left out; GravaParcela sets it just for
// display.
const char *const CamposPCPg[] = {"pcpgpcempparcod", "pcpgpccod", "pcpgcod",
                                  "pcpgtccod",       "pcpgvl",    "pcpgdtvenc"};

// An update object over `tabela` writing `campos`, keyed by `chave` (the :OLD_ values).
template <size_t N>
TUpdateSQL *CriaAtualizacaoPC(QObject *dono, const char *nome, const char *tabela,
                              const char *const (&campos)[N], const QStringList &chave)
{
    // From one list of names come the three statements. For pcpg the update reads "update pcpg set
    // pcpgpcempparcod = :pcpgpcempparcod, ... where pcpgpccod = :OLD_pcpgpccod and pcpgcod =
    // :OLD_pcpgcod". The names enter the SQL text as they are, so pass fixed identifiers and never
    // typed text.
    QStringList nomes, valores, atribuicoes, condicoes;
    for (const char *c : campos) {
        const QString n = QString::fromLatin1(c);
        nomes << n;
        valores << QLatin1Char(':') + n;
        atribuicoes << n + QStringLiteral(" = :") + n;
    }
    // The key is matched by its loaded values because the set list also writes the key columns;
    // with the new values, an item whose product changed would not be found.
    for (const QString &k : chave)
        condicoes << k + QStringLiteral(" = :OLD_") + k;
    const QString t = QString::fromLatin1(tabela);
    const QString onde = QStringLiteral(" where ") + condicoes.join(QStringLiteral(" and "));
    auto *u = new TUpdateSQL(dono);
    u->setObjectName(QString::fromLatin1(nome));
    u->InsertSQL().SetText(QStringLiteral("insert into ") + t + QStringLiteral(" (") +
                           nomes.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                           valores.join(QLatin1Char(',')) + QLatin1Char(')'));
    u->ModifySQL().SetText(QStringLiteral("update ") + t + QStringLiteral(" set ") +
                           atribuicoes.join(QStringLiteral(", ")) + onde);
    u->DeleteSQL().SetText(QStringLiteral("delete from ") + t + onde);
    return u;
}

// The SQL must number its parameters from :0, as the callers bind them by position. Edits remain
// in the cache until a batch writes them.
TQuery *CriaQueryPC(QObject *dono, const char *nome, const QString &sql)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SQL().SetText(sql);
    q->SetCachedUpdates(true);
    return q;
}

TDataSource *CriaFontePC(QObject *dono, const char *nome, TDataSet *dataSet)
{
    auto *d = new TDataSource(dono);
    d->setObjectName(QString::fromLatin1(nome));
    d->SetDataSet(dataSet);
    return d;
}

// The cast is needed because the field lookup is not const; the value is just read, which lets
// const methods use it.
double ValorPC(const TDataSet *q, const char *campo)
{
    return const_cast<TDataSet *>(q)->FieldByName(QString::fromLatin1(campo)).AsFloat();
}

} // namespace

TDMPC::TDMPC(QObject *parent) : QObject(parent)
{
    // The left joins keep an order without items, with weight 0. Weight is gross unit weight times
    // quantity times multiplier: 0.5 with 10 units of 12 gives 60. Grouping by pccod alone while
    // selecting pc.* relies on it being the primary key.
    QueryPC = CriaQueryPC(
        this, "QueryPC",
        QStringLiteral("select pc.*, coalesce(sum(coalesce(uvepesobruto,0) * (coalesce(pciqtde,0) "
                       "* coalesce(pciuvemult,0))),0) as pesototal from pc left join pci on "
                       "pcipccod = pccod left join pro on procod = pciprocod left join uve on "
                       "uveprocod = pciprocod and uvecod = pciuvecod where pccod=:0 group by "
                       "pc.pccod"));
    // Declared in the order the required-field check names them.
    struct TCampoPC
    {
        const char *nome;
        TFieldType tipo;
        // Length of a string field; the other types pass 0.
        int tamanho;
        const char *rotulo;
    };
    for (const TCampoPC &c :
         {TCampoPC{"pccod", ftInteger, 0, "Pedido"}, TCampoPC{"pcsta", ftString, 2, "Status"},
          TCampoPC{"pcforparcod", ftInteger, 0, "Fornecedor"},
          TCampoPC{"pcopnfcod", ftInteger, 0, "Operação"},
          TCampoPC{"pcplpgcod", ftInteger, 0, "Plano"},
          TCampoPC{"pctccod", ftInteger, 0, "Cobrança"},
          TCampoPC{"pcvltotal", ftFloat, 0, "Vl Total"},
          TCampoPC{"pcdtprog", ftDate, 0, "Dt Programação"}}) {
        TField &f = QueryPC->AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        f.SetDisplayLabel(QString::fromUtf8(c.rotulo));
        // The number is exempt because it is still 0 when the check runs in QueryPCBeforePost.
        f.SetRequired(QLatin1String(c.nome) != QLatin1String("pccod"));
    }
    QueryPC->FieldByName(QStringLiteral("pcvltotal")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    for (const char *c : {"pcvlfrete", "pcvlst", "pcvlipi", "pcvloutrasdesp", "pcvldespforn",
                          "pcvldesc", "pcvlicms", "pcvlpiscofins"})
        QueryPC->AddField(QString::fromLatin1(c), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // Not a column of pc: the select computes it on opening, and MoveTotaisItem then keeps it
    // current in memory.
    QueryPC->AddField(QStringLiteral("pesototal"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.000"));
    UsPC = CriaAtualizacaoPC(this, "UsPC", "pc", CamposPC, {QStringLiteral("pccod")});
    QueryPC->SetUpdateObject(UsPC);
    DsPC = CriaFontePC(this, "DsPC", QueryPC);
    // Typing in a bound control does not start an edit of the order; code has to call Edit, as
    // MoveTotaisItem does.
    DsPC->SetAutoEdit(false);

    // The inner join on pro drops an item whose product no longer exists, while a missing unit
    // just gives weight 0. IPI total example: 3 units at 10.00 with 5 percent give 1.50. The cast
    // is there because PostgreSQL rounds to a number of decimals only for numeric.
    QueryPCI = CriaQueryPC(
        this, "QueryPCI",
        QStringLiteral("select pci.*, prodes, coalesce(uvepesobruto,0) * (coalesce(pciqtde,0) * "
                       "coalesce(pciuvemult,0)) as pesototal, ROUND(cast((pciqtde * pcivl) * "
                       "(pcipercipi / 100) as numeric), 2) as pcivlipitotal from pci join pro on "
                       "procod = pciprocod left join uve on uveprocod = pciprocod and uvecod = "
                       "pciuvecod where (pcipccod= :0) order by pciseq, pciprocod"));
    QueryPCI->AddCalcField(QStringLiteral("vltotal"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Vl. Total"));
    // Order and product identify an item; the sequence pciseq serves for sorting and is not part
    // of the key.
    USPCI = CriaAtualizacaoPC(this, "USPCI", "pci", CamposPCI,
                              {QStringLiteral("pcipccod"), QStringLiteral("pciprocod")});
    QueryPCI->SetUpdateObject(USPCI);
    DsPCI = CriaFontePC(this, "DsPCI", QueryPCI);

    // The order by pcpgcod matters beyond display: GeraParcelasPlano trims surplus instalments
    // from the last row backwards.
    QueryPCPg = CriaQueryPC(this, "QueryPCPg",
                            QStringLiteral("Select pcpg.*,tcdes from pcpg left join tc on tccod = "
                                           "pcpgtccod Where pcpgpccod = :0 order by pcpgcod"));
    QueryPCPg->AddField(QStringLiteral("pcpgvl"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    UsPCPg = CriaAtualizacaoPC(this, "UsPCPg", "pcpg", CamposPCPg,
                               {QStringLiteral("pcpgpccod"), QStringLiteral("pcpgcod")});
    QueryPCPg->SetUpdateObject(UsPCPg);
    DsPCPg = CriaFontePC(this, "DsPCPg", QueryPCPg);

    QueryPC->OnNewRecord = {this, &TDMPC::QueryPCNewRecord};
    QueryPC->BeforePost = {this, &TDMPC::QueryPCBeforePost};
    QueryPC->AfterScroll = {this, &TDMPC::QueryPCAfterScroll};
    QueryPCI->OnNewRecord = {this, &TDMPC::QueryPCINewRecord};
    QueryPCI->OnCalcFields = {this, &TDMPC::QueryPCICalcFields};
    QueryPCPg->OnNewRecord = {this, &TDMPC::QueryPCPgNewRecord};
    DataModuleCreate(this);
}

// The datasets, update objects and data sources were created with this object as owner, so there
// is nothing to release here.
TDMPC::~TDMPC() = default;

void TDMPC::DataModuleCreate(QObject *)
{
    // Several screens may each own one.
    setObjectName(QString());
}

void TDMPC::QueryPCNewRecord(TDataSet &d)
{
    // One moment serves both the entry and the scheduled date, so an order left at its defaults
    // passes the date check of QueryPCBeforePost.
    const QDateTime agora = DataHoraServidor();
    d.FieldByName(QStringLiteral("pctipofrete")).SetAsString(QStringLiteral("F"));
    d.FieldByName(QStringLiteral("pcempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    d.FieldByName(QStringLiteral("pcdtprog")).SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("pccadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    d.FieldByName(QStringLiteral("pccadhorario")).SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("pcsta")).SetAsString(QStringLiteral("AA"));
    d.FieldByName(QStringLiteral("pccod")).SetAsInteger(0);
    // MoveTotaisItem adds to these fields, so they start from zero.
    for (const char *c : {"pcvltotal", "pcvlfrete", "pcvlst", "pcvlipi", "pcvloutrasdesp",
                          "pcvldespforn", "pcvldesc", "pcvlicms", "pcvlpiscofins", "pesototal"})
        d.FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
    // Runs after the defaults, so the screen's callback can replace them.
    if (AoNovoPedido)
        AoNovoPedido();
}

// Fields, dates and items are checked before nextval, because a number drawn from a sequence is
// not returned when the post is refused.
void TDMPC::QueryPCBeforePost(TDataSet &d)
{
    VerificaCamposObrigatorios(*DsPC);
    // Compares days without the time: an order entered at 15:00 may be scheduled for midnight of
    // the same day.
    if (d.FieldByName(QStringLiteral("pccadhorario")).AsDateTime().date() >
        d.FieldByName(QStringLiteral("pcdtprog")).AsDateTime().date())
        throw Exception(QStringLiteral("A data de programação para entrega não pode ser anterior à "
                                       "data de lançamento do pedido."));
    if (!QueryPCI->Active() || QueryPCI->IsEmpty())
        throw Exception(QStringLiteral("Informe os itens de pedido."));
    const QDateTime agora = DataHoraServidor();
    // An inserted order takes its number and entry stamp now, replacing the defaults. If a save
    // fails and the order is edited again, the state is no longer dsInsert, so it keeps the number
    // already drawn and gets a change stamp instead.
    if (d.State() == dsInsert) {
        d.FieldByName(QStringLiteral("pccod"))
            .SetValue(RetornaValorSQL(QStringLiteral("Select nextval('pc_pccod_seq')")));
        d.FieldByName(QStringLiteral("pccadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        d.FieldByName(QStringLiteral("pccadhorario")).SetAsDateTime(agora);
    } else {
        d.FieldByName(QStringLiteral("pcaltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        d.FieldByName(QStringLiteral("pcalthorario")).SetAsDateTime(agora);
    }
}

// Opens items and instalments on the current order, or on 0 when there is none, and then takes the
// two snapshots that Gravar needs. It must run after each load and each save, or the next save
// would compare against old data.
void TDMPC::ReabreDetalhes()
{
    const int pccod = QueryPC->Active() && !QueryPC->IsEmpty()
                          ? QueryPC->FieldByName(QStringLiteral("pccod")).AsInteger()
                          : 0;
    for (TQuery *q : {QueryPCI, QueryPCPg}) {
        q->Close();
        q->Params()[0].SetAsInteger(pccod);
        q->Open();
    }
    // Remembered so that a product removed later still has its stock figures recalculated.
    produtosCarregados_ = ProdutosDoPedido();
    alteracaoCarregada_ = pccod > 0 && QueryPC->UpdateStatus() != usInserted
                              ? QueryPC->FieldByName(QStringLiteral("pcalthorario")).AsDateTime()
                              : QDateTime();
    // An order never changed has a null moment; leaving the snapshot invalid makes Gravar bind
    // null, which then matches the null in the table.
    if (pccod > 0 && QueryPC->FieldByName(QStringLiteral("pcalthorario")).IsNull())
        alteracaoCarregada_ = QDateTime();
}

void TDMPC::QueryPCAfterScroll(TDataSet &)
{
    // Gravar posts the order while the details still hold unsaved rows; reopening them at that
    // point would lose those rows.
    if (!gravando_)
        ReabreDetalhes();
}

void TDMPC::QueryPCINewRecord(TDataSet &d)
{
    // Just the company is copied. The order may have no number yet, so Gravar fills pcipccod
    // later.
    d.FieldByName(QStringLiteral("pcipcempparcod"))
        .SetValue(QueryPC->FieldByName(QStringLiteral("pcempparcod")).Value());
}

void TDMPC::QueryPCPgNewRecord(TDataSet &d)
{
    d.FieldByName(QStringLiteral("pcpgpcempparcod"))
        .SetValue(QueryPC->FieldByName(QStringLiteral("pcempparcod")).Value());
}

void TDMPC::QueryPCICalcFields(TDataSet &d)
{
    // The multiplier is a condition and not a factor: 4 units at 2.50 give 10.00 whether it is 1
    // or 12. Without a positive multiplier no total is set.
    if (d.FieldByName(QStringLiteral("pciuvemult")).AsFloat() > 0)
        d.FieldByName(QStringLiteral("vltotal"))
            .SetAsFloat(d.FieldByName(QStringLiteral("pcivl")).AsFloat() *
                        d.FieldByName(QStringLiteral("pciqtde")).AsFloat());
}

// The details are not opened here; they follow through QueryPCAfterScroll.
void TDMPC::AbrePedido(int pccod)
{
    QueryPC->Close();
    QueryPC->Params()[0].SetAsInteger(pccod);
    QueryPC->Open();
}

// Products plus IPI alone, without freight, ST or other expenses: 1000.00 and 50.00 give 1050.00.
// Rounding removes the residue left by adding and subtracting doubles in MoveTotaisItem.
double TDMPC::ValorAPagar() const
{
    return ArredondaDuasCasas(ValorPC(QueryPC, "pcvltotal") + ValorPC(QueryPC, "pcvlipi"));
}

// Walks the cached rows, unsaved ones included, and puts the cursor back where it was. The sum is
// not rounded, so round it before comparing it with ValorAPagar.
double TDMPC::SomaParcelas() const
{
    double soma = 0;
    if (!QueryPCPg->Active() || QueryPCPg->IsEmpty())
        return soma;
    const TBookmark marca = QueryPCPg->GetBookmark();
    QueryPCPg->DisableControls();
    for (QueryPCPg->First(); !QueryPCPg->Eof(); QueryPCPg->Next())
        soma += QueryPCPg->FieldByName(QStringLiteral("pcpgvl")).AsFloat();
    QueryPCPg->GotoBookmark(marca);
    QueryPCPg->EnableControls();
    return soma;
}

// Writes the instalment with this number, replacing it if present, so repeating a call does not
// duplicate it. A new row has no order number until Gravar fills it.
void TDMPC::GravaParcela(int numero, int tipoCobranca, const QDate &vencimento, double valor,
                         const QString &descricaoCobranca)
{
    if (QueryPCPg->Locate(QStringLiteral("pcpgcod"), Variant(numero)))
        QueryPCPg->Edit();
    else
        QueryPCPg->Append();
    QueryPCPg->FieldByName(QStringLiteral("pcpgcod")).SetAsInteger(numero);
    QueryPCPg->FieldByName(QStringLiteral("pcpgtccod")).SetAsInteger(tipoCobranca);
    QueryPCPg->FieldByName(QStringLiteral("tcdes")).SetAsString(descricaoCobranca);
    QueryPCPg->FieldByName(QStringLiteral("pcpgvl")).SetAsFloat(valor);
    QueryPCPg->FieldByName(QStringLiteral("pcpgdtvenc")).SetAsDateTime(QDateTime(vencimento, {}));
    QueryPCPg->Post();
}

void TDMPC::GeraParcelasPlano(const QString &descricaoCobranca)
{
    // Without a positive total nothing is spread, and the existing instalments stay as they are.
    if (ValorPC(QueryPC, "pcvltotal") <= 0)
        return;
    // The payable amount is products plus IPI, spread by the plan.
    TParcelamentoPlano plano(QueryPC->FieldByName(QStringLiteral("pcplpgcod")).AsInteger(),
                             ValorAPagar());
    // Reopens on the order number ReabreDetalhes last bound, so the plan is laid over the stored
    // instalments.
    QueryPCPg->Close();
    QueryPCPg->Open();
    const int tipoCobranca = QueryPC->FieldByName(QStringLiteral("pctccod")).AsInteger();
    for (const auto &p : plano.Parcelas)
        GravaParcela(p->Numero, tipoCobranca, p->Vencimento.date(), p->Valor, descricaoCobranca);
    // Instalments beyond the plan's count would make the sum differ from the plan's total for
    // good: they go.
    QueryPCPg->Last();
    // Rows are sorted by number, so the loop may stop at the first one within the plan: with 5
    // rows and a plan of 3, it removes 5, then 4. The empty test comes first because there may be
    // no row to read.
    while (!QueryPCPg->IsEmpty() &&
           QueryPCPg->FieldByName(QStringLiteral("pcpgcod")).AsInteger() > plano.Quantidade)
        QueryPCPg->Delete();
    QueryPCPg->First();
}

namespace {

// The purchase order totals and the item's columns that contribute to each.
const std::pair<const char *, const char *> TotaisItemPC[] = {
    {"pcvltotal", "pcivl"},
    {"pcvlfrete", "pcivlfrete"},
    {"pcvlipi", "pcivlipi"},
    {"pcvlst", "pcivlst"},
    {"pcvloutrasdesp", "pcivloutrasdesp"},
    {"pcvldespforn", "pcivloutrasdespforn"},
    {"pcvldesc", "pcivldesc"},
    {"pcvlicms", "pcivlcredicms"},
    {"pcvlpiscofins", "pcivlcredpiscofins"}};

} // namespace

// Adds (1) or takes away (-1) the current item's share of the order totals. Item amounts are per
// unit: quantity 3 with pcivl 10.00 and pcivlipi 0.50 moves pcvltotal by 30.00 and pcvlipi by
// 1.50. To change an item, call it with -1 on the old values and with 1 on the new ones. The order
// is left in edit, and Gravar posts it.
void TDMPC::MoveTotaisItem(double sinal)
{
    if (!QueryPC->EmEdicao())
        QueryPC->Edit();
    const double qtde = QueryPCI->FieldByName(QStringLiteral("pciqtde")).AsFloat();
    for (const auto &[total, coluna] : TotaisItemPC) {
        TField &f = QueryPC->FieldByName(QString::fromLatin1(total));
        f.SetAsFloat(f.AsFloat() +
                     sinal * QueryPCI->FieldByName(QString::fromLatin1(coluna)).AsFloat() * qtde);
    }
    TField &peso = QueryPC->FieldByName(QStringLiteral("pesototal"));
    // The item's weight already includes the quantity, so it is not multiplied again.
    peso.SetAsFloat(peso.AsFloat() +
                    sinal * QueryPCI->FieldByName(QStringLiteral("pesototal")).AsFloat());
}

void TDMPC::RemoveItem()
{
    if (!QueryPCI->Active() || QueryPCI->IsEmpty())
        return;
    // Must come before Delete, which moves the cursor off the item whose values are needed.
    MoveTotaisItem(-1);
    QueryPCI->Delete();
}

// Gives the products sorted and without repeats, so rows 9, 4, 9 return 4, 9. The cursor returns
// to its row.
std::vector<int> TDMPC::ProdutosDoPedido() const
{
    std::vector<int> r;
    if (!QueryPCI->Active() || QueryPCI->IsEmpty())
        return r;
    const TBookmark marca = QueryPCI->GetBookmark();
    QueryPCI->DisableControls();
    for (QueryPCI->First(); !QueryPCI->Eof(); QueryPCI->Next())
        r.push_back(QueryPCI->FieldByName(QStringLiteral("pciprocod")).AsInteger());
    QueryPCI->GotoBookmark(marca);
    QueryPCI->EnableControls();
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

// Posts the order, locks and checks its stored row, completes the details, then sends everything
// as one batch. A refusal raises before Confirmar and before the caches are marked as written, so
// the user's changes remain for another try.
void TDMPC::Gravar(const void *dono, bool gravaObservacao, const QString &observacao)
{
    TEscopoTransacao transacao(dono);
    gravando_ = true;
    struct TRestaura
    {
        bool &flag;
        // Clears the flag on exceptions too; otherwise later scrolling would stop reloading the
        // details.
        ~TRestaura() { flag = false; }
    } restaura{gravando_};

    if (QueryPC->EmEdicao())
        QueryPC->Post();
    // Read after the post, since that is where a new order gets its number.
    const int pccod = QueryPC->FieldByName(QStringLiteral("pccod")).AsInteger();
    const int empresa = QueryPC->FieldByName(QStringLiteral("pcempparcod")).AsInteger();

    // The order's row first (the program's lock order: orders before stock rows), then its
    // status and last change as this screen loaded them.
    if (QueryPC->UpdateStatus() != usInserted) {
        // The row stays locked until the transaction ends, so status and moment cannot change
        // between this test and the batch. Both moments are cut to milliseconds because QDateTime
        // holds no more: a stored .123456 is loaded as .123 and would never match. "Is not
        // distinct from" lets two nulls count as equal.
        const Variant v = RetornaValorSQL(
            QStringLiteral("select pcsta, date_trunc('milliseconds', pcalthorario) is not distinct "
                           "from date_trunc('milliseconds', cast(:0 as timestamp)) from pc where "
                           "pccod = :1 for update"),
            // Bound in the order the placeholders appear.
            VarArrayOf(
                {alteracaoCarregada_.isValid() ? Variant(alteracaoCarregada_) : Variant::Null(),
                 pccod}));
        if (v[0].AsString() != QLatin1String("AA"))
            throw Exception(MensagemPedidoFechado);
        if (!v[1].AsBoolean())
            throw Exception(MensagemPedidoAlterado);
    }

    for (TQuery *q : {QueryPCI, QueryPCPg}) {
        const QString campoPedido =
            q == QueryPCI ? QStringLiteral("pcipccod") : QStringLiteral("pcpgpccod");
        const QString campoEmpresa =
            q == QueryPCI ? QStringLiteral("pcipcempparcod") : QStringLiteral("pcpgpcempparcod");
        // A row still being edited is posted first so that it enters the batch.
        if (q->EmEdicao())
            q->Post();
        q->DisableControls();
        for (q->First(); !q->Eof(); q->Next()) {
            // Rows that already belong to an order are left alone, which avoids marking them as
            // changed. If the new order drew 120, its items and instalments at 0 become 120.
            if (q->FieldByName(campoPedido).AsInteger() > 0)
                continue;
            q->Edit();
            q->FieldByName(campoPedido).SetAsInteger(pccod);
            q->FieldByName(campoEmpresa).SetAsInteger(empresa);
            q->Post();
        }
        q->EnableControls();
    }

    std::vector<int> produtos = ProdutosDoPedido();
    // Joins products before and after the edit: loaded 4, 9 and now 4, 12 give 4, 9, 12. Product 9
    // left the order, yet its purchase figures must be recalculated too.
    produtos.insert(produtos.end(), produtosCarregados_.begin(), produtosCarregados_.end());
    std::sort(produtos.begin(), produtos.end());
    produtos.erase(std::unique(produtos.begin(), produtos.end()), produtos.end());

    TCommandBatch lote(dbvux());
    // The order matters: the header goes before the rows that refer to it, and the stock function
    // comes last so that it reads the new items.
    QueryPC->AddUpdatesTo(lote);
    QueryPCI->AddUpdatesTo(lote);
    QueryPCPg->AddUpdatesTo(lote);
    // The observation is not among the columns of UsPC, so it has its own update, placed after the
    // header so that a new order already exists.
    if (gravaObservacao)
        lote.Add(QStringLiteral("update pc set pcobs = :0 where pccod = :1 and pcempparcod = :2"),
                 VarArrayOf({observacao, pccod, empresa}));
    if (!produtos.empty())
        lote.Add(QStringLiteral("select f_tratar_estoquecompra(:0, cast(:1 as integer[]))"),
                 VarArrayOf({empresa, ListaInteirosSQL(produtos)}));
    lote.Execute();
    // The caches are marked as written only once the transaction is confirmed. ReabreDetalhes is
    // called directly because the scroll handler may still be held back by the flag, and it renews
    // the snapshots for the next save.
    TControleTransacao::AposConfirmar([this] {
        QueryPC->CommitUpdates();
        QueryPCI->CommitUpdates();
        QueryPCPg->CommitUpdates();
        ReabreDetalhes();
    });
    transacao.Confirmar();
}

// Keeps the rows and sets the status to "EX". The datasets are not refreshed, so the screen shows
// the old status until the order is opened again.
void TDMPC::Exclui(const void *dono)
{
    const int pccod = QueryPC->FieldByName(QStringLiteral("pccod")).AsInteger();
    const int empresa = QueryPC->FieldByName(QStringLiteral("pcempparcod")).AsInteger();
    TEscopoTransacao transacao(dono);
    TCommandBatch lote(dbvux());
    // The status condition makes the update match no row if the order is no longer open. The
    // moment is stored in milliseconds, the precision Gravar compares.
    lote.Add(QStringLiteral("update pc set pcsta = 'EX', pcobs = :0, pcaltusuparcod = :1, "
                            "pcalthorario = localtimestamp(3) where pccod = :2 and pcempparcod = "
                            ":3 and pcsta = 'AA'"),
             VarArrayOf({QStringLiteral("Pedido Excluido na tela de Pedido de compra."),
                         Sessao.CodigoUsuario, pccod, empresa}),
             MensagemExclusaoCancelada);
    // Products come from the stored items and not from the cache, so unsaved item changes have no
    // effect here. It runs after the status change so that the function sees the order as
    // excluded.
    lote.Add(QStringLiteral("select f_tratar_estoquecompra(:0, array(select pciprocod from pci "
                            "where pcipccod = :1 order by pciprocod))"),
             VarArrayOf({empresa, pccod}));
    lote.Execute();
    transacao.Confirmar();
}
