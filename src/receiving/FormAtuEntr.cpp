/*
 * Lets the user pick receiving entries, look at their items and release the marked ones into
 * stock. MontaSQLSelecao builds the listing query from the filters; opening or scrolling the
 * listing makes TDMAtuEntr read the items of the current entry. Marks live only in the listing's
 * memory, and both the release and the report find them by filtering on the mark column. The
 * release hands the marked entries to TServicoAtualizacaoEntrada and then selects again, so the
 * grid shows what the database now holds. HabilitaBotoes derives the button states from the
 * listing and the chosen situation, so it has to run after either of them is changed by code here.
 */
#include "receiving/FormAtuEntr.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "receiving/ServicoAtualizacaoEntrada.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so test it before use.
QPointer<TFormAtuEntr> FormAtuEntr;

namespace {

// Per unit of stock (quantity × multiplier); 0 when the line has no quantity.
QString PorUnidade(const char *coluna, const char *nome)
{
    // The column is taken as a line total and spread over the base units: freight of 12.00 on 2
    // boxes of 6 gives 12/(2*6) = 1.00. The case keeps a line with quantity 0 from dividing by
    // zero.
    return QStringLiteral("case when nfiqtde > 0 then %1/(nfiqtde*nfiuvemult) else 0 end as %2")
        .arg(QString::fromLatin1(coluna), QString::fromLatin1(nome));
}

// Builds the items query of one entry, whose code is parameter :0. The aliases given here are the
// field names that ColunasItens, CorItem and the release read, so renaming one means changing it
// there too.
QString SQLItensAtuEntr()
{
    // vlnf is the price of one base unit: 60.00 for a box of 6 shows 10.00. The two variation
    // columns are absolute percentages: a cost going from 10 to 12 gives abs(1 - 12/10) * 100 =
    // 20, and so does a fall from 10 to 8. The direction of a cost change is told by the row
    // colour from CorItem. With no earlier cost or current price to compare with, they are 0.
    QStringList colunas{
        QStringLiteral("nfiprocod, prodes, proref, uvedes, uveun, (nfiqtde*nfiuvemult) as qtde, "
                       "nfivl, nfsta, case when nfiuvemult>0 then nfivlunit/nfiuvemult else "
                       "nfivlunit end as vlnf"),
        PorUnidade("nfivlfrete", "vlfrete"),
        PorUnidade("nfivlfreteconhecfrete", "vlfreteconhecfrete"),
        PorUnidade("nfivlipi", "vlipi"),
        PorUnidade("nfivlicmsst", "vlst"),
        PorUnidade("nfivloutrasdesp", "vloutrasdesp"),
        PorUnidade("nfivloutrasdespforn", "vloutrasdespforn"),
        PorUnidade("nfivldesc", "nfivldesc"),
        PorUnidade("nficustocompra", "nficustocompra"),
        QStringLiteral("coalesce(nfisugprcustocompraant, 0) as nfisugprcustocompraant"),
        QStringLiteral("case when (nfisugprcustocompraant > 0 and nfiqtde > 0) then abs(1 - "
                       "(nficustocompra/(nfiqtde*nfiuvemult)/nfisugprcustocompraant)) * 100 else "
                       "0 end as percVariacaoCustoCompra"),
        PorUnidade("nfivlicms", "vlcredicmsUnit"),
        PorUnidade("(coalesce(nfivlpis,0) + coalesce(nfivlcofins,0))", "vlcredpiscofinsUnit"),
        PorUnidade("nficustoreal", "nficustoreal"),
        QStringLiteral("nfisugprstp, nfisugprmargatual, nfisugprvlvendasug, "
                       "nfisugprvlvendaatual"),
        QStringLiteral("case when nfisugprvlvendaatual > 0 then abs(1 - "
                       "(nfisugprvlvendasug/nfisugprvlvendaatual)) * 100 else 0 end as "
                       "percVariacaoPrecoVenda")};
    // The suggestion table is left joined, so an item without a suggestion still appears, with an
    // earlier cost of 0 through the coalesce. The other joins are inner: an item needs its
    // product, packaging and the company's stock row to be listed.
    return QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) +
           QStringLiteral(
               " from nf join opnf on nfopnfcod=opnfcod and opnfnat = 'E' and opnftopnfcod <> "
               "'AJ' join nfi on nfcod=nfinfcod join pro on nfiprocod=procod join uve on "
               "nfiprocod=uveprocod and nfiuvecod=uvecod join est on nfiprocod=estprocod and "
               "nfinfempparcod=estempparcod left join nfisugpr on nfisugprnfcod = nfcod and "
               "nfisugprprocod = nfiprocod and nfisugpruvecod = nfiuvecod where nfinfcod=:0 "
               "order by nfcod,nfiseq");
}

// Field name and caption of each column, in display order. The mark column has to stay first,
// because FormCreate hands column 0 to the grid helper as the one to mark.
const char *const ColunasNotas[][2] = {{"check", ""},
                                       {"nfcod", "Código"},
                                       {"nfnum", "NF.Num"},
                                       {"nfserie", "Série"},
                                       {"nfopnfcod", "Cód.Operação"},
                                       {"opnfdes", "Operação"},
                                       {"nfdtemi", "Dt.Emissão"},
                                       {"nfvl", "Vl.Total"},
                                       {"nfparcod", "Cód.Forn"},
                                       {"pardes", "Fornecedor"}};

// The field names are the aliases of SQLItensAtuEntr in lower case; the order here is only the
// display order.
const char *const ColunasItens[][2] = {{"nfiprocod", "Cód.Pro"},
                                       {"prodes", "Produto"},
                                       {"proref", "Referência"},
                                       {"uvedes", "Embalagem"},
                                       {"uveun", "UN"},
                                       {"qtde", "Qtde"},
                                       {"nfivl", "Vl.Total"},
                                       {"vlnf", "Vl.Unit"},
                                       {"vlfrete", "Vl.Frete"},
                                       {"vlfreteconhecfrete", "Vl.C.Frete"},
                                       {"vlipi", "Vl.IPI"},
                                       {"vlst", "Vl.ST"},
                                       {"vloutrasdesp", "Outras Desp"},
                                       {"vloutrasdespforn", "Outras Desp Forn"},
                                       {"nfivldesc", "Desc"},
                                       {"nficustocompra", "Custo Compra"},
                                       {"nfisugprcustocompraant", "Custo Anterior"},
                                       {"percvariacaocustocompra", "% Variação Custo"},
                                       {"vlcredicmsunit", "Créd. ICMS"},
                                       {"vlcredpiscofinsunit", "Créd. Pis Cofins"},
                                       {"nficustoreal", "Custo Contábil"},
                                       {"nfisugprstp", "% STP"},
                                       {"nfisugprmargatual", "%Mg Atual"},
                                       {"nfisugprvlvendasug", "Pr.Venda.Sug"},
                                       {"nfisugprvlvendaatual", "Pr.Venda.Atual"},
                                       {"percvariacaoprecovenda", "% Variação Preço"}};

// Adds one grid column per pair, in table order. Captions are decoded as UTF-8 because they carry
// accents, while the field names are plain ASCII.
void MontaColunas(TDBGrid *grid, const char *const (*colunas)[2], int n)
{
    for (int i = 0; i < n; ++i) {
        TColumn *c = grid->Columns().Add();
        c->SetFieldName(QString::fromLatin1(colunas[i][0]));
        c->Title().SetCaption(QString::fromUtf8(colunas[i][1]));
        // Only a leading mark column is narrow; the item table starts with a product code and so
        // gets 80 throughout.
        c->SetWidth(i == 0 && qstrcmp(colunas[i][0], "check") == 0 ? 19 : 80);
    }
}

// Money and costs shown "#,##0.00".
void FormataValores(TQuery *q)
{
    // Works on the fields of an open query, which is why both callers run it right after Open.
    // Integer and text fields keep their own format.
    for (int i = 0; i < q->FieldCount(); ++i) {
        const TFieldType tipo = q->Fields(i).DataType();
        if (tipo == ftFloat || tipo == ftBCD || tipo == ftCurrency)
            q->Fields(i).SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
}

} // namespace

// Creates both queries with their data sources and ties the items to the listing through the
// listing's events. The listing has no SQL yet; MontaSQLSelecao sets it at each selection.
TDMAtuEntr::TDMAtuEntr(QObject *parent) : QObject(parent)
{
    QueryFornNF = new TQuery(&dbvux(), this);
    QueryFornNF->setObjectName(QStringLiteral("QueryFornNF"));
    QueryFornNF->SetCachedUpdates(true);
    // No statements: the marks are edited in memory and never written back.
    UpdateFornNF = new TUpdateSQL(this);
    QueryFornNF->SetUpdateObject(UpdateFornNF);
    QNFI = new TQuery(&dbvux(), this);
    QNFI->setObjectName(QStringLiteral("QNFI"));
    QNFI->SQL().SetText(SQLItensAtuEntr());
    DsFornNF = new TDataSource(this);
    DsFornNF->SetDataSet(QueryFornNF);
    DsNFI = new TDataSource(this);
    DsNFI->SetDataSet(QNFI);
    QueryFornNF->AfterScroll = [this](TDataSet &) { QueryFornNFAfterScroll(); };
    // Forgetting the loaded entry before each open forces a fresh read of the items. Without it, a
    // new selection that starts at the same entry, say 500 both times, would keep showing the
    // items read earlier.
    QueryFornNF->BeforeOpen = [this](TDataSet &) { nfcodItens_ = 0; };
    QueryFornNF->AfterOpen = [this](TDataSet &) { QueryFornNFAfterScroll(); };
}

// Loads the items of the entry under the cursor. On an empty listing it leaves the items query
// untouched, so FinalizaListagem has to close it for that case.
void TDMAtuEntr::QueryFornNFAfterScroll()
{
    if (QueryFornNF->IsEmpty())
        return;
    const int nfcod = QueryFornNF->FieldByName(QStringLiteral("nfcod")).AsInteger();
    // Scroll events can come repeatedly for one entry, for instance on First after the listing was
    // just opened; this saves running the items query again.
    if (QNFI->Active() && nfcod == nfcodItens_)
        return;
    QNFI->DisableControls();
    QNFI->Close();
    QNFI->Params()[0].SetValue(nfcod);
    QNFI->Open();
    // Recorded only after Open has succeeded, so an entry whose items failed to load is not taken
    // as loaded.
    nfcodItens_ = nfcod;
    FormataValores(QNFI);
    QNFI->EnableControls();
}

TFormAtuEntr::TFormAtuEntr(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormAtuEntr"));
    SetCaption(QStringLiteral("Atualização de Entradas"));
    // With key preview the form gets the keys before the focused control, which FormKeyDown needs
    // for Escape and F1.
    SetKeyPreview(true);
    resize(1100, 680);
    // The data object comes before the widgets: MontaTela binds the grids to its data sources and
    // ends with HabilitaBotoes, which reads the listing query.
    DM = new TDMAtuEntr(this);
    MontaTela();
}

TFormAtuEntr::~TFormAtuEntr() = default;

// Builds the widgets in code: filters on top, then the entries grid, the items grid, the colour
// legends and the footer with the release and report buttons. Handlers are connected last, once
// the widgets they use exist.
void TFormAtuEntr::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 4);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 3);
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("ATUALIZAÇÃO DE ENTRADA[v24.12.17.01]"));
    AdicionaBarraTopo(PanelTitulo);

    auto *v = new QVBoxLayout(Cliente());
    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), Cliente());
    auto *f = new QHBoxLayout(filtros);
    EditForCod = new TEdit(filtros);
    EditForCod->SetName(QStringLiteral("EditForCod"));
    EditForCod->SetWidth(70);
    bbFor = new TSpeedButton(filtros);
    bbFor->SetName(QStringLiteral("bbFor"));
    bbFor->setToolTip(QStringLiteral("Listagem de Fornecedores"));
    EditForDes = new TEdit(filtros);
    EditForDes->SetName(QStringLiteral("EditForDes"));
    EditForDes->SetReadOnly(true);
    Dti = new TDateTimePicker(filtros);
    Dti->setObjectName(QStringLiteral("Dti"));
    Dtf = new TDateTimePicker(filtros);
    Dtf->setObjectName(QStringLiteral("Dtf"));
    cbQualquerdata = new TCheckBox(QStringLiteral("Qualquer data"), filtros);
    cbQualquerdata->setObjectName(QStringLiteral("cbQualquerdata"));
    rgSituacao = new TRadioGroup(filtros);
    rgSituacao->setObjectName(QStringLiteral("rgSituacao"));
    rgSituacao->SetCaption(QStringLiteral("Situação"));
    rgSituacao->SetColumns(2);
    // The order of these two lines matters: index 1 means updated entries in MontaSQLSelecao and
    // HabilitaBotoes, and any other index is treated as pending.
    rgSituacao->Items().SetText(QStringLiteral("Pendente\nAtualizado"));
    rgSituacao->SetItemIndex(0);
    f->addWidget(new TLabel(QStringLiteral("Parceiro"), filtros));
    for (QWidget *w : std::initializer_list<QWidget *>{EditForCod, bbFor, EditForDes})
        f->addWidget(w);
    f->addWidget(new TLabel(QStringLiteral("De"), filtros));
    f->addWidget(Dti);
    f->addWidget(new TLabel(QStringLiteral("Até"), filtros));
    f->addWidget(Dtf);
    f->addWidget(cbQualquerdata);
    f->addWidget(rgSituacao);
    v->addWidget(filtros);

    auto *notas = new TGroupBox(QStringLiteral("Notas Fiscais"), Cliente());
    DBGridFornNF = new TDBGrid(notas);
    DBGridFornNF->SetName(QStringLiteral("DBGridFornNF"));
    DBGridFornNF->SetDataSource(DM->DsFornNF);
    MontaColunas(DBGridFornNF, ColunasNotas, int(std::size(ColunasNotas)));
    (new QVBoxLayout(notas))->addWidget(DBGridFornNF);
    v->addWidget(notas, 1);
    auto *itens = new TGroupBox(QStringLiteral("Ítens da Nota"), Cliente());
    DBGridItens = new TDBGrid(itens);
    DBGridItens->SetName(QStringLiteral("DBGridItens"));
    DBGridItens->SetDataSource(DM->DsNFI);
    DBGridItens->SetReadOnly(true);
    MontaColunas(DBGridItens, ColunasItens, int(std::size(ColunasItens)));
    (new QVBoxLayout(itens))->addWidget(DBGridItens);
    v->addWidget(itens, 1);

    auto *legendas = new QHBoxLayout;
    // Captures by reference, which is fine only because it is called inside this method and never
    // stored.
    auto legenda = [&](const QString &texto, const char *cor) {
        auto *l = new TLabel(texto, Cliente());
        l->setStyleSheet(QStringLiteral("color: %1").arg(QString::fromLatin1(cor)));
        legendas->addWidget(l);
    };
    legendas->addWidget(new TLabel(QStringLiteral("Legenda - Status:"), Cliente()));
    // The first pair of colours explains the entries grid (CorNota), the second pair the items
    // grid (CorItem); change them together with those methods.
    legenda(QStringLiteral("Lançamento de Lote Pendente"), "grey");
    legenda(QStringLiteral("Nota com Produto mais Caro"), "red");
    legendas->addWidget(new TLabel(QStringLiteral("Legenda - Status:"), Cliente()));
    legenda(QStringLiteral("Produto mais caro"), "red");
    legenda(QStringLiteral("Produto mais Barato"), "green");
    legendas->addStretch();
    v->addLayout(legendas);

    auto *rodape = new QHBoxLayout;
    auto *barra = CriaBarraBotoes(Cliente(), QStringLiteral("ToolBar2"));
    tbLiberar = AdicionaBotao(barra, QStringLiteral("tbLiberar"), QStringLiteral("&Liberar"),
                              QStringLiteral("Liberar"), 9);
    tbSugestao =
        AdicionaBotao(barra, QStringLiteral("tbSugestao"), QStringLiteral("&Impr.Sugestão"),
                      QStringLiteral("Impr.Sugestão"), 5);
    // The caption is also quoted in the warning of tbLiberarClick, so changing it here changes
    // that message.
    cbAtualizarCustos = new TCheckBox(QStringLiteral("Atualizar Custos"), Cliente());
    cbAtualizarCustos->setObjectName(QStringLiteral("cbAtualizarCustos"));
    chkLevantamentoST = new TCheckBox(QStringLiteral("Levantamento de ST"), Cliente());
    chkLevantamentoST->setObjectName(QStringLiteral("chkLevantamentoST"));
    rodape->addWidget(barra);
    rodape->addWidget(cbAtualizarCustos);
    rodape->addWidget(chkLevantamentoST);
    rodape->addStretch();
    v->addLayout(rodape);

    tbSelecionar->OnClick = {this, &TFormAtuEntr::tbSelecionarClick};
    tbLiberar->OnClick = {this, &TFormAtuEntr::tbLiberarClick};
    tbSugestao->OnClick = {this, &TFormAtuEntr::tbSugestaoClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    DBGridFornNF->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &r, int, TColumn *c, TGridDrawState s) {
            DesenhaCelulaGrid(DBGridFornNF, CorNota(), r, this, s, c);
        }};
    DBGridItens->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &r, int, TColumn *c, TGridDrawState s) {
            // clNone means the item cost the same as before; the handler then draws nothing of its
            // own.
            const TColor cor = CorItem();
            if (cor != clNone)
                DesenhaCelulaGrid(DBGridItens, cor, r, this, s, c);
        }};
    // Needs every button and filter to exist, so it stays at the end. No listing is open yet, so
    // the release button starts disabled.
    HabilitaBotoes(false);
}

void TFormAtuEntr::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    grade_ = TGridCustomizado::Create(DBGridFornNF);
    // Column 0 is "check" in ColunasNotas, the field that the release and the report filter on.
    grade_->DefinirColunaMarcacao(DBGridFornNF->Columns().Items(0));
    // Ties the supplier code, its description and the search button together; the lookup asks
    // RetornaSQLPesquisa for the SQL it runs.
    TCriadorLookup::Create(
        EditForCod, {EditForDes}, bbFor,
        [this](QObject *s, int tipo, QString &sql) { RetornaSQLPesquisa(s, tipo, sql); })
        ->Ativar();
    // Checked before it may be hidden: a user without the privilege cannot see the box, and it
    // stays checked, so that user's releases update costs.
    cbAtualizarCustos->SetChecked(true);
    cbAtualizarCustos->setVisible(
        ModeloPrivAcaoUsuario::PermiteEscolherSimNaoAtualizacaoCustoNaEntrada());
}

void TFormAtuEntr::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // Today comes from the server, not from the workstation clock, so the default period follows
    // the database's day.
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
}

void TFormAtuEntr::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE)
        Close();
    else if (key == VK_F1)
        AbreAjuda(54);
}

void TFormAtuEntr::FormClose(QObject *sender, TCloseAction &action)
{
    DM->QueryFornNF->Close();
    TFormBase::FormClose(sender, action);
}

void TFormAtuEntr::FormDestroy(QObject *sender)
{
    DM->QNFI->Close();
    TFormBase::FormDestroy(sender);
}

// Supplies the SQL of the supplier lookup: type 1 gets the name for a code in :0, any other type
// lists the suppliers whose name matches the pattern in :0. Both require an entry with status 'NA'
// for the session's company. For another sender the text is left as it came.
void TFormAtuEntr::RetornaSQLPesquisa(QObject *sender, int tipo, QString &sql) const
{
    if (sender != EditForCod && sender != bbFor)
        return;
    // The company is the session's (a number), never typed text.
    const QString empresa = QString::number(Sessao.CodigoEmpresa);
    // Joining the entries repeats a supplier once per pending entry; the distinct here and the
    // group by below bring three entries of one supplier back to a single row.
    if (tipo == 1)
        sql = QStringLiteral("select distinct(pardes) as Descrição from forn join par on "
                             "forparcod = :0 and forparcod = parcod join nf on nfsta='NA' and "
                             "nfparcod=parcod and nfempparcod=") +
              empresa + QStringLiteral(" join opnf on opnfnat='E' and opnfcod=nfopnfcod");
    else
        sql = QStringLiteral("select forparcod,pardes as Descrição from forn join par on "
                             "forparcod=parcod join nf on nfparcod=parcod and nfempparcod=") +
              empresa +
              QStringLiteral(" and nfsta='NA' join opnf on opnfnat='E' and opnfcod=nfopnfcod "
                             "where cast(pardes as varchar(254)) like :0 group by "
                             "forparcod,pardes order by pardes");
}

// Builds and opens the listing from the filters on screen. The text and the list of values grow
// together: each optional condition takes the next free parameter number before its value is
// appended.
void TFormAtuEntr::MontaSQLSelecao()
{
    TQuery *q = DM->QueryFornNF;
    q->Close();
    // Partner and dates are parameters; a partner that is not a number selects nothing. An
    // entry is highlighted when one of its items cost more than the purchase cost before it.
    QString sql = QStringLiteral(
        "select cast('' as varchar(1)) as check, nfcod, "
        "nf.nfempparcod,nf.nfnum,nf.nfserie,nf.nfparcod,"
        "nfopnfcod, nfdtemi,nfvl,p.pardes,nfechave,nfe_infprot_nprot, opnfdes,opnftopnfcod,"
        "u.pardes as usuario ,empaprovcredpiscofins ,case when exists (select 1 from nfi join "
        "nfisugpr on nfisugprnfcod = nfinfcod and nfisugprprocod = nfiprocod and "
        "nfisugpruvecod = nfiuvecod where nfinfcod = nfcod and nfiqtde > 0 and nfiuvemult > 0 "
        "and nficustocompra/(nfiqtde*nfiuvemult) > nfisugprcustocompraant) then 1 else 0 end "
        "as sitDestaque, nfcadusuparcod, to_char(nfcadhorario,'dd/mm/yyyy HH24:MI') as "
        "nfcadhorario, (");
    // The service supplies the subselect for pending lots, correlated by nfcod; CorNota compares
    // its result with "S".
    sql += TServicoAtualizacaoEntrada::SQLLotesPendentes(QStringLiteral("nfcod"));
    sql += QStringLiteral(
        ") as temPendenciaLote ,p.parpaiscod from nf join emp on empparcod = nfempparcod join "
        "par p on p.parcod = nfparcod join par u on u.parcod = nfcadusuparcod join opnf on "
        "opnfnat = 'E' and opnftopnfcod <> 'AJ' and nfopnfcod = opnfcod and nfempparcod = :0 ");
    // A value's position is its parameter number. With supplier and dates the list is :0 company,
    // :1 supplier, :2 and :3 dates; without a supplier the dates become :1 and :2.
    QList<Variant> valores{Sessao.CodigoEmpresa};
    const QString parceiro = EditForCod->Text().trimmed();
    if (!parceiro.isEmpty()) {
        bool ok = false;
        const int codigo = parceiro.toInt(&ok);
        // This condition extends the "on" of the operation join, so it has to be appended before
        // the left join and the where that follow.
        sql += QStringLiteral("and nf.nfparcod = :%1 ").arg(valores.size());
        valores << (ok ? codigo : -1);
    }
    sql += QStringLiteral("left join nfe on nfenfcod = nfcod where nf.nfnum > 0 ");
    if (!cbQualquerdata->Checked()) {
        // The period applies to the registration time, not to the issue date shown in the grid.
        // The cast drops the time, so an entry registered at 17:30 on the last day still falls
        // within a limit bound as midnight of that day.
        sql += QStringLiteral("and (cast(nfcadhorario as date) between :%1 and :%2) ")
                   .arg(valores.size())
                   .arg(valores.size() + 1);
        valores << Variant(QDateTime(Dti->Date(), QTime(0, 0)))
                << Variant(QDateTime(Dtf->Date(), QTime(0, 0)));
    }
    sql += rgSituacao->ItemIndex() == 1 ? QStringLiteral("and nfsta = 'SA' ")
                                        : QStringLiteral("and nfsta = 'NA' ");
    sql += QStringLiteral("order by nf.nfparcod,nfcod desc");
    q->SQL().SetText(sql);
    for (int i = 0; i < valores.size(); ++i)
        q->Params()[i].SetValue(valores[i]);
    // Opening fires the listing's events, so the items of the first entry are loaded before this
    // returns.
    q->Open();
    FormataValores(q);
}

// Expects the listing to be open. When it found nothing, both queries are closed, since the scroll
// handler does not clear the items of an entry shown earlier.
void TFormAtuEntr::FinalizaListagem()
{
    TQuery *q = DM->QueryFornNF;
    if (q->IsEmpty()) {
        q->Close();
        DM->QNFI->Close();
        MostraMensagem(QStringLiteral("Nenhuma nota disponível para atualização."),
                       MENS_INFORMACAO);
        return;
    }
    // Only the current entry's items are read (by the scroll): nothing else is walked.
    q->First();
    DBGridFornNF->update();
}

// Sets the button and filter states from the listing, the situation and whether a release is
// running. The release button needs an idle screen, a non-empty open listing and the pending
// situation.
void TFormAtuEntr::HabilitaBotoes(bool ocupado)
{
    const bool pendente = rgSituacao->ItemIndex() != 1;
    const bool liberar =
        !ocupado && DM->QueryFornNF->Active() && !DM->QueryFornNF->IsEmpty() && pendente;
    tbLiberar->SetEnabled(liberar);
    // Under the updated situation the report button stays enabled even without a listing;
    // tbSugestaoClick checks for a marked entry itself.
    tbSugestao->SetEnabled(liberar || !pendente);
    for (QWidget *w : std::initializer_list<QWidget *>{tbSelecionar, EditForCod, EditForDes, bbFor})
        w->setEnabled(!ocupado);
}

// Clears the supplier and closes both queries. The dates, situation and check boxes stay, so the
// selection that follows a release reuses them.
void TFormAtuEntr::LimpaTela()
{
    EditForCod->SetText(QString());
    EditForDes->SetText(QString());
    DM->QueryFornNF->Close();
    DM->QNFI->Close();
    // After the closes, because the states are computed from whether the listing is open.
    HabilitaBotoes(false);
}

void TFormAtuEntr::tbSelecionarClick(QObject *)
{
    DM->QueryFornNF->DisableControls();
    DM->QNFI->DisableControls();
    try {
        MontaSQLSelecao();
        FinalizaListagem();
    } catch (...) {
        // The controls are enabled on failure as well, or the grids would stay detached from their
        // data; the error then goes on to the caller.
        DM->QNFI->EnableControls();
        DM->QueryFornNF->EnableControls();
        HabilitaBotoes(false);
        throw;
    }
    DM->QNFI->EnableControls();
    DM->QueryFornNF->EnableControls();
    HabilitaBotoes(false);
}

// Asks for confirmation, filters the listing down to the marked entries, passes them to the
// service and selects again. Failures inside are raised as Exception and end in one warning
// message, after which the listing is reloaded as well.
void TFormAtuEntr::tbLiberarClick(QObject *)
{
    // The extra question comes only when costs would be left alone; the general confirmation below
    // is asked in both cases.
    if (!cbAtualizarCustos->Checked() &&
        MostraMensagem(QStringLiteral("A opção ") + cbAtualizarCustos->text() +
                           QStringLiteral(" está desmarcada.\r\nDessa forma apenas o estoque "
                                          "será atualizado, o custo do produto será mantido.\r\n"
                                          "Tem certeza que deseja liberar a(s) nota(s) "
                                          "selecionada(s) sem atualizar o custo?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    if (MostraMensagem(QStringLiteral("Deseja realmente liberar o estoque dos produtos?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    TQuery *q = DM->QueryFornNF;
    q->DisableControls();
    QString ignoradas;
    try {
        // The filter works on the marks held in memory, so the loop further down walks just the
        // marked rows.
        q->SetFilter(QStringLiteral("check = 'X' "));
        q->SetFiltered(true);
        q->First();
        if (q->IsEmpty())
            throw Exception(QStringLiteral("Marque as entradas que serão liberadas."));
        if (DM->QNFI->Active() && !DM->QNFI->IsEmpty() &&
            DM->QNFI->FieldByName(QStringLiteral("nfsta")).AsString() == QLatin1String("EX"))
            throw Exception(QStringLiteral("A nota a ser liberada encontra-se excluída."));
        MostraAguarde(2);
        HabilitaBotoes(true);
        try {
            TServicoAtualizacaoEntrada servico;
            // The loop only collects entries; the service starts its work at Executar, once the
            // list is complete.
            for (q->First(); !q->Eof(); q->Next()) {
                auto campo = [q](const char *c) -> TField & {
                    return q->FieldByName(QString::fromLatin1(c));
                };
                servico.AdicionarNota(campo("nfcod").AsInteger(), campo("nfnum").AsInteger(),
                                      campo("opnftopnfcod").AsString(),
                                      campo("nfopnfcod").AsInteger(), campo("nfparcod").AsInteger(),
                                      campo("nfserie").AsString());
            }
            servico.Executar(cbAtualizarCustos->Checked(), true);
            ignoradas = servico.NotasIgnoradas();
            HabilitaBotoes(false);
            FechaAguarde();
        } catch (...) {
            // The wait window and the disabled buttons are undone before the error moves on, so
            // the message of the outer handler appears on a usable screen.
            HabilitaBotoes(false);
            FechaAguarde();
            throw;
        }
        MostraMensagem(QStringLiteral("Estoque liberado!"), MENS_INFORMACAO);
        if (!ignoradas.isEmpty())
            MostraMensagem(ignoradas, MENS_ADVERTENCIA);
        // Comes only after success, so the selection below then runs without a supplier. After a
        // failure the supplier filter is kept and the same listing is read again.
        LimpaTela();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
    // The filter has to go before the new selection, which would otherwise show only marked rows,
    // and a fresh listing comes with empty marks.
    q->SetFiltered(false);
    q->EnableControls();
    tbSelecionarClick(tbSelecionar);
}

// Opens the price suggestion or the ST survey in the viewer for a marked entry. The report takes a
// single entry code: with several marked, it is the first one in listing order.
void TFormAtuEntr::tbSugestaoClick(QObject *)
{
    TQuery *q = DM->QueryFornNF;
    q->DisableControls();
    // The button can be pressed with the listing closed, so the filter is touched only while it is
    // open, here and at the end.
    if (q->Active()) {
        q->SetFilter(QStringLiteral("check= 'X'"));
        q->SetFiltered(true);
        q->First();
    }
    if (!q->Active() || q->IsEmpty()) {
        MostraMensagem(QStringLiteral("Selecione ao menos uma entrada."), MENS_INFORMACAO);
    } else {
        TRelatorioVisualizador relatorio(chkLevantamentoST->Checked()
                                             ? QStringLiteral("ov_levantamento_st")
                                             : QStringLiteral("ov_sugestao_preco"));
        relatorio.AdicionarParametroInteiro(QStringLiteral("P_EMP"), Sessao.CodigoEmpresa);
        relatorio.AdicionarParametroInteiro(QStringLiteral("P_NFCOD"),
                                            q->FieldByName(QStringLiteral("nfcod")).AsInteger());
        relatorio.Gerar(frVisualizar);
    }
    if (q->Active())
        q->SetFiltered(false);
    q->EnableControls();
}

// Grey wins over red: an entry with a pending lot is shown grey even when one of its items became
// dearer.
TColor TFormAtuEntr::CorNota() const
{
    TQuery *q = DM->QueryFornNF;
    if (q->FieldByName(QStringLiteral("tempendencialote")).AsString() == QLatin1String("S"))
        return clGray;
    if (q->FieldByName(QStringLiteral("sitdestaque")).AsInteger() >= 1)
        return clRed;
    return clBlack;
}

// Compares two costs per base unit. A line cost of 120.00 on 2 boxes of 6 is 10.00: red against an
// earlier 9.50, green against 10.50, clNone against 10.00. An item without a suggestion has an
// earlier cost of 0, so a cost above 0 shows it red.
TColor TFormAtuEntr::CorItem() const
{
    TQuery *q = DM->QNFI;
    const double anterior = q->FieldByName(QStringLiteral("nfisugprcustocompraant")).AsFloat();
    const double custo = q->FieldByName(QStringLiteral("nficustocompra")).AsFloat();
    if (anterior < custo)
        return clRed;
    if (anterior > custo)
        return clGreen;
    return clNone;
}
