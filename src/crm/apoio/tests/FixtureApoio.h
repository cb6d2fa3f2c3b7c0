#pragma once

// The customer-service screen over the visits' fixture: the sales fixture's company and seller
// as the session, the customer-relations screens registered; the screen, the server's clock and
// the report preview put back after each test.
#include "core/printing/DMImpressao.h"
#include "crm/RegistroTelasCRM.h"
#include "crm/apoio/FrmApoio.h"
#include "crm/visitas/tests/FixtureVisitas.h"
#include "platform/print/TReportDocument.h"
#include "platform/ui/Edit.h"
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

    // The product typed into the order's line and its code left.
    static void Produto(TFrmApoio &f, const QString &codigo, const QString &embalagem = QString())
    {
        f.EditcodproEnter(f.Editcodpro);
        f.Editcodpro->SetText(codigo);
        f.EditEmb->SetText(embalagem);
        f.EditcodproExit(f.Editcodpro);
    }

    // A whole line as the user types it: product, quantity, discount, Enter in Edit10.
    static void Linha(TFrmApoio &f, const QString &codigo, const QString &qtde,
                      const QString &desconto = QString(), const QString &embalagem = QString())
    {
        Produto(f, codigo, embalagem);
        f.EditQtde->SetText(qtde);
        if (!desconto.isEmpty()) {
            f.EditDesconto->SetText(desconto);
            f.EditDescontoExit(f.EditDesconto);
        }
        f.IncluiItem();
    }

    std::function<void(const TReportDocument &)> mostra_ = TDMImpressao::MostraRelatorio;
};
