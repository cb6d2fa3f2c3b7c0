/*
 * Keeps an import proposal's header, items and other expenses in three datasets and spreads the
 * costs over the items at each post of the header. Scrolling the header drives the loading: it
 * reopens items and expenses by the proposal's code and then records the discount of each item.
 * Posting requires items, turns unit freight and discount into line values, shares out the
 * expenses, and settles the rate and the key. The recorded discounts link the two steps: without
 * them a second post would multiply a discount again.
 */
#include "receiving/imports/DMPropImportacao.h"

#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "receiving/ConferenciasEntrada.h"
#include "receiving/DadosEntrada.h"
#include "receiving/imports/ControlesDesligados.h"
#include "receiving/imports/TiposNotaEntrada.h"

namespace {

using entrada::AbreComParametros;
using entrada::NovaAtualizacao;
using entrada::NovaFonte;
using entrada::NovaQuery;

// Splits at each single space. In the lists below every literal but the last must therefore end in
// a space, or two column names would fuse into one.
QStringList Colunas(const char *lista)
{
    return QString::fromLatin1(lista).split(QLatin1Char(' '));
}

// The header columns UsPI writes; the observation is the screen's own statement.
const QStringList ColunasPI = Colunas(
    "picod picadusuparcod picadhorario pialtusuparcod pialthorario piempparcod piparcod "
    "picliparcod pista pinum pinumproc pivldolar pivldolarfrete piptax pidolarptax pitaxafuel "
    "piadicao pitaxaorigem pitaxaforn pipesobruto pipesoliq pivlpro pivl pibcicms pivlicms "
    "pivlfrete pivldesc pivloutrasdesp pivlipi pivlisento pibcicmsst pivlicmsst pivlseguro "
    "pivloutros pivol pinumvol pitipofrete");

// The item columns UsPII writes; the costs the server computes are read only.
const QStringList ColunasPII = Colunas(
    "piicadusuparcod piicadhorario piialtusuparcod piialthorario piipiempparcod piipiparcod "
    "piipicod piiprocod piiuvecod piiuvedes piiuveun piiuvemult piiqtde piivltabunit piivlunit "
    "piivl piivlfrete piivlmarinhamerc piivldesc piivldesprat piivldespnrat piiforparcod "
    "piibcicms piivlpautaicms piipercredbcicms piialiqicms piivlicms piibcicmsst "
    "piivlpautaicmsst piipercredbcicmsst piialiqicmsst piivlicmsst piialiqipi piivlipi "
    "piivlpautaipi piialiqpis piivlpautapis piivlpis piialiqcofins piivlpautacofins piivlcofins "
    "piivloutrasdesp piivlisento piivloutros piivlseguro piivlfreteconhecfrete piiaprovcredicms "
    "piibcpis piibccofins piibcqtpis piibcqtcofins piiseq piiimpvlsiscomex piiimpbcii "
    "piiimpvlii piiimpvliof piivldespaduaneira piiimpnumadicao piiimpaliqii "
    "piivloutrasdespforn piialiqiva piiaprovcredipi piiaprovcredpiscofins piialiqfrete "
    "piibcipi piitaxaforn piitaxaorigem piivlarmazenagem pii_periodo_armazenagem "
    "piitaxadestbrl piiasstecnica piivlfreteporto piivlfretecliente piitaxabancaria");

const QStringList ColunasPIOD =
    Colunas("pioddlan piodpicod piodcod piodpiempparcod piodvc piodtopcod piodvldolar");

// Product and packaging identify an item within one proposal, as in the key of UsPII. The
// proposal's code is not needed, because the map using this key is rebuilt at each scroll.
QPair<int, int> ChaveItem(TDataSet &itens)
{
    return {itens.FieldByName(QStringLiteral("piiprocod")).AsInteger(),
            itens.FieldByName(QStringLiteral("piiuvecod")).AsInteger()};
}

} // namespace

// Builds a query, its update statements and a data source for each of the three tables, then
// attaches the rules as events.
TDMPropImportacao::TDMPropImportacao(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMPropImportacao"));
    QPI =
        NovaQuery(this, QStringLiteral("QPI"), QStringLiteral("select * from pi where picod = :0"));
    // Declared by hand so that it can carry its label and be required: the post derives
    // pidolarptax from it.
    QPI->AddField(QStringLiteral("pivldolar"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Cambio FOB"))
        .SetRequired(true);
    UsPI = NovaAtualizacao(this, QPI, QStringLiteral("UsPI"), QStringLiteral("pi"), ColunasPI,
                           {QStringLiteral("picod")});
    DsPI = NovaFonte(this, QStringLiteral("DsPI"), QPI);

    // Left joins, so an item stays visible when its product or packaging is not found.
    QPII = NovaQuery(this, QStringLiteral("QPII"),
                     QStringLiteral("select pii.*,prodes,uvedes,proref from pii left join pro on "
                                    "procod = piiprocod left join uve on uveprocod = procod and "
                                    "uvecod = piiuvecod where piipicod = :0 order by piiseq"));
    // Filled by QPIICalcFields and absent from ColunasPII, so it is shown but not stored.
    QPII->AddCalcField(QStringLiteral("vlCusto"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Custo Previsto"));
    UsPII = NovaAtualizacao(
        this, QPII, QStringLiteral("UsPII"), QStringLiteral("pii"), ColunasPII,
        {QStringLiteral("piipicod"), QStringLiteral("piiprocod"), QStringLiteral("piiuvecod")});
    DsPII = NovaFonte(this, QStringLiteral("DsPII"), QPII);

    QPIOD = NovaQuery(this, QStringLiteral("QPIOD"),
                      QStringLiteral("select * from piod where piodpicod = :0 order by piodcod"));
    // Descriptions looked up by QPIODCalcFields, which relies on this same order of names.
    for (const char *c : {"OpNFDes", "FornDes", "TCDes", "TopDes"})
        QPIOD->AddCalcField(QString::fromLatin1(c), ftString, 60);
    UsPIOD = NovaAtualizacao(this, QPIOD, QStringLiteral("UsPIOD"), QStringLiteral("piod"),
                             ColunasPIOD, {QStringLiteral("piodpicod"), QStringLiteral("piodcod")});
    DsPIOD = NovaFonte(this, QStringLiteral("DsPIOD"), QPIOD);
    // Typing in a bound control does not start an edit; the edit has to be started explicitly.
    for (TDataSource *ds : {DsPI, DsPII, DsPIOD})
        ds->SetAutoEdit(false);

    QPI->OnNewRecord = [this](TDataSet &) { QPINewRecord(); };
    QPI->BeforePost = [this](TDataSet &) { QPIBeforePost(); };
    QPI->AfterScroll = [this](TDataSet &) { QPIAfterScroll(); };
    QPI->AfterDelete = [this](TDataSet &) { QPIAfterDelete(); };
    QPII->OnNewRecord = [this](TDataSet &) { QPIINewRecord(); };
    QPII->OnCalcFields = [this](TDataSet &) { QPIICalcFields(); };
    QPIOD->OnNewRecord = [this](TDataSet &) { QPIODNewRecord(); };
    QPIOD->OnCalcFields = [this](TDataSet &) { QPIODCalcFields(); };
}

// Loaded values are already line totals, so they are recorded as such and the next post leaves
// them alone. The map is cleared first, so nothing of the proposal shown before remains, even when
// the items are closed.
void TDMPropImportacao::GuardaDescontosLinha()
{
    descontosLinha_.clear();
    if (!QPII->Active())
        return;
    TControlesDesligados desligados(QPII);
    for (QPII->First(); !QPII->Eof(); QPII->Next())
        descontosLinha_.insert(ChaveItem(*QPII),
                               QPII->FieldByName(QStringLiteral("piivldesc")).AsFloat());
}

// The items are walked and posted first, because the sharing at the end needs the sum of all their
// values.
void TDMPropImportacao::DistribuiDespesasItens()
{
    // The amount to share starts with the header's own expenses: 50 there and rows of 30 and 20
    // make 100.
    double outras = QPI->FieldByName(QStringLiteral("pivloutrasdesp")).AsFloat();
    if (QPIOD->Active()) {
        TControlesDesligados desligados(QPIOD);
        for (QPIOD->First(); !QPIOD->Eof(); QPIOD->Next())
            outras += QPIOD->FieldByName(QStringLiteral("piodvc")).AsFloat();
    }
    // The header's freight is an amount per unit, not a total to be shared.
    const double freteUnitario = QPI->FieldByName(QStringLiteral("pivlfrete")).AsFloat();
    TControlesDesligados desligados(QPII);
    double valorItens = 0;
    for (QPII->First(); !QPII->Eof(); QPII->Next()) {
        const auto campo = [this](const char *nome) -> TField & {
            return QPII->FieldByName(QString::fromLatin1(nome));
        };
        const double qtde = campo("piiqtde").AsFloat();
        QPII->Edit();
        // Zero means that the item has no freight yet: 1.25 per unit on 10 units gives 12.50. A
        // freight already there is kept, also when the header's changes later.
        if (campo("piivlfrete").AsFloat() == 0)
            campo("piivlfrete").SetAsFloat(RoundTo(freteUnitario * qtde, -2));
        // The discount typed is per unit: its line total is taken once, when it was typed or
        // changed since the last post, so saving again leaves it as it is.
        const QPair<int, int> chave = ChaveItem(*QPII);
        // A discount of 2 typed on 10 units becomes 20 and is recorded. The next post finds 20
        // equal to the record and keeps it; typing 3 makes it 30. A new item has no record and is
        // multiplied. A change of quantity alone leaves the line discount as it is.
        const double desconto = campo("piivldesc").AsFloat();
        const auto anterior = descontosLinha_.constFind(chave);
        if (anterior == descontosLinha_.cend() || *anterior != desconto)
            campo("piivldesc").SetAsFloat(RoundTo(desconto * qtde, -2));
        // Recorded as read back from the field, so the exact comparison at the next post meets the
        // same value.
        descontosLinha_.insert(chave, campo("piivldesc").AsFloat());
        QPII->Post();
        valorItens += campo("piivl").AsFloat();
    }
    // Shared by item value: with items of 300 and 100, expenses of 100 become 75 and 25.
    entrada::RateiaDespesasItens(*QPII, "piivl", valorItens, {{"piivloutrasdesp", outras}});
}

void TDMPropImportacao::QPINewRecord()
{
    const auto campo = [this](const char *nome) -> TField & {
        return QPI->FieldByName(QString::fromLatin1(nome));
    };
    campo("piempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    // A provisional code; QPIBeforePost draws the real one.
    campo("picod").SetAsInteger(0);
    // The server's clock: a workstation's wrong clock never dates a proposal.
    campo("picadhorario").SetAsDateTime(DataHoraServidor());
    campo("picadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
    campo("pitipofrete").SetAsString(TipoFreteParaCodigo(tfCIF));
    campo("pista").SetAsString(QStringLiteral("AA"));
}

void TDMPropImportacao::QPIBeforePost()
{
    // Refused before an item is changed or a number is drawn.
    if (!QPII->Active() || QPII->IsEmpty())
        throw Exception(QStringLiteral("Informe os itens da proposta."));
    DistribuiDespesasItens();
    const auto campo = [this](const char *nome) -> TField & {
        return QPI->FieldByName(QString::fromLatin1(nome));
    };
    campo("pista").SetAsString(QStringLiteral("AA"));
    const double dolar = campo("pivldolar").AsFloat();
    // The spread is a percentage on the rate: 5.00 with a piptax of 2 gives 5.10.
    campo("pidolarptax").SetAsFloat(dolar + dolar * campo("piptax").AsFloat() / 100);
    // Comes last, so a refusal in the steps above uses up no sequence number; an edited proposal
    // keeps its code.
    if (QPI->State() == dsInsert)
        campo("picod").SetValue(RetornaValorSQL(QStringLiteral("select nextval ('pi_picod_seq')")));
}

void TDMPropImportacao::QPIAfterScroll()
{
    // Without a screen, as when a service uses the datasets, the panel step is skipped.
    if (Tela)
        MostraCodigoPainel(Tela, QPI);
    const int fornecedor = QPI->FieldByName(QStringLiteral("piparcod")).AsInteger();
    // Without a supplier the flag is false and no query runs. A supplier with no country reads as
    // 0, which differs from 1058 and counts as foreign.
    FornecedorEstrangeiro =
        fornecedor > 0 &&
        RetornaValorSQL(QStringLiteral("select parpaiscod from par where parcod=:0"), fornecedor)
                .AsInteger() != 1058;
    const Variant codigo = QPI->FieldByName(QStringLiteral("picod")).Value();
    // Both details follow the header's code; a header without one opens them with 0.
    for (TQuery *q : {QPII, QPIOD}) {
        TControlesDesligados desligados(q);
        AbreComParametros(q, {codigo.IsNull() ? Variant(0) : codigo});
    }
    // Must follow the reopening, since it reads the items just loaded.
    GuardaDescontosLinha();
}

void TDMPropImportacao::QPIAfterDelete()
{
    // The deletion goes to the database at once, but the cache is cleared only after the
    // transaction commits, so that a rollback does not lose the pending change.
    QPI->ApplyUpdates();
    TControleTransacao::AposConfirmar([q = QPI] { q->CommitUpdates(); });
}

// Company and supplier are copied from the header at this moment; a later change of them there is
// not carried over here. The zeros spare the sums null amounts.
void TDMPropImportacao::QPIINewRecord()
{
    QPII->FieldByName(QStringLiteral("piipiempparcod"))
        .SetValue(QPI->FieldByName(QStringLiteral("piempparcod")).Value());
    QPII->FieldByName(QStringLiteral("piipiparcod"))
        .SetValue(QPI->FieldByName(QStringLiteral("piparcod")).Value());
    for (const char *c :
         {"piiqtde", "piivl", "piibcicms", "piibcicmsst", "piivlipi", "piivloutrasdesp"})
        QPII->FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
}

// The expected cost per package shown on the item grid.
void TDMPropImportacao::QPIICalcFields()
{
    const auto v = [this](const char *nome) {
        return QPII->FieldByName(QString::fromLatin1(nome)).AsFloat();
    };
    // Without a quantity the cost stays blank and the division by zero is avoided. Value 100, IPI
    // 10, freight 20 and discount 5 on 10 units give 12.50.
    const double qtde = v("piiqtde");
    if (qtde > 0)
        QPII->FieldByName(QStringLiteral("vlCusto"))
            .SetAsFloat((v("piivl") + v("piivlipi") + v("piivldespnrat") + v("piivloutrasdesp") +
                         v("piivloutrasdespforn") + v("piivlfrete") + v("piivlfreteconhecfrete") +
                         v("piivlseguro") + v("piivlicmsst") - v("piivldesc")) /
                        qtde);
}

void TDMPropImportacao::QPIODNewRecord()
{
    QPIOD->FieldByName(QStringLiteral("piodpiempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
}

// Four sub-selects in one statement, so a code without a match leaves its own description empty
// and does not lose the other three. It queries the database for each row calculated.
void TDMPropImportacao::QPIODCalcFields()
{
    const auto codigo = [this](const char *nome) {
        return QPIOD->FieldByName(QString::fromLatin1(nome)).AsInteger();
    };
    auto q = AbreConsultaSQL(
        QStringLiteral("Select (Select opnfdes from opnf where opnfcod=:0),(Select pardes from "
                       "par where parcod=:1),(Select tcdes from tc where tccod=:2),(Select "
                       "pitopdes from pitop where pitopcod=:3)"),
        VarArrayOf({codigo("piodopnfcod"), codigo("piodforparcod"), codigo("piodtccod"),
                    codigo("piodtopcod")}));
    // The names must stay in the order of the sub-selects above, because the results are taken by
    // position.
    int i = 0;
    for (const char *c : {"OpNFDes", "FornDes", "TCDes", "TopDes"})
        QPIOD->FieldByName(QString::fromLatin1(c)).SetAsString(q->Fields(i++).AsString());
}
