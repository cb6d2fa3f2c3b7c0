/*
 * Maintains goals of four fixed types, each a pair of group and item kinds, and shows sales
 * indicators for the selected item. The type's position in one list drives everything:
 * CarregaGrupos copies it from the combo to tipoCarregado_, and the item statement and the
 * indicators then follow that copy. So groups must be loaded before items, and items before
 * indicators. While rows are loaded or copied, carregando_ keeps each scroll from running the
 * indicator query, which is then run once at the end. Each target needs a type letter, checked on
 * the current row and again on all changed rows.
 */
#include "salesforce/FormMetaAtac.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "salesforce/IndicadoresMeta.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormMetaAtac> FormMetaAtac;

namespace {

const QString TipoEmpresaRCA = Txt("Empresa / RCA");

// The empty targets of a row of a new goal.
const QString AlvosVazios = QStringLiteral(
    ", 0 as metaigrupocod"
    ", cast(null as varchar(1)) as metaiobjvltipo, cast(0.0000 as numeric(14,4)) as metaiobjvl"
    ", cast(0.0000 as numeric(14,4)) as metaiobjvlpremio"
    ", cast(null as varchar(1)) as metaiobjposprotipo"
    ", cast(0.0000 as numeric(14,4)) as metaiobjpospro"
    ", cast(0.0000 as numeric(14,4)) as metaiobjpospropremio"
    ", cast(null as varchar(1)) as metaiobjposclitipo"
    ", cast(0.0000 as numeric(14,4)) as metaiobjposcli"
    ", cast(0.0000 as numeric(14,4)) as metaiobjposclipremio");

// The stored targets of a goal's row (left-joined metai).
const QString AlvosGravados = QStringLiteral(
    ", coalesce(metaigrupocod, 0) as metaigrupocod, metaiobjvltipo, metaiobjvl, metaiobjvlpremio"
    ", metaiobjposprotipo, metaiobjpospro, metaiobjpospropremio, metaiobjposclitipo"
    ", metaiobjposcli, metaiobjposclipremio");

} // namespace

// Builds the items of one type in two forms with the same column names, so the fields declared on
// QItem fit both. With comMeta the targets come from metai for goal :0; without it they are typed
// nulls and zeros and no goal is read.
QString TFormMetaAtac::SQLItens(int tipo, bool comMeta)
{
    const QString alvos = comMeta ? AlvosGravados : AlvosVazios;
    // The goal and group tests sit in the left join, so an item without a stored target still
    // appears, with empty target columns. Without a goal the join is left out altogether.
    const auto meta = [comMeta](const QString &item, const QString &grupo) {
        return comMeta ? QStringLiteral(" left join metai on metai.metaiitemcod = ") + item +
                             QStringLiteral(" and metai.metaimetacod = :0 and "
                                            "metai.metaigrupocod = ") +
                             grupo
                       : QString();
    };
    // An inner join, so it both supplies the name and drops representatives whose situation is not
    // 'A'. It starts with a space because it is glued straight after a table name.
    const QString ativos = QStringLiteral(" join par on rcaparcod = parcod and parsit = 'A'");
    switch (tipo) {
    // The company is the single group, so its code is a constant in every row and each
    // representative is an item under it.
    case 0:
        return QStringLiteral("select cast(:emp as integer) as grupocod, rcaparcod as itemcod, "
                              "cast(pardes as varchar(100)) as itemdes") +
               alvos + QStringLiteral(" from rca") + ativos +
               meta(QStringLiteral("rcaparcod"), QStringLiteral(":emp")) +
               QStringLiteral(" order by pardes, rcaparcod");
    case 1:
    case 2: {
        // Distribution and category differ only in table, key and name, so one statement serves
        // both. Each active representative is crossed with each item: 4 representatives and 5
        // categories give 20 rows. The key closes the ordering to keep items of equal name in a
        // fixed order.
        const bool distri = tipo == 1;
        const QString tabela = distri ? QStringLiteral("distri") : QStringLiteral("cat");
        const QString chave = distri ? QStringLiteral("distri_cod") : QStringLiteral("catcod");
        const QString nome = distri ? QStringLiteral("distri_des") : QStringLiteral("catdes");
        return QStringLiteral("select rcaparcod as grupocod, ") + chave +
               QStringLiteral(" as itemcod, cast(") + nome +
               QStringLiteral(" as varchar(100)) as itemdes") + alvos + QStringLiteral(" from ") +
               tabela + QStringLiteral(" join rca on true") + ativos +
               meta(chave, QStringLiteral("rcaparcod")) + QStringLiteral(" order by rcaparcod, ") +
               nome + QStringLiteral(", ") + chave;
    }
    // All representatives stand under group 0, and their targets are stored with that same 0. A
    // metaigrupocod of 0 therefore does not show that a row lacks a stored target here, unlike in
    // the other types.
    default:
        return QStringLiteral("select 0 as grupocod, rcaparcod as itemcod, "
                              "cast(pardes as varchar(100)) as itemdes") +
               alvos + QStringLiteral(" from rca") + ativos +
               meta(QStringLiteral("rcaparcod"), QStringLiteral("0")) +
               QStringLiteral(" order by pardes, rcaparcod");
    }
}

namespace {

// Each type must return the same grupocod values as SQLItens does for that type, or items would
// belong to no listed group. The constant qtdeItem only keeps the column present; nothing is
// counted.
QString SQLGrupos(int tipo)
{
    switch (tipo) {
    case 0:
        return QStringLiteral("select parcod as grupocod, pardes as grupodes, 0 as qtdeItem from "
                              "par where parcod = :emp");
    case 1:
    case 2:
        return QStringLiteral("select parcod as grupocod, pardes as grupodes, 0 as qtdeItem from "
                              "par join rca on rcaparcod = parcod where parsit = 'A' order by "
                              "pardes, parcod");
    default:
        // A select without a table returns exactly one row, the group 0 that the items of this
        // type carry.
        return QStringLiteral("select 0 as grupocod, cast('TODAS AS EMPRESAS' as varchar(100)) as "
                              "grupodes, 0 as qtdeItem");
    }
}

} // namespace

// The position in this list is the type number used by the combo, both statement builders and the
// indicators. Moving an entry means changing all their cases; for example, position 2 must stay
// the category type.
const QList<TTipoMetaAtac> &TiposMetaAtac()
{
    static const QList<TTipoMetaAtac> tipos = {
        {TipoEmpresaRCA, tgmEmpresa, timVendedor},
        {Txt("RCA / Distribuição"), tgmVendedor, timDistribuicao},
        {QStringLiteral("RCA / Categoria"), tgmVendedor, timCategoria},
        {QStringLiteral("RCA"), tgmVendedor, timVendedor},
    };
    return tipos;
}

// Compares the stored texts with those of each pair, since a goal keeps its kinds as text. The
// result is -1 for a pair this screen does not offer, such as categories grouped by supervisor.
int IndiceTipoMetaAtac(const QString &grupo, const QString &item)
{
    const QList<TTipoMetaAtac> &tipos = TiposMetaAtac();
    for (int i = 0; i < tipos.size(); ++i)
        if (TipoGrupoMetaParaTexto(tipos[i].Grupo) == grupo &&
            TipoItemMetaParaTexto(tipos[i].Item) == item)
            return i;
    return -1;
}

// The first list holds all nine columns that a copy carries over; the second only the three target
// values. Types and premiums are written but are not objectives, so a row with just a premium has
// no objective.
const TColunasMeta &TFormMetaAtac::Colunas()
{
    static const TColunasMeta colunas = {
        {QStringLiteral("metaiobjvltipo"), QStringLiteral("metaiobjvl"),
         QStringLiteral("metaiobjvlpremio"), QStringLiteral("metaiobjposprotipo"),
         QStringLiteral("metaiobjpospro"), QStringLiteral("metaiobjpospropremio"),
         QStringLiteral("metaiobjposclitipo"), QStringLiteral("metaiobjposcli"),
         QStringLiteral("metaiobjposclipremio")},
        {QStringLiteral("metaiobjvl"), QStringLiteral("metaiobjpospro"),
         QStringLiteral("metaiobjposcli")}};
    return colunas;
}

TFormMetaAtac::TFormMetaAtac(QWidget *parent)
    : TFormMetaBase(QStringLiteral("FormMetaAtac"), Txt("Administração de metas / campanhas"),
                    parent)
{
    resize(1280, 660);

    CriaItens();
    // The names must match the columns of both target lists above, as the same fields receive
    // stored and empty targets.
    NovosCampos(QItem, 0,
                {{"metaiobjvltipo", ftString, 1, "Tipo"},
                 {"metaiobjvl", ftFloat, 0, "Valor"},
                 {"metaiobjvlpremio", ftFloat, 0, "Prêmio"},
                 {"metaiobjposprotipo", ftString, 1, "Tipo"},
                 {"metaiobjpospro", ftFloat, 0, "Pos.Produto"},
                 {"metaiobjpospropremio", ftFloat, 0, "Prêmio"},
                 {"metaiobjposclitipo", ftString, 1, "Tipo"},
                 {"metaiobjposcli", ftFloat, 0, "Pos.Cliente"},
                 {"metaiobjposclipremio", ftFloat, 0, "Prêmio"}});
    // Only the value and the three premiums get two decimals; metaiobjpospro and metaiobjposcli
    // keep the default display.
    for (const char *c :
         {"metaiobjvl", "metaiobjvlpremio", "metaiobjpospropremio", "metaiobjposclipremio"})
        QItem->FieldByName(QString::fromLatin1(c))
            .SetDisplayFormat(QStringLiteral("#,##0.00"))
            .SetEditFormat(QStringLiteral("#,##0.00"));
    ConcluiItens();

    QRel = new TQuery(&dbvux(), this);
    QRel->setObjectName(QStringLiteral("QRel"));
    // These fields are declared before any statement exists; the one that AtualizaIndicadores
    // prepares has to return columns with these names.
    NovosCampos(QRel, 0,
                {{"fat_vl_atual", ftFloat, 0, "Fat. Mês Atual"},
                 {"fat_vl", ftFloat, 0, "Faturado"},
                 {"vl_meta", ftFloat, 0, "Vl.Meta"},
                 {"cob_meta", ftFloat, 0, "Cob.Meta"},
                 {"qt_cli", ftInteger, 0, "Qtde.Clientes"},
                 {"qt_cli_pos", ftInteger, 0, "Clientes Pos."},
                 {"qt_pro", ftInteger, 0, "Qtde.Produtos"},
                 {"qt_pro_pos", ftInteger, 0, "Produtos Pos."},
                 {"tk_med", ftFloat, 0, "Ticket M."},
                 {"med_trim", ftFloat, 0, "Media Tri."}});
    for (const char *c : {"fat_vl_atual", "fat_vl", "vl_meta", "cob_meta", "tk_med", "med_trim"})
        QRel->FieldByName(QString::fromLatin1(c)).SetDisplayFormat(QStringLiteral("#,##0.00"));
    DsRel = new TDataSource(this);
    DsRel->setObjectName(QStringLiteral("DsRel"));
    DsRel->SetDataSet(QRel);

    // Moving to another item refreshes the indicators. The handler is taken off in
    // ValidaItensAlterados and muted by carregando_ during loads.
    QItem->AfterScroll = [this](TDataSet &) { QItemAfterScroll(); };
    MontaTela();
}

TFormMetaAtac::~TFormMetaAtac() = default;

void TFormMetaAtac::MontaTela()
{
    // The copy button is added while the bar is being built, so it already exists when its handler
    // is assigned below and when EstadoMudou enables it.
    MontaBarra(Txt("ADMINISTRAÇÃO DE METAS / CAMPANHAS [v26.04.01.1]"), [this] {
        tbCopiar = AdicionaBotao(ToolBar1, QStringLiteral("tbCopiar"), QStringLiteral("Copiar"),
                                 QStringLiteral("Copia a meta"), 12);
    });
    tbBuscar->OnClick = {this, &TFormMetaAtac::tbBuscarClick};
    tbCopiar->OnClick = {this, &TFormMetaAtac::tbCopiarClick};

    auto *v = new QVBoxLayout(Cliente());
    PanelCodigo = CriaPainelCodigo(Cliente());
    v->addWidget(PanelCodigo);
    auto *cabecalho = new QWidget(Cliente());
    MontaCabecalho(cabecalho);
    v->addWidget(cabecalho);
    auto *grades = new QWidget(Cliente());
    MontaGrades(grades);
    v->addWidget(grades, 1);
}

void TFormMetaAtac::MontaCabecalho(QWidget *p)
{
    QGridLayout *g = MontaCabecalhoMeta(p);
    cbTipo = new TComboBox(p);
    cbTipo->SetName(QStringLiteral("cbTipo"));
    // Filled in list order, so the combo's index can be used directly as the type number.
    for (const TTipoMetaAtac &t : TiposMetaAtac())
        cbTipo->Items().Add(t.Texto);
    // A type is selected from the start, giving CarregaGrupos something to load before any goal is
    // shown. The select handler is assigned later, in FormCreate.
    cbTipo->SetItemIndex(0);
    cbTipo->setMinimumWidth(180);
    g->addWidget(Rotulo(QStringLiteral("Tipo"), cbTipo), 0, 0);
    g->addWidget(cbTipo, 0, 1);
}

void TFormMetaAtac::MontaGrades(QWidget *p)
{
    auto *h = new QHBoxLayout(p);
    GroupBoxGrupo = new TGroupBox(p);
    GroupBoxGrupo->SetName(QStringLiteral("GroupBoxGrupo"));
    GroupBoxGrupo->SetCaption(QStringLiteral("Grupo"));
    auto *vg = new QVBoxLayout(GroupBoxGrupo);
    // This is the grid of groups; DBGridGrupo, despite its name, shows the indicators.
    DBGrid1 = GradeColunas(GroupBoxGrupo, "DBGrid1", DsGrupo,
                           {{"grupocod", "Código", 70}, {"grupodes", "Descrição", 200}});
    DBGrid1->SetReadOnly(true);
    vg->addWidget(DBGrid1);
    GroupBoxGrupo->setFixedWidth(300);
    h->addWidget(GroupBoxGrupo);

    GroupBoxItens = new TGroupBox(p);
    GroupBoxItens->SetName(QStringLiteral("GroupBoxItens"));
    GroupBoxItens->SetCaption(QStringLiteral("Itens"));
    auto *vi = new QVBoxLayout(GroupBoxItens);
    LabelIndicadores =
        new TLabel(Txt("  Informações referentes aos ultimo mese de venda do Item selecionado   "),
                   GroupBoxItens);
    LabelIndicadores->SetName(QStringLiteral("LabelIndicadores"));
    vi->addWidget(LabelIndicadores);
    // Bound to QRel, so it follows the item selected below and stays empty whenever
    // AtualizaIndicadores closes the query without reopening it.
    DBGridGrupo = GradeColunas(GroupBoxItens, "DBGridGrupo", DsRel,
                               {{"fat_vl_atual", "Fat. Mês Atual", 95},
                                {"fat_vl", "Faturado", 90},
                                {"vl_meta", "Vl.Meta", 80},
                                {"cob_meta", "Cob.Meta", 70},
                                {"qt_cli", "Qtde.Clientes", 85},
                                {"qt_cli_pos", "Clientes Pos.", 85},
                                {"qt_pro", "Qtde.Produtos", 90},
                                {"qt_pro_pos", "Produtos Pos.", 90},
                                {"tk_med", "Ticket M.", 80},
                                {"med_trim", "Media Tri.", 80}});
    // Indicators are calculated figures, so nothing can be typed in them.
    DBGridGrupo->SetReadOnly(true);
    DBGridGrupo->setFixedHeight(64);
    vi->addWidget(DBGridGrupo);
    LabelTipos = new TLabel(QStringLiteral("  V = Valor / P = Percentual"), GroupBoxItens);
    LabelTipos->SetName(QStringLiteral("LabelTipos"));
    vi->addWidget(LabelTipos);
    DBGridItem = GradeColunas(GroupBoxItens, "DBGridItem", DsItem,
                              {{"itemcod", "Código", 60},
                               {"itemdes", "Descrição", 200},
                               {"metaiobjvltipo", "Tipo", 34},
                               {"metaiobjvl", "Valor", 80},
                               {"metaiobjvlpremio", "Prêmio", 70},
                               {"metaiobjposprotipo", "Tipo", 34},
                               {"metaiobjpospro", "Pos.Produto", 80},
                               {"metaiobjpospropremio", "Prêmio", 70},
                               {"metaiobjposclitipo", "Tipo", 34},
                               {"metaiobjposcli", "Pos.Cliente", 80},
                               {"metaiobjposclipremio", "Prêmio", 70}});
    // Added to the existing options, making this the one editable grid of the three.
    DBGridItem->SetOptions(DBGridItem->Options() | dgEditing | dgTabs);
    vi->addWidget(DBGridItem, 1);
    h->addWidget(GroupBoxItens, 1);
    // Leaving the items posts a row being typed.
    GroupBoxItens->OnExit = [this](QObject *) {
        if (QItem->Active() && QItem->EmEdicao())
            QItem->Post();
    };
}

void TFormMetaAtac::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // Rights are read under an explicit key, so they do not depend on how the form was opened.
    LePrivilegiosTela(QStringLiteral("formmetaatac"), PodeIncluir_, PodeAlterar_, PodeExcluir_);
    for (TDBGrid *g : {DBGrid1, DBGridGrupo, DBGridItem})
        TGridCustomizado::Create(g);
    // Assigned after the combo is filled and preselected, so building the screen does not start a
    // load.
    cbTipo->OnSelect = {this, &TFormMetaAtac::cbTipoSelect};
}

void TFormMetaAtac::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsMeta);
    // An empty goal list gives no scroll, so the handler is run by hand to load the groups of the
    // preselected type.
    if (QMeta->IsEmpty())
        QMetaAfterScroll();
    DsMetaStateChange();
}

void TFormMetaAtac::FormClose(QObject *sender, TCloseAction &action)
{
    // The base class does not know this query, so it is closed here before the common closing
    // steps.
    QRel->Close();
    TFormMetaBase::FormClose(sender, action);
}

void TFormMetaAtac::CarregaGrupos()
{
    // Remembers the type the lists were built for, which the item load and the indicators use
    // instead of asking the combo again. No selection (-1) falls back to type 0.
    tipoCarregado_ = qMax(0, cbTipo->ItemIndex());
    carregando_ = true;
    try {
        ReabreQuery(QGrupo, SQLGrupos(tipoCarregado_), 0);
    } catch (...) {
        // Lowered before the error goes on; left raised, it would silence the indicators for every
        // later scroll.
        carregando_ = false;
        throw;
    }
    carregando_ = false;
}

// Expects CarregaGrupos to have run for the same type, as it uses tipoCarregado_ and filters on
// the groups. Callers refresh the indicators afterwards, because scrolls during the load are
// ignored.
void TFormMetaAtac::CarregaItens(bool comMeta)
{
    const int codigo = comMeta ? QMeta->FieldByName(QStringLiteral("metacod")).AsInteger() : 0;
    // The indicators describe a row that is about to disappear, so they are cleared first, even if
    // the reload then fails.
    QRel->Close();
    carregando_ = true;
    try {
        QItem->SetFiltered(false);
        ReabreQuery(QItem, SQLItens(tipoCarregado_, comMeta), codigo);
        // Filtering may move the current row, so it is done while carregando_ is still raised.
        FiltraItens();
    } catch (...) {
        carregando_ = false;
        throw;
    }
    carregando_ = false;
}

void TFormMetaAtac::QMetaAfterScroll()
{
    MostraCodigoPainel(this, QMeta);
    const bool temMeta = QMeta->Active() && !QMeta->IsEmpty() && QMeta->State() != dsInsert;
    if (temMeta) {
        // The combo follows the goal's own pair. For a pair not in the list it keeps its present
        // selection.
        const int indice =
            IndiceTipoMetaAtac(QMeta->FieldByName(QStringLiteral("metagrupo")).AsString(),
                               QMeta->FieldByName(QStringLiteral("metaitem")).AsString());
        if (indice >= 0)
            cbTipo->SetItemIndex(indice);
    }
    // Has to follow the combo change, which decides the type, and precede the item load, which
    // uses it.
    CarregaGrupos();
    const int codigo = temMeta ? QMeta->FieldByName(QStringLiteral("metacod")).AsInteger() : 0;
    // A new goal starts from rows with empty targets of the chosen type. In edit state none of
    // these branches runs, so targets already typed are kept.
    if (QMeta->State() == dsInsert) {
        CarregaItens(false);
        AtualizaIndicadores();
    } else if (QMeta->State() == dsBrowse && codigo > 0) {
        CarregaItens(true);
        AtualizaIndicadores();
    } else if (QMeta->State() == dsBrowse) {
        // Browsing without a goal leaves the groups visible, but there are no targets or
        // indicators to show.
        QItem->Close();
        QRel->Close();
    }
    if (temMeta && codigo > 0) {
        DTPini->SetDate(QMeta->FieldByName(QStringLiteral("metadtini")).AsDateTime().date());
        DTPfim->SetDate(QMeta->FieldByName(QStringLiteral("metadtfim")).AsDateTime().date());
    }
}

void TFormMetaAtac::QItemAfterScroll()
{
    // One load can scroll several times; skipping those calls avoids a query for each of them.
    if (!carregando_)
        AtualizaIndicadores();
}

void TFormMetaAtac::AtualizaIndicadores()
{
    // Closed before the checks, so a missing item or an invalid date leaves the grid blank instead
    // of showing the previous item's figures.
    QRel->Close();
    if (!QItem->Active() || QItem->IsEmpty() || !DTPini->Date().isValid() ||
        !DTPfim->Date().isValid())
        return;
    const int item = QItem->FieldByName(QStringLiteral("itemcod")).AsInteger();
    const int grupo = QItem->FieldByName(QStringLiteral("grupocod")).AsInteger();
    TIndicadoresMeta ind;
    ind.Tipo = tipoCarregado_;
    // Where the groups are representatives the code comes from the group, otherwise from the item.
    // Type 2 with group 15 and item 4 gives representative 15, category 4 and distribution 0; type
    // 0 with item 15 gives representative 15 and zeros for the other two.
    ind.Representante = (tipoCarregado_ == 1 || tipoCarregado_ == 2) ? grupo : item;
    ind.Distribuicao = tipoCarregado_ == 1 ? item : 0;
    ind.Categoria = tipoCarregado_ == 2 ? item : 0;
    // The session's company is used for every type, including the one whose group is all
    // companies.
    ind.Empresa = Sessao.CodigoEmpresa;
    ind.TipoItem = TipoItemMetaParaTexto(TiposMetaAtac()[tipoCarregado_].Item);
    ind.Inicio = DTPini->Date();
    ind.Fim = DTPfim->Date();
    ind.Prepara(*QRel);
    QRel->Open();
}

void TFormMetaAtac::EstadoMudou(bool editando)
{
    // The items on screen belong to the loaded type, so it must not change under a goal being
    // edited.
    cbTipo->setEnabled(!editando);
    // Copying needs a saved goal at rest: an empty list, a goal in edit or a code of 0 disables
    // the button.
    tbCopiar->SetEnabled(QMeta->State() == dsBrowse && !QMeta->IsEmpty() &&
                         QMeta->FieldByName(QStringLiteral("metacod")).AsInteger() > 0);
}

// Returns the first problem of the current row, or an empty text when there is none. It shows
// nothing itself, so the scan of changed rows can call it for each row without opening a dialog.
QString TFormMetaAtac::MensagemValoresItem() const
{
    if (!QItem->Active() || QItem->IsEmpty())
        return QString();
    // A type is demanded only for a value above zero. Value 50 with a blank type fails, value 0
    // with a blank type passes, and a small "v" fails because the comparison respects case.
    const auto semTipo = [this](const char *valor, const char *tipo) {
        const QString t = QItem->FieldByName(QString::fromLatin1(tipo)).AsString().trimmed();
        return QItem->FieldByName(QString::fromLatin1(valor)).AsFloat() > 0 &&
               t != QLatin1String("V") && t != QLatin1String("P");
    };
    if (semTipo("metaiobjvl", "metaiobjvltipo"))
        return QStringLiteral("Informe o tipo do valor.");
    if (semTipo("metaiobjpospro", "metaiobjposprotipo"))
        return QStringLiteral("Informe o tipo da P.Produto.");
    if (semTipo("metaiobjposcli", "metaiobjposclitipo"))
        return QStringLiteral("Informe o tipo da P.Cliente.");
    return QString();
}

bool TFormMetaAtac::validarValoresItem()
{
    // Text still in the grid's editor must reach the fields first, since the message is worked out
    // from the fields alone.
    if (QItem->Active() && QItem->EmEdicao())
        QItem->UpdateRecord();
    const QString mensagem = MensagemValoresItem();
    if (mensagem.isEmpty())
        return true;
    MostraMensagem(mensagem, MENS_ADVERTENCIA);
    return false;
}

bool TFormMetaAtac::ValidaItensAlterados()
{
    // The current row is checked before it is posted, so a mistake is reported while the user is
    // still on it.
    if (!validarValoresItem())
        return false;
    if (!QItem->Active())
        return true;
    if (QItem->EmEdicao())
        QItem->Post();
    // Rows typed in other groups, or filled by a repeat, are checked too.
    int grupo = 0, item = 0;
    {
        const bool filtrado = QItem->Filtered();
        // The scroll handler is put aside during the scan, otherwise the indicators would be
        // queried for each row passed. It is restored together with the filter, before either
        // outcome is returned.
        const TDataSetNotifyEvent rolagem = QItem->AfterScroll;
        QItem->AfterScroll = {};
        QItem->DisableControls();
        QItem->SetFiltered(false);
        bool achou = false;
        // Unmodified rows are skipped, so targets stored earlier do not block a save that leaves
        // them alone. The codes are copied at the first hit because Next still runs once before
        // the loop ends.
        for (QItem->First(); !QItem->Eof() && !achou; QItem->Next())
            if (QItem->UpdateStatus() != usUnmodified && !MensagemValoresItem().isEmpty()) {
                grupo = QItem->FieldByName(QStringLiteral("grupocod")).AsInteger();
                item = QItem->FieldByName(QStringLiteral("itemcod")).AsInteger();
                achou = true;
            }
        QItem->SetFiltered(filtrado);
        QItem->EnableControls();
        QItem->AfterScroll = rolagem;
        if (!achou)
            return true;
    }
    // Goes back to the faulty row, possibly in another group, and repeats the check there so that
    // the warning appears with that row on screen. The repeated check also supplies the false
    // result.
    LocalizarItem(grupo, item);
    return validarValoresItem();
}

void TFormMetaAtac::tbBuscarClick(QObject *)
{
    // Searches by name over goals of every pair; the type then follows from the goal found, in
    // QMetaAfterScroll.
    if (PesquisaRegistro(QStringLiteral("select metacod, metades from meta where metades like :0 "
                                        "order by metades"),
                         DsMeta, nullptr, true) &&
        QMeta->IsEmpty())
        QMetaAfterScroll();
}

void TFormMetaAtac::cbTipoSelect(QObject *)
{
    // During an edit the lists must go on matching the goal being typed.
    if (QMeta->EmEdicao())
        return;
    // Runs before the comparison below because it is what updates tipoCarregado_.
    CarregaGrupos();
    // The items shown are the goal's only while the type is the goal's own.
    const bool daMeta =
        QMeta->Active() && !QMeta->IsEmpty() &&
        IndiceTipoMetaAtac(QMeta->FieldByName(QStringLiteral("metagrupo")).AsString(),
                           QMeta->FieldByName(QStringLiteral("metaitem")).AsString()) ==
            tipoCarregado_;
    // With a category goal (type 2) on screen, choosing type 3 lists that type's groups and closes
    // the items; choosing type 2 again brings the goal's targets back. A goal of an unlisted pair
    // gives -1 and never matches.
    if (daMeta) {
        CarregaItens(true);
        AtualizaIndicadores();
    } else {
        QItem->Close();
        QRel->Close();
    }
}

void TFormMetaAtac::tbCopiarClick(QObject *)
{
    criarCopiaDeMeta(1);
}

// Makes a new, unsaved goal from the current one: the header is copied first, then the targets are
// filled into the item rows. It does nothing unless a saved goal is being browsed.
void TFormMetaAtac::criarCopiaDeMeta(int)
{
    if (QMeta->State() != dsBrowse || QMeta->IsEmpty())
        return;
    // Code and description are read before CopiaRegistro, because afterwards QMeta stands on the
    // new goal and the source could no longer be identified.
    const int origem = QMeta->FieldByName(QStringLiteral("metacod")).AsInteger();
    if (origem <= 0)
        return;
    const QString descricao = QMeta->FieldByName(QStringLiteral("metades")).AsString();
    TRegraCopia regra;
    regra.CampoCodigo = 3;
    regra.ZeraChave = true;
    regra.MarcaCopia = false;
    CopiaRegistro(DsMeta, {},
                  QStringLiteral("select metacod, metades, metausuparcod, metahorario, metasta, "
                                 "metadtini, metadtfim, metanumdia, metagrupo, metaitem, "
                                 "metatipopremio, metavlpremio from meta where metacod = :0"),
                  Variant(origem), regra);
    // Written after the copy so that it replaces the copied name: "Natal" becomes "Natal - CÓPIA".
    QMeta->FieldByName(QStringLiteral("metades")).SetAsString(descricao + Txt(" - CÓPIA"));
    // The copy starts with status A whatever the source's status was.
    QMeta->FieldByName(QStringLiteral("metasta")).SetAsString(QStringLiteral("A"));
    // A goal whose rows belong to representatives finds each source row by representative and
    // item; the others by item (their one group is the company or every company).
    const bool porGrupo = tipoCarregado_ == 1 || tipoCarregado_ == 2;
    // Filling the rows moves through QItem, so the indicators are held back until all targets are
    // in place.
    carregando_ = true;
    try {
        // All nine target columns are carried over, types and premiums included, into the rows
        // QItem already holds.
        CopiaItensMeta(origem, *QItem, Colunas().Colunas, porGrupo);
    } catch (...) {
        carregando_ = false;
        throw;
    }
    carregando_ = false;
    // One refresh for the row the copy ended on, replacing those that were held back.
    AtualizaIndicadores();
}
