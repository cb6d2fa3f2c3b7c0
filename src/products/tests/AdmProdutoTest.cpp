/*
 * Drives the product administration form against a real database: filtering, ordering, ticking
 * rows, applying changes to them, exporting and looking up codes. The fixture rebuilds the same
 * products before each test, and the expected lists follow from the one thing in which each
 * product differs. The tests act through the form's public controls and handlers and then compare
 * its datasets, the stored rows or the files written. Answers to messages and dialogs must be
 * queued before the action that opens them, and a count of zero pending answers then shows that
 * they all appeared.
 */
#include "CadastrosProdutosTestSupport.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/FormExportaArq.h"
#include "platform/db/TField.h"
#include "platform/rtl/StrUtils.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "products/FormAdmProduto.h"
#include "products/FormAdmProdutoExporta.h"

#include <QProcess>
#include <QTemporaryDir>
#include <functional>

namespace {

// Company 1 (São Paulo, tax regime 1) and its products. Complete: 1001 to 1012 (principal
// packaging, principal supplier 50 of São Paulo, application 1, brand 1, department 1 > 11 >
// 111 > 1111, family 1, PIS/COFINS "01" of the regime, NCM 10063021 taxed by group 901 inside
// the state, CST IPI "50" at 5 %, both credit flags 'S', supplier other expenses 'V' 3), each
// one apart in one thing:
//   1002 principal supplier 51 (of Rio), 50 alternative;  1003 no NCM;  1004 CEST 0100100;
//   1005 department 2 with no section, packaging "CX";  1006 commission category 2,
//   application 2, revenue nature 101;  1007 group 902 by product;  1008 PIS/COFINS "02",
//   CST IPI "99";  1009 family 2, brand 2;  1010 address A-1 1/2/3/4/5, not sold, not in the
//   sales force, sold in B2B;  1011 out of line;  1012 last receipt 10 days ago (1001: 40).
// Incomplete, never listed: 2001 no principal packaging, 2002 no principal supplier, 2003 no
// application, 2004 no brand, 2005 no department, 2006 a PIS/COFINS code of another regime.
// Descriptions run backwards ("P999" is 1001), references "R" + code.
class AdmProdutoTest : public CadastrosProdutosTest
{
protected:
    // Besides running before each test, this is called again by AplicarAosMarcados between its
    // cases, so it has to work on a database that already holds its own rows.
    void SetUp() override
    {
        // These rows name products (nfiprocod, tribproprocod), so they go before the base class
        // rebuilds its data. nfi comes before nf because its lines point at the invoices through
        // nfinfcod.
        for (const char *sql : {"delete from nfi", "delete from nf", "delete from tribpro"})
            ExecutaSQL(QString::fromLatin1(sql));
        CadastrosProdutosTest::SetUp();
        // trib is emptied first since its rows name NCMs. Starting from empty tables also fixes
        // the listing counts that Lookups expects, such as 4 PIS/COFINS codes and 3 IPI codes.
        for (const char *sql :
             {"delete from trib", "delete from ce", "delete from depp", "delete from ncm",
              "delete from cstpiscofins", "delete from cst_ipi", "delete from cest"})
            ExecutaSQL(QString::fromLatin1(sql));
        // Must run between the deletes and the inserts: ncm and depp were just emptied, and the
        // list below adds only NCM 22029900 and department 2, while the products use NCM 10063021
        // and department 1.
        SemeiaCodigosProduto();
        // The order matters: code tables first, then products, then packaging, stock and supplier
        // rows, and last the updates that set single products apart. gt is not emptied above,
        // hence its "on conflict do update". The description is 'P' || (2000 - p), so 1001 is
        // "P999" and 1012 is "P988", and ascending descriptions mean descending codes. The gross
        // weight 1.2346 has more decimals than the grid or the export shows, so that their
        // rounding can be told apart.
        for (const char *sql :
             {"insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', "
              "'SP'), (3304557, 'RIO DE JANEIRO', 'RJ') on conflict do nothing",
              "update par set parmuncod = 3550308 where parcod in (1, 50)",
              "update par set parmuncod = 3304557, parfan = 'OUTRO' where parcod = 51",
              "insert into regtrib (regtribcod, regtribdes) values (2, 'SIMPLES') on "
              "conflict do nothing",
              "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_descricao, "
              "cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins, cstpiscofins_regtribcod, "
              "cstpiscofins_nat) values ('01', 'TRIBUTAVEL', 1.65, 7.6, 1, 'S'), ('02', "
              "'ALIQUOTA DIFERENCIADA', 2, 9.6, 1, 'S'), ('50', 'CREDITO', 0, 0, 1, 'E'), "
              "('99', 'OUTRAS', 0, 0, 2, 'S')",
              "insert into cst_ipi (cst_ipicod, cst_ipides) values ('50', 'SAIDA "
              "TRIBUTADA'), ('99', 'OUTRAS SAIDAS'), ('00', 'ENTRADA')",
              "insert into cest (cestnum, cestdes) values ('0100100', 'AUTOPECAS')",
              "insert into ncm (ncmnum, ncmdes) values ('22029900', 'OUTRAS BEBIDAS')",
              "insert into ce (cecod, cedes, cesigla) values (2, 'PROMOCAO', 'P')",
              "insert into app (appcod, appdes, appsigla) values (2, 'CONSUMO', 'CO')",
              "insert into depp (deppcod, deppdes) values (2, 'LIMPEZA')",
              "insert into fam (famcod, famdes) values (1, 'GRAOS'), (2, 'LIMPEZA')",
              "insert into marcas (marcascod, marcasdes) values (2, 'OUTRA')",
              "insert into gt (gtcod, gtdes, gtcst, gtaliqicms, gtpercrbcicms, gtaliqiva, "
              "gtfcpaliqicms, gtfcpaliqicmsst) values (901, 'TRIBUTADO 18', '00', 18, 0, 0, "
              "2, 0), (902, 'SUBSTITUICAO', '60', 18, 10, 35.5, 1, 1) on conflict (gtcod) do "
              "update set gtdes = excluded.gtdes, gtcst = excluded.gtcst, gtaliqicms = "
              "excluded.gtaliqicms, gtpercrbcicms = excluded.gtpercrbcicms, gtaliqiva = "
              "excluded.gtaliqiva, gtfcpaliqicms = excluded.gtfcpaliqicms, gtfcpaliqicmsst "
              "= excluded.gtfcpaliqicmsst",
              "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
              "values (1, 'SP', 'SP', '10063021', 901)",
              "insert into pro (procod, prodes, proref, promarcascod, prodeppcod, prosecpcod, "
              "procatcod, proscatcod, proncm, profamcod) select p, 'P' || (2000 - p), 'R' || "
              "p, 1, 1, 11, 111, 1111, '10063021', 1 from generate_series(1001, 1012) p union "
              "all select p, 'INCOMPLETO ' || p, 'R' || p, 1, 1, 11, 111, 1111, '10063021', 1 "
              "from generate_series(2001, 2006) p",
              "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvedivunit, "
              "uvepesobruto, uvepesoliq) select p * 10, p, 'P', 'UN', 'UN', 1, 1.2346, 1.1 "
              "from generate_series(1001, 1012) p union all select p * 10, p, 'P', 'UN', "
              "'UN', 1, 1, 1 from generate_series(2002, 2006) p union all select 20010, 2001, "
              "'A', 'UN', 'UN', 1, 1, 1",
              "insert into est (estempparcod, estprocod, estappcod, estcecod, "
              "estcstpiscofinscod, estdispven, estdispfv, estdispb2b, estforalinha, "
              "estaprovcredipi, estaprovcredicms, estcstipicod, estaliqipi) select 1, p, 1, "
              "1, '01', 'S', 'S', 'N', 'N', 'S', 'S', '50', 5 from generate_series(1001, 1012) "
              "p union all select 1, p, 1, 1, '01', 'S', 'S', 'N', 'N', 'S', 'S', '50', 5 "
              "from generate_series(2001, 2006) p",
              "insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, "
              "fpeoutrasdespforntipovalor, fpeoutrasdespforn) select 1, p, 50, 'P', 1, 'V', 3 "
              "from generate_series(1001, 1012) p union all select 1, p, 50, 'P', 1, 'V', 3 "
              "from generate_series(2001, 2006) p where p <> 2002 union all select 1, 2002, "
              "50, 'A', 1, 'V', 3",
              // The differences.
              "update fpe set fpetipo = 'A' where fpeprocod = 1002",
              "insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, "
              "fpeoutrasdespforntipovalor, fpeoutrasdespforn) values (1, 1002, 51, 'P', 1, "
              "'V', 3)",
              "update pro set proncm = null where procod = 1003",
              "update pro set procest = '0100100' where procod = 1004",
              "update pro set prodeppcod = 2, prosecpcod = null, procatcod = null, proscatcod "
              "= null where procod = 1005",
              "update uve_base set uvedes = 'CX' where uveprocod = 1005",
              "update est set estcecod = 2, estappcod = 2, estnatreceita = '101' where "
              "estprocod = 1006",
              "insert into tribpro (tribproprocod, tribproregtribcod, tribprouforig, "
              "tribproufdest, tribprogtcod) values (1007, 1, 'SP', 'SP', 902)",
              "update est set estcstpiscofinscod = '02', estcstipicod = '99' where estprocod "
              "= 1008",
              "update pro set profamcod = 2, promarcascod = 2 where procod = 1009",
              "update est set estendresumido = 'A-1', estenddeposito = 1, estendrua = 2, "
              "estendpredio = 3, estendnivel = 4, estendapto = 5, estdispven = 'N', estdispfv "
              "= 'N', estdispb2b = 'S' where estprocod = 1010",
              "update est set estforalinha = 'S' where estprocod = 1011",
              "update est set estdtultentr = current_date - 10 where estprocod = 1012",
              "update est set estdtultentr = current_date - 40 where estprocod = 1001",
              "update est set estappcod = null where estprocod = 2003",
              "update pro set promarcascod = null where procod = 2004",
              "update pro set prodeppcod = null where procod = 2005",
              "update est set estcstpiscofinscod = '99' where estprocod = 2006"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Declaring this overload hides the inherited Abre, so the using line below brings that one
    // back; the two-argument call made here would not compile without it.
    TFormAdmProduto &Abre() { return Abre(QStringLiteral("formadmpro"), FormAdmProduto); }
    using CadastrosProdutosTest::Abre;

    // The codes of a list, in its order.
    static QList<int> Codigos(TQuery *q, const char *campo = "procod")
    {
        // Walks the form's own dataset rather than a copy, so the row that was current before the
        // call is lost.
        QList<int> r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(QString::fromLatin1(campo)).AsInteger();
        // The first row is current on return, and callers count on it: the ordering test reads
        // proncm and the receipts test reads csticms right after this call, both expecting the
        // first row's value.
        q->First();
        return r;
    }

    // Both ends are included: Faixa(1001, 1012, {1011}) gives eleven codes, 1001 to 1010 and 1012.
    // A code in fora that lies outside the range changes nothing.
    static QList<int> Faixa(int de, int ate, const QList<int> &fora = {})
    {
        QList<int> r;
        for (int i = de; i <= ate; ++i)
            if (!fora.contains(i))
                r << i;
        return r;
    }

    // Takes the list by value, so the caller's own list keeps its order. It is for checks on which
    // products are listed, where the order does not matter.
    static QList<int> Ordenados(QList<int> l)
    {
        std::sort(l.begin(), l.end());
        return l;
    }

    // Every edit and combo of the filter page back to its start.
    static void LimpaFiltro(TFormAdmProduto &f)
    {
        // Goes through the page's child controls instead of naming them, so a control added to the
        // page is reset too. That holds as long as empty text or item 0 is its neutral state.
        for (TEdit *e : f.TabFiltro->findChildren<TEdit *>())
            e->SetText(QString());
        for (TComboBox *c : f.TabFiltro->findChildren<TComboBox *>())
            c->SetItemIndex(0);
        // Has to follow the loop, which empties the edits it finds on the page; an empty limit
        // means no limit at all, not the starting value.
        f.EditNumRegistros->SetText(QStringLiteral("1000"));
    }

    // Ticks the product's row as the user does (double click on it).
    static void Marca(TFormAdmProduto &f, int produto)
    {
        // A product that is not in the list fails here and nothing is ticked. ASSERT returns from
        // this helper only, so the calling test carries on.
        ASSERT_TRUE(f.QueryPro->Locate(QStringLiteral("procod"), Variant(produto))) << produto;
        // The handler works on the current row, which Locate has just set. It toggles, so a second
        // call for the same product removes the tick.
        f.DBGrid1DblClick(f.DBGrid1);
    }

    static QString Texto(const QString &sql, const Variant &params = Variant())
    {
        // A numeric column turned into text here gets a decimal comma ("12,5"), while a number
        // joined to a string inside the SQL keeps the database's dot ("P2.5"). An expected text
        // has to follow the side that did the conversion.
        return VarToStr(RetornaValorSQL(sql, params));
    }

    // The message that holds the text (the end of the export's message is the file name).
    void RespondeContendo(const QString &texto)
    {
        // The lambda runs only when the message opens, after this function has returned, so it
        // holds its own copy of the text.
        dialogs.AnswerForm("TFormMens", [texto](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
            return mrOk;
        });
    }

    // One column of the stock rows (or products, suppliers) of the codes, joined by ",".
    static QString Coluna(const char *sql, const QList<int> &produtos)
    {
        // Runs the statement once for each code, with the code as ":0", so the result follows the
        // order of the list given and not that of the database: {1001, 1003} may give "SS,SN".
        QStringList r;
        for (int p : produtos)
            r << Texto(QString::fromLatin1(sql), Variant(p));
        return r.join(QLatin1Char(','));
    }
};

// Each condition narrows the list as it says; the incomplete products never appear; "Ativos"
// is the default; quotes and ";" typed are values, never statements.
TEST_F(AdmProdutoTest, SelecaoPorCondicao)
{
    TFormAdmProduto &f = Abre();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabFiltro);
    // Nothing has been selected yet, so there is nothing to export; the loop below checks that the
    // button follows the list.
    EXPECT_FALSE(f.tbExportar->Enabled());
    const QList<int> ativos = Faixa(1001, 1012, {1011});
    // One condition: what to set on a clean filter page, and the codes expected in ascending
    // order, since the list is sorted before it is compared.
    struct Caso
    {
        const char *nome;
        std::function<void(TFormAdmProduto &)> filtro;
        QList<int> esperado;
    };
    // Makes the step that types one text into one edit. The edit is given as a pointer to member,
    // so a case fits on one line of the table and is applied to the form only when it runs.
    auto edit = [](TEdit *TFormAdmProduto::*e, const char *texto) {
        return [e, texto](TFormAdmProduto &t) { (t.*e)->SetText(QString::fromUtf8(texto)); };
    };
    // Item 0 is the neutral choice that LimpaFiltro restores. In the yes/no conditions 1 is yes
    // and 2 is no, but cbForadeLinha differs: 0 lists the active products, 1 those out of line and
    // 2 both.
    auto combo = [](TComboBox *TFormAdmProduto::*c, int i) {
        return [c, i](TFormAdmProduto &t) { (t.*c)->SetItemIndex(i); };
    };
    // The item picks the column searched: 0 description, 1 packaging, 2 NCM, 3 revenue nature, 4
    // reference.
    auto busca = [](int campo, const char *texto) {
        return [campo, texto](TFormAdmProduto &t) {
            t.CBFCampo->SetItemIndex(campo);
            t.EditFBusca->SetText(QString::fromUtf8(texto));
        };
    };
    // Supplier 50 leaves out 1002, which has it only as alternative. Group 901 still lists 1007:
    // its NCM belongs to 901 although its own group is 902, so the filter accepts either. "p99"
    // matches "P990" to "P999" whatever the case, that is 1001 to 1010, while 1012 is "P988".
    // "nunca vendido" lists the products with no estdtultentr, so 1001 and 1012 are missing from
    // it.
    const QList<Caso> casos{
        {"sem filtro", [](TFormAdmProduto &) {}, ativos},
        {"fornecedor", edit(&TFormAdmProduto::EditFForCod, "51"), {1002}},
        {"fornecedor alternativo nao conta", edit(&TFormAdmProduto::EditFForCod, "50"),
         Faixa(1001, 1012, {1002, 1011})},
        {"possui NCM sim", combo(&TFormAdmProduto::cbNCM, 1), Faixa(1001, 1012, {1003, 1011})},
        {"possui NCM nao", combo(&TFormAdmProduto::cbNCM, 2), {1003}},
        {"NCM", edit(&TFormAdmProduto::EditFNCMCod, "10063021"), Faixa(1001, 1012, {1003, 1011})},
        {"possui CEST sim", combo(&TFormAdmProduto::cbPossuiCEST, 1), {1004}},
        {"possui CEST nao", combo(&TFormAdmProduto::cbPossuiCEST, 2),
         Faixa(1001, 1012, {1004, 1011})},
        {"CEST", edit(&TFormAdmProduto::EditFCestCod, "0100100"), {1004}},
        {"departamento", edit(&TFormAdmProduto::EditFDepCod, "2"), {1005}},
        {"secao", edit(&TFormAdmProduto::EditFSecpCod, "11"), Faixa(1001, 1012, {1005, 1011})},
        {"categoria", edit(&TFormAdmProduto::EditFCatCod, "111"), Faixa(1001, 1012, {1005, 1011})},
        {"subcategoria", edit(&TFormAdmProduto::EditFScatCod, "1111"),
         Faixa(1001, 1012, {1005, 1011})},
        {"categoria de comissao", edit(&TFormAdmProduto::EditFCECod, "2"), {1006}},
        {"aplicacao", edit(&TFormAdmProduto::EditFApCod, "2"), {1006}},
        {"grupo trib. do produto", edit(&TFormAdmProduto::EditFGTCod, "902"), {1007}},
        {"grupo trib. do NCM", edit(&TFormAdmProduto::EditFGTCod, "901"),
         Faixa(1001, 1012, {1003, 1011})},
        {"CST Pis/Cofins", edit(&TFormAdmProduto::EditFCSTPISCod, "02"), {1008}},
        {"CST IPI", edit(&TFormAdmProduto::EditIPICod, "99"), {1008}},
        {"familia", edit(&TFormAdmProduto::EditFFamCod, "2"), {1009}},
        {"marca", edit(&TFormAdmProduto::EditMarcaCod, "2"), {1009}},
        {"endereco resumido", edit(&TFormAdmProduto::EditFEndereco, "A-1"), {1010}},
        {"deposito", edit(&TFormAdmProduto::EditFDep, "1"), {1010}},
        {"rua", edit(&TFormAdmProduto::EditFRua, "2"), {1010}},
        {"predio", edit(&TFormAdmProduto::EditFPredio, "3"), {1010}},
        {"nivel", edit(&TFormAdmProduto::EditFNivel, "4"), {1010}},
        {"apto", edit(&TFormAdmProduto::EditFApto, "5"), {1010}},
        {"disponivel venda: vende", combo(&TFormAdmProduto::cbDispVen1, 1),
         Faixa(1001, 1012, {1010, 1011})},
        {"disponivel venda: nao vende", combo(&TFormAdmProduto::cbDispVen1, 2), {1010}},
        {"forca de venda: nao vende", combo(&TFormAdmProduto::cbDispFV1, 2), {1010}},
        {"B2B: vende", combo(&TFormAdmProduto::cbb2b, 1), {1010}},
        {"trecho na descricao", busca(0, "P991"), {1009}},
        {"trecho em minusculas", busca(0, "p99"), Faixa(1001, 1010)},
        {"trecho na embalagem", busca(1, "CX"), {1005}},
        {"trecho no NCM", busca(2, "1006"), Faixa(1001, 1012, {1003, 1011})},
        {"trecho na natureza da receita", busca(3, "10"), {1006}},
        {"trecho na referencia", busca(4, "R1004"), {1004}},
        {"fora de linha", combo(&TFormAdmProduto::cbForadeLinha, 1), {1011}},
        {"fora de linha: todos", combo(&TFormAdmProduto::cbForadeLinha, 2), Faixa(1001, 1012)},
        {"nunca vendido", combo(&TFormAdmProduto::CbStatusVenda, 1), Faixa(1002, 1011, {1011})},
        {"ultimos 30 dias",
         [](TFormAdmProduto &t) {
             // The handler is called after the item is set and before the days are typed, because
             // it enables the field for this item. estdtultentr is 40 days old for 1001 and 10 for
             // 1012: the filter keeps dates older than the days typed, so 30 leaves only 1001.
             t.CbStatusVenda->SetItemIndex(2);
             t.CbStatusVendaChange(t.CbStatusVenda);
             t.EditDiasStatusVenda->SetText(QStringLiteral("30"));
         },
         {1001}},
        {"ultimos 5 dias",
         [](TFormAdmProduto &t) {
             // With 5 days both dates are old enough, 40 and 10. Products without a date are in
             // neither result.
             t.CbStatusVenda->SetItemIndex(2);
             t.CbStatusVendaChange(t.CbStatusVenda);
             t.EditDiasStatusVenda->SetText(QStringLiteral("5"));
         },
         {1001, 1012}},
        // Typed quotes and ";" are looked for as they are: nothing matches, nothing breaks.
        {"aspas no trecho", busca(0, "P99' or 1=1; delete from pro; --"), {}},
        {"aspas no NCM", edit(&TFormAdmProduto::EditFNCMCod, "1' or '1'='1"), {}},
        {"aspas no CEST", edit(&TFormAdmProduto::EditFCestCod, "';--"), {}},
        {"aspas no CST", edit(&TFormAdmProduto::EditFCSTPISCod, "01' or 'a'='a"), {}},
        {"aspas no endereco", edit(&TFormAdmProduto::EditFEndereco, "A-1'; --"), {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // One form serves all the cases, so whatever the previous one typed has to go first, or
        // the conditions would add up.
        LimpaFiltro(f);
        c.filtro(f);
        f.tbSelecionar->Click();
        EXPECT_EQ(Ordenados(Codigos(f.QueryPro)), c.esperado);
        EXPECT_EQ(f.PageControl1->ActivePage(), f.TabProdutos);
        // Enabled exactly when the selection found something, so a case with no result has to
        // switch the button off again after the one before it.
        EXPECT_EQ(f.tbExportar->Enabled(), !c.esperado.isEmpty());
        // Selecting moves to the products page. Going back here makes the page check of the next
        // case mean something, as it would otherwise hold before the click.
        f.PageControl1->SetActivePage(f.TabFiltro);
    }
    // 12 complete and 6 incomplete products: the "delete from pro" typed as a search text was not
    // run.
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from pro")), QStringLiteral("18"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Ordering by each item, the limit, and the values checked before anything runs.
TEST_F(AdmProdutoTest, OrdenacaoLimiteEValoresInvalidos)
{
    TFormAdmProduto &f = Abre();
    const QList<int> ativos = Faixa(1001, 1012, {1011});
    QList<int> invertidos = ativos;
    // Ascending descriptions run from "P988" (1012) to "P999" (1001), so the default order is that
    // of the codes turned round.
    std::reverse(invertidos.begin(), invertidos.end());
    f.tbSelecionar->Click();
    EXPECT_EQ(Codigos(f.QueryPro), invertidos); // "Descrição"
    f.cbOrdem->SetItemIndex(1);
    f.tbSelecionar->Click();
    EXPECT_EQ(Codigos(f.QueryPro), ativos);
    f.cbOrdem->SetItemIndex(2);
    f.tbSelecionar->Click();
    EXPECT_EQ(Codigos(f.QueryPro), ativos); // "R1001" … "R1012"
    f.cbOrdem->SetItemIndex(3);
    f.tbSelecionar->Click();
    // The other products listed share one NCM and their order among themselves is not checked;
    // only the place of the empty one is.
    EXPECT_EQ(Codigos(f.QueryPro).last(), 1003); // no NCM last
    // Codigos left the first row current, which has an NCM. The stored value is 10063021; the list
    // gives it with its dots already in place.
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("proncm")).AsString(),
              QStringLiteral("1006.30.21"));
    f.cbOrdem->SetItemIndex(0);
    f.EditNumRegistros->SetText(QStringLiteral("3"));
    f.tbSelecionar->Click();
    // The limit counts after filtering and ordering: "P988" is 1012, "P989" would be 1011 but is
    // out of line, then come "P990" (1010) and "P991" (1009).
    EXPECT_EQ(Codigos(f.QueryPro), QList<int>({1012, 1010, 1009}));
    // An empty limit is accepted and lists all eleven active products.
    f.EditNumRegistros->SetText(QString());
    f.tbSelecionar->Click();
    EXPECT_EQ(f.QueryPro->RecordCount(), ativos.size());

    // One refused value: the step that enters it, and the exact message expected. The steps
    // capture the form, so they take no parameter.
    struct Caso
    {
        const char *nome;
        std::function<void()> preparo;
        const char *mensagem;
    };
    // The last case shows that a code field takes whole numbers only, and that the message repeats
    // the typed text and names the field by its caption.
    const QList<Caso> casos{
        {"limite com virgula", [&] { f.EditNumRegistros->SetText(QStringLiteral("1,5")); },
         "Informe um número inteiro de registros."},
        {"dias vazios",
         [&] {
             // The days are empty because LimpaFiltro has just run, and this item is the one that
             // requires them.
             f.CbStatusVenda->SetItemIndex(2);
             f.CbStatusVendaChange(f.CbStatusVenda);
         },
         "Informe a quantidade de dias."},
        {"codigo com letra", [&] { f.EditFDepCod->SetText(QStringLiteral("1 or 1=1")); },
         "\"1 or 1=1\" não é um número inteiro válido para \"Departamento\"."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        LimpaFiltro(f);
        c.preparo();
        // Queued before the click, since the message opens and is answered while Click is still
        // running.
        Responde(QString::fromUtf8(c.mensagem), mrOk);
        f.tbSelecionar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        // Eleven rows are what the selection before this loop left, so a refusal comes before the
        // list is closed or run again.
        EXPECT_EQ(f.QueryPro->RecordCount(), ativos.size()); // the last list stays
    }
    // "Status de Venda" other than "Ultimos X Dias" clears and disables the days.
    f.CbStatusVenda->SetItemIndex(2);
    f.CbStatusVendaChange(f.CbStatusVenda);
    EXPECT_TRUE(f.EditDiasStatusVenda->Enabled());
    // Something has to be in the field for the clearing below to be seen.
    f.EditDiasStatusVenda->SetText(QStringLiteral("9"));
    f.CbStatusVenda->SetItemIndex(1);
    f.CbStatusVendaChange(f.CbStatusVenda);
    EXPECT_FALSE(f.EditDiasStatusVenda->Enabled());
    EXPECT_TRUE(f.EditDiasStatusVenda->Text().isEmpty());
}

// The grid's columns and formats; the last-receipt list with the conditions of the grid (the
// tax group's too); the gestures that tick rows.
TEST_F(AdmProdutoTest, GradeEListaDeEntradas)
{
    // A product's last receipt is found by number, series and supplier, and 80001 and 80003 share
    // all three; only the company differs. Without the company in the match 1001 would come twice.
    // The invoice lines carry their own tax values, such as CST '60' and 35.5 for product 1007.
    for (const char *sql :
         {"insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (1102, 'COMPRA', "
          "'E', 'CO') on conflict do nothing",
          "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod) values "
          "(80001, 1, 50, 500, '1', 1102), (80002, 1, 50, 501, '1', 1102), (80003, 2, 50, 500, "
          "'1', 1102)",
          "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nficstcod, nfialiqiva, "
          "nfifcpaliqicms, nfialiqipi) values (80001, 1, 1001, 1, '00', 0, 2, 4), (80002, 1, "
          "1007, 1, '60', 35.5, 1, null), (80003, 1, 1001, 1, '90', 0, 0, 0)",
          "update est set estnfultentr = 500, estserieultentr = '1', estforparcodultentr = 50 "
          "where estprocod = 1001",
          "update est set estnfultentr = 501, estserieultentr = '1', estforparcodultentr = 50 "
          "where estprocod = 1007"})
        ExecutaSQL(QString::fromLatin1(sql));
    TFormAdmProduto &f = Abre();
    f.tbSelecionar->Click();
    // Four of the 52 fields have no column in the grid, yet the exports write all 52.
    EXPECT_EQ(f.QueryPro->FieldCount(), 52);
    EXPECT_EQ(f.DBGrid1->Columns().Count(), 48);
    EXPECT_EQ(f.DBGrid1->Columns()[1]->Title().Caption(), QStringLiteral("Cód.Pro"));
    // The caption belongs to the grid's column only; the field keeps its own name as label, and
    // names like this one head the exported columns.
    EXPECT_EQ(f.QueryPro->FieldByName(QStringLiteral("procod")).DisplayLabel(),
              QStringLiteral("procod"));
    // 1007 has group 902 of its own while its NCM leads to 901. CST 60, MVA 35,5 and FCP 1 are the
    // values of 902 (901 has CST 00 and FCP 2), so the product's own group wins over that of the
    // NCM.
    ASSERT_TRUE(f.QueryPro->Locate(QStringLiteral("procod"), Variant(1007)));
    auto campo = [&](const char *nome) {
        return f.QueryPro->FieldByName(QString::fromLatin1(nome)).DisplayText();
    };
    // Stored as 1.2346 and shown with three decimals; the export below rounds the same weight to
    // two.
    EXPECT_EQ(campo("uvepesobruto"), QStringLiteral("1,235"));
    EXPECT_EQ(campo("csticms"), QStringLiteral("60"));
    EXPECT_EQ(campo("mva"), QStringLiteral("35,5"));
    EXPECT_EQ(campo("gtfcpaliqicms"), QStringLiteral("1"));
    EXPECT_EQ(campo("uf"), QStringLiteral("SP"));
    EXPECT_EQ(campo("pis"), QStringLiteral("1,65"));
    EXPECT_EQ(campo("situacao"), QStringLiteral("Ativo"));
    // The same as the first two digits of the product's NCM, 10063021.
    EXPECT_EQ(campo("genero"), QStringLiteral("10"));
    EXPECT_EQ(campo("parfan"), QStringLiteral("FORNECEDOR"));
    ASSERT_TRUE(f.QueryPro->Locate(QStringLiteral("procod"), Variant(1004)));
    EXPECT_EQ(campo("procest"), QStringLiteral("01.001.00"));
    // 1002 has two suppliers, and the row shows the principal one, 51 of Rio, not the alternative
    // 50.
    ASSERT_TRUE(f.QueryPro->Locate(QStringLiteral("procod"), Variant(1002)));
    EXPECT_EQ(campo("fornuf"), QStringLiteral("RJ"));
    EXPECT_EQ(campo("parfan"), QStringLiteral("OUTRO"));

    // The receipt of the company only (not company 2's with the same number).
    EXPECT_EQ(Codigos(f.QProRell, "codpro"), QList<int>({1007, 1001}));
    // The receipts come in description order as well: 1007 is "P993" and 1001 is "P999".
    EXPECT_TRUE(f.tbExportarProEntrada->Enabled());
    // Read from the first row, 1007, where Codigos left the cursor.
    EXPECT_EQ(f.QProRell->FieldByName(QStringLiteral("csticms")).AsString(), QStringLiteral("60"));
    // Same rule as in the product list: 902 finds only 1007, through its own group, while 901
    // finds both, because the NCM of 1007 is still in that group.
    for (const auto &[filtro, esperado] :
         {std::pair{"902", QList<int>{1007}}, std::pair{"901", QList<int>{1007, 1001}}}) {
        f.EditFGTCod->SetText(QString::fromLatin1(filtro));
        f.tbSelecionar->Click();
        EXPECT_EQ(Codigos(f.QProRell, "codpro"), esperado) << filtro;
    }
    f.EditFGTCod->SetText(QString());
    // Only 1008 has this IPI code and it has no receipt, so the receipts list is empty although
    // the product list is not.
    f.EditIPICod->SetText(QStringLiteral("99"));
    f.tbSelecionar->Click();
    EXPECT_TRUE(f.QProRell->IsEmpty());
    EXPECT_FALSE(f.tbExportarProEntrada->Enabled());
    Responde(QStringLiteral("Não há o que ser exportado!"), mrOk);
    // The handler is called directly because the disabled button would not take a click; it has to
    // refuse an empty list by itself too.
    f.tbExportarProEntradaClick(nullptr);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // Ticks: double click, space, the check column's title for all and again for none.
    f.EditIPICod->SetText(QString());
    f.tbSelecionar->Click();
    // Reads the ticks by walking the list, which leaves the cursor past the last row; a step that
    // needs a certain row has to locate it again.
    auto marcados = [&] {
        QList<int> r;
        for (f.QueryPro->First(); !f.QueryPro->Eof(); f.QueryPro->Next())
            if (f.QueryPro->FieldByName(QStringLiteral("chk")).AsString() == u"X")
                r << f.QueryPro->FieldByName(QStringLiteral("procod")).AsInteger();
        return Ordenados(r);
    };
    Marca(f, 1003);
    ASSERT_TRUE(f.QueryPro->Locate(QStringLiteral("procod"), Variant(1005)));
    QChar espaco(u' ');
    f.DBGrid1KeyPress(f.DBGrid1, espaco);
    EXPECT_EQ(marcados(), QList<int>({1003, 1005}));
    // The second double click on 1003 takes its tick away, and 1005 keeps the one given by the
    // space bar.
    Marca(f, 1003);
    EXPECT_EQ(marcados(), QList<int>({1005}));
    TColumn *chk = f.DBGrid1->Columns()[0];
    // 1005 is already ticked, so this also shows that the title sets all the ticks instead of
    // inverting each.
    f.DBGrid1TitleClick(chk);
    // The walk in marcados had left the cursor at the end, so the title click is what brought it
    // back to the first row.
    EXPECT_EQ(f.QueryPro->RecNo(), 1);
    EXPECT_EQ(marcados(), Faixa(1001, 1012, {1011}));
    EXPECT_EQ(chk->Title().Caption(), QStringLiteral("X"));
    f.DBGrid1TitleClick(chk);
    EXPECT_TRUE(marcados().isEmpty());
    // Ticks everything once more, so that the new selection has ticks and a title to reset.
    f.DBGrid1TitleClick(chk);
    f.tbSelecionar->Click(); // a new list: no ticks, the title reset
    EXPECT_TRUE(marcados().isEmpty());
    EXPECT_EQ(chk->Title().Caption(), QStringLiteral(" "));
}

// The apply run as a table of cases over the ten products 1001 to 1010, all ticked.
TEST_F(AdmProdutoTest, AplicarAosMarcados)
{
    ExecutaSQL(QStringLiteral("update est set estaprovcredicms = 'N' where estprocod = 1003"));
    // 1012 is listed but stays unticked, so it serves as the row that must not change; 1011 is out
    // of line and not listed at all.
    const QList<int> dez = Faixa(1001, 1010);
    // One run of the apply page. preparo receives the form because each case opens a new one;
    // verifica looks only at the stored rows.
    struct Caso
    {
        const char *nome;
        std::function<void(TFormAdmProduto &)> preparo;
        std::function<void()> verifica;
    };
    const QList<Caso> casos{
        {"so a marca", [](TFormAdmProduto &f) { f.EditAMarcaCod->SetText(QStringLiteral("2")); },
         [&] {
             // Ten times 2, one for each ticked product; 1009 had brand 2 already.
             EXPECT_EQ(Coluna("select promarcascod from pro where procod = :0", dez),
                       QStringLiteral("2,2,2,2,2,2,2,2,2,2"));
             // Listed but not ticked, so it keeps brand 1.
             EXPECT_EQ(Texto(QStringLiteral("select promarcascod from pro where procod = 1012")),
                       QStringLiteral("1"));
             // The credit boxes were left alone, so each product keeps its own flags, including
             // the 'N' of 1003.
             EXPECT_EQ(Coluna("select estaprovcredipi || estaprovcredicms from est where "
                              "estprocod = :0",
                              {1001, 1003}),
                       QStringLiteral("SS,SN"));
             // The expense type has an item selected even when no expense is typed; the seeded 'V'
             // must then stay on all supplier rows.
             EXPECT_EQ(Texto(QStringLiteral("select string_agg(distinct "
                                            "fpeoutrasdespforntipovalor, ',') from fpe")),
                       QStringLiteral("V"));
         }},
        {"aliquota de IPI com virgula",
         [](TFormAdmProduto &f) { f.EditAAliqIPI->SetText(QStringLiteral("12,5")); },
         [&] {
             // A comma is accepted as decimal separator, and the column read back as text shows
             // one too.
             EXPECT_EQ(Texto(QStringLiteral("select estaliqipi from est where estprocod = "
                                            "1001")),
                       QStringLiteral("12,5"));
         }},
        {"aliquota de IPI com ponto",
         [](TFormAdmProduto &f) { f.EditAAliqIPI->SetText(QStringLiteral("7.25")); },
         [&] {
             // A typed dot works as decimal separator as well: 7.25 is stored as seven and a
             // quarter, not as 725.
             EXPECT_EQ(Texto(QStringLiteral("select estaliqipi from est where estprocod = "
                                            "1010")),
                       QStringLiteral("7,25"));
         }},
        {"zero nao escreve",
         [](TFormAdmProduto &f) {
             // A rate of 0 counts as not filled in, so the seeded 5 stays. The family is set along
             // with it so that the run has something to write.
             f.EditAAliqIPI->SetText(QStringLiteral("0"));
             f.EditAFamCod->SetText(QStringLiteral("2"));
         },
         [&] {
             EXPECT_EQ(Texto(QStringLiteral("select estaliqipi from est where estprocod = "
                                            "1001")),
                       QStringLiteral("5"));
             EXPECT_EQ(Texto(QStringLiteral("select profamcod from pro where procod = 1001")),
                       QStringLiteral("2"));
         }},
        {"fornecedor principal",
         [](TFormAdmProduto &f) {
             // Item 1 makes the supplier the principal one; with the combo untouched it goes in as
             // alternative.
             f.EditAForCod->SetText(QStringLiteral("51"));
             f.cbFornTipo->SetItemIndex(1);
         },
         [&] {
             // Each entry is supplier, type and multiplier: "51P1" is supplier 51, principal,
             // times 1. 1002 already had 51 as principal, so nothing changes and no row is
             // doubled.
             EXPECT_EQ(Texto(QStringLiteral("select string_agg(fpeforparcod || fpetipo || "
                                            "fpemult, ',' order by fpeforparcod) from fpe "
                                            "where fpeprocod = 1002")),
                       QStringLiteral("50A1,51P1"));
             // 1001 had only supplier 50 as principal: 51 is added as principal and 50 becomes
             // alternative, which keeps a single principal for the product.
             EXPECT_EQ(Texto(QStringLiteral("select string_agg(fpeforparcod || fpetipo || "
                                            "fpemult, ',' order by fpeforparcod) from fpe "
                                            "where fpeprocod = 1001")),
                       QStringLiteral("50A1,51P1"));
         }},
        {"fornecedor alternativo novo",
         [](TFormAdmProduto &f) { f.EditAForCod->SetText(QStringLiteral("51")); },
         [&] {
             // The new supplier is added beside the existing principal, which keeps its place.
             EXPECT_EQ(Texto(QStringLiteral("select string_agg(fpeforparcod || fpetipo || "
                                            "fpemult, ',' order by fpeforparcod) from fpe "
                                            "where fpeprocod = 1001")),
                       QStringLiteral("50P1,51A1"));
         }},
        {"apagar o CEST digitado",
         [](TFormAdmProduto &f) {
             // A code typed together with the erase box: the box wins, so the code is not written.
             f.EditACestCod->SetText(QStringLiteral("0100100"));
             f.cbACESTExtCod->SetChecked(true);
         },
         [&] {
             // count(procest) skips nulls, so 0 means that the column is null in all ten,
             // including 1004, which had a code before.
             EXPECT_EQ(Texto(QStringLiteral("select count(procest) from pro where procod "
                                            "between 1001 and 1010")),
                       QStringLiteral("0"));
         }},
        {"endereco digitado",
         [](TFormAdmProduto &f) {
             f.DBEditEndereco->SetText(QStringLiteral("B-2"));
             f.DBEditRua->SetText(QStringLiteral("7"));
         },
         [&] {
             // The depot was left empty and keeps its stored value: null for 1001, which the
             // coalesce shows as 0, and 1 for 1010.
             EXPECT_EQ(Coluna("select estendresumido || '/' || estendrua || '/' || "
                              "coalesce(estenddeposito, 0) from est where estprocod = :0",
                              {1001, 1010}),
                       QStringLiteral("B-2/7/0,B-2/7/1"));
         }},
        {"endereco vazio nao escreve",
         [](TFormAdmProduto &f) { f.EditADepCod->SetText(QStringLiteral("2")); },
         [&] {
             // "A-1" followed by street 2 gives "A-12": the address of 1010 survives when the
             // address fields are empty.
             EXPECT_EQ(Texto(QStringLiteral("select estendresumido || estendrua from est "
                                            "where estprocod = 1010")),
                       QStringLiteral("A-12"));
             // Only 1010 has an address. An empty string written to the others would be counted
             // here, while a null is not.
             EXPECT_EQ(Texto(QStringLiteral("select count(estendresumido) from est")),
                       QStringLiteral("1"));
         }},
        {"creditos marcados e desmarcados",
         [](TFormAdmProduto &f) {
             // The boxes have three states: unchecked writes 'N', checked writes 'S', and the
             // grayed state they start in writes nothing.
             f.ChAproveitaIPI->SetState(cbUnchecked);
             f.ChAproveitaICMS->SetState(cbChecked);
         },
         [&] {
             // IPI flag first, then ICMS: 1001 goes from "SS" to "NS", 1003 from "SN" to "NS", and
             // the unticked 1012 keeps "SS".
             EXPECT_EQ(Coluna("select estaprovcredipi || estaprovcredicms from est where "
                              "estprocod = :0",
                              {1001, 1003, 1012}),
                       QStringLiteral("NS,NS,SS"));
         }},
        {"outras despesas do fornecedor",
         [](TFormAdmProduto &f) {
             // Item 0 is the type stored as 'P'; the seeded rows have 'V' and 3, so both columns
             // have to change.
             f.EditDespForn->SetText(QStringLiteral("2,5"));
             f.cbDespFornTipo->SetItemIndex(0);
         },
         [&] {
             // A single distinct value means that all supplier rows of the ten products were
             // written, both those of 1002 included. The dot comes from the SQL joining the number
             // to the text.
             EXPECT_EQ(Texto(QStringLiteral("select string_agg(distinct "
                                            "fpeoutrasdespforntipovalor || fpeoutrasdespforn, "
                                            "',') from fpe where fpeprocod between 1001 and "
                                            "1010")),
                       QStringLiteral("P2.5"));
         }},
        {"situacao e codigos fiscais",
         [](TFormAdmProduto &f) {
             // Item 2 puts the product out of line but takes it off sale in the next combo; item 1
             // puts it on sale in B2B.
             f.cbAForadeLinha->SetItemIndex(2);
             f.cbDispVen2->SetItemIndex(2);
             f.cbAb2b->SetItemIndex(1);
             f.EditAIPICod->SetText(QStringLiteral("00"));
             f.EditACSTPisCofinsCod->SetText(QStringLiteral("02"));
             f.EditANCMCod->SetText(QStringLiteral("22029900"));
             f.EditACeCod->SetText(QStringLiteral("2"));
             f.EditAAppCod->SetText(QStringLiteral("2"));
         },
         [&] {
             // Read in pieces: out of line S, sale N, sales force S (not touched), B2B S, IPI 00,
             // PIS/COFINS 02, NCM 22029900, commission category 2, application 2.
             EXPECT_EQ(Texto(QStringLiteral(
                           "select estforalinha || estdispven || estdispfv || estdispb2b || "
                           "estcstipicod || estcstpiscofinscod || proncm || estcecod || "
                           "estappcod from est join pro on procod = estprocod where estprocod "
                           "= 1001")),
                       QStringLiteral("SNSS00022202990022"));
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The previous case changed the ticked products, so the data is built again to let every
        // case start from the seeded values.
        SetUp();
        // SetUp has just put the flag back to 'S'. One product with a different value is needed to
        // see that a grayed box keeps each product's own.
        ExecutaSQL(QStringLiteral("update est set estaprovcredicms = 'N' where estprocod = 1003"));
        TFormAdmProduto &f = Abre();
        f.tbSelecionar->Click();
        for (int p : dez)
            Marca(f, p);
        c.preparo(f);
        // The confirmation comes first and the count after the writing; the count is of ticked
        // products, whatever the case changed.
        Responde(QStringLiteral("Deseja realmente aplicar as alterações?"), mrYes);
        Responde(QStringLiteral("Número de Produtos alterados: 10"), mrOk);
        f.bbAplicar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        c.verifica();
        // The grid is not reread, keeps its ticks; the credit boxes are back to "não alterar".
        EXPECT_EQ(f.QueryPro->RecordCount(), 11);
        // The run must not leave the list narrowed to the ticked rows. In the case that puts the
        // ten out of line, a reread would have left only 1012.
        EXPECT_FALSE(f.QueryPro->Filtered());
        EXPECT_EQ(f.ChAproveitaIPI->State(), cbGrayed);
        EXPECT_EQ(f.ChAproveitaICMS->State(), cbGrayed);
        EXPECT_FALSE(f.Prgss->isVisible());
        // The next case needs a new form with an empty apply page, and Abre can only give one once
        // this is gone. The reference f must not be used after this line.
        delete FormAdmProduto.data();
    }
}

// A failure on the sixth product writes nothing and keeps the ticks; no ticked row, a bad
// number or a "Não" write nothing.
TEST_F(AdmProdutoTest, AplicarSemEfeito)
{
    TFormAdmProduto &f = Abre();
    f.tbSelecionar->Click();
    // Brand, application and rate of the products in one text, compared again after the failed
    // run. 2003 has no application and 2004 no brand; their pieces become null and string_agg
    // skips them, in both readings alike.
    const QString antes = Texto(QStringLiteral(
        "select string_agg(promarcascod || '/' || estappcod || '/' || coalesce(estaliqipi, "
        "0), ',' order by procod) from pro join est on estprocod = procod"));
    // Differs from the brand of most seeded products, so a write that stayed behind would show in
    // the comparison.
    f.EditAMarcaCod->SetText(QStringLiteral("2"));
    f.EditAAppCod->SetText(QStringLiteral("2"));

    Responde(QStringLiteral("Informe os Produtos para alteração."), mrOk);
    // Starting from the apply page makes the move to the products page, where the rows are ticked,
    // visible as an effect of the refusal.
    f.PageControl1->SetActivePage(f.TabAplicar);
    f.bbAplicar->Click();
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabProdutos);

    for (int p : Faixa(1001, 1010))
        Marca(f, p);
    // Only this answer is queued: after "Não" no count message may follow.
    Responde(QStringLiteral("Deseja realmente aplicar as alterações?"), mrNo);
    f.bbAplicar->Click();

    // Refused before the confirmation is asked, so the message about the number is the only one
    // expected.
    f.EditAAliqIPI->SetText(QStringLiteral("12,5%"));
    Responde(QStringLiteral("\"12,5%\" não é um número válido para \"Aliq. IPI\". Digite só "
                            "algarismos, com vírgula antes dos decimais (por exemplo 12,50)."),
             mrOk);
    f.bbAplicar->Click();
    // Emptied so that the next run passes the checks and reaches the database.
    f.EditAAliqIPI->SetText(QString());

    // Makes the database itself refuse one of the ten products. Whatever was written for the
    // others by then has to be undone with it. "or replace" lets the test run again, since the
    // function stays behind.
    ExecutaSQL(QStringLiteral(
        "create or replace function f_teste_falha_est() returns trigger language plpgsql as $$ "
        "begin if new.estprocod = 1006 then raise exception 'falha no produto 1006'; end if; "
        "return new; end $$"));
    ExecutaSQL(QStringLiteral("create trigger teste_falha_est before update on est for each row "
                              "execute function f_teste_falha_est()"));
    Responde(QStringLiteral("Deseja realmente aplicar as alterações?"), mrYes);
    // Only part of the message is compared, since the database's text comes with the raised
    // sentence inside it.
    RespondeContendo(QStringLiteral("falha no produto 1006"));
    f.bbAplicar->Click();
    // Dropped at once, because SetUp updates the stock row of 1006 and would fail in every later
    // test.
    ExecutaSQL(QStringLiteral("drop trigger teste_falha_est on est"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // The failure must end the transaction as well; one left open would take in whatever the
    // shared connection runs next.
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(
        Texto(QStringLiteral("select string_agg(promarcascod || '/' || estappcod || "
                             "'/' || coalesce(estaliqipi, 0), ',' order by procod) from pro join "
                             "est on estprocod = procod")),
        antes);
    // Adds 1 for each ticked row, the comparison counting as 0 or 1.
    int marcados = 0;
    for (f.QueryPro->First(); !f.QueryPro->Eof(); f.QueryPro->Next())
        marcados += f.QueryPro->FieldByName(QStringLiteral("chk")).AsString() == u"X";
    EXPECT_EQ(marcados, 10);
}

// "Exportar": the grid into Adm_Produtos_<time>.xlsx and .txt in the folder chosen; an empty
// folder does nothing. "Exportar C/ Entrada": the 35 columns of the last-receipt list.
TEST_F(AdmProdutoTest, Exportacoes)
{
    ExecutaSQL(QStringLiteral("update est set estenddeposito = null"));
    QList<QUrl> abertos;
    // Takes the place of the program that opens files, so nothing starts on the machine and the
    // addresses are collected instead. It holds a reference to the local list, which is why the
    // earlier opener is put back at the end.
    const auto abridor = SetUrlOpener([&abertos](const QUrl &url) {
        abertos << url;
        return true;
    });
    TFormAdmProduto &f = Abre();
    f.tbSelecionar->Click();
    Marca(f, 1001);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // One export from click to message, with tipo as the format: 0 the workbook, 1 the text file.
    // Three windows follow one another, the folder, the format and the result, and their answers
    // are queued in that order before the click.
    auto exporta = [&](int tipo) {
        dialogs.AnswerForm(QStringLiteral("TFormAdmProdutoExporta"), [&, tipo](TForm &form) {
            auto &d = dynamic_cast<TFormAdmProdutoExporta &>(form);
            // The folder starts as the desktop and cannot be typed by the user; the test sets it
            // through the program.
            EXPECT_EQ(d.EditLocal->Text(), DesktopFolder());
            EXPECT_TRUE(d.EditLocal->ReadOnly());
            d.EditLocal->SetText(QString());
            // Were an export to start here, it would use up the answers queued for the real one
            // and the pending count or the file check would fail.
            d.bbExportar->Click(); // no folder: nothing
            d.EditLocal->SetText(pasta.path());
            d.bbExportar->Click();
            // The folder form is still open after exporting, so the answer closes it.
            return mrCancel;
        });
        dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [tipo](TForm &form) {
            auto &e = dynamic_cast<TFormExportaArq &>(form);
            e.RadioGroup1->SetItemIndex(tipo);
            e.bbSelAb->Click();
            return mrNone;
        });
        RespondeContendo(QStringLiteral("Arquivo gerado: ") + pasta.path() +
                         QStringLiteral("/Adm_Produtos_"));
        f.tbExportar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    };
    // The time in the name is two, two and four digits with dashes, a space and six digits; colons
    // would not be allowed in a Windows file name.
    const QRegularExpression nome(
        QStringLiteral("^Adm_Produtos_\\d{2}-\\d{2}-\\d{4} \\d{6}\\.(txt|xlsx)$"));

    exporta(1);
    QStringList arquivos = QDir(pasta.path()).entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_TRUE(nome.match(arquivos.first()).hasMatch()) << arquivos.first().toStdString();
    QFile txt(QDir(pasta.path()).filePath(arquivos.first()));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QByteArray bruto = txt.readAll();
    // Removed so that the folder holds only the workbook after the second export, which is again
    // checked to be a single file.
    txt.remove();
    // The text file is in Windows-1252 with CR LF line ends, so it is decoded before it is split.
    const QStringList linhas =
        FromWindows1252(bruto).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header and the eleven active products.
    ASSERT_EQ(linhas.size(), 12);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("chk;procod;proref;prodes;uvedes;")));
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("estendapto;gtfcpaliqicms;gtfcpaliqicmsst;")));
    // The line ends with a separator too, so 52 semicolons stand for 52 fields, not 53.
    EXPECT_EQ(linhas[0].count(QLatin1Char(';')), 52);
    // 1001 is the last by description: ticked, weights with two decimals, no depot "0".
    const QStringList ultima = linhas.last().split(QLatin1Char(';'));
    EXPECT_EQ(ultima[0], QStringLiteral("X"));
    EXPECT_EQ(ultima[1], QStringLiteral("1001"));
    // The stored 1.2346 has two decimals here against three in the grid, so the export has a
    // format of its own.
    EXPECT_EQ(ultima[8], QStringLiteral("1,23"));
    EXPECT_EQ(ultima[45], QStringLiteral("0"));
    // An unticked row exports its check as a space, not as an empty field.
    EXPECT_EQ(linhas[1].split(QLatin1Char(';'))[0], QStringLiteral(" "));

    exporta(0);
    arquivos = QDir(pasta.path()).entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);
    EXPECT_TRUE(arquivos.first().endsWith(QStringLiteral(".xlsx")));
    // The workbook is read by another library, openpyxl, so the check does not rest on the code
    // that wrote it.
    QProcess python;
    // The script prints three lines: rows and columns, the headers joined by ";", and the code and
    // gross weight of the last row.
    python.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                     ? QStringLiteral("/usr/bin/python3")
                     : QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "rows = list(ws.iter_rows(values_only=True))\n"
                                 "print(len(rows), len(rows[0]))\n"
                                 "print(';'.join(rows[0]))\n"
                                 "print(rows[-1][1], rows[-1][8])\n"),
                  QDir(pasta.path()).filePath(arquivos.first())});
    ASSERT_TRUE(python.waitForFinished(30000));
    const QStringList saida =
        QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
    // If the script stops early, for instance without openpyxl, there are fewer lines and Python's
    // own error text is shown.
    ASSERT_GE(saida.size(), 3) << python.readAllStandardError().toStdString();
    EXPECT_EQ(saida[0], QStringLiteral("12 52"));
    // The text header has a separator at its end and Python's join adds none, so the last
    // character is cut before comparing.
    EXPECT_EQ(saida[1], linhas[0].chopped(1));
    // The comma shows that the weight is stored as text; Python would print a number with a dot.
    EXPECT_EQ(saida[2], QStringLiteral("1001 1,23"));

    // The last-receipt list into the desktop folder.
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values "
                              "(1102, 'COMPRA', 'E', 'CO') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                              "nfopnfcod) values (80001, 1, 50, 500, '1', 1102)"));
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde) values "
                              "(80001, 1, 1001, 1)"));
    // Ties the product to the invoice just inserted: number, series and supplier have to match for
    // it to count as the last receipt.
    ExecutaSQL(QStringLiteral("update est set estnfultentr = 500, estserieultentr = '1', "
                              "estforparcodultentr = 50 where estprocod = 1001"));
    // Selected again because the receipts list is filled by the selection, and the earlier one ran
    // before the invoice existed.
    f.tbSelecionar->Click();
    ASSERT_EQ(f.QProRell->RecordCount(), 1);
    const QString entradas =
        QDir(DesktopFolder()).filePath(QStringLiteral("Relação de Produtos com Entrada.txt"));
    // A file left by an earlier run would let the checks below pass without any export.
    QFile::remove(entradas);
    // This export asks for no folder: only the format and the message are answered, and the file
    // goes to the desktop under a fixed name.
    dialogs.AnswerForm(QStringLiteral("TFormExportaArq"), [](TForm &form) {
        auto &e = dynamic_cast<TFormExportaArq &>(form);
        e.RadioGroup1->SetItemIndex(1);
        e.bbSelAb->Click();
        return mrNone;
    });
    RespondeContendo(QStringLiteral("Arquivo gerado: ") + entradas);
    f.tbExportarProEntrada->Click();
    QFile lista(entradas);
    ASSERT_TRUE(lista.open(QIODevice::ReadOnly));
    // The first line only; trimming takes off its line end. The names include the 35 columns'
    // closing separator.
    const QString cabecalho = FromWindows1252(lista.readLine()).trimmed();
    lista.remove();
    EXPECT_EQ(cabecalho,
              QStringLiteral(
                  "codpro;proref;fpeforn;prodescricao;embalagem;und;codbarras;divisor;pesobruto;"
                  "pesoliq;situacao;cred_icms;genero;proncm;procest;csticms;"
                  "estperccredicmsultentr;estvlcredicmsultentr;fcp_icms;reducaoicms;mva;"
                  "aliqicmsst;fcp_icmsst;reducaoicmsst;nficstpiscofinscod;pis;cofins;natreceita;"
                  "nficstipicod;marcacod;forncod;fornfantasia;fornuf;aliqipi;marcadescricao;"));
    EXPECT_EQ(abertos.size(), 1); // the workbook, opened once
    // The installed lambda refers to abertos, which ends with this test, so the earlier opener has
    // to return before that.
    SetUrlOpener(abridor);
}

// Every lookup of both pages: the code typed finds its description (kind 1), the listing
// (kind 2) runs and offers what the page may take.
TEST_F(AdmProdutoTest, Lookups)
{
    TFormAdmProduto &f = Abre();
    // One code field with a value, the description it must find and the size of its full listing;
    // -1 leaves the listing unchecked.
    struct Caso
    {
        TEdit *TFormAdmProduto::*codigo;
        const char *valor;
        const char *descricao;
        int listagem; // rows of the listing of everything ("%")
    };
    // The same table can be listed differently on the two pages. The filter offers the one NCM
    // that products use, the apply page both. The PIS/COFINS filter offers all 4 codes, the apply
    // page only '01' and '02', the outgoing codes of regime 1.
    const QList<Caso> casos{
        {&TFormAdmProduto::EditFForCod, "51", "OUTRO FORNECEDOR", 2},
        {&TFormAdmProduto::EditAForCod, "50", "FORNECEDOR", 2},
        {&TFormAdmProduto::EditFDepCod, "2", "LIMPEZA", 2},
        {&TFormAdmProduto::EditASecpCod, "11", "GRAOS", 1},
        {&TFormAdmProduto::EditFCatCod, "111", "ARROZ", 1},
        {&TFormAdmProduto::EditAScatCod, "1111", "ARROZ BRANCO", 1},
        {&TFormAdmProduto::EditFCECod, "2", "PROMOCAO", 2},
        {&TFormAdmProduto::EditAAppCod, "2", "CONSUMO", 2},
        {&TFormAdmProduto::EditFFamCod, "2", "LIMPEZA", 2},
        {&TFormAdmProduto::EditMarcaCod, "2", "OUTRA", 2},
        {&TFormAdmProduto::EditAMarcaCod, "2", "OUTRA", 2},
        {&TFormAdmProduto::EditFNCMCod, "10063021", "ARROZ SEMIBRANQUEADO", 1},
        {&TFormAdmProduto::EditANCMCod, "22029900", "OUTRAS BEBIDAS", 2},
        {&TFormAdmProduto::EditFGTCod, "902", "SUBSTITUICAO", -1},
        {&TFormAdmProduto::EditFCSTPISCod, "99", "OUTRAS", 4},
        {&TFormAdmProduto::EditACSTPisCofinsCod, "02", "ALIQUOTA DIFERENCIADA", 2},
        {&TFormAdmProduto::EditIPICod, "99", "OUTRAS SAIDAS", 3},
        {&TFormAdmProduto::EditAIPICod, "00", "ENTRADA", 3},
        {&TFormAdmProduto::EditFCestCod, "0100100", "AUTOPECAS", -1},
        {&TFormAdmProduto::EditACestCod, "0100100", "AUTOPECAS", -1},
    };
    for (const Caso &c : casos) {
        TEdit *codigo = f.*c.codigo;
        SCOPED_TRACE(codigo->objectName().toStdString());
        // The lookup is a child of its code edit, so it is found from there without the form
        // naming it.
        auto *lookup = codigo->findChild<TCriadorLookup *>();
        ASSERT_NE(lookup, nullptr);
        codigo->SetText(QString::fromLatin1(c.valor));
        EXPECT_TRUE(lookup->Executar(codigo));
        // value(0) gives null when the lookup has no description field, so the check below fails
        // cleanly instead of reading past the list.
        auto *descricao = qobject_cast<TEdit *>(lookup->Descricoes().value(0));
        ASSERT_NE(descricao, nullptr);
        EXPECT_EQ(descricao->Text(), QString::fromLatin1(c.descricao));
        if (c.listagem < 0)
            continue;
        QString sql;
        // Kind 2 is the listing; the form writes its statement into sql, and "%" is bound as the
        // search text that matches everything.
        f.RetornaSQLLookup(codigo, 2, sql);
        EXPECT_EQ(AbreConsultaSQL(sql, Variant(QStringLiteral("%")))->RecordCount(), c.listagem);
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    // Not offered: a brand's NCM that no product uses, an entry-only or other regime's code.
    for (const auto &[codigo, valor] :
         {std::pair{f.EditFNCMCod, "22029900"}, std::pair{f.EditACSTPisCofinsCod, "50"},
          std::pair{f.EditACSTPisCofinsCod, "99"}}) {
        QString sql;
        // Kind 1 is the search by exact code. All three codes exist in their tables, and '99' was
        // even found by the filter page above, so an empty result comes from the conditions of
        // this field's statement.
        f.RetornaSQLLookup(codigo, 1, sql);
        EXPECT_TRUE(AbreConsultaSQL(sql, Variant(QString::fromLatin1(valor)))->IsEmpty()) << valor;
    }
}

} // namespace
