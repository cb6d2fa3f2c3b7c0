#pragma once

// What the print tests of the DANFE component share: the component linked to an NF-e component
// and writing its PDFs under a temporary folder, the check that texts appear in order on a page,
// and the golden pictures' folder.

#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "testsupport/CaminhosTeste.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The texts appear in this order in the page's text (its blanks and line ends collapsed, so
// pdftotext's columns read left to right, top to bottom); the first one missing is named.
inline ::testing::AssertionResult TextosEmOrdem(const QString &texto, const QStringList &esperados)
{
    QString plano = texto;
    plano.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    qsizetype desde = 0;
    for (const QString &e : esperados) {
        const qsizetype em = plano.indexOf(e, desde);
        if (em < 0)
            return ::testing::AssertionFailure()
                   << "\"" << e.toStdString() << "\" não encontrado em ordem em:\n"
                   << texto.toStdString();
        desde = em + e.size();
    }
    return ::testing::AssertionSuccess();
}

// The golden picture "<nome>.png" of the NF-e print tests.
inline QString ArquivoGolden(const QString &nome)
{
    return QDir(CaminhoNoCheckout(QStringLiteral("src/documents/nfe/tests/golden")))
        .filePath(nome + QStringLiteral(".png"));
}

// The access key of the print tests' notes.
inline const QString kChaveDANFeTeste =
    QStringLiteral("35241212345678000195550010000001231123456780");

class DANFeTesteBase : public ::testing::Test
{
protected:
    // The reference note of the normal regime (homologation) numbered 123, authorised, with
    // its key, added to the component.
    TNFe &NotaAutorizadaTeste(int itens)
    {
        TNFe &n = componente.NotasFiscais().Add()->NFe();
        PrepararNFeRegimeNormal(n, itens);
        n.ide.nNF = 123;
        n.infNFe.Id = QStringLiteral("NFe") + kChaveDANFeTeste;
        n.procNFe.cStat = 100;
        n.procNFe.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
        n.procNFe.nProt = QStringLiteral("135240000012345");
        n.procNFe.dhRecbto = QDateTime(QDate(2024, 12, 10), QTime(10, 5, 0));
        return n;
    }

    // The same note authorised in production, left on 11/12/2024 08:15:30.
    TNFe &NotaAutorizadaProducao(int itens)
    {
        TNFe &n = NotaAutorizadaTeste(itens);
        n.ide.tpAmb = TFisTipoAmbiente::taProducao;
        n.ide.dhSaiEnt = QDateTime(QDate(2024, 12, 11), QTime(8, 15, 30));
        return n;
    }

    // The note's DANFE as a PDF file named after the case.
    QString PdfDANFe(const TNFe &n, const QString &nome)
    {
        danfe.SetNomeDocumento(nome + QStringLiteral(".pdf"));
        danfe.ImprimirDANFEPDF(&n);
        return danfe.ArquivoPDF();
    }

    void SetUp() override
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        danfe.MostraStatus = false;
        danfe.MostraPreview = false;
        danfe.SetPathPDF(pasta.filePath(QStringLiteral("pdf")) + u'/');
        danfe.SetFisNFe(&componente);
    }

    QTemporaryDir pasta;
    TFisNFe componente;
    TFisNFeDANFeRL danfe;
};
