// The invoice transport control: the invoice search and the change of driver.
#include "MontagemCarregamentoTestSupport.h"

#include "transport/loadings/ControleTransporteNotas.h"

namespace {

class ControleTransporteNotasTest : public MontagemCarregamentoTest
{
protected:
    void SetUp() override
    {
        MontagemCarregamentoTest::SetUp();
        ExecutaSQL(QStringLiteral(
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta) values (7811, "
            "'VENDA', 'S', 'VE', 'G'), (7812, 'REMESSA', 'S', 'RM', 'G'), (7813, 'COMPRA', 'E', "
            "'VE', 'G') on conflict do nothing"));
    }

    static void Nota(int numero, const QString &serie, double valor, int operacao = 7811,
                     const QString &sta = QStringLiteral("FT"),
                     const Variant &carregamento = Variant::Null())
    {
        ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                                  "nfopnfcod, nfvc, nfpvcarcod, nfdlan) values (1, :0, :1, :2, "
                                  ":3, :4, :5, :6, '2026-03-10 15:00')"),
                   VarArrayOf({ClienteCar, numero, serie, sta, operacao,
                               valor < 0 ? Variant::Null() : Variant(valor), carregamento}));
    }

    static QString Lista(const TFiltroControleTransporte &filtro)
    {
        const TConsultaControleTransporte c = ConsultaControleTransporte(filtro);
        auto q = AbreConsultaSQL(c.Sql, c.Parametros);
        QStringList linhas;
        for (; !q->Eof(); q->Next())
            linhas << q->FieldByName(QStringLiteral("nfnum")).AsString();
        return linhas.join(QLatin1Char(','));
    }
};

} // namespace

// Only sale invoices not deleted are found; the value conditions ("Entre :" with one or no
// value, a non-number read as 0, an invoice without value counted as 0), the dates, the
// series typed with a quote found literally and the descending order by loading.
TEST_F(ControleTransporteNotasTest, BuscaDasNotas)
{
    const int car1 = Carregamento();
    const int car2 = Carregamento();
    Nota(21, QStringLiteral("1"), 100, 7811, QStringLiteral("FT"), car1);
    Nota(22, QStringLiteral("1"), 500, 7811, QStringLiteral("FT"), car2);
    Nota(23, QStringLiteral("A'B"), 700);
    Nota(24, QStringLiteral("1"), -1); // no value
    Nota(25, QStringLiteral("1"), 100, 7811, QStringLiteral("EX"));
    Nota(26, QStringLiteral("1"), 100, 7812);
    Nota(27, QStringLiteral("1"), 100, 7813);
    using F = TFiltroControleTransporte;
    const auto filtro = [](F::TValor flag, const char *v1, const char *v2) {
        F f;
        f.QualquerData = true;
        f.Ordem = F::PorParceiro;
        f.FlagValor = flag;
        f.Valor1 = QString::fromUtf8(v1);
        f.Valor2 = QString::fromUtf8(v2);
        return f;
    };
    const struct
    {
        F filtro;
        const char *esperado;
    } casos[] = {
        {filtro(F::MaiorOuIgual, "", ""), "21,22,23,24"},
        {filtro(F::Entre, "", "500"), "21,22,24"},
        {filtro(F::Entre, "", ""), "21,22,23,24"},
        {filtro(F::MaiorOuIgual, "abc", ""), "21,22,23,24"},
        {filtro(F::Inferior, "abc", ""), ""},
        {filtro(F::MaiorOuIgual, "500,00", ""), "22,23"},
        {filtro(F::Inferior, "1.000,50", "9"), "21,22,23,24"},
    };
    for (const auto &c : casos) {
        QStringList ordenadas = Lista(c.filtro).split(QLatin1Char(','), Qt::SkipEmptyParts);
        ordenadas.sort();
        EXPECT_EQ(ordenadas.join(QLatin1Char(',')), QString::fromLatin1(c.esperado))
            << c.filtro.FlagValor << " " << c.filtro.Valor1.toStdString() << "/"
            << c.filtro.Valor2.toStdString();
    }
    F f = filtro(F::MaiorOuIgual, "", "");
    f.Serie = QStringLiteral("A'B");
    EXPECT_EQ(Lista(f), QStringLiteral("23"));
    f.Serie = QStringLiteral("1' or '1'='1");
    EXPECT_EQ(Lista(f), QString());
    f.Serie.clear();
    f.Ordem = F::PorCarregamento;
    f.Crescente = false;
    f.Carregamento = QString();
    f.Numero = QStringLiteral("22");
    EXPECT_EQ(Lista(f), QStringLiteral("22"));
    f.Numero.clear();
    f.Valor1 = QStringLiteral("100");
    const QStringList desc = Lista(f).split(QLatin1Char(','));
    EXPECT_EQ(desc.mid(desc.size() - 2), (QStringList{QStringLiteral("22"), QStringLiteral("21")}))
        << Lista(f).toStdString();
    f.QualquerData = false;
    f.Dti = QDate(2026, 3, 10);
    f.Dtf = QDate(2026, 3, 10);
    f.Carregamento = QString::number(car1);
    EXPECT_EQ(Lista(f), QStringLiteral("21"));
    f.Dti = f.Dtf = QDate(2026, 3, 11);
    EXPECT_EQ(Lista(f), QString());
}

// Two of five invoices get the new driver, the others keep theirs; a driver the database
// refuses leaves every invoice as it was.
TEST_F(ControleTransporteNotasTest, AlteraMotoristaDasMarcadas)
{
    for (int n : {31, 32, 33, 34, 35})
        Nota(n, QStringLiteral("1"), 10);
    const auto nota = [](int numero) {
        return TNotaControleTransporte{numero, 1, QStringLiteral("1"), ClienteCar};
    };
    AlterarMotoristaNotas({nota(32), nota(34)}, Motorista);
    const QString motoristas = QStringLiteral(
        "select string_agg(nfnum || '=' || coalesce(nfmotcod, 0), ',' order by nfnum) from nf");
    const QString m = QString::number(Motorista);
    EXPECT_EQ(RetornaValorSQL(motoristas).AsString(),
              QStringLiteral("31=0,32=%1,33=0,34=%1,35=0").arg(m));
    EXPECT_ANY_THROW(AlterarMotoristaNotas({nota(31), nota(35)}, 999999));
    EXPECT_EQ(RetornaValorSQL(motoristas).AsString(),
              QStringLiteral("31=0,32=%1,33=0,34=%1,35=0").arg(m));
    EXPECT_FALSE(dbvux().InTransaction());
}
