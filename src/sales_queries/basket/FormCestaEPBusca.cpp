/*
 * Lets the user pick one open production order from a grid filled by a select that is rebuilt on
 * each search. The base constructor makes the filters and the columns, and the derived one adds
 * its title, check box and handlers. Both search paths end in AbreBuscaOrdens, which gets from
 * MontarSQLBusca the condition on :0 and an optional column to search instead. ColunaBuscaAtual is
 * the state they share, so it must be right before the statement is built.
 */
#include "sales_queries/basket/FormCestaEPBusca.h"

#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormConsulta.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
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

// Positions in the list given to CriaColunas, where cbpropcod is entry 0 and opcod entry 1. They
// index DBGridB->Columns(), so reordering those two entries means changing these numbers too.
constexpr int ColunaPropostaOrdemCesta = 0;
constexpr int ColunaCodigoOrdemCesta = 1;

} // namespace

TFormBuscaOrdemCesta::TFormBuscaOrdemCesta(QWidget *parent) : TFormBuscaCesta(parent)
{
    SetCaption(QStringLiteral("Busca Ordem de Produção"));
    resize(980, 520);
    SetKeyPreview(true);

    auto *filtros = new QWidget(this);
    filtros->setObjectName(QStringLiteral("PanelFiltros"));
    grade_ = new QGridLayout(filtros);
    grade_->setContentsMargins(6, 4, 6, 4);
    cbMinhasPropostas =
        CheckConsulta(filtros, "cbMinhasPropostas", QStringLiteral("Minhas propostas"), true);
    grade_->addWidget(cbMinhasPropostas, 0, 1, 1, 2);
    auto sql = [this](QObject *s, int tipo, QString &q) { MontarSQLLookup(s, tipo, q); };
    EditProCod =
        CriaFiltroCodigo(filtros, grade_, 1, "Cesta Básica", "EditProCod", bbPro, "bbPro",
                         {&EditProDes}, {"EditProDes"}, sql, [this] { BuscaComFiltros(); });
    EditCliCod =
        CriaFiltroCodigo(filtros, grade_, 2, "Cliente", "EditCliCod", bbCli, "bbCli", {&EditCliDes},
                         {"EditCliDes"}, sql, [this] { BuscaComFiltros(); });
    grade_->setColumnStretch(3, 1);
    Layout()->insertWidget(0, filtros);

    bbFechar = AdicionaBotaoFechar();

    CriaColunas({{"cbpropcod", "Cód.Prop", 60},
                 {"opcod", "OP", 60},
                 {"cbpropcadhorario", "Horário", 120},
                 {"cbpropdes", "Cesta", 200},
                 {"cbpropvl", "Valor", 75},
                 {"cbproppercdesc", "%Desc", 50},
                 {"cbpropvlven", "Vl.Ven", 75, true},
                 {"qtitens", "Qt.Itens", 55},
                 {"cliente", "Cliente", 160},
                 {"vendedor", "Vendedor", 110}});
    for (const char *valor : {"cbpropvl", "cbpropvlven"})
        QueryLoc->AddField(QString::fromLatin1(valor), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"));

    // MontarSQLBusca is virtual, so it is only placed in a handler here: during this constructor
    // the derived override is not yet in effect.
    cbMinhasPropostas->OnClick = [this](QObject *) { MontarSQLBusca(QStringLiteral("%")); };
}

TFormBuscaOrdemCesta::~TFormBuscaOrdemCesta() = default;

int TFormBuscaOrdemCesta::OrdemEscolhida() const
{
    if (!QueryLoc->Active() || QueryLoc->IsEmpty())
        return 0;
    return QueryLoc->FieldByName(QStringLiteral("opcod")).AsInteger();
}

int TFormBuscaOrdemCesta::Escolhe(TFormBuscaOrdemCesta *busca)
{
    // ShowModal returns when the window closes. The code is read before Release because it comes
    // from the form's own query; the caller must not use the pointer afterwards.
    busca->ShowModal();
    const int escolhida = busca->Selecionado ? busca->OrdemEscolhida() : 0;
    busca->Release();
    return escolhida;
}

void TFormBuscaOrdemCesta::AbreBuscaOrdens(const QString &condicaoTexto, const QString &padrao,
                                           const QString &colunaBusca)
{
    QList<QPair<QString, Variant>> valores;
    QStringList l;
    l << QStringLiteral("select cbpropcod, opcod, cbpropcadhorario, cbpropdes, cbpropvl,")
      << QStringLiteral("       cbproppercdesc, cbpropvlven,")
      << QStringLiteral("       (select count(cbpropiprocod) from cbpropi where "
                        "cbpropicbpropcod=cbpropcod) as qtitens,")
      << QStringLiteral("       coalesce(coalesce(c.parfan,c.pardes),cbpropclinome) as cliente,")
      << QStringLiteral("       v.parfan as vendedor") << QStringLiteral("from op")
      << QStringLiteral("     left join cbprop on opcbpropcod = cbpropcod")
      << QStringLiteral("     left join par c on cbpropcliparcod    = c.parcod")
      << QStringLiteral("     left join par v on cbpropcadusuparcod = v.parcod")
      << QStringLiteral("where opsta='AA' and opempparcod=:empresa");
    valores << qMakePair(QStringLiteral("empresa"), Variant(Sessao.CodigoEmpresa));
    if (!condicaoTexto.isEmpty())
        l << condicaoTexto;
    // An order without a proposal has a null cbpropcadusuparcod, which no equality matches, so
    // this condition drops it from the list. The mode that lists such orders therefore needs this
    // box unticked.
    if (cbMinhasPropostas->Checked()) {
        l << QStringLiteral("and cbpropcadusuparcod=:usuario");
        valores << qMakePair(QStringLiteral("usuario"), RetornaFuncionarioUsuario());
    }
    // A code of 0 or less adds no condition. The two filters test proposal columns, so filling
    // either one also leaves out the orders without a proposal.
    if (const int cesta = CodigoFiltro(EditProCod); cesta > 0) {
        l << QStringLiteral("and cbpropcbprocod=:cesta");
        valores << qMakePair(QStringLiteral("cesta"), Variant(cesta));
    }
    if (const int cliente = CodigoFiltro(EditCliCod); cliente > 0) {
        l << QStringLiteral("and cbpropcliparcod=:cliente");
        valores << qMakePair(QStringLiteral("cliente"), Variant(cliente));
    }
    l << QStringLiteral("order by cbpropcadhorario desc ") << QStringLiteral("limit 50");
    QString texto = l.join(u'\n');
    if (!colunaBusca.isEmpty())
        texto = ReescreveSQLColuna(texto, colunaBusca, TDirecaoBusca::MantemAnterior);
    AbreBusca(texto, valores, padrao);
}

void TFormBuscaOrdemCesta::MontarSQLLookup(QObject *controle, int tipo, QString &sql) const
{
    const bool cesta = controle == EditProCod || controle == bbPro;
    if (cesta || controle == EditCliCod || controle == bbCli)
        sql = SQLLookupFiltroCesta(cesta, tipo);
}

// --- production entry's search -------------------------------------------------------------

TFormCestaEPBusca::TFormCestaEPBusca(QWidget *parent) : TFormBuscaOrdemCesta(parent)
{
    setObjectName(QStringLiteral("FormCestaEPBusca"));
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("BUSCA ORDEM DE PRODUÇÃO [V15.5.26.1]"));
    // Inserted at position 0 after the base put the filters there, which places the title above
    // them.
    Layout()->insertWidget(0, PanelTitulo);
    cbPossuiProposta = CheckConsulta(cbMinhasPropostas->parentWidget(), "cbPossuiProposta",
                                     QStringLiteral("Possui proposta"), true);
    GradeFiltros()->addWidget(cbPossuiProposta, 0, 3);
    cbPossuiProposta->OnClick = {this, &TFormCestaEPBusca::cbPossuiPropostaClick};
    OnShow = {this, &TFormCestaEPBusca::FormShow};
    OnKeyDown = {this, &TFormBuscaCesta::FormKeyDown};
    Selecionado = false;
    ColunaBuscaAtual = ColunaPropostaOrdemCesta;
}

TFormCestaEPBusca::~TFormCestaEPBusca() = default;

int TFormCestaEPBusca::ColunaNatural() const
{
    return cbPossuiProposta->Checked() ? ColunaPropostaOrdemCesta : ColunaCodigoOrdemCesta;
}

void TFormCestaEPBusca::MontarSQLBusca(const QString &padrao)
{
    // Without "Possui proposta" the orders without a proposal are listed too: the search starts
    // on the order's code, which every order has, and the typed text goes to the column under
    // the cursor as with the proposal's columns.
    // The search stays on the column it was re-targeted to.
    QString coluna;
    // An empty coluna keeps the condition's own column. With the box ticked the natural column is
    // 0: ColunaBuscaAtual 0 leaves coluna empty, while 3 passes "cbpropdes". The bounds test
    // protects the index into the columns.
    if (ColunaBuscaAtual != ColunaNatural() && ColunaBuscaAtual >= 0 &&
        ColunaBuscaAtual < DBGridB->Columns().Count())
        coluna = DBGridB->Columns()[ColunaBuscaAtual]->FieldName();
    // The first condition also does the filtering: a null cbpropcod matches no like, so even "%"
    // lists only orders that have a proposal.
    AbreBuscaOrdens(cbPossuiProposta->Checked()
                        ? QStringLiteral("and cast(cbpropcod as varchar(100)) like :0")
                        : QStringLiteral("and cast(opcod as varchar(100)) like :0"),
                    padrao, coluna);
}

void TFormCestaEPBusca::cbPossuiPropostaClick(QObject *)
{
    cbMinhasPropostas->SetChecked(cbPossuiProposta->Checked());
    cbMinhasPropostas->SetEnabled(cbPossuiProposta->Checked());
    // A search that was on the former mode's own column moves to this mode's.
    const int anterior =
        cbPossuiProposta->Checked() ? ColunaCodigoOrdemCesta : ColunaPropostaOrdemCesta;
    // When the box has just been ticked, anterior is 1: a search on column 1 moves to 0 and one on
    // column 3 stays. This has to precede MontarSQLBusca, which reads the column.
    if (ColunaBuscaAtual == anterior)
        ColunaBuscaAtual = ColunaNatural();
    MontarSQLBusca(QStringLiteral("%"));
}

void TFormCestaEPBusca::FormShow(QObject *)
{
    // Clearing the flag keeps a choice from an earlier showing from being taken for a new one. The
    // column is then set to the natural one, so the first statement is opened without
    // re-targeting.
    Selecionado = false;
    ColunaBuscaAtual = ColunaNatural();
    MontarSQLBusca(QStringLiteral("%"));
    DBGridB->SetSelectedIndex(ColunaPropostaOrdemCesta);
    TipoColuna() = TTipoColunaBusca::Numerico;
    SetActiveControl(DBGridB);
}
