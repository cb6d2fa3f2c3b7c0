// The eventoCTe message of TEventoCTe: exact texts, the Id by layout, the author, every detail
// group and the alerts.

#include "documents/core/FisDFeUtil.h"
#include "documents/cte/model/CTeEventoCTe.h"
#include "documents/cte/tests/EventoCTeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace fiscte;

namespace {

// Gives the same 44-character key for the same arguments, so a test can call it again for its
// expected text instead of keeping a copy. The 57 in the call is the CT-e model; the delivered
// notes further down use 55, the NF-e model.
QString Chave(const QString &cnpj = QStringLiteral("12345678000195"), int tipoEmissao = 1)
{
    return MontarChaveAcesso(35, cnpj, 1, QDateTime(QDate(2025, 3, 1), QTime(10, 0)), 7,
                             tipoEmissao, 12345678, 57);
}

// Appends one event to the message and returns a reference into that item, which lives inside w,
// so callers keep changing the event after the call and before GerarXml. Versao belongs to the
// whole message: each call sets it again for the events already added. The detail is left
// untouched, so a test fills just what its group needs.
TInfEvento &NovoEvento(TEventoCTe &w, const QString &codigo, const QString &versao)
{
    w.Versao = versao;
    TInfEvento &inf = w.Evento->New()->InfEvento;
    inf.tpAmb = TFisTipoAmbiente::taHomologacao;
    // The punctuation is meant to be dropped on writing: the exact text of the cancellation
    // expects 12345678000195.
    inf.CNPJ = QStringLiteral("12.345.678/0001-95");
    inf.chCTe = Chave();
    inf.dhEvento = QDateTime(QDate(2025, 3, 10), QTime(14, 30));
    inf.tpEvento = TipoDoCodigo(codigo);
    inf.nSeqEvento = 1;
    return inf;
}

// Returns the text from the opening detEvento tag to its closing tag, or an empty string when the
// element is self-closed. The dot does not match line breaks, so this relies on the XML being
// written on one line.
QString Detalhe(const QString &xml)
{
    static const QRegularExpression det(QStringLiteral("<detEvento .*</detEvento>"));
    return det.match(xml).captured(0);
}

const QString kHash = QStringLiteral("YWJjZGVmZ2hpamtsbW5vcHFyc3Q="); // 28 characters
const QString kProt = QStringLiteral("135250000000001");

} // namespace

// The first member of the event-type table with the code (the one with the CT-e description).
TTipoEventoDFe TipoDoCodigo(const QString &codigo)
{
    // Walks the values 0 to 255 in order and returns at the first match, so when two members share
    // a code the lower one wins.
    for (int i = 0; i < 256; ++i) {
        // A value for which the conversion throws is skipped; without the catch the first such
        // value would end the search before later members were tried.
        try {
            if (ConverteTipoEventoParaCodigo(TTipoEventoDFe(i)) == codigo)
                return TTipoEventoDFe(i);
        } catch (...) {
        }
    }
    // Marks the running test as failed but does not stop it, so a value still has to be returned.
    ADD_FAILURE() << "tipo sem código " << codigo.toStdString();
    return TTipoEventoDFe::tevNaoMapeado;
}

// Fills the fields of many event types at once, so that CadaGrupoDeDetalhe proves two things: each
// group writes its own children in order, and nothing set for another group leaks in. The same
// test expects no alerts, so every value here has to stay valid for every type in its table.
void PreencherDetalheCompleto(TDetEvento &d)
{
    d.nProt = kProt;
    // Each of the three is written by a different cancellation: nProtCE by 110181, nProtIE by
    // 110191 and nProtVincPgto by 110301, always after the nProt of the CT-e.
    d.nProtCE = d.nProtIE = d.nProtVincPgto = QStringLiteral("135250000000002");
    d.xRegistro = QStringLiteral("Registro multimodal 0001");
    d.nDoc = QStringLiteral("12345678901");
    d.xObs = QStringLiteral("Servico prestado em desacordo");
    d.xNome = QStringLiteral("Recebedor da Carga");
    d.UF = QStringLiteral("SP");
    d.latitude = -23.5;
    d.longitude = -46.625;
    d.hashEntrega = d.hashTentativaEntrega = kHash;
    d.dhEntrega = d.dhHashEntrega = d.dhTentativaEntrega = d.dhHashTentativaEntrega =
        QDateTime(QDate(2025, 3, 9), QTime(16, 0));
    d.nTentativa = 2;
    // The reason has to be this one for xJustMotivo to be written; ValoresDosGrupos sets tpMotivo1
    // and expects the justification to be left out.
    d.tpMotivo = TtpMotivo::tpMotivo4;
    d.xJustMotivo = QStringLiteral("Destinatario ausente no endereco");
    // Two items of each list, so the expected children show infCorrecao and infEntrega twice. The
    // note keys differ because i + 1 goes into them.
    for (int i = 0; i < 2; ++i) {
        TInfCorrecaoCollectionItem &cor = *d.infCorrecao.New();
        cor.grupoAlterado = QStringLiteral("ide");
        cor.campoAlterado = QStringLiteral("cfop");
        cor.valorAlterado = QStringLiteral("5353");
        cor.nroItemAlterado = i;
        d.infEntrega.New()->chNFe =
            MontarChaveAcesso(35, QStringLiteral("12345678000195"), 1,
                              QDateTime(QDate(2025, 3, 1), QTime()), i + 1, 1, 1, 55);
    }
    // The call itself matters: after it 110110 gives no alert, while
    // CartaDeCorrecaoSemCondicaoDeUsoEListaLonga leaves it out and expects HP20a for an xCondUso
    // without a value.
    d.SetxCondUso(QString());
    TInfGTVCollectionItem &gtv = *d.infGTV.New();
    gtv.nDoc = QStringLiteral("00000000000000000001");
    gtv.id = QStringLiteral("ABCDEFGHIJ0123456789");
    gtv.dEmi = QDateTime(QDate(2025, 3, 1), QTime());
    gtv.nDV = 7;
    gtv.qCarga = Currency(3.5);
    gtv.infEspecie.New()->vEspecie = Currency(100);
    // The values are matched by position and are all texts, so changing the order of the members
    // in the struct would misplace them without a compile error. The sender has a 14-digit CNPJ,
    // the recipient an 11-digit CPF and no second value.
    gtv.rem = {QStringLiteral("12345678000195"), QStringLiteral("ISENTO"), QStringLiteral("SP"),
               QStringLiteral("Remetente")};
    gtv.dest = {QStringLiteral("12345678909"), QString(), QStringLiteral("RJ"),
                QStringLiteral("Destino")};
    gtv.placa = QStringLiteral("ABC1D23");
    d.pgto.nPag = 3;
    d.pgto.idTransacao = QStringLiteral("TX-1");
    d.pgto.tpMeioPgto = QStringLiteral("17");
    d.pgto.CNPJReceb = QStringLiteral("12.abc.678/0001-95");
    d.pgto.CNPJBasePSP = QStringLiteral("12.345.678");
}

namespace {

// Calls GerarXml four times on the same object, changing Versao or the key in between, so it also
// proves that the Id is worked out again on every call and not kept from the one before.
TEST(EventoCTeGerarXml, CancelamentoTextoExatoEIdPorVersao)
{
    TEventoCTe w;
    TInfEvento &inf = NovoEvento(w, QStringLiteral("110111"), QStringLiteral("4.00"));
    inf.detEvento.nProt = kProt;
    // The ampersand is here to be escaped: the expected text has it as an entity.
    inf.detEvento.xJust = QStringLiteral("Servico nao foi prestado & cancelado");
    ASSERT_TRUE(w.GerarXml());
    // Two letters, six digits of event type, 44 of key and three of sequence: 2 + 6 + 44 + 3 = 55.
    const QString id = QStringLiteral("ID110111") + Chave() + QStringLiteral("001");
    EXPECT_EQ(id.size(), 55);
    EXPECT_EQ(inf.Id, id);
    EXPECT_EQ(w.VersaoDF, TVersaoCTe::ve400);
    // The whole message is compared, so element order, the absence of optional elements and the
    // -03:00 offset are all fixed here. The three values go in through a single arg call, which
    // replaces the markers together and never looks for markers inside a value already inserted.
    EXPECT_EQ(w.XML, QStringLiteral("<eventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                                    "versao=\"4.00\"><infEvento Id=\"%1\"><cOrgao>35</cOrgao>"
                                    "<tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chCTe>%2</chCTe>"
                                    "<dhEvento>2025-03-10T14:30:00-03:00</dhEvento>"
                                    "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                                    "<detEvento versaoEvento=\"4.00\"><evCancCTe>"
                                    "<descEvento>Cancelamento</descEvento><nProt>%3</nProt>"
                                    "<xJust>Servico nao foi prestado &amp; cancelado</xJust>"
                                    "</evCancCTe></detEvento></infEvento></eventoCTe>")
                         .arg(id, Chave(), kProt));
    EXPECT_TRUE(AlertasIguais(w.ListaDeAlertas(), {}));

    // The older layouts number the sequence with two digits; a text that names no layout is 2.00.
    for (const QString &versao : {QStringLiteral("3.00"), QStringLiteral("x")}) {
        w.Versao = versao;
        ASSERT_TRUE(w.GerarXml());
        EXPECT_EQ(inf.Id, QStringLiteral("ID110111") + Chave() + QStringLiteral("01"));
        // One digit less than in 4.00, because sequence 1 is written as 01 and not 001: 2 + 6 + 44
        // + 2 = 54.
        EXPECT_EQ(inf.Id.size(), 54);
    }
    // Holds for the last pass of the loop, the one with the text x.
    EXPECT_EQ(w.VersaoDF, TVersaoCTe::ve200);

    // A short key gives a short Id and its alert; the key's own alert comes with it.
    inf.chCTe = QStringLiteral("3525");
    // Still true: invalid content is reported through the alert list and not through the return
    // value.
    ASSERT_TRUE(w.GerarXml());
    EXPECT_TRUE(
        w.ListaDeAlertas().contains(Alerta(QStringLiteral("HP07"), QStringLiteral("ID"), QString(),
                                           QStringLiteral("ID de Evento inválido"))));
    EXPECT_TRUE(
        w.ListaDeAlertas().contains(Alerta(QStringLiteral("HP12"), QStringLiteral("chCTe"),
                                           QString(), QStringLiteral("Chave de CT-e inválida"))));
}

// With the CNPJ field empty the author is taken from the key; with the field filled, the field
// wins. The number of digits decides whether the element is CNPJ or CPF.
TEST(EventoCTeGerarXml, OrgaoEAutorVemDaChave)
{
    struct Caso
    {
        QString chave;
        QString cnpj;
        QString orgao;
        QString autor; // element and value
    };
    // A CPF has 11 digits and the key reserves 14 for the issuer, so three zeros go in front; they
    // must be gone again in the expected 12345678909.
    const QString cpfChave = Chave(QStringLiteral("00012345678909"), 3); // a CPF issuer
    // In order: author from the key; a key of full length whose state code is not a number, which
    // gives cOrgao 0; a CPF in the field against a CNPJ in the key; and a CPF taken from the key.
    // An empty autor means that the author is not checked.
    const Caso casos[] = {
        {Chave(), QString(), QStringLiteral("35"), QStringLiteral("CNPJ=12345678000195")},
        {QStringLiteral("CT") + Chave().mid(2), QString(), QStringLiteral("0"), QString()},
        {Chave(), QStringLiteral("123.456.789-09"), QStringLiteral("35"),
         QStringLiteral("CPF=12345678909")},
        {cpfChave, QString(), QStringLiteral("35"), QStringLiteral("CPF=12345678909")},
    };
    for (const Caso &c : casos) {
        TEventoCTe w;
        TInfEvento &inf = NovoEvento(w, QStringLiteral("110111"), QStringLiteral("4.00"));
        inf.chCTe = c.chave;
        inf.CNPJ = c.cnpj;
        ASSERT_TRUE(w.GerarXml());
        const QString xml = w.XML;
        EXPECT_EQ(TextoDe(xml, QStringLiteral("infEvento/cOrgao")), c.orgao)
            << c.chave.toStdString();
        if (c.autor.isEmpty())
            continue;
        const QString tag = c.autor.section(u'=', 0, 0);
        const QString valor = c.autor.section(u'=', 1);
        EXPECT_EQ(TextoDe(xml, QStringLiteral("infEvento/") + tag), valor) << c.chave.toStdString();
        // Fixes the position as well as the value: the author comes straight after tpAmb.
        EXPECT_EQ(FilhosDe(xml, QStringLiteral("infEvento")).mid(0, 3),
                  (QStringList{QStringLiteral("cOrgao"), QStringLiteral("tpAmb"), tag}));
    }
}

// The same data goes through three layouts. 2.00 names the taker group toma04 and ends at UFFim;
// 3.00 and 4.00 name it toma4 and add tpCTe and dhEmi.
TEST(EventoCTeGerarXml, EPECPorVersao)
{
    for (const QString &versao :
         {QStringLiteral("2.00"), QStringLiteral("3.00"), QStringLiteral("4.00")}) {
        TEventoCTe w;
        TInfEvento &inf = NovoEvento(w, QStringLiteral("110113"), versao);
        TDetEvento &d = inf.detEvento;
        d.xJust = QStringLiteral("Falha de comunicacao com a SEFAZ");
        d.vICMS = Currency(120.5);
        // A zero amount must still be written, as 0.00, and not left out like an absent value.
        d.vICMSST = Currency(0);
        d.vTPrest = Currency(1000);
        d.vCarga = Currency(25000.75);
        d.toma = Ttoma::tmRemetente;
        d.UF = QStringLiteral("SP");
        d.CNPJCPF = QStringLiteral("12345678000195");
        d.IE = QStringLiteral(" ISENTO ");
        d.modal = TModal::mdRodoviario;
        d.UFIni = QStringLiteral("SP");
        // Not a state: the element is written all the same, and EP16 is the one alert expected.
        d.UFFim = QStringLiteral("XX");
        d.dhEmi = QDateTime(QDate(2025, 3, 10), QTime(8, 0));
        ASSERT_TRUE(w.GerarXml());
        const bool v200 = versao == u"2.00";
        const QString toma = v200 ? QStringLiteral("toma04") : QStringLiteral("toma4");
        QStringList filhos{QStringLiteral("descEvento"),
                           QStringLiteral("xJust"),
                           QStringLiteral("vICMS"),
                           QStringLiteral("vICMSST"),
                           QStringLiteral("vTPrest"),
                           QStringLiteral("vCarga"),
                           toma,
                           QStringLiteral("modal"),
                           QStringLiteral("UFIni"),
                           QStringLiteral("UFFim")};
        if (!v200)
            filhos << QStringLiteral("tpCTe") << QStringLiteral("dhEmi");
        const QString g = QStringLiteral("infEvento/detEvento/evEPECCTe");
        EXPECT_EQ(FilhosDe(w.XML, g), filhos) << versao.toStdString();
        EXPECT_EQ(FilhosDe(w.XML, g + u'/' + toma),
                  (QStringList{QStringLiteral("toma"), QStringLiteral("UF"), QStringLiteral("CNPJ"),
                               QStringLiteral("IE")}));
        EXPECT_EQ(TextoDe(w.XML, g + u'/' + toma + QStringLiteral("/IE")),
                  QStringLiteral("ISENTO"));
        EXPECT_EQ(TextoDe(w.XML, g + QStringLiteral("/vICMSST")), QStringLiteral("0.00"));
        EXPECT_EQ(TextoDe(w.XML, g + QStringLiteral("/modal")), QStringLiteral("01"));
        if (!v200) {
            // tpCTe is not set above, so this is the text of its initial value.
            EXPECT_EQ(TextoDe(w.XML, g + QStringLiteral("/tpCTe")), QStringLiteral("0"));
            EXPECT_EQ(TextoDe(w.XML, g + QStringLiteral("/dhEmi")),
                      QStringLiteral("2025-03-10T08:00:00-03:00"));
        }
        EXPECT_TRUE(AlertasIguais(
            w.ListaDeAlertas(),
            {Alerta(QStringLiteral("EP16"), QStringLiteral("UFFim"), QStringLiteral("Sigla da UF"),
                    QStringLiteral("Conteúdo inválido"))}));
    }
}

// Each detail group once: the group's children in order (first-level only).
TEST(EventoCTeGerarXml, CadaGrupoDeDetalhe)
{
    struct Caso
    {
        const char *codigo;
        const char *grupo;
        QStringList filhos;
    };
    const QStringList ce{"descEvento",    "nProt",      "dhEntrega", "nDoc",
                         "xNome",         "latitude",   "longitude", "hashEntrega",
                         "dhHashEntrega", "infEntrega", "infEntrega"};
    // The cancellation 110111 and the EPEC 110113 are not in this table; they have tests of their
    // own. A new row needs its fields filled in PreencherDetalheCompleto, or its children will be
    // missing or raise alerts.
    const Caso casos[] = {
        {"110110", "evCCeCTe", {"descEvento", "infCorrecao", "infCorrecao", "xCondUso"}},
        {"110160", "evRegMultimodal", {"descEvento", "xRegistro", "nDoc"}},
        {"610110", "evPrestDesacordo", {"descEvento", "indDesacordoOper", "xObs"}},
        {"610111", "evCancPrestDesacordo", {"descEvento", "nProtEvPrestDes"}},
        {"110170", "evGTV", {"descEvento", "infGTV"}},
        {"110180", "evCECTe", ce},
        {"110181", "evCancCECTe", {"descEvento", "nProt", "nProtCE"}},
        {"110190",
         "evIECTe",
         {"descEvento", "nProt", "dhTentativaEntrega", "nTentativa", "tpMotivo", "xJustMotivo",
          "latitude", "longitude", "hashTentativaEntrega", "dhHashTentativaEntrega", "infEntrega",
          "infEntrega"}},
        {"110191", "evCancIECTe", {"descEvento", "nProt", "nProtIE"}},
        {"110300", "evVincPgto", {"descEvento", "nProt", "pgto"}},
        {"110301", "evCancVincPgto", {"descEvento", "nProt", "nProtVincPgto"}},
    };
    for (const Caso &c : casos) {
        const QString codigo = QString::fromLatin1(c.codigo);
        TEventoCTe w;
        TInfEvento &inf = NovoEvento(w, codigo, QStringLiteral("4.00"));
        PreencherDetalheCompleto(inf.detEvento);
        ASSERT_TRUE(w.GerarXml());
        const QString g = QStringLiteral("infEvento/detEvento/") + QLatin1StringView(c.grupo);
        EXPECT_EQ(FilhosDe(w.XML, g), c.filhos) << c.codigo;
        // The name lookup and the written XML must agree, as both are compared with the same
        // column.
        EXPECT_EQ(NomeGrupoEventoCTe(codigo), QLatin1StringView(c.grupo));
        EXPECT_FALSE(TextoDe(w.XML, g + QStringLiteral("/descEvento")).isEmpty()) << c.codigo;
        EXPECT_TRUE(AlertasIguais(w.ListaDeAlertas(), {})) << c.codigo;
    }
}

// The events the authorities register themselves share the group table with those we send, but
// are only read: no group and no schema to send them with, an empty detEvento if written.
TEST(EventoCTeGerarXml, EventosDoFiscoSoSaoLidos)
{
    const struct
    {
        const char *codigo, *grupo;
    } casos[] = {{"310610", "evCTeAutorizadoMDFe"}, {"510630", "evCTeRegPassagemAutoMDFe"}};
    for (const auto &c : casos) {
        const QString codigo = QString::fromLatin1(c.codigo);
        // Only there to receive the result; the test looks at the return value alone.
        TGrupoEventoCTe grupo{};
        EXPECT_FALSE(GrupoEventoCTe(codigo, grupo)) << c.codigo;
        EXPECT_TRUE(NomeGrupoEventoCTe(codigo).isEmpty()) << c.codigo;
        EXPECT_EQ(NomeGrupoEventoLidoCTe(codigo), QLatin1StringView(c.grupo));
        TEventoCTe w;
        NovoEvento(w, codigo, QStringLiteral("4.00"));
        ASSERT_TRUE(w.GerarXml());
        // Detalhe finds nothing in a self-closed element, so this comparison asks for separate
        // opening and closing tags.
        EXPECT_EQ(Detalhe(w.XML), QStringLiteral("<detEvento versaoEvento=\"4.00\"></detEvento>"))
            << w.XML.toStdString();
    }
}

TEST(EventoCTeGerarXml, ValoresDosGrupos)
{
    TEventoCTe w;
    TInfEvento &inf = NovoEvento(w, QStringLiteral("110190"), QStringLiteral("4.00"));
    TDetEvento &d = inf.detEvento;
    d.nProt = kProt;
    // The state of the detail sets the offset, although the key is of state 35: 16:00 at -03:00 is
    // the same moment as 15:00 at -04:00.
    d.UF = QStringLiteral("AM");
    d.dhTentativaEntrega = QDateTime(QDate(2025, 3, 9), QTime(16, 0));
    d.tpMotivo = TtpMotivo::tpMotivo1;
    d.xJustMotivo = QStringLiteral("Texto que nao deve ir para o evento");
    ASSERT_TRUE(w.GerarXml());
    const QString g = QStringLiteral("infEvento/detEvento/evIECTe");
    // The optional fields left unset, such as nTentativa, the coordinates and the hash, write no
    // element at all.
    EXPECT_EQ(FilhosDe(w.XML, g),
              (QStringList{"descEvento", "nProt", "dhTentativaEntrega", "tpMotivo"}));
    // The moment is the same; the text is the state's local time with its offset.
    EXPECT_EQ(TextoDe(w.XML, g + QStringLiteral("/dhTentativaEntrega")),
              QStringLiteral("2025-03-09T15:00:00-04:00"));

    // The payment link: attributes and the documents made letters and digits.
    TEventoCTe p;
    TDetEvento &pd = NovoEvento(p, QStringLiteral("110300"), QStringLiteral("4.00")).detEvento;
    pd.nProt = kProt;
    pd.pgto.nPag = 3;
    pd.pgto.idTransacao = QStringLiteral("TX-1");
    pd.pgto.tpMeioPgto = QStringLiteral("17");
    pd.pgto.CNPJReceb = QStringLiteral("12.abc.678/0001-95");
    pd.pgto.CNPJBasePSP = QStringLiteral("12.345.678");
    ASSERT_TRUE(p.GerarXml());
    // nPag and idTransacao are attributes, in this order. The lower-case letters of the CNPJ
    // become capitals and its punctuation goes, leaving 14 characters.
    EXPECT_TRUE(p.XML.contains(QStringLiteral("<pgto nPag=\"3\" idTransacao=\"TX-1\">"
                                              "<tpMeioPgto>17</tpMeioPgto>"
                                              "<CNPJReceb>12ABC678000195</CNPJReceb>"
                                              "<CNPJBasePSP>12345678</CNPJBasePSP></pgto>")))
        << p.XML.toStdString();
}

TEST(EventoCTeGerarXml, CartaDeCorrecaoSemCondicaoDeUsoEListaLonga)
{
    TEventoCTe w;
    TDetEvento &d = NovoEvento(w, QStringLiteral("110110"), QStringLiteral("4.00")).detEvento;
    // One more than the 990 allowed. The list is not cut: all 991 are written and the excess shows
    // up as an alert.
    for (int i = 0; i < 991; ++i) {
        TInfCorrecaoCollectionItem &c = *d.infCorrecao.New();
        c.grupoAlterado = QStringLiteral("ide");
        c.campoAlterado = QStringLiteral("cfop");
        c.valorAlterado = QStringLiteral("5353");
    }
    ASSERT_TRUE(w.GerarXml());
    EXPECT_TRUE(w.XML.contains(QStringLiteral("<xCondUso></xCondUso>")) ||
                w.XML.contains(QStringLiteral("<xCondUso/>")))
        << Detalhe(w.XML).right(200).toStdString();
    EXPECT_EQ(ContarElementos(w.XML, QStringLiteral("infEvento/detEvento/evCCeCTe/infCorrecao")),
              991);
    EXPECT_TRUE(AlertasIguais(
        w.ListaDeAlertas(),
        {Alerta(QStringLiteral("#1"), QStringLiteral("infCorrecao"), QString(),
                QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo 990")),
         Alerta(QStringLiteral("HP20a"), QStringLiteral("xCondUso"), QString(),
                QStringLiteral("Nenhum valor informado"))}));
}

TEST(EventoCTeGerarXml, SoOPrimeiroEventoEAssinaturaComURI)
{
    TEventoCTe w;
    for (const char *codigo : {"110111", "110180", "610110"})
        NovoEvento(w, QString::fromLatin1(codigo), QStringLiteral("4.00")).detEvento.nProt = kProt;
    // Only the first event gets a justification, since it is the only one written; the others stay
    // in the list without Id or output.
    w.Evento->GetItem(0)->InfEvento.detEvento.xJust = QStringLiteral("Justificativa de teste");
    ASSERT_TRUE(w.GerarXml());
    EXPECT_EQ(ContarElementos(w.XML, QStringLiteral("infEvento")), 1);
    EXPECT_EQ(TextoDe(w.XML, QStringLiteral("infEvento/tpEvento")), QStringLiteral("110111"));
    // An event whose signature has no data writes no Signature element.
    EXPECT_FALSE(w.XML.contains(QStringLiteral("Signature")));
    EXPECT_FALSE(w.XML.startsWith(QStringLiteral("<?xml")));
    EXPECT_FALSE(w.XML.contains(u'\n') || w.XML.contains(u'\r'));
    EXPECT_TRUE(w.Evento->GetItem(1)->InfEvento.Id.isEmpty());

    TSignature &s = w.Evento->GetItem(0)->signature;
    // Has to come after the first GerarXml, which is what fills the Id that the URI points to.
    s.URI = QStringLiteral("#") + w.Evento->GetItem(0)->InfEvento.Id;
    s.DigestValue = QStringLiteral("ZGlnZXN0");
    s.SignatureValue = QStringLiteral("YXNzaW5hdHVyYQ==");
    s.X509Certificate = QStringLiteral("Y2VydA==");
    ASSERT_TRUE(w.GerarXml());
    EXPECT_EQ(FilhosDe(w.XML, QString()), (QStringList{"infEvento", "Signature"}));

    // A type outside the table writes an empty detEvento.
    TEventoCTe outro;
    // The code does exist in the event-type table, otherwise TipoDoCodigo would fail the test;
    // what it lacks is a detail group.
    NovoEvento(outro, QStringLiteral("110112"), QStringLiteral("4.00"));
    ASSERT_TRUE(outro.GerarXml());
    EXPECT_TRUE(outro.XML.contains(QStringLiteral("<detEvento versaoEvento=\"4.00\"/>")) ||
                outro.XML.contains(QStringLiteral("<detEvento versaoEvento=\"4.00\"></detEvento>")))
        << outro.XML.toStdString();
}

} // namespace
