// The page "Itens do Pedido" of the basket sales order: the basket line's entry (product by
// code, reference or bar code, its price through "f_preco", the sale value or discount, the
// quantity), the line posted into the basket lines, the order's discount spread into them and
// the import of a proposal's production order.
#include "sales_queries/basket/FormPVCB.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales_queries/basket/FormPVCBBuscaPro.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace {

// Two decimals without a thousands separator: 1234.5 becomes 1234 and 50 with nothing between the
// 1 and the 2. The entry edits are filled with this form because their text is read back with
// ExtraiValor in later steps.
QString Valor2(double v)
{
    return FormatFloat(QStringLiteral("#0.00"), v);
}

// Rounds to four decimals, so 2.34567 becomes 23456.7, then 23457, then 2.3457. PesoTotal is added
// to and subtracted from many times, and rounding at each step keeps binary remainders from
// building up in it.
double Arredonda4(double v)
{
    return std::round(v * 10000.0) / 10000.0;
}

// The weight belongs to the pair of product and packaging, as the same product may be sold in
// several packagings. Adding a line and removing it both take the weight from here, so the two
// amounts agree as long as the stored weight is unchanged.
double PesoBrutoEmbalagem(int produto, int embalagem)
{
    return RetornaValorSQL(QStringLiteral("select uvepesobruto from uve where uveprocod=:0 and "
                                          "uvecod=:1"),
                           VarArrayOf({produto, embalagem}))
        .AsFloat();
}

} // namespace

// Creates the controls of the items page and connects their events. The tab sheet tsItens, the
// data sources DsPV and DsPVICB and the edits EditFlexSaldo and EditFlexDisponivel must exist
// before this call, because they are used here and not created here.
void TFormPVCB::CriaEntradaItens()
{
    auto *vi = new QVBoxLayout(tsItens);
    GroupBox1 = new TGroupBox(tsItens);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetCaption(QStringLiteral("Cesta Básica"));
    auto *g = new QGridLayout(GroupBox1);
    // The member pointer is passed by reference, so the call both sets the member and returns the
    // edit for the layout. A width of 0 leaves the edit without a maximum.
    auto edit = [&](TEdit *&e, const char *nome, bool somenteLeitura, int largura) {
        e = somenteLeitura ? CriaEditDescricao(GroupBox1, QString::fromLatin1(nome))
                           : new TEdit(GroupBox1);
        if (!somenteLeitura)
            e->SetName(QString::fromLatin1(nome));
        if (largura > 0)
            e->setMaximumWidth(largura);
        return e;
    };
    auto botao = [&](TSpeedButton *&b, const char *nome, const char *caption) {
        b = new TSpeedButton(GroupBox1);
        b->SetName(QString::fromLatin1(nome));
        b->SetCaption(QString::fromUtf8(caption));
        b->setMaximumWidth(40);
        return b;
    };
    auto rotulo = [&](const char *texto) {
        return new TLabel(QString::fromUtf8(texto), GroupBox1);
    };
    // Product.
    g->addWidget(rotulo("Produto"), 0, 0);
    auto *hp = new QHBoxLayout;
    hp->addWidget(botao(bbPro, "bbPro", "Pro."));
    hp->addWidget(botao(bbseta, "bbseta", "»"));
    hp->addWidget(edit(EditProCod, "EditProCod", false, 110));
    hp->addWidget(edit(EditProDes, "EditProDes", true, 0), 1);
    // The packaging code has no visible place on the page, but it is half of the line's key: the
    // product lookup, the price load and the posting all read it from this edit. Whoever fills the
    // entry must fill it as well.
    edit(EditUVECod, "EditUVECod", true, 0);
    EditUVECod->SetVisible(false);
    hp->addWidget(botao(bbOrigemPreco, "bbOrigemPreco", "?"));
    hp->addWidget(botao(sbCesta, "sbCesta", "+"));
    sbCesta->SetEnabled(false);
    g->addLayout(hp, 0, 1, 1, 7);
    // Packaging.
    int coluna = 0;
    // Each call takes two grid columns, one for the label and one for the edit, and coluna carries
    // over between calls. "Embalagem" lands in columns 0 and 1, "Sigla" in 6 and 7, and then
    // coluna returns to 0. The row is given by the caller, so a row must have four calls, or the
    // next one starts in the middle.
    auto campo = [&](int linha, const char *texto, TEdit *&e, const char *nome,
                     bool somenteLeitura) {
        g->addWidget(rotulo(texto), linha, coluna);
        g->addWidget(edit(e, nome, somenteLeitura, 110), linha, coluna + 1);
        coluna += 2;
        if (coluna >= 8)
            coluna = 0;
    };
    campo(1, "Embalagem", EditEmbDes, "EditEmbDes", true);
    // Lifts the maximum of 110 that campo has just set, since a packaging description needs more
    // room than a number.
    EditEmbDes->setMaximumWidth(QWIDGETSIZE_MAX);
    campo(1, "Un", EditUn, "EditUn", true);
    campo(1, "Master", EditMaster, "EditMaster", true);
    campo(1, "Sigla", EditAppSigla, "EditAppSigla", true);
    campo(2, "Vl.Produto", EditVlProduto, "EditVlProduto", true);
    campo(2, "Vl.Venda", EditVlVenda, "EditVlVenda", false);
    campo(2, "%Desc.Aplicado", EditPercDescAplicado, "EditPercDescAplicado", false);
    campo(2, "Vl.Unit", EditVlUnit, "EditVlUnit", true);
    campo(3, "Estoque", EditEstoque, "EditEstoque", true);
    campo(3, "%Desc", EditPercDesc, "EditPercDesc", true);
    campo(3, "%Aum", EditPercAum, "EditPercAum", true);
    campo(3, "Quantidade", EditQtde, "EditQtde", false);
    vi->addWidget(GroupBox1);

    auto *grupoItens = new TGroupBox(tsItens);
    grupoItens->SetName(QStringLiteral("GroupBox3"));
    grupoItens->SetCaption(QStringLiteral("Cestas Básicas"));
    auto *vg = new QVBoxLayout(grupoItens);
    DBGrid2 = new TDBGrid(grupoItens);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataSource(DsPVICB);
    DBGrid2->SetReadOnly(true);
    for (const auto &[campo, titulo] : ColunasLinhasCesta()) {
        TColumn *c = DBGrid2->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        // The string_view makes this a comparison of text; comparing the two char pointers
        // directly would compare addresses.
        c->SetWidth(std::string_view(campo) == "prodes" ? 260 : 70);
    }
    DBGrid2->setMaximumHeight(160); // one basket line: the totals stay in sight
    vg->addWidget(DBGrid2);
    vi->addWidget(grupoItens);

    // Panel10: the order's discount and totals.
    auto *painel = new TPanel(tsItens);
    painel->SetName(QStringLiteral("Panel10"));
    auto *ht = new QHBoxLayout(painel);
    auto total = [&](const char *texto, QWidget *w) {
        ht->addWidget(new TLabel(QString::fromUtf8(texto), painel));
        w->setMaximumWidth(110);
        ht->addWidget(w);
    };
    EditVlDesc = new TEdit(painel);
    EditVlDesc->SetName(QStringLiteral("EditVlDesc"));
    total("%Desc", EditVlDesc);
    // Two edits are bound to pvvldesc: this one takes the discount in money from the user, while
    // DBEdit20 below shows the same field read-only under another label.
    DBEdit17 = new TDBEdit(painel);
    DBEdit17->SetName(QStringLiteral("DBEdit17"));
    DBEdit17->SetDataSource(DsPV);
    DBEdit17->SetDataField(QStringLiteral("pvvldesc"));
    total("(R$)Desc", DBEdit17);
    EditSubTotal = CriaEditDescricao(painel, QStringLiteral("EditSubTotal"));
    total("Sub.Total", EditSubTotal);
    EditTotal = CriaEditDescricao(painel, QStringLiteral("EditTotal"));
    EditTotal->SetTabStop(false);
    total("Total", EditTotal);
    DBEdit19 = new TDBEdit(painel);
    DBEdit19->SetName(QStringLiteral("DBEdit19"));
    DBEdit19->SetDataSource(DsPV);
    DBEdit19->SetDataField(QStringLiteral("pvvltotalate"));
    DBEdit19->SetReadOnly(true);
    DBEdit19->SetColor(clInfoBk);
    DBEdit19->SetTabStop(false);
    total("Total.Atendido", DBEdit19);
    DBEdit20 = new TDBEdit(painel);
    DBEdit20->SetName(QStringLiteral("DBEdit20"));
    DBEdit20->SetDataSource(DsPV);
    DBEdit20->SetDataField(QStringLiteral("pvvldesc"));
    DBEdit20->SetReadOnly(true);
    DBEdit20->SetColor(clInfoBk);
    DBEdit20->SetTabStop(false);
    total("Flex.Pedido", DBEdit20);
    ht->addStretch(1);
    vi->addWidget(painel);
    vi->addStretch(1);

    // Handlers.
    EditProCod->OnEnter = {this, [this](QObject *) {
                               // Remembers the code already resolved. If the description is empty
                               // the code was not resolved, so an empty text is kept instead and
                               // leaving the edit runs the lookup again.
                               codigoProdutoEntrada_ = EditProDes->Text().isEmpty()
                                                           ? QString()
                                                           : EditProCod->Text().trimmed();
                           }};
    // As soon as the code differs from the resolved one, the description and packaging of the
    // former product are cleared, so they cannot be posted under the new code. Code that fills the
    // entry must therefore set codigoProdutoEntrada_ before EditProCod, and the dependent edits
    // after it.
    EditProCod->OnChange = {
        this, [this](QObject *) {
            if (EditProCod->Text().trimmed() == codigoProdutoEntrada_)
                return;
            for (TEdit *e : {EditProDes, EditUVECod, EditEmbDes, EditMaster, EditUn})
                e->Clear();
        }};
    EditProCod->OnKeyPress = {this, [this](QObject *sender, QChar &k) {
                                  // A space opens the product search instead of being typed, and
                                  // the key is cleared so it does not reach the edit. Outside
                                  // editing the space is just swallowed.
                                  if (k == QChar(u' ')) {
                                      k = QChar();
                                      if (Editando())
                                          bbProClick(bbPro);
                                      return;
                                  }
                                  TeclaCodigoProduto(k, bbPro->Caption());
                                  Q_UNUSED(sender);
                              }};
    EditProCod->OnExit = {this, &TFormPVCB::EditProCodExit};
    bbPro->OnClick = {this, &TFormPVCB::bbProClick};
    bbseta->OnClick = {this, &TFormPVCB::bbsetaClick};
    bbOrigemPreco->OnClick = {this, &TFormPVCB::bbOrigemPrecoClick};
    EditVlVenda->OnExit = {this, &TFormPVCB::EditVlVendaExit};
    EditPercDescAplicado->OnExit = {this, &TFormPVCB::EditPercDescAplicadoExit};
    EditVlVenda->OnKeyPress = {this, [this](QObject *, QChar &k) {
                                   // Enter passes without the price filter, which is meant for the
                                   // characters of a number.
                                   if (k != QChar(u'\r'))
                                       TeclaPrecoVenda(k, EditVlVenda->Text());
                               }};
    EditPercDescAplicado->OnKeyPress = {this, [this](QObject *, QChar &k) {
                                            if (k != QChar(u'\r'))
                                                FiltraTeclaDecimal(k, EditPercDescAplicado->Text(),
                                                                   true, false);
                                        }};
    EditQtde->OnKeyPress = {this, &TFormPVCB::EditQtdeKeyPress};
    DBGrid2->OnDblClick = {this, &TFormPVCB::DBGrid2DblClick};
    EditVlDesc->OnEnter = {this, &TFormPVCB::EditVlDescEnter};
    EditVlDesc->OnExit = {this, &TFormPVCB::EditVlDescExit};
    DBEdit17->OnEnter = {this, &TFormPVCB::DBEdit17Enter};
    DBEdit17->OnExit = {this, &TFormPVCB::DBEdit17Exit};
    // The flexible balance's edits run the discount percentage's steps.
    for (TEdit *e : {EditFlexSaldo, EditFlexDisponivel}) {
        // Both handlers look at EditVlDesc and not at the sender. Leaving one of these balance
        // edits with the percentage unchanged therefore spreads nothing and just refreshes the
        // balance.
        e->OnEnter = {this, &TFormPVCB::EditVlDescEnter};
        e->OnExit = {this, &TFormPVCB::EditVlDescExit};
    }
}

// The subtotal is taken from the text of EditSubTotal, so it is as current and as exact as what
// that edit shows. After a change to the lines, call RecalcularTotaisPedido before relying on it.
double TFormPVCB::SubTotalPedido() const
{
    return ExtraiValor(EditSubTotal->Text());
}

void TFormPVCB::LimparEntradaItem()
{
    for (TEdit *e : {EditProCod, EditProDes, EditUVECod, EditEmbDes, EditUn, EditMaster,
                     EditVlProduto, EditVlVenda, EditPercDescAplicado, EditVlUnit, EditEstoque,
                     EditQtde, EditPercDesc, EditPercAum, EditAppSigla})
        e->Clear();
    // The price record is reset with the edits, because GravarItemCesta takes costs, promotion and
    // multiplier from it; values of the former product would otherwise go into the next line.
    PrecoAtual = TPrecoCesta();
    codigoProdutoEntrada_.clear();
}

// Runs when the focus leaves the entry group, and is also called directly to end an entry after a
// line was posted or an existing one was handled. It empties the entry and sets the access to the
// seller and client.
void TFormPVCB::GroupBox1Exit(QObject *)
{
    LimparEntradaItem();
    // Seller and client can be changed only in a new order that has no line yet. Both are inputs
    // of the price lookup, so changing them under an existing line would leave a price made for
    // someone else.
    const bool livre = QueryPV->Active() && QueryPV->State() == dsInsert && !TemLinhaCesta();
    for (QWidget *w : std::initializer_list<QWidget *>{DBEdit1, bbRCA, DBEdit4, bbCli})
        w->setEnabled(livre);
}

// Leaving the code edit resolves the product and then loads its price. The order matters:
// TratarItemExistente and CarregarPrecoProduto read the product and packaging codes that the
// lookup has put into the edits.
void TFormPVCB::EditProCodExit(QObject *)
{
    if (!Editando()) {
        LookupConcluido = true;
        return;
    }
    // The unchanged code must be caught before the lookup; otherwise just tabbing through the edit
    // would load the price again and replace a sale value the user had typed.
    const QString codigo = EditProCod->Text().trimmed();
    if (!codigo.isEmpty() && codigo == codigoProdutoEntrada_)
        return; // the product shown, unchanged
    if (codigo.isEmpty()) {
        BuscarProdutoCesta();
        return;
    }
    // Clears the code and takes the user to the order page, where the missing value is entered.
    // The page is switched before the focus, and the focus moves only to an enabled edit, because
    // GroupBox1Exit can disable both.
    auto recusa = [this](const QString &texto, TDBEdit *foco) {
        MostraMensagem(texto, MENS_ADVERTENCIA);
        EditProCod->Clear();
        PageControl1->SetActivePage(tsPedido);
        if (foco->Enabled())
            foco->SetFocus();
    };
    // The seller is asked for before the client, and both before any product is looked up, because
    // the price depends on them.
    if (Inteiro("pvrcaparcod") <= 0)
        return recusa(QStringLiteral("Informe o R.C.A. deste pedido"), DBEdit1);
    if (Inteiro("pvcliparcod") <= 0)
        return recusa(QStringLiteral("Informe o cliente deste pedido"), DBEdit4);
    if (BuscarProdutoCesta()) {
        TratarItemExistente();
        CarregarPrecoProduto();
    }
}

// Resolves the typed code in steps: first the packaging already chosen, then a direct search in
// the current mode, and last the search window. It returns true only when both product and
// packaging are known, so callers may go on to the price.
bool TFormPVCB::BuscarProdutoCesta()
{
    // While a listing is open, an exit from the edit must not start a second search on top of it.
    if (ListagemAberta)
        return false;
    const QString codigo = EditProCod->Text().trimmed();
    if (codigo.isEmpty()) {
        EditProDes->Clear();
        EditEmbDes->Clear();
        LookupConcluido = true;
        return false;
    }
    // A packaging already chosen (from a list or the grid).
    if (!EditUVECod->Text().trimmed().isEmpty()) {
        bool ok1 = false, ok2 = false;
        const int embalagem = EditUVECod->Text().trimmed().toInt(&ok1);
        const int produto = codigo.toInt(&ok2);
        // Both texts must be whole numbers. A reference or other text with letters fails here and
        // goes on to the search by mode.
        if (ok1 && ok2) {
            const auto q = AbreConsultaSQL(
                QStringLiteral("select prodes,uvedes,uveun,proembmaster from pro join uve on "
                               "uveprocod = procod where uvecod=:0 and procod=:1"),
                VarArrayOf({embalagem, produto}));
            if (!q->Eof()) {
                EditProDes->SetText(q->Fields(0).AsString());
                EditEmbDes->SetText(q->Fields(1).AsString());
                EditUn->SetText(q->Fields(2).AsString());
                EditMaster->SetText(q->Fields(3).AsString());
                // Marks the code as resolved, so leaving the edit again without a change does not
                // repeat the lookup.
                codigoProdutoEntrada_ = codigo;
                return true;
            }
        }
        // The packaging does not belong to this product, or one of the codes is not a number, so
        // it is dropped before the search that follows chooses another.
        EditUVECod->Clear();
    }
    // The caption of bbPro is the search mode, so the same text may be taken as a code or as a
    // reference. The seller is passed only when a product restriction is in force; otherwise 0
    // goes in its place.
    const TProdutoCestaBuscado r =
        BuscaProdutoCesta(bbPro->Caption(), codigo, Sessao.CodigoEmpresa,
                          RestricaoProdutosRCA.isEmpty() ? 0 : Inteiro("pvrcaparcod"));
    if (r.Encontrado) {
        EditProDes->SetText(r.Descricao);
        // With exactly one packaging there is nothing to choose and the entry is filled at once.
        // With three, for example, the description is shown and the search window opens for the
        // user to pick one.
        if (r.QtdeEmbalagens == 1) {
            EditUVECod->SetText(QString::number(r.Embalagem));
            EditEmbDes->SetText(r.DescricaoEmbalagem);
            // The resolved code is stored before the edit receives it, so the change handler finds
            // the two equal and leaves the packaging just written above in place. The typed text
            // may have been a reference; from here on the edit holds the product code.
            codigoProdutoEntrada_ = QString::number(r.Produto);
            EditProCod->SetText(codigoProdutoEntrada_);
            EditMaster->SetText(r.Master > 0 ? QString::number(r.Master) : QString());
            EditUn->SetText(r.Unidade);
            return true;
        }
    }
    return AbrirBuscaProdutoCesta();
}

// Lets the user pick product and packaging in a modal window that receives the order's seller,
// client, plan and collection type. It fills the entry but loads no price; the callers do that
// when it returns true.
bool TFormPVCB::AbrirBuscaProdutoCesta()
{
    auto *busca = CreateForm<TFormPVCBBuscaPro>();
    busca->Pedido = {Inteiro("pvrcaparcod"), Inteiro("pvcliparcod"), Inteiro("pvplpgcod"),
                     Inteiro("pvtccod")};
    busca->ShowModal();
    // The window must report a choice and still have a current row, because the values are read
    // straight from its query.
    const bool escolhido =
        busca->Selecionado && busca->QueryLoc->Active() && !busca->QueryLoc->IsEmpty();
    if (escolhido) {
        TQuery &q = *busca->QueryLoc;
        auto texto = [&q](const char *nome) {
            return q.FieldByName(QString::fromLatin1(nome)).AsString();
        };
        codigoProdutoEntrada_ = texto("procod");
        // The code goes in before the other edits: were it set last, a differing code would make
        // the change handler clear what had just been filled.
        EditProCod->SetText(codigoProdutoEntrada_);
        EditProDes->SetText(texto("prodes"));
        EditUVECod->SetText(texto("uvecod"));
        EditEmbDes->SetText(texto("uvedes"));
        EditUn->SetText(texto("uveun"));
        EditMaster->SetText(texto("proembmaster"));
    } else {
        // With no choice the typed code is removed too, so an unresolved code does not stay in the
        // entry, and the focus returns to it.
        EditProCod->Clear();
        EditUVECod->Clear();
        if (EditProCod->Enabled() && EditProCod->isVisible())
            EditProCod->SetFocus();
    }
    // Released only now, since the values above are read from a query that belongs to the window.
    busca->Release();
    return escolhido;
}

void TFormPVCB::bbProClick(QObject *)
{
    if (!Editando())
        return;
    if (!VendedorEClienteInformados("pvrcaparcod", nullptr, nullptr, nullptr, nullptr))
        return;
    if (AbrirBuscaProdutoCesta()) {
        TratarItemExistente();
        CarregarPrecoProduto();
    }
}

// The mode is kept in the button's caption alone. The key filter and the lookup both read it
// there, so the texts must remain those that ProximoModoBuscaProduto knows.
void TFormPVCB::bbsetaClick(QObject *)
{
    bbPro->SetCaption(ProximoModoBuscaProduto(bbPro->Caption()));
}

void TFormPVCB::TratarItemExistente()
{
    const int produto = EditProCod->Text().trimmed().toInt();
    const int embalagem = EditUVECod->Text().trimmed().toInt();
    // A line is identified by product and packaging together, so the same product in another
    // packaging counts as a new item. When found, Locate leaves the cursor on that line, and the
    // field reads and the delete below depend on this position.
    if (!TemLinhaCesta() || produto <= 0 ||
        !QueryPVICB->Locate(QStringLiteral("pviprocod;pviuvecod"),
                            VarArrayOf({produto, embalagem})))
        return;
    const QString resposta = PerguntaRegistroExistente();
    auto c = [this](const char *nome) -> TField & {
        return QueryPVICB->FieldByName(QString::fromLatin1(nome));
    };
    if (resposta == QLatin1String("mrAlterar")) {
        EditProDes->SetText(c("prodes").AsString());
        EditEmbDes->SetText(c("pviuvedes").AsString());
        EditUn->SetText(c("pviuveun").AsString());
        EditUVECod->SetText(c("pviuvecod").AsString());
        EditVlUnit->SetText(Valor2(c("vlunit").AsFloat()));
        EditAppSigla->SetText(c("appsigla").AsString());
        EditVlProduto->SetText(Valor2(c("pvivltab").AsFloat()));
        EditVlVenda->SetText(Valor2(c("pvivlven").AsFloat()));
        EditPercDescAplicado->SetText(Valor2(c("percdesc").AsFloat()));
        EditQtde->SetText(TextoDecimal(c("pviqtde").AsFloat()));
        if (EditVlVenda->isVisible() && EditVlVenda->Enabled())
            EditVlVenda->SetFocus();
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The weight is taken off before the delete, while the quantity can still be read from the
        // line. With a total of 50, a quantity of 3 and 12.5 per packaging, 37.5 goes and 12.5
        // remains.
        PesoTotal = Arredonda4(PesoTotal - Arredonda4(c("pviqtde").AsFloat() *
                                                      PesoBrutoEmbalagem(produto, embalagem)));
        StatusBar1->Panels()[1].SetText(QStringLiteral("PESO TOTAL: ") + TextoDecimal(PesoTotal));
        QueryPVICB->Delete();
        RecalcularTotaisPedido();
    }
    GroupBox1Exit(GroupBox1);
}

// Loads the price for the product and packaging in the entry and derives the discount and unit
// value from it. The result stays in PrecoAtual, which the later value changes and the posting use
// without asking again.
void TFormPVCB::CarregarPrecoProduto()
{
    const int produto = EditProCod->Text().trimmed().toInt();
    const int embalagem = EditUVECod->Text().trimmed().toInt();
    // The client's price book must be loaded first, because LivroPreco is an argument of the price
    // lookup that follows.
    CarregarLivroCliente();
    PrecoAtual = CarregaPrecoCesta(LivroPreco, Inteiro("pvrcaparcod"), Inteiro("pvcliparcod"),
                                   Inteiro("pvplpgcod"), Inteiro("pvtccod"), Sessao.CodigoEmpresa,
                                   produto, embalagem);
    const TPrecoCesta &p = PrecoAtual;
    EditAppSigla->SetText(p.Aplicacao);
    EditVlProduto->SetText(Valor2(p.VlTabelaBruto));
    EditVlVenda->SetText(Valor2(p.VlVenda));
    // The values are read back from the edits, so the percentage is worked out from the
    // two-decimal figures the user sees. A product value of 50.00 and a sale value of 45.00 give
    // 10.00; a product value of 0 gives 0 instead of a division by zero.
    const double vlProduto = ExtraiValor(EditVlProduto->Text());
    const double vlVenda = ExtraiValor(EditVlVenda->Text());
    EditPercDescAplicado->SetText(
        Valor2(vlProduto > 0 ? (vlProduto - vlVenda) * 100 / vlProduto : 0));
    // The quantity 1 is a suggestion for an empty edit; a quantity already typed is kept when the
    // price is loaded again.
    if (EditQtde->Text().trimmed().isEmpty())
        EditQtde->SetText(QStringLiteral("1"));
    EditEstoque->SetText(TextoDecimal(p.Estoque));
    EditPercDesc->SetText(Valor2(p.PercDesc));
    EditPercAum->SetText(Valor2(p.PercAum));
    // DivUnit splits the packaging price into units: 24.00 with a divisor of 12 shows 2.00.
    // Without a positive divisor the sale value itself is shown.
    EditVlUnit->SetText(Valor2(p.DivUnit > 0 ? vlVenda / p.DivUnit : vlVenda));
    if (EditVlVenda->isVisible() && EditVlVenda->Enabled())
        EditVlVenda->SetFocus();
}

// The counterpart of EditPercDescAplicadoExit: a typed sale value sets the percentage and the unit
// value. Without a product, or with a product value of 0, there is no base for a percentage and
// nothing changes.
void TFormPVCB::EditVlVendaExit(QObject *)
{
    const double vlProduto = ExtraiValor(EditVlProduto->Text());
    if (EditProCod->Text().trimmed().isEmpty() || vlProduto <= 0)
        return;
    if (EditVlVenda->Text().trimmed().isEmpty())
        EditVlVenda->SetText(QStringLiteral("0"));
    const double venda = ExtraiValor(EditVlVenda->Text());
    // A sale value above the product value gives a negative discount: 55.00 against 50.00 shows
    // -10.00.
    EditPercDescAplicado->SetText(Valor2((vlProduto - venda) * 100 / vlProduto));
    EditVlUnit->SetText(Valor2(PrecoAtual.DivUnit > 0 ? venda / PrecoAtual.DivUnit : venda));
}

void TFormPVCB::EditPercDescAplicadoExit(QObject *)
{
    const double vlProduto = ExtraiValor(EditVlProduto->Text());
    if (EditProCod->Text().trimmed().isEmpty() || vlProduto <= 0)
        return;
    if (EditPercDescAplicado->Text().trimmed().isEmpty())
        EditPercDescAplicado->SetText(QStringLiteral("0"));
    // The percentage becomes a price: 10 on a product value of 50.00 gives 45.00. The unit value
    // below is divided from this unrounded result and not from the two decimals shown in
    // EditVlVenda.
    const double venda = vlProduto * (1 - ExtraiValor(EditPercDescAplicado->Text()) / 100);
    EditVlVenda->SetText(Valor2(venda));
    EditVlUnit->SetText(Valor2(PrecoAtual.DivUnit > 0 ? venda / PrecoAtual.DivUnit : venda));
}

void TFormPVCB::bbOrigemPrecoClick(QObject *)
{
    // The checks are reported one at a time in this order, the first missing value ending the
    // method. They follow the inputs of the price lookup, without which there is no price to
    // explain.
    const struct
    {
        bool falta;
        const char *texto;
    } checagens[] = {
        {Inteiro("pvrcaparcod") <= 0, "Selecione o RCA."},
        {Inteiro("pvcliparcod") <= 0, "Selecione o Cliente."},
        {Inteiro("pvplpgcod") <= 0, "Selecione o plano de pagamento."},
        {EditProCod->Text().trimmed().isEmpty(), "Selecione o Produto."},
        {EditUVECod->Text().trimmed().isEmpty(), "Selecione a Embalagem."},
    };
    for (const auto &c : checagens)
        if (c.falta) {
            MostraMensagem(QString::fromUtf8(c.texto), MENS_ADVERTENCIA);
            return;
        }
    // Shows the message that came with the last price loaded; nothing is calculated again here.
    MostraMensagem(PrecoAtual.Mensagem, MENS_INFORMACAO);
}

void TFormPVCB::EditQtdeKeyPress(QObject *, QChar &k)
{
    // Enter in the quantity is what posts the line. The key is cleared first, so it goes no
    // further while messages or focus changes happen.
    if (k == QChar(u'\r')) {
        k = QChar();
        LancarItemCesta();
        return;
    }
    if (!RecusaSinalNegativo(k))
        FiltraTeclaNumerica(k);
}

// Checks the entry and reports a refusal by throwing, so LancarItemCesta has one place for the
// message and the focus. Nothing is written to the basket lines here, though the percentage and
// quantity texts may be replaced by the validator's version.
void TFormPVCB::ValidarItemCesta()
{
    const QString faixa =
        RecusaPercentualLinha(EditPercDescAplicado->Text(), QStringLiteral("%Desc.Aplicado"), true);
    if (!faixa.isEmpty())
        throw TExcecaoEdit(faixa, true, EditPercDescAplicado);
    // The texts are passed as typed, and the item is not const because its percentage and quantity
    // are read back after the validation. The initial values go by position, so their order must
    // follow the members of the struct.
    TItemCestaDigitado item{
        EditProCod->Text(),  EditUVECod->Text(),           EditVlProduto->Text(),
        EditVlVenda->Text(), EditPercDescAplicado->Text(), EditQtde->Text(),
        EditEstoque->Text(), EditPercDesc->Text(),         EditPercAum->Text()};
    TRegrasItemCesta regras;
    regras.StatusOperacao = OperacaoAtual.Status.trimmed();
    // This setting is read from the company's row at each posting, so a change to it applies to
    // the next line without reopening the screen.
    regras.TravaSemEstoque =
        RetornaValorSQL(QStringLiteral("select conftravaprodutosemestoque from conf where "
                                       "confempparcod = :0"),
                        Sessao.CodigoEmpresa)
            .AsString() == QLatin1String("S");
    regras.QtdeFracionada = UsaQtdeFrac;
    regras.UsaCortes = UsaCortes;
    regras.TemLinha = TemLinhaCesta();
    if (regras.TemLinha) {
        // Looking for the same item moves the cursor of the lines, so the position is saved and
        // put back; a check should not change the line selected in the grid.
        const TBookmark marca = QueryPVICB->GetBookmark();
        regras.LinhaDoMesmoItem = QueryPVICB->Locate(
            QStringLiteral("pviprocod;pviuvecod"),
            VarArrayOf({item.Produto.trimmed().toInt(), item.Embalagem.trimmed().toInt()}));
        if (QueryPVICB->BookmarkValid(marca))
            QueryPVICB->GotoBookmark(marca);
    }
    const TRecusaItemCesta recusa = ValidaItemCesta(item, regras);
    EditPercDescAplicado->SetText(item.DescAplicado);
    // The edit is rewritten only if the validator changed the quantity. The new text is then
    // selected, so the user notices it and can type over it.
    if (EditQtde->Text() != item.Qtde) {
        EditQtde->SetText(item.Qtde);
        EditQtde->SelectAll();
    }
    if (!recusa)
        return;
    TCustomEdit *foco = nullptr;
    switch (recusa.Foco) {
    case TFocoItemCesta::Produto:
        foco = EditProCod;
        break;
    case TFocoItemCesta::Venda:
        foco = EditVlVenda;
        break;
    case TFocoItemCesta::Desconto:
        foco = EditPercDescAplicado;
        break;
    case TFocoItemCesta::Qtde:
        foco = EditQtde;
        break;
    case TFocoItemCesta::Nenhum:
        // A refusal that points to no edit goes out as a plain Exception, which the caller shows
        // without moving the focus.
        throw Exception(recusa.Texto);
    }
    throw TExcecaoEdit(recusa.Texto, true, foco);
}

// Runs a whole posting and returns true only if the line was written. The import of a production
// order relies on this result to decide whether to keep the new order.
bool TFormPVCB::LancarItemCesta()
{
    try {
        ValidarItemCesta();
        if (!Editando())
            return false;
        GravarItemCesta();
        RecalcularTotaisPedido();
        if (EditProCod->isVisible() && EditProCod->Enabled())
            EditProCod->SetFocus();
        return true;
    } catch (const TExcecaoEdit &e) {
        // The control in the exception may be missing or not an edit, and then the focus stays
        // where it is. It is moved before the message, so the user comes back to the edit in
        // question.
        if (auto *c = dynamic_cast<TCustomEdit *>(e.Controle()))
            if (c->isVisible() && c->Enabled())
                c->SetFocus();
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
    return false;
}

// Writes the entry into the basket lines and brings weight and discount up to date. It expects
// values that ValidarItemCesta has accepted and a PrecoAtual that belongs to the product in the
// entry.
void TFormPVCB::GravarItemCesta()
{
    // The entry is copied into locals up front. GroupBox1Exit clears the edits and PrecoAtual near
    // the end, so a value needed after that point has to be held here.
    const int produto = EditProCod->Text().trimmed().toInt();
    const int embalagem = EditUVECod->Text().trimmed().toInt();
    const double qtde = ExtraiValor(EditQtde->Text());
    const double venda = ExtraiValor(EditVlVenda->Text());
    auto c = [this](const char *nome) -> TField & {
        return QueryPVICB->FieldByName(QString::fromLatin1(nome));
    };
    const double peso = PesoBrutoEmbalagem(produto, embalagem);
    if (TemLinhaCesta() && QueryPVICB->Locate(QStringLiteral("pviprocod;pviuvecod"),
                                              VarArrayOf({produto, embalagem}))) {
        // An existing line is replaced, not added to. Its old weight is taken off before Edit,
        // while the old quantity is still in the field: going from 3 to 5 at 12.5 each removes
        // 37.5 and later adds 62.5.
        PesoTotal = Arredonda4(PesoTotal - Arredonda4(c("pviqtde").AsFloat() * peso));
        QueryPVICB->Edit();
    } else {
        if (!QueryPVICB->Active())
            QueryPVICB->Open();
        QueryPVICB->Append();
    }
    c("pviprocod").SetAsInteger(produto);
    c("pviuvecod").SetAsInteger(embalagem);
    c("pviuvedes").SetAsString(EditEmbDes->Text());
    c("pviuveun").SetAsString(EditUn->Text());
    c("pviuvemult").SetAsFloat(PrecoAtual.Mult);
    c("appsigla").SetAsString(EditAppSigla->Text());
    // The ordered quantity and the two served quantities start out equal; tbReservarClick sends
    // pviqtdeate, so it has to be filled here.
    for (const char *q : {"pviqtde", "pviqtdeate", "pviqtdeatecar"})
        c(q).SetAsFloat(qtde);
    c("pvivltab").SetAsFloat(ExtraiValor(EditVlProduto->Text()));
    c("pvivlven").SetAsFloat(venda);
    // The line total is rounded to cents on its own, so 1.25 at 3.33 gives 4.1625 and is stored as
    // 4.16.
    c("pvivltotal").SetAsFloat(ArredondaDuasCasas(qtde * venda));
    c("pvicustocompra").SetAsFloat(PrecoAtual.CustoCompra);
    c("pvicustoreal").SetAsFloat(PrecoAtual.CustoReal);
    c("pvipromcod").SetAsInteger(PrecoAtual.Promocao);
    QueryPVICB->Post();
    // The new weight is added after Post, so a post that throws does not add the weight of a line
    // that was not stored.
    PesoTotal = Arredonda4(PesoTotal + Arredonda4(qtde * peso));
    StatusBar1->Panels()[1].SetText(QStringLiteral("PESO TOTAL: ") + TextoDecimal(PesoTotal));
    // The order's discount percentage stays in force over the line as now posted.
    const double percentual = ExtraiValor(EditVlDesc->Text());
    // Clears the entry, including PrecoAtual, so this call must stay after all the fields have
    // been filled. It also locks seller and client, as there is now a line.
    GroupBox1Exit(GroupBox1);
    if (percentual > 0 && percentual < 100) {
        // The subtotal must include the line just posted before the percentage is applied to it.
        // With 10 percent and a new subtotal of 200.00, a discount of 20.00 is spread over the
        // lines.
        RecalcularTotaisPedido();
        RatearDescontoPedido(ArredondaDuasCasas(percentual * SubTotalPedido() / 100), percentual);
    }
}

// Takes the discount both as money and as a percentage; the caller derives one from the other. The
// subtotal is read before the lines change, and the totals are worked out again afterwards from
// the changed lines.
void TFormPVCB::RatearDescontoPedido(double valor, double percentual)
{
    if (!TemLinhaCesta())
        return;
    const double subtotal = SubTotalPedido();
    RateiaDescontoPedidoCesta(*QueryPVICB, subtotal, valor, percentual);
    RecalcularTotaisPedido();
}

void TFormPVCB::EditVlDescEnter(QObject *)
{
    descEntrada_ = EditVlDesc->Text();
}

// Applies the order's percentage when it has changed since the edit was entered. Comparing the
// texts keeps a mere pass through the edit from spreading the same discount again.
void TFormPVCB::EditVlDescExit(QObject *)
{
    if (!Editando())
        return;
    // Without a line there is nothing to spread the discount over, so both the percentage and the
    // stored money value go back to zero.
    if (!TemLinhaCesta()) {
        EditVlDesc->Clear();
        QueryPV->FieldByName(QStringLiteral("pvvldesc")).SetAsFloat(0);
    } else if (EditVlDesc->Text() != descEntrada_) {
        const double percentual = ExtraiValor(EditVlDesc->Text());
        // At 100 or more the order would have no value left. The text from the moment of entry is
        // put back and the focus returns, and the lines have not been touched.
        if (percentual >= 100) {
            MostraMensagem(QStringLiteral("Só é possível conceder um desconto menor que 100%"),
                           MENS_INFORMACAO);
            EditVlDesc->SetText(descEntrada_);
            if (EditVlDesc->isVisible())
                EditVlDesc->SetFocus();
        } else {
            RatearDescontoPedido(ArredondaDuasCasas(percentual * SubTotalPedido() / 100),
                                 percentual);
            EditVlDesc->SetText(EditVlDesc->Text().trimmed());
        }
        // The accepted text becomes the new reference, so leaving again without a change does
        // nothing.
        descEntrada_ = EditVlDesc->Text();
    }
    MostraSaldoFlexivel();
}

void TFormPVCB::DBEdit17Enter(QObject *)
{
    valorDescEntrada_ =
        QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsString() : QString();
}

// The money counterpart of EditVlDescExit: the typed value is turned into a percentage, and both
// go to RatearDescontoPedido.
void TFormPVCB::DBEdit17Exit(QObject *)
{
    if (!Editando())
        return;
    TField &desconto = QueryPV->FieldByName(QStringLiteral("pvvldesc"));
    if (!TemLinhaCesta()) {
        MostraMensagem(QStringLiteral("Não há nenhum valor a ser descontado"), MENS_INFORMACAO);
        EditVlDesc->Clear();
        desconto.SetAsFloat(0);
    } else if (desconto.AsString() != valorDescEntrada_) {
        const double valor = desconto.AsFloat();
        const double subtotal = SubTotalPedido();
        // The discount must stay below the subtotal. A value of 20.00 on 200.00 becomes 10
        // percent, while 200.00 on 200.00 is refused. The test on the subtotal in the next step
        // keeps the division from running with 0.
        if (valor < subtotal) {
            const double percentual = subtotal > 0 ? valor / subtotal * 100 : 0;
            EditVlDesc->SetText(FormatFloat(QStringLiteral("#,##0.00"), percentual));
            RatearDescontoPedido(valor, percentual);
        } else {
            MostraMensagem(QStringLiteral("Só é possível conceder um desconto menor que o valor "
                                          "do pedido"),
                           MENS_INFORMACAO);
            // The field returns to the text saved on entry, so a refused discount does not remain
            // in the order.
            desconto.SetAsString(valorDescEntrada_);
            if (DBEdit17->isVisible())
                DBEdit17->SetFocus();
        }
        // Read again from the field and not from the typed value, so the next comparison starts
        // from what the field holds after the spreading or the refusal.
        valorDescEntrada_ = desconto.AsString();
    }
    MostraSaldoFlexivel();
}

void TFormPVCB::DBGrid2DblClick(QObject *)
{
    if (!Editando() || !TemLinhaCesta())
        return;
    // The product goes in before the packaging, because a changed code makes the handler clear
    // EditUVECod. With both filled, BuscarProdutoCesta can confirm the pair directly and does not
    // need the search window.
    EditProCod->SetText(QueryPVICB->FieldByName(QStringLiteral("pviprocod")).AsString());
    EditUVECod->SetText(QueryPVICB->FieldByName(QStringLiteral("pviuvecod")).AsString());
    if (!BuscarProdutoCesta())
        return;
    TratarItemExistente();
    CarregarPrecoProduto();
}

// Starts a new order, lets the user choose a production order and fills header, notes and basket
// line from its proposal. The line goes through LancarItemCesta like a typed one, so the same
// checks apply. If a step fails, cancela drops the new order.
void TFormPVCB::tbImportarOPClick(QObject *)
{
    if (Editando())
        return;
    tbNovoClick(tbNovo);
    // The new order may not have been started; in that case there is no record to fill and the
    // import ends here.
    if (!Editando())
        return;
    EditCBPropCod->Clear();
    // Undoes the import from whatever point it has reached. The order is cancelled only if it is
    // still being edited, and the state handler is called so the buttons and edits match the
    // result.
    const auto cancela = [this] {
        if (Editando())
            QueryPV->Cancel();
        LimparEntradaItem();
        EditCBPropCod->Clear();
        DsPVStateChange(DsPV);
    };
    try {
        // The produced production orders of the company no order names yet.
        TEdit ordem(this);
        // This edit is not meant to be seen; it gives the listing a place to put the production
        // order number. The edits passed to MostraListagem stand in the order of the first two
        // columns, proposal and then production order.
        ordem.SetVisible(false);
        const QString sql =
            QStringLiteral("select opcbpropcod as Proposta,opcod as OP,opcadhorario as "
                           "Horario,cliparcod as CodCli,c.parfan as Cliente,r.parfan as Vendedor "
                           "from op      join cbprop   on opcbpropcod=cbpropcod      join cli     "
                           " on cliparcod=cbpropcliparcod      join par c    on cliparcod=c.parcod "
                           "     join par r    on cbpropcadusuparcod=r.parcod      left join pv  "
                           "on opcod=pvcbopcod where opempparcod=") +
            QString::number(Sessao.CodigoEmpresa) +
            QStringLiteral(" and pvcbopcod is null       and opsta = 'PD'       and cast(opcod "
                           "as varchar(60)) like :0 order by opcod desc limit 100 ");
        if (!MostraListagem(nullptr, {EditCBPropCod, &ordem}, true, true, false, sql, {}) ||
            ordem.Text().trimmed().toInt() <= 0) {
            cancela();
            return;
        }
        const int op = ordem.Text().trimmed().toInt();
        QueryPV->FieldByName(QStringLiteral("pvcbopcod")).SetAsInteger(op);
        const auto prop = AbreConsultaSQL(
            QStringLiteral(
                "select opcod,cbpropcod,cliparcod,cbpropplpgcod, cbproptccod,cbpropcbprocod,"
                "opiqtdeate, cbpropvl,cbpropvlven,cbproppercdesc, uvecod, "
                "coalesce((estqtde-coalesce(estqtdebloq,0)-coalesce(estqtderes,0)-"
                "coalesce(estqtdediverg,0)-coalesce(estqtdepend,0)),0)/uvemult as estqtdedisp, "
                "cbpropcadusuparcod, cbpropobs, cbpropobssep, cbpropobsnf,appsigla "
                "from op join opi on opcod = opiopcod join cbprop on cbpropcod = opcbpropcod "
                "join est on estprocod = cbpropcbprocod and estempparcod = opempparcod "
                "join app on estappcod = appcod join uve on uveprocod = cbpropcbprocod and "
                "uvetipo = 'P' join cli on cliparcod = cbpropcliparcod join par on parcod = "
                "cliparcod where opcod =:0 and opempparcod = :1 and opsta = 'PD'"),
            VarArrayOf({op, Sessao.CodigoEmpresa}));
        // The order was listed, but the inner joins also need its item, stock, application, client
        // and a packaging of type 'P'. If one is missing, or the status is no longer 'PD', there
        // is nothing to import.
        if (prop->Eof()) {
            cancela();
            return;
        }
        auto col = [&prop](const char *nome) -> TField & {
            return prop->FieldByName(QString::fromLatin1(nome));
        };
        const int cliente = col("cliparcod").AsInteger();
        // The seller comes from the client's registration and not from the user who made the
        // proposal, whom the listing shows as "Vendedor". A client without one ends the import
        // with a message.
        const int rca = RetornaValorSQL(QStringLiteral("select clircaparcod from cli where "
                                                       "cliparcod=:0"),
                                        cliente)
                            .AsInteger();
        if (rca <= 0)
            throw Exception(QStringLiteral("RCA principal não informado no cadastro do cliente."));
        // Representative, client, collection type and plan through their own steps.
        auto passo = [this](const char *campo, int valor, void (TFormPVCB::*handler)(QObject *),
                            QObject *edit) {
            // The value is set and then the same handler runs as for a user's click, so its checks
            // and dependent values apply. The handler may replace or clear the value; comparing
            // afterwards shows whether it was accepted.
            QueryPV->FieldByName(QString::fromLatin1(campo)).SetAsInteger(valor);
            (this->*handler)(edit);
            return Inteiro(campo) == valor;
        };
        // The steps run from left to right and stop at the first refusal. Seller and client come
        // before collection type and plan, so the later handlers find them already in the order.
        if (!passo("pvrcaparcod", rca, &TFormPVCB::bbRCAClick, DBEdit1) ||
            !passo("pvcliparcod", cliente, &TFormPVCB::bbCliClick, DBEdit4) ||
            !passo("pvtccod", col("cbproptccod").AsInteger(), &TFormPVCB::bbTCClick, DBEdit6) ||
            !passo("pvplpgcod", col("cbpropplpgcod").AsInteger(), &TFormPVCB::bbPPClick, DBEdit7)) {
            cancela();
            return;
        }
        MemoObsPed->SetText(col("cbpropobs").AsString());
        MemoObsMap->SetText(col("cbpropobssep").AsString());
        MemoObsNF->SetText(col("cbpropobsnf").AsString());
        // The line from the proposal's values and the production's quantity. Plain numbers:
        // the price steps read the edits without thousands separators.
        PageControl1->SetActivePage(tsItens);
        // The code written below is a product code, so the search mode is set back to match it,
        // whatever mode was in use before.
        bbPro->SetCaption(QStringLiteral("Pro."));
        const int produto = col("cbpropcbprocod").AsInteger();
        const int embalagem = col("uvecod").AsInteger();
        // Stored before the edit is filled, so the change handler sees a resolved code and clears
        // nothing, and leaving the edit does not load a list price over the proposal's price.
        codigoProdutoEntrada_ = QString::number(produto);
        EditProCod->SetText(codigoProdutoEntrada_);
        EditUVECod->SetText(QString::number(embalagem));
        EditProDes->SetText(
            RetornaValorSQL(QStringLiteral("select prodes from pro where procod=:0"), produto)
                .AsString());
        EditEstoque->SetText(TextoDecimal(col("estqtdedisp").AsFloat()));
        EditVlProduto->SetText(Valor2(col("cbpropvl").AsFloat()));
        EditAppSigla->SetText(col("appsigla").AsString());
        EditVlVenda->SetText(Valor2(col("cbpropvlven").AsFloat()));
        const double vlProduto = col("cbpropvl").AsFloat();
        // The discount is derived from the proposal's two values: 200.00 sold at 180.00 gives
        // 10.00. A product value of 0 gives 0.
        EditPercDescAplicado->SetText(Valor2(
            vlProduto > 0 ? (vlProduto - col("cbpropvlven").AsFloat()) * 100 / vlProduto : 0));
        EditPercDesc->SetText(Valor2(col("cbproppercdesc").AsFloat()));
        EditPercAum->SetText(Valor2(col("cbproppercdesc").AsFloat()));
        const double qtde = col("opiqtdeate").AsFloat();
        // Without fractional quantities the decimals are cut and not rounded, so 7.9 becomes 7 and
        // no more is ordered than was produced.
        EditQtde->SetText(UsaQtdeFrac ? Valor2(qtde) : QString::number(std::trunc(qtde), 'f', 0));
        // Needed before the posting, because GravarItemCesta takes the multiplier and the costs
        // from PrecoAtual and no price lookup has run for this line.
        PrecoAtual = CarregaEmbalagemCesta(Sessao.CodigoEmpresa, produto, embalagem);
        // At this point Aplicacao holds the text shown as the packaging description. It is copied
        // to the edit first and then replaced by the proposal's application code two steps below,
        // so the order of these lines matters.
        EditEmbDes->SetText(PrecoAtual.Aplicacao);
        EditUn->SetText(PrecoAtual.Unidade);
        PrecoAtual.Aplicacao = col("appsigla").AsString();
        if (EditQtde->isVisible() && EditQtde->Enabled())
            EditQtde->SetFocus();
        // LancarItemCesta has already shown the reason for a refusal, so here the import is just
        // undone.
        if (!LancarItemCesta())
            cancela();
    } catch (const Exception &e) {
        // An exception with an empty message ends the import silently; the order is cancelled in
        // either case.
        if (!e.Message().isEmpty())
            MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        cancela();
    }
}
