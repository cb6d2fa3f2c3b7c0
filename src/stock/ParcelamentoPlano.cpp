/*
 * Turns a payment condition and a total into a list of dated instalments. Both constructors settle
 * the condition, the total and the base date first and then call Calcula, which reads them from
 * the members.
 */
#include "stock/ParcelamentoPlano.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/text/Valores.h"
#include "platform/rtl/Exceptions.h"
#include "shell/Feriados.h"

TParcelamentoPlano::TParcelamentoPlano(int plano, double valor) : Plano(plano), Total(valor)
{
    DataBase = DataHoraServidor();
    Condicao =
        RetornaValorSQL(QStringLiteral("select plpgcondicao from plpg where plpgcod =:0"), plano)
            .AsString();
    Calcula(Sessao.ParcelaDiaSemana, Sessao.ParcelaFeriado);
}

TParcelamentoPlano::TParcelamentoPlano(const QString &condicao, double valor,
                                       const QDateTime &dataBase, bool diaSemana, bool feriado)
    : Condicao(condicao), Total(valor), DataBase(dataBase)
{
    Calcula(diaSemana, feriado);
}

void TParcelamentoPlano::Calcula(bool diaSemana, bool feriado)
{
    if (Condicao.trimmed().isEmpty())
        throw Exception(MensagemSemCondicao);
    // The closing semicolon is added to the member itself, so a condition given as "30;60" reads
    // "30;60;" from then on.
    if (!Condicao.endsWith(u';'))
        Condicao += u';';
    QList<TParcelaPrazo> prazos;
    CalculaParcelasPorPrazos(Condicao, 1, prazos, Total, DataBase.date());
    Quantidade = int(prazos.size());
    for (int i = 0; i < Quantidade; ++i) {
        auto parcela = std::make_unique<TParcela>(i + 1);
        parcela->Valor = prazos.at(i).Valor;
        QDate vencimento = prazos.at(i).Vencimento.AsDate();
        // The holiday flag counts only inside this branch: with diaSemana false the computed date
        // stays, whatever feriado says.
        if (diaSemana)
            vencimento = ProximoDiaUtil(feriado, vencimento);
        parcela->Vencimento = QDateTime(vencimento, DataBase.time());
        Parcelas.push_back(std::move(parcela));
    }
}
