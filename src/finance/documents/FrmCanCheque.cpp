/*
 * Finds a cheque that paid documents, shows it with those documents and cancels it after a
 * confirmation. The base class builds the screen and its two datasets, QCheque for the chosen
 * cheque and QueryDoc for its documents. A search fills both, and the cancellation takes the
 * cheque key and the document codes from them, so nothing can be cancelled before a search.
 * FormShow gives QueryDoc its statement, which has to happen before tbBuscarClick binds the
 * parameter.
 */
#include "finance/documents/FrmCanCheque.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "finance/documents/ServicoPagamentoCheque.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFrmCanCheque> FrmCanCheque;

TFrmCanCheque::TFrmCanCheque(QWidget *parent)
    : TFrmChequeBase(parent, QStringLiteral("FrmCanCheque"), false)
{
    resize(1000, 600);
    tbCancelar = AdicionaBotaoCheque(QStringLiteral("tbCancelar"), QStringLiteral("&Cancelar"), 4);
    tbCancelar->OnClick = {this, [this](QObject *s) { tbCancelarClick(s); }};
    MontaTelaCheque(QStringLiteral("CANCELAMENTO DE CHEQUE"), nullptr);
    // The cheque is only shown here.
    bbCx->setVisible(false);
    for (TEdit *e : {EditCxCod, EditCxDes, EditNCheque, EditAg, EditCC, EditEmitente, EditNominal,
                     EditValor, EditJuros})
        e->SetReadOnly(true);
}

TFrmCanCheque::~TFrmCanCheque() = default;

// The inner select collects every cheque with at least one CPF or CPO document in state RN, BA or
// EX, and "not in" drops those cheques whole: with three documents of which one is BA, the cheque
// is not offered.
QString TFrmCanCheque::SQLBuscaCheque()
{
    return QStringLiteral(
        "select distinct cheq_id,cheq_numero,cheq_valor,cheq_nominal,cheq_ban_id,cheq_agencia,"
        "cheq_ccorr from cheque join doc on docnum = cheq_numero and cheq_id not in  (select "
        "distinct cheq_id  from cheque join doc on docnum=cheq_numero and doctipo in "
        "('CPF','CPO') and docsta  in ('RN','BA','EX')) and cheq_numero like :0 order by "
        "cheq_numero desc");
}

void TFrmCanCheque::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    QueryDoc->Close();
    QueryDoc->SQL().SetText(TServicoPagamentoCheque::SQLDocumentosDoCheque());
    IniciaFormulario(this, DsDoc);
    PreparaLista();
    StatusBar2->Panels()[1].SetText(FormatFloat(QStringLiteral("#0.00"), 0));
}

void TFrmCanCheque::tbBuscarClick(QObject *)
{
    if (!PesquisaRegistro(SQLBuscaCheque(), DsCheque, nullptr, true))
        return;
    QueryDoc->Close();
    QueryDoc->Params()[0].SetAsInteger(QCheque->FieldByName(QStringLiteral("cheq_id")).AsInteger());
    QueryDoc->Open();
    // PreparaLista returns at once on a closed dataset, so it has to follow Open.
    PreparaLista();
    StatusBar2->Panels()[1].SetText(FormatFloat(
        QStringLiteral("#0.00"), QCheque->FieldByName(QStringLiteral("cheq_valor")).AsFloat()));
    MostraCheque(QStringLiteral("000000"));
    // MostraCheque fills only the register's code, so the description is read afterwards from that
    // edit.
    EditCxDes->SetText(RetornaValorSQL(QStringLiteral("select cxDes from cx where cxcod=:0"),
                                       Variant(EditCxCod->Text()))
                           .AsString());
}

void TFrmCanCheque::tbCancelarClick(QObject *)
{
    if (!QCheque->Active() || QCheque->IsEmpty())
        return;
    if (MostraMensagem(QStringLiteral("Deseja Realmente Cancelar esse Cheque?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    QList<int> documentos;
    for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next())
        documentos << QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger();
    try {
        TServicoPagamentoCheque::Cancelar(
            QCheque->FieldByName(QStringLiteral("cheq_id")).AsInteger(), documentos);
    } catch (const EAbort &) {
        // An EAbort goes on to the caller without a message; other exceptions are reported here
        // and leave the cheque on screen.
        throw;
    } catch (const Exception &e) {
        MostraMensagem(QStringLiteral("Erro ao cancelar o cheque.\r\n") + e.Message(),
                       MENS_ADVERTENCIA);
        return;
    }
    // With QCheque closed, a second click on Cancelar stops at the first test of this method.
    QueryDoc->Close();
    QCheque->Close();
    LimpaDadosCheque();
    StatusBar2->Panels()[1].SetText(FormatFloat(QStringLiteral("#0.00"), 0));
    MostraMensagem(QStringLiteral("Cheque Cancelado com Sucesso"), MENS_INFORMACAO);
}
