#include "finance/receivables/ServicoEfetivacao.h"

#include "core/ConsultaSQL.h"
#include "core/Sessao.h"
#include "core/ValidacaoCaixa.h"
#include "documents/core/FisConversao.h"

namespace {

QString Dia(const QDateTime &data)
{
    return data.date().toString(QStringLiteral("dd/MM/yyyy"));
}

[[noreturn]] void TipoDesconhecido()
{
    throw Exception(QStringLiteral("Não foi possível encontrar o tipo de efetivação"));
}

} // namespace

TExcecaoCaixaFechado::TExcecaoCaixaFechado(const QString &mensagem,
                                           const QDateTime &ultimoFechamento,
                                           const QDateTime &dataLancamento)
    : Exception(mensagem), ultimoFechamento_(ultimoFechamento), dataLancamento_(dataLancamento)
{
}

TExcecaoCaixaFechado TExcecaoCaixaFechado::CreateDatas(const QDateTime &ultimoFechamento,
                                                       const QDateTime &dataLancamento)
{
    return TExcecaoCaixaFechado(
        QStringLiteral("Data de Lançamento não permitida. Caixa fechado.\r\nUltimo Fechamento:") +
            Dia(ultimoFechamento) + QStringLiteral("\r\n") + QStringLiteral("Data Lançamento  :") +
            Dia(dataLancamento),
        ultimoFechamento, dataLancamento);
}

void VerificaCaixaFechado(int caixa, const QDateTime &data)
{
    if (caixa <= 0)
        throw Exception(QStringLiteral("Informe o Caixa."));
    if (!CaixaFechadoNaData(caixa, data.date()))
        return;
    const QDateTime ultimo =
        RetornaValorSQL(QStringLiteral("select max(cxfdfech) from cxf where cxfcxempparcod=:0 and "
                                       "cxfcxcod=:1"),
                        VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(caixa)}))
            .AsDateTime();
    throw TExcecaoCaixaFechado::CreateDatas(ultimo, data);
}

TTipoEfetivacao RetornaTipoEfetivacao(bool &encontrado, const QString &texto)
{
    return ConverteStrParaEnumerado<TTipoEfetivacao>(
        encontrado, texto.toUpper(),
        {QStringLiteral("NF"), QStringLiteral("SE"), QStringLiteral("CT")},
        {TTipoEfetivacao::NotaFiscal, TTipoEfetivacao::Servico, TTipoEfetivacao::Cte});
}

void TServicoMarcarComoEfetivada::Marcar(int tipo, int codigo, const QDateTime &data)
{
    QString sql;
    switch (tipo) {
    case 0:
        sql = QStringLiteral("update nf set nfefetusuparcod = :0, nfefetdt = :1 where nfcod =:2");
        break;
    case 1:
        sql = QStringLiteral("update serv set servefetusuparcod = :0, servefetdt = :1 where "
                             "servcod =:2");
        break;
    case 2:
        sql = QStringLiteral("update cte set cteefetusuparcod = :0, cteefetdt = :1 where "
                             "ctecod =:2");
        break;
    default:
        TipoDesconhecido();
    }
    ExecutaSQL(sql, VarArrayOf({Variant(Sessao.CodigoUsuario), Variant(data), Variant(codigo)}));
}

void TServicoMarcarComoEfetivada::MarcarSeTodasEfetivadas(int tipo, int conta, int empresa,
                                                          const QDateTime &data)
{
    QString coluna;
    switch (tipo) {
    case 0:
        coluna = QStringLiteral("cprnfcod");
        break;
    case 1:
        coluna = QStringLiteral("cprservcod");
        break;
    case 2:
        coluna = QStringLiteral("cprctecod");
        break;
    default:
        TipoDesconhecido();
    }
    // The column name comes from the switch above, never from input.
    const int codigo =
        RetornaValorSQL(QStringLiteral("select ") + coluna +
                            QStringLiteral(" from cpr where cprcod =:0 and cprempparcod =:1 "),
                        VarArrayOf({Variant(conta), Variant(empresa)}))
            .AsInteger();
    if (codigo <= 0)
        return;
    // Open instalments of every account of the origin, through the origin-code indexes of cpr.
    const int abertas =
        RetornaValorSQL(QStringLiteral("select count(*) from cpr join cprpg on "
                                       "cprpgcprcod = cprcod and cprpgcprempparcod = "
                                       "cprempparcod where cprpg.cprpgsta = 'A' and cpr.") +
                            coluna + QStringLiteral(" = :0 and cpr.cprempparcod = :1"),
                        VarArrayOf({Variant(codigo), Variant(empresa)}))
            .AsInteger();
    if (abertas == 0)
        Marcar(tipo, codigo, data);
}
