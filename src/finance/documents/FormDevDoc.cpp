/*
 * Runs the screen that returns cheques to their issuers: filter values become one SQL statement,
 * its rows fill a grid where the user marks cheques and types reasons, and the marked rows go to
 * the return service. The constructor builds the controls with a query that yields no rows, and
 * FormShow opens it so that fields exist before the reason lookup is bound to them.
 * tbSelecionarClick replaces that statement on each selection and then prepares fields, totals and
 * grid again. QueryDoc is the shared state: marks, reasons and dates live in its rows until
 * tbGravarClick collects them. After a successful save the same selection runs again.
 */
#include "finance/documents/FormDevDoc.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorLookupGrid.h"
#include "core/rules/RegrasNegocio.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/documents/ServicoDevolucaoCheque.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormDevDoc> FormDevDoc;

namespace {

// The one list of grid columns, shared by the grid's creation, the field captions and the grid
// set-up after a selection. Each entry holds the field name, the title and whether the user types
// into it, which is true just for the return date and the reason code. The order matters, because
// ColunaAlinea addresses a column by its position here. It is built on the first call and then
// lives until the program ends, so the returned reference stays valid.
const QList<TColunaGradeBaixa> &ColunasDevolucao()
{
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", false},
        {"docdemi", "Dt.Emissão", false},
        {"doc_notafiscal", "Nota Fiscal", false},
        {"docsta", "Status", false},
        {"docdvenc", "Dt.Venc", false},
        {"docv", "Valor", false},
        {"docnum", "Núm.Cheque", false},
        {"docag", "Agência", false},
        {"doccc", "Conta.Corr", false},
        {"docbancod", "Cód.Ban", false},
        {"docdevparcod", "Cód.Cli", false},
        {"clides", "Cliente", false},
        {"doccheqdevdt", "Dt.Devolução", true},
        {"doctdvchcod", "Cód", true},
        {"linha", "Alínea", false},
        {"doctccod", "Cód.Cob", false},
        {"tcdes", "Cobrança", false},
        {"docdesc", "Desconto", false},
        {"docjuros", "Juros", false},
        {"docdpag", "Dt.Pag", false},
        {"docdbai", "Dt.Baixa", false},
        {"docdonocxcod", "Caixa", false},
        {"docfunparcod", "Cód.Func", false},
        {"docdepositdt", "Dt.Depósito", false},
        {"docdepositusuparcod", "Func.Depósito", false},
        {"doccustoddt", "Dt.Custódia", false},
        {"doccustodusuparcod", "Func.Custódia", false},
        {"docantecipdt", "Dt.Antecipação", false},
        {"docantecipusuparcod", "Func.Antecipação", false},
        {"docobs", "Observação", false},
        {"doccod", "Cód.Mov", false},
    };
    return colunas;
}

// Zero-based position of "doctdvchcod" in ColunasDevolucao: "check" is 0, "doccheqdevdt" is 12 and
// "doctdvchcod" is 13. The title "Alínea" belongs to the next column, 14, which shows the
// description. Inserting or moving a column before it means changing this number too, or the
// lookup and the double click act on another column.
constexpr int ColunaAlinea = 13;

// The situations' date columns, in the order of "Situação" after "Todos".
const QStringList kColunasSituacao{QStringLiteral("doc.docdepositdt"),
                                   QStringLiteral("doc.doccustoddt"),
                                   QStringLiteral("doc.docantecipdt")};
// ORDER BY terms in the same order as the items of cbOrdem, which picks them by index. "clides" is
// the alias that SQLDevolucao gives the client's name.
const QStringList kOrdens{QStringLiteral("doc.docnum"), QStringLiteral("doc.docdvenc"),
                          QStringLiteral("doc.docdemi"), QStringLiteral("clides")};

// The cheques that can be returned: receivables settled, anticipated or in custody whose
// collection type is a cheque or a returned cheque; each row starts with the screen's return
// date (:dtdev).
QString SQLDevolucao()
{
    // The text ends inside its WHERE clause, so callers append conditions that begin with "and".
    // The inner joins drop a document without a collection type or a client, while the left joins
    // keep one that has no reason or no bank yet. "check" and "checkreap" are blank columns made
    // by the select to hold screen state. The :dtdev parameter needs a value before each opening,
    // even when no rows are expected.
    return QStringLiteral(
        "select doc.doccod, cast('' as char(1)) as \"check\", doc.docdevparcod, par.pardes as "
        "clides, doc.docsta, doc.docdvenc, doc.docv, doc.docnum, doc.doctccod, tc.tcdes, "
        "doc.docbancod, doc.docdesc, doc.docjuros, doc.docdpag, doc.docdbai, doc.docag, "
        "doc.doccc, doc.docdlan, doc.docdemi, doc.doctdvchcod, doc.docdsta, cast('' as char(1)) "
        "as checkreap, doc.docdvenco, doc.docfunparcod, doc.docdonocxcod, doc.docdonousuparcod, "
        "doc.docdonodt, doc.doc_notafiscal, cast(:dtdev as date) as doccheqdevdt, "
        "doc.doccheqdevusuparcod, doc.docdepositdt, doc.docdepositusuparcod, doc.doccustoddt, "
        "doc.doccustodusuparcod, doc.docantecipdt, doc.docantecipusuparcod, doc.docobs, "
        "doc.doc_conta_id, doc.doc_cc_id, cast(tdvch.tdvchdes as varchar(40)) as linha, "
        "cast(ban.bandes as varchar(35)) as banco from doc join tc on doc.doctccod = tc.tccod "
        "join par on doc.docdevparcod = par.parcod left join tdvch on doc.doctdvchcod = "
        "tdvch.tdvchcod left join ban on doc.docbancod = ban.bancod where doc.doctipo in "
        "('CRC','CRO') and doc.docsta in ('BA','AN','CS') and tc.tctdoc in ('CH','CHDV')");
}

} // namespace

// Builds the whole screen in code. The order of the steps counts: the query exists before the grid
// that shows it, the grid before its reason lookup, and both grid and status bar before the first
// total is written. Nothing is read from the database here; that waits for FormShow.
TFormDevDoc::TFormDevDoc(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormDevDoc"));
    SetCaption(QStringLiteral("Devolução de Cheques"));
    SetKeyPreview(true);
    resize(1090, 680);

    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar =
        AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"),
                      QStringLiteral("Seleciona parcelas efetivadas"), 7);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Baixa Parcelas Efetivadas"), 1);
    // Saving starts disabled and becomes possible once the list has a row; the AfterScroll handler
    // below and tbSelecionarClick keep it that way.
    tbGravar->setEnabled(false);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    saida.Ajuda->setVisible(false);
    tbSair = saida.Sair;
    tbSair->SetCaption(QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBar1);
    tbSelecionar->OnClick = {this, [this](QObject *s) { tbSelecionarClick(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    auto *topo = new QHBoxLayout;
    v->addLayout(topo);
    GroupBoxFiltros = new TGroupBox(QStringLiteral("Filtros"), Cliente());
    GroupBoxFiltros->SetName(QStringLiteral("GroupBoxFiltros"));
    auto *g = new QGridLayout(GroupBoxFiltros);
    TLayoutFiltros l(GroupBoxFiltros, g);
    DTPVenc1 = l.Data(0, 0, "DTPVenc1", "Vencimento");
    DTPVenc2 = l.Data(0, 2, "DTPVenc2", "Até");
    CheckQData = l.Check(0, 4, "CheckQData", "Qualquer data");
    cbSituacao = l.Combo(1, 0, "cbSituacao", "Situação",
                         {QStringLiteral("Todos"), QStringLiteral("Depositado"),
                          QStringLiteral("Custodiado"), QStringLiteral("Antecipado")});
    cbSituacao->SetItemIndex(0);
    DTPSit1 = l.Data(2, 0, "DTPSit1", "De");
    DTPSit2 = l.Data(2, 2, "DTPSit2", "Até");
    CheckQDataSit = l.Check(2, 4, "CheckQDataSit", "Qualquer data");
    l.Codigo(3, 0, "Cliente", "EditCli", EditCli, "EditCliDes", EditCliDes, "bbCli", bbCli);
    bbCli->SetHint(QStringLiteral("Listagem de Produtos"));
    EditNF = l.Edit(4, 0, "EditNF", "Nota Fiscal");
    EditCheque = l.Edit(4, 2, "EditCheque", "Nº Cheque");
    EditBanco = l.Edit(5, 0, "EditBanco", "Cód.Banco");
    EditAgencia = l.Edit(5, 2, "EditAgencia", "Agência");
    EditConta = l.Edit(5, 4, "EditConta", "Conta Corrente");
    cbOrdem = l.Combo(1, 2, "cbOrdem", "Ordenação",
                      {QStringLiteral("Nº Cheque"), QStringLiteral("Dt.Vencimento"),
                       QStringLiteral("Dt.Emissão"), QStringLiteral("Cliente")});
    cbOrdem->SetItemIndex(0);
    // Hooked after the initial index is set, so the set-up cannot start a selection while QueryDoc
    // is still null.
    cbOrdem->OnChange = [this](QObject *s) { cbOrdemChange(s); };
    g->setColumnStretch(3, 1);
    topo->addWidget(GroupBoxFiltros, 3);

    GroupBoxDevolucao = new TGroupBox(QStringLiteral("Dados da Devolução"), Cliente());
    GroupBoxDevolucao->SetName(QStringLiteral("GroupBoxDevolucao"));
    auto *gd = new QGridLayout(GroupBoxDevolucao);
    TLayoutFiltros ld(GroupBoxDevolucao, gd);
    ld.Codigo(0, 0, "Caixa", "EditCxCod", EditCxCod, "EditCxDes", EditCxDes, "bbCx", bbCx);
    bbCx->SetHint(QStringLiteral("Listagem de Caixas"));
    DTPConc = ld.Data(1, 0, "DTPConc", "Dt.Devolução");
    gd->setRowStretch(2, 1);
    topo->addWidget(GroupBoxDevolucao, 2);

    GroupBoxCheques = new TGroupBox(QStringLiteral("Cheques a Devolver"), Cliente());
    GroupBoxCheques->SetName(QStringLiteral("GroupBoxCheques"));
    auto *gc = new QVBoxLayout(GroupBoxCheques);
    CriaListaDocumentos(this, "QueryDoc", "DsDoc", QueryDoc, DsDoc);
    // The false condition gives a result with all the columns and no rows. FormShow can then open
    // the list, prepare its fields and bind the lookup without loading any cheque.
    QueryDoc->SQL().SetText(SQLDevolucao() + QStringLiteral(" and 1 = 0"));
    QueryDoc->AfterScroll = [this](TDataSet &d) {
        tbGravar->setEnabled(d.Active() && !d.IsEmpty());
    };
    GradeDoc =
        CriaGradeMarcacao(GroupBoxCheques, DsDoc, ColunasDevolucao(), QStringLiteral("Busca"),
                          QStringLiteral("Registro não encontrado."), DBGrid1);
    // The screen's own double click and key press; the marking keeps only the title click.
    DBGrid1->OnDblClick = [this](QObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnKeyPress = [this](QObject *s, QChar &key) { DBGrid1KeyPress(s, key); };
    // Each change of the marked totals comes back through this hook, so total_ and the status bar
    // follow the marks without the grid knowing about either.
    GradeDoc->OnTotaisAlterados = [this](const TCatalogoCampo &) { AtualizaTotalSelecionado(); };
    LookupAlinea = TCriadorLookupGrid::Create(DBGrid1);
    gc->addWidget(DBGrid1, 1);
    v->addWidget(GroupBoxCheques, 1);
    ModoGradeLinhas(DBGrid1, false);
    StatusBar1->Panels()[0].SetText(QStringLiteral("Total Cheques a Devolver"));
    StatusBar1->Panels()[0].SetWidth(200);
    AtualizaTotalSelecionado();
}

TFormDevDoc::~TFormDevDoc() = default;

void TFormDevDoc::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    // Ties each code box to its description box and search button. Both share one SQL provider,
    // which tells them apart by the code box it receives as sender.
    TCriadorLookup::Create(EditCxCod, {EditCxDes}, bbCx, sql);
    TCriadorLookup::Create(EditCli, {EditCliDes}, bbCli, sql);
}

void TFormDevDoc::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    const QDateTime agora = DataHoraServidor();
    // Every date starts at the server's clock rather than the workstation's, so the return date
    // offered does not depend on the local machine's setting.
    for (TDateTimePicker *p : {DTPVenc1, DTPVenc2, DTPConc, DTPSit1, DTPSit2})
        p->SetDateTime(agora);
    PreencheCaixaUsuario(EditCxCod, EditCxDes);
    // The reason's lookup fills "Alínea", a field that exists once the list is open.
    if (!QueryDoc->Active()) {
        QueryDoc->ParamByName(QStringLiteral("dtdev")).SetValue(Variant(agora));
        AbreTabela(*QueryDoc);
        PreparaCampos();
    }
    // FormShow can run more than once for the same form, and the column must be registered just
    // once. The count check keeps a second showing from adding the same lookup again.
    if (LookupAlinea->Quantidade() == 0)
        LookupAlinea->AdicionarColuna(DBGrid1->Columns()[ColunaAlinea],
                                      {&QueryDoc->FieldByName(QStringLiteral("linha"))},
                                      [](QObject *, int coluna, int tipo, QString &texto) {
                                          RetornaSQLAlinea(coluna, tipo, texto);
                                      });
    ConfiguraGridDevolucao();
}

void TFormDevDoc::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(DsDoc, key, 54, nullptr, this);
}

void TFormDevDoc::FormDestroy(QObject *)
{
    // The global pointer is cleared just when it refers to this instance, so destroying one form
    // leaves a pointer to another one intact.
    if (FormDevDoc == this)
        FormDevDoc = nullptr;
}

// Chooses the statement by the code box that asks. In both kinds the text typed is bound to :0,
// and the client statements join cli so that a person who is not a client is not found. An unknown
// sender gets an empty text, meaning there is nothing to look up.
void TFormDevDoc::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditCxCod)
        sql = tipo == 1 ? QStringLiteral("select cxdes from cx where cxcod=:0")
                        : QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order "
                                         "by cxdes");
    else if (sender == EditCli)
        sql = tipo == 1 ? QStringLiteral("select pardes as Descrição from cli join par on parcod "
                                         "= cliparcod where parcod =:0 ")
                        : QStringLiteral("select parcod as Código, pardes as Descrição from cli "
                                         "join par on parcod = cliparcod where cast(pardes as "
                                         "varchar(254)) like :0 order by pardes ");
    else
        sql.clear();
}

// Static because it needs no form state. Besides serving the grid's lookup, it gives PreparaCampos
// the kind 1 statement that turns a typed reason code into its description, so both roads read the
// same table. Any other column gets an empty text.
void TFormDevDoc::RetornaSQLAlinea(int coluna, int tipo, QString &sql)
{
    if (coluna != ColunaAlinea)
        sql.clear();
    else if (tipo == 1)
        sql = QStringLiteral("select tdvchdes from tdvch where tdvchcod = :0");
    else
        sql = QStringLiteral("select tdvchcod as Código,tdvchdes as Descrição,tdvchmotivo as "
                             "Motivo from tdvch where cast(tdvchcod as varchar(254)) Like :0 "
                             "order by tdvchcod");
}

void TFormDevDoc::cbOrdemChange(QObject *sender)
{
    // The order is part of the SQL, so a new order means a new selection. The rows are read afresh
    // and their "check" column comes back blank, so marks have to be set again.
    tbSelecionarClick(sender);
}

// Builds the statement from the filters, reopens the list and brings grid, totals and buttons into
// line with the new rows. Filter values travel in the filter object and are bound by
// AplicaParametros, which therefore has to follow SetText. Also called by cbOrdemChange and, after
// a save, by tbGravarClick.
void TFormDevDoc::tbSelecionarClick(QObject *)
{
    TFiltroSelecao filtro;
    if (!CheckQData->Checked())
        filtro.Periodo(QStringLiteral("doc.docdvenc"), DTPVenc1->Date(), DTPVenc2->Date());
    const int situacao = cbSituacao->ItemIndex();
    QString sql = SQLDevolucao();
    if (situacao >= 1 && situacao <= kColunasSituacao.size()) {
        const QString coluna = kColunasSituacao.at(situacao - 1);
        sql += QStringLiteral(" and ") + coluna + QStringLiteral(" is not null");
        if (!CheckQDataSit->Checked())
            filtro.Periodo(coluna, DTPSit1->Date(), DTPSit2->Date());
    }
    filtro.Codigo(QStringLiteral("doc.docdevparcod"), EditCli->Text().trimmed());
    filtro.Contem(QStringLiteral("cast(doc.doc_notafiscal as varchar(254))"),
                  EditNF->Text().trimmed());
    filtro.Contem(QStringLiteral("doc.docnum"), EditCheque->Text().trimmed());
    filtro.Codigo(QStringLiteral("doc.docbancod"), EditBanco->Text().trimmed());
    filtro.Igual(QStringLiteral("doc.docag"), EditAgencia->Text().trimmed());
    filtro.Igual(QStringLiteral("doc.doccc"), EditConta->Text().trimmed());
    // An index outside the list, such as -1 for no choice, falls back to the cheque number. The
    // document code at the end settles ties, so cheques with equal numbers or dates keep a stable
    // order.
    sql += filtro.SQL() + QStringLiteral(" order by ") +
           kOrdens.value(cbOrdem->ItemIndex(), kOrdens.first()) + QStringLiteral(", doc.doccod");

    // The title of the mark column is put back to a blank before the new rows arrive, since none
    // of them is marked yet.
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    QueryDoc->Close();
    QueryDoc->SQL().SetText(sql);
    filtro.AplicaParametros(*QueryDoc);
    // The return date on the screen becomes the initial "Dt.Devolução" of each row. Changing
    // DTPConc later does not alter rows already listed; they keep this date until typed over or
    // selected again.
    QueryDoc->ParamByName(QStringLiteral("dtdev")).SetValue(Variant(DTPConc->DateTime()));
    AbreTabela(*QueryDoc);
    PreparaCampos();
    // The total is tied to the "docv" field of the dataset just opened, then zeroed, and only then
    // shown, so no amount from the former selection remains in the status bar.
    GradeDoc->AdicionarTotal(QueryDoc->FieldByName(QStringLiteral("docv")), 0);
    GradeDoc->ZerarTotais();
    AtualizaTotalSelecionado();
    QueryDoc->First();
    tbGravar->setEnabled(!QueryDoc->IsEmpty());
    ConfiguraGridDevolucao();
}

// Has to run after each opening of QueryDoc and before the user types, because captions, formats
// and the change handler are set on the fields of the open dataset. FormShow and tbSelecionarClick
// both call it right after AbreTabela.
void TFormDevDoc::PreparaCampos()
{
    RotulaCamposBaixa(*QueryDoc, ColunasDevolucao());
    for (const char *campo : {"docv", "docdesc", "docjuros"})
        QueryDoc->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("#,#00.00"));
    // "Alínea" always shows the description of the row's reason; a reason typed again loses the
    // row's re-presentation mark.
    QueryDoc->FieldByName(QStringLiteral("doctdvchcod")).OnChange = [this](TField &motivo) {
        QString descricao;
        // A cleared reason leaves the statement empty, which in turn sets "linha" to null without
        // a query. With a code, the kind 1 statement is run with that code bound to :0.
        if (!motivo.IsNull())
            RetornaSQLAlinea(ColunaAlinea, 1, descricao);
        QueryDoc->FieldByName(QStringLiteral("linha"))
            .SetValue(descricao.isEmpty()
                          ? Variant::Null()
                          : RetornaValorSQL(descricao, Variant(motivo.AsInteger())));
        QueryDoc->FieldByName(QStringLiteral("checkreap")).SetAsString(QString());
    };
}

void TFormDevDoc::ConfiguraGridDevolucao()
{
    const bool comLinhas = QueryDoc->Active() && !QueryDoc->IsEmpty();
    ConfiguraGradeMarcacao(DBGrid1, ColunasDevolucao(), comLinhas, 160);
    // Starts on the mark column, away from the reason column where a double click has a further
    // meaning.
    DBGrid1->SetSelectedIndex(0);
}

void TFormDevDoc::AtualizaTotalSelecionado()
{
    // Takes the marked sum of "docv" from the grid's own totals instead of walking the rows.
    // total_ is what TotalSelecionado returns, so it is stored before being formatted.
    total_ = TCatalogoCampo(GradeDoc->Totais()).Total(QStringLiteral("docv"));
    StatusBar1->Panels()[1].SetText(FormatFloat(QStringLiteral("##,#00.00"), total_));
}

void TFormDevDoc::DBGrid1KeyPress(QObject *sender, QChar &key)
{
    // Enter moves on, a space opens the reason's listing; no other space reaches a cell.
    LookupAlinea->GridKeyPress(sender, key);
    if (key == QLatin1Char(' ') || key == QLatin1Char('\r'))
        key = QChar();
}

void TFormDevDoc::DBGrid1DblClick(QObject *)
{
    if (!QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    // On the reason code a double click first deals with the re-presentation mark. It needs a
    // reason above zero whose tdvchsigla is "DR"; otherwise a warning is shown and the row stays
    // as it was.
    if (DBGrid1->SelectedIndex() == ColunaAlinea) {
        const TField &motivo = QueryDoc->FieldByName(QStringLiteral("doctdvchcod"));
        if (motivo.IsNull() || motivo.AsInteger() <= 0) {
            MostraMensagem(QStringLiteral("Informe a Alínea para reapresentar o cheque."),
                           MENS_ADVERTENCIA);
            return;
        }
        const QString sigla =
            RetornaValorSQL(QStringLiteral("select tdvchsigla from tdvch where tdvchcod=:0"),
                            Variant(motivo.AsInteger()))
                .AsString()
                .trimmed();
        if (sigla != QStringLiteral("DR")) {
            MostraMensagem(QStringLiteral("Alínea ") +
                               QueryDoc->FieldByName(QStringLiteral("linha")).AsString() +
                               QStringLiteral(" não permite a reapresentação de cheques."),
                           MENS_ADVERTENCIA);
            return;
        }
        TField &reap = QueryDoc->FieldByName(QStringLiteral("checkreap"));
        // The field can be written only while the row is in edit state, and Post ends that state
        // again. The value flips between "X" and a blank: an empty or blank field becomes "X", and
        // "X" becomes a blank.
        QueryDoc->Edit();
        reap.SetAsString(reap.AsString() == QStringLiteral("X") ? QStringLiteral(" ")
                                                                : QStringLiteral("X"));
        QueryDoc->Post();
    }
    GradeDoc->InverterMarcacao();
}

// Saves in a fixed order: finish the open edit, check the register and date, collect the marked
// rows, ask, and call the service. Each early return leaves the list with its marks and typed
// values, so the user can correct something and try again.
void TFormDevDoc::tbGravarClick(QObject *)
{
    if (!QueryDoc->Active())
        return;
    // A reason or date still being typed is not yet part of the row; posting it first lets the
    // collection below read it.
    if (QueryDoc->EmEdicao())
        QueryDoc->Post();
    if (!ValidaDataLancamentoCaixaEdit(EditCxCod, DTPConc->DateTime()))
        return;
    QList<TServicoDevolucaoCheque::TChequeDevolvido> cheques;
    PercorreMarcados(*GradeDoc, [this, &cheques](TDataSet &d) {
        TServicoDevolucaoCheque::TChequeDevolvido c;
        c.Documento = d.FieldByName(QStringLiteral("doccod")).AsInteger();
        // Taken as a variant so that a row without a reason passes on null instead of the number
        // 0.
        c.Motivo = d.FieldByName(QStringLiteral("doctdvchcod")).Value();
        const TField &data = d.FieldByName(QStringLiteral("doccheqdevdt"));
        // The row's own date wins and is cut to midnight: 10/03 at 14:30 becomes 10/03 at 00:00. A
        // row whose date was cleared uses the screen's return date with its time of day.
        c.DataDevolucao =
            data.IsNull() ? DTPConc->DateTime() : QDateTime(data.AsDateTime().date(), QTime(0, 0));
        cheques << c;
    });
    if (cheques.isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
        return;
    }
    if (MostraMensagem(QStringLiteral("Prosseguir devolução?"), MENS_CONFIRMACAO) != mrYes)
        return;
    try {
        TServicoDevolucaoCheque::Devolver(cheques, EditCxCod->Text().trimmed().toInt());
    } catch (const Exception &e) {
        // A refusal by the service is shown with its own message and the method ends here, so the
        // list is not selected again and the marks stay.
        MostraMensagem(e.Message(), MENS_INFORMACAO);
        return;
    }
    MostraMensagem(QStringLiteral("Cheque devolvido com sucesso."), MENS_INFORMACAO);
    // Reasons, dates and marks typed into the list have already been handed to the service as
    // values. The row changes are dropped before the list is read again, which also shows the
    // cheques' new state.
    QueryDoc->CancelUpdates();
    tbSelecionarClick(tbSelecionar);
}
