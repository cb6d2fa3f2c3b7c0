// The fleet tables as the database keeps them: one vehicle per plate and state, and the users of
// a fleet row refusing its deletion in the register's own words.
#include "transport/tests/MontagemCarregamentoTestSupport.h"

#include "core/validation/Excecoes.h"
#include "platform/rtl/Exceptions.h"

namespace {

// The Portuguese refusal of a statement, empty when it went through.
QString Recusa(const QString &sql, const Variant &params = Variant::Null())
{
    try {
        ExecutaSQL(sql, params);
    } catch (const Exception &e) {
        return TextoRecusaBanco(e);
    }
    return QString();
}

} // namespace

TEST_F(MontagemCarregamentoTest, PlacaUnicaPorEstadoEUsosDaFrota)
{
    for (const char *sql :
         {"insert into uf (ufsigla, ufdes) values ('SP', 'SAO PAULO'), ('MG', 'MINAS GERAIS') on "
          "conflict do nothing",
          "update vei set veiplaca = 'ABC1D23', veiufplaca = 'SP'"})
        ExecutaSQL(QString::fromLatin1(sql));
    const QString insere =
        QStringLiteral("insert into vei (veides, veiplaca, veiufplaca) values ('OUTRO', :0, :1)");
    struct Caso
    {
        const char *placa;
        const char *uf;
        const char *recusa;
    };
    const Caso casos[] = {
        {"ABC1D23", "MG", ""},
        {"ABC1D23", "SP", "Registro já cadastrado em Veículos."},
        {"ABC1D24", "SP", ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(
            Recusa(insere, VarArrayOf({QString::fromLatin1(c.placa), QString::fromLatin1(c.uf)})),
            QString::fromUtf8(c.recusa))
            << c.placa << " " << c.uf;

    // A category named by a vehicle, a vehicle named by a loading, a region named by a
    // commission: each refused naming its user.
    const int categoria = Numero(QStringLiteral("insert into categoriafrota (categfrotades) "
                                                "values ('TRUCK') returning categfrotacod"));
    const int regiao = Numero(QStringLiteral("insert into comissaoregiao (comissregdes, "
                                             "comissregkmde, comissregkmate) values ('PERTO', 0, "
                                             "50) returning comissregcod"));
    ExecutaSQL(QStringLiteral("update vei set veicategfrotacod = :0 where veicod = :1"),
               VarArrayOf({categoria, Veiculo}));
    ExecutaSQL(QStringLiteral("insert into comissaoviagem (comissviagcomissregcod, "
                              "comissviagcategfrotacod, comissviagvlpton) values (:0, :1, 10)"),
               VarArrayOf({regiao, categoria}));
    Carregamento(Variant(Motorista));
    EXPECT_EQ(Recusa(QStringLiteral("delete from vei where veicod = :0"), Veiculo),
              QStringLiteral("Exclusão Rejeitada. Registro está sendo utilizado em "
                             "Carregamentos!"));
    EXPECT_EQ(
        Recusa(QStringLiteral("delete from categoriafrota where categfrotacod = :0"), categoria),
        QStringLiteral("Exclusão Rejeitada. Registro está sendo utilizado em "
                       "Comissões por Viagem!"));
    ExecutaSQL(QStringLiteral("delete from comissaoviagem"));
    EXPECT_EQ(
        Recusa(QStringLiteral("delete from categoriafrota where categfrotacod = :0"), categoria),
        QStringLiteral("Exclusão Rejeitada. Registro está sendo utilizado em Veículos!"));
    EXPECT_EQ(Recusa(QStringLiteral("delete from comissaoregiao where comissregcod = :0"), regiao),
              QString());
}
