// The instalment and expense panels of the import invoice: instalments renumbered by due date
// and checked against the purchase order's terms, expense documents checked and typed, and an
// invoice typed with both saved through the service.
#include "receiving/imports/tests/ImportacaoTestSupport.h"

#include "receiving/imports/tests/ArquivoDITestSupport.h"

#include "core/forms/FormMens.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "receiving/DadosEntrada.h"
#include "receiving/imports/FormIncluiItemImportacao.h"
#include "receiving/imports/FormNFImportacao.h"
#include "receiving/imports/ItemImportacao.h"
#include "receiving/imports/NotaFiscal.h"
#include "receiving/imports/RegistroTelasImportacao.h"
#include "receiving/imports/ServicoNFImportacao.h"
#include "shell/MenuDispatcher.h"
#include "testsupport/ArquivoTeste.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <tuple>

using namespace importacao_teste;

namespace {

// Operations that check the purchase order's terms and generate payables.
constexpr int OpGPedido = 7183, OpGCPedido = 7184;

class FormNFImportacaoPaineisTest : public ImportacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ImportacaoTest::SetUpTestSuite();
        RegistrarTelasImportacao();
        ExecutaSQL(QStringLiteral(
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
            "opnfcpr, opnfcv, opnfcped, opnfbloqest, opnfesp, opnftipoemissaonf) values (7183, "
            "'IMPORTACAO G PEDIDO', 'E', 'IM', 'G', 'A', 'S', 'N', 'S', 'S', 'NF', 'P'), (7184, "
            "'IMPORTACAO GC PEDIDO', 'E', 'IM', 'GC', 'A', 'S', 'N', 'S', 'S', 'NF', 'P') on "
            "conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopdes, cfopnat, cfoporig) values "
                                  "(3102, 'COMPRA DO EXTERIOR', 'E', 'F') on conflict do nothing"));
        for (int op : {OpGPedido, OpGCPedido})
            ExecutaSQL(QStringLiteral("insert into eol (eolempparcod, eolopnfcod, eollaycod) "
                                      "values (5001, :0, 7150) on conflict do nothing"),
                       op);
    }

    void TearDown() override
    {
        if (FormNFImportacao)
            FormNFImportacao->Release();
        ProcessaLiberacoes();
        if (pedido_ > 0)
            ExecutaSQL(QStringLiteral("delete from pc where pccod = :0"), pedido_);
        ImportacaoTest::TearDown();
    }

    // A new invoice of `operacao` on the screen, issued 01/03/2030, worth 1000,00.
    TFormNFImportacao &NovaNotaNaTela(int operacao)
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formnfimport")));
        tela_ = FormNFImportacao.data();
        DefineDados(tela_->DM());
        tela_->show();
        tela_->tbNovo->Click();
        Nf("nfopnfcod").SetAsInteger(operacao);
        tela_->AtualizaOperacao();
        Nf("nfparcod").SetAsInteger(Fornecedor);
        Nf("nfdtemi").SetAsDateTime(QDateTime(QDate(2030, 3, 1), QTime(0, 0)));
        for (const char *c :
             {"nfvlpro", "nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlfrete",
              "nfvlseguro", "nfvldesc", "nfvloutrasdesp", "nfvlipi", "nfvlisento"})
            Nf(c).SetAsFloat(0);
        Nf("nfvl").SetAsFloat(1000);
        Nf("nfvol").SetAsFloat(1);
        Nf("nfespecievolume").SetAsString(QStringLiteral("CAIXA"));
        Nf("nfnumeracaovolume").SetAsString(QStringLiteral("1"));
        return *tela_;
    }

    // A purchase order of the supplier whose instalments fall 30, 45 and 60 days on.
    int Pedido()
    {
        pedido_ = RetornaValorSQL(QStringLiteral("insert into pc (pcempparcod, pcsta, "
                                                 "pcforparcod, pcopnfcod, pctipofrete, "
                                                 "pccadhorario) values (5001, 'AA', 7101, 7131, "
                                                 "'F', '2030-03-01 10:00') returning pccod"))
                      .AsInteger();
        ExecutaSQL(QStringLiteral("insert into pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, pcpgvl, "
                                  "pcpgtccod, pcpgdtvenc) values (5001, :0, 1, 300, 7120, "
                                  "'2030-03-31'), (5001, :0, 2, 300, 7120, '2030-04-15'), (5001, "
                                  ":0, 3, 400, 7120, '2030-04-30')"),
                   pedido_);
        return pedido_;
    }

    // An instalment typed and confirmed with Enter in its due date.
    void Parcela(const char *numero, const char *valor, const char *vencimento)
    {
        tela_->Edit1->SetText(QString::fromLatin1(numero));
        tela_->EditTCCod->SetText(QString::number(Cobranca));
        tela_->Edit2->SetText(QString::fromLatin1(valor));
        tela_->MkVenc->SetText(QString::fromLatin1(vencimento));
        QChar enter(13);
        tela_->MkVenc->OnKeyPress(tela_->MkVenc, enter);
    }

    // The instalments as "number:due date:value", in their order.
    QString Parcelas() const
    {
        TQuery *q = tela_->DM()->QCPRPg;
        QStringList l;
        for (q->First(); !q->Eof(); q->Next())
            l << QStringLiteral("%1:%2:%3")
                     .arg(q->FieldByName(QStringLiteral("cprpgcod")).AsString(),
                          q->FieldByName(QStringLiteral("cprpgdvenc"))
                              .AsDateTime()
                              .toString(QStringLiteral("dd/MM/yyyy")),
                          q->FieldByName(QStringLiteral("cprpgv")).AsString());
        return l.join(QLatin1Char(' '));
    }

    // An expense document typed in the panel (freight from the carrier), confirmed with Enter in
    // its due date; the observation left empty.
    void Despesa(int numero, const char *base, const char *icms, const char *valor)
    {
        tela_->EditOPNFCod2->SetText(QString::number(OpFrete));
        tela_->EditForCod2->SetText(QString::number(Transportadora));
        tela_->Edit5->SetText(QString::number(numero));
        tela_->Edit6->SetText(QStringLiteral("U"));
        const QString ontem =
            DataHoraServidor().date().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
        tela_->MKDEmi->SetText(ontem);
        tela_->MKDSaid->SetText(ontem);
        tela_->Edit7->SetText(QString::fromLatin1(base));
        tela_->Edit8->SetText(QString::fromLatin1(icms));
        tela_->EditTCODCod->SetText(QString::number(Cobranca));
        tela_->Edit9->SetText(QString::fromLatin1(valor));
        tela_->MKVencDesp->SetText(
            DataHoraServidor().date().addDays(29).toString(QStringLiteral("dd/MM/yyyy")));
        QChar enter(13);
        tela_->MKVencDesp->OnKeyPress(tela_->MKVencDesp, enter);
    }

    static const QString Prazo;
    TFormNFImportacao *tela_ = nullptr;
    int pedido_ = 0;
};

const QString FormNFImportacaoPaineisTest::Prazo = QStringLiteral(
    "Prazo informado no pedido: %1 dia(s).\r\nVencimento previsto de acordo com a data de "
    "emissão da NF: %2\r\nVencimento informado nas condições de pagamento da NF: %3\r\nData de "
    "vencimento não confere com a negociação do pedido.\r\nDeseja continuar com a entrada mesmo "
    "assim?");

// Three due dates typed out of order end numbered by due date; the totals follow every change.
TEST_F(FormNFImportacaoPaineisTest, ParcelasRenumeradasPeloVencimento)
{
    TFormNFImportacao &f = NovaNotaNaTela(OpG);
    EXPECT_TRUE(f.Edit1->isEnabled());
    Parcela("1", "300", "30/04/2030");
    Parcela("2", "300", "10/04/2030");
    Parcela("3", "250,50", "20/04/2030");
    EXPECT_EQ(Parcelas().toStdString(), "1:10/04/2030:300 2:20/04/2030:250,5 3:30/04/2030:300");
    EXPECT_EQ(f.lbTotalParcelas->Caption(), QStringLiteral("850,50"));
    EXPECT_EQ(f.lbDifTotalNF->Caption(), QStringLiteral("149,50"));
    EXPECT_EQ(f.Edit1->Text(), QString());
    // Every column of the row written.
    TQuery *q = f.DM()->QCPRPg;
    q->First();
    for (const char *c : {"cprpgdvenco", "cprpg_d_competencia"})
        EXPECT_EQ(q->FieldByName(QString::fromLatin1(c)).AsDateTime().date(), QDate(2030, 4, 10))
            << c;
    EXPECT_EQ(q->FieldByName(QStringLiteral("cprpgtccod")).AsInteger(), Cobranca);
    EXPECT_EQ(q->FieldByName(QStringLiteral("cprpgsta")).AsString(), QStringLiteral("E"));
    EXPECT_FALSE(q->FieldByName(QStringLiteral("cprpg_d_lanc")).IsNull());

    // A listed number typed again: "Excluir" drops it, renumbers and corrects the totals.
    f.Edit1->OnEnter(f.Edit1);
    f.Edit1->SetText(QStringLiteral("2"));
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    f.Edit1->OnExit(f.Edit1);
    EXPECT_EQ(Parcelas().toStdString(), "1:10/04/2030:300 2:30/04/2030:300");
    EXPECT_EQ(f.lbTotalParcelas->Caption(), QStringLiteral("600,00"));
    // "Alterar" loads it; typed again it rewrites the same row.
    f.Edit1->OnEnter(f.Edit1);
    f.Edit1->SetText(QStringLiteral("2"));
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    f.Edit1->OnExit(f.Edit1);
    EXPECT_EQ(f.Edit2->Text(), QStringLiteral("300,00"));
    EXPECT_EQ(f.MkVenc->Text(), QStringLiteral("30/04/2030"));
    Parcela("2", "400", "30/04/2030");
    EXPECT_EQ(Parcelas().toStdString(), "1:10/04/2030:300 2:30/04/2030:400");
    EXPECT_EQ(f.lbDifTotalNF->Caption(), QStringLiteral("300,00"));

    // The panel's own checks: number and collection type.
    EsperaMensagem(QStringLiteral("Informe o Número da Parcela."));
    Parcela("", "10", "30/05/2030");
    f.EditTCCod->Clear();
    f.Edit1->SetText(QStringLiteral("3"));
    EsperaMensagem(QStringLiteral("Informe o Tipo de Cobrança."));
    QChar enter(13);
    f.MkVenc->OnKeyPress(f.MkVenc, enter);
    EXPECT_EQ(q->RecordCount(), 2);
    // No emission date on the header: nothing is checked or written.
    Nf("nfdtemi").Clear();
    EsperaMensagem(QStringLiteral("Informe a data de emissão da nota."));
    Parcela("3", "10", "30/05/2030");
    EXPECT_EQ(q->RecordCount(), 2);
}

// The purchase order's terms by operation: status "C" never checks them; "G"/"GC" with
// "Consiste com Pedido" refuse every instalment without an order, and with one ask when the due
// date is not emission + the term of the instalment's number (capped at the rows + 1).
TEST_F(FormNFImportacaoPaineisTest, ParcelasConferidasComOPedido)
{
    struct Caso
    {
        const char *nome;
        int operacao;
        bool linhaGravada;
    };
    const Caso semPedido[] = {{"C", OpC, true}, {"G", OpGPedido, false}, {"GC", OpGCPedido, false}};
    for (const Caso &c : semPedido) {
        SCOPED_TRACE(c.nome);
        TFormNFImportacao &f = NovaNotaNaTela(c.operacao);
        if (!c.linhaGravada)
            EsperaMensagem(QStringLiteral("Informe o pedido da nota."));
        Parcela("1", "300", "17/03/2030");
        EXPECT_EQ(f.DM()->QCPRPg->RecordCount(), c.linhaGravada ? 1 : 0);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        f.Release();
        ProcessaLiberacoes();
    }

    TFormNFImportacao &f = NovaNotaNaTela(OpGPedido);
    Nf("nfpccod").SetAsInteger(Pedido());
    // Instalment 1 on its term (30 days): no question.
    Parcela("1", "300", "31/03/2030");
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Instalment 2 one day after its term (45): asked with both dates; Yes writes it.
    EsperaMensagem(
        Prazo.arg(QStringLiteral("45"), QStringLiteral("15/04/2030"), QStringLiteral("16/04/2030")),
        MENS_CONFIRMACAO, mrYes);
    Parcela("2", "300", "16/04/2030");
    // Number 5 with two rows is checked against the third term (60 days): silent.
    Parcela("5", "400", "30/04/2030");
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Parcelas().toStdString(), "1:31/03/2030:300 2:16/04/2030:300 3:30/04/2030:400");
    // Beyond the order's terms: term 0 and today's date expected; No writes nothing.
    EsperaMensagem(Prazo.arg(QStringLiteral("0"),
                             DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy")),
                             QStringLiteral("30/05/2030")),
                   MENS_CONFIRMACAO, mrNo);
    Parcela("4", "100", "30/05/2030");
    EXPECT_EQ(f.DM()->QCPRPg->RecordCount(), 3);
    EXPECT_EQ(f.MkVenc->Text(), QStringLiteral("30/05/2030"));
}

// Expense documents: one stored for the company is refused as soon as a field is left; the
// ICMS may equal its base but not exceed it; an empty observation gets the automatic text; the
// typed invoice is then saved with its instalments and document.
TEST_F(FormNFImportacaoPaineisTest, DespesasDigitadasEGravadas)
{
    // A freight bill 880/"U" of the carrier already stored with another invoice.
    NovaNota(OpG);
    NovoItem(Produto1, 1, 100);
    NovaParcela(100, 30);
    NovoOutroDocumento(OpFrete, 50, 880, QStringLiteral("U"));
    Grava();

    TFormNFImportacao &f = NovaNotaNaTela(OpG);
    f.EditOPNFCod2->SetText(QString::number(OpFrete));
    f.EditForCod2->SetText(QString::number(Transportadora));
    f.Edit5->SetText(QStringLiteral("880"));
    f.Edit6->SetText(QStringLiteral("U"));
    EsperaMensagem(QStringLiteral("Despesa já lançada no Sistema."));
    f.Edit5->OnExit(f.Edit5);
    EXPECT_EQ(f.Edit6->Text(), QString());

    // ICMS above its base: refused, the panel kept.
    EsperaMensagem(QStringLiteral("O valor da base de cálculo deve ser maior que o valor do ICMS!"),
                   MENS_INFORMACAO);
    Despesa(881, "90", "100", "150");
    EXPECT_TRUE(f.DM()->QNFOD->IsEmpty());
    EXPECT_EQ(f.Edit8->Text(), QStringLiteral("100"));
    // Equal: written; the empty observation becomes the automatic one; the panel empties.
    Despesa(881, "90", "90", "150");
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    TQuery *od = f.DM()->QNFOD;
    ASSERT_EQ(od->RecordCount(), 1);
    EXPECT_EQ(od->FieldByName(QStringLiteral("nfodobs")).AsString(),
              QStringLiteral("Lancamento automatico ref despesas entrada mercadoria"));
    EXPECT_EQ(od->FieldByName(QStringLiteral("nfodvicms")).AsFloat(), 90);
    EXPECT_EQ(od->FieldByName(QStringLiteral("nfodnfempparcod")).AsInteger(), 5001);
    EXPECT_EQ(f.lbTotalNFOD->Caption(), QStringLiteral("150,00"));
    EXPECT_EQ(f.Edit5->Text(), QString());
    // The same document typed again offers the listed row; "Excluir" drops it.
    f.EditOPNFCod2->SetText(QString::number(OpFrete));
    f.EditForCod2->SetText(QString::number(Transportadora));
    f.Edit5->SetText(QStringLiteral("881"));
    f.Edit6->SetText(QStringLiteral("U"));
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    f.Edit6->OnExit(f.Edit6);
    EXPECT_TRUE(od->IsEmpty());
    EXPECT_EQ(f.lbTotalNFOD->Caption(), QStringLiteral("0,00"));
    Despesa(882, "", "", "80");
    EXPECT_EQ(od->FieldByName(QStringLiteral("nfodbcicms")).AsFloat(), 0);

    // The invoice with an item and two instalments, saved through the service.
    Nf("nfvl").SetAsFloat(0);
    NovoItem(Produto1, 1, 1000);
    Parcela("1", "500", "30/04/2030");
    Parcela("2", "500", "30/05/2030");
    const QDateTime ontem(DataHoraServidor().date().addDays(-1), QTime(0, 0));
    Nf("nfdtemi").SetAsDateTime(ontem);
    Nf("nfdtsai").SetAsDateTime(ontem);
    f.Servico()->Gravar(Conta, CentroCusto);
    const int nfcod = Nf("nfcod").AsInteger();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfodnum || '/' || nfodserie || ':' || "
                                   "nfodvc, ' ') from nfod where nfodnfcod = :0"),
                    nfcod),
              QStringLiteral("882/U:80.00"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cprpgcod || ':' || cprpgv, ' ' order by "
                                   "cprpgcod) from cprpg join cpr on cprcod = cprpgcprcod and "
                                   "cprempparcod = cprpgcprempparcod where cprnfcod = :0 and "
                                   "cprparcod = :1"),
                    VarArrayOf({nfcod, Fornecedor})),
              QStringLiteral("1:500.00 2:500.00"));
}

} // namespace

namespace {

// "&Importar XML": two additions of three and two products become five items in the file's
// order; a file name another invoice used is refused whatever its folder; a file the model
// refuses leaves the invoice as it was.
TEST_F(FormNFImportacaoPaineisTest, ItensDoArquivoDI)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("outra")));
    TArquivoDI di;
    TAdicaoDI segunda;
    segunda.numero = "002";
    di.adicoes.front().produtos = {{10, 60}, {5, 80}, {2, 100}};
    di.adicoes.push_back(segunda);
    di.informacao = Cabecalho() + Bloco("001", 214.50, "9.000,00", "1.620,00") + Bloco("002");
    const QString arquivo = GravaArquivoTeste(dir.filePath(QStringLiteral("di.xml")), di.Xml());
    importacao::TNotaFiscal modelo;
    modelo.CarregaArquivo(arquivo);

    // An invoice saved with the same file name, in another folder: refused by name.
    NovaNota(OpG);
    NovoItem(Produto1, 1, 100);
    NovaParcela(100, 30);
    Grava();
    const int usada = Nf("nfcod").AsInteger();
    ExecutaSQL(QStringLiteral("update nf set nfarquivoxml = 'di.xml' where nfcod = :0"), usada);
    const QString numero = Texto(QStringLiteral("select nfnum from nf where nfcod = :0"), usada);
    TFormNFImportacao &f = NovaNotaNaTela(OpC);
    EXPECT_TRUE(f.tbImportar->isEnabled());
    const QString copia = GravaArquivoTeste(dir.filePath(QStringLiteral("outra/di.xml")), di.Xml());
    dialogs.AnswerOpenFile({copia});
    EsperaMensagem(
        QStringLiteral("O arquivo: \"di.xml\" já foi utilizado na nota fiscal número: ") + numero);
    f.tbImportar->Click();
    EXPECT_FALSE(f.TemItens());
    // Once voided, the name is free again.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), usada);

    // Files the model refuses: nothing changes.
    for (const auto &[nome, mudanca, texto] :
         {std::tuple{"doctype", std::function<void(TArquivoDI &)>([](TArquivoDI &d) {
                         d.cabecalho = "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>";
                     }),
                     QStringLiteral("XML com DOCTYPE não é aceito.")},
          {"quantidade zero", std::function<void(TArquivoDI &)>([](TArquivoDI &d) {
               d.adicoes.front().produtos[1].quantidade = 0;
           }),
           QStringLiteral("Quantidade zero no item 2 da adição 001.")}}) {
        SCOPED_TRACE(nome);
        TArquivoDI ruim = di;
        mudanca(ruim);
        dialogs.AnswerOpenFile(
            {GravaArquivoTeste(dir.filePath(QStringLiteral("ruim.xml")), ruim.Xml())});
        EsperaMensagem(texto);
        f.tbImportar->Click();
        EXPECT_FALSE(f.TemItens());
        EXPECT_FALSE(f.ImportadaXML);
        EXPECT_EQ(Nf("nfarquivoxml").AsString(), QString());
        EXPECT_EQ(Nf("nfvl").AsFloat(), 1000);
    }

    dialogs.AnswerOpenFile({arquivo});
    f.tbImportar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f.ImportadaXML);
    EXPECT_FALSE(f.tbImportar->isEnabled());
    EXPECT_EQ(Nf("nfarquivoxml").AsString(), QStringLiteral("di.xml"));
    TQuery *q = f.DM()->QNFI;
    QStringList linhas;
    double outras = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        linhas << QStringLiteral("%1:%2:%3:%4:%5")
                      .arg(Item("nfiseq").AsString(), Item("nfiimpdecimportnum").AsString(),
                           Item("nfiimpdecimportdt").AsDateTime().toString("dd/MM/yyyy"),
                           Item("nfiimpnumadicao").AsString(),
                           Item("nfiprocod").IsNull() ? QStringLiteral("-")
                                                      : Item("nfiprocod").AsString());
        outras += Item("nfivloutrasdesp").AsFloat();
    }
    EXPECT_EQ(linhas.join(' ').toStdString(),
              "1:2401234567:15/03/2024:1:- 2:2401234567:15/03/2024:1:- "
              "3:2401234567:15/03/2024:1:- 4:2401234567:15/03/2024:2:- "
              "5:2401234567:15/03/2024:2:-");
    // The header: the model's amounts, other expenses the items' sum, the value its ICMS base.
    ASSERT_GT(modelo.BaseICMS, 0);
    EXPECT_NEAR(Nf("nfvl").AsFloat(), modelo.BaseICMS, 0.005);
    EXPECT_NEAR(Nf("nfvloutrasdesp").AsFloat(), outras, 0.005);
    EXPECT_NEAR(Nf("nfvlpro").AsFloat(), modelo.ValorProdutos, 0.005);
    EXPECT_NEAR(Nf("nfpesoliq").AsFloat(), modelo.PesoLiquido, 0.005);
    // Each item's taxes are the model's.
    q->First();
    const importacao::TProduto &p1 = *modelo.Adicoes.Items(0)->Produtos.Items(0);
    EXPECT_NEAR(Item("nfivlicms").AsFloat(), p1.ICMS.Valor, 0.005);
    EXPECT_NEAR(Item("nfivlpis").AsFloat(), p1.PisCofins.ValorPis, 0.005);
    EXPECT_NEAR(Item("nfiimpvlii").AsFloat(), p1.ImpostoImportacao.Valor, 0.005);
    EXPECT_NEAR(Item("nfivl").AsFloat(), p1.CustoUnitario * p1.Quantidade, 0.005);
}

// The file name is unique among the company's invoices not voided, also when two stations
// write it at once: the index stands behind the check.
TEST_F(FormNFImportacaoPaineisTest, ArquivoDIUnicoPorEmpresa)
{
    int notas[2] = {};
    for (int &nfcod : notas) {
        NovaNota(OpG);
        NovoItem(Produto1, 1, 100);
        NovaParcela(100, 30);
        Grava();
        nfcod = Nf("nfcod").AsInteger();
    }
    ExecutaSQL(QStringLiteral("update nf set nfarquivoxml = 'di.xml' where nfcod = :0"), notas[0]);
    EXPECT_THROW(ExecutaSQL(QStringLiteral("update nf set nfarquivoxml = 'di.xml' where nfcod = "
                                           ":0"),
                            notas[1]),
                 EDatabaseError);
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), notas[0]);
    ExecutaSQL(QStringLiteral("update nf set nfarquivoxml = 'di.xml' where nfcod = :0"), notas[1]);
    EXPECT_EQ(TServicoNFImportacao::MensagemArquivoUtilizado(QStringLiteral("di.xml"),
                                                             QStringLiteral("101")),
              QStringLiteral("O arquivo: \"di.xml\" já foi utilizado na nota fiscal número: 101"));
}

} // namespace

namespace {

// As a user: "&Importar XML" on a new invoice, every item given its product in the dialog (F2),
// instalments and a freight document typed, and the invoice saved through the service.
TEST_F(FormNFImportacaoPaineisTest, NotaImportadaDoArquivoEGravada)
{
    QTemporaryDir dir;
    TArquivoDI di;
    TAdicaoDI segunda;
    segunda.numero = "002";
    segunda.produtos = {{4, 50}};
    di.adicoes.push_back(segunda);
    di.informacao = Cabecalho() + Bloco("001") + Bloco("002");
    TFormNFImportacao &f = NovaNotaNaTela(OpGC);
    MostraAtivo(f);
    dialogs.AnswerOpenFile(
        {GravaArquivoTeste(dir.filePath(QStringLiteral("DI-2401234567.xml")), di.Xml())});
    f.tbImportar->Click();
    ASSERT_EQ(f.DM()->QNFI->RecordCount(), 3);
    f.PageControl1->SetActivePageIndex(2);
    SalvaImagem(f, QStringLiteral("FormNFImportacao_itens_xml.png"));
    const QString valorNota = Nf("nfvl").AsString();

    // Each item: F2 opens the dialog; the product, packaging, codes and clearance are chosen.
    const double icms = Item("nfivlicms").AsFloat();
    TQuery *q = f.DM()->QNFI;
    int produto = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const int codigo = (produto++ % 2 == 0) ? Produto2 : Produto3;
        dialogs.AnswerForm(QStringLiteral("TFormNFImportacaoIncluiItem"), [&](TForm &form) {
            auto &d = static_cast<TFormIncluiItemImportacao &>(form);
            for (const auto &[e, t] : {std::pair{d.EditProCod, QString::number(codigo)},
                                       {d.EditUveCod, QString::number(embalagens_[codigo])},
                                       {d.EditMult, QStringLiteral("1")},
                                       {d.EditCST, QStringLiteral("100")},
                                       {d.EditCFOP, QStringLiteral("3102")},
                                       {d.EditCSTIPI, QStringLiteral("01")},
                                       {d.EditCSTPisCofins, QStringLiteral("50")},
                                       {d.EditDICodExport, QStringLiteral("EXP01")},
                                       {d.EditDILocal, QStringLiteral("SANTOS")}})
                e->SetText(t);
            d.EditDIDtDesemb->SetText(QStringLiteral("12/12/2026"));
            d.cbDIUF->SetItemIndex(25);
            d.bbImprExtProClick(d.bbImprExtPro);
            return mrNone;
        });
        int f2 = VK_F2;
        f.FormKeyDown(&f, f2, {});
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    q->First();
    EXPECT_EQ(Item("nfiprocod").AsInteger(), Produto2);
    EXPECT_EQ(Item("nfiimplocaldesembaraco").AsString(), QStringLiteral("SANTOS"));
    EXPECT_EQ(Item("nficfopcod").AsInteger(), 3102);
    EXPECT_DOUBLE_EQ(Item("nfivlicms").AsFloat(), icms); // the amounts stay the file's
    EXPECT_EQ(importacao::UltimaDeclaracao.Local, QStringLiteral("SANTOS"));
    EXPECT_EQ(Nf("nfvl").AsString(), valorNota);

    // The header's typed totals brought to the items' sums, as the user types them.
    for (const auto &[cabecalho, item] : {std::pair{"nfvlpro", "nfivl"},
                                          {"nfbcicms", "nfibcicms"},
                                          {"nfvlicms", "nfivlicms"},
                                          {"nfvlipi", "nfivlipi"}}) {
        double soma = 0;
        for (q->First(); !q->Eof(); q->Next())
            soma += Item(item).AsFloat();
        Nf(cabecalho).SetAsFloat(RoundTo(soma, -2));
    }
    f.DBEdit5Exit(f.EditorValor(QStringLiteral("nfvlpro")));
    Despesa(990, "", "", "120");
    const double total = Nf("nfvl").AsFloat();
    const QString metade = QString::number(total / 2, 'f', 2).replace('.', ',');
    Parcela("1", metade.toLatin1().constData(), "30/04/2030");
    Parcela("2",
            QString::number(total - total / 2, 'f', 2).replace('.', ',').toLatin1().constData(),
            "30/05/2030");
    const QDateTime ontem(DataHoraServidor().date().addDays(-1), QTime(0, 0));
    Nf("nfdtemi").SetAsDateTime(ontem);
    Nf("nfdtsai").SetAsDateTime(ontem);
    f.Servico()->Gravar(Conta, CentroCusto);
    const int nfcod = Nf("nfcod").AsInteger();
    EXPECT_EQ(Texto(QStringLiteral("select nfarquivoxml || ' ' || (select count(*) from nfi where "
                                   "nfinfcod = nfcod and nfiprocod > 0) || ' ' || (select "
                                   "count(*) from nfod where nfodnfcod = nfcod) from nf where "
                                   "nfcod = :0"),
                    nfcod),
              QStringLiteral("DI-2401234567.xml 3 1"));
}

} // namespace
