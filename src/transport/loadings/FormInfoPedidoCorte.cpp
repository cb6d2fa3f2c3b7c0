/*
 * Asks, in a modal window, whether to go on with orders that have items attended in a quantity
 * other than the one ordered. ConfirmaCortes drives the whole exchange: it probes with the SQL of
 * SqlItensCorte, and on a hit builds the dialog, hands it the orders, opens the grid with the same
 * SQL and shows it. The answer comes back in Confirmado, which starts false, so the form has to
 * outlive its own closing.
 */
#include "transport/loadings/FormInfoPedidoCorte.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "products/GravacaoPreco.h"
#include "sales/ControlesPV.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>

TFormInfoPedidoCorte::TFormInfoPedidoCorte(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormInfoPedidoCorte"));
    SetCaption(QStringLiteral("Informações de Corte do Pedido"));
    resize(760, 420);

    QInfoCorte = new TQuery(&dbvux(), this);
    QInfoCorte->setObjectName(QStringLiteral("QInfoCorte"));
    // These names must match the columns selected by SqlItensCorte, because the fields are created
    // here, before the query has any SQL. Text fields get size 100 and the numeric ones 0.
    for (auto [campo, rotulo, tipo] :
         {std::tuple{"pvipvcod", "Pedido", ftInteger},
          std::tuple{"pviprocod", "Produto", ftInteger},
          std::tuple{"prodes", "Descrição", ftString}, std::tuple{"uvedes", "Embalagem", ftString},
          std::tuple{"pviqtde", "Qtde Pedida", ftFloat},
          std::tuple{"pviqtdeate", "Qtde Atendida", ftFloat}})
        QInfoCorte->AddField(QString::fromLatin1(campo), tipo, tipo == ftString ? 100 : 0)
            .SetDisplayLabel(QString::fromUtf8(rotulo))
            .SetReadOnly(true);
    DsInfoCorte = new TDataSource(this);
    DsInfoCorte->SetDataSet(QInfoCorte);
    DsInfoCorte->SetAutoEdit(false);

    QWidget *c = Cliente();
    auto *v = new QVBoxLayout(c);
    v->addWidget(CriaPainelTitulo(c, QStringLiteral("Informações de Corte do Pedido")));
    auto *grupo = new QGroupBox(QStringLiteral("Itens de Pedido"), c);
    auto *g = new QVBoxLayout(grupo);
    DBGridItens = CriaGradeLeitura(grupo, QStringLiteral("DBGridItens"), DsInfoCorte);
    g->addWidget(DBGridItens);
    v->addWidget(grupo, 1);
    LabelPergunta = new TLabel(QStringLiteral("Dos pedidos selecionados, os itens acima possuem "
                                              "corte, Deseja continuar?"),
                               c);
    LabelPergunta->SetName(QStringLiteral("LabelPergunta"));
    v->addWidget(LabelPergunta);
    auto *botoes = new QHBoxLayout;
    bbSim = new TBitBtn(c);
    bbSim->SetName(QStringLiteral("bbSim"));
    bbSim->SetCaption(QStringLiteral("&Sim"));
    bbNao = new TBitBtn(c);
    bbNao->SetName(QStringLiteral("bbNao"));
    bbNao->SetCaption(QStringLiteral("&Não"));
    botoes->addStretch();
    botoes->addWidget(bbSim);
    botoes->addWidget(bbNao);
    v->addLayout(botoes);
    bbSim->OnClick = {this, &TFormInfoPedidoCorte::bbSimClick};
    bbNao->OnClick = {this, &TFormInfoPedidoCorte::bbNaoClick};
}

TFormInfoPedidoCorte::~TFormInfoPedidoCorte() = default;

void TFormInfoPedidoCorte::AdicionarPedido(int pvcod)
{
    pedidos_ << pvcod;
}

void TFormInfoPedidoCorte::AbrirItensCorte()
{
    QInfoCorte->Close();
    QInfoCorte->SQL().SetText(SqlItensCorte());
    // A single parameter carries all the orders: the list goes as one text that the statement
    // casts to integer[], so the SQL is the same for one order or for many.
    QInfoCorte->Params()[0].SetAsString(ListaInteiros(pedidos_));
    QInfoCorte->Open();
}

bool TFormInfoPedidoCorte::PossuiCortes() const
{
    // A call made before AbrirItensCorte answers false, since the query is then still closed.
    return QInfoCorte->Active() && !QInfoCorte->IsEmpty();
}

void TFormInfoPedidoCorte::bbSimClick(QObject *)
{
    Confirmado = true;
    SetModalResult(mrOk);
}

void TFormInfoPedidoCorte::bbNaoClick(QObject *)
{
    Confirmado = false;
    SetModalResult(mrCancel);
}

// The base handler runs first so that caHide has the last word. If closing freed the form,
// ConfirmaCortes could find its pointer null and take a yes for a no.
void TFormInfoPedidoCorte::FormClose(QObject *sender, TCloseAction &action)
{
    TFormBase::FormClose(sender, action);
    // Released by its caller, which reads Confirmado afterwards.
    action = caHide;
}

// A difference in either direction counts: 10 ordered with 8 attended is listed, 10 with 12 as
// well, 10 with 10 is not. A null quantity makes the comparison null and leaves the item out. The
// left join keeps items that have no uve row, with an empty uvedes, while an item without its pro
// row drops out.
QString TFormInfoPedidoCorte::SqlItensCorte()
{
    return QStringLiteral(
        "select pvipvcod,pviprocod,prodes,uvedes,pviqtde,pviqtdeate from pvi join pro on procod "
        "= pviprocod left join uve on uveprocod = pviprocod and uvecod = pviuvecod where "
        "pvipvcod = any(cast(:0 as integer[])) and pviqtde <> pviqtdeate order by "
        "pvipvcod,pviprocod");
}

bool TFormInfoPedidoCorte::ConfirmaCortes(const QList<int> &pedidos)
{
    // Without a cut item there is nothing to ask: the dialog is not even built.
    if (!ExisteRegistroSQL(SqlItensCorte(), Variant(ListaInteiros(pedidos))))
        return true;
    QPointer<TFormInfoPedidoCorte> dialogo = CreateForm<TFormInfoPedidoCorte>();
    for (int p : pedidos)
        dialogo->AdicionarPedido(p);
    dialogo->AbrirItensCorte();
    // Stays true when the items seen by the first check are gone by the time the grid opens: there
    // is nothing left to ask.
    bool confirmado = true;
    if (dialogo->PossuiCortes()) {
        dialogo->ShowModal();
        // Should the form be destroyed during the modal loop, the QPointer is null and the answer
        // counts as no. Closing the window without a button also leaves Confirmado false.
        confirmado = dialogo && dialogo->Confirmado;
    }
    if (dialogo)
        delete dialogo.data();
    return confirmado;
}
