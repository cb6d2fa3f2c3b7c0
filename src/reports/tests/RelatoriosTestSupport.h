#pragma once

// The receivables fixture of the report tests: a company of its own (interest 3% a month), two
// clients, a representative, two collection types and documents open, settled and deleted
// around the server's date.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"

#include <QDate>

constexpr int EmpresaRel = 7100;
constexpr int ClienteAlfa = 7101;
constexpr int ClienteBeta = 7102;
constexpr int VendedorRel = 7110;
constexpr int Duplicata = 7191;
constexpr int Boleto = 7192;

class RelatoriosTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        ExecutaSQL(QStringLiteral(
            "insert into par (parcod, pardes, parcnpjcpf) values (7100, 'EMPRESA RELATORIO', "
            "'11222333000262'), (7101, 'CLIENTE ALFA', '11144477735'), (7102, 'CLIENTE BETA', "
            "'52998224725'), (7110, 'VENDEDOR UM', '39053344705') on conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into emp (empparcod) values (7100) on conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into conf (confempparcod, conf_tx_juros) values (7100, 3) "
                           "on conflict (confempparcod) do update set conf_tx_juros = 3"));
        ExecutaSQL(QStringLiteral("insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) "
                                  "values (71, 'GRUPO SETENTA', 'G70') on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (7171, "
                                  "'LIVRO REL', 'SP', 7100) on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into prac (praccod, pracdes) values (7171, 'PRACA REL') "
                                  "on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into rota (rotacod, rotades) values (7171, 'ROTA REL') "
                                  "on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into loc (loccod, locdes, loclpcod, locmuncod, "
                                  "locpraccod, locrotacod) select 7171, 'CENTRO', 7171, muncod, "
                                  "7171, 7171 from mun order by muncod limit 1 on conflict do "
                                  "nothing"));
        ExecutaSQL(QStringLiteral(
            "insert into cli (cliparcod, cli_cg_codigo, cliloccod) values (7101, 71, 7171), "
            "(7102, null, null) on conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into rca (rcaparcod) values (7110) on conflict do nothing"));
        ExecutaSQL(QStringLiteral(
            "insert into tc (tccod, tcdes, tctdoc) values (7191, 'DUPLICATA REL', 'DH'), "
            "(7192, 'BOLETO REL', 'BO') on conflict do nothing"));
        const QDate hoje = Hoje();
        struct D
        {
            int Cod;
            const char *Tipo, *Sta;
            int Cliente, Venc, Emi;
            double V;
            int Tc;
            const char *Num, *Nf;
            int Pag; // days from today; 99: not paid
        };
        const D docs[] = {
            {710001, "CRC", "LA", ClienteAlfa, -10, -40, 100, Duplicata, "A1", "501", 99},
            {710002, "CRC", "LA", ClienteAlfa, 5, -10, 50, Boleto, "A2", "502", 99},
            {710003, "CRC", "LA", ClienteBeta, -3, -20, 30, Duplicata, "12%3", "503", 99},
            {710004, "CRC", "BA", ClienteAlfa, -20, -50, 70, Duplicata, "A4", "504", -15},
            {710005, "CRO", "LA", ClienteBeta, 0, -5, 20, Boleto, "B5", "", 99},
            {710006, "CRC", "BA", ClienteBeta, 90, -5, 40, Boleto, "B6", "506", -2},
            {710007, "CRC", "EX", ClienteAlfa, -1, -9, 999, Duplicata, "X7", "", 99}};
        for (const D &d : docs) {
            const Variant pago = d.Pag == 99 ? Variant::Null()
                                             : Variant(QDateTime(hoje.addDays(d.Pag), QTime(9, 0)));
            const Variant baixa = d.Pag == 99
                                      ? Variant::Null()
                                      : Variant(QDateTime(hoje.addDays(d.Pag + 1), QTime(9, 0)));
            ExecutaSQL(
                QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, "
                               "docdevparcod, docdvenc, "
                               "docdemi, docv, doctccod, docnum, doc_notafiscal, docrcaparcod, "
                               "docdpag, docdbai) "
                               "values (:0, 7100, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, "
                               ":12) on conflict "
                               "do nothing"),
                VarArrayOf({d.Cod, QString::fromLatin1(d.Tipo), QString::fromLatin1(d.Sta),
                            d.Cliente, QDateTime(hoje.addDays(d.Venc), QTime(0, 0)),
                            QDateTime(hoje.addDays(d.Emi), QTime(0, 0)), d.V, d.Tc,
                            QString::fromLatin1(d.Num), QString::fromLatin1(d.Nf),
                            d.Cliente == ClienteAlfa ? Variant(VendedorRel) : Variant::Null(), pago,
                            baixa}));
        }
    }

    static QDate Hoje() { return RetornaValorSQL(QStringLiteral("select current_date")).AsDate(); }
};
