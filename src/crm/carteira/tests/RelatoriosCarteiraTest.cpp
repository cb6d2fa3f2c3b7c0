/*
 * Renders two client listings to files and checks the text read back from them. The PDF is read
 * through PdfProbe and the workbook through LeXLSX, so the assertions see the finished output and
 * not the document object. Names and codes come from the fixture's rows, while the longest delay
 * and the number of clients are queried from the same database as the test runs.
 */
#include "core/printing/DMImpressao.h"
#include "core/printing/ListagemRelatorio.h"
#include "crm/carteira/FrmExportCart.h"
#include "crm/carteira/RelatorioClienteAnalitico.h"
#include "crm/carteira/tests/FixtureCarteira.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/PlanilhaLida.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

class RelatoriosCarteiraTest : public CarteiraTest
{
protected:
    // Removed with its contents when the fixture object is destroyed, so a test finds no output
    // left by another.
    QTemporaryDir pasta;
};

} // namespace

// The analytic sheet of clients 20 and 21 as PDF: each client's group with the lines the
// fixture's statements give; the workbook holds the same cells.
TEST_F(RelatoriosCarteiraTest, ListaClienteAnaliticoPdfEPlanilha)
{
    const auto listagem = ListagemClienteAnalitico();
    // The list has a leading 0 before the codes, the same form the screen sends for marked
    // clients, as in "0,23,24".
    const TParametrosRelatorio p(QStringLiteral("ov_lista_cliente_analitico"),
                                 {QStringLiteral("P_CLI=0,20,21")});
    const QString pdf = pasta.filePath(QStringLiteral("analitico.pdf"));
    listagem->Documento(p).SaveToPdf(pdf);
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("crm-lista-cliente-analitico"));
    const QString texto = PdfProbe::Text(pdf).simplified();
    // The delay grows by one with each calendar day, so the database computes it. A document due
    // ten days ago gives "Maior Atraso 10".
    const QString atraso =
        RetornaValorSQL(QStringLiteral("select max(current_date - docdvenc::date) from doc where "
                                       "docdevparcod = 20 and docsta = 'AC'"))
            .AsString();
    for (const QString &esperado :
         {QStringLiteral("20 - CLIENTE UM"), QStringLiteral("21 - BETA D'OURO"),
          QStringLiteral("Vendedores Alternativos 10 - VENDEDOR UM"),
          QStringLiteral("Vendedor 11 - VENDEDOR DOIS"),
          QStringLiteral("Endereço de Cadastro RUA B - CENTRO - 20000000 - Rio de Janeiro/RJ"),
          QStringLiteral("Carteira OURO"), QStringLiteral("Última Compra 31/03/2026"),
          QStringLiteral("Maior Atraso ") + atraso, QStringLiteral("e-mail beta@x.com")})
        EXPECT_TRUE(texto.contains(esperado)) << qPrintable(esperado);
    // Client 22 is GAMA and is not in P_CLI, so its absence shows that the parameter filters.
    EXPECT_FALSE(texto.contains(QStringLiteral("GAMA")));

    const QString xlsx = pasta.filePath(QStringLiteral("analitico.xlsx"));
    listagem->Planilha(p, xlsx);
    // The rows become one compact JSON text. The quotes in the searches below make them match a
    // whole cell, not part of a longer one.
    const QString celulas =
        QString::fromUtf8(QJsonDocument(LeXLSX(xlsx).value(QStringLiteral("rows")).toArray())
                              .toJson(QJsonDocument::Compact));
    EXPECT_TRUE(celulas.contains(QStringLiteral("\"Limite de Crédito\""))) << qPrintable(celulas);
    EXPECT_TRUE(celulas.contains(QStringLiteral("\"beta@x.com\""))) << qPrintable(celulas);
}

// "Carteira.RAV": title, "Data", the list and "QtdeClientes", against the fixture's clients.
TEST_F(RelatoriosCarteiraTest, ProjetoCarteiraPdf)
{
    RegistrarProjetoCarteira();
    TSQLParametrizado sql;
    TFrmExportCart::MontaSQLLista(QString(), sql);
    auto lista = Abre(sql);
    TDMImpressao impressao;
    // Names and values pair by position. The list goes in as a raw pointer, so it must stay alive
    // during this call.
    const TReportDocument documento = impressao.GeraProjetoRave(
        ProjetoCarteira, {QStringLiteral("Data"), QStringLiteral("QtdeClientes")},
        {QStringLiteral("Lugar, 1 de abril de 2026"), QString::number(lista->RecordCount())},
        {{QStringLiteral("RvQAVCli"), lista.get()}});
    const QString pdf = pasta.filePath(QStringLiteral("carteira.pdf"));
    documento.SaveToPdf(pdf);
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("crm-carteira-rav"));
    const QString texto = PdfProbe::Text(pdf).simplified();
    EXPECT_TRUE(texto.contains(QStringLiteral("CARTEIRA DE CLIENTES")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Lugar, 1 de abril de 2026")));
    const int clientes = RetornaValorSQL(QStringLiteral("select count(*) from cli")).AsInteger();
    EXPECT_TRUE(texto.contains(QStringLiteral("Qtde de Clientes: ") + QString::number(clientes)));
    EXPECT_TRUE(texto.contains(QStringLiteral("21 BETA D'OURO 2199990000 Rio de Janeiro RJ 50 "
                                              "VENDEDOR DOIS")))
        << qPrintable(texto);
    EXPECT_TRUE(texto.contains(QStringLiteral("23 DELTA 10%_X")));
}
