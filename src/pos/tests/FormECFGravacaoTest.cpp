// The coupon sale's save driven offscreen: the order, its lines, history, reservation and client
// written in one transaction; what no stock serves is cut or refused; a failing transaction
// leaves nothing written and the order pending on screen for another save. Then the closing: an
// approved sale finalised, billed and its invoice printed, the screen emptied.
#include "FormECFTestSupport.h"

#include "core/text/Valores.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Memo.h"
#include "sales/FaturamentoPVVarejo.h"
#include "testsupport/EstacoesConcorrentes.h"

namespace {

class FormECFGravacaoTest : public FormECFPedidoTest
{
protected:
    static void SetUpTestSuite()
    {
        FormECFPedidoTest::SetUpTestSuite();
        // The billing after the save: a CFOP for the products' tax group and the operations'
        // invoice layout with its number sequence.
        Executa({"insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'VENDA') on "
                 "conflict do nothing",
                 "update gt set gtcfopcod = 5102, gtcfopncontricms = 5102",
                 "insert into lay (laycod, laydes, laymodelo) values (71, 'NF', '55') on "
                 "conflict do nothing",
                 "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (1, 71, 100, "
                 "'1') on conflict do nothing",
                 "update eol set eollaycod = 71", "update conf set conf_usa_nfe = 'N'"});
    }

    void SetUp() override
    {
        FormECFPedidoTest::SetUp();
        // The save cuts a line to the stock still free.
        Executa({"create sequence if not exists seq_pv1", "delete from pvs",
                 "update cli set clibloqauto = 'N', cliultpvcod = null",
                 "update conf set conftravaprodutosemestoque = 'S', confimprascauto = 'N', "
                 "confimpmapauto = 'S', confimpbolauto = 'S'",
                 "update est set estgtcodecf = 1", "drop trigger if exists falha_pvs on pvs"});
        // The invoice print, recorded (or failing, with `falhaImpressao_`).
        Impressas().clear();
        falhaImpressao_ = false;
        TImpressoesVendas impressoes;
        impressoes.ImprimeNFBalcao = [this](const std::vector<TChaveNotaPV> &notas, int) {
            if (falhaImpressao_)
                throw Exception(QStringLiteral("impressora desligada"));
            for (const TChaveNotaPV &n : notas)
                Impressas() << n.Numero;
        };
        RegistrarImpressoesVendas(impressoes);
    }

    void TearDown() override
    {
        Executa({"drop trigger if exists falha_pvs on pvs"});
        LimpaImpressoesVendas();
        Sessao.EfetivarAutomatico = false;
        Sessao.EfetivacaoAutomaticaPermitida = true;
        FormECFPedidoTest::TearDown();
    }

    static QList<int> &Impressas()
    {
        static QList<int> notas;
        return notas;
    }

    // "&Gravar" clicked with the messages expected answered.
    static void Grava(TFormECF &tela, TScriptedDialogs &dialogs, const QStringList &mensagens)
    {
        for (const QString &m : mensagens)
            RespondeMensagemContendo(dialogs, m);
        tela.tbGravar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.LastShown().toStdString();
    }

    static QString Texto(const QString &sql, const Variant &params = Variant())
    {
        return RetornaValorSQL(sql, params).AsString();
    }
    static double Numero(const QString &sql, const Variant &params = Variant())
    {
        return RetornaValorSQL(sql, params).AsFloat();
    }
    static int UltimoPedido()
    {
        return RetornaValorSQL(QStringLiteral("select last_value from seq_pv1")).AsInteger();
    }
    // The order's periods in order, "status:text" with "*" for the one open.
    static QString Historico(int pvcod)
    {
        return Texto(QStringLiteral("select string_agg(pvspvsta || ':' || coalesce(pvsobs, '') || "
                                    "case when pvsdhf is null then '*' else '' end, '|' order by "
                                    "pvscod) from pvs where pvspvcod = :0"),
                     pvcod);
    }
    static QString Notas(int pvcod)
    {
        return Texto(QStringLiteral("select coalesce(string_agg(distinct nfinfnum || ':' || "
                                    "nfsta, ','), '') from nfi join nf on nfnum = nfinfnum and "
                                    "nfserie = nfinfserie and nfparcod = nfinfparcod and "
                                    "nfempparcod = nfinfempparcod where nfippcod = :0"),
                     pvcod);
    }

    // A sale saved whose billing was refused (a product without tax group): the order "AA" left
    // on screen, the product fixed afterwards.
    int PedidoAANaTela(TFormECF *&tela, TScriptedDialogs &dialogs)
    {
        tela = &NovoPedido();
        Lanca(*tela, QStringLiteral("102"), "3");
        Executa({"update est set estgtcode = 0, estgtcodi = 0 where estprocod = 102"});
        Grava(*tela, dialogs,
              {QStringLiteral("Pedido gravado com sucesso."),
               QStringLiteral("Problema no faturamento! Contate o suporte técnico.")});
        Executa({"update est set estgtcode = 1, estgtcodi = 1"});
        return UltimoPedido();
    }

    // The order moved to `status` by another screen or workstation, with its open period.
    static void PoeStatus(int pvcod, const char *status, const char *texto)
    {
        ExecutaSQL(QStringLiteral("update pvs set pvsdhf = now() where pvspvcod = :0"), pvcod);
        ExecutaSQL(QStringLiteral("update pv set pvsta = :0 where pvcod = :1"),
                   VarArrayOf({QString::fromLatin1(status), pvcod}));
        ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, "
                                  "pvspvsta, pvsdhi, pvsobs) values (1, :0, 30, :1, now(), :2)"),
                   VarArrayOf({pvcod, QString::fromLatin1(status), QString::fromUtf8(texto)}));
    }

    bool falhaImpressao_ = false;
};

} // namespace

// Saved as typed: the order "AA" with its "AA" period, the served quantities and value, the
// reservation of every line, the client's automatic block and last order; then closed at once:
// finalised ("FN" period), billed with only the served quantities, the invoice printed and the
// screen emptied. Stock short of a line cuts it (the report with "Valor Atendido : "); no stock
// at all refuses the order ("RE" with its period and text, nothing reserved, not billed, the
// order left on screen).
TEST_F(FormECFGravacaoTest, GravaAtendeECorta)
{
    struct Caso
    {
        const char *nome;
        double estoque102; // free stock of product 102 (packaging of 1 unit)
        double atendida102;
        QStringList mensagens;
        bool cortes;
    };
    const Caso casos[] = {
        {"inteiro", 120, 3, {QStringLiteral("Pedido gravado com sucesso.")}, false},
        {"cortado", 2, 2, {}, true},
        {"recusado", 0, 0, {QStringLiteral("Nenhum item foi atendido. Pedido recusado.")}, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TScriptedDialogs dialogs;
        Impressas().clear();
        Executa({"update est set estqtderes = 0, estqtde = 120 where estprocod = 102"});
        TFormECF &tela = NovoPedido();
        Lanca(tela, QStringLiteral("102"), "3");
        ASSERT_EQ(tela.QueryPVI->RecordCount(), 1);
        const double total = Campo(*tela.QueryPV, "pvvt");
        // Another counter takes the stock after the line was typed.
        ExecutaSQL(QStringLiteral("update est set estqtderes = estqtde - :0 where estprocod = 102"),
                   c.estoque102);
        const double reservado =
            Numero(QStringLiteral("select estqtderes from est where estprocod = 102"));
        Grava(tela, dialogs, c.mensagens);
        ASSERT_FALSE(tela.Editando());
        const int pvcod = UltimoPedido();
        const bool faturado = c.atendida102 > 0;
        EXPECT_EQ(Texto(QStringLiteral("select trim(pvsta) from pv where pvcod = :0"), pvcod) ==
                      QLatin1String("RE"),
                  !faturado);
        EXPECT_EQ(Historico(pvcod),
                  faturado ? QStringLiteral("AA:Pedido Aceito e Aprovado|FN:Pedido Finalizado|FT:"
                                            "Pedido Faturado pelo sistema.*")
                           : QStringLiteral("RE:Pedido Recusado*"));
        EXPECT_DOUBLE_EQ(
            Numero(QStringLiteral("select pviqtdeate from pvi where pvipvcod = :0"), pvcod),
            c.atendida102);
        EXPECT_NEAR(Numero(QStringLiteral("select pvvtate from pv where pvcod = :0"), pvcod),
                    ArredondaDuasCasas(total * c.atendida102 / 3), 0.01);
        EXPECT_EQ(Texto(QStringLiteral("select clibloqauto || '/' || cliultpvcod from cli where "
                                       "cliparcod = 20")),
                  QStringLiteral("S/") + QString::number(pvcod));
        EXPECT_EQ(tela.MemoCortes->isVisibleTo(&tela), c.cortes);
        if (c.cortes) {
            const QString memo = tela.MemoCortes->Text();
            EXPECT_TRUE(memo.contains(QStringLiteral("Valor Atendido : "))) << memo.toStdString();
            EXPECT_EQ(memo.contains(QStringLiteral("Pedido Recusado.")), !faturado)
                << memo.toStdString();
        }
        if (faturado) {
            // The served units billed, their reservation gone with them; the invoice printed
            // and the screen emptied for the next sale.
            const QString notas = Notas(pvcod);
            ASSERT_FALSE(notas.isEmpty());
            EXPECT_EQ(Impressas().size(), 1);
            EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select sum(nfiqtde) from nfi where nfippcod "
                                                   "= :0"),
                                    pvcod),
                             c.atendida102);
            EXPECT_TRUE(tela.QueryPV->IsEmpty());
            EXPECT_TRUE(tela.EditLimDispDes->Text().isEmpty());
        } else {
            EXPECT_TRUE(Notas(pvcod).isEmpty());
            EXPECT_TRUE(Impressas().isEmpty());
            EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), pvcod);
            EXPECT_DOUBLE_EQ(
                Numero(QStringLiteral("select estqtderes from est where estprocod = 102")),
                reservado);
        }
        delete FormECF.data();
    }
}

// A failure inside the saving transaction rolls everything back: its message is shown, nothing
// of the order, its history, reservation or client is written, and the order stays on screen
// with its lines for another "&Gravar", which then saves and bills it once.
TEST_F(FormECFGravacaoTest, FalhaNaTransacaoDeixaPedidoPendente)
{
    TScriptedDialogs dialogs;
    Executa({"create or replace function falha_pvs() returns trigger language plpgsql as $$ "
             "begin raise exception 'falha forcada do historico'; end $$",
             "create trigger falha_pvs before insert on pvs for each row execute function "
             "falha_pvs()"});
    TFormECF &tela = NovoPedido();
    Lanca(tela, QStringLiteral("102"), "3");
    Lanca(tela, QStringLiteral("101"), "2");
    const int pedidosAntes = RetornaValorSQL(QStringLiteral("select count(*) from pv")).AsInteger();
    Grava(tela, dialogs, {QStringLiteral("falha forcada do historico")});
    EXPECT_TRUE(tela.Editando());
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 2);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pv")).AsInteger(), pedidosAntes);
    EXPECT_DOUBLE_EQ(
        RetornaValorSQL(QStringLiteral("select coalesce(sum(estqtderes), 0) from est")).AsFloat(),
        0);
    EXPECT_EQ(Texto(QStringLiteral("select clibloqauto from cli where cliparcod = 20")),
              QStringLiteral("N"));

    Executa({"drop trigger falha_pvs on pvs"});
    Grava(tela, dialogs, {QStringLiteral("Pedido gravado com sucesso.")});
    EXPECT_FALSE(tela.Editando());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pv")).AsInteger(),
              pedidosAntes + 1);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pvi")).AsInteger(), 2);
    // Saved once with its 5 units served, and billed once.
    const int pvcod = UltimoPedido();
    EXPECT_DOUBLE_EQ(
        Numero(QStringLiteral("select sum(pviqtdeate) from pvi where pvipvcod = :0"), pvcod), 5);
    EXPECT_DOUBLE_EQ(
        Numero(QStringLiteral("select sum(nfiqtde) from nfi where nfippcod = :0"), pvcod), 5);
    EXPECT_EQ(Impressas().size(), 1);
}

// The closing of an approved sale, by what goes wrong: a billing refused (a product without tax
// group) shows the billing's own message and leaves the order "AA" with both periods, on screen;
// altered then (no new "AA" period) and saved again it is billed. A failing print keeps the
// invoice, empties the screen and tells the reprint text with the printer's error. An operation
// "G" with the automatic draft marks the invoice printed ('IM') and prints nothing; the company
// that effectivates at once gets the invoice's instalments effectivated by the billing (the
// switch left on). Never the automatic map, bank slips or draft of the counter screen.
TEST_F(FormECFGravacaoTest, FechamentoDaVenda)
{
    const QString opnfcpr =
        Texto(QStringLiteral("select coalesce(opnfcpr, 'N') from opnf where opnfcod = 65"));
    struct Caso
    {
        const char *nome;
        bool semGrupo, falhaImpressao, rascunhoAuto, efetiva;
        QStringList mensagens;
        const char *nfsta; // "" not billed
        int impressas;
    };
    const Caso casos[] = {
        {"faturamento recusado",
         true,
         false,
         false,
         false,
         {QStringLiteral("Pedido gravado com sucesso."),
          QStringLiteral("Problema no faturamento! Contate o suporte técnico.")},
         "",
         0},
        {"impressão falha",
         false,
         true,
         false,
         false,
         {QStringLiteral("Pedido gravado com sucesso."),
          TextoErroImpressaoNF + QStringLiteral("\r\nimpressora desligada")},
         "FT",
         0},
        {"G com rascunho automático",
         false,
         false,
         true,
         false,
         {QStringLiteral("Pedido gravado com sucesso.")},
         "IM",
         0},
        {"efetivação imediata",
         false,
         false,
         false,
         true,
         {QStringLiteral("Pedido gravado com sucesso.")},
         "FT",
         1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TScriptedDialogs dialogs;
        Impressas().clear();
        falhaImpressao_ = c.falhaImpressao;
        Sessao.EfetivarAutomatico = c.efetiva;
        ExecutaSQL(QStringLiteral("update conf set confimprascauto = :0"),
                   QString::fromLatin1(c.rascunhoAuto ? "S" : "N"));
        ExecutaSQL(QStringLiteral("update opnf set opnfcpr = :0 where opnfcod = 65"),
                   c.efetiva ? QStringLiteral("S") : opnfcpr);
        Executa({"create sequence if not exists seq_cpr1",
                 "update est set estgtcode = 1, estgtcodi = 1, estqtderes = 0"});
        TFormECF &tela = NovoPedido();
        Lanca(tela, QStringLiteral("102"), "3");
        if (c.semGrupo)
            Executa({"update est set estgtcode = 0, estgtcodi = 0 where estprocod = 102"});
        Grava(tela, dialogs, c.mensagens);
        ASSERT_FALSE(tela.Editando());
        const int pvcod = UltimoPedido();
        EXPECT_TRUE(Sessao.EfetivacaoAutomaticaPermitida);
        const QString notas = Notas(pvcod);
        EXPECT_EQ(notas.section(QLatin1Char(':'), 1), QString::fromLatin1(c.nfsta));
        EXPECT_EQ(Impressas().size(), c.impressas);
        if (*c.nfsta) {
            EXPECT_TRUE(tela.QueryPV->IsEmpty());
            EXPECT_EQ(Texto(QStringLiteral("select coalesce(string_agg(distinct cprpgsta, ','), "
                                           "'') from cprpg join cpr on cprempparcod = "
                                           "cprpgcprempparcod and cprcod = cprpgcprcod where "
                                           "cprdocnum = :0"),
                            notas.section(QLatin1Char(':'), 0, 0).toInt()),
                      c.efetiva ? QStringLiteral("E") : QString());
        } else {
            // Back in "AA" with both periods, still on screen.
            EXPECT_EQ(Historico(pvcod),
                      QStringLiteral("AA:Pedido Aceito e Aprovado|FN:Pedido Finalizado|AA:Pedido "
                                     "retornado AA devido a um erro no faturamento*"));
            EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), pvcod);
            EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvsta")).AsString().trimmed(),
                      QStringLiteral("AA"));
            // Altered and saved again once the product is fixed: billed, no new "AA" period.
            Executa({"update est set estgtcode = 1, estgtcodi = 1"});
            tela.tbAlterar->Click();
            ASSERT_TRUE(tela.Editando());
            Grava(tela, dialogs, {QStringLiteral("Pedido gravado com sucesso.")});
            EXPECT_EQ(Notas(pvcod).section(QLatin1Char(':'), 1), QStringLiteral("FT"));
            EXPECT_EQ(Historico(pvcod),
                      QStringLiteral("AA:Pedido Aceito e Aprovado|FN:Pedido Finalizado|AA:Pedido "
                                     "retornado AA devido a um erro no faturamento|FN:Pedido "
                                     "Finalizado|FT:Pedido Faturado pelo sistema.*"));
            EXPECT_DOUBLE_EQ(
                Numero(QStringLiteral("select sum(nfiqtde) from nfi where nfippcod = :0"), pvcod),
                3);
        }
        delete FormECF.data();
    }
    ExecutaSQL(QStringLiteral("update opnf set opnfcpr = :0 where opnfcod = 65"), opnfcpr);
}

// The checks before the save, on a new sale: a programming date before today is refused and
// today's accepted; with a boleto collection type the served value must reach the client's
// boleto charges times the plan's instalments (refused below, on the collection type, accepted at
// the minimum); an operation of status "C" serves every line in full whatever the stock and
// reserves nothing. A refusal writes nothing and leaves the order in edit.
TEST_F(FormECFGravacaoTest, ChecagensDaGravacao)
{
    const QString tctdoc = Texto(QStringLiteral("select tctdoc from tc where tccod = 1"));
    struct Caso
    {
        const char *nome;
        int diasProgramacao;
        double despesaBoleto; // clidespbol as a share of the sale (0: not a boleto)
        bool operacaoC;
        QString recusa; // empty: saved
    };
    const QString data = QStringLiteral(
        "A data de programação de um pedido deve ser igual ou posterior à data de hoje.");
    const QString boleto =
        QStringLiteral("O valor atendido neste pedido é insuficiente para pagamento boleto.");
    const Caso casos[] = {
        {"programação ontem", -1, 0, false, data},
        {"programação hoje", 0, 0, false, QString()},
        {"boleto abaixo do mínimo", 0, 1.01, false, boleto},
        {"boleto no mínimo", 0, 1, false, QString()},
        {"operação C", 0, 0, true, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TScriptedDialogs dialogs;
        Executa({"update est set estqtderes = 0, estqtde = 120 where estprocod = 102",
                 "update cli set clibloqauto = 'N'"});
        ExecutaSQL(QStringLiteral("update tc set tctdoc = :0 where tccod = 1"),
                   c.despesaBoleto > 0 ? QStringLiteral("BO") : tctdoc);
        ExecutaSQL(QStringLiteral("update opnf set opnfsta = :0 where opnfcod = 65"),
                   QString::fromLatin1(c.operacaoC ? "C" : "G"));
        TFormECF &tela = NovoPedido();
        Lanca(tela, QStringLiteral("102"), "3");
        const double total = Campo(*tela.QueryPV, "pvvt");
        // Only one unit free: a reserving operation would cut the line to it.
        ExecutaSQL(QStringLiteral("update cli set clidespbol = :0 where cliparcod = 20"),
                   ArredondaDuasCasas(total / 3 * c.despesaBoleto));
        Executa({"update est set estqtderes = estqtde - 1 where estprocod = 102"});
        tela.QueryPV->FieldByName(QStringLiteral("pvdprog"))
            .SetAsDateTime(QDateTime(QDate::currentDate().addDays(c.diasProgramacao), QTime()));
        const int pedidos = RetornaValorSQL(QStringLiteral("select count(*) from pv")).AsInteger();
        if (!c.recusa.isEmpty()) {
            Grava(tela, dialogs, {c.recusa});
            EXPECT_TRUE(tela.Editando());
            EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pv")).AsInteger(),
                      pedidos);
            if (c.despesaBoleto > 0) {
                EXPECT_EQ(tela.ActiveControl(), tela.DBEdit6);
            }
        } else {
            if (c.operacaoC)
                Executa({"update est set estgtcode = 0, estgtcodi = 0 where estprocod = 102"});
            Grava(tela, dialogs,
                  c.operacaoC ? QStringList{QStringLiteral("Pedido gravado com sucesso."),
                                            QStringLiteral("Problema no faturamento")}
                              : QStringList{});
            EXPECT_FALSE(tela.Editando());
            const int pvcod = UltimoPedido();
            EXPECT_DOUBLE_EQ(
                Numero(QStringLiteral("select pviqtdeate from pvi where pvipvcod = :0"), pvcod),
                c.operacaoC ? 3 : 1);
            if (c.operacaoC) {
                // Left unbilled (below) so its reservation shows: nothing reserved, the stock
                // row as the other counter left it.
                EXPECT_EQ(Texto(QStringLiteral("select estqtde - estqtderes from est where "
                                               "estprocod = 102")),
                          QStringLiteral("1"));
                Executa({"update est set estgtcode = 1, estgtcodi = 1"});
            } else {
                EXPECT_EQ(Impressas().size(), 1);
            }
        }
        delete FormECF.data();
        Impressas().clear();
    }
    ExecutaSQL(QStringLiteral("update tc set tctdoc = :0 where tccod = 1"), tctdoc);
    Executa({"update opnf set opnfsta = 'G' where opnfcod = 65",
             "update cli set clidespbol = 0 where cliparcod = 20"});
}

// Altering a saved order: one still "AA" writes no new period before its closing; one that was a
// pending budget ("AP") has its "AP" period closed and gets its "AA" one; one that another
// workstation finalised meanwhile is refused under the save's locks, nothing written, and stays
// in edit until given up. The in-use mark taken by "&Alterar" goes with the save or the cancel.
TEST_F(FormECFGravacaoTest, AlteracaoDePedidoGravado)
{
    const QString retorno = QStringLiteral("AA:Pedido Aceito e Aprovado|FN:Pedido Finalizado|AA:"
                                           "Pedido retornado AA devido a um erro no faturamento");
    const QString faturado = QStringLiteral("|FN:Pedido Finalizado|FT:Pedido Faturado pelo "
                                            "sistema.*");
    struct Caso
    {
        const char *nome;
        const char *antes; // the status another screen left
        bool finalizadoDuranteAlteracao;
        QString historico;
    };
    const Caso casos[] = {
        {"AA", "AA", false, retorno + faturado},
        {"AP", "AP", false,
         retorno + QStringLiteral("|AP:Pedido Aceito e Pendente|AA:Pedido Aceito e Aprovado") +
             faturado},
        {"finalizado por outra estação", "AA", true, retorno + QStringLiteral("|FN:*")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TScriptedDialogs dialogs;
        Executa({"update est set estqtderes = 0, estqtde = 120 where estprocod = 102",
                 "update cli set clibloqauto = 'N'"});
        TFormECF *tela = nullptr;
        const int pvcod = PedidoAANaTela(tela, dialogs);
        if (QLatin1String(c.antes) == QLatin1String("AP")) {
            PoeStatus(pvcod, "AP", "Pedido Aceito e Pendente");
            tela->AbrePedido(pvcod, 1);
        }
        tela->tbAlterar->Click();
        ASSERT_TRUE(tela->Editando());
        if (c.finalizadoDuranteAlteracao) {
            PoeStatus(pvcod, "FN", "");
            Grava(*tela, dialogs,
                  {QStringLiteral("Este pedido não mais está disponível para alteração.")});
            EXPECT_EQ(Texto(QStringLiteral("select trim(pvsta) from pv where pvcod = :0"), pvcod),
                      QStringLiteral("FN"));
            EXPECT_TRUE(Notas(pvcod).isEmpty());
            // Still in edit with its mark; given up, the mark is released.
            ASSERT_TRUE(tela->Editando());
            EXPECT_EQ(Marca(pvcod), Usuario);
            tela->QueryPV->Cancel();
            EXPECT_EQ(Marca(pvcod), 0);
        } else {
            Grava(*tela, dialogs, {QStringLiteral("Pedido gravado com sucesso.")});
            EXPECT_EQ(Notas(pvcod).section(QLatin1Char(':'), 1), QStringLiteral("FT"));
            EXPECT_EQ(Marca(pvcod), 0);
        }
        EXPECT_EQ(Historico(pvcod), c.historico);
        delete FormECF.data();
    }
}

namespace {

constexpr int BarreiraCupom = 7278;

// One workstation of the two-station coupon test, run by it as a child process of this program on
// its database: a new sale of ORVALEK_ESTACAO_QTDE units of product 102 typed, then, at the
// barrier's release, saved (and closed); prints "RESULTADO:" with the cut report when shown and
// the messages.
class FormECFEstacao : public FormECFPedidoTest
{
protected:
    static void SetUpTestSuite() {}
    void SetUp() override {}
    void TearDown() override {}
};

TEST_F(FormECFEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    ConectaEstacaoVendas(banco);
    IniciaSessaoTelasVendas();
    RegistrarTelasPDV();
    IniciaModoBuscaProdutoPV();
    TImpressoesVendas impressoes;
    impressoes.ImprimeNFBalcao = [](const std::vector<TChaveNotaPV> &, int) {};
    RegistrarImpressoesVendas(impressoes);
    TScriptedDialogs dialogs;
    QStringList mensagens;
    for (int i = 0; i < 3; ++i)
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagens](TForm &mens) {
            mensagens << mens.DialogText().simplified();
            return mrOk;
        });
    TFormECF &tela = NovoPedido();
    Lanca(tela, QStringLiteral("102"), qgetenv("ORVALEK_ESTACAO_QTDE").constData());
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraCupom);
    tela.tbGravar->Click();
    QString resultado = tela.Editando() ? QStringLiteral("em edição") : QStringLiteral("gravou");
    if (tela.MemoCortes->isVisibleTo(&tela))
        resultado += QStringLiteral(",corte ") + tela.MemoCortes->Text().simplified();
    estacoes_teste::InformaResultado(resultado + QLatin1Char('|') +
                                     mensagens.join(QLatin1Char('|')));
    if (tela.Editando())
        tela.QueryPV->Cancel();
    delete FormECF.data();
}

} // namespace

// Two workstations (two processes, each with its own shared connection) saving coupon sales of 4
// units each for the last 5 in stock at the same moment: 5 served in all — one sale whole, the
// other cut to what was left under the stock lock and its cut shown —, both billed, nothing
// reserved beyond the stock.
TEST_F(FormECFGravacaoTest, DuasEstacoesUltimasUnidades)
{
    Executa({"update est set estqtde = 5, estqtderes = 0 where estprocod = 102",
             "update cli set clilim = 100000 where cliparcod = 20"});
    const int antes = UltimoPedido();
    const QMap<QString, QString> estacao{
        {QStringLiteral("ORVALEK_ESTACAO_QTDE"), QStringLiteral("4")}};
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("FormECFEstacao.Estacao"), BarreiraCupom, {estacao, estacao});
    ASSERT_EQ(resultados.size(), 2);
    QStringList desfechos;
    for (const QString &r : resultados) {
        EXPECT_TRUE(r.startsWith(QStringLiteral("gravou"))) << r.toStdString();
        desfechos << (r.contains(QStringLiteral("Pedido gravado com sucesso.")) ? "sucesso"
                      : r.contains(QStringLiteral("Valor Atendido : "))         ? "corte"
                                                                                : r);
    }
    desfechos.sort();
    EXPECT_EQ(desfechos, QStringList({"corte", "sucesso"}));
    const auto pedidos = AbreConsultaSQL(
        QStringLiteral("select pvcod, (select sum(pviqtdeate) from pvi where pvipvcod = pvcod), "
                       "(select coalesce(sum(nfiqtde), 0) from nfi where nfippcod = pvcod) from "
                       "pv where pvcod > :0 order by 2"),
        antes);
    QList<double> atendidas, faturadas;
    for (pedidos->First(); !pedidos->Eof(); pedidos->Next()) {
        atendidas << pedidos->Fields(1).AsFloat();
        faturadas << pedidos->Fields(2).AsFloat();
    }
    EXPECT_EQ(atendidas, QList<double>({1, 4}));
    EXPECT_EQ(faturadas, QList<double>({1, 4}));
    EXPECT_EQ(Texto(QStringLiteral("select estqtde || '/' || estqtderes from est where estprocod "
                                   "= 102")),
              QStringLiteral("0/0"));
}
