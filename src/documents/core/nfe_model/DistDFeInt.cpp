/*
 * Builds the query that fetches fiscal documents in batches and turns the reply into items with a
 * file name each. GerarXml asks one of three questions: one NSU, one access key, or what follows
 * the last NSU. LerXml takes each docZip through LerDocumento, which unpacks it and fills resDFe,
 * resEvento or procEvento by the root element's name, and then through NomearDocumento, which
 * builds the path by the schema attribute. That order is fixed, since naming relies on the fields
 * read. TipoDFe supplies the type-dependent element names.
 */
#include "documents/core/nfe_model/DistDFeInt.h"
#include "core/text/Texto.h"
#include "documents/core/FisDFeUtil.h"

#include "documents/core/FisDFe.h"
#include "documents/core/FisDFeException.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/core/nfe_model/LeituraRespostas.h"

#include <QRegularExpression>

using namespace LeituraRespostas;

namespace {

// Pads to fifteen digits: "123" gives "000000000000123". An empty, non-numeric, negative or too
// large text counts as 0. The width is a minimum, so a longer number is not cut.
QString NSU15(const QString &texto)
{
    bool ok = false;
    qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        n = 0;
    return QStringLiteral("%1").arg(n, 15, 10, QLatin1Char('0'));
}

const QString Declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

} // namespace

TDistDFeInt::TDistDFeInt(const QString &versao_, const QString &xmlns_, const QString &tagEnvelope,
                         const QString &tagConsCh, const QString &tagCh, bool incluirCUFAutor)
    : versao(versao_)
    , xmlns(xmlns_)
    , TagEnvelope(tagEnvelope)
    , TagConsCh(tagConsCh)
    , TagCh(tagCh)
    , IncluirCUFAutor(incluirCUFAutor)
{
}

QString TDistDFeInt::GerarXml()
{
    // The member itself is changed: after the call CNPJCPF holds the normalised text, while the
    // padding below is applied only to the local copy.
    CNPJCPF = LetrasEDigitosMaiusculos(CNPJCPF.trimmed());
    QString documento = CNPJCPF;
    // Up to 11 characters the text is taken as a CPF, beyond that as a CNPJ: 10 characters get one
    // zero to reach 11, and 13 get one to reach 14. The true argument also cuts a longer text to
    // its first 14 characters.
    if (!documento.isEmpty() && documento.size() <= 11)
        documento = documento.rightJustified(11, u'0');
    else if (!documento.isEmpty() && documento.size() != 14)
        documento = documento.rightJustified(14, u'0', true);

    QString consulta;
    // A filled NSU wins over a filled chDFe, and only with both empty is ultNSU used. An empty
    // ultNSU is sent as fifteen zeros.
    if (!NSU.isEmpty())
        consulta =
            QStringLiteral("<consNSU><NSU>") + NSU15(NSU) + QStringLiteral("</NSU></consNSU>");
    else if (!chDFe.isEmpty())
        consulta = u'<' + TagConsCh + u'>' + Elemento(TagCh, chDFe) + QStringLiteral("</") +
                   TagConsCh + u'>';
    else
        consulta = QStringLiteral("<distNSU><ultNSU>") + NSU15(ultNSU) +
                   QStringLiteral("</ultNSU></distNSU>");

    QString xml = QStringLiteral("<distDFeInt ") + xmlns + QStringLiteral(" versao=\"") + versao +
                  QStringLiteral("\"><tpAmb>") + TipoAmbienteToStr(tpAmb) +
                  QStringLiteral("</tpAmb>");
    if (IncluirCUFAutor && cUFAutor > 0)
        xml += QStringLiteral("<cUFAutor>") + QString::number(cUFAutor) +
               QStringLiteral("</cUFAutor>");
    // By now the length alone tells the kind of document: the padding leaves 14 or 11 characters,
    // or none for an empty CNPJCPF, which goes under the CPF name.
    xml += Elemento(documento.size() == 14 ? QStringLiteral("CNPJ") : QStringLiteral("CPF"),
                    documento) +
           consulta + QStringLiteral("</distDFeInt>");
    if (!TagEnvelope.isEmpty())
        xml = u'<' + TagEnvelope + u'>' + xml + QStringLiteral("</") + TagEnvelope + u'>';
    return xml;
}

TRetDistDFeInt::TRetDistDFeInt(TFisDFe *owner, const QString &tipoDFe)
    : Owner(owner), TipoDFe(tipoDFe)
{
}

bool TRetDistDFeInt::LerXml()
{
    return LerResposta(XmlRetorno, [&](const TFisXmlNode *raiz) {
        LerCabecalhoResposta(raiz, *this);
        dhResp = DataHora(raiz, QStringLiteral("dhResp"));
        ultNSU = Texto(raiz, QStringLiteral("ultNSU"));
        maxNSU = Texto(raiz, QStringLiteral("maxNSU"));

        const TFisXmlNode *lote = Filho(raiz, QStringLiteral("loteDistDFeInt"));
        // A reply without a batch is still a successful read: the header fields are set and docZip
        // is not touched.
        if (!lote)
            return true;
        docZip.Clear();
        for (const TFisXmlNode *zip : lote->Childs().FindAllByLocalName(QStringLiteral("docZip"))) {
            // The item is owned here until it is complete. If reading or naming it throws, it is
            // released without entering docZip, and the loop ends there.
            auto item = std::make_unique<TdocZipCollectionItem>();
            // These three are set before the two calls below: LerDocumento decodes InfZip,
            // NomearDocumento goes by schema, and the error messages of both quote NSU.
            item->NSU = Atributo(zip, QStringLiteral("NSU"));
            item->schema = ConverteStrParaSchemaDFe(Atributo(zip, QStringLiteral("schema")));
            item->InfZip = zip->GetContent().trimmed();
            LerDocumento(*item);
            NomearDocumento(*item);
            docZip.Add(std::move(item));
        }
        return true;
    });
}

// Fills one of the item's three groups according to the root element. A root name that no branch
// knows leaves XML empty and raises nothing here; NomearDocumento then refuses the item if its
// schema calls for a key.
void TRetDistDFeInt::LerDocumento(TdocZipCollectionItem &item)
{
    // The content is XML, compressed with gzip and written as base64. A limit is passed because a
    // few compressed bytes can expand to very many.
    const QByteArray conteudo =
        DescompactarGzip(DecodificarBase64(item.InfZip.toLatin1()), LimiteDescompactacao);
    // The nodes belong to this local document, so nothing may keep a pointer to them after the
    // method ends; the values are copied into the item.
    TFisXmlDocument documento;
    documento.LoadFromBytes(conteudo);
    const TFisXmlNode *raiz = documento.Root();
    if (!raiz)
        throw EFisDFeException(QStringLiteral("Documento NSU %1 sem elemento raiz.").arg(item.NSU));
    const QString nome = raiz->GetLocalName();
    const QString chave = QStringLiteral("ch") + TipoDFe;
    bool ok = false;

    if (nome == QStringLiteral("res") + TipoDFe) {
        item.XML = Declaracao + raiz->DumpToString();
        TresDFe &r = item.resDFe;
        r.chDFe = Texto(raiz, chave);
        r.CNPJCPF = ObterCNPJCPF(raiz);
        r.xNome = Texto(raiz, QStringLiteral("xNome"));
        r.IE = Texto(raiz, QStringLiteral("IE"));
        r.dhEmi = DataHora(raiz, QStringLiteral("dhEmi"));
        r.tpNF = ConverteStrParaTipoNF(ok, Texto(raiz, QStringLiteral("tpNF")));
        r.vNF = Currency(Decimal(raiz, QStringLiteral("vNF")));
        r.digVal = Texto(raiz, QStringLiteral("digVal"));
        r.dhRecbto = DataHora(raiz, QStringLiteral("dhRecbto"));
        r.nProt = Texto(raiz, QStringLiteral("nProt"));
        r.cSitDFe = ConverteStrParaSituacaoNFe(ok, Texto(raiz, QStringLiteral("cSitNFe")));
        return;
    }

    // Event summaries have the same root name for each document type; only the name of the key
    // element follows TipoDFe, as in chNFe or chCTe.
    if (nome == QLatin1String("resEvento")) {
        item.XML = Declaracao + raiz->DumpToString();
        TresEvento &r = item.resEvento;
        r.chDFe = Texto(raiz, chave);
        r.CNPJCPF = ObterCNPJCPF(raiz);
        r.cOrgao = Inteiro(raiz, QStringLiteral("cOrgao"));
        r.dhEvento = DataHora(raiz, QStringLiteral("dhEvento"));
        r.tpEvento =
            ConverteStrParaTpEventoDFe(ok, Texto(raiz, QStringLiteral("tpEvento")), TipoDFe);
        r.nSeqEvento = quint8(Inteiro(raiz, QStringLiteral("nSeqEvento")));
        r.xEvento = Texto(raiz, QStringLiteral("xEvento"));
        r.dhRecbto = DataHora(raiz, QStringLiteral("dhRecbto"));
        r.nProt = Texto(raiz, QStringLiteral("nProt"));
        return;
    }

    // The root has the type in lower case and the child keeps its capitals, so both forms are
    // needed: nfeProc holds NFe, cteProc holds CTe.
    const QString minusculo = TipoDFe.toLower();
    if (nome == minusculo + QStringLiteral("Proc") ||
        nome == minusculo + QStringLiteral("OSProc") ||
        nome == minusculo + QStringLiteral("SimpProc") || nome == QLatin1String("GTVeProc")) {
        item.XML = Declaracao + raiz->DumpToString();
        const TFisXmlNode *dfe = Filho(raiz, TipoDFe);
        // In a CT-e the document element may instead be CTeOS or CTeSimp; each is tried only when
        // the ones before it were not found.
        if (!dfe && TipoDFe == QLatin1String("CTe"))
            dfe = Filho(raiz, QStringLiteral("CTeOS"));
        if (!dfe && TipoDFe == QLatin1String("CTe"))
            dfe = Filho(raiz, QStringLiteral("CTeSimp"));
        // The CT-e element is infCte, with a small "te", so it cannot be built from TipoDFe as
        // infNFe and infMDFe are.
        const TFisXmlNode *inf =
            Filho(dfe, TipoDFe == QLatin1String("CTe") ? QStringLiteral("infCte")
                                                       : QStringLiteral("inf") + TipoDFe);
        TresDFe &r = item.resDFe;
        // The Id is a type prefix followed by the 44-digit key: "NFe" and the key make 47
        // characters, of which the last 44 are kept.
        r.chDFe = Atributo(inf, QStringLiteral("Id")).right(44);
        const TFisXmlNode *ide = Filho(inf, QStringLiteral("ide"));
        r.dhEmi = DataHora(ide, QStringLiteral("dhEmi"));
        // The older dEmi is read only when dhEmi gave the not-informed value.
        if (r.dhEmi == DataHoraNaoInformada())
            r.dhEmi = DataHora(ide, QStringLiteral("dEmi"));
        r.tpNF = ConverteStrParaTipoNF(ok, Texto(ide, QStringLiteral("tpNF")));
        const TFisXmlNode *emit = Filho(inf, QStringLiteral("emit"));
        r.CNPJCPF = ObterCNPJCPF(emit);
        r.xNome = Texto(emit, QStringLiteral("xNome"));
        r.IE = Texto(emit, QStringLiteral("IE"));
        // The place of the amount depends on the type: total/ICMSTot/vNF in a note, vPrest/vTPrest
        // in a CT-e. A document with neither leaves vNF at its initial value.
        if (const TFisXmlNode *tot =
                Filho(Filho(inf, QStringLiteral("total")), QStringLiteral("ICMSTot")))
            r.vNF = Currency(Decimal(tot, QStringLiteral("vNF")));
        if (const TFisXmlNode *prest = Filho(inf, QStringLiteral("vPrest")))
            r.vNF = Currency(Decimal(prest, QStringLiteral("vTPrest")));
        const TFisXmlNode *prot =
            Filho(Filho(raiz, QStringLiteral("prot") + TipoDFe), QStringLiteral("infProt"));
        r.digVal = Texto(prot, QStringLiteral("digVal"));
        r.dhRecbto = DataHora(prot, QStringLiteral("dhRecbto"));
        r.nProt = Texto(prot, QStringLiteral("nProt"));
        // Translates the protocol's status to the same enum that a summary gets from cSitNFe. A
        // status outside these four leaves cSitDFe as it was initialised.
        switch (Inteiro(prot, QStringLiteral("cStat"))) {
        case 100:
            r.cSitDFe = TcSitNFe::cSitNFe1;
            break;
        case 110:
            r.cSitDFe = TcSitNFe::cSitNFe2;
            break;
        case 101:
            r.cSitDFe = TcSitNFe::cSitNFe3;
            break;
        case 132:
            r.cSitDFe = TcSitNFe::cSitNFe4;
            break;
        default:
            break;
        }
        return;
    }

    if (nome == QStringLiteral("procEvento") + TipoDFe) {
        // The element is either plain evento or carries the type, as in eventoCTe. With neither,
        // the method returns before XML and procEvento are filled.
        const TFisXmlNode *evento = Filho(raiz, QStringLiteral("evento"));
        if (!evento)
            evento = Filho(raiz, QStringLiteral("evento") + TipoDFe);
        if (!evento)
            return;
        item.XML = Declaracao + raiz->DumpToString();
        TprocEvento &p = item.procEvento;
        const TFisXmlNode *inf = Filho(evento, QStringLiteral("infEvento"));
        p.Id = Atributo(inf, QStringLiteral("Id"));
        p.tpAmb = AmbienteDe(inf);
        p.CNPJCPF = ObterCNPJCPF(inf);
        p.chDFe = Texto(inf, chave);
        p.dhEvento = DataHora(inf, QStringLiteral("dhEvento"));
        p.tpEvento =
            ConverteStrParaTpEventoDFe(ok, Texto(inf, QStringLiteral("tpEvento")), TipoDFe);
        p.nSeqEvento = Inteiro(inf, QStringLiteral("nSeqEvento"));
        p.verEvento = Texto(inf, QStringLiteral("verEvento"));

        // The layouts put detEvento inside infEvento; a document with it at the root is read too.
        const TFisXmlNode *det = Filho(inf, QStringLiteral("detEvento"));
        if (!det)
            det = Filho(raiz, QStringLiteral("detEvento"));
        if (det) {
            TprocEvento_DetEvento &d = p.detEvento;
            d.versao = Atributo(det, QStringLiteral("versao"));
            d.nProt = Texto(det, QStringLiteral("nProt"));
            d.xJust = Texto(det, QStringLiteral("xJust"));
            d.xCorrecao = Texto(det, QStringLiteral("xCorrecao"));
            d.descEvento = Texto(det, QStringLiteral("descEvento"));
            d.tpAutor = Inteiro(det, QStringLiteral("tpAutor"));
            d.verAplic = Texto(det, QStringLiteral("verAplic"));
            // What detEvento holds depends on the kind of event; a missing CTe or emit group
            // leaves its fields at their initial values.
            if (const TFisXmlNode *cte = Filho(det, QStringLiteral("CTe"))) {
                d.CTe.chCTe = Texto(cte, QStringLiteral("chCTe"));
                d.CTe.modal = ConverteStrParaModal(ok, Texto(cte, QStringLiteral("modal")));
                d.CTe.dhEmi = DataHora(cte, QStringLiteral("dhEmi"));
                d.CTe.nProt = Texto(cte, QStringLiteral("nProt"));
                d.CTe.dhRecbto = DataHora(cte, QStringLiteral("dhRecbto"));
            }
            if (const TFisXmlNode *emit = Filho(det, QStringLiteral("emit"))) {
                d.emit.CNPJ = Texto(emit, QStringLiteral("CNPJ"));
                d.emit.IE = Texto(emit, QStringLiteral("IE"));
                d.emit.xNome = Texto(emit, QStringLiteral("xNome"));
            }
            d.itensAverbados.Clear();
            for (const TFisXmlNode *av :
                 det->Childs().FindAllByLocalName(QStringLiteral("itensAverbados"))) {
                TitensAverbadosCollectionItem *i = d.itensAverbados.New();
                i->dhEmbarque = DataHora(av, QStringLiteral("dhEmbarque"));
                i->dhAverbacao = DataHora(av, QStringLiteral("dhAverbacao"));
                i->nDue = Texto(av, QStringLiteral("nDue"));
                i->nItem = Inteiro(av, QStringLiteral("nItem"));
                i->nItemDue = Inteiro(av, QStringLiteral("nItemDue"));
                i->qItem = Decimal(av, QStringLiteral("qItem"), TTipoCampoXml::ctDecimal4);
                i->motAlteracao = Inteiro(av, QStringLiteral("motAlteracao"));
            }
        }

        // Both names are tried, as with evento. There is a single RetInfEvento, so if a document
        // held both, the second would overwrite the first.
        for (const QString &nomeRet :
             {QStringLiteral("retEvento"), QStringLiteral("retEvento") + TipoDFe}) {
            const TFisXmlNode *ret = Filho(Filho(raiz, nomeRet), QStringLiteral("infEvento"));
            if (!ret)
                continue;
            TprocEvento_RetInfEvento &r = p.RetInfEvento;
            LerInicioRetornoEvento(ret, r);
            r.chDFe = Texto(ret, chave);
            r.tpEvento =
                ConverteStrParaTpEventoDFe(ok, Texto(ret, QStringLiteral("tpEvento")), TipoDFe);
            r.xEvento = Texto(ret, QStringLiteral("xEvento"));
            r.nSeqEvento = Inteiro(ret, QStringLiteral("nSeqEvento"));
            r.CNPJDest = Texto(ret, QStringLiteral("CNPJDest"));
            r.dhRegEvento = DataHora(ret, QStringLiteral("dhRegEvento"));
            r.nProt = Texto(ret, QStringLiteral("nProt"));
        }
    }
}

// Sets NomeArq in two steps, both chosen by the schema: the folder, from the owner's settings, and
// the file name, from the key digits and a suffix for the kind. Without an Owner the folder stays
// empty and NomeArq is a bare file name.
void TRetDistDFeInt::NomearDocumento(TdocZipCollectionItem &item)
{
    using S = TSchemaDFe;
    QString pasta;
    if (Owner) {
        TArquivosConf &arquivos = Owner->Configuracoes().ArquivosConf();
        switch (item.schema) {
        case S::schresNFe:
        case S::schprocNFe:
        case S::schprocCTe:
        case S::schprocCTeOS:
        case S::schprocMDFe:
        case S::schprocGTVe:
        case S::schprocCTeSimp:
            pasta = arquivos.ObterPathDownload(item.resDFe.xNome, item.resDFe.CNPJCPF,
                                               item.resDFe.IE, item.resDFe.dhEmi);
            break;
        case S::schresEvento:
            pasta = arquivos.ObterPathDownloadEvento(item.resEvento.tpEvento, item.resDFe.xNome,
                                                     item.resEvento.CNPJCPF, item.resDFe.IE,
                                                     item.resEvento.dhEvento);
            break;
        case S::schprocEventoNFe:
        case S::schprocEventoCTe:
        case S::schprocEventoMDFe:
            pasta = arquivos.ObterPathDownloadEvento(item.procEvento.tpEvento, item.resDFe.xNome,
                                                     item.procEvento.CNPJCPF, item.resDFe.IE,
                                                     item.procEvento.dhEvento);
            break;
        default:
            break;
        }
    }

    // Name parts taken from the reply keep their digits only: no reply can name a path outside
    // the folder, and a document without them is refused rather than saved under a shared name.
    QString chave;
    QString sufixo;
    switch (item.schema) {
    case S::schresNFe:
        chave = SomenteNumeros(item.resDFe.chDFe);
        sufixo = QStringLiteral("-resNFe.xml");
        break;
    case S::schresEvento:
        // The empty test is on the access key alone: event type and sequence number would give
        // digits by themselves and pass the check below without a key. The name is type, key and
        // two-digit sequence, so sequence 1 ends in 01.
        chave = SomenteNumeros(item.resEvento.chDFe).isEmpty()
                    ? QString()
                    : SomenteNumeros(ConverteTipoEventoParaCodigo(item.resEvento.tpEvento) +
                                     item.resEvento.chDFe +
                                     QStringLiteral("%1").arg(int(item.resEvento.nSeqEvento), 2, 10,
                                                              QLatin1Char('0')));
        sufixo = QStringLiteral("-resEventoNFe.xml");
        break;
    case S::schprocNFe:
        chave = SomenteNumeros(item.resDFe.chDFe);
        sufixo = QStringLiteral("-nfe.xml");
        break;
    case S::schprocEventoNFe:
    case S::schprocEventoCTe:
    case S::schprocEventoMDFe: {
        static const QRegularExpression doisDigitos(QStringLiteral("\\d\\d"));
        // The name starts at the first two digits in a row, which skips a letter prefix: an Id
        // beginning "ID110111" gives a name beginning "110111". Without such a pair the key is
        // empty and the document is refused below.
        const QRegularExpressionMatch m = doisDigitos.match(item.procEvento.Id);
        chave =
            m.hasMatch() ? SomenteNumeros(item.procEvento.Id.mid(m.capturedStart())) : QString();
        sufixo = item.schema == S::schprocEventoNFe   ? QStringLiteral("-procEventoNFe.xml")
                 : item.schema == S::schprocEventoCTe ? QStringLiteral("-procEventoCTe.xml")
                                                      : QStringLiteral("-procEventoMDFe.xml");
        break;
    }
    case S::schprocCTe:
    case S::schprocCTeOS:
    case S::schprocGTVe:
    case S::schprocCTeSimp:
        chave = SomenteNumeros(item.resDFe.chDFe);
        sufixo = QStringLiteral("-cte.xml");
        break;
    case S::schprocMDFe:
        chave = SomenteNumeros(item.resDFe.chDFe);
        sufixo = QStringLiteral("-mdfe.xml");
        break;
    default:
        return; // kinds without a file of their own
    }
    if (chave.isEmpty())
        throw EFisDFeException(
            QStringLiteral("Documento NSU %1 sem chave para o nome do arquivo.").arg(item.NSU));
    // An empty folder must not get the slash, or the name would point to the root directory.
    if (!pasta.isEmpty() && !pasta.endsWith(u'/'))
        pasta += u'/';
    item.NomeArq = pasta + chave + sufixo;
}
