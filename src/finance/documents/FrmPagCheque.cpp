/*
 * Pays the documents marked in a grid with one cheque, and shows an existing cheque with its
 * documents for printing. Selecting fills QueryDoc and appends a blank record to QCheque; marking
 * rows builds the total, and saving compares it with the cheque's value less interest. The cheque
 * record is posted to cached updates to run its checks, and TServicoPagamentoCheque::Pagar then
 * receives the same values in a TPagamento. The state of QCheque decides whether saving and
 * marking or printing is enabled. The marked total is shared as text in the second panel of
 * StatusBar2, which the interest calculation reads back.
 */
#include "finance/documents/FrmPagCheque.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "finance/cash/EmissaoCheque.h"
#include "finance/documents/ImpressaoCheque.h"
#include "finance/documents/ServicoPagamentoCheque.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

QPointer<TFrmPagCheque> FrmPagCheque;

TFrmPagCheque::TFrmPagCheque(QWidget *parent)
    : TFrmChequeBase(parent, QStringLiteral("FrmPagCheque"), true)
{
    resize(1000, 680);
    MontaTela();
}

TFrmPagCheque::~TFrmPagCheque() = default;

// The filter group comes first because MontaTelaCheque takes it as an argument. Handlers for the
// grid, the cheque query and its edits are attached after that call.
void TFrmPagCheque::MontaTela()
{
    tbGravar = AdicionaBotaoCheque(QStringLiteral("tbGravar"), QStringLiteral("&Gravar"), 1);
    tbSelecionar =
        AdicionaBotaoCheque(QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"), 7);
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbSelecionar->OnClick = {this, [this](QObject *s) { tbSelecionarClick(s); }};

    GroupBoxFiltro = new TGroupBox(QStringLiteral("Filtro"), this);
    GroupBoxFiltro->SetName(QStringLiteral("GroupBoxFiltro"));
    auto *gf = new QGridLayout(GroupBoxFiltro);
    TLayoutFiltros lf(GroupBoxFiltro, gf);
    lf.Codigo(0, 0, "Parceiro", "EditDev", EditDev, "EditDevDes", EditDevDes, "bbDev", bbDev);
    dti = lf.Data(1, 0, "dti", "Vencimento");
    dtf = lf.Data(1, 2, "dtf", "a");
    ChkQdata = lf.Check(1, 4, "ChkQdata", "Qualquer Data");
    gf->setColumnStretch(3, 1);
    MontaTelaCheque(QStringLiteral("PAGAMENTO COM CHEQUE [v17.12.08.01]"), GroupBoxFiltro);

    DBGrid1->OnDblClick = [this](QObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    // A space acts as a double click.
    DBGrid1->OnKeyPress = [this](QObject *s, QChar &key) {
        // Clearing the key keeps the space from being handled again after it has toggled the mark.
        if (key == QLatin1Char(' ')) {
            key = QChar();
            DBGrid1DblClick(s);
        }
    };
    GradeDoc = TGridCustomizado::Create(DBGrid1);
    // The marking column is found by position: DBGrid1TitleClick and tbSelecionarClick also take
    // column 0 as the mark, so moving it means changing all three.
    GradeDoc->DefinirColunaMarcacao(DBGrid1->Columns().Items(0));
    GradeDoc->DefinirBusca(QStringLiteral("Busca de Documentos"),
                           QStringLiteral("Documento não encontrado."));
    // The displayed total follows the grid's own running sum of docv, registered in
    // PreparaListaPagamento under that same field name.
    GradeDoc->OnTotaisAlterados = [this](const TCatalogoCampo &totais) {
        MostraTotal(totais.Total(QStringLiteral("docv")));
    };
    PanelImpressao = new TPanel(GroupBoxCheque);
    PanelImpressao->SetName(QStringLiteral("PanelImpressao"));
    auto *pi = new QVBoxLayout(PanelImpressao);
    sbImprimirCheque = new TSpeedButton(PanelImpressao);
    sbImprimirCheque->SetName(QStringLiteral("sbImprimirCheque"));
    sbImprimirCheque->SetCaption(QStringLiteral("&Imprimir Cheque"));
    sbImprimirCheque->OnClick = {this, [this](QObject *s) { sbImprimirChequeClick(s); }};
    sbCopia = new TSpeedButton(PanelImpressao);
    sbCopia->SetName(QStringLiteral("sbCopia"));
    sbCopia->SetCaption(QStringLiteral("&Imprimir Cópia de Cheque"));
    sbCopia->OnClick = {this, [this](QObject *s) { sbCopiaClick(s); }};
    TipoImpressao = new TRadioGroup(PanelImpressao);
    TipoImpressao->setObjectName(QStringLiteral("TipoImpressao"));
    TipoImpressao->SetCaption(QStringLiteral("Tipo de Impressão"));
    TipoImpressao->Items().Add(QStringLiteral("Sem logo marca"));
    TipoImpressao->Items().Add(QStringLiteral("Com logo marca"));
    TipoImpressao->SetItemIndex(0);
    pi->addWidget(sbImprimirCheque);
    pi->addWidget(sbCopia);
    pi->addWidget(TipoImpressao);
    GradeCheque->addWidget(PanelImpressao, 0, 7, 5, 1);

    // With cached updates, the Post in tbGravarClick runs QChequeBeforePost without sending the
    // row to the database, and CancelUpdates can drop it once the payment is done.
    QCheque->SetCachedUpdates(true);
    QCheque->OnNewRecord = [this](TDataSet &ds) { QChequeNewRecord(ds); };
    QCheque->BeforePost = [this](TDataSet &ds) { QChequeBeforePost(ds); };
    DsCheque->OnStateChange = [this](QObject *) { DsChequeStateChange(); };

    // The pointer is captured by value because the loop variable is gone by the time a key is
    // pressed.
    for (TEdit *e : {EditValor, EditJuros})
        e->OnKeyPress = [e](QObject *, QChar &key) {
            FiltraTeclaDecimal(key, e->Text(), false, false);
        };
    // The cheque's number is typed with digits only.
    EditNCheque->OnKeyPress = [](QObject *, QChar &key) {
        // The comma is refused separately, whatever the numeric filter does with it. Text that
        // arrives without key presses is checked again in tbGravarClick.
        FiltraTeclaNumerica(key);
        if (key == u',')
            key = QChar();
    };
    EditValor->OnExit = [this](QObject *) { EditValorExit(); };
    EditJuros->OnExit = [this](QObject *) { EditJurosExit(); };
}

void TFrmPagCheque::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // Adapts the const member to the callback form of the lookups, so both of them share one
    // source of SQL.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLPesquisa(s, tipo, texto);
    };
    // The lookup is created before OnExit is read below, so that the wrapper keeps the handler in
    // place at that point and adds to it.
    TCriadorLookup::Create(EditDev, {EditDevDes}, bbDev, sql);
    // A party found on leaving the edit selects at once.
    const TNotifyEvent saidaDev = EditDev->OnExit;
    EditDev->OnExit = [this, saidaDev](QObject *s) {
        // Comparing the description before and after avoids a new selection, and the loss of the
        // marks, when the user merely passes through the edit. An empty description, as for a code
        // not found, selects nothing either.
        const QString antes = EditDevDes->Text();
        if (saidaDev)
            saidaDev(s);
        if (!EditDevDes->Text().isEmpty() && EditDevDes->Text() != antes)
            tbSelecionarClick(s);
    };
    // Choosing a register fills the cheque's number, branch, account, issuer and payee edits as
    // well as the description. tbBuscarClick has to allow for this when it runs the same exit
    // handler.
    TCriadorLookup::Create(
        EditCxCod, {EditCxDes, EditNCheque, EditAg, EditCC, EditEmitente, EditNominal}, bbCx, sql);
}

void TFrmPagCheque::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    const QDateTime agora = DataHoraServidor();
    dti->SetDate(agora.date());
    dtf->SetDate(agora.date());
    QueryDoc->Close();
    // The false condition gives the list its columns with no rows. It is appended with "and", so
    // the text from SQLSelecao must already end inside a where clause; tbSelecionarClick depends
    // on the same thing.
    QueryDoc->SQL().SetText(TServicoPagamentoCheque::SQLSelecao() + QStringLiteral(" and 1 = 0"));
    IniciaFormulario(this, DsDoc);
    PreparaListaPagamento();
    MostraTotal(0);
    DsChequeStateChange();
}

// A tipo of 1 looks up one code and any other value gives the listing. For a sender that is
// neither of the two lookups, sql is left as it came. QChequeBeforePost reuses the by-code form to
// check that the register exists.
void TFrmPagCheque::RetornaSQLPesquisa(QObject *sender, int tipo, QString &sql) const
{
    const bool codigo = tipo == 1;
    if (sender == EditDev || sender == bbDev)
        sql = codigo ? QStringLiteral("select pardes as Descrição from par where parcod=:0")
                     : QStringLiteral("select parcod as Código,pardes as Descrição from par where "
                                      "pardes like :0 order by Descrição;");
    else if (sender == EditCxCod || sender == bbCx)
        sql = SQLLookupCaixaCheque(codigo, true);
}

// Called after QueryDoc is given a new statement, to set up the fields of that result. A closed
// query is left alone, as it has no result to prepare.
void TFrmPagCheque::PreparaListaPagamento()
{
    if (!QueryDoc->Active())
        return;
    PreparaLista();
    // The mark changes through the grid's marking only (the grid itself is read-only).
    QueryDoc->FieldByName(QStringLiteral("check")).SetReadOnly(false);
    GradeDoc->AdicionarTotal(QueryDoc->FieldByName(QStringLiteral("docv")), 0);
}

// Reads back what MostraTotal wrote, so the result has two decimals at most and the panel must
// hold nothing but the number. A total of 1234.5 comes back through text with a thousands
// separator, which ExtraiValor has to understand.
double TFrmPagCheque::TotalMarcado() const
{
    return ExtraiValor(StatusBar2->Panels()[1].Text());
}

void TFrmPagCheque::MostraTotal(double total)
{
    StatusBar2->Panels()[1].SetText(FormatFloat(QStringLiteral("##,#00.00"), total));
}

void TFrmPagCheque::tbSelecionarClick(QObject *)
{
    const QString sql = TServicoPagamentoCheque::SQLSelecao();
    QString filtro;
    // Blank text means no party filter. Text that is not a number becomes 0 and still filters, so
    // it searches for party 0 and not for all parties.
    const int devedor = StrToIntDef(EditDev->Text().trimmed(), 0);
    if (!EditDev->Text().trimmed().isEmpty())
        filtro += QStringLiteral(" and docdevparcod=:dev");
    // The cast removes the time of day: a document due on the 31st at 14:00 is still found when
    // the period ends on the 31st.
    if (!ChkQdata->Checked())
        filtro += QStringLiteral(" and (cast(docdvenc as date) between :dti and :dtf)");
    QueryDoc->Close();
    // A filter left from the previous list would hide rows of the new selection.
    QueryDoc->SetFiltered(false);
    QueryDoc->SetFilter(QString());
    QueryDoc->SQL().SetText(sql + filtro + QStringLiteral(" order by docdvenc, doccod"));
    // The parameters exist only when their conditions were added to the text, so these tests must
    // repeat the ones that built the filter.
    if (!EditDev->Text().trimmed().isEmpty())
        QueryDoc->ParamByName(QStringLiteral("dev")).SetAsInteger(devedor);
    if (!ChkQdata->Checked()) {
        QueryDoc->ParamByName(QStringLiteral("dti")).SetAsDate(dti->Date());
        QueryDoc->ParamByName(QStringLiteral("dtf")).SetAsDate(dtf->Date());
    }
    QueryDoc->Open();
    PreparaListaPagamento();
    // The new rows replace the old marks, so the sums, the displayed total and the title of the
    // marking column go back to their unmarked state together.
    GradeDoc->ZerarTotais();
    MostraTotal(0);
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    // The query is reopened for id 0 and a record appended. The insert state enables tbGravar
    // through DsChequeStateChange, and without it DBGrid1DblClick would refuse to mark rows.
    AbreCheque(0);
    QCheque->Append();
    LimpaDadosCheque();
}

// The parameter is changed while the query is closed, and the display format is applied after
// opening, when the result's fields are available.
void TFrmPagCheque::AbreCheque(int cheque)
{
    QCheque->Close();
    QCheque->Params()[0].SetAsInteger(cheque);
    QCheque->Open();
    QCheque->FieldByName(QStringLiteral("cheq_valor")).SetDisplayFormat(QStringLiteral("#0.00"));
}

// Runs at the Append in tbSelecionarClick, so the date is the server's time of selection, not of
// saving.
void TFrmPagCheque::QChequeNewRecord(TDataSet &ds)
{
    ds.FieldByName(QStringLiteral("cheq_dlanc")).SetAsDateTime(DataHoraServidor());
    ds.FieldByName(QStringLiteral("cheq_funparcod")).SetAsInteger(Sessao.CodigoUsuario);
}

// Saving and printing exclude each other: inserting or editing enables tbGravar, a stored cheque
// in browse state enables the two print buttons, and a closed or empty query enables none.
void TFrmPagCheque::DsChequeStateChange()
{
    const bool editando =
        QCheque->Active() && (QCheque->State() == dsInsert || QCheque->State() == dsEdit);
    tbGravar->setEnabled(editando);
    const bool temCheque = !editando && QCheque->Active() && !QCheque->IsEmpty();
    sbImprimirCheque->setEnabled(temCheque);
    sbCopia->setEnabled(temCheque);
}

void TFrmPagCheque::DBGrid1DblClick(QObject *)
{
    // The save button's state doubles as the editing flag, so the documents of a cheque opened by
    // the search cannot be marked.
    if (!tbGravar->isEnabled() || !QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    GradeDoc->InverterMarcacao();
}

void TFrmPagCheque::DBGrid1TitleClick(TColumn *coluna)
{
    if (!coluna || !QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    // Titles other than the mark's start a search in their column; the marking title goes to the
    // grid's own handler, after which the list returns to its first row.
    if (coluna != DBGrid1->Columns().Items(0)) {
        LocalizaPorColuna(coluna, QStringLiteral("Busca de Documentos"),
                          QStringLiteral("Documento não encontrado."));
        return;
    }
    TAguardeEscopo aguarde(2);
    GradeDoc->GridTitleClick(coluna);
    QueryDoc->First();
}

// Proposes as interest whatever the cheque exceeds the marked total by: with 100.00 marked, a
// cheque of 102.50 gives 2.50 and one of 90.00 gives 0. Leaving the edit again replaces interest
// typed by hand. Marks changed later do not recalculate it, and tbGravarClick refuses the payment
// if the sums no longer agree.
void TFrmPagCheque::EditValorExit()
{
    if (EditValor->Text().trimmed().isEmpty()) {
        EditValor->SetText(FormatFloat(QStringLiteral("#0.00"), 0));
        EditJuros->SetText(FormatFloat(QStringLiteral("#0.00"), 0));
        return;
    }
    const double valor = ExtraiValor(EditValor->Text());
    const double total = TotalMarcado();
    EditJuros->SetText(
        FormatFloat(QStringLiteral("#0.00"), valor > total ? RoundTo(valor - total, -2) : 0));
}

void TFrmPagCheque::EditJurosExit()
{
    if (EditJuros->Text().trimmed().isEmpty())
        EditJuros->SetText(FormatFloat(QStringLiteral("#0.00"), 0));
}

void TFrmPagCheque::QChequeBeforePost(TDataSet &ds)
{
    // Abort raises EAbort, which stops the Post, so the checks below run in order and the first
    // failure is the only one reported.
    const auto recusa = [](const QString &texto) {
        MostraMensagem(texto, MENS_ADVERTENCIA);
        Abort();
    };
    // tbGravarClick stores Null for a blank number, which is what this test catches.
    if (ds.FieldByName(QStringLiteral("cheq_numero")).IsNull())
        recusa(QStringLiteral("Informe o número do cheque"));
    if (ds.FieldByName(QStringLiteral("cheq_valor")).AsFloat() <= 0)
        recusa(QStringLiteral("Informe o valor do cheque"));
    const int caixa = StrToIntDef(EditCxCod->Text().trimmed(), 0);
    // The bank is derived from the register and not typed. A blank or non-numeric register is
    // looked up as 0.
    ds.FieldByName(QStringLiteral("cheq_ban_id")).SetAsInteger(BancoDoCaixa(caixa));
    if (ds.FieldByName(QStringLiteral("cheq_ban_id")).AsInteger() <= 0)
        recusa(QStringLiteral("Informe o código do banco"));
    QString sql;
    RetornaSQLPesquisa(EditCxCod, 1, sql);
    if (!ExisteRegistroSQL(sql, Variant(caixa)))
        recusa(QStringLiteral("Código do banco incorreto"));
    if (ds.FieldByName(QStringLiteral("cheq_agencia")).AsString().trimmed().isEmpty())
        recusa(QStringLiteral("Informe a agência"));
    if (ds.FieldByName(QStringLiteral("cheq_ccorr")).AsString().trimmed().isEmpty())
        recusa(QStringLiteral("Informe a conta corrente"));
}

void TFrmPagCheque::tbGravarClick(QObject *)
{
    if (!QueryDoc->Active() || !QCheque->Active())
        return;
    // A row still in edit state is posted first, so that the scan reads its current mark.
    if (QueryDoc->State() == dsEdit)
        QueryDoc->Post();
    // 1. The marked rows.
    TServicoPagamentoCheque::TPagamento pagamento;
    double total = 0;
    // The scan moves the cursor through the whole list; disabling the controls keeps the grid
    // still, and the bookmark returns to the user's row.
    QueryDoc->DisableControls();
    const TBookmark marca = QueryDoc->GetBookmark();
    for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next()) {
        if (QueryDoc->FieldByName(QStringLiteral("check")).AsString() != QStringLiteral("X"))
            continue;
        const double valor = QueryDoc->FieldByName(QStringLiteral("docv")).AsFloat();
        pagamento.Documentos << TServicoPagamentoCheque::TDocumento{
            QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger(), valor};
        total += valor;
    }
    QueryDoc->GotoBookmark(marca);
    QueryDoc->EnableControls();
    // Rounding to cents treats a tiny floating-point remainder as zero. Marked documents whose
    // values add up to zero are refused as well.
    if (RoundTo(total, -2) == 0) {
        MostraMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
        return;
    }
    // 2. The cheque less its interest pays exactly the marked documents.
    const double valor = ExtraiValor(EditValor->Text());
    const double juros = ExtraiValor(EditJuros->Text());
    // Both sides are rounded to cents because binary fractions rarely match exactly: 102.50 less
    // 2.50 of interest passes against 100.00 marked, while a difference of one cent does not.
    if (RoundTo(valor - juros, -2) != RoundTo(total, -2)) {
        MostraMensagem(QStringLiteral("Soma total das parcelas não confere com o valor do cheque."),
                       MENS_INFORMACAO);
        return;
    }
    // The number: digits only (a pasted or proposed text with anything else is refused, never
    // stored as 0); none is asked for by the record's checks.
    const QString textoNumero = EditNCheque->Text().trimmed();
    // The digit test is needed besides the conversion, since toInt also accepts a sign, as in
    // "-12". For empty text all_of is true, so emptiness is tested on its own below.
    const bool soDigitos = std::all_of(textoNumero.cbegin(), textoNumero.cend(),
                                       [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool cabe = false;
    // The flag catches numbers too large for an int: "3000000000" has only digits but does not
    // fit. Leading zeros are lost, so "000123" becomes 123.
    const int numero = textoNumero.toInt(&cabe);
    if (!textoNumero.isEmpty() && (!soDigitos || !cabe)) {
        MostraMensagem(QStringLiteral("O número do cheque deve ter somente dígitos."),
                       MENS_ADVERTENCIA);
        if (EditNCheque->CanFocus())
            EditNCheque->SetFocus();
        return;
    }
    // 3.
    if (MostraMensagem(QStringLiteral("Número de documentos a serem pagos: ") +
                           QString::number(pagamento.Documentos.size()) +
                           QStringLiteral(". Prosseguir o pagamento?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // 4. The cheque record and its checks.
    const int caixa = StrToIntDef(EditCxCod->Text().trimmed(), 0);
    // Fields can be assigned only in insert or edit state. After the first selection the record is
    // already inserting, so this applies to one that has returned to browsing.
    if (QCheque->State() == dsBrowse)
        QCheque->Edit();
    const auto define = [this](const char *nome, const Variant &v) {
        QCheque->FieldByName(QString::fromLatin1(nome)).SetValue(v);
    };
    // Null, not 0, stands for a blank number, so that QChequeBeforePost asks for it.
    define("cheq_numero", textoNumero.isEmpty() ? Variant::Null() : Variant(numero));
    define("cheq_valor", Variant(valor));
    define("cheq_juros", Variant(juros));
    define("cheq_agencia", Variant(EditAg->Text().trimmed()));
    define("cheq_ccorr", Variant(EditCC->Text().trimmed()));
    define("cheq_emitente", Variant(EditEmitente->Text().trimmed()));
    define("cheq_nominal", Variant(EditNominal->Text().trimmed()));
    // The refusal has already been shown by QChequeBeforePost, so the abort ends the save quietly,
    // before anything is passed to Pagar.
    try {
        QCheque->Post();
    } catch (const EAbort &) {
        return;
    }
    // 5. One transaction: the cheque, the register's last number, the documents.
    pagamento.Caixa = caixa;
    pagamento.Numero = QString::number(numero);
    pagamento.Valor = valor;
    pagamento.Juros = juros;
    pagamento.Agencia = EditAg->Text().trimmed();
    pagamento.Conta = EditCC->Text().trimmed();
    pagamento.Emitente = EditEmitente->Text().trimmed();
    pagamento.Nominal = EditNominal->Text().trimmed();
    // The Post above has already ended the insert state, so both handlers return the record to
    // editing for another attempt. EAbort is caught first because it is itself an Exception: it is
    // passed on without the error message that other failures show.
    try {
        TServicoPagamentoCheque::Pagar(pagamento);
    } catch (const EAbort &) {
        VoltaEdicaoAposFalha(QCheque);
        throw;
    } catch (const Exception &e) {
        VoltaEdicaoAposFalha(QCheque);
        MostraMensagem(QStringLiteral("Erro ao gravar o cheque.\r\n") + e.Message(),
                       MENS_ADVERTENCIA);
        return;
    }
    // The payment was made from the values in pagamento, so the cached copy of the cheque is
    // discarded and never applied.
    QCheque->CancelUpdates();
    MostraMensagem(QStringLiteral("Pagamento efetuado com sucesso."), MENS_INFORMACAO);
    // Both queries are closed, so another payment has to begin with a new selection.
    QCheque->Close();
    QueryDoc->Close();
    for (TEdit *e : {EditCxCod, EditValor, EditNCheque, EditAg, EditCC, EditEmitente, EditNominal})
        e->Clear();
    DsChequeStateChange();
}

// Shows an existing cheque: the record chosen in the search supplies the id, and QueryDoc changes
// from open documents to those of that cheque. A cancelled or fruitless search leaves the screen
// as it was.
void TFrmPagCheque::tbBuscarClick(QObject *)
{
    if (!PesquisaRegistro(QStringLiteral("select cheq_id,cheq_numero,cheq_valor,cheq_nominal,"
                                         "cheq_ban_id,cheq_agencia,cheq_ccorr from cheque where "
                                         "cheq_numero like :0 order by cheq_numero desc"),
                          DsCheque, nullptr, true))
        return;
    const int cheque = QCheque->FieldByName(QStringLiteral("cheq_id")).AsInteger();
    QueryDoc->Close();
    // A filter still active from the payment list could hide documents of this cheque.
    QueryDoc->SetFiltered(false);
    QueryDoc->SQL().SetText(TServicoPagamentoCheque::SQLDocumentosDoCheque(false));
    QueryDoc->Params()[0].SetAsInteger(cheque);
    QueryDoc->Open();
    PreparaListaPagamento();
    GradeDoc->ZerarTotais();
    MostraTotal(0);
    // The register's lookup runs as on leaving its edit; the cheque's own values then stand.
    MostraCheque(QString());
    if (EditCxCod->OnExit)
        EditCxCod->OnExit(EditCxCod);
    // Repeated because the register's lookup also fills the number, branch, account, issuer and
    // payee edits, replacing what the cheque itself holds.
    MostraCheque(QString());
    DsChequeStateChange();
}

void TFrmPagCheque::sbImprimirChequeClick(QObject *)
{
    // A null pointer tells the printing routine that no cheque is loaded.
    ImprimeChequeTexto(QCheque->Active() && !QCheque->IsEmpty() ? QCheque : nullptr);
}

void TFrmPagCheque::sbCopiaClick(QObject *)
{
    // The button stays disabled while the copy is produced, so a second click cannot start
    // another.
    sbCopia->setEnabled(false);
    // The destructor enables the button again on leaving the method, even when printing throws.
    struct TReabilita
    {
        TSpeedButton *botao;
        ~TReabilita() { botao->setEnabled(true); }
    } reabilita{sbCopia};
    // Item 1 of TipoImpressao is the option with the logo; item 0, the initial choice, prints
    // without it.
    ImprimeCopiaCheque(QCheque->Active() && !QCheque->IsEmpty() ? QCheque : nullptr,
                       TipoImpressao->ItemIndex() == 1, EditCxDes->Text());
}
