/*
 * Builds a panel of filter controls and turns their state into SQL fragments and row tests for the
 * code that owns it. The controls themselves hold the whole selection; no separate copy is kept.
 * The constructor lays out the widgets first, then sets the dates, then attaches the lookups,
 * because the later steps dereference controls made by the first. The representative and client
 * group edits feed a join that narrows the price book lookup, and choosing either from its list
 * empties the chosen book. Price conditions do not become SQL here: a caller asks whether any is
 * set and then tests each computed row through a callback.
 */
#include "products/FrameFormPrecoFiltros.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FrameValorMinMax.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/text/Texto.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <optional>
#include <tuple>

// Rebuilds the list from parsed numbers instead of copying text, so nothing but integers and
// commas gets between the braces. For example "1,'05', x" becomes "{1,5}": the quotes and the
// leading zero go, and x is dropped. Duplicates and order are kept.
QString ArrayInteiros(const QString &codigos)
{
    QStringList itens;
    for (const QString &item : codigos.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString limpo = item.trimmed();
        // The size test keeps a lone quote, which both starts and ends with the same character,
        // from being taken for a quoted pair.
        if (limpo.startsWith(QLatin1Char('\'')) && limpo.endsWith(QLatin1Char('\'')) &&
            limpo.size() >= 2)
            limpo = limpo.mid(1, limpo.size() - 2);
        bool ok = false;
        const int codigo = limpo.toInt(&ok);
        // A number too large for int fails here like plain text does, so it is dropped and not
        // wrapped round.
        if (ok)
            itens.append(QString::number(codigo));
    }
    // With no valid item this gives "{}", an empty array that "= any" matches with no row. A
    // caller that wants an empty edit to mean "no filter" has to test for that before using the
    // result.
    return QLatin1Char('{') + itens.join(QLatin1Char(',')) + QLatin1Char('}');
}

namespace {

// A whole number typed into a code edit, or nothing.
std::optional<int> CodigoInteiro(const TEdit *edit)
{
    // The whole trimmed text has to parse, so an empty edit, a list such as "1,5" and a number
    // beyond int all give nothing.
    bool ok = false;
    const int codigo = edit->Text().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return codigo;
}

// A maxLength of 0 leaves the control's own limit in place.
TEdit *NovoEdit(QWidget *pai, const char *nome, int maxLength = 0)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    if (maxLength > 0)
        e->SetMaxLength(maxLength);
    e->setMaximumWidth(90);
    return e;
}

TDateTimePicker *NovaData(QWidget *pai, const char *nome)
{
    auto *d = new TDateTimePicker(pai);
    d->SetName(QString::fromLatin1(nome));
    d->SetFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

// The first item is selected after the items are added, so the index starts at 0 and not at "none
// selected". Code that reads ItemIndex relies on that, since 0 is a real choice or "Sem Filtro".
TComboBox *NovaLista(QWidget *pai, const char *nome, const QStringList &itens)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    c->SetStyle(csDropDownList);
    c->Items().AddStrings(itens);
    c->SetItemIndex(0);
    return c;
}

// The order is a contract: a position in this list is the quantity number handed to the callback
// of PassaFiltroValores. Reordering or inserting an item changes what every caller's callback must
// return.
const QStringList &Quantidades()
{
    static const QStringList itens{QStringLiteral("Preço Atual"),   QStringLiteral("Preço Futuro"),
                                   QStringLiteral("Preço Ideal"),   QStringLiteral("Margem Atual"),
                                   QStringLiteral("Margem Futura"), QStringLiteral("Margem Ideal")};
    return itens;
}

} // namespace

TFrameFormPrecoFiltros::TFrameFormPrecoFiltros(QWidget *owner) : TFrame(owner)
{
    setObjectName(QStringLiteral("FrameFormPrecoFiltros1"));
    MontaLayout();
    // Read once and reused, so the four dates start on the same day even if midnight passes while
    // the panel is built.
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : {DTI_Prod, DTF_Prod, DTI_Preco, DTF_Preco}) {
        d->SetDate(hoje);
        TCompCtrl::Cria(d);
    }
    TCompCtrl::Cria(cbProd);
    CriaLookups();
}

TFrameFormPrecoFiltros::~TFrameFormPrecoFiltros() = default;

// Fills the three groups from top to bottom: book, product, price. The row numbers given to each
// grid are fixed by hand, so a filter added in the middle means renumbering the rows after it.
void TFrameFormPrecoFiltros::MontaLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    // The label's name is derived from the edit's objectName, so the edit must already have its
    // name when it gets here. Descriptions take the stretch and so share the spare width, while
    // the code and its button keep theirs.
    auto linhaCodigo = [](QGridLayout *grade, int linha, QWidget *pai, const QString &rotulo,
                          TEdit *codigo, TBitBtn *botao, QList<TEdit *> descricoes) {
        CriaRotuloGrade(grade, linha, QStringLiteral("Label") + codigo->objectName(), rotulo);
        auto *h = new QHBoxLayout;
        h->addWidget(codigo);
        h->addWidget(botao);
        for (TEdit *d : descricoes)
            h->addWidget(d, 1);
        grade->addLayout(h, linha, 1);
        (void)pai;
    };
    auto descricao = [](QWidget *pai, const char *nome) {
        return CriaEditDescricao(pai, QString::fromLatin1(nome));
    };
    auto botao = [](QWidget *pai, const char *nome) {
        return CriaBotaoLista(pai, QString::fromLatin1(nome), QStringLiteral("Listagem"));
    };
    // A filter by code: the code edit, its list button and its description, in a row.
    auto filtro = [&](QGridLayout *grade, int linha, QWidget *pai, const QString &rotulo,
                      const char *codigo, const char *lista, const char *des, int tamanho = 0) {
        TEdit *c = NovoEdit(pai, codigo, tamanho);
        TBitBtn *b = botao(pai, lista);
        TEdit *d = descricao(pai, des);
        linhaCodigo(grade, linha, pai, rotulo, c, b, {d});
        // The order code, button, description must match the std::tie calls below. The first and
        // last have the same type, so swapping them would still compile and would exchange the two
        // edits silently.
        return std::make_tuple(c, b, d);
    };
    // A period: what it applies to, the two dates and "Qualquer Data" (checked).
    auto periodo = [](QWidget *pai, TComboBox *&lista, const char *nomeLista, const QString &item,
                      TDateTimePicker *&inicio, const char *nomeInicio, TDateTimePicker *&fim,
                      const char *nomeFim, TCheckBox *&qualquer, const char *nomeQualquer) {
        // The controls are handed back through the reference parameters, which are members of the
        // frame, while the return value is only the row layout that the caller still has to place
        // in its grid.
        lista = NovaLista(pai, nomeLista, {item});
        inicio = NovaData(pai, nomeInicio);
        fim = NovaData(pai, nomeFim);
        qualquer = new TCheckBox(pai);
        qualquer->SetName(QString::fromLatin1(nomeQualquer));
        qualquer->SetCaption(QStringLiteral("Qualquer Data"));
        // Checked is also the state that LimparFiltros restores.
        qualquer->SetChecked(true);
        auto *h = new QHBoxLayout;
        h->addWidget(lista);
        h->addWidget(inicio);
        h->addWidget(new TLabel(QStringLiteral("a"), pai));
        h->addWidget(fim);
        h->addWidget(qualquer);
        h->addStretch(1);
        return h;
    };

    gbLivro = new TGroupBox(this);
    gbLivro->SetName(QStringLiteral("gbLivro"));
    gbLivro->SetCaption(QStringLiteral("Livro de Preços"));
    auto *gl = new QGridLayout(gbLivro);
    std::tie(EditLPCod, bbLP, EditLPDes) =
        filtro(gl, 0, gbLivro, QStringLiteral("Livro"), "EditLPCod", "bbLP", "EditLPDes");
    gl->setColumnStretch(1, 1);
    layout->addWidget(gbLivro);

    gbProduto = new TGroupBox(this);
    gbProduto->SetName(QStringLiteral("gbProduto"));
    gbProduto->SetCaption(QStringLiteral("Filtros de Produto"));
    auto *gp = new QGridLayout(gbProduto);
    std::tie(EditForn, bbForn, EditForDes) = filtro(gp, 0, gbProduto, QStringLiteral("Fornecedor"),
                                                    "EditForn", "bbForn", "EditForDes", 8);
    std::tie(EditFamCod, bbFam, EditFamDes) =
        filtro(gp, 1, gbProduto, QStringLiteral("Família"), "EditFamCod", "bbFam", "EditFamDes", 8);
    std::tie(EditDepCod, bbDepP, EditDepDes) = filtro(
        gp, 2, gbProduto, QStringLiteral("Departamento"), "EditDepCod", "bbDepP", "EditDepDes");
    std::tie(EditSecpCod, bbSec, EditSecpDes) =
        filtro(gp, 3, gbProduto, QStringLiteral("Seção"), "EditSecpCod", "bbSec", "EditSecpDes");
    std::tie(EditCatCod, bbCat, EditCatDes) =
        filtro(gp, 4, gbProduto, QStringLiteral("Categoria"), "EditCatCod", "bbCat", "EditCatDes");
    std::tie(EditScatCod, bbSCat, EditScatDes) = filtro(
        gp, 5, gbProduto, QStringLiteral("SubCategoria"), "EditScatCod", "bbSCat", "EditScatDes");
    // This row is put together by hand because a product shows two descriptions, its name and its
    // packaging, while the filtro helper makes only one.
    EditProCod = NovoEdit(gbProduto, "EditProCod");
    bbPro = botao(gbProduto, "bbPro");
    EditProDes = descricao(gbProduto, "EditProDes");
    EditUveDes = descricao(gbProduto, "EditUveDes");
    linhaCodigo(gp, 6, gbProduto, QStringLiteral("Produto"), EditProCod, bbPro,
                {EditProDes, EditUveDes});
    std::tie(EditMarcaCod, bbMarca, EditMarcaDes) = filtro(
        gp, 7, gbProduto, QStringLiteral("Marca"), "EditMarcaCod", "bbMarca", "EditMarcaDes");
    std::tie(EditAppCod, bbApp, EditAppDes) =
        filtro(gp, 8, gbProduto, QStringLiteral("Aplicação"), "EditAppCod", "bbApp", "EditAppDes");
    auto *periodoProduto =
        periodo(gbProduto, cbProd, "cbProd", QStringLiteral("Dt. Emissão Últ. entrada"), DTI_Prod,
                "DTI_Prod", DTF_Prod, "DTF_Prod", CBQ, "CBQ");
    // Spans both grid columns, as the period's own list stands where the other rows have a label.
    gp->addLayout(periodoProduto, 9, 0, 1, 2);
    gp->setColumnStretch(1, 1);
    layout->addWidget(gbProduto);

    gbPreco = new TGroupBox(this);
    gbPreco->SetName(QStringLiteral("gbPreco"));
    gbPreco->SetCaption(QStringLiteral("Filtros de Preço"));
    auto *gr = new QGridLayout(gbPreco);
    // State codes have two letters, hence the length limit of 2.
    std::tie(EditUFSigla, bbUF, EditUFDes) =
        filtro(gr, 0, gbPreco, QStringLiteral("UF(Estado)"), "EditUFSigla", "bbUF", "EditUFDes", 2);
    std::tie(EditEmpCod, bbEmp, EditEmpDes) =
        filtro(gr, 1, gbPreco, QStringLiteral("Empresa"), "EditEmpCod", "bbEmp", "EditEmpDes");
    std::tie(EditRCACod, bbRCA, EditRCADes) =
        filtro(gr, 2, gbPreco, QStringLiteral("RCA"), "EditRCACod", "bbRCA", "EditRCADes");
    std::tie(EditGrupoCliCod, bbGrupoCli, EditGrupoCliDes) =
        filtro(gr, 3, gbPreco, QStringLiteral("Grupo Cliente"), "EditGrupoCliCod", "bbGrupoCli",
               "EditGrupoCliDes");

    auto *gbBusca = new TGroupBox(gbPreco);
    gbBusca->SetName(QStringLiteral("gbBuscaPrecos"));
    gbBusca->SetCaption(QStringLiteral("Busca por Preços"));
    auto *hb = new QHBoxLayout(gbBusca);
    // This list has no "Sem Filtro" item, so its index is the quantity number itself. Whether the
    // range applies is decided by the values frame beside it.
    cbPrecoCampo = NovaLista(gbBusca, "cbPrecoCampo", Quantidades());
    FrameValorMinMax1 = new TFrameValorMinMax(gbBusca);
    FrameValorMinMax1->setObjectName(QStringLiteral("FrameValorMinMax1"));
    hb->addWidget(cbPrecoCampo);
    hb->addWidget(FrameValorMinMax1, 1);
    gr->addWidget(gbBusca, 4, 0, 1, 2);

    auto *gbComp = new TGroupBox(gbPreco);
    gbComp->SetName(QStringLiteral("gbComparativo"));
    gbComp->SetCaption(QStringLiteral("Comparativo de Preços"));
    auto *hc = new QHBoxLayout(gbComp);
    // The extra first item moves every quantity up by one compared with cbPrecoCampo: "Preço
    // Atual" is 0 there and 1 here. PassaFiltroValores subtracts that one again.
    QStringList operandos{QStringLiteral("Sem Filtro")};
    operandos.append(Quantidades());
    cbCPA = NovaLista(gbComp, "cbCPA", operandos);
    // The order of these items must match the cases 0 to 5 of the operator switch in
    // PassaFiltroValores.
    cbCPOperador =
        NovaLista(gbComp, "cbCPOperador",
                  {QStringLiteral("Igual"), QStringLiteral("Diferente"),
                   QStringLiteral("Maior que:"), QStringLiteral("Menor que:"),
                   QStringLiteral("Maior ou igual a:"), QStringLiteral("Menor ou igual a:")});
    cbCPB = NovaLista(gbComp, "cbCPB", operandos);
    hc->addWidget(cbCPA);
    hc->addWidget(cbCPOperador);
    hc->addWidget(cbCPB);
    hc->addStretch(1);
    gr->addWidget(gbComp, 5, 0, 1, 2);

    auto *periodoPreco = periodo(
        gbPreco, cbAlteracaoPreco, "cbAlteracaoPreco", QStringLiteral("Dt. Última alteração Prec."),
        DTI_Preco, "DTI_Preco", DTF_Preco, "DTF_Preco", checkUltAltPreco, "checkUltAltPreco");
    gr->addLayout(periodoPreco, 6, 0, 1, 2);
    gr->setColumnStretch(1, 1);
    layout->addWidget(gbPreco);
    layout->addStretch(1);
}

// Ties each code edit, its description edits and its button to a callback that supplies the SQL.
// Plain one-table lists use porTabela, while lists that need joins or depend on other filters go
// through RetornaSQLLookup.
void TFrameFormPrecoFiltros::CriaLookups()
{
    auto porTabela = [this](const char *tabela, const char *codigo, const char *descricao) {
        return TCriadorSQL::Create(QString::fromLatin1(tabela), QString::fromLatin1(codigo),
                                   QString::fromLatin1(descricao), this)
            ->Callback();
    };
    // The statement is composed when the callback runs, not when the lookup is created, so the
    // book lookup sees the representative and group that are in the edits at that moment.
    const TSQLLookupEvent proprio = [this](QObject *sender, int tipo, QString &sql) {
        RetornaSQLLookup(sender, tipo, sql);
    };
    TCriadorLookup::Create(EditDepCod, {EditDepDes}, bbDepP,
                           porTabela("depp", "deppcod", "deppdes as descricao"));
    TCriadorLookup::Create(EditSecpCod, {EditSecpDes}, bbSec,
                           porTabela("secp", "secpcod", "secpdes as descricao"));
    TCriadorLookup::Create(EditCatCod, {EditCatDes}, bbCat,
                           porTabela("cat", "catcod", "catdes as descricao"));
    TCriadorLookup::Create(EditScatCod, {EditScatDes}, bbSCat,
                           porTabela("scat", "scatcod", "scatdes as descricao"));
    TCriadorLookup::Create(EditMarcaCod, {EditMarcaDes}, bbMarca,
                           porTabela("marcas", "marcascod", "marcasdes as descricao"));
    TCriadorLookup::Create(EditAppCod, {EditAppDes}, bbApp,
                           porTabela("app", "appcod", "appdes as descricao"));
    // The code of this lookup is text such as "SP", so the restriction to numbers is turned off.
    TCriadorLookup::Create(EditUFSigla, {EditUFDes}, bbUF,
                           porTabela("uf", "ufsigla", "ufdes as descricao"))
        ->SetFiltrarNumeros(false);
    TCompCtrl::Cria(EditUFSigla)->AceitarMaiusculas();
    LookupGrupoCli = TCriadorLookup::Create(
        EditGrupoCliCod, {EditGrupoCliDes}, bbGrupoCli,
        porTabela("cliente_grupo", "cg_codigo", "cg_descricao as descricao"));
    TCriadorLookup::Create(EditForn, {EditForDes}, bbForn, proprio);
    TCriadorLookup::Create(EditFamCod, {EditFamDes}, bbFam, proprio);
    LookupPro = TCriadorLookup::Create(EditProCod, {EditProDes, EditUveDes}, bbPro, proprio);
    // With multiple selection the edit can hold several codes, such as "1,5". Its text then has to
    // be read as a list, for instance with ArrayInteiros, and not as one integer.
    LookupPro->SetSelecaoMultipla(true);
    LookupEmp = TCriadorLookup::Create(EditEmpCod, {EditEmpDes}, bbEmp, proprio);
    LookupEmp->SetSelecaoMultipla(true);
    LookupRCA = TCriadorLookup::Create(EditRCACod, {EditRCADes}, bbRCA, proprio);
    LookupLP = TCriadorLookup::Create(EditLPCod, {EditLPDes}, bbLP, proprio);
    LookupLP->SetSelecaoMultipla(true);
    // Choosing from these lists changes the books on offer; typing a code does not.
    bbRCA->OnClick = {this, &TFrameFormPrecoFiltros::bbRCAClick};
    // The two handlers dereference LookupRCA and LookupGrupoCli, so they are connected only once
    // those lookups exist.
    bbGrupoCli->OnClick = {this, &TFrameFormPrecoFiltros::bbGrupoCliClick};
}

// The lookup is recognised by comparing sender with the code edits, so the edit, not the button,
// has to be passed. For any other sender sql is left as it came. In each statement :0 is the only
// parameter: the code for tipo 1, otherwise the text compared with "like".
void TFrameFormPrecoFiltros::RetornaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    const bool codigo = tipo == 1;
    // The listing offers only active suppliers (parsit = 'A'), but the statement by code has no
    // such condition, so the typed code of an inactive supplier still finds its name.
    if (sender == EditForn) {
        sql = codigo ? QStringLiteral("Select pardes from par      join forn on parcod = :0        "
                                      "           and parcod = forparcod Order By pardes")
                     : QStringLiteral(
                           "select parcod as Código, pardes as Razão_Social, parfan as Fantasia, "
                           "parcnpjcpf as CNPJ, parierg as Inscricao, mundes || '-' || munufsigla "
                           "as Cidade from par join forn on pardes like :0 and parcod = forparcod "
                           "join mun on muncod = parmuncod where parsit = 'A' order by pardes");
    } else if (sender == EditFamCod) {
        // The join with pro leaves out families without products. It also yields one row per
        // product, which is why distinct is needed.
        sql = codigo ? QStringLiteral("select distinct famdes as Descrição from fam join pro on "
                                      "famcod = profamcod where famcod = :0")
                     : QStringLiteral("select distinct famcod as CodFam, famdes as Descrição from "
                                      "fam join pro on famcod = profamcod where cast(famdes as "
                                      "varchar(40)) like :0 order by famdes");
    } else if (sender == EditProCod) {
        // Both product statements share this join, so a typed code is held to the same conditions
        // as the listing: the product must be available for sale in the session's company and have
        // a unit of type 'P'. The left join keeps products without a brand. The company number is
        // written into the text because it is an integer and :0 is already taken.
        const QString empresa = QString::number(Sessao.CodigoEmpresa);
        const QString juncao =
            QStringLiteral("from pro join est on estprocod = procod and estempparcod = ") +
            empresa +
            QStringLiteral(" join uve on uveprocod = procod and uvetipo = 'P' and estdispven = "
                           "'S' left join marcas on marcascod = promarcascod ");
        sql = codigo
                  ? QStringLiteral("select prodes as Descrição, uvedes as Embalagens, uvecodbar "
                                   "as CodBarras, proref as Referencia ") +
                        juncao + QStringLiteral("where procod = :0")
                  : QStringLiteral("select procod as Código, prodes as Descrição, uvedes as "
                                   "Embalagens, uvecodbar as CodBarras, proref as Referencia ") +
                        juncao + QStringLiteral("where prodes like :0 order by prodes limit 100");
    } else if (sender == EditEmpCod) {
        sql = codigo ? QStringLiteral("select pardes as Descrição from emp join par on parcod = "
                                      "empparcod where parcod =:0 ")
                     : QStringLiteral("select parcod as Código, pardes as Descricao from emp join "
                                      "par on parcod = empparcod where cast(pardes as "
                                      "varchar(254)) like :0 order by pardes");
    } else if (sender == EditRCACod) {
        sql = codigo ? QStringLiteral("select pardes as Descrição from rca join par on parcod = "
                                      "rcaparcod where parcod =:0 ")
                     : QStringLiteral("select parcod as Código, pardes as Descrição from rca join "
                                      "par on parcod = rcaparcod where cast(pardes as "
                                      "varchar(254)) like :0 order by pardes");
    } else if (sender == EditLPCod) {
        // Called without a parameter list, so the codes are written into the text. With no
        // representative or group the fragment is empty and all books are offered; otherwise even
        // a typed book code is found only if it passes the restriction.
        const QString restricao = MontaJoinLivrosCliente();
        sql = codigo ? QStringLiteral("select lpdes as Descrição from lp ") + restricao +
                           QStringLiteral(" where lpcod =:0 ")
                     : QStringLiteral("select lpcod as Código, lpdes as Descrição from lp ") +
                           restricao +
                           QStringLiteral(" where cast(lpdes as varchar(254)) like :0 order by "
                                          "lpdes");
    }
}

// Works from the inside out: it collects the clients of the representative, narrows them by group
// and active status, then reduces them to the distinct books they use. The fragment refers to
// lpcod without a qualifier, so it must follow a "from" that includes lp.
QString TFrameFormPrecoFiltros::MontaJoinLivrosCliente(TSQLParametrizado *parametros) const
{
    const QString rca = EditRCACod->Text().trimmed();
    const QString grupo = EditGrupoCliCod->Text().trimmed();
    if (rca.isEmpty() && grupo.isEmpty())
        return QString();
    // A bound code, or the whole number written out; a code that is not one matches nothing.
    auto valor = [parametros](const TEdit *edit, const char *nome) {
        // The null bound for an invalid code is deliberate in effect: "column = null" is not true
        // for any row, so the filter finds nothing instead of being ignored.
        if (parametros) {
            const std::optional<int> codigo = CodigoInteiro(edit);
            return parametros->Parametro(QString::fromLatin1(nome),
                                         codigo ? Variant(*codigo) : Variant::Null());
        }
        // Text such as "1,5" or "abc" is written as null, so the raw text of the edit does not
        // reach the statement.
        const std::optional<int> codigo = CodigoInteiro(edit);
        return codigo ? QString::number(*codigo) : QStringLiteral("null");
    };
    QStringList l;
    // A client can be linked to a representative by its own column in cli or by a row in clirca,
    // so both are searched and the union removes clients found twice. "where 1 = 1" lets the
    // optional condition be added with a plain "and".
    l << QStringLiteral("join (select clilplpcod as clircalpcod from (");
    l << QStringLiteral("  select cliparcod as cr_cliparcod from cli where 1 = 1");
    if (!rca.isEmpty())
        l << QStringLiteral("  and clircaparcod = ") + valor(EditRCACod, "rca");
    l << QStringLiteral("  union select clircacliparcod as cr_cliparcod from clirca where 1 = 1");
    if (!rca.isEmpty())
        l << QStringLiteral("  and clircarcaparcod = ") + valor(EditRCACod, "rca");
    l << QStringLiteral("  group by cr_cliparcod) as cli_rca");
    l << QStringLiteral("  join cli on cr_cliparcod = cliparcod");
    // This join is added only when a group is given; added without one, it would drop the clients
    // that belong to no group.
    if (!grupo.isEmpty())
        l << QStringLiteral("  join cliente_grupo on cg_codigo = cli_cg_codigo and cg_codigo = ") +
                 valor(EditGrupoCliCod, "grupocli");
    // These are inner joins. No later line uses a column of mun, ra or loc, so their effect is to
    // leave out clients without a matching row there.
    l << QStringLiteral("  join par on parcod = cliparcod and parsit = 'A'");
    l << QStringLiteral("  join mun on muncod = parmuncod");
    l << QStringLiteral("  join ra on racod = cliracod");
    l << QStringLiteral("  join loc on loccod = cliloccod");
    l << QStringLiteral("  join clilp on cliparcod = clilpcliparcod");
    l << QStringLiteral("  join lp on lpcod = clilplpcod");
    // Grouping leaves one row per book, however many clients use it. Without it the join would
    // repeat each book once per client in the outer statement.
    l << QStringLiteral("  where clilplpcod > 0 group by clilplpcod");
    l << QStringLiteral(") as clirca on clirca.clircalpcod = lpcod");
    return l.join(QLatin1Char('\n'));
}

// A comparison counts only when both sides are chosen. "Preço Atual" against "Sem Filtro" is still
// no filter, the same test that PassaFiltroValores makes.
bool TFrameFormPrecoFiltros::TemFiltroValores() const
{
    const TFrameFormPrecoFiltros &f = *this;
    return f.FrameValorMinMax1->Preenchido() ||
           (f.cbCPA->ItemIndex() > 0 && f.cbCPB->ItemIndex() > 0);
}

// The range and the comparison must both pass when both are set, and a row passes when neither is.
// The callback is asked only for the quantities that a set condition needs.
bool TFrameFormPrecoFiltros::PassaFiltroValores(const std::function<double(int)> &quantidade) const
{
    const TFrameFormPrecoFiltros &f = *this;
    const TFrameValorMinMax &faixa = *f.FrameValorMinMax1;
    if (faixa.Preenchido()) {
        const double x = quantidade(f.cbPrecoCampo->ItemIndex());
        const double ini = ExtraiValor(faixa.EditVlIni->Text());
        const double fim = ExtraiValor(faixa.EditVlFim->Text());
        // Both limits are inclusive, and the upper value is used only in case 2. With 10 and 20
        // typed, a row at 10 passes in all three cases, while a row at 25 passes only in case 0.
        // Testing the negated condition also rejects a NaN, for which every comparison is false.
        switch (faixa.cbFlag->ItemIndex()) {
        case 0:
            if (!(x >= ini))
                return false;
            break;
        case 1:
            if (!(x <= ini))
                return false;
            break;
        case 2:
            if (!(x >= ini && x <= fim))
                return false;
            break;
        default:
            break;
        }
    }
    if (f.cbCPA->ItemIndex() > 0 && f.cbCPB->ItemIndex() > 0) {
        // Takes off the place used by "Sem Filtro": index 1 asks for quantity 0 and index 6 for
        // quantity 5. The check above guarantees that neither result is negative.
        const double a = quantidade(f.cbCPA->ItemIndex() - 1);
        const double b = quantidade(f.cbCPB->ItemIndex() - 1);
        // The doubles are compared exactly, so the result depends on the rounding done by the
        // callback: 10.004 and 10.00 are different here even if both would be displayed as 10.00.
        switch (f.cbCPOperador->ItemIndex()) {
        case 0:
            return a == b;
        case 1:
            return a != b;
        case 2:
            return a > b;
        case 3:
            return a < b;
        case 4:
            return a >= b;
        case 5:
            return a <= b;
        default:
            return true;
        }
    }
    return true;
}

void TFrameFormPrecoFiltros::LimparFiltros()
{
    for (TEdit *e :
         {EditForn, EditFamCod, EditDepCod, EditSecpCod, EditCatCod, EditScatCod, EditProCod,
          EditMarcaCod, EditUFSigla, EditLPCod, EditEmpCod, EditRCACod, EditGrupoCliCod, EditAppCod,
          FrameValorMinMax1->EditVlIni, FrameValorMinMax1->EditVlFim})
        e->SetText(QString());
    CBQ->SetChecked(true);
    checkUltAltPreco->SetChecked(true);
    // The two period lists are left out because each holds a single item, selected when it was
    // created.
    for (TComboBox *c : {FrameValorMinMax1->cbFlag, cbPrecoCampo, cbCPOperador, cbCPA, cbCPB}) {
        c->SetItemIndex(0);
    }
    // Runs the frame's own change handler directly, after the index is back at 0, so that it
    // responds to the reset flag.
    FrameValorMinMax1->cbFlagChange(FrameValorMinMax1->cbFlag);
}

void TFrameFormPrecoFiltros::HabilitarFiltros(bool habilitado)
{
    // Only this group is switched as a whole. Controls in the other groups change state only if
    // the lists below name them, so a new filter there has to be added to the right list.
    gbProduto->SetEnabled(habilitado);
    // Each colour goes with a kind of edit: clInfoBk for descriptions, clWhite for the edits and
    // dates the user fills in. That is why they are passed in separate calls.
    HabilitaControlesCor({EditForDes, EditFamDes, EditDepDes, EditSecpDes, EditCatDes, EditScatDes,
                          EditProDes, EditUveDes, EditMarcaDes, EditAppDes},
                         habilitado, clInfoBk);
    HabilitaControles({bbForn, bbDepP, bbRCA, bbSec, bbCat, bbSCat, bbPro, bbMarca, bbApp, CBQ,
                       checkUltAltPreco, cbPrecoCampo, FrameValorMinMax1->cbFlag, cbCPOperador,
                       cbCPA, cbCPB, cbAlteracaoPreco, cbProd},
                      habilitado);
    HabilitaControlesCor({EditForn, EditFamCod, EditDepCod, EditSecpCod, EditCatCod, EditScatCod,
                          EditProCod, EditMarcaCod, EditAppCod, EditUFSigla,
                          FrameValorMinMax1->EditVlIni, FrameValorMinMax1->EditVlFim, DTI_Prod,
                          DTF_Prod, DTI_Preco, DTF_Preco, EditEmpCod, EditLPCod},
                         habilitado, clWhite);
}

// The book is emptied only when the lookup reports a choice, because it may not be among the books
// of the new representative; otherwise it stays. A null sender is replaced by the button, so the
// method can be called directly from code.
void TFrameFormPrecoFiltros::bbRCAClick(QObject *sender)
{
    if (LookupRCA->Executar(sender ? sender : bbRCA)) {
        EditLPCod->SetText(QString());
        EditLPDes->SetText(QString());
    }
}

// Follows the same rule as the representative's button, since the client group also restricts
// which books can be listed.
void TFrameFormPrecoFiltros::bbGrupoCliClick(QObject *sender)
{
    if (LookupGrupoCli->Executar(sender ? sender : bbGrupoCli)) {
        EditLPCod->SetText(QString());
        EditLPDes->SetText(QString());
    }
}
