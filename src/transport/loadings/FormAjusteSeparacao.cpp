/*
 * Gives the quantity-adjusting screens their common frame and their rules for leaving an edit. A
 * derived form calls the building helpers from its own code and supplies the actions through
 * virtual methods. The toolbar clicks, Esc and closing all end in those methods, and EmEdicao()
 * decides whether leaving needs a question.
 */
#include "transport/loadings/FormAjusteSeparacao.h"

#include "core/data/Conexao.h"
#include "core/forms/BarraBotoes.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "transport/loadings/GradesCarregamento.h"

#include <QGridLayout>
#include <QVBoxLayout>

TFormAjusteSeparacao::TFormAjusteSeparacao(QWidget *parent, const QString &nome,
                                           const QString &titulo, int largura, int altura)
    : TFormBase(parent)
{
    setObjectName(nome);
    SetCaption(titulo);
    SetKeyPreview(true);
    resize(largura, altura);
    // Hooks the close question, so it applies however the window is closed, including through
    // tbSairClick.
    OnCloseQuery = [this](QObject *s, bool &podeFechar) { FormCloseQuery(s, podeFechar); };
}

TFormAjusteSeparacao::~TFormAjusteSeparacao() = default;

// Call it once while building the form. "Novo" and "Buscar" exist only when asked for, hence the
// null tests before wiring them; a derived form must test those two pointers as well.
void TFormAjusteSeparacao::MontaBarraAjuste(bool novo, bool buscar, const QString &titulo)
{
    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1, novo, true, true, false, buscar);
    tbNovo = edicao.Novo;
    tbAlterar = edicao.Alterar;
    tbGravar = edicao.Gravar;
    tbBuscar = edicao.Buscar;
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, titulo);
    AdicionaBarraTopo(PanelTitulo);
    if (tbNovo)
        tbNovo->OnClick = {this, [this](QObject *s) { tbNovoClick(s); }};
    tbAlterar->OnClick = {this, [this](QObject *s) { tbAlterarClick(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    if (tbBuscar)
        tbBuscar->OnClick = {this, [this](QObject *s) { tbBuscarClick(s); }};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(93); }};
    tbSair->OnClick = {this, [this](QObject *s) { tbSairClick(s); }};
}

// Installs the layout on the client area. A Qt widget takes only one layout, so a second call
// would not work; add further content to the returned column.
QVBoxLayout *TFormAjusteSeparacao::ColunaAjuste(QGridLayout *&cabecalho)
{
    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);
    cabecalho = new QGridLayout;
    v->addLayout(cabecalho);
    return v;
}

// Only prepares the query: the caller gives the order code as :0 and the company as :1, in that
// order, and opens it.
void TFormAjusteSeparacao::CriaConsultaPedido(TQuery *&pedido, TDataSource *&fonte)
{
    pedido = new TQuery(&dbvux(), this);
    pedido->setObjectName(QStringLiteral("QueryPV"));
    pedido->SQL().SetText(QStringLiteral("select * from pv where pvcod = :0 and pvempparcod = :1"));
    fonte = new TDataSource(this);
    fonte->SetDataSet(pedido);
    fonte->SetAutoEdit(false);
}

TEdit *TFormAjusteSeparacao::EditCabecalho(QGridLayout *grade, const QString &nome,
                                           const QString &rotulo, int linha, int coluna,
                                           int extensao)
{
    auto *l = new TLabel(rotulo, Cliente());
    // Drops the first four characters of the name: "EditCliente" gives "LabelCliente". The name
    // must therefore begin with "Edit".
    l->SetName(QStringLiteral("Label") + nome.mid(4));
    grade->addWidget(l, linha, coluna);
    auto *e = new TEdit(Cliente());
    e->SetName(nome);
    e->SetReadOnly(true);
    e->SetTabStop(false);
    e->SetColor(clInfoBk);
    grade->addWidget(e, linha, coluna + 1, 1, extensao);
    return e;
}

TGroupBox *TFormAjusteSeparacao::CriaGrupoLotes(TDataSource *lotes, TDBGrid *&grade)
{
    auto *grupo = new TGroupBox(QStringLiteral("Lotes"), Cliente());
    grupo->SetName(QStringLiteral("GroupLotes"));
    auto *gl = new QVBoxLayout(grupo);
    grade = CriaGradeColunas(grupo, QStringLiteral("DBGridLotes"), lotes,
                             {{"pvilotelotecod", "Código", 50},
                              {"lotedes", "Descrição", 95},
                              {"pviloteqtde", "Qtde", 50},
                              {"pviloteqtdeatecar", "Qtde. Atendida Car.", 115}});
    gl->addWidget(grade);
    return grupo;
}

void TFormAjusteSeparacao::tbSairClick(QObject *)
{
    Close();
}

// F1 and Esc are handled here and zeroed so that nothing else acts on them; other keys go to the
// base form.
void TFormAjusteSeparacao::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_F1) {
        key = 0;
        AbreAjuda(93);
        return;
    }
    if (key != VK_ESCAPE) {
        TFormBase::FormKeyDown(sender, key, shift);
        return;
    }
    key = 0;
    TrataEscEdicao(this, EmEdicao(), [this] { Desistir(); });
}

// Saving goes through Gravar(), whose result tells whether the record was written, and discarding
// through DescartaAjuste(). The outcome returns in podeFechar.
void TFormAjusteSeparacao::FormCloseQuery(QObject *, bool &podeFechar)
{
    ConfirmaSaidaEdicao(
        EmEdicao(), podeFechar, [this] { return Gravar(); }, [this] { DescartaAjuste(); });
}
