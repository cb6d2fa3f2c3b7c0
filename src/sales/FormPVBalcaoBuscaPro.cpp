/*
 * Lets the counter screen's user find a product and add it to the open order. The list window
 * builds one SQL statement from its column, exact filter and check boxes, then reopens it with new
 * bound values as the user types. Its query lives in a shared data module, so rows and last column
 * can outlast the window. Picking a row copies the product to the screen (`Tela`) and, unless the
 * item is repeated, opens a modal dialog. That dialog loads the price, keeps discount and sale
 * price in step, then copies its fields back and calls `IncluiItem`. `Tela` has to be set before
 * either window is used.
 */
#include "sales/FormPVBalcaoBuscaPro.h"
#include "sales/FormPVLinhas.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/SQLListagem.h"
#include "core/text/Texto.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Timer.h"
#include "sales/ControlesPV.h"
#include "sales/DMPVBalcaoBuscaPro.h"
#include "sales/FormPVBalcao.h"
#include "sales/FormPVBuscaPro.h"
#include "sales/RotinasItensPV.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPalette>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <tuple>

// A QPointer turns null by itself when the form is destroyed, so test it before use.
QPointer<TFormPVBalcaoBuscaPro> FormPVBalcaoBuscaPro;

using namespace LinhasPV;

namespace {

// Field name, title and width. The order matters: counting from zero, `FormShow` asks for column 1
// (proref) and column 3 (prodes), so a column inserted before those changes where the cursor
// lands.
constexpr TColunaBuscaPro ColunasGradeProdutoBalcao[] = {
    {u"procod", u"Código", 50},         {u"proref", u"Referência", 80},
    {u"uvecodbar", u"Cod. Barras", 95}, {u"prodes", u"Produto", 260},
    {u"uvedes", u"Embalagem", 90},      {u"vlven", u"Pr.Venda", 70},
    {u"vlvenunit", u"Pr.Unit", 65},     {u"percdesc", u"%Flex", 50},
    {u"estdisp", u"Estoq.Lj 1", 75},    {u"estqtdecont", u"Estoq.Lj 2", 75},
};

// f_preco narrows its rows by the text on the code, reference, bar code and description only.
bool ColunaDoPrecoBalcao(const QString &coluna)
{
    // The empty name is the state after `Buscar`, when no column was chosen; the pattern then goes
    // to f_preco too.
    return coluna.isEmpty() || coluna == u"procod" || coluna == u"proref" ||
           coluna == u"uvecodbar" || coluna == u"prodes";
}

} // namespace

TFormPVBalcaoBuscaPro::TFormPVBalcaoBuscaPro(QWidget *parent) : TFormListagem(parent, false)
{
    MontaJanelaBuscaPro(*this, Layout(), QStringLiteral("FormPVBalcaoBuscaPro"),
                        QStringLiteral("Busca Produto Balcão [v23.03.23.01]"),
                        DMPVBalcaoBuscaProCompartilhado().DsPro, ColunasGradeProdutoBalcao,
                        cbPromocao, cbCampanha, cbBrinde, cbDescFlexivel, cbSemEstoque);
    StatusBar1->Panels()[0].SetText(QStringLiteral("Busca por CÓDIGO:"));
    StatusBar1->Panels()[0].SetWidth(200);
    // Index 2 needs three panels. One is added at most, which counts on the status bar already
    // having two.
    if (StatusBar1->Panels().Count() < 3)
        StatusBar1->Panels().Add();
    StatusBar1->Panels()[2].SetText(QStringLiteral("F5 para recarregar busca."));
    StatusBar1->Panels()[2].SetWidth(200);

    Timer1->SetInterval(300);
    Timer1->SetEnabled(false);
    OnShow = {this, &TFormPVBalcaoBuscaPro::FormShow};
    OnClose = {this, &TFormPVBalcaoBuscaPro::FormClose};
    OnKeyDown = {this, &TFormPVBalcaoBuscaPro::FormKeyDown};
    DBGridB->OnKeyPress = {this, &TFormPVBalcaoBuscaPro::DBGridBKeyPress};
    DBGridB->OnKeyDown = {this, &TFormPVBalcaoBuscaPro::DBGridBKeyDown};
    DBGridB->OnDblClick = {this, &TFormPVBalcaoBuscaPro::DBGridBDblClick};
    DBGridB->OnColEnter = {this, &TFormPVBalcaoBuscaPro::DBGridBColEnter};
    DBGridB->OnTitleClick = {this, &TFormPVBalcaoBuscaPro::DBGridBTitleClick};
    Timer1->OnTimer = {this, &TFormPVBalcaoBuscaPro::Timer1Timer};
    // "Sem estoque" reloads at once; "Promoção" counts at the next rebuild.
    cbSemEstoque->OnClick = [this](QObject *) { Buscar(QStringLiteral("%")); };
    // The global names the window built last.
    FormPVBalcaoBuscaPro = this;
}

TFormPVBalcaoBuscaPro::~TFormPVBalcaoBuscaPro() = default;

TQuery *TFormPVBalcaoBuscaPro::Consulta() const
{
    // The query belongs to the data module and not to this form, which is why `FormShow` can find
    // it already open.
    return DMPVBalcaoBuscaProCompartilhado().QueryPro;
}

// Builds the statement for the current `colunaBusca_`, and also refreshes `livro_` and
// `valorExato_`. `Reabre` binds both, so this has to run before the first `Reabre` and whenever
// the column, exact filter or check boxes should count.
QString TFormPVBalcaoBuscaPro::MontarSQL()
{
    QString filtroExato;
    if (!ValorFiltro.isEmpty()) {
        // The field name ends up in the SQL text, where it cannot be bound, so only these three
        // are accepted. The value itself is bound as `:valor`.
        if (CampoFiltro != u"procod" && CampoFiltro != u"proref" && CampoFiltro != u"uvecodbar")
            throw Exception(QStringLiteral("Campo de filtro inválido na busca de produtos: ") +
                            CampoFiltro);
        // The cast to text lets one text parameter serve the product code as well as the reference
        // and bar code.
        filtroExato = QStringLiteral("and cast(") + TFormPVBuscaPro::ExpressaoColuna(CampoFiltro) +
                      QStringLiteral(" as varchar(20)) = :valor");
    }
    TQuery *pv = Tela->QueryPV;
    // The price book depends on the order's client and company, so it is looked up again at each
    // build.
    livro_ =
        RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0,:1)"),
                        VarArrayOf({pv->FieldByName(QStringLiteral("pvcliparcod")).AsInteger(),
                                    pv->FieldByName(QStringLiteral("pvempparcod")).AsInteger()}))
            .AsInteger();
    // `:valor` is in the statement only when the filter was not empty at build time. Keeping that
    // value lets `Reabre` bind what matches the SQL text even if `ValorFiltro` changes later.
    valorExato_ = ValorFiltro;

    QString filtro;
    QString ordem;
    TFormPVBuscaPro::FiltroOrdemBusca(colunaBusca_, OrdemDecrescenteBusca, filtro, ordem);
    QStringList l;
    // The inner joins drop a product without a stock row in the company, without a unit marked for
    // sale or without a price; one with several such units gives a row for each. A null
    // `estdispven` counts as 'S' and a null `estforalinha` as 'N'. `nullif` turns a zero divisor
    // into a null unit price instead of an error: 24 with divisor 12 gives 2. The lateral join's
    // `limit 1` keeps a product with several running campaigns from being repeated. `where 1 = 1`
    // lets each optional filter begin with "and".
    l << QStringLiteral("select  p.procod, cast(p.prodes as varchar(100)) as prodes, u.uvedes, "
                        "u.uveun, u.uvecod, p.proembmaster,p.proref,u.uvecodbar,")
      << QStringLiteral("        ") + ExpressaoEstoqueLivreBuscaPro +
             QStringLiteral(" as estdisp,e.estqtdecont,")
      << QStringLiteral("        round(preco.fprvlven,2) as vlven, "
                        "round(preco.fprvlven,2)/cast(nullif(u.uvedivunit,0) as numeric) as "
                        "vlvenunit,")
      << QStringLiteral("        preco.fprpercdesc as percdesc, preco.fprpromcod as promocao,")
      << QStringLiteral("        campanha.brindeibrindecod as campanha,")
      << QStringLiteral("        0 as brinde,p.proarqfoto ") << QStringLiteral("from pro p")
      << QStringLiteral("     join est e on p.procod = e.estprocod and e.estempparcod=:empresa")
      << QStringLiteral("                      and coalesce(e.estdispven,'S') <> 'N'")
      << QStringLiteral("                      and coalesce(e.estforalinha,'N') <> 'S'")
      << QStringLiteral("     join uve u on p.procod = u.uveprocod and u.uvedispven='S'")
      << Tela->RestricaoProdutoRCA << QStringLiteral("     join (")
      << QStringLiteral("          select fprprocod, fprembcod, fprvltab, fprpercdesctab,")
      << QStringLiteral("                 fprpercaumtab, fprvlven, fprpercdesc, fprpromcod, "
                        "fprmens")
      << QStringLiteral("          from f_preco(cast(:livro as integer), cast(:rca as integer), "
                        "cast(:cli as integer), cast(:plano as integer), cast(:tcob as integer), "
                        "cast(:0 as text), 100)")
      << QStringLiteral("     ) as preco on p.procod = preco.fprprocod and u.uvecod = "
                        "preco.fprembcod")
      << QStringLiteral("     left join lateral (select bi.brindeibrindecod from brinde b2 join "
                        "brindei bi on b2.brindecod = bi.brindeibrindecod where date(now()) "
                        "between date(b2.brindedtini) and date(b2.brindedtfim) and "
                        "bi.brindeiprocod = p.procod limit 1) campanha on true")
      << QStringLiteral("where 1 = 1") << filtro << filtroExato
      << (cbSemEstoque->Checked()
              ? QString()
              : QStringLiteral("and ") + ExpressaoEstoqueLivreBuscaPro + QStringLiteral(" > 0"))
      << (cbPromocao->Checked() ? QStringLiteral("and preco.fprpromcod > 0 ") : QString()) << ordem
      << QStringLiteral("limit 100 ");
    // The line breaks keep apart fragments that have no space at their ends; an empty filter
    // leaves only a blank line.
    return l.join(u'\n');
}

// Runs the statement as it stands, with new values only. The order's fields are read when the
// parameters are bound, while `livro_` and `valorExato_` come from the last `MontarSQL`.
void TFormPVBalcaoBuscaPro::Reabre(const QString &padrao)
{
    TQuery *pv = Tela->QueryPV;
    ReabreBuscaProduto(*Consulta(), [&](TParams &params) {
        auto campo = [pv](const char *nome) {
            return pv->FieldByName(QString::fromLatin1(nome)).AsInteger();
        };
        TPedidoBuscaPro pedido;
        pedido.Vendedor = campo("pvrcaparcod");
        pedido.Cliente = campo("pvcliparcod");
        pedido.Plano = campo("pvplpgcod");
        pedido.TipoCobranca = campo("pvtccod");
        // The pattern goes in twice: once for f_preco and once for the column filter. With "10%"
        // on `vlven`, f_preco gets "%" so that it does not discard rows by a text it would compare
        // with other columns, and only the filter gets "10%".
        TFormPVBuscaPro::DefineParametrosPreco(
            params, ColunaDoPrecoBalcao(colunaBusca_) ? padrao : QStringLiteral("%"), padrao,
            campo("pvempparcod"), livro_, pedido, valorExato_);
    });
}

// Starts over without a search column. The exact filter and the check boxes still count, because
// `MontarSQL` reads them again.
void TFormPVBalcaoBuscaPro::Buscar(const QString &padrao)
{
    TQuery *query = Consulta();
    query->Close();
    colunaBusca_.clear();
    // With no column recorded, the next title click rebuilds the statement even on the column used
    // before.
    ColunaFiltro.reset();
    query->SQL().SetText(MontarSQL());
    Reabre(padrao);
}

// Prepares a search on the column but leaves the query closed: the caller has to follow with
// `Reabre`. A missing column or one without a field leaves the current search untouched and open.
void TFormPVBalcaoBuscaPro::DefinirColunaBusca(TColumn *coluna)
{
    if (!coluna || coluna->FieldName().isEmpty())
        return;
    TQuery *query = Consulta();
    query->Close();
    // Set before `MontarSQL`, which takes the filter and the sort order from it.
    colunaBusca_ = coluna->FieldName();
    query->SQL().SetText(MontarSQL());
    TField *campo = query->FindField(coluna->FieldName());
    tipoColuna_ = CampoTexto(campo) ? TTipoColunaBusca::Texto : TTipoColunaBusca::Numerico;
    ColunaFiltro = coluna->Index();
}

// A query not yet open is loaded and starts on column 3. An open one with an exact filter is
// searched again and starts on column 1. Otherwise the earlier rows stay and the cursor goes back
// to the column kept by `FormClose`.
void TFormPVBalcaoBuscaPro::FormShow(QObject *)
{
    TDMPVBalcaoBuscaPro &dm = DMPVBalcaoBuscaProCompartilhado();
    int coluna = dm.UltimaColuna;
    if (!dm.QueryPro->Active()) {
        Buscar(QStringLiteral("%"));
        coluna = 3;
    } else if (!ValorFiltro.isEmpty()) {
        Buscar(QStringLiteral("%"));
        coluna = 1;
    }
    MostraBuscaProdutoNaColuna(*this, coluna, 3);
}

void TFormPVBalcaoBuscaPro::FormClose(QObject *, TCloseAction &)
{
    // Kept in the data module, since the next showing may be by another instance of this form.
    DMPVBalcaoBuscaProCompartilhado().UltimaColuna = FechaBuscaProduto(*this);
}

void TFormPVBalcaoBuscaPro::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(nullptr, key, 0, nullptr, this);
    // Escape goes no further once the common key handler has seen it.
    if (key == VK_ESCAPE)
        key = 0;
}

void TFormPVBalcaoBuscaPro::DBGridBKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_F5) {
        key = 0;
        // The typed text goes first, so that what is shown as typed agrees with the unfiltered
        // list loaded next.
        DefineTextoBusca(QString());
        Buscar(QStringLiteral("%"));
    }
}

void TFormPVBalcaoBuscaPro::DBGridBKeyPress(QObject *, QChar &key)
{
    // A refused key comes back null, and nothing more is done with it.
    FiltraTeclaBusca(key, false);
    if (key.isNull())
        return;
    const char16_t c = key.unicode();
    // The key is cleared once copied, so the grid does not also act on a character used here for
    // searching, picking or closing.
    key = QChar();
    if (c == 13) {
        InsereItem();
        return;
    }
    if (c == 27) {
        Close();
        return;
    }
    if (!AtualizaTextoBusca(QChar(c)))
        return;
    TColumn *coluna = ColunaSelecionada();
    if (!coluna || coluna->FieldName().isEmpty())
        return;
    // While the text is too short the earlier rows remain: on `prodes`, "arr" changes nothing and
    // "arro" searches, and deleting back to "arr" keeps the rows of "arro". Columns without a
    // minimum search from the first character.
    const QString texto = TextoBusca();
    if (texto.isEmpty()) {
        // Nothing typed: everything again.
        Buscar(QStringLiteral("%"));
        return;
    }
    // A description waits for four characters, a bar code for five digits.
    if ((coluna->FieldName() == u"prodes" && texto.size() < 4) ||
        (coluna->FieldName() == u"uvecodbar" && texto.size() < 5))
        return;
    // Has to come before `Reabre`, as it installs the statement the pattern is meant for and notes
    // whether the column holds text or numbers.
    DefinirColunaBusca(coluna);
    Reabre(PadraoBusca(texto, ColunaTexto(), QString()));
}

void TFormPVBalcaoBuscaPro::DBGridBDblClick(QObject *)
{
    InsereItem();
}

// Used by both Enter and double click. Does nothing on a closed or empty list, so the field reads
// below have a current row.
void TFormPVBalcaoBuscaPro::InsereItem()
{
    TQuery *query = Consulta();
    if (!query->Active() || query->IsEmpty())
        return;
    auto texto = [query](const char *campo) {
        return query->FieldByName(QString::fromLatin1(campo)).AsString();
    };
    Tela->EditProCod->SetText(texto("procod"));
    Tela->EditProDes->SetText(texto("prodes"));
    Tela->EditUVECod->SetText(texto("uvecod"));
    Tela->EditEmbDes->SetText(texto("uvedes"));
    Tela->EditUn->SetText(texto("uveun"));
    Tela->EditMaster->SetText(texto("proembmaster"));
    // The check takes no arguments, so the screen's product and packing fields are filled before
    // it. For a repeated item the dialog is skipped and only the typed text is cleared.
    Tela->VerificaItemRepetido();
    if (!ItemRepetido) {
        TFormPVBalcaoBuscaProInsert *insercao = CreateForm<TFormPVBalcaoBuscaProInsert>();
        // Set before `ShowModal`, because the dialog's `FormShow` already reads the price through
        // `Tela`.
        insercao->Tela = Tela;
        // The dialog is released and the typed text cleared on both ways out; a failure then goes
        // on to the caller.
        try {
            insercao->ShowModal();
        } catch (...) {
            insercao->Release();
            DefineTextoBusca(QString());
            throw;
        }
        insercao->Release();
    }
    DefineTextoBusca(QString());
}

void TFormPVBalcaoBuscaPro::DBGridBColEnter(QObject *)
{
    AtualizaStatusColuna(ColunaSelecionada());
}

void TFormPVBalcaoBuscaPro::DBGridBTitleClick(TColumn *coluna)
{
    if (!coluna || coluna->FieldName().isEmpty())
        return;
    const QString padrao = PadraoBusca(TextoBusca(), ColunaTexto(), QString());
    // On the column already searched the statement is still right, so only the pattern is bound
    // again.
    if (!ColunaFiltro || *ColunaFiltro != coluna->Index())
        DefinirColunaBusca(coluna);
    Reabre(padrao);
    if (DBGridB->SelectedIndex() != coluna->Index()) {
        DBGridB->SetSelectedIndex(coluna->Index());
        AtualizaStatusColuna(coluna);
    }
}

void TFormPVBalcaoBuscaPro::Timer1Timer(QObject *)
{
    Application().FlashTaskbar(this);
}

void TFormPVBalcaoBuscaPro::DesenhaCelula(const QRect &rect, int, TColumn *coluna,
                                          TGridDrawState estado)
{
    DesenhaCelulaBuscaPro(DBGridB, Consulta(), this, rect, coluna, estado);
}

// ---- The insertion dialog ----

namespace {

// A value shown with separators, written plainly ("1.234,5000" → "1234,5").
QString NumeroSimplesBalcao(const QString &texto)
{
    QString limpo;
    // A dot is dropped as a thousands mark and the comma is the only decimal mark kept, so "12.50"
    // would be read as 1250.
    for (QChar c : texto)
        if (c.isDigit() || c == u',' || c == u'-')
            limpo += c;
    return FloatToStr(ExtraiValor(limpo));
}

} // namespace

TFormPVBalcaoBuscaProInsert::TFormPVBalcaoBuscaProInsert(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormPVBalcaoBuscaProInsert"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    // Lets the form see keys before the focused field does; `FormKeyPress` needs this to treat
    // Enter and to restrict the quantity.
    SetKeyPreview(true);
    resize(700, 320);

    // These first three are the fields the user works in: only they get the highlight on entry and
    // the recalculation on key up.
    EditQtde = NovoEditItemPV(this, "EditQtde", false);
    EditPercDescAplicado = NovoEditItemPV(this, "EditPercDescAplicado", false);
    EditVlVenda = NovoEditItemPV(this, "EditVlVenda", false);
    EditProCod = NovoEditItemPV(this, "EditProCod", true);
    EditProDes = NovoEditItemPV(this, "EditProDes", true);
    EditEmbDes = NovoEditItemPV(this, "EditEmbDes", true);
    EditUn = NovoEditItemPV(this, "EditUn", true);
    EditMaster = NovoEditItemPV(this, "EditMaster", true);
    EditUVECod = NovoEditItemPV(this, "EditUVECod", true);
    EditEstoqueGerencial = NovoEditItemPV(this, "EditEstoqueGerencial", true);
    EditEstoqueContabil = NovoEditItemPV(this, "EditEstoqueContabil", true);
    EditEstoqueReservado = NovoEditItemPV(this, "EditEstoqueReservado", true);
    EditPromocao = NovoEditItemPV(this, "EditPromocao", true);
    EditDescQtdeCod = NovoEditItemPV(this, "EditDescQtdeCod", true);
    EditPercDesc = NovoEditItemPV(this, "EditPercDesc", true);
    EditPercAum = NovoEditItemPV(this, "EditPercAum", true);
    EditVlUnit = NovoEditItemPV(this, "EditVlUnit", true);
    EditVlProduto = NovoEditItemPV(this, "EditVlProduto", true);
    EditPviVlFinal = NovoEditItemPV(this, "EditPviVlFinal", true);
    EditUVECod->SetVisible(false);
    // Hidden, yet still in use: `bbIncluirClick` copies its value to the screen.
    EditEstoqueReservado->SetVisible(false);
    bbDescQtde = CriaBotaoPV(this, QStringLiteral("bbDescQtde"), QStringLiteral("%"));
    // Enabled by `CarregarDadosDoItem` when the product and packing have a quantity discount to
    // offer.
    bbDescQtde->SetEnabled(false);
    bbOrigemPreco = CriaBotaoPV(this, QStringLiteral("bbOrigemPreco"), QStringLiteral("?"));
    bbIncluir = new TButton(this);
    bbIncluir->SetName(QStringLiteral("bbIncluir"));
    bbIncluir->SetCaption(QStringLiteral("Incluir"));
    // Stays hidden: Enter in the quantity field calls its handler directly.
    bbIncluir->SetVisible(false);
    ImagemProduto = new TImage(this);
    ImagemProduto->setObjectName(QStringLiteral("ImagemProduto"));
    ImagemProduto->SetStretch(true);
    ImagemProduto->setFixedSize(200, 200);
    ImagemProduto->SetPicture(ImagemPadrao());

    auto *h = new QHBoxLayout(this);
    h->addWidget(ImagemProduto);
    auto *g = new QGridLayout;
    h->addLayout(g, 1);
    int linha = 0;
    int coluna = 0;
    // Places a label and its field on a grid six columns wide and moves to the next row when it is
    // full. "Produto" takes columns 0 and 1; the description has its label in 2 and spans 3 to 5,
    // so `coluna` reaches 6 and the row ends.
    auto coloca = [&](const char *rotulo, QWidget *w, int vao = 1) {
        g->addWidget(new TLabel(QString::fromUtf8(rotulo), this), linha, coluna);
        g->addWidget(w, linha, coluna + 1, 1, vao);
        coluna += 1 + vao;
        if (coluna >= 6) {
            coluna = 0;
            ++linha;
        }
    };
    coloca("Produto", EditProCod);
    coloca("", EditProDes, 3);
    coloca("Embalagem", EditEmbDes);
    coloca("Un", EditUn);
    coloca("Master", EditMaster);
    coloca("Est. Loja 1", EditEstoqueGerencial);
    coloca("Est. Loja 2", EditEstoqueContabil);
    coloca("Promoção", EditPromocao);
    coloca("Desc Qtde", EditDescQtdeCod);
    g->addWidget(bbDescQtde, linha, coluna);
    // The button sits in column 2 without a label, but two columns are counted so that "%Desc"
    // takes 4 and 5 and closes the row.
    coluna += 2;
    coloca("%Desc", EditPercDesc);
    coloca("%Aum", EditPercAum);
    coloca("Vl.Unit", EditVlUnit);
    coloca("Vl.Produto", EditVlProduto);
    coloca("Quantidade", EditQtde);
    coloca("%Desc.Apl", EditPercDescAplicado);
    coloca("Vl.Venda", EditVlVenda);
    coloca("Vl.Final", EditPviVlFinal);
    g->addWidget(bbOrigemPreco, linha, coluna);

    OnShow = {this, &TFormPVBalcaoBuscaProInsert::FormShow};
    OnKeyDown = {this, &TFormPVBalcaoBuscaProInsert::FormKeyDown};
    OnKeyPress = {this, &TFormPVBalcaoBuscaProInsert::FormKeyPress};
    bbIncluir->OnClick = {this, &TFormPVBalcaoBuscaProInsert::bbIncluirClick};
    EditVlVenda->OnExit = {this, &TFormPVBalcaoBuscaProInsert::EditVlVendaExit};
    EditPercDescAplicado->OnExit = {this, &TFormPVBalcaoBuscaProInsert::EditPercDescAplicadoExit};
    for (TEdit *e : {EditQtde, EditPercDescAplicado, EditVlVenda})
        e->OnEnter = [](QObject *s) { DestacaControle(s); };
    EditQtde->OnExit = [](QObject *s) { RestauraCorControle(s); };
    // Enter is left out because in this field it includes the item rather than changing the
    // quantity.
    EditQtde->OnKeyUp = [this](QObject *, int &key, TShiftState) {
        if (key == VK_RETURN)
            return;
        // The discount band goes first: it may change the sale price, which `calculaSTIPI` then
        // reads.
        localizarDescQtde();
        calculaSTIPI();
    };
    for (TEdit *e : {EditPercDescAplicado, EditVlVenda})
        e->OnKeyUp = [this](QObject *, int &key, TShiftState) {
            // A Tab that brought the focus here is released in this field. It changes no text, so
            // the database query in `calculaSTIPI` is spared.
            if (key != VK_RETURN && key != VK_TAB)
                calculaSTIPI();
        };
    EditVlVenda->OnKeyPress = [this](QObject *, QChar &k) {
        // The decimal filter runs only if the minus sign was not just refused.
        if (!RecusaSinalNegativo(k))
            FiltraTeclaDecimal(k, EditVlVenda->Text(), false, false);
    };
    // Unlike in the price field, a minus sign is not refused beforehand: the arithmetic takes a
    // negative rate as an increase, -10 on a price of 100 giving 110.
    EditPercDescAplicado->OnKeyPress = [this](QObject *, QChar &k) {
        FiltraTeclaDecimal(k, EditPercDescAplicado->Text(), true, false);
    };
    bbDescQtde->OnClick = [this](QObject *) { Tela->bbDescQtdeClick(Tela); };
    bbOrigemPreco->OnClick = [this](QObject *) {
        try {
            // The size is tested because the button may be pressed with a shorter price list; the
            // message is then empty.
            MostraMensagem(Tela->DadosPrecoItem.size() > 6 ? Tela->DadosPrecoItem[6].AsString()
                                                           : QString(),
                           MENS_INFORMACAO);
        } catch (const Exception &e) {
            MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        }
    };
}

TFormPVBalcaoBuscaProInsert::~TFormPVBalcaoBuscaProInsert() = default;

QImage TFormPVBalcaoBuscaProInsert::ImagemPadrao()
{
    QImage imagem(200, 200, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before anything is drawn.
    imagem.fill(QColor(235, 235, 235));
    QPainter p(&imagem);
    p.setPen(QColor(120, 120, 120));
    // With a one-pixel pen Qt draws the outline one pixel beyond the given size, so 199 puts it on
    // the last row and column of a 200-pixel image.
    p.drawRect(0, 0, 199, 199);
    p.drawText(imagem.rect(), Qt::AlignCenter, QStringLiteral("SEM IMAGEM"));
    return imagem;
}

void TFormPVBalcaoBuscaProInsert::FormShow(QObject *)
{
    // The product comes from the current row of the shared query, so that row must not move
    // between the pick and this point.
    CarregarDadosDoItem(DMPVBalcaoBuscaProCompartilhado()
                            .QueryPro->FieldByName(QStringLiteral("procod"))
                            .AsString());
}

// Fills the dialog from the list's row and from the price read by `Tela`, then tries the quantity
// discount. The order counts: price first, then the fields, then the discount bands, which work on
// those fields.
void TFormPVBalcaoBuscaProInsert::CarregarDadosDoItem(const QString &codigo)
{
    TQuery *linha = DMPVBalcaoBuscaProCompartilhado().QueryPro;
    // The flag lives in the counter screen and would carry over from the previous item, making
    // `localizarDescQtde` undo a discount this item never had.
    Tela->DescQtdeAplicado = false;
    const int produto = linha->FieldByName(QStringLiteral("procod")).AsInteger();
    const int embalagem = linha->FieldByName(QStringLiteral("uvecod")).AsInteger();
    const TFormPVBalcao::TPrecoItemBalcao lido = Tela->LePrecoItem(codigo, produto, embalagem);
    // A reference to the screen's own list, so it is used only after `LePrecoItem`. The reads
    // below go up to index 15, so at least 16 entries are required.
    const QList<Variant> &preco = Tela->DadosPrecoItem;

    const QString arquivo = linha->FieldByName(QStringLiteral("proarqfoto")).AsString().trimmed();
    QImage foto;
    if (!arquivo.isEmpty() && QFileInfo::exists(arquivo))
        foto.load(arquivo);
    // An empty path, a missing file and one that cannot be read as an image all leave `foto` null
    // and end in the placeholder.
    ImagemProduto->SetPicture(foto.isNull() ? ImagemPadrao() : foto);

    EditProCod->SetText(linha->FieldByName(QStringLiteral("procod")).AsString());
    EditProDes->SetText(linha->FieldByName(QStringLiteral("prodes")).AsString());
    EditEmbDes->SetText(linha->FieldByName(QStringLiteral("uvedes")).AsString());
    EditUn->SetText(linha->FieldByName(QStringLiteral("uveun")).AsString());
    EditMaster->SetText(linha->FieldByName(QStringLiteral("proembmaster")).AsString());
    EditUVECod->SetText(QString::number(embalagem));
    EditEstoqueGerencial->SetText(FloatToStr(preco[7].AsFloat()));
    EditEstoqueContabil->SetText(FloatToStr(preco[15].AsFloat()));
    EditEstoqueReservado->SetText(F("#0.0000", lido.Reservado));
    // The three prices start equal. `EditVlProduto` stays as the base for percentages,
    // `EditVlVenda` is what the user changes, and `EditPviVlFinal` is recalculated by
    // `calculaSTIPI`.
    const QString venda = F("#0.0000", preco[2].AsFloat());
    EditVlProduto->SetText(venda);
    EditVlVenda->SetText(venda);
    EditPviVlFinal->SetText(venda);
    EditPromocao->SetText(QString::number(preco[5].AsInteger()));
    EditPercDesc->SetText(F("#0.0000", preco[3].AsFloat()));
    EditPercAum->SetText(F("#0.0000", preco[4].AsFloat()));
    // A price of 24 with divisor 12 shows 2 per unit; a divisor of zero or less shows the full 24.
    const double divisor = preco[8].AsFloat();
    EditVlUnit->SetText(
        F("#0.0000", divisor > 0 ? preco[2].AsFloat() / divisor : preco[2].AsFloat()));
    EditPercDescAplicado->SetText(QStringLiteral("0"));
    const double vlProduto = Valor(EditVlProduto);
    if (vlProduto > 0)
        EditPercDescAplicado->SetText(
            F("#0.0000", (vlProduto - Valor(EditVlVenda)) * 100 / vlProduto));
    if (EditQtde->Text().isEmpty())
        EditQtde->SetText(QStringLiteral("1"));
    // Without a price the fields stay filled in, but the tax notice, the focus change and the
    // quantity discount are skipped.
    if (!lido.TemPreco)
        return;
    const QString aviso = Tela->AvisoTributacaoItem(produto);
    if (!aviso.isEmpty()) {
        // The dialog stays: the screen's own checks decide on the item.
        MostraMensagem(aviso, MENS_ADVERTENCIA);
        return;
    }
    if (EditPercDescAplicado->CanFocus())
        EditPercDescAplicado->SetFocus();
    // Opens the bands that `localizarDescQtde` reads next, so the starting quantity is already
    // checked against them.
    bbDescQtde->SetEnabled(Tela->AbreDescontoQuantidade(produto, embalagem, lido.PrazoMedio));
    localizarDescQtde();
}

// Applies the discount band that fits the quantity, replacing any percentage and sale price typed
// before. The fraction is cut off first, so 12,7 is looked up as 12.
void TFormPVBalcaoBuscaProInsert::localizarDescQtde()
{
    const std::vector<TFaixaDescontoQtde> faixas = Tela->FaixasDescontoQtdeBalcao();
    const TFaixaDescontoQtde *faixa =
        TValidadorItemPV::FaixaDaQuantidade(faixas, std::trunc(Valor(EditQtde)));
    if (!faixa) {
        // Only a discount that came from a band is undone. Without this test, a quantity outside
        // every band would wipe out a discount typed by hand.
        if (Tela->DescQtdeAplicado) {
            EditPercDescAplicado->SetText(QStringLiteral("0,00"));
            EditVlVenda->SetText(EditVlProduto->Text());
        }
        Tela->DescQtdeAplicado = false;
        EditDescQtdeCod->Clear();
        return;
    }
    const double vlProduto = Valor(EditVlProduto);
    EditPercDescAplicado->SetText(F("#,##0.0000", faixa->Taxa));
    // A product price of 50 with a rate of 10 gives 50 - 50 * 10 / 100 = 45.
    EditVlVenda->SetText(F("#0.0000", vlProduto - vlProduto * faixa->Taxa / 100));
    EditDescQtdeCod->SetText(QString::number(faixa->Codigo));
    Tela->DescQtdeAplicado = true;
}

// Recalculates only the final value shown, from the fields as they stand. It queries the database
// at each call, so it is tied to key releases that may change a value.
void TFormPVBalcaoBuscaProInsert::calculaSTIPI()
{
    TPoliticaPVI p;
    p.VlVenda = Valor(EditVlVenda);
    p.VlTabela = Valor(EditVlProduto);
    // Index 8 needs nine entries; with a shorter list the divisor is passed as zero.
    p.DivUnit = Tela->DadosPrecoItem.size() > 8 ? Tela->DadosPrecoItem[8].AsFloat() : 0;
    p.Qtde = Valor(EditQtde);
    // The ST value is asked for the whole line, quantity times price: 3 at 10 sends 30. It has to
    // be in `p` before `VlFinalTotal` is called.
    p.VlST = RetornaValorSQL(
                 QStringLiteral("select frrstvlst from f_retornar_st(:0, :1, :2, "
                                "cast(:3 as numeric))"),
                 VarArrayOf({Tela->QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger(),
                             Tela->LivroPrecoCliente, StrToIntDef(EditProCod->Text(), 0),
                             FormataValorSQL(p.Qtde * p.VlVenda)}))
                 .AsFloat();
    EditPviVlFinal->SetText(F("#,##0.0000", p.VlFinalTotal()));
}

void TFormPVBalcaoBuscaProInsert::AtualizaVlUnit()
{
    double divisor = Tela->DadosPrecoItem.size() > 8 ? Tela->DadosPrecoItem[8].AsFloat() : 1;
    // A missing, zero or negative divisor counts as 1, so the unit price equals the sale price
    // instead of failing on a division.
    if (divisor <= 0)
        divisor = 1;
    EditVlUnit->SetText(F("#0.0000", Valor(EditVlVenda) / divisor));
}

// Turns the typed price into a percentage of the product price: from 100, a price of 90 gives 10
// and one of 110 gives -10. Setting a field's text does not move the focus, so the two exit
// handlers do not trigger each other.
void TFormPVBalcaoBuscaProInsert::EditVlVendaExit(QObject *sender)
{
    RestauraCorControle(sender);
    const double vlProduto = Valor(EditVlProduto);
    // Without a positive product price there is no base for the percentage, and zero would divide
    // by zero. The colour is restored before this, so it comes back in that case too.
    if (EditProCod->Text().isEmpty() || vlProduto <= 0)
        return;
    if (EditVlVenda->Text().trimmed().isEmpty())
        EditVlVenda->SetText(QStringLiteral("0"));
    EditPercDescAplicado->SetText(F("#0.0000", (vlProduto - Valor(EditVlVenda)) * 100 / vlProduto));
    AtualizaVlUnit();
}

// The inverse of `EditVlVendaExit`: 12,5 on a product price of 100 gives a sale price of 87,5. An
// emptied field counts as no discount.
void TFormPVBalcaoBuscaProInsert::EditPercDescAplicadoExit(QObject *sender)
{
    RestauraCorControle(sender);
    const double vlProduto = Valor(EditVlProduto);
    if (EditProCod->Text().isEmpty() || vlProduto <= 0)
        return;
    if (EditPercDescAplicado->Text().trimmed().isEmpty())
        EditPercDescAplicado->SetText(QStringLiteral("0"));
    EditVlVenda->SetText(F("#0.0000", vlProduto * (1 - Valor(EditPercDescAplicado) / 100)));
    AtualizaVlUnit();
}

void TFormPVBalcaoBuscaProInsert::bbIncluirClick(QObject *)
{
    // The product and packing fields are not in this list because `InsereItem` filled them on the
    // screen before opening the dialog.
    for (const auto &[destino, origem] : std::initializer_list<std::pair<TEdit *, TEdit *>>{
             {Tela->EditEstoqueGerencial, EditEstoqueGerencial},
             {Tela->EditEstoqueContabil, EditEstoqueContabil},
             {Tela->EditEstoqueReservado, EditEstoqueReservado},
             {Tela->EditVlProduto, EditVlProduto},
             {Tela->EditPromocao, EditPromocao},
             {Tela->EditDescQtdeCod, EditDescQtdeCod},
             {Tela->EditPercDesc, EditPercDesc},
             {Tela->EditPercAum, EditPercAum},
             {Tela->EditPercDescAplicado, EditPercDescAplicado},
             {Tela->EditQtde, EditQtde}})
        destino->SetText(origem->Text());
    // These two go over without thousands separators or trailing zeros, unlike the plain text
    // copies above.
    Tela->EditVlUnit->SetText(NumeroSimplesBalcao(EditVlUnit->Text()));
    Tela->EditVlVenda->SetText(NumeroSimplesBalcao(EditVlVenda->Text()));
    // The dialog closes even when the inclusion fails. The exception is passed on, so the failure
    // is not taken for a success.
    try {
        Tela->IncluiItem();
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

void TFormPVBalcaoBuscaProInsert::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(nullptr, key, 0, nullptr, this);
}

void TFormPVBalcaoBuscaProInsert::FormKeyPress(QObject *, QChar &key)
{
    // Enter in the quantity includes the item at once; in the other fields it works as Tab.
    if (ActiveControl() == EditQtde) {
        if (key == QChar(u'\r')) {
            key = QChar();
            bbIncluirClick(bbIncluir);
            return;
        }
        // Character 8 is Backspace. A dot or a minus sign is refused, so a negative quantity
        // cannot be typed.
        if (!(key.isDigit() || key == u',' || key == QChar(8)))
            key = QChar();
        return;
    }
    EnterComoTab(this, key);
}
