/*
 * Searches basket proposals by code or by another column, under optional filters. The constructor
 * builds the filter controls and the grid columns; each change of a filter runs the search again.
 * MontarSQLBusca assembles the statement and its named values from the state of the controls and
 * passes them to AbreBusca, inherited from TFormBuscaCesta. FormShow must set the search column
 * before the first search, because the statement depends on it.
 */
#include "sales_queries/basket/FormCestaPropBusca.h"

#include "core/forms/BarraBotoes.h"
#include "core/forms/FormConsulta.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "sales_queries/UtilTelasConsulta.h"
#include "shell/Login.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// Code column first, as the search starts on it.
constexpr int ColunaCodigoProposta = 0;

} // namespace

TFormCestaPropBusca::TFormCestaPropBusca(QWidget *parent) : TFormBuscaCesta(parent)
{
    setObjectName(QStringLiteral("FormCestaPropBusca"));
    SetCaption(QStringLiteral("Busca Proposta"));
    resize(980, 520);
    SetKeyPreview(true);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("BUSCA PROPOSTA [V13.10.4.2]"));
    auto *filtros = new QWidget(this);
    filtros->setObjectName(QStringLiteral("PanelFiltros"));
    auto *grade = new QGridLayout(filtros);
    grade->setContentsMargins(6, 4, 6, 4);
    cbMinhasPropostas =
        CheckConsulta(filtros, "cbMinhasPropostas", QStringLiteral("Minhas propostas"), true);
    cbPendente = CheckConsulta(filtros, "cbPendente", QStringLiteral("Pendente"), true);
    grade->addWidget(cbMinhasPropostas, 0, 1, 1, 2);
    grade->addWidget(cbPendente, 0, 3);
    // One lambda serves both code filters; MontarSQLLookup tells them apart by the control that
    // asks.
    auto sql = [this](QObject *s, int tipo, QString &q) { MontarSQLLookup(s, tipo, q); };
    EditProCod =
        CriaFiltroCodigo(filtros, grade, 1, "Cesta Básica", "EditProCod", bbPro, "bbPro",
                         {&EditProDes}, {"EditProDes"}, sql, [this] { BuscaComFiltros(); });
    EditCliCod =
        CriaFiltroCodigo(filtros, grade, 2, "Cliente", "EditCliCod", bbCli, "bbCli", {&EditCliDes},
                         {"EditCliDes"}, sql, [this] { BuscaComFiltros(); });
    grade->setColumnStretch(3, 1);
    // Inserted at positions 0 and 1 so that title and filters stand above what the base class has
    // already put in the layout.
    Layout()->insertWidget(0, PanelTitulo);
    Layout()->insertWidget(1, filtros);

    bbFechar = AdicionaBotaoFechar();

    // The code has to stay first, as ColunaCodigoProposta is a position in this list. The field
    // names also matter beyond display: MontarSQLBusca uses the one of the current column to
    // rewrite its search.
    CriaColunas({{"cbpropcod", "Cód.Prop", 60},
                 {"cbpropcadhorario", "Horário", 120},
                 {"cbpropdes", "Cesta", 200},
                 {"cbpropvl", "Valor", 75},
                 {"cbproppercdesc", "%Desc", 50},
                 {"cbpropvlven", "Vl.Ven", 75, true},
                 {"qtitens", "Qt.Itens", 55},
                 {"sta", "Status", 65},
                 {"cliente", "Cliente", 160},
                 {"vendedor", "Vendedor", 110}});
    for (const char *valor : {"cbpropvl", "cbpropvlven"})
        QueryLoc->AddField(QString::fromLatin1(valor), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The text compared here is the one the statement produces in its case expression for status
    // 'A'; changing one without the other loses the green.
    DefineDestaque(QStringLiteral("sta"), QStringLiteral("Aprovada"), clGreen);

    OnShow = {this, &TFormCestaPropBusca::FormShow};
    OnKeyDown = {this, &TFormBuscaCesta::FormKeyDown};
    // Assigned after the boxes were created already ticked, so building the form does not run a
    // search. A click starts again from the pattern "%", which drops whatever had been typed.
    cbMinhasPropostas->OnClick = [this](QObject *) { MontarSQLBusca(QStringLiteral("%")); };
    cbPendente->OnClick = [this](QObject *) { MontarSQLBusca(QStringLiteral("%")); };
}

TFormCestaPropBusca::~TFormCestaPropBusca() = default;

// The pattern is bound to :0 and compared with the code as text, so "12%" finds 12, 120 and 1205.
// The client shown is the trade name, else the full name of the register, else the name typed in
// the proposal, which covers a client not registered.
void TFormCestaPropBusca::MontarSQLBusca(const QString &padrao)
{
    QList<QPair<QString, Variant>> valores;
    QStringList l;
    l << QStringLiteral("select cbpropcod, cbpropcadhorario, cbpropdes, cbpropvl,")
      << QStringLiteral("       cbproppercdesc, cbpropvlven,")
      << QStringLiteral("       (select count(cbpropiprocod) from cbpropi where "
                        "cbpropicbpropcod=cbpropcod) as qtitens,")
      << QStringLiteral("       (case when cbpropsta='A' then cast('Aprovada' as varchar) else "
                        "cast('Pendente' as varchar) end) as sta,")
      << QStringLiteral("       coalesce(coalesce(c.parfan,c.pardes),cbpropclinome) as cliente,")
      << QStringLiteral("       v.parfan as vendedor") << QStringLiteral("from cbprop")
      << QStringLiteral("     left join par c on cbpropcliparcod    = c.parcod")
      << QStringLiteral("     left join par v on cbpropcadusuparcod = v.parcod")
      << QStringLiteral("where cast(cbpropcod as varchar(100)) like :0");
    // Each optional condition adds its placeholder and its value in the same block, so the
    // statement never names a parameter without a value for it.
    if (cbMinhasPropostas->Checked()) {
        l << QStringLiteral("and cbpropcadusuparcod=:usuario");
        valores << qMakePair(QStringLiteral("usuario"), RetornaFuncionarioUsuario());
    }
    if (cbPendente->Checked())
        l << QStringLiteral("and cbpropsta='P'");
    // Only a code above zero narrows the search; otherwise the filter adds no condition at all.
    if (const int cesta = CodigoFiltro(EditProCod); cesta > 0) {
        l << QStringLiteral("and cbpropcbprocod=:cesta");
        valores << qMakePair(QStringLiteral("cesta"), Variant(cesta));
    }
    if (const int cliente = CodigoFiltro(EditCliCod); cliente > 0) {
        l << QStringLiteral("and cbpropcliparcod=:cliente");
        valores << qMakePair(QStringLiteral("cliente"), Variant(cliente));
    }
    l << QStringLiteral("order by cbpropcadhorario desc ") << QStringLiteral("limit 50");
    // The text as written already searches the code, so column 0 needs no rewriting. With the ten
    // columns above, positions 1 to 9 are rewritten, and a position outside the grid falls back to
    // the search by code.
    QString texto = l.join(u'\n');
    // The search stays on the column it was re-targeted to.
    if (ColunaBuscaAtual > ColunaCodigoProposta && ColunaBuscaAtual < DBGridB->Columns().Count())
        texto = ReescreveSQLColuna(texto, DBGridB->Columns()[ColunaBuscaAtual]->FieldName(),
                                   TDirecaoBusca::MantemAnterior);
    AbreBusca(texto, valores, padrao);
}

// The edit and its button count as the same filter. For any other control `sql` is left as it
// came.
void TFormCestaPropBusca::MontarSQLLookup(QObject *controle, int tipo, QString &sql) const
{
    const bool cesta = controle == EditProCod || controle == bbPro;
    if (cesta || controle == EditCliCod || controle == bbCli)
        sql = SQLLookupFiltroCesta(cesta, tipo);
}

// The column goes back to the code before MontarSQLBusca reads it; in the other order the first
// search would use the column left from the previous show. The filters are not reset here.
void TFormCestaPropBusca::FormShow(QObject *)
{
    ColunaBuscaAtual = ColunaCodigoProposta;
    MontarSQLBusca(QStringLiteral("%"));
    // The status bar keeps "Busca por CÓDIGO:"; typing starts as digits.
    DBGridB->SetSelectedIndex(ColunaCodigoProposta);
    TipoColuna() = TTipoColunaBusca::Numerico;
    SetActiveControl(DBGridB);
}
