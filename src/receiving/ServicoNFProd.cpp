/*
 * Saves purchase-entry invoices of operations with nature "E" and type "CP", and deletes them
 * again. Grava validates, totals the items, takes a number and locks the stock rows, then writes
 * the invoice, its items, the stock changes and, where the operation calls for it, the payable
 * title. Exclui runs that backwards in its own transaction: it locks the finance rows, the invoice
 * and the stock, subtracts what was added, restores the product costs, cancels the titles and
 * marks the invoice "EX". The two methods meet in the database, through the key Grava returns, the
 * item rows and the operation's status, so a change to what one writes must be matched in the
 * other.
 */
#include "receiving/ServicoNFProd.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "finance/receivables/DMCPR.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "products/EventosPreco.h"
#include "receiving/ServicoExclusaoEntrada.h"
#include "receiving/TituloPagarEntrada.h"

#include <QStringList>

#include <set>

// Named (not anonymous): the folder is built as one unit.
namespace nota_produtor {

// The products as an integer array literal for a bound parameter, ascending.
QString ListaProdutos(const std::set<int> &produtos)
{
    // The set has already dropped repeats and sorted the codes, so products 7, 3 and 7 give
    // "{3,7}".
    QStringList l;
    for (int p : produtos)
        l << QString::number(p);
    return QStringLiteral("{") + l.join(QLatin1Char(',')) + QStringLiteral("}");
}

// Locks the company's stock rows of `produtos` in product order (the program's lock order); a
// product without a stock row refuses with the stock functions' text.
void TravaEstoque(int empresa, const std::set<int> &produtos)
{
    // With no products there is nothing to lock, and the query is skipped.
    if (produtos.empty())
        return;
    // The subquery sorts the products before the outer select calls f_estoque_travar on them, so
    // two transactions sharing products ask for the rows in the same order and do not deadlock on
    // them. The count folds the calls into one result row.
    ExecutaSQL(QStringLiteral("select count(f_estoque_travar(:0, p)) from (select "
                              "unnest(cast(:1 as integer[])) as p order by 1) t"),
               VarArrayOf({empresa, ListaProdutos(produtos)}));
}

// Takes the operation's status, not the invoice's. For "G" and "GC" Grava raises both estqtde and
// estqtdebloq, so the goods arrive blocked.
bool BloqueiaEstoque(const QString &status)
{
    return status == QLatin1String("G") || status == QLatin1String("GC");
}

// Also the operation's status. "GC" satisfies this test and BloqueiaEstoque, so such an entry
// moves estqtdecont as well as the other two quantities; "C" moves estqtdecont alone.
bool MoveContabil(const QString &status)
{
    return status == QLatin1String("C") || status == QLatin1String("GC");
}

// A stock row's update built from bound assignments: "update est set estappcod = estappcod"
// with ", col = coalesce(col, 0) + :n" appended.
struct TEstoque
{
    // The self-assignment changes nothing. It lets each later fragment start with a comma, and
    // keeps the statement valid when no column is appended.
    QString Sql = QStringLiteral("update est set estappcod = estappcod");
    // A value's position here is its placeholder number in Sql, so text and value must be appended
    // together.
    QList<Variant> Valores;
    // The placeholder number is the list size before the value is added: a first call for estqtde
    // with 120 appends ", estqtde = coalesce(estqtde, 0) + cast(:0 as numeric)". A null column
    // counts as zero, and a negative value subtracts.
    void Soma(const char *coluna, double valor)
    {
        const QString nome = QString::fromLatin1(coluna);
        Sql += QStringLiteral(", ") + nome + QStringLiteral(" = coalesce(") + nome +
               QStringLiteral(", 0) + cast(:") + QString::number(Valores.size()) +
               QStringLiteral(" as numeric)");
        Valores << RoundTo(valor, -4);
    }
    void Atribui(const char *coluna, const Variant &valor)
    {
        Sql += QStringLiteral(", ") + QString::fromLatin1(coluna) + QStringLiteral(" = :") +
               QString::number(Valores.size());
        Valores << valor;
    }
    // Ends the statement, so an object serves one stock row and is run once; a second run would
    // append another where clause. With two values already bound, the company becomes :2 and the
    // product :3.
    void Executa(int empresa, int produto)
    {
        const int n = Valores.size();
        Sql += QStringLiteral(" where estempparcod = :") + QString::number(n) +
               QStringLiteral(" and estprocod = :") + QString::number(n + 1);
        Valores << empresa << produto;
        ExecutaSQL(Sql, VarArrayOf(Valores));
    }
};

} // namespace nota_produtor

// Sums the items without rounding; Grava rounds the sums to two decimals as it writes them, so the
// stored totals are not sums of rounded lines.
TTotaisNotaProdutor TServicoNFProd::CalculaTotaisNota(const TNotaProdutor &nota)
{
    TTotaisNotaProdutor t;
    for (const auto &i : nota.Itens) {
        // Other expenses enter the ICMS base, so the tax must use the same enlarged base. A base
        // of 1000 with expenses of 50 at 12 percent gives 1050 and a tax of 126.
        t.BaseICMS += i.BaseICMS + i.OutrasDespesas;
        t.ICMS += (i.BaseICMS + i.OutrasDespesas) * i.AliqICMS / 100;
        t.BaseSub += i.BaseSub;
        t.ICMSSub += i.ValorSub;
        // The item discount comes off here, and nota.Desconto comes off the final total, so the
        // two must not hold the same discount.
        t.Produtos += i.Total - i.Desconto;
        t.OutrasDespesas += i.OutrasDespesas;
        t.IPI += i.IPI;
    }
    // IPI and ICMSSub are added to the total, while plain ICMS is not. Products of 980, freight of
    // 30, other expenses of 50 and an invoice discount of 10, with the rest zero, give 1050.
    t.Total = t.Produtos + nota.Frete + nota.Seguro + t.OutrasDespesas + t.IPI + t.ICMSSub -
              nota.Desconto;
    return t;
}

// Returns the key under which the invoice was stored, with the number and series taken from the
// database rather than from the caller. The refusals and the totals come before the transaction
// opens, so a refused invoice uses no number and holds no lock.
TServicoNFProd::TChave TServicoNFProd::Grava(const TNotaProdutor &nota)
{
    using namespace nota_produtor;
    RegistroOpnf opnf;
    CarregaOpnf(nota.Operacao, opnf);
    // The screen's checks, kept by the service for any caller.
    if (opnf.Natureza.trimmed() != QLatin1String("E") ||
        opnf.TipoOperacao.trimmed() != QLatin1String("CP"))
        throw Exception(QStringLiteral("Informe a operação da nota fiscal."));
    if (nota.Itens.isEmpty())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
    const TTotaisNotaProdutor totais = CalculaTotaisNota(nota);
    TEscopoTransacao transacao;

    // The number under the series row's lock, then the stock rows: the program's lock order.
    TChave chave;
    chave.Empresa = nota.Empresa;
    chave.Fornecedor = nota.Fornecedor;
    {
        // The function answers number and series in one text split by a semicolon: "152;1" gives
        // number 152 and series "1".
        const QString numeroSerie = RetornaValorSQL(QStringLiteral("select f_elseqserie(:0, :1)"),
                                                    VarArrayOf({nota.Empresa, nota.Operacao}))
                                        .AsString();
        const int p = numeroSerie.indexOf(QLatin1Char(';'));
        chave.Numero = numeroSerie.left(p).toInt();
        chave.Serie = numeroSerie.mid(p + 1);
    }
    // A product may stand on several items; the set makes it one lock request, in ascending order.
    std::set<int> produtos;
    for (const auto &i : nota.Itens)
        produtos.insert(i.Produto);
    TravaEstoque(nota.Empresa, produtos);

    // One reading of the server clock serves both the stock's last-entry date and the title's
    // time.
    const QDateTime agora = DataHoraServidor();
    // The invoice starts as "NA", the status Exclui later looks for to know that the quantity is
    // still blocked. Placeholder :1 is used twice, so the supplier also fills nfdevpar. The
    // returned nfcod links the items, instalments and title to this row.
    const int nfcod =
        RetornaValorSQL(
            QStringLiteral(
                "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
                "nfdemi, nfdsai, nfdlan, nffunparcod, nftf, nfbcicms, nfvicms, nfbcicmssub, "
                "nfvicmssub, nfvp, nfvf, nfvs, nfvodesp, nfvipi, nfvodesc, nfvisento, "
                "nfvoutros, nfvc, nf_p_form, nfdevpar, nftipoemissao) values (:0, :1, :2, :3, "
                ":4, 'NA', :5, :6, :7, :8, :9, :10, :11, :12, :13, :14, :15, :16, :17, :18, "
                ":19, :20, :21, :22, :23, :1, 'P') returning nfcod"),
            VarArrayOf({nota.Empresa,
                        nota.Fornecedor,
                        chave.Numero,
                        chave.Serie,
                        nota.Operacao,
                        Variant(QDateTime(nota.Emissao, QTime(0, 0))),
                        Variant(QDateTime(nota.Saida, QTime(0, 0))),
                        Variant(nota.Lancamento),
                        nota.Usuario,
                        nota.TipoFrete,
                        RoundTo(totais.BaseICMS, -2),
                        RoundTo(totais.ICMS, -2),
                        RoundTo(totais.BaseSub, -2),
                        RoundTo(totais.ICMSSub, -2),
                        RoundTo(totais.Produtos, -2),
                        nota.Frete,
                        nota.Seguro,
                        RoundTo(totais.OutrasDespesas, -2),
                        RoundTo(totais.IPI, -2),
                        nota.Desconto,
                        nota.Isento,
                        nota.Outros,
                        RoundTo(totais.Total, -2),
                        QString::fromLatin1(MoveContabil(opnf.Status) ? "S" : "N")}))
            .AsInteger();

    // The items, each with its cost and its stock row.
    for (const auto &i : nota.Itens) {
        // The returned nfiseq is needed for the cost update below, because nfcod and product do
        // not identify a row when the product is repeated.
        const int seq =
            RetornaValorSQL(
                QStringLiteral(
                    "insert into nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, "
                    "nfinfserie, nfippcod, nfipprocod, nfipuvessegcod, nfipuveun, nfipuvemult, "
                    "nfiqtde, nfivt, nfivdesc, nfialiqicms, nfivbcicms, nfivisento, nfivoutros, "
                    "nfivbcicmsret, nfivret, nfivipi, nfigtcfopcod, nfigtcst, nfivdesprat, "
                    "nfivdespnrat, nfipercbonpr, nfipercbonfi, nfivendor) values (:0, :1, :2, "
                    ":3, :4, 0, :5, :6, :7, :8, :9, :10, :11, :12, :13, :14, :15, :16, :17, :18, "
                    ":19, :20, 0, 0, 0, 0, 0) returning nfiseq"),
                VarArrayOf({nfcod,     nota.Empresa, nota.Fornecedor, chave.Numero, chave.Serie,
                            i.Produto, i.Embalagem,  i.Unidade,       i.Mult,       i.Qtde,
                            i.Total,   i.Desconto,   i.AliqICMS,      i.BaseICMS,   i.Isento,
                            i.Outros,  i.BaseSub,    i.ValorSub,      i.IPI,        i.CFOP,
                            i.CST}))
                .AsInteger();
        // The line's purchase and real costs (totals of the line), as every entry keeps them.
        Variant custos;
        CalculaCustoEntradaItem(nullptr, nullptr, nfcod, i.Produto, QChar('T'), 0, custos,
                                i.Embalagem);
        // Stored in nficre as the line's total, not per unit; RetornaCustoAnterior divides it by
        // the quantity when it reads it back.
        const double custoReal = custos[1].AsFloat();
        ExecutaSQL(
            QStringLiteral("update nfi set nficustocompra = :0, nficre = :1 where "
                           "nfinfcod = :2 and nfiseq = :3"),
            VarArrayOf({RoundTo(custos[0].AsFloat(), -4), RoundTo(custoReal, -4), nfcod, seq}));

        // Stock is kept in base units: 10 packages of 12 add 120. Exclui recomputes the same
        // product from nfiqtde and nfipuvemult.
        const double q = i.Qtde * i.Mult;
        TEstoque est;
        if (MoveContabil(opnf.Status))
            est.Soma("estqtdecont", q);
        if (BloqueiaEstoque(opnf.Status)) {
            est.Soma("estqtde", q);
            est.Soma("estqtdebloq", q);
            est.Atribui("estdue", Variant(agora.date()));
            est.Atribui("estqtdeue", RoundTo(q, -4));
        }
        if (opnf.CalculaCusto) {
            // The cost per base unit, as the entry update reads the line's.
            const double unitario = q != 0 ? RoundTo(custoReal / q, -4) : 0;
            // SQL reads the right-hand sides from the row as it was before the update, so
            // estcustoant receives the old cost even though estcre is assigned in the same
            // statement. The fragment binds no value and leaves the placeholder numbering intact.
            est.Sql += QStringLiteral(", estcustoant = estcre");
            est.Atribui("estcre", unitario);
        }
        est.Executa(nota.Empresa, i.Produto);
    }

    // The instalments on the invoice, and with payables its title, instalments and documents.
    if (opnf.GeraConta && !nota.Parcelas.isEmpty()) {
        // One title covers all the instalments. When the operation creates no account, or the
        // invoice has no instalments, neither nfpg rows nor a title are written.
        TTituloPagarEntrada titulo;
        titulo.Empresa = nota.Empresa;
        titulo.Fornecedor = nota.Fornecedor;
        titulo.Usuario = nota.Usuario;
        titulo.Nota = nfcod;
        titulo.Numero = chave.Numero;
        titulo.Serie = chave.Serie;
        titulo.Emissao = nota.Emissao;
        titulo.Lancamento = nota.Lancamento;
        titulo.Horario = agora;
        titulo.Conta = opnf.ContaContabil;
        titulo.CentroCusto = opnf.CentroCusto;
        // Instalments are numbered from 1 in the order of nota.Parcelas.
        int n = 1;
        for (const auto &p : nota.Parcelas) {
            ExecutaSQL(
                QStringLiteral("insert into nfpg (nfpgnfcod, nfpgnfempparcod, "
                               "nfpgnfparcod, nfpgnfnum, nfpgnfserie, nfpgcod, nfpgv, "
                               "nfpgdvenc, nfpgtccod) values (:0, :1, :2, :3, :4, :5, :6, "
                               ":7, :8)"),
                VarArrayOf({nfcod, nota.Empresa, nota.Fornecedor, chave.Numero, chave.Serie, n++,
                            p.Valor, Variant(QDateTime(p.Vencimento, QTime(0, 0))), p.Cobranca}));
            // The same instalment goes to the invoice and to the title, which keeps their values
            // and due dates equal.
            titulo.Parcelas << TTituloPagarEntrada::TParcela{p.Cobranca, p.Valor, p.Vencimento};
        }
        LancaTituloPagarEntrada(titulo);
    }

    // The history row refers to the invoice by company, supplier, number and series, not by nfcod.
    ExecutaSQL(
        QStringLiteral("insert into nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, "
                       "nfsnfserie, nfsnfsta, nfsdhi, nfsobs, nfsparcod) values (:0, :1, "
                       ":2, :3, 'NA', now(), 'Entrada da Nota fiscal', :4)"),
        VarArrayOf({nota.Empresa, nota.Fornecedor, chave.Numero, chave.Serie, nota.Usuario}));
    if (!nota.Observacao.isEmpty())
        ExecutaSQL(QStringLiteral("update nf set nfobs = :0 where nfcod = :1"),
                   VarArrayOf({nota.Observacao, nfcod}));
    // Runs after the items have received their costs and before the commit.
    RetornaValorSQL(QStringLiteral("select f_atualizar_nfidet(:0)"), nfcod);
    // The number, invoice, stock and title are confirmed together, after the last write.
    transacao.Confirmar();
    return chave;
}

// Exclui uses this text both when the key finds no invoice and when the locked row turns out to be
// "EX".
QString TServicoNFProd::MensagemJaExcluida()
{
    return QStringLiteral("Esta Nota Fiscal já foi excluída!");
}

// Works out a product's current and previous cost as if the entry `excluida` did not exist.
// Returns false when that entry is not among the two newest, since neither cost then comes from
// it. An empty estcre on a true result means the current cost stays. The entry must not yet be
// marked "EX", or the query would leave it out and the answer would be false.
bool TServicoNFProd::RetornaCustoAnterior(int empresa, int produto, int excluida,
                                          std::optional<double> &estcre, double &estcustoant)
{
    struct TEntrada
    {
        int Nota;
        double Custo;
    };
    QList<TEntrada> entradas;
    // Newest first by issue date, with nfcod deciding within a date. Only operations that move
    // physical stock count, and a line with zero or null quantity yields a cost of 0. A product on
    // two lines of one invoice yields two rows.
    auto q = AbreConsultaSQL(
        QStringLiteral("select nfcod, case when coalesce(nfiqtde * nfipuvemult, 0) = 0 then 0 "
                       "else coalesce(nficre, 0) / (nfiqtde * nfipuvemult) end from nf join nfi "
                       "on nfinfcod = nfcod join opnf on opnfcod = nfopnfcod where nfempparcod "
                       "= :0 and nfipprocod = :1 and opnfnat = 'E' and opnfsta in ('G', 'GC') "
                       "and nfsta <> 'EX' order by nfdemi desc, nfcod desc, nfiseq"),
        VarArrayOf({empresa, produto}));
    for (; !q->Eof(); q->Next())
        entradas << TEntrada{q->Fields(0).AsInteger(), RoundTo(q->Fields(1).AsFloat(), -4)};
    // The deleted entry's position among the two newest, and the others after it.
    int posicao = -1;
    // Costs of the other entries, still newest first; rows of the deleted one are left out.
    QList<double> outras;
    for (int k = 0; k < entradas.size(); ++k) {
        if (entradas[k].Nota == excluida) {
            // Only the first row found at index 0 or 1 sets the position, so later rows of the
            // same invoice do not change it.
            if (posicao < 0 && k <= 1)
                posicao = k;
        } else
            outras << entradas[k].Custo;
    }
    if (posicao < 0)
        return false;
    // With fewer entries than needed, the oldest other one found stands for the missing.
    auto outra = [&outras](int k) {
        if (outras.isEmpty())
            return 0.0;
        // With a single other entry, asking for the second answers the first; with none, the cost
        // is 0.
        return outras[std::min(k, int(outras.size()) - 1)];
    };
    // Costs 12 (deleted), 10 and 9 give a current cost of 10 and a previous one of 9. If the 10 is
    // the deleted one, the current 12 stays and the previous becomes 9.
    estcre.reset();
    if (posicao == 0)
        estcre = outra(0);
    // Either way the entry after the deleted one is the second other entry.
    estcustoant = outra(1);
    return true;
}

// Locks instalments, documents, invoice and stock rows in that order, and makes its checks before
// the first change. Changing the lock order risks a deadlock with other code that follows it.
void TServicoNFProd::Exclui(const TChave &chave, int usuario)
{
    using namespace nota_produtor;
    TEscopoTransacao transacao;
    const Variant chaveSql =
        VarArrayOf({chave.Empresa, chave.Fornecedor, chave.Numero, chave.Serie});
    // The invoice of the key: the live one, else the last deleted one.
    const int nfcod =
        RetornaValorSQL(QStringLiteral("select nfcod from nf where nfempparcod = :0 and nfparcod "
                                       "= :1 and nfnum = :2 and nfserie = :3 order by nfsta = "
                                       "'EX', nfcod desc limit 1"),
                        chaveSql)
            .AsInteger();
    if (nfcod == 0)
        throw Exception(MensagemJaExcluida());

    // 1. The instalments of its title, then their documents, read under their locks.
    AbreConsultaSQL(QStringLiteral("select 1 from cprpg g join f_nf_parcelas(:0) t on "
                                   "g.cprpgcprempparcod = t.empresa and g.cprpgcprcod = t.conta "
                                   "and g.cprpgcod = t.parcela order by g.cprpgcprempparcod, "
                                   "g.cprpgcprcod, g.cprpgcod for update of g"),
                    nfcod);
    // Both lists are gathered before anything is cancelled, while the links from the invoice to
    // its titles still stand.
    QList<int> documentos;
    QList<int> titulos;
    {
        auto q = AbreConsultaSQL(QStringLiteral("select distinct cdedoccod from cde join "
                                                "f_nf_parcelas(:0) t on cdecprpgcprempparcod = "
                                                "t.empresa and cdecprpgcprcod = t.conta and "
                                                "cdecprpgcod = t.parcela order by 1"),
                                 nfcod);
        for (; !q->Eof(); q->Next())
            documentos << q->Fields(0).AsInteger();
        auto t = AbreConsultaSQL(
            QStringLiteral("select distinct conta from f_nf_parcelas(:0) order by 1"), nfcod);
        for (; !t->Eof(); t->Next())
            titulos << t->Fields(0).AsInteger();
    }
    // The statuses are kept and judged only after the invoice's own, so a deletion that waited for
    // another one reports the invoice as already deleted, not its documents as changed.
    const auto situacao = TDMDoc::TravaDocumentos(documentos);

    // 2. The invoice, its status read again under its lock.
    QString status;
    int operacao = 0;
    {
        // The for update waits for any transaction holding the row, so of two simultaneous
        // deletions the second sees "EX" and stops before subtracting the stock again.
        auto q = AbreConsultaSQL(
            QStringLiteral("select nfsta, nfopnfcod from nf where nfcod = :0 for update"), nfcod);
        status = q->Fields(0).AsString().trimmed();
        operacao = q->Fields(1).AsInteger();
    }
    if (status == QLatin1String("EX"))
        throw Exception(MensagemJaExcluida());
    for (const auto &s : situacao)
        if (s.Status != QLatin1String("LA"))
            throw Exception(TServicoExclusaoEntrada::MensagemFinanceiroAlterado());
    RegistroOpnf opnf;
    CarregaOpnf(operacao, opnf);

    // 3. Its products' stock rows, in product order.
    auto itens = AbreConsultaSQL(QStringLiteral("select nfipprocod, nfiqtde * nfipuvemult, "
                                                "nfinfempparcod from nfi where nfinfcod = :0 "
                                                "order by nfiseq"),
                                 nfcod);
    std::set<int> produtos;
    // The result is walked twice, first to collect the products to lock and then to update them,
    // hence the return to the first row in both loops.
    for (itens->First(); !itens->Eof(); itens->Next())
        produtos.insert(itens->Fields(0).AsInteger());
    TravaEstoque(chave.Empresa, produtos);

    // 4. The stock taken back, the cost restored.
    for (itens->First(); !itens->Eof(); itens->Next()) {
        // Lines of the same product each take back their own quantity. The cost restored is the
        // same each time, because the entries it is read from do not change during the loop.
        const int produto = itens->Fields(0).AsInteger();
        const double q = itens->Fields(1).AsFloat();
        const int empresa = itens->Fields(2).AsInteger();
        TEstoque est;
        // Handles "C" alone; "GC" subtracts this quantity further down, so it is taken only once.
        if (opnf.Status == QLatin1String("C"))
            est.Soma("estqtdecont", -q);
        if (BloqueiaEstoque(opnf.Status)) {
            est.Soma("estqtde", -q);
            // The blocked quantity is taken back only while the invoice still has the status Grava
            // gave it. A "GC" line of 120 then lowers estqtde, estqtdebloq and estqtdecont by 120;
            // under another status estqtdebloq is left alone.
            if (status == QLatin1String("NA"))
                est.Soma("estqtdebloq", -q);
            if (opnf.Status == QLatin1String("GC"))
                est.Soma("estqtdecont", -q);
        }
        std::optional<double> estcre;
        double estcustoant = 0;
        if (opnf.CalculaCusto &&
            RetornaCustoAnterior(empresa, produto, nfcod, estcre, estcustoant)) {
            // When the deleted entry was the second newest, the current cost belongs to a later
            // one and must not be overwritten.
            if (estcre)
                est.Atribui("estcre", *estcre);
            est.Atribui("estcustoant", estcustoant);
        }
        est.Executa(empresa, produto);
    }

    // 5. The title cancelled with its instalments and documents.
    for (int conta : std::as_const(titulos)) {
        // A fresh module is opened for each title, by account and company; a title that is not
        // found is skipped.
        TDMCPR modulo;
        modulo.Abrir(VarArrayOf({Variant(conta), Variant(chave.Empresa)}));
        if (!modulo.Q().IsEmpty())
            modulo.CancelarConta();
    }

    ExecutaSQL(QStringLiteral("insert into nfs (nfsnfempparcod, nfsnfnum, nfsnfserie, "
                              "nfsnfparcod, nfsnfsta, nfsdhi, nfsobs, nfsparcod) values (:0, :1, "
                              ":2, :3, 'EX', now(), 'Nota Fiscal Cancelada ', :4)"),
               VarArrayOf({chave.Empresa, chave.Numero, chave.Serie, chave.Fornecedor, usuario}));
    // Marking the invoice comes after the cost restoration, which still needs to find it among the
    // live entries. The row and its items stay in the database.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), nfcod);
    transacao.Confirmar();
}
