/*
 * Builds a tabbed screen of report filters, turns the chosen filters into NAME=value text and asks
 * the database for the address of the matching report, which it then opens. The constructor lays
 * out the pages first and wires the form events afterwards. While the pages are built, the code
 * edits and their list buttons are entered in lookups_, and RetornaSQL later uses that table to
 * pick the statement for whichever control asks. A print click checks the required codes where the
 * report has them, gathers the parameters and passes both report name and text to Solicita.
 * Showing the form fills the two periods from the database.
 */
#include "reports/FormGerencial.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/RelatorioJasper.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "shell/Login.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself once the form is deleted, and closing the form asks for that
// deletion, so test it before use.
QPointer<TFormGerencial> FormGerencial;

namespace {

// The lookups of the parties of one role (the role's table joined on its party key).
QString SQLParceiroCodigo(const QString &juncao)
{
    // The join text is pasted into the statement while the party code stays bound as :0, so pass
    // literals here, as RetornaSQL does. With "emp on parcod = empparcod" the result is "select
    // pardes from par join emp on parcod = empparcod where parcod=:0 and parsit<>'I'". A party
    // whose parsit is 'I' is not found, nor is one whose parsit is null, since that comparison is
    // not true.
    return QStringLiteral("select pardes from par join ") + juncao +
           QStringLiteral(" where parcod=:0 and parsit<>'I'");
}

QString SQLParceiroLista(const QString &juncao)
{
    // The join on mun is an inner one, so a party without a matching municipality is absent from
    // this listing although SQLParceiroCodigo still finds it by code.
    return QStringLiteral("select parcod as Código,pardes as Razão, parfan as Fantasia,"
                          "cast(mundes||'-'||munufsigla as varchar(40)) as Município from par "
                          "join ") +
           juncao +
           QStringLiteral(" join mun on parmuncod=muncod where pardes like :0 and parsit<>'I' "
                          "order by pardes;");
}

// The lookups of a plain table: its code, its description.
QString SQLTabelaCodigo(const QString &tabela, const QString &codigo, const QString &descricao)
{
    // For "marcas", "marcascod", "marcasdes" this gives "select marcasdes from marcas where
    // marcascod=:0". Table and column names cannot be bound, so they are joined as text and have
    // to come from literals.
    return QStringLiteral("select ") + descricao + QStringLiteral(" from ") + tabela +
           QStringLiteral(" where ") + codigo + QStringLiteral("=:0");
}

QString SQLTabelaLista(const QString &tabela, const QString &codigo, const QString &descricao)
{
    // The description column serves three times: as the shown column, as the one matched against
    // the pattern and as the sort key. Unlike the party lookups, there is no filter on a status.
    return QStringLiteral("select ") + codigo + QStringLiteral(" as Código,") + descricao +
           QStringLiteral(" as Descrição from ") + tabela + QStringLiteral(" where ") + descricao +
           QStringLiteral(" like :0 order by ") + descricao + QStringLiteral(";");
}

// The basic-basket products: stock rows of the application "CB" with their sale packaging.
const QString JuncoesProdutoCesta =
    QStringLiteral("from est join app on estappcod=appcod and appsigla='CB' join pro on "
                   "estprocod=procod join marcas on promarcascod=marcascod join uve on "
                   "estprocod=uveprocod and uvetipo='P' ");

// The edit's text as a code: 0 when empty or not a number.
qlonglong Codigo(const TEdit *edit)
{
    // Surrounding blanks are dropped, so " 12 " gives 12, while "1,5" and a number too large for
    // 64 bits give 0. A typed 0 therefore cannot be told from an empty edit, which Falta relies
    // on. A negative number passes through unchanged.
    bool ok = false;
    const qlonglong valor = edit->Text().trimmed().toLongLong(&ok);
    return ok ? valor : 0;
}

QString Data(const TDateTimePicker *picker)
{
    // The day comes first and both day and month have two digits, whatever the user's regional
    // settings: 5 March 2024 becomes "05/03/2024".
    return picker->Date().toString(QStringLiteral("dd/MM/yyyy"));
}

// NAME=value pairs joined by "&".
QString Pares(const QList<QPair<QString, QString>> &pares)
{
    // Values are joined without escaping. The callers pass numbers and dates, which contain
    // neither "&" nor "="; a free-text value would need encoding before it came through here. Two
    // pairs give "P_EMP=1&P_RCA=0", with no separator at either end.
    QStringList texto;
    for (const auto &p : pares)
        texto << p.first + QStringLiteral("=") + p.second;
    return texto.join(QStringLiteral("&"));
}

TTabSheet *Pagina(TPageControl *paginas, const QString &nome, const QString &titulo)
{
    TTabSheet *pagina = paginas->AddPage(titulo);
    pagina->SetName(nome);
    return pagina;
}

TBitBtn *BotaoImprimir(QWidget *pagina, QGridLayout *grade, int linha, const QString &nome)
{
    // The button sits at the right of column 3, the column that the page grid stretches. The empty
    // row below it takes the spare height, so the filter rows stay packed at the top: a button on
    // row 16 gives the stretch to row 17.
    auto *botao = new TBitBtn(pagina);
    botao->SetName(nome);
    botao->SetCaption(QStringLiteral("&Imprimir"));
    grade->addWidget(botao, linha, 3, Qt::AlignRight);
    grade->setRowStretch(linha + 1, 1);
    return botao;
}

} // namespace

TFormGerencial::TFormGerencial(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormGerencial"));
    SetCaption(QStringLiteral("Gerencial"));
    SetKeyPreview(true);
    resize(760, 560);
    // The controls have to exist before the events are wired, because FormShow writes to the date
    // pickers without testing them.
    MontaTela();

    OnShow = {this, [this](QObject *s) { FormShow(s); }};
    OnKeyDown = {this,
                 [this](QObject *s, int &key, TShiftState shift) { FormKeyDown(s, key, shift); }};
    OnKeyPress = {this, [this](QObject *, QChar &key) { EnterComoTab(this, key); }};
    OnPaint = {this, [](QObject *) { TrazFormsAuxiliaresFrente(); }};
    // The form leaves the list of open forms before caFree asks for its deletion, so the list does
    // not keep a pointer to a deleted form.
    OnClose = {this, [this](QObject *, TCloseAction &acao) {
                   RegistraFormFechado(ListaFormsAbertos, this);
                   acao = caFree;
               }};
}

TFormGerencial::~TFormGerencial() = default;

// Adds one filter row made of a code edit, a description edit and a list button, and returns the
// code edit. The name must start with "Edit", because the other two names are derived from it:
// "EditEmpVenAcum" gives "EditEmpVenAcumDes" and, after cutting four characters, "bbEmpVenAcum".
TEdit *TFormGerencial::CodigoLookup(QWidget *pagina, int linha, const char *rotulo,
                                    const char *nome, TLookup lookup)
{
    // The unchecked cast requires a page that already has a QGridLayout, which the pagina helper
    // in MontaTela installs.
    auto *grade = static_cast<QGridLayout *>(pagina->layout());
    TLayoutFiltros l(pagina, grade);
    TEdit *codigo = nullptr;
    TEdit *descricao = nullptr;
    TSpeedButton *botao = nullptr;
    // These arrays are named variables so that the pointers from constData stay valid throughout
    // the call to l.Codigo.
    const QByteArray nomeDes = QByteArray(nome) + "Des";
    const QByteArray nomeBotao = QByteArray("bb") + QByteArray(nome).mid(4);
    l.Codigo(linha, 0, rotulo, nome, codigo, nomeDes.constData(), descricao, nomeBotao.constData(),
             botao);
    botao->SetHint(QStringLiteral("Listagem de Produtos"));
    descricao->SetTabStop(false);
    // Both controls are registered under the same kind because RetornaSQL may receive either one
    // as sender. A control missing from this table gets no statement.
    lookups_.insert(codigo, lookup);
    lookups_.insert(botao, lookup);
    // The callback only forwards to RetornaSQL, which keeps the statements of the whole screen in
    // one place.
    TCriadorLookup::Create(codigo, {descricao}, botao, [this](QObject *s, int tipo, QString &sql) {
        RetornaSQL(s, tipo, sql);
    });
    return codigo;
}

void TFormGerencial::MontaTela()
{
    // The screen nests two levels of tabs: the outer control holds the two groups, and each group
    // page holds its own page control with the report pages. Member pointers are filled in along
    // the way, so a control must be created here before a handler or parameter method can read it.
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(2, 2, 2, 2);
    coluna->addWidget(CriaPainelTitulo(this, QStringLiteral("GERENCIAL [V14.02.15.1]")));
    PageControlGrupo = new TPageControl(this);
    PageControlGrupo->SetName(QStringLiteral("PageControlGrupo"));
    coluna->addWidget(PageControlGrupo, 1);
    tsMinhasVendas =
        Pagina(PageControlGrupo, QStringLiteral("tsMinhasVendas"), QStringLiteral("Minhas Vendas"));
    tsEstoque = Pagina(PageControlGrupo, QStringLiteral("tsEstoque"), QStringLiteral("Estoque"));
    PageControlVendas = new TPageControl(tsMinhasVendas);
    PageControlVendas->SetName(QStringLiteral("PageControlVendas"));
    (new QVBoxLayout(tsMinhasVendas))->addWidget(PageControlVendas);
    PageControlEstoque = new TPageControl(tsEstoque);
    PageControlEstoque->SetName(QStringLiteral("PageControlEstoque"));
    (new QVBoxLayout(tsEstoque))->addWidget(PageControlEstoque);

    // Creates a report page together with its grid, and must run before periodo, CodigoLookup or
    // BotaoImprimir is used on that page. Titles are decoded as UTF-8 because they carry accents,
    // while the object names are plain ASCII.
    auto pagina = [](TPageControl *paginas, const char *nome, const char *titulo) {
        TTabSheet *p = Pagina(paginas, QString::fromLatin1(nome), QString::fromUtf8(titulo));
        auto *grade = new QGridLayout(p);
        grade->setColumnStretch(3, 1);
        return p;
    };
    // The pickers are taken as references to pointers, so the call sets the form's own members.
    // The period occupies row 0, which is why the code rows of these pages start at 1.
    auto periodo = [](TTabSheet *p, const char *nome1, const char *nome2, TDateTimePicker *&d1,
                      TDateTimePicker *&d2) {
        TLayoutFiltros l(p, static_cast<QGridLayout *>(p->layout()));
        d1 = l.Data(0, 0, nome1, "Período");
        d2 = l.Data(0, 2, nome2, "a");
    };

    // Minhas Vendas: Vendas Acumuladas
    tsVendasAcumuladas = pagina(PageControlVendas, "tsVendasAcumuladas", "Vendas Acumuladas");
    periodo(tsVendasAcumuladas, "D1VenAcum", "D2VenAcum", D1VenAcum, D2VenAcum);
    // The same variable is pointed at each report page in turn, so it must be reassigned before
    // the rows of the next page are added.
    TTabSheet *p = tsVendasAcumuladas;
    EditEmpVenAcum = CodigoLookup(p, 1, "Empresa", "EditEmpVenAcum", TLookup::Empresa);
    EditSupVenAcum = CodigoLookup(p, 2, "Supervisor", "EditSupVenAcum", TLookup::Supervisor);
    EditCatRCAVenAcum =
        CodigoLookup(p, 3, "Cat.Vendedor", "EditCatRCAVenAcum", TLookup::CatVendedor);
    EditRCAVenAcum = CodigoLookup(p, 4, "Vendedor", "EditRCAVenAcum", TLookup::Vendedor);
    EditFornVenAcum = CodigoLookup(p, 5, "Fornecedor", "EditFornVenAcum", TLookup::Fornecedor);
    EditDeppVenAcum = CodigoLookup(p, 6, "Departamento", "EditDeppVenAcum", TLookup::Departamento);
    EditSecpVenAcum = CodigoLookup(p, 7, "Seção", "EditSecpVenAcum", TLookup::Secao);
    EditCatVenAcum = CodigoLookup(p, 8, "Categoria", "EditCatVenAcum", TLookup::Categoria);
    EditSCatVenAcum = CodigoLookup(p, 9, "SubCategoria", "EditSCatVenAcum", TLookup::SubCategoria);
    EditMarcaVenAcum = CodigoLookup(p, 10, "Marca", "EditMarcaVenAcum", TLookup::Marca);
    EditFamVenAcum = CodigoLookup(p, 11, "Família", "EditFamVenAcum", TLookup::Familia);
    EditLocVenAcum = CodigoLookup(p, 12, "Localidade", "EditLocVenAcum", TLookup::Localidade);
    EditGrupoCliVenAcum =
        CodigoLookup(p, 13, "Grupo.Cli", "EditGrupoCliVenAcum", TLookup::GrupoCli);
    {
        TLayoutFiltros l(p, static_cast<QGridLayout *>(p->layout()));
        // The order of these items is part of the request: ParametrosVendasAcumuladas sends the
        // position plus one as P_APR. Inserting or sorting items would change the number sent for
        // the entries that follow.
        cbAprVenAcum = l.Combo(
            14, 0, "cbAprVenAcum", "Apresentação",
            {QStringLiteral("Categoria"), QStringLiteral("Cliente"), QStringLiteral("Cobrança"),
             QStringLiteral("Data"), QStringLiteral("Departamento"), QStringLiteral("Família"),
             QStringLiteral("Fornecedor"), QStringLiteral("Grupo de Cliente"),
             QStringLiteral("Localidade"), QStringLiteral("Marca"), QStringLiteral("Mês"),
             QStringLiteral("Operação de Venda"), QStringLiteral("Pl.Pagamento"),
             QStringLiteral("Seção"), QStringLiteral("SubCategoria"), QStringLiteral("Supervisor"),
             QStringLiteral("Vendedor")});
        // Position 3 is "Data", which goes out as P_APR=4.
        cbAprVenAcum->SetItemIndex(3);
        cbClassifVenAcum =
            l.Combo(15, 0, "cbClassifVenAcum", "Classificação",
                    {QStringLiteral("Alfabética"), QStringLiteral("MAOIR participação")});
        cbClassifVenAcum->SetItemIndex(0);
    }
    bbImprVenAcum = BotaoImprimir(p, static_cast<QGridLayout *>(p->layout()), 16,
                                  QStringLiteral("bbImprVenAcum"));

    // Minhas Vendas: Comissão de Vendas
    tsComissao = pagina(PageControlVendas, "tsComissao", "Comissão de Vendas");
    periodo(tsComissao, "D1Comiss", "D2Comiss", D1Comiss, D2Comiss);
    p = tsComissao;
    EditEmpComiss = CodigoLookup(p, 1, "Empresa", "EditEmpComiss", TLookup::Empresa);
    EditRCAComiss = CodigoLookup(p, 2, "Vendedor", "EditRCAComiss", TLookup::Vendedor);
    {
        TLayoutFiltros l(p, static_cast<QGridLayout *>(p->layout()));
        // The click handler recognises "Detalhado" by its position, 1, so these two items must
        // keep their order.
        CBAprComiss = l.Combo(3, 0, "CBAprComiss", "Apresentação",
                              {QStringLiteral("Resumo"), QStringLiteral("Detalhado")});
        CBAprComiss->SetItemIndex(0);
    }
    bbImprComiss = BotaoImprimir(p, static_cast<QGridLayout *>(p->layout()), 4,
                                 QStringLiteral("bbImprComiss"));

    // Estoque: Posição de Estoque
    tsPosicaoEstoque = pagina(PageControlEstoque, "tsPosicaoEstoque", "Posição de Estoque");
    p = tsPosicaoEstoque;
    // This page has no period, so its code rows begin at 0.
    EditEmpPosEst = CodigoLookup(p, 0, "Empresa", "EditEmpPosEst", TLookup::Empresa);
    EditFornPosEst = CodigoLookup(p, 1, "Fornecedor", "EditFornPosEst", TLookup::Fornecedor);
    EditAppPosEst = CodigoLookup(p, 2, "Aplicação", "EditAppPosEst", TLookup::Aplicacao);
    EditDeppPosEst = CodigoLookup(p, 3, "Departamento", "EditDeppPosEst", TLookup::Departamento);
    bbImprPosEst = BotaoImprimir(p, static_cast<QGridLayout *>(p->layout()), 4,
                                 QStringLiteral("bbImprPosEst"));

    // Estoque: Ficha Técnica
    tsFichaTecnica = pagina(PageControlEstoque, "tsFichaTecnica", "Ficha Técnica");
    p = tsFichaTecnica;
    EditEmpFichaTec = CodigoLookup(p, 0, "Empresa", "EditEmpFichaTec", TLookup::Empresa);
    EditProCBFichaTec =
        CodigoLookup(p, 1, "Produto (Cesta Básica)", "EditProCBFichaTec", TLookup::ProdutoCesta);
    bbImprFichaTec = BotaoImprimir(p, static_cast<QGridLayout *>(p->layout()), 2,
                                   QStringLiteral("bbImprFichaTec"));

    bbImprVenAcum->OnClick = {this, [this](QObject *s) { bbImprVenAcumClick(s); }};
    bbImprComiss->OnClick = {this, [this](QObject *s) { bbImprComissClick(s); }};
    bbImprPosEst->OnClick = {this, [this](QObject *s) { bbImprPosEstClick(s); }};
    bbImprFichaTec->OnClick = {this, [this](QObject *s) { bbImprFichaTecClick(s); }};
    PageControlGrupo->SetActivePage(tsMinhasVendas);
}

void TFormGerencial::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    // The membership test is needed as well as the tipo test: QHash::value returns a default
    // TLookup for an unknown key, and that is Empresa, so a foreign sender would otherwise receive
    // the company statement.
    if ((tipo != 1 && tipo != 2) || !lookups_.contains(sender))
        return;
    const bool codigo = tipo == 1;
    // The two helpers write straight into sql through their reference captures and choose between
    // the code and the listing form. They return nothing, which lets the cases below end with
    // "return parceiro(...)".
    auto parceiro = [&](const char *juncao) {
        sql = codigo ? SQLParceiroCodigo(QString::fromLatin1(juncao))
                     : SQLParceiroLista(QString::fromLatin1(juncao));
    };
    auto tabela = [&](const char *t, const char *cod, const char *des) {
        sql = codigo ? SQLTabelaCodigo(QString::fromLatin1(t), QString::fromLatin1(cod),
                                       QString::fromLatin1(des))
                     : SQLTabelaLista(QString::fromLatin1(t), QString::fromLatin1(cod),
                                      QString::fromLatin1(des));
    };
    // A new TLookup value needs a case here; without one, sql would be left untouched for its
    // controls.
    switch (lookups_.value(sender)) {
    case TLookup::Empresa:
        return parceiro("emp on parcod = empparcod");
    case TLookup::Supervisor:
        return parceiro("supervisor on parcod = sup_parcod");
    case TLookup::Vendedor:
        return parceiro("rca on parcod = rcaparcod");
    case TLookup::Fornecedor:
        return parceiro("forn on parcod = forparcod");
    case TLookup::CatVendedor:
        return tabela("cr", "crcod", "crdes");
    case TLookup::Localidade:
        return tabela("loc", "loccod", "locdes");
    case TLookup::GrupoCli:
        return tabela("cliente_grupo", "cg_codigo", "cg_descricao");
    case TLookup::Departamento:
        return tabela("depp", "deppcod", "deppdes");
    case TLookup::Secao:
        return tabela("secp", "secpcod", "secpdes");
    case TLookup::Categoria:
        return tabela("cat", "catcod", "catdes");
    case TLookup::SubCategoria:
        return tabela("scat", "scatcod", "scatdes");
    case TLookup::Marca:
        return tabela("marcas", "marcascod", "marcasdes");
    case TLookup::Familia:
        return tabela("fam", "famcod", "famdes");
    case TLookup::Aplicacao:
        return tabela("app", "appcod", "appdes");
    case TLookup::ProdutoCesta:
        // Both forms share the same inner joins, so a typed code is accepted under the same
        // conditions as a listed one: the product needs a stock row of application 'CB', a brand
        // and a packaging row of type 'P'. A product outside the basket finds no description.
        sql = codigo ? QStringLiteral("select prodes ") + JuncoesProdutoCesta +
                           QStringLiteral("where procod=:0")
                     : QStringLiteral("select procod as Código, cast(prodes as varchar(100)) as "
                                      "Descrição, uvedes as \"Embalagem\", uveun as \"Un\", "
                                      "uvemult as \"Mult\" ") +
                           JuncoesProdutoCesta +
                           QStringLiteral("where prodes like :0 order by "
                                          "prodes ");
        return;
    }
}

void TFormGerencial::FormShow(QObject *)
{
    IniciaFormulario(this);
    // The first two columns of the row are the start and end of the default period, used for both
    // sales pages. When no row comes back, the pickers keep the dates they had. Because this runs
    // on show, a period chosen earlier is overwritten when the event fires again.
    const std::optional<Variant> linha =
        RetornaLinhaSQL(QStringLiteral("select * from f_data(DATE(now()))"));
    if (!linha)
        return;
    const QDate de = (*linha)[0].AsDate();
    const QDate ate = (*linha)[1].AsDate();
    D1VenAcum->SetDate(de);
    D1Comiss->SetDate(de);
    D2VenAcum->SetDate(ate);
    D2Comiss->SetDate(ate);
}

void TFormGerencial::FormKeyDown(QObject *, int &key, TShiftState)
{
    // Escape is consumed before the question is asked and does not reach the common key handling
    // below. The form closes on a Yes answer; otherwise it stays as it was.
    if (key == VK_ESCAPE) {
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            Close();
        return;
    }
    TrataTeclasFormulario(nullptr, key, 0, nullptr, this);
}

QString TFormGerencial::UsuarioId()
{
    // Finds the user's id through the employee who is logged in. A null result is sent as 0, so
    // the P_USU parameter always has a number.
    const Variant id = RetornaValorSQL(
        QStringLiteral("select usuid from usu where usufunparcod=:0"), RetornaFuncionarioUsuario());
    return QString::number(id.IsNull() ? 0 : id.AsInteger());
}

QString TFormGerencial::ParametrosVendasAcumuladas() const
{
    // An edit left empty goes out as 0, and the pair is still sent, so the report receives the
    // same set of names whatever was filled in.
    const auto c = [](const TEdit *e) { return QString::number(Codigo(e)); };
    // This text starts with a separator, unlike the other three: "&P_USU=7&P_DTDE=01/03/2024" and
    // so on for a user with id 7.
    return QStringLiteral("&") +
           Pares({{QStringLiteral("P_USU"), UsuarioId()},
                  {QStringLiteral("P_DTDE"), Data(D1VenAcum)},
                  {QStringLiteral("P_DTATE"), Data(D2VenAcum)},
                  {QStringLiteral("P_EMP"), c(EditEmpVenAcum)},
                  {QStringLiteral("P_SUP"), c(EditSupVenAcum)},
                  {QStringLiteral("P_RCA"), c(EditRCAVenAcum)},
                  {QStringLiteral("P_FORN"), c(EditFornVenAcum)},
                  {QStringLiteral("P_DEPP"), c(EditDeppVenAcum)},
                  {QStringLiteral("P_SECP"), c(EditSecpVenAcum)},
                  {QStringLiteral("P_CAT"), c(EditCatVenAcum)},
                  {QStringLiteral("P_SCAT"), c(EditSCatVenAcum)},
                  {QStringLiteral("P_MARCA"), c(EditMarcaVenAcum)},
                  {QStringLiteral("P_FAM"), c(EditFamVenAcum)},
                  {QStringLiteral("P_GRUPOCLI"), c(EditGrupoCliVenAcum)},
                  {QStringLiteral("P_LOC"), c(EditLocVenAcum)},
                  {QStringLiteral("P_APR"), QString::number(cbAprVenAcum->ItemIndex() + 1)}});
}

QString TFormGerencial::ParametrosComissao() const
{
    // The same parameters serve the summary and the detailed report; the difference between them
    // lies in the report name chosen by bbImprComissClick.
    return Pares({{QStringLiteral("P_DTDE"), Data(D1Comiss)},
                  {QStringLiteral("P_DTATE"), Data(D2Comiss)},
                  {QStringLiteral("P_EMP"), QString::number(Codigo(EditEmpComiss))},
                  {QStringLiteral("P_RCA"), QString::number(Codigo(EditRCAComiss))},
                  {QStringLiteral("P_USU"), UsuarioId()}});
}

QString TFormGerencial::ParametrosPosicaoEstoque() const
{
    // Section, category and subcategory have no edit on this page, so they are sent as a fixed 0
    // and the names are still present in the request.
    return Pares({{QStringLiteral("P_EMP"), QString::number(Codigo(EditEmpPosEst))},
                  {QStringLiteral("P_FORN"), QString::number(Codigo(EditFornPosEst))},
                  {QStringLiteral("P_APP"), QString::number(Codigo(EditAppPosEst))},
                  {QStringLiteral("P_DEPP"), QString::number(Codigo(EditDeppPosEst))},
                  {QStringLiteral("P_SECP"), QStringLiteral("0")},
                  {QStringLiteral("P_CAT"), QStringLiteral("0")},
                  {QStringLiteral("P_SCAT"), QStringLiteral("0")},
                  {QStringLiteral("P_USU"), UsuarioId()}});
}

QString TFormGerencial::ParametrosFichaTecnica() const
{
    return Pares({{QStringLiteral("P_EMP"), QString::number(Codigo(EditEmpFichaTec))},
                  {QStringLiteral("P_PROCB"), QString::number(Codigo(EditProCBFichaTec))},
                  {QStringLiteral("P_USU"), UsuarioId()}});
}

// Returns true when the caller must stop. The test is on the numeric code, so "abc" and a typed 0
// count as not filled in, just like an empty edit. It does not check that the code exists in the
// database.
bool TFormGerencial::Falta(TEdit *edit, const QString &mensagem)
{
    if (Codigo(edit) != 0)
        return false;
    MostraMensagem(mensagem, MENS_INFORMACAO);
    edit->SetFocus();
    edit->SelectAll();
    return true;
}

void TFormGerencial::Solicita(const QString &relatorio, const QString &parametros)
{
    QString endereco;
    try {
        // The array order must match the placeholders: company for :0, report name for :1,
        // parameter text for :2. Binding them lets the parameter text carry its "&" and "="
        // without touching the statement.
        endereco = RetornaValorSQL(QStringLiteral("select f_retornar_url_jasperreader(:0,:1,:2)"),
                                   VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(relatorio),
                                               Variant(parametros)}))
                       .AsString();
    } catch (const Exception &e) {
        // A failure while fetching the address is shown as a warning and ends the request, so the
        // reader is not opened with an empty address.
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    AbreLeitorRelatorio(endereco);
}

void TFormGerencial::bbImprVenAcumClick(QObject *)
{
    // No code is required here; with the edits empty the request goes out with zeros for them and
    // the chosen period.
    Solicita(QStringLiteral("ov_venda_acumulada"), ParametrosVendasAcumuladas());
}

void TFormGerencial::bbImprComissClick(QObject *)
{
    if (Falta(EditEmpComiss, QStringLiteral("Informe a Empresa.")))
        return;
    // The salesperson is demanded for the detailed report alone. The summary may go out with
    // P_RCA=0, but both need a company.
    const bool detalhado = CBAprComiss->ItemIndex() == 1;
    if (detalhado && Falta(EditRCAComiss, QStringLiteral("Informe o Vendedor.")))
        return;
    Solicita(detalhado ? QStringLiteral("ov_comissao_vendedor_doc")
                       : QStringLiteral("ov_comissao_vendedor"),
             ParametrosComissao());
}

void TFormGerencial::bbImprPosEstClick(QObject *)
{
    if (Falta(EditEmpPosEst, QStringLiteral("Informe a Empresa.")))
        return;
    // Company is the one required code; supplier, application and department may go out as 0.
    Solicita(QStringLiteral("ov_posicao_estoque"), ParametrosPosicaoEstoque());
}

void TFormGerencial::bbImprFichaTecClick(QObject *)
{
    // The short-circuit matters because Falta shows a message and moves the focus: when the
    // company is missing the product is not tested, so the user sees one message and the focus
    // stays on the first gap.
    if (Falta(EditEmpFichaTec, QStringLiteral("Informe a Empresa.")) ||
        Falta(EditProCBFichaTec, QStringLiteral("Informe o Produto Cesta Básica.")))
        return;
    Solicita(QStringLiteral("ov_ficha_tecnica_producao"), ParametrosFichaTecnica());
}
