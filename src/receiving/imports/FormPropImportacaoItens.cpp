// The proposal screen's product panel with its calculations, the items, and the expenses page.
#include "receiving/imports/FormPropImportacao.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "products/FormPro.h"
#include "receiving/TelasEntrada.h"
#include "receiving/imports/CalculoPropImportacao.h"
#include "receiving/imports/ControlesDesligados.h"
#include "receiving/imports/DMPropImportacao.h"
#include "receiving/imports/FormIncluiItemImportacao.h"
#include "receiving/imports/ItemImportacao.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace importacao;

namespace {

// Two decimals and no thousands separator, the default for what the panel's calculations write.
// The editors are the working storage, so the next calculation reads the rounded text back: an
// amount of 10.456 goes on as 10.46.
const QString Formato2Proposta = QStringLiteral("#0.00");
// The same two decimals with a thousands separator, used for the storage value, the expense
// editors and the expense total.
const QString FormatoMilProposta = QStringLiteral("#,##0.00");

// Reads the number from the editor's text on each call. No copy of the amount is kept beside the
// editor, so a value typed by the clerk and one written by a calculation count alike.
double ValorEditor(const TEdit *e)
{
    return ExtraiValor(e->Text());
}

void EscreveEditor(TEdit *e, double valor, const QString &formato = Formato2Proposta)
{
    e->SetText(FormatFloat(formato, valor));
}

// The value editors of the panel and the item column each one is stored in.
using TEditorItemProposta = TEdit *TFormPropImportacao::*;
// GravaItem stores through this table and VerificaItemExistente loads through it, so a pair added
// here is both saved and brought back. The entries are pointers to members because the editors
// themselves exist only once MontaPainelProduto has run. Quantity, multiplier, unit value and
// period are missing on purpose: those two methods treat them one by one, with other formats or
// types.
constexpr std::pair<TEditorItemProposta, const char *> ValoresItemProposta[] = {
    {&TFormPropImportacao::EditValor, "piivl"},
    {&TFormPropImportacao::EditVlTaxaForn, "piitaxaforn"},
    {&TFormPropImportacao::EditVlFrete, "piivlfrete"},
    {&TFormPropImportacao::EditAliqMariMerc, "piialiqfrete"},
    {&TFormPropImportacao::EditVlMarMerc, "piivlmarinhamerc"},
    {&TFormPropImportacao::EditAliqII, "piiimpaliqii"},
    {&TFormPropImportacao::EditBCII, "piiimpbcii"},
    {&TFormPropImportacao::EditVlII, "piiimpvlii"},
    {&TFormPropImportacao::EditAliqIPI, "piialiqipi"},
    {&TFormPropImportacao::EditBCIPI, "piibcipi"},
    {&TFormPropImportacao::EditVLIPI, "piivlipi"},
    {&TFormPropImportacao::EditDIVlSiscomex, "piiimpvlsiscomex"},
    {&TFormPropImportacao::EditAliqPis, "piialiqpis"},
    {&TFormPropImportacao::EditBCPis, "piibcpis"},
    {&TFormPropImportacao::EditVlPis, "piivlpis"},
    {&TFormPropImportacao::EditAliqCofins, "piialiqcofins"},
    {&TFormPropImportacao::EditBCCofins, "piibccofins"},
    {&TFormPropImportacao::EditVlCofins, "piivlcofins"},
    {&TFormPropImportacao::EditVlIsento, "piivlisento"},
    {&TFormPropImportacao::EditVlOutros, "piivloutros"},
    {&TFormPropImportacao::EditDespNRat, "piivldespnrat"},
    {&TFormPropImportacao::EditOutrasDesp, "piivloutrasdesp"},
    {&TFormPropImportacao::EditAliqICMS, "piialiqicms"},
    {&TFormPropImportacao::EditBCICMS, "piibcicms"},
    {&TFormPropImportacao::EditVLICMS, "piivlicms"},
    {&TFormPropImportacao::EditTaxaDest, "piitaxadestbrl"},
    {&TFormPropImportacao::EditAssTec, "piiasstecnica"},
    {&TFormPropImportacao::EditFretePorto, "piivlfreteporto"},
    {&TFormPropImportacao::EditFreteCliente, "piivlfretecliente"},
    {&TFormPropImportacao::EditTaxaBancaria, "piitaxabancaria"},
    {&TFormPropImportacao::EditVlArmazenagem, "piivlarmazenagem"}};

// The captioned value editors, row by row, in the order the clerk moves along them.
struct TEditorPainelProposta
{
    // A pointer to the form's member, so that the building loop can store the editor it has just
    // created in the right field.
    TEditorItemProposta Editor;
    const char *Nome, *Rotulo;
};
// The order matters beyond the looks, since the calculations hang on entering and leaving the
// editors: "BC. IPI" reads "Vl. II", the ICMS reads the taxes of the rows above it, and the
// storage reads the period just before it. An editor moved ahead of one it reads would calculate
// with a value not yet filled in.
const std::initializer_list<TEditorPainelProposta> LinhasPainelProposta[] = {
    {{&TFormPropImportacao::EditQtde, "EditQtde", "Qtde."},
     {&TFormPropImportacao::EditMult, "EditMult", "Mult."},
     {&TFormPropImportacao::EditValorUnit, "EditValorUnit", "Vl. Unit"},
     {&TFormPropImportacao::EditValor, "EditValor", "Vl. Total"},
     {&TFormPropImportacao::EditVlTaxaForn, "EditVlTaxaForn", "Taxa Fornecedor"},
     {&TFormPropImportacao::EditVlFrete, "EditVlFrete", "Frete"},
     {&TFormPropImportacao::EditAliqMariMerc, "EditAliqMariMerc", "Alíq M.C."},
     {&TFormPropImportacao::EditVlMarMerc, "EditVlMarMerc", "Marinha Merc."}},
    {{&TFormPropImportacao::EditAliqII, "EditAliqII", "Alíq. II"},
     {&TFormPropImportacao::EditBCII, "EditBCII", "BC. II"},
     {&TFormPropImportacao::EditVlII, "EditVlII", "Vl. II"},
     {&TFormPropImportacao::EditAliqIPI, "EditAliqIPI", "Alíq. IPI"},
     {&TFormPropImportacao::EditBCIPI, "EditBCIPI", "BC. IPI"},
     {&TFormPropImportacao::EditVLIPI, "EditVLIPI", "Vl. IPI"},
     {&TFormPropImportacao::EditDIVlSiscomex, "EditDIVlSiscomex", "Valor SISCOMEX"}},
    {{&TFormPropImportacao::EditAliqPis, "EditAliqPis", "Alíq. Pis"},
     {&TFormPropImportacao::EditBCPis, "EditBCPis", "BC. Pis"},
     {&TFormPropImportacao::EditVlPis, "EditVlPis", "Vl. Pis"},
     {&TFormPropImportacao::EditAliqCofins, "EditAliqCofins", "Alíq. Cofins"},
     {&TFormPropImportacao::EditBCCofins, "EditBCCofins", "BC. Cofins"},
     {&TFormPropImportacao::EditVlCofins, "EditVlCofins", "Vl. Cofins"},
     {&TFormPropImportacao::EditVlIsento, "EditVlIsento", "Isento"},
     {&TFormPropImportacao::EditVlOutros, "EditVlOutros", "Vl. Outros"},
     {&TFormPropImportacao::EditDespNRat, "EditDespNRat", "Desp. Não Rateadas"},
     {&TFormPropImportacao::EditOutrasDesp, "EditOutrasDesp", "Outras Desp."}},
    {{&TFormPropImportacao::EditAliqICMS, "EditAliqICMS", "Alíq. ICMS"},
     {&TFormPropImportacao::EditBCICMS, "EditBCICMS", "BC. ICMS"},
     {&TFormPropImportacao::EditVLICMS, "EditVLICMS", "Vl. ICMS"},
     {&TFormPropImportacao::EditTaxaDest, "EditTaxaDest", "Taxa Dest. BRL"},
     {&TFormPropImportacao::EditAssTec, "EditAssTec", "Ass. Tecnica"},
     {&TFormPropImportacao::EditFretePorto, "EditFretePorto", "Frete porto"},
     {&TFormPropImportacao::EditFreteCliente, "EditFreteCliente", "Frete cliente"},
     {&TFormPropImportacao::EditTaxaBancaria, "EditTaxaBancaria", "Taxa Bancaria"},
     {&TFormPropImportacao::EditPeriodo, "EditPeriodo", "Periodo"},
     {&TFormPropImportacao::EditVlArmazenagem, "EditVlArmazenagem", "Vl. Armazenagem"}}};

} // namespace

// --- Layout ----------------------------------------------------------------------------------

void TFormPropImportacao::MontaPainelProduto(QWidget *pagina)
{
    using entrada::NovoEdit;
    using entrada::Rotulo;
    // The editors of the product must be descendants of this panel: PanelProdutoExit finds them by
    // searching its children, and an editor parented elsewhere would keep the previous item's
    // text.
    PanelProduto = new TPanel(pagina);
    PanelProduto->setObjectName(QStringLiteral("PanelProduto"));
    QWidget *p = PanelProduto;
    auto *v = new QVBoxLayout(p);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(1);
    Edit10 = NovoEdit(p, "Edit10", 70);
    bbPro = NovoBotaoLista(p, "bbPro", QStringLiteral("Listagem de Produtos"));
    bbPro->SetCaption(QStringLiteral("Pro."));
    bbseta = new TSpeedButton(p);
    bbseta->setObjectName(QStringLiteral("bbseta"));
    bbseta->SetCaption(QStringLiteral(">"));
    sbaddpro = new TSpeedButton(p);
    sbaddpro->setObjectName(QStringLiteral("sbaddpro"));
    sbaddpro->SetCaption(QStringLiteral("+"));
    sbaddpro->SetHint(QStringLiteral("Cadastro de Produtos"));
    EditProDes = NovaDescricao(p, "EditProDes");
    EditUveDes = NovaDescricao(p, "EditUveDes");
    EditUN = NovaDescricao(p, "EditUN");
    EditUN->setFixedWidth(40);
    EditUveCod = NovoEdit(p, "EditUveCod", 50);
    EditNFISeq = NovoEdit(p, "EditNFISeq", 40);
    EditProRef = NovoEdit(p, "EditProRef", 70);
    // Never shown, but still working storage: the packaging code is half of the item's key, and
    // the reference is saved with the row. They are cleared with the rest of the panel.
    for (TEdit *e : {EditUveCod, EditNFISeq, EditProRef})
        e->setVisible(false);
    v->addLayout(LinhaControles({Rotulo(p, QStringLiteral("Produto")), Edit10, bbPro, bbseta,
                                 EditProDes, EditUveDes, EditUN, sbaddpro}));
    // Created ahead of the loop, which places each of these two buttons beside its editor while
    // laying out the rows.
    bbOrigemFrete = new TSpeedButton(p);
    bbOrigemFrete->setObjectName(QStringLiteral("bbOrigemFrete"));
    bbOrigemFrete->SetCaption(QStringLiteral("?"));
    bbOrigemFrete->SetHint(QStringLiteral("Origem do valor do frete"));
    bbSiscomex = new TSpeedButton(p);
    bbSiscomex->setObjectName(QStringLiteral("bbSiscomex"));
    bbSiscomex->SetCaption(QStringLiteral("?"));
    bbSiscomex->SetHint(QStringLiteral("Tabela do SISCOMEX"));
    for (const auto &linha : LinhasPainelProposta) {
        auto *grade = new QGridLayout;
        grade->setVerticalSpacing(0);
        int coluna = 0;
        for (const TEditorPainelProposta &e : linha) {
            TEdit *editor = NovoEdit(p, e.Nome, 78);
            // Fills the form's field for this editor. It has to come before the comparison with
            // EditVlFrete below, which would otherwise look at a field that is still null.
            this->*e.Editor = editor;
            grade->addWidget(Rotulo(p, QString::fromUtf8(e.Rotulo)), 0, coluna);
            // These two editors share their grid cell with a "?" button that explains the amount.
            // The nested layout takes one column, so the captions above stay aligned.
            if (editor->objectName() == QLatin1String("EditVlFrete") ||
                editor->objectName() == QLatin1String("EditDIVlSiscomex")) {
                auto *h = new QHBoxLayout;
                h->setSpacing(0);
                h->addWidget(editor);
                h->addWidget(editor == EditVlFrete ? bbOrigemFrete : bbSiscomex);
                grade->addLayout(h, 1, coluna++);
            } else
                grade->addWidget(editor, 1, coluna++);
        }
        // The empty column after the last editor takes the spare width, which keeps the editors of
        // rows of different lengths packed to the left.
        grade->setColumnStretch(coluna, 1);
        v->addLayout(grade);
    }

    // The handlers are attached only now because the value editors are null until the loop above
    // has created them.
    Edit10->OnEnter = {this, &TFormPropImportacao::Edit10Enter};
    Edit10->OnChange = {this, &TFormPropImportacao::Edit10Change};
    Edit10->OnKeyPress = {this, &TFormPropImportacao::Edit10KeyPress};
    Edit10->OnExit = {this, &TFormPropImportacao::Edit10Exit};
    bbPro->OnClick = {this, &TFormPropImportacao::bbProClick};
    bbseta->OnClick = {this, &TFormPropImportacao::bbsetaClick};
    sbaddpro->OnClick = {this, &TFormPropImportacao::sbaddproClick};
    bbOrigemFrete->OnClick = {this, &TFormPropImportacao::bbOrigemFreteClick};
    bbSiscomex->OnClick = {this, &TFormPropImportacao::bbSiscomexClick};
    PanelProduto->OnExit = {this, &TFormPropImportacao::PanelProdutoExit};
    EditValorUnit->OnExit = {this, &TFormPropImportacao::EditValorUnitExit};
    EditVlFrete->OnEnter = {this, &TFormPropImportacao::EditVlFreteEnter};
    EditVlFrete->OnExit = {this, &TFormPropImportacao::EditVlFreteExit};
    EditAliqMariMerc->OnExit = {this, &TFormPropImportacao::EditAliqMariMercExit};
    EditBCII->OnExit = {this, &TFormPropImportacao::EditBCIIExit};
    EditBCIPI->OnEnter = {this, &TFormPropImportacao::EditBCIPIEnter};
    EditBCIPI->OnExit = {this, &TFormPropImportacao::EditBCIPIExit};
    EditDIVlSiscomex->OnEnter = {this, &TFormPropImportacao::EditDIVlSiscomexEnter};
    // Rate and base share one handler, so leaving either of them works the tax out again. The same
    // holds for COFINS and ICMS below.
    for (TEdit *e : {EditAliqPis, EditBCPis})
        e->OnExit = {this, &TFormPropImportacao::EditPisExit};
    for (TEdit *e : {EditAliqCofins, EditBCCofins})
        e->OnExit = {this, &TFormPropImportacao::EditCofinsExit};
    for (TEdit *e : {EditAliqICMS, EditBCICMS})
        e->OnExit = {this, &TFormPropImportacao::EditICMSExit};
    EditVlArmazenagem->OnEnter = {this, &TFormPropImportacao::EditVlArmazenagemEnter};
    // Enter on the last editor of the panel records the item. The key is emptied first, so that it
    // is not handled again as an ordinary Enter after the item has been written and the panel
    // cleared.
    EditVlArmazenagem->OnKeyPress = [this](QObject *, QChar &key) {
        if (key != QChar(13))
            return;
        key = QChar();
        IncluiItem();
    };
    // Every editor of the rows takes decimals only. The product code is outside the table and
    // keeps its own key handling in Edit10KeyPress.
    for (const auto &linha : LinhasPainelProposta)
        for (const TEditorPainelProposta &e : linha)
            TCompCtrl::Cria(this->*e.Editor)->AceitarDecimal();
}

// Needs dm_ to exist already, because the grid is bound to its expense data source while it is
// being built.
void TFormPropImportacao::MontaDespesas(QWidget *p)
{
    using entrada::NovoEdit;
    using entrada::Rotulo;
    auto *v = new QVBoxLayout(p);
    Panel5 = new TPanel(p);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    EditTopCod = NovoEdit(Panel5, "EditTopCod", 60);
    bbTopCod = NovoBotaoLista(Panel5, "bbTopCod", QStringLiteral("Listagem de Tipos de Operação"));
    bbTopCod->SetEnabled(true);
    EditTopDes = NovaDescricao(Panel5, "EditTopDes");
    Edit1 = NovoEdit(Panel5, "Edit1", 80);
    Edit9 = NovoEdit(Panel5, "Edit9", 100);
    (new QVBoxLayout(Panel5))
        ->addLayout(LinhaControles({Rotulo(Panel5, QStringLiteral("Tipo de Operação")), EditTopCod,
                                    bbTopCod, EditTopDes, Rotulo(Panel5, QStringLiteral("Cambio")),
                                    Edit1, Rotulo(Panel5, QStringLiteral("Valor Total")), Edit9}));
    v->addWidget(Panel5);
    DBGrid1 = GradeColunas(p, "DBGrid1", dm_->DsPIOD,
                           {{"TopDes", "Tipo de Operação", 260},
                            {"piodvldolar", "Valor Cambio", 100},
                            {"piodvc", "Valor Total", 110}});
    // The rows change only through the editors above the grid, where the running total is kept in
    // step. A double click brings a row back to them.
    DBGrid1->SetReadOnly(true);
    DBGrid1->OnDblClick = {this, &TFormPropImportacao::DBGrid1DblClick};
    v->addWidget(DBGrid1, 1);
    lbTotalNFOD = new TLabel(p);
    lbTotalNFOD->setObjectName(QStringLiteral("lbTotalNFOD"));
    lbTotalNFOD->SetCaption(QStringLiteral("0,00"));
    v->addLayout(LinhaControles({Rotulo(p, QStringLiteral("Total Despesas: ")), lbTotalNFOD}));
    Edit9->OnEnter = {this, &TFormPropImportacao::Edit9Enter};
    // As in the product panel, Enter on the last editor records the row, and the key is consumed
    // before that.
    Edit9->OnKeyPress = [this](QObject *, QChar &key) {
        if (key != QChar(13))
            return;
        key = QChar();
        IncluiDespesas();
    };
    // Leaving the panel empties its editors, so an expense typed but not confirmed with Enter is
    // dropped.
    Panel5->OnExit = {this, &TFormPropImportacao::Panel5Exit};
    TCompCtrl::Cria(EditTopCod)->AceitarNumeros();
    for (TEdit *e : {Edit1, Edit9})
        TCompCtrl::Cria(e)->AceitarDecimal();
}

// --- Product panel ---------------------------------------------------------------------------

TEditoresProduto TFormPropImportacao::Editores() const
{
    // The editors are matched by position. All of them are TEdit pointers, so two swapped here
    // would still compile and send, say, the packaging code to the description.
    return {Edit10, EditUveCod, EditProDes, EditUveDes, EditUN, EditMult, EditProRef};
}

// Checks that the header holds what the item calculations read, before a product can be typed.
// Every proposal needs supplier, FOB rate and product value; a foreign supplier also needs the
// freight rate, fuel fee, PTAX and number of additions, which feed the freight, its exchange rate
// and the SISCOMEX amount. The first field that fails stops the check with an exception, which
// Edit10Enter shows.
void TFormPropImportacao::Panel10Enter(QObject *)
{
    if (!Editando())
        return;
    Validar::CampoPreenchidoMaiorQueZero(CampoPI("piparcod"),
                                         QStringLiteral("Selecione o Fornecedor"));
    Validar::CampoPreenchidoMaiorQueZero(CampoPI("pivldolar"),
                                         QStringLiteral("Informe o Cambio FOB."));
    Validar::CampoPreenchidoMaiorQueZero(CampoPI("pivlpro"),
                                         QStringLiteral("Informe o valor dos produtos."));
    // Only a foreign supplier brings in the import rates and fees, so for any other the check ends
    // here.
    if (!dm_->FornecedorEstrangeiro)
        return;
    Validar::CampoPreenchido(CampoPI("pivldolarfrete"), QStringLiteral("Informe o Cambio Frete."));
    Validar::CampoPreenchido(CampoPI("pitaxafuel"),
                             QStringLiteral("Informe o valor da taxa Fuel."));
    Validar::CampoPreenchido(CampoPI("piptax"), QStringLiteral("Informe o PTAX."));
    Validar::CampoPreenchido(CampoPI("piadicao"),
                             QStringLiteral("Informe a quantidade de adições da proposta."));
}

void TFormPropImportacao::Edit10Enter(QObject *sender)
{
    try {
        Panel10Enter(sender);
    } catch (const TExcecaoDataSet &e) {
        // The failure is shown against the header field, and the entry stops here: the code is not
        // registered and the editor is not highlighted.
        MostraExcecaoDataSet(e, PageControl1);
        return;
    }
    RegistraCodigoEntrada(sender, {EditProDes, EditUveCod});
    DestacaControle(sender);
}

void TFormPropImportacao::Edit10Change(QObject *sender)
{
    LimpaDescricoesCodigo(sender, {EditProDes, EditUveCod});
}

void TFormPropImportacao::Edit10KeyPress(QObject *sender, QChar &key)
{
    TeclaCodigoProduto(sender, key, bbPro);
}

void TFormPropImportacao::Edit10Exit(QObject *sender)
{
    // Done before the test for editing, so that the highlight goes away in any state of the
    // screen.
    RestauraCorControle(sender);
    if (!Editando())
        return;
    // The lookup is shared with other screens and gets this one's steps as callbacks; the empty
    // one is a step with nothing to do here. The check for an existing item comes before the
    // packaging is filled in, so PreencheEmbalagemItem works on what the check left: the new
    // product, the loaded row or a cleared panel.
    SaiCodigoProdutoItem(
        Editores(), [] {}, [this] { return BuscaProdutoPorCodigo(); },
        [this] {
            VerificaItemExistente();
            PreencheEmbalagem();
        });
}

bool TFormPropImportacao::BuscaProdutoPorCodigo()
{
    // The caption of bbPro is passed on as the search mode, the one that bbseta changes through
    // ProximoModoBusca. Altering the caption therefore alters the search and not just the button.
    return BuscaProdutoItem(Editores(), bbPro->Caption(), QStringLiteral("IM"),
                            Sessao.CodigoEmpresa, CampoPI("piparcod").AsInteger(), true);
}

void TFormPropImportacao::PreencheEmbalagem()
{
    PreencheEmbalagemItem(Editores(), Sessao.CodigoEmpresa, CampoPI("piparcod").AsInteger());
}

void TFormPropImportacao::bbProClick(QObject *)
{
    if (!Editando())
        return;
    // The first callback demands a supplier, because the listing is asked for that supplier's
    // code. The second repeats the steps of a typed code, so a product picked from the list and
    // one typed end in the same state.
    ListagemProdutoItem(
        Editores(), Sessao.CodigoEmpresa, CampoPI("piparcod").AsInteger(),
        [this] {
            Validar::CampoPreenchidoMaiorQueZero(CampoPI("piparcod"),
                                                 QStringLiteral("Selecione o Fornecedor"));
        },
        [this] {
            VerificaItemExistente();
            PreencheEmbalagem();
        });
}

void TFormPropImportacao::bbsetaClick(QObject *)
{
    ProximoModoBusca(bbPro);
}

void TFormPropImportacao::sbaddproClick(QObject *)
{
    MostraFormProCadastro();
}

// Besides being the panel's exit event, this is called directly by GravaItem and
// VerificaItemExistente to clear the panel once an item is written, deleted or given up.
void TFormPropImportacao::PanelProdutoExit(QObject *)
{
    // The search goes through all levels of children and also reaches the hidden editors, so no
    // packaging code of the previous item is left to form a key with the next product.
    for (QWidget *w : PanelProduto->findChildren<QWidget *>())
        if (auto *e = dynamic_cast<TCustomEdit *>(w))
            e->SetText(QString());
    // The lookup state is shared with other lookups. It is reset with the texts, so that the code
    // just cleared does not count as the current one.
    CodigoLookupAtual.clear();
    LookupConcluido = true;
}

// --- Calculations ----------------------------------------------------------------------------

double TFormPropImportacao::TaxaOrigemItem() const
{
    // The namespace is needed: the method hides the free function of the same name, and without it
    // the call would find the method itself, which takes no arguments.
    return importacao::TaxaOrigemItem(ValorEditor(EditValor), Cabecalho("pivlpro"),
                                      Cabecalho("pitaxaorigem"));
}

double TFormPropImportacao::CambioFrete() const
{
    // Both rates come from the header on every call, so a rate corrected there counts from the
    // next calculation on. Freight explanation, SISCOMEX, storage and one of the expenses all
    // convert through here.
    return importacao::CambioFrete(Cabecalho("pivldolarfrete"), Cabecalho("piptax"));
}

void TFormPropImportacao::EditValorUnitExit(QObject *sender)
{
    RestauraCorControle(sender);
    // 4 units at 12.50 give 50.00. The total is what the item really rests on: GravaItem derives
    // the unit value from it again, and a total typed by hand stands until the unit value is left
    // once more.
    EscreveEditor(EditValor, RoundTo2(ValorEditor(EditValorUnit) * ValorEditor(EditQtde)));
}

void TFormPropImportacao::EditVlFreteEnter(QObject *sender)
{
    DestacaControle(sender);
    // Zone and taxed weight go to members rather than locals because bbOrigemFreteClick explains
    // the freight with them later. The weight is worked out before the zone is tested, so it is up
    // to date even when no freight is proposed.
    MostrandoFalha([&] {
        ZonaFrete = ZonaFreteFornecedor(CodigoDigitado(DBEdit1->Text()));
        const TMedidasEmbalagem m =
            MedidasEmbalagem(CodigoDigitado(Edit10->Text()), CodigoDigitado(EditUveCod->Text()));
        PesoTaxado = importacao::PesoTaxado(ValorEditor(EditQtde), m.Peso, m.Volume);
        // Without a zone the freight stays as typed.
        if (ZonaFrete <= 0)
            return;
        // With a zone, the freight is proposed anew each time the editor is entered and replaces
        // what was there. The clerk's own figure has to be typed after that, before leaving.
        EscreveEditor(EditVlFrete,
                      FreteZona(ValorZonaFrete(PesoTaxado, ZonaFrete), Cabecalho("pitaxafuel")));
    });
}

void TFormPropImportacao::EditVlFreteExit(QObject *sender)
{
    RestauraCorControle(sender);
    // The customs value is kept in a member with its full precision, for the ICMS, while the
    // editors receive it with two decimals. Value, freight and supplier fee must be final by now,
    // which the order of the editors provides.
    ValorAduaneiroItem =
        importacao::ValorAduaneiroItem(ValorEditor(EditValor), ValorEditor(EditVlFrete),
                                       ValorEditor(EditVlTaxaForn), TaxaOrigemItem());
    EscreveEditor(EditBCII, ValorAduaneiroItem);
    // The customs value is the starting base of PIS and COFINS too. The text is copied, so the
    // three bases show the same figure; bases typed earlier are replaced whenever the freight is
    // left.
    EditBCPis->SetText(EditBCII->Text());
    EditBCCofins->SetText(EditBCII->Text());
}

void TFormPropImportacao::EditAliqMariMercExit(QObject *sender)
{
    RestauraCorControle(sender);
    // The charge is taken on the freight and not on the goods, so it has to be worked out after
    // the freight is settled.
    EscreveEditor(EditVlMarMerc,
                  ValorImposto(ValorEditor(EditAliqMariMerc), ValorEditor(EditVlFrete)));
}

void TFormPropImportacao::EditBCIIExit(QObject *sender)
{
    RestauraCorControle(sender);
    EscreveEditor(EditVlII, ValorImposto(ValorEditor(EditAliqII), ValorEditor(EditBCII)));
}

// The base is proposed on entering because it includes "Vl. II", which is known only after "BC.
// II" has been left. The clerk may correct it, and EditBCIPIExit then taxes the base as it stands.
void TFormPropImportacao::EditBCIPIEnter(QObject *sender)
{
    DestacaControle(sender);
    EscreveEditor(EditBCIPI, BaseIPIItem(ValorEditor(EditValor), ValorEditor(EditVlTaxaForn),
                                         ValorEditor(EditVlFrete), ValorEditor(EditVlII)));
}

void TFormPropImportacao::EditBCIPIExit(QObject *sender)
{
    RestauraCorControle(sender);
    EscreveEditor(EditVLIPI, ValorImposto(ValorEditor(EditAliqIPI), ValorEditor(EditBCIPI)));
}

void TFormPropImportacao::EditDIVlSiscomexEnter(QObject *sender)
{
    DestacaControle(sender);
    // For a supplier that is not foreign nothing is proposed and the editor keeps its text.
    if (!dm_->FornecedorEstrangeiro)
        return;
    MostrandoFalha([&] {
        // The fee depends on the number of additions of the whole proposal. The header value is
        // read as a double and cut to an integer, so 3.0 asks for the fee of 3 additions.
        EscreveEditor(EditDIVlSiscomex,
                      SiscomexItem(ValorSiscomex(int(Cabecalho("piadicao"))), CambioFrete()));
    });
}

void TFormPropImportacao::EditPisExit(QObject *sender)
{
    RestauraCorControle(sender);
    EscreveEditor(EditVlPis, ValorImposto(ValorEditor(EditAliqPis), ValorEditor(EditBCPis)));
    // Only the text of "BC. II" follows the PIS base. "Vl. II" is worked out when "BC. II" itself
    // is left.
    EditBCII->SetText(EditBCPis->Text());
}

void TFormPropImportacao::EditCofinsExit(QObject *sender)
{
    RestauraCorControle(sender);
    EscreveEditor(EditVlCofins,
                  ValorImposto(ValorEditor(EditAliqCofins), ValorEditor(EditBCCofins)));
}

void TFormPropImportacao::EditICMSExit(QObject *sender)
{
    RestauraCorControle(sender);
    MostrandoFalha([&] {
        // The customs value kept by the freight, not the text of "BC. II".
        const TICMSPorDentro icms = ICMSPorDentro(
            ValorEditor(EditDIVlSiscomex) + ValorAduaneiroItem + ValorEditor(EditVlII) +
                ValorEditor(EditVLIPI) + ValorEditor(EditVlPis) + ValorEditor(EditVlCofins) +
                ValorEditor(EditVlMarMerc),
            ValorEditor(EditAliqICMS), ValorEditor(EditValor));
        // Base, tax and "Vl. Outros" come out of one calculation and are written together, so that
        // they agree with each other. Anything typed in these editors is replaced when the rate or
        // the base is left.
        EscreveEditor(EditBCICMS, icms.Base);
        EscreveEditor(EditVLICMS, icms.Valor);
        EscreveEditor(EditVlOutros, icms.Outros);
    });
}

// Works out the storage on entering the last editor, when the figures it rests on have been typed.
// The period picks the type of operation that sets the terms; the amounts come from the panel, the
// rates from the header. Whatever the editor held is replaced, unless the calculation fails and a
// warning is shown instead.
void TFormPropImportacao::EditVlArmazenagemEnter(QObject *sender)
{
    DestacaControle(sender);
    MostrandoFalha([&] {
        const TTipoOperacaoProposta tipo = ArmazenagemPeriodo(CodigoDigitado(EditPeriodo->Text()));
        TArmazenagemItem item;
        item.PesoUnitario =
            MedidasEmbalagem(CodigoDigitado(Edit10->Text()), CodigoDigitado(EditUveCod->Text()))
                .Peso;
        item.Qtde = ValorEditor(EditQtde);
        item.Frete = ValorEditor(EditVlFrete);
        item.Valor = ValorEditor(EditValor);
        item.TaxaForn = ValorEditor(EditVlTaxaForn);
        item.TaxaOrigem = TaxaOrigemItem();
        item.DolarFOB = Cabecalho("pivldolar");
        item.CambioFrete = CambioFrete();
        EscreveEditor(EditVlArmazenagem, ArmazenagemItem(tipo, item), FormatoMilProposta);
    });
}

void TFormPropImportacao::bbOrigemFreteClick(QObject *)
{
    MostrandoFalha([&] {
        const TMedidasEmbalagem m =
            MedidasEmbalagem(CodigoDigitado(Edit10->Text()), CodigoDigitado(EditUveCod->Text()));
        TOrigemFrete o;
        // Zone and taxed weight are the ones kept when the freight was last entered, while
        // quantity and measures are read from the panel at the click.
        o.Zona = ZonaFrete;
        o.Qtde = ValorEditor(EditQtde);
        o.PesoUnitario = m.Peso;
        o.VolumeUnitario = m.Volume;
        o.PesoTaxado = PesoTaxado;
        o.ValorZona = ValorZonaFrete(PesoTaxado, ZonaFrete);
        o.TaxaFuel = Cabecalho("pitaxafuel");
        o.CambioFrete = CambioFrete();
        MostraMensagem(TextoOrigemFrete(o), MENS_INFORMACAO);
    });
}

void TFormPropImportacao::bbSiscomexClick(QObject *)
{
    MostrandoFalha(
        [&] { MostraMensagem(TextoSiscomex(TabelaSiscomex(), CambioFrete()), MENS_INFORMACAO); });
}

// --- Items -----------------------------------------------------------------------------------

void TFormPropImportacao::IncluiItem()
{
    // Validation and writing are passed as separate steps. ValidaItem either throws, naming the
    // editor at fault, or returns true; GravaItem relies on its checks, above all on a quantity
    // above zero.
    importacao::ValidaEGrava([this] { return ValidaItem(); }, [this] { GravaItem(); });
}

bool TFormPropImportacao::ValidaItem()
{
    Validar::EditPreenchido(Edit10, QStringLiteral("Informe o produto deste item."));
    // The product and its packaging are the item's key: a packaging that is not a number
    // would leave a row no save could write.
    Validar::EditPreenchidoMaiorQueZero(EditUveCod,
                                        QStringLiteral("Informe a embalagem do produto."));
    Validar::EditPreenchidoMaiorQueZero(
        EditQtde, QStringLiteral("A quantidade do item deve ser maior que zero!"));
    Validar::EditPreenchidoMaiorQueZero(
        EditMult, QStringLiteral("O multiplicador do item deve ser maior que zero!"));
    // The total is brought to two decimals before it is tested, so the test sees what will be
    // stored: 0.004 becomes 0.00 and is refused.
    EscreveEditor(EditValor, ValorEditor(EditValor));
    if (ValorEditor(EditValor) <= 0)
        throw TExcecaoEdit(QStringLiteral("O valor total do item deve ser maior que zero!"), true,
                           EditValor);
    // These amounts are rewritten in the two-decimal format, so that the row stores exactly what
    // the clerk sees.
    for (TEdit *e : {EditAliqICMS, EditBCICMS, EditVlIsento, EditVlOutros, EditVLIPI, EditDespNRat,
                     EditOutrasDesp})
        EscreveEditor(e, ValorEditor(e));
    return true;
}

// Writes the panel to the item's row and keeps the totals in step with it: an existing row is
// first taken out of the totals, then rewritten, posted and added again. It expects ValidaItem to
// have passed and ends with an empty panel, ready for the next product.
void TFormPropImportacao::GravaItem()
{
    TQuery *itens = dm_->QPII;
    const int produto = CodigoDigitado(Edit10->Text()),
              embalagem = CodigoDigitado(EditUveCod->Text());
    // Located by the key the save writes by: one row per product and packaging.
    if (!itens->IsEmpty() &&
        itens->Locate(QStringLiteral("piiprocod;piiuvecod"), VarArrayOf({produto, embalagem}))) {
        itens->Edit();
        // Has to run while the row still holds its old amounts. An item going from 100.00 to
        // 130.00 takes 100.00 out here and puts 130.00 in after the post, so the totals rise by
        // 30.00.
        SomaItem(-1);
    } else {
        // Counted before the append, so the new row is not in the count: after 3 items the next
        // one is number 4. This holds only while the numbers have no gaps, which RenumeraItens
        // sees to after a deletion.
        const int seq = itens->RecordCount() + 1;
        itens->Append();
        CampoItem("piiseq").SetAsInteger(seq);
    }
    // The server's clock is read once, so both time columns of the row carry the same instant.
    const QDateTime agora = DataHoraServidor();
    for (const char *c : {"piicadusuparcod", "piialtusuparcod"})
        CampoItem(c).SetAsInteger(Sessao.CodigoUsuario);
    for (const char *c : {"piicadhorario", "piialthorario"})
        CampoItem(c).SetAsDateTime(agora);
    CampoItem("piiprocod").SetAsInteger(produto);
    CampoItem("prodes").SetAsString(EditProDes->Text());
    CampoItem("proref").SetAsString(EditProRef->Text());
    CampoItem("piiuvecod").SetAsInteger(embalagem);
    CampoItem("piiuvedes").SetAsString(EditUveDes->Text());
    CampoItem("piiuveun").SetAsString(EditUN->Text());
    CampoItem("piiqtde").SetAsFloat(ValorEditor(EditQtde));
    CampoItem("piiuvemult").SetAsFloat(ValorEditor(EditMult));
    for (const auto &[editor, coluna] : ValoresItemProposta)
        CampoItem(coluna).SetAsFloat(ValorEditor(this->*editor));
    GravaPisCofinsItem();
    const double vl = ValorEditor(EditValor), qtde = ValorEditor(EditQtde);
    // The unit value is derived from the total and not taken from its editor: 10.00 for 4 units
    // stores 2.5, without rounding. ValidaItem has already refused a quantity of zero, which would
    // break the division.
    CampoItem("piivlunit").SetAsFloat(vl / qtde);
    CampoItem("piivltabunit").SetAsFloat(vl / qtde);
    CampoItem("piiforparcod").SetAsInteger(CampoPI("piparcod").AsInteger());
    CampoItem("piitaxaorigem").SetAsFloat(TaxaOrigemItem());
    CampoItem("piivloutrasdespforn").SetAsFloat(0);
    CampoItem("pii_periodo_armazenagem").SetAsInteger(CodigoDigitado(EditPeriodo->Text()));
    // Reads the row being written and not the editors, so what follows must stay after the loop
    // that fills the columns.
    const auto item = [this](const char *c) { return CampoItem(c).AsFloat(); };
    // The insurance rests on three amounts: goods plus supplier fee, freight, and the sum of ICMS,
    // II, IPI, PIS and COFINS. SeguroItem is also told whether the supplier is foreign.
    CampoItem("piivlseguro")
        .SetAsFloat(SeguroItem(dm_->FornecedorEstrangeiro, item("piivl") + item("piitaxaforn"),
                               item("piivlfrete"),
                               item("piivlicms") + item("piiimpvlii") + item("piivlipi") +
                                   item("piivlpis") + item("piivlcofins")));
    // The credit marks depend on product and company, so they are fetched on every write and an
    // altered item receives the current ones.
    const TCreditosItem credito = CreditosItem(produto, Sessao.CodigoEmpresa);
    CampoItem("piiaprovcredicms").SetAsString(credito.ICMS);
    CampoItem("piiaprovcredipi").SetAsString(credito.IPI);
    CampoItem("piiaprovcredpiscofins").SetAsString(credito.PisCofins);
    itens->Post();
    // The counterpart of the subtraction above. For a new row it is the only change to the totals.
    SomaItem(1);
    // The panel is cleared before the focus goes back to the product, so the next item starts from
    // empty editors.
    PanelProdutoExit(PanelProduto);
    Edit10->SetFocus();
}

// Needs the row in edit or insert mode, so it is called before the post. The six columns are also
// in ValoresItemProposta; a change in how one of them is stored has to be made in both places.
void TFormPropImportacao::GravaPisCofinsItem()
{
    for (const auto &[editor, coluna] : {std::pair{EditAliqPis, "piialiqpis"},
                                         {EditBCPis, "piibcpis"},
                                         {EditVlPis, "piivlpis"},
                                         {EditAliqCofins, "piialiqcofins"},
                                         {EditBCCofins, "piibccofins"},
                                         {EditVlCofins, "piivlcofins"}})
        CampoItem(coluna).SetAsFloat(ValorEditor(editor));
}

// Looks for the panel's product and packaging among the items and, when found, asks what to do.
// Altering loads the row into the editors, deleting removes it, and any other answer just clears
// the panel. Without a match the panel stays as it is and the clerk goes on typing a new item.
void TFormPropImportacao::VerificaItemExistente()
{
    const int produto = CodigoDigitado(Edit10->Text());
    if (produto <= 0)
        return;
    TQuery *itens = dm_->QPII;
    // The focus moves before the search, so a product not yet in the proposal leads straight to
    // its quantity.
    EditQtde->SetFocus();
    if (!TemItens() || !itens->Locate(QStringLiteral("piiprocod;piiuvecod"),
                                      VarArrayOf({produto, CodigoDigitado(EditUveCod->Text())})))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        EditNFISeq->SetText(CampoItem("piiseq").AsString());
        EditProDes->SetText(CampoItem("prodes").AsString());
        EditProRef->SetText(CampoItem("proref").AsString());
        EditUveDes->SetText(CampoItem("piiuvedes").AsString());
        EditUN->SetText(CampoItem("piiuveun").AsString());
        // Quantity and multiplier are shown with all their decimals. The two-decimal format would
        // turn a quantity of 1.375 into 1.38, and the next save would store that.
        EditQtde->SetText(FloatToStr(CampoItem("piiqtde").AsFloat()));
        EditMult->SetText(FloatToStr(CampoItem("piiuvemult").AsFloat()));
        EscreveEditor(EditValorUnit, CampoItem("piivlunit").AsFloat());
        for (const auto &[editor, coluna] : ValoresItemProposta)
            EscreveEditor(this->*editor, CampoItem(coluna).AsFloat());
        EditPeriodo->SetText(CampoItem("pii_periodo_armazenagem").AsString());
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The amounts leave the totals before the deletion, while the row found by Locate is still
        // the current one. After it the cursor stands elsewhere and another item would be
        // subtracted.
        SomaItem(-1);
        itens->Delete();
        RenumeraItens();
    }
    // Reached after a deletion and after any answer other than altering, which has already
    // returned with the editors filled.
    PanelProdutoExit(PanelProduto);
}

void TFormPropImportacao::RenumeraItens()
{
    // New items are numbered by the row count plus one, so a gap would repeat a number: with items
    // 1, 2 and 3 and the first one deleted, the rows 2 and 3 would be followed by another 3.
    importacao::RenumeraItens(*dm_->QPII, QStringLiteral("piiseq"));
}

// Puts only the row's key in the editors and lets VerificaItemExistente find it, so a double click
// asks the same question as typing the product again. A disabled product editor means that items
// cannot be changed now.
void TFormPropImportacao::CarregaItemGrid()
{
    if (!Edit10->Enabled())
        return;
    Edit10->SetText(CampoItem("piiprocod").AsString());
    EditUveCod->SetText(CampoItem("piiuvecod").AsString());
    EditNFISeq->SetText(CampoItem("piiseq").AsString());
    CodigoLookupAtual.clear();
    VerificaItemExistente();
    // Takes the focus back from the quantity, where VerificaItemExistente has put it.
    Edit10->SetFocus();
}

void TFormPropImportacao::DBGrid2DblClick(QObject *)
{
    // An empty grid offers the dialog that brings in an imported item; otherwise the current row
    // is loaded, provided it has a product. Failures of either path end here as a warning.
    MostrandoFalha([&] {
        if (!TemItens())
            IncluiItemImportado();
        else if (CampoItem("piiprocod").AsInteger() > 0)
            CarregaItemGrid();
    });
}

void TFormPropImportacao::IncluiItemImportado()
{
    if (!Editando())
        return;
    Validar::CampoPreenchidoMaiorQueZero(CampoPI("piparcod"),
                                         QStringLiteral("Selecione o Fornecedor"));
    // The dialog works through this adapter, which refers to the proposal's data module. It is
    // declared first so that it outlives the dialog.
    TDonoPropImportacao dono(*dm_);
    TFormPropImportacaoIncluiItem dialogo(dono, this);
    dialogo.PropoeUltimaDeclaracao();
    dialogo.ShowModal();
    if (!dialogo.Confirmado)
        return;
    const std::optional<TInfoProduto> info = RetornaInfoProduto(
        CodigoDigitado(dialogo.EditProCod->Text()), CodigoDigitado(dialogo.EditUveCod->Text()),
        Sessao.CodigoEmpresa, CampoPI("piparcod").AsInteger());
    // Checked before the append, so that an unknown product or packaging leaves no half-filled row
    // behind.
    if (!info)
        throw Exception(QStringLiteral("Informe a embalagem do produto."));
    TQuery *itens = dm_->QPII;
    const int seq = itens->RecordCount() + 1;
    itens->Append();
    CampoItem("piiseq").SetAsInteger(seq);
    CampoItem("piiprocod").SetAsInteger(info->Codigo);
    CampoItem("prodes").SetAsString(info->Descricao);
    CampoItem("proref").SetAsString(info->Referencia);
    CampoItem("piiuvecod").SetAsInteger(info->Embalagem);
    CampoItem("piiuvedes").SetAsString(info->DescricaoEmbalagem);
    CampoItem("piiuveun").SetAsString(info->Unidade);
    // Besides the identification, the multiplier is the only figure written. No quantity or amount
    // is stored here, which is why the totals are not touched.
    CampoItem("piiuvemult").SetAsFloat(ExtraiValor(dialogo.EditMult->Text()));
    const TCreditosItem credito = CreditosItem(info->Codigo, Sessao.CodigoEmpresa);
    CampoItem("piiaprovcredicms").SetAsString(credito.ICMS);
    CampoItem("piiaprovcredipi").SetAsString(credito.IPI);
    CampoItem("piiaprovcredpiscofins").SetAsString(credito.PisCofins);
    itens->Post();
    // Remembered only after the row has been posted; a cancelled dialog or a failed post leaves
    // the previous declaration as the one to propose.
    dialogo.GuardaUltimaDeclaracao();
}

// --- Expenses --------------------------------------------------------------------------------

void TFormPropImportacao::Edit9Enter(QObject *sender)
{
    DestacaControle(sender);
    try {
        const std::optional<TTipoOperacaoProposta> tipo =
            TipoOperacaoProposta(CodigoDigitado(EditTopCod->Text()));
        // Without a known type there is nothing to propose, and the value already in the editor
        // stays. The same happens with a type that matches none of the cases below.
        if (!tipo)
            return;
        double valor = 0;
        if (tipo->Tipo == QLatin1String("ARMAZENAGEM")) {
            // A storage type without a percentage proposes nothing, so it does not ask for the
            // gross weight either.
            if (tipo->Percentual <= 0)
                return;
            // Each case demands just the header fields its own formula reads, so the clerk is not
            // held up by fields that another type of expense needs.
            Validar::CampoPreenchido(CampoPI("pipesobruto"),
                                     QStringLiteral("Informe o Peso Bruto da proposta."));
            // The customs total is the "Valor Aduaneiro:" of the totals.
            valor = DespesaArmazenagem(*tipo, somas_[4], Cabecalho("pivldolar"),
                                       Cabecalho("pipesobruto"));
        } else if (tipo->Tipo == QLatin1String("TAXA_NIMB_MEN")) {
            Validar::CampoPreenchido(CampoPI("pivlpro"),
                                     QStringLiteral("Informe o valor total dos produtos."));
            valor = DespesaNimbMensal(Cabecalho("pivlpro"), CambioFrete());
        } else if (tipo->Tipo == QLatin1String("TAXA_NIMB_TRI")) {
            const TValoresEmpresaProposta empresa = ValoresEmpresaProposta(Sessao.CodigoEmpresa);
            Validar::CampoPreenchido(CampoPI("pivl"),
                                     QStringLiteral("Informe o valor total da proposta."));
            valor = DespesaNimbTrimestral(Cabecalho("pivldolar"), Cabecalho("pivl"), empresa);
        } else if (tipo->Tipo == QLatin1String("CUSTO_FIXO")) {
            Validar::CampoPreenchido(CampoPI("pivl"),
                                     QStringLiteral("Informe o valor total da proposta."));
            // Three figures enter: the proposal's value, the company's monthly fixed cost and its
            // turnover of the last month.
            valor = DespesaCustoFixo(Cabecalho("pivl"),
                                     ValoresEmpresaProposta(Sessao.CodigoEmpresa).CustoFixoMensal,
                                     FaturamentoUltimoMes(Sessao.CodigoEmpresa));
        } else
            return;
        // Reached only when a case has worked out a value. It replaces the text on every entry, so
        // a figure of the clerk's own has to be typed afterwards.
        EscreveEditor(Edit9, valor, FormatoMilProposta);
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e, PageControl1);
    } catch (const EAbort &) {
        // The silent abort goes on to the caller without a message. It is an Exception as well, so
        // its handler must stay ahead of the general one, which would show it as a warning.
        throw;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormPropImportacao::IncluiDespesas()
{
    importacao::ValidaEGrava([this] { return ValidaDespesa(); }, [this] { GravaDespesa(); });
}

// Refuses in two ways: a missing type is thrown with its editor, while a value not above zero
// shows a message, moves the focus and returns false.
bool TFormPropImportacao::ValidaDespesa()
{
    // The row is keyed by its type: a type that is not a known number writes nothing.
    if (!TipoOperacaoProposta(CodigoDigitado(EditTopCod->Text())))
        throw TExcecaoEdit(QStringLiteral("Informe o tipo de despesa."), true, EditTopCod);
    if (Edit9->Text().trimmed().isEmpty())
        Edit9->SetText(QStringLiteral("0"));
    // Taken here and written by PreencheDespesa, which therefore depends on this validation having
    // run just before it.
    lancamentoDespesa_ = DataHoraServidor();
    if (ValorEditor(Edit9) <= 0) {
        MostraMensagem(QStringLiteral("O valor desta despesa deve ser maior que zero!"),
                       MENS_INFORMACAO);
        Edit9->SetFocus();
        return false;
    }
    return true;
}

void TFormPropImportacao::GravaDespesa()
{
    TQuery *despesas = dm_->QPIOD;
    // The expenses may not have been opened yet. A proposal without a code opens them with 0
    // instead, so there is a dataset to append to.
    if (!despesas->Active())
        entrada::AbreComParametros(
            despesas, {Cabecalho("picod") > 0 ? CampoPI("picod").Value() : Variant(0)});
    // One row per type of operation: recording a type again alters its row, whatever its value
    // was.
    if (!despesas->IsEmpty() &&
        despesas->Locate(QStringLiteral("piodtopcod"), CodigoDigitado(EditTopCod->Text()))) {
        despesas->Edit();
        // The old value leaves the total before the row is overwritten, and PreencheDespesa adds
        // the new one. An expense changed from 80.00 to 95.00 raises the total by 15.00.
        totalDespesas_ -= despesas->FieldByName(QStringLiteral("piodvc")).AsFloat();
    } else
        despesas->Append();
    PreencheDespesa();
}

// Expects the row already in edit or insert mode, and its old value, if there was one, already out
// of the total. GravaDespesa sees to both.
void TFormPropImportacao::PreencheDespesa()
{
    TQuery *despesas = dm_->QPIOD;
    const auto campo = [despesas](const char *c) -> TField & {
        return despesas->FieldByName(QString::fromLatin1(c));
    };
    campo("piodtopcod").SetAsInteger(CodigoDigitado(EditTopCod->Text()));
    campo("pioddlan").SetAsDateTime(lancamentoDespesa_);
    campo("piodvldolar").SetAsFloat(ValorEditor(Edit1));
    campo("piodvc").SetAsFloat(ValorEditor(Edit9));
    despesas->Post();
    // Added from the field after the post, so the total follows what the row holds and not the
    // text of the editor.
    totalDespesas_ += campo("piodvc").AsFloat();
    lbTotalNFOD->SetCaption(FormatFloat(FormatoMilProposta, totalDespesas_));
    // Called directly to empty the editors, before the focus returns to the type for the next
    // expense.
    Panel5Exit(Panel5);
    EditTopCod->SetFocus();
}

// Looks for a row with both the type and the value in the editors, a narrower search than the one
// GravaDespesa makes by type alone. A match becomes the current row, on which altering and
// deleting then work.
void TFormPropImportacao::VerificaDespesaExistente()
{
    TQuery *despesas = dm_->QPIOD;
    if (!despesas->Active() || despesas->IsEmpty() ||
        !despesas->Locate(QStringLiteral("piodtopcod;piodvc"),
                          VarArrayOf({CodigoDigitado(EditTopCod->Text()), ValorEditor(Edit9)})))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        CarregaDespesa();
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // Read before the deletion, while the row is still current; the caption is then refreshed,
        // as no post will do it.
        totalDespesas_ -= despesas->FieldByName(QStringLiteral("piodvc")).AsFloat();
        despesas->Delete();
        lbTotalNFOD->SetCaption(FormatFloat(FormatoMilProposta, totalDespesas_));
    }
    // Clears the editors after a deletion or any answer other than altering, which returns above
    // and keeps the loaded row.
    Panel5Exit(Panel5);
}

// Copies the current row, so the caller must have placed the cursor. Nothing is taken out of the
// total yet; that waits until the altered expense is recorded.
void TFormPropImportacao::CarregaDespesa()
{
    TQuery *despesas = dm_->QPIOD;
    EditTopCod->SetText(despesas->FieldByName(QStringLiteral("piodtopcod")).AsString());
    EditTopDes->SetText(despesas->FieldByName(QStringLiteral("TopDes")).AsString());
    EscreveEditor(Edit1, despesas->FieldByName(QStringLiteral("piodvldolar")).AsFloat(),
                  FormatoMilProposta);
    EscreveEditor(Edit9, despesas->FieldByName(QStringLiteral("piodvc")).AsFloat(),
                  FormatoMilProposta);
}

void TFormPropImportacao::CarregaDespesaGrid()
{
    if (!EditTopCod->Enabled() || !dm_->QPIOD->Active() || dm_->QPIOD->IsEmpty())
        return;
    // Type and value are enough here, being what VerificaDespesaExistente searches by. The
    // exchange value and the description follow only if the clerk chooses to alter.
    EditTopCod->SetText(dm_->QPIOD->FieldByName(QStringLiteral("piodtopcod")).AsString());
    EscreveEditor(Edit9, dm_->QPIOD->FieldByName(QStringLiteral("piodvc")).AsFloat(),
                  FormatoMilProposta);
    CodigoLookupAtual.clear();
    VerificaDespesaExistente();
    EditTopCod->SetFocus();
}

void TFormPropImportacao::Panel5Exit(QObject *)
{
    // The editors are listed by hand, so one added to this panel has to be added here as well,
    // unlike in the product panel, which searches its children.
    for (TEdit *e : {EditTopCod, Edit1, Edit9, EditTopDes})
        e->SetText(QString());
}

void TFormPropImportacao::DBGrid1DblClick(QObject *)
{
    MostrandoFalha([&] { CarregaDespesaGrid(); });
}
