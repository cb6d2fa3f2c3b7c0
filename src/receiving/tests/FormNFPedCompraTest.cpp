// The goods receipt against a purchase order: the screen opened from its classic item, a new
// entry started from an open order of the company, and "Calcular Nota" turning the received
// quantities into items, totals and instalments.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "core/listings/FormL2.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormNFPedCompra.h"
#include "receiving/RegistroTelasRecebimento.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QKeyEvent>

namespace entrada_pedido_compra {

constexpr int Fornecedor = 5901, Produto1 = 5911, Produto2 = 5912, Operacao = 5920, Cobranca = 5930,
              OutraEmpresa = 5902;

class FormNFPedCompraTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf) values (5901, 'FORNECEDOR PEDIDO', "
              "'55666777000188'), (5902, 'OUTRA EMPRESA', '66777888000199') on conflict do "
              "nothing",
              "insert into emp (empparcod) values (5902) on conflict do nothing",
              "insert into forn (forparcod) values (5901) on conflict do nothing",
              "insert into pro (procod, prodes) values (5911, 'ARRUELA PEDIDO'), (5912, 'REBITE "
              "PEDIDO') on "
              "conflict do nothing",
              "insert into tc (tccod, tcdes) values (5930, 'DUPLICATA') on conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA') on conflict do "
              "nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcpr) values (5920, 'COMPRA PEDIDO', 'E', 'CO', 'G', 'A', 'S') on conflict do "
              "nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasRecebimento();
        for (const char *sql : {"delete from pcpg where pcpgpccod in (select pccod from pc where "
                                "pcforparcod = 5901)",
                                "delete from pci where pcipccod in (select pccod from pc where "
                                "pcforparcod = 5901)",
                                "delete from pc where pcforparcod = 5901"})
            ExecutaSQL(QString::fromLatin1(sql));
        const auto novoPedido = [](int empresa) {
            return RetornaValorSQL(
                       QStringLiteral("insert into pc (pcempparcod, pcsta, pcforparcod, "
                                      "pcopnfcod, pctipofrete, pccadhorario) values (:0, 'AA', "
                                      "5901, 5920, 'F', '2029-12-01 10:00') returning pccod"),
                       empresa)
                .AsInteger();
        };
        pedido_ = novoPedido(EmpresaTeste);
        outroPedido_ = novoPedido(OutraEmpresa);
        fechado_ = novoPedido(EmpresaTeste);
        ExecutaSQL(QStringLiteral("update pc set pcsta = 'FT' where pccod = :0"), fechado_);
        // 10 packages at 12,00 (freight 1,00 and IPI 0,50 a package) and 4 at 25,00.
        ExecutaSQL(QStringLiteral("insert into pci (pcipcempparcod, pcipccod, pciprocod, "
                                  "pciuveun, pciuvemult, pciqtde, pcivl, pcivlfrete, pcivlipi, "
                                  "pci_valor_vbcicms, pcialiqicms) values (5001, :0, 5911, "
                                  "'CX', 12, 10, 12, 1, 0.5, 100, 18), (5001, :0, 5912, 'UN', 1, "
                                  "4, 25, 0, 0, 0, 0)"),
                   pedido_);
        ExecutaSQL(QStringLiteral("insert into pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, "
                                  "pcpgvl, pcpgtccod, pcpgdtvenc) values (5001, :0, 1, 300, "
                                  "5930, '2030-01-10'), (5001, :0, 2, 400, 5930, '2030-02-10'), "
                                  "(5001, :0, 3, 300, 5930, '2030-03-10')"),
                   pedido_);
    }

    void TearDown() override
    {
        delete FormNFPedCompra.data();
        ValidacaoTest::TearDown();
    }

    // The screen from its classic item and a new entry from the order `pedido` (checking that
    // the list offers only the company's open orders).
    TFormNFPedCompra *NovaEntrada()
    {
        AcaoItemMenuClassico(QStringLiteral("ComPedEntPedCompra"))();
        TFormNFPedCompra *f = FormNFPedCompra.data();
        EXPECT_NE(f, nullptr);
        f->show();
        const int pedido = pedido_, outro = outroPedido_, fechado = fechado_;
        dialogs.AnswerForm("TFormL2", [pedido, outro, fechado](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            EXPECT_FALSE(d.Consulta()->Locate(QStringLiteral("pccod"), outro));
            EXPECT_FALSE(d.Consulta()->Locate(QStringLiteral("pccod"), fechado));
            EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("pccod"), pedido));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
        f->tbNovo->Click();
        return f;
    }

    static void Recebe(TFormNFPedCompra *f, int produto, double quantidade)
    {
        ASSERT_TRUE(f->QueryPCI->Locate(QStringLiteral("pciprocod"), produto));
        f->QueryPCI->Edit();
        f->QueryPCI->FieldByName(QStringLiteral("pciqtdeent")).SetAsFloat(quantidade);
        f->QueryPCI->Post();
    }

    static double Nf(TFormNFPedCompra *f, const char *c)
    {
        return f->QueryNF->FieldByName(QString::fromLatin1(c)).AsFloat();
    }

    int pedido_ = 0, outroPedido_ = 0, fechado_ = 0;
};

// An order's instalments as the receipt reads them: days from the order's date and share of
// the order's instalments, kept when one changes.
TEST_F(FormNFPedCompraTest, PrazoEPercentualDasParcelasDoPedido)
{
    const QString sql = QStringLiteral("select string_agg(pcpgpz || ':' || pcpgperc, ' ' order "
                                       "by pcpgcod) from pcpg where pcpgpccod = :0");
    EXPECT_EQ(RetornaValorSQL(sql, pedido_).AsString(),
              QStringLiteral("40:30.0000 71:40.0000 99:30.0000"));
    ExecutaSQL(QStringLiteral("update pcpg set pcpgvl = 0 where pcpgpccod = :0 and pcpgcod = 2"),
               pedido_);
    EXPECT_EQ(RetornaValorSQL(sql, pedido_).AsString(),
              QStringLiteral("40:50.0000 71:0.0000 99:50.0000"));
}

// "&Novo" takes the order's supplier, operation and freight type, the details start empty and
// "&Gravar" waits for "Calcular Nota". Pictures of the six pages.
TEST_F(FormNFPedCompraTest, NovaEntradaPeloPedido)
{
    TFormNFPedCompra *f = NovaEntrada();
    ASSERT_EQ(f->QueryNF->State(), dsInsert);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Nf(f, "nfparcod"), Fornecedor);
    EXPECT_EQ(Nf(f, "nfopnfcod"), Operacao);
    EXPECT_EQ(f->QueryNF->FieldByName(QStringLiteral("nftf")).AsString(), QStringLiteral("F"));
    EXPECT_EQ(f->QueryNF->FieldByName(QStringLiteral("nf_p_form")).AsString(), QStringLiteral("N"));
    EXPECT_TRUE(QTime::fromString(f->QueryNF->FieldByName(QStringLiteral("nfhlan")).AsString(),
                                  QStringLiteral("hh:mm:ss"))
                    .isValid());
    EXPECT_EQ(f->EditPed->Text(), QString::number(pedido_));
    EXPECT_EQ(
        f->EditForDes->Text(),
        RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"), Fornecedor)
            .AsString());
    EXPECT_EQ(f->QueryPCI->RecordCount(), 2);
    for (TQuery *q : {f->QueryNFI, f->QueryNFPg, f->QueryNFOD})
        EXPECT_TRUE(q->IsEmpty()) << q->objectName().toStdString();
    EXPECT_TRUE(f->Operacao().GeraConta);
    EXPECT_TRUE(f->tbCalcular->Enabled());
    EXPECT_FALSE(f->tbGravar->Enabled());
    for (int pagina = 0; pagina < 6; ++pagina) {
        f->PageControl1->SetActivePageIndex(pagina);
        EXPECT_FALSE(
            SalvaImagem(*f, QStringLiteral("entrada_pedido_%1.png").arg(pagina)).isEmpty());
    }
    f->tbCalcular->Click();
    EXPECT_TRUE(f->tbGravar->Enabled());
    EsperaMensagem(QStringLiteral("Função ainda não disponível: gravação de entradas"));
    f->tbGravar->Click();
    f->QueryNF->Cancel();
}

// The received quantity against the ordered one, both to whole numbers (halves to even).
TEST_F(FormNFPedCompraTest, QuantidadeRecebidaArredondada)
{
    TFormNFPedCompra *f = NovaEntrada();
    Recebe(f, Produto1, 10.4);
    EXPECT_EQ(f->QueryPCI->FieldByName(QStringLiteral("pciqtdeent")).AsFloat(), 10);
    f->tbCalcular->Click();
    EsperaMensagem(QStringLiteral("A Qtde de Entrada não pode ser maior do que a Qtde pedida."));
    f->QueryPCI->Edit();
    f->QueryPCI->FieldByName(QStringLiteral("pciqtdeent")).SetAsFloat(10.6);
    EXPECT_THROW(f->QueryPCI->Post(), EAbort);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    f->QueryPCI->Cancel();
    f->QueryNF->Cancel();
}

// Four of ten packages: the item's value, freight and IPI of four packages, the ICMS snapshot
// scaled by 4/10 with the rate in full; the header sums the item; the instalments share the
// invoice total as the order's terms share theirs. Calculating again gives the same items; an
// order without terms leaves the instalments alone.
TEST_F(FormNFPedCompraTest, CalcularNota)
{
    TFormNFPedCompra *f = NovaEntrada();
    Recebe(f, Produto1, 4);
    EXPECT_FALSE(f->tbGravar->Enabled());
    f->tbCalcular->Click();
    EXPECT_FALSE(f->tbCalcular->Enabled());
    EXPECT_TRUE(f->tbGravar->Enabled());
    ASSERT_EQ(f->QueryNFI->RecordCount(), 1);
    auto item = [f](const char *c) { return f->QueryNFI->FieldByName(QString::fromLatin1(c)); };
    EXPECT_EQ(item("nfipprocod").AsInteger(), Produto1);
    EXPECT_EQ(item("nfippcod").AsInteger(), pedido_);
    EXPECT_DOUBLE_EQ(item("nfiqtde").AsFloat(), 4);
    EXPECT_DOUBLE_EQ(item("nfivt").AsFloat(), 48);
    EXPECT_DOUBLE_EQ(item("nfi_frete").AsFloat(), 4);
    EXPECT_DOUBLE_EQ(item("nfivipi").AsFloat(), 2);
    EXPECT_DOUBLE_EQ(item("nfivbcicms").AsFloat(), 40);
    EXPECT_DOUBLE_EQ(item("nfialiqicms").AsFloat(), 18);
    EXPECT_DOUBLE_EQ(Nf(f, "nfvp"), 48);
    EXPECT_DOUBLE_EQ(Nf(f, "nfvicms"), 7.2);
    EXPECT_DOUBLE_EQ(Nf(f, "nfvc"), 54);
    QStringList parcelas;
    for (f->QueryNFPg->First(); !f->QueryNFPg->Eof(); f->QueryNFPg->Next())
        parcelas << QString::number(f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).AsFloat());
    EXPECT_EQ(parcelas, (QStringList{"16.2", "21.6", "16.2"}));

    Recebe(f, Produto2, 2);
    f->tbCalcular->Click();
    EXPECT_EQ(f->QueryNFI->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(Nf(f, "nfvc"), 104);
    EXPECT_EQ(f->QueryNFPg->RecordCount(), 3);

    ExecutaSQL(QStringLiteral("delete from pcpg where pcpgpccod = :0"), pedido_);
    Recebe(f, Produto2, 4);
    f->tbCalcular->Click();
    EXPECT_DOUBLE_EQ(Nf(f, "nfvc"), 154);
    double soma = 0;
    for (f->QueryNFPg->First(); !f->QueryNFPg->Eof(); f->QueryNFPg->Next())
        soma += f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).AsFloat();
    EXPECT_DOUBLE_EQ(soma, 104);
    f->QueryNF->Cancel();
}

} // namespace entrada_pedido_compra
