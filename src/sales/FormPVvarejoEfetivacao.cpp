// TFormPVvarejo's page "Efetivação": the billed order's open instalments marked and settled at
// once, the amount handed over and its change, the documents that replace instalments.
#include "sales/FormPVvarejo.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/rules/ServicosFinanceiros.h"
#include "core/system/ECF.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales/ColunasCodigoDesdobramento.h"
#include "sales/DesdobramentoParcelas.h"
#include "sales/NumeroCheque.h"

#include <QDate>

#include <utility>

namespace {

// Settles the open instalments of a billed order. The operator marks instalments on one grid and
// may enter documents that replace them on a second; status bars follow the marked total, the
// documents' total and the differences. LigaEfetivacao connects the datasets and grids to the
// handlers, so it must run before the page is used. ParcelasMarcadas and TotalParcelas carry the
// marks between clicks, and documentoDaParcela_ tells a new document whether it comes from an
// instalment. tbGravarEfClick hands both datasets to the financial services, with or without
// renegotiation, then clears the totals and reloads the page.
const QString FormatoTotal = QStringLiteral("##,#00.00");
const QString FormatoQtde = QStringLiteral("##,#00");

// The instalments' typed code columns (collection type and account), and the documents' columns
// with a check of their own; the documents' code columns are TColunasCodigoDesdobramento's.
constexpr int ColunaCobrancaParcela = 5;
// Positions count from zero in the order LigaEfetivacao adds the columns: check 0, cprpgdvenc 1,
// up to cprpgtccod 5 and cpr_conta_id 13. A column inserted before one of them shifts it, and the
// wrong column would become editable.
constexpr int ColunaContaParcela = 13;
// These follow the order of colunasDoc in LigaEfetivacao (docdvenc 0, docv 3, docnum 7) and select
// the check in DBGridDocColExit, so reordering that table means changing them too.
constexpr int ColunaVencimentoDoc = 0;
constexpr int ColunaValorDoc = 3;
constexpr int ColunaCreditoLancadoDoc = 4;
constexpr int ColunaCreditoBaixadoDoc = 5;
constexpr int ColunaNumeroDoc = 7;

} // namespace

// Builds the columns and calculated fields of both grids and attaches every event of the page. The
// calculated fields are added before the columns that show them by name, and the two code helpers
// are created here because the scroll, enter, exit and key handlers use them without checking for
// null.
void TFormPVvarejo::LigaEfetivacao()
{
    TCriadorLookup::Create(
        EditCxCod, {EditCxDes}, bbCx,
        [this](QObject *s, int tipo, QString &sql) { sql = MontaSQLBusca(s, tipo); });
    Edit_uti_valorPago->OnKeyPress = [this](QObject *, QChar &k) {
        FiltraTeclaDecimal(k, Edit_uti_valorPago->Text(), false, false);
    };
    // The change is recomputed at each alteration of the amount handed over. The served total has
    // no such event here, so code that sets it has to call AtualizaTroco itself.
    Edit_uti_valorPago->OnChange = [this](QObject *) { AtualizaTroco(); };
    Edit_uti_valorAtendido->SetReadOnly(true);
    Edit_uti_troco->SetReadOnly(true);

    // The instalments' descriptions, each read by its column's code statement (read-only, so
    // Enter passes over them).
    for (const char *nome : {"tcdes", "Devdes", "DevFan", "ContaDes"})
        QueryCPRPG->AddCalcField(QString::fromLatin1(nome), ftString, 60)
            .SetReadOnly(true)
            .SetDisplayWidth(25);
    // Every code that is not null costs one query per record calculated; a null code gives an
    // empty description without a query. The numbers are the keys of MontaSQLBuscaEfetivacao, not
    // always grid positions: 30 and 3 read two descriptions from the same cprdevparcod.
    QueryCPRPG->OnCalcFields = [this](TDataSet &d) {
        const auto descricao = [&](const char *destino, const char *codigo, int coluna) {
            const Variant valor = d.FieldByName(QString::fromLatin1(codigo)).Value();
            d.FieldByName(QString::fromLatin1(destino))
                .SetAsString(
                    VarIsNull(valor)
                        ? QString()
                        : RetornaValorSQL(MontaSQLBuscaEfetivacao(coluna, 1), valor).AsString());
        };
        descricao("tcdes", "cprpgtccod", 5);
        descricao("Devdes", "cprdevparcod", 30);
        descricao("DevFan", "cprdevparcod", 3);
        descricao("ContaDes", "cpr_conta_id", 13);
    };
    // The order of this table fixes the indexes used by the column constants and by the title
    // click, which expects "check" at index 0.
    const std::pair<const char *, const char *> colunas[] = {
        {"check", " "}, // "X" while every instalment is marked through it
        {"cprpgdvenc", "D.Venc"},
        {"cprdocnum", "Nota Fiscal"},
        {"Devdes", "Devedor"},
        {"DevFan", "Fantasia"},
        {"cprpgtccod", "Cob."},
        {"tcdes", "Tipo de Cobrança"},
        {"cprpgdpag", "Dt. Pag."},
        {"cprpgv", "Valor"},
        {"cprpgnumdoc", "Núm. Doc"},
        {"cprpgbancod", "Banco"},
        {"cprpgag", "Agência"},
        {"cprpgcc", "Conta. Corr."},
        {"cpr_conta_id", "Conta"},
        {"ContaDes", "Descrição da Conta"},
        {"cprpgnn", "Nosso Num."},
        {"cprdevparcod", "Cód. Devedor"},
        {"cprtipo", "Tipo"},
        {"cprrcaparcod", "RCA"}};
    for (const auto &[campo, titulo] : colunas) {
        TColumn *c = DBGridCPRPG->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        // Only the collection type and the account are typed; the marks come from the clicks.
        c->SetReadOnly(c->Index() != ColunaCobrancaParcela && c->Index() != ColunaContaParcela);
    }
    // The grid as a whole has to accept editing for the two typed columns to work; the other
    // columns were closed one by one in the loop above.
    DBGridCPRPG->SetReadOnly(false);

    // Instalments can be neither added nor removed on this page. EAbort cancels the operation
    // without a message.
    QueryCPRPG->BeforeInsert = [](TDataSet &) { throw EAbort(); };
    QueryCPRPG->BeforeDelete = [](TDataSet &) { throw EAbort(); };
    // Runs at each post, including those tbGravarEfClick makes while stamping the payment date.
    QueryCPRPG->BeforePost = [](TDataSet &d) { CompletaNumerosParcela(d); };
    // The account lookup of this page offers only expense and revenue accounts.
    const auto sqlCodigos = [this](const QString &campo, int tipo) {
        // The suffix matches both cpr_conta_id and doc_conta_id, so the two grids share this rule;
        // other code fields go to the common statement.
        return campo.endsWith(QLatin1String("conta_id"), Qt::CaseInsensitive)
                   ? MontaSQLBuscaEfetivacao(ColunaContaParcela, tipo)
                   : SQLColunaCodigoDesdobramento(campo, tipo);
    };
    codigosParcelasEf_ = std::make_unique<TColunasCodigoDesdobramento>(
        DBGridCPRPG, QStringList{QStringLiteral("cprpgtccod"), QStringLiteral("cpr_conta_id")},
        sqlCodigos);
    // Moving to another row changes the cell's text without a column change, so the reference text
    // is taken again. Without this, the next exit would compare the new row with the old one's
    // value.
    QueryCPRPG->AfterScroll = [this](TDataSet &d) {
        tbGravarEf->SetEnabled(d.Active() && !d.IsEmpty());
        codigosParcelasEf_->Registra();
    };
    DBGridCPRPG->OnDblClick = [this](QObject *) { MarcaParcela(); };
    DBGridCPRPG->OnKeyPress = {this, &TFormPVvarejo::DBGridCPRPGKeyPress};
    DBGridCPRPG->OnKeyDown = [this](QObject *, int &tecla, TShiftState) {
        // The button's state stands for "there are instalments", as AfterScroll keeps it, so
        // Insert does nothing on an empty list. Clearing the key keeps the grid from handling it
        // as its own insertion.
        if (tecla == VK_INSERT && tbGravarEf->Enabled()) {
            tecla = 0;
            InsereDocumentoDaParcela();
        }
    };
    DBGridCPRPG->OnColEnter = {this, &TFormPVvarejo::DBGridCPRPGColEnter};
    DBGridCPRPG->OnColExit = {this, &TFormPVvarejo::DBGridCPRPGColExit};
    DBGridCPRPG->OnTitleClick = [this](TColumn *coluna) { DBGridCPRPGTitleClick(coluna); };

    // The documents: the number takes a whole CMC7 line as typed (ValidaNumeroCheque reads it),
    // the descriptions are read by their codes.
    TField &numero = QueryDoc->AddField(QStringLiteral("docnum"), ftString, 18);
    numero.SetEditLimit(34);
    numero.OnValidate = [](TField &f) { UltimoDocumentoDigitado = f.Text(); };
    for (const char *nome : {"cobranca", "banco", "Conta", "centro_custo"})
        QueryDoc->AddCalcField(QString::fromLatin1(nome), ftString, 60)
            .SetReadOnly(true)
            .SetDisplayWidth(25);
    QueryDoc->OnCalcFields = {this, [this](TDataSet &d) { QueryDocCalcFields(d); }};
    const std::pair<const char *, const char *> colunasDoc[] = {
        {"docdvenc", "D.Venc"},
        {"doctccod", "Cob."},
        {"cobranca", "Tipo de Cobrança"},
        {"docv", "Valor"},
        {"doclanccredcli", "Crédito Lançado"},
        {"docbaicredcli", "Crédito Utilizado"},
        {"doc_notafiscal", "Nota Fiscal"},
        {"docnum", "Núm. Doc"},
        {"docbancod", "Banco"},
        {"banco", "Nome do Banco"},
        {"docag", "Agência"},
        {"doccc", "Conta. Corr."},
        {"docnn", "Nosso Num."},
        {"doc_cart_codigo", "Carteira"},
        {"doc_conta_id", "Conta"},
        {"Conta", "Descrição da Conta"},
        // The renegotiation requires it: typed here when the title has none.
        {"doc_cc_id", "Centro de Custo"},
        {"centro_custo", "Descrição do Centro de Custo"},
        {"doc_arq_remessa", "Arq. Remessa"}};
    // Unlike the instalments' columns, these get no read-only flag of their own; the description
    // fields are already read-only in the dataset.
    for (const auto &[campo, titulo] : colunasDoc) {
        TColumn *c = DBGridDoc->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
    }
    DBGridDoc->SetReadOnly(false);
    codigosDocumentosEf_ = std::make_unique<TColunasCodigoDesdobramento>(
        DBGridDoc,
        QStringList{QStringLiteral("doctccod"), QStringLiteral("docbancod"),
                    QStringLiteral("doc_conta_id"), QStringLiteral("doc_cc_id")},
        sqlCodigos);
    DBGridDoc->OnColEnter = {this, &TFormPVvarejo::DBGridDocColEnter};
    DBGridDoc->OnColExit = {this, &TFormPVvarejo::DBGridDocColExit};
    DBGridDoc->OnKeyPress = {this, &TFormPVvarejo::DBGridDocKeyPress};

    QueryDoc->FieldByName(QStringLiteral("docdvenc")).OnValidate = [](TField &f) {
        ValidaVencimentoDocumento(f);
    };
    QueryDoc->OnNewRecord = [this](TDataSet &d) { QueryDocNewRecord(d); };
    QueryDoc->BeforePost = [this](TDataSet &d) { QueryDocBeforePost(d); };
    QueryDoc->AfterPost = [this](TDataSet &) { AtualizaDiferencas(); };
    // A deletion can happen without leaving the browse state, so DsDocStateChange cannot be relied
    // on to total the documents again.
    QueryDoc->AfterDelete = [this](TDataSet &) {
        TotalizaDocumentos();
        AtualizaDiferencas();
    };
    QueryDoc->AfterScroll = [this](TDataSet &) { codigosDocumentosEf_->Registra(); };
    DsDoc->OnStateChange = {this, &TFormPVvarejo::DsDocStateChange};
    tbGravarEf->OnClick = {this, &TFormPVvarejo::tbGravarEfClick};
}

void TFormPVvarejo::DBGridCPRPGColEnter(QObject *)
{
    // Keeps the cell's text on entry, against which the exit decides whether a lookup is needed.
    codigosParcelasEf_->Registra();
}

void TFormPVvarejo::DBGridCPRPGColExit(QObject *)
{
    codigosParcelasEf_->Busca();
}

void TFormPVvarejo::DBGridCPRPGKeyPress(QObject *, QChar &key)
{
    // The listing is tried first because the space has two meanings here: on a code column it
    // opens the list, elsewhere it marks or unmarks the instalment. Reversing the order would mark
    // the row instead of listing.
    if (codigosParcelasEf_->Lista(key))
        return;
    if (key == QLatin1Char(' ')) {
        key = QChar();
        MarcaParcela();
    } else if (key == QLatin1Char('\r')) {
        AvancaColunaGrid(DBGridCPRPG, key);
        key = QChar();
    }
}

void TFormPVvarejo::DBGridDocColEnter(QObject *)
{
    codigosDocumentosEf_->Registra();
}

// Checks the cell being left according to its column. Nothing is checked while browsing or when
// the text equals the one registered on entry, so passing through a cell does not repeat questions
// or queries.
void TFormPVvarejo::DBGridDocColExit(QObject *)
{
    TDataSet &d = *QueryDoc;
    if (d.State() != dsEdit && d.State() != dsInsert)
        return;
    const int coluna = DBGridDoc->SelectedIndex();
    TField *campo = DBGridDoc->SelectedField();
    if (!campo || !codigosDocumentosEf_->Alterada())
        return;
    switch (coluna) {
    case ColunaVencimentoDoc:
        ConfirmaVencimentoDocumento(*campo);
        break;
    case ColunaValorDoc:
        MostraCreditoDisponivel();
        break;
    case ColunaCreditoLancadoDoc:
    case ColunaCreditoBaixadoDoc:
        if (!ValidaCreditoCliente(d, *campo)) {
            // After a refusal the reference becomes "0" instead of the refused text, and the
            // return skips both the credit panel and the final registration.
            codigosDocumentosEf_->Registra(QStringLiteral("0"));
            return;
        }
        MostraCreditoDisponivel();
        break;
    case ColunaNumeroDoc:
        ValidaNumeroCheque(*campo, d.FieldByName(QStringLiteral("doctccod")).Value(),
                           d.FieldByName(QStringLiteral("docbancod")),
                           d.FieldByName(QStringLiteral("docag")),
                           d.FieldByName(QStringLiteral("doccc")));
        break;
    // Columns without a check of their own, the code columns among them, are left to the lookup
    // helper.
    default:
        codigosDocumentosEf_->Busca();
        break;
    }
    // The accepted text becomes the new reference, so leaving the same cell again without typing
    // does not run the check twice.
    codigosDocumentosEf_->Registra();
}

void TFormPVvarejo::DBGridDocKeyPress(QObject *, QChar &key)
{
    if (codigosDocumentosEf_->Lista(key))
        return;
    if (key == QLatin1Char('\r')) {
        AvancaColunaGrid(DBGridDoc, key);
        key = QChar();
    }
}

// Fills the four descriptions from their codes, each through a query bound to the code; a null
// code leaves the description empty. The account is read here without the restriction to expense
// and revenue accounts that its lookup has, so an account of another kind still shows its name.
void TFormPVvarejo::QueryDocCalcFields(TDataSet &d)
{
    const auto descricao = [&](const char *destino, const char *codigo, const char *sql) {
        const Variant valor = d.FieldByName(QString::fromLatin1(codigo)).Value();
        d.FieldByName(QString::fromLatin1(destino))
            .SetAsString(VarIsNull(valor)
                             ? QString()
                             : RetornaValorSQL(QString::fromLatin1(sql), valor).AsString());
    };
    descricao("cobranca", "doctccod", "select tcdes from tc where tccod=:0");
    descricao("banco", "docbancod", "select bandes from ban where bancod=:0");
    descricao("Conta", "doc_conta_id", "select conta_descricao from conta where conta_id=:0");
    descricao("centro_custo", "doc_cc_id", "select cc_descricao from centro_custo where cc_id=:0");
}

// Totals are taken only once the dataset is back in browse, whether the edit was posted or
// cancelled; values still being typed do not count.
void TFormPVvarejo::DsDocStateChange(QObject *)
{
    if (QueryDoc->State() != dsBrowse)
        return;
    TotalizaDocumentos();
    AtualizaDiferencas();
}

void TFormPVvarejo::MostraCreditoDisponivel()
{
    StatusBar3->Panels()[6].SetText(
        FormatFloat(QStringLiteral("#,##0.00"), CreditoDisponivelCliente()));
}

// The result is negative while the amount is short: with 42.30 served, 50.00 handed over shows
// 7.70 and 40.00 shows -2.30.
void TFormPVvarejo::AtualizaTroco()
{
    Edit_uti_troco->SetText(
        FormatFloat(QStringLiteral("#,##0.00"), ExtraiValor(Edit_uti_valorPago->Text()) -
                                                    ExtraiValor(Edit_uti_valorAtendido->Text())));
}

void TFormPVvarejo::MostraTotaisParcelas()
{
    StatusBar2->Panels()[4].SetText(FormatFloat(FormatoTotal, TotalParcelas));
    StatusBar2->Panels()[2].SetText(FormatFloat(FormatoQtde, ParcelasMarcadas));
    AtualizaDiferencas();
}

// The count and the total travel in a structure that the shared function updates, and are copied
// back only after it returns; if it throws, both members keep their earlier values.
void TFormPVvarejo::AlternaMarcaParcela(bool marca)
{
    TParcelasMarcadas marcadas{ParcelasMarcadas, TotalParcelas};
    ::MarcaParcela(*QueryCPRPG, marca, DataHoraServidor(), marcadas);
    ParcelasMarcadas = marcadas.Quantidade;
    TotalParcelas = marcadas.Total;
}

void TFormPVvarejo::MarcaParcela()
{
    if (!QueryCPRPG->Active() || QueryCPRPG->IsEmpty())
        return;
    // The current mark is read from the record itself, so a click and a space toggle it alike.
    AlternaMarcaParcela(!ParcelaMarcada(*QueryCPRPG));
    MostraTotaisParcelas();
}

void TFormPVvarejo::DBGridCPRPGTitleClick(TColumn *coluna)
{
    if (!coluna || !QueryCPRPG->Active() || QueryCPRPG->IsEmpty())
        return;
    if (coluna->Index() == 0) {
        // The title's caption is the only memory of the last choice: a blank marks all and becomes
        // "X", an "X" unmarks all and becomes blank. Marking single rows does not change it.
        const bool marca = coluna->Title().Caption() != QLatin1String("X");
        coluna->Title().SetCaption(marca ? QStringLiteral("X") : QStringLiteral(" "));
        TParcelasMarcadas marcadas{ParcelasMarcadas, TotalParcelas};
        MarcaTodasParcelas(*QueryCPRPG, marca, DataHoraServidor(), marcadas);
        ParcelasMarcadas = marcadas.Quantidade;
        TotalParcelas = marcadas.Total;
        MostraTotaisParcelas();
        return;
    }
    TField *campo = coluna->Field();
    if (!campo)
        return;
    QString valor;
    if (!InputQuery(QStringLiteral("Busca de Parcelas"),
                    QStringLiteral("Informe (o/a) ") + campo->DisplayLabel() + QStringLiteral("."),
                    valor))
        return;
    // The search ignores case and accepts the beginning of a text, so "sil" finds "SILVA".
    if (!QueryCPRPG->Locate(campo->FieldName(), valor.trimmed(),
                            TLocateOptions(loCaseInsensitive | loPartialKey)))
        MostraMensagem(QStringLiteral("Parcela não encontrada."), MENS_INFORMACAO);
}

// Appends a document and posts it at once. QueryDocNewRecord fills it during Append, which is why
// the flag is raised before; it is lowered on both paths, or the next document typed by hand would
// be filled as if it came from an instalment.
void TFormPVvarejo::InsereDocumentoDaParcela()
{
    documentoDaParcela_ = true;
    try {
        QueryDoc->Append();
        QueryDoc->Post();
    } catch (...) {
        documentoDaParcela_ = false;
        // A post refused by QueryDocBeforePost leaves the record in insertion, so it is cancelled
        // here before the exception goes on to the caller.
        if (QueryDoc->State() == dsInsert)
            QueryDoc->Cancel();
        throw;
    }
    documentoDaParcela_ = false;
    TotalizaDocumentos();
    AtualizaDiferencas();
    if (DBGridDoc->isVisible() && DBGridDoc->isEnabled())
        DBGridDoc->setFocus();
}

// Fills a new document from the current instalment. The common copy comes first, and the
// assignments after it replace what it may have set in the same fields. The branch on
// documentoDaParcela_ separates a typed document, which takes the session's company and type
// "CRC", from one that also inherits the instalment's company, collection type and numbers.
void TFormPVvarejo::QueryDocNewRecord(TDataSet &d)
{
    TDataSet &p = *QueryCPRPG;
    ExigeParcelaPadrao(p);
    const auto copia = [&](const char *destino, const char *origem) {
        CopiaCampoDaParcela(d, p, destino, origem);
    };
    DocumentoDaParcela(d, p, Sessao.CodigoUsuario);
    d.FieldByName(QStringLiteral("docdsta")).SetAsDateTime(DataHoraServidor());
    copia("docdlan", "cprdemi");
    copia("doc_arq_remessa", "cprpg_arq_remessa");
    if (!documentoDaParcela_) {
        d.FieldByName(QStringLiteral("docempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
        d.FieldByName(QStringLiteral("doctipo")).SetAsString(QStringLiteral("CRC"));
    } else {
        copia("docempparcod", "cprpgcprempparcod");
        copia("doctccod", "cprpgtccod");
        copia("doctipo", "cprtipo");
        copia("docnn", "cprpgnn");
        copia("docnum", "cprdocnum");
    }
    // The proposed value is read from the text shown in StatusBar4, not from the instalment, so
    // that panel must be current before a document is started; hence the calls to
    // AtualizaDiferencas after each change.
    d.FieldByName(QStringLiteral("docv")).SetAsFloat(ExtraiValor(StatusBar4->Panels()[4].Text()));
}

// An empty reason lets the post proceed. Otherwise the reason is shown here and EAbort stops the
// post silently, so callers need no second message.
void TFormPVvarejo::QueryDocBeforePost(TDataSet &d)
{
    const QString recusa = RecusaDocumento(d, false);
    if (!recusa.isEmpty()) {
        // The missing due date is information on this page.
        MostraMensagem(recusa, d.FieldByName(QStringLiteral("docdvenc")).IsNull()
                                   ? MENS_INFORMACAO
                                   : MENS_ADVERTENCIA);
        throw EAbort();
    }
}

void TFormPVvarejo::tbGravarEfClick(QObject *)
{
    try {
        // Pending edits are posted first so that the services receive what is on screen. A refused
        // document raises EAbort here, and the settlement ends before anything is sent.
        if (QueryCPRPG->State() == dsEdit)
            QueryCPRPG->Post();
        if (QueryDoc->State() == dsEdit || QueryDoc->State() == dsInsert)
            QueryDoc->Post();
        // One document is enough to choose renegotiation, which is called without the question;
        // with none, the marked instalments are confirmed and settled by collection type.
        const bool comDocumentos = QueryDoc->Active() && !QueryDoc->IsEmpty();
        // An empty or non-numeric cash register code becomes 0.
        const int caixa = EditCxCod->Text().trimmed().toInt();
        if (!comDocumentos) {
            if (MostraMensagem(QStringLiteral("Deseja efetivar estas parcelas?"),
                               MENS_CONFIRMACAO) != mrYes)
                return;
            // The payment date is the server's time of the settlement.
            const QDateTime agora = DataHoraServidor();
            QueryCPRPG->DisableControls();
            for (QueryCPRPG->First(); !QueryCPRPG->Eof(); QueryCPRPG->Next())
                if (ParcelaMarcada(*QueryCPRPG)) {
                    QueryCPRPG->Edit();
                    QueryCPRPG->FieldByName(QStringLiteral("cprpgdpag")).SetAsDateTime(agora);
                    QueryCPRPG->Post();
                }
            QueryCPRPG->EnableControls();
            ServicosFinanceiros().EfetivarPorTipoCobranca(0, caixa, 0, *QueryCPRPG);
        } else {
            ServicosFinanceiros().EfetivarComRenegociacao(0, caixa, 0, *QueryDoc, *QueryCPRPG);
        }
        QueryCPRPG->EnableControls();
        // Reached only when the service returned without an exception; after a failure the count
        // and total stay for another attempt. They are cleared before AtualizaDiferencas so that
        // it does not work with the settled amounts.
        TotalParcelas = 0;
        ParcelasMarcadas = 0;
        for (TStatusBar *barra : {StatusBar2, StatusBar3})
            for (int painel : {4, 2})
                barra->Panels()[painel].SetText(FormatFloat(FormatoTotal, 0));
        AtualizaDiferencas();
        // The drawer is triggered only after a successful settlement, and only when it is in use
        // and not already open.
        if (UsaGaveta && !GavetaEstaAberta())
            AcionaGaveta();
        // Reloads the page last, replacing the settled instalments on screen with the order's
        // present situation.
        AbreEfetivacaoPedido();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}
