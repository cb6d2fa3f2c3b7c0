// Deleting a goods-receipt entry saved by the entry screen, against PostgreSQL: the stock, lots,
// last-entry data, titles, other documents and blind check undone, the refusals that change
// nothing, and two stations deleting the same entry.
#include "receiving/tests/EntradaGravadaTest.h"

#include "receiving/ServicoExclusaoEntrada.h"
#include "testsupport/EstacoesConcorrentes.h"

namespace entrada_exclusao {

// Declared here: the names win over those of the other tests of the program's unit.
using entrada_gravada::Compra;
using entrada_gravada::EntradaGravadaTest;
using entrada_gravada::Estoque;
using entrada_gravada::Lote1;
using entrada_gravada::Lote2;
using entrada_gravada::Produto1;
using entrada_gravada::Produto2;
using entrada_gravada::Rastro;
using entrada_gravada::Usuario;
using entrada_gravada::Variante;

constexpr int BarreiraExclusao = 595901;

class FormNFExclusaoTest : public EntradaGravadaTest
{
protected:
    // Deletes the entry through the service; returns the refusal, or "" when it was deleted.
    static QString Exclui(int nfcod)
    {
        try {
            TServicoExclusaoEntrada::ExcluiNota(nfcod, Usuario,
                                                QStringLiteral("Entrada de Mercadoria"));
            return QString();
        } catch (const Exception &e) {
            return e.Message();
        }
    }
};

// Per operation: the stock the save moved goes back (a pending entry's blocked quantity too, an
// accounting status's accounting stock, damaged goods' pending stock), an order-linked
// operation's quantity goes back on order; an operation that moves no stock reverses nothing. Every
// case loses its titles and documents and ends "EX".
TEST_F(FormNFExclusaoTest, EstoqueDesfeitoPorOperacao)
{
    struct TCaso
    {
        const char *nome, *tipo, *status, *naoMovimenta;
        bool adiada, pedido;
        const char *gravado, *excluido;
        int cancelamentos;
    };
    const TCaso casos[] = {
        {"pendente G", "CO", "G", "N", true, false, "34/24/0/0", "10/0/0/0", 1},
        {"atualizada G", "CO", "G", "N", false, false, "34/0/0/0", "10/0/0/0", 1},
        {"pendente GC", "CO", "GC", "N", true, false, "34/24/24/0", "10/0/0/0", 1},
        {"pedido", "CO", "GC", "N", false, true, "34/0/24/0", "10/0/0/24", 1},
        {"entrada fiscal", "EF", "GC", "N", false, false, "10/0/0/0", "10/0/0/0", 0},
        {"nao movimenta", "CO", "GC", "S", true, false, "10/0/0/0", "10/0/0/0", 0},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaSQL(QStringLiteral("update conf set confusaratualizentrada = :0 where "
                                  "confempparcod = 5001"),
                   c.adiada ? QStringLiteral("S") : QStringLiteral("N"));
        Operacao(c.tipo, c.status, c.naoMovimenta);
        const int nfcod = Grava(Variante, 901, 1, {{Produto1, 2, 12, 240}});
        EXPECT_EQ(Estoque(Produto1), QString::fromLatin1(c.gravado));
        EXPECT_EQ(Rastro(nfcod).toStdString(),
                  ((c.adiada ? QStringLiteral("NA") : QStringLiteral("SA")) +
                   QStringLiteral(" cpr:1 cprpg:1 doc:1 nfod:0"))
                      .toStdString());
        // The order check belongs to the save; only the deletion sees the flag here.
        if (c.pedido)
            ExecutaSQL(QStringLiteral("update opnf set opnfcped = 'S' where opnfcod = 5979"));
        EXPECT_EQ(Exclui(nfcod), QString());
        EXPECT_EQ(Estoque(Produto1), QString::fromLatin1(c.excluido));
        EXPECT_EQ(Rastro(nfcod), QStringLiteral("EX cpr:0 cprpg:0 doc:0 nfod:0"));
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from estmv where "
                                                 "estmvprocod = 5961 and estmvhistorico = "
                                                 "'CANCELAMENTO DE ENTRADA DE MERCADORIA' and "
                                                 "estmvnatcod = 'S' and estmvdoccod = 901"))
                      .AsInteger(),
                  c.cancelamentos);
        TearDown();
        SetUp();
    }

    // Damaged goods: the pending stock the save moved goes out again.
    Operacao("CO", "G", "N");
    ExecutaSQL(QStringLiteral("update opnf set opnfestpend = 'S' where opnfcod = 5979"));
    EsperaMensagem(QStringLiteral("Todos os produtos serão laçados com o estoque \"Pendente\"."),
                   MENS_INFORMACAO);
    const int avaria = Grava(Variante, 902, 1, {{Produto1, 2, 12, 240}});
    const auto pendente = [] {
        return RetornaValorSQL(QStringLiteral("select coalesce(estqtdepend, 0) from est where "
                                              "estempparcod = 5001 and estprocod = 5961"))
            .AsFloat();
    };
    ASSERT_EQ(pendente(), 24);
    EXPECT_EQ(Exclui(avaria), QString());
    EXPECT_EQ(pendente(), 0);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from estpendmv where "
                                             "estpendmvprocod = 5961 and estpendmvnatcod = 'S' "
                                             "and estpendmvhistorico = 'EXCLUSÃO DE ENTRADA DE "
                                             "MERCADORIA'"))
                  .AsInteger(),
              1);
}

// The last-entry data: deleting an older purchase leaves them; deleting the last one restores
// the one before, per unit of stock, with its emission date; deleting the only one left clears
// them.
TEST_F(FormNFExclusaoTest, UltimaEntradaRestaurada)
{
    const int a = Grava(Compra, 801, 10, {{Produto1, 2, 12, 240}});
    const int b = Grava(Compra, 802, 5, {{Produto1, 1, 12, 360}});
    const int c = Grava(Compra, 803, 20, {{Produto1, 3, 12, 144}});
    const auto ultima = [] {
        return RetornaValorSQL(
                   QStringLiteral(
                       "select coalesce(estnfultentr::text, '-') || ' ' || "
                       "estqtdeultentr::float8 || ' ' || estvlnfultentr::float8 || ' ' || "
                       "coalesce((current_date - estdtultentr::date)::text, '-') from est "
                       "where estempparcod = 5001 and estprocod = 5961"))
            .AsString();
    };
    // The save writes the entry just saved, whatever its emission.
    ASSERT_EQ(ultima(), QStringLiteral("803 36 4 0"));
    EXPECT_EQ(Exclui(c), QString());
    EXPECT_EQ(ultima(), QStringLiteral("803 36 4 0")) << "not the latest issued: kept";
    EXPECT_EQ(Exclui(b), QString());
    EXPECT_EQ(ultima(), QStringLiteral("801 24 10 10")) << "per unit of stock";
    EXPECT_EQ(Exclui(a), QString());
    EXPECT_EQ(ultima(), QStringLiteral("- 0 0 -"));

    // An entry that wrote the last entry without being a purchase that counts for it (its
    // operation no longer a purchase): with no purchase at all, deleting it clears them.
    Operacao("CO", "GC", "N");
    ExecutaSQL(QStringLiteral("update opnf set opnfcv = 'S' where opnfcod = 5979"));
    const int d = Grava(Variante, 804, 2, {{Produto1, 2, 12, 240}});
    ASSERT_EQ(ultima(), QStringLiteral("804 24 10 0"));
    ExecutaSQL(QStringLiteral("update opnf set opnftopnfcod = 'DC' where opnfcod = 5979"));
    EXPECT_EQ(Exclui(d), QString());
    EXPECT_EQ(ultima(), QStringLiteral("- 0 0 -"));
}

// An entry that closed its purchase order gives it back when deleted, as the order's own entry
// deletion does: open again ("AA"), the reason noted, its products on order again. An order
// cancelled since, or one the entry's operation never closed, stays as it is.
TEST_F(FormNFExclusaoTest, PedidoDeCompraReabertoPelaExclusao)
{
    const struct
    {
        const char *nome, *exigePedido, *antes, *depois;
    } casos[] = {
        {"fechado pela entrada", "S", "FT", "AA"},
        {"cancelado depois", "S", "EX", "EX"},
        {"operacao sem pedido", "N", "FT", "FT"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        Operacao("CO", "GC", "N");
        const int nfcod = Grava(Variante, 903, 1, {{Produto1, 2, 12, 240}});
        const int pedido =
            RetornaValorSQL(QStringLiteral("insert into pc (pcempparcod, pcsta, pcforparcod, "
                                           "pcopnfcod) values (5001, :0, 5951, 5970) returning "
                                           "pccod"),
                            QString::fromLatin1(c.antes))
                .AsInteger();
        ExecutaSQL(QStringLiteral("insert into pci (pcipcempparcod, pcipccod, pciprocod, pciqtde, "
                                  "pciuvemult, pciqtdeent) values (5001, :0, 5961, 2, 12, 0)"),
                   pedido);
        ExecutaSQL(QStringLiteral("update nf set nfpccod = :0 where nfcod = :1"),
                   VarArrayOf({pedido, nfcod}));
        // The order check belongs to the save; only the deletion sees the flag here.
        ExecutaSQL(QStringLiteral("update opnf set opnfcped = :0 where opnfcod = 5979"),
                   QString::fromLatin1(c.exigePedido));
        EXPECT_EQ(Exclui(nfcod), QString());
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select pcsta || ' ' || coalesce(pc_pcsobs, '-') "
                                                 "from pc where pccod = :0"),
                                  pedido)
                      .AsString(),
                  QString::fromLatin1(c.depois) +
                      (QLatin1String(c.depois) == QLatin1String(c.antes)
                           ? QStringLiteral(" -")
                           : QStringLiteral(" Pedido Estornado na Exclusão de nota de compra.")));
        if (QLatin1String(c.depois) == QLatin1String("AA")) {
            EXPECT_EQ(Estoque(Produto1), QStringLiteral("10/0/0/24"));
        }
        EXPECT_EQ(Rastro(nfcod), QStringLiteral("EX cpr:0 cprpg:0 doc:0 nfod:0"));
        TearDown();
        ExecutaSQL(QStringLiteral("delete from pci where pcipccod = :0"), pedido);
        ExecutaSQL(QStringLiteral("delete from pc where pccod = :0"), pedido);
        SetUp();
    }
}

// Lots moved out with their pending part, the blind check with its lines, the other documents
// with their titles, and a return's credit taken back.
TEST_F(FormNFExclusaoTest, LotesEntradaCegaOutrosDocumentosECredito)
{
    ExecutaSQL(QStringLiteral("update conf set confusaratualizentrada = 'N', confusaentradacega "
                              "= 'S' where confempparcod = 5001"));
    const int nfcod = Grava(Compra, 811, 1, {{Produto1, 2, 12, 240}},
                            [](TFormNF *f) { OutroDocumento(f, 77, 15); });
    ASSERT_EQ(Rastro(nfcod), QStringLiteral("SA cpr:2 cprpg:2 doc:2 nfod:1"));
    // The lots of the line (put straight, as the lot screen leaves them) and their stock.
    for (const auto &[lote, qtde, pendente] :
         {std::tuple{Lote1, 1.5, 0.0}, std::tuple{Lote2, 0.5, 0.5}}) {
        ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, "
                                  "nfilotelotecod, nfiloteprocod, nfiloteuvecod, "
                                  "nfiloteuvemult, nfiloteqtde, nfiloteqtdedevolpend) values "
                                  "(:0, 1, :1, 5961, :2, 12, :3, :4)"),
                   VarArrayOf({nfcod, lote, embalagens_[Produto1], qtde, pendente}));
        ExecutaSQL(QStringLiteral("select f_insert_estlotemv(5001, 5961, :0, 'CX', 'CX', 12, :1, "
                                  "'E', 'GC', :2, 'TESTE', 'ENTRADA', 811, :3)"),
                   VarArrayOf({embalagens_[Produto1], lote, qtde, Usuario}));
    }
    ASSERT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from entrcegai join entrcega on "
                                             "entrcegacodigo = entrcegaientrcegacodigo where "
                                             "entrceganfcod = :0"),
                              nfcod)
                  .AsInteger(),
              1);
    EXPECT_EQ(Exclui(nfcod), QString());
    EXPECT_EQ(Rastro(nfcod), QStringLiteral("EX cpr:0 cprpg:0 doc:0 nfod:0"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(estlotelotecod || ':' || "
                                             "estloteqtde, ' ' order by estlotelotecod) from "
                                             "estlote where estloteprocod = 5961"))
                  .AsString(),
              QStringLiteral("5991:0 5992:0"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(estlotemvlotecod || ':' || "
                                             "estlotemvqtde, ' ' order by estlotemvlotecod) from "
                                             "estlotemv where estlotemvhistorico = 'BAIXANDO "
                                             "LOTE - EXCLUSÃO DE NOTA DE ENTRADA' and "
                                             "estlotemvnatcod = 'S'"))
                  .AsString(),
              QStringLiteral("5991:1.5 5992:0.5"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from estlotependmv where "
                                             "estlotependmvlotecod = 5992"))
                  .AsInteger(),
              1);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from entrcega where entrceganfcod "
                                             "= :0"),
                              nfcod)
                      .AsInteger() +
                  RetornaValorSQL(QStringLiteral("select count(*) from entrcegai where not "
                                                 "exists (select 1 from entrcega where "
                                                 "entrcegacodigo = entrcegaientrcegacodigo)"))
                      .AsInteger(),
              0);

    // A return without payables, of an operation that does not validate the returned invoice,
    // credits itself with its value; the deletion takes it back.
    TearDown();
    SetUp();
    Operacao("DC", "GC", "N", "N");
    const int devolucao = Grava(Variante, 812, 1, {{Produto2, 4, 1, 100}}, [](TFormNF *f) {
        while (f->QueryCPRPg->Active() && !f->QueryCPRPg->IsEmpty())
            f->QueryCPRPg->Delete();
        Nf(f, "nfmotivdevolnfcod").SetAsInteger(5981);
        Nf(f, "nfrcaparcod").SetAsInteger(Usuario);
        Nf(f, "nfdevolnum").SetAsInteger(950);
        Nf(f, "nfdevolserie").SetAsString(QStringLiteral("1"));
    });
    const auto credito = [devolucao] {
        return RetornaValorSQL(QStringLiteral("select coalesce(nfvlcreddevol, 0) from nf where "
                                              "nfcod = :0"),
                               devolucao)
            .AsFloat();
    };
    ASSERT_EQ(credito(), 100);
    EXPECT_EQ(Exclui(devolucao), QString());
    EXPECT_EQ(credito(), 0);
}

// Refusals leave everything as it was: an entry on the company's own form, a document settled
// or in a cheque payment, stock used since the entry, an entry in a freight bill, an entry
// already excluded.
TEST_F(FormNFExclusaoTest, RecusasNadaMudam)
{
    struct TCaso
    {
        const char *nome, *prepara, *mensagem;
    };
    const TCaso casos[] = {
        {"formulario proprio", "update nf set nftipoemissao = 'P' where nfcod = :0",
         "Não é possível excluir uma nota impressa em próprio formulário nessa rotina."},
        {"documento baixado", "update doc set docsta = 'BA' where docempparcod = 5001 and :0 > 0",
         "Não é possível excluir essa nota fiscal pois o financeiro já foi alterado."},
        {"pagamento em cheque", "update doc set docsta = 'AC' where docempparcod = 5001 and :0 > 0",
         "Não é possível excluir essa nota fiscal pois o financeiro já foi alterado."},
        {"estoque consumido",
         "update est set estqtde = 20 where estempparcod = 5001 and estprocod = 5961 and :0 > 0",
         " O produto: 5961 - ARRUELA EX não possui quantidade disponível compatível com a "
         "quantidade do item na nota fiscal.\r\n Qtde. a ser excluída: 24\r\n Qtde. disponível "
         "em estoque: 20"},
        {"conhecimento de frete",
         "update nf set nfconhecfretecod = (select cfrete_id from cfrete where "
         "cfrete_empparcod = 5001 order by 1 limit 1) where nfcod = :0",
         "Essa nota já está presente em um Conhecimento de frete. \r\nConhecimento: 4455 - "
         "FORNECEDOR EX"},
        {"ja excluida", "update nf set nfsta = 'EX' where nfcod = :0",
         "Esta Nota Fiscal já foi excluída!"},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaSQL(QStringLiteral("update conf set confusaratualizentrada = 'N' where "
                                  "confempparcod = 5001"));
        ExecutaSQL(QStringLiteral("delete from cfrete where cfrete_empparcod = 5001"));
        ExecutaSQL(QStringLiteral("insert into cfrete (cfrete_empparcod, cfrete_fornecedor_cod, "
                                  "cfrete_conhecimento) values (5001, 5951, 4455)"));
        const int nfcod = Grava(Compra, 821, 1, {{Produto1, 2, 12, 240}});
        ExecutaSQL(QString::fromLatin1(c.prepara), nfcod);
        const QString antes = Estoque(Produto1) + QLatin1Char(' ') + Rastro(nfcod);
        const QString recusa = Exclui(nfcod);
        EXPECT_TRUE(recusa.startsWith(QString::fromUtf8(c.mensagem))) << recusa.toStdString();
        EXPECT_EQ(Estoque(Produto1) + QLatin1Char(' ') + Rastro(nfcod), antes);
        ExecutaSQL(QStringLiteral("update nf set nfconhecfretecod = null where nfcod = :0"), nfcod);
        TearDown();
        SetUp();
    }
    ExecutaSQL(QStringLiteral("delete from cfrete where cfrete_empparcod = 5001"));
}

// The delete button: its question, then the deletion and "Nota Excluída."; the header shows
// the entry excluded.
TEST_F(FormNFExclusaoTest, ExclusaoPelaTela)
{
    const int nfcod = Grava(Compra, 831, 1, {{Produto2, 3, 1, 30}});
    AcaoItemMenuClassico(QStringLiteral("confnf"))();
    TFormNF *f = FormNF.data();
    f->show();
    f->QueryNF->Close();
    f->QueryNF->Params()[0].SetAsInteger(nfcod);
    f->QueryNF->Open();
    EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Nota Excluída."), MENS_INFORMACAO);
    f->tbExcluir->Click();
    EXPECT_EQ(Nf(f, "nfsta").AsString(), QStringLiteral("EX"));
    EXPECT_EQ(Estoque(Produto2), QStringLiteral("0/0/0/0"));
}

TEST(FormNFExclusaoEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    TScriptedDialogs dialogs;
    dialogs.OnFailure = [](const QString &) {};
    ConectaEstacaoTeste(banco, Usuario);
    QString resultado = QStringLiteral("Nota Excluída.");
    try {
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraExclusao);
        TServicoExclusaoEntrada::ExcluiNota(qEnvironmentVariableIntValue("ORVALEK_NOTA"), Usuario,
                                            QStringLiteral("Entrada de Mercadoria"));
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two stations deleting one entry at once: one deletes it, the other is told it is gone; the
// stock goes back once.
TEST_F(FormNFExclusaoTest, DuasEstacoesExcluemAMesmaNota)
{
    const int nfcod = Grava(Compra, 841, 1, {{Produto1, 2, 12, 240}});
    const QMap<QString, QString> ambiente{{QStringLiteral("ORVALEK_NOTA"), QString::number(nfcod)}};
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("FormNFExclusaoEstacao.Estacao"), BarreiraExclusao, {ambiente, ambiente});
    EXPECT_EQ(resultados.filter(QStringLiteral("Nota Excluída.")).size(), 1)
        << resultados.join(u'|').toStdString();
    EXPECT_EQ(resultados.filter(QStringLiteral("Esta Nota Fiscal já foi excluída!")).size(), 1)
        << resultados.join(u'|').toStdString();
    EXPECT_EQ(Estoque(Produto1), QStringLiteral("10/0/0/0"));
}

} // namespace entrada_exclusao
