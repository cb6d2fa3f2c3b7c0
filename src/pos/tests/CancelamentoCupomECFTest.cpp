// Cancelling the printer's last coupon: the 24-hour limit of the coupon's cancellation classes,
// the utility screen's tab (coupon and invoice together) and the screen that cancels the coupon
// on the printer alone. A simulated printer in a test folder is the workstation's.
#include "pos/CancelamentoECF.h"
#include "pos/FormCancelaCupomECF.h"
#include "pos/tests/FormECFUtilTestSupport.h"

#include "core/system/ECF.h"
#include "platform/ui/ToolBar.h"

namespace testes_ecf_util {

// A printer that takes the cancellation (answers 1) and does nothing.
class ImpressoraNaoCancela : public SimulatedFiscalPrinter
{
public:
    using SimulatedFiscalPrinter::SimulatedFiscalPrinter;
    int CancelaCupom() override { return RetornoECF::Ok; }
};

// A printer that answers the status query with NAK once `nakNoStatus` is set.
class ImpressoraNakNoStatus : public SimulatedFiscalPrinter
{
public:
    using SimulatedFiscalPrinter::SimulatedFiscalPrinter;
    int RetornoImpressora(StatusECF &status) override
    {
        if (!nakNoStatus)
            return SimulatedFiscalPrinter::RetornoImpressora(status);
        status = StatusECF{StatusECF::NAK, 0, 0, int(ErroECF::RespostaNak)};
        return RetornoECF::StatusDiferente;
    }
    bool nakNoStatus = false;
};

class CancelamentoCupomECFTest : public FormECFUtilTest
{
protected:
    void SetUp() override
    {
        FormECFUtilTest::SetUp();
        // Stock rows for what the cancellation puts back.
        ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod) values (7961, 7971), "
                                  "(7961, 7972), (7961, 7973) on conflict do nothing"));
    }

    void TearDown() override
    {
        delete FormCancelaCupomECF.data();
        FormECFUtilTest::TearDown();
    }

    // The next message box must show exactly `texto` (after the user's name).
    void EsperaMensagem(const QString &texto, TModalResult resposta = mrOk)
    {
        dialogs.AnswerForm("TFormMens", [texto, resposta](TForm &mens) {
            EXPECT_EQ(mens.DialogText().section(QLatin1Char('\n'), 1), texto);
            return resposta;
        });
    }

    static QString Status(int nf)
    {
        return RetornaValorSQL(QStringLiteral("select nfsta || '/' || coalesce((select pvsta from "
                                              "pv where pvempparcod = nfempparcod and pvcod = "
                                              "nfpvcod), '') from nf where nfcod = :0"),
                               nf)
            .AsString();
    }

    int COO() const
    {
        if (!ecf->PortaAberta())
            ecf->AbrePorta();
        ContadoresECF c;
        EXPECT_EQ(ecf->Contadores(c), RetornoECF::Ok);
        return c.COO;
    }

    // An invoice whose coupon the utility screen printed (the printer's last document), the
    // screen on the cancellation tab.
    TFormECFUtil &CupomImpresso(int &nf, int numero = 601)
    {
        RegistraImpressora();
        nf = Nota(numero, {{Arroz, 17, "000", 2, 5.0}});
        TFormECFUtil &f = Abre();
        f.bbSelecionar->Click();
        f.bbImprimir->Click();
        EXPECT_FALSE(Cupom(nf).startsWith(QLatin1Char('|')));
        VaiParaCancelamento(f);
        return f;
    }

    static void VaiParaCancelamento(TFormECFUtil &f)
    {
        f.PageControl1->SetActivePage(f.TabCancelamento);
        f.PageControl1Change(nullptr);
    }

    static void Registro(int nf, const char *idade)
    {
        ExecutaSQL(QStringLiteral("update nf set nfcadhorario = localtimestamp - :0::interval "
                                  "where nfcod = :1"),
                   VarArrayOf({QString::fromLatin1(idade), nf}));
    }
};

// The limit by the server's clock, read alone (the validator) and with the manager's locks
// (Cancelar): 24 h 59 min passes, 25 h does not, whatever the path.
TEST_F(CancelamentoCupomECFTest, PrazoDeVinteEQuatroHoras)
{
    const struct
    {
        const char *Idade;
        bool Permitido;
        int Horas;
    } casos[] = {
        {"1 minute", true, 0},
        {"24 hours 59 minutes", true, 24},
        {"25 hours", false, 25},
        {"3 days 2 hours", false, 74},
    };
    int numero = 700;
    for (const auto &c : casos) {
        const int nf = Nota(++numero, {{Arroz, 17, "000", 1, 1}});
        Registro(nf, c.Idade);
        const QString esperado = MensagemPrazoCancelamentoECF(
            RetornaValorSQL(QStringLiteral("select nfcadhorario from nf where nfcod = :0"), nf)
                .AsDateTime(),
            c.Horas);
        TValidadorCancelamentoECF validador(nf, Empresa);
        TGerenteCancelamentoECF gerente(nf, QStringLiteral("Cancelamento de ECF"));
        if (c.Permitido) {
            EXPECT_NO_THROW(validador.Validar()) << c.Idade;
            EXPECT_TRUE(gerente.Cancelar()) << c.Idade;
            EXPECT_TRUE(Status(nf).startsWith(QStringLiteral("EX/"))) << c.Idade;
            continue;
        }
        try {
            validador.Validar();
            ADD_FAILURE() << c.Idade;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), esperado) << c.Idade;
        }
        try {
            gerente.Cancelar();
            ADD_FAILURE() << c.Idade;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().endsWith(esperado)) << e.Message().toStdString();
        }
        EXPECT_EQ(Status(nf), QStringLiteral("FT/")) << c.Idade;
    }
    EXPECT_TRUE(MensagemPrazoCancelamentoECF(QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)), 1234)
                    .endsWith(QStringLiteral("Dt. Cupom: 09/03/2026 08:05:07\r\nDiferença:1.234 "
                                             "hora(s).\r\nLimite   : 24 hora(s).")));
}

// A coupon printed for an invoice, cancelled from the tab: a new document on the printer, the
// invoice and its order cancelled, the boxes cleared and the first tab shown.
TEST_F(CancelamentoCupomECFTest, CancelaCupomENotaPelaAba)
{
    int nf = 0;
    TFormECFUtil &f = CupomImpresso(nf);
    const QString cupom = f.EditCancECFNum->Text();
    EXPECT_EQ(cupom.toInt(), COO());
    EXPECT_EQ(f.EditCancECFSerie->Text(), Serie);
    EXPECT_EQ(f.EditCancNFCod->Text(), QString::number(nf));
    EXPECT_EQ(f.EditCancNFNum->Text(), QStringLiteral("601"));
    EXPECT_EQ(f.EditCancNFSerie->Text(), QStringLiteral("ECF"));
    EXPECT_EQ(f.EditCancNFParcod->Text(), QString::number(Consumidor));
    EXPECT_EQ(f.EditCancNFParDes->Text(), QStringLiteral("CONSUMIDOR FINAL"));
    EXPECT_EQ(f.EditCancNFvl->Text(), QStringLiteral("10,00"));
    SalvaImagem(f, QStringLiteral("FormECFUtil_cancelamento.png"));

    // Declined: nothing happens.
    EsperaMensagem(QStringLiteral("Tem certeza que deseja Cancelar o último cupom?"), mrNo);
    f.Button6->Click();
    EXPECT_EQ(COO(), cupom.toInt());

    EsperaMensagem(QStringLiteral("Tem certeza que deseja Cancelar o último cupom?"), mrYes);
    f.Button6->Click();
    EXPECT_EQ(COO(), cupom.toInt() + 1);
    EXPECT_TRUE(Cupons().last()["cancelado"].toBool());
    EXPECT_EQ(Status(nf), QStringLiteral("EX/EX"));
    EXPECT_TRUE(f.EditCancECFNum->Text().isEmpty());
    EXPECT_TRUE(f.EditCancNFCod->Text().isEmpty());
    EXPECT_TRUE(f.EditCancNFvl->Text().isEmpty());
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabCupom);
}

// Each refusal comes before the printer: "Erro ao cancelar cupom." with its reason, the coupon
// still on the printer and the invoice as it was.
TEST_F(CancelamentoCupomECFTest, RecusasNaoTocamAImpressora)
{
    int nf = 0;
    TFormECFUtil &f = CupomImpresso(nf);
    const QString semVenda = QStringLiteral(
        "O último cupom não se refere à uma venda.\r\nNão é possível realizar o cancelamento");
    const struct
    {
        const char *Caso;
        std::function<void()> Prepara;
        QString Motivo;
        const char *StatusNota;
    } casos[] = {
        {"prazo", [&] { Registro(nf, "25 hours"); },
         QStringLiteral("Diferença:25 hora(s).\r\nLimite   : 24 hora(s)."), "FT/"},
        {"já cancelada",
         [&] {
             Registro(nf, "1 hour");
             ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), nf);
         },
         QStringLiteral("Esta nota fical já está cancelada"), "EX/"},
        {"sem direito",
         [&] {
             ExecutaSQL(QStringLiteral("update nf set nfsta = 'FT' where nfcod = :0"), nf);
             Sessao.Login = QStringLiteral("ANA");
             Sessao.CodigoUsuario = 7969;
         },
         QStringLiteral("Você não possui permissão para cancelar notas fiscais."), "FT/"},
        // An X reading after the coupon: the last document has no invoice.
        {"sem nota",
         [&] {
             Sessao.Login = LoginSuporte;
             f.bbLeituraX->Click();
         },
         semVenda, "FT/"},
    };
    for (const auto &c : casos) {
        c.Prepara();
        VaiParaCancelamento(f);
        const int antes = COO();
        EsperaMensagem(QStringLiteral("Tem certeza que deseja Cancelar o último cupom?"), mrYes);
        dialogs.AnswerForm("TFormMens", [&](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("\nErro ao cancelar cupom.\r\n")))
                << c.Caso;
            EXPECT_TRUE(mens.DialogText().endsWith(c.Motivo)) << mens.DialogText().toStdString();
            return mrOk;
        });
        f.Button6->Click();
        EXPECT_EQ(COO(), antes) << c.Caso;
        EXPECT_FALSE(Cupons().last()["cancelado"].toBool()) << c.Caso;
        EXPECT_EQ(Status(nf), QString::fromLatin1(c.StatusNota)) << c.Caso;
    }
    EXPECT_TRUE(f.EditCancNFCod->Text().isEmpty()); // the X reading's number alone
    EXPECT_FALSE(f.EditCancECFNum->Text().isEmpty());
}

// The printer takes the command but keeps its number: the user is told, the invoice stays.
TEST_F(CancelamentoCupomECFTest, ImpressoraQueNaoCancela)
{
    Instala(std::make_unique<ImpressoraNaoCancela>(pasta.path()));
    int nf = 0;
    TFormECFUtil &f = CupomImpresso(nf);
    const QString cupom = f.EditCancECFNum->Text();
    EsperaMensagem(QStringLiteral("Tem certeza que deseja Cancelar o último cupom?"), mrYes);
    EsperaMensagem(QStringLiteral("O cupom não foi cancelado pela impressora."));
    f.Button6->Click();
    EXPECT_EQ(Status(nf), QStringLiteral("FT/"));
    EXPECT_EQ(f.EditCancECFNum->Text(), cupom);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabCancelamento);
}

// The invoice's transaction fails after the printer cancelled: the message names the coupon
// and the invoice left to cancel; the invoice and its order stay active.
TEST_F(CancelamentoCupomECFTest, FalhaDaNotaAposOCupomCancelado)
{
    int nf = 0;
    TFormECFUtil &f = CupomImpresso(nf);
    const QString cupom = f.EditCancECFNum->Text();
    ExecutaSQL(QStringLiteral(
        "create or replace function teste_falha_cancelamento() returns trigger language plpgsql "
        "as $$ begin raise exception 'falha forçada no cancelamento'; end $$"));
    ExecutaSQL(QStringLiteral("create trigger teste_falha_cancelamento before update on nf for "
                              "each row when (new.nfsta = 'EX') execute function "
                              "teste_falha_cancelamento()"));
    EsperaMensagem(QStringLiteral("Tem certeza que deseja Cancelar o último cupom?"), mrYes);
    dialogs.AnswerForm("TFormMens", [&](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("Cupom ") + cupom +
                                               QStringLiteral(" cancelado na impressora; a "
                                                              "nota 601 não foi cancelada: ")))
            << mens.DialogText().toStdString();
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("falha forçada no cancelamento")));
        return mrOk;
    });
    f.Button6->Click();
    ExecutaSQL(QStringLiteral("drop trigger teste_falha_cancelamento on nf"));
    EXPECT_EQ(COO(), cupom.toInt() + 1);
    EXPECT_TRUE(Cupons().last()["cancelado"].toBool());
    EXPECT_EQ(Status(nf), QStringLiteral("FT/"));
}

// The printer-only screen: the coupon and the company's invoice that names it; cancelled on the
// printer with its status lines, nothing written. A coupon with no invoice of the company: the
// warning and the printer left alone.
TEST_F(CancelamentoCupomECFTest, TelaCancelaCupomNaImpressora)
{
    int nf = 0;
    CupomImpresso(nf);
    delete FormECFUtil.data();
    const int cupom = COO();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select nf_num_cupom from nf where nfcod = :0"), nf)
                  .AsInteger(),
              cupom);

    TFormCancelaCupomECF &t =
        AbreTelaAtiva(QStringLiteral("formcancelarcupom"), FormCancelaCupomECF);
    EXPECT_TRUE(t.Caption().startsWith(QStringLiteral("Cancelameto de Cupom Fiscal")));
    EXPECT_EQ(t.Edit_cupom->Text().toInt(), cupom);
    EXPECT_EQ(t.edit_nfnum->Text(), QStringLiteral("601"));
    EXPECT_EQ(t.edit_nfserie->Text(), QStringLiteral("ECF"));
    EXPECT_EQ(t.Edit_nfvc->Text(), QStringLiteral("10,00"));
    EXPECT_EQ(t.edit_nfparcod->Text(), QString::number(Consumidor));
    EXPECT_EQ(t.Edit_pardes->Text(), QStringLiteral("CONSUMIDOR FINAL"));
    SalvaImagem(t, QStringLiteral("FormCancelaCupomECF.png"));

    ecf->SetPoucoPapel(true);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja cancelar esse cupom?"), mrYes);
    EsperaMensagem(QStringLiteral("\r\nBIT 6 - Pouco Papel"));
    t.tbGerar->Click();
    EXPECT_EQ(COO(), cupom + 1);
    EXPECT_TRUE(Cupons().last()["cancelado"].toBool());
    EXPECT_EQ(Status(nf), QStringLiteral("FT/")); // the database untouched
    t.Release();
    ProcessaLiberacoes();

    // The last document now is the cancellation: no invoice names it.
    TFormCancelaCupomECF &outra =
        AbreTelaAtiva(QStringLiteral("formcancelarcupom"), FormCancelaCupomECF);
    EXPECT_EQ(outra.Edit_cupom->Text().toInt(), cupom + 1);
    EXPECT_TRUE(outra.edit_nfnum->Text().isEmpty());
    EsperaMensagem(QStringLiteral("Esse cupom não está associado a nenhuma nota fiscal"));
    outra.tbGerar->Click();
    EXPECT_EQ(COO(), cupom + 1);
}

// An invoice of another company with that coupon number is not this company's; a printer that
// answers NAK shows its message and the program goes on.
TEST_F(CancelamentoCupomECFTest, TelaSemNotaDaEmpresaENak)
{
    auto *impressora = Instala(std::make_unique<ImpressoraNakNoStatus>(pasta.path()));
    ecf->AbrePorta();
    ecf->LeituraX();
    ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (7962) on conflict do nothing"));
    const int nf = Nota(801, {{Arroz, 17, "000", 1, 1}});
    ExecutaSQL(QStringLiteral("update nf set nfempparcod = 7962, nf_num_cupom = :0 where nfcod = "
                              ":1"),
               VarArrayOf({COO(), nf}));
    {
        TFormCancelaCupomECF &t =
            AbreTelaAtiva(QStringLiteral("formcancelarcupom"), FormCancelaCupomECF);
        EXPECT_EQ(t.Edit_cupom->Text().toInt(), COO());
        EXPECT_TRUE(t.edit_nfnum->Text().isEmpty());
        t.Release();
        ProcessaLiberacoes();
    }

    // NAK to the status query after the number was read.
    impressora->nakNoStatus = true;
    RespondeMensagemContendo(dialogs, QStringLiteral("A Impressora retornou NAK."));
    {
        TFormCancelaCupomECF &t =
            AbreTelaAtiva(QStringLiteral("formcancelarcupom"), FormCancelaCupomECF);
        EXPECT_TRUE(t.Edit_cupom->Text().isEmpty());
        t.Release();
        ProcessaLiberacoes();
    }
    // NAK to every command: the library's code is judged, the screen stays empty.
    impressora->nakNoStatus = false;
    ecf->SetRespostaNak(true);
    dialogs.Answer(mrOk, MensagemRetornoBematech(RetornoECF::StatusDiferente)->Texto);
    TFormCancelaCupomECF &t =
        AbreTelaAtiva(QStringLiteral("formcancelarcupom"), FormCancelaCupomECF);
    EXPECT_TRUE(t.Edit_cupom->Text().isEmpty());
    EsperaMensagem(QStringLiteral("Esse cupom não está associado a nenhuma nota fiscal"));
    t.tbGerar->Click();
    EXPECT_FALSE(FormCancelaCupomECF.isNull());
    ecf->SetRespostaNak(false);
}

} // namespace testes_ecf_util
