#pragma once

// Fixture of the product screens tried on the demonstration company: the demo rows loaded into
// this process's database copy, the demo login in company 1, the column pairs and the product
// screens registered, the dialogs scripted.

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "products/RegistroProdutos.h"
#include "products/RegistroTelasProdutos.h"
#include "registrations/tests/CadastrosTestSupport.h"
#include "testsupport/DemoTestSupport.h"

class ProdutosDemoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::CarregaDemo();
        ConectaBancoTeste();
    }

    void SetUp() override
    {
        IniciaSessaoTeste();
        RegistrarParesColunasProdutos();
        RegistrarTelasProdutos();
        // The demo login in the demo company.
        Sessao.Login = QStringLiteral("demo");
        Sessao.CodigoEmpresa = 1;
        Sessao.CodigoUsuario = 2;
        ExecutaSQL(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
    }

    void TearDown() override { EncerraTelasTeste(); }

    TScriptedDialogs dialogs;
};
