/*
 * Moves an amount between two cash boxes by writing a pair of linked movements. The form is either
 * idle or in entry, held in emEntrada_: tbNovoClick starts an entry, and a successful save, or
 * giving up with Escape, ends it. Lookups fill the codes, tbGravarClick validates them in order
 * and copies the fields into a TTransferencia, and Transfere does all the writing without touching
 * a control. A failed save leaves emEntrada_ set, which FormClose relies on to know that it must
 * not close.
 */
#include "finance/cash/FormTransfCaixa.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/cash/EmissaoCheque.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormTransfCaixa> FormTransfCaixa;

namespace {

// Blank or non-numeric text becomes 0, which the rest of the form treats as no code given. Leading
// zeros vanish, so 03 and 3 are the same code.
int CodigoEditTransf(const TEdit *e)
{
    return StrToIntDef(e->Text().trimmed(), 0);
}

// The digits of a text, at most `maximo`.
QString DigitosTransf(const QString &texto, int maximo)
{
    return ExtraiDigitos(texto).left(maximo);
}

} // namespace

TFormTransfCaixa::TFormTransfCaixa(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormTransfCaixa"));
    SetCaption(QStringLiteral("Transferência entre Caixas"));
    SetKeyPreview(true);
    resize(720, 520);
    MontaTela();
}

TFormTransfCaixa::~TFormTransfCaixa() = default;

void TFormTransfCaixa::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1, true, false, true, false, false);
    tbNovo = edicao.Novo;
    tbGravar = edicao.Gravar;
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    tbNovo->OnClick = {this, &TFormTransfCaixa::tbNovoClick};
    tbGravar->OnClick = {this, &TFormTransfCaixa::tbGravarClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(63); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    GroupBoxDebito = new TGroupBox(QStringLiteral("Caixa Débito"), Cliente());
    GroupBoxDebito->setObjectName(QStringLiteral("GroupBoxDebito"));
    auto *gd = new QGridLayout(GroupBoxDebito);
    TLayoutFiltros ld(GroupBoxDebito, gd);
    ld.Codigo(0, 0, "Do Caixa", "EditCxDCod", EditCxDCod, "EditCxDDes", EditCxDDes, "bbCxD", bbCxD);
    ld.Codigo(1, 0, "Conta Débito Transf.", "EditContaD", EditContaD, "EditContaDDes",
              EditContaDDes, "bbContaD", bbContaD);
    ld.Codigo(2, 0, "Cobrança Transf", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC",
              bbTC);
    // The cheque group sits inside the debit group, across the five columns of its row 3, because
    // a cheque is drawn on the origin box.
    GroupBoxCheque = new TGroupBox(QStringLiteral("Cheque"), GroupBoxDebito);
    GroupBoxCheque->setObjectName(QStringLiteral("GroupBoxCheque"));
    auto *gc = new QGridLayout(GroupBoxCheque);
    TLayoutFiltros lc(GroupBoxCheque, gc);
    EditNCheque = lc.Edit(0, 0, "EditNCheque", "N.Cheque");
    EditAg = lc.Edit(0, 2, "EditAg", "Agência");
    EditCC = lc.Edit(0, 4, "EditCC", "C.Corr");
    EditEmitente = lc.Edit(1, 0, "EditEmitente", "Emitente");
    gd->addWidget(GroupBoxCheque, 3, 0, 1, 5);
    DTPDConcD = ld.Data(4, 0, "DTPDConcD", "Dt.Conc");
    EditObsDeb = ld.Edit(5, 0, "EditObsDeb", "Observação");
    gd->setColumnStretch(4, 1);
    v->addWidget(GroupBoxDebito);

    GroupBoxCredito = new TGroupBox(QStringLiteral("Caixa Crédito"), Cliente());
    GroupBoxCredito->setObjectName(QStringLiteral("GroupBoxCredito"));
    auto *gcr = new QGridLayout(GroupBoxCredito);
    TLayoutFiltros lcr(GroupBoxCredito, gcr);
    lcr.Codigo(0, 0, "Para Caixa", "EditCxCCod", EditCxCCod, "EditCxCDes", EditCxCDes, "bbCxC",
               bbCxC);
    lcr.Codigo(1, 0, "Conta Crédito Transferência", "EditContaC", EditContaC, "EditContaCDes",
               EditContaCDes, "bbContaC", bbContaC);
    DTPDConcC = lcr.Data(2, 0, "DTPDConcC", "Dt.Conc");
    EditObsCred = lcr.Edit(3, 0, "EditObsCred", "Observação");
    gcr->setColumnStretch(4, 1);
    v->addWidget(GroupBoxCredito);

    auto *gv = new QGridLayout;
    TLayoutFiltros lv(Cliente(), gv);
    EditValor = lv.Edit(0, 0, "EditValor", "Valor");
    gv->setColumnStretch(2, 1);
    v->addLayout(gv);
    v->addStretch(1);
}

void TFormTransfCaixa::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    // The cheque fields are passed as further targets of the origin lookup, next to the
    // description, so they belong to the chosen origin box. RetornaSQLLookup supplies a query made
    // for this in SQLLookupCaixaCheque.
    TCriadorLookup::Create(EditCxDCod, {EditCxDDes, EditNCheque, EditAg, EditCC, EditEmitente},
                           bbCxD, sql);
    TCriadorLookup::Create(EditContaD, {EditContaDDes}, bbContaD, sql);
    TCriadorLookup::Create(EditContaC, {EditContaCDes}, bbContaC, sql);
    bbCxC->OnClick = {this, &TFormTransfCaixa::bbCxCClick};
    // This lookup and the collection one are kept in members because their buttons have handlers
    // of their own, which call Executar and then do follow-up work. The other lookups need no such
    // step.
    lookupDestino_ = TCriadorLookup::Create(EditCxCCod, {EditCxCDes}, bbCxC, sql);
    bbTC->OnClick = {this, &TFormTransfCaixa::bbTCClick};
    lookupCobranca_ = TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, sql);
    TCompCtrl::Cria(EditValor)->AceitarDecimal();
}

void TFormTransfCaixa::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The screen opens idle, with the fields locked until tbNovo is pressed.
    DefineEntrada(false);
}

// One callback serves every lookup of the form. The sender, either the code field or its button,
// picks the table, and tipo 1 asks for the search by exact code while other values ask for the
// list by description. An unknown sender leaves sql untouched.
void TFormTransfCaixa::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    const bool codigo = tipo == 1;
    if (sender == EditCxDCod || sender == bbCxD) {
        sql = SQLLookupCaixaCheque(codigo, false);
    } else if (sender == EditCxCCod || sender == bbCxC) {
        // The list leaves out the origin box, whose code is read at the moment of the search; with
        // origin 3 it offers every matching box but 3. The search by code has no such condition,
        // so the equality test in tbGravarClick is still needed.
        sql = codigo ? QStringLiteral("select cxdes from cx where cxcod = :0")
                     : QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 and cxcod "
                                      "not in (select cxcod from cx where cxcod=") +
                           QString::number(CodigoEditTransf(EditCxDCod)) +
                           QStringLiteral(") order by cxdes");
    } else if (sender == EditContaD || sender == bbContaD || sender == EditContaC ||
               sender == bbContaC) {
        // Debit accounts must be of kind S and credit accounts of kind E. Both searches also
        // require a status other than I, so an inactive code is not found by typing it either.
        const QString kind = (sender == EditContaD || sender == bbContaD) ? QStringLiteral("S")
                                                                          : QStringLiteral("E");
        sql = codigo ? QStringLiteral("select conta_descricao from conta where conta_id=:0 and "
                                      "conta_status<>'I' and conta_tipo='%1'")
                           .arg(kind)
                     : QStringLiteral("select conta_id,conta_descricao,conta_codigo,gc_descricao "
                                      "from conta join grupo_conta on gc_id = conta_gc_id where "
                                      "conta_descricao like :0 and conta_status<>'I' and "
                                      "conta_tipo='%1' order by conta_descricao")
                           .arg(kind);
    } else if (sender == EditTCCod || sender == bbTC) {
        sql = codigo ? QStringLiteral("select tcdes from tc where tctransf='S' and tccod = :0")
                     : QStringLiteral("select tccod,tcdes from tc where tctransf='S' and tcdes "
                                      "like :0 order by tcdes");
    }
}

// The answer comes from the database at each call, so it follows the code now in the field and not
// the colour last painted by AtualizaCheque.
bool TFormTransfCaixa::TipoCheque() const
{
    return ExisteRegistroSQL(QStringLiteral("select tctdoc from tc where tctdoc='CH' and "
                                            "tccod=:0 limit 1"),
                             Variant(CodigoEditTransf(EditTCCod)));
}

void TFormTransfCaixa::AtualizaCheque()
{
    // Outside an entry the short circuit spares the query. The colour alone tells whether the
    // cheque fields matter: they accept typing during any entry, and Transfere uses them only for
    // a cheque type.
    const bool cheque = emEntrada_ && TipoCheque();
    for (TEdit *e : {EditNCheque, EditAg, EditCC, EditEmitente}) {
        e->SetReadOnly(!emEntrada_);
        e->SetColor(cheque ? clWindow : clBtnFace);
    }
}

// Single switch between idle and entry. New and Save are enabled in turn, so an entry cannot be
// restarted over itself from the toolbar.
void TFormTransfCaixa::DefineEntrada(bool entrada)
{
    // The flag must be set before AtualizaCheque runs at the end, since that method reads it.
    emEntrada_ = entrada;
    tbNovo->SetEnabled(!entrada);
    tbGravar->SetEnabled(entrada);
    for (TEdit *e : {EditCxDCod, EditContaD, EditTCCod, EditObsDeb, EditCxCCod, EditContaC,
                     EditObsCred, EditValor})
        e->SetReadOnly(!entrada);
    for (TSpeedButton *b : {bbCxD, bbContaD, bbTC, bbCxC, bbContaC})
        b->SetEnabled(entrada);
    DTPDConcD->setEnabled(entrada);
    DTPDConcC->setEnabled(entrada);
    AtualizaCheque();
}

void TFormTransfCaixa::LimpaEntrada()
{
    for (TEdit *e : {EditCxDCod, EditCxDDes, EditContaD, EditContaDDes, EditTCCod, EditTCDes,
                     EditCxCCod, EditCxCDes, EditContaC, EditContaCDes, EditValor})
        e->SetText(QString());
}

void TFormTransfCaixa::tbNovoClick(QObject *)
{
    LimpaEntrada();
    // Proposes a transfer type of document kind DH. Code and description come from the same row,
    // and when there is none both stay empty as cleared above. This is done before DefineEntrada
    // so that the cheque colours are worked out from the proposed type.
    auto q = AbreConsultaSQL(QStringLiteral("select tccod,tcdes from tc where tctransf='S' and "
                                            "tctdoc='DH' limit 1"));
    if (!q->IsEmpty()) {
        EditTCCod->SetText(q->Fields(0).AsString());
        EditTCDes->SetText(q->Fields(1).AsString());
    }
    DefineEntrada(true);
    // The date is the server's, so a wrong clock on the workstation does not shift the proposal.
    const QDate hoje = DataHoraServidor().date();
    DTPDConcD->SetDate(hoje);
    DTPDConcC->SetDate(hoje);
    if (EditCxDCod->CanFocus())
        EditCxDCod->SetFocus();
}

// Each side names the opposite box: for a transfer from 3 to 7 the debit reads
// Deb.Transf-Cx.Dest:7 and the credit Cred.Transf-Cx.Orig:3. Text already present is kept.
void TFormTransfCaixa::PreencheObservacoes()
{
    if (EditObsDeb->Text().isEmpty())
        EditObsDeb->SetText(QStringLiteral("Deb.Transf-Cx.Dest:") + EditCxCCod->Text().trimmed());
    if (EditObsCred->Text().isEmpty())
        EditObsCred->SetText(QStringLiteral("Cred.Transf-Cx.Orig:") + EditCxDCod->Text().trimmed());
}

void TFormTransfCaixa::bbCxCClick(QObject *sender)
{
    // The origin has to be known first because the destination list is built by excluding it. The
    // destination is emptied too, so no code stays that was chosen without an origin.
    if (CodigoEditTransf(EditCxDCod) <= 0) {
        EditCxCCod->SetText(QString());
        MostraMensagem(QStringLiteral("Informe de qual caixa saíra a transferência."),
                       MENS_ADVERTENCIA);
        if (EditCxDCod->CanFocus())
            EditCxDCod->SetFocus();
        return;
    }
    // The observations quote the destination code, so they are filled only after the lookup
    // reports success, and only when the button started it.
    if (lookupDestino_->Executar(sender) && sender == bbCxC)
        PreencheObservacoes();
}

void TFormTransfCaixa::bbTCClick(QObject *sender)
{
    lookupCobranca_->Executar(sender);
    // The type may have changed between cheque and money, so the cheque fields are repainted after
    // each search.
    AtualizaCheque();
}

// Works from the values in t alone and checks none of them; the caller must have validated boxes,
// accounts, dates and amount, as tbGravarClick does. Failures leave as exceptions.
int TFormTransfCaixa::Transfere(const void *dono, const TTransferencia &t)
{
    int tipoTR = 0;
    try {
        // Looked up before the transaction starts, so a missing TR type ends the call with nothing
        // locked or written. The original error is replaced by a message the user can act on.
        tipoTR = TDMDoc::TipoMovimentoPelaSigla(QStringLiteral("TR"));
    } catch (const Exception &) {
        throw Exception(QStringLiteral("Não foi possível encontrar um Tipo de Movimentação de "
                                       "Crédito para transferência."));
    }
    TEscopoTransacao transacao(dono);
    // Cheque numbers of the origin are drawn one workstation at a time; postings of the
    // register (their key-share lock) do not wait on this lock, a closing does.
    ExecutaSQL(QStringLiteral("select cxcod from cx where cxcod = :0 for no key update"),
               Variant(t.Origem));
    // Stays 0 for a transfer in money, and that 0 is stored in cxmv_cheq_id_transf of both halves.
    // With a cheque, both halves carry its id.
    int cheque = 0;
    if (t.Cheque) {
        TEmissaoCheque emissao;
        emissao.Caixa = t.Origem;
        emissao.Numero = DigitosTransf(t.NumeroCheque, 6);
        emissao.Valor = t.Valor;
        emissao.Agencia = DigitosTransf(t.Agencia, 10);
        emissao.Conta = DigitosTransf(t.ContaCorrente, 10);
        emissao.Emitente = t.Emitente;
        cheque = EmiteChequeCaixa(emissao);
    }
    // Both codes are drawn before either insert because each row stores the other's code. Sequence
    // values are not given back on a rollback, so gaps in the numbering are normal.
    const int debito = RetornaValorSQL(QStringLiteral("Select nextval('seq_cxmv')")).AsInteger();
    const int credito = RetornaValorSQL(QStringLiteral("Select nextval('seq_cxmv')")).AsInteger();
    // Writes one half: the movement row and its history row. Company, user, type, amount and
    // cheque are captured and so cannot differ between the halves; what differs comes in as
    // parameters.
    const auto metade = [&](int codigo, int par, const QString &tipo, int caixa, int outro,
                            int conta, const QString &obs, const QDate &conc,
                            const QString &historico) {
        // The values are bound by position, :0 to :12, so a new column needs its place in the list
        // of names, in the placeholders and in the array alike. Since now() is the start time of
        // the transaction in PostgreSQL, both halves and their history rows share one timestamp.
        ExecutaSQL(QStringLiteral("insert into cxmv (cxmvempparcod,cxmvcod,cxmvtcxmvcod,"
                                  "cxmvnumdoc,cxmvtipo,cxmvcxcod,cxmvdlanc,cxmvv,cxmvfunparcod,"
                                  "cxmv_conta_id,cxmvobs,cxmvdsis,cxmvsta,cxmv_d_conc,"
                                  "cxmv_cheq_id_transf,cxmvdoccod) values (:0,:1,:2,:3,:4,:5,"
                                  "now(),:6,:7,:8,:9,now(),'B',:10,:11,:12)"),
                   VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(codigo), Variant(tipoTR),
                               Variant(QString::number(outro)), Variant(tipo), Variant(caixa),
                               Variant(t.Valor), Variant(Sessao.CodigoUsuario), Variant(conta),
                               Variant(obs), Variant(conc), Variant(cheque), Variant(par)}));
        ExecutaSQL(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,"
                                  "cxmvscxmvsta,cxmvsdhi,cxmvsdhf,cxmvsobs,cxmvsparcod) values "
                                  "(:0,:1,'B',now(),null,:2,:3)"),
                   VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(codigo), Variant(historico),
                               Variant(Sessao.CodigoUsuario)}));
    };
    // With codes 501 and 502 and a transfer from box 3 to box 7, the debit is row 501 in box 3
    // with cxmvnumdoc 7 and cxmvdoccod 502; the credit is row 502 in box 7 with cxmvnumdoc 3 and
    // cxmvdoccod 501. The history text is built here from the codes, whatever the user typed as
    // observation.
    metade(debito, credito, QStringLiteral("D"), t.Origem, t.Destino, t.ContaDebito, t.ObsDebito,
           t.ConciliacaoDebito, QStringLiteral("Deb.Transf-Cx.Dest:") + QString::number(t.Destino));
    metade(credito, debito, QStringLiteral("C"), t.Destino, t.Origem, t.ContaCredito, t.ObsCredito,
           t.ConciliacaoCredito,
           QStringLiteral("Cred.Transf-Cx.Orig:") + QString::number(t.Origem));
    // Reached only when the cheque and both halves are written; an exception before this point
    // leaves the scope unconfirmed.
    transacao.Confirmar();
    return debito;
}

// Checks stop at the first failure, whose message is shown while the entry stays open with what
// was typed. Only the path without an exception reaches DefineEntrada(false).
void TFormTransfCaixa::tbGravarClick(QObject *)
{
    if (!emEntrada_)
        return;
    // An empty amount is turned into a number so that it meets the greater-than-zero check below
    // and gets its message.
    if (EditValor->Text().trimmed().isEmpty())
        EditValor->SetText(QStringLiteral("0,00"));
    try {
        Validar::EditMaiorQueZero(EditCxDCod,
                                  QStringLiteral("Informe de qual caixa saíra a transferência."));
        // The closing is tested per box, which is why each box code is validated just before its
        // date. Focus moves to the date before the throw, so the user lands on the field to
        // correct.
        const auto dataFechada = [](int caixa, TDateTimePicker *data, const QString &texto) {
            if (!DataAposFechamentoCaixa(caixa, data->Date())) {
                if (data->CanFocus())
                    data->SetFocus();
                throw Exception(texto);
            }
        };
        dataFechada(CodigoEditTransf(EditCxDCod), DTPDConcD,
                    QStringLiteral("Data de Lançamento não permitida. Caixa de envio fechado."));
        Validar::EditMaiorQueZero(EditCxCCod,
                                  QStringLiteral("Informe para qual caixa irá a transferência."));
        dataFechada(CodigoEditTransf(EditCxCCod), DTPDConcC,
                    QStringLiteral("Data de Lançamento não permitida. Caixa de destino fechado."));
        // The numbers are compared, not the texts, so 3 and 03 count as the same box.
        if (CodigoEditTransf(EditCxDCod) == CodigoEditTransf(EditCxCCod)) {
            if (EditCxDCod->CanFocus())
                EditCxDCod->SetFocus();
            throw Exception(
                QStringLiteral("A transferência deve ser feita entre caixas distintos."));
        }
        Validar::EditMaiorQueZero(EditContaC,
                                  QStringLiteral("Informe a Conta Crédito de Transferência."));
        Validar::EditMaiorQueZero(EditContaD,
                                  QStringLiteral("Informe a Conta Débito de Transferência."));
        Validar::EditMaiorQueZero(EditValor, QStringLiteral("Informe o valor."));
        TTransferencia t;
        t.Origem = CodigoEditTransf(EditCxDCod);
        t.Destino = CodigoEditTransf(EditCxCCod);
        t.ContaDebito = CodigoEditTransf(EditContaD);
        t.ContaCredito = CodigoEditTransf(EditContaC);
        t.Valor = ExtraiValor(EditValor->Text());
        t.ConciliacaoDebito = DTPDConcD->Date();
        t.ConciliacaoCredito = DTPDConcC->Date();
        t.ObsDebito = EditObsDeb->Text();
        t.ObsCredito = EditObsCred->Text();
        // Asked again at save time, so the cheque decision rests on the type code as it stands
        // now.
        t.Cheque = TipoCheque();
        t.NumeroCheque = EditNCheque->Text();
        t.Agencia = EditAg->Text();
        t.ContaCorrente = EditCC->Text();
        t.Emitente = EditEmitente->Text();
        Transfere(this, t);
    } catch (const EAbort &) {
        // Passed on and not shown, because an abort is a silent cancellation. It needs its own
        // handler ahead of the general one, which would otherwise display it as an error.
        throw;
    } catch (const TExcecaoEdit &e) {
        MostraExcecaoEdit(e);
        return;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    DefineEntrada(false);
}

void TFormTransfCaixa::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Escape during an entry is consumed whatever the answer, so the base form never sees it and
    // cannot act on it as well. When idle, the key goes to the base.
    if (key == VK_ESCAPE && emEntrada_) {
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes) {
            LimpaEntrada();
            DefineEntrada(false);
        }
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// An open entry is settled before the form goes. Cancel aborts the close, no lets the form close
// without saving, and yes saves first.
void TFormTransfCaixa::FormClose(QObject *sender, TCloseAction &action)
{
    if (emEntrada_) {
        const int resposta = MostraMensagem(
            QStringLiteral("Deseja salvar alterações antes de sair?"), MENS_GRAVACAO);
        if (resposta == mrCancel)
            Abort();
        if (resposta == mrYes) {
            tbGravarClick(tbGravar);
            // tbGravarClick returns nothing, so the flag tells the outcome: still in entry means
            // the save was refused, and closing now would lose the typed data.
            if (emEntrada_)
                Abort();
        }
    }
    TFormBase::FormClose(sender, action);
}
