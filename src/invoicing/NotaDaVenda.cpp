#include "invoicing/NotaDaVenda.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"

#include <cmath>

namespace nota_venda {

double Valor(const TDataSet &d, const QString &campo)
{
    return d.FieldByName(campo).AsFloat();
}

bool Acima(double a, double b)
{
    return std::llround(a * 1e6) > std::llround(b * 1e6);
}

bool Difere(double a, double b)
{
    return std::llround(a * 1e6) != std::llround(b * 1e6);
}

TVenda LeVenda(int venda, const QString &naoEncontrada)
{
    auto q = AbreConsultaSQL(QStringLiteral("select v.nfempparcod, v.nfparcod, o.opnfsta, "
                                            "o.opnfesp from nf v join opnf o on o.opnfcod = "
                                            "v.nfopnfcod where v.nfcod = :0 and v.nfcod > 0"),
                             venda);
    if (q->Eof())
        throw Exception(naoEncontrada);
    TVenda v;
    v.Empresa = q->FieldByName(QStringLiteral("nfempparcod")).AsInteger();
    v.Parceiro = q->FieldByName(QStringLiteral("nfparcod")).AsInteger();
    v.Status = q->FieldByName(QStringLiteral("opnfsta")).AsString().trimmed().left(2);
    v.Especie = q->FieldByName(QStringLiteral("opnfesp")).AsString();
    return v;
}

TNumeroNota ProximoNumero(int empresa, int operacao, const QString &descricao)
{
    auto seq =
        AbreConsultaSQL(QStringLiteral("select empresa,layout,numero,serie from f_seqnf(:0,:1) "),
                        VarArrayOf({empresa, operacao}));
    if (seq->FieldByName(QStringLiteral("empresa")).AsInteger() <= 0)
        throw Exception(QStringLiteral("Não foi encontrado um layout para esta operação ") +
                        QString::number(operacao) + QStringLiteral(" - ") + descricao +
                        QStringLiteral(" que esteja associado à empresa.\r\nContate o suporte "
                                       "técnico."));
    return {seq->FieldByName(QStringLiteral("numero")).AsInteger(),
            seq->FieldByName(QStringLiteral("serie")).AsString()};
}

TTotaisNota::TTotaisNota()
{
    for (const char *c :
         {"nfvl", "nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlpro", "nfvlipi",
          "nfvlisento", "nfvloutros", "nfvloutrasdesp", "nfpesobruto", "nfpesoliq", "nfvol"})
        totais_[L(c)] = 0;
}

void TTotaisNota::SomaItem(std::map<QString, double> &v, double frete, double desconto,
                           double pesoBruto, double pesoLiq, double volume, double qtde)
{
    totais_[QStringLiteral("nfvl")] += v["nfivl"] + frete + v["nfivlseguro"] + v["nfivlicmsst"] +
                                       v["nfifcpvlqicmsst"] + v["nfivlipi"] + v["nfivloutrasdesp"] -
                                       desconto;
    totais_[QStringLiteral("nfbcicms")] += v["nfibcicms"];
    totais_[QStringLiteral("nfvlicms")] += v["nfivlicms"];
    totais_[QStringLiteral("nfbcicmsst")] += v["nfibcicmsst"];
    totais_[QStringLiteral("nfvlicmsst")] += v["nfivlicmsst"];
    totais_[QStringLiteral("nfvlpro")] += v["nfivl"];
    totais_[QStringLiteral("nfvlipi")] += v["nfivlipi"];
    totais_[QStringLiteral("nfvlisento")] += v["nfivlisento"];
    totais_[QStringLiteral("nfvloutros")] += v["nfivloutros"];
    totais_[QStringLiteral("nfvloutrasdesp")] += v["nfivloutrasdesp"];
    totais_[QStringLiteral("nfpesobruto")] += pesoBruto * qtde;
    totais_[QStringLiteral("nfpesoliq")] += pesoLiq * qtde;
    totais_[QStringLiteral("nfvol")] += volume * qtde;
}

void TTotaisNota::Arredonda()
{
    for (auto &[coluna, valor] : totais_)
        if (!coluna.startsWith(QLatin1String("nfpeso")) && coluna != QLatin1String("nfvol"))
            valor = RoundTo(valor, -2);
}

} // namespace nota_venda
