// The text separation maps (layouts 0 and 4) over loadings and orders of the demo company, and
// the dispatcher that prints a loading's map and marks it mapped.
#include "core/tests/EstacaoTestSupport.h"
#include "core/tests/FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "core/text/Texto.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "printing/RegistroImpressao.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "printing/graphic/DMMapa.h"
#include "printing/manager/FormGerImpr.h"
#include "printing/manager/RotinasTextoGerImpr.h"
#include "printing/maps/ImprimeMapaSeparacao.h"
#include "printing/maps/MapaSeparacaoLayout1.h"
#include "printing/maps/MapaSeparacaoPedido.h"
#include "printing/maps/MapaSeparacaoPorPedido.h"
#include "printing/maps/MapaSeparacaoTexto.h"
#include "printing/tests/DadosDemoImpressao.h"
#include "sales/FaturamentoPVVarejo.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/SaidaTextoTeste.h"
#include "testsupport/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int BarreiraMapa = 7305;

// Loadings of the demo company (status 'MT', the demo truck): 51 three addresses, a line sold
// by the unit ("(FRACIONADO)"), an invoiced order, a cancelled one, two localities on two
// routes whose names wrap (the demo's locality 1 moved to a route of its own), assembled twice; 52
// one order; 53 a counter ('BL') order with its invoice; 54 an order whose note passes a page; 55
// and 57 the dispatcher's (orders in 'MT', 'FT', 'EX', 'AA'); 56 cancelled.
const char *const DadosMapaSeparacao[] = {
    "insert into rota (rotacod, rotades) values (9901, 'ROTA LITORAL SUL E BAIXADA SANTISTA'), "
    "(9902, 'ROTA CENTRO EXPANDIDO E PRACA DA SE SUL')",
    "update loc set locrotacod = 9902 where loccod = 1",
    "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, loclpcod, locseq, "
    "locdist) select 9901, 'SANTOS', 1, 3550308, 9901, loclpcod, 3, 70 from loc where loccod = 1",
    "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parsit, parmuncod, "
    "parpaiscod) values (9851, 'MERCEARIA DO PORTO LTDA', 'PORTO', '11222333000181', 'ISENTO', "
    "'A', 3550308, 1)",
    "insert into cli (cliparcod, clista, cliparcodm, clibloq, cliloccod) values (9851, 'M', "
    "9851, 'N', 9901)",
    "update est set estendresumido = v.e from (values (1, 'A-01'), (2, 'A-01'), (3, 'B-02'), "
    "(4, 'C-03')) v(p, e) where estempparcod = 1 and estprocod = v.p",
    "update uve_base set uvepesobruto = case uvetipo when 'P' then 30.5 else 5.25 end, "
    "uvevolume = 0.05 where uveprocod between 1 and 4",
    "insert into car (carcod, carempparcod, carsta, carveicod, carcadhorario) select v, 1, "
    "case when v = 56 then 'EX' else 'MT' end, 1, timestamp '2026-12-14 07:00:00' from "
    "generate_series(51, 57) v",
    "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) select v, 1, 'MT', "
    "timestamp '2026-12-14 08:00:00' from generate_series(51, 57) v",
    "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values (51, 1, 'MT', "
    "timestamp '2026-12-14 10:30:15')",
    "insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod, pvcliparcod, pvplpgcod, "
    "pvtccod, pvcarcod, pvobsnf, pvobsmapa, pvcanal, pvcadhorario, pvvltotalatecar) select 1, "
    "v.pv, v.sta, 'APROVADO', 1, v.cli, 2, 2, v.car, v.obs, v.obsmapa, v.canal, timestamp "
    "'2026-12-13 16:45:00' + v.pv * interval '1 minute', 100 from (values "
    "(5101, 'MT', 30, 51, 'ENTREGAR PELA MANHA', 'SEPARAR PRIMEIRO', 'TA'), "
    "(5102, 'MT', 31, 51, null, null, 'TA'), "
    "(5103, 'FT', 9851, 51, 'NOTA JA EMITIDA', null, 'TA'), "
    "(5104, 'EX', 30, 51, 'CANCELADO', 'CANCELADO', 'TA'), "
    "(5201, 'MT', 30, 52, null, null, 'TA'), "
    "(5301, 'AA', 31, 53, null, null, 'BL'), "
    "(5401, 'MT', 30, 54, repeat('PALAVRA ', 1300), null, 'TA'), "
    "(5501, 'MT', 30, 55, null, null, 'TA'), (5502, 'FT', 30, 55, null, null, 'TA'), "
    "(5503, 'EX', 30, 55, null, null, 'TA'), (5504, 'AA', 31, 55, null, null, 'TA'), "
    "(5701, 'MT', 31, 57, null, null, 'TA')) as v(pv, sta, cli, car, obs, obsmapa, canal)",
    "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuveun, "
    "pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivlven, pvivltab) select 1, v.pv, v.seq, "
    "v.pro, u.uvecod, u.uveun, u.uvemult, v.q, v.q, v.q, v.preco, v.preco from (values "
    "(5101, 1, 1, 'P', 10, 50.0), (5101, 2, 2, 'A', 5, 7.5), (5102, 1, 1, 'P', 3, 50.0), "
    "(5102, 2, 3, 'P', 4, 80.0), (5103, 1, 4, 'P', 2, 20.0), (5104, 1, 1, 'P', 99, 1.0), "
    "(5201, 1, 3, 'P', 6, 80.0), (5301, 1, 2, 'P', 1, 40.0), (5401, 1, 1, 'P', 1, 50.0), "
    "(5501, 1, 1, 'P', 1, 50.0), (5502, 1, 1, 'P', 1, 50.0), (5503, 1, 1, 'P', 1, 50.0), "
    "(5504, 1, 1, 'P', 1, 50.0), (5701, 1, 2, 'P', 2, 40.0)) as v(pv, seq, pro, tipo, q, preco) "
    "join uve_base u on u.uveprocod = v.pro and u.uvetipo = v.tipo",
    "insert into nf (nfcod, nfempparcod, nfnum, nfserie, nfparcod, nfopnfcod, nfsta, nfcarcod, "
    "nfpvcod, nfdtemi, nfvl) values (95301, 1, 7301, '1', 31, 1, 'FT', 53, 5301, '2026-12-14', "
    "40)",
    // Layout 1's family: loading 58 without items (and without assembly), 59 one order of 30
    // lines of product 4, each in a packaging of its own (more than a page); product 1 priced in
    // the company's book, a 28-day plan in price column 3.
    "insert into car (carcod, carempparcod, carsta, carveicod, carcadhorario) values (58, 1, "
    "'MT', 1, timestamp '2026-12-14 07:00:00'), (59, 1, 'MT', 1, timestamp '2026-12-14 "
    "07:00:00')",
    "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values (59, 1, 'MT', "
    "timestamp '2026-12-14 09:00:00')",
    "insert into uve_base (uveprocod, uvetipo, uveun, uvemult, uvedispven) select 4, 'A', "
    "chr(66 + v / 10) || (v % 10), v, 'N' from generate_series(100, 129) v",
    "insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod, pvcliparcod, pvplpgcod, "
    "pvtccod, pvcarcod, pvcanal, pvcadhorario, pvvltotalatecar) values (1, 5901, 'MT', "
    "'APROVADO', 1, 30, 2, 2, 59, 'TA', timestamp '2026-12-13 17:00:00', 100)",
    "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuveun, "
    "pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivlven, pvivltab) select 1, 5901, "
    "row_number() over (order by uvecod), 4, uvecod, uveun, uvemult, 1, 1, 1, 10, 10 from "
    "uve_base where uveprocod = 4 and uvemult between 100 and 129",
    "update uve_base set uvedispven = 'S', uvepercdifpreco = 10 where uveprocod = 1 and uvetipo = "
    "'P'",
    "insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual, precodesc, "
    "precoaum) select conflpcod, 1, 'S', 40, 0, 0 from conf where confempparcod = 1",
    "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, plpgcol, "
    "plpgtipo, plpgpercfin, plpgdisp, plpgnegociado, plpgdispfv) values (9928, '28 DIAS', '28', "
    "1, 28, 3, 'P', 1.05, 'S', 'N', 'S')",
};

class MapaSeparacaoTest : public FormsTest
{
protected:
    static void SetUpTestSuite()
    {
        PreparaDemoImpressao("select 1 from pv where pvcod = 5101 and pvempparcod = 1",
                             DadosMapaSeparacao);
    }

    void SetUp() override
    {
        FormsTest::SetUp();
        DefineEmpresaSessao(EmpresaDemo);
        ASSERT_TRUE(portas_.isValid());
        TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), Porta()},
                                 {QStringLiteral("LPT9"), QStringLiteral("/nao/existe/lpt9.prn")}});
        Configura(false, false, false, 2);
    }

    void TearDown() override
    {
        TRawPrinter::SetPortMap({});
        FormsTest::TearDown();
    }

    static void Configura(bool resumo, bool observacoes, bool quebraEndereco, int ordem,
                          int layout = 0)
    {
        const auto sn = [](bool b) { return b ? QStringLiteral("S") : QStringLiteral("N"); };
        ExecutaSQL(QStringLiteral("update conf set confimpsummapsep = :0, confimpobsmapsep = :1, "
                                  "confquebraend = :2, conf_ordem_map = :3, confmapcarlay = :4 "
                                  "where confempparcod = 1"),
                   VarArrayOf({sn(resumo), sn(observacoes), sn(quebraEndereco), ordem, layout}));
    }

    QString Porta() const { return portas_.filePath(QStringLiteral("lpt1.prn")); }
    static QString Arquivo()
    {
        return TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Mapa.txt"));
    }
    static QByteArray Le(const QString &caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Layout 0 of a loading (carcod above 0) or of orders, to the printer or the file.
    QByteArray Layout0(int carcod, const std::vector<int> &pedidos, bool impressora)
    {
        QFile::remove(Arquivo());
        QFile::remove(Porta());
        TMapaSeparacaoTexto::ImprimeMapaSeparacaoLayout0(
            EmpresaDemo, carcod, pedidos,
            impressora ? QStringLiteral("LPT1") : TImpressaoMatricial::DestinoArquivo, true);
        return Le(impressora ? Porta() : Arquivo());
    }
    QByteArray Layout4(int carcod, bool impressora)
    {
        QFile::remove(Arquivo());
        QFile::remove(Porta());
        TMapaSeparacaoTexto::ImprimeMapaSeparacaoLayout4(
            EmpresaDemo, carcod,
            impressora ? QStringLiteral("LPT1") : TImpressaoMatricial::DestinoArquivo, true);
        return Le(impressora ? Porta() : Arquivo());
    }

    // A map of layout 1's family (1, 2, 3 or 11).
    QByteArray Familia1(int layout, int carcod, bool impressora)
    {
        QFile::remove(Arquivo());
        QFile::remove(Porta());
        const QString destino =
            impressora ? QStringLiteral("LPT1") : TImpressaoMatricial::DestinoArquivo;
        switch (layout) {
        case 1:
            ImprimeMapaSeparacaoLayout1(EmpresaDemo, carcod, destino, true);
            break;
        case 2:
            ImprimeMapaSeparacaoLayout2(EmpresaDemo, carcod, destino, true);
            break;
        case 3:
            ImprimeMapaSeparacaoLayout3(EmpresaDemo, carcod, destino, true);
            break;
        default:
            ImprimeMapaSeparacaoLayout11(EmpresaDemo, carcod, destino, true);
            break;
        }
        return Le(impressora ? Porta() : Arquivo());
    }

    void EsperaMensagem(const QString &texto)
    {
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [texto](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
            return mrOk;
        });
    }

    static QString Golden(const QString &caso)
    {
        return ArquivoGoldenTexto(QStringLiteral("src/printing/tests"),
                                  QStringLiteral("mapa-layout0"), caso);
    }

    TRelogioServidorFixo relogio_{QDateTime(QDate(2026, 12, 15), QTime(8, 15, 42))};
    TAreaDeTrabalhoTeste area_;
    TAbridorGravado abridor_;
    QTemporaryDir portas_;
};

// The footer's "de N" of every page, as read back.
QStringList RodapesPaginas(const TLeitorSaidaTexto &leitor)
{
    QStringList rodapes;
    for (int p = 1; p <= leitor.Paginas(); ++p)
        for (const QString &linha : leitor.Linhas(p))
            if (linha.contains(QStringLiteral("Itens no endereco")))
                rodapes << linha.section(QStringLiteral("Pagina : "), 1).trimmed();
    return rodapes;
}

// Both modes on a printer and in the file against their golden bytes: the printer's set-up and
// closing form feed, SO/DC4 where each variant keeps them; the file without form feeds.
TEST_F(MapaSeparacaoTest, Layout0ConfereComGolden)
{
    Configura(true, true, true, 2);
    struct TCaso
    {
        const char *nome;
        int carcod;
        std::vector<int> pedidos;
        bool impressora;
    };
    const TCaso casos[] = {
        {"carregamento-porta", 51, {}, true},
        {"carregamento-arquivo", 51, {}, false},
        {"pedidos-porta", 0, {5102, 5101}, true},
        {"pedidos-arquivo", 0, {5102, 5101}, false},
        {"bl-porta", 53, {}, true},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray dados = Layout0(c.carcod, c.pedidos, c.impressora);
        EXPECT_EQ(ComparaComGoldenTexto(dados, Golden(QString::fromLatin1(c.nome))), QString());
        EXPECT_EQ(dados.startsWith(TImpressaoMatricial::ControlePadrao()), c.impressora);
        EXPECT_EQ(dados.endsWith("\x0c"), c.impressora);
        if (!c.impressora) {
            EXPECT_FALSE(dados.contains('\x0c'));
            EXPECT_FALSE(dados.contains('\x1b'));
        }
    }
    EXPECT_EQ(abridor_.Abertos, QStringList(2, Arquivo()));
    // with the counter order's line the footer still counts the pages written
    const QByteArray bl = Layout0(53, {}, true);
    EXPECT_EQ(RodapesPaginas(TLeitorSaidaTexto(bl)),
              QStringList(QStringLiteral("1 de ") + QString::number(bl.count('\x0c'))));
}

// The header of each mode: the loading with its latest assembly, the orders mode with the first
// order and no vehicle; "Peso Bruto" on every variant with SO; the routes wrapped at 95.
TEST_F(MapaSeparacaoTest, Layout0Cabecalho)
{
    const QString sep = QStringLiteral("Rota(s)      : ");
    {
        const QByteArray dados = Layout0(51, {}, true);
        const TLeitorSaidaTexto leitor(dados);
        EXPECT_TRUE(leitor.Linha(1, 5).startsWith(
            QStringLiteral("Carregamento : 00051      Data : 14/12/2026 10:30:15")));
        EXPECT_EQ(leitor.Linha(1, 6), QStringLiteral("Peso Bruto : 605,75 Kg"));
        EXPECT_EQ(leitor.Linha(1, 7), sep + QStringLiteral("ROTA CENTRO EXPANDIDO E PRACA DA SE "
                                                           "SUL / ROTA CENTRO-NORTE / ROTA "
                                                           "LITORAL SUL E BAIXADA"));
        EXPECT_EQ(leitor.Linha(1, 8), QString(15, u' ') + QStringLiteral("SANTISTA"));
        EXPECT_EQ(leitor.Linha(1, 9), QStringLiteral("Veiculo: TRUCK BAU 14T - Placa: BRA2E19"));
        EXPECT_TRUE(dados.contains("\x0ePeso Bruto"));
        EXPECT_TRUE(dados.contains("\x0e"
                                   "Carregamento : 00051"));
    }
    {
        const QByteArray dados = Layout0(0, {5102, 5101}, false);
        const TLeitorSaidaTexto leitor(dados);
        EXPECT_EQ(leitor.Linha(1, 5), QStringLiteral("Pedido : 05101      Data : 17/12/2026 "
                                                     "05:46:00"));
        EXPECT_TRUE(dados.contains("\x0ePeso Bruto"));
        EXPECT_EQ(leitor.Linha(1, 8), QStringLiteral("Veiculo:  - Placa: "));
        EXPECT_FALSE(dados.contains("\x0eMapa para"));
    }
}

// The products by address: with the address break each address on its own page after its
// footer, without it one heading and one footer naming the first address; the line sold by the
// unit marked; cancelled orders left out; "de N" equal to the pages written.
TEST_F(MapaSeparacaoTest, Layout0EnderecosEPaginas)
{
    for (const bool quebra : {true, false}) {
        SCOPED_TRACE(quebra ? "com quebra" : "sem quebra");
        Configura(false, false, quebra, 1);
        const QByteArray dados = Layout0(51, {}, false);
        const QString texto = QString::fromLatin1(dados);
        EXPECT_EQ(texto.count(QStringLiteral("Endereco : ")), quebra ? 3 : 1);
        EXPECT_TRUE(texto.contains(QStringLiteral("(FRACIONADO)")));
        EXPECT_EQ(texto.count(QStringLiteral("(FRACIONADO)")), 1);
        EXPECT_FALSE(texto.contains(QStringLiteral("99,00")));
        EXPECT_TRUE(texto.contains(QStringLiteral("13,00")));
        const QStringList rodapes = texto.split(QStringLiteral("Itens no endereco "));
        EXPECT_EQ(rodapes.size() - 1, quebra ? 3 : 1);
        if (!quebra) {
            EXPECT_TRUE(texto.contains(QStringLiteral("4 Itens no endereco A-01")));
        }
    }
    // the pages a printer gets: one per address, the footer telling their number
    Configura(false, false, true, 1);
    const TLeitorSaidaTexto leitor(Layout0(51, {}, true));
    EXPECT_EQ(RodapesPaginas(leitor),
              (QStringList{QStringLiteral("1 de 3"), QStringLiteral("2 de 3"),
                           QStringLiteral("3 de 3")}));
}

// Notes of every order, also one without a note; a note longer than a page goes on after a
// new page header; the footer still counts the pages written, with the summary after them.
TEST_F(MapaSeparacaoTest, Layout0ObservacoesEResumo)
{
    Configura(true, true, false, 2);
    {
        const QString texto = QString::fromLatin1(Layout0(51, {}, false));
        EXPECT_TRUE(texto.contains(QStringLiteral("OBS: Pedido - 5101  ENTREGAR PELA MANHA")));
        EXPECT_TRUE(texto.contains(QStringLiteral("OBS: Pedido - 5102\r\n")));
        EXPECT_TRUE(texto.contains(QStringLiteral("OBS: Pedido - 5103  NOTA JA EMITIDA")));
        EXPECT_FALSE(texto.contains(QStringLiteral("CANCELADO")));
        // the summary: pages, product rows, quantity, the loading's value, weight and volume
        EXPECT_TRUE(texto.contains(QStringLiteral("Resumo :")));
        const auto linhaResumo = [&texto](const QString &rotulo) {
            const qsizetype i = texto.indexOf(QStringLiteral("\r\n") + rotulo);
            return i < 0 ? QString() : texto.mid(i + 2, 55);
        };
        EXPECT_EQ(linhaResumo(QStringLiteral("Paginas:")),
                  AlinhaTexto(QStringLiteral("Paginas:"), 40, u'e', false) +
                      AlinhaTexto(QStringLiteral("1 a 2"), 15, u'd', false));
        EXPECT_TRUE(linhaResumo(QStringLiteral("Qtde Itens:")).endsWith(QStringLiteral(" 4")));
        EXPECT_TRUE(linhaResumo(QStringLiteral("Qtde Volumes:")).endsWith(QStringLiteral(" 24")));
        EXPECT_TRUE(
            linhaResumo(QStringLiteral("Valor total:")).endsWith(QStringLiteral(" 1.047,50")));
        // localities: SE (one order), SANTANA (one), SANTOS (one invoiced); deliveries count
        // clients
        for (const char *l : {"SE", "SANTANA", "SANTOS"})
            EXPECT_TRUE(texto.contains(QString::fromLatin1(l))) << l;
        EXPECT_TRUE(texto.contains(QStringLiteral("Localidade")));
    }
    {
        // the long note: the pages the footer counts are the pages written, the notes going on
        // after a form feed and the page header
        const QByteArray dados = Layout0(54, {}, true);
        const TLeitorSaidaTexto leitor(dados);
        const int paginas = int(dados.count('\x0c'));
        EXPECT_EQ(RodapesPaginas(leitor),
                  QStringList(QStringLiteral("1 de ") + QString::number(paginas)));
        EXPECT_GE(paginas, 2);
        EXPECT_EQ(leitor.Procura(QStringLiteral("Pagina: 0002")).Pagina, 2);
        // a full page: 62 counted lines and the uncounted "Peso Bruto"
        EXPECT_EQ(leitor.Linhas(1).size(), 63);
        EXPECT_TRUE(dados.contains("\x0c\r\n"));
    }
}

// Orders mode: nothing without orders; the summary's loading values zero.
TEST_F(MapaSeparacaoTest, Layout0ModoPedidos)
{
    Configura(true, false, false, 2);
    EXPECT_TRUE(Layout0(0, {}, false).isEmpty());
    EXPECT_FALSE(QFile::exists(Arquivo()));
    const QString texto = QString::fromLatin1(Layout0(0, {5101}, false));
    EXPECT_TRUE(texto.contains(AlinhaTexto(QStringLiteral("Valor total:"), 40, u'e', false) +
                               AlinhaTexto(QStringLiteral("0,00"), 15, u'd', false)));
    EXPECT_TRUE(texto.contains(AlinhaTexto(QStringLiteral("Peso total:"), 40, u'e', false) +
                               AlinhaTexto(QStringLiteral("0,00"), 15, u'd', false)));
    // an order without lines to pick (cancelled): the page header, one heading with an empty
    // address and a footer with no items
    Configura(false, false, false, 2);
    const TLeitorSaidaTexto vazio(Layout0(0, {5503}, false));
    EXPECT_EQ(vazio.Linha(1, 9), QStringLiteral(" Endereco : "));
    EXPECT_TRUE(vazio.Linha(1, 14).startsWith(QStringLiteral(" 0 Itens no endereco  ")));
    EXPECT_TRUE(vazio.Linha(1, 14).endsWith(QStringLiteral("Pagina : 1 de 1")));
}

// The product order by the company's setting: 1 address and description, otherwise address,
// reference and description.
TEST_F(MapaSeparacaoTest, Layout0OrdemDosProdutos)
{
    ExecutaSQL(QStringLiteral("update pro set proref = case procod when 1 then 'A1' else 'Z2' "
                              "end where procod in (1, 2)"));
    for (const int ordem : {1, 2}) {
        SCOPED_TRACE(ordem);
        Configura(false, false, false, ordem);
        const QString texto = QString::fromLatin1(Layout0(51, {}, false));
        const qsizetype tioJoao = texto.indexOf(QStringLiteral("TIO JOAO 5KG"));
        const qsizetype camil = texto.indexOf(QStringLiteral("CAMIL 1KG CAMIL UNIDADE"));
        ASSERT_TRUE(tioJoao > 0 && camil > 0);
        EXPECT_EQ(tioJoao < camil, ordem == 2);
    }
    ExecutaSQL(QStringLiteral("update pro set proref = null where procod in (1, 2)"));
}

// A loading no longer available, a negative code and a printer that cannot be reached: nothing
// written, each told with avisar; no error reaches the caller.
TEST_F(MapaSeparacaoTest, Layout0Falhas)
{
    EsperaMensagem(TMapaSeparacaoTexto::TextoIndisponivel);
    EXPECT_TRUE(Layout0(56, {}, false).isEmpty());
    EsperaMensagem(TMapaSeparacaoTexto::TextoIndisponivel);
    EXPECT_TRUE(Layout0(-1, {5101}, false).isEmpty());
    EsperaMensagem(QStringLiteral("Erro na Impressão!"));
    TMapaSeparacaoTexto::ImprimeMapaSeparacaoLayout0(EmpresaDemo, 51, {}, QStringLiteral("LPT9"),
                                                     true);
    EsperaMensagem(QStringLiteral("Erro na Impressão!"));
    TMapaSeparacaoTexto::ImprimeMapaSeparacaoLayout0(EmpresaDemo, 51, {},
                                                     QStringLiteral("PORTA_INEXISTENTE"), true);
    // without avisar, silent
    TMapaSeparacaoTexto::ImprimeMapaSeparacaoLayout0(EmpresaDemo, 56, {}, QStringLiteral("LPT1"),
                                                     false);
    EXPECT_FALSE(QFile::exists(Porta()));
}

// Layout 4: the map notes of every order whatever the notes flag, never the general note; a
// printer's output ends with a form feed with or without the summary.
TEST_F(MapaSeparacaoTest, Layout4)
{
    for (const bool resumo : {false, true}) {
        SCOPED_TRACE(resumo ? "com resumo" : "sem resumo");
        Configura(resumo, false, false, 2, 4);
        const QByteArray dados = Layout4(51, true);
        const QString texto = QString::fromLatin1(dados);
        EXPECT_TRUE(dados.startsWith(TImpressaoMatricial::ControlePadrao()));
        EXPECT_TRUE(dados.endsWith("\x0c"));
        EXPECT_TRUE(texto.contains(QStringLiteral("OBS: Pedido - 5101  SEPARAR PRIMEIRO")));
        EXPECT_TRUE(texto.contains(QStringLiteral("OBS: Pedido - 5102\r\n")));
        EXPECT_FALSE(texto.contains(QStringLiteral("ENTREGAR PELA MANHA")));
        EXPECT_EQ(texto.contains(QStringLiteral("Resumo :")), resumo);
    }
    EXPECT_EQ(ComparaComGoldenTexto(Layout4(51, false),
                                    ArquivoGoldenTexto(QStringLiteral("src/printing/tests"),
                                                       QStringLiteral("mapa-layout4"),
                                                       QStringLiteral("carregamento-arquivo"))),
              QString());
}

// ---- layout 1's family (1, 2, 3, 11) ----------------------------------------------------------

// The family's printer set-up: draft, 10 cpi, condensed, 1/6", no skip, 66 lines.
const QByteArray ControleFamilia1 =
    QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x32\x1b\x4f\x1b\x43\x42");

// The lines of a whole output, control bytes kept.
QStringList LinhasSaida(const QByteArray &dados)
{
    return QString::fromLatin1(dados).split(QStringLiteral("\r\n"));
}

int Conta(const QByteArray &dados, const char *texto)
{
    return int(QString::fromLatin1(dados).count(QString::fromLatin1(texto)));
}

// Loading 51 in each layout and output, line for line: the printer's set-up and its page,
// date, user and loading lines; the file without them, set-up bytes or form feeds, starting at
// the gross weight (layout 11 at its page line, which goes to both).
TEST_F(MapaSeparacaoTest, Familia1ConfereComGolden)
{
    Configura(true, true, true, 2);
    for (const int layout : {1, 2, 3, 11})
        for (const bool impressora : {true, false}) {
            const QString caso = impressora ? QStringLiteral("carregamento-porta")
                                            : QStringLiteral("carregamento-arquivo");
            SCOPED_TRACE(QString::number(layout).toStdString() + " " + caso.toStdString());
            const QByteArray dados = Familia1(layout, 51, impressora);
            EXPECT_EQ(ComparaComGoldenTexto(dados,
                                            ArquivoGoldenTexto(QStringLiteral("src/printing/tests"),
                                                               QStringLiteral("mapa-layout") +
                                                                   QString::number(layout),
                                                               caso)),
                      QString());
            EXPECT_EQ(dados.startsWith(ControleFamilia1), impressora);
            EXPECT_EQ(dados.endsWith("\x0c"), impressora);
            if (!impressora) {
                EXPECT_FALSE(dados.contains('\x0c'));
                EXPECT_FALSE(dados.contains('\x1b'));
                EXPECT_TRUE(dados.startsWith(layout == 11 ? "\x0ePagina: 0001" : "\x0ePeso Bruto"));
            }
        }
}

// Product 1's main packaging in the company's book at 28 days: 40 × its multiplier × 1,10
// (packaging difference) to 4 decimals, × 1,05 (the factor of the 28-day plan's column).
double PrecoLivro28Dias()
{
    return RetornaValorSQL(
               QStringLiteral("select round(round(40 * uvemult::numeric * 1.10, 4) * 1.05, 4) "
                              "from uve_base where uveprocod = 1 and uvetipo = 'P'"))
        .AsFloat();
}

// Layout 1: the header on the first page only, later pages starting with what runs on; the
// final form feed only after the summary; notes going on after a form feed and a line end;
// quantities and locality counts with decimals by the company's option; the book's price at
// 28 days and the average price sold; a loading without weight.
TEST_F(MapaSeparacaoTest, Familia1Layout1)
{
    Configura(false, false, false, 2, 1);
    {
        const QByteArray dados = Familia1(1, 59, true);
        const TLeitorSaidaTexto leitor(dados);
        ASSERT_GE(leitor.Paginas(), 2);
        EXPECT_EQ(Conta(dados, "Mapa para separacao"), 1);
        EXPECT_TRUE(leitor.Linha(2, 1).startsWith(QStringLiteral(" Endereco : ")));
        EXPECT_FALSE(dados.endsWith("\x0c")) << "sem resumo, sem salto final";
        // 62 counted lines on the first page, "Peso Bruto" not among them
        EXPECT_EQ(leitor.Linhas(1).size(), 63);
    }
    Configura(true, true, false, 2, 1);
    {
        const QByteArray dados = Familia1(1, 54, true);
        EXPECT_TRUE(dados.endsWith("\x0c"));
        EXPECT_TRUE(dados.contains("\x0c\r\nPALAVRA"));
        EXPECT_EQ(Conta(dados, "Mapa para separacao"), 1);
    }
    for (const bool fracionado : {false, true}) {
        SCOPED_TRACE(fracionado ? "fracionado" : "inteiro");
        ExecutaSQL(
            QStringLiteral("update conf set conf_usa_qtde_frac = :0 where confempparcod = 1"),
            fracionado ? QStringLiteral("S") : QStringLiteral("N"));
        const QStringList linhas = LinhasSaida(Familia1(1, 51, false));
        const auto linha = [&linhas](const QString &trecho) {
            for (const QString &l : linhas)
                if (l.contains(trecho))
                    return l;
            return QString();
        };
        // product 1 in its main packaging: 13 to pick, 40 × its multiplier × 1,10 × 1,05 in the
        // book, 50 sold
        const QString produto1 = linha(QStringLiteral("TIO JOAO 5KG"));
        EXPECT_TRUE(produto1.startsWith(
            QLatin1Char(' ') +
            AlinhaTexto(fracionado ? QStringLiteral("13,00") : QStringLiteral("13"), 10, u'c',
                        true) +
            QStringLiteral(" |")))
            << produto1.toStdString();
        EXPECT_TRUE(produto1.endsWith(
            QLatin1Char('|') +
            AlinhaTexto(FormatFloat(QStringLiteral("#,##0.00"), PrecoLivro28Dias()), 11, u'd',
                        true) +
            QStringLiteral(" |      50,00 |")))
            << produto1.toStdString();
        // no price in the book: 0
        EXPECT_TRUE(linha(QStringLiteral("CAMIL 1KG CAMIL UNIDADE"))
                        .endsWith(QStringLiteral("|       0,00 |       7,50 |")));
        EXPECT_TRUE(linha(QStringLiteral("SANTANA"))
                        .contains(fracionado ? QStringLiteral("1,00        1,00      ")
                                             : QStringLiteral("1           1         ")))
            << linha(QStringLiteral("SANTANA")).toStdString();
        EXPECT_EQ(linha(QStringLiteral("Qtde Volumes:")),
                  AlinhaTexto(QStringLiteral("Qtde Volumes:"), 20, u'e', false) +
                      AlinhaTexto(fracionado ? QStringLiteral("24,00") : QStringLiteral("24"), 35,
                                  u'd', true));
    }
    ExecutaSQL(QStringLiteral("update conf set conf_usa_qtde_frac = 'N' where confempparcod = 1"));
    // a loading without weight: value per kilo 0
    const QStringList vazio = LinhasSaida(Familia1(1, 58, false));
    EXPECT_TRUE(vazio.contains(AlinhaTexto(QStringLiteral("Valor/Peso :"), 20, u'e', false) +
                               AlinhaTexto(QStringLiteral("0,00"), 35, u'd', true)));
}

// Layouts 2, 3 and 11 by case: headings and footers with the address break on and off, the
// footer's page of pages, the heading an overflowing item repeats on the new page, layout 3's
// boxes after every address, layout 11's consecutive order headings and one signature block, a
// loading without items, the routes whole however long their list.
TEST_F(MapaSeparacaoTest, Familia1Layouts2311)
{
    for (const int layout : {2, 3, 11}) {
        SCOPED_TRACE(layout);
        for (const bool quebra : {true, false}) {
            Configura(false, false, quebra, 2, layout);
            const QByteArray dados = Familia1(layout, 51, false);
            const int enderecos = layout == 11 ? 0 : quebra ? 3 : 1;
            EXPECT_EQ(Conta(dados, " Endereco : "), enderecos);
            EXPECT_EQ(Conta(dados, "Itens no endereco"), enderecos);
            EXPECT_EQ(Conta(dados, "Assinatura do estoquista"), layout == 2   ? 0
                                                                : layout == 3 ? enderecos
                                                                              : 1);
            EXPECT_EQ(Conta(dados, "Pedido : "), layout == 11 ? 3 : 0);
            EXPECT_EQ(Conta(dados, layout == 3 || layout == 11 ? "|Ref.     |" : "|Cod.     |"),
                      layout == 11 ? 3 : enderecos);
        }
        // more items than a page: every footer tells its page of the pages written; the
        // item that does not fit comes after the address (order) heading
        Configura(false, false, false, 2, layout);
        const QByteArray dados = Familia1(layout, 59, true);
        const TLeitorSaidaTexto leitor(dados);
        ASSERT_EQ(leitor.Paginas(), 2);
        if (layout == 11) {
            EXPECT_EQ(leitor.Linha(2, 1), QString(131, u'='));
            EXPECT_TRUE(leitor.Linha(2, 2).startsWith(QStringLiteral("Carregamento : 00059")))
                << leitor.Linha(2, 2).toStdString();
            EXPECT_TRUE(leitor.Linha(2, 2).contains(QStringLiteral("Pedido : 5901")));
        } else {
            EXPECT_EQ(leitor.Linha(2, 1).trimmed(), QStringLiteral("Endereco : C-03"));
            EXPECT_EQ(RodapesPaginas(leitor), QStringList(QStringLiteral("2 de 2")));
        }
        // a loading without items nor assembly
        const QString vazio = QString::fromLatin1(Familia1(layout, 58, true));
        EXPECT_TRUE(vazio.contains(QStringLiteral("Data : 30/12/1899 00:00:00")));
        if (layout == 11) {
            EXPECT_TRUE(vazio.contains(QStringLiteral("Pedido : 0 ")));
            EXPECT_TRUE(vazio.contains(QStringLiteral("Localidade: - ")));
        } else {
            EXPECT_TRUE(vazio.contains(QStringLiteral(" 0 Itens no endereco  ")));
        }
    }
    // the route names, however long the list, printed whole on both outputs
    for (const bool impressora : {true, false}) {
        QStringList pedacos;
        for (QString l : LinhasSaida(Familia1(2, 51, impressora)))
            if (l.remove(QLatin1Char('\x0e'))
                    .remove(QLatin1Char('\x14'))
                    .startsWith(QStringLiteral("Rota(s)      : ")) ||
                (!pedacos.isEmpty() && l.startsWith(QString(15, u' ')) && !l.trimmed().isEmpty() &&
                 !l.startsWith(QStringLiteral("Veiculo"))))
                pedacos << l.mid(15).trimmed();
        EXPECT_EQ(pedacos.join(QLatin1Char(' ')),
                  QStringLiteral("ROTA CENTRO EXPANDIDO E PRACA DA SE SUL / ROTA CENTRO-NORTE / "
                                 "ROTA LITORAL SUL E BAIXADA SANTISTA"));
        EXPECT_GE(pedacos.size(), 2);
    }
}

// A product without a brand stays on every map of the family, with a blank brand.
TEST_F(MapaSeparacaoTest, Familia1ProdutoSemMarca)
{
    const int marca =
        RetornaValorSQL(QStringLiteral("select promarcascod from pro where procod = 3"))
            .AsInteger();
    ExecutaSQL(QStringLiteral("update pro set promarcascod = null where procod = 3"));
    Configura(true, false, false, 2);
    for (const int layout : {1, 2, 3, 11}) {
        SCOPED_TRACE(layout);
        const QStringList linhas = LinhasSaida(Familia1(layout, 52, false));
        EXPECT_TRUE(linhas.contains(AlinhaTexto(QStringLiteral("Qtde Itens:"), 20, u'e', false) +
                                    AlinhaTexto(QStringLiteral("1"), 35, u'd', true)));
    }
    ExecutaSQL(QStringLiteral("update pro set promarcascod = :0 where procod = 3"), marca);
}

// f_vv: the book's price of a priced packaging at 28 days, 0 without a price; another kind
// refused.
TEST_F(MapaSeparacaoTest, FuncaoPrecoVenda)
{
    const auto preco = [](int produto, const char *tipo) {
        return RetornaValorSQL(QStringLiteral("select f_vv(1, :0, uvecod, :1, 0, 0, 4, 5) from "
                                              "uve_base where uveprocod = :0 and uvetipo = 'P'"),
                               VarArrayOf({produto, QString::fromLatin1(tipo)}))
            .AsFloat();
    };
    EXPECT_DOUBLE_EQ(preco(1, "LP"), PrecoLivro28Dias());
    EXPECT_GT(PrecoLivro28Dias(), 46.0);
    EXPECT_DOUBLE_EQ(preco(2, "LP"), 0.0);
    // the same as the price resolution gives for the 28-day plan
    EXPECT_DOUBLE_EQ(
        RetornaValorSQL(QStringLiteral("select fprvltab from conf, f_preco(conflpcod, 0, 0, "
                                       "9928, 5) where confempparcod = 1 and fprprocod = 1 "
                                       "and fprembcod = (select uvecod from uve_base where "
                                       "uveprocod = 1 and uvetipo = 'P')"))
            .AsFloat(),
        PrecoLivro28Dias());
    EXPECT_THROW(preco(1, "XX"), EDatabaseError);
}
} // namespace

namespace {

// The dispatcher on loadings 55 and 57, brought back to 'MT' before each case.
class ImprimeMapaSeparacaoTest : public MapaSeparacaoTest
{
protected:
    void SetUp() override
    {
        MapaSeparacaoTest::SetUp();
        RegistrarMapasSeparacao();
        Sessao.CodigoUsuario = 2;
        Restaura();
    }

    static void Restaura()
    {
        Configura(false, false, false, 2);
        ExecutaSQL(QStringLiteral("delete from cars where carscarsta = 'MP' and carscarcod in "
                                  "(53, 55, 57) and carscarempparcod = 1"));
        ExecutaSQL(QStringLiteral("update car set carsta = 'MT' where carcod in (53, 55, 57) and "
                                  "carempparcod = 1"));
        ExecutaSQL(
            QStringLiteral("update pv set pvsta = v.sta from (values (5501, 'MT'), (5502, "
                           "'FT'), (5503, 'EX'), (5504, 'AA'), (5701, 'MT'), (5301, 'AA')) v(pv, "
                           "sta) "
                           "where pvempparcod = 1 and pvcod = v.pv"));
    }

    // The printer dialog answered with `porta` ("<Arquivo>" ticks the file), or cancelled.
    void EscolhePorta(const QString &porta)
    {
        dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [porta](TForm &form) {
            if (porta.isEmpty())
                return mrCancel;
            auto &f = dynamic_cast<TFormImpressoras &>(form);
            if (porta == TImpressaoMatricial::DestinoArquivo) {
                f.CheckArq->SetChecked(true);
            } else {
                f.ComboBox1->Items().Add(QStringLiteral("   TESTE"));
                f.ListPorta << porta;
                f.ComboBox1->SetItemIndex(f.ComboBox1->Items().Count() - 1);
            }
            f.Button2->Click();
            return mrNone;
        });
    }

    static int LinhasMP(int carregamento)
    {
        return RetornaValorSQL(QStringLiteral("select count(*) from cars where carscarcod = :0 "
                                              "and carscarempparcod = 1 and carscarsta = 'MP' "
                                              "and carsobs = 'Carregamento Mapeado.' and "
                                              "carsparcod = 2 and carsdhi = timestamp "
                                              "'2026-12-15 08:15:42'"),
                               carregamento)
            .AsInteger();
    }
    static QString Status(const char *sql, int codigo)
    {
        return RetornaValorSQL(QString::fromLatin1(sql), codigo).AsString();
    }
    static QString StatusCarregamento(int c)
    {
        return Status("select carsta from car where carempparcod = 1 and carcod = :0", c);
    }
    static QString StatusPedido(int p)
    {
        return Status("select pvsta from pv where pvempparcod = 1 and pvcod = :0", p);
    }
    // The orders of loading 55 in code order.
    static QString StatusPedidos55()
    {
        return StatusPedido(5501) + QLatin1Char(',') + StatusPedido(5502) + QLatin1Char(',') +
               StatusPedido(5503) + QLatin1Char(',') + StatusPedido(5504);
    }
};

// The marking by case: the first map writes the 'MP' row and moves the reserving orders; a
// second map writes no row and moves them again; a cancelled printer choice or a code without
// layout still marks; a bad list or a database error rolls back with the message.
TEST_F(ImprimeMapaSeparacaoTest, MarcaOCarregamentoPorCaso)
{
    struct TCaso
    {
        const char *nome;
        int layout;
        QString porta;          // empty: the dialog cancelled
        const char *lista;      // the loadings
        bool impresso;          // Mapa.txt written
        const char *mensagem;   // expected message, or null
        int linhasMP;           // 'MP' rows of loading 55 afterwards
        QString pedidos;        // statuses of 5501..5504 afterwards
        bool semLayout = false; // the code's layout taken out of the table first
    };
    const QString marcados = QStringLiteral("MP,FT,EX,MP");
    const QString intactos = QStringLiteral("MT,FT,EX,AA");
    const QString arquivo = TImpressaoMatricial::DestinoArquivo;
    const TCaso casos[] = {
        {"primeiro mapa", 0, arquivo, "55", true, nullptr, 1, marcados},
        {"impressora cancelada", 0, QString(), "55", false, nullptr, 1, marcados},
        {"codigo sem layout", 12, arquivo, "55", false, nullptr, 1, marcados},
        {"layout 4", 4, arquivo, "55", true, nullptr, 1, marcados},
        {"lista invalida", 0, QString(), "55;drop", false,
         "Problema no mapeamento! Contate o suporte técnico.\r\nCódigo inválido na lista do mapa: "
         "\"55;drop\".",
         0, intactos},
        {"layout 1", 1, arquivo, "55", true, nullptr, 1, marcados},
        {"layout 2", 2, arquivo, "55", true, nullptr, 1, marcados},
        {"layout 3", 3, arquivo, "55", true, nullptr, 1, marcados},
        {"layout 11", 11, arquivo, "55", true, nullptr, 1, marcados},
        {"layout ainda nao disponivel", 2, arquivo, "55", false,
         "Função ainda não disponível: ImprimeMapaSeparacaoLayout2", 0, intactos, true},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        Restaura();
        Configura(false, false, false, 2, c.layout);
        QFile::remove(Arquivo());
        // a list that is not codes is refused before the printer is asked for
        if (QString::fromLatin1(c.lista).contains(QLatin1Char(';')) == false)
            EscolhePorta(c.porta);
        if (c.mensagem)
            EsperaMensagem(QString::fromUtf8(c.mensagem));
        if (c.semLayout)
            RegistrarLayoutMapaTexto(c.layout, nullptr);
        ImprimeMapaSeparacao(QString::fromLatin1(c.lista), QString());
        RegistrarMapasSeparacao();
        EXPECT_EQ(QFile::exists(Arquivo()), c.impresso);
        if (c.impresso) {
            EXPECT_TRUE(Le(Arquivo()).contains("Peso Bruto : "));
        }
        EXPECT_EQ(LinhasMP(55), c.linhasMP);
        EXPECT_EQ(StatusCarregamento(55), c.linhasMP ? QStringLiteral("MP") : QStringLiteral("MT"));
        EXPECT_EQ(StatusPedidos55(), c.pedidos);
        EXPECT_EQ(TControleTransacao::Banco()->InTransaction(), false);
    }

    // a second map: no new row, the orders moved again
    Restaura();
    EscolhePorta(QString());
    ImprimeMapaSeparacao(QStringLiteral("55"), QString());
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'AA' where pvempparcod = 1 and pvcod = 5504"));
    EscolhePorta(QString());
    ImprimeMapaSeparacao(QStringLiteral("55"), QString());
    EXPECT_EQ(LinhasMP(55), 1);
    EXPECT_EQ(StatusPedido(5504), QStringLiteral("MP"));
}

// Two loadings in one call: each one's map in turn, both marked; the orders mode of the
// marking when no loading is given.
TEST_F(ImprimeMapaSeparacaoTest, VariosCarregamentos)
{
    EscolhePorta(TImpressaoMatricial::DestinoArquivo);
    ImprimeMapaSeparacao(QStringLiteral("55, 57"), QString());
    EXPECT_EQ(LinhasMP(55), 1);
    EXPECT_EQ(LinhasMP(57), 1);
    EXPECT_EQ(StatusPedido(5701), QStringLiteral("MP"));
    // the last map stays in the file; both were opened
    EXPECT_EQ(abridor_.Abertos.size(), 2);
    EXPECT_TRUE(
        QString::fromLatin1(Le(Arquivo())).contains(QStringLiteral("Carregamento : 00057")));
}

// A writing-pass failure is told ("Erro na Impressão!…") and the marking is still committed; a
// database error of the selection rolls back with the dispatcher's message.
TEST_F(ImprimeMapaSeparacaoTest, FalhasDaImpressao)
{
    EscolhePorta(QStringLiteral("LPT9"));
    EsperaMensagem(QStringLiteral("Erro na Impressão!"));
    ImprimeMapaSeparacao(QStringLiteral("55"), QString());
    EXPECT_EQ(LinhasMP(55), 1);
    EXPECT_EQ(StatusPedido(5501), QStringLiteral("MP"));

    // a database error of the printing pass (the counter order's invoice line of loading 53):
    // rolled back to the printing's savepoint, told as a printing failure, and the marking and
    // commit still run on a usable transaction
    Restaura();
    ExecutaSQL(QStringLiteral("alter table nf rename column nfserie to nfserie_fora"));
    QFile::remove(Arquivo());
    EscolhePorta(TImpressaoMatricial::DestinoArquivo);
    EsperaMensagem(QStringLiteral("Erro na Impressão!"));
    ImprimeMapaSeparacao(QStringLiteral("53"), QString());
    ExecutaSQL(QStringLiteral("alter table nf rename column nfserie_fora to nfserie"));
    EXPECT_FALSE(QFile::exists(Arquivo()));
    EXPECT_EQ(LinhasMP(53), 1);
    EXPECT_EQ(StatusPedido(5301), QStringLiteral("MP"));

    // an error of the data selection: nothing kept
    Restaura();
    ExecutaSQL(QStringLiteral("alter table rota rename column rotades to rotades_fora"));
    EscolhePorta(TImpressaoMatricial::DestinoArquivo);
    EsperaMensagem(QStringLiteral("Problema no mapeamento! Contate o suporte técnico.\r\n"));
    ImprimeMapaSeparacao(QStringLiteral("55"), QString());
    ExecutaSQL(QStringLiteral("alter table rota rename column rotades_fora to rotades"));
    EXPECT_EQ(LinhasMP(55), 0);
    EXPECT_EQ(StatusPedido(5501), QStringLiteral("MT"));
}

// The graphic codes: no printer choice, the selection handed to the graphic module, code 9 two
// previews (the second from the per-order lines); a drawing this version lacks rolls back with
// the message.
TEST_F(ImprimeMapaSeparacaoTest, MapasGraficos)
{
    TDMMapa *mapa = ObtemDMMapa();
    QStringList desenhos;
    const auto anteriores = std::make_tuple(mapa->RvSysMapa2.OnPrint, mapa->RvSysMapa4.OnPrint);
    mapa->RvSysMapa2.OnPrint = [&desenhos](TReportCanvas &) {
        desenhos << QStringLiteral("2:") + SQLProdutosMapa.left(12);
    };
    mapa->RvSysMapa4.OnPrint = [&desenhos](TReportCanvas &) {
        desenhos << QStringLiteral("4:") + SQLProdutosMapa.left(12);
    };
    int previas = 0;
    const auto mostra = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&previas](const TReportDocument &) { ++previas; };

    Configura(false, false, false, 2, 9);
    ImprimeMapaSeparacao(QStringLiteral("55"), QStringLiteral("5501"));
    EXPECT_EQ(previas, 2);
    EXPECT_EQ(desenhos,
              (QStringList{QStringLiteral("2:select sum(p"), QStringLiteral("4:select pvcod")}));
    EXPECT_EQ(CarregamentosMapa, QStringLiteral("55"));
    EXPECT_EQ(PedidosMapa, QStringLiteral("5501"));
    EXPECT_EQ(LinhasMP(55), 1);
    // the lines' SELECT runs
    EXPECT_NO_THROW(AbreConsultaSQL(SQLProdutosMapa));

    mapa->RvSysMapa2.OnPrint = std::get<0>(anteriores);
    mapa->RvSysMapa4.OnPrint = std::get<1>(anteriores);
    // Every graphic code draws with the module's print systems (9: the map by address, then
    // the map by order) and marks the loading only after its previews.
    TDMImpressao::MostraRelatorio = [this, &desenhos](const TReportDocument &documento) {
        const QString pdf = portas_.filePath(QStringLiteral("previa.pdf"));
        documento.SaveToPdf(pdf);
        desenhos << PdfProbe::PageText(pdf, 1).section(QLatin1Char('\n'), 1, 1).simplified();
        desenhos << QString::number(LinhasMP(55));
    };
    const struct
    {
        int Codigo;
        QStringList Previas; // the title line of each preview and the loading's marks then
    } codigos[] = {
        {5, {"Mapa de separacao - Carregamento: 55 Emissao:15/12/2026 Usuario:MARIA", "0"}},
        {6, {"MAPA DE SEPARAÇÃO - CARREGAMENTO: 55 Emissao:15/12/2026 Usuario:MARIA", "0"}},
        {7, {"Mapa de separacao - Carregamento: 55 Emissao:15/12/2026 Usuario:MARIA", "0"}},
        {8, {"Mapa de separacao - Carregamento: 55 Emissao:15/12/2026 Usuario:MARIA", "0"}},
        {9,
         {"MAPA DE SEPARAÇÃO - CARREGAMENTO: 55 Emissao:15/12/2026 Usuario:MARIA", "0",
          "Mapa de separacao - Carregamento: 55 Emissao:15/12/2026 Usuario:MARIA", "0"}},
        {10,
         {"Mapa de separacao - Carregamento: 55 Emissao: 15/12/2026 08:15:42Usuario:MARIA", "0"}},
    };
    for (const auto &caso : codigos) {
        SCOPED_TRACE(caso.Codigo);
        Restaura();
        Configura(false, false, false, 2, caso.Codigo);
        desenhos.clear();
        ImprimeMapaSeparacao(QStringLiteral("55"), QString());
        EXPECT_EQ(desenhos, caso.Previas);
        EXPECT_EQ(LinhasMP(55), 1);
        EXPECT_EQ(StatusCarregamento(55), QStringLiteral("MP"));
    }

    // A database error inside a map: the rollback and the mapping message, nothing marked.
    Restaura();
    Configura(false, false, false, 2, 7);
    const auto terceiro = mapa->RvSysMapa3.OnPrint;
    mapa->RvSysMapa3.OnPrint = [](TReportCanvas &) {
        AbreConsultaSQL(QStringLiteral("select semcoluna from car"));
    };
    EsperaMensagem(QStringLiteral("Problema no mapeamento! Contate o suporte técnico."));
    ImprimeMapaSeparacao(QStringLiteral("55"), QString());
    EXPECT_EQ(LinhasMP(55), 0);
    EXPECT_EQ(StatusCarregamento(55), QStringLiteral("MT"));
    mapa->RvSysMapa3.OnPrint = terceiro;
    TDMImpressao::MostraRelatorio = mostra;
}

// Two workstations map loading 57 at once: one history row, both orders' marks kept.
TEST_F(ImprimeMapaSeparacaoTest, DuasEstacoesUmaLinha)
{
    Configura(false, false, false, 2, 12);
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("MapaSeparacaoEstacao.Estacao"), BarreiraMapa, {{}, {}});
    EXPECT_EQ(resultados, (QStringList{QStringLiteral("ok"), QStringLiteral("ok")}));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cars where carscarcod = 57 and "
                                             "carscarempparcod = 1 and carscarsta = 'MP'"))
                  .AsInteger(),
              1);
    EXPECT_EQ(StatusCarregamento(57), QStringLiteral("MP"));
    EXPECT_EQ(StatusPedido(5701), QStringLiteral("MP"));
}

// A product without a brand stays on every map, its description with a blank brand: the text
// layout and each graphic code's lines. The weight per locality counts what goes on the
// loading, as the value beside it and the gross weight do (loading 52 takes 2 of its 6 units).
TEST_F(ImprimeMapaSeparacaoTest, ProdutoSemMarcaEPesoCarregadoPorLocalidade)
{
    const int marca =
        RetornaValorSQL(QStringLiteral("select promarcascod from pro where procod = 3"))
            .AsInteger();
    ExecutaSQL(QStringLiteral("update pro set promarcascod = null where procod = 3"));
    ExecutaSQL(QStringLiteral("update pvi set pviqtdeatecar = 2 where pvipvempparcod = 1 and "
                              "pvipvcod = 5201"));
    Configura(true, false, false, 2);
    const QStringList texto =
        QString::fromLatin1(Layout0(52, {}, false)).split(QStringLiteral("\r\n"));

    // The product lines of every graphic code over the loadings 51 and 52.
    TDMMapa *mapa = ObtemDMMapa();
    const auto mostra = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [](const TReportDocument &) {};
    QStringList produtos;
    const auto le = [&produtos](TReportCanvas &) {
        QStringList linhas;
        for (auto q = AbreConsultaSQL(SQLProdutosMapa); !q->Eof(); q->Next())
            if (q->FieldByName(QStringLiteral("procod")).AsInteger() == 3)
                linhas << q->FieldByName(QStringLiteral("prodes")).AsString().simplified();
        produtos << linhas.join(QLatin1Char(','));
    };
    TRvSystem *sistemas[] = {&mapa->RvSysMapa, &mapa->RvSysMapa2, &mapa->RvSysMapa3,
                             &mapa->RvSysMapa4, &mapa->RvSysMapaQuintaro};
    std::vector<decltype(TRvSystem::OnPrint)> anteriores;
    for (TRvSystem *s : sistemas) {
        anteriores.push_back(s->OnPrint);
        s->OnPrint = le;
    }
    for (const int codigo : {5, 6, 7, 8, 9, 10})
        ImprimeMapaRave(codigo, {51, 52});
    for (std::size_t i = 0; i < std::size(sistemas); ++i)
        sistemas[i]->OnPrint = anteriores[i];
    TDMImpressao::MostraRelatorio = mostra;
    ExecutaSQL(QStringLiteral("update pro set promarcascod = :0 where procod = 3"), marca);
    ExecutaSQL(QStringLiteral("update pvi set pviqtdeatecar = pviqtdeate where pvipvempparcod = 1 "
                              "and pvipvcod = 5201"));

    const auto linha = [&texto](const QString &inicio) {
        for (const QString &l : texto)
            if (l.startsWith(inicio))
                return l;
        return QString();
    };
    EXPECT_TRUE(linha(QStringLiteral("Qtde Itens:")).endsWith(QStringLiteral(" 1")));
    const qsizetype titulos = texto.indexOf(linha(QStringLiteral("Localidade")));
    ASSERT_GT(titulos, 0);
    EXPECT_TRUE(
        texto.value(titulos + 1)
            .endsWith(QStringLiteral("160,00") + QString(15, u' ') + QStringLiteral("61,00")))
        << texto.value(titulos + 1).toStdString();
    // codes 5 (section only), 6, 7, 8 (one line per order: 5102 and 5201), 9 (its two maps), 10
    ASSERT_EQ(produtos.size(), 7);
    EXPECT_FALSE(produtos.contains(QString())) << produtos.join(QLatin1Char('|')).toStdString();
}

// The sales screens' slot is layout 0: the saved order's map printed, nothing marked.
TEST_F(ImprimeMapaSeparacaoTest, SlotDasVendas)
{
    LimpaImpressoesVendas();
    RegistrarTelasImpressao();
    QFile::remove(Porta());
    ImprimeMapaSeparacaoLayout0(EmpresaDemo, 0, std::vector<int>{5501}, QStringLiteral("LPT1"),
                                false);
    const QString texto = QString::fromLatin1(Le(Porta()));
    EXPECT_TRUE(texto.contains(QStringLiteral("Pedido : 05501")));
    EXPECT_EQ(StatusPedido(5501), QStringLiteral("MT"));
    EXPECT_EQ(LinhasMP(55), 0);
}

// The counter/wholesale billing with the automatic map on: the saved order's map printed to the
// company's 'MP' printer through the sales screens' slot, and the order not marked mapped.
TEST_F(ImprimeMapaSeparacaoTest, FaturamentoBalcaoImprimeMapa)
{
    LimpaImpressoesVendas();
    RegistrarTelasImpressao();
    const int pvcod = RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
    ExecutaSQL(
        QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                       "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvcadusuparcod, "
                       "pvcadhorario, pvvltotal, pvbloq, pvdtprog) values (1, :0, :0, 'AA', "
                       "'APROVADO', 'BL', 30, 22, 1, 1, 1, 2, now(), 20, 'N', now())"),
        pvcod);
    ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                              "pviuvecod, pviuveun, pviuvemult, pviqtde, pviqtdeate, "
                              "pviqtdeatecar, pvivltab, pvivlven) select 1, :0, 1, 9101, uvecod, "
                              "uveun, coalesce(uvemult, 1), 2, 2, 2, 10, 10 from uve_base where "
                              "uveprocod = 9101 order by uvecod limit 1"),
               pvcod);
    ExecutaSQL(QStringLiteral("update conf set confimpmapauto = 'S', confimprascauto = 'N', "
                              "confimpbolauto = 'N' where confempparcod = 1"));
    ExecutaSQL(QStringLiteral("delete from esi where esiempparcod = 1 and esiserv = 'MP'"));
    ExecutaSQL(QStringLiteral("insert into esi (esiempparcod, esiserv, esilay, esiimp) values "
                              "(1, 'MP', 0, 'LPT1')"));
    QFile::remove(Porta());
    QStringList mensagens;
    TPedidoFaturamentoPVVarejo p;
    p.Empresa = EmpresaDemo;
    p.Pedido = pvcod;
    p.Cliente = 30;
    p.TipoCobranca = 1;
    p.Plano = 1;
    p.Usuario = 2;
    p.Status = QStringLiteral("AA");
    p.StatusOperacao = QStringLiteral("G");
    p.EspecieOperacao = QStringLiteral("NF");
    TFaturamentoPVVarejo faturamento(p);
    faturamento.EscolhePorta = [](QString &porta) { porta.clear(); };
    // the billing tells what it made; the map prints silently
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagens](TForm &mens) {
        mensagens << mens.DialogText().simplified();
        return mrOk;
    });
    const TResultadoFaturamentoPVVarejo r = faturamento.Executa();
    ExecutaSQL(QStringLiteral("update conf set confimpmapauto = 'N' where confempparcod = 1"));
    ASSERT_TRUE(r.Faturado) << mensagens.join(QLatin1Char('|')).toStdString();
    const QString mapa = QString::fromLatin1(Le(Porta()));
    EXPECT_TRUE(
        mapa.contains(QStringLiteral("Pedido : ") + FormatFloat(QStringLiteral("00000"), pvcod)))
        << mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(mensagens.value(0).contains(QStringLiteral("faturado.")));
    EXPECT_NE(StatusPedido(pvcod), QStringLiteral("MP"));
    EXPECT_FALSE(ExisteRegistroSQL(QStringLiteral("select 1 from cars where carscarsta = 'MP' "
                                                  "and carscarcod not in (55, 57)")));
}

// The print manager's maps (layout 01 of a loading or of orders): the printer asked for first,
// nothing marked.
class MapaGerenciadorTest : public ImprimeMapaSeparacaoTest
{
protected:
    void SetUp() override
    {
        ImprimeMapaSeparacaoTest::SetUp();
        ExecutaSQL(QStringLiteral("update pv set pvobsped = null where pvempparcod = 1"));
        ExecutaSQL(QStringLiteral("update pv set pvobsped = 'SEPARAR COM CUIDADO' where "
                                  "pvempparcod = 1 and pvcod = 5101"));
    }

    // Layout 01 with the print manager's conditions, to `porta` ("" cancels the dialog).
    QByteArray Lay01(const char *carregamentos, const char *pedidos, const QString &porta)
    {
        QFile::remove(Arquivo());
        QFile::remove(Porta());
        EscolhePorta(porta);
        ImprimeMapaSeparacaoLay01(QString::fromLatin1(carregamentos), QString::fromLatin1(pedidos));
        return Le(porta == TImpressaoMatricial::DestinoArquivo ? Arquivo() : Porta());
    }

    static QString GoldenLay01(const char *caso)
    {
        return ArquivoGoldenTexto(QStringLiteral("src/printing/tests"),
                                  QStringLiteral("mapa-lay01"), QString::fromLatin1(caso));
    }

    // Every "Endereco :" heading as (page, line), and the footers' texts.
    static QList<std::pair<int, int>> Cabecalhos(const TLeitorSaidaTexto &leitor)
    {
        QList<std::pair<int, int>> cabecalhos;
        for (int p = 1; p <= leitor.Paginas(); ++p) {
            const QStringList linhas = leitor.Linhas(p);
            for (int l = 0; l < linhas.size(); ++l)
                if (linhas.at(l).startsWith(QStringLiteral(" Endereco : ")))
                    cabecalhos.append({p, l + 1});
        }
        return cabecalhos;
    }
};

// Both modes on a printer and in the file, and a counter order's loading: set-up bytes and form
// feeds to the printer only, SO/DC4 of the item and weight lines also in the file, and every
// footer's " de N" equal to the pages written (the summary page included).
TEST_F(MapaGerenciadorTest, Lay01ConfereComGolden)
{
    Configura(true, true, true, 2);
    const QString lpt = QStringLiteral("LPT1");
    const QString arquivo = TImpressaoMatricial::DestinoArquivo;
    const struct
    {
        const char *nome;
        const char *carregamentos;
        const char *pedidos;
        QString porta;
    } casos[] = {
        {"carregamento-porta", " and P_CARCOD = 51 ", "", lpt},
        {"carregamento-arquivo", " and P_CARCOD = 51 ", "", arquivo},
        {"pedidos-porta", "", " and P_PVCOD in (5102,5101)", lpt},
        {"pedidos-arquivo", "", " and P_PVCOD in (5102,5101)", arquivo},
        {"bl-porta", " and P_CARCOD = 53 ", "", lpt},
    };
    int paginas = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray dados = Lay01(c.carregamentos, c.pedidos, c.porta);
        EXPECT_EQ(ComparaComGoldenTexto(dados, GoldenLay01(c.nome)), QString());
        const bool impressora = c.porta == lpt;
        EXPECT_EQ(dados.startsWith(TImpressaoMatricial::ControlePadrao()), impressora);
        EXPECT_EQ(dados.endsWith("\x0c"), impressora);
        EXPECT_EQ(dados.contains('\x1b') || dados.contains('\x0c'), impressora);
        EXPECT_TRUE(dados.contains("\x0ePeso Bruto"));
        EXPECT_TRUE(dados.contains("\x14  |"));
        // the file has no form feeds: its total is the printer's, the case before it
        const TLeitorSaidaTexto leitor(dados);
        if (impressora)
            paginas = leitor.Paginas();
        const QStringList rodapes = RodapesPaginas(leitor);
        ASSERT_FALSE(rodapes.isEmpty());
        for (const QString &rodape : rodapes)
            EXPECT_TRUE(rodape.endsWith(QStringLiteral(" de ") + QString::number(paginas)))
                << rodape.toStdString();
    }
    // the counter order's client line
    const TLeitorSaidaTexto bl(Lay01(" and P_CARCOD = 53 ", "", lpt));
    EXPECT_TRUE(bl.Linha(1, 7).startsWith(QStringLiteral("Cliente: ")));
    EXPECT_TRUE(bl.Linha(1, 7).contains(QStringLiteral("   Pedido: 5301   Nota Fiscal: 7301-1")))
        << bl.Linha(1, 7).toStdString();
}

// The file's header lines by mode: the item count, and with orders the first order's payment
// plan and the user line moved; the orders mode reads no loading (a database with other
// loadings): empty vehicle, zero totals.
TEST_F(MapaGerenciadorTest, Lay01CabecalhoEModoPedidos)
{
    Configura(true, false, false, 2);
    const QString arquivo = TImpressaoMatricial::DestinoArquivo;
    {
        const TLeitorSaidaTexto leitor(Lay01(" and P_CARCOD = 51 ", "", arquivo));
        EXPECT_EQ(leitor.Linha(1, 3).indexOf(QStringLiteral("Usuario:")), 49 + 11);
        EXPECT_TRUE(leitor.Linha(1, 5).startsWith(QStringLiteral(
            "Carregamento : 00051      Data : 14/12/2026 10:30:15         Qtde Itens:")));
    }
    const TLeitorSaidaTexto leitor(Lay01("", " and P_PVCOD in (5101,5102)", arquivo));
    EXPECT_EQ(leitor.Linha(1, 3).indexOf(QStringLiteral("Usuario:")), 53 + 11);
    const QString linha5 = leitor.Linha(1, 5);
    EXPECT_TRUE(linha5.startsWith(QStringLiteral("Pedido : 05101      Data : ")));
    EXPECT_EQ(linha5.mid(46, 30), QStringLiteral("         Qtde Itens:         3"))
        << linha5.toStdString();
    EXPECT_TRUE(linha5.endsWith(QStringLiteral("         Pagamento:     2")))
        << linha5.toStdString();
    const auto onde = leitor.Procura(QStringLiteral("Veiculo: "));
    EXPECT_EQ(leitor.Linha(onde.Pagina, onde.Linha), QStringLiteral("Veiculo:  - Placa: "));
    for (const char *rotulo : {"Valor total:", "Peso total:", "Volume total:"}) {
        const auto r = leitor.Procura(QString::fromLatin1(rotulo));
        ASSERT_GT(r.Pagina, 0) << rotulo;
        EXPECT_TRUE(leitor.Linha(r.Pagina, r.Linha).endsWith(QStringLiteral(" 0,00"))) << rotulo;
    }
}

// Address breaks off (one heading, one footer naming the first address) and on (the next
// heading right after the footer, on the same page); a note passing the page gets a new page
// with the next number.
TEST_F(MapaGerenciadorTest, Lay01EnderecosEObservacoes)
{
    const QString lpt = QStringLiteral("LPT1");
    Configura(false, false, false, 2);
    {
        const TLeitorSaidaTexto leitor(Lay01(" and P_CARCOD = 51 ", "", lpt));
        EXPECT_EQ(Cabecalhos(leitor).size(), 1);
        const QStringList rodapes = RodapesPaginas(leitor);
        ASSERT_EQ(rodapes.size(), 1);
        const auto rodape = leitor.Procura(QStringLiteral("Itens no endereco"));
        EXPECT_TRUE(leitor.Linha(rodape.Pagina, rodape.Linha)
                        .startsWith(QStringLiteral(" 4 Itens no endereco A-01 ")));
    }
    Configura(false, false, true, 2);
    {
        const TLeitorSaidaTexto leitor(Lay01(" and P_CARCOD = 51 ", "", lpt));
        const auto cabecalhos = Cabecalhos(leitor);
        ASSERT_EQ(cabecalhos.size(), 3);
        EXPECT_EQ(leitor.Paginas(), 1);
        // the second heading follows the first footer's two lines
        const auto primeiro = leitor.Procura(QStringLiteral("Itens no endereco A-01"));
        EXPECT_EQ(cabecalhos.at(1), std::make_pair(1, primeiro.Linha + 1));
    }
    Configura(false, true, false, 2);
    ExecutaSQL(QStringLiteral("update pv set pvobsped = repeat('PALAVRA ', 1300) where "
                              "pvempparcod = 1 and pvcod = 5401"));
    const QByteArray dados = Lay01(" and P_CARCOD = 54 ", "", lpt);
    EXPECT_TRUE(dados.contains("\x0c\r\n"));
    const TLeitorSaidaTexto leitor(dados);
    ASSERT_GE(leitor.Paginas(), 2);
    // the form feed's own line end leaves an empty first line
    EXPECT_EQ(leitor.Linha(2, 1), QString());
    EXPECT_TRUE(leitor.Linha(2, 2).contains(QStringLiteral("Pagina: 0002")));
}

// What stops a map: a cancelled printer choice (nothing, no message), a loading no longer
// available (the warning, nothing written), an unreachable port ("Erro na Impressão!"), a key
// that is none of the four (nothing, no message). Nothing is marked.
TEST_F(MapaGerenciadorTest, Lay01Falhas)
{
    EXPECT_TRUE(Lay01(" and P_CARCOD = 51 ", "", QString()).isEmpty());
    EXPECT_FALSE(QFile::exists(Arquivo()));

    EscolhePorta(TImpressaoMatricial::DestinoArquivo);
    EsperaMensagem(TMapaSeparacaoTexto::TextoIndisponivel);
    ImprimeMapaSeparacaoLay01(QStringLiteral(" and P_CARCOD = 56 "), QString());
    EXPECT_FALSE(QFile::exists(Arquivo()));

    EscolhePorta(QStringLiteral("LPT9"));
    EsperaMensagem(QStringLiteral("Erro na Impressão!\r\n1 - Verifique se a impressora está "
                                  "on-line.\r\n2 - Utilize o ambiente de ReImpressão do Mapa de "
                                  "separação."));
    ImprimeMapaSeparacaoLay01(QStringLiteral(" and P_CARCOD = 55 "), QString());

    ImprimeMapaSeparacaoPedido(QStringLiteral("ov_mapa_sep_ped_lay05"), QString(),
                               QStringLiteral(" and P_PVCOD = 5101 "));
    ImprimeMapaSeparacaoPedido(QStringLiteral("OV_MAPA_SEP_PED_LAY01"), QString(),
                               QStringLiteral(" and P_PVCOD = 5101 "));
    EXPECT_FALSE(QFile::exists(Arquivo()));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(LinhasMP(55), 0);
    EXPECT_EQ(StatusCarregamento(51), QStringLiteral("MT"));
    EXPECT_EQ(StatusPedido(5101), QStringLiteral("MT"));
}

// Several loadings: each one's map in turn (the file keeps the last one), both opened.
TEST_F(MapaGerenciadorTest, Lay01VariosCarregamentos)
{
    const QByteArray dados =
        Lay01(" and P_CARCOD in (55,57)", "", TImpressaoMatricial::DestinoArquivo);
    EXPECT_TRUE(dados.contains("Carregamento : 00057"));
    EXPECT_EQ(abridor_.Abertos, QStringList(2, Arquivo()));
}

// Through the print manager as the order and loading screens ask for it: the order request
// offers the four layouts and prints the chosen one; the loading request prints layout 01;
// neither changes the loading or its orders.
TEST_F(MapaGerenciadorTest, PeloGerenciador)
{
    ReiniciaRotinasTextoGerImpr();
    RegistrarTelasImpressao();
    const auto escolhe = [this](const char *layout, QStringList *oferecidos) {
        dialogs.AnswerForm(QStringLiteral("TFormGerImpr"), [layout, oferecidos](TForm &form) {
            auto &d = dynamic_cast<TFormGerImpr &>(form);
            bool achou = false;
            for (d.QueryLayouts->First(); !d.QueryLayouts->Eof(); d.QueryLayouts->Next())
                if (oferecidos)
                    *oferecidos
                        << d.QueryLayouts->FieldByName(QStringLiteral("gerimprarquivo")).AsString();
            for (d.QueryLayouts->First(); !d.QueryLayouts->Eof(); d.QueryLayouts->Next())
                if (d.QueryLayouts->FieldByName(QStringLiteral("gerimprarquivo")).AsString() ==
                    QLatin1String(layout)) {
                    achou = true;
                    break;
                }
            EXPECT_TRUE(achou) << layout;
            d.BtnImprimir->Click();
            return d.ModalResult();
        });
        EscolhePorta(TImpressaoMatricial::DestinoArquivo);
    };
    QStringList oferecidos;
    escolhe("ov_mapa_sep_ped_lay01", &oferecidos);
    EXPECT_TRUE(AbreGerenciadorImpressao(QStringLiteral("MAPA_SEP_PED"),
                                         QStringLiteral("P_PVCOD=5101,5102")));
    EXPECT_EQ(oferecidos, (QStringList{QStringLiteral("ov_mapa_sep_ped_lay01"),
                                       QStringLiteral("ov_mapa_sep_ped_lay02"),
                                       QStringLiteral("ov_mapa_sep_ped_lay03"),
                                       QStringLiteral("ov_mapa_sep_ped_lay04")}));
    EXPECT_TRUE(Le(Arquivo()).contains("Pedido : 05101"));

    QFile::remove(Arquivo());
    escolhe("ov_mapa_sep_car_lay01", nullptr);
    EXPECT_TRUE(AbreGerenciadorImpressao(QStringLiteral("MAPA_SEP_CAR"),
                                         QStringLiteral("P_CARCOD=51&P_EMP=1")));
    EXPECT_TRUE(Le(Arquivo()).contains("Carregamento : 00051"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(StatusCarregamento(51), QStringLiteral("MT"));
    EXPECT_EQ(StatusPedido(5101) + StatusPedido(5102), QStringLiteral("MTMT"));
    EXPECT_FALSE(ExisteRegistroSQL(
        QStringLiteral("select 1 from cars where carscarsta = 'MP' and carscarcod = 51")));
}

// The order maps 02 to 04 over orders without a loading: 5601 three items (a note for the map
// and one for the order), 5602 one item of a product 5601 also has, 5603 programmed for
// tomorrow; another company's order 5604 (order codes are unique across companies).
class MapaPorPedidoTest : public MapaGerenciadorTest
{
protected:
    void SetUp() override
    {
        MapaGerenciadorTest::SetUp();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from pv where pvcod = 5601"))) {
            // the note the base clears
            ExecutaSQL(QStringLiteral("update pv set pvobsped = 'ENTREGAR CEDO' where "
                                      "pvempparcod = 1 and pvcod = 5601"));
            return;
        }
        for (const char *sql : {
                 "insert into par (parcod, pardes, parsit, parmuncod, parpaiscod) values (9852, "
                 "'OUTRA EMPRESA LTDA', 'A', 3550308, 1)",
                 "insert into emp (empparcod) values (9852)",
                 "insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod, pvcliparcod, "
                 "pvplpgcod, pvtccod, pvcanal, pvcadhorario, pvdtprog, pvvltotal, pvvltotalate, "
                 "pvobsped, pvobsmapa) values "
                 "(1, 5601, 'AA', 'APROVADO', 1, 30, 2, 2, 'TA', timestamp '2026-12-14 09:10:00', "
                 "null, 100, 90, 'ENTREGAR CEDO', 'PORTA LATERAL'), "
                 "(1, 5602, 'AA', 'APROVADO', 1, 31, 2, 2, 'TA', timestamp '2026-12-14 09:20:00', "
                 "timestamp '2026-12-15 00:00:00', 50, 50, null, null), "
                 "(1, 5603, 'AA', 'APROVADO', 1, 31, 2, 2, 'TA', timestamp '2026-12-14 09:30:00', "
                 "timestamp '2026-12-16 00:00:00', 80, 80, null, null), "
                 "(9852, 5604, 'AA', 'APROVADO', 1, 31, 2, 2, 'TA', timestamp '2026-12-14 "
                 "09:40:00', null, 10, 10, 'DE OUTRA EMPRESA', null)",
                 "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                 "pviuveun, pviuvedes, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivlven, "
                 "pvivltab) select v.emp, v.pv, v.seq, v.pro, u.uvecod, u.uveun, u.uvedes, "
                 "u.uvemult, v.q, v.a, 0, v.preco, v.preco from (values (1, 5601, 1, 1, 2, 2, "
                 "20.0), (1, 5601, 2, 2, 3, 2, 10.0), (1, 5601, 3, 3, 1, 1, 30.0), (1, 5602, 1, 1, "
                 "1, 1, 50.0), (1, 5603, 1, 3, 1, 1, 80.0), (9852, 5604, 1, 1, 1, 1, 10.0)) as "
                 "v(emp, pv, seq, pro, q, a, preco) join uve_base u on u.uveprocod = v.pro and "
                 "u.uvetipo = 'P'",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // The layout `chave` of the order manager's routine, to `porta`.
    QByteArray PorPedido(const char *chave, const char *pedidos, const QString &porta)
    {
        const QString arquivo =
            TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("MapPedido.txt"));
        QFile::remove(arquivo);
        QFile::remove(Porta());
        EscolhePorta(porta);
        ImprimeMapaSeparacaoPedido(QString::fromLatin1(chave), QString(),
                                   QString::fromLatin1(pedidos));
        return Le(porta == TImpressaoMatricial::DestinoArquivo ? arquivo : Porta());
    }
};

// Goldens of the three layouts on both outputs, and what each writes as form feeds.
TEST_F(MapaPorPedidoTest, ConfereComGolden)
{
    const QString lpt = QStringLiteral("LPT1");
    const QString arquivo = TImpressaoMatricial::DestinoArquivo;
    const QByteArray controle =
        QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x4f\x1b\x43\x58");
    const struct
    {
        const char *nome;
        const char *chave;
        QString porta;
        QByteArray inicio; // the printer's set-up
        int formFeeds;
    } casos[] = {
        {"lay02-porta", "ov_mapa_sep_ped_lay02", lpt, controle, 1},
        {"lay02-arquivo", "ov_mapa_sep_ped_lay02", arquivo, QByteArray(), 1},
        {"lay03-porta", "ov_mapa_sep_ped_lay03", lpt, controle, 1},
        {"lay03-arquivo", "ov_mapa_sep_ped_lay03", arquivo, QByteArray(), 1},
        {"lay04-porta", "ov_mapa_sep_ped_lay04", lpt, TImpressaoMatricial::ControlePadrao(), 0},
        {"lay04-arquivo", "ov_mapa_sep_ped_lay04", arquivo, QByteArray(), 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const char *pedidos = QByteArray(c.chave).endsWith("4") ? " and P_PVCOD in (5601,5602,5603)"
                                                                : " and P_PVCOD = 5601 ";
        const QByteArray dados = PorPedido(c.chave, pedidos, c.porta);
        EXPECT_EQ(
            ComparaComGoldenTexto(dados, ArquivoGoldenTexto(QStringLiteral("src/printing/tests"),
                                                            QStringLiteral("mapa-pedido"),
                                                            QString::fromLatin1(c.nome))),
            QString());
        EXPECT_EQ(dados.count('\x0c'), c.formFeeds);
        if (c.inicio.isEmpty())
            EXPECT_FALSE(dados.contains('\x1b'));
        else
            EXPECT_TRUE(dados.startsWith(c.inicio));
    }
}

// Layout 02 with one order of three items: header 4, block 10, 3 items, 40 empty lines and the
// 5-line footer ending at line 62, then the form feed; another company's order listed with it
// is not printed.
TEST_F(MapaPorPedidoTest, Lay02Linhas)
{
    const TLeitorSaidaTexto leitor(PorPedido("ov_mapa_sep_ped_lay02", " and P_PVCOD in (5601,5604)",
                                             TImpressaoMatricial::DestinoArquivo));
    const QStringList linhas = leitor.Linhas(1);
    ASSERT_EQ(linhas.size(), 62);
    EXPECT_TRUE(linhas.at(4).startsWith(QStringLiteral("Pedido: 5601")));
    for (int i = 14; i < 17; ++i)
        EXPECT_TRUE(linhas.at(i).contains(QStringLiteral("  FD  "))) << i;
    for (int i = 17; i < 57; ++i)
        EXPECT_EQ(linhas.at(i), QString()) << i;
    EXPECT_EQ(linhas.at(57), QString(137, u'='));
    EXPECT_TRUE(linhas.at(58).contains(QStringLiteral("Valor Atendido: 90,00")));
    EXPECT_EQ(linhas.at(60).trimmed(), QStringLiteral("Observacao: ENTREGAR CEDO"));
    EXPECT_EQ(linhas.at(61), QString(137, u'='));
    EXPECT_EQ(leitor.Procura(QStringLiteral("DE OUTRA EMPRESA")).Pagina, 0);
    EXPECT_EQ(leitor.Procura(QStringLiteral("Pedido: 5604")).Pagina, 0);
}

// Layout 04: one line per order item (5601's and 5602's product 1 apart), the order programmed
// for tomorrow left out, the order list with the map notes; an unknown key prints nothing.
TEST_F(MapaPorPedidoTest, Lay04EChaves)
{
    const TLeitorSaidaTexto leitor(PorPedido("ov_mapa_sep_ped_lay04",
                                             " and P_PVCOD in (5601,5602,5603)",
                                             TImpressaoMatricial::DestinoArquivo));
    int produto1 = 0;
    for (const QString &linha : leitor.Linhas(1))
        if (linha.startsWith(QStringLiteral("1         ")) &&
            linha.endsWith(QStringLiteral("________")))
            ++produto1;
    EXPECT_EQ(produto1, 2);
    EXPECT_EQ(leitor.Procura(QStringLiteral("5603    ")).Pagina, 0);
    EXPECT_GT(leitor.Procura(QStringLiteral("5602    ")).Pagina, 0);
    EXPECT_GT(leitor.Procura(QStringLiteral("Obs:. PORTA LATERAL")).Pagina, 0);

    for (const char *chave : {"ov_mapa_sep_ped_lay05", "ov_mapa_sep_ped_lay4", ""}) {
        ImprimeMapaSeparacaoPedido(QString::fromLatin1(chave), QString(),
                                   QStringLiteral(" and P_PVCOD = 5601 "));
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // a cancelled printer choice: nothing
    EXPECT_TRUE(PorPedido("ov_mapa_sep_ped_lay02", " and P_PVCOD = 5601 ", QString()).isEmpty());
}
} // namespace

// One workstation of the two-station test, run by it: the dispatcher on loading 57 with the
// printer choice cancelled, released at the barrier with the other one.
TEST(MapaSeparacaoEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    ReiniciaSessao();
    DefineEmpresaSessao(EmpresaDemo);
    Sessao.CodigoUsuario = 2;
    TScriptedDialogs dialogs;
    QStringList mensagens;
    dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &) { return mrCancel; });
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagens](TForm &mens) {
        mensagens << mens.DialogText().simplified();
        return mrOk;
    });
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraMapa);
    ImprimeMapaSeparacao(QStringLiteral("57"), QString());
    estacoes_teste::InformaResultado(mensagens.isEmpty() ? QStringLiteral("ok")
                                                         : mensagens.join(QLatin1Char('|')));
}

// The loading and order lists as the screens give them: codes read as integers, anything else
// refused naming the bad code.
TEST(LeCodigosMapa, ListasDasTelas)
{
    const struct
    {
        const char *texto;
        std::vector<int> codigos;
    } validos[] = {
        {"", {}},
        {"  ", {}},
        {"()", {}},
        {"12", {12}},
        {"12,13", {12, 13}},
        {" (7, 8) ", {7, 8}},
        {"((5501))", {5501}},
    };
    for (const auto &c : validos)
        EXPECT_EQ(LeCodigosMapa(QString::fromLatin1(c.texto)), c.codigos) << c.texto;
    for (const char *texto : {"12;drop", "12,,13", "1e3", "-4", "12)", "7 8", "9999999999"}) {
        try {
            LeCodigosMapa(QString::fromLatin1(texto));
            ADD_FAILURE() << "aceitou " << texto;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Código inválido na lista do mapa")))
                << texto;
        }
    }
}

// The codes of a print manager condition: one code, a list, the name in any case, none when the
// name is absent; a value that is not codes raises.
TEST(CodigosCondicaoGerImpr, ValoresDasCondicoes)
{
    const struct
    {
        const char *condicoes;
        const char *nome;
        std::vector<int> codigos;
    } casos[] = {
        {" and P_CARCOD = 152 ", "P_CARCOD", {152}},
        {" and P_PVCOD in (10,11)", "P_PVCOD", {10, 11}},
        {" and p_pvcod in (10, 11) and P_CARCOD = 3 ", "P_CARCOD", {3}},
        {" and P_CARCOD = 7  and P_PVCOD in (3,4)", "P_PVCOD", {3, 4}},
        {" and P_PVCODX = 5 ", "P_PVCOD", {}},
        {"", "P_PVCOD", {}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(
            CodigosCondicaoGerImpr(QString::fromLatin1(c.condicoes), QString::fromLatin1(c.nome)),
            c.codigos)
            << c.condicoes;
    EXPECT_THROW(
        CodigosCondicaoGerImpr(QStringLiteral(" and P_PVCOD = 1;drop "), QStringLiteral("P_PVCOD")),
        Exception);
}
