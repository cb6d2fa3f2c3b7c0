// The save of "Saída de Outras NFs": the work copy becomes a numbered invoice with its NF-e
// row, items, stock, pending and lot movements in one transaction; edits move only the
// difference; refusals leave nothing; two stations draw consecutive numbers.
#include "invoicing/other/GravacaoOutrasNFEs.h"
#include "../../tests/FaturamentoTestSupport.h"
#include "invoicing/other/NotaOutrasNFEs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ScriptedDialogs.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <functional>

using namespace faturamento_teste;

namespace {

constexpr int Remessa = 7211; // exit, status "G"
constexpr int Prod = 7311;
constexpr int ProdLote = 7312;
constexpr int Prod3 = 7313;
constexpr int OutroUsuario = 7014;
constexpr int BarreiraOutrasNFEs = 74114;

class GravacaoOutrasNFEsTest : public FaturamentoTest
{
protected:
    void SetUp() override
    {
        FaturamentoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (:0, 'OUTRO "
                                  "USUARIO') on conflict do nothing"),
                   OutroUsuario);
        Operacao(Remessa, "S", "G", "opnftopnfcod = 'RE', opnf_nao_mov_est = 'N'");
        Sequencia(Remessa, 100);
        ExecutaSQL(QStringLiteral("drop trigger if exists falha_lote on estlotemv"));
        emb = Produto(Prod, {1, 12}, 1000);
        embLote = Produto(ProdLote, {1}, 100);
        emb3 = Produto(Prod3, {1}, 100);
        TributacaoBasica({Prod, ProdLote, Prod3});
        ExecutaSQL(QStringLiteral("update est set estusacontrolelote = 'S' where estprocod in "
                                  "(:0, :1)"),
                   VarArrayOf({ProdLote, Prod3}));
        Lote(7411, ProdLote, QStringLiteral("L1"), QStringLiteral("2027-01-31"), 8);
        Lote(7412, ProdLote, QStringLiteral("L2"), QStringLiteral("2027-06-30"), 50);
        Lote(7413, Prod3, QStringLiteral("L3"), QStringLiteral("2027-06-30"), 50);
    }

    void TearDown() override
    {
        ExecutaSQL(QStringLiteral("drop trigger if exists falha_lote on estlotemv"));
        FaturamentoTest::TearDown();
    }

    TItemOutrasNFEs Item(int procod, int uvecod, const QString &qtde, double mult = 1)
    {
        TItemOutrasNFEs i;
        i.Produto = procod;
        i.Embalagem = uvecod;
        i.DescricaoEmbalagem = QStringLiteral("EMB");
        i.Unidade = QStringLiteral("UN");
        i.Multiplicador = mult;
        i.Quantidade = qtde;
        i.Valor = 10;
        i.QtdeDisponivel = 1000;
        i.CSTIPI = QStringLiteral("53");
        return i;
    }

    // The user's work copy under `operacao` with the items typed through the entry's checks.
    void Rascunho(TNotaOutrasNFEs &nota, const std::vector<TItemOutrasNFEs> &itens,
                  int operacao = Remessa)
    {
        nota.Novo();
        nota.QueryNF->FieldByName(QStringLiteral("nfparcod")).SetAsInteger(Cliente);
        nota.QueryNF->FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(operacao);
        nota.CarregaOperacao(operacao);
        for (const auto &i : itens)
            nota.ConfirmaItem(i);
    }

    static TOutrasNFEsGravada Grava(int nota, const Variant &centroCusto = Variant())
    {
        TDadosGravacaoOutrasNFEs d;
        d.Nota = nota;
        d.Empresa = Empresa;
        d.Usuario = Sessao.CodigoUsuario;
        d.Rotina = QStringLiteral("SAÍDA DE OUTRAS NF's");
        d.Observacao = QStringLiteral("OBS");
        d.CentroCusto = centroCusto;
        return GravaOutrasNFEs(d, nullptr);
    }

    static double Movido(int nfcod, int procod, const char *tabela = "estmv")
    {
        const QString t = QString::fromLatin1(tabela);
        return Numero(QStringLiteral("select coalesce(sum(case when %1natcod = 'S' then %1qtde * "
                                     "%1uvemult else -%1qtde * %1uvemult end), 0) from %2 where "
                                     "%1doccod = :0 and %1procod = :1")
                          .arg(t, t),
                      VarArrayOf({nfcod, procod}));
    }

    static QString Lotes(int nfcod)
    {
        return Texto(QStringLiteral("select string_agg(nfilotenfiseq || ':' || "
                                    "nfilotelotecod || '=' || nfiloteqtde, ' ' order by "
                                    "nfilotenfiseq, nfilotelotecod) from nfilote where "
                                    "nfilotenfcod = :0"),
                     nfcod);
    }

    std::vector<int> emb, embLote, emb3;
    TScriptedDialogs dialogs;
};

// A new invoice: number 101 of the series, the work copy gone, the header's cost centre, items
// 1..n, the NF-e row, stock, pending stock and one lot movement and row per lot taken.
TEST_F(GravacaoOutrasNFEsTest, WorkCopyBecomesNumberedInvoiceWithItsMovements)
{
    ExecutaSQL(QStringLiteral("update opnf set opnfestpend = 'S' where opnfcod = :0"), Remessa);
    const int cc = Inteiro(QStringLiteral("insert into centro_custo (cc_descricao) values "
                                          "('CC') returning cc_id"));
    TNotaOutrasNFEs nota;
    Rascunho(nota, {Item(Prod, emb[1], QStringLiteral("2"), 12),
                    Item(Prod3, emb3[0], QStringLiteral("1")),
                    Item(ProdLote, embLote[0], QStringLiteral("10"))});
    nota.LocalizaItem(Prod3, emb3[0]);
    nota.ExcluiItemAtual(); // a gap in the items' numbers
    const int rascunho = TNotaOutrasNFEs::ChaveRascunho();
    const TOutrasNFEsGravada g = Grava(rascunho, cc);

    EXPECT_EQ(g.Numero, 101);
    EXPECT_EQ(g.Serie, QStringLiteral("1"));
    EXPECT_GT(g.Codigo, 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfcod = :0"), rascunho), 0);
    EXPECT_EQ(Texto(QStringLiteral("select nfnum || ' ' || nfserie || ' ' || nftipoemissao || ' "
                                   "' || nfobs || ' ' || nf_cc_id from nf where nfcod = :0"),
                    g.Codigo),
              QStringLiteral("101 1 P OBS %1").arg(cc));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(nfiseq || ':' || nfiprocod || ':' || "
                                   "nfinfnum, ' ' order by nfiseq) from nfi where nfinfcod = :0"),
                    g.Codigo),
              QStringLiteral("1:%1:101 2:%2:101").arg(Prod).arg(ProdLote));
    EXPECT_EQ(Texto(QStringLiteral("select nfenfnum || ' ' || nfenfserie || ' ' || "
                                   "nfenfempparcod from nfe where nfenfcod = :0"),
                    g.Codigo),
              QStringLiteral("101 1 %1").arg(Empresa));
    EXPECT_DOUBLE_EQ(Estoque(Prod), 1000 - 24);
    EXPECT_DOUBLE_EQ(Estoque(ProdLote), 90);
    EXPECT_DOUBLE_EQ(Movido(g.Codigo, Prod), 24);
    EXPECT_DOUBLE_EQ(Movido(g.Codigo, Prod, "estpendmv"), 24);
    EXPECT_EQ(Lotes(g.Codigo), QStringLiteral("2:7411=8 2:7412=2"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estlotemv where estlotemvdoccod = "
                                     ":0 and estlotemvhistorico = :1"),
                      VarArrayOf({g.Codigo, HistoricoLoteOutrasNFEs})),
              2);
    EXPECT_DOUBLE_EQ(EstoqueLote(7411), 0);
    EXPECT_DOUBLE_EQ(EstoqueLote(7412), 48);

    // the same work copy saved again (a second click, another station of the user): refused
    EXPECT_EQ(MensagemDe([&] { Grava(rascunho); }), MensagemNotaNaoEncontradaOutrasNFEs);
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el where ellaycod = :0"), Layout), 101);
}

// Operations that do not move stock (opnf_nao_mov_est other than "N", empty included) save
// without any movement or lot row.
TEST_F(GravacaoOutrasNFEsTest, NoMovementUnlessTheOperationMovesStock)
{
    for (const char *valor : {"'S'", "''", "null"}) {
        ExecutaSQL(QStringLiteral("update opnf set opnf_nao_mov_est = %1 where opnfcod = :0")
                       .arg(QString::fromLatin1(valor)),
                   Remessa);
        TNotaOutrasNFEs nota;
        Rascunho(nota, {Item(ProdLote, embLote[0], QStringLiteral("3"))});
        const TOutrasNFEsGravada g = Grava(TNotaOutrasNFEs::ChaveRascunho());
        EXPECT_GT(g.Numero, 100) << valor;
        EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv")), 0) << valor;
        EXPECT_EQ(Lotes(g.Codigo), QString()) << valor;
        EXPECT_DOUBLE_EQ(Estoque(ProdLote), 100) << valor;
    }
}

// A lot movement failing at the third item: nothing of the save stays (movements of the first
// two, the number, the invoice), the work copy is still there and saves once the fault is gone.
TEST_F(GravacaoOutrasNFEsTest, FailingThirdItemLeavesNothing)
{
    ExecutaSQL(QStringLiteral(
        "create or replace function f_falha_lote_teste() returns trigger language plpgsql as $$ "
        "begin if new.estlotemvprocod = 7313 then raise exception 'lote recusado'; end if; "
        "return new; end $$"));
    ExecutaSQL(QStringLiteral("create trigger falha_lote before insert on estlotemv for each "
                              "row execute function f_falha_lote_teste()"));
    TNotaOutrasNFEs nota;
    Rascunho(nota, {Item(Prod, emb[0], QStringLiteral("5")),
                    Item(ProdLote, embLote[0], QStringLiteral("4")),
                    Item(Prod3, emb3[0], QStringLiteral("1"))});
    const int rascunho = TNotaOutrasNFEs::ChaveRascunho();
    EXPECT_TRUE(MensagemDe([&] { Grava(rascunho); }).contains(QStringLiteral("lote recusado")));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estlotemv")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfnum > 0")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el where ellaycod = :0"), Layout), 100);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfi where nfinfcod = :0"), rascunho), 3);
    EXPECT_DOUBLE_EQ(Estoque(Prod), 1000);

    ExecutaSQL(QStringLiteral("drop trigger falha_lote on estlotemv"));
    EXPECT_EQ(Grava(rascunho).Numero, 101); // the number the failure gave back
}

// Editar then Gravar keeps key and number and moves the difference only: 10 → 12 takes 2 more
// (stock and lots), 12 → 7 gives 5 back, last lot first; items stay 1..n.
TEST_F(GravacaoOutrasNFEsTest, EditedInvoiceMovesOnlyTheDifference)
{
    TNotaOutrasNFEs nota;
    Rascunho(nota, {Item(Prod, emb[0], QStringLiteral("10")),
                    Item(ProdLote, embLote[0], QStringLiteral("6"))});
    const TOutrasNFEsGravada g = Grava(TNotaOutrasNFEs::ChaveRascunho());
    EXPECT_EQ(Lotes(g.Codigo), QStringLiteral("2:7411=6"));

    const struct
    {
        const char *qtde, *qtdeLote;
        double estoque, estoqueLote;
        const char *lotes;
    } passos[] = {{"12", "10", 988, 90, "2:7411=8 2:7412=2"}, {"7", "3", 993, 97, "2:7411=3"}};
    for (const auto &p : passos) {
        TNotaOutrasNFEs edicao;
        edicao.Abre(g.Codigo);
        ASSERT_EQ(RecusaEdicaoOutrasNFEs(g.Codigo, Empresa), QString());
        edicao.Edita();
        edicao.ConfirmaItem(Item(Prod, emb[0], QString::fromLatin1(p.qtde)));
        edicao.ConfirmaItem(Item(ProdLote, embLote[0], QString::fromLatin1(p.qtdeLote)));
        const TOutrasNFEsGravada e = Grava(g.Codigo);
        EXPECT_EQ(e.Codigo, g.Codigo) << p.qtde;
        EXPECT_EQ(e.Numero, g.Numero) << p.qtde;
        EXPECT_DOUBLE_EQ(Estoque(Prod), p.estoque) << p.qtde;
        EXPECT_DOUBLE_EQ(Estoque(ProdLote), p.estoqueLote) << p.qtde;
        EXPECT_EQ(Lotes(g.Codigo), QString::fromLatin1(p.lotes)) << p.qtde;
        EXPECT_DOUBLE_EQ(EstoqueLote(7411) + EstoqueLote(7412), 58 - (100 - p.estoqueLote))
            << p.qtde;
    }
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el where ellaycod = :0"), Layout), 101);
}

// Editar is refused for another company's invoice and for an NF-e the authority answered or
// whose answer is pending; the save checks it again under the invoice's lock.
TEST_F(GravacaoOutrasNFEsTest, EditRefusals)
{
    ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'S' where confempparcod = :0"),
               Empresa);
    ExecutaSQL(QStringLiteral("update opnf set opnfsta = 'GC' where opnfcod = :0"), Remessa);
    TNotaOutrasNFEs nota;
    Rascunho(nota, {Item(Prod, emb[0], QStringLiteral("1"))});
    const int nf = Grava(TNotaOutrasNFEs::ChaveRascunho()).Codigo;
    const struct
    {
        const char *nfe;
        QString esperado;
    } casos[] = {
        {"nfechave = null", QString()},
        {"nfechave = '3526', nfe_infprot_nprot = null",
         QStringLiteral("Não é possível alterar a nota.\r\nEssa nota já foi enviada para receita "
                        "e aguarda a resposta.")},
        {"nfechave = '3526', nfe_infprot_nprot = '135'",
         QStringLiteral("Não é possível alterar a nota.\r\nEssa nota já foi enviada para "
                        "receita.")},
        {"nfechave = null, nfe_infprot_nprot = null, nfe_infcanc_nprot = '136'",
         QStringLiteral("Não é possível alterar a nota.\r\nEssa nota já foi cancelada na "
                        "receita.")},
    };
    for (const auto &c : casos) {
        ExecutaSQL(
            QStringLiteral("update nfe set %1 where nfenfcod = :0").arg(QString::fromLatin1(c.nfe)),
            nf);
        EXPECT_EQ(RecusaEdicaoOutrasNFEs(nf, Empresa), c.esperado) << c.nfe;
        EXPECT_EQ(MensagemDe([&] { Grava(nf); }), c.esperado) << c.nfe;
    }
    EXPECT_EQ(RecusaEdicaoOutrasNFEs(nf, Empresa + 1000), MensagemOutraEmpresaOutrasNFEs);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from estmv where estmvdoccod = :0"), nf), 1);
}

// One workstation of the concurrency test (a child process): as user ORVALEK_ESTACAO_USUARIO it
// saves ORVALEK_ESTACAO_VEZES work copies of one item, every fifth one with a cost centre that
// does not exist (refused after the number was drawn); prints the numbers saved and the
// refusals counted, or, with ORVALEK_ESTACAO_MESMA, saves the work copy the parent left.
TEST(GravacaoOutrasNFEsEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    FaturamentoTest::ConectaEstacao(banco);
    const int vezes = qgetenv("ORVALEK_ESTACAO_VEZES").toInt();
    const int rascunho = TNotaOutrasNFEs::ChaveRascunho();
    QStringList resultado;
    int recusas = 0;
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraOutrasNFEs);
    for (int n = 1; n <= std::max(vezes, 1); ++n) {
        if (vezes > 0) {
            ExecutaSQL(
                QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfopnfcod, nfnum, "
                               "nfserie, nfsta, nfdtemi, nftipoemissao, nfmodelo) values (:0, :1, "
                               ":2, :3, 0, '', 'FT', now(), 'P', '55')"),
                VarArrayOf(
                    {rascunho, DadosFaturamento::Empresa, DadosFaturamento::Cliente, Remessa}));
            ExecutaSQL(
                QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfinfempparcod, "
                               "nfinfparcod, nfinfnum, nfinfserie, nfiprocod, nfiuvecod, "
                               "nfiuvemult, nfiuveun, nfiuvedes, nfiqtde, nfivl) select "
                               ":0, 1, :1, :2, 0, '', uveprocod, uvecod, 1, 'UN', 'EMB', "
                               "1, 10 from uve_base where uveprocod = :3 and uvemult = 1"),
                VarArrayOf({rascunho, DadosFaturamento::Empresa, DadosFaturamento::Cliente, Prod}));
        }
        TDadosGravacaoOutrasNFEs d;
        d.Nota = rascunho;
        d.Empresa = DadosFaturamento::Empresa;
        d.Usuario = Sessao.CodigoUsuario;
        d.Rotina = QStringLiteral("ESTACAO");
        if (vezes > 0 && n % 5 == 0)
            d.CentroCusto = 999999;
        try {
            resultado << QString::number(GravaOutrasNFEs(d, nullptr).Numero);
        } catch (const Exception &e) {
            if (vezes == 0)
                resultado << e.Message();
            ++recusas;
            ExecutaSQL(QStringLiteral("delete from nf where nfcod = :0"), rascunho);
        }
    }
    estacoes_teste::InformaResultado(resultado.join(QLatin1Char(' ')) + QStringLiteral(" R") +
                                     QString::number(recusas));
}

// Two stations of different users save 50 invoices each on one series, one in five refused
// after its number was drawn: 80 invoices with distinct consecutive numbers, no gap, the stock
// moved for each. Then two stations of the same user save one work copy at once: one invoice,
// the other refused cleanly.
TEST_F(GravacaoOutrasNFEsTest, TwoStationsSaveOnOneSeriesWithoutGaps)
{
    const auto ambiente = [](int usuario, int vezes) {
        return QMap<QString, QString>{
            {QStringLiteral("ORVALEK_ESTACAO_USUARIO"), QString::number(usuario)},
            {QStringLiteral("ORVALEK_ESTACAO_VEZES"), QString::number(vezes)}};
    };
    QStringList r = estacoes_teste::RodaEstacoes(
        QStringLiteral("GravacaoOutrasNFEsEstacao."
                       "Estacao"),
        BarreiraOutrasNFEs, {ambiente(Usuario, 50), ambiente(OutroUsuario, 50)});
    ASSERT_EQ(r.size(), 2);
    QList<int> numeros;
    for (const QString &linha : r) {
        EXPECT_TRUE(linha.endsWith(QStringLiteral(" R10"))) << linha.toStdString();
        for (const QString &n : linha.split(QLatin1Char(' ')))
            if (!n.startsWith(QLatin1Char('R')))
                numeros << n.toInt();
    }
    std::sort(numeros.begin(), numeros.end());
    ASSERT_EQ(numeros.size(), 80);
    for (int i = 0; i < numeros.size(); ++i)
        EXPECT_EQ(numeros[i], 101 + i);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(distinct nfnum) from nf where nfnum > 0")), 80);
    EXPECT_DOUBLE_EQ(Estoque(Prod), 1000 - 80);

    TNotaOutrasNFEs nota;
    Rascunho(nota, {Item(Prod, emb[0], QStringLiteral("3"))});
    r = estacoes_teste::RodaEstacoes(QStringLiteral("GravacaoOutrasNFEsEstacao.Estacao"),
                                     BarreiraOutrasNFEs,
                                     {ambiente(Usuario, 0), ambiente(Usuario, 0)});
    r.sort();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], QStringLiteral("181 R0"));
    EXPECT_EQ(r[1], MensagemNotaNaoEncontradaOutrasNFEs + QStringLiteral(" R1"));
    EXPECT_DOUBLE_EQ(Estoque(Prod), 1000 - 83);
}

} // namespace
