#include "sales/RegrasCabecalhoPV.h"

#include "core/data/ConsultaSQL.h"
#include "platform/rtl/Variant.h"

bool CobrancaValidaParaPlano(int tipoCobranca, int plano)
{
    return ExisteRegistroSQL(QStringLiteral("select tccod from plpg join tc on tccod = :0 and "
                                            "plpgpzmedio between tcpzmediomin and tcpzmediomax "
                                            "where plpgcod = :1 "),
                             VarArrayOf({tipoCobranca, plano}));
}

QString CobrancaInvalidaParaPlano()
{
    return QStringLiteral("Cobrança inválida para esse plano de pagamento");
}

QString RecusaUFLivro(int cliente, int livro)
{
    const QString ufLivro =
        RetornaValorSQL(QStringLiteral("select lpuf from lp where lpcod = :0"), livro).AsString();
    const QString ufVenda =
        RetornaValorSQL(QStringLiteral("select munufsigla from cli join mun on muncod = "
                                       "climuncodent where cliparcod = :0"),
                        cliente)
            .AsString();
    if (ufVenda == ufLivro)
        return QString();
    return QStringLiteral("UF Venda difere da UF Livro de Preço.\r\nUF Venda: ") + ufVenda +
           QStringLiteral("\r\n") + QStringLiteral("UF Livro: ") + ufLivro +
           QStringLiteral("\r\n") +
           QStringLiteral("Informar Livro de Preço correto no cadastro de cliente em dados "
                          "gerenciais.");
}
