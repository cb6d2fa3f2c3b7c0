/*
 * Builds the database state for tests of supplier returns and turns what the loader offers into a
 * note ready to be saved. SetUp runs on top of the invoicing fixture and puts the settings back to
 * known values, since tests change them. The helpers write rows directly with SQL: an entry first,
 * then its lines, then the lots of a line, each using the code or number of the step before, and
 * Devolvida uses up part of the entry. A test then loads the entry, passes the load to
 * NotaDevolucao, types quantities and saves; Resumo flattens a load into short texts for
 * comparison.
 */
#pragma once

// Supplier returns typed against one entry invoice, for the tests of the loading, the save and
// the screen: a supplier in the company's state, an entry operation and two return operations
// (one without CFOPs) numbered from 500, the return CSTs and CFOPs, a brand, a reason, a
// collection type, and the account and cost centre of the receivable title.
#include "../../../invoicing/tests/FaturamentoTestSupport.h"
#include "receiving/imports/DevolucaoNotaEntrada.h"

#include "core/data/ControleTransacao.h"
#include "core/validation/Excecoes.h"
#include "invoicing/returns/SQLDevolucao.h"

namespace devolucao_entrada_teste {

using namespace faturamento_teste;

// The SQL of SetUp repeats these codes as literals, so a code changed here has to be changed there
// too: 7401, 7420 and 7421's account and cost centre go in as plain text.
constexpr int FornecedorDev = 7401;
constexpr int CompraDev = 7411;   // entry, AR
constexpr int OpDevolucao = 7421; // exit DF, "G", CFOP 5202 / 6202
constexpr int OpSemCfop = 7422;   // exit DF, no CFOP
// This is the only row SetUp puts into tdvnf after emptying the table.
constexpr int MotivoDev = 3;
constexpr int CobrancaDev = 7420;
// The station test and the test that starts it must use the same key, or the two would not meet at
// the barrier.
constexpr int BarreiraDev = 918821;
const QString TelaDev = QStringLiteral("DEVOLUÇÃO PARA FORNECEDOR [v26.05.08.1]");

class DevolucaoNotaEntradaTest : public FaturamentoTest
{
public:
    void SetUp() override
    {
        // The base has to run first: several statements below are updates of company 7001, and an
        // update of a row that does not exist changes nothing and raises no error.
        FaturamentoTest::SetUp();
        // The statements run in order, with rows others refer to going in early, such as towns
        // before the supplier. Rows may already exist from an earlier test, hence the conflict
        // clauses; "do update" is used where a test depends on the exact value. The updates undo
        // what tests change: the tax highlighting and title permissions go back to 'N' and the
        // return CFOP of 1102 to NULL. Supplier and company share a town, so 5202 applies and not
        // 6202.
        for (const char *sql :
             {"delete from nfe",
              "delete from fpe",
              "delete from tdvnf",
              "insert into mun (muncod, mundes, munufsigla) values (5208707, 'GOIANIA', 'GO'), "
              "(3550308, 'SAO PAULO', 'SP') on conflict do nothing",
              "insert into par (parcod, pardes, parmuncod) values (7401, 'FORNECEDOR', 5208707) "
              "on conflict (parcod) do update set parmuncod = 5208707",
              "insert into forn (forparcod) values (7401) on conflict do nothing",
              "update par set parmuncod = 5208707 where parcod = 7001",
              "insert into regtrib (regtribcod, regtribdes) values (7301, 'NORMAL') on conflict "
              "do nothing",
              "update emp set empregtribcod = 7301, empdestacaripistdevolforn = 'N' where "
              "empparcod = 7001",
              "update conf set conf_perm_cpr_nfdev = 'N' where confempparcod = 7001",
              "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod, "
              "cstpiscofins_cstdevol) values ('50', 7301, '98') on conflict do nothing",
              "insert into cst_ipi (cst_ipicod, cst_ipi_devol) values ('00', '49') on conflict "
              "(cst_ipicod) do update set cst_ipi_devol = excluded.cst_ipi_devol",
              "insert into cfop (cfopcod, cfopnat) values (1102, 'E'), (5202, 'S'), (6202, 'S') "
              "on conflict (cfopcod) do update set cfopnat = excluded.cfopnat",
              "update cfop set cfop_devolucao = null where cfopcod = 1102",
              "insert into marcas (marcascod, marcasdes) values (7401, 'MARCA') on conflict do "
              "nothing",
              "insert into tdvnf (tdvnf_id, tdvnf_descricao) values (3, 'AVARIA')",
              "insert into tc (tccod, tcdes) values (7420, 'BOLETO') on conflict do nothing",
              "insert into conta (conta_id, conta_descricao, conta_tipo) values (7460, "
              "'DEVOLUCOES', 'C') on conflict do nothing",
              "insert into centro_custo (cc_id, cc_descricao) values (7461, 'COMPRAS') on "
              "conflict do nothing",
              "create sequence if not exists seq_cpr7001"})
            ExecutaSQL(QString::fromLatin1(sql));
        Operacao(CompraDev, "E", "GC", "opnftopnfcod = 'AR'");
        // Both return operations get the same settings here, and the second loses its CFOPs
        // afterwards, so the CFOP is what tells them apart.
        for (int op : {OpDevolucao, OpSemCfop}) {
            Operacao(op, "S", "G",
                     "opnftopnfcod = 'DF', opnfcfopcode = 5202, opnfcfopcodi = 6202, "
                     "opnftipoemissaonf = 'P', opnfpis_cst = null, opnf_conta_id = 7460, "
                     "opnf_cc_id = 7461, opnfgtcode = null");
            // The last used number is 500, so the first return saved under either operation is
            // 501.
            Sequencia(op, 500);
        }
        ExecutaSQL(QStringLiteral("update opnf set opnfcfopcode = null, opnfcfopcodi = null where "
                                  "opnfcod = :0"),
                   OpSemCfop);
    }

    // A product of the brand with its packaging of 1 and 1000 units in stock.
    static int ProdutoMarca(int procod)
    {
        // Produto gives back one packaging code for each factor asked for; with the single factor
        // 1 the first is the only one. The brand set next is what makes the loader offer the
        // product.
        const int emb = Produto(procod, {1})[0];
        ExecutaSQL(QStringLiteral("update pro set promarcascod = 7401 where procod = :0"), procod);
        return emb;
    }

    static int Entrada(int numero)
    {
        // The series '1' is repeated by NotaDevolucao, so the two must stay the same. The new code
        // comes back from the insert itself and is what the other helpers expect.
        return Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                      "nfopnfcod, nfsta, nfdtemi) values (:0, :1, :2, '1', :3, "
                                      "'FT', now()) returning nfcod"),
                       VarArrayOf({Empresa, FornecedorDev, numero, CompraDev}));
    }

    // A line of the entry: `qtde` units worth `valor`, CFOP 1102, PIS/COFINS CST "50".
    static void Linha(int nfcod, int seq, int procod, int emb, double qtde, double valor = 100)
    {
        // The value is for the whole line and not per unit: 80 for 4 units makes 60 for 3. The
        // CFOP and CST set next are what the return's own are derived from, CST '50' becoming '98'
        // through the seeded table.
        Item(nfcod, seq, procod, emb, 1, qtde, valor);
        ExecutaSQL(QStringLiteral("update nfi set nficfopcod = 1102, nficstpiscofinscod = '50' "
                                  "where nfinfcod = :0 and nfiseq = :1"),
                   VarArrayOf({nfcod, seq}));
    }

    // A stored return of `entrada` (status `status`) taking `qtde` of the product.
    static int Devolvida(int entrada, int numero, int procod, int emb, double qtde,
                         const char *status = "FT")
    {
        const int nf = Nota(numero, OpDevolucao, status);
        // The link to the entry is what makes the loader count this note against it. Only an item
        // is stored; a test that needs a lot used up inserts the nfilote row itself.
        ExecutaSQL(QStringLiteral("update nf set nfdevolnfcod = :0, nfparcod = :1 where nfcod = "
                                  ":2"),
                   VarArrayOf({entrada, FornecedorDev, nf}));
        Item(nf, 1, procod, emb, 1, qtde);
        return nf;
    }

    // The lot `lote` of the entry's line with `qtde`.
    static void LoteEntrada(int nfcod, int seq, int procod, int emb, int lote, double qtde)
    {
        // Created only on first use, so a lot can be named again. It starts with 100 units in
        // stock whatever the entry's quantity is; `qtde` goes only into the row that ties the lot
        // to the line.
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from lote where lotecod = :0"), lote))
            Lote(lote, procod, QStringLiteral("L%1").arg(lote), QStringLiteral("2030-01-01"), 100);
        ExecutaSQL(QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, "
                                  "nfilotelotecod, nfiloteprocod, nfiloteuvecod, nfiloteuvedes, "
                                  "nfiloteuveun, nfiloteuvemult, nfiloteqtde) values (:0, :1, "
                                  ":2, :3, :4, 'EMB', 'UN', 1, :5)"),
                   VarArrayOf({nfcod, seq, lote, procod, emb, qtde}));
    }

    static TNotaDevolucaoEntrada NotaDevolucao(int entrada, const TCargaDevolucao &c)
    {
        TNotaDevolucaoEntrada n;
        n.Operacao = OpDevolucao;
        n.Fornecedor = FornecedorDev;
        n.Motivo = MotivoDev;
        n.Entrada = entrada;
        // Read from the stored entry, so the caller passes only the code. Quantities stay as
        // loaded, and observation and instalments stay empty until the test types them.
        n.NumeroEntrada = Inteiro(QStringLiteral("select nfnum from nf where nfcod = :0"), entrada);
        n.SerieEntrada = QStringLiteral("1");
        n.Itens = c.Itens;
        n.Lotes = c.Lotes;
        return n;
    }

    // "product:returnable" of the load, and "lot:returnable" of its lots.
    static QStringList Resumo(const TCargaDevolucao &c)
    {
        // Items come before lots, both in the order of the load, and the comparisons rely on that
        // order.
        QStringList r;
        for (const auto &i : c.Itens)
            r << QStringLiteral("%1:%2").arg(i.Produto).arg(
                i.Valor(QStringLiteral("qtde_disp_devol")));
        for (const auto &l : c.Lotes)
            r << QStringLiteral("L%1:%2").arg(l.Lote).arg(l.QtdeDisponivel);
        return r;
    }
};

} // namespace devolucao_entrada_teste
