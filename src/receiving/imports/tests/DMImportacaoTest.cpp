#include "receiving/imports/tests/ImportacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "platform/rtl/Exceptions.h"

using namespace importacao_teste;

namespace {

using DMImportacaoTest = ImportacaoTest;

} // namespace

// A new invoice: the company, number 0, series "0", status "NA", freight "C", own issue, and the
// entry moment and both dates from the server's clock, not the workstation's.
TEST_F(DMImportacaoTest, NovaNotaComDataDoServidor)
{
    const QDateTime servidor(QDate(2031, 5, 6), QTime(10, 30));
    const TRelogioServidor anterior = DefineRelogioServidor([servidor] { return servidor; });
    servico_->Novo();
    DefineRelogioServidor(anterior);
    EXPECT_EQ(Nf("nfempparcod").AsInteger(), EmpresaTeste);
    EXPECT_EQ(Nf("nfcod").AsInteger(), 0);
    EXPECT_EQ(Nf("nfnum").AsInteger(), 0);
    EXPECT_EQ(Nf("nfserie").AsString(), QStringLiteral("0"));
    EXPECT_EQ(Nf("nfsta").AsString(), QStringLiteral("NA"));
    EXPECT_EQ(Nf("nftipofrete").AsString(), QStringLiteral("C"));
    EXPECT_EQ(Nf("nftipoemissao").AsString(), QStringLiteral("P"));
    EXPECT_EQ(Nf("nfcadusuparcod").AsInteger(), Usuario);
    EXPECT_EQ(Nf("nfcadhorario").AsDateTime(), servidor);
    EXPECT_EQ(Nf("nfdtemi").AsDateTime().date(), servidor.date());
    EXPECT_EQ(Nf("nfdtsai").AsDateTime().date(), servidor.date());
}

// The status a posted header takes from its operation, and the purchase-order check that an
// operation of status "C" never makes. Posting a new header draws its key.
TEST_F(DMImportacaoTest, StatusPelaOperacao)
{
    struct Caso
    {
        int operacao;
        const char *status;
        bool consistePedido;
    };
    for (const Caso &c :
         {Caso{OpG, "NA", false}, Caso{OpC, "SA", false}, Caso{OpEF, "SA", false},
          Caso{OpAJ, "SA", false}, Caso{OpDC, "NA", false}, Caso{OpPedido, "NA", true}}) {
        SCOPED_TRACE(c.operacao);
        NovaNota(c.operacao);
        NovoItem(Produto2, 1, 10);
        dm_->QNF->Post();
        EXPECT_EQ(Nf("nfsta").AsString(), QString::fromLatin1(c.status));
        EXPECT_EQ(Nf("nfespecie").AsString(), QStringLiteral("NF"));
        EXPECT_GT(Nf("nfcod").AsInteger(), 0);
        EXPECT_EQ(dm_->Opnf.ConsistePedido, c.consistePedido);
        dm_->QNF->CancelUpdates();
        dm_->QNFI->CancelUpdates();
    }
    // The "C" operation's row does check orders: the module turns it off.
    EXPECT_EQ(Texto(QStringLiteral("select opnfcped from opnf where opnfcod = :0"), OpC),
              QStringLiteral("S"));
}

TEST_F(DMImportacaoTest, CabecalhoSemItensRecusado)
{
    NovaNota(OpG);
    try {
        dm_->QNF->Post();
        FAIL() << "postou sem itens";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Informe os itens da nota fiscal."));
    }
    EXPECT_EQ(dm_->QNF->State(), dsInsert);
}

// The apportionment at post: freight, insurance and the general expenses (the header's other
// expenses plus the documents treated "G", not "P") by each item's value over the products
// value, in cents, the remainder on the first item; a products value of 0 gives no share.
TEST_F(DMImportacaoTest, RateioDasDespesas)
{
    struct Caso
    {
        double produtos, frete, seguro, outras;
        const char *fretes, *seguros, *outrasItens;
    };
    const Caso casos[] = {
        {1000, 100, 0, 0, "33.34 33.33 33.33", "0.00 0.00 0.00", "0.00 0.00 0.00"},
        {1000, 0, 10, 10, "0.00 0.00 0.00", "3.34 3.33 3.33", "20.00 20.00 20.00"},
        {0, 100, 10, 10, "0.00 0.00 0.00", "0.00 0.00 0.00", "0.00 0.00 0.00"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.fretes);
        NovaNota(OpG);
        for (const auto &[produto, valor] :
             {std::pair{Produto1, 333.33}, {Produto2, 333.33}, {Produto3, 333.34}})
            NovoItem(produto, 1, valor);
        Nf("nfvlpro").SetAsFloat(c.produtos);
        Nf("nfvlfrete").SetAsFloat(c.frete);
        Nf("nfvlseguro").SetAsFloat(c.seguro);
        Nf("nfvloutrasdesp").SetAsFloat(c.outras);
        if (c.outras > 0) {
            // 50,00 treated "G" joins the apportioned base; 50,00 treated "P" does not.
            NovoOutroDocumento(OpDespesaG, 50, 881);
            NovoOutroDocumento(OpDespesaP, 50, 882);
        }
        dm_->QNF->Post();
        const auto coluna = [this](const char *c) {
            QStringList v;
            for (dm_->QNFI->First(); !dm_->QNFI->Eof(); dm_->QNFI->Next())
                v << QString::number(Item(c).AsFloat(), 'f', 2);
            return v.join(QLatin1Char(' '));
        };
        EXPECT_EQ(coluna("nfivlfrete"), QString::fromLatin1(c.fretes));
        EXPECT_EQ(coluna("nfivlseguro"), QString::fromLatin1(c.seguros));
        EXPECT_EQ(coluna("nfivloutrasdesp"), QString::fromLatin1(c.outrasItens));
        for (TQuery *q : {dm_->QNF, dm_->QNFI, dm_->QNFOD})
            q->CancelUpdates();
    }
}

// The calculated columns: the expected cost is the ICMS base per package (none without a
// quantity); the other documents' and instalments' descriptions; the defaults of a new
// instalment and document.
TEST_F(DMImportacaoTest, ColunasCalculadasEPadroes)
{
    NovaNota(OpG);
    NovoItem(Produto1, 4, 100);
    EXPECT_DOUBLE_EQ(Item("vlCusto").AsFloat(), 25);
    dm_->QNFI->Edit();
    Item("nfiqtde").SetAsFloat(0);
    dm_->QNFI->Post();
    EXPECT_TRUE(Item("vlCusto").IsNull());
    EXPECT_EQ(Item("nfinfparcod").AsInteger(), Fornecedor);

    NovoOutroDocumento(OpFrete, 80);
    const auto od = [this](const char *c) {
        return dm_->QNFOD->FieldByName(QString::fromLatin1(c)).AsString();
    };
    EXPECT_EQ(od("OpNFDes") + QLatin1Char('|') + od("FornDes") + QLatin1Char('|') + od("TCDes"),
              QStringLiteral("FRETE IMP|TRANSPORTES IMP|BOLETO IMP"));
    EXPECT_EQ(od("nfodnfempparcod"), QString::number(EmpresaTeste));

    NovaParcela(100, 30);
    const auto parcela = [this](const char *c) {
        return dm_->QCPRPg->FieldByName(QString::fromLatin1(c)).AsString();
    };
    EXPECT_EQ(parcela("cprpgcprempparcod") + QLatin1Char('|') + parcela("cprpgcprcod") +
                  QLatin1Char('|') + parcela("cprpgsta") + QLatin1Char('|') + parcela("tcdes"),
              QStringLiteral("5001|0|E|BOLETO IMP"));
}
