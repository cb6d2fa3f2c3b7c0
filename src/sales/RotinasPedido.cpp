#include "sales/RotinasPedido.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/rules/PlanoPagamento.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/ServicoAutorizacaoDesconto.h"

namespace {

bool UsaQtdeFracionada()
{
    return RetornaValorSQL(QStringLiteral("select conf_usa_qtde_frac from conf where "
                                          "confempparcod=:0"),
                           Sessao.CodigoEmpresa)
               .AsString() == QLatin1String("S");
}

QString FormataQtdePV(double quantidade)
{
    const double q = quantidade < 0 ? 0.0 : quantidade;
    if (UsaQtdeFracionada())
        return FormatFloat(QStringLiteral("#,##0.00"), q);
    return FormatFloat(QStringLiteral("#0"), q);
}

} // namespace

int RetornaPrazoMedioPlpg(int plano)
{
    return RetornaValorSQL(QStringLiteral("select plpgpzmedio from plpg where plpgcod=:0"), plano)
        .AsInteger();
}

int RetornaNumParcPlpg(int plano)
{
    return RetornaValorSQL(QStringLiteral("select plpgnumparc from plpg where plpgcod =:0"), plano)
        .AsInteger();
}

void MontaListaOpnfStaPV(const QString &statusOperacao, const QString &canal, bool temItens,
                         QString &lista, int cliente)
{
    Q_UNUSED(canal);
    Q_UNUSED(cliente);
    if (temItens && statusOperacao == QLatin1String("C"))
        lista = QStringLiteral(" ('C','GC') ");
    else
        lista = QStringLiteral(" ('G','GC','C') ");
}

void ExcluirPedidoVenda(int pedido, int empresa, int motivo, const QString &texto)
{
    TEscopoTransacao transacao;
    const auto pedidoAtual = AbreConsultaSQL(
        QStringLiteral("select * from pv where pvcod =:0 and pvempparcod =:1 for update"),
        VarArrayOf({Variant(pedido), Variant(empresa)}));
    if (pedidoAtual->IsEmpty())
        return;
    const Variant cliente = pedidoAtual->FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
    ExecutaSQL(
        QStringLiteral("update pv set pvtmecod = :0, pvsta = 'EX', pvcbopcod = NULL, "
                       "pvacao = :1, pvalthorario = :2, pvaltusuparcod = :3 where pvcod = "
                       ":4 and pvempparcod = :5"),
        VarArrayOf({Variant(motivo), Variant(QStringLiteral("EXCLUSAO DE PEDIDO - ") + texto),
                    Variant(DataHoraServidor()), Variant(Sessao.CodigoUsuario), Variant(pedido),
                    Variant(empresa)}));
    ExecutaSQL(QStringLiteral("update cli set cliultpvcod = coalesce((select max(pvcod) from pv "
                              "where pvcliparcod = :0 and pvempparcod = :1 and pvcod <> :2 and "
                              "coalesce(pvsta, '') not in ('NC','EX','AP','RJ','RE','EP')), 0) "
                              "where cliparcod = :0"),
               VarArrayOf({cliente, Variant(empresa), Variant(pedido)}));
    TServicoAutorizacaoDesconto::ExcluirRequisicoesPedido(pedido);
    transacao.Confirmar();
}

bool ValidaValorMinimoBoleto(bool verificar, int tipoCobranca, int cliente, int plano,
                             double totalPedido, double totalAtendido)
{
    if (!verificar)
        return true;
    if (RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod = :0"), tipoCobranca)
            .AsString() != QLatin1String("BO"))
        return true;
    const int parcelas = QuantidadeParcelasPlano(plano);
    const double valorParcela = totalPedido / parcelas;
    const Variant cli = RetornaValorSQL(
        QStringLiteral("select cli_valorminbol, clidespbol from cli where cliparcod = :0"),
        cliente);
    const double minimo = cli[0].AsFloat();
    if (valorParcela < minimo)
        throw Exception(QStringLiteral("As parcelas deste pedido estão abaixo do valor mínimo para "
                                       "boleto!\r\nNúmero de Parcelas:") +
                        QString::number(parcelas) + QStringLiteral("\r\nValor das Parcelas: ") +
                        FormatFloat(QStringLiteral("#,##0.00"), valorParcela) +
                        QStringLiteral("\r\nValor Mínimo para Boleto: ") +
                        FormatFloat(QStringLiteral("#,##0.00"), minimo));
    if (totalAtendido > 0 && parcelas > 0 && totalAtendido < parcelas * cli[1].AsFloat())
        throw Exception(
            QStringLiteral("O valor atendido neste pedido é insuficiente para pagamento boleto."));
    return true;
}

bool PedidoLivreParaEdicao(int pedido)
{
    return !(UsuarioEditandoRegistro(QStringLiteral("pedido"), pedido) > 0);
}

void FormataQtdeGradePV(TDBGrid &grade)
{
    TDataSource *fonte = grade.DataSource();
    TDataSet *dados = fonte ? fonte->DataSet() : nullptr;
    if (!dados)
        return;
    const QString formato =
        UsaQtdeFracionada() ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0");
    for (const char *nome : {"pviqtde", "pviqtdeate"})
        if (TField *campo = dados->FindField(QString::fromLatin1(nome)))
            campo->SetDisplayFormat(formato);
}

void ExibeQtdeEdit(TCustomEdit &edit, double quantidade)
{
    edit.SetText(FormataQtdePV(quantidade));
}
