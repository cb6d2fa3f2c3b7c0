/*
 * Runs a listing from start to end and keeps its page state. GeraListagem opens the output, has
 * the derived class read its data, then writes header, body and total, and closes the output to
 * deliver it. All counted lines pass through ImprimeLinha, which starts a new page when the
 * current one is full; the page number and line count it relies on are reset at each run. Executa
 * chooses between the file and a printer and repeats the run for each copy.
 */
#include "fiscal/listings/ListagemTextoFiscal.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormAguarde.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/system/Processes.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

// The text of TRawPrinter::FileDestination (written out: another library's static may not be
// made yet when this one is).
const QString TListagemTextoFiscal::DestinoArquivo = QStringLiteral("<Arquivo>");
// The length is given because the second command holds a zero byte, at which a plain C string
// would end. The literal is split before "0" because that digit would otherwise be read as part of
// the hex escape.
const QByteArray TListagemTextoFiscal::ConfiguracaoPorta("\x1bx\x00\x1bP\x1b\x0f\x1b"
                                                         "0",
                                                         9);

TListagemTextoFiscal::TListagemTextoFiscal() = default;
TListagemTextoFiscal::~TListagemTextoFiscal() = default;

// Blanks around the number are accepted: " 12 " gives 12, while "12a" gives 1. Zero and negative
// numbers are taken as typed.
int TListagemTextoFiscal::NumeroPaginaInicial(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 1;
}

QString TListagemTextoFiscal::CaminhoArquivo() const
{
    return QDir(PastaDesktop()).filePath(NomeArquivo());
}

void TListagemTextoFiscal::GeraListagem(const QString &destino)
{
    const bool arquivo = destino == DestinoArquivo;
    const QString caminho = arquivo ? CaminhoArquivo() : QString();
    // Set again at each run, so each copy starts at the chosen first page.
    pagina_ = NumeroPaginaInicial(PaginaInicial);
    linhas_ = 0;
    emPorta_ = !arquivo;
    saida_ = std::make_unique<TRawPrinter>(destino, caminho);
    // Runs on success and on failure alike. The output goes first, then the derived class frees
    // its data.
    const auto fim = qScopeGuard([this] {
        saida_.reset();
        Libera();
    });
    // Control bytes go to a port alone; the text file gets neither these nor the form feeds.
    if (emPorta_)
        saida_->Write(ConfiguracaoPorta);
    // Must come before the header, which prints the company LeDados reads.
    LeDados();
    ImprimeCabecalho();
    ImprimeCorpo();
    ImprimeTotal();
    // Ejects the last page; the earlier ones were ejected by NovaPagina.
    if (emPorta_)
        saida_->Write(QByteArray("\x0c", 1));
    // Delivers the output. An exception above skips this line, and with it the opening of the
    // file.
    saida_->Close();
    if (arquivo)
        OpenDocument(QFileInfo(caminho).absoluteFilePath());
}

bool TListagemTextoFiscal::Executa(bool arquivo)
{
    if (arquivo) {
        TAguardeEscopo aguarde(2);
        GeraListagem(DestinoArquivo);
        return true;
    }
    TImpressoraEscolhida escolha;
    // Asked before the wait window is created, so a cancelled dialog shows none.
    if (!EscolheImpressora(escolha))
        return false;
    const QString porta = escolha.Porta;
    const int copias = escolha.Copias;
    TAguardeEscopo aguarde(1);
    // Each copy is a complete run with its own reading of the database; if the second fails, the
    // first has already been delivered.
    for (int copia = 1; copia <= copias; ++copia)
        GeraListagem(porta);
    return true;
}

void TListagemTextoFiscal::ImprimeLinha(const QString &texto)
{
    // Tested before writing: with 80 lines per page the 80th still fits and the 81st opens a new
    // page.
    if (linhas_ >= LinhasPorPagina)
        NovaPagina();
    saida_->WriteLine(Margem + texto);
    ++linhas_;
}

void TListagemTextoFiscal::NovaPagina()
{
    // Written straight to the output: through ImprimeLinha, the full page would call this method
    // again without end.
    saida_->WriteLine(Margem + RegraQuebra());
    if (emPorta_)
        saida_->Write(QByteArray("\x0c", 1));
    // Raised before the header, which prints the number.
    ++pagina_;
    ImprimeCabecalho();
}

void TListagemTextoFiscal::ImprimeCabecalho()
{
    // Header lines count towards the page. A header may not have more lines than LinhasPorPagina,
    // or its own lines would break the page and call this method again endlessly.
    linhas_ = 0;
    for (const QString &linha : LinhasCabecalho())
        ImprimeLinha(linha);
}

void TListagemTextoFiscal::ImprimeTotal()
{
    const QStringList linhas = LinhasTotal();
    // Keeps the block in one piece: with 80 lines per page, three total lines fit after 77 but go
    // to a new page after 78.
    if (linhas_ + linhas.size() > LinhasPorPagina)
        NovaPagina();
    for (const QString &linha : linhas)
        ImprimeLinha(linha);
}

TEmpresaListagem TListagemTextoFiscal::LeEmpresa(int empresa)
{
    const Variant v = RetornaValorSQL(
        QStringLiteral("select pardes, parierg, parcnpjcpf from par where parcod = :0"), empresa);
    // Read by position, in the order of the select list and of the struct's fields.
    return {v[0].AsString(), v[1].AsString(), v[2].AsString()};
}

QString TListagemTextoFiscal::Valor(double valor, int largura, const QString &mascara)
{
    return AlinhaTexto(FormatFloat(mascara, valor), largura, QLatin1Char('d'), false);
}

QString TListagemTextoFiscal::Alinha(const QString &texto, int largura, QChar modo)
{
    return AlinhaTexto(texto, largura, modo, false);
}

QString TListagemTextoFiscal::CNPJFormatado(const QString &documento)
{
    // Formatted from its digits, so a document stored with its punctuation is not punctuated
    // twice.
    const QString digitos = ExtraiDigitos(documento);
    // Eleven digits are a CPF and fourteen a CNPJ; with any other count the stored text is passed
    // on as it is.
    return FormataCPFCNPJ(digitos.size() == 11 || digitos.size() == 14 ? digitos : documento);
}

QString TListagemTextoFiscal::Traco(int n)
{
    return RepeteCaractere(QLatin1Char('-'), n);
}

// Each line is `largura` + 3 characters long, so a 122-wide box needs 119, split into 51 on the
// left and 68 on the right. `largura` must be greater than 51 to leave room for the right part.
QStringList TListagemTextoFiscal::LinhasEmpresa(const TEmpresaListagem &empresa, int largura,
                                                int pagina, const QString &direita)
{
    const QChar e = QLatin1Char('e');
    const int resto = largura - 51;
    return {QStringLiteral("| ") + Alinha(empresa.Nome, largura, e) + QLatin1Char('|'),
            QStringLiteral("| ") +
                Alinha(QStringLiteral("INSCRICAO ESTADUAL : ") + empresa.Inscricao, 51, e) +
                Alinha(QStringLiteral("C.N.P.J. ") + CNPJFormatado(empresa.CNPJ), resto, e) +
                QLatin1Char('|'),
            QStringLiteral("| ") +
                Alinha(QStringLiteral("Folha : ") +
                           QStringLiteral("%1").arg(pagina, 6, 10, QLatin1Char('0')),
                       51, e) +
                Alinha(direita, resto, e) + QLatin1Char('|')};
}
