#pragma once

// What the commission tests share: the sales fixture (written once per test program) with two more
// representative categories and their representatives, a product commission category on product
// 100 in both companies and a collection-type commission; each test starts without orders,
// invoices, rules or crce rows, in the first company, with the sales force's screens registered.
#include "registrations/tests/TabelaSimplesTestSupport.h"
#include "salesforce/RegistroTelasForcaVendas.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/ImagemTela.h"

#include <QDate>
#include <QDir>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <string>
#include <thread>

using Fx = TFixtureVendas;

inline constexpr int CategoriaAlternativo = 2; // cr of the alternative representative
inline constexpr int CategoriaSemRegra = 3;    // cr without any rule
inline constexpr int Alternativo = 11;         // representative of category 2
inline constexpr int SemRegra = 12;            // representative of category 3
inline constexpr int CategoriaProduto = 1;     // ce of product 100 in both companies

class ComissaoTest : public TabelaSimplesTest
{
protected:
    static void SetUpTestSuite()
    {
        TabelaSimplesTest::SetUpTestSuite();
        static bool montado = false;
        if (montado)
            return;
        montado = true;
        TFixtureVendas(dbvux()).Monta();
        for (const char *sql : {
                 "insert into cr (crcod, crdes) values (2, 'CATEGORIA B'), (3, 'CATEGORIA C')",
                 "insert into par (parcod, pardes, parsit) values (11, 'ALTERNATIVO', 'A'), "
                 "(12, 'SEM REGRA', 'A')",
                 "insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (11, 2, 'N'), "
                 "(12, 3, 'N')",
                 "insert into ce (cecod, cedes, cesigla) values (1, 'LINHA UM', 'A')",
                 "update est set estcecod = 1 where estprocod = 100",
                 "insert into est (estempparcod, estprocod, estcecod) values (2, 100, 1)",
                 "insert into crtc (crtcempparcod, crtccrcod, crtctccod, crtcperccom, "
                 "crtcpercdesc, crtcpercded) values (1, 1, 1, 2.5, 0.5, 0.25)",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        RegistrarTelasForcaVendas();
        DefineEmpresaSessao(Fx::Empresa);
        for (const char *sql : {"delete from nfi", "delete from nf", "delete from pvi",
                                "delete from pv", "delete from comissao", "delete from crce"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
        TabelaSimplesTest::TearDown();
    }

    // An active rule of the representative category for product category 1 in the company.
    static void Regra(int categoria, int empresa, double comissao)
    {
        ExecutaSQL(QStringLiteral("insert into comissao (comisssta, comisstipo, comisscatcomcod, "
                                  "comisscecod, comissempparcod, comissperccom, comisspercdesc, "
                                  "comisspercded, comisspercinter, comisspercmin, comisspercmax) "
                                  "values ('A', 'RCA', :0, 1, :1, :2, 1, 0.5, 2, 0, 10)"),
                   VarArrayOf({categoria, empresa, comissao}));
    }

    static QString Recalcula(const QDate &inicio, const QDate &fim)
    {
        return Valor(QStringLiteral("select mens from f_recalcular_comissao(:0, :1, :2)"),
                     VarArrayOf({Fx::Empresa, Variant(inicio), Variant(fim)}));
    }
};

// Another workstation holding rows: on a connection of its own (company 1, lock time-out 5 s) it
// runs `sql` in a transaction and commits `ms` milliseconds later. The constructor returns once
// the statement ran; the destructor waits for the commit. Erro() is what it failed with, if
// anything (read after Espera).
class TEstacaoSegurando
{
public:
    TEstacaoSegurando(const QString &sql, int ms)
        : thread_([this, sql, ms] {
            try {
                TDatabase db;
                db.SetConnectionString(TestDatabase::ConnectionString());
                db.SetLockTimeout(5000);
                db.Open();
                db.Execute(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
                db.StartTransaction();
                db.Execute(sql);
                pronto_ = true;
                QThread::msleep(ms);
                db.Commit();
            } catch (const Exception &x) {
                erro_ = x.Message().toStdString();
                pronto_ = true;
            }
        })
    {
        while (!pronto_)
            QThread::msleep(10);
    }
    ~TEstacaoSegurando() { Espera(); }

    void Espera()
    {
        if (thread_.joinable())
            thread_.join();
    }
    const std::string &Erro() const { return erro_; }

private:
    std::atomic<bool> pronto_ = false;
    std::string erro_;
    std::thread thread_;
};
