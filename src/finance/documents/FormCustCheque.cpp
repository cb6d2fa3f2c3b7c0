/*
 * Lists one company's open cheques, lets the user tick and complete them, and hands the ticked
 * rows to TServicoCustodia for custody. MontaTela builds the controls first, since the form
 * events, lookups and marking logic all work on them. SelecionaDocumentos fills QueryDoc from
 * SQLDocumentos plus the filters. The ticks live in its "check" column, while marcacao_ keeps the
 * running totals that the status bar shows. tbGravarClick narrows the dataset to the ticked rows,
 * has ValidaCustodia check them, copies them into records and, after a successful write, selects
 * again.
 */
#include "finance/documents/FormCustCheque.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/rules/RegrasNegocio.h"
#include "core/system/Ajuda.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/documents/ServicoCustodia.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/GradeBaixa.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so a closed screen leaves no
// dangling address here.
QPointer<TFormCustCheque> FormCustCheque;

namespace {

// The grid "Documentos a Baixar" in its order; the typed columns are white.
const QList<TColunaGradeBaixa> &ColunasCustodia()
{
    // The field names must match the columns that SQLDocumentos returns, aliases such as "cob" and
    // "conta" included. "check" has to stay first: SelecionaDocumentos resets the title of column
    // 0 and ConfiguraGrade puts the selection on it.
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", true},
        {"doctipo", "Tipo", false},
        {"docdlan", "Dt.Emissão", false},
        {"docdvenc", "Dt.Venc", false},
        {"pardes", "Parceiro", false},
        {"cob", "Cob", false},
        {"doc_notafiscal", "N.Fiscal", true},
        {"docv", "Valor", false},
        {"docdescb", "Desc.B", true},
        {"docjurosb", "Juros.B", true},
        {"valor_pag", "valor_pag", true},
        {"docdpag", "Dt.Pag", true},
        {"dias_atraso", "Dias.Atraso", false},
        {"docnum", "Doc/Cheque", true},
        {"docbancod", "Cod.Banco", true},
        {"banco", "Banco", false},
        {"docag", "Agência", true},
        {"doccc", "C.Corr", true},
        {"doc_conta_id", "Cod.Conta", true},
        {"conta", "Conta", false},
        {"doctccod", "Cod.Cob", true},
        {"cobranca", "Cobrança", false},
        {"doc_cc_id", "Centro de Custo", true},
        {"centro_custo", ".", false},
        {"docobs", "Obs", false},
        {"doccod", "Cod.Doc", false},
        {"docsta", "Sta", false},
        {"docdsta", "Dt.Sta", false},
        {"docdesc", "Desc", false},
        {"docjuros", "Juros", false},
        {"docdbai", "Dt.Baixa", false},
        {"docdevparcod", "Cod.Parceiro", false},
        {"docfunparcod", "Cod.Func", false},
    };
    return colunas;
}

// The server's day, as the payment date of a cheque ticked by itself.
QDateTime DiaServidor()
{
    // The time is cut to midnight, so a cheque ticked by itself gets a plain day as its payment
    // date.
    return QDateTime(DataHoraServidor().date(), QTime(0, 0));
}

// The share of a value in percent is above 10 (a value of 0 has none).
bool Excede10PorCento(double parte, double valor)
{
    // The test on the value comes first and keeps the division away from zero. A negative value
    // also counts as not exceeding.
    return valor > 0 && parte * 100.0 / valor > 10.0;
}

} // namespace

// The buttons come back through the reference parameters, and the caller must connect save, select
// and exit itself. Only the help button is connected here, because it needs nothing from the
// screen.
TToolBar *NovaBarraCustodia(QWidget *tela, const QString &gravar, TToolButton *&tbGravar,
                            TToolButton *&selecionar, TToolButton *&ajuda, TToolButton *&sair)
{
    auto *barra = new TToolBar(tela);
    barra->SetName(QStringLiteral("ToolBar1"));
    barra->SetShowCaptions(true);
    barra->SetButtonWidth(70);
    barra->SetButtonHeight(36);
    tbGravar = barra->AddButton(QStringLiteral("tbGravar"), gravar);
    tbGravar->setToolTip(QStringLiteral("Baixa Parcelas Efetivadas"));
    selecionar = barra->AddButton(QStringLiteral("ToolButton3"), QStringLiteral("&Selecionar"));
    ajuda = barra->AddButton(QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    sair = barra->AddButton(QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    // Saving starts disabled; on this screen ConfiguraGrade enables it once the dataset has rows.
    tbGravar->setEnabled(false);
    ajuda->OnClick = [](QObject *) { AbreAjuda(54); };
    return barra;
}

TFormCustCheque::TFormCustCheque(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCustCheque"));
    SetCaption(QStringLiteral("Custodia de Cheque"));
    resize(1150, 680);
    // With key preview the form receives keys before the focused control, which lets FormKeyDown
    // handle Esc wherever the focus is.
    SetKeyPreview(true);
    MontaTela();
}

TFormCustCheque::~TFormCustCheque() = default;

// The order of creation matters in the documents group: the dataset comes first, then the grid
// bound to it, then GradeDoc over the grid, and last marcacao_, which needs all of them and the
// progress bar.
void TFormCustCheque::MontaTela()
{
    ToolBar1 =
        NovaBarraCustodia(this, QStringLiteral("&Gravar"), tbGravar, ToolButton3, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    tbGravar->OnClick = [this](QObject *s) { tbGravarClick(s); };
    ToolButton3->OnClick = [this](QObject *) { SelecionaDocumentos(); };
    tbSair->OnClick = [this](QObject *) { Close(); };

    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(QStringLiteral("CUSTODIA DE CHEQUE [v17.07.26.1]"));
    PanelTitulo->setMinimumHeight(26);
    AdicionaBarraTopo(PanelTitulo);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);

    GroupBoxFiltro = new TGroupBox(QStringLiteral("Filtro"), Cliente());
    GroupBoxFiltro->SetName(QStringLiteral("GroupBoxFiltro"));
    auto *filtros = new QGridLayout(GroupBoxFiltro);
    TLayoutFiltros f(GroupBoxFiltro, filtros);
    // The position of the items counts: SelecionaDocumentos filters by due date when index 1 is
    // chosen and by entry date for any other index.
    ComboData = f.Combo(0, 0, "ComboData", "Data", {"Dt. Lançamento", "Dt. Vencimento"});
    ComboData->SetItemIndex(0);
    DTPVenc1 = f.Data(0, 2, "DTPVenc1", "De");
    DTPVenc2 = f.Data(0, 4, "DTPVenc2", "Até");
    CheckQData = f.Check(0, 6, "CheckQData", "Qualquer Data");
    f.Codigo(1, 0, "Tipo de cobrança", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC",
             bbTC);
    EditTCCod->SetMaxLength(3);
    EditNF = f.Edit(1, 4, "EditNF", "N.Fiscal");
    EditDoc = f.Edit(1, 6, "EditDoc", "Doc/Cheque");
    f.Codigo(2, 0, "Devedor", "EditDev", EditDev, "EditDevDes", EditDevDes, "bbDev", bbDev);
    Editnn = f.Edit(2, 4, "Editnn", "N.Número");
    f.Codigo(3, 0, "Grupo de Cliente", "EditGrupo", EditGrupo, "EditGrupoDes", EditGrupoDes,
             "bbGrupo", bbGrupo);
    filtros->setColumnStretch(3, 1);
    v->addWidget(GroupBoxFiltro);

    GroupBoxBaixa = new TGroupBox(QStringLiteral("Dados da Baixa"), Cliente());
    GroupBoxBaixa->SetName(QStringLiteral("GroupBoxBaixa"));
    auto *baixa = new QGridLayout(GroupBoxBaixa);
    TLayoutFiltros b(GroupBoxBaixa, baixa);
    b.Codigo(0, 0, "Caixa", "EditCxCod", EditCxCod, "EditCxDes", EditCxDes, "bbCx", bbCx);
    bbCx->setToolTip(QStringLiteral("Listagem de Caixas"));
    CheckAgrupLanc = b.Check(0, 4, "CheckAgrupLanc", "Agrupa Lançamento");
    CheckOutrasCob = b.Check(0, 6, "CheckOutrasCob", "Permite Agrupamento com Cobranças Distintas");
    baixa->setColumnStretch(3, 1);
    v->addWidget(GroupBoxBaixa);

    GroupBoxDocumentos = new TGroupBox(QStringLiteral("Documentos a Baixar"), Cliente());
    GroupBoxDocumentos->SetName(QStringLiteral("GroupBoxDocumentos"));
    auto *docs = new QVBoxLayout(GroupBoxDocumentos);
    CriaListaDocumentos(this, "QueryDoc", "DsDoc", QueryDoc, DsDoc);
    // The condition that is never true gives the query a valid statement that lists no cheque
    // before the first selection. It can simply be appended because SQLDocumentos ends inside its
    // where clause.
    QueryDoc->SQL().SetText(SQLDocumentos() + QStringLiteral(" and 1 = 0"));
    DBGrid1 = new TDBGrid(GroupBoxDocumentos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsDoc);
    AdicionaColunasBaixa(DBGrid1, ColunasCustodia());
    // The debtor's name would otherwise take the grid's width.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
        if (DBGrid1->Columns().Items(i)->FieldName() == QStringLiteral("pardes"))
            DBGrid1->Columns().Items(i)->SetWidth(200);
    docs->addWidget(DBGrid1, 1);
    GradeDoc = new TGradeBaixa(DBGrid1, this, TRegraBaixa::Navegador);
    // Any active account, of whatever kind.
    GradeDoc->SetTipoConta(QString());
    GradeDoc->SetCampoMarcacao(QStringLiteral("check"));
    GradeDoc->SetBarraStatus(StatusBar1);
    // The grid reports the difference in a ticked row's paid amount, so the total is adjusted by
    // it without another pass over the rows. The callback reads marcacao_ only when it fires,
    // which is why it may be set before that object is created below.
    GradeDoc->OnValorPagMarcadoAlterado = [this](double diferenca) {
        marcacao_->AjustaPago(diferenca);
        AtualizaTotais();
    };
    DBGrid1->OnDblClick = [this](QObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    Prgss = new TProgressBar(GroupBoxDocumentos);
    Prgss->SetName(QStringLiteral("Prgss"));
    // The bar shows only while DBGrid1TitleClick ticks or unticks all the rows.
    Prgss->setVisible(false);
    docs->addWidget(Prgss);
    // Built after the dataset, the grid helper and the progress bar because it is given all three.
    // FormCreate, the selection and both click handlers use it without testing it for null.
    marcacao_ = std::make_unique<TMarcacaoBaixa>(*QueryDoc, *GradeDoc, Prgss);
    StatusLanc = NovaBarraTotaisBaixa(GroupBoxDocumentos);
    docs->addWidget(StatusLanc);
    v->addWidget(GroupBoxDocumentos, 1);
}

// The text ends inside the where clause, so callers add further conditions starting with "and",
// and then the order. The inner join with tc keeps only collection types marked 'CH', while the
// left joins keep cheques that have no bank, account, cost centre or client group. "check" starts
// as a blank and becomes X when ticked. Null discounts and interest arrive as 0, ready for the
// percentage tests. The filters rely on the aliases d and g, so renaming one here breaks
// SelecionaDocumentos.
QString TFormCustCheque::SQLDocumentos()
{
    return QStringLiteral(
               "select cast(' ' as varchar(1)) as \"check\", d.docdevparcod, p.pardes, d.doccod, "
               "d.doctipo, d.docsta, d.docdvenc, d.docv, d.docnum, d.doctccod, d.docbancod, "
               "cast(coalesce(d.docdescb, 0) as numeric(15,2)) as docdescb, "
               "cast(coalesce(d.docjurosb, 0) as numeric(15,2)) as docjurosb, d.docdesc, "
               "d.docjuros, d.docdpag, d.docdbai, d.docag, d.doccc, cast(d.docdlan as date) as "
               "docdlan, d.docdsta, d.docfunparcod, d.doc_conta_id, d.doc_cc_id, "
               "d.doc_notafiscal, cast(") +
           SQLValorPag(QStringLiteral("d")) +
           QStringLiteral(" as double precision) as valor_pag, d.doccustoddt, cast(left(d.docobs, "
                          "254) as varchar(254)) as docobs, ") +
           SQLDiasAtraso(QStringLiteral("d")) +
           QStringLiteral(
               " as dias_atraso, tc.tctdoc as cob, tc.tcdes as cobranca, ban.bandes as banco, "
               "conta.conta_descricao as conta, cc.cc_descricao as centro_custo, "
               "d.docempparcod from doc d join tc on tc.tccod = d.doctccod and tc.tctdoc = 'CH' "
               "left join par p on d.docdevparcod = p.parcod left join cli on cli.cliparcod = "
               "p.parcod left join cliente_grupo g on cli.cli_cg_codigo = g.cg_codigo left join "
               "ban on d.docbancod = ban.bancod left join conta on d.doc_conta_id = "
               "conta.conta_id left join centro_custo cc on d.doc_cc_id = cc.cc_id where "
               "d.doctipo in ('CRC','CRO') and d.docsta in ('LA') and d.docempparcod = :empresa");
}

void TFormCustCheque::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // The lookups need the edits and buttons that the constructor has already created through
    // MontaTela.
    CriaLookups();
    const TConfBaixa conf = LeConfBaixa();
    AcoplaChecksBaixa(CheckAgrupLanc, CheckOutrasCob, nullptr, conf.AgrupDocBaixa,
                      conf.PermiteAgrupCobDist);
    // The marking totals and the status bar are cleared together here and in SelecionaDocumentos,
    // so the figures shown always start in step with the ticks.
    marcacao_->Zera();
    ZeraTotaisBaixa(StatusLanc);
}

// Gives the statement for the control that asked, be it the code edit or its button. Kind 1 looks
// up the description of one code, with :0 as the code; any other kind lists the rows whose
// description is like :0. An unknown sender leaves sql as it was. Collection type and debtor come
// from SQLPesquisaCustodia, shared with the other custody screen.
void TFormCustCheque::RetornaSQLPesquisa(QObject *sender, int tipo, QString &sql) const
{
    const bool codigo = tipo == 1;
    if (sender == EditTCCod || sender == bbTC)
        sql = SQLPesquisaCustodia(QStringLiteral("tc"), tipo);
    else if (sender == EditCxCod || sender == bbCx)
        sql = codigo ? QStringLiteral("select cxdes from cx where cxcod=:0")
                     : QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by "
                                      "cxdes");
    else if (sender == EditDev || sender == bbDev)
        sql = SQLPesquisaCustodia(QStringLiteral("par"), tipo);
    else if (sender == EditGrupo || sender == bbGrupo)
        sql = codigo ? QStringLiteral("select cg_descricao from cliente_grupo where cg_codigo=:0")
                     : QStringLiteral("select cg_codigo,cg_descricao from cliente_grupo where "
                                      "cg_descricao like :0 order by cg_descricao");
}

// Any table name other than "tc" gets the debtor statements. Both collection type statements
// demand tctdoc='CH', matching the join in SQLDocumentos, so a code of another kind finds no
// description.
QString SQLPesquisaCustodia(const QString &tabela, int tipo)
{
    const bool codigo = tipo == 1;
    if (tabela == QStringLiteral("tc"))
        return codigo ? QStringLiteral("select tcdes from tc where tccod=:0 and tctdoc='CH' ")
                      : QStringLiteral("select tccod,tcdes from tc where tcdes like :0 and "
                                       "tctdoc='CH' order by tcdes ");
    return codigo ? QStringLiteral("select pardes as Descrição from par where parcod=:0")
                  : QStringLiteral("select parcod as Código,pardes as Razão, parfan as "
                                   "Fantasia, parcnpjcpf as CNPJCPF from par where pardes "
                                   "like :0 order by Razão;");
}

void TFormCustCheque::CriaLookups()
{
    // One callback serves the four lookups; RetornaSQLPesquisa tells them apart by the sender.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLPesquisa(s, tipo, texto);
    };
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, sql);
    TCriadorLookup::Create(EditCxCod, {EditCxDes}, bbCx, sql);
    TCriadorLookup::Create(EditDev, {EditDevDes}, bbDev, sql);
    TCriadorLookup::Create(EditGrupo, {EditGrupoDes}, bbGrupo, sql);
    TCompCtrl::Cria(EditTCCod)->AceitarNumeros();
    // The save turns this text into a number with toInt, which yields 0 for text that is not a
    // number, so letters are kept out while typing.
    TCompCtrl::Cria(EditCxCod)->AceitarNumeros();
}

void TFormCustCheque::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The day comes from the server, not from the workstation clock. Both ends of the period get
    // it, so a first selection covers a single day until the user widens it.
    const QDate hoje = DataHoraServidor().date();
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
    IniciaFormulario(this, DsDoc);
    // Runs here as well as after each selection, so the columns and the save button are set before
    // any cheque has been listed.
    ConfiguraGrade();
    PreencheCaixaUsuario(EditCxCod, EditCxDes);
    StatusBar1->Panels()[0].SetText(QStringLiteral("[F9] Atribuir mesmo valor para o campo"));
}

// Esc is taken over completely: the key is zeroed and the method returns before the base class
// could handle it too. SaidaTelaBaixa receives the dataset and deals with leaving the screen.
// Every other key goes on to the base class.
void TFormCustCheque::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        SaidaTelaBaixa(this, QueryDoc);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// Brings the grid and the save button into line with the dataset as it stands. FormShow calls it
// once and SelecionaDocumentos passes it along as a callback, so saving is possible only while an
// open dataset has rows.
void TFormCustCheque::ConfiguraGrade()
{
    PreparaGradeBaixa(*GradeDoc, ColunasCustodia());
    tbGravar->setEnabled(QueryDoc->Active() && !QueryDoc->IsEmpty());
    DBGrid1->SetSelectedIndex(0);
}

// Replaces the list with the cheques that meet the filters. It is also run after a successful
// save, so any ticks and typed values still in the list are dropped.
void TFormCustCheque::SelecionaDocumentos()
{
    // The old ticks and totals belong to rows that are about to be replaced, so they are cleared
    // before the query is opened again.
    marcacao_->Zera();
    ZeraTotaisBaixa(StatusLanc);
    // The title of the tick column remembers whether the last click ticked everything. An X left
    // over from the previous list would make the next click untick rows instead of ticking them.
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    TFiltroSelecao filtro;
    // "Qualquer Data" leaves the period out of the statement altogether, whatever the two date
    // pickers hold.
    if (!CheckQData->Checked())
        filtro.Periodo(ComboData->ItemIndex() == 1 ? QStringLiteral("d.docdvenc")
                                                   : QStringLiteral("d.docdlan"),
                       DTPVenc1->Date(), DTPVenc2->Date());
    filtro.CodigoOuZero(QStringLiteral("d.doctccod"), EditTCCod->Text().trimmed());
    filtro.Contem(QStringLiteral("d.doc_notafiscal"), EditNF->Text().trimmed());
    filtro.Contem(QStringLiteral("d.docnum"), EditDoc->Text().trimmed());
    filtro.CodigoOuZero(QStringLiteral("d.docdevparcod"), EditDev->Text().trimmed());
    filtro.CodigoOuZero(QStringLiteral("g.cg_codigo"), EditGrupo->Text().trimmed());
    // The filter travels with the statement because its conditions use parameters that must be
    // filled before opening. Cheques with the same due date and number fall back on doccod, which
    // keeps their order steady between selections.
    AbreDocumentosMarcacao(*QueryDoc,
                           SQLDocumentos() + filtro.SQL() +
                               QStringLiteral(" order by d.docdvenc, d.docnum, d.doccod"),
                           filtro, DBGrid1, [this] { ConfiguraGrade(); });
}

// Ticks or unticks the current row. An unticked row holds a blank in "check", hence the trim
// before it is compared with X.
void TFormCustCheque::DBGrid1DblClick(QObject *)
{
    if (!QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    // Only a cheque with an account and a cost centre is ticked (unticking is always allowed).
    const bool marcado =
        QueryDoc->FieldByName(QStringLiteral("check")).AsString().trimmed() == QStringLiteral("X");
    // The tests apply only on the way to a tick. A cost centre code of 0 or below counts as none,
    // and the row then stays unticked after the message.
    if (!marcado && marcacao_->PossuiConta() &&
        QueryDoc->FieldByName(QStringLiteral("doc_cc_id")).AsInteger() <= 0) {
        MostraMensagem(QStringLiteral("Esse documento não possui um Centro de Custo."),
                       MENS_ADVERTENCIA);
        return;
    }
    // The server's day is offered as payment date. The totals are redrawn only when AlternaLinha
    // reports that the row really changed.
    if (marcacao_->AlternaLinha(DiaServidor()))
        AtualizaTotais();
}

// A click on the tick column's title ticks or unticks every row; a click on any other title opens
// a search by that column.
void TFormCustCheque::DBGrid1TitleClick(TColumn *coluna)
{
    if (!coluna || !QueryDoc->Active())
        return;
    if (coluna->FieldName() != QStringLiteral("check")) {
        LocalizaPorColuna(coluna, QStringLiteral("Busca de Documentos"),
                          QStringLiteral("Documento não encontrado."));
        return;
    }
    // The caption itself is the switch. With a blank title the first click sets X and ticks all
    // rows; the second click finds X, sets the blank again and unticks them.
    const bool marcar = coluna->Title().Caption() != QStringLiteral("X");
    coluna->Title().SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    // The day before the server's moment, read once, on the ticked rows only.
    const QDateTime ontem = marcar ? DataHoraServidor().addDays(-1) : QDateTime();
    Prgss->setVisible(true);
    // If the pass fails halfway, some rows may already have changed, so the bar is hidden and the
    // totals are refreshed before the exception goes on to the caller.
    try {
        marcacao_->MarcaTodas(marcar, [ontem] { return ontem; });
    } catch (...) {
        Prgss->setVisible(false);
        AtualizaTotais();
        throw;
    }
    Prgss->setVisible(false);
    // Puts the user back on the first row after the pass through the dataset.
    QueryDoc->First();
    AtualizaTotais();
}

// Each row is checked in turn for discount, grouping, interest and payment date, and the first
// refusal ends the whole check. The cash date and the final confirmations come after the loop, so
// the user is asked about the whole batch only once its rows have passed. The caller must already
// have filtered the dataset to the ticked rows, because this method does not look at "check".
bool TFormCustCheque::ValidaCustodia()
{
    const bool agrupa = CheckAgrupLanc->Checked();
    // Looks up a type's description on the server, which happens only when two types differ and
    // the message has to name both.
    const auto descricaoTipo = [](const Variant &tipo) {
        return RetornaValorSQL(QStringLiteral("select tcdes from tc where tccod =:0"), tipo)
            .AsString();
    };
    int quantidade = 0;
    // Holds the collection type of the first row. Comparing each later row with it is enough to
    // prove that all are equal: with types 3, 3 and 5 the third row is refused against 3.
    Variant primeiroTipo;
    for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next()) {
        ++quantidade;
        const double valor = QueryDoc->FieldByName(QStringLiteral("docv")).AsFloat();
        // Builds the question from the row the dataset stands on. Any answer but Yes counts as a
        // refusal and stops the save.
        const auto pergunta = [this](const QString &inicio) {
            return MostraMensagem(inicio +
                                      QueryDoc->FieldByName(QStringLiteral("doccod")).AsString() +
                                      QStringLiteral(" - ") +
                                      QueryDoc->FieldByName(QStringLiteral("pardes")).AsString() +
                                      QStringLiteral(" excede a 10%. Deseja continuar?"),
                                  MENS_CONFIRMACAO) == mrYes;
        };
        // The question appears only above the limit. On a cheque of 200.00 a discount of 20.00 is
        // exactly 10% and passes silently, while 25.00 is 12.5% and must be confirmed.
        if (Excede10PorCento(QueryDoc->FieldByName(QStringLiteral("docdescb")).AsFloat(), valor) &&
            !pergunta(QStringLiteral("Valor de descontos informado no documento ")))
            return false;
        const Variant tipo = QueryDoc->FieldByName(QStringLiteral("doctccod")).Value();
        if (quantidade == 1)
            primeiroTipo = tipo;
        if (agrupa) {
            const QString status =
                QueryDoc->FieldByName(QStringLiteral("docsta")).AsString().trimmed();
            if (status == QStringLiteral("AN") || status == QStringLiteral("CS")) {
                MostraMensagem(status == QStringLiteral("AN")
                                   ? QStringLiteral("O agrupamento não deve possuir título "
                                                    "antecipado.")
                                   : QStringLiteral("O agrupamento não deve possuir título em "
                                                    "custódia."),
                               MENS_ADVERTENCIA);
                return false;
            }
            // Different collection types may share one cash movement only when the user has
            // allowed it with CheckOutrasCob.
            if (!CheckOutrasCob->Checked() && !(tipo == primeiroTipo)) {
                MostraMensagem(QStringLiteral("Para se Agrupar o lançamento os documentos "
                                              "selecionados devem ser do mesmo Tipo de "
                                              "Cobrança.\r\n") +
                                   descricaoTipo(primeiroTipo) + QStringLiteral("\r\n") +
                                   descricaoTipo(tipo),
                               MENS_ADVERTENCIA);
                return false;
            }
        }
        if (Excede10PorCento(QueryDoc->FieldByName(QStringLiteral("docjurosb")).AsFloat(), valor) &&
            !pergunta(QStringLiteral("Valor de juros informado no documento ")))
            return false;
        // The save copies this date into the custody record, so a ticked row whose date is empty
        // is refused here.
        if (QueryDoc->FieldByName(QStringLiteral("docdpag")).IsNull()) {
            MostraMensagem(QStringLiteral("Informe a data de pagamento do documento ") +
                               QueryDoc->FieldByName(QStringLiteral("docnum")).AsString() + u'.',
                           MENS_INFORMACAO);
            return false;
        }
    }
    // The cash box is checked once for the batch, against the server's present moment and not
    // against each cheque's payment date.
    if (!ValidaDataLancamentoCaixaEdit(EditCxCod, DataHoraServidor()))
        return false;
    if (agrupa && MostraMensagem(QStringLiteral("Tem certeza que deseja Agrupar os Lançamentos "
                                                "selecionados em um mesmo Movimento de caixa?"),
                                 MENS_CONFIRMACAO) != mrYes)
        return false;
    // The count covers the ticked rows only, giving the user a last chance to notice a wrong
    // selection before anything is written.
    return MostraMensagem(QStringLiteral("Número de cheques para custódia: ") +
                              QString::number(quantidade) +
                              QStringLiteral(". Prosseguir com o procedimento de custodia?"),
                          MENS_CONFIRMACAO) == mrYes;
}

// Saves the ticked cheques in one call to the service. Every early return happens before that
// call, so a refused check writes nothing.
void TFormCustCheque::tbGravarClick(QObject *)
{
    if (!QueryDoc->Active())
        return;
    // A value still being typed is posted first; otherwise the checks and the records would not
    // see it.
    if (QueryDoc->State() == dsEdit)
        QueryDoc->Post();
    // Kept outside the inner block because the new selection has to wait until the block has ended
    // and its filter is gone.
    bool gravou = false;
    {
        // The filter lasts as long as this object. Leaving the block, by its end or by any return,
        // destroys it and the grid is no longer limited to the ticked rows.
        const TFiltroMarcados marcados(QueryDoc);
        // Under the filter an empty dataset means that nothing is ticked, even if the grid was
        // full of cheques.
        if (QueryDoc->IsEmpty()) {
            MostraMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
            return;
        }
        if (!ValidaCustodia())
            return;
        // Only the ticked rows are written, with what the user completed in them.
        QList<TServicoCustodia::TDocumentoCustodia> documentos;
        for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next()) {
            // Reads from the row the dataset stands on at each call, so the same short helper
            // serves every pass of the loop.
            const auto campo = [this](const char *nome) -> TField & {
                return QueryDoc->FieldByName(QString::fromLatin1(nome));
            };
            TServicoCustodia::TDocumentoCustodia d;
            d.Documento = campo("doccod").AsInteger();
            d.Numero = campo("docnum").AsString();
            d.NotaFiscal = campo("doc_notafiscal").AsString();
            d.TipoCobranca = campo("doctccod").AsInteger();
            // The bank and, further down, the cost centre are taken as variants, so an empty field
            // can stay null instead of turning into 0.
            d.Banco = campo("docbancod").Value();
            d.Agencia = campo("docag").AsString();
            d.ContaCorrente = campo("doccc").AsString();
            d.DataPagamento = campo("docdpag").AsDateTime();
            d.Desconto = campo("docdescb").AsFloat();
            d.Juros = campo("docjurosb").AsFloat();
            d.Conta = campo("doc_conta_id").AsInteger();
            d.CentroCusto = campo("doc_cc_id").Value();
            documentos << d;
        }
        // An empty cash box becomes 0 here, since toInt returns 0 when it cannot convert.
        const int caixa = EditCxCod->Text().trimmed().toInt();
        // EAbort ends the save silently, and its handler must stay ahead of the general one, which
        // would otherwise catch it and show a message. After either exception gravou remains
        // false, so the list keeps its ticks and typed values for another try.
        try {
            TServicoCustodia::Custodiar(documentos, caixa, CheckAgrupLanc->Checked(),
                                        CheckOutrasCob->Checked());
            gravou = true;
        } catch (const EAbort &) {
        } catch (const Exception &e) {
            MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
        }
    }
    // The list is read again only after success, so that it shows the cheques as they are after
    // the write.
    if (gravou)
        SelecionaDocumentos();
}
