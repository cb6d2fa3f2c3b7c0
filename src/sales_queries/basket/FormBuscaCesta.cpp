/*
 * Runs the type-ahead search dialogs of the basket line: a derived dialog builds its statement in
 * MontarSQLBusca and opens it through AbreBusca, and a column change rewrites that same statement
 * instead of building a new one. Code filters remember the text the list was built with, so
 * leaving one untouched costs no query. The choice travels to the caller in Selecionado and the
 * query's current row, while the typed text, the column and the sort flag live in globals that
 * outlast the dialog. The product variant adds a colour legend, coloured rows and a flashing
 * window.
 */
#include "sales_queries/basket/FormBuscaCesta.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/forms/FormConsulta.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Timer.h"
#include "sales_queries/UtilTelasConsulta.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

#include <cmath>

QString TextoBuscaCestaSalvo;

TFormBuscaCesta::TFormBuscaCesta(QWidget *parent) : TFormListagemImediata(parent, true)
{
    // A window of its own, with its own taskbar button.
    setWindowFlag(Qt::Window, true);
    // Stopped until the product searches start it at the end of their show, so the other dialogs
    // do not flash on a timer.
    Timer1->SetEnabled(false);
    OnClose = {this, &TFormBuscaCesta::FormClose};
}

TFormBuscaCesta::~TFormBuscaCesta() = default;

// The titles are read as UTF-8 because they may carry accents, the field names as Latin-1. The
// grid is held between BeginUpdate and EndUpdate while the columns are added.
void TFormBuscaCesta::CriaColunas(std::initializer_list<TColunaBuscaCesta> colunas)
{
    TDBGridColumns &grade = DBGridB->Columns();
    grade.BeginUpdate();
    for (const TColunaBuscaCesta &c : colunas) {
        TColumn *coluna = grade.Add();
        coluna->SetFieldName(QString::fromLatin1(c.Campo));
        coluna->Title().SetCaption(QString::fromUtf8(c.Titulo));
        coluna->SetWidth(c.Largura);
        if (c.Negrito)
            coluna->Font().SetStyle(fsBold);
    }
    grade.EndUpdate();
}

void TFormBuscaCesta::AbreBusca(const QString &sql, const QList<QPair<QString, Variant>> &valores,
                                const QString &padrao)
{
    TQuery *query = Consulta();
    // The order matters: the query is closed before its text changes, and the named parameters can
    // be bound only once the new text is set. ReabreComPadrao comes last because it opens the
    // query with the pattern.
    query->Close();
    query->SQL().SetText(sql);
    for (const auto &[nome, valor] : valores)
        query->ParamByName(nome).SetValue(valor);
    ReabreComPadrao(padrao);
}

// Leaves the query closed, so the caller must reopen it, as DBGridBTitleClick does. A column
// without a field changes nothing, and a field that is neither text nor numeric keeps the typing
// mode of the column before.
void TFormBuscaCesta::AlterarColunaBusca(TColumn *coluna)
{
    TField *campo = coluna ? coluna->Field() : nullptr;
    if (!campo)
        return;
    if (CampoTexto(campo))
        tipoColuna_ = TTipoColunaBusca::Texto;
    else if (CampoNumerico(campo))
        tipoColuna_ = TTipoColunaBusca::Numerico;
    // Remembered so that a title click on the same column can skip the rewrite.
    ColunaBuscaAtual = coluna->Index();
    // The name first: closing the query frees its fields.
    const QString nome = campo->FieldName();
    TQuery *query = Consulta();
    query->Close();
    query->SQL().SetText(
        ReescreveSQLColuna(query->SQL().Text(), nome, TDirecaoBusca::MantemAnterior));
}

TEdit *TFormBuscaCesta::CriaFiltroCodigo(QWidget *pai, QGridLayout *grade, int linha,
                                         const char *rotulo, const char *nomeCodigo,
                                         TBitBtn *&botao, const char *nomeBotao,
                                         std::initializer_list<TEdit **> descricoes,
                                         std::initializer_list<const char *> nomesDescricoes,
                                         TSQLLookupEvent sql, std::function<void()> rebusca)
{
    auto *codigo = new TEdit(pai);
    codigo->SetName(QString::fromLatin1(nomeCodigo));
    codigo->setMaximumWidth(80);
    botao = new TBitBtn(pai);
    botao->SetName(QString::fromLatin1(nomeBotao));
    botao->SetCaption(QStringLiteral("..."));
    botao->setMaximumWidth(28);
    grade->addWidget(new TLabel(QString::fromUtf8(rotulo), pai), linha, 0);
    grade->addWidget(codigo, linha, 1);
    grade->addWidget(botao, linha, 2);
    // Descriptions fill the grid from column 3 on, after label, code and button. `nomesDescricoes`
    // is walked in step with `descricoes` and must have at least as many entries, in the same
    // order.
    QList<QWidget *> textos;
    int coluna = 3;
    auto nome = nomesDescricoes.begin();
    for (TEdit **descricao : descricoes) {
        *descricao = new TEdit(pai);
        (*descricao)->SetName(QString::fromLatin1(*nome++));
        (*descricao)->SetReadOnly(true);
        (*descricao)->SetTabStop(false);
        grade->addWidget(*descricao, linha, coluna++);
        textos << *descricao;
    }
    TBitBtn *lista = botao;
    // The screen's own exit and button handlers: the lookup, then the search again when the
    // filter's code is not the one the list was built with.
    codigo->OnExit = [codigo, rebusca](QObject *) {
        RestauraCorControle(codigo);
        // Looked up when the event runs, because the lookup is created only after both handlers
        // are set. Without one, or while a list is open, leaving the edit only restores its
        // colour.
        auto *lookup = codigo->findChild<TCriadorLookup *>();
        if (!lookup || ListagemAberta)
            return;
        if (!codigo->Text().trimmed().isEmpty())
            lookup->Executar(codigo);
        // Compared as trimmed text with what CodigoFiltro stored: after a search with "12",
        // leaving with "12 " does nothing, while "15" or "012" searches again. Before the first
        // search the property is unset and reads as empty, so an empty code does not search
        // either.
        if (codigo->Text().trimmed() != codigo->property("codigoBuscado").toString())
            rebusca();
    };
    lista->OnClick = [codigo, lista, rebusca](QObject *) {
        // A list closed without a pick, or a pick of the code already searched, leaves the grid as
        // it is.
        auto *lookup = codigo->findChild<TCriadorLookup *>();
        if (lookup && lookup->Executar(lista) &&
            codigo->Text().trimmed() != codigo->property("codigoBuscado").toString())
            rebusca();
    };
    TCriadorLookup::Create(codigo, textos, lista, std::move(sql));
    return codigo;
}

int TFormBuscaCesta::CodigoFiltro(TEdit *codigo)
{
    // Storing the text is what lets the filter's handlers tell a changed code from an old one, so
    // a statement must take its code through here. Empty text, or text that is no valid int, gives
    // 0 and so turns the filter off.
    const QString texto = codigo->Text().trimmed();
    codigo->setProperty("codigoBuscado", texto);
    return texto.toInt();
}

QString TFormBuscaCesta::PadraoDigitado() const
{
    TColumn *coluna = ColunaSelecionada();
    return Padrao(TextoBusca(), coluna ? coluna->Field() : nullptr);
}

bool TFormBuscaCesta::TeclaPropria(QChar &key)
{
    // Backspace with nothing typed searches again for everything.
    if (key.unicode() != 8 || !TextoBusca().isEmpty())
        return false;
    // Clearing the key and returning true consumes it; in the other cases it stays untouched for
    // the usual typing.
    key = QChar();
    Busca();
    return true;
}

void TFormBuscaCesta::Cancela()
{
    Selecionado = false;
    Close();
}

void TFormBuscaCesta::DBGridBDblClick(QObject *)
{
    TQuery *query = Consulta();
    // A double click on a closed or empty list is no choice, so the dialog stays open.
    if (!query->Active() || query->IsEmpty())
        return;
    Selecionado = true;
    // A modal dialog ends with mrOk; a non-modal one just closes, and only Selecionado tells its
    // caller that a row was chosen.
    if (IsModal())
        SetModalResult(mrOk);
    else
        Close();
}

void TFormBuscaCesta::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key != VK_ESCAPE && key != VK_F1)
        return;
    if (key == VK_ESCAPE)
        Selecionado = false;
    // F1 leaves the choice as it was. The key is zeroed only after this call, which still needs
    // its value.
    TrataTeclasFormulario(DsLoc, key, 0, nullptr, this);
    key = 0;
}

void TFormBuscaCesta::BuscaComFiltros()
{
    const QString texto = TextoBusca();
    // Escaping comes before the spaces are replaced, otherwise the "%" put in their place would be
    // escaped as well: "arroz 5" becomes "%arroz%5%".
    MontarSQLBusca(texto.isEmpty() ? QStringLiteral("%")
                                   : u'%' + EscapaCuringasLike(texto).replace(u' ', u'%') + u'%');
}

TBitBtn *TFormBuscaCesta::AdicionaBotaoFechar()
{
    auto *rodape = new QHBoxLayout;
    rodape->setContentsMargins(6, 4, 6, 4);
    rodape->addStretch(1);
    auto *fechar = new TBitBtn(this);
    fechar->SetName(QStringLiteral("bbFechar"));
    fechar->SetCaption(QStringLiteral("&Fechar"));
    rodape->addWidget(fechar);
    Layout()->addLayout(rodape);
    fechar->OnClick = [this](QObject *) { Close(); };
    return fechar;
}

QString TFormBuscaCesta::SQLLookupFiltroCesta(bool cesta, int tipo)
{
    // By code, :0 is the code and the basket gives one description column, the client two (pardes,
    // parfan). Any other kind gives the list, where :0 is the name pattern; the client list
    // ignores case through ilike, the basket list uses plain like.
    if (cesta)
        return tipo == 1
                   ? QStringLiteral(
                         "select prodes from est join app on estappcod=appcod and appsigla='CB' "
                         "join pro on estprocod=procod join marcas on promarcascod=marcascod "
                         "join uve on estprocod=uveprocod and uvetipo='P' where procod=:0")
                   : QStringLiteral(
                         "select procod as Código, cast(prodes as varchar(100)) as Descrição, "
                         "uvedes as \"Embalagem\", uveun as \"Un\", uvemult as \"Mult\" from est "
                         "join app on estappcod=appcod and appsigla='CB' join pro on "
                         "estprocod=procod join marcas on promarcascod=marcascod join uve on "
                         "estprocod=uveprocod and uvetipo='P' where prodes like :0 order by "
                         "prodes ");
    return tipo == 1 ? QStringLiteral("select pardes,parfan from par join cli on "
                                      "parcod=cliparcod where parsit='A' and parcod=:0")
                     : QStringLiteral("select parcod as Código, pardes as Cliente, parfan as "
                                      "Fantasia from par join cli on parcod=cliparcod where "
                                      "parsit='A' and pardes ilike :0 order by pardes ");
}

void TFormBuscaCesta::FormClose(QObject *, TCloseAction &)
{
    // Stopped first, so that a closed window is not flashed.
    Timer1->SetEnabled(false);
    TextoBuscaCestaSalvo = TextoBusca();
    ColunaListagemSalva = DBGridB->SelectedIndex();
    OrdemDecrescenteBusca = false;
}

// --- product searches -----------------------------------------------------------------------

TColor CorProdutoCesta(double estdisp, double promocao, double campanha, double brinde,
                       double percdesc)
{
    // Written as a negation so that zero and negative stock both land here: with estdisp 0 and
    // promocao 1 the row is maroon, with estdisp 5, brinde 1 and percdesc 3 it is blue.
    if (!(estdisp > 0))
        return clMaroon;
    if (promocao >= 1)
        return clGreen;
    if (campanha >= 1)
        return clTeal;
    if (brinde >= 1)
        return clBlue;
    // Differs from the final black only where the system's text colour is not black.
    if (percdesc > 0)
        return clWindowText;
    return clBlack;
}

TFormBuscaProdutoCesta::TFormBuscaProdutoCesta(QWidget *parent) : TFormBuscaCesta(parent)
{
    resize(900, 460);
    auto *faixa = new QWidget(this);
    faixa->setObjectName(QStringLiteral("PanelLegenda"));
    legenda_ = new QHBoxLayout(faixa);
    legenda_->setContentsMargins(4, 2, 4, 2);
    // Both palette roles are set, so the caption takes the colour whichever of the two the style
    // draws with. The colours must stay the ones CorProdutoCesta returns, or the legend misleads.
    auto caixa = [&](const char *nome, const char *texto, TColor cor) {
        TCheckBox *c = CheckConsulta(faixa, nome, QString::fromUtf8(texto));
        QPalette paleta = c->palette();
        paleta.setColor(QPalette::WindowText, ColorToQColor(cor));
        paleta.setColor(QPalette::ButtonText, ColorToQColor(cor));
        c->setPalette(paleta);
        legenda_->addWidget(c);
        return c;
    };
    cbBrinde = caixa("cbBrinde", "Brinde", clBlue);
    cbSemEstoque = caixa("cbSemEstoque", "Sem estoque", clMaroon);
    cbDescFlexivel = caixa("cbDescFlexivel", "%Desc Flexível", clWindowText);
    cbPromocao = caixa("cbPromocao", "Promoção", clGreen);
    cbCampanha = caixa("cbCampanha", "Campanha", clTeal);
    legenda_->addStretch(1);
    Layout()->insertWidget(0, faixa);
    // Prices as money, also where the row colour paints the cell.
    for (const char *valor : {"vlven", "vlvenunit"})
        QueryLoc->AddField(QString::fromLatin1(valor), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"))
            .SetEditFormat(QStringLiteral("#,##0.00"));
    // No column searched yet: the first key re-targets the statement on the current column.
    ColunaBuscaAtual = 10;
    OnShow = {this, &TFormBuscaProdutoCesta::FormShow};
}

TFormBuscaProdutoCesta::~TFormBuscaProdutoCesta() = default;

void TFormBuscaProdutoCesta::FormShow(QObject *)
{
    MontarSQLBusca(QStringLiteral("%"));
    // Index 1 is the description only while each derived dialog creates it as its second column.
    DBGridB->SetSelectedIndex(1);
    AtualizaStatusColuna(ColunaSelecionada());
    SetActiveControl(DBGridB);
    Timer1->SetEnabled(true);
}

void TFormBuscaProdutoCesta::DBGridBTitleClick(TColumn *coluna)
{
    if (!coluna)
        return;
    // Taken before the selected column moves and put back afterwards, so what was typed carries
    // over to the clicked column.
    const QString texto = TextoBusca();
    if (DBGridB->SelectedIndex() != coluna->Index()) {
        DBGridB->SetSelectedIndex(coluna->Index());
        AtualizaStatusColuna(coluna);
        DefineTextoBusca(texto);
    }
    if (coluna->Index() != ColunaBuscaAtual)
        AlterarColunaBusca(coluna);
    // Reopens in both cases: after a rewrite the query is closed, and on the same column the typed
    // text is simply searched again.
    ReabreComPadrao(PadraoDigitado());
    SetActiveControl(DBGridB);
}

TColor TFormBuscaProdutoCesta::CorLinha() const
{
    TQuery *query = Consulta();
    if (!query->Active() || query->IsEmpty())
        return clBlack;
    auto valor = [query](const char *campo) {
        return query->FieldByName(QString::fromLatin1(campo)).AsFloat();
    };
    // The statement of each product search must return these five fields, even those its grid does
    // not show.
    return CorProdutoCesta(valor("estdisp"), valor("promocao"), valor("campanha"), valor("brinde"),
                           valor("percdesc"));
}

void TFormBuscaProdutoCesta::DesenhaCelula(const QRect &rect, int, TColumn *coluna,
                                           TGridDrawState estado)
{
    if (!coluna || !coluna->Field())
        return;
    // The colour comes from the query's current row, so this relies on the grid standing on the
    // row it is painting.
    DesenhaCelulaGrid(DBGridB, CorLinha(), rect, this, estado, coluna);
}

void TFormBuscaCesta::Selecionar()
{
    MontarSQLBusca(QStringLiteral("%"));
    AtualizaStatusColuna(ColunaSelecionada());
}

void TFormBuscaCesta::LigaExibicaoSelecionando()
{
    OnShow = {this, [this](QObject *) {
                  Application().FlashTaskbar(this);
                  Selecionar();
                  SetActiveControl(DBGridB);
              }};
    OnKeyPress = {this, [this](QObject *, QChar &key) { EnterComoTab(this, key); }};
}
