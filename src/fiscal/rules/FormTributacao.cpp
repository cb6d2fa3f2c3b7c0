/*
 * Runs a search, edit and save screen for tax rules, with the statements, columns and texts taken
 * from a TDefinicaoTributacao. A search turns the filter inputs into conditions and parameters,
 * loads all its rule rows into QTribUF and then the master list into QMestre; scrolling the master
 * list only moves a local filter over the loaded rows. Edits stay in the cached rows, flagged in
 * alterado before each post, until saving walks the flagged rows and runs their statements as one
 * batch. F7 and F8 copy the current row's values to other rows through the same posts. The flag
 * editando_ decides which controls respond, and the end of the code defines the screens by NCM and
 * by product.
 */
#include "fiscal/rules/FormTributacao.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorLookupGrid.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/CriadorLookUpDepartamentalizacao.h"
#include "registrations/MontagemTela.h"
#include "shell/Login.h"

#include <QGridLayout>
#include <QVBoxLayout>

// Both pointers become null by themselves when their form is destroyed.
QPointer<TFormTrib> FormTrib;
QPointer<TFormTribPro> FormTribPro;

// One input of the "Filtros" tab: its lookup statements and the condition it adds.
struct TFormTributacao::Filtro
{
    // Decides how MontaFiltros converts the typed text: Codigo to an integer, UF to capitals,
    // Texto as it stands. Codigo also limits the input to digits in its lookup.
    enum Tipo { Codigo, Texto, UF };
    const char *Nome;
    const char *Rotulo;
    QString SQLCodigo;
    QString SQLListagem;
    QString Condicao; // with the parameter :f
    Tipo TipoValor;
    bool Regra; // rule rows only
    TEdit *Edit = nullptr;
    TSpeedButton *Botao = nullptr;
    TEdit *Descricao = nullptr;
    TLabel *Label = nullptr;
};

namespace {

// An empty list in the definition means a single editable column, the group's.
QList<int> ColunasEditaveis(const TDefinicaoTributacao &d)
{
    return d.ColunasEditaveis.isEmpty() ? QList<int>{d.ColunaGrupoGrade} : d.ColunasEditaveis;
}

// Without lookups of its own, a definition gets the one of the tax group: it sits on the group
// column and fills gtdes. The list is returned by value, so callers that keep an entry have to
// copy it.
QList<TDefinicaoTributacao::LookupGrade> LookupsGrade(const TDefinicaoTributacao &d)
{
    if (!d.LookupsGrade.isEmpty())
        return d.LookupsGrade;
    return {{d.ColunaGrupoGrade, "gtdes", QStringLiteral("Select gtdes from gt where gtcod = :0"),
             QStringLiteral("Select gtcod as Código,gtdes as Descrição from gt where cast(gtcod "
                            "as varchar(254)) Like :0 order by gtcod")}};
}

const QString &CondicaoSituacao(int item, const QString &coluna)
{
    static QString nao, sim, todos;
    nao = QStringLiteral(" and (%1 is null or %1=0) ").arg(coluna);
    sim = QStringLiteral(" and %1>0 ").arg(coluna);
    return item == 0 ? nao : item == 1 ? sim : todos;
}

} // namespace

// The order matters: the datasets come first because the grids attach to their sources, then the
// button bar, the two tabs and the events. The switch to viewing mode comes last, as it touches
// the inputs, the grids and the buttons alike.
TFormTributacao::TFormTributacao(const TDefinicaoTributacao &d, QWidget *parent)
    : TFormBase(parent), definicao_(d)
{
    setObjectName(QString::fromLatin1(d.NomeForm));
    SetCaption(QString::fromUtf8(d.Caption));
    SetKeyPreview(true);
    resize(900, 620);

    QMestre = new TQuery(&dbvux(), this);
    QMestre->setObjectName(QStringLiteral("QMestre"));
    DsMestre = CriaFonteCadastro(this, QStringLiteral("DsMestre"), QMestre);
    QTribUF = new TQuery(&dbvux(), this);
    QTribUF->setObjectName(QStringLiteral("QTribUF"));
    // Posted edits stay in memory. The rows come from a join of many tables, so saving writes its
    // own statements and then discards this cache.
    QTribUF->SetCachedUpdates(true);
    // The column QMestreAfterScroll filters by.
    QTribUF->SetFilterKeyField(QString::fromLatin1(d.ChaveFiltro));
    DsTribUF = CriaFonteCadastro(this, QStringLiteral("DsTribUF"), QTribUF);
    // Typing in a cell opens the row for editing; outside the editing mode it is the grid's
    // read-only state that holds this back.
    DsTribUF->SetAutoEdit(true);

    TConfiguracaoCadastro c;
    c.Titulo = QString::fromUtf8(d.Titulo);
    // A screen that saves at each post has no change or save button, which is why tbAlterar and
    // tbGravar are tested for null wherever they are used.
    c.Botoes = d.GravaAoPostar ? bcBuscar | bcSair : bcAlterar | bcGravar | bcBuscar | bcSair;
    c.PainelCodigo = pcNenhum;
    c.LigaFormulario = false;
    c.LigaEstado = false;
    c.LigaCodigo = false;
    c.TeclasProprias = false;
    new TControladorCadastro(this, c);
    tbBuscar->SetCaption(QStringLiteral("&Selecionar"));
    tbBuscar->SetHint(QStringLiteral("Busca registro"));
    tbSair->SetHint(QStringLiteral("Retorna"));
    tbBuscar->OnClick = {this, &TFormTributacao::tbBuscarClick};
    if (tbAlterar)
        tbAlterar->OnClick = {this, &TFormTributacao::tbAlterarClick};
    if (tbGravar)
        tbGravar->OnClick = {this, &TFormTributacao::tbGravarClick};

    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *layout = new QVBoxLayout(Cliente());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    TabSheetFiltros = PageControl1->AddPage(QStringLiteral("Filtros"));
    TabSheetResultado = PageControl1->AddPage(QStringLiteral("Resultado"));
    MontaFiltrosTela();
    MontaResultado();

    QMestre->AfterScroll = {this, &TFormTributacao::QMestreAfterScroll};
    // The rows are the combinations the query finds, with or without a rule; Abort() stops the
    // grid from adding one that belongs to none.
    QTribUF->BeforeInsert = {this, [](TDataSet &) { Abort(); }};
    // The method is virtual, so the pointer taken here reaches the override of the derived class
    // when the event fires, even though it is assigned in the base constructor.
    QTribUF->BeforePost = {this, &TFormTributacao::QTribUFBeforePost};

    // Panels 1 and 2 are written below, so at least three must exist.
    while (StatusBar1->Panels().Count() < 3)
        StatusBar1->Panels().Add();
    StatusBar1->Panels()[1].SetText(QStringLiteral(
        "F7 -> Repetir Valores Sobrescrevendo | F8 -> Repetir Valores ( somente os não "
        "informados)"));
    StatusBar1->Panels()[2].SetText(d.TextoCtrl);
    StatusBar1->Panels()[1].SetWidth(480);
    StatusBar1->Panels()[2].SetWidth(380);
    PageControl1->SetActivePage(TabSheetFiltros);
    // The page is hidden, not left out: the "Situação" choice lives on it and MontaFiltros still
    // reads it.
    if (d.SemFiltros) {
        TabSheetFiltros->SetTabVisible(false);
        PageControl1->SetActivePage(TabSheetResultado);
    }
    AlternaModoEdicao(false);
}

TFormTributacao::~TFormTributacao()
{
    // The entries are plain structs owned by this list; the widgets they point to belong to the
    // tab. The lookups keep pointers to the same entries, so an entry must not be freed while the
    // form is in use.
    qDeleteAll(filtros_);
}

// Holds one table of all the inputs a screen can have and builds only those the definition asks
// for. Widget names are derived from the entry's name, and EditFiltro and the derived screens find
// the inputs by them.
void TFormTributacao::MontaFiltrosTela()
{
    // The condition of the tax group input depends on the screen: "tribgtcod = :f" by NCM,
    // "tribprogtcod = :f" by product.
    const QString grupo = QString::fromLatin1(definicao_.ColunaGrupo);
    const QString uf1 = QStringLiteral("select ufdes from uf where ufsigla =:0 ");
    const QString uf2 = QStringLiteral("select ufsigla,ufdes as Descrição from uf where "
                                       "cast(ufdes as varchar(254)) like :0 order by ufdes");
    using F = Filtro;
    // Each condition names a column that the definition's statements must have joined. Conditions
    // marked false at the end go into both the rule query and the master query, those marked true
    // into the rule query only, since the master query need not join the regime or the states.
    const QList<F> lista = {
        {"EditNCM", "NCM", QStringLiteral("select ncmdes from ncm where ncmnum =:0 "),
         QStringLiteral("select ncmnum,ncmdes as Descrição from ncm where cast(ncmdes as "
                        "varchar(254)) like :0 order by ncmdes"),
         QStringLiteral("proncm = :f"), F::Texto, false},
        {"EditForn", "Fornecedor",
         QStringLiteral("select pardes as fornecedor,parfan from par join fpe on fpeforparcod = "
                        "parcod and fpeforparcod =:0 "),
         QStringLiteral("select distinct fpeforparcod,pardes as fornecedor,parfan as Fantasia "
                        "from par join fpe on  fpeforparcod = parcod and pardes like :0 order by "
                        "fornecedor "),
         QStringLiteral("fpeforparcod = :f"), F::Codigo, false},
        {"EditFam", "Família", QStringLiteral("select famdes from fam where famcod=:0"),
         QStringLiteral("select famcod,famdes from fam where famdes like :0 order by famdes"),
         QStringLiteral("profamcod = :f"), F::Codigo, false},
        {"EditDepp", "Departamento", QStringLiteral("select deppdes from depp where deppcod = :0"),
         QStringLiteral("select deppcod,deppdes from depp where deppdes like :0 order by deppdes"),
         QStringLiteral("deppcod = :f"), F::Codigo, false},
        {"EditSecp", "Seção", QStringLiteral("select secpdes from secp where secpcod = :0"),
         QStringLiteral("select secpcod, secpdes as descricao,secpdeppcod as Departamento from "
                        "secp where (secpdes like :0) order by secpdes"),
         QStringLiteral("secpcod = :f"), F::Codigo, false},
        {"EditCat", "Categoria", QStringLiteral("select catdes from cat where catcod = :0"),
         QStringLiteral("select  catcod, catdes ,catsecpcod as secao from cat where (catdes like "
                        ":0) order by catdes"),
         QStringLiteral("catcod = :f"), F::Codigo, false},
        {"EditSCat", "SubCategoria", QStringLiteral("select scatdes from scat where scatcod=:0"),
         QStringLiteral("select scatcod,scatdes,scatcatcod as Categoria from scat where scatdes "
                        "like :0 order by scatdes"),
         QStringLiteral("scatcod = :f"), F::Codigo, false},
        // Products with a main packaging stocked by the current company (":empresa"); the
        // columns fill the hidden packaging code, the description and the packaging.
        {"EditPro", "Produto",
         QStringLiteral("select uvecod as EmbCod, prodes as Descrição, uvedes as Embalagem, "
                        "proref as Referência from pro join uve on uveprocod = procod and "
                        "uvetipo = 'P' join est on estprocod = procod and estempparcod = "
                        ":empresa where procod =:0 "),
         QStringLiteral("select procod as Código, uvecod as EmbCod, prodes as Descrição, uvedes "
                        "as Embalagem, proref as Referência from pro join uve on uveprocod = "
                        "procod and uvetipo = 'P' join est on estprocod = procod and "
                        "estempparcod = :empresa where prodes like :0 order by Descrição"),
         QStringLiteral("procod = :f"), F::Codigo, false},
        {"EditCE", "Cat. Comissão", QStringLiteral("select cedes from ce where cecod=:0"),
         QStringLiteral("select cecod,cedes from ce where cedes like :0 order by cedes"),
         QStringLiteral("estcecod = :f"), F::Codigo, false},
        {"EditApp", "Aplicação", QStringLiteral("select appdes from app where appcod = :0"),
         QStringLiteral("select appcod, appdes from app where appdes like :0 order by appdes"),
         QStringLiteral("estappcod = :f"), F::Codigo, false},
        {"EditRegTrib", "Regime de tributação",
         QStringLiteral("select regtribdes as Descrição from regtrib where regtribcod =:0 "),
         QStringLiteral("select regtribcod as Código,regtribdes as Descrição from regtrib where "
                        "cast(regtribdes as varchar(254)) like :0 order by regtribdes"),
         QStringLiteral("regtribcod = :f"), F::Codigo, true},
        {"EditGT", "Grupo de tributação",
         QStringLiteral("select gtdes as Descrição from gt where gtcod =:0 "),
         QStringLiteral("select gtcod as Código,gtdes as Descrição from gt where cast(gtdes as "
                        "varchar(254)) like :0 order by gtdes"),
         grupo + QStringLiteral(" = :f"), F::Codigo, false},
        {"EditUFOrig", "UF de Origem", uf1, uf2, QStringLiteral("mo.munufsigla = :f"), F::UF, true},
        {"EditUFDest", "UF de Destino", uf1, uf2, QStringLiteral("lpuf = :f"), F::UF, true},
    };

    auto *grade = new QGridLayout(TabSheetFiltros);
    int linha = 0;
    // The four levels, from the highest to the lowest.
    const QStringList arvore = {QStringLiteral("EditDepp"), QStringLiteral("EditSecp"),
                                QStringLiteral("EditCat"), QStringLiteral("EditSCat")};
    QList<QWidget *> niveis; // code, description and button of each level of the tree
    for (const F &modelo : lista) {
        // SemFiltros builds none, an empty Filtros builds all, and otherwise only the named ones
        // are built.
        if (definicao_.SemFiltros ||
            (!definicao_.Filtros.isEmpty() &&
             !definicao_.Filtros.contains(QString::fromLatin1(modelo.Nome))))
            continue;
        // A copy on the heap, because the lookup's function and filtros_ keep the pointer after
        // the local table is gone.
        auto *f = new F(modelo);
        filtros_ << f;
        // Without its first four letters "EditNCM" leaves "NCM", which gives LabelNCM and bbNCM;
        // the description box is EditNCMDes.
        const QString nome = QString::fromLatin1(f->Nome);
        f->Label = new TLabel(QString::fromUtf8(f->Rotulo), TabSheetFiltros);
        f->Label->SetName(QStringLiteral("Label") + nome.mid(4));
        f->Edit = new TEdit(TabSheetFiltros);
        f->Edit->SetName(nome);
        f->Edit->setMaximumWidth(90);
        f->Botao = NovoBotaoLista(TabSheetFiltros, qPrintable(QStringLiteral("bb") + nome.mid(4)),
                                  QStringLiteral("Listagem"));
        f->Descricao = NovaDescricao(TabSheetFiltros, qPrintable(nome + QStringLiteral("Des")));
        grade->addWidget(f->Label, linha, 0);
        grade->addWidget(f->Edit, linha, 1);
        grade->addWidget(f->Botao, linha, 2);
        grade->addWidget(f->Descricao, linha, 3);
        ++linha;
        if (f->TipoValor == F::UF) {
            // States: letters only, in capitals.
            f->Edit->SetCharCase(ecUpperCase);
            f->Edit->SetMaxLength(2);
            f->Edit->OnKeyPress = {this, [b = f->Botao](QObject *s, QChar &key) {
                                       EspacoAbreListagem(s, key, nullptr, b);
                                       // The space bar is tried first as the key that opens the
                                       // listing. A key it has used up comes back null and must
                                       // not go through the letter filter.
                                       if (!key.isNull())
                                           FiltraTeclaLetras(key);
                                   }};
        }
        QList<QWidget *> descricoes = {f->Descricao};
        // The product's lookup returns packaging code, description and packaging, in that order,
        // so the list of boxes to fill follows the same order.
        if (nome == QLatin1String("EditPro")) {
            auto *embalagem = new TEdit(TabSheetFiltros);
            embalagem->SetName(QStringLiteral("EditEmbCod"));
            embalagem->setVisible(false);
            auto *caixa = NovaDescricao(TabSheetFiltros, "EditProEmb");
            caixa->setMaximumWidth(160);
            // The row counter has already moved on, so the product's own row is linha - 1.
            grade->addWidget(caixa, linha - 1, 4);
            descricoes = {embalagem, f->Descricao, caixa};
        }
        // Inputs of the tree are only collected here. They arrive from the highest level to the
        // lowest because the table lists them so, and the linked lookup below relies on that
        // order.
        if (definicao_.ArvoreDepartamentos && arvore.contains(nome)) {
            niveis << f->Edit << f->Descricao << f->Botao;
            continue;
        }
        TCriadorLookup *lookup = TCriadorLookup::Create(
            f->Edit, descricoes, f->Botao, [f](QObject *, int tipo, QString &sql) {
                // Type 1 asks for the statement by code, type 2 for the listing, and any other
                // type gets an empty one. The company is read at each call, so the lookup follows
                // the current one.
                sql = tipo == 1 ? f->SQLCodigo : tipo == 2 ? f->SQLListagem : QString();
                // The session's company, a number of our own (never typed text).
                sql.replace(QStringLiteral(":empresa"),
                            QString::number(RetornaEmpresaVariant().AsInteger()));
            });
        // Inputs such as the NCM and the states hold text and must accept it.
        lookup->SetFiltrarNumeros(f->TipoValor == F::Codigo);
    }
    // Four levels with three widgets each. With fewer, the positions below would not exist, so no
    // linked lookup is made.
    if (niveis.size() == 12) {
        // Choosing a lower level fills the levels above it.
        new TCriadorLookUpDepartamentalizacao(niveis[0], niveis[1], niveis[2], niveis[3], niveis[4],
                                              niveis[5], niveis[6], niveis[7], niveis[8], niveis[9],
                                              niveis[10], niveis[11]);
    }
    // The position of each item is what CondicaoSituacao receives, so the order of the texts must
    // stay: 0 without a group, 1 with one, 2 no condition, the initial choice.
    RGSituacao = new TRadioGroup(TabSheetFiltros);
    RGSituacao->SetName(QStringLiteral("RGSituacao"));
    RGSituacao->SetCaption(QStringLiteral("Situação"));
    for (const char *item : {"Não tributado", "Tributado", "Todos"})
        RGSituacao->Items().Add(QString::fromUtf8(item));
    RGSituacao->SetColumns(3);
    RGSituacao->SetItemIndex(2);
    RGSituacao->OnClick = {this, &TFormTributacao::RGSituacaoClick};
    grade->addWidget(RGSituacao, linha, 0, 1, 4);
    grade->setRowStretch(linha + 1, 1);
    grade->setColumnStretch(3, 1);
    for (TSpeedButton *b : findChildren<TSpeedButton *>())
        b->SetEnabled(true);
}

void TFormTributacao::MontaResultado()
{
    auto *coluna = new QVBoxLayout(TabSheetResultado);
    DBGridMestre = new TDBGrid(TabSheetResultado);
    DBGridMestre->SetName(QStringLiteral("DBGridMestre"));
    DBGridMestre->SetDataSource(DsMestre);
    DBGridMestre->SetReadOnly(true);
    // CamposMestre alternates field and caption, hence the step of two; a last field without a
    // caption is ignored. The index 2 is the second pair, the description, which gets 500 of width
    // against 100 for the others.
    for (int i = 0; i + 1 < definicao_.CamposMestre.size(); i += 2) {
        TColumn *c = DBGridMestre->Columns().Add();
        c->SetFieldName(definicao_.CamposMestre[i]);
        c->Title().SetCaption(definicao_.CamposMestre[i + 1]);
        c->SetWidth(i == 2 ? 500 : 100);
    }
    DBGridMestre->OnTitleClick = {this, [](TColumn *c) { LocalizaPorColuna(c); }};
    coluna->addWidget(DBGridMestre, 1);
    LabelRegistros = new TLabel(QStringLiteral("Número de registros: "), TabSheetResultado);
    LabelRegistros->SetName(QStringLiteral("LabelRegistros"));
    coluna->addWidget(LabelRegistros);

    DBGridTribUF = NovaGradeRegras(TabSheetResultado, "DBGridTribUF");
    coluna->addWidget(DBGridTribUF, 2);
}

// Builds a grid over the rule rows and registers it in gradesRegras_. The editing mode, the
// colours and the lookups go by that list, so a grid created in another way would miss them.
TDBGrid *TFormTributacao::NovaGradeRegras(QWidget *pai, const char *nome)
{
    TDBGrid *g = GradeColunas(pai, nome, DsTribUF, {});
    for (const TColunaGradeTela &modelo : definicao_.ColunasRegras) {
        TColumn *c = g->Columns().Add();
        c->SetFieldName(QString::fromLatin1(modelo.Campo));
        c->Title().SetCaption(QString::fromUtf8(modelo.Titulo));
        c->SetWidth(modelo.Largura);
        // The column was just added, so its index is the count less one; that index is what the
        // definition's column numbers refer to.
        c->SetReadOnly(!ColunasEditaveis(definicao_).contains(g->Columns().Count() - 1));
    }
    g->OnDrawColumnCell = {
        this, [this, g](QObject *, const QRect &r, int, TColumn *c, TGridDrawState estado) {
            // FindField and not FieldByName: the grid can be painted before the first search, when
            // the field does not exist yet.
            const TField *presente = QTribUF->FindField(QStringLiteral("presente"));
            if (presente && presente->AsString() == QLatin1String("N"))
                DesenhaCelulaGrid(g, clRed, r, this, estado, c);
        }};
    g->OnKeyDown = {this, &TFormTributacao::DBGridTribUFKeyDown};
    // On screens edited by master row a click on the title does nothing; on the others it searches
    // by that column.
    if (definicao_.AlterarPorMestre)
        g->OnTitleClick = {this, [](TColumn *) {}};
    else
        g->OnTitleClick = {this, [](TColumn *c) { LocalizaPorColuna(c); }};
    gradesRegras_ << g;
    return g;
}

void TFormTributacao::CriaLookupGrupo()
{
    // Once the rows' fields exist (found again by name after every opening).
    for (TDBGrid *g : gradesRegras_) {
        // This runs after every search, but each grid gets its lookup once.
        if (gradesComLookup_.contains(g))
            continue;
        gradesComLookup_ << g;
        TCriadorLookupGrid *criador = TCriadorLookupGrid::Create(g);
        // The list is a temporary, so the function below captures its entry by value; a reference
        // would dangle after the loop.
        for (const TDefinicaoTributacao::LookupGrade &l : LookupsGrade(definicao_)) {
            criador
                ->AdicionarColuna(
                    g->Columns()[l.Coluna],
                    {&QTribUF->FieldByName(QString::fromLatin1(l.Descricao))},
                    [l](QObject *, int, int tipo, QString &sql) {
                        sql = tipo == 1 ? l.SQLCodigo : tipo == 2 ? l.SQLListagem : QString();
                    })
                ->SetParametros([this] { return ParametrosLookupGrade(); });
        }
    }
}

// Finds an input by its name and a description by the name plus "Des": "EditNCM" gives the code
// box, "EditNCMDes" the text beside it. Gives null for a name the screen did not build.
TEdit *TFormTributacao::EditFiltro(const QString &nome) const
{
    for (const Filtro *f : filtros_) {
        if (QLatin1String(f->Nome) == nome)
            return f->Edit;
        if (QLatin1String(f->Nome) + QLatin1String("Des") == nome)
            return f->Descricao;
    }
    return findChild<TEdit *>(nome); // the product's packaging code and box
}

void TFormTributacao::MontaFiltros(QString &produtos, QString &regras,
                                   QHash<QString, Variant> &valores, QString *tributacao) const
{
    const QString grupo = QString::fromLatin1(definicao_.ColunaGrupo);
    produtos = CondicaoSituacao(RGSituacao->ItemIndex(), grupo);
    if (tributacao)
        *tributacao = produtos;
    regras.clear();
    valores.insert(QStringLiteral("empresa"), RetornaEmpresaVariant());
    // Counts filled inputs only, so the parameter names depend on what was typed and have no fixed
    // link to an input.
    int n = 0;
    for (const Filtro *f : filtros_) {
        const QString texto = f->Edit->Text().trimmed();
        if (texto.isEmpty())
            continue;
        // What the user types goes into the statement as a parameter value, never as text.
        const QString parametro = QStringLiteral("f%1").arg(n++);
        QString condicao = f->Condicao;
        condicao.replace(QStringLiteral(":f"), u':' + parametro);
        (f->Regra ? regras : produtos) += QStringLiteral(" and ") + condicao;
        // The situation is already there; this adds the group input, whose condition is recognised
        // by starting with the group column.
        if (tributacao && condicao.startsWith(grupo))
            *tributacao += QStringLiteral(" and ") + condicao;
        // In a code input, text that is not a number becomes 0.
        valores.insert(parametro, f->TipoValor == Filtro::Codigo ? Variant(texto.toInt())
                                  : f->TipoValor == Filtro::UF   ? Variant(texto.toUpper())
                                                                 : Variant(texto));
    }
}

// The parameters exist once the text is set, so the values come after it. Both queries get the
// same set of values; one that a statement does not mention, such as a state in the master query,
// is skipped.
void TFormTributacao::AbreComFiltros(TQuery *q, const QString &sql,
                                     const QHash<QString, Variant> &valores)
{
    q->Close();
    q->SQL().SetText(sql);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        if (TParam *p = q->Params().FindParam(it.key()))
            p->SetValue(it.value());
    AbreTabela(*q);
}

// Loads the rule rows, notes the filter key of each master value, opens the master list and
// filters by its first row. It also serves as the reload after saving.
void TFormTributacao::tbBuscarClick(QObject *)
{
    // A search replaces the loaded rows and would take the unsaved edits with them.
    if (editando_)
        return;
    QString produtos, regras;
    QHash<QString, Variant> valores;
    MontaFiltros(produtos, regras, valores);
    {
        // The rule rows first: opening the master list filters them.
        QTribUF->SetFiltered(false);
        // Both markers are replaced in one call, so nothing inside the first text is taken for a
        // marker.
        AbreComFiltros(QTribUF, definicao_.SQLRegras.arg(produtos, regras), valores);
        CriaLookupGrupo();
        // Maps the master value as text to the integer key of its rule rows. By NCM the key is a
        // rank: if 84713012 is seventh in this search, the filter becomes "ncmordem = 7". The rank
        // depends on the rows found, so the map is rebuilt at each search, and the walk needs the
        // filter off to see every row.
        chavesMestre_.clear();
        const QString coluna = QString::fromLatin1(definicao_.ColunaMestre);
        const QString chave = QString::fromLatin1(definicao_.ChaveFiltro);
        QTribUF->DisableControls();
        for (QTribUF->First(); !QTribUF->Eof(); QTribUF->Next())
            chavesMestre_.insert(QTribUF->FieldByName(coluna).AsString(),
                                 QTribUF->FieldByName(chave).AsInteger());
        QTribUF->EnableControls();
        QTribUF->SetFiltered(true);
        AbreComFiltros(QMestre, definicao_.SQLMestre.arg(produtos), valores);
        // Called directly too, so that the rule rows are filtered even if opening the list moved
        // no cursor, as with an empty result.
        QMestreAfterScroll(*QMestre);
    }
    MostraResultado();
    // Now that the datasets are open, the change button can be enabled if there is something to
    // edit.
    AlternaModoEdicao(false);
}

void TFormTributacao::MostraResultado()
{
    LabelRegistros->SetCaption(QStringLiteral("Número de registros: ") +
                               QString::number(QMestre->RecordCount()));
    PageControl1->SetActivePage(TabSheetResultado);
}

// Gives -1 when the list is closed or empty, or when the master value has no rule rows. The first
// column of SQLMestre must hold the same value as ColunaMestre in the rule rows, or nothing is
// found in the map.
int TFormTributacao::ChaveMestre() const
{
    if (!QMestre->Active() || QMestre->IsEmpty())
        return -1;
    return chavesMestre_.value(QMestre->Fields(0).AsString(), -1);
}

// Shows the rule rows of the current master row. It also puts the key filter back after another
// filter was used.
void TFormTributacao::QMestreAfterScroll(TDataSet &)
{
    if (!QTribUF->Active())
        return;
    // A row still being edited is posted first, while it is the current one; changing the filter
    // moves the cursor away from it.
    if (QTribUF->EmEdicao())
        QTribUF->Post();
    // Only a local filter: every rule row of the search stays loaded.
    // A master row without rule rows (none carries a NULL key) shows none.
    const int chave = ChaveMestre();
    QTribUF->SetFilter(
        QString::fromLatin1(definicao_.ChaveFiltro) +
        (chave < 0 ? QStringLiteral(" is null") : QStringLiteral(" = ") + QString::number(chave)));
    QTribUF->SetFiltered(true);
}

// Runs before each post, by the user or by F7/F8. A row that receives the group it already had is
// not flagged, so saving leaves its rule alone. The flag is never taken back here.
void TFormTributacao::QTribUFBeforePost(TDataSet &d)
{
    TField &grupo = d.FieldByName(QStringLiteral("gtcod"));
    if (!SameFieldValue(grupo.Value(), grupo.OldValue()))
        d.FieldByName(QStringLiteral("alterado")).SetAsString(QStringLiteral("S"));
    // Group 0 and NULL both mean no rule: the description is cleared, presente turns to 'N' and
    // the row is painted red. On saving, such a row only deletes.
    const bool tem = !grupo.IsNull() && grupo.AsInteger() > 0;
    if (!tem)
        d.FieldByName(QStringLiteral("gtdes")).Clear();
    d.FieldByName(QStringLiteral("presente"))
        .SetAsString(tem ? QStringLiteral("S") : QStringLiteral("N"));
}

// With "Não tributado" the rows wanted have no group, so a group typed as well would leave nothing
// to find. The input is emptied at each change of the choice and enabled for the other two,
// outside the editing mode. Screens without EditGT pass through unchanged.
void TFormTributacao::RGSituacaoClick(QObject *)
{
    for (Filtro *f : filtros_) {
        if (qstrcmp(f->Nome, "EditGT") != 0)
            continue;
        f->Edit->Clear();
        f->Descricao->Clear();
        const bool habilita = RGSituacao->ItemIndex() != 0;
        for (QWidget *w : {static_cast<QWidget *>(f->Edit), static_cast<QWidget *>(f->Botao),
                           static_cast<QWidget *>(f->Descricao), static_cast<QWidget *>(f->Label)})
            w->setEnabled(habilita && !editando_);
    }
}

void TFormTributacao::AtualizaBotoes()
{
    // The dataset that must have rows before editing can start: the master list on screens edited
    // by master row, otherwise the rule rows.
    const TDataSet *base = definicao_.AlterarPorMestre ? static_cast<TDataSet *>(QMestre)
                                                       : static_cast<TDataSet *>(QTribUF);
    tbBuscar->SetEnabled(!editando_);
    if (tbAlterar)
        tbAlterar->SetEnabled(!editando_ && base->Active() && !base->IsEmpty());
    if (tbGravar)
        tbGravar->SetEnabled(editando_);
    // Whether the user may leave with edits pending is up to the definition.
    tbSair->SetEnabled(!editando_ || definicao_.SairNaEdicao);
}

// The one place that switches between viewing and editing. Inputs are locked while editing because
// a new search would replace the rows being edited.
void TFormTributacao::AlternaModoEdicao(bool editando)
{
    editando_ = editando;
    for (Filtro *f : filtros_) {
        f->Edit->SetEnabled(!editando);
        f->Botao->SetEnabled(!editando);
    }
    RGSituacao->SetEnabled(!editando);
    // After the loop above, which has enabled every input: the group input must be disabled again
    // if the choice is "Não tributado".
    if (!editando)
        RGSituacaoClick(RGSituacao); // the group input by "Situação", without clearing below
    // Screens that save at each post have no editing mode, so their grids always accept typing.
    const bool editavel = editando || definicao_.GravaAoPostar;
    for (TDBGrid *g : gradesRegras_) {
        g->SetReadOnly(!editavel);
        // The background tells the user which columns accept typing at the moment.
        for (int coluna : ColunasEditaveis(definicao_))
            g->Columns()[coluna]->SetColor(editavel ? clWindow : clInfoBk);
    }
    AtualizaBotoes();
}

void TFormTributacao::tbAlterarClick(QObject *)
{
    // The button's own state stands for the test that there are rows to edit.
    if (!editando_ && tbAlterar->Enabled())
        AlternaModoEdicao(true);
}

// The description goes along with the code, as the copy writes the fields directly and does not
// run the lookup.
QStringList TFormTributacao::CamposRepetidos() const
{
    return definicao_.CamposRepetidos.isEmpty()
               ? QStringList{QStringLiteral("gtcod"), QStringLiteral("gtdes")}
               : definicao_.CamposRepetidos;
}

// Identifies a row among those of one master row, to return to it after a copy. The default leaves
// out the master value, which the local filter already fixes.
QStringList TFormTributacao::ChaveLinha() const
{
    return definicao_.ChaveLinha.isEmpty()
               ? QStringList{QStringLiteral("regtribcod"), QStringLiteral("uforig"),
                             QStringLiteral("ufdest")} +
                     definicao_.ChaveExtra
               : definicao_.ChaveLinha;
}

// Writes the values into every row the current filter shows, the source row included. Each Post
// runs QTribUFBeforePost, which flags the changed rows for saving. The key filter does not depend
// on the values written, so no row drops out of the walk. The cursor ends past the last row, and
// the caller has to put it back.
void TFormTributacao::RepeteValores(bool sobrescreve, const QStringList &campos,
                                    const QList<Variant> &valores)
{
    QTribUF->DisableControls();
    try {
        for (QTribUF->First(); !QTribUF->Eof(); QTribUF->Next()) {
            // F8 passes over rows that already have a rule, F7 does not.
            if (!sobrescreve &&
                QTribUF->FieldByName(QStringLiteral("presente")).AsString() == QLatin1String("S"))
                continue;
            QTribUF->Edit();
            for (int i = 0; i < campos.size(); ++i)
                QTribUF->FieldByName(campos[i]).SetValue(valores.value(i));
            QTribUF->Post();
        }
    } catch (...) {
        // A post can raise an exception; the controls must be released before it goes on, or the
        // grid would stay frozen.
        QTribUF->EnableControls();
        throw;
    }
    QTribUF->EnableControls();
}

namespace {

// Takes copies of the values before a walk moves the cursor off the source row.
QList<Variant> ValoresCampos(TDataSet *d, const QStringList &campos)
{
    QList<Variant> valores;
    for (const QString &c : campos)
        valores << d->FieldByName(c).Value();
    return valores;
}

} // namespace

// Copies the current row's fields to the other rows of the same master row. An empty camposDados
// means the fields of the definition.
void TFormTributacao::RepeteGrupoEstados(bool sobrescreve, const QStringList &camposDados)
{
    // Posting first makes the source row complete: the event may still clear a description, and
    // the copy must take the final values.
    if (QTribUF->EmEdicao())
        QTribUF->Post();
    if (QTribUF->IsEmpty())
        return;
    const QStringList campos = camposDados.isEmpty() ? CamposRepetidos() : camposDados;
    const QList<Variant> valores = ValoresCampos(QTribUF, campos);
    const QStringList chave = ChaveLinha();
    const QList<Variant> posicao = ValoresCampos(QTribUF, chave);
    RepeteValores(sobrescreve, campos, valores);
    // Locate takes the field names joined by semicolons, such as "regtribcod;uforig;ufdest", with
    // the values in the same order.
    QTribUF->Locate(chave.join(u';'), VarArrayOf(posicao));
}

// The same copy for every master row of the search. Source values and both positions are read
// before the walk, since it moves both cursors.
void TFormTributacao::RepeteGrupoTodos(bool sobrescreve, const QStringList &camposDados)
{
    if (QTribUF->EmEdicao())
        QTribUF->Post();
    if (QTribUF->IsEmpty() || QMestre->IsEmpty())
        return;
    const QStringList campos = camposDados.isEmpty() ? CamposRepetidos() : camposDados;
    const QList<Variant> valores = ValoresCampos(QTribUF, campos);
    const Variant mestre = QMestre->Fields(0).Value();
    const QStringList chave = ChaveLinha();
    const QList<Variant> posicao = ValoresCampos(QTribUF, chave);
    MostraAguarde();
    QMestre->DisableControls();
    QTribUF->DisableControls();
    try {
        // Each master row's rule rows by the local filter (the walk refilters even with the
        // controls frozen).
        for (QMestre->First(); !QMestre->Eof(); QMestre->Next()) {
            QMestreAfterScroll(*QMestre);
            RepeteValores(sobrescreve, campos, valores);
        }
        // The master row and its filter come back first: the rule row can only be located while
        // the filter lets it through.
        QMestre->Locate(QMestre->Fields(0).FieldName(), mestre);
        QMestreAfterScroll(*QMestre);
        QTribUF->Locate(chave.join(u';'), VarArrayOf(posicao));
    } catch (...) {
        // The failure path releases the same three things as the normal end, then passes the
        // exception on.
        QMestre->EnableControls();
        QTribUF->EnableControls();
        FechaAguarde();
        throw;
    }
    QMestre->EnableControls();
    QTribUF->EnableControls();
    FechaAguarde();
}

// F7 overwrites and F8 fills the rows without a rule; with Ctrl the copy goes to all master rows.
// Which fields are copied depends on how the screen saves.
void TFormTributacao::DBGridTribUFKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key != VK_F7 && key != VK_F8)
        return;
    QStringList campos;
    if (definicao_.GravaAoPostar) {
        // No editing mode: the keys act in a code column only, repeating that code and its
        // description.
        const auto *g = qobject_cast<TDBGrid *>(sender);
        if (!g || !QTribUF->Active())
            return;
        // The selected column must be one with a lookup; in any other the key is left for the form
        // to handle.
        for (const TDefinicaoTributacao::LookupGrade &l : LookupsGrade(definicao_))
            if (l.Coluna == g->SelectedIndex())
                campos = QStringList{g->Columns()[l.Coluna]->FieldName(),
                                     QString::fromLatin1(l.Descricao)};
        if (campos.isEmpty())
            return;
    } else if (!editando_) {
        return;
    }
    const bool sobrescreve = key == VK_F7;
    // The key is used up from here on, even if the user answers no.
    key = 0;
    // Ctrl has no effect on screens that save at each post, where every copied row would be
    // written at once.
    const bool todos = shift.testFlag(ssCtrl) && !definicao_.GravaAoPostar;
    const QString pergunta = todos ? definicao_.TextoRepeteTodos : definicao_.TextoRepete;
    if (MostraMensagem(pergunta, MENS_CONFIRMACAO) != mrYes)
        return;
    // In the editing mode campos is still empty here, which selects the fields of the definition.
    if (todos)
        RepeteGrupoTodos(sobrescreve, campos);
    else
        RepeteGrupoEstados(sobrescreve, campos);
}

// Queues the replacement of one rule: a delete by its key, then an insert if the row has a group.
// A row whose group was cleared therefore loses its rule.
void TFormTributacao::GravaLinhaTributacao(TCommandBatch &lote)
{
    const Variant regime = QTribUF->FieldByName(QStringLiteral("regtribcod")).Value();
    const Variant origem = QTribUF->FieldByName(QStringLiteral("uforig")).Value();
    const Variant destino = QTribUF->FieldByName(QStringLiteral("ufdest")).Value();
    const Variant mestre =
        QTribUF->FieldByName(QString::fromLatin1(definicao_.ColunaMestre)).Value();
    const TField &grupo = QTribUF->FieldByName(QStringLiteral("gtcod"));
    // A company without a price list gives a combination without a destination: no rule can
    // have it (the state is part of the rule's key).
    if (destino.IsNull() || VarToStr(destino).isEmpty() || origem.IsNull() || regime.IsNull())
        return;
    // The order is that of the statements' parameters: :0 regime, :1 origin, :2 destination, :3
    // master value, then the extra keys.
    QList<Variant> chave = {regime, origem, destino, mestre};
    for (const QString &c : definicao_.ChaveExtra)
        chave << QTribUF->FieldByName(c).Value();
    lote.Add(definicao_.SQLExclusao, VarArrayOf(chave));
    // The group goes last, after the extra keys, so without extras it is :4. Appending it changes
    // chave, which is why the delete is queued first.
    if (!grupo.IsNull() && grupo.AsInteger() > 0)
        lote.Add(definicao_.SQLInclusao, VarArrayOf(chave << grupo.Value()));
}

// Writes the current row at once, in a transaction of its own. Confirmar is reached only if the
// batch ran without an exception.
void TFormTributacao::GravaLinhaAoPostar()
{
    TEscopoTransacao transacao(this);
    TCommandBatch lote(dbvux());
    GravaLinhaTributacao(lote);
    lote.Execute();
    transacao.Confirmar();
}

// Saves all flagged rows together or none. On success the search runs again, so the screen shows
// what the database holds.
void TFormTributacao::tbGravarClick(QObject *)
{
    if (!editando_)
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja prosseguir?"), MENS_CONFIRMACAO) !=
        mrYes)
        return;
    // A row still being edited is not flagged until it is posted, and the filter below would miss
    // it.
    if (QTribUF->EmEdicao())
        QTribUF->Post();
    // Every changed row of the search, whatever its NCM or product.
    QTribUF->SetFilter(QStringLiteral("alterado = 'S'"));
    QTribUF->SetFiltered(true);
    // The result tells whether the transaction was started here; only then is it confirmed or
    // cancelled here. One that was already open stays in the hands of whoever opened it.
    const bool iniciou = TControleTransacao::Iniciar(this);
    try {
        TCommandBatch lote(dbvux());
        // The walk only queues statements; they run together in Execute.
        for (QTribUF->First(); !QTribUF->Eof(); QTribUF->Next())
            GravaLinhaTributacao(lote);
        lote.Execute();
        if (iniciou)
            TControleTransacao::Confirmar(this);
    } catch (const Exception &e) {
        if (iniciou)
            TControleTransacao::Cancelar(this);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        // The editing mode stays on and the cached edits stay loaded, so the user can correct them
        // and save again.
        return;
    }
    // The batch has written the changes, so the cached copy is no longer needed.
    QTribUF->CancelUpdates();
    // Has to come before the search, which returns at once while editing.
    editando_ = false;
    tbBuscarClick(tbBuscar);
    MostraMensagem(definicao_.TextoSucesso, MENS_INFORMACAO);
}

void TFormTributacao::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Esc while editing asks whether to give up. It is used up with either answer, so the base
    // class does not act on it as well; the other keys go on to it.
    if (key == VK_ESCAPE && editando_) {
        key = 0;
        if (MostraMensagem(definicao_.TextoDesistir, MENS_CONFIRMACAO) == mrYes) {
            if (QTribUF->EmEdicao())
                QTribUF->Cancel();
            AlternaModoEdicao(false);
        }
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// ---------------------------------------------------------------- the two screens

namespace {

// The joins of the products selected, as far as the company (its municipality and regime).
const char *const JuncoesProduto =
    "from pro join est on procod = estprocod %1 join emp on empparcod = estempparcod "
    "join par on parcod = empparcod join mun mo on mo.muncod = parmuncod %2 join lp on "
    "lpempparcod = estempparcod left join scat on scatcod = proscatcod left join cat on catcod = "
    "procatcod left join secp on secpcod = prosecpcod left join fpe on fpeprocod = procod and "
    "fpeempparcod = estempparcod left join crce on estcecod = crcececod left join regtrib on "
    "empregtribcod = regtribcod ";

// Shared by both screens below. The columns are addressed by position, and gtcod is the only one
// typed into, so moving it means changing the group column's number.
QList<TColunaGradeTela> ColunasRegras()
{
    return {{"regtribcod", "Cód.Reg.Trib", 80},
            {"regtribdes", "Regime de Tributação", 200},
            {"uforig", "Origem", 60},
            {"ufdest", "Destino", 60},
            {"gtcod", "Cód.GT", 70},
            {"gtdes", "Grupo de Tributação", 250}};
}

// The second text goes right before "join lp": "left" keeps a company without a price list, with a
// NULL destination, and an empty text drops it. The result has no markers left, so those of the
// pieces added later stay for the search.
QString Juncoes(const char *produto, const char *listas)
{
    return QString::fromLatin1(JuncoesProduto)
        .arg(QString::fromLatin1(produto), QString::fromLatin1(listas));
}

// Rules by NCM. The statements end in "where 1=1" because each condition of the search begins with
// "and" and there may be none.
TDefinicaoTributacao DefinicaoTrib()
{
    TDefinicaoTributacao d;
    d.NomeForm = "FormTrib";
    d.Caption = "Tributação";
    d.Titulo = "TRIBUTAÇÃO POR NCM [V24.05.27.01]";
    d.Tabela = "trib";
    d.ColunaGrupo = "tribgtcod";
    d.ColunaMestre = "proncm";
    // The NCM is text while the local filter needs an integer, so the rows carry a rank.
    // dense_rank gives all rows of an NCM the same number and the next NCM the next one: three
    // NCMs of four rows each become 1, 2 and 3.
    d.ChaveFiltro = "ncmordem";
    // With "left", combinations without a destination appear in the grid; GravaLinhaTributacao
    // skips them on saving.
    const QString produto =
        Juncoes("join ncm on ncmnum = proncm join depp on prodeppcod = deppcod", "left");
    // The NCM's rank in the order of the list is the integer key the rows are filtered by.
    d.SQLRegras =
        QStringLiteral("select distinct ncmnum, ncmdes, dense_rank() over (order by ncmdes, "
                       "ncmnum) as ncmordem, regtribcod, regtribdes, mo.munufsigla as uforig, "
                       "lpuf as ufdest, gtcod, gtdes, cast(case when tribufdest is not null then "
                       "'S' else 'N' end as varchar(1)) as presente, cast(tribncm as "
                       "varchar(10)) as tribncm, proncm, cast('N' as varchar(1)) as alterado ") +
        produto +
        QStringLiteral("left join trib on tribregtribcod = regtribcod and tribuforig = "
                       "mo.munufsigla and tribufdest = lpuf and tribncm = proncm left join gt on "
                       "gtcod = tribgtcod where 1=1 %1 %2 order by ncmordem, regtribcod, uforig, "
                       "ufdest");
    // The subquery counts the products of the NCM in the whole register, whatever the filters, so
    // the quantity does not shrink with the search. The rules are joined for the situation and
    // group conditions, and distinct folds the repeated rows.
    d.SQLMestre =
        QStringLiteral("select distinct ncmnum, ncmdes, qtde_pro from pro join est on procod = "
                       "estprocod join ncm on ncmnum = proncm join depp on prodeppcod = deppcod "
                       "join emp on empparcod = estempparcod left join lp on lpempparcod = "
                       "estempparcod left join scat on scatcod = proscatcod left join cat on "
                       "catcod = procatcod left join secp on secpcod = prosecpcod left join fpe "
                       "on fpeprocod = procod and fpeempparcod = estempparcod left join crce on "
                       "estcecod = crcececod left join regtrib on empregtribcod = regtribcod "
                       "left join trib on tribncm = proncm and tribufdest = lpuf and "
                       "tribregtribcod = regtribcod join (select proncm as qproncm, "
                       "count(procod) as qtde_pro from pro group by proncm) q on q.qproncm = "
                       "ncmnum where 1=1 %1 order by ncmdes");
    d.CamposMestre = {QStringLiteral("ncmnum"),   QStringLiteral("NCM"),
                      QStringLiteral("ncmdes"),   QStringLiteral("Descrição"),
                      QStringLiteral("qtde_pro"), QStringLiteral("Qtde Produtos")};
    d.SQLExclusao = QStringLiteral("delete from trib where tribregtribcod = :0 and tribuforig "
                                   "=:1 and tribufdest =:2 and tribncm = :3");
    // Another workstation's rule of the same key written meanwhile: this save's group stands.
    d.SQLInclusao = QStringLiteral(
        "insert into trib (tribregtribcod,tribuforig,tribufdest,tribncm,tribgtcod) values "
        "(:0,:1,:2,:3,:4) on conflict (tribregtribcod, tribuforig, tribufdest, tribncm) do "
        "update set tribgtcod = excluded.tribgtcod");
    d.TextoRepeteTodos =
        QStringLiteral("Tem certeza que deseja repetir os valores desse NCM para os demais NCMs?");
    d.TextoCtrl = QStringLiteral("Ctrl pressionado executa para todos os NCM's selecionados");
    d.TextoDesistir = QStringLiteral("Tem certeza que deseja desistir dessa operação?");
    d.ColunasRegras = ColunasRegras();
    // Here the user may leave while editing, and the change button depends on the rule rows.
    d.SairNaEdicao = true;
    d.AlterarPorMestre = false;
    return d;
}

// Rules by product, built like those by NCM with other tables and keys.
TDefinicaoTributacao DefinicaoTribPro()
{
    TDefinicaoTributacao d;
    d.NomeForm = "FormTribPro";
    d.Caption = "Tributação por Produto";
    d.Titulo = "TRIBUTAÇÃO POR PRODUTO [v24.05.27.01]";
    d.Tabela = "tribpro";
    d.ColunaGrupo = "tribprogtcod";
    d.ColunaMestre = "procod";
    // The product code is already an integer, so no rank is needed: the map leads from "120" to
    // 120.
    d.ChaveFiltro = "procod";
    d.SQLRegras =
        QStringLiteral("select distinct procod, regtribcod, regtribdes, mo.munufsigla as "
                       "uforig, lpuf as ufdest, gtcod, gtdes, cast(case when tribproufdest is "
                       "not null then 'S' else 'N' end as varchar(1)) as presente, cast('N' as "
                       "varchar(1)) as alterado ") +
        Juncoes("left join depp on prodeppcod = deppcod", "") +
        QStringLiteral("left join tribpro on tribproregtribcod = regtribcod and tribprouforig = "
                       "mo.munufsigla and tribproufdest = lpuf and tribproprocod = procod left "
                       "join gt on gtcod = tribprogtcod where 1=1 %1 %2 order by procod, "
                       "regtribcod, uforig, ufdest");
    // The rules are joined by product alone, so with "Tributado" a product is listed as soon as
    // one of its rules has a group, whatever the states.
    d.SQLMestre =
        QStringLiteral("select distinct procod, prodes from pro join est on procod = estprocod "
                       "join ncm on ncmnum = proncm join depp on prodeppcod = deppcod left join "
                       "scat on scatcod = proscatcod left join cat on catcod = procatcod left "
                       "join secp on secpcod = prosecpcod left join fpe on fpeprocod = procod "
                       "and fpeempparcod = estempparcod left join crce on estcecod = crcececod "
                       "left join tribpro on tribproprocod = procod where 1=1 %1 order by "
                       "prodes");
    d.CamposMestre = {QStringLiteral("procod"), QStringLiteral("Código"), QStringLiteral("prodes"),
                      QStringLiteral("Descrição")};
    d.SQLExclusao = QStringLiteral("delete from tribpro where tribproregtribcod = :0 and "
                                   "tribprouforig =:1 and tribproufdest =:2 and tribproprocod = "
                                   ":3");
    // The conflict key is the same four columns the delete uses; only the group is updated.
    d.SQLInclusao = QStringLiteral(
        "insert into tribpro (tribproregtribcod,tribprouforig,tribproufdest,tribproprocod,"
        "tribprogtcod) values (:0,:1,:2,:3,:4) on conflict (tribproregtribcod, tribprouforig, "
        "tribproufdest, tribproprocod) do update set tribprogtcod = excluded.tribprogtcod");
    d.TextoRepeteTodos = QStringLiteral(
        "Tem certeza que deseja repetir os valores desse Produto para os demais Produtos?");
    d.TextoCtrl = QStringLiteral("Ctrl pressionado executa para todos os Produtos selecionados");
    d.TextoDesistir = QStringLiteral("Deseja realmente desistir da operação?");
    d.ColunasRegras = ColunasRegras();
    // The opposite of the screen by NCM in both: no exit while editing, and the change button goes
    // by the product list.
    d.SairNaEdicao = false;
    d.AlterarPorMestre = true;
    return d;
}

} // namespace

// Both screens are the base class with a definition; they add no behaviour of their own here.
TFormTrib::TFormTrib(QWidget *parent) : TFormTributacao(DefinicaoTrib(), parent) {}

TFormTribPro::TFormTribPro(QWidget *parent) : TFormTributacao(DefinicaoTribPro(), parent) {}
