/*
 * Validates a cheque's magnetic band and splits it, taking over the values only when the whole
 * band is accepted.
 */
#include "pos/FisCMC7.h"

#include "core/validation/Documentos.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

void TFisCMC7::SetCMC7(const QString &banda)
{
    const QString texto = banda.trimmed();
    if (texto.isEmpty()) {
        banda_.clear();
        banco_.clear();
        agencia_.clear();
        conta_.clear();
        numero_.clear();
        return;
    }
    if (texto.size() != 34)
        throw Exception(TextoTamanho);
    // Decoded into a local first, so an exception leaves the members untouched; a conversion error
    // becomes the message for an invalid band.
    Variant valores;
    try {
        valores = DecodificaCMC7(texto);
    } catch (const EConvertError &) {
        throw Exception(TextoInvalido);
    }
    if (!valores.IsArray())
        throw Exception(TextoInvalido);
    banda_ = texto;
    banco_ = valores[0].AsString();
    agencia_ = valores[1].AsString();
    conta_ = valores[2].AsString();
    numero_ = valores[3].AsString();
}
