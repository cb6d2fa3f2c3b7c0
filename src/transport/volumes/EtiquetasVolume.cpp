/*
 * Lays out an invoice's volume labels as text and sends them to a printer or a file.
 * ImprimirEtiquetasTexto checks the row size and destination, then passes ImprimePedidoTexto a
 * callback that runs EscreveEtiquetasVolume on the output it is given. DadosEtiquetaVolume and
 * EtiquetasPorLinha read from the database the values those two take as arguments. Each text line
 * spans a whole row of labels, so the fields share one width to keep the columns aligned.
 */
#include "transport/volumes/EtiquetasVolume.h"

#include "core/data/ConsultaSQL.h"
#include "core/text/Texto.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "sales/ImpressaoPedido.h"

#include <QStringList>

namespace {

constexpr int LarguraCampo = 56;

QString Campo(const QString &texto)
{
    return AlinhaTexto(texto, LarguraCampo, QLatin1Char('e'), true);
}

// `preenchidas` copies of the field side by side, then blank labels up to `porLinha`.
QString Linha(const QString &texto, int preenchidas, int porLinha)
{
    const QString campo = Campo(texto);
    const QString vazio(LarguraCampo, QLatin1Char(' '));
    QString linha;
    for (int i = 0; i < porLinha; ++i)
        linha += i < preenchidas ? campo : vazio;
    return linha;
}

} // namespace

TEtiquetaVolume DadosEtiquetaVolume(int nfnum, int cliente)
{
    TEtiquetaVolume d;
    d.NumeroNota = nfnum;
    const Variant r = RetornaValorSQL(
        QStringLiteral("select coalesce(parfan, ''), coalesce(cliruaent, ''), "
                       "coalesce(clibaient, ''), coalesce((select cast((mundes || '-' || "
                       "munufsigla) as varchar(254)) from mun where muncod = climuncodent), '') "
                       "from par left join cli on cliparcod = parcod where parcod = :0"),
        cliente);
    // A result that is not an array leaves the four texts empty; the number is already set.
    if (r.IsArray()) {
        d.Fantasia = r[0].AsString();
        d.Rua = r[1].AsString();
        d.Bairro = r[2].AsString();
        d.Municipio = r[3].AsString();
    }
    return d;
}

int EtiquetasPorLinha(int layout)
{
    return RetornaValorSQL(QStringLiteral("select coalesce(confgetiqce, 0) from confgetiq where "
                                          "confgetiqid = :0"),
                           layout)
        .AsInteger();
}

void EscreveEtiquetasVolume(TRawPrinter &saida, bool porta, const TEtiquetaVolume &dados,
                            int volumes, int porLinha, bool primeiraImpressao)
{
    // The row loop advances by porLinha, so zero would repeat the same row forever.
    if (porLinha < 1)
        throw Exception(TextoSemEtiquetasPorLinha());
    // The length is explicit because the bytes include a NUL, where a plain C string would end.
    // The literal is split before the "0" so that the digit is not read as part of the hex escape.
    if (porta)
        saida.Write(QByteArray("\x1bx\x00\x1bP\x1b\x0f\x1bO\x1b"
                               "0\x1bJ\x02",
                               14));
    const QByteArray so(1, '\x0e');
    QString numero = QString::number(dados.NumeroNota);
    // Pads to at least six digits: 123 becomes 000123, while 1234567 stays whole.
    numero = QStringLiteral("NOTA FISCAL: ") +
             (numero.size() < 6 ? QString(6 - numero.size(), QLatin1Char('0')) : QString()) +
             numero;
    const QString linha4 =
        primeiraImpressao ? dados.Bairro + QLatin1Char(' ') + dados.Municipio : dados.Bairro;
    // On a first print linha4 already carries the municipality, so the later rows print this line
    // blank.
    const QString linha5 = primeiraImpressao ? QString() : dados.Municipio;
    bool primeiraLinha = primeiraImpressao;
    for (int volume = 1; volume <= volumes; volume += porLinha) {
        // With 5 volumes and 2 per row, the rows start at volumes 1, 3 and 5 and hold 2, 2 and 1
        // labels.
        const int nestaLinha = std::min(porLinha, volumes - volume + 1);
        saida.Write(so);
        for (const QString &texto : {numero, dados.Fantasia, dados.Rua, linha4})
            saida.WriteLine(Linha(texto, nestaLinha, porLinha));
        if (!primeiraLinha) {
            saida.Write(so);
            saida.WriteLine(Linha(linha5, nestaLinha, porLinha));
        }
        QString linhaVolumes;
        for (int i = 0; i < porLinha; ++i)
            linhaVolumes +=
                i < nestaLinha
                    ? Campo(QStringLiteral("%1 de %2 Volume(s)").arg(volume + i).arg(volumes))
                    : QString(LarguraCampo, QLatin1Char(' '));
        saida.WriteLine(linhaVolumes);
        // The closing lines: one of spaces on the first print's row, else two empty ones.
        if (primeiraLinha) {
            saida.WriteLine(QString(porLinha, QLatin1Char(' ')));
        } else {
            // A first print's first row takes 6 lines and every other row 8, so a change in this
            // count shifts the labels below.
            const QString fecho =
                primeiraImpressao ? QString(porLinha, QLatin1Char(' ')) : QString();
            saida.WriteLine(fecho);
            saida.WriteLine(fecho);
        }
        primeiraLinha = false;
    }
}

void ImprimirEtiquetasTexto(const QString &destino, const TEtiquetaVolume &dados, int volumes,
                            int porLinha, bool primeiraImpressao)
{
    // Tested ahead of the destination, so a bad row size raises even when the choice was
    // cancelled.
    if (porLinha < 1)
        throw Exception(TextoSemEtiquetasPorLinha());
    if (destino.isEmpty())
        return;
    ImprimePedidoTexto(
        destino,
        [&](TRawPrinter &saida, bool porta, const QString &) {
            // The lambda refers to the arguments, so it must run before this function returns.
            EscreveEtiquetasVolume(saida, porta, dados, volumes, porLinha, primeiraImpressao);
        },
        QStringLiteral("Volume.txt"));
}

QString TextoSemEtiquetasPorLinha()
{
    return QStringLiteral("Selecione um layout de etiquetas com ao menos uma etiqueta por linha.");
}
