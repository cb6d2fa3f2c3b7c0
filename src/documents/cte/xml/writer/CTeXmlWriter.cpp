// TCTeXmlWriter: the frame (kind and version, access key, root and wrapper, infCTeSupl, signature,
// protCTe and the order of the groups of infCte), the field helpers, the shared address and
// registration writers and the closing groups.

#include "documents/cte/xml/writer/CTeXmlWriter.h"

#include "core/text/Texto.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/fis/FisTimeZone.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"

#include <mutex>

using namespace TagsNFe;
using V = TVerificacao;

namespace fiscte {

namespace {

// Builds the CT-e XML tree from the TCTe object. GerarXml is the entry: it settles the model,
// version and access key, has GerarInfCte assemble the groups that model needs, then adds the QR
// code, the signature and, if there is a protocol, the outer wrapper. Fields are written through
// tables of TTag rows, which Campo uses to create the node and run the row's check, raising alerts
// without stopping. The document is changed on the way: Id, cDV, cCT and the signature URI are
// written back, and later groups rely on them.
constexpr TTag kTagSupl[] = {
    {"qrCodCTe", "ZX02", Texto, 50, 1000, req, "Texto com o QR-Code impresso no DACTE", V::Nenhuma,
     nullptr, false},
};

// The party address (rows 1 to 8 also serve the addresses held in Brazil).
constexpr TTag kTagEndereco[] = {
    {"xLgr", "C05", Texto, 2, 60, req, "Logradouro"},
    {"nro", "C06", Texto, 1, 60, req, "Número do Logradouro"},
    {"xCpl", "C07", Texto, 1, 60, opt, "Complemento"},
    {"xBairro", "C08", Texto, 2, 60, req, "Bairro"},
    {"cMun", "C09", Inteiro, 7, 7, req, "Código IBGE do município", V::CodigoMunicipio},
    {"xMun", "C10", Texto, 2, 60, req, "Nome do município"},
    {"CEP", "C12", Inteiro, 8, 8, req, "CEP"},
    {"UF", "C11", Texto, 2, 2, req, "Sigla da UF", V::SiglaUF},
    {"cPais", "C13", Inteiro, 4, 4, opt, "Código do País"},
    {"xPais", "C15", Texto, 2, 60, opt, "Nome do País"},
};

// Both rows write the element IE. MontarIE asks for "ISENTO" to get the required one and for "IE"
// to get the optional one, so a missing number is not treated like a missing required field.
constexpr TTag kTagIE[] = {
    {"IE", "#041", Texto, 0, 14, req, "Inscrição Estadual", V::Nenhuma, "ISENTO"},
    {"IE", "#041", Texto, 0, 14, opt, "Inscrição Estadual"},
};

// The id differs by party, so IdentificarParte sets it on a copy; the table row itself is
// constant.
constexpr TTag kTagCNPJExterior = {"CNPJ", "", Texto, 14, 14, req, "CNPJ(MF)"};

// Although marked required, idCSRT and hashCSRT are written only when GerarInfRespTec has both the
// identifier and the code; the mark applies from then on.
constexpr TTag kTagRespTec[] = {
    {"xContato", "#083", Texto, 2, 60, req, "Nome da pessoa a ser contatada"},
    {"email", "#084", Texto, 6, 60, req, "Endereço de E-mail"},
    {"fone", "#085", Texto, 7, 12, req, "Telefone"},
    {"idCSRT", "#086", Inteiro, 3, 3, req,
     "Identificador do código de segurança do responsável técnico"},
    {"hashCSRT", "#087", Texto, 28, 28, req,
     "Hash do token do código de segurança do responsável técnico"},
};

// Always two decimals with a point, whatever the locale: 4 becomes "4.00" and 3 becomes "3.00".
QString VersaoTexto(double versao)
{
    return QString::number(versao, 'f', 2);
}

} // namespace

TCTeXmlWriter::TCTeXmlWriter(TCTe &cte) : CTe(cte) {}

TCTeXmlWriter::~TCTeXmlWriter() = default;

// Returned as the base type, but the object is the CT-e's own options class.
std::unique_ptr<TFisXmlWriterOptions> TCTeXmlWriter::CreateOptions()
{
    return std::make_unique<TCTeXmlWriterOptions>();
}

// Field helpers --------------------------------------------------------------------------------

TFisXmlNode *TCTeXmlWriter::Campo(TFisXmlNode &pai, const TTag &t, const Variant &valor)
{
    return Campo(pai, t, valor, t.ocorrencia);
}

TFisXmlNode *TCTeXmlWriter::Campo(TFisXmlNode &pai, const TTag &t, const Variant &valor,
                                  TOcorrencia ocorrencia)
{
    // Ownership of the node passes to pai; the pointer returned only refers to it and must not be
    // deleted. The field is attached before the check, so a value that fails is still in the XML,
    // with an alert beside it.
    TFisXmlNode *no = pai.AttachChild(NoDaTag(*this, t, t.tipo, t.max, valor, ocorrencia));
    // The check sees the value as the caller gave it, not the text written to the node.
    const QString falha = FalhaDaVerificacao(t.verificacao, valor);
    if (!falha.isEmpty())
        Alerta(t, falha);
    return no;
}

void TCTeXmlWriter::Alerta(const TTag &t, const QString &mensagem)
{
    AlertarTag(*this, t, mensagem);
}

void TCTeXmlWriter::AlertaOcorrencias(const char *id, const char *tag, const char *maximo,
                                      const QString &descricao)
{
    AlertarOcorrencias(*this, QString::fromLatin1(id), QString::fromLatin1(tag),
                       QString::fromLatin1(maximo), descricao);
}

// The offset follows the state in ide.cUF, so every date written through here, the protocol's
// receipt included, uses the same state.
QString TCTeXmlWriter::DataHoraTZ(const QDateTime &dataHora) const
{
    return DataHoraComOffset(dataHora, CTe.ide.cUF);
}

// Shared element writers -----------------------------------------------------------------------

void TCTeXmlWriter::NormatizarMunicipio(int &cMun, QString &xMun, QString &uf, int cPais)
{
    ::NormatizarMunicipio(cMun, xMun, uf, cPais, Opcoes().NormatizarMunicipios,
                          Opcoes().PathArquivoMunicipios);
}

void TCTeXmlWriter::MontarEnderecoNacional(TFisXmlNode &pai, const TEnderEmit &end)
{
    // Copies, because NormatizarMunicipio takes these three by reference and may replace them; the
    // address in the document stays as the user filled it.
    int cMun = end.cMun;
    QString xMun = end.xMun;
    QString uf = end.UF;
    NormatizarMunicipio(cMun, xMun, uf, 1058);
    // The order of the calls is the order of the elements in the XML, so CEP goes before UF here
    // and must stay there.
    Campo(pai, Tag(kTagEndereco, "xLgr"), Variant(end.xLgr));
    Campo(pai, Tag(kTagEndereco, "nro"),
          Variant(FormatarNumeroEndereco(Opcoes().CompletarNumeroEndereco, end.nro)));
    Campo(pai, Tag(kTagEndereco, "xCpl"), Variant(end.xCpl));
    Campo(pai, Tag(kTagEndereco, "xBairro"), Variant(end.xBairro));
    Campo(pai, Tag(kTagEndereco, "cMun"), Variant(cMun));
    Campo(pai, Tag(kTagEndereco, "xMun"), Variant(xMun));
    Campo(pai, Tag(kTagEndereco, "CEP"), Variant(end.CEP));
    Campo(pai, Tag(kTagEndereco, "UF"), Variant(uf));
}

TCTeXmlWriter::TNo TCTeXmlWriter::MontarEndereco(const QString &nome, const TEndereco &end)
{
    int cMun = end.cMun;
    QString xMun = end.xMun;
    QString uf = end.UF;
    // The country is passed along because it is one of the inputs of the normalisation. If
    // IdentificarParte has run on the same address, a cPais of 0 is already 1058 by now.
    NormatizarMunicipio(cMun, xMun, uf, end.cPais);
    TNo no = CreateElement(nome);
    TFisXmlNode &e = *no;
    Campo(e, Tag(kTagEndereco, "xLgr"), Variant(end.xLgr));
    Campo(e, Tag(kTagEndereco, "nro"),
          Variant(FormatarNumeroEndereco(Opcoes().CompletarNumeroEndereco, end.nro)));
    Campo(e, Tag(kTagEndereco, "xCpl"), Variant(end.xCpl));
    Campo(e, Tag(kTagEndereco, "xBairro"), Variant(end.xBairro));
    Campo(e, Tag(kTagEndereco, "cMun"), Variant(cMun));
    Campo(e, Tag(kTagEndereco, "xMun"), Variant(xMun));
    Campo(e, Tag(kTagEndereco, "CEP"), Variant(end.CEP));
    Campo(e, Tag(kTagEndereco, "UF"), Variant(uf));
    Campo(e, Tag(kTagEndereco, "cPais"), Variant(end.cPais));
    Campo(e, Tag(kTagEndereco, "xPais"), Variant(end.xPais));
    return no;
}

void TCTeXmlWriter::MontarIE(TFisXmlNode &pai, const QString &ie, const QString &uf)
{
    // Trimming applies to the comparison only, so " ISENTO " also takes the exempt row. Anything
    // else is reduced by SomenteNumeros before it is written.
    if (ie.trimmed() == u"ISENTO")
        Campo(pai, Tag(kTagIE, "ISENTO"), Variant(ie));
    else
        Campo(pai, Tag(kTagIE, "IE"), Variant(SomenteNumeros(ie)));
    // A party without registration writes none: nothing to check.
    if (Opcoes().ConferirInscricoes && !ie.trimmed().isEmpty() && !VerificarIEDFe(ie, uf))
        Alerta(Tag(kTagIE, "IE"), QStringLiteral("Conteúdo inválido"));
}

// Writes the party's CNPJ or CPF and may change the address: a country of 0 is stored as 1058, the
// code treated as national. MontarEndereco then writes that value if it is called later for the
// same address.
void TCTeXmlWriter::IdentificarParte(TFisXmlNode &pai, const QString &cnpjcpf, TEndereco &end,
                                     const char *idCNPJ, const char *idCPF)
{
    if (end.cPais == 0)
        end.cPais = 1058;
    if (end.cPais == 1058) {
        pai.AttachChild(
            AddNodeCNPJCPF(QString::fromLatin1(idCNPJ), QString::fromLatin1(idCPF), cnpjcpf));
    } else {
        // For a party abroad cnpjcpf is not used; the CNPJ element gets fourteen zeros, which
        // satisfies the fixed length of 14.
        TTag t = kTagCNPJExterior;
        t.id = idCNPJ;
        pai.AttachChild(NoDaTag(*this, t, t.tipo, t.max, Variant(QStringLiteral("00000000000000")),
                                t.ocorrencia));
    }
}

// Frame -----------------------------------------------------------------------------------------

bool TCTeXmlWriter::GerarXml()
{
    // Held until the method returns, so only one generation using this mutex runs at a time. Being
    // recursive, it lets the same thread enter again without blocking itself.
    std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
    // Alerts from an earlier run must go first, or they would be mixed with those of this one.
    LimparAlertas();

    bool ok = false;
    Modelo = ConverteStrParaModeloCTe(ok, QString::number(CTe.ide.mod));
    Versao = ConverteNumeroParaVersaoCTe(ok, CTe.infCte.versao);
    // The simplified kinds are recognised by tpCTe, which overrides the model found from ide.mod.
    // This has to happen before Modelo chooses the root name and the groups.
    if (CTe.ide.tpCTe == TtpCTe::ctCTeSimp || CTe.ide.tpCTe == TtpCTe::ctSubstCTeSimp)
        Modelo = TModeloCTe::moCTeSimp;

    // Access key; a numeric code of 0 is drawn, and cCT and cDV are written back from the key.
    ChaveAcesso = MontarChaveAcesso(CTe.ide.cUF, CTe.emit.CNPJCPF, CTe.ide.serie, CTe.ide.dhEmi,
                                    CTe.ide.nCT, ConverteTipoEmissaoParaStr(CTe.ide.tpEmis).toInt(),
                                    CTe.ide.cCT, CTe.ide.mod, -1);
    // These three must be set before GerarInfCte, which writes Id and the ide group. Since a drawn
    // code is stored in cCT, a second run on unchanged data finds it nonzero and builds the key
    // with it instead of drawing another.
    CTe.infCte.Id = QStringLiteral("CTe") + ChaveAcesso;
    CTe.ide.cDV = ObterDigitoDaChave(CTe.infCte.Id);
    CTe.ide.cCT = ObterCodigoNumericoDaChave(CTe.infCte.Id);

    Document().Clear();
    QString nomeRaiz = QStringLiteral("CTe");
    QString nomeProc = QStringLiteral("cteProc");
    switch (Modelo) {
    case TModeloCTe::moCTe:
        break;
    case TModeloCTe::moGTVe:
        nomeRaiz = QStringLiteral("GTVe");
        nomeProc = QStringLiteral("GTVeProc");
        break;
    case TModeloCTe::moCTeOS:
        nomeRaiz = QStringLiteral("CTeOS");
        nomeProc = QStringLiteral("cteOSProc");
        break;
    case TModeloCTe::moCTeSimp:
        nomeRaiz = QStringLiteral("CTeSimp");
        nomeProc = QStringLiteral("cteSimpProc");
        break;
    }
    const QString versao = VersaoTexto(CTe.infCte.versao);
    TNo raiz = CreateElement(nomeRaiz, NamespaceCTe());
    // Only these two roots carry the version themselves; infCte has its own versao attribute in
    // every model.
    if (Modelo == TModeloCTe::moGTVe || Modelo == TModeloCTe::moCTeOS)
        raiz->PutAttribute(QStringLiteral("versao"), versao);

    raiz->AttachChild(GerarInfCte());

    // QR code: a CDATA section with the text as it is; its size counts the markers.
    const QString qrCode = CTe.infCTeSupl.qrCodCTe;
    if (!qrCode.isEmpty()) {
        TFisXmlNode *supl = raiz->CreateChild(QStringLiteral("infCTeSupl"));
        const TTag &tQr = Tag(kTagSupl, "qrCodCTe");
        // This node serves for the table's check. The markers add 9 + 3 = 12 characters, so a QR
        // text of 988 characters reaches the maximum of 1000.
        TNo noQr = NoDaTag(*this, tQr, tQr.tipo, tQr.max,
                           Variant(QStringLiteral("<![CDATA[") + qrCode + QStringLiteral("]]>")),
                           tQr.ocorrencia);
        // If the check gave a node, it is replaced by one with a real CDATA child; as plain text
        // the markers would be escaped when written out.
        if (noQr) {
            noQr = CreateElement(QStringLiteral("qrCodCTe"));
            noQr->AttachChild(Document().CreateCDataNode(qrCode));
        }
        supl->AttachChild(std::move(noQr));
    }

    // Signature block.
    const TSignature &s = CTe.signature;
    bool gerarAssinatura = false;
    // The two conditional modes look at the same three fields. One needs all of them filled and
    // the other all empty, so a signature with only DigestValue set produces no block in either
    // mode.
    switch (Opcoes().ModoTagAssinatura) {
    case TModoTagAssinatura::mtaSempre:
        gerarAssinatura = true;
        break;
    case TModoTagAssinatura::mtaNunca:
        break;
    case TModoTagAssinatura::mtaSeAssinado:
        gerarAssinatura =
            !s.DigestValue.isEmpty() && !s.SignatureValue.isEmpty() && !s.X509Certificate.isEmpty();
        break;
    case TModoTagAssinatura::mtaSeNaoAssinado:
        gerarAssinatura =
            s.DigestValue.isEmpty() && s.SignatureValue.isEmpty() && s.X509Certificate.isEmpty();
        break;
    }
    if (gerarAssinatura) {
        // The URI must be "#" plus the Id attribute of infCte, as an XML signature refers to the
        // signed element by its Id. It is set before CreateSignature, which receives the whole
        // structure.
        CTe.signature.URI = QStringLiteral("#CTe") + RemoverPrefixoChave(CTe.infCte.Id);
        raiz->AttachChild(CreateSignature(CTe.signature));
    }

    // A protocol number decides between the wrapped and the bare document. When wrapped, raiz is
    // moved into proc and must not be used afterwards.
    if (!CTe.procCTe.nProt.isEmpty()) {
        TNo proc = CreateElement(nomeProc, NamespaceCTe());
        proc->PutAttribute(QStringLiteral("versao"), versao);
        proc->AttachChild(std::move(raiz));
        proc->AttachChild(GerarProtCTe());
        Document().SetRoot(std::move(proc));
    } else {
        Document().SetRoot(std::move(raiz));
    }
    // Field problems do not change this result; they are found in the alerts.
    return true;
}

// Assembles infCte in element order, so moving a call moves the element in the XML. The ide, compl
// and emit groups open every model, the switch adds the groups of its own, and autXML and the
// technical contact close it. A group writer may return null, as GerarInfRespTec does, and then
// nothing is added.
TCTeXmlWriter::TNo TCTeXmlWriter::GerarInfCte()
{
    TNo inf = CreateElement(QStringLiteral("infCte"));
    inf->PutAttribute(QStringLiteral("Id"), CTe.infCte.Id);
    inf->PutAttribute(QStringLiteral("versao"), VersaoTexto(CTe.infCte.versao));

    inf->AttachChild(GerarIde());
    inf->AttachChild(GerarCompl());
    inf->AttachChild(GerarEmit());
    // The payment group is optional in three models and skipped when it has no entries; the GTVe
    // branch does not use it.
    const bool temPgto = CTe.pgtoVinc.pgto.Count() > 0;
    switch (Modelo) {
    case TModeloCTe::moCTe:
        inf->AttachChild(GerarRem());
        inf->AttachChild(GerarExped());
        inf->AttachChild(GerarReceb());
        inf->AttachChild(GerarDest());
        inf->AttachChild(GerarVPrest());
        inf->AttachChild(GerarImp());
        if (temPgto)
            inf->AttachChild(GerarPgtoVinc());
        inf->AttachChild(GerarInfCTeNorm());
        // Receives infCte itself instead of returning a node, so it attaches whatever it produces.
        GerarComplementoAnulacao(*inf);
        break;
    case TModeloCTe::moCTeOS:
        inf->AttachChild(GerarToma());
        inf->AttachChild(GerarVPrest());
        inf->AttachChild(GerarImp());
        if (temPgto)
            inf->AttachChild(GerarPgtoVinc());
        inf->AttachChild(GerarInfCTeNorm());
        GerarComplementoAnulacao(*inf);
        break;
    case TModeloCTe::moGTVe:
        inf->AttachChild(GerarRem());
        inf->AttachChild(GerarDest());
        inf->AttachChild(GerarLocalGTVe("origem", CTe.origem));
        inf->AttachChild(GerarLocalGTVe("destino", CTe.destino));
        inf->AttachChild(GerarDetGTV());
        break;
    case TModeloCTe::moCTeSimp:
        inf->AttachChild(GerarToma());
        inf->AttachChild(GerarInfCarga(CTe.infCarga));
        GerarDet(*inf);
        inf->AttachChild(GerarInfModalSimp());
        inf->AttachChild(GerarCobr(CTe.cobr));
        inf->AttachChild(GerarInfCteSub(CTe.infCteSub));
        inf->AttachChild(GerarImp());
        if (temPgto)
            inf->AttachChild(GerarPgtoVinc());
        inf->AttachChild(GerarTotal());
        break;
    }
    GerarAutXML(*inf);
    if (Desde300())
        inf->AttachChild(GerarInfRespTec());
    return inf;
}

// Closing groups ---------------------------------------------------------------------------------

void TCTeXmlWriter::GerarAutXML(TFisXmlNode &infCte)
{
    for (const auto &item : CTe.autXML) {
        TFisXmlNode *aut = infCte.CreateChild(QStringLiteral("autXML"));
        aut->AttachChild(
            AddNodeCNPJCPF(QStringLiteral("F02"), QStringLiteral("F03"), item->CNPJCPF));
    }
    // The limit is reported, not enforced: with 11 entries all 11 are written and one alert is
    // added.
    if (CTe.autXML.Count() > 10)
        AlertaOcorrencias("F01", "autXML", "10");
}

TCTeXmlWriter::TNo TCTeXmlWriter::GerarInfRespTec()
{
    const TinfRespTec &r = CTe.infRespTec;
    // The CNPJ decides whether the group exists; without it the other contact fields are ignored.
    if (r.CNPJ.trimmed().isEmpty())
        return nullptr;
    TNo no = CreateElement(QStringLiteral("infRespTec"));
    TFisXmlNode &e = *no;
    e.AttachChild(AddNodeCNPJ(QStringLiteral("#82"), r.CNPJ, 1058, true));
    Campo(e, Tag(kTagRespTec, "xContato"), Variant(r.xContato));
    Campo(e, Tag(kTagRespTec, "email"), Variant(r.email));
    Campo(e, Tag(kTagRespTec, "fone"), Variant(r.fone));
    // Both parts are needed, since the hash is made from CSRT and the access key and idCSRT names
    // the code used. ChaveAcesso must already be set, which GerarXml does before it builds infCte.
    if (IdCSRT != 0 && !CSRT.isEmpty()) {
        Campo(e, Tag(kTagRespTec, "idCSRT"), Variant(IdCSRT));
        Campo(e, Tag(kTagRespTec, "hashCSRT"), Variant(ObterHashCSRT(CSRT, ChaveAcesso)));
    }
    return no;
}

// Copies the protocol with SetTexto instead of Campo, so there are no size checks or alerts, and
// an empty value still produces its element. The key comes from the protocol itself, not from the
// ChaveAcesso just built.
TCTeXmlWriter::TNo TCTeXmlWriter::GerarProtCTe()
{
    const TProcCTe &p = CTe.procCTe;
    TNo no = CreateElement(QStringLiteral("protCTe"));
    no->PutAttribute(QStringLiteral("versao"), VersaoTexto(CTe.infCte.versao));
    TFisXmlNode *inf = no->CreateChild(QStringLiteral("infProt"));
    inf->CreateChild(QStringLiteral("tpAmb"))->SetTexto(ConverteTipoAmbienteParaStr(p.tpAmb));
    inf->CreateChild(QStringLiteral("verAplic"))->SetTexto(p.verAplic);
    inf->CreateChild(QStringLiteral("chCTe"))->SetTexto(p.chCTe);
    inf->CreateChild(QStringLiteral("dhRecbto"))->SetTexto(DataHoraTZ(p.dhRecbto));
    inf->CreateChild(QStringLiteral("nProt"))->SetTexto(p.nProt);
    inf->CreateChild(QStringLiteral("digVal"))->SetTexto(p.digVal);
    inf->CreateChild(QStringLiteral("cStat"))->SetTexto(QString::number(p.cStat));
    inf->CreateChild(QStringLiteral("xMotivo"))->SetTexto(p.xMotivo);
    return no;
}

} // namespace fiscte
