#pragma once

// Fixture of the small product registers: the registration screens' fixture (scripted dialogs,
// the support login, screens opened by their form key) with the product screens registered
// too, the session in company 1 and the tables of these registers emptied.

#include "core/data/Sessao.h"
#include "platform/db/TQuery.h"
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
