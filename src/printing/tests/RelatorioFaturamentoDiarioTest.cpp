// The daily billing report over loadings of the demo company: both layouts against their golden
// bytes, the loadings of a period, the counters of each loading, the layout by configuration and
// the screen as a user drives it.
#include "core/tests/FormsTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/Ajuda.h"
#include "platform/print/TRawPrinter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "printing/RegistroImpressao.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "printing/manifest/FormRelFatDia.h"
#include "printing/manifest/RelatorioFaturamentoDiario.h"
#include "printing/tests/DadosDemoImpressao.h"
#include "printing/tests/SaidaRomaneioTeste.h"
#include "shell/RegistroTelas.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Loadings invoiced on 14/12/2026: 71 two 'C' invoices (client 30 of locality 2, client 31 of
// locality 1; boleto and duplicata instalments) and one 'G'; 72 one 'C' invoice of locality 2
// (the locality 71's last row has); 73 effectivated; 74 exited at the gate; 75 invoiced in
// November.
const char *const DadosFaturamentoDiario[] = {
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) "
    "values (9921, 'VENDA A PRAZO', 'S', 'VE', 'C', 'A', 'NF')",
    "insert into tc (tccod, tcdes, tctdoc, tccom) values (9902, 'DUPLICATA', 'DP', 'S')",
    "insert into forn (forparcod) values (24) on conflict do nothing",
    "insert into car (carcod, carempparcod, carparcod, carsta, carcadhorario) select v, 1, 24, "
    "'FT', timestamp '2026-12-14 07:00:00' from generate_series(71, 75) v",
    "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) select v, 1, 'FT', "
    "case when v = 75 then timestamp '2026-11-01 10:00:00' else timestamp '2026-12-14 "
    "10:20:30' end from generate_series(71, 75) v",
    "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values (73, 1, 'EF', "
    "timestamp '2026-12-14 18:00:00'), (74, 1, 'AT', timestamp '2026-12-14 18:00:00')",
    "insert into pv (pvempparcod, pvcod, pvrcaparcod, pvtccod, pvplpgcod, pvobsmapa) values "
    "(1, 8701, 22, 2, 2, 'ENTREGAR ATE 10H')",
    "insert into nf (nfcod, nfempparcod, nfnum, nfserie, nfparcod, nfopnfcod, nfsta, nfcarcod, "
    "nfpvcod, nfmotparcod, nfdtemi, nfvl) select v.cod, 1, v.num, '1', v.cli, v.op, 'FT', v.car, "
    "8701, 24, '2026-12-14', v.vl from (values (97101, 7101, 30, 9921, 71, 100), "
    "(97102, 7102, 31, 9921, 71, 50), (97103, 7103, 30, 1, 71, 30), "
    "(97201, 7201, 30, 9921, 72, 40), (97301, 7301, 30, 9921, 73, 10), "
    "(97401, 7401, 30, 9921, 74, 20), (97501, 7501, 30, 9921, 75, 5)) "
    "as v(cod, num, cli, op, car, vl)",
    "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
    "nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivlunit, nfivl, nfivldesc, nfippcod) select "
    "nfcod, 1, 1, nfparcod, nfnum, nfserie, 9101, 9101, 'FD', 2, 10, 20, 0, 8701 from nf where "
    "nfcarcod between 71 and 75 and nfempparcod = 1",
    "update uve set uvepesobruto = 30.5 where uveprocod = 9101 and uvecod = 9101",
    "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie, "
    "cprnfcod) select 1, nfnum, 'CRC', nfparcod, nfnum, nfserie, nfcod from nf where nfcarcod "
    "between 71 and 75 and nfempparcod = 1",
    "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, "
    "cprpgtccod, cprpgsta) values (1, 7101, 1, '2027-01-14', 60, 2, 'A'), (1, 7101, 2, "
    "'2027-02-14', 40, 9902, 'A'), (1, 7102, 1, '2027-01-14', 50, 2, 'A'), (1, 7103, 1, "
    "'2027-01-14', 30, 2, 'A'), (1, 7201, 1, '2027-01-14', 40, 9902, 'A')",
};

class RelatorioFaturamentoDiarioTest : public SaidaRomaneioTeste
{
protected:
    static void SetUpTestSuite()
    {
        PreparaDemoImpressao("select 1 from nf where nfcod = 97101", DadosFaturamentoDiario);
    }

    void SetUp() override
    {
        SaidaRomaneioTeste::SetUp();
        Configura(QVariant(), QStringLiteral("N"));
    }

    // `conflayoutrom` (null when not valid) and `confportaria`.
    static void Configura(const QVariant &layout, const QString &portaria)
    {
        ExecutaSQL(
            QStringLiteral("update conf set conflayoutrom = :0, confportaria = :1 where "
                           "confempparcod = 1"),
            VarArrayOf({layout.isValid() ? Variant(layout.toInt()) : Variant::Null(), portaria}));
    }

    QByteArray Imprime(bool layout1, const std::vector<int> &carregamentos, bool impressora)
    {
        QFile::remove(Arquivo());
        QFile::remove(Porta());
        const QString destino =
            impressora ? QStringLiteral("LPT1") : TImpressaoMatricial::DestinoArquivo;
        if (layout1)
            ImprimeRomaneioLayout1(carregamentos, destino);
        else
            ImprimeRomaneioPadrao(carregamentos, destino);
        return Le(impressora ? Porta() : Arquivo());
    }

    void EscolheArquivo()
    {
        dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &form) {
            auto &f = dynamic_cast<TFormImpressoras &>(form);
            f.CheckArq->SetChecked(true);
            f.Button2->Click();
            return mrNone;
        });
    }
};

// The summary lines of each loading, in print order: "<label>=<value>" for the counters.
QStringList Contadores(const QByteArray &dados, const QString &rotulo)
{
    QStringList valores;
    for (const QString &l : QString::fromLatin1(dados).split(QStringLiteral("\r\n")))
        if (l.contains(rotulo))
            valores << l.section(QLatin1Char(':'), -1).remove(QLatin1Char('|')).trimmed();
    return valores;
}

// Loadings 71 and 72 in both layouts and outputs: one summary per loading and group of
// operations, each numbered from page 1 (71 'C', 72 'C', then 71 'G'); the default layout's "*"
// line before the second group; set-up bytes and form feeds only on a printer.
TEST_F(RelatorioFaturamentoDiarioTest, ConfereComGolden)
{
    for (const bool layout1 : {true, false})
        for (const bool impressora : {true, false}) {
            const QString caso =
                (layout1 ? QStringLiteral("layout1") : QStringLiteral("padrao")) +
                (impressora ? QStringLiteral("-porta") : QStringLiteral("-arquivo"));
            SCOPED_TRACE(caso.toStdString());
            const QByteArray dados = Imprime(layout1, {71, 72}, impressora);
            EXPECT_EQ(ComparaComGoldenTexto(
                          dados, ArquivoGoldenTexto(QStringLiteral("src/printing/tests"),
                                                    QStringLiteral("faturamento-diario"), caso)),
                      QString());
            EXPECT_EQ(int(QString::fromLatin1(dados).count(QStringLiteral("Pagina: 0001"))), 3);
            EXPECT_EQ(int(QString::fromLatin1(dados).count(QStringLiteral("Pagina: 0002"))), 0);
            EXPECT_EQ(dados.contains("\r\n" + QByteArray(137, '*') + "\r\n"), !layout1);
            EXPECT_EQ(dados.startsWith("\x1b\x78\x00\x1b\x50"), impressora);
            EXPECT_EQ(dados.contains('\x0c'), impressora);
            EXPECT_EQ(dados.contains('\x1b' + QByteArray("O")), impressora && layout1);
        }
    EXPECT_EQ(abridor_.Abertos, QStringList(2, Arquivo()));
}

// The counters of each summary: invoices, boleto and duplicata instalments, localities and
// deliveries counted per loading (72's only locality is the one 71 ended with), the value and
// the load's weight.
TEST_F(RelatorioFaturamentoDiarioTest, ContadoresPorCarregamento)
{
    const QByteArray dados = Imprime(true, {71, 72}, false);
    // 71 'C', 72 'C', 71 'G'
    EXPECT_EQ(Contadores(dados, QStringLiteral("NUM. NOTAS FISCAIS")),
              (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(Contadores(dados, QStringLiteral("NUM. BOLETAS BANCARIAS")),
              (QStringList{QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_EQ(Contadores(dados, QStringLiteral("NUM. DUPLICATAS")),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")}));
    EXPECT_EQ(Contadores(dados, QStringLiteral("NUM. LOCALIDADES")),
              (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(Contadores(dados, QStringLiteral("NUM. ENTREGAS")),
              (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(
        Contadores(dados, QStringLiteral("TOTAL GERAL")),
        (QStringList{QStringLiteral("150,00"), QStringLiteral("40,00"), QStringLiteral("30,00")}));
    EXPECT_EQ(
        Contadores(dados, QStringLiteral("PESO BRUTO DA CARGA")),
        (QStringList{QStringLiteral("122,00"), QStringLiteral("61,00"), QStringLiteral("61,00")}));
    // the default layout: the map notes of the loading's orders
    const QString padrao = QString::fromLatin1(Imprime(false, {71}, false));
    EXPECT_TRUE(padrao.contains(QStringLiteral("OBS:\r\nPed:8701-ENTREGAR ATE 10H")));
}

// The loadings of a period: invoiced in it, not cancelled, not yet effectivated — or, where the
// gate records exits, not yet exited.
TEST_F(RelatorioFaturamentoDiarioTest, CarregamentosDoPeriodo)
{
    const QDate dia(2026, 12, 14);
    struct TCaso
    {
        const char *portaria;
        QDate inicio, fim;
        std::vector<int> carregamentos;
    } casos[] = {
        {"N", dia, dia, {71, 72, 74}},
        {"S", dia, dia, {71, 72, 73}},
        {"N", QDate(2026, 11, 1), dia, {71, 72, 74, 75}},
        {"N", QDate(2026, 12, 15), QDate(2026, 12, 31), {}},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.portaria);
        Configura(QVariant(), QString::fromLatin1(c.portaria));
        const std::vector<int> lidos = MontaCondicaoCarregamentos(c.inicio, c.fim);
        std::vector<int> nossos;
        for (int l : lidos)
            if (l >= 71 && l <= 75)
                nossos.push_back(l);
        EXPECT_EQ(nossos, c.carregamentos);
    }
}

// The layout by `conflayoutrom`: 1 layout 1, empty or any other value the default one (its "*"
// line); a period without loadings says so and writes nothing.
TEST_F(RelatorioFaturamentoDiarioTest, LayoutPelaConfiguracao)
{
    const QDate dia(2026, 12, 14);
    const QByteArray asteriscos = "\r\n" + QByteArray(137, '*') + "\r\n";
    for (const QVariant &layout : {QVariant(1), QVariant(), QVariant(2)}) {
        SCOPED_TRACE(layout.toString().toStdString());
        Configura(layout, QStringLiteral("N"));
        QFile::remove(Arquivo());
        EscolheArquivo();
        ImprimeRelatorioFaturamentoDiario(dia, dia);
        const QByteArray dados = Le(Arquivo());
        EXPECT_TRUE(dados.contains("CARREGAMENTO : 0000074"));
        EXPECT_EQ(dados.contains(asteriscos), layout != QVariant(1));
    }
    QFile::remove(Arquivo());
    EscolheArquivo();
    EsperaMensagem(QStringLiteral("Não existe nada a ser impresso."));
    ImprimeRelatorioFaturamentoDiario(QDate(2030, 1, 1), QDate(2030, 1, 2));
    EXPECT_FALSE(QFile::exists(Arquivo()));
    // the printer choice cancelled: nothing
    dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &) { return mrCancel; });
    ImprimeRelatorioFaturamentoDiario(dia, dia);
    EXPECT_FALSE(QFile::exists(Arquivo()));
}

// The screen as a user drives it: the server's date in both pickers, dates in the wrong order
// refused before the printer is asked for, a print to the file written and opened, the controls
// back after a failing print.
TEST_F(RelatorioFaturamentoDiarioTest, Tela)
{
    RegistrarTelasImpressao();
    MostrarForm(FormRelFatDia);
    ASSERT_TRUE(FormRelFatDia);
    TFormRelFatDia &tela = *FormRelFatDia;
    EXPECT_EQ(tela.Caption(), QStringLiteral("Imprimir Relatório de Faturamento Diário"));
    EXPECT_EQ(tela.Dinicio->Date(), QDate(2026, 12, 15));
    EXPECT_EQ(tela.Dfim->Date(), QDate(2026, 12, 15));
    EXPECT_EQ(tela.tbImprimir->Hint(), QStringLiteral("Imprime os Romaneios de Entrega"));
    SalvaImagem(tela, QStringLiteral("FormRelFatDia.png"));
    // "A&juda" and F1: topic 125
    QList<int> contextos;
    const TAbridorAjuda anterior = DefineAbridorAjuda([&contextos](int c) { contextos << c; });
    tela.tbAjuda->Click();
    int tecla = VK_F1;
    tela.FormKeyDown(&tela, tecla, TShiftState());
    DefineAbridorAjuda(anterior);
    EXPECT_EQ(contextos, (QList<int>{125, 125}));

    tela.Dinicio->SetDate(QDate(2026, 12, 14));
    tela.Dfim->SetDate(QDate(2026, 12, 13));
    QFile::remove(Arquivo());
    EsperaMensagem(QStringLiteral("A data inicial deve ser anterior a data final."));
    tela.tbImprimir->Click();
    EXPECT_FALSE(QFile::exists(Arquivo()));
    EXPECT_TRUE(tela.tbImprimir->Enabled());

    tela.Dfim->SetDate(QDate(2026, 12, 14));
    EscolheArquivo();
    tela.tbImprimir->Click();
    EXPECT_TRUE(Le(Arquivo()).contains("CARREGAMENTO : 0000071"));
    EXPECT_EQ(abridor_.Abertos, QStringList(Arquivo()));

    // a database error inside the print reaches the caller; the controls are enabled again
    ExecutaSQL(QStringLiteral("alter table tc rename column tcdes to tcdes_fora"));
    EscolheArquivo();
    EXPECT_ANY_THROW(tela.tbImprimirClick(&tela));
    ExecutaSQL(QStringLiteral("alter table tc rename column tcdes_fora to tcdes"));
    EXPECT_TRUE(tela.tbImprimir->Enabled());
    EXPECT_TRUE(tela.tbSair->Enabled());
    EXPECT_TRUE(tela.PageControl1->Enabled());
    delete FormRelFatDia.data();
}

} // namespace
