/*
 * Two lists of financial documents are read, adjusted and reconciled here: the pending ones, where
 * rows are marked and corrected, and the reconciled ones, which are listed and printed. The boxes
 * of a page become a TFiltroConcCartao in FiltroLista, ConsultaConcCartao turns it into the
 * statement, and PreparaCampos dresses the fields once the query is open. On the pending page,
 * marking a row fills its dates, leaving a fee column recalculates the fee, and bbConciliarClick
 * copies the marked rows into a list for ConciliaDocumentos. The server's date in hoje_ is shared
 * by the filters and the marking. SelecionaDocumentos is the common way back to a fresh list,
 * after success, refusal or error.
 */
#include "finance/cash/FormConcCartao.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/CriadorLookup.h"
#include "core/rules/RegrasNegocio.h"
#include "core/validation/Excecoes.h"
#include "finance/cash/ConciliacaoCartao.h"
#include "finance/cash/ConsultaConcCartao.h"
#include "finance/receivables/CadastrosFinanceiros.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so a caller can test it before using
// the screen.
QPointer<TFormConcCartao> FormConcCartao;

namespace {

// The grids' columns: field, title, typed by the clerk.
const QList<TColunaGradeBaixa> &ColunasPendentes()
{
    // The order matters twice: the mark column must stay first, because the grid takes its column
    // 0 for marking, and PreparaCampos pairs grid column i with entry i of this list. The third
    // value decides whether that column accepts typing.
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", false},
        {"docempparcod", "Filial", false},
        {"doccod", "Cód.Doc", false},
        {"docdemi", "Dt.Emissão", false},
        {"docdvenc", "Dt.Vencimento", true},
        {"doc_notafiscal", "Nota Fiscal", false},
        {"docdevparcod", "Cód.Cli", true},
        {"pardes", "Cliente", true},
        {"docv", "Valor", true},
        {"doctaxacartao", "%Taxa.Oper", true},
        {"vltaxa", "Vl.Taxa.Oper", true},
        {"vlliq", "Vl.Líquido", true},
        {"docdpag", "Dt.Pagamento", true},
        {"docdbai", "Dt. Baixa", true},
        {"doctccod", "Cód.Cob", true},
        {"tcdes", "Cobrança", true},
        {"docnum", "Nº.Documento", false},
        {"docbancod", "Cód.Banco", false},
    };
    return colunas;
}

const QList<TColunaGradeBaixa> &ColunasConciliados()
{
    // The net value comes from "vlpag" here and from "vlliq" in the pending list, under the same
    // title. A routine that looks for the net value by field name has to know both.
    static const QList<TColunaGradeBaixa> colunas{
        {"docempparcod", "Filial", false},
        {"doccod", "Cód.Doc", false},
        {"docdemi", "Dt.Emissão", false},
        {"docdvenc", "Dt.Vencimento", false},
        {"doc_notafiscal", "Nota Fiscal", false},
        {"docdevparcod", "Cód.Cli", false},
        {"pardes", "Cliente", false},
        {"docv", "Valor", false},
        {"doctaxacartao", "%Taxa.Oper", false},
        {"vltaxa", "Vl.Taxa.Oper", false},
        {"vlpag", "Vl.Líquido", false},
        {"docdpag", "Dt.Pagamento", false},
        {"docdbai", "Dt. Baixa", false},
        {"doctccod", "Cód.Cob", false},
        {"tcdes", "Cobrança", false},
        {"docnum", "Nº.Documento", false},
        {"docbancod", "Cód.Banco", false},
    };
    return colunas;
}

bool CampoData(const QString &campo)
{
    // PreparaCampos gives these fields the date display and the typing mask. A date column added
    // to either list needs its name here too, or it stays without them.
    return campo == QStringLiteral("docdemi") || campo == QStringLiteral("docdvenc") ||
           campo == QStringLiteral("docdpag") || campo == QStringLiteral("docdbai");
}

bool CampoValor(const QString &campo)
{
    // Both names of the net value are listed, since one test serves the fields of the two queries.
    return campo == QStringLiteral("docv") || campo == QStringLiteral("vltaxa") ||
           campo == QStringLiteral("vlliq") || campo == QStringLiteral("vlpag");
}

// The grid layout goes back through the reference so that the caller can go on placing boxes in
// the same group. It is created with the group as parent, which installs it there and gives the
// group its ownership.
TGroupBox *GrupoFiltro(QWidget *pai, const char *nome, QGridLayout *&grade)
{
    auto *g = new TGroupBox(QStringLiteral("Filtro"), pai);
    g->setObjectName(QString::fromLatin1(nome));
    grade = new QGridLayout(g);
    return g;
}

// "dd/mm/yyyy" asked until a valid date is typed; false when the user gives up.
bool PerguntaData(const QString &pergunta, QDate &data)
{
    // A well-formed text can still be no date: 30 February fails the isValid test, shows the
    // message and asks again. The way out without a date is to cancel the question, and then
    // `data` must not be used.
    for (;;) {
        // The text is set inside the loop, so each new question proposes today on this machine's
        // clock again and not the text just refused.
        QString texto = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        if (!InputQuery(QStringLiteral("Aplicação"), pergunta, texto))
            return false;
        data = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (data.isValid())
            return true;
        MostraMensagem(QStringLiteral("Data no formato inválido."), MENS_INFORMACAO);
    }
}

} // namespace

TFormConcCartao::TFormConcCartao(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormConcCartao"));
    SetCaption(QStringLiteral("Conciliação de Documentos"));
    SetKeyPreview(true);
    resize(1100, 690);
    MontaTela();
}

TFormConcCartao::~TFormConcCartao() = default;

// Puts the screen's own handler before the general one. An error is answered here when two things
// hold together: its sender is this form or sits below it, and its message is the one of an
// invalid date.
void TFormConcCartao::InstalaTratadorErros()
{
    // A second call keeps the handler already installed, so the chain never holds two for the same
    // form.
    if (tratadorErros_)
        return;
    // The lambda holds a QPointer instead of `this`: with the form gone it reads as null, the walk
    // below stops at once and the error goes on to the next handler.
    QPointer<TFormConcCartao> tela(this);
    tratadorErros_ = std::make_unique<TTratadorExcecaoTela>(
        [tela](QObject *sender, const Exception &e,
               const TTratadorExcecaoTela::Seguinte &seguinte) {
            bool daTela = false;
            // Climbs from the sender through its parents until the form is met. A null sender
            // skips the loop, so its error is left to the next handler.
            for (QObject *o = sender; o && tela; o = o->parent())
                if (o == tela.data())
                    daTela = true;
            // Matching in lower case keeps the test independent of how the message is capitalised.
            if (daTela && e.Message().toLower().contains(QStringLiteral("is not a valid date"))) {
                MostraMensagem(QStringLiteral("Data inválida."), MENS_INFORMACAO);
                return;
            }
            // Whatever was not answered above must be passed on, otherwise errors raised while
            // this screen is open would disappear without a message.
            seguinte(sender, e);
        });
}

void TFormConcCartao::MontaTela()
{
    PanelTitulo =
        CriaPainelTitulo(this, QStringLiteral("CONCILIAÇÃO DE DOCUMENTOS [v24.05.21.01]"));
    AdicionaBarraTopo(PanelTitulo);
    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1);
    // Both tabs have to exist before the two page builders run, because these use the tabs as
    // parents of their controls.
    TabSheetConciliar = PageControl1->AddPage(QStringLiteral("Documentos a Conciliar"));
    TabSheetConciliar->SetName(QStringLiteral("TabSheetConciliar"));
    TabSheetConciliados = PageControl1->AddPage(QStringLiteral("Documentos Conciliados"));
    TabSheetConciliados->SetName(QStringLiteral("TabSheetConciliados"));
    MontaPaginaConciliar();
    MontaPaginaConciliados();
}

// Builds the pending page from top to bottom: filters, query, grid, counters and reconciliation
// box. The query comes before the grid because the grid is tied to DsDoc, and the columns come
// before GradeDoc because column 0 is handed to it for the marks.
void TFormConcCartao::MontaPaginaConciliar()
{
    auto *v = new QVBoxLayout(TabSheetConciliar);
    QGridLayout *grade = nullptr;
    GroupBoxFiltro = GrupoFiltro(TabSheetConciliar, "GroupBoxFiltro", grade);
    Filtro.Monta(GroupBoxFiltro, grade, 0, QString(),
                 {QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Vencimento")}, 1, "Documento");
    TLayoutFiltros l(GroupBoxFiltro, grade);
    // The position chosen is what travels, not the text: OrdemConcCartao gets it for the list and
    // the report gets it as P_CLASSIF. Changing the order of the options changes the meaning of
    // both.
    ComboOrdem = l.Combo(3, 0, "ComboOrdem", "Ordenação", OrdensConcCartao());
    // FiltroLista tests for position 1 to ask for "Factory", and the report receives the same
    // position as P_TIPO, so these two texts cannot change places alone.
    ComboTipo =
        l.Combo(3, 2, "ComboTipo", "Tipo", {QStringLiteral("Cartão"), QStringLiteral("Factory")});
    bbSelecionar = BotaoSelecionar(GroupBoxFiltro, grade, 3, 6, "bbSelecionar",
                                   [this] { SelecionaDocumentos(); });
    v->addWidget(GroupBoxFiltro);

    CriaListaDocumentos(this, "QueryDoc", "DsDoc", QueryDoc, DsDoc);
    // Covers a row that is posted while the cursor is still in a fee column, without a column exit
    // first. DBGrid1 is read when a row is posted, not now, which is why this can be set before
    // the grid is created.
    QueryDoc->BeforePost = [this](TDataSet &) {
        if (TField *campo = DBGrid1->SelectedField())
            CalculaTaxa(campo->FieldName());
    };
    DBGrid1 = new TDBGrid(TabSheetConciliar);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsDoc);
    AdicionaColunasBaixa(DBGrid1, ColunasPendentes());
    DBGrid1->OnColExit = [this](QObject *) { DBGrid1ColExit(); };
    DBGrid1->OnKeyPress = [this](QObject *s, QChar &key) { DBGrid1KeyPress(s, key); };
    GradeDoc = TGridCustomizado::Create(DBGrid1);
    GradeDoc->DefinirColunaMarcacao(DBGrid1->Columns().Items(0));
    GradeDoc->DefinirBusca(QStringLiteral("Busca de Documentos"),
                           QStringLiteral("Documento não encontrado."));
    // A marked document gets the server's date as payment and settlement date, and an unmarked one
    // loses both, even if they were typed by hand. The date is read at the moment of marking, so
    // it is the one of the latest selection.
    GradeDoc->AoMarcar = [this](TDataSet &d, bool marcado) {
        for (const char *campo : {"docdpag", "docdbai"}) {
            TField &f = d.FieldByName(QString::fromLatin1(campo));
            if (marcado)
                f.SetAsDate(hoje_);
            else
                f.Clear();
        }
    };
    // The field that changed is ignored: AtualizaPaineis reads the totals again and rewrites the
    // three counters.
    GradeDoc->OnTotaisAlterados = [this](const TCatalogoCampo &) { AtualizaPaineis(); };
    v->addWidget(DBGrid1, 1);

    StatusDoc = new TStatusBar(TabSheetConciliar);
    StatusDoc->SetName(QStringLiteral("StatusDoc"));
    // Captions and values alternate, so the values sit in panels 1, 3 and 5, the positions
    // AtualizaPaineis writes to. A panel inserted between them would shift those positions.
    for (const char *texto : {"Qt Doc", "0", "Valor Total Doc", "0,00", "Valor Liquido", "0,00"}) {
        TStatusPanel &p = StatusDoc->Panels().Add();
        p.SetText(QString::fromUtf8(texto));
        p.SetWidth(110);
    }
    v->addWidget(StatusDoc);

    GroupBoxConciliacao = new TGroupBox(QStringLiteral("Dados de Conciliação"), TabSheetConciliar);
    GroupBoxConciliacao->setObjectName(QStringLiteral("GroupBoxConciliacao"));
    auto *gc = new QGridLayout(GroupBoxConciliacao);
    TLayoutFiltros lc(GroupBoxConciliacao, gc);
    lc.Codigo(0, 0, "Caixa", "EditCxCod", EditCxCod, "EditCxDes", EditCxDes, "bbCx", bbCx);
    bbConciliar = new TBitBtn(QStringLiteral("Conciliar"), GroupBoxConciliacao);
    bbConciliar->SetName(QStringLiteral("bbConciliar"));
    bbConciliar->OnClick = [this](QObject *s) { bbConciliarClick(s); };
    bbImprimir = new TBitBtn(QStringLiteral("&Imprimir"), GroupBoxConciliacao);
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    // The request is built at the click, from the boxes as they stand then. If a filter was
    // changed after the last "Selecionar", the print follows the boxes and not the rows on the
    // screen.
    bbImprimir->OnClick = [this](QObject *) { Relatorio(false).Gerar(frVisualizar); };
    gc->addWidget(bbConciliar, 0, 4);
    gc->addWidget(bbImprimir, 0, 5);
    LabelF5 = new TLabel(QStringLiteral("(F5) para aplicar automaticamente a data de pagamento "
                                        "para todos os títulos selecionados."),
                         GroupBoxConciliacao);
    LabelF5->SetName(QStringLiteral("LabelF5"));
    gc->addWidget(LabelF5, 1, 0, 1, 6);
    v->addWidget(GroupBoxConciliacao);
}

// Follows the same assembly as the pending page, but without marks, totals or fee handlers, so
// nothing here reacts to a column being left.
void TFormConcCartao::MontaPaginaConciliados()
{
    auto *v = new QVBoxLayout(TabSheetConciliados);
    QGridLayout *grade = nullptr;
    GroupBoxFiltroConc = GrupoFiltro(TabSheetConciliados, "GroupBoxFiltroConc", grade);
    // The reconciliation date exists as a third kind on this page alone. FiltroLista passes the
    // position in the date box as TipoData, so a new kind belongs at the end to keep the meaning
    // of the first ones.
    FiltroConc.Monta(GroupBoxFiltroConc, grade, 0, QStringLiteral("Conc"),
                     {QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Vencimento"),
                      QStringLiteral("Dt.Conciliação")},
                     2, "Documento");
    TLayoutFiltros l(GroupBoxFiltroConc, grade);
    // The settlement account and the employee below are read by FiltroLista and Relatorio just
    // when they work for the reconciled page.
    l.Codigo(3, 0, "Caixa da Baixa", "EditCxBaixaCod", EditCxBaixaCod, "EditCxBaixaDes",
             EditCxBaixaDes, "bbCxBaixa", bbCxBaixa);
    l.Codigo(3, 4, "Funcionário da Baixa", "EditFunCod", EditFunCod, "EditFunDes", EditFunDes,
             "bbFun", bbFun);
    ComboOrdemConc = l.Combo(4, 0, "ComboOrdemConc", "Ordenação", OrdensConcCartao());
    bbSelecionarConc = BotaoSelecionar(GroupBoxFiltroConc, grade, 4, 6, "bbSelecionarConc",
                                       [this] { SelecionaConciliados(); });
    v->addWidget(GroupBoxFiltroConc);

    CriaListaDocumentos(this, "QueryDocConc", "DsDocConc", QueryDocConc, DsDocConc);
    DBGrid2 = new TDBGrid(TabSheetConciliados);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataSource(DsDocConc);
    AdicionaColunasBaixa(DBGrid2, ColunasConciliados());
    // Nothing is marked here: every title searches.
    GradeDocConc = TGridCustomizado::Create(DBGrid2);
    GradeDocConc->DefinirBusca(QStringLiteral("Busca de Documentos"),
                               QStringLiteral("Documento não encontrado."));
    v->addWidget(DBGrid2, 1);
    auto *botoes = new QHBoxLayout;
    bbImprimirConc = new TBitBtn(QStringLiteral("&Imprimir"), TabSheetConciliados);
    bbImprimirConc->SetName(QStringLiteral("bbImprimirConc"));
    bbImprimirConc->OnClick = [this](QObject *) { Relatorio(true).Gerar(frVisualizar); };
    botoes->addStretch(1);
    botoes->addWidget(bbImprimirConc);
    v->addLayout(botoes);
}

// Connects the code boxes to their searches. They already exist, since the constructor built the
// screen. In every pair of statements the first finds the description of a typed code and the
// second feeds the listing, with :0 as the code or the text searched.
void TFormConcCartao::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    InstalaTratadorErros();
    const QString parPorCodigo =
        QStringLiteral("select pardes as Descrição from par where parcod=:0");
    const QString parListagem = QStringLiteral(
        "select parcod as Código,pardes as Razão, parfan as Fantasia, parcnpjcpf as CNPJCPF from "
        "par where pardes like :0 order by Razão;");
    Filtro.Liga(parPorCodigo, parListagem, SQLListagemTiposCobranca());
    FiltroConc.Liga(parPorCodigo, parListagem, SQLListagemTiposCobranca());
    // The condition on 'BANCO' stands in both statements, so that a typed code and a choice from
    // the listing obey the same limit: another kind of account gives no description either way.
    TCriadorLookup::Create(EditCxCod, {EditCxDes}, bbCx,
                           ConsultasLookup(QStringLiteral("select cxdes from cx where cxcod=:0 "
                                                          "and cxtipo = 'BANCO'"),
                                           QStringLiteral("select cxcod,cxdes from cx where "
                                                          "cxdes like :0 and cxtipo = 'BANCO' "
                                                          "order by cxdes")));
    // As a filter this box accepts any kind of account, unlike the one that receives the
    // reconciliation.
    TCriadorLookup::Create(
        EditCxBaixaCod, {EditCxBaixaDes}, bbCxBaixa,
        ConsultasLookup(QStringLiteral("select cxdes from cx where cxcod=:0"),
                        QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by "
                                       "cxdes")));
    // The employee's code is kept in fun and the name in par, hence the join in both statements.
    TCriadorLookup::Create(
        EditFunCod, {EditFunDes}, bbFun,
        ConsultasLookup(QStringLiteral("select pardes as Nome from fun join par on funparcod =:0 "
                                       "and funparcod=parcod"),
                        QStringLiteral("select funparcod as Código, pardes as Descrição from fun "
                                       "join par on pardes like :0 and funparcod=parcod order by "
                                       "Descrição")));
}

// Leaves the screen ready but does not run the selection: the lists are filled when the user asks.
// The date comes from the server, so a wrong clock on the workstation affects neither the default
// filter dates nor the dates given by marking.
void TFormConcCartao::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    PageControl1->SetActivePage(TabSheetConciliar);
    hoje_ = DataHoraServidor().date();
    Filtro.DefineDatas(hoje_);
    FiltroConc.DefineDatas(hoje_);
    PreencheCaixaUsuario(EditCxCod, EditCxDes);
    // "Conciliar" needs an open list with rows. SelecionaDocumentos repeats the test after each
    // selection.
    bbConciliar->setEnabled(QueryDoc->Active() && !QueryDoc->IsEmpty());
}

// Escape and F5 are consumed here: the key is set to 0 and the base class is not called, so
// neither gets a second treatment there. AplicaDatas itself leaves when the pending list is closed
// or empty.
void TFormConcCartao::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        SaidaTelaBaixa(this, QueryDoc);
        return;
    }
    if (key == VK_F5) {
        key = 0;
        AplicaDatas();
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// Needs an open query, since it goes through its fields by position, and is therefore called after
// each Open. The formats apply to both lists; what follows the early return works on DBGrid1 and
// GradeDoc and makes sense for QueryDoc alone.
void TFormConcCartao::PreparaCampos(TQuery &q, bool pendentes)
{
    RotulaCamposBaixa(q, pendentes ? ColunasPendentes() : ColunasConciliados());
    for (int i = 0; i < q.FieldCount(); ++i) {
        TField &f = q.Fields(i);
        const QString nome = f.FieldName();
        // The fields are opened for writing because the code itself fills some of them, such as
        // the fee in CalculaTaxa. What the clerk may type is limited further down, column by
        // column in the grid.
        f.SetReadOnly(false);
        if (CampoValor(nome))
            f.SetDisplayFormat(QStringLiteral("#,#00.00")).SetEditFormat(QStringLiteral("0.00"));
        else if (nome == QStringLiteral("doctaxacartao"))
            f.SetDisplayFormat(QStringLiteral("#,##0.00##"))
                .SetEditFormat(QStringLiteral("0.####"));
        else if (CampoData(nome))
            f.SetDisplayFormat(QStringLiteral("dd/mm/yyyy"))
                .SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    }
    if (!pendentes)
        return;
    // Column and list entry share the index i, so the grid must not have more columns than
    // ColunasPendentes, or at(i) would run past its end.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn *c = DBGrid1->Columns().Items(i);
        const QString campo = c->FieldName();
        c->SetReadOnly(!ColunasPendentes().at(i).editavel);
        // White points out the fee, net value and date columns. Others, such as "docv" or
        // "docdvenc", accept typing too but keep their colour.
        if (campo == QStringLiteral("doctaxacartao") || campo == QStringLiteral("vltaxa") ||
            campo == QStringLiteral("vlliq") || campo == QStringLiteral("docdpag") ||
            campo == QStringLiteral("docdbai"))
            c->SetColor(clWhite);
    }
    // AtualizaPaineis asks for totals by these three names, so a name changed here has to change
    // there.
    GradeDoc->AdicionarTotal(q.FieldByName(QStringLiteral("doccod")), 1);
    GradeDoc->AdicionarTotal(q.FieldByName(QStringLiteral("docv")), 0);
    GradeDoc->AdicionarTotal(q.FieldByName(QStringLiteral("vlliq")), 0);
}

void TFormConcCartao::SelecionaDocumentos()
{
    // The filter is built before the query is touched: a code refused by FiltroLista leaves this
    // method at once, and the list on the screen stays as it was.
    const TConsultaRelatorio consulta = ConsultaConcCartao(FiltroLista(false));
    QueryDoc->Close();
    QueryDoc->SQL().SetText(consulta.Sql(OrdemConcCartao(ComboOrdem->ItemIndex())));
    if (!consulta.Valores().isEmpty())
        QueryDoc->Params().SetValues(VarArrayOf(consulta.Valores()));
    // Renewed with every selection, so a screen left open past midnight marks with the new day
    // once the list is read again.
    hoje_ = DataHoraServidor().date();
    QueryDoc->Open();
    PreparaCampos(*QueryDoc, true);
    QueryDoc->First();
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QString());
    // The new rows start without marks, so the sums of the previous list must not remain in the
    // counters.
    GradeDoc->ZerarTotais();
    bbConciliar->setEnabled(!QueryDoc->IsEmpty());
}

// Works like SelecionaDocumentos with the other page's filters and query. It touches neither hoje_
// nor the counters, which belong to the pending list.
void TFormConcCartao::SelecionaConciliados()
{
    const TConsultaRelatorio consulta = ConsultaConcCartao(FiltroLista(true));
    QueryDocConc->Close();
    QueryDocConc->SQL().SetText(consulta.Sql(OrdemConcCartao(ComboOrdemConc->ItemIndex())));
    if (!consulta.Valores().isEmpty())
        QueryDocConc->Params().SetValues(VarArrayOf(consulta.Valores()));
    QueryDocConc->Open();
    PreparaCampos(*QueryDocConc, false);
    QueryDocConc->First();
}

namespace {

// A typed code: none when empty (nor, unless `zeroFiltra`, when 0); "Código inválido: …" for a
// text that is not a whole number.
std::optional<qint64> CodigoDigitado(const QString &texto, bool zeroFiltra)
{
    // A box holding just spaces counts as empty.
    if (texto.trimmed().isEmpty())
        return std::nullopt;
    const qint64 codigo = CodigoLongoFiltroConsulta(texto);
    // With "0" typed, the client box gives no filter at all, while the charge type box gives the
    // value 0. The caller must therefore test whether the optional is filled and not whether the
    // code is zero.
    if (codigo == 0 && !zeroFiltra)
        return std::nullopt;
    return codigo;
}

} // namespace

// Gathers the boxes without changing anything on the screen. Company and kind are filled for the
// pending page, settlement account and employee for the reconciled one; on the other page these
// members keep the defaults of TFiltroConcCartao.
TFiltroConcCartao TFormConcCartao::FiltroLista(bool conciliados) const
{
    const TFiltroTitulos &t = conciliados ? FiltroConc : Filtro;
    TFiltroConcCartao f;
    f.Conciliados = conciliados;
    if (!conciliados) {
        f.Empresa = Sessao.CodigoEmpresa;
        f.Factory = ComboTipo->ItemIndex() == 1;
    }
    // The two dates are passed along even when any date is accepted, so the flag has to be looked
    // at before they are used.
    f.QualquerData = t.CheckQData->Checked();
    f.TipoData = t.ComboData->ItemIndex();
    f.De = t.DTP1->Date();
    f.Ate = t.DTP2->Date();
    f.NotaFiscal = t.EditNF->Text();
    f.Documento = t.EditDoc->Text();
    // A client or group of 0 filters nothing, as an empty box; the other codes as typed.
    f.Cliente = CodigoDigitado(t.EditCliCod->Text(), false);
    f.GrupoCliente = CodigoDigitado(t.EditGCCod->Text(), false);
    f.TipoCobranca = CodigoDigitado(t.EditTCCod->Text(), true);
    if (conciliados) {
        f.CaixaBaixa = CodigoDigitado(EditCxBaixaCod->Text(), true);
        f.FuncionarioBaixa = CodigoDigitado(EditFunCod->Text(), true);
    }
    return f;
}

// Runs whenever GradeDoc reports changed totals. The document count has no decimals, the two
// amounts have two.
void TFormConcCartao::AtualizaPaineis()
{
    const TCatalogoCampo totais(GradeDoc->Totais());
    StatusDoc->Panels()[1].SetText(
        FormatFloat(QStringLiteral("0"), totais.Total(QStringLiteral("doccod"))));
    StatusDoc->Panels()[3].SetText(
        FormatFloat(QStringLiteral("#,#0.00"), totais.Total(QStringLiteral("docv"))));
    StatusDoc->Panels()[5].SetText(
        FormatFloat(QStringLiteral("#,#0.00"), totais.Total(QStringLiteral("vlliq"))));
}

// Rate, fee and net value depend on one another. The column being left is taken as the one that
// counts: leaving "vlliq", for example, sends "docv" and the net value to TaxaPeloLiquido, and its
// result rewrites the three fields together. Leaving any other column changes nothing.
void TFormConcCartao::CalculaTaxa(const QString &coluna)
{
    if (!QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    TTaxaCartao t;
    const double valor = QueryDoc->FieldByName(QStringLiteral("docv")).AsFloat();
    if (coluna == QStringLiteral("doctaxacartao"))
        t = TaxaPeloPercentual(valor,
                               QueryDoc->FieldByName(QStringLiteral("doctaxacartao")).AsFloat());
    else if (coluna == QStringLiteral("vltaxa"))
        t = TaxaPeloValor(valor, QueryDoc->FieldByName(QStringLiteral("vltaxa")).AsFloat());
    else if (coluna == QStringLiteral("vlliq"))
        t = TaxaPeloLiquido(valor, QueryDoc->FieldByName(QStringLiteral("vlliq")).AsFloat());
    else
        return;
    // When the call comes from BeforePost the row is already in edit, and the Post under way will
    // store the values; a Post here would start BeforePost over again. From a row merely being
    // browsed, this method opens and closes the edit itself.
    const bool editando = QueryDoc->State() == dsEdit;
    if (!editando)
        QueryDoc->Edit();
    QueryDoc->FieldByName(QStringLiteral("doctaxacartao")).SetAsFloat(t.Percentual);
    QueryDoc->FieldByName(QStringLiteral("vltaxa")).SetAsFloat(t.Taxa);
    QueryDoc->FieldByName(QStringLiteral("vlliq")).SetAsFloat(t.Liquido);
    if (!editando)
        QueryDoc->Post();
}

// The order is calculate, post, then add up: the totals must see the corrected values. If the row
// was in edit, CalculaTaxa leaves it so, and the Post below closes it.
void TFormConcCartao::DBGrid1ColExit()
{
    if (!QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    if (TField *campo = DBGrid1->SelectedField())
        CalculaTaxa(campo->FieldName());
    // The totals follow the corrected row, which keeps its place.
    if (QueryDoc->State() == dsEdit)
        QueryDoc->Post();
    GradeDoc->RecalcularTotais();
}

// Enter moves along the columns. Since the form holds the grid's key event, the other keys have to
// be handed to GradeDoc here or its own key handling would not receive them.
void TFormConcCartao::DBGrid1KeyPress(QObject *sender, QChar &key)
{
    if (key == QChar(u'\r')) {
        AvancaColunaGrid(DBGrid1, key);
        return;
    }
    GradeDoc->GridKeyPress(sender, key);
}

// Both dates are asked before any row changes, so giving up at the second question leaves the list
// untouched. The answers replace the dates that marking had filled in.
void TFormConcCartao::AplicaDatas()
{
    if (!QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    QDate pagamento, baixa;
    if (!PerguntaData(QStringLiteral("Informe a data de concilição (dd/mm/yyyy)."), pagamento) ||
        !PerguntaData(QStringLiteral("Informe a data da baixa (dd/mm/yyyy)."), baixa))
        return;
    // An open correction is closed first, so the walk over the marked rows does not begin with one
    // still in edit.
    if (QueryDoc->State() == dsEdit)
        QueryDoc->Post();
    PercorreMarcados(*GradeDoc, [&](TDataSet &d) {
        d.Edit();
        d.FieldByName(QStringLiteral("docdpag")).SetAsDate(pagamento);
        d.FieldByName(QStringLiteral("docdbai")).SetAsDate(baixa);
        d.Post();
    });
}

// Goes from checks to a copy of the marked rows, then to the question and the reconciliation. A
// missing account or an empty selection returns with the list intact; from the question on, each
// way out reads the list again, which discards marks and corrections.
void TFormConcCartao::bbConciliarClick(QObject *)
{
    if (!QueryDoc->Active())
        return;
    // Stores what is still being typed, so that the values copied below are the ones the clerk
    // sees.
    if (QueryDoc->State() == dsEdit)
        QueryDoc->Post();
    // An empty box and a text that is not a number both become 0 and lead to the same message.
    const int caixa = EditCxCod->Text().trimmed().toInt();
    if (caixa == 0) {
        MostraMensagem(QStringLiteral("Informe o Caixa."), MENS_ADVERTENCIA);
        if (EditCxCod->isEnabled())
            EditCxCod->SetFocus();
        return;
    }
    QList<TDocumentoConciliacao> documentos;
    // The values are copied out of the dataset, so ConciliaDocumentos works on its own list and
    // does not depend on the grid's current row.
    PercorreMarcados(*GradeDoc, [&documentos](TDataSet &d) {
        TDocumentoConciliacao c;
        c.Documento = d.FieldByName(QStringLiteral("doccod")).AsInteger();
        c.Numero = d.FieldByName(QStringLiteral("docnum")).AsString();
        c.Valor = d.FieldByName(QStringLiteral("docv")).AsFloat();
        c.Percentual = d.FieldByName(QStringLiteral("doctaxacartao")).AsFloat();
        c.Taxa = d.FieldByName(QStringLiteral("vltaxa")).AsFloat();
        // An empty date is not read; the member keeps its default, which lets the receiver tell a
        // missing date from a typed one. The due date is treated alike.
        if (!d.FieldByName(QStringLiteral("docdpag")).IsNull())
            c.DataPagamento = d.FieldByName(QStringLiteral("docdpag")).AsDate();
        if (!d.FieldByName(QStringLiteral("docdvenc")).IsNull())
            c.DataVencimento = d.FieldByName(QStringLiteral("docdvenc")).AsDate();
        c.TipoCobranca = d.FieldByName(QStringLiteral("doctccod")).AsInteger();
        c.Cliente = d.FieldByName(QStringLiteral("docdevparcod")).AsInteger();
        documentos << c;
    });
    if (documentos.isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione ao menos um Título."), MENS_INFORMACAO);
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja Conciliar os documentos selecionados?"),
                       MENS_CONFIRMACAO) != mrYes) {
        SelecionaDocumentos();
        return;
    }
    // An abort ends in silence, any other error with its text. EAbort must be caught first because
    // it is itself an Exception. In both cases the list is read again, before the message, so that
    // the user decides on what the database holds.
    try {
        ConciliaDocumentos(documentos, caixa);
    } catch (const EAbort &) {
        SelecionaDocumentos();
        return;
    } catch (const Exception &e) {
        SelecionaDocumentos();
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    SelecionaDocumentos();
}

// Each page has its own report, but both start from the common parameters of their filter group.
// The account and employee codes go as trimmed text, without the whole-number check that
// FiltroLista makes.
TRelatorioVisualizador TFormConcCartao::Relatorio(bool conciliados) const
{
    TRelatorioVisualizador r(conciliados ? QStringLiteral("ov_ext_conc_cartao_conciliado")
                                         : QStringLiteral("ov_ext_conc_cartao_nao_conciliado"));
    (conciliados ? FiltroConc : Filtro).ParametrosRelatorio(r, Sessao.CodigoEmpresa);
    if (conciliados) {
        r.AdicionarParametro(QStringLiteral("P_FUNBAIXA"), EditFunCod->Text().trimmed());
        r.AdicionarParametro(QStringLiteral("P_CXBAIXA"), EditCxBaixaCod->Text().trimmed());
    }
    r.AdicionarParametroInteiro(QStringLiteral("P_CLASSIF"),
                                (conciliados ? ComboOrdemConc : ComboOrdem)->ItemIndex());
    // The pending page's kind (0 "Cartão", 1 "Factory"), so that its print lists what it lists.
    if (!conciliados)
        r.AdicionarParametroInteiro(QStringLiteral("P_TIPO"), ComboTipo->ItemIndex());
    return r;
}
