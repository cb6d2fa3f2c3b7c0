#include "ConsultasTestSupport.h"

#include "sales_queries/TipoOpnf.h"
#include "sales_queries/ValidacoesNFe.h"

namespace {

class ValidacoesNFeTest : public ConsultasTest
{
protected:
    static void NFe(int nfcod, const char *autorizacao, const char *cancelamento,
                    const char *inutilizacao, const char *denegacao)
    {
        auto protocolo = [](const char *p) {
            return p ? Variant(QString::fromLatin1(p)) : Variant::Null();
        };
        ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfe_infprot_nprot, "
                                  "nfe_infcanc_nprot, nfe_infinut_nprot, nfe_infdeneg_nprot) "
                                  "values (:0, :1, :2, :3, :4)"),
                   VarArrayOf({nfcod, protocolo(autorizacao), protocolo(cancelamento),
                               protocolo(inutilizacao), protocolo(denegacao)}));
    }
};

} // namespace

// NF-e operations: by status and species; the company's configuration read only when they allow
// it ("G" answers false even with conf_usa_nfe unreadable).
TEST_F(ValidacoesNFeTest, OperacaoUsaNFe)
{
    struct Caso
    {
        int opnf;
        const char *usaNFe;
        bool usa;
    };
    for (const Caso &c :
         {Caso{OpnfVendaGC, "S", true}, Caso{OpnfVendaC, "S", true}, Caso{OpnfVendaGC, "N", false},
          Caso{OpnfVendaG, "S", false}, Caso{OpnfCupomGC, "S", false}, Caso{987654, "S", false}}) {
        SCOPED_TRACE(std::to_string(c.opnf) + " " + c.usaNFe);
        ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = :0 where confempparcod = 1"),
                   QString::fromLatin1(c.usaNFe));
        EXPECT_EQ(OperacaoUsaNFe(*TipoOpnf::Carregar(c.opnf), Empresa), c.usa);
    }
    // A company without configuration does not issue NF-e.
    EXPECT_FALSE(OperacaoUsaNFe(*TipoOpnf::Carregar(OpnfVendaGC), TFixtureVendas::Empresa2));

    // Without a conf table a read would fail: "G" and another species never get there.
    ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'S' where confempparcod = 1"));
    const auto gerencial = TipoOpnf::Carregar(OpnfVendaG);
    const auto cupom = TipoOpnf::Carregar(OpnfCupomGC);
    const auto contabil = TipoOpnf::Carregar(OpnfVendaGC);
    dbvux().StartTransaction();
    ExecutaSQL(QStringLiteral("alter table conf rename to conf_fora"));
    EXPECT_FALSE(OperacaoUsaNFe(*gerencial, Empresa));
    EXPECT_FALSE(OperacaoUsaNFe(*cupom, Empresa));
    EXPECT_ANY_THROW(OperacaoUsaNFe(*contabil, Empresa));
    dbvux().Rollback();
}

// An invoice may be edited unless its NF-e (or NFC-e) went to the tax authority: the protocols in
// their order, the first one found shown; a non-NF-e operation or a fiscal printer's coupon
// always editable.
TEST_F(ValidacoesNFeTest, ValidaAlteracaoNFe)
{
    const QString enviada = QStringLiteral("Essa nota já foi enviada para receita.");
    const QString cancelada = QStringLiteral("Essa nota já foi cancelada na receita.");
    const QString inutilizada = QStringLiteral("Essa nota já foi inutilizada na receita.");
    const QString denegada = QStringLiteral("Essa nota já foi denegada receita.");
    struct Caso
    {
        const char *nome;
        int opnf;
        bool temNFe;
        const char *prot[4];
        const QString *motivo; // null: may be edited
        const char *serieECF = nullptr;
    };
    const Caso casos[] = {
        {"autorizada e cancelada", OpnfVendaGC, true, {"135", "136", nullptr, nullptr}, &enviada},
        {"só cancelada", OpnfVendaGC, true, {"", "136", nullptr, nullptr}, &cancelada},
        {"inutilizada", OpnfVendaC, true, {nullptr, "", "137", nullptr}, &inutilizada},
        {"denegada", OpnfVendaGC, true, {nullptr, nullptr, nullptr, "110"}, &denegada},
        {"protocolos vazios", OpnfVendaGC, true, {"", "  ", "", ""}, nullptr},
        {"sem linha nfe", OpnfVendaGC, false, {}, nullptr},
        {"operação gerencial autorizada", OpnfVendaG, true, {"135", "", "", ""}, nullptr},
        // A coupon sale no fiscal printer documented went out as an NFC-e: the NF-e rule.
        {"NFC-e autorizada", OpnfCupomGC, true, {"135", "", "", ""}, &enviada},
        {"NFC-e cancelada", OpnfCupomGC, true, {" ", "136", "", ""}, &cancelada},
        {"NFC-e não enviada", OpnfCupomGC, true, {"", "", "", ""}, nullptr},
        {"cupom de impressora fiscal", OpnfCupomGC, true, {"135", "", "", ""}, nullptr, "ECF01"},
    };
    int nfcod = 800;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ++nfcod;
        Nota(nfcod, c.opnf);
        if (c.serieECF)
            ExecutaSQL(QStringLiteral("update nf set nf_numserieecf = :0 where nfcod = :1"),
                       VarArrayOf({QString::fromLatin1(c.serieECF), nfcod}));
        if (c.temNFe)
            NFe(nfcod, c.prot[0], c.prot[1], c.prot[2], c.prot[3]);
        if (c.motivo)
            EsperaMensagem(QStringLiteral("Não é possível alterar a nota.\r\n") + *c.motivo);
        EXPECT_EQ(ValidaAlteracaoNFe(nfcod), c.motivo == nullptr);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    // A company that does not use NF-e edits even an authorised invoice.
    ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'N' where confempparcod = 1"));
    EXPECT_TRUE(ValidaAlteracaoNFe(801));
}

// A return invoice may be cancelled while its credit covers its value, in cents; otherwise the
// warning shows both amounts.
TEST_F(ValidacoesNFeTest, ValidaCreditoDevolucaoNF)
{
    Nota(901, OpnfVendaGC, 1234.56);
    Nota(902, OpnfVendaGC, 0.3);
    EXPECT_TRUE(ValidaCreditoDevolucaoNF(901, 1234.56));
    EXPECT_TRUE(ValidaCreditoDevolucaoNF(901, 1000));
    EXPECT_TRUE(ValidaCreditoDevolucaoNF(902, 0.1 + 0.2)); // 0.30000000000000004
    EXPECT_TRUE(ValidaCreditoDevolucaoNF(901, 0));
    EsperaMensagem(QStringLiteral(
        "Não é possível cancelar essa nota pois o valor da mesma já foi utilizado no abatimento "
        "na efetivação de carregamento.\r\nVl Cred. Devolução: 1.234,56\r\nVl Nota Fiscal    : "
        "1.234,57"));
    EXPECT_FALSE(ValidaCreditoDevolucaoNF(901, 1234.57));
    // An invoice without credit (NULL) or not found has none.
    EsperaMensagem(QStringLiteral("Vl Cred. Devolução: 0,00\r\nVl Nota Fiscal    : 0,01"));
    EXPECT_FALSE(ValidaCreditoDevolucaoNF(999, 0.01));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The 24-hour limit by the server's clock (fixed inside a transaction): exactly 24 hours passes,
// one minute more does not.
TEST_F(ValidacoesNFeTest, DentroPrazo24Horas)
{
    dbvux().StartTransaction();
    const QDateTime agora = DataHoraServidor();
    struct Caso
    {
        qint64 segundos;
        bool dentro;
        double horas;
    };
    for (const Caso &c : {Caso{24 * 3600, true, 24}, Caso{24 * 3600 + 60, false, 24 + 1.0 / 60},
                          Caso{3600, true, 1}, Caso{-1800, true, -0.5}}) {
        SCOPED_TRACE(c.segundos);
        double limite = 0;
        double horas = 0;
        EXPECT_EQ(DentroPrazo24Horas(limite, horas, agora.addSecs(-c.segundos)), c.dentro);
        EXPECT_EQ(limite, 24);
        EXPECT_NEAR(horas, c.horas, 1e-9);
    }
    dbvux().Rollback();
}
