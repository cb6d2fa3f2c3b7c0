// The companion report reader: an address read into its report and pairs, and the reports
// registered for it drawn in the preview with their registration's translation, any other
// address going to the browser.
#include "core/printing/RelatorioLeitor.h"

#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioJasper.h"
#include "platform/system/Processes.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(RelatorioLeitor, EnderecosLidos)
{
    const struct
    {
        const char *endereco;
        bool nomeia;
        const char *relatorio;
        QStringList pecas;
    } casos[] = {
        {"http://10.0.0.9:8080/leitor?relatorio=ov_venda_acumulada&P_EMP=7100&P_DTDE=01%2F12%"
         "2F2026&P_SUP=",
         true,
         "ov_venda_acumulada",
         {"P_EMP=7100", "P_DTDE=01/12/2026", "P_SUP="}},
        // The report's pair anywhere; the others keep their order.
        {"http://h/l?P_A=1&relatorio=ov_x&P_B=2", true, "ov_x", {"P_A=1", "P_B=2"}},
        // Values decoded whole: accents, "&", "=" and "%" inside a value.
        {"http://h/l?relatorio=ov_x&P_NOME=Jo%C3%A3o%20%26%20Maria%3D100%25",
         true,
         "ov_x",
         {"P_NOME=João & Maria=100%"}},
        // Spaces around the address and the name.
        {"  http://h/l?relatorio=%20ov_x%20&P_A=1 ", true, "ov_x", {"P_A=1"}},
        // No report named: nothing for the reader.
        {"http://h/l?P_A=1", false, "", {"P_A=1"}},
        {"http://h/l?relatorio=&P_A=1", false, "", {"P_A=1"}},
        {"http://h/l?relatorio=ov_x&P_A=%zz", false, "", {}},
        {"", false, "", {}},
    };
    for (const auto &c : casos) {
        QString relatorio = QStringLiteral("antes");
        QStringList pecas{QStringLiteral("antes=1")};
        EXPECT_EQ(LeEnderecoLeitor(QString::fromUtf8(c.endereco), relatorio, pecas), c.nomeia)
            << c.endereco;
        EXPECT_EQ(relatorio, QString::fromUtf8(c.relatorio)) << c.endereco;
        EXPECT_EQ(pecas, c.pecas) << c.endereco;
    }
}

// A report that keeps the pairs of each request it draws.
class TRelatorioGravado : public TRelatorioPrograma
{
public:
    TReportDocument Documento(const TParametrosRelatorio &parametros) const override
    {
        Pedidos << QStringList{parametros.Relatorio(), parametros.Bruto(QStringLiteral("P_APR")),
                               parametros.Bruto(QStringLiteral("P_DTDE"))};
        return TReportDocument();
    }
    void Planilha(const TParametrosRelatorio &, const QString &) const override {}

    mutable QList<QStringList> Pedidos;
};

// A name registered for the reader (as the report registry writes names) is drawn in the preview
// with the pairs its translation gives; taken out again, its address goes to the browser.
TEST(RelatorioLeitor, RegistradoDesenhaComATraducao)
{
    const QString nome = QStringLiteral("ov_teste_leitor");
    auto projeto = std::make_shared<TRelatorioGravado>();
    RegistrarRelatorioLeitor(
        QStringLiteral("relatorios/OV_Teste_Leitor.jasper"), projeto, [](const QStringList &pecas) {
            QStringList traduzidas = pecas;
            traduzidas.replaceInStrings(QStringLiteral("P_APR=14"), QStringLiteral("P_APR=15"));
            return traduzidas;
        });
    EXPECT_TRUE(RelatorioLeitorRegistrado(QStringLiteral(" OV_TESTE_LEITOR ")));
    EXPECT_TRUE(RelatoriosLeitorRegistrados().contains(nome));

    QList<QUrl> abertos;
    const TUrlOpener anterior = SetUrlOpener([&abertos](const QUrl &url) {
        abertos << url;
        return true;
    });
    int mostrados = 0;
    const auto mostraAnterior = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&mostrados](const TReportDocument &) { ++mostrados; };

    const QString endereco =
        QStringLiteral("http://h/l?relatorio=OV_TESTE_LEITOR&P_APR=14&P_DTDE=01%2F12%2F2026");
    EXPECT_TRUE(AbreLeitorRelatorio(endereco));
    EXPECT_EQ(mostrados, 1);
    EXPECT_EQ(projeto->Pedidos,
              (QList<QStringList>{{nome, QStringLiteral("15"), QStringLiteral("01/12/2026")}}));
    EXPECT_TRUE(abertos.isEmpty());
    EXPECT_FALSE(DesenhaRelatorioLeitor(QStringLiteral("ov_fora_do_leitor"), {}));

    RegistrarRelatorioLeitor(nome, nullptr);
    EXPECT_FALSE(RelatorioLeitorRegistrado(nome));
    EXPECT_TRUE(AbreLeitorRelatorio(endereco));
    EXPECT_EQ(mostrados, 1);
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos.first().toString(), endereco);

    TDMImpressao::MostraRelatorio = mostraAnterior;
    SetUrlOpener(anterior);
}

} // namespace
