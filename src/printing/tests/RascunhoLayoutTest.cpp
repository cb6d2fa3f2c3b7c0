// The draft frame over the demo company's rows: lay0001 and lay0002 against their golden bytes
// by case and output, the page break of the items, the stocking responsibility line, the
// print manager's selection and its messages, the authorization copies, and what a draft never
// does (write to the database, leave a file behind a failed port).
#include "core/tests/FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "printing/RegistroImpressao.h"
#include "printing/drafts/RascunhoLay0001.h"
#include "printing/drafts/RascunhoLayout.h"
#include "printing/drafts/RascunhoPagina66.h"
#include "printing/drafts/RascunhoTesmoral.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "printing/manager/FormGerImpr.h"
#include "printing/manager/RotinasTextoGerImpr.h"
#include "printing/tests/DadosDemoImpressao.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/SaidaTextoTeste.h"
#include "testsupport/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char *const DadosRascunho[] = {
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) "
    "values (9901, 'VENDA ENTREGA FUTURA', 'S', 'VE', 'C', 'A', 'NF')",
    "insert into par (parcod, pardes) values (9700, 'OUTRA EMPRESA')",
    "insert into emp (empparcod) values (9700)",
    "insert into car (carcod, carempparcod) values (12, 1), (13, 1), (14, 1), (15, 1), (12, 9700)",
    "insert into pv (pvempparcod, pvcod, pvrcaparcod, pvobsnf) values (1, 8001, 22, "
    "'ENTREGAR PELA MANHA.\r\nLIGAR ANTES: 11 2959-0000.')",
    "insert into pv (pvempparcod, pvcod, pvrcaparcod, pvnomecliente, pvecfcpf) values "
    "(1, 8002, 22, 'JOSE DA SILVA', '52998224725')",
    "insert into pv (pvempparcod, pvcod, pvrcaparcod, pvavalparcod) values (1, 8003, 22, 31)",
    // code, company, number, client, operation, status, loading, order
    "insert into nf (nfcod, nfempparcod, nfnum, nfserie, nfparcod, nfopnfcod, nfsta, nfcarcod, "
    "nfpvcod, nfdtemi, nfpesobruto, nfvlpro, nfvlicmsst, nfvlipi, nfvlfrete, nfvl) "
    "select v.cod, v.emp, v.num, '1', v.cli, v.op, v.sta, v.car, v.pv, '2026-12-10', "
    "1234.5, 1500.25, 12.3, 0, 35, 1547.55 from (values "
    "(95001, 1, 5001, 30, 1, 'FT', 12, 8001), (95002, 1, 5002, 31, 2, 'FT', 12, 8003), "
    "(95003, 1, 5003, 30, 1, 'FT', 13, null), (95004, 1, 5004, 30, 1, 'FT', 13, 8001), "
    "(95005, 1, 5005, 31, 1, 'FT', 12, 8002), (95006, 1, 5006, 30, 1, 'EX', 12, 8001), "
    "(95007, 9700, 5007, 30, 1, 'FT', 12, null), (-95008, 1, 5008, 30, 1, 'FT', 12, null), "
    "(95009, 1, 5009, 30, 9901, 'FT', 12, null), (95010, 1, 5010, 31, 1, 'FT', 14, null)) "
    "as v(cod, emp, num, cli, op, sta, car, pv)",
    // items: n per invoice, the demo's five products in turn
    "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
    "nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivlunit, nfivl, nfivldesc) "
    "select nfcod, g, nfempparcod, nfparcod, nfnum, nfserie, 9101 + (g - 1) % 5, "
    "9101 + (g - 1) % 5, 'FD', g, 10.5 * g, 10.5 * g * g, g from nf join (values (95001, 3), "
    "(95002, 2), (95003, 10), (95004, 11), (95005, 1), (95006, 1), (95007, 1), (-95008, 1), "
    "(95009, 1), (95010, 1)) as v(cod, n) on v.cod = nfcod, generate_series(1, v.n) g",
    // receivable titles: k instalments per invoice, one cancelled ('D') left out
    "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie) "
    "select nfempparcod, nfnum, 'CRC', nfparcod, nfnum, nfserie from nf where nfcod in "
    "(95001, 95002, 95003, 95004, 95010)",
    "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, "
    "cprpgtccod, cprpgsta) select 1, v.num, g, date '2027-01-10' + 30 * g, 100 * g + 0.5, 2, "
    "'A' from (values (5001, 5), (5002, 4), (5003, 1), (5004, 2), (5010, 104)) as v(num, k), "
    "generate_series(1, v.k) g",
    "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, "
    "cprpgtccod, cprpgsta) values (1, 5001, 9, '2027-09-10', 999, 2, 'D')",
    "insert into impressora (impr_nome, impr_porta) values ('MATRICIAL SEM PORTA', 'LPT9')",
    // Invoices of loading 15 for the other layouts: 38, 37, 1 (quantity 0), 2 (walk-in client),
    // 27 and 28 items; the payment plan 1, the items' order and main-packaging columns.
    "insert into pv (pvempparcod, pvcod, pvrcaparcod, pvobsnf, pv_apelido, pvavalparcod) "
    "values (1, 8004, 22, 'PRIMEIRA LINHA DA OBSERVACAO DO PEDIDO QUE E LONGA O BASTANTE PARA "
    "QUEBRAR EM VARIAS LINHAS DE OITENTA COLUNAS, E MAIS ALGUMAS PALAVRAS QUE SEGUEM ATE O FIM "
    "DA TERCEIRA LINHA DO TEXTO DE CENTO E VINTE E NOVE COLUNAS, E AINDA MAIS UM POUCO PARA QUE "
    "HAJA UMA TERCEIRA LINHA.', 'MERCADINHO DO ZE', 31)",
    "insert into nf (nfcod, nfempparcod, nfnum, nfserie, nfparcod, nfopnfcod, nfsta, nfcarcod, "
    "nfpvcod, nfdtemi, nfpesobruto, nfvlpro, nfvlicmsst, nfvlipi, nfvlfrete, nfvl, nfplpgcod, "
    "nfvol) select v.cod, 1, v.num, '1', v.cli, 1, 'FT', 15, v.pv, '2026-12-11', 98.7, 500, 0, 0, "
    "0, 12345.67, 1, 3 from (values (95011, 5011, 30, 8001), (95012, 5012, 31, 8003), "
    "(95013, 5013, 30, 8004), (95014, 5014, 31, 8002), (95015, 5015, 30, 8004), "
    "(95016, 5016, 30, 8004), (95017, 5017, 31, 8001)) as v(cod, num, cli, pv)",
    "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
    "nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivlunit, nfivl, nfivldesc) "
    "select nfcod, g, nfempparcod, nfparcod, nfnum, nfserie, 9101 + (g - 1) % 5, "
    "9101 + (g - 1) % 5, 'FD', case when nfcod = 95013 then 0 else g end, 2.5 * g, 2.5 * g * g, "
    "0.5 * g from nf join (values (95011, 38), (95012, 37), (95013, 1), (95014, 2), (95015, 27), "
    "(95016, 28), (95017, 70)) as v(cod, n) on v.cod = nfcod, generate_series(1, v.n) g",
    "update nfi set nfippcod = coalesce(nfpvcod, 0), nfipuveun = nfiuveun, nfi_val_vendido = "
    "nfivlunit - 0.25, nfivv = nfivlunit, nfiuvedes = 'FARDO' from nf where nfcod = nfinfcod",
    "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie) "
    "select nfempparcod, nfnum, 'CRC', nfparcod, nfnum, nfserie from nf where nfcod between "
    "95011 and 95017",
    "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, "
    "cprpgtccod, cprpgsta) select 1, nfnum, v.p, date '2027-01-11' + 30 * v.p, v.vl, 2, 'A' "
    "from nf, (values (1, 1234.56), (2, 12.5)) as v(p, vl) where nfcod between 95011 and 95017",
    "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, "
    "cprpgtccod, cprpgsta) values (1, 5012, 3, '2027-04-11', 12345.67, 2, 'A')",
};

class RascunhoLayoutTest : public FormsTest
{
protected:
    static void SetUpTestSuite()
    {
        PreparaDemoImpressao("select 1 from nf where nfcod = 95001", DadosRascunho);
    }

    void SetUp() override
    {
        FormsTest::SetUp();
        DefineEmpresaSessao(EmpresaDemo);
        RegistrarRascunhos();
        ASSERT_TRUE(portas_.isValid());
        TRawPrinter::SetPortMap(
            {{QStringLiteral("LPT1"), Porta(1)}, {QStringLiteral("LPT2"), Porta(2)}});
        ExecutaSQL(QStringLiteral("delete from esi where esiempparcod = 1 and esiserv = 'AU'"));
        ExecutaSQL(QStringLiteral("update conf set conf_usa_abastecimento = 'N' where "
                                  "confempparcod = 1"));
    }

    void TearDown() override
    {
        RegistrarGerenciadorImpressao(nullptr);
        ReiniciaRotinasTextoGerImpr();
        TRawPrinter::SetPortMap({});
        FormsTest::TearDown();
    }

    QString Porta(int n) const { return portas_.filePath(QStringLiteral("lpt%1.prn").arg(n)); }

    static QByteArray Le(const QString &caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QString Arquivo()
    {
        return TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Rascunho.txt"));
    }

    // The print manager's selection of these invoice codes, in its order.
    static QString Selecao(const QString &codigos)
    {
        return MontaSQLRascunho(QStringLiteral(" and P_NFCOD in (") + codigos +
                                QStringLiteral(")")) +
               QStringLiteral(" Order by nfcarcod,nfparcod,nfnum ");
    }

    // The bytes of one run to "LPT1" or to the text file, no count message. With the
    // authorization copies: the copies of "LPT2" after drafts to "LPT1", or the text file
    // holding the drafts and the copies.
    QByteArray Imprime(const TImprimeRascunho &layout, const QString &codigos, bool impressora,
                       bool autorizacao = false)
    {
        QFile::remove(Arquivo());
        QFile::remove(Porta(1));
        QFile::remove(Porta(2));
        if (autorizacao)
            DefineImpressoraAutorizacao(impressora ? QStringLiteral("LPT2")
                                                   : TImpressaoMatricial::DestinoArquivo);
        layout(Selecao(codigos),
               impressora ? QStringLiteral("LPT1") : TImpressaoMatricial::DestinoArquivo, false,
               autorizacao, VarArrayOf({EmpresaDemo}));
        return Le(!impressora ? Arquivo() : autorizacao ? Porta(2) : Porta(1));
    }

    static void DefineImpressoraAutorizacao(const QString &porta)
    {
        ExecutaSQL(QStringLiteral("delete from esi where esiempparcod = 1 and esiserv = 'AU'"));
        ExecutaSQL(QStringLiteral("insert into esi (esiempparcod, esiserv, esilay, esiimp) "
                                  "values (1, 'AU', 0, :0)"),
                   Variant(porta));
    }

    // Each case of `casos` against its golden bytes, on a printer and in the text file.
    struct TCasoGolden
    {
        const char *layout;
        const TImprimeRascunho &imprime;
        const char *codigos;
        const char *caso;
        bool autorizacao = false;
    };
    // `mais`: further checks of each output.
    void ConfereComGolden(const QList<TCasoGolden> &casos,
                          const std::function<void(const QByteArray &, bool)> &mais = {})
    {
        for (const TCasoGolden &caso : casos)
            for (const bool impressora : {true, false}) {
                const QString nome =
                    QString::fromLatin1(caso.caso) +
                    (impressora ? QStringLiteral("-porta") : QStringLiteral("-arquivo"));
                SCOPED_TRACE(
                    (QString::fromLatin1(caso.layout) + QLatin1Char(' ') + nome).toStdString());
                const QByteArray dados = Imprime(caso.imprime, QString::fromLatin1(caso.codigos),
                                                 impressora, caso.autorizacao);
                ASSERT_FALSE(dados.isEmpty());
                EXPECT_EQ(ComparaComGoldenTexto(
                              dados, ArquivoGoldenTexto(QStringLiteral("src/printing/tests"),
                                                        QString::fromLatin1(caso.layout), nome)),
                          QString());
                if (mais)
                    mais(dados, impressora);
            }
    }

    void EsperaMensagem(const QString &texto, int flag)
    {
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [texto, flag](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().endsWith(QStringLiteral("\r\n") + texto))
                << mens.DialogText().toStdString();
            EXPECT_EQ(mens.Caption(), flag == MENS_INFORMACAO
                                          ? QStringLiteral("Mensagem de Informação")
                                          : QStringLiteral("Mensagem de Advertência"));
            return mrOk;
        });
    }

    // The printer choice answered with "Imprimir em Arquivo", a printer of the list, or cancel.
    void EscolheDestino(const QString &impressora)
    {
        dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [impressora](TForm &form) {
            auto &f = dynamic_cast<TFormImpressoras &>(form);
            if (impressora == QLatin1String("cancelar"))
                return mrCancel;
            if (impressora.isEmpty()) {
                f.CheckArq->SetChecked(true);
            } else {
                const int i =
                    f.ComboBox1->Items().ToStringList().indexOf(QStringLiteral("   ") + impressora);
                EXPECT_GE(i, 0);
                f.ComboBox1->SetItemIndex(i);
            }
            f.Button2->Click();
            return mrNone;
        });
    }

    TRelogioServidorFixo relogio_{QDateTime(QDate(2026, 12, 15), QTime(8, 15, 42))};
    TAreaDeTrabalhoTeste area_;
    TAbridorGravado abridor_;
    QTemporaryDir portas_;
};

const TImprimeRascunho Lay0001 = ImprimeRascunhoLay0001;
const TImprimeRascunho Lay0002 = ImprimeRascunhoLay0002;
const TImprimeRascunho Lay0003 = ImprimeRascunhoLay0003;
const TImprimeRascunho Kalperis = ImprimeRascunhoKalperis;
const TImprimeRascunho Tesmoral = ImprimeRascunhoTesmoral;
const TImprimeRascunho Vironeza = ImprimeRascunhoVironeza;
const TImprimeRascunho Carvu = ImprimeRascunhoCarvu;
const TImprimeRascunho Meridale = ImprimeRascunhoMeridale;
const QByteArray Pagina66 = QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x32\x1b\x12\x1b\x43\x42");

} // namespace

// Each case against its golden bytes, on a printer and in the text file: 3 items and 5
// instalments (two instalment lines), exactly 4 instalments (a full line, then an empty one), 10
// items on one page, 11 items over two pages, lay0002 with and without a walk-in client, and a
// payment block that pushes the item titles to line 44 or beyond.
TEST_F(RascunhoLayoutTest, LayoutsConferemComGolden)
{
    ConfereComGolden(
        {
            {"lay0001", Lay0001, "95001", "3itens-5parcelas"},
            {"lay0001", Lay0001, "95002", "4parcelas"},
            {"lay0001", Lay0001, "95003", "10itens"},
            {"lay0001", Lay0001, "95004", "11itens"},
            {"lay0001", Lay0001, "95010", "alvo44"},
            {"lay0002", Lay0002, "95005", "avulso"},
            {"lay0002", Lay0002, "95001", "cadastrado"},
        },
        [](const QByteArray &dados, bool impressora) {
            // The set-up only on a printer, which ends with its form feed.
            EXPECT_EQ(dados.startsWith(
                          QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x43\x2c")),
                      impressora);
            EXPECT_EQ(dados.endsWith("\x0c"), impressora);
        });
}

// What the paper shows of one draft: the header's targets, the 8-blank margin, ESC 2 right
// after the margin of "CLIENTE: " and ESC 0 after the locality (also in the file), the payment
// block, "=" x 129 on line 30, five value lines and the observation joined.
TEST_F(RascunhoLayoutTest, CabecalhoPagamentoETotaisNoLugar)
{
    const QByteArray dados = Imprime(Lay0001, QStringLiteral("95001"), false);
    EXPECT_TRUE(dados.contains("\r\n        \x1b\x32"
                               "CLIENTE: 000000030 - SUPERMERCADO BOA COMPRA LTDA\r\n"));
    EXPECT_TRUE(dados.contains("LOCALIDADE: 2 - SANTANA\x1b\x30\r\n"));
    const TLeitorSaidaTexto leitor(dados);
    const QString margem(8, QLatin1Char(' '));
    EXPECT_EQ(leitor.Linha(1, 1), margem + QStringLiteral("PEDIDO: 0008001") + QString(15, ' ') +
                                      QStringLiteral("CONTROLE: 005001") + QString(9, ' ') +
                                      QStringLiteral("DATA DE EMISSAO: 10/12/2026") +
                                      QString(3, ' ') + QStringLiteral(" 08:15:42"));
    EXPECT_EQ(leitor.Linha(1, 2), QStringLiteral(" "));
    EXPECT_EQ(leitor.Linha(1, 3), margem + QStringLiteral("OPERACAO : 3 VENDA DE MERCADORIA"));
    EXPECT_EQ(leitor.Linha(1, 4), margem + QStringLiteral("CARREGAMENTO: 0000012") +
                                      QString(9, ' ') + QStringLiteral("PESO: 1.234,50"));
    EXPECT_EQ(leitor.Linha(1, 6), margem + QStringLiteral("VENDEDOR: 22 - RAFAEL COSTA PEREIRA"));
    EXPECT_EQ(leitor.Linha(1, 10),
              margem +
                  QStringLiteral("C.N.P.J./C.P.F.: 60.746.948/0001-12       I.E.: 110042490114"));
    EXPECT_EQ(leitor.Linha(1, 11),
              margem + QStringLiteral("ENDERECO: RUA VOLUNTARIOS DA PATRIA SANTANA 1200"));
    EXPECT_EQ(leitor.Linha(1, 15), margem + QStringLiteral("COND. PAGAMENTO : BOLETO BANCARIO"));
    EXPECT_EQ(leitor.Linha(1, 16), margem + QString(129, '='));
    EXPECT_EQ(leitor.Linha(1, 17),
              margem + QStringLiteral("5001-1     09/02/2027 100,50  ") + QString(8, ' ') +
                  QStringLiteral("5001-2     11/03/2027 200,50  ") + QString(8, ' ') +
                  QStringLiteral("5001-3     10/04/2027 300,50  ") + QString(8, ' ') +
                  QStringLiteral("5001-4     10/05/2027 400,50  "));
    EXPECT_EQ(leitor.Linha(1, 18), margem + QStringLiteral("5001-5     09/06/2027 500,50  "));
    EXPECT_EQ(leitor.Linha(1, 19), margem + QString(129, '='));
    EXPECT_EQ(leitor.Linha(1, 20), QStringLiteral(" "));
    EXPECT_TRUE(leitor.Linha(1, 21).startsWith(margem + QStringLiteral("QUANTIDADE  DESCRICAO")));
    EXPECT_EQ(leitor.Linha(1, 22), margem + QStringLiteral(" "));
    EXPECT_TRUE(
        leitor.Linha(1, 23).startsWith(margem + QStringLiteral("1,00        ARROZ TIPO 1 5KG")));
    EXPECT_EQ(leitor.Linha(1, 29), QStringLiteral(" "));
    EXPECT_EQ(leitor.Linha(1, 30), margem + QString(129, '='));
    EXPECT_TRUE(leitor.Linha(1, 31).startsWith(margem + QStringLiteral("QTDE DE ITENS: 0003")));
    EXPECT_TRUE(leitor.Linha(1, 35).endsWith(QStringLiteral("VALOR TOTAL   :      1.547,55")));
    EXPECT_EQ(leitor.Linha(1, 37), margem + QStringLiteral(" Observacao:"));
    EXPECT_EQ(leitor.Linha(1, 39),
              margem + QStringLiteral("ENTREGAR PELA MANHA. LIGAR ANTES: 11 2959-0000."));
    EXPECT_EQ(abridor_.Abertos, QStringList{Arquivo()});
}

// 11 items: 9 on the first page, the "-" rule, a form feed on a printer only, the header again
// with the payment block, then 2; the totals count the invoice's 11 items. 10 items: one page.
TEST_F(RascunhoLayoutTest, QuebraDosItensEmNMenosUm)
{
    for (const bool impressora : {true, false}) {
        SCOPED_TRACE(impressora ? "porta" : "arquivo");
        const QByteArray dados = Imprime(Lay0001, QStringLiteral("95004"), impressora);
        const TLeitorSaidaTexto leitor(dados);
        const QString regra = QString(8, ' ') + QString(129, '-');
        EXPECT_EQ(leitor.Paginas(), impressora ? 2 : 1);
        const int pagina2 = impressora ? 2 : 1;
        const int fim1 = leitor.Linhas(1).indexOf(regra) + 1;
        EXPECT_EQ(fim1, 31); // 20 header lines, the blank, 9 items
        if (impressora) {
            EXPECT_EQ(leitor.Linhas(1).size(), fim1);
        }
        const int inicio2 = impressora ? 1 : fim1 + 1;
        EXPECT_TRUE(leitor.Linha(pagina2, inicio2).contains(QStringLiteral("PEDIDO: 0008001")));
        EXPECT_EQ(leitor.Linha(pagina2, inicio2 + 14),
                  QString(8, ' ') + QStringLiteral("COND. PAGAMENTO : BOLETO BANCARIO"));
        const TLeitorSaidaTexto::TPosicao totais = leitor.Procura(QStringLiteral("QTDE DE ITENS"));
        EXPECT_EQ(totais.Pagina, pagina2);
        EXPECT_TRUE(leitor.Linha(totais.Pagina, totais.Linha).contains("QTDE DE ITENS: 0011"));
        EXPECT_EQ(dados.count('\x0c'), impressora ? 2 : 0);
    }
    const TLeitorSaidaTexto dez(Imprime(Lay0001, QStringLiteral("95003"), true));
    EXPECT_EQ(dez.Paginas(), 1);
    EXPECT_EQ(dez.Procura(QString(129, '-')).Linha, 0);
}

// The stocking responsibility line in its three forms, with ESC 0 after it; none when the
// company does not use it.
TEST_F(RascunhoLayoutTest, ResponsavelPeloAbastecimento)
{
    ExecutaSQL(
        QStringLiteral("update conf set conf_usa_abastecimento = 'S' where confempparcod = 1"));
    const struct
    {
        int codigo;
        const char *linha;
    } casos[] = {{0, "RESP. ABAST.: CLIENTE "},
                 {1, "RESP. ABAST.: ENTREGADOR "},
                 {2, "RESP. ABAST.: 22 - RAFAEL COSTA PEREIRA"}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.codigo);
        ExecutaSQL(QStringLiteral("update cli set clirespabas = :0, clirespabasfunparcod = 22 "
                                  "where cliparcod = 30"),
                   Variant(caso.codigo));
        const QByteArray dados = Imprime(Lay0001, QStringLiteral("95001"), false);
        EXPECT_TRUE(dados.contains(QByteArray("\r\n        ") + caso.linha + "\x1b\x30\r\n"));
        EXPECT_TRUE(TLeitorSaidaTexto(dados).Linha(1, 15).contains("COND. PAGAMENTO"));
    }
    ExecutaSQL(QStringLiteral("update cli set clirespabas = null, clirespabasfunparcod = null "
                              "where cliparcod = 30"));
    ExecutaSQL(
        QStringLiteral("update conf set conf_usa_abastecimento = 'N' where confempparcod = 1"));
    EXPECT_FALSE(Imprime(Lay0001, QStringLiteral("95001"), false).contains("RESP. ABAST."));
}

// The same invoice through the print manager's selection and through an invoice-path
// selection of the number-keyed columns gives the same draft; a guarantor on the order adds
// nothing to these layouts.
TEST_F(RascunhoLayoutTest, MesmoRascunhoPelosDoisCaminhos)
{
    const QByteArray gerenciador = Imprime(Lay0001, QStringLiteral("95002"), true);
    QFile::remove(Porta(1));
    ImprimeRascunhoLay0001(QStringLiteral("select nf.*, pvnomecliente, pvecfcpf from nf left "
                                          "join pv on pvcod = nfpvcod and pvempparcod = "
                                          "nfempparcod where nfcod = :0 Order by "
                                          "nfpvcarcod,nfparcod,nfnum"),
                           QStringLiteral("LPT1"), false, false, Variant(95002));
    EXPECT_EQ(DiferencaSaidaTexto(gerenciador, Le(Porta(1))), QString());
    EXPECT_FALSE(gerenciador.contains("Avalista"));
}

// The print manager's entry: selections by the conditions it gets, the key compared exactly,
// an empty selection, a cancelled printer choice, and the count message.
TEST_F(RascunhoLayoutTest, SelecaoDoGerenciador)
{
    const struct
    {
        const char *condicoes;
        const char *notas; // numbers printed, in order (loading, client, number)
    } casos[] = {
        {" and P_CARCOD = 12  and P_STA = 1 ", "5001 5005"},
        {" and P_NFCOD in (95002,95003) ", "5002 5003"},
        {" and P_NFCOD = 95005 ", "5005"},
        {" and P_CARCOD = 12  and P_STA = 2 ", "5009 5002"},
        {" and P_CARCOD = 12 ", "5001 5009 5002 5005"},
        {" and P_NFCOD in (95006,95007,-95008) ", ""},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.condicoes);
        QFile::remove(Arquivo());
        const QStringList notas =
            QString::fromLatin1(caso.notas).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EscolheDestino(QString());
        if (notas.isEmpty())
            EsperaMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_INFORMACAO);
        else
            EsperaMensagem(notas.size() == 1
                               ? QStringLiteral("Foi impresso um rascunho.")
                               : QStringLiteral("Foram impressos %1 rascunhos.").arg(notas.size()),
                           MENS_INFORMACAO);
        ImprimeRascunhoLayout(QStringLiteral("lay0001"), QString::fromLatin1(caso.condicoes));
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_TRUE(FormAguarde.isNull());
        const QByteArray dados = Le(Arquivo());
        EXPECT_EQ(QFile::exists(Arquivo()), !notas.isEmpty());
        QStringList impressas;
        for (const QByteArray &linha : dados.split('\n')) {
            const int i = linha.indexOf("CONTROLE: 00");
            if (i >= 0)
                impressas << QString::fromLatin1(linha.mid(i + 12, 4));
        }
        EXPECT_EQ(impressas, notas);
        EXPECT_EQ(dados.count('\x0c'), notas.isEmpty() ? 0 : notas.size() - 1);
    }

    QFile::remove(Arquivo());
    EscolheDestino(QString());
    EsperaMensagem(QStringLiteral("Layout: LAY0001 não configurado no sistema."), MENS_ADVERTENCIA);
    ImprimeRascunhoLayout(QStringLiteral("LAY0001"), QStringLiteral(" and P_NFCOD in (95001) "));
    EscolheDestino(QStringLiteral("cancelar"));
    ImprimeRascunhoLayout(QStringLiteral("lay0001"), QStringLiteral(" and P_NFCOD in (95001) "));
    EXPECT_FALSE(QFile::exists(Arquivo()));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // Every key of the table reaches its layout, each known by a text only it prints.
    const struct
    {
        const char *chave, *marca;
    } chaves[] = {{"lay0001", "        QUANTIDADE  DESCRICAO                          EMBALAGEM"},
                  {"lay0002", "        QUANTIDADE  DESCRICAO                     EMBALAGEM"},
                  {"LAY_RASCUNHO_MERIDALE", "CODIGO   PR.UNIT"},
                  {"LAY_RASCUNHO_CARVU", "ROMANEIO DE ENTREGA E SEPARA"},
                  {"LAY_RASCUNHO_KALPERIS", "REFERENCIA   PR.UNIT"},
                  {"lay0003", "RASCUNHO"},
                  {"LAY_RASCUNHO_VIRONEZA", "QTDE DE VOL: "},
                  {"LAY_RASCUNHO_TESMORAL", "SUB TOTAL: "}};
    for (const auto &chave : chaves) {
        SCOPED_TRACE(chave.chave);
        QFile::remove(Arquivo());
        EscolheDestino(QString());
        EsperaMensagem(QStringLiteral("Foi impresso um rascunho."), MENS_INFORMACAO);
        ImprimeRascunhoLayout(QString::fromLatin1(chave.chave),
                              QStringLiteral(" and P_NFCOD in (95011) "));
        EXPECT_TRUE(Le(Arquivo()).contains(chave.marca));
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    EXPECT_TRUE(FormAguarde.isNull());
}

// Authorization copies after the drafts: into the same text file, to their own printer after
// the drafts' file is complete, or into "Rascunho.txt" when the drafts went to a printer; 3
// invoices count 6 drafts. No 'AU' printer: no copies.
TEST_F(RascunhoLayoutTest, CopiasDeAutorizacao)
{
    const QString tres = Selecao(QStringLiteral("95001,95002,95003"));
    const auto roda = [&](const char *portaAU, const QString &porta, int total) {
        QFile::remove(Arquivo());
        QFile::remove(Porta(1));
        QFile::remove(Porta(2));
        ExecutaSQL(QStringLiteral("delete from esi where esiempparcod = 1 and esiserv = 'AU'"));
        if (portaAU)
            ExecutaSQL(QStringLiteral("insert into esi (esiempparcod, esiserv, esilay, esiimp) "
                                      "values (1, 'AU', 0, :0)"),
                       Variant(QString::fromLatin1(portaAU)));
        EsperaMensagem(QStringLiteral("Foram impressos %1 rascunhos.").arg(total), MENS_INFORMACAO);
        ImprimeRascunhoLay0001(tres, porta, true, true, VarArrayOf({EmpresaDemo}));
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    };
    const QByteArray autorizacao = "AUTORIZACAO DE RECEBIMENTO DE MERCADORIA";

    roda("<Arquivo>", TImpressaoMatricial::DestinoArquivo, 6);
    QByteArray arquivo = Le(Arquivo());
    EXPECT_EQ(arquivo.count(autorizacao), 3);
    EXPECT_EQ(arquivo.count("COND. PAGAMENTO"), 3);
    EXPECT_EQ(arquivo.count('\x0c'), 4);
    const TLeitorSaidaTexto leitor(arquivo);
    const TLeitorSaidaTexto::TPosicao copia = leitor.Procura(QString::fromLatin1(autorizacao));
    EXPECT_EQ(leitor.Linha(copia.Pagina, copia.Linha + 1).left(23),
              QStringLiteral("        PEDIDO: 0008001"));
    EXPECT_TRUE(leitor.Linha(copia.Pagina, copia.Linha + 2).startsWith("        OPERACAO"));

    roda(" LPT2 ", TImpressaoMatricial::DestinoArquivo, 6);
    EXPECT_EQ(Le(Arquivo()).count(autorizacao), 0);
    const QByteArray copias = Le(Porta(2));
    EXPECT_TRUE(copias.startsWith("\x1b\x78\x00\x1b\x50"));
    EXPECT_EQ(copias.count(autorizacao), 3);
    EXPECT_FALSE(copias.contains("PR.UNIT."));
    EXPECT_TRUE(copias.contains("VALOR TOTAL"));
    EXPECT_EQ(copias.count('\x0c'), 3);

    roda("<Arquivo>", QStringLiteral("LPT1"), 6);
    EXPECT_EQ(Le(Porta(1)).count(autorizacao), 0);
    EXPECT_EQ(Le(Arquivo()).count(autorizacao), 3);
    EXPECT_FALSE(Le(Arquivo()).contains("\x1b\x78"));

    roda(nullptr, TImpressaoMatricial::DestinoArquivo, 3);
    EXPECT_EQ(Le(Arquivo()).count(autorizacao), 0);
}

// A draft writes nothing to the database; a port that cannot be opened raises its message to the
// caller with the wait window closed and no file left.
TEST_F(RascunhoLayoutTest, NadaGravadoEPortaInexistente)
{
    const QString estado = QStringLiteral(
        "select concat_ws('|', (select md5(string_agg(nf::text, '|' order by nfcod)) from nf), "
        "(select count(*) from nfs), (select md5(string_agg(cprpg::text, '|' order by "
        "cprpgcprempparcod, cprpgcprcod, cprpgcod)) from cprpg))");
    const QString antes = RetornaValorSQL(estado).AsString();
    Imprime(Lay0001, QStringLiteral("95001,95004"), true);
    Imprime(Lay0002, QStringLiteral("95005"), false);
    EXPECT_EQ(RetornaValorSQL(estado).AsString(), antes);

    QFile::remove(Arquivo());
    EscolheDestino(QStringLiteral("MATRICIAL SEM PORTA"));
    try {
        ImprimeRascunhoLayout(QStringLiteral("lay0001"),
                              QStringLiteral(" and P_NFCOD in (95001) "));
        ADD_FAILURE() << "printed to a port that does not exist";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Impressora ou porta \"LPT9\" não encontrada."));
    }
    EXPECT_TRUE(FormAguarde.isNull());
    EXPECT_FALSE(QFile::exists(Arquivo()));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// From a screen's request: the print manager's "RASCUNHO_NF" with its parameter text reaches
// the draft of the preselected key with the loading's invoices of operations neither 'GC' nor 'C'.
TEST_F(RascunhoLayoutTest, PeloGerenciadorDeImpressao)
{
    RegistrarTelasImpressao();
    dialogs.AnswerForm(QStringLiteral("TFormGerImpr"), [this](TForm &form) {
        auto &d = dynamic_cast<TFormGerImpr &>(form);
        EXPECT_EQ(d.QueryLayouts->FieldByName(QStringLiteral("gerimprarquivo")).AsString(),
                  QStringLiteral("lay0001"));
        EscolheDestino(QString());
        EsperaMensagem(QStringLiteral("Foram impressos 2 rascunhos."), MENS_INFORMACAO);
        d.BtnImprimir->Click();
        return d.ModalResult() == mrNone ? mrCancel : d.ModalResult();
    });
    EXPECT_TRUE(AbreGerenciadorImpressao(
        QStringLiteral("RASCUNHO_NF"), QStringLiteral("P_CARCOD=13&P_NFCOD=0&P_PVCOD=0&P_STA=1")));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    const QByteArray dados = Le(Arquivo());
    EXPECT_TRUE(dados.contains("CONTROLE: 005003"));
    EXPECT_TRUE(dados.contains("CONTROLE: 005004"));
    EXPECT_EQ(dados.count('\x0c'), 1);
}

// The 66-line drafts against their golden bytes: lay0003 over two pages (38 items), with a
// walk-in client and its authorization copy; KALPERIS with a guarantor on one page of 37 items and
// the copy of an item of quantity 0.
TEST_F(RascunhoLayoutTest, LayoutsDe66LinhasConferemComGolden)
{
    ConfereComGolden({
        {"lay0003", Lay0003, "95011", "38itens"},
        {"lay0003", Lay0003, "95014", "avulso"},
        {"lay0003", Lay0003, "95001", "autorizacao", true},
        {"LAY_RASCUNHO_KALPERIS", Kalperis, "95012", "37itens-avalista"},
        {"LAY_RASCUNHO_KALPERIS", Kalperis, "95013", "qtde0-autorizacao", true},
    });
}

// lay0003 on paper: the double-width title, 38 items as 36, the "-" rule of 80, a form feed and
// the header with its payment block again, then 2; the instalment cells (1.234,56 fills the value
// without the bar, 12,50 keeps it); the totals rule on line 50; the walk-in client's line; the
// authorization copy keeps the title above its own.
TEST_F(RascunhoLayoutTest, Lay0003NaPagina)
{
    const QByteArray dados = Imprime(Lay0003, QStringLiteral("95011"), true);
    EXPECT_TRUE(dados.startsWith(Pagina66 + "\x0e" + QByteArray(16, ' ') + "RASCUNHO" +
                                 QByteArray(16, ' ') + "\r\n"));
    const TLeitorSaidaTexto leitor(dados);
    ASSERT_EQ(leitor.Paginas(), 2);
    const QStringList pagina1 = leitor.Linhas(1);
    const int regra = pagina1.indexOf(QString(80, '-'));
    const int titulos = leitor.Procura(QStringLiteral("QTDE UN  DESCRICAO")).Linha - 1;
    ASSERT_GT(titulos, 0);
    EXPECT_EQ(regra - titulos - 2, 36);
    EXPECT_EQ(pagina1.size(), regra + 1);
    EXPECT_TRUE(
        leitor.Linha(2, 15).startsWith(QStringLiteral("COND. PAGAMENTO : BOLETO BANCARIO - ")));
    EXPECT_EQ(leitor.Linha(2, 16), QString(90, '='));
    EXPECT_EQ(leitor.Linha(2, 17),
              QStringLiteral("5011-1   10/02/2027 1.234,56 5011-2   12/03/2027 12,50 | "));
    const TLeitorSaidaTexto::TPosicao totais = leitor.Procura(QStringLiteral("QTDE DE ITENS"));
    EXPECT_EQ(totais.Pagina, 2);
    EXPECT_EQ(leitor.Linha(2, totais.Linha - 1), QString(90, '='));
    EXPECT_EQ(leitor.Linha(2, totais.Linha),
              QStringLiteral("QTDE DE ITENS: 0038") + QString(9, ' ') +
                  QStringLiteral("PESO BRUTO: 98,70") + QString(12, ' ') +
                  QStringLiteral("VALOR TOTAL: 12.345,67"));
    EXPECT_EQ(dados.count('\x0c'), 2);

    const TLeitorSaidaTexto uma(Imprime(Lay0003, QStringLiteral("95012"), true));
    EXPECT_EQ(uma.Paginas(), 1);
    EXPECT_EQ(uma.Procura(QString(80, '-')).Linha, 0);

    const QByteArray avulso = Imprime(Lay0003, QStringLiteral("95014"), false);
    EXPECT_TRUE(avulso.contains("\r\n\x1b\x32"
                                "CLIENTE: JOSE DA SILVA\r\n"));
    EXPECT_FALSE(avulso.contains("NOME FANTASIA"));
    EXPECT_FALSE(avulso.contains("\x0e"));
    EXPECT_EQ(TLeitorSaidaTexto(avulso).Linha(1, 50), QString(90, '='));
    EXPECT_TRUE(Imprime(Lay0003, QStringLiteral("95001"), false).contains("\r\nNOME FANTASIA: "));

    const TLeitorSaidaTexto copia(Imprime(Lay0003, QStringLiteral("95014"), true, true));
    EXPECT_EQ(copia.Linha(1, 1).trimmed(), QStringLiteral("RASCUNHO"));
    EXPECT_EQ(copia.Linha(1, 2), QStringLiteral("AUTORIZACAO DE RECEBIMENTO DE MERCADORIA"));
    EXPECT_TRUE(copia.Linha(1, 3).startsWith(QStringLiteral("PEDIDO: 0008002")));
    EXPECT_EQ(copia.Procura(QStringLiteral("COND. PAGAMENTO")).Linha, 0);
    EXPECT_EQ(copia.Procura(QStringLiteral("PR.UNIT")).Linha, 0);
}

// KALPERIS: no set-up bytes before the drafts, the 66-line set before the copies; the unit
// price of the line value over the quantity, 0,00 for a quantity of 0 instead of a database error;
// the guarantor after the trade name; the payment plan after the collection type.
TEST_F(RascunhoLayoutTest, KalperisSemControleNosRascunhos)
{
    const QByteArray rascunho = Imprime(Kalperis, QStringLiteral("95011"), true);
    EXPECT_TRUE(rascunho.startsWith("PEDIDO: 0008001"));
    EXPECT_FALSE(rascunho.contains("Avalista"));
    const TLeitorSaidaTexto leitor(rascunho);
    EXPECT_TRUE(leitor.Linha(1, 3).startsWith(QStringLiteral("OPERACAO : 3 VENDA DE MERCADORIA")));
    EXPECT_TRUE(
        leitor.Linha(1, 15).startsWith(QStringLiteral("COND. PAGAMENTO : BOLETO BANCARIO - ")));
    EXPECT_EQ(leitor.Linha(1, 16), QString(80, '='));
    EXPECT_EQ(leitor.Paginas(), 1); // 38 items: under the 40 of a page

    const QByteArray copias = Imprime(Kalperis, QStringLiteral("95013"), true, true);
    EXPECT_TRUE(copias.startsWith(Pagina66 + "AUTORIZACAO DE RECEBIMENTO DE MERCADORIA\r\n"));
    const QByteArray zero = Imprime(Kalperis, QStringLiteral("95013"), false);
    EXPECT_TRUE(zero.contains("0,00      0,00\r\n")) << zero.toStdString();
    EXPECT_TRUE(zero.contains("\r\nAvalista: "));
    const TLeitorSaidaTexto::TPosicao avalista = TLeitorSaidaTexto(zero).Procura("Avalista: ");
    EXPECT_TRUE(TLeitorSaidaTexto(zero).Linha(1, avalista.Linha - 1).startsWith("NOME FANTASIA: "));
}

// The draft entry by number: conf.conflayrascunho picks the layout (each known by a text only it
// prints), 0 and 8 print nothing and say nothing; the caller's flags reach the layout.
TEST_F(RascunhoLayoutTest, ImprimeRascunhoNFPeloNumero)
{
    const QString selecao = QStringLiteral(
        "select nf.*, pvnomecliente, pvecfcpf from nf left join pv on pvcod = nfpvcod and "
        "pvempparcod = nfempparcod where nfcod = :0 Order by nfpvcarcod,nfparcod,nfnum");
    const struct
    {
        int numero;
        const char *marca; // nullptr: nothing printed
    } casos[] = {{0, nullptr},
                 {8, nullptr},
                 {1, "\r\n        QUANTIDADE  DESCRICAO"},
                 {2, "CODIGO   PR.UNIT"},
                 {3, "ROMANEIO DE ENTREGA E SEPARA"},
                 {4, "REFERENCIA   PR.UNIT"},
                 {5, "RASCUNHO"},
                 {6, "QTDE DE VOL: "},
                 {7, "SUB TOTAL: "}};
    const QList<int> pendentes = {};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.numero);
        if (caso.numero == 7) // TESMORAL prints no authorization copies
            DefineImpressoraAutorizacao(TImpressaoMatricial::DestinoArquivo);
        ExecutaSQL(QStringLiteral("update conf set conflayrascunho = :0 where confempparcod = 1"),
                   Variant(caso.numero));
        QFile::remove(Arquivo());
        try {
            ImprimeRascunhoNF(selecao, TImpressaoMatricial::DestinoArquivo, false, caso.numero == 7,
                              false, Variant(95011));
        } catch (const Exception &e) {
            EXPECT_TRUE(pendentes.contains(caso.numero)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Função ainda não disponível: ")));
            continue;
        }
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(QFile::exists(Arquivo()), caso.marca != nullptr);
        if (caso.marca) {
            EXPECT_TRUE(Le(Arquivo()).contains(caso.marca));
            EXPECT_FALSE(Le(Arquivo()).contains("AUTORIZACAO"));
        }
    }
    ExecutaSQL(QStringLiteral("update conf set conflayrascunho = 1 where confempparcod = 1"));
}

// The 44-line drafts of the number key against their golden bytes: TESMORAL of 27 and 28
// items, VIRONEZA of two invoices (the second past its 83-line guard) and its authorization copy.
TEST_F(RascunhoLayoutTest, LayoutsTesmoralEVironezaConferemComGolden)
{
    ConfereComGolden({
        {"LAY_RASCUNHO_TESMORAL", Tesmoral, "95015", "27itens"},
        {"LAY_RASCUNHO_TESMORAL", Tesmoral, "95016", "28itens"},
        {"LAY_RASCUNHO_VIRONEZA", Vironeza, "95011,95017", "duas-notas"},
        {"LAY_RASCUNHO_VIRONEZA", Vironeza, "95014", "autorizacao", true},
    });
}

// TESMORAL: 27 items on one page; 28 as 26, the "-" rule, a form feed on a printer, the header
// with its payment block at line 7 again and 2; the totals of all 28 (count, subtotal and
// discount); two observation lines only, the first "Observacao: "; the order's short name, or the
// register's name when it is empty; the text file ends with the last draft.
TEST_F(RascunhoLayoutTest, TesmoralNaPagina)
{
    const TLeitorSaidaTexto vinteSete(Imprime(Tesmoral, QStringLiteral("95015"), true));
    EXPECT_EQ(vinteSete.Paginas(), 1);
    EXPECT_TRUE(
        vinteSete.Linha(1, 3).startsWith(QStringLiteral(" CLIENTE:    MERCADINHO DO ZE - 30 ")));
    EXPECT_EQ(vinteSete.Linha(1, 7), QStringLiteral(" COND. PAGAMENTO : BOLETO BANCARIO"));

    const QByteArray dados = Imprime(Tesmoral, QStringLiteral("95016"), true);
    const TLeitorSaidaTexto leitor(dados);
    ASSERT_EQ(leitor.Paginas(), 2);
    const int titulos = leitor.Procura(QStringLiteral("QTDE  DESCRICAO")).Linha;
    const int regra = leitor.Linhas(1).indexOf(QLatin1Char(' ') + QString(129, '-')) + 1;
    EXPECT_EQ(regra - titulos - 2, 26);
    EXPECT_EQ(leitor.Linha(2, 7), QStringLiteral(" COND. PAGAMENTO : BOLETO BANCARIO"));
    const TLeitorSaidaTexto::TPosicao totais = leitor.Procura(QStringLiteral("QTDE DE ITENS"));
    EXPECT_EQ(totais.Pagina, 2);
    EXPECT_EQ(leitor.Linha(2, totais.Linha - 1), QLatin1Char(' ') + QString(129, '='));
    // 28 lines of g x 2,50 x g: the gross sum is 2,5 x (1 + 4 + ... + 784) = 19.285,00 and the
    // line values are the same, so no discount.
    EXPECT_TRUE(leitor.Linha(2, totais.Linha).startsWith(QStringLiteral(" QTDE DE ITENS: 0028")));
    EXPECT_TRUE(leitor.Linha(2, totais.Linha).contains(QStringLiteral("SUB TOTAL: 19.285,00")));
    EXPECT_TRUE(leitor.Linha(2, totais.Linha).contains(QStringLiteral("DESCONTO: 0,00")));
    EXPECT_TRUE(
        leitor.Linha(2, totais.Linha + 1).startsWith(QStringLiteral(" Observacao: PRIMEIRA")));
    EXPECT_EQ(leitor.Linhas(2).size(), totais.Linha + 2);
    EXPECT_TRUE(dados.endsWith("\x0c"));

    const QByteArray arquivo = Imprime(Tesmoral, QStringLiteral("95011"), false);
    EXPECT_TRUE(TLeitorSaidaTexto(arquivo).Linha(1, 3).startsWith(
        QStringLiteral(" CLIENTE:    SUPERMERCADO BOA COMPRA LTDA - 30")));
    EXPECT_FALSE(arquivo.endsWith("\x0c"));
    EXPECT_EQ(abridor_.Abertos.last(), Arquivo());
}

// VIRONEZA: past 83 lines a form feed and CR LF, the items going on without a header; the run's
// one time on every invoice; a new page after every invoice, the last one too, also in the file;
// a short invoice's "=" rule on line 27.
TEST_F(RascunhoLayoutTest, VironezaNaPagina)
{
    for (const bool impressora : {true, false}) {
        SCOPED_TRACE(impressora ? "porta" : "arquivo");
        const QByteArray dados = Imprime(Vironeza, QStringLiteral("95014,95017"), impressora);
        EXPECT_TRUE(dados.endsWith("\x0c\r\n"));
        EXPECT_EQ(dados.count("\x0c\r\n"), 3);
        EXPECT_EQ(dados.count('\x0c'), 3);
        EXPECT_EQ(dados.count(" 08:15:42\r\n"), 2);
        const TLeitorSaidaTexto leitor(dados);
        EXPECT_EQ(leitor.Linha(1, 27), QString(8, ' ') + QString(127, '='));
        EXPECT_TRUE(leitor.Linha(2, 2).contains(QStringLiteral("CONTROLE: 005017")));
        EXPECT_FALSE(leitor.Linha(3, 2).contains(QStringLiteral("PEDIDO")));
    }
}

// CARVU and MERIDALE against their golden bytes: CARVU's sheet with an instalment of 12.345,67
// and its authorization copy, MERIDALE with prices and its copy.
TEST_F(RascunhoLayoutTest, LayoutsCarvuEMeridaleConferemComGolden)
{
    ConfereComGolden({
        {"LAY_RASCUNHO_CARVU", Carvu, "95012", "3parcelas"},
        {"LAY_RASCUNHO_CARVU", Carvu, "95014", "autorizacao", true},
        {"LAY_RASCUNHO_MERIDALE", Meridale, "95012", "3parcelas"},
        {"LAY_RASCUNHO_MERIDALE", Meridale, "95014", "autorizacao", true},
    });
}

// CARVU: the title at line 1 with its accented letters as C7 and C3, 20 blanks at line 2, the
// order at line 3 with "Nº DA NOTA: " (BA); the instalment of 12.345,67 cut to its first 8
// characters; no prices; the totals rule at line 40 and the receipt block naming the company, in
// both modes. MERIDALE: prices, the rule at line 50, no receipt block.
TEST_F(RascunhoLayoutTest, CarvuEMeridaleNaPagina)
{
    for (const bool autorizacao : {false, true}) {
        SCOPED_TRACE(autorizacao ? "autorizacao" : "rascunho");
        const QByteArray dados = Imprime(Carvu, QStringLiteral("95014"), false, autorizacao);
        const QByteArray titulo = QByteArray(24, ' ') + "ROMANEIO DE ENTREGA E SEPARA\xc7\xc3O" +
                                  QByteArray(25, ' ') + "\r\n" + QByteArray(20, ' ') +
                                  "\r\nPEDIDO: 0008002          N\xba DA NOTA: 005014";
        EXPECT_TRUE(dados.startsWith(titulo)) << dados.left(200).toStdString();
        EXPECT_EQ(dados.count("Recebemos da "), autorizacao ? 2 : 1);
        const TLeitorSaidaTexto leitor(dados);
        EXPECT_EQ(leitor.Linha(1, 40), QString(80, '='));
        EXPECT_TRUE(leitor.Linha(1, 41).startsWith(QStringLiteral("QTDE DE ITENS: 0002")));
        EXPECT_TRUE(leitor.Linha(1, 41).contains(QStringLiteral("VOLUME:        ")));
        EXPECT_TRUE(leitor.Linha(1, 43).startsWith(
            QStringLiteral("Recebemos da ") +
            RetornaValorSQL(QStringLiteral("select pardes from par where parcod = 1")).AsString() +
            QLatin1Char(' ')));
        EXPECT_EQ(leitor.Linha(1, 43).size(), 100);
        EXPECT_TRUE(leitor.Linha(1, 56).contains(QStringLiteral("Carimbo")));
        EXPECT_FALSE(dados.contains("PR.UNIT"));
        if (autorizacao) {
            const TLeitorSaidaTexto::TPosicao copia =
                leitor.Procura(QStringLiteral("AUTORIZACAO DE RECEBIMENTO DE MERCADORIA"));
            EXPECT_TRUE(leitor.Linha(copia.Pagina, copia.Linha + 1).contains("ROMANEIO"));
        }
    }
    const QByteArray tres = Imprime(Carvu, QStringLiteral("95012"), true);
    EXPECT_TRUE(tres.startsWith(Pagina66));
    EXPECT_TRUE(tres.contains("5012-3   11/04/2027 12.345,6\r\n"));

    const QByteArray meridale = Imprime(Meridale, QStringLiteral("95014"), false);
    const TLeitorSaidaTexto leitor(meridale);
    EXPECT_TRUE(
        leitor.Linha(1, 1).startsWith(QStringLiteral("PEDIDO: 0008002          CONTROLE: 005014")));
    EXPECT_EQ(leitor.Linha(1, 50), QString(80, '='));
    EXPECT_TRUE(leitor.Linha(1, 51).startsWith(QStringLiteral("QTDE DE ITENS: 0002")));
    EXPECT_TRUE(meridale.contains("PR.UNIT  PR.TOTAL"));
    EXPECT_FALSE(meridale.contains("Recebemos"));
}
