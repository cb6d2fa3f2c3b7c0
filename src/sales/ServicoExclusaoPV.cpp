#include "sales/ServicoExclusaoPV.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "sales/ParecerDesconto.h"
#include "sales/RotinasPedido.h"
#include "sales/TravaEstoque.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <vector>

namespace {

void Verifica(int pedido, int empresa, bool travar)
{
    const auto pv = AbreConsultaSQL(
        QStringLiteral("select coalesce(pvsta, '') as pvsta from pv where pvcod = :0 and "
                       "pvempparcod = :1") +
            (travar ? QStringLiteral(" for update") : QString()),
        VarArrayOf({Variant(pedido), Variant(empresa)}));
    if (pv->IsEmpty())
        throw Exception(QStringLiteral("Pedido não encontrado."));
    const QString status = pv->FieldByName(QStringLiteral("pvsta")).AsString();
    if (status == QLatin1String("EX"))
        throw Exception(QStringLiteral("Pedido já foi excluído."));
    if (status == QLatin1String("MP") &&
        !ModeloPrivAcaoUsuario::PossuiAcao(ModeloPrivAcaoUsuario::AcaoAlterarPedidoMapeado))
        throw Exception(
            QStringLiteral("Pedido já foi Separado. Solicite ao supervisor a exclusão do pedido."));
    if (status == QLatin1String("MT") &&
        !ModeloPrivAcaoUsuario::PossuiAcao(ModeloPrivAcaoUsuario::AcaoAlterarPedidoMontado))
        throw Exception(QStringLiteral(
            "Pedido já foi Carregado. Solicite ao supervisor a exclusão do pedido."));
    if (status == QLatin1String("FT"))
        throw Exception(QStringLiteral("Pedido já foi Faturado."));
    const int referente =
        RetornaValorSQL(QStringLiteral("select pvcod from pv where pvsta <> 'EX' and pvrefpvcod "
                                       "= :0 limit 1"),
                        pedido)
            .AsInteger();
    if (referente > 0)
        throw Exception(QStringLiteral("Este pedido esta referenciado ao pedido: ") +
                        QString::number(referente) +
                        QStringLiteral("\r\nÉ necessário primeiro excluir o pedido referenciado."));
}

} // namespace

void TServicoExclusaoPV::VerificaExclusao(int pedido, int empresa)
{
    Verifica(pedido, empresa, false);
}

void TServicoExclusaoPV::Excluir(int pedido, int empresa, int motivo, const QString &texto)
{
    TEscopoTransacao transacao;
    Verifica(pedido, empresa, true);
    const auto itens = AbreConsultaSQL(
        QStringLiteral("select distinct pviprocod from pvi where pvipvempparcod = :0 and pvipvcod "
                       "= :1 order by pviprocod"),
        VarArrayOf({Variant(empresa), Variant(pedido)}));
    std::vector<int> produtos;
    for (itens->First(); !itens->Eof(); itens->Next())
        produtos.push_back(itens->Fields(0).AsInteger());
    TravaEstoqueProdutos(empresa, produtos);
    ExcluirPedidoVenda(pedido, empresa, motivo, texto);
    if (!produtos.empty())
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0, cast(:1 as integer[]))"),
                   VarArrayOf({Variant(empresa), ListaInteirosSQL(produtos)}));
    transacao.Confirmar();
}
