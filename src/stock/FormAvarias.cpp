/*
 * Shows the stock figures of one product in the current company and lets the user replace its
 * pending quantity. A product code, typed or picked from the listing, is resolved to a description
 * and multiplier, and then CarregaEstoqueAvarias fills the boxes and keeps the raw pending value
 * in pendenteLido_. Enter in the pending box runs GravaQuantidadePendente, which writes only if
 * that value is still in the row. A save therefore needs a load first, and clearing the boxes also
 * drops the remembered value.
 */
#include "stock/FormAvarias.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "products/RotinasProduto.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormAvarias> FormAvarias;

namespace {

// Used both as a selected column and inside the where of the listing. In SQL, || yields NULL when
// one operand is NULL, so a product with one of the three parts NULL gets no description and
// matches no like.
const QString DescricaoAvarias =
    QStringLiteral("cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254))");
// The product's units per main packaging (the quantity per package of the older screens).
const QString MultiplicadorAvarias = ExprQtdeEmbalagemProduto() + QStringLiteral(" as proqem");
// Inner joins: a product whose segment, brand or subsegment code has no matching row is found by
// neither the code lookup nor the listing.
const QString JuncoesAvarias =
    QStringLiteral(" join seg on segcod = prosegcod join marcas on marcascod = promarcascod "
                   "join sseg on ssegcod = prossegcod ");

// Adds one label and box on the given grid row. A read-only box also refuses focus, so Tab goes
// past the figures to the box that takes input.
TEdit *CaixaAvarias(QWidget *pai, QGridLayout *grade, int linha, const QString &nome,
                    const QString &rotulo, bool somenteLeitura)
{
    grade->addWidget(new TLabel(rotulo, pai), linha, 0);
    auto *e = new TEdit(pai);
    e->SetName(nome);
    e->setMaximumWidth(120);
    if (somenteLeitura) {
        e->SetReadOnly(true);
        e->SetColor(clBtnFace);
        e->setFocusPolicy(Qt::NoFocus);
    }
    grade->addWidget(e, linha, 1, 1, 3, Qt::AlignLeft);
    return e;
}

} // namespace

TFormAvarias::TFormAvarias(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormAvarias"));
    SetCaption(QStringLiteral("Avarias"));
    SetKeyPreview(true);
    resize(560, 380);

    ToolBar1 = CriaBarraBotoes(this);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("Avarias"));
    AdicionaBarraTopo(PanelTitulo);

    QWidget *c = Cliente();
    auto *grade = new QGridLayout(c);
    grade->addWidget(new TLabel(QStringLiteral("Produto"), c), 0, 0);
    EditPro = new TEdit(c);
    EditPro->SetName(QStringLiteral("EditPro"));
    // Eight digits at most, so the code fits the int that toInt produces when the stock is loaded
    // and saved.
    EditPro->SetMaxLength(8);
    EditPro->setMaximumWidth(90);
    grade->addWidget(EditPro, 0, 1);
    bbPro = new TSpeedButton(c);
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetCaption(QStringLiteral("..."));
    grade->addWidget(bbPro, 0, 2);
    EditProDes = CriaEditDescricao(c, QStringLiteral("EditProDes"));
    grade->addWidget(EditProDes, 0, 3);
    grade->addWidget(new TLabel(QStringLiteral("Mult"), c), 0, 4);
    EditMult = CriaEditDescricao(c, QStringLiteral("EditMult"));
    EditMult->setMaximumWidth(70);
    grade->addWidget(EditMult, 0, 5);

    EditQtde = CaixaAvarias(c, grade, 1, QStringLiteral("EditQtde"), QStringLiteral("Qtde"), true);
    EditQtdeRes = CaixaAvarias(c, grade, 2, QStringLiteral("EditQtdeRes"),
                               QStringLiteral("Qtde Reservada"), true);
    EditQtdeBloq = CaixaAvarias(c, grade, 3, QStringLiteral("EditQtdeBloq"),
                                QStringLiteral("Qtde Bloqueada"), true);
    EditQtdeDiverg = CaixaAvarias(c, grade, 4, QStringLiteral("EditQtdeDiverg"),
                                  QStringLiteral("Qtde Divergente"), true);
    EditQtdeDisp = CaixaAvarias(c, grade, 5, QStringLiteral("EditQtdeDisp"),
                                QStringLiteral("Qtde Disponível"), true);
    EditQtdePend = CaixaAvarias(c, grade, 6, QStringLiteral("EditQtdePend"),
                                QStringLiteral("Qtde Pendente"), false);
    grade->setColumnStretch(3, 1);
    // Row 7 holds nothing and takes the spare height, which keeps the rows above packed at the
    // top.
    grade->setRowStretch(7, 1);

    tbSair->OnClick = {this, &TFormAvarias::tbSairClick};
    EditPro->OnChange = {this, &TFormAvarias::EditProChange};
    EditPro->OnEnter = {this, &TFormAvarias::EditProEnter};
    EditPro->OnExit = {this, &TFormAvarias::EditProExit};
    EditPro->OnKeyPress = {this, &TFormAvarias::EditProKeyPress};
    bbPro->OnClick = {this, &TFormAvarias::bbProClick};
    EditQtdePend->OnEnter = {this, &TFormAvarias::EditQtdePendEnter};
    EditQtdePend->OnExit = {this, &TFormAvarias::EditQtdePendExit};
    EditQtdePend->OnKeyPress = {this, &TFormAvarias::EditQtdePendKeyPress};
}

TFormAvarias::~TFormAvarias() = default;

// The order matches the columns prodes and proqem that both lookups select; keep the two in step.
QList<QWidget *> TFormAvarias::Descricoes() const
{
    return {EditProDes, EditMult};
}

void TFormAvarias::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    EditPro->SetFocus();
}

void TFormAvarias::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormAvarias::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in "Qtde Pendente" writes the quantity (its own handler); elsewhere it moves on.
    if (key.unicode() == VK_RETURN && ActiveControl() == EditQtdePend)
        return;
    TFormBase::FormKeyPress(sender, key);
}

void TFormAvarias::tbSairClick(QObject *)
{
    Close();
}

void TFormAvarias::EditProChange(QObject *sender)
{
    LimpaDescricoesCodigo(sender, Descricoes());
}

// Entering the product box blanks the figures and pendenteLido_, so no quantity can be saved for a
// code that is being retyped until its stock is loaded again.
void TFormAvarias::EditProEnter(QObject *sender)
{
    LimpaEstoqueAvarias();
    RegistraCodigoEntrada(sender, Descricoes());
}

void TFormAvarias::EditProExit(QObject *sender)
{
    // Code equal to the current lookup: the search is not repeated. The figures still have to be
    // read again because EditProEnter blanked them, but only when a description shows that the
    // code was resolved.
    if (RemoveZerosEsquerda(EditPro->Text().trimmed()) == CodigoLookupAtual) {
        MemorizaDescricoes(Descricoes(), QLatin1Char('p'));
        LookupConcluido = true;
        if (!EditProDes->Text().isEmpty())
            CarregaEstoqueAvarias();
        return;
    }
    QString lista, codigo;
    SQLLookupAvarias(sender, 2, lista);
    SQLLookupAvarias(sender, 1, codigo);
    if (BuscaPorCodigo(nullptr, EditPro, Descricoes(), true, true, bbPro, lista, codigo))
        CarregaEstoqueAvarias();
    LookupConcluido = true;
}

void TFormAvarias::EditProKeyPress(QObject *sender, QChar &key)
{
    EspacoAbreListagem(sender, key, nullptr, bbPro);
    FiltraTeclaNumerica(key);
}

void TFormAvarias::bbProClick(QObject *sender)
{
    QString lista;
    SQLLookupAvarias(sender, 2, lista);
    // The stock is read only when the listing reports success; otherwise the boxes stay as they
    // were.
    if (MostraListagem(nullptr, {EditPro}, true, true, true, lista, Descricoes()))
        CarregaEstoqueAvarias();
}

void TFormAvarias::EditQtdePendEnter(QObject *sender)
{
    DestacaControle(sender);
}

void TFormAvarias::EditQtdePendExit(QObject *sender)
{
    RestauraCorControle(sender);
}

void TFormAvarias::EditQtdePendKeyPress(QObject *, QChar &key)
{
    if (key.unicode() == VK_RETURN) {
        key = QChar();
        GravaQuantidadePendente();
        return;
    }
    // Digits and the comma; what is not a whole number is refused at Enter.
    if (key != QLatin1Char(',') && key.unicode() != VK_BACK)
        FiltraTeclaNumerica(key);
}

// Kind 1 finds one product by its code, kind 2 lists code, description and multiplier by a
// description pattern. Another kind leaves sql untouched. The where repeats the whole expression
// because the alias prodes cannot be used there, while order by accepts it.
void TFormAvarias::SQLLookupAvarias(QObject *, int tipo, QString &sql) const
{
    if (tipo == 1)
        sql = QStringLiteral("select ") + DescricaoAvarias + QStringLiteral(" as prodes,") +
              MultiplicadorAvarias + QStringLiteral(" from pro") + JuncoesAvarias +
              QStringLiteral("where procod = :0 order by prodes limit 1 ");
    else if (tipo == 2)
        sql = QStringLiteral("select procod,") + DescricaoAvarias + QStringLiteral(" as prodes,") +
              MultiplicadorAvarias + QStringLiteral(" from pro") + JuncoesAvarias +
              QStringLiteral("where ") + DescricaoAvarias +
              QStringLiteral(" like :0 order by prodes");
}

void TFormAvarias::CarregaEstoqueAvarias()
{
    // Clearing comes first so that both early returns, a code that is not a number and a product
    // without a stock row, leave blank boxes and nothing to save against.
    LimpaEstoqueAvarias();
    bool ok = false;
    const int produto = EditPro->Text().trimmed().toInt(&ok);
    if (!ok)
        return;
    // The figures as the screen shows them (none stored: 0) and the pending quantity as the row
    // holds it, NULL included: the write requires it unchanged. No stock row in the company:
    // nothing to show or replace.
    const std::optional<Variant> v = RetornaLinhaSQL(
        QStringLiteral("select coalesce(estqtde,0),coalesce(estqtderes,0),coalesce(estqtdebloq,0),"
                       "coalesce(estqtdediverg,0),coalesce(estqtde,0)-coalesce(estqtderes,0)-"
                       "coalesce(estqtdebloq,0)-coalesce(estqtdepend,0)-coalesce(estqtdediverg,0) "
                       "as qtdedisp,coalesce(estqtdepend,0),estqtdepend from est where estprocod "
                       "= :0 and estempparcod = :1"),
        VarArrayOf({produto, Sessao.CodigoEmpresa}));
    if (!v)
        return;
    // Same order as the first six selected columns, since the loop pairs them by index. The fifth
    // is computed, not stored: 100 in stock, 10 reserved, 5 blocked, 3 pending and 2 divergent
    // show 80 available.
    const QList<TEdit *> caixas = {EditQtde,       EditQtdeRes,  EditQtdeBloq,
                                   EditQtdeDiverg, EditQtdeDisp, EditQtdePend};
    for (int i = 0; i < caixas.size(); ++i)
        caixas[i]->SetText(FloatToStr((*v)[i].AsFloat()));
    // Column 6 is the pending quantity without coalesce. The box shows 0 for a NULL, but the
    // update must compare with what the row really holds.
    pendenteLido_ = (*v)[6];
}

void TFormAvarias::LimpaEstoqueAvarias()
{
    for (TEdit *e :
         {EditQtde, EditQtdeRes, EditQtdeBloq, EditQtdeDiverg, EditQtdeDisp, EditQtdePend})
        e->Clear();
    pendenteLido_ = Variant();
}

void TFormAvarias::GravaQuantidadePendente()
{
    const QString texto = EditQtdePend->Text().trimmed();
    bool ok = false;
    // Zero is accepted. toInt also fails above 2147483647, so a number too large is refused like
    // text that is not a number.
    const int quantidade = texto.toInt(&ok);
    // Empty, negative or not a whole number ("2,5"): refused with the same text.
    if (texto.isEmpty() || !ok || quantidade < 0) {
        MostraMensagem(QStringLiteral("Informe corretamente a quantidade."), MENS_ADVERTENCIA);
        EditQtdePend->SetFocus();
        return;
    }
    bool produtoOk = false;
    const int produto = EditPro->Text().trimmed().toInt(&produtoOk);
    // An empty pendenteLido_ means no stock row was loaded for the product, so there is nothing to
    // compare the update with; focus returns to the product box.
    if (!produtoOk || pendenteLido_.IsEmpty()) {
        MostraMensagem(QStringLiteral("Informe corretamente a quantidade."), MENS_ADVERTENCIA);
        EditPro->SetFocus();
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente atualizar a quantidade pendente?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // Written only while the row still holds the quantity shown.
    const int linhas = dbvux().Execute(
        QStringLiteral("update est set estqtdepend=:0 where estprocod=:1 and estempparcod=:2 "
                       "and estqtdepend is not distinct from cast(:3 as double precision)"),
        VarArrayOf({quantidade, produto, Sessao.CodigoEmpresa, pendenteLido_}));
    if (linhas == 0) {
        MostraMensagem(QStringLiteral("A quantidade foi alterada por outro usuário. Consulte "
                                      "novamente."),
                       MENS_ADVERTENCIA);
        // Reloading shows the other user's quantity and renews pendenteLido_, so the next attempt
        // compares with the current value. The typed number is replaced and must be entered again.
        CarregaEstoqueAvarias();
        return;
    }
    // Blanking the boxes also empties pendenteLido_, so a second Enter cannot repeat the write;
    // the product has to be loaded again, which also recomputes the available quantity from the
    // new pending one.
    LimpaEstoqueAvarias();
    MostraMensagem(QStringLiteral("Quantidade alterada."), MENS_INFORMACAO);
    EditPro->SetFocus();
}
