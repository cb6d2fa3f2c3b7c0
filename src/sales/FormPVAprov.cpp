/*
 * Drives the screen where telemarketing sales orders are searched, entered, altered and saved, and
 * supplies the SQL its lookups and its order search run. The constructor builds the datasets, then
 * the widgets bound to them, then the lookups and events. Opening an order makes its row current,
 * and that one step pulls in the texts, limits, price book, lines and weight the bound fields do
 * not carry. Lookup statements come from a fixed table filled with the order's current company,
 * client, representative and book, so what a list offers changes as the header is filled. Altering
 * first takes the order for this user and records its old status and stock, and cancelling gives
 * both up again. Enabling and read-only rules are gathered in one state handler, run again
 * whenever the edit state may have changed.
 */
#include "sales/FormPVAprov.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/FormCli.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/ControlesPV.h"
#include "sales/ReservaEstoque.h"
#include "sales/RotinasPedido.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <initializer_list>
#include <tuple>
#include <utility>

// The pointer turns null by itself when the form is destroyed, so callers can test it instead of
// keeping track of the form's lifetime.
QPointer<TFormPVAprov> FormPVAprov;

namespace {
namespace aprov {

// One row of the lookup table. The marks {EMP}, {CLI}, {RCA} and {LIVRO} take the order's
// company, client, representative and the client's book as numbers; {STA} the operation
// statuses and {CPF} the CPF condition, both fixed fragments of the program.
enum class Variante { Sempre, SemCliente, ComCliente, SemRCA, ComRCA };

// A lookup may have several rows, told apart by the variant. SQLBuscaAprov takes the first row
// whose lookup matches and whose variant applies, so the variants of one lookup must cover every
// case between them, or some state of the order gets no SQL.
struct Entrada
{
    TLookupAprov lookup;
    Variante variante;
    // Used for tipo 1: :0 is the exact code typed, and the description is the first column
    // returned.
    const char *codigo;
    // Used for tipo 2: :0 is a like pattern on the description, and the code to be picked is the
    // first column.
    const char *listagem;
};

// Derived table of the client's representatives: the one in cli marked PRINCIPAL and those in
// clirca marked ALTERNATIVO, both cast to char(12) so the two halves of the union have one type.
// The union drops only identical rows, so someone who is both appears twice with different STA.
// The text ends in "and ", so whatever is appended must start with a condition.
#define APROV_RCA_DO_CLIENTE                                                                       \
    "(select cast('PRINCIPAL' as char(12)) as STA,rcaparcod from rca join cli on cliparcod={CLI} " \
    "and clircaparcod=rcaparcod union select cast('ALTERNATIVO' as char(12)) as "                  \
    "STA,clircarcaparcod from clirca where clircacliparcod={CLI}) as rca on parsit='A' and "       \
    "rca.rcaparcod=parcod and "
// Expands to two string literals separated by a comma, which fill codigo and listagem of one table
// row. That is why the rows using it seem to have a single initializer after the variant.
#define APROV_RCA_SEM_CLIENTE                                                                        \
    "select pardes from par join rca on parcod=:0 and parsit='A' and rcaparcod=parcod",              \
        "select rcaparcod,pardes as Descrição,parcnpjcpf as CPF from par join rca on pardes like " \
        ":0 and parsit='A' and rcaparcod=parcod order by pardes"
// Also expands to the codigo and listagem pair. Only representatives linked to the client are
// found, so a valid code that belongs to no link of that client returns no row.
#define APROV_RCA_COM_CLIENTE                                                                      \
    "select pardes,parcnpjcpf as CPF,STA from par join " APROV_RCA_DO_CLIENTE                      \
    "rca.rcaparcod = :0",                                                                          \
        "select rcaparcod,pardes as Descrição,parcnpjcpf as CPF,STA from par "                   \
        "join " APROV_RCA_DO_CLIENTE "pardes like :0 order by pardes"
// Shows the description with its status, as in "VENDA - C". The listing filters and sorts on this
// same expression, so a typed pattern is matched against exactly the text the user sees.
#define APROV_OPERACAO "Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))"
// Closes the on clause of the pp join and then opens the join to cli, so it must be the last
// condition placed on pp. A plan is offered only if it belongs to the book and its pp_pz_medio
// does not exceed the client's clipz: with clipz 30, a plan of 28 is listed and one of 45 is not.
// A null clipz lets no plan through. The blank at the end keeps a following "order by" apart.
#define APROV_PLANOS_DO_LIVRO                                                                      \
    "(ppcom='S') and lpclplpcod={LIVRO} and lpclpclpcod=ppclpcod join cli on cliparcod = {CLI} "   \
    "and pp_pz_medio <= clipz "

// The curly marks are replaced in SQLBuscaAprov, while :0 stays in the text as the bound value of
// the search. A new lookup needs a row here with Sempre, or a complementary pair such as
// SemCliente and ComCliente.
const Entrada Tabela[] = {
    {TLookupAprov::RCA, Variante::SemCliente, APROV_RCA_SEM_CLIENTE},
    {TLookupAprov::RCA, Variante::ComCliente, APROV_RCA_COM_CLIENTE},
    {TLookupAprov::RCAAlternativo, Variante::SemCliente, APROV_RCA_SEM_CLIENTE},
    {TLookupAprov::RCAAlternativo, Variante::ComCliente, APROV_RCA_COM_CLIENTE},
    {TLookupAprov::Avalista, Variante::Sempre,
     "select pardes from par join rca on rcaparcod=:0 and rcaparcod=parcod",
     "select rcaparcod,pardes as Descrição,parcnpjcpf as CNPJCPF,parfan as Fantasia from par "
     "join rca on pardes like :0 and rcaparcod=parcod order by pardes"},
    {TLookupAprov::Cliente, Variante::SemRCA,
     "select pardes from par join cli on cliparcod=:0 and cliparcod=parcod",
     "select cliparcod,pardes as Descrição,parcnpjcpf as CNPJCPF,parfan as Fantasia,mundes as "
     "Municipio,clibloq from par join cli on cliparcod=parcod join mun on muncod=parmuncod where "
     "pardes like :0 order by pardes"},
    {TLookupAprov::Cliente, Variante::ComRCA,
     "select pardes from par join (select cliparcod from cli where clircaparcod={RCA} union "
     "select clircacliparcod from clirca where clircarcaparcod={RCA}) as cli on cli.cliparcod "
     "=:0 and cli.cliparcod=parcod",
     "select distinct(cliparcod),pardes as Descrição,parcnpjcpf as CNPJCPF,parfan as "
     "Fantasia,cast(clibloq as varchar(1)) as clibloq from par join (select cliparcod,clibloq "
     "from cli where clircaparcod={RCA} union select clircacliparcod,clibloq from clirca join "
     "cli on clircacliparcod = cliparcod and clircarcaparcod={RCA}) as cli on "
     "cli.cliparcod=parcod and pardes like :0 order by pardes"},
    {TLookupAprov::TipoCobranca, Variante::Sempre, "select tcdes from tc where tccod=:0",
     "select tccod,tcdes as Descrição from tc where tcdes like :0 order by tcdes"},
    {TLookupAprov::Plano, Variante::Sempre,
     "select ppdes from lpclp join pp on ppcod = :0 and " APROV_PLANOS_DO_LIVRO,
     "select ppcod,ppdes from lpclp join pp on cast(ppdes as varchar(254)) like :0 "
     "and " APROV_PLANOS_DO_LIVRO "order by ppdes"},
    {TLookupAprov::Operacao, Variante::Sempre,
     "select " APROV_OPERACAO " as Descrição from opnf join eol on eolopnfcod = opnfcod and "
     "eolempparcod={EMP}{CPF} where opnfcod=:0 and opnfsit = 'A' and opnfsta in {STA} and "
     "opnfnat='S' ",
     "select opnfcod," APROV_OPERACAO " as Descricao from opnf join eol on eolopnfcod = opnfcod "
     "and eolempparcod={EMP}{CPF} where " APROV_OPERACAO " like :0 and opnfnat='S' and opnfsit "
     "= 'A' and opnfsta in {STA} order by Descricao"},
    {TLookupAprov::UF, Variante::Sempre, "select ufsigla from uf where ufsigla = :0",
     "select ufsigla from uf where ufsigla like :0 order by ufsigla"},
};

#undef APROV_RCA_DO_CLIENTE
#undef APROV_RCA_SEM_CLIENTE
#undef APROV_RCA_COM_CLIENTE
#undef APROV_OPERACAO
#undef APROV_PLANOS_DO_LIVRO

// A code of zero or less counts as not chosen yet. The client pair and the representative pair are
// exact opposites, so for any context one row of each pair applies and the other does not.
bool Aplica(Variante v, const TContextoLookupAprov &c)
{
    switch (v) {
    case Variante::Sempre:
        return true;
    case Variante::SemCliente:
        return c.Cliente <= 0;
    case Variante::ComCliente:
        return c.Cliente > 0;
    case Variante::SemRCA:
        return c.RCA <= 0;
    case Variante::ComRCA:
        return c.RCA > 0;
    }
    // Reached only by a value outside the enumeration, and the row is then skipped.
    return false;
}

// The CPF condition and the status list are the program's own fragments: anything else reads as
// none (the condition) or as no status at all (the list).
QString FragmentoCPF(const QString &filtro)
{
    // The leading blank matters: the mark follows the company number directly, so company 5 must
    // become "5 and eol_vende_cpf= 'S'" and not run into the word. The comparison ignores outer
    // blanks, so the caller need not reproduce them.
    static const QString cpf = QStringLiteral(" and eol_vende_cpf= 'S' ");
    return filtro.trimmed() == cpf.trimmed() ? cpf + QLatin1Char(' ') : QStringLiteral(" ");
}

QString FragmentoStatus(const QString &lista)
{
    static const QStringList validas = {QStringLiteral("('C','GC')"),
                                        QStringLiteral("('G','GC','C')")};
    // Blanks are removed before comparing, so "('C', 'GC')" is accepted as "('C','GC')". Order and
    // case still count: "('GC','C')" is not recognised. Since only a text equal to one of the
    // literals is returned, a new status list has to be added to validas before any lookup can use
    // it.
    QString compacta = lista;
    compacta.remove(QLatin1Char(' '));
    return validas.contains(compacta) ? compacta : QStringLiteral("('')");
}

TEdit *Descricao(QWidget *pai, const QString &nome)
{
    TEdit *e = CriaExibicao(pai, nome);
    e->SetColor(clInfoBk);
    return e;
}

// Reads one setting of the company as text. A column name cannot be a bound parameter, so it is
// placed in the statement, while the company goes in as :0.
QString Conf(const char *coluna, int empresa)
{
    // The column is one of this file's literals, never input.
    return RetornaValorSQL(QStringLiteral("select %1 from conf where confempparcod = :0")
                               .arg(QString::fromLatin1(coluna)),
                           empresa)
        .AsString();
}

} // namespace aprov
} // namespace

// Picks the table row for the lookup and fills its marks. For a representative lookup with client
// 120, the ComCliente row applies and each {CLI} becomes 120. Another tipo than 1 or 2, or a
// lookup with no applicable row, gives an empty string, which callers must take as no search
// available.
QString SQLBuscaAprov(TLookupAprov lookup, int tipo, const TContextoLookupAprov &c)
{
    if (tipo != 1 && tipo != 2)
        return QString();
    for (const aprov::Entrada &e : aprov::Tabela) {
        if (e.lookup != lookup || !aprov::Aplica(e.variante, c))
            continue;
        // The statements carry accented column aliases such as Descrição, so they are read as
        // UTF-8. Reading them as Latin-1 would garble the headings and the names of those columns.
        QString sql = QString::fromUtf8(tipo == 1 ? e.codigo : e.listagem);
        // Every mark is tried on every statement, and one that does not occur changes nothing, so
        // rows may use whichever marks they need. All occurrences are replaced, which the
        // representative table needs because it has {CLI} twice.
        sql.replace(QStringLiteral("{EMP}"), QString::number(c.Empresa));
        sql.replace(QStringLiteral("{CLI}"), QString::number(c.Cliente));
        sql.replace(QStringLiteral("{RCA}"), QString::number(c.RCA));
        sql.replace(QStringLiteral("{LIVRO}"), QString::number(c.Livro));
        sql.replace(QStringLiteral("{STA}"), aprov::FragmentoStatus(c.StatusOperacao));
        sql.replace(QStringLiteral("{CPF}"), aprov::FragmentoCPF(c.FiltroOperacaoCPF));
        return sql;
    }
    return QString();
}

// Orders of one company whose code, read as text, matches the pattern in :0. The statuses are not
// in the statement but in the session setting orvalek.pvaprov_status, so DefineStatusPesquisaAprov
// has to run first on the same connection: PostgreSQL raises an error for a custom setting that
// was never set. The joins are inner ones, so an order without a matching client, delivery city or
// operation is not listed.
QString SQLPesquisaPedidosAprov(int empresa)
{
    return QStringLiteral(
               "select pvcod,pvempparcod,par2.pardes as Cliente,par1.pardes as RCA,pvsta,pvvt as "
               "Valor,pvdlanc,opnftopnfcod as tipo,mundes as Cidade, munufsigla as uf  from pv "
               "join "
               "par as par1  on (pvparcod=par1.parcod) join par as par2 on "
               "(pvcliparcod=par2.parcod) "
               "join cli on pvcliparcod=cliparcod join mun on muncod = climuncodent join opnf on "
               "opnfcod = pvopnfcod where cast(pvcod as varchar(254)) like :0 and pvempparcod=") +
           QString::number(empresa) +
           QStringLiteral(" and (pvsta = any(cast(current_setting('orvalek.pvaprov_status') as "
                          "varchar[]))) and (pvca in ('TA','TP','AV','CC','BL')) order by pvcod");
}

// Writes the list as a PostgreSQL array literal, so AP and MP become {AP,MP}, which the search
// casts to varchar[]. The false makes the setting last for the session and not just for the
// current transaction, so it is still there when the search runs. The codes are joined without
// quotes and must therefore hold no commas or braces.
void DefineStatusPesquisaAprov(const QStringList &status)
{
    // An empty list matches nothing.
    ExecutaSQL(QStringLiteral("select set_config('orvalek.pvaprov_status', :0, false)"),
               QLatin1Char('{') +
                   (status.isEmpty() ? QStringLiteral("\"\"") : status.join(QLatin1Char(','))) +
                   QLatin1Char('}'));
}

// The company's configured list is the base. MP joins it only when conf_per_alt_pv_map is S, and
// the contains test keeps it from appearing twice when the configuration already names it.
QStringList StatusPesquisaAprov(int empresa)
{
    QStringList status = StatusDisponiveisPV(aprov::Conf("confpvstadisp", empresa));
    if (aprov::Conf("conf_per_alt_pv_map", empresa) == QLatin1String("S") &&
        !status.contains(QStringLiteral("MP")))
        status << QStringLiteral("MP");
    return status;
}

// ---- Creation ----

TFormPVAprov::TFormPVAprov(QWidget *parent)
    : TFormPedidoVenda(parent, QStringLiteral("FormPVAprov"),
                       QStringLiteral("Aprovação de Pedidos de Venda - Telemarketing"))
{
    SetPosition(poScreenCenter);
    resize(1000, 660);
    // The order of these four calls is fixed. MontaTela hands DsPV and DsPVI to the controls, so
    // the data must exist first, and LigaLookups wires code edits and buttons that MontaTela
    // creates.
    CriaDados();
    MontaTela();
    LigaLookups();
    LigaItens();

    LigaEventosPedido();
    tbImprimir->OnClick = {this, &TFormPVAprov::tbImprimirClick};
    tbAnalise->OnClick = {this, &TFormPVAprov::tbAnaliseClick};
    sbCli->OnClick = {this, &TFormPVAprov::sbCliClick};
    bbseta->OnClick = {this, &TFormPVAprov::bbsetaClick};
    QueryPV->AfterEdit = {this, [this](TDataSet &d) { QueryPVAfterEdit(d); }};
    // The handler does nothing on purpose: posting only reaches the cache, and the database write
    // belongs to GravaAprovacao.
    QueryPV->AfterPost = {this, [this](TDataSet &d) { QueryPVAfterPost(d); }};
    QueryPVI->OnNewRecord = {this, [this](TDataSet &d) { QueryPVINewRecord(d); }};
    QueryPVI->OnCalcFields = {this, [this](TDataSet &d) { QueryPVICalcFields(d); }};
    QueryPVI->AfterOpen = {this, [this](TDataSet &) {
                               // Runs at each opening of the lines, so the descriptions kept in
                               // memory are those of the order now shown and not of the one
                               // before.
                               CarregaDescricoesItens();
                               FormataQtdeGradePV(*DBGridItens);
                           }};
    // Open auxiliary windows (messages, waits) stay in front of the screen.
    for (TNotifyEvent *evento : {&OnActivate, &OnResize})
        *evento = {this, [this](QObject *) { TrazFormsAuxiliaresFrente(this); }};
}

TFormPVAprov::~TFormPVAprov()
{
    // Cut at the start of destruction. Left to Qt, the connection would go only in the QObject
    // base destructor, after this class's members are gone, and a signal in between could reach a
    // half destroyed screen.
    disconnect(saidaGrupoItens_);
}

void TFormPVAprov::CriaDados()
{
    // Both statements take the order code as :0 and the company as :1. AbrePedido fills them for
    // the header and QueryPVAfterScroll for the lines, so the parameter order must stay the same
    // in the two.
    CriaDadosPedido(QStringLiteral("select *\nfrom pv\nwhere pvcod=:0  and pvempparcod=:1"),
                    QString(),
                    QStringLiteral("select * from pvi where pvipvcod=:0 and pvipvempparcod=:1"));
    // Adds an integer field. With codigo true it is shown padded to eight digits, so 123 appears
    // as 00000123. An empty label leaves the field's own label untouched.
    auto inteiro = [this](const char *nome, const char *rotulo, bool codigo) -> TField & {
        TField &f = QueryPV->AddField(QString::fromLatin1(nome), ftInteger);
        if (*rotulo)
            f.SetDisplayLabel(QString::fromUtf8(rotulo));
        if (codigo)
            f.SetDisplayFormat(QStringLiteral("00000000"));
        return f;
    };
    // Adds a money field shown with grouped thousands and two decimals. The format changes only
    // the display, and the stored value keeps its full precision.
    auto dinheiro = [this](const char *nome, const char *rotulo) -> TField & {
        TField &f = QueryPV->AddField(QString::fromLatin1(nome), ftFloat);
        if (*rotulo)
            f.SetDisplayLabel(QString::fromUtf8(rotulo));
        f.SetDisplayFormat(QStringLiteral("#,##0.00"));
        return f;
    };
    inteiro("pvcod", "Código", true);
    inteiro("pvempparcod", "Empresa", true);
    inteiro("pvcliparcod", "Cliente", true).SetRequired(true);
    inteiro("pvparcod", "R.C.A.", true);
    inteiro("pvppcod", "Plano de Pagamento", false);
    inteiro("pvtccod", "Tipo de Cobrança", false).SetRequired(true);
    inteiro("pvopnfcod", "Operação da Nota Fiscal", false).SetRequired(true);
    inteiro("pvavalparcod", "Avalista", false);
    inteiro("pvrcaaltparcod", "R.C.A. Alternativo", false);
    QueryPV->AddField(QStringLiteral("pvqtdetitens"), ftFloat)
        .SetDisplayFormat(QStringLiteral("00000"));
    dinheiro("pvvt", "Valor do Pedido");
    dinheiro("pvvtate", "Vl. Total Atend.");
    dinheiro("pvdesc", "Desconto");
    // Freight and insurance are required, so neither may be null when the order is posted.
    // QueryPVNewRecord starts both at 0, and QueryPVAfterEdit turns a null found in an existing
    // order into 0.
    dinheiro("pvfrete", "Frete").SetRequired(true);
    dinheiro("pv_seguro", "Seguro").SetRequired(true);
    QueryPV->AddField(QStringLiteral("pvdprog"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Data de Programação"))
        .SetRequired(true);
    // The mask keeps the slashes in the text and asks for a four-digit year.
    QueryPV->AddField(QStringLiteral("pvdlanc"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Data do Pedido"))
        .SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    QueryPV->AddField(QStringLiteral("pvca"), ftString, 2)
        .SetDisplayLabel(QStringLiteral("Canal Atend."));
    // Written by their own statements (the observation) or by "&Alterar"'s transaction (the
    // mark); the handheld's return is only shown.
    for (const char *somenteLeitura : {"pvobs", "pvusuparcodalterando", "pvretornofv"})
        QueryPV
            ->AddField(QString::fromLatin1(somenteLeitura),
                       QByteArray(somenteLeitura) == "pvusuparcodalterando" ? ftInteger : ftMemo)
            .SetReadOnly(true);
    DsPV = CriaFonteCadastro(this, QStringLiteral("DsPV"), QueryPV);

    // The stored fields of a line; the line's pviseq comes from the insert trigger.
    MontaComandosItensPV(*UsPVI, {"pvipvempparcod",    "pvipvcod",
                                  "pviprocod",         "pviuvessegcod",
                                  "pviuveun",          "pviuvemult",
                                  "pviqtde",           "pviqtdeate",
                                  "pviqtdeatecar",     "pvivv",
                                  "pvivvate",          "pvivcre",
                                  "pvivcfi",           "pvivcme",
                                  "pvivcmf",           "pvivccb",
                                  "pvicrceperccom",    "pvicrcepercdesc",
                                  "pvicrcepercded",    "pvi_val_vendido",
                                  "pvi_cesta_id",      "pvicrtcperccom",
                                  "pvicrtcpercdesc",   "pvicrtcpercded",
                                  "pvicecod",          "pvicrcecrcod",
                                  "pvicrcepercinter",  "pvicrcepercmin",
                                  "pvicrcecarencia",   "pvialtcrcecrcod",
                                  "pvialtcrceperccom", "pvialtcrcepercdesc",
                                  "pvialtcrcepercded", "pvialtcrcepercinter",
                                  "pvialtcrcepercmin", "pvialtcrcecarencia",
                                  "pvipopcod"});
    for (const char *codigo : {"pvipvempparcod", "pvipvcod", "pviprocod"})
        QueryPVI->AddField(QString::fromLatin1(codigo), ftInteger)
            .SetDisplayFormat(QStringLiteral("00000000"));
    for (const char *valor : {"pvivv", "pvivvate"})
        QueryPVI->AddField(QString::fromLatin1(valor), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryPVI->AddField(QStringLiteral("pvi_val_vendido"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Valor Vendido"));
    QueryPVI->AddField(QStringLiteral("pvi_cesta_id"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cesta"));
    // The calculated columns exist only in memory. QueryPVICalcFields fills ProDes and proref, and
    // none of the calculated names may go into the list of stored fields above, since pvi has no
    // such columns to write.
    QueryPVI->AddCalcField(QStringLiteral("ProDes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QueryPVI->AddCalcField(QStringLiteral("proref"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Referência"));
    CamposCalculadosDinheiroPV(*QueryPVI, {{"ValorTotal", "Valor Total"},
                                           {"VlTotalAte", "ValorTotal Atendido"},
                                           {"ValorUnit", "Vl. Unit."},
                                           {"Desconto", "Desc.(R$)"},
                                           {"DescontoPerc", "Desc.(%)"}});
    CriaFonteItensPedido();
}

void TFormPVAprov::MontaTela()
{
    CriaBarraPedido();
    BotoesRegistroPedido(
        {"Novo pedido", "Alterar o pedido", "Gravar o pedido", "Excluir o pedido"});
    tbBuscar = BotaoBarra("tbBuscar", "&Buscar", "Buscar pedido");
    tbImprimir = BotaoBarra("tbImprimir", "&Imprimir", "Imprimir o pedido");
    tbAjuda = BotaoBarra("tbAjuda", "A&juda", "Ajuda");
    tbAnalise = BotaoBarra("tbAnalise", "Análise", "Análise do cliente");
    tbSair = BotaoBarra("tbSair", "&Sair", "Retorna");
    tbAjuda->OnClick = [](QObject *) { AbreAjuda(91); };

    QWidget *c = Cliente();
    // Must stay a QVBoxLayout: MontaTotais takes the layout back from this widget with an
    // unchecked cast to that type.
    auto *v = new QVBoxLayout(c);
    PanelCodigo = CriaPainelCodigo(c);
    v->addWidget(PanelCodigo);

    // The pages are created before their content, because MontaPaginaPedido and MontaPaginaItens
    // use tsPedido and tsItens as parents.
    CriaPaginasPedido(c);
    tsPedido = PaginaPedido("tsPedido", "Pedido");
    tsItens = PaginaPedido("tsItens", "Itens do Pedido");
    tsDebCred = PaginaPedido("tsDebCred", "Débito/Crédito");
    tsExtrato = PaginaPedido("tsExtrato", "Extrato Financeiro do Cliente");
    tsHistorico = PaginaPedido("tsHistorico", "Hisórico de compras do cliente");
    tsRetornoPalm = PaginaPedido("tsRetornoPalm", "Retorno do Palm");
    // The stretch of 1 gives the pages all the spare height, while the code panel above and the
    // totals below keep their own.
    v->addWidget(PageControl1, 1);
    MontaPaginaPedido();
    MontaPaginaItens();

    // The pages this screen lays out and leaves empty.
    auto *gd = new QGridLayout(tsDebCred);
    EditPrevisto = CriaExibicao(tsDebCred, QStringLiteral("EditPrevisto"));
    EditAcumulado = CriaExibicao(tsDebCred, QStringLiteral("EditAcumulado"));
    gd->addWidget(new TLabel(QStringLiteral("Previsto"), tsDebCred), 0, 0);
    gd->addWidget(EditPrevisto, 0, 1);
    gd->addWidget(new TLabel(QStringLiteral("Acumulado"), tsDebCred), 1, 0);
    gd->addWidget(EditAcumulado, 1, 1);
    gd->setRowStretch(2, 1);
    gd->setColumnStretch(2, 1);
    auto *ge = new QGridLayout(tsExtrato);
    // The nine label and edit pairs are laid five to a row, each label right above its edit. Pair
    // 7, "Bloq", gets its label at row 2, column 2 and its edit at row 3, column 2. The last row
    // taken is 3, which is why the open titles start at row 4.
    int coluna = 0;
    for (const char *rotulo : {"Código", "Cliente", "Prim.Compra", "Ult.Compra", "Maior.Compra",
                               "Maior.Atraso", "Vencido", "Bloq", "Obs.Bloq"}) {
        ge->addWidget(new TLabel(QString::fromUtf8(rotulo), tsExtrato), (coluna / 5) * 2,
                      coluna % 5);
        // Named by position, from EditExtrato0 to EditExtrato8, so inserting a label in the middle
        // renames the edits after it.
        TEdit *e = CriaExibicao(tsExtrato, QStringLiteral("EditExtrato%1").arg(coluna));
        ge->addWidget(e, (coluna / 5) * 2 + 1, coluna % 5);
        ++coluna;
    }
    ge->addWidget(new TLabel(QStringLiteral("Títulos Abertos"), tsExtrato), 4, 0);
    ge->addWidget(CriaGradeLeitura(tsExtrato, QStringLiteral("DBGridTitulos"), nullptr), 5, 0, 1,
                  5);
    ge->setRowStretch(5, 1);
    auto *gh = new QVBoxLayout(tsHistorico);
    gh->addWidget(new TLabel(QStringLiteral("Notas Fiscais"), tsHistorico));
    gh->addWidget(CriaGradeLeitura(tsHistorico, QStringLiteral("DBGridNotas"), nullptr), 1);
    gh->addWidget(CriaGradeLeitura(tsHistorico, QStringLiteral("DBGridItensNota"), nullptr), 1);
    auto *gp = new QVBoxLayout(tsRetornoPalm);
    DBMemoRetornoFV = new TDBMemo(tsRetornoPalm);
    DBMemoRetornoFV->SetName(QStringLiteral("DBMemoRetornoFV"));
    DBMemoRetornoFV->SetDataSource(DsPV);
    DBMemoRetornoFV->SetDataField(QStringLiteral("pvretornofv"));
    DBMemoRetornoFV->SetReadOnly(true);
    gp->addWidget(DBMemoRetornoFV);

    // Called after the page control is in the layout, since it appends its panel at the end and so
    // lands below the pages.
    MontaTotais(c);
    // CalculaPesoTotal rewrites panels 0 and 2 whole, prefix included. The same prefix has to be
    // kept in both places.
    StatusBar1->Panels()[0].SetText(QStringLiteral("Qtde de Ítens: "));
    // Room for "PESO TOTAL: " and the weight.
    StatusBar1->Panels()[2].SetWidth(220);
}

// Stacks three row panels, a strip of free fields and the observations. The header rows are
// separate widgets so that DsPVStateChange can enable or disable each as a block.
void TFormPVAprov::MontaPaginaPedido()
{
    QWidget *p = tsPedido;
    auto *v = new QVBoxLayout(p);
    // Returns the row's widget together with its grid. The widget is the parent of the row's
    // controls, and the grid only places them.
    auto linha = [&](const char *nome) {
        auto *w = new QWidget(p);
        w->setObjectName(QString::fromLatin1(nome));
        auto *g = new QGridLayout(w);
        g->setContentsMargins(0, 0, 0, 0);
        v->addWidget(w);
        return std::make_pair(w, g);
    };
    // Returns the label so that a caller can name it. Only a label that is looked up later needs a
    // name.
    auto rotulo = [](QWidget *pai, QGridLayout *g, const char *texto, int l, int col) {
        auto *r = new TLabel(QString::fromUtf8(texto), pai);
        g->addWidget(r, l, col);
        return r;
    };
    // Representative row.
    auto [wr, gr] = linha("PanelRCA");
    PanelRCA = wr;
    // FormShow finds this label by the name LabelRCA, so the two must change together.
    rotulo(wr, gr, "R.C.A.", 0, 0)->SetName(QStringLiteral("LabelRCA"));
    DBEditRcaCod =
        CriaCampoPV(wr, QStringLiteral("DBEditRcaCod"), DsPV, QStringLiteral("pvparcod"), 90);
    bbRCA = CriaBotaoPV(wr, QStringLiteral("bbRCA"));
    bbRCA->SetHint(QStringLiteral("Listagem de Representantes Comerciais de Venda"));
    EditRcaDes = aprov::Descricao(wr, QStringLiteral("EditRcaDes"));
    gr->addWidget(DBEditRcaCod, 0, 1);
    gr->addWidget(bbRCA, 0, 2);
    gr->addWidget(EditRcaDes, 0, 3);
    rotulo(wr, gr, "Data do Pedido", 0, 4);
    DBEditDataPedido =
        CriaCampoPV(wr, QStringLiteral("DBEditDataPedido"), DsPV, QStringLiteral("pvdlanc"), 110);
    gr->addWidget(DBEditDataPedido, 0, 5);
    rotulo(wr, gr, "Sta", 0, 6);
    DBEditSta = CriaCampoPV(wr, QStringLiteral("DBEditSta"), DsPV, QStringLiteral("pvsta"), 40);
    // The status is shown but not typed, and it is left out of the tab order so that typing does
    // not stop at it.
    DBEditSta->SetReadOnly(true);
    DBEditSta->SetTabStop(false);
    gr->addWidget(DBEditSta, 0, 7);
    rotulo(wr, gr, "R.C.A. Alternativo", 1, 0);
    DBEditRcaAltCod = CriaCampoPV(wr, QStringLiteral("DBEditRcaAltCod"), DsPV,
                                  QStringLiteral("pvrcaaltparcod"), 90);
    bbRcaAlt = CriaBotaoPV(wr, QStringLiteral("bbRcaAlt"));
    bbRcaAlt->SetHint(QStringLiteral("Listagem de Representantes Comerciais de Venda"));
    EditRcaAltDes = aprov::Descricao(wr, QStringLiteral("EditRcaAltDes"));
    gr->addWidget(DBEditRcaAltCod, 1, 1);
    gr->addWidget(bbRcaAlt, 1, 2);
    gr->addWidget(EditRcaAltDes, 1, 3);
    gr->setColumnStretch(3, 1);

    // Client and plan rows.
    auto [wc, gc] = linha("PanelCliente");
    PanelCliente = wc;
    rotulo(wc, gc, "Cliente", 0, 0);
    DBEditCliCod =
        CriaCampoPV(wc, QStringLiteral("DBEditCliCod"), DsPV, QStringLiteral("pvcliparcod"), 90);
    bbCli = CriaBotaoPV(wc, QStringLiteral("bbCli"));
    bbCli->SetHint(QStringLiteral("Listagem de Clientes"));
    EditCliDes = aprov::Descricao(wc, QStringLiteral("EditCliDes"));
    sbCli = CriaBotaoPV(wc, QStringLiteral("sbCli"), QStringLiteral("+"));
    sbCli->setMaximumWidth(26);
    gc->addWidget(DBEditCliCod, 0, 1);
    gc->addWidget(bbCli, 0, 2);
    gc->addWidget(EditCliDes, 0, 3, 1, 3);
    gc->addWidget(sbCli, 0, 6);
    rotulo(wc, gc, "Nome Fantasia", 1, 0);
    EditCliFan = aprov::Descricao(wc, QStringLiteral("EditCliFan"));
    gc->addWidget(EditCliFan, 1, 1, 1, 3);
    rotulo(wc, gc, "C.N.P.J./C.P.F.", 1, 4);
    EditCliCNPJCPF = aprov::Descricao(wc, QStringLiteral("EditCliCNPJCPF"));
    gc->addWidget(EditCliCNPJCPF, 1, 5);
    rotulo(wc, gc, "Limite", 2, 0);
    EditCliLimite = aprov::Descricao(wc, QStringLiteral("EditCliLimite"));
    gc->addWidget(EditCliLimite, 2, 1, 1, 2);
    rotulo(wc, gc, "Limite Disponível", 2, 4);
    EditCliLimiteDisp = aprov::Descricao(wc, QStringLiteral("EditCliLimiteDisp"));
    gc->addWidget(EditCliLimiteDisp, 2, 5);
    rotulo(wc, gc, "Cobrança", 3, 0);
    DBEditTCCod =
        CriaCampoPV(wc, QStringLiteral("DBEditTCCod"), DsPV, QStringLiteral("pvtccod"), 90);
    bbTC = CriaBotaoPV(wc, QStringLiteral("bbTC"));
    bbTC->SetHint(QStringLiteral("Listagem de Tipos de Cobrança"));
    EditTcDes = aprov::Descricao(wc, QStringLiteral("EditTcDes"));
    gc->addWidget(DBEditTCCod, 3, 1);
    gc->addWidget(bbTC, 3, 2);
    gc->addWidget(EditTcDes, 3, 3);
    rotulo(wc, gc, "Plano", 4, 0);
    DBEditPPCod =
        CriaCampoPV(wc, QStringLiteral("DBEditPPCod"), DsPV, QStringLiteral("pvppcod"), 90);
    bbPP = CriaBotaoPV(wc, QStringLiteral("bbPP"));
    bbPP->SetHint(QStringLiteral("Listagem de Planos de Pagamento"));
    EditPPDes = aprov::Descricao(wc, QStringLiteral("EditPPDes"));
    gc->addWidget(DBEditPPCod, 4, 1);
    gc->addWidget(bbPP, 4, 2);
    gc->addWidget(EditPPDes, 4, 3);
    rotulo(wc, gc, "Avalista", 5, 0);
    // The guarantor's code edit is hidden; its list button works.
    DBEditAvalCod =
        CriaCampoPV(wc, QStringLiteral("DBEditAvalCod"), DsPV, QStringLiteral("pvavalparcod"), 90);
    DBEditAvalCod->SetVisible(false);
    bbAval = CriaBotaoPV(wc, QStringLiteral("bbAval"));
    EditAvalDes = aprov::Descricao(wc, QStringLiteral("EditAvalDes"));
    gc->addWidget(DBEditAvalCod, 5, 1);
    gc->addWidget(bbAval, 5, 2);
    gc->addWidget(EditAvalDes, 5, 3);
    // The order of the items is a code: QueryPVAfterScroll selects 0 for approved, 1 for pending
    // and 2 for rejected. Reordering or inserting items would show the wrong situation.
    RadioGroupSituacao = new TRadioGroup(wc);
    RadioGroupSituacao->SetName(QStringLiteral("RadioGroupSituacao"));
    RadioGroupSituacao->SetCaption(QStringLiteral("Situação"));
    for (const char *item : {"Aprovado", "Pendente", "Rejeitado"})
        RadioGroupSituacao->Items().Add(QString::fromUtf8(item));
    gc->addWidget(RadioGroupSituacao, 3, 4, 3, 1);
    DBCheckBoxAcompanhamento = new TDBCheckBox(wc);
    DBCheckBoxAcompanhamento->SetName(QStringLiteral("DBCheckBoxAcompanhamento"));
    DBCheckBoxAcompanhamento->SetCaption(QStringLiteral("Acompanhamento"));
    DBCheckBoxAcompanhamento->SetDataField(QStringLiteral("pvacompanhamento"));
    DBCheckBoxInscrEstadual = new TDBCheckBox(wc);
    DBCheckBoxInscrEstadual->SetName(QStringLiteral("DBCheckBoxInscrEstadual"));
    DBCheckBoxInscrEstadual->SetCaption(QStringLiteral("I.E. para NF AComp."));
    DBCheckBoxInscrEstadual->SetDataField(QStringLiteral("pv_acompanhamento_inscrestadual"));
    // The two flags are stored as the letters S and N, and each box needs both values to translate
    // its tick to and from the field.
    for (TDBCheckBox *caixa : {DBCheckBoxAcompanhamento, DBCheckBoxInscrEstadual}) {
        caixa->SetDataSource(DsPV);
        caixa->SetValueChecked(QStringLiteral("S"));
        caixa->SetValueUnchecked(QStringLiteral("N"));
    }
    gc->addWidget(DBCheckBoxAcompanhamento, 3, 5);
    gc->addWidget(DBCheckBoxInscrEstadual, 4, 5);
    gc->setColumnStretch(3, 1);

    // Operation and state row.
    auto [wo, go] = linha("PanelOpnf");
    PanelOpnf = wo;
    rotulo(wo, go, "Operação", 0, 0);
    DBEditOpnfCod =
        CriaCampoPV(wo, QStringLiteral("DBEditOpnfCod"), DsPV, QStringLiteral("pvopnfcod"), 90);
    bbOpnf = CriaBotaoPV(wo, QStringLiteral("bbOpnf"));
    bbOpnf->SetHint(QStringLiteral("Listagem de Operações da Nota Fiscal"));
    EditOpnfDes = aprov::Descricao(wo, QStringLiteral("EditOpnfDes"));
    go->addWidget(DBEditOpnfCod, 0, 1);
    go->addWidget(bbOpnf, 0, 2);
    go->addWidget(EditOpnfDes, 0, 3);
    rotulo(wo, go, "UF", 0, 4);
    DBEditUF = CriaCampoPV(wo, QStringLiteral("DBEditUF"), DsPV, QStringLiteral("pvufmf"), 40);
    // The state is not typed but picked with bbUF, a button DsPVStateChange enables only while
    // editing with OperacaoManifesto on.
    DBEditUF->SetReadOnly(true);
    bbUF = CriaBotaoPV(wo, QStringLiteral("bbUF"));
    bbUF->SetHint(QStringLiteral("Listagem de UFs"));
    go->addWidget(DBEditUF, 0, 5);
    go->addWidget(bbUF, 0, 6);
    go->setColumnStretch(3, 1);

    auto *gf = new QGridLayout;
    v->addLayout(gf);
    int col = 0;
    // The label goes to row 0 and the edit to row 1 of the same column, and col moves on only
    // after both are placed. Once the calls are done, col is the first free column, which takes
    // the stretch and keeps the fields to the left.
    auto campoLivre = [&](const char *texto, const char *nome, const char *campo, int largura) {
        gf->addWidget(new TLabel(QString::fromUtf8(texto), p), 0, col);
        TDBEdit *e =
            CriaCampoPV(p, QString::fromLatin1(nome), DsPV, QString::fromLatin1(campo), largura);
        gf->addWidget(e, 1, col++);
        return e;
    };
    DBEditDtProg = campoLivre("Programado P/", "DBEditDtProg", "pvdprog", 130);
    DBEditCodRem = campoLivre("Ped Remoto", "DBEditCodRem", "pvcodrem", 100);
    DBEditPedCli = campoLivre("Ped Cli", "DBEditPedCli", "pvpedcli", 120);
    DBEditQtdeItens = campoLivre("Qtde. Itens", "DBEditQtdeItens", "pvqtdetitens", 70);
    DBEditQtdeItens->SetReadOnly(true);
    DBEditQtdeItens->SetTabStop(false);
    gf->setColumnStretch(col, 1);

    auto *obs = new QHBoxLayout;
    v->addLayout(obs, 1);
    // The memos are plain ones, not bound to the dataset. Their text has to be loaded by code, and
    // cancelling or posting the dataset does not touch it.
    auto memo = [&](const char *nome, const char *titulo) {
        auto *caixa = new QVBoxLayout;
        caixa->addWidget(new TLabel(QString::fromUtf8(titulo), p));
        auto *m = new TMemo(p);
        m->SetName(QString::fromLatin1(nome));
        caixa->addWidget(m);
        obs->addLayout(caixa);
        return m;
    };
    MemoObsNF = memo("MemoObsNF", "Observação da Nota Fiscal");
    MemoObsPed = memo("MemoObsPed", "Observação do Pedido");
    MemoObsMapa = memo("MemoObsMapa", "Obeservação do Mapeamento");
    for (TMemo *m : {MemoObsPed, MemoObsMapa})
        m->SetReadOnly(true);
    // Starts hidden, and DsPVStateChange hides it again each time it runs, so whoever fills it
    // must show it after the state has settled. The fixed-width font keeps columns of text
    // aligned.
    MemoCorte = new TMemo(p);
    MemoCorte->SetName(QStringLiteral("MemoCorte"));
    MemoCorte->setFont(QFont(QStringLiteral("Courier New"), 9));
    MemoCorte->SetReadOnly(true);
    MemoCorte->SetVisible(false);
    v->addWidget(MemoCorte);
}

void TFormPVAprov::MontaPaginaItens()
{
    QWidget *p = tsItens;
    auto *v = new QVBoxLayout(p);
    auto *grupo = new QWidget(p);
    grupo->setObjectName(QStringLiteral("GroupBoxItens"));
    GroupBoxItens = grupo;
    auto *g = new QGridLayout(grupo);
    v->addWidget(new TLabel(QStringLiteral("Itens do Pedido"), p));
    v->addWidget(grupo);
    int col = 0;
    // Places a label over an edit and moves to the next column. With leitura true the edit comes
    // from CriaExibicao, and otherwise it is a plain TEdit that the user can type in.
    auto edit = [&](const char *texto, const char *nome, bool leitura, int largura) {
        g->addWidget(new TLabel(QString::fromUtf8(texto), grupo), 0, col);
        TEdit *e = leitura ? CriaExibicao(grupo, QString::fromLatin1(nome)) : new TEdit(grupo);
        e->SetName(QString::fromLatin1(nome));
        e->setMaximumWidth(largura);
        g->addWidget(e, 1, col++);
        return e;
    };
    EditProCod = edit("Produto", "EditProCod", false, 90);
    // The caption of this button is state, not decoration: it holds the current product search
    // mode. FormCreate loads it, bbsetaClick moves it to the next mode, and the key filter of
    // EditProCod reads it.
    bbPro = new TSpeedButton(grupo);
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetCaption(QStringLiteral("Pro."));
    g->addWidget(bbPro, 1, col++);
    bbseta = new TSpeedButton(grupo);
    bbseta->SetName(QStringLiteral("bbseta"));
    bbseta->SetCaption(QStringLiteral(">"));
    g->addWidget(bbseta, 1, col++);
    EditProDes = edit("", "EditProDes", true, 320);
    // Has no cell in the grid and does not advance col, so the visible edits stay next to each
    // other.
    EditUveCod = new TEdit(grupo);
    EditUveCod->SetName(QStringLiteral("EditUveCod"));
    EditUveCod->SetVisible(false);
    EditValorUnitario = edit("Valor Unitário", "EditValorUnitario", true, 90);
    EditValor = edit("Valor", "EditValor", true, 90);
    EditValorVenda = edit("Valor Unitário Venda", "EditValorVenda", false, 110);
    EditDesconto = edit("Desconto (%)", "EditDesconto", false, 80);
    EditPercDescTabela = edit("% desc.", "EditPercDescTabela", true, 60);
    EditPercAumTabela = edit("% aum.", "EditPercAumTabela", true, 60);
    EditPromocao = edit("Promoção", "EditPromocao", true, 70);
    EditEstoque = edit("Estoque", "EditEstoque", true, 80);
    EditQtde = edit("Quantidade", "EditQtde", false, 80);
    bbDuvida = CriaBotaoPV(grupo, QStringLiteral("bbDuvida"), QStringLiteral("?"));
    bbDuvida->setMaximumWidth(26);
    g->addWidget(bbDuvida, 1, col++);
    g->setColumnStretch(col, 1);

    DBGridItens = CriaGradeLeitura(p, QStringLiteral("DBGridItens"), DsPVI);
    // The option is added to those the grid already has, because a plain assignment would drop
    // them.
    DBGridItens->SetOptions(DBGridItens->Options() | dgRowSelect);
    // Stored and calculated fields are mixed here. Each name must match a field of QueryPVI
    // exactly.
    AdicionaColunas(*DBGridItens, {{"pviprocod", "Código"},
                                   {"proref", "Referência"},
                                   {"ProDes", "Descrição"},
                                   {"ValorUnit", "Vl. Unit."},
                                   {"pvivv", "Valor"},
                                   {"Desconto", "Desc.(R$)"},
                                   {"DescontoPerc", "Desc.(%)"},
                                   {"pvivvate", "Vl. Venda"},
                                   {"pviqtde", "Qtde."},
                                   {"pviqtdeate", "Qtde Ate."},
                                   {"ValorTotal", "Vl. Total"},
                                   {"VlTotalAte", "Vl. Total Ate."}});
    v->addWidget(DBGridItens, 1);
}

void TFormPVAprov::MontaTotais(QWidget *pai)
{
    auto *painel = new QWidget(pai);
    painel->setObjectName(QStringLiteral("PanelTotais"));
    // Relies on MontaTela having given this widget a vertical layout before the call.
    static_cast<QVBoxLayout *>(pai->layout())->addWidget(painel);
    TFaixaTotaisPV faixa(painel, DsPV);
    // The percentage is a plain edit with no field behind it. What the order stores is the amount,
    // in pvdesc.
    EditPercDesconto = faixa.Edit("EditPercDesconto", "%Desconto");
    DBEditDesconto = faixa.Campo("DBEditDesconto", "pvdesc", "(-)Desconto", true);
    EditSubTotal = faixa.Exibicao("EditSubTotal", "Sub.Total");
    DBEditFrete = faixa.Campo("DBEditFrete", "pvfrete", "(+)Frete", true);
    DBEditSeguro = faixa.Campo("DBEditSeguro", "pv_seguro", "(+)Seguro", true);
    DBEditValorPedido = faixa.Campo("DBEditValorPedido", "pvvt", "Valor Pedido");
    DBEditValorAtendido = faixa.Campo("DBEditValorAtendido", "pvvtate", "Valor Atendido");
    // The two order values are results, so they are read-only and skipped by the tab key.
    for (TDBEdit *e : {DBEditValorPedido, DBEditValorAtendido}) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
    }
    DBEditIndice = faixa.Campo("DBEditIndice", "pv_indice", "Índice");
}

void TFormPVAprov::LigaLookups()
{
    // The buttons' handlers first: leaving a code edit with a code then runs them.
    LigaCabecalho();
    const std::initializer_list<
        std::tuple<TDBEdit *, QList<QWidget *>, TBitBtn *, TLookupAprov, bool>>
        lookups = {
            {DBEditRcaCod, {EditRcaDes}, bbRCA, TLookupAprov::RCA, true},
            {DBEditRcaAltCod, {EditRcaAltDes}, bbRcaAlt, TLookupAprov::RCAAlternativo, true},
            {DBEditAvalCod, {EditAvalDes}, bbAval, TLookupAprov::Avalista, true},
            {DBEditCliCod, {EditCliDes}, bbCli, TLookupAprov::Cliente, true},
            {DBEditTCCod, {EditTcDes}, bbTC, TLookupAprov::TipoCobranca, true},
            {DBEditPPCod, {EditPPDes}, bbPP, TLookupAprov::Plano, true},
            {DBEditOpnfCod, {EditOpnfDes}, bbOpnf, TLookupAprov::Operacao, true},
            {DBEditUF, {}, bbUF, TLookupAprov::UF, false},
        };
    // One creator is set up per row. The table pairs each code edit with the edits that receive
    // its description, its list button and its lookup, and a lookup left out of it gets no search.
    for (const auto &[edit, descricoes, botao, lookup, numeros] : lookups) {
        // A plain copy, because before C++20 a lambda may not capture a name that comes from a
        // structured binding.
        const TLookupAprov qual = lookup;
        // The statement is built when a search happens and not here, so it follows the client,
        // representative and operation the order has at that moment.
        TCriadorLookup *l = TCriadorLookup::Create(
            edit, descricoes, botao,
            [this, qual](QObject *, int tipo, QString &sql) { sql = MontaSQLBusca(qual, tipo); });
        // Letters are kept out of the numeric codes. The state is the exception, since its code is
        // made of letters.
        l->SetFiltrarNumeros(numeros);
        lookups_.insert(static_cast<int>(qual), l);
        // Clients whose clibloq is S stand out in red. Both client listings in the table return
        // that column, and a new variant has to return it as well.
        if (qual == TLookupAprov::Cliente)
            l->DefinirDestaque(QStringLiteral("clibloq"), QStringLiteral("S"), clRed);
    }
    // The dates, numbers and values highlighted while typed; the values take digits and one
    // comma (the item discount also a minus sign); the observation in upper case.
    for (QWidget *w : std::initializer_list<QWidget *>{DBEditDataPedido, DBEditDtProg, DBEditCodRem,
                                                       DBEditPedCli, DBEditIndice, EditValorVenda,
                                                       EditDesconto, EditQtde}) {
        // The list mixes bound and plain edits, whose shared type is found by this cast. A widget
        // that is no edit is skipped.
        if (auto *e = qobject_cast<TCustomEdit *>(w)) {
            e->OnEnter = [](QObject *s) { DestacaControle(s); };
            e->OnExit = [](QObject *s) { RestauraCorControle(s); };
        }
    }
    for (TCustomEdit *e : std::initializer_list<TCustomEdit *>{DBEditIndice, EditPercDesconto,
                                                               EditDesconto, EditQtde}) {
        // Only the item discount may be negative. The flag is worked out here and copied into the
        // handler, because e belongs to one pass of the loop.
        const bool negativo = e == EditDesconto;
        e->OnKeyPress = [e, negativo](QObject *, QChar &k) {
            FiltraTeclaDecimal(k, e->Text(), negativo, false);
        };
    }
    // The sale price has its own key rule, so it is left out of the loop above, which would give
    // it the general decimal filter.
    EditValorVenda->OnKeyPress = [this](QObject *, QChar &k) {
        TeclaPrecoVenda(k, EditValorVenda->Text());
    };
    // The caption is read at each key, so a change of search mode takes effect on the next
    // character typed.
    EditProCod->OnKeyPress = [this](QObject *, QChar &k) {
        TeclaCodigoProduto(k, bbPro->Caption());
    };
    for (TMemo *m : {MemoObsNF, MemoObsPed, MemoObsMapa})
        m->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaMaiuscula(k); };
}

// Gathers the values the lookup statements depend on, read afresh on each call. With the order
// closed, client and representative are 0, which the table reads as not chosen, so the
// unrestricted variants are used.
TContextoLookupAprov TFormPVAprov::ContextoLookup() const
{
    TContextoLookupAprov c;
    auto inteiro = [this](const char *campo) {
        return QueryPV->Active() ? QueryPV->FieldByName(QString::fromLatin1(campo)).AsInteger() : 0;
    };
    c.Empresa = Sessao.CodigoEmpresa;
    c.Cliente = inteiro("pvcliparcod");
    c.RCA = inteiro("pvparcod");
    c.Livro = LivroPrecoCliente;
    const bool temItens = QueryPVI->Active() && !QueryPVI->IsEmpty();
    // Works out which operation statuses may be offered, also from whether the order already has
    // lines. The resulting list must be one FragmentoStatus knows, or the operation lookup finds
    // nothing.
    MontaListaOpnfStaPV(OperacaoPedido.Status, Canal, temItens, c.StatusOperacao, c.Cliente);
    c.FiltroOperacaoCPF = FiltroOperacaoCPF;
    return c;
}

// For the plans the stored LivroPrecoCliente is not enough, as it dates from the last run of
// CarregaDadosComerciais and the client may have changed since. Without a client the book is 0 and
// the database is not asked.
QString TFormPVAprov::MontaSQLBusca(TLookupAprov lookup, int tipo) const
{
    TContextoLookupAprov c = ContextoLookup();
    // The plans are those of the client's book, read again for the client on screen.
    if (lookup == TLookupAprov::Plano)
        c.Livro = c.Cliente > 0
                      ? RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0,:1)"),
                                        VarArrayOf({c.Cliente, c.Empresa}))
                            .AsInteger()
                      : 0;
    return SQLBuscaAprov(lookup, tipo, c);
}

void TFormPVAprov::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // The rights must be known before the first DsPVStateChange, which FormShow triggers, because
    // the toolbar is enabled from them.
    LePrivilegiosTela(DireitoIncluir, DireitoAlterar, DireitoExcluir);
    CarregaModoBuscaProduto(bbPro);
    const int usuario = Sessao.CodigoUsuario;
    // Discount of the category of the logged-in user, looked up as a representative. It is
    // separate from DescontoCategoriaRCA, which follows the representative of the order.
    DescontoCategoriaUsuario =
        RetornaValorSQL(QStringLiteral("select crdesc from cr join rca on crcod=rcacrcod where "
                                       "rcaparcod=:0"),
                        usuario)
            .AsFloat();
    LayoutListaProdutos =
        RetornaValorSQL(
            QStringLiteral("select conf_lay_col_disp_pvi from conf where confempparcod=:0"),
            Sessao.CodigoEmpresa)
            .AsInteger();
    // Begins with no captured stock, so nothing is compared with a reservation before an order is
    // taken for alteration.
    LiberaListaReservaPV(ReservaPV);
    PageControl1->SetActivePageIndex(0);
}

void TFormPVAprov::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The form can be shown again in the middle of an edit. Setting it up anew would disturb the
    // order being typed, so it is left as it is.
    if (Editando())
        return;
    if (auto *rotulo = findChild<TLabel *>(QStringLiteral("LabelRCA")))
        rotulo->SetCaption(QStringLiteral("R.C.A."));
    DBEditPedCli->SetReadOnly(false);
    IniciaFormulario(this, DsPV);
    // Called directly because the dataset may not have changed state, and the buttons and colours
    // would then keep their design values.
    DsPVStateChange(DsPV);
}

// ---- Search and loading ----

void TFormPVAprov::AbrePedido(int pvcod, int empresa)
{
    // The parameters are set while the query is closed and take effect when it opens. Once the row
    // is current, QueryPVAfterScroll loads the lines and the unbound texts, so callers can use
    // OperacaoPedido right after this returns.
    QueryPV->Close();
    QueryPV->Params()[0].SetAsInteger(pvcod);
    QueryPV->Params()[1].SetAsInteger(empresa);
    QueryPV->Open();
}

void TFormPVAprov::tbBuscarClick(QObject *)
{
    // The search window takes the focus, so the control that had it is remembered. It gets it back
    // only if it can still receive it, since loading an order may disable or hide it.
    QWidget *ativo = QApplication::focusWidget();
    const int empresa = Sessao.CodigoEmpresa;
    // Must come before the search, whose statement reads the list from the session setting. Doing
    // it at each click also picks up configuration changed in the meantime.
    DefineStatusPesquisaAprov(StatusPesquisaAprov(empresa));
    // Colours and statuses pair by position: AP is red, CA black and AA green. Both lists must
    // keep the same length and order.
    PesquisaRegistroCores(SQLPesquisaPedidosAprov(empresa), DsPV, QStringLiteral("pvsta"), false,
                          true, &QueryPV->FieldByName(QStringLiteral("pvcod")),
                          {clRed, clBlack, clGreen},
                          {QStringLiteral("AP"), QStringLiteral("CA"), QStringLiteral("AA")});
    if (ativo && ativo->isVisible() && ativo->isEnabled())
        ativo->setFocus();
}

// Fills everything on the screen that no bound field supplies, from the code and company of the
// current row. A row with code 0 or below is one not stored yet, and most of the reads then come
// back empty.
void TFormPVAprov::QueryPVAfterScroll(TDataSet &d)
{
    const int pvcod = d.FieldByName(QStringLiteral("pvcod")).AsInteger();
    const int empresa = d.FieldByName(QStringLiteral("pvempparcod")).AsInteger();
    // Loaded first because the rest of the screen relies on OperacaoPedido, such as the status
    // list of the operation lookup and the stock capture in tbAlterarClick.
    CarregaOpnf(d.FieldByName(QStringLiteral("pvopnfcod")).AsInteger(), OperacaoPedido);
    if (pvcod <= 0)
        MemoObsNF->Clear();
    else
        MemoObsNF->SetText(
            RetornaValorSQL(
                QStringLiteral("select pvobs from pv where pvcod = :0 and pvempparcod = :1"),
                VarArrayOf({pvcod, empresa}))
                .AsString());
    // Taken back from the memo and not from the query, so it is the text exactly as the control
    // holds it after loading.
    ObservacaoCarregada = MemoObsNF->Text();
    MostraCodigoPainel(this, d.FieldByName(QStringLiteral("pvcod")));
    // Columns go to the controls by position, so the ten selects and the ten edits must stay in
    // the same order. Each description is a subselect and not a join: a missing guarantor or plan
    // then gives one empty text, where an inner join would lose the whole row.
    CarregaControlesSQL(
        QStringLiteral(
            "Select (select pardes from par where parcod=pvparcod) as rca,(select pardes from par "
            "where parcod=pvcliparcod) as cli,(select parcnpjcpf from par where "
            "parcod=pvcliparcod) as cnpj,(select clilim from cli where cliparcod=pvcliparcod) as "
            "clilim,(select parfan from par where parcod=pvcliparcod) as parfan,(select tcdes "
            "from tc where tccod=pvtccod) as tcdes,(select ppdes from pp where ppcod=pvppcod) as "
            "ppdes,(select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
            "varchar(254)) from opnf where opnfcod=pvopnfcod),(select pardes from par where "
            "parcod=pvavalparcod) as aval,(select pardes from par where parcod=pvrcaaltparcod) "
            "as rcaalt From pv Where pvcod = :0 and pvempparcod = :1"),
        VarArrayOf({pvcod, empresa}),
        {EditRcaDes, EditCliDes, EditCliCNPJCPF, EditCliLimite, EditCliFan, EditTcDes, EditPPDes,
         EditOpnfDes, EditAvalDes, EditRcaAltDes});
    const int cliente = d.FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
    if (cliente > 0 && !EditCliCNPJCPF->Text().isEmpty())
        EditCliCNPJCPF->SetText(FormataCPFCNPJ(EditCliCNPJCPF->Text()));
    if (!EditCliLimite->Text().isEmpty())
        EditCliLimite->SetText(FormataValor(ExtraiValor(EditCliLimite->Text())));
    const int avalista = d.FieldByName(QStringLiteral("pvavalparcod")).AsInteger();
    // The available limit is that of whoever answers for the debt, the guarantor when there is
    // one. With guarantor 57 and client 120 the limit of 57 is shown, and with guarantor 0 that of
    // 120. With neither, the edit stays blank and does not show a zero. EditCliLimite still shows
    // the client's own limit.
    const int devedor = avalista >= 1 ? avalista : cliente;
    EditCliLimiteDisp->SetText(
        devedor > 0
            ? FormataValor(RetornaValorSQL(QStringLiteral("select f_calc_clilimdisp(:0,:1)"),
                                           VarArrayOf({empresa, devedor}))
                               .AsFloat())
            : QString());
    // The lines are reopened for the new key before the totals, because the item count and the
    // subtotal read QueryPVI.
    QueryPVI->Close();
    QueryPVI->Params()[0].SetAsInteger(pvcod);
    QueryPVI->Params()[1].SetAsInteger(empresa);
    QueryPVI->Open();
    CarregaDadosComerciais();
    CalculaPesoTotal();
    EditSubTotal->SetText(FormataValor(SubTotalItens()));
    const QString sta = d.FieldByName(QStringLiteral("pvsta")).AsString();
    // Rejection is tested first. A status that reserves stock shows as approved, and whatever is
    // left counts as pending.
    RadioGroupSituacao->SetItemIndex(sta == QLatin1String("RJ")  ? 2
                                     : StatusReservaEstoque(sta) ? 0
                                                                 : 1);
}

// Reads the price book and two discounts in one statement. With neither client nor representative
// all three are set to 0, so values of the previous order do not linger.
void TFormPVAprov::CarregaDadosComerciais()
{
    const int cliente = QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
    const int rca = QueryPV->FieldByName(QStringLiteral("pvparcod")).AsInteger();
    const int plano = QueryPV->FieldByName(QStringLiteral("pvppcod")).AsInteger();
    const int empresa = EmpresaPedidoTela();
    if (cliente <= 0 && rca <= 0) {
        LivroPrecoCliente = 0;
        DescontoCategoriaRCA = 0;
        DescontoPlanoCliente = 0;
        return;
    }
    // Each part falls back to 0 when it finds no row, so the statement returns one row of numbers.
    // The book function is called only with a client above 0. The company of the order is used,
    // and the session's one when the order has none yet.
    auto dados = AbreConsultaSQL(
        QStringLiteral("select coalesce((select crdesc from cr join rca on crcod=rcacrcod where "
                       "rcaparcod=:0),0) as desccategoria, coalesce((select clippdesc from clipp "
                       "where clippcliparcod=:1 and clippppcod=:2),0) as descplano, case when :1 "
                       "> 0 then f_livro_do_cliente(:1,:3) else 0 end as livro"),
        VarArrayOf({rca, cliente, plano, empresa > 0 ? empresa : Sessao.CodigoEmpresa}));
    LivroPrecoCliente = dados->FieldByName(QStringLiteral("livro")).AsInteger();
    DescontoCategoriaRCA = dados->FieldByName(QStringLiteral("desccategoria")).AsFloat();
    DescontoPlanoCliente = dados->FieldByName(QStringLiteral("descplano")).AsFloat();
}

// The weight is summed in the database over the stored lines: 10 units of 2.5 and 4 units with no
// gross weight give 25. The item count comes from QueryPVI instead, which also holds lines not
// written yet. An order without a code has weight 0 and a blank weight panel.
void TFormPVAprov::CalculaPesoTotal()
{
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    PesoTotal = pvcod > 0 ? RetornaValorSQL(QStringLiteral("select coalesce(sum(pviqtde * "
                                                           "coalesce(uvepesobruto,0)),0) from pvi "
                                                           "join uve_base on uvecod = pviuvecod "
                                                           "where pvipvcod = :0 and "
                                                           "pvipvempparcod = :1"),
                                            VarArrayOf({pvcod, empresa}))
                                .AsFloat()
                          : 0;
    StatusBar1->Panels()[0].SetText(
        QStringLiteral("Qtde de Ítens: ") +
        QString::number(QueryPVI->Active() ? QueryPVI->RecordCount() : 0));
    StatusBar1->Panels()[2].SetText(
        pvcod > 0 ? QStringLiteral("PESO TOTAL: ") + FloatToStr(PesoTotal) : QString());
}

void TFormPVAprov::CarregaDescricoesItens()
{
    // One statement for the lines' descriptions and references; the calculated fields read them
    // from memory.
    descricoes_.clear();
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    if (pvcod <= 0)
        return;
    auto q = AbreConsultaSQL(
        QStringLiteral("select distinct pviprocod, pviuvessegcod, cast(segdes||' '||marcasdes||' "
                       "'||ssegdes as varchar(254)) as prodes, proref from pvi join pro on "
                       "procod = pviprocod left join seg on prosegcod=segcod left join marcas on "
                       "promarcascod=marcascod left join sseg on ssegcod = pviuvessegcod where "
                       "pvipvcod = :0 and pvipvempparcod = :1"),
        VarArrayOf({pvcod, empresa}));
    // The key is the product together with pviuvessegcod, because that second code takes part in
    // the description: one product with two of them needs two texts.
    for (q->First(); !q->Eof(); q->Next())
        descricoes_.insert({q->FieldByName(QStringLiteral("pviprocod")).AsInteger(),
                            q->FieldByName(QStringLiteral("pviuvessegcod")).AsInteger()},
                           {q->FieldByName(QStringLiteral("prodes")).AsString(),
                            q->FieldByName(QStringLiteral("proref")).AsString()});
}

// Runs for a row whenever its calculated fields are needed, so it must stay cheap and avoid the
// database. The texts come from descricoes_, and a query is made only for a pair not seen yet.
void TFormPVAprov::QueryPVICalcFields(TDataSet &d)
{
    const QPair<int, int> chave{d.FieldByName(QStringLiteral("pviprocod")).AsInteger(),
                                d.FieldByName(QStringLiteral("pviuvessegcod")).AsInteger()};
    auto achado = descricoes_.constFind(chave);
    // A line still without a product has code 0. It is not looked up, and both texts come out
    // empty.
    if (achado == descricoes_.cend() && chave.first > 0) {
        // A line typed since the opening: read once, then kept.
        auto q = AbreConsultaSQL(
            QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as "
                           "prodes, proref from pro left join seg on prosegcod=segcod left join "
                           "marcas on promarcascod=marcascod left join sseg on ssegcod = :0 "
                           "where procod=:1"),
            VarArrayOf({chave.second, chave.first}));
        achado = descricoes_.insert(chave, {q->FieldByName(QStringLiteral("prodes")).AsString(),
                                            q->FieldByName(QStringLiteral("proref")).AsString()});
    }
    d.FieldByName(QStringLiteral("ProDes"))
        .SetAsString(achado == descricoes_.cend() ? QString() : achado->first);
    d.FieldByName(QStringLiteral("proref"))
        .SetAsString(achado == descricoes_.cend() ? QString() : achado->second);
    // The money columns are worked out for the same row here, so they too follow each change of
    // the line.
    CalculaValoresItemPV(d);
}

// ---- Lifecycle ----

void TFormPVAprov::tbAlterarClick(QObject *)
{
    int empresa = 0;
    // Also sets empresa, since a code identifies an order only together with its company. A result
    // of 0 or less means there is nothing to alter.
    const int pvcod = PedidoParaAlterar(empresa);
    if (pvcod <= 0)
        return;
    // Takes the order for this user before any field is opened. When that is refused, the order
    // stays in view only and nothing below may run.
    if (!AlteraPedidoExclusivo(pvcod, empresa))
        return;
    // The row as the transaction left it (the mark), so the write finds its old values.
    AbrePedido(pvcod, empresa);
    // The old status, operation and served total must be read between the reopening and Edit,
    // while the row still holds its stored values. Read any later, they could already be what the
    // user typed.
    StatusAnterior = QueryPV->FieldByName(QStringLiteral("pvsta")).AsString();
    StatusOperacaoAnterior = OperacaoPedido.Status;
    TotalAtendidoAnterior = QueryPV->FieldByName(QStringLiteral("pvvtate")).AsFloat();
    // The reservation is captured first, because the calculation after it works from ReservaPV.
    CapturaReservaPV(ReservaPV, *DsPV, *DsPVI, OperacaoPedido.Status);
    CalculaAtendimentoPV(ReservaPV, AtendimentoPV, pvcod, OperacaoPedido.Status,
                         OperacaoPedido.TipoOperacao);
    PedidoNovo = false;
    QueryPV->Edit();
    // The programmed date moves to the present at each alteration. It is the server's time, so a
    // wrong clock on the workstation does not enter the order.
    QueryPV->FieldByName(QStringLiteral("pvdprog")).SetAsDateTime(DataHoraServidor());
}

void TFormPVAprov::tbNovoClick(QObject *)
{
    PageControl1->SetActivePageIndex(0);
    // Insert needs an open dataset, which is not the case before the first search.
    if (!QueryPV->Active())
        QueryPV->Open();
    QueryPV->Insert();
    // A new order has no status before: it is judged as never having held stock.
    StatusAnterior.clear();
    StatusOperacaoAnterior.clear();
    PedidoNovo = true;
    // Drops what an earlier alteration captured. Otherwise the new order would be compared with
    // the stock of another one.
    LiberaListaReservaPV(ReservaPV);
    LiberaListaAtendimentoPV(AtendimentoPV);
    TotalAtendidoAnterior = 0;
    MemoCorte->Clear();
    MemoCorte->SetVisible(false);
}

// Gives the starting values of an order. Code 0 marks it as not stored yet, and the tests for a
// code above 0 elsewhere on the screen depend on that.
void TFormPVAprov::QueryPVNewRecord(TDataSet &d)
{
    FocaCampoCodigo(&d.FieldByName(QStringLiteral("pvparcod")));
    StatusBar1->Panels()[2].SetText(QString());
    // TA is one of the channels SQLPesquisaPedidosAprov accepts, so an order entered here can be
    // found by the search once its status is in the list.
    d.FieldByName(QStringLiteral("pvca")).SetAsString(QStringLiteral("TA"));
    d.FieldByName(QStringLiteral("pvcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("pvempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    // Totals and counters start at 0 and not at null, because a null would turn any sum it takes
    // part in into null. Freight and insurance are also required fields.
    for (const char *zero :
         {"pvvt", "pvqtdetitens", "pvqtdetitensate", "pvvtate", "pvclpcod", "pvclpcodate",
          "pvclippprorrog", "pv_qtde_cestas", "pvfrete", "pv_seguro"})
        d.FieldByName(QString::fromLatin1(zero)).SetAsInteger(0);
    DatasNovoPedido(d);
}

void TFormPVAprov::QueryPVAfterCancel(TDataSet &d)
{
    PedidoNovo = false;
    // A line half typed goes with the alteration.
    LimpaItem();
    // Run explicitly so that buttons and colours return to viewing even if no further state event
    // arrives.
    DsPVStateChange(DsPV);
    LiberaListaReservaPV(ReservaPV);
    LiberaListaAtendimentoPV(AtendimentoPV);
    // The lines typed during the alteration are given up with it.
    if (QueryPVI->Active() && QueryPVI->UpdatesPending())
        QueryPVI->CancelUpdates();
    // After a cancelled insertion the dataset may be empty, and then there is no code to read. The
    // code is 0 in that case and no mark is lifted, as a new order never had one.
    const int pvcod =
        d.Active() && !d.IsEmpty() ? d.FieldByName(QStringLiteral("pvcod")).AsInteger() : 0;
    if (pvcod > 0)
        MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), pvcod, Sessao.CodigoUsuario);
}

// Runs once the dataset is already in edit, which is what allows the assignment. Only nulls are
// replaced, so an existing freight or insurance is left alone.
void TFormPVAprov::QueryPVAfterEdit(TDataSet &d)
{
    for (const char *nome : {"pvfrete", "pv_seguro"}) {
        TField &campo = d.FieldByName(QString::fromLatin1(nome));
        if (campo.IsNull())
            campo.SetAsFloat(0);
    }
}

// The write statements are prepared before each post. The row is found by code and company
// together, since either one alone does not identify an order.
void TFormPVAprov::QueryPVBeforePost(TDataSet &)
{
    MontaComandosGravacao(DsPV, QStringLiteral("pv"),
                          VarArrayOf({QStringLiteral("pvcod"), QStringLiteral("pvempparcod")}));
}

void TFormPVAprov::QueryPVAfterPost(TDataSet &)
{
    // The write runs in GravaAprovacao, inside its transaction, after this post to the cache.
}

void TFormPVAprov::QueryPVINewRecord(TDataSet &d)
{
    // A typed line comes from no basket (pvi_cesta_id stays NULL: 0 is no basket's code).
    PreencheNovaLinha(d);
}

void TFormPVAprov::tbGravarClick(QObject *)
{
    // Every check reports by exception, so a failure in any step skips the write below it. EAbort
    // is caught first and silently, as it means the user has already been told or has given up.
    // The dataset exception comes before the general one because it can also lead to the page of
    // the field at fault.
    try {
        // A code typed and not left yet is checked as leaving it would.
        QWidget *foco = QApplication::focusWidget();
        // Using the toolbar does not have to move the focus, so the exit check of the edit may not
        // have run. The state is absent because it cannot be typed, and the guarantor because its
        // edit is hidden and cannot have the focus.
        for (const auto &[edit, lookup] : std::initializer_list<std::pair<TDBEdit *, TLookupAprov>>{
                 {DBEditRcaCod, TLookupAprov::RCA},
                 {DBEditRcaAltCod, TLookupAprov::RCAAlternativo},
                 {DBEditCliCod, TLookupAprov::Cliente},
                 {DBEditTCCod, TLookupAprov::TipoCobranca},
                 {DBEditPPCod, TLookupAprov::Plano},
                 {DBEditOpnfCod, TLookupAprov::Operacao}})
            if (foco == edit) {
                const TLookupAprov qual = lookup;
                ValidaCodigoExistente(edit, [this, qual](QObject *, int tipo, QString &sql) {
                    sql = MontaSQLBusca(qual, tipo);
                });
            }
        // Tested after the code check, and nothing is written when no order is open for editing.
        if (!Editando())
            return;
        // Passes the text of the control being typed in to its field. Without it the validation
        // and the write would still see the former value.
        QueryPV->UpdateRecord();
        ValidaGravacao();
        GravaAprovacao();
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e, PageControl1);
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

// Sets what the user may touch from the dataset state, the rights and OperacaoManifesto. It only
// reads state and sets controls, so it may be called at any time, and several methods do so
// without a state change.
void TFormPVAprov::DsPVStateChange(QObject *)
{
    const bool editando = Editando();
    const bool inserindo = QueryPV->State() == dsInsert;
    AtualizaBotoesToolbarPermissoes(DsPV, this, DireitoIncluir, DireitoExcluir, DireitoAlterar);
    // Set again after the shared routine, because deleting here also needs a row with a code above
    // 0.
    tbExcluir->SetEnabled(!editando && QueryPV->Active() && !QueryPV->IsEmpty() &&
                          QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger() > 0 &&
                          DireitoExcluir);
    sbCli->SetEnabled(editando);
    RadioGroupSituacao->SetEnabled(editando);
    const TColor fundo = editando ? clInfoBk : clBtnFace;
    for (TEdit *e : {EditProCod, EditProDes, EditEstoque, EditValorUnitario, EditValor,
                     EditPromocao, EditPercDescTabela, EditPercAumTabela})
        e->SetColor(fundo);
    for (TEdit *e : {EditValorVenda, EditDesconto, EditQtde}) {
        e->SetColor(editando ? clWindow : clBtnFace);
        e->SetEnabled(editando);
    }
    // Client and representative can be listed only for a new order, in line with the read-only
    // edits set at the end.
    bbCli->SetEnabled(inserindo);
    bbRCA->SetEnabled(inserindo);
    for (QWidget *b : std::initializer_list<QWidget *>{bbPP, bbOpnf, bbPro, bbAval, bbRcaAlt, bbTC})
        b->setEnabled(editando);
    bbUF->SetEnabled(editando && OperacaoManifesto);
    MemoObsNF->SetReadOnly(!editando);
    // Disabling a panel disables all its children in Qt, whatever their own setting. The
    // individual settings above therefore count only while the panel is enabled.
    for (QWidget *w : {PanelRCA, PanelCliente, PanelOpnf})
        w->setEnabled(editando);
    MemoCorte->SetVisible(false);
    // An existing order keeps its representative and client.
    const bool alterando = QueryPV->State() == dsEdit;
    DBEditRcaCod->SetReadOnly(alterando);
    DBEditCliCod->SetReadOnly(alterando);
}

void TFormPVAprov::sbCliClick(QObject *)
{
    // Has to be read before the call, which may itself create the form. Afterwards there is no
    // telling whether it was open already.
    const bool aberta = !FormCli.isNull();
    if (!AbreCadastroClientes(QStringLiteral("venaprov")))
        return;
    // If the registration was already open while a new order is being typed, the client is emptied
    // and has to be chosen again. In an alteration the client is fixed, so it is not touched.
    if (aberta && QueryPV->State() == dsInsert) {
        QueryPV->FieldByName(QStringLiteral("pvcliparcod")).Clear();
        EditCliDes->Clear();
    }
}

void TFormPVAprov::bbsetaClick(QObject *)
{
    bbPro->SetCaption(ProximoModoBuscaProduto(bbPro->Caption()));
}

// Escape is consumed here so that no other handler acts on it a second time. Other keys go on to
// the base form, the down arrow included, after it has moved the product search to its next mode.
void TFormPVAprov::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        // Read before the key is handled, since handling it may cancel the edit. After a cancel
        // QueryPVAfterCancel has already refreshed the controls, and if the form closed there is
        // nothing to refresh.
        const bool editando = Editando();
        TrataTeclasFormulario(DsPV, VK_ESCAPE, 91, PageControl1, this);
        if (!editando && isVisible())
            DsPVStateChange(DsPV);
        return;
    }
    if (key == VK_DOWN)
        bbsetaClick(bbseta);
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormPVAprov::FormKeyPress(QObject *sender, QChar &key)
{
    QWidget *foco = QApplication::focusWidget();
    if (key == QChar(13)) {
        // Enter in the state, the client's order number and the totals checks the header.
        const bool checaCabecalho = foco == DBEditUF || foco == DBEditPedCli ||
                                    foco == DBEditDesconto || foco == DBEditFrete ||
                                    foco == DBEditSeguro || foco == DBEditValorPedido ||
                                    foco == DBEditValorAtendido;
        // An invalid header swallows the Enter, so the focus stays where it is. Outside editing
        // there is nothing to check and the key goes on.
        if (checaCabecalho && Editando() && !ValidaCabecalho()) {
            key = QChar();
            return;
        }
        // Enter in the quantity is kept from the base form's key handling.
        if (foco == EditQtde)
            return;
        // This test and the next are opposites: with OperacaoManifesto off, Enter goes no further
        // from the client's order number, and with it on, from the state. The header check above
        // has already run in both cases.
        if (foco == DBEditPedCli && !OperacaoManifesto)
            return;
        if (foco == DBEditUF && OperacaoManifesto)
            return;
    }
    TFormBase::FormKeyPress(sender, key);
}

void TFormPVAprov::FormClose(QObject *sender, TCloseAction &action)
{
    // Done before the base handling, while the screen and both queries are still whole.
    FechaTelaPedidoMarcado(this, QueryPV, QueryPVI);
    TFormBase::FormClose(sender, action);
}
