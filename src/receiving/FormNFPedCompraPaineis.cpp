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
#include "receiving/TelasEntrada.h"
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
    entrada::OfereceParcelaListada(QueryNFPg, DsNFPg, editoresParcela_,
                                   [this] { LimpaParcelaPagamento(); });
}

void TFormNFPedCompra::MkVencKeyPress(QObject *, QChar &key)
{
    if (entrada::VencimentoConfirmado(key, *QueryNF, MkVenc->hasFocus()))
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
    bool ok = false;
    const int parcela = Edit1->Text().trimmed().toInt(&ok);
    return entrada::ParcelaConfereComPedido(
        opnf_, EditPed->Text(), CampoNF("nfempparcod").AsInteger(), ok ? parcela : 0,
        QueryNFPg->Active() ? QueryNFPg->RecordCount() : 0, CampoNF("nfdemi").AsDateTime().date(),
        entrada::DataDigitada(MkVenc->Text()).date(), QDate(1899, 12, 30), EditPed, MkVenc);
}

// A number typed only selects a listed instalment; a new one takes its number from its due
// date's position when the rows are renumbered.
void TFormNFPedCompra::GravaParcelaPagamento()
{
    if (!QueryNFPg->Active())
        ReabrePorNota(QueryNFPg);
    // The new row's company comes from the dataset's new-record defaults.
    entrada::GravaParcelaDigitada(QueryNFPg, editoresParcela_, Variant());
    LimpaParcelaPagamento();
}

void TFormNFPedCompra::LimpaParcelaPagamento()
{
    editoresParcela_.Limpa();
}

// --- "Despesas" ------------------------------------------------------------------------------

entrada::TEditoresOutroDocumento TFormNFPedCompra::EditoresDespesa() const
{
    return entrada::EditoresOutroDocumentoDa(*this);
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
        entrada::FiltraTeclaData(key);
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
    EditLtNumero->OnExit = {this, &TFormNFPedCompra::EditLtNumeroExit};
    EditLtQtde->OnExit = {this, [](QObject *sender) { RestauraCorControle(sender); }};
    EditLtNumero->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaMaiuscula(key); }};
    EditLtQtde->OnKeyPress = {this, &TFormNFPedCompra::EditLtQtdeKeyPress};
    DBGrid4->OnDblClick = {this, &TFormNFPedCompra::DBGrid4DblClick};
    bbEditar->OnClick = {this, &TFormNFPedCompra::bbEditarClick};
    bbGravar->OnClick = {this, &TFormNFPedCompra::bbGravarClick};
    bbCancelar->OnClick = {this, &TFormNFPedCompra::bbCancelarClick};
    GroupBox4->OnExit = {this, &TFormNFPedCompra::GroupBox4Exit};
    QLote->OnFilterRecord = [this](TDataSet &d, bool &aceita) {
        aceita = d.FieldByName(QStringLiteral("ltnumero")).AsString() == filtroLote_.first &&
                 d.FieldByName(QStringLiteral("ltprocod")).AsInteger() == filtroLote_.second;
    };
    // An item without packaging and its batch rows (typed, or read back with no packaging)
    // both count as packaging 0.
    QNfiLote->OnFilterRecord = [this](TDataSet &d, bool &aceita) {
        aceita =
            d.FieldByName(QStringLiteral("nfiltprocod")).AsInteger() == filtroItemLote_.first &&
            d.FieldByName(QStringLiteral("nfiltuvessegcod")).AsInteger() == filtroItemLote_.second;
    };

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
            .SetAsInteger(CampoItem("nfipprocod").AsInteger());
        QNfiLote->FieldByName(QStringLiteral("nfiltuvessegcod"))
            .SetAsInteger(CampoItem("nfipuvessegcod").AsInteger());
    };
    QNfiLote->AfterPost = [this](TDataSet &) {
        if (!renomeandoLotes_)
            FiltraLotesItem();
    };
    QNfiLote->BeforeDelete = [this](TDataSet &) { QNfiLoteBeforeDelete(); };
    QNfiLote->AfterDelete = [this](TDataSet &) { QNfiLoteAfterDelete(); };
    DsLote->OnStateChange = {this, [this](QObject *) {
                                 bbGravar->SetEnabled(LoteEmEdicao());
                                 bbCancelar->SetEnabled(LoteEmEdicao());
                             }};
}

void TFormNFPedCompra::FiltraLotesItem()
{
    filtroItemLote_ = {CampoItem("nfipprocod").AsInteger(),
                       CampoItem("nfipuvessegcod").AsInteger()};
    QNfiLote->SetFiltered(false);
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
    if (postando_ || renomeandoLotes_)
        return;
    const int produto = QNfiLote->FieldByName(QStringLiteral("nfiltprocod")).AsInteger();
    const QString numero = QNfiLote->FieldByName(QStringLiteral("nfiltnumero")).AsString();
    if (produto > 0 && !numero.isEmpty() && QLote->Active())
        FiltraLote(numero, produto);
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
    FiltraLote(numero, produto);
    QNfiLoteAfterScroll();
}

void TFormNFPedCompra::FiltraLote(const QString &numero, int produto)
{
    filtroLote_ = {numero, produto};
    // A batch being typed in "Dados do lote" stays as it is (refiltering would post it
    // half-typed); the rows are tested again once it is saved or cancelled.
    if (LoteEmEdicao())
        return;
    QLote->SetFiltered(false);
    QLote->SetFiltered(true);
}

bool TFormNFPedCompra::LoteEmEdicao() const
{
    return QLote->State() == dsInsert || QLote->State() == dsEdit;
}

// While a batch is typed in "Dados do lote" the batch rows wait: the reminder, and the focus
// back in the group.
bool TFormNFPedCompra::LembraGravarLote()
{
    if (!LoteEmEdicao())
        return false;
    MostraMensagem(QStringLiteral("É necessário gravar ou cancelar as alterações nesse lote."),
                   MENS_ADVERTENCIA);
    DBEdit27->SetFocus();
    return true;
}

TField &TFormNFPedCompra::CampoItem(const char *nome) const
{
    return QueryNFI->FieldByName(QString::fromLatin1(nome));
}

bool TFormNFPedCompra::LocalizaLoteItem(const QString &numero)
{
    return QNfiLote->Active() &&
           QNfiLote->Locate(QStringLiteral("nfiltnumero;nfiltprocod;nfiltuvessegcod"),
                            VarArrayOf({numero, CampoItem("nfipprocod").AsInteger(),
                                        CampoItem("nfipuvessegcod").AsInteger()}));
}

void TFormNFPedCompra::EditLtNumeroExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (duploCliqueLote_)
        ConfereLoteDigitado();
}

// Enter writes the typed batch when it is known; the panel then empties. The batches are
// typed only while the entry is (a saved entry's batches are not changed here).
void TFormNFPedCompra::EditLtQtdeKeyPress(QObject *, QChar &key)
{
    FiltraTeclaNumerica(key);
    if (key != QChar(13))
        return;
    key = QChar();
    if (!Editando() || QueryNFI->IsEmpty() || LembraGravarLote() || !ValidaLoteDigitado())
        return;
    GravaLoteItem();
    EditLtNumero->Clear();
    EditLtQtde->Clear();
}

void TFormNFPedCompra::DBGrid4DblClick(QObject *)
{
    if (!QNfiLote->Active() || QNfiLote->IsEmpty() || LembraGravarLote())
        return;
    duploCliqueLote_ = true;
    try {
        CarregaRegistroGridPrimeiroEdit(
            DsNfiLotes, {EditLtNumero, EditLtQtde}, true,
            {QStringLiteral("nfiltnumero"), QStringLiteral("nfiltqtde")});
    } catch (...) {
        duploCliqueLote_ = false;
        throw;
    }
    duploCliqueLote_ = false;
}

// True when the typed batch can be written now: used already in this entry, or registered for
// the item's product in the item's company (its data copied into this entry's batches). A new
// number starts its registration in "Dados do lote" and gives false.
bool TFormNFPedCompra::ValidaLoteDigitado()
{
    const QString numero = EditLtNumero->Text().trimmed();
    if (numero.isEmpty()) {
        MostraMensagem(QStringLiteral("Preencha o campo Número"), MENS_INFORMACAO);
        EditLtNumero->SetFocus();
        return false;
    }
    if (EditLtQtde->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Preencha o campo Quantidade"), MENS_INFORMACAO);
        EditLtQtde->SetFocus();
        return false;
    }
    // Whole packages only: "1,5" is no quantity.
    if (StrToIntDef(EditLtQtde->Text().trimmed(), 0) <= 0) {
        MostraMensagem(QStringLiteral("A quantidade deve ser maior do que zero."), MENS_INFORMACAO);
        EditLtQtde->SetFocus();
        return false;
    }
    const int produto = CampoItem("nfipprocod").AsInteger();
    const std::unique_ptr<TQuery> banco = AbreConsultaSQL(
        QStringLiteral("select ltid, ltnumero, ltclassificacao, ltvalidade from lote where "
                       "ltnumero = :0 and ltprocod = :1 and ltempparcod = :2 order by ltid"),
        VarArrayOf({numero, produto, CampoItem("nfinfempparcod").AsInteger()}));
    const auto campoBanco = [&banco](const char *nome) -> TField & {
        return banco->FieldByName(QString::fromLatin1(nome));
    };
    QLote->SetFiltered(false);
    if (QLote->Locate(QStringLiteral("ltnumero;ltprocod"), VarArrayOf({numero, produto}))) {
        const auto campo = [this](const char *nome) -> TField & {
            return QLote->FieldByName(QString::fromLatin1(nome));
        };
        lote_.Id = campo("ltid").AsInteger();
        lote_.Numero = campo("ltnumero").AsString();
        lote_.Classificacao = campo("ltclassificacao").AsString();
        lote_.Validade =
            campo("ltvalidade").IsNull() ? QDate() : campo("ltvalidade").AsDateTime().date();
    } else if (!banco->IsEmpty() && campoBanco("ltid").AsInteger() > 0) {
        lote_.Id = campoBanco("ltid").AsInteger();
        lote_.Numero = campoBanco("ltnumero").AsString();
        lote_.Classificacao = campoBanco("ltclassificacao").AsString();
        lote_.Validade = campoBanco("ltvalidade").IsNull()
                             ? QDate()
                             : campoBanco("ltvalidade").AsDateTime().date();
        IncluiLoteExistente();
    } else {
        IniciaNovoLote();
        return false;
    }
    FiltraLote(lote_.Numero, produto);
    return true;
}

// A batch registered earlier joins this entry's batches with its id and data.
void TFormNFPedCompra::IncluiLoteExistente()
{
    QLote->Append();
    try {
        const auto campo = [this](const char *nome) -> TField & {
            return QLote->FieldByName(QString::fromLatin1(nome));
        };
        campo("ltid").SetAsInteger(lote_.Id);
        campo("ltnumero").SetAsString(lote_.Numero);
        campo("ltclassificacao").SetAsString(lote_.Classificacao);
        if (lote_.Validade.isValid())
            campo("ltvalidade").SetAsDateTime(QDateTime(lote_.Validade, QTime(0, 0)));
        campo("ltprocod").SetAsInteger(CampoItem("nfipprocod").AsInteger());
        campo("ltempparcod").SetAsInteger(CampoItem("nfinfempparcod").AsInteger());
        QLote->Post();
    } catch (...) {
        QLote->Cancel();
        throw;
    }
}

// A number new for the product: "Dados do lote" takes it, with today as its validity.
void TFormNFPedCompra::IniciaNovoLote()
{
    QLote->SetFiltered(false);
    QLote->Append(); // the picker takes the server's date
    DTPltValidade->SetEnabled(true);
    for (TDBEdit *e : {DBEdit27, DBEdit26})
        e->SetColor(clWindow);
    QLote->FieldByName(QStringLiteral("ltnumero")).SetAsString(EditLtNumero->Text().trimmed());
    DBEdit27->SetFocus();
    // The first leave of the group already reminds.
    saidasDadosLote_ = 0;
    GroupBox4Exit(GroupBox4);
    bbEditar->SetEnabled(false);
}

// The item's row of the typed batch takes the quantity (typed again, the row is rewritten,
// never doubled).
void TFormNFPedCompra::GravaLoteItem()
{
    if (LocalizaLoteItem(EditLtNumero->Text().trimmed()))
        QNfiLote->Edit();
    else
        QNfiLote->Append();
    try {
        PreencheLoteItem();
        QNfiLote->Post();
    } catch (...) {
        QNfiLote->Cancel();
        throw;
    }
    EditLtNumero->SetFocus();
}

void TFormNFPedCompra::PreencheLoteItem()
{
    const auto campo = [this](const char *nome) -> TField & {
        return QNfiLote->FieldByName(QString::fromLatin1(nome));
    };
    for (const auto &[lote, item] : {std::pair{"nfiltnfnum", "nfinfnum"},
                                     {"nfiltnfserie", "nfinfserie"},
                                     {"nfiltnfparcod", "nfinfparcod"},
                                     {"nfiltnfempparcod", "nfinfempparcod"},
                                     {"nfiltuvemult", "nfipuvemult"}})
        campo(lote).SetValue(CampoItem(item).Value());
    // The item's codes as the item's filter compares them.
    campo("nfiltprocod").SetAsInteger(CampoItem("nfipprocod").AsInteger());
    campo("nfiltuvessegcod").SetAsInteger(CampoItem("nfipuvessegcod").AsInteger());
    campo("nfiltid").SetAsInteger(lote_.Id);
    campo("nfiltnumero").SetAsString(lote_.Numero);
    campo("nfiltclassificacao").SetAsString(lote_.Classificacao);
    if (lote_.Validade.isValid())
        campo("nfiltvalidade").SetAsDateTime(QDateTime(lote_.Validade, QTime(0, 0)));
    else
        campo("nfiltvalidade").Clear();
    campo("nfiltqtde").SetAsInteger(StrToIntDef(EditLtQtde->Text().trimmed(), 0));
}

void TFormNFPedCompra::ConfereLoteDigitado()
{
    const QString numero = EditLtNumero->Text().trimmed();
    if (numero.isEmpty() || !LocalizaLoteItem(numero))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        EditLtNumero->SetText(QNfiLote->FieldByName(QStringLiteral("nfiltnumero")).AsString());
        EditLtQtde->SetText(
            QString::number(QNfiLote->FieldByName(QStringLiteral("nfiltqtde")).AsFloat(), 'f', 0));
    } else if (resposta == QLatin1String("mrExcluir")) {
        QNfiLote->Delete();
        EditLtNumero->Clear();
        EditLtQtde->Clear();
    } else {
        EditLtNumero->Clear();
        EditLtNumero->SetFocus();
    }
}

void TFormNFPedCompra::bbEditarClick(QObject *)
{
    if (!QLote->Active() || QLote->IsEmpty())
        return;
    saidasDadosLote_ = 0;
    loteNumeroAntigo_ = QLote->FieldByName(QStringLiteral("ltnumero")).AsString();
    QLote->Edit();
    DTPltValidade->SetEnabled(true);
    for (TDBEdit *e : {DBEdit27, DBEdit26})
        e->SetColor(clWindow);
    bbGravar->SetEnabled(true);
    bbEditar->SetEnabled(false);
    DBEdit27->SetFocus();
}

void TFormNFPedCompra::bbGravarClick(QObject *)
{
    if (!ValidaNumeroLote())
        return;
    GravaDadosLote();
    EncerraEdicaoLote();
}

bool TFormNFPedCompra::ValidaNumeroLote()
{
    if (!DBEdit27->Text().trimmed().isEmpty())
        return true;
    MostraMensagem(QStringLiteral("Preencha o campo número."), MENS_ADVERTENCIA);
    return false;
}

// Posts the batch typed in "Dados do lote". A changed batch renames every row of the entry that
// uses it for the item's product; a new one is written for the item at once.
void TFormNFPedCompra::GravaDadosLote()
{
    const TDataSetState estado = QLote->State();
    if (estado != dsInsert && estado != dsEdit)
        return;
    QLote->UpdateRecord();
    const auto campo = [this](const char *nome) -> TField & {
        return QLote->FieldByName(QString::fromLatin1(nome));
    };
    const QDate validade = DTPltValidade->Date();
    const int produto = CampoItem("nfipprocod").AsInteger();
    campo("ltvalidade").SetAsDateTime(QDateTime(validade, QTime(0, 0)));
    campo("ltempparcod").SetAsInteger(CampoNF("nfempparcod").AsInteger());
    campo("ltnumero").SetAsString(campo("ltnumero").AsString().trimmed());
    lote_.Id = campo("ltid").AsInteger();
    lote_.Numero = campo("ltnumero").AsString();
    lote_.Classificacao = campo("ltclassificacao").AsString();
    lote_.Validade = validade;
    QLote->Post();
    if (estado == dsEdit) {
        renomeandoLotes_ = true;
        try {
            QNfiLote->SetFiltered(false);
            for (QNfiLote->First(); !QNfiLote->Eof(); QNfiLote->Next()) {
                if (QNfiLote->FieldByName(QStringLiteral("nfiltprocod")).AsInteger() != produto ||
                    QNfiLote->FieldByName(QStringLiteral("nfiltnumero")).AsString() !=
                        loteNumeroAntigo_)
                    continue;
                QNfiLote->Edit();
                QNfiLote->FieldByName(QStringLiteral("nfiltnumero")).SetAsString(lote_.Numero);
                QNfiLote->FieldByName(QStringLiteral("nfiltclassificacao"))
                    .SetAsString(lote_.Classificacao);
                QNfiLote->FieldByName(QStringLiteral("nfiltvalidade"))
                    .SetAsDateTime(QDateTime(validade, QTime(0, 0)));
                QNfiLote->Post();
            }
        } catch (...) {
            if (QNfiLote->State() != dsBrowse)
                QNfiLote->Cancel();
            renomeandoLotes_ = false;
            FiltraLotesItem();
            throw;
        }
        renomeandoLotes_ = false;
        FiltraLotesItem();
    } else {
        // The number may have been corrected in "Dados do lote": the item takes the batch
        // just registered.
        EditLtNumero->SetText(lote_.Numero);
        QChar enter(13);
        EditLtQtdeKeyPress(EditLtQtde, enter);
    }
    FiltraLote(lote_.Numero, produto);
}

void TFormNFPedCompra::EncerraEdicaoLote()
{
    DTPltValidade->SetEnabled(false);
    for (TDBEdit *e : {DBEdit27, DBEdit26})
        e->SetColor(clInfoBk);
    bbGravar->SetEnabled(false);
    bbEditar->SetEnabled(true);
}

void TFormNFPedCompra::bbCancelarClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja cancelar o cadastro desse lote?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    DBEdit27->Clear();
    DBEdit26->Clear();
    QLote->Cancel();
    DTPltValidade->SetEnabled(false);
    for (TDBEdit *e : {DBEdit27, DBEdit26})
        e->SetColor(clInfoBk);
    // Back to the batch of the current row; "Editar" as that row allows.
    FiltraLote(filtroLote_.first, filtroLote_.second);
    QNfiLoteAfterScroll();
}

// Leaving "Dados do lote" with a batch unsaved: the second leave (the first after "Editar")
// reminds and brings the focus back.
void TFormNFPedCompra::GroupBox4Exit(QObject *)
{
    if (!LoteEmEdicao())
        return;
    if (saidasDadosLote_ == 1) {
        LembraGravarLote();
        return;
    }
    saidasDadosLote_ = 1;
}
