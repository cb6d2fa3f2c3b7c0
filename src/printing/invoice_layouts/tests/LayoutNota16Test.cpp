// The invoice layout frame and layout 16 over invoices built for each case: the golden outputs of
// every layout's fixture invoice, the form's lines read back by page and column, the page breaks
// and page count, the print state in each mode, an unreachable printer and two workstations
// printing the same invoices at once.
#include "printing/invoice_layouts/tests/LayoutNotaTestSupport.h"

#include "printing/invoice_layouts/RegistroLayoutsNota.h"

#include <gtest/gtest.h>

using namespace layout_nota_teste;

namespace {

// Every layout of the table prints the fixture invoice in both modes as its golden file holds.
TEST_F(LayoutNota16Test, TabelaDeTodosOsLayouts)
{
    for (const TLayoutTeste &l : TodosOsLayouts()) {
        const int numero = 1000 + l.Codigo;
        Garante({NotaFixture(numero, l.Codigo == 16 ? Venda : OperacaoLayout(l.Codigo))});
        for (bool impressora : {true, false}) {
            SCOPED_TRACE(QStringLiteral("layout %1 %2")
                             .arg(l.Codigo)
                             .arg(impressora ? "impressora" : "arquivo")
                             .toStdString());
            Desmarca({numero});
            EXPECT_EQ(ComparaComGoldenTexto(
                          ImprimeLayout(l.Codigo, {numero}, impressora),
                          ArquivoGoldenTexto(QStringLiteral("src/printing/invoice_layouts/tests"),
                                             QStringLiteral("layout%1").arg(l.Codigo),
                                             impressora ? QStringLiteral("fixture-impressora")
                                                        : QStringLiteral("fixture-arquivo"))),
                      QString());
        }
    }
}

// The dispatcher's code table: every code but the draft (6) and the graphic reports (39, 41, 42)
// has its layout registered (none tells "Função ainda não disponível") and a row in the table of
// all layouts.
TEST_F(LayoutNota16Test, TabelaDoDespachanteCompleta)
{
    RegistrarTelasLayoutsNota();
    int codigos = 0;
    for (int codigo : CodigosLayoutNota()) {
        if (codigo == 6 || codigo == 39 || codigo == 41 || codigo == 42)
            continue;
        ++codigos;
        EXPECT_TRUE(LayoutNotaRegistrado(codigo)) << codigo;
        EXPECT_EQ(LayoutDoCodigo(codigo).Codigo, codigo) << codigo;
    }
    EXPECT_EQ(codigos, 30);
    EXPECT_EQ(TodosOsLayouts().size(), codigos);
}

// The lines of the form, read back as the paper shows them (columns count the margin).
TEST_F(LayoutNota16Test, LinhasDoFormulario)
{
    TNotaTeste vv{1601, {{9101, 2, 20, 12.5}, {9102, 1, 8, 8}}};
    vv.Operacao = VendaVV;
    vv.Carregamento = 0;
    TNotaTeste semDesconto{1602, {{9101, 2, 20, 10}}};
    semDesconto.Operacao = VendaVV;
    TNotaTeste df{1603, {{9101, 1, 5}}};
    df.Operacao = DevolucaoDF;
    df.Observacao = QStringLiteral("MERCADORIA AVARIADA NO TRANSPORTE");
    df.Carregamento = SemTransportadora;
    df.Cliente = 9960; // a party that is no client: its own address
    TNotaTeste entrada{1604, {{9101, 1, 5}}};
    entrada.Operacao = Compra;
    // grouping 9: 1 + 2 + 3 of totals 10, 20, 30 (the first by description); grouping 5 after
    TNotaTeste grupos{1605,
                      {{9104, 1, 10, 0, 5102, "060", 9902},
                       {9105, 2, 20, 0, 5405, "000"},
                       {9105, 3, 30, 0, 5405, "000"},
                       {9103, 4, 44},
                       {9101, 1, 1},
                       {9102, 1, 2}}};
    TNotaTeste zero{1606, {{9101, 0, 0}}};
    Garante({vv, semDesconto, df, entrada, grupos, zero});

    // the incoming invoice is printed on its own (its own selection), after the others
    const QByteArray bytes = Imprime({1601, 1602, 1603, 1605, 1606}, true) +
                             Imprime({1604}, true, QString(), QStringLiteral("E"));
    const TLeitorSaidaTexto leitor(bytes);
    // six invoices of one page each (the reader leaves out the empty page after the last FF)
    ASSERT_EQ(leitor.Paginas(), 6) << DumpSaidaTexto(bytes).toStdString();
    const auto pagina = [&](int numero) {
        for (int p = 1; p <= leitor.Paginas(); ++p)
            if (leitor.Linha(p, 84).contains(QStringLiteral("%1-1").arg(numero)))
                return p;
        return 0;
    };
    const QString desconto =
        AlinhaTexto(QStringLiteral(" Desconto Incondicional : "), 104, QLatin1Char('d'), true) +
        AlinhaTexto(QStringLiteral("5,00"), 23, QLatin1Char('d'), true);
    struct Caso
    {
        const char *nome;
        int nota, linha, coluna;
        QString texto;
    };
    const QList<Caso> casos = {
        {"X de saída na coluna 89", 1601, 5, 89, QStringLiteral("X")},
        {"X de entrada na coluna 103", 1604, 5, 103, QStringLiteral("X")},
        {"desconto VV depois de uma linha vazia", 1601, 31, 3, desconto},
        {"linha vazia antes do desconto", 1601, 30, 1, QStringLiteral("  ")},
        {"sem carregamento", 1601, 84, 3,
         QStringLiteral("%1Num NF: 001601-1").arg(QString(41, QLatin1Char(' ')))},
        {"com carregamento", 1602, 84, 3,
         AlinhaTexto(QStringLiteral("Carregamento: 00009961"), 41, QLatin1Char('e'), true) +
             QStringLiteral("Controle: 001602-1")},
        {"transportadora", 1602, 75, 3, QStringLiteral("TRANSPORTES RAPIDOS LTDA")},
        {"frete do emitente", 1602, 75, 76, QStringLiteral("1")},
        {"destinatário que não é cliente", 1603, 14, 3,
         QStringLiteral("TRANSPORTES RAPIDOS LTDA - 9960")},
        {"endereço do próprio parceiro", 1603, 16, 3, QStringLiteral("AV DO ESTADO 500 CAMBUCI")},
        {"IE de substituto do estado do parceiro", 1603, 11, 59, QStringLiteral("114477990110")},
        {"observação da devolução depois do item", 1603, 29, 3,
         QStringLiteral("MERCADORIA AVARIADA")},
        {"total de quantidade na linha 80 sem transportadora", 1603, 80, 3,
         AlinhaTexto(QStringLiteral("1,00 "), 11, QLatin1Char('c'), true)},
        {"Diversos", 1605, 11, 50, QStringLiteral("Diversos")},
        {"CFOP único", 1604, 11, 50, AlinhaTexto(QStringLiteral("5102"), 9, 'c', true)},
        {"itens sem agrupamento primeiro", 1605, 28, 12, QStringLiteral("ARROZ TIPO 1 5KG T1")},
        {"agrupamento 5 antes do 9", 1605, 30, 3,
         QStringLiteral("AGR5        LINHA LIMPEZA CX 12 T1")},
        {"agrupamento 9: 1+2+3, legenda, CFOP e CST do primeiro", 1605, 31, 3,
         AlinhaTexto(QStringLiteral("AGR9"), 12, 'e', true) +
             AlinhaTexto(QStringLiteral("LINHA MERCEARIA FD 6 ST"), 49, 'e', true) +
             AlinhaTexto(QStringLiteral("5102"), 5, 'c', true) +
             AlinhaTexto(QStringLiteral("060"), 5, 'c', true) +
             AlinhaTexto(QStringLiteral("FD"), 6, 'c', true) +
             AlinhaTexto(QStringLiteral("006"), 6, 'd', true) +
             AlinhaTexto(QStringLiteral("10,00"), 16, 'd', true) +
             AlinhaTexto(QStringLiteral("60,00"), 20, 'd', true) +
             AlinhaTexto(QStringLiteral("18"), 5, 'd', true)},
        {"quantidade zero com preço 0,00", 1606, 28, 91,
         AlinhaTexto(QStringLiteral("000"), 6, 'd', true) +
             AlinhaTexto(QStringLiteral("0,00"), 16, 'd', true) +
             AlinhaTexto(QStringLiteral("0,00"), 12, 'd', true)},
        {"folha", 1601, 83, 3, QStringLiteral("FOLHA 01/01")},
        {"hora de saída", 1601, 18, 3 + 54 + 23 + 5 + 26, AlinhaTexto("08:15:42", 25, 'c', true)},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const int p = pagina(c.nota);
        ASSERT_GT(p, 0);
        EXPECT_EQ(leitor.Texto(p, c.linha, c.coluna, int(c.texto.size())), c.texto);
    }
    // no discount without items sold above their totals; nothing of a "DF" observation elsewhere
    EXPECT_FALSE(leitor.Linhas(pagina(1602)).join(u'\n').contains(QStringLiteral("Desconto")));
    EXPECT_FALSE(leitor.Linhas(pagina(1604)).join(u'\n').contains(QStringLiteral("AVARIADA")));
    // no carrier: lines 75 and 78 blank, 80 still on 80
    EXPECT_EQ(leitor.Linha(pagina(1603), 75).trimmed(), QString());
    EXPECT_EQ(leitor.Linha(pagina(1603), 78).trimmed(), QString());
    // the footer ends on line 89
    EXPECT_EQ(leitor.Linhas(pagina(1601)).size(), 89);
    // each group is one line: the observation follows the two groups on line 32
    EXPECT_TRUE(leitor.Texto(pagina(1605), 32, 3).startsWith(QStringLiteral("ICMS RECOLHIDO")));
}

// The page count by the fit test: exact multiples no longer count one page too many.
TEST_F(LayoutNota16Test, ContagemDePaginas)
{
    struct Caso
    {
        int itens, observacoes, contagem, elqinf, esperado;
    };
    const QList<Caso> casos = {
        {18, 0, 18, 10, 2}, {36, 0, 36, 36, 1}, {37, 0, 37, 36, 2}, {40, 0, 40, 36, 2},
        {70, 0, 70, 36, 2}, {71, 0, 71, 36, 3}, {35, 2, 37, 36, 2}, {34, 1, 35, 36, 1},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TLayoutNota::ContaPaginas(c.itens, c.observacoes, c.contagem, c.elqinf, 1),
                  c.esperado)
            << c.itens << " + " << c.observacoes << " em " << c.elqinf;
}

// Exactly elqinf lines on one page; elqinf + 1 and 40 lines break after 35 item lines with the
// continuation, the asterisk footer "FOLHA 01/02", a form feed, and the header and instalments
// again; ten instalments print nine, and the footer reads the row where they stopped.
TEST_F(LayoutNota16Test, QuebraDePaginaEParcelas)
{
    TNotaTeste exata{1611, ItensSimples(36)};
    TNotaTeste uma{1612, ItensSimples(37)};
    TNotaTeste quarenta{1613, ItensSimples(40)};
    quarenta.Parcelas = 10;
    for (TNotaTeste *n : {&exata, &uma, &quarenta})
        n->MensagemFiscal = false;
    Garante({exata, uma, quarenta});

    {
        const TLeitorSaidaTexto leitor(Imprime({1611}, true));
        EXPECT_EQ(leitor.Paginas(), 1);
        EXPECT_EQ(leitor.Procura(QStringLiteral("Continua")).Pagina, 0);
        EXPECT_NE(leitor.Linha(1, 63).trimmed(), QString()); // the 36th item
        EXPECT_EQ(leitor.Linha(1, 64).trimmed(), QString());
        EXPECT_EQ(leitor.Texto(1, 83, 3, 11), QStringLiteral("FOLHA 01/01"));
    }
    for (int numero : {1612, 1613}) {
        SCOPED_TRACE(numero);
        const QByteArray bytes = Imprime({numero}, true);
        const TLeitorSaidaTexto leitor(bytes);
        ASSERT_EQ(leitor.Paginas(), 2) << DumpSaidaTexto(bytes).toStdString();
        EXPECT_EQ(leitor.Texto(1, 64, 3), RepeteCaractere(QLatin1Char('*'), 105) +
                                              QStringLiteral(" Continua ") +
                                              RepeteCaractere(QLatin1Char('*'), 6));
        EXPECT_NE(leitor.Linha(1, 62).trimmed(), QString()); // the 35th item on line 62
        EXPECT_EQ(leitor.Linha(1, 63).trimmed(), QString());
        EXPECT_EQ(leitor.Texto(1, 70, 3), RepeteCaractere(QLatin1Char('*'), 120));
        EXPECT_EQ(leitor.Texto(1, 83, 3), QStringLiteral(" FOLHA 01/02"));
        EXPECT_EQ(leitor.Texto(1, 88, 3), RepeteCaractere(QLatin1Char('*'), 51));
        EXPECT_EQ(leitor.Linhas(1).size(), 89);
        EXPECT_EQ(leitor.Texto(2, 83, 3, 11), QStringLiteral("FOLHA 02/02"));
        EXPECT_EQ(leitor.Texto(2, 14, 3, 28), QStringLiteral("SUPERMERCADO BOA COMPRA LTDA"));
        EXPECT_EQ(leitor.Linha(2, 28 + (numero == 1612 ? 2 : 5)).trimmed(), QString());
        EXPECT_NE(leitor.Linha(2, 28 + (numero == 1612 ? 1 : 4)).trimmed(), QString());
    }
    const TLeitorSaidaTexto leitor(Imprime({1613}, true));
    for (int p : {1, 2}) {
        EXPECT_EQ(leitor.Texto(p, 21, 3, 15), AlinhaTexto("1613-1", 15, 'd', true));
        EXPECT_EQ(leitor.Texto(p, 23, 3 + 2 * 43, 15), AlinhaTexto("1613-9", 15, 'd', true));
        EXPECT_EQ(leitor.Linha(p, 24).trimmed(), QString());
    }
    EXPECT_EQ(leitor.Procura(QStringLiteral("1613-10")).Pagina, 0);
    // the tenth instalment (cash) is the row the footer reads
    EXPECT_EQ(leitor.Texto(2, 87, 3, 17), QStringLiteral("Tipo de Cobr.: DH"));
}

// Two unnumbered invoices of one company, client and series: each form lists its own items only
// (they were told apart by number, series, client and company, which the two share).
TEST_F(LayoutNota16Test, NotaSemNumeroImprimeSoSeusItens)
{
    TNotaTeste primeira{1661, {{9101, 1, 17}}};
    TNotaTeste segunda{1662, {{9102, 2, 26}, {9102, 3, 39}}};
    primeira.MensagemFiscal = segunda.MensagemFiscal = false;
    Garante({primeira, segunda});
    ExecutaSQL(QStringLiteral("update nf set nfnum = 0 where nfcod in (:0, :1)"),
               VarArrayOf({CodigoNota(1661), CodigoNota(1662)}));
    const auto imprime = [&](const QString &filtro) {
        QFile::remove(Porta());
        ImprimeNFLayout16(
            {MontaSQLNotasLayout(MontaSelecaoNotas(EmpresaDemo, filtro, QString(), QString(),
                                                   QString(), QStringLiteral("S"), QString(),
                                                   QString()),
                                 16),
             Variant()},
            QStringLiteral("TESTE"), QStringLiteral("LPT1"), false);
        QFile f(Porta());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return TLeitorSaidaTexto(f.readAll());
    };
    // the items' totals on a page: first's 17,00; second's 26,00 and 39,00
    const auto totais = [](const TLeitorSaidaTexto &leitor, int pagina) {
        QStringList achados;
        const QString texto = leitor.Linhas(pagina).join(u'\n');
        for (const char *total : {"17,00", "26,00", "39,00"})
            if (texto.contains(QLatin1String(total)))
                achados << QLatin1String(total);
        return achados.join(u' ');
    };
    const TLeitorSaidaTexto so = imprime(QStringLiteral("nfcod = %1").arg(CodigoNota(1662)));
    ASSERT_EQ(so.Paginas(), 1);
    EXPECT_EQ(totais(so, 1), QStringLiteral("26,00 39,00"));
    EXPECT_EQ(so.Texto(1, 84, 44, 16), QStringLiteral("Controle: 000000"));
    // both in one run: one page each, in either order
    const TLeitorSaidaTexto ambas =
        imprime(QStringLiteral("nfcod in (%1, %2)").arg(CodigoNota(1661)).arg(CodigoNota(1662)));
    ASSERT_EQ(ambas.Paginas(), 2);
    QStringList paginas{totais(ambas, 1), totais(ambas, 2)};
    paginas.sort();
    EXPECT_EQ(paginas, (QStringList{QStringLiteral("17,00"), QStringLiteral("26,00 39,00")}));
}

// The text file: "Nota.txt", no control bytes, nothing marked (also with a reason), opened.
TEST_F(LayoutNota16Test, ArquivoNaoMarcaENaoTemControles)
{
    Garante({NotaFixture(1621)});
    for (const QString &motivo : {QString(), QStringLiteral("SEGUNDA VIA")}) {
        Desmarca({1621});
        abridor_.Abertos.clear();
        const QByteArray bytes = Imprime({1621}, false, motivo);
        for (char c : bytes)
            EXPECT_TRUE(c == '\r' || c == '\n' || uchar(c) >= 32) << int(c);
        EXPECT_EQ(abridor_.Abertos, QStringList{area_.Arquivo(QStringLiteral("Nota.txt"))});
        EXPECT_EQ(Marcas(1621), 0);
        EXPECT_EQ(Status(1621), QStringLiteral("FT"));
    }
    // the printer marks: status 'IM' on a first print, kept as it was with a reason
    Desmarca({1621});
    Imprime({1621}, true);
    EXPECT_EQ(Marcas(1621), 1);
    EXPECT_EQ(Status(1621), QStringLiteral("IM"));
    Desmarca({1621});
    Imprime({1621}, true, QStringLiteral("SEGUNDA VIA"));
    EXPECT_EQ(Marcas(1621), 1);
    EXPECT_EQ(Status(1621), QStringLiteral("FT"));
}

// A printer that cannot be reached: the error reaches the caller and nothing stays marked, also
// inside the caller's transaction, which stays usable.
TEST_F(LayoutNota16Test, ImpressoraInalcancavelNaoMarca)
{
    Garante({NotaFixture(1631)});
    Desmarca({1631});
    EXPECT_THROW(ImprimeNFLayout16(SelecaoDe({1631}), QString(), QStringLiteral("LPT9"), false),
                 EInOutError);
    EXPECT_EQ(Marcas(1631), 0);
    EXPECT_EQ(Status(1631), QStringLiteral("FT"));

    TEscopoTransacao transacao;
    ExecutaSQL(QStringLiteral("update nf set nfobs = 'DO CHAMADOR' where nfcod = :0"),
               CodigoNota(1631));
    EXPECT_THROW(ImprimeNFLayout16(SelecaoDe({1631}), QString(), QStringLiteral("LPT9"), false),
                 EInOutError);
    EXPECT_EQ(Marcas(1631), 0);
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select nfobs from nf where nfcod = :0"), CodigoNota(1631))
            .AsString(),
        QStringLiteral("DO CHAMADOR"));
    transacao.Cancelar();
}

// elqinf 0 or 1: the warning, nothing printed or marked; the count message otherwise.
TEST_F(LayoutNota16Test, CapacidadeAbaixoDeDoisRecusada)
{
    Garante({NotaFixture(1641)});
    for (int elqinf : {0, 1}) {
        Desmarca({1641});
        QFile::remove(Porta());
        ExecutaSQL(QStringLiteral("update el set elqinf = :0 where ellaycod = 16"), elqinf);
        RespondeMensagem(dialogs,
                         QStringLiteral("Layout 16: a quantidade de itens por formulário deve "
                                        "ser 2 ou mais."),
                         mrOk);
        ImprimeNFLayout16(SelecaoDe({1641}), QString(), QStringLiteral("LPT1"), true);
        EXPECT_EQ(Marcas(1641), 0);
        EXPECT_FALSE(QFile::exists(Porta()));
    }
    ExecutaSQL(QStringLiteral("update el set elqinf = 36 where ellaycod = 16"));
    Desmarca({1641});
    RespondeMensagem(dialogs, QStringLiteral("Foi impressa 1 Nota Fiscal."), mrOk);
    ImprimeNFLayout16(SelecaoDe({1641}), QString(), QStringLiteral("LPT1"), true);
    RespondeMensagem(dialogs, QStringLiteral("Foram impressas 0 Notas Fiscais."), mrOk);
    ImprimeNFLayout16(SelecaoDe({-1}), QString(), QStringLiteral("LPT1"), true);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Nothing left to print (every selected invoice printed already, as another workstation may have
// done meanwhile, or no invoice at all): the port is not opened and gets not even the set-up
// bytes, no file is written or opened, nothing is marked again; the count says 0.
TEST_F(LayoutNota16Test, SelecaoSemNotasNadaEnvia)
{
    Garante({NotaFixture(1671), NotaFixture(1672)});
    Desmarca({1671, 1672});
    Imprime({1671, 1672}, true);
    const TSQLNotasLayout naoImpressas{
        MontaSQLNotasLayout(MontaSelecaoNotas(EmpresaDemo, QStringLiteral("nfnum in (1671, 1672)"),
                                              QString(), QString(), QString(), QStringLiteral("S"),
                                              QStringLiteral("N"), QString()),
                            16),
        Variant()};
    struct Caso
    {
        const char *nome;
        TSQLNotasLayout sql;
        QString destino;
    } casos[] = {{"já impressas, na impressora", naoImpressas, QStringLiteral("LPT1")},
                 {"nenhuma nota, na impressora", SelecaoDe({-1}), QStringLiteral("LPT1")},
                 {"já impressas, no arquivo", naoImpressas, TImpressaoMatricial::DestinoArquivo}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(Porta());
        QFile::remove(area_.Arquivo(QStringLiteral("Nota.txt")));
        abridor_.Abertos.clear();
        RespondeMensagem(dialogs, QStringLiteral("Foram impressas 0 Notas Fiscais."), mrOk);
        ImprimeNFLayout16(c.sql, QString(), c.destino, true);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_FALSE(QFile::exists(Porta()));
        EXPECT_FALSE(QFile::exists(area_.Arquivo(QStringLiteral("Nota.txt"))));
        EXPECT_TRUE(abridor_.Abertos.isEmpty());
        EXPECT_EQ(Marcas(1671), 1);
        EXPECT_EQ(Marcas(1672), 1);
    }
}

// A workstation of the test below (run by it as a child process): prints the never-printed
// invoices of the three to its own port and tells which it printed.
TEST(LayoutNota16Estacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the concurrency test, run by it";
    TScriptedDialogs dialogs;
    dialogs.OnFailure = [](const QString &) {};
    estacoes_teste::ConectaEstacao(banco);
    DefineEmpresaSessao(EmpresaDemo);
    Sessao.CodigoUsuario = 2;
    const QString porta = qEnvironmentVariable("PORTA_ESTACAO");
    TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), porta}});
    QString resultado;
    try {
        const TSQLNotasLayout sql{
            MontaSQLNotasLayout(
                MontaSelecaoNotas(EmpresaDemo, QStringLiteral("nfnum between 1651 and 1653"),
                                  QString(), QString(), QString(), QStringLiteral("S"),
                                  QStringLiteral("N"), QString()),
                16),
            Variant()};
        estacoes_teste::EsperaBarreira(dbvux(), 1651);
        ImprimeNFLayout16(sql, QString(), QStringLiteral("LPT1"), false);
        QFile f(porta);
        QStringList impressas;
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            for (int n = 1651; n <= 1653; ++n)
                if (bytes.contains(
                        QStringLiteral("Controle: %1").arg(n, 6, 10, QLatin1Char('0')).toLatin1()))
                    impressas << QString::number(n);
        }
        resultado = impressas.join(u',');
    } catch (const Exception &e) {
        resultado = QStringLiteral("erro: ") + e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations print the same never-printed invoices at once: each invoice is printed and
// marked exactly once.
TEST_F(LayoutNota16Test, DuasEstacoesImprimemUmaVez)
{
    const QList<int> numeros = {1651, 1652, 1653};
    QList<TNotaTeste> notas;
    for (int n : numeros)
        notas << NotaFixture(n);
    Garante(notas);
    Desmarca(numeros);
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("LayoutNota16Estacao.Estacao"), 1651,
        {{{QStringLiteral("PORTA_ESTACAO"), portas_.filePath(QStringLiteral("a.prn"))}},
         {{QStringLiteral("PORTA_ESTACAO"), portas_.filePath(QStringLiteral("b.prn"))}}});
    ASSERT_EQ(resultados.size(), 2);
    QStringList todas;
    for (const QString &r : resultados) {
        EXPECT_FALSE(r.startsWith(QStringLiteral("erro"))) << r.toStdString();
        if (!r.isEmpty())
            todas << r.split(u',');
    }
    todas.sort();
    EXPECT_EQ(todas, (QStringList{QStringLiteral("1651"), QStringLiteral("1652"),
                                  QStringLiteral("1653")}));
    for (int n : numeros)
        EXPECT_EQ(Marcas(n), 1) << n;
}

} // namespace
