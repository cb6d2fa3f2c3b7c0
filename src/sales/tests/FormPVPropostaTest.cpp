// "Importar Proposta" on the desk order, offscreen against PostgreSQL with the sales fixture: the
// listing of the client's approved proposals, the refusals that stop the import, the lines added
// through the item line, and one proposal for one live order even when two workstations race.
#include "FormPVTestSupport.h"

#include "core/listings/FormL.h"

#include <QPainter>
#include <QThread>
#include <libpq-fe.h>

#include <memory>

namespace {

using Fx = TFixtureVendas;

constexpr int Fornecedor = 40;
constexpr int ClienteRJ = 21; // delivered in RJ, book of SP
constexpr int ClienteSemProposta = 22;
constexpr int ProdutoDoisP = 160;            // two packagings of type "P": 1601 and 1602
constexpr int ProdutoSemEstoque = 161;       // no stock row in company 1
constexpr int ProdutoSemPrecoProposta = 162; // priced 0 in the book
constexpr int Proposta = 501;
constexpr int PropostaRJ = 502; // 503, of the fixture's client, is deleted ("EX")

class FormPVPropostaTest : public TelaPVTest
{
protected:
    static void SetUpTestSuite()
    {
        ConectaBancoVendas();
        Fx fixture(dbvux());
        fixture.Monta();
        for (const auto &[codigo, descricao] :
             {std::pair<int, const char *>{ProdutoDoisP, "AZEITE 500ML"},
              std::pair<int, const char *>{ProdutoSemEstoque, "VINAGRE 750ML"},
              std::pair<int, const char *>{ProdutoSemPrecoProposta, "ATUM 170G"}})
            fixture.Produto({codigo,
                             QString::fromLatin1(descricao),
                             QStringLiteral("R%1").arg(codigo),
                             QStringLiteral("15079011"),
                             codigo == ProdutoSemPrecoProposta ? 0.0 : 12.0,
                             0,
                             0,
                             100,
                             0,
                             {{codigo * 10 + 1, QStringLiteral("UNIDADE"), 1, 0, QString()},
                              {codigo * 10 + 2, QStringLiteral("CAIXA 6"), 6, 0, QString()}}});
        Executa({
            "update uve_base set uvetipo = 'P' where uvecod = 1602",
            "delete from est where estprocod = 161",
            "insert into tribpro (tribproprocod, tribproregtribcod, tribprouforig, tribproufdest, "
            "tribprogtcod) values (160, 1, 'SP', 'SP', 2)",
            "update cli set climuncodent = 3550308",
            "insert into par (parcod, pardes, parfan, parsit, parmuncod) values "
            "(21, 'CLIENTE RIO', 'RIO', 'A', 3304557), (22, 'CLIENTE NOVO', 'NOVO', 'A', 3550308), "
            "(40, 'IMPORTADORA ATLANTICO LTDA', 'ATLANTICO', 'A', 3550308), "
            "(30, 'VENDEDORA ANA', 'ANA', 'A', 3550308)",
            "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, climuncodent, clibloq) "
            "values (21, 1, 1, 10, 3304557, 'N'), (22, 1, 1, 10, 3550308, 'N')",
            "insert into usu (usulogin, ususenha, usufunparcod) values ('ANA', md5('1'), 30)",
            "insert into usuemp values (30, 1)",
            "insert into priv (privusulogin, priva, privi, prive, privmenuform) values ('ANA', "
            "'S', 'S', 'S', 'formpvtl')",
            "insert into conf (confempparcod, confpvobsprop) values (1, 'PEDIDO DE IMPORTACAO: "
            "CONFERIR O DESEMBARACO')",
            "insert into pi (picod, picadusuparcod, picadhorario, piempparcod, piparcod, "
            "picliparcod, pista, pinum, pivl, piobs) values "
            "(501, 30, '2025-03-10 09:00', 1, 40, 20, 'AA', 'COT-77', 1250.40, 'ENTREGA NO "
            "PORTO DE SANTOS'), "
            "(502, 30, '2025-03-11 10:00', 1, 40, 21, 'AA', 'COT-78', 300, 'RIO'), "
            "(503, 30, '2025-03-12 11:00', 1, 40, 20, 'EX', 'COT-79', 10, 'EXCLUIDA')",
            "insert into pii (piipicod, piipiempparcod, piiseq, piiprocod, piiuvecod, piiqtde, "
            "piivl) values (501, 1, 1, 100, 1001, 2.5, 99), (501, 1, 2, 102, 1021, 3, 99), "
            "(501, 1, 3, 162, 1621, 2, 99), (501, 1, 4, 160, 1602, 4, 99), "
            "(501, 1, 5, 161, 1611, 1, 99), "
            "(502, 1, 1, 100, 1001, 1, 99)",
        });
    }

    static void Executa(std::initializer_list<const char *> comandos)
    {
        for (const char *sql : comandos)
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        TelaPVTest::SetUp();
        Executa({"delete from descpv", "delete from pvi", "delete from pvplpg", "delete from pv"});
    }

    // A new order of the fixture's seller and plan for the client, its header written, on the
    // header page.
    static TFormPV &NovoPedido(int cliente = Fx::Cliente)
    {
        TFormPV &tela = NovoPedidoFixture(cliente);
        EXPECT_TRUE(tela.tbImportarProposta->Enabled());
        return tela;
    }

    // The screen closed, its orders no longer in typing (never offered back).
    static void Fecha()
    {
        ExecutaSQL(QStringLiteral("update pv set pvsit = 'APROVADO'"));
        FormPV->QueryPV->Close();
        delete FormPV.data();
    }

    static int Pedido(TFormPV &tela)
    {
        return tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    }

    // The listing answered: its codes checked, then the proposal chosen (0: closed). `durante`
    // runs while it is open.
    static void EscolhePropostas(TScriptedDialogs &dialogs, const QString &codigosListados,
                                 int escolhida, const std::function<void(TFormL &)> &durante = {})
    {
        dialogs.AnswerForm("TFormL", [=](TForm &form) -> TModalResult {
            auto &lista = dynamic_cast<TFormL &>(form);
            QStringList codigos;
            TQuery &q = *lista.QueryLoc;
            for (q.First(); !q.Eof(); q.Next())
                codigos << q.Fields(0).AsString();
            EXPECT_EQ(codigos.join(u' '), codigosListados);
            if (durante)
                durante(lista);
            if (escolhida <= 0)
                return mrCancel;
            EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), escolhida));
            lista.DBGridBDblClick(lista.DBGridB);
            return mrNone;
        });
    }

    static QString Linhas(int pvcod)
    {
        return Texto(QStringLiteral("select coalesce(string_agg(pviprocod||'/'||pviuvecod||':'||"
                                    "pviqtde||'x'||round(pvivlven,2), ' ' order by pviseq),'') "
                                    "from pvi where pvipvcod = :0"),
                     pvcod);
    }
};

} // namespace

// The client's approved proposals that no live order names, newest first; the chosen one gives
// the order its code (the fixed strip), the invoice observation and the company's order
// observation; each item becomes a line at the book's price: the quantity rounded half to even,
// the product of two "P" packagings once in the first by code, the product without stock in the
// company left out, the one without a price refused with its message. The proposal is no longer
// offered while the order lives, and again once it is deleted.
TEST_F(FormPVPropostaTest, ImportaPropostaAprovada)
{
    TFormPV &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    {
        TScriptedDialogs dialogs;
        EscolhePropostas(dialogs, QStringLiteral("501"), Proposta, [&](TFormL &lista) {
            EXPECT_EQ(lista.QueryLoc->FieldByName(QStringLiteral("fantasia")).AsString(),
                      QStringLiteral("ATLANTICO"));
            // The listing over the order screen.
            tela.show();
            lista.show();
            QPixmap imagem = tela.grab();
            QPainter pintor(&imagem);
            const QPixmap dialogo = lista.grab();
            pintor.drawPixmap((imagem.width() - dialogo.width()) / 2,
                              (imagem.height() - dialogo.height()) / 3, dialogo);
            pintor.end();
            imagem.save(QDir(QCoreApplication::applicationDirPath())
                            .filePath(QStringLiteral("FormPV_importar_proposta.png")));
        });
        // The item without a price says so and the import goes on.
        RespondeMensagemContendo(dialogs, QStringLiteral("Produto sem valor de venda."));
        tela.tbImportarProposta->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    EXPECT_TRUE(tela.Editando());
    EXPECT_EQ(tela.DBEditProposta->Text(), QStringLiteral("501"));
    EXPECT_EQ(tela.MemoObsNF->Text(), QStringLiteral("ENTREGA NO PORTO DE SANTOS"));
    EXPECT_EQ(tela.MemoObsPed->Text(),
              QStringLiteral("PEDIDO DE IMPORTACAO: CONFERIR O DESEMBARACO"));
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("100/1001:2x20.00 102/1021:3x7.90 160/1601:4x12.00"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pviuvedes||'/'||pviuveun, ' ' order by "
                                   "pviseq) from pvi where pvipvcod = :0"),
                    pvcod),
              QStringLiteral("UNIDADE/UN UNIDADE/UN UNIDADE/UN"));
    EXPECT_EQ(Texto(QStringLiteral("select pvpropcod from pv where pvcod = :0"), pvcod),
              QStringLiteral("501"));
    EXPECT_EQ(tela.EditQtdeItens->Text(), QStringLiteral("3"));
    SalvaImagem(tela, QStringLiteral("FormPV_proposta_importada.png"));

    // A second new order of the client finds nothing to import while the first lives.
    Fecha();
    {
        TFormPV &outra = NovoPedido();
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Listagem vazia!"));
        outra.tbImportarProposta->Click();
        EXPECT_FALSE(outra.Editando());
        Fecha();
    }
    ExecutaSQL(QStringLiteral("update pv set pvsta = 'EX' where pvcod = :0"), pvcod);
    TFormPV &terceira = NovoPedido();
    TScriptedDialogs dialogs;
    EscolhePropostas(dialogs, QStringLiteral("501"), 0);
    terceira.tbImportarProposta->Click();
}

// Every stop before the items: its message (none for an empty or closed listing), nothing added,
// the order's header edit cancelled and the order as last written.
TEST_F(FormPVPropostaTest, RecusasCancelamAEdicao)
{
    struct Caso
    {
        const char *nome;
        int cliente;
        bool semVendedor;
        const char *listados; // nullptr: no listing
        int escolhida;
        const char *mensagem; // nullptr: none
    };
    const Caso casos[] = {
        {"sem propostas", ClienteSemProposta, false, nullptr, 0, "Listagem vazia!"},
        {"listagem fechada", Fx::Cliente, false, "501", 0, nullptr},
        {"livro de outro estado", ClienteRJ, false, "502", PropostaRJ,
         "UF Venda difere da UF Livro de Preço.\r\nUF Venda: RJ\r\nUF Livro: SP"},
        {"sem vendedor", Fx::Cliente, true, nullptr, 0, "Informe o Vendedor (RCA)."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TFormPV &tela = NovoPedido(c.cliente);
        const int pvcod = Pedido(tela);
        if (c.semVendedor)
            tela.QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).Clear();
        {
            TScriptedDialogs dialogs;
            if (c.listados)
                EscolhePropostas(dialogs, QString::fromLatin1(c.listados), c.escolhida);
            if (c.mensagem)
                RespondeMensagemContendo(dialogs, QString::fromUtf8(c.mensagem));
            tela.tbImportarProposta->Click();
            EXPECT_EQ(dialogs.PendingAnswers(), 0);
            EXPECT_EQ(dialogs.Records().size(), (c.listados ? 1 : 0) + (c.mensagem ? 1 : 0));
        }
        EXPECT_FALSE(tela.Editando());
        EXPECT_FALSE(tela.tbImportarProposta->Enabled());
        EXPECT_TRUE(tela.DBEditProposta->Text().isEmpty());
        EXPECT_TRUE(tela.MemoObsNF->Text().isEmpty());
        EXPECT_EQ(Linhas(pvcod), QString());
        EXPECT_EQ(Texto(QStringLiteral("select coalesce(pvpropcod, 0) || ' ' || pvrcaparcod from "
                                       "pv where pvcod = :0"),
                        pvcod),
                  QStringLiteral("0 10"));
        Fecha();
    }
}

// Another workstation names the proposal in its order while this one has the listing open: this
// import is refused with that order's code and writes nothing.
TEST_F(FormPVPropostaTest, PropostaImportadaPorOutraEstacao)
{
    TFormPV &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    int outroPedido = 0;
    {
        TScriptedDialogs dialogs;
        EscolhePropostas(dialogs, QStringLiteral("501"), Proposta, [&](TFormL &) {
            PGconn *outra = PQconnectdb(TestDatabase::ConnectionString().constData());
            ASSERT_EQ(PQstatus(outra), CONNECTION_OK);
            PGresult *r = PQexec(
                outra, "insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod, pvpropcod) values "
                       "(1, nextval('pv_pvcod_seq'), 'AA', 20, 501) returning pvcod");
            ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
            outroPedido = QByteArray(PQgetvalue(r, 0, 0)).toInt();
            PQclear(r);
            PQfinish(outra);
        });
        RespondeMensagemContendo(dialogs, QStringLiteral("Proposta já importada no pedido: "));
        tela.tbImportarProposta->Click();
        ASSERT_GT(outroPedido, 0);
        EXPECT_TRUE(dialogs.Records().last().Text.contains(
            QStringLiteral("Proposta já importada no pedido: %1").arg(outroPedido)))
            << dialogs.Records().last().Text.toStdString();
    }
    EXPECT_FALSE(tela.Editando());
    EXPECT_EQ(Linhas(pvcod), QString());
    EXPECT_EQ(
        Texto(QStringLiteral("select coalesce(pvpropcod, 0) from pv where pvcod = :0"), pvcod),
        QStringLiteral("0"));
}

// Two connections name one proposal in two orders at once: the second waits for the first's
// proposal lock and is refused once it commits; a deleted order frees the proposal, and bringing
// it back is refused while another order holds it.
TEST_F(FormPVPropostaTest, UmaPropostaParaUmPedidoVivo)
{
    const QByteArray conexao = TestDatabase::ConnectionString();
    PGconn *a = PQconnectdb(conexao.constData());
    PGconn *b = PQconnectdb(conexao.constData());
    ASSERT_EQ(PQstatus(a), CONNECTION_OK);
    ASSERT_EQ(PQstatus(b), CONNECTION_OK);
    auto executa = [](PGconn *c, const QByteArray &sql) {
        PGresult *r = PQexec(c, sql.constData());
        const QString erro =
            PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK
                ? QString()
                : QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        PQclear(r);
        return erro;
    };
    ASSERT_EQ(executa(a, "insert into pv (pvempparcod, pvcod, pvsta, pvcliparcod) values "
                         "(1, 9101, 'AA', 20), (1, 9102, 'AA', 20)"),
              QString());

    ASSERT_EQ(executa(a, "begin"), QString());
    ASSERT_EQ(executa(a, "update pv set pvpropcod = 501 where pvcod = 9101"), QString());
    ASSERT_EQ(PQsendQuery(b, "update pv set pvpropcod = 501 where pvcod = 9102"), 1);
    // B waits for A's lock on the proposal.
    QThread::msleep(300);
    ASSERT_EQ(PQconsumeInput(b), 1);
    EXPECT_EQ(PQisBusy(b), 1);
    ASSERT_EQ(executa(a, "commit"), QString());
    PGresult *r = PQgetResult(b);
    EXPECT_EQ(PQresultStatus(r), PGRES_FATAL_ERROR);
    EXPECT_EQ(QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)),
              QStringLiteral("Proposta já importada no pedido: 9101"));
    PQclear(r);
    while ((r = PQgetResult(b)))
        PQclear(r);

    EXPECT_EQ(executa(a, "update pv set pvsta = 'EX' where pvcod = 9101"), QString());
    EXPECT_EQ(executa(b, "update pv set pvpropcod = 501 where pvcod = 9102"), QString());
    EXPECT_EQ(executa(a, "update pv set pvsta = 'AA' where pvcod = 9101"),
              QStringLiteral("Proposta já importada no pedido: 9102"));
    PQfinish(a);
    PQfinish(b);
}
