/*
 * Runs the search screen for purchase orders, from which the result can also be exported, printed
 * or used to copy an order. Selecionar checks the filters, builds one parametrised statement and
 * opens the order list; each change of the current row then reloads the items and instalments. The
 * printout does not reuse that statement: it reads the filter controls again and passes them to
 * the report as parameters, so a changed filter has to be kept in step on both paths. Copying is
 * done by a database function on the current order of the list.
 */
#include "stock/FormConsultaPC.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormConsulta.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/text/ValoresSQL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "stock/ControlesEstoque.h"
#include "stock/FormPedCompra.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormConsultaPC> FormConsultaPC;

namespace {

// par is joined three times, as supplier (forn), user (fun) and representative (r), so its columns
// need aliases, and the grid refers to those. The left joins keep an order whose supplier,
// operation or other reference is absent. Each phone part has its own coalesce, because joining
// text to a null in SQL gives null: without an area code the number alone remains. The text stops
// before "where", which Selecionar adds.
const QString SQLColunasConsultaPC = QStringLiteral(
    "select pcempparcod, pccod, pccadhorario, pcsta, pcvlfrete, pcvlst, pcvlipi, "
    "pcvloutrasdesp, pcvldespforn, pcvldesc, pcvlicms, pcvlpiscofins, pcdtprog, pctipofrete, "
    "pcvltotal, cast(pcobs as varchar(254)) as pcobs, opnfcod, opnfdes, forn.parcod as "
    "forn_parcod, forn.pardes as forn_pardes, forn.parcnpjcpf as forn_parcnpjcpf, forn.parierg "
    "as forn_parierg, plpgcod, plpgdes, tccod, tcdes, r.parcod as r_parcod, r.pardes as "
    "r_pardes, coalesce(r.pardddcel,'')||coalesce(r.parcel,'') as r_cel, "
    "coalesce(r.pardddfone,'')||coalesce(r.parfone,'') as r_fone, r.paremail as r_email, "
    "fun.parcod as fun_parcod, fun.pardes as fun_pardes from pc left join opnf on opnfcod = "
    "pcopnfcod left join par forn on forn.parcod = pcforparcod left join par fun on fun.parcod "
    "= pccadusuparcod left join par r on r.parcod = pcrepparcod left join plpg on plpgcod = "
    "pcplpgcod left join tc on tccod = pctccod");

// A typed value: thousands separators ignored; a text with no digit is refused.
double ValorFiltroPC(const QString &texto)
{
    // A text such as "abc" or "-" holds no digit and raises an exception, which Selecionar turns
    // into a warning instead of searching with a meaningless amount.
    if (!texto.contains(QRegularExpression(QStringLiteral("\\d"))))
        throw Exception(QStringLiteral("Valor inválido: ") + texto);
    return ExtraiValor(texto);
}

} // namespace

TFormConsultaPC::TFormConsultaPC(QWidget *parent)
    : TFormConsulta(parent, QStringLiteral("FormConsultaPC"),
                    QStringLiteral("Consulta Pedido de Compra"), 1040, 680)
{
    // Has no statement until Selecionar writes one; the two detail queries below keep a fixed text
    // and only change their parameters.
    QPC = CriaConsulta(this, "QPC");
    // An item belongs to an order by number and company together, so both keys are bound: :0 is
    // pccod and :1 pcempparcod. QPCAfterScroll passes them in this order to this query and to
    // QPCpg.
    QPCI = CriaConsulta(
        this, "QPCI",
        QStringLiteral("select pci.*,prodes,uvedes,proref,uvecodbar,uveun from pci join pro on "
                       "procod = pciprocod join uve on uvecod = pciuvecod where pcipccod = :0 "
                       "and pcipcempparcod = :1 order by prodes,pciprocod"));
    // The left join keeps an instalment that has no matching tc row; its tcdes is then empty.
    QPCpg = CriaConsulta(
        this, "QPCpg",
        QStringLiteral("Select pcpg.*,tcdes,tctdoc from pcpg left join tc on tccod = pcpgtccod "
                       "where pcpgpccod = :0 and pcpgpcempparcod = :1 order by pcpgcod"));
    DsPC = FonteConsulta(this, QPC, "DsPC");
    DsPCI = FonteConsulta(this, QPCI, "DsPCI");
    DsPCpg = FonteConsulta(this, QPCpg, "DsPCpg");
    FechaAoSair({QPC, QPCI, QPCpg});

    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 4);
    ToolButton5 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton5"), QStringLiteral("Exportar"),
                                QStringLiteral("Exportar"), 12);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("Imprimir"),
                               QStringLiteral("Imprimir"), 6);
    tbSalvar = AdicionaBotao(ToolBar1, QStringLiteral("tbSalvar"), QStringLiteral("&Salvar Como"),
                             QStringLiteral("Copiar o pedido"), 1);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    BarraTopoConsulta(Banner);
    CriaPaginasConsulta(Cliente(), new QVBoxLayout(Cliente()), "PageControl1", PageControl1,
                        "TabFiltros", TabFiltros, "TabResultado", TabResultado);

    // Filters.
    auto *vf = new QVBoxLayout(TabFiltros);
    auto *g = new QGridLayout;
    g->addWidget(new TLabel(QStringLiteral("Cod. Pedido"), TabFiltros), 0, 0);
    // This field is placed by hand because it has no lookup: there is no button or description,
    // only a key filter on what is typed.
    Editpccod = EditEstoque(TabFiltros, QStringLiteral("Editpccod"), 80, false);
    Editpccod->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    g->addWidget(Editpccod, 0, 1, Qt::AlignLeft);
    Editforn = LinhaCodigoConsulta(g, 1, TabFiltros, QStringLiteral("Fornecedor"),
                                   QStringLiteral("Editforn"), QStringLiteral("bbforn"), &bbForn,
                                   &EditFornDes);
    EditRepCod = LinhaCodigoConsulta(g, 2, TabFiltros, QStringLiteral("Representante"),
                                     QStringLiteral("EditRepCod"), QStringLiteral("bbRepCod"),
                                     &bbRep, &EditRepDes);
    EditOpnfCod = LinhaCodigoConsulta(g, 3, TabFiltros, QStringLiteral("Operação"),
                                      QStringLiteral("EditOpnfCod"), QStringLiteral("bbOpnfCod"),
                                      &bbOpnf, &EditOpnfDes);
    EditProCod = LinhaCodigoConsulta(g, 4, TabFiltros, QStringLiteral("Produto"),
                                     QStringLiteral("EditProCod"), QStringLiteral("bbProCod"),
                                     &bbPro, &EditProDes);
    g->addWidget(new TLabel(QStringLiteral("Ordenação:"), TabFiltros), 5, 0);
    cbOrdem = new TComboBox(TabFiltros);
    cbOrdem->SetName(QStringLiteral("cbOrdem"));
    cbOrdem->SetStyle(csDropDownList);
    // The position of these entries is used twice: Selecionar picks its sort clause by index, and
    // Relatorio sends the same index as P_ORDEM. Adding or moving an entry means changing both
    // sides.
    for (const char *o : {"Nº Pedido", "Dt.Emissão", "Dt.Programação", "Vl.Total"})
        cbOrdem->Items().Add(QString::fromUtf8(o));
    cbOrdem->SetItemIndex(0);
    g->addWidget(cbOrdem, 5, 1, Qt::AlignLeft);
    g->setColumnStretch(1, 1);
    vf->addLayout(g);

    vf->addWidget(CriaPeriodoConsulta(TabFiltros, QString(), Dti, Dtf, CheckQData));

    auto *valor = new TGroupBox(TabFiltros);
    valor->SetName(QStringLiteral("gbValor"));
    valor->SetCaption(QStringLiteral("Valor do Pedido"));
    auto *hv = new QHBoxLayout(valor);
    // Selecionar reads the index of this list as the comparison: 0 is "at least", 1 is "less than"
    // and 2 is "between", the one case that uses Edit3.
    ComboFlagV = ComboFaixaValor(valor, "ComboFlagV");
    Edit1 = EditEstoque(valor, QStringLiteral("Edit1"), 110, false);
    LabelE = new TLabel(QStringLiteral("e"), valor);
    LabelE->setObjectName(QStringLiteral("LabelE"));
    Edit3 = EditEstoque(valor, QStringLiteral("Edit3"), 110, false);
    hv->addWidget(ComboFlagV);
    hv->addWidget(Edit1);
    hv->addWidget(LabelE);
    hv->addWidget(Edit3);
    hv->addStretch(1);
    vf->addWidget(valor);

    // The member pointers are filled in through their addresses. StatusMarcados holds the matching
    // codes, so a new status needs a line in both places.
    vf->addWidget(CriaStatusConsulta(TabFiltros, QStringLiteral("Status"),
                                     {{&cbStaAA, "cbStaAA", "AA - Aceito Aprovado"},
                                      {&cbStaFT, "cbStaFT", "FT - Faturado"},
                                      {&cbStaEX, "cbStaEX", "EX - Excluído"}}));
    vf->addStretch(1);

    // Result.
    auto *vr = new QVBoxLayout(TabResultado);
    // The supplier, representative and user columns use the aliases from SQLColunasConsultaPC;
    // pardes alone would not tell the three apart.
    DBGridPC = GradeConsulta(TabResultado, "DBGridPC", DsPC,
                             {{"pccod", "Código", 70},
                              {"pccadhorario", "Dt.Lanc.", 120},
                              {"pcsta", "Sta", 40},
                              {"forn_pardes", "Fornecedor", 240},
                              {"r_pardes", "Representante", 180},
                              {"opnfdes", "Operação", 160},
                              {"pcdtprog", "Dt. Prog.", 90},
                              {"pcvltotal", "Vl.Total", 100},
                              {"fun_pardes", "Usuário", 140}});
    vr->addWidget(DBGridPC, 2);
    PageControl2 = new TPageControl(TabResultado);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    const auto aba = [this](const char *nome, const QString &titulo) {
        TTabSheet *t = PageControl2->AddPage(titulo);
        t->SetName(QLatin1String(nome));
        return t;
    };
    TTabSheet *tabItens = aba("TabItens", QStringLiteral("Itens"));
    TTabSheet *tabObs = aba("TabObs", QStringLiteral("Observação do Pedido"));
    TTabSheet *tabParcelas = aba("TabParcelas", QStringLiteral("Parcelas"));
    DBGridPCI = GradeConsulta(tabItens, "DBGridPCI", DsPCI,
                              {{"pciprocod", "Código"},
                               {"proref", "Ref."},
                               {"prodes", "Produto"},
                               {"uvedes", "Embalagem"},
                               {"uveun", "Un"},
                               {"pciqtde", "Qtde"},
                               {"pcivlunit", "Vl.Unit."},
                               {"pcivltotal", "Vl.Total"}});
    (new QVBoxLayout(tabItens))->addWidget(DBGridPCI);
    // Bound to the order query itself, so it follows the current row and QPCAfterScroll need not
    // fill it. The select cuts pcobs to 254 characters, and that is the longest text seen here.
    DBMemoObs = new TDBMemo(tabObs);
    DBMemoObs->SetName(QStringLiteral("DBMemoObs"));
    DBMemoObs->SetDataSource(DsPC);
    DBMemoObs->SetDataField(QStringLiteral("pcobs"));
    DBMemoObs->SetReadOnly(true);
    (new QVBoxLayout(tabObs))->addWidget(DBMemoObs);
    DBGridPCpg = GradeConsulta(tabParcelas, "DBGridPCpg", DsPCpg,
                               {{"pcpgcod", "Parcela"},
                                {"pcpgdtvenc", "Vencimento"},
                                {"pcpgvl", "Valor"},
                                {"tcdes", "Cobrança"}});
    (new QVBoxLayout(tabParcelas))->addWidget(DBGridPCpg);
    vr->addWidget(PageControl2, 1);

    // Lookups and handlers.
    LigaLookups(
        {{Editforn, EditFornDes, bbForn},
         {EditRepCod, EditRepDes, bbRep},
         {EditOpnfCod, EditOpnfDes, bbOpnf},
         {EditProCod, EditProDes, bbPro}},
        [this](QObject *s, int tipo, QString &texto) { SQLLookupConsultaPC(s, tipo, texto); });
    tbSelecionar->OnClick = [this](QObject *) { Selecionar(); };
    // The file name is worked out at each click, so it carries the time of the export rather than
    // the time the form was created.
    ToolButton5->OnClick = [this](QObject *) { ExportaSelecao(QPC, NomeExportacao()); };
    // The report object is built afresh from the filter controls at the moment of the click,
    // whether or not Selecionar has been run since they changed.
    tbImprimir->OnClick = [this](QObject *) { Relatorio().Gerar(frVisualizar); };
    tbSalvar->OnClick = [this](QObject *) { SalvarComo(); };
    tbSair->OnClick = [this](QObject *) { Close(); };
    // The sort list shows or hides the second value too, as the condition does.
    LigaFaixaValor(ComboFlagV, LabelE, Edit3);
    cbOrdem->OnChange = [this](QObject *) { ComboFlagV->OnChange(ComboFlagV); };
    // Runs the handler once by hand, so that the second value and its label match the condition
    // shown before the user touches the list. It has to stay after LigaFaixaValor.
    ComboFlagV->OnChange(ComboFlagV);
    // From here on, a change of the current order reloads its items and instalments.
    QPC->AfterScroll = {this, [this](TDataSet &) { QPCAfterScroll(); }};
    BuscaPorTitulo(DBGridPC);
    PeriodoDeHoje();
}

TFormConsultaPC::~TFormConsultaPC() = default;

// Selecionar leaves the result tab active, so each new showing of the form goes back to the
// filters.
void TFormConsultaPC::FormShow(QObject *sender)
{
    TFormConsulta::FormShow(sender);
    PageControl1->SetActivePage(TabFiltros);
}

// The key is first offered to the shared key handling, and the base handler goes along as a
// callback instead of being called here. The callback captures by reference, so it sees key as it
// stands when it runs.
void TFormConsultaPC::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TrataTeclasCadastro(DsPC, key, 0, PageControl1, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

// Picks the lookup statement by the control that asks, which may be the code box or its button;
// other senders get an empty text. With tipo 1 the text looks for one code, otherwise for a list
// by description. Supplier and operation use the shared purchase statements. Representatives with
// parsit 'I' are left out, and the product list stops at 100 rows.
void TFormConsultaPC::SQLLookupConsultaPC(QObject *s, int tipo, QString &sql) const
{
    sql.clear();
    if (s == Editforn || s == bbForn)
        sql = SQLLookupFornecedorCompra(tipo);
    else if (s == EditOpnfCod || s == bbOpnf)
        sql = SQLLookupOperacaoCompra(tipo);
    else if (s == EditRepCod || s == bbRep)
        sql = tipo == 1 ? QStringLiteral("select pardes, coalesce(pardddcel,'')||coalesce(parcel,"
                                         "''), coalesce(pardddfone,'')||coalesce(parfone,''), "
                                         "paremail from rep join par on parcod = repparcod where "
                                         "coalesce(parsit,'A') <> 'I' and repparcod = :0")
                        : QStringLiteral("select repparcod as \"Codigo\", pardes as \"Nome\", "
                                         "coalesce(pardddcel,'')||coalesce(parcel,'') as "
                                         "\"Celular\", coalesce(pardddfone,'')||coalesce(parfone,"
                                         "'') as \"Telefone\", paremail as \"E-mail\", parcnpjcpf "
                                         "as \"CPF\" from rep join par on parcod = repparcod "
                                         "where coalesce(parsit,'A') <> 'I' and pardes like :0 "
                                         "order by pardes");
    else if (s == EditProCod || s == bbPro)
        sql = tipo == 1 ? QStringLiteral("select prodes from pro where procod = :0")
                        : QStringLiteral("select procod as \"Codigo\", prodes as \"Descrição\" "
                                         "from pro where prodes like :0 order by prodes limit "
                                         "100");
}

// Returns the codes of the ticked boxes in the fixed order AA, FT, EX. Selecionar and ListaStatus
// both start from this list, so the screen and the printout work with the same statuses.
QStringList TFormConsultaPC::StatusMarcados() const
{
    QStringList r;
    for (auto [caixa, codigo] : std::initializer_list<std::pair<TCheckBox *, const char *>>{
             {cbStaAA, "AA"}, {cbStaFT, "FT"}, {cbStaEX, "EX"}})
        if (caixa->Checked())
            r << QString::fromLatin1(codigo);
    return r;
}

// Writes the codes as a quoted SQL list for the report: with the first two boxes ticked the result
// is 'AA','FT'. With none ticked it is an empty text.
QString TFormConsultaPC::ListaStatus() const
{
    QStringList r;
    for (const QString &codigo : StatusMarcados())
        r << QLatin1Char('\'') + codigo + QLatin1Char('\'');
    return r.join(QLatin1Char(','));
}

// Returns true once the list has been opened and false when a filter was refused. Everything
// inside the try works on a local statement, so a refusal leaves the list and the stored statement
// of the last search as they were.
bool TFormConsultaPC::Selecionar()
{
    TSQLParametrizado sql;
    try {
        // At least one status is required here. The refusal uses the same exception path as a bad
        // filter value, so there is a single place that shows the warning.
        const QStringList status = StatusMarcados();
        if (status.isEmpty())
            throw Exception(QStringLiteral("Selecione pelo menos um status."));
        sql.Add(SQLColunasConsultaPC);
        // A condition that is always true, so that each filter below can begin with " and" without
        // knowing whether it is the first.
        sql.Add(QStringLiteral(" where 1 = 1"));
        // The cast drops the time of day, so orders entered at any hour of the last day are
        // included. The period is ignored while CheckQData is ticked.
        if (!CheckQData->Checked())
            sql.Add(QStringLiteral(" and cast(pccadhorario as date) between %1 and %2")
                        .arg(sql.Parametro(QStringLiteral("dti"), Variant(Dti->Date())),
                             sql.Parametro(QStringLiteral("dtf"), Variant(Dtf->Date()))));
        FiltroCodigoConsulta(sql, Editpccod->Text().trimmed(), " and pccod = %1", "pccod");
        FiltroCodigoConsulta(sql, Editforn->Text().trimmed(), " and pcforparcod = %1", "forn");
        FiltroCodigoConsulta(sql, EditRepCod->Text().trimmed(), " and pcrepparcod = %1", "rep");
        FiltroCodigoConsulta(sql, EditOpnfCod->Text().trimmed(), " and pcopnfcod = %1", "opnf");
        // An order holds a product once; the order is listed once anyway.
        FiltroCodigoConsulta(sql, EditProCod->Text().trimmed(),
                             " and exists (select 1 from pci where pcipccod = pccod and "
                             "pcipcempparcod = pcempparcod and pciprocod = %1)",
                             "pro");
        // One array parameter carries the codes, for instance {AA,EX}. The check above ensures
        // that the list holds at least one code.
        sql.Add(QStringLiteral(" and pcsta = any (cast(%1 as varchar[]))")
                    .arg(sql.Parametro(QStringLiteral("sta"), QLatin1Char('{') +
                                                                  status.join(QLatin1Char(',')) +
                                                                  QLatin1Char('}'))));
        const int condicao = ComboFlagV->ItemIndex();
        const QString v1 = Edit1->Text().trimmed();
        const QString v2 = Edit3->Text().trimmed();
        // A value left in Edit3 matters only for "between". With that condition, an empty Edit1
        // and 500 in Edit3, the filter applies and runs from 0 to 500; with the other conditions
        // an empty Edit1 means no value filter at all.
        if (!v1.isEmpty() || (condicao == 2 && !v2.isEmpty())) {
            // A null total counts as 0, so such an order can still match "less than". The cast
            // compares with four decimals.
            const QString coluna =
                QStringLiteral(" and cast(coalesce(pcvltotal,0) as numeric(14,4))");
            const double valor1 = v1.isEmpty() ? 0 : ValorFiltroPC(v1);
            const QString p1 = sql.Parametro(QStringLiteral("v1"), valor1);
            // The parameter v2 is created only in this branch, which is also the only one whose
            // text refers to it.
            if (condicao == 2)
                sql.Add(coluna +
                        QStringLiteral(" between %1 and %2")
                            .arg(p1, sql.Parametro(QStringLiteral("v2"),
                                                   v2.isEmpty() ? 0.0 : ValorFiltroPC(v2))));
            else
                sql.Add(coluna + (condicao == 1 ? QStringLiteral(" < ") : QStringLiteral(" >= ")) +
                        p1);
        }
        // The entries follow the order of cbOrdem, and each one sorts from highest to lowest. The
        // clamp keeps the index inside the array: with nothing selected, -1 becomes 0 and the list
        // is sorted by order number.
        static const char *const ordens[] = {" order by pccod desc", " order by pccadhorario desc",
                                             " order by pcdtprog desc", " order by pcvltotal desc"};
        sql.Add(QString::fromLatin1(ordens[std::clamp(cbOrdem->ItemIndex(), 0, 3)]));
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return false;
    }
    // Stored only after the filters were accepted, so sql_ belongs to the search that is about to
    // run.
    sql_ = sql;
    QPC->Close();
    QPC->SQL().SetText(sql.Texto());
    // The values are assigned after the text, since the placeholders they belong to come with the
    // statement.
    sql.AtribuiParametros(*QPC);
    QPC->Open();
    // Called directly so that the details are also renewed when the search finds nothing.
    QPCAfterScroll();
    PageControl1->SetActivePage(TabResultado);
    return true;
}

// Loads the items and instalments of the current order. Without a current row both keys are 0, and
// the detail queries are opened with those instead of keeping the keys of an earlier order.
void TFormConsultaPC::QPCAfterScroll()
{
    const bool linha = QPC->Active() && !QPC->IsEmpty();
    const int pedido = linha ? QPC->FieldByName(QStringLiteral("pccod")).AsInteger() : 0;
    const int empresa = linha ? QPC->FieldByName(QStringLiteral("pcempparcod")).AsInteger() : 0;
    for (TQuery *q : {QPCI, QPCpg})
        AbreDetalhe(*q, {pedido, empresa}, false);
}

QString TFormConsultaPC::NomeExportacao() const
{
    // The date and time come from the server, not from this computer. The time is written without
    // colons, which Windows does not allow in file names.
    return PastaDesktop() + QStringLiteral("/Consulta de Pedidos ") +
           DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"));
}

// Repeats the filters of the screen as named report parameters, read from the controls and not
// from sql_. A filter added to Selecionar reaches the printout only if it is added here too.
TRelatorioVisualizador TFormConsultaPC::Relatorio() const
{
    TRelatorioVisualizador r(QStringLiteral("ov_relacao_pedido_compra"));
    // "S" means that the box is ticked and the period is to be ignored. The two dates are sent in
    // either case.
    r.AdicionarParametro(QStringLiteral("P_DTQD"),
                         CheckQData->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    r.AdicionarParametroData(QStringLiteral("P_DTDE"), false, QDateTime(Dti->Date(), QTime(0, 0)));
    r.AdicionarParametroData(QStringLiteral("P_DTATE"), false, QDateTime(Dtf->Date(), QTime(0, 0)));
    r.AdicionarParametroInteiro(QStringLiteral("P_EMP"), Sessao.CodigoEmpresa);
    // These fields go out as integers: toInt gives 0 for a blank field and also for a text that is
    // not a whole number.
    for (auto [nome, edit] :
         std::initializer_list<std::pair<const char *, TEdit *>>{{"P_PCCOD", Editpccod},
                                                                 {"P_FORN", Editforn},
                                                                 {"P_REPR", EditRepCod},
                                                                 {"P_PRO", EditProCod}})
        r.AdicionarParametroInteiro(QString::fromLatin1(nome), edit->Text().trimmed().toInt());
    // The list counts from 0 and this parameter from 1, so "at least", "less than" and "between"
    // are sent as 1, 2 and 3.
    r.AdicionarParametroInteiro(QStringLiteral("P_TIPOVL"), ComboFlagV->ItemIndex() + 1);
    // A blank amount is sent as 0.00; a typed one is parsed first and then written in SQL form, so
    // the report does not get the text as the user typed it.
    const auto valor = [](const TEdit *e) {
        return e->Text().trimmed().isEmpty() ? QStringLiteral("0.00")
                                             : FormataValorSQL(ExtraiValor(e->Text()));
    };
    r.AdicionarParametro(QStringLiteral("P_VLINI"), valor(Edit1));
    r.AdicionarParametro(QStringLiteral("P_VLFIN"), valor(Edit3));
    r.AdicionarParametro(QStringLiteral("P_STA"), ListaStatus());
    r.AdicionarParametroInteiro(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex());
    // The operation typed too, so that the printout lists the orders the screen lists.
    r.AdicionarParametroInteiro(QStringLiteral("P_OPNF"), EditOpnfCod->Text().trimmed().toInt());
    return r;
}

// Copies the current order and returns the number of the new one. The result 0 covers every other
// outcome: no order in the list, a confirmation that was not given, or a failure.
int TFormConsultaPC::SalvarComo()
{
    if (!QPC->Active() || QPC->IsEmpty()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos um pedido de compra"),
                       MENS_ADVERTENCIA);
        return 0;
    }
    // Read before the question is shown, so the number the user confirms is the very one sent to
    // the database function.
    const int pedido = QPC->FieldByName(QStringLiteral("pccod")).AsInteger();
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja copiar o pedido: ") +
                           QString::number(pedido) + QLatin1Char('?'),
                       MENS_CONFIRMACAO) != mrYes)
        return 0;
    try {
        // The database function does the copying and returns the new order number; the current
        // user's code goes along as its second argument. The list is not reopened afterwards, so
        // the copy can appear in it only after another Selecionar.
        const int novo =
            RetornaValorSQL(QStringLiteral("select f_pedido_compra_salvar_como(:0, :1)"),
                            VarArrayOf({pedido, Sessao.CodigoUsuario}))
                .AsInteger();
        MostraMensagem(QStringLiteral("O pedido ") + QString::number(pedido) +
                           QStringLiteral(" foi copiado com sucesso.\r\nPedido Novo:") +
                           QString::number(novo),
                       MENS_INFORMACAO);
        return novo;
    } catch (const std::exception &e) {
        // Catching std::exception here turns a failure of the copy into a warning and a result of
        // 0, so the exception does not escape into the button's click handler.
        MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
        return 0;
    }
}
