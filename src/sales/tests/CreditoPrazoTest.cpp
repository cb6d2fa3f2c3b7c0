/*
 * Runs the rules on payment terms, available credit, billing to persons and commission by
 * collection type against real database rows. A test writes its clients, plans and configuration,
 * walks a table of cases, calls the rule for each and compares the answer. The cases of one loop
 * share the same client and configuration keys, so each pass must rewrite whatever the previous
 * one left before it calls the rule. Plans 30 and 1, prepared by the fixture, stand for credit and
 * cash throughout.
 */
#include "RegrasPedidoTestSupport.h"

#include "sales/CreditoPrazo.h"

namespace {

class CreditoPrazoTest : public RegrasPedidoTest
{
protected:
    void SetUp() override
    {
        RegrasPedidoTest::SetUp();
        // The CPF share is computed from the month's invoices, so a leftover row would shift the
        // percentages and the final row count expected below.
        ExecutaSQL(QStringLiteral("delete from nf"));
        // Plan 30 has a term of 30 days and plan 1 a term of 0, which is what makes it a cash
        // plan.
        Plano(30, 30);
        Plano(1, 0);
    }

    // This is an update, so Cliente() must have created the client first; for an unknown client it
    // changes nothing and raises no error.
    static void PrazoCliente(int cliente, int prazo)
    {
        ExecutaSQL(QStringLiteral("update cli set clipz = :0 where cliparcod = :1"),
                   VarArrayOf({Variant(prazo), Variant(cliente)}));
    }
};

} // namespace

// The plan's term against the company's maximum and the client's term rule.
TEST_F(CreditoPrazoTest, PrazoDoPlanoContraSistemaECliente)
{
    Cliente(5100);
    struct Caso
    {
        const char *nome;
        int maximoSistema;
        const char *tipoPrazo; // confclipz
        int prazoCliente;
        int prazoEspecial; // 0 = no special condition
        bool aceito;
    };
    // Every case asks for plan 30. A system maximum of 28 refuses it even for a client allowed
    // 100. With "X" a special term stands in for the plan's own: a client of 25 passes against a
    // special 20 although the plan runs 30. The special 60 exceeds both the client's 45 and the
    // system's 45, so that refusal does not tell which limit decided.
    for (const Caso &c : {
             Caso{"sistema 28 recusa qualquer cliente", 28, "", 100, 0, false},
             Caso{"sistema 45, cliente 30", 45, "", 30, 0, true},
             Caso{"sistema 45, cliente 28", 45, "", 28, 0, false},
             Caso{"especial 60, cliente 45", 45, "X", 45, 60, false},
             Caso{"sem especial, cliente 45", 45, "X", 45, 0, true},
             Caso{"especial 20, cliente 25", 45, "X", 25, 20, true},
             Caso{"sistema sem valor recusa prazo", 0, "", 100, 0, false},
         }) {
        SCOPED_TRACE(c.nome);
        // Without this the special 60 of one case would still apply to the next, which expects the
        // client's 45 to be measured with no special condition.
        ExecutaSQL(QStringLiteral("delete from clipp"));
        Conf(QStringLiteral("confchlimcredpzmaior"), c.maximoSistema);
        Conf(QStringLiteral("confclipz"), QString::fromLatin1(c.tipoPrazo));
        PrazoCliente(5100, c.prazoCliente);
        // Zero leaves the row out altogether instead of storing a special term of 0.
        if (c.prazoEspecial > 0)
            ExecutaSQL(QStringLiteral("insert into clipp (clippcliparcod, clippppcod, clippclpcod, "
                                      "clipp_pp_pz_medio) values (5100, 30, 1, :0)"),
                       c.prazoEspecial);
        EXPECT_EQ(ValidaPrazoMedioCredito(30, 5100), c.aceito);
    }
    // A cash plan passes the system's limit of 0; an unknown plan is a cash plan.
    Conf(QStringLiteral("confchlimcredpzmaior"), 0);
    EXPECT_TRUE(ValidaPrazoMedioCredito(1, 5100));
    // Unknown codes answer 0 and raise no error; for a plan that means cash, for a client no term
    // at all.
    EXPECT_EQ(RetornaPrazoMedioPP(999), 0);
    EXPECT_EQ(RetornaPrazoMaximoCliente(999), 0);
}

// Credit: a cash plan always; otherwise the available limit of the client, or of the
// representative that answers for the order.
TEST_F(CreditoPrazoTest, CreditoDisponivel)
{
    Cliente(5100);
    Parceiro(5200);
    // Only 5200 gets a representative row; 5999, used in the last case, has none.
    ExecutaSQL(QStringLiteral("insert into rca (rcaparcod, rcalim) values (5200, 50)"));
    struct Caso
    {
        const char *nome;
        double limiteCliente;
        int plano;
        int representante;
        double disponivel;
        bool temCredito;
    };
    // A representative other than 0 replaces the client as debtor. With 5200 the client's 0 is
    // ignored and 50 is available; with 5999 the answer is 0 even though the client has 100, so
    // there is no falling back to the client.
    for (const Caso &c : {Caso{"à vista sem crédito", 0, 1, 0, 0, true},
                          Caso{"a prazo sem crédito", 0, 30, 0, 0, false},
                          Caso{"limite do cliente", 100, 30, 0, 100, true},
                          Caso{"limite do representante", 0, 30, 5200, 50, true},
                          Caso{"representante sem cadastro", 100, 30, 5999, 0, false}}) {
        SCOPED_TRACE(c.nome);
        ExecutaSQL(QStringLiteral("update cli set clilim = :0 where cliparcod = 5100"),
                   c.limiteCliente);
        // The test adds no orders or documents, so the available figure equals the limit itself.
        // In the first case it is 0 and credit is still granted, because plan 1 is cash.
        EXPECT_EQ(CalculaLimiteCreditoDisponivel(5100, c.representante), c.disponivel);
        EXPECT_EQ(ClienteTemCreditoPlano(c.plano, 5100, c.representante), c.temCredito);
    }
}

// The share of billing to persons: CPF clients in operations "GC" or "C" only; refused above the
// company's share, with both figures in the message, and nothing written.
TEST_F(CreditoPrazoTest, LimiteDeFaturamentoParaCPF)
{
    // The kind of client follows from the document: 11 digits for a CPF, 14 for a CNPJ.
    Cliente(5100, QStringLiteral("12345678901"));    // CPF
    Cliente(5101, QStringLiteral("12345678000199")); // CNPJ
    // 7,999.00 billed this month to a company: an order of 2,001.00 makes 20.01%.
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfopnfcod, nfsta, nfdtemi, "
                              "nfvl) values (1, 5101, 9001, 'FT', now(), 7999)"));
    Conf(QStringLiteral("conf_perc_fat_cpf"), 20);
    struct Caso
    {
        const char *nome;
        const char *opnfsta;
        int cliente;
        double valor;
        bool aceito;
    };
    // The order's own value counts in the total as well: 2001 / (7999 + 2001) is 20.01% and is
    // refused. 2000 / 9999 is about 20.002%, which is 20.00 at two decimals and is expected to
    // pass.
    for (const Caso &c : {Caso{"CPF em GC acima do limite", "GC", 5100, 2001, false},
                          Caso{"CPF em C acima do limite", "C", 5100, 2001, false},
                          Caso{"CPF em GC no limite", "GC", 5100, 2000, true},
                          Caso{"operação G não verifica", "G", 5100, 2001, true},
                          Caso{"cliente CNPJ não verifica", "GC", 5101, 2001, true}}) {
        SCOPED_TRACE(c.nome);
        const ResultadoValidacao r =
            ValidaLimiteFaturamentoCPF(QString::fromLatin1(c.opnfsta), c.cliente, 1, c.valor);
        EXPECT_EQ(r.Aceito, c.aceito);
        // The message is filled exactly when the order is refused, so callers can show it without
        // a second test.
        EXPECT_EQ(r.Mensagem.isEmpty(), c.aceito);
    }
    // Repeats the first refused case to fix the exact text, including the decimal commas and the
    // CR LF between the two sentences.
    const ResultadoValidacao recusa =
        ValidaLimiteFaturamentoCPF(QStringLiteral("GC"), 5100, 1, 2001);
    EXPECT_EQ(recusa.Mensagem,
              QStringLiteral("Pedido não aceito! Este pedido totalizaria : 20,01% de Faturamento "
                             "para CPF\r\nO LIMITE ATUAL É DE : 20,00%"));
    // Only the invoice inserted above may exist, and no transaction may be left open: the rule
    // just reads.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from nf")).AsInteger(), 1);
    EXPECT_FALSE(dbvux().InTransaction());
    // No share configured: no check.
    Conf(QStringLiteral("conf_perc_fat_cpf"), 0);
    // The same order refused at 20 passes at 0, so 0 switches the rule off; it does not mean that
    // no CPF billing is allowed.
    EXPECT_TRUE(ValidaLimiteFaturamentoCPF(QStringLiteral("GC"), 5100, 1, 2001).Aceito);
}

TEST_F(CreditoPrazoTest, VendaParaPessoaFisicaEComissaoPorCobranca)
{
    // Operation 9003 is left without a row on purpose: for a CPF a missing row refuses just as 'N'
    // does, while a CNPJ passes even in 9002. The documents carry punctuation here, unlike those
    // of the billing test.
    ExecutaSQL(QStringLiteral("insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values "
                              "(1, 9001, 'S'), (1, 9002, 'N')"));
    struct CasoCPF
    {
        const char *documento;
        int operacao;
        bool permite;
    };
    for (const CasoCPF &c :
         {CasoCPF{"123.456.789-01", 9001, true}, CasoCPF{"123.456.789-01", 9002, false},
          CasoCPF{"123.456.789-01", 9003, false}, CasoCPF{"12.345.678/0001-99", 9002, true}}) {
        SCOPED_TRACE(std::string(c.documento) + " " + std::to_string(c.operacao));
        EXPECT_EQ(OperacaoPermiteVendaCPF(QString::fromLatin1(c.documento), c.operacao), c.permite);
    }

    ExecutaSQL(QStringLiteral("insert into cr (crcod, crdes) values (1, 'CATEGORIA') on conflict "
                              "do nothing"));
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc) values (71, 'BOLETO', 'BO'), "
                              "(72, 'DINHEIRO', 'DH') on conflict do nothing"));
    Parceiro(5200);
    Parceiro(5201);
    ExecutaSQL(QStringLiteral("insert into rca (rcaparcod, rcacrcod, rca_tipo_comissao) values "
                              "(5200, 1, 'C'), (5201, 1, 'P')"));
    // The rate for type 72 belongs to company 2, so it does not count for representative 5200,
    // whose commission type 'C' depends on these rows.
    ExecutaSQL(QStringLiteral("insert into crtc (crtcempparcod, crtccrcod, crtctccod, "
                              "crtcperccom) values (1, 1, 71, 2), (2, 1, 72, 2)"));
    struct CasoComissao
    {
        int representante;
        int cobranca;
        bool tem;
    };
    // 5201, of type 'P', has commission on 72 without a matching rate, and so does 5999, which has
    // no representative row.
    for (const CasoComissao &c : {CasoComissao{5200, 71, true}, CasoComissao{5200, 72, false},
                                  CasoComissao{5201, 72, true}, CasoComissao{5999, 72, true}}) {
        SCOPED_TRACE(std::to_string(c.representante) + " " + std::to_string(c.cobranca));
        EXPECT_EQ(RcaTemComissaoTipoCobranca(c.representante, c.cobranca), c.tem);
    }
}
