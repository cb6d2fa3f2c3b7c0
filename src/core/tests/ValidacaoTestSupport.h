#pragma once

// Shared set-up of the validation tests: the form fixture (scripted dialogs, a known login)
// with dbvux() connected to this process's test database and the session's company set.
#include "FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/FormMens.h"
#include "core/tests/EstacaoTestSupport.h"
#include "platform/db/TDatabase.h"
#include "testsupport/TestDatabase.h"

constexpr int EmpresaTeste = 5001;

class ValidacaoTest : public FormsTest
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parcnpjcpf) values "
                                  "(:0, 'EMPRESA TESTE', '11222333000181') on conflict do nothing"),
                   Variant(EmpresaTeste));
        ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (:0) on conflict do nothing"),
                   Variant(EmpresaTeste));
        ExecutaSQL(QStringLiteral("insert into conf (confempparcod) values (:0) "
                                  "on conflict do nothing"),
                   Variant(EmpresaTeste));
    }

    void SetUp() override
    {
        FormsTest::SetUp();
        DefineEmpresaSessao(EmpresaTeste);
    }

    // Answers the next MostraMensagem with `resultado`, checking its text and that it came with
    // the caption of `flag` (warning 4, information 8, question 16).
    void EsperaMensagem(const QString &texto, int flag = MENS_ADVERTENCIA, int resultado = mrOk)
    {
        const QString titulo = flag == MENS_INFORMACAO ? QStringLiteral("Mensagem de Informação")
                               : flag == MENS_CONFIRMACAO
                                   ? QStringLiteral("Mensagem de Confirmação")
                                   : QStringLiteral("Mensagem de Advertência");
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [texto, titulo, resultado](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().endsWith(texto))
                << mens.DialogText().toStdString() << " / esperado: " << texto.toStdString();
            EXPECT_EQ(mens.Caption(), titulo);
            return resultado;
        });
    }
};

// In a workstation of a concurrency test (a child process, testsupport/EstacoesConcorrentes.h):
// dbvux() on the parent's database `banco`, bound to TControleTransacao, the test company and
// `usuario` logged in as "maria".
inline void ConectaEstacaoTeste(const QByteArray &banco, int usuario)
{
    estacoes_teste::ConectaEstacao(banco);
    DefineEmpresaSessao(EmpresaTeste);
    Sessao.CodigoUsuario = usuario;
    Sessao.Login = QStringLiteral("maria");
}
