// The delivery manifest over loadings of the demo company: each case against its golden bytes
// on a printer and in "Romaneio.txt", the grouping by locality and client, the "*" section,
// the contact lines, what the payment totals leave out, and the print manager's route.
#include "core/tests/FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/listings/FormL.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/Ajuda.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "printing/RegistroImpressao.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "printing/manager/RotinasTextoGerImpr.h"
#include "printing/manifest/RomaneioEntrega.h"
#include "printing/requests/FormImprRascNF.h"
#include "printing/requests/FormImprRom.h"
#include "printing/tests/DadosDemoImpressao.h"
#include "printing/tests/SaidaRomaneioTeste.h"
#include "shell/RegistroTelas.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/SaidaTextoTeste.h"
#include "testsupport/TestDatabase.h"
#include "transport/loadings/ImpressoesTransporte.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Loadings: 41 two clients of locality 2 (client 30 with two invoices, 9832 with one) and one
// of locality 1; 42 invoice codes that interleave localities; 43 only 'G' invoices; 44 the
// payment totals (a deleted instalment, a cancelled invoice, a payable title); 45 empty.
const char *const DadosRomaneio[] = {
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) "
    "values (9911, 'VENDA PARA REVENDA', 'S', 'VE', 'C', 'A', 'NF')",
    "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parsit, parmuncod, "
    "parpaiscod) values (9832, 'EMPORIO SAO JORGE LTDA', 'SAO JORGE', '11222333000181', "
    "'ISENTO', 'A', 3550308, 1)",
    "insert into cli (cliparcod, clista, cliparcodm, clibloq, cliloccod, cliruaent, clinroent, "
    "clibaient, climuncodent, clicontato, clicontent, clicontcob) values (9832, 'M', 9832, 'N', "
    "2, 'RUA DR. CESAR', '55', 'SANTANA', 3550308, 'JOAO', 'PEDRO', 'FINANCEIRO')",
    "insert into forn (forparcod) values (24) on conflict do nothing",
    "insert into car (carcod, carempparcod, carparcod, carcadhorario) select v, 1, 24, "
    "timestamp '2026-12-14 17:05:09' from generate_series(41, 45) v",
    "insert into pv (pvempparcod, pvcod, pvrcaparcod, pvtccod, pvplpgcod) values "
    "(1, 8101, 22, 2, 2)",
    "insert into nf (nfcod, nfempparcod, nfnum, nfserie, nfparcod, nfopnfcod, nfsta, nfcarcod, "
    "nfpvcod, nfdtemi, nfvl) select v.cod, 1, v.num, '1', v.cli, v.op, v.sta, v.car, 8101, "
    "'2026-12-14', v.vl from (values "
    "(96101, 6101, 30, 9911, 'FT', 41, 1234.56), (96102, 6102, 9832, 9911, 'FT', 41, 99.9), "
    "(96103, 6103, 30, 9911, 'FT', 41, 10), (96104, 6104, 31, 9911, 'FT', 41, 20.5), "
    "(96201, 6201, 30, 9911, 'FT', 42, 100), (96202, 6202, 31, 9911, 'FT', 42, 200), "
    "(96203, 6203, 30, 9911, 'FT', 42, 300), "
    "(96301, 6301, 31, 1, 'FT', 43, 450), "
    "(96401, 6401, 30, 9911, 'FT', 44, 150), (96402, 6402, 30, 9911, 'EX', 44, 70)) "
    "as v(cod, num, cli, op, sta, car, vl)",
    "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
    "nfiprocod, nfiuvecod, nfiuveun, nfiqtde, nfivlunit, nfivl, nfivldesc) select nfcod, 1, 1, "
    "nfparcod, nfnum, nfserie, 9101, 9101, 'FD', 2, 10, 20, 0 from nf where nfcarcod between 41 "
    "and 44 and nfempparcod = 1",
    "update uve set uvepesobruto = 30.5 where uveprocod = 9101 and uvecod = 9101",
    "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie, "
    "cprnfcod) select 1, nfnum, 'CRC', nfparcod, nfnum, nfserie, nfcod from nf where nfcarcod "
    "between 41 and 44 and nfempparcod = 1",
    "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdocnum, cprdocserie, "
    "cprnfcod) values (1, 7401, 'CPC', 30, 6401, '1', 96401)",
    // one instalment of each title ('A'), boleto; loading 44 adds a deleted one and a payable
    "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, "
    "cprpgtccod, cprpgsta) select 1, nfnum, 1, '2027-01-14', nfvl, case when nfnum = 6102 then "
    "1 else 2 end, 'A' from nf where nfcarcod between 41 and 44 and nfempparcod = 1",
    "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgv, "
    "cprpgtccod, cprpgsta) values (1, 6401, 2, '2027-02-14', 50, 2, 'D'), "
    "(1, 7401, 1, '2027-01-14', 30, 2, 'A')",
};

class RomaneioEntregaTest : public SaidaRomaneioTeste
{
protected:
    static void SetUpTestSuite()
    {
        PreparaDemoImpressao("select 1 from nf where nfcod = 96101", DadosRomaneio);
    }

    void SetUp() override
    {
        SaidaRomaneioTeste::SetUp();
        DefineContatos(false);
    }

    void TearDown() override
    {
        ReiniciaRotinasTextoGerImpr();
        SaidaRomaneioTeste::TearDown();
    }

    static void DefineContatos(bool sim)
    {
        ExecutaSQL(QStringLiteral("update conf set conf_imprromcontato = :0 where confempparcod "
                                  "= 1"),
                   Variant(sim ? QStringLiteral("S") : QStringLiteral("N")));
    }

    QByteArray Imprime(const QString &carregamentos, bool impressora)
    {
        QFile::remove(Arquivo());
        QFile::remove(Porta());
        const QString condicao =
            carregamentos.contains(QLatin1Char(','))
                ? QStringLiteral(" and P_CARCOD in (") + carregamentos + QLatin1Char(')')
                : QStringLiteral(" and P_CARCOD = ") + carregamentos + QLatin1Char(' ');
        EXPECT_TRUE(ImprimeRomaneioEntregaEm(
            impressora ? QStringLiteral("LPT1") : TImpressaoMatricial::DestinoArquivo, condicao));
        return Le(impressora ? Porta() : Arquivo());
    }
};

// Each loading against its golden bytes in both outputs: the printer's set-up, SO/DC4 lines and
// closing form feed; the file without any of them.
TEST_F(RomaneioEntregaTest, RomaneiosConferemComGolden)
{
    const QByteArray setup = QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x32\x1b\x2b\x42");
    for (const char *caso : {"41", "42", "43", "44"})
        for (const bool impressora : {true, false}) {
            const QString nome =
                QStringLiteral("car") + QString::fromLatin1(caso) +
                (impressora ? QStringLiteral("-porta") : QStringLiteral("-arquivo"));
            SCOPED_TRACE(nome.toStdString());
            const QByteArray dados = Imprime(QString::fromLatin1(caso), impressora);
            EXPECT_EQ(ComparaComGoldenTexto(dados,
                                            ArquivoGoldenTexto(QStringLiteral("src/printing/tests"),
                                                               QStringLiteral("romaneio"), nome)),
                      QString());
            EXPECT_EQ(dados.startsWith(setup), impressora);
            EXPECT_EQ(dados.endsWith("\x0c"), impressora);
            if (!impressora) {
                for (const char c : {'\x0c', '\x0e', '\x14', '\x1b'})
                    EXPECT_FALSE(dados.contains(c)) << int(c);
            }
        }
    EXPECT_EQ(abridor_.Abertos, QStringList(4, Arquivo()));
}

// Two clients of one locality: one locality header, a block and a footer per client, one
// loading footer; " (1 NOTA) " and " (2 NOTAS) "; invoice codes that interleave localities
// still make one group per locality, and the footer counts each once.
TEST_F(RomaneioEntregaTest, AgrupaPorLocalidadeECliente)
{
    struct TCaso
    {
        const char *carregamento;
        int localidades;
        int clientes;
        QStringList rodapes;
    };
    const TCaso casos[] = {
        {"41", 2, 3, {" (1 NOTA) ", " (2 NOTAS) ", " (1 NOTA) "}},
        {"42", 2, 2, {" (1 NOTA) ", " (2 NOTAS) "}},
    };
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.carregamento);
        const QString texto =
            QString::fromLatin1(Imprime(QString::fromLatin1(caso.carregamento), false));
        EXPECT_EQ(texto.count(QStringLiteral("LOCALIDADE: ")), caso.localidades);
        EXPECT_EQ(texto.count(QStringLiteral("RAZAO SOCIAL: ")), caso.clientes);
        EXPECT_EQ(texto.count(QStringLiteral("Assinatura do resp.")), caso.clientes);
        EXPECT_EQ(texto.count(QStringLiteral("TOTAL GERAL :")), 1);
        qsizetype de = 0;
        for (const QString &rodape : caso.rodapes) {
            de = texto.indexOf(QStringLiteral("\r\n") + rodape, de);
            EXPECT_GE(de, 0) << rodape.toStdString();
            ++de;
        }
        EXPECT_TRUE(texto.contains(QStringLiteral("  | NUM. LOCALIDADES :") + QString(8, ' ') +
                                   QString(19, ' ') + QString::number(caso.localidades) +
                                   QStringLiteral(" |")));
        EXPECT_TRUE(texto.contains(QStringLiteral("  | NUM. ENTREGAS :") + QString(11, ' ') +
                                   QString(19, ' ') + QString::number(caso.clientes) +
                                   QStringLiteral(" |")));
    }
}

// Only 'G' invoices: the blank line and the rule of "*" open the second section, its invoices
// carry the "*" separator, and no message is shown.
TEST_F(RomaneioEntregaTest, SomenteOperacoesGVaoParaASecaoAsterisco)
{
    const TLeitorSaidaTexto leitor(Imprime(QStringLiteral("43"), false));
    EXPECT_EQ(leitor.Linha(1, 1), QStringLiteral(" "));
    EXPECT_EQ(leitor.Linha(1, 2), QString(137, '*'));
    EXPECT_NE(leitor.Procura(QStringLiteral("*006301-1")).Linha, 0);
    EXPECT_TRUE(dialogs.Records().isEmpty());
}

// The loading's payment totals count the receivable instalments that stand: not the deleted
// instalment, the cancelled invoice's or the payable title's.
TEST_F(RomaneioEntregaTest, TotaisDeCobrancaSoDeParcelasValidas)
{
    const QString texto = QString::fromLatin1(Imprime(QStringLiteral("44"), false));
    EXPECT_TRUE(texto.contains(QStringLiteral("  | BOLETO BANCARIO:") + QString(10, ' ') +
                               QString(14, ' ') + QStringLiteral("150,00 |")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("TOTAL GERAL :") + QString(17, ' ') +
                               QString(14, ' ') + QStringLiteral("150,00")));
    EXPECT_FALSE(texto.contains(QStringLiteral("006402-1")));
    // two fardos of 30,5 kg on the one standing invoice
    EXPECT_TRUE(texto.contains(QStringLiteral("  | PESO BRUTO DA CARGA :") + QString(5, ' ') +
                               QString(15, ' ') + QStringLiteral("61,00 |")));
}

// Conf_ImprRomContato 'S': every client block gets its three contact lines.
TEST_F(RomaneioEntregaTest, LinhasDeContatoComConfiguracao)
{
    DefineContatos(true);
    const TLeitorSaidaTexto leitor(Imprime(QStringLiteral("41"), false));
    const auto pos = leitor.Procura(QStringLiteral("RAZAO SOCIAL: 9832-EMPORIO SAO JORGE LTDA"));
    ASSERT_NE(pos.Linha, 0);
    EXPECT_EQ(leitor.Linha(pos.Pagina, pos.Linha + 3).trimmed(),
              QStringLiteral("COMPRAS:") + QString(5, ' ') + QStringLiteral("JOAO"));
    EXPECT_EQ(leitor.Linha(pos.Pagina, pos.Linha + 4).trimmed(),
              QStringLiteral("RECEBIMENTO: PEDRO"));
    EXPECT_TRUE(leitor.Linha(pos.Pagina, pos.Linha + 5).startsWith(QStringLiteral("COBRANCA:")));
}

// Through the print manager's routine: the printer choice (cancel prints nothing), two loadings
// in one request, and a loading without invoices says so and delivers nothing.
TEST_F(RomaneioEntregaTest, RotinaDoGerenciadorDeImpressao)
{
    RegistrarTelasImpressao();
    const TRotinaTextoGerImpr *rotina = RotinaTextoGerImpr(QStringLiteral("ROMANEIO"));
    ASSERT_TRUE(rotina && rotina->Imprime);
    QFile::remove(Arquivo());

    dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &) { return mrCancel; });
    rotina->Imprime(QString(), QStringLiteral(" and P_CARCOD = 41 "));
    EXPECT_FALSE(QFile::exists(Arquivo()));

    const auto paraArquivo = [](TForm &form) {
        auto &f = dynamic_cast<TFormImpressoras &>(form);
        f.CheckArq->SetChecked(true);
        f.Button2->Click();
        return mrNone;
    };
    dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), paraArquivo);
    rotina->Imprime(QString(), QStringLiteral(" and P_CARCOD in (41,42)"));
    const QString texto = QString::fromLatin1(Le(Arquivo()));
    EXPECT_EQ(texto.count(QStringLiteral("TOTAL GERAL :")), 2);
    EXPECT_LT(texto.indexOf(QStringLiteral("CARREGAMENTO : 0000041")),
              texto.indexOf(QStringLiteral("CARREGAMENTO : 0000042")));

    QFile::remove(Arquivo());
    dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), paraArquivo);
    EsperaMensagem(QStringLiteral("Não existe nada a ser impresso."));
    rotina->Imprime(QString(), QStringLiteral(" and P_CARCOD = 45 "));
    EXPECT_FALSE(QFile::exists(Arquivo()));
}

} // namespace

namespace {

// Enters a code edit, types `texto` and leaves it, as the focus moving on does.
void DigitaESai(TEdit *edit, const char *texto)
{
    edit->OnEnter(edit);
    edit->SetText(QString::fromLatin1(texto));
    edit->OnExit(edit);
}

// The listing answered with the row whose first column is `codigo`.
void EscolheNaListagem(TScriptedDialogs &dialogs, int codigo)
{
    dialogs.AnswerForm(QStringLiteral("TFormL"), [codigo](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), codigo));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
}

// "A&juda" and F1 open the screens' help topic.
void ConfereAjuda(TFormBase &tela, TToolButton *ajuda)
{
    QList<int> contextos;
    const TAbridorAjuda anterior = DefineAbridorAjuda([&contextos](int c) { contextos << c; });
    ajuda->Click();
    int tecla = VK_F1;
    tela.FormKeyDown(&tela, tecla, TShiftState());
    DefineAbridorAjuda(anterior);
    EXPECT_EQ(contextos, (QList<int>{54, 54}));
}

// The request screen as a user drives it, with a print manager that records the requests.
class FormImprRomTest : public RomaneioEntregaTest
{
protected:
    void SetUp() override
    {
        RomaneioEntregaTest::SetUp();
        RegistrarGerenciadorImpressao([this](const QString &operacao, const QString &parametros) {
            pedidos_ << operacao + QLatin1Char('|') + parametros;
            return true;
        });
        MostrarForm(FormImprRom);
        ASSERT_TRUE(FormImprRom);
    }
    void TearDown() override
    {
        if (FormImprRom)
            delete FormImprRom.data();
        RegistrarGerenciadorImpressao(nullptr);
        RomaneioEntregaTest::TearDown();
    }
    QStringList pedidos_;
};

} // namespace

// The loading screens open the manifest for their loading through the transport printouts
// registry: the open screen comes to the front with the loading in its edit.
TEST_F(FormImprRomTest, AbertoPeloCarregamento)
{
    RegistrarTelasImpressao();
    AbreRomaneioCarregamento(41);
    ASSERT_TRUE(FormImprRom);
    EXPECT_EQ(FormImprRom->EditCar->Text(), QStringLiteral("41"));
    LimpaImpressoesTransporte();
}

// Empty, unknown or another company's loading → "Informe o Carregamento ." and no request;
// letters never reach the edit; "41" and "41, 42" go to the print manager as P_CARCOD.
TEST_F(FormImprRomTest, PedeRomaneioDosCarregamentosDaEmpresa)
{
    TFormImprRom &tela = *FormImprRom;
    EXPECT_EQ(tela.Caption(), QStringLiteral("Imprimir Romaneios de Entrega"));
    EXPECT_EQ(tela.Panel5->Caption(), QStringLiteral("ROMANEIO [v13.12.23.1]"));
    SalvaImagem(tela, QStringLiteral("FormImprRom.png"));

    for (const char *texto : {"", "9999", "41,9999"}) {
        SCOPED_TRACE(texto);
        tela.EditCar->SetText(QString::fromLatin1(texto));
        EsperaMensagem(QStringLiteral("Informe o Carregamento ."));
        tela.tbImprimir->Click();
    }
    EXPECT_TRUE(pedidos_.isEmpty());

    tela.EditCar->SetText(QString());
    tela.EditCar->SetFocus();
    QTest::keyClicks(tela.EditCar, QStringLiteral("4a1;"));
    EXPECT_EQ(tela.EditCar->Text(), QStringLiteral("41"));
    tela.tbImprimir->Click();
    tela.EditCar->SetText(QStringLiteral("41, 42"));
    tela.tbImprimir->Click();
    // The listing of the company's loadings appends the one chosen
    dialogs.AnswerForm(QStringLiteral("TFormL"), [](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        TQuery &q = *lista.QueryLoc;
        EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), 43));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    tela.bbLCar->Click();
    EXPECT_EQ(tela.EditCar->Text(), QStringLiteral("41, 42,43"));
    tela.tbImprimir->Click();
    EXPECT_EQ(pedidos_, (QStringList{QStringLiteral("ROMANEIO|P_CARCOD=41"),
                                     QStringLiteral("ROMANEIO|P_CARCOD=41,42"),
                                     QStringLiteral("ROMANEIO|P_CARCOD=41,42,43")}));
}

// Leaving the edit looks a single loading up: one of the company passes quietly, an unknown one
// opens the listing, whose choice replaces it; a list is left to the print's check. Help opens
// the screen's topic.
TEST_F(FormImprRomTest, LookupDoCarregamentoEAjuda)
{
    TFormImprRom &tela = *FormImprRom;
    for (const char *texto : {"41", "041", "41,9999", ""}) {
        SCOPED_TRACE(texto);
        DigitaESai(tela.EditCar, texto);
        EXPECT_EQ(dialogs.Records().size(), 0);
    }
    EscolheNaListagem(dialogs, 43);
    DigitaESai(tela.EditCar, "9999");
    EXPECT_EQ(tela.EditCar->Text(), QStringLiteral("43"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ConfereAjuda(tela, tela.tbAjuda);
}

namespace {

// The draft request screen, with the same recording print manager.
class FormImprRascNFTest : public RomaneioEntregaTest
{
protected:
    void SetUp() override
    {
        RomaneioEntregaTest::SetUp();
        RegistrarGerenciadorImpressao([this](const QString &operacao, const QString &parametros) {
            EXPECT_FALSE(FormImprRascNF->tbImprimir->isEnabled());
            pedidos_ << operacao + QLatin1Char('|') + parametros;
            return true;
        });
        MostrarForm(FormImprRascNF);
        ASSERT_TRUE(FormImprRascNF);
    }
    void TearDown() override
    {
        if (FormImprRascNF)
            delete FormImprRascNF.data();
        RegistrarGerenciadorImpressao(nullptr);
        RomaneioEntregaTest::TearDown();
    }
    void Preenche(const char *car, const char *ped, const char *num, int modelo)
    {
        TFormImprRascNF &t = *FormImprRascNF;
        t.EditCar->SetText(QString::fromLatin1(car));
        t.EditPed->SetText(QString::fromLatin1(ped));
        t.EditNum->SetText(QString::fromLatin1(num));
        t.CBModelo->SetItemIndex(modelo);
    }
    QStringList pedidos_;
};

} // namespace

// What each request sends: an order alone with "TODOS", "DANFE" and "RASCUNHO", a range of
// loadings turned into the company's loadings that qualify, an invoice number into its code;
// all empty and a range with nothing → their messages; the controls come back every time.
TEST_F(FormImprRascNFTest, PedeRascunhoComAsFormulas)
{
    TFormImprRascNF &tela = *FormImprRascNF;
    EXPECT_EQ(tela.Panel5->Caption(), QStringLiteral("IMPRIMIR RASCUNHO [V24.02.20.1]"));
    SalvaImagem(tela, QStringLiteral("FormImprRascNF.png"));
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'FT' where pvcod = 8101"));

    struct TCaso
    {
        const char *car, *ped, *num;
        int modelo;
        const char *esperado;
    };
    const TCaso casos[] = {
        {"", "8101", "", 0, "P_CARCOD=0&P_NFCOD=0&P_PVCOD=8101&P_STA=0"},
        {"", "8101", "", 2, "P_CARCOD=0&P_NFCOD=0&P_PVCOD=8101&P_STA=2"},
        {"", "8101", "", 1, "P_CARCOD=0&P_NFCOD=0&P_PVCOD=8101&P_STA=1"},
        {"40-43", "", "", 0, "P_CARCOD=41,42,43&P_NFCOD=0&P_PVCOD=0&P_STA=0"},
        {"", "", "6201-6202", 0, "P_CARCOD=0&P_NFCOD=96201,96202&P_PVCOD=0&P_STA=0"},
    };
    for (const TCaso &caso : casos) {
        Preenche(caso.car, caso.ped, caso.num, caso.modelo);
        tela.tbImprimir->Click();
        ASSERT_FALSE(pedidos_.isEmpty());
        EXPECT_EQ(pedidos_.takeLast(),
                  QStringLiteral("RASCUNHO_NF|") + QString::fromLatin1(caso.esperado));
        EXPECT_TRUE(tela.tbImprimir->isEnabled());
    }

    Preenche("", "", "", 0);
    EsperaMensagem(QStringLiteral("Informe a fórmula corretamente."));
    tela.tbImprimir->Click();
    Preenche("45-50", "", "", 0);
    EsperaMensagem(QStringLiteral("Não existe nada a ser impresso."));
    tela.tbImprimir->Click();
    EXPECT_TRUE(pedidos_.isEmpty());
    EXPECT_TRUE(tela.tbImprimir->isEnabled());
    EXPECT_TRUE(tela.Panel1->isEnabled());
}

// The code edits look a single code up when left: an invoice number fills its series and code
// (kept when the edit is left unchanged, emptied when the number changes), an invoiced order
// passes, a loading without outgoing invoices opens the listing, whose choice replaces it; a
// formula is left for the print. Help opens the screen's topic.
TEST_F(FormImprRascNFTest, LookupsDosCodigosEAjuda)
{
    TFormImprRascNF &tela = *FormImprRascNF;
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'FT' where pvcod = 8101"));
    DigitaESai(tela.EditNum, "6201");
    EXPECT_EQ(tela.EditSerie->Text(), QStringLiteral("1"));
    EXPECT_EQ(tela.EditNFCod->Text(), QStringLiteral("96201"));
    DigitaESai(tela.EditNum, "6201");
    EXPECT_EQ(tela.EditNFCod->Text(), QStringLiteral("96201"));
    tela.EditNum->OnEnter(tela.EditNum);
    tela.EditNum->SetText(QStringLiteral("620"));
    EXPECT_EQ(tela.EditNFCod->Text(), QString());
    EXPECT_EQ(tela.EditSerie->Text(), QString());
    tela.EditNum->SetText(QStringLiteral("6201-6202"));
    tela.EditNum->OnExit(tela.EditNum);
    DigitaESai(tela.EditPed, "8101");
    DigitaESai(tela.EditCar, "40-43");
    EXPECT_EQ(dialogs.Records().size(), 0);

    EscolheNaListagem(dialogs, 41);
    DigitaESai(tela.EditCar, "45");
    EXPECT_EQ(tela.EditCar->Text(), QStringLiteral("41"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ConfereAjuda(tela, tela.tbAjuda);
}

// A print that fails (here the print manager) still closes the wait window and gives the
// controls back; the error goes on to the caller.
TEST_F(FormImprRascNFTest, ControlesVoltamAposErro)
{
    TFormImprRascNF &tela = *FormImprRascNF;
    RegistrarGerenciadorImpressao([](const QString &, const QString &) -> bool {
        EXPECT_TRUE(FormAguarde);
        throw Exception(QStringLiteral("Falha da impressora"));
    });
    Preenche("41", "", "", 0);
    EXPECT_THROW(tela.tbImprimir->Click(), Exception);
    EXPECT_FALSE(FormAguarde);
    EXPECT_TRUE(tela.tbImprimir->isEnabled());
    EXPECT_TRUE(tela.tbSair->isEnabled());
    EXPECT_TRUE(tela.Panel1->isEnabled());
}
