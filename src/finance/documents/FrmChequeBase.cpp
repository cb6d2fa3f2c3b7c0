/*
 * Builds the screen shared by the payment with a cheque and its cancellation, and shows one cheque
 * in it. A derived constructor adds its own buttons with AdicionaBotaoCheque and then calls
 * MontaTelaCheque, which creates the remaining controls and the datasets; the other methods and
 * the destructor use these without a test, so that call is required. After a derived screen has
 * opened QCheque and QueryDoc, PreparaLista formats the list and MostraCheque fills the edits. The
 * flag pagamento_ selects the columns of the list.
 */
#include "finance/documents/FrmChequeBase.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RotinasCadastro.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

// Both lists are built once, on the first call, and handed out by reference. The cancellation's
// list is filtered from the full one, so it keeps 17 of the 19 columns in the same order and a
// column added above reaches both screens.
const QList<TColunaGradeBaixa> &ColunasDocumentosCheque(bool pagamento)
{
    static const QList<TColunaGradeBaixa> todas{
        {"check", " ", false},
        {"pardes", "Parceiro", false},
        {"docdvenc", "Dt.Venc", false},
        {"doctccod", "Cod.Cob", false},
        {"tcdes", "Cobrança", false},
        {"doc_notafiscal", "N.Fiscal", false},
        {"docnum", "Doc/Cheque", false},
        {"docv", "Valor", false},
        {"docobs", "Observação", false},
        {"docbancod", "Cod.Banco", false},
        {"docag", "Agência", false},
        {"doccc", "C.Corr", false},
        {"docdesc", "Desc", false},
        {"docjuros", "Juros", false},
        {"docdescb", "Desc.B", false},
        {"docjurosb", "Juros.B", false},
        {"doccod", "Cod.Doc", false},
        {"doc_cart_codigo", "Carteira", false},
        {"doc_d_competencia", "Dt.Compet", false},
    };
    // The cancellation lists neither the mark nor the observation.
    static const QList<TColunaGradeBaixa> cancelamento = [] {
        QList<TColunaGradeBaixa> c;
        // The field names are plain C strings, so they are compared by content with qstrcmp; "!="
        // would compare addresses.
        for (const TColunaGradeBaixa &coluna : todas)
            if (qstrcmp(coluna.campo, "check") != 0 && qstrcmp(coluna.campo, "docobs") != 0)
                c << coluna;
        return c;
    }();
    return pagamento ? todas : cancelamento;
}

} // namespace

TFrmChequeBase::TFrmChequeBase(QWidget *parent, const QString &nome, bool pagamento)
    : TFormBase(parent), pagamento_(pagamento)
{
    setObjectName(nome);
    SetCaption(QStringLiteral("Pagamento com Cheque"));
    SetKeyPreview(true);
    // The toolbar exists from here on because derived classes add buttons to it before they call
    // MontaTelaCheque.
    ToolBar1 = CriaBarraBotoes(this);
}

TFrmChequeBase::~TFrmChequeBase()
{
    // The cheque's dataset goes after the buttons its state would enable.
    DsCheque->OnStateChange = {};
}

QString TFrmChequeBase::SQLCheque()
{
    // The cast drops leading zeros: a number stored as "000123" arrives as 123. MostraCheque can
    // pad it again through its format.
    return QStringLiteral("select  cheq_id,cheq_dlanc,cheq_funparcod,cast(cheq_numero as integer) "
                          "as cheq_numero,cheq_valor,cheq_ban_id,cheq_agencia,cheq_ccorr,"
                          "cheq_emitente,cheq_nominal,cheq_juros from cheque where cheq_id=:0 ");
}

TToolButton *TFrmChequeBase::AdicionaBotaoCheque(const QString &nome, const QString &caption,
                                                 int imagem)
{
    // The hint is the caption without its shortcut mark, so "&Cancelar" gives "Cancelar".
    QString dica = caption;
    dica.remove(QLatin1Char('&'));
    return AdicionaBotao(ToolBar1, nome, caption, dica, imagem);
}

void TFrmChequeBase::MontaTelaCheque(const QString &titulo, QWidget *filtro)
{
    tbBuscar = AdicionaBotaoCheque(QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"), 5);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, titulo);
    AdicionaBarraTopo(PanelTitulo);
    tbBuscar->OnClick = {this, [this](QObject *s) { tbBuscarClick(s); }};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(61); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    if (filtro)
        v->addWidget(filtro);

    // Creates QueryDoc and DsDoc, which the grid below is bound to, so it has to come before the
    // grid.
    CriaListaDocumentos(this, "QueryDoc", "DsDoc", QueryDoc, DsDoc);
    GroupBoxDocumentos = new TGroupBox(QStringLiteral("Documentos a Pagar"), Cliente());
    GroupBoxDocumentos->SetName(QStringLiteral("GroupBoxDocumentos"));
    auto *d = new QVBoxLayout(GroupBoxDocumentos);
    DBGrid1 = new TDBGrid(GroupBoxDocumentos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsDoc);
    AdicionaColunasBaixa(DBGrid1, ColunasDocumentosCheque(pagamento_));
    d->addWidget(DBGrid1, 1);
    StatusBar2 = new TStatusBar(GroupBoxDocumentos);
    StatusBar2->SetName(QStringLiteral("StatusBar2"));
    // Panel 0 holds the fixed label and panel 1 the amount; derived screens write their total to
    // Panels()[1], so this order matters to them.
    for (const QString &texto : {QStringLiteral("Total Documentos a Pagar"), QString()}) {
        TStatusPanel &p = StatusBar2->Panels().Add();
        p.SetText(texto);
        p.SetWidth(180);
    }
    d->addWidget(StatusBar2);
    v->addWidget(GroupBoxDocumentos, 1);

    GroupBoxCheque = new TGroupBox(QStringLiteral("Cheque"), Cliente());
    GroupBoxCheque->SetName(QStringLiteral("GroupBoxCheque"));
    GradeCheque = new QGridLayout(GroupBoxCheque);
    TLayoutFiltros lc(GroupBoxCheque, GradeCheque);
    lc.Codigo(0, 0, "Caixa/Banco", "EditCxCod", EditCxCod, "EditCxDes", EditCxDes, "bbCx", bbCx);
    EditNCheque = lc.Edit(1, 0, "EditNCheque", "N.Cheque");
    EditAg = lc.Edit(1, 2, "EditAg", "Agência");
    EditCC = lc.Edit(1, 4, "EditCC", "C.Corr");
    EditEmitente = lc.Edit(2, 0, "EditEmitente", "Emitente");
    EditNominal = lc.Edit(3, 0, "EditNominal", "Nominal a:");
    EditValor = lc.Edit(4, 0, "EditValor", "Valor");
    EditJuros = lc.Edit(4, 2, "EditJuros", "Juros");
    EditJuros->SetReadOnly(true);
    // These two edits are placed again to span columns 1 to 5, which lines them up with the three
    // label and edit pairs of the row above.
    GradeCheque->addWidget(EditEmitente, 2, 1, 1, 5);
    GradeCheque->addWidget(EditNominal, 3, 1, 1, 5);
    GradeCheque->setColumnStretch(3, 1);
    v->addWidget(GroupBoxCheque);

    // The query is left closed here. The derived screen opens it through its search, and
    // MostraCheque then reads the current row.
    QCheque = new TQuery(&dbvux(), this);
    QCheque->setObjectName(QStringLiteral("QCheque"));
    QCheque->SQL().SetText(SQLCheque());
    DsCheque = new TDataSource(this);
    DsCheque->setObjectName(QStringLiteral("DsCheque"));
    DsCheque->SetDataSet(QCheque);
}

void TFrmChequeBase::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QCheque);
    FechaFormularioDataSet(this, QueryDoc);
    TFormBase::FormClose(sender, action);
}

void TFrmChequeBase::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The base handler is passed as a callback, so the helper decides whether the key gets that
    // far. The lambda holds the arguments by reference and may only run during this call.
    TrataTeclasCadastro(DsCheque, key, 61, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

void TFrmChequeBase::PreparaLista()
{
    // FormShow of the cancellation calls this while the list is still closed; without rows opened
    // there are no fields to label.
    if (!QueryDoc->Active())
        return;
    RotulaCamposBaixa(*QueryDoc, ColunasDocumentosCheque(pagamento_));
    for (const char *campo : {"docv", "docdesc", "docjuros", "docdescb", "docjurosb"})
        QueryDoc->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    for (const char *campo : {"docdvenc", "doc_d_competencia"})
        QueryDoc->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    ModoGradeLinhas(DBGrid1, false);
    // Only wider columns are cut: one of 300 pixels becomes 220, one of 90 stays as it is.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
        if (DBGrid1->Columns().Items(i)->Width() > 220)
            DBGrid1->Columns().Items(i)->SetWidth(220);
}

// Needs QCheque open on the cheque to show. It fills the register's code but not its description,
// which is left to the calling screen.
void TFrmChequeBase::MostraCheque(const QString &formatoNumero)
{
    const auto campo = [this](const char *nome) -> TField & {
        return QCheque->FieldByName(QString::fromLatin1(nome));
    };
    // Several registers may share the same bank, account and branch; the order with "limit 1" then
    // picks the one with the lowest code.
    EditCxCod->SetText(
        RetornaValorSQL(QStringLiteral("select cxcod from cx where cxbancod=:0 and cxcc = :1 and "
                                       "cxag=:2 order by cxcod limit 1"),
                        VarArrayOf({campo("cheq_ban_id").Value(), campo("cheq_ccorr").Value(),
                                    campo("cheq_agencia").Value()}))
            .AsString());
    EditValor->SetText(FormatFloat(QStringLiteral("#0.00"), campo("cheq_valor").AsFloat()));
    EditJuros->SetText(FormatFloat(QStringLiteral("#0.00"), campo("cheq_juros").AsFloat()));
    // With the format "000000" the number 123 is shown as 000123; with an empty format it is shown
    // as the query returned it.
    EditNCheque->SetText(
        formatoNumero.isEmpty()
            ? campo("cheq_numero").AsString()
            : FormatFloat(formatoNumero, campo("cheq_numero").AsString().toDouble()));
    EditAg->SetText(campo("cheq_agencia").AsString());
    EditCC->SetText(campo("cheq_ccorr").AsString());
    EditEmitente->SetText(campo("cheq_emitente").AsString());
    EditNominal->SetText(campo("cheq_nominal").AsString());
}

void TFrmChequeBase::LimpaDadosCheque()
{
    for (TEdit *e : {EditCxCod, EditCxDes, EditValor, EditJuros, EditNCheque, EditAg, EditCC,
                     EditEmitente, EditNominal})
        e->Clear();
}
