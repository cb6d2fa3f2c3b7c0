#pragma once

// The pricing screens' fixture on the sales fixture (built once per test program and committed:
// the registers write in transactions of their own; tests that only read add their rows in a
// transaction undone afterwards): companies 1 and 2 with their configuration rows, book 1 with
// price columns 1 and 3, the session in company 1, the screens registered.
#include "core/listings/FormL.h"
#include "core/listings/SQLListagem.h"
#include "core/printing/FormExportaArq.h"
#include "platform/db/TField.h"
#include "platform/rtl/StrUtils.h"
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "products/EstoqueDisponivel.h"
#include "products/FormAtuPre.h"
#include "products/FormCLP.h"
#include "products/FormLLP.h"
#include "products/RegistroProdutos.h"
#include "products/RegistroTelasProdutos.h"
#include "registrations/DMVen.h"
#include "registrations/tests/TabelaSimplesTestSupport.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using F = TFixtureVendas;

class PrecosVendasTest : public TabelaSimplesTest
{
protected:
    static void SetUpTestSuite()
    {
        TabelaSimplesTest::SetUpTestSuite();
        RegistrarParesColunasProdutos();
        F(dbvux()).Monta();
        ExecutaSQL(QStringLiteral("insert into conf (confempparcod) values (1), (2)"));
        // The book offers price columns 1 ("A VISTA") and 3 ("14 DIAS").
        ExecutaSQL(QStringLiteral("insert into lpclp (lpclplpcod, lpclpclpcod) values (1, 1), "
                                  "(1, 3)"));
    }

    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        RegistrarTelasProdutos();
        DefineEmpresaSessao(F::Empresa);
        ExecutaSQL(QStringLiteral("update conf set conf_precisa_refazer = 'N'"));
    }

    void TearDown() override
    {
        if (tela_)
            delete tela_.data();
        if (dbvux().InTransaction())
            dbvux().Rollback();
        TabelaSimplesTest::TearDown();
    }

    template <class T> T &Abre(const QString &chave, QPointer<T> &variavel)
    {
        T &tela = AbreTelaAtiva(chave, variavel);
        tela_ = variavel.data();
        return tela;
    }

    static void Salva(QWidget &tela, const QString &nome)
    {
        tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(nome));
    }

    // Every row of the dataset, the given fields joined by "|", sorted (the packagings of one
    // product have no order of their own).
    static QStringList Linhas(TDataSet &dados, const QStringList &campos)
    {
        QStringList linhas;
        for (dados.First(); !dados.Eof(); dados.Next()) {
            QStringList valores;
            for (const QString &campo : campos)
                valores << dados.FieldByName(campo).AsString().trimmed();
            linhas << valores.join(u'|');
        }
        dados.First();
        linhas.sort();
        return linhas;
    }

    static QString Marcas()
    {
        return Valor(QStringLiteral("select string_agg(conf_precisa_refazer, '' order by "
                                    "confempparcod) from conf"));
    }

    // The quotation's selection of a book, as typed by the user.
    static void Seleciona(TFormLLP &f, int livro, int canal = 0, bool contribuinte = true)
    {
        f.EditLP->SetText(QString::number(livro));
        f.RgCanal->SetItemIndex(canal);
        f.checkContribuinte->SetChecked(contribuinte);
        f.bbSel->Click();
    }

    static void Tecla(TFormLLP &f, QChar c) { f.DBGridBKeyPress(f.DBGridB, c); }

    QPointer<TForm> tela_;
};
