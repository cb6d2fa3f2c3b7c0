/*
 * Collects product and packaging pairs with their copies into a cached query and passes them to
 * the label engine with the chosen layout. The layout code is looked up first, and LeViewLayout
 * keeps the name of its view in viewLayout_. Leaving the product edit then resolves the typed text
 * to a product code and a packaging, held in hidden edits, and Enter in the copies runs
 * IncluiProduto, which checks the entries and posts the row. The caption of bbPro is the search
 * mode, so the handlers branch on it. Printing walks the query once, builds a plain list of items
 * and calls ImprimirEtiquetas, which reports back line by line into Memo1.
 */
#include "reports/FormImprEtiq.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/ImpressaoEtiquetas.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "printing/labels/DMEtiqueta.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so code that tests it does not reach
// a dead window.
QPointer<TFormImprEtiq> FormImprEtiq;

namespace {

// The session's company inside a statement, so that no code is written into its text.
const QString EmpresaSessao =
    QStringLiteral("cast(nullif(current_setting('orvalek.empresa', true), '') as integer)");

// These captions are also the state: ModoBusca returns what bbPro shows and the handlers compare
// it with these constants. A caption set to other text would be searched as a bar code, the
// default branch in EditcodproExit.
const QString ModoCodigoBarras = QStringLiteral("C.B.");
const QString ModoProduto = QStringLiteral("Pro.");
const QString ModoReferencia = QStringLiteral("Ref.");

// The hidden edits act as storage for the product being entered. They are real controls so that
// the listing and lookup routines can fill and clear them like visible ones.
TEdit *EditOculto(QWidget *pai, const char *nome)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->setVisible(false);
    return e;
}

} // namespace

TFormImprEtiq::TFormImprEtiq(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormImprEtiq"));
    SetCaption(QStringLiteral("Impressão de Etiquetas Zebra"));
    SetKeyPreview(true);
    resize(760, 560);

    ToolBar1 = CriaBarraBotoes(this);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 8);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo =
        CriaPainelTitulo(this, QStringLiteral("IMPRESSÃO DE ETIQUETAS ZEBRA [v19.11.25.01]"));
    AdicionaBarraTopo(PanelTitulo);

    // The list: in memory only, never applied.
    QueryProd = new TQuery(&dbvux(), this);
    QueryProd->setObjectName(QStringLiteral("QueryProd"));
    // With limit 0 the statement brings no rows, just the columns. The two constants give presente
    // and qtde a type although no table column stands behind them.
    QueryProd->SQL().SetText(
        QStringLiteral("select procod,uvecod ,cast('' as varchar) as presente,0 as qtde\n"
                       "from pro\njoin uve on uveprocod = procod\nlimit 0"));
    NovoCampo(QueryProd, "procod", ftInteger, 0, QStringLiteral("Código"));
    NovoCampo(QueryProd, "uvecod", ftInteger, 0, QStringLiteral("Embalagem"));
    NovoCampo(QueryProd, "presente", ftString, 255, QStringLiteral("Presente"));
    NovoCampo(QueryProd, "qtde", ftInteger, 0, QStringLiteral("Quantidade"));
    // The calculated fields hold nothing of their own: QueryProdCalcFields fills them from procod
    // and uvecod, so IncluiProduto writes just the four stored columns.
    QueryProd->AddCalcField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QueryProd->AddCalcField(QStringLiteral("proref"), ftString, 20)
        .SetDisplayLabel(QStringLiteral("Referência"));
    QueryProd->AddCalcField(QStringLiteral("uvecodbar"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Cód. Barras"));
    QueryProd->OnCalcFields = {this, &TFormImprEtiq::QueryProdCalcFields};
    // Cached updates keep Post and Delete from sending statements to the database. Without them,
    // adding a row here would try to write to the joined tables.
    QueryProd->SetCachedUpdates(true);
    DsProd = new TDataSource(this);
    DsProd->setObjectName(QStringLiteral("DsProd"));
    DsProd->SetDataSet(QueryProd);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);
    QWidget *c = Cliente();
    auto *topo = new QGridLayout;
    v->addLayout(topo);
    EditLayEtiqCod = new TEdit(c);
    EditLayEtiqCod->SetName(QStringLiteral("EditLayEtiqCod"));
    EditLayEtiqCod->setMaximumWidth(80);
    bbLayEtiq = NovoBotaoLista(c, "bbLayEtiq", QStringLiteral("Listagem de Layouts de Etiqueta"));
    bbLayEtiq->SetEnabled(true);
    EditLayEtiqDes = NovaDescricao(c, "EditLayEtiqDes");
    EditIntervalo = new TEdit(c);
    EditIntervalo->SetName(QStringLiteral("EditIntervalo"));
    // The default interval of 1 becomes 1000 when it is handed to the engine in tbImprimirClick.
    EditIntervalo->SetText(QStringLiteral("1"));
    EditIntervalo->setMaximumWidth(60);
    TCompCtrl::Cria(EditIntervalo)->AceitarNumeros();
    auto *rotuloLayout = new TLabel(QStringLiteral("Layout Etiq."), c);
    rotuloLayout->setBuddy(EditLayEtiqCod);
    topo->addWidget(rotuloLayout, 0, 0);
    topo->addLayout(LinhaControles({EditLayEtiqCod, bbLayEtiq, EditLayEtiqDes}), 0, 1);
    auto *rotuloIntervalo = new TLabel(QStringLiteral("Intervalo"), c);
    rotuloIntervalo->setBuddy(EditIntervalo);
    topo->addWidget(rotuloIntervalo, 0, 2);
    topo->addWidget(EditIntervalo, 0, 3);
    topo->setColumnStretch(1, 1);

    PanelProduto = new TPanel(c);
    PanelProduto->SetName(QStringLiteral("PanelProduto"));
    auto *linha = new QHBoxLayout(PanelProduto);
    linha->setContentsMargins(0, 2, 0, 2);
    auto *rotuloProduto = new TLabel(QStringLiteral("Produto"), PanelProduto);
    Editcodpro = new TEdit(PanelProduto);
    Editcodpro->SetName(QStringLiteral("Editcodpro"));
    rotuloProduto->setBuddy(Editcodpro);
    bbPro = new TBitBtn(PanelProduto);
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetCaption(ModoCodigoBarras);
    bbPro->SetTabStop(false);
    bbPro->setMaximumWidth(60);
    bbseta = new TBitBtn(PanelProduto);
    bbseta->SetName(QStringLiteral("bbseta"));
    bbseta->SetCaption(QStringLiteral(">"));
    bbseta->SetHint(QStringLiteral("Muda o tipo de busca"));
    bbseta->SetTabStop(false);
    bbseta->setMaximumWidth(30);
    // A filled EditEmbCod means that the packaging is settled. EditcodproExit then skips the
    // search, and IncluiProduto refuses to add a row while it is empty.
    EditEmbCod = EditOculto(PanelProduto, "EditEmbCod");
    EditProDes = EditOculto(PanelProduto, "EditProDes");
    EditEmbDes = EditOculto(PanelProduto, "EditEmbDes");
    auto *rotuloQtde = new TLabel(QStringLiteral("Num. Cópias"), PanelProduto);
    EditQtde = new TEdit(PanelProduto);
    EditQtde->SetName(QStringLiteral("EditQtde"));
    EditQtde->setMaximumWidth(80);
    rotuloQtde->setBuddy(EditQtde);
    TCompCtrl::Cria(EditQtde)->AceitarNumeros();
    for (QWidget *w :
         QList<QWidget *>{rotuloProduto, Editcodpro, bbPro, bbseta, rotuloQtde, EditQtde})
        linha->addWidget(w, w == Editcodpro ? 1 : 0);
    v->addWidget(PanelProduto);

    DBGrid_ListaProdutos =
        GradeSomenteLeitura(c, QStringLiteral("DBGrid_ListaProdutos"), DsProd,
                            {{QStringLiteral("procod"), QStringLiteral("Código")},
                             {QStringLiteral("uvecodbar"), QStringLiteral("Cód. Barras")},
                             {QStringLiteral("proref"), QStringLiteral("Refenrência")},
                             {QStringLiteral("prodes"), QStringLiteral("Descrição")},
                             {QStringLiteral("qtde"), QStringLiteral("Quantidade")}});
    // The widths match the five columns above by position. A column added or moved there needs the
    // same change here and in the loop's bound.
    const int larguras[] = {50, 100, 70, 289, 70};
    for (int i = 0; i < 5; ++i)
        DBGrid_ListaProdutos->Columns()[i]->SetWidth(larguras[i]);
    DBGrid_ListaProdutos->SetOptions(DBGrid_ListaProdutos->Options() | dgRowSelect |
                                     dgAlwaysShowSelection);
    v->addWidget(DBGrid_ListaProdutos, 1);

    GroupBoxComandos = new TGroupBox(QStringLiteral("Comandos da impressora"), c);
    GroupBoxComandos->SetName(QStringLiteral("GroupBoxComandos"));
    auto *g = new QVBoxLayout(GroupBoxComandos);
    Memo1 = new TMemo(GroupBoxComandos);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetReadOnly(true);
    g->addWidget(Memo1);
    v->addWidget(GroupBoxComandos);

    // Products the layout's view has in green, the others in red.
    DBGrid_ListaProdutos->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
            // The grid may paint cells with no record behind them, so the row's flag is read only
            // when there is one.
            if (!coluna || !QueryProd->Active() || QueryProd->IsEmpty())
                return;
            const bool presente =
                QueryProd->FieldByName(QStringLiteral("presente")).AsString() == u'S';
            // The highlight depends on focus as well as selection: with the focus elsewhere, the
            // selected row keeps the plain window background and its green or red text stays
            // readable.
            DBGrid_ListaProdutos->Canvas().Brush().SetColor(
                (estado & gdSelected) && DBGrid_ListaProdutos->hasFocus() ? clHighlight : clWindow);
            DesenhaCelulaGrid(DBGrid_ListaProdutos, presente ? clGreen : clRed, rect, this, estado,
                              coluna);
        }};

    tbImprimir->OnClick = {this, &TFormImprEtiq::tbImprimirClick};
    tbAjuda->OnClick = [](QObject *) {};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    // OnChange, OnEnter and OnExit work together: a changed text drops the old description,
    // entering records the code, and leaving compares the text with CodigoLookupAtual to decide
    // whether a lookup is needed.
    EditLayEtiqCod->OnChange = [this](QObject *s) { LimpaDescricoesCodigo(s, {EditLayEtiqDes}); };
    EditLayEtiqCod->OnEnter = [this](QObject *s) { RegistraCodigoEntrada(s, {EditLayEtiqDes}); };
    EditLayEtiqCod->OnExit = {this, &TFormImprEtiq::EditLayEtiqCodExit};
    // The space key is offered to the listing before the digit filter runs, because a filter
    // placed first would see the space as a character that is not a digit.
    EditLayEtiqCod->OnKeyPress = [this](QObject *s, QChar &k) {
        EspacoAbreListagem(s, k, nullptr, bbLayEtiq);
        FiltraTeclaNumerica(k);
    };
    bbLayEtiq->OnClick = {this, &TFormImprEtiq::bbLayEtiqClick};
    // The lambdas copy this list of pointers, since the local variable is gone once the
    // constructor returns. It is also why the three edits must exist before this line.
    const QList<QWidget *> ocultos{EditEmbCod, EditProDes, EditEmbDes};
    Editcodpro->OnChange = [ocultos](QObject *s) { LimpaDescricoesCodigo(s, ocultos); };
    Editcodpro->OnEnter = [ocultos](QObject *s) { RegistraCodigoEntrada(s, ocultos); };
    Editcodpro->OnExit = {this, &TFormImprEtiq::EditcodproExit};
    Editcodpro->OnKeyPress = {this, &TFormImprEtiq::EditcodproKeyPress};
    bbPro->OnClick = {this, &TFormImprEtiq::bbProClick};
    bbseta->OnClick = {this, &TFormImprEtiq::bbsetaClick};
    // The panel's own enter and exit events frame one entry session: copies start at 1 when the
    // focus comes in, and an unfinished product is dropped when it goes out.
    PanelProduto->OnEnter = {this, &TFormImprEtiq::PanelProdutoEnter};
    PanelProduto->OnExit = {this, &TFormImprEtiq::PanelProdutoExit};
    EditQtde->OnKeyPress = {this, &TFormImprEtiq::EditQtdeKeyPress};
    DBGrid_ListaProdutos->OnDblClick = {this, &TFormImprEtiq::DBGrid_ListaProdutosDblClick};
}

TFormImprEtiq::~TFormImprEtiq() = default;

QString TFormImprEtiq::ModoBusca() const
{
    return bbPro->Caption();
}

// The list has to be open before a product is added or the print button is pressed, as both work
// on QueryProd directly. Opening it here gives an empty set with the fields defined in the
// constructor.
void TFormImprEtiq::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    QueryProd->Open();
}

// While the copies have the focus, the base form does not get the key. Enter thus arrives
// unchanged at EditQtdeKeyPress, which adds the product instead of whatever the base does with it.
void TFormImprEtiq::FormKeyPress(QObject *sender, QChar &key)
{
    if (ActiveControl() == EditQtde)
        return;
    TFormBase::FormKeyPress(sender, key);
}

// Type 1 finds one description by exact code; other values give the listing filtered by
// description. Both take a single parameter, :0, and get the company from the session setting, so
// callers have no second value to bind.
QString TFormImprEtiq::SQLLayout(int tipo) const
{
    return tipo == 1 ? QStringLiteral("select ledes from layetiq where leempparcod =") +
                           EmpresaSessao + QStringLiteral(" and lecod =:0 ")
                     : QStringLiteral("select lecod as \"Codigo\", ledes as \"Descrição\" from "
                                      "layetiq where leempparcod =") +
                           EmpresaSessao + QStringLiteral(" and ledes like :0 order by ledes");
}

// Keeps the view's name in memory so that adding a product needs no further read of the layout. A
// text that is not a whole number, such as "12A", empties the name without a query. The values are
// bound in the order code, then company, matching :0 and :1.
void TFormImprEtiq::LeViewLayout()
{
    bool numero = false;
    const int layout = EditLayEtiqCod->Text().trimmed().toInt(&numero);
    viewLayout_ =
        numero ? RetornaValorSQL(QStringLiteral("select leview from layetiq where lecod "
                                                "=:0 and leempparcod =:1 "),
                                 VarArrayOf({Variant(layout), Variant(Sessao.CodigoEmpresa)}))
                     .AsString()
                     .trimmed()
               : QString();
}

// Leading zeros are removed before the comparison, so "007" counts as the code 7 already looked up
// and causes no new query. The view is read again when BuscaPorCodigo reports success, because
// another code usually means another view.
void TFormImprEtiq::EditLayEtiqCodExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (RemoveZerosEsquerda(EditLayEtiqCod->Text().trimmed()) != CodigoLookupAtual) {
        if (BuscaPorCodigo(nullptr, EditLayEtiqCod, {EditLayEtiqDes}, true, true, bbLayEtiq,
                           SQLLayout(2), SQLLayout(1)))
            LeViewLayout();
    } else {
        // The code did not change, so the description shown is kept and the lookup is marked as
        // done without asking the database.
        MemorizaDescricoes({EditLayEtiqDes}, u'p');
        LookupConcluido = true;
    }
}

// Uses the same listing statement as the lookup on exit. The view is reloaded when a layout was
// chosen; closing the listing without a choice leaves the current one in place.
void TFormImprEtiq::bbLayEtiqClick(QObject *)
{
    if (MostraListagem(nullptr, {EditLayEtiqCod}, true, true, true, SQLLayout(2), {EditLayEtiqDes}))
        LeViewLayout();
}

// The copies are left out on purpose of scope: this clears the product's four edits, while
// PanelProdutoEnter is what puts the copies back to 1.
void TFormImprEtiq::LimpaProduto()
{
    for (TEdit *e : {Editcodpro, EditEmbCod, EditProDes, EditEmbDes})
        e->Clear();
}

// Takes one of three ways. An empty text clears the product, a packaging already known just
// refreshes the descriptions, and other text is searched by the current mode. The search ends with
// one packaging filled in, a listing of the product's packagings, or the general listing when
// nothing matches.
void TFormImprEtiq::EditcodproExit(QObject *sender)
{
    RestauraCorControle(sender);
    // Opening a listing takes the focus from this edit and so fires this handler. Going on would
    // start a second search underneath the open listing.
    if (ListagemAberta)
        return;
    const QString texto = Editcodpro->Text().trimmed();
    if (texto.isEmpty()) {
        for (TEdit *e : {EditEmbCod, EditProDes, EditEmbDes})
            e->Clear();
        LookupConcluido = true;
        return;
    }
    // With a packaging present the text is already a product code, whatever the search mode says,
    // because the listings and the search below put procod in the edit. That is why it is
    // converted to a number here even in bar code mode.
    if (!EditEmbCod->Text().trimmed().isEmpty()) {
        const Variant descricoes = RetornaValorSQL(
            QStringLiteral("select prodes,uvedes from pro join uve on uveprocod = procod and "
                           "uvedispven = 'S' and uvecod = :0 where procod = :1"),
            VarArrayOf({Variant(EditEmbCod->Text().trimmed().toInt()), Variant(texto.toInt())}));
        EditProDes->SetText(VarToStr(descricoes[0]));
        EditEmbDes->SetText(VarToStr(descricoes[1]));
        return;
    }

    // The typed text is bound: a bar code keeps its letters and leading zeros.
    const QString modo = ModoBusca();
    // Bar code is the starting case and the other two modes replace what differs. The cast fixes
    // the parameter's type as text, so "0012" and "12" remain different codes.
    QString condicao = QStringLiteral(" uvecodbar = Cast(:0 as VarChar(254)) ");
    Variant parametro(texto);
    bool procura = true;
    // In product mode a text such as "12A" does not convert, so procura is false, no statement
    // runs and the code below falls through to the general listing.
    if (modo == ModoProduto) {
        bool numero = false;
        const int codigo = texto.toInt(&numero);
        procura = numero;
        condicao = QStringLiteral(" procod=:0 ");
        parametro = Variant(codigo);
    } else if (modo == ModoReferencia) {
        condicao = QStringLiteral(" proref = Cast(:0 as VarChar(254)) ");
    }
    std::unique_ptr<TQuery> achado;
    // The inner select counts the packagings for sale that fit. In bar code mode the count covers
    // those with that code: for a product sold by unit and by box, the box's own bar code gives 1
    // and settles the packaging, while the product code gives 2 and leads to a choice. The
    // parameter :0 then appears twice in the text but is one value.
    if (procura)
        achado = AbreConsultaSQL(
            QStringLiteral("select prodes,uvecod,uvedes,"
                           "(select cast(count(tj.uvecod) as integer) from "
                           "(select distinct u.uveprocod,u.uvecod from uve as u "
                           "where u.uveprocod = procod and ") +
                (modo == ModoCodigoBarras
                     ? QStringLiteral("u.uvecodbar = Cast(:0 as VarChar(254)) and ")
                     : QString()) +
                QStringLiteral("u.uvedispven = 'S' group by uveprocod,uvecod) as tj) as qtde,"
                               "procod from pro "
                               "join uve on procod = uveprocod and uvedispven = 'S' "
                               "join est on estprocod = procod and estempparcod = ") +
                EmpresaSessao + QStringLiteral(" and estdispven = 'S' where") + condicao +
                QStringLiteral("limit 1"),
            parametro);
    // No match and a text that is not a number end alike: the general listing opens so that the
    // user can pick the product by description.
    if (!achado || achado->IsEmpty()) {
        bbProClick(bbPro);
        return;
    }
    const int produto = achado->FieldByName(QStringLiteral("procod")).AsInteger();
    // The product code goes in before the packaging and descriptions. Changing this text fires
    // OnChange, which hands the hidden edits over for clearing, so values set earlier could be
    // lost.
    Editcodpro->SetText(QString::number(produto));
    EditProDes->SetText(achado->FieldByName(QStringLiteral("prodes")).AsString());
    // One packaging needs no question. With more, the listing below is limited to this product;
    // its code is an integer read from the database, so it is written into the text, and :0 stays
    // free for the listing's own filter.
    if (achado->FieldByName(QStringLiteral("qtde")).AsInteger() == 1) {
        EditEmbCod->SetText(achado->FieldByName(QStringLiteral("uvecod")).AsString());
        EditEmbDes->SetText(achado->FieldByName(QStringLiteral("uvedes")).AsString());
        return;
    }
    // Several packagings: the user picks one of the product's.
    MostraListagem(
        nullptr, {Editcodpro, EditEmbCod}, true, true, true,
        QStringLiteral("select procod as \"Código\",uvecod as \"EmbCod\",prodes as \"Descrição\","
                       "uvedes as \"Embalagem\",proref as \"Referência\",uvecodbar as "
                       "\"Código_Barras\" from pro join uve on procod = uveprocod and uvedispven "
                       "= 'S' join est on estprocod = uveprocod and estempparcod = ") +
            EmpresaSessao + QStringLiteral(" and estdispven = 'S' where procod = ") +
            QString::number(produto) +
            QStringLiteral(" and prodes like :0 order by \"Descrição\" "),
        {EditProDes, EditEmbDes});
}

// Letters are dropped in product mode alone, since bar codes and references may contain them. The
// space key is handled before that filter.
void TFormImprEtiq::EditcodproKeyPress(QObject *sender, QChar &key)
{
    EspacoAbreListagem(sender, key, nullptr, bbPro);
    if (ModoBusca() == ModoProduto)
        FiltraTeclaNumerica(key);
}

// Serves the button, the space key and a failed search in EditcodproExit. The filter runs over
// description and packaging joined by a space, so one typed pattern can match across both, for
// instance the end of the description and the start of the packaging. The first four columns
// follow the order of the edits that are passed: the two codes, then the two descriptions.
void TFormImprEtiq::bbProClick(QObject *)
{
    MostraListagem(
        nullptr, {Editcodpro, EditEmbCod}, true, true, true,
        QStringLiteral("Select procod as \"Código\",uvecod as \"Embalagem\",prodes as "
                       "\"Descrição\",uvedes as \"Embalagem\",uvecodbar as \"Cod_Barras\","
                       "proref as \"ref\",uveun as \"UN\", uvemult as \"Mult\" from pro "
                       "join uve on uveprocod = procod join est on estprocod = procod and "
                       "estempparcod = ") +
            EmpresaSessao +
            QStringLiteral(" join marcas on marcascod = promarcascod "
                           "where Cast(prodes||' '||uvedes as varchar(254)) like :0 "
                           "order by \"Descrição\""),
        {EditProDes, EditEmbDes});
}

// Steps through the modes in a ring: "C.B.", "Pro.", "Ref." and back to "C.B.". The new caption
// takes effect at the next search, and the text already typed is not touched.
void TFormImprEtiq::bbsetaClick(QObject *)
{
    const QString modo = ModoBusca();
    bbPro->SetCaption(modo == ModoCodigoBarras
                          ? ModoProduto
                          : (modo == ModoProduto ? ModoReferencia : ModoCodigoBarras));
}

// Most entries can then be confirmed with Enter alone, and an amount left from an earlier session
// in the panel is not carried over.
void TFormImprEtiq::PanelProdutoEnter(QObject *)
{
    EditQtde->SetText(QStringLiteral("1"));
}

void TFormImprEtiq::PanelProdutoExit(QObject *)
{
    LimpaProduto();
}

// The key is set to the null character before the row is added, so Enter is used up here and has
// no second effect after IncluiProduto moves the focus.
void TFormImprEtiq::EditQtdeKeyPress(QObject *, QChar &key)
{
    if (key == QChar(13) && ActiveControl() == EditQtde) {
        key = QChar();
        IncluiProduto();
    }
}

// The checks come first, so a refusal changes neither the list nor the edits. After them the
// product is looked for in the layout's view, the row is written, and the edits are cleared for
// the next product.
void TFormImprEtiq::IncluiProduto()
{
    // The lambda returns nothing, which lets "return recusa(...)" show the message and leave in
    // one statement. The packaging check passes no control, since its edit is hidden and cannot
    // take the focus.
    const auto recusa = [](const QString &texto, TEdit *foco) {
        MostraMensagem(texto, MENS_ADVERTENCIA);
        if (foco)
            foco->SetFocus();
    };
    if (EditLayEtiqCod->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o Layout de Etiqueta."), EditLayEtiqCod);
    if (Editcodpro->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o produto."), Editcodpro);
    if (EditEmbCod->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a embalagem de venda."), nullptr);
    // Copies are a whole number above 0 ("2,5" is no number of copies).
    bool inteiro = false;
    // The conversion also fails for a number too large for an int, such as 99999999999, so an
    // overflowing text is refused with the same message. A plain "0" converts but fails the test
    // above zero.
    const int copias = EditQtde->Text().trimmed().toInt(&inteiro);
    if (ExtraiValor(EditQtde->Text()) <= 0 || !inteiro || copias <= 0)
        return recusa(QStringLiteral("Informe uma quantidade válida."), EditQtde);

    const int produto = Editcodpro->Text().trimmed().toInt();
    const int embalagem = EditEmbCod->Text().trimmed().toInt();
    // Whether the layout's view has the product; its name reaches the statement only resolved.
    const QString presente = viewLayout_.isEmpty()
                                 ? QString()
                                 : RetornaValorSQL(QStringLiteral("select 'S' as presente from ") +
                                                       ResolveViewEtiqueta(viewLayout_) +
                                                       QStringLiteral(" where procod =:0 limit 1"),
                                                   Variant(produto))
                                       .AsString();
    // Searching by the pair keeps packagings of one product apart. Product 10 with packaging 1
    // entered with 5 copies and then with 3 ends as one row of 3, while packaging 2 gets a row of
    // its own.
    if (QueryProd->Locate(QStringLiteral("procod;uvecod"),
                          VarArrayOf({Variant(produto), Variant(embalagem)})))
        QueryProd->Edit();
    else
        QueryProd->Append();
    // If a field or Post raises, the row is cancelled before the error goes on. Otherwise the
    // query would stay in edit or insert state with a half-filled row.
    try {
        QueryProd->FieldByName(QStringLiteral("presente")).SetAsString(presente);
        QueryProd->FieldByName(QStringLiteral("procod")).SetAsInteger(produto);
        QueryProd->FieldByName(QStringLiteral("uvecod")).SetAsInteger(embalagem);
        QueryProd->FieldByName(QStringLiteral("qtde")).SetAsInteger(copias);
        QueryProd->Post();
    } catch (...) {
        QueryProd->Cancel();
        throw;
    }
    // Reached only after a successful Post, so a failure leaves the typed product in place. The
    // focus returns to the product edit for the next entry.
    LimpaProduto();
    Editcodpro->SetFocus();
}

// The confirmed row leaves the cached list alone; the product itself is not touched in the
// database.
void TFormImprEtiq::DBGrid_ListaProdutosDblClick(QObject *)
{
    if (!QueryProd->Active() || QueryProd->IsEmpty())
        return;
    if (MostraMensagem(QStringLiteral("Deseja excluir esse registro?"), MENS_CONFIRMACAO) == mrYes)
        QueryProd->Delete();
}

// Looks up the texts for one row by its product and packaging. A row that Append has just created
// has no product yet, so it is left blank instead of queried. The indices below follow the order
// of the select list, and changing one means changing the other.
void TFormImprEtiq::QueryProdCalcFields(TDataSet &dataSet)
{
    const TField &produto = dataSet.FieldByName(QStringLiteral("procod"));
    if (produto.IsNull() || produto.AsInteger() <= 0)
        return;
    const Variant valores = RetornaValorSQL(
        QStringLiteral("select proref,uvecodbar,prodes,uvedes from pro join uve on procod = "
                       "uveprocod join est on estprocod = procod and estempparcod = ") +
            EmpresaSessao + QStringLiteral(" where procod = :0 and uvecod = :1"),
        VarArrayOf({produto.Value(), dataSet.FieldByName(QStringLiteral("uvecod")).Value()}));
    dataSet.FieldByName(QStringLiteral("proref")).SetAsString(VarToStr(valores[0]));
    dataSet.FieldByName(QStringLiteral("uvecodbar")).SetAsString(VarToStr(valores[1]));
    dataSet.FieldByName(QStringLiteral("prodes")).SetAsString(VarToStr(valores[2]));
}

// Both checks leave the focus on the control that needs input. The rows are then copied into a
// list before the engine starts, so the engine has no dealings with the query or its cursor.
void TFormImprEtiq::tbImprimirClick(QObject *)
{
    if (EditLayEtiqCod->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione um Layout de Etiqueta"), MENS_INFORMACAO);
        EditLayEtiqCod->SetFocus();
        return;
    }
    if (QueryProd->IsEmpty()) {
        MostraMensagem(QStringLiteral("Informe os produtos que serão impressos."), MENS_INFORMACAO);
        Editcodpro->SetFocus();
        return;
    }
    QList<TZebraItem> itens;
    // The loop moves the query's cursor through the rows. With the controls detached the grid does
    // not scroll and repaint along, and DisableControls must be matched by the EnableControls
    // below or the grid would stop following the list.
    DBGrid_ListaProdutos->SetEnabled(false);
    QueryProd->DisableControls();
    for (QueryProd->First(); !QueryProd->Eof(); QueryProd->Next())
        itens.append({QueryProd->FieldByName(QStringLiteral("procod")).AsString(),
                      QueryProd->FieldByName(QStringLiteral("qtde")).AsInteger()});
    // The loop ends past the last row, so the cursor goes back to the first before the grid is
    // attached again.
    QueryProd->First();
    QueryProd->EnableControls();
    DBGrid_ListaProdutos->SetEnabled(true);

    bool numero = false;
    // An interval of 3 is passed as 3000. Empty or non-integer text counts as 1, giving 1000, and
    // 0 is passed on as 0.
    const int intervalo = EditIntervalo->Text().trimmed().toInt(&numero);
    Memo1->Lines().Clear(); // the log of this print only
    ImprimirEtiquetas(EditLayEtiqCod->Text().trimmed().toInt(), itens,
                      (numero ? intervalo : 1) * 1000,
                      [this](const QString &linha) { Memo1->Lines().Add(linha); });
}
