/*
 * Runs the search screen for production orders: the filter tab is turned into one parametrised SQL
 * statement, and the result tab shows the orders with their details. Selecionar builds and opens
 * the order query, and from there control flows down through scroll events. A new current order
 * reloads its observation, lots and items; a new current item reloads its raw materials and cost
 * items and narrows the lots. A code of 0 stands for no current row in that chain. The statement
 * of the last accepted selection and its count stay in the form for callers to read.
 */
#include "stock/FormConsultaOP.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormConsulta.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "stock/ControlesEstoque.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <tuple>

// A QPointer goes back to null by itself when the form is destroyed, so code that holds this
// global can test it before use.
QPointer<TFormConsultaOP> FormConsultaOP;

namespace {

// The products of the lookups: those with a main packaging and a stock row of the company
// (its code written as a number) that appear in the order rows of `tabela`.
QString ProdutosConsultaOP(const char *tabela, const char *coluna)
{
    // The fragment starts at "from" and ends inside an open where clause, so the caller puts its
    // column list in front and may append further " and ..." conditions. The table and column
    // names become part of the SQL text and cannot be bound, so pass only literals. With "opi" and
    // "opiprocod" the tail reads: where exists (select 1 from opi where opiprocod = p.procod).
    return QStringLiteral(" from pro p join uve u on u.uveprocod = p.procod and u.uvetipo = 'P' "
                          "join est e on e.estprocod = p.procod and e.estempparcod = ") +
           QString::number(Sessao.CodigoEmpresa) + QStringLiteral(" where exists (select 1 from ") +
           QString::fromLatin1(tabela) + QStringLiteral(" where ") + QString::fromLatin1(coluna) +
           QStringLiteral(" = p.procod)");
}

} // namespace

// The order of the steps matters: queries come first, then the data sources that point to them,
// then the grids that take those sources, and last the handlers, which use the finished controls.
TFormConsultaOP::TFormConsultaOP(QWidget *parent)
    : TFormConsulta(parent, QStringLiteral("FormConsultaOP"),
                    QStringLiteral("Consulta Ordem de Produção"), 1000, 660)
{
    // Created without a statement, because Selecionar writes a new text for each search.
    QOP = CriaConsulta(this, "QOP");
    // opiopcod has no grid column but must stay in the select: QOPIAfterScroll reads it from the
    // current row to open the details of the item.
    QOPI = CriaConsulta(
        this, "QOPI",
        QStringLiteral("select i.opiopcod, i.opiprocod, p.proref, p.prodes, i.opiqtde, "
                       "i.opiqtdeate from opi i join pro p on p.procod = i.opiprocod where "
                       "i.opiopcod = :0 order by p.prodes"));
    // :0 is the order and :1 the product of the item. QOPIAfterScroll passes the values in that
    // order, here and for QOPIICP, so the two placeholders cannot be swapped in one place alone.
    QOPIMP = CriaConsulta(
        this, "QOPIMP",
        QStringLiteral("select m.opimpprocod, p.proref, p.prodes, m.opimpqtde from opimp m join "
                       "pro p on p.procod = m.opimpprocod where m.opimpopiopcod = :0 and "
                       "m.opimpopiprocod = :1 order by p.prodes"));
    QOPIICP = CriaConsulta(
        this, "QOPIICP",
        QStringLiteral("select c.opiicpicpcod, i.icpdes, c.opiicpicpv from opiicp c join icp i "
                       "on i.icpcod = c.opiicpicpcod where c.opiicpopiopcod = :0 and "
                       "c.opiicpopiprocod = :1 order by c.opiicpicpcod"));
    // The fields are declared by hand so that the cost can carry a display format with grouped
    // thousands and two decimals. Keep the names in step with the columns of the select above.
    QOPIICP->AddField(QStringLiteral("opiicpicpcod"), ftInteger);
    QOPIICP->AddField(QStringLiteral("icpdes"), ftString, 100);
    QOPIICP->AddField(QStringLiteral("opiicpicpv"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // Fetches the lots of the whole order, not of one item. opiloteprocod is selected without
    // being shown, since the filter set in QOPIAfterScroll compares it with the current product.
    QOPILote = CriaConsulta(
        this, "QOPILote",
        QStringLiteral("select lt.lotecod, lt.lotedes, lt.lotepartida, l.opiloteuvemult, "
                       "l.opiloteqtde, l.opiloteprocod from opilote l join lote lt on lt.lotecod "
                       "= l.opilotelotecod where l.opiloteopcod = :0 order by lt.lotedes"));
    DsOP = FonteConsulta(this, QOP, "DsOP");
    DsOPI = FonteConsulta(this, QOPI, "DsOPI");
    DsOPIMP = FonteConsulta(this, QOPIMP, "DsOPIMP");
    DsOPIICP = FonteConsulta(this, QOPIICP, "DsOPIICP");
    DSOPILote = FonteConsulta(this, QOPILote, "DSOPILote");
    FechaAoSair({QOP, QOPI, QOPIMP, QOPIICP, QOPILote});

    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 4);
    tbAjuda = AdicionaBotao(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                            QStringLiteral("Ajuda"), 9);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Sair"), 10);
    BarraTopoConsulta(Banner);
    // The two tabs are created here and returned through the member pointers, so nothing that uses
    // TabFiltros or TabResultado as parent can move above this call.
    CriaPaginasConsulta(Cliente(), new QVBoxLayout(Cliente()), "PageControl1", PageControl1,
                        "TabFiltros", TabFiltros, "TabResultado", TabResultado);

    // Filters.
    auto *vf = new QVBoxLayout(TabFiltros);
    auto *g = new QGridLayout;
    // The order number is typed directly: it gets no search button and no description box, which
    // is why both pointers are null and the field is absent from the LigaLookups list below.
    EditOPCod = LinhaCodigoConsulta(g, 0, TabFiltros, QStringLiteral("Cod. O.P "),
                                    QStringLiteral("EditOPCod"), QString(), nullptr, nullptr);
    EditFunCod = LinhaCodigoConsulta(g, 1, TabFiltros, QStringLiteral("Funcionário"),
                                     QStringLiteral("EditFunCod"), QStringLiteral("bbFun"), &bbFun,
                                     &EditFunDes);
    EditMPCod =
        LinhaCodigoConsulta(g, 2, TabFiltros, QStringLiteral("Matéria Prima"),
                            QStringLiteral("EditMPCod"), QStringLiteral("bbMP"), &bbMP, &EditMPDes);
    EditProCod = LinhaCodigoConsulta(g, 3, TabFiltros, QStringLiteral("Item Produzido"),
                                     QStringLiteral("EditProCod"), QStringLiteral("bbPro"), &bbPro,
                                     &EditProDes);
    g->setColumnStretch(1, 1);
    vf->addLayout(g);
    vf->addWidget(
        CriaPeriodoConsulta(TabFiltros, QStringLiteral("Dt. Lanc."), Dti, Dtf, CheckQData));
    // Each entry gives the address of a member pointer, through which the new check box is stored.
    // Selecionar later maps the boxes to status codes itself, so a new box needs an entry there as
    // well.
    vf->addWidget(CriaStatusConsulta(TabFiltros, QStringLiteral("Status da Ordem de Produção"),
                                     {{&cbStaAA, "cbStaAA", "AA - Aberta"},
                                      {&cbStaEX, "cbStaEX", "EX - Excluída"},
                                      {&cbStaPD, "cbStaPD", "PD - Produzida"}}));
    auto *ordem = new QHBoxLayout;
    rgOrdem = new TRadioGroup(TabFiltros);
    rgOrdem->SetName(QStringLiteral("rgOrdem"));
    rgOrdem->SetCaption(QStringLiteral("Ordenar por"));
    // The position of the entries is what counts: Selecionar takes index 1 as the order code and
    // sorts by entry date otherwise.
    rgOrdem->Items().Add(QStringLiteral("Dt. Lanc."));
    rgOrdem->Items().Add(QStringLiteral("Código OP"));
    rgOrdem->SetColumns(2);
    rgOrdem->SetItemIndex(0);
    ordem->addWidget(rgOrdem);
    CheckCrescente = CheckConsulta(TabFiltros, "CheckCrescente", QStringLiteral("Crescente"), true);
    ordem->addWidget(CheckCrescente);
    ordem->addStretch(1);
    vf->addLayout(ordem);
    vf->addStretch(1);

    // Result.
    auto *vr = new QVBoxLayout(TabResultado);
    auto *grupoOP = new TGroupBox(QStringLiteral("Ordens de Produção"), TabResultado);
    // The first name of each column must be one returned by the select in Selecionar. The custo
    // column of that select has no place in this grid.
    DBGridOP = GradeConsulta(grupoOP, "DBGridOP", DsOP,
                             {{"opcod", "Código", 80},
                              {"opcadhorario", "Dt. Lanc.", 140},
                              {"opsta", "Status", 60},
                              {"opcadusuparcod", "Funcionário", 90},
                              {"pardes", "Nome", 320}});
    (new QVBoxLayout(grupoOP))->addWidget(DBGridOP);
    vr->addWidget(grupoOP, 1);
    PageControl2 = new TPageControl(TabResultado);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    // The title is read as UTF-8 because it may carry accents, while the component name is plain
    // ASCII and can be read as Latin-1.
    const auto aba = [this](const char *nome, const char *titulo) {
        TTabSheet *t = PageControl2->AddPage(QString::fromUtf8(titulo));
        t->SetName(QString::fromLatin1(nome));
        return t;
    };
    TabItens = aba("TabItens", "Itens Produção");
    TabMP = aba("TabMP", "Matéria-Prima");
    TabICP = aba("TabICP", "Itens de Custo");
    TabObs = aba("TabObs", "Observação ");
    TabLotes = aba("TabLotes", "Lotes");
    DBGridOPI = GradeConsulta(TabItens, "DBGridOPI", DsOPI,
                              {{"opiprocod", "Código", 70},
                               {"proref", "Referência", 100},
                               {"prodes", "Produto", 320},
                               {"opiqtde", "Qtde ", 90},
                               {"opiqtdeate", "Qtde Ate", 90}});
    (new QVBoxLayout(TabItens))->addWidget(DBGridOPI);
    DBGridOPIMP = GradeConsulta(TabMP, "DBGridOPIMP", DsOPIMP,
                                {{"opimpprocod", "Código", 70},
                                 {"proref", "Referência", 100},
                                 {"prodes", "Descrição", 320},
                                 {"opimpqtde", "Qtde", 90}});
    (new QVBoxLayout(TabMP))->addWidget(DBGridOPIMP);
    DBGridOPIICP = GradeConsulta(TabICP, "DBGridOPIICP", DsOPIICP,
                                 {{"opiicpicpcod", "Código", 70},
                                  {"icpdes", "Descrição", 320},
                                  {"opiicpicpv", "Custo", 90}});
    (new QVBoxLayout(TabICP))->addWidget(DBGridOPIICP);
    // This memo is not bound to a data source: QOPAfterScroll fetches the observation with a query
    // of its own and sets the text.
    MemoObs = new TMemo(TabObs);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetReadOnly(true);
    (new QVBoxLayout(TabObs))->addWidget(MemoObs);
    DBGridLote = GradeConsulta(TabLotes, "DBGridLote", DSOPILote,
                               {{"lotecod", "Lote", 70},
                                {"lotedes", "Descrição", 320},
                                {"lotepartida", "Partida", 100},
                                {"opiloteuvemult", "Mult.", 60},
                                {"opiloteqtde", "Qtde. Atendida", 100}});
    (new QVBoxLayout(TabLotes))->addWidget(DBGridLote);
    vr->addWidget(PageControl2, 1);

    // Each triple joins a code box, its description box and its search button. Both the box and
    // the button can arrive as the sender in SQLLookupConsultaOP, which therefore tests for
    // either.
    LigaLookups(
        {{EditFunCod, EditFunDes, bbFun},
         {EditMPCod, EditMPDes, bbMP},
         {EditProCod, EditProDes, bbPro}},
        [this](QObject *s, int tipo, QString &texto) { SQLLookupConsultaOP(s, tipo, texto); });
    tbSelecionar->OnClick = [this](QObject *) { Selecionar(); };
    tbAjuda->OnClick = [](QObject *) { AbreAjuda(0); };
    tbSair->OnClick = [this](QObject *) { Close(); };
    // These two handlers form the chain from order to item to item details. Selecionar and
    // QOPAfterScroll also call them directly, so that an empty result refreshes the levels below
    // it too.
    QOP->AfterScroll = {this, [this](TDataSet &) { QOPAfterScroll(); }};
    QOPI->AfterScroll = {this, [this](TDataSet &) { QOPIAfterScroll(); }};
    BuscaPorTitulo(DBGridOP);
    PeriodoDeHoje();
    // Panel 2 is the one where Selecionar writes the number of orders, so it is widened to fit
    // that text.
    StatusBar1->Panels().Items(2).SetWidth(220);
}

TFormConsultaOP::~TFormConsultaOP() = default;

// The base class goes first; the filter tab is then made active, so showing the form again does
// not land on an old result.
void TFormConsultaOP::FormShow(QObject *sender)
{
    TFormConsulta::FormShow(sender);
    PageControl1->SetActivePage(TabFiltros);
}

// Writes the lookup statement for the control that asks. With tipo 1 it finds the description of
// one code, and with another value it lists the rows whose description matches :0. An unknown
// sender gets an empty text. People with parsit 'I' are left out, and a null parsit counts as 'A'.
void TFormConsultaOP::SQLLookupConsultaOP(QObject *s, int tipo, QString &sql) const
{
    sql.clear();
    if (s == EditFunCod || s == bbFun)
        sql = tipo == 1 ? QStringLiteral("select pardes from par join fun on funparcod = parcod "
                                         "where parcod = cast(:0 as integer) and "
                                         "coalesce(parsit, 'A') <> 'I'")
                        : QStringLiteral("select parcod as \"Código\", pardes as \"Descrição\", "
                                         "parcnpjcpf as \"CPF\" from par join fun on funparcod = "
                                         "parcod where coalesce(parsit, 'A') <> 'I' and pardes "
                                         "like :0 order by pardes");
    else if (s == EditMPCod || s == bbMP || s == EditProCod || s == bbPro) {
        // Raw materials are looked up among the products used in opimp and finished items among
        // those in opi, so each lookup offers products that occur in that role.
        const bool mp = s == EditMPCod || s == bbMP;
        const QString origem = mp ? ProdutosConsultaOP("opimp", "opimpprocod")
                                  : ProdutosConsultaOP("opi", "opiprocod");
        // distinct is needed because the packaging and stock joins may repeat a product. "order by
        // 2" sorts by the second column, the description, so keep that column in second place.
        sql = tipo == 1 ? QStringLiteral("select distinct p.prodes") + origem +
                              QStringLiteral(" and p.procod = cast(:0 as integer)")
                        : QStringLiteral("select distinct p.procod as \"Código\", p.prodes as "
                                         "\"Descrição\", u.uvedes as \"Embalagem\"") +
                              origem + QStringLiteral(" and p.prodes like :0 order by 2");
    }
}

// The statement is built in a local object, and the form is touched only after all filters are
// accepted. A refused filter thus leaves the previous result, statement and count in place.
bool TFormConsultaOP::Selecionar()
{
    TSQLParametrizado sql;
    try {
        // The joins multiply an order: 2 items with 3 raw materials and 2 cost items each give 12
        // rows, which distinct folds into one. They are needed for the product and raw material
        // filters. An order must have an item with a raw material to be listed, while the left
        // join lets cost items be absent.
        sql.Add(QStringLiteral(
            "select distinct opcod,opcadusuparcod,opcadhorario,opsta,pardes, cast(0 as "
            "numeric(15,2)) as custo from op join par on parcod = opcadusuparcod join opi on "
            "opiopcod = opcod join opimp on opimpopiopcod = opiopcod and opimpopiprocod = "
            "opiprocod left join opiicp on opiicpopiopcod = opiopcod and opiicpopiprocod = "
            "opiprocod"));
        // This condition supplies the "where", so it must come first: the optional ones below
        // begin with " and". Parametro returns the placeholder to write into the text.
        sql.Add(QStringLiteral(" where opempparcod = %1")
                    .arg(sql.Parametro(QStringLiteral("emp"), Sessao.CodigoEmpresa)));
        // Printed orders are open ones: "AA - Aberta" lists them too.
        QStringList status;
        for (auto [caixa, codigos] : std::initializer_list<std::pair<TCheckBox *, const char *>>{
                 {cbStaAA, "AA,SP"}, {cbStaEX, "EX"}, {cbStaPD, "PD"}})
            if (caixa->Checked())
                status << QString::fromLatin1(codigos);
        // The codes travel as one array parameter, whatever their number: with the open and
        // produced boxes ticked it is {AA,SP,PD}. With no box ticked the condition is left out and
        // orders of every status are listed.
        if (!status.isEmpty())
            sql.Add(QStringLiteral(" and opsta = any (cast(%1 as varchar[]))")
                        .arg(sql.Parametro(QStringLiteral("sta"),
                                           QLatin1Char('{') + status.join(QLatin1Char(',')) +
                                               QLatin1Char('}'))));
        FiltroCodigoConsulta(sql, EditOPCod->Text().trimmed(), " and opcod = %1", "op");
        // The time is cut off before comparing, so an order entered at 18:30 on the last day still
        // falls inside the period. A ticked CheckQData drops the period altogether.
        if (!CheckQData->Checked())
            sql.Add(QStringLiteral(" and cast(opcadhorario as date) between %1 and %2")
                        .arg(sql.Parametro(QStringLiteral("dti"), Variant(Dti->Date())),
                             sql.Parametro(QStringLiteral("dtf"), Variant(Dtf->Date()))));
        FiltroCodigoConsulta(sql, EditProCod->Text().trimmed(), " and opiprocod = %1", "pro");
        FiltroCodigoConsulta(sql, EditMPCod->Text().trimmed(), " and opimpprocod = %1", "mp");
        FiltroCodigoConsulta(sql, EditFunCod->Text().trimmed(), " and opcadusuparcod = %1", "fun");
        // With select distinct, PostgreSQL accepts only sort expressions found in the select list;
        // opcod and opcadhorario both are.
        sql.Add((rgOrdem->ItemIndex() == 1 ? QStringLiteral(" order by opcod ")
                                           : QStringLiteral(" order by opcadhorario ")) +
                (CheckCrescente->Checked() ? QString() : QStringLiteral(" desc ")));
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return false;
    }
    // Details are closed together with the main query, so no rows of the former order stay open
    // while the new statement is put in place.
    for (TQuery *q : {QOP, QOPI, QOPIMP, QOPIICP, QOPILote})
        q->Close();
    sql_ = sql;
    QOP->SQL().SetText(sql.Texto());
    sql.AtribuiParametros(*QOP);
    QOP->Open();
    // Counts by wrapping the same statement, so the number agrees with the distinct orders in the
    // grid. This is a second query with parameters of its own, hence the second AtribuiParametros.
    TQuery conta(&dbvux());
    conta.SQL().SetText(QStringLiteral("select count(opcod) from (") + sql.Texto() +
                        QStringLiteral(") as t "));
    sql.AtribuiParametros(conta);
    conta.Open();
    quantidade_ = conta.Fields(0).AsInteger();
    StatusBar1->Panels().Items(2).SetText(QStringLiteral("Numero de OPs: ") +
                                          QString::number(quantidade_));
    // Called directly because an empty result also has to clear the memo and the details of the
    // previous selection.
    QOPAfterScroll();
    PageControl1->SetActivePage(TabResultado);
    return true;
}

void TFormConsultaOP::QOPAfterScroll()
{
    const int opcod = QOP->Active() && !QOP->IsEmpty()
                          ? QOP->FieldByName(QStringLiteral("opcod")).AsInteger()
                          : 0;
    // opobs is not part of the main select, so it is read by order code each time the current
    // order changes.
    MemoObs->SetText(opcod > 0 ? RetornaValorSQL(QStringLiteral("select opobs from op where "
                                                                "opcod = :0"),
                                                 opcod)
                                     .AsString()
                               : QString());
    // The lots are reopened before the items, because QOPIAfterScroll filters them only when they
    // are open. The old filter is switched off first, since it names a product of the previous
    // order.
    QOPILote->Close();
    QOPILote->SetFiltered(false);
    QOPILote->Params()[0].SetAsInteger(opcod);
    QOPILote->Open();
    QOPI->Close();
    QOPI->Params()[0].SetAsInteger(opcod);
    QOPI->Open();
    // Needed for an order without items, where no item row exists to scroll to; the details then
    // open with zeros.
    QOPIAfterScroll();
}

void TFormConsultaOP::QOPIAfterScroll()
{
    const bool linha = QOPI->Active() && !QOPI->IsEmpty();
    const int opcod = linha ? QOPI->FieldByName(QStringLiteral("opiopcod")).AsInteger() : 0;
    const int produto = linha ? QOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger() : 0;
    for (TQuery *q : {QOPIMP, QOPIICP})
        AbreDetalhe(*q, {opcod, produto}, false);
    // The lots of the order are already loaded, so moving between items only changes the filter:
    // for product 57 it becomes "opiloteprocod = 57". Without a current item the product is 0.
    if (QOPILote->Active()) {
        QOPILote->SetFilter(QStringLiteral("opiloteprocod = ") + QString::number(produto));
        QOPILote->SetFiltered(true);
    }
}
