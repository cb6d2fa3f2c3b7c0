#include "receiving/imports/TiposNotaEntrada.h"

#include <gtest/gtest.h>

// Each value gives its stored code; a value outside the enumeration gives the empty text.
TEST(TiposNotaEntradaTest, CodigosDosValores)
{
    EXPECT_EQ(TipoFreteParaCodigo(tfCIF), QStringLiteral("C"));
    EXPECT_EQ(TipoFreteParaCodigo(tfFOB), QStringLiteral("F"));
    EXPECT_EQ(TipoEmissaoParaCodigo(tePropria), QStringLiteral("P"));
    EXPECT_EQ(TipoEmissaoParaCodigo(teTerceiros), QStringLiteral("T"));
    // The payable query of the import invoice filters on the first type's code.
    EXPECT_EQ(TipoContaAPagarParaCodigo(tcpFornecedor), QStringLiteral("CPF"));
    EXPECT_EQ(TipoContaAPagarParaCodigo(tcpOutros), QStringLiteral("CPO"));
    EXPECT_EQ(TipoFreteParaCodigo(TTipoFrete(2)), QString());
    EXPECT_EQ(TipoContaAPagarParaCodigo(TTipoContaAPagar(-1)), QString());
}

// The emission code back: any case; a missing or unknown code counts as own issue.
TEST(TiposNotaEntradaTest, CodigoParaTipoEmissao)
{
    const std::pair<const char *, TTipoEmissao> casos[] = {{"P", tePropria},   {"p", tePropria},
                                                           {"T", teTerceiros}, {"t", teTerceiros},
                                                           {"", tePropria},    {"X", tePropria}};
    for (const auto &[codigo, tipo] : casos)
        EXPECT_EQ(CodigoParaTipoEmissao(QString::fromLatin1(codigo)), tipo) << codigo;
}
