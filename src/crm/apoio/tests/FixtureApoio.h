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

#include "core/data/ConsultaSQL.h"

#include <QCoreApplication>
#include <initializer_list>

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

// The order entry's tests: the telesales operation, a commission rule for every stocked product,
// 500 of each product in stock, no representative's product list and no promotion, then the
// test's own statements and the company's order series; the orders' marks released after.
class PedidoApoioTelaTest : public TelaApoioTest
{
protected:
    static void PreparaPedidos(std::initializer_list<const char *> proprios)
    {
        for (const char *sql : {
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) "
                 "values (213, 'VENDA TELE', 'S', 'VE', 'G', 'A') on conflict do nothing",
                 "insert into ce (cecod, cedes, cesigla) values (1, 'GERAL', 'G') on conflict do "
                 "nothing",
                 "insert into crce (crceempparcod, crcecrcod, crcececod, crceperccom) select 1, "
                 "1, 1, 2 where not exists (select 1 from crce where crceempparcod = 1 and "
                 "crcecrcod = 1 and crcececod = 1)",
                 "update est set estcecod = 1, estgtcode = 1, estgtcodi = 1, estqtde = 500, "
                 "estqtderes = 0, estqtdebloq = 0, estqtdepend = 0, estqtdediverg = 0",
                 "delete from rcapro",
                 "delete from promocao",
             })
            ExecutaSQL(QString::fromUtf8(sql));
        for (const char *sql : proprios)
            ExecutaSQL(QString::fromUtf8(sql));
        if (!ExisteRegistroSQL(
                QStringLiteral("select 1 from pg_sequences where sequencename = 'seq_pv1'")))
            ExecutaSQL(QStringLiteral("select f_criar_series_empresa(1)"));
    }

    void TearDown() override
    {
        ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 0"));
        TelaApoioTest::TearDown();
    }
};
