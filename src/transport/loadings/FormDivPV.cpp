/*
 * Corrects the loaded quantities of a single order, by line and by lot. An order reaches QueryPV
 * through the search or AbrePedido, and its scroll handler fills the header and opens the lines
 * and lots; moving in the lines then filters the lots. Posts mark the touched rows in
 * itensAlterados_ and lotesAlterados_, which the scroll handler empties for each order. Gravar
 * collects all the rows with their marks into a TDivergencia and, once it is saved, opens the
 * order again.
 */
#include "transport/loadings/FormDivPV.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/Login.h"
#include "transport/loadings/FormAjusteSeparacao.h"
#include "transport/loadings/GradesCarregamento.h"
#include "transport/loadings/ServicoDivergencia.h"
#include "transport/loadings/ServicoSeparacaoPedido.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormDivPV> FormDivPV;

namespace {

// Product, packaging and lot are enough to tell the lots apart, because the query holds those of
// one order only. Product 5, packaging 2 and lot 9 give "5|2|9".
QString ChaveLote(const TDataSet &d)
{
    return QStringLiteral("%1|%2|%3")
        .arg(d.FieldByName(QStringLiteral("pviloteprocod")).AsInteger())
        .arg(d.FieldByName(QStringLiteral("pviloteuvecod")).AsInteger())
        .arg(d.FieldByName(QStringLiteral("pvilotelotecod")).AsInteger());
}

} // namespace

TFormDivPV::TFormDivPV(QWidget *parent)
    : TFormAjusteSeparacao(parent, QStringLiteral("FormDivPV"),
                           QStringLiteral("Divergência do Pedido"), 960, 600)
{
    MontaBarraAjuste(false, true, QStringLiteral("DIVERGÊNCIA DO PEDIDO [v16.05.12.01]"));

    CriaConsultaPedido(QueryPV, DsPV);
    // Connected before any order is opened, because AbrePedido counts on this handler to load the
    // header, the lines and the lots.
    QueryPV->AfterScroll = [this](TDataSet &d) { QueryPVAfterScroll(d); };

    QueryPVI = CriaConsultaEdicao(
        this, QStringLiteral("QueryPVI"),
        QStringLiteral("select pvipvcod, pviseq, pviprocod, proref, prodes, pviuvecod, pviuvedes, "
                       "pviuveun, pviuvemult, pviqtdeate, pviqtdeatecar, pvivlven from pvi join "
                       "pro on procod = pviprocod where pvipvempparcod = :0 and pvipvcod = :1 "
                       "order by pviseq"));
    QueryPVI->BeforePost = [this](TDataSet &d) { QueryPVIBeforePost(d); };
    QueryPVI->AfterScroll = [this](TDataSet &d) { QueryPVIAfterScroll(d); };
    DsPVI = new TDataSource(this);
    DsPVI->SetDataSet(QueryPVI);

    QueryLotes = CriaConsultaEdicao(
        this, QStringLiteral("QueryLotes"),
        QStringLiteral("select pviloteprocod, pviloteuvecod, pvilotelotecod, lotedes, "
                       "pviloteqtde, pviloteqtdeatecar from pvilote join lote on lotecod = "
                       "pvilotelotecod where pvilotepvempparcod = :0 and pvilotepvipvcod = :1 "
                       "order by pviloteprocod, pvilotelotecod"));
    // Marks the lot only after the post has succeeded; the set keeps one entry however often the
    // lot is posted.
    QueryLotes->AfterPost = [this](TDataSet &d) { lotesAlterados_ << ChaveLote(d); };
    DsLotes = new TDataSource(this);
    DsLotes->SetDataSet(QueryLotes);

    QGridLayout *g = nullptr;
    QVBoxLayout *v = ColunaAjuste(g);
    // Passes on row, column and span. The wide edits start at column 0 and span 3, the values sit
    // in column 5, and column 3 between them takes the spare width.
    auto edit = [&](const QString &nome, const QString &rotulo, int linha, int coluna,
                    int extensao = 1) {
        return EditCabecalho(g, nome, rotulo, linha, coluna, extensao);
    };
    EditCNPJ = edit(QStringLiteral("EditCNPJ"), QStringLiteral("C.N.P.J./C.P.F."), 0, 0);
    EditCliente = edit(QStringLiteral("EditCliente"), QStringLiteral("Cliente"), 1, 0, 3);
    EditRCA = edit(QStringLiteral("EditRCA"), QStringLiteral("R.C.A."), 2, 0, 3);
    EditOperacao = edit(QStringLiteral("EditOperacao"), QStringLiteral("Operação"), 3, 0, 3);
    EditValor = edit(QStringLiteral("EditValor"), QStringLiteral("Valor"), 0, 5);
    EditCanal = edit(QStringLiteral("EditCanal"), QStringLiteral("Canal de Atend."), 1, 5);
    EditValorCar = edit(QStringLiteral("EditValorCar"), QStringLiteral("Valor Car"), 2, 5);
    g->setColumnStretch(3, 1);

    auto *baixo = new QHBoxLayout;
    auto *grupoItens = new TGroupBox(QStringLiteral("Itens"), Cliente());
    grupoItens->SetName(QStringLiteral("GroupItens"));
    auto *gi = new QVBoxLayout(grupoItens);
    // The last column must remain the loaded quantity, since DefinirModo colours the last one as
    // open to typing.
    DBGrid2 = CriaGradeColunas(grupoItens, QStringLiteral("DBGrid2"), DsPVI,
                               {{"pviprocod", "Código", 60},
                                {"proref", "Referência", 80},
                                {"prodes", "Descrição", 200},
                                {"pviuvedes", "Embalagem", 90},
                                {"pviuveun", "Un", 35},
                                {"pviuvemult", "Mult", 45},
                                {"pviqtdeate", "Qtde.Ate", 70},
                                {"pviqtdeatecar", "Qtde.Ate.Car", 85}});
    // Keys are filtered only during an edit; while viewing they reach the grid untouched.
    DBGrid2->OnKeyPress = [this](QObject *, QChar &key) {
        if (editando_)
            FiltraTeclaDecimal(key, QString(), false, false);
    };
    gi->addWidget(DBGrid2);
    baixo->addWidget(grupoItens, 3);
    GroupLotes = CriaGrupoLotes(DsLotes, DBGridLotes);
    baixo->addWidget(GroupLotes, 2);
    GroupLotes->setVisible(false);
    v->addLayout(baixo, 1);
    DefinirModo(false);
}

TFormDivPV::~TFormDivPV() = default;

// After a choice the handler is called directly, so the form shows the order found. The mode is
// refreshed in either case, because whether changing is allowed depends on the lines now loaded.
void TFormDivPV::tbBuscarClick(QObject *)
{
    if (PesquisaRegistro(TServicoSeparacaoPedido::SqlBuscaPedidoSeparacao(Sessao.CodigoEmpresa),
                         DsPV, nullptr, true))
        QueryPVAfterScroll(*QueryPV);
    DefinirModo(false);
}

// Opens the order by its number; opening QueryPV sets off QueryPVAfterScroll, which loads the
// rest. DefinirModo comes last because it looks at the lines to decide whether changing is
// allowed.
void TFormDivPV::AbrePedido(int pvcod)
{
    QueryPV->Close();
    // Here the order comes first and the company second, the reverse of the key that QueryPVI and
    // QueryLotes take.
    QueryPV->Params().SetValues(VarArrayOf({Variant(pvcod), Variant(Sessao.CodigoEmpresa)}));
    AbreTabela(*QueryPV);
    DefinirModo(false);
}

// Rebuilds the whole form for the current order. Without one, the number 0 is used for the queries
// and the header edits are blanked.
void TFormDivPV::QueryPVAfterScroll(TDataSet &d)
{
    const bool comPedido = d.Active() && !d.IsEmpty();
    const int pvcod = comPedido ? d.FieldByName(QStringLiteral("pvcod")).AsInteger() : 0;
    const TServicoSeparacaoPedido::TCabecalhoPedido c =
        TServicoSeparacaoPedido::CabecalhoPedido(pvcod, Sessao.CodigoEmpresa);
    // Joins a code from the order's row with the name found for it, such as "15 - " followed by
    // the client's name, or gives an empty text when there is no order.
    const auto codigoNome = [&](const char *campo, const QString &nome) {
        return comPedido ? d.FieldByName(QString::fromLatin1(campo)).AsString() +
                               QStringLiteral(" - ") + nome
                         : QString();
    };
    EditCNPJ->SetText(comPedido ? FormataCPFCNPJ(c.CnpjCpf) : QString());
    EditCliente->SetText(codigoNome("pvcliparcod", c.Cliente));
    EditRCA->SetText(codigoNome("pvrcaparcod", c.Rca));
    EditOperacao->SetText(codigoNome("pvopnfcod", c.Operacao));
    EditCanal->SetText(comPedido ? d.FieldByName(QStringLiteral("pvcanal")).AsString() : QString());
    EditValor->SetText(comPedido ? FormatFloat(QStringLiteral("#,##0.00"),
                                               d.FieldByName(QStringLiteral("pvvltotal")).AsFloat())
                                 : QString());
    EditValorCar->SetText(
        comPedido ? FormatFloat(QStringLiteral("#,##0.00"),
                                d.FieldByName(QStringLiteral("pvvltotalatecar")).AsFloat())
                  : QString());
    // The marks hold line numbers and lot keys without the order number, so marks left from one
    // order would match rows of the next.
    itensAlterados_.clear();
    lotesAlterados_.clear();
    const Variant chave = VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(pvcod)});
    // Old filters are switched off before the new key is bound. The lots are opened ahead of the
    // lines because QueryPVIAfterScroll returns at once while they are closed.
    for (TQuery *q : {QueryLotes, QueryPVI}) {
        q->Close();
        q->SetFiltered(false);
        q->Params().SetValues(chave);
    }
    AbreTabela(*QueryLotes);
    SomenteCampoEditavel(*QueryLotes, QStringLiteral("pviloteqtdeatecar"));
    AbreTabela(*QueryPVI);
    SomenteCampoEditavel(*QueryPVI, QStringLiteral("pviqtdeatecar"));
    QueryPVIAfterScroll(*QueryPVI);
}

// Shows the lots of the current line, matched by product and packaging, so two lines with the same
// pair show the same lots. A lot still in edit is posted before the filter changes, and the group
// is hidden when the line has no lots.
void TFormDivPV::QueryPVIAfterScroll(TDataSet &d)
{
    if (!QueryLotes->Active())
        return;
    if (QueryLotes->State() == dsEdit)
        QueryLotes->Post();
    QueryLotes->SetFilter(d.Active() && !d.IsEmpty()
                              ? QStringLiteral("pviloteprocod = %1 and pviloteuvecod = %2")
                                    .arg(d.FieldByName(QStringLiteral("pviprocod")).AsInteger())
                                    .arg(d.FieldByName(QStringLiteral("pviuvecod")).AsInteger())
                              : QStringLiteral("pviloteprocod = 0"));
    QueryLotes->SetFiltered(true);
    QueryLotes->First();
    GroupLotes->setVisible(!QueryLotes->IsEmpty());
}

// Stops a line whose loaded quantity exceeds the attended one: with 5 attended, 5 is accepted and
// 6 refused. The 1e-9 leaves room for rounding in the floating-point values. Abort comes before
// the mark, so only accepted lines are noted.
void TFormDivPV::QueryPVIBeforePost(TDataSet &d)
{
    if (d.FieldByName(QStringLiteral("pviqtdeatecar")).AsFloat() >
        d.FieldByName(QStringLiteral("pviqtdeate")).AsFloat() + 1e-9) {
        MostraMensagem(TServicoSeparacaoPedido::TextoQuantidadeAcima(), MENS_ADVERTENCIA);
        Abort();
    }
    itensAlterados_ << d.FieldByName(QStringLiteral("pviseq")).AsInteger();
}

// Keeps searching and leaving disabled during an edit, so the order can't be swapped while changes
// are pending. Both grids are read-only outside the edit, with the last column's colour showing
// which cell can be typed in.
void TFormDivPV::DefinirModo(bool editando)
{
    editando_ = editando;
    const bool comItens = QueryPVI->Active() && !QueryPVI->IsEmpty();
    tbAlterar->setEnabled(!editando && comItens);
    tbGravar->setEnabled(editando);
    tbBuscar->setEnabled(!editando);
    tbSair->setEnabled(!editando);
    for (TDBGrid *g : {DBGrid2, DBGridLotes}) {
        g->SetReadOnly(!editando);
        g->Columns().Items(g->Columns().Count() - 1)->SetColor(editando ? clWindow : clInfoBk);
    }
    StatusBar1->Panels()[1].SetText(editando ? QStringLiteral("Alterando") : QString());
}

void TFormDivPV::tbAlterarClick(QObject *)
{
    if (QueryPVI->Active() && !QueryPVI->IsEmpty())
        DefinirModo(true);
}

// Collects the order with its marks and saves it. A false result, from the question or from the
// save, leaves the edit open with the values typed.
bool TFormDivPV::Gravar()
{
    // Only posted rows are checked and marked, so any row still in edit is posted before the
    // question and before the loops move the cursors.
    for (TQuery *q : {QueryPVI, QueryLotes})
        if (q->State() == dsEdit)
            q->Post();
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja prosseguir?"), MENS_CONFIRMACAO) != 6)
        return false;
    TDivergencia d;
    d.Pedido = QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    d.Empresa = Sessao.CodigoEmpresa;
    d.Usuario = RetornaFuncionarioUsuario();
    const int atual = QueryPVI->RecNo();
    for (QueryPVI->First(); !QueryPVI->Eof(); QueryPVI->Next()) {
        TItemDivergencia item = ItemDivergenciaDaLinha(*QueryPVI, d.Pedido);
        item.Alterado = itensAlterados_.contains(item.Sequencia);
        d.Itens << item;
    }
    // The user's line is restored before the lots are unfiltered: moving in the lines runs
    // QueryPVIAfterScroll, which would switch the lots' filter on again and hide the other lines'
    // lots from the loop below.
    QueryPVI->SetRecNo(atual);
    QueryLotes->SetFiltered(false);
    for (QueryLotes->First(); !QueryLotes->Eof(); QueryLotes->Next()) {
        TLoteDivergencia l = LoteDivergenciaDaLinha(*QueryLotes, d.Pedido);
        l.Alterado = lotesAlterados_.contains(ChaveLote(*QueryLotes));
        d.Lotes << l;
    }
    // Puts the filter of the current line back by running the handler again, so the screen is
    // right even when the save is refused.
    QueryPVIAfterScroll(*QueryPVI);
    if (!ConfereLotesEGravaDivergencia(d))
        return false;
    // Reads the order again, which empties the marks, shows the stored values and leaves the edit
    // mode.
    AbrePedido(d.Pedido);
    return true;
}

void TFormDivPV::tbGravarClick(QObject *)
{
    if (editando_)
        Gravar();
}

// Drops the rows in edit before reopening the order, so no scroll handler posts a half-typed
// value. The number 0 is passed when no order is open.
void TFormDivPV::Desistir()
{
    DescartaEdicao({QueryPVI, QueryLotes});
    AbrePedido(QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger() : 0);
}

// Drops the rows in edit and clears the flag without reopening the order or updating the buttons.
void TFormDivPV::DescartaAjuste()
{
    DescartaEdicao({QueryPVI, QueryLotes});
    editando_ = false;
}
