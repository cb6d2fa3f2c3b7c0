/*
 * Base code for document components: it resolves web-service addresses from an ini table, picks
 * schema files by version, saves XML, sends mail and reports failures. Configuration, SSL object
 * and address table are made on first use; whichever accessor is called first, Configuracoes()
 * runs before the other two exist. An address request goes from ObterServicoIni to
 * LerChaveVersionada for the keys, then to LocalizarSchema when a subclass names a schema.
 * Versions are doubles passed by reference: the caller gives the highest one it accepts and gets
 * back the one chosen, with 0 meaning none. Errors raised through LancarErro become exceptions
 * unless the log handler marks them as handled.
 */
#include "documents/core/FisDFe.h"
#include "documents/core/FisDFeUtil.h"

#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

// Brings a folder to one form, so that a file name can be appended directly and two spellings
// compare equal: " C:\xml " becomes "C:/xml/". An empty folder stays empty, since a lone "/" would
// mean the root.
QString ComBarraFinal(const QString &pasta)
{
    QString p = pasta.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

} // namespace

TFisDFe::TFisDFe(QObject *owner) : TFisComponent(owner) {}

TFisDFe::~TFisDFe() = default;

std::unique_ptr<TConfiguracoes> TFisDFe::CriarConfiguracoes()
{
    return std::make_unique<TConfiguracoes>(this);
}

// The callbacks are attached only after configuracoes_ is set, and the address table takes its
// file path from the configuration at this moment; a later change of IniServicos does not reach it
// here.
TConfiguracoes &TFisDFe::Configuracoes()
{
    if (!configuracoes_) {
        configuracoes_ = CriarConfiguracoes();
        configuracoes_->AoAlterarSSL = [this](const QString &propriedade) {
            // Changes made before the SSL object exists need no copy, because SSL() reads every
            // one of these settings when it creates it.
            if (ssl_)
                CopiarParaSSL(propriedade);
        };
        configuracoes_->CNPJCertificado = [this]() { return SSL().CNPJCertificado(); };
        configuracoes_->NomeModelo = [this]() { return GetNomeModeloDFe(); };
        servicos_ = std::make_unique<TMemIniFile>(configuracoes_->ArquivosConf().IniServicos());
    }
    return *configuracoes_;
}

TDFeSSL &TFisDFe::SSL()
{
    if (!ssl_) {
        TConfiguracoes &conf = Configuracoes();
        ssl_ = std::make_unique<TDFeSSL>();
        // The namespace is taken once, at creation; CopiarParaSSL does not refresh it.
        ssl_->SetNameSpaceURI(GetNameSpaceURI());
        // The certificate source with the password in clear, the proxy, the time-outs and the
        // three back ends.
        const TCertificadosConf &cert = conf.CertificadosConf();
        ssl_->SetURLPFX(cert.URLPFX());
        ssl_->SetArquivoPFX(cert.ArquivoPFX());
        ssl_->SetDadosPFX(cert.DadosPFX());
        ssl_->SetNumeroSerie(cert.NumeroSerie());
        ssl_->SetSenha(cert.Senha());
        const TWebServicesConf &ws = conf.WebServicesConf();
        ssl_->SetProxyHost(ws.ProxyHost());
        ssl_->SetProxyPort(ws.ProxyPort());
        ssl_->SetProxyUser(ws.ProxyUser());
        ssl_->SetProxyPass(ws.ProxyPass());
        ssl_->SetTimeOut(ws.TimeOut());
        ssl_->SetTimeOutPorThread(ws.TimeOutPorThread());
        ssl_->SetSSLType(ws.SSLType());
        const TGeralConf &geral = conf.GeralConf();
        ssl_->SetSSLCryptLib(geral.SSLCryptLib());
        ssl_->SetSSLHttpLib(geral.SSLHttpLib());
        ssl_->SetSSLXmlSignLib(geral.SSLXmlSignLib());
    }
    return *ssl_;
}

// Carries one changed setting over to the live SSL object. Both pointers are dereferenced
// unchecked: the caller tests ssl_, and SSL() obtains the configuration before it sets ssl_. Names
// match exactly, case included, and an unknown one is ignored. A setting added to the initial copy
// in SSL() needs a branch here too, or later changes to it will not arrive.
void TFisDFe::CopiarParaSSL(const QString &p)
{
    TConfiguracoes &conf = *configuracoes_;
    TDFeSSL &ssl = *ssl_;
    const TCertificadosConf &cert = conf.CertificadosConf();
    const TWebServicesConf &ws = conf.WebServicesConf();
    const TGeralConf &geral = conf.GeralConf();
    if (p == QLatin1String("URLPFX"))
        ssl.SetURLPFX(cert.URLPFX());
    else if (p == QLatin1String("ArquivoPFX"))
        ssl.SetArquivoPFX(cert.ArquivoPFX());
    else if (p == QLatin1String("DadosPFX"))
        ssl.SetDadosPFX(cert.DadosPFX());
    else if (p == QLatin1String("NumeroSerie"))
        ssl.SetNumeroSerie(cert.NumeroSerie());
    else if (p == QLatin1String("Senha"))
        ssl.SetSenha(cert.Senha());
    else if (p == QLatin1String("ProxyHost"))
        ssl.SetProxyHost(ws.ProxyHost());
    else if (p == QLatin1String("ProxyPort"))
        ssl.SetProxyPort(ws.ProxyPort());
    else if (p == QLatin1String("ProxyUser"))
        ssl.SetProxyUser(ws.ProxyUser());
    else if (p == QLatin1String("ProxyPass"))
        ssl.SetProxyPass(ws.ProxyPass());
    else if (p == QLatin1String("TimeOut"))
        ssl.SetTimeOut(ws.TimeOut());
    else if (p == QLatin1String("TimeOutPorThread"))
        ssl.SetTimeOutPorThread(ws.TimeOutPorThread());
    else if (p == QLatin1String("SSLType"))
        ssl.SetSSLType(ws.SSLType());
    else if (p == QLatin1String("SSLCryptLib"))
        ssl.SetSSLCryptLib(geral.SSLCryptLib());
    else if (p == QLatin1String("SSLHttpLib"))
        ssl.SetSSLHttpLib(geral.SSLHttpLib());
    else if (p == QLatin1String("SSLXmlSignLib"))
        ssl.SetSSLXmlSignLib(geral.SSLXmlSignLib());
}

// Address table --------------------------------------------------------------------------------

void TFisDFe::CarregarParams(bool somenteSeNecessario)
{
    // After the first load, edits to Params are not seen until this is called with false.
    if (somenteSeNecessario && servicosCarregados_)
        return;
    TWebServicesConf &ws = Configuracoes().WebServicesConf();
    // Lines the caller has put in Params are kept; the configured source is read only when there
    // is nothing but blank lines.
    if (ws.Params.isEmpty() || std::all_of(ws.Params.cbegin(), ws.Params.cend(),
                                           [](const QString &l) { return l.trimmed().isEmpty(); }))
        ws.CarregarParams();
    TabelaServicos().SetStrings(ws.Params);
    // Set last, so that an exception during loading leaves the flag false and the next call tries
    // again.
    servicosCarregados_ = true;
}

// Reads the value of a service for the highest version not above versao. On return versao holds
// the version of the key used, or 0 when the key without a version was read. With an empty or
// unknown section valor is empty and versao is left as it came.
void TFisDFe::LerChaveVersionada(const QString &secao, const QString &servico, QString &valor,
                                 double &versao)
{
    valor.clear();
    double v = versao;
    CarregarParams(true);
    if (secao.isEmpty() || !TabelaServicos().SectionExists(secao))
        return;
    // The underscore belongs to the prefix, so "ENVIO" does not pick up "ENVIOLOTE_4.00". For
    // version 4 the key tried first is "ENVIO_4.00".
    const QString prefixo = servico.toUpper() + QLatin1Char('_');
    QString chave = prefixo + QString::number(v, 'f', 2);
    if (TabelaServicos().ReadString(secao, chave).isEmpty()) {
        chave.clear();
        v = 0;
        const QStringList chaves = TabelaServicos().ReadSection(secao);
        // With keys for 2.00, 3.10 and 5.00 and 4.00 requested, 2.00 is taken, then replaced by
        // 3.10, while 5.00 exceeds the limit. A suffix that is not a number converts to 0 and
        // fails n > v, and keys with an empty value are passed over.
        for (const QString &k : chaves) {
            const QString ku = k.toUpper();
            if (!ku.startsWith(prefixo))
                continue;
            const double n = ConverterVersao(ku.mid(prefixo.size()));
            if (n > v && n <= versao && !TabelaServicos().ReadString(secao, k).isEmpty()) {
                v = n;
                chave = k;
            }
        }
    }
    versao = v;
    // With no versioned key left, the plain service name is the key, for addresses that do not
    // depend on the version.
    valor = TabelaServicos().ReadString(secao, v > 0 ? chave : servico);
}

// Finds the address, WSDL and SOAP action of a service, following "Usar" from section to section
// until one has the address. It raises when the search ends without one; versao is written only at
// the end, so it keeps the requested value in that case.
void TFisDFe::ObterServicoIni(const QString &modelo, const QString &uf, TFisTipoAmbiente ambiente,
                              const QString &servico, double &versao, QString &url, QString &wsdl,
                              QString &soapAction)
{
    if (modelo.isEmpty())
        throw EFisDFeException(QStringLiteral("ModeloDFe não pode ser vazio"));
    if (uf.isEmpty())
        throw EFisDFeException(QStringLiteral("UF não pode ser vazia"));
    CarregarParams(true);
    const QString arquivo = Configuracoes().WebServicesConf().NomeRecursoServicos;
    // Gives names such as "NFe_SP_P"; any environment other than production ends in H.
    QString secao =
        modelo + QLatin1Char('_') + uf + QLatin1Char('_') +
        (ambiente == TFisTipoAmbiente::taProducao ? QLatin1Char('P') : QLatin1Char('H'));
    // A working copy, because each look-up overwrites it while the requested version is needed
    // again for every further section.
    double v = versao;
    // The WSDL and the action are read for the version the URL was found with; their look-ups
    // do not change that version (a WSDL section lacking the key would otherwise reset it).
    auto ler = [&]() {
        LerChaveVersionada(secao, servico, url, v);
        double vWsdl = v;
        // The "WSDL" and "SoapAction" keys hold the name of another section, where the same
        // service is looked up. If the address came from the plain key, v is 0 and these reads
        // also end at the plain key.
        LerChaveVersionada(TabelaServicos().ReadString(secao, QStringLiteral("WSDL")), servico,
                           wsdl, vWsdl);
        double vAcao = v;
        LerChaveVersionada(TabelaServicos().ReadString(secao, QStringLiteral("SoapAction")),
                           servico, soapAction, vAcao);
    };
    ler();
    QStringList visitadas;
    while (url.isEmpty()) {
        // Stops chains that return to a section already tried: with A using B and B using A, the
        // third pass finds A in the list. Without this the loop would not end.
        if (visitadas.contains(secao, Qt::CaseInsensitive))
            throw EFisDFeException(
                QStringLiteral(
                    "Redirecionamento circular detectado: Sessão \"%1\" no arquivo \"%2\"")
                    .arg(secao, arquivo));
        visitadas.append(secao);
        if (!TabelaServicos().SectionExists(secao))
            throw EFisDFeException(QStringLiteral("Sessão \"%1\", não encontrada no arquivo \"%2\"")
                                       .arg(secao, arquivo));
        const QString proxima = TabelaServicos().ReadString(secao, QStringLiteral("Usar"));
        if (proxima.isEmpty())
            throw EFisDFeException(QStringLiteral("URL para o serviço \"%1\" não encontrada na "
                                                  "sessão \"%2\" no arquivo \"%3\"")
                                       .arg(servico, secao, arquivo));
        secao = proxima;
        // The failed look-up may have set v to 0, which would limit the next section to its plain
        // key.
        v = versao;
        ler();
    }
    const QString schema = ObterNomeSchema(servico);
    if (!schema.isEmpty()) {
        // The schema search starts from the requested version, not from that of the address key,
        // and its result takes precedence. If 4.00 is requested, the address is found under 3.10
        // and a 4.00 schema exists, versao returns as 4.00.
        double vSchema = versao;
        QString arquivoSchema;
        LocalizarSchema(schema, vSchema, arquivoSchema);
        if (!arquivoSchema.isEmpty() && vSchema > 0)
            v = vSchema;
    }
    // With a plain key and no schema there is no version to report, so the requested one stands.
    if (v > 0)
        versao = v;
}

void TFisDFe::ObterURLEVersaoServico(const QString &modelo, const QString &uf,
                                     TFisTipoAmbiente ambiente, const QString &servico,
                                     double &versao, QString &url)
{
    QString wsdl;
    QString soapAction;
    ObterServicoIni(modelo, uf, ambiente, servico, versao, url, wsdl, soapAction);
}

// Runs the full address search, so it raises when the service has no address even though only the
// version is returned.
double TFisDFe::LerVersaoDeParams(const QString &modelo, const QString &uf,
                                  TFisTipoAmbiente ambiente, const QString &servico,
                                  double versaoPedida)
{
    double versao = versaoPedida;
    QString url;
    ObterURLEVersaoServico(modelo, uf, ambiente, servico, versao, url);
    return versao;
}

QString TFisDFe::LerURLDeParams(const QString &modelo, const QString &uf, TFisTipoAmbiente ambiente,
                                const QString &servico, double versaoPedida)
{
    double versao = versaoPedida;
    QString url;
    ObterURLEVersaoServico(modelo, uf, ambiente, servico, versao, url);
    return url;
}

// Files and schemas ----------------------------------------------------------------------------

bool TFisDFe::GravarArquivoXml(const QString &nomeArquivo, const QString &conteudoXML,
                               const QString &pathArquivo, bool conteudoUTF8, QString *erro)
{
    // The folder comes from nomeArquivo if it has one, then from pathArquivo, then from PathSalvar
    // in the configuration.
    try {
        QString nome = nomeArquivo.trimmed();
        nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const int barra = nome.lastIndexOf(QLatin1Char('/'));
        // Without a slash barra is -1, so mid(0) takes the whole name; a name ending in a slash
        // leaves nothing and is refused.
        const QString parteArquivo = nome.mid(barra + 1);
        if (parteArquivo.isEmpty())
            throw EFisDFeException(QStringLiteral("Nome de arquivo não informado"));
        QString pasta = barra >= 0 ? nome.left(barra + 1) : QString();
        if (pasta.isEmpty())
            pasta = pathArquivo.trimmed();
        if (pasta.isEmpty())
            pasta = Configuracoes().ArquivosConf().PathSalvar();
        pasta = ComBarraFinal(pasta);

        QString conteudo = conteudoXML;
        // Removed before the declaration test, which looks only at the first 50 characters.
        conteudo.remove(QStringLiteral("<-><->"));
        static const QString declaracao =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        static const QRegularExpression declaraUTF8(QStringLiteral("encoding.*utf-8"),
                                                    QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression declaracaoXml(QStringLiteral("<\\?xml[^>]*\\?>"));
        // The standard declaration is 38 characters long, so it fits in the part examined.
        if (declaraUTF8.match(conteudo.left(50)).hasMatch()) {
            // written as it is
        } else if (conteudoUTF8) {
            conteudo = declaracao + conteudo;
        } else {
            // Whatever encoding the old declaration names is dropped, because the bytes are
            // written as UTF-8 below.
            conteudo.remove(declaracaoXml);
            conteudo = declaracao + conteudo;
        }

        if (!QDir().mkpath(pasta))
            throw EInOutError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(pasta));
        // Written under a temporary name and renamed when complete: a failed save leaves the
        // previous file whole.
        QSaveFile arquivo(pasta + parteArquivo);
        if (!arquivo.open(QIODevice::WriteOnly))
            throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                  .arg(pasta + parteArquivo, arquivo.errorString()));
        const QByteArray dados = conteudo.toUtf8();
        // Sizes are compared in bytes, after conversion. On a short write commit() is not reached,
        // and QSaveFile discards the temporary file when destroyed.
        if (arquivo.write(dados) != dados.size() || !arquivo.commit())
            throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                  .arg(pasta + parteArquivo, arquivo.errorString()));
        return true;
    } catch (const EFisDFeException &e) {
        // Filled before the handler is called, so the caller has the text even when the exception
        // goes on.
        if (erro)
            *erro = e.Message();
        bool tratado = false;
        GerarLog(QStringLiteral("ERRO: ") + e.Message(), tratado);
        if (!tratado)
            throw;
    } catch (const std::exception &e) {
        if (erro)
            *erro = QStringLiteral("Erro ao salvar.") + kCrLfDFe + MensagemExcecao(e);
        // LancarErro appends the exception's message itself. It returns only if the handler took
        // the error, and then the method ends with false.
        LancarErro(QStringLiteral("Erro ao salvar."), &e);
    }
    return false;
}

// An empty name makes ObterServicoIni skip the schema step; a subclass overrides this to let
// schemas decide the version.
QString TFisDFe::ObterNomeSchema(const QString &) const
{
    return QString();
}

// Takes the text between the first version mark and the extension: "nfe_v4.00.xsd" gives "4.00". A
// name without the mark gives an empty string.
QString TFisDFe::ExtrairVersaoSchema(const QString &arquivoSchema) const
{
    const QString nome = QFileInfo(arquivoSchema).fileName();
    const int i = nome.indexOf(marcaVersaoSchema_);
    if (i < 0)
        return QString();
    QString resto = nome.mid(i + marcaVersaoSchema_.size());
    const int fim = resto.indexOf(QStringLiteral(".xsd"), 0, Qt::CaseInsensitive);
    return fim >= 0 ? resto.left(fim) : resto;
}

QString TFisDFe::FormatarVersao(double versao) const
{
    return versao > 0 ? QString::number(versao, 'f', 2) : QString();
}

// Accepts comma or point, so "4,00" and "4.00" both give 4. Text that is not a number gives 0,
// which the searches treat as no version.
double TFisDFe::ConverterVersao(const QString &texto) const
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

// Finds the file for a schema at versao, or at the nearest lower version, and sets versao to the
// one found. If no version fits, arquivo is empty and versao becomes 0. With versao at 0 only the
// name without a version is tried.
void TFisDFe::LocalizarSchema(const QString &nomeSchema, double &versao, QString &arquivo)
{
    arquivo.clear();
    if (nomeSchema.isEmpty())
        return;
    const QString pasta = ComBarraFinal(Configuracoes().ArquivosConf().PathSchemas());
    // The listing is kept between calls and dropped when the configured folder changes. Files
    // added to the same folder later are not noticed once the list has entries.
    if (pasta != pastaSchemas_) {
        listaSchemas_.clear();
        pastaSchemas_ = pasta;
    }
    if (listaSchemas_.isEmpty()) {
        listaSchemas_ = QDir(pasta).entryList({QStringLiteral("*.xsd")}, QDir::Files, QDir::Name);
        if (listaSchemas_.isEmpty())
            throw EFisDFeException(
                QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: ") + kCrLfDFe +
                pasta);
    }
    const QString procurado = versao > 0 ? nomeSchema + marcaVersaoSchema_ +
                                               FormatarVersao(versao) + QStringLiteral(".xsd")
                                         : nomeSchema + QStringLiteral(".xsd");
    // Names are compared without regard to case, as the installations' file systems did
    // ("Nfe" is the file nfe_v4.00.xsd); the file's own name is returned.
    QString achado;
    // The name is escaped because its points would otherwise match any character, and anchored so
    // that a longer file name does not match.
    const qsizetype exato = listaSchemas_.indexOf(QRegularExpression(
        QStringLiteral("^") + QRegularExpression::escape(procurado) + QStringLiteral("$"),
        QRegularExpression::CaseInsensitiveOption));
    if (exato >= 0) {
        achado = listaSchemas_.at(exato);
    } else if (versao > 0) {
        const QString prefixo = nomeSchema + marcaVersaoSchema_;
        double melhor = 0;
        for (const QString &f : std::as_const(listaSchemas_)) {
            if (!f.startsWith(prefixo, Qt::CaseInsensitive))
                continue;
            const double n = ConverterVersao(ExtrairVersaoSchema(f));
            // With files for 3.10 and 4.00 and 3.50 requested, 3.10 is chosen. Equality counts as
            // well, so "nfe_v4.0.xsd" serves a request for 4.00 although the exact name differs.
            if (n > 0 && n <= versao && n > melhor) {
                melhor = n;
                achado = f;
            }
        }
        versao = melhor;
    }
    if (!achado.isEmpty())
        arquivo = pasta + achado;
}

QString TFisDFe::GetNomeModeloDFe() const
{
    return QString();
}

QString TFisDFe::GetNameSpaceURI() const
{
    return QString();
}

// Mail -----------------------------------------------------------------------------------------

void TFisDFe::EnviarPorEmail(const QString &para, const QString &assunto,
                             const QStringList &mensagem, const QStringList &cc,
                             const QStringList &anexos, QIODevice *streamAnexo,
                             const QString &nomeAnexo, const QStringList &replyTo,
                             const QStringList &bcc)
{
    // mail_ is a QPointer, so it is also null after a linked component has been destroyed.
    if (!mail_)
        throw EFisDFeException(QStringLiteral("Componente ZORaRezi não associado"));
    TFisMail &mail = *mail_;
    mail.Clear();
    TEmailMessage &m = mail.Mensagem;
    // Clear() has replaced the whole message, sender included, so the sender is set again for each
    // mail.
    m.From = mail.De;
    m.To.append(para);
    m.Subject = assunto;
    if (!mensagem.isEmpty()) {
        m.Body = mensagem.join(kCrLfDFe);
        m.Html = true;
        static const QRegularExpression marcas(QStringLiteral("<[^>]*>"));
        // Works on a copy, since remove() changes the string in place and Body must keep its tags.
        // "<b>Oi</b>" gives "Oi" as the plain-text alternative.
        m.AltBody = QString(m.Body).remove(marcas);
    }
    m.Attachments.clear();
    if (streamAnexo && !nomeAnexo.isEmpty()) {
        TEmailAttachment anexo;
        // A sequential device cannot seek and is read from where it stands; others are rewound
        // first. If the rewind fails, the attachment is still added, with no data.
        if (streamAnexo->isSequential() || streamAnexo->seek(0))
            anexo.Data = streamAnexo->readAll();
        anexo.Name = nomeAnexo;
        m.Attachments.append(anexo);
    }
    for (const QString &f : anexos) {
        if (f.trimmed().isEmpty())
            continue;
        TEmailAttachment anexo;
        // Only the path is stored here; the file is not read in this method.
        anexo.FileName = f;
        m.Attachments.append(anexo);
    }
    for (const QString &a : cc)
        m.Cc.append(a);
    for (const QString &a : bcc)
        m.Bcc.append(a);
    for (const QString &a : replyTo)
        m.ReplyTo.append(a);
    mail.Send();
}

// Log and errors -------------------------------------------------------------------------------

void TFisDFe::GerarLog(const QString &linha, bool &tratado)
{
    // Cleared first, so a caller's old value cannot count as handled: without a handler, or with
    // an empty line, the result is false and failures are raised.
    tratado = false;
    if (!linha.isEmpty() && OnGerarLog)
        OnGerarLog(linha, tratado);
}

// Logs the error and raises it unless the handler sets tratado. Callers must therefore be ready
// for a normal return.
void TFisDFe::LancarErro(const QString &mensagem, const std::exception *e)
{
    QString texto = mensagem;
    if (e) {
        const QString msgE = MensagemExcecao(*e);
        // The message and the exception's text are joined by a line break, or the latter stands
        // alone when mensagem is empty.
        texto = texto.isEmpty() ? msgE : texto + kCrLfDFe + msgE;
    }
    bool tratado = false;
    // The "ERRO: " prefix goes to the log only; the exception carries the bare text.
    GerarLog(QStringLiteral("ERRO: ") + texto, tratado);
    if (!tratado)
        throw EFisDFeException(texto);
}
