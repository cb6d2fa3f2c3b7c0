/*
 * Lists orders by the filled filters, shows the products they add up to, and reprices the listed
 * orders on request. ToolButton3Click builds and opens the order query, and its rows feed what
 * follows: PedidosListados reads their codes, which go to the products query as one array and, on
 * updating, to AtualizaPrecosPedidos. The filters are not read again at that point, so a filter
 * changed after the selection has no effect until the next one. The constructor must build filters
 * and pages before it wires the events, since the grids are created there.
 */
#include "products/FormAtuPrecPed.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/AtualizacaoPrecosPedido.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

#include <initializer_list>
#include <tuple>
#include <utility>

QPointer<TFormAtuPrecPed> FormAtuPrecPed;

namespace {

// A code line of the filters: label, code edit (the lookup takes digits only), list button,
// description.
void LinhaFiltroPrecPed(QGridLayout *grade, int linha, QWidget *pai, const char *rotulo,
                        const char *codigo, const char *botao, const char *descricao,
                        TEdit *&editCodigo, TBitBtn *&bb, TEdit *&editDescricao)
{
    // The label is named after the code edit, as LabelEditCliCod for EditCliCod. Component names
    // are plain ASCII, while the label's text is read as UTF-8 for its accents.
    CriaRotuloGrade(grade, linha, QStringLiteral("Label") + QString::fromLatin1(codigo),
                    QString::fromUtf8(rotulo));
    editCodigo = new TEdit(pai);
    editCodigo->SetName(QString::fromLatin1(codigo));
    editCodigo->setMaximumWidth(80);
    bb = CriaBotaoLista(pai, QString::fromLatin1(botao), QString::fromUtf8(rotulo));
    editDescricao = CriaEditDescricao(pai, QString::fromLatin1(descricao));
    PoeLinhaCodigo(grade, linha, editCodigo, bb, nullptr, editDescricao);
}

// Adds the columns in the order given, each tuple being field name, caption and width. The callers
// use "." as the caption of a description that stands beside its code.
void ColunasGridPrecPed(TDBGrid *grid,
                        std::initializer_list<std::tuple<const char *, const char *, int>> colunas)
{
    for (const auto &[campo, titulo, largura] : colunas) {
        TColumn *c = grid->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
    }
}

// The operation's description as the lookups show it.
const char *const DescricaoOpnfPrecPed =
    "Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))";

} // namespace

TFormAtuPrecPed::TFormAtuPrecPed(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormAtuPrecPed"));
    SetCaption(QStringLiteral("Atualização de Preços de Pedido"));
    SetKeyPreview(true);
    resize(900, 620);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("ATUALIZAÇÃO DE PREÇOS DE PEDIDO"));
    AdicionaBarraTopo(PanelTitulo);
    ToolBar1 = CriaBarraBotoes(this);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Atualizar"),
                             QString(), 1);
    ToolButton3 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton3"),
                                QStringLiteral("Selecionar"), QString(), 4);
    ToolBar1->AddSeparator();
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);

    QWidget *p = Cliente();
    auto *raiz = new QVBoxLayout(p);
    MontaFiltros(p);
    // MontaFiltros keeps the group box in no field, so it is found by name; renaming it there
    // without changing it here would put a null widget into the layout.
    raiz->addWidget(p->findChild<TGroupBox *>(QStringLiteral("GroupBoxFiltros")));
    MontaPaginas(p);
    raiz->addWidget(PageControl1, 1);

    // Label and figure of the number of listed orders, then of the sum of their totals.
    StatusBar1->Panels()[0].SetText(QStringLiteral("Qtde Total:"));
    StatusBar1->Panels()[0].SetWidth(80);
    StatusBar1->Panels()[1].SetText(QStringLiteral("0"));
    StatusBar1->Panels()[2].SetText(QStringLiteral("Valor Total:"));
    StatusBar1->Panels()[2].SetWidth(80);
    // Panels 0 to 2 are already there; this Add makes the fourth, so it must come before index 3
    // is used here and in ToolButton3Click.
    StatusBar1->Panels().Add().SetText(QStringLiteral("0,00"));
    StatusBar1->Panels()[3].SetWidth(120);

    ToolButton3->OnClick = {this, &TFormAtuPrecPed::ToolButton3Click};
    tbGravar->OnClick = {this, &TFormAtuPrecPed::tbGravarClick};
    tbAjuda->OnClick = {this, [](QObject *) {}};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    DBGridPedidos->OnTitleClick = [this](TColumn *c) { DBGridTitleClick(c); };
    DBGridProdutos->OnTitleClick = [this](TColumn *c) { DBGridTitleClick(c); };
    // Nothing is listed yet; the first selection that returns orders enables the button.
    tbGravar->SetEnabled(false);
}

TFormAtuPrecPed::~TFormAtuPrecPed() = default;

// Creates the filter rows first and the lookups last, because the lookup table takes the edit and
// button pointers by value: built earlier, it would hold pointers not yet set.
void TFormAtuPrecPed::MontaFiltros(QWidget *pai)
{
    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), pai);
    filtros->SetName(QStringLiteral("GroupBoxFiltros"));
    auto *colunas = new QHBoxLayout(filtros);
    auto *codigos = new QGridLayout;
    colunas->addLayout(codigos, 3);
    LinhaFiltroPrecPed(codigos, 0, filtros, "Cliente", "EditCliCod", "bbCli", "EditCliDes",
                       EditCliCod, bbCli, EditCliDes);
    LinhaFiltroPrecPed(codigos, 1, filtros, "Plano de Pagamento", "EditppCod", "bbPP", "EditppDes",
                       EditppCod, bbPP, EditppDes);
    LinhaFiltroPrecPed(codigos, 2, filtros, "R.C.A.", "EditRcaCod", "bbRca", "EditRCADes",
                       EditRcaCod, bbRca, EditRCADes);
    LinhaFiltroPrecPed(codigos, 3, filtros, "Tipo de Cobrança", "EditTcCod", "bbTc", "EditTcDes",
                       EditTcCod, bbTc, EditTcDes);
    LinhaFiltroPrecPed(codigos, 4, filtros, "Operação", "EditOpnfCod", "bbOpnf", "EditOPNFDes",
                       EditOpnfCod, bbOpnf, EditOPNFDes);
    LinhaFiltroPrecPed(codigos, 5, filtros, "Carregamento", "EditCarCod", "bbCar", "EditCarDes",
                       EditCarCod, bbCar, EditCarDes);

    auto *periodo = new TGroupBox(QStringLiteral("Período"), filtros);
    periodo->SetName(QStringLiteral("GroupBoxPeriodo"));
    auto *lp = new QVBoxLayout(periodo);
    ComboPVData = new TComboBox(periodo);
    ComboPVData->SetName(QStringLiteral("ComboPVData"));
    ComboPVData->SetStyle(csDropDownList);
    // The order of the two items is a contract with ToolButton3Click, which takes index 1 as the
    // pvdprog date and anything else as pvdlanc.
    ComboPVData->Items().Add(QStringLiteral("Lançamento"));
    ComboPVData->Items().Add(QStringLiteral("Programação"));
    ComboPVData->SetItemIndex(0);
    lp->addWidget(ComboPVData);
    PVDti = new TDateTimePicker(periodo);
    PVDti->SetName(QStringLiteral("PVDti"));
    lp->addWidget(PVDti);
    PVDtf = new TDateTimePicker(periodo);
    PVDtf->SetName(QStringLiteral("PVDtf"));
    lp->addWidget(PVDtf);
    // While this is checked the date condition is left out of the order query and both pickers are
    // ignored.
    CBQDataAb = new TCheckBox(QStringLiteral("Qualquer Data"), periodo);
    CBQDataAb->SetName(QStringLiteral("CBQDataAb"));
    lp->addWidget(CBQDataAb);
    lp->addStretch(1);
    colunas->addWidget(periodo, 1);

    // The lookups' statements; ":0" is the code or the search text.
    const QString opnf = QString::fromLatin1(DescricaoOpnfPrecPed);
    // Each row holds the code edit, its description edit, the list button, the statement that
    // finds the description of a typed code, and the one that lists by text. The first returns the
    // description alone, the second the code and then the description, so a new lookup must keep
    // that column order. The opnf expression is repeated in the where clause because SQL does not
    // accept a select alias there, though it does in order by.
    const std::tuple<TEdit *, TEdit *, TBitBtn *, QString, QString> lookups[] = {
        {EditCliCod, EditCliDes, bbCli,
         QStringLiteral("select pardes from par join cli on cliparcod=:0 and cliparcod=parcod"),
         QStringLiteral("select cliparcod,pardes as Descrição from par join cli on "
                        "cliparcod=parcod where pardes like :0 order by pardes")},
        {EditRcaCod, EditRCADes, bbRca,
         QStringLiteral("select pardes from par join rca on parcod=:0 and parsit='A' and "
                        "rcaparcod=parcod"),
         QStringLiteral("select rcaparcod,pardes as Descrição from par join rca on pardes like "
                        ":0 and parsit='A' and rcaparcod=parcod order by pardes")},
        {EditTcCod, EditTcDes, bbTc, QStringLiteral("select tcdes from tc where tccod=:0 "),
         QStringLiteral("select tccod,tcdes as Descrição from tc where tcdes like :0 and (tccom "
                        "= 'S') order by tcdes ")},
        {EditppCod, EditppDes, bbPP,
         QStringLiteral("select ppdes from pp where ppcod = :0 and (ppcom='S') "),
         QStringLiteral("select ppcod,ppdes from pp where ppdes like :0 and (ppcom='S') order by "
                        "ppdes")},
        {EditCarCod, EditCarDes, bbCar,
         QStringLiteral("select pardes from car left join par on carmotparcod = parcod where "
                        "carcod = :0 and carsta not in ('EX','FT') "),
         QStringLiteral("select carcod,pardes from car left join par on carmotparcod = parcod "
                        "where pardes like :0 and carsta not in ('EX','FT') order by pardes")},
        {EditOpnfCod, EditOPNFDes, bbOpnf,
         QStringLiteral("select ") + opnf +
             QStringLiteral(" as Descrição from opnf where opnfcod=:0  and opnfsit <> 'I' and "
                            "opnfnat='S' "),
         QStringLiteral("select opnfcod,") + opnf +
             QStringLiteral(" as Descrição from opnf where ") + opnf +
             QStringLiteral(" like :0 and opnfsit <> 'I' and opnfnat='S' order by Descrição")},
    };
    for (const auto &[codigo, descricao, botao, porCodigo, listagem] : lookups)
        TCriadorLookup::Create(codigo, {descricao}, botao, ConsultasLookup(porCodigo, listagem));
}

// Queries and data sources come before the grids, since each grid is handed its source as it is
// built. The queries have no SQL yet; ToolButton3Click writes it at each selection.
void TFormAtuPrecPed::MontaPaginas(QWidget *pai)
{
    PageControl1 = new TPageControl(pai);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabPedidos = PageControl1->AddPage(QStringLiteral("Pedidos"));
    TabPedidos->SetName(QStringLiteral("TabPedidos"));
    TabProcessamento = PageControl1->AddPage(QStringLiteral("Processamento"));
    TabProcessamento->SetName(QStringLiteral("TabProcessamento"));

    QPv = new TQuery(&dbvux(), this);
    QPv->setObjectName(QStringLiteral("QPv"));
    QPv->AfterOpen = [](TDataSet &d) {
        if (TField *v = d.FindField(QStringLiteral("pvvt")))
            v->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    DsPv = new TDataSource(this);
    DsPv->setObjectName(QStringLiteral("DsPv"));
    DsPv->SetDataSet(QPv);
    QueryProd = new TQuery(&dbvux(), this);
    QueryProd->setObjectName(QStringLiteral("QueryProd"));
    // valor_medio is a division made in SQL and can carry many decimals; the format rounds only
    // what is shown, not the field's value.
    QueryProd->AfterOpen = [](TDataSet &d) {
        for (const char *nome : {"valor", "valor_medio"})
            if (TField *v = d.FindField(QString::fromLatin1(nome)))
                v->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    DsProd = new TDataSource(this);
    DsProd->setObjectName(QStringLiteral("DsProd"));
    DsProd->SetDataSet(QueryProd);

    // The two group boxes are children of the splitter, orders above and products below, so the
    // user can share out the height between the grids.
    auto *divisor = new TSplitter(Qt::Vertical, TabPedidos);
    divisor->SetName(QStringLiteral("Splitter1"));
    auto *lp = new QVBoxLayout(TabPedidos);
    lp->addWidget(divisor);
    auto *gPedidos = new TGroupBox(QStringLiteral("Pedidos"), divisor);
    gPedidos->SetName(QStringLiteral("GroupBoxPedidos"));
    auto *l1 = new QVBoxLayout(gPedidos);
    DBGridPedidos = new TDBGrid(gPedidos);
    DBGridPedidos->SetName(QStringLiteral("DBGridPedidos"));
    DBGridPedidos->SetDataSource(DsPv);
    DBGridPedidos->SetReadOnly(true);
    // Client and R.C.A. both come from the table par, so the order query renames the second pair
    // to parcod_1 and pardes_1; these names must match its aliases.
    ColunasGridPrecPed(DBGridPedidos, {{"pvcod", "Pedido", 60},
                                       {"parcod", "Cliente", 55},
                                       {"pardes", ".", 180},
                                       {"pvvt", "Valor", 80},
                                       {"pvdlanc", "Dt. Lanc", 75},
                                       {"pvdprog", "Dt. Prog", 75},
                                       {"tccod", "Cobrança", 60},
                                       {"tcdes", ".", 100},
                                       {"ppcod", "P.Pagamento", 75},
                                       {"ppdes", ".", 100},
                                       {"parcod_1", "R.C.A.", 55},
                                       {"pardes_1", ".", 150}});
    l1->addWidget(DBGridPedidos);
    divisor->addWidget(gPedidos);
    auto *gProdutos = new TGroupBox(QStringLiteral("Produtos"), divisor);
    gProdutos->SetName(QStringLiteral("GroupBoxProdutos"));
    auto *l2 = new QVBoxLayout(gProdutos);
    DBGridProdutos = new TDBGrid(gProdutos);
    DBGridProdutos->SetName(QStringLiteral("DBGridProdutos"));
    DBGridProdutos->SetDataSource(DsProd);
    DBGridProdutos->SetReadOnly(true);
    ColunasGridPrecPed(DBGridProdutos, {{"pviprocod", "Produto", 60},
                                        {"prodes", ".", 360},
                                        {"valor", "Valor", 90},
                                        {"qtde_pedidos", "Qtde. Pedidos", 90},
                                        {"valor_medio", "Valor Médio", 90}});
    l2->addWidget(DBGridProdutos);
    divisor->addWidget(gProdutos);

    auto *lm = new QVBoxLayout(TabProcessamento);
    Memo1 = new TMemo(TabProcessamento);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetReadOnly(true);
    lm->addWidget(Memo1);
    PageControl1->SetActivePage(TabPedidos);
}

void TFormAtuPrecPed::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // Both ends of the period get the same date, so untouched filters select a single day. This
    // runs at each showing, and a period typed before is not kept.
    const QDate hoje = DataHoraServidor().date();
    PVDti->SetDate(hoje);
    PVDtf->SetDate(hoje);
    PageControl1->SetActivePage(TabPedidos);
}

// Returns the order codes in the order the query lists them, or an empty list when the query is
// closed. Both the products query and the repricing take their orders from here, so they work on
// the same rows the grid shows.
std::vector<int> TFormAtuPrecPed::PedidosListados()
{
    std::vector<int> pedidos;
    if (!QPv->Active())
        return pedidos;
    // Without this the grid would follow the cursor through every row. The EnableControls at the
    // end must be reached for the grid to come alive again.
    QPv->DisableControls();
    const TBookmark posicao = QPv->Bookmark();
    for (QPv->First(); !QPv->Eof(); QPv->Next())
        pedidos.push_back(QPv->FieldByName(QStringLiteral("pvcod")).AsInteger());
    // Puts the user back on the row that was current; the test covers a position that cannot be
    // returned to, as when there are no rows.
    if (QPv->BookmarkValid(posicao))
        QPv->GotoBookmark(posicao);
    QPv->EnableControls();
    return pedidos;
}

void TFormAtuPrecPed::ToolButton3Click(QObject *)
{
    QPv->Close();
    // There is no where clause: the text ends inside the last join's on condition, so each filter
    // can be appended as "and ...". As all the joins are inner, a condition placed there restricts
    // the rows just as a where would; turning that last join into an outer one would stop the
    // filters from removing orders. An order also needs its client, R.C.A., tc and pp rows to be
    // listed.
    QStringList sql{
        QStringLiteral("select pvcod,cli.parcod,cli.pardes,cast(pvdlanc as date) as pvdlanc,"),
        QStringLiteral("cast(pvdprog as date )as pvdprog,pvvt,tccod,tcdes,ppcod,ppdes,ven.parcod "
                       "as parcod_1,ven.pardes as pardes_1,pvppcod,pvparcod "),
        QStringLiteral("from pv "),
        QStringLiteral("join par cli on pvcliparcod = cli.parcod and pvempparcod = :empresa"),
        QStringLiteral("join par ven on pvparcod = ven.parcod"),
        QStringLiteral("join tc on tccod = pvtccod"),
        QStringLiteral("join pp on ppcod = pvppcod  and pvsta in ('AA','MP','FN') ")};
    // Values are gathered by name beside the SQL, so that only parameters present in the final
    // text get bound.
    QList<std::pair<QString, Variant>> valores{
        {QStringLiteral("empresa"), Variant(Sessao.CodigoEmpresa)}};
    // Each filter's code bound as a whole number (the edits take digits only).
    const std::tuple<TEdit *, const char *, const char *> filtros[] = {
        {EditCliCod, "and pvcliparcod = :cliente", "cliente"},
        {EditppCod, "and pvppcod     = :plano", "plano"},
        {EditRcaCod, "and pvparcod    = :rca", "rca"},
        {EditTcCod, "and pvtccod     = :cobranca", "cobranca"},
        {EditOpnfCod, "and pvopnfcod   = :operacao", "operacao"},
        {EditCarCod, "and pvcarcod    = :carregamento", "carregamento"}};
    for (const auto &[edit, clausula, nome] : filtros) {
        // Only a blank edit drops its filter; a typed 0 is a code like any other. Client 15 and
        // plan 3, for instance, add two lines to the text and bind :cliente to 15 and :plano to 3.
        const QString texto = edit->Text().trimmed();
        if (texto.isEmpty())
            continue;
        sql << QString::fromLatin1(clausula);
        valores.append({QString::fromLatin1(nome), Variant(texto.toInt())});
    }
    if (!CBQDataAb->Checked()) {
        // Between includes both ends, and the cast removes the time of day, so an order entered at
        // 23:50 on the last day is still inside the period.
        sql << (ComboPVData->ItemIndex() == 1
                    ? QStringLiteral("and (cast(pvdprog as date) between :inicio and :fim)")
                    : QStringLiteral("and (cast(pvdlanc as date) between :inicio and :fim)"));
        valores.append({QStringLiteral("inicio"), Variant(PVDti->Date())});
        valores.append({QStringLiteral("fim"), Variant(PVDtf->Date())});
    }
    // The text has to be set before the binding below, because the parameter names come from it.
    QPv->SQL().SetText(sql.join(QLatin1Char('\n')));
    for (const auto &[nome, valor] : valores)
        QPv->ParamByName(nome).SetValue(valor);
    QPv->Open();

    // The status bar: the number of listed orders and the sum of their totals.
    const std::vector<int> pedidos = PedidosListados();
    // A second walk over the same rows adds up pvvt and then leaves the cursor on the first order.
    // The sum is used for display only.
    double total = 0;
    QPv->DisableControls();
    for (QPv->First(); !QPv->Eof(); QPv->Next())
        total += QPv->FieldByName(QStringLiteral("pvvt")).AsFloat();
    QPv->First();
    QPv->EnableControls();
    StatusBar1->Panels()[1].SetText(FormatFloat(QStringLiteral("#0"), double(pedidos.size())));
    StatusBar1->Panels()[3].SetText(FormatFloat(QStringLiteral("#,#0.00"), total));

    if (pedidos.empty()) {
        // Closing the products query keeps the previous selection's products from standing beside
        // an empty order list.
        QueryProd->Close();
    } else {
        QStringList lista;
        for (int p : pedidos)
            lista << QString::number(p);
        QueryProd->Close();
        // The inner select gives one row per product and description with its sum and count, and
        // the outer one divides the two by their aliases, which SQL does not allow within the same
        // select: valor 300 over a count of 3 shows 100. A group has at least one row, so the
        // divisor is never zero.
        QueryProd->SQL().SetText(QStringLiteral(
            "select pviprocod,prodes,valor,qtde_pedidos,valor/qtde_pedidos as valor_medio \n"
            "from ( \n"
            "select distinct pviprocod,cast(segdes||' '||marcasdes||' '||ssegdes as "
            "varchar(254)) as prodes,\n"
            "sum(pvivv) as valor,count(pvcod) as qtde_pedidos \n"
            "from pv \n"
            "join tc on tccod = pvtccod\n"
            "join pp on ppcod = pvppcod  and pvsta in ('AA','MP','FN')\n"
            "join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod and pvempparcod "
            "=:0\n"
            "join pro on procod = pviprocod \n"
            "join seg on prosegcod=segcod \n"
            "join marcas on promarcascod=marcascod \n"
            "join uve on procod=uveestprocod and uveestempparcod = pvempparcod\n"
            "join sseg on uvessegcod=ssegcod and pviuvessegcod = uvessegcod\n"
            "where pvcod = any (cast(:1 as integer[])) \n"
            "group by 1,2 \n"
            ") as t "));
        QueryProd->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
        // The codes travel as one PostgreSQL array literal: orders 12, 15 and 20 become
        // {12,15,20}, which the statement casts to integer[]. The SQL therefore stays the same for
        // any number of orders. The list must not be empty here, which the test above sees to.
        QueryProd->Params()[1].SetAsString(QLatin1Char('{') + lista.join(QLatin1Char(',')) +
                                           QLatin1Char('}'));
        QueryProd->Open();
        tbGravar->SetEnabled(true);
    }
    PageControl1->SetActivePage(TabPedidos);
}

void TFormAtuPrecPed::tbGravarClick(QObject *)
{
    // The codes are copied out before the repricing starts, so it works on a fixed list and does
    // not depend on the query's cursor. An empty list, from a closed query or one without rows,
    // ends here with a message.
    const std::vector<int> pedidos = PedidosListados();
    if (pedidos.empty()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos um pedido."), MENS_INFORMACAO);
        return;
    }
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja atualizar os preços dos pedidos?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // The log page is brought forward and cleared first, so that an earlier run's lines are not
    // taken for this one's.
    PageControl1->SetActivePage(TabProcessamento);
    Memo1->Clear();
    // The log is shown at the end (and at a failure, as far as it came): thousands of lines
    // appended one by one would cost more than the repricing.
    QStringList log;
    QPv->DisableControls();
    bool falhou = false;
    QString erro;
    try {
        // The callback only collects lines. It holds log by reference, so log has to be declared
        // outside the try block, where the lines gathered before a failure can still be read.
        AtualizaPrecosPedidos(
            pedidos, [&log](const QString &linha) { log << linha; }, this);
    } catch (const Exception &e) {
        // The failure is only noted here. Success and failure then share the steps below, so the
        // log is shown and the order grid's controls are enabled again in both cases.
        falhou = true;
        erro = TextoExcecao(e);
    }
    if (falhou)
        log << erro;
    // After a failure the error text is the last line, following whatever had been logged up to
    // that point.
    Memo1->SetText(log.join(QStringLiteral("\r\n")));
    QPv->EnableControls();
    // Only the cursor moves: the query is not reopened, so the grid and the status bar keep the
    // figures read at the selection.
    QPv->First();
    if (falhou)
        MostraMensagem(QStringLiteral("Houve um erro na atualização dos preços do pedidos."),
                       MENS_INFORMACAO);
    else
        MostraMensagem(QStringLiteral("Preços atualizados com sucesso."), MENS_INFORMACAO);
}

// Both grids share this handler; the clicked column is all that tells the search which grid and
// field it is for.
void TFormAtuPrecPed::DBGridTitleClick(TColumn *coluna)
{
    LocalizaPorColuna(coluna, QStringLiteral("Busca de Documentos"),
                      QStringLiteral("Documento não encontrado."));
}
