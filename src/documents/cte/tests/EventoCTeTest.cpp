/*
 * Checks how CT-e event XML and situation answers are read into the model. Small builders (Evento,
 * Resposta, Processado, Situacao, Protocolo) return XML fragments that nest as plain text; a test
 * puts the result in the XML field of a TRetEventoCTe or TRetConsSitCTe, calls LerXml and compares
 * the fields. The fragments share one access key, so an expected Id or key can be rebuilt from it.
 * The event model tests at the top work without XML. Where one reader is used twice, the point is
 * what the second read keeps, appends or rebuilds.
 */
#include "documents/core/FisConversao.h"
#include "documents/cte/model/CTeEvento.h"
#include "documents/cte/model/RetEventoCTe.h"

#include <gtest/gtest.h>

using namespace fiscte;

namespace {

// A 44-digit key whose first two digits, 35, are what OrgaoVemDaChaveQuandoZero expects back.
// InfCanc further down is built from this constant during static initialization, so this
// definition has to stay above it: within one file, construction follows the order of definition.
const QString Chave = QStringLiteral("35240112345678000190570010000000011000000010");

// ---- The event model ----

TEST(EventoCTeModelo, NovoEventoTemDetalheVazio)
{
    TInfEventoCollection lista;
    TInfEventoCollectionItem &item = *lista.New();
    const TInfEvento &inf = item.InfEvento;
    EXPECT_EQ(inf.nSeqEvento, 0);
    EXPECT_EQ(inf.tpEvento, TTipoEventoDFe::tevNaoMapeado);
    EXPECT_EQ(inf.detEvento.infCorrecao.Count(), 0);
    EXPECT_EQ(inf.detEvento.infGTV.Count(), 0);
    EXPECT_EQ(inf.detEvento.infEntrega.Count(), 0);
    EXPECT_TRUE(inf.detEvento.xCondUso().isEmpty());
    EXPECT_EQ(item.RetInfEvento.cStat, 0);
    // The address is compared, not the contents: New must hand out the very item the list keeps,
    // so that filling the reference fills the list.
    EXPECT_EQ(lista.GetItem(0), &item);
}

TEST(EventoCTeModelo, OrgaoVemDaChaveQuandoZero)
{
    struct Caso
    {
        int cOrgao;
        QString chave;
        int esperado;
    };
    // A cOrgao of 0 counts as not set, and only then does the key decide: 0 with Chave gives 35,
    // while 91 stays 91 although the key says 35. A key with the CTe prefix, a key of one
    // character and a null key all give 0.
    const Caso casos[] = {
        {0, Chave, 35},
        {0, QStringLiteral("CTe35240112345678000190570010000000011000000010"), 0},
        {0, QStringLiteral("4"), 0},
        {0, QString(), 0},
        {91, Chave, 91},
    };
    for (const Caso &c : casos) {
        TInfEvento inf;
        inf.cOrgao = c.cOrgao;
        inf.chCTe = c.chave;
        EXPECT_EQ(inf.GetcOrgao(), c.esperado) << c.chave.toStdString();
    }
}

TEST(EventoCTeModelo, CondicaoDeUsoEhSempreOTextoFixo)
{
    // The length and the two excerpts pin the text where a clause ends: no space follows the
    // semicolon before II or III. One space added there would make the length 573 and fail the
    // search for that clause.
    ASSERT_EQ(TextoCondicaoUsoCTe.size(), 572);
    EXPECT_TRUE(TextoCondicaoUsoCTe.contains(QStringLiteral("prestacao;II - a correcao")));
    EXPECT_TRUE(TextoCondicaoUsoCTe.contains(QStringLiteral("destinatario;III - a data")));
    for (const QString &valor : {QString(), QStringLiteral("Outro texto qualquer")}) {
        TDetEvento det;
        // The argument is not stored: a null string and another text both end as the constant.
        // NovoEventoTemDetalheVazio shows the field empty before any call, so it is the call
        // itself that fills it.
        det.SetxCondUso(valor);
        EXPECT_EQ(det.xCondUso(), TextoCondicaoUsoCTe);
    }
}

TEST(EventoCTeModelo, DescricaoECodigoDoTipo)
{
    struct Caso
    {
        TTipoEventoDFe tipo;
        const char *descricao;
    };
    // Texts are compared whole, so letter case counts and there are no accents. An empty string
    // means that GetDescEvento has no text for the type, as the last five rows require.
    const Caso casos[] = {
        {TTipoEventoDFe::tevCancelamento, "Cancelamento"},
        {TTipoEventoDFe::tevCCe, "Carta de Correcao"},
        {TTipoEventoDFe::tevManifDestDesconhecimento, "Resultonhecimento da Operacao"},
        {TTipoEventoDFe::tevAutCteComplementar, "Autorizado CTe Complemetnar"},
        {TTipoEventoDFe::tevMDFeCancelado2, "MDF-e Cancelado"},
        {TTipoEventoDFe::tevCTeAutorizado, "CT-e Autorizado"},
        {TTipoEventoDFe::tevCancVinculoPgto, "Cancelamento da vinculacao do pagamento"},
        {TTipoEventoDFe::tevEncerramento, "Encerramento"},
        // Later members that reuse a listed code, and types outside the table.
        {TTipoEventoDFe::tevCancelamentoPorSubstituicao, ""},
        {TTipoEventoDFe::tevAutorizadoSubstituicao, ""},
        {TTipoEventoDFe::tevLiberacaoPrazoCancelado, ""},
        {TTipoEventoDFe::tevNaoMapeado, ""},
        {TTipoEventoDFe::tevCancGenerico, ""},
    };
    for (const Caso &c : casos) {
        TInfEvento inf;
        inf.tpEvento = c.tipo;
        EXPECT_EQ(inf.GetDescEvento(), QString::fromLatin1(c.descricao))
            << ConverteTipoEventoParaLiteral(c.tipo).toStdString();
    }
    TInfEvento inf;
    inf.tpEvento = TTipoEventoDFe::tevComprEntrega;
    // The result is the numeric code as a string, the form that tpEvento has in the XML; the
    // delivery receipt case of GruposDoDetalhe uses the same 110180.
    EXPECT_EQ(inf.GetTipoEvento(), QStringLiteral("110180"));
}

// ---- The event answer ----

QString Evento(const QString &elemento, const QString &tipo, const QString &grupo)
{
    // Marker 5 is the Id: ID, the type, the key and 001, so 2 + 6 + 44 + 3 = 55 characters for
    // type 110111. It appears twice because the signature's Reference points at the Id of
    // infEvento. All values go into one arg call, which replaces the markers in a single pass;
    // with chained calls, marker-like text inside grupo would be replaced too.
    return QStringLiteral("<%1 versao=\"4.00\"><infEvento Id=\"%5\"><cOrgao>35</cOrgao>"
                          "<tpAmb>2</tpAmb><CNPJ>12345678000190</CNPJ><chCTe>%3</chCTe>"
                          "<dhEvento>2024-01-15T10:20:30-03:00</dhEvento><tpEvento>%2</tpEvento>"
                          "<nSeqEvento>1</nSeqEvento><detEvento versaoEvento=\"4.00\">%4"
                          "</detEvento></infEvento><Signature><SignedInfo><Reference "
                          "URI=\"#%5\"><DigestValue>abc=</DigestValue></Reference>"
                          "</SignedInfo><SignatureValue>xyz=</SignatureValue></Signature></%1>")
        .arg(elemento, tipo, Chave, grupo,
             QStringLiteral("ID") + tipo + Chave + QStringLiteral("001"));
}

QString Resposta(int cStat, const QString &xMotivo, const QString &nProt)
{
    // nProt serves twice, as the protocol and as the tail of the Id, so nProt 1 gives the Id ID1.
    // The type is fixed at 110111 whatever event the answer is paired with, so tests of other
    // types have to look at InfEvento and not at the answer's type.
    return QStringLiteral("<infEvento Id=\"ID%3\"><tpAmb>2</tpAmb><verAplic>SP-4.00</verAplic>"
                          "<cOrgao>35</cOrgao><cStat>%1</cStat><xMotivo>%2</xMotivo>"
                          "<chCTe>%4</chCTe><tpEvento>110111</tpEvento><xEvento>Cancelamento"
                          "</xEvento><nSeqEvento>1</nSeqEvento><CNPJDest>99</CNPJDest>"
                          "<emailDest>a@b</emailDest><dhRegEvento>2024-01-15T10:21:00-03:00"
                          "</dhRegEvento><nProt>%3</nProt></infEvento>")
        .arg(QString::number(cStat), xMotivo, nProt, Chave);
}

QString Processado(const QString &evento, const QString &respostas)
{
    // Either part may be empty, with different results: without answers the document still reads
    // as a success, which GruposDoDetalhe relies on, while without an event LerXml has to return
    // false.
    return QStringLiteral("<procEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                          "versao=\"4.00\">%1<retEventoCTe versao=\"4.00\">%2</retEventoCTe>"
                          "</procEventoCTe>")
        .arg(evento, respostas);
}

const QString GrupoCancelamento =
    QStringLiteral("<evCancCTe><descEvento>Cancelamento</descEvento><nProt>135240000000001</nProt>"
                   "<xJust>Erro na emissao do documento</xJust></evCancCTe>");

TEST(RetEventoCTe, DuasRespostasEStatusDaUltima)
{
    TRetEventoCTe ret;
    ret.XML = QStringLiteral("<retEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                             "versao=\"4.00\">") +
              Resposta(135, QStringLiteral("Evento registrado"), QStringLiteral("1")) +
              Resposta(573, QStringLiteral("Duplicidade de evento"), QStringLiteral("2")) +
              QStringLiteral("</retEventoCTe>");
    ASSERT_TRUE(ret.LerXml());
    ASSERT_EQ(ret.retEvento.Count(), 2);
    // With two answers, the object's own status and reason are those of the last one, 573 here,
    // while each item keeps its own: the first still has 135.
    EXPECT_EQ(ret.cStat, 573);
    EXPECT_EQ(ret.xMotivo, QStringLiteral("Duplicidade de evento"));
    EXPECT_EQ(ret.tpAmb, TFisTipoAmbiente::taHomologacao);
    // This reference points into the list, so it is used only before the second read below, which
    // adds items to that list.
    const TRetInfEvento &r = ret.retEvento.GetItem(0)->RetInfEvento;
    EXPECT_EQ(r.cStat, 135);
    EXPECT_EQ(r.Id, QStringLiteral("ID1"));
    EXPECT_EQ(r.chCTe, Chave);
    EXPECT_EQ(r.tpEvento, TTipoEventoDFe::tevCancelamento);
    EXPECT_EQ(r.CNPJDest, QStringLiteral("99"));
    // The XML does carry an emailDest, yet the field is expected to stay empty, while its
    // neighbour CNPJDest is read.
    EXPECT_TRUE(r.emailDest.isEmpty());
    EXPECT_EQ(r.dhRegEvento.date(), QDate(2024, 1, 15));
    // Each item keeps its own piece of the XML, starting at its infEvento tag and not at the root
    // of the answer.
    EXPECT_TRUE(r.XML.startsWith(QStringLiteral("<infEvento")));
    EXPECT_TRUE(r.XML.contains(QStringLiteral("<nProt>1</nProt>")));
    EXPECT_EQ(ret.retEvento.GetItem(1)->RetInfEvento.nProt, QStringLiteral("2"));

    // One object serves one answer: a second read appends.
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.retEvento.Count(), 4);
}

TEST(RetEventoCTe, CancelamentoProcessadoComEventoCTeOuEvento)
{
    // The event element may bear either name, and both turns must give the same fields. The trace
    // adds the name to a failure message, which would otherwise not tell the turns apart.
    for (const QString &elemento : {QStringLiteral("eventoCTe"), QStringLiteral("evento")}) {
        SCOPED_TRACE(elemento.toStdString());
        TRetEventoCTe ret;
        ret.XML = Processado(
            Evento(elemento, QStringLiteral("110111"), GrupoCancelamento),
            Resposta(135, QStringLiteral("Evento registrado"), QStringLiteral("135240000000002")));
        ASSERT_TRUE(ret.LerXml());
        EXPECT_EQ(ret.versao, QStringLiteral("4.00"));
        const TInfEvento &inf = ret.InfEvento;
        EXPECT_EQ(inf.Id, QStringLiteral("ID110111") + Chave + QStringLiteral("001"));
        EXPECT_EQ(inf.tpEvento, TTipoEventoDFe::tevCancelamento);
        EXPECT_EQ(inf.cOrgao, 35);
        EXPECT_EQ(inf.CNPJ, QStringLiteral("12345678000190"));
        EXPECT_EQ(inf.nSeqEvento, 1);
        EXPECT_EQ(inf.versaoEvento, QStringLiteral("4.00"));
        EXPECT_EQ(inf.dhEvento.date(), QDate(2024, 1, 15));
        const TDetEvento &d = inf.detEvento;
        EXPECT_EQ(d.descEvento, QStringLiteral("Cancelamento"));
        // The event and its answer both have an nProt. The one ending in 1 belongs to the detail,
        // and the one ending in 2 to the answer item checked below, so a reader that mixed them up
        // would fail here or there.
        EXPECT_EQ(d.nProt, QStringLiteral("135240000000001"));
        EXPECT_EQ(d.xJust, QStringLiteral("Erro na emissao do documento"));
        // Fields that belong to other event types, and the three lists, must keep their initial
        // values when a cancellation is read.
        EXPECT_TRUE(d.xObs.isEmpty() && d.UF.isEmpty() && d.CNPJCPF.isEmpty() && d.nDoc.isEmpty() &&
                    d.nProtCE.isEmpty() && d.MDFe.chMDFe.isEmpty());
        EXPECT_EQ(d.vICMS, Currency(0));
        EXPECT_EQ(d.pgto.nPag, 0);
        EXPECT_EQ(d.infCorrecao.Count() + d.infGTV.Count() + d.infEntrega.Count(), 0);
        EXPECT_EQ(ret.signature.DigestValue, QStringLiteral("abc="));
        EXPECT_EQ(ret.signature.SignatureValue, QStringLiteral("xyz="));
        ASSERT_EQ(ret.retEvento.Count(), 1);
        EXPECT_EQ(ret.retEvento.GetItem(0)->RetInfEvento.nProt, QStringLiteral("135240000000002"));
        EXPECT_EQ(ret.cStat, 135);
    }
}

TEST(RetEventoCTe, GruposDoDetalhe)
{
    struct Caso
    {
        const char *nome;
        QString tipo;
        QString grupo;
        // The function returns void because ASSERT_EQ leaves the function it stands in with a
        // plain return. A failed ASSERT therefore ends only the check of its own case, and the
        // loop goes on with the next one.
        std::function<void(const TDetEvento &)> confere;
    };
    const Caso casos[] = {
        {"EPEC com toma4", QStringLiteral("110113"),
         QStringLiteral("<evEPECCTe><xJust>Sem comunicacao</xJust><vICMS>10.50</vICMS>"
                        "<vICMSST>1.25</vICMSST><vTPrest>100.00</vTPrest><vCarga>5000.00</vCarga>"
                        "<toma4><toma>4</toma><UF>PR</UF><CPF>12345678909</CPF><IE>ISENTO</IE>"
                        "</toma4><modal>01</modal><UFIni>SP</UFIni><UFFim>PR</UFFim>"
                        "<dhEmi>2024-01-14T08:00:00-03:00</dhEmi></evEPECCTe>"),
         [](const TDetEvento &d) {
             // Code 4 inside toma4 maps to tmOutros. The CPF lands in CNPJCPF, the one field for
             // either kind of number; the toma04 case below fills the same field from a CNPJ.
             EXPECT_EQ(d.toma, Ttoma::tmOutros);
             EXPECT_EQ(d.UF, QStringLiteral("PR"));
             EXPECT_EQ(d.CNPJCPF, QStringLiteral("12345678909"));
             EXPECT_EQ(d.IE, QStringLiteral("ISENTO"));
             EXPECT_EQ(d.vICMS, Currency(10.5));
             EXPECT_EQ(d.vICMSST, Currency(1.25));
             EXPECT_EQ(d.vCarga, Currency(5000));
             EXPECT_EQ(d.modal, TModal::mdRodoviario);
             EXPECT_EQ(d.UFFim, QStringLiteral("PR"));
             EXPECT_EQ(d.dhEmi.date(), QDate(2024, 1, 14));
         }},
        {"registro multimodal", QStringLiteral("110160"),
         QStringLiteral("<evRegMultimodal><descEvento>Registro Multimodal</descEvento>"
                        "<xRegistro>Carga transferida no porto</xRegistro><nDoc>OTM-7</nDoc>"
                        "</evRegMultimodal>"),
         [](const TDetEvento &d) {
             EXPECT_EQ(d.xRegistro, QStringLiteral("Carga transferida no porto"));
             EXPECT_EQ(d.nDoc, QStringLiteral("OTM-7"));
         }},
        {"EPEC do leiaute 2.00 com toma04", QStringLiteral("110113"),
         QStringLiteral("<evEPECCTe><toma04><toma>1</toma><UF>MG</UF><CNPJ>11222333000181</CNPJ>"
                        "</toma04></evEPECCTe>"),
         [](const TDetEvento &d) {
             // The taker's group is also accepted under the name toma04, where code 1 gives
             // tmExpedidor. This case has no amounts, states of the route or dates, so it also
             // shows that a group with elements left out still reads.
             EXPECT_EQ(d.toma, Ttoma::tmExpedidor);
             EXPECT_EQ(d.UF, QStringLiteral("MG"));
             EXPECT_EQ(d.CNPJCPF, QStringLiteral("11222333000181"));
         }},
        {"xOBS antes de xObs", QStringLiteral("610110"),
         QStringLiteral("<evPrestDesacordo><xObs>minusculo</xObs><xOBS>maiusculo</xOBS>"
                        "</evPrestDesacordo>"),
         [](const TDetEvento &d) { EXPECT_EQ(d.xObs, QStringLiteral("maiusculo")); }},
        {"so xObs", QStringLiteral("610110"),
         QStringLiteral("<evPrestDesacordo><xObs>minusculo</xObs></evPrestDesacordo>"),
         [](const TDetEvento &d) { EXPECT_EQ(d.xObs, QStringLiteral("minusculo")); }},
        {"vinculo de pagamento", QStringLiteral("110300"),
         QStringLiteral("<evVincPgto><nProt>1</nProt><pgto nPag=\"3\" idTransacao=\"TX-9\">"
                        "<tpMeioPgto>01</tpMeioPgto><CNPJReceb>11222333000181</CNPJReceb>"
                        "<CNPJBasePSP>11222333</CNPJBasePSP></pgto></evVincPgto>"),
         [](const TDetEvento &d) {
             // nPag and idTransacao are attributes of pgto, while tpMeioPgto and CNPJBasePSP are
             // child elements, so both ways of reading are covered.
             EXPECT_EQ(d.pgto.nPag, 3);
             EXPECT_EQ(d.pgto.idTransacao, QStringLiteral("TX-9"));
             EXPECT_EQ(d.pgto.tpMeioPgto, QStringLiteral("01"));
             EXPECT_EQ(d.pgto.CNPJBasePSP, QStringLiteral("11222333"));
         }},
        {"carta de correcao", QStringLiteral("110110"),
         QStringLiteral("<evCCeCTe><infCorrecao><grupoAlterado>ide</grupoAlterado>"
                        "<campoAlterado>cfop</campoAlterado><valorAlterado>6353</valorAlterado>"
                        "</infCorrecao><infCorrecao><grupoAlterado>compl</grupoAlterado>"
                        "<campoAlterado>xObs</campoAlterado><valorAlterado>x</valorAlterado>"
                        "<nroItemAlterado>2</nroItemAlterado></infCorrecao></evCCeCTe>"),
         [](const TDetEvento &d) {
             // The count is asserted before GetItem, so that a short list ends the case here and
             // not at an item that does not exist. Only the second correction has a
             // nroItemAlterado in the XML.
             ASSERT_EQ(d.infCorrecao.Count(), 2);
             EXPECT_EQ(d.infCorrecao.GetItem(0)->valorAlterado, QStringLiteral("6353"));
             EXPECT_EQ(d.infCorrecao.GetItem(1)->nroItemAlterado, 2);
         }},
        {"GTV", QStringLiteral("110170"),
         QStringLiteral("<evGTV><infGTV><nDoc>77</nDoc><id>A1</id><serie>1</serie>"
                        "<dEmi>2024-01-10</dEmi><nDV>5</nDV><qCarga>12.3456</qCarga>"
                        "<infEspecie><tpEspecie>2</tpEspecie><vEspecie>150.00</vEspecie>"
                        "</infEspecie><infEspecie><tpEspecie>9</tpEspecie></infEspecie>"
                        "<rem><CNPJ>11222333000181</CNPJ><UF>SP</UF><xNome>Banco</xNome></rem>"
                        "<dest><CPF>12345678909</CPF></dest><placa>ABC1D23</placa></infGTV>"
                        "</evGTV>"),
         [](const TDetEvento &d) {
             ASSERT_EQ(d.infGTV.Count(), 1);
             const TInfGTVCollectionItem &g = *d.infGTV.GetItem(0);
             EXPECT_EQ(g.nDoc, QStringLiteral("77"));
             EXPECT_EQ(g.dEmi.date(), QDate(2024, 1, 10));
             EXPECT_EQ(g.qCarga, Currency(12.3456));
             // The second infEspecie has no value, only a type, and must still count as an item.
             ASSERT_EQ(g.infEspecie.Count(), 2);
             EXPECT_EQ(g.infEspecie.GetItem(0)->tpEspecie, TtpEspecie::esCheque);
             EXPECT_EQ(g.infEspecie.GetItem(0)->vEspecie, Currency(150));
             // Code 9 is expected to come back as esCedula, while code 2 in the first item gives
             // esCheque.
             EXPECT_EQ(g.infEspecie.GetItem(1)->tpEspecie, TtpEspecie::esCedula);
             EXPECT_EQ(g.rem.xNome, QStringLiteral("Banco"));
             EXPECT_EQ(g.dest.CNPJCPF, QStringLiteral("12345678909"));
             EXPECT_EQ(g.placa, QStringLiteral("ABC1D23"));
         }},
        {"comprovante de entrega", QStringLiteral("110180"),
         QStringLiteral("<evCECTe><nProt>1</nProt><dhEntrega>2024-01-16T09:00:00-03:00"
                        "</dhEntrega><nDoc>RG1</nDoc><xNome>Fulano</xNome>"
                        "<latitude>-23.550520</latitude><longitude>-46.633308</longitude>"
                        "<hashEntrega>h=</hashEntrega><infEntrega><chNFe>1</chNFe></infEntrega>"
                        "<infEntrega><chNFe>2</chNFe></infEntrega></evCECTe>"),
         [](const TDetEvento &d) {
             // The coordinates are doubles and not Currency, so they are compared with the
             // tolerance of 4 ULPs that EXPECT_DOUBLE_EQ allows. The trailing zero of -23.550520
             // makes no difference.
             EXPECT_DOUBLE_EQ(d.latitude, -23.55052);
             EXPECT_DOUBLE_EQ(d.longitude, -46.633308);
             ASSERT_EQ(d.infEntrega.Count(), 2);
             EXPECT_EQ(d.infEntrega.GetItem(1)->chNFe, QStringLiteral("2"));
             EXPECT_EQ(d.dhEntrega.date(), QDate(2024, 1, 16));
         }},
        {"insucesso na entrega", QStringLiteral("110190"),
         QStringLiteral("<evIECTe><nTentativa>2</nTentativa><tpMotivo>4</tpMotivo>"
                        "<xJustMotivo>Portao fechado</xJustMotivo></evIECTe>"),
         [](const TDetEvento &d) {
             EXPECT_EQ(d.nTentativa, 2);
             EXPECT_EQ(d.tpMotivo, TtpMotivo::tpMotivo4);
             EXPECT_EQ(d.xJustMotivo, QStringLiteral("Portao fechado"));
         }},
        {"MDF-e autorizado do fisco", QStringLiteral("310610"),
         QStringLiteral("<evCTeAutorizadoMDFe><MDFe><chMDFe>M1</chMDFe><modal>02</modal>"
                        "<nProt>9</nProt></MDFe><emit><CNPJ>1</CNPJ><IE>2</IE><UF>RJ</UF>"
                        "<xNome>Transp</xNome></emit></evCTeAutorizadoMDFe>"),
         [](const TDetEvento &d) {
             EXPECT_EQ(d.MDFe.chMDFe, QStringLiteral("M1"));
             // This is the modal inside the MDFe group, a field apart from the detail's own modal
             // that the EPEC case checks. Code 02 gives mdAereo, as 01 gives mdRodoviario there.
             EXPECT_EQ(d.MDFe.modal, TModal::mdAereo);
             EXPECT_EQ(d.emit.UF, QStringLiteral("RJ"));
         }},
        {"grupo de outro tipo nao e lido", QStringLiteral("110111"),
         QStringLiteral("<evEPECCTe><xJust>nao</xJust></evEPECCTe>"),
         [](const TDetEvento &d) { EXPECT_TRUE(d.xJust.isEmpty()); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TRetEventoCTe ret;
        // The answers stay empty because only the detail is under test. The event type decides
        // which group is read: the last case has type 110111 with an evEPECCTe group, so xJust
        // stays empty although LerXml returns true.
        ret.XML = Processado(Evento(QStringLiteral("eventoCTe"), c.tipo, c.grupo), QString());
        ASSERT_TRUE(ret.LerXml());
        c.confere(ret.InfEvento.detEvento);
    }
}

TEST(RetEventoCTe, RaizesSemLeituraEFalhas)
{
    struct Caso
    {
        const char *nome;
        QString xml;
        bool resultado;
    };
    // A foreign root is no error: LerXml returns true and fills nothing, even with an infEvento
    // inside. The other four rows must return false. The DOCTYPE row is well formed and declares
    // the entity it uses, so its refusal does not come from a syntax error.
    const Caso casos[] = {
        {"outra raiz",
         QStringLiteral("<retConsSitCTe><cStat>100</cStat>") +
             Resposta(135, QStringLiteral("x"), QStringLiteral("1")) +
             QStringLiteral("</retConsSitCTe>"),
         true},
        {"vazio", QString(), false},
        {"malformado", QStringLiteral("<retEventoCTe><infEvento>"), false},
        {"processado sem evento", Processado(QString(), Resposta(135, {}, {})), false},
        {"DOCTYPE",
         QStringLiteral("<!DOCTYPE retEventoCTe [<!ENTITY e \"x\">]><retEventoCTe>") +
             Resposta(135, QStringLiteral("&e;"), QStringLiteral("1")) +
             QStringLiteral("</retEventoCTe>"),
         false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TRetEventoCTe ret;
        ret.XML = c.xml;
        EXPECT_EQ(ret.LerXml(), c.resultado);
        // These checks hold for true and false alike. The row without an event does contain an
        // answer with status 135, yet neither the list nor cStat may show any of it.
        EXPECT_EQ(ret.retEvento.Count(), 0);
        EXPECT_EQ(ret.cStat, 0);
        EXPECT_TRUE(ret.InfEvento.chCTe.isEmpty());
    }

    // A bare event fills the event and its signature.
    TRetEventoCTe ret;
    ret.XML = Evento(QStringLiteral("eventoCTe"), QStringLiteral("110111"), GrupoCancelamento);
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.InfEvento.chCTe, Chave);
    EXPECT_EQ(ret.InfEvento.detEvento.xJust, QStringLiteral("Erro na emissao do documento"));
    EXPECT_EQ(ret.signature.DigestValue, QStringLiteral("abc="));
    EXPECT_EQ(ret.retEvento.Count(), 0);
}

// ---- The situation answer ----

QString Situacao(int cStat, const QString &conteudo)
{
    // Marker 1 occurs twice and one value fills both places, so 217 also gives the reason Motivo
    // 217. The root's tpAmb is fixed at 2, while Protocolo takes its own, which lets a test make
    // the two differ.
    return QStringLiteral("<retConsSitCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                          "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-4</verAplic>"
                          "<cStat>%1</cStat><xMotivo>Motivo %1</xMotivo><cUF>35</cUF>%2"
                          "</retConsSitCTe>")
        .arg(QString::number(cStat), conteudo);
}

QString Protocolo(const QString &tpAmb, const QString &nProt)
{
    // The protocol's status is fixed at 100 whatever the surrounding answer says, so a 217 seen by
    // a test can come only from Situacao.
    return QStringLiteral("<protCTe versao=\"4.00\"><infProt Id=\"CTe%3\"><tpAmb>%1</tpAmb>"
                          "<verAplic>SP-4</verAplic><chCTe>%3</chCTe><dhRecbto>"
                          "2024-01-15T10:00:00-03:00</dhRecbto><nProt>%2</nProt><digVal>d=</digVal>"
                          "<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>"
                          "<infFisco><cMsg>7</cMsg><xMsg>Aviso</xMsg></infFisco></infProt>"
                          "</protCTe>")
        .arg(tpAmb, nProt, Chave);
}

// Status 101 and a protocol ending in 9 tell this group from the output of Protocolo. Its dhRecbto
// has no time zone offset, and the answer must read all the same.
const QString InfCanc =
    QStringLiteral(
        "<infCanc><tpAmb>2</tpAmb><verAplic>SP-3</verAplic><cStat>101</cStat><xMotivo>Cancelado"
        "</xMotivo><cUF>35</cUF><chCTe>%1</chCTe><dhRecbto>2024-01-16T11:00:00</dhRecbto>"
        "<nProt>135240000000009</nProt></infCanc>")
        .arg(Chave);

TEST(RetConsSitCTe, ProtocoloECancelamento)
{
    TRetConsSitCTe ret(QStringLiteral("4.00"));
    EXPECT_EQ(ret.protCTe.tagProc, QStringLiteral("cteProc"));
    EXPECT_EQ(ret.protCTe.tagDFe, QStringLiteral("CTe"));
    EXPECT_EQ(ret.protCTe.xmlns, QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/cte\""));
    // The event list is null until the first read, so code that touches it earlier needs a null
    // check. After the read below it exists even though the answer has no events, with a count of
    // 0.
    EXPECT_EQ(ret.procEventoCTe, nullptr);

    ret.XML = Situacao(100, Protocolo(QStringLiteral("2"), QStringLiteral("135240000000001")));
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.versao, QStringLiteral("4.00"));
    EXPECT_EQ(ret.cUF, 35);
    EXPECT_EQ(ret.protCTe.nProt, QStringLiteral("135240000000001"));
    EXPECT_EQ(ret.protCTe.chDFe, Chave);
    EXPECT_EQ(ret.protCTe.digVal, QStringLiteral("d="));
    EXPECT_EQ(ret.protCTe.cMsg, 7);
    EXPECT_EQ(ret.protCTe.xMsg, QStringLiteral("Aviso"));
    EXPECT_EQ(ret.protCTe.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_TRUE(ret.XMLprotCTe.startsWith(QStringLiteral("<protCTe")));
    EXPECT_EQ(ret.retCancCTe.cStat, 0);
    ASSERT_NE(ret.procEventoCTe, nullptr);
    EXPECT_EQ(ret.procEventoCTe->Count(), 0);

    // The cancellation of the old layouts, as a child of the root or inside retCancCTe.
    for (const QString &canc : {InfCanc, QStringLiteral("<retCancCTe versao=\"3.00\">") + InfCanc +
                                             QStringLiteral("</retCancCTe>")}) {
        // Each turn gets a new reader because retCancCTe can keep values from an earlier read, as
        // the end of this test shows; a reused one could pass on what the first form left behind.
        TRetConsSitCTe sit(QStringLiteral("3.00"));
        sit.XML = Situacao(101, Protocolo(QStringLiteral("1"), QStringLiteral("1")) + canc);
        ASSERT_TRUE(sit.LerXml());
        EXPECT_EQ(sit.retCancCTe.cStat, 101);
        EXPECT_EQ(sit.retCancCTe.nProt, QStringLiteral("135240000000009"));
        EXPECT_EQ(sit.retCancCTe.chCTe, Chave);
        // The root says 2 and the protocol says 1, so taProducao proves that the value was taken
        // from the protocol.
        EXPECT_EQ(sit.protCTe.tpAmb, TFisTipoAmbiente::taProducao);
    }

    // A status without protocol leaves the earlier protocol and resets the cancellation status.
    TRetConsSitCTe sit(QStringLiteral("3.00"));
    sit.XML = Situacao(101, Protocolo(QStringLiteral("1"), QStringLiteral("1")) + InfCanc);
    ASSERT_TRUE(sit.LerXml());
    // The same object is read again on purpose. This message does contain a protocol, number 2,
    // and a cancellation with status 101, but under status 217 the number stays 1 from the first
    // read and the cancellation status becomes 0. A caller has to look at cStat first, since
    // fields left from an earlier read look valid.
    sit.XML = Situacao(217, Protocolo(QStringLiteral("2"), QStringLiteral("2")) + InfCanc);
    ASSERT_TRUE(sit.LerXml());
    EXPECT_EQ(sit.cStat, 217);
    EXPECT_EQ(sit.protCTe.nProt, QStringLiteral("1"));
    EXPECT_EQ(sit.retCancCTe.cStat, 0);
    EXPECT_EQ(sit.retCancCTe.nProt, QStringLiteral("135240000000009"));
}

TEST(RetConsSitCTe, EventosRefeitosACadaLeitura)
{
    // The answer protocols A and B show which answer belongs to which event. The two events also
    // differ in element name and type, so a mix-up between neighbours is noticed.
    const QString eventos =
        Processado(Evento(QStringLiteral("eventoCTe"), QStringLiteral("110111"), GrupoCancelamento),
                   Resposta(135, QStringLiteral("Evento registrado"), QStringLiteral("A"))) +
        Processado(Evento(QStringLiteral("evento"), QStringLiteral("110300"),
                          QStringLiteral("<evVincPgto><pgto nPag=\"2\"/></evVincPgto>")),
                   Resposta(135, QStringLiteral("Evento registrado"), QStringLiteral("B")));
    TRetConsSitCTe ret(QStringLiteral("4.00"));
    // Status 217 carries no protocol: the events are read all the same.
    ret.XML = Situacao(217, eventos);
    ASSERT_TRUE(ret.LerXml());
    ASSERT_EQ(ret.procEventoCTe->Count(), 2);
    // Both references point into the list that the second read below rebuilds, so they may be used
    // only before it.
    const TRetEventoCTe &primeiro = ret.procEventoCTe->GetItem(0)->RetEventoCTe;
    const TRetEventoCTe &segundo = ret.procEventoCTe->GetItem(1)->RetEventoCTe;
    EXPECT_EQ(primeiro.XML, primeiro.XMLEvento);
    EXPECT_TRUE(primeiro.XML.startsWith(QStringLiteral("<procEventoCTe")));
    EXPECT_TRUE(primeiro.XML.contains(QStringLiteral("<nProt>A</nProt>")));
    EXPECT_FALSE(primeiro.XML.contains(QStringLiteral("<nProt>B</nProt>")));
    EXPECT_EQ(primeiro.InfEvento.tpEvento, TTipoEventoDFe::tevCancelamento);
    EXPECT_EQ(primeiro.retEvento.GetItem(0)->RetInfEvento.nProt, QStringLiteral("A"));
    EXPECT_EQ(segundo.InfEvento.detEvento.pgto.nPag, 2);
    EXPECT_EQ(segundo.retEvento.GetItem(0)->RetInfEvento.nProt, QStringLiteral("B"));
    EXPECT_TRUE(ret.protCTe.nProt.isEmpty());

    ret.XML = Situacao(100, Protocolo(QStringLiteral("2"), QStringLiteral("1")));
    ASSERT_TRUE(ret.LerXml());
    // Two events, then an answer with none, leave 0 and not 2. This is the opposite of retEvento
    // in TRetEventoCTe, which grows with each read.
    EXPECT_EQ(ret.procEventoCTe->Count(), 0);
}

TEST(RetConsSitCTe, RespostasRecusadas)
{
    struct Caso
    {
        const char *nome;
        QString xml;
    };
    // Each row has to fail as a whole. Environment 3 in the protocol is refused although the root
    // has 2 and the status is 100. The DOCTYPE row defines its entity and is otherwise complete,
    // so it does not fail for bad syntax.
    const Caso casos[] = {
        {"vazio", QString()},
        {"ambiente 3 no protocolo",
         Situacao(100, Protocolo(QStringLiteral("3"), QStringLiteral("1")))},
        {"DOCTYPE", QStringLiteral("<!DOCTYPE retConsSitCTe [<!ENTITY e \"1\">]>") +
                        Situacao(100, Protocolo(QStringLiteral("2"), QStringLiteral("&e;")))},
        {"malformado", QStringLiteral("<retConsSitCTe><cStat>100</cStat>")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TRetConsSitCTe ret(QStringLiteral("4.00"));
        ret.XML = c.xml;
        EXPECT_FALSE(ret.LerXml());
        // Two of the rows do carry a protocol number, and after the refusal it must not be found
        // in the object.
        EXPECT_TRUE(ret.protCTe.nProt.isEmpty());
    }
}

} // namespace
