#pragma once

// What the tests of the fiscal text listings share: the fixture month written once, the
// session's company, the server's clock and the desktop pinned, the viewer recorded, a printer
// port standing in as a file, and small builders of invoices and products of their own.
#include "core/tests/ValidacaoTestSupport.h"
#include "fiscal/tests/FixtureFiscal.h"
#include "platform/print/TRawPrinter.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QFile>
#include <QTemporaryDir>

inline QByteArray LeArquivoListagem(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ListagensTestBase : public ValidacaoTest
{
protected:
    static constexpr int Marca = 7851;

    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        static bool montado = false;
        if (montado)
            return;
        TFixtureFiscal::Monta();
        for (const int cfop : {1101, 1102, 1403, 5101, 5201, 5202, 6201, 6202, 5405})
            ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopnat, cfopdes) values (:0, "
                                      "case when :0 < 5000 then 'E' else 'S' end, 'CFOP ' || :0) "
                                      "on conflict do nothing"),
                       Variant(cfop));
        ExecutaSQL(QStringLiteral("insert into marcas (marcascod, marcasdes) values (7851, "
                                  "'MARCA BOA')"));
        montado = true;
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        DefineEmpresaSessao(TFixtureFiscal::Empresa);
        ASSERT_TRUE(pasta_.isValid());
        TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), Porta()}});
    }

    void TearDown() override
    {
        TRawPrinter::SetPortMap({});
        TRawPrinter::SetQueueCommand(QString());
        ValidacaoTest::TearDown();
    }

    // The file that stands for the port "LPT1".
    QString Porta() const { return pasta_.filePath(QStringLiteral("lpt1.prn")); }

    // The port "LPT1" as a print queue whose jobs pile up in one file (each copy is a job).
    QString PortaFila()
    {
        const QString script = pasta_.filePath(QStringLiteral("lp-falso"));
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("#!/bin/sh\ncat >> '%1'\n").arg(Porta()).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        TRawPrinter::SetQueueCommand(script);
        TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), QStringLiteral("lp:matricial")}});
        return Porta();
    }

    static QString Golden(const QString &listagem, const char *caso)
    {
        return ArquivoGoldenTexto(QStringLiteral("src/fiscal/tests"), listagem,
                                  QString::fromLatin1(caso));
    }

    // An invoice of the company (or `empresa`) of `operacao` launched at `quando`, species "NF".
    static int Nota(int operacao, const QDateTime &quando, std::vector<TItemFixtureFiscal> itens,
                    int parceiro = TFixtureFiscal::ClienteSP, int empresa = 0,
                    const QString &status = QStringLiteral("FT"))
    {
        static int numero = 60000;
        return TFixtureFiscal::Nota({.Empresa = empresa,
                                     .Parceiro = parceiro,
                                     .Operacao = operacao,
                                     .Numero = ++numero,
                                     .Cadastro = quando,
                                     .Status = status,
                                     .Itens = std::move(itens)});
    }

    // A product of the brand with its main packaging ("UN", or `unidade`) and a stock row of
    // the company at real cost `custo`.
    static void Produto(int codigo, const QString &descricao, double custo,
                        const QString &unidade = QStringLiteral("UN"))
    {
        ExecutaSQL(QStringLiteral("insert into pro (procod, prodes, promarcascod) values (:0, :1, "
                                  ":2)"),
                   VarArrayOf({codigo, descricao, Marca}));
        ExecutaSQL(
            QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                           "uvemult) values (:0, :0, 'P', :1, :1, 1)"),
            VarArrayOf({codigo, unidade}));
        ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estcustoreal) values "
                                  "(:0, :1, :2)"),
                   VarArrayOf({TFixtureFiscal::Empresa, codigo, custo}));
    }

    QTemporaryDir pasta_;
    TRelogioServidorFixo relogio_{QDateTime(QDate(2024, 4, 2), QTime(10, 30, 15))};
    TAreaDeTrabalhoTeste area_;
    TAbridorGravado abridor_;
};
