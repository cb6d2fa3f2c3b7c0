// The NF-e reader on small documents: the frame and its errors, the reading conventions, the
// defaults and version gates of each group, the strict codes and the hostile inputs.

#include "documents/nfe/tests/LeituraNFeTeste.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// Shared by Nota and Proc, and by the frame test, which cuts this same declaration out of a note
// before nesting it.
const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// An NFe element around the content of infNFe.
QString Nota(const QString &corpo, const QString &versao = QStringLiteral("4.00"))
{
    // The three values go through one arg call, which replaces them in a single pass, so a percent
    // sign inside corpo is not taken for a placeholder. The Id is the same for every note, because
    // these tests do not depend on it.
    return QStringLiteral("<NFe xmlns=\"%1\"><infNFe Id=\"NFe35\" versao=\"%2\">%3</infNFe></NFe>")
        .arg(kNs, versao, corpo);
}

QString Protocolo()
{
    // Has no namespace of its own, since it is placed inside the element that Proc builds. The
    // frame test checks its values one by one, so a change here must be made there too.
    return QStringLiteral(
        "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP1</verAplic>"
        "<chNFe>35241212345678000195550010000000071000000018</chNFe>"
        "<dhRecbto>2024-12-10T10:05:30-03:00</dhRecbto><nProt>135240000000001"
        "</nProt><digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o "
        "uso da NF-e</xMotivo><cMsg>7</cMsg><xMsg>Aviso</xMsg></infProt></protNFe>");
}

QString Proc(const QString &conteudo, const QString &raiz = QStringLiteral("nfeProc"))
{
    // The root name fills %1 twice, in the opening and in the closing tag, so both stay matched
    // for nfeProc and procNFe.
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"4.00\">%3</%1>").arg(raiz, kNs, conteudo);
}

// Starts from an empty model, so what a test finds in it is either read or a default. An exception
// from the read is not caught here and fails the calling test. Tests that need values set
// beforehand call LerNFe themselves.
std::unique_ptr<TNFe> Lida(const QString &xml)
{
    auto nfe = std::make_unique<TNFe>();
    LerNFe(*nfe, xml);
    return nfe;
}

// The time defaults to midnight, so a field holding only a date compares with DataHora(2024, 1,
// 2). There is no offset parameter, because the expected values are the clock times as written in
// the XML.
QDateTime DataHora(int a, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return MakeDateTime(QDate(a, m, d), QTime(h, min, s));
}

// Frame ------------------------------------------------------------------------------------------

TEST(NFeXmlReader, FrameErrorsAreTheReadersTexts)
{
    EXPECT_EQ(([] {
                  // The reader is used directly because LerNFe takes a destination model and so
                  // cannot reach this error. The lambda returns an empty text if nothing is
                  // thrown, which then fails the comparison.
                  TNFeXmlReader r;
                  // A well formed note, so that the destination is the only thing missing.
                  r.Arquivo = Nota(QString());
                  try {
                      r.LerXml();
                  } catch (const Exception &e) {
                      return e.Message();
                  }
                  return QString();
              }()),
              QStringLiteral("Destino não informado, informe a classe [TNFe] de destino."));
    // Each row pairs a document with the exact error text. The last row is the one that must be
    // read without an error: an nfeProc holding only a protocol is accepted, and "<nenhuma>" is
    // what the helper reports then. The prefixed root shows that a qualified name such as n:NFe is
    // not recognised, even when its namespace is the right one.
    const struct
    {
        const char *caso;
        QString xml;
        QString erro;
    } casos[] = {
        {"vazio", QString(), QStringLiteral("Arquivo xml da Nfe não carregado.")},
        {"CT-e",
         QStringLiteral("<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte "
                        "Id=\"CTe1\" versao=\"4.00\"/></CTe>"),
         QStringLiteral("Arquivo xml incorreto.")},
        {"evento", QStringLiteral("<procEventoNFe versao=\"1.00\"><evento/></procEventoNFe>"),
         QStringLiteral("Arquivo xml incorreto.")},
        {"prefixado",
         QStringLiteral("<n:NFe xmlns:n=\"%1\"><n:infNFe Id=\"NFe1\" "
                        "versao=\"4.00\"/></n:NFe>")
             .arg(kNs),
         QStringLiteral("Arquivo xml incorreto.")},
        {"sem Id", QStringLiteral("<NFe><infNFe versao=\"4.00\"/></NFe>"),
         QStringLiteral("Não encontrei o atributo: Id")},
        {"sem versao", QStringLiteral("<NFe><infNFe Id=\"NFe1\"/></NFe>"),
         QStringLiteral("Não encontrei o atributo: versao")},
        {"nfeProc só com protocolo", Proc(Protocolo()), QStringLiteral("<nenhuma>")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(ErroDaLeitura(c.xml), c.erro);
    }
    // The Id is stored before the missing version stops the read.
    TNFe nfe;
    EXPECT_THROW(LerNFe(nfe, QStringLiteral("<NFe><infNFe Id=\" NFe1 \"/></NFe>")), Exception);
    // The blanks around the Id survive: attribute values are stored as they stand, while the text
    // of a tag such as natOp is trimmed.
    EXPECT_EQ(nfe.infNFe.Id, QStringLiteral(" NFe1 "));
}

TEST(NFeXmlReader, BareNoteAndNfeProcGiveTheSameNoteOnlyTheSecondAProtocol)
{
    const QString corpo = QStringLiteral(
        "<ide><cUF>35</cUF><nNF>7</nNF></ide><emit><CNPJ>12345678000195</CNPJ></emit>");
    const auto bare = Lida(Nota(corpo));
    for (const char *raiz : {"nfeProc", "procNFe"}) {
        SCOPED_TRACE(raiz);
        // Inside the frame the note inherits the namespace from the root, so its own declaration
        // is removed to give the nested form.
        const QString nfe =
            Nota(corpo).replace(QStringLiteral(" xmlns=\"%1\"").arg(kNs), QString());
        const auto proc = Lida(Proc(nfe + Protocolo(), QString::fromLatin1(raiz)));
        EXPECT_EQ(proc->ide.nNF, bare->ide.nNF);
        EXPECT_EQ(proc->emit.CNPJCPF, bare->emit.CNPJCPF);
        EXPECT_EQ(proc->infNFe.versao, 4.0);
        const TProcNFe &p = proc->procNFe;
        EXPECT_EQ(p.tpAmb, TFisTipoAmbiente::taHomologacao);
        // The offset -03:00 is dropped and not applied: 10:05:30-03:00 is stored as 10:05:30.
        EXPECT_EQ(p.dhRecbto, DataHora(2024, 12, 10, 10, 5, 30));
        EXPECT_EQ(p.nProt, QStringLiteral("135240000000001"));
        EXPECT_EQ(p.cStat, 100);
        EXPECT_EQ(p.cMsg, 7);
        EXPECT_EQ(p.xMsg, QStringLiteral("Aviso"));
    }
    EXPECT_TRUE(bare->procNFe.nProt.isEmpty());
    // With no NFe inside the frame the protocol is still read and the note's own fields stay
    // empty. A caller must therefore check infNFe.Id before relying on the note.
    const auto soProtocolo = Lida(Proc(Protocolo()));
    EXPECT_EQ(soProtocolo->procNFe.cStat, 100);
    EXPECT_TRUE(soProtocolo->infNFe.Id.isEmpty());
}

// Supplier XML is untrusted: entities and DTDs are refused by the safe parse, fast, reading no
// file.
TEST(NFeXmlReader, HostileDocumentsAreRefusedQuickly)
{
    // If the entity were resolved, the content of a local file would end up in xNome, which is why
    // that field is checked after the refusal.
    const QString entidadeExterna = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE nfeProc [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<nfeProc><NFe><infNFe Id=\"NFe1\" versao=\"4.00\"><emit><xNome>&x;</xNome></emit>"
        "</infNFe></NFe></nfeProc>");
    QString expansao = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE nfeProc [<!ENTITY a "
                                      "\"aaaaaaaaaa\">");
    // Defines the entities b to j, each made of ten references to the one before. With a holding
    // 10 characters, b stands for 100 and j for 10 to the power of 10, so a parser that expanded
    // it would run out of time or memory.
    for (int i = 1; i < 10; ++i)
        expansao += QStringLiteral("<!ENTITY %1 \"&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;\">")
                        .arg(QChar(u'a' + i))
                        .arg(QChar(u'a' + i - 1));
    expansao += QStringLiteral("]><nfeProc><NFe><infNFe Id=\"NFe1\" versao=\"4.00\"><emit>"
                               "<xNome>&j;</xNome></emit></infNFe></NFe></nfeProc>");
    for (const QString &xml : {entidadeExterna, expansao}) {
        QElapsedTimer t;
        t.start();
        TNFe nfe;
        EXPECT_THROW(LerNFe(nfe, xml), Exception);
        // The limit of one second is what tells a refusal at the declaration from a failure after
        // a long expansion.
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_TRUE(nfe.emit.xNome.isEmpty());
    }
}

// Conventions
// --------------------------------------------------------------------------------------

TEST(NFeXmlReader, ReadingConventions)
{
    // Nota fills only infNFe, so the groups that follow it inside NFe are added by replacing its
    // closing tag. The values are deliberately irregular: a negative code, padded text, two
    // offsets, a decimal comma and a number that is not one.
    const auto n = Lida(
        Nota(
            QStringLiteral(
                "<ide><cUF>-5</cUF><natOp>  VENDA  </natOp><dhEmi>2024-12-10T10:00:00-03:00</dhEmi>"
                "<dhSaiEnt>2024-12-11T08:30:00+01:00</dhSaiEnt></ide>"
                "<det "
                "nItem=\"1\"><prod><qCom>1,50</qCom><vUnCom>1.50</vUnCom><vProd>abc</vProd></"
                "prod></det>"))
            .replace(QStringLiteral("</infNFe>"),
                     QStringLiteral("</infNFe><infNFeSupl><qrCode>&lt;![CDATA[https://qr?p=1]]&gt;"
                                    "</qrCode><urlChave>u</urlChave></infNFeSupl><infPAA>"
                                    "<CNPJPAA>1</CNPJPAA><PAASignature><SignatureValue>S"
                                    "</SignatureValue><RSAKeyValue><Modulus>M</Modulus>"
                                    "<Exponent>E</Exponent></RSAKeyValue></PAASignature>"
                                    "</infPAA>")));
    // The minus sign is lost: -5 is read as 5.
    EXPECT_EQ(n->ide.cUF, 5);
    EXPECT_EQ(n->ide.natOp, QStringLiteral("VENDA"));
    EXPECT_EQ(n->ide.dhEmi, DataHora(2024, 12, 10, 10));
    // An offset other than Brazil's makes no difference either: 08:30:00+01:00 stays 08:30, with
    // no conversion to local time.
    EXPECT_EQ(n->ide.dhSaiEnt, DataHora(2024, 12, 11, 8, 30));
    const TProd &p = n->det.Items(0)->prod;
    // Comma and point both work as the decimal separator, for Currency and for double fields: 1,50
    // and 1.50 both give 1.5.
    EXPECT_EQ(p.qCom, Currency(1.5));
    EXPECT_EQ(p.vUnCom, 1.5);
    // Text that is not a number gives zero and no error. Only the tags listed in
    // StrictCodesEndTheRead are known here to stop the read on bad content.
    EXPECT_EQ(p.vProd, Currency());
    // The CDATA marks are escaped in the source, so the XML parser delivers them as ordinary
    // characters. The reader itself has to strip them to leave the bare address.
    EXPECT_EQ(n->infNFeSupl.qrCode, QStringLiteral("https://qr?p=1"));
    EXPECT_EQ(n->infPAA.CNPJPAA, QStringLiteral("1"));
    // SignatureValue, Modulus and Exponent sit at different depths under PAASignature, but are
    // stored side by side in infPAA.
    EXPECT_EQ(n->infPAA.SignatureValue, QStringLiteral("S"));
    EXPECT_EQ(n->infPAA.Modulus, QStringLiteral("M"));
    EXPECT_EQ(n->infPAA.Exponent, QStringLiteral("E"));
}

TEST(NFeXmlReader, AbsentTagOfAPresentGroupClearsItsField)
{
    TNFe nfe;
    // The fields are filled before the read, because in an empty model a cleared field and an
    // untouched one look alike.
    nfe.emit.xFant = QStringLiteral("ANTES");
    nfe.emit.enderEmit.fone = QStringLiteral("11");
    nfe.transp.vagao = QStringLiteral("V");
    LerNFe(nfe, Nota(QStringLiteral("<emit><xNome>X</xNome></emit>")));
    EXPECT_TRUE(nfe.emit.xFant.isEmpty());
    // Absent groups are left alone.
    EXPECT_EQ(nfe.emit.enderEmit.fone, QStringLiteral("11"));
    EXPECT_EQ(nfe.transp.vagao, QStringLiteral("V"));
}

// Lists grow while single fields are overwritten, so a model used twice holds a mixture. A caller
// that wants just the second document must read it into a new TNFe.
TEST(NFeXmlReader, SecondReadIntoTheSameModelAppendsItemsAndAuthorisations)
{
    const QString xml =
        Nota(QStringLiteral("<autXML><CPF>12345678909</CPF></autXML>"
                            "<det nItem=\"1\"><prod><cProd>A</cProd></prod></det>"));
    TNFe nfe;
    LerNFe(nfe, xml);
    LerNFe(nfe, xml);
    EXPECT_EQ(nfe.det.Count(), 2);
    // The second item is numbered by its place in the list: its XML says 1, but it is appended
    // after an existing item and becomes 2.
    EXPECT_EQ(nfe.det.Items(1)->prod.nItem, 2);
    EXPECT_EQ(nfe.autXML.Count(), 2);
    EXPECT_EQ(nfe.autXML.Items(0)->CNPJCPF, QStringLiteral("12345678909"));
}

// Identification and parties -------------------------------------------------------------------

TEST(NFeXmlReader, IdentificationByVersion)
{
    // Each row reads one ide group under a given layout version and hands the note to its own
    // check. In the first two rows a cNF of zeros and a missing cNF both give -2, so neither can
    // be mistaken for a real number.
    struct
    {
        const char *caso;
        QString versao;
        QString ide;
        std::function<void(const TNFe &)> confere;
    } casos[] = {
        {"cNF zero", "4.00", "<cNF>00000000</cNF>",
         [](const TNFe &n) { EXPECT_EQ(n.ide.cNF, -2); }},
        {"cNF ausente", "4.00", "", [](const TNFe &n) { EXPECT_EQ(n.ide.cNF, -2); }},
        {"cNF", "4.00", "<cNF>12345678</cNF>",
         [](const TNFe &n) { EXPECT_EQ(n.ide.cNF, 12345678); }},
        {"2.00: datas e hora", "2.00",
         "<dEmi>2010-05-06</dEmi><dSaiEnt>2010-05-07</dSaiEnt><hSaiEnt>08:09:10</hSaiEnt>"
         "<dhEmi>2030-01-01T00:00:00</dhEmi><idDest>3</idDest><indFinal>1</indFinal>",
         [](const TNFe &n) {
             // In 2.00 the date comes from dEmi, and the dhEmi of 2030 in the same group is
             // ignored.
             EXPECT_EQ(n.ide.dhEmi, DataHora(2010, 5, 6));
             EXPECT_EQ(n.ide.dhSaiEnt, DataHora(2010, 5, 7));
             // The hour is kept apart from dhSaiEnt, as a time on the zero date; the exit date
             // itself stays at midnight.
             EXPECT_EQ(n.ide.hSaiEnt, MakeDateTime(DataZero(), QTime(8, 9, 10)));
             // idDest and indFinal are present with 3 and 1 but are not read before 3.00, so both
             // hold their defaults.
             EXPECT_EQ(n.ide.idDest, TidDest::idDest1);
             EXPECT_EQ(n.ide.indFinal, TindFinal::indFinal0);
         }},
        {"2.00: hora sem segundos", "2.00", "<hSaiEnt>08:09</hSaiEnt>",
         [](const TNFe &n) { EXPECT_EQ(n.ide.hSaiEnt.time(), QTime(8, 9)); }},
        {"3.10: portões de 3.00 sim, de 4.00 não", "3.10",
         "<dEmi>2010-05-06</dEmi><dhEmi>2016-01-02T03:04:05-02:00</dhEmi><idDest>3</idDest>"
         "<indFinal>1</indFinal><indPres>9</indPres><indPag>2</indPag>"
         "<tpNFDebito>XX</tpNFDebito><indIntermed>1</indIntermed>",
         [](const TNFe &n) {
             // From 3.00 on the choice is reversed: dhEmi is used and dEmi is ignored.
             EXPECT_EQ(n.ide.dhEmi, DataHora(2016, 1, 2, 3, 4, 5));
             EXPECT_EQ(n.ide.idDest, TidDest::idDest3);
             EXPECT_EQ(n.ide.indFinal, TindFinal::indFinal1);
             EXPECT_EQ(n.ide.indPres, TindPres::indPres9);
             EXPECT_EQ(n.ide.indPag, TfisIndicadorPagamento::indPag2);
             // The code XX would be refused under 4.00. Here it causes no error, which shows that
             // the version is checked before the tag is converted.
             EXPECT_EQ(n.ide.tpNFDebito, TtpNFDebito::tpNFDebitoNenhum);
             EXPECT_EQ(n.ide.indIntermed, TindIntermed::indIntermedNenhum);
         }},
        {"4.00: códigos tolerantes e ausentes", "4.00",
         "<tpNF>7</tpNF><tpEmis>Z</tpEmis><tpImp>5</tpImp><finNFe>6</finNFe>"
         "<tpNFDebito>03</tpNFDebito><indIntermed>0</indIntermed><cIndOp>123</cIndOp>"
         "<cMunFGIBS>3550308</cMunFGIBS>",
         [](const TNFe &n) {
             // Tolerant codes fall back to a default when the value is unknown: 7 gives
             // tpNFEntrada and Z gives teNormal. The result looks like a valid value, so the model
             // does not tell that the document held something else.
             EXPECT_EQ(n.ide.tpNF, TtpNF::tpNFEntrada);
             EXPECT_EQ(n.ide.tpEmis, TFisTipoEmissao::teNormal);
             EXPECT_EQ(n.ide.tpImp, TFisTipoImpressao::tiMsgEletronica);
             // tpAmb is missing from this group, and a missing tag reads as production.
             EXPECT_EQ(n.ide.tpAmb, TFisTipoAmbiente::taProducao);
             EXPECT_EQ(n.ide.finNFe, TfinNFe::finNFe6);
             // A missing indPag gives the empty value, although a wrong one such as 3 ends the
             // read.
             EXPECT_EQ(n.ide.indPag, TfisIndicadorPagamento::indPagNenhum);
             EXPECT_EQ(n.ide.tpNFDebito, TtpNFDebito::tpNFDebito03);
             EXPECT_EQ(n.ide.indIntermed, TindIntermed::indIntermed0);
             EXPECT_EQ(n.ide.cIndOp, QStringLiteral("123"));
             EXPECT_EQ(n.ide.cMunFGIBS, 3550308);
         }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // The note returned by Lida is a temporary that lives until the whole expression ends, so
        // the check may use it but must not keep a reference to it.
        c.confere(
            *Lida(Nota(QStringLiteral("<ide>") + c.ide + QStringLiteral("</ide>"), c.versao)));
    }
}

TEST(NFeXmlReader, StrictCodesEndTheRead)
{
    // The texts are compared in full, type name and offending value included, so renaming an enum
    // in the message breaks a row. A missing tag can also be an error: gALCZFMCBS without its type
    // and gAjusteCompet without its month both stop the read, whereas a missing indPag does not.
    // The month 2026-13 has the right shape and still fails, because the month itself is checked.
    const struct
    {
        const char *caso;
        QString corpo;
        QString erro;
    } casos[] = {
        {"indPag", "<ide><indPag>3</indPag></ide>",
         "Valor string inválido para TfisIndicadorPagamento: 3"},
        {"tpNFDebito", "<ide><tpNFDebito>09</tpNFDebito></ide>",
         "Valor string inválido para TtpNFDebito: 09"},
        {"tpNFCredito", "<ide><tpNFCredito>07</tpNFCredito></ide>",
         "Valor string inválido para TtpNFCredito: 07"},
        {"tpEnteGov", "<ide><gCompraGov><tpEnteGov>9</tpEnteGov></gCompraGov></ide>",
         "Valor string inválido para TtpEnteGov: 9"},
        {"tpCredPresIBSZFM", "<det><prod><tpCredPresIBSZFM>7</tpCredPresIBSZFM></prod></det>",
         "Valor string inválido para TTpCredPresIBSZFM: 7"},
        {"CST IBSCBS", "<det><imposto><IBSCBS><CST>999</CST></IBSCBS></imposto></det>",
         "Valor string inválido para TCSTIBSCBS: 999"},
        {"tpALCZFMCBS ausente",
         "<det><imposto><IBSCBS><CST>000</CST><gIBSCBS><gCBS><gALCZFMCBS/></gCBS></gIBSCBS>"
         "</IBSCBS></imposto></det>",
         "Valor string inválido para TtpALCZFMCBS: "},
        {"cCredPres",
         "<det><imposto><IBSCBS><gCredPresOper><cCredPres>14</cCredPres>"
         "</gCredPresOper></IBSCBS></imposto></det>",
         "Valor string inválido para TcCredPres: 14"},
        {"indPag de detPag", "<pag><detPag><indPag>5</indPag></detPag></pag>",
         "Valor string inválido para TfisIndicadorPagamento: 5"},
        {"tpGuia", "<agropecuario><guiaTransito><tpGuia>8</tpGuia></guiaTransito></agropecuario>",
         "Valor string inválido para TtpGuia: 8"},
        // Values that would stop the read with a bare conversion error name the tag instead.
        {"hSaiEnt", "<ide><hSaiEnt>xx:10:00</hSaiEnt></ide>",
         "Conteúdo inválido em hSaiEnt: \"xx:10:00\" não é uma hora no formato HH:MM:SS."},
        {"competApur ausente",
         "<det><imposto><IBSCBS><gAjusteCompet><vIBS>1</vIBS></gAjusteCompet></IBSCBS></imposto>"
         "</det>",
         "Conteúdo inválido em competApur: \"\" não é um mês no formato AAAA-MM."},
        {"competApur malformado",
         "<det><imposto><IBSCBS><gCredPresIBSZFM><competApur>2026-13</competApur>"
         "</gCredPresIBSZFM></IBSCBS></imposto></det>",
         "Conteúdo inválido em competApur: \"2026-13\" não é um mês no formato AAAA-MM."},
        {"forDia", "<cana><forDia dia=\"1a\"><qtde>1</qtde></forDia></cana>",
         "Conteúdo inválido em forDia/@dia: \"1a\" não é um número inteiro."},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // The version is chosen by the row's label, so renaming "hSaiEnt" would silently move that
        // row to 4.00. It needs 2.00, the layout in which the hour is read; the other rows need
        // 4.00, since a code such as tpNFDebito is skipped in older layouts.
        const QString versao = QString::fromLatin1(c.caso) == u"hSaiEnt" ? QStringLiteral("2.00")
                                                                         : QStringLiteral("4.00");
        QString erro;
        try {
            TNFe nfe;
            LerNFe(nfe, Nota(c.corpo, versao));
        } catch (const EFisException &e) {
            erro = e.Message();
        }
        EXPECT_EQ(erro, c.erro);
    }
}

TEST(NFeXmlReader, ReferencesAndParties)
{
    // The three NFref entries each use a different kind of reference, so their order in the list
    // tells which is which. The parties leave out tags on purpose, to show the default of each
    // one.
    const auto n = Lida(Nota(QStringLiteral(
        "<ide><NFref><refNFP><cUF>35</cUF><AAMM>2401</AAMM><CPF>12345678909</CPF><IE>1</IE>"
        "<mod>04</mod><serie>1</serie><nNF>9</nNF></refNFP></NFref>"
        "<NFref><refNF><cUF>35</cUF><CNPJ>1</CNPJ><serie>2</serie></refNF></NFref>"
        "<NFref><refECF><mod>2D</mod><nECF>1</nECF></refECF></NFref>"
        "<gCompraGov><tpEnteGov>2</tpEnteGov><pRedutor>1,5</pRedutor><tpOperGov>1</tpOperGov>"
        "<refDFeAnt>K1</refDFeAnt><refDFeAnt>K2</refDFeAnt></gCompraGov>"
        "<gPagAntecipado><refNFe>P1</refNFe></gPagAntecipado></ide>"
        "<emit><CNPJ/><CPF>12345678909</CPF><xNome>E</xNome><enderEmit><CEP>01001000</CEP>"
        "</enderEmit></emit>"
        "<avulsa><CNPJ>9</CNPJ><dEmi>2024-01-02</dEmi><vDAR>1.25</vDAR></avulsa>"
        "<dest><CNPJ>1</CNPJ><xNome>A &amp;amp; B</xNome><enderDest><cPais>1600</cPais>"
        "<xPais>CHINA</xPais></enderDest></dest>"
        "<retirada><xNome>R&amp;#233;</xNome></retirada><entrega><CNPJ>2</CNPJ></entrega>")));
    ASSERT_EQ(n->ide.NFref.Count(), 3);
    const TRefNFP &nfp = n->ide.NFref.Items(0)->refNFP;
    // The leading zero is dropped although the field is text: 04 is stored as 4.
    EXPECT_EQ(nfp.mod, QStringLiteral("4"));
    EXPECT_EQ(nfp.CNPJCPF, QStringLiteral("12345678909"));
    EXPECT_EQ(nfp.nNF, 9);
    // The second reference has no mod, which gives zero and not a usual model number.
    EXPECT_EQ(n->ide.NFref.Items(1)->refNF.mod, 0);
    EXPECT_EQ(n->ide.NFref.Items(1)->refNF.serie, 2);
    EXPECT_EQ(n->ide.NFref.Items(2)->refECF.mod, TmodRefECF::modRefECF2D);
    EXPECT_EQ(n->ide.gCompraGov.tpEnteGov, TtpEnteGov::tpEnteGov2);
    EXPECT_EQ(n->ide.gCompraGov.pRedutor, 1.5);
    ASSERT_EQ(n->ide.gCompraGov.refDFeAnt.Count(), 2);
    EXPECT_EQ(n->ide.gCompraGov.refDFeAnt.Items(1)->chave, QStringLiteral("K2"));
    EXPECT_EQ(n->ide.gPagAntecipado.refNFe.Items(0)->chave, QStringLiteral("P1"));
    // The empty CNPJ element does not count as a value, so the CPF beside it is taken. Both share
    // the one field CNPJCPF.
    EXPECT_EQ(n->emit.CNPJCPF, QStringLiteral("12345678909"));
    // A missing CRT reads as crt3.
    EXPECT_EQ(n->emit.CRT, TCRT::crt3);
    // The postal code is a number here, so 01001000 becomes 1001000 and has to be padded to eight
    // digits when shown.
    EXPECT_EQ(n->emit.enderEmit.CEP, 1001000);
    // An issuer's address without a country gets 1058 and BRASIL. The delivery place further down
    // gets no such default and keeps zero and an empty name.
    EXPECT_EQ(n->emit.enderEmit.cPais, 1058);
    EXPECT_EQ(n->emit.enderEmit.xPais, QStringLiteral("BRASIL"));
    EXPECT_EQ(n->avulsa.dEmi, DataHora(2024, 1, 2));
    EXPECT_EQ(n->avulsa.vDAR, Currency(1.25));
    // The text is decoded twice: the XML parser turns &amp;amp; into &amp;, and the reader turns
    // that into a plain ampersand. The numeric form in retirada takes the same path and ends as an
    // accented letter.
    EXPECT_EQ(n->dest.xNome, QStringLiteral("A & B"));
    // The recipient is present without indIEDest, which gives indIEDest1. This differs from a note
    // with no dest at all, checked at the end.
    EXPECT_EQ(n->dest.indIEDest, TindIEDest::indIEDest1);
    EXPECT_EQ(n->dest.enderDest.cPais, 1600);
    EXPECT_EQ(n->retirada.xNome, QStringLiteral("Ré"));
    EXPECT_EQ(n->entrega.CNPJCPF, QStringLiteral("2"));
    EXPECT_EQ(n->entrega.cPais, 0);
    EXPECT_TRUE(n->entrega.xPais.isEmpty());

    // Without dest the recipient is not a contributor.
    EXPECT_EQ(Lida(Nota(QString()))->dest.indIEDest, TindIEDest::indIEDest9);
}

// Items -------------------------------------------------------------------------------------------

TEST(NFeXmlReader, ItemsAndProductGroups)
{
    // One product carrying most of its optional groups. Some tags come in pairs that are easily
    // confused: UFCons and UFcons differ only in the case of one letter and belong to different
    // fields.
    const QString prod = QStringLiteral(
        "<prod><cProd>1</cProd><indEscala>N</indEscala><CNPJFab>F</CNPJFab><cBenef>B</cBenef>"
        "<gCred><cCredPresumido>C1</cCredPresumido><pCredPresumido>1.5</pCredPresumido>"
        "</gCred><CFOP>5102</CFOP><NVE>AA0001</NVE><NVE>AA0002</NVE>"
        "<DI><nDI>1</nDI><tpViaTransp>10</tpViaTransp><CPF>12345678909</CPF><adi><nAdicao>1"
        "</nAdicao></adi><adi><nAdicao>2</nAdicao></adi></DI><DI><nDI>2</nDI></DI>"
        "<detExport><nDraw>D</nDraw><exportInd><qExport>2</qExport></exportInd></detExport>"
        "<med><cProdANVISA>X</cProdANVISA></med>"
        "<comb><cProdANP>210203001</cProdANP><pMixGN>0.5</pMixGN><UFCons>SP</UFCons>"
        "<UFcons>RJ</UFcons><origComb><indImport>1</indImport><cUFOrig>35</cUFOrig></origComb>"
        "</comb></prod>");
    const QString obs = QStringLiteral(
        "<obsItem><obsCont xCampo=\" A \"><xTexto>1</xTexto></obsCont><obsCont xCampo=\"B\">"
        "<xTexto>2</xTexto></obsCont><obsFisco><xTexto>F</xTexto></obsFisco></obsItem>");
    // The same text is read under both versions, so any difference in the result comes from the
    // version alone.
    for (const char *versao : {"4.00", "3.10"}) {
        SCOPED_TRACE(versao);
        const auto n = Lida(Nota(QStringLiteral("<det nItem=\"5\">") + prod + obs +
                                     QStringLiteral("<vItem>10</vItem></det><det nItem=\"9\">"
                                                    "<prod><indTot>1</indTot></prod></det>"),
                                 QString::fromLatin1(versao)));
        ASSERT_EQ(n->det.Count(), 2);
        const TDetCollectionItem &d = *n->det.Items(0);
        const TProd &p = d.prod;
        // The XML numbers the items 5 and 9; the model numbers them 1 and 2 by position.
        EXPECT_EQ(p.nItem, 1);
        EXPECT_EQ(n->det.Items(1)->prod.nItem, 2);
        // Without indTot the item reads as indTot0; the second item states 1 and keeps it.
        EXPECT_EQ(p.indTot, TindTot::indTot0);
        EXPECT_EQ(n->det.Items(1)->prod.indTot, TindTot::indTot1);
        // indEscala, CNPJFab and gCred are read only from 4.00 on. In 3.10 they are skipped and
        // stay empty, without an error.
        const bool v4 = QByteArray(versao) == "4.00";
        EXPECT_EQ(p.indEscala, v4 ? TindEscala::indEscalaN : TindEscala::indEscalaNenhum);
        EXPECT_EQ(p.CNPJFab, v4 ? QStringLiteral("F") : QString());
        EXPECT_EQ(p.gCred.Count(), v4 ? 1 : 0);
        EXPECT_EQ(p.CFOP, QStringLiteral("5102"));
        EXPECT_EQ(p.NVE.Count(), 2);
        ASSERT_EQ(p.DI.Count(), 2);
        EXPECT_EQ(p.DI.Items(0)->tpViaTransp, TtpViaTransp::tpViaTransp10);
        // The second DI has no tpViaTransp, which gives the first code.
        EXPECT_EQ(p.DI.Items(1)->tpViaTransp, TtpViaTransp::tpViaTransp1);
        // A declaration that has a CPF and no CNPJ stores it in the field CNPJ, so that field's
        // length may be 11 or 14 digits.
        EXPECT_EQ(p.DI.Items(0)->CNPJ, QStringLiteral("12345678909"));
        EXPECT_EQ(p.DI.Items(0)->adi.Count(), 2);
        EXPECT_EQ(p.detExport.Items(0)->qExport, Currency(2));
        const TMedCollectionItem &m = *p.med.Items(0);
        // The med group holds only cProdANVISA. Its other fields get their empty values, and the
        // missing date becomes the value of DataHoraNaoInformada, which is what later code should
        // compare with.
        EXPECT_TRUE(m.nLote.isEmpty());
        EXPECT_EQ(m.qLote, Currency());
        EXPECT_EQ(m.dFab, DataHoraNaoInformada());
        // The tag pMixGN is stored in the field qMixGN, so a search for the tag's name in the
        // model finds nothing.
        EXPECT_EQ(p.comb.qMixGN, Currency(0.5));
        EXPECT_EQ(p.comb.UFCons, QStringLiteral("SP"));
        EXPECT_EQ(p.comb.ICMSCons.UFCons, QStringLiteral("RJ"));
        EXPECT_EQ(p.comb.origComb.Items(0)->indImport, TindImport::indImport1);
        // The item holds one obsCont only, and of two in the XML the first is kept: the text is 1,
        // not 2. The blanks in xCampo stay because it is an attribute.
        EXPECT_EQ(d.obsCont.xCampo, QStringLiteral(" A "));
        EXPECT_EQ(d.obsCont.xTexto, QStringLiteral("1"));
        EXPECT_TRUE(d.obsFisco.xCampo.isEmpty());
        EXPECT_EQ(d.obsFisco.xTexto, QStringLiteral("F"));
        EXPECT_EQ(d.vItem, Currency(10));
    }
}

// Taxes -------------------------------------------------------------------------------------------

QString Imposto(const QString &conteudo, const QString &tpNF = QStringLiteral("1"))
{
    // tpNF is part of the frame because the default CST of the IPI depends on it. It is 1, an
    // outgoing note, unless the test says otherwise.
    return Nota(QStringLiteral("<ide><tpNF>%1</tpNF></ide><det nItem=\"1\"><imposto>%2</imposto>"
                               "</det>")
                    .arg(tpNF, conteudo));
}

TEST(NFeXmlReader, IcmsGroupsAndTheirCst)
{
    // The group's name and its CST together decide the value. ICMSPart turns 10 and 90 into their
    // Part forms but leaves 20 as it is, and ICMSST turns 41 and 60 into their Rep forms. A CSOSN
    // fills its own field and leaves the CST empty.
    const struct
    {
        const char *grupo;
        const char *conteudo;
        TCSTIcms cst;
        TCSOSNIcms csosn;
    } casos[] = {
        {"ICMS20", "<CST>20</CST>", TCSTIcms::cst20, TCSOSNIcms::csosnVazio},
        {"ICMSPart", "<CST>10</CST>", TCSTIcms::cst10Part, TCSOSNIcms::csosnVazio},
        {"ICMSPart", "<CST>90</CST>", TCSTIcms::cst90Part, TCSOSNIcms::csosnVazio},
        {"ICMSPart", "<CST>20</CST>", TCSTIcms::cst20, TCSOSNIcms::csosnVazio},
        {"ICMSST", "<CST>60</CST>", TCSTIcms::cst60Rep, TCSOSNIcms::csosnVazio},
        {"ICMSST", "<CST>41</CST>", TCSTIcms::cst41Rep, TCSOSNIcms::csosnVazio},
        {"ICMSSN102", "<CSOSN>400</CSOSN>", TCSTIcms::cstVazio, TCSOSNIcms::csosn400},
        {"ICMS80", "<CST>80</CST>", TCSTIcms::cst45, TCSOSNIcms::csosnVazio},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.grupo) + " " + c.conteudo);
        TNFe nfe;
        nfe.det.New();
        // A pre-filled value shows an ICMS group without a known name leaves the record alone.
        const auto n =
            Lida(Imposto(QStringLiteral("<ICMS><%1><orig>0</orig>%2</%1></ICMS>")
                             .arg(QString::fromLatin1(c.grupo), QString::fromLatin1(c.conteudo))));
        const fisnfe::TICMS &icms = n->det.Items(0)->imposto.ICMS;
        // This row is checked here and leaves the loop, so its cst and csosn columns are not
        // compared. The CST 80 inside an unknown group has no effect on the record.
        if (QByteArray(c.grupo) == "ICMS80") {
            EXPECT_EQ(icms.CST, TCSTIcms::cstVazio);
            EXPECT_EQ(icms.orig, TOrigemMercadoria{});
            continue;
        }
        EXPECT_EQ(icms.CST, c.cst);
        EXPECT_EQ(icms.CSOSN, c.csosn);
    }
    // Every tag is assigned: a value the group lacks clears what the model held.
    TNFe nfe;
    LerNFe(nfe, Imposto(QStringLiteral("<ICMS><ICMS00><CST>00</CST></ICMS00></ICMS>")));
    fisnfe::TICMS &icms = nfe.det.Items(0)->imposto.ICMS;
    EXPECT_EQ(icms.pFCP, Currency());
    // motRedAdRem only with a reduction.
    const auto n61 = Lida(Imposto(QStringLiteral(
        "<ICMS><ICMS15><CST>15</CST><pRedAdRem>0</pRedAdRem><motRedAdRem>9</motRedAdRem>"
        "</ICMS15></ICMS>")));
    // With pRedAdRem at 0 the reason 9 in the XML is ignored and the field keeps its first value;
    // with 10, as in the next note, the 9 is stored.
    EXPECT_EQ(n61->det.Items(0)->imposto.ICMS.motRedAdRem, TmotRedAdRem::motRedAdRem1);
    const auto n15 = Lida(Imposto(QStringLiteral(
        "<ICMS><ICMS15><CST>15</CST><pRedAdRem>10</pRedAdRem><motRedAdRem>9</motRedAdRem>"
        "<indDeduzDeson>0</indDeduzDeson></ICMS15></ICMS>")));
    EXPECT_EQ(n15->det.Items(0)->imposto.ICMS.motRedAdRem, TmotRedAdRem::motRedAdRem9);
    EXPECT_EQ(n15->det.Items(0)->imposto.ICMS.indDeduzDeson, TIndicadorEx::iexNao);
}

TEST(NFeXmlReader, IpiPisCofinsAndReformGroups)
{
    // When the IPI has neither IPINT nor IPITrib, the direction of the note decides: outgoing
    // gives ipi03 and incoming gives ipi53. A CST that is present wins over this, as the first row
    // shows with 53 on an outgoing note. IPITrib without a CST gives ipi00 whatever the default
    // would be.
    const struct
    {
        const char *caso;
        QString tpNF;
        QString ipi;
        TCSTIpi cst;
    } ipis[] = {
        {"IPINT 53 numa saída", "1", "<IPINT><CST>53</CST></IPINT>", TCSTIpi::ipi53},
        {"sem grupo numa saída", "1", "", TCSTIpi::ipi03},
        {"sem grupo numa entrada", "0", "", TCSTIpi::ipi53},
        {"IPITrib sem CST", "0", "<IPITrib><vIPI>1</vIPI></IPITrib>", TCSTIpi::ipi00},
    };
    for (const auto &c : ipis) {
        SCOPED_TRACE(c.caso);
        const auto n = Lida(Imposto(
            QStringLiteral("<IPI><cEnq>999</cEnq>") + c.ipi + QStringLiteral("</IPI>"), c.tpNF));
        EXPECT_EQ(n->det.Items(0)->imposto.IPI.CST, c.cst);
    }

    // PIS holds two of its groups at once, which shows how the reader treats the second: it
    // overwrites what the first one stored.
    const auto n = Lida(Imposto(QStringLiteral(
        "<PIS><PISAliq><CST>01</CST><vBC>10</vBC><pPIS>1.65</pPIS><vPIS>0.17</vPIS></PISAliq>"
        "<PISOutr><CST>99</CST><qBCProd>2</qBCProd><vPIS>0.5</vPIS></PISOutr></PIS>"
        "<COFINS><COFINSNT><CST>XX</CST></COFINSNT></COFINS>"
        "<IS><CSTIS>000</CSTIS><vIS>1.5</vIS></IS>"
        "<IBSCBS><CST>811</CST><indDoacao>1</indDoacao><gIBSCBS><gIBSUF><gDif><pDif>10</pDif>"
        "</gDif></gIBSUF><gCBS><gRed><pRedAliq>60</pRedAliq></gRed></gCBS></gIBSCBS>"
        "<gAjusteCompet><competApur>2026-03</competApur><vIBS>1</vIBS></gAjusteCompet></IBSCBS>")));
    const TImposto &i = n->det.Items(0)->imposto;
    EXPECT_EQ(i.PIS.CST, TCSTPis::pis99);
    // PISAliq had set vBC to 10 and pPIS to 1.65. PISOutr lacks both tags, so reading it clears
    // them, and vPIS changes from 0.17 to 0.5.
    EXPECT_EQ(i.PIS.vBC, Currency());
    EXPECT_EQ(i.PIS.pPIS, Currency());
    EXPECT_EQ(i.PIS.qBCProd, Currency(2));
    EXPECT_EQ(i.PIS.vPIS, Currency(0.5));
    // An unknown COFINS code falls back to the first one, while an unknown CST of the IBSCBS group
    // ends the read.
    EXPECT_EQ(i.COFINS.CST, TCSTCofins::cof01);
    // CSTIS is text, so its zeros are kept.
    EXPECT_EQ(i.IS.CSTIS, QStringLiteral("000"));
    EXPECT_EQ(i.IS.vIS, 1.5);
    EXPECT_EQ(i.IBSCBS.CST, TCSTIBSCBS::cstIBSCBS811);
    EXPECT_EQ(i.IBSCBS.indDoacao, TIndicadorEx::iexSim);
    EXPECT_EQ(i.IBSCBS.gIBSCBS.gIBSUF.gDif.pDif, 10);
    EXPECT_EQ(i.IBSCBS.gIBSCBS.gCBS.gRed.pRedAliq, 60);
    // A month alone is stored as its first day: 2026-03 becomes 1 March 2026.
    EXPECT_EQ(i.IBSCBS.gAjusteCompet.competApur, DataHora(2026, 3, 1));
    EXPECT_EQ(i.IBSCBS.gAjusteCompet.vIBS, 1);
}

// Totals, transport, payments, closing groups ---------------------------------------------------

TEST(NFeXmlReader, TotalsTransportAndPayments)
{
    // Shared by the three versions below, so that the gates on the ISSQN totals show. The cobr
    // group has a dup but no fat.
    const QString total = QStringLiteral(
        "<total><ISSQNtot><vServ>10</vServ><dCompet>2024-12-10</dCompet><vISSRet>1</vISSRet>"
        "<cRegTrib>9</cRegTrib></ISSQNtot><vNFTot>99.5</vNFTot></total>"
        "<transp><transporta><xNome>T &amp;amp; T</xNome></transporta>"
        "<vol><qVol>2</qVol><lacres><nLacre>1</nLacre></lacres><lacres><nLacre>2</nLacre>"
        "</lacres><lacres><nLacre>3</nLacre></lacres></vol></transp>"
        "<cobr><dup><nDup>001</nDup><dVenc>2025-01-10</dVenc><vDup>5</vDup></dup></cobr>");
    const QString pag400 = QStringLiteral(
        "<pag><detPag><tPag>03</tPag><vPag>10</vPag><card><tBand>02</tBand></card></detPag>"
        "<detPag><tPag>ZZ</tPag><vPag>5</vPag></detPag><vTroco>1.5</vTroco></pag>");
    // The older form of payment: pag itself is repeated and there is no detPag inside it.
    const QString pag310 =
        QStringLiteral("<pag><tPag>01</tPag><vPag>10</vPag></pag><pag><tPag>04</tPag></pag>");
    {
        SCOPED_TRACE("4.00");
        TNFe nfe;
        // Set beforehand to show that fat keeps its value when cobr is present but fat is not.
        nfe.cobr.fat.nFat = QStringLiteral("ANTES");
        LerNFe(nfe, Nota(total + pag400));
        EXPECT_EQ(nfe.total.ISSQNtot.dCompet, DataHora(2024, 12, 10));
        // The unknown code 9 becomes cRegTrib0 and does not stop the read.
        EXPECT_EQ(nfe.total.ISSQNtot.cRegTrib, TRegTribISSQN::cRegTrib0);
        EXPECT_EQ(nfe.total.vNFTot, 99.5);
        // The transp group has no modFrete, which gives modFrete0, a valid code and not an empty
        // one.
        EXPECT_EQ(nfe.transp.modFrete, TmodFrete::modFrete0);
        EXPECT_EQ(nfe.transp.transporta.xNome, QStringLiteral("T & T"));
        ASSERT_EQ(nfe.transp.vol.Count(), 1);
        EXPECT_EQ(nfe.transp.vol.Items(0)->lacres.Count(), 3);
        EXPECT_EQ(nfe.cobr.fat.nFat, QStringLiteral("ANTES"));
        ASSERT_EQ(nfe.cobr.dup.Count(), 1);
        EXPECT_EQ(nfe.cobr.dup.Items(0)->dVenc, DataHora(2025, 1, 10));
        ASSERT_EQ(nfe.pag.Count(), 2);
        // In 4.00 each detPag is one entry of the list, while the change belongs to the list as a
        // whole.
        EXPECT_EQ(nfe.pag.vTroco, Currency(1.5));
        EXPECT_EQ(nfe.pag.Items(0)->tPag, TFormaPagamento::fpCartaoCredito);
        EXPECT_EQ(nfe.pag.Items(0)->tBand, TtBand::tBand02);
        // The card has no tpIntegra, and this code has an empty value for that case.
        EXPECT_EQ(nfe.pag.Items(0)->tpIntegra, TtpIntegra::tpIntegraNenhum);
        // An unknown tPag such as ZZ reads as cash, so cash in the model may stand for a code the
        // reader did not know.
        EXPECT_EQ(nfe.pag.Items(1)->tPag, TFormaPagamento::fpDinheiro);
        EXPECT_EQ(nfe.pag.Items(1)->tBand, TtBand::tBandNenhum);
    }
    {
        SCOPED_TRACE("3.10");
        const auto n = Lida(Nota(total + pag310, QStringLiteral("3.10")));
        ASSERT_EQ(n->pag.Count(), 2);
        EXPECT_EQ(n->pag.Items(1)->tPag, TFormaPagamento::fpCartaoDebito);
    }
    {
        SCOPED_TRACE("2.00");
        const auto n = Lida(Nota(total + pag310, QStringLiteral("2.00")));
        // Payments are not read at all in 2.00, although the XML holds two.
        EXPECT_EQ(n->pag.Count(), 0);
        // vServ is read in every version tried here, while dCompet and vISSRet depend on the
        // version: both are in the XML and both stay empty in 2.00.
        EXPECT_EQ(n->total.ISSQNtot.vServ, Currency(10));
        EXPECT_EQ(n->total.ISSQNtot.dCompet, DataHoraNaoInformada());
        EXPECT_EQ(n->total.ISSQNtot.vISSRet, Currency());
    }
}

TEST(NFeXmlReader, ClosingGroups)
{
    // Most lists hold one complete entry and one lacking its attribute or codes, so the value read
    // and the default are checked side by side.
    const auto n = Lida(Nota(QStringLiteral(
        "<infAdic><obsCont xCampo=\"P\"><xTexto>1</xTexto></obsCont><obsFisco><xTexto>2"
        "</xTexto></obsFisco><procRef><nProc>X</nProc></procRef><procRef><nProc>Y</nProc>"
        "<indProc>9</indProc><tpAto>08</tpAto></procRef></infAdic>"
        "<cana><safra>2024</safra><forDia dia=\"3\"><qtde>1.5</qtde></forDia><forDia><qtde>2"
        "</qtde></forDia><deduc><xDed>D</xDed><vDed>1</vDed></deduc></cana>"
        "<infRespTec><CNPJ>1</CNPJ><idCSRT>01</idCSRT><hashCSRT>H</hashCSRT></infRespTec>"
        "<agropecuario><defensivo><nReceituario>R</nReceituario></defensivo><guiaTransito>"
        "<UFGuia>SP</UFGuia><tpGuia>2</tpGuia><nGuia>000123</nGuia></guiaTransito>"
        "</agropecuario>")));
    const TInfAdic &a = n->infAdic;
    EXPECT_EQ(a.obsCont.Items(0)->xCampo, QStringLiteral("P"));
    EXPECT_TRUE(a.obsFisco.Items(0)->xCampo.isEmpty());
    ASSERT_EQ(a.procRef.Count(), 2);
    // A missing indProc gives indProc0, a real code, while a missing tpAto gives the empty value.
    // Only the second can be recognised afterwards as not informed.
    EXPECT_EQ(a.procRef.Items(0)->indProc, TindProc::indProc0);
    EXPECT_EQ(a.procRef.Items(0)->tpAto, TtpAto::tpAtoNenhum);
    EXPECT_EQ(a.procRef.Items(1)->indProc, TindProc::indProc9);
    EXPECT_EQ(a.procRef.Items(1)->tpAto, TtpAto::tpAto08);
    ASSERT_EQ(n->cana.forDia.Count(), 2);
    EXPECT_EQ(n->cana.forDia.Items(0)->dia, 3);
    // A forDia without its attribute gets day 0. This is tolerated, unlike an attribute that is
    // present but not a number, which ends the read.
    EXPECT_EQ(n->cana.forDia.Items(1)->dia, 0);
    EXPECT_EQ(n->cana.forDia.Items(0)->qtde, Currency(1.5));
    // idCSRT is a number in the model, so 01 becomes 1 and the zero has to be put back when it is
    // written.
    EXPECT_EQ(n->infRespTec.idCSRT, 1);
    EXPECT_EQ(n->infRespTec.hashCSRT, QStringLiteral("H"));
    EXPECT_EQ(n->agropecuario.defensivo.Items(0)->nReceituario, QStringLiteral("R"));
    EXPECT_EQ(n->agropecuario.guiaTransito.tpGuia, TtpGuia::tpGuia2);
    // The zeros on the left are dropped from this text field too: 000123 is stored as 123.
    EXPECT_EQ(n->agropecuario.guiaTransito.nGuia, QStringLiteral("123"));
}

} // namespace
