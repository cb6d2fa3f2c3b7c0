#pragma once

// Fixture of the small product registers: the registration screens' fixture (scripted dialogs,
// the support login, screens opened by their form key) with the product screens registered
// too, the session in company 1 and the tables of these registers emptied.

#include "core/data/Sessao.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Edit.h"
#include "products/RegistroProdutos.h"
#include "products/RegistroTelasProdutos.h"
#include "registrations/tests/TabelaSimplesTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

class CadastrosProdutosTest : public TabelaSimplesTest
{
protected:
    static constexpr int Empresa = 1;

    static void SetUpTestSuite()
    {
        TabelaSimplesTest::SetUpTestSuite();
        RegistrarParesColunasProdutos();
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from emp where empparcod = 1"))) {
            ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (1, 'EMPRESA UM'), "
                                      "(2, 'EMPRESA DOIS'), (50, 'FORNECEDOR') on conflict do "
                                      "nothing"));
            ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (1), (2)"));
            ExecutaSQL(QStringLiteral("insert into conf (confempparcod) values (1), (2)"));
        }
    }

    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        RegistrarTelasProdutos();
        DefineEmpresaSessao(Empresa);
        for (const char *sql :
             {"delete from restrvenda",  "delete from cbi",  "delete from nfilote",
              "delete from nfi",         "delete from lote", "delete from servi",
              "delete from proserv",     "delete from fpe",  "delete from est",
              "delete from uve_base",    "delete from pro",  "delete from confcb",
              "delete from agrupamento", "delete from fcr",  "delete from scat",
              "delete from cat",         "delete from secp", "delete from marcas",
              "delete from fam",         "delete from app"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // The rows that name a product and are not emptied with the product tables: order items,
    // disaggregation and conversion items, lot movements and lot stock (before the base
    // fixture's set-up, which deletes the products).
    static void LimpaItensProduto()
    {
        for (const char *sql : {"delete from pvi", "delete from procorte", "delete from proconvert",
                                "delete from estlotemv", "delete from estlote"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Focuses an edit, selects its text and types `texto` over it (an empty text leaves it
    // selected).
    static void Escreve(TEdit *e, const QString &texto)
    {
        e->SetFocus();
        e->SelectAll();
        if (!texto.isEmpty())
            TypeText(e, texto);
    }

    // The codes a complete product names: tax regime 1 of every company, commission category 1,
    // NCM 10063021, suppliers 50 and 51, the classification 1 > 11 > 111 > 1111, brand 1,
    // application 1, units UN and CX.
    static void SemeiaCodigosProduto()
    {
        for (const char *sql :
             {"insert into regtrib (regtribcod, regtribdes, regtribaprovcredicms) values (1, "
              "'NORMAL', 'S') on conflict do nothing",
              "update emp set empregtribcod = 1",
              "insert into ce (cecod, cedes, cesigla) values (1, 'NORMAL', 'N') on conflict do "
              "nothing",
              "insert into ncm (ncmnum, ncmdes) values ('10063021', 'ARROZ SEMIBRANQUEADO')",
              "insert into par (parcod, pardes) values (51, 'OUTRO FORNECEDOR') on conflict do "
              "nothing",
              "insert into forn (forparcod) values (50), (51) on conflict do nothing",
              "insert into depp (deppcod, deppdes) values (1, 'MERCEARIA')",
              "insert into secp (secpcod, secpdes, secpdeppcod) values (11, 'GRAOS', 1)",
              "insert into cat (catcod, catdes, catsecpcod) values (111, 'ARROZ', 11)",
              "insert into scat (scatcod, scatdes, scatcatcod) values (1111, 'ARROZ BRANCO', "
              "111)",
              "insert into marcas (marcascod, marcasdes) values (1, 'BOA')",
              "insert into app (appcod, appdes, appsigla) values (1, 'REVENDA', 'RE')",
              "insert into unidade (uncod, undes) values ('UN', 'UNIDADE'), ('CX', 'CAIXA') on "
              "conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        if (tela_)
            delete tela_.data();
        TabelaSimplesTest::TearDown();
    }

    // Opened by its form key (or classic item) as the menu opens it, active as with a user.
    template <class T> T &Abre(const QString &chave, QPointer<T> &variavel)
    {
        T &tela = AbreTelaAtiva(chave, variavel);
        tela_ = variavel.data();
        return tela;
    }

    // The dataset reopened on one key, as the search leaves it.
    static void Mostra(TQuery *dados, const Variant &chave)
    {
        dados->Close();
        dados->Params()[0].SetValue(chave);
        dados->Open();
    }

    static int Inteiro(const QString &sql, const Variant &params = Variant())
    {
        return RetornaValorSQL(sql, params).AsInteger();
    }

    // The value the sequence gives next.
    static int ProximoDaSequencia(const QString &sequencia)
    {
        return Inteiro(QStringLiteral("select last_value + (case when is_called then 1 else 0 "
                                      "end) from ") +
                       sequencia);
    }

    // The screen's picture beside the test program.
    static QString SalvaTela(QWidget &tela, const QString &nome)
    {
        const QString arquivo = QDir(QCoreApplication::applicationDirPath()).filePath(nome);
        tela.grab().save(arquivo);
        return arquivo;
    }

private:
    QPointer<TForm> tela_;
};
