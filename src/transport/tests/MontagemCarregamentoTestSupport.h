#pragma once

// The loading-assembly tests' fixture: orders of company 1 with one line each, a driver and a
// vehicle, and the loadings written as the screen writes them.
#include "sales/tests/RegrasPedidoTestSupport.h"

#include "core/data/TransacaoEstacoes.h"
#include "transport/loadings/ServicoMontagemCarregamento.h"

// Orders of company 1 with one line each, a driver and a vehicle; loadings written as the screen
// writes them (the row first, then the attachment in the same transaction).
class MontagemCarregamentoTest : public RegrasPedidoTest
{
protected:
    static constexpr int ClienteCar = 5902;
    static constexpr int Motorista = 5903;
    static constexpr int Veiculo = 5904;

    void SetUp() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
        for (const char *sql :
             {"delete from cprpg", "delete from cpr", "delete from nf",
              "update pv set pvcarcod = null, pvcarcodorig = null", "delete from cars",
              "delete from car", "delete from vei", "delete from mot", "delete from comissaoviagem",
              "delete from comissaoregiao", "delete from categoriafrota"})
            ExecutaSQL(QString::fromLatin1(sql));
        RegrasPedidoTest::SetUp();
        Cliente(ClienteCar);
        Parceiro(Motorista);
        ExecutaSQL(QStringLiteral("insert into mot (motparcod, motbloqauto) values (:0, 'S')"),
                   Motorista);
        ExecutaSQL(QStringLiteral("insert into vei (veicod, veides, veiplaca) values (:0, "
                                  "'TRUCK', 'ABC1234')"),
                   Veiculo);
        produto_ = Produto(700, {1}).front();
        Conf(QStringLiteral("confcarregpvsta"), QStringLiteral("A"));
    }

    // An order with one line of 2 × 15.5 to load.
    void PedidoCarregavel(int pvcod, const QString &sta, int empresa = 1)
    {
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, "
                                  "pvcliparcod, pv_conf_cega_liberado, pvdtprog) values (:0, :1, "
                                  ":2, :3, :4, 'N', current_date)"),
                   VarArrayOf({Variant(empresa), Variant(pvcod), Variant(sta),
                               Variant(OpnfGerencial), Variant(ClienteCar)}));
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, "
                                  "pvivlven) values (:0, :1, 1, 700, :2, 1, 3, 2, 2, 15.5)"),
                   VarArrayOf({Variant(empresa), Variant(pvcod), Variant(produto_)}));
    }

    // A loading row of company 1 (numbered by the database), as the screen's post writes it.
    static int Carregamento(const Variant &motorista = Variant::Null(), int empresa = 1)
    {
        return RetornaValorSQL(QStringLiteral("insert into car (carcod, carempparcod, carsta, "
                                              "carveicod, carmotparcod, carcadhorario) values "
                                              "(nextval('car_carcod_seq'), :0, 'MT', :1, :2, "
                                              "now()) returning carcod"),
                               VarArrayOf({Variant(empresa), Variant(Veiculo), motorista}))
            .AsInteger();
    }

    // The save: the loading row and the attachment in one transaction, rolled back on refusal.
    static QList<int> Grava(TVinculoCarregamento v, int carregamento = 0)
    {
        TEscopoTransacaoEm transacao(dbvux());
        v.Carregamento = carregamento ? carregamento : Carregamento(Variant(Motorista));
        v.Empresa = 1;
        const QList<int> recusados = TServicoMontagemCarregamento::Vincular(v);
        if (recusados.isEmpty())
            transacao.Confirmar();
        return recusados;
    }

    static QString PedidoLido(int pvcod)
    {
        return Texto(QStringLiteral("select concat_ws('|', pvsta, coalesce(pvcarcod, 0) > 0, "
                                    "coalesce(pvvltotalatecar::text, '')) from pv where pvcod = "
                                    ":0"),
                     pvcod);
    }

    // Routes A and B with localities CENTRO (the clients') and BAIRRO; returns a delivery
    // address of the loading client in BAIRRO.
    static int PreparaRotas()
    {
        for (const char *sql :
             {"delete from cliend",
              "insert into mun (muncod, mundes, munufsigla) values (9901, "
              "'CIDADE', 'SP') on conflict do nothing",
              "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (9901, 'LIVRO', 'SP', 1) on "
              "conflict do nothing",
              "insert into prac (praccod, pracdes) values (9901, 'PRACA') on conflict do nothing",
              "insert into rota (rotacod, rotades) values (9901, 'ROTA A'), (9902, 'ROTA B') on "
              "conflict do nothing",
              "insert into loc (loccod, locdes, loclpcod, locmuncod, locpraccod, locrotacod) "
              "values "
              "(9901, 'CENTRO', 9901, 9901, 9901, 9901), (9902, 'BAIRRO', 9901, 9901, 9901, 9902) "
              "on "
              "conflict do nothing",
              "update cli set cliloccod = 9901"})
            ExecutaSQL(QString::fromLatin1(sql));
        return RetornaValorSQL(
                   QStringLiteral("insert into cliend (cliendcliparcod, cliendtipo, "
                                  "cliendloccod) values (:0, 'E', 9902) returning cliendcod"),
                   ClienteCar)
            .AsInteger();
    }

    int produto_ = 0;
};

// Two operations (a sale 'VE' and an adjustment 'AJ'), two municipalities (7801 "CIDADE A" in
// MG, the loading client's delivery; 7802 "CIDADE B" in SP, the other client's) and invoices
// made one item each.
class NotasCarregamentoTestBase : public MontagemCarregamentoTest
{
protected:
    static constexpr int Venda = 7801;
    static constexpr int Ajuste = 7802;
    static constexpr int ClienteOutro = 7803;

    void SetUp() override
    {
        MontagemCarregamentoTest::SetUp();
        for (const char *sql :
             {"insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta) values "
              "(7801, 'VENDA', 'S', 'VE', 'G'), (7802, 'AJUSTE', 'S', 'AJ', 'G') on conflict do "
              "nothing",
              "insert into mun (muncod, mundes, munufsigla) values (7801, 'CIDADE A', 'MG'), "
              "(7802, 'CIDADE B', 'SP') on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
        Cliente(ClienteOutro);
        ExecutaSQL(QStringLiteral("update cli set climuncodent = 7801 where cliparcod = :0"),
                   ClienteCar);
        ExecutaSQL(QStringLiteral("update cli set climuncodent = 7802 where cliparcod = :0"),
                   ClienteOutro);
    }

    // An issued invoice of one item of the order, of the client, with its amounts.
    void Nota(int numero, int pedido, int cliente = ClienteCar, int operacao = Venda,
              double valor = 100, const Variant &carregamento = Variant::Null())
    {
        const int nf =
            RetornaValorSQL(
                QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfsta, "
                               "nfopnfcod, nfvc, nfpesob, nfvol, nfpvcarcod) values (1, :0, :1, "
                               "'1', 'FT', :2, :3, 10, 1, :4) returning nfcod"),
                VarArrayOf({cliente, numero, operacao, valor, carregamento}))
                .AsInteger();
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, "
                                  "nfippcod) values (:0, 1, 700, 1, :1)"),
                   VarArrayOf({nf, pedido}));
    }
};
