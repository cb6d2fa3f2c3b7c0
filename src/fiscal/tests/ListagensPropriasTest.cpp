// The listings with layouts of their own on the fiscal text frame: the REA by item and CFOP
// (debit and credit passes, its own paging), the ICMS refund values and the invalid state
// registrations, against golden bytes and counted pages.
#include "fiscal/exports/ListagemREA.h"
#include "fiscal/exports/ListagemValorRessarc.h"
#include "fiscal/registers/ListagemInscricoesInvalidas.h"
#include "fiscal/tests/ListagensTestSupport.h"

#include <QScopeGuard>

namespace {

using F = TFixtureFiscal;

class ListagensPropriasTest : public ListagensTestBase
{
protected:
    // The fixture's products stocked by the company (the REA and the refund values read only
    // products with a stock row).
    void SetUp() override
    {
        ListagensTestBase::SetUp();
        ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod) select :0, procod "
                                  "from pro where procod between 7801 and 7804 and not exists "
                                  "(select 1 from est where estempparcod = :0 and estprocod = "
                                  "procod)"),
                   Variant(F::Empresa));
    }

    static std::unique_ptr<TListagemREA> REA(QDate inicio, QDate fim)
    {
        auto l = std::make_unique<TListagemREA>();
        l->Inicio = inicio;
        l->Fim = fim;
        l->Especie = QStringLiteral("NF");
        return l;
    }

    // An item of `produto` worth `valor` at the TARE rate `tare` and of the item class `item`.
    static TItemFixtureFiscal Item(int cfop, double valor, double tare,
                                   int produto = F::ProdutoArroz)
    {
        return {.Produto = produto,
                .Cfop = cfop,
                .Quantidade = 1,
                .Valor = valor,
                .Aliquota = 18,
                .Base = valor,
                .ICMS = valor * 0.18,
                .AliquotaTARE = tare};
    }

    // An invoice launched at `quando` whose items get the item classes `itens` by sequence.
    static int NotaREA(int operacao, const QDateTime &quando, std::vector<TItemFixtureFiscal> i,
                       const QString &itens, const QString &status = QStringLiteral("FT"))
    {
        const int nota = Nota(operacao, quando, std::move(i), F::ClienteSP, 0, status);
        ExecutaSQL(QStringLiteral("update nfi set nfiitem = (cast(:0 as integer[]))[nfiseq] where "
                                  "nfinfcod = :1"),
                   VarArrayOf({itens, nota}));
        return nota;
    }

    // The lines of a text between its page breaks' rules, as one list (page-end rules out).
    static QStringList Linhas(const QByteArray &bytes)
    {
        return TLeitorSaidaTexto(bytes).Linhas(1);
    }
};

QDateTime Em(int mes, int dia)
{
    return QDateTime(QDate(2025, mes, dia), QTime(10, 0));
}

} // namespace

// The fixture month's REA to the desktop file and to a port (set-up first, form feed last):
// the exits in debit, the client's return in credit, the work copy and the cancelled invoice
// absent. Three copies to a print queue are three whole listings.
TEST_F(ListagensPropriasTest, READoMes)
{
    auto l = REA(F::InicioMes(), F::FimMes());
    const QByteArray arquivo = NoArquivo(*l);
    EXPECT_EQ(l->CaminhoArquivo(),
              area_.Arquivo(QStringLiteral("LF_REA_01-03-2024ate31-03-2024.txt")));
    EXPECT_EQ(ComparaComGoldenTexto(arquivo, Golden(QStringLiteral("rea"), "mes-arquivo")),
              QString());
    EXPECT_EQ(abridor_.Abertos, QStringList{l->CaminhoArquivo()});
    const QByteArray porta = NaPorta(*l);
    EXPECT_EQ(ComparaComGoldenTexto(porta, Golden(QStringLiteral("rea"), "mes-porta")), QString());
    EXPECT_TRUE(porta.startsWith(TListagemTextoFiscal::ConfiguracaoPorta));
    EXPECT_TRUE(porta.endsWith("=\r\n\x0c"));

    const QString fila = PortaFila();
    QFile::remove(fila);
    for (int copia = 0; copia < 3; ++copia)
        l->GeraListagem(QStringLiteral("LPT1"));
    EXPECT_EQ(LeArquivoListagem(fila), porta + porta + porta);
    EXPECT_EQ(abridor_.Abertos.size(), 1);
}

// Groups by month of issue, CFOP and item text: two items of one key are one group, one item
// under two CFOPs two lines by CFOP, "10" before "9"; an invoice issued in May and launched in
// June lists under 05/2025; the cancelled and 'XX' invoices and the excluded CFOPs never show;
// a product without a stock row of the company is left out; the credit pass takes the
// clients' returns. "Página Inicial" 15 numbers the page 000015; "Listar somente o total"
// leaves the group lines out with the same totals; an empty period still has both sections
// and three zero totals.
TEST_F(ListagensPropriasTest, REAGruposETotais)
{
    Produto(7870, QStringLiteral("SEM ESTOQUE"), 1);
    ExecutaSQL(QStringLiteral("delete from est where estprocod = 7870"));
    ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopnat, cfopdes) values (1202, 'E', "
                              "'CFOP 1202') on conflict do nothing"));
    NotaREA(F::OperacaoVenda, Em(6, 5),
            {Item(5102, 100, 2), Item(5102, 50, 2), Item(5405, 30, 3.5), Item(5201, 70, 2),
             Item(6202, 80, 2), Item(5102, 40, 2), Item(5102, 500, 2, 7870)},
            QStringLiteral("{7,7,7,7,7,10,7}"));
    const int maio =
        NotaREA(F::OperacaoVenda, Em(6, 6), {Item(5102, 25, 2)}, QStringLiteral("{9}"));
    ExecutaSQL(QStringLiteral("update nf set nfdtemi = '2025-05-28' where nfcod = :0"), maio);
    NotaREA(F::OperacaoVenda, Em(6, 7), {Item(5102, 999, 2)}, QStringLiteral("{7}"),
            QStringLiteral("EX"));
    NotaREA(F::OperacaoVenda, Em(6, 7), {Item(5102, 998, 2)}, QStringLiteral("{7}"),
            QStringLiteral("XX"));
    NotaREA(F::OperacaoDevolucao, Em(6, 8), {Item(1202, 20, 2)}, QStringLiteral("{7}"));

    auto l = REA(QDate(2025, 6, 1), QDate(2025, 6, 30));
    l->PaginaInicial = QStringLiteral("15");
    const QByteArray bytes = NoArquivo(*l);
    EXPECT_EQ(ComparaComGoldenTexto(bytes, Golden(QStringLiteral("rea"), "grupos-arquivo")),
              QString());
    const QStringList linhas = Linhas(bytes);
    EXPECT_TRUE(linhas[4].startsWith(QStringLiteral("| Folha : 000015")));
    QStringList chaves;
    for (const QString &linha : linhas)
        if (linha.size() > 60 && linha[23] == QLatin1Char('|') && linha[43] == QLatin1Char('|') &&
            linha.mid(1, 22).contains(QLatin1Char('/')) &&
            !linha.contains(QStringLiteral("Mes/Ano")))
            chaves << linha.mid(1, 58).simplified();
    EXPECT_EQ(chaves,
              (QStringList{"05/2025 | 5102 | 9", "06/2025 | 5102 | 10", "06/2025 | 5102 | 7",
                           "06/2025 | 5405 | 7", "06/2025 | 1202 | 7"}));

    l->SomenteTotal = true;
    const QStringList totais = Linhas(NoArquivo(*l));
    EXPECT_EQ(totais.size(), linhas.size() - 5);
    for (const char *rotulo : {"Debito : |", "Credito : |", "TOTAL : |"}) {
        const auto acha = [rotulo](const QStringList &ls) {
            for (const QString &x : ls)
                if (x.contains(QLatin1String(rotulo)))
                    return x;
            return QString();
        };
        EXPECT_FALSE(acha(linhas).isEmpty()) << rotulo;
        EXPECT_EQ(acha(totais), acha(linhas)) << rotulo;
    }

    auto vazio = REA(QDate(2025, 8, 1), QDate(2025, 8, 31));
    EXPECT_EQ(ComparaComGoldenTexto(NoArquivo(*vazio), Golden(QStringLiteral("rea"), "vazio")),
              QString());
}

// The REA's own paging, by the number of debit groups: the page header and the section header
// take 11 lines; a page holds 81; the debit total moves to a new page when 78 lines are on the
// page, the credit section when 76 are. A new page repeats the debit header.
TEST_F(ListagensPropriasTest, REAPaginasContadas)
{
    struct Caso
    {
        int grupos;
        int linhasPagina1;   // counted lines before the page-end rule
        bool credito;        // page 2 under the credit section's header
        const char *segunda; // the first line after page 2's headers
    } casos[] = {
        {62, 11 + 62 + 2 + 5, true, "|-----"}, // credit header fits at 75, its total moves at 80
        {63, 11 + 63 + 2, true, "|-----"},     // credit header moves at 76
        {66, 11 + 66 + 2, true, "|-----"},     // debit total fits at 77
        {67, 11 + 67, false, "|-----"},        // debit total moves at 78
        {70, 81, false, "|-----"},             // page full, the total moves
        {71, 81, false, "|       09/2025   "}, // the 71st group on page 2
    };
    int dia = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.grupos);
        ++dia;
        std::vector<TItemFixtureFiscal> itens;
        QStringList classes;
        for (int i = 1; i <= c.grupos; ++i) {
            itens.push_back(Item(5102, 10, 2));
            classes << QString::number(1000 + i);
        }
        const QDate d(2025, 9, dia);
        NotaREA(F::OperacaoVenda, QDateTime(d, QTime(9, 0)), itens,
                QLatin1Char('{') + classes.join(QLatin1Char(',')) + QLatin1Char('}'));
        auto l = REA(d, d);
        const QStringList linhas = Linhas(NoArquivo(*l));
        const QString regra(135, QLatin1Char('-'));
        const qsizetype quebra = linhas.indexOf(regra);
        ASSERT_GT(quebra, 0);
        EXPECT_EQ(quebra, c.linhasPagina1);
        EXPECT_EQ(linhas.count(regra), 1);
        EXPECT_TRUE(linhas[quebra + 1 + 4].startsWith(QStringLiteral("| Folha : 000002")));
        EXPECT_TRUE(linhas[quebra + 1 + 7].contains(c.credito ? QStringLiteral("C R E D I T O")
                                                              : QStringLiteral("D E B I T O")));
        EXPECT_TRUE(linhas[quebra + 1 + 11].startsWith(QLatin1String(c.segunda)))
            << linhas[quebra + 1 + 11].toStdString();
    }
}

// The refund values of the company's products: CheckTodos off leaves out the empty and the
// non-positive values, on lists every product with a stock row (empty as 0,00); a description
// is cut at 69; an empty selection gives the header and the closing block.
TEST_F(ListagensPropriasTest, ValoresDeRessarcimento)
{
    Produto(7881, QStringLiteral("OLEO DE SOJA"), 5);
    Produto(
        7882,
        QStringLiteral("FARINHA DE MANDIOCA TORRADA FINA EM EMBALAGEM ECONOMICA PARA A FAMILIA"), 5,
        QStringLiteral("PC"));
    Produto(7883, QStringLiteral("SAL"), 1);
    Produto(7884, QStringLiteral("VINAGRE"), 1);
    ExecutaSQL(QStringLiteral("update est set estvressarc = case estprocod when 7881 then 1234.5 "
                              "when 7882 then 0.37 when 7883 then 0 else null end where "
                              "estempparcod = :0"),
               Variant(F::Empresa));
    TListagemValorRessarc l;
    l.Data = QDate(2024, 4, 2);
    EXPECT_EQ(ComparaComGoldenTexto(NoArquivo(l), Golden(QStringLiteral("ressarc"), "com-valor")),
              QString());
    EXPECT_EQ(l.CaminhoArquivo(), area_.Arquivo(QStringLiteral("ValoresDeRessarcimento.txt")));
    l.Todos = true;
    const QByteArray todos = NoArquivo(l);
    EXPECT_EQ(ComparaComGoldenTexto(todos, Golden(QStringLiteral("ressarc"), "todos")), QString());
    const QStringList linhas = Linhas(todos);
    for (const int produto : {7883, 7884}) {
        const auto i = std::find_if(linhas.begin(), linhas.end(), [produto](const QString &x) {
            return x.startsWith(QStringLiteral("|%1").arg(produto, 6, 10, QLatin1Char('0')));
        });
        ASSERT_NE(i, linhas.end()) << produto;
        EXPECT_TRUE(i->contains(QStringLiteral("|                 0,00 |"))) << i->toStdString();
        EXPECT_EQ(i->size(), 135);
    }

    TListagemValorRessarc vazio;
    vazio.Empresa = F::EmpresaDF;
    vazio.Data = QDate(2024, 4, 2);
    EXPECT_EQ(ComparaComGoldenTexto(NoArquivo(vazio), Golden(QStringLiteral("ressarc"), "vazio")),
              QString());
}

// Invalid registrations of companies, clients (their delivery state) and suppliers, by type and
// state; "ISENTO" and valid ones never listed. With none invalid: the header and the closing
// rule only. The 76th body line opens page 2 with "Pagina:2"; on a port the pages are split by
// form feeds.
TEST_F(ListagensPropriasTest, InscricoesInvalidas)
{
    // Beside the fixture's parties: a valid and an invalid supplier in São Paulo, a client
    // valid in São Paulo.
    ExecutaSQL(
        QStringLiteral(
            "insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) select v.cod, v.des, "
            "'11222333000181', v.ie, p.parmuncod from par p cross join (values (7890, 'FORNECEDOR "
            "VALIDO', '110.042.490.114'), (7891, 'FORNECEDOR INVALIDO', '110.042.490.115'), (7892, "
            "'CLIENTE VALIDO', '110.042.490.114')) as v(cod, des, ie) where p.parcod = :0"),
        Variant(F::ClienteSP));
    ExecutaSQL(QStringLiteral("insert into forn (forparcod) values (7890), (7891)"));
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod, climuncodent) select 7892, parmuncod "
                              "from par where parcod = :0"),
               Variant(F::ClienteSP));
    TListagemInscricoesInvalidas l;
    EXPECT_EQ(ComparaComGoldenTexto(NoArquivo(l), Golden(QStringLiteral("ie"), "fixture")),
              QString());
    EXPECT_EQ(l.CaminhoArquivo(), area_.Arquivo(QStringLiteral("InscricoesInvalidas.txt")));

    ExecutaSQL(QStringLiteral("create temp table ie_salvo as select parcod, parierg from par"));
    const auto restaura = qScopeGuard([] {
        ExecutaSQL(QStringLiteral("update par set parierg = s.parierg from ie_salvo s where "
                                  "s.parcod = par.parcod"));
        ExecutaSQL(QStringLiteral("drop table ie_salvo"));
    });
    ExecutaSQL(QStringLiteral("update par set parierg = 'ISENTO'"));
    EXPECT_EQ(ComparaComGoldenTexto(NoArquivo(l), Golden(QStringLiteral("ie"), "nenhuma")),
              QString());

    // 76 suppliers in São Paulo with a wrong check digit: 75 fill page 1 after the header.
    for (int i = 1; i <= 76; ++i)
        ExecutaSQL(
            QStringLiteral("insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) "
                           "select 7900 + :0, 'FORNECEDOR ' || lpad(:0::text, 3, '0'), "
                           "'11222333000181', '110.042.490.115', parmuncod from par where "
                           "parcod = :1"),
            VarArrayOf({i, F::ClienteSP}));
    ExecutaSQL(QStringLiteral("insert into forn (forparcod) select generate_series(7901, 7976)"));
    const TLeitorSaidaTexto porta(NaPorta(l));
    ASSERT_EQ(porta.Paginas(), 2);
    EXPECT_EQ(porta.Linhas(1).size(), 81);
    EXPECT_EQ(porta.Linha(1, 81), QStringLiteral("   ") + QString(129, QLatin1Char('-')));
    EXPECT_TRUE(porta.Linha(1, 80).contains(QStringLiteral("FORNECEDOR 075")))
        << porta.Linha(1, 80).toStdString();
    EXPECT_TRUE(porta.Linha(2, 2).contains(QStringLiteral("Pagina:2")));
    EXPECT_TRUE(porta.Linha(2, 6).contains(QStringLiteral("FORNECEDOR 076")));
    EXPECT_EQ(porta.Linhas(2).size(), 7);
}
