// The fiscal text listings against golden bytes from the fixture month (the desktop file and a
// port), the frame's paging and counting, copies, a failed run, and the rules of the register
// by CFOP, the exits by item and CFOP and the inventory with ICMS credit.
#include "fiscal/listings/ListagemCFOP.h"
#include "fiscal/listings/ListagemInventarioCredito.h"
#include "fiscal/listings/ListagemItemCFOP.h"
#include "fiscal/tests/ListagensTestSupport.h"
#include "platform/rtl/Exceptions.h"

#include <QScopeGuard>

namespace {

using F = TFixtureFiscal;

QDateTime Em(int mes, int dia, int hora = 10)
{
    return QDateTime(QDate(2024, mes, dia), QTime(hora, 0));
}

TItemFixtureFiscal Item(int cfop, double valor, double aliquota, int produto = F::ProdutoArroz)
{
    return {.Produto = produto,
            .Cfop = cfop,
            .Quantidade = 1,
            .Valor = valor,
            .Aliquota = aliquota,
            .Base = valor,
            .ICMS = valor * aliquota / 100};
}

class ListagensTextoTest : public ListagensTestBase
{
protected:
    // The register by CFOP of the month (or `inicio`..`fim`) of `natureza`, species "NF".
    static std::unique_ptr<TListagemCFOP>
    CFOP(const QString &natureza, QDate inicio = F::InicioMes(), QDate fim = F::FimMes())
    {
        auto l = std::make_unique<TListagemCFOP>();
        l->Inicio = inicio;
        l->Fim = fim;
        l->Natureza = natureza;
        l->Especie = QStringLiteral("NF");
        return l;
    }

    // The listing written to the desktop file; its bytes.
    QByteArray NoArquivo(TListagemTextoFiscal &l)
    {
        l.GeraListagem(TListagemTextoFiscal::DestinoArquivo);
        return LeArquivoListagem(l.CaminhoArquivo());
    }
    QByteArray NaPorta(TListagemTextoFiscal &l)
    {
        QFile::remove(Porta());
        l.GeraListagem(QStringLiteral("LPT1"));
        return LeArquivoListagem(Porta());
    }

    // The detail lines (those between the header's closing rule and the total's rule) of every
    // page, without the page's boxes.
    static QStringList Detalhes(const QByteArray &bytes, int inicioCorpo = 9)
    {
        QStringList d;
        const TLeitorSaidaTexto leitor(bytes);
        for (int p = 1; p <= leitor.Paginas(); ++p) {
            const QStringList linhas = leitor.Linhas(p);
            for (int i = inicioCorpo - 1; i < linhas.size(); ++i) {
                if (linhas[i].startsWith(QStringLiteral("|---")) ||
                    linhas[i].startsWith(QStringLiteral(" |---")) ||
                    linhas[i].startsWith(QStringLiteral("-----")))
                    break;
                d << linhas[i];
            }
        }
        return d;
    }
};

} // namespace

// The month's entries and exits by CFOP to the desktop file and to a port: the file has no
// control byte and is opened once; the port gets the set-up sequence first and a form feed last.
// The adjustment, the cancelled invoice, April's and the other company's invoices and the work
// copy are absent.
TEST_F(ListagensTextoTest, RegistroPorCFOPDoMes)
{
    auto entradas = CFOP(QStringLiteral("E"));
    const QByteArray arquivo = NoArquivo(*entradas);
    EXPECT_EQ(entradas->CaminhoArquivo(),
              area_.Arquivo(QStringLiteral("LFListaCFOP01-03-2024ate31-03-2024.txt")));
    EXPECT_EQ(ComparaComGoldenTexto(arquivo, Golden(QStringLiteral("cfop"), "entradas-arquivo")),
              QString());
    EXPECT_EQ(abridor_.Abertos, QStringList{entradas->CaminhoArquivo()});
    for (const char c : {'\x1b', '\x0c', '\x0f'})
        EXPECT_FALSE(arquivo.contains(c));

    auto saidas = CFOP(QStringLiteral("S"));
    const QByteArray porta = NaPorta(*saidas);
    EXPECT_EQ(ComparaComGoldenTexto(porta, Golden(QStringLiteral("cfop"), "saidas-porta")),
              QString());
    EXPECT_TRUE(porta.startsWith(QByteArray("\x1bx\x00\x1bP\x1b\x0f\x1b"
                                            "0",
                                            9)));
    EXPECT_TRUE(porta.endsWith("=\r\n\x0c"));
    EXPECT_EQ(abridor_.Abertos.size(), 1) << "a porta não abre o visualizador";
}

// Groups by CFOP, then rate: 12 and 17 under one CFOP give two lines, 12 first; 1102 goes
// between 1101 and 1403 whatever the invoices' order; an empty period prints the header and a
// total block of zeros; an empty species selects nothing.
TEST_F(ListagensTextoTest, GruposPorCFOPEAliquota)
{
    Nota(F::OperacaoCompra, Em(5, 3), {Item(1403, 100, 12), Item(1101, 50, 17)},
         F::FornecedorIsento);
    Nota(F::OperacaoCompra, Em(5, 4), {Item(1101, 10, 12), Item(1102, 30, 12), Item(1101, 5, 17)},
         F::FornecedorIsento);
    auto l = CFOP(QStringLiteral("E"), QDate(2024, 5, 1), QDate(2024, 5, 31));
    const QStringList d = Detalhes(NoArquivo(*l));
    ASSERT_EQ(d.size(), 4) << d.join(u'\n').toStdString();
    const QStringList esperadas = {
        "|   1101   |   12,00 |             10,00 |             10,00 |              1,20 |",
        "|   1101   |   17,00 |             55,00 |             55,00 |              9,35 |",
        "|   1102   |   12,00 |             30,00 |             30,00 |              3,60 |",
        "|   1403   |   12,00 |            100,00 |            100,00 |             12,00 |"};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(d[i].startsWith(esperadas[i])) << d[i].toStdString();

    auto vazio = CFOP(QStringLiteral("E"), QDate(2024, 7, 1), QDate(2024, 7, 31));
    const QByteArray zeros = NoArquivo(*vazio);
    EXPECT_EQ(ComparaComGoldenTexto(zeros, Golden(QStringLiteral("cfop"), "periodo-vazio")),
              QString());
    l->Especie.clear();
    EXPECT_TRUE(Detalhes(NoArquivo(*l)).isEmpty());
}

// Paging: the header takes 8 counted lines, so 72 groups fill page 1 (the total moves to page
// 2) and the 73rd opens page 2; 69 groups leave room for the total, 70 do not. The file
// separates the pages with the rule of 135 hyphens; the port adds a form feed after it. "Página
// Inicial" empty numbers the first page 000001, 5 gives 000005 and 000006.
TEST_F(ListagensTextoTest, PaginasContadas)
{
    struct Caso
    {
        int grupos;
        int paginas;
        int linhasPagina1; // counted lines on page 1
    } casos[] = {{69, 1, 80}, {70, 2, 78}, {72, 2, 80}, {73, 2, 80}};
    int mes = 1;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.grupos);
        ++mes;
        std::vector<TItemFixtureFiscal> itens;
        for (int i = 1; i <= c.grupos; ++i)
            itens.push_back(Item(1102, 10, i));
        const QDate dia(2023, mes, 1);
        Nota(F::OperacaoCompra, QDateTime(dia, QTime(9, 0)), itens, F::FornecedorIsento);
        auto l = CFOP(QStringLiteral("E"), dia, dia);
        const QByteArray bytes = NoArquivo(*l);
        const TLeitorSaidaTexto leitor(bytes);
        ASSERT_EQ(leitor.Paginas(), 1) << "sem quebra de formulário no arquivo";
        const QStringList linhas = leitor.Linhas(1);
        const QString regra(135, QLatin1Char('-'));
        const qsizetype quebra = linhas.indexOf(regra);
        EXPECT_EQ(quebra < 0 ? linhas.size() : quebra, c.linhasPagina1);
        EXPECT_EQ(linhas.count(regra), c.paginas - 1);
        EXPECT_EQ(l->Pagina(), c.paginas);
        EXPECT_TRUE(linhas[4].startsWith(QStringLiteral("| Folha : 000001")));
        if (c.grupos == 73) {
            EXPECT_TRUE(linhas[79].startsWith(QStringLiteral("|   1102   |   72,00 |")));
            EXPECT_TRUE(linhas[81 + 4].startsWith(QStringLiteral("| Folha : 000002")));
            EXPECT_TRUE(linhas[81 + 8].startsWith(QStringLiteral("|   1102   |   73,00 |")));
            EXPECT_EQ(linhas.size(), 81 + 8 + 1 + 3);
            l->PaginaInicial = QStringLiteral("5");
            const TLeitorSaidaTexto porta(NaPorta(*l));
            ASSERT_EQ(porta.Paginas(), 2);
            EXPECT_EQ(porta.Linha(1, 81), regra);
            EXPECT_TRUE(porta.Linha(1, 5).startsWith(QStringLiteral("| Folha : 000005")));
            EXPECT_TRUE(porta.Linha(2, 5).startsWith(QStringLiteral("| Folha : 000006")));
        }
        if (c.grupos == 70) {
            EXPECT_TRUE(linhas[quebra + 1 + 8].startsWith(QStringLiteral("|--")));
        }
    }
}

// Two copies to a port are two whole listings, each with its set-up and form feed. A run that
// fails (the database refuses the statement) delivers nothing: the earlier file of that name is
// left as it was, no viewer opens, and the port receives nothing of that copy.
TEST_F(ListagensTextoTest, CopiasEFalhaSemEntrega)
{
    auto l = CFOP(QStringLiteral("S"));
    const QByteArray uma = NaPorta(*l);
    const QString porta = PortaFila();
    QFile::remove(porta);
    l->GeraListagem(QStringLiteral("LPT1"));
    l->GeraListagem(QStringLiteral("LPT1"));
    EXPECT_EQ(LeArquivoListagem(porta), uma + uma);

    const QString caminho = l->CaminhoArquivo();
    {
        QFile anterior(caminho);
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("anterior\r\n");
    }
    ExecutaSQL(QStringLiteral("alter table nfi rename column nfivdescrat to nfivdescrat_fora"));
    const auto restaura = qScopeGuard([] {
        ExecutaSQL(QStringLiteral("alter table nfi rename column nfivdescrat_fora to nfivdescrat"));
    });
    for (const QString &destino : {TListagemTextoFiscal::DestinoArquivo, QStringLiteral("LPT1")})
        EXPECT_THROW(l->GeraListagem(destino), EDatabaseError) << destino.toStdString();
    EXPECT_EQ(LeArquivoListagem(caminho), QByteArray("anterior\r\n"));
    EXPECT_EQ(LeArquivoListagem(porta), uma + uma);
    EXPECT_TRUE(abridor_.Abertos.isEmpty());
}

// Exits by month of issue, CFOP and item: the excluded CFOPs never appear nor count; items "10"
// and "9" give two lines, "10" first; the same item under two CFOPs gives two lines; an invoice
// issued in February and launched in the period is summed under 02/2024; the TARE ICMS is base
// × rate; an invoice to a party without a municipality is left out. The golden is the file
// (the name of the register by CFOP); the port version carries the set-up and the form feed.
TEST_F(ListagensTextoTest, SaidasPorItemECFOP)
{
    const auto item = [](int cfop, double base, double tare) {
        TItemFixtureFiscal i = Item(cfop, base, 18);
        i.AliquotaTARE = tare;
        return i;
    };
    const int a = Nota(F::OperacaoVenda, Em(6, 5),
                       {item(5102, 100, 2), item(5102, 50, 2), item(5201, 70, 2), item(6202, 80, 2),
                        item(5101, 40, 0)});
    const int b = Nota(F::OperacaoVenda, Em(6, 6),
                       {item(5102, 25, 2), item(5405, 30, 3.5), item(5101, 1000, 2)}, F::ClienteRJ);
    const int c = Nota(F::OperacaoVenda, Em(6, 7), {item(5102, 999, 2)}, F::Estrangeiro);
    const int semEntrega =
        Nota(F::OperacaoVenda, Em(6, 8), {item(5102, 888, 2)}, F::ClienteSemEntrega);
    // The items' texts, by sequence.
    for (const auto &[nota, itens] : {std::pair{a, "{9,10,7,7,7}"}, std::pair{b, "{10,10,9}"},
                                      std::pair{c, "{9}"}, std::pair{semEntrega, "{9}"}})
        ExecutaSQL(QStringLiteral("update nfi set nfiitem = (cast(:0 as integer[]))[nfiseq] where "
                                  "nfinfcod = :1"),
                   VarArrayOf({QString::fromLatin1(itens), nota}));
    ExecutaSQL(QStringLiteral("update nf set nfdtemi = '2024-02-27' where nfcod = :0"), b);

    TListagemItemCFOP l;
    l.Inicio = QDate(2024, 6, 1);
    l.Fim = QDate(2024, 6, 30);
    l.Especie = QStringLiteral("NF");
    const QByteArray bytes = NoArquivo(l);
    EXPECT_EQ(l.CaminhoArquivo(),
              area_.Arquivo(QStringLiteral("LFListaCFOP01-06-2024ate30-06-2024.txt")));
    EXPECT_EQ(ComparaComGoldenTexto(bytes, Golden(QStringLiteral("item"), "saidas-arquivo")),
              QString());
    const QStringList d = Detalhes(bytes);
    const QStringList chaves = [&d] {
        QStringList k;
        for (const QString &linha : d)
            k << linha.mid(1, 58).simplified();
        return k;
    }();
    EXPECT_EQ(chaves,
              (QStringList{"02/2024 | 5101 | 9", "02/2024 | 5102 | 10", "02/2024 | 5405 | 10",
                           "06/2024 | 5101 | 7", "06/2024 | 5102 | 10", "06/2024 | 5102 | 9"}));
    const QByteArray porta = NaPorta(l);
    EXPECT_TRUE(porta.startsWith(TListagemTextoFiscal::ConfiguracaoPorta));
    EXPECT_TRUE(porta.endsWith("=\r\n\x0c"));
}

// The inventory at 1 February 2024 (its start), as a table of products: entries and exits that
// cancel out, or more exits, are not listed; 2.4 in and 0.6 out give 2 - 1 = 1; a purchase at
// 18 % values a cost of 10,00 at 8,20; a product never bought keeps its whole cost; an invoice
// launched on the date at 08:00 does not count (it is still the latest purchase), one at 00:00
// does; the rate is the company's latest purchase (not another company's newer one, not a
// cancelled one). "Listar somente o
// total" keeps the header and the total of every product.
TEST_F(ListagensTextoTest, InventarioComCredito)
{
    struct Caso
    {
        int produto;
        const char *descricao;
        double custo;
        double entradas, saidas;
        const char *linha; // the product line from its quantity; empty: not listed
    } casos[] = {
        {7861, "ANULADO", 10, 10, 10, ""},
        {7862, "NEGATIVO", 10, 2, 5, ""},
        {7863, "ARREDONDADO", 10, 2.4, 0.6, "1,00 |          8,20 |              8,20 |"},
        {7864, "DEZOITO", 10, 5, 0, "5,00 |          8,20 |             41,00 |"},
        {7865, "NUNCA COMPRADO", 7.5, 3, 0, "3,00 |          7,50 |             22,50 |"},
        {7866, "NO DIA", 10, 4, 0, "5,00 |          8,20 |             41,00 |"},
        {7867, "ULTIMA COMPRA", 100, 0, 0, "2,00 |         93,00 |            186,00 |"},
    };
    const QDate data(2024, 2, 1);
    for (const Caso &c : casos)
        Produto(c.produto, QString::fromLatin1(c.descricao), c.custo);
    const auto mov = [](int produto, double qtde, double aliquota) {
        TItemFixtureFiscal i = Item(1102, 10 * qtde, aliquota, produto);
        i.Quantidade = qtde;
        return i;
    };
    const QDateTime janeiro = Em(1, 10);
    for (const Caso &c : casos) {
        if (c.produto == 7865 || c.produto == 7867)
            continue;
        if (c.entradas > 0)
            Nota(F::OperacaoCompra, janeiro, {mov(c.produto, c.entradas, 18)}, F::FornecedorIsento);
        if (c.saidas > 0) {
            TItemFixtureFiscal s = mov(c.produto, c.saidas, 18);
            s.Cfop = 5102;
            Nota(F::OperacaoVenda, janeiro, {s});
        }
    }
    // Never bought: it came in by a client's return only.
    Nota(F::OperacaoDevolucao, janeiro, {mov(7865, 3, 12)});
    // "NO DIA": 1 more at 00:00 of the date (counted), 6 at 08:00 (not counted).
    Nota(F::OperacaoCompra, QDateTime(data, QTime(0, 0)), {mov(7866, 1, 18)}, F::FornecedorIsento);
    Nota(F::OperacaoCompra, QDateTime(data, QTime(8, 0)), {mov(7866, 6, 18)}, F::FornecedorIsento);
    // "ULTIMA COMPRA": 4 % in December, 7 % in January (the company's latest); newer ones at
    // 25 % by the other company and at 30 % cancelled.
    Nota(F::OperacaoCompra, Em(12, 1).addYears(-1), {mov(7867, 1, 4)}, F::FornecedorIsento);
    Nota(F::OperacaoCompra, Em(1, 20), {mov(7867, 1, 7)}, F::FornecedorIsento);
    Nota(F::OperacaoCompra, Em(1, 25), {mov(7867, 5, 25)}, F::FornecedorIsento, F::EmpresaDF);
    Nota(F::OperacaoCompra, Em(1, 26), {mov(7867, 1, 30)}, F::FornecedorIsento, 0,
         QStringLiteral("EX"));

    TListagemInventarioCredito l;
    l.Data = data;
    const QByteArray bytes = NoArquivo(l);
    EXPECT_EQ(l.CaminhoArquivo(), area_.Arquivo(QStringLiteral("LFInventario01-02-2024.txt")));
    EXPECT_EQ(ComparaComGoldenTexto(bytes, Golden(QStringLiteral("inventario"), "arquivo")),
              QString());
    const QStringList d = Detalhes(bytes, 11);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        const QString codigo = QStringLiteral(" |%1 | ").arg(c.produto, 10);
        const auto achada = std::find_if(d.begin(), d.end(),
                                         [&](const QString &x) { return x.startsWith(codigo); });
        if (!*c.linha) {
            EXPECT_EQ(achada, d.end());
            continue;
        }
        ASSERT_NE(achada, d.end());
        EXPECT_TRUE(achada->endsWith(QString::fromLatin1(c.linha))) << achada->toStdString();
    }
    EXPECT_EQ(d.size(), 5);
    const TLeitorSaidaTexto leitor(bytes);
    const QString total = leitor.Linha(1, 17);
    EXPECT_TRUE(total.endsWith(QStringLiteral("298,70 |"))) << total.toStdString();

    l.SomenteTotal = true;
    const QByteArray soTotal = NoArquivo(l);
    const TLeitorSaidaTexto t(soTotal);
    EXPECT_EQ(t.Linhas(1).size(), 13);
    EXPECT_EQ(t.Linha(1, 12), total);
}
