// The internal message writer: one message row, one recipient row per distinct recipient, and
// nothing when the transaction it joined is rolled back.
#include "core/rules/Mensagem.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class MensagemTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
    }

    void SetUp() override
    {
        ExecutaSQL(QStringLiteral("delete from mens_para"));
        ExecutaSQL(QStringLiteral("delete from mensagem"));
    }

    static int Conta(const char *tabela)
    {
        return RetornaValorSQL(QStringLiteral("select count(*) from ") +
                               QString::fromLatin1(tabela))
            .AsInteger();
    }
};

TEST_F(MensagemTest, UmaMensagemUmDestinatarioCadaVez)
{
    TMensagem m(QStringLiteral("Ordem de Produção"), 1002);
    m.SetTexto(1, QStringLiteral("Existe uma nova Ordem de Produção."));
    m.SetTexto(3, QStringLiteral("\"OBS\""));
    m.AdicionarDestinatario(2001);
    m.AdicionarDestinatario(2002);
    m.AdicionarDestinatario(2001);
    const int codigo = m.Enviar();
    EXPECT_EQ(Conta("mensagem"), 1);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(menspara_para::text, ' ' order by "
                                             "menspara_para) from mens_para where "
                                             "menspara_mens_cod = :0"),
                              codigo)
                  .AsString(),
              QStringLiteral("2001 2002"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select mens_assunto || '|' || mens_texto1 || '|' || "
                                             "coalesce(mens_texto2, '') || '|' || mens_texto3 "
                                             "|| '|' || mens_de from mensagem"))
                  .AsString(),
              QStringLiteral("Ordem de Produção|Existe uma nova Ordem de Produção.||\"OBS\"|1002"));
}

TEST_F(MensagemTest, TransacaoDesfeitaNadaGrava)
{
    {
        TEscopoTransacao transacao(this);
        TMensagem m(QStringLiteral("Assunto"), 1);
        m.AdicionarDestinatario(7);
        m.Enviar();
        EXPECT_TRUE(dbvux().InTransaction()); // joined, not committed
    }
    EXPECT_EQ(Conta("mensagem"), 0);
    EXPECT_EQ(Conta("mens_para"), 0);
}

} // namespace
