#pragma once

// A supplier's NF-e file written at test time: the model prepared by the test, written by our
// own NF-e writer, signed with the supplier's test certificate and wrapped with its
// authorisation protocol into an nfeProc (valid against procNFe_v4.00.xsd).
#include "documents/core/FisDFeSSL.h"
#include "documents/core/nfe_model/FisProcNFe.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/xml/reader/NFeXmlReader.h"
#include "testsupport/ArquivoTeste.h"
#include "testsupport/TestPki.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <functional>

// The supplier's NF-e component, set up to sign with its test certificate.
inline void ConfiguraAssinaturaFornecedor(TFisNFe &componente)
{
    TConfiguracoesNFe &conf = componente.Configuracoes();
    conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    conf.Certificados().SetArquivoPFX(PkiTeste().PfxOutraRaiz);
    conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
    conf.Geral().Salvar = false;
    conf.Arquivos().Salvar = false;
}

// The totals group as the items of the written text make it, as an authorised note carries it
// (what the writer leaves out of an item, such as the ICMS base of CST 40, counts as 0).
inline void TotaisDosItensEscritos(TNFe &n, const QString &xml)
{
    TNFe lida;
    TNFeXmlReader leitor(&lida);
    leitor.Arquivo = xml;
    leitor.LerXml();
    TICMSTot t;
    for (const auto &d : lida.det) {
        if (d->prod.indTot == TindTot::indTot1)
            t.vProd += d->prod.vProd;
        t.vDesc += d->prod.vDesc;
        t.vFrete += d->prod.vFrete;
        t.vSeg += d->prod.vSeg;
        t.vOutro += d->prod.vOutro;
        t.vBC += d->imposto.ICMS.vBC;
        t.vICMS += d->imposto.ICMS.vICMS;
        t.vBCST += d->imposto.ICMS.vBCST;
        t.vST += d->imposto.ICMS.vICMSST;
        t.vIPI += d->imposto.IPI.vIPI;
    }
    t.vNF = t.vProd - t.vDesc + t.vST + t.vFrete + t.vSeg + t.vOutro + t.vIPI;
    TICMSTot &total = n.total.ICMSTot;
    for (Currency TICMSTot::*c :
         {&TICMSTot::vProd, &TICMSTot::vDesc, &TICMSTot::vFrete, &TICMSTot::vSeg, &TICMSTot::vOutro,
          &TICMSTot::vBC, &TICMSTot::vICMS, &TICMSTot::vBCST, &TICMSTot::vST, &TICMSTot::vIPI,
          &TICMSTot::vNF})
        total.*c = t.*c;
    if (n.pag.Count() > 0)
        n.pag.Items(0)->vPag = t.vNF;
}

// How the file's totals group is left: made by the items, or as `preparar` set it.
enum class TTotaisNotaTeste { DosItens, ComoPreparados };

// Writes the file at `caminho` (its bare signed NF-e beside it, ".nfe"); returns `caminho`.
inline QString EscreveNotaFornecedor(const QString &caminho, const QString &cnpjEmitente,
                                     const QString &destinatario,
                                     const std::function<void(TNFe &)> &preparar,
                                     TTotaisNotaTeste totais = TTotaisNotaTeste::DosItens)
{
    TFisNFe componente;
    ConfiguraAssinaturaFornecedor(componente);
    NotaFiscal &nota = *componente.NotasFiscais().Add();
    TNFe &n = nota.NFe();
    preparar(n);
    n.emit.CNPJCPF = cnpjEmitente;
    n.emit.xNome = QStringLiteral("OUTRA EMPRESA LTDA");
    n.dest.CNPJCPF = destinatario;
    n.dest.xNome = QStringLiteral("EMPRESA TESTE LTDA");
    if (totais == TTotaisNotaTeste::DosItens)
        TotaisDosItensEscritos(n, nota.GerarXML());
    nota.Assinar();
    const QString nfe = caminho + QStringLiteral(".nfe");
    GravaArquivoTeste(nfe, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                               nota.XMLAssinado());
    TProcNFe proc;
    proc.CaminhoNFe = nfe;
    proc.Versao = QStringLiteral("4.00");
    proc.tpAmb = TFisTipoAmbiente::taHomologacao;
    proc.verAplic = QStringLiteral("SP_NFE_PL009_V4");
    proc.chNFe = nota.ChaveAcesso();
    proc.dhRecbto = QDateTime(QDate(2024, 12, 10), QTime(10, 5, 30));
    proc.nProt = QStringLiteral("135240000000077");
    proc.digVal = nota.NFe().Signature.DigestValue;
    proc.cStat = 100;
    proc.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    EXPECT_TRUE(proc.GerarNFeProc());
    GravaArquivoTeste(caminho, proc.Gerador.ArquivoFormatoXML);
    return caminho;
}

// A file's text changed and signed again by the supplier: its note's Signature dropped and the
// note signed anew, where it stands (a note the supplier itself got wrong, its signature sound).
inline QByteArray ReassinaNotaFornecedor(const QByteArray &texto)
{
    QString xml = QString::fromUtf8(texto);
    const qsizetype inicio = xml.indexOf(QStringLiteral("<Signature"));
    const qsizetype fim = xml.indexOf(QStringLiteral("</Signature>"));
    EXPECT_TRUE(inicio > 0 && fim > inicio);
    xml.remove(inicio, fim + 12 - inicio);
    TFisNFe componente;
    ConfiguraAssinaturaFornecedor(componente);
    return componente.SSL()
        .AssinarXml(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"))
        .toUtf8();
}
