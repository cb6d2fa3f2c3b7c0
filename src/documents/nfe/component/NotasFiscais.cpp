// The note list: each note binds its model to the XML writer and reader, keeps its XML texts and
// file name, and is generated, signed, validated, saved, loaded and printed through the list.

#include "documents/core/FisDFeSSL.h"
#include "documents/core/fis/FisTimeZone.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/danfe/FisDFeDANFeReport.h"
#include "documents/nfe/xml/reader/NFeXmlReader.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"
#include "documents/nfe/xml/writer/NFeXmlWriter.h"
#include "platform/files/XmlParse.h"
#include "platform/rtl/StrUtils.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// LoadFromFile also uses it, to head a text that has no declaration of its own.
const QString kDeclaracaoUTF8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// The text with the UTF-8 declaration in place of any other (our texts are Unicode already).
QString ComDeclaracaoUTF8(const QString &xml)
{
    // Anchored at the start, so just a leading declaration and the blanks before it go. A text
    // headed with encoding="windows-1252" comes back headed UTF-8, which matches what the string
    // holds once it is decoded.
    static const QRegularExpression declaracao(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    QString t = xml;
    t.remove(declaracao);
    return kDeclaracaoUTF8 + t;
}

// A leading byte-order mark dropped.
QString SemBOM(const QString &xml)
{
    // A mark left in front would hide the declaration both from the anchored pattern above and
    // from the "<?xml" test in LoadFromFile, because U+FEFF does not count as white space.
    return xml.startsWith(QChar(0xFEFF)) ? xml.mid(1) : xml;
}

} // namespace

// Note ------------------------------------------------------------------------------------------

NotaFiscal::NotaFiscal(TNotasFiscais *lista) : lista_(lista), nfe_(std::make_unique<TNFe>()) {}

NotaFiscal::~NotaFiscal() = default;

// Every step that needs settings, SSL or the DANFE goes through here, so a note without a list, or
// in a list without a component, fails with this exception instead of following a null pointer.
// LerXML does not come this way and works on such a note.
TFisNFe &NotaFiscal::Componente() const
{
    if (!lista_ || !lista_->FisNFe())
        throw EFisNFeException(QStringLiteral("AOwner deve ser do tipo TFisNFe"));
    return *lista_->FisNFe();
}

TConfiguracoesNFe &NotaFiscal::Configuracoes() const
{
    return Componente().Configuracoes();
}

// Skips whatever precedes the first digit: an Id of "NFe3524..." gives "3524...". An Id without
// digits gives an empty key, which CalcularNomeArquivo refuses.
QString NotaFiscal::ChaveAcesso() const
{
    QString id = nfe_->infNFe.Id;
    qsizetype i = 0;
    while (i < id.size() && !id.at(i).isDigit())
        ++i;
    return id.mid(i);
}

bool NotaFiscal::Confirmada() const
{
    return TFisNFe::StatusConfirmado(nfe_->procNFe.cStat);
}

bool NotaFiscal::Processada() const
{
    return TFisNFe::StatusProcessado(nfe_->procNFe.cStat);
}

// Keeps the two texts in step. A text with a signature becomes both the document and the signed
// text; one without it clears the signed text, so an earlier signature cannot outlive a change of
// content and XMLAssinado signs again.
void NotaFiscal::SetXMLDocumento(const QString &xml)
{
    xmlDocumento_ = ComDeclaracaoUTF8(xml);
    xmlAssinado_ = xmlDocumento_.contains(QStringLiteral("<signature"), Qt::CaseInsensitive)
                       ? xmlDocumento_
                       : QString();
}

// Signs on demand: the first call on an unsigned note runs the whole of Assinar, with its possible
// exceptions and file write, and later calls return the kept text.
QString NotaFiscal::XMLAssinado()
{
    if (xmlAssinado_.isEmpty())
        Assinar();
    return xmlAssinado_;
}

// Writes the model out with the component's current settings and replaces the stored texts through
// SetXMLDocumento. A signature already held in the model is written too, so the result can count
// as signed. Assinar relies on this for its second pass.
QString NotaFiscal::GerarXML()
{
    // Taken before the writer runs, because the test after generation compares it with the Id the
    // model has by then.
    const QString idAnterior = nfe_->infNFe.Id;
    TConfiguracoesNFe &conf = Configuracoes();
    // The zone set here is the one this generation reads: both under the generation lock.
    std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
    TNFeXmlWriter w(*nfe_);
    TNFeXmlWriterOptions &o = w.Opcoes();
    o.FormatoAlerta = conf.Geral().FormatoAlerta();
    o.RetirarAcentos = conf.Geral().RetirarAcentos;
    o.RetirarEspacos = conf.Geral().RetirarEspacos;
    o.IdentarXML = conf.Geral().IdentarXML;
    o.NormatizarMunicipios = conf.Arquivos().NormatizarMunicipios;
    o.PathArquivoMunicipios = conf.Arquivos().PathArquivoMunicipios;
    o.CamposFatObrigatorios = conf.Geral().CamposFatObrigatorios;
    o.ForcarGerarTagRejeicao938 = conf.Geral().ForcarGerarTagRejeicao938;
    o.ForcarGerarTagRejeicao906 = conf.Geral().ForcarGerarTagRejeicao906;
    o.QuebraLinha = conf.WebServices().QuebradeLinha;
    // Has to be set before GerarXml, and the lock has to stay held until the writer is done;
    // otherwise another generation could put its own zone in between.
    ConfiguracaoTimeZone() = conf.WebServices().TimeZoneConf;
    w.IdCSRT = conf.RespTec().IdCSRT;
    w.CSRT = conf.RespTec().CSRT;
    w.GerarXml();
    SetXMLDocumento(w.Document().SaveToString());

    // A new key moves the saved name to the new default name, in the same folder.
    if (!NomeArq.isEmpty() && nfe_->infNFe.Id != idAnterior) {
        // With separators unified, everything up to the last slash is the folder:
        // "C:\notas\1-nfe.xml" gives "C:/notas/". A bare file name has no slash, so lastIndexOf
        // gives -1, the folder comes out empty and the configured one is used.
        QString pasta = NomeArq;
        pasta.replace(u'\\', u'/');
        NomeArq = CalcularNomeArquivoCompleto(QString(), pasta.left(pasta.lastIndexOf(u'/') + 1));
    }
    Alertas = w.ListaDeAlertas().join(u'\n');
    return xmlDocumento_;
}

// Generates the XML afresh, signs it, copies the signature into the model, adds the QR code where
// the note needs one and saves the file if the settings ask for it. Text loaded earlier is not
// signed as it stood: what gets signed is written from the model.
void NotaFiscal::Assinar()
{
    TFisNFe &componente = Componente();
    TDFeSSL &ssl = componente.SSL();
    // The check of the certificate against the issuer's document applies just when no
    // AntesDeAssinar handler is set. It comes before generation, so a mismatch leaves the stored
    // texts untouched.
    if (!ssl.AntesDeAssinar)
        ssl.ConferirCNPJCertificado(nfe_->emit.CNPJCPF);

    const QString assinado = ssl.AssinarXml(ComDeclaracaoUTF8(GerarXML()), QStringLiteral("NFe"),
                                            QStringLiteral("infNFe"));
    xmlAssinado_ = assinado;
    xmlDocumento_ = assinado;

    // The signature block read back into the model (the writer writes it from there).
    TFisXmlDocument doc;
    // The signed text may have NFe as its root or inside another element; in the second case the
    // search goes one level down before Signature is read.
    doc.LoadFromString(assinado);
    const TFisXmlNode *nfe = doc.Root();
    if (nfe && nfe->GetLocalName() != u"NFe")
        nfe = TFisXmlReader::FilhoLocal(nfe, "NFe");
    LerSignature(TFisXmlReader::Filho(nfe, "Signature"), nfe_->Signature);

    TConfiguracoesNFe &conf = Configuracoes();
    // Model 65, and model 55 in the tiSimplificadoTipo2 layout, carry a QR code. Its address is
    // built from the model once the signature has been read into it, so this block cannot move
    // above LerSignature.
    if (nfe_->ide.mod == 65 ||
        (nfe_->ide.mod == 55 && nfe_->ide.tpImp == TFisTipoImpressao::tiSimplificadoTipo2)) {
        nfe_->infNFeSupl.qrCode = componente.ObterURLQRCode(*nfe_);
        // The version is a floating-point number; the small margin lets a 4.0 stored a hair low
        // still pass, while 3.1 does not.
        if (nfe_->infNFe.versao >= 4.0 - 1e-9)
            nfe_->infNFeSupl.urlChave = componente.ObterURLConsultaNFCe(
                nfe_->ide.cUF, nfe_->ide.tpAmb, nfe_->infNFe.versao);
        // Second generation, now with the signature and the supplement in the model. The signature
        // covers infNFe, so this pass must write that group exactly as the first did, or the
        // digest no longer matches. Nothing that changes infNFe may be set between signing and
        // here.
        GerarXML();
        xmlAssinado_ = xmlDocumento_;
    }

    if (conf.Arquivos().Salvar && !conf.Arquivos().SalvarApenasNFeProcessadas) {
        // A name from an earlier load or save is written over; without one the default name is
        // worked out for this write and NomeArq stays empty.
        const QString nome = NomeArq.isEmpty() ? CalcularNomeArquivoCompleto() : NomeArq;
        componente.GravarArquivoXml(nome, xmlAssinado_);
    }
}

// Checks the signed text if there is one, else the plain one. Just the NFe group is cut out and
// validated, so a processed document's wrapper and protocol stay out of the schema check. Success
// returns silently; failure fills both error texts and throws.
void NotaFiscal::Validar()
{
    TFisNFe &componente = Componente();
    const QString texto = xmlAssinado_.isEmpty() ? xmlDocumento_ : xmlAssinado_;
    const QString nfe =
        ExtrairGrupoComNamespace(texto, QStringLiteral("NFe"), componente.GetNameSpaceURI());
    QString erro;
    bool valido = false;
    if (nfe.isEmpty()) {
        erro = QStringLiteral("NFe não encontrada no XML");
    } else {
        bool ok = false;
        const TfisVersaoDF versao = ConverteNumeroParaVersaoDF(ok, nfe_->infNFe.versao);
        const TfisModeloDF modelo =
            nfe_->ide.mod == 65 ? TfisModeloDF::moNFCe : TfisModeloDF::moNFe;
        // The service depends on version, model and state, and selects the schema file together
        // with the version number.
        const TServicoNFe servico = TFisNFe::EhServicoAutorizacao(versao, modelo, nfe_->ide.cUF)
                                        ? TServicoNFe::snAutorizacao
                                        : TServicoNFe::snRecepcao;
        valido = componente.SSL().ValidarSchemaXml(
            nfe, componente.ObterArquivoSchema(servico, nfe_->infNFe.versao), erro);
    }
    if (valido)
        return;
    ErroValidacao = QStringLiteral("Falha na validação dos dados da nota: ") +
                    QString::number(nfe_->ide.nNF) + u'\n' + Alertas;
    ErroValidacaoCompleto = ErroValidacao + u'\n' + erro;
    // Both texts are filled either way; the setting decides whether the exception also carries the
    // schema's own message.
    throw EFisNFeException(Configuracoes().Geral().ExibirErroSchema ? ErroValidacaoCompleto
                                                                    : ErroValidacao);
}

// Stores the text and reads it into a fresh model. Failure shows as an exception from the reader,
// since the result is true whenever the method returns.
bool NotaFiscal::LerXML(const QString &xml)
{
    SetXMLDocumento(xml);
    // Into a new model: a note never holds a list read twice.
    auto nova = std::make_unique<TNFe>();
    TNFeXmlReader leitor(nova.get());
    leitor.Arquivo = xmlDocumento_;
    leitor.LerXml();
    // The swap waits until reading has finished. The former TNFe is destroyed here, so no pointer
    // or reference into it may be kept across a call to LerXML.
    nfe_ = std::move(nova);
    return true;
}

// Generates just when there is no text yet, so a loaded or signed document is written as it
// stands, not rebuilt from the model.
bool NotaFiscal::GravarXML(const QString &nomeArquivo, const QString &pathArquivo, QString *erro)
{
    if (xmlDocumento_.isEmpty())
        GerarXML();
    // Set before the write, so the note keeps this name even if writing fails.
    NomeArq = CalcularNomeArquivoCompleto(nomeArquivo, pathArquivo);
    return Componente().GravarArquivoXml(NomeArq, xmlDocumento_, QString(), true, erro);
}

QString NotaFiscal::CalcularNomeArquivo() const
{
    // The key names the file, so a note whose Id has not been set cannot be given a default name.
    const QString chave = ChaveAcesso();
    if (chave.isEmpty())
        throw EFisNFeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
    return chave + QStringLiteral("-nfe.xml");
}

QString NotaFiscal::CalcularPathArquivo()
{
    TConfiguracoesNFe &conf = Configuracoes();
    // With EmissaoPathNFe the folder follows the issue date, so saving again later finds the same
    // place; otherwise it follows the day of the save.
    const QDateTime data =
        conf.Arquivos().EmissaoPathNFe ? nfe_->ide.dhEmi : QDateTime::currentDateTime();
    QString pasta =
        conf.Arquivos().GetPathNFe(data, nfe_->emit.CNPJCPF, nfe_->emit.IE, nfe_->ide.mod);
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta;
}

// Fills in what is missing. An empty name becomes the key plus "-nfe.xml", and an empty path
// becomes the configured folder. A name that already holds a slash or backslash is taken as
// complete and pathArquivo is ignored.
QString NotaFiscal::CalcularNomeArquivoCompleto(QString nomeArquivo, QString pathArquivo)
{
    if (nomeArquivo.isEmpty())
        nomeArquivo = CalcularNomeArquivo();
    if (nomeArquivo.contains(u'/') || nomeArquivo.contains(u'\\'))
        return nomeArquivo;
    if (pathArquivo.isEmpty())
        pathArquivo = CalcularPathArquivo();
    else if (!pathArquivo.endsWith(u'/') && !pathArquivo.endsWith(u'\\'))
        pathArquivo += u'/';
    return pathArquivo + nomeArquivo;
}

void NotaFiscal::Imprimir()
{
    TFisNFe &componente = Componente();
    if (!componente.DANFE())
        throw EFisNFeException(QStringLiteral("Componente DA") + componente.GetNomeModeloDFe() +
                               QStringLiteral(" não associado."));
    componente.DANFE()->ImprimirDANFE(nfe_.get());
}

void NotaFiscal::ImprimirPDF()
{
    TFisNFe &componente = Componente();
    TFisDFeDANFeReport *danfe = componente.DANFE();
    if (!danfe)
        throw EFisNFeException(QStringLiteral("Componente DA") + componente.GetNomeModeloDFe() +
                               QStringLiteral(" não associado."));
    // lista_ needs no check of its own, because Componente has already thrown if it was null.
    int indice = lista_->IndiceDe(this);
    const QString classe = danfe->ClassName();
    // These two classes count notes from 1: the third note has index 2 here and goes out as
    // IndiceNota 3. AplicarSeparadorPathPDF in the report takes the 1 off again, so both places
    // must name the same classes.
    if (classe == u"TFisNFeDANFCEFR" || classe == u"TFisNFeDANFEFR")
        ++indice;
    danfe->IndiceNota = indice;
    danfe->ImprimirDANFEPDF(nfe_.get());
}

// List ------------------------------------------------------------------------------------------

NotaFiscal *TNotasFiscais::Add()
{
    // The list owns the note; the returned pointer is valid while the note stays in it. Without a
    // component the note is returned with no defaults filled in.
    NotaFiscal *nota = TFisObjectList<NotaFiscal>::Add(std::make_unique<NotaFiscal>(this));
    if (!owner_)
        return nota;
    TNFe &n = nota->NFe();
    TConfiguracoesNFe &conf = owner_->Configuracoes();
    n.ide.tpNF = TtpNF::tpNFSaida;
    n.ide.indPag = TfisIndicadorPagamento::indPag0;
    n.ide.verProc = QStringLiteral("FisNFe");
    n.emit.enderEmit.xPais = QStringLiteral("BRASIL");
    n.emit.enderEmit.cPais = 1058;
    n.emit.enderEmit.nro = QStringLiteral("SEM NUMERO");
    n.dest.enderDest.xPais = QStringLiteral("BRASIL");
    n.dest.enderDest.cPais = 1058;
    n.ide.mod = conf.Geral().ModeloDFCodigo();
    n.infNFe.versao = ConverteVersaoDFParaNumero(conf.Geral().VersaoDF());
    n.ide.tpAmb = conf.WebServices().Ambiente();
    n.ide.tpEmis = conf.Geral().FormaEmissao();
    // Without a DANFE attached, the print type stays as the model set it.
    if (owner_->DANFE())
        n.ide.tpImp = owner_->DANFE()->TipoDANFE();
    return nota;
}

// Compares addresses, not contents, so two equal notes keep separate positions. A note outside the
// list gives -1.
int TNotasFiscais::IndiceDe(const NotaFiscal *nota) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Items(i) == nota)
            return i;
    }
    return -1;
}

void TNotasFiscais::GerarNFe()
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->GerarXML();
}

// An exception stops the loop: notes before the failing one stay signed, and possibly saved, while
// those after it are untouched.
void TNotasFiscais::Assinar()
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->Assinar();
}

// Stops at the first invalid note, so the exception speaks of that one and the later ones are not
// checked.
void TNotasFiscais::Validar()
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->Validar();
}

void TNotasFiscais::Imprimir()
{
    if (!owner_ || !owner_->DANFE())
        throw EFisNFeException(QStringLiteral("Componente DANFE não associado."));
    // Passes no note, where NotaFiscal::Imprimir passes its own model.
    owner_->DANFE()->ImprimirDANFE(nullptr);
}

void TNotasFiscais::ImprimirPDF()
{
    if (!owner_ || !owner_->DANFE())
        throw EFisNFeException(QStringLiteral("Componente DANFE não associado."));
    owner_->DANFE()->ImprimirDANFEPDF(nullptr);
}

// Works out the encoding from the raw bytes, decodes, hands the text to LoadFromString and then
// gives the new notes the file's name.
bool TNotasFiscais::LoadFromFile(const QString &arquivo, bool gerarNFe)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EFisNFeException(QStringLiteral("Não foi possível abrir o arquivo: ") + arquivo);
    const QByteArray bytes = LeArquivoXml(f);
    // UTF-8 unless the declaration names another encoding (the legacy files are Windows-1252).
    static const QRegularExpression outraCodificacao(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"'](?!utf-8)"),
        QRegularExpression::CaseInsensitiveOption);
    // Latin-1 turns each byte into one character, so the ASCII declaration can be read before the
    // encoding is known. "UTF-8" in any case, or no encoding, means UTF-8; "ISO-8859-1" or
    // "windows-1252" leads to the Windows-1252 decoder.
    const bool utf8 = !outraCodificacao.match(QString::fromLatin1(bytes.left(200))).hasMatch();
    QString xml = SemBOM(utf8 ? QString::fromUtf8(bytes) : FromWindows1252(bytes));
    // Marks where this load begins. With 2 notes in the list and 3 in the file, positions 2 to 4
    // get the file name and the first two keep theirs.
    const int antes = Count();
    if (!xml.trimmed().startsWith(QStringLiteral("<?xml")))
        xml = kDeclaracaoUTF8 + xml;
    const bool ok = LoadFromString(xml, gerarNFe);
    if (ok) {
        for (int i = antes; i < Count(); ++i)
            Items(i)->NomeArq = arquivo;
    }
    return ok;
}

// Cuts the text into notes and adds one to the list for each. Text between notes, such as a batch
// wrapper, is passed over.
bool TNotasFiscais::LoadFromString(const QString &xml, bool gerarNFe)
{
    static const QRegularExpression declaracao(QStringLiteral("<\\?xml[^>]*\\?>"));
    QString texto = SemBOM(xml);
    // Takes out every declaration, not just the leading one, since joined documents bring one
    // each. LerXML puts a single one back on each note.
    texto.remove(declaracao);
    // One walk over the text: each note runs from the first opening of a processed document or
    // of a bare note, whichever comes first, through its own closing tag.
    struct TTipoNota
    {
        QString abre;
        QString fecha;
    };
    // The order of the entries does not decide; the earliest position in the text does. A wrapper
    // opens before the NFe inside it, so it wins and the note keeps its protocol.
    const TTipoNota tipos[] = {
        {QStringLiteral("<nfeProc"), QStringLiteral("</nfeProc>")},
        {QStringLiteral("<procNFe"), QStringLiteral("</procNFe>")},
        {QStringLiteral("<NFe"), QStringLiteral("</NFe>")},
    };
    qsizetype pos = 0;
    for (;;) {
        qsizetype inicio = -1;
        const TTipoNota *tipo = nullptr;
        for (const TTipoNota &t : tipos) {
            qsizetype p = texto.indexOf(t.abre, pos);
            // "<NFe" must not match "<NFeXyz".
            while (p >= 0 && p + t.abre.size() < texto.size()) {
                const QChar c = texto.at(p + t.abre.size());
                if (c == u' ' || c == u'>' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'/')
                    break;
                // The name went on with other characters, so this was a longer tag; the search
                // resumes one character further.
                p = texto.indexOf(t.abre, p + 1);
            }
            if (p >= 0 && (inicio < 0 || p < inicio)) {
                inicio = p;
                tipo = &t;
            }
        }
        if (!tipo)
            break;
        // An opening without its closing tag ends the walk, and the notes added so far remain.
        const qsizetype fim = texto.indexOf(tipo->fecha, inicio);
        if (fim < 0)
            break;
        // In "<NFe>a</NFe><NFe>b</NFe>" the first closing tag is at 6 and is 6 long, so the note
        // is the first 12 characters and the next search starts at 12. Starting past the whole
        // wrapper also keeps its inner NFe from being loaded a second time.
        const qsizetype depois = fim + tipo->fecha.size();
        NotaFiscal *nota = Add();
        // Puts a newly read model in the place of the one Add had filled with defaults.
        nota->LerXML(texto.mid(inicio, depois - inicio));
        if (gerarNFe)
            nota->GerarXML();
        pos = depois;
    }
    return Count() > 0;
}
