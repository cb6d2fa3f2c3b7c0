/*
 * Shows one order with its lines, lets the quantity to load be typed in memory, and hands the
 * complete list to TServicoSeparacaoPedido, which does the writing. The order reaches QueryPV from
 * the search or from AbrePedido; QueryPVAfterScroll then fills the header edits and reopens
 * QueryPVI on the same key. modo_ says whether the grid accepts typing, and DefinirModo sets the
 * buttons from it and from the state of both queries, so it has to run after they are loaded.
 */
#include "transport/loadings/FormConfirmSepPV.h"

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
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/Login.h"
#include "transport/loadings/FormAjusteSeparacao.h"
#include "transport/loadings/GradesCarregamento.h"
#include "transport/loadings/ServicoSeparacaoPedido.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormConfirmSepPV> FormConfirmSepPV;

namespace {

// Zero-based position of "pviqtdeatecar" in the column list given to DBGrid2: seven columns, so
// the last one is 6. The key filter, the colour and the selected cell depend on it, so it must
// follow a change in that list.
constexpr int ColunaQtdeAtend = 6;

} // namespace

TFormConfirmSepPV::TFormConfirmSepPV(QWidget *parent)
    : TFormAjusteSeparacao(parent, QStringLiteral("FormConfirmSepPV"),
                           QStringLiteral("Confirmar Separação de Pedido"), 900, 560)
{
    MontaBarraAjuste(false, true, QStringLiteral("CONFIRMAR SEPARAÇÃO DE PEDIDO"));

    CriaConsultaPedido(QueryPV, DsPV);
    QueryPV->AfterScroll = [this](TDataSet &d) { QueryPVAfterScroll(d); };

    // The typed quantities stay in memory until the confirmation writes them by line.
    QueryPVI = CriaConsultaEdicao(
        this, QStringLiteral("QueryPVI"),
        QStringLiteral(
            "select pvipvempparcod, pvipvcod, pviseq, pviprocod, prodes, coalesce(ssegdes, "
            "pviuvedes) as ssegdes, pviuveun, pviuvemult, pviqtdeate, pviqtdeatecar from pvi join "
            "pro on procod = pviprocod left join sseg on ssegcod = pviuvecod where "
            "pvipvempparcod = :0 and pvipvcod = :1 and pviqtdeate > 0 order by pviseq"));
    // Runs for each row before its typed quantity is accepted, so a refused value never reaches
    // the list that ConfirmarPedido collects.
    QueryPVI->BeforePost = [this](TDataSet &d) { QueryPVIBeforePost(d); };
    DsPVI = new TDataSource(this);
    DsPVI->SetDataSet(QueryPVI);

    QGridLayout *g = nullptr;
    QVBoxLayout *v = ColunaAjuste(g);
    auto edit = [&](const QString &nome, const QString &rotulo, int linha, int coluna,
                    int extensao = 1) {
        return EditCabecalho(g, nome, rotulo, linha, coluna, extensao);
    };
    EditCliCod = edit(QStringLiteral("EditCliCod"), QStringLiteral("Cliente"), 0, 0);
    EditCliDes = edit(QStringLiteral("EditCliDes"), QString(), 0, 2, 3);
    EditCNPJ = edit(QStringLiteral("EditCNPJ"), QStringLiteral("CNPJ/CPF"), 0, 6);
    EditRCA = edit(QStringLiteral("EditRCA"), QStringLiteral("R.C.A."), 1, 0, 4);
    EditCanal = edit(QStringLiteral("EditCanal"), QStringLiteral("Canal de Atend."), 1, 6);
    EditOperacao = edit(QStringLiteral("EditOperacao"), QStringLiteral("Operação"), 2, 0, 4);
    EditValor = edit(QStringLiteral("EditValor"), QStringLiteral("Valor"), 2, 6);
    EditValorCar = edit(QStringLiteral("EditValorCar"), QStringLiteral("Valor Car"), 3, 6);
    g->setColumnStretch(3, 1);

    DBGrid2 = CriaGradeColunas(Cliente(), QStringLiteral("DBGrid2"), DsPVI,
                               {{"pviprocod", "Código", 70},
                                {"prodes", "Descrição", 300},
                                {"ssegdes", "Embalagem", 140},
                                {"pviuveun", "Unid.", 45},
                                {"pviuvemult", "Mult.", 50},
                                {"pviqtdeate", "Qtde", 80},
                                {"pviqtdeatecar", "Qtde.Atend", 90}});
    // The decimal filter applies just to the quantity column while editing; elsewhere the keys go
    // through unchanged.
    DBGrid2->OnKeyPress = [this](QObject *, QChar &key) {
        if (DBGrid2->SelectedIndex() == ColunaQtdeAtend && modo_ == 'e')
            FiltraTeclaDecimal(key, QString(), false, false);
    };
    v->addWidget(DBGrid2, 1);
    // Comes last because DefinirModo reads both queries and changes the grid.
    DefinirModo('b');
}

TFormConfirmSepPV::~TFormConfirmSepPV() = default;

void TFormConfirmSepPV::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    DefinirModo('b');
}

// After a choice the handler is called directly, so the header and items follow the chosen row.
// The mode is recomputed even when the search is given up, and then reflects the order already on
// screen.
void TFormConfirmSepPV::tbBuscarClick(QObject *)
{
    const QString sql = TServicoSeparacaoPedido::SqlBuscaPedidoSeparacao(Sessao.CodigoEmpresa);
    if (PesquisaRegistro(sql, DsPV, nullptr, true))
        QueryPVAfterScroll(*QueryPV);
    DefinirModo('b');
}

// Nothing here fills the header or the items: that is left to the AfterScroll event of QueryPV
// when it opens. DefinirModo follows, since it needs the new status and lines.
void TFormConfirmSepPV::AbrePedido(int pvcod)
{
    QueryPV->Close();
    QueryPV->Params().SetValues(VarArrayOf({Variant(pvcod), Variant(Sessao.CodigoEmpresa)}));
    AbreTabela(*QueryPV);
    DefinirModo('b');
}

void TFormConfirmSepPV::QueryPVAfterScroll(TDataSet &d)
{
    // The key holds the order first and the company second; the items query below takes them the
    // other way round.
    const Variant chave = VarArrayOf({d.FieldByName(QStringLiteral("pvcod")).Value(),
                                      d.FieldByName(QStringLiteral("pvempparcod")).Value()});
    const TServicoSeparacaoPedido::TCabecalhoPedido c =
        TServicoSeparacaoPedido::CabecalhoPedido(chave[0].AsInteger(), chave[1].AsInteger());
    // Without an order the header edits are emptied, so nothing of the previous order stays on
    // screen.
    const bool comPedido = d.Active() && !d.IsEmpty();
    EditCliCod->SetText(comPedido ? d.FieldByName(QStringLiteral("pvcliparcod")).AsString()
                                  : QString());
    EditCliDes->SetText(comPedido ? c.Cliente : QString());
    EditCNPJ->SetText(comPedido ? FormataCPFCNPJ(c.CnpjCpf) : QString());
    EditRCA->SetText(comPedido ? c.Rca : QString());
    EditOperacao->SetText(comPedido ? c.Operacao : QString());
    EditCanal->SetText(comPedido ? d.FieldByName(QStringLiteral("pvca")).AsString() : QString());
    EditValor->SetText(comPedido ? FormatFloat(QStringLiteral("#,##0.00"),
                                               d.FieldByName(QStringLiteral("pvvtate")).AsFloat())
                                 : QString());
    EditValorCar->SetText(comPedido
                              ? FormatFloat(QStringLiteral("#,##0.00"),
                                            d.FieldByName(QStringLiteral("pvvtatecar")).AsFloat())
                              : QString());
    // :0 is the company and :1 the order: for order 120 of company 3, chave is {120, 3} and the
    // parameters are {3, 120}. With no order the code passed is 0, which replaces the lines of the
    // previous order.
    QueryPVI->Close();
    QueryPVI->Params().SetValues(
        VarArrayOf({Variant(chave[1]), Variant(comPedido ? chave[0] : Variant(0))}));
    AbreTabela(*QueryPVI);
    // Applied again after every opening, so that the quantity to load is the one field that can be
    // changed.
    SomenteCampoEditavel(*QueryPVI, QStringLiteral("pviqtdeatecar"));
}

// 'e' turns editing on; any other letter counts as browsing. Buttons and grid are set together
// here, so a change of mode on a live screen should go through this method rather than through
// modo_ alone.
void TFormConfirmSepPV::DefinirModo(char modo)
{
    modo_ = modo;
    const bool editando = modo == 'e';
    const bool comItens = QueryPVI->Active() && !QueryPVI->IsEmpty();
    // Only an order with status "MP" can be altered. Once a confirmation has moved it to "MT", the
    // reload done by AbrePedido disables the button.
    const bool separando =
        QueryPV->Active() && !QueryPV->IsEmpty() &&
        QueryPV->FieldByName(QStringLiteral("pvsta")).AsString() == QStringLiteral("MP");
    tbAlterar->setEnabled(!editando && comItens && separando);
    tbGravar->setEnabled(editando);
    tbBuscar->setEnabled(!editando);
    tbSair->setEnabled(!editando);
    DBGrid2->SetReadOnly(!editando);
    // The background tells the user whether the column takes typing: the window colour while
    // editing, the info colour otherwise.
    DBGrid2->Columns().Items(ColunaQtdeAtend)->SetColor(editando ? clWindow : clInfoBk);
    StatusBar1->Panels()[1].SetText(editando ? QStringLiteral("Alterando") : QString());
    if (editando) {
        DBGrid2->SetSelectedIndex(ColunaQtdeAtend);
        DBGrid2->setFocus();
    }
}

void TFormConfirmSepPV::tbAlterarClick(QObject *)
{
    if (QueryPVI->Active() && !QueryPVI->IsEmpty())
        DefinirModo('e');
}

// Only a quantity above the attended one is refused: with 10 attended, 10 or 4 pass and 10.5 does
// not. Abort raises a silent exception that stops the Post, so the message shown here is the only
// one.
void TFormConfirmSepPV::QueryPVIBeforePost(TDataSet &d)
{
    if (d.FieldByName(QStringLiteral("pviqtdeatecar")).AsFloat() >
        d.FieldByName(QStringLiteral("pviqtdeate")).AsFloat()) {
        MostraMensagem(TServicoSeparacaoPedido::TextoQuantidadeAcima(), MENS_ADVERTENCIA);
        Abort();
    }
}

bool TFormConfirmSepPV::ConfirmarPedido()
{
    // The last typed quantity may still be in the row's edit buffer. If QueryPVIBeforePost refuses
    // it, the exception leaves the method from here, outside the try below, and the service is not
    // called.
    if (QueryPVI->State() == dsEdit)
        QueryPVI->Post(); // a refused quantity keeps the row in editing
    // Every line goes into the list, changed or not, with the quantity it now holds. The row is
    // remembered and restored before the service call, so a refusal leaves the user on the same
    // line.
    QList<TQtdeCarregar> itens;
    const int atual = QueryPVI->RecNo();
    for (QueryPVI->First(); !QueryPVI->Eof(); QueryPVI->Next())
        itens << TQtdeCarregar{QueryPVI->FieldByName(QStringLiteral("pviseq")).AsInteger(),
                               QueryPVI->FieldByName(QStringLiteral("pviqtdeatecar")).AsFloat()};
    QueryPVI->SetRecNo(atual);
    try {
        TServicoSeparacaoPedido::ConfirmarPedido(
            Sessao.CodigoEmpresa, QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), itens,
            RetornaFuncionarioUsuario());
    } catch (const Exception &e) {
        // Nothing was written: the order stays as it was and the typed quantities wait for
        // another attempt.
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return false;
    }
    // The service has already written the quantities, so the copies in memory are dropped before
    // the order is read again. AbrePedido then returns the screen to browsing.
    QueryPVI->CancelUpdates();
    AbrePedido(QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger());
    return true;
}

void TFormConfirmSepPV::tbGravarClick(QObject *)
{
    if (modo_ != 'e')
        return;
    // The result is not needed: success has already gone back to 'b' through AbrePedido, and a
    // refusal leaves modo_ at 'e'.
    ConfirmarPedido();
}

// Drops the typed quantities and reads the same order again, which also returns the screen to
// browsing.
void TFormConfirmSepPV::Desistir()
{
    DescartaEdicao({QueryPVI});
    AbrePedido(QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger());
}

// Unlike Desistir, this neither reopens the order nor updates the buttons; it just drops the edits
// and makes EmEdicao() answer false.
void TFormConfirmSepPV::DescartaAjuste()
{
    DescartaEdicao({QueryPVI});
    modo_ = 'b';
}
