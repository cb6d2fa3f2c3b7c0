/*
 * Builds the database rows and the open datasets that an invoice posting needs, then drives the
 * posting itself. SetUp lays down the reference rows and fetches the data module; Pedido stores an
 * order that invoice items can name by its code; Prepara fills header and items in the module's
 * datasets and stops with the header unposted; Lanca goes on to post and commit it. A test that
 * wants to look at or change the datasets before the post calls Prepara, and one that only needs
 * the stored invoice calls Lanca. Both rely on the package codes and module pointer that SetUp
 * stores.
 */
#pragma once

// What the tests of the sales data module's invoice, loading and manifest datasets share: the
// invoicing fixture with a plan of three terms, collection types (one a bank slip), client
// charges, orders with their lines, the remittance operations, and the posting as the
// invoicing routines make it (header, items, context, post, commit).
#include "TelasFaturamentoTestSupport.h"
#include "core/data/ControleTransacao.h"
#include "core/rules/OperacaoFiscal.h"
#include "platform/db/TQuery.h"
#include "registrations/DMVen.h"

#include <map>
#include <vector>

namespace faturamento_teste {

// One line of an order: product, packages, unit price.
struct TLinhaPedido
{
    int produto;
    double qtde;
    double preco;
};

// One item of an invoice: order, product, packages, unit price, value.
struct TItemNota
{
    int pedido;
    int produto;
    double qtde;
    double preco;
    // Taken as given, not computed from qtde and preco; the header's goods total is the sum of
    // these values.
    double valor;
};

class LancamentoNotaBase : public TelaFaturamentoTest
{
protected:
    static constexpr int Plano = 7211;            // 30;60;90 days
    // Same number as Plano, but a key of tc, whereas Plano is a key of plpg.
    static constexpr int CobrancaCarteira = 7211; // document kind "DH"
    static constexpr int CobrancaBoleto = 7212;   // bank slip, "BO"
    static constexpr int LayoutRemessa = 72;      // series "2"
    static constexpr int GrupoRemessa = 7311;

    void SetUp() override
    {
        // Rows of an earlier test go before the base set-up runs. The order matters: cars is
        // emptied here and car only afterwards, and pvplpg, pvs and pvi are emptied ahead of pv.
        for (const char *sql : {"delete from cars", "delete from pvplpg", "delete from pvs",
                                "delete from pvi", "delete from pv", "delete from clipp"})
            ExecutaSQL(QString::fromLatin1(sql));
        TelaFaturamentoTest::SetUp();
        // The column pairs, as start-up registers them.
        RegistrarParesColunasFaturamento();
        // The inserts skip rows that an earlier test already left, so they can run before each
        // test. The updates have no such guard: they count on the companies, client and operation
        // 7101 being there already, since an update that matches no row changes nothing and raises
        // no error.
        for (const char *sql : {
                 "delete from car",
                 "insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'VENDA') on "
                 "conflict do nothing",
                 "insert into mun (muncod, mundes, munufsigla) values (5208707, 'GOIANIA', "
                 "'GO') on conflict do nothing",
                 "update par set parmuncod = 5208707 where parcod in (7001, 7002)",
                 "update cli set climuncodent = 5208707, clicontricms = 'S', cliodesp = 2, "
                 "clidespbol = 1.5 where cliparcod = 7002",
                 "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgcol) values (7211, "
                 "'30/60/90', '30;60;90', 1) on conflict do nothing",
                 "insert into tc (tccod, tcdes, tctdoc) values (7211, 'CARTEIRA', 'DH'), (7212, "
                 "'BOLETO', 'BO') on conflict do nothing",
                 "insert into cfop (cfopcod, cfopnat, cfopdes) values (5949, 'S', 'REMESSA') on "
                 "conflict do nothing",
                 "insert into gt (gtcod, gtdes, gtaliqicms, gtcfopcod, gtcst) values (7311, "
                 "'REMESSA', 0, 5949, '041') on conflict do nothing",
                 "insert into lay (laycod, laydes, laymodelo) values (72, 'REMESSA', '55') on "
                 "conflict do nothing",
                 "update opnf set opnfcpr = 'S', opnfsta = 'GC' where opnfcod = 7101",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        // The company's sequences outlive a single test, so the function that creates them is
        // called only when seq_cpr7001 is not yet in the catalogue.
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from pg_class where relname = "
                                              "'seq_cpr7001'")))
            ExecutaSQL(QStringLiteral("select f_criar_series_empresa(7001)"));
        ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                                  "opnfsta, opnfesp, opnfcpr) values (214, 'VENDA ENTREGA', 'S', "
                                  "'VE', 'GC', 'NF', 'S'), (216, 'REMESSA 214', 'S', 'AC', 'N', "
                                  "'NF', 'N'), (270, 'REMESSA', 'S', 'AC', 'N', 'NF', 'N') on "
                                  "conflict do nothing"));
        // Needs the tax group and CFOP 5949 inserted above, and operations 216 and 270 from the
        // statement just before. The single value passed fills both places where :0 stands.
        ExecutaSQL(QStringLiteral("update opnf set opnfgtcode = :0, opnfgtcodi = :0, "
                                  "opnfcfopcode = 5949, opnfcfopcodi = 5949, "
                                  "opnfcfopcodincontricms = 5949 where opnfcod in (216, 270)"),
                   GrupoRemessa);
        // elnfnum holds the last number used, so the first draw from this layout gives 41 in
        // series 2.
        ExecutaSQL(QStringLiteral("insert into el (elempparcod, ellaycod, elnfnum, elnfserie) "
                                  "values (:0, :1, 40, '2')"),
                   VarArrayOf({Empresa, LayoutRemessa}));
        // Ties both remittance operations to the layout; f_seqnf returns zeros for an operation
        // that has no layout in the company.
        ExecutaSQL(QStringLiteral("insert into eol (eolempparcod, eolopnfcod, eollaycod) values "
                                  "(:0, 216, :1), (:0, 270, :1) on conflict do nothing"),
                   VarArrayOf({Empresa, LayoutRemessa}));
        // Only products 10 and 11 get a package code. For another product, operator[] on the map
        // would quietly add an entry with code 0, so order lines and invoice items must keep to
        // these two.
        embalagens_[10] = Produto(10, {1}).front();
        embalagens_[11] = Produto(11, {1}).front();
        dm_ = ObtemDMVen();
        // Closes whatever is still open in the module, so that a test does not start on rows
        // loaded earlier.
        for (TQuery *q : {dm_->QueryNF, dm_->QueryNFI, dm_->QueryNFILote, dm_->QueryCar,
                          dm_->QueryNFMF, dm_->QueryNFIMF})
            q->Close();
    }

    // The context as an invoicing routine fills it: the plan, the wallet collection type, no
    // effectivation and no working-day move unless a test asks.
    static TContextoFaturamento Contexto()
    {
        TContextoFaturamento c;
        c.PlanoPagamentoFaturamento = Plano;
        c.TipoCobrancaFaturamento = CobrancaCarteira;
        c.ParcelaDiaSemana = false;
        c.ParcelaFeriado = false;
        c.EfetivarAutomatico = false;
        // Permission is already on, so a test that wants effectivation only has to switch
        // EfetivarAutomatico.
        c.EfetivacaoAutomaticaPermitida = true;
        c.FaturarDataSaida = false;
        return c;
    }

    // An approved order of the client, its lines attended as ordered and reserved; its code.
    int Pedido(int pvcod, const std::vector<TLinhaPedido> &linhas)
    {
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod, "
                                  "pvcliparcod, pvplpgcod, pvtccod) values (:0, :1, 'AA', "
                                  "'APROVADO', :2, :3, :4, :5)"),
                   VarArrayOf({Empresa, pvcod, Venda, Cliente, Plano, CobrancaCarteira}));
        ExecutaSQL(QStringLiteral("insert into pvs (pvspvempparcod, pvspvcod, pvspvsta, pvsdhi) "
                                  "values (:0, :1, 'AA', now())"),
                   VarArrayOf({Empresa, pvcod}));
        int seq = 0;
        // Sequence numbers start at 1. A line {10, 3, 20.0} becomes pviseq 1 with 3 both ordered
        // and attended, and 20.0 as both sale and table price, because :5 and :6 are each used
        // twice.
        for (const TLinhaPedido &l : linhas)
            ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, "
                                      "pviprocod, pviuvecod, pviuvemult, pviqtde, pviqtdeate, "
                                      "pvivlven, pvivltab) values (:0, :1, :2, :3, :4, 1, :5, "
                                      ":5, :6, :6)"),
                       VarArrayOf({Empresa, pvcod, ++seq, l.produto, embalagens_[l.produto], l.qtde,
                                   l.preco}));
        // Runs once the lines are in, as it is given just the company and has to find them in the
        // tables.
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(:0)"), Empresa);
        return pvcod;
    }

    // The invoicing routine's work up to the post: the header (issued 2024-03-01, dispatched
    // 2024-03-04, goods = the items' values) and its items, in the module's datasets.
    TDMVen &Prepara(int numero, const TContextoFaturamento &contexto,
                    const std::vector<TItemNota> &itens, int operacao = Venda)
    {
        // Both queries take the same key by position: number, series, client, company. A change to
        // this order must match their parameters.
        const Variant chave = VarArrayOf({numero, QStringLiteral("1"), Cliente, Empresa});
        // Closed and reopened around the new key, because a query reads its parameters when it
        // opens.
        dm_->QueryNF->Close();
        dm_->QueryNF->Params().SetValues(chave);
        dm_->QueryNF->Open();
        dm_->QueryNFI->Close();
        dm_->QueryNFI->Params().SetValues(chave);
        dm_->QueryNFI->Open();
        CarregaOpnfAtual(operacao);
        dm_->ContextoFaturamento = contexto;
        // Summed before the header is appended, since the header carries the total: items worth 60
        // and 40 give 100 in both nfvp and nfvc.
        double produtos = 0;
        for (const TItemNota &i : itens)
            produtos += i.valor;
        TQuery &nf = *dm_->QueryNF;
        nf.Append();
        nf.FieldByName(QStringLiteral("nfempparcod")).SetAsInteger(Empresa);
        nf.FieldByName(QStringLiteral("nfparcod")).SetAsInteger(Cliente);
        nf.FieldByName(QStringLiteral("nfnum")).SetAsInteger(numero);
        nf.FieldByName(QStringLiteral("nfserie")).SetAsString(QStringLiteral("1"));
        nf.FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(operacao);
        nf.FieldByName(QStringLiteral("nfsta")).SetAsString(QStringLiteral("FT"));
        nf.FieldByName(QStringLiteral("nfdemi"))
            .SetAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
        // Three days after issue, so the date a term is counted from shows in the result: 30 days
        // lead to 31 March from issue, but to 3 April from dispatch.
        nf.FieldByName(QStringLiteral("nfdsai"))
            .SetAsDateTime(QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
        nf.FieldByName(QStringLiteral("nffunparcod")).SetAsInteger(Usuario);
        nf.FieldByName(QStringLiteral("nfvp")).SetAsFloat(produtos);
        nf.FieldByName(QStringLiteral("nfvc")).SetAsFloat(produtos);
        nf.FieldByName(QStringLiteral("nfopnfesp")).SetAsString(QStringLiteral("NF"));
        // Each item is posted to its dataset at once, while the header stays in its append until
        // the caller posts it.
        for (const TItemNota &i : itens) {
            TQuery &nfi = *dm_->QueryNFI;
            nfi.Append();
            nfi.FieldByName(QStringLiteral("nfippcod")).SetAsInteger(i.pedido);
            nfi.FieldByName(QStringLiteral("nfipprocod")).SetAsInteger(i.produto);
            nfi.FieldByName(QStringLiteral("nfipuvessegcod")).SetAsInteger(embalagens_[i.produto]);
            nfi.FieldByName(QStringLiteral("nfipuveun")).SetAsString(QStringLiteral("UN"));
            nfi.FieldByName(QStringLiteral("nfipuvemult")).SetAsFloat(1);
            nfi.FieldByName(QStringLiteral("nfiqtde")).SetAsFloat(i.qtde);
            nfi.FieldByName(QStringLiteral("nfivv")).SetAsFloat(i.preco);
            nfi.FieldByName(QStringLiteral("nfivt")).SetAsFloat(i.valor);
            nfi.FieldByName(QStringLiteral("nfigtcfopcod")).SetAsInteger(5102);
            nfi.FieldByName(QStringLiteral("nfigtcst")).SetAsString(QStringLiteral("000"));
            nfi.Post();
        }
        return *dm_;
    }

    // Prepared, posted in the caller's transaction and committed; the invoice's code.
    int Lanca(int numero, const TContextoFaturamento &contexto, const std::vector<TItemNota> &itens,
              int operacao = Venda)
    {
        TDMVen &dm = Prepara(numero, contexto, itens, operacao);
        // Opened after Prepara, so the transaction spans only the header's post. If Post throws,
        // Confirmar is not reached.
        TEscopoTransacao transacao;
        dm.QueryNF->Post();
        transacao.Confirmar();
        // Looks the invoice up by number and series alone, so a test should give each invoice its
        // own number.
        return Inteiro(QStringLiteral("select nfcod from nf where nfnum = :0 and nfserie = '1'"),
                       numero);
    }

    // Package code by product, filled in SetUp and read for order lines and invoice items.
    std::map<int, int> embalagens_;
    TDMVen *dm_ = nullptr;
};

} // namespace faturamento_teste
