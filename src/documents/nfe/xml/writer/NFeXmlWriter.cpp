// TNFeXmlWriter: the frame (access key, document root, nfeProc, infNFeSupl, signature block and
// the order of the groups of infNFe) and the field helpers every group uses.

#include "documents/nfe/xml/writer/NFeXmlWriter.h"

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/nfe_model/LeituraRespostas.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"

using namespace TagsNFe;

namespace {

// The infNFeSupl rows, read by GerarXml alone. The length limits of each row travel through No and
// NoDaTag to AddNode.
constexpr TTag kSupl[] = {
    {"qrCode", "ZX02", Texto, 60, 1000, req, "Texto com o QR-Code impresso no DANFE NFC-e.",
     TVerificacao::Nenhuma, nullptr, false},
    {"urlChave", "ZX03", Texto, 21, 85, req,
     "URL de consulta por chave de acesso a ser impressa no DANFE NFC-e", TVerificacao::Nenhuma,
     nullptr, false},
};

QString VersaoTexto(double versao)
{
    // Two fixed decimals with a point whatever the locale: 4.0 gives "4.00" and 3.1 gives "3.10",
    // where a shortest form would drop the zeros.
    return QString::number(versao, 'f', 2);
}

} // namespace

// Holds a reference, not a copy: the model must outlive the writer, and GerarXml changes it.
TNFeXmlWriter::TNFeXmlWriter(TNFe &nfe) : NFe(nfe) {}

TNFeXmlWriter::~TNFeXmlWriter() = default;

std::unique_ptr<TFisXmlWriterOptions> TNFeXmlWriter::CreateOptions()
{
    // Opcoes() casts the base options to TNFeXmlWriterOptions unchecked, so the object made here
    // must be of that type or derived from it.
    return std::make_unique<TNFeXmlWriterOptions>();
}

bool TNFeXmlWriter::Desde(double v) const
{
    // The tolerance absorbs floating-point noise: a version held as 3.0999999999 still counts as
    // 3.10, while 3.00 stays below it.
    return NFe.infNFe.versao >= v - 1e-9;
}

// Field helpers --------------------------------------------------------------------------------

TNFeXmlWriter::TNo TNFeXmlWriter::No(const TTag &t, const Variant &valor, TOcorrencia ocorrencia)
{
    TTipoCampoXml tipo = t.tipo;
    int max = t.max;
    // Aliquota in a row is a placeholder for the rate type GerarXml chose. From 3.10 it becomes
    // four decimals with the row's maximum; before that, two decimals and a maximum of 5. Only
    // local copies change, since the rows are constants shared by every layout.
    if (tipo == Aliquota) {
        tipo = TipoCampoAliquota;
        if (tipo == TTipoCampoXml::ctDecimal2)
            max = 5;
    }
    return NoDaTag(*this, t, tipo, max, valor, ocorrencia);
}

TFisXmlNode *TNFeXmlWriter::Campo(TFisXmlNode &pai, const TTag &t, const Variant &valor)
{
    return Campo(pai, t, valor, t.ocorrencia);
}

TFisXmlNode *TNFeXmlWriter::Campo(TFisXmlNode &pai, const TTag &t, const Variant &valor,
                                  TOcorrencia ocorrencia)
{
    TFisXmlNode *no = pai.AttachChild(No(t, valor, ocorrencia));
    // The check runs even when No gave no element, so a value left out of the document can still
    // raise an alert.
    if (t.verificacao != TVerificacao::Nenhuma)
        Verificar(t, valor);
    return no;
}

TFisXmlNode *TNFeXmlWriter::CampoVerificando(TFisXmlNode &pai, const TTag &t, const Variant &valor,
                                             const Variant &verificado)
{
    TFisXmlNode *no = pai.AttachChild(No(t, valor, t.ocorrencia));
    // Needs no test for Nenhuma, because FalhaDaVerificacao answers that case with an empty text.
    Verificar(t, verificado);
    return no;
}

void TNFeXmlWriter::Alerta(const TTag &t, const QString &mensagem)
{
    AlertarTag(*this, t, mensagem);
}

void TNFeXmlWriter::AlertaOcorrencias(const QString &id, const QString &tag, int maximo,
                                      const QString &descricao)
{
    AlertarOcorrencias(*this, id, tag, QString::number(maximo), descricao);
}

void TNFeXmlWriter::Verificar(const TTag &t, const Variant &valor)
{
    // Handled before the shared checks because the accepted models depend on the layout version;
    // FalhaDaVerificacao would let the value pass.
    if (t.verificacao == TVerificacao::ModeloNFref) {
        if (!VerificarModeloNFReferenciada(valor.AsInteger(), NFe.infNFe.versao))
            Alerta(t, QStringLiteral("Modelo de documento inválido"));
        return;
    }
    const QString falha = FalhaDaVerificacao(t.verificacao, valor);
    if (!falha.isEmpty())
        Alerta(t, falha);
}

// Frame -----------------------------------------------------------------------------------------

bool TNFeXmlWriter::GerarXml()
{
    std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
    LimparAlertas();
    // GerarIBSCBS only ever sets this flag, so without the reset a second call would inherit the
    // previous document's answer.
    PossuiGrupoIBSCBS = false;
    Versao310 = Desde(3.10);
    // Must be set before the first field is written, as No reads it. A 2.00 document gets
    // two-decimal rates but ten-decimal unit values; a 3.10 one gets four and ten.
    TipoCampoAliquota = Versao310 ? TTipoCampoXml::ctDecimal4 : TTipoCampoXml::ctDecimal2;
    TipoCampoValorUnitario = Desde(2.00) ? TTipoCampoXml::ctDecimal10 : TTipoCampoXml::ctDecimal4;

    // Access key; a numeric code of 0 is drawn and written back with the key's check digit.
    const QString emissor =
        NFe.avulsa.CNPJ.trimmed().isEmpty() ? NFe.emit.CNPJCPF : NFe.avulsa.CNPJ;
    // Runs before any element is built, because infNFe takes its Id attribute from the result.
    // Once the drawn code is back in the model, generating again with the same data yields the
    // same key instead of a new draw.
    ChaveNFe = MontarChaveAcesso(NFe.ide.cUF, emissor, NFe.ide.serie, NFe.ide.dhEmi, NFe.ide.nNF,
                                 ConverteTipoEmissaoParaStr(NFe.ide.tpEmis).toInt(), NFe.ide.cNF,
                                 NFe.ide.mod);
    NFe.infNFe.Id = QStringLiteral("NFe") + ChaveNFe;
    NFe.ide.cDV = ObterDigitoDaChave(ChaveNFe);
    NFe.ide.cNF = ObterCodigoNumericoDaChave(ChaveNFe);

    Document().Clear();
    TNo nfe = CreateElement(QStringLiteral("NFe"), LeituraRespostas::NamespaceNFe);
    // A protocol number marks an already authorised document, which is wrapped in nfeProc at the
    // end.
    const bool processada = !NFe.procNFe.nProt.isEmpty();

    nfe->AttachChild(GerarInfNFe());

    // NFC-e supplementary information: a QR text without "?p=" goes as a CDATA section.
    const QString qrCode = NFe.infNFeSupl.qrCode;
    // Without a QR text the whole group is left out, urlChave included.
    if (!qrCode.isEmpty()) {
        TFisXmlNode *supl = nfe->CreateChild(QStringLiteral("infNFeSupl"));
        const bool cdata = !qrCode.contains(QStringLiteral("?p="));
        const TTag &tQr = Tag(kSupl, "qrCode");
        TNo noQr = No(
            tQr,
            Variant(cdata ? QStringLiteral("<![CDATA[") + qrCode + QStringLiteral("]]>") : qrCode),
            tQr.ocorrencia);
        // The first element served to put the row through AddNode. It is replaced by one holding a
        // real CDATA node with the bare text, since markers inside ordinary text would be escaped
        // on output. When AddNode gave nothing, nothing replaces it.
        if (noQr && cdata) {
            noQr = CreateElement(QStringLiteral("qrCode"));
            noQr->AttachChild(Document().CreateCDataNode(qrCode));
        }
        supl->AttachChild(std::move(noQr));
        if (Desde(4.00))
            Campo(*supl, Tag(kSupl, "urlChave"), Variant(NFe.infNFeSupl.urlChave));
    }

    // Signature block.
    const TSignature &s = NFe.Signature;
    // Not the opposite of semAssinatura: a signature with only some of the three values is
    // neither, so both gtaSeAssinada and gtaSeNaoAssinada write no block for it.
    const bool assinada =
        !s.DigestValue.isEmpty() && !s.SignatureValue.isEmpty() && !s.X509Certificate.isEmpty();
    const bool semAssinatura =
        s.DigestValue.isEmpty() && s.SignatureValue.isEmpty() && s.X509Certificate.isEmpty();
    bool gerarAssinatura = false;
    switch (Opcoes().GeracaoAssinatura) {
    case TGeracaoTagAssinatura::gtaSempre:
        gerarAssinatura = true;
        break;
    case TGeracaoTagAssinatura::gtaNunca:
        break;
    case TGeracaoTagAssinatura::gtaSeAssinada:
        gerarAssinatura = assinada;
        break;
    case TGeracaoTagAssinatura::gtaSeNaoAssinada:
        gerarAssinatura = semAssinatura;
        break;
    }
    if (gerarAssinatura) {
        // The reference must name the Id attribute of infNFe, "NFe" plus the key, and has to be in
        // the model before CreateSignature reads it.
        NFe.Signature.URI = QStringLiteral("#NFe") + RemoverPrefixoChave(NFe.infNFe.Id);
        nfe->AttachChild(CreateSignature(NFe.Signature));
    }

    if (processada) {
        TNo proc = CreateElement(QStringLiteral("nfeProc"), LeituraRespostas::NamespaceNFe);
        proc->PutAttribute(QStringLiteral("versao"), VersaoTexto(NFe.infNFe.versao));
        // Ownership of the finished NFe passes to the wrapper, with the protocol after it; from
        // here nfe is empty and only proc may become the root.
        proc->AttachChild(std::move(nfe));
        proc->AttachChild(GerarProtNFe());
        Document().SetRoot(std::move(proc));
    } else {
        Document().SetRoot(std::move(nfe));
    }
    return true;
}

TNFeXmlWriter::TNo TNFeXmlWriter::GerarInfNFe()
{
    // Children appear in the order they are attached, and the layout fixes that order, so a new
    // group must go at its exact place.
    TNo inf = CreateElement(QStringLiteral("infNFe"));
    inf->PutAttribute(QStringLiteral("Id"), NFe.infNFe.Id);
    inf->PutAttribute(QStringLiteral("versao"), VersaoTexto(NFe.infNFe.versao));

    inf->AttachChild(GerarIde());
    inf->AttachChild(GerarEmit());
    inf->AttachChild(GerarAvulsa());
    // Only an NFC-e may go without dest, and only when it has no document, no foreign ID and no
    // "EX" state. Any other model gets the group even if empty, so that its missing values are
    // alerted.
    if (!NFe.dest.CNPJCPF.isEmpty() || !NFe.dest.idEstrangeiro.isEmpty() ||
        NFe.dest.enderDest.UF == u"EX" || NFe.ide.mod != 65)
        inf->AttachChild(GerarDest());
    inf->AttachChild(GerarRetirada());
    inf->AttachChild(GerarEntrega());
    // This and GerarDet take the parent instead of returning an element, since they can add
    // several siblings or none.
    GerarAutXML(*inf);
    GerarDet(*inf);
    inf->AttachChild(GerarTotal());
    inf->AttachChild(GerarTransp());
    inf->AttachChild(GerarCobr());
    // From 4.00 one pag; in 3.x only an NFC-e's payments, one pag each.
    if (Desde(4.00) || (Desde(3.00) && NFe.ide.mod != 55))
        GerarPag(*inf);
    inf->AttachChild(GerarInfIntermed());
    inf->AttachChild(GerarInfAdic());
    inf->AttachChild(GerarExporta());
    inf->AttachChild(GerarCompra());
    inf->AttachChild(GerarCana());
    if (Desde(4.00))
        inf->AttachChild(GerarInfRespTec());
    inf->AttachChild(GerarAgropecuario());
    return inf;
}
