// TFormNFPedCompra: the instalment panel of "Pagamento" (with the check of each due date
// against the purchase order's terms), the other-document panel of "Despesas" and the batch
// panel of "Itens da Nota" with the batch datasets following the current item.
#include "receiving/FormNFPedCompra.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/EstadoLookup.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "receiving/EditoresNF.h"
#include "registrations/MontagemTela.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// --- "Pagamento" -----------------------------------------------------------------------------

void TFormNFPedCompra::Edit1Enter(QObject *sender)
{
    DestacaControle(sender);
    parcelaEntrada_ = Edit1->Text();
}

// A number typed again: the listed instalment is offered for change or deletion (only while
// the entry is typed: a saved entry's instalments are not changed here).
void TFormNFPedCompra::Edit1Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Editando())
        return;
    QString texto = Edit1->Text().trimmed();
    while (texto.startsWith(QLatin1Char('0')))
        texto.remove(0, 1);
    bool ok = false;
    const int numero = texto.toInt(&ok);
    if (!ok || texto == parcelaEntrada_.trimmed() || !QueryNFPg->Active() ||
        !QueryNFPg->Locate(QStringLiteral("nfpgcod"), numero))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        auto campo = [this](const char *nome) -> TField & {
            return QueryNFPg->FieldByName(QString::fromLatin1(nome));
        };
        EditTCCod->SetText(campo("nfpgtccod").AsString());
        EditTCDes->SetText(campo("TCDes").AsString());
        Edit2->SetText(campo("nfpgv").IsNull()
                           ? QString()
                           : FormatFloat(QStringLiteral("#0.00"), campo("nfpgv").AsFloat()));
        MkVenc->SetText(
            campo("nfpgdvenc").IsNull()
                ? QString()
                : FormatDateTime(QStringLiteral("dd/mm/yyyy"), campo("nfpgdvenc").AsDateTime()));
    } else if (resposta == QLatin1String("mrExcluir")) {
        QueryNFPg->Delete();
        OrdenaRenumeraDataSet(DsNFPg, QStringLiteral("nfpgcod"), QStringLiteral("nfpgdvenc"));
        LimpaParcelaPagamento();
    } else {
        LimpaParcelaPagamento();
    }
}

void TFormNFPedCompra::MkVencKeyPress(QObject *, QChar &key)
{
    if (key != QChar(13)) {
        if (key != QLatin1Char('/'))
            FiltraTeclaNumerica(key);
        return;
    }
    if (!MkVenc->hasFocus())
        return;
    if (CampoNF("nfdemi").IsNull()) {
        MostraMensagem(QStringLiteral("Informe a data de emissão da nota."), MENS_ADVERTENCIA);
        return;
    }
    LancaParcelaPagamento();
}

void TFormNFPedCompra::DBGridPgDblClick(QObject *)
{
    if (!QueryNFPg->Active() || QueryNFPg->IsEmpty())
        return;
    CarregaRegistroGridEdits(DsNFPg, {Edit1}, true, {QStringLiteral("nfpgcod")});
}

void TFormNFPedCompra::LancaParcelaPagamento()
{
    if (!ValidaParcelaPagamento())
        return;
    GravaParcelaPagamento();
    OrdenaRenumeraDataSet(DsNFPg, QStringLiteral("nfpgcod"), QStringLiteral("nfpgdvenc"));
    Edit1->SetFocus();
}

bool TFormNFPedCompra::ValidaParcelaPagamento()
{
    if (Edit1->Text().trimmed().isEmpty()) {
        Edit1->SetFocus();
        return false;
    }
    if (!entrada::ValidaValoresParcela(EditTCCod, Edit2, MkVenc))
        return false;
    if ((opnf_.Status != QLatin1String("G") && opnf_.Status != QLatin1String("GC")) ||
        !opnf_.ConsistePedido)
        return true;
    if (EditPed->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o pedido da nota."), MENS_ADVERTENCIA);
        EditPed->SetFocus();
        return false;
    }
    // The order's term of this instalment: a number beyond the rows typed checks the next one.
    bool ok = false;
    int parcela = Edit1->Text().trimmed().toInt(&ok);
    const int limite = (QueryNFPg->Active() ? QueryNFPg->RecordCount() : 0) + 1;
    if (!ok || parcela > limite)
        parcela = limite;
    const QDate vencimento = entrada::DataDigitada(MkVenc->Text()).date();
    const Variant termo = RetornaValorSQL(
        QStringLiteral("Select pcpgpz, 1 from pcpg where pcpgpccod = :0 and pcpgpcempparcod = :1 "
                       "and pcpgcod = :2"),
        VarArrayOf({StrToIntDef(EditPed->Text().trimmed(), 0), CampoNF("nfempparcod").AsInteger(),
                    parcela}));
    int dias = 0;
    QDate previsto(1899, 12, 30);
    if (termo[1].AsInteger() == 1) {
        dias = termo[0].AsInteger();
        previsto = CampoNF("nfdemi").AsDateTime().date().addDays(dias);
        if (previsto == vencimento)
            return true;
    }
    const QString formato = QStringLiteral("dd/MM/yyyy");
    if (MostraMensagem(QStringLiteral("Prazo informado no pedido: ") + QString::number(dias) +
                           QStringLiteral(" dia(s).\r\nVencimento previsto de acordo com a data de "
                                          "emissão da NF: ") +
                           previsto.toString(formato) +
                           QStringLiteral("\r\nVencimento informado nas condições de pagamento da "
                                          "NF: ") +
                           vencimento.toString(formato) +
                           QStringLiteral("\r\nData de vencimento não confere com a negociação do "
                                          "pedido.\r\nDeseja continuar com a entrada mesmo "
                                          "assim?"),
                       MENS_CONFIRMACAO) == mrYes)
        return true;
    MkVenc->SetFocus();
    return false;
}

// A number typed only selects a listed instalment; a new one takes its number from its due
// date's position when the rows are renumbered.
void TFormNFPedCompra::GravaParcelaPagamento()
{
    if (!QueryNFPg->Active())
        ReabrePorNota(QueryNFPg);
    bool ok = false;
    const int numero = Edit1->Text().trimmed().toInt(&ok);
    if (ok && QueryNFPg->Locate(QStringLiteral("nfpgcod"), numero)) {
        QueryNFPg->Edit();
    } else {
        QueryNFPg->Append();
        QueryNFPg->FieldByName(QStringLiteral("nfpgcod")).SetAsInteger(0);
    }
    try {
        QueryNFPg->FieldByName(QStringLiteral("nfpgtccod"))
            .SetAsInteger(InteiroEditor(EditTCCod, QStringLiteral("Tipo de Cobrança")));
        QueryNFPg->FieldByName(QStringLiteral("nfpgv"))
            .SetAsFloat(ValorEditor(Edit2, QStringLiteral("Valor")));
        QueryNFPg->FieldByName(QStringLiteral("nfpgdvenc"))
            .SetAsDateTime(entrada::DataDigitada(MkVenc->Text()));
        QueryNFPg->Post();
    } catch (const Exception &) {
        QueryNFPg->Cancel();
        throw;
    }
    LimpaParcelaPagamento();
}

void TFormNFPedCompra::LimpaParcelaPagamento()
{
    for (TEdit *e : {Edit1, EditTCCod, EditTCDes, Edit2, MkVenc})
        e->Clear();
}

// --- "Despesas" ------------------------------------------------------------------------------

entrada::TEditoresOutroDocumento TFormNFPedCompra::EditoresDespesa() const
{
    entrada::TEditoresOutroDocumento e;
    e.Operacao = Edit3;
    e.Fornecedor = Edit4;
    e.Numero = Edit5;
    e.Serie = Edit6;
    e.Emissao = MKDEmi;
    e.Saida = MKDSaid;
    e.BaseICMS = Edit7;
    e.ValorICMS = Edit8;
    e.Cobranca = EditTCODCod;
    e.CobrancaDes = EditTCODDes;
    e.Valor = Edit9;
    e.Vencimento = MKVencDesp;
    e.Descricoes = {EditOpNFDes2, EditForDes2};
    return e;
}

// The operation, issuer and collection type descriptions of a document, read once per codes.
void TFormNFPedCompra::QueryNFODCalcFields()
{
    const auto codigo = [this](const char *c) {
        return QueryNFOD->FieldByName(QString::fromLatin1(c)).AsInteger();
    };
    const int operacao = codigo("nfodopnfcod"), emitente = codigo("nfodforparcod"),
              cobranca = codigo("nfodtccod");
    const QString chave = QStringLiteral("%1|%2|%3").arg(operacao).arg(emitente).arg(cobranca);
    auto it = descricoesDespesa_.constFind(chave);
    if (it == descricoesDespesa_.constEnd()) {
        const Variant l = RetornaValorSQL(
            QStringLiteral("Select (Select opnfdes from opnf where opnfcod=:0),(Select pardes "
                           "from par where parcod=:1),(Select tcdes from tc where tccod=:2)"),
            VarArrayOf({operacao, emitente, cobranca}));
        it = descricoesDespesa_.insert(chave, {l[0].AsString(), l[1].AsString(), l[2].AsString()});
    }
    QueryNFOD->FieldByName(QStringLiteral("OpNFDes")).SetAsString(it->at(0));
    QueryNFOD->FieldByName(QStringLiteral("FornDes")).SetAsString(it->at(1));
    QueryNFOD->FieldByName(QStringLiteral("TCDes")).SetAsString(it->at(2));
}

void TFormNFPedCompra::Edit6Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (EditoresDespesa().JaLancado(Sessao.CodigoEmpresa)) {
        MostraMensagem(QStringLiteral("Despesa já lançada no Sistema."), MENS_ADVERTENCIA);
        Edit6->SetFocus();
        return;
    }
    if (Editando() && !Edit3->Text().isEmpty() && !Edit4->Text().isEmpty() &&
        !Edit5->Text().isEmpty() && !Edit6->Text().isEmpty())
        ConfereDespesaExistente();
}

void TFormNFPedCompra::ConfereDespesaExistente()
{
    if (!EditoresDespesa().Localiza(QueryNFOD))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        const QString operacao = QueryNFOD->FieldByName(QStringLiteral("nfodopnfcod")).AsString();
        if (Edit3->Text() != operacao)
            QueryNFOD->Edit();
        else
            Edit3->SetText(operacao);
        CarregaDespesaEdits();
    } else if (resposta == QLatin1String("mrExcluir")) {
        QueryNFOD->Delete();
        EditoresDespesa().Limpa();
    } else {
        EditoresDespesa().Limpa();
    }
}

void TFormNFPedCompra::CarregaDespesaEdits()
{
    EditoresDespesa().Carrega(QueryNFOD);
}

void TFormNFPedCompra::MKVencDespKeyPress(QObject *, QChar &key)
{
    if (key != QChar(13)) {
        if (key != QLatin1Char('/'))
            FiltraTeclaNumerica(key);
        return;
    }
    if (MKVencDesp->hasFocus() && Editando())
        IncluiDespesa();
}

// The typed document becomes a row of the entry: the listed row of that issuer, number and
// series is rewritten (it may already be in edit after "Alterar"), otherwise a new row.
void TFormNFPedCompra::IncluiDespesa()
{
    const entrada::TEditoresOutroDocumento editores = EditoresDespesa();
    if (!editores.Valida(lancamentoDespesa_))
        return;
    if (!QueryNFOD->Active())
        ReabrePorNota(QueryNFOD);
    if (QueryNFOD->State() == dsBrowse) {
        if (editores.Localiza(QueryNFOD))
            QueryNFOD->Edit();
        else
            QueryNFOD->Append();
    }
    editores.Grava(QueryNFOD, lancamentoDespesa_);
    editores.Limpa();
    Edit3->SetFocus();
}

void TFormNFPedCompra::DBGrid1DblClick(QObject *)
{
    if (!QueryNFOD->Active() || QueryNFOD->IsEmpty())
        return;
    CarregaRegistroGridEdits(DsNFOD, {Edit3, Edit4, Edit5, Edit6}, true,
                             {QStringLiteral("nfodopnfcod"), QStringLiteral("nfodforparcod"),
                              QStringLiteral("nfodnum"), QStringLiteral("nfodserie")});
}

// Leaving the panel discards what was typed, and a listed row put into edit by "Alterar" is
// left as it was (the next document typed must not land in it).
void TFormNFPedCompra::Panel5Exit(QObject *)
{
    if (QueryNFOD->Active() && QueryNFOD->State() == dsEdit)
        QueryNFOD->Cancel();
    EditoresDespesa().Limpa();
}

// --- Batches ---------------------------------------------------------------------------------

void TFormNFPedCompra::MontaPainelLotes()
{
    Panel8->setMaximumHeight(230);
    auto *h = new QHBoxLayout(Panel8);
    auto *usados = new TGroupBox(Panel8);
    usados->setObjectName(QStringLiteral("GroupBox3"));
    usados->SetCaption(QStringLiteral("Lotes usados"));
    EditLtNumero = new TEdit(usados);
    EditLtNumero->setObjectName(QStringLiteral("EditLtNumero"));
    EditLtQtde = new TEdit(usados);
    EditLtQtde->setObjectName(QStringLiteral("EditLtQtde"));
    EditLtQtde->setFixedWidth(70);
    DBGrid4 = GradeColunas(usados, "DBGrid4", DsNfiLotes,
                           {{"nfiltnumero", "Número", 160}, {"nfiltqtde", "Qtde", 70}});
    DBGrid4->SetReadOnly(true);
    auto *vu = new QVBoxLayout(usados);
    vu->addLayout(LinhaControles({new TLabel(QStringLiteral("Número"), usados), EditLtNumero,
                                  new TLabel(QStringLiteral("Qtde"), usados), EditLtQtde}));
    vu->addWidget(DBGrid4, 1);
    h->addWidget(usados, 1);

    GroupBox4 = new TGroupBox(Panel8);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    GroupBox4->SetCaption(QStringLiteral("Dados do lote"));
    DBEdit27 = NovoDBEdit(GroupBox4, "DBEdit27", DsLote, "ltnumero", 200, 160, false);
    DBEdit26 = NovoDBEdit(GroupBox4, "DBEdit26", DsLote, "ltclassificacao", 40, 160, false);
    DTPltValidade = new TDateTimePicker(GroupBox4);
    DTPltValidade->setObjectName(QStringLiteral("DTPltValidade"));
    DTPltValidade->SetEnabled(false);
    for (TDBEdit *e : {DBEdit27, DBEdit26})
        e->SetColor(clInfoBk);
    bbEditar = new TBitBtn(QStringLiteral("Editar"), GroupBox4);
    bbEditar->setObjectName(QStringLiteral("bbEditar"));
    bbGravar = new TBitBtn(QStringLiteral("Gravar"), GroupBox4);
    bbGravar->setObjectName(QStringLiteral("bbGravar"));
    bbCancelar = new TBitBtn(QStringLiteral("Cancelar"), GroupBox4);
    bbCancelar->setObjectName(QStringLiteral("bbCancelar"));
    for (TBitBtn *b : {bbEditar, bbGravar, bbCancelar})
        b->SetEnabled(false);
    auto *vl = new QVBoxLayout(GroupBox4);
    vl->addLayout(
        LinhaControles({new TLabel(QStringLiteral("Número"), GroupBox4), DBEdit27,
                        new TLabel(QStringLiteral("Validade"), GroupBox4), DTPltValidade}));
    vl->addLayout(
        LinhaControles({new TLabel(QStringLiteral("Classificação"), GroupBox4), DBEdit26}));
    vl->addLayout(LinhaControles({bbEditar, bbGravar, bbCancelar}));
    h->addWidget(GroupBox4, 1);

    EditLtNumero->OnEnter = {this, [](QObject *sender) { DestacaControle(sender); }};
    EditLtQtde->OnEnter = {this, [](QObject *sender) { DestacaControle(sender); }};
    EditLtNumero->OnExit = {this, [](QObject *sender) { RestauraCorControle(sender); }};
    EditLtQtde->OnExit = {this, [](QObject *sender) { RestauraCorControle(sender); }};
    EditLtNumero->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaMaiuscula(key); }};

    QueryNFI->AfterScroll = [this](TDataSet &) { QueryNFIAfterScroll(); };
    QNfiLote->AfterScroll = [this](TDataSet &) { QNfiLoteAfterScroll(); };
    QLote->AfterScroll = [this](TDataSet &) {
        const TField &validade = QLote->FieldByName(QStringLiteral("ltvalidade"));
        if (!validade.IsNull())
            DTPltValidade->SetDate(validade.AsDateTime().date());
    };
    QLote->BeforeInsert = [this](TDataSet &) { DTPltValidade->SetDateTime(DataHoraServidor()); };
    QLote->OnNewRecord = [this](TDataSet &) {
        QLote->FieldByName(QStringLiteral("ltid")).SetAsInteger(0);
        QLote->FieldByName(QStringLiteral("ltprocod"))
            .SetValue(QueryNFI->FieldByName(QStringLiteral("nfipprocod")).Value());
    };
    QNfiLote->OnNewRecord = [this](TDataSet &) {
        QNfiLote->FieldByName(QStringLiteral("nfiltprocod"))
            .SetValue(QueryNFI->FieldByName(QStringLiteral("nfipprocod")).Value());
        QNfiLote->FieldByName(QStringLiteral("nfiltuvessegcod"))
            .SetValue(QueryNFI->FieldByName(QStringLiteral("nfipuvessegcod")).Value());
    };
    QNfiLote->AfterPost = [this](TDataSet &) { FiltraLotesItem(); };
    QNfiLote->BeforeDelete = [this](TDataSet &) { QNfiLoteBeforeDelete(); };
    QNfiLote->AfterDelete = [this](TDataSet &) { QNfiLoteAfterDelete(); };
    DsLote->OnStateChange = {this, [this](QObject *) {
                                 const bool editando =
                                     QLote->State() == dsInsert || QLote->State() == dsEdit;
                                 bbGravar->SetEnabled(editando);
                                 bbCancelar->SetEnabled(editando);
                             }};
}

void TFormNFPedCompra::FiltraLotesItem()
{
    QNfiLote->SetFilter(
        QStringLiteral("NFILTPROCOD = ") +
        QString::number(QueryNFI->FieldByName(QStringLiteral("nfipprocod")).AsInteger()) +
        QStringLiteral(" AND NFILTUVESSEGCOD = ") +
        QString::number(QueryNFI->FieldByName(QStringLiteral("nfipuvessegcod")).AsInteger()));
    QNfiLote->SetFiltered(true);
}

// The current item's batch rows; the panel is enabled while the entry has items.
void TFormNFPedCompra::QueryNFIAfterScroll()
{
    if (!controleLote_ || postando_ || !QNfiLote->Active())
        return;
    FiltraLotesItem();
    Panel8->setEnabled(!QueryNFI->IsEmpty());
    const TField &validade = QLote->Active()
                                 ? QLote->FieldByName(QStringLiteral("ltvalidade"))
                                 : QNfiLote->FieldByName(QStringLiteral("nfiltvalidade"));
    if (!validade.IsNull())
        DTPltValidade->SetDate(validade.AsDateTime().date());
    QNfiLoteAfterScroll();
}

// The batch of the current batch row; "Editar" only for a batch registered in this entry
// (no id yet) while no batch is being saved.
void TFormNFPedCompra::QNfiLoteAfterScroll()
{
    if (postando_)
        return;
    const int produto = QNfiLote->FieldByName(QStringLiteral("nfiltprocod")).AsInteger();
    const QString numero = QNfiLote->FieldByName(QStringLiteral("nfiltnumero")).AsString();
    if (produto > 0 && !numero.isEmpty() && QLote->Active()) {
        QLote->SetFilter(QStringLiteral("ltnumero=") + QuotedStr(numero) +
                         QStringLiteral(" and ltprocod =") + QString::number(produto));
        QLote->SetFiltered(true);
    }
    bbEditar->SetEnabled(!QNfiLote->IsEmpty() &&
                         QNfiLote->FieldByName(QStringLiteral("nfiltid")).AsInteger() == 0 &&
                         !bbGravar->Enabled());
}

// A batch registered in this entry goes with the last batch row that uses it.
void TFormNFPedCompra::QNfiLoteBeforeDelete()
{
    loteExcluido_ = {QNfiLote->FieldByName(QStringLiteral("nfiltnumero")).AsString(),
                     QNfiLote->FieldByName(QStringLiteral("nfiltprocod")).AsInteger()};
}

void TFormNFPedCompra::QNfiLoteAfterDelete()
{
    const auto &[numero, produto] = loteExcluido_;
    QNfiLote->SetFiltered(false);
    const bool usado =
        QNfiLote->Locate(QStringLiteral("nfiltnumero;nfiltprocod"), VarArrayOf({numero, produto}));
    if (!usado && QLote->Active()) {
        QLote->SetFiltered(false);
        if (QLote->Locate(QStringLiteral("ltnumero;ltprocod"), VarArrayOf({numero, produto})))
            QLote->Delete();
    }
    FiltraLotesItem();
    QNfiLoteAfterScroll();
}
