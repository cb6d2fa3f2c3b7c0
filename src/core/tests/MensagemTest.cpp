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

// Both tests count whole tables, so each test must start with no messages and no recipients. The
// parties are kept between tests.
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
        // Recipients go before the messages, so no recipient row is left naming a deleted message.
        ExecutaSQL(QStringLiteral("delete from mens_para"));
        ExecutaSQL(QStringLiteral("delete from mensagem"));
        // The parties are never deleted here, so from the second run on these rows already exist
        // and the conflict clause skips them.
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (:0, 'REMETENTE'), "
                                  "(:1, 'PARA A'), (:2, 'PARA B') on conflict do nothing"),
                   VarArrayOf({Remetente, ParaA, ParaB}));
    }

    static constexpr int Remetente = 7801, ParaA = 7802, ParaB = 7803;

    // The table name is joined into the statement as text, so pass only literal names.
    static int Conta(const char *tabela)
    {
        return RetornaValorSQL(QStringLiteral("select count(*) from ") +
                               QString::fromLatin1(tabela))
            .AsInteger();
    }
};

TEST_F(MensagemTest, UmaMensagemUmDestinatarioCadaVez)
{
    TMensagem m(QStringLiteral("Ordem de Produção"), Remetente);
    m.SetTexto(1, QStringLiteral("Existe uma nova Ordem de Produção."));
    m.SetTexto(3, QStringLiteral("\"OBS\""));
    m.AdicionarDestinatario(ParaA);
    m.AdicionarDestinatario(ParaB);
    m.AdicionarDestinatario(ParaA);
    const int codigo = m.Enviar();
    EXPECT_EQ(Conta("mensagem"), 1);
    // The aggregate sorts the codes, so the result does not depend on the order of insertion.
    // ParaA was added twice and must appear once.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(menspara_para::text, ' ' order by "
                                             "menspara_para) from mens_para where "
                                             "menspara_mens_cod = :0"),
                              codigo)
                  .AsString(),
              QStringLiteral("7802 7803"));
    // Text 2 was never set. In SQL, joining a null with || gives null for the whole string, hence
    // the coalesce; the empty place shows as two bars in a row. There is no where clause because
    // the count above has shown a single message.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select mens_assunto || '|' || mens_texto1 || '|' || "
                                             "coalesce(mens_texto2, '') || '|' || mens_texto3 "
                                             "|| '|' || mens_de from mensagem"))
                  .AsString(),
              QStringLiteral("Ordem de Produção|Existe uma nova Ordem de Produção.||\"OBS\"|7801"));
}

TEST_F(MensagemTest, TransacaoDesfeitaNadaGrava)
{
    {
        // The inner braces end this scope before the counts run. Leaving it without a commit
        // undoes the message that Enviar() wrote inside the transaction.
        TEscopoTransacao transacao(this);
        TMensagem m(QStringLiteral("Assunto"), Remetente);
        m.AdicionarDestinatario(ParaA);
        m.Enviar();
        EXPECT_TRUE(dbvux().InTransaction()); // joined, not committed
    }
    EXPECT_EQ(Conta("mensagem"), 0);
    EXPECT_EQ(Conta("mens_para"), 0);
}

} // namespace
