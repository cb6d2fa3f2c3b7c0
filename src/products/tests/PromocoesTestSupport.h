#pragma once

// What the policy and campaign screens' tests share: the typing of a user into any edit, and a
// fixture on the sales fixture (written once per test program), the screens of the products
// registered, the session in its first company and the screen under test released afterwards.

#include "products/RegistroProdutos.h"
#include "products/RegistroTelasProdutos.h"
#include "registrations/tests/TabelaSimplesTestSupport.h"
#include "testsupport/FixtureVendas.h"

#include <QLineEdit>

// Focuses the edit, empties it and types the text (an empty text leaves it empty).
inline void EscreveTexto(QWidget *edit, const QString &texto)
{
    edit->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(edit))
        e->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    if (!texto.isEmpty())
        TypeText(edit, texto);
}

class PromocoesTest : public TabelaSimplesTest
{
protected:
    static void SetUpTestSuite()
    {
        TabelaSimplesTest::SetUpTestSuite();
        RegistrarParesColunasProdutos();
        static bool montado = false;
        if (!montado) {
            TFixtureVendas(dbvux()).Monta();
            montado = true;
        }
    }

    // `limpar`: the statements that empty the tables of the screen under test.
    void Inicia(std::initializer_list<const char *> limpar)
    {
        TabelaSimplesTest::SetUp();
        RegistrarTelasProdutos();
        DefineEmpresaSessao(TFixtureVendas::Empresa);
        for (const char *sql : limpar)
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        if (tela_)
            delete tela_.data();
        if (dbvux().InTransaction())
            dbvux().Rollback();
        TabelaSimplesTest::TearDown();
    }

    // Opened by its form key as the menu opens it.
    template <class T> T &Abre(const char *chave, QPointer<T> &variavel)
    {
        T &tela = AbreTelaAtiva(QString::fromLatin1(chave), variavel);
        tela_ = &tela;
        return tela;
    }

    static void Escreve(QWidget *edit, const QString &texto) { EscreveTexto(edit, texto); }

private:
    QPointer<TForm> tela_;
};
