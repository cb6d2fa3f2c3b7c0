// The sales order as text ("PEDIDO_VENDA") over orders of the demo company: the goldens of both
// layouts on a printer and in "Pedido.txt", the page break after 28 items, the choice of the
// layout by key, and the desk order screen's own request through the print manager.
#include "core/tests/FormsTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "platform/print/TRawPrinter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "printing/RegistroImpressao.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "printing/manager/FormGerImpr.h"
#include "printing/manager/RotinasTextoGerImpr.h"
#include "printing/orders/ImpressaoPedidoVenda.h"
#include "printing/tests/DadosDemoImpressao.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Orders of company 1 for client 9841 (locality 2, delivery city São Paulo): 8201 with 29
// items, 8202 with 28, 8203 with two items of which the second's packaging description pushes
// its line; 8204 belongs to company 9842.
const char *const DadosPedidoVenda[] = {
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) "
    "values (9921, 'VENDA DE MERCADORIA', 'S', 'VE', 'C', 'A', 'NF')",
    "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parsit, parmuncod, "
    "parpaiscod) values (9841, 'MERCEARIA BOA VISTA LTDA', 'BOA VISTA', '11444777000161', "
    "'110042490114', 'A', 3550308, 1)",
    "insert into par (parcod, pardes, parsit) values (9842, 'FILIAL NORTE', 'A')",
    "insert into emp (empparcod, empsta) values (9842, 'F')",
    "insert into cli (cliparcod, clista, cliparcodm, clibloq, cliloccod, climuncodent) values "
    "(9841, 'M', 9841, 'N', 2, 3550308)",
    "insert into pv (pvempparcod, pvcod, pvcliparcod, pvrcaparcod, pvtccod, pvplpgcod, "
    "pvopnfcod, pvsta, pvcadhorario, pvobsped, pvvltotal, pvvltotalate) select e, c, 9841, 22, "
    "2, 2, 9921, 'AB', timestamp '2025-03-04 10:20:00', 'ENTREGAR PELA MANHA', t, a from "
    "(values (1, 8201, 5220, 5040), (1, 8202, 5040, 5040), (1, 8203, 1234.5, 0), "
    "(9842, 8204, 10, 0)) as v(e, c, t, a)",
    "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvedes, "
    "pviuveun, pvivlven, pviqtde, pviqtdeate, pvivltotal) select 1, o.pv, s, 9101 + s % 3, "
    "9101 + s % 3, 'FARDO', 'FD', 180, 1, case when s = 29 then 0 else 1 end, 180 from (values "
    "(8201, 29), (8202, 28)) as o(pv, n), generate_series(1, o.n) s",
    "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvedes, "
    "pviuveun, pvivlven, pviqtde, pviqtdeate, pvivltotal) values "
    "(1, 8203, 1, 9105, 9105, 'CAIXA 20X500G', 'CX', 1234.5, 1.5, 0, 1851.75), "
    "(1, 8203, 2, 9101, 9101, 'FARDO 6X5KG EM PALETE COM FILME E CANTONEIRAS DE PAPELAO', 'FD', "
    "179.9, 2, 0, 359.8), (9842, 8204, 1, 9101, 9101, 'FARDO', 'FD', 10, 1, 0, 10)",
};

class PedidoVendaTest : public FormsTest
{
protected:
    static void SetUpTestSuite()
    {
        PreparaDemoImpressao("select 1 from pv where pvcod = 8201", DadosPedidoVenda);
    }

    void SetUp() override
    {
        FormsTest::SetUp();
        DefineEmpresaSessao(1);
        ASSERT_TRUE(portas_.isValid());
        TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), Porta()}});
        RegistrarTelasImpressao();
    }

    void TearDown() override
    {
        RegistrarGerenciadorImpressao(nullptr);
        ReiniciaRotinasTextoGerImpr();
        TRawPrinter::SetPortMap({});
        FormsTest::TearDown();
    }

    QString Porta() const { return portas_.filePath(QStringLiteral("lpt1.prn")); }
    static QString Arquivo()
    {
        return TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Pedido.txt"));
    }
    static QByteArray Le(const QString &caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QByteArray Imprime(int pedido, bool impressora, bool referencia)
    {
        QFile::remove(Arquivo());
        QFile::remove(Porta());
        EXPECT_TRUE(ImprimePedidoVendaEm(
            impressora ? QStringLiteral("LPT1") : TImpressaoMatricial::DestinoArquivo,
            QStringLiteral(" and P_PVCOD = ") + QString::number(pedido) + QLatin1Char(' '),
            referencia));
        return Le(impressora ? Porta() : Arquivo());
    }

    // The printer dialog answered with "Imprimir em Arquivo".
    void RespondeArquivo()
    {
        dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &form) {
            auto &f = dynamic_cast<TFormImpressoras &>(form);
            f.CheckArq->SetChecked(true);
            f.Button2->Click();
            return mrNone;
        });
    }

    TRelogioServidorFixo relogio_{QDateTime(QDate(2025, 3, 5), QTime(14, 30, 0))};
    TAreaDeTrabalhoTeste area_;
    TAbridorGravado abridor_;
    QTemporaryDir portas_;
};

// 29 items in both outputs (the 29th under a repeated header; FF CR LF on the printer only, the
// set-up bytes first) and layout 2's "Ref." column with a description that pushes its line,
// against their goldens; the dated place is the company's city and the pinned day.
TEST_F(PedidoVendaTest, PedidosConferemComGolden)
{
    const QByteArray setup =
        QByteArray("\x1b\x78\x00\x1b\x4d\x1b\x0f\x1b\x32\x1b\x4f\x1b\x2b\x42", 14);
    struct TCaso
    {
        int pedido;
        bool impressora, referencia;
        const char *nome;
    };
    const TCaso casos[] = {{8201, true, false, "8201-lay1-porta"},
                           {8201, false, false, "8201-lay1-arquivo"},
                           {8203, true, true, "8203-lay2-porta"},
                           {8203, false, true, "8203-lay2-arquivo"}};
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QByteArray dados = Imprime(caso.pedido, caso.impressora, caso.referencia);
        EXPECT_EQ(
            ComparaComGoldenTexto(dados, ArquivoGoldenTexto(QStringLiteral("src/printing/tests"),
                                                            QStringLiteral("pedido"),
                                                            QString::fromLatin1(caso.nome))),
            QString());
        EXPECT_EQ(dados.startsWith(setup), caso.impressora);
        if (!caso.impressora) {
            for (const char c : {'\x0c', '\x1b'})
                EXPECT_FALSE(dados.contains(c)) << int(c);
        }
        const TLeitorSaidaTexto leitor(dados);
        EXPECT_TRUE(leitor.Linha(1, 1).endsWith(QStringLiteral(", 05 de março de 2025")))
            << leitor.Linha(1, 1).toStdString();
    }
    EXPECT_EQ(abridor_.Abertos, QStringList(2, Arquivo()));
}

// 28 items fill one page; the 29th starts the header again (after FF CR LF on a printer,
// directly in the file) and is its first item. Layout 2 titles "Ref." and gives the description
// 45 characters; a longer description pushes the rest of its line.
TEST_F(PedidoVendaTest, PaginasEColunasDosLayouts)
{
    for (const bool impressora : {true, false}) {
        SCOPED_TRACE(impressora ? "porta" : "arquivo");
        const QString uma = QString::fromLatin1(Imprime(8202, impressora, false));
        EXPECT_EQ(uma.count(QStringLiteral("Pedido de Venda")), 1);
        EXPECT_FALSE(uma.contains(QChar(12)));
        EXPECT_EQ(uma.count(QStringLiteral("\r\n")), 13 + 28 + 3);

        const QString duas = QString::fromLatin1(Imprime(8201, impressora, false));
        EXPECT_EQ(duas.count(QStringLiteral("Pedido de Venda")), 2);
        const QString quebra = impressora ? QStringLiteral("\x0c\r\nPedido de Venda")
                                          : QStringLiteral("\r\nPedido de Venda");
        const qsizetype segunda = duas.indexOf(quebra, 1);
        ASSERT_GT(segunda, 0);
        EXPECT_EQ(duas.count(QChar(12)), impressora ? 1 : 0);
        // The piece before the header is the form feed (printer) or empty (file).
        const QStringList pagina2 = duas.mid(segunda).split(QStringLiteral("\r\n")).mid(1);
        ASSERT_GT(pagina2.size(), 13);
        EXPECT_TRUE(pagina2.at(13).startsWith(QStringLiteral("9103      OLEO DE SOJA 900ML FARDO")))
            << pagina2.at(13).toStdString();
        EXPECT_EQ(pagina2.at(14), QString(135, QLatin1Char('-')));
    }

    const TLeitorSaidaTexto leitor(Imprime(8203, false, true));
    EXPECT_EQ(leitor.Linha(1, 12),
              QStringLiteral("Código    Ref.      Descrição") + QString(36, QLatin1Char(' ')) +
                  QStringLiteral("Unid.     Valor Unitário      Qtde") +
                  QString(11, QLatin1Char(' ')) + QStringLiteral("Qtde Ate.      Valor Total") +
                  QString(19, QLatin1Char(' ')));
    EXPECT_TRUE(leitor.Linha(1, 15).startsWith(
        QStringLiteral("9101      AR5       ARROZ TIPO 1 5KG FARDO 6X5KG EM PALETE COM FILME E "
                       "CANTONEIRAS DE PAPELAOFD        179,90")))
        << leitor.Linha(1, 15).toStdString();
}

// The print manager's routine: "lay0002" prints layout 2, "LAY0002" and any other key layout
// 1; a cancelled printer choice prints nothing; an order of another company is not printed.
TEST_F(PedidoVendaTest, RotinaDoGerenciadorEscolheOLayout)
{
    const TRotinaTextoGerImpr *rotina = RotinaTextoGerImpr(QStringLiteral("PEDIDO_VENDA"));
    ASSERT_TRUE(rotina && rotina->Imprime);
    const QString condicao = QStringLiteral(" and P_PVCOD = 8203 ");

    QFile::remove(Arquivo());
    dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &) { return mrCancel; });
    rotina->Imprime(QStringLiteral("lay0002"), condicao);
    EXPECT_FALSE(QFile::exists(Arquivo()));

    const struct
    {
        const char *chave;
        bool referencia;
    } casos[] = {{"lay0002", true}, {"LAY0002", false}, {"lay0001", false}, {"", false}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.chave);
        QFile::remove(Arquivo());
        RespondeArquivo();
        rotina->Imprime(QString::fromLatin1(caso.chave), condicao);
        const TLeitorSaidaTexto leitor(Le(Arquivo()));
        EXPECT_TRUE(leitor.Linha(1, 3).startsWith(QStringLiteral("Pedido:   8203")));
        EXPECT_EQ(leitor.Linha(1, 12).startsWith(QStringLiteral("Código    Ref.")),
                  caso.referencia);
    }

    QFile::remove(Arquivo());
    RespondeArquivo();
    RespondeMensagem(dialogs, QStringLiteral("Não existe nada a ser impresso."), mrOk);
    rotina->Imprime(QStringLiteral("lay0001"), QStringLiteral(" and P_PVCOD = 8204 "));
    EXPECT_FALSE(QFile::exists(Arquivo()));
}

// The desk order screen's request ("Impr.&Ped": P_PVCOD, P_USU, P_EMP) through the print
// manager with its preselected layout prints the order; the user and company pairs filter
// nothing of their own.
TEST_F(PedidoVendaTest, PedidoDaTelaDeVendasImprime)
{
    QFile::remove(Arquivo());
    dialogs.AnswerForm(QStringLiteral("TFormGerImpr"), [this](TForm &form) {
        auto &d = dynamic_cast<TFormGerImpr &>(form);
        RespondeArquivo();
        d.BtnImprimir->Click();
        return d.ModalResult() == mrNone ? mrCancel : d.ModalResult();
    });
    EXPECT_TRUE(AbreGerenciadorImpressao(QStringLiteral("PEDIDO_VENDA"),
                                         QStringLiteral("P_PVCOD=8203&P_USU=") +
                                             QString::number(Sessao.CodigoUsuario) +
                                             QStringLiteral("&P_EMP=1")));
    const TLeitorSaidaTexto leitor(Le(Arquivo()));
    EXPECT_TRUE(leitor.Linha(1, 3).startsWith(QStringLiteral("Pedido:   8203")));
    EXPECT_TRUE(leitor.Linha(1, 4).contains(QStringLiteral("Forma Pag.:   2 ")));
    EXPECT_TRUE(
        leitor.Linha(1, 6).startsWith(QStringLiteral("Cliente:  9841 - MERCEARIA BOA VISTA")));
    EXPECT_EQ(leitor.Linha(1, 10).trimmed(),
              QStringLiteral("Observação do Pedido: ENTREGAR PELA MANHA"));
    EXPECT_TRUE(leitor.Linha(1, 12).startsWith(QStringLiteral("Código    Descrição")));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
