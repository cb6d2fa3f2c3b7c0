/*
 * Checks and spreads money values over an invoice's datasets before they are relied on.
 * SomaDespesasOutrosDocumentos yields the two sums that ConfereDespesasNaoRateadas takes; the
 * Confere functions raise an Exception on a mismatch, while DiferencaCabecalhoItens hands it back
 * for the caller to show. Sums are kept as doubles and compared only after rounding to cents or to
 * two-decimal text. RateiaDespesasItens is the one function here that changes rows. Walks move the
 * dataset's cursor and do not put it back, so a caller that needs its current row must find it
 * again.
 */
#include "receiving/ConferenciasEntrada.h"

#include "core/data/ConsultaSQL.h"
#include "core/system/Arquivos.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"

#include <vector>

namespace entrada {

namespace {

const QString Formato2 = QStringLiteral("#,##0.00");

// Rounds to two decimals before scaling, then to a whole number, so binary noise is gone before
// values are compared: 0.1 + 0.2 gives 0.30000000000000004 and becomes 30, the same as 0.3.
qint64 EmCentavos(double valor)
{
    return Round(RoundTo(valor, -2) * 100);
}

// The dataset's controls off while it is walked.
struct TPercurso
{
    explicit TPercurso(TDataSet &d) : dados(d) { dados.DisableControls(); }
    // Runs on early returns and on exceptions too, so each DisableControls gets its
    // EnableControls.
    ~TPercurso() { dados.EnableControls(); }
    // A copy would enable the controls a second time for a single disable.
    TPercurso(const TPercurso &) = delete;
    TPercurso &operator=(const TPercurso &) = delete;
    TDataSet &dados;
};

// Adds the column unrounded and gives 0 for an empty dataset; callers round the result to cents
// when they compare it.
double Soma(TDataSet &dados, const char *coluna)
{
    TPercurso percurso(dados);
    double soma = 0;
    for (dados.First(); !dados.Eof(); dados.Next())
        soma += dados.FieldByName(QString::fromLatin1(coluna)).AsFloat();
    return soma;
}

} // namespace

TDespesasOutrosDocumentos SomaDespesasOutrosDocumentos(TDataSet *outros)
{
    TDespesasOutrosDocumentos d;
    if (!outros || !outros->Active())
        return d;
    TPercurso percurso(*outros);
    for (outros->First(); !outros->Eof(); outros->Next()) {
        // One lookup per document, by its own operation code. The text is trimmed so that padding
        // does not stop it from matching the one-letter codes below.
        const QString tratamento =
            RetornaValorSQL(QStringLiteral("select opnftrat from opnf where opnfcod = :0"),
                            outros->FieldByName(QStringLiteral("nfodopnfcod")).AsInteger())
                .AsString()
                .trimmed();
        const double valor = outros->FieldByName(QStringLiteral("nfodvc")).AsFloat();
        // A document with any other treatment enters neither sum: G 100, P 30, G 20 and an
        // unmarked 5 give Rateadas 120 and NaoRateadas 30.
        if (tratamento == QLatin1String("P"))
            d.NaoRateadas += valor;
        else if (tratamento == QLatin1String("G"))
            d.Rateadas += valor;
    }
    return d;
}

bool ExisteConhecimentoFrete(TDataSet *outros)
{
    if (!outros || !outros->Active())
        return false;
    TPercurso percurso(*outros);
    // Stops at the first match, which leaves the cursor on that document; the guard still enables
    // the controls on the way out.
    for (outros->First(); !outros->Eof(); outros->Next())
        if (RetornaValorSQL(QStringLiteral("Select opnftopnfcod from opnf where opnfcod = :0"),
                            outros->FieldByName(QStringLiteral("nfodopnfcod")).AsInteger())
                .AsString() == QLatin1String("CT"))
            return true;
    return false;
}

void ConfereDespesasNaoRateadas(TDataSet &itens, const TDespesasOutrosDocumentos &despesas)
{
    const double doItens = Soma(itens, "nfivldespnrat");
    if (EmCentavos(doItens) != EmCentavos(despesas.NaoRateadas))
        throw Exception(QStringLiteral("Erro no lançamento das despesas não rateadas.\r\nValor "
                                       "Despesas dos Itens:") +
                        FormatFloat(Formato2, doItens) +
                        QStringLiteral("\r\nValor Despesas Lançado  :") +
                        FormatFloat(Formato2, despesas.NaoRateadas));
    // With no items the check above passes when there are no "P" expenses (0 = 0), so "G" expenses
    // with nothing to receive them have to be caught separately.
    if (despesas.Rateadas > 0 && itens.IsEmpty())
        throw Exception(QStringLiteral("É necessário itens para se lançar despesas rateadas!"));
}

void ConfereTotalParcelas(TDataSet *parcelas, double valorNota)
{
    // Missing or closed instalments count as 0, so they pass only when the invoice's value also
    // rounds to zero cents.
    const double soma = parcelas && parcelas->Active() ? Soma(*parcelas, "cprpgv") : 0;
    if (EmCentavos(soma) != EmCentavos(valorNota))
        throw Exception(QStringLiteral(
            "O valor total das parcelas não confere com o valor total da nota fiscal."));
}

std::optional<TDiferencaCabecalho> DiferencaCabecalhoItens(TDataSet &nf, TDataSet &itens,
                                                           TParesCabecalhoItens pares)
{
    // One running sum per pair, in the order of `pares`, so a single walk over the items serves
    // all the pairs.
    std::vector<double> somas(pares.size(), 0.0);
    {
        // The inner block ends the walk, and enables the items' controls, before the header is
        // compared.
        TPercurso percurso(itens);
        for (itens.First(); !itens.Eof(); itens.Next()) {
            size_t i = 0;
            for (const auto &par : pares)
                somas[i++] += itens.FieldByName(QString::fromLatin1(par.second)).AsFloat();
        }
    }
    size_t i = 0;
    for (const auto &par : pares) {
        // The returned Campo points at this field, which belongs to `nf`; it is not a copy.
        TField &cabecalho = nf.FieldByName(QString::fromLatin1(par.first));
        const QString valor = FormatFloat(Formato2, cabecalho.AsFloat());
        const QString doItens = FormatFloat(Formato2, somas[i++]);
        if (valor != doItens)
            return TDiferencaCabecalho{&cabecalho,
                                       QStringLiteral("Campo :") + cabecalho.DisplayLabel() +
                                           QStringLiteral(". Valor do cabeçalho difere do "
                                                          "somatório dos ítens.\r\nVl. Cab. :") +
                                           valor + QStringLiteral("\r\nVl. Itens:") + doItens};
    }
    return std::nullopt;
}

void RateiaDespesasItens(TDataSet &itens, const char *colunaValor, double produtos,
                         std::initializer_list<TRateioItens> rateios)
{
    if (itens.IsEmpty())
        return;
    // Whole cents per total, in the order of `rateios`, so adding up the shares brings no
    // floating-point drift.
    std::vector<qint64> distribuido(rateios.size(), 0);
    TPercurso percurso(itens);
    for (itens.First(); !itens.Eof(); itens.Next()) {
        itens.Edit();
        const double valor = itens.FieldByName(QString::fromLatin1(colunaValor)).AsFloat();
        size_t i = 0;
        for (const TRateioItens &r : rateios) {
            // Each share is rounded on its own, so the shares can miss the total: 10.00 over three
            // items of 100 with `produtos` 300 gives 3.33 each, 999 cents instead of 1000.
            const double parte = RoundTo(RegraDeTres(produtos, valor, r.Total), -2);
            // Replaces what the column held, so a second run recomputes the shares instead of
            // adding to them.
            itens.FieldByName(QString::fromLatin1(r.Coluna)).SetAsFloat(parte);
            distribuido[i++] += EmCentavos(parte);
        }
        itens.Post();
    }
    // The remainder of each value on the first item (none when no share was given).
    itens.First();
    bool editado = false;
    size_t i = 0;
    for (const TRateioItens &r : rateios) {
        const qint64 d = distribuido[i++];
        // The remainder can have either sign: 10.00 shared as 3 x 3.33 leaves +1 cent, 20.00
        // shared as 3 x 6.67 leaves -1, and the first item ends with 3.34 or 6.66. With nothing
        // distributed, the whole total would otherwise land on the first item.
        const qint64 resto = d == 0 ? 0 : EmCentavos(r.Total) - d;
        if (resto == 0)
            continue;
        // Edit is entered once, at the first remainder found, so several totals are corrected
        // under one Post and an exact split posts nothing more.
        if (!editado) {
            itens.Edit();
            editado = true;
        }
        TField &f = itens.FieldByName(QString::fromLatin1(r.Coluna));
        f.SetAsFloat(RoundTo(f.AsFloat() + double(resto) / 100.0, -2));
    }
    if (editado)
        itens.Post();
}

} // namespace entrada
