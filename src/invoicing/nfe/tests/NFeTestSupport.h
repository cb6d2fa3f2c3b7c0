#pragma once

// What the NF-e tests of the invoicing module share: an issuing company in São Paulo with its
// client in Rio de Janeiro and a consumer without document, invoices and items written as the
// billing writes them, the module's .ini, and the component set up on the test PKI (locally or
// against the tax-authority mock).
#include "invoicing/nfe/DMNFe.h"
#include "invoicing/nfe/FormEnvioNFe.h"
#include "testsupport/CaminhosTeste.h"

#include "core/data/ConsultaSQL.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/component/FisNFeConfiguracoes.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "documents/nfe/tests/TabelaServicosTeste.h"
#include "platform/rtl/Variant.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace nfe_teste {

// The parties and rows of an NF-e issuer: the company `empresa` (normal regime, NF-e on, state
// SP, the notes' defaults), its client `cliente` in Rio de Janeiro (fantasy name and state
// registration given) and `consumidor`, a party without CPF or CNPJ.
inline void CadastraEmissoraNFe(int empresa, int cliente, int consumidor,
                                const QString &fantasiaCliente, const QString &ieCliente)
{
    ExecutaSQL(QStringLiteral("insert into mun (muncod, mundes, munufsigla) values (3550308, "
                              "'SÃO PAULO', 'SP'), (3304557, 'RIO DE JANEIRO', 'RJ') on conflict "
                              "(muncod) do update set mundes = excluded.mundes, munufsigla = "
                              "excluded.munufsigla"));
    ExecutaSQL(QStringLiteral("insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', "
                              "'VENDA') on conflict do nothing"));
    ExecutaSQL(
        QStringLiteral(
            "insert into par (parcod, pardes, parfan, parcnpjcpf, parmuncod, parrua, parbai, "
            "parcep, parfone, pardddfone, parierg) values "
            "(:0, 'EMPRESA EMISSORA LTDA', 'EMISSORA', '12345678000195', 3550308, "
            "'RUA DAS FLORES', 'CENTRO', '01001-000', '33334444', '11', '111.111.111.119'), "
            "(:1, 'CLIENTE DESTINO LTDA', :2, '11222333000181', 3304557, 'AVENIDA BRASIL', "
            "'CENTRO', '20040-002', '22223333', '21', :3), "
            "(:4, 'CONSUMIDOR', 'CONSUMIDOR', '*', 3550308, 'RUA C', 'BAIRRO', '01003-000', "
            "null, null, null)"),
        VarArrayOf({empresa, cliente, fantasiaCliente, ieCliente, consumidor}));
    ExecutaSQL(QStringLiteral("insert into emp (empparcod, emp_crt) values (:0, '3')"), empresa);
    ExecutaSQL(QStringLiteral("insert into conf (confempparcod, conf_usa_nfe, conf_nfe_uf, "
                              "conf_nfe_ordem_default, conf_mostra_desc_itens_nfe, "
                              "conf_danfe_lay, conf_nfe_cof_ref_prod) values (:0, 'S', 'SP', 0, "
                              "'N', 0, '0')"),
               empresa);
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod, climuncodent, cli_ie_ent) values (:0, "
                              "3304557, :1)"),
               VarArrayOf({cliente, ieCliente}));
}

// The billing fixture's company 7001 as an NF-e issuer in São Paulo (the test PKI's CNPJ, its
// address and state registration, normal regime, NF-e on) and its client 7002 in the same city;
// products 10 and 11 with an NCM, their stock rows under group 7301 (ICMS 12 %, CSOSN 102) and
// PIS/COFINS 01.
inline void PreparaEmissoraFaturamento()
{
    for (const char *sql : {
             "update par set parcnpjcpf = '12345678000195', parrua = 'RUA DAS FLORES', "
             "parbai = 'CENTRO', parcep = '01001-000', parfone = '32221111', pardddfone = "
             "'62', parierg = '111111111119', parfan = 'EMISSORA' where parcod = 7001",
             "update par set parcnpjcpf = '11222333000181', parrua = 'AVENIDA GOIAS', "
             "parbai = 'SETOR CENTRAL', parcep = '01002-000', parierg = '110042490114' where "
             "parcod = 7002",
             "update cli set cli_ie_ent = '110042490114', climuncodent = 3550308 where "
             "cliparcod = 7002",
             "insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', "
             "'SP') on conflict do nothing",
             "update par set parmuncod = 3550308 where parcod in (7001, 7002)",
             "update emp set emp_crt = '3' where empparcod = 7001",
             "update conf set conf_nfe_uf = 'SP', conf_usa_nfe = 'S', "
             "conf_nfe_ordem_default = 0, conf_mostra_desc_itens_nfe = 'N', "
             "conf_danfe_lay = 0, conf_nfe_cof_ref_prod = '0' where confempparcod = 7001",
             "insert into gt (gtcod, gtdes, gtaliqicms, gtcfopcod, gtcst) values (7301, "
             "'NORMAL 12', 12, 5102, '000') on conflict do nothing",
             "update gt set gtcsosncod = '102', gt_perc_desconto_isencao = null where "
             "gtcod = 7301",
             "update pro set proncm = '22021000' where procod in (10, 11)",
             "update est set estgtcode = 7301, estgtcodi = 7301, estgtcodecf = 7301, "
             "estpis_cst = '01', estpis = 1.65, estcofins_cst = '01', estcofins = 7.6",
         })
        ExecutaSQL(QString::fromLatin1(sql));
}

// An own-issue invoice of the company to `parceiro` under `operacao`, billed ('FT') on
// 2024-03-03, without items (value 0); its code. `extras` sets further columns (fixed texts).
inline int NotaNFe(int empresa, int parceiro, int numero, int operacao,
                   const char *extras = nullptr)
{
    const int nfcod =
        RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                       "nfopnfcod, nfsta, nfdtemi, nfdtsai, nfhrsai, "
                                       "nftipofrete, nfvl) values (:0, :1, :2, '1', :3, 'FT', "
                                       "'2024-03-03 09:30', '2024-03-03', '10:15', 'C', 0) "
                                       "returning nfcod"),
                        VarArrayOf({empresa, parceiro, numero, operacao}))
            .AsInteger();
    if (extras)
        ExecutaSQL(QStringLiteral("update nf set ") + QString::fromUtf8(extras) +
                       QStringLiteral(" where nfcod = :0"),
                   nfcod);
    return nfcod;
}

// Line `seq` of the invoice: 2 boxes of 12 (packaging `uvecod`) at 50.00 under ICMS 00 (18%),
// PIS/COFINS 01. `extras` sets further columns of the line (fixed texts).
inline void ItemNFe(int nfcod, int seq, int procod, int uvecod, const char *extras = nullptr)
{
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                              "nfiuvemult, nfiuveun, nfiuvedes, nfiqtde, nfivlunit, nfivl, "
                              "nfivldesc, nficfopcod, nficstcod, nfibcicms, nfialiqicms, "
                              "nfivlicms, nficstpiscofinscod, nfialiqpis, nfivlpis, "
                              "nfialiqcofins, nfivlcofins, nfivlipi) values (:0, :1, :2, :3, 12, "
                              "'CX', 'CX 12', 2, 50, 100, 0, 5102, '000', 100, 18, 18, '01', "
                              "1.65, 1.65, 7.6, 7.6, 0)"),
               VarArrayOf({nfcod, seq, procod, uvecod}));
    if (extras)
        ExecutaSQL(QStringLiteral("update nfi set ") + QString::fromUtf8(extras) +
                       QStringLiteral(" where nfinfcod = :0 and nfiseq = :1"),
                   VarArrayOf({nfcod, seq}));
}

// The module's .ini: the environment's index (0 production, 1 homologation), the DANFE's
// copies and further lines.
inline void EscreveIniNFe(int ambiente, const QString &copias = QStringLiteral("0"),
                          const QString &mais = QString())
{
    const QString ini = TDMNFe::ArquivoIni();
    QFile f(ini);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ini.toStdString();
    f.write(QStringLiteral("[WebService]\nAmbiente=%1\n[DANFE]\nnum_copias=%2\n%3")
                .arg(ambiente)
                .arg(copias, mais)
                .toUtf8());
}

// A component as the tests run it: the official schemas, the test PKI's certificate (`pfx`, by
// default the one of CNPJ 12345678000195) on OpenSSL, the NFC-e's CSC, the authority's services
// at `urlServicos`; the notes' XML kept under `pastaNotas` when `salvar`.
inline void ConfiguraFisNFeTeste(TFisNFe &nfe, const QString &urlServicos,
                                 const QString &pastaNotas, bool salvar,
                                 const QString &pfx = QString())
{
    TConfiguracoesNFe &conf = nfe.Configuracoes();
    conf.Arquivos().SetPathSchemas(PastaSchemasNFeTeste());
    conf.WebServices().Params = TabelaServicosNFeTeste(urlServicos);
    conf.Arquivos().PathNFe = pastaNotas;
    conf.Arquivos().Salvar = salvar;
    conf.Geral().Salvar = false;
    conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    conf.Certificados().SetArquivoPFX(pfx.isEmpty() ? PkiTeste().Pfx : pfx);
    conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
    conf.Geral().SetIdCSC(QStringLiteral("000001"));
    conf.Geral().SetCSC(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
}

// The same against the mock at `urlMock`: its CA trusted, 5 s of time-out, the DANFE saved
// without preview; the notes' XML kept under `pastaXml`.
inline void ConfiguraFisNFeNoMock(TFisNFe &nfe, TFisNFeDANFeRL &danfe, const QString &urlMock,
                                  const QString &pastaXml, const QString &pfx = QString())
{
    ConfiguraFisNFeTeste(nfe, urlMock, pastaXml, true, pfx);
    nfe.Configuracoes().WebServices().SetTimeOut(5000);
    nfe.SSL().SetPastaCA(PkiTeste().PastaCA);
    danfe.MostraPreview = false;
    danfe.MostraStatus = false;
}

// The invoices' module on them.
inline void ConfiguraComponenteTeste(TDMNFe &dm, const QString &urlServicos,
                                     const QString &pastaNotas, bool salvar,
                                     const QString &pfx = QString())
{
    dm.EsperaDefinirTelaMs = 0;
    ConfiguraFisNFeTeste(*dm.FisNFe1, urlServicos, pastaNotas, salvar, pfx);
}

inline void ConfiguraNoMock(TDMNFe &dm, const QString &urlMock, const QString &pastaXml,
                            const QString &pfx = QString())
{
    dm.EsperaDefinirTelaMs = 0;
    ConfiguraFisNFeNoMock(*dm.FisNFe1, *dm.FisNFeDANFeRL1, urlMock, pastaXml, pfx);
}

// The sender's window with its module on the mock at `urlMock`, the notes' XML kept under
// `home`/xml.
inline std::unique_ptr<TFormEnvioNFe> TelaEnvioNoMock(const QString &urlMock, const QString &home,
                                                      const QString &pfx = QString())
{
    auto form = std::make_unique<TFormEnvioNFe>();
    ConfiguraNoMock(form->DM(), urlMock, QDir(home).filePath(QStringLiteral("xml")), pfx);
    return form;
}

// The authority on the mock (authorisation, its return, the service status) and the company's
// folders of installation, XML and PDF under `home` (inst/, xml/, pdf/).
inline void PreparaFiscoEPastas(TTaxAuthorityMock &fisco, TFiscoConsultasMock &consultas,
                                const QString &home, int empresa)
{
    consultas.Registrar(fisco);
    consultas.PollsEmProcessamento = 0;
    fisco.RegistrarServicoSoap("/ws/NFeStatusServico4",
                               PastaSchemasNFeTeste() + QStringLiteral("/consStatServ_v4.00.xsd"),
                               TTaxAuthorityMock::ServicoStatus());
    const QDir pasta(home);
    for (const char *p : {"inst", "xml", "pdf"})
        pasta.mkpath(QString::fromLatin1(p));
    ExecutaSQL(
        QStringLiteral("update conf set confdirinst = :0, conf_dir_arq_xml = :1, "
                       "conf_dir_arq_pdf = :2 where confempparcod = :3"),
        VarArrayOf({pasta.filePath(QStringLiteral("inst")), pasta.filePath(QStringLiteral("xml")),
                    pasta.filePath(QStringLiteral("pdf")) + u'/', empresa}));
}

} // namespace nfe_teste
