#include "finance/cash/TituloPagar.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "finance/receivables/ParcelasTitulo.h"
#include "shell/ModeloPrivAcaoUsuario.h"

QString SituacaoCPRParaTexto(TSituacaoCPR situacao)
{
    return situacao == sitPendente ? QStringLiteral("P") : QStringLiteral("A");
}

TSituacaoCPR TextoParaSituacaoCPR(const QString &texto)
{
    return texto.trimmed().compare(QStringLiteral("P"), Qt::CaseInsensitive) == 0 ? sitPendente
                                                                                  : sitAprovado;
}

TAutorizacaoCPag TAutorizacaoCPag::Le()
{
    TAutorizacaoCPag a;
    a.UsaAutorizacao = RetornaValorSQL(QStringLiteral("select confusaautorizacaocpag from conf "
                                                      "where confempparcod = :0"),
                                       Variant(Sessao.CodigoEmpresa))
                           .AsString()
                           .trimmed() == QStringLiteral("S");
    a.PodeLancarPendente = ModeloPrivAcaoUsuario::PermitirLancarContasAPagarPendente();
    a.PodeAutorizar = ModeloPrivAcaoUsuario::PermitirAutorizarContasAPagarPendente();
    return a;
}

void ExcluiTituloPagar(int conta, int empresa)
{
    ExcluiTituloDigitado(conta, empresa, {QStringLiteral("BA"), QStringLiteral("AC")},
                         QStringLiteral("Esse Conta a pagar possui parcelas que já foram "
                                        "baixadas.\r\nPrimeiro, deve-se estornar a baixa destas "
                                        "parcelas!"),
                         QString());
}
