/*
 * Decodes Base64 text and unpacks or builds gzip data, wholly in memory. Both zlib functions hand
 * over the complete input at once and collect the output through a 64 KB block until zlib reports
 * the end of the stream. Failures are thrown as ECompactacaoError, and a started stream is ended
 * before the throw because z_stream frees nothing by itself.
 */
#include "platform/files/Compactacao.h"

#include <zlib.h>

#include <array>

// Blanks, tabs and line breaks are dropped first, so wrapped text is accepted; other characters
// outside the alphabet are errors.
QByteArray DecodificarBase64(const QByteArray &texto)
{
    QByteArray limpo;
    limpo.reserve(texto.size());
    for (const char c : texto) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            limpo.append(c);
    }
    const auto resultado = QByteArray::fromBase64Encoding(
        limpo, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // The length check also demands the padding: "QQ==" passes, "QQ" does not.
    if (resultado.decodingStatus != QByteArray::Base64DecodingStatus::Ok || limpo.size() % 4 != 0)
        throw ECompactacaoError(QStringLiteral("Conteúdo Base64 inválido."));
    return resultado.decoded;
}

// limite caps the unpacked size in bytes; a result of exactly that size is still accepted.
QByteArray DescompactarGzip(const QByteArray &dados, qsizetype limite)
{
    z_stream z{};
    // 15 window bits + 32: the header says whether it is gzip or zlib.
    if (inflateInit2(&z, 15 + 32) != Z_OK)
        throw ECompactacaoError(QStringLiteral("Conteúdo compactado inválido: zlib não iniciou."));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    z.avail_in = uInt(dados.size());
    QByteArray saida;
    std::array<char, 64 * 1024> bloco{};
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef *>(bloco.data());
        z.avail_out = uInt(bloco.size());
        rc = inflate(&z, Z_NO_FLUSH);
        const qsizetype produzidos = qsizetype(bloco.size() - z.avail_out);
        if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && produzidos > 0)) {
            // The message is copied before inflateEnd.
            const QString motivo = rc == Z_BUF_ERROR ? QStringLiteral("fim inesperado dos dados")
                                   : z.msg           ? QString::fromUtf8(z.msg)
                                                     : QStringLiteral("erro %1").arg(rc);
            inflateEnd(&z);
            throw ECompactacaoError(QStringLiteral("Conteúdo compactado inválido: ") + motivo);
        }
        // Checked before appending, so saida never outgrows the limit. With a limit of 100000, a
        // first full block of 65536 fits and a second one throws.
        if (saida.size() + produzidos > limite) {
            inflateEnd(&z);
            throw ECompactacaoError(
                QStringLiteral("Conteúdo descompactado maior que o limite de %1 bytes.")
                    .arg(limite));
        }
        saida.append(bloco.data(), produzidos);
        // No output and no input left means the data was cut short; without this test the loop
        // could not advance.
        if (rc != Z_STREAM_END && produzidos == 0 && z.avail_in == 0) {
            inflateEnd(&z);
            throw ECompactacaoError(
                QStringLiteral("Conteúdo compactado inválido: fim inesperado dos dados"));
        }
    }
    inflateEnd(&z);
    return saida;
}

// Empty input still gives a valid gzip stream, made of header, empty body and trailer.
QByteArray CompactarGzip(const QByteArray &dados)
{
    z_stream z{};
    // 15 window bits + 16: a gzip header and trailer.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ECompactacaoError(QStringLiteral("Não foi possível compactar: zlib não iniciou."));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(dados.constData()));
    z.avail_in = uInt(dados.size());
    QByteArray saida;
    std::array<char, 64 * 1024> bloco{};
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef *>(bloco.data());
        z.avail_out = uInt(bloco.size());
        // Z_FINISH is right from the first call since no more input will come; other codes than
        // the end only mean that the block filled up and another round is needed.
        rc = deflate(&z, Z_FINISH);
        if (rc == Z_STREAM_ERROR) {
            deflateEnd(&z);
            throw ECompactacaoError(QStringLiteral("Não foi possível compactar."));
        }
        saida.append(bloco.data(), qsizetype(bloco.size() - z.avail_out));
    }
    deflateEnd(&z);
    return saida;
}
