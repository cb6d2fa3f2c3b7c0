#pragma once

// The fixture the CT-e tests share: the company's session, a user, a client, the freight
// operation and its CFOP; CT-e rows written straight to the table, the numbering of operation
// 7301 (operation 7302 has no layout) and a CT-e with two instalments; CT-e carrying invoices
// ready to be generated (CTeEmissaoTeste) and the installation a generation needs
// (TInstalacaoCTe).

#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisDFeUtil.h"
#include "invoicing/nfe/DMNFe.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TestPki.h"
#include "testsupport/ValoresLidos.h"
#include "transport/cte/ServicoCTe.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cte_teste {
constexpr int Usuario = 7301;
constexpr int Empresa = 5001;
} // namespace cte_teste

class CTeTeste : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql :
             {"insert into par (parcod, pardes) values (7301, 'USUARIO CTE'), (7302, "
              "'CLIENTE CTE') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7301, "
              "'FRETE', 'S', 'VE') on conflict do nothing",
              "insert into cfop (cfopcod, cfopdes) values (5353, 'TRANSPORTE') on conflict do "
              "nothing"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = cte_teste::Usuario;
        Sessao.CodigoEmpresa = cte_teste::Empresa;
    }

    // A CT-e of the company written straight to the table, emitted on `emissao`.
    static int NovoCTe(const QDate &emissao)
    {
        return teste::Inteiro(
            QStringLiteral("insert into cte (cteempparcod, ctesta, ctenum, ctedtemi, "
                           "ctedtsai, cteopnfcod, ctecstcod, ctecfopcod, "
                           "ctedestparcod, cterespseguro) values (5001, 'AA', 0, :0, "
                           ":0, 7301, 0, 5353, 7302, 4) returning ctecod"),
            Variant(emissao));
    }

    // Operation 7301 numbers from layout 73 of the company (last number 500, series "1");
    // operation 7302 has no layout. Collection type 7301 for the instalments.
    static void PreparaNumeracao()
    {
        for (const char *sql :
             {"create sequence if not exists seq_cpr5001",
              "delete from eol where eolempparcod = 5001 and eolopnfcod in (7301, 7302)",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7302, 'SEM "
              "LAYOUT', 'S', 'VE') on conflict do nothing",
              "insert into lay (laycod, laydes) values (73, 'LAYOUT CTE') on conflict do nothing",
              "delete from el where elempparcod = 5001 and ellaycod = 73",
              "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (5001, 73, 500, "
              "'1')",
              "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (5001, 7301, 73)",
              "insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx, tctdoc, tcpublica) "
              "values (7301, 'CARTEIRA CTE', 'N', 'N', 'N', 'CA', 'S') on conflict do nothing"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // A CT-e of 100 with two instalments (60 and 40).
    static int CTeComParcelas()
    {
        const int cte = NovoCTe(QDate(2026, 3, 10));
        ExecutaSQL(QStringLiteral("update cte set ctevl = 100 where ctecod = :0"), Variant(cte));
        ExecutaSQL(QStringLiteral("insert into cteplpg (cteplpgctecod, cteplpgparc, "
                                  "cteplpgtccod, cteplpgv, cteplpgdtvenc) values (:0, 1, 7301, "
                                  "60, '2026-04-10'), (:0, 2, 7301, 40, '2026-05-10')"),
                   Variant(cte));
        return cte;
    }
};

// The emission date of the fixture's CT-e and invoices.
inline const QDate EmissaoCTeTeste(2026, 3, 10);

// CT-e ready to be generated: the company's and the client's addresses, two products with
// their packagings, the numbering of operation 7301; CT-e carrying two invoices with NF-e keys.
class CTeEmissaoTeste : public CTeTeste
{
protected:
    static void SetUpTestSuite()
    {
        CTeTeste::SetUpTestSuite();
        for (const char *sql :
             {"insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', "
              "'SP'), (3509502, 'CAMPINAS', 'SP') on conflict do nothing",
              "update par set pardes = 'EMPRESA TESTE LTDA', parfan = 'EMPRESA TESTE', parrua "
              "= 'RUA DAS CARGAS', par_end_numero = '123-A', par_end_complemento = 'SALA 2', "
              "parbai = 'CENTRO', parmuncod = 3550308, parcep = '01.001-000', parfone = "
              "'1133334444', parierg = '110.042.490.114', parpaiscod = 1 where parcod = 5001",
              "insert into cli (cliparcod) values (7302) on conflict do nothing",
              "update cli set cliruaent = 'RUA DO CLIENTE', clibaient = 'JARDIM', clicepent = "
              "'13010-000', clifoneent = '1932323232', climuncodent = 3509502 where "
              "cliparcod = 7302",
              "update par set parcnpjcpf = '12345678909', parierg = '', parpaiscod = 1 where "
              "parcod = 7302",
              "insert into pro (procod, prodes) values (7301, 'ARROZ'), (7302, 'FEIJAO') on "
              "conflict do nothing",
              "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, "
              "uvepesobruto, uvepesoliq) values (7301, 7301, 'P', 'FARDO', 'FD', 1, 1.005, 1), "
              "(7302, 7302, 'P', 'SACO', 'SC', 1, 2, 1.5) on conflict do nothing"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        CTeTeste::SetUp();
        PreparaNumeracao();
    }

    // A valid NF-e key of the company for an invoice number.
    static QString ChaveNFe(int numero)
    {
        return MontarChaveAcesso(35, QStringLiteral("11222333000181"), 1,
                                 QDateTime(EmissaoCTeTeste, QTime(8, 0)), numero, 1, 12345678, 55);
    }

    // A CT-e of 150.00 (ICMS 00: base 150, 12 %, 18.00) for goods of 2500.00 carrying two
    // invoices: the first of gross weight 12.345 and 3 volumes, the second with neither (its
    // items weigh 60, the heaviest line being FEIJAO). `faturado`: marked billed as number 9.
    static int CTeComNotas(bool faturado, const QDate &emissao = EmissaoCTeTeste)
    {
        static int numeroNota = 8000;
        const int cte = NovoCTe(emissao);
        ExecutaSQL(QStringLiteral("update cte set ctemodelo = '57', ctevl = 150, ctevlmerc = "
                                  "2500, ctebcicms = 150, ctealiqicms = 12, ctevlicms = 18 where "
                                  "ctecod = :0"),
                   Variant(cte));
        if (faturado)
            ExecutaSQL(QStringLiteral("update cte set ctesta = 'FT', ctenum = 9, cteserie = '1' "
                                      "where ctecod = :0"),
                       Variant(cte));
        QList<int> notas;
        for (const char *valores : {"12.345, 3, 0", "0, 0, 0"}) {
            const int numero = ++numeroNota;
            const int nf = teste::Inteiro(
                QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, "
                               "nfctecod, nfpesobruto, nfvol, nfnumvol) values (5001, 7302, :0, "
                               "'1', 7301, :1, %1) returning nfcod")
                    .arg(QString::fromLatin1(valores)),
                VarArrayOf({Variant(numero), Variant(cte)}));
            ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfechave) values (:0, :1)"),
                       VarArrayOf({Variant(nf), Variant(ChaveNFe(numero))}));
            notas << nf;
        }
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                  "nfiqtde) values (:0, 1, 7301, 7301, 10), (:1, 1, 7302, 7302, "
                                  "30)"),
                   VarArrayOf({Variant(notas[0]), Variant(notas[1])}));
        return cte;
    }

    static QStringList ChavesNotas(int cte)
    {
        return teste::Texto(
                   QStringLiteral("select string_agg(nfechave, ' ' order by nfcod) from nf "
                                  "join nfe on nfenfcod = nfcod where nfctecod = :0"),
                   Variant(cte))
            .split(u' ');
    }
};

// The configuration of a generation run as an installation has it: the program folder with our
// schemas, its services table, the certificate folder holding the company's A1 and the .ini
// with the certificate's password; the company's `confcte` row naming the certificate by serial
// number and the XML folder. `servicos` is the services table of the program folder.
class TInstalacaoCTe
{
public:
    explicit TInstalacaoCTe(const QByteArray &servicos =
                                QByteArrayLiteral("[CTe_SP_H]\nURL-QRCode=https://qr.teste/cte\n"))
    {
        homeAntes_ = qgetenv("ORVALEK_HOME");
        qputenv("ORVALEK_HOME", home_.path().toUtf8());
        QFile::link(PastaSchemasCTeTeste(), home_.filePath(QStringLiteral("Schemas")));
        QFile arquivoServicos(home_.filePath(QStringLiteral("FisCTeServicos.ini")));
        if (arquivoServicos.open(QIODevice::WriteOnly))
            arquivoServicos.write(servicos);
        arquivoServicos.close();
        QFile ini(TDMNFe::ArquivoIni());
        if (ini.open(QIODevice::WriteOnly))
            ini.write(QByteArray("[Certificado]\nSenha=") + TTestPki::Senha + '\n');
        ini.close();
        QDir(home_.path()).mkpath(QStringLiteral("My"));
        QFile::copy(PkiTeste().PfxOutraRaiz, home_.filePath(QStringLiteral("My/empresa.pfx")));
        TDFeSSL ssl;
        ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        ssl.SetArquivoPFX(PkiTeste().PfxOutraRaiz);
        ssl.SetSenha(QString::fromLatin1(TTestPki::Senha));
        ssl.CarregarCertificado();
        ExecutaSQL(QStringLiteral("delete from confcte where confcteempparcod = 5001"));
        ExecutaSQL(
            QStringLiteral("insert into confcte (confcteempparcod, confcte_dir_arq_xml, "
                           "confcte_cert_num_serie, confcte_nfe_uf, confcte_ambiente) "
                           "values (5001, :0, :1, 'SP', 2)"),
            VarArrayOf({Variant(PastaXml()), Variant(ssl.DadosCertificado().NumeroSerie())}));
    }
    ~TInstalacaoCTe() { qputenv("ORVALEK_HOME", homeAntes_); }

    QString PastaXml() const { return home_.filePath(QStringLiteral("xml")); }

    void Configurar(TServicoCTe &servico) const { ASSERT_TRUE(servico.LerConfiguracao()); }

    // The XML files saved under the folder, by their paths in it.
    QStringList Arquivos() const
    {
        QStringList nomes;
        QDirIterator it(PastaXml(), {QStringLiteral("*.xml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            nomes << QDir(PastaXml()).relativeFilePath(it.next());
        nomes.sort();
        return nomes;
    }

private:
    QTemporaryDir home_;
    QByteArray homeAntes_;
};
