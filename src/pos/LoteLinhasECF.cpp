/*
 * Splits a printer file's text into lines, queues their inserts and turns a refused insert into an
 * error naming its line and record. Adiciona fills a batch and a parallel list of origins,
 * EnviaSeCheio sends both once a trip is full, and a last Envia is needed for the remainder.
 */
#include "pos/LoteLinhasECF.h"

#include "core/validation/Excecoes.h"
#include "platform/db/PgLink.h"
#include "platform/rtl/Exceptions.h"

void RecusaCampoECF(const QString &campo, QStringView valor, const char *motivo)
{
    throw Exception(QStringLiteral("o campo %1 (\"%2\") %3.")
                        .arg(campo, valor.toString(), QString::fromUtf8(motivo)));
}

void RecusaLinhaECF(int linha, const QString &registro, const QString &motivo)
{
    throw Exception(QStringLiteral("Linha %1, registro %2: %3").arg(linha).arg(registro, motivo));
}

void TLoteLinhasECF::Adiciona(const QByteArray &insercao, const QStringList &colunas,
                              const Variant *valores, qsizetype quantos, int linha,
                              const QString &registro)
{
    TPgParams parametros;
    for (qsizetype i = 0; i < quantos; ++i)
        parametros.Add(colunas.at(i), valores[i]);
    lote_.Add(insercao, std::move(parametros));
    // Pushed in step with the batch, so that a failed statement's index finds its origin.
    origens_.push_back({linha, registro});
}

void TLoteLinhasECF::EnviaSeCheio()
{
    if (lote_.Count() >= TCommandBatch::kStatementsPerTrip)
        Envia();
}

void TLoteLinhasECF::Envia()
{
    try {
        lote_.Execute();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        const int falha = lote_.FailedIndex();
        // Without a statement to blame, the original error goes on unchanged.
        if (falha < 0 || falha >= int(origens_.size()))
            throw;
        RecusaLinhaECF(origens_[falha].Linha, origens_[falha].Registro, TextoExcecao(e));
    }
    // Reached only on success; a refusal leaves both lists filled.
    lote_.Clear();
    origens_.clear();
}

void ParaCadaLinhaECF(QStringView texto, const std::function<void(QStringView linha)> &trata)
{
    qsizetype inicio = 0;
    // A closing LF adds no empty last line, but blank lines in between are passed on.
    while (inicio < texto.size()) {
        qsizetype fim = texto.indexOf(QLatin1Char('\n'), inicio);
        if (fim < 0)
            fim = texto.size();
        QStringView linha = texto.sliced(inicio, fim - inicio);
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        trata(linha);
        inicio = fim + 1;
    }
}
