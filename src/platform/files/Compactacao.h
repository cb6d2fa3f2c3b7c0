#pragma once

// Packed documents: strict Base64 and gzip with an output cap. The tax authorities hand
// documents out gzip-compressed and Base64-encoded; both decoders refuse damaged input with an
// ECompactacaoError instead of returning part of it, and inflation stops as soon as the output
// passes its cap, so a small crafted input can never fill the memory.

#include "platform/rtl/Exceptions.h"

#include <QByteArray>

ORV_DECLARE_EXCEPTION(ECompactacaoError, Exception)

// Far above any fiscal document or event, far below what would hurt the workstation.
inline constexpr qsizetype LimiteDescompactacaoPadrao = 10 * 1024 * 1024;

// Standard alphabet with "=" padding; ASCII blanks and line breaks are skipped. Any other
// character, or bad padding, raises "Conteúdo Base64 inválido.".
QByteArray DecodificarBase64(const QByteArray &texto);

// A gzip (or zlib) stream, inflated whole. Raises "Conteúdo compactado inválido: <motivo>" for a
// damaged or cut stream and "Conteúdo descompactado maior que o limite de N bytes." as soon as the
// output passes limite.
QByteArray DescompactarGzip(const QByteArray &dados, qsizetype limite = LimiteDescompactacaoPadrao);

// Gzip stream of the bytes (the test authority packs its documents with it).
QByteArray CompactarGzip(const QByteArray &dados);
