/*
 * Shared base of the price grid screens: it keeps the price rows in QueryPreco, shows them in two
 * grids side by side and writes the marked ones. A derived screen calls the Monta methods to build
 * bar, pages, legend and footer, creates its grids and then links them with LigaGradesPrecos. An
 * edit travels through the post events: before the post a changed row is marked, after it the
 * costs are propagated, and saving later walks the marked rows in one transaction. The flags
 * rastreiaAlteracoes_, percorrendo_ and propagandoCustos_ hold those events back while the code
 * itself moves through or posts rows. gravacao_ must be set before a tracked row is posted.
 */
#include "products/FormGradePrecos.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "products/ComandosLotePreco.h"
#include "products/FormPrecoSimulacao.h"
#include "products/GravacaoPreco.h"
#include "products/TelaPrecificacao.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Scales, rounds to a whole number and scales back: 2.346 with two places becomes 234.6, then 235,
// then 2.35. std::round takes halves away from zero.
double Arredonda(double valor, int casas)
{
    const double escala = std::pow(10.0, casas);
    return std::round(valor * escala) / escala;
}

// The colours of the cell pictures.
QColor CorMarcadorMenor()
{
    return QColor(0xC6, 0x28, 0x28);
}
QColor CorMarcadorMaior()
{
    return QColor(0x2E, 0x7D, 0x32);
}
QColor CorVinculo()
{
    return QColor(0x15, 0x65, 0xC0);
}

} // namespace

TFormGradePrecos::TFormGradePrecos(QWidget *parent, const QString &nome, const QString &titulo,
                                   int largura, int altura)
    : TFormBase(parent)
{
    setObjectName(nome);
    SetCaption(titulo);
    SetKeyPreview(true);
    OnKeyUp = {this, &TFormGradePrecos::FormKeyUp};
    resize(largura, altura);

    bool incluir = false, alterar = false, excluir = false;
    LePrivilegiosTela(incluir, alterar, excluir);
    rastreiaAlteracoes_ = true;
    EmLote = false;
    const int casas = RetornaValorSQL(QStringLiteral("select confnumcasadecpreco from conf where "
                                                     "confempparcod =:0"),
                                      Variant(Sessao.CodigoEmpresa))
                          .AsInteger();
    mascaraPreco_ = MontaMascaraPreco(casas);
    // The mask starts from one "0" after the point, so even a configured 0 shows one decimal.
    // Holding this at 1 or more keeps the rounding of filter and markers equal to what the grid
    // displays.
    casasPreco_ = casas > 1 ? casas : 1;

    QueryPreco = new TQuery(&dbvux(), this);
    QueryPreco->setObjectName(QStringLiteral("QueryPreco"));
    // Edits posted in the grids stay in memory, which is what lets the user change many rows and
    // save or give them up together.
    QueryPreco->SetCachedUpdates(true);
    QueryPreco->OnCalcFields = {this, &TFormGradePrecos::QueryPrecoCalcFields};
    QueryPreco->AfterScroll = {this, &TFormGradePrecos::QueryPrecoAfterScroll};
    QueryPreco->BeforePost = {this, &TFormGradePrecos::QueryPrecoBeforePost};
    QueryPreco->AfterPost = {this, &TFormGradePrecos::QueryPrecoAfterPost};
    // Rows are not added here: attempts are refused silently.
    QueryPreco->BeforeInsert = [](TDataSet &) { Abort(); };
    // Acceptance goes by the book and product key collected in FiltraValores, not by testing the
    // values again. A row whose price is edited afterwards therefore stays in view even if it no
    // longer fits the range. With filtrandoValores_ off, aceita keeps the value it came with.
    QueryPreco->OnFilterRecord = {this, [this](TDataSet &d, bool &aceita) {
                                      if (!filtrandoValores_)
                                          return;
                                      aceita = linhasAceitas_.contains(ChaveLivroProduto(
                                          d.FieldByName(QStringLiteral("lpcod")).AsInteger(),
                                          d.FieldByName(QStringLiteral("procod")).AsInteger()));
                                  }};
    DsPreco = new TDataSource(this);
    DsPreco->setObjectName(QStringLiteral("DsPreco"));
    DsPreco->SetDataSet(QueryPreco);

    // The simulation of the current row's prices (its panel shown by "Abrir Simulação (F1)").
    QuerySim = new TQuery(&dbvux(), this);
    QuerySim->setObjectName(QStringLiteral("QuerySim"));
    dsSim = new TDataSource(this);
    dsSim->setObjectName(QStringLiteral("dsSim"));
    dsSim->SetDataSet(QuerySim);
}

TFormGradePrecos::~TFormGradePrecos() = default;

QString TFormGradePrecos::MontaMascaraPreco(int casas)
{
    // The decimals come from padding "0" on the left to the given width: 3 gives "#,##0.000".
    return QStringLiteral("#,##0.") + PreencheZerosEsquerda(QStringLiteral("0"), casas);
}

// Names of the stock columns holding last-entry values, costs and credits. CamposRastreadosPrecos
// appends this list, so a column added here is also watched for changes; the two IPI credit
// columns join when comIPI is true.
QStringList TFormGradePrecos::CamposEstoqueGravados(bool comIPI)
{
    QStringList campos{QStringLiteral("estvlnfultentr"),
                       QStringLiteral("estaprovcredicms"),
                       QStringLiteral("estvlfreteultentr"),
                       QStringLiteral("estvlipiultentr"),
                       QStringLiteral("estvlstultentr"),
                       QStringLiteral("estvloutrosultentr"),
                       QStringLiteral("estvloutrosdespfornultentr"),
                       QStringLiteral("estcustocompra"),
                       QStringLiteral("estvlcredicmsultentr"),
                       QStringLiteral("estperccredicmsultentr"),
                       QStringLiteral("estvlcredpiscofinsultentr"),
                       QStringLiteral("estperccredpiscofinsultentr"),
                       QStringLiteral("estvldescultentr"),
                       QStringLiteral("estcustoreal")};
    if (comIPI)
        campos << QStringLiteral("estvlcredipiultentr") << QStringLiteral("estperccredipiultentr");
    return campos;
}

// The position in this array is the index given by the gv constants, so a name may move only
// together with its constant. Fewer names than gvQtde would compile and leave null pointers at the
// end.
const char *const NomesVendaGrade[gvQtde] = {
    "precoperccom", "lppercfrete",           "precoperccomercial",      "precopercoutrasdespvenda",
    "gtaliqefet",   "cstpiscofins_aliq_pis", "cstpiscofins_aliq_cofins"};

// Same rule as NomesVendaGrade, with igQtde as the size: order and count follow the ig constants.
const char *const NomesImpostosGrade[igQtde] = {
    "gtibsaliqmun", "gtibspercredmun", "gtibsaliquf", "gtibspercreduf",   "gtcbsaliq",
    "gtcbspercred", "emppercirpj",     "empperccsll", "precopercdespfixa"};

// The vector is built at the first call and the same one is returned from then on, so callers may
// keep the reference.
const std::vector<TColunaGradePreco> &ColunasUltimaEntrada()
{
    static const std::vector<TColunaGradePreco> colunas{
        {"estdtultentr", "Dt Ult Entrada", false, true},
        {"estvlnfultentr", "Valor NF", false, true},
        {"estvlfreteultentr", "Frete", false, true},
        {"estvlipiultentr", "IPI", false, true},
        {"estvlstultentr", "Subst Trib", false, true},
        {"estvloutrosultentr", "Vl Outros", false, true},
        {"estvloutrosdespfornultentr", "Outras Desp. Compra", false, true},
        {"estvldescultentr", "Desconto", false, true}};
    return colunas;
}

// The result is the common price fields, then the fields of the derived screen, then the stock
// columns. QueryPreco must have the fields named here, since they are what a post is compared on.
QStringList TFormGradePrecos::CamposRastreadosPrecos(const QStringList &proprios, bool comIPI)
{
    return QStringList{QStringLiteral("chk"),
                       QStringLiteral("precomargideal"),
                       QStringLiteral("precovlvendafuturo"),
                       QStringLiteral("precovlvendaatual"),
                       QStringLiteral("precodesc"),
                       QStringLiteral("precoaum"),
                       QStringLiteral("precoperccom"),
                       QStringLiteral("precoperccomercial"),
                       QStringLiteral("precopercoutrasdespvenda"),
                       QStringLiteral("precopercncontr"),
                       QStringLiteral("precopercdespfixa")} +
           proprios + CamposEstoqueGravados(comIPI);
}

// Builds a piece of a select list that turns a type column into 'S' or 'N'. For "frete" it tests
// fpefretetipovalor = 'P' and names the result chkGravaPercFrete. A null type falls to the else
// and gives 'N'. The last line ends in a comma too, so another column must follow it in the
// statement.
QString TFormGradePrecos::ColunasTipoValorFpe()
{
    static const std::pair<const char *, const char *> tipos[] = {
        {"frete", "Frete"},
        {"ipi", "IPI"},
        {"st", "ST"},
        {"outrasdesp", "OutrasDesp"},
        {"outrasdespforn", "OutrasDespForn"}};
    QString colunas;
    for (const auto &[coluna, nome] : tipos)
        colunas += QStringLiteral(" cast(case when fpe%1tipovalor = 'P' then 'S' else 'N' end as "
                                  "varchar(1)) as chkGravaPerc%2,\n")
                       .arg(QLatin1String(coluna), QLatin1String(nome));
    return colunas;
}

// True means the title of the mark column was clicked while marks may be changed. A click on
// another title starts a search by that column and returns false, so the caller has nothing more
// to do.
bool TFormGradePrecos::TituloDaMarca(TColumn *coluna) const
{
    if (!coluna)
        return false;
    if (coluna->Index() != 0) {
        LocalizaPorColuna(coluna);
        return false;
    }
    // An enabled tbGravar is how this class knows the screen is in editing; FormClose,
    // DBGrid1DblClick and the Esc key rely on the same sign.
    return tbGravar->Enabled() && QueryPreco->Active();
}

// ---- layout

void TFormGradePrecos::MontaBarraPrecos(const QString &titulo,
                                        const std::function<void()> &proprios, TToolButton **ajuda)
{
    Panel5 = CriaPainelTitulo(this, titulo, QStringLiteral("Panel5"));
    AdicionaBarraTopo(Panel5);
    ToolBar1 = CriaBarraBotoes(this);
    bbSel = AdicionaBotao(ToolBar1, QStringLiteral("bbSel"), QStringLiteral("&Selecionar"),
                          QString(), 4);
    tbAlterar = AdicionaBotao(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"),
                              QStringLiteral("Altera dados do registro"), 5);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Grava as alterações"), 6);
    bbLimpar = AdicionaBotao(ToolBar1, QStringLiteral("bbLimpar"),
                             QStringLiteral("&Limpar Filtros"), QString(), 7);
    // Called at this point so that the buttons a derived screen adds stand between "Limpar
    // Filtros" and "Impr.Livro".
    proprios();
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"),
                               QStringLiteral("&Impr.Livro"), QString(), 13);
    ToolBar1->AddSeparator();
    // A null ajuda means the screen has no help button; otherwise the caller receives the button
    // and sets its click, which is not linked below.
    if (ajuda)
        *ajuda = AdicionaBotao(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                               QStringLiteral("Conteúdo de Ajudas"), 20);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 21);
    AdicionaBarraTopo(ToolBar1);
    bbSel->OnClick = {this, &TFormGradePrecos::bbSelClick};
    tbAlterar->OnClick = {this, &TFormGradePrecos::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormGradePrecos::tbGravarClick};
    bbLimpar->OnClick = {this, &TFormGradePrecos::bbLimparClick};
    tbImprimir->OnClick = {this, &TFormGradePrecos::tbImprimirClick};
    tbSair->OnClick = {this, &TFormGradePrecos::tbSairClick};
}

// Gives back two layouts: through the parameter, the outer one of the client area, which later
// takes the footer; as the result, the one of TabSheet2, where the caller puts grids, legend and
// simulation. It must run before the other Monta methods that use TabSheet2.
QVBoxLayout *TFormGradePrecos::MontaPaginasPrecos(QVBoxLayout *&layout)
{
    layout = new QVBoxLayout(Cliente());
    layout->setContentsMargins(0, 0, 0, 0);
    const TPaginasPrecificacao paginas = MontaPaginasPrecificacao(Cliente(), layout);
    PageControl1 = paginas.PageControl1;
    TabSheet1 = paginas.TabSheet1;
    TabSheet2 = paginas.TabSheet2;
    FrameFormPrecoFiltros1 = paginas.FrameFormPrecoFiltros1;
    cbPrecodisp = paginas.cbPrecodisp;
    return new QVBoxLayout(TabSheet2);
}

// Needs TabSheet2 and a filled ImageList1, as the numbers in imagens are positions in that list.
// Placing PanelLegenda in a page layout is left to the caller. The row is returned so that more
// can be added after the simulation button.
QHBoxLayout *
TFormGradePrecos::MontaLegendaPrecos(bool naoTributadoPrimeiro,
                                     std::initializer_list<std::pair<int, const char *>> imagens)
{
    PanelLegenda = new TPanel(TabSheet2);
    PanelLegenda->SetName(QStringLiteral("PanelLegenda"));
    auto *legenda = new QHBoxLayout(PanelLegenda);
    auto *tributado = new TLabel(QStringLiteral("Produtos com NCM tributado"), PanelLegenda);
    tributado->SetName(QStringLiteral("lbTributado"));
    auto *naoTributado = new TLabel(QStringLiteral("Produtos com NCM não tributado"), PanelLegenda);
    naoTributado->SetName(QStringLiteral("lbNaoTributado"));
    naoTributado->setStyleSheet(QStringLiteral("color: red"));
    legenda->addWidget(naoTributadoPrimeiro ? naoTributado : tributado);
    legenda->addWidget(naoTributadoPrimeiro ? tributado : naoTributado);
    for (const auto &[imagem, texto] : imagens) {
        auto *figura = new QLabel(PanelLegenda);
        figura->setPixmap(ImageList1->Pixmap(imagem));
        legenda->addWidget(figura);
        legenda->addWidget(new TLabel(QString::fromUtf8(texto), PanelLegenda));
    }
    // The stretch takes the free width, which pushes the simulation button to the right edge.
    legenda->addStretch(1);
    bbSim = new TBitBtn(QStringLiteral("Abrir Simulação (F1)"), PanelLegenda);
    bbSim->SetName(QStringLiteral("bbSim"));
    bbSim->OnClick = {this, &TFormGradePrecos::bbSimClick};
    legenda->addWidget(bbSim);
    return legenda;
}

// The simulation box goes into the layout of the pricing page and the footer into the outer
// layout, so progress stays visible whichever page is active. Both layouts come from
// MontaPaginasPrecos.
void TFormGradePrecos::MontaSimulacaoERodape(QVBoxLayout *precificacao, QVBoxLayout *layout,
                                             int larguraPainel)
{
    const TPainelSimulacao simulacao = MontaPainelSimulacaoPreco(TabSheet2, dsSim);
    gbSimulacao = simulacao.gbSimulacao;
    rgPrecoBase = simulacao.rgPrecoBase;
    DBGridSim = simulacao.DBGridSim;
    rgPrecoBase->OnClick = {this, &TFormGradePrecos::rgPrecoBaseClick};
    precificacao->addWidget(gbSimulacao, 1);

    const TRodapePrecificacao rodape =
        MontaRodapePrecificacao(Cliente(), layout, StatusBar1, larguraPainel);
    PanelProgress = rodape.PanelProgress;
    lbPro = rodape.lbPro;
    ProgressBar1 = rodape.ProgressBar1;
    Label14 = rodape.Label14;
}

// Columns are appended, so the order of the calls is the order on screen. TituloDaMarca takes
// index 0 for the mark, which means the mark column has to be the first one added. The column is
// returned for further settings.
TColumn *TFormGradePrecos::ColunaPreco(TDBGrid *grid, const char *campo, const QString &titulo,
                                       bool visivel, bool somenteLeitura)
{
    TColumn *c = grid->Columns().Add();
    c->SetFieldName(QString::fromLatin1(campo));
    c->Title().SetCaption(titulo);
    c->SetVisible(visivel);
    c->SetReadOnly(somenteLeitura);
    return c;
}

// Both grids must exist by now. The double click that switches the mark is linked to DBGrid1
// alone, while both share one drawing method.
void TFormGradePrecos::LigaGradesPrecos()
{
    DBGrid1->OnKeyDown = {this, &TFormGradePrecos::DBGrid1KeyDown};
    DBGrid2->OnKeyDown = {this, &TFormGradePrecos::DBGrid2KeyDown};
    DBGrid1->OnKeyPress = {this, &TFormGradePrecos::DBGrid1KeyPress};
    DBGrid2->OnKeyPress = {this, &TFormGradePrecos::DBGrid2KeyPress};
    DBGrid1->OnDblClick = {this, &TFormGradePrecos::DBGrid1DblClick};
    for (TDBGrid *grid : {DBGrid1, DBGrid2})
        grid->OnDrawColumnCell = {this, &TFormGradePrecos::DesenhaCelulaPrecos};
}

// ---- states

void TFormGradePrecos::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    PageControl1->SetActivePage(TabSheet1);
    SetCaption(Caption() + QStringLiteral(" - [") + Sessao.Login.toUpper() + QStringLiteral("]"));
}

void TFormGradePrecos::FormClose(QObject *sender, TCloseAction &action)
{
    // Asks when the screen is in editing. Answer 2 keeps the form open, 6 saves first, and another
    // answer closes without saving. If the save raises an exception, the query is not closed
    // below.
    if (tbGravar->Enabled()) {
        const int resposta =
            MostraMensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2);
        if (resposta == 2) {
            action = caNone;
            return;
        }
        if (resposta == 6)
            tbGravarClick(tbGravar);
    }
    ConsultaPrincipal()->Close();
    TFormBase::FormClose(sender, action);
    // Set after the base call so that caFree prevails over what the base class may have put in
    // action; the form is then destroyed.
    action = caFree;
}

void TFormGradePrecos::FormKeyUp(QObject *, int &key, TShiftState)
{
    SoltaTeclaCtrl(key);
}

void TFormGradePrecos::tbAlterarClick(QObject *)
{
    // False leaves consultation for editing; GravaLinhasMarcadas calls it with true once the rows
    // are saved.
    HabilitaConsulta(false);
}

void TFormGradePrecos::tbSairClick(QObject *)
{
    Close();
}

void TFormGradePrecos::bbLimparClick(QObject *)
{
    FrameFormPrecoFiltros1->LimparFiltros();
}

// ---- row rules

void TFormGradePrecos::QueryPrecoBeforePost(TDataSet &d)
{
    // Marking here, before the post completes, stores the mark in the same post as the change.
    // With tracking off the comparison is skipped, so posts made by the code itself do not mark
    // rows.
    if (rastreiaAlteracoes_ && gravacao_->MarcaSeAlterada(CamposRastreadosGrade()))
        MarcaLinha(d);
}

void TFormGradePrecos::QueryPrecoAfterPost(TDataSet &)
{
    // Posts that come from a walk, from the propagation itself or with tracking off stop here.
    // Without the second test, a row posted by PropagaCustos would start another propagation from
    // inside the first.
    if (percorrendo_ || propagandoCustos_ || !rastreiaAlteracoes_)
        return;
    TPercorreLinhas percorre(*this);
    propagandoCustos_ = true;
    // Clears the flag on the way out even when PropagaCustos throws; left true, it would stop
    // propagation for the rest of the screen's life.
    struct TRestaura
    {
        bool &v;
        ~TRestaura() { v = false; }
    } restaura{propagandoCustos_};
    gravacao_->PropagaCustos();
}

// Announces a walk through QueryPreco: post events see percorrendo_ and the grids do not follow
// the cursor. The flag is a bool and not a counter, so a walk started inside another would clear
// it too early.
TFormGradePrecos::TPercorreLinhas::TPercorreLinhas(TFormGradePrecos &tela) : tela_(tela)
{
    tela_.percorrendo_ = true;
    tela_.QueryPreco->DisableControls();
}

void TFormGradePrecos::TPercorreLinhas::Termina()
{
    // EnableControls must match the single DisableControls of the constructor, so a second call
    // returns without effect. This allows a walk to be ended ahead of its scope.
    if (!ativo_)
        return;
    ativo_ = false;
    tela_.percorrendo_ = false;
    tela_.QueryPreco->EnableControls();
}

// ---- range filter

double TFormGradePrecos::Quantidade(TDataSet &d, int indice) const
{
    // The order of these names is the numbering PassaFiltroValores uses when it asks for a value.
    // The bound 5 in the next test goes with the six entries, and the first three are the prices
    // for the choice of decimals.
    static const char *const campos[] = {"precovlvendaatual", "precovlvendafuturo",
                                         "vlvendaideal",      "margatual",
                                         "margfuturo",        "precomargideal"};
    if (indice < 0 || indice > 5)
        return 0;
    // As the grid shows it: prices with the price mask's decimals, margins with two.
    const int casas = indice <= 2 ? casasPreco_ : 2;
    // Comparing rounded values keeps the filter in line with the screen: with two decimals, a
    // price of 10.004 counts as 10.00 and passes a limit of 10.
    return Arredonda(d.FieldByName(QString::fromLatin1(campos[indice])).AsFloat(), casas);
}

bool TFormGradePrecos::FiltraValores(const std::function<void(int, int)> &aceita, bool oculta)
{
    // The previous filter is dropped first, otherwise the walk below would see just the rows
    // accepted last time and a wider range could not bring the others back.
    linhasAceitas_.clear();
    filtrandoValores_ = false;
    QueryPreco->SetFilter(QString());
    QueryPreco->SetFiltered(false);
    // Without a value range the rows stay unfiltered, and false tells the caller that no row was
    // handed to aceita.
    if (!FrameFormPrecoFiltros1->TemFiltroValores())
        return false;
    // Every row of the selection, each computed as the grid shows it.
    TPercorreLinhas percorre(*this);
    TField &livro = QueryPreco->FieldByName(QStringLiteral("lpcod"));
    TField &produto = QueryPreco->FieldByName(QStringLiteral("procod"));
    for (QueryPreco->First(); !QueryPreco->Eof(); QueryPreco->Next())
        if (FrameFormPrecoFiltros1->PassaFiltroValores(
                [this](int i) { return Quantidade(*QueryPreco, i); })) {
            // The key is built from book and product, while aceita receives the product first and
            // then the book. It runs in the middle of the walk, so it must leave QueryPreco on the
            // same row.
            linhasAceitas_.insert(ChaveLivroProduto(livro.AsInteger(), produto.AsInteger()));
            aceita(produto.AsInteger(), livro.AsInteger());
        }
    filtrandoValores_ = true;
    // With oculta false the rows stay in view and the accepted keys are just collected. Controls
    // are still disabled here, so the grids do not redraw for the new filter and the move to the
    // first row.
    if (oculta) {
        QueryPreco->SetFiltered(true);
        QueryPreco->First();
    }
    return true;
}

// ---- saving

bool TFormGradePrecos::ConfirmaGravacao()
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja gravar essa precificação?"),
                       MENS_CONFIRMACAO) != 6)
        return false;
    // A row still being typed is posted now, so that QueryPrecoBeforePost can mark it and it takes
    // part in the save.
    if (QueryPreco->State() == dsEdit)
        QueryPreco->Post();
    return true;
}

// percorre runs an action on the marked rows and is used three times: to count, to write and to
// record the rows as saved. It must therefore start over at each use and find the same rows.
void TFormGradePrecos::GravaLinhasMarcadas(const TPercorreMarcadas &percorre,
                                           const std::function<QString()> &descricao,
                                           const std::function<QString()> &inicial,
                                           const std::function<void()> &recupera)
{
    QueryPreco->DisableControls();
    EmLote = true;
    int total = 0;
    percorre([&] { ++total; });
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(total);
    ProgressBar1->SetPosition(0);
    lbPro->SetCaption(inicial());
    PanelProgress->SetVisible(true);
    // Used on both ways out, so the progress panel, the batch flag and the grids return to normal
    // whether the save worked or not.
    auto termina = [&] {
        PanelProgress->SetVisible(false);
        recupera();
        EmLote = false;
        QueryPreco->EnableControls();
    };
    try {
        // One transaction: either every marked row is written or none is, and the marks stay.
        gravacao_->Grava(percorre, [&] {
            // Guards the division when nothing is marked and the maximum is 0. The percentage is
            // read before the bar advances: with 4 rows, the third call shows 2 * 100 / 4 = 50 %.
            if (ProgressBar1->Max() > 0)
                lbPro->SetCaption(
                    QString::number(int(ProgressBar1->Position() * 100.0 / ProgressBar1->Max())) +
                    QStringLiteral(" %  - ") + descricao());
            ProgressBar1->SetPosition(ProgressBar1->Position() + 1);
            // Lets the label and the bar repaint during the loop. Waiting user input is delivered
            // as well, while EmLote is still true.
            Application().ProcessMessages();
        });
    } catch (...) {
        // The exception goes on to the caller after the clean-up, and HabilitaConsulta is not
        // reached, so the screen stays in editing and the user can try again.
        termina();
        throw;
    }
    // Saved: what the rows hold is now the loaded state that a later change is compared with.
    rastreiaAlteracoes_ = false;
    // Tracking is off around this call because posts made here would otherwise be compared and
    // marked as changes by QueryPrecoBeforePost, or start a cost propagation.
    gravacao_->MarcaGravadas(percorre);
    rastreiaAlteracoes_ = true;
    termina();
    PageControl1->SetActivePage(TabSheet2);
    HabilitaConsulta(true);
}

// ---- keys

bool TFormGradePrecos::TeclaGradePrecos(int &key)
{
    // The result tells whether the key is one of those treated here, not whether it was consumed.
    // Esc returns true even when key is left as it was, and it is zeroed when TeclaEscPrecificacao
    // returns true.
    switch (key) {
    case VK_ESCAPE:
        if (TeclaEscPrecificacao(*this, tbGravar->Enabled(), *QueryPreco, [this] { Desiste(); }))
            key = 0;
        return true;
    case VK_F1:
        key = 0;
        AbreSimulacao();
        return true;
    default:
        return false;
    }
}

// Makes the two grids act as one for the Right arrow: on the last visible column of DBGrid1 the
// focus moves to DBGrid2. False leaves the key to its usual effect.
bool TFormGradePrecos::SaiDosLivros(int &key)
{
    if (key != VK_RIGHT || DBGrid1->SelectedIndex() != ColunaVisivelExtrema(DBGrid1, false))
        return false;
    key = 0;
    DBGrid2->SetFocus();
    // The search starts one past the column DBGrid2 had selected and skips hidden ones: from 2,
    // with 3 hidden, it selects 4. If nothing is visible further right, the selection stays.
    for (int i = DBGrid2->SelectedIndex() + 1; i < DBGrid2->Columns().Count(); ++i)
        if (DBGrid2->Columns()[i]->Visible()) {
            DBGrid2->SetSelectedIndex(i);
            break;
        }
    return true;
}

// The counterpart of SaiDosLivros for the Left arrow. Pass comFoco as true when the key may come
// from another control; DBGrid2KeyDown passes false, as its event already comes from the grid.
bool TFormGradePrecos::SaiDosPrecos(int &key, bool comFoco)
{
    // While a cell is being typed the focus is in the editor, a control of its own, so testing the
    // grid alone would miss that case.
    const bool temFoco =
        DBGrid2->hasFocus() || (DBGrid2->InplaceEditor() && DBGrid2->InplaceEditor()->hasFocus());
    if (key != VK_LEFT || (comFoco && !temFoco) ||
        DBGrid2->SelectedIndex() != ColunaVisivelExtrema(DBGrid2, true))
        return false;
    // A cell being typed keeps Left for its caret until the caret is at the start.
    if (DBGrid2->EditorMode() && DBGrid2->InplaceEditor() &&
        DBGrid2->InplaceEditor()->cursorPosition() > 0)
        return false;
    key = 0;
    DBGrid1->SetFocus();
    // Entering from the right lands on the last visible column, the one from which Right goes back
    // to DBGrid2.
    DBGrid1->SetSelectedIndex(ColunaVisivelExtrema(DBGrid1, false));
    return true;
}

void TFormGradePrecos::DBGrid1KeyDown(QObject *, int &key, TShiftState)
{
    SaiDosLivros(key);
}

void TFormGradePrecos::DBGrid2KeyDown(QObject *, int &key, TShiftState)
{
    SaiDosPrecos(key, false);
}

void TFormGradePrecos::DBGrid1KeyPress(QObject *, QChar &key)
{
    AvancaColunaGrid(DBGrid1, key);
    // A typed point becomes the decimal comma.
    if (key == QLatin1Char('.'))
        key = QLatin1Char(',');
    // Space switches the mark like a double click; clearing the key keeps the blank out of the
    // cell.
    if (key == QLatin1Char(' ')) {
        key = QChar();
        DBGrid1DblClick(DBGrid1);
    }
}

void TFormGradePrecos::DBGrid1DblClick(QObject *)
{
    // Marks change in editing and with a row to mark; otherwise the click or the space has no
    // effect.
    if (!tbGravar->Enabled() || !QueryPreco->Active() || QueryPreco->IsEmpty())
        return;
    TField &chk = QueryPreco->FieldByName(QStringLiteral("chk"));
    // Edit is skipped when the row is already being edited. The post below then also stores what
    // was typed in its other columns.
    if (QueryPreco->State() != dsEdit)
        QueryPreco->Edit();
    // "X" is marked; a blank or another content counts as unmarked and becomes "X".
    chk.SetAsString(chk.AsString() == QLatin1String("X") ? QStringLiteral(" ")
                                                         : QStringLiteral("X"));
    QueryPreco->Post();
}

// ---- bulk commands

bool TFormGradePrecos::ColunaAjustavel() const
{
    // This and the next three methods hand over to comandos_, which must be set before they are
    // called.
    return comandos_->ColunaAjustavel();
}

void TFormGradePrecos::AtribuiPrecoFuturoAtual()
{
    comandos_->AtribuiPrecoFuturoAtual();
}

void TFormGradePrecos::AtribuiMesmoValor()
{
    comandos_->AtribuiMesmoValor();
}

void TFormGradePrecos::AjustaPercentual()
{
    comandos_->AjustaPercentual();
}

// ---- simulation

void TFormGradePrecos::AbreSimulacao()
{
    AbreSimulacaoPreco(*QueryPreco);
}

void TFormGradePrecos::bbSimClick(QObject *)
{
    AlternaPainelSimulacao(*bbSim, {gbSimulacao, rgPrecoBase, DBGridSim}, *QuerySim, *QueryPreco);
}

void TFormGradePrecos::rgPrecoBaseClick(QObject *)
{
    // A new price base recalculates the panel for the row QueryPreco stands on.
    AtualizaSimulacao();
}

void TFormGradePrecos::AtualizaSimulacao()
{
    AtualizaPainelSimulacao({gbSimulacao, rgPrecoBase, DBGridSim}, *QuerySim, *QueryPreco);
}

// ---- drawing

void TFormGradePrecos::DesenhaCelulaPrecos(QObject *sender, const QRect &rect, int, TColumn *coluna,
                                           TGridDrawState estado)
{
    TDBGrid *grid = sender == DBGrid1 ? DBGrid1 : DBGrid2;
    // Without an open query there is no row to take colours from, and without a painter nothing
    // can be drawn.
    if (!coluna || !QueryPreco->Active() || !grid->Canvas().Painter())
        return;
    // Each cell's text stays inside its cell.
    QPainter &pintor = *grid->Canvas().Painter();
    pintor.save();
    pintor.setClipRect(rect, Qt::IntersectClip);
    // Restores the painter at each return below; an unmatched save would leave this cell's clip on
    // the cells drawn next.
    struct TRestaura
    {
        QPainter &p;
        ~TRestaura() { p.restore(); }
    } restaura{pintor};
    // Same colours as the legend: black for taxed products, red for the others, a null or empty
    // tem_trib included.
    TColor cor =
        QueryPreco->FieldByName(QStringLiteral("tem_trib")).AsString() == QLatin1String("S")
            ? clBlack
            : clRed;
    if (grid == DBGrid1) {
        // A derived screen gets the first chance to draw a cell of DBGrid1; the usual drawing
        // follows when it returns false.
        if (!DesenhaCelulaLivros(grid, rect, cor, estado, coluna))
            DesenhaCelulaGrid(grid, cor, rect, this, estado, coluna);
        return;
    }
    const QString campo = coluna->FieldName();
    const bool futuro = campo == QLatin1String("precovlvendafuturo");
    // Markers belong to the current and the future price; the other columns of DBGrid2 are drawn
    // plainly.
    if (!futuro && campo != QLatin1String("precovlvendaatual")) {
        DesenhaCelulaGrid(grid, cor, rect, this, estado, coluna);
        return;
    }
    // For these rows the inactive colour replaces black or red, but just in the two price columns,
    // since the others have already returned.
    if (QueryPreco->FieldByName(QStringLiteral("lplpcod")).AsInteger() > 0)
        cor = clInactiveCaption;
    // As the grid shows them: at the decimals of the price mask.
    const int marcador =
        coluna->Field()
            ? MarcadorPrecoIdeal(coluna->Field()->AsFloat(),
                                 QueryPreco->FieldByName(QStringLiteral("vlvendaideal")).AsFloat(),
                                 casasPreco_, futuro)
            : -1;
    // A negative marker means no picture, which also covers a column without a field.
    if (marcador < 0)
        DesenhaCelulaGrid(grid, cor, rect, this, estado, coluna);
    else
        DesenhaImagemCelulaPreco(grid, this, ImageList1->Pixmap(marcador), rect, cor, estado,
                                 coluna);
}

// To be overridden by screens with pictures in DBGrid1. Return true when the cell has been drawn,
// as the caller then draws nothing more.
bool TFormGradePrecos::DesenhaCelulaLivros(TDBGrid *, const QRect &, TColor, TGridDrawState,
                                           TColumn *)
{
    return false;
}

// Returns a position in the list filled by MontaImagensPreco, or -1 for no picture. Against an
// ideal of 10.00 with two decimals, 10.01 gives 1 and 9.99 gives 0. A price of 10.004 rounds to
// equal: -1 for the current price, 0 for the future one.
int MarcadorPrecoIdeal(double preco, double ideal, int casas, bool futuro)
{
    const double valor = Arredonda(preco, casas);
    const double referencia = Arredonda(ideal, casas);
    if (valor > referencia)
        return 1;
    if (valor < referencia || futuro)
        return 0;
    return -1;
}

void DesenhaImagemCelulaPreco(TDBGrid *grid, TForm *form, const QPixmap &imagem, const QRect &rect,
                              TColor cor, TGridDrawState estado, TColumn *coluna)
{
    // The picture takes a square as wide as the row is high and the text gets the rest: in a cell
    // of 100 by 18, the square is 18 by 18 and 82 remain for the text.
    const QRect quadrado(rect.left(), rect.top(), rect.height(), rect.height());
    DesenhaCelulaGrid(grid, cor, rect.adjusted(rect.height(), 0, 0, 0), form, estado, coluna);
    TCanvas &canvas = grid->Canvas();
    // The pictures have a transparent ground, so the square is filled first; otherwise what was
    // there before would show around them.
    canvas.FillRect(quadrado);
    canvas.StretchDraw(quadrado, imagem);
}

// Expects an empty list: the order of the Add calls gives the positions that MarcadorPrecoIdeal
// returns and the legend asks for, so a new picture belongs at the end.
void MontaImagensPreco(TImageList &lista)
{
    // 0 the lower marker (a red arrow down), 1 the higher marker (a green arrow up), 2 the
    // link of a linked book (a blue chain link). Drawn without smoothing: plain colours.
    const int lado = 16;
    lista.SetSize(lado, lado);
    auto figura = [lado](const std::function<void(QPainter &)> &desenha) {
        QPixmap pixmap(lado, lado);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing, false);
        desenha(p);
        return pixmap;
    };
    lista.Add(figura([](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(CorMarcadorMenor());
        p.drawRect(6, 2, 4, 6);
        // The tip at y = 14 lies below the base at y = 8, so the arrow points down; the next
        // picture has its tip at y = 2 and points up.
        p.drawPolygon(QPolygon({QPoint(2, 8), QPoint(14, 8), QPoint(8, 14)}));
    }));
    lista.Add(figura([](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(CorMarcadorMaior());
        p.drawRect(6, 8, 4, 6);
        p.drawPolygon(QPolygon({QPoint(2, 8), QPoint(14, 8), QPoint(8, 2)}));
    }));
    lista.Add(figura([](QPainter &p) {
        p.setPen(QPen(CorVinculo(), 2));
        p.setBrush(Qt::NoBrush);
        // The two links span x from 1 to 9 and from 7 to 15; the overlap between 7 and 9 makes
        // them look joined.
        p.drawRoundedRect(1, 5, 8, 6, 2, 2);
        p.drawRoundedRect(7, 5, 8, 6, 2, 2);
    }));
}
