/*
 * Checks the document number of a cheque from the text last typed, not from the field, which may
 * hold fewer characters. The collection type decides first whether the rule applies; then a reader
 * line fills four fields, and other text must pass the six-digit rule. A refusal clears the number
 * and leaves by exception.
 */
#include "sales/NumeroCheque.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/validation/Documentos.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

QString UltimoDocumentoDigitado;

namespace {

bool LinhaCMC7(const QString &texto)
{
    if (texto.size() != 34)
        return false;
    // Positions count from 1, so em(34) reads index 33; the length test above must come first.
    const auto em = [&texto](int posicao) { return texto.at(posicao - 1); };
    return (em(1) == u'.' || em(1) == u'<') && (em(10) == u'.' || em(10) == u'<') &&
           (em(21) == u'.' || em(21) == u'>') && QStringLiteral(".:<?C").contains(em(34));
}

[[noreturn]] void LimpaEAborta(TField &numero)
{
    // Cleared before Abort, which raises a silent exception: nothing after it runs, so callers
    // need no return.
    numero.Clear();
    Abort();
}

} // namespace

void ValidaNumeroCheque(TField &numero, const Variant &tipoCobranca, TField &banco, TField &agencia,
                        TField &conta)
{
    const QString texto = UltimoDocumentoDigitado;
    if (texto.isEmpty())
        return;
    const QString tipoDocumento =
        RetornaValorSQL(QStringLiteral("select tctdoc from tc where tccod=:0"), tipoCobranca)
            .AsString()
            .trimmed();
    if (tipoDocumento != u"CH")
        return;

    // Tested before the six-digit rule, which would refuse the 34 characters.
    if (LinhaCMC7(texto)) {
        Variant partes;
        try {
            partes = DecodificaCMC7(texto);
        } catch (const EConvertError &) {
            // Letters where the account's digits belong: not a line the reader could give.
            partes = Variant(QString());
        }
        // Covers both a failed decoding and the caught exception, before bank, agency or account
        // is written.
        if (!partes.IsArray()) {
            MostraMensagem(TextoBandaCMC7Invalida, MENS_ADVERTENCIA);
            LimpaEAborta(numero);
        }
        banco.SetAsString(partes[0].AsString());
        agencia.SetAsString(partes[1].AsString());
        conta.SetAsString(partes[2].AsString());
        numero.SetAsString(partes[3].AsString());
        return;
    }

    int valor = 0;
    // Length counts leading zeros: "000123" passes as 123, "123" fails on length and "000000" on
    // value.
    if (texto.size() != 6 || !TryStrToInt(texto, valor) || valor == 0) {
        MostraMensagem(
            QStringLiteral("O Número do cheque deve ter um formato de 6 dígitos - 000000."),
            MENS_INFORMACAO);
        LimpaEAborta(numero);
    }
}
