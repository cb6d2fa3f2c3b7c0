#include "DadosTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"

// The session's company and the shared connection's orvalek.empresa change together, and a new
// connection of dbvux() starts with the session's company.
TEST_F(DadosTest, EmpresaDaSessaoEDaConexaoMudamJuntas)
{
    const auto empresaConexao = [] {
        return RetornaValorSQL(QStringLiteral("select current_setting('orvalek.empresa', true)"))
            .AsString();
    };
    DefineEmpresaSessao(2);
    EXPECT_EQ(Sessao.CodigoEmpresa, 2);
    EXPECT_EQ(empresaConexao(), QStringLiteral("2"));

    dbvux().Close();
    DefineEmpresaSessao(5); // closed: only the session, until it connects
    TestDatabase::Conecta(dbvux());
    EXPECT_EQ(empresaConexao(), QStringLiteral("5"));

    ReiniciaSessao();
    EXPECT_EQ(Sessao.CodigoEmpresa, 0);
    EXPECT_EQ(empresaConexao(), QString());
}
