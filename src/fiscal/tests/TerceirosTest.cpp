// The parties export "Terceiros.txt": the company's month as a golden (our validator on it and on
// hand-broken copies), the layout's rules read back by position, and the screen (the file on the
// desktop opened once, the messages, the help address).
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "fiscal/exports/FormExportaTerceiros.h"
#include "fiscal/exports/GeradorTerceiros.h"
#include "fiscal/exports/ValidadorTerceiros.h"
#include "fiscal/tests/AmbientesTestSupport.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/ToolBar.h"
#include "shell/ConexaoDados.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

namespace {

// On top of the month: countries of the states, the SP client's delivery address and billing
// municipality in Rio de Janeiro, the person's birth date and identity card.
void MontaTerceiros()
{
    static bool montado = false;
    if (montado)
        return;
    ExecutaSQL(QStringLiteral("update uf set ufpaiscod = 1 where ufsigla in ('SP', 'RJ', 'MG', "
                              "'PR', 'SC', 'DF')"));
    ExecutaSQL(QStringLiteral("update par set parrua = 'RUA DO CADASTRO 1', parcep = '01000-000', "
                              "parbai = 'SE', parfan = 'BOA VISTA', paremail = "
                              "'compras@boavista.com.br', parwww = 'www.boavista.com.br', parfone "
                              "= '1130000000' where parcod = :0"),
               Variant(TFixtureFiscal::ClienteSP));
    ExecutaSQL(QStringLiteral("update cli set cliruaent = 'RUA DA ENTREGA 10', clicepent = "
                              "'70.000-000', clibaient = 'CENTRO', clifoneent = '1133334444', "
                              "clifaxent = '1133335555', climuncodcob = 3304557 where cliparcod = "
                              ":0"),
               Variant(TFixtureFiscal::ClienteSP));
    ExecutaSQL(QStringLiteral("update par set paranonasc = 1980, parmesnasc = 3, pardianasc = 7, "
                              "parierg = 'MG-12.345.678' where parcod = :0"),
               Variant(TFixtureFiscal::ClienteCPF));
    ExecutaSQL(QStringLiteral("update cli set climuncodcob = 3550308 where cliparcod = :0"),
               Variant(TFixtureFiscal::ClienteCPF));
    montado = true;
}

QList<QByteArray> LinhasTerceiros(const QByteArray &bytes)
{
    QList<QByteArray> linhas;
    for (QByteArray l : bytes.split('\n'))
        if (l.endsWith('\r'))
            linhas << l.chopped(1);
    return linhas;
}

// Positions `de` to `ate` (from 1) of the line.
QString Posicoes(const QByteArray &linha, int de, int ate)
{
    return FromWindows1252(linha.mid(de - 1, ate - de + 1));
}

class TerceirosTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        MontaMesesAmbientes();
        MontaTerceiros();
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        DefineEmpresaSessao(TFixtureFiscal::Empresa);
        ASSERT_TRUE(pasta_.isValid());
    }

    QByteArray GeraMes()
    {
        const QString caminho = pasta_.filePath(QStringLiteral("Terceiros.txt"));
        TGeradorTerceiros::GeraArquivo(TFixtureFiscal::InicioMes(), TFixtureFiscal::FimMes(),
                                       caminho);
        return LeArquivoAmbiente(caminho);
    }

    // The line of the invoice whose party's name begins with `nome`.
    static QByteArray LinhaDe(const QList<QByteArray> &linhas, const char *nome)
    {
        for (const QByteArray &l : linhas)
            if (Posicoes(l, 26, 85).startsWith(QString::fromUtf8(nome)))
                return l;
        return QByteArray();
    }

    QTemporaryDir pasta_;
};

} // namespace

// The company's month: one line per sales or purchase invoice of species "NF" (not the client's
// return, the adjustment, April's, the work copy or the other company's), in invoice order.
TEST_F(TerceirosTest, GoldenDoMes)
{
    const QByteArray bytes = GeraMes();
    EXPECT_EQ(ComparaComGoldenTexto(bytes, ArquivoGoldenTexto(QStringLiteral("src/fiscal/tests"),
                                                              QStringLiteral("terceiros"),
                                                              QStringLiteral("mes")))
                  .toStdString(),
              "");
    EXPECT_EQ(TValidadorTerceiros().Valida(bytes).toStdString(), "");
    const QList<QByteArray> linhas = LinhasTerceiros(bytes);
    // 1234567, 88, 4321, 1300 (the last day at 23:59) and the five exits, the cancelled one too.
    EXPECT_EQ(linhas.size(), 9);
    for (const QByteArray &l : linhas)
        EXPECT_EQ(l.size(), 613);
}

// The layout's rules read back by position.
TEST_F(TerceirosTest, RegrasDasLinhas)
{
    const QList<QByteArray> linhas = LinhasTerceiros(GeraMes());
    const QByteArray cliente = LinhaDe(linhas, "MERCADO BOA VISTA");
    const QByteArray pessoa = LinhaDe(linhas, "JOSÉ DA SILVA");
    const QByteArray fornecedor = LinhaDe(linhas, "AÇÚCAR & CAFÉ");
    const QByteArray semEntrega = LinhaDe(linhas, "EMPORIO MINEIRO");
    const struct
    {
        const char *caso;
        const QByteArray &linha;
        int de, ate;
        const char *esperado;
    } casos[] = {
        {"tipo", cliente, 1, 10, "TRC       "},
        {"CPF: pessoa física", pessoa, 11, 25, "112345678909   "},
        {"CPF: RG", pessoa, 475, 492, "MG-12.345.678     "},
        {"CPF: nascimento sem zeros", pessoa, 277, 284, "198037  "},
        {"CNPJ: pessoa jurídica", cliente, 11, 25, "011222333000181"},
        {"CNPJ: sem RG", fornecedor, 475, 492, "                  "},
        {"sem nascimento", cliente, 277, 284, "        "},
        {"cliente: rua de entrega", cliente, 116, 135, "RUA DA ENTREGA 10   "},
        {"cliente: CEP de entrega", cliente, 206, 214, "70000-000"},
        {"cliente: bairro de entrega", cliente, 215, 222, "CENTRO  "},
        {"cliente: município de cobrança", cliente, 245, 276, "Rio de Janeiro                RJ"},
        {"cliente: telefone de entrega", cliente, 290, 299, "1133334444"},
        {"cliente: IBGE de cobrança", cliente, 604, 613, "3304557   "},
        {"cliente: país do município", cliente, 508, 517, "01   1058 "},
        {"cliente: fantasia e site", cliente, 86, 95, "BOA VISTA "},
        {"CEP vazio", semEntrega, 206, 214, "00000-000"},
        {"não cliente: município próprio", fornecedor, 275, 276, "PR"},
        {"não cliente: inscrição própria", fornecedor, 425, 431, "ISENTO "},
    };
    for (const auto &c : casos) {
        ASSERT_FALSE(c.linha.isEmpty()) << c.caso;
        EXPECT_EQ(Posicoes(c.linha, c.de, c.ate), QString::fromUtf8(c.esperado)) << c.caso;
    }
    // One line per invoice: the client's two of the company (the cancelled one too), not the
    // other company's.
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), cliente), 2);
}

// Our validator on hand-broken copies of a good line.
TEST_F(TerceirosTest, ValidadorRecusaCopiasQuebradas)
{
    const QByteArray bom = LinhasTerceiros(GeraMes()).first() + "\r\n";
    ASSERT_EQ(TValidadorTerceiros().Valida(bom).toStdString(), "");
    const struct
    {
        int posicao;
        const char *bytes;
        const char *achado;
    } casos[] = {{1, "TRX", "tipo de registro"},
                 {11, "2", "personalidade"},
                 {206, "7000-0000", "CEP"},
                 {508, "1", "fixo"},
                 {604, "0123456   ", "município IBGE"},
                 {5, "X", "brancos"},
                 {277, " 198037 ", "nascimento"}};
    for (const auto &c : casos) {
        QByteArray ruim = bom;
        ruim.replace(c.posicao - 1, qsizetype(strlen(c.bytes)), c.bytes);
        EXPECT_TRUE(TValidadorTerceiros().Valida(ruim).contains(QString::fromUtf8(c.achado)))
            << c.achado << ": " << TValidadorTerceiros().Valida(ruim).toStdString();
    }
    EXPECT_FALSE(TValidadorTerceiros().Valida(bom.chopped(3) + "\r\n").isEmpty());
}

// The screen: the file on the desktop, opened once, and the success message with its path; a
// failure says so and leaves the earlier file; the help address; the screen pictured.
TEST_F(TerceirosTest, TelaGeraAbreEAjuda)
{
    TAreaDeTrabalhoTeste desktop;
    TAbridorGravado abridor;
    auto *f = CreateForm<TFormExportaTerceiros>();
    f->show();
    EXPECT_EQ(f->Caption(), QStringLiteral("Ambiente Contábil"));
    f->dtpi->SetDate(TFixtureFiscal::InicioMes());
    f->dtpf->SetDate(TFixtureFiscal::FimMes());
    const QString caminho = desktop.Arquivo(QStringLiteral("Terceiros.txt"));
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso em ") +
                       QDir::toNativeSeparators(caminho),
                   MENS_INFORMACAO);
    f->bbSelQui->click();
    EXPECT_EQ(abridor.Abertos, QStringList({caminho}));
    EXPECT_EQ(LeArquivoAmbiente(caminho), GeraMes());

    // A period without invoices: an empty file, opened, and the success message.
    f->dtpi->SetDate(QDate(2023, 1, 1));
    f->dtpf->SetDate(QDate(2023, 1, 31));
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso em ") +
                       QDir::toNativeSeparators(caminho),
                   MENS_INFORMACAO);
    f->bbSelQui->click();
    EXPECT_TRUE(QFile::exists(caminho));
    EXPECT_TRUE(LeArquivoAmbiente(caminho).isEmpty());
    EXPECT_EQ(abridor.Abertos, QStringList({caminho, caminho}));

    f->dtpi->SetDate(TFixtureFiscal::InicioMes());
    f->dtpf->SetDate(TFixtureFiscal::FimMes());
    GravaArquivoAmbiente(caminho, "anterior\r\n");
    const QByteArray anterior = LeArquivoAmbiente(caminho);
    ExecutaSQL(QStringLiteral("alter table pais rename to pais_fora"));
    EsperaMensagem(QStringLiteral("Ocorreu erro na geração do arquivo."));
    f->bbSelQui->click();
    ExecutaSQL(QStringLiteral("alter table pais_fora rename to pais"));
    EXPECT_EQ(LeArquivoAmbiente(caminho), anterior);
    EXPECT_EQ(abridor.Abertos.size(), 2);

    QTemporaryDir programa;
    qputenv("ORVALEK_HOME", programa.path().toUtf8());
    GravaArquivoAmbiente(programa.filePath(QStringLiteral("aliases.ini")),
                         "[Orvalek]\nDatabase=orvalek\nServername=servidor.local\nUID=u\n"
                         "Password=p\n");
    DescartaDadosConexao();
    ExecutaSQL(QStringLiteral("update conf set confwebporta = '8080' where confempparcod = :0"),
               Variant(TFixtureFiscal::Empresa));
    EXPECT_EQ(TFormExportaTerceiros::EnderecoAjuda(),
              QStringLiteral("servidor.local:8080/help/ambiente_contabil.php"));
    ExecutaSQL(QStringLiteral("update conf set confwebporta = null where confempparcod = :0"),
               Variant(TFixtureFiscal::Empresa));
    EXPECT_EQ(TFormExportaTerceiros::EnderecoAjuda(),
              QStringLiteral("servidor.local/help/ambiente_contabil.php"));
    f->tbAjuda->click();
    EXPECT_EQ(abridor.Abertos.size(), 3);
    DescartaDadosConexao();
    QApplication::processEvents();
    EXPECT_TRUE(f->grab().save(QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("FormExportaTerceiros.png"))));
    QPointer<TFormExportaTerceiros> tela(f);
    f->tbSair->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tela.isNull());
}
