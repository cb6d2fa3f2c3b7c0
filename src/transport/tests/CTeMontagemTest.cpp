// The CT-e document built from the records (TServicoCTe::MontarConhecimento) and the generation
// run (TServicoCTe::Gerar): billed, built, generated, signed with the test PKI, validated against
// our schemas and the keys stored.

#include "transport/tests/CTeTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/component/FisCTe.h"
#include "invoicing/nfe/DMNFe.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestPki.h"
#include "testsupport/ValoresLidos.h"
#include "transport/cte/DMFisCTe.h"
#include "transport/cte/ServicoCTe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

using namespace fiscte;

namespace {

using cte_teste::Empresa;
using teste::Inteiro;
using teste::Texto;

const QDate Emissao = EmissaoCTeTeste;

class CTeMontagemTest : public CTeEmissaoTeste
{
};

// The ICMS as it was filled: the situation, then each group that got a CST and its values.
QString ResumoICMS(const TICMS &i)
{
    QString r = CSTIcmsToStr(i.SituacaoTributaria);
    if (i.ICMS00.CST != TCSTIcms{})
        r +=
            QStringLiteral(" ICMS00 %1/%2/%3")
                .arg(i.ICMS00.vBC.ToString(), i.ICMS00.pICMS.ToString(), i.ICMS00.vICMS.ToString());
    if (i.ICMS20.CST != TCSTIcms{})
        r += QStringLiteral(" ICMS20 %1/%2/%3/%4")
                 .arg(i.ICMS20.pRedBC.ToString(), i.ICMS20.vBC.ToString(),
                      i.ICMS20.pICMS.ToString(), i.ICMS20.vICMS.ToString());
    if (i.ICMS45.CST != TCSTIcms{})
        r += QStringLiteral(" ICMS45 ") + CSTIcmsToStr(i.ICMS45.CST);
    if (i.ICMS90.CST != TCSTIcms{})
        r += QStringLiteral(" ICMS90");
    return r;
}

} // namespace

TEST_F(CTeMontagemTest, DocumentFilledGroupByGroup)
{
    const int cte = CTeComNotas(true);
    TServicoCTe servico;
    servico.MontarConhecimento(cte);
    TConhecimentos &lista = servico.DMFisCTe().FisCTe1->Conhecimentos();
    ASSERT_EQ(lista.Count(), 1);
    const TCTe &c = lista.Items(0)->CTe();

    EXPECT_EQ(c.ide.cUF, 35);
    EXPECT_EQ(c.ide.UFEnv, QStringLiteral("SP"));
    EXPECT_EQ(c.ide.cMunEnv, 3550308);
    EXPECT_EQ(c.ide.cCT, cte);
    EXPECT_EQ(c.ide.CFOP, 5353);
    EXPECT_EQ(c.ide.natOp, QStringLiteral("FRETE"));
    EXPECT_EQ(c.ide.forPag, TforPag::fpAPagar);
    EXPECT_EQ(QStringLiteral("%1/%2/%3").arg(c.ide.mod).arg(c.ide.serie).arg(c.ide.nCT),
              QStringLiteral("57/1/9"));
    EXPECT_EQ(QStringLiteral("%1 %2 > %3 %4")
                  .arg(c.ide.cMunIni)
                  .arg(c.ide.UFIni)
                  .arg(c.ide.cMunFim)
                  .arg(c.ide.UFFim),
              QStringLiteral("3550308 SP > 3509502 SP"));
    EXPECT_EQ(c.ide.xMunFim,
              Texto(QStringLiteral("select mundes from mun where muncod = 3509502")));
    EXPECT_EQ(c.ide.dhEmi.date(), Emissao);
    EXPECT_EQ(c.ide.tpAmb, servico.DMFisCTe().FisCTe1->Configuracoes().WebServices().Ambiente());
    EXPECT_EQ(c.ide.verProc, QStringLiteral("4.0"));
    EXPECT_EQ(c.ide.modal, TModal::mdRodoviario);
    EXPECT_EQ(c.ide.retira, Tretira::rtNao);
    EXPECT_EQ(c.ide.toma03.toma, Ttoma::tmDestinatario);

    // The company issues, sends and dispatches: its registration's digits where the layout
    // asks for them, its number "123-A" as 123, its postal code as a number.
    EXPECT_EQ(c.emit.CNPJCPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(c.emit.IE, QStringLiteral("110042490114"));
    EXPECT_EQ(c.emit.enderEmit.nro, QStringLiteral("123"));
    EXPECT_EQ(c.emit.enderEmit.xCpl, QStringLiteral("SALA 2"));
    EXPECT_EQ(c.emit.enderEmit.CEP, 1001000);
    EXPECT_EQ(c.rem.IE, QStringLiteral("110.042.490.114"));
    EXPECT_EQ(c.rem.enderReme.nro, QStringLiteral("123"));
    EXPECT_EQ(c.rem.enderReme.cPais, 1058);
    EXPECT_EQ(c.exped.IE, QStringLiteral("110042490114"));
    EXPECT_EQ(c.exped.enderExped.xCpl, QStringLiteral("SALA 2"));
    // The client receives: number "0", its delivery address; a CPF without IE is exempt as the
    // receiver and, as the taker, a non-contributor that sends no registration.
    for (const TEndereco *e : {&c.dest.enderDest, &c.receb.enderReceb}) {
        EXPECT_EQ(e->nro, QStringLiteral("0"));
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(e->xLgr).arg(e->CEP).arg(e->cMun).arg(e->UF),
                  QStringLiteral("RUA DO CLIENTE 13010000 3509502 SP"));
    }
    EXPECT_EQ(c.dest.IE, QString());
    EXPECT_EQ(c.ide.indIEToma, TindIEDest::indIEDest9);
    EXPECT_EQ(c.receb.IE, QStringLiteral("ISENTO"));
    EXPECT_EQ(c.dest.fone, QStringLiteral("1932323232"));

    EXPECT_EQ(c.vPrest.vTPrest, Currency(150));
    EXPECT_EQ(c.vPrest.vRec, Currency(150));
    EXPECT_EQ(ResumoICMS(c.imp.ICMS), QStringLiteral("00 ICMS00 150/12/18"));

    // Weight: 12.35 of the first invoice + 60 of the second's items; volumes 3 + 1.
    const TInfCarga &carga = c.infCTeNorm.infCarga;
    EXPECT_EQ(carga.vCarga, Currency(2500));
    EXPECT_EQ(carga.proPred, QStringLiteral("FEIJAO"));
    ASSERT_EQ(carga.infQ.Count(), 2);
    EXPECT_EQ(carga.infQ.Items(0)->cUnid, TUnidMed::umKG);
    EXPECT_EQ(carga.infQ.Items(0)->tpMed, QStringLiteral("PESO BRUTO"));
    EXPECT_EQ(carga.infQ.Items(0)->qCarga, Currency(72.35));
    EXPECT_EQ(carga.infQ.Items(1)->cUnid, TUnidMed::umUND);
    EXPECT_EQ(carga.infQ.Items(1)->tpMed, QStringLiteral("VOLUME"));
    EXPECT_EQ(carga.infQ.Items(1)->qCarga, Currency(4));

    ASSERT_EQ(c.infCTeNorm.seg.Count(), 1);
    EXPECT_EQ(c.infCTeNorm.seg.Items(0)->respSeg, TrespSeg::rsEmitente); // 4
    EXPECT_EQ(c.infCTeNorm.rodo.RNTRC, QStringLiteral("00000000"));
    EXPECT_EQ(c.infCTeNorm.rodo.dPrev.date(), Emissao.addDays(1));
    EXPECT_EQ(c.infCTeNorm.rodo.lota, Tlota::ltNao);

    QStringList chaves;
    for (const auto &nfe : c.infCTeNorm.infDoc.infNFe)
        chaves << nfe->chave;
    EXPECT_EQ(chaves, ChavesNotas(cte));

    // The tax regime: the company's NF-e code, the normal regime while it has none.
    EXPECT_EQ(c.emit.CRT, TCRTCTe::crtRegimeNormal);
    ExecutaSQL(QStringLiteral("update emp set emp_crt = '1' where empparcod = 5001"));
    servico.MontarConhecimento(cte);
    ExecutaSQL(QStringLiteral("update emp set emp_crt = null where empparcod = 5001"));
    EXPECT_EQ(lista.Items(1)->CTe().emit.CRT, TCRTCTe::crtSimplesNacional);
}

// The rules that depend on the records, a case per row; a CT-e that cannot be built leaves no
// document in the component's list.
TEST_F(CTeMontagemTest, RulesAndRefusalsOfTheBuild)
{
    struct Caso
    {
        const char *nome;
        const char *numero;  // the company's address number
        const char *cnpjcpf; // the client's
        const char *ie;      // the client's
        const char *cst;     // ctecstcod (SQL)
        int respSeg;
        const char *nro;    // the issuer's number written
        const char *ieDest; // the receiver's IE written (the recipient's, unless a person)
        const char *icms;   // ResumoICMS
        const char *recusa; // the failure, when the CT-e cannot be built
    } casos[] = {
        {"S/N, CPF without IE, CST 41", "S/N", "12345678909", "", "41", 4, "0", "ISENTO",
         "41 ICMS45 41", nullptr},
        {"CNPJ without IE, CST 90", "123-A", "33444555000181", "", "90", 0, "123", "", "90",
         nullptr},
        {"CPF with IE, CST 20", "", "12345678909", "123456", "20", 5, "0", "123456",
         "20 ICMS20 33.33/150/12/18", nullptr},
        {"CST missing", "1", "12345678909", "", "null", 4, "", "", "",
         "Não foi possível obter a CST com o valor: "},
        {"CST not a code", "1", "12345678909", "", "99", 4, "", "", "",
         "Não foi possível obter a CST com o valor: 99"},
        {"insurance responsible unknown", "1", "12345678909", "", "0", 9, "", "", "",
         "Não foi possível obter o Responsável pelo segudo com o valor : 9"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        const int cte = CTeComNotas(true);
        ExecutaSQL(QStringLiteral("update par set par_end_numero = :0 where parcod = 5001"),
                   Variant(QString::fromLatin1(k.numero)));
        ExecutaSQL(QStringLiteral("update par set parcnpjcpf = :0, parierg = :1 where parcod = "
                                  "7302"),
                   VarArrayOf({Variant(QString::fromLatin1(k.cnpjcpf)),
                               Variant(QString::fromLatin1(k.ie))}));
        ExecutaSQL(QStringLiteral("update cte set ctecstcod = %1, cterespseguro = :0, "
                                  "ctepercredbcicms = 33.3333 where ctecod = :1")
                       .arg(QString::fromLatin1(k.cst)),
                   VarArrayOf({Variant(k.respSeg), Variant(cte)}));
        TServicoCTe servico;
        TConhecimentos &lista = servico.DMFisCTe().FisCTe1->Conhecimentos();
        if (k.recusa) {
            try {
                servico.MontarConhecimento(cte);
                ADD_FAILURE() << "built";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(k.recusa));
            }
            EXPECT_EQ(lista.Count(), 0);
            continue;
        }
        servico.MontarConhecimento(cte);
        ASSERT_EQ(lista.Count(), 1);
        const TCTe &c = lista.Items(0)->CTe();
        EXPECT_EQ(c.emit.enderEmit.nro, QString::fromLatin1(k.nro));
        EXPECT_EQ(c.exped.enderExped.nro, QString::fromLatin1(k.nro));
        EXPECT_EQ(c.receb.IE, QString::fromLatin1(k.ieDest));
        if (QByteArray(k.ieDest) != "ISENTO") {
            EXPECT_EQ(c.dest.IE, QString::fromLatin1(k.ieDest));
        }
        EXPECT_EQ(ResumoICMS(c.imp.ICMS), QString::fromLatin1(k.icms));
        EXPECT_EQ(int(c.infCTeNorm.seg.Items(0)->respSeg), k.respSeg);
    }
    ExecutaSQL(QStringLiteral("update par set parcnpjcpf = '12345678909', parierg = '' where "
                              "parcod = 7302"));
    ExecutaSQL(QStringLiteral("update par set par_end_numero = '123-A' where parcod = 5001"));

    // No data: a CT-e not billed yet, and a CT-e of another company than the service's.
    const int aberto = CTeComNotas(false);
    const int faturado = CTeComNotas(true);
    {
        TServicoCTe servico;
        EXPECT_THROW(servico.MontarConhecimento(aberto), Exception);
    }
    Sessao.CodigoEmpresa = 5002;
    TServicoCTe outraEmpresa;
    try {
        outraEmpresa.MontarConhecimento(faturado);
        ADD_FAILURE() << "built";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Não foi possível encontrar dados para o CT-e "
                                              "Código: ") +
                                   QString::number(faturado));
    }
    EXPECT_EQ(outraEmpresa.DMFisCTe().FisCTe1->Conhecimentos().Count(), 0);
}

// The taker (the recipient) states its registration indicator: a contributor with an IE (1),
// an exempt company ("ISENTO" in any case, 2), a non-contributor (9: a company without IE or a
// person without one, who sends no IE). Each generated, signed and valid against the schema; on
// an interstate route only the non-contributor carries the destination-state ICMS group.
TEST_F(CTeMontagemTest, TakerRegistrationIndicator)
{
    TInstalacaoCTe instalacao;
    ExecutaSQL(QStringLiteral("insert into mun (muncod, mundes, munufsigla) values (3304557, "
                              "'RIO DE JANEIRO', 'RJ') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("update cli set climuncodent = 3304557 where cliparcod = 7302"));
    struct Caso
    {
        const char *nome;
        const char *cnpjcpf;
        const char *ie;
        TindIEDest indicador;
        const char *ieEscrita; // the recipient's <IE>, null when none is written
    } casos[] = {
        {"company contributor", "33444555000181", "99.999.99-3", TindIEDest::indIEDest1,
         "99999993"},
        {"company exempt", "33444555000181", " Isento ", TindIEDest::indIEDest2, "ISENTO"},
        {"company without IE", "33444555000181", "", TindIEDest::indIEDest9, nullptr},
        {"person without IE", "12345678909", "", TindIEDest::indIEDest9, nullptr},
        {"person marked exempt", "12345678909", "ISENTO", TindIEDest::indIEDest9, nullptr},
        {"rural producer with IE", "12345678909", "99.999.99-3", TindIEDest::indIEDest1,
         "99999993"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        ExecutaSQL(QStringLiteral("update par set parcnpjcpf = :0, parierg = :1 where parcod = "
                                  "7302"),
                   VarArrayOf({Variant(QString::fromLatin1(k.cnpjcpf)),
                               Variant(QString::fromLatin1(k.ie))}));
        const int cte = CTeComNotas(false);
        TServicoCTe servico;
        QString erro;
        servico.OnMensagem = [&erro](const QString &texto, int tipo) {
            if (tipo == TServicoCTe::tmErro)
                erro = texto;
        };
        instalacao.Configurar(servico);
        servico.AdicionarCTe(cte);
        ASSERT_TRUE(servico.Gerar()) << erro.toStdString();
        Conhecimento &item = *servico.DMFisCTe().FisCTe1->Conhecimentos().Items(0);
        EXPECT_EQ(item.CTe().ide.indIEToma, k.indicador);
        EXPECT_NO_THROW(item.Validar()) << item.MensagemValidacaoCompleta.toStdString();
        const QString xml = item.TextoXml();
        EXPECT_TRUE(xml.contains(
            QStringLiteral("<indIEToma>%1</indIEToma>").arg(IndIEDestToStr(k.indicador))));
        const qsizetype inicio = xml.indexOf(QStringLiteral("<dest>"));
        const QString dest = xml.mid(inicio, xml.indexOf(QStringLiteral("</dest>")) - inicio);
        ASSERT_FALSE(dest.isEmpty());
        EXPECT_EQ(dest.contains(QStringLiteral("<IE>")), k.ieEscrita != nullptr)
            << dest.toStdString();
        if (k.ieEscrita) {
            EXPECT_TRUE(
                dest.contains(QStringLiteral("<IE>%1</IE>").arg(QString::fromLatin1(k.ieEscrita))))
                << dest.toStdString();
        }
        EXPECT_EQ(xml.contains(QStringLiteral("<ICMSUFFim>")),
                  k.indicador == TindIEDest::indIEDest9);
    }
    ExecutaSQL(QStringLiteral("update par set parcnpjcpf = '12345678909', parierg = '' where "
                              "parcod = 7302"));
    ExecutaSQL(QStringLiteral("update cli set climuncodent = 3509502 where cliparcod = 7302"));
}

namespace {

struct TMensagem
{
    QString texto;
    int tipo;
    bool operator==(const TMensagem &) const = default;
};

void PrintTo(const TMensagem &m, std::ostream *os)
{
    *os << m.tipo << ' ' << m.texto.toStdString();
}

} // namespace

// Three CT-e, the second failing after its document was added: the other two are billed,
// generated, signed (the signature checked by xmlsec1), validated against our schemas, saved and
// their keys stored; generating one again bills nothing and keeps its key.
TEST_F(CTeMontagemTest, GenerationOfThreeWithOneFailing)
{
    TInstalacaoCTe instalacao;
    // The first with two instalments of its 150.00; the second cannot be insured.
    const int um = CTeComNotas(false);
    const int segundo = CTeComNotas(false);
    const int terceiro = CTeComNotas(false);
    ExecutaSQL(QStringLiteral("update cte set cterespseguro = 9 where ctecod = :0"),
               Variant(segundo));
    ExecutaSQL(QStringLiteral("insert into cteplpg (cteplpgctecod, cteplpgparc, cteplpgtccod, "
                              "cteplpgv, cteplpgdtvenc) values (:0, 1, 7301, 100, '2026-04-10'), "
                              "(:0, 2, 7301, 50, '2026-05-10')"),
               Variant(um));

    TServicoCTe servico;
    QList<TMensagem> mensagens;
    servico.OnMensagem = [&](const QString &texto, int tipo) { mensagens.append({texto, tipo}); };
    instalacao.Configurar(servico);
    for (const int cte : {um, segundo, terceiro})
        servico.AdicionarCTe(cte);
    ASSERT_TRUE(servico.Gerar()) << (mensagens.isEmpty() ? std::string()
                                                         : mensagens.last().texto.toStdString());

    // Every CT-e was billed in list order; the failed one keeps its number, without a key.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(ctenum || ':' || ctesta, ' ' order by "
                                   "ctecod) from cte where ctecod in (:0, :1, :2)"),
                    VarArrayOf({Variant(um), Variant(segundo), Variant(terceiro)})),
              QStringLiteral("501:FT 502:FT 503:FT"));
    EXPECT_EQ(Texto(QStringLiteral("select cprvt || ' ' || (select string_agg(cprpgcod || '=' || "
                                   "cprpgv, ' ' order by cprpgcod) from cprpg where cprpgcprcod = "
                                   "cprcod and cprpgcprempparcod = cprempparcod) from cpr where "
                                   "cprctecod = :0"),
                    Variant(um)),
              QStringLiteral("150.00 1=100.00 2=50.00"));
    const auto chave = [](int cte) {
        return Texto(QStringLiteral("select coalesce(max(ctexmlchave), '') from ctexml where "
                                    "ctexmlctecod = :0"),
                     Variant(cte));
    };
    const QString chaveUm = chave(um);
    const QString chaveTerceiro = chave(terceiro);
    ASSERT_EQ(chaveUm.size(), 44);
    ASSERT_EQ(chaveTerceiro.size(), 44);
    EXPECT_EQ(chave(segundo), QString());

    EXPECT_EQ(
        mensagens,
        (QList<TMensagem>{
            {QStringLiteral("Problema ao Gerar CT-e:%1\r\nNão foi possível obter o "
                            "Responsável pelo segudo com o valor : 9")
                 .arg(segundo),
             TServicoCTe::tmErro},
            {QStringLiteral("Gerando..."), TServicoCTe::tmInformacao},
            {QStringLiteral("Assinando..."), TServicoCTe::tmInformacao},
            {QStringLiteral("Validando..."), TServicoCTe::tmInformacao},
            {QStringLiteral("Atualizando Chave...CTe") + chaveUm, TServicoCTe::tmInformacao},
            {QStringLiteral("Atualizando Chave...CTe") + chaveTerceiro, TServicoCTe::tmInformacao},
            {QStringLiteral("Arquivo Gerado"), TServicoCTe::tmSucesso}}));

    TConhecimentos &lista = servico.DMFisCTe().FisCTe1->Conhecimentos();
    ASSERT_EQ(lista.Count(), 2);
    for (int i = 0; i < lista.Count(); ++i) {
        Conhecimento &item = *lista.Items(i);
        SCOPED_TRACE(item.ChaveNumerica().toStdString());
        QString relatorio;
        EXPECT_TRUE(XmlSecVerifica(item.TextoXmlAssinado(), QStringLiteral("infCte"), &relatorio))
            << relatorio.toStdString();
        EXPECT_NO_THROW(item.Validar()) << item.MensagemValidacaoCompleta.toStdString();
        EXPECT_EQ(item.TextoXml().count(QStringLiteral("<infNFe>")), 2);
    }
    EXPECT_EQ(lista.Items(0)->ChaveNumerica(), chaveUm);
    EXPECT_EQ(lista.Items(1)->ChaveNumerica(), chaveTerceiro);
    // Saved under their keys, in the folder of their emission month.
    const QString mes = Emissao.toString(QStringLiteral("yyyyMM/"));
    EXPECT_EQ(instalacao.Arquivos(),
              (QStringList{mes + chaveUm + QStringLiteral("-cte.xml"),
                           mes + chaveTerceiro + QStringLiteral("-cte.xml")}));

    // Again: neither numbered nor billed a second time, the stored key kept.
    TServicoCTe outraVez;
    outraVez.OnMensagem = [](const QString &, int) {};
    instalacao.Configurar(outraVez);
    outraVez.AdicionarCTe(um);
    EXPECT_TRUE(outraVez.Gerar());
    EXPECT_EQ(Texto(QStringLiteral("select ctenum || ':' || (select count(*) from cpr where "
                                   "cprctecod = ctecod) from cte where ctecod = :0"),
                    Variant(um)),
              QStringLiteral("501:1"));
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el where elempparcod = 5001 and "
                                     "ellaycod = 73")),
              503);
    EXPECT_EQ(chave(um), chaveUm);
}

// What ends a run before any document: no CT-e listed, a CT-e whose operation has no numbering
// (nothing written, the later CT-e not billed), and a run whose only CT-e cannot be built (no
// success is reported for nothing generated).
TEST_F(CTeMontagemTest, RunRefusedBeforeTheDocuments)
{
    const int semLayout = CTeComNotas(false);
    const int depois = CTeComNotas(false);
    const int semSeguro = CTeComNotas(false);
    ExecutaSQL(QStringLiteral("update cte set cteopnfcod = 7302 where ctecod = :0"),
               Variant(semLayout));
    ExecutaSQL(QStringLiteral("update cte set cterespseguro = 9 where ctecod = :0"),
               Variant(semSeguro));
    struct Caso
    {
        const char *nome;
        QList<int> ctes;
        QString mensagem;
    } casos[] = {
        {"nothing listed", {}, QStringLiteral("Não foram informados CTe's para envio")},
        {"no numbering",
         {semLayout, depois},
         QStringLiteral("Não foi possível obter o numero e a série para esse CTe")},
        {"nothing built",
         {semSeguro},
         QStringLiteral("Problema ao Gerar CT-e:%1\r\nNão foi possível obter o Responsável pelo "
                        "segudo com o valor : 9")
             .arg(semSeguro)},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        TServicoCTe servico;
        QList<TMensagem> mensagens;
        servico.OnMensagem = [&](const QString &texto, int tipo) {
            mensagens.append({texto, tipo});
        };
        for (const int cte : k.ctes)
            servico.AdicionarCTe(cte);
        EXPECT_FALSE(servico.Gerar());
        EXPECT_EQ(mensagens, (QList<TMensagem>{{k.mensagem, TServicoCTe::tmErro}}));
    }
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(ctenum || ':' || ctesta, ' ' order by "
                                   "ctecod) from cte where ctecod in (:0, :1)"),
                    VarArrayOf({Variant(semLayout), Variant(depois)})),
              QStringLiteral("0:AA 0:AA"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cpr where cprctecod in (:0, :1)"),
                      VarArrayOf({Variant(semLayout), Variant(depois)})),
              0);

    // Without a listener the failure raises.
    TServicoCTe semOuvinte;
    EXPECT_THROW(semOuvinte.Gerar(), Exception);
}

namespace {

constexpr int BarreiraGeracao = 7313;

} // namespace

// Two stations generating one CT-e at once: one number, one receivable, one key.
TEST_F(CTeMontagemTest, TwoStationsGeneratingOneCTe)
{
    TInstalacaoCTe instalacao;
    ExecutaSQL(QStringLiteral("update el set elnfnum = 900 where elempparcod = 5001 and "
                              "ellaycod = 73"));
    const int cte = CTeComNotas(false);
    ExecutaSQL(QStringLiteral("insert into cteplpg (cteplpgctecod, cteplpgparc, cteplpgtccod, "
                              "cteplpgv, cteplpgdtvenc) values (:0, 1, 7301, 150, '2026-04-10')"),
               Variant(cte));
    const QMap<QString, QString> ambiente{
        {QStringLiteral("ORVALEK_TESTE_CTE"), QString::number(cte)},
        {QStringLiteral("ORVALEK_HOME"), QString::fromUtf8(qgetenv("ORVALEK_HOME"))}};
    const QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("CTeGeracaoEstacao.Estacao"), BarreiraGeracao, {ambiente, ambiente});
    EXPECT_EQ(resultados, (QStringList{QStringLiteral("gerado"), QStringLiteral("gerado")}));
    EXPECT_EQ(Texto(QStringLiteral("select ctenum || ':' || ctesta || ':' || (select count(*) "
                                   "from cpr where cprctecod = ctecod) || ':' || (select "
                                   "string_agg(length(ctexmlchave)::text, ',') from ctexml where "
                                   "ctexmlctecod = ctecod) from cte where ctecod = :0"),
                    Variant(cte)),
              QStringLiteral("901:FT:1:44"));
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el where elempparcod = 5001 and "
                                     "ellaycod = 73")),
              901);
}

// One station of the two-station generation test, run by it.
TEST(CTeGeracaoEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    dbvux().SetConnectionString("dbname=" + banco + " application_name=orvalek_estacao");
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    ReiniciaSessao();
    DefineEmpresaSessao(Empresa);
    Sessao.CodigoUsuario = cte_teste::Usuario;
    TServicoCTe servico;
    QString erro;
    servico.OnMensagem = [&erro](const QString &texto, int tipo) {
        if (tipo == TServicoCTe::tmErro)
            erro = texto;
    };
    if (!servico.LerConfiguracao())
        return estacoes_teste::InformaResultado(erro);
    servico.AdicionarCTe(qEnvironmentVariableIntValue("ORVALEK_TESTE_CTE"));
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraGeracao);
    estacoes_teste::InformaResultado(servico.Gerar() ? QStringLiteral("gerado") : erro);
}

// A document the schema refuses (an invoice key one digit short): the run reports the
// validation's message and fails, and no key is stored.
TEST_F(CTeMontagemTest, RefusedDocumentStoresNoKey)
{
    TInstalacaoCTe instalacao;
    const int cte = CTeComNotas(false);
    ExecutaSQL(QStringLiteral("update nfe set nfechave = left(nfechave, 43) where nfenfcod in "
                              "(select nfcod from nf where nfctecod = :0)"),
               Variant(cte));
    TServicoCTe servico;
    QList<TMensagem> mensagens;
    servico.OnMensagem = [&](const QString &texto, int tipo) { mensagens.append({texto, tipo}); };
    instalacao.Configurar(servico);
    servico.AdicionarCTe(cte);
    EXPECT_FALSE(servico.Gerar());
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_EQ(mensagens.last().tipo, TServicoCTe::tmErro);
    EXPECT_TRUE(mensagens.last().texto.startsWith(
        QStringLiteral("Falha na validação dos dados do Conhecimento")))
        << mensagens.last().texto.toStdString();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from ctexml where ctexmlctecod = :0"),
                      Variant(cte)),
              0);
    // Nor its file: nothing in the folder to send or print as if it were valid.
    EXPECT_EQ(instalacao.Arquivos(), QStringList());
    // Billed all the same: the numbering is not undone by a refused document.
    EXPECT_EQ(Texto(QStringLiteral("select ctesta from cte where ctecod = :0"), Variant(cte)),
              QStringLiteral("FT"));
}
