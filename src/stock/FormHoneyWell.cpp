/*
 * Records a stock count from scanned barcodes: a count is opened or resumed, each scan is looked
 * up and stored with its quantity, and at the end the count is closed or, if empty, deleted.
 * contagem_ holds the open count (0 for none) and decides which controls are usable; produto_,
 * embalagem_ and multiplicador_ carry the last lookup from the barcode box to the write. The
 * working order is barcode, leaving the box, quantity, Enter. Each write has its own transaction,
 * and the screen's state is reset after it.
 */
#include "stock/FormHoneyWell.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"

#include <QGridLayout>
#include <QHBoxLayout>

QPointer<TFormHoneyWell> FormHoneyWell;

namespace {

// Adds one row, with the label in column 0 and the box in column 1. Read-only boxes take no focus,
// so moving on from the barcode leads to the quantity without stopping at the product details.
TEdit *CaixaHoneyWell(QWidget *pai, QGridLayout *grade, int linha, const QString &rotulo,
                      const QString &nome, bool somenteLeitura)
{
    grade->addWidget(new TLabel(rotulo, pai), linha, 0);
    auto *e = new TEdit(pai);
    e->SetName(nome);
    if (somenteLeitura) {
        e->SetReadOnly(true);
        e->SetColor(clBtnFace);
        e->setFocusPolicy(Qt::NoFocus);
    }
    grade->addWidget(e, linha, 1);
    return e;
}

// One write in a transaction of its own (joining none: the screen has no other).
template <class F> void EmTransacaoHoneyWell(const void *dono, F escrita)
{
    // Confirmar is reached only when escrita returns. An exception skips it and goes on to the
    // caller, so the code after the call, such as clearing the boxes, does not run either.
    TEscopoTransacao transacao(dono);
    escrita();
    transacao.Confirmar();
}

} // namespace

TFormHoneyWell::TFormHoneyWell(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormHoneyWell"));
    SetCaption(QStringLiteral("HoneyWell - [v15.01.19.01]"));
    SetKeyPreview(true);
    resize(420, 360);

    QWidget *c = Cliente();
    auto *g = new QGridLayout(c);
    LabelNumero = new TLabel(QStringLiteral("Nº: "), c);
    LabelNumero->SetName(QStringLiteral("LabelNumero"));
    LabelItens = new TLabel(QStringLiteral("Nº Itens: "), c);
    LabelItens->SetName(QStringLiteral("LabelItens"));
    g->addWidget(LabelNumero, 0, 0);
    g->addWidget(LabelItens, 0, 1);
    EditCodBar =
        CaixaHoneyWell(c, g, 1, QStringLiteral("Cód.Barra"), QStringLiteral("EditCodBar"), false);
    EditCodBar->SetMaxLength(30);
    EditQtde = CaixaHoneyWell(c, g, 2, QStringLiteral("Qtde"), QStringLiteral("EditQtde"), false);
    EditProDes =
        CaixaHoneyWell(c, g, 3, QStringLiteral("Produto"), QStringLiteral("EditProDes"), true);
    EditProDes2 = CaixaHoneyWell(c, g, 4, QString(), QStringLiteral("EditProDes2"), true);
    EditUVEDes =
        CaixaHoneyWell(c, g, 5, QStringLiteral("Embalgem"), QStringLiteral("EditUVEDes"), true);
    EditUn = CaixaHoneyWell(c, g, 6, QStringLiteral("Un"), QStringLiteral("EditUn"), true);
    EditMult = CaixaHoneyWell(c, g, 7, QStringLiteral("Mult"), QStringLiteral("EditMult"), true);
    auto *botoes = new QHBoxLayout;
    bbIniciar = new TBitBtn(c);
    bbIniciar->SetName(QStringLiteral("bbIniciar"));
    bbIniciar->SetCaption(QStringLiteral("&Iniciar"));
    bbFinalizar = new TBitBtn(c);
    bbFinalizar->SetName(QStringLiteral("bbFinalizar"));
    bbFinalizar->SetCaption(QStringLiteral("&Finalizar"));
    botoes->addWidget(bbIniciar);
    botoes->addWidget(bbFinalizar);
    g->addLayout(botoes, 8, 0, 1, 2);
    g->setRowStretch(9, 1);

    bbIniciar->OnClick = {this, &TFormHoneyWell::bbIniciarClick};
    bbFinalizar->OnClick = {this, &TFormHoneyWell::bbFinalizarClick};
    EditCodBar->OnExit = {this, &TFormHoneyWell::EditCodBarExit};
    EditCodBar->OnChange = {this, &TFormHoneyWell::EditCodBarChange};
    EditQtde->OnEnter = {this, &TFormHoneyWell::EditQtdeEnter};
    EditQtde->OnKeyPress = {this, &TFormHoneyWell::EditQtdeKeyPress};
    OnCloseQuery = {this, &TFormHoneyWell::FormCloseQuery};
    // Puts the buttons and boxes in their starting state; FormShow does it again once it has
    // looked for an open count.
    MostraContagem();
}

TFormHoneyWell::~TFormHoneyWell() = default;

void TFormHoneyWell::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The counter's oldest open count is resumed.
    const Variant v = RetornaValorSQL(
        QStringLiteral("select contagcod,(select count(contagiprocod) from contagemi where "
                       "contagicontagcod=contagcod) from contagem where contagsta='AB' and "
                       "contagusuparcod=:0 order by contagcod limit 1"),
        Sessao.CodigoUsuario);
    // No array means no open count for this user, so both values become 0 and the start button is
    // offered. With open counts 12 and 15, 12 is resumed and its stored lines are counted again
    // for the label.
    contagem_ = v.IsArray() ? v[0].AsInteger() : 0;
    itens_ = v.IsArray() ? v[1].AsInteger() : 0;
    MostraContagem();
}

// Lets Enter in the quantity box go past the base class's handling, so that EditQtdeKeyPress
// receives it. Other keys, and Enter elsewhere, follow the base class.
void TFormHoneyWell::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the quantity stores the scan (its own handler).
    if (ActiveControl() == EditQtde && key == QChar(u'\r'))
        return;
    TFormBase::FormKeyPress(sender, key);
}

// Derives the whole screen from contagem_ and itens_, so it has to be called after either changes.
// The start and finish buttons are never shown together, and the two input boxes work only while a
// count is open.
void TFormHoneyWell::MostraContagem()
{
    const bool aberta = contagem_ > 0;
    LabelNumero->SetCaption(QStringLiteral("Nº: ") +
                            (aberta ? QString::number(contagem_) : QString()));
    LabelItens->SetCaption(QStringLiteral("Nº Itens: ") +
                           (aberta ? QString::number(itens_) : QString()));
    bbIniciar->SetVisible(!aberta);
    bbFinalizar->SetVisible(aberta);
    EditCodBar->SetEnabled(aberta);
    EditQtde->SetEnabled(aberta);
}

// Prepares for the next scan. Zeroing produto_ matters most: GravaLeitura refuses to store until a
// new lookup sets it.
void TFormHoneyWell::LimpaLeitura()
{
    for (TEdit *e : {EditCodBar, EditQtde, EditProDes, EditProDes2, EditUVEDes, EditUn, EditMult})
        e->Clear();
    produto_ = 0;
    embalagem_ = 0;
    MarcaNaoLocalizado(false);
    // After a count ends the box is disabled and must not be given the focus. Callers run
    // MostraContagem first so that this test sees the new state.
    if (EditCodBar->isEnabled() && EditCodBar->isVisible())
        EditCodBar->SetFocus();
}

// Paints both description boxes as an alert, or returns them to the read-only colours given by
// CaixaHoneyWell.
void TFormHoneyWell::MarcaNaoLocalizado(bool naoLocalizado)
{
    for (TEdit *e : {EditProDes, EditProDes2}) {
        e->SetColor(naoLocalizado ? clMaroon : clBtnFace);
        e->Font().SetColor(naoLocalizado ? clWhite : clWindowText);
    }
}

void TFormHoneyWell::bbIniciarClick(QObject *)
{
    EmTransacaoHoneyWell(this, [this] {
        // "returning" hands back the code the sequence gave in the same statement, so no second
        // query is needed to find the new count.
        contagem_ = RetornaValorSQL(
                        QStringLiteral("insert into contagem (contagcod, contagempparcod, "
                                       "contagusuparcod, contaginihorario, contagsta) values "
                                       "(nextval('contagem_contagcod_seq'), :0, :1, now(), 'AB') "
                                       "returning contagcod"),
                        VarArrayOf({Sessao.CodigoEmpresa, Sessao.CodigoUsuario}))
                        .AsInteger();
    });
    itens_ = 0;
    MostraContagem();
    LimpaLeitura();
}

// Removes the alert colours as soon as the rejected barcode is erased, before any new lookup.
void TFormHoneyWell::EditCodBarChange(QObject *)
{
    if (EditCodBar->Text().isEmpty())
        MarcaNaoLocalizado(false);
}

// Looks the barcode up when the box is left, and keeps the result for GravaLeitura. An empty box
// is let through, so the user can leave it without scanning.
void TFormHoneyWell::EditCodBarExit(QObject *)
{
    const QString codigo = EditCodBar->Text().trimmed();
    if (codigo.isEmpty())
        return;
    // The results are read by position below, so the column order must not change. The last column
    // is the name from its 35th character on, for the second box: a 50-character name puts its
    // last 16 there, and one of 34 or fewer leaves it empty.
    const Variant v = RetornaValorSQL(
        QStringLiteral("select procod,prodes,uvedes,uvecod,uvemult,uveun,uvecodbar,"
                       "substr(prodes,35,200) from pro join uve on procod=uveprocod and "
                       "uvetipo='P' where uvecodbar=:0 "),
        Variant(codigo));
    if (!v.IsArray() || v[0].AsInteger() <= 0) {
        // Forgets the product of an earlier scan; otherwise its code could be stored along with
        // the barcode that was not found.
        produto_ = 0;
        EditProDes->SetText(QStringLiteral("PRODUTO NAO LOCALIZADO"));
        EditProDes2->SetText(QStringLiteral("CONTAGEM NAO PERMITIDA"));
        for (TEdit *e : {EditUVEDes, EditUn, EditMult})
            e->Clear();
        MarcaNaoLocalizado(true);
        // Sends the user back with the text selected, so the next scan replaces the rejected code
        // instead of being added to it.
        EditCodBar->SetFocus();
        EditCodBar->SelectAll();
        return;
    }
    produto_ = v[0].AsInteger();
    embalagem_ = v[3].AsInteger();
    multiplicador_ = v[4].AsFloat();
    EditProDes->SetText(v[1].AsString());
    EditProDes2->SetText(v[7].AsString());
    EditUVEDes->SetText(v[2].AsString());
    EditUn->SetText(v[5].AsString());
    EditMult->SetText(FloatToStr(multiplicador_));
    MarcaNaoLocalizado(false);
}

// Proposes 1 for an empty quantity and selects it: Enter accepts it, and typing 3 gives 3, not 13.
void TFormHoneyWell::EditQtdeEnter(QObject *)
{
    if (EditQtde->Text().isEmpty())
        EditQtde->SetText(QStringLiteral("1"));
    EditQtde->SelectAll();
}

void TFormHoneyWell::EditQtdeKeyPress(QObject *, QChar &key)
{
    if (key == QChar(u'\r')) {
        // Clears the key so that the box does not process the Enter after the scan has been
        // stored.
        key = QChar();
        GravaLeitura();
        return;
    }
    // Screens single keystrokes; whether the whole text is a valid quantity is decided in
    // GravaLeitura.
    const char16_t c = key.unicode();
    if (!((c >= u'0' && c <= u'9') || c == u',' || c == u'\b'))
        key = QChar();
}

// Stores the current scan as a line of the open count. Returns true only when the line was
// written; without a barcode, a found product or an open count it returns false with no message.
bool TFormHoneyWell::GravaLeitura()
{
    if (EditCodBar->Text().trimmed().isEmpty() || produto_ <= 0 || contagem_ <= 0)
        return false;
    bool inteiro = false;
    // An empty text or one beyond the range of int fails the conversion and is refused like a
    // fraction; 0 is accepted.
    const int quantidade = EditQtde->Text().trimmed().toInt(&inteiro);
    // The count takes whole packages: "2,5" is refused, nothing stored.
    if (!inteiro || quantidade < 0) {
        MostraMensagem(QStringLiteral("Informe uma quantidade inteira."), MENS_ADVERTENCIA);
        EditQtde->SetFocus();
        EditQtde->SelectAll();
        return false;
    }
    const QString descricao = EditUVEDes->Text(), unidade = EditUn->Text(),
                  codigo = EditCodBar->Text().trimmed();
    EmTransacaoHoneyWell(this, [&] {
        // The quantity is stored as typed, in packages, with the multiplier beside it: 3 packages
        // of 12 are written as 3 and 12, not 36. Description and unit are copied into the line as
        // they were shown at the scan.
        ExecutaSQL(QStringLiteral("insert into contagemi (contagicontagcod, contagicodbar, "
                                  "contagiprocod, contagiqtde, contagicadhorario, contagiuvecod, "
                                  "contagiuvedes, contagiuveun, contagiuvemult) values (:0, :1, "
                                  ":2, :3, now(), :4, :5, :6, :7)"),
                   VarArrayOf({contagem_, codigo, produto_, quantidade, embalagem_, descricao,
                               unidade, multiplicador_}));
    });
    // Reached only after the transaction is confirmed; if the write fails, the total and the boxes
    // stay as they were and the scan can be tried again.
    ++itens_;
    MostraContagem();
    LimpaLeitura();
    return true;
}

// Ends the open count: one with items is closed, one without is deleted if the user agrees.
// Returns true when no count remains open, including when there was none, and false when the user
// keeps an empty count. FormCloseQuery relies on this result.
bool TFormHoneyWell::Finaliza()
{
    if (contagem_ <= 0)
        return true;
    // Asks the database for stored lines instead of trusting itens_, which is just the figure
    // shown on the screen.
    if (ExisteRegistroSQL(
            QStringLiteral("select contagicontagcod from contagemi where contagicontagcod=:0"),
            contagem_)) {
        EmTransacaoHoneyWell(this, [this] {
            ExecutaSQL(QStringLiteral("update contagem set contagsta = 'FE', contaginihorario = "
                                      "now() where contagcod = :0 and contagempparcod = :1"),
                       VarArrayOf({contagem_, Sessao.CodigoEmpresa}));
        });
        MostraMensagem(QStringLiteral("Contagem finalizada com sucesso."), MENS_INFORMACAO);
    } else {
        if (MostraMensagem(QStringLiteral("Contagem não pode ser finalizada sem itens. Deseja "
                                          "CANCELAR contagem?"),
                           MENS_CONFIRMACAO) != mrYes) {
            EditCodBar->SetFocus();
            return false;
        }
        EmTransacaoHoneyWell(this, [this] {
            ExecutaSQL(QStringLiteral("delete from contagem where contagcod = :0"), contagem_);
        });
        MostraMensagem(QStringLiteral("Contagem cancelada com sucesso."), MENS_INFORMACAO);
    }
    // Zeroed before MostraContagem, which then disables the boxes, so LimpaLeitura clears them
    // without moving the focus.
    contagem_ = 0;
    itens_ = 0;
    MostraContagem();
    LimpaLeitura();
    return true;
}

void TFormHoneyWell::bbFinalizarClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Deseja finalizar contagem?"), MENS_CONFIRMACAO) != mrYes)
        return;
    Finaliza();
}

// With a count open, a yes lets Finaliza decide: keeping an empty count holds the window open. Any
// other answer leaves canClose as it came and the count in status 'AB', which FormShow resumes
// next time.
void TFormHoneyWell::FormCloseQuery(QObject *, bool &canClose)
{
    if (contagem_ <= 0)
        return;
    if (MostraMensagem(QStringLiteral("Deseja finalizar contagem antes de sair?"),
                       MENS_CONFIRMACAO) == mrYes)
        canClose = Finaliza();
}
