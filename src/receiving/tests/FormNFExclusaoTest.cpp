// Deleting a goods-receipt entry saved by the entry screen, against PostgreSQL: the stock, lots,
// last-entry data, titles, other documents and blind check undone, the refusals that change
// nothing, and two stations deleting the same entry.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormNF.h"
#include "receiving/RegistroTelasRecebimento.h"
#include "receiving/ServicoExclusaoEntrada.h"
#include "shell/RegistroTelas.h"
#include "testsupport/EstacoesConcorrentes.h"

namespace entrada_exclusao {

constexpr int Fornecedor = 5951, Usuario = 5952, Produto1 = 5961, Produto2 = 5962, Compra = 5970,
              Variante = 5979, Cobranca = 5980, Lote1 = 5991, Lote2 = 5992,
              BarreiraExclusao = 595901;

// The stock row of a product: quantity, blocked, accounting and on-order quantities.
QString Estoque(int produto)
{
    return RetornaValorSQL(QStringLiteral("select estqtde || '/' || estqtdebloq || '/' || "
                                          "coalesce(estqtdecont, 0) || '/' || "
                                          "coalesce(estqtdecompra, 0) from est where "
                                          "estempparcod = 5001 and estprocod = :0"),
                           produto)
        .AsString();
}

// What the entry still has: status, titles, instalments, documents, other documents.
QString Rastro(int nfcod)
{
    return RetornaValorSQL(
               QStringLiteral(
                   "select nfsta || ' cpr:' || (select count(*) from cpr where cprnfcod = nfcod) "
                   "|| ' cprpg:' || (select count(*) from cprpg join cpr on cprpgcprcod = cprcod "
                   "and cprpgcprempparcod = cprempparcod where cprnfcod = nfcod) || ' doc:' || "
                   "(select count(*) from doc where docempparcod = 5001) || ' nfod:' || (select "
                   "count(*) from nfod where nfodnfcod = nfcod) from nf where nfcod = :0"),
               nfcod)
        .AsString();
}

class FormNFExclusaoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf, parfan) values (5951, 'FORNECEDOR "
              "EX', '44555666000330', 'FORNEX'), (5952, 'GERENTE EX', '', 'GERENTE') on "
              "conflict do nothing",
              "insert into forn (forparcod) values (5951) on conflict do nothing",
              "insert into rca (rcaparcod) values (5952) on conflict do nothing",
              "insert into func (funccod, funcdes) values (16, 'GERENTE') on conflict do nothing",
              "insert into fun (funparcod, funfunccod) values (5952, 16) on conflict do nothing",
              "insert into pro (procod, prodes) values (5961, 'ARRUELA EX'), (5962, 'REBITE EX') "
              "on conflict do nothing",
              "insert into tc (tccod, tcdes) values (5980, 'BOLETO') on conflict do nothing",
              "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA'), ('EF', 'ENTRADA "
              "FISCAL'), ('DC', 'DEVOLUCAO') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
              "opnfcped, opnfcpr, opnfcv, opnftipoemissaonf, opnf_nao_mov_est, opnfesp, "
              "opnfbloqest) values (5970, 'COMPRA EX', 'E', 'CO', 'GC', 'A', 'N', 'S', 'S', 'T', "
              "'N', 'NF', 'N') on conflict do nothing",
              "insert into lote (lotecod, loteprocod, lotedes) values (5991, 5961, 'L1'), (5992, "
              "5961, 'L2') on conflict do nothing",
              "insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_penalidade, "
              "tdvnf_trataavaria) values (5981, 'ERRO DE PEDIDO EX', 0, 'N') on conflict do "
              "nothing",
              "create sequence if not exists seq_cpr5001"})
            ExecutaSQL(QString::fromLatin1(sql));
        for (const auto &[produto, mult] : {std::pair{Produto1, 12}, {Produto2, 1}})
            embalagens_[produto] =
                RetornaValorSQL(QStringLiteral("insert into uve_base (uveprocod, uvetipo, uvedes, "
                                               "uveun, uvemult, uvedispven, uvedispentr) values "
                                               "(:0, 'P', 'CX', 'CX', :1, 'S', 'S') returning "
                                               "uvecod"),
                                VarArrayOf({produto, mult}))
                    .AsInteger();
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasRecebimento();
        Sessao.CodigoUsuario = Usuario;
        Limpa();
        for (const char *sql :
             {"insert into est (estempparcod, estprocod, estqtde, estqtdebloq, estqtdecont, "
              "estqtdecompra, estcustocompra, estcustoreal) values (5001, 5961, 10, 0, 0, 0, 8, "
              "7), (5001, 5962, 0, 0, 0, 0, 0, 0)",
              "update conf set confusaratualizentrada = 'S', confdifcustoentrada = 1000, "
              "conf_critica_tfrete = 'N', confusaautorizacaocpag = 'N', confusaentradacega = "
              "'N' where confempparcod = 5001"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        if (FormNF && FormNF->QueryNF->State() != dsBrowse)
            FormNF->QueryNF->Cancel();
        delete FormNF.data();
        Limpa();
        ValidacaoTest::TearDown();
    }

    // The company's entries and what they wrote, and these products' stock.
    static void Limpa()
    {
        for (const char *sql :
             {"delete from docs where docsdocempparcod = 5001",
              "delete from cde where cdecprpgcprempparcod = 5001",
              "delete from doc where docempparcod = 5001",
              "delete from cprpg where cprpgcprempparcod = 5001",
              "delete from cpr where cprempparcod = 5001",
              "delete from nfe where nfenfempparcod = 5001",
              "delete from nfod where nfodnfempparcod = 5001",
              "delete from entrcega where entrceganfcod in (select nfcod from nf where "
              "nfempparcod = 5001)",
              "delete from nfisugpr where nfisugprnfcod in (select nfcod from nf where "
              "nfempparcod = 5001)",
              "delete from nfi where nfinfempparcod = 5001",
              "delete from nf where nfempparcod = 5001",
              "delete from estlotemv where estlotemvprocod = 5961",
              "delete from estlotependmv where estlotependmvprocod = 5961",
              "delete from estlote where estloteprocod = 5961",
              "delete from estmv where estmvempparcod = 5001 and estmvprocod in (5961, 5962)",
              "delete from estpendmv where estpendmvempparcod = 5001 and estpendmvprocod in "
              "(5961, 5962)",
              "delete from est where estempparcod = 5001 and estprocod in (5961, 5962)",
              "delete from tribentr where tribentrprocod in (5961, 5962)"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    static inline std::map<int, int> embalagens_;

    static TField &Nf(TFormNF *f, const char *c)
    {
        return f->QueryNF->FieldByName(QString::fromLatin1(c));
    }

    struct TItem
    {
        int produto;
        double qtde, mult, valor, icms = 0;
    };

    // Saves with "&Gravar" an entry of `operacao`, number `numero`, issued `dias` days ago,
    // with `itens` and one instalment of the total; returns its code.
    int Grava(int operacao, int numero, int dias, const std::vector<TItem> &itens,
              const std::function<void(TFormNF *)> &ajusta = {})
    {
        AcaoItemMenuClassico(QStringLiteral("confnf"))();
        TFormNF *f = FormNF.data();
        f->show();
        f->tbNovo->Click();
        Nf(f, "nfopnfcod").SetAsInteger(operacao);
        f->ConfiguraTelaOperacao();
        Nf(f, "nfparcod").SetAsInteger(Fornecedor);
        Nf(f, "nfnum").SetAsInteger(numero);
        Nf(f, "nfserie").SetAsString(QStringLiteral("1"));
        const QDateTime emissao = DataHoraServidor().addDays(-dias);
        Nf(f, "nfdtemi").SetAsDateTime(emissao);
        Nf(f, "nfdtsai").SetAsDateTime(emissao);
        Nf(f, "nftipofrete").SetAsString(QStringLiteral("C"));
        f->cbModelo->SetItemIndex(1);
        f->EditContaCod->SetText(QStringLiteral("0"));
        f->EditCentroCustoCod->SetText(QStringLiteral("0"));
        for (const char *c :
             {"nfvl", "nfvlpro", "nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlfrete",
              "nfvlseguro", "nfvldesc", "nfvloutrasdesp", "nfvlipi", "nfvlisento"})
            Nf(f, c).SetAsFloat(0);
        double total = 0;
        for (const TItem &i : itens) {
            f->QueryNFI->Append();
            auto c = [f](const char *n) -> TField & {
                return f->QueryNFI->FieldByName(QString::fromLatin1(n));
            };
            c("nfiprocod").SetAsInteger(i.produto);
            c("nfiuvecod").SetAsInteger(embalagens_[i.produto]);
            c("nfiuvemult").SetAsFloat(i.mult);
            c("nfiqtde").SetAsFloat(i.qtde);
            c("nfivl").SetAsFloat(i.valor);
            c("nfivlunit").SetAsFloat(i.valor / i.qtde);
            c("nfivlicms").SetAsFloat(i.icms);
            c("nfialiqicms").SetAsFloat(i.icms > 0 ? 12 : 0);
            c("nfibcicms").SetAsFloat(i.icms > 0 ? i.valor : 0);
            f->QueryNFI->Post();
            total += i.valor;
            // The header follows what the post left (the entry tax rule may set the ICMS).
            for (const auto &[cab, item] : {std::pair{"nfbcicms", "nfibcicms"},
                                            {"nfvlicms", "nfivlicms"},
                                            {"nfbcicmsst", "nfibcicmsst"},
                                            {"nfvlicmsst", "nfivlicmsst"}})
                Nf(f, cab).SetAsFloat(Nf(f, cab).AsFloat() + c(item).AsFloat());
        }
        Nf(f, "nfvlpro").SetAsFloat(total);
        Nf(f, "nfvl").SetAsFloat(total);
        f->EditCprpgCod->SetText(QStringLiteral("1"));
        f->EditTCCod->SetText(QString::number(Cobranca));
        f->EditCprpgValor->SetText(QString::number(total, 'f', 2).replace('.', ','));
        f->MkVenc->SetText(QStringLiteral("10/01/2035"));
        f->IncluiCondicoes();
        if (ajusta)
            ajusta(f);
        EsperaMensagem(QStringLiteral("Nota fiscal gravada com sucesso!"), MENS_INFORMACAO);
        f->tbGravar->Click();
        EXPECT_EQ(f->QueryNF->State(), dsBrowse);
        const int nfcod = Nf(f, "nfcod").AsInteger();
        EXPECT_GT(nfcod, 0);
        delete f;
        return nfcod;
    }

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

    static void Operacao(const char *tipo, const char *status, const char *naoMovimenta,
                         const char *geraConta = "S")
    {
        ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                                  "opnfsta, opnfsit, opnfcped, opnfcpr, opnfcv, "
                                  "opnftipoemissaonf, opnf_nao_mov_est, opnfesp, opnfbloqest, "
                                  "opnfnaovalidanfentrada) values (5979, 'VARIANTE EX', 'E', :0, "
                                  ":1, 'A', 'N', :2, 'N', 'T', :3, 'NF', 'N', 'S') on conflict "
                                  "(opnfcod) do update set opnftopnfcod = :0, opnfsta = :1, "
                                  "opnfcpr = :2, opnf_nao_mov_est = :3, opnfcped = 'N'"),
                   VarArrayOf({QString::fromLatin1(tipo), QString::fromLatin1(status),
                               QString::fromLatin1(geraConta), QString::fromLatin1(naoMovimenta)}));
    }
};

// Per operation: the stock the save moved goes back (a pending entry's blocked quantity too, an
// accounting status's accounting stock), an order-linked operation's quantity goes back on
// order; an operation that moves no stock reverses nothing. Every case loses its titles and
// documents and ends "EX".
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
}

// Lots moved out with their pending part, the blind check with its lines, the other documents
// with their titles, and a return's credit taken back.
TEST_F(FormNFExclusaoTest, LotesEntradaCegaOutrosDocumentosECredito)
{
    ExecutaSQL(QStringLiteral("update conf set confusaratualizentrada = 'N', confusaentradacega "
                              "= 'S' where confempparcod = 5001"));
    const int nfcod = Grava(Compra, 811, 1, {{Produto1, 2, 12, 240}}, [](TFormNF *f) {
        if (!f->QueryNFOD->Active())
            f->ReabreConsultaPorNota(f->QueryNFOD);
        f->QueryNFOD->Append();
        auto od = [f](const char *n) -> TField & {
            return f->QueryNFOD->FieldByName(QString::fromLatin1(n));
        };
        od("nfodopnfcod").SetAsInteger(Compra);
        od("nfodforparcod").SetAsInteger(Fornecedor);
        od("nfodnum").SetAsInteger(77);
        od("nfodserie").SetAsString(QStringLiteral("1"));
        od("nfoddemi").SetAsDateTime(DataHoraServidor().addDays(-1));
        od("nfoddvenc").SetAsDateTime(DataHoraServidor().addDays(30));
        od("nfodtccod").SetAsInteger(Cobranca);
        od("nfodvc").SetAsFloat(15);
        f->QueryNFOD->Post();
    });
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
