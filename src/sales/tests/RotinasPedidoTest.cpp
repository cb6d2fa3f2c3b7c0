/*
 * Exercises the order routines against the test database: plan terms, boleto limits, deletion,
 * register closing, quantity formats and NF-e issue. Tests write the rows and settings a routine
 * reads, call it, then compare its result or what it stored. Case tables rewrite the same rows or
 * setting on each pass, so the write has to come before the call. Refusals arrive as exceptions
 * whose whole text is compared. The status list test at the end only parses text and uses no
 * fixture.
 */
#include "RegrasPedidoTestSupport.h"

#include "core/validation/ValidacaoCaixa.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "registrations/PrazoMedioDias.h"
#include "sales/OperacaoNFe.h"
#include "sales/RotinasPedido.h"
#include "sales/ServicoAutorizacaoDesconto.h"

namespace {

class RotinasPedidoTest : public RegrasPedidoTest
{
};

} // namespace

TEST_F(RotinasPedidoTest, PlanoNegociadoEListaDeOperacoes)
{
    // The count comes from the entries in the list, two for 30;60. An unknown plan gives 0 for
    // both figures, not an error.
    Plano(31, 45, QStringLiteral("30;60"));
    EXPECT_EQ(RetornaPrazoMedioPlpg(31), 45);
    EXPECT_EQ(RetornaNumParcPlpg(31), 2);
    EXPECT_EQ(RetornaPrazoMedioPlpg(999), 0);
    EXPECT_EQ(RetornaNumParcPlpg(999), 0);
    // (30 + 45) / 2 is 37.5; the half day is dropped, not rounded up to 38.
    EXPECT_EQ(CalculaPrazoMedioDias(QStringLiteral("30;45")), 37);

    struct Caso
    {
        const char *opnfsta;
        bool temItens;
        const char *lista;
    };
    // "C" narrows the list only when the order has items; without them it gets the same full list
    // as the others. The outer blanks are part of the expected text.
    for (const Caso &c : {Caso{"C", true, " ('C','GC') "}, Caso{"C", false, " ('G','GC','C') "},
                          Caso{"G", true, " ('G','GC','C') "}, Caso{"", true, " ('G','GC','C') "},
                          Caso{"GC", true, " ('G','GC','C') "}}) {
        QString lista;
        MontaListaOpnfStaPV(QString::fromLatin1(c.opnfsta), QStringLiteral("TL"), c.temItens, lista,
                            100);
        EXPECT_EQ(lista, QString::fromLatin1(c.lista)) << c.opnfsta << " " << c.temItens;
    }
}

TEST_F(RotinasPedidoTest, ValorMinimoParaBoleto)
{
    Cliente(5100);
    Plano(31, 60, QStringLiteral("30;60;90"));
    // The document type alone must exempt an order: 72, being DH, passes below with figures that
    // would stop a BO.
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc) values (71, 'BOLETO', 'BO'), "
                              "(72, 'DINHEIRO', 'DH') on conflict do nothing"));
    const QString parcelasBaixas = QStringLiteral(
        "As parcelas deste pedido estão abaixo do valor mínimo para boleto!\r\nNúmero de "
        "Parcelas:3\r\nValor das Parcelas: 100,00\r\nValor Mínimo para Boleto: 150,00");
    const QString atendidoBaixo =
        QStringLiteral("O valor atendido neste pedido é insuficiente para pagamento boleto.");
    struct Caso
    {
        const char *nome;
        bool verificar;
        int cobranca;
        double minimo;
        double despesa;
        double total;
        double atendido;
        const QString *erro;
    };
    // Limits are inclusive: 300 in three instalments is 100 each, which passes a minimum of 100
    // but not 150. With clidespbol at 5, 10 served is refused and 15 accepted, which fits 5 for
    // each of the three instalments. Nothing served passes, although 0 is lower still.
    for (const Caso &c : {
             Caso{"parcela abaixo do mínimo", true, 71, 150, 0, 300, 300, &parcelasBaixas},
             Caso{"parcela no mínimo", true, 71, 100, 0, 300, 300, nullptr},
             Caso{"atendido abaixo da despesa", true, 71, 0, 5, 300, 10, &atendidoBaixo},
             Caso{"atendido cobre a despesa", true, 71, 0, 5, 300, 15, nullptr},
             Caso{"nada atendido", true, 71, 0, 5, 300, 0, nullptr},
             Caso{"outro documento", true, 72, 150, 5, 300, 10, nullptr},
             Caso{"verificação desligada", false, 71, 150, 5, 300, 10, nullptr},
         }) {
        SCOPED_TRACE(c.nome);
        ExecutaSQL(QStringLiteral("update cli set cli_valorminbol = :0, clidespbol = :1 where "
                                  "cliparcod = 5100"),
                   VarArrayOf({Variant(c.minimo), Variant(c.despesa)}));
        // Acceptance returns true and refusal throws. Both branches check erro, so a missing
        // refusal fails as an unexpected one does; the ASSERT leaves the test before a null erro
        // is dereferenced.
        try {
            EXPECT_TRUE(
                ValidaValorMinimoBoleto(c.verificar, c.cobranca, 5100, 31, c.total, c.atendido));
            EXPECT_EQ(c.erro, nullptr);
        } catch (const Exception &e) {
            ASSERT_NE(c.erro, nullptr) << e.Message().toStdString();
            EXPECT_EQ(e.Message(), *c.erro);
        }
    }
}

// Deleting an order: marked "EX" with its reason, the client's last valid order set again, its
// discount requests gone, all or nothing.
TEST_F(RotinasPedidoTest, ExclusaoDoPedido)
{
    Cliente(5100);
    Sessao.CodigoUsuario = 100;
    struct Ped
    {
        int codigo;
        const char *sta;
    };
    // Once 903 is deleted, 900 must become the client's last order although 901, 902 and 904 have
    // higher codes: EX, AP and RJ do not count. Order 905 below is AA but has pvempparcod 2, so it
    // must not be picked either.
    for (const Ped &p :
         {Ped{900, "AA"}, Ped{901, "EX"}, Ped{902, "AP"}, Ped{903, "FT"}, Ped{904, "RJ"}})
        Pedido(p.codigo, QString::fromLatin1(p.sta), OpnfGerencial, 5100);
    ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod) values (2, "
                              "905, 'AA', 5100)"));
    ExecutaSQL(QStringLiteral("insert into op (opcod) values (3) on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update pv set pvcbopcod = 3 where pvcod = 903"));
    ExecutaSQL(QStringLiteral("insert into tme (tmecod, tmedes, tmettme) values (4, 'DESISTENCIA', "
                              "'P') on conflict do nothing"));
    // Both orders need a request: 903's must disappear, and 900's gives the row trigger further
    // down something to fire on. With no descpv row, that deletion would succeed and no rollback
    // would be tested.
    TServicoAutorizacaoDesconto::RequisitarDescontoPedido(903, 1, 2, 0, 0);
    TServicoAutorizacaoDesconto::RequisitarDescontoPedido(900, 1, 2, 0, 0);
    auto ultimo = [] {
        return RetornaValorSQL(QStringLiteral("select cliultpvcod from cli where cliparcod = 5100"))
            .AsInteger();
    };

    ExcluirPedidoVenda(903, 1, 4, QStringLiteral("CLIENTE DESISTIU"));
    // concat_ws skips nulls, so an unset column shows as a missing word. The two t are true
    // values: pvcbopcod cleared and pvalthorario filled.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', pvsta, pvtmecod, pvcbopcod is null, "
                                   "pvaltusuparcod, pvalthorario is not null, pvacao) from pv "
                                   "where pvcod = 903")),
              QStringLiteral("EX 4 t 100 t EXCLUSAO DE PEDIDO - CLIENTE DESISTIU"));
    EXPECT_EQ(ultimo(), 900);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from descpv where descpvpvcod = "
                                             "903"))
                  .AsInteger(),
              0);
    ExcluirPedidoVenda(999, 1, 4, QStringLiteral("NADA")); // no such order: nothing

    // A failure half-way leaves the order and the client as they were.
    ExecutaSQL(QStringLiteral(
        "create function f_teste_recusa() returns trigger language plpgsql as $$ begin raise "
        "exception 'recusado'; end $$"));
    ExecutaSQL(QStringLiteral("create trigger descpv_recusa before delete on descpv for each row "
                              "execute function f_teste_recusa()"));
    EXPECT_THROW(ExcluirPedidoVenda(900, 1, 4, QStringLiteral("ERRO")), EDatabaseError);
    // The trigger goes first, since PostgreSQL refuses to drop a function that a trigger still
    // uses. Left in place, it would also fail the next deletions of 900.
    ExecutaSQL(QStringLiteral("drop trigger descpv_recusa on descpv"));
    ExecutaSQL(QStringLiteral("drop function f_teste_recusa()"));
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = 900")),
              QStringLiteral("AA"));
    EXPECT_EQ(ultimo(), 900);

    // Inside the caller's transaction, the caller's rollback undoes it.
    {
        // The block ends without a commit, which rolls back. Had ExcluirPedidoVenda committed by
        // itself, the order would still be EX afterwards; the 0 read inside is the connection
        // seeing its own pending write.
        TEscopoTransacao transacao;
        ExcluirPedidoVenda(900, 1, 4, QStringLiteral("DENTRO"));
        EXPECT_EQ(ultimo(), 0);
    }
    EXPECT_EQ(Texto(QStringLiteral("select pvsta from pv where pvcod = 900")),
              QStringLiteral("AA"));

    // The only valid order left: the client has none.
    ExcluirPedidoVenda(900, 1, 4, QStringLiteral("FIM"));
    EXPECT_EQ(ultimo(), 0);
}

TEST_F(RotinasPedidoTest, PedidoEmEdicaoEFechamentoDeCaixa)
{
    Pedido(900, QStringLiteral("AA"));
    EXPECT_TRUE(PedidoLivreParaEdicao(900));
    ExecutaSQL(QStringLiteral("update pv set pvusuparcodalterando = 100 where pvcod = 900"));
    EXPECT_FALSE(PedidoLivreParaEdicao(900));

    ExecutaSQL(QStringLiteral("insert into cx (cxcod, cxempparcod, cxdes) values (3, 1, 'CAIXA'), "
                              "(4, 2, 'CAIXA') on conflict do nothing"));
    // Register 3 has two closings, so the answer must be the later one, 10 May, and not just the
    // first row found.
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (1, 3, "
                              "'2026-05-09'), (1, 3, '2026-05-10'), (2, 4, '2026-06-01')"));
    EXPECT_EQ(RetornaDataFechamentoCaixa(3), QDate(2026, 5, 10));
    EXPECT_EQ(RetornaDataFechamentoCaixa(4), DataNula().date()); // another company's register
    struct Caso
    {
        int caixa;
        QDateTime data;
        bool apos;
    };
    // A closing covers its whole day: 10 May at 23:59 is still closed and 11 May at 00:00 is
    // already after it. With no closing found, even a date in 1600 counts as after.
    for (const Caso &c : {Caso{3, MakeDateTime(QDate(2026, 5, 10), QTime(8, 0)), false},
                          Caso{3, MakeDateTime(QDate(2026, 5, 10), QTime(23, 59)), false},
                          Caso{3, MakeDateTime(QDate(2026, 5, 11), QTime(0, 0)), true},
                          Caso{4, MakeDateTime(QDate(1600, 1, 1)), true}}) {
        SCOPED_TRACE(c.data.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(DataAposFechamentoCaixa(c.caixa, c.data), c.apos);
        EXPECT_EQ(CaixaFechadoNaData(c.caixa, c.data.date()), !c.apos);
    }
}

TEST_F(RotinasPedidoTest, FormatoDasQuantidades)
{
    struct Caso
    {
        const char *fracionada;
        double qtde;
        const char *texto;
    };
    TEdit edit;
    // S shows two decimals and a thousands dot; N rounds to a whole number without the dot, so
    // 1234.6 becomes 1235. Negative quantities show as zero in both.
    for (const Caso &c :
         {Caso{"S", 2.5, "2,50"}, Caso{"S", 1234.5, "1.234,50"}, Caso{"S", -1, "0,00"},
          Caso{"N", 2.4, "2"}, Caso{"N", 1234.6, "1235"}, Caso{"N", -1, "0"}}) {
        SCOPED_TRACE(std::string(c.fracionada) + " " + std::to_string(c.qtde));
        Conf(QStringLiteral("conf_usa_qtde_frac"), QString::fromLatin1(c.fracionada));
        ExibeQtdeEdit(edit, c.qtde);
        EXPECT_EQ(edit.Text(), QString::fromLatin1(c.texto));
    }

    auto itens = AbreConsultaSQL(QStringLiteral("select 1.5::float8 as pviqtde, 2::float8 as "
                                                "pviqtdeate, 3::float8 as pviqtdeatecar"));
    TDataSource fonte;
    fonte.SetDataSet(itens.get());
    TDBGrid grade;
    grade.SetDataSource(&fonte);
    // The same grid goes from S to N, so the second pass also proves that a format set earlier is
    // replaced.
    for (const char *fracionada : {"S", "N"}) {
        Conf(QStringLiteral("conf_usa_qtde_frac"), QString::fromLatin1(fracionada));
        FormataQtdeGradePV(grade);
        const QString esperado =
            *fracionada == 'S' ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0");
        EXPECT_EQ(itens->FieldByName(QStringLiteral("pviqtde")).DisplayFormat(), esperado);
        EXPECT_EQ(itens->FieldByName(QStringLiteral("pviqtdeate")).DisplayFormat(), esperado);
        EXPECT_EQ(itens->FieldByName(QStringLiteral("pviqtdeatecar")).DisplayFormat(), QString());
    }
}

TEST_F(RotinasPedidoTest, EmissaoDeNFePelaOperacao)
{
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfsta, opnfesp) values (9004, 'CUPOM', 'S', 'VE', 'C', 'CF')"));
    struct Caso
    {
        int operacao;
        const char *usaNFe;
        bool emite;
    };
    // OpnfContabil issues with conf_usa_nfe at S and stops at N. An operation that does not exist
    // gives false, not an error.
    for (const Caso &c : {Caso{OpnfGerencial, "S", false}, Caso{OpnfAmbos, "S", true},
                          Caso{OpnfContabil, "S", true}, Caso{9004, "S", false},
                          Caso{OpnfContabil, "N", false}, Caso{9999, "S", false}}) {
        SCOPED_TRACE(std::to_string(c.operacao) + " " + c.usaNFe);
        Conf(QStringLiteral("conf_usa_nfe"), QString::fromLatin1(c.usaNFe));
        EXPECT_EQ(::OperacaoEmiteNFe(c.operacao), c.emite);
    }
}

// The statuses of confpvstadisp: only quoted two-letter codes, once each, in order; a fragment
// of a statement or a stray quote never passes.
TEST(StatusDisponiveisPVTest, SoCodigosValidos)
{
    // Pieces between commas are judged one by one: the first piece of the third case is dropped
    // and the 'MP' after it kept. Lower case is raised, outer blanks are ignored and a repeated AP
    // keeps its first place. In 'A'' the outer quotes hold two characters, but one is a quote, so
    // length alone does not admit it.
    const struct
    {
        const char *conf;
        QStringList status;
    } casos[] = {
        {"'AP','AB','AA'", {"AP", "AB", "AA"}},
        {" 'ap' , 'AA','AP' ", {"AP", "AA"}},
        {"'AA') or 1=1 --,'MP'", {"MP"}},
        {"'AA','A','ABC',AB,'A''", {"AA"}},
        {"", {}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(StatusDisponiveisPV(QString::fromLatin1(c.conf)), c.status) << c.conf;
}
