// The order-style invoice layouts on continuous paper (codes 2, 3, 4, 5 and 7) over invoices
// built for each case: the count message, the instalment cells, the grouped items, the
// discount, the header's length, the page breaks of layouts 3 and 7, layout 4's two copies, and
// the print state in both modes and on failures.
#include "printing/invoice_layouts/tests/LayoutNotaTestSupport.h"

#include <gtest/gtest.h>

using namespace layout_nota_teste;

namespace {

class LayoutNotaPedidoTest : public LayoutNota16Test
{
protected:
    // An invoice of layout `codigo` with the order of the fixture and no tax message.
    static TNotaTeste Nota(int numero, int codigo, QList<TItemTeste> itens, int parcelas = 0)
    {
        TNotaTeste n{numero, std::move(itens)};
        n.Operacao = OperacaoLayout(codigo);
        n.Pedido = Pedido;
        n.Parcelas = parcelas;
        n.MensagemFiscal = false;
        return n;
    }

    static QString Margem() { return QString(8, QLatin1Char(' ')); }
    static QString Regra(char c) { return RepeteCaractere(QLatin1Char(c), 127); }
};

// One invoice: "Foi impressa uma"; three: "Foram impressas 3"; for every layout of the family.
TEST_F(LayoutNotaPedidoTest, MensagemDeContagem)
{
    for (int codigo : {2, 3, 4, 5, 7}) {
        SCOPED_TRACE(codigo);
        const int base = 2000 + 10 * codigo;
        Garante({NotaFixture(base, OperacaoLayout(codigo)),
                 NotaFixture(base + 1, OperacaoLayout(codigo)),
                 NotaFixture(base + 2, OperacaoLayout(codigo))});
        RespondeMensagem(dialogs, QStringLiteral("Foi impressa uma"), mrOk);
        ImprimeLayout(codigo, {base}, true, QString(), true);
        RespondeMensagem(dialogs, QStringLiteral("Foram impressas 3"), mrOk);
        ImprimeLayout(codigo, {base, base + 1, base + 2}, false, QString(), true);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
}

// The instalment cells: four to a line between two rules in layout 2 (a full last line is
// followed by an empty one), three to a line without a closing rule in layout 7; a value longer
// than eight characters pushes the next cells to the right.
TEST_F(LayoutNotaPedidoTest, CelulasDeParcelas)
{
    struct Caso
    {
        int codigo, numero, parcelas;
        QList<int> celulas; // cells of each instalment line
        QString depois;     // the line after them
    };
    const QList<Caso> casos = {
        {2, 2101, 7, {4, 3}, Margem() + Regra('=')},
        {2, 2102, 8, {4, 4, 0}, Margem() + Regra('=')},
        {7, 2103, 6, {3, 3, 0}, Regra('=')},
        {7, 2104, 7, {3, 3, 1}, Regra('=')},
        {2, 2105, 0, {}, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.numero);
        Garante({Nota(c.numero, c.codigo, {{9101, 1, 10}}, c.parcelas)});
        const TLeitorSaidaTexto leitor(ImprimeLayout(c.codigo, {c.numero}, true));
        const auto titulo = leitor.Procura(QStringLiteral("COND. PAGAMENTO"));
        ASSERT_EQ(titulo.Pagina, 1);
        const int margem = c.codigo == 7 ? 0 : 8;
        EXPECT_EQ(leitor.Linha(1, titulo.Linha + 1), QString(margem, u' ') + Regra('='));
        const QString celula = QStringLiteral("%1-").arg(CodigoNota(c.numero));
        for (int i = 0; i < c.celulas.size(); ++i)
            EXPECT_EQ(leitor.Linha(1, titulo.Linha + 2 + i).count(celula), c.celulas.at(i)) << i;
        if (!c.depois.isEmpty()) {
            EXPECT_EQ(leitor.Linha(1, titulo.Linha + 2 + int(c.celulas.size())), c.depois);
        }
    }
    // without instalments, layout 2: the title and one rule, then the blank line and the headings
    EXPECT_EQ(TLeitorSaidaTexto(ImprimeLayout(2, {2105}, true)).Texto(1, 18, 9, 10),
              QStringLiteral("QUANTIDADE"));

    Garante({Nota(2106, 2, {{9101, 1, 10}}, 2)});
    ExecutaSQL(QStringLiteral("update cprpg set cprpgv = 12345.67 where cprpgcprcod = :0 and "
                              "cprpgcod = 1"),
               CodigoNota(2106));
    const TLeitorSaidaTexto leitor(ImprimeLayout(2, {2106}, true));
    // the first cell is 34 + 1 characters wide, then the eight blanks
    EXPECT_EQ(leitor.Texto(1, 17, 9 + 35 + 8, 8), QStringLiteral("%1-2").arg(CodigoNota(2106)));
    EXPECT_EQ(leitor.Texto(1, 17, 9 + 26, 9), QStringLiteral("12.345,67"));
}

// Items of groupings 9, 9 and 5 and one ungrouped: layouts 2 and 5 print the ungrouped item,
// then one line per grouping in ascending id with the summed quantity and total and their
// quotient; the count adds the groupings' quantities; layout 3 prints every item.
TEST_F(LayoutNotaPedidoTest, ItensAgrupados)
{
    const QList<TItemTeste> itens = {{9104, 1, 10}, {9105, 2, 25}, {9103, 4, 44}, {9101, 2, 21.8}};
    Garante({Nota(2201, 2, itens), Nota(2202, 5, itens), Nota(2203, 3, itens)});
    for (int codigo : {2, 5}) {
        SCOPED_TRACE(codigo);
        const TLeitorSaidaTexto leitor(ImprimeLayout(codigo, {codigo == 2 ? 2201 : 2202}, false));
        const int arroz = leitor.Procura(QStringLiteral("ARROZ")).Linha;
        const int limpeza = leitor.Procura(QStringLiteral("LINHA LIMPEZA CX 12 T1")).Linha;
        const int mercearia = leitor.Procura(QStringLiteral("LINHA MERCEARIA FD 6 T1")).Linha;
        ASSERT_GT(arroz, 0);
        EXPECT_EQ(limpeza, arroz + 1);
        EXPECT_EQ(mercearia, arroz + 2);
        const QString linha = leitor.Linha(1, mercearia);
        EXPECT_EQ(linha.mid(8, 12), AlinhaTexto(QStringLiteral("3,00"), 12, 'e', false));
        EXPECT_EQ(linha.mid(8 + 72, 11), QStringLiteral("0000009    "));
        EXPECT_EQ(linha.mid(8 + 94, 26), QStringLiteral("        11,67        35,00"));
        EXPECT_EQ(leitor.Procura(QStringLiteral("ACUCAR")).Pagina, 0);
        const QString totais = codigo == 2 ? QStringLiteral("QTDE DE VOLUMES: 0001")
                                           : QStringLiteral("QTDE DE VOLUMES: 0002");
        EXPECT_GT(leitor.Procura(totais).Linha, 0);
        EXPECT_GT(leitor.Procura(QStringLiteral("QTDE DE ITENS: 0008")).Linha, 0);
    }
    const TLeitorSaidaTexto tres(ImprimeLayout(3, {2203}, false));
    EXPECT_EQ(tres.Procura(QStringLiteral("LINHA MERCEARIA")).Pagina, 0);
    EXPECT_GT(tres.Procura(QStringLiteral("ACUCAR")).Linha, 0);
    EXPECT_GT(tres.Procura(QStringLiteral("QTDE DE ITENS: 0004")).Linha, 0);
    EXPECT_EQ(tres.Procura(QStringLiteral("QTDE DE VOLUMES")).Pagina, 0);
}

// Layout 2 tells what the items were sold for above their totals, whatever the operation, at
// row 25 (passed: the next lines); without such an item, no line.
TEST_F(LayoutNotaPedidoTest, DescontoIncondicional)
{
    Garante({Nota(2301, 2, {{9101, 2, 20, 12.5}, {9102, 1, 8, 8}}),
             Nota(2302, 2, {{9101, 2, 20, 10}}), Nota(2303, 5, {{9101, 2, 20, 12.5}})});
    const TLeitorSaidaTexto leitor(ImprimeLayout(2, {2301}, true));
    // the blank line on 25, the discount on 26, the blank line on 27, the rule on 28
    EXPECT_EQ(leitor.Linha(1, 25), Margem() + QStringLiteral(" "));
    EXPECT_EQ(leitor.Linha(1, 26),
              Margem() + AlinhaTexto(QStringLiteral(" Desconto Incondicional : "), 107, 'd', true) +
                  AlinhaTexto(QStringLiteral("5,00"), 13, 'd', true));
    EXPECT_EQ(leitor.Linha(1, 28), Margem() + Regra('='));
    for (int numero : {2302, 2303}) {
        const TLeitorSaidaTexto sem(ImprimeLayout(numero == 2302 ? 2 : 5, {numero}, true));
        EXPECT_EQ(sem.Procura(QStringLiteral("Desconto")).Pagina, 0) << numero;
        // the totals at row 27, between two rules
        EXPECT_EQ(sem.Linha(1, 27), Margem() + Regra('='));
        EXPECT_TRUE(sem.Texto(1, 28, 9).startsWith(QStringLiteral("QTDE DE VOLUMES: ")));
        EXPECT_EQ(sem.Linha(1, 29), Margem() + Regra('='));
    }
}

// The header with the order's nickname and the supply line passes row 15: "COND. PAGAMENTO"
// goes to the next line; the client block is printed at 1/6-inch spacing.
TEST_F(LayoutNotaPedidoTest, CabecalhoLongo)
{
    TNotaTeste apelido = Nota(2401, 2, {{9101, 1, 10}});
    apelido.Pedido = PedidoComApelido;
    Garante({apelido, Nota(2402, 2, {{9101, 1, 10}})});

    const TLeitorSaidaTexto curto(ImprimeLayout(2, {2402}, true));
    EXPECT_TRUE(curto.Texto(1, 14, 9).startsWith(QStringLiteral("LOCALIDADE: ")));
    EXPECT_EQ(curto.Linha(1, 15), Margem() + QStringLiteral("COND. PAGAMENTO"));
    EXPECT_EQ(curto.Linha(1, 16), Margem() + Regra('='));

    TEscopoTransacao transacao;
    ExecutaSQL(QStringLiteral("update conf set conf_usa_abastecimento = 'S' where confempparcod "
                              "= 1"));
    ExecutaSQL(QStringLiteral("update cli set clirespabas = 1 where cliparcod = 30"));
    const QByteArray bytes = ImprimeLayout(2, {2401}, true);
    const TLeitorSaidaTexto longo(bytes);
    EXPECT_EQ(longo.Linha(1, 10), Margem() + QStringLiteral("APELIDO: ZE DA ESQUINA"));
    EXPECT_EQ(longo.Linha(1, 16), Margem() + QStringLiteral("RESP. ABAST.: ENTREGADOR "));
    EXPECT_EQ(longo.Linha(1, 17), Margem() + QStringLiteral("COND. PAGAMENTO"));
    EXPECT_TRUE(bytes.contains(Margem().toLatin1() + "\x1b\x32" + "CLIENTE: 000000030"));
    EXPECT_TRUE(bytes.contains("ENTREGADOR \x1b\x30\r\n"));
    // layout 5 prints neither line
    Garante({Nota(2403, 5, {{9101, 1, 10}})});
    ExecutaSQL(QStringLiteral("update nfi set nfippcod = :0 where nfinfcod = :1"),
               VarArrayOf({PedidoComApelido, CodigoNota(2403)}));
    const TLeitorSaidaTexto cinco(ImprimeLayout(5, {2403}, true));
    EXPECT_EQ(cinco.Procura(QStringLiteral("APELIDO")).Pagina, 0);
    EXPECT_EQ(cinco.Procura(QStringLiteral("RESP. ABAST")).Pagina, 0);
    transacao.Cancelar();
}

// Layout 3 with 40 items: the item that finds the line counter above 35 starts a new page with
// the header again (its own order in "PEDIDO: "), after a form feed on a printer only; fifteen
// items a page.
TEST_F(LayoutNotaPedidoTest, Layout3RepeteCabecalho)
{
    QList<TItemTeste> itens;
    for (int i = 0; i < 40; ++i)
        itens.append({9101, 1, 10});
    Garante({Nota(2501, 3, itens, 1)});
    ExecutaSQL(QStringLiteral("update nfi set nfippcod = :0 where nfinfcod = :1 and nfiseq >= 16"),
               VarArrayOf({OutroPedido, CodigoNota(2501)}));

    const QByteArray impressora = ImprimeLayout(3, {2501}, true);
    EXPECT_TRUE(impressora.startsWith("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x4f\x1b\x43\x2c"));
    const TLeitorSaidaTexto leitor(impressora);
    ASSERT_EQ(leitor.Paginas(), 3) << DumpSaidaTexto(impressora).toStdString();
    // 21 lines before the items, fifteen items
    EXPECT_EQ(leitor.Linhas(1).size(), 36);
    EXPECT_EQ(leitor.Linhas(2).size(), 36);
    EXPECT_EQ(leitor.Texto(1, 1, 9, 15), QStringLiteral("PEDIDO: 0008601"));
    EXPECT_EQ(leitor.Texto(2, 1, 9, 15), QStringLiteral("PEDIDO: 0008602"));
    EXPECT_EQ(leitor.Linha(2, 15), Margem() + QStringLiteral("COND. PAGAMENTO"));
    EXPECT_TRUE(leitor.Texto(2, 20, 9).startsWith(QStringLiteral("QUANTIDADE")));
    EXPECT_TRUE(leitor.Texto(2, 36, 9).startsWith(QStringLiteral("1,00")));
    EXPECT_EQ(leitor.Linha(2, 22).mid(8 + 12 + 50 + 9 + 11 + 11 + 26, 6),
              AlinhaTexto(QStringLiteral("5102"), 6, 'c', false));
    EXPECT_EQ(leitor.Procura(QStringLiteral("QTDE DE ITENS: 0040")).Pagina, 3);

    const QByteArray arquivo = ImprimeLayout(3, {2501}, false);
    EXPECT_FALSE(arquivo.contains('\x0c'));
    EXPECT_FALSE(arquivo.startsWith('\x1b'));
    const TLeitorSaidaTexto texto(arquivo);
    EXPECT_EQ(texto.Texto(1, 37, 9, 15), QStringLiteral("PEDIDO: 0008602"));
}

// Layout 7 with 30 items and one instalment line: thirteen items, then the dashed line, a line
// holding a form feed (in the file too), the header and the item headings (sixteen items on the
// second page); no margin and no set-up bytes in "Nota.txt"; a form-feed line after the
// invoice; every item counted.
TEST_F(LayoutNotaPedidoTest, Layout7QuebraComRegra)
{
    QList<TItemTeste> itens;
    for (int i = 0; i < 30; ++i)
        itens.append({9101, 1, 10});
    Garante({Nota(2601, 7, itens, 1)});
    for (bool impressora : {true, false}) {
        SCOPED_TRACE(impressora ? "impressora" : "arquivo");
        const QByteArray bytes = ImprimeLayout(7, {2601}, impressora);
        EXPECT_EQ(bytes.startsWith("\x1b\x78\x00\x1b\x4d\x1b\x0f\x1b\x32\x1b\x4f\x1b\x43\x21"),
                  impressora);
        EXPECT_TRUE(bytes.endsWith("\x0c\r\n"));
        EXPECT_EQ(bytes.count("\x0c\r\n"), 3);
        const TLeitorSaidaTexto leitor(bytes);
        ASSERT_GE(leitor.Paginas(), 3) << DumpSaidaTexto(bytes).toStdString();
        EXPECT_TRUE(leitor.Linha(1, 1).startsWith(QStringLiteral("PEDIDO: 0008601")));
        EXPECT_EQ(leitor.Linhas(1).size(), 14 + 13 + 1);
        EXPECT_TRUE(leitor.Linha(1, 27).startsWith(QStringLiteral("1,00")));
        EXPECT_EQ(leitor.Linha(1, 28), Regra('-'));
        const auto cabecalho = leitor.Procura(QStringLiteral("QUANTIDADE"));
        EXPECT_EQ(cabecalho.Pagina, 1);
        const QStringList segunda = leitor.Linhas(2);
        EXPECT_TRUE(segunda.join(u'\n').contains(QStringLiteral("PEDIDO: 0008601")));
        EXPECT_TRUE(segunda.join(u'\n').contains(QStringLiteral("QUANTIDADE")));
        EXPECT_FALSE(segunda.join(u'\n').contains(QStringLiteral("COND. PAGAMENTO")));
        EXPECT_EQ(segunda.last(), Regra('-'));
        EXPECT_EQ(leitor.Procura(QStringLiteral("QTDE DE ITENS: 0030")).Pagina, 3);
    }
}

// Layout 4: two identical copies of 43 lines before one form feed; items past row 34 put the
// rule right after the last one; at most three observation lines; quantities with three
// decimals.
TEST_F(LayoutNotaPedidoTest, Layout4DuasCopias)
{
    Garante({NotaFixture(2701, OperacaoLayout(4))});
    {
        const QByteArray bytes = ImprimeLayout(4, {2701}, true);
        EXPECT_TRUE(bytes.startsWith("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x30\x1b\x43\x58"));
        EXPECT_EQ(bytes.count('\x0c'), 1);
        const TLeitorSaidaTexto leitor(bytes);
        ASSERT_EQ(leitor.Paginas(), 1);
        const QStringList linhas = leitor.Linhas(1);
        ASSERT_EQ(linhas.size(), 86);
        EXPECT_EQ(linhas.mid(0, 43), linhas.mid(43));
        EXPECT_EQ(linhas.at(34), Margem() + Regra('='));
        EXPECT_EQ(linhas.at(41), Margem() + Regra('.'));
        EXPECT_TRUE(leitor.Procura(QStringLiteral("2,000")).Linha > 0);
    }
    QList<TItemTeste> itens;
    for (int i = 0; i < 25; ++i)
        itens.append({9101, 1, 10});
    TNotaTeste longa = Nota(2702, 4, itens);
    longa.Observacao = QStringList{QString(130, u'A'), QString(130, u'B'), QString(130, u'C'),
                                   QString(130, u'D'), QString(130, u'E')}
                           .join(u' ');
    Garante({longa});
    const TLeitorSaidaTexto leitor(ImprimeLayout(4, {2702}, false));
    const auto totais = leitor.Procura(QStringLiteral("QTDE DE ITENS: 0025"));
    ASSERT_GT(totais.Linha, 36);
    EXPECT_EQ(leitor.Linha(1, totais.Linha - 1), Margem() + Regra('='));
    EXPECT_TRUE(leitor.Texto(1, totais.Linha - 2, 9).startsWith(QStringLiteral("1,000")));
    const QString texto = leitor.Linhas(1).join(u'\n');
    EXPECT_EQ(texto.count(QString(130, u'C')), 2);
    EXPECT_EQ(texto.count(QString(130, u'D')), 0);
}

// The print state: the text file marks too; an unreachable printer, or a database error at the
// second invoice, delivers nothing and marks nothing; an el row with elqinf 0 refuses nothing.
TEST_F(LayoutNotaPedidoTest, EstadoDeImpressao)
{
    for (int codigo : {2, 3, 4, 5, 7}) {
        SCOPED_TRACE(codigo);
        const int numero = 2800 + codigo;
        Garante({NotaFixture(numero, OperacaoLayout(codigo))});
        Desmarca({numero});
        abridor_.Abertos.clear();
        ImprimeLayout(codigo, {numero}, false);
        EXPECT_EQ(Marcas(numero), 1);
        EXPECT_EQ(Status(numero), QStringLiteral("IM"));
        EXPECT_EQ(abridor_.Abertos, QStringList{area_.Arquivo(LayoutDoCodigo(codigo).Arquivo)});
        Desmarca({numero});
        EXPECT_THROW(
            LayoutDoCodigo(codigo).Imprime(SelecaoDe({numero}, QStringLiteral("S"), codigo),
                                           QString(), QStringLiteral("LPT9"), false),
            EInOutError);
        EXPECT_EQ(Marcas(numero), 0);
    }

    // the second invoice's grouping cannot be read
    Garante({Nota(2811, 2, {{9101, 1, 10}}), Nota(2812, 2, {{9104, 1, 10}})});
    Desmarca({2811, 2812});
    QFile::remove(Porta());
    {
        TEscopoTransacao transacao;
        ExecutaSQL(QStringLiteral("alter table agrupamento rename to agrupamento_fora"));
        EXPECT_THROW(ImprimeNFLayout2(SelecaoDe({2811, 2812}, QStringLiteral("S"), 2), QString(),
                                      QStringLiteral("LPT1"), false),
                     EDatabaseError);
        EXPECT_FALSE(QFile::exists(Porta()));
        EXPECT_EQ(Marcas(2811), 0);
        EXPECT_EQ(Marcas(2812), 0);
        transacao.Cancelar();
    }

    ExecutaSQL(QStringLiteral("insert into el (elempparcod, ellaycod, elserie, elimp, elqinf) "
                              "values (1, 2, '1', 'LPT1', 0) on conflict (elempparcod, ellaycod) "
                              "do update set elqinf = 0"));
    RespondeMensagem(dialogs, QStringLiteral("Foi impressa uma"), mrOk);
    ImprimeLayout(2, {2811}, true, QString(), true);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Marcas(2811), 1);
}

} // namespace

// A description longer than its column is cut (51 in layouts 2 and 5, 50 in layout 3) and runs
// on in layouts 4 and 7; a long reference is never cut; a quantity of 0, alone or summed in a
// grouping, has a unit price of 0,00.
TEST_F(LayoutNotaPedidoTest, ColunasDosItens)
{
    TEscopoTransacao transacao;
    const QString descricao = QStringLiteral("ARROZ TIPO 1 5KG ") + QString(43, u'X');
    ExecutaSQL(QStringLiteral("update pro set prodes = :0, proref = 'REF-MUITO-LONGA' where "
                              "procod = 9101"),
               descricao);
    struct Caso
    {
        int codigo, largura;
    };
    for (const Caso &c : {Caso{2, 51}, Caso{3, 50}, Caso{4, 60}, Caso{5, 51}, Caso{7, 60}}) {
        SCOPED_TRACE(c.codigo);
        const int numero = 2900 + c.codigo;
        Garante({Nota(numero, c.codigo, {{9101, 0, 0}, {9104, 0, 5}})});
        const TLeitorSaidaTexto leitor(ImprimeLayout(c.codigo, {numero}, false));
        const auto item = leitor.Procura(QStringLiteral("ARROZ TIPO 1"));
        ASSERT_GT(item.Linha, 0);
        const QString linha = leitor.Linha(1, item.Linha);
        const int inicio = item.Coluna - 1;
        EXPECT_EQ(linha.mid(inicio, c.largura + 2),
                  descricao.left(c.largura) + QStringLiteral("UN"));
        // unit, code, then the whole reference and the prices of 0
        const int referencia = inicio + c.largura + 9 + 11;
        EXPECT_EQ(linha.mid(referencia, 16), QStringLiteral("REF-MUITO-LONGA "));
        EXPECT_EQ(linha.mid(referencia + 15).simplified().left(9), QStringLiteral("0,00 0,00"));
    }
    // the grouping of quantity 0 (layout 2)
    const TLeitorSaidaTexto leitor(ImprimeLayout(2, {2902}, false));
    const auto grupo = leitor.Procura(QStringLiteral("LINHA MERCEARIA"));
    ASSERT_GT(grupo.Linha, 0);
    EXPECT_EQ(leitor.Linha(1, grupo.Linha).mid(8 + 94, 26),
              QStringLiteral("         0,00         5,00"));
    transacao.Cancelar();
}
