// TCTeXmlReader: the frame (root, protocol, infCte with its version and the order of its groups
// by kind, infCTeSupl, signature), the typed reads, the identification, the complement, the
// parties, the small groups of infCte and the GTV-e's own groups.

#include "documents/cte/xml/reader/CTeXmlReader.h"

#include "documents/core/FormatacaoCampoXml.h"
#include "documents/core/fis/EFisException.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace fiscte {

// Typed reads ------------------------------------------------------------------------------------
//
// A value the document's own type does not allow (a number that is not one, one beyond what the
// model holds, a key or CNPJ of another length) ends the read with EFisException naming the tag
// and the value, never read as something else.

namespace {

// Does not return, so the checks below can call it and go on as if the value were good. The
// three-argument arg() fills all places in one pass, so a "%2" or "%3" inside the offending text
// is printed as it is, not expanded. The tag is plain Latin-1, while the reason carries accents
// and is decoded as UTF-8.
[[noreturn]] void Invalido(const char *tag, const QString &texto, const char *motivo)
{
    throw EFisException(QStringLiteral("Conteúdo inválido em %1: \"%2\" %3")
                            .arg(QString::fromLatin1(tag), texto, QString::fromUtf8(motivo)));
}

// The emptiness test is needed because all_of is true for an empty range. Comparing with '0' to
// '9' keeps out the digits of other scripts, which QChar::isDigit would accept.
bool SoDigitos(QStringView texto)
{
    return !texto.isEmpty() &&
           std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The largest magnitude the model's values hold (a Currency's).
constexpr double MaiorDecimal = 922337203685477.0;

// A plain decimal as the layouts write it: an optional sign, digits and separators ('.' or ','),
// at least one digit. No exponent, no "NaN" or "INF".
bool DecimalSimples(QStringView texto)
{
    // At most one sign is dropped: in "--5" the second '-' reaches the loop and is refused.
    if (texto.startsWith(u'-') || texto.startsWith(u'+'))
        texto = texto.mid(1);
    // Records that a digit was seen. Without it "-", "." and the empty text would pass, since
    // nothing in them is a forbidden character. The number and order of separators are not judged
    // here, so "1.234,56" passes and its meaning is left to TextoParaDecimalXml.
    bool digito = false;
    for (QChar c : texto) {
        if (c >= u'0' && c <= u'9')
            digito = true;
        else if (c != u'.' && c != u',')
            return false;
    }
    return digito;
}

// Empty text passes, because an absent key is stored as empty; a tag that must be there has to be
// tested by the caller. Only length and digits are looked at, and the text is handed back
// unchanged.
QString ConfereChave(const char *tag, const QString &texto)
{
    if (!texto.isEmpty() && (texto.size() != 44 || !SoDigitos(texto)))
        Invalido(tag, texto, "não é uma chave de acesso de 44 dígitos.");
    return texto;
}

// Twelve digits or capital letters and two check digits.
QString ConfereCnpj(const char *tag, const QString &texto)
{
    // Capital letters only: a lower-case letter in the first twelve positions makes the whole CNPJ
    // invalid.
    const auto alfanumerico = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
    };
    // The length test has to come first. It guards begin() + 12, which would run past the end of a
    // shorter text, and it makes mid(12) exactly the two check digits.
    if (!texto.isEmpty() &&
        (texto.size() != 14 || !std::all_of(texto.begin(), texto.begin() + 12, alfanumerico) ||
         !SoDigitos(QStringView(texto).mid(12))))
        Invalido(tag, texto, "não é um CNPJ de 14 caracteres.");
    return texto;
}

// The same contract as ConfereChave: empty is accepted, otherwise exactly eleven digits, returned
// with leading zeros because the value stays text.
QString ConfereCpf(const char *tag, const QString &texto)
{
    if (!texto.isEmpty() && (texto.size() != 11 || !SoDigitos(texto)))
        Invalido(tag, texto, "não é um CPF de 11 dígitos.");
    return texto;
}

} // namespace

// The base of most typed reads below. An absent tag comes back as empty text, and Inteiro, Chave,
// Cnpj and Cpf count on that to tell "not given" from "wrong".
QString TCTeXmlReader::Texto(TNo pai, const char *tag)
{
    return ObterConteudo(FilhoLocal(pai, tag), TTipoCampoXml::ctTexto).AsString();
}

int TCTeXmlReader::Inteiro(TNo pai, const char *tag)
{
    const QString texto = Texto(pai, tag);
    if (texto.isEmpty())
        return 0;
    // Checked before toInt, which would also accept a sign or surrounding blanks: "+5" is refused
    // here. The inner test only picks the message, so "-12" is reported as negative and "1a" as
    // not a whole number.
    if (!SoDigitos(texto))
        Invalido(tag, texto,
                 texto.startsWith(u'-') && SoDigitos(QStringView(texto).mid(1))
                     ? "não pode ser negativo."
                     : "não é um número inteiro.");
    // With digits only, the one way left to fail is overflow: "2147483647" is accepted and
    // "2147483648" is refused. Leading zeros are lost, so "007" gives 7.
    bool ok = false;
    const int valor = texto.toInt(&ok);
    if (!ok)
        Invalido(tag, texto, "está fora do intervalo aceito.");
    return valor;
}

// Finds the element and leaves the rest to Decimal, which also serves callers that already hold
// the node.
double TCTeXmlReader::Numero(TNo pai, const char *tag)
{
    return Decimal(FilhoLocal(pai, tag), tag);
}

double TCTeXmlReader::Decimal(TNo no, const char *tag)
{
    // Most value tags a group may hold are absent: their zero needs no conversion.
    if (!no)
        return 0;
    const QString texto = ObterConteudo(no, TTipoCampoXml::ctTexto).AsString();
    if (texto.isEmpty())
        return 0;
    // The form is checked before the conversion, so that texts such as "1e5" or "NaN" are refused
    // with the tag's name and never reach TextoParaDecimalXml.
    if (!DecimalSimples(texto))
        Invalido(tag, texto, "não é um número decimal.");
    const double valor = TextoParaDecimalXml(texto);
    // Written as a negated "less than" so that a NaN, for which every such comparison is false, is
    // refused too. The limit itself is outside the range: 922337203685477 is refused and
    // 922337203685476 passes.
    if (!(std::fabs(valor) < MaiorDecimal))
        Invalido(tag, texto, "está fora do intervalo aceito.");
    return valor;
}

Currency TCTeXmlReader::Valor(TNo pai, const char *tag)
{
    // Numero has already refused magnitudes beyond a Currency's range, so this conversion receives
    // only values that fit.
    return Currency(Numero(pai, tag));
}

QDateTime TCTeXmlReader::DataHora(TNo pai, const char *tag)
{
    return ObterConteudo(FilhoLocal(pai, tag), TTipoCampoXml::ctDataHora).AsDateTime();
}

QDateTime TCTeXmlReader::Hora(TNo pai, const char *tag)
{
    return ObterConteudo(FilhoLocal(pai, tag), TTipoCampoXml::ctHora).AsDateTime();
}

// Unlike Inteiro it has no shortcut from empty text to 0: whatever the tag holds, even nothing,
// goes to TryStrToInt, and a refusal there ends the read.
int TCTeXmlReader::TextoInteiro(TNo pai, const char *tag)
{
    const QString texto = Texto(pai, tag);
    int valor = 0;
    if (!TryStrToInt(texto, valor))
        Invalido(tag, texto, "não é um número inteiro.");
    return valor;
}

QString TCTeXmlReader::Chave(TNo pai, const char *tag)
{
    return ConfereChave(tag, Texto(pai, tag));
}

QString TCTeXmlReader::Cnpj(TNo pai, const char *tag)
{
    return ConfereCnpj(tag, Texto(pai, tag));
}

QString TCTeXmlReader::CNPJCPF(TNo no)
{
    // By their exact names, as the layout names them.
    const QString cnpj = ObterConteudo(Filho(no, "CNPJ"), TTipoCampoXml::ctTexto).AsString();
    // A CNPJ that is present but malformed raises at once; the CPF is looked at only when the CNPJ
    // is empty. With both filled the CNPJ wins.
    if (!cnpj.isEmpty())
        return ConfereCnpj("CNPJ", cnpj);
    return ConfereCpf("CPF", ObterConteudo(Filho(no, "CPF"), TTipoCampoXml::ctTexto).AsString());
}

QString TCTeXmlReader::Cpf(TNo pai, const char *tag)
{
    return ConfereCpf(tag, Texto(pai, tag));
}

// Frame ------------------------------------------------------------------------------------------

namespace {

// "4.00", "4,00" or " 4.00 ": both separators are decimal ones, only the last one counts.
double VersaoDoAtributo(const QString &texto)
{
    return TextoParaDecimalXml(texto.trimmed());
}

// Pairs the name of a processed wrapper's root with the name of the document element inside it.
struct TRaizProcessada
{
    const char *raiz;
    const char *documento;
};
// LerXml unwraps only the roots listed here, so a further kind of wrapper needs its own row. A
// root not in the table is taken as the bare document.
constexpr TRaizProcessada kRaizesProcessadas[] = {
    {"cteProc", "CTe"},
    {"cteOSProc", "CTeOS"},
    {"cteSimpProc", "CTeSimp"},
    {"GTVeProc", "GTVe"},
};

} // namespace

// Each failure is thrown, so true is the only value returned. The model is filled as the read goes
// on: an exception halfway leaves it partly written, and the caller should then discard it.
bool TCTeXmlReader::LerXml()
{
    if (!CTe)
        throw Exception(
            QStringLiteral("Destino não informado, informe a classe [TCTe] de destino."));
    if (Arquivo.isEmpty())
        throw Exception(QStringLiteral("Arquivo Xml do CTe não carregado."));

    TFisXmlDocument &doc = Documento();
    doc.Clear();
    doc.LoadFromString(Arquivo);
    TNo raiz = doc.Root();

    // Starts as the root itself, for a bare document, and is replaced when the root turns out to
    // be a wrapper. The name compared is the qualified one, so a prefix on the root would count as
    // part of it.
    TNo documento = raiz;
    const QString nomeRaiz = raiz ? raiz->GetQualifiedName() : QString();
    for (const TRaizProcessada &p : kRaizesProcessadas) {
        if (nomeRaiz == QLatin1String(p.raiz)) {
            LerProtCTe(Filho(raiz, "protCTe"));
            documento = Filho(raiz, p.documento);
            break;
        }
    }
    TNo inf = FilhoLocal(documento, "infCte");
    // Decides whether this is a document at all: a root of any name is accepted as long as infCte
    // is found below it.
    if (!inf)
        throw Exception(QStringLiteral("Arquivo Xml incorreto."));
    QString valor;
    if (!Atributo(inf, "Id", valor))
        throw Exception(QStringLiteral("Não encontrei o atributo: Id."));
    CTe->infCte.Id = valor;
    if (!Atributo(inf, "versao", valor))
        throw Exception(QStringLiteral("Não encontrei o atributo: versão."));
    // Must be stored before the groups are read, because LerComplementoAnulacao chooses its target
    // by this number.
    CTe->infCte.versao = VersaoDoAtributo(valor);

    // Read ahead of the other groups because tpCTe and mod, which it fills, choose the branch
    // below. When ide is absent the choice rests on the values the model already held.
    LerIde(FilhoLocal(inf, "ide"));
    // The type is tested before the model: a GTV-e or a simplified CT-e takes its own branch
    // whatever mod holds. Of the rest, 57 is read as an ordinary CT-e and any other number as a
    // CT-e OS.
    const TtpCTe tipo = CTe->ide.tpCTe;
    if (tipo == TtpCTe::ctGTVe) {
        LerCompl(FilhoLocal(inf, "compl"));
        LerEmit(FilhoLocal(inf, "emit"));
        LerRem(FilhoLocal(inf, "rem"));
        LerDest(FilhoLocal(inf, "dest"));
        LerEnderecoCurto(FilhoLocal(inf, "origem"), CTe->origem);
        LerEnderecoCurto(FilhoLocal(inf, "destino"), CTe->destino);
        LerDetGTV(FilhoLocal(inf, "detGTV"));
    } else if (tipo == TtpCTe::ctCTeSimp || tipo == TtpCTe::ctSubstCTeSimp) {
        LerCompl(FilhoLocal(inf, "compl"));
        LerEmit(FilhoLocal(inf, "emit"));
        LerToma(FilhoLocal(inf, "toma"));
        LerInfCarga(FilhoLocal(inf, "infCarga"), CTe->infCarga);
        LerDet(inf);
        if (TNo modal = FilhoLocal(inf, "infModal")) {
            LerRodo(FilhoLocal(modal, "rodo"), CTe->infModal.rodo);
            LerAereo(FilhoLocal(modal, "aereo"), CTe->infModal.aereo);
            LerAquav(FilhoLocal(modal, "aquav"), CTe->infModal.aquav);
        }
        LerCobr(FilhoLocal(inf, "cobr"), CTe->cobr);
        LerInfCteSub(FilhoLocal(inf, "infCteSub"), CTe->infCteSub);
        LerImp(FilhoLocal(inf, "imp"));
        LerPgtoVinc(Filho(inf, "pgtoVinc"));
        // This group fills two places of the model: the two sums go to total as Currency, while
        // vTotDFe goes to imp as a double.
        if (TNo total = FilhoLocal(inf, "total")) {
            CTe->total.vTPrest = Valor(total, "vTPrest");
            CTe->total.vTRec = Valor(total, "vTRec");
            // Read for the substitute too: the writer writes it for both.
            CTe->imp.vTotDFe = Numero(total, "vTotDFe");
        }
    } else if (CTe->ide.mod == 57) {
        LerCompl(FilhoLocal(inf, "compl"));
        LerEmit(FilhoLocal(inf, "emit"));
        LerRem(FilhoLocal(inf, "rem"));
        LerExped(FilhoLocal(inf, "exped"));
        LerReceb(FilhoLocal(inf, "receb"));
        LerDest(FilhoLocal(inf, "dest"));
        LerVPrest(FilhoLocal(inf, "vPrest"));
        LerImp(FilhoLocal(inf, "imp"));
        LerPgtoVinc(Filho(inf, "pgtoVinc"));
        LerInfCTeNorm(FilhoLocal(inf, "infCTeNorm"));
        LerComplementoAnulacao(inf);
    } else {
        LerCompl(FilhoLocal(inf, "compl"));
        LerEmit(FilhoLocal(inf, "emit"));
        LerToma(FilhoLocal(inf, "toma"));
        LerVPrest(FilhoLocal(inf, "vPrest"));
        LerImp(FilhoLocal(inf, "imp"));
        LerPgtoVinc(Filho(inf, "pgtoVinc"));
        LerInfCTeNorm(FilhoLocal(inf, "infCTeNorm"));
        // The CT-e OS takes the complement reference but no voiding group.
        TInfCteAnu anulacao = CTe->infCteAnu;
        LerComplementoAnulacao(inf);
        // The call above reads both groups, so the copy taken before it is put back and infCteAnu
        // ends as it was before the read. A malformed key in that group still raises.
        CTe->infCteAnu = anulacao;
    }
    // From here on the steps are common to all four branches.
    LerAutXML(inf);
    LerInfRespTec(FilhoLocal(inf, "infRespTec"));

    // infCTeSupl and Signature are siblings of infCte, hence the search below documento and not
    // below inf.
    LerInfCTeSupl(FilhoLocal(documento, "infCTeSupl"));
    LerAssinatura(FilhoLocal(documento, "Signature"));
    return true;
}

// Runs before the document inside the wrapper has been looked for, so procCTe may already be
// filled when LerXml goes on to throw. Without infProt the earlier protocol values stay.
void TCTeXmlReader::LerProtCTe(TNo protCTe)
{
    TNo inf = FilhoLocal(protCTe, "infProt");
    if (!inf)
        return;
    TProcCTe &p = CTe->procCTe;
    // A shared conversion, which raises on a code outside its table: an odd tpAmb here stops the
    // read before the document itself is reached.
    p.tpAmb = StrToTipoAmbiente(Texto(inf, "tpAmb"));
    p.verAplic = Texto(inf, "verAplic");
    p.chCTe = Chave(inf, "chCTe");
    p.dhRecbto = DataHora(inf, "dhRecbto");
    p.nProt = Texto(inf, "nProt");
    p.digVal = Texto(inf, "digVal");
    p.cStat = Inteiro(inf, "cStat");
    p.xMotivo = Texto(inf, "xMotivo");
    p.cMsg = Inteiro(inf, "cMsg");
    p.xMsg = Texto(inf, "xMsg");
}

void TCTeXmlReader::LerInfCTeSupl(TNo supl)
{
    if (!supl)
        return;
    // The text may carry the CDATA marks as literal characters. They are cut out, so
    // "<![CDATA[abc]]>" is stored as "abc"; 9 and 3 are the lengths of the two marks.
    QString qr = ObterConteudo(Filho(supl, "qrCodCTe"), TTipoCampoXml::ctTexto).AsString();
    const qsizetype abre = qr.indexOf(QLatin1StringView("<![CDATA["));
    if (abre >= 0)
        qr.remove(abre, 9);
    // Searched after the opening mark is gone, since that removal shifts the positions. The two
    // marks are handled independently, and text without either is stored untouched.
    const qsizetype fecha = qr.indexOf(QLatin1StringView("]]>"));
    if (fecha >= 0)
        qr.remove(fecha, 3);
    CTe->infCTeSupl.qrCodCTe = qr;
}

void TCTeXmlReader::LerAssinatura(TNo signature)
{
    if (!signature)
        return;
    // The groups by local name, the three values by exact name; a missing group leaves the
    // values it holds as they were.
    auto valor = [this](TNo pai, const char *tag) {
        return ObterConteudo(Filho(pai, tag), TTipoCampoXml::ctTexto).AsString();
    };
    TSignature &s = CTe->signature;
    if (TNo reference = FilhoLocal(FilhoLocal(signature, "SignedInfo"), "Reference")) {
        QString uri;
        // A Reference without the attribute clears the URI, so none is left over from an earlier
        // read.
        s.URI = Atributo(reference, "URI", uri) ? uri : QString();
        s.DigestValue = valor(reference, "DigestValue");
    }
    // Stored whenever Signature is present, so an absent SignatureValue empties the field, unlike
    // the values inside Reference and X509Data, which depend on their own group.
    s.SignatureValue = valor(signature, "SignatureValue");
    if (TNo x509 = FilhoLocal(FilhoLocal(signature, "KeyInfo"), "X509Data"))
        s.X509Certificate = valor(x509, "X509Certificate");
}

// Identification ---------------------------------------------------------------------------------

void TCTeXmlReader::LerIde(TNo ide)
{
    if (!ide)
        return;
    TIde &i = CTe->ide;
    i.cUF = Inteiro(ide, "cUF");
    i.cCT = Inteiro(ide, "cCT");
    // CFOP, mod and serie use the strict TextoInteiro, while cUF, cCT and the other numbers fall
    // back to 0 when empty.
    i.CFOP = TextoInteiro(ide, "CFOP");
    i.natOp = Texto(ide, "natOp");
    // Layout 2.00's payment form, read back when written.
    if (FilhoLocal(ide, "forPag"))
        i.forPag = Codigo(ide, "forPag", ConverteStrParaForPag);
    i.mod = TextoInteiro(ide, "mod");
    i.serie = TextoInteiro(ide, "serie");
    i.nCT = Inteiro(ide, "nCT");
    i.dhEmi = DataHora(ide, "dhEmi");
    i.tpImp = StrToTipoImpressao(Texto(ide, "tpImp"));
    i.tpEmis = StrToTipoEmissao(Texto(ide, "tpEmis"));
    i.cDV = Inteiro(ide, "cDV");
    i.tpAmb = StrToTipoAmbiente(Texto(ide, "tpAmb"));
    // An unknown or absent code silently becomes the first type of the list, and LerXml then picks
    // its branch from that value.
    i.tpCTe = Codigo(ide, "tpCTe", ConverteStrParaTpCTe);
    // Read only when present because the shared conversion raises on a code outside its table; an
    // absent or empty procEmi keeps the model's value.
    CodigoSePresente(ide, "procEmi", StrToProcessoEmissao, i.procEmi);
    i.verProc = Texto(ide, "verProc");
    // Only the exact text "1" means yes. Absent, empty or any other content is stored as indNao,
    // never left as it was.
    i.indGlobalizado =
        Texto(ide, "indGlobalizado") == u"1" ? TIndicador::indSim : TIndicador::indNao;
    i.refCTE = Chave(ide, "refCTE");
    i.cMunEnv = Inteiro(ide, "cMunEnv");
    i.xMunEnv = Texto(ide, "xMunEnv");
    i.UFEnv = Texto(ide, "UFEnv");
    i.modal = StrToModal(Texto(ide, "modal"));
    i.tpServ = Codigo(ide, "tpServ", ConverteStrParaTpServ);
    i.cMunIni = Inteiro(ide, "cMunIni");
    i.xMunIni = Texto(ide, "xMunIni");
    i.UFIni = Texto(ide, "UFIni");
    i.cMunFim = Inteiro(ide, "cMunFim");
    i.xMunFim = Texto(ide, "xMunFim");
    i.UFFim = Texto(ide, "UFFim");
    // The presence test keeps the model's value when the tag is absent; Codigo alone would
    // overwrite it with the first value of the list.
    if (FilhoLocal(ide, "retira"))
        i.retira = Codigo(ide, "retira", ConverteStrParaRetira);
    i.xDetRetira = Texto(ide, "xDetRetira");
    i.dhCont = DataHora(ide, "dhCont");
    i.xJust = Texto(ide, "xJust");
    CodigoSePresente(ide, "indIEToma", StrToIndIEDest, i.indIEToma);
    i.dhSaidaOrig = DataHora(ide, "dhSaidaOrig");
    i.dhChegadaDest = DataHora(ide, "dhChegadaDest");

    if (TNo g = Filho(ide, "gCompraGov")) {
        TgCompraGovReduzido &c = i.gCompraGov;
        c.tpEnteGov =
            StrToTpEnteGov(ObterConteudo(Filho(g, "tpEnteGov"), TTipoCampoXml::ctTexto).AsString());
        TNo redutor = Filho(g, "pRedutor");
        c.pRedutor =
            redutor ? TextoParaDecimalXml(ObterConteudo(redutor, TTipoCampoXml::ctTexto).AsString())
                    : 0;
        c.tpOperGov =
            StrToTpOperGov(ObterConteudo(Filho(g, "tpOperGov"), TTipoCampoXml::ctTexto).AsString());
        // Emptied only when gCompraGov is present, so an ide without that group keeps the earlier
        // references.
        c.refDFe.Clear();
        for (TNo r : Filhos(g, "refDFeAnt"))
            c.refDFe.New()->refDFeAnt = ObterConteudo(r, TTipoCampoXml::ctTexto).AsString();
    }
    // Emptied whenever ide is present, so a document without a route ends with an empty list, not
    // with the previous one.
    i.infPercurso.Clear();
    for (TNo p : FilhosLocal(ide, "infPercurso"))
        i.infPercurso.New()->UFPer = Texto(p, "UFPer");

    // The same group is accepted under three names, tried in this order, and the first found wins.
    // In the last case both the group and the code inside it are called toma.
    TNo toma3 = FilhoLocal(ide, "toma03");
    if (!toma3)
        toma3 = FilhoLocal(ide, "toma3");
    if (!toma3)
        toma3 = FilhoLocal(ide, "toma");
    if (toma3)
        i.toma03.toma = Codigo(toma3, "toma", ConverteStrParaToma);
    // Two accepted names again, with toma4 preferred over tomaTerceiro.
    TNo toma4 = FilhoLocal(ide, "toma4");
    if (!toma4)
        toma4 = FilhoLocal(ide, "tomaTerceiro");
    if (toma4) {
        TToma4 &t = i.toma4;
        t.toma = Codigo(toma4, "toma", ConverteStrParaToma);
        // The code is copied so that toma03.toma holds it whichever group the XML used. As this
        // runs after the toma03 read, toma4 prevails when both are present.
        i.toma03.toma = t.toma;
        LerParte(toma4, t, t.enderToma, "enderToma");
    }
}

// Complement ------------------------------------------------------------------------------------

void TCTeXmlReader::LerCompl(TNo c)
{
    if (!c)
        return;
    TCompl &m = CTe->Compl;
    m.xCaracAd = Texto(c, "xCaracAd");
    m.xCaracSer = Texto(c, "xCaracSer");
    m.xEmi = Texto(c, "xEmi");
    m.origCalc = Texto(c, "origCalc");
    m.destCalc = Texto(c, "destCalc");
    m.xObs = Texto(c, "xObs");
    if (TNo f = FilhoLocal(c, "fluxo")) {
        m.fluxo.xOrig = Texto(f, "xOrig");
        m.fluxo.xDest = Texto(f, "xDest");
        m.fluxo.xRota = Texto(f, "xRota");
        for (TNo p : FilhosLocal(f, "pass"))
            m.fluxo.pass.New()->xPass = Texto(p, "xPass");
    }
    LerEntrega(FilhoLocal(c, "Entrega"));
    // Both observation lists have the same collection type, so one lambda fills them. xCampo is an
    // attribute of the entry, while xTexto is a child element.
    auto observacoes = [this](TNo pai, const char *tag, TObsContCollection &lista) {
        for (TNo o : FilhosLocal(pai, tag)) {
            TObsContCollectionItem &item = *lista.New();
            QString campo;
            item.xCampo = Atributo(o, "xCampo", campo) ? campo : QString();
            item.xTexto = Texto(o, "xTexto");
        }
    };
    observacoes(c, "ObsCont", m.ObsCont);
    observacoes(c, "ObsFisco", m.ObsFisco);
}

void TCTeXmlReader::LerEntrega(TNo e)
{
    if (!e)
        return;
    TEntrega &m = CTe->Compl.Entrega;
    // Reset first, so that an Entrega without a date or hour group ends as not informed. Only the
    // kinds are reset: semData, comData and the others keep old values, so TipoData and TipoHora
    // tell which of them to read.
    m.TipoData = TtpPer::dpNaoInformado;
    m.TipoHora = TtpHor::hrNaoInformado;
    // The kind follows the group found, whatever code it holds.
    if (TNo g = FilhoLocal(e, "semData")) {
        m.TipoData = TtpPer::dpSemData;
        m.semData.tpPer = Codigo(g, "tpPeriodo", ConverteStrParaTpPer);
    } else if (TNo g = FilhoLocal(e, "comData")) {
        m.TipoData = TtpPer::dpNaData;
        m.comData.tpPer = Codigo(g, "tpPer", ConverteStrParaTpPer);
        m.comData.dProg = DataHora(g, "dProg");
    } else if (TNo g = FilhoLocal(e, "noPeriodo")) {
        m.TipoData = TtpPer::dpNoPeriodo;
        m.noPeriodo.tpPer = Codigo(g, "tpPer", ConverteStrParaTpPer);
        m.noPeriodo.dIni = DataHora(g, "dIni");
        m.noPeriodo.dFim = DataHora(g, "dFim");
    }
    // The hour is chosen independently of the date, so semData may go together with comHora. Among
    // the three hour groups the first in this order wins.
    if (TNo g = FilhoLocal(e, "semHora")) {
        m.TipoHora = TtpHor::hrSemHora;
        m.semHora.tpHor = Codigo(g, "tpHor", ConverteStrParaTpHor);
    } else if (TNo g = FilhoLocal(e, "comHora")) {
        m.TipoHora = TtpHor::hrNoHorario;
        m.comHora.tpHor = Codigo(g, "tpHor", ConverteStrParaTpHor);
        m.comHora.hProg = Hora(g, "hProg");
    } else if (TNo g = FilhoLocal(e, "noInter")) {
        m.TipoHora = TtpHor::hrNoIntervalo;
        m.noInter.tpHor = Codigo(g, "tpHor", ConverteStrParaTpHor);
        m.noInter.hIni = Hora(g, "hIni");
        m.noInter.hFim = Hora(g, "hFim");
    }
}

// Parties ---------------------------------------------------------------------------------------

void TCTeXmlReader::LerEndereco(TNo ender, TEndereco &e)
{
    if (!ender)
        return;
    e.xLgr = Texto(ender, "xLgr");
    e.nro = Texto(ender, "nro");
    e.xCpl = Texto(ender, "xCpl");
    e.xBairro = Texto(ender, "xBairro");
    e.cMun = Inteiro(ender, "cMun");
    e.xMun = Texto(ender, "xMun");
    // Stored as a number, so leading zeros vanish: "01310100" becomes 1310100. Code that turns it
    // back into text has to pad it to eight digits.
    e.CEP = Inteiro(ender, "CEP");
    e.UF = Texto(ender, "UF");
    e.cPais = Inteiro(ender, "cPais");
    e.xPais = Texto(ender, "xPais");
}

// Differs from LerEndereco in taking fone and no country. It serves the emitter's address and the
// GTV-e's origem and destino.
void TCTeXmlReader::LerEnderecoCurto(TNo ender, TEnderEmit &e)
{
    if (!ender)
        return;
    e.xLgr = Texto(ender, "xLgr");
    e.nro = Texto(ender, "nro");
    e.xCpl = Texto(ender, "xCpl");
    e.xBairro = Texto(ender, "xBairro");
    e.cMun = Inteiro(ender, "cMun");
    e.xMun = Texto(ender, "xMun");
    e.CEP = Inteiro(ender, "CEP");
    e.UF = Texto(ender, "UF");
    e.fone = Texto(ender, "fone");
}

void TCTeXmlReader::LerEmit(TNo no)
{
    if (!no)
        return;
    TEmit &e = CTe->emit;
    e.CNPJCPF = CNPJCPF(no);
    e.IE = Texto(no, "IE");
    e.IEST = Texto(no, "IEST");
    e.xNome = Texto(no, "xNome");
    e.xFant = Texto(no, "xFant");
    // Read without a presence test, so an absent CRT stores the first value of its list.
    e.CRT = Codigo(no, "CRT", ConverteStrParaCRTCTe);
    e.ISUFEmit = ObterConteudo(Filho(no, "ISUFEmit"), TTipoCampoXml::ctTexto).AsString();
    LerEnderecoCurto(FilhoLocal(no, "enderEmit"), e.enderEmit);
}

// The rows the parties share; xFant and ISUF where the party's class has them.
template <class TParte>
void TCTeXmlReader::LerParte(TNo no, TParte &p, TEndereco &ender, const char *grupoEnder)
{
    // There is no null test here: each caller, LerIde for toma4 included, checks the node first.
    p.CNPJCPF = CNPJCPF(no);
    p.IE = Texto(no, "IE");
    p.xNome = Texto(no, "xNome");
    // Since p's type is a template parameter, the branch is dropped at compile time for a class
    // without the member. Giving a party class an xFant or ISUF is enough to have it read.
    if constexpr (requires { p.xFant; })
        p.xFant = Texto(no, "xFant");
    p.fone = Texto(no, "fone");
    if constexpr (requires { p.ISUF; })
        p.ISUF = Texto(no, "ISUF");
    p.email = Texto(no, "email");
    // An absent address group leaves ender as it was, although the rows above have been
    // overwritten.
    LerEndereco(FilhoLocal(no, grupoEnder), ender);
}

// The address member and its tag have another name in each party, so this method and the three
// after it exist to pass the right pair to LerParte.
void TCTeXmlReader::LerRem(TNo no)
{
    if (no)
        LerParte(no, CTe->rem, CTe->rem.enderReme, "enderReme");
}

void TCTeXmlReader::LerExped(TNo no)
{
    if (no)
        LerParte(no, CTe->exped, CTe->exped.enderExped, "enderExped");
}

void TCTeXmlReader::LerReceb(TNo no)
{
    if (no)
        LerParte(no, CTe->receb, CTe->receb.enderReceb, "enderReceb");
}

void TCTeXmlReader::LerDest(TNo no)
{
    if (no)
        LerParte(no, CTe->dest, CTe->dest.enderDest, "enderDest");
}

void TCTeXmlReader::LerToma(TNo no)
{
    if (!no)
        return;
    TToma &t = CTe->toma;
    LerParte(no, t, t.enderToma, "enderToma");
    // Guarded so that a party without the code keeps the model's value, which Codigo would replace
    // with the first of the list.
    if (FilhoLocal(no, "toma"))
        t.toma = Codigo(no, "toma", ConverteStrParaToma);
    CodigoSePresente(no, "indIEToma", StrToIndIEDest, t.indIEToma);
}

// Small groups ----------------------------------------------------------------------------------

void TCTeXmlReader::LerComplementoAnulacao(TNo inf)
{
    // Version 4.00 gives 4 and fills the list; 3.00 gives 3, which is not above 3, and fills the
    // single infCteComp from the first group found. The target not chosen is left as it was.
    if (CTe->infCte.versao > 3) {
        CTe->infCteCompLista.Clear();
        for (TNo c : FilhosLocal(inf, "infCteComp"))
            CTe->infCteCompLista.New()->chCTe = Chave(c, "chCTe");
    } else if (TNo c = FilhoLocal(inf, "infCteComp")) {
        CTe->infCteComp.chCTe = Chave(c, "chCTe");
    }
    // Read for any version, after either branch above. Its dEmi is converted as a date, not as the
    // date and time that DataHora reads.
    if (TNo a = FilhoLocal(inf, "infCteAnu")) {
        CTe->infCteAnu.chCte = Chave(a, "chCte");
        CTe->infCteAnu.dEmi =
            ObterConteudo(FilhoLocal(a, "dEmi"), TTipoCampoXml::ctData).AsDateTime();
    }
}

void TCTeXmlReader::LerAutXML(TNo inf)
{
    CTe->autXML.Clear();
    for (TNo a : FilhosLocal(inf, "autXML"))
        CTe->autXML.New()->CNPJCPF = CNPJCPF(a);
}

void TCTeXmlReader::LerInfRespTec(TNo no)
{
    if (!no)
        return;
    TinfRespTec &r = CTe->infRespTec;
    // Only a CNPJ is accepted: there is no fall back to a CPF as in CNPJCPF.
    r.CNPJ = Cnpj(no, "CNPJ");
    r.xContato = Texto(no, "xContato");
    r.email = Texto(no, "email");
    r.fone = Texto(no, "fone");
    // Kept as a number, so "01" becomes 1 and the zero has to be restored by whoever needs the
    // text form.
    r.idCSRT = Inteiro(no, "idCSRT");
    r.hashCSRT = Texto(no, "hashCSRT");
}

void TCTeXmlReader::LerPgtoVinc(TNo no)
{
    if (!no)
        return;
    auto texto = [this](TNo pai, const char *tag) {
        return ObterConteudo(Filho(pai, tag), TTipoCampoXml::ctTexto).AsString();
    };
    for (TNo p : Filhos(no, "pgto")) {
        // The entry is added before its attributes are checked, so a refused nPag leaves an
        // unfinished last item in the list.
        TpgtoCollectionItem &item = *CTe->pgtoVinc.pgto.New();
        QString nPag;
        const bool temNPag = Atributo(p, "nPag", nPag);
        // nPag is mandatory, and an absent attribute is refused before any conversion. Blanks
        // around the number are tolerated, so " 2 " gives 2, but the message quotes the text
        // untrimmed.
        if (!temNPag || !TryStrToInt(nPag.trimmed(), item.nPag))
            throw EFisException(
                QStringLiteral("Conteúdo inválido em pgto/@nPag: \"%1\" não é um número inteiro.")
                    .arg(nPag));
        QString id;
        // Optional, unlike nPag: when absent it is stored as empty.
        item.idTransacao = Atributo(p, "idTransacao", id) ? id.trimmed() : QString();
        item.tpMeioPgto = texto(p, "tpMeioPgto");
        item.CNPJReceb = texto(p, "CNPJReceb");
        item.CNPJBasePSP = texto(p, "CNPJBasePSP");
    }
}

void TCTeXmlReader::LerDetGTV(TNo no)
{
    if (!no)
        return;
    TdetGTV &d = CTe->detGTV;
    d.qCarga = Numero(no, "qCarga");
    d.infEspecie.Clear();
    for (TNo e : FilhosLocal(no, "infEspecie")) {
        TinfEspecieCollectionItem &i = *d.infEspecie.New();
        // An unknown code does not drop the entry: it takes the first value of its list and still
        // keeps its vEspecie, so the amounts in the list stay complete.
        i.tpEspecie = Codigo(e, "tpEspecie", ConverteStrParaTpEspecie);
        i.vEspecie = Numero(e, "vEspecie");
        i.tpNumerario = Codigo(e, "tpNumerario", ConverteStrParaTpNumerario);
        i.xMoedaEstr = Texto(e, "xMoedaEstr");
    }
    // Both lists are emptied only once detGTV is known to be present; without the group the method
    // has already returned and the earlier entries stay.
    d.infVeiculo.Clear();
    for (TNo v : FilhosLocal(no, "infVeiculo")) {
        TinfVeiculoCollectionItem &i = *d.infVeiculo.New();
        i.placa = Texto(v, "placa");
        i.UF = Texto(v, "UF");
        i.RNTRC = Texto(v, "RNTRC");
    }
}

} // namespace fiscte
