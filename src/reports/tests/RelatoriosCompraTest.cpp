// The product, purchase and production listings on the small purchase fixture, each against a
// statement written by hand over the books, the invoices, the suppliers and the production rows.
#include "reports/tests/CompraTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "platform/rtl/Exceptions.h"
#include "reports/RelatoriosCompra.h"
#include "stock/SugestaoCompra.h"

namespace {

class RelatoriosCompraTest : public CompraTest
{
protected:
    static QString Dia(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
};

// The book's products: without "SEM VALOR" only those priced in it, without "SEM ESTOQUE" only
// those in the company's stock, with or without a picture, by code or reference; a destination
// client's price as f_preco gives it. Book and client are bound: a text refuses the report.
TEST_F(RelatoriosCompraTest, RelacaoDeProduto)
{
    DefineEmpresaSessao(7100);
    const auto l = ListagemRelacaoProduto();
    const QStringList campos = {"codigo", "prodes", "preco"};
    const QString doLivro = QStringLiteral(
        "select cast(p.procod as text) as codigo, p.prodes, x.precovlvendaatual as preco from "
        "pro p left join preco x on x.precolpcod = 7590 and x.precoprocod = p.procod left join "
        "est e on e.estempparcod = 7100 and e.estprocod = p.procod where p.prodeppcod = 7501 %1 "
        "order by p.prodes, p.procod");
    const struct
    {
        const char *Extra;
        QString Esperado;
    } casos[] = {
        {"P_ESTDISP=S&P_VL=N", doLivro.arg("and x.precovlvendaatual > 0")},
        {"P_ESTDISP=S&P_VL=S", doLivro.arg(QString())},
        {"P_ESTDISP=N&P_VL=S", doLivro.arg("and e.estqtde > 0")},
        {"P_ESTDISP=S&P_VL=S&P_IMAGEM=1", doLivro.arg("and p.proarqfoto <> ''")},
        {"P_ESTDISP=S&P_VL=S&P_IMAGEM=2", doLivro.arg("and p.proarqfoto is null")},
        {"P_ESTDISP=S&P_VL=N&P_CODREF=R",
         doLivro.arg("and x.precovlvendaatual > 0").replace("cast(p.procod as text)", "p.proref")},
        {"P_ESTDISP=S&P_VL=N&P_CLI=7101",
         QStringLiteral("select cast(p.procod as text) as codigo, p.prodes, f.fprvlven as preco "
                        "from f_preco(7590, null, 7101, null, null) f join pro p on p.procod = "
                        "f.fprprocod join uve u on u.uveprocod = p.procod and u.uvetipo = 'P' "
                        "and u.uvecod = f.fprembcod where p.prodeppcod = 7501 and f.fprvlven > "
                        "0 order by p.prodes, p.procod")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Extra);
        const QStringList pecas =
            QStringList{"P_LP=7590", "P_DEPP=7501"} + QString::fromLatin1(c.Extra).split('&');
        EXPECT_EQ(Linhas(*l, "ov_relacao_produto", pecas, campos), TabelaSQL(c.Esperado, campos));
    }
    // The beans have no price in the book: there only with "SEM VALOR".
    EXPECT_EQ(Linhas(*l, "ov_relacao_produto", {"P_LP=7590", "P_PRO=7502", "P_ESTDISP=S", "P_VL=N"},
                     campos),
              QList<QStringList>{});
    EXPECT_EQ(Linhas(*l, "ov_relacao_produto", {"P_LP=7590", "P_PRO=7502", "P_ESTDISP=S", "P_VL=S"},
                     campos),
              (QList<QStringList>{{"7502", "FEIJAO E", ""}}));
    for (const char *mau : {"P_LP=7590 or 1=1", "P_LP=", "P_CLI=7101'--"}) {
        SCOPED_TRACE(mau);
        const QString peca = QString::fromUtf8(mau);
        QStringList pecas = {"P_ESTDISP=S", peca};
        if (!peca.startsWith(QStringLiteral("P_LP")))
            pecas << QStringLiteral("P_LP=7590");
        EXPECT_EQ(Recusa(*l, "ov_relacao_produto", pecas),
                  QStringLiteral("Parâmetro inválido no relatório ov_relacao_produto: ") + peca +
                      QLatin1Char('.'));
    }
    DefineEmpresaSessao(EmpresaTeste);
}

// The suggestion as the purchase order computes it, beside the year's twelve months of sales,
// which add up to the year's sales; in the supplier's packaging with "P_EMBALAGEM" 1. Without a
// supplier each product under its principal one.
TEST_F(RelatoriosCompraTest, SugestaoDoAno)
{
    const auto l = ListagemSugestaoCompra();
    const int ano = Hoje().year();
    QStringList campos = {"procod"};
    for (int m = 1; m <= 12; ++m)
        campos << QStringLiteral("m%1").arg(m);
    campos += {"media", "estoque", "sugestao", "excesso"};
    const QStringList pedido = {"P_EMP=7100", "P_FORN=7550", "P_PRO=7501", "P_EMBALAGEM=0",
                                "P_ANO=" + QString::number(ano)};
    const auto linhas = Linhas(*l, "ov_sugestao_compra", pedido, campos);
    ASSERT_EQ(linhas.size(), 1);
    double meses = 0;
    for (int m = 1; m <= 12; ++m)
        meses += linhas[0].at(m).toDouble();
    const double doAno =
        RetornaValorSQL(QStringLiteral("select sum(i.nfiqtde * i.nfiuvemult) from nf n join nfi i "
                                       "on i.nfinfcod = n.nfcod join opnf o on o.opnfcod = "
                                       "n.nfopnfcod where n.nfempparcod = 7100 and i.nfiprocod = "
                                       "7501 and n.nfsta <> 'EX' and o.opnftopnfcod = 'VE' and "
                                       "extract(year from n.nfdtemi) = :0"),
                        VarArrayOf({ano}))
            .AsFloat();
    EXPECT_DOUBLE_EQ(meses, doAno);
    EXPECT_EQ(linhas[0].at(3), QStringLiteral("100.00")); // March
    EXPECT_DOUBLE_EQ(linhas[0].at(13).toDouble(), QString::number(doAno / 12, 'f', 2).toDouble());

    TFiltroSugestaoCompra f;
    f.Empresa = 7100;
    f.Fornecedor = FornEstoque;
    f.Produto = ProArroz;
    f.ProdutosDoPedido = {QStringLiteral("0")};
    QList<Variant> valores;
    const QString sql = MontaSQLSugestaoCompra(f, valores);
    const auto q = AbreConsultaSQL(sql, VarArrayOf(valores));
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(linhas[0].at(14), QString::number(q->FieldByName("est_qt").AsFloat(), 'f', 2));
    EXPECT_EQ(linhas[0].at(15), QString::number(q->FieldByName("qtsug").AsFloat(), 'f', 2));
    EXPECT_EQ(linhas[0].at(16), QString::number(q->FieldByName("qtexesso").AsFloat(), 'f', 2));

    // Conditions, supplier and packaging: the product codes each request lists.
    const auto codigos = [&](const QStringList &pecas) {
        QStringList r;
        for (const QStringList &x : Linhas(*l, "ov_sugestao_compra", pecas, {"procod"}))
            r << x.first();
        return r.join(QLatin1Char(','));
    };
    const bool sugere = q->FieldByName("qtsug").AsFloat() > 0;
    EXPECT_EQ(codigos({"P_EMP=7100", "P_FORN=7550"}), QStringLiteral("7501.00,7502.00"));
    EXPECT_EQ(codigos({"P_EMP=7100", "P_FORN="}), QStringLiteral("7501.00"));
    EXPECT_EQ(codigos({"P_EMP=7100", "P_FORN=7550", "P_PRO=7501", "P_CONDICAO=2"}),
              sugere ? QStringLiteral("7501.00") : QString());
    EXPECT_EQ(codigos({"P_EMP=7100", "P_FORN=7550", "P_PRO=7501", "P_CONDICAO=3"}),
              sugere ? QString() : QStringLiteral("7501.00"));
    EXPECT_EQ(
        Linhas(*l, "ov_sugestao_compra",
               {"P_EMP=7100", "P_FORN=7550", "P_PRO=7501", "P_EMBALAGEM=1"}, {"sugestao"}),
        (QList<QStringList>{{QString::number(q->FieldByName("for_qtsug").AsFloat(), 'f', 2)}}));
    EXPECT_EQ(Recusa(*l, "ov_sugestao_compra", {"P_EMP=7100", "P_FORN=75x"}),
              QStringLiteral("Parâmetro inválido no relatório ov_sugestao_compra: P_FORN=75x."));
}

// 100 units of rice bought in two invoices (a cancelled third left out) make one line per key:
// by product, by supplier, and one general total when no presentation was chosen.
TEST_F(RelatoriosCompraTest, CompraAcumulada)
{
    const auto l = ListagemCompraAcumulada();
    const QStringList campos = {"chave", "descricao", "qtde", "vlbruto", "vlliq", "perc"};
    const QStringList periodo = {"P_DTDE=" + Dia(Hoje().addDays(-10)), "P_DTATE=" + Dia(Hoje()),
                                 "P_EMP=7100", "P_DEPP=7501"};
    const QString somas = QStringLiteral(
        "select %1 as chave, %2 as descricao, sum(i.nfiqtde) as qtde, sum(i.nfivl + "
        "coalesce(i.nfivlfrete, 0)) as vlbruto, sum(i.nfivl - coalesce(i.nfivldesc, 0)) as vlliq, "
        "100 as perc from nf n join nfi i on i.nfinfcod = n.nfcod where n.nfopnfcod = 7591 and "
        "n.nfsta <> 'EX' group by 1, 2");
    const struct
    {
        const char *Apr;
        QString Esperado;
    } casos[] = {
        {"P_APR=10", somas.arg("'7501'", "'ARROZ E'")},
        {"P_APR=1", somas.arg("'7550'", "'FORNECEDOR E'")},
        {"P_APR=-1", somas.arg("'GERAL'", "'TOTAL GERAL'")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Apr);
        const auto linhas = Linhas(*l, "ov_compra_acumulada", periodo + QStringList{c.Apr}, campos);
        EXPECT_EQ(linhas, TabelaSQL(c.Esperado, campos));
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_EQ(linhas[0].at(2), QStringLiteral("100.00"));
    }
    EXPECT_EQ(Recusa(*l, "ov_compra_acumulada", periodo + QStringList{"P_APR=15"}),
              QStringLiteral("Parâmetro inválido no relatório ov_compra_acumulada: P_APR=15."));
}

// A supplier whose party is inactive is listed only under "Inativos"; a company lists the
// suppliers that deliver its products.
TEST_F(RelatoriosCompraTest, ListaDeFornecedor)
{
    const auto l = ListagemListaFornecedor();
    const auto codigos = [&](const QStringList &pecas) {
        QStringList r;
        for (const QStringList &x :
             Linhas(*l, "ov_lista_fornecedor", pecas + QStringList{"P_DTQD=S"}, {"parcod"}))
            if (x.first() == QStringLiteral("7550.00") || x.first() == QStringLiteral("7551.00"))
                r << x.first().chopped(3);
        return r.join(QLatin1Char(','));
    };
    EXPECT_EQ(codigos({"P_FORNBLOQ=0"}), QStringLiteral("7550,7551"));
    EXPECT_EQ(codigos({"P_FORNBLOQ=1"}), QStringLiteral("7550"));
    EXPECT_EQ(codigos({"P_FORNBLOQ=2"}), QStringLiteral("7551"));
    EXPECT_EQ(codigos({"P_EMP=7100"}), QStringLiteral("7550"));
    EXPECT_EQ(codigos({"P_ORDEM=1", "P_FORN=7551"}), QStringLiteral("7551"));
}

// One order of a flour mix, 1 kg of flour a batch: 9 batches entered, 1 lost, 10 kg of flour
// consumed, each in its report at its cost.
TEST_F(RelatoriosCompraTest, Producao)
{
    const QStringList pedido = {"P_DTDE=" + Dia(Hoje()), "P_DTATE=" + Dia(Hoje()), "P_EMP=7100"};
    const QStringList campos = {"procod", "prodes", "qtde", "custo"};
    const struct
    {
        TRelatorioProducao Tipo;
        const char *Nome;
        QList<QStringList> Esperado;
    } casos[] = {
        {TRelatorioProducao::Perdas,
         "ov_relacao_perdas",
         {{"7593.00", "MISTURA E", "1.00", "2.50"}}},
        {TRelatorioProducao::Consumo,
         "ov_consumo_materia_prima",
         {{"7594.00", "FARINHA E", "10.00", "12.00"}}},
        {TRelatorioProducao::Entrada,
         "ov_entrada_producao",
         {{"7593.00", "MISTURA E", "9.00", "22.50"}}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        EXPECT_EQ(Linhas(*ListagemProducao(c.Tipo), c.Nome, pedido, campos), c.Esperado);
        // Another day has none.
        EXPECT_EQ(Linhas(*ListagemProducao(c.Tipo), c.Nome,
                         {"P_DTDE=2025-01-01", "P_DTATE=2025-01-31", "P_EMP=7100"}, campos),
                  QList<QStringList>{});
    }
}

} // namespace
