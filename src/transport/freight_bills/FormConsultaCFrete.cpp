/*
 * Lists freight bills by the filters of the first page and shows the result on the second, with
 * the invoices and instalments of the current bill below. tbSelecionarClick builds the statement,
 * opens QCFrete and switches the page; each move in QCFrete then runs QCFreteAfterScroll, which
 * reopens QNF and QCFPg with that bill's cfrete_id. The three grids are read-only and draw on
 * these queries through their data sources. Labels and formats are set again after each opening,
 * since the queries declare no fields of their own. The export works on whatever QCFrete last
 * selected.
 */
#include "transport/freight_bills/FormConsultaCFrete.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/FrameValorMinMax.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QDir>
#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so testing it tells whether the
// screen still exists.
QPointer<TFormConsultaCFrete> FormConsultaCFrete;

namespace {

// The list's columns: name, label.
const struct
{
    // Has to match a column or alias of the statement in tbSelecionarClick; t_ and r_ tell the
    // carrier's names from the sender's, as both are read from par.
    const char *Campo;
    const char *Rotulo;
} ColunasConsulta[] = {{"cfrete_id", "Código"},
                       {"cfrete_conhecimento", "Número"},
                       {"cfrete_dlan", "Dt. Cad."},
                       {"cfrete_demi", "Dt. Emi."},
                       {"cfrete_fornecedor_cod", "Cód. Transp."},
                       {"t_pardes", "Descrição Transp."},
                       {"t_parfan", "Fantasia Transp."},
                       {"cfrete_remetente_cod", "Cód. Remet."},
                       {"r_pardes", "Descrição Remet."},
                       {"r_parfan", "Fantasia Remet."},
                       {"cfrete_valornotas", "Valor Notas"}};

// Sets the labels by column name. A name the data set lacks is skipped, because FindField returns
// null for it, so a list may be longer than the statement's columns.
void Rotula(TDataSet &d, const QList<QPair<const char *, const char *>> &rotulos)
{
    for (const auto &[campo, rotulo] : rotulos)
        if (TField *f = d.FindField(QLatin1String(campo)))
            f->SetDisplayLabel(QString::fromUtf8(rotulo));
}

// Builds one of the read-only grids of the result page; pai is its Qt parent, which destroys it
// along with the page.
TDBGrid *Grade(QWidget *pai, const char *nome, TDataSource *fonte)
{
    auto *g = new TDBGrid(pai);
    g->setObjectName(QLatin1String(nome));
    g->SetDataSource(fonte);
    g->SetReadOnly(true);
    TGridCustomizado::Create(g);
    return g;
}

} // namespace

// Builds the buttons, the filter page and the result page. Nothing is selected yet: QCFrete gets
// its statement only when tbSelecionar is clicked.
TFormConsultaCFrete::TFormConsultaCFrete(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormConsultaCFrete"));
    SetCaption(QStringLiteral("Consultar Conhecimento de Frete"));
    SetKeyPreview(true);
    resize(1000, 640);

    PanelTitulo =
        CriaPainelTitulo(this, QStringLiteral("CONSULTAR CONHECIMENTO DE FRETE [v15.07.27.01]"));
    AdicionaBarraTopo(PanelTitulo);
    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar =
        AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"),
                      QStringLiteral("Seleciona os conhecimentos de frete"), 7);
    ToolButton5 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton5"), QStringLiteral("Exportar"),
                                QStringLiteral("Exporta a consulta"), 9);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    tbSelecionar->OnClick = {this, [this](QObject *s) { tbSelecionarClick(s); }};
    ToolButton5->OnClick = {this, [this](QObject *s) { ToolButton5Click(s); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(PageControl1);
    TabFiltros = PageControl1->AddPage(QStringLiteral("Filtros"));
    TabResultado = PageControl1->AddPage(QStringLiteral("Resultado"));

    // Filters.
    auto *g = new QGridLayout(TabFiltros);
    TLayoutFiltros l(TabFiltros, g);
    cbData = l.Combo(0, 0, "cbData", "Período",
                     {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão")});
    cbData->SetItemIndex(0);
    DTP1 = l.Data(0, 2, "DTP1", "De");
    DTP2 = l.Data(0, 4, "DTP2", "Até");
    CheckQData = l.Check(0, 6, "CheckQData", "Qualquer Data");
    EditNumero = l.Edit(1, 0, "EditNumero", "Número");
    EditSerie = l.Edit(1, 2, "EditSerie", "Série");
    EditSubSerie = l.Edit(1, 4, "EditSubSerie", "Sub-série");
    FrameValor = new TFrameValorMinMax(TabFiltros);
    FrameValor->setObjectName(QStringLiteral("FrameValor"));
    g->addWidget(new TLabel(QStringLiteral("Valor Notas"), TabFiltros), 2, 0);
    g->addWidget(FrameValor, 2, 1, 1, 5);
    l.Codigo(3, 0, "Operação", "EditOpnf", EditOpnf, "EditOpnfDes", EditOpnfDes, "bbOpnf", bbOpnf);
    l.Codigo(4, 0, "CFOP", "EditCfop", EditCfop, "EditCfopDes", EditCfopDes, "bbCfop", bbCfop);
    l.Codigo(5, 0, "Fornecedor", "EditForn", EditForn, "EditFornDes", EditFornDes, "bbForn",
             bbForn);
    l.Codigo(6, 0, "Remetente", "EditRem", EditRem, "EditRemDes", EditRemDes, "bbRem", bbRem);
    cbOrdem = l.Combo(7, 0, "cbOrdem", "Ordem",
                      {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"),
                       QStringLiteral("Número"), QStringLiteral("Valor")});
    cbOrdem->SetItemIndex(0);
    CheckCrescente = l.Check(7, 2, "CheckCrescente", "Crescente");
    // Starts ascending, so together with item 0 of cbOrdem the default order is the oldest
    // cfrete_dlan first.
    CheckCrescente->SetChecked(true);
    g->setRowStretch(8, 1);
    g->setColumnStretch(7, 1);

    EditNumero->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    for (TEdit *e : {EditSerie, EditSubSerie})
        e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaMaiuscula(key); };
    for (TEdit *e : {FrameValor->EditVlIni, FrameValor->EditVlFim})
        e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    // One callback serves the operation, carrier and sender lookups; RetornaSQL tells them apart
    // by the sender.
    const auto sql = [this](QObject *s, int tipo, QString &t) { RetornaSQL(s, tipo, t); };
    TCriadorLookup::Create(EditOpnf, {EditOpnfDes}, bbOpnf, sql);
    TCriadorLookup::Create(EditForn, {EditFornDes}, bbForn, sql);
    TCriadorLookup::Create(EditRem, {EditRemDes}, bbRem, sql);
    // This lookup reads a single table, so its statement comes from TCriadorSQL and RetornaSQL has
    // no branch for CFOP.
    TCriadorLookup::Create(EditCfop, {EditCfopDes}, bbCfop,
                           TCriadorSQL::Create(QStringLiteral("cfop"), QStringLiteral("cfopcod"),
                                               QStringLiteral("cast(cfopdes as varchar(40)) as "
                                                              "Descricao"),
                                               this)
                               ->Callback())
        ->SetFiltrarNumeros(false);

    // The result: the bills, and the current one's invoices and instalments.
    QCFrete = new TQuery(&dbvux(), this);
    QCFrete->setObjectName(QStringLiteral("QCFrete"));
    DsCFrete = new TDataSource(this);
    DsCFrete->SetDataSet(QCFrete);
    QNF = new TQuery(&dbvux(), this);
    QNF->setObjectName(QStringLiteral("QNF"));
    // An invoice belongs to a bill through nfconhecfretecod. The parameter is bound in
    // QCFreteAfterScroll, so the query stays closed until a bill is current.
    QNF->SQL().SetText(QStringLiteral(
        "select nfcod, nfnum, nfserie, nfparcod, pardes, nfvl, nfempparcod from nf join par on "
        "parcod = nfparcod where nfconhecfretecod = :0 order by nfnum"));
    DsNF = new TDataSource(this);
    DsNF->SetDataSet(QNF);
    QCFPg = new TQuery(&dbvux(), this);
    QCFPg->setObjectName(QStringLiteral("QCFPg"));
    // The left join keeps an instalment whose charge type is not in tc: it is listed with tcdes
    // empty.
    QCFPg->SQL().SetText(
        QStringLiteral("select cfpgcod, cfpgdvenc, cfpgtccod, tcdes, cfpgv from cfpg left join "
                       "tc on tccod = cfpgtccod where cfpg_cfrete_id = :0 order by cfpgcod"));
    DsCFPg = new TDataSource(this);
    DsCFPg->SetDataSet(QCFPg);
    // Connected before QCFrete is ever opened, so no move through the list is missed.
    QCFrete->AfterScroll = {this, [this](TDataSet &d) { QCFreteAfterScroll(d); }};

    auto *r = new QVBoxLayout(TabResultado);
    DBGridCFrete = Grade(TabResultado, "DBGridCFrete", DsCFrete);
    r->addWidget(DBGridCFrete, 3);
    PageControlDetalhe = new TPageControl(TabResultado);
    PageControlDetalhe->setObjectName(QStringLiteral("PageControlDetalhe"));
    TabNotas = PageControlDetalhe->AddPage(QStringLiteral("Notas Fiscais"));
    TabParcelas = PageControlDetalhe->AddPage(QStringLiteral("Parcelas"));
    DBGridNF = Grade(TabNotas, "DBGridNF", DsNF);
    (new QVBoxLayout(TabNotas))->addWidget(DBGridNF);
    DBGridCFPg = Grade(TabParcelas, "DBGridCFPg", DsCFPg);
    (new QVBoxLayout(TabParcelas))->addWidget(DBGridCFPg);
    r->addWidget(PageControlDetalhe, 2);
    PageControl1->SetActivePageIndex(0);
}

TFormConsultaCFrete::~TFormConsultaCFrete() = default;

// Sets both ends of the period to today by the server's clock, so a wrong date on the workstation
// does not shift the search, and returns both page controls to their first page. The other filters
// keep what they hold.
void TFormConsultaCFrete::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    const QDate hoje = DataHoraServidor().date();
    DTP1->SetDate(hoje);
    DTP2->SetDate(hoje);
    PageControl1->SetActivePageIndex(0);
    PageControlDetalhe->SetActivePageIndex(0);
}

// Statement for the operation, carrier and sender lookups: tipo 1 describes one exact code, any
// other tipo lists what matches the pattern in :0. Carrier and sender share a branch, and the join
// with forn limits both to partners registered as suppliers. For an operation the pattern is
// matched against the same joined text that is shown; the coalesce is needed there because joining
// with a null gives null and would lose the whole description.
void TFormConsultaCFrete::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditOpnf || sender == bbOpnf)
        sql = tipo == 1 ? QStringLiteral("select cast(opnfdes || ' - ' || coalesce(opnfsta, '') "
                                         "as varchar(254)) from opnf where opnfcod = :0")
                        : QStringLiteral("select opnfcod as Código, cast(opnfdes || ' - ' || "
                                         "coalesce(opnfsta, '') as varchar(254)) as Descrição "
                                         "from opnf where cast(opnfdes || ' - ' || "
                                         "coalesce(opnfsta, '') as varchar(254)) like :0 order "
                                         "by opnfdes");
    else if (sender == EditForn || sender == bbForn || sender == EditRem || sender == bbRem)
        sql = tipo == 1 ? QStringLiteral("select pardes from par join forn on forparcod = parcod "
                                         "where parcod = :0")
                        : QStringLiteral("select parcod as Código, pardes as Nome, parfan as "
                                         "Fantasia from par join forn on forparcod = parcod "
                                         "where pardes like :0 order by pardes");
}

// Builds and runs the selection. filtro collects conditions and values together: SQL() supplies
// the text and AplicaParametros the values, so the latter can run only after SetText and has to
// run before the opening.
void TFormConsultaCFrete::tbSelecionarClick(QObject *)
{
    TFiltroSelecao filtro;
    // Item 1 of cbData filters on the issue date; any other index, even with nothing chosen, falls
    // back to cfrete_dlan. With "Qualquer Data" ticked no date condition is added at all.
    if (!CheckQData->Checked())
        filtro.Periodo(cbData->ItemIndex() == 1 ? QStringLiteral("cfrete_demi")
                                                : QStringLiteral("cfrete_dlan"),
                       DTP1->Date(), DTP2->Date());
    // The cfrete_ names need no table alias, unlike those of par, which is joined twice, as t and
    // as r.
    filtro.CodigoOuZero(QStringLiteral("cfrete_conhecimento"), EditNumero->Text());
    filtro.Igual(QStringLiteral("cfrete_serie"), EditSerie->Text());
    filtro.Igual(QStringLiteral("cfrete_subserie"), EditSubSerie->Text());
    filtro.ValorMinMax(QStringLiteral("cfrete_valornotas"), *FrameValor, false);
    filtro.CodigoOuZero(QStringLiteral("cfrete_opnfcod"), EditOpnf->Text());
    filtro.Igual(QStringLiteral("cfrete_cfop"), EditCfop->Text());
    filtro.CodigoOuZero(QStringLiteral("cfrete_fornecedor_cod"), EditForn->Text());
    filtro.CodigoOuZero(QStringLiteral("cfrete_remetente_cod"), EditRem->Text());
    // In the order of cbOrdem's items, so the index picks the column: item 2, "Número", gives
    // cfrete_conhecimento. Only these fixed names reach the order by, never typed text.
    static const char *const ordens[] = {"cfrete_dlan", "cfrete_demi", "cfrete_conhecimento",
                                         "cfrete_valornotas"};
    // Keeps the index inside the array: -1, nothing chosen, becomes 0 and sorts by cfrete_dlan.
    const int ordem = qBound(0, cbOrdem->ItemIndex(), 3);
    // The statement below ends in cfrete_id so that bills with an equal date or value keep a fixed
    // order; desc applies to the chosen column alone, so ties run by ascending key either way. The
    // 1 = 1 keeps the where clause valid when no filter is filled in.
    QCFrete->Close();
    // The sender is optional: a bill without one (an imported bill) is listed too.
    QCFrete->SQL().SetText(
        QStringLiteral(
            "select cfrete_id, cfrete_conhecimento, cfrete_dlan, cfrete_demi, "
            "cfrete_fornecedor_cod, t.pardes as t_pardes, t.parfan as t_parfan, "
            "cfrete_remetente_cod, r.pardes as r_pardes, r.parfan as r_parfan, cfrete_valornotas "
            "from cfrete join par t on t.parcod = cfrete_fornecedor_cod left join par r on "
            "r.parcod = cfrete_remetente_cod where 1 = 1") +
        filtro.SQL() + QStringLiteral(" order by ") + QLatin1String(ordens[ordem]) +
        (CheckCrescente->Checked() ? QString() : QStringLiteral(" desc")) +
        QStringLiteral(", cfrete_id"));
    filtro.AplicaParametros(*QCFrete);
    AbreTabela(*QCFrete);
    // Labelling has to follow AbreTabela, because the fields come into being with the opened
    // result.
    QList<QPair<const char *, const char *>> rotulos;
    for (const auto &c : ColunasConsulta)
        rotulos << qMakePair(c.Campo, c.Rotulo);
    Rotula(*QCFrete, rotulos);
    if (TField *valor = QCFrete->FindField(QStringLiteral("cfrete_valornotas")))
        valor->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The result page is shown even when nothing was found, with an empty list.
    PageControl1->SetActivePage(TabResultado);
}

// Keeps the two detail grids on the current bill. It runs on each move through the list, so each
// move costs two queries.
void TFormConsultaCFrete::QCFreteAfterScroll(TDataSet &dataSet)
{
    // An empty list has no record to read the key from, so 0 is bound instead.
    const Variant id =
        dataSet.IsEmpty() ? Variant(0) : dataSet.FieldByName(QStringLiteral("cfrete_id")).Value();
    // Each query is closed first, since a new parameter value takes effect only when it is opened
    // again.
    for (TQuery *q : {QNF, QCFPg}) {
        q->Close();
        q->Params()[0].SetValue(id);
        q->Open();
    }
    // Repeated at each move, because the labels belong to the fields of the result just opened.
    Rotula(*QNF, {{"nfcod", "Código"},
                  {"nfnum", "Número"},
                  {"nfserie", "Série"},
                  {"nfparcod", "Parceiro"},
                  {"pardes", "Razão"},
                  {"nfvl", "Valor"}});
    // The company's code is selected but kept out of the grid.
    if (TField *f = QNF->FindField(QStringLiteral("nfempparcod")))
        f->SetVisible(false);
    Rotula(*QCFPg, {{"cfpgcod", "Parcela"},
                    {"cfpgdvenc", "Vencimento"},
                    {"cfpgtccod", "Cobrança"},
                    {"cfpgv", "Valor"}});
}

// Exports what QCFrete holds, so the file follows the last selection and not filters changed
// since. The name carries the server's date and time to the second, which keeps successive exports
// apart; the pattern has no colons because Windows does not accept them in file names.
void TFormConsultaCFrete::ToolButton5Click(QObject *)
{
    ExportaParaArquivo(
        *QCFrete, QDir(PastaDesktop())
                      .filePath(QStringLiteral("Consulta de conhecimento de frete ") +
                                DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy hhmmss"))));
}
