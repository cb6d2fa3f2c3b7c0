// The approval rules of payable titles and the delete of a payable title: the status texts, the
// company setting with the user's two privileges, and the delete in one transaction under the
// title's locks.
#include "core/tests/ValidacaoTestSupport.h"
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/cash/TituloPagar.h"
#include "platform/rtl/Exceptions.h"

namespace {

using namespace BaixaTeste;

class TituloPagarTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        Cadastros();
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values (5403, "
                                  "'FORNECEDOR', '11222333000181') on conflict do nothing"));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        Limpa();
        for (const char *sql : {"delete from cprpg", "delete from cpr", "delete from privesp"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // A payable title with one instalment and one document per status given.
    static int Titulo(int conta, const QStringList &status)
    {
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, "
                                  "cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprdemi, "
                                  "cprdlan, cprvt, cprsta) values (5001, :0, 'CPO', 'MA', 5403, "
                                  "5403, :0, '1', now(), now(), :1, 'A')"),
                   VarArrayOf({Variant(conta), Variant(10.0 * status.size())}));
        for (int i = 0; i < status.size(); ++i) {
            ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                                      "cprpgcod, cprpgv, cprpgtccod, cprpgsta, cprpgdvenc) values "
                                      "(5001, :0, :1, 10, :2, 'E', current_date + 30)"),
                       VarArrayOf({Variant(conta), Variant(i + 1), Variant(TipoLancaCaixa)}));
            const int doc =
                Documento(status.at(i).toLatin1().constData(), 10, TipoLancaCaixa, {}, "CPO");
            ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, "
                                      "cdecprpgcod, cdedoccod) values (5001, :0, :1, :2)"),
                       VarArrayOf({Variant(conta), Variant(i + 1), Variant(doc)}));
        }
        return conta;
    }

    static QString Estado(int conta)
    {
        return Texto(
            QStringLiteral("select string_agg(p.cprpgsta || ':' || d.docsta, ',' order by "
                           "p.cprpgcod) from cprpg p join cde on cdecprpgcprcod = p.cprpgcprcod "
                           "and cdecprpgcod = p.cprpgcod join doc d on d.doccod = cde.cdedoccod "
                           "where p.cprpgcprcod = :0"),
            Variant(conta));
    }
};

} // namespace

TEST_F(TituloPagarTest, SituacaoEmTexto)
{
    const struct
    {
        const char *texto;
        TSituacaoCPR situacao;
    } casos[] = {{"A", sitAprovado}, {"", sitAprovado}, {"P", sitPendente}, {"X", sitAprovado}};
    for (const auto &c : casos)
        EXPECT_EQ(TextoParaSituacaoCPR(QString::fromLatin1(c.texto)), c.situacao) << c.texto;
    EXPECT_EQ(SituacaoCPRParaTexto(sitAprovado), QStringLiteral("A"));
    EXPECT_EQ(SituacaoCPRParaTexto(sitPendente), QStringLiteral("P"));
}

// The company setting and the two privileges: who may enter a title, its status when new,
// whether the choice is shown and typed, and that an authorised title never goes back.
TEST_F(TituloPagarTest, AutorizacaoPorPrivilegio)
{
    const struct
    {
        const char *usa;
        QStringList privilegios;
        bool lanca;
        TSituacaoCPR novo;
        bool editavel;
    } casos[] = {
        {"N", {}, true, sitAprovado, false},
        {"S", {}, false, sitAprovado, false},
        {"S", {"PERMITIR_LANCAR_CONTAS_A_PAGAR_PENDENTE"}, true, sitPendente, false},
        {"S", {"PERMITIR_AUTORIZAR_CONTAS_A_PAGAR_PENDENTE"}, true, sitAprovado, true},
        {"S",
         {"PERMITIR_LANCAR_CONTAS_A_PAGAR_PENDENTE", "PERMITIR_AUTORIZAR_CONTAS_A_PAGAR_PENDENTE"},
         true,
         sitPendente,
         true},
    };
    for (const auto &c : casos) {
        const QString nome = QString::fromLatin1(c.usa) + u' ' + c.privilegios.join(u',');
        ExecutaSQL(QStringLiteral("delete from privesp"));
        for (const QString &p : c.privilegios)
            ExecutaSQL(QStringLiteral("insert into privesp values (:0, :1)"),
                       VarArrayOf({Variant(Usuario), Variant(p)}));
        ExecutaSQL(QStringLiteral("update conf set confusaautorizacaocpag = :0 where "
                                  "confempparcod = 5001"),
                   Variant(QString::fromLatin1(c.usa)));
        const TAutorizacaoCPag a = TAutorizacaoCPag::Le();
        EXPECT_EQ(a.PodeLancar(), c.lanca) << nome.toStdString();
        EXPECT_EQ(a.SituacaoNovoTitulo(), c.novo) << nome.toStdString();
        EXPECT_EQ(a.SituacaoVisivel(), QByteArray(c.usa) == "S") << nome.toStdString();
        EXPECT_EQ(a.SituacaoEditavel(), c.editavel) << nome.toStdString();
        EXPECT_EQ(a.AceitaSituacao(sitAprovado, sitPendente), QByteArray(c.usa) != "S")
            << nome.toStdString();
        EXPECT_TRUE(a.AceitaSituacao(sitPendente, sitAprovado)) << nome.toStdString();
    }
    ExecutaSQL(QStringLiteral("update conf set confusaautorizacaocpag = 'N' where confempparcod "
                              "= 5001"));
}

// A settled or cheque-paid document refuses the delete and nothing changes; otherwise in one
// transaction the live documents are deleted (an anticipation's money reversed) and every
// instalment becomes "X".
TEST_F(TituloPagarTest, ExclusaoEmUmaTransacao)
{
    const QString recusa = QStringLiteral("Esse Conta a pagar possui parcelas que já foram "
                                          "baixadas.\r\nPrimeiro, deve-se estornar a baixa destas "
                                          "parcelas!");
    for (const char *status : {"BA", "AC"}) {
        const int conta = Titulo(status[0] == 'B' ? 1 : 2, {"LA", QString::fromLatin1(status)});
        try {
            ExcluiTituloPagar(conta, 5001);
            ADD_FAILURE() << status;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), recusa);
        }
        EXPECT_EQ(Estado(conta), QStringLiteral("E:LA,E:") + QString::fromLatin1(status));
    }

    const int conta = Titulo(3, {"LA", "AN", "EX"});
    const int antecipado = Inteiro("select cdedoccod from cde where cdecprpgcprcod = 3 and "
                                   "cdecprpgcod = 2");
    ExecutaSQL(QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, cxmvsta, "
                              "cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, cxmvdoccod) "
                              "values (nextval('seq_cxmv'), 5001, 9405, 'B', 'D', 7402, "
                              "'2026-03-18', '2026-03-18', 10, :0)"),
               Variant(antecipado));
    ExcluiTituloPagar(conta, 5001);
    EXPECT_EQ(Estado(conta), QStringLiteral("X:EX,X:EX,X:EX"));
    EXPECT_EQ(Inteiro("select count(*) from cxmv where cxmvdoccod = :0 and cxmvtcxmvcod = 9403",
                      Variant(antecipado)),
              1);
    EXPECT_EQ(Inteiro("select count(*) from cpr where cprcod = 3"), 1);
}
