// TFormNFImportacao: the instalments of the payable ("Condições de Pagamento", checked against
// the purchase order's terms when the operation asks for it) and the expense documents of other
// suppliers ("Despesas"). Both are typed into the data module's cached datasets, which the
// service saves with the invoice.
#include "receiving/imports/FormNFImportacao.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/EstadoLookup.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "receiving/EditoresNF.h"
#include "receiving/imports/ControlesDesligados.h"
#include "receiving/imports/DMImportacao.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// In a FormatFloat pattern "#" shows a digit only when there is one and "0" forces it, so an empty
// total still reads as 0,00, the text NovoTotal starts with. With Brazilian separators, 1234,5 is
// shown as 1.234,50.
const QString FormatoTotal = QStringLiteral("#,##0.00");

// Right alignment and a minimum width keep the figures in place as their length changes. The
// caption set here stands until AtualizaTotalParcelas or AtualizaTotalDespesas first replaces it.
TLabel *NovoTotal(QWidget *pai, const char *nome)
{
    TLabel *l = entrada::Rotulo(pai, QStringLiteral("0,00"), nome);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(80);
    return l;
}

// The sum of `coluna` over the rows of `q`, its current row kept.
double Soma(TQuery *q, const char *coluna)
{
    // A closed dataset counts as zero, so the totals can be refreshed before the first row has
    // opened it.
    if (!q->Active())
        return 0;
    // Declared ahead of the walk so that it is destroyed after the bookmark has been restored: the
    // grids bound to the dataset don't follow the cursor through the rows.
    TControlesDesligados desligados(q);
    const TBookmark marca = q->GetBookmark();
    double total = 0;
    for (q->First(); !q->Eof(); q->Next())
        total += q->FieldByName(QString::fromLatin1(coluna)).AsFloat();
    // The bookmark is tested first because there may be no row to go back to, as in an empty
    // dataset.
    if (q->BookmarkValid(marca))
        q->GotoBookmark(marca);
    return total;
}

} // namespace

// --- Layout ----------------------------------------------------------------------------------

void TFormNFImportacao::MontaParcelas(QWidget *p)
{
    // The data module and GroupParcelas must exist before this runs, since the grid is bound to
    // dm_->DsCPRPg and the group's exit handler is set at the end.
    auto *v = new QVBoxLayout(p);
    auto *g = new QGridLayout;
    editoresParcela_ = entrada::NovosEditoresParcela(p, "Edit1", "Edit2");
    // Hands the created editors to the form's own pointers. Everything below that uses Edit1,
    // Edit2 or MkVenc depends on it, while editoresParcela_ keeps the same editors as a group for
    // clearing and for altering a listed row.
    editoresParcela_.Distribui(Edit1, EditTCCod, bbTC, EditTCDes, Edit2, MkVenc);
    entrada::PosicionaEditoresParcela(g, p, editoresParcela_,
                                      {{"Parcela", "LabelParcela"},
                                       {"Tipo de Cobrança", "LabelTC"},
                                       {"Valor", "LabelValor"},
                                       {"Vencimento", "LabelVencimento"}});
    g->setColumnStretch(4, 1);
    v->addLayout(g);
    DBGridCP = GradeColunas(p, "DBGridCP", dm_->DsCPRPg,
                            {{"cprpgcod", "Parc.", 50},
                             {"cprpgtccod", "Cobr.", 50},
                             {"tcdes", "Descrição", 200},
                             {"cprpgv", "Valor", 90},
                             {"cprpgdvenc", "Vencimento", 90}});
    // Rows change only through the editors, so that each one passes ValidaParcela and the totals
    // stay in step with the list.
    DBGridCP->SetReadOnly(true);
    v->addWidget(DBGridCP, 1);
    lbTotalParcelas = NovoTotal(p, "lbTotalParcelas");
    lbDifTotalNF = NovoTotal(p, "lbDifTotalNF");
    v->addLayout(LinhaControles(
        {entrada::Rotulo(p, QStringLiteral("Total Parcelas: ")), lbTotalParcelas,
         entrada::Rotulo(p, QStringLiteral("Diferença Valor Total:")), lbDifTotalNF}));
    Edit1->OnEnter = {this, &TFormNFImportacao::Edit1Enter};
    Edit1->OnExit = {this, &TFormNFImportacao::Edit1Exit};
    entrada::AceitaValor(Edit2);
    MkVenc->OnEnter = {this, [](QObject *sender) { DestacaControle(sender); }};
    MkVenc->OnExit = {this, [](QObject *sender) { RestauraCorControle(sender); }};
    for (TEdit *e : {Edit1, MkVenc})
        e->OnKeyPress = {this, &TFormNFImportacao::Edit1KeyPress};
    DBGridCP->OnDblClick = {this, &TFormNFImportacao::DBGridCPDblClick};
    // Leaving the whole group drops a half-typed instalment; moving between its editors must not,
    // which is why the handler sits on the group and not on an editor.
    GroupParcelas->OnExit = {this, &TFormNFImportacao::TabSheet4Exit};
}

void TFormNFImportacao::MontaDespesas(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    Panel5 = new TPanel(p);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    // The names given here matter beyond the layout: RetornaSQLLookup chooses its statement by the
    // name of the editor or button, so renaming one means changing it there too.
    const entrada::TPainelOutroDocumento outro = entrada::NovoPainelOutroDocumento(
        Panel5, "EditOPNFCod2", "EditForCod2", QStringLiteral("Listagem de Operações"),
        QStringLiteral("Listagem de Fornecedores"),
        QStringLiteral("Listagem de Tipos de Cobrança"));
    const entrada::TEditoresOutroDocumento &e = outro.Editores;
    EditOPNFCod2 = e.Operacao;
    EditForCod2 = e.Fornecedor;
    Edit5 = e.Numero;
    Edit6 = e.Serie;
    Edit7 = e.BaseICMS;
    Edit8 = e.ValorICMS;
    Edit9 = e.Valor;
    EditNFODObs = e.Observacao;
    MKDEmi = e.Emissao;
    MKDSaid = e.Saida;
    EditTCODCod = e.Cobranca;
    EditTCODDes = e.CobrancaDes;
    MKVencDesp = e.Vencimento;
    // The descriptions are known by position only, operation first and supplier second.
    // EditoresDespesa rebuilds the list in the same order and must be kept in line with this.
    EditOpNFDes2 = e.Descricoes.at(0);
    EditForDes2 = e.Descricoes.at(1);
    bbOpNF2 = outro.ListaOperacao;
    bbForn2 = outro.ListaFornecedor;
    bbTCOD = outro.ListaCobranca;
    v->addWidget(Panel5);
    DBGrid1 = GradeColunas(p, "DBGrid1", dm_->DsNFOD,
                           {{"OpNFDes", "Operação", 140},
                            {"FornDes", "Fornecedor", 160},
                            {"nfodnum", "Nota", 70},
                            {"nfodserie", "Série", 40},
                            {"nfoddemi", "Dt. Emissão", 80},
                            {"nfoddsai", "Dt. Saída", 80},
                            {"nfodbcicms", "Bs. Cálc. ICMS", 90},
                            {"nfodvicms", "Valor ICMS", 80},
                            {"nfodtccod", "Cobr.", 40},
                            {"TCDes", "Descrição", 120},
                            {"nfodvc", "Valor Total", 80},
                            {"nfoddvenc", "Vencimento", 80},
                            {"nfodobs", "Observação", 200}});
    DBGrid1->SetReadOnly(true);
    v->addWidget(DBGrid1, 1);
    lbTotalNFOD = NovoTotal(p, "lbTotalNFOD");
    v->addLayout(
        LinhaControles({entrada::Rotulo(p, QStringLiteral("Total Despesas: ")), lbTotalNFOD}));
    for (TEdit *x : {Edit5, Edit6, MKDEmi, MKDSaid, MKVencDesp})
        x->OnKeyPress = {this, &TFormNFImportacao::Edit1KeyPress};
    for (TEdit *x : {Edit7, Edit8, Edit9})
        entrada::AceitaValor(x);
    // Each of these editors repeats the duplicate check when left, because the fields that
    // identify a document can be filled in any order and the last one to be completed isn't known
    // beforehand.
    for (TEdit *x : {Edit5, Edit6, Edit7, Edit8, Edit9, MKDEmi, MKDSaid}) {
        x->OnEnter = {this, [](QObject *sender) { DestacaControle(sender); }};
        x->OnExit = {this, &TFormNFImportacao::Edit6Exit};
    }
    EditNFODObs->OnEnter = {this, [](QObject *sender) { DestacaControle(sender); }};
    EditNFODObs->OnExit = {this, [](QObject *sender) { RestauraCorControle(sender); }};
    DBGrid1->OnDblClick = {this, &TFormNFImportacao::DBGrid1DblClick};
    Panel5->OnExit = {this, &TFormNFImportacao::Panel5Exit};
}

// --- Keys ------------------------------------------------------------------------------------

void TFormNFImportacao::Edit1KeyPress(QObject *sender, QChar &key)
{
    if (key != QChar(13)) {
        if (sender == Edit6)
            FiltraTeclaMaiuscula(key);
        else
            FiltraTeclaNumerica(key);
        return;
    }
    // Tested before the sender is looked at, so Enter in any editor using this handler gives the
    // warning when the operation is missing. The Active test comes first because CampoNF reads
    // from the invoice dataset.
    if (!dm_->QNF->Active() || CampoNF("nfopnfcod").AsInteger() <= 0) {
        MostraMensagem(QStringLiteral("Informe a operação da nota fiscal de compra."),
                       MENS_ADVERTENCIA);
        return;
    }
    if (sender == MkVenc) {
        // ValidaParcela passes the issue date to the comparison with the purchase order's terms,
        // so an instalment can't be accepted without it. Expense documents carry an issue date of
        // their own and skip this test.
        if (CampoNF("nfdtemi").IsNull()) {
            MostraMensagem(QStringLiteral("Informe a data de emissão da nota."), MENS_ADVERTENCIA);
            return;
        }
        IncluiParcela();
    } else if (sender == MKVencDesp) {
        IncluiDespesa();
    }
}

// --- Instalments -----------------------------------------------------------------------------

void TFormNFImportacao::IncluiParcela()
{
    // The order is validate, post, renumber. With instalments 1 due in March and 2 due in May, a
    // new one due in April is stored as 0 and, once the rows are sorted by cprpgdvenc, becomes 2
    // while the May one becomes 3.
    if (!ValidaParcela())
        return;
    GravaParcela();
    OrdenaRenumeraDataSet(dm_->DsCPRPg, QStringLiteral("cprpgcod"), QStringLiteral("cprpgdvenc"));
    Edit1->SetFocus();
}

bool TFormNFImportacao::ValidaParcela()
{
    if (Edit1->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o Número da Parcela."), MENS_ADVERTENCIA);
        Edit1->SetFocus();
        return false;
    }
    // The shared check covers the collection type, value and due date, so the order comparison
    // below only runs on complete input.
    if (!entrada::ValidaValoresParcela(EditTCCod, Edit2, MkVenc))
        return false;
    bool ok = false;
    const int parcela = Edit1->Text().trimmed().toInt(&ok);
    // A typed number that isn't whole, such as "1,5", goes in as 0, and a closed instalment
    // dataset counts as no rows. DBEditPed and MkVenc are handed over along with the dates of
    // issue, due date and server.
    return entrada::ParcelaConfereComPedido(
        dm_->Opnf, CampoNF("nfpccod").AsString(), CampoNF("nfempparcod").AsInteger(),
        ok ? parcela : 0, dm_->QCPRPg->Active() ? dm_->QCPRPg->RecordCount() : 0,
        CampoNF("nfdtemi").AsDateTime().date(), entrada::DataDigitada(MkVenc->Text()).date(),
        DataHoraServidor().date(), DBEditPed, MkVenc);
}

// A number typed only finds a listed instalment; a new one takes its number from its due date's
// place when the rows are renumbered.
void TFormNFImportacao::GravaParcela()
{
    TQuery *q = dm_->QCPRPg;
    if (!q->Active())
        entrada::AbreComParametros(q, {0, CampoNF("nfempparcod").AsInteger()});
    bool ok = false;
    const int numero = Edit1->Text().trimmed().toInt(&ok);
    // Locate also moves to the row found, so Edit acts on it. Typing 2 when 2 is listed rewrites
    // that row; typing 9 when it isn't appends one with the provisional number 0, which
    // IncluiParcela's renumbering replaces.
    if (ok && q->Locate(QStringLiteral("cprpgcod"), numero)) {
        q->Edit();
    } else {
        q->Append();
        q->FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(0);
    }
    const auto campo = [q](const char *nome) -> TField & {
        return q->FieldByName(QString::fromLatin1(nome));
    };
    // Reading the editors can raise an exception after the row is already in edit or insert.
    // Cancel puts the dataset back to browsing before the exception goes on, so no half-filled row
    // remains.
    try {
        const QDateTime vencimento = entrada::DataDigitada(MkVenc->Text());
        campo("cprpgv").SetAsFloat(ValorEditor(Edit2, QStringLiteral("Valor")));
        campo("cprpgdvenc").SetAsDateTime(vencimento);
        // One typed date feeds three fields: the due date, cprpgdvenco and cprpg_d_competencia.
        // Altering a listed instalment therefore overwrites all three, and also sets cprpgmoradiav
        // and cprpgdescv back to zero.
        campo("cprpgdvenco").SetAsDateTime(vencimento);
        campo("cprpgtccod")
            .SetAsInteger(InteiroEditor(EditTCCod, QStringLiteral("Tipo de Cobrança")));
        campo("cprpgmoradiav").SetAsFloat(0);
        campo("cprpgdescv").SetAsFloat(0);
        campo("cprpg_d_competencia").SetAsDateTime(vencimento);
        campo("cprpg_d_lanc").SetAsDateTime(DataHoraServidor());
        q->Post();
    } catch (...) {
        q->Cancel();
        throw;
    }
    // Must follow Post, so that the sum includes the new or altered row.
    AtualizaTotalParcelas();
    TabSheet4Exit(nullptr);
}

void TFormNFImportacao::AtualizaTotalParcelas()
{
    const double total = Soma(dm_->QCPRPg, "cprpgv");
    const double valor = dm_->QNF->Active() ? CampoNF("nfvl").AsFloat() : 0;
    lbTotalParcelas->SetCaption(FormatFloat(FormatoTotal, total));
    // What is still to be split into instalments: an invoice of 1000 with instalments of 400 and
    // 350 shows 250,00. It goes negative when the instalments exceed the invoice value.
    lbDifTotalNF->SetCaption(FormatFloat(FormatoTotal, valor - total));
}

void TFormNFImportacao::Edit1Enter(QObject *sender)
{
    DestacaControle(sender);
    // Kept for Edit1Exit, which makes no offer when the number is the same as on entering, so
    // passing through the editor doesn't ask again.
    parcelaEntrada_ = Edit1->Text();
}

// A listed number typed again is offered to be altered or deleted.
void TFormNFImportacao::Edit1Exit(QObject *sender)
{
    RestauraCorControle(sender);
    QString texto = Edit1->Text().trimmed();
    // Leading zeros are dropped before comparing and searching, so "02" finds instalment 2. A text
    // of zeros alone becomes empty, fails the conversion and ends the handler; the provisional
    // number 0 is never searched for.
    while (texto.startsWith(QLatin1Char('0')))
        texto.remove(0, 1);
    bool ok = false;
    const int numero = texto.toInt(&ok);
    // Locate comes last because it moves the cursor: the row it stops at is the one offered below.
    if (!ok || texto == parcelaEntrada_.trimmed() || !dm_->QCPRPg->Active() ||
        !dm_->QCPRPg->Locate(QStringLiteral("cprpgcod"), numero))
        return;
    // The callback repeats what GravaParcela does after posting, refreshing the totals and
    // emptying the editors, since the shared routine knows nothing of this form's labels.
    entrada::OfereceParcelaListada(
        dm_->QCPRPg, dm_->DsCPRPg, editoresParcela_,
        [this] {
            AtualizaTotalParcelas();
            TabSheet4Exit(nullptr);
        },
        QStringLiteral("cprpg"));
}

void TFormNFImportacao::TabSheet4Exit(QObject *)
{
    // Also called with a null sender after an instalment is stored, so the sender must stay
    // unused.
    editoresParcela_.Limpa();
}

void TFormNFImportacao::DBGridCPDblClick(QObject *)
{
    if (!dm_->QCPRPg->Active() || dm_->QCPRPg->IsEmpty())
        return;
    // Only the number is passed to an editor here. It is the key by which Edit1Exit and
    // GravaParcela find the row again.
    CarregaRegistroGridEdits(dm_->DsCPRPg, {Edit1}, true, {QStringLiteral("cprpgcod")});
}

// --- Expense documents -----------------------------------------------------------------------

entrada::TEditoresOutroDocumento TFormNFImportacao::EditoresDespesa() const
{
    // Built anew at each call from the form's pointers. It holds no values of its own, so clearing
    // or loading through this temporary acts on the real editors; it is usable only after
    // MontaDespesas has set them.
    entrada::TEditoresOutroDocumento e;
    e.Operacao = EditOPNFCod2;
    e.Fornecedor = EditForCod2;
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
    e.Observacao = EditNFODObs;
    e.Descricoes = {EditOpNFDes2, EditForDes2};
    return e;
}

void TFormNFImportacao::IncluiDespesa()
{
    // A refused document stays in the editors to be corrected. After a stored one the focus
    // returns to the operation, ready for the next document.
    if (!ValidaDespesa())
        return;
    GravaDespesa();
    EditOPNFCod2->SetFocus();
}

bool TFormNFImportacao::ValidaDespesa()
{
    // The same lancamentoDespesa_ is handed to Grava later by PreencheDespesa, so validation has
    // to come before writing.
    return EditoresDespesa().Valida(lancamentoDespesa_);
}

// The listed row of that issuer, number and series is rewritten (it may already be in edit
// after "Alterar"), otherwise a new row.
void TFormNFImportacao::GravaDespesa()
{
    TQuery *q = dm_->QNFOD;
    if (!q->Active())
        entrada::AbreComParametros(q, {0, QString(), 0, CampoNF("nfempparcod").AsInteger()});
    // A row already in edit is not searched for again, because its key may have been retyped: with
    // document 100 in edit and the number changed to 101, a search would miss it and append a
    // second row instead of altering the first.
    if (q->State() == dsBrowse) {
        if (EditoresDespesa().Localiza(q))
            q->Edit();
        else
            q->Append();
    }
    PreencheDespesa();
    AtualizaTotalDespesas();
    // Panel5Exit cancels a row still in dsEdit, so the changes must have been posted by this point
    // or they would be lost.
    Panel5Exit(nullptr);
}

void TFormNFImportacao::PreencheDespesa()
{
    EditoresDespesa().Grava(dm_->QNFOD, lancamentoDespesa_);
}

void TFormNFImportacao::Edit6Exit(QObject *sender)
{
    RestauraCorControle(sender);
    // This looks for the document among those already recorded for the logged company, while
    // VerificaDespesaExistente looks in the list being typed. Only the series is cleared, which
    // leaves the key incomplete and the other typed values in place.
    if (EditoresDespesa().JaLancado(Sessao.CodigoEmpresa)) {
        MostraMensagem(QStringLiteral("Despesa já lançada no Sistema."), MENS_ADVERTENCIA);
        Edit6->Clear();
        return;
    }
    // Operation, supplier, number and series must all be filled before the list is searched; a
    // partial key says nothing about which document is meant.
    if (!EditOPNFCod2->Text().trimmed().isEmpty() && !EditForCod2->Text().trimmed().isEmpty() &&
        !Edit5->Text().trimmed().isEmpty() && !Edit6->Text().trimmed().isEmpty())
        VerificaDespesaExistente();
}

void TFormNFImportacao::VerificaDespesaExistente()
{
    TQuery *q = dm_->QNFOD;
    if (!EditoresDespesa().Localiza(q))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        const QString operacao = q->FieldByName(QStringLiteral("nfodopnfcod")).AsString();
        if (EditOPNFCod2->Text().trimmed() != operacao)
            q->Edit();
        else
            EditOPNFCod2->SetText(operacao);
        CarregaDespesa();
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // Removes the row from the cached list, and the total is refreshed at once because nothing
        // else recalculates it after a deletion.
        q->Delete();
        AtualizaTotalDespesas();
    }
    // Reached after a deletion and after any answer other than altering, so the repeated document
    // doesn't stay typed in the panel.
    EditoresDespesa().Limpa();
}

void TFormNFImportacao::CarregaDespesa()
{
    EditoresDespesa().Carrega(dm_->QNFOD);
}

void TFormNFImportacao::AtualizaTotalDespesas()
{
    lbTotalNFOD->SetCaption(FormatFloat(FormatoTotal, Soma(dm_->QNFOD, "nfodvc")));
}

void TFormNFImportacao::DBGrid1DblClick(QObject *)
{
    if (!dm_->QNFOD->Active() || dm_->QNFOD->IsEmpty())
        return;
    // Editors and fields are matched by position, so both lists must keep the same order. These
    // four values are the ones Edit6Exit requires before it searches the list.
    CarregaRegistroGridEdits(dm_->DsNFOD, {EditOPNFCod2, EditForCod2, Edit5, Edit6}, true,
                             {QStringLiteral("nfodopnfcod"), QStringLiteral("nfodforparcod"),
                              QStringLiteral("nfodnum"), QStringLiteral("nfodserie")});
}

// Leaving the panel discards what was typed, and a listed row put into edit by "Alterar" is left
// as it was (the next document typed must not land in it).
void TFormNFImportacao::Panel5Exit(QObject *)
{
    if (dm_->QNFOD->Active() && dm_->QNFOD->State() == dsEdit)
        dm_->QNFOD->Cancel();
    EditoresDespesa().Limpa();
}
