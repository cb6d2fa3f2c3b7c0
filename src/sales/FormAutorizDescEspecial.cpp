/*
 * Lets an authoriser approve or refuse discount requests made for a whole order or for single
 * items, and prints a report about them. Each request tab has a master list of orders and detail
 * queries loaded with the lines of the listed orders, narrowed by a filter set in the master's
 * AfterScroll. A decision goes through confirmation, a typed reason when refusing, and
 * RegistraParecer; then Selecionar reloads lists and captions, so decided requests leave the
 * screen. The SQL texts are built from shared fragments, so lists and counts apply the same
 * conditions.
 */
#include "sales/FormAutorizDescEspecial.h"

#include "core/controls/AreaRolavel.h"
#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/RelatorioJasper.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "sales/ParecerDesconto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormAutorizDescEspecial> FormAutorizDescEspecial;

namespace {

// Orders an authoriser sees: saved, neither budgets nor deleted.
const char *const PedidoListado =
    "coalesce(pv.pvsit, '') <> 'DIGITANDO' and coalesce(pv.pvsta, '') not in ('AP', 'EX')";
// A request without opinion.
const char *const RequisicaoAberta =
    "coalesce(d.descpvparecer, '') = '' and coalesce(d.descpvparecerusuparcod, 0) = 0";

// The header columns shared by the two master lists. The aliases cli, rca, opnf, plpg and tc exist
// only when JuncoesCabecalho is part of the from clause, so the two texts must be changed
// together. A customer name written on the order takes precedence over the registered one.
QString Cabecalho()
{
    return QStringLiteral(
        "pv.pvcod, pv.pvempparcod, pv.pvcanal, case pv.pvcanal when 'TL' then 'TELEMARKETING' "
        "when 'BL' then 'BALCAO' when 'FV' then 'FORÇA DE VENDAS' else '' end as canal_descr, "
        "pv.pvcadhorario, pv.pvvltotal, pv.pvcliparcod, coalesce(pv.pvnomecliente, cli.pardes) as "
        "cliente, pv.pvrcaparcod, rca.pardes as vendedor, pv.pvopnfcod, opnf.opnfdes, "
        "pv.pvplpgcod, plpg.plpgdes, pv.pvtccod, tc.tcdes");
}

// Left joins keep an order in the list when one of the referenced records is missing; its
// description is then null. The leading space lets the text be appended directly to a from clause.
QString JuncoesCabecalho()
{
    return QStringLiteral(" left join par cli on cli.parcod = pv.pvcliparcod left join par rca "
                          "on rca.parcod = pv.pvrcaparcod left join opnf on opnf.opnfcod = "
                          "pv.pvopnfcod left join plpg on plpg.plpgcod = pv.pvplpgcod left join tc "
                          "on tc.tccod = pv.pvtccod");
}

// How far the request exceeds the allowance, as a percentage of the allowance: 15 asked against 10
// permitted gives (15 - 10) / 10 * 100 = 50.00. A null or zero allowance cannot be a divisor, so
// the result is then fixed at 100. Both arguments are SQL expressions and must be numeric, which
// is why the percentage columns are cast by the callers.
QString Percentual(const QString &solicitado, const QString &permitido)
{
    return QStringLiteral("case when coalesce(%2, 0) > 0 then cast((%1 - %2) / %2 * 100 as "
                          "numeric(15,2)) else 100 end")
        .arg(solicitado, permitido);
}

// Wraps a list's own SQL in a count, so the number follows the same conditions as the list. The
// query runs again on the server instead of counting the rows already loaded.
int Contagem(const QString &sql)
{
    return RetornaValorSQL(QStringLiteral("select count(*) from (") + sql +
                           QStringLiteral(") as t"))
        .AsInteger();
}

TQuery *Consulta(QObject *dono, const QString &nome, const QString &sql)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(nome);
    q->SQL().SetText(sql);
    // The screen never inserts into its lists.
    q->BeforeInsert = [](TDataSet &) { Abort(); };
    return q;
}

} // namespace

// One row per open request for a whole order, recognised by type P with product and sequence zero
// or null; an order with two such requests appears twice. With a total of 900 and a discount of
// 100 the base is 1000, so a permitted 5 percent is 50.00, a requested 10 percent is 100.00 and
// percdiferenca is (10 - 5) / 5 * 100 = 100.00.
QString TFormAutorizDescEspecial::SQLPedDescPV()
{
    // The discount already taken off the order is added back, so both percentages apply to the
    // value before discount.
    const QString semDesconto =
        QStringLiteral("(coalesce(pv.pvvltotal, 0) + coalesce(pv.pvvldesc, 0))");
    return QStringLiteral("select d.descpvcod, ") + Cabecalho() +
           QStringLiteral(", d.descpvdesctab, d.descpvdescsolicitado, d.descpvvlmin, "
                          "d.descpvvlminsolicitado, d.descpvacao, req.pardes as solicitante, ") +
           semDesconto + QStringLiteral(" as valorsemdesconto, cast(") + semDesconto +
           QStringLiteral(" * cast(d.descpvdesctab as numeric) / 100 as numeric(15,2)) as "
                          "valordescpermitido, cast(") +
           semDesconto +
           QStringLiteral(" * cast(d.descpvdescsolicitado as numeric) / 100 as numeric(15,2)) as "
                          "valordescsolicitado, coalesce(pv.pvvltotal, 0) as valorcomdesconto, ") +
           Percentual(QStringLiteral("cast(d.descpvdescsolicitado as numeric)"),
                      QStringLiteral("cast(d.descpvdesctab as numeric)")) +
           QStringLiteral(" as percdiferenca from pv join descpv d on d.descpvpvcod = pv.pvcod and "
                          "d.descpvtipo = 'P' and coalesce(d.descpvpviprocod, 0) = 0 and "
                          "coalesce(d.descpvpviseq, 0) = 0 and ") +
           QLatin1String(RequisicaoAberta) + JuncoesCabecalho() +
           QStringLiteral(" left join par req on req.parcod = d.descpvcadusuparcod where ") +
           QLatin1String(PedidoListado) + QStringLiteral(" order by d.descpvcod desc");
}

// Lines of the orders that have an open type P request. The exists test, unlike a join, does not
// repeat the lines when an order has several requests. A line with table price 200 sold at 180
// shows a discount of 20.00 and 10.00 percent; with no table price the percentage is 0, which
// avoids a division by zero.
QString TFormAutorizDescEspecial::SQLPedDescPVI()
{
    return QStringLiteral(
               "select i.pvipvcod, i.pviseq, i.pviprocod, p.proref, p.prodes, i.pviuvedes, "
               "i.pviqtde, i.pviqtdeate, i.pvivltab, i.pvivlven, cast(coalesce(i.pvivltab, 0) - "
               "coalesce(i.pvivlven, 0) as numeric(15,2)) as pvivldesc, case when "
               "coalesce(i.pvivltab, 0) <> 0 then cast((i.pvivltab - coalesce(i.pvivlven, 0)) * "
               "100 / i.pvivltab as numeric(15,2)) else 0 end as pvipercdesc from pvi i join pv "
               "on pv.pvempparcod = i.pvipvempparcod and pv.pvcod = i.pvipvcod left join pro p on "
               "p.procod = i.pviprocod where ") +
           QLatin1String(PedidoListado) +
           QStringLiteral(" and exists (select 1 from descpv d where d.descpvpvcod = pv.pvcod and "
                          "d.descpvtipo = 'P' and ") +
           QLatin1String(RequisicaoAberta) + QStringLiteral(") order by i.pvipvcod, i.pviseq");
}

namespace {

// The open item requests with their lines.
QString ItensRequisitados()
{
    // A request is tied to its line by product and sequence together, so two lines with the same
    // product stay apart. SQLItensDescPVIReq searches this text for the start of the where clause,
    // so that wording cannot change here alone.
    return QStringLiteral(" from descpv d join pv on pv.pvcod = d.descpvpvcod join pvi i on "
                          "i.pvipvempparcod = pv.pvempparcod and i.pvipvcod = pv.pvcod and "
                          "i.pviprocod = d.descpvpviprocod and i.pviseq = d.descpvpviseq left join "
                          "pro p on p.procod = i.pviprocod where d.descpvtipo = 'I' and ") +
           QLatin1String(RequisicaoAberta) + QStringLiteral(" and ") + QLatin1String(PedidoListado);
}

// Turns a percentage column of the request into money on the line's table price: 8 percent of
// 50.00 is 4.00. The name given is a column of descpv, reached through the alias d. The line's
// quantity does not enter.
QString ValorItem(const char *percentual)
{
    return QStringLiteral("cast(coalesce(i.pvivltab, 0) * cast(d.%1 as numeric) / 100 as "
                          "numeric(15,2))")
        .arg(QLatin1String(percentual));
}

} // namespace

// Requests are first grouped by order in the inner select and then joined to the header, so the
// header columns need no group by and an order appears once. Its difference is worked out from the
// sums: lines permitting 4.00 and 6.00 with 15.00 requested give (15 - 10) / 10 * 100 = 50.00.
// Orders sort by their lowest request code, descending.
QString TFormAutorizDescEspecial::SQLItensDescPV()
{
    return QStringLiteral("select ") + Cabecalho() +
           QStringLiteral(", r.valordescpermitido, r.valordescsolicitado, r.min_descpvcod, ") +
           Percentual(QStringLiteral("r.valordescsolicitado"),
                      QStringLiteral("r.valordescpermitido")) +
           QStringLiteral(" as percdiferenca from (select pv.pvcod as codigo, sum(") +
           ValorItem("descpvdesctab") + QStringLiteral(") as valordescpermitido, sum(") +
           ValorItem("descpvdescsolicitado") +
           QStringLiteral(") as valordescsolicitado, min(d.descpvcod) as min_descpvcod") +
           ItensRequisitados() +
           QStringLiteral(" group by pv.pvcod) r join pv on pv.pvcod = r.codigo") +
           JuncoesCabecalho() + QStringLiteral(" order by r.min_descpvcod desc");
}

// One row per open item request, with the requester's name. The extra join is spliced into the
// shared from clause by replacing the start of its where; if that text were reworded without this
// one, the join would vanish and req.pardes would no longer resolve.
QString TFormAutorizDescEspecial::SQLItensDescPVIReq()
{
    // The check column starts empty on each load and has no table column behind it; marking a row
    // puts X there. The quotes are needed because check is a reserved word in SQL.
    return QStringLiteral("select cast('' as varchar(1)) as \"check\", d.descpvcod, "
                          "d.descpvpvcod, i.pviseq, i.pviprocod, p.proref, p.prodes, "
                          "i.pviuvedes, i.pviqtde, i.pvivltab, i.pvivlven, d.descpvdesctab, "
                          "d.descpvdescsolicitado, req.pardes as solicitante, ") +
           ValorItem("descpvdesctab") + QStringLiteral(" as valordescpermitido, ") +
           ValorItem("descpvdescsolicitado") +
           QStringLiteral(" as valordescsolicitado, case when coalesce(i.pvivltab, 0) <> 0 then "
                          "cast((i.pvivltab - coalesce(i.pvivlven, 0)) * 100 / i.pvivltab as "
                          "numeric(15,2)) else 0 end as pvipercdesc, ") +
           Percentual(QStringLiteral("cast(d.descpvdescsolicitado as numeric)"),
                      QStringLiteral("cast(d.descpvdesctab as numeric)")) +
           QStringLiteral(" as percdiferenca") +
           ItensRequisitados().replace(
               QStringLiteral(" where d.descpvtipo"),
               QStringLiteral(" left join par req on req.parcod = d.descpvcadusuparcod where "
                              "d.descpvtipo")) +
           QStringLiteral(" order by d.descpvpvcod, i.pviseq");
}

// The distinct folds a line with several open requests into one, which works because no column of
// the request itself is selected.
QString TFormAutorizDescEspecial::SQLItensDescPVI()
{
    return QStringLiteral("select distinct i.pvipvcod, i.pviseq, i.pviprocod, p.proref, "
                          "p.prodes, i.pviuvedes, i.pviqtde, i.pviqtdeate, i.pvivltab, "
                          "i.pvivlven") +
           ItensRequisitados() + QStringLiteral(" order by i.pvipvcod, i.pviseq");
}

// Some of the order matters: queries exist before their data sources, the grid before its marking
// helper, and the AfterScroll handlers before Selecionar, whose first load depends on them to
// filter the details.
TFormAutorizDescEspecial::TFormAutorizDescEspecial(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormAutorizDescEspecial"));
    SetCaption(QStringLiteral("Autorização Especial de Pedido"));
    resize(1000, 680);

    QueryPedDescPV = Consulta(this, QStringLiteral("QueryPedDescPV"), SQLPedDescPV());
    QueryPedDescPVI = Consulta(this, QStringLiteral("QueryPedDescPVI"), SQLPedDescPVI());
    QueryItensDescPV = Consulta(this, QStringLiteral("QueryItensDescPV"), SQLItensDescPV());
    QueryItensDescPVIReq =
        Consulta(this, QStringLiteral("QueryItensDescPVIReq"), SQLItensDescPVIReq());
    QueryItensDescPVIReq->SetCachedUpdates(true); // the marks live in the cache only
    QueryItensDescPVI = Consulta(this, QStringLiteral("QueryItensDescPVI"), SQLItensDescPVI());
    auto fonte = [this](TQuery *q) {
        auto *ds = new TDataSource(this);
        ds->SetDataSet(q);
        return ds;
    };
    DsPedDescPV = fonte(QueryPedDescPV);
    DsPedDescPVI = fonte(QueryPedDescPVI);
    DsItensDescPV = fonte(QueryItensDescPV);
    DsItensDescPVIReq = fonte(QueryItensDescPVIReq);
    DsItensDescPVI = fonte(QueryItensDescPVI);

    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetButtonWidth(70);
    ToolBar1->SetButtonHeight(36);
    tbSelecionar =
        ToolBar1->AddButton(QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbSelecionar->SetHint(QStringLiteral("Seleciona as solicitações pendentes"));
    tbSair = ToolBar1->AddButton(QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    coluna->addWidget(ToolBar1);
    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(QStringLiteral("AUTORIZAÇÃO ESPECIAL DE PEDIDO [v25.09.17.01]"));
    PanelTitulo->setMinimumHeight(28);
    coluna->addWidget(PanelTitulo);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    coluna->addWidget(PageControl1, 1);
    TabSheetPedidos = PageControl1->AddPage(QStringLiteral("Pedidos"));
    TabSheetPedidos->SetName(QStringLiteral("TabSheetPedidos"));
    TabSheetConsulta = PageControl1->AddPage(QStringLiteral("Consulta"));
    TabSheetConsulta->SetName(QStringLiteral("TabSheetConsulta"));
    auto *lp = new QVBoxLayout(TabSheetPedidos);
    PageControlPedidos = new TPageControl(TabSheetPedidos);
    PageControlPedidos->SetName(QStringLiteral("PageControlPedidos"));
    lp->addWidget(PageControlPedidos);
    TabSheetReqPedido = PageControlPedidos->AddPage(QStringLiteral("Requisições por Pedido "));
    TabSheetReqPedido->SetName(QStringLiteral("TabSheetReqPedido"));
    TabSheetReqItens = PageControlPedidos->AddPage(QStringLiteral("Requisições por Item "));
    TabSheetReqItens->SetName(QStringLiteral("TabSheetReqItens"));

    // Shared by the master grids of both request tabs. The item tab removes an entry by position,
    // so inserting or moving one here affects that tab.
    const QList<QPair<QString, QString>> colunasPedido{
        {QStringLiteral("pvcod"), QStringLiteral("Cód.Pedido")},
        {QStringLiteral("pvcanal"), QStringLiteral("Canal")},
        {QStringLiteral("pvcadhorario"), QStringLiteral("Dt.Pedido")},
        {QStringLiteral("pvvltotal"), QStringLiteral("Vl .Total")},
        {QStringLiteral("pvcliparcod"), QStringLiteral("Cód.Cliente")},
        {QStringLiteral("cliente"), QStringLiteral("Cliente")},
        {QStringLiteral("pvrcaparcod"), QStringLiteral("Cod. Vendedor")},
        {QStringLiteral("vendedor"), QStringLiteral("Vendedor")}};

    // "Requisições por Pedido".
    {
        auto *v = new QVBoxLayout(ConteudoRolavel(TabSheetReqPedido));
        auto *topo = new QHBoxLayout;
        DBGridPedDescPV = GradeSomenteLeitura(TabSheetReqPedido, QStringLiteral("DBGridPedDescPV"),
                                              DsPedDescPV, colunasPedido);
        topo->addWidget(DBGridPedDescPV, 3);
        auto *detalhe = new QGridLayout;
        // These read-only edits are bound to the master's data source, so they follow the selected
        // order without code of their own. The field name also forms the control's name, as in
        // DBEdit_pvcod.
        const QList<QPair<QString, QString>> campos{
            {QStringLiteral("pvcod"), QStringLiteral("Pedido")},
            {QStringLiteral("vendedor"), QStringLiteral("Vendedor")},
            {QStringLiteral("cliente"), QStringLiteral("Cliente")},
            {QStringLiteral("opnfdes"), QStringLiteral("Operação")},
            {QStringLiteral("plpgdes"), QStringLiteral("Plano")},
            {QStringLiteral("tcdes"), QStringLiteral("Cobrança")},
            {QStringLiteral("valorsemdesconto"), QStringLiteral("Vl total s/desc")},
            {QStringLiteral("valordescpermitido"), QStringLiteral("Vl Desc/Permitido")},
            {QStringLiteral("valordescsolicitado"), QStringLiteral("Vl desc/solicitado")},
            {QStringLiteral("valorcomdesconto"), QStringLiteral("Vl total c/desc")},
            {QStringLiteral("percdiferenca"), QStringLiteral("%.Diferença")},
            {QStringLiteral("canal_descr"), QStringLiteral("Canal")},
            {QStringLiteral("descpvvlmin"), QStringLiteral("Vl.Min. p/ Pedido")},
            {QStringLiteral("descpvvlminsolicitado"), QStringLiteral("Vl solicitado")}};
        int linha = 0;
        for (const auto &c : campos) {
            detalhe->addWidget(new TLabel(c.second, TabSheetReqPedido), linha, 0);
            auto *e = new TDBEdit(TabSheetReqPedido);
            e->SetName(QStringLiteral("DBEdit_") + c.first);
            e->SetDataSource(DsPedDescPV);
            e->SetDataField(c.first);
            e->SetReadOnly(true);
            detalhe->addWidget(e, linha++, 1);
        }
        DBMemoAcao = new TDBMemo(TabSheetReqPedido);
        DBMemoAcao->SetName(QStringLiteral("DBMemoAcao"));
        DBMemoAcao->SetDataSource(DsPedDescPV);
        DBMemoAcao->SetDataField(QStringLiteral("descpvacao"));
        DBMemoAcao->SetReadOnly(true);
        DBMemoAcao->setMaximumHeight(50);
        detalhe->addWidget(DBMemoAcao, linha++, 0, 1, 2);
        detalhe->addWidget(new TLabel(QStringLiteral("TL - Telemarketing   BL - Balcão   FV - "
                                                     "Força de Vendas"),
                                      TabSheetReqPedido),
                           linha++, 0, 1, 2);
        auto *botoes = new QHBoxLayout;
        bbAprovar = new TBitBtn(QStringLiteral("&Aprovar"), TabSheetReqPedido);
        bbAprovar->SetName(QStringLiteral("bbAprovar"));
        bbNegar = new TBitBtn(QStringLiteral("&Negar"), TabSheetReqPedido);
        bbNegar->SetName(QStringLiteral("bbNegar"));
        botoes->addWidget(bbAprovar);
        botoes->addWidget(bbNegar);
        detalhe->addLayout(botoes, linha, 0, 1, 2);
        topo->addLayout(detalhe, 2);
        v->addLayout(topo, 3);
        DBGridPedDescPVI =
            GradeSomenteLeitura(TabSheetReqPedido, QStringLiteral("DBGridPedDescPVI"), DsPedDescPVI,
                                {{QStringLiteral("pviprocod"), QStringLiteral("Cód.Pro")},
                                 {QStringLiteral("proref"), QStringLiteral("Referência")},
                                 {QStringLiteral("prodes"), QStringLiteral("Produto")},
                                 {QStringLiteral("pviuvedes"), QStringLiteral("Embalagem")},
                                 {QStringLiteral("pviqtde"), QStringLiteral("Quantidade")},
                                 {QStringLiteral("pvivltab"), QStringLiteral("Vl.Tabela")},
                                 {QStringLiteral("pvivlven"), QStringLiteral("Vl. Venda")},
                                 {QStringLiteral("pvipercdesc"), QStringLiteral("% Desconto")}});
        v->addWidget(DBGridPedDescPVI, 2);
    }

    // "Requisições por Itens".
    {
        auto *v = new QVBoxLayout(ConteudoRolavel(TabSheetReqItens));
        QList<QPair<QString, QString>> colunas = colunasPedido;
        // Position 3 is pvvltotal; the order total is left out of this grid although its query
        // selects it.
        colunas.removeAt(3);
        DBGridItensDescPV = GradeSomenteLeitura(
            TabSheetReqItens, QStringLiteral("DBGridItensDescPV"), DsItensDescPV, colunas);
        v->addWidget(DBGridItensDescPV, 2);
        DBGridItensDescPVIReq = GradeSomenteLeitura(
            TabSheetReqItens, QStringLiteral("DBGridItensDescPVIReq"), DsItensDescPVIReq,
            {{QStringLiteral("check"), QString()},
             {QStringLiteral("pviprocod"), QStringLiteral("Cód.Pro")},
             {QStringLiteral("proref"), QStringLiteral("Referência")},
             {QStringLiteral("prodes"), QStringLiteral("Produto")},
             {QStringLiteral("pviuvedes"), QStringLiteral("Embalagem")},
             {QStringLiteral("pviqtde"), QStringLiteral("Qtde")},
             {QStringLiteral("pvivltab"), QStringLiteral(" Vl total s/desc")},
             {QStringLiteral("pvivlven"), QStringLiteral("Vl total c/desc ")},
             {QStringLiteral("valordescsolicitado"), QStringLiteral("Vl desc/solicitado")},
             {QStringLiteral("valordescpermitido"), QStringLiteral("Vl Desc/Permitido")},
             {QStringLiteral("pvipercdesc"), QStringLiteral("% Desconto")},
             {QStringLiteral("percdiferenca"), QStringLiteral("% Diferença")}});
        DBGridItensDescPVIReq->SetReadOnly(false);
        DBGridItensDescPVIReq->SetOptions(DBGridItensDescPVIReq->Options() | dgEditing);
        // Counted from 0 in the list above, columns 8 and 9 are the requested and the permitted
        // discount; a new column before them would shift the bold to others.
        DBGridItensDescPVIReq->Columns()[8]->Font().SetStyle(fsBold);
        DBGridItensDescPVIReq->Columns()[9]->Font().SetStyle(fsBold);
        GridMarcacao = TGridCustomizado::Create(DBGridItensDescPVIReq);
        // Column 0 is check. ParecerSelecionados later filters on X in that field, so the marking
        // column and that filter belong together.
        GridMarcacao->DefinirColunaMarcacao(DBGridItensDescPVIReq->Columns()[0]);
        v->addWidget(DBGridItensDescPVIReq, 2);
        auto *botoes = new QHBoxLayout;
        bbAprovarSelecionados =
            new TBitBtn(QStringLiteral("&Aprovar Selecionados"), TabSheetReqItens);
        bbAprovarSelecionados->SetName(QStringLiteral("bbAprovarSelecionados"));
        bbNegarSelecionados = new TBitBtn(QStringLiteral("Negar Selecionados"), TabSheetReqItens);
        bbNegarSelecionados->SetName(QStringLiteral("bbNegarSelecionados"));
        botoes->addWidget(bbAprovarSelecionados);
        botoes->addWidget(bbNegarSelecionados);
        botoes->addStretch(1);
        v->addLayout(botoes);
        DBGridItensDescPVI = GradeSomenteLeitura(
            TabSheetReqItens, QStringLiteral("DBGridItensDescPVI"), DsItensDescPVI,
            {{QStringLiteral("pviprocod"), QStringLiteral("Cód.Pro")},
             {QStringLiteral("proref"), QStringLiteral("Referência")},
             {QStringLiteral("prodes"), QStringLiteral("Produto")},
             {QStringLiteral("pviuvedes"), QStringLiteral("Embalagem")},
             {QStringLiteral("pviqtde"), QStringLiteral("Qtde")},
             {QStringLiteral("pvivltab"), QStringLiteral("Vl.Tabela")},
             {QStringLiteral("pvivlven"), QStringLiteral("Vl. Venda")}});
        v->addWidget(DBGridItensDescPVI, 1);
    }

    // "Consulta".
    {
        auto *g = new QGridLayout(ConteudoRolavel(TabSheetConsulta));
        QWidget *p = TabSheetConsulta;
        DateDe = new TDateTimePicker(p);
        DateDe->SetName(QStringLiteral("DateDe"));
        DateAte = new TDateTimePicker(p);
        DateAte->SetName(QStringLiteral("DateAte"));
        // Read once and used for both ends, so the period starts as a single day even if midnight
        // passes meanwhile.
        const QDate hoje = DataHoraServidor().date();
        DateDe->SetDate(hoje);
        DateAte->SetDate(hoje);
        g->addWidget(new TLabel(QStringLiteral("De"), p), 0, 0);
        g->addWidget(DateDe, 0, 1);
        g->addWidget(new TLabel(QStringLiteral("Até"), p), 0, 2);
        g->addWidget(DateAte, 0, 3);
        int linha = 1;
        // Builds one filter row: code edit, button, read-only description and a lookup joining
        // them. The pointer members are passed by reference and filled before the lookup is
        // created, because MontaSQLLookup recognises the asking control by comparing it with those
        // members. The name Emp gives EditEmpCod, EditEmpDes and bbEmp.
        auto filtro = [&](const QString &rotulo, const QString &nome, TEdit *&codigo,
                          TEdit *&descricao, TSpeedButton *&botao) {
            codigo = new TEdit(p);
            codigo->SetName(QStringLiteral("Edit%1Cod").arg(nome));
            codigo->setMaximumWidth(80);
            descricao = new TEdit(p);
            descricao->SetName(QStringLiteral("Edit%1Des").arg(nome));
            descricao->SetReadOnly(true);
            descricao->SetTabStop(false);
            botao = new TSpeedButton(p);
            botao->SetName(QStringLiteral("bb%1").arg(nome));
            botao->setText(QStringLiteral("..."));
            g->addWidget(new TLabel(rotulo, p), linha, 0);
            g->addWidget(codigo, linha, 1);
            g->addWidget(botao, linha, 2);
            g->addWidget(descricao, linha++, 3);
            // The SQL callback is used after the constructor has ended, so it captures just this
            // and none of the locals that filtro itself borrows by reference.
            TCriadorLookup::Create(
                codigo, {descricao}, botao,
                [this](QObject *s, int tipo, QString &sql) { MontaSQLLookup(s, tipo, sql); });
        };
        filtro(QStringLiteral("Empresa"), QStringLiteral("Emp"), EditEmpCod, EditEmpDes, bbEmp);
        filtro(QStringLiteral("Área de Venda"), QStringLiteral("AV"), EditAVCod, EditAVDes, bbAV);
        filtro(QStringLiteral("Vendedor"), QStringLiteral("RCA"), EditRCACod, EditRCADes, bbRCA);
        filtro(QStringLiteral("Supervisor"), QStringLiteral("Sup"), EditSupCod, EditSupDes, bbSup);
        filtro(QStringLiteral("Grupo de Cliente"), QStringLiteral("GrupoCli"), EditGrupoCliCod,
               EditGrupoCliDes, bbGrupoCli);
        filtro(QStringLiteral("Localidade"), QStringLiteral("Loc"), EditLocCod, EditLocDes, bbLoc);
        RadioGroupFormato = new TRadioGroup(p);
        RadioGroupFormato->SetName(QStringLiteral("RadioGroupFormato"));
        RadioGroupFormato->SetCaption(QStringLiteral("Formato"));
        RadioGroupFormato->Items().Add(QStringLiteral("Visualização"));
        RadioGroupFormato->Items().Add(QStringLiteral("PDF"));
        RadioGroupFormato->Items().Add(QStringLiteral("Excel(XLS)"));
        RadioGroupFormato->SetItemIndex(0);
        g->addWidget(RadioGroupFormato, linha++, 1, 1, 3);
        bbImprimir = new TBitBtn(QStringLiteral("&Imprimir"), p);
        bbImprimir->SetName(QStringLiteral("bbImprimir"));
        g->addWidget(bbImprimir, linha++, 1);
        g->setColumnStretch(3, 1);
        g->setRowStretch(linha, 1);
    }

    // Keeps the item grid on the selected order: with pvcod 1234 the filter becomes pvipvcod =
    // 1234. The detail query already holds the lines of the listed orders, so moving through the
    // master needs no new select.
    QueryPedDescPV->AfterScroll = [this](TDataSet &) {
        QueryPedDescPVI->SetFilter(
            QStringLiteral(" pvipvcod = ") +
            QString::number(
                QueryPedDescPV->IsEmpty()
                    ? 0
                    : QueryPedDescPV->FieldByName(QStringLiteral("pvcod")).AsInteger()));
        QueryPedDescPVI->SetFiltered(true);
    };
    // One master drives two details whose order column has different names, descpvpvcod for the
    // requests and pvipvcod for the lines, so both filters are built from the same code. A filter
    // hides rows without discarding them, so marks made on one order remain when another is
    // selected.
    QueryItensDescPV->AfterScroll = [this](TDataSet &) {
        const int pedido = QueryItensDescPV->IsEmpty()
                               ? 0
                               : QueryItensDescPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
        QueryItensDescPVIReq->SetFilter(QStringLiteral(" descpvpvcod = ") +
                                        QString::number(pedido));
        QueryItensDescPVIReq->SetFiltered(true);
        QueryItensDescPVI->SetFilter(QStringLiteral(" pvipvcod = ") + QString::number(pedido));
        QueryItensDescPVI->SetFiltered(true);
    };

    tbSelecionar->OnClick = {this, [this](QObject *) { Selecionar(); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    bbAprovar->OnClick = {this, &TFormAutorizDescEspecial::bbAprovarClick};
    bbNegar->OnClick = {this, &TFormAutorizDescEspecial::bbNegarClick};
    bbAprovarSelecionados->OnClick = {this, [this](QObject *) { ParecerSelecionados(true); }};
    bbNegarSelecionados->OnClick = {this, [this](QObject *) { ParecerSelecionados(false); }};
    bbImprimir->OnClick = {this, &TFormAutorizDescEspecial::bbImprimirClick};
    // Closing frees the form instead of hiding it; a QPointer to it, such as
    // FormAutorizDescEspecial, turns null when that happens.
    OnClose = [](QObject *, TCloseAction &acao) { acao = caFree; };

    Selecionar();
    PageControl1->SetActivePageIndex(0);
    PageControlPedidos->SetActivePageIndex(0);
}

TFormAutorizDescEspecial::~TFormAutorizDescEspecial() = default;

// The single refresh used by the constructor, the toolbar button and both decision routines, so
// what they show comes from the database and not from rows edited on screen.
void TFormAutorizDescEspecial::Selecionar()
{
    CarregaPedidos();
    CarregaItens();
    AtualizaContagens();
}

// The detail is opened before the master, so that when the master opens and settles on its first
// row the handler filters a detail that is already loaded.
void TFormAutorizDescEspecial::CarregaPedidos()
{
    QueryPedDescPVI->Close();
    QueryPedDescPVI->Open();
    QueryPedDescPV->Close();
    QueryPedDescPV->Open();
    // An empty master has no row to scroll to, so the handler is called by hand. It sets the
    // filter to order 0, and lines of an order selected earlier do not stay in view.
    if (QueryPedDescPV->IsEmpty() && QueryPedDescPV->AfterScroll)
        QueryPedDescPV->AfterScroll(*QueryPedDescPV);
}

// Reloads the item tab and tries to return to the order that was selected, because a decision on
// some of its items may leave others open. Marks are lost, since the request query is closed and
// read again.
void TFormAutorizDescEspecial::CarregaItens()
{
    const int atual = QueryItensDescPV->Active() && !QueryItensDescPV->IsEmpty()
                          ? QueryItensDescPV->FieldByName(QStringLiteral("pvcod")).AsInteger()
                          : 0;
    QueryItensDescPVI->Close();
    QueryItensDescPVI->Open();
    QueryItensDescPVIReq->Close();
    QueryItensDescPVIReq->Open();
    QueryItensDescPV->Close();
    QueryItensDescPV->Open();
    if (atual > 0)
        QueryItensDescPV->Locate(QStringLiteral("pvcod"), Variant(atual), {});
    if (QueryItensDescPV->IsEmpty() && QueryItensDescPV->AfterScroll)
        QueryItensDescPV->AfterScroll(*QueryItensDescPV);
}

void TFormAutorizDescEspecial::AtualizaContagens()
{
    // The base caption ends with a space, so 3 rows give Requisições por Pedido (3); zero leaves
    // the caption without parentheses.
    auto legenda = [](const QString &base, int n) {
        return n > 0 ? base + QStringLiteral("(%1)").arg(n) : base;
    };
    TabSheetReqPedido->SetCaption(
        legenda(QStringLiteral("Requisições por Pedido "), Contagem(SQLPedDescPV())));
    // SQLItensDescPV returns one row per order, so this number counts orders with open item
    // requests, not the items.
    TabSheetReqItens->SetCaption(
        legenda(QStringLiteral("Requisições por Item "), Contagem(SQLItensDescPV())));
}

// Common exit for both tabs: the request codes, the decision and the reason go to
// RegistraParecerDesconto together with this form. An exception is not caught here; the two
// callers show its message.
void TFormAutorizDescEspecial::RegistraParecer(const std::vector<int> &requisicoes, bool aprovar,
                                               const QString &parecer)
{
    RegistraParecerDesconto(requisicoes, aprovar, parecer, this);
}

// Returns true only with a reason in parecer. Cancelling the box and confirming a blank text both
// return false, and the callers then stop without recording anything. The box is not reopened
// after the blank-text warning, so the user starts again from the button.
bool TFormAutorizDescEspecial::PedeParecer(QString &parecer)
{
    parecer.clear();
    if (!InputQuery(QStringLiteral("Parecer"),
                    QStringLiteral("Informe uma observação parecer justificando a negação do "
                                   "desconto "),
                    parecer))
        return false;
    if (parecer.trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe uma observação do parecer"), MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

void TFormAutorizDescEspecial::bbAprovarClick(QObject *)
{
    ParecerPedido(true);
}

void TFormAutorizDescEspecial::bbNegarClick(QObject *)
{
    ParecerPedido(false);
}

// Decides the one request under the cursor, not the other requests its order may have.
// Confirmation and reason come first, so stopping at either leaves the request open.
void TFormAutorizDescEspecial::ParecerPedido(bool aprovar)
{
    if (QueryPedDescPV->IsEmpty())
        return;
    const QString pedido = QueryPedDescPV->FieldByName(QStringLiteral("pvcod")).AsString();
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja ") +
                           (aprovar ? QStringLiteral("aprovar") : QStringLiteral("negar")) +
                           QStringLiteral(" a requisição de desconto para o pedido:") + pedido +
                           QStringLiteral(" ?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    // A refusal is explained.
    QString parecer;
    if (!aprovar && !PedeParecer(parecer))
        return;
    // An approval passes an empty reason. A failure is shown as a warning and does not stop the
    // reload below, so the lists show what is really stored.
    try {
        RegistraParecer({QueryPedDescPV->FieldByName(QStringLiteral("descpvcod")).AsInteger()},
                        aprovar, parecer);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
    Selecionar();
}

// Decides the marked item requests in one call, including marks on orders other than the selected
// one. Confirmation and reason are asked before the marks are gathered, so the message about an
// empty selection comes last.
void TFormAutorizDescEspecial::ParecerSelecionados(bool aprovar)
{
    if (MostraMensagem(aprovar ? QStringLiteral("Tem certeza que deseja aprovar as requisições "
                                                "de desconto para os Itens selecionados ?")
                               : QStringLiteral("Tem certeza que deseja negar as requisições de "
                                                "desconto para os itens selecionados ?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    QString parecer;
    if (!aprovar && !PedeParecer(parecer))
        return;
    std::vector<int> marcadas;
    const QString filtro = QueryItensDescPVIReq->Filter();
    QueryItensDescPVIReq->DisableControls();
    // Replaces the order filter instead of adding to it, which is what brings in marks from other
    // orders. With requests 10 and 12 marked on one order and 15 on another, marcadas receives
    // those three codes.
    QueryItensDescPVIReq->SetFilter(QStringLiteral(" check = 'X' "));
    for (QueryItensDescPVIReq->First(); !QueryItensDescPVIReq->Eof(); QueryItensDescPVIReq->Next())
        marcadas.push_back(
            QueryItensDescPVIReq->FieldByName(QStringLiteral("descpvcod")).AsInteger());
    // Restored before the controls are enabled, so the grid does not show marked rows of other
    // orders in between. It also matters when nothing is marked, as that path returns without a
    // reload.
    QueryItensDescPVIReq->SetFilter(filtro);
    QueryItensDescPVIReq->EnableControls();
    if (marcadas.empty()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos um Item"), MENS_ADVERTENCIA);
        return;
    }
    try {
        RegistraParecer(marcadas, aprovar, parecer);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
    Selecionar();
}

// Uses a report object merely to format the filters and returns its parameter list; nothing is
// printed here. The P_ names are the ones the report receives, so renaming one here alone would
// cut that filter off from it.
QStringList TFormAutorizDescEspecial::ParametrosRelatorio() const
{
    TRelatorioJasper relatorio(QStringLiteral("ov_relacao_desconto_especial"));
    relatorio.AdicionarParametroData(QStringLiteral("P_DTDE"), false,
                                     QDateTime(DateDe->Date(), QTime(0, 0)));
    relatorio.AdicionarParametroData(QStringLiteral("P_DTATE"), false,
                                     QDateTime(DateAte->Date(), QTime(0, 0)));
    // Codes go as typed text, not as numbers; a filter left blank is passed as empty text.
    relatorio.AdicionarParametro(QStringLiteral("P_EMP"), EditEmpCod->Text());
    relatorio.AdicionarParametro(QStringLiteral("P_SUP"), EditSupCod->Text());
    relatorio.AdicionarParametro(QStringLiteral("P_RCA"), EditRCACod->Text());
    relatorio.AdicionarParametro(QStringLiteral("P_GRUPOCLI"), EditGrupoCliCod->Text());
    relatorio.AdicionarParametro(QStringLiteral("P_AV"), EditAVCod->Text());
    relatorio.AdicionarParametro(QStringLiteral("P_LOC"), EditLocCod->Text());
    return relatorio.Parametros();
}

// Copies the filters from ParametrosRelatorio into the viewer one by one. The first element of
// that list is skipped, and the rest are read as name=value pairs.
void TFormAutorizDescEspecial::bbImprimirClick(QObject *)
{
    TRelatorioVisualizador relatorio(QStringLiteral("ov_relacao_desconto_especial"));
    const QStringList parametros = ParametrosRelatorio();
    for (const QString &p : parametros.mid(1)) {
        // The split is at the first equals sign, so P_EMP=5 gives P_EMP and 5, and a value that
        // contains the sign keeps it.
        const int igual = p.indexOf(QLatin1Char('='));
        relatorio.AdicionarParametro(p.left(igual), p.mid(igual + 1));
    }
    // The index is held within 0 to 2 before the cast; with no item selected, -1 becomes 0. The
    // order of the radio items must therefore follow TFormatoRelatorio.
    relatorio.Gerar(TFormatoRelatorio(qBound(0, RadioGroupFormato->ItemIndex(), 2)));
}

// Chooses the lookup SQL by the control that asks; an edit and its button count as the same
// filter. Type 1 expects a code in :0 and returns the description, while the other case expects a
// like pattern and returns code and description. With an unknown sender, sql is left as it came.
void TFormAutorizDescEspecial::MontaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    const bool codigo = tipo == 1;
    // A company, representative or supervisor: the party's name by code, or the listing.
    const auto papel = [codigo](const char *tabela, const char *chave) {
        // The join limits par to parties that hold the role: for emp the text is emp join par on
        // parcod = empparcod, so the code of a party that is not in emp finds nothing.
        const QString juncao = QStringLiteral("%1 join par on parcod = %2")
                                   .arg(QLatin1String(tabela), QLatin1String(chave));
        return codigo
                   ? QStringLiteral("select pardes as Descrição from ") + juncao +
                         QStringLiteral(" where parcod =:0 ")
                   : QStringLiteral("select parcod as Código, pardes as Descrição from ") + juncao +
                         QStringLiteral(" where cast(pardes as varchar(254)) like :0 order by "
                                        "pardes");
    };
    if (sender == EditEmpCod || sender == bbEmp)
        sql = papel("emp", "empparcod");
    else if (sender == EditRCACod || sender == bbRCA)
        sql = papel("rca", "rcaparcod");
    else if (sender == EditSupCod || sender == bbSup)
        sql = papel("supervisor", "sup_parcod");
    else if (sender == EditGrupoCliCod || sender == bbGrupoCli)
        sql = codigo ? QStringLiteral("select cg_descricao as Descrição from cliente_grupo where "
                                      "cg_codigo =:0 ")
                     : QStringLiteral("select cg_codigo as Código, cg_descricao as Descrição "
                                      "from cliente_grupo where cast(cg_descricao as "
                                      "varchar(254)) like :0 order by cg_descricao ");
    else if (sender == EditAVCod || sender == bbAV)
        sql = codigo ? QStringLiteral("select av_descricao from area_venda where av_codigo=:0")
                     : QStringLiteral("select av_codigo as Codigo,av_descricao as Descrição from "
                                      "area_venda where av_descricao like :0 order by "
                                      "av_descricao");
    else if (sender == EditLocCod || sender == bbLoc)
        sql = codigo ? QStringLiteral("select locdes from loc where loccod =:0")
                     : QStringLiteral("select loccod as Codigo,locdes as Descrição from loc "
                                      "where locdes like :0 order by locdes");
}
