/*
 * Reads one client's history with statements fixed at construction and shows it on three pages of
 * the caller's page control. The constructor creates queries and data sources first, then the
 * scroll handlers, then the pages and grids that take those sources as arguments. Carrega opens
 * the summary and the master lists; the item lists open through their masters' AfterScroll
 * handlers, with the current row's key. Carrega begins with Fecha, which empties everything, so
 * one client's rows do not linger under another. VisitaMudou tells the screen the current visit, 0
 * meaning none.
 */
#include "crm/visitas/PainelHistoricoCliente.h"

#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "sales/ControlesPV.h"

#include <QGridLayout>
#include <QStringList>
#include <QVBoxLayout>

#include <initializer_list>
#include <tuple>

namespace {

// Serves both the caller's page control and the inner one of the "Extrato" page; `nome` is plain
// ASCII, while `legenda` arrives as a QString because captions carry accents.
TTabSheet *Pagina(TPageControl *paginas, const char *nome, const QString &legenda)
{
    auto *p = new TTabSheet(paginas);
    p->SetName(QString::fromLatin1(nome));
    p->SetCaption(legenda);
    return p;
}

// Read-only edits over `fonte` in a grid, a caption above each, `porLinha` to a row.
void Campos(
    QWidget *pai, QGridLayout *g, TDataSource *fonte, int porLinha,
    std::initializer_list<std::tuple<TDBEdit **, const char *, const char *, const char *>> campos)
{
    int i = 0;
    for (const auto &[membro, nome, campo, rotulo] : campos) {
        *membro = CriaCampoPV(pai, QString::fromLatin1(nome), fonte, QString::fromLatin1(campo));
        (*membro)->SetReadOnly(true);
        // Each row of fields takes two grid rows, caption then edit, and the integer division
        // comes before the doubling. With porLinha 4, field 5 ("Maior.Compra") gets its caption at
        // row 5/4*2 = 2, column 1, and its edit at row 3, column 1.
        g->addWidget(new TLabel(QString::fromUtf8(rotulo), pai), i / porLinha * 2, i % porLinha);
        g->addWidget(*membro, i / porLinha * 2 + 1, i % porLinha);
        ++i;
    }
}

// A master list over `fonte` and, below it, the list of the current row's items.
void Mestre(TTabSheet *pagina, TDBGrid *mestre, TDBGrid *itens)
{
    // The stretches 3 and 2 give the master list three fifths of the spare height and the items
    // two fifths.
    auto *v = new QVBoxLayout(pagina);
    v->addWidget(mestre, 3);
    v->addWidget(itens, 2);
}

// The order list of a history page: the finished orders or the pending ones.
void ColunasPedidos(TDBGrid &g)
{
    // These names are columns and aliases of SQLPedidos, so an alias renamed there must be renamed
    // here. pvempparcod has no column but must stay in the select: the scroll handler needs it to
    // find the items.
    AdicionaColunas(g, {{"pvcod", "Pedido"},
                        {"pvdlanc", "D.Lançamento"},
                        {"pvsta", "Sta"},
                        {"pvvt", "Valor"},
                        {"pvfrete", "Frete"},
                        {"pv_seguro", "Seguro"},
                        {"total", "Valor Total"},
                        {"ppdes", "Plano"},
                        {"tcdes", "Cobrança"},
                        {"vendedor", "Vendedor"},
                        {"opnfdes", "Operação"},
                        {"pvdprog", "D.Programada"},
                        {"pvcarcod", "Carga"},
                        {"pvpedcli", "Ped.Cliente"},
                        {"pv_tipo_venda", "Tipo de Venda"},
                        {"pvcodrem", "Cód.Remoto"},
                        {"obs", "Observação"}});
}

// "Qtde" shows qtde_vend, the quantity without the bonus units, and not pviqtde, which
// SQLItensPedido also returns.
void ColunasItensPedido(TDBGrid &g)
{
    AdicionaColunas(g, {{"pviprocod", "Codigo"},
                        {"des", "Produto"},
                        {"pvi_val_vendido", "Valor Vendido"},
                        {"desconto", "%Desconto"},
                        {"pvivvate", "Valor Atendido"},
                        {"qtde_vend", "Qtde"},
                        {"valor_total", "Valor Total"},
                        {"pvivv", "Val. Tabela"}});
}

// Reopens `q` with its parameters in order.
void Reabre(TQuery *q, std::initializer_list<Variant> valores)
{
    // The query is closed before its parameters change, so that Open runs the statement again with
    // the new values. They are set by position: the first value goes to :0, the second to :1, and
    // the list must follow the numbering in the SQL text.
    q->Close();
    int i = 0;
    for (const Variant &v : valores)
        q->Params().Items(i++).SetValue(v);
    q->Open();
}

} // namespace

// One row of the client's own columns plus subselects tied to it by cliparcod, so a client without
// invoices or titles still gets his row, with those figures null.
QString TPainelHistoricoCliente::SQLResumo(bool acumuladoDaEmpresa)
{
    // :0 the company, :1 the client.
    QStringList l;
    l << QStringLiteral("select cliparcod,clidpcomp,cliducomp,clipz,clilim,clilimd,clilimdvenc,"
                        "clibloq,clibloqd,clibloqobs,");
    l << QStringLiteral("f_calc_clilimdisp(:0,cliparcod) as disponivel,");
    // The company condition must be added before the parenthesis closes, since it narrows the
    // invoices summed and not the client. It reuses :0, so both forms of the statement take the
    // same two values from Carrega.
    l << QStringLiteral("(select sum(nfvc) from nf join opnf on nfopnfcod=opnfcod and "
                        "opnftopnfcod='VE' and opnfnat='S' where nfparcod=cliparcod and "
                        "nfsta<>'EX'") +
             (acumuladoDaEmpresa ? QStringLiteral(" and nfempparcod=:0") : QString()) +
             QStringLiteral(") as acumulado,");
    // The company flag does not reach this figure: it is the largest single invoice among all
    // companies.
    l << QStringLiteral("(select max(nfvc) from nf join opnf on nfopnfcod=opnfcod and "
                        "opnftopnfcod='VE' where nfparcod=cliparcod and nfsta<>'EX') as "
                        "maior_compra,");
    // Days between due date and payment, the cast dropping the time of day: due on the 10th and
    // paid on the 15th gives 5, paid on the 8th gives -2. An unpaid title yields null, which max
    // ignores; it counts in "vencido" instead.
    l << QStringLiteral("(select max(cast(docdpag as date)-docdvenco) from doc where "
                        "docdevparcod=cliparcod and docsta<>'EX') as maior_atraso,");
    // Only unpaid titles, and one due today already counts because the comparison is <=.
    l << QStringLiteral("(select sum(docv) from doc where docdevparcod=cliparcod and docdpag is "
                        "null and docdvenc<=cast(now() as date) and docsta<>'EX') as vencido");
    l << QStringLiteral("from cli where cliparcod=:1");
    return l.join(QLatin1Char('\n'));
}

// The table par is joined as client (c) and as carrier (t), the latter by a left join so that an
// invoice without a carrier is still listed. nfparcod leaves as "parcod", the name the scroll
// handler reads. No status is filtered out, unlike in the sums of SQLResumo.
QString TPainelHistoricoCliente::SQLNotas()
{
    // Every company's invoices of the client, newest first.
    return QStringLiteral(
        "select nfempparcod,nfparcod as parcod,c.pardes,nfdemi,nfnum,nfserie,nfvc,nfsta,"
        "nfopnfcod,opnfdes,opnftopnfcod,nftranspcod,t.pardes as transportadora,"
        "cast((select pardes from par where parcod=nfrcaparcod) as varchar(254)) as vendedor,"
        "nfvf,nfvs\n"
        "from nf join opnf on nfopnfcod=opnfcod join par c on c.parcod=nfparcod\n"
        "left join par t on nftranspcod=t.parcod\n"
        "where nfparcod=:0 order by nfdemi desc");
}

// The invoice key has four parts, in the order client, number, series, company; the scroll handler
// passes them in that order. nullif turns a quantity of 0 into null, so the division gives null
// instead of an error and coalesce makes it 0; a total of 12 for 4 units gives 3.
QString TPainelHistoricoCliente::SQLItensNota()
{
    // An item of quantity 0 has the unit value 0.
    return QStringLiteral(
        "select procod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(60)) as prodes,"
        "nfipuveun,nfiqtde,coalesce(nfivt/nullif(nfiqtde,0),0) as v_un,nfivt\n"
        "from nfi join pro on nfipprocod=procod left join seg on prosegcod=segcod\n"
        "left join marcas on promarcascod=marcascod left join sseg on nfipuvessegcod=ssegcod\n"
        "where nfinfparcod=:0 and nfinfnum=:1 and nfinfserie=:2 and nfinfempparcod=:3");
}

// One text serves both lists, so they have the same columns and can share ColunasPedidos. "in" and
// "not in" over the same four statuses put an order that has a status in exactly one of them; a
// status added to the list moves its orders from pending to finished.
QString TPainelHistoricoCliente::SQLPedidos(bool pendentes)
{
    // The coalesces keep a missing part from making the whole total null: value 100, freight null
    // and insurance 5 give 105. The note is cut to 254 characters by its cast.
    return QStringLiteral(
               "select pvcod,pvempparcod,pvsta,ppdes,tcdes,pvcodrem,pvvt,c.pardes as cliente,"
               "r.pardes as vendedor,pvcarcod,opnfdes,cast(pvobs as varchar(254)) as obs,"
               "pvdprog,pvdlanc,pvpedcli,pvfrete,pv_seguro,pv_tipo_venda,"
               "cast((coalesce(pvvt,0)+coalesce(pvfrete,0)+coalesce(pv_seguro,0)) as "
               "numeric(14,4)) as total\n"
               "from pv join par c on c.parcod=pvcliparcod left join par r on "
               "r.parcod=pvparcod\n"
               "left join pp on ppcod=pvppcod left join tc on tccod=pvtccod left join opnf on "
               "opnfcod=pvopnfcod\n"
               "where pvcliparcod=:0 and pvsta ") +
           (pendentes ? QStringLiteral("not in") : QStringLiteral("in")) +
           QStringLiteral(" ('FT','EX','RJ','RE') order by pvdlanc desc");
}

// The order key is number plus company, so both are needed to pick the items.
QString TPainelHistoricoCliente::SQLItensPedido()
{
    // "desconto" is the percentage taken off the list price pvivv: 200 sold at 150 gives 25, and a
    // price above the list gives a negative figure. The case avoids dividing by a list price of 0.
    // qtde_vend drops the bonus units, a null bonus counting as 0: 10 with 2 of bonus gives 8.
    return QStringLiteral(
        "select pviprocod,pviuvessegcod,cast(segdes||' '||ssegdes as varchar(254)) as des,"
        "pvi_val_vendido,case when pvivv>0 then cast((((pvivv-pvivvate)/pvivv)*100) as "
        "numeric(14,4)) else 0 end as desconto,pvivvate,pviqtde,"
        "cast((pviqtde-coalesce(pvi_qtde_bon,0)) as numeric(14,4)) as qtde_vend,"
        "cast((pvivvate*pviqtde) as numeric(14,4)) as valor_total,pvivv\n"
        "from pvi left join pro on pviprocod=procod left join seg on prosegcod=segcod\n"
        "left join sseg on pviuvessegcod=ssegcod\n"
        "where pvipvcod=:0 and pvipvempparcod=:1");
}

// The filter on visitas_data_realizacao leaves pending visits out.
QString TPainelHistoricoCliente::SQLVisitas()
{
    // Whatever is not 'I', null included, reads "Externa", and whatever is not 'S' reads "Não".
    // The left join keeps a visit whose performing seller is not filled in; pardes is the name of
    // that seller, not of the one in visitas_cod_vendedor.
    return QStringLiteral(
        "select visitas_cod,visitas_data_agendamento,visitas_data_realizacao,"
        "visitas_cod_vendedor_realizou,pardes as vend_realizou,visitas_cod_pedido,visitas_obs,"
        "cast(case when visitas_nat='I' then 'Interna' else 'Externa' end as varchar(20)) as "
        "natureza,cast(case when visitas_tentativa='S' then 'Sim' else 'Não' end as varchar(3)) "
        "as tentativa,visitas_cod_vendedor\n"
        "from visitas left join par on parcod=visitas_cod_vendedor_realizou\n"
        "where visitas_cliparcod=:0 and visitas_data_realizacao is not null\n"
        "order by visitas_data_realizacao desc");
}

TPainelHistoricoCliente::TPainelHistoricoCliente(const TCondicoesHistoricoCliente &condicoes,
                                                 TPageControl *paginas, QObject *dono)
    : QObject(dono), Condicoes(condicoes)
{
    setObjectName(QStringLiteral("PainelHistoricoCliente"));
    // Each query's source is named after it: "QX"/"QueryX" gives "DsX".
    auto consulta = [this](const char *nome, const QString &sql, TDataSource *&fonte) {
        // "QueryNF" loses five letters and gives "DsNF"; "QDados" loses one and gives "DsDados";
        // "QiPV" gives "DsiPV". The longer prefix is tested first, otherwise "QueryNF" would
        // become "DsueryNF".
        QByteArray n(nome);
        // Held in a local variable so that the pointer from constData() stays valid through the
        // call below.
        const QByteArray ds = "Ds" + n.mid(n.startsWith("Query") ? 5 : 1);
        return CriaLeituraPV(this, nome, ds.constData(), sql, fonte);
    };
    // The conditions go into the statement texts here and Carrega does not look at them again, so
    // changing Condicoes after construction does not change what is read.
    QDados = consulta("QDados", SQLResumo(Condicoes.AcumuladoDaEmpresa), DsDados);
    DeclaraCamposDinheiro(*QDados,
                          {"clilim", "disponivel", "acumulado", "maior_compra", "vencido"});
    // These columns are declared in advance to show the day alone, without a time.
    for (const char *data : {"clidpcomp", "cliducomp", "clilimd", "clilimdvenc", "clibloqd"})
        QDados->AddField(QString::fromLatin1(data), ftDateTime)
            .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // The same Extrato value chooses the statement, its fields, and later the grid's columns and
    // colours, which must agree. Carrega gives this query a single value, the client.
    QueryExt = consulta("QueryExt", SQLExtratoDocumentos(Condicoes.Extrato), DsExt);
    DeclaraCamposExtrato(*QueryExt, Condicoes.Extrato);
    QueryNF = consulta("QueryNF", SQLNotas(), DsNF);
    DeclaraCamposDinheiro(*QueryNF, {"nfvc", "nfvf", "nfvs"});
    QueryNFI = consulta("QueryNFI", SQLItensNota(), DsNFI);
    DeclaraCamposDinheiro(*QueryNFI, {"v_un", "nfivt"});
    // From here on the finished orders (QHistPV, QHistPVI) and the pending ones (QiPV, QiPVI) are
    // twins: same statements, fields and columns, set up in pairs by the loops.
    QHistPV = consulta("QHistPV", SQLPedidos(false), DsHistPV);
    QiPV = consulta("QiPV", SQLPedidos(true), DsiPV);
    QHistPVI = consulta("QHistPVI", SQLItensPedido(), DsHistPVI);
    QiPVI = consulta("QiPVI", SQLItensPedido(), DsiPVI);
    for (TQuery *q : {QHistPV, QiPV})
        DeclaraCamposDinheiro(*q, {"pvvt", "pvfrete", "pv_seguro", "total"});
    for (TQuery *q : {QHistPVI, QiPVI})
        DeclaraCamposDinheiro(*q, {"pvi_val_vendido", "pvivvate", "valor_total", "pvivv"});
    // This list and the next two start from the client's own link table and left join the
    // description, so a code without a description still shows.
    QueryCliTC = consulta("QueryCliTC",
                          QStringLiteral("select clitctccod,tcdes,clitcseq from clitc left join tc "
                                         "on tccod=clitctccod where clitccliparcod=:0 order by "
                                         "clitcseq"),
                          DsCliTC);
    QueryCliRCA = consulta("QueryCliRCA",
                           QStringLiteral("select clircarcaparcod,pardes from clirca left join par "
                                          "on parcod=clircarcaparcod where clircacliparcod=:0 "
                                          "order by pardes"),
                           DsCliRCA);
    QueryCliPCred = consulta(
        "QueryCliPCred",
        QStringLiteral("select clipcredpcredcod,pcreddes,cast(clipcredobs as varchar(254)) as "
                       "clipcredobs from clipcred left join pcred on pcredcod=clipcredpcredcod "
                       "where clipcredcliparcod=:0 order by clipcredpcredcod"),
        DsCliPCred);
    QVisitasCli = consulta("QVisitasCli", SQLVisitas(), DsVisitasCli);

    // The items follow the invoice or the order scrolled to.
    QueryNF->AfterScroll = {
        this, [this](TDataSet &nf) {
            // An empty list has no row to read, so the key becomes all zeros. The items are still
            // reopened, which clears those of the row shown before.
            const bool linha = !nf.IsEmpty();
            auto v = [&](const char *c) {
                return linha ? nf.FieldByName(QString::fromLatin1(c)).Value() : Variant(0);
            };
            // The order of these values is that of :0 to :3 in SQLItensNota.
            Reabre(QueryNFI, {v("parcod"), v("nfnum"), v("nfserie"), v("nfempparcod")});
        }};
    for (auto [pedidos, itens] : {std::pair{QHistPV, QHistPVI}, std::pair{QiPV, QiPVI}}) {
        // C++17 does not let a lambda capture a structured binding, so the pointer is copied to a
        // plain variable, and captured by value because the handler outlives the loop.
        TQuery *i = itens;
        pedidos->AfterScroll = {
            this, [i](TDataSet &pv) {
                // As with the invoices, no current order means a key of zeros and an empty item
                // list.
                const bool linha = !pv.IsEmpty();
                Reabre(i, {linha ? pv.FieldByName(QStringLiteral("pvcod")).Value() : Variant(0),
                           linha ? pv.FieldByName(QStringLiteral("pvempparcod")).Value()
                                 : Variant(0)});
            }};
    }
    // The handler uses MemoVisita, which MontaVisitas creates at the end of the constructor, so
    // QVisitasCli must not be opened before that.
    QVisitasCli->AfterScroll = {
        this, [this](TDataSet &v) {
            MemoVisita->Lines().SetText(
                v.IsEmpty() ? QString() : v.FieldByName(QStringLiteral("visitas_obs")).AsString());
            // The callback is optional, and calling an empty std::function throws.
            if (VisitaMudou)
                VisitaMudou(v.IsEmpty() ? 0
                                        : v.FieldByName(QStringLiteral("visitas_cod")).AsInteger());
        }};

    // The member and the component name differ for the visits page: TabSheetVisitas is named
    // "TabSheetVisitasCli", and its grid and memo also end in "Cli". A search by name must use the
    // longer form.
    TabSheetExtrato = Pagina(paginas, "TabSheetExtrato", Condicoes.LegendaExtrato);
    TabSheetGerencial = Pagina(paginas, "TabSheetGerencial", QStringLiteral("Gerencial"));
    TabSheetVisitas = Pagina(paginas, "TabSheetVisitasCli", QStringLiteral("Visitas"));
    // A second page control inside the "Extrato" page, holding the invoices, the financial
    // statement and the two order lists.
    PageControlExtrato = new TPageControl(TabSheetExtrato);
    PageControlExtrato->SetName(QStringLiteral("PageControlExtrato"));
    (new QVBoxLayout(TabSheetExtrato))->addWidget(PageControlExtrato);
    TabSheetNotas = Pagina(PageControlExtrato, "TabSheetNotas", Condicoes.LegendaNotas);
    TabSheetFinanceiro =
        Pagina(PageControlExtrato, "TabSheetFinanceiro", QStringLiteral("Extrato Financeiro"));
    TabSheetHistPV =
        Pagina(PageControlExtrato, "TabSheetHistPV", QStringLiteral("Histórico de Pedidos"));
    TabSheetPendentes =
        Pagina(PageControlExtrato, "TabSheetPendentes", QStringLiteral("Pedidos Pendentes"));

    // The columns below are added to the grid that the shared helper returns; their fields come
    // from SQLNotas.
    DBGridNF = CriaGradeNotasHistoricoPV(TabSheetNotas, DsNF);
    AdicionaColunas(*DBGridNF, {{"nfvf", "Frete"},
                                {"nfvs", "Seguro"},
                                {"nftranspcod", "Cod. Transp"},
                                {"transportadora", "Transportadora"},
                                {"vendedor", "Vendedor"}});
    DBGridNFI = CriaGradeLeitura(TabSheetNotas, QStringLiteral("DBGridNFI"), DsNFI);
    AdicionaColunas(*DBGridNFI, {{"procod", "Produto.Cód"},
                                 {"prodes", "Produto.Descrição"},
                                 {"nfipuveun", "Un"},
                                 {"nfiqtde", "Qtde"},
                                 {"v_un", "Vl.Un"},
                                 {"nfivt", "Valor"}});
    Mestre(TabSheetNotas, DBGridNF, DBGridNFI);
    // The grids are passed as addresses of the members, so that the loop fills DBGridHistPV and
    // the others; the pages and sources are copied by value and must already exist.
    for (auto [pagina, fonte, fonteItens, grade, gradeItens, nome, nomeItens] :
         {std::tuple{TabSheetHistPV, DsHistPV, DsHistPVI, &DBGridHistPV, &DBGridHistPVI,
                     "DBGridHistPV", "DBGridHistPVI"},
          std::tuple{TabSheetPendentes, DsiPV, DsiPVI, &DBGridiPV, &DBGridiPVI, "DBGridiPV",
                     "DBGridiPVI"}}) {
        *grade = CriaGradeLeitura(pagina, QString::fromLatin1(nome), fonte);
        ColunasPedidos(**grade);
        *gradeItens = CriaGradeLeitura(pagina, QString::fromLatin1(nomeItens), fonteItens);
        ColunasItensPedido(**gradeItens);
        Mestre(pagina, *grade, *gradeItens);
    }
    // These three fill pages and use sources created above, so they come last.
    MontaFinanceiro();
    MontaGerencial();
    MontaVisitas();
}

TPainelHistoricoCliente::~TPainelHistoricoCliente() = default;

// From top to bottom: the purchase and credit boxes side by side, the open titles, which take the
// spare height, and the block box.
void TPainelHistoricoCliente::MontaFinanceiro()
{
    QWidget *p = TabSheetFinanceiro;
    auto *v = new QVBoxLayout(p);
    auto *topo = new QHBoxLayout;
    v->addLayout(topo);
    auto *compras = new TGroupBox(p);
    compras->SetName(QStringLiteral("GroupBoxCompras"));
    compras->SetCaption(QStringLiteral("Dados das Compras"));
    // Seven fields at four to a row leave the last place of the second row empty. All the edits
    // here and in the two other boxes read the single row of QDados.
    Campos(compras, new QGridLayout(compras), DsDados, 4,
           {{&DBEditPriCompra, "DBEditPriCompra", "clidpcomp", "1ª Compra"},
            {&DBEditUltCompra, "DBEditUltCompra", "cliducomp", "Ult.Compra"},
            {&DBEditAcumulado, "DBEditAcumulado", "acumulado", "Acumulado"},
            {&DBEditVencido, "DBEditVencido", "vencido", "Vencido"},
            {&DBEditPrazo, "DBEditPrazo", "clipz", "Prazo Max. Venda"},
            {&DBEditMaiorCompra, "DBEditMaiorCompra", "maior_compra", "Maior.Compra"},
            {&DBEditMaiorAtraso, "DBEditMaiorAtraso", "maior_atraso", "Maior.Atraso"}});
    topo->addWidget(compras, 2);
    // Kept in a member, unlike the other two boxes, so that a screen can move it to another place.
    GroupBoxLimite = new TGroupBox(p);
    GroupBoxLimite->SetName(QStringLiteral("GroupBoxLimite"));
    GroupBoxLimite->SetCaption(QStringLiteral("Limite de Crédito"));
    Campos(GroupBoxLimite, new QGridLayout(GroupBoxLimite), DsDados, 2,
           {{&DBEditDisponivel, "DBEditDisponivel", "disponivel", "Disponível"},
            {&DBEditLimVenc, "DBEditLimVenc", "clilimdvenc", "Vencimento"},
            {&DBEditLimReg, "DBEditLimReg", "clilimd", "Registro"},
            {&DBEditLimite, "DBEditLimite", "clilim", "Limite"}});
    topo->addWidget(GroupBoxLimite, 1);

    v->addWidget(new TLabel(QStringLiteral("Títulos Abertos"), p));
    DBGridExt = CriaGradeLeitura(p, QStringLiteral("DBGridExt"), DsExt);
    MontaColunasExtrato(*DBGridExt, Condicoes.Extrato);
    PintaTitulosExtrato(*DBGridExt, Condicoes.Extrato);
    v->addWidget(DBGridExt, 1);

    auto *bloqueio = new TGroupBox(p);
    bloqueio->SetName(QStringLiteral("GroupBoxBloqueio"));
    bloqueio->SetCaption(QStringLiteral("Bloqueio"));
    auto *gb = new QGridLayout(bloqueio);
    // Two fields at two to a row occupy columns 0 and 1 of grid rows 0 and 1. The memo below is
    // put by hand in column 2 of those rows, so raising porLinha to 3 would make a third field
    // land on it.
    Campos(bloqueio, gb, DsDados, 2,
           {{&DBEditBloqueado, "DBEditBloqueado", "clibloq", "Bloqueado"},
            {&DBEditDataBloq, "DBEditDataBloq", "clibloqd", "Data"}});
    DBMemoObsBloq = new TDBMemo(bloqueio);
    DBMemoObsBloq->SetName(QStringLiteral("DBMemoObsBloq"));
    DBMemoObsBloq->SetDataSource(DsDados);
    DBMemoObsBloq->SetDataField(QStringLiteral("clibloqobs"));
    DBMemoObsBloq->SetReadOnly(true);
    // The cap keeps the memo from taking height from the titles' grid.
    DBMemoObsBloq->setMaximumHeight(60);
    gb->addWidget(new TLabel(QStringLiteral("Observações Sobre o Bloqueio"), bloqueio), 0, 2);
    gb->addWidget(DBMemoObsBloq, 1, 2);
    // Only the memo's column stretches, so the two short edits keep their size when the page
    // widens.
    gb->setColumnStretch(2, 1);
    v->addWidget(bloqueio);
}

// Three captioned grids stacked with equal stretch; the loop creates them and the columns are
// added afterwards, since each list has its own.
void TPainelHistoricoCliente::MontaGerencial()
{
    QWidget *p = TabSheetGerencial;
    auto *v = new QVBoxLayout(p);
    for (auto [grade, nome, fonte, titulo] :
         {std::tuple{&DBGridCliTC, "DBGridCliTC", DsCliTC, "Tipos de Cobrança"},
          std::tuple{&DBGridCliRCA, "DBGridCliRCA", DsCliRCA, "R.C.A.s Alternativos"},
          std::tuple{&DBGridCliPCred, "DBGridCliPCred", DsCliPCred, "Proteções ao Crédito"}}) {
        v->addWidget(new TLabel(QString::fromUtf8(titulo), p));
        *grade = CriaGradeLeitura(p, QString::fromLatin1(nome), fonte);
        v->addWidget(*grade, 1);
    }
    AdicionaColunas(*DBGridCliTC,
                    {{"clitctccod", "Código"}, {"tcdes", "Descrição"}, {"clitcseq", "Sequência"}});
    AdicionaColunas(*DBGridCliRCA, {{"clircarcaparcod", "Código"}, {"pardes", "Descrição"}});
    AdicionaColunas(
        *DBGridCliPCred,
        {{"clipcredpcredcod", "Código"}, {"pcreddes", "Descrição"}, {"clipcredobs", "Obs."}});
}

// The memo is a plain one, not bound to the data: its text comes from the AfterScroll handler of
// QVisitasCli. The nature and attempt columns of SQLVisitas get no grid column here but can be
// read from the query.
void TPainelHistoricoCliente::MontaVisitas()
{
    QWidget *p = TabSheetVisitas;
    auto *v = new QVBoxLayout(p);
    DBGridVisitas = CriaGradeLeitura(p, QStringLiteral("DBGridVisitasCli"), DsVisitasCli);
    AdicionaColunas(*DBGridVisitas, {{"visitas_cod", "Código"},
                                     {"visitas_data_agendamento", "Agendamento"},
                                     {"visitas_data_realizacao", "Realização"},
                                     {"visitas_cod_vendedor_realizou", "Vendedor"},
                                     {"vend_realizou", "Nome"},
                                     {"visitas_cod_pedido", "Pedido"}});
    v->addWidget(DBGridVisitas, 2);
    MemoVisita = new TMemo(p);
    MemoVisita->SetName(QStringLiteral("MemoVisitaCli"));
    MemoVisita->SetReadOnly(true);
    v->addWidget(MemoVisita, 1);
}

// Safe to repeat for the same client, which rereads everything from the database.
void TPainelHistoricoCliente::Carrega(int cliente, int empresa)
{
    // Must come before cliente_ is set, because Fecha resets it to 0. It also makes the screen
    // receive VisitaMudou(0) before the new client's first visit.
    Fecha();
    // Set before the queries open, so that a VisitaMudou handler asking for Cliente() during the
    // load gets the new client.
    cliente_ = cliente;
    if (cliente <= 0)
        return;
    // Opened apart from the others because it takes two values, the company first.
    Reabre(QDados, {empresa, cliente});
    // The item queries are missing from this list on purpose: their keys come from the master's
    // current row.
    for (TQuery *q :
         {QueryExt, QueryNF, QHistPV, QiPV, QueryCliTC, QueryCliRCA, QueryCliPCred, QVisitasCli})
        Reabre(q, {cliente});
}

void TPainelHistoricoCliente::Fecha()
{
    // Each item query stands after its master, so that one reopened by the master's scroll would
    // still end up closed.
    for (TQuery *q : {QDados, QueryExt, QueryNF, QueryNFI, QHistPV, QHistPVI, QiPV, QiPVI,
                      QueryCliTC, QueryCliRCA, QueryCliPCred, QVisitasCli})
        q->Close();
    // The memo is not bound to QVisitasCli, so closing the query would leave the last visit's text
    // in it.
    MemoVisita->Lines().Clear();
    cliente_ = 0;
    // Comes last, so that the screen is told when the panel is already empty and Cliente() returns
    // 0.
    if (VisitaMudou)
        VisitaMudou(0);
}
