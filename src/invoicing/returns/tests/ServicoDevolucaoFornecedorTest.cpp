// Supplier returns by loading through TServicoDevolucaoFornecedor: the loading map and its
// critique report, the allocation to the supplier's entry invoices with the return taxes, the
// save of one return invoice per entry invoice, and two workstations returning the same goods.
#include "invoicing/returns/ServicoDevolucaoFornecedor.h"
#include "../../tests/TelasFaturamentoTestSupport.h"
#include "platform/files/XmlParse.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <QProcessEnvironment>

using namespace faturamento_teste;

namespace {

// The codes 7401 to 7432 and reason 3 are repeated as literals inside the SQL of SetUp, so a
// constant changed here must be changed there too, or the operations and headers point at rows
// that do not exist.
constexpr int FornecedorDevolucao = 7401;
constexpr int OutroFornecedor = 7402;
constexpr int Transportadora = 7403;
constexpr int CompraDevolucao = 7411;     // entry, type AR
constexpr int EntradaDC = 7412;           // entry, type DC: never returned to the supplier
constexpr int DevolucaoFornecedor = 7421; // exit DF, no tax group, CFOP 5202 / 6202
constexpr int DevolucaoGT = 7422;         // tax group 7431 (12 %)
constexpr int DevolucaoIsenta = 7423;     // exempt group 7432
constexpr int DevolucaoSemCfop = 7424;    // no CFOP: the reverse CFOP register
constexpr int MotivoDevolucaoFornecedor = 3;
// Both sides of the concurrency test must use this same number: DuasEstacoesMesmaEntrada hands it
// to RodaEstacoes and each station waits on it in EsperaBarreira.
constexpr int BarreiraDevolucaoFornecedor = 918811;

// Fixture for the single-station tests and for the parent side of the concurrency test. SetUp lays
// down the registers that the tax and CFOP choices read; the static helpers then build products,
// entry invoices and lines, and each test runs Distribui and, where needed, Grava on the result.
class ServicoDevolucaoFornecedorTest : public TelaFaturamentoTest
{
protected:
    void SetUp() override
    {
        // Runs first because the statements below update company 7001 in par and emp, and an
        // update of a missing row would pass silently without effect.
        TelaFaturamentoTest::SetUp();
        // Most inserts tolerate rows left by an earlier test, but tdvnf is emptied first because
        // its insert has no conflict clause. Three gaps are deliberate and tests depend on them:
        // PIS/COFINS CST 70 has no return CST, IPI CST 02 exists with a null return CST, and IPI
        // CST 03 does not exist at all. Company and supplier start in the same city, which is why
        // returns normally get CFOP 5202.
        for (const char *sql :
             {"delete from nfe", "delete from fpe", "delete from cfop_reverso", "delete from tdvnf",
              "insert into mun (muncod, mundes, munufsigla) values (5208707, 'GOIANIA', 'GO'), "
              "(3550308, 'SAO PAULO', 'SP') on conflict do nothing",
              "insert into par (parcod, pardes, parmuncod) values (7401, 'FORNECEDOR', 5208707), "
              "(7402, 'OUTRO FORNECEDOR', 5208707), (7403, 'TRANSPORTES', 5208707) on conflict "
              "(parcod) do update set parmuncod = 5208707",
              "insert into forn (forparcod) values (7401), (7402) on conflict do nothing",
              "update par set parmuncod = 5208707 where parcod = 7001",
              "insert into regtrib (regtribcod, regtribdes) values (7301, 'NORMAL') on conflict "
              "do nothing",
              "update emp set empregtribcod = 7301 where empparcod = 7001",
              "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod, "
              "cstpiscofins_cstdevol) values ('50', 7301, '98'), ('70', 7301, null) on conflict "
              "do nothing",
              "insert into cst_ipi (cst_ipicod, cst_ipi_devol) values ('00', '49'), ('02', null) "
              "on conflict (cst_ipicod) do update set cst_ipi_devol = excluded.cst_ipi_devol",
              "delete from cst_ipi where cst_ipicod = '03'",
              "insert into cfop (cfopcod) values (1102), (5202), (6202), (5411) on conflict do "
              "nothing",
              "update cfop set cfop_devolucao = null where cfopcod in (1102, 5202, 6202, 5411)",
              "insert into gt (gtcod, gtdes, gtaliqicms, gtisento, gtcst) values (7431, "
              "'DEVOLUCAO', 12, 'N', '00'), (7432, 'ISENTA', 0, 'S', '40') on conflict (gtcod) do "
              "update set gtaliqicms = excluded.gtaliqicms, gtisento = excluded.gtisento, gtcst "
              "= excluded.gtcst",
              "insert into tdvnf (tdvnf_id, tdvnf_descricao) values (3, 'AVARIA')"})
            ExecutaSQL(QString::fromLatin1(sql));
        Operacao(CompraDevolucao, "E", "GC", "opnftopnfcod = 'AR'");
        Operacao(EntradaDC, "E", "GC", "opnftopnfcod = 'DC'");
        // Gives all four return operations the same settings, with both CFOPs filled and no tax
        // group. The three updates after the loop each change one operation, so they must stay
        // below it.
        for (int op : {DevolucaoFornecedor, DevolucaoGT, DevolucaoIsenta, DevolucaoSemCfop}) {
            Operacao(op, "S", "GC",
                     "opnftopnfcod = 'DF', opnfcfopcode = 5202, opnfcfopcodi = 6202, "
                     "opnfgtcode = null, opnfgtcodi = null, opnfobs = 'DEVOLVIDO'");
            // The last number used is 500, so the first return saved in a test is numbered 501 and
            // a rolled back save must leave 500 behind.
            Sequencia(op, 500);
        }
        ExecutaSQL(QStringLiteral("update opnf set opnfgtcode = 7431, opnfgtcodi = 7431 where "
                                  "opnfcod = :0"),
                   DevolucaoGT);
        ExecutaSQL(QStringLiteral("update opnf set opnfgtcode = 7432, opnfgtcodi = 7432 where "
                                  "opnfcod = :0"),
                   DevolucaoIsenta);
        // Clearing both CFOPs, in-state and interstate, forces the search through cfop_reverso
        // whichever state the supplier is in.
        ExecutaSQL(QStringLiteral("update opnf set opnfcfopcode = null, opnfcfopcodi = null "
                                  "where opnfcod = :0"),
                   DevolucaoSemCfop);
    }

    // A product the supplier sells under its code `codigo` (none: 0); its packaging.
    static int ProdutoFornecedor(int procod, int codigo, int fornecedor = FornecedorDevolucao)
    {
        const int emb = Produto(procod, {1})[0];
        // Code 0 means that no fpe row is written, so the product exists but the supplier has no
        // code for it. A test that needs a real code of '0' has to insert the row itself.
        if (codigo)
            ExecutaSQL(QStringLiteral("insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, "
                                      "fpecodproforn) values (:0, :1, :2, :3)"),
                       VarArrayOf({Empresa, fornecedor, procod, QString::number(codigo)}));
        return emb;
    }

    // An entry invoice of the supplier issued `dias` days ago.
    static int Entrada(int numero, int dias, int operacao = CompraDevolucao,
                       const char *status = "FT", int fornecedor = FornecedorDevolucao)
    {
        // The date is relative to today, so a larger `dias` means an older invoice. The allocation
        // tests rely on this, because the oldest entry is used up first.
        return Inteiro(
            QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                           "nfopnfcod, nfsta, nfdtemi) values (:0, :1, :2, '1', :3, "
                           ":4, current_date - cast(:5 as integer)) returning nfcod"),
            VarArrayOf({Empresa, fornecedor, numero, operacao, QString::fromLatin1(status), dias}));
    }

    // A line of an entry invoice: `qtde` units worth `valor`, CFOP 1102.
    static void Linha(int nfcod, int seq, int procod, int emb, double qtde, double valor = 100)
    {
        // `valor` is the value of the whole line, not of one unit: 10 units with 100 give a unit
        // value of 10. The CFOP is set by a separate update because Item takes none, and 1102 is
        // the code the reverse register is searched for.
        Item(nfcod, seq, procod, emb, 1, qtde, valor);
        ExecutaSQL(QStringLiteral("update nfi set nficfopcod = 1102 where nfinfcod = :0 and "
                                  "nfiseq = :1"),
                   VarArrayOf({nfcod, seq}));
    }

    // Freight type, model, carrier and vehicle are left at the defaults of the struct.
    // NotaDeDevolucaoEscalada checks what those defaults become in the database: freight 0, model
    // 55, and null carrier and vehicle.
    static TDevolucaoFornecedor Cabecalho(int operacao = DevolucaoFornecedor)
    {
        TDevolucaoFornecedor d;
        d.Operacao = operacao;
        d.Fornecedor = FornecedorDevolucao;
        d.Motivo = MotivoDevolucaoFornecedor;
        d.Observacao = QStringLiteral("DEVOLVIDO");
        d.Titulo = QStringLiteral("DEVOLUÇÃO FORNECEDOR CARREGAMENTO [v23.08.23.01]");
        return d;
    }

    // Builds a fresh list for each call, because Distribui writes the available quantity and
    // invoice count into the items and can remove items from the list. The description "PRODUTO n"
    // is the text the expected warnings repeat.
    static std::vector<TItemCarregamento> Lista(std::initializer_list<std::pair<int, double>> l)
    {
        std::vector<TItemCarregamento> r;
        for (const auto &[p, q] : l) {
            TItemCarregamento i;
            i.Produto = p;
            i.Descricao = QStringLiteral("PRODUTO %1").arg(p);
            i.Qtde = q;
            r.push_back(i);
        }
        return r;
    }

    // The staging as "entry number:quantity" in staging order.
    static QStringList Partes(const TDevolucaoFornecedor &d)
    {
        // A whole double is written without decimals, so a share of 10 from entry 11 reads
        // "11:10". One entry invoice appears twice when two of its lines supply the product.
        QStringList r;
        for (const auto &i : d.Itens)
            r << QStringLiteral("%1:%2").arg(i.NumeroEntrada).arg(i.QtdeDevol);
        return r;
    }

    // A map file of products (code, name, quantity as written).
    static QByteArray Mapa(const QList<QStringList> &produtos, const QString &extra = QString())
    {
        // `extra` goes between the XML declaration and the root element, the place where a DOCTYPE
        // is allowed, so the refusal tests get a file that is otherwise well formed. Values are
        // inserted without escaping and must not contain markup characters.
        QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + extra +
                    QStringLiteral("<MAPA><NUMCAR>4321</NUMCAR><DTSAIDA>01/12/2026</DTSAIDA>"
                                   "<DTEMISS>30/11/2026</DTEMISS>");
        // value() yields an empty string for a missing position, so a short list produces an empty
        // tag instead of an out of range access.
        for (const auto &p : produtos)
            x += QStringLiteral("<PRODUTO><CODPROD>%1</CODPROD><NOMEPROD>%2</NOMEPROD><QUANT>%3"
                                "</QUANT></PRODUTO>")
                     .arg(p.value(0), p.value(1), p.value(2));
        return (x + QStringLiteral("</MAPA>")).toUtf8();
    }

    // One service serves all calls within a test. Tests that compare Avisos clear it right before
    // the call, so that messages of an earlier call cannot mix in.
    TServicoDevolucaoFornecedor servico;
};

// ---------------------------------------------------------------- the loading map

TEST_F(ServicoDevolucaoFornecedorTest, MapaRelatorioECriticas)
{
    ProdutoFornecedor(901, 5001);
    ProdutoFornecedor(902, 5002, OutroFornecedor); // another supplier's code is not ours
    ProdutoFornecedor(903, 0);
    // Written by hand because ProdutoFornecedor takes code 0 as "no code". This row is what lets
    // the non-numeric code "ABC" resolve to product 903 below.
    ExecutaSQL(QStringLiteral("insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, "
                              "fpecodproforn) values (:0, :1, 903, '0')"),
               VarArrayOf({Empresa, FornecedorDevolucao}));
    {
        const TMapaCarregamento m = TServicoDevolucaoFornecedor::ImportaMapa(
            Mapa({{QStringLiteral("5001"), QStringLiteral("CAIXA"), QStringLiteral("12,5")},
                  {QStringLiteral("ABC"), QStringLiteral("SEM NUMERO"), QStringLiteral("12.5")}}),
            FornecedorDevolucao);
        EXPECT_EQ(m.Carregamento, QStringLiteral("4321"));
        EXPECT_EQ(m.Criticas, 0);
        ASSERT_EQ(m.Itens.size(), 2u);
        EXPECT_EQ(m.Itens[0].Produto, 901);
        EXPECT_DOUBLE_EQ(m.Itens[0].Qtde, 12.5);
        EXPECT_EQ(m.Itens[1].Produto, 903); // not a number: looked up as code 0
        // The comma is the decimal sign and the point is dropped as a thousands separator, so
        // "12,5" is read as 12.5 but "12.5" as 125.
        EXPECT_DOUBLE_EQ(m.Itens[1].Qtde, 125);
        // The heading uses the issue date (30/11/2026) and not the departure date (01/12/2026).
        // The columns are 12, 8, 55, 28, 8 and 9 characters wide, 120 in all, and five separators
        // bring a row to 125; the borders are 124 signs between two plus signs, 126.
        const QStringList esperado{
            QString(126, QLatin1Char('=')),
            QStringLiteral("1-CARREGAMENTO: 4321-30/11/2026"),
            QString(),
            QLatin1Char('+') + QString(124, QLatin1Char('=')) + QLatin1Char('+'),
            (QStringLiteral("3-PRODUTO   |CÓD     |DESCRIÇÃO") + QString(46, QLatin1Char(' ')) +
             QStringLiteral("|QT") + QString(45, QLatin1Char(' '))),
            QLatin1Char('+') + QString(124, QLatin1Char('=')) + QLatin1Char('+'),
            QStringLiteral("Ok          |5001    |CAIXA") + QString(50, QLatin1Char(' ')) +
                QLatin1Char('|') + QString(28, QLatin1Char(' ')) + QLatin1Char('|') +
                QString(8, QLatin1Char(' ')) + QLatin1Char('|') + QString(9, QLatin1Char(' ')),
        };
        // value(i) gives an empty string past the end, so a report that is too short shows up as
        // differing lines and does not abort the test.
        for (int i = 0; i < esperado.size(); ++i)
            EXPECT_EQ(m.Relatorio.value(i), esperado[i]) << i;
        // Skips the three heading lines and the closing count: starting at index 3 and taking size
        // - 4 lines ends just before the last one. All lines between are either borders of 126
        // characters or rows of 125.
        for (const QString &linha : m.Relatorio.mid(3, m.Relatorio.size() - 4))
            EXPECT_EQ(linha.size(), linha.startsWith(QLatin1Char('+')) ? 126 : 125)
                << linha.toStdString();
        EXPECT_EQ(m.Relatorio.last(), QStringLiteral("NÚMERO DE CRÍTICAS ENCONTRADAS: 0"));
    }
    // Each case holds exactly one bad product and the start of the report row it must cause. The
    // first case also has a good product, to show that one critique discards the whole list. An
    // empty code is reported as missing and is not looked up as 0, although product 903 has that
    // code here; this differs from "ABC" above.
    const struct
    {
        const char *nome;
        QList<QStringList> produtos;
        QString critica;
    } casos[] = {
        {"não cadastrado",
         {{QStringLiteral("5001"), QStringLiteral("CAIXA"), QStringLiteral("1")},
          {QStringLiteral("7777"), QStringLiteral("DESCONHECIDO"), QStringLiteral("1")}},
         QStringLiteral("NAO CADASTR |7777    |DESCONHECIDO")},
        {"código de outro fornecedor",
         {{QStringLiteral("5002"), QStringLiteral("OUTRO"), QStringLiteral("1")}},
         QStringLiteral("NAO CADASTR |5002    |OUTRO")},
        {"sem quantidade",
         {{QStringLiteral("5001"), QStringLiteral("CAIXA"), QString()}},
         QStringLiteral("SEM QUANT   |5001    |CAIXA")},
        {"sem código",
         {{QString(), QStringLiteral("CAIXA"), QStringLiteral("1")}},
         QStringLiteral("SEM CODIGO  |        |CAIXA")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const TMapaCarregamento m =
            TServicoDevolucaoFornecedor::ImportaMapa(Mapa(c.produtos), FornecedorDevolucao);
        EXPECT_EQ(m.Criticas, 1);
        // The list is empty even when other products in the file were good: a map with a critique
        // yields nothing to allocate.
        EXPECT_TRUE(m.Itens.empty());
        EXPECT_EQ(m.Relatorio.last(), QStringLiteral("NÚMERO DE CRÍTICAS ENCONTRADAS: 1"));
        // Searches by prefix because the position of the bad row differs between cases; in the
        // first one a good product comes before it.
        const auto linha = std::find_if(m.Relatorio.begin(), m.Relatorio.end(),
                                        [&](const QString &l) { return l.startsWith(c.critica); });
        ASSERT_NE(linha, m.Relatorio.end());
        // On a critique row the last three columns are filled with asterisks as one block: 28 + 8
        // + 9 plus the two separators between them make 47.
        EXPECT_TRUE(linha->endsWith(QLatin1Char('|') + QString(47, QLatin1Char('*'))));
    }
    // more than 1999 products: refused whole
    QList<QStringList> muitos;
    // Every product here is valid by itself, so the single critique can come only from the number
    // of products, 2000.
    for (int i = 0; i < 2000; ++i)
        muitos << QStringList{QStringLiteral("5001"), QStringLiteral("CAIXA"), QStringLiteral("1")};
    const TMapaCarregamento m =
        TServicoDevolucaoFornecedor::ImportaMapa(Mapa(muitos), FornecedorDevolucao);
    EXPECT_EQ(m.Criticas, 1);
    EXPECT_TRUE(m.Itens.empty());
    // a DOCTYPE or an external entity refuses the file before anything is read
    for (const QString &extra :
         {QStringLiteral("<!DOCTYPE MAPA>"),
          QStringLiteral("<!DOCTYPE MAPA [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>")}) {
        // This refusal is an exception and not a critique in the report, so the test fails if
        // ImportaMapa returns at all. The plain DOCTYPE without an entity must be refused with the
        // same message.
        try {
            TServicoDevolucaoFornecedor::ImportaMapa(
                Mapa({{QStringLiteral("5001"), QStringLiteral("CAIXA"), QStringLiteral("1")}},
                     extra),
                FornecedorDevolucao);
            ADD_FAILURE() << "a DOCTYPE was read";
        } catch (const EXmlError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("XML com DOCTYPE não é aceito."));
        }
    }
}

// ---------------------------------------------------------------- allocation

TEST_F(ServicoDevolucaoFornecedorTest, AlocacaoAsNotasDeEntrada)
{
    // 911: entries of 10 (oldest) and 5; 912: none; 913: no supplier code; 914: one entry
    // cancelled, one of type DC, one good with 2 of 10 already returned (and a cancelled return
    // that does not count); 915: one entry invoice with the product on two lines; 916/917: two
    // invoices of the same date (by code)
    const int e911 = ProdutoFornecedor(911, 6011);
    // Has a supplier code but no entry invoice, so the whole quantity asked for ends up in the
    // warning.
    ProdutoFornecedor(912, 6012);
    const int e913 = ProdutoFornecedor(913, 0);
    const int e914 = ProdutoFornecedor(914, 6014);
    const int e915 = ProdutoFornecedor(915, 6015);
    const int e916 = ProdutoFornecedor(916, 6016);
    // `a` is 30 days old and `b` 10, so product 911 must empty invoice 11 before it touches
    // invoice 12.
    int a = Entrada(11, 30), b = Entrada(12, 10);
    Linha(a, 1, 911, e911, 10);
    Linha(b, 1, 911, e911, 5);
    // Stock to return exists for 913, but the supplier has no code for it. The case expects 10
    // available on one invoice, yet no share and no warning.
    Linha(a, 2, 913, e913, 10);
    // Both are older than the good invoice of 5 days, so if either were accepted it would be used
    // first and show in the expected parts.
    const int cancelada = Entrada(13, 40, CompraDevolucao, "EX"), dc = Entrada(14, 40, EntradaDC);
    const int boa = Entrada(15, 5);
    for (int n : {cancelada, dc, boa})
        Linha(n, 1, 914, e914, 10);
    // Two returns of 2 units point at the same entry, one in force and one cancelled. Only the
    // first reduces what is left: 10 - 2 = 8, where counting both would give 6.
    for (const char *sta : {"FT", "EX"}) {
        const int r = Nota(900 + (sta[0] == 'F' ? 1 : 2), DevolucaoFornecedor, sta);
        // nfdevolnfcod on the return holds the code of the entry invoice it gives back; without
        // this link the return would not count against the entry.
        ExecutaSQL(QStringLiteral("update nf set nfdevolnfcod = :0 where nfcod = :1"),
                   VarArrayOf({boa, r}));
        Item(r, 1, 914, e914, 1, 2, 20);
    }
    // Two lines of 4 and 6 on one invoice: a request for 8 takes 4 from the first and 4 from the
    // second, giving two staged items, one header and an invoice count of 1.
    const int duas = Entrada(16, 3);
    Linha(duas, 1, 915, e915, 4);
    Linha(duas, 2, 915, e915, 6);
    // The dates are equal, so the invoice code decides. The lines are inserted for c2 before c1 on
    // purpose, so that the order of insertion of the lines cannot produce the expected result by
    // accident.
    const int c1 = Entrada(17, 2), c2 = Entrada(18, 2);
    Linha(c2, 1, 916, e916, 3);
    Linha(c1, 1, 916, e916, 3);

    // `disponivel` and `notas` have one entry per requested item, as filled in by Distribui. In
    // the repeated product case the first 12 take 10 + 2, so the second request sees only 15 - 12
    // = 3 on one invoice and warns about the missing 12 - 3 = 9.
    const struct
    {
        const char *nome;
        std::vector<TItemCarregamento> lista;
        QStringList partes;
        QList<double> disponivel;
        QList<int> notas;
        QString aviso;
    } casos[] = {
        {"mais que o disponível",
         Lista({{911, 20}}),
         {"11:10", "12:5"},
         {15},
         {2},
         QStringLiteral("Quantidade sem nota de entrada para devolução: 911 - PRODUTO 911 (5)")},
        {"igual ao primeiro", Lista({{911, 10}}), {"11:10"}, {15}, {1}, QString()},
        {"sem nota",
         Lista({{912, 3}}),
         {},
         {0},
         {0},
         QStringLiteral("Quantidade sem nota de entrada para devolução: 912 - PRODUTO 912 (3)")},
        {"sem código do fornecedor", Lista({{913, 4}}), {}, {10}, {1}, QString()},
        {"cancelada e outro tipo nunca",
         Lista({{914, 9}}),
         {"15:8"},
         {8},
         {1},
         QStringLiteral("Quantidade sem nota de entrada para devolução: 914 - PRODUTO 914 (1)")},
        {"mesmo produto duas vezes",
         Lista({{911, 12}, {911, 12}}),
         {"11:10", "12:2", "12:3"},
         {15, 3},
         {2, 1},
         QStringLiteral("Quantidade sem nota de entrada para devolução: 911 - PRODUTO 911 (9)")},
        {"duas linhas na nota", Lista({{915, 8}}), {"16:4", "16:4"}, {10}, {1}, QString()},
        {"mesma data por código", Lista({{916, 4}}), {"17:3", "18:1"}, {6}, {2}, QString()},
    };
    // Copies the case because Distribui changes the list it receives, while the table is const.
    for (auto c : casos) {
        SCOPED_TRACE(c.nome);
        servico.Avisos.clear();
        TDevolucaoFornecedor d = Cabecalho();
        servico.Distribui(d, c.lista);
        EXPECT_EQ(Partes(d), c.partes);
        QList<double> disponivel;
        QList<int> notas;
        for (const auto &i : c.lista) {
            disponivel << i.QtdeDisponivel;
            notas << i.QtdeNotas;
        }
        EXPECT_EQ(disponivel, c.disponivel);
        EXPECT_EQ(notas, c.notas);
        EXPECT_EQ(servico.Avisos.join(QLatin1Char('|')), c.aviso);
        // one header per entry invoice, in the order they first received a share
        QStringList cab;
        for (const auto &h : d.Cabecalhos)
            cab << QString::number(h.Numero);
        // Derives the expected headers from the parts: the distinct entry numbers in order of
        // first appearance. "11:10", "12:2", "12:3" gives headers 11 and 12.
        QStringList esperado;
        for (const QString &p : c.partes)
            if (!esperado.contains(p.section(QLatin1Char(':'), 0, 0)))
                esperado << p.section(QLatin1Char(':'), 0, 0);
        EXPECT_EQ(cab, esperado);
    }
}

// The ICMS, CST and CFOP of the return: entry values without a tax group, the group's rate and
// base, the exempt group's whole value exempt, the reverse CFOP register, and a product whose
// CFOP cannot be found dropped with its message; a missing PIS/COFINS return CST skips the
// entry invoice; a multiplier rounding to 0 refuses the product.
TEST_F(ServicoDevolucaoFornecedorTest, TributosDaDevolucao)
{
    // The base line for all cases: 10 units worth 200, ICMS base 200 at 7 %, which is 14, with CST
    // 10.
    const int emb = ProdutoFornecedor(921, 6021);
    const int nf = Entrada(21, 10);
    Linha(nf, 1, 921, emb, 10, 200);
    ExecutaSQL(QStringLiteral("update nfi set nfibcicms = 200, nfialiqicms = 7, nfivlicms = 14, "
                              "nficstcod = '10' where nfinfcod = :0"),
               nf);
    // The staging still holds the values of the full entry line although only 5 of 10 are
    // returned; scaling is seen after the save, in NotaDeDevolucaoEscalada. The 12 % group
    // recalculates the tax on the base, 200 x 12 % = 24, and replaces CST 10 with 00.
    const struct
    {
        const char *nome;
        int operacao;
        QString esperado; // base aliq icms isento outros cst cfop
    } casos[] = {
        {"sem grupo", DevolucaoFornecedor, QStringLiteral("200 7 14 0 0 10 5202")},
        {"grupo 12%", DevolucaoGT, QStringLiteral("200 12 24 0 0 00 5202")},
        {"isento", DevolucaoIsenta, QStringLiteral("200 0 14 200 0 40 5202")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        TDevolucaoFornecedor d = Cabecalho(c.operacao);
        auto lista = Lista({{921, 5}});
        servico.Distribui(d, lista);
        ASSERT_EQ(d.Itens.size(), 1u);
        const auto &i = d.Itens[0];
        QStringList v;
        // The CST is compared as text because turning "00" into a number would lose its zeros; the
        // other fields are compared as numbers so that their decimals do not matter.
        for (const char *campo : {"nfibcicms", "nfialiqicms", "nfivlicms", "nfivlisento",
                                  "nfivloutros", "nficstcod", "nficfopcod"})
            v << (QLatin1String(campo) == QLatin1String("nficstcod")
                      ? i.Texto(QString::fromLatin1(campo))
                      : QString::number(i.Valor(QString::fromLatin1(campo))));
        EXPECT_EQ(v.join(QLatin1Char(' ')), c.esperado);
    }
    // no CFOP on the operation: the reverse register, else the product is dropped
    {
        TDevolucaoFornecedor d = Cabecalho(DevolucaoSemCfop);
        auto lista = Lista({{921, 5}});
        servico.Avisos.clear();
        servico.Distribui(d, lista);
        EXPECT_TRUE(d.Itens.empty());
        // The product is removed from the caller's list as well as from the staging, which is why
        // the list is built again before the next attempt.
        EXPECT_TRUE(lista.empty());
        EXPECT_EQ(servico.Avisos,
                  QStringList{QStringLiteral(
                      "Não foi possível encontrar um CFOP reverso referente ao cfop: 1102")});
        // The register is read from the entry side: cfoprevcfopcodreverso holds the entry CFOP
        // 1102, and cfoprevcfopcod holds the 5411 that the return must receive.
        ExecutaSQL(QStringLiteral("insert into cfop_reverso (cfoprevempparcod, cfoprevforparcod, "
                                  "cfoprevcfopcod, cfoprevcfopcodreverso) values (:0, :1, 5411, "
                                  "1102)"),
                   VarArrayOf({Empresa, FornecedorDevolucao}));
        lista = Lista({{921, 5}});
        servico.Distribui(d, lista);
        ASSERT_EQ(d.Itens.size(), 1u);
        EXPECT_EQ(int(d.Itens[0].Valor(QStringLiteral("nficfopcod"))), 5411);
    }
    // no PIS/COFINS return CST: the entry invoice is skipped with its message
    {
        // CST 70 was registered in SetUp with a null return CST, so the lookup finds the row but
        // no value to use.
        ExecutaSQL(QStringLiteral("update nfi set nficstpiscofinscod = '70' where nfinfcod = :0"),
                   nf);
        TDevolucaoFornecedor d = Cabecalho();
        auto lista = Lista({{921, 5}});
        servico.Avisos.clear();
        servico.Distribui(d, lista);
        EXPECT_TRUE(d.Itens.empty());
        // Compares the first message only, and value(0) gives an empty string if there is none, so
        // the test fails without an invalid access.
        EXPECT_EQ(servico.Avisos.value(0),
                  QStringLiteral("O produto: PRODUTO 921 não possui uma CST Pis/Cofins de "
                                 "devolução referente ao CST: 70"));
        // The CST is cleared so that the previous check no longer stops the product and the
        // multiplier is reached; 0.4 rounds to 0, which cannot serve as a packaging factor.
        ExecutaSQL(QStringLiteral("update nfi set nficstpiscofinscod = null, nfiuvemult = 0.4 "
                                  "where nfinfcod = :0"),
                   nf);
        servico.Avisos.clear();
        lista = Lista({{921, 5}});
        servico.Distribui(d, lista);
        EXPECT_TRUE(d.Itens.empty());
        EXPECT_EQ(servico.Avisos,
                  QStringList{QStringLiteral(
                      "Embalagem com multiplicador inválido para o produto: PRODUTO 921")});
    }
}

// ---------------------------------------------------------------- the save

TEST_F(ServicoDevolucaoFornecedorTest, NotaDeDevolucaoEscalada)
{
    const int emb = ProdutoFornecedor(931, 6031);
    // Weights and volume per unit, so that 3 returned units give 6 gross, 4.5 net and volume 3 in
    // the invoice header.
    ExecutaSQL(QStringLiteral("update uve_base set uvepesobruto = 2, uvepesoliq = 1.5, uvevolume "
                              "= 1 where uveprocod = 931"));
    const int nf = Entrada(31, 10);
    Linha(nf, 1, 931, emb, 10, 100);
    ExecutaSQL(QStringLiteral("update nfi set nfibcicms = 100, nfialiqicms = 12, nfivlicms = 12, "
                              "nfivlpis = 1.65, nfivlcofins = 7.6, nficstpiscofinscod = '50', "
                              "nficstipicod = '00' where nfinfcod = :0"),
               nf);
    TDevolucaoFornecedor d = Cabecalho();
    auto lista = Lista({{931, 3}});
    servico.Distribui(d, lista);
    const auto notas = servico.Grava(d);
    ASSERT_EQ(notas.size(), 1u);
    const int nfcod = notas[0].Nfcod;
    EXPECT_EQ(notas[0].Numero, 501);
    // Three of 10 units: the value and ICMS base become 30 and the ICMS 3.60, while PIS 1.65 and
    // COFINS 7.60 are expected as on the entry line. CST 50 becomes 98 and IPI CST 00 becomes 49,
    // as registered in SetUp.
    EXPECT_EQ(
        Texto(QStringLiteral("select nfivlunit || ' ' || nfivl || ' ' || nfibcicms || ' ' "
                             "|| nfivlicms || ' ' || nfivlpis || ' ' || nfivlcofins || ' ' || "
                             "nficstpiscofinscod || ' ' || nficstipicod || ' ' || "
                             "nficfopcod || ' ' || nfiqtde from nfi where nfinfcod = :0"),
              nfcod),
        QStringLiteral("10.0000 30.0000 30.0000 3.6000 1.6500 7.6000 98 49 5202 3"));
    // The entry invoice's code is expected twice, in nfdevolnfcod and in nfpvcod. The header
    // totals come from the scaled line, with nfvl stored to two decimals and nfvlpro to four.
    EXPECT_EQ(Texto(QStringLiteral("select nfvl || ' ' || nfvlpro || ' ' || nfvlicms || ' ' || "
                                   "nfpesobruto || ' ' || nfpesoliq || ' ' || nfvol || ' ' || "
                                   "nftipofrete || ' ' || nfmodelo || ' ' || nfsta || ' ' || "
                                   "nfdevolnfcod || ' ' || nfpvcod || ' ' || nfmotivdevolnfcod "
                                   "|| ' ' || coalesce(nftranspcod::text, 'NULL') || ' ' || "
                                   "coalesce(nfveicod::text, 'NULL') from nf where nfcod = :0"),
                    nfcod),
              QStringLiteral("30.00 30.0000 3.6000 6 4.5 3 0 55 FT %1 %1 3 NULL NULL").arg(nf));
    // Only the beginning is compared because the text goes on with a date, and the entry's date
    // moves with the current day.
    EXPECT_TRUE(Texto(QStringLiteral("select nfobs from nf where nfcod = :0"), nfcod)
                    .startsWith(QStringLiteral("DEVOLVIDO\r\nRetorno referente à Nota: 31  "
                                               "Serie:1  De : ")));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfe where nfenfcod = :0"), nfcod), 1);
    EXPECT_DOUBLE_EQ(Estoque(931), 997);
    EXPECT_EQ(Texto(QStringLiteral("select estmvhistorico from estmv where estmvprocod = 931")),
              QStringLiteral("DEVOLUÇÃO PARA FORNECEDOR POR CARREGAMENTO"));
    // the rest of the line: its values less the return stored before (7 of 10: 70.00, 8.40)
    d = Cabecalho();
    lista = Lista({{931, 7}});
    // The second allocation takes the stored return into account: 10 - 3 = 7 units, 100 - 30 =
    // 70.00 in value and 12 - 3.60 = 8.40 of ICMS, so both returns together add up exactly to the
    // entry line.
    servico.Distribui(d, lista);
    const int segunda = servico.Grava(d)[0].Nfcod;
    EXPECT_EQ(Texto(QStringLiteral("select nfivl || ' ' || nfivlicms from nfi where nfinfcod = "
                                   ":0"),
                    segunda),
              QStringLiteral("70.0000 8.4000"));
}

// IPI return CST, the CFOP by states, freight types, one product over three entry invoices
// numbered in order with each observation naming its own entry invoice.
TEST_F(ServicoDevolucaoFornecedorTest, TresNotasDeEntradaTresDevolucoes)
{
    const int emb = ProdutoFornecedor(941, 6041);
    // One entry for each outcome of the IPI lookup: no CST on the line stays null, CST 02 without
    // a return CST becomes 99, and CST 03, missing from the register, gives null. Two units each,
    // so 6 units need all three invoices.
    const struct
    {
        int numero, dias;
        const char *cstIpi;
    } entradas[] = {{41, 30, nullptr}, {42, 20, "02"}, {43, 10, "03"}};
    for (const auto &e : entradas) {
        const int nf = Entrada(e.numero, e.dias);
        Linha(nf, 1, 941, emb, 2);
        if (e.cstIpi)
            ExecutaSQL(QStringLiteral("update nfi set nficstipicod = :0 where nfinfcod = :1"),
                       VarArrayOf({QString::fromLatin1(e.cstIpi), nf}));
    }
    // Moves the supplier to another state than the company, which makes the interstate CFOP 6202
    // apply. It must happen before Distribui, which chooses the CFOP.
    ExecutaSQL(QStringLiteral("update par set parmuncod = 3550308 where parcod = :0"),
               FornecedorDevolucao);
    for (const char *frete : {"0", "1", "2", "9"}) {
        SCOPED_TRACE(frete);
        // Removes the returns of the previous round, otherwise the entries would have nothing left
        // for the next freight type. The sequence keeps counting, so the numbers below are
        // compared with each other and not with fixed values.
        ExecutaSQL(QStringLiteral("delete from nf where nfdevolnfcod is not null"));
        TDevolucaoFornecedor d = Cabecalho();
        d.TipoFrete = QString::fromLatin1(frete);
        d.Transportadora = Transportadora;
        d.Modelo = QStringLiteral("01");
        auto lista = Lista({{941, 6}});
        servico.Distribui(d, lista);
        const auto notas = servico.Grava(d);
        ASSERT_EQ(notas.size(), 3u);
        QStringList v;
        // The observation starts with DEVOLVIDO and a line break, 9 + 2 characters, so position 12
        // is where the sentence about the entry begins; 30 characters reach just past the two
        // spaces after the invoice number.
        for (const auto &n : notas)
            v << Texto(QStringLiteral("select nfdevolnum || ' ' || coalesce(nficstipicod, '-') "
                                      "|| ' ' || nficfopcod || ' ' || nftipofrete || ' ' || "
                                      "nfmodelo || ' ' || nftranspcod || ' ' || "
                                      "substr(nfobs, 12, 30) from nf join nfi on nfinfcod = "
                                      "nfcod where nfcod = :0"),
                       n.Nfcod);
        EXPECT_EQ(notas[1].Numero, notas[0].Numero + 1);
        EXPECT_EQ(notas[2].Numero, notas[0].Numero + 2);
        const QString f = QString::fromLatin1(frete);
        EXPECT_EQ(
            v, (QStringList{
                   QStringLiteral("41 - 6202 %1 01 7403 Retorno referente à Nota: 41  ").arg(f),
                   QStringLiteral("42 99 6202 %1 01 7403 Retorno referente à Nota: 42  ").arg(f),
                   QStringLiteral("43 - 6202 %1 01 7403 Retorno referente à Nota: 43  ").arg(f)}));
    }
}

// A failure at the third invoice leaves nothing written and the sequence untouched; no staged
// item is refused; more than what remains is refused naming the product.
TEST_F(ServicoDevolucaoFornecedorTest, FalhaNaoGravaNada)
{
    const int emb = ProdutoFornecedor(951, 6051);
    // 60 - n makes invoice 51 the oldest (9 days) and 53 the newest (7 days), so the first staged
    // header is invoice 51.
    for (int n : {51, 52, 53}) {
        const int nf = Entrada(n, 60 - n);
        Linha(nf, 1, 951, emb, 2);
    }
    TDevolucaoFornecedor d = Cabecalho();
    // Nothing has been staged yet, so Grava must refuse with a message instead of returning an
    // empty list.
    EXPECT_EQ(MensagemDe([&] { servico.Grava(d); }),
              QStringLiteral("Informe os itens da nota fiscal importando o arquivo XML."));
    auto lista = Lista({{951, 6}});
    servico.Distribui(d, lista);
    // Without its stock row the product cannot be moved out, so the save fails after the staging
    // was accepted.
    ExecutaSQL(QStringLiteral("delete from est where estprocod = 951"));
    EXPECT_FALSE(MensagemDe([&] { servico.Grava(d); }).isEmpty());
    // The rollback must be complete: no transaction left open, the sequence still at 500, and no
    // return invoice or nfe row left.
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el")), 500);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nfdevolnfcod is not null")), 0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfe")), 0);
    // staged before another station returned 1 of the first entry invoice
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde) values (:0, "
                              "951, 100)"),
               Empresa);
    // The staging planned 2 units from the first entry; this return takes 1 of them, leaving 1.
    // Grava has to check the database again and cannot rely on the quantities found by Distribui.
    const int outra = Nota(990, DevolucaoFornecedor);
    ExecutaSQL(QStringLiteral("update nf set nfdevolnfcod = :0 where nfcod = :1"),
               VarArrayOf({d.Cabecalhos[0].Nfcod, outra}));
    Item(outra, 1, 951, emb, 1, 1);
    EXPECT_EQ(MensagemDe([&] { servico.Grava(d); }),
              QStringLiteral("A quantidade informada é maior que a quantidade disponível para "
                             "Devolução .\r\nProduto: 951 - PRODUTO 951"));
    // a failed save's rows are rebuilt from the staging: the next attempt writes them once
    ExecutaSQL(QStringLiteral("delete from nf where nfcod = :0"), outra);
    // The same staging goes through Grava again after two failed attempts, with the competing
    // return deleted. Three lines, one for each entry, show that rows prepared by the failed
    // attempts were not kept and written twice.
    EXPECT_EQ(servico.Grava(d).size(), 3u);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nfi join nf on nfcod = nfinfcod where "
                                     "nfdevolnfcod is not null")),
              3);
}

// ---------------------------------------------------------------- two workstations at once

TEST(DevolucaoFornecedorEstacao, Estacao)
{
    // The name of the database is present only when RodaEstacoes starts this test as a separate
    // process; in a normal run it is empty and the test is skipped. It does not use the fixture,
    // since SetUp would wipe the data both stations share.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency tests, run by them";
    TScriptedDialogs dialogs;
    // Replaces the failure callback with one that does nothing, so the outcome of a station is
    // reported solely through InformaResultado.
    dialogs.OnFailure = [](const QString &) {};
    FaturamentoTest::ConectaEstacao(banco);
    TServicoDevolucaoFornecedor servico;
    TDevolucaoFornecedor d;
    d.Operacao = DevolucaoFornecedor;
    d.Fornecedor = FornecedorDevolucao;
    d.Titulo = QStringLiteral("DEVOLUÇÃO FORNECEDOR CARREGAMENTO [v23.08.23.01]");
    std::vector<TItemCarregamento> lista(1);
    // Descricao is left empty, so the product name in the expected refusal cannot come from this
    // list.
    lista[0].Produto = 961;
    lista[0].Qtde = 6;
    QString resultado;
    // An error is kept in `resultado` and not allowed to end the test here, because the station
    // must still reach the barrier on which the other one is waiting.
    try {
        servico.Distribui(d, lista); // both stage 6 of the 10
    } catch (const Exception &e) {
        resultado = TextoExcecao(e);
    }
    // Placed between staging and saving so that both stations have seen the full 10 units before
    // either writes. Waiting earlier could let one save before the other staged, and the conflict
    // would not occur.
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraDevolucaoFornecedor);
    try {
        // A station whose staging failed skips the save and reports that first error.
        if (resultado.isEmpty())
            resultado = QString::number(servico.Grava(d).at(0).Numero);
    } catch (const Exception &e) {
        resultado = TextoExcecao(e);
    }
    estacoes_teste::InformaResultado(resultado);
}

// Parent side of the concurrency test: prepares one entry of 10 units, starts two stations that
// each try to return 6, and checks that one succeeds and the other is refused, since 12 exceeds
// 10.
TEST_F(ServicoDevolucaoFornecedorTest, DuasEstacoesMesmaEntrada)
{
    const int emb = ProdutoFornecedor(961, 6061);
    Linha(Entrada(61, 5), 1, 961, emb, 10);
    const QMap<QString, QString> ambiente{
        {QStringLiteral("ORVALEK_ESTACAO_USUARIO"), QString::number(Usuario)}};
    // The filter must match the suite and test name of the station test exactly, so renaming that
    // test means changing this string as well.
    QStringList r =
        estacoes_teste::RodaEstacoes(QStringLiteral("DevolucaoFornecedorEstacao.Estacao"),
                                     BarreiraDevolucaoFornecedor, {ambiente, ambiente});
    // Which station wins is not fixed. Sorting puts the invoice number first, because digits sort
    // before letters, and the refusal second.
    r.sort();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], QStringLiteral("501"));
    // The same message as in FalhaNaoGravaNada, but its line break arrives here as two spaces.
    EXPECT_EQ(r[1], QStringLiteral("A quantidade informada é maior que a quantidade disponível "
                                   "para Devolução .  Produto: 961 - PRODUTO 961"));
    // Confirms in the database that the refused station left no lines behind: just the winner's 6
    // units are stored.
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select sum(nfiqtde) from nfi join nf on nfcod = "
                                           "nfinfcod where nfdevolnfcod is not null")),
                     6);
}

} // namespace
