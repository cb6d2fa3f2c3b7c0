/*
 * Feeds an order report from three queries that follow one another: orders, the storage addresses
 * of an order's loaded items, and the items at an address. AbrirPedidos opens only the first; the
 * after-scroll handlers set in the constructor then bind the current row's keys and reopen the
 * next level down. The two lower queries share one text of joins and one address expression, so
 * that an address listed by the second finds its items in the third. A single global pointer gives
 * access to the module, whether start-up or ObtemDMPVRel created it.
 */
#include "reports/DMPVRel.h"

#include "core/data/ArraySQL.h"
#include "core/forms/FormConsulta.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/DBTypes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "shell/Inicializacao.h"

#include <QCoreApplication>

// Set by the constructor. As a QPointer it turns null when the module is destroyed, so
// ObtemDMPVRel then creates a new one instead of returning a dangling pointer.
QPointer<TDMPVRel> DMPVRel;

namespace {

// The joins of both lower levels up to the order: the order's items loaded on a loading, with
// their product, packaging, sub-segment and stock row.
const QString JuncoesItensCarregados =
    QStringLiteral("from pro "
                   "join seg on prosegcod=segcod "
                   "join marcas on promarcascod=marcascod "
                   "join pvi on pviprocod = procod and pviqtdeatecar>0 "
                   "join uve on pviprocod=uveestprocod and uveestempparcod=pvipvempparcod "
                   "join sseg on pviuvessegcod=ssegcod "
                   "join est on estprocod=uveestprocod and estempparcod=uveestempparcod "
                   "join pv on pvipvcod = pvcod and uvessegcod = pviuvessegcod and pvipvcod=:0 "
                   "and pvipvempparcod=:1 ");

// Turns a null address into empty text. The address level selects this expression and the item
// level compares it with :2, so items without an address are found through ''; a plain comparison
// of estend with the bound text would never match a null.
const QString EnderecoOuVazio = QStringLiteral("case when estend is null then '' else estend end");

struct TCampoDeclarado
{
    const char *Nome;
    TFieldType Tipo;
    // The length of a text field; the number, date and memo fields below pass 0.
    int Tamanho;
};

void DeclaraCampos(TQuery *query, const QList<TCampoDeclarado> &campos)
{
    for (const TCampoDeclarado &c : campos)
        query->AddField(QString::fromLatin1(c.Nome), c.Tipo, c.Tamanho);
}

} // namespace

// The array parameter lets one statement serve a list of any length, and an empty array matches no
// order. The joins are inner, so an order lacking one of the joined rows, such as the payment plan
// or the client's location, is left out; the seller comes from a subselect and is merely null when
// missing. The casts cut longer notes to 254 characters, the size declared for their fields. No
// order of rows is set, so the orders need not come in the order of the codes.
QString TDMPVRel::SQLPedidos()
{
    return QStringLiteral(
        "select pvsta,pvcod,parcod,pardes,pv_apelido,pvvt,pvvtate,parcnpjcpf,parierg,"
        "tcdes,pvdlanc,pvdprog,pvcarcod,pvopnfcod,"
        "cast(pvobspv as varchar(254)) as pvobspv,"
        "cast(pvobs as varchar(254)) as pvobs,"
        "cast(pvobsmap as varchar(254)) as pvobsmap,"
        "pvvtatecar,plpgcod as ppcod,plpgdes as ppdes,pvretornofv,pvempparcod,opnfdes,parfan,"
        "cast((select v.parfan from par v where v.parcod = pvparcod) as varchar(254)) as "
        "Vendedor,pvca,pvtccod,loccod,locdes "
        "from pv "
        "join par on pvcliparcod = parcod "
        "join tc on pvtccod = tccod "
        "join cli on cliparcod = pvcliparcod "
        "join loc on loccod = cliloccod "
        "join plpg on pvppcod = plpgcod "
        "join opnf on pvopnfcod=opnfcod "
        "where pvcod = any(cast(:0 as integer[]))");
}

TDMPVRel::TDMPVRel(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DMPVRel"));
    DMPVRel = this;

    // With "limit 0" an accidental open reads no order. AbrirPedidos replaces this text before it
    // opens the query.
    QPVAux = CriaConsulta(this, "QPVAux", SQLPedidos() + QStringLiteral(" limit 0"));
    DeclaraCampos(
        QPVAux,
        {{"pvsta", ftFixedChar, 2},     {"pvcod", ftInteger, 0},       {"parcod", ftInteger, 0},
         {"pardes", ftString, 80},      {"pv_apelido", ftString, 254}, {"pvvt", ftFloat, 0},
         {"pvvtate", ftFloat, 0},       {"parcnpjcpf", ftString, 18},  {"parierg", ftString, 20},
         {"tcdes", ftString, 40},       {"pvdlanc", ftDateTime, 0},    {"pvdprog", ftDate, 0},
         {"pvcarcod", ftInteger, 0},    {"pvopnfcod", ftInteger, 0},   {"pvobspv", ftString, 254},
         {"pvobs", ftString, 254},      {"pvobsmap", ftString, 254},   {"pvvtatecar", ftFloat, 0},
         {"ppcod", ftInteger, 0},       {"ppdes", ftString, 254},      {"pvretornofv", ftMemo, 0},
         {"pvempparcod", ftInteger, 0}, {"opnfdes", ftString, 40},     {"parfan", ftString, 80},
         {"vendedor", ftString, 254},   {"pvca", ftFixedChar, 2},      {"pvtccod", ftInteger, 0},
         {"loccod", ftInteger, 0},      {"locdes", ftString, 40}});
    DsPVAux = CriaFonteCadastro(this, QStringLiteral("DsPVAux"), QPVAux);

    QPVEnd = CriaConsulta(this, "QPVEnd",
                          QStringLiteral("select distinct ") + EnderecoOuVazio +
                              QStringLiteral(" as estend ") + JuncoesItensCarregados +
                              QStringLiteral("join par on pvcliparcod = parcod order by estend"));
    DeclaraCampos(QPVEnd, {{"estend", ftString, 255}});
    DsPVEnd = CriaFonteCadastro(this, QStringLiteral("DsPVEnd"), QPVEnd);

    QPviAux = CriaConsulta(
        this, "QPviAux",
        QStringLiteral(
            "select distinct pviprocod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) "
            "as Descricao,pviuveun,proref,uve_cod_barras,"
            "pviqtde,pviqtdeate,pviuvemult,pviprodes,pvivv,pvivt,pvivunit,pvivvate,pviqtdeatecar,"
            "uve_cod_barras,ssegdes,pvsta,pvopnfcod,pvtccod,estend ") +
            JuncoesItensCarregados + QStringLiteral("and ") + EnderecoOuVazio +
            QStringLiteral(" = :2 join par on pvcliparcod = parcod order by estend,descricao"));
    // The statement selects uve_cod_barras twice, and the second is declared with the suffix "_1"
    // to keep the field names distinct. A column added to the select needs its entry here as well.
    DeclaraCampos(QPviAux, {{"pviprocod", ftInteger, 0},
                            {"descricao", ftString, 254},
                            {"pviuveun", ftFixedChar, 2},
                            {"proref", ftString, 20},
                            {"uve_cod_barras", ftString, 254},
                            {"pviqtde", ftFloat, 0},
                            {"pviqtdeate", ftFloat, 0},
                            {"pviuvemult", ftFloat, 0},
                            {"pviprodes", ftString, 254},
                            {"pvivv", ftFloat, 0},
                            {"pvivt", ftFloat, 0},
                            {"pvivunit", ftFloat, 0},
                            {"pvivvate", ftFloat, 0},
                            {"pviqtdeatecar", ftFloat, 0},
                            {"uve_cod_barras_1", ftString, 254},
                            {"ssegdes", ftString, 254},
                            {"pvsta", ftFixedChar, 2},
                            {"pvopnfcod", ftInteger, 0},
                            {"pvtccod", ftInteger, 0},
                            {"estend", ftString, 20}});
    DSPviAux = CriaFonteCadastro(this, QStringLiteral("DSPviAux"), QPviAux);

    QPVAux->AfterScroll = {this, [this](TDataSet &) { QPVAuxAfterScroll(); }};
    QPVEnd->AfterScroll = {this, [this](TDataSet &) { QPVEndAfterScroll(); }};
}

TDMPVRel::~TDMPVRel() = default;

// Opening the address level puts it on its first row, whose own after-scroll opens the items, so
// this handler does not touch QPviAux. The order code is bound together with its company, as both
// lower statements filter on the pair.
void TDMPVRel::QPVAuxAfterScroll()
{
    QPVEnd->Close();
    QPVEnd->Params().Items(0).SetAsInteger(
        QPVAux->FieldByName(QStringLiteral("pvcod")).AsInteger());
    QPVEnd->Params().Items(1).SetAsInteger(
        QPVAux->FieldByName(QStringLiteral("pvempparcod")).AsInteger());
    QPVEnd->Open();
}

// Takes its keys from two levels, the order and company from QPVAux and the address from QPVEnd,
// so both must be open on the rows wanted. For an order with the addresses '' and 'A1' the items
// are reopened for each one as QPVEnd moves.
void TDMPVRel::QPVEndAfterScroll()
{
    QPviAux->Close();
    QPviAux->Params().Items(0).SetAsInteger(
        QPVAux->FieldByName(QStringLiteral("pvcod")).AsInteger());
    QPviAux->Params().Items(1).SetAsInteger(
        QPVAux->FieldByName(QStringLiteral("pvempparcod")).AsInteger());
    QPviAux->Params().Items(2).SetAsString(
        QPVEnd->FieldByName(QStringLiteral("estend")).AsString());
    QPviAux->Open();
}

void TDMPVRel::AbrirPedidos(const QList<int> &codigos)
{
    QList<Variant> valores;
    for (int codigo : codigos)
        valores << Variant(codigo);
    QPVAux->Close();
    // Without this step the stored "limit 0" would still apply and no code would return a row. The
    // full text stays in place for later openings.
    QPVAux->SQL().SetText(SQLPedidos());
    // The codes travel as one text holding the array, which the statement casts to integer[].
    QPVAux->Params().Items(0).SetAsString(ArrayValoresSQL(valores));
    QPVAux->Open();
}

// Hands out the live queries, not copies: a report that moves through the orders sets off the same
// after-scroll handlers, which keep the lower levels in step.
TDataSetsRave TDMPVRel::ConexoesRave() const
{
    return {{QStringLiteral("RvQPvAux"), QPVAux},
            {QStringLiteral("RvQCPVEnd"), QPVEnd},
            {QStringLiteral("RvQPviAux"), QPviAux}};
}

TDMPVRel *ObtemDMPVRel()
{
    // The result of new is not kept here because the constructor itself sets DMPVRel. The
    // application object must already exist, since it becomes the owner.
    if (!DMPVRel)
        new TDMPVRel(QCoreApplication::instance());
    return DMPVRel;
}

void RegistrarDataModulesRelatorios()
{
    // Only the factory is recorded; the module comes into being when the lambda is called with its
    // owner.
    RegistrarDataModuleInicial(QStringLiteral("TDMPVRel"),
                               [](QObject *dono) -> QObject * { return new TDMPVRel(dono); });
}
