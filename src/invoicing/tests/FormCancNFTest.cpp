// The invoice cancellation screen driven as a user drives it: the search, the reason, the
// re-use of the order, the receipt (against a stored byte file), the lots group, Esc and
// closing, and an NF-e cancelled at the tax authority first.
#include "FaturamentoPedidoTestSupport.h"
#include "TelasFaturamentoTestSupport.h"
#include "testsupport/CaminhosTeste.h"

#include "core/listings/FormL2.h"
#include "core/printing/FormImpressoras.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/component/FisNFeConfiguracoes.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "documents/nfe/tests/TabelaServicosTeste.h"
#include "invoicing/nfe/DMNFe.h"
#include "invoicing/operations/FormCancNF.h"
#include "platform/db/TDataSource.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpinEdit.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QUrl>

using namespace faturamento_teste;

namespace {

class FormCancNFTest : public TelaFaturamentoTestBase<FaturamentoPedidoTest>
{
protected:
    void SetUp() override
    {
        TelaFaturamentoTestBase<FaturamentoPedidoTest>::SetUp();
        casaAnterior_ = qgetenv("HOME");
        qputenv("HOME", casa_.path().toUtf8());
        pastaAnterior_ = qgetenv("ORVALEK_HOME");
        qputenv("ORVALEK_HOME", casa_.filePath(QStringLiteral("orvalek")).toUtf8());
        abridorAnterior_ = SetUrlOpener([this](const QUrl &url) {
            abertos_ << url.toLocalFile();
            return true;
        });
        for (const char *sql : {
                 "update opnf set opnfsta = 'GC', opnfesp = 'NF', opnfdes = 'VENDA' where "
                 "opnfcod = 7101",
                 "update par set pardes = 'CLIENTE FATURAMENTO', parfan = 'CLIENTE FANTASIA', "
                 "parcnpjcpf = '11222333000181', parierg = 'ISENTO' where parcod = 7002",
                 "update cli set cliruaent = 'RUA 1', clibaient = 'CENTRO', clicepent = "
                 "'74000000', clifoneent = '6232320000' where cliparcod = 7002",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        delete FormCancNF.data();
        SetUrlOpener(abridorAnterior_);
        qputenv("HOME", casaAnterior_);
        if (pastaAnterior_.isEmpty())
            qunsetenv("ORVALEK_HOME");
        else
            qputenv("ORVALEK_HOME", pastaAnterior_);
        TelaFaturamentoTestBase<FaturamentoPedidoTest>::TearDown();
    }

    TFormCancNF &AbreTela() { return Abre(QStringLiteral("formcancnf"), FormCancNF); }

    // The search answered: the rows offered (number each), the row of `nfcod` chosen by Enter.
    QStringList Busca(TFormCancNF &f, int nfcod)
    {
        QStringList numeros;
        dialogs.AnswerForm("TFormL2", [&numeros, nfcod](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            TDataSet *c = d.Consulta();
            for (c->First(); !c->Eof(); c->Next())
                numeros << c->FieldByName(QStringLiteral("nfnum")).AsString();
            EXPECT_TRUE(c->Locate(QStringLiteral("nfcod"), Variant(nfcod)));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
        Clica(f.tbNovo);
        return numeros;
    }

    // The printer choice answered "Imprimir em Arquivo" with `copias` copies.
    void RespondeArquivo(int copias = 1)
    {
        dialogs.AnswerForm("TFormImpressoras", [copias](TForm &form) -> TModalResult {
            auto &f = dynamic_cast<TFormImpressoras &>(form);
            f.SpinEdit1->SetValue(copias);
            f.CheckArq->SetChecked(true);
            f.Button2->Click();
            return mrNone;
        });
    }

    static QByteArray Arquivo()
    {
        QFile f(QDir(DesktopFolder()).filePath(QStringLiteral("CancelamentoNF.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // An order of the client (products 10 and 11), approved and billed by the server function;
    // its invoice.
    int NotaFaturada(int pvcod)
    {
        Pedido(pvcod, {{10, emb10[0], 1, 6, 5}, {11, emb11[0], 1, 2, 10}});
        const QString r = Fatura(pvcod);
        const int nf = r.section(QLatin1Char('|'), 0, 0).toInt();
        EXPECT_GT(nf, 0) << r.toStdString();
        return nf;
    }

    static void Cancela(TFormCancNF &f, const QString &motivo)
    {
        Digita(f.MemoObs, motivo);
        Clica(f.tbCancelar);
    }

    // The cancellation of an electronic note the authority has not cancelled: refused, the
    // invoice still billed.
    void CancelamentoAguardaReceita(TFormCancNF &f, int nf, const QString &motivo)
    {
        Responde(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"), mrYes);
        Responde(QStringLiteral("Essa nota não foi cancelada nem inutilizada na receita. \r\nPara "
                                "cancelar essa nota é necessário primeiramente cancelar ou "
                                "inutilizar na receita."));
        Cancela(f, motivo);
        EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nf),
                  QStringLiteral("FT"));
    }

    QTemporaryDir casa_;
    QByteArray casaAnterior_;
    QByteArray pastaAnterior_;
    TUrlOpener abridorAnterior_;
    QStringList abertos_;
};

} // namespace

// The newest 50 exit invoices of the company, newest first; an NF-e operation's invoice among
// them, never a cancelled one, another company's, a third party's, a fiscal printer's coupon
// (its serial on the invoice, or series "ECF"), an entry or a work copy. Choosing one loads it and
// enters the loaded mode.
TEST_F(FormCancNFTest, BuscaECarga)
{
    Operacao(7110, "S", "GC", "opnfesp = 'CF'");
    Operacao(7111, "E", "GC");
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (7019, 'OUTRA EMPRESA') on "
                              "conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (7019) on conflict do nothing"));
    // 52 invoices, number n issued n days ago.
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, "
                              "nfsta, nfdtemi, nfvl) select 7001, 7002, n, '1', 7101, 'FT', "
                              "now() - n * interval '1 day', 10 * n from generate_series(1, 52) "
                              "n"));
    // Newer than all of them, each left out for its own reason.
    const char *fora[] = {
        "nfsta = 'EX'",    "nftipoemissao = 'T'", "nfopnfcod = 7110, nf_numserieecf = 'ECF-01'",
        "nfserie = 'ECF'", "nfopnfcod = 7111",    "nfempparcod = 7019",
        "nfcod = -7",
    };
    int numero = 900;
    for (const char *regra : fora) {
        const int nf = Nota(++numero);
        ExecutaSQL(QStringLiteral("update nf set ") + QString::fromLatin1(regra) +
                       QStringLiteral(", nfdtemi = now() + interval '1 day' where nfcod = :0"),
                   nf);
    }
    const auto busca = AbreConsultaSQL(TFormCancNF::SQLBusca(), QStringLiteral("%"));
    EXPECT_EQ(busca->RecordCount(), 50);
    EXPECT_EQ(busca->FieldByName(QStringLiteral("nfnum")).AsInteger(), 1);
    EXPECT_EQ(busca->FieldByName(QStringLiteral("Descrição")).AsString(),
              QStringLiteral("CLIENTE FATURAMENTO"));

    TFormCancNF &f = AbreTela();
    EXPECT_EQ(f.Caption(), QStringLiteral("Cancelamento de Nota Fiscal"));
    EXPECT_EQ(f.PanelTitulo->Caption(),
              QStringLiteral("Cancelamento de Nota fiscal [v20.10.01.01]"));
    EXPECT_TRUE(f.tbNovo->Enabled());
    EXPECT_FALSE(f.tbCancelar->Enabled());
    EXPECT_FALSE(f.tbImprimir->Enabled());
    EXPECT_TRUE(f.MemoObs->ReadOnly());
    f.MemoObs->SetText(QStringLiteral("ANTERIOR"));
    const int escolhida = Inteiro(QStringLiteral("select nfcod from nf where nfnum = 3"));
    const QStringList numeros = Busca(f, escolhida);
    EXPECT_EQ(numeros.size(), 50);
    EXPECT_EQ(numeros.value(0), QStringLiteral("1"));
    EXPECT_FALSE(numeros.contains(QStringLiteral("51")));
    EXPECT_EQ(f.DBEdit1->Text(), QStringLiteral("3"));
    EXPECT_EQ(f.DBEdit8->Text(), QString::number(escolhida));
    EXPECT_EQ(f.EditOpNFDes->Text(), QStringLiteral("VENDA"));
    EXPECT_TRUE(f.MemoObs->Text().isEmpty());
    EXPECT_FALSE(f.MemoObs->ReadOnly());
    EXPECT_TRUE(f.tbCancelar->Enabled());
    EXPECT_FALSE(f.tbNovo->Enabled());
    EXPECT_FALSE(f.tbSair->Enabled());
    EXPECT_FALSE(f.tbImprimir->Enabled());
}

// The reason is required (an empty memo: the warning, the memo focused, nothing written);
// blanks are a reason. After the cancellation the order is offered again, its copy reported,
// the success shown, and the screen idle with the invoice still shown. Printing before the
// cancellation finds nothing to print.
TEST_F(FormCancNFTest, MotivoReaproveitamentoEModos)
{
    const int nf = NotaFaturada(901);
    TFormCancNF &f = AbreTela();
    f.MostraNota(nf);
    EXPECT_EQ(f.EditCliDes->Text(), QStringLiteral("CLIENTE FATURAMENTO"));

    RespondeArquivo();
    Responde(QStringLiteral("Não existe nada a ser impresso."));
    f.tbImprimirClick(f.tbImprimir);
    EXPECT_TRUE(Arquivo().isEmpty());

    Responde(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"), mrNo);
    Clica(f.tbCancelar);
    Responde(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"), mrYes);
    Responde(QStringLiteral("Informe o motivo do cancelamento."));
    f.DBEdit1->setFocus();
    Clica(f.tbCancelar);
    EXPECT_TRUE(f.MemoObs->hasFocus());
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nf),
              QStringLiteral("FT"));
    EXPECT_TRUE(f.tbCancelar->Enabled());

    Responde(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"), mrYes);
    Responde(QStringLiteral("Deseja disponibilizar esse pedido para novo faturamento?"), mrYes);
    QString reaproveitamento;
    dialogs.AnswerForm("TFormMens", [&reaproveitamento](TForm &mens) {
        reaproveitamento = mens.DialogText();
        return mrOk;
    });
    Responde(QStringLiteral("Nota Fiscal Cancelada com sucesso"));
    Cancela(f, QStringLiteral("   "));
    EXPECT_TRUE(reaproveitamento.contains(QStringLiteral(" - Novo pedido: ")))
        << reaproveitamento.toStdString();
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nf),
              QStringLiteral("EX"));
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = 901")),
              QStringLiteral("EX"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from pv where pvrefpvcod = 901")), 1);
    EXPECT_EQ(Texto(QStringLiteral("select nfsobs from nfs where nfsnfsta = 'EX'")),
              QStringLiteral("Cancelamento de Nota fiscal [v20.10.01.01] -    "));
    EXPECT_FALSE(f.tbCancelar->Enabled());
    EXPECT_TRUE(f.tbNovo->Enabled());
    EXPECT_TRUE(f.tbImprimir->Enabled());
    EXPECT_TRUE(f.MemoObs->ReadOnly());
    EXPECT_EQ(f.DBEdit8->Text(), QString::number(nf));
    // Closing now asks nothing.
    f.Close();
    EXPECT_TRUE(FormCancNF.isNull() || !FormCancNF->isVisible());
}

// The receipt of a cancelled invoice with its title's instalments equals the stored bytes
// (printer set-up, placed lines, Windows-1252, CR LF, form feed); two copies print the page
// twice.
TEST_F(FormCancNFTest, Comprovante)
{
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod, "
                              "pvcliparcod) values (7001, 911, 'FT', 'APROVADO', 7101, 7002)"));
    const int nf = Inteiro(QStringLiteral(
        "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi, "
        "nfpvcod, nfcarcod, nfvl, nfvlpro) values (7001, 7002, 4321, '1', 7101, 'FT', "
        "'2024-03-01 10:00', 911, null, 150, 150) returning nfcod"));
    Item(nf, 1, 10, emb10[0], 1, 3, 150);
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                              "cprdevparcod, cprdocnum, cprdocserie, cprvt, cprnfcod) values "
                              "(7001, 9001, 'CRC', 7002, 7002, 4321, '1', 150, :0)"),
               nf);
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgdvenc, cprpgv, cprpgtccod, cprpgsta) values (7001, 9001, 1, "
                              "'2024-03-31', 75, 7201, 'A'), (7001, 9001, 2, '2024-04-30', 75, "
                              "7201, 'A')"));
    TFormCancNF &f = AbreTela();
    f.MostraNota(nf);
    Responde(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"), mrYes);
    Responde(QStringLiteral("Deseja disponibilizar esse pedido para novo faturamento?"), mrNo);
    Responde(QStringLiteral("Nota Fiscal Cancelada com sucesso"));
    Cancela(f, QStringLiteral("CLIENTE DESISTIU"));
    ASSERT_TRUE(f.tbImprimir->Enabled());

    RespondeArquivo();
    Clica(f.tbImprimir);
    const QByteArray obtido = Arquivo();
    // Beside the PNGs, for a look at what was printed.
    QFile copia(QDir(QCoreApplication::applicationDirPath())
                    .filePath(QStringLiteral("ComprovanteCancelamentoNF.txt")));
    if (copia.open(QIODevice::WriteOnly))
        copia.write(obtido);
    QFile guardado(CaminhoNoCheckout(
        QStringLiteral("src/invoicing/tests/dados/ComprovanteCancelamentoNF.txt")));
    ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
    EXPECT_EQ(obtido, guardado.readAll()) << obtido.toStdString();
    EXPECT_EQ(abertos_.size(), 1);

    RespondeArquivo(2);
    Clica(f.tbImprimir);
    EXPECT_EQ(Arquivo(), obtido + obtido);
}

// The lots group shows only for an item with lots; Esc with an invoice loaded asks and empties
// the screen; closing with an invoice loaded asks "Deseja cancelar a nota antes de sair?" and
// Cancel keeps it.
TEST_F(FormCancNFTest, LotesEscEFechamento)
{
    ExecutaSQL(QStringLiteral("update est set estusacontrolelote = 'S' where estprocod = 10"));
    Lote(1, 10, QStringLiteral("L1"), QStringLiteral("2030-01-01"), 50);
    const int nf = NotaFaturada(921);
    TFormCancNF &f = AbreTela();
    f.MostraNota(nf);
    ASSERT_EQ(f.QueryNFI->RecordCount(), 2);
    ASSERT_TRUE(f.QueryNFI->Locate(QStringLiteral("nfiprocod"), Variant(10)));
    EXPECT_FALSE(f.GroupBox4->isHidden());
    EXPECT_EQ(f.QueryNFILote->RecordCount(), 1);
    Grava(f, QStringLiteral("FormCancNF.png"));
    ASSERT_TRUE(f.QueryNFI->Locate(QStringLiteral("nfiprocod"), Variant(11)));
    EXPECT_TRUE(f.GroupBox4->isHidden());

    Responde(QStringLiteral("Deseja cancelar a nota antes de sair?"), mrCancel);
    f.Close();
    ASSERT_FALSE(FormCancNF.isNull());
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.tbCancelar->Enabled());

    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.QueryNF->Active());
    EXPECT_TRUE(f.EditOpNFDes->Text().isEmpty());
    EXPECT_TRUE(f.EditCliDes->Text().isEmpty());
    EXPECT_FALSE(f.tbCancelar->Enabled());
    EXPECT_TRUE(f.tbNovo->Enabled());
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nf),
              QStringLiteral("FT"));
    // Idle and empty: Esc closes.
    QTest::keyClick(&f, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormCancNF.isNull());
}

// An authorised NF-e: the screen (electronic manager for a "GC" operation) refuses it; the
// sender's module cancels it at the tax authority's stand-in ("Cancelar na receita", which
// records the event's protocol on the NF-e row); then the screen cancels it.
TEST_F(FormCancNFTest, NFeCanceladaNaReceitaPrimeiro)
{
    const QString schemas = PastaSchemasNFeTeste();
    TTaxAuthorityMock fisco;
    fisco.RegistrarServicoSoap("/ws/NFeRecepcaoEvento4",
                               schemas + QStringLiteral("/envEvento_v1.00.xsd"),
                               ServicoEventoNFe(schemas));
    ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'S', conf_nfe_uf = 'SP' where "
                              "confempparcod = 7001"));
    ExecutaSQL(QStringLiteral("update par set parcnpjcpf = '12345678000195' where parcod = 7001"));
    const int nf = NotaFaturada(931);
    // Authorised: its key (model 55, company's CNPJ, its number) and the authority's protocol.
    const int numero = Inteiro(QStringLiteral("select nfnum from nf where nfcod = :0"), nf);
    QString chave = QStringLiteral("3524031234567800019555001") +
                    QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')).right(9) +
                    QStringLiteral("100000931");
    int soma = 0;
    for (int i = 42, peso = 2; i >= 0; --i, peso = peso == 9 ? 2 : peso + 1)
        soma += chave.at(i).digitValue() * peso;
    chave += QString::number(soma % 11 < 2 ? 0 : 11 - soma % 11);
    ExecutaSQL(QStringLiteral("delete from nfe where nfenfcod = :0"), nf);
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfechave, nfe_infprot_nprot, "
                              "nfe_infprot_cstat, nfesituacao) values (:0, :1, '152240000012345', "
                              "'100', 'AUTORIZADO')"),
               VarArrayOf({nf, QStringLiteral("NFe") + chave}));
    TFormCancNF &f = AbreTela();
    f.MostraNota(nf);
    CancelamentoAguardaReceita(f, nf, QStringLiteral("ERRO DE DIGITACAO"));
    EXPECT_TRUE(f.tbCancelar->Enabled());

    {
        QFile ini(TDMNFe::ArquivoIni());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[WebService]\nAmbiente=1\n[DANFE]\nnum_copias=0\n");
        ini.close();
        TDMNFe dm;
        dm.EsperaDefinirTelaMs = 0;
        TConfiguracoesNFe &conf = dm.FisNFe1->Configuracoes();
        conf.Arquivos().SetPathSchemas(schemas);
        conf.Arquivos().Salvar = false;
        conf.Geral().Salvar = false;
        conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        conf.Certificados().SetArquivoPFX(PkiTeste().Pfx);
        conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
        conf.WebServices().Params = TabelaServicosNFeTeste(fisco.Url(QString()));
        conf.WebServices().SetTimeOut(5000);
        dm.FisNFe1->SSL().SetPastaCA(PkiTeste().PastaCA);
        dm.FisNFeDANFeRL1->MostraPreview = false;
        dm.FisNFeDANFeRL1->MostraStatus = false;
        const TResultadoReceita r =
            dm.CancelarNaReceita(nf, QStringLiteral("ERRO DE DIGITACAO NO PEDIDO"));
        ASSERT_TRUE(r.Registrado) << r.cStat << ' ' << r.Motivo.toStdString();
    }
    EXPECT_FALSE(Texto(QStringLiteral("select nfe_infcanc_nprot from nfe where nfenfcod = :0"), nf)
                     .isEmpty());
    EXPECT_EQ(fisco.RequisicoesSoap.size(), 1);

    Responde(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"), mrYes);
    Responde(QStringLiteral("Deseja disponibilizar esse pedido para novo faturamento?"), mrNo);
    Responde(QStringLiteral("Nota Fiscal Cancelada com sucesso"));
    Clica(f.tbCancelar);
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nf),
              QStringLiteral("EX"));
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = 931")),
              QStringLiteral("EX"));
}

// A coupon sale that went out as an NFC-e is listed and cancelled under the NF-e rule: refused
// until the authority's cancellation protocol is on it, then the stock, the titles and the
// status through the server's cancellation. A fiscal printer's coupon is not offered.
TEST_F(FormCancNFTest, NFCeListadaECanceladaComoNFe)
{
    ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'S' where confempparcod = 7001"));
    const double estoqueAntes = Estoque(10);
    const int nfce = NotaFaturada(941);
    const int cupom = NotaFaturada(942);
    ExecutaSQL(QStringLiteral("update opnf set opnfesp = 'CF' where opnfcod = 7101"));
    ExecutaSQL(QStringLiteral("update nf set nf_numserieecf = 'ECF-01' where nfcod = :0"), cupom);
    ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfe_infprot_nprot) values (:0, "
                              "'135240000000001') on conflict (nfenfcod) do update set "
                              "nfe_infprot_nprot = excluded.nfe_infprot_nprot"),
               nfce);
    const QString titulosAbertos =
        QStringLiteral("select count(*) from cprpg join f_nf_parcelas(:0) t on cprpgcprempparcod "
                       "= t.empresa and cprpgcprcod = t.conta and cprpgcod = t.parcela where "
                       "cprpgsta <> 'X'");
    ASSERT_GT(Inteiro(titulosAbertos, nfce), 0);
    const auto numero = [](int nf) {
        return Texto(QStringLiteral("select nfnum from nf where nfcod = :0"), nf);
    };

    TFormCancNF &f = AbreTela();
    const QStringList numeros = Busca(f, nfce);
    EXPECT_TRUE(numeros.contains(numero(nfce)));
    EXPECT_FALSE(numeros.contains(numero(cupom)));
    ASSERT_EQ(f.DBEdit8->Text(), QString::number(nfce));
    CancelamentoAguardaReceita(f, nfce, QStringLiteral("VENDA DESFEITA"));

    ExecutaSQL(QStringLiteral("update nfe set nfe_infcanc_nprot = '135240000000002' where "
                              "nfenfcod = :0"),
               nfce);
    Responde(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"), mrYes);
    Responde(QStringLiteral("Deseja disponibilizar esse pedido para novo faturamento?"), mrNo);
    Responde(QStringLiteral("Nota Fiscal Cancelada com sucesso"));
    Clica(f.tbCancelar);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Texto(QStringLiteral("select nfsta from nf where nfcod = :0"), nfce),
              QStringLiteral("EX"));
    EXPECT_EQ(Inteiro(titulosAbertos, nfce), 0);
    // Only the coupon's six units of product 10 are still out.
    EXPECT_DOUBLE_EQ(Estoque(10), estoqueAntes - 6);
}
