#pragma once

// The customer-service screen over the visits' fixture: the sales fixture's company and seller
// as the session, the customer-relations screens registered; the screen, the server's clock and
// the report preview put back after each test.
#include "core/printing/DMImpressao.h"
#include "crm/RegistroTelasCRM.h"
#include "crm/apoio/FrmApoio.h"
#include "crm/visitas/tests/FixtureVisitas.h"
#include "platform/print/TReportDocument.h"
#include "shell/RegistroTelas.h"

#include <QCoreApplication>

class TelaApoioTest : public ConsultaVisitasTest
{
protected:
    void SetUp() override
    {
        ConsultaVisitasTest::SetUp();
        SessaoVendedorFixture();
        LimpaRegistroTelas();
        RegistrarTelasCRM();
    }

    void TearDown() override
    {
        if (FrmApoio)
            delete FrmApoio.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LimpaRegistroTelas();
        DefineRelogioServidor({});
        TDMImpressao::MostraRelatorio = mostra_;
    }

    std::function<void(const TReportDocument &)> mostra_ = TDMImpressao::MostraRelatorio;
};
