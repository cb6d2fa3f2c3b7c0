// The client screen's consultation pages about the client shown: the statement with its totals,
// colours and indicators, the invoice, item and order histories, the pending orders and the
// client's stock list; who may see them.

#include "registrations/FormCliConsulta.h"
#include "registrations/FormCli.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/MontagemTela.h"
#include "shell/DMComp.h"
#include "shell/Login.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <climits>
#include <memory>
#include <vector>

namespace {

// Shared by the column lists, the indicator fields and the total labels. Thousands are grouped and
// two decimals are kept even for whole values, so 1234.5 is drawn with a group separator and as
// 1234.50 would be.
const char *const Moeda = "#,##0.00";
const char *const Data = "dd/mm/yyyy";

// Parameters are filled by position, not by name: the first value of the list goes to the first
// parameter of the statement. The list must follow the statement's order and must not be longer
// than its parameters. QDados repeats :0 and :1 many times and still gets two values, so a
// repeated name counts as one parameter.
void AbreQuery(TQuery *query, const QList<Variant> &parametros)
{
    // Closing comes first because new values take effect at the next open. On an invoice or order
    // dataset it also runs AfterClose, which closes the items of the row shown before.
    query->Close();
    for (int i = 0; i < parametros.size(); ++i)
        query->Params()[i].SetValue(parametros.at(i));
    query->Open();
}

// The source is a child of dono and is destroyed with it, so no caller deletes it. The object name
// is set so that it can be found in the object tree like the other components.
TDataSource *NovaFonte(QObject *dono, const QString &nome, TDataSet *dataSet)
{
    auto *fonte = new TDataSource(dono);
    fonte->setObjectName(nome);
    fonte->SetDataSet(dataSet);
    return fonte;
}

// A read-only grid over its own data source of the dataset.
TDBGrid *NovaGrade(QWidget *pai, const char *nome, TDataSet *dataSet)
{
    auto *grid = new TDBGrid(pai);
    grid->SetName(Txt(nome));
    // The source's name comes from the grid's own: the six letters of "DBGrid" are cut and "Ds" is
    // put in front, so DBGridNF gets DsNF and DBGridiPV gets DsiPV. A grid name with another
    // prefix would give a wrong source name. The grid owns the source.
    grid->SetDataSource(NovaFonte(grid, QStringLiteral("Ds") + Txt(nome).mid(6), dataSet));
    grid->SetReadOnly(true);
    return grid;
}

// The order columns shared by the history and the pending orders.
const std::initializer_list<TColunaConsulta> ColunasPedido = {
    {"pvcod", "Pedido"},
    {"pvsta", "Sta"},
    {"pvplpgcod", "Plano"},
    {"plpgdes", "Desc. Plano"},
    {"pvtccod", "Cob."},
    {"tcdes", "Desc. Cobrança"},
    {"pvfvcodrem", "Cód. Força Vendas"},
    {"pvvltotal", "Vl. Total", Moeda},
    {"pvvltotalate", "Vl. Atendido", Moeda},
    {"pvcliparcod", "Cliente"},
    {"cliente", "Nome Cliente"},
    {"pvrcaparcod", "Vendedor"},
    {"vendedor", "Nome Vendedor"},
    {"pvcarcod", "Carreg."},
    {"pvopnfcod", "Operação"},
    {"opnfdes", "Desc. Operação"},
    {"pvdtprog", "Programado p/", Data},
    {"pvcadhorario", "Dt. Lançamento", "dd/mm/yyyy hh:nn"},
    {"pvnumped", "Nº Pedido"},
    {"pvvlfrete", "Vl. Frete", Moeda},
    {"pvvlseguro", "Vl. Seguro", Moeda},
    {"vlfinal", "Vl Final", Moeda},
    {"pvobs", "Observação"},
};

// Field names must match the columns of SQLItensPedido, which feeds both item grids that use this
// list. A name the statement does not return gets no label or format when the dataset opens, and
// its grid column has no field to show.
const std::initializer_list<TColunaConsulta> ColunasItemPedido = {
    {"pviprocod", "Produto"},
    {"prodes", "Descrição"},
    {"pviuvedes", "Embalagem"},
    {"pvivltab", "Vl. Tabela", Moeda},
    {"pvivlven", "Vl. Venda", Moeda},
    {"desconto", "Desc. %", Moeda},
    {"pviqtde", "Qtde"},
    {"pviqtdeate", "Qt. Atendido"},
    {"total", "Total", Moeda},
};

// Orders of the client in a company: finished (history) or not (pending); without a status
// an order is still being typed, so it is pending.
QString SQLPedidos(bool historico)
{
    // The coalesce on pvsta is what makes an order without status pending: a null compared by "not
    // in" is neither true nor false, and the order would appear on neither page. vlfinal treats
    // missing parts as zero, so 100 attended, no freight and 5 of insurance give 105. pvempparcod
    // has no grid column but must stay selected, because AbreItensPedido reads it.
    return QStringLiteral(
               "select pvcod, pvsta, pvplpgcod, plpgdes, pvtccod, tcdes, pvfvcodrem, pvvltotal, "
               "pvvltotalate, pvcliparcod, c.pardes as cliente, pvrcaparcod, r.pardes as "
               "vendedor, pvcarcod, pvopnfcod, opnfdes, pvdtprog, pvcadhorario, pvnumped, "
               "pvvlfrete, pvvlseguro, cast(coalesce(pvvltotalate,0) + coalesce(pvvlfrete,0) + "
               "coalesce(pvvlseguro,0) as numeric(14,4)) as vlfinal, cast(pvobs as "
               "varchar(254)) as pvobs, pvempparcod from pv left join par c on c.parcod = "
               "pvcliparcod left join par r on r.parcod = pvrcaparcod left join plpg on plpgcod "
               "= pvplpgcod left join tc on tccod = pvtccod left join opnf on opnfcod = "
               "pvopnfcod where pvcliparcod = :0 and pvempparcod = :1 and coalesce(pvsta,'') ") +
           (historico ? QStringLiteral("in") : QStringLiteral("not in")) +
           QStringLiteral(" ('FT','EX','RJ','RE') order by pvcadhorario desc");
}

// The discount is measured against the table price: 50 sold at 45 gives 100 * (50 - 45) / 50 = 10,
// and sold at 55 gives -10. A zero or missing table price yields 0 instead of a division by zero.
// The total uses the ordered quantity, not the attended one.
const char *const SQLItensPedido =
    "select pviprocod, prodes, pviuvedes, pvivltab, pvivlven, case when coalesce(pvivltab,0) = 0 "
    "then 0 else 100 * (pvivltab - coalesce(pvivlven,0)) / pvivltab end as desconto, pviqtde, "
    "pviqtdeate, cast(coalesce(pvivlven,0) * coalesce(pviqtde,0) as numeric(14,4)) as total "
    "from pvi join pro on procod = pviprocod where pvipvcod = :0 and pvipvempparcod = :1 order "
    "by pviseq";

} // namespace

// Works in two stages. The grid columns are created at once, while labels, widths and formats are
// put on the fields by a handler that runs at each open, since the fields are looked up in the
// opened dataset. Call it before the first open, otherwise that open goes unformatted.
void DefineColunasConsulta(TDBGrid *grid, TQuery *query,
                           std::initializer_list<TColunaConsulta> colunas)
{
    // The handler outlives this call, but the array behind a braced list dies with the calling
    // statement, so the entries are copied. The copy holds the text pointers and not the texts:
    // field names, titles and formats must be string literals or live as long as the query.
    auto lista = std::make_shared<std::vector<TColunaConsulta>>(colunas);
    for (const TColunaConsulta &c : colunas) {
        // An entry without a title adds no grid column, yet it stays in the copied list, so its
        // field still gets its width limit and format.
        if (!c.Titulo || !*c.Titulo)
            continue;
        TColumn *coluna = grid->Columns().Add();
        coluna->SetFieldName(Txt(c.Campo));
        coluna->Title().SetCaption(Txt(c.Titulo));
    }
    // The previous AfterOpen is captured before it is replaced, so handlers form a chain instead
    // of being lost. A second call for the same query adds another link, and the newest one runs
    // first.
    query->AfterOpen = {query, [lista, anterior = query->AfterOpen](TDataSet &dataSet) {
                            for (const TColunaConsulta &c : *lista) {
                                // A listed column that the statement does not return is skipped
                                // without an error, so a misspelt field name shows up as a missing
                                // format and not as a failure.
                                TField *campo = dataSet.FindField(Txt(c.Campo));
                                if (!campo)
                                    continue;
                                if (c.Titulo && *c.Titulo)
                                    campo->SetDisplayLabel(Txt(c.Titulo));
                                // Long texts in a column of a readable width.
                                if (campo->DisplayWidth() > 35)
                                    campo->SetDisplayWidth(35);
                                if (c.Formato) {
                                    // The grids draw numbers with the edit format.
                                    campo->SetDisplayFormat(Txt(c.Formato));
                                    // The type decides what the format means. Numbers also get it
                                    // as edit format; dates get a width of the format's length
                                    // plus one, which replaces the limit of 35 set above:
                                    // "dd/mm/yyyy" gives 11 and "dd/mm/yyyy hh:nn" gives 17.
                                    // Fields of other types keep just the display format.
                                    const TFieldType tipo = campo->DataType();
                                    if (tipo == ftFloat || tipo == ftCurrency || tipo == ftBCD)
                                        campo->SetEditFormat(Txt(c.Formato));
                                    else if (tipo == ftDateTime || tipo == ftDate)
                                        campo->SetDisplayWidth(int(qstrlen(c.Formato)) + 1);
                                }
                            }
                            // The earlier handler runs last, so whatever it sets on a field wins
                            // over the formats given here.
                            if (anterior)
                                anterior(dataSet);
                        }};
}

// Turns the text of a code edit into a parameter value. Empty text, letters and numbers outside
// the int range all become null, and an "= null" comparison matches no row, so a half-typed or
// wrong code shows an empty list instead of raising an error.
Variant CodigoDigitado(const TEdit *edit)
{
    bool ok = false;
    // Parsed as 64 bits so that a value such as 3000000000 is seen as too large and rejected,
    // where a direct cast to int would turn it into some other code.
    const qlonglong codigo = edit->Text().trimmed().toLongLong(&ok);
    if (!ok || codigo < INT_MIN || codigo > INT_MAX)
        return Variant::Null();
    return Variant(int(codigo));
}

// ---------------------------------------------------------------- datasets

void TFormCli::CriaDataSetsConsulta()
{
    // Created with an empty statement: AbreExtrato writes the text before each open, because the
    // filters and the order are part of it.
    QueryExt = NovaQueryCadastro(this, QStringLiteral("QueryExt"), QString());
    DsExt = NovaFonte(this, QStringLiteral("DsExt"), QueryExt);

    // Sales are invoices of operations of type "VE" not excluded; titles are the company's
    // receivables (CRC, CRO) of the client.
    QDados = NovaQueryCadastro(
        this, QStringLiteral("QDados"),
        QStringLiteral(
            "select cliducomp, clidpcomp, clipz, coalesce((select max(nfvl) from nf join opnf on "
            "opnfcod = nfopnfcod and opnftopnfcod = 'VE' where nfcod > 0 and nfparcod = :0 and "
            "nfempparcod = "
            ":1 and coalesce(nfsta,'') <> 'EX'), 0) as maior_compra, coalesce((select "
            "max(greatest(case when creceb_dtbai is null then current_date - "
            "cast(creceb_dtvenc as date) else cast(creceb_dtpag as date) - cast(creceb_dtvenc "
            "as date) end, 0)) from sd.vw_creceb where creceb_dev_cod = :0 and creceb_emp_cod = "
            ":1 and creceb_sta not in ('EX','RN') and creceb_tipo in ('CRC','CRO')), 0) as "
            "maior_atraso, coalesce((select round(sum(creceb_vlprinc), 2) from sd.vw_creceb "
            "where creceb_dev_cod = :0 and creceb_emp_cod = :1 and creceb_dtpag is null and "
            "cast(creceb_dtvenc as date) <= current_date and creceb_sta not in ('EX','RN','BA') "
            "and creceb_tipo in ('CRC','CRO')), 0) as vencido, v.total_compras, v.qtde_compras, "
            "v.media_compras from cli cross join (select coalesce(sum(nfvl),0) as total_compras, "
            "count(nfcod) as qtde_compras, coalesce(sum(nfvl) / nullif(count(nfcod),0), 0) as "
            "media_compras from nf join opnf on opnfcod = nfopnfcod and opnftopnfcod = 'VE' where "
            "nfcod > 0 and nfparcod = :0 and nfempparcod = :1 and coalesce(nfsta,'') <> 'EX') v "
            "where "
            "cliparcod = :0"));
    // Declared with their formats: the indicators' edits show them as soon as it opens.
    for (const char *c : {"cliducomp", "clidpcomp"})
        QDados->AddField(Txt(c), ftDateTime).SetDisplayFormat(Txt(Data));
    for (const char *c : {"maior_compra", "vencido", "total_compras", "media_compras"})
        QDados->AddField(Txt(c), ftFloat).SetDisplayFormat(Txt(Moeda));
    // media_trimestral is not returned by the statement; the handler below computes it for each
    // row from total_compras and the two purchase dates, so these three columns must remain in the
    // select.
    QDados->AddCalcField(QStringLiteral("media_trimestral"), ftFloat).SetDisplayFormat(Txt(Moeda));
    QDados->OnCalcFields = {
        this, [](TDataSet &d) {
            // The days between the first and the last purchase in quarters
            // (at least one), over which the purchases are spread.
            const TField &ultima = d.FieldByName(QStringLiteral("cliducomp"));
            const TField &primeira = d.FieldByName(QStringLiteral("clidpcomp"));
            // With 180 days between the two dates there are 180 / 90 = 2 quarters, and purchases
            // of 10000 average 5000. With 30 days the quotient is 0.33 and is raised to 1, so the
            // average equals the total instead of tripling it. A missing date also leaves 1, which
            // keeps the division below away from zero.
            double trimestres = 1;
            if (!ultima.IsNull() && !primeira.IsNull())
                trimestres = qMax(
                    1.0, primeira.AsDateTime().date().daysTo(ultima.AsDateTime().date()) / 90.0);
            d.FieldByName(QStringLiteral("media_trimestral"))
                .SetAsFloat(d.FieldByName(QStringLiteral("total_compras")).AsFloat() / trimestres);
        }};
    DsDados = NovaFonte(this, QStringLiteral("DsDados"), QDados);

    // The join on opnf is an inner one, so besides the "AJ" operations it leaves out invoices
    // without an operation, or whose operation has no type. nfcod is selected although no grid
    // column shows it: it is the key by which the invoice's items are opened.
    QueryNF = NovaQueryCadastro(
        this, QStringLiteral("QueryNF"),
        QStringLiteral(
            "select nfparcod, nfdtemi, nfnum, nfserie, nfvl, nfsta, nfopnfcod, opnfdes, "
            "opnftopnfcod, nfpvcod, nftranspcod, t.pardes as transportadora, nfrcaparcod, "
            "r.pardes as vendedor, nfvlfrete, nfcarcod, nfvlseguro, nfcod from nf join opnf on "
            "opnfcod = nfopnfcod and opnftopnfcod <> 'AJ' left join par t on t.parcod = "
            "nftranspcod left join par r on r.parcod = nfrcaparcod where nfcod > 0 and nfparcod=:0 "
            "and "
            "nfempparcod =:1 order by nfdtemi desc"));
    QueryNFI = NovaQueryCadastro(
        this, QStringLiteral("QueryNFI"),
        QStringLiteral("select nfiprocod, prodes, nfiuvedes, nfiuveun, nfiqtde, nfivlunit, nfivl "
                       "from nfi join pro on procod = nfiprocod where nfinfcod = :0 order by "
                       "nfiseq"));

    // The items bought, per invoiced order and product. The total is the sum of each line's
    // value, so a product sold on two lines of one order is counted as sold.
    QHistPvItem = NovaQueryCadastro(
        this, QStringLiteral("QHistPvItem"),
        QStringLiteral(
            "select nfnum, nfdtemi, pvcod, pviprocod, prodes, pviuvedes, sum(pvivltab) as "
            "vltabela, sum(pvivlven) as vlvenda, min(pvivlven) as menorvlvenda, max(pvivlven) as "
            "maiorvlvenda, avg(pvivlven) as mediavlvenda, case when coalesce(sum(pvivltab),0) = "
            "0 then 0 else 100 * (sum(pvivltab) - coalesce(sum(pvivlven),0)) / sum(pvivltab) end "
            "as desconto, sum(pviqtde) as qtde, sum(pviqtdeate) as qtdeate, "
            "cast(sum(coalesce(pvivlven,0) * coalesce(pviqtde,0)) as numeric(14,4)) as "
            "vltotalvenda from pv join pvi on pvipvempparcod = pvempparcod and pvipvcod = pvcod "
            "join pro on procod = pviprocod join nf on pvcod = nfpvcod and nfempparcod = "
            "pvempparcod where nfcod > 0 and pvcliparcod = :0 and pvipvempparcod = :1 group by "
            "nfcod, nfnum, "
            "nfdtemi, pvcod, pviprocod, prodes, pviuvedes order by date(nfdtemi) desc, pvcod, "
            "pviprocod"));

    // History and pending orders share the statement text but have datasets of their own, so each
    // page keeps its own company, current order and items.
    QHistPV = NovaQueryCadastro(this, QStringLiteral("QHistPV"), SQLPedidos(true));
    QHistPVI = NovaQueryCadastro(this, QStringLiteral("QHistPVI"), Txt(SQLItensPedido));
    QiPV = NovaQueryCadastro(this, QStringLiteral("QiPV"), SQLPedidos(false));
    QiPVI = NovaQueryCadastro(this, QStringLiteral("QiPVI"), Txt(SQLItensPedido));

    // Master and detail are linked by hand: moving to another invoice reopens the items with that
    // invoice's nfcod, at the cost of one query per move. With no invoice the items are closed,
    // since there is no key to read.
    QueryNF->AfterScroll = {
        this, [this](TDataSet &) {
            if (QueryNF->IsEmpty())
                QueryNFI->Close();
            else
                AbreQuery(QueryNFI, {QueryNF->FieldByName(QStringLiteral("nfcod")).Value()});
        }};
    QHistPV->AfterScroll = {this, [this](TDataSet &) { AbreItensPedido(QHistPV, QHistPVI); }};
    QiPV->AfterScroll = {this, [this](TDataSet &) { AbreItensPedido(QiPV, QiPVI); }};
    // The init capture copies the detail pointer into the handler. It is needed because a
    // structured binding cannot portably be captured by its name, and because the binding is gone
    // after the loop while the handler stays.
    for (const auto &[mestre, detalhe] :
         {std::pair{QueryNF, QueryNFI}, std::pair{QHistPV, QHistPVI}, std::pair{QiPV, QiPVI}}) {
        // A master without rows (or closed) shows no items.
        mestre->AfterClose = {this, [d = detalhe](TDataSet &) { d->Close(); }};
    }

    // The company's products on sale, each with its main packaging, and the client's link
    // when it has one.
    QueryEstCli = NovaQueryCadastro(
        this, QStringLiteral("QueryEstCli"),
        QStringLiteral(
            "select cast(case when estcliparcod is not null then 'X' else ' ' end as varchar(1)) "
            "as x, estprocod, u.uvecod as uvessegcod, cast(coalesce(nullif(trim(u.uvecodbar), "
            "''), cast(procod as varchar)) as varchar(30)) as codbarras, proref, prodes as "
            "descricao, estcliestmin, estclipercmax, estcliest, estcliparcod, estcliprocod, "
            "estcliuvessegcod from est join pro on procod = estprocod join uve_base u on "
            "u.uveprocod = procod and u.uvetipo = 'P' left join estcli on estcliparcod = :0 and "
            "estcliprocod = procod and estcliuvessegcod = u.uvecod where estempparcod = :1 and "
            "estdispven = 'S' order by descricao, estprocod, u.uvecod"));
    // Marks and limits posted in the grid stay in memory until GravaEstoqueClienteTransacao runs
    // inside the client's save.
    QueryEstCli->SetCachedUpdates(true); // no update object: the client's save writes it
    // The rows are the company's products, so none may be added here. Abort cancels the insert
    // silently, for example when the user moves past the last row of an editable grid.
    QueryEstCli->BeforeInsert = {this, [](TDataSet &) { Abort(); }};
    DsEstCli = NovaFonte(this, QStringLiteral("DsEstCli"), QueryEstCli);
}

// ---------------------------------------------------------------- pages

void TFormCli::MontaPaginasConsultaCliente()
{
    // The pages become children of PageControlConsulta, which must therefore exist before this
    // method is called. They are created in the order in which their tabs are meant to appear.
    auto pagina = [this](const char *nome, const char *titulo) {
        auto *p = new TTabSheet(PageControlConsulta);
        p->SetName(Txt(nome));
        p->SetCaption(Txt(titulo));
        return p;
    };
    TabExtrato = pagina("TabExtrato", "Extrato Financeiro");
    TabHistNotas = pagina("TabHistNotas", "Histórico de Notas");
    TabHistItens = pagina("TabHistItens", "Histórico de Itens");
    TabHistPedidos = pagina("TabHistPedidos", "Histórico de Pedidos");
    TabPedidosPendentes = pagina("TabPedidosPendentes", "Pedidos Pendentes");
    TabEstoqueCliente = pagina("TabEstoqueCliente", "Estoque do Cliente");
    // The datasets must come before the pages: the grids are tied to them while being built, and
    // DefineColunasConsulta installs its handler directly on the query it receives.
    CriaDataSetsConsulta();
    MontaPaginaExtrato();
    MontaPaginasHistorico();
    MontaPaginaEstoqueCliente();
}

// Builds the company filter of one page. The edit pointer is an output, filled by
// CriaFiltroCodigo. Each page uses a different edit name, so the lookup key is fixed to
// "EditEmpresa" to give them all the same company lookup. The description edit is used without a
// null check, which relies on the lookup being requested here.
QWidget *TFormCli::CriaLinhaEmpresa(QWidget *pai, const QString &nome, TEdit *&edit,
                                    const std::function<void()> &abre)
{
    auto *linha = new QWidget(pai);
    auto *layout = new QHBoxLayout(linha);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TLabel(QStringLiteral("Empresa"), linha));
    layout->addWidget(CriaFiltroCodigo(linha, nome, edit, true, QStringLiteral("EditEmpresa")), 1);
    TEdit *descricao = DescricaoFiltro(edit);
    descricao->setMinimumWidth(180);
    // The current company to begin with.
    edit->SetText(QString::number(Sessao.CodigoEmpresa));
    // The description is written after the code, because a change of the code clears it. Both are
    // set before the handler below is installed, so abre is not called while the page is still
    // being built; AbreExtrato, for one, writes to labels that do not exist yet at this point.
    descricao->SetText(VarToStr(RetornaValorSQL(SQLLookup(QStringLiteral("EditEmpresa"), 1),
                                                Variant(Sessao.CodigoEmpresa))));
    // Any change of the company reopens the page (the lookup clears the description first).
    TCriadorLookup *lookup = edit->findChild<TCriadorLookup *>();
    // Assigning OnChange replaces the handler the edit had, so the lookup's own EditChange has to
    // be called from here; without it the old company's name would stay beside the new code. The
    // page reopens at each change of the text: typing 12 loads company 1 and then company 12. abre
    // is captured by copy, as the caller's lambda is a temporary.
    edit->OnChange = {this, [lookup, abre](QObject *sender) {
                          if (lookup)
                              lookup->EditChange(sender);
                          abre();
                      }};
    return linha;
}

void TFormCli::MontaPaginaExtrato()
{
    auto *raiz = new QVBoxLayout(TabExtrato);
    auto *filtros = new QWidget(TabExtrato);
    auto *lf = new QHBoxLayout(filtros);
    lf->setContentsMargins(0, 0, 0, 0);
    lf->addWidget(CriaLinhaEmpresa(filtros, QStringLiteral("EditEmpresa"), EditEmpresa,
                                   [this] { AbreExtrato(); }));
    // The button and the description edit are created inside CriaFiltroCodigo and fetched by
    // object name. The search starts at the form, so the row must already belong to it; a
    // different name given there would leave these two members null.
    bbEmpresa = findChild<TSpeedButton *>(QStringLiteral("bbEmpresa"));
    EditEmpresaDes = findChild<TEdit *>(QStringLiteral("EditEmpresaDes"));
    RadioGroupSituacaoExt = new TRadioGroup(filtros);
    RadioGroupSituacaoExt->SetName(QStringLiteral("RadioGroupSituacaoExt"));
    RadioGroupSituacaoExt->SetCaption(QStringLiteral("Situação"));
    // The position of each item is its index into the situacoes conditions of AbreExtrato: 0 no
    // condition, 1 TRANSITO, 2 ABERTO, 3 BAIXADO. Adding or moving an item requires the same
    // change there.
    for (const char *item : {"Todos", "Em trânsito", "Aberto", "Quitado"})
        RadioGroupSituacaoExt->Items().Add(Txt(item));
    RadioGroupSituacaoExt->SetColumns(4);
    // The statement starts with the open titles. The index is set before OnClick is connected
    // further down, so choosing it opens nothing.
    RadioGroupSituacaoExt->SetItemIndex(2);
    lf->addWidget(RadioGroupSituacaoExt);
    CheckAtraso = new TCheckBox(filtros);
    CheckAtraso->SetName(QStringLiteral("CheckAtraso"));
    CheckAtraso->setText(QStringLiteral("Atraso"));
    lf->addWidget(CheckAtraso);
    RadioGroupOrdenacao = new TRadioGroup(filtros);
    RadioGroupOrdenacao->SetName(QStringLiteral("RadioGroupOrdenacao"));
    RadioGroupOrdenacao->SetCaption(QStringLiteral("Ordenação"));
    // These items follow the ordens array of AbreExtrato in the same way: index 3, "Nota Fiscal",
    // sorts by creceb_nfnum.
    for (const char *item :
         {"Dt.Vencimento", "Dt.Emissão", "Dt.Lançamento", "Nota Fiscal", "Nº. Documento"})
        RadioGroupOrdenacao->Items().Add(Txt(item));
    RadioGroupOrdenacao->SetColumns(5);
    RadioGroupOrdenacao->SetItemIndex(0);
    lf->addWidget(RadioGroupOrdenacao, 1);
    for (TControl *c :
         std::initializer_list<TControl *>{RadioGroupSituacaoExt, CheckAtraso, RadioGroupOrdenacao})
        c->OnClick = {this, [this](QObject *) { AbreExtrato(); }};
    raiz->addWidget(filtros);

    DBGridExt = new TDBGrid(TabExtrato);
    DBGridExt->SetName(QStringLiteral("DBGridExt"));
    DBGridExt->SetDataSource(DsExt);
    DBGridExt->SetReadOnly(true);
    // The selected column creceb_avalista is not listed because it has no grid column;
    // CorLinhaExtrato still needs it for the colour of the row. The t_ columns are missing for a
    // similar reason: the labels under the grid show them.
    DefineColunasConsulta(DBGridExt, QueryExt,
                          {{"creceb_emp_cod", "Filial"},
                           {"situacao", "Situação"},
                           {"creceb_dev_cod", "Cli.Cód"},
                           {"creceb_nfnum", "Nota Fiscal"},
                           {"creceb_docnum", "Núm.Doc"},
                           {"creceb_tc_tdoc", "Tipo.Cob"},
                           {"creceb_dtemi", "Dt.Emissão", Data},
                           {"creceb_dtlan", "Dt.Lanc", Data},
                           {"creceb_vlcomdesc", "Valor", Moeda},
                           {"creceb_vljuros", "Juros", Moeda},
                           {"creceb_vlmulta", "Multa", Moeda},
                           {"creceb_vlatual", "Valor Atual", Moeda},
                           {"creceb_dtvenc", "Dt.Venc", Data},
                           {"creceb_dtpag", "Data pag", Data},
                           {"creceb_atraso", "Atraso"},
                           {"creceb_dtbai", "Dt.Baixa", Data},
                           {"creceb_nn", "Nosso Número"},
                           {"creceb_bol_ban_cod", "Cód.Banco.Boleto"},
                           {"creceb_bol_ban_des", "Banco.Boleto"},
                           {"creceb_ban_cod", "Banco"},
                           {"creceb_ag", "Agência"},
                           {"creceb_cc", "Conta Corrente"},
                           {"creceb_orgao_protesto", "Órgão Protesto"},
                           {"creceb_vlprotesto", "Valor Protesto", Moeda},
                           {"creceb_cod", "Cód.Doc"},
                           {"creceb_obs", "Observação"}});
    DBGridExt->OnDrawColumnCell = {this, &TFormCli::DBGridExtDrawColumnCell};
    raiz->addWidget(DBGridExt, 1);

    auto *totais = new QWidget(TabExtrato);
    auto *lt = new QHBoxLayout(totais);
    lt->setContentsMargins(0, 0, 0, 0);
    // The label is taken by reference so that the form's member itself is filled. No caption is
    // given here; AbreExtrato writes all five, even when there is no client, so this page must be
    // built before the first load.
    auto rotulo = [totais, lt](TLabel *&label, const char *nome) {
        label = new TLabel(totais);
        label->SetName(Txt(nome));
        lt->addWidget(label);
    };
    rotulo(LabelQtdeExt, "LabelQtdeExt");
    rotulo(LabelTotalExt, "LabelTotalExt");
    rotulo(LabelJurosExt, "LabelJurosExt");
    rotulo(LabelMultaExt, "LabelMultaExt");
    rotulo(LabelTotalAtualExt, "LabelTotalAtualExt");
    lt->addStretch(1);
    raiz->addWidget(totais);

    auto *legenda = new QWidget(TabExtrato);
    auto *ll = new QHBoxLayout(legenda);
    ll->setContentsMargins(0, 0, 0, 0);
    // The colours repeat those chosen by CorLinhaExtrato and must be changed together with them,
    // or the legend would describe the rows wrongly.
    const struct
    {
        const char *Texto;
        TColor Cor;
    } legendas[] = {{"Docs em atraso (em vermelho)", clRed},
                    {"Docs quitados (em verde)", clGreen},
                    {"Docs quitados com atraso (em rosa)", clFuchsia},
                    {"Docs com avalista (em roxo)", clPurple}};
    for (const auto &l : legendas) {
        auto *label = new TLabel(Txt(l.Texto), legenda);
        label->Font().SetColor(l.Cor);
        ll->addWidget(label);
    }
    ll->addStretch(1);
    raiz->addWidget(legenda);

    auto *indicadores = new TGroupBox(QStringLiteral("Indicadores"), TabExtrato);
    indicadores->SetName(QStringLiteral("GroupBoxIndicadores"));
    auto *li = new QGridLayout(indicadores);
    // maior_atraso is in days: a title not settled counts from its due date to today, a settled
    // one up to its payment, and early payment counts as 0, so one due on the 1st and paid on the
    // 11th gives 10. vencido sums unpaid titles due up to and including today.
    const struct
    {
        const char *Campo;
        const char *Rotulo;
    } campos[] = {{"cliducomp", "Ult.Compra"},
                  {"maior_compra", "Maior.Compra"},
                  {"maior_atraso", "Maior Atraso"},
                  {"vencido", "Vencido"},
                  {"clidpcomp", "1ª Compra"},
                  {"clipz", "Prazo Max. Venda"},
                  {"total_compras", "Total de Compras"},
                  {"qtde_compras", "Qtde de Compras"},
                  {"media_compras", "Média de Compras"},
                  {"media_trimestral", "Média Trimestral"}};
    // Five indicators fit on a line, and each line takes two rows of the layout, label above edit.
    // For i = 7, qtde_compras, the label goes to row (7 / 5) * 2 = 2, the edit to row 3, and both
    // to column 7 % 5 = 2.
    int i = 0;
    for (const auto &c : campos) {
        auto *edit = new TDBEdit(indicadores);
        edit->SetName(QStringLiteral("DBEditDados_") + Txt(c.Campo));
        edit->SetDataSource(DsDados);
        edit->SetDataField(Txt(c.Campo));
        edit->SetReadOnly(true);
        edit->SetTabStop(false);
        // Kept by field name for EditIndicador, which gives null for a name not in this list.
        indicadores_.insert(Txt(c.Campo), edit);
        li->addWidget(new TLabel(Txt(c.Rotulo), indicadores), (i / 5) * 2, i % 5);
        li->addWidget(edit, (i / 5) * 2 + 1, i % 5);
        ++i;
    }
    raiz->addWidget(indicadores);
}

void TFormCli::MontaPaginasHistorico()
{
    // A page with its "Empresa" edit and its grids one over the other.
    auto monta = [this](TTabSheet *pagina, const QString &nomeEmpresa, TEdit *&empresa,
                        const std::function<void()> &abre, const QList<TDBGrid *> &grades) {
        // The company row goes on top and the grids follow in list order, sharing the remaining
        // height equally. The grids are created by the caller beforehand, already as children of
        // the page.
        auto *raiz = new QVBoxLayout(pagina);
        raiz->addWidget(CriaLinhaEmpresa(pagina, nomeEmpresa, empresa, abre));
        for (TDBGrid *g : grades)
            raiz->addWidget(g, 1);
    };

    DBGridNF = NovaGrade(TabHistNotas, "DBGridNF", QueryNF);
    DefineColunasConsulta(DBGridNF, QueryNF,
                          {{"nfparcod", "Cliente"},
                           {"nfdtemi", "Dt. Emi.", Data},
                           {"nfnum", "Número"},
                           {"nfserie", "Série"},
                           {"nfvl", "Valor", Moeda},
                           {"nfsta", "Sta"},
                           {"nfopnfcod", "Operação"},
                           {"opnfdes", "Desc. Operação"},
                           {"opnftopnfcod", "Tipo"},
                           {"nfpvcod", "Pedido"},
                           {"nftranspcod", "Transp."},
                           {"transportadora", "Transportadora"},
                           {"nfrcaparcod", "Vendedor"},
                           {"vendedor", "Nome Vendedor"},
                           {"nfvlfrete", "Vl. Frete", Moeda},
                           {"nfcarcod", "Carreg."},
                           {"nfvlseguro", "Vl. Seguro", Moeda}});
    DBGridNFI = NovaGrade(TabHistNotas, "DBGridNFI", QueryNFI);
    DefineColunasConsulta(DBGridNFI, QueryNFI,
                          {{"nfiprocod", "Produto"},
                           {"prodes", "Descrição"},
                           {"nfiuvedes", "Embalagem"},
                           {"nfiuveun", "Unid."},
                           {"nfiqtde", "Qtde"},
                           {"nfivlunit", "Vl. Unit.", Moeda},
                           {"nfivl", "Valor", Moeda}});
    // The lambda reads EditEmpresaNF through this when it runs, not when it is made. That matters
    // because the member is still null here and is filled by this very call.
    monta(TabHistNotas, QStringLiteral("EditEmpresaNF"), EditEmpresaNF,
          [this] { AbreHistorico(QueryNF, EditEmpresaNF); }, {DBGridNF, DBGridNFI});

    // The item history is flat: each row already joins invoice, order and product, so this page
    // has one grid and its dataset takes no part in the master and detail links.
    DBGridHistPvItem = NovaGrade(TabHistItens, "DBGridHistPvItem", QHistPvItem);
    DefineColunasConsulta(DBGridHistPvItem, QHistPvItem,
                          {{"nfnum", "Nota Fiscal"},
                           {"nfdtemi", "Dt.Emissão", Data},
                           {"pvcod", "Cód.Pedido"},
                           {"pviprocod", "Cód.Produto"},
                           {"prodes", "Produto"},
                           {"pviuvedes", "Embalagem"},
                           {"vltabela", "Vl.Tabela", Moeda},
                           {"vlvenda", "Vl.Venda", Moeda},
                           {"menorvlvenda", "Menor.Vl.Venda", Moeda},
                           {"maiorvlvenda", "Maior.Vl.Venda", Moeda},
                           {"mediavlvenda", "Média.Vl.Venda", Moeda},
                           {"desconto", "Desconto", Moeda},
                           {"qtde", "Qtde"},
                           {"qtdeate", "Qt.Atendido"},
                           {"vltotalvenda", "Vl.Total.Venda", Moeda}});
    monta(TabHistItens, QStringLiteral("EditEmpresaItens"), EditEmpresaItens,
          [this] { AbreHistorico(QHistPvItem, EditEmpresaItens); }, {DBGridHistPvItem});

    // History and pending orders show the same columns because both datasets come from SQLPedidos;
    // a new column has to be added to that statement and to ColunasPedido.
    DBGridHistPV = NovaGrade(TabHistPedidos, "DBGridHistPV", QHistPV);
    DefineColunasConsulta(DBGridHistPV, QHistPV, ColunasPedido);
    DBGridHistPVI = NovaGrade(TabHistPedidos, "DBGridHistPVI", QHistPVI);
    DefineColunasConsulta(DBGridHistPVI, QHistPVI, ColunasItemPedido);
    monta(TabHistPedidos, QStringLiteral("EditEmpresaPV"), EditEmpresaPV,
          [this] { AbreHistorico(QHistPV, EditEmpresaPV); }, {DBGridHistPV, DBGridHistPVI});

    DBGridiPV = NovaGrade(TabPedidosPendentes, "DBGridiPV", QiPV);
    DefineColunasConsulta(DBGridiPV, QiPV, ColunasPedido);
    DBGridiPVI = NovaGrade(TabPedidosPendentes, "DBGridiPVI", QiPVI);
    DefineColunasConsulta(DBGridiPVI, QiPVI, ColunasItemPedido);
    monta(TabPedidosPendentes, QStringLiteral("EditEmpresaPendentes"), EditEmpresaPendentes,
          [this] { AbreHistorico(QiPV, EditEmpresaPendentes); }, {DBGridiPV, DBGridiPVI});
}

void TFormCli::MontaPaginaEstoqueCliente()
{
    auto *raiz = new QVBoxLayout(TabEstoqueCliente);
    DBGridEstCli = new TDBGrid(TabEstoqueCliente);
    DBGridEstCli->SetName(QStringLiteral("DBGridEstCli"));
    DBGridEstCli->SetDataSource(DsEstCli);
    DefineColunasConsulta(DBGridEstCli, QueryEstCli,
                          {{"x", "X"},
                           {"estprocod", "Produto"},
                           {"codbarras", "Codigo de Barras"},
                           {"proref", "Referência"},
                           {"descricao", "Descrição"},
                           {"estcliestmin", "Estoque Padrão", "0.00"},
                           {"estclipercmax", "(%) Perc. Máximo", "0.00"},
                           {"estcliest", "Qtde em estoque", Moeda}});
    // Only the mark and the two limits are typed.
    for (int i = 0; i < DBGridEstCli->Columns().Count(); ++i) {
        // The restriction is set per column and lasts for the life of the grid. It keeps product
        // data and the stock quantity locked even after the grid as a whole is released for
        // editing.
        TColumn *coluna = DBGridEstCli->Columns()[i];
        const QString campo = coluna->FieldName();
        coluna->SetReadOnly(campo != QLatin1String("x") && campo != QLatin1String("estcliestmin") &&
                            campo != QLatin1String("estclipercmax"));
    }
    // Locked until AtualizaEdicaoEstoqueCliente finds the client being edited; the column settings
    // above then decide what may be typed.
    DBGridEstCli->SetReadOnly(true);
    DBGridEstCli->OnDrawColumnCell = {this, &TFormCli::DBGridEstCliDrawColumnCell};
    DBGridEstCli->OnTitleClick = {this, &TFormCli::DBGridEstCliTitleClick};
    DBGridEstCli->OnDblClick = {this, &TFormCli::DBGridEstCliDblClick};
    raiz->addWidget(DBGridEstCli, 1);
}

// ---------------------------------------------------------------- loading

void TFormCli::CarregaConsulta(int cliparcod)
{
    // Stored before anything is opened: the methods called below take the client from this member
    // and not from a parameter. AbreExtrato also opens the indicators, so they need no call of
    // their own here.
    clienteConsulta_ = cliparcod;
    AbreExtrato();
    AbreHistorico(QueryNF, EditEmpresaNF);
    AbreHistorico(QHistPvItem, EditEmpresaItens);
    AbreHistorico(QHistPV, EditEmpresaPV);
    AbreHistorico(QiPV, EditEmpresaPendentes);
    // A new client (code 0) gets the list to mark as well.
    QueryEstCli->Close();
    // Unlike the histories, which stay closed for a code of 0 or less, this list depends on
    // visibility alone. For client 0 no link is found, so the products come unmarked. The company
    // is the session's, because this page has no company filter.
    if (consultaVisivel_)
        AbreQuery(QueryEstCli, {Variant(cliparcod), Variant(Sessao.CodigoEmpresa)});
    AtualizaEdicaoEstoqueCliente();
}

// Opens one history for the stored client and the company typed on its page. It is used both when
// a client is loaded and when the company edit changes.
void TFormCli::AbreHistorico(TQuery *query, TEdit *empresa)
{
    // Closed before the checks, so with no client or no permission the page is left empty instead
    // of keeping the previous client's rows; the AfterClose of an invoice or order dataset empties
    // its items as well.
    query->Close();
    if (clienteConsulta_ <= 0 || !consultaVisivel_)
        return;
    AbreQuery(query, {Variant(clienteConsulta_), CodigoDigitado(empresa)});
}

void TFormCli::AbreItensPedido(TQuery *pedidos, TQuery *itens)
{
    // The items of the order as it is in its own company.
    if (pedidos->IsEmpty()) {
        // There is no order to read a key from, so the items of the previous one are removed from
        // the screen.
        itens->Close();
        return;
    }
    // An order is identified by code and company together. Both are taken from the current row and
    // not from the page's edit, whose text may already be changing.
    AbreQuery(itens, {pedidos->FieldByName(QStringLiteral("pvcod")).Value(),
                      pedidos->FieldByName(QStringLiteral("pvempparcod")).Value()});
}

// Rebuilds and opens the statement, then writes the totals and opens the indicators. It runs at
// each client load and at each change of company, situation, delay or order. The part after the
// query runs in all cases, so without a client the labels fall back to zero.
void TFormCli::AbreExtrato()
{
    QueryExt->Close();
    if (clienteConsulta_ > 0 && consultaVisivel_) {
        // "ORDER BY 1" inside OVER sorts by a constant, so all rows are peers and each carries the
        // full sum: titles of 100, 50 and 25 all show 175 and a count of 3. The inner select lets
        // the filters use the computed situacao, and "where 1 = 1" lets them be appended with
        // "and". The totals cover the filtered rows, as the conditions apply before the window
        // functions.
        QString sql = QStringLiteral(
            "select *, COUNT(*) OVER (ORDER BY 1) as t_creceb_qt, SUM(creceb_vlcomdesc) OVER "
            "(ORDER BY 1) as t_creceb_vlcomdesc, SUM(creceb_vlprinc) OVER (ORDER BY 1) as "
            "t_creceb_vlprinc, SUM(creceb_vljuros) OVER (ORDER BY 1) as t_creceb_vljuros, "
            "SUM(creceb_vlmulta) OVER (ORDER BY 1) as t_creceb_vlmulta, SUM(creceb_vlatual) OVER "
            "(ORDER BY 1) as t_creceb_vlatual from (select creceb_emp_cod, creceb_cod, "
            "creceb_dev_cod, case when (creceb_parc<>'') then cast(creceb_nfnum||'-'||creceb_parc "
            "as varchar) end as creceb_nfnum, case when creceb_bai_dt is not null then 'BAIXADO' "
            "when creceb_situacao = 'TRANSITO' then 'TRANSITO' when creceb_situacao = "
            "'EFETIVADO' and creceb_bai_dt is null then 'ABERTO' end as situacao, creceb_docnum, "
            "creceb_tc_tdoc, creceb_dtemi, creceb_dtlan, creceb_vlcomdesc, creceb_vlprinc, "
            "creceb_vljuros, creceb_vlmulta, creceb_vlatual, creceb_dtvenc, creceb_dtpag, "
            "creceb_atraso, creceb_dtbai, creceb_nn, creceb_bol_ban_cod, creceb_bol_ban_des, "
            "creceb_ban_cod, creceb_ag, creceb_cc, creceb_orgao_protesto, creceb_vlprotesto, "
            "creceb_obs, creceb_avalista from sd.vw_creceb where creceb_dev_cod=:cliparcod and "
            "creceb_emp_cod = :empresa) x where 1 = 1");
        static const char *const situacoes[] = {nullptr, " and situacao='TRANSITO'",
                                                " and situacao='ABERTO'",
                                                " and situacao='BAIXADO'"};
        const int situacao = RadioGroupSituacaoExt->ItemIndex();
        if (situacao > 0 && situacao < 4)
            sql += Txt(situacoes[situacao]);
        if (CheckAtraso->Checked())
            sql += QStringLiteral(" and creceb_atraso>0");
        static const char *const ordens[] = {" order by creceb_dtvenc", " order by creceb_dtemi",
                                             " order by creceb_dtlan", " order by creceb_nfnum",
                                             " order by creceb_docnum"};
        // An index of -1, when nothing is selected, is raised to 0, so the statement still gets a
        // valid order, by due date.
        sql += Txt(ordens[qBound(0, RadioGroupOrdenacao->ItemIndex(), 4)]);
        // Titles of one day keep a fixed order.
        sql += QStringLiteral(", creceb_dtvenc, creceb_cod");
        // The text is replaced while the query is closed, before the parameters are filled. Here
        // they have names, but AbreQuery goes by position: cliparcod appears first in the text and
        // empresa second.
        QueryExt->SQL().SetText(sql);
        AbreQuery(QueryExt, {Variant(clienteConsulta_), CodigoDigitado(EditEmpresa)});
    }

    // A query that was not opened, or that found nothing, has no row to read totals from; the
    // function below then returns 0, and the captions show zero instead of the previous client's
    // values.
    const bool linhas = QueryExt->Active() && !QueryExt->IsEmpty();
    auto total = [this, linhas](const char *campo) {
        // Reading the current row is enough, because the window sums are equal on all of them.
        return linhas ? QueryExt->FieldByName(Txt(campo)).AsFloat() : 0.0;
    };
    LabelQtdeExt->SetCaption(QStringLiteral("Nº registros: ") +
                             FormatFloat(QStringLiteral("#,##0"), total("t_creceb_qt")));
    LabelTotalExt->SetCaption(QStringLiteral("Total: ") +
                              FormatFloat(Txt(Moeda), total("t_creceb_vlcomdesc")));
    LabelJurosExt->SetCaption(QStringLiteral("Juros: ") +
                              FormatFloat(Txt(Moeda), total("t_creceb_vljuros")));
    LabelMultaExt->SetCaption(QStringLiteral("Multa: ") +
                              FormatFloat(Txt(Moeda), total("t_creceb_vlmulta")));
    LabelTotalAtualExt->SetCaption(QStringLiteral("Total Atual: ") +
                                   FormatFloat(Txt(Moeda), total("t_creceb_vlatual")));
    AbreIndicadores();
}

void TFormCli::AbreIndicadores()
{
    // Closing first leaves the indicators blank when the check below returns early.
    QDados->Close();
    if (clienteConsulta_ <= 0 || !consultaVisivel_)
        return;
    // The company comes from RetornaEmpresaVariant() and not from the code typed on the page, and
    // the situation, delay and order filters have no part in these figures either.
    AbreQuery(QDados, {Variant(clienteConsulta_), RetornaEmpresaVariant()});
}

// ---------------------------------------------------------------- visibility

bool TFormCli::PodeVerConsulta(int cliparcod) const
{
    // The tests go from the general right to the single client, and the database is asked last,
    // when the first two did not settle the answer.
    if (ModeloPrivAcaoUsuario::VisualizarVendaDeTerceiros())
        return true;
    const Variant usuario = RetornaFuncionarioUsuario();
    // This compares the representative in the loaded QueryCli row and does not check that the row
    // belongs to cliparcod, so the caller must pass the client currently loaded. A new client,
    // with code 0, skips this test and depends on the clirca search.
    if (cliparcod > 0 && QueryCli->Active() && !QueryCli->IsEmpty() &&
        QueryCli->FieldByName(QStringLiteral("clircaparcod")).AsInteger() == usuario.AsInteger())
        return true;
    return ExisteRegistroSQL(QStringLiteral("select clircarcaparcod from clirca where "
                                            "clircacliparcod = :0 and clircarcaparcod = :1"),
                             VarArrayOf({Variant(cliparcod), usuario}));
}

// Must run again whenever another client is shown, since the answer of PodeVerConsulta can differ
// from client to client.
void TFormCli::AtualizaVisibilidadeConsulta()
{
    const int cliente = CodigoCliente();
    const bool visivel = PodeVerConsulta(cliente);
    for (TTabSheet *pagina : {TabExtrato, TabHistNotas, TabHistItens, TabHistPedidos,
                              TabPedidosPendentes, TabEstoqueCliente, TabMovCredito})
        pagina->SetTabVisible(visivel);
    // Avoids reopening all the datasets when neither the client nor the permission has changed.
    // The tabs were already set above, so they are right even on this early return.
    if (visivel == consultaVisivel_ && cliente == clienteConsulta_)
        return;
    // Must be set before CarregaConsulta, because the methods that open the datasets test this
    // flag; with the old value, a forbidden client would be loaded or an allowed one left empty.
    consultaVisivel_ = visivel;
    // Nothing of a client the user may not see stays loaded; what was skipped is loaded now.
    CarregaConsulta(cliente);
    // The credit movements are not among the datasets CarregaConsulta handles, so they are closed
    // separately. Nothing here opens them again when the page becomes visible.
    if (!visivel)
        QCliCred->Close();
}

// ---------------------------------------------------------------- statement colours

TColor TFormCli::CorLinhaExtrato(const TDataSet &extrato)
{
    // The tests run in order and a later one replaces the colour of an earlier one. A title 5 days
    // late is red while unpaid; once paid it turns green and then fuchsia. One that is neither
    // late nor paid stays black, and a guarantor makes any of them purple.
    const double atraso = extrato.FieldByName(QStringLiteral("creceb_atraso")).AsFloat();
    const bool pago = !extrato.FieldByName(QStringLiteral("creceb_dtpag")).IsNull();
    TColor cor = clBlack;
    if (atraso > 0 && !pago)
        cor = clRed;
    if (pago)
        cor = clGreen;
    if (pago && atraso > 0)
        cor = clFuchsia;
    // A null or zero guarantor reads as 0 and leaves the colour already chosen.
    if (extrato.FieldByName(QStringLiteral("creceb_avalista")).AsFloat() > 0)
        cor = clPurple;
    return cor;
}

void TFormCli::DBGridExtDrawColumnCell(QObject *, const QRect &rect, int, TColumn *column,
                                       TGridDrawState state)
{
    // The colour comes from the query's current row, so this depends on the grid making the row it
    // draws the current one for the duration of the call.
    DesenhaCelulaGrid(DBGridExt, CorLinhaExtrato(*QueryExt), rect, this, state, column);
}

// ---------------------------------------------------------------- client stock

void TFormCli::AtualizaEdicaoEstoqueCliente()
{
    // The grid does not exist until its page is built, and the form's state may change before
    // that.
    if (!DBGridEstCli)
        return;
    const bool editando = Editando();
    // When editing ends, a row still open in the grid would remain in edit state behind a locked
    // grid, so its unposted typing is dropped. Rows already posted are not touched by this Cancel.
    if (!editando && QueryEstCli->Active() &&
        (QueryEstCli->State() == dsEdit || QueryEstCli->State() == dsInsert))
        QueryEstCli->Cancel();
    DBGridEstCli->SetReadOnly(!editando);
}

void TFormCli::DBGridEstCliDrawColumnCell(QObject *, const QRect &rect, int, TColumn *column,
                                          TGridDrawState state)
{
    // Trimmed because an unmarked row holds a blank and not an empty text; marked products are
    // drawn in blue.
    const bool marcado =
        QueryEstCli->FieldByName(QStringLiteral("x")).AsString().trimmed() == QLatin1String("X");
    DesenhaCelulaGrid(DBGridEstCli, marcado ? clBlue : clBlack, rect, this, state, column);
}

void TFormCli::DBGridEstCliTitleClick(TColumn *column)
{
    // A click on the mark's title marks or unmarks all products; a click on any other title
    // searches in that column, which is also possible when the client is not being edited.
    if (!column || !QueryEstCli->Active())
        return;
    if (column->FieldName() == QLatin1String("x")) {
        // Marks change only while the client is edited: its save is what writes them.
        if (!Editando())
            return;
        // The caption itself remembers the direction. While it reads X, a click proposes to unmark
        // everything and then leaves the caption blank, so the next click proposes to mark. The
        // column is created with the caption X, so the first click unmarks.
        const bool marcar = column->Title().Caption() != QLatin1String("X");
        // Any answer other than 6 leaves both the marks and the caption as they were, which is why
        // the caption is changed after the question.
        if (MostraMensagem(marcar ? QStringLiteral("Deseja marcar todos para que apareçam no "
                                                   "estoque do cliente?")
                                  : QStringLiteral("Deseja que todos os produtos saiam do estoque "
                                                   "do cliente?"),
                           MENS_CONFIRMACAO) != 6)
            return;
        const QString marca = marcar ? QStringLiteral("X") : QStringLiteral(" ");
        column->Title().SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
        // Keeps the grid from following the loop row by row. The call must be matched by
        // EnableControls on each way out, otherwise the grid stays frozen.
        QueryEstCli->DisableControls();
        const TBookmark posicao = QueryEstCli->Bookmark();
        try {
            // A row being typed in is posted first, so its limits are kept and the loop starts
            // from a dataset in browse state.
            if (QueryEstCli->State() == dsEdit)
                QueryEstCli->Post();
            for (QueryEstCli->First(); !QueryEstCli->Eof(); QueryEstCli->Next()) {
                TField &x = QueryEstCli->FieldByName(QStringLiteral("x"));
                // Rows that already have the wanted mark are skipped, so they do not become
                // pending updates and the save is not made to handle products that did not change.
                if (x.AsString() == marca)
                    continue;
                QueryEstCli->Edit();
                x.SetAsString(marca);
                QueryEstCli->Post();
            }
            // The loop ends past the last row, so the user is taken back to the product that was
            // current before the click.
            if (QueryEstCli->BookmarkValid(posicao))
                QueryEstCli->GotoBookmark(posicao);
        } catch (...) {
            // An error in Post or Edit must not leave the grid disabled, so the controls are
            // released here before the exception goes on to the caller.
            QueryEstCli->EnableControls();
            throw;
        }
        QueryEstCli->EnableControls();
        return;
    }
    TField *campo = column->Field();
    if (!campo)
        return;
    QString valor;
    if (!InputQuery(QStringLiteral("Busca de Produto"),
                    QStringLiteral("Informe (o/a) ") + column->Title().Caption() +
                        QStringLiteral("."),
                    valor))
        return;
    // Case is ignored and the beginning of the value is enough, so in the description "arr" finds
    // "ARROZ". When nothing matches, the user is told.
    if (!QueryEstCli->Locate(campo->FieldName(), Variant(valor), loCaseInsensitive | loPartialKey))
        MostraMensagem(QStringLiteral("Produto não encontrado."), MENS_INFORMACAO);
}

void TFormCli::DBGridEstCliDblClick(QObject *)
{
    // The handler does not look at the column, so a double click anywhere on a row toggles its
    // mark. Outside the client's editing it does nothing, as no save would follow to write the
    // change.
    if (!Editando() || !QueryEstCli->Active() || QueryEstCli->IsEmpty())
        return;
    TField &x = QueryEstCli->FieldByName(QStringLiteral("x"));
    // If the row is already being edited, that edit is continued, and limits typed but not yet
    // posted are stored together with the mark.
    if (QueryEstCli->State() == dsBrowse)
        QueryEstCli->Edit();
    x.SetAsString(x.AsString().trimmed() == QLatin1String("X") ? QStringLiteral(" ")
                                                               : QStringLiteral("X"));
    // Posted at once into the cached updates, so the mark counts as a pending change even if the
    // user never leaves the row.
    QueryEstCli->Post();
}

void TFormCli::GravaEstoqueClienteTransacao(int cliparcod)
{
    // With the list closed, as when the user may not see the client's pages, nothing is written
    // and the stored links stay as they are.
    if (!QueryEstCli || !QueryEstCli->Active())
        return;
    // A row still in edit is not yet among the pending updates; without this Post its last typed
    // values would be left out of the save.
    if (QueryEstCli->State() == dsEdit)
        QueryEstCli->Post();
    // The price book in the row being saved is compared with the one kept in clilpcod_, so this
    // must run before that member is refreshed with the new value.
    const Variant livro = QueryCli->FieldByName(QStringLiteral("clilpcod")).Value();
    if (!SameFieldValue(livro, clilpcod_)) {
        // Another price book: every link goes and the marked rows come back.
        TDMComp::ExcluiEstoqueCliente(*QueryEstCli);
        // The insertion has to come after the deletion, which would otherwise remove the new links
        // too. The client's code is passed apart because estcliparcod is null on products that had
        // no link.
        TDMComp::InsereEstoqueCliente(*QueryEstCli, cliparcod);
    } else if (QueryEstCli->UpdatesPending()) {
        // With the same price book the stored links are kept and just the pending changes are
        // handed over; a save in which no mark or limit changed writes nothing here.
        TDMComp::GravaEstoqueCliente(*QueryEstCli, cliparcod);
    }
}
