/*
 * Reads a supplier's NF-e file, checks it and fills the entry screen's datasets from it.
 * CapturaXML drives the run: ValidaXMLNFe loads the file and compares it with the database, and
 * InsereNotaXML then writes header, items and installments if no criticism was counted. The import
 * relies on what validation left in the object (supplier, product and code maps, sums by CST, file
 * bytes), so it must follow a validation of the same file. Log rows gather in log_ and reach the
 * screen in batches. Nothing here saves the entry itself; the user still has to do so.
 */
#include "receiving/CapturaXMLEntrada.h"

#include "products/PoliticaCusto.h"
#include "receiving/FormNF.h"
#include "receiving/ItensEntradaNF.h"
#include "receiving/ValoresNotaXML.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "documents/core/FisConversao.h"
#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/component/FisNFe.h"
#include "invoicing/nfe/RotinasNFe.h"
#include "platform/crypto/XmlAssinatura.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/files/XmlParse.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ToolBar.h"

#include <QFile>
#include <QFontDatabase>
#include <QSet>
#include <QTextCursor>
#include <QTime>

#include <libxml/tree.h>

#include <cmath>
#include <set>

namespace {

double Valor(const Currency &c)
{
    return c.ToDouble();
}

// A bar code of the file: "SEM GTIN" (the standard's "no code") is none.
QString CodigoBarras(const QString &cEAN)
{
    const QString c = cEAN.trimmed();
    // The comparison ignores case and outer blanks, so " sem gtin " also gives an empty code.
    // LeProdutos then leaves it out of the bar code search, and CadastraProduto stores it empty.
    return c.compare(QLatin1String("SEM GTIN"), Qt::CaseInsensitive) == 0 ? QString() : c;
}

QString Produto(const TDetCollectionItem &det)
{
    return det.prod.xProd;
}

QString CSTIPI(const TDetCollectionItem &det)
{
    return ConverteCSTIPIParaStr(det.imposto.IPI.CST);
}

// "! O produto: " + xProd + the rest of the message.
QString MsgProduto(const TDetCollectionItem &det, const QString &resto)
{
    return QStringLiteral("! O produto: ") + Produto(det) + resto;
}

// An insert that updates every column from the new values when its key already exists.
QString InsertAtualiza(const QString &tabela, const QString &restricao, const QStringList &colunas)
{
    // Parameters are numbered by position, so the values must come in the order of colunas. For
    // columns a and b the result reads "(a, b) values (:0, :1) on conflict … do update set a =
    // excluded.a, b = excluded.b", where excluded is PostgreSQL's name for the row that could not
    // be inserted. Table, constraint and column names go into the text as they are; the callers
    // pass literals.
    QStringList parametros, atualiza;
    for (int i = 0; i < colunas.size(); ++i) {
        parametros << QLatin1Char(':') + QString::number(i);
        atualiza << colunas[i] + QStringLiteral(" = excluded.") + colunas[i];
    }
    return QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
           colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
           parametros.join(QStringLiteral(", ")) + QStringLiteral(") on conflict on constraint ") +
           restricao + QStringLiteral(" do update set ") + atualiza.join(QStringLiteral(", "));
}

// The schema of a file by its root: an authorised NF-e or a bare one.
QString SchemaDoArquivo(const QByteArray &bytes)
{
    TXmlDocPtr doc = ParseXml(bytes);
    const xmlNode *raiz = xmlDocGetRootElement(doc.get());
    // libxml2 keeps the namespace prefix apart from the name, so a prefixed root compares equal
    // here too, in step with the prefix that SchemaPelaRaiz cuts off. A document without a root
    // gives an empty name and ends in the exception.
    const QString nome =
        raiz ? QString::fromUtf8(reinterpret_cast<const char *>(raiz->name)) : QString();
    if (nome == QLatin1String("nfeProc"))
        return QStringLiteral("procNFe_v4.00.xsd");
    if (nome == QLatin1String("NFe"))
        return QStringLiteral("nfe_v4.00.xsd");
    throw Exception(QStringLiteral("Arquivo xml incorreto."));
}

// The schema of a file by the name of its root element, read from the text without a parse:
// empty when the start is anything but a declaration, processing instructions, comments and a
// plain root (a DOCTYPE, another encoding …), which SchemaDoArquivo then settles.
QString SchemaPelaRaiz(const QByteArray &bytes)
{
    // A UTF-8 byte order mark takes three bytes and is stepped over; i then marks the next byte to
    // examine throughout the scan.
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const qsizetype n = bytes.size();
    auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (;;) {
        while (i < n && branco(bytes[i]))
            ++i;
        // Running out of bytes or meeting anything but a tag ends the scan with no answer. UTF-16
        // text lands here as well, since its first byte is not '<'.
        if (i >= n || bytes[i] != '<')
            return QString();
        if (bytes.mid(i, 2) == "<?") {
            const qsizetype fim = bytes.indexOf("?>", i + 2);
            if (fim < 0)
                return QString();
            i = fim + 2;
        } else if (bytes.mid(i, 4) == "<!--") {
            // The search for the end starts after the four opening characters. Otherwise "<!-->"
            // would be read as a finished comment, its closing dashes being those of the opening.
            const qsizetype fim = bytes.indexOf("-->", i + 4);
            if (fim < 0)
                return QString();
            i = fim + 3;
        } else {
            break;
        }
    }
    // The name begins after '<' and runs to a blank, '>' or '/', so "<nfeProc versao=…>", "<NFe>"
    // and "<NFe/>" are all cut correctly. A DOCTYPE yields "!DOCTYPE", which matches neither name
    // and returns empty.
    qsizetype fim = ++i;
    while (fim < n && !branco(bytes[fim]) && bytes[fim] != '>' && bytes[fim] != '/')
        ++fim;
    QByteArray nome = bytes.mid(i, fim - i);
    // A namespace prefix is dropped: "n:NFe" becomes "NFe".
    if (const qsizetype dois = nome.indexOf(':'); dois >= 0)
        nome = nome.mid(dois + 1);
    if (nome == "nfeProc")
        return QStringLiteral("procNFe_v4.00.xsd");
    if (nome == "NFe")
        return QStringLiteral("nfe_v4.00.xsd");
    return QString();
}

// The supplier's signature must still hold: every reference and value, and the note's infNFe
// the element its signature names (a forged infNFe beside the signed one is refused too). The
// certificate is not judged: an installation need not keep the authorities of every supplier.
void ConfereAssinaturaNFeFornecedor(const QByteArray &bytes)
{
    const TXmlDocPtr doc = ParseXml(bytes);
    QString erro;
    std::vector<TAssinaturaXmlVerificada> assinaturas;
    // The attribute name Id and the element name infNFe tell the check which node a signature has
    // to refer to. On failure erro holds the reason, which goes on the second line of the message.
    if (!VerificarAssinaturaXml(doc.get(), erro, QByteArrayLiteral("Id"),
                                QByteArrayLiteral("infNFe"), assinaturas))
        throw Exception(QStringLiteral("Assinatura digital inválida: o XML foi alterado depois de "
                                       "assinado.\r\n") +
                        erro);
}

} // namespace

// Turns a date of the file into one the dataset can hold. An invalid value, the "not informed"
// marker and any day up to 30/12/1899, the zero day of the classic TDateTime, all become an
// invalid QDateTime, so callers need a single isValid() test.
QDateTime DataHoraDoArquivo(const QDateTime &dh)
{
    if (!dh.isValid() || dh == DataHoraNaoInformada() || dh.date() <= QDate(1899, 12, 30))
        return QDateTime();
    // Rebuilding from date and time drops the offset and keeps the clock reading: 14:30 at -03:00
    // stays 14:30 on a machine in another zone, where a conversion could even move the day.
    return QDateTime(dh.date(), dh.time());
}

// Builds a PostgreSQL array literal, to be bound as one text parameter and cast to text[]. Each
// item is quoted, so commas, braces or the word NULL inside a supplier's code remain plain text.
// An empty list gives "{}".
QString ArrayTextos(const QStringList &textos)
{
    QStringList partes;
    for (QString t : textos) {
        // Backslashes are doubled before quotes are escaped; the other way round, the backslash
        // added for a quote would itself be doubled and the quote would end the item early. The
        // code a"b comes out as "a\"b".
        t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        t.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        partes << QLatin1Char('"') + t + QLatin1Char('"');
    }
    return QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString LinhaColunasXML(const std::vector<TColunaLogXML> &colunas)
{
    QStringList partes;
    // A width of 0 means the text goes in as it is, which suits a last column of free length. The
    // bars stand between columns, so an empty last column leaves a bar at the end of the row.
    for (const TColunaLogXML &c : colunas)
        partes << (c.Largura > 0 ? AlinhaTexto(c.Texto, c.Largura, c.Alinhamento, false) : c.Texto);
    return partes.join(QLatin1Char('|'));
}

QString RegraDuplaXML()
{
    // 124 characters and the two corners make 126, the width of the plain "=" line that
    // ValidaXMLNFe writes above the note number.
    return QLatin1Char('+') + RepeteCaractere(QLatin1Char('='), 124) + QLatin1Char('+');
}

QString RegraSimplesXML()
{
    return QLatin1Char('+') + RepeteCaractere(QLatin1Char('-'), 124) + QLatin1Char('+');
}

QString NumeroCurtoXML(double valor)
{
    // Fifteen significant digits hide the rounding of binary fractions and print no trailing
    // zeros: 12.0 shows as "12", and 0.1 * 3 as "0.3" rather than 0.30000000000000004.
    return QString::number(valor, 'g', 15);
}

// Loads one file into fisNFe and returns its bytes as read. The steps run from form to content:
// size and reading, schema, signature, and then the load of the note. Each failure raises, so a
// normal return means that the component holds at least one note.
QByteArray CarregaArquivoNFeFornecedor(TFisNFe &fisNFe, const QString &arquivo)
{
    TNotasFiscais &notas = fisNFe.NotasFiscais();
    // The previous note goes first, so that Nota(), which takes item 0, cannot answer with an
    // earlier file.
    notas.Clear();
    QByteArray bytes;
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível abrir o arquivo: ") + arquivo);
        // A file beyond the parse's limit is refused by its size, before it is read.
        bytes = LeArquivoXml(f);
    }
    // The file against the official schema of what it holds (its root). The validator parses
    // it through the safe parse; when it fails, the safe parse of the file comes first, so a
    // DOCTYPE, an entity or a cut file is refused with that parse's own message. A root not
    // plain in the text is settled by the safe parse before the validator.
    QString xsd = SchemaPelaRaiz(bytes);
    if (xsd.isEmpty())
        xsd = SchemaDoArquivo(bytes);
    QString erro;
    if (!fisNFe.SSL().ValidarSchemaXml(QString::fromUtf8(bytes),
                                       fisNFe.Configuracoes().Arquivos().PathSchemas() + xsd,
                                       erro)) {
        // When the parse is what fails, this call raises and the next statement is not reached.
        // When the file parses, its result is ignored and the validator's own message is used.
        SchemaDoArquivo(bytes);
        // The validator may report many lines; the user gets the first. "a\nb" becomes "a".
        throw Exception(QStringLiteral("Arquivo XML inválido: ") +
                        erro.trimmed().split(QLatin1Char('\n')).value(0).trimmed());
    }
    ConfereAssinaturaNFeFornecedor(bytes);
    if (!notas.LoadFromFile(arquivo, false) || notas.Count() == 0)
        throw Exception(QStringLiteral("Arquivo xml incorreto."));
    return bytes;
}

// Returns the 44-digit key when it agrees with the note, otherwise an empty string. The key
// repeats data that the note also states, so a key that is valid in itself but belongs to another
// note is caught by comparing model, issuer, series and number.
QString ChaveConfereNotaXML(const TNFe &nfe)
{
    const QString id = nfe.infNFe.Id.trimmed();
    // The prefix is optional here: both "NFe" plus digits and the bare digits are accepted.
    const QString chave = id.startsWith(QLatin1String("NFe")) ? id.mid(3) : id;
    // The length is tested first because the later tests cut the key at fixed positions. The note
    // number sits at offset 25, after state (2), year and month (4), issuer (14), model (2) and
    // series (3). It has nine digits, which fit an int, and toInt drops the zeros: "000001234"
    // equals nNF 1234.
    const bool ok = chave.size() == 44 && ValidaChaveNFe(chave) &&
                    ObterModeloDaChave(chave) == QString::number(nfe.ide.mod) &&
                    ObterCNPJCPFDaChave(chave) == ExtraiDigitos(nfe.emit.CNPJCPF) &&
                    ObterSerieDaChave(chave) == nfe.ide.serie &&
                    chave.mid(25, 9).toInt() == nfe.ide.nNF;
    return ok ? chave : QString();
}

bool ChaveJaCadastradaXML(const QString &chave, int empresa)
{
    // Stored keys are reduced to digits before comparing, because ImportaCabecalhoXML saves them
    // with the "NFe" prefix. The coalesce makes a note with a null status count as present: null
    // <> 'EX' would be null and the row would be lost. Notes with status 'EX' do not block a new
    // capture.
    return ExisteRegistroSQL(QStringLiteral("select 1 from nfe e join nf n on n.nfcod = e.nfenfcod "
                                            "where n.nfempparcod = :0 and coalesce(n.nfsta, '') "
                                            "<> 'EX' and regexp_replace(e.nfechave, '[^0-9]', '', "
                                            "'g') = :1"),
                             VarArrayOf({empresa, chave}));
}

// Keeps a reference to the form, so the object must not outlive it; CapturaXMLNF creates it and
// the form holds it.
TCapturaXMLNF::TCapturaXMLNF(TFormNF &tela) : tela_(tela), fisNFe_(std::make_unique<TFisNFe>())
{
    // The library of the schema validation; no certificate takes part.
    fisNFe_->Configuracoes().Geral().SetSSLLib(TSSLLib::libOpenSSL);
    // The log's rows are columns: one line each, in a fixed-width font.
    TMemo *memo = tela_.RichEditXML;
    memo->SetWordWrap(false);
    memo->SetScrollBars(ssBoth);
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

// TFisNFe is a complete type in this file, which the unique_ptr needs in order to delete it.
TCapturaXMLNF::~TCapturaXMLNF() = default;

// After this, Nota() has no item to return until another file is loaded.
void TCapturaXMLNF::Limpa()
{
    fisNFe_->NotasFiscais().Clear();
}

// Needs a loaded note. The reference points into the component and stays good until its notes are
// cleared, by Limpa or by the next load.
const TNFe &TCapturaXMLNF::Nota() const
{
    return fisNFe_->NotasFiscais().Items(0)->NFe();
}

// Each row is stamped with the time it is recorded, not the time it is shown, so rows held back
// keep their own hour. With no TAdiaLog alive the row is drawn at once; otherwise it waits in
// log_.
void TCapturaXMLNF::RegistraLogXML(const QString &texto, int tipo)
{
    const QString linha =
        QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(": ") + texto;
    log_.push_back({linha, tipo});
    if (adiaLog_ == 0)
        MostraLogPendente();
}

// Holds the log back while the object lives. It is a counter rather than a flag, so holds may nest
// and an inner one ending does not release an outer one.
TCapturaXMLNF::TAdiaLog::TAdiaLog(TCapturaXMLNF &captura) : c(captura)
{
    ++c.adiaLog_;
}

TCapturaXMLNF::TAdiaLog::~TAdiaLog()
{
    // The outermost hold draws what is pending. As this is a destructor, the rows also appear when
    // validation or import is left by an exception, which is when they are needed to find the item
    // at fault.
    if (--c.adiaLog_ == 0)
        c.MostraLogPendente();
}

void TCapturaXMLNF::MostraLogPendente()
{
    // logNaTela_ counts the rows already on screen, which makes it the index of the first pending
    // one. The method can thus be called at any time and draws each row once.
    if (logNaTela_ >= log_.size())
        return;
    TMemo *memo = tela_.RichEditXML;
    QTextCursor cursor(memo->document());
    // The whole batch is one edit block, so the memo lays out its text once instead of after each
    // row.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (; logNaTela_ < log_.size(); ++logNaTela_) {
        const TLinhaLogXML &l = log_[logNaTela_];
        QTextCharFormat formato;
        // Red and green change the letters, yellow the background. A row of another type keeps the
        // default format.
        if (l.Tipo == LogXMLVermelho)
            formato.setForeground(QColor(Qt::red));
        else if (l.Tipo == LogXMLAmarelo)
            formato.setBackground(QColor(Qt::yellow));
        else if (l.Tipo == LogXMLVerde)
            formato.setForeground(QColor(0, 128, 0));
        // An empty document already has one block, so the first row is written into it; a new
        // block there would leave a blank line on top. The fresh formats keep the colour of one
        // row from passing to the next.
        if (!memo->document()->isEmpty())
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(l.Texto, formato);
    }
    cursor.endEditBlock();
}

// One item's step of the progress bar; the screen repaints every 25 items and at the end (a
// repaint per item cost more than the item itself).
void TCapturaXMLNF::AvancaItem()
{
    TProgressBar *barra = tela_.pBImportar;
    barra->SetPosition(barra->Position() + 1);
    // ValidaXMLNFe sets Max to the items plus one, so the last item lands on Max - 1. With 60
    // items Max is 61 and the screen repaints at 25, 50 and 60. Pending log rows are drawn first,
    // even while a TAdiaLog holds them back.
    if (barra->Position() % 25 == 0 || barra->Position() >= barra->Max() - 1) {
        MostraLogPendente();
        Application().ProcessMessages();
    }
}

// The count is what bars the import, both in ValidaXMLNFe and again in InsereNotaXML. A row sent
// straight to RegistraLogXML, even a red one, informs without barring.
void TCapturaXMLNF::Critica(const QString &texto)
{
    ++criticas_;
    RegistraLogXML(texto, LogXMLVermelho);
}

void TCapturaXMLNF::CapturaXML()
{
    // This check and the next stand outside the try block, so their exceptions go to the caller
    // instead of the catch below. The operation is needed early: its code selects the PIS/COFINS
    // rules and its type decides how ConfereItem treats a product that is not found.
    Validar::CampoPreenchidoMaiorQueZero(
        tela_.CampoNF("nfopnfcod"),
        QStringLiteral("Selecione a operação de nota fiscal antes de importar o arquivo XML."));
    if (tela_.Operacao().Status == QLatin1String("G"))
        throw Exception(QStringLiteral("Só é possivel importar arquivos XML se a operação for "
                                       "\"Contábil\" ou \"Gerencial Contábil\"."));
    TOpenDialog dialogo;
    dialogo.Title = QStringLiteral("Selecione o arquivo a importar");
    dialogo.Filter = QStringLiteral("NFe|*.XML");
    if (!dialogo.Execute() || dialogo.FileName.isEmpty())
        return;

    bool sucesso = false;
    try {
        // Nothing else starts while the run lets the screen repaint.
        TControlesCaptura desligados({tela_.tbNovo, tela_.tbAlterar, tela_.tbGravar,
                                      tela_.tbExcluir, tela_.tbBuscar, tela_.tbImprimir,
                                      tela_.tbAtualizar, tela_.tbAjuda, tela_.tbEntradaFrete,
                                      tela_.tbSair, tela_.bbCapturarXML});
        // Hides the bar on each way out of the block, whether by success, criticism or exception.
        struct TBarra
        {
            TProgressBar *barra;
            ~TBarra() { barra->setVisible(false); }
        } barra{tela_.pBImportar};
        tela_.pBImportar->setVisible(true);
        sucesso = ValidaXMLNFe(dialogo.FileName);
        if (sucesso)
            InsereNotaXML();
    } catch (const EAbort &) {
        // An EAbort ends the run without a message. It has to be caught ahead of the general
        // handler below, which would show one.
        return;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // The outcome is told after the try block, when the bar is hidden again and the guard over the
    // buttons has ended.
    if (sucesso) {
        MostraMensagem(QStringLiteral("Nenhuma crítica encontrada. Arquivo importado com "
                                      "sucesso!\r\nConfirme as informações na tela e clique em "
                                      "gravar."),
                       MENS_INFORMACAO);
        tela_.cbModelo->SetItemIndex(0);
        // The capture button is switched off after success, since a second run on the same entry
        // would find the rows already there and add its quantities to them.
        tela_.bbCapturarXML->setEnabled(false);
    } else {
        MostraMensagem(QStringLiteral("Críticas foram encontradas. O arquivo não foi importado "
                                      "com sucesso!\r\nVerifique o log para mais informações."),
                       MENS_INFORMACAO);
    }
}

// Returns true when the file may be imported. It tries to report as much as it can in one run: a
// bad key or a bad item does not stop the checks after it. A file that cannot be loaded raises,
// and an unknown supplier ends the run early.
bool TCapturaXMLNF::ValidaXMLNFe(const QString &arquivo)
{
    tela_.RichEditXML->Clear();
    log_.clear();
    // Goes together with log_.clear(): an old count would make MostraLogPendente take the first
    // new rows for ones already shown.
    logNaTela_ = 0;
    // The log's rows reach the screen with its repaints and at the end, not one edit each.
    const TAdiaLog adia{*this};
    criticas_ = 0;
    fornecedor_ = 0;
    fornecedorCNPJ_.clear();
    fornecedorNome_.clear();
    fornecedorFantasia_.clear();
    // ConfereItem adds to these sums item by item, so without the reset a second run would carry
    // over the amounts of the first.
    somaIsento_ = somaOutros_ = 0;
    bytes_.clear();
    // With "S" ConfereItem registers a missing product itself; with another answer it just reports
    // it.
    cadastraProdutos_ =
        RetornaValorSQL(QStringLiteral("select conf_cadastra_pro_nf_entr from conf where "
                                       "confempparcod = :0"),
                        Sessao.CodigoEmpresa)
            .AsString()
            .trimmed() == QLatin1String("S");

    bytes_ = CarregaArquivoNFeFornecedor(*fisNFe_, arquivo);
    const TNFe &nfe = Nota();

    // The extra step keeps the bar short of full after the last item and gives AvancaItem its Max
    // - 1 mark.
    tela_.pBImportar->SetMax(nfe.det.Count() + 1);
    tela_.pBImportar->SetPosition(0);

    // The key is checked in a statement of its own and the other call stands on the left of &&, so
    // both run and both criticisms reach the log.
    const bool chaveOk = ConfereChaveXML();
    bool resultado = ConfereNotaJaLancada() && chaveOk;
    // This check opens a dialog instead of writing to the log, so it is left out when the note is
    // already refused.
    if (resultado)
        resultado = ConfereDestinatarioXML();
    RegistraLogXML(RepeteCaractere(QLatin1Char('='), 126));
    RegistraLogXML(QStringLiteral("1-NF: ") + QString::number(nfe.ide.nNF) + QLatin1Char('-') +
                   nfe.ide.dhEmi.date().toString(QStringLiteral("dd/MM/yyyy")));
    RegistraLogXML(QString());
    // Product links, CFOP and IPI translations are all looked up by supplier, so without one there
    // is nothing to compare the items with.
    if (!ConfereFornecedorXML())
        return false;

    RegistraLogXML(RegraDuplaXML());
    RegistraLogXML(LinhaColunasXML({{QStringLiteral("3-PRODUTO"), 12},
                                    {QStringLiteral("CÓD"), 8},
                                    {QStringLiteral("DESCRIÇÃO"), 55},
                                    {QStringLiteral("QT_XML * MULT = QT_ENTR_EST"), 28},
                                    {QStringLiteral("CFOP_XML"), 8},
                                    {QStringLiteral("CFOP_ENTR"), 9}}));
    RegistraLogXML(RegraDuplaXML());
    // Must come before the loop: ConfereItem queries nothing for its look-ups and reads the maps
    // filled here.
    LeProdutos();
    for (const auto &det : nfe.det)
        if (!ConfereItem(*det))
            resultado = false;
    // The note's totals against its items, its values against the columns that keep them.
    for (const QString &critica : CriticasValoresNotaXML(nfe))
        Critica(critica);
    // Both conditions count. The criticisms on the note's values raise criticas_ without touching
    // resultado.
    return resultado && criticas_ == 0;
}

// The access key of the file must be a valid key and name this note: its model, issuer,
// series and number.
bool TCapturaXMLNF::ConfereChaveXML()
{
    const QString chave = ChaveConfereNotaXML(Nota());
    if (chave.isEmpty()) {
        Critica(QStringLiteral("! CHAVE DE ACESSO NÃO CONFERE COM OS DADOS DA NOTA."));
        return false;
    }
    if (ChaveJaCadastradaXML(chave, Sessao.CodigoEmpresa)) {
        Critica(QStringLiteral("! CHAVE: ") + chave +
                QStringLiteral(" JÁ CADASTRADA NA BASE DE DADOS."));
        return false;
    }
    return true;
}

bool TCapturaXMLNF::ConfereNotaJaLancada()
{
    const TNFe &nfe = Nota();
    const QString cnpj = ExtraiDigitos(nfe.emit.CNPJCPF);
    // Besides testing for the note, this method sets the supplier's code. ConfereFornecedorXML
    // reads it again later, together with the names that the header needs.
    fornecedor_ = RetornaValorSQL(QStringLiteral("select parcod from par join forn on forparcod = "
                                                 "parcod where parcnpjcpf = :0 limit 1"),
                                  cnpj)
                      .AsInteger();
    // A note is recognised by issuer, number and series among entry operations (opnfnat 'E'),
    // whatever its access key. Notes with status 'EX' are passed over and a null status counts as
    // present.
    if (!ExisteRegistroSQL(QStringLiteral("select 1 from nf join par on parcod = nfparcod join "
                                          "opnf on opnfcod = nfopnfcod where parcnpjcpf = :0 and "
                                          "nfnum = :1 and nfserie = :2 and coalesce(nfsta, '') <> "
                                          "'EX' and opnfnat = 'E'"),
                           VarArrayOf({cnpj, nfe.ide.nNF, QString::number(nfe.ide.serie)})))
        return true;
    Critica(QStringLiteral("! NOTA: ") + QString::number(nfe.ide.nNF) +
            QStringLiteral(" JÁ CADASTRADA NA BASE DE DADOS."));
    return false;
}

bool TCapturaXMLNF::ConfereDestinatarioXML()
{
    const TNFe &nfe = Nota();
    const Variant empresa =
        RetornaValorSQL(QStringLiteral("select parcnpjcpf, pardes from par where parcod = :0"),
                        Sessao.CodigoEmpresa);
    const QString cnpjEmpresa = empresa[0].AsString().trimmed();
    const QString destinatario = nfe.dest.CNPJCPF.trimmed();
    // Only digits are compared, so "12.345.678/0001-90" matches "12345678000190". The test for an
    // empty recipient matters, as two empty strings would otherwise count as a match.
    if (!destinatario.isEmpty() && ExtraiDigitos(destinatario) == ExtraiDigitos(cnpjEmpresa))
        return true;
    // Counted by hand because the text goes to a dialog; Critica would also write it to the log.
    ++criticas_;
    MostraMensagem(QStringLiteral("Este XML não está destinada à esta empresa.\r\nDestinatário no "
                                  "XML:") +
                       destinatario + QStringLiteral(" - ") + nfe.dest.xNome +
                       QStringLiteral("\r\n") + QStringLiteral("Empresa Logada :    ") +
                       cnpjEmpresa + QStringLiteral(" - ") + empresa[1].AsString(),
                   MENS_ADVERTENCIA);
    return false;
}

bool TCapturaXMLNF::ConfereFornecedorXML()
{
    const TNFe &nfe = Nota();
    const QString cnpj = ExtraiDigitos(nfe.emit.CNPJCPF);
    std::unique_ptr<TQuery> q =
        AbreConsultaSQL(QStringLiteral("select parcod, pardes, parcnpjcpf, parfan from forn join "
                                       "par on parcod = forparcod where parcnpjcpf = :0 limit 1"),
                        cnpj);
    RegistraLogXML(RegraDuplaXML());
    RegistraLogXML(QStringLiteral("2-FORNECEDOR|CNPJ           |DESCRIÇÃO"));
    RegistraLogXML(RegraDuplaXML());
    // An empty result and a code of 0 are treated alike, as a supplier that is not registered.
    const int parcod = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("parcod")).AsInteger();
    if (parcod > 0) {
        // These fields are kept for later steps: the code for LeProdutos and the item rows, the
        // names and CNPJ for ImportaCabecalhoXML.
        fornecedor_ = parcod;
        fornecedorNome_ = q->FieldByName(QStringLiteral("pardes")).AsString();
        fornecedorCNPJ_ = q->FieldByName(QStringLiteral("parcnpjcpf")).AsString();
        fornecedorFantasia_ = q->FieldByName(QStringLiteral("parfan")).AsString();
        RegistraLogXML(LinhaColunasXML(
            {{QStringLiteral("Ok"), 12}, {cnpj, 15}, {fornecedorNome_, 89}, {QString(), 0}}));
        return true;
    }
    Critica(
        LinhaColunasXML({{QStringLiteral("NAO CADASTR"), 12}, {cnpj, 15}, {nfe.emit.xNome, 89}}));
    return false;
}

// Every look-up the items need, for all the items of the file at once.
void TCapturaXMLNF::LeProdutos()
{
    // The maps are emptied before they are filled, so an earlier file's codes cannot answer for
    // this one. ConfereItem and ImportaItensXML then work from memory, which keeps the number of
    // queries the same for 5 items or 500.
    produtos_.clear();
    regrasPisCofins_.clear();
    codigosBarra_.clear();
    cfopsReversos_.clear();
    cstsIPIReversos_.clear();
    // Sets, because a code often repeats within a note: 300 lines of 40 products ask for 40 codes.
    std::set<QString> codigos, barras, csts;
    std::set<int> cfops;
    for (const auto &det : Nota().det) {
        codigos.insert(det->prod.cProd.trimmed());
        const QString barra = CodigoBarras(det->prod.cEAN);
        if (!barra.isEmpty())
            barras.insert(barra);
        // Text that is not a number becomes 0, which ConfereItem turns into a lookup of CFOP 0 in
        // the same way.
        cfops.insert(det->prod.CFOP.trimmed().toInt());
        csts.insert(CSTIPI(*det));
    }
    const int empresa = Sessao.CodigoEmpresa;
    {
        // The lateral join returns at most one row for each supplier code: among the packagings
        // open to entries (uvedispentr 'S'), the one with the lowest uvecod. A code without a link
        // to this supplier and company gives no row and so stays out of produtos_, which is how
        // ConfereItem knows it is missing.
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral(
                "select c.cod, x.* from unnest(cast(:0 as text[])) as c(cod) join lateral ("
                "select procod, prodes, uvecod, uvedes, uvemult, fpemult, uveun, proncm, "
                "fpepercoutrasdespforn, proref from pro "
                "join uve on uveprocod = procod and uvedispentr = 'S' join marcas on marcascod = "
                "promarcascod join fpe on fpeprocod = procod where fpecodproforn = c.cod and "
                "fpeforparcod = :1 and fpeempparcod = :2 order by uvecod limit 1) x on true"),
            VarArrayOf({ArrayTextos({codigos.begin(), codigos.end()}), fornecedor_, empresa}));
        for (; !q->Eof(); q->Next()) {
            TProdutoXML p;
            p.Produto = q->FieldByName(QStringLiteral("procod")).AsInteger();
            p.Descricao = q->FieldByName(QStringLiteral("prodes")).AsString();
            p.Embalagem = q->FieldByName(QStringLiteral("uvecod")).AsInteger();
            p.DescricaoEmbalagem = q->FieldByName(QStringLiteral("uvedes")).AsString();
            p.MultEmbalagem = q->FieldByName(QStringLiteral("uvemult")).AsFloat();
            p.MultFornecedor = q->FieldByName(QStringLiteral("fpemult")).AsFloat();
            p.Unidade = q->FieldByName(QStringLiteral("uveun")).AsString();
            p.NCM = q->FieldByName(QStringLiteral("proncm")).AsString();
            p.PercOutrasDespesas =
                q->FieldByName(QStringLiteral("fpepercoutrasdespforn")).AsFloat();
            // The descriptions the item rows show, read here rather than once per row.
            tela_.descricoes_.DefineItem(p.Produto, p.Embalagem,
                                         {p.Descricao, p.DescricaoEmbalagem,
                                          q->FieldByName(QStringLiteral("proref")).AsString()});
            // The key is the supplier's code as sent, trimmed, and not the product's own. Both
            // readers trim cProd before they search.
            produtos_.insert(q->FieldByName(QStringLiteral("cod")).AsString(), p);
        }
    }
    {
        std::vector<int> codigosProdutos;
        for (const TProdutoXML &p : produtos_)
            codigosProdutos.push_back(p.Produto);
        // Runs after the products are read, since it needs their codes. The rules depend on the
        // operation chosen on the screen.
        regrasPisCofins_ = TServicoItensEntradaNF::RegrasPisCofins(
            tela_.CampoNF("nfopnfcod").AsInteger(), empresa, codigosProdutos);
    }
    // A note without bar codes skips the query. When several packagings share a code, distinct on
    // keeps the one with the lowest uvecod; the trim on both sides lets stored codes with blanks
    // match.
    if (!barras.empty()) {
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select distinct on (trim(uvecodbar)) trim(uvecodbar) as barra, "
                           "uveprocod from uve_base where trim(uvecodbar) = any(cast(:0 as "
                           "text[])) order by trim(uvecodbar), uvecod"),
            ArrayTextos({barras.begin(), barras.end()}));
        for (; !q->Eof(); q->Next())
            codigosBarra_.insert(q->FieldByName(QStringLiteral("barra")).AsString(),
                                 q->FieldByName(QStringLiteral("uveprocod")).AsInteger());
    }
    {
        // The codes are integers and need no quoting in the array literal: 5102 and 6102 give
        // "{5102,6102}".
        QStringList lista;
        for (int c : cfops)
            lista << QString::number(c);
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select cfoprevcfopcod, cfoprevcfopcodreverso from cfop_reverso where "
                           "cfoprevempparcod = :0 and cfoprevforparcod = :1 and cfoprevcfopcod = "
                           "any(cast(:2 as integer[]))"),
            VarArrayOf({empresa, fornecedor_,
                        QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}')}));
        for (; !q->Eof(); q->Next())
            cfopsReversos_.insert(
                q->FieldByName(QStringLiteral("cfoprevcfopcod")).AsInteger(),
                q->FieldByName(QStringLiteral("cfoprevcfopcodreverso")).AsInteger());
    }
    {
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select cst_ipi_rev_cstcod, cst_ipi_rev_cstreverso from "
                           "cst_ipi_reverso where cst_ipi_rev_empparcod = :0 and "
                           "cst_ipi_rev_forparcod = :1 and cst_ipi_rev_cstcod = any(cast(:2 as "
                           "text[]))"),
            VarArrayOf({empresa, fornecedor_, ArrayTextos({csts.begin(), csts.end()})}));
        // Codes are trimmed on both sides of the map, so blanks that pad the stored column do not
        // break the search by CST.
        for (; !q->Eof(); q->Next())
            cstsIPIReversos_.insert(
                q->FieldByName(QStringLiteral("cst_ipi_rev_cstcod")).AsString().trimmed(),
                q->FieldByName(QStringLiteral("cst_ipi_rev_cstreverso")).AsString().trimmed());
    }
}

// Checks one line of the file against the maps of LeProdutos and logs it. Criticisms make it
// return false and bar the import; yellow rows are warnings that do not. It also adds to the sums
// by CST that the header receives later.
bool TCapturaXMLNF::ConfereItem(const TDetCollectionItem &det)
{
    AvancaItem();
    bool resultado = true;
    // Ties the two effects together: the criticism is counted for the note and this item fails.
    const auto critica = [&](const QString &texto) {
        Critica(texto);
        resultado = false;
    };
    const QString codigo = det.prod.cProd.trimmed();
    const QString xProd = Produto(det);
    const double qCom = Valor(det.prod.qCom);
    const auto it = produtos_.constFind(codigo);
    const bool achou = it != produtos_.constEnd();
    // A product not found becomes a default TProdutoXML, which the rest of the method can still
    // read; the tests that need real data are kept under achou.
    const TProdutoXML produto = achou ? *it : TProdutoXML();
    // For an operation of type "DC" a product that is not found is accepted, and the line goes on
    // through the CFOP and IPI checks without one.
    const bool devolucao = tela_.Operacao().TipoOperacao == QLatin1String("DC");

    if (qCom == 0)
        critica(MsgProduto(det, QStringLiteral(" possui quantidade zero.")));
    // Built in two steps for the log. With 2 CX in the file, a supplier multiplier of 12 and the
    // unit UN, it ends as " 2 CX * 12 = 24 UN"; without a product it stays " 2 CX".
    QString quantidade =
        QLatin1Char(' ') + NumeroCurtoXML(qCom) + QLatin1Char(' ') + det.prod.uCom.trimmed();
    if (!achou && !devolucao) {
        const QString barra = CodigoBarras(det.prod.cEAN);
        const bool porBarras = !barra.isEmpty() && codigosBarra_.contains(barra);
        const TColunaLogXML status{QStringLiteral("NAO CADASTR"), 12};
        const TColunaLogXML cod{codigo, 8};
        const TColunaLogXML des{xProd.left(55), 55};
        // The bar code tells a product that exists but lacks the link to this supplier from one
        // that is unknown. The distinction is drawn only when products are not registered
        // automatically.
        if (!cadastraProdutos_ && porBarras) {
            critica(LinhaColunasXML(
                {status,
                 cod,
                 des,
                 {barra, 14},
                 {QStringLiteral("** PRODUTO CADASTRADO MAS NAO VINCULADO A UM FORNECEDOR **"),
                  0}}));
            RegistraLogXML(RegraSimplesXML(), LogXMLVermelho);
        } else {
            // The criticism stands even if the product is registered right after: produtos_ was
            // read earlier and does not contain it. This run therefore ends without an import, and
            // a new capture of the file reads the maps again and can find the product.
            critica(
                LinhaColunasXML({status, cod, des, {RepeteCaractere(QLatin1Char('*'), 47), 0}}));
            if (cadastraProdutos_)
                CadastraProduto(det);
            else
                RegistraLogXML(RegraSimplesXML(), LogXMLVermelho);
        }
        return false;
    }
    if (achou) {
        if (produto.MultFornecedor <= 0)
            critica(MsgProduto(
                det, QStringLiteral(" possui multiplicador do fornecedor igual a zero.")));
        // A different NCM is a warning, as the product's own registration is not changed by the
        // capture.
        if (det.prod.NCM.trimmed() != produto.NCM.trimmed())
            RegistraLogXML(MsgProduto(det, QStringLiteral(" possui NCM divergente do enviado "
                                                          "pelo fornecedor (NCM = ")) +
                               det.prod.NCM + QStringLiteral(" )."),
                           LogXMLAmarelo);
        quantidade += QStringLiteral(" * ") + NumeroCurtoXML(produto.MultFornecedor) +
                      QStringLiteral(" = ") + NumeroCurtoXML(qCom * produto.MultFornecedor) +
                      QLatin1Char(' ') + produto.Unidade.trimmed();
    }
    const int cfop = det.prod.CFOP.trimmed().toInt();
    // value() gives 0 for a CFOP without a translation, so one test covers both a missing row and
    // a zero stored in it.
    const int reverso = cfopsReversos_.value(cfop);
    if (reverso <= 0)
        critica(MsgProduto(det, QStringLiteral(" não possui um CFOP de entrada referente ao "
                                               "CFOP:")) +
                det.prod.CFOP);
    // Totals the product values of CST 40 and CST 60 apart. Lines of 100.00 with CST 40, 50.00
    // with CST 60 and 30.00 with CST 00 leave 100.00 in somaIsento_ and 50.00 in somaOutros_.
    const QString cst = ConverteCSTICMSParaStr(det.imposto.ICMS.CST);
    if (cst == QLatin1String("40"))
        somaIsento_ += Valor(det.prod.vProd);
    else if (cst == QLatin1String("60"))
        somaOutros_ += Valor(det.prod.vProd);
    if (achou) {
        // ImportaItensXML stores the ST values only when the rate is above zero, so a base without
        // a rate is announced here before it is left out.
        if (Valor(det.imposto.ICMS.pICMSST) == 0 && Valor(det.imposto.ICMS.vBCST) > 0)
            RegistraLogXML(MsgProduto(det, QStringLiteral(" possui BC.ICMS-ST porem não possui "
                                                          "uma %ICMS-ST, acesse a rotina "
                                                          "\"Tributação de entrada\" para "
                                                          "corrigir os valores.")),
                           LogXMLAmarelo);
        // A product without a rule yields a default one, whose empty CST is what this tests.
        if (regrasPisCofins_.value(produto.Produto).CST.isEmpty())
            critica(MsgProduto(det, QStringLiteral(" não possui um CST PIS/COFINS configurado.")));
    }
    const QString cstIPI = CSTIPI(det);
    // Codes from 50 up need a translation for this supplier. Lower ones pass without one, and
    // ImportaItensXML stores an empty CST for them.
    if (cstIPI.toInt() > 49 && cstsIPIReversos_.value(cstIPI).isEmpty())
        critica(MsgProduto(det, QStringLiteral(" não possui um CST IPI de entrada referente ao "
                                               "CST IPI:")) +
                cstIPI);
    // Two rows per line, one with the supplier's data and below it the product it was matched to.
    // When there is no product, the second has blank columns.
    RegistraLogXML(LinhaColunasXML(
        {{QStringLiteral("Ok"), 12},
         {codigo, 8},
         {xProd.left(55), 55},
         {quantidade, 28},
         {det.prod.CFOP.trimmed(), 8, QLatin1Char('c')},
         {reverso > 0 ? QString::number(reverso) : QString(), 9, QLatin1Char('c')}}));
    RegistraLogXML(LinhaColunasXML({{QStringLiteral("Orvalek"), 12},
                                    {achou ? QString::number(produto.Produto) : QString(), 8},
                                    {produto.Descricao, 55},
                                    {QString(), 28},
                                    {QString(), 8, QLatin1Char('c')},
                                    {QString(), 9, QLatin1Char('c')}}));
    RegistraLogXML(RegraSimplesXML());
    return resultado;
}

// A missing product with its packaging, stock row and supplier link, all or none: one
// transaction of its own, outside the entry (the product stays when the capture fails).
void TCapturaXMLNF::CadastraProduto(const TDetCollectionItem &det)
{
    const int empresa = Sessao.CodigoEmpresa;
    int codigo = 0;
    try {
        // Leaving the block before Confirmar undoes the inserts made so far, so a product without
        // its supplier link cannot remain.
        TEscopoTransacao transacao(this);
        // The number comes from a sequence, and PostgreSQL does not give sequence values back on
        // rollback; a failed registration leaves a gap in the codes. The other three inserts use
        // this same number.
        codigo =
            RetornaValorSQL(QStringLiteral("select nextval('seq_pro') as seqprocod")).AsInteger();
        const QDateTime agora = QDateTime::currentDateTime();
        const QString xProd = det.prod.xProd;
        // Names and values are two parallel lists, bound by position. A column added to one needs
        // its value at the same place in the other, or the values after it shift to the wrong
        // columns.
        ExecutaSQL(
            InsertAtualiza(QStringLiteral("pro"), QStringLiteral("pro_pkey"),
                           {"procadusuparcod", "proaltusuparcod", "procadhorario",  "proalthorario",
                            "procod",          "prodes",          "prodesreduzida", "proemb",
                            "proun",           "proobs",          "proncmex",       "proarqfoto",
                            "proembmaster",    "proncm",          "proref",         "propesoliq",
                            "propesobruto",    "promarcascod",    "prodeppcod",     "prosecpcod",
                            "procatcod",       "proscatcod",      "profamcod",      "prouvenf",
                            "proqtdiavenc",    "probalanca",      "protipo",        "procest",
                            "proespecificacao"}),
            VarArrayOf({Sessao.CodigoUsuario,
                        Sessao.CodigoUsuario,
                        agora,
                        agora,
                        codigo,
                        xProd,
                        xProd.left(30),
                        QString(),
                        QString(),
                        QString(),
                        QString(),
                        QString(),
                        1,
                        det.prod.NCM.trimmed(),
                        det.prod.cProd.trimmed(),
                        0,
                        0,
                        1,
                        1,
                        1,
                        1,
                        1,
                        1,
                        QStringLiteral("V"),
                        0,
                        QStringLiteral("N"),
                        QStringLiteral("PR"),
                        det.prod.CEST.trimmed(),
                        det.infAdProd.left(250)}));
        const QString uCom = det.prod.uCom.trimmed();
        // One packaging is created, named after the file's unit; its short unit is the first two
        // characters, so "CAIXA" gives "CA". The "S" in uvedispentr matters to the capture, as
        // LeProdutos takes only packagings marked that way.
        ExecutaSQL(InsertAtualiza(QStringLiteral("uve_base"), QStringLiteral("uve_base_pkey"),
                                  {"uvetipo",
                                   "uveprocod",
                                   "uvecodbar",
                                   "uvedes",
                                   "uveun",
                                   "uvemult",
                                   "uvedivunit",
                                   "uvepesoliq",
                                   "uvepesobruto",
                                   "uvevolume",
                                   "uvepercdifpreco",
                                   "uvedispven",
                                   "uvedispfv",
                                   "uvedispentr",
                                   "uvedispetiq",
                                   "uvelitro",
                                   "uvepermitirvendafracionada",
                                   "uvelargura",
                                   "uvealtura",
                                   "uveprofundidade"}),
                   VarArrayOf({QStringLiteral("P"),
                               codigo,
                               CodigoBarras(det.prod.cEAN),
                               uCom,
                               uCom.left(2),
                               1,
                               1,
                               1,
                               1,
                               1,
                               0,
                               QStringLiteral("S"),
                               QStringLiteral("S"),
                               QStringLiteral("S"),
                               QStringLiteral("S"),
                               0,
                               QStringLiteral("N"),
                               0,
                               0,
                               0}));
        ExecutaSQL(InsertAtualiza(QStringLiteral("est"), QStringLiteral("est_pkey"),
                                  {"estempparcod", "estprocod", "estappcod", "estdispven",
                                   "estdispfv", "estforalinha", "estcstpiscofinscod"}),
                   VarArrayOf({empresa, codigo, 1, QStringLiteral("S"), QStringLiteral("S"),
                               QStringLiteral("N"), ConverteCSTPISParaStr(det.imposto.PIS.CST)}));
        // This link is what LeProdutos searches by: company, supplier and the supplier's code. The
        // multiplier of 1 also lets the product pass the check in ConfereItem, which refuses zero.
        ExecutaSQL(InsertAtualiza(QStringLiteral("fpe"), QStringLiteral("fpe_pkey"),
                                  {"fpeempparcod", "fpeprocod", "fpeforparcod", "fpetipo",
                                   "fpemult", "fpecodproforn", "fpeqtmaster", "fpeprodes"}),
                   VarArrayOf({empresa, codigo, fornecedor_, QStringLiteral("P"), 1,
                               det.prod.cProd.trimmed(), 1, xProd}));
        transacao.Confirmar();
    } catch (const EAbort &) {
        // Passed on so that CapturaXML ends the whole run quietly. Other errors are shown here and
        // the method returns, which lets the loop go on to the next item.
        throw;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // Logged after the commit, so the code in the row is one that was really stored.
    RegistraLogXML(LinhaColunasXML({{QStringLiteral("PROD CADASTR"), 12},
                                    {QString::number(codigo), 8},
                                    {det.prod.xProd.left(55), 55},
                                    {QString(), 28},
                                    {QString(), 8, QLatin1Char('c')},
                                    {QString(), 9, QLatin1Char('c')}}));
    RegistraLogXML(RegraSimplesXML());
}

void TCapturaXMLNF::InsereNotaXML()
{
    const TAdiaLog adia{*this};
    RegistraLogXML(RegraDuplaXML());
    RegistraLogXML(QStringLiteral("NÚMERO DE CRÍTICAS ENCONTRADAS: ") + QString::number(criticas_));
    const TDataSetState estado = tela_.QueryNF->State();
    // Besides the criticisms, the header must be open for insertion or editing, as the fields
    // written below belong to it.
    if (criticas_ != 0 || (estado != dsInsert && estado != dsEdit))
        return;
    RegistraLogXML(RegraSimplesXML());
    RegistraLogXML(QStringLiteral("Inserindo nota"));
    tela_.pBImportar->SetPosition(0);
    // Max still holds the items plus one from validation, so 10 items give 11 * 9 = 99. The items
    // take one step each, which leaves room for the steps made through AvancaProgresso.
    tela_.pBImportar->SetMax(tela_.pBImportar->Max() * 9);
    // The header comes first because the later steps read from it: the items copy its company,
    // supplier, number and series, and the installments take the supplier from nfparcod.
    ImportaCabecalhoXML();
    tela_.AvancaProgresso();
    ImportaItensXML();
    if (tela_.Operacao().GeraConta)
        ImportaParcelasXML();
    const TNFe &nfe = Nota();
    // Last on purpose: if a step above raises, the form does not receive this file as the captured
    // one. It gets the bytes as read from disk, not a text produced again from the parsed note.
    tela_.DefineXMLCapturado({bytes_, nfe.infNFe.Id.trimmed(), nfe.ide.dhEmi.date()});
}

void TCapturaXMLNF::ImportaCabecalhoXML()
{
    const TNFe &nfe = Nota();
    tela_.EditCNPJ->SetText(fornecedorCNPJ_);
    tela_.EditForDes->SetText(fornecedorNome_);
    tela_.EditForFan->SetText(fornecedorFantasia_);
    auto nf = [this](const char *c) -> TField & { return tela_.CampoNF(c); };
    nf("nfempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    nf("nfparcod").SetAsInteger(fornecedor_);
    nf("nfnum").SetAsInteger(nfe.ide.nNF);
    nf("nfserie").SetAsString(QString::number(nfe.ide.serie));
    const QDateTime emissao = DataHoraDoArquivo(nfe.ide.dhEmi);
    const QDateTime saida = DataHoraDoArquivo(nfe.ide.dhSaiEnt);
    nf("nfdtemi").SetAsDateTime(emissao);
    // The exit date is optional in the file; without it the entry takes the emission date, as
    // PreencheDataSaida does for a typed header.
    nf("nfdtsai").SetAsDateTime(saida.isValid() ? saida : emissao);

    TQuery *q = tela_.QueryNFE;
    // A dataset already in insertion or editing is left as it is; calling for an edit is needed
    // only from browsing.
    if (q->State() == dsBrowse)
        q->Edit();
    auto e = [q](const char *c) -> TField & { return q->FieldByName(QString::fromLatin1(c)); };
    const TProcNFe &prot = nfe.procNFe;
    // A bare NF-e has no protocol. The environment is an enumeration that holds some value even
    // then, so it is written only when a protocol number exists and is left empty otherwise.
    const bool protocolo = !prot.nProt.trimmed().isEmpty();
    e("nfechave").SetAsString(nfe.infNFe.Id.trimmed());
    e("nfe_infprot_nprot").SetAsString(prot.nProt);
    const QDateTime recebimento = DataHoraDoArquivo(prot.dhRecbto);
    // Without a receipt date the field is cleared to null rather than given an invalid date.
    if (recebimento.isValid())
        e("nfe_infprot_dhrecbto").SetAsDateTime(recebimento);
    else
        e("nfe_infprot_dhrecbto").Clear();
    e("nfe_infprot_msg").SetAsString(prot.xMotivo);
    e("nfe_infprot_tpamb")
        .SetAsString(protocolo ? ConverteTipoAmbienteParaStr(prot.tpAmb) : QString());
    e("nfe_infprot_veraplic").SetAsString(prot.verAplic);
    e("nfe_infprot_digval").SetAsString(prot.digVal);
    e("nfe_infprot_cstat").SetAsInteger(prot.cStat);

    const TICMSTot &t = nfe.total.ICMSTot;
    // Pairs each header column with its value so that one loop writes them. The last two do not
    // come from the file's totals but from the sums that ConfereItem made by CST, which is another
    // reason why validation must run first.
    const std::pair<const char *, double> totais[] = {{"nfvl", Valor(t.vNF)},
                                                      {"nfvlpro", Valor(t.vProd)},
                                                      {"nfbcicms", Valor(t.vBC)},
                                                      {"nfvlicms", Valor(t.vICMS)},
                                                      {"nfbcicmsst", Valor(t.vBCST)},
                                                      {"nfvlicmsst", Valor(t.vST)},
                                                      {"nfvlipi", Valor(t.vIPI)},
                                                      {"nfvlfrete", Valor(t.vFrete)},
                                                      {"nfvlseguro", Valor(t.vSeg)},
                                                      {"nfvldesc", Valor(t.vDesc)},
                                                      {"nfvloutrasdesp", Valor(t.vOutro)},
                                                      {"nfvlisento", somaIsento_},
                                                      {"nfvloutros", somaOutros_}};
    for (const auto &[coluna, valor] : totais)
        nf(coluna).SetAsFloat(valor);
}

// Writes the file's lines into the item dataset. Lines with the same product and packaging become
// one row: amounts are added, rates take the last line's value. Lines of 5 units for 50.00 and 3
// units for 30.00 end as one row of 8 units, 80.00 and a unit price of 10.00.
void TCapturaXMLNF::ImportaItensXML()
{
    const TNFe &nfe = Nota();
    // The issuer's tax regime decides which ICMS fields a row gets: CSOSN and credit for crt1, CST
    // with base, rate and value for the others.
    const bool simples = nfe.emit.CRT == TCRT::crt1;
    TQuery *q = tela_.QueryNFI;
    if (!q->Active())
        tela_.ReabreConsultaPorNota(q);
    auto campo = [q](const char *c) -> TField & { return q->FieldByName(QString::fromLatin1(c)); };
    // Adds to what the row already holds, which is what makes repeated lines merge. On a newly
    // appended row the first addition starts from its initial value.
    auto soma = [&](const char *c, double v) { campo(c).SetAsFloat(campo(c).AsFloat() + v); };
    const int fornecedor = fornecedor_;
    // What every item's post reads (stock flag, product text, entry tax rule), for all the
    // file's products at once; a rule a post records drops its product from it.
    std::vector<int> codigos;
    for (const TProdutoXML &p : produtos_)
        codigos.push_back(p.Produto);
    // One read for all products, shared with the form while the loop posts.
    tela_.postagensItens_ =
        std::make_shared<QHash<int, TPostagemItemNF>>(TServicoItensEntradaNF::LePostagens(
            Sessao.CodigoEmpresa, codigos, fornecedor, tela_.CampoNF("nfopnfcod").AsInteger()));
    // The expected cost of each row from the supplier's rates of all of them, read once.
    tela_.custoPrevisto_.DefineTaxas(
        std::make_shared<const TTaxasCustoFornecedor>(fornecedor, codigos));
    // Releases both caches on each exit, exceptions included, so rows typed later do not work with
    // rates read for this file. Being declared before the two guards below, it is destroyed after
    // them, and MostraTotais still runs with the caches in place.
    struct TLiberaPostagens
    {
        TFormNF &tela;
        ~TLiberaPostagens()
        {
            tela.postagensItens_.reset();
            tela.custoPrevisto_.DefineTaxas(nullptr);
        }
    } libera{tela_};
    // The grid and the 14 total labels are brought up to date once, after the last item (or
    // when one fails), not after every post.
    struct TSuspendeTela
    {
        TFormNF &tela;
        TQuery *q;
        TSuspendeTela(TFormNF &t, TQuery *consulta) : tela(t), q(consulta)
        {
            q->DisableControls();
            tela.totaisSuspensos_ = true;
        }
        ~TSuspendeTela()
        {
            // The flag is lowered before MostraTotais is called, so that the one update at the end
            // is not itself held back.
            tela.totaisSuspensos_ = false;
            q->EnableControls();
            tela.MostraTotais();
        }
    } suspende{tela_, q};
    // The calculated columns (descriptions, expected cost) are worked out once per row, when it
    // is filled and before its post's checks (which may name the product), not after each of its
    // forty column sets; the post leaves them to be worked out again when the row is next read.
    struct TSuspendeCalculo
    {
        TQuery *q;
        bool valor;
        // The old setting is taken when the object is built, ahead of the switch to false below,
        // and is put back even if a post fails.
        ~TSuspendeCalculo() { q->SetAutoCalcFields(valor); }
    } suspendeCalculo{q, q->AutoCalcFields()};
    q->SetAutoCalcFields(false);
    // The rows this capture added, by product and packaging: on an entry with no items yet a
    // line of a product already added is found here instead of a search of every row.
    const bool semItens = q->IsEmpty();
    QSet<QPair<int, int>> inseridos;
    // Read once, so that the rows of one capture carry the same moment, taken from the server.
    const QDateTime agora = DataHoraServidor();
    for (const auto &d : nfe.det) {
        const TDetCollectionItem &det = *d;
        AvancaItem();
        const TProdutoXML produto = produtos_.value(det.prod.cProd.trimmed());
        const int cfop = cfopsReversos_.value(det.prod.CFOP.trimmed().toInt());
        const QPair<int, int> chave{produto.Produto, produto.Embalagem};
        const bool porChave = semItens && produto.Produto > 0;
        // On an entry that began empty, the set answers first and Locate runs only for a pair
        // already added, to move to its row. On an entry with items, or for a line without a
        // product, the dataset itself is searched.
        const bool existente =
            porChave
                ? inseridos.contains(chave) && q->Locate(QStringLiteral("nfiprocod;nfiuvecod"),
                                                         VarArrayOf({chave.first, chave.second}))
                : q->Locate(QStringLiteral("nfiprocod;nfiuvecod"),
                            VarArrayOf({produto.Produto, produto.Embalagem}));
        if (existente) {
            // The row's old amounts leave the totals before it is edited, and its new ones enter
            // after the post. A row of 50.00 that grows to 80.00 takes off 50 and adds 80; without
            // this step the total would count 130.
            tela_.SomaItemTotais(-1);
            q->Edit();
        } else {
            q->Append();
        }
        try {
            // The author and time of creation are set on a new row and kept on one that is being
            // added to; the columns of the last change are written either way.
            if (campo("nficadusuparcod").IsNull()) {
                campo("nficadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
                campo("nficadhorario").SetAsDateTime(agora);
            }
            campo("nfialtusuparcod").SetAsInteger(Sessao.CodigoUsuario);
            // Skipping three characters turns an item column into its header column:
            // "nfinfempparcod" + 3 is "nfempparcod". A name added to this list has to follow the
            // same pattern.
            for (const char *c : {"nfinfempparcod", "nfinfparcod", "nfinfnum", "nfinfserie"})
                campo(c).SetValue(tela_.CampoNF(c + 3).Value());
            campo("nfiforparcod").SetAsInteger(fornecedor);
            // A line accepted without a product leaves both codes untouched, so no code 0 is
            // written.
            if (produto.Produto > 0) {
                // The packaging first: the row's descriptions are read by both codes.
                campo("nfiuvecod").SetAsInteger(produto.Embalagem);
                campo("nfiprocod").SetAsInteger(produto.Produto);
            }
            campo("nfiuvedes").SetAsString(produto.DescricaoEmbalagem);
            // The multiplier is the one from the supplier's link, the same that ConfereItem showed
            // in the log, and not the packaging's own.
            campo("nfiuvemult").SetAsFloat(produto.MultFornecedor);
            campo("nfiuveun").SetAsString(det.prod.uCom.trimmed());
            soma("nfiqtde", Valor(det.prod.qCom));
            soma("nfivl", Valor(det.prod.vProd));
            soma("nfivldesc", Valor(det.prod.vDesc));
            soma("nfivlfrete", Valor(det.prod.vFrete));
            soma("nfivlseguro", Valor(det.prod.vSeg));
            soma("nfivloutrasdesp", Valor(det.prod.vOutro));
            const double qtde = campo("nfiqtde").AsFloat();
            // Worked out from the accumulated amounts, after they are added, so a merged row gets
            // the average price: 80.00 / 8 = 10.00. A quantity of zero gives 0 instead of a
            // division by zero.
            const double unitario = qtde != 0 ? campo("nfivl").AsFloat() / qtde : 0;
            campo("nfivltabunit").SetAsFloat(unitario);
            campo("nfivlunit").SetAsFloat(unitario);
            // CalculaOutrasDespesasFornecedor with the rate read with the product.
            campo("nfivloutrasdespforn")
                .SetAsFloat(produto.PercOutrasDespesas / 100 * campo("nfivl").AsFloat());
            if (cfop > 0)
                campo("nficfopcod").SetAsInteger(cfop);
            const fisnfe::TICMS &icms = det.imposto.ICMS;
            campo("nfipercredbcicms").SetAsFloat(Valor(icms.pRedBC));
            campo("nfipercredbcicmsst").SetAsFloat(Valor(icms.pRedBCST));
            if (!simples) {
                const QString cst = ConverteCSTICMSParaStr(icms.CST);
                // The origin digit goes in front of the code: origin 0 with CST 40 is stored as
                // "040". The comparison below uses the code without the origin.
                campo("nficstcod").SetAsString(ConverteOrigemMercadoriaParaStr(icms.orig) + cst);
                campo("nfivlisento")
                    .SetAsFloat(cst == QLatin1String("40")
                                    ? campo("nfivlisento").AsFloat() + Valor(det.prod.vProd)
                                    : 0);
                campo("nfialiqicms").SetAsFloat(Valor(icms.pICMS));
                soma("nfibcicms", Valor(icms.vBC));
                soma("nfivlicms", Valor(icms.vICMS));
                campo("nfibcfcp").SetAsFloat(Valor(icms.vBCFCP));
                campo("nfifcpaliqicms").SetAsFloat(Valor(icms.pFCP));
                campo("nfifcpvlqicms").SetAsFloat(Valor(icms.vFCP));
            } else {
                campo("nficsosncod").SetAsInteger(ConverteCSOSNParaStr(icms.CSOSN).toInt());
                campo("nfialiqcredsn").SetAsFloat(Valor(icms.pCredSN));
                campo("nfivlcredicmssn").SetAsFloat(Valor(icms.vCredICMSSN));
                campo("nfivlisento").SetAsFloat(0);
            }
            // Without a rate the ST columns are left alone, base included; ConfereItem has warned
            // of such a line.
            if (Valor(icms.pICMSST) > 0) {
                soma("nfibcicmsst", Valor(icms.vBCST));
                campo("nfialiqicmsst").SetAsFloat(Valor(icms.pICMSST));
                soma("nfivlicmsst", Valor(icms.vICMSST));
                campo("nfibcfcpst").SetAsFloat(Valor(icms.vBCFCPST));
                campo("nfifcpaliqicmsst").SetAsFloat(Valor(icms.pFCPST));
                campo("nfifcpvlqicmsst").SetAsFloat(Valor(icms.vFCPST));
            }
            const QString cstIPI = CSTIPI(det);
            // The supplier's code describes an outgoing note, so from 50 up its translation for
            // entries is stored. ConfereItem has already refused codes without one.
            campo("nficstipicod")
                .SetAsString(cstIPI.toInt() < 50 ? QString() : cstsIPIReversos_.value(cstIPI));
            campo("nfialiqipi").SetAsFloat(Valor(det.imposto.IPI.pIPI));
            soma("nfivlipi", Valor(det.imposto.IPI.vIPI));
            // A zero base does not overwrite the field, here or for COFINS below.
            if (Valor(det.imposto.PIS.vBC) > 0)
                campo("nfibcpis").SetAsFloat(Valor(det.imposto.PIS.vBC));
            if (Valor(det.imposto.COFINS.vBC) > 0)
                campo("nfibccofins").SetAsFloat(Valor(det.imposto.COFINS.vBC));
            tela_.AplicaPisCofinsItem(regrasPisCofins_.value(produto.Produto));
            // The form's setting is changed for this post only; the guard restores it when the try
            // block ends, before the catch block runs if something raised.
            const bool pergunta = tela_.PerguntaPendencia();
            tela_.SetPerguntaPendencia(true);
            struct TRestaura
            {
                TFormNF &tela;
                bool valor;
                ~TRestaura() { tela.SetPerguntaPendencia(valor); }
            } restaura{tela_, pergunta};
            q->SetAutoCalcFields(suspendeCalculo.valor);
            // The row is complete by now, so setting this one column with calculation switched on
            // works out the calculated fields once, in time for the checks of the post.
            campo("nfialthorario").SetAsDateTime(agora);
            q->SetAutoCalcFields(false);
            q->Post();
        } catch (...) {
            // The state is read before Cancel, which ends the edit and would hide what it was. For
            // a row being edited, Cancel brings back the old amounts and they are then returned to
            // the totals; a new row had not been counted yet.
            const bool editado = q->State() == dsEdit;
            q->Cancel();
            if (editado)
                tela_.SomaItemTotais(1);
            throw;
        }
        // Remembered after the post, so the set holds only pairs whose row exists.
        if (porChave)
            inseridos.insert(chave);
        tela_.SomaItemTotais(1);
    }
}

void TCapturaXMLNF::ImportaParcelasXML()
{
    const TNFe &nfe = Nota();
    // The left join keeps the supplier's row even if its billing type has no match, so the code
    // can be read on its own.
    const Variant cobranca =
        RetornaValorSQL(QStringLiteral("select fortccod, tcdes from forn left join tc on tccod = "
                                       "fortccod where forparcod = :0"),
                        tela_.CampoNF("nfparcod").AsInteger());
    const int tipo = cobranca[0].AsInteger();
    // Without a billing type, or without installments in the file, the import goes on and leaves
    // them to be entered on the screen; the yellow row tells the user.
    if (tipo <= 0 || nfe.cobr.dup.Count() == 0) {
        RegistraLogXML(QStringLiteral("+- COBRANCA NAO CADASTRADA"), LogXMLAmarelo);
        RegistraLogXML(RegraSimplesXML(), LogXMLAmarelo);
        return;
    }
    TQuery *q = tela_.QueryCPRPg;
    if (!q->Active()) {
        q->Params()[0].SetAsInteger(0);
        q->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
        q->Open();
    }
    // Subtracting the running total from itself brings it to zero, so the loop below starts
    // counting from nothing.
    tela_.SomaParcelas(-tela_.Totais().Parcelas);
    auto campo = [q](const char *c) -> TField & { return q->FieldByName(QString::fromLatin1(c)); };
    int numero = 0;
    for (const auto &dup : nfe.cobr.dup) {
        // Installments are numbered from 1 in the order of the file; the number given there is not
        // used.
        ++numero;
        const QDateTime vencimento = DataHoraDoArquivo(dup->dVenc);
        q->Append();
        campo("cprpgcod").SetAsInteger(numero);
        campo("cprpgtccod").SetAsInteger(tipo);
        campo("tcdes").SetAsString(cobranca[1].AsString());
        campo("cprpgv").SetAsFloat(Valor(dup->vDup));
        // The file states a single due date, so the current due date, the original one and the
        // competence date all start from it.
        campo("cprpgdvenc").SetAsDateTime(vencimento);
        campo("cprpgdvenco").SetAsDateTime(vencimento);
        campo("cprpg_d_competencia").SetAsDateTime(vencimento);
        q->Post();
        tela_.SomaParcelas(Valor(dup->vDup));
    }
}

TCapturaXMLNF &TFormNF::CapturaXMLNF()
{
    // Created at the first use and then kept, so later captures on this form share one object;
    // ValidaXMLNFe is what clears the results of the previous run.
    if (!captura_)
        captura_ = std::make_shared<TCapturaXMLNF>(*this);
    return *captura_;
}

void TFormNF::bbCapturarXMLClick(QObject *)
{
    CapturaXMLNF().CapturaXML();
}
