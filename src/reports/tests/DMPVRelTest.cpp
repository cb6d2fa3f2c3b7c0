// The three chained levels of the sales-order report module: orders, their storage addresses
// and the items at each address, with only the items loaded on a loading.
#include "reports/tests/GerencialTestSupport.h"

#include "reports/DMPVRel.h"

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportCanvas.h"

namespace {

using DMPVRelTest = GerencialTest;

// The levels below the current order: each address with the products stored there, as
// "address: product product".
QStringList EnderecosEItens(TDMPVRel &dm)
{
    QStringList linhas;
    if (!dm.QPVEnd->Active())
        return linhas;
    for (dm.QPVEnd->First(); !dm.QPVEnd->Eof(); dm.QPVEnd->Next()) {
        QString linha =
            dm.QPVEnd->FieldByName(QStringLiteral("estend")).AsString() + QStringLiteral(":");
        for (dm.QPviAux->First(); !dm.QPviAux->Eof(); dm.QPviAux->Next())
            linha += QStringLiteral(" ") +
                     dm.QPviAux->FieldByName(QStringLiteral("pviprocod")).AsString();
        linhas << linha;
    }
    return linhas;
}

TEST_F(DMPVRelTest, DeclaracaoSemLinhasNaoAbreOsNiveis)
{
    TDMPVRel dm;
    EXPECT_TRUE(dm.QPVAux->SQL().Text().trimmed().endsWith(QStringLiteral("limit 0")));
    dm.QPVAux->Params().Items(0).SetAsString(QStringLiteral("{76001,76002}"));
    dm.QPVAux->Open();
    EXPECT_TRUE(dm.QPVAux->IsEmpty());
    EXPECT_FALSE(dm.QPVEnd->Active());
    EXPECT_FALSE(dm.QPviAux->Active());
    const TDataSetsRave conexoes = dm.ConexoesRave();
    EXPECT_EQ(conexoes.value(QStringLiteral("RvQPvAux")), dm.QPVAux);
    EXPECT_EQ(conexoes.value(QStringLiteral("RvQCPVEnd")), dm.QPVEnd);
    EXPECT_EQ(conexoes.value(QStringLiteral("RvQPviAux")), dm.QPviAux);
}

// Two orders at once: the chain walks each one's addresses (empty text for items stored
// nowhere, matched by the items through the same text); items not loaded never appear; an
// order with nothing loaded has no address, and its levels keep the previous order's rows.
TEST_F(DMPVRelTest, CadeiaDeDoisPedidos)
{
    TDMPVRel dm;
    dm.AbrirPedidos({PedidoEnderecos, PedidoSemEndereco});
    ASSERT_EQ(dm.QPVAux->RecordCount(), 2);
    EXPECT_EQ(dm.QPVAux->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("CLIENTE ALFA"));
    EXPECT_EQ(dm.QPVAux->FieldByName(QStringLiteral("ppdes")).AsString(),
              QStringLiteral("A VISTA G"));
    EXPECT_EQ(dm.QPVAux->FieldByName(QStringLiteral("locdes")).AsString(),
              QStringLiteral("CENTRO"));
    EXPECT_EQ(
        dm.QPVAux->FieldByName(QStringLiteral("vendedor")).AsString(),
        RetornaValorSQL(QStringLiteral("select parfan from par where parcod = 7110")).AsString());

    QMap<int, QStringList> porPedido;
    for (dm.QPVAux->First(); !dm.QPVAux->Eof(); dm.QPVAux->Next())
        porPedido[dm.QPVAux->FieldByName(QStringLiteral("pvcod")).AsInteger()] =
            EnderecosEItens(dm);
    EXPECT_EQ(porPedido.value(PedidoEnderecos),
              (QStringList{QStringLiteral(": 7603"), QStringLiteral("A-01: 7601"),
                           QStringLiteral("B-02: 7602")}));
    EXPECT_EQ(porPedido.value(PedidoSemEndereco), (QStringList{QStringLiteral(": 7603 7604")}));

    dm.AbrirPedidos({PedidoEnderecos});
    dm.QPVEnd->Last();
    dm.QPviAux->First();
    EXPECT_DOUBLE_EQ(dm.QPviAux->FieldByName(QStringLiteral("pviqtdeatecar")).AsFloat(), 3);
    EXPECT_EQ(dm.QPviAux->FieldByName(QStringLiteral("descricao")).AsString(),
              QStringLiteral("FEIJAO G MARCA G PACOTE G"));

    dm.AbrirPedidos({PedidoNaoCarregado});
    ASSERT_EQ(dm.QPVAux->RecordCount(), 1);
    EXPECT_TRUE(dm.QPVEnd->IsEmpty());
}

// A stored project reading the items' connection prints them.
TEST_F(DMPVRelTest, ProjetoLeOsItens)
{
    TDMPVRel dm;
    TDMImpressao impressao;
    TDMImpressao::RegistrarProjetoRave(
        QStringLiteral("PedidoEndereco.rav"), [](TReportCanvas &canvas, const TParametrosRave &p) {
            double y = 2;
            const auto linhas =
                LinhasDataSetRave(p.DataSet(QStringLiteral("RvQPviAux")),
                                  {QStringLiteral("pviprodes"), QStringLiteral("pviqtdeatecar")});
            QStringList celulas;
            while (linhas(celulas)) {
                canvas.PrintLeft(2, y, celulas.join(QStringLiteral(" ")));
                y += 0.6;
            }
        });
    dm.AbrirPedidos({PedidoSemEndereco});
    const TReportDocument doc =
        impressao.GeraProjetoRave(QStringLiteral("PedidoEndereco.rav"), {}, {}, dm.ConexoesRave());
    QStringList textos;
    for (int pagina = 0; pagina < doc.PageCount(); ++pagina)
        for (const TReportItem &item : doc.Page(pagina))
            textos << doc.ItemText(item, pagina);
    const QString texto = textos.join(QStringLiteral("\n"));
    EXPECT_TRUE(texto.contains(QStringLiteral("OLEO G"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("SAL G"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("ARROZ G"))) << texto.toStdString();
}

} // namespace
