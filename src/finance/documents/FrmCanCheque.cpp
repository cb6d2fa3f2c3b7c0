#include "finance/documents/FrmCanCheque.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "finance/documents/FrmPagCheque.h"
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
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFrmCanCheque> FrmCanCheque;

TFrmCanCheque::TFrmCanCheque(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FrmCanCheque"));
    SetCaption(QStringLiteral("Pagamento com Cheque"));
    resize(1000, 600);
    SetKeyPreview(true);
    MontaTela();
}

TFrmCanCheque::~TFrmCanCheque() = default;

QString TFrmCanCheque::SQLBuscaCheque()
{
    return QStringLiteral(
        "select distinct cheq_id,cheq_numero,cheq_valor,cheq_nominal,cheq_ban_id,cheq_agencia,"
        "cheq_ccorr from cheque join doc on docnum = cheq_numero and cheq_id not in  (select "
        "distinct cheq_id  from cheque join doc on docnum=cheq_numero and doctipo in "
        "('CPF','CPO') and docsta  in ('RN','BA','EX')) and cheq_numero like :0 order by "
        "cheq_numero desc");
}

void TFrmCanCheque::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbCancelar = AdicionaBotao(ToolBar1, QStringLiteral("tbCancelar"), QStringLiteral("&Cancelar"),
                               QStringLiteral("Cancelar"), 4);
    tbBuscar = AdicionaBotao(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                             QStringLiteral("Buscar"), 5);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("CANCELAMENTO DE CHEQUE"));
    AdicionaBarraTopo(PanelTitulo);
    tbCancelar->OnClick = {this, [this](QObject *s) { tbCancelarClick(s); }};
    tbBuscar->OnClick = {this, [this](QObject *s) { tbBuscarClick(s); }};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(61); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    CriaListaDocumentos(this, "QueryDoc", "DsDoc", QueryDoc, DsDoc);
    GroupBoxDocumentos = new TGroupBox(QStringLiteral("Documentos a Pagar"), Cliente());
    GroupBoxDocumentos->SetName(QStringLiteral("GroupBoxDocumentos"));
    auto *d = new QVBoxLayout(GroupBoxDocumentos);
    DBGrid1 = new TDBGrid(GroupBoxDocumentos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsDoc);
    AdicionaColunasBaixa(DBGrid1, ColunasDocumentosCheque(false));
    d->addWidget(DBGrid1, 1);
    StatusBar2 = new TStatusBar(GroupBoxDocumentos);
    StatusBar2->SetName(QStringLiteral("StatusBar2"));
    for (const QString &texto : {QStringLiteral("Total Documentos a Pagar"), QStringLiteral("")}) {
        TStatusPanel &p = StatusBar2->Panels().Add();
        p.SetText(texto);
        p.SetWidth(180);
    }
    d->addWidget(StatusBar2);
    v->addWidget(GroupBoxDocumentos, 1);

    GroupBoxCheque = new TGroupBox(QStringLiteral("Cheque"), Cliente());
    GroupBoxCheque->SetName(QStringLiteral("GroupBoxCheque"));
    auto *gc = new QGridLayout(GroupBoxCheque);
    TLayoutFiltros lc(GroupBoxCheque, gc);
    EditCxCod = lc.Edit(0, 0, "EditCxCod", "Caixa/Banco");
    EditCxDes = lc.Edit(0, 2, "EditCxDes", "");
    EditNCheque = lc.Edit(1, 0, "EditNCheque", "N.Cheque");
    EditAg = lc.Edit(1, 2, "EditAg", "Agência");
    EditCC = lc.Edit(1, 4, "EditCC", "C.Corr");
    EditEmitente = lc.Edit(2, 0, "EditEmitente", "Emitente");
    EditNominal = lc.Edit(3, 0, "EditNominal", "Nominal a:");
    EditValor = lc.Edit(4, 0, "EditValor", "Valor");
    EditJuros = lc.Edit(4, 2, "EditJuros", "Juros");
    for (TEdit *e : {EditCxCod, EditCxDes, EditNCheque, EditAg, EditCC, EditEmitente, EditNominal,
                     EditValor, EditJuros})
        e->SetReadOnly(true);
    gc->setColumnStretch(3, 1);
    v->addWidget(GroupBoxCheque);

    QCheque = new TQuery(&dbvux(), this);
    QCheque->setObjectName(QStringLiteral("QCheque"));
    QCheque->SQL().SetText(TFrmPagCheque::SQLCheque());
    DsCheque = new TDataSource(this);
    DsCheque->setObjectName(QStringLiteral("DsCheque"));
    DsCheque->SetDataSet(QCheque);
}

void TFrmCanCheque::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    QueryDoc->Close();
    QueryDoc->SQL().SetText(TServicoPagamentoCheque::SQLDocumentosDoCheque());
    IniciaFormulario(this, DsDoc);
    FormataListaCheque(*QueryDoc, ColunasDocumentosCheque(false));
    ModoGradeLinhas(DBGrid1, false);
    StatusBar2->Panels()[1].SetText(FormatFloat(QStringLiteral("#0.00"), 0));
}

void TFrmCanCheque::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryDoc);
    FechaFormularioDataSet(this, QCheque);
    TFormBase::FormClose(sender, action);
}

void TFrmCanCheque::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TrataTeclasCadastro(DsCheque, key, 61, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

void TFrmCanCheque::LimpaDadosCheque()
{
    for (TEdit *e : {EditCxCod, EditCxDes, EditValor, EditJuros, EditNCheque, EditAg, EditCC,
                     EditEmitente, EditNominal})
        e->Clear();
}

void TFrmCanCheque::tbBuscarClick(QObject *)
{
    if (!PesquisaRegistro(SQLBuscaCheque(), DsCheque, nullptr, true))
        return;
    QueryDoc->Close();
    QueryDoc->Params()[0].SetAsInteger(QCheque->FieldByName(QStringLiteral("cheq_id")).AsInteger());
    QueryDoc->Open();
    FormataListaCheque(*QueryDoc, ColunasDocumentosCheque(false));
    ModoGradeLinhas(DBGrid1, false);
    StatusBar2->Panels()[1].SetText(FormatFloat(
        QStringLiteral("#0.00"), QCheque->FieldByName(QStringLiteral("cheq_valor")).AsFloat()));
    const QString caixa = CaixaDoCheque(*QCheque);
    EditCxCod->SetText(caixa);
    EditCxDes->SetText(
        RetornaValorSQL(QStringLiteral("select cxDes from cx where cxcod=:0"), Variant(caixa))
            .AsString());
    MostraChequeNasEdits(*QCheque, EditValor, EditJuros, EditNCheque, EditAg, EditCC, EditEmitente,
                         EditNominal, QStringLiteral("000000"));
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
        throw;
    } catch (const Exception &e) {
        MostraMensagem(QStringLiteral("Erro ao cancelar o cheque.\r\n") + e.Message(),
                       MENS_ADVERTENCIA);
        return;
    }
    QueryDoc->Close();
    QCheque->Close();
    LimpaDadosCheque();
    StatusBar2->Panels()[1].SetText(FormatFloat(QStringLiteral("#0.00"), 0));
    MostraMensagem(QStringLiteral("Cheque Cancelado com Sucesso"), MENS_INFORMACAO);
}
