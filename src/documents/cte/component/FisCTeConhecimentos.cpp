// The CT-e document list: each item binds its model to the XML writer and reader, keeps its XML
// texts and file name, and is generated, signed, validated, saved, loaded and printed.

#include "documents/cte/component/FisCTeConhecimentos.h"

#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/FisXmlBase.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/core/FisXmlReader.h"
#include "documents/core/fis/FisTimeZone.h"
#include "documents/cte/component/FisCTe.h"
#include "documents/cte/dacte/FisCTeDACTEClass.h"
#include "documents/cte/validacao/CTeValidacao.h"
#include "documents/cte/xml/reader/CTeXmlReader.h"
#include "documents/cte/xml/writer/CTeXmlWriter.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"
#include "platform/files/XmlParse.h"
#include "platform/rtl/StrUtils.h"

#include <QFile>
#include <QRegularExpression>

#include <mutex>

namespace fiscte {

namespace {

const QString kDeclaracaoUTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

const QRegularExpression &Declaracao()
{
    static const QRegularExpression re(QStringLiteral("<\\?xml[^>]*\\?>"));
    return re;
}

// A declaration at the very start that names UTF-8.
bool DeclaraUTF8(const QString &xml)
{
    static const QRegularExpression re(
        QStringLiteral("^<\\?xml[^>]*encoding\\s*=\\s*[\"']utf-8[\"'][^>]*\\?>"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(xml).hasMatch();
}

QString SemBOM(const QString &xml)
{
    return xml.startsWith(QChar(0xFEFF)) ? xml.mid(1) : xml;
}

// A text that declares UTF-8 as it is; any other with its declaration replaced by the UTF-8 one
// (our texts are Unicode already: nothing else to convert).
QString ComDeclaracaoUTF8(const QString &xml)
{
    QString t = SemBOM(xml);
    if (DeclaraUTF8(t))
        return t;
    static const QRegularExpression inicial(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    t.remove(inicial);
    return kDeclaracaoUTF8 + t;
}

// Whether the text holds "<signature" in any case: each "<" compared, rather than folding the
// case of the whole text.
bool ContemAssinatura(const QString &xml)
{
    static const QString marca = QStringLiteral("<signature");
    const QStringView texto(xml);
    for (qsizetype i = texto.indexOf(u'<'); i >= 0; i = texto.indexOf(u'<', i + 1)) {
        if (texto.mid(i, marca.size()).compare(marca, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The file's bytes as text: UTF-8 unless the declaration names another encoding (older files
// are Windows-1252).
QString TextoDoArquivo(const QByteArray &bytes)
{
    static const QRegularExpression outraCodificacao(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"'](?!utf-8)"),
        QRegularExpression::CaseInsensitiveOption);
    QByteArray dados = bytes;
    if (dados.startsWith("\xEF\xBB\xBF"))
        dados.remove(0, 3);
    const bool utf8 = !outraCodificacao.match(QString::fromLatin1(dados.left(200))).hasMatch();
    return utf8 ? QString::fromUtf8(dados) : FromWindows1252(dados);
}

// The next position of a tag from a position on, searched again only when the last one found
// was passed: a text without the tag is searched once, not once per document.
class TBusca
{
public:
    TBusca(const QString &texto, QString tag) : texto_(texto), tag_(std::move(tag)) {}

    qsizetype A_partir(qsizetype pos)
    {
        if (achado_ == kNunca)
            return -1;
        if (achado_ < pos) {
            achado_ = texto_.indexOf(tag_, pos);
            if (achado_ < 0) {
                achado_ = kNunca;
                return -1;
            }
        }
        return achado_;
    }
    qsizetype Tamanho() const { return tag_.size(); }

private:
    static constexpr qsizetype kNunca = -2;
    const QString &texto_;
    QString tag_;
    qsizetype achado_ = -1;
};

} // namespace

// Document
// -----------------------------------------------------------------------------------------

Conhecimento::Conhecimento(TConhecimentos &lista) : lista_(lista), cte_(std::make_unique<TCTe>()) {}

Conhecimento::~Conhecimento() = default;

TFisCTe &Conhecimento::Componente() const
{
    return lista_.FisCTe();
}

TConfiguracoesCTe &Conhecimento::Configuracoes() const
{
    return lista_.Configuracoes();
}

QString Conhecimento::ChaveNumerica() const
{
    return RemoverPrefixoChave(cte_->infCte.Id).trimmed();
}

bool Conhecimento::Confirmado() const
{
    return TFisCTe::CStatConfirmado(cte_->procCTe.cStat);
}

bool Conhecimento::Processado() const
{
    return TFisCTe::CStatProcessado(cte_->procCTe.cStat);
}

void Conhecimento::DefinirTextoXml(const QString &xml)
{
    textoXml_ = ComDeclaracaoUTF8(xml);
    textoXmlAssinado_ = ContemAssinatura(textoXml_) ? textoXml_ : QString();
}

QString Conhecimento::GerarXml()
{
    const QString idAnterior = cte_->infCte.Id;
    TConfiguracoesCTe &conf = Configuracoes();
    // The zone set here is the one this generation reads: both under the generation lock.
    std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
    TCTeXmlWriter w(*cte_);
    TCTeXmlWriterOptions &o = w.Opcoes();
    o.FormatoAlerta = conf.Geral().FormatoAlerta();
    o.RetirarAcentos = conf.Geral().RetirarAcentos;
    o.RetirarEspacos = conf.Geral().RetirarEspacos;
    o.IdentarXML = conf.Geral().IdentarXML;
    o.QuebraLinha = conf.WebServices().QuebradeLinha;
    o.NormatizarMunicipios = conf.Arquivos().NormatizarMunicipios;
    o.PathArquivoMunicipios = conf.Arquivos().PathArquivoMunicipios;
    ConfiguracaoTimeZone() = conf.WebServices().TimeZoneConf;
    w.IdCSRT = conf.RespTec().IdCSRT;
    w.CSRT = conf.RespTec().CSRT;
    w.GerarXml();
    DefinirTextoXml(w.Document().SaveToString());

    // A new key moves the saved name to the new default name, in the same folder.
    if (!NomeArquivo.isEmpty() && cte_->infCte.Id != idAnterior) {
        QString pasta = NomeArquivo;
        pasta.replace(u'\\', u'/');
        NomeArquivo =
            CalcularNomeArquivoCompleto(QString(), pasta.left(pasta.lastIndexOf(u'/') + 1));
    }
    Alertas = w.ListaDeAlertas().join(u'\n');
    return textoXml_;
}

void Conhecimento::Assinar()
{
    TFisCTe &componente = Componente();
    TDFeSSL &ssl = componente.SSL();
    if (!ssl.AntesDeAssinar)
        ssl.ConferirCNPJCertificado(cte_->emit.CNPJCPF);

    const QString raiz = ConverteModeloCTeParaPrefixo(Configuracoes().Geral().ModeloDF());
    const QString assinado =
        ssl.AssinarXml(ComDeclaracaoUTF8(GerarXml()), raiz, QStringLiteral("infCte"));
    textoXmlAssinado_ = assinado;
    textoXml_ = assinado;

    // The signature read back into the model (the writer writes it from there); a document
    // that carries a protocol is written inside its wrapper, the signature under the document.
    TFisXmlDocument doc;
    doc.LoadFromString(assinado);
    const TFisXmlNode *documento = doc.Root();
    if (documento && documento->GetLocalName() != raiz)
        documento = TFisXmlReader::FilhoLocal(documento, raiz.toLatin1().constData());
    LerSignature(TFisXmlReader::FilhoLocal(documento, "Signature"), cte_->signature);

    cte_->infCTeSupl.qrCodCTe = componente.ObterURLQRCode(*cte_);
    GerarXml();
    // Saved by the validation, once it passes: a document the schema refuses never lies in the
    // folder as if it were one to send or print.
}

void Conhecimento::Validar()
{
    const QString texto = textoXmlAssinado_.isEmpty() ? textoXml_ : textoXmlAssinado_;
    TMensagensValidacaoCTe mensagens;
    try {
        ValidarCTe(Componente(), *cte_, texto, Alertas, mensagens);
    } catch (...) {
        MensagemValidacao = mensagens.Mensagem;
        MensagemValidacaoCompleta = mensagens.MensagemCompleta;
        throw;
    }
    MensagemValidacao.clear();
    MensagemValidacaoCompleta.clear();

    const TArquivosConfCTe &arquivos = Configuracoes().Arquivos();
    if (!textoXmlAssinado_.isEmpty() && arquivos.Salvar && !arquivos.SalvarApenasCTeProcessados) {
        const QString nome = NomeArquivo.isEmpty() ? CalcularNomeArquivoCompleto() : NomeArquivo;
        Componente().GravarArquivoXml(nome, textoXmlAssinado_);
    }
}

bool Conhecimento::LerTextoXml(const QString &xml)
{
    const QString textoAnterior = textoXml_;
    const QString assinadoAnterior = textoXmlAssinado_;
    DefinirTextoXml(xml);
    // Into a new model: a failed read leaves the document (model and texts) as it was.
    auto novo = std::make_unique<TCTe>();
    try {
        TCTeXmlReader leitor(novo.get());
        leitor.Arquivo = textoXml_;
        leitor.LerXml();
    } catch (...) {
        textoXml_ = textoAnterior;
        textoXmlAssinado_ = assinadoAnterior;
        throw;
    }
    cte_ = std::move(novo);
    return true;
}

bool Conhecimento::GravarXml(const QString &nomeArquivo, const QString &pastaArquivo, QString *erro)
{
    if (textoXml_.isEmpty())
        GerarXml();
    NomeArquivo = CalcularNomeArquivoCompleto(nomeArquivo, pastaArquivo);
    return Componente().GravarArquivoXml(NomeArquivo, textoXml_, QString(), true, erro);
}

void Conhecimento::ImprimirDACTE()
{
    TFisCTeDACTEClass *dacte = Componente().DACTE();
    if (!dacte)
        throw EFisCTeException(QStringLiteral("Componente DACTE não associado."));
    dacte->ImprimirDACTE(cte_.get());
}

QString Conhecimento::ObterXmlAssinado()
{
    if (textoXmlAssinado_.isEmpty())
        Assinar();
    return textoXmlAssinado_;
}

QString Conhecimento::CalcularNomeArquivo() const
{
    const QString chave = ChaveNumerica();
    if (chave.isEmpty())
        throw EFisCTeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
    return chave + QStringLiteral("-cte.xml");
}

QString Conhecimento::CalcularPastaArquivo()
{
    TArquivosConfCTe &arquivos = Configuracoes().Arquivos();
    const QDateTime data = arquivos.EmissaoPathCTe ? cte_->ide.dhEmi : QDateTime::currentDateTime();
    QString pasta = arquivos.GetPathCTe(data, cte_->emit.CNPJCPF, cte_->emit.IE, 0);
    if (!pasta.endsWith(u'/') && !pasta.endsWith(u'\\'))
        pasta += u'/';
    return pasta;
}

QString Conhecimento::CalcularNomeArquivoCompleto(QString nomeArquivo, QString pastaArquivo)
{
    if (nomeArquivo.isEmpty())
        nomeArquivo = CalcularNomeArquivo();
    if (nomeArquivo.contains(u'/') || nomeArquivo.contains(u'\\'))
        return nomeArquivo;
    if (pastaArquivo.isEmpty())
        pastaArquivo = CalcularPastaArquivo();
    else if (!pastaArquivo.endsWith(u'/') && !pastaArquivo.endsWith(u'\\'))
        pastaArquivo += u'/';
    return pastaArquivo + nomeArquivo;
}

// List -------------------------------------------------------------------------------------------

TConhecimentos::TConhecimentos(QObject *owner) : owner_(dynamic_cast<TFisCTe *>(owner))
{
    if (!owner_)
        throw EFisCTeException(QStringLiteral("AOwner deve ser do tipo TFisCTe"));
}

TConfiguracoesCTe &TConhecimentos::Configuracoes() const
{
    return owner_->Configuracoes();
}

std::unique_ptr<Conhecimento> TConhecimentos::NovoConhecimento()
{
    auto item = std::make_unique<Conhecimento>(*this);
    TCTe &c = item->CTe();
    TConfiguracoesCTe &conf = Configuracoes();
    c.ide.tpCTe = TtpCTe::ctNormal;
    c.ide.verProc = QStringLiteral("FisCTe");
    c.ide.indGlobalizado = TIndicador::indNao;
    c.infCTeNorm.infCteSub.indAlteraToma = TIndicador::indNao;
    c.ide.mod = conf.Geral().ModeloDFCodigo();
    c.infCte.versao = ConverteVersaoCTeParaNumero(conf.Geral().VersaoDF());
    c.ide.tpAmb = conf.WebServices().Ambiente();
    c.ide.tpEmis = conf.Geral().FormaEmissao();
    if (TFisCTeDACTEClass *dacte = owner_->DACTE())
        c.ide.tpImp = dacte->TipoDACTE;
    return item;
}

Conhecimento *TConhecimentos::Add()
{
    return TFisObjectList<Conhecimento>::Add(NovoConhecimento());
}

void TConhecimentos::GerarCTe()
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->GerarXml();
}

void TConhecimentos::Assinar()
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->Assinar();
}

void TConhecimentos::Validar()
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->Validar();
}

bool TConhecimentos::LoadFromString(const QString &xml, bool gerarCTe)
{
    QString texto = SemBOM(xml);
    // The declaration goes; after a UTF-8 one, a second declaration goes too.
    for (int vez = 0; vez < 2; ++vez) {
        const QRegularExpressionMatch m = Declaracao().match(texto);
        if (!m.hasMatch())
            break;
        const bool utf8 = DeclaraUTF8(m.captured());
        texto.remove(m.capturedStart(), m.capturedLength());
        if (!utf8)
            break;
    }

    // The kind by its closing tags, then its processed wrappers.
    struct TTipo
    {
        const char *fecha;
        const char *processado;
        const char *processadoAlternativo;
    };
    static const TTipo kTipos[] = {
        {"</CTeOS>", "</cteOSProc>", "</procCTeOS>"},
        {"</GTVe>", "</GTVeProc>", "</procGTVe>"},
        {"</CTeSimp>", "</cteSimpProc>", "</procCTeSimp>"},
        {"</CTe>", "</cteProc>", "</procCTe>"},
    };
    const TTipo *tipo = &kTipos[3];
    for (const TTipo &t : kTipos) {
        if (texto.contains(QLatin1String(t.fecha))) {
            tipo = &t;
            break;
        }
    }

    // One walk over the text by positions: each document ends at the first closing wrapper of
    // its kind still ahead (when the rest holds one) or else at its own closing tag.
    TBusca fecha(texto, QString::fromLatin1(tipo->fecha));
    TBusca processado(texto, QString::fromLatin1(tipo->processado));
    TBusca alternativo(texto, QString::fromLatin1(tipo->processadoAlternativo));
    qsizetype pos = 0;
    for (;;) {
        while (pos < texto.size() && texto.at(pos).isSpace())
            ++pos;
        const qsizetype f = fecha.A_partir(pos);
        if (f < 0)
            break;
        qsizetype fim = f + fecha.Tamanho();
        if (const qsizetype p = processado.A_partir(pos); p >= 0)
            fim = p + processado.Tamanho();
        else if (const qsizetype a = alternativo.A_partir(pos); a >= 0)
            fim = a + alternativo.Tamanho();
        qsizetype inicio = texto.indexOf(u'<', pos);
        if (inicio < 0 || inicio > fim)
            inicio = fim;
        // Read before it joins the list: a document that fails to read is not left behind empty.
        std::unique_ptr<Conhecimento> novo = NovoConhecimento();
        novo->LerTextoXml(texto.mid(inicio, fim - inicio));
        Conhecimento *item = TFisObjectList<Conhecimento>::Add(std::move(novo));
        if (gerarCTe)
            item->GerarXml();
        pos = fim;
    }
    return Count() > 0;
}

bool TConhecimentos::LoadFromFile(const QString &arquivo, bool gerarCTe)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EFisCTeException(QStringLiteral("Não foi possível abrir o arquivo: ") + arquivo);
    const QString texto = TextoDoArquivo(LeArquivoXml(f));
    const int antes = Count();
    const bool ok = LoadFromString(texto, gerarCTe);
    if (ok) {
        for (int i = antes; i < Count(); ++i)
            Items(i)->NomeArquivo = arquivo;
    }
    return ok;
}

} // namespace fiscte
