/*
 * Exercises the sales order screen's header against a PostgreSQL database, from the choice of
 * client to plan, collection type and information pages. A case inserts its own rows, opens
 * TFormPV through the fixture, sets a dataset field and calls the handler that leaving the edit or
 * clicking would run. Dialogs raised inside that call take their answers from a TScriptedDialogs
 * filled beforehand, and results are read from the dataset, the edits and the tables. Reference
 * rows are added once for the suite, while SetUp removes the clients and restores the settings
 * that a previous case changed.
 */
#include "FormPVTestSupport.h"

#include "core/forms/PrivilegiosTela.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TCommandBatch.h"
#include "platform/ui/Label.h"
#include "sales/ExtratoDocumentos.h"
#include "sales/FormInfoGrupoCliente.h"
#include "sales/RegrasCabecalhoPV.h"
#include "sales/SQLLookupPV.h"

#include <QDate>

#include <functional>
#include <thread>
#include <typeindex>

namespace {

// A client of company 1 like the fixture's: locality 1 (book 1, São Paulo), seller 10, plan 1,
// collection type 1; each case changes what it tests.
struct TCliente
{
    // The case tables fill these members by position, so inserting or reordering one shifts the
    // values of the existing rows. The code has to lie between 101 and 199, the range SetUp
    // deletes, or the client would survive into the next case.
    int Codigo = 0;
    const char *Documento = "39053344705"; // a person
    const char *Bloqueado = "N";
    const char *ObsBloqueio = "";
    const char *BloqueioAuto = "N";
    const char *Negociacao = "N";
    // Goes only into the client's delivery municipality (climuncodent); the person's own
    // municipality stays 3550308. A case can therefore move the state of the sale to RJ without
    // touching anything else.
    int Municipio = TFixtureVendas::MunicipioSP;
    int Localidade = TFixtureVendas::Localidade;
    // When false no clitc row is written, although the client still names collection type 1 in
    // clitccod. That difference is what the "sem cobrança" refusal depends on.
    bool Cobranca = true;
    // Zero means no group: the insert turns it into null, so no cliente_grupo row with code 0 is
    // needed.
    int Grupo = 0;
};

class FormPVCabecalhoTest : public FormPVTestBase
{
protected:
    // These rows stay for the whole suite, so cases may rely on them but should not change them
    // without restoring them. Operation 1 is marked 'S' and operation 2 'N' in eol_vende_cpf,
    // which gives a person one operation and a company two. Plan 3 has three instalments as well
    // as doubled prices, and the boleto case counts on that number.
    static void SetUpTestSuite()
    {
        FormPVTestBase::SetUpTestSuite();
        for (const char *sql : {
                 "update cli set climuncodent = 3550308, clicalcdebcred = 'N' where cliparcod = "
                 "20",
                 "insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (1, 1, 'S')",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) "
                 "values (2, 'VENDA EMPRESAS', 'S', 'VE', 'G', 'A')",
                 "insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (1, 2, 'N')",
                 // A locality whose book belongs to the other company; a plan whose column
                 // doubles the prices.
                 "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (9, 'LIVRO DOIS', "
                 "'SP', 2)",
                 "insert into loc (loccod, locdes, locmuncod, locpraccod, locrotacod, loclpcod) "
                 "values (9002, 'OUTRA EMPRESA', 3550308, 1, 1, 9)",
                 "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, "
                 "plpgcol, plpgtipo, plpgpercfin, plpgdisp) values (3, 'DOBRO', '0', 3, 0, 5, "
                 "'P', 2, 'S')",
                 "insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) values (70, "
                 "'REDE NORTE', 'RN')",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // Rows that name a client go before the client, invoice items before invoices, and clients
    // before the sellers they point to; the shared par rows go last. The settings return to a
    // 30-day limit for overdue titles, no blocking of groups, no plan-change switch and no default
    // type or plan, so a case states just the settings it changes.
    void SetUp() override
    {
        FormPVTestBase::SetUp();
        for (const char *sql : {"delete from doc", "delete from clirca", "delete from cliplpg",
                                "delete from cliend", "delete from nfi", "delete from nf",
                                "delete from clitc where clitccliparcod between 101 and 199",
                                "delete from cli where cliparcod between 101 and 199",
                                "delete from rca where rcaparcod between 101 and 199",
                                "delete from par where parcod between 101 and 199",
                                "update conf set confdiasatraso = 30, confbloqgrupocliente = "
                                "'N', conf_altera_pp = 'N', conf_tc_pvvarejo = null, "
                                "conf_pp_pvvarejo = null",
                                "update rca set rca_tipo_comissao = null"})
            ExecutaSQL(QString::fromLatin1(sql));
        LookupConcluido = true;
        ListagemAberta = false;
    }

    // Writes the person first and then the client under the same code. The fixed values are used
    // by later expectations: term 60 keeps a 90-day plan out of the lookup, limit 1000 is shown as
    // 1.000,00, and the charge of 5 gives a boleto minimum of 15,00 on three instalments. Changing
    // one of them changes those cases.
    static void Cliente(const TCliente &c)
    {
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parfan, parcnpjcpf, parsit, "
                                  "parmuncod) values (:0, :1, :2, :3, 'A', 3550308)"),
                   VarArrayOf({c.Codigo, QStringLiteral("CLIENTE %1").arg(c.Codigo),
                               QStringLiteral("FANTASIA %1").arg(c.Codigo),
                               QString::fromLatin1(c.Documento)}));
        ExecutaSQL(
            QStringLiteral(
                "insert into cli (cliparcod, cliloccod, clircaparcod, cli_plano_pagamento, "
                "clitccod, clipz, clibloq, clibloqobs, clibloqauto, clinegociacao, climuncodent, "
                "cli_cg_codigo, cliobsnf, clilim, clidespbol) values (:0, :1, 10, 1, 1, 60, :2, "
                ":3, :4, :5, :6, nullif(:7, 0), 'ENTREGAR DE MANHA', 1000, 5)"),
            VarArrayOf({c.Codigo, c.Localidade, QString::fromLatin1(c.Bloqueado),
                        QString::fromUtf8(c.ObsBloqueio), QString::fromLatin1(c.BloqueioAuto),
                        QString::fromLatin1(c.Negociacao), c.Municipio, c.Grupo}));
        // The row takes sequence 1, so a case that adds a second collection type to the same
        // client uses sequence 2.
        if (c.Cobranca)
            ExecutaSQL(QStringLiteral("insert into clitc (clitccliparcod, clitctccod, clitcseq) "
                                      "values (:0, 1, 1)"),
                       c.Codigo);
    }

    // A title of the client, overdue by `dias`.
    static void Titulo(int cliente, int dias, int avalista = 0)
    {
        // A negative `dias` gives a title not yet due: -2 falls due in two days. The cast matters
        // because PostgreSQL would read a date minus an untyped value as date minus date, not as a
        // number of days. Each title is worth 100 for company 1, and a guarantor of 0 is stored as
        // null.
        ExecutaSQL(QStringLiteral("insert into doc (docempparcod, docdevparcod, doctipo, docsta, "
                                  "docdvenc, docv, doctccod, docavalistaparcod) values (1, :0, "
                                  "'CRC', 'LA', current_date - cast(:1 as integer), 100, 1, "
                                  "nullif(cast(:2 as integer), 0))"),
                   VarArrayOf({cliente, dias, avalista}));
    }

    // "&Novo" on a screen opened from the active telesales item.
    static TFormPV &NovoPedido()
    {
        // The returned reference points to the screen that Fecha deletes, so it must not be used
        // after that call. When the company has a default client, its checks run inside the click
        // below, and their answers have to be queued before this method is called.
        TFormPV &tela = Abre();
        tela.tbNovo->Click();
        // The state is edit and not insert because the click has already written the order's row;
        // PadroesDoNovoPedido reads that row from the table straight afterwards.
        EXPECT_EQ(tela.QueryPV->State(), dsEdit);
        return tela;
    }

    // The client typed into the header and the code edit left.
    static void EscolheCliente(TFormPV &tela, int cliente)
    {
        // Setting the field alone does not stand for the user's choice: the checks, the texts and
        // the fields derived from the client come from the handler called next. A refusal empties
        // this same field, so callers test it again after the call.
        tela.QueryPV->FieldByName(QStringLiteral("pvcliparcod")).SetAsInteger(cliente);
        tela.bbCliClick(tela.DBEditCliCod);
    }

    static int Campo(TFormPV &tela, const char *nome)
    {
        // The cases take 0 as "no value", which is what they expect of the client, type and plan
        // after a refusal.
        return tela.QueryPV->FieldByName(QString::fromLatin1(nome)).AsInteger();
    }

    static void Fecha()
    {
        // The guard lets this run when the screen is already gone. Cancel comes before Close so
        // that an order still in edit is dropped and not carried into closing, and both come
        // before the delete because the query belongs to the screen. The list of open forms is
        // released in either case.
        if (FormPV) {
            FormPV->QueryPV->Cancel();
            FormPV->QueryPV->Close();
            delete FormPV.data();
        }
        LiberaListaForms(ListaFormsAbertos);
    }

    // An order of client 20 on plan 1 with one line per (product, packaging, table, sale).
    struct TLinha
    {
        int produto;
        int embalagem;
        double qtde;
        // Zero stands for an item that never had a table price; the plan change then has no
        // discount to keep and uses the new price for the sale as well.
        double tabela;
        double venda;
    };
    // Lines are numbered from 1 in the order given, which is the number Item expects. The one
    // quantity fills the three quantity columns, and the line total is quantity times sale price,
    // so {101, 1011, 2, 10, 9} is stored with a total of 18.
    static int PedidoComItens(std::initializer_list<TLinha> linhas)
    {
        const int pvcod = Pedido(QStringLiteral("AA"));
        int seq = 0;
        for (const TLinha &l : linhas)
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                                      "pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
                                      "pviqtdeatecar, pvivltab, pvivlven, pvivltotal, pvicanal) "
                                      "values (1, :0, :1, :2, :3, 1, :4, :4, :4, :5, :6, :7, "
                                      "'TL')"),
                       VarArrayOf({pvcod, ++seq, l.produto, l.embalagem, l.qtde, l.tabela, l.venda,
                                   l.qtde * l.venda}));
        return pvcod;
    }

    static QString Item(int pvcod, int seq)
    {
        // Gives "table/sale/IPI" as one text, so a single comparison checks a whole line, for
        // example 20.00/18.00/0.00. The format has a literal point and two decimals, whatever the
        // screen's own number format. A null IPI counts as 0.00, but a null price would make the
        // whole text null, since PostgreSQL joins null to null.
        return Texto(QStringLiteral(
                         "select to_char(pvivltab, 'FM990.00')||'/'||"
                         "to_char(pvivlven, 'FM990.00')||'/'||to_char(coalesce("
                         "pvivlipi, 0), 'FM990.00') from pvi where pvipvcod = :0 and pviseq = :1"),
                     VarArrayOf({pvcod, seq}));
    }
};

} // namespace

// The client's checks: each refusal shows its text (or the statement, silently) and leaves the
// order without the client and what came with it; accepted clients fill the header.
TEST_F(FormPVCabecalhoTest, SelecaoDoClienteRecusasEAceites)
{
    // Each row needs its own client code, because clients are not deleted between rounds, only
    // their titles. The members are filled by position here too.
    struct Caso
    {
        const char *nome;
        TCliente cliente;
        int atraso;        // days of a title overdue, 0 none
        int avalista;      // the title's guarantor
        const char *orc;   // conf_usa_pv_orc
        const char *texto; // the message shown, nullptr none
        TModalResult resposta;
        bool analise; // the client's statement shows
        bool aceito;
    };
    // With the limit at 30 days, a title 30 days late refuses the client and one 29 days late does
    // not, so the limit itself counts as late. The delay rows set the client's automatic block to
    // 'S', and three things still let such a client through: the negotiation flag with a Yes, a
    // guarantor on the title, and the conf_usa_pv_orc setting. Locality 9002 leads to a book of
    // company 2, hence no book for company 1.
    const Caso casos[] = {
        {"bloqueado",
         {101, "39053344705", "S", "CHEQUE SEM FUNDO"},
         0,
         0,
         "N",
         "Cliente Bloqueado.\r\nCHEQUE SEM FUNDO",
         mrOk,
         false,
         false},
        {"atraso",
         {102, "39053344705", "N", "", "S"},
         30,
         0,
         "N",
         "Recepção de Pedido bloqueada automaticamente devido parcela em atraso.",
         mrOk,
         true,
         false},
        {"atraso aceito em negociação",
         {103, "39053344705", "N", "", "S", "S"},
         30,
         0,
         "N",
         "Esse cliente possui pendencias financeiras mas está configurado para aceitar pedidos "
         "nessa situação. Deseja continuar?",
         mrYes,
         false,
         true},
        {"atraso ainda dentro do prazo",
         {104, "39053344705", "N", "", "S"},
         29,
         0,
         "N",
         nullptr,
         mrNone,
         false,
         true},
        {"título com avalista",
         {105, "39053344705", "N", "", "S"},
         30,
         20,
         "N",
         nullptr,
         mrNone,
         false,
         true},
        {"orçamento", {106, "39053344705", "N", "", "S"}, 30, 0, "S", nullptr, mrNone, false, true},
        {"sem cobrança",
         {107, "39053344705", "N", "", "N", "N", 3550308, 1, false},
         0,
         0,
         "N",
         "Esse cliente não possui Cobrança configurada",
         mrOk,
         false,
         false},
        {"sem livro",
         {108, "39053344705", "N", "", "N", "N", 3550308, 9002},
         0,
         0,
         "N",
         "Nenhum livro de preço definido para esse cliente e para essa empresa.",
         mrOk,
         false,
         false},
        {"outra UF",
         {109, "39053344705", "N", "", "N", "N", TFixtureVendas::MunicipioRJ},
         0,
         0,
         "N",
         "UF Venda difere da UF Livro de Preço.\r\nUF Venda: RJ\r\nUF Livro: SP\r\nInformar Livro "
         "de Preço correto no cadastro de cliente em dados gerenciais.",
         mrOk,
         false,
         false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Cliente(c.cliente);
        if (c.atraso > 0)
            Titulo(c.cliente.Codigo, c.atraso, c.avalista);
        // Written before the screen opens, so the case does not depend on when the form reads the
        // setting. It is set in every round because the "orçamento" row turns it on and the rows
        // after it need it off.
        ExecutaSQL(QStringLiteral("update conf set conf_usa_pv_orc = :0"),
                   QString::fromLatin1(c.orc));
        TFormPV &tela = NovoPedido();
        {
            // The answers have to be in place before EscolheCliente, since the dialogs open inside
            // that call. A null text queues nothing. The check for no pending answers proves that
            // each expected dialog really appeared; without it a refusal that lost its message
            // would still pass.
            TScriptedDialogs dialogs;
            if (c.texto)
                RespondeMensagemContendo(dialogs, QString::fromUtf8(c.texto), c.resposta);
            if (c.analise)
                dialogs.AnswerForm("TFormExt", mrOk);
            EscolheCliente(tela, c.cliente.Codigo);
            EXPECT_EQ(dialogs.PendingAnswers(), 0);
        }
        // An accepted client brings type 1, seller 10 and the book from his locality, none of
        // which the case typed. A refused one must leave none of it behind: a type or plan
        // remaining from him would pass as chosen for the next client.
        if (c.aceito) {
            EXPECT_EQ(Campo(tela, "pvcliparcod"), c.cliente.Codigo);
            EXPECT_EQ(Campo(tela, "pvtccod"), 1);
            EXPECT_EQ(Campo(tela, "pvrcaparcod"), 10); // the client's seller, active telesales
            EXPECT_EQ(tela.LivroPreco, 1);
            EXPECT_EQ(tela.EditFixoLivro->Text(), QStringLiteral("1-LIVRO EMPRESA UM"));
            EXPECT_EQ(tela.EditCliCNPJCPF->Text(), QStringLiteral("390.533.447-05"));
            EXPECT_EQ(tela.MemoObsNF->Text(), QStringLiteral("ENTREGAR DE MANHA"));
        } else {
            EXPECT_EQ(Campo(tela, "pvcliparcod"), 0);
            EXPECT_EQ(Campo(tela, "pvtccod"), 0);
            EXPECT_EQ(Campo(tela, "pvplpgcod"), 0);
            EXPECT_TRUE(tela.EditCliDes->Text().isEmpty());
            EXPECT_TRUE(tela.EditFixoLivro->Text().isEmpty());
        }
        Fecha();
        // Titles are removed by hand because SetUp does not run between rounds.
        ExecutaSQL(QStringLiteral("delete from doc"));
    }
}

// A person restricts the operations to those sold to persons, a company lifts it; a chosen client
// shows his address box and the header's page is drawn.
TEST_F(FormPVCabecalhoTest, ClienteEscolhidoEOperacoesPorDocumento)
{
    // The documents tell the two apart: 11 digits for the person, 14 for the company. Both clients
    // are otherwise alike, except that only 112 gets an address row.
    Cliente({111, "39053344705"});
    Cliente({112, "11222333000181"});
    ExecutaSQL(QStringLiteral("insert into cliend (cliendcliparcod, cliendtipo, cliendrua, "
                              "cliendbai, cliendmuncod, cliendloccod) values (112, 'E', 'RUA DAS "
                              "FLORES 10', 'CENTRO', 3550308, 1)"));
    TFormPV &tela = NovoPedido();
    // Asks the form itself for the statement, so the restriction by the current client is tested
    // together with the SQL. Kind 2 is the list searched by description, and "%" lets every
    // description through, leaving the client as the only thing that changes the count.
    auto operacoes = [&tela] {
        QString sql;
        tela.MontarSQLLookup(tela.DBEditOpnfCod, 2, sql);
        return AbreConsultaSQL(sql, QStringLiteral("%"))->RecordCount();
    };
    EXPECT_EQ(operacoes(), 1); // no client yet: as a person
    EscolheCliente(tela, 111);
    EXPECT_EQ(operacoes(), 1);
    // Client 111 has no cliend row and the box stays hidden; 112 has one and it appears.
    EXPECT_FALSE(tela.PanelEndereco->Visible());
    EscolheCliente(tela, 112);
    EXPECT_EQ(operacoes(), 2);
    EXPECT_TRUE(tela.PanelEndereco->Visible());
    EXPECT_EQ(tela.EditCliCNPJCPF->Text(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(tela.EditCliLimite->Text(), QStringLiteral("1.000,00"));
    EXPECT_EQ(tela.EditFixoCliDes->Text(), QStringLiteral("CLIENTE 112"));
    // The delivery address of the client, looked up by its code.
    const int endereco =
        RetornaValorSQL(QStringLiteral("select cliendcod from cliend where cliendcliparcod = 112"))
            .AsInteger();
    // The address code is given by the database, so it is read back and not assumed. As with the
    // client, the field is set first and the handler then fills the street and, from municipality
    // 3550308, the state SP.
    tela.QueryPV->FieldByName(QStringLiteral("pvcliendcod")).SetAsInteger(endereco);
    tela.bbCliEndClick(tela.DBEditCliEndCod);
    EXPECT_EQ(tela.EditEndRua->Text(), QStringLiteral("RUA DAS FLORES 10"));
    EXPECT_EQ(tela.EditEndUF->Text(), QStringLiteral("SP"));
    SalvaImagem(tela, QStringLiteral("FormPV_cliente.png"));
}

// Every statement of the lookup table runs, restricted by the order's client and seller.
TEST_F(FormPVCabecalhoTest, TabelaDeLookups)
{
    // Sets up two opposite clients. 121 keeps main seller 10 and gets 130 as an alternative, while
    // 122 has 130 as his main seller and no alternative. Seller 130 therefore reaches both
    // clients, by different routes, and the expected lists below follow from that.
    Cliente({121});
    Cliente({122});
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parsit) values (130, 'VENDEDOR "
                              "DOIS', 'A')"));
    ExecutaSQL(QStringLiteral("insert into rca (rcaparcod, rcacrcod) values (130, 1) on conflict "
                              "do nothing"));
    ExecutaSQL(QStringLiteral("update cli set clircaparcod = 130 where cliparcod = 122"));
    ExecutaSQL(QStringLiteral("insert into clirca values (121, 130)"));
    // Plan 4 runs 90 days against the 60 allowed to both clients, and is marked 'N' in plpgdisp.
    // The cliplpg row that follows links it to 121 alone, which is why the same lookup finds it
    // for 121 and finds nothing for 122. Plans are not cleared by SetUp, hence the "on conflict do
    // nothing".
    ExecutaSQL(QStringLiteral("insert into plpg (plpgcod, plpgdes, plpgnumparc, plpgpzmedio, "
                              "plpgcol, plpgtipo, plpgdisp) values (4, '90 DIAS', 1, 90, 1, 'D', "
                              "'N') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into cliplpg (cliplpgcliparcod, cliplpgplpgcod) values "
                              "(121, 4)"));
    // Addresses and invoices get fixed codes here because the case table names them as parameters.
    ExecutaSQL(QStringLiteral("insert into cliend (cliendcod, cliendcliparcod, cliendtipo, "
                              "cliendrua, cliendmuncod, cliendloccod) values (9301, 121, 'E', "
                              "'RUA A', 3550308, 1)"));
    ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                              "nfsta) values (9401, 1, 121, 777, '1', 'FT'), (9402, 1, 122, 778, "
                              "'1', 'FT')"));
    struct Caso
    {
        TLookupPV lookup;
        // Zero in the client or seller means the order has none yet, and the lookup is then not
        // restricted by it.
        int cliente;
        int vendedor;
        // Kind 1 looks up one row by its code and gives the description first; kind 2 lists by a
        // description pattern and gives the code first. The parameter and the expected column
        // change meaning with it: "10" is a code for kind 1, "VENDEDOR%" a pattern for kind 2.
        int tipo;
        const char *parametro;
        QStringList esperado; // first column of the rows
    };
    // An empty expectation is a check of its own: the code exists, but the order's client or
    // seller excludes it. Address 9301, for instance, is found for 121, who owns it, and not for
    // 122.
    const Caso casos[] = {
        {TLookupPV::Empresa, 0, 0, 1, "1", {QStringLiteral("EMPRESA UM")}},
        {TLookupPV::Vendedor, 0, 0, 2, "VENDEDOR%", {QStringLiteral("130"), QStringLiteral("10")}},
        // With a client: his main seller and the alternative ones.
        {TLookupPV::Vendedor, 122, 0, 2, "%", {QStringLiteral("130")}},
        {TLookupPV::Vendedor, 121, 0, 2, "%", {QStringLiteral("130"), QStringLiteral("10")}},
        {TLookupPV::Vendedor, 122, 0, 1, "10", {}},
        // With a seller: his clients only.
        {TLookupPV::Cliente, 0, 130, 2, "CLIENTE%", {QStringLiteral("121"), QStringLiteral("122")}},
        {TLookupPV::Cliente, 0, 130, 1, "20", {}},
        {TLookupPV::Cliente, 0, 0, 1, "20", {QStringLiteral("CLIENTE UM")}},
        {TLookupPV::EnderecoEntrega, 121, 0, 1, "9301", {QStringLiteral("RUA A")}},
        {TLookupPV::EnderecoEntrega, 122, 0, 1, "9301", {}},
        {TLookupPV::TipoCobranca, 121, 0, 2, "%", {QStringLiteral("1")}},
        // The client's plans within his term, and the plans linked to him.
        {TLookupPV::Plano, 121, 0, 1, "4", {QStringLiteral("90 DIAS")}},
        {TLookupPV::Plano, 122, 0, 1, "4", {}},
        {TLookupPV::Plano,
         122,
         0,
         2,
         "%",
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {TLookupPV::NotaReferencia, 121, 0, 2, "%", {QStringLiteral("9401")}},
        {TLookupPV::NotaReferencia, 121, 0, 1, "9401", {QStringLiteral("777 - 1")}},
        {TLookupPV::CobrancaParcela, 0, 0, 1, "1", {QStringLiteral("CARTEIRA")}},
        {TLookupPV::ProdutoHistorico, 0, 0, 1, "101", {QStringLiteral("FEIJÃO CARIOCA 1KG")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("lookup %1 tipo %2 cliente %3 vendedor %4")
                         .arg(int(c.lookup))
                         .arg(c.tipo)
                         .arg(c.cliente)
                         .arg(c.vendedor)
                         .toStdString());
        // Built anew in each round so that no client or seller remains from the row before.
        TContextoLookupPV contexto;
        contexto.Empresa = 1;
        contexto.Cliente = c.cliente;
        contexto.Vendedor = c.vendedor;
        auto q = AbreConsultaSQL(SQLLookupPV(c.lookup, c.tipo, contexto),
                                 QString::fromLatin1(c.parametro));
        QStringList linhas;
        for (q->First(); !q->Eof(); q->Next())
            linhas << q->Fields(0).AsString();
        // The order of a list is not part of this test, so both sides are sorted as texts, which
        // puts "10" before "130". A lookup by code gives at most one row here and is compared as
        // it comes.
        if (c.tipo == 2)
            linhas.sort();
        QStringList esperado = c.esperado;
        if (c.tipo == 2)
            esperado.sort();
        EXPECT_EQ(linhas, esperado);
    }
}

// With freight, the total shown after a repricing counts it, as after a line is written, and
// the instalments' difference follows it.
TEST_F(FormPVCabecalhoTest, TotalComFreteAposRecalculo)
{
    // SetUp turns this setting off, so each case that expects a plan change to reprice turns it on
    // first.
    ExecutaSQL(QStringLiteral("update conf set conf_altera_pp = 'S'"));
    ExecutaSQL(QStringLiteral("update preco set precovlvendaatual = 10 where precoprocod = 101"));
    // With no special privileges on record the repricing asks nothing, and so no answers are
    // queued in this case.
    ExecutaSQL(QStringLiteral("delete from privesp"));
    const int pvcod = PedidoComItens({{101, 1011, 2, 10, 9}});
    ExecutaSQL(QStringLiteral("update pv set pvvlfrete = 10 where pvcod = :0"), pvcod);
    TFormPV &tela = Abre();
    tela.AbrePedido(pvcod, 1);
    tela.tbAlterar->Click();
    tela.QueryPV->FieldByName(QStringLiteral("pvplpgcod")).SetAsInteger(3);
    tela.bbPPClick(tela.DBEditPPCod);
    // Stops the case when the repricing itself failed, since the totals below would then say
    // nothing about freight. The line is now 2 × 18,00 = 36,00, and the freight of 10 makes 46,00.
    ASSERT_EQ(Item(pvcod, 1), QStringLiteral("20.00/18.00/0.00"));
    EXPECT_EQ(tela.EditVlTotal->Text(), QStringLiteral("46,00"));
    // The order has no instalments, so the whole total is still to be distributed and the
    // difference equals it.
    EXPECT_EQ(tela.EditParcelasDiferenca->Text(), QStringLiteral("46,00"));
    Fecha();
}

// A plan change reprices every item keeping its discount: 10,00/9,00 becomes 20,00/18,00; an
// item without a previous table price takes the new one; the question for the holders of
// NAO_RECALCULAR_PRECO_TROCA_PLANO decides; a failed write changes nothing on screen or in the
// database.
TEST_F(FormPVCabecalhoTest, TrocaDePlanoRecalculaItens)
{
    ExecutaSQL(QStringLiteral("update conf set conf_altera_pp = 'S'"));
    ExecutaSQL(QStringLiteral("update preco set precovlvendaatual = 10 where precoprocod in "
                              "(101, 102)"));
    struct Caso
    {
        const char *privilegio;
        TModalResult resposta;
        bool recalcula;
    };
    // The first round has no privilege and must reprice without asking. The other two hold the
    // privilege and differ only in the answer: No keeps the prices, Yes reprices just as in the
    // first round.
    for (const Caso &c :
         {Caso{nullptr, mrNone, true}, Caso{"NAO_RECALCULAR_PRECO_TROCA_PLANO", mrNo, false},
          Caso{"NAO_RECALCULAR_PRECO_TROCA_PLANO", mrYes, true}}) {
        SCOPED_TRACE(c.resposta);
        ExecutaSQL(QStringLiteral("delete from privesp"));
        if (c.privilegio)
            ExecutaSQL(QStringLiteral("insert into privesp values (30, :0)"),
                       QString::fromLatin1(c.privilegio));
        // The three lines cover a 10 % discount, no previous table price and a 3 % discount. On
        // plan 3 the table price becomes 20 for each of them, giving sale prices of 18.00, 20.00
        // and 19.40.
        const int pvcod =
            PedidoComItens({{101, 1011, 2, 10, 9}, {102, 1021, 1, 0, 5}, {101, 1011, 3, 10, 9.7}});
        // The first item carries a special-discount promotion, the third another promotion.
        ExecutaSQL(QStringLiteral("delete from promocao where promcod in (901, 902)"));
        // The two promotions differ in description, and only the one called (DESCONTO ESPECIAL) is
        // expected to receive the order's plan and type. They are created again in each round,
        // because a repricing round writes plan 3 into 901 and would spoil the next comparison.
        ExecutaSQL(QStringLiteral("insert into promocao (promcod, promdes, promsta, promdtini, "
                                  "promdtfim) values (901, '(DESCONTO ESPECIAL)', 'I', "
                                  "current_date, current_date), (902, 'OFERTA', 'I', "
                                  "current_date, current_date)"));
        // The case expression has no else, so the second item is left with a null promotion.
        ExecutaSQL(QStringLiteral("update pvi set pvipromcod = case pviseq when 1 then 901 when "
                                  "3 then 902 end where pvipvcod = :0"),
                   pvcod);
        TFormPV &tela = Abre();
        tela.AbrePedido(pvcod, 1);
        tela.tbAlterar->Click();
        tela.QueryPV->FieldByName(QStringLiteral("pvplpgcod")).SetAsInteger(3);
        {
            TScriptedDialogs dialogs;
            if (c.privilegio)
                RespondeMensagemContendo(
                    dialogs, QStringLiteral("Deseja recalcular os preços dos itens"), c.resposta);
            tela.bbPPClick(tela.DBEditPPCod);
        }
        if (c.recalcula) {
            EXPECT_EQ(Item(pvcod, 1), QStringLiteral("20.00/18.00/0.00"));
            EXPECT_EQ(Item(pvcod, 2), QStringLiteral("20.00/20.00/2.00")); // IPI 10 %
            EXPECT_EQ(Item(pvcod, 3), QStringLiteral("20.00/19.40/0.00"));
            // Table value is (2 + 1 + 3) × 20 = 120, and sales are 36 + 20 + 58.20 = 114.20, which
            // leaves a discount of 5.80. The 2.00 of IPI on the second item is not part of this
            // total. Plan 3 is already in the table at this point, before the order is saved by
            // the user.
            EXPECT_EQ(Texto(QStringLiteral("select to_char(pvvldesc, 'FM990.00')||'/'||"
                                           "to_char(pvvltotal, 'FM990.00')||'/'||pvplpgcod from "
                                           "pv where pvcod = :0"),
                            pvcod),
                      QStringLiteral("5.80/114.20/3"));
            EXPECT_EQ(tela.EditValorTabela->Text(), QStringLiteral("120,00"));
            // Promotion 901 now carries plan 3 and type 1, while 902 keeps its nulls, read here as
            // 0/0.
            EXPECT_EQ(Texto(QStringLiteral("select string_agg(promcod||':'||coalesce(promplpgcod, "
                                           "0)||'/'||coalesce(promtccod, 0), ',' order by "
                                           "promcod) from promocao where promcod in (901, 902)")),
                      QStringLiteral("901:3/1,902:0/0"));
            // The prices and totals are written at once, yet the order itself stays open for
            // further changes.
            EXPECT_EQ(tela.QueryPV->State(), dsEdit);
            // Back to the first plan: what the screen holds is what was written, so the second
            // write finds its rows as it left them.
            tela.QueryPV->FieldByName(QStringLiteral("pvplpgcod")).SetAsInteger(1);
            {
                TScriptedDialogs dialogs;
                if (c.privilegio)
                    RespondeMensagemContendo(dialogs, QStringLiteral("Deseja recalcular"), mrYes);
                tela.bbPPClick(tela.DBEditPPCod);
            }
            // The way back starts from 20.00/18.00 and 20.00/19.40 and must return the starting
            // values exactly, so the discount survives two changes without rounding loss.
            EXPECT_EQ(Item(pvcod, 1), QStringLiteral("10.00/9.00/0.00"));
            EXPECT_EQ(Item(pvcod, 3), QStringLiteral("10.00/9.70/0.00"));
        } else {
            EXPECT_EQ(Item(pvcod, 1), QStringLiteral("10.00/9.00/0.00"));
        }
        Fecha();
    }

    // Another workstation holds an item: the write fails and nothing changes.
    ExecutaSQL(QStringLiteral("delete from privesp"));
    const int pvcod = PedidoComItens({{101, 1011, 2, 10, 9}});
    TFormPV &tela = Abre();
    tela.AbrePedido(pvcod, 1);
    tela.tbAlterar->Click();
    // Kept from before the attempt, because the screen must show this same text after the failed
    // write.
    const QString totalAntes = tela.EditValorTabela->Text();
    TDatabase &outra = TestDatabase::OutraEstacao();
    // The row stays locked as long as this transaction is open, and it is ended only after the
    // click returns, on the same thread. The click can therefore never get the lock, however long
    // it waits.
    outra.StartTransaction();
    outra.Execute(QStringLiteral("select 1 from pvi where pvipvcod = :0 for update"), pvcod);
    // Makes the write give up after 300 ms instead of holding the test for the longer wait. The
    // setting belongs to the session and outlives the case, so it is put back to 5000 below.
    ExecutaSQL(QStringLiteral("set lock_timeout = 300"));
    tela.QueryPV->FieldByName(QStringLiteral("pvplpgcod")).SetAsInteger(3);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Registro em uso por outra estação"),
                                 mrOk);
        tela.bbPPClick(tela.DBEditPPCod);
    }
    outra.Rollback();
    ExecutaSQL(QStringLiteral("set lock_timeout = 5000"));
    EXPECT_EQ(Item(pvcod, 1), QStringLiteral("10.00/9.00/0.00"));
    // The dataset is checked apart from the table: the new prices must have been withdrawn from
    // the screen's copy too, with no update left waiting. A leftover would be written by the next
    // save.
    EXPECT_EQ(tela.QueryPVI->FieldByName(QStringLiteral("pvivlven")).AsFloat(), 9.0);
    EXPECT_FALSE(tela.QueryPVI->UpdatesPending());
    EXPECT_EQ(tela.EditValorTabela->Text(), totalAntes);
    EXPECT_EQ(tela.QueryPV->State(), dsEdit);
}

// The collection type: a boleto shows the client's minimum (charge × instalments); a seller
// paid by collection type without its commission cannot sell it.
TEST_F(FormPVCabecalhoTest, EscolhaDoTipoDeCobranca)
{
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tccom, tctdoc, tcpzmediomin, "
                              "tcpzmediomax) values (5, 'BOLETO', 'S', 'BO', 0, 999) on conflict "
                              "do nothing"));
    Cliente({131});
    // Sequence 2, since Cliente already gave this client type 1 as sequence 1.
    ExecutaSQL(QStringLiteral("insert into clitc values (131, 5, 2)"));
    TFormPV &tela = NovoPedido();
    EscolheCliente(tela, 131);
    // Only the field is set, without the plan's handler; the type's rules need just its number of
    // instalments. With the client's charge of 5 the minimum is 5 × 3 = 15,00.
    tela.QueryPV->FieldByName(QStringLiteral("pvplpgcod")).SetAsInteger(3); // three instalments
    tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(5);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Valor mínimo para boleto: 15,00"), mrOk);
        tela.bbTCClick(tela.DBEditTCCod);
    }
    EXPECT_EQ(Campo(tela, "pvtccod"), 5);

    // Changed while the screen is open, and the next choice must already obey it. Seller 10 has no
    // commission set for type 1, so the type is refused and its field emptied, where the boleto
    // message before was only a notice and kept the type.
    ExecutaSQL(QStringLiteral("update rca set rca_tipo_comissao = 'C' where rcaparcod = 10"));
    tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(1);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs,
            QStringLiteral("Este tipo de cobrança não pode ser vendido enquanto não "
                           "se configurar a comissão"),
            mrOk);
        tela.bbTCClick(tela.DBEditTCCod);
    }
    EXPECT_EQ(Campo(tela, "pvtccod"), 0);

    // Without a plan the type is refused before its rules.
    tela.QueryPV->FieldByName(QStringLiteral("pvplpgcod")).Clear();
    // The plan is emptied while the seller's commission rule still applies, so the message shows
    // which check comes first.
    tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(1);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Informe o Plano de Pagamento"), mrOk);
        tela.bbTCClick(tela.DBEditTCCod);
    }
    EXPECT_EQ(Campo(tela, "pvtccod"), 0);
}

// The client-group popup: only titles overdue by the company's days count; No to the block
// question still closes it and the caller asks; the block, when the company allows it, blocks
// every client of the group and stops the sale.
TEST_F(FormPVCabecalhoTest, AnaliseDoGrupoDoCliente)
{
    // The group holds two clients and the overdue titles go to 142, while the question is put for
    // 141. What is tested is that one client's debt stops another of the same group.
    Cliente({141, "39053344705", "N", "", "N", "N", 3550308, 1, true, 70});
    Cliente({142, "39053344705", "N", "", "N", "N", 3550308, 1, true, 70});
    Titulo(142, 29);
    EXPECT_TRUE(TFormInfoGrupoCliente::VendaPermitida(141)); // nothing shown

    // Joins the 29-day title, which stays. The popup must then list one row and not two, because
    // only the title of 31 days is past the company's 30.
    Titulo(142, 31);
    ExecutaSQL(QStringLiteral("update cli set clibloq = 'S' where cliparcod = 142"));
    const QString aviso =
        QStringLiteral("Esse cliente está em um grupo que possui pendências financeiras");
    {
        TScriptedDialogs dialogs;
        // The function runs while the popup is on screen, and its return value closes it. The cast
        // relies on the class name given here, so the two must be changed together.
        dialogs.AnswerForm("TFormInfoGrupoCliente", [](TForm &f) {
            auto &popup = static_cast<TFormInfoGrupoCliente &>(f);
            EXPECT_FALSE(popup.bbBloquear->Enabled());
            EXPECT_EQ(popup.QueryExt->RecordCount(), 1);
            EXPECT_EQ(CorTituloExtrato(*popup.QueryExt, TExtratoDocumentos::GrupoCliente), clRed);
            EXPECT_EQ(popup.MemoObs->Text(),
                      QStringLiteral("Cliente bloqueado devido à pendência financeira no grupo: "
                                     "\"70 - REDE NORTE\""));
            return mrCancel;
        });
        RespondeMensagemContendo(dialogs, aviso, mrOk);
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Deseja continuar com a venda para esse cliente?"), mrNo);
        // The answer No to the caller's question is what makes the result false; closing the popup
        // with cancel does not decide the sale.
        EXPECT_FALSE(TFormInfoGrupoCliente::VendaPermitida(141));
    }

    ExecutaSQL(QStringLiteral("update conf set confbloqgrupocliente = 'S'"));
    ExecutaSQL(QStringLiteral("update cli set clibloq = 'N' where cliparcod = 142"));
    {
        // No to the block question: the popup closes all the same, and the caller asks.
        TScriptedDialogs dialogs;
        // Returns mrNone because the button has already set the popup's result. Refusing the block
        // gives mrCancel, the same as closing without blocking, which is why the caller goes on to
        // ask whether to sell.
        dialogs.AnswerForm("TFormInfoGrupoCliente", [](TForm &f) {
            auto &popup = static_cast<TFormInfoGrupoCliente &>(f);
            EXPECT_TRUE(popup.bbBloquear->Enabled());
            SalvaImagem(popup, QStringLiteral("FormInfoGrupoCliente.png"));
            popup.bbBloquear->Click();
            EXPECT_EQ(popup.ModalResult(), mrCancel);
            return mrNone;
        });
        RespondeMensagemContendo(dialogs, aviso, mrOk);
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja bloquear os cliente do grupo?"), mrNo);
        RespondeMensagemContendo(dialogs, QStringLiteral("Deseja continuar com a venda"), mrYes);
        EXPECT_TRUE(TFormInfoGrupoCliente::VendaPermitida(141));
    }
    {
        // Through the client's choice on the order: blocked, the sale stops without a message.
        TFormPV &tela = NovoPedido();
        TScriptedDialogs dialogs;
        // The text typed here replaces the proposed one and is what must reach the clients'
        // records. Once the group is blocked no question about continuing is queued: the sale ends
        // by itself and the order loses its client.
        dialogs.AnswerForm("TFormInfoGrupoCliente", [](TForm &f) {
            auto &popup = static_cast<TFormInfoGrupoCliente &>(f);
            popup.MemoObs->SetText(QStringLiteral("REDE EM ATRASO"));
            popup.bbBloquear->Click();
            return mrNone;
        });
        RespondeMensagemContendo(dialogs, aviso, mrOk);
        RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza"), mrYes);
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("Clientes do Grupo bloqueados com sucesso"), mrOk);
        EscolheCliente(tela, 141);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(Campo(tela, "pvcliparcod"), 0);
    }
    // Code, flag and remark are joined per client, so "141SREDE EM ATRASO" means client 141,
    // blocked, with the typed remark. Client 142 must show the same, although the sale was for
    // 141.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cliparcod||clibloq||clibloqobs, ',' order "
                                   "by cliparcod) from cli where cli_cg_codigo = 70")),
              QStringLiteral("141SREDE EM ATRASO,142SREDE EM ATRASO"));
}

// The information pages: the seller's balance, the client's statement (red when overdue,
// purple with a guarantor, empty without open titles) and the purchase history (an invoice
// once, also when filtered by one of its products).
TEST_F(FormPVCabecalhoTest, PaginasDeInformacao)
{
    Cliente({151});
    const int pvcod = Pedido(QStringLiteral("AA"));
    // Moves the fixture's order to the new client and gives it the discount for the balance page
    // and a client order number with leading zeros for the history filters.
    ExecutaSQL(QStringLiteral("update pv set pvcliparcod = 151, pvvldesc = 12.5, pvpedcli = "
                              "'00123' where pvcod = :0"),
               pvcod);
    TFormPV &tela = Abre();
    tela.AbrePedido(pvcod, 1);

    tela.PageControl1->SetActivePage(tela.tsExtrato);
    // The change handler loads the page's data, so it is called after the page is set. It is
    // called again once titles exist, which also proves that returning to the page reads them
    // afresh.
    tela.PageControl1Change(tela.PageControl1);
    EXPECT_TRUE(tela.QueryExt->IsEmpty());

    Titulo(151, 3);
    Titulo(151, 5, 20);
    Titulo(151, -2);
    tela.PageControl1Change(tela.PageControl1);
    ASSERT_EQ(tela.QueryExt->RecordCount(), 3);
    QList<TColor> cores;
    for (tela.QueryExt->First(); !tela.QueryExt->Eof(); tela.QueryExt->Next())
        cores << CorTituloExtrato(*tela.QueryExt, TExtratoDocumentos::PaginaPedido);
    // The rows come by due date, oldest first: five days late, three days late, then due in two
    // days. The first is late as well as guaranteed, and purple wins over red.
    EXPECT_EQ(cores, (QList<TColor>{clPurple, clRed, clBlack}));
    // The loop ended past the last row, so the cursor returns to a row before a field is read. The
    // overdue sum is 200,00: both late titles of 100 count, including the guaranteed one, which
    // does not count when a client is accepted.
    tela.QueryExt->First();
    EXPECT_EQ(tela.QueryExt->FieldByName(QStringLiteral("vencido")).DisplayText(),
              QStringLiteral("200,00"));
    SalvaImagem(tela, QStringLiteral("FormPV_extrato.png"));

    // Set directly so that the sum is known: 100,00 accumulated less the order's discount of 12,50
    // leaves 87,50 expected.
    tela.SaldoFlexivel = 100;
    tela.PageControl1->SetActivePage(tela.tsDebCred);
    tela.PageControl1Change(tela.PageControl1);
    EXPECT_EQ(tela.EditDebCredPedido->Text(), QStringLiteral("12,50"));
    EXPECT_EQ(tela.EditDebCredAcumulado->Text(), QStringLiteral("100,00"));
    EXPECT_EQ(tela.EditDebCredPrevisto->Text(), QStringLiteral("87,50"));

    // An invoice of five items, another without the product.
    ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                              "nfopnfcod, nfsta, nfpvcod, nfvl, nfdtemi, nftccod, nfplpgcod) "
                              "values (9501, 1, 151, 801, '1', 1, 'FT', :0, 50, now() - "
                              "interval '1 day', 1, 1), (9502, 1, 151, 802, '1', 1, 'FT', null, "
                              "20, now(), 1, 1)"),
               pvcod);
    // Item 3 is product 102 and the other four are 101. A filter by 101 thus meets the invoice
    // four times and must still list it once, while 102 finds it through a single item.
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfivl, "
                              "nfivltabunit, nfivlunit) select 9501, g, case when g = 3 then 102 "
                              "else 101 end, 1, 10, 10, 10 from generate_series(1, 5) g"));
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfivl) "
                              "values (9502, 1, 101, 1, 20)"));
    tela.PageControl1->SetActivePage(tela.tsHistorico);
    struct Filtro
    {
        const char *nf, *pedido, *pedCli, *produto;
        QList<int> notas;
    };
    const QString pedido = QString::number(pvcod);
    // The newest invoice comes first, so 9502 of today precedes 9501 of yesterday. The client's
    // order number is compared as text: "00123" finds its invoice and "123" finds none. An order
    // number that is not a number, such as "x", is ignored and restricts nothing.
    for (const Filtro &f : {Filtro{"", "", "", "", {9502, 9501}}, Filtro{"", "", "", "102", {9501}},
                            Filtro{"", "", "", "101", {9502, 9501}},
                            Filtro{"801", "", "", "", {9501}}, Filtro{"", "", "00123", "", {9501}},
                            Filtro{"", "", "123", "", {}}, Filtro{"", "x", "", "", {9502, 9501}}}) {
        SCOPED_TRACE(std::string(f.nf) + "|" + f.pedCli + "|" + f.produto);
        tela.EditHistNF->SetText(QString::fromLatin1(f.nf));
        tela.EditHistPedido->SetText(QString::fromLatin1(f.pedido));
        tela.EditHistPedCli->SetText(QString::fromLatin1(f.pedCli));
        tela.EditHistProCod->SetText(QString::fromLatin1(f.produto));
        tela.bbSelAb->Click();
        QList<int> notas;
        for (tela.QueryNF->First(); !tela.QueryNF->Eof(); tela.QueryNF->Next())
            notas << tela.QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger();
        EXPECT_EQ(notas, f.notas);
    }
    tela.EditHistProCod->Clear();
    tela.EditHistPedCli->Clear();
    tela.EditHistNF->SetText(QStringLiteral("801"));
    tela.EditHistPedido->SetText(pedido);
    // Entering the page runs the search with the filters already typed, without the button.
    // Invoice and order number both lead to 9501, and its five items are loaded along with it.
    tela.PageControl1Change(tela.PageControl1);
    ASSERT_EQ(tela.QueryNF->RecordCount(), 1);
    EXPECT_EQ(tela.QueryNFI->RecordCount(), 5);
}

// A new order's defaults are checked as if typed: the default client is chosen with its rules,
// then the company's collection type and plan; a blocked default client is refused at "&Novo".
TEST_F(FormPVCabecalhoTest, PadroesDoNovoPedido)
{
    Cliente({161});
    // The company's plan 2 differs on purpose from plan 1 on the client's own record, so the
    // result shows which of them prevails.
    ExecutaSQL(QStringLiteral("update conf set conf_cli_pvvarejo = 161, conf_tc_pvvarejo = 1, "
                              "conf_pp_pvvarejo = 2"));
    {
        TFormPV &tela = NovoPedido();
        EXPECT_EQ(Campo(tela, "pvcliparcod"), 161);
        EXPECT_EQ(Campo(tela, "pvrcaparcod"), 10);
        // The client is chosen first and the company's plan applied afterwards, so 2 replaces the
        // client's 1. The description being filled shows that the plan went through its check and
        // was not merely stored.
        EXPECT_EQ(Campo(tela, "pvplpgcod"), 2);
        EXPECT_EQ(tela.EditPlpgDes->Text(), QStringLiteral("30 DIAS"));
        EXPECT_EQ(tela.EditTcDes->Text(), QStringLiteral("CARTEIRA"));
        EXPECT_EQ(tela.LivroPreco, 1);
        EXPECT_EQ(Texto(QStringLiteral("select pvcliparcod||' '||pvplpgcod from pv where pvcod "
                                       "= :0"),
                        Campo(tela, "pvcod")),
                  QStringLiteral("161 2"));
        Fecha();
        // Not an unfinished order to offer back at the next opening.
        ExecutaSQL(QStringLiteral("update pv set pvsit = 'APROVADO'"));
    }
    ExecutaSQL(QStringLiteral("update cli set clibloq = 'S', clibloqobs = 'SEM CADASTRO' where "
                              "cliparcod = 161"));
    // Queued before NovoPedido because the default client is refused inside the click on the
    // new-order button. The new order itself goes on, without a client.
    TScriptedDialogs dialogs;
    RespondeMensagemContendo(dialogs, QStringLiteral("Cliente Bloqueado.\r\nSEM CADASTRO"), mrOk);
    TFormPV &tela = NovoPedido();
    EXPECT_EQ(Campo(tela, "pvcliparcod"), 0);
}

// Administration mode keeps company, seller and client open after the header is written; the
// client register opens with the active telesales' rights; Enter in the client order number
// validates the header before the items page.
TEST_F(FormPVCabecalhoTest, ModoAdminCadastroDoClienteEValidacao)
{
    // The right must be on record before the screen opens under the administration item.
    ExecutaSQL(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, "
                              "privmenuform) values ('ANA', 'S', 'S', 'S', 'formpvadmin')"));
    TFormPV &admin = Abre("VenPedpvAdmin");
    ASSERT_TRUE(admin.ModoAdmin);
    admin.tbNovo->Click();
    EscolheCliente(admin, 20);
    // Leaving the page is what writes the header, and the edits are examined only after it returns
    // true.
    EXPECT_TRUE(admin.PageControl1Changing(admin.PageControl1));
    EXPECT_FALSE(admin.DBEditCliCod->ReadOnly());
    EXPECT_FALSE(admin.DBEditRcaCod->ReadOnly());
    EXPECT_FALSE(admin.DBEditEmpCod->ReadOnly());

    // The "+": the register is created while the active telesales' key is being opened.
    QString chave;
    // Takes the place of opening the client register: instead of a form, it records the key in
    // force at that moment. The form type passed is just one at hand and plays no part in the
    // check. The key must be formpvtl even though this screen was opened as administration.
    RegistroTelasInterno::RegistraAbertura(
        QStringLiteral("formcli"), [&chave] { chave = ChaveTelaEmAbertura(); },
        std::type_index(typeid(TFormInfoGrupoCliente)));
    admin.bbCadCli->Click();
    EXPECT_EQ(chave, QStringLiteral("formpvtl"));

    // Enter in the client order number: the header must be complete.
    admin.Origem = QStringLiteral("TL");
    admin.QueryPV->FieldByName(QStringLiteral("pvopnfcod")).Clear();
    // The handler receives the key by reference and may change it, so it is set to Enter again
    // before the second attempt. The first attempt stays on the header page because the operation
    // is empty; the second finds it filled and moves on without a message.
    QChar enter(13);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Informe a Operação da Nota Fiscal."),
                                 mrOk);
        admin.ConsumidorKeyPress(admin.DBEditPedCli, enter);
    }
    EXPECT_EQ(admin.PageControl1->ActivePage(), admin.tsPedido);
    admin.QueryPV->FieldByName(QStringLiteral("pvopnfcod")).SetAsInteger(1);
    enter = QChar(13);
    admin.ConsumidorKeyPress(admin.DBEditPedCli, enter);
    EXPECT_EQ(admin.PageControl1->ActivePage(), admin.tsItens);
}

// "&Alterar" waits for another workstation's lock on the order and decides on what it left: an
// order billed meanwhile is refused.
TEST_F(FormPVCabecalhoTest, AlterarEsperaATransacaoDeOutraEstacao)
{
    const int pvcod = Pedido(QStringLiteral("AA"));
    TFormPV &tela = Abre();
    // Opened while the order is still 'AA', so the screen holds a state that the other workstation
    // is about to make out of date.
    tela.AbrePedido(pvcod, 1);
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("select 1 from pv where pvcod = :0 for update"), pvcod);
    outra.Execute(QStringLiteral("update pv set pvsta = 'FT' where pvcod = :0"), pvcod);
    // The commit has to come from another thread, since the click below waits for the lock on this
    // one. Until the join that connection belongs to the thread. The 400 ms must stay below the
    // session's lock_timeout, or the click would end for the wrong reason.
    std::thread fatura([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        outra.Commit();
    });
    {
        TScriptedDialogs dialogs;
        // This message can only come from reading the order again after the wait; the values
        // loaded on the screen would have allowed the change.
        RespondeMensagemContendo(dialogs, QStringLiteral("Pedido já foi Faturado."), mrOk);
        tela.tbAlterar->Click();
    }
    // Must be reached on every path, because destroying a thread that was not joined ends the
    // program. For that reason no check that leaves the test early belongs between its start and
    // this line.
    fatura.join();
    EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
    EXPECT_EQ(Marca(pvcod), 0);
}

// Keys: Down cycles the product search mode; F11 wants a product and shows its picture or why
// not; Esc on an altered order whose collection type no longer suits the plan stays in edit.
TEST_F(FormPVCabecalhoTest, TeclasEEscComCobrancaInvalida)
{
    TFormPV &tela = Abre();
    // Sets a known starting caption, so the three presses must pass through the other two modes
    // and return to this one.
    tela.bbPro->SetCaption(QStringLiteral("Pro."));
    for (const char *esperado : {"Ref.", "C.B.", "Pro."}) {
        Tecla(tela, VK_DOWN);
        EXPECT_EQ(tela.bbPro->Caption(), QString::fromLatin1(esperado));
    }
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs,
            QStringLiteral("Selecione um produto na busca de produto ou no grid de "
                           "Itens do Pedido"),
            mrOk);
        Tecla(tela, VK_F11);
    }
    // Opening an order with one item gives the key a current product without any search, and the
    // message changes from "select a product" to the missing picture of 101.
    const int pvcod = PedidoComItens({{101, 1011, 1, 10, 10}});
    tela.AbrePedido(pvcod, 1);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("O produto 101 não arquivo de imagem cadastrado"), mrOk);
        Tecla(tela, VK_F11);
    }
    tela.tbAlterar->Click();
    // Lowers the longest average term of every collection type to 20 days, so plan 2 with its 30
    // days no longer fits the order's type. The plan's handler is not called, which leaves the
    // mismatch to be found when Esc is pressed.
    ExecutaSQL(QStringLiteral("update tc set tcpzmediomax = 20"));
    tela.QueryPV->FieldByName(QStringLiteral("pvplpgcod")).SetAsInteger(2); // 30 days
    {
        TScriptedDialogs dialogs;
        // Yes to giving up is not enough: the check of type against plan comes after it and keeps
        // the order open.
        RespondeMensagemContendo(dialogs, QStringLiteral("Deseja realmente desistir da operação?"),
                                 mrYes);
        RespondeMensagemContendo(dialogs, CobrancaInvalidaParaPlano(), mrOk);
        Tecla(tela, VK_ESCAPE);
    }
    // SetUp does not restore this table, so the limit is put back here, before the checks.
    ExecutaSQL(QStringLiteral("update tc set tcpzmediomax = 999"));
    EXPECT_EQ(tela.QueryPV->State(), dsEdit);
    // The order is still marked as being typed in the table too, in agreement with the edit state
    // on the screen.
    EXPECT_EQ(Texto(QStringLiteral("select pvsit from pv where pvcod = :0"), pvcod),
              QStringLiteral("DIGITANDO"));
}
