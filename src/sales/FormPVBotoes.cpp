// The desk order's print, separation map, loading and billing buttons.
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/printing/DMImpressao.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "sales/FormCarPV.h"
#include "sales/FormPV.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"

namespace {

// A screen of another subsystem by its form key: the registered one shown the usual way, else
// the dispatcher's notice that it is not in this version.
void MostraTelaPorChave(const QString &chave)
{
    if (TAberturaTela abrir = AberturaTela(chave))
        abrir();
    else
        MostraTelaIndisponivel();
}

} // namespace

void TFormPV::tbImprPedClick(QObject *)
{
    if (Editando()) {
        MostraMensagem(QStringLiteral("É necessário gravar os dados antes de imprimir."),
                       MENS_ADVERTENCIA);
        return;
    }
    const int pvcod = QueryPV->Active() && !QueryPV->IsEmpty()
                          ? QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger()
                          : 0;
    if (pvcod <= 0) {
        MostraMensagem(QStringLiteral("Busque um pedido!"), MENS_ADVERTENCIA);
        return;
    }
    try {
        AbreGerenciadorImpressao(
            QStringLiteral("PEDIDO_VENDA"),
            QStringLiteral("P_PVCOD=") + QString::number(pvcod) + QStringLiteral("&P_USU=") +
                QString::number(Sessao.CodigoUsuario) + QStringLiteral("&P_EMP=") +
                QString::number(Sessao.CodigoEmpresa));
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormPV::tbMapearClick(QObject *)
{
    const bool carregado = QueryPV->Active() && !QueryPV->IsEmpty();
    const int pvcod = carregado ? QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger() : 0;
    if (pvcod <= 0) {
        MostraMensagem(QStringLiteral("Selecione pelo menos um pedido"), MENS_ADVERTENCIA);
        return;
    }
    if (QueryPV->FieldByName(QStringLiteral("pvbloq")).AsString() == QLatin1String("S")) {
        MostraMensagem(QStringLiteral("Pedido pendente de autorização de desconto!"),
                       MENS_ADVERTENCIA);
        return;
    }
    if (QueryPV->FieldByName(QStringLiteral("pvsta")).AsString() == QLatin1String("AP")) {
        MostraMensagem(QStringLiteral("Pedido com status PENDENTE, por favor mudar o status para "
                                      "APROVADO primeiro."),
                       MENS_ADVERTENCIA);
        return;
    }
    const int empresa = EmpresaPedidoTela();
    try {
        // The order moves only once the map was handed to the print manager: without one (or
        // a refused request) it keeps its status.
        if (!AbreGerenciadorImpressao(QStringLiteral("MAPA_SEP_PED"),
                                      QStringLiteral("P_PVCOD=") + QString::number(pvcod)))
            return;
        // One statement: only an unblocked order still approved, blocked or mapped moves, so
        // an order billed or loaded meanwhile on another workstation keeps its status.
        auto mapeado = AbreConsultaSQL(
            QStringLiteral("update pv set pvsta = 'MP' where pvcod = :0 and pvempparcod = :1 and "
                           "pvsta in ('AA', 'AB', 'MP') and coalesce(pvbloq, 'N') <> 'S' "
                           "returning pvcod"),
            VarArrayOf({Variant(pvcod), Variant(empresa)}));
        const bool moveu = !mapeado->IsEmpty();
        AbrePedido(pvcod, empresa);
        AbreItensEParcelas();
        AtualizarEstado();
        if (!moveu)
            MostraMensagem(QStringLiteral("Este pedido não está mais disponível para alteração."),
                           MENS_ADVERTENCIA);
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormPV::tbMontarCarregamentoRotaClick(QObject *)
{
    MostraTelaPorChave(QStringLiteral("formcar"));
}

void TFormPV::tbMontarCarregamentoPedidoClick(QObject *)
{
    MostrarForm(FormCarPV);
}

void TFormPV::tbFaturarPedidoClick(QObject *)
{
    MostraTelaPorChave(QStringLiteral("formfatped"));
}
