/*
 * Runs a goal screen for one pair of kinds: two lookup tables, indexed by group kind and item
 * kind, supply the names from which both list statements are built. Until DefinirTipos stores a
 * pair, the scroll handler shows only the goal's code and leaves the lists alone. From then on
 * QMetaAfterScroll hands the current goal's code, or 0 when there is none, to CarregaListas, which
 * refills items and groups. A row passes the one-objective check before it is posted, and
 * ValidaItens then scans the rows of all groups for a recorded target.
 */
#include "salesforce/FormMeta.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/PesquisaRegistroParametros.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

QPointer<TFormMeta> FormMeta;

namespace {

// A group kind: its key and description, its table joined to its name (the group list) and
// its bare table (crossed with the items).
struct TFonteGrupo
{
    // The bare table is kept apart so that par enters the items statement only through the item's
    // own join; the group list needs the joined form to show a name.
    const char *chave, *descricao, *origem, *tabela;
};
// Indexed directly by tipoGrupo_, so the rows must stay in the order of the group ordinals. A new
// kind needs a row here and a new upper bound in DefinirTipos.
const TFonteGrupo FontesGrupo[] = {
    {"supparcod", "pardes", "supervisor join par on parcod = supparcod", "supervisor"},
    {"rcaparcod", "pardes", "rca join par on parcod = rcaparcod", "rca"},
    {"av_codigo", "av_descricao", "area_venda", "area_venda"},
    {"empparcod", "pardes", "emp join par on parcod = empparcod", "emp"},
};

// An item kind: its key, description, table and the join that names it.
struct TFonteItem
{
    const char *chave, *descricao, *tabela, *juncao;
};
// Indexed by tipoItem_ in the order of the item ordinals. The join is empty where the table holds
// its own description; a product's name is put together from two tables.
const TFonteItem FontesItem[] = {
    {"parcod", "pardes", "supervisor", "join par on parcod = supparcod"},
    {"parcod", "pardes", "rca", "join par on parcod = rcaparcod"},
    {"av_codigo", "av_descricao", "area_venda", ""},
    {"parcod", "pardes", "forn", "join par on parcod = forparcod"},
    {"deppcod", "deppdes", "depp", ""},
    {"secpcod", "secpdes", "secp", ""},
    {"catcod", "catdes", "cat", ""},
    {"scatcod", "scatdes", "scat", ""},
    {"marcascod", "marcasdes", "marcas", ""},
    {"famcod", "famdes", "fam", ""},
    {"procod", "cast(prodes||' - '||uvedes as varchar(254))", "pro",
     "join uve on uveprocod = procod and uvetipo = 'P'"},
    {"distri_cod", "distri_des", "distri", ""},
};

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

} // namespace

// The same list serves as written columns and as objectives, because each of these four columns is
// itself an objective. The constructor, the row check and the base class all read it from here.
const TColunasMeta &TFormMeta::Colunas()
{
    static const QStringList objetivos = {
        QStringLiteral("metaiobjvl"), QStringLiteral("metaiobjqt"), QStringLiteral("metaiobjpeso"),
        QStringLiteral("metaiobjlitro")};
    static const TColunasMeta colunas = {objetivos, objetivos};
    return colunas;
}

TFormMeta::TFormMeta(QWidget *parent)
    : TFormMetaBase(QStringLiteral("FormMeta"), Txt("Administração de Metas"), parent)
{
    resize(1000, 660);
    CriaItens();
    // The objective fields go in between CriaItens and ConcluiItens, under the names that
    // MontarSQLItens returns and the grid columns use; a column renamed in one place must be
    // renamed in all three.
    NovosCampos(QItem, 0,
                {{"metaiobjvl", ftFloat, 0, "Valor"},
                 {"metaiobjqt", ftFloat, 0, "Qtde"},
                 {"metaiobjpeso", ftFloat, 0, "Peso"},
                 {"metaiobjlitro", ftFloat, 0, "Litro"}});
    for (const QString &c : Colunas().Colunas)
        QItem->FieldByName(c)
            .SetDisplayFormat(QStringLiteral("#,##0.00"))
            .SetEditFormat(QStringLiteral("#,##0.00"));
    ConcluiItens();
    MontaTela();
}

TFormMeta::~TFormMeta() = default;

void TFormMeta::MontaTela()
{
    MontaBarra(Txt("ADMINISTRAÇÃO DE METAS [v17.09.29.01]"));
    tbBuscar->OnClick = {this, &TFormMeta::tbBuscarClick};
    // A goal is only made of the kinds the menu handed over.
    tbNovo->OnClick = {this, [this](QObject *s) {
                           // Without a pair of kinds the click does nothing, since there would be
                           // no lists to fill for the new goal.
                           if (TiposDefinidos())
                               tbNovoClick(s);
                       }};

    auto *v = new QVBoxLayout(Cliente());
    PanelCodigo = CriaPainelCodigo(Cliente());
    v->addWidget(PanelCodigo);
    auto *cabecalho = new QWidget(Cliente());
    QGridLayout *g = MontaCabecalhoMeta(cabecalho);
    DBEditVlPremio = NovoDBEdit(cabecalho, "DBEditVlPremio", DsMeta, "metavlpremio", 0, 90);
    TCompCtrl::Cria(DBEditVlPremio)->AceitarDecimal();
    g->addLayout(LinhaControles({Rotulo(Txt("Valor Prêmio"), DBEditVlPremio), DBEditVlPremio}), 1,
                 4);
    v->addWidget(cabecalho);

    GroupBoxGrupo = new TGroupBox(Cliente());
    GroupBoxGrupo->SetName(QStringLiteral("GroupBoxGrupo"));
    auto *vg = new QVBoxLayout(GroupBoxGrupo);
    DBGridGrupo = GradeColunas(GroupBoxGrupo, "DBGridGrupo", DsGrupo,
                               {{"grupocod", "Código", 80}, {"grupodes", "Descrição", 320}});
    // Groups are only picked here; targets are typed in the items grid.
    DBGridGrupo->SetReadOnly(true);
    vg->addWidget(DBGridGrupo);
    v->addWidget(GroupBoxGrupo, 1);

    GroupBoxItens = new TGroupBox(Cliente());
    GroupBoxItens->SetName(QStringLiteral("GroupBoxItens"));
    auto *vi = new QVBoxLayout(GroupBoxItens);
    DBGridItem = GradeColunas(GroupBoxItens, "DBGridItem", DsItem,
                              {{"itemcod", "Código", 80},
                               {"itemdes", "Descrição", 320},
                               {"metaiobjvl", "Valor", 90},
                               {"metaiobjqt", "Qtde", 90},
                               {"metaiobjpeso", "Peso", 90},
                               {"metaiobjlitro", "Litro", 90}});
    // The options are added to those already set, so the grid keeps its defaults while cells
    // become editable and Tab moves between them.
    DBGridItem->SetOptions(DBGridItem->Options() | dgEditing | dgTabs);
    vi->addWidget(DBGridItem);
    v->addWidget(GroupBoxItens, 2);
    // Leaving the items posts a row being typed.
    GroupBoxItens->OnExit = [this](QObject *) {
        if (QItem->Active() && QItem->EmEdicao())
            QItem->Post();
    };
}

void TFormMeta::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    LePrivilegiosTela(PodeIncluir_, PodeAlterar_, PodeExcluir_);
    for (TDBGrid *g : {DBGridGrupo, DBGridItem})
        TGridCustomizado::Create(g);
}

void TFormMeta::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsMeta);
    // With no goal there is no record to scroll to, so the handler is called by hand to set the
    // panel and lists for the empty state. Before DefinirTipos has run it stops after the panel.
    if (QMeta->IsEmpty())
        QMetaAfterScroll();
    DsMetaStateChange();
}

void TFormMeta::DefinirTipos(int tipoGrupo, int tipoItem, const QString &filtro, bool grupoVisivel)
{
    // These bounds protect the direct indexing of FontesGrupo and FontesItem. Every check comes
    // before the first member is changed, so a refused call leaves the previous kinds in force.
    if (tipoGrupo < 0 || tipoGrupo > tgmEmpresa || tipoItem < 0 || tipoItem > timDistribuicao)
        throw Exception(QStringLiteral("Tipo de meta inválido."));
    // The menu's company condition: its company is bound, never placed in the statement.
    int empresa = 0;
    if (!filtro.trimmed().isEmpty()) {
        // Anchored at both ends, so nothing may follow the number: " and empparcod = 7" yields
        // company 7, while the same text with a second condition is refused by the exception
        // below.
        static const QRegularExpression condicao(
            QStringLiteral("^\\s*and\\s+empparcod\\s*=\\s*(\\d+)\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = condicao.match(filtro);
        if (!m.hasMatch())
            throw Exception(QStringLiteral("Filtro de grupos inválido: ") + filtro);
        empresa = m.captured(1).toInt();
    }
    tipoGrupo_ = tipoGrupo;
    tipoItem_ = tipoItem;
    empresaFiltro_ = empresa;
    GroupBoxGrupo->SetCaption(TipoGrupoMetaParaTexto(tipoGrupo));
    GroupBoxItens->SetCaption(TipoItemMetaParaTexto(tipoItem));
    GroupBoxGrupo->setVisible(grupoVisivel);
    // The start-up steps of FormShow are repeated because the lists depend on the kinds, and a
    // goal already on screen would otherwise keep lists built for the earlier pair.
    IniciaFormulario(this, DsMeta);
    if (QMeta->IsEmpty())
        QMetaAfterScroll();
    DsMetaStateChange();
}

// Needs defined kinds, as it indexes both tables. For group kind 1 and item kind 6 it crosses rca
// with cat, so 3 representatives and 10 categories give 30 rows, with or without targets. The
// goal's code is tested in the left join, not in a where clause, which would drop the pairs that
// have no target. Those pairs come back with metaigrupocod 0, the mark validarLancamentoItem looks
// for.
QString TFormMeta::MontarSQLItens() const
{
    const TFonteGrupo &g = FontesGrupo[tipoGrupo_];
    const TFonteItem &i = FontesItem[tipoItem_];
    const QString G = L(g.chave), I = L(i.chave);
    return QStringLiteral("select ") + G + QStringLiteral(" as grupocod, ") + I +
           QStringLiteral(" as itemcod, cast(") + L(i.descricao) +
           QStringLiteral(" as varchar(100)) as itemdes, case when metaigrupocod is null then 0 "
                          "else metaigrupocod end as metaigrupocod, metaiobjvl, metaiobjqt, "
                          "metaiobjpeso, metaiobjlitro from ") +
           L(g.tabela) + QStringLiteral(" join ") + L(i.tabela) + QStringLiteral(" on true ") +
           L(i.juncao) + QStringLiteral(" left join metai on metaigrupocod = ") + G +
           QStringLiteral(" and metaiitemcod = ") + I +
           QStringLiteral(" and metaimetacod = :0 order by ") + G + QStringLiteral(", ") + I;
}

// Counting metaiitemcod instead of rows gives 0 for a group without targets, where count(*) would
// give 1 for the unmatched left-join row. The constant condition lets the company test be appended
// with a plain "and".
QString TFormMeta::MontarSQLGrupos(bool filtro) const
{
    const TFonteGrupo &g = FontesGrupo[tipoGrupo_];
    const QString K = L(g.chave), N = L(g.descricao);
    return QStringLiteral("select ") + K + QStringLiteral(" as grupocod, cast(") + N +
           QStringLiteral(" as varchar(100)) as grupodes, cast(count(metaiitemcod) as integer) "
                          "as qtdeItem from ") +
           L(g.origem) + QStringLiteral(" left join metai on metaigrupocod = ") + K +
           QStringLiteral(" and metaimetacod = :0 where 1 = 1 ") +
           (filtro ? QStringLiteral("and empparcod = :empresa ") : QString()) +
           QStringLiteral("group by ") + K + QStringLiteral(", ") + N +
           QStringLiteral(" order by ") + K;
}

void TFormMeta::CarregaListas(int metacod)
{
    // Raised while both queries are reopened and lowered on the failure path too, since a flag
    // left on would outlive the failed load.
    carregando_ = true;
    try {
        QItem->SetFiltered(false);
        ReabreQuery(QItem, MontarSQLItens(), metacod);
        QGrupo->Close();
        QGrupo->SQL().SetText(MontarSQLGrupos(empresaFiltro_ > 0));
        // The goal's code is the first parameter because the join that uses it precedes the where
        // clause holding the company.
        QGrupo->Params()[0].SetAsInteger(metacod);
        // The company parameter exists only when the statement was built with the filter, so it is
        // looked up by name and skipped when missing.
        if (TParam *p = QGrupo->Params().FindParam(QStringLiteral("empresa")))
            p->SetAsInteger(empresaFiltro_);
        QGrupo->Open();
    } catch (...) {
        carregando_ = false;
        throw;
    }
    carregando_ = false;
    // Filtering waits until both lists are open, so that it works on the new groups and not on the
    // previous ones.
    FiltraItens();
}

void TFormMeta::QMetaAfterScroll()
{
    MostraCodigoPainel(this, QMeta);
    // Reloading during an edit would throw away the targets typed so far, so the lists are left as
    // they are.
    if (!TiposDefinidos() || QMeta->State() == dsEdit)
        return;
    const bool temMeta = QMeta->Active() && !QMeta->IsEmpty() && QMeta->State() == dsBrowse;
    // A goal being inserted gets code 0, which makes the lists show every pair without stored
    // targets; its dates are not touched here.
    const int codigo = temMeta ? QMeta->FieldByName(QStringLiteral("metacod")).AsInteger() : 0;
    CarregaListas(codigo);
    if (codigo > 0) {
        DTPini->SetDate(QMeta->FieldByName(QStringLiteral("metadtini")).AsDateTime().date());
        DTPfim->SetDate(QMeta->FieldByName(QStringLiteral("metadtfim")).AsDateTime().date());
    }
}

bool TFormMeta::validarValoresItem()
{
    if (!QItem->Active() || QItem->IsEmpty())
        return true;
    // Moves text still in the grid's editor into the field, otherwise the count below would judge
    // the old value.
    if (QItem->EmEdicao())
        QItem->UpdateRecord();
    int objetivos = 0;
    // Empty, zero and negative values do not count. Valor 100 with Qtde 0 counts 1 and passes;
    // Valor 100 with Peso 5 counts 2 and is refused.
    for (const QString &c : Colunas().Objetivos)
        if (QItem->FieldByName(c).AsFloat() > 0)
            ++objetivos;
    if (objetivos <= 1)
        return true;
    MostraMensagem(Txt("É permitido informar apenas uma das quatro colunas.\r\nValor - Qtde - "
                       "Peso - Litro \r\n"),
                   MENS_ADVERTENCIA);
    return false;
}

bool TFormMeta::validarLancamentoItem()
{
    bool achou = false;
    if (QItem->Active()) {
        // The filter and the current row are remembered because the scan must see the items of
        // every group and then put the user back. Both codes are needed to find the row again, as
        // an item code repeats under each group.
        const bool filtrado = QItem->Filtered();
        const int grupo = QItem->FieldByName(QStringLiteral("grupocod")).AsInteger();
        const int item = QItem->FieldByName(QStringLiteral("itemcod")).AsInteger();
        QItem->DisableControls();
        QItem->SetFiltered(false);
        // The test reads metaigrupocod rather than the four objectives, and stops at the first
        // hit. A closed list counts as nothing found and brings the warning.
        for (QItem->First(); !QItem->Eof() && !achou; QItem->Next())
            achou = QItem->FieldByName(QStringLiteral("metaigrupocod")).AsInteger() > 0;
        QItem->SetFiltered(filtrado);
        QItem->Locate(QStringLiteral("grupocod;itemcod"), VarArrayOf({grupo, item}));
        QItem->EnableControls();
    }
    if (!achou)
        MostraMensagem(QStringLiteral("Informe os dados de pelo menos um item."), MENS_ADVERTENCIA);
    return achou;
}

bool TFormMeta::ValidaItens()
{
    if (!validarValoresItem())
        return false;
    // The open row is posted before the scan, which moves through the whole list and should meet
    // this row in its final state.
    if (QItem->Active() && QItem->EmEdicao())
        QItem->Post();
    return validarLancamentoItem();
}

void TFormMeta::QItemBeforePost()
{
    // Abort stops the post without a second message, since the check has already shown its
    // warning. The base step runs only for an accepted row.
    if (!validarValoresItem())
        Abort();
    TFormMetaBase::QItemBeforePost();
}

void TFormMeta::tbBuscarClick(QObject *)
{
    if (!TiposDefinidos())
        return;
    // The typed name fills the first parameter and the list supplies the other two, so only goals
    // of the current pair are offered. The handler is called by hand when the search leaves no
    // goal to scroll to.
    if (PesquisaRegistroParametros(
            QStringLiteral("select metacod, metades from meta where metades like :0 and "
                           "metagrupo = :1 and metaitem = :2 order by metades"),
            {TipoGrupoMetaParaTexto(tipoGrupo_), TipoItemMetaParaTexto(tipoItem_)}, DsMeta, nullptr,
            true) &&
        QMeta->IsEmpty())
        QMetaAfterScroll();
}
