/*
 * Runs the lay0001 draft description through the layout engine with no database behind it. One-row
 * memory tables and fixed values are bound by name, the header and totals tables are printed, and
 * the bytes the output object gathered are checked raw for control codes and by page and line for
 * positions.
 */
#include "printing/drafts/RascunhoLay0001.h"
#include "printing/layouts/MotorLayout.h"

#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/print/TRawPrinter.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Makes a one-row table in two passes, columns first and then values. Text with exactly two
// slashes, such as "15/12/2026", becomes a date column; all else, "1500,5" and empty text
// included, stays a string.
void Linha(TMemTable &tabela, const QList<std::pair<const char *, QString>> &campos)
{
    for (const auto &campo : campos)
        tabela.AddField(QString::fromLatin1(campo.first),
                        campo.second.count('/') == 2 ? ftDate : ftString, 60);
    tabela.Open();
    tabela.Append();
    // This slash test must match the one above, so that each column is filled by the setter of its
    // type. The empty time gives midnight.
    for (const auto &campo : campos)
        if (campo.second.count('/') == 2)
            tabela.FieldByName(QString::fromLatin1(campo.first))
                .SetAsDateTime(QDateTime(QDate::fromString(campo.second, "dd/MM/yyyy"), {}));
        else
            tabela.FieldByName(QString::fromLatin1(campo.first)).SetAsString(campo.second);
    tabela.Post();
}

// The header and totals of "lay0001" on a printer: the 44-line set-up, the 8-blank margin,
// 1B 32 right after the margin of "CLIENTE: ", 1B 30 at the end of the locality, "=" x 129 on
// line 30 and the targets of the header.
TEST(RascunhoLay0001Test, CabecalhoETotaisNaPagina)
{
    QTemporaryDir portas;
    TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), portas.filePath("lpt1.prn")}});
    TMemTable nf, pv, cli, opnf;
    Linha(nf, {{"nfnum", "123"},
               {"nfdtemi", "15/12/2026"},
               {"nfcarcod", "12"},
               {"nfpesobruto", "1500,5"},
               {"nfvlpro", "10"},
               {"nfvlicmsst", "0"},
               {"nfvlipi", "0"},
               {"nfvlfrete", "0"},
               {"nfvl", "10"}});
    Linha(pv, {{"pvcod", "77"}, {"pvrcaparcod", "5"}, {"pardes", "VENDEDOR A"}});
    Linha(cli, {{"cliparcod", "42"},
                {"pardes", "MERCADO B"},
                {"parfan", "B"},
                {"parierg", "ISENTO"},
                {"cliruaent", "RUA C"},
                {"clibaient", "CENTRO"},
                {"clinroent", "10"},
                {"mundes", "CIDADE"},
                {"munufsigla", "MG"},
                {"clicepent", "30000000"},
                {"clifoneent", "3133"},
                {"loccod", "3"},
                {"locdes", "NORTE"}});
    Linha(opnf, {{"opnfdes", "VENDA"}});

    const TDescricaoLayout descricao = DescricaoRascunhoLay0001();
    TImpressaoMatricial saida(QStringLiteral("LPT1"), QStringLiteral("x.txt"));
    TMotorLayout motor(descricao, saida);
    motor.DefineConjunto("nf", &nf);
    motor.DefineConjunto("pv", &pv);
    motor.DefineConjunto("cli", &cli);
    motor.DefineConjunto("opnf", &opnf);
    // These texts are supplied ready-made: "0003" is expected unchanged in the totals although no
    // item row exists.
    motor.DefineValor("hora", "08:15:00");
    motor.DefineValor("digito", "1");
    motor.DefineValor("cnpjcpf", "");
    motor.DefineValor("respabast", "");
    motor.DefineValor("qtdeitens", "0003");
    motor.DefineCondicao("autorizacao", [] { return false; });
    motor.DefineCondicao("abastecimento", [] { return false; });
    motor.PreparaSaida();
    saida.Iniciar();
    motor.ImprimeTabela("cabecalho");
    motor.ImprimeTabela("totais");

    const QByteArray bytes = saida.Dados();
    // The literal keeps its length past the \x00, where a plain C string would end. The final \x2c
    // is 44, the page length in lines.
    EXPECT_TRUE(bytes.startsWith(
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x43\x2c        PEDIDO: ")));
    EXPECT_TRUE(bytes.contains("\r\n \r\n        OPERACAO : 1 VENDA\r\n"));
    // The string is split because C is a hex digit and would otherwise be read as part of \x32.
    EXPECT_TRUE(bytes.contains("\r\n        \x1b\x32"
                               "CLIENTE: 000000042 - MERCADO B\r\n"));
    EXPECT_TRUE(bytes.contains("LOCALIDADE: 3 - NORTE\x1b\x30\r\n"));
    TLeitorSaidaTexto leitor(bytes);
    EXPECT_TRUE(leitor.Linha(1, 6).startsWith("        VENDEDOR: 5 - VENDEDOR A"));
    EXPECT_TRUE(leitor.Linha(1, 11).contains("ENDERECO: RUA C CENTRO 10"));
    EXPECT_EQ(leitor.Linha(1, 30), QString(8, ' ') + QString(129, '='));
    EXPECT_TRUE(leitor.Linha(1, 31).startsWith("        QTDE DE ITENS: 0003     "));
    EXPECT_TRUE(leitor.Linha(1, 35).endsWith("VALOR TOTAL   :         10,00"));
    // The port map is static, so it is cleared before later tests could reach the temporary
    // folder.
    TRawPrinter::SetPortMap({});
}

} // namespace
