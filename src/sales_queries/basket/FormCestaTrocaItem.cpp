/*
 * Runs the modal dialog in which the user builds the lines that replace one basket item. A product
 * code, typed or picked from the listing, brings description, packaging and table price into the
 * entry edits, and Enter in the quantity turns those edits into a row of the in-memory QueryItens.
 * The running value lives as text in EditValor and is adjusted whenever a row is added, changed or
 * removed; finishing compares that text with the total set by CarregaItemTroca. ultimoCodigo_
 * holds the last product looked up, so passing through the code field again does not repeat the
 * lookup.
 */
#include "sales_queries/basket/FormCestaTrocaItem.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "shell/Login.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

const QString TFormCestaTrocaItem::Titulo = QStringLiteral("ALTERAR ITEM [13.10.3.2]");

namespace {

// Products of the application "RE", by code and listed by description with their stock in
// whole packagings.
const QString SQLCodigoItemTroca = QStringLiteral(
    "select prodes,uvedes from est join app on estappcod=appcod and appsigla='RE' join pro on "
    "estprocod=procod join marcas on promarcascod=marcascod join uve on estprocod=uveprocod and "
    "uvetipo='P' where procod=:0");
// The stock is what remains after the four deductions, cut down to whole packagings: 100 units
// with 10 deducted in all and a uvemult of 12 give trunc(90 / 12) = 7. The joins match those of
// SQLCodigoItemTroca, so a product offered here can also be found by its code.
const QString SQLListaItemTroca = QStringLiteral(
    "select procod as Código, cast(prodes as varchar(100)) as Descrição, uvedes as Embalagem, "
    "trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) as Estoque, "
    "uveun as Un, uvemult as Mult from est join app on estappcod=appcod and appsigla='RE' join "
    "pro on estprocod=procod join marcas on promarcascod=marcascod join uve on "
    "estprocod=uveprocod and uvetipo='P' where prodes like :0 order by prodes ");

// A value typed or shown "#,##0.00" (thousands dots allowed); 0 when it is not a number.
double ValorEditTroca(const TEdit *edit)
{
    // Dots go before the conversion, so "1.234,50" is read as "1234,50" and a typed "1.5" counts
    // as 15. Empty text gives 0, which IncluiItemTroca takes as a value not informed.
    QString texto = edit->Text().trimmed();
    texto.remove(u'.');
    return StrToFloatDef(texto, 0);
}

// A `largura` of 0 sets no maximum width, which lets the edit take the room its layout gives it.
TEdit *EditTrocaItem(QWidget *pai, const char *nome, bool somenteLeitura, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetReadOnly(somenteLeitura);
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

} // namespace

// Builds the table first, then the controls, and connects the handlers last, because they use the
// edits and QueryItens. No row exists until IncluiItemTroca adds one.
TFormCestaTrocaItem::TFormCestaTrocaItem(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormCestaTrocaItem"));
    SetCaption(QStringLiteral("Alterar Item"));
    SetKeyPreview(true);
    resize(760, 520);

    QueryItens = new TMemTable(this);
    QueryItens->setObjectName(QStringLiteral("QueryItens"));
    QueryItens->AddField(QStringLiteral("codigo"), ftInteger);
    QueryItens->AddField(QStringLiteral("prodes"), ftString, 254);
    QueryItens->AddField(QStringLiteral("uvedes"), ftString, 254);
    // The four numeric columns share one display format, which affects how the grid shows them and
    // not the stored value.
    for (const char *campo : {"valortab", "valorven", "qtde", "total"})
        QueryItens->AddField(QString::fromLatin1(campo), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The table stays open while the dialog lives, so that Locate, Append and RecordCount can be
    // used at any time. Only giving up with Esc closes it, and reopens it at once.
    QueryItens->Open();
    DsItens = new TDataSource(this);
    DsItens->setObjectName(QStringLiteral("DsItens"));
    DsItens->SetDataSet(QueryItens);

    auto *v = new QVBoxLayout(this);
    PanelTitulo = CriaPainelTitulo(this, Titulo);
    v->addWidget(PanelTitulo);

    GroupBoxTrocado = new TGroupBox(this);
    GroupBoxTrocado->SetName(QStringLiteral("GroupBoxTrocado"));
    GroupBoxTrocado->SetCaption(QStringLiteral("Produto a ser trocado"));
    auto *gt = new QGridLayout(GroupBoxTrocado);
    EditTrocaCodigo = EditTrocaItem(GroupBoxTrocado, "EditTrocaCodigo", true, 70);
    EditTrocaDes = EditTrocaItem(GroupBoxTrocado, "EditTrocaDes", true, 0);
    EditTrocaEmb = EditTrocaItem(GroupBoxTrocado, "EditTrocaEmb", true, 140);
    EditTrocaVlVen = EditTrocaItem(GroupBoxTrocado, "EditTrocaVlVen", true, 90);
    EditTrocaQtde = EditTrocaItem(GroupBoxTrocado, "EditTrocaQtde", true, 90);
    EditTrocaTotal = EditTrocaItem(GroupBoxTrocado, "EditTrocaTotal", true, 90);
    EditTrocaVlTab = EditTrocaItem(GroupBoxTrocado, "EditTrocaVlTab", true, 90);
    int coluna = 0;
    for (const auto &[titulo, edit] :
         std::initializer_list<std::tuple<const char *, TEdit *>>{{"Código", EditTrocaCodigo},
                                                                  {"Descrição", EditTrocaDes},
                                                                  {"Embalagem", EditTrocaEmb},
                                                                  {"Valor Ven", EditTrocaVlVen},
                                                                  {"Qtde", EditTrocaQtde},
                                                                  {"Total", EditTrocaTotal},
                                                                  {"Valor Tab", EditTrocaVlTab}}) {
        gt->addWidget(new TLabel(QString::fromUtf8(titulo), GroupBoxTrocado), 0, coluna);
        gt->addWidget(edit, 1, coluna++);
    }
    v->addWidget(GroupBoxTrocado);

    GroupBoxItens = new TGroupBox(this);
    GroupBoxItens->SetName(QStringLiteral("GroupBoxItens"));
    GroupBoxItens->SetCaption(QStringLiteral("Itens da Cesta Básica"));
    auto *vi = new QVBoxLayout(GroupBoxItens);
    auto *ge = new QGridLayout;
    EditProCod = EditTrocaItem(GroupBoxItens, "EditProCod", false, 80);
    bbPro = new TSpeedButton(GroupBoxItens);
    bbPro->setObjectName(QStringLiteral("bbPro"));
    bbPro->SetCaption(QStringLiteral("..."));
    EditProDes = CriaEditDescricao(GroupBoxItens, QStringLiteral("EditProDes"));
    EditEmbalagem = CriaEditDescricao(GroupBoxItens, QStringLiteral("EditEmbalagem"));
    EditQtde = EditTrocaItem(GroupBoxItens, "EditQtde", false, 90);
    EditVlVen = EditTrocaItem(GroupBoxItens, "EditVlVen", false, 90);
    // The total is read-only because CalculaTotalItem derives it from the sale value and the
    // quantity; the table price beside it comes from BuscaValorTabela.
    EditTotal = EditTrocaItem(GroupBoxItens, "EditTotal", true, 90);
    EditVlTab = EditTrocaItem(GroupBoxItens, "EditVlTab", true, 90);
    ge->addWidget(new TLabel(QStringLiteral("Produto"), GroupBoxItens), 0, 0);
    auto *hp = new QHBoxLayout;
    hp->addWidget(EditProCod);
    hp->addWidget(bbPro);
    hp->addWidget(EditProDes, 1);
    ge->addLayout(hp, 1, 0);
    // Numbering restarts at 1 because column 0 holds the nested row with the code, its search
    // button and the description.
    coluna = 1;
    for (const auto &[titulo, edit] :
         std::initializer_list<std::tuple<const char *, TEdit *>>{{"Embalagem", EditEmbalagem},
                                                                  {"Valor Ven", EditVlVen},
                                                                  {"Qtde", EditQtde},
                                                                  {"Total", EditTotal},
                                                                  {"Valor Tab", EditVlTab}}) {
        ge->addWidget(new TLabel(QString::fromUtf8(titulo), GroupBoxItens), 0, coluna);
        ge->addWidget(edit, 1, coluna++);
    }
    vi->addLayout(ge);
    DBGridItens = new TDBGrid(GroupBoxItens);
    DBGridItens->SetName(QStringLiteral("DBGridItens"));
    DBGridItens->SetDataSource(DsItens);
    DBGridItens->SetReadOnly(true);
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"codigo", "Código", 60},
             {"prodes", "Produto", 240},
             {"uvedes", "Embalagem", 110},
             {"valortab", "Vl. Tab", 70},
             {"valorven", "Vl Ven", 70},
             {"qtde", "Qtde", 60},
             {"total", "Total", 80}})
        AdicionaColuna(DBGridItens, campo, QString::fromUtf8(titulo))->SetWidth(largura);
    vi->addWidget(DBGridItens, 1);
    auto *hr = new QHBoxLayout;
    hr->addWidget(new TLabel(QStringLiteral("Núm.Itens"), GroupBoxItens));
    EditNumItens = EditTrocaItem(GroupBoxItens, "EditNumItens", true, 60);
    hr->addWidget(EditNumItens);
    hr->addWidget(new TLabel(QStringLiteral("Valor"), GroupBoxItens));
    EditValor = EditTrocaItem(GroupBoxItens, "EditValor", true, 100);
    // EditValor is the accumulator itself and not a copy of one, so it needs a formatted zero
    // before the first line is added.
    EditValor->SetText(FormataValor(0));
    hr->addWidget(EditValor);
    hr->addStretch(1);
    bbFinalizar = new TBitBtn(GroupBoxItens);
    bbFinalizar->setObjectName(QStringLiteral("bbFinalizar"));
    bbFinalizar->SetCaption(QStringLiteral("Finalizar Troca"));
    hr->addWidget(bbFinalizar);
    vi->addLayout(hr);
    v->addWidget(GroupBoxItens, 1);
    // Shows the count of the still empty table; it needs both QueryItens and EditNumItens to exist
    // already.
    CalcularSumario();

    OnKeyDown = {this, &TFormCestaTrocaItem::FormKeyDown};
    EditProCod->OnExit = {this, &TFormCestaTrocaItem::EditProCodExit};
    // Enter acts as Tab, and leaving the field is what triggers the lookup in EditProCodExit. The
    // comma is dropped after the numeric filter because a product code is an integer.
    EditProCod->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                  if (key == QChar(u'\r')) {
                                      EnterComoTab(this, key);
                                      return;
                                  }
                                  FiltraTeclaNumerica(key);
                                  if (key == QChar(u','))
                                      key = QChar();
                              }};
    bbPro->OnClick = {this, &TFormCestaTrocaItem::bbProClick};
    // Enter here records the line instead of moving on, so the key is cleared before
    // IncluiItemTroca moves the focus itself.
    EditQtde->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                if (key == QChar(u'\r')) {
                                    key = QChar();
                                    IncluiItemTroca();
                                    return;
                                }
                                FiltraTeclaNumerica(key);
                            }};
    EditVlVen->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                 if (key == QChar(u'\r')) {
                                     EnterComoTab(this, key);
                                     return;
                                 }
                                 FiltraTeclaNumerica(key);
                             }};
    // The total is refreshed on key up, when the edit already contains the character just typed;
    // on key press it would lag one character behind.
    for (TEdit *e : {EditQtde, EditVlVen})
        e->OnKeyUp = {this, [this](QObject *, int &, TShiftState) { CalculaTotalItem(); }};
    DBGridItens->OnDblClick = {this, [this](QObject *) {
                                   if (QueryItens->IsEmpty())
                                       return;
                                   // Forgetting the last code makes the next exit from EditProCod
                                   // look the product up even if it is the same one. That lookup
                                   // finds the existing row, and CopiaItem then asks what to do
                                   // with it.
                                   ultimoCodigo_.clear();
                                   CarregaRegistroGridEdits(DsItens, {EditProCod}, true,
                                                            {QStringLiteral("codigo")});
                               }};
    bbFinalizar->OnClick = {this, &TFormCestaTrocaItem::bbFinalizarClick};
}

TFormCestaTrocaItem::~TFormCestaTrocaItem() = default;

// Must run before the user finishes, since EditTrocaTotal is the target that bbFinalizarClick
// compares against. The total is computed here from quantity and sale value, not received: 2 at
// 15.50 gives 31.00. It goes through the same FormataValor as EditValor, which is what makes the
// two texts comparable.
void TFormCestaTrocaItem::CarregaItemTroca(int codigo, const QString &descricao,
                                           const QString &embalagem, double valorTabela,
                                           double valorVenda, double qtde)
{
    EditTrocaCodigo->SetText(QString::number(codigo));
    EditTrocaDes->SetText(descricao);
    EditTrocaEmb->SetText(embalagem);
    EditTrocaVlTab->SetText(FormataValor(valorTabela));
    EditTrocaVlVen->SetText(FormataValor(valorVenda));
    EditTrocaQtde->SetText(FormataValor(qtde));
    EditTrocaTotal->SetText(FormataValor(qtde * valorVenda));
}

// Empties the entry edits for the next product and leaves the rows and the running value alone.
// The remembered code is cleared too; otherwise typing the same product again would be skipped by
// EditProCodExit and its description would stay blank.
void TFormCestaTrocaItem::LimpaEntradaTroca()
{
    for (TEdit *e :
         {EditProCod, EditProDes, EditEmbalagem, EditQtde, EditVlVen, EditTotal, EditVlTab})
        e->Clear();
    ultimoCodigo_.clear();
}

// Looks up the typed product, then offers any row it already has, then fetches its table price. An
// empty code clears the description and packaging but keeps the quantity and values typed so far.
void TFormCestaTrocaItem::EditProCodExit(QObject *)
{
    // Opening the listing can take the focus from this field; without this test that exit would
    // start a second lookup underneath it.
    if (ListagemAberta)
        return;
    const QString codigo = EditProCod->Text().trimmed();
    if (codigo.isEmpty()) {
        EditProDes->Clear();
        EditEmbalagem->Clear();
        ultimoCodigo_.clear();
        return;
    }
    // An unchanged code is left alone, so moving back through the field neither asks about an
    // existing row again nor overwrites what was loaded.
    if (codigo == ultimoCodigo_)
        return;
    if (!BuscaPorCodigo(nullptr, EditProCod, {EditProDes, EditEmbalagem}, true, false, bbPro,
                        SQLListaItemTroca, SQLCodigoItemTroca))
        return;
    // Remembered only after a successful lookup, and read back from the field so that it matches
    // what the field now holds.
    ultimoCodigo_ = EditProCod->Text().trimmed();
    // CopiaItem may empty EditProCod, in which case BuscaValorTabela finds no code and returns.
    // When the user chose to alter the row, the price fetched afterwards replaces the table price
    // copied from it.
    CopiaItem();
    BuscaValorTabela();
}

void TFormCestaTrocaItem::bbProClick(QObject *)
{
    if (!MostraListagem(nullptr, {EditProCod}, true, false, true, SQLListaItemTroca,
                        {EditProDes, EditEmbalagem}))
        return;
    // Recording the chosen code here keeps the later exit from EditProCod from looking the same
    // product up again.
    ultimoCodigo_ = EditProCod->Text().trimmed();
    BuscaValorTabela();
}

// When the product already has a row, asks whether to alter or exclude it. Altering copies the row
// into the edits and leaves it in the table, where IncluiItemTroca later overwrites it; excluding
// removes it. Any other answer just clears the entry. Locate leaves the table on the row found,
// and the reads and the Delete below depend on that position.
void TFormCestaTrocaItem::CopiaItem()
{
    const int codigo = EditProCod->Text().trimmed().toInt();
    if (codigo <= 0 || !QueryItens->Locate(QStringLiteral("codigo"), codigo))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        EditProDes->SetText(QueryItens->FieldByName(QStringLiteral("prodes")).AsString());
        EditEmbalagem->SetText(QueryItens->FieldByName(QStringLiteral("uvedes")).AsString());
        EditQtde->SetText(FormataValor(QueryItens->FieldByName(QStringLiteral("qtde")).AsFloat()));
        EditVlVen->SetText(
            FormataValor(QueryItens->FieldByName(QStringLiteral("valorven")).AsFloat()));
        EditVlTab->SetText(
            FormataValor(QueryItens->FieldByName(QStringLiteral("valortab")).AsFloat()));
        CalculaTotalItem();
        // The quantity gets the focus because Enter there is what records the altered line.
        if (EditQtde->CanFocus())
            EditQtde->SetFocus();
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The row's total has to be subtracted before Delete, while the row can still be read:
        // 80.00 less a row of 30.00 leaves 50.00.
        EditValor->SetText(
            FormataValor(ValorEditTroca(EditValor) -
                         QueryItens->FieldByName(QStringLiteral("total")).AsFloat()));
        QueryItens->Delete();
        CalcularSumario();
    }
    LimpaEntradaTroca();
}

// Asks the database for the price of the product in the entry, using the price arguments the
// caller set on the form. The array follows the placeholders: company for :0, the five arguments
// of f_preco for :1 to :5, and the product for :6, so the order of both must change together. The
// result fills EditVlTab alone; the sale value remains for the user to type.
void TFormCestaTrocaItem::BuscaValorTabela()
{
    const int codigo = EditProCod->Text().trimmed().toInt();
    if (codigo <= 0)
        return;
    // Every value of the price function is bound.
    const Variant valor = RetornaValorSQL(
        QStringLiteral("select fprvlven from pro join est on procod = estprocod and "
                       "estempparcod = :0 join uve on procod = uveprocod and uvedispven = 'S' "
                       "and uvetipo = 'P' join f_preco(:1,:2,:3,:4,:5) on procod=fprprocod and "
                       "uvecod=fprembcod where procod=:6 order by prodes"),
        VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(Livro), RetornaFuncionarioUsuario(),
                    Variant(Cliente), Variant(Plano), Variant(TipoCobranca), Variant(codigo)}));
    EditVlTab->SetText(FormataValor(valor.AsFloat()));
}

// Missing or unreadable values count as 0, so a half-filled entry shows a zero total. The text
// written here is also what IncluiItemTroca stores.
void TFormCestaTrocaItem::CalculaTotalItem()
{
    EditTotal->SetText(FormataValor(ValorEditTroca(EditVlVen) * ValorEditTroca(EditQtde)));
}

// Checks the entry, then writes it as a new row or over the row with the same product, so a
// product has at most one row. The running value, the count and the entry edits are brought up to
// date afterwards, in that order.
void TFormCestaTrocaItem::IncluiItemTroca()
{
    const int codigo = EditProCod->Text().trimmed().toInt();
    // Returns nothing, so each check below can warn, move the focus to the edit at fault and leave
    // the method in one statement.
    const auto recusa = [](const QString &mensagem, TEdit *foco) {
        MostraMensagem(mensagem, MENS_ADVERTENCIA);
        if (foco->CanFocus())
            foco->SetFocus();
    };
    if (codigo <= 0)
        return recusa(QStringLiteral("Informe o produto"), EditProCod);
    const double qtde = ValorEditTroca(EditQtde);
    if (qtde == 0)
        return recusa(QStringLiteral("Informe a Qtde que compoe o produto"), EditQtde);
    const double valorVenda = ValorEditTroca(EditVlVen);
    if (valorVenda == 0)
        return recusa(QStringLiteral("Informe o Valor que compoe o produto"), EditVlVen);
    // Computed again because the total otherwise follows key up events, which a value changed in
    // another way, such as a paste by mouse, does not raise.
    CalculaTotalItem();
    double valor = ValorEditTroca(EditValor);
    // An existing row gives back its old total before the new one is added: with 50.00 running,
    // replacing a row of 20.00 by one of 30.00 gives 50 - 20 + 30 = 60.00.
    if (QueryItens->Locate(QStringLiteral("codigo"), codigo)) {
        valor -= QueryItens->FieldByName(QStringLiteral("total")).AsFloat();
        QueryItens->Edit();
    } else {
        QueryItens->Append();
    }
    // Taken from the formatted text and not from the raw product, so the row stores the rounded
    // amount the user sees: 3 at 0.333 is stored as 1.00, not 0.999. The running value is thus a
    // sum of displayed totals.
    const double total = ValorEditTroca(EditTotal);
    QueryItens->FieldByName(QStringLiteral("codigo")).SetAsInteger(codigo);
    QueryItens->FieldByName(QStringLiteral("prodes")).SetAsString(EditProDes->Text());
    QueryItens->FieldByName(QStringLiteral("uvedes")).SetAsString(EditEmbalagem->Text());
    QueryItens->FieldByName(QStringLiteral("qtde")).SetAsFloat(qtde);
    QueryItens->FieldByName(QStringLiteral("valortab")).SetAsFloat(ValorEditTroca(EditVlTab));
    QueryItens->FieldByName(QStringLiteral("valorven")).SetAsFloat(valorVenda);
    QueryItens->FieldByName(QStringLiteral("total")).SetAsFloat(total);
    QueryItens->Post();
    // Uses the local sum, which already excludes the old total of a replaced row.
    EditValor->SetText(FormataValor(valor + total));
    CalcularSumario();
    LimpaEntradaTroca();
    if (EditProCod->CanFocus())
        EditProCod->SetFocus();
}

// Refreshes the number of rows only. The value is not summed again from the table, so code that
// changes QueryItens must adjust EditValor as well as call this.
void TFormCestaTrocaItem::CalcularSumario()
{
    EditNumItens->SetText(FormatFloat(QStringLiteral("#,##0"), QueryItens->RecordCount()));
}

void TFormCestaTrocaItem::bbFinalizarClick(QObject *)
{
    // Both totals as shown, with two decimals.
    const double valor = ValorEditTroca(EditValor);
    // With no rows the value reads as zero, and this test stops an empty exchange from matching an
    // original item whose own total is zero.
    if (!(valor > 0)) {
        MostraMensagem(QStringLiteral("O valor total tem que ser maior que zero."),
                       MENS_ADVERTENCIA);
        return;
    }
    // Comparing the formatted texts avoids binary fractions: sums such as 0.1 + 0.2 differ from
    // 0.3 as doubles but show the same two decimals.
    if (EditValor->Text() != EditTrocaTotal->Text()) {
        MostraMensagem(
            QStringLiteral("O valor total lançado é diferente do valor total do item original."),
            MENS_ADVERTENCIA);
        return;
    }
    // Set together with the modal result, so the flag is true only after both checks have passed.
    Finalizado = true;
    SetModalResult(mrOk);
}

// F1 goes to the shared key routine. Esc closes the dialog at once when there are no rows; with
// rows it asks first, and a confirmed answer empties the dialog but keeps it open.
void TFormCestaTrocaItem::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_F1) {
        key = 0;
        TrataTeclasFormulario(DsItens, VK_F1, 0, nullptr, this);
        return;
    }
    if (key != VK_ESCAPE)
        return;
    // The key is cleared in every Esc case, including a declined confirmation, so that it is not
    // handled again after this method.
    key = 0;
    if (QueryItens->IsEmpty()) {
        Finalizado = false;
        SetModalResult(mrCancel);
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // The lines are dropped with their total: "Finalizar Troca" then refuses, and a second Esc
    // closes the dialog without touching the item being replaced.
    if (QueryItens->EmEdicao())
        QueryItens->Cancel();
    QueryItens->Close();
    QueryItens->Open();
    // The accumulator has to be reset by hand because emptying the table does not touch it; a
    // leftover value would be added to the next lines.
    EditValor->SetText(FormataValor(0));
    CalcularSumario();
    LimpaEntradaTroca();
}
