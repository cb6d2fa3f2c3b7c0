// TNFeXmlWriter: the frame (access key, document root, nfeProc, infNFeSupl, signature block and
// the order of the groups of infNFe) and the field helpers every group uses.

#include "documents/nfe/xml/writer/NFeXmlWriter.h"

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/fis/FisValidador.h"
#include "documents/core/nfe_model/LeituraRespostas.h"

#include <mutex>
#include <unordered_map>

using namespace TagsNFe;

namespace {

// The time-zone settings and the municipality lookup are process-wide: one generation at a time.
std::mutex &MutexGeracao()
{
    static std::mutex m;
    return m;
}

constexpr TTag kSupl[] = {
    {"qrCode", "ZX02", Texto, 60, 1000, req, "Texto com o QR-Code impresso no DANFE NFC-e.",
     TVerificacao::Nenhuma, nullptr, false},
    {"urlChave", "ZX03", Texto, 21, 85, req,
     "URL de consulta por chave de acesso a ser impressa no DANFE NFC-e", TVerificacao::Nenhuma,
     nullptr, false},
};

QString VersaoTexto(double versao)
{
    return QString::number(versao, 'f', 2);
}

// The texts of a table row, made once: the tables are static, and a note of many items writes
// each row again for every item. Keyed by the row's literals (a row copied to change its type
// keeps them). Only read and filled inside GerarXml, under its mutex.
struct TTextosTag
{
    QString id;
    QString tag;
    QString descricao;
};

struct TChaveTextosTag
{
    const char *id;
    const char *tag;
    const char *descricao;
    bool operator==(const TChaveTextosTag &) const = default;
};

struct THashTextosTag
{
    std::size_t operator()(const TChaveTextosTag &c) const noexcept
    {
        const std::hash<const void *> h;
        return h(c.id) ^ (h(c.tag) << 1) ^ (h(c.descricao) << 2);
    }
};

const TTextosTag &TextosDaTag(const TTag &t)
{
    static std::unordered_map<TChaveTextosTag, TTextosTag, THashTextosTag> textos;
    const TChaveTextosTag chave{t.id, t.tag, t.descricao};
    auto it = textos.find(chave);
    if (it == textos.end())
        it = textos
                 .emplace(chave, TTextosTag{QString::fromLatin1(t.id), QString::fromLatin1(t.tag),
                                            QString::fromUtf8(t.descricao)})
                 .first;
    return it->second;
}

} // namespace

TNFeXmlWriter::TNFeXmlWriter(TNFe &nfe) : NFe(nfe) {}

TNFeXmlWriter::~TNFeXmlWriter() = default;

std::unique_ptr<TFisXmlWriterOptions> TNFeXmlWriter::CreateOptions()
{
    return std::make_unique<TNFeXmlWriterOptions>();
}

bool TNFeXmlWriter::Desde(double v) const
{
    return NFe.infNFe.versao >= v - 1e-9;
}

// Field helpers --------------------------------------------------------------------------------

TNFeXmlWriter::TNo TNFeXmlWriter::No(const TTag &t, const Variant &valor, TOcorrencia ocorrencia)
{
    TTipoCampoXml tipo = t.tipo;
    int max = t.max;
    if (tipo == Aliquota) {
        tipo = TipoCampoAliquota;
        if (tipo == TTipoCampoXml::ctDecimal2)
            max = 5;
    }
    const TTextosTag &textos = TextosDaTag(t);
    return AddNode(tipo, textos.id, textos.tag, t.min, max, int(ocorrencia), valor,
                   textos.descricao, t.limpar);
}

TFisXmlNode *TNFeXmlWriter::Campo(TFisXmlNode &pai, const TTag &t, const Variant &valor)
{
    return Campo(pai, t, valor, t.ocorrencia);
}

TFisXmlNode *TNFeXmlWriter::Campo(TFisXmlNode &pai, const TTag &t, const Variant &valor,
                                  TOcorrencia ocorrencia)
{
    TFisXmlNode *no = pai.AttachChild(No(t, valor, ocorrencia));
    if (t.verificacao != TVerificacao::Nenhuma)
        Verificar(t, valor);
    return no;
}

TFisXmlNode *TNFeXmlWriter::CampoVerificando(TFisXmlNode &pai, const TTag &t, const Variant &valor,
                                             const Variant &verificado)
{
    TFisXmlNode *no = pai.AttachChild(No(t, valor, t.ocorrencia));
    Verificar(t, verificado);
    return no;
}

void TNFeXmlWriter::Alerta(const TTag &t, const QString &mensagem)
{
    AddAlerta(QString::fromLatin1(t.id), QString::fromLatin1(t.tag), QString::fromUtf8(t.descricao),
              mensagem);
}

void TNFeXmlWriter::AlertaOcorrencias(const QString &id, const QString &tag, int maximo,
                                      const QString &descricao)
{
    AddAlerta(id, tag, descricao,
              QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ") +
                  QString::number(maximo));
}

void TNFeXmlWriter::Verificar(const TTag &t, const Variant &valor)
{
    const QString invalido = QStringLiteral("Conteúdo inválido");
    const QString texto = VarToStr(valor);
    const QString aparado = texto.trimmed();
    switch (t.verificacao) {
    case TVerificacao::Nenhuma:
        return;
    case TVerificacao::CodigoUF:
        if (!VerificarCodigoUF(valor.AsInteger()))
            Alerta(t, invalido);
        return;
    case TVerificacao::CodigoMunicipio:
        if (!VerificarCodigoMunicipio(valor.AsInteger()))
            Alerta(t, invalido);
        return;
    case TVerificacao::SiglaUF:
        if (!VerificarSiglaUF(texto))
            Alerta(t, invalido);
        return;
    case TVerificacao::SiglaUFOpcional:
        if (!aparado.isEmpty() && !VerificarSiglaUF(texto))
            Alerta(t, invalido);
        return;
    case TVerificacao::CodigoPais:
        if (VerificarCodigoPais(valor.AsInteger()) == -1)
            Alerta(t, invalido);
        return;
    case TVerificacao::AnoMes:
        if (!VerificarAnoMes(texto))
            Alerta(t, QStringLiteral("Periodo inválido"));
        return;
    case TVerificacao::ChaveAcesso:
        if (!VerificarChaveAcesso(texto))
            Alerta(t, invalido);
        return;
    case TVerificacao::ModeloNFref:
        if (!VerificarModeloNFReferenciada(valor.AsInteger(), NFe.infNFe.versao))
            Alerta(t, QStringLiteral("Modelo de documento inválido"));
        return;
    case TVerificacao::NVE:
        if (!VerificarCodigoNVE(texto))
            Alerta(t, invalido);
        return;
    case TVerificacao::Drawback:
        if (!aparado.isEmpty() && !VerificarNumeroDrawback(texto))
            Alerta(t, invalido);
        return;
    case TVerificacao::NumeroRE:
        if (!VerificarNumeroRE(texto))
            Alerta(t, invalido);
        return;
    case TVerificacao::RECOPI:
        if (!aparado.isEmpty() && !VerificarNumeroRECOPI(texto))
            Alerta(t, invalido);
        return;
    case TVerificacao::GTIN:
        if (!aparado.isEmpty() && aparado != u"SEM GTIN")
            Alerta(t, ValidarGTIN(aparado));
        return;
    }
}

// Frame -----------------------------------------------------------------------------------------

bool TNFeXmlWriter::GerarXml()
{
    std::lock_guard<std::mutex> trava(MutexGeracao());
    LimparAlertas();
    PossuiGrupoIBSCBS = false;
    Versao310 = Desde(3.10);
    TipoCampoAliquota = Versao310 ? TTipoCampoXml::ctDecimal4 : TTipoCampoXml::ctDecimal2;
    TipoCampoValorUnitario = Desde(2.00) ? TTipoCampoXml::ctDecimal10 : TTipoCampoXml::ctDecimal4;

    // Access key; a numeric code of 0 is drawn and written back with the key's check digit.
    const QString emissor =
        NFe.avulsa.CNPJ.trimmed().isEmpty() ? NFe.emit.CNPJCPF : NFe.avulsa.CNPJ;
    ChaveNFe = MontarChaveAcesso(NFe.ide.cUF, emissor, NFe.ide.serie, NFe.ide.dhEmi, NFe.ide.nNF,
                                 ConverteTipoEmissaoParaStr(NFe.ide.tpEmis).toInt(), NFe.ide.cNF,
                                 NFe.ide.mod);
    NFe.infNFe.Id = QStringLiteral("NFe") + ChaveNFe;
    NFe.ide.cDV = ObterDigitoDaChave(ChaveNFe);
    NFe.ide.cNF = ObterCodigoNumericoDaChave(ChaveNFe);

    Document().Clear();
    TNo nfe = CreateElement(QStringLiteral("NFe"), LeituraRespostas::NamespaceNFe);
    const bool processada = !NFe.procNFe.nProt.isEmpty();

    nfe->AttachChild(GerarInfNFe());

    // NFC-e supplementary information: a QR text without "?p=" goes as a CDATA section.
    const QString qrCode = NFe.infNFeSupl.qrCode;
    if (!qrCode.isEmpty()) {
        TFisXmlNode *supl = nfe->CreateChild(QStringLiteral("infNFeSupl"));
        const bool cdata = !qrCode.contains(QStringLiteral("?p="));
        const TTag &tQr = Tag(kSupl, "qrCode");
        TNo noQr = No(
            tQr,
            Variant(cdata ? QStringLiteral("<![CDATA[") + qrCode + QStringLiteral("]]>") : qrCode),
            tQr.ocorrencia);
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
        NFe.Signature.URI = QStringLiteral("#NFe") + RemoverPrefixoChave(NFe.infNFe.Id);
        nfe->AttachChild(CreateSignature(NFe.Signature));
    }

    if (processada) {
        TNo proc = CreateElement(QStringLiteral("nfeProc"), LeituraRespostas::NamespaceNFe);
        proc->PutAttribute(QStringLiteral("versao"), VersaoTexto(NFe.infNFe.versao));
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
    TNo inf = CreateElement(QStringLiteral("infNFe"));
    inf->PutAttribute(QStringLiteral("Id"), NFe.infNFe.Id);
    inf->PutAttribute(QStringLiteral("versao"), VersaoTexto(NFe.infNFe.versao));

    inf->AttachChild(GerarIde());
    inf->AttachChild(GerarEmit());
    inf->AttachChild(GerarAvulsa());
    if (!NFe.dest.CNPJCPF.isEmpty() || !NFe.dest.idEstrangeiro.isEmpty() ||
        NFe.dest.enderDest.UF == u"EX" || NFe.ide.mod != 65)
        inf->AttachChild(GerarDest());
    inf->AttachChild(GerarRetirada());
    inf->AttachChild(GerarEntrega());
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
