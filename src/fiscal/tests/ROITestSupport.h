#pragma once

// What the ROI tests share: the month's parameters, the file's name under the pinned clock and
// readers of its lines.
#include "core/tests/ValidacaoTestSupport.h"
#include "fiscal/exports/GeradorROI.h"
#include "fiscal/tests/FixtureFiscal.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

// The fixture month with the ROI rows, written once per test program (both suites share it).
inline void MontaMesROI()
{
    static bool montado = false;
    if (montado)
        return;
    TFixtureFiscal::Monta();
    TFixtureFiscal::MontaROI();
    montado = true;
}

// The server's clock of every ROI run of the tests (file name and record 75's dates).
inline QDateTime MomentoROI()
{
    return QDateTime(QDate(2024, 4, 2), QTime(10, 30, 15));
}

// March 2024, finality "01 - Normal", record 75 on, into `pasta`.
inline TParametrosROI ParametrosROIMes(const QString &pasta)
{
    TParametrosROI p;
    p.Inicio = TFixtureFiscal::InicioPeriodo(TFixtureFiscal::InicioMes());
    p.Fim = QDateTime(TFixtureFiscal::FimMes(), QTime(23, 59, 59));
    p.Finalidade = 0;
    p.Registro75 = true;
    p.Pasta = pasta;
    return p;
}

inline QString ArquivoROIMes(const QString &pasta)
{
    return TGeradorROI::CaminhoArquivo(pasta, QStringLiteral("12.345.678/0001-95"), MomentoROI());
}

// The lines of record `tipo` (every line when empty), without their CR LF.
inline QList<QByteArray> LinhasROI(const QByteArray &bytes, const char *tipo)
{
    QList<QByteArray> linhas;
    for (QByteArray l : bytes.split('\n')) {
        if (l.isEmpty())
            continue;
        l.chop(1);
        if (l.startsWith(tipo))
            linhas.append(l);
    }
    return linhas;
}

// The invoice numbers (six digits at 0-based `posicao`) of the lines, each once, in file order.
inline QList<int> NumerosROI(const QList<QByteArray> &linhas, int posicao)
{
    QList<int> numeros;
    for (const QByteArray &l : linhas) {
        const int n = l.mid(posicao, 6).toInt();
        if (!numeros.contains(n))
            numeros.append(n);
    }
    return numeros;
}

inline QList<QByteArray> LinhasNumeroROI(const QList<QByteArray> &linhas, int posicao, int numero)
{
    QList<QByteArray> achadas;
    for (const QByteArray &l : linhas)
        if (l.mid(posicao, 6).toInt() == numero)
            achadas.append(l);
    return achadas;
}

// The suites of the ROI file and screen: the month written once, the company of the session,
// the server's clock pinned and a folder of the test's own.
class ROITestBase : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        MontaMesROI();
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        DefineEmpresaSessao(TFixtureFiscal::Empresa);
        ASSERT_TRUE(pasta_.isValid());
    }

    TRelogioServidorFixo relogio_{MomentoROI()};
    QTemporaryDir pasta_;
};
