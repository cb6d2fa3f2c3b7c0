#pragma once

// The base of the order screens' tests on the demonstration company (programs linking
// orv_testsupport_demo): the demonstration rows loaded once, the session on company 1 as the
// user "demo" (party 2).
#include "FormPVTestSupport.h"

#include "core/data/Sessao.h"
#include "testsupport/DemoTestSupport.h"

#include <QString>

class TelaPVDemoTest : public TelaPVTest
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::CarregaDemo();
        ConectaBancoVendas();
    }

    void SetUp() override
    {
        TelaPVTest::SetUp();
        DefineEmpresaSessao(1);
        Sessao.CodigoUsuario = 2;
        Sessao.Login = QStringLiteral("demo");
    }
};
